// The join flow: a join's answer connects, a connect's result reaches the
// view, a redirect during a connect waits for its result, leaving the game
// at any state lands in a joined state, and instance mode keeps one timer,
// one collision callback and a rejoin record a second run reads back.

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Engine/Install/Install.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Net/NetInt.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Mission/MsCliMsg.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "tests/Engine/Install/InTestSupport.h"
#include "Vara/World/Layout/MlSchema.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"
#include "tests/Vara/World/Mission/MsManifestFake.h"
#include "tests/Support/LogCapture.h"

namespace {

using MissionClient::CContext;

constexpr uint32_t JOIN_BUILD = 5151;
constexpr uint32_t JOIN_OPEN_MAP = 15;
constexpr uint32_t JOIN_INSTANCE_MAP = 44;
constexpr uint32_t JOIN_NO_GAME_MAP = 60;  // map type 6: no game type serves it
constexpr uint32_t JOIN_UNKNOWN_MAP = 999;

std::vector<std::string> s_seen;
std::vector<std::unique_ptr<CMsManifestFake>> s_manifests;
bool s_manifestsReady = false;     // report at once when listened to
bool s_manifestsPrepared = false;  // and say they are prepared
int s_callbacks = 0;
int s_callbackObject = 0;

void JoinSeen(const std::string& line) { s_seen.push_back(line); }

constexpr MsJoinHooks JOIN_HOOKS = {
    [](uint32_t error) { JoinSeen("result " + std::to_string(error)); },
    [](uint32_t kind, uint32_t mapId) { JoinSeen("connect " + std::to_string(kind) + " " + std::to_string(mapId)); },
    [] { JoinSeen("pending"); },
    [](uint32_t reason) { JoinSeen("left " + std::to_string(reason)); },
    []() -> void* {
        ++s_callbacks;
        return &s_callbackObject;
    },
    [](void* callback) {
        EXPECT_EQ(callback, &s_callbackObject);
        --s_callbacks;
    },
    [](const char16_t* fileName, const void*, const float (&position)[3], float heading, uint32_t word0,
       uint32_t word1) {
        char line[160];
        std::snprintf(line, sizeof line, "load %04x%04x %.1f %.1f %.1f %.4f %u %u", unsigned{fileName[0]},
                      unsigned{fileName[1]}, position[0], position[1], position[2], heading, word0, word1);
        JoinSeen(line);
    },
    [](const char16_t* name) -> IMsManifestHelper* {
        s_manifests.push_back(std::make_unique<CMsManifestFake>(name));
        s_manifests.back()->readyAtOnce = s_manifestsReady;
        s_manifests.back()->prepared = s_manifestsPrepared;
        return s_manifests.back().get();
    },
    [] { JoinSeen("enter gameplay"); },
    [] { JoinSeen("enter gameplay after a cinematic"); },
};

NetAddress JoinAddress(uint16_t port) {
    NetAddress address = {};
    address.family = 2;
    address.port = port;
    address.ipv4 = 0x0100007F;
    return address;
}

class MsCliJoinTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        const PackMapMetadataMap maps[] = {{JOIN_OPEN_MAP, 3}, {JOIN_INSTANCE_MAP, 4}, {JOIN_NO_GAME_MAP, 6}};
        TArray<uint8_t> bytes;
        ASSERT_TRUE(ContentWriteMapMetadata(maps, 3, &bytes));
        WriteBytes(CONTENT_MAP_METADATA_FILE_ID, bytes);
        MissionCliSetRejoinStore(m_archive, JOIN_BUILD);
        MissionCliSetJoinHooks(&JOIN_HOOKS);
        s_seen.clear();
        s_callbacks = 0;
    }
    void TearDown() override {
        MissionCliLeaveInstanceMode();
        // Connects without a login wait in the network client for one, past
        // its shutdown; a later test's login must not run them.
        GcAccountClearPendingJoin();
        // A join the test left asking for its server ends with the test.
        GcTransDestroyAll();
        MissionCliSetJoinHooks(nullptr);
        MissionCliSetRejoinStore(nullptr, 0);
        ContentReleaseMapTypes();
        WorldContextTest::TearDown();
    }
    static CContext* Context() { return MissionClientContext(); }
    static uint32_t Flags() { return Context()->GetContextFlags(); }

    // The network client's results, as it posts them.
    static void Answer(uint16_t error, uint32_t mapId, uint16_t port) {
        NetServerRequestResult result = {};
        result.error.error = error;
        result.values[2] = mapId;
        result.offered = JoinAddress(port);
        result.addressValue = 0xDA7A;
        result.lastValue = 0x77;
        EXPECT_TRUE(MissionCliOnNetEvent(NET_EVENT_SERVER_REQUEST_DONE, sizeof result, &result));
    }
    static void Connected(uint16_t error) {
        NetGameJoinResult result = {};
        result.error.error = error;
        EXPECT_TRUE(MissionCliOnNetEvent(NET_EVENT_GAME_JOINED, sizeof result, &result));
    }
    static void Lost(uint16_t reason) {
        NetGameLost lost = {};
        lost.status.error = reason;
        EXPECT_TRUE(MissionCliOnNetEvent(NET_EVENT_GAME_LOST, sizeof lost, &lost));
    }
    static std::string Redirect(uint32_t mapId, uint16_t port) {
        const NetAddress address = JoinAddress(port);
        return MsgPeerWriter(812)
            .Raw(std::string(reinterpret_cast<const char*>(&address), sizeof address))
            .Packed(1)
            .Packed(0xC0DE)
            .Word(static_cast<uint16_t>(mapId))
            .Packed(5)
            .Packed(2)
            .Bytes();
    }
    bool RejoinFileExists() {
        uint32_t size = 0;
        return m_archive->GetFileSize(MS_REJOIN_FILE_ID, 0, &size);
    }
};

