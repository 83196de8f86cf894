// The client main function: the roads of a start and the services that
// must exist before the client context thread runs.

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Event/Evt.h"
#include "Engine/SystemInfo/SysInfo.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Window/Win.h"
#include "Services/ArtCatalog/ArtSerializer.h"
#include "Services/DnsName/DnsName.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Services/LaunchExe/LaunchExe.h"
#include "Services/StsLib/StsSocket.h"
#include "Services/MessageBox/MbDlg.h"
#include "Services/Log/LogProduct.h"
#include "Services/ScratchCollection/ScReflection.h"
#include "Services/TlsResource/TlsResource.h"
#include "Services/Transgaming/Transgaming.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/Main/Launch/LaunchContent.h"
#include "Vara/Main/Launch/LaunchCookie.h"
#include "Vara/Main/Launch/LaunchPage.h"
#include "Vara/Main/Launch/LaunchSplash.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainDiag.h"
#include "Vara/Main/MainInst.h"
#include "Vara/Main/MainLayers.h"
#include "Vara/Main/MainProduct.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Main/MainDeviceCache.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Mission/MsCliRejoin.h"
#include "Vara/WebBrowser/VaraWeb.h"

namespace {

constexpr unsigned CLIENT_PATH_CHARS = 260;
constexpr unsigned CLIENT_HOST_CHARS = 100;
constexpr unsigned CLIENT_COOKIE_CHARS = 256;
constexpr unsigned CRASH_DIALOG_FIRST_TEXT = 58;
constexpr char16_t CLIENT_LOG_FILE_NAME[] = u"Vl2.log";
constexpr char16_t CLIENT_LOCAL_ARCHIVE_NAME[] = u"Local.dat";
// The content servers' service label, completed by the program id and the
// deployment's main domain.
constexpr char16_t CLIENT_CONTENT_SERVICE_LABEL[] = u"assetcdn";
// The default texture rule: one entry, format 22 at least 256 texels, for
// a reference height of 1080 lines.
constexpr uint32_t CLIENT_TEXTURE_MIN_FORMAT = 22;
constexpr uint32_t CLIENT_TEXTURE_MIN_SIZE = 256;
constexpr float CLIENT_TEXTURE_REFERENCE_HEIGHT = 1080.0f;

struct ClientHandles {
    LogQueueReader* logQueue;
    uint32_t logFile;  // 1-based index of "Vl2.log" among the open log files, 0 when none
};

constinit ClientHandles s_clientHandles = {};

// The crash dialog speaks the user's language: its twelve texts come from
// the embedded table, unless the table does not hold all of them.
void ClientSetCrashDialogTexts() {
    const char* texts[CRASH_DIALOG_TEXTS];
    for (unsigned i = 0; i < CRASH_DIALOG_TEXTS; ++i) {
        texts[i] = ConstTxtEmbGet(CRASH_DIALOG_FIRST_TEXT + i);
        if (!texts[i][0])
            return;
    }
    CrashSetDialogTexts(CRASH_DIALOG_TEXTS, texts);
}

// Ends the launch: the main thread's wait returns at once.
void ClientEndLaunch() { EvtQuit(); }

// The start-up step of the self-update found the archive's folder
// unwritable, as the system names it.
void ClientTellArchiveFolderRefused() {
    char16_t archive[CLIENT_PATH_CHARS], folder[CLIENT_PATH_CHARS], shown[CLIENT_PATH_CHARS];
    ClientGetArchivePath(ClientGetArchiveFlags(), CLIENT_PATH_CHARS, archive);
    PathGetDirectory(folder, archive, CLIENT_PATH_CHARS);
    EnvGetSystemPathName(folder, CLIENT_PATH_CHARS, shown);
    const unsigned length = StrLen(shown);
    if (length > 1 && shown[length - 1] == u'/')
        shown[length - 1] = 0;
    char line[CLIENT_PATH_CHARS * 3 + 64];
    StrPrintf(line, sizeof line, "the folder of the archive, %S, cannot be written", shown);
    ClientTellEnd(line);
}

constinit std::atomic<int> s_exitStatus{0};
// How the client's end was chosen: 0 not yet, CLIENT_END_CHOSEN by the
// player or the program, else the stop signal's number. The first choice
// stands: it is the line the terminal hears and the status the process ends
// with.
constexpr int CLIENT_END_CHOSEN = -1;
constinit std::atomic<int> s_endChosen{0};

// The client thread's start and end: the modules with per-thread
// resources attach there, and the wrapper is told.
void ClientThreadStart() { TlsResourceAttachAll(1); }
void ClientThreadExit() {
    TlsResourceDetachAll(1);
    WinSdlThreadEnd();
}

void ClientStartJobManager() {
    if (JmGetThreadCount())
        return;
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    JmStartup(&setup);
}

// Runs the installation check; false when the launch must end.
bool ClientRunInstallRoad() {
    if (!ParamIsStringEmpty(PARAM_STRING_INSTALL_SOURCE))
        return true;
    const MainLayerHooks& layers = MainGetLayerHooks();
    const bool uninstall = ParamGetFlag(PARAM_FLAG_UNINSTALL) || ParamGetFlag(PARAM_FLAG_UNINSTALL_SILENT);
    const MainInstallAnswer answer = layers.installCheck
                                         ? layers.installCheck(uninstall, ParamGetFlag(PARAM_FLAG_DVD_INSTALL))
                                         : MAIN_INSTALL_NOT_AVAILABLE;
    if (answer == MAIN_INSTALL_STOP)
        return false;
    // A refusal ends the launch as a failure: a script that asked for an
    // uninstall while the game runs must not read it as done.
    if (answer == MAIN_INSTALL_REFUSED) {
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        return false;
    }
    if (answer == MAIN_INSTALL_NOT_AVAILABLE && uninstall) {
        // Going on with a launch the player asked to uninstall would surprise.
        LogPrintf(LOG_ERROR, u"Uninstalling is not available in this build.");
        ConsoleLine(CONSOLE_ERROR, "Vl2: uninstalling is not available in this build");
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        return false;
    }
    return !layers.installParentalControlsAllow || layers.installParentalControlsAllow();
}

// The content server the downloader talks to: "default" (any case) is the
// deployment's own host.
void ClientGetContentServer(unsigned chars, char16_t* server) {
    const char16_t* given = ParamGetString(PARAM_STRING_ASSETSRV);
    if (StrCmpI(given, u"default"))
        StrCopy(server, given, chars);
    else
        DnsNameBuild(0, CLIENT_CONTENT_SERVICE_LABEL, 0, ProgramId(), chars, server);
}

// The downloader runs when a content server is named: the deployment's
// own host ("default") is not published for this platform yet.
void ClientStartDownloads() {
    const MainLayerHooks& layers = MainGetLayerHooks();
    char16_t server[CLIENT_HOST_CHARS];
    ClientGetContentServer(CLIENT_HOST_CHARS, server);
    const uint32_t connections = ParamGetValue(PARAM_VALUE_CONNECTIONS);
    char cookie[CLIENT_COOKIE_CHARS];
    AssetCookieBuild(ProgramId(), CLIENT_COOKIE_CHARS, cookie);
    if (layers.downloaderStart && StrCmpI(ParamGetString(PARAM_STRING_ASSETSRV), u"default"))
        layers.downloaderStart(server, ProgramId(), cookie, AssetCookieGetExtra(ProgramId()), connections,
                               ParamGetValue(PARAM_VALUE_PATCHCONNECTIONS));
    if (layers.assetServiceStart)
        layers.assetServiceStart(ParamGetFlag(PARAM_FLAG_CHUNKED_PATCHING), ClientGetManifestSet() != 3);
}

// Local.dat moved from the documents folder to the application data folder
// in later builds: an old file is moved when it can be, else used where it is.
void ClientGetLocalArchivePath(unsigned chars, char16_t* path) {
    char16_t oldFolder[CLIENT_PATH_CHARS], newFolder[CLIENT_PATH_CHARS], oldPath[CLIENT_PATH_CHARS];
    ClientGetUserFolder(CLIENT_FOLDER_DOCUMENTS, CLIENT_PATH_CHARS, oldFolder);
    ClientGetUserFolder(CLIENT_FOLDER_APP_DATA, CLIENT_PATH_CHARS, newFolder);
    PathJoin(oldPath, oldFolder, CLIENT_LOCAL_ARCHIVE_NAME, CLIENT_PATH_CHARS);
    PathJoin(path, newFolder, CLIENT_LOCAL_ARCHIVE_NAME, chars);
    if (StrCmp(oldPath, path) == 0 || !FileExists(oldPath))
        return;
    FileCreateDirectoryTree(newFolder, false);
    if (!FileMove(oldPath, path))
        StrCopy(path, oldPath, chars);
}

bool ClientOpenLocalArchive() {
    char16_t path[CLIENT_PATH_CHARS];
    ClientGetLocalArchivePath(CLIENT_PATH_CHARS, path);
    IFileSystem* local = ClientOpenArchiveFile(ClientGetArchiveFlags() & ~CLIENT_ARCHIVE_INITIAL, path);
    if (!local) {
        LogPrintf(LOG_ERROR, u"Failed to open '%s'.", path);
        ClientReportArchiveOpenFailure(path);
        return false;
    }
    PrefSetLocalArchive(local);
    // The instance rejoin record lives in the local archive.
    MissionCliSetRejoinStore(local, BuildId());
    // So is the graphics device's cache, file 15.
    MainDeviceCacheSetLocalArchive(local, path);
    const bool routed = LaunchContentAttachLocal(local);
    local->Release();
    if (!routed)
        LogPrintf(LOG_ERROR, u"Failed to read the file list of '%s'.", path);
    return routed;
}

void ClientStartLayers() {
    const MainLayerHooks& layers = MainGetLayerHooks();
    for (void (*start)() : {layers.viewStart, layers.audioStart, layers.uiStart, layers.graphicsSettingsStart}) {
        if (start)
            start();
    }
}

void ClientSetTextureRule() {
    const MainLayerHooks& layers = MainGetLayerHooks();
    if (!layers.textureSetMinSizes)
        return;
    const uint32_t format = CLIENT_TEXTURE_MIN_FORMAT;
    const uint32_t size = CLIENT_TEXTURE_MIN_SIZE;
    layers.textureSetMinSizes(true, 1, CLIENT_TEXTURE_REFERENCE_HEIGHT, &format, &size);
}

}  // namespace

