// The markers the marker context makes from the layout: unlocked points of
// interest of type 3 when the player is ready and as the server unlocks
// more, none on instance maps, and which markers stand on the current map.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrConst.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace {

using MarkerClient::CMarker;

const MarkerClient::MarkerDef s_poiDef = {25, nullptr, u"vista.tex", 0, 0, false};
// Knows the single key 25, so a lookup under a different key answers null. The address handed out
// is that of a constant with static storage, so it stays good after a test has ended.
const MarkerClient::MarkerDef* FindLayoutDef(uint32_t key) { return key == 25 ? &s_poiDef : nullptr; }

// Keeps one line per marker added and does not override the removal callback, so these tests see
// additions alone. Coordinates are cut to whole numbers towards zero, which keeps the expected
// strings free of float formatting.
class CLayoutMarkerRecorder : public MarkerClient::IMarkerNotify, public CTestLines {
public:
    void OnMarkerAdded(CMarker* m) override {
        lines.push_back("added " + std::to_string(m->GetContentId()) + " at " +
                        std::to_string(static_cast<int>(m->GetPosition().x)) + " " +
                        std::to_string(static_cast<int>(m->GetPosition().y)) + " floor " +
                        std::to_string(m->GetFloor()));
    }
};

class MkrCliLayoutTest : public MapLayoutTest {
protected:
    // The base fixture comes up first, then the pack is filled completely before Load takes it.
    // The definition finder and the recorder go in last, before a test can make its first marker.
    void SetUp() override {
        MapLayoutTest::SetUp();
        CMlPackWriter writer;
        CContentPackBuilder& pack = writer.Pack();
        pack.SetStandardTypeInfo(PoiSchema::CONTENT_TYPE_POI);
        // The last argument is the map type: 5 makes map 10 an open-world map and 4 makes map 11
        // an instance. The second test depends on that difference.
        writer.AddMap(10, 1, 5);
        writer.AddMap(11, 1, 4);
        // The first rectangle is the map's own, the second its place on the continent. Point 1 at
        // 100, 100 keeps x = 100 and gets y = 1000 - 100 = 900. Map 11 starts at x = 1000, so its
        // point 4 at 10, 10 lands on 1010, 990.
        const uint32_t m10 = writer.AddLayoutMap(
            {10, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 0, {{1, 100, 100}, {2, 300, 300}, {3, 500, 500}}});
        const uint32_t m11 = writer.AddLayoutMap({11, {0, 0, 1000, 1000}, {1000, 0, 2000, 1000}, 0, {{4, 10, 10}}});
        writer.AddContinent({writer.AddFloor(1, {writer.AddRegion({m10, m11})})});
        for (uint32_t id : {1u, 2u, 3u, 4u}) {
            // Each record has its own Guid, 0x3701 to 0x3704, while its data id equals the point's
            // id in the layout lists above.
            const Guid guid = ContentArchiveTest::MakeGuid(0x3700 + id);
            const uint32_t poi = pack.RecordOffset(pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_POI, 0, &guid, 0, id,
                                                                          nullptr, nullptr, PoiSchema::POI_BYTES));
            // Point 3 alone is a shrine, so it can be unlocked and still be expected to get no
            // marker.
            pack.SetU32(poi + PoiSchema::POI_TYPE, id == 3 ? PoiSchema::TYPE_RES_SHRINE : PoiSchema::TYPE_MARKED);
            // The floor is set to the point's id although the layout has just floor 1. The "floor
            // 2" or "floor 4" in an expected line therefore shows that the number came from this
            // record.
            pack.SetU32(poi + PoiSchema::POI_FLOOR, id);
            pack.SetLocalSlot(poi + PoiSchema::POI_MAP, writer.MapOffset(id == 4 ? 11 : 10));
        }
        Load(writer);
        MarkerClient::SetDefaultDefFinder(&FindLayoutDef);
        MarkerClientContext()->AddNotify(&m_recorder);
    }
    // The recorder is a member of the fixture, so it is taken off the marker context before it
    // goes away. The marker and point contexts are emptied before the finder is cleared, and the
    // base fixture comes down last.
    void TearDown() override {
        MarkerClientContext()->RemoveNotify(&m_recorder);
        MarkerClientContext()->Reset();
        PoiClientContext()->Reset();
        MarkerClient::SetDefaultDefFinder(nullptr);
        MapLayoutTest::TearDown();
    }
    static std::string Unlock(uint32_t id) { return MsgPeerWriter(883).Byte(0).Packed(id); }
    CLayoutMarkerRecorder m_recorder;
};