// Each row runs its steps from a fresh context and names the flow's flags
// after each step: J join pending, C connecting, D deferred redirect,
// G game joined (flag 6), P player connected.
struct FlowRow {
    const char* name;
    std::vector<std::pair<const char*, const char*>> steps;  // step, flags after
};

TEST_F(MsCliJoinTest, TheFlowMovesFromJoinToConnectToGameplayAndLeavesFromEveryState) {
    const FlowRow rows[] = {
        {"join, connect, play", {{"join", "J"}, {"answer", "C"}, {"connected", "GP"}}},
        {"a failed join answer keeps the map", {{"join", "J"}, {"refused", ""}}},
        {"a failed connect", {{"join", "J"}, {"answer", "C"}, {"connect-failed", "G"}}},
        {"redirect during connect waits", {{"join", "J"}, {"answer", "C"}, {"redirect", "CD"}, {"connected", "CP"},
                                           {"connected", "GP"}}},
        {"redirect while playing connects at once", {{"join", "J"}, {"answer", "C"}, {"connected", "GP"},
                                                     {"redirect", "CGP"}}},
        {"left while joining", {{"join", "J"}, {"left", "JG"}}},
        {"left while connecting", {{"join", "J"}, {"answer", "C"}, {"left", "CG"}}},
        {"left while playing resets the session", {{"join", "J"}, {"answer", "C"}, {"connected", "GP"}, {"left", ""}}},
    };
    for (const FlowRow& row : rows) {
        SCOPED_TRACE(row.name);
        Context()->Reset();
        Context()->Join() = {};
        for (const auto& [step, expected] : row.steps) {
            SCOPED_TRACE(step);
            const std::string s = step;
            if (s == "join")
                ASSERT_TRUE(MissionCliRequestMapTravel(JOIN_OPEN_MAP, 3, 4));
            else if (s == "answer")
                Answer(0, JOIN_OPEN_MAP, 9001);
            else if (s == "refused")
                Answer(12, JOIN_OPEN_MAP, 9001);
            else if (s == "connected")
                Connected(0);
            else if (s == "connect-failed")
                Connected(8);
            else if (s == "redirect")
                ASSERT_TRUE(Feed(Redirect(JOIN_INSTANCE_MAP, 9002)));
            else if (s == "left")
                Lost(1);
            const uint32_t flags = Flags();
            const uint32_t player = Context()->GetPlayerFlags();
            std::string got;
            got += flags & MS_FLAG_JOIN_PENDING ? "J" : "";
            got += flags & MS_FLAG_CONNECTING ? "C" : "";
            got += flags & MS_FLAG_DEFERRED ? "D" : "";
            got += flags & CContext::FLAG_JOIN_DONE ? "G" : "";
            got += player & CContext::PLAYER_FLAG_CONNECTED ? "P" : "";
            EXPECT_EQ(got, expected);
        }
    }
}

