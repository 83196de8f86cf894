// The content guide over the world contexts: what the server tells the
// point-of-interest, marker and mission contexts, with the map layout's
// content, becomes the guide's candidates, and the guide picks its target
// among them and marks it through the marker context.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/World/Guide/GuideWorld.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "Vara/World/Marker/MkrCliProgress.h"
#include "Vara/World/Event/EvtCliContext.h"
#include "Vara/World/Marker/MkrConst.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/Cli/CharCliGuideContent.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace {

namespace MS = MapLayoutSchema;
namespace GS = CharGuideSchema;
using CharClient::CContentDirectionMgr;
using CharClient::ContentDirection::CTargetObjectInfo;

const MarkerClient::MarkerDef s_campDef = {1, nullptr, u"camp.tex", 0, 0, false};
const MarkerClient::MarkerDef* FindCampDef(uint32_t id) { return id == 1 ? &s_campDef : nullptr; }

// What the player's task and skill-challenge managers tell the world map,
// as the test sets it (the world has no such view of the player yet).
class CTestProgress final : public MarkerClient::IMarkerProgress {
public:
    bool HasPlayer() override { return true; }
    bool IsTaskKnown(uint32_t id) override { return knownTasks.count(id) != 0; }
    bool IsTaskComplete(uint32_t id) override { return completeTasks.count(id) != 0; }
    bool GetSkillChallengeId(const Guid& guid, uint32_t* id) override {
        return guid.data1 != 0 && (*id = guid.data1, true);
    }
    bool IsSkillChallengeComplete(const Guid& guid) override { return completeChallenges.count(guid.data1) != 0; }
    bool IsTrainingComplete(uint32_t) override { return false; }
    bool IsTrainingStarted(uint32_t) override { return false; }

    std::set<uint32_t> knownTasks, completeTasks, completeChallenges;
};

