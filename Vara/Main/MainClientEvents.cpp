// The client context's handlers (create, tick, close, shutdown) and the
// callbacks the client main gives the file layer. The callbacks run on the
// threads whose file operations failed: they touch nothing of the launch.

#include <cstdio>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Event/Evt.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/File.h"
#include "Services/Url/Url.h"
#include "Vara/Char/Cli/CharCliAgents.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/Main/Launch/LaunchPage.h"
#include "Vara/Main/Launch/LaunchPatcher.h"
#include "Vara/Main/Launch/LaunchContent.h"
#include "Vara/Main/Launch/LaunchSplash.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainLayers.h"
#include "Vara/Main/MainNetMonitor.h"
#include "Vara/Main/MainView.h"
#include "Vara/Main/MainWorld.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Net/NetMon.h"
#include "Vara/Param/Param.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "Vara/Main/MainProduct.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "Vara/World/Mission/MsCliTravel.h"

namespace {

constexpr uint32_t CLIENT_DEFAULT_PORT = 6112;
constexpr uint32_t CLIENT_TERRITORY_LAST = 8;
constexpr unsigned CLIENT_DISK_FULL_TEXT = 13;
constexpr unsigned CLIENT_DISK_ERROR_TEXT = 14;
constexpr unsigned CLIENT_CORRUPT_TEXT = 8;

// The client's port: "clientPort" in any C base; empty or 0 is the default.
uint32_t ClientGetPort() {
    const uint32_t port = StrToUnsigned(ParamGetString(PARAM_STRING_CLIENT_PORT), nullptr, 0);
    return port ? port : CLIENT_DEFAULT_PORT;
}

// The territory of the product: a territory of 1 to 8 that the interface
// keeps stays; there is none before the interface exists.
uint32_t ClientGetTerritory() {
    const MainLayerHooks& layers = MainGetLayerHooks();
    const uint32_t territory = layers.uiDefaultTerritory ? layers.uiDefaultTerritory() : 0;
    return territory >= 1 && territory <= CLIENT_TERRITORY_LAST ? territory : 0;
}

void ClientLogCorruptFile(uint32_t fileId) {
    IFileSystem* archive = FileGetDefaultArchive();
    if (archive && archive->FindFile(fileId, 0)) {
        TArray<uint8_t> raw;
        raw.GrowFor(256);
        uint32_t baseId = fileId, highest = fileId;
        archive->GetFileIdRange(fileId, &baseId, &highest);
        if (archive->ReadStoredBytes(fileId, 0, &raw))
            LogPrintf(LOG_ERROR, u"Raw file 0x%08x:0x%08x has CRC 0x%08x.", fileId, baseId,
                      CrcCompute(0, raw.Data(), raw.Count()));
        else
            LogPrintf(LOG_ERROR, u"Failed loading file 0x%08x for CRC-computation.", fileId);
    } else if (fileId) {
        LogPrintf(LOG_ERROR, u"File 0x%08x not found in main archive.", fileId);
    }
    if (archive)
        archive->Release();
}

// The login server's answer to an upload of the account's options: the
// preferences keep them dirty until one is taken.
void ClientOnConfigUploaded(const void* payload) {
    NetConfigUploadResult result;
    memcpy(&result, payload, sizeof result);
    CPrefContext* prefs = PrefContextFind();
    if (!prefs)
        return;
    const NetErrorInfo& error = result.error;
    char reason[96];
    if (result.answered)
        snprintf(reason, sizeof reason, "the login server refused them: error %u", error.error);
    else
        snprintf(reason, sizeof reason, "the login connection failed first: error %u at %u:%u", error.error,
                 error.module, error.line);
    prefs->OnAccountDataAnswer(!error.error, reason);
}

}  // namespace

void ClientOnCreate(EvtArgs& args, const void* data) {
    (void)args;
    (void)data;
    EvtRegisterHandler(EVENT_CLOSE, ClientOnQuit, -1);
    EvtRegisterHandler(EVENT_QUIT, ClientOnShutdown, 0);
    RandomSeed(TimeGetMs(), static_cast<uint32_t>(TimeGetRealFileTimeUtc()));
    UrlSetTerritory(ClientGetTerritory());
    if (ParamGetFlag(PARAM_FLAG_NODELTA))
        LaunchContentDisableDelta();
    const MainLayerHooks& layers = MainGetLayerHooks();
    NetVaraClientInit(ClientGetPort(), layers.uiClientText ? layers.uiClientText() : "");
    // The login server named on the command line; the game connection lives
    // on this thread.
    if (!ParamIsStringEmpty(PARAM_STRING_AUTHSRV))
        NetVaraClientSetAuthServer(ParamGetString(PARAM_STRING_AUTHSRV));
    LaunchPageStartLogin();
    LaunchCreate();
    // The character context keeps the character's preferences with the
    // game server; its characters listen to the agents of this thread's
    // agent world.
    CharClientContext()->VaraInitialize();
    CharCliAgentsStart();
    EvtRegisterHandler(EVENT_TICK, ClientOnTick, 0);
    EvtRegisterHandler(EVENT_NET, ClientOnNetEvent, 0);
    // The mission context follows the network client's join and connect
    // results on this thread.
    MissionCliSetJoinHooks(MainWorldJoinHooks());
    // Travel routes from a moving platform start where the platform is.
    MissionClient::MissionCliSetSectionToWorld(MainWorldSectionToWorld);
    MissionCliRegisterNetHandler();
    // The login server's configuration bits reach the account context.
    AccountCliRegisterNetHandler();
    // The inventory holds the world's items, which the item messages make.
    ItemCliInstallForInventory();
}