TEST_F(MsCliJoinTest, LeavingAbortsAPendingJoinAndAConnectOnceEach) {
    const uint32_t once = MS_FLAG_LEFT | MS_FLAG_DISCONNECTED;
    Context()->Reset();
    Context()->Join() = {};
    ASSERT_TRUE(MissionCliRequestMapTravel(JOIN_OPEN_MAP, 3, 4));
    MissionCliLeaveVara();  // the join is aborted
    EXPECT_EQ(Flags() & once, MS_FLAG_LEFT);
    Answer(0, JOIN_OPEN_MAP, 9001);  // a join answer clears the mark
    EXPECT_EQ(Flags() & once, 0u);
    MissionCliDisconnect();  // the connect is aborted
    EXPECT_EQ(Flags() & once, MS_FLAG_DISCONNECTED);
    MissionCliLeaveVara();  // once per connect: nothing more to abort
    EXPECT_EQ(Flags() & once, MS_FLAG_DISCONNECTED);
    Connected(0);  // the next connect may be aborted again
    EXPECT_EQ(Flags() & once, 0u);
    MissionCliDisconnect();  // nothing under way
    EXPECT_EQ(Flags() & once, 0u);
}

TEST_F(MsCliJoinTest, ARedirectDuringAConnectRunsAfterItsResultWithExtraZero) {
    ASSERT_TRUE(MissionCliRequestMapTravel(JOIN_OPEN_MAP, 3, 4));
    EXPECT_EQ(Context()->Join().redirect.gameType, MissionMapTypeToVaraType(3));
    Answer(0, JOIN_OPEN_MAP, 9001);
    ASSERT_TRUE(Feed(Redirect(JOIN_INSTANCE_MAP, 9002)));
    // Still the first connection until its result.
    EXPECT_EQ(Context()->Join().connect.mapId, JOIN_OPEN_MAP);
    Connected(0);
    const MsRejoinConnect& connect = Context()->Join().connect;
    EXPECT_EQ(connect.kind, MS_REDIRECT_TYPE_MAP);
    EXPECT_EQ(connect.mapId, JOIN_INSTANCE_MAP);
    EXPECT_EQ(connect.data, 0xC0DEu);
    EXPECT_EQ(connect.value, 5u);
    EXPECT_EQ(connect.extra, 0u);
    EXPECT_EQ(connect.address.port, 9002);
    EXPECT_EQ(Context()->Join().deferred.present, 0u);
    const std::vector<std::string> expected = {"connect 1 " + std::to_string(JOIN_OPEN_MAP), "result 0",
                                               "connect 1 " + std::to_string(JOIN_INSTANCE_MAP)};
    EXPECT_EQ(s_seen, expected);
}

TEST_F(MsCliJoinTest, CharacterCreationJoinsWithItsGameTypeAndAnEmptyRequest) {
    MissionCliJoinCharacterCreate();
    EXPECT_TRUE(Flags() & MS_FLAG_JOIN_PENDING);
    EXPECT_EQ(Context()->Join().redirect.redirectType, MS_REDIRECT_TYPE_CHAR_CREATE);
    EXPECT_EQ(Context()->Join().redirect.mapId, 0u);
    // Readiness while pending reaches the view; kind 0 enters the load state.
    NetServerRequestReady ready = {};
    EXPECT_TRUE(MissionCliOnNetEvent(NET_EVENT_SERVER_REQUEST_READY, sizeof ready, &ready));
    Answer(0, 0, 9003);
    EXPECT_EQ(s_seen, (std::vector<std::string>{"pending", "connect 0 0"}));
    // Sub-types of others pass on.
    EXPECT_FALSE(MissionCliOnNetEvent(NET_EVENT_ACCOUNT_LOGIN, 0, nullptr));
}