bool ClientGetUserFolder(unsigned kind, unsigned chars, char16_t* folder) {
    (void)kind;  // one product folder holds documents and application data
    char16_t data[CLIENT_PATH_CHARS];
    if (!EnvGetStandardFolder(ENV_FOLDER_DATA, CLIENT_PATH_CHARS, data)) {
        if (chars)
            folder[0] = 0;
        return false;
    }
    PathJoin(folder, data, ENV_PRODUCT_FOLDER, chars);
    return true;
}

void ClientGetProgramFolder(unsigned chars, char16_t* folder) {
    char16_t module[ENV_MAX_PATH];
    EnvGetModuleFileName(ENV_MAX_PATH, module);
    PathGetDirectory(folder, module, chars);
}

bool ClientCheckSystemTime() {
    const FileTime now = TimeGetRealFileTimeUtc();
    if (TimeIsValidSeconds2001(now) && TimeIsValidMinutes2001(now) && TimeIsValidUnix(now))
        return true;
    TString<char16_t> title, text, button;
    const int language = UiLanguageFromSystem();
    ConstTxtEmbGetWide(70, language, &title);
    ConstTxtEmbGetWide(88, language, &text);
    ConstTxtEmbGetWide(73, language, &button);
    MbShow(title.Str(), text.Str(), button.Str(), 0, 0);
    // On a desktop the box said it: the terminal that started the client
    // hears it as well.
    ClientTellEnd("the system clock is not set to today's date");
    return false;
}