// Maps 10 (open world, current) and 12 share a continent. Waypoints 1 (map
// 12) and 2 (map 10) are shrines the server registers; 3 and 4 are vistas
// of map 10's layout at x 300 and 900. Map 10's layout holds task 5 at x 400
// (and again at 450), task 6 (unknown to the player) and skill challenges 7
// (in sector 40) and 8 (without a Guid).
class GuideWorldTest : public MapLayoutTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();  // before the fixture makes its property context
        MapLayoutTest::SetUp();
        chartest::AgentsStart();
        // The character messages go first on the game channel, as in the client.
        m_conn.reset();
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        CharCliMsgStartup();
        WldMsgsStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        MkrCliSetDefFinder(&FindCampDef);
        m_installedProgress = MarkerClient::GetProgress();
        MarkerClient::SetProgress(&m_progress);
        m_progress.knownTasks = {5};
    }
    void TearDown() override {
        MarkerClient::SetProgress(m_installedProgress);
        MarkerClientContext()->Reset();
        PoiClientContext()->Reset();
        MkrCliSetDefFinder(nullptr);
        if (CharClientContext())
            CharClientContext()->RemoveAll();
        chartest::RemoveAll();
        chartest::Collect();
        chartest::AgentsStop();
        m_log.Take();
        MapLayoutTest::TearDown();
    }

    // The content above with a guide whose root takes the first of its
    // rules that has a target.
    void Write(const chartest::GuideSetDesc& root) {
        CContentPackBuilder& pack = m_writer.Pack();
        for (uint32_t type : {PoiSchema::CONTENT_TYPE_POI, TASK_TYPE, SECTOR_TYPE, GS::CONTENT_TYPE_DEFINITION,
                              GS::CONTENT_TYPE_GUIDE})
            pack.SetStandardTypeInfo(type);
        const uint32_t guide = chartest::WriteGuideRecord(pack, 7, root);
        chartest::WriteGuideDefinition(pack, guide);
        Load(m_writer);
    }
    void WriteWorld() {
        CContentPackBuilder& pack = m_writer.Pack();
        // Maps of the default game mode.
        for (uint32_t id : {10u, 12u})
            pack.SetU32(m_writer.AddMap(id, 1, 5) + MissionMap::MAP_DEF_PVP_TYPE, MissionMap::PVP_TYPES);
        const uint32_t m10 = m_writer.AddLayoutMap(
            {10, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 0, {{3, 300, 0}, {4, 900, 0}, {2, 50, 50}}});
        const uint32_t m12 = m_writer.AddLayoutMap({12, {0, 0, 1000, 1000}, {1000, 0, 2000, 1000}});
        m_writer.AddContinent({m_writer.AddFloor(1, {m_writer.AddRegion({m10, m12})})});
        for (uint32_t id : {1u, 2u, 3u, 4u}) {
            const Guid guid = ContentArchiveTest::MakeGuid(0x3700 + id);
            const uint32_t poi = pack.RecordOffset(pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_POI, 0, &guid, 0, id,
                                                                          nullptr, nullptr, PoiSchema::POI_BYTES));
            pack.SetU32(poi + PoiSchema::POI_TYPE, id <= 2 ? PoiSchema::TYPE_RES_SHRINE : PoiSchema::TYPE_MARKED);
            pack.SetU32(poi + PoiSchema::POI_NAME_TEXT, 800 + id);
            pack.SetLocalSlot(poi + PoiSchema::POI_MAP, m_writer.MapOffset(id == 1 ? 12 : 10));
        }
        auto record = [&](uint32_t type, uint32_t dataId, uint32_t bytes) {
            Guid guid = {};
            guid.data1 = 0x100 * type + dataId;
            return pack.RecordOffset(pack.AddStandardRecord(type, 0, &guid, 0, dataId, nullptr, nullptr, bytes));
        };
        uint32_t at = m_writer.AddLayoutList(m10, MS::MAP_TASKS, MS::MAP_TASK_COUNT, MS::TASK_BYTES, 3);
        const uint32_t task5 = record(TASK_TYPE, 5, MS::TASK_DEF_BYTES);
        const uint32_t task6 = record(TASK_TYPE, 6, MS::TASK_DEF_BYTES);
        for (const auto& [task, x] : {std::pair{task5, 400.0f}, {task5, 450.0f}, {task6, 10.0f}}) {
            pack.SetLocalSlot(at + MS::TASK_DEF, task);
            const float xy[2] = {x, 0};
            m_writer.SetFloats(at + MS::TASK_POSITION, xy, 2);
            at += MS::TASK_BYTES;
        }
        const uint32_t sector40 = record(SECTOR_TYPE, 40, SectorClient::SECTOR_DEF_BYTES);
        pack.SetU32(sector40 + SectorClient::SECTOR_DEF_MAP_ID, 10);
        at = m_writer.AddLayoutList(m10, MS::MAP_CHALLENGES, MS::MAP_CHALLENGE_COUNT, MS::CHALLENGE_BYTES, 2);
        for (uint32_t id : {7u, 8u}) {
            pack.SetU32(at + MS::CHALLENGE_ID, id);
            if (id == 7) {
                pack.SetLocalSlot(at + MS::CHALLENGE_SECTOR, sector40);
                Guid guid = {};
                guid.data1 = 7;
                pack.SetGuid(at + MS::CHALLENGE_GUID, guid);
            }
            const float xy[2] = {100.0f * id, 100};
            m_writer.SetFloats(at + MS::CHALLENGE_POSITION, xy, 2);
            at += MS::CHALLENGE_BYTES;
        }
    }

    // The controlled player 3 with its character agent 10 at the point, on map 10.
    void Join(float x, float y) {
        EnterMap(10);
        ASSERT_TRUE(Feed(MsgPeerWriter(313).Packed(3).String(u"Hero").Raw(std::string(16, '\x5A')).Packed(7).Bytes()));
        CAgent* agent = chartest::CreateChar(10, (3u << 28) | 3);  // player 3's character key
        ASSERT_TRUE(Feed(P(136, {10}) + P(319, {3, 10}) + P(320, {3, 10})));
        chartest::SetPosition(agent, x, y);
        ASSERT_NE(CharClientContext()->GetControlledCharacter(), nullptr);
    }
    static std::string P(uint16_t id, std::initializer_list<uint32_t> values) {
        MsgPeerWriter w(id);
        for (uint32_t v : values)
            w.Packed(v);
        return w.Bytes();
    }
    static uint32_t Bits(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    static std::string Shrine(uint32_t id, float x) {
        return MsgPeerWriter(880).Packed(id).Dword(Bits(x)).Dword(Bits(0)).Dword(Bits(0)).Dword(0).Packed(0).Byte(3);
    }
    static std::string Unlock(uint32_t id) { return MsgPeerWriter(883).Byte(0).Packed(id); }
    static std::string Camp(uint32_t markerId, float x) {
        return MsgPeerWriter(771)
            .Packed(55).Packed(markerId).Packed(1).Byte(MarkerClient::MARKER_TYPE_GENERIC).Byte(0).Packed(0)
            .Packed(0xFFFFFFFF).String(u"Camp").Dword(Bits(x)).Dword(0).Dword(0).Dword(0).Byte(1).Dword(0).Packed(0)
            .Packed(0);
    }
    uint32_t Filter(uint32_t type, uint32_t kind = 0, uint32_t id = 0) {
        return chartest::WriteGuideFilter(m_writer.Pack(), {type, 0, kind, id});
    }

    static CharClient::IContentGuideWorld* World() { return CharClient::CharCliGetContentGuideWorld(); }
    CContentDirectionMgr& Guide() { return CharClientContext()->GetControlledPlayer()->GetContentDirectionMgr(); }
    static void Tick(unsigned ticks) {
        for (unsigned i = 0; i < ticks; ++i)
            chartest::Advance(CContentDirectionMgr::TICK_MS, CContentDirectionMgr::TICK_MS);
    }
    // The place of the guide's marker in the marker context; -1 without one.
    float TargetMarkerX() {
        const MarkerClient::CMarker* marker = GuideWorldGet()->FindTargetMarker(Guide().GetTargetMarker());
        return marker ? marker->GetTarget().x : -1;
    }

    static constexpr uint32_t TASK_TYPE = 19;
    static constexpr uint32_t SECTOR_TYPE = 46;
    // The player's own managers answer instead of the test's set.
    static void UsePlayersProgress() { MarkerClient::SetProgress(MkrCliProgressGet()); }
    // Messages of player 3's task manager: the known tasks, a task region,
    // a task of it completed.
    static std::string KnownTasks(uint32_t bits) { return MsgPeerWriter(475).Packed(3).Byte(1).Packed(bits).Bytes(); }
    static std::string TaskRegion(uint32_t region) { return MsgPeerWriter(477).Packed(3).Packed(region).Byte(0).Bytes(); }
    static std::string TaskDone(uint32_t region, uint16_t task) {
        return MsgPeerWriter(480).Packed(3).Word(0).Packed(region).Word(task).Bytes();
    }
    // The guide started on its rules over the world, its first passes done.
    void Start(const chartest::GuideSetDesc& root, float x) {
        Write(root);
        Join(x, 0);
        Guide().OnCharacterDataComplete();
        chartest::Advance(1000, 10);
        Tick(10);
    }
    uint32_t TargetOf(uint32_t type) {
        uint32_t contentId = 0, secondId = 0;
        Guide().GetTargetContentIds(&contentId, &secondId);
        return Guide().GetTargetObjectType() == type ? contentId : 0;
    }

    CMlPackWriter m_writer;
    CTestProgress m_progress;
    MarkerClient::IMarkerProgress* m_installedProgress = nullptr;
};