TEST_F(MsCliJoinTest, MapsOfNoGameTypeAreRefusedAndAnErrorRedirectForThemIsDropped) {
    EXPECT_FALSE(MissionCliRequestMapTravel(JOIN_UNKNOWN_MAP, 0, 0));
    EXPECT_FALSE(MissionCliRequestMapTravel(JOIN_NO_GAME_MAP, 0, 0));
    EXPECT_EQ(Flags() & MS_FLAG_JOIN_PENDING, 0u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(801).Word(JOIN_UNKNOWN_MAP).Packed(3).Bytes())); }), 1u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(801).Word(JOIN_NO_GAME_MAP).Packed(0).Bytes())); }), 1u);
    EXPECT_EQ(Flags() & MS_FLAG_JOIN_PENDING, 0u);
    // A map a game type serves joins again with empty request words.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(801).Word(JOIN_OPEN_MAP).Packed(0).Bytes())); }), 0u);
    EXPECT_TRUE(Flags() & MS_FLAG_JOIN_PENDING);
    EXPECT_EQ(Context()->Join().redirect.mapId, JOIN_OPEN_MAP);
    EXPECT_EQ(Context()->Join().redirect.wordA, 0u);
}

TEST_F(MsCliJoinTest, ASecondInstanceMessageKeepsTheOneCallbackAndTheRecordFollowsTheGameLeft) {
    Context()->SetCharacterGuid(Guid{0x11, 0x22, 0x33, {1, 2, 3, 4, 5, 6, 7, 8}});
    MissionCliConnect(MS_REDIRECT_TYPE_MAP, 0xDA7A, JOIN_INSTANCE_MAP, JoinAddress(9100), 7, 0);
    Connected(0);
    ASSERT_TRUE(Feed(MsgPeerWriter(800).Bytes()));
    ASSERT_TRUE(Feed(MsgPeerWriter(800).Bytes()));
    EXPECT_EQ(s_callbacks, 1);
    EXPECT_TRUE(Flags() & MS_FLAG_INSTANCE);
    ASSERT_TRUE(RejoinFileExists());
    // A second run of the program reads the record and rejoins its server.
    const NetAddress rejoin = MissionCliReadRejoinAddress();
    EXPECT_EQ(rejoin.port, 9100);
    MsRejoinConnect read = {};
    ASSERT_TRUE(MissionCliReadRejoinRecord(&read));
    EXPECT_EQ(read.mapId, JOIN_INSTANCE_MAP);
    EXPECT_EQ(std::memcmp(&read.character, &Context()->GetCharacterGuid(), sizeof read.character), 0);
    // Left with reason 7 keeps the record and ends instance mode.
    Lost(7);
    EXPECT_EQ(s_callbacks, 0);
    EXPECT_FALSE(Flags() & MS_FLAG_INSTANCE);
    EXPECT_TRUE(RejoinFileExists());
    // Any other reason deletes it.
    MissionCliConnect(MS_REDIRECT_TYPE_MAP, 0xDA7A, JOIN_INSTANCE_MAP, JoinAddress(9100), 7, 0);
    Connected(0);
    ASSERT_TRUE(Feed(MsgPeerWriter(800).Bytes()));
    Lost(1);
    EXPECT_FALSE(RejoinFileExists());
    EXPECT_EQ(MissionCliReadRejoinAddress().port, 0);
}