void ClientOnTick(EvtArgs& args, const void* data) {
    (void)args;
    (void)data;
    LaunchTick();
    // The portal model's watch and lookup queue, and its sweep.
    if (PortalClient::CContext* portal = PortalClientContextGet())
        portal->Update();
    // Until the game view takes over, the launch sends what the login
    // queued once per frame.
    if (!MainViewIsRunning())
        NetVaraClientFlushSends();
}

void ClientOnNetEvent(EvtArgs& args, const void* data) {
    if (!data || args.bytes < sizeof(EventNet))
        return;
    EventNet header;
    memcpy(&header, data, sizeof header);
    // The game connection is gone, whether the server dropped it or the
    // client left: nothing the server announced on it stays. A join that
    // stands applies the server's named values. The portal model follows
    // the players of the game from the join: when the game goes, it hears
    // them leave (their users are unbound) before it stops following.
    PortalClient::CContext* portal = PortalClientContextGet();
    MarkerClient::CContext* markers = MarkerClientContext();
    GuildClient::CContext* guilds = GuildClientContext();
    LfgClient::CContext* lfg = LfgClientContext();
    if (header.subType == NET_EVENT_CONFIG_UPLOADED && args.bytes >= sizeof header + sizeof(NetConfigUploadResult)) {
        ClientOnConfigUploaded(static_cast<const uint8_t*>(data) + sizeof header);
    } else if (header.subType == NET_EVENT_GAME_LOST) {
        // The markers and the guilds leave the characters and the portal
        // before they go.
        if (markers)
            markers->Unregister();
        if (guilds)
            guilds->Shutdown();
        if (lfg) {
            lfg->ClearSearch();
            lfg->ResetListings();
            lfg->Shutdown();
        }
        CharClientContext()->OnVaraDisconnect();
        if (portal)
            portal->Stop();
    } else if (header.subType == NET_EVENT_GAME_JOINED && args.bytes >= sizeof header + sizeof(NetGameJoinResult)) {
        NetGameJoinResult result;
        memcpy(&result, static_cast<const uint8_t*>(data) + sizeof header, sizeof result);
        if (!result.error.error) {
            CharClientContext()->OnVaraConnect();
            // The developer's traffic panel counts from the first join on.
            MainNetMonitorStart();
            // The character model's content lookups, once the common
            // content is in (the first join after it loaded builds them).
            CharClientContext()->GetLookups();
            if (portal)
                portal->Start();
            if (markers)
                markers->Register();
            // The guilds of the player's guild groups, and the portal's
            // group events from now on.
            if (guilds) {
                GuildClient::GldSetClientBuild(&BuildId);
                guilds->Initialize();
            }
            // Group finding hears the portal's listings and the player's
            // own party and squad.
            if (lfg)
                lfg->Initialize();
        }
    }
}

void ClientOnQuit(EvtArgs& args, const void* data) {
    uint32_t first = 0;
    if (data && args.bytes >= sizeof first)
        memcpy(&first, data, sizeof first);
    if (!first)
        return;
    ClientTellEnd("the game window was closed");
    EvtQuit();
}

void ClientOnShutdown(EvtArgs& args, const void* data) {
    uint32_t word = 0;
    if (data && args.bytes >= sizeof word)
        memcpy(&word, data, sizeof word);
    if (word == EVT_QUIT_FROM_SYSTEM)
        ClientTellEnd("the window system asked the client to quit");
    // The player leaves the account with the client: its options changed
    // since their last upload go to the login server now, while the login
    // connection is still up (the view's own stop comes after the network
    // is gone), and no later export of them is attempted.
    if (CPrefContext* prefs = PrefContextFind()) {
        prefs->ExportDirty();
        prefs->AccountLeave();
    }
    const MainLayerHooks& layers = MainGetLayerHooks();
    if (layers.downloaderStop)
        layers.downloaderStop();
    if (layers.pagedImageShutdown)
        layers.pagedImageShutdown();
    LaunchDestroy();
    LaunchPageStopLogin();
    CharClientContext()->VaraShutdown();
    // The agents go before the contexts their listeners live in.
    CharCliAgentsStop();
    AccountCliUnregisterNetHandler();
    MissionCliUnregisterNetHandler();
    MissionCliSetJoinHooks(nullptr);
    NetMonShutdown();
    NetVaraClientShutdown();
}

void ClientOnDiskError(const char16_t* path, unsigned kind) {
    char16_t shown[ENV_MAX_PATH];
    EnvGetSystemPathName(path, ENV_MAX_PATH, shown);
    if (kind == DISK_ERROR_FULL)
        DaSplashMessage(CLIENT_DISK_FULL_TEXT, shown);
    else if (kind == DISK_ERROR_HARDWARE)
        DaSplashMessage(CLIENT_DISK_ERROR_TEXT, shown);
    else
        return;
    CrashSetFlags(CRASH_FLAG_SILENT);
}

unsigned ClientOnArchiveCorruption(uint32_t fileId, unsigned recoverable) {
    ClientLogCorruptFile(fileId);
    if (!recoverable) {
        DaSplashShowBox(ConstTxtEmbGet(CLIENT_CORRUPT_TEXT));
        CrashSetFlags(CRASH_FLAG_SILENT);
        ErrorFatal(ERROR_TYPE_FATAL, "A file was corrupted in the archive.", __FILE__, __LINE__, nullptr);
    }
    return 0;
}
