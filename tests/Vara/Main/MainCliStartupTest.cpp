#include "Vara/Main/MainCli.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Core/Common/Prop.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Event/Evt.h"
#include "Engine/Text/TextDecode.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/RapidXml/XParser.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/World/AssetEncryption/GaeCliContext.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestDataHome.h"

extern char** environ;

namespace {

// The modules in link order, as far as the client has them.
constexpr const char* MODULE_ORDER[] = {
    "Vara/Main/MainCli",
    "Vara/Main/MainProduct",
    "Core/Common/Prop",
    "Core/Common/Random",
    "Core/Basics/Language",
    "Core/Platform/Common/Log",
    "Core/Platform/Common/Mem",
    "Core/Platform/Common/Address",
    "Core/Platform/Linux/Common/LnxTime",
    "Core/Platform/Linux/Common/LnxIPv6",
    "Core/Platform/Linux/Exe/ExeMemFlexible",
    "Core/Platform/Linux/Exe/ExeThread",
    "Core/Platform/Linux/Exe/ExeFile",
    "Core/Platform/Linux/Exe/ExeAddress",
    "Core/Platform/Linux/Exe/ExePlatform",
    "Core/Platform/Linux/Exe/ExeWorkerProc",
    "Core/Platform/Linux/Exe/ExeChange",
    "Core/Platform/Linux/Exe/ExeSocket",
    "Core/Platform/Linux/Exe/Error/ExeError",
    "Engine/Error",
    "Engine/Gr/GrId",
    "Engine/Gr/GrPerf",
    "Engine/Gr/GrPerfGraph",
    "Engine/Gr/Dx9/Dx9Bind",
    "Engine/Gr/Dx9/Dx9Shader",
    "Engine/Gr/Dx9/Dx9Buffer",
    "Engine/Gr/Dx9/Dx9Draw",
    "Engine/Gr/Dx9/Dx9Geometry",
    "Engine/Gr/Dx9/Dx9PerfGraph",
    "Engine/Gr/Dev/GrDevRenderList",
    "Engine/Gr/GrTex2d",
    "Engine/Gr/GrMat",
    "Engine/Gr/Model/GrModel",
    "Engine/Model/Scene",
    "Engine/Model/Fx",
    "Engine/Gr/Img/Img",
    "Engine/Input",
    "Services/Clipboard/Linux/Clipboard",
    "Services/Crc/Crc",
    "Services/File3/File",
    "Services/JobManager/JobManager",
    "Services/Msg/Msg",
    "Services/PerfProfile/PpProfile",
    "Services/StsInetError/StsInetError",
    "Services/Timer/Timer",
    "Services/TolmSocket/TolmSocket",
    "Services/Log/LogProduct",
    "Services/ScratchCollection/ScContext",
    "Services/TimeEvent/TimeEvent",
    "Engine/Event/EvtApi",
    "Vara/Content",
    "Vara/Char/Cli",
    "Vara/Animation",
    "Vara/World",
    "Vara/Cinematic/Cli",
    "Vara/Effect/Cli",
    "Vara/Chat/Cli",
    "Vara/Mail/Cli",
    "Vara/Lfg/Cli",
    "Vara/Net",
    "Vara/Portal",
    "Vara/Portal/Cli",
    "Vara/Pref",
    "Vara/Ui",
    "Services/Json/JsUtil",
    "Services/Space/Space",
    "Engine/Text",
    "Vara/Const",
    "Vara/GraphicSettings",
    "Core/Platform/Linux/Exe/ExeDebugHelp",
    "Services/TlsRsa/TrClient",
};

int OrderOf(const std::string& name) {
    for (int i = 0; i < static_cast<int>(std::size(MODULE_ORDER)); ++i) {
        if (name == MODULE_ORDER[i])
            return i;
    }
    return -1;
}

class MainCliStartupTest : public TestDataHome {
protected:
    std::string ReadLog() const { return ReadReportLog(); }
};

using MainCliStartupDeathTest = MainCliStartupTest;

void* CreateNothing() { return nullptr; }

}  // namespace