void ClientInitLogs() {
    s_clientHandles.logQueue = LogQueueCreate(true);
    LogQueueSetFilter(TextValidateLiteral);  // control codes the interface cannot show stay out
    char16_t folder[CLIENT_PATH_CHARS];
    ClientGetUserFolder(CLIENT_FOLDER_APP_DATA, CLIENT_PATH_CHARS, folder);
    EnvSetUserDataFolder(folder);
    s_clientHandles.logFile = 0;
    if (ParamGetFlag(PARAM_FLAG_LOG)) {
        char16_t path[CLIENT_PATH_CHARS];
        EnvGetUserDataFolder(CLIENT_PATH_CHARS, folder);
        PathJoin(path, folder, CLIENT_LOG_FILE_NAME, CLIENT_PATH_CHARS);
        s_clientHandles.logFile = LogFileOpen(path, false);
    }
}

LogQueueReader* ClientGetLogQueue() { return s_clientHandles.logQueue; }

void ClientCloseLogs() {
    if (s_clientHandles.logQueue)
        LogQueueDestroy(s_clientHandles.logQueue);
    s_clientHandles.logQueue = nullptr;
    if (s_clientHandles.logFile)
        LogFileClose(s_clientHandles.logFile);
    s_clientHandles.logFile = 0;
}