TEST_F(MkrCliLayoutTest, UnlockedPointsOfTypeThreeGetOneMarkerEachAtPlayerReadyAndOnUnlock) {
    // Bit n unlocks point n: 2 + 8 + 16 = 26 unlocks points 1, 3 and 4. Point 2 stays locked so
    // that the later unlock message has something new to bring.
    ASSERT_TRUE(Feed(MsgPeerWriter(881).Word(1).Packed((1u << 1) | (1u << 3) | (1u << 4))));
    EnterMap(10);
    MarkerClientContext()->OnPlayerReady();
    // Point 1 in continent coordinates (the y axis turns); the shrine and
    // the other map's point 4 (unlocked too) are not marked here.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added 1 at 100 900 floor 1", "added 4 at 1010 990 floor 4"}));
    // Points 1 and 4 are counted. Point 4 has a marker although it lies on map 11 and the player
    // is on map 10; being on the current map is a separate question, asked below.
    ASSERT_EQ(MarkerClientContext()->GetLayoutMarkerCount(), 2u);
    // The cursor starts at 0 and is carried from call to call by NextMarker. The first call gives
    // point 1's marker and the second, further down, gives point 4's, so the order of these two
    // calls matters.
    uint32_t cursor = 0;
    const CMarker* marker = MarkerClientContext()->NextMarker(&cursor);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetClientMarkerType(), 25u);
    EXPECT_EQ(marker->GetMarkerType(), uint32_t(MarkerClient::MARKER_TYPE_POI));
    EXPECT_EQ(marker->GetCoordType(), 0u);
    EXPECT_TRUE(MarkerClient::CContext::IsOnCurrentMap(marker));
    EXPECT_FALSE(MarkerClient::CContext::IsOnCurrentMap(MarkerClientContext()->NextMarker(&cursor)));

    // The server unlocks point 2: its marker comes; again, or the shrine, nothing.
    ASSERT_TRUE(Feed(Unlock(2) + Unlock(2) + Unlock(3) + Unlock(1)));
    // Four messages leave one line. The first unlock of 2 makes the marker at y = 1000 - 300 =
    // 700; the repeat, the shrine 3 and the already marked point 1 add nothing.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added 2 at 300 700 floor 2"}));
    // Ready again: no second listener, no second marker.
    MarkerClientContext()->OnPlayerReady();
    EXPECT_TRUE(m_recorder.Take().empty());
}

// Point 4 is unlocked here and lies on map 11 itself, so the empty result comes from the map being
// an instance and not from a locked or distant point.
TEST_F(MkrCliLayoutTest, AnInstanceMapMakesNoPointMarkers) {
    ASSERT_TRUE(Feed(MsgPeerWriter(881).Word(1).Packed((1u << 1) | (1u << 4))));
    EnterMap(11);
    MarkerClientContext()->OnPlayerReady();
    EXPECT_TRUE(m_recorder.Take().empty());
    EXPECT_EQ(MarkerClientContext()->GetLayoutMarkerCount(), 0u);
}

}  // namespace

namespace {

namespace MS = MapLayoutSchema;

// The player's managers as the test sets them.
class CFakeProgress final : public MarkerClient::IMarkerProgress {
public:
    bool HasPlayer() override { return player; }
    bool IsTaskKnown(uint32_t id) override { return knownTasks.count(id) != 0; }
    bool IsTaskComplete(uint32_t id) override { return completeTasks.count(id) != 0; }
    // The comma expression writes the id only when the Guid is found. On a miss the caller's value
    // is left untouched and the answer is false.
    bool GetSkillChallengeId(const Guid& guid, uint32_t* id) override {
        const auto found = challengeIds.find(guid.data1);
        return found != challengeIds.end() && (*id = found->second, true);
    }
    bool IsSkillChallengeComplete(const Guid& guid) override { return completeChallenges.count(guid.data1) != 0; }
    bool IsTrainingComplete(uint32_t id) override { return completeTrainings.count(id) != 0; }
    bool IsTrainingStarted(uint32_t id) override { return startedTrainings.count(id) != 0; }
    // There is one slot for the listener, so a second add without a removal between them would
    // overwrite the first. The lines in follows show whose managers were joined and left, and in
    // what order.
    void AddProgressNotify(CharClient::CPlayer* p, MarkerClient::IMarkerProgressNotify* n) override {
        follows.push_back("follow " + std::to_string(p->GetPlayerId()));
        notify = n;
    }
    // The listener taken off has to be the one last added. Clearing the slot lets a test check for
    // null to see that nobody is listening any more.
    void RemoveProgressNotify(CharClient::CPlayer* p, MarkerClient::IMarkerProgressNotify* n) override {
        follows.push_back("leave " + std::to_string(p->GetPlayerId()));
        EXPECT_EQ(n, notify);
        notify = nullptr;
    }