TEST(MainCliStartup, ListsFollowTheModuleOrder) {
    unsigned count = 0;
    const StartupModule* modules = MainCliGetStartupList(&count);
    ASSERT_GT(count, 0u);
    int last = -1;
    for (unsigned i = 0; i < count; ++i) {
        const int order = OrderOf(modules[i].name);
        EXPECT_GE(order, 0) << modules[i].name << " is not a module of the core's order";
        EXPECT_GE(order, last) << modules[i].name << " runs out of order";
        last = order;
    }

    // The error handlers come before the heap scheme, before anything allocates.
    const StartupModule* platform = MainCliGetPlatformSegment(&count);
    ASSERT_EQ(count, 4u);
    EXPECT_STREQ(platform[0].name, "Core/Platform/Linux/Exe/Error/ExeError");
    EXPECT_STREQ(platform[1].name, "Core/Platform/Linux/Common/LnxErrorHandler");
    EXPECT_STREQ(platform[2].name, "Core/Platform/Linux/Exe/ExeMemFlexible");
    EXPECT_STREQ(platform[3].name, "Core/src");
}

TEST_F(MainCliStartupDeathTest, StartupBuildsTheCoreAndSealsItsRegistries) {
    EXPECT_EXIT(
        {
            MainCliStartup();
            // The crash handler that the start-up installed writes its report
            // and nothing more.
            CrashSetFlags(CRASH_FLAG_SILENT);
            const bool built = MemCategoryGetStatic(MEM_CATEGORY_STATIC_PropPackfile)->IsConstructed() &&
                               MemCategoryGetStatic(MEM_CATEGORY_STATIC_AllocOverhead)->IsConstructed() &&
                               MemCategoryGetStatic(MEM_CATEGORY_STATIC_VRAM)->IsConstructed() &&
                               PropDefaultContextGet()->slots[PROP_SLOT_RANDOM] != nullptr;
            if (!built || !StartupIsSealed())
                _exit(2);
            PropRegisterCreator(70, CreateNothing);
            _exit(0);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadLog().find("Assertion: Must register property slots at static initialization time \r\n"),
              std::string::npos)
        << ReadLog();
}

// The real start-up registers the character messages (and the leaderboard
// module's client message) on the game channel, makes the content keys the
// text engine's decipherer,
// and a lost game connection (and no other network event) empties the
// character model. Runs in the child of a death test; the exit code names
// the step that failed.
int RunStartupAndLoseTheGame() {
    MainCliStartup();
    CrashSetFlags(CRASH_FLAG_SILENT);
    PropContextSet(PropContextCreate(PROP_CONTEXT_CLIENT));
    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(MSG_PROTOCOL_GAME, 0, &maxSize);
    const MsgRecvEntry* playerAdded = channel ? MsgChannelGetRecv(channel, 313) : nullptr;
    const MsgSendEntry* moveItem = channel ? MsgChannelGetSend(channel, 59) : nullptr;
    // The leaderboard module's client message sits beside the others.
    const MsgSendEntry* boardMessage = channel ? MsgChannelGetSend(channel, 228) : nullptr;
    if (!playerAdded || playerAdded->moduleId != 7 || !moveItem || moveItem->moduleId != 7 || !boardMessage ||
        boardMessage->moduleId != 25)
        return 2;
    MsgChannelRelease(channel);
    // The client context's text engine deciphers through its content keys.
    if (!AssetEncryptionClientContext() || TextGetAssetDecipherer() != AssetEncryptionClientContext())
        return 6;
    CharClient::CContext* context = CharClientContext();
    if (!context || !context->PlayerCreate(5, u"Tamsin", Guid{}, 9))
        return 3;
    struct {
        EventNet header;
        NetGameLost lost;
    } event = {};
    EvtArgs args = {};
    args.bytes = sizeof event;
    event.header = {NET_EVENT_PING, 0, sizeof event.lost, 0};
    ClientOnNetEvent(args, &event);
    if (!context->PlayerFind(5))
        return 4;
    event.header.subType = NET_EVENT_GAME_LOST;
    ClientOnNetEvent(args, &event);
    return context->PlayerFind(5) || context->GetPlayerCount() ? 5 : 0;
}

TEST_F(MainCliStartupDeathTest, StartupRegistersTheCharacterMessagesAndALostGameEmptiesTheModel) {
    EXPECT_EXIT(_exit(RunStartupAndLoseTheGame()), testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadLog(), "");
}

// A user the portal reports, packed and applied as the glue posts it.
bool ApplyPortalUser(PortalClient::CContext* portal, const char* id, const char* name) {
    // A member of a party, which holds the user in the model.
    std::string xml = std::string("<Event><UserId>") + id + "</UserId><UserName>" + name +
                      "</UserName><Channels><Channel><Name>vl2cn:party</Name><Type>vl2:Party.Ui?</Type>"
                      "<Role>member</Role></Channel></Channels></Event>";
    XParser parser;
    const IXmlNode* body = parser.ClearAndParse(xml.data());
    if (!body)
        return false;
    TArray<uint8_t> buffer;
    PlEventPackUser(
        body, &buffer, 0, 0,
        [](void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
            TArray<uint8_t> payload;
            PlEventMakePayload(arg, argBytes, bytes, count, &payload);
            static_cast<PortalClient::CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
        },
        portal);
    return true;
}

// The game connection's join (with its error) or loss, as the network
// client posts it.
void SendGameEvent(uint32_t subType, uint16_t error = 0) {
    uint8_t event[sizeof(EventNet) + sizeof(NetGameLost)] = {};
    const bool lost = subType == NET_EVENT_GAME_LOST;
    const EventNet header = {subType, 0, lost ? uint32_t{sizeof(NetGameLost)} : uint32_t{sizeof(NetGameJoinResult)}, 0};
    std::memcpy(event, &header, sizeof header);
    if (!lost) {
        NetGameJoinResult joined = {};
        joined.error.error = error;
        std::memcpy(event + sizeof header, &joined, sizeof joined);
    }
    EvtArgs args = {};
    args.bytes = sizeof header + header.dataBytes;
    ClientOnNetEvent(args, event);
}

// The player's guild as the game server tells it: message 322, unpacked,
// handed to what the start-up registered for it on the game channel.
bool DeliverGuild(uint32_t playerId, const Guid& guild) {
    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(MSG_PROTOCOL_GAME, 0, &maxSize);
    const MsgRecvEntry* entry = channel ? MsgChannelGetRecv(channel, 322) : nullptr;
    const CharMsgSrv322 record = {322, playerId, CharMsgGuid::From(guild)};
    const bool delivered = entry && entry->dispatch && entry->dispatch(nullptr, &record);
    if (channel)
        MsgChannelRelease(channel);
    return delivered;
}

// The real start-up gives every client context a portal model over its
// character model: between a game join and its loss the players that come
// are bound to the users they name (their characters' creation and removal
// and their guild changes reach the model's listeners); when the game goes, the users are unbound and later players
// are not followed. Runs in the child of a death test; the exit code names
// the step that failed.
int RunStartupAndBindPortalUsers() {
    MainCliStartup();
    CrashSetFlags(CRASH_FLAG_SILENT);
    PropContextSet(PropContextCreate(PROP_CONTEXT_CLIENT));
    CharClient::CContext* characters = CharClientContext();
    PortalClient::CContext* portal = PortalClientContextGet();
    if (!characters || !portal || portal->IsStarted())
        return 2;
    constexpr char ROOK[] = "70000000-0000-0000-0000-000000000007";
    constexpr char WREN[] = "70000000-0000-0000-0000-000000000008";
    Guid rookId = {}, wrenId = {}, guildId = {};
    GuidFromStr(ROOK, &rookId);
    GuidFromStr(WREN, &wrenId);
    GuidFromStr("9A000000-0000-0000-0000-000000000009", &guildId);
    if (!ApplyPortalUser(portal, ROOK, "Rook") || !ApplyPortalUser(portal, WREN, "Wren") ||
        !portal->FindUser(rookId) || !portal->FindUser(wrenId))
        return 3;
    struct CHeard final : PortalClient::IContextNotify {
        void OnUserPlayerGuild(PortalClient::CUser*, uint32_t) override { ++guildChanges; }
        void OnUserCharacterFinalized(PortalClient::CUser*) override { ++finalized; }
        void OnUserCharacterRemoved(PortalClient::CUser*) override { ++removed; }
        unsigned guildChanges = 0;
        unsigned finalized = 0;
        unsigned removed = 0;
    } heard;
    portal->RegisterContextNotify(&heard);

    // Outside a game the players that come are not followed, and a failed
    // join starts nothing.
    CharClient::CPlayer* early = characters->PlayerCreate(4, u"Wren", wrenId, 0);
    SendGameEvent(NET_EVENT_GAME_JOINED, 5);
    if (!early || portal->IsStarted() || portal->GetUserPlayer(portal->FindUser(wrenId)))
        return 4;
    characters->PlayerRemove(early);

    SendGameEvent(NET_EVENT_GAME_JOINED);
    CharClient::CPlayer* rook = characters->PlayerCreate(5, u"Rook", rookId, 0);
    if (!portal->IsStarted() || !rook || portal->GetUserPlayer(portal->FindUser(rookId)) != rook)
        return 5;
    // The guild the controlled player reports is the client's, and its
    // change reaches the model's listeners through the bound user.
    characters->SetControlledPlayer(rook);
    if (!DeliverGuild(5, guildId))
        return 9;
    Guid guild = {};
    const PortalClient::ContextHooks hooks = PortalClientGetClientHooks();
    if (heard.guildChanges != 1 || !hooks.currentGuild(&guild) || std::memcmp(&guild, &guildId, sizeof guild))
        return 6;
    NetVaraClientSetCurrentWorld(3007);
    if (hooks.currentWorldId() != 3007)
        return 7;
    // The player's character ends its creation: the bound user says so.
    constexpr uint32_t PLAYER_KEY = CharClient::CHAR_KIND_PLAYER << 28;
    CharClient::CCharacter* character =
        chartest::CreateChar(40, PLAYER_KEY | 5) ? characters->CharacterGet(40) : nullptr;
    if (!character || !character->FinalizeCreate() || heard.finalized != 1 || heard.removed)
        return 10;

    // The game goes: the characters and players with it (the bound user
    // hears its character leave), their users (the party holds them) stay
    // unbound, and a player that comes later is not followed.
    SendGameEvent(NET_EVENT_GAME_LOST);
    PortalClient::CUser* rookUser = portal->FindUser(rookId);
    if (portal->IsStarted() || characters->GetPlayerCount() || !rookUser || portal->GetUserPlayer(rookUser) ||
        heard.removed != 1)
        return 8;
    if (!characters->PlayerCreate(6, u"Rook", rookId, 0) || portal->GetUserPlayer(rookUser))
        return 9;
    characters->RemoveAll();
    portal->UnregisterContextNotify(&heard);
    return 0;
}

TEST_F(MainCliStartupDeathTest, StartupBindsPortalUsersToThePlayersOfTheGame) {
    EXPECT_EXIT(_exit(RunStartupAndBindPortalUsers()), testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadLog(), "");
}

// Without a display (the test's environment) no launcher window can be
// made: the launch ends with 1 after the lists ran.
TEST_F(MainCliStartupTest, ClientRunsItsListsAndExits) {
    CTestNoDisplay noDisplay;
    char* argv[] = {const_cast<char*>(VL2_PROGRAM), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, VL2_PROGRAM, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadLog(), "");
}