void ClientLogStartLines() {
    LogPrintf(LOG_PERF, u"Build %u", BuildId());
    TimeDesc now;
    TimeFileTimeToDesc(&now, TimeGetRealFileTimeUtc());
    LogPrintf(LOG_PERF, u"%4d-%02d-%02dT%02d:%02d:%02dZ", now.year, now.month, now.day, now.hour, now.minute,
              now.second);
    LogPrintf(LOG_PERF, u"Platform %u", 1u);
}

void ClientSetExitStatus(int status) { s_exitStatus.store(status, std::memory_order_relaxed); }

int ClientGetExitStatus() {
    const int end = s_endChosen.load(std::memory_order_acquire);
    return end > 0 ? 128 + end : s_exitStatus.load(std::memory_order_relaxed);
}

namespace {

// Takes the end for the given choice unless one was taken before; says why
// on the terminal (and in the log) when it takes it.
bool ClientChooseEnd(int choice, const char* why) {
    int none = 0;
    if (!s_endChosen.compare_exchange_strong(none, choice, std::memory_order_acq_rel))
        return false;
    ConsoleLine(CONSOLE_OUT, "Vl2: %s: the client ends", why);
    LogPrintfA(LOG_PERF, "The client ends: %s.", why);
    return true;
}

}  // namespace

void ClientTellEnd(const char* why) { ClientChooseEnd(CLIENT_END_CHOSEN, why); }

void ClientOnStopSignal(int signal) {
    char why[32] = "stopped by a signal";
    if (const char* name = PlatformGetStopSignalName(signal))
        StrPrintf(why, sizeof why, "stopped by %s", name);
    // A stop while the client already ends (Exit chosen, the window closed)
    // hurries nothing: that end keeps its line and its status.
    if (ClientChooseEnd(signal, why))
        LogPrintf(LOG_PERF, u"Stopped by signal %d.", signal);
    else
        LogPrintf(LOG_PERF, u"Signal %d while the client already ends: its end goes on.", signal);
    EvtQuit();
}