    bool player = true;
    std::vector<std::string> follows;
    MarkerClient::IMarkerProgressNotify* notify = nullptr;
    // The task and training sets hold content ids, but completeChallenges holds the first words of
    // Guids, such as 0xC7 for challenge 7.
    std::set<uint32_t> knownTasks, completeTasks, completeTrainings, startedTrainings, completeChallenges;
    std::map<uint32_t, uint32_t> challengeIds;  // by the Guid's first word
};

MarkerClient::MarkerDef s_progressDefs[30];
// The slot is the key modulo 30, which puts 100 in slot 10. The eight keys fall on eight different
// slots, so no definition overwrites another; a key added here must keep that so. Keys not listed
// get null.
const MarkerClient::MarkerDef* FindProgressDef(uint32_t key) {
    for (uint32_t type : {12u, 14u, 25u, 26u, 100u, 19u, 20u, 22u})
        if (key == type) {
            s_progressDefs[type % 30].id = key;
            return &s_progressDefs[type % 30];
        }
    return nullptr;
}

class CProgressRecorder : public MarkerClient::IMarkerNotify, public CTestLines {
public:
    void OnMarkerAdded(CMarker* m) override { lines.push_back("added " + Describe(m)); }
    void OnMarkerRemoved(CMarker* m) override { lines.push_back("removed " + Describe(m)); }
    // Falls back to the secondary content id when the first is 0. A marker with neither, such as
    // the type-26 entry's, is written as id 0.
    static std::string Describe(const CMarker* m) {
        const uint32_t id = m->GetContentId() ? m->GetContentId() : m->GetSecondaryContentId();
        return "client " + std::to_string(m->GetClientMarkerType()) + " type " + std::to_string(m->GetMarkerType()) +
               " id " + std::to_string(id) + " at " + std::to_string(static_cast<int>(m->GetPosition().x)) + " " +
               std::to_string(static_cast<int>(m->GetPosition().y)) +
               (m->GetFlags() & MarkerClient::MARKER_FLAG_OTHER_MAP ? " other map" : "");
    }
};

// Map 10 (open world, where the player is) holds training points 5 and 6
// (6 in sector 40, not yet revealed) and skill challenges 7 (its Guid
// known as 7), 8 (its Guid known as 9), one without a Guid and 10 (complete,
// in sector 40); map 12 (map
// type 16) holds tasks 1 (twice), 2 (unknown) and 3 (complete) and a
// type-26 entry; instance map 11 holds training point 15.
class MkrCliProgressTest : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        CMlPackWriter writer;
        CContentPackBuilder& pack = writer.Pack();
        // The content types that get records below are declared here first: 46 for the sector,
        // then training points, skill challenges and tasks.
        for (uint32_t type : {46u, MS::CONTENT_TYPE_TRAINING_POINT, MS::CONTENT_TYPE_SKILL_CHALLENGE, TASK_TYPE})
            pack.SetStandardTypeInfo(type);
        writer.AddMap(10, 1, 5);
        writer.AddMap(11, 1, 4);
        writer.AddMap(12, 1, 16);
        // The maps stand side by side on the continent: map 10 from x = 0, map 12 from 1000 and
        // map 11 from 2000. An expected x therefore tells the map: 1100 is x = 100 on map 12, and
        // 2500 is x = 500 on map 11.
        const uint32_t m10 = writer.AddLayoutMap({10, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}});
        const uint32_t m11 = writer.AddLayoutMap({11, {0, 0, 1000, 1000}, {2000, 0, 3000, 1000}});
        const uint32_t m12 = writer.AddLayoutMap({12, {0, 0, 1000, 1000}, {1000, 0, 2000, 1000}});
        writer.AddContinent({writer.AddFloor(1, {writer.AddRegion({m10, m12, m11})})});
        // Adds a record and returns its offset, for use in a local slot. The type goes into the
        // Guid's last byte, so records of different types differ even with the same first word.
        auto record = [&](uint32_t type, uint32_t dataId, uint32_t guidWord, uint32_t bytes) {
            Guid guid = {};
            guid.data1 = guidWord;
            guid.data4[7] = static_cast<uint8_t>(type);
            return pack.RecordOffset(pack.AddStandardRecord(type, 0, &guid, 0, dataId, nullptr, nullptr, bytes));
        };
        auto position = [&](uint32_t at, float x, float y) {
            const float xy[2] = {x, y};
            writer.SetFloats(at, xy, 2);
        };
        const uint32_t sector40 = record(46, 40, 0x4600, SectorClient::SECTOR_DEF_BYTES);
        pack.SetU32(sector40 + SectorClient::SECTOR_DEF_MAP_ID, 10);

        // AddLayoutList gives the offset of the first entry, and the loop moves on by one entry
        // size each time. The count passed here must match the number of entries written.
        uint32_t at = writer.AddLayoutList(m10, MS::MAP_TRAININGS, MS::MAP_TRAINING_COUNT, MS::TRAINING_BYTES, 2);
        for (const auto& [id, sector, x] : {std::tuple{5u, 0u, 100.0f}, {6u, sector40, 200.0f}}) {
            pack.SetLocalSlot(at + MS::TRAINING_DEF, record(MS::CONTENT_TYPE_TRAINING_POINT, id, 0x5900 + id,
                                                            ContentSchema::RECORD_HEADER_BYTES));
            // Point 5 has no sector and its slot stays unset, so it is marked at once. Point 6 has
            // to wait for the reveal of sector 40.
            if (sector)
                pack.SetLocalSlot(at + MS::TRAINING_SECTOR, sector);
            position(at + MS::TRAINING_POSITION, x, 100);
            at += MS::TRAINING_BYTES;
        }
        at = writer.AddLayoutList(m11, MS::MAP_TRAININGS, MS::MAP_TRAINING_COUNT, MS::TRAINING_BYTES, 1);
        pack.SetLocalSlot(at + MS::TRAINING_DEF, record(MS::CONTENT_TYPE_TRAINING_POINT, 15, 0x5915,
                                                        ContentSchema::RECORD_HEADER_BYTES));
        position(at + MS::TRAINING_POSITION, 500, 500);

        at = writer.AddLayoutList(m10, MS::MAP_CHALLENGES, MS::MAP_CHALLENGE_COUNT, MS::CHALLENGE_BYTES, 4);
        // Each row is the expected id, the Guid's first word and x. Row 8 carries 0xC8, which the
        // fake manager knows as 9, so the ids disagree and no marker is made. Row 9 has no Guid to
        // look up and gets none either.
        for (const auto& [expected, guidWord, x] :
             {std::tuple{7u, 0xC7u, 300.0f}, {8u, 0xC8u, 400.0f}, {9u, 0u, 450.0f}, {10u, 0xCAu, 500.0f}}) {
            pack.SetU32(at + MS::CHALLENGE_ID, expected);
            if (expected == 10)
                pack.SetLocalSlot(at + MS::CHALLENGE_SECTOR, sector40);
            if (guidWord) {
                // The entry names its challenge by Guid and not by offset, so the offset is not
                // used. The Guid built below must repeat the lambda's recipe exactly, first word
                // and type byte, or the entry would not match this record.
                const uint32_t challenge = record(MS::CONTENT_TYPE_SKILL_CHALLENGE, expected, guidWord,
                                                  ContentSchema::RECORD_HEADER_BYTES);
                (void)challenge;
                Guid guid = {};
                guid.data1 = guidWord;
                guid.data4[7] = static_cast<uint8_t>(MS::CONTENT_TYPE_SKILL_CHALLENGE);
                pack.SetGuid(at + MS::CHALLENGE_GUID, guid);
            }
            position(at + MS::CHALLENGE_POSITION, x, 100);
            at += MS::CHALLENGE_BYTES;
        }

        at = writer.AddLayoutList(m12, MS::MAP_TASKS, MS::MAP_TASK_COUNT, MS::TASK_BYTES, 4);
        for (const auto& [id, x] : {std::pair{1u, 100.0f}, {1u, 150.0f}, {2u, 200.0f}, {3u, 300.0f}}) {
            // The second entry of task 1, at x = 150, gets 0x80 added to its Guid word: 0x1981
            // beside 0x1901. That makes two records with one data id, and the test expects a
            // single marker for them.
            const uint32_t task = record(TASK_TYPE, id, 0x1900 + id + (x == 150.0f ? 0x80 : 0), MS::TASK_DEF_BYTES);
            pack.SetU32(task + MS::TASK_DEF_NAME_TEXT, 60 + id);
            pack.SetLocalSlot(at + MS::TASK_DEF, task);
            position(at + MS::TASK_POSITION, x, 100);
            at += MS::TASK_BYTES;
        }
        at = writer.AddLayoutList(m12, MS::MAP_TYPE26S, MS::MAP_TYPE26_COUNT, MS::TYPE26_BYTES, 1);
        position(at + MS::TYPE26_POSITION, 700, 700);
        Load(writer);

        m_progress.knownTasks = {1, 3};
        m_progress.completeTasks = {3};
        m_progress.challengeIds = {{0xC7, 7}, {0xC8, 9}, {0xCA, 10}};
        m_progress.completeChallenges = {0xCA};
        // The installed progress source is saved before it is replaced, since TearDown has to put
        // that same one back.
        m_installedProgress = MarkerClient::GetProgress();
        MarkerClient::SetProgress(&m_progress);
        MarkerClient::SetDefaultDefFinder(&FindProgressDef);
        MarkerClientContext()->AddNotify(&m_recorder);
    }
    // The recorder leaves before Reset, so it is not told of markers dropped there. Reset runs
    // while the fake progress and the finder are still in place; the fake is a fixture member and
    // must be uninstalled before the fixture is destroyed.
    void TearDown() override {
        MarkerClientContext()->RemoveNotify(&m_recorder);
        MarkerClientContext()->Reset();
        MarkerClient::SetDefaultDefFinder(nullptr);
        MarkerClient::SetProgress(m_installedProgress);
        MapLayoutTest::TearDown();
    }
    // The start-up's (the player's managers), put back afterwards.
    MarkerClient::IMarkerProgress* m_installedProgress = nullptr;
    static constexpr uint32_t TASK_TYPE = 19;
    static std::string Reveal(uint32_t id) { return MsgPeerWriter(954).Byte(1).Packed(id); }
    CFakeProgress m_progress;
    CProgressRecorder m_recorder;
};