TEST_F(MsCliJoinTest, AMapLoadStartsTheLoaderWithTheSpawnAndKeepsItsParameters) {
    const auto load = [](float x, uint8_t heading) {
        return MsgPeerWriter(807)
            .Dword(std::bit_cast<uint32_t>(x))
            .Dword(std::bit_cast<uint32_t>(2.5f))
            .Dword(std::bit_cast<uint32_t>(-3.0f))
            .Dword(11)
            .Dword(12)
            .Dword(13)
            .Dword(14)
            .Word(9)
            .Byte(heading)
            .Dword(21)
            .Dword(22)
            .Bytes();
    };
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(load(1.0f, 255) + load(4.0f, 0))); }), 0u);
    const std::vector<std::string> expected = {"load d60c0103 1.0 2.5 -3.0 6.2832 21 22",
                                               "load d60c0103 4.0 2.5 -3.0 0.0000 21 22"};
    EXPECT_EQ(s_seen, expected);
    const uint32_t params[4] = {11, 12, 13, 14};
    EXPECT_EQ(std::memcmp(Context()->Join().mapLoadParams, params, sizeof params), 0);
    // A spawn that is not finite starts nothing.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(load(std::bit_cast<float>(0x7FC00000u), 1))); }), 1u);
    EXPECT_EQ(s_seen.size(), 2u);
    // The server lets the player in: the view decides whether its map is ready.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(784).Bytes())); }), 0u);
    EXPECT_EQ(s_seen.back(), "enter gameplay");
    // Or lets it in by the way back from a cinematic.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(797).Bytes())); }), 0u);
    EXPECT_EQ(s_seen.back(), "enter gameplay after a cinematic");
}

class CRedirectRecorder : public MissionClient::IMissionClientNotify {
public:
    void OnPendingRedirect(uint32_t mapId, uint32_t flags) override {
        lines.push_back("pending " + std::to_string(mapId) + " " + std::to_string(flags));
    }
    void OnActiveRedirectSet(uint32_t mapId, uint8_t a, uint8_t b) override {
        lines.push_back("active " + std::to_string(mapId) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnRedirectAccepted(uint32_t mapId, uint32_t value) override {
        lines.push_back("accepted " + std::to_string(mapId) + " " + std::to_string(value));
    }
    void OnActiveRedirectReady(uint32_t mapId, uint32_t value) override {
        lines.push_back("ready " + std::to_string(mapId) + " " + std::to_string(value));
    }
    void OnActiveRedirectProgress(uint32_t mapId, float done) override {
        char line[64];
        std::snprintf(line, sizeof line, "progress %u %.2f", mapId, done);
        lines.push_back(line);
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

std::string RedirectOffer(uint32_t mapId, uint32_t flags) {
    return MsgPeerWriter(818).Word(static_cast<uint16_t>(mapId)).Packed(flags).Packed(6).Byte(1).Bytes();
}

constexpr uint32_t JOIN_VAULT_MAP = 77;

// The join flow over content whose map definitions name the manifests of
// their content: the open map and the vault have one, the instance none.
class MsCliRedirectTest : public MsCliJoinTest {
protected:
    void SetUp() override {
        MsCliJoinTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.AddBytes(8);  // no record at the null slot
        const std::pair<uint32_t, const char16_t*> maps[] = {
            {JOIN_OPEN_MAP, u"Harbour"}, {JOIN_INSTANCE_MAP, nullptr}, {JOIN_VAULT_MAP, u"Vault"}};
        for (const auto& [mapId, manifest] : maps) {
            const Guid guid = MakeGuid(4000 + mapId);
            const uint32_t offset = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_MAP, global, &guid, 0, mapId, u"Maps.Map", nullptr, MapLayoutSchema::MAP_DEF_BYTES));
            if (manifest)
                pack.SetTextSlot(offset + MapLayoutSchema::MAP_DEF_MANIFEST_NAME, manifest);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        s_manifests.clear();
        s_manifestsReady = s_manifestsPrepared = false;
        ASSERT_TRUE(Context()->AddNotify(&m_recorder));
    }
    void TearDown() override {
        Context()->RemoveNotify(&m_recorder);
        MissionCliClearRedirects(true);
        MsCliJoinTest::TearDown();
        s_manifests.clear();
    }
    static const MsRedirectRecord& Pending() { return Context()->Join().pendingRedirect; }
    static const MsRedirectRecord& Active() { return Context()->Join().activeRedirect; }

    CRedirectRecorder m_recorder;
};

TEST_F(MsCliRedirectTest, AnOfferPreparesTheMapsManifestAndTheAcceptedRedirectReportsItsProgress) {
    ASSERT_TRUE(Feed(RedirectOffer(JOIN_OPEN_MAP, 0)));
    ASSERT_EQ(s_manifests.size(), 1u);
    CMsManifestFake& harbour = *s_manifests[0];
    EXPECT_EQ(harbour.name, u"MapHarbour");
    EXPECT_NE(harbour.listener, nullptr);
    // Preparing: neither answered nor asked.
    EXPECT_EQ(Pending().present, 1u);
    EXPECT_EQ(Pending().helper, &harbour);
    EXPECT_EQ(Pending().flags, MS_REDIRECT_FLAG_PREPARING);
    EXPECT_TRUE(m_recorder.Take().empty());
    // Reported but not all there: ready, for the listeners; the helper stays.
    harbour.Report();
    EXPECT_EQ(Pending().flags, MS_REDIRECT_FLAG_READY);
    EXPECT_EQ(Pending().helper, &harbour);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"pending 15 4"}));
    // Taken: the pending record becomes the active one, raised to the front.
    EXPECT_TRUE(MissionCliAcceptRedirect());
    EXPECT_EQ(Pending().present, 0u);
    EXPECT_EQ(Active().helper, &harbour);
    EXPECT_EQ(MissionCliGetActiveMapId(), JOIN_OPEN_MAP);
    EXPECT_EQ(harbour.priority, 4);
    harbour.Progress(3, 4);
    harbour.Progress(1, 0);
    harbour.Report();
    EXPECT_EQ(harbour.releases, 1);
    EXPECT_EQ(Active().helper, nullptr);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"accepted 15 6", "progress 15 0.75", "progress 15 0.00",
                                                           "ready 15 1"}));
    // Nothing pending to take now.
    EXPECT_FALSE(MissionCliAcceptRedirect());
    EXPECT_EQ(harbour.releases, 1);
}