// Counts the guide's evaluations.
struct CEvaluations final : CharClient::IContentDirectionMgrNotify {
    void OnContentDirectionChanged() override { ++count; }
    int count = 0;
};

// The start-up installed the world's view; without a map, a character or
// the server's word it has nothing to offer.
TEST_F(GuideWorldTest, WithoutTheServersWordTheWorldOffersNothing) {
    ASSERT_NE(World(), nullptr);
    EXPECT_EQ(World(), GuideWorldGet());
    unsigned count = 1;
    EXPECT_EQ(World()->GetPois(&count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(World()->GetCurrentMap(), 0u);
    CharClient::GuidePoint at;
    EXPECT_FALSE(World()->GetControlledPosition(&at));
    EXPECT_EQ(World()->GetLayoutMapCount(), 0u);
    count = 1;
    EXPECT_EQ(World()->GetTasks(&count), nullptr);
    EXPECT_EQ(count, 0u);
}

// Every list the guide's filters read, from the contexts the server fed.
TEST_F(GuideWorldTest, TheContextsTheServerFedAreTheGuidesCandidates) {
    WriteWorld();
    Write({});
    Join(100, 0);
    ASSERT_TRUE(Feed(Shrine(1, 500) + Shrine(2, 50) + MsgPeerWriter(881).Word(1).Packed((1u << 1) | (1u << 4)).Bytes() +
                     Camp(9, 700)));
    ASSERT_TRUE(Feed(MsgPeerWriter(954).Byte(1).Packed(40)));  // sector 40 revealed

    EXPECT_EQ(World()->GetCurrentMap(), 10u);
    CharClient::GuidePoint at;
    ASSERT_TRUE(World()->GetControlledPosition(&at));
    EXPECT_FLOAT_EQ(at.x, 100);
    ASSERT_EQ(World()->GetLayoutMapCount(), 2u);
    EXPECT_EQ(World()->GetLayoutMap(0), 10u);
    EXPECT_EQ(World()->GetLayoutMap(1), 12u);
    CharClient::GuideMapDef map;
    ASSERT_TRUE(World()->GetMapDef(12, &map));
    EXPECT_EQ(map.type, 5u);
    EXPECT_EQ(map.flagsA, CharClient::GUIDE_MAP_FLAG_A_CANDIDATE);
    EXPECT_FALSE(World()->GetMapDef(99, &map));
    EXPECT_FALSE(World()->IsGuideSuppressed());

    // The shrines as the server registered them, then the layout's vistas
    // it did not (shrine 2 of the layout is not listed twice).
    unsigned count = 0;
    const CharClient::GuidePoi* pois = World()->GetPois(&count);
    ASSERT_EQ(count, 4u);
    struct Expected {
        uint32_t id, kind, map;
        bool completed;
        float x;
    };
    const Expected expected[] = {{1, 1, 12, true, 500}, {2, 1, 10, false, 50}, {3, 3, 10, false, 300},
                                 {4, 3, 10, true, 900}};
    for (unsigned i = 0; i < count; ++i) {
        EXPECT_EQ(pois[i].id, expected[i].id) << i;
        EXPECT_EQ(pois[i].kind, expected[i].kind) << i;
        EXPECT_EQ(pois[i].mapId, expected[i].map) << i;
        EXPECT_EQ(pois[i].completed, expected[i].completed) << i;
        EXPECT_FLOAT_EQ(pois[i].position.x, expected[i].x) << i;
    }

    // Map 12's waypoint connects to it.
    ASSERT_EQ(World()->GetConnectionCount(), 1u);
    CharClient::GuideConnection connection;
    ASSERT_TRUE(World()->GetConnection(0, &connection));
    EXPECT_EQ(connection.toMap, 12u);
    EXPECT_EQ(connection.position[0], 500);
    EXPECT_FALSE(World()->GetConnection(1, &connection));
    // A route to map 12 goes through its unlocked waypoint at the point-of-
    // interest context's travel cost; map 10's waypoint is locked.
    struct CAny final : CharClient::IGuideTravelFilter {
        bool IsUsable(const CharClient::GuideConnection&) const override { return true; }
    } any;
    CharClient::GuideRoute route;
    ASSERT_TRUE(World()->QueryRoute(12, 10, at, any, &route));
    EXPECT_EQ(route.firstMap, 12u);
    EXPECT_FLOAT_EQ(route.exit.x, 500);
    PointOfInterestClient::Traveller traveller;
    traveller.level = 10;
    traveller.coinBalance = UINT64_MAX;
    traveller.position = {100, 0, 0};
    EXPECT_FLOAT_EQ(route.cost, static_cast<float>(PoiClientContext()->GetTravelCost(1, false, traveller)));
    EXPECT_FALSE(World()->QueryRoute(10, 10, at, any, &route));

    // Task 5 once, at its first entry; task 6 the player does not know.
    const CharClient::GuideTask* tasks = World()->GetTasks(&count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(tasks[0].taskId, 5u);
    EXPECT_FLOAT_EQ(tasks[0].marker.x, 400);
    EXPECT_EQ(tasks[0].mapId, 10u);
    EXPECT_FALSE(tasks[0].completed);

    m_progress.completeChallenges = {7};
    const CharClient::GuideSkillChallenge* challenges = World()->GetSkillChallenges(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_TRUE(challenges[0].hasSector && challenges[0].sectorKnown && challenges[0].shown && challenges[0].acquired);
    EXPECT_FALSE(challenges[1].hasSector || challenges[1].shown || challenges[1].acquired);
    EXPECT_FLOAT_EQ(challenges[1].position.x, 800);

    // The server's camp; the layout's and the guide's own markers are not
    // the world map's markers.
    const CharClient::GuideMarker* markers = World()->GetMarkers(&count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(markers[0].definitionId, 1u);
    EXPECT_EQ(markers[0].value, 55u);
    EXPECT_FLOAT_EQ(markers[0].position.x, 700);

    // The guide's marker stands in the marker context until the context
    // resets, and then is gone for the guide too.
    const uint32_t handle = World()->AddTargetMarker(5, {300, 0, 0, 0});
    ASSERT_NE(handle, 0u);
    World()->MoveTargetMarker(handle, {320, 0, 0, 0});
    ASSERT_NE(GuideWorldGet()->FindTargetMarker(handle), nullptr);
    EXPECT_FLOAT_EQ(GuideWorldGet()->FindTargetMarker(handle)->GetTarget().x, 320);
    World()->GetMarkers(&count);
    EXPECT_EQ(count, 1u);
    MarkerClientContext()->Reset();
    EXPECT_EQ(GuideWorldGet()->FindTargetMarker(handle), nullptr);
    World()->MoveTargetMarker(handle, {330, 0, 0, 0});
    World()->RemoveTargetMarker(handle);
}

// The guide over the real world: the nearest vista not yet unlocked, then
// (all unlocked) the player's task, then (the task done) the server's camp,
// then (the camp gone) map 12 through its waypoint, which alone of these
// carries a marker of the guide's own.
TEST_F(GuideWorldTest, TheGuideChoosesAVistaATaskACampThenAMapAsTheServerSpeaks) {
    WriteWorld();
    chartest::GuideSetDesc root;
    root.rules = {{.filter = Filter(Content::CONTENT_GUIDE_OBJECT_FILTER_POI, PoiSchema::TYPE_MARKED)},
                  {.filter = Filter(Content::CONTENT_GUIDE_OBJECT_FILTER_TASK_REGION)},
                  {.filter = Filter(Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_MARKER, 0, 1)},
                  {.filter = chartest::WriteGuideFilter(m_writer.Pack(),
                                                        {Content::CONTENT_GUIDE_OBJECT_FILTER_MAP, 0x8})}};
    Write(root);
    Join(800, 0);
    ASSERT_TRUE(Feed(Camp(9, 700) + Shrine(1, 500) + MsgPeerWriter(881).Word(1).Packed(1u << 1).Bytes()));
    Guide().OnCharacterDataComplete();
    chartest::Advance(1000, 10);
    Tick(10);
    struct Step {
        uint32_t type, contentId;
        float x;
    };
    const auto Expect = [&](const Step& step, const char* what) {
        ASSERT_EQ(Guide().GetTargetObjectType(), step.type) << what;
        uint32_t contentId = 0, secondId = 0;
        Guide().GetTargetContentIds(&contentId, &secondId);
        EXPECT_EQ(contentId, step.contentId) << what;
        EXPECT_FLOAT_EQ(Guide().GetCurrentTarget().position.x, step.x) << what;
        EXPECT_FLOAT_EQ(Guide().GetTargetDistance(), std::abs(step.x - 800)) << what;
        EXPECT_EQ(Guide().GetTargetMarker() != 0, step.type == 3) << what;
    };
    // Vista 4 is nearer than 3.
    Expect({5, 4, 900}, "vista 4");
    ASSERT_TRUE(Feed(Unlock(4)));
    Tick(10);
    Expect({5, 3, 300}, "vista 3");
    ASSERT_TRUE(Feed(Unlock(3)));
    Tick(10);
    Expect({6, 5, 400}, "task 5");
    m_progress.completeTasks = {5};
    Tick(10);
    Expect({10, 1, 700}, "the camp");
    EXPECT_EQ(Guide().GetCurrentTarget().secondId, 55u);
    ASSERT_TRUE(Feed(MsgPeerWriter(772).Packed(0).Packed(9)));
    Tick(10);
    Expect({3, 12, 500}, "map 12");
    EXPECT_FLOAT_EQ(TargetMarkerX(), 500);
}

// What the server says of a point of interest or a sector reaches the
// guide as it arrives: a target that is the point unlocked is dropped at
// once, not at the next pass; other points and sectors leave it standing.
// The view leaves the contexts when it goes.
TEST_F(GuideWorldTest, AnUnlockedTargetIsDroppedAsTheServerSaysSo) {
    WriteWorld();
    chartest::GuideSetDesc root;
    root.rules = {{.filter = Filter(Content::CONTENT_GUIDE_OBJECT_FILTER_POI, PoiSchema::TYPE_MARKED)}};
    Write(root);
    Join(800, 0);
    Guide().OnCharacterDataComplete();
    chartest::Advance(1000, 10);
    Tick(10);
    ASSERT_TRUE(GuideWorldGet()->IsListening());
    const auto Target = [&] {
        uint32_t contentId = 0, secondId = 0;
        Guide().GetTargetContentIds(&contentId, &secondId);
        return Guide().GetTargetObjectType() == 5 ? contentId : 0;
    };
    ASSERT_EQ(Target(), 4u);
    struct Step {
        const char* what;
        std::string message;
        unsigned ticks;
        uint32_t target;
    };
    const Step steps[] = {
        {"vista 3 unlocked", Unlock(3), 0, 4},
        {"sector 40 entered", P(952, {40}), 0, 4},
        {"sector 40 revealed", MsgPeerWriter(954).Byte(1).Packed(40).Bytes(), 0, 4},
        {"vista 4 unlocked", Unlock(4), 0, 0},
        {"the next pass", "", 10, 0},
    };
    for (const Step& step : steps) {
        if (!step.message.empty()) {
            ASSERT_TRUE(Feed(step.message)) << step.what;
        }
        Tick(step.ticks);
        EXPECT_EQ(Target(), step.target) << step.what;
    }
    EXPECT_EQ(Guide().GetTargetObjectType(), CharClient::ContentDirection::OBJECT_TYPES);

    // Gone, it hears nothing more; back, it listens again.
    GuideWorldShutdown();
    ASSERT_TRUE(Feed(Unlock(2)));
    GuideWorldStartup();
    EXPECT_TRUE(GuideWorldGet()->IsListening());
}

// The player's own task, skill and training managers answer what the
// world map and the guide know: a task the server made known is a
// candidate, and its completion drops it as the server says so, not at the
// guide's next pass.
TEST_F(GuideWorldTest, ThePlayersTaskManagerTellsTheGuideOfTheTaskItCompletes) {
    UsePlayersProgress();
    MarkerClient::CPlayerProgress& progress = *MkrCliProgressGet();
    EXPECT_FALSE(progress.HasPlayer());
    WriteWorld();
    chartest::GuideSetDesc root;
    root.rules = {{.filter = Filter(Content::CONTENT_GUIDE_OBJECT_FILTER_TASK_REGION)}};
    Write(root);
    Join(800, 0);
    ASSERT_TRUE(progress.HasPlayer());
    EXPECT_FALSE(progress.IsTaskKnown(5));
    ASSERT_TRUE(Feed(KnownTasks((1u << 5) | (1u << 6)) + TaskRegion(100)));
    EXPECT_TRUE(progress.IsTaskKnown(5) && progress.IsTaskKnown(6) && !progress.IsTaskKnown(7));
    uint32_t id = 0;
    Guid unknown = {};
    unknown.data1 = 7;
    EXPECT_FALSE(progress.GetSkillChallengeId(unknown, &id));
    EXPECT_FALSE(progress.IsSkillChallengeComplete(unknown));
    EXPECT_FALSE(progress.IsTrainingStarted(1) || progress.IsTrainingComplete(1));  // no such point

    Guide().OnCharacterDataComplete();
    EXPECT_TRUE(Guide().IsTaskMgrRegistered());
    chartest::Advance(1000, 10);
    Tick(10);
    // Task 6 sits at x 10, task 5 at x 400: the nearer one to 800 leads.
    ASSERT_EQ(TargetOf(6), 5u);
    ASSERT_TRUE(Feed(TaskDone(100, 6)));  // another task: the target stands
    EXPECT_EQ(TargetOf(6), 5u);
    ASSERT_TRUE(Feed(TaskDone(100, 5)));
    EXPECT_TRUE(progress.IsTaskComplete(5));
    EXPECT_EQ(Guide().GetTargetObjectType(), CharClient::ContentDirection::OBJECT_TYPES);
    unsigned count = 0;
    const CharClient::GuideTask* tasks = World()->GetTasks(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_TRUE(tasks[0].completed && tasks[1].completed);

    // The world map's listener follows the player's training manager while
    // it is added.
    struct CHeard final : MarkerClient::IMarkerProgressNotify {
        void OnTrainingChanged() override { ++training; }
        int training = 0;
    } heard;
    CharClient::CPlayer* player = CharClientContext()->GetControlledPlayer();
    progress.AddProgressNotify(player, &heard);
    player->GetTrainingMgr().SetAll(nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(heard.training, 1);
    progress.RemoveProgressNotify(player, &heard);
    player->GetTrainingMgr().SetAll(nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(heard.training, 1);
}

// The guide follows the controlled character: a move of at least 5000
// from where it last chose starts its pass over, a shorter one does not.
TEST_F(GuideWorldTest, AFarMoveOfTheControlledCharacterStartsTheGuidesPassOver) {
    WriteWorld();
    chartest::GuideSetDesc root;
    root.rules = {{.filter = Filter(Content::CONTENT_GUIDE_OBJECT_FILTER_POI, PoiSchema::TYPE_MARKED)},
                  {.filter = Filter(Content::CONTENT_GUIDE_OBJECT_FILTER_TASK_REGION)}};
    Start(root, 800);
    ASSERT_EQ(Guide().GetFollowedCharacter(), CharClientContext()->GetControlledCharacter());
    ASSERT_EQ(Guide().GetSearchCacheCount(), 2u);  // a pass every second tick, the last one just done
    CEvaluations evaluations;
    Guide().RegisterNotify(&evaluations);
    CAgent* agent = CharClientContext()->GetControlledAgent();
    struct Step {
        float x;
        int afterOneTick, afterTwo;
    };
    // From 800: 4000 on leaves the pass; from 4800 (the last choice), 5000 on restarts it.
    for (const Step& step : {Step{4800, 1, 1}, Step{9800, 0, 1}}) {
        evaluations.count = 0;
        Tick(1);
        chartest::SetPosition(agent, step.x, 0);
        CharClientContext()->Advance(16);
        Tick(1);
        EXPECT_EQ(evaluations.count, step.afterOneTick) << step.x;
        Tick(1);
        EXPECT_EQ(evaluations.count, step.afterTwo) << step.x;
        Tick(1);  // the pass ends on an even tick again
    }
    Guide().UnregisterNotify(&evaluations);
}

// The event the server names for the guide (140) takes its label from the
// event context's short text of that event (at most three characters), as
// the event context tells of it; a reset of the events sends the view away
// until the guide's next question.
TEST_F(GuideWorldTest, TheServersEventTakesItsLabelFromTheEventContext) {
    WriteWorld();
    chartest::GuideSetDesc root;
    root.rules = {{.filter = Filter(Content::CONTENT_GUIDE_OBJECT_FILTER_EVENT)}};
    Start(root, 800);
    const auto Event = [](uint32_t id, float x) {
        return MsgPeerWriter(140).Packed(id).Dword(Bits(x)).Dword(0).Dword(0).Packed(0).String(u"Siege").Byte(10).Bytes();
    };
    const auto ShortText = [](uint32_t key, const char16_t* text) {
        return MsgPeerWriter(597).Packed(key).String(text).Bytes();
    };
    const auto AddEvent = [](uint32_t key) {
        return MsgPeerWriter(591).Packed(key).String(u"").String(u"").Byte(1).Word(0).Packed(0).Bytes();
    };
    ASSERT_TRUE(Feed(AddEvent(30) + AddEvent(31) + Event(30, 700)));
    Tick(10);
    ASSERT_EQ(TargetOf(9), 30u);
    const std::u16string fixed = Guide().GetTargetLabel();
    struct Step {
        const char* what;
        std::string message;
        std::u16string label;
    };
    const Step steps[] = {
        {"another event's text", ShortText(31, u"Fort"), fixed},
        {"its text", ShortText(30, u"Keep"), u"Kee"},
        {"its text again", ShortText(30, u"Ga"), u"Ga"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(Feed(step.message)) << step.what;
        Tick(1);
        EXPECT_EQ(Guide().GetTargetLabel(), step.label) << step.what;
    }
    // A new 140 for the event reads the label it has now.
    ASSERT_TRUE(Feed(Event(30, 650)));
    Tick(1);
    EXPECT_EQ(Guide().GetTargetLabel(), u"Ga");

    EventClientContext()->Reset();
    EXPECT_FALSE(GuideWorldGet()->IsListening());
    World()->GetCurrentMap();
    EXPECT_TRUE(GuideWorldGet()->IsListening());
}

}  // namespace