TEST_F(MkrCliProgressTest, ThePlayersProgressGetsItsMarkersAndFollowsRevealsAndCompletions) {
    EnterMap(10);
    // The client type shows the state of the progress: 12 for the open task 1, 14 for the complete
    // task 3, 17 for a training point not started, 20 for an open challenge. The later steps turn
    // 17 into 18 and 20 into 22.
    MarkerClientContext()->OnPlayerReady();
    // Tasks of the other map (one marker per task, the unknown one none),
    // the training points outside any sector (the instance's too, flagged
    // as another map's), the challenge whose Guid the player's manager
    // knows by its expected id, then the type-26 entry.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{
                                     "added client 12 type 10 id 1 at 1100 900",
                                     "added client 14 type 10 id 3 at 1300 900",
                                     "added client 17 type 28 id 5 at 100 900",
                                     "added client 17 type 28 id 15 at 2500 500 other map",
                                     "added client 20 type 28 id 7 at 300 900",
                                     "added client 26 type 27 id 0 at 1700 300",
                                 }));
    // The sector's reveal brings its completed challenge and training
    // point 6, once each (a completed challenge's marker counts as shown).
    ASSERT_TRUE(Feed(Reveal(40)));
    ASSERT_TRUE(Feed(Reveal(40)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added client 22 type 28 id 10 at 500 900",
                                                           "added client 17 type 28 id 6 at 200 900"}));
    // The challenge completes: its marker is made again; so is a training point that starts.
    m_progress.completeChallenges = {0xC7, 0xCA};
    // Guid word 0xCA stays in the set, so challenge 10 does not change and just challenge 7 is
    // made again, as client type 22.
    MarkerClientContext()->OnSkillChallengeChanged();
    m_progress.startedTrainings = {5};
    MarkerClientContext()->OnTrainingChanged();
    // The second call finds nothing changed since the first and must add no lines. In the lines
    // below, each new marker is added before the old one is removed.
    MarkerClientContext()->OnTrainingChanged();
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{
                                     "added client 22 type 28 id 7 at 300 900",
                                     "removed client 20 type 28 id 7 at 300 900",
                                     "added client 18 type 28 id 5 at 100 900",
                                     "removed client 17 type 28 id 5 at 100 900",
                                 }));
}