TEST_F(MsCliRedirectTest, APreparedManifestClearsTheActiveRedirectAndAnOfferWithoutFlagsIsAnswered) {
    s_manifestsReady = s_manifestsPrepared = true;
    ASSERT_TRUE(Feed(MsgPeerWriter(819).Word(JOIN_INSTANCE_MAP).Packed(0).Byte(3).Byte(4).Bytes()));
    // Ready at once and prepared: released, the active redirect cleared, and
    // flags 0 answered with 1, which clears the offer too.
    ASSERT_TRUE(Feed(RedirectOffer(JOIN_OPEN_MAP, 0)));
    ASSERT_EQ(s_manifests.size(), 1u);
    EXPECT_EQ(s_manifests[0]->releases, 1);
    EXPECT_EQ(Pending().present, 0u);
    EXPECT_EQ(Active().present, 0u);
    // Server flags are the listeners' to decide, once, after the report.
    ASSERT_TRUE(Feed(RedirectOffer(JOIN_VAULT_MAP, 2)));
    ASSERT_EQ(s_manifests.size(), 2u);
    EXPECT_EQ(s_manifests[1]->name, u"MapVault");
    EXPECT_EQ(Pending().present, 1u);
    EXPECT_EQ(Pending().helper, nullptr);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"active 44 3 4", "pending 77 2"}));
}

TEST_F(MsCliRedirectTest, ANewOfferReleasesTheHelperStillPreparingAndItsLateReportIsDropped) {
    ASSERT_TRUE(Feed(RedirectOffer(JOIN_OPEN_MAP, 0)));
    ASSERT_TRUE(Feed(RedirectOffer(JOIN_VAULT_MAP, 0)));
    ASSERT_EQ(s_manifests.size(), 2u);
    CMsManifestFake& harbour = *s_manifests[0];
    EXPECT_EQ(harbour.releases, 1);
    EXPECT_EQ(harbour.listener, nullptr);
    EXPECT_EQ(Pending().helper, s_manifests[1].get());
    // A late report of the released helper reaches nobody.
    s_manifests[1]->listener->OnManifestReady(&harbour);
    EXPECT_EQ(Pending().flags, MS_REDIRECT_FLAG_PREPARING);
    // A map without a manifest has nothing to prepare: answered at once,
    // which releases the vault's helper.
    ASSERT_TRUE(Feed(RedirectOffer(JOIN_INSTANCE_MAP, 0)));
    EXPECT_EQ(s_manifests.size(), 2u);
    EXPECT_EQ(s_manifests[1]->releases, 1);
    EXPECT_EQ(Pending().present, 0u);
    // A helper that goes by itself is forgotten, not released again.
    ASSERT_TRUE(Feed(RedirectOffer(JOIN_OPEN_MAP, 0)));
    CMsManifestFake& again = *s_manifests[2];
    again.listener->OnManifestDetach(&again);
    EXPECT_EQ(Pending().helper, nullptr);
    MissionCliClearRedirects(true);
    EXPECT_EQ(again.releases, 0);
    EXPECT_TRUE(m_recorder.Take().empty());
}