namespace {

// VL_STS_RETRY_MS: a shorter spacing between reconnects of the portal and
// login links, for runs against loopback servers (100 to 5000 ms; anything
// else keeps the 5000 ms the servers expect).
void ClientReadReconnectSpacing() {
    char16_t value[16] = {};
    const unsigned length = EnvGetVariable(u"VL_STS_RETRY_MS", 16, value);
    const char16_t* end = value;
    const uint32_t ms = length && length < 16 ? StrToUnsigned(value, &end, 10) : 0;
    if (!*end && ms >= 100 && ms <= STS_SOCKET_RETRY_MS)
        StsSocketSetRetrySpacing(ms);
}

// VL_PREF_EXPORT_MS: the longest wait before changed preferences are
// stored or uploaded (100 to 120000 ms), for runs that must see the upload
// soon; without it the delays of the preference context apply.
void ClientReadPrefExportLimit() {
    char16_t value[16] = {};
    const unsigned length = EnvGetVariable(u"VL_PREF_EXPORT_MS", 16, value);
    const char16_t* end = value;
    const uint32_t ms = length && length < 16 ? StrToUnsigned(value, &end, 10) : 0;
    if (!*end && ms >= 100 && ms <= PREF_EXPORT_DELAY_MS[PREF_DELAYS - 1])
        PrefSetExportDelayLimit(ms);
}

}  // namespace

void ClientMain() {
    char16_t folder[CLIENT_PATH_CHARS];
    ClientGetProgramFolder(CLIENT_PATH_CHARS, folder);
    EnvSetCurrentDirectory(folder);
    ClientSetCrashDialogTexts();
    if (!ClientCheckSystemTime()) {
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        return ClientEndLaunch();
    }
    ParamParseCommandLine();
    // The account password of the command line's login comes from a private
    // file, never from the command line itself.
    ParamReadPasswordFile();
    ClientReadReconnectSpacing();
    char16_t module[ENV_MAX_PATH];
    EnvGetModuleFileName(ENV_MAX_PATH, module);
    CrashSetAppName(PathGetFileNamePtr(module));
    if (TransgamingInit() == 1) {
        RelaunchOnExit(true);
        return ClientEndLaunch();
    }
    // This is the 64-bit client already: there is no other to hand over to.
    ArtSerializerGet();
    ArtSerializerSetLoader(ReflectionLoadFactory);
    ClientStartJobManager();
    // The machine's facts are ready by the time the graphics settings read
    // them: their clock measurement runs beside the checks and the login.
    SysInfoGatherInBackground();
    MainInstInitStrings();
    ClientInitLogs();
    WatchdogEnable(WATCHDOG_KEY_CHORD);
    ClientLogStartLines();

    if (ParamGetFlag(PARAM_FLAG_EXIT))
        return ClientEndLaunch();
    if (ParamGetFlag(PARAM_FLAG_DIAG)) {
        MainDiagRoad();
        return ClientEndLaunch();
    }
    if (!ClientRunInstallRoad())
        return ClientEndLaunch();
    EvtSetFrameRate(ParamGetValue(PARAM_VALUE_FPS));
    const MainLayerHooks& layers = MainGetLayerHooks();
    if (layers.patchStartup && !layers.patchStartup(true)) {
        ClientTellArchiveFolderRefused();
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        return ClientEndLaunch();
    }
    FileAsyncSetDiskErrorHandler(ClientOnDiskError);
    FileSetCorruptionCallback(ClientOnArchiveCorruption);
    if (DaSplashCheckSingleInstance()) {
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        return ClientEndLaunch();
    }
    ClientStartDownloads();
    if (!ClientOpenLocalArchive()) {
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        return ClientEndLaunch();
    }
    PrefSetServices({BuildId(), NetVaraClientGetConfig, NetVaraClientUploadConfig});
    VaraWebSetBuild(BuildId());
    ClientReadPrefExportLimit();
    ClientStartLayers();
    LaunchPageStartup();
    EvtCreateClientContext(ClientOnCreate, 0, nullptr, ClientThreadStart, ClientThreadExit);
    ClientSetTextureRule();
}