TEST_F(MkrCliProgressTest, TheRegisteredContextFollowsTheControlledPlayerItsReadinessAndItsManagers) {
    EnterMap(10);
    CharClient::CContext* characters = CharClientContext();
    MarkerClient::CContext* markers = MarkerClientContext();
    CharClient::CPlayer* ann = characters->PlayerCreate(21, u"Ann", Guid{}, 0);
    CharClient::CPlayer* bob = characters->PlayerCreate(22, u"Bob", Guid{}, 0);
    ASSERT_TRUE(ann && bob);
    characters->SetControlledPlayer(ann);
    // Registering takes up the player that is controlled already.
    markers->Register();
    // Readiness goes out through the character context here, so the six markers also show that
    // Register made the marker context one of its listeners.
    characters->Notify(&CharClient::IContextNotify::OnPlayerDataReady);
    EXPECT_EQ(m_recorder.Take().size(), 6u);
    ASSERT_NE(m_progress.notify, nullptr);
    m_progress.completeChallenges = {0xC7, 0xCA};
    // Called through the listener the fake was given, so the change takes the path from the
    // player's managers and not a direct call on the context.
    m_progress.notify->OnSkillChallengeChanged();
    m_progress.startedTrainings = {5};
    m_progress.notify->OnTrainingChanged();
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{
                                     "added client 22 type 28 id 7 at 300 900",
                                     "removed client 20 type 28 id 7 at 300 900",
                                     "added client 18 type 28 id 5 at 100 900",
                                     "removed client 17 type 28 id 5 at 100 900",
                                 }));
    // Another player: the listener moves to its managers; none leaves them.
    characters->SetControlledPlayer(bob);
    characters->SetControlledPlayer(nullptr);
    EXPECT_EQ(m_progress.follows, (std::vector<std::string>{"follow 21", "leave 21", "follow 22", "leave 22"}));
    // Off the server the context hears the character context no more.
    characters->SetControlledPlayer(ann);
    markers->Unregister();
    EXPECT_EQ(markers->GetLayoutMarkerCount(), 0u);
    characters->Notify(&CharClient::IContextNotify::OnPlayerDataReady);
    characters->SetControlledPlayer(bob);
    // Nothing was recorded since the last Take. The layout markers went from six to none without a
    // removal line, and the readiness sent after Unregister made no new ones.
    EXPECT_TRUE(m_recorder.Take().empty());
    // The four lines from before plus "follow 21" and "leave 21" make six: Unregister leaves Ann's
    // managers, and Bob's taking control afterwards adds no line.
    EXPECT_EQ(m_progress.follows.size(), 6u);
    EXPECT_EQ(m_progress.notify, nullptr);
    // Control is taken away before the players are removed, so the character context is not left
    // with a removed player as the controlled one.
    characters->SetControlledPlayer(nullptr);
    characters->PlayerRemove(ann);
    characters->PlayerRemove(bob);
}

TEST_F(MkrCliProgressTest, OnAnInstanceOnlyItsOwnProgressIsMarkedAndWithoutAPlayerTrainingIsType28) {
    EnterMap(11);
    MarkerClientContext()->OnPlayerReady();
    // The same training point 15 as on map 10, at the same continent place, but without "other
    // map" because the player now stands on its map. The progress on maps 10 and 12 gets no marker
    // from here.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added client 17 type 28 id 15 at 2500 500"}));
    // Without a player the answer is 28, whatever the training sets hold. With one, the complete
    // point 15 answers 19, where it was marked as 17 above.
    m_progress.player = false;
    EXPECT_EQ(MarkerClient::CContext::TrainingPointClientType(15), 28u);
    m_progress.player = true;
    m_progress.completeTrainings = {15};
    EXPECT_EQ(MarkerClient::CContext::TrainingPointClientType(15), 19u);
}

}  // namespace