TEST_F(MsCliJoinTest, PendingRedirectsAskTheListenersOrAnswerAtOnce) {
    CRedirectRecorder recorder;
    ASSERT_TRUE(Context()->AddNotify(&recorder));
    const auto offer = [](uint32_t mapId, uint32_t flags) {
        return MsgPeerWriter(818).Word(static_cast<uint16_t>(mapId)).Packed(flags).Packed(6).Byte(1).Bytes();
    };
    // Map 0 while no redirect is active matches the empty active record:
    // ready and the listeners' to decide; nothing is answered.
    ASSERT_TRUE(Feed(offer(0, 0)));
    EXPECT_EQ(MissionCliGetPendingMapId(), 0u);
    EXPECT_EQ(Context()->Join().pendingRedirect.present, 1u);
    // Flags 0 for a map with nothing to prepare are answered at once, which
    // clears both records.
    ASSERT_TRUE(Feed(MsgPeerWriter(819).Word(JOIN_INSTANCE_MAP).Packed(0).Byte(3).Byte(4).Bytes()));
    EXPECT_EQ(MissionCliGetActiveMapId(), JOIN_INSTANCE_MAP);
    ASSERT_TRUE(Feed(offer(JOIN_OPEN_MAP, 0)));
    EXPECT_EQ(Context()->Join().pendingRedirect.present, 0u);
    EXPECT_EQ(Context()->Join().activeRedirect.present, 0u);
    // The map that is the active redirect's: bits 2 and 3 added, asked at once.
    ASSERT_TRUE(Feed(MsgPeerWriter(819).Word(JOIN_INSTANCE_MAP).Packed(0).Byte(3).Byte(4).Bytes()));
    ASSERT_TRUE(Feed(offer(JOIN_INSTANCE_MAP, 1)));
    EXPECT_EQ(MissionCliGetPendingMapId(), JOIN_INSTANCE_MAP);
    // Server flags without bit 3 wait.
    ASSERT_TRUE(Feed(offer(JOIN_OPEN_MAP, 2)));
    EXPECT_EQ(MissionCliGetPendingMapId(), JOIN_OPEN_MAP);
    const std::vector<std::string> expected = {"pending 0 12", "active " + std::to_string(JOIN_INSTANCE_MAP) + " 3 4",
                                               "active " + std::to_string(JOIN_INSTANCE_MAP) + " 3 4",
                                               "pending " + std::to_string(JOIN_INSTANCE_MAP) + " 13"};
    EXPECT_EQ(recorder.lines, expected);
    Context()->RemoveNotify(&recorder);
}

TEST_F(MsCliJoinTest, ARestartWithoutAClientContextChangesNothing) {
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(802).Bytes())); }), 0u);
}

TEST_F(MsCliJoinTest, InstanceModeOnAnOpenMapWritesNoRecord) {
    MissionCliConnect(MS_REDIRECT_TYPE_MAP, 1, JOIN_OPEN_MAP, JoinAddress(9200), 0, 0);
    ASSERT_TRUE(Feed(MsgPeerWriter(800).Bytes()));
    EXPECT_FALSE(RejoinFileExists());
}

// With an event context the record is written again every minute of
// instance mode, and message 802 shuts the context down once.
class MsCliJoinEventTest : public MsCliJoinTest {
protected:
    void SetUp() override {
        MsCliJoinTest::SetUp();
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            return true;
        }();
        (void)started;
        m_events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        Frame(0);
        m_startMs = EvtGetTimeMs();
        EvtRegisterHandler(EVENT_QUIT, &OnQuit, 0);
        s_quits = 0;
    }
    void TearDown() override {
        // A quit frame has destroyed the context already.
        if (!m_closed) {
            MissionCliLeaveInstanceMode();
            EvtUnregisterHandler(EVENT_QUIT, &OnQuit);
            PropContextDestroy(EvtContextGetPropContext(m_events));
        }
        PropContextSet(m_context);
        ParamReset();
        MsCliJoinTest::TearDown();
    }
    // A frame at ms after the context's start.
    void Frame(uint32_t ms) {
        m_closed = !EvtRunFrame(m_events, m_startMs + ms, TIME_FILETIME_2001 + 1 + uint64_t{ms} * 10000);
    }
    static void OnQuit(EvtArgs&, const void*) { ++s_quits; }
    // Two restart messages in a child process; it tells what it saw and ends.
    [[noreturn]] void RestartInChild() {
        // The patch mutex of a program id no other process uses.
        const InstallIdentity identity = {u"Vorlane 2", u"Vl2China", u"Vl2.dat", u"Tolmerin Publishing",
                                          0x78B00000u | static_cast<uint32_t>(getpid() & 0xFFFFF)};
        InstallInit(InTestStrings(), identity, false, false);
        ParamSetFlag(102, 1);  // no relaunch of the test program
        Context()->SetPlayerFlags(Context()->GetPlayerFlags() | CContext::PLAYER_FLAG_CONNECTED);
        const bool fed = Feed(MsgPeerWriter(802).Bytes()) && Feed(MsgPeerWriter(802).Bytes());
        Frame(16);
        std::fprintf(stderr, "quits %d closed %d\n", s_quits, m_closed ? 1 : 0);
        std::_Exit(fed ? 0 : 1);
    }

    EvtContext* m_events = nullptr;
    uint32_t m_startMs = 0;
    bool m_closed = false;
    static inline int s_quits = 0;
};

TEST_F(MsCliJoinEventTest, InstanceModeRewritesTheRecordEveryMinuteUntilItEnds) {
    MissionCliConnect(MS_REDIRECT_TYPE_MAP, 0xDA7A, JOIN_INSTANCE_MAP, JoinAddress(9300), 7, 0);
    ASSERT_TRUE(Feed(MsgPeerWriter(800).Bytes()));
    ASSERT_TRUE(Feed(MsgPeerWriter(800).Bytes()));
    EXPECT_EQ(s_callbacks, 1);
    MissionCliDeleteRejoinRecord();
    Frame(59000);
    EXPECT_FALSE(RejoinFileExists());
    Frame(60001);
    EXPECT_TRUE(RejoinFileExists());
    MissionCliDeleteRejoinRecord();
    Frame(120002);
    EXPECT_TRUE(RejoinFileExists());
    MissionCliLeaveInstanceMode();
    MissionCliDeleteRejoinRecord();
    Frame(300000);
    EXPECT_FALSE(RejoinFileExists());
}

// The restart holds the patch mutex and shuts the context down for good:
// it runs in a child process of its own.
TEST_F(MsCliJoinEventTest, TheRestartMessageShutsTheContextDownOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RestartInChild(), ::testing::ExitedWithCode(0), "quits 1 closed 1");
}

// Outside a game session (before a connect, after the game was left) the
// restart message changes nothing.
TEST_F(MsCliJoinEventTest, TheRestartMessageOutsideAGameSessionChangesNothing) {
    ParamSetFlag(102, 1);
    CLogCapture log;
    ASSERT_EQ(Context()->GetPlayerFlags() & CContext::PLAYER_FLAG_CONNECTED, 0u);
    ASSERT_TRUE(Feed(MsgPeerWriter(802).Bytes()));
    Frame(16);
    EXPECT_EQ(s_quits, 0);
    EXPECT_FALSE(m_closed);
}

}  // namespace
