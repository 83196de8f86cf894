/*
 * Takes the client from its start to the game through numbered states. LaunchCreate makes the one
 * patcher and each LaunchTick moves it: entering a state creates a task or passes straight on,
 * UpdatePatchers polls that task, and its end leads to the next state, the error state or the
 * quit. m_activePatcher is the task being polled; m_exePatcher keeps the executable task until the
 * prepare state has read it. Finish gives back the page, the frame rate and the tasks and either
 * enters the game or posts the quit event; LaunchTick deletes the patcher afterwards.
 */
#include "Vara/Main/Launch/LaunchPatcher.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Process.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/File3/File.h"
#include "Services/MessageBox/MbDlg.h"
#include "Services/Url/Url.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Core/Basics/Language.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Launcher/Launcher.h"
#include "Vara/Main/Launch/LaunchContent.h"
#include "Vara/Main/Launch/LaunchPage.h"
#include "Vara/Main/Launch/LaunchSplash.h"
#include "Vara/Main/Launch/LaunchTask.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainLayers.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Pref/Pref.h"
#include "Vara/WebBrowser/VaraWeb.h"

namespace {

constexpr unsigned LAUNCH_PATH_CHARS = 260;
constexpr char16_t LAUNCH_VERIFY_LOG_NAME[] = u"VerifyResults.log";
constexpr double LAUNCH_BYTES_PER_MIB = 1048576.0;
// A build lists a few dozen manifests.
constexpr unsigned LAUNCH_MAX_MANIFESTS = 256;

constinit CVaraPatcher* s_varaPatcher = nullptr;
// Kept outside the patcher, so the warning comes once per process and LaunchWasLowDiskWarned can
// still answer after the patcher is gone.
constinit bool s_lowDiskWarned = false;

constexpr unsigned LAUNCH_LINE_CHARS = 384;
// How long the content servers may stay out of reach before the patch
// gives up, unless VL_CONTENT_RETRY_SECONDS says otherwise.
constexpr uint32_t LAUNCH_REACH_LIMIT_S = 120;

// A line for the player in the terminal.
void LaunchWriteLine(const char* text) { ConsoleLine(CONSOLE_OUT, "Vl2: %s", text); }

// Why no launcher window could be made: a display that the environment
// names but that cannot be reached says so with its name.
void LaunchWriteNoPageLine() {
    char16_t display[128] = {};
    const unsigned length = EnvGetVariable(u"DISPLAY", 128, display);
    // A missing name and one that does not fit in the 128 characters both get the general line.
    if (!length || length >= 128) {
        LaunchWriteLine("no launcher page could be created; start with -nopatchui to launch without one");
        return;
    }
    char line[256];
    StrPrintf(line, sizeof line,
              "the display %S cannot be opened: no launcher page could be created; start with -nopatchui to "
              "launch without one",
              display);
    LaunchWriteLine(line);
}

// Without the page (declined on the command line) the terminal lines tell
// the player what happens.
bool LaunchWantsPage() { return !ParamGetFlag(PARAM_FLAG_NOPATCHUI); }

// With either flag the launcher-file and content states create no task; they check that nothing is
// missing and pass on.
bool LaunchSkipsPatching() { return ParamGetFlag(PARAM_FLAG_SHARE_ARCHIVE) || ParamGetFlag(PARAM_FLAG_NOPATCH); }

// Takes the setting only when it is a whole decimal number from 1 to 86400: "30" gives 30000 ms,
// while "30s", "0" and "90000" give the default of 120000 ms. The upper bound also keeps the
// product within 32 bits, at 86400000 at most.
uint32_t LaunchGetReachLimitMs() {
    char16_t value[16] = {};
    const unsigned length = EnvGetVariable(u"VL_CONTENT_RETRY_SECONDS", 16, value);
    const char16_t* end = value;
    const uint32_t seconds = length && length < 16 ? StrToUnsigned(value, &end, 10) : 0;
    if (!seconds || *end || seconds > 86400)
        return LAUNCH_REACH_LIMIT_S * 1000;
    return seconds * 1000;
}

// The content server as the player named it (-assetsrv).
void LaunchGetContentServerName(unsigned chars, char16_t* name) {
    StrCopy(name, ParamGetString(PARAM_STRING_ASSETSRV), chars);
}

// VL_VERIFY_ONLY=1: -verify reports damaged files and keeps them.
bool LaunchVerifyOnlyIsSet() {
    char16_t value[8] = {};
    const unsigned length = EnvGetVariable(u"VL_VERIFY_ONLY", 8, value);
    // A value of one to seven characters other than "0" switches this on; an unset or longer one
    // counts as off.
    return length && length < 8 && StrCmp(value, u"0") != 0;
}

// The manifests of a list must need no files when the client runs without
// patching: a client that still lacks files cannot run on them.
void LaunchCheckManifests(const uint32_t* list, unsigned count) {
    // A run that patches passes here, since it will fetch what is pending. Otherwise a pending
    // manifest ends the process with status 1 on the spot, without going through Finish.
    if (!LaunchSkipsPatching() || !LaunchContentCountPending(list, count))
        return;
    const char text[] = "Client needs to be patched before using shareArchive or noPatch.";
    LogPrintfA(LOG_FATAL, "%s", text);
    ConsoleLine(CONSOLE_ERROR, "Vl2: %s", text);
    ProcessExitNow(1);
}

// Asks the player (title 70, texts 84 and 85, buttons 71 and 72) whether to
// verify and repair after corruption was found.
bool LaunchAskRepair() {
    const int language = LanguageGetDefault(LANGUAGE_USE_TEXT);
    TString<char16_t> texts[5];
    // The ids stand in the order of MbAsk's text arguments, so the two must change together.
    const unsigned ids[5] = {70, 84, 85, 71, 72};
    for (unsigned i = 0; i < 5; ++i)
        ConstTxtEmbGetWide(ids[i], language, &texts[i]);
    return MbAsk(texts[0].Str(), texts[1].Str(), texts[2].Str(), texts[3].Str(), texts[4].Str(), 0, 0);
}

// The manifests of the current text language, and of Chinese as well when
// the "yotd" flag asks for it and Chinese voices are available.
void LaunchGetManifestLists(uint32_t* required, unsigned* requiredCount, uint32_t* patch, unsigned* patchCount) {
    // LanguageGet can answer a negative number; the default replaces it, because the value is cast
    // to unsigned below.
    int language = LanguageGet(LANGUAGE_USE_TEXT);
    if (language < 0)
        language = LanguageGetDefault(LANGUAGE_USE_TEXT);
    const bool withChinese =
        ParamGetFlag(PARAM_FLAG_YOTD) && LanguageIsAvailable(LANGUAGE_CHINESE_SIMPLIFIED, LANGUAGE_USE_VOICE);
    LaunchContentGetLists(ClientGetManifestSet(), static_cast<unsigned>(language), withChinese,
                          required, requiredCount, patch, patchCount, LAUNCH_MAX_MANIFESTS);
}

}  // namespace

// Covers a launch that is destroyed before Finish has run. Both pointers can name the same
// executable task, which must be destroyed once.
CVaraPatcher::~CVaraPatcher() {
    ReleasePage();
    if (m_activePatcher && m_activePatcher != m_exePatcher)
        LaunchDestroyTask(m_activePatcher);
    if (m_exePatcher)
        LaunchDestroyTask(m_exePatcher);
}

// Reached from a failed Start, from Finish and again from the destructor. The web context flag and
// the launcher pointer are cleared here, so a repeated call does not release either of them twice.
void CVaraPatcher::ReleasePage() {
    DaSplashDestroy();
    if (m_webContext) {
        VaraWebContextRelease(VARA_WEB_CONTEXT_LAUNCHER);
        m_webContext = false;
    }
    if (m_launcher) {
        if (const auto release = MainGetLayerHooks().launcherRelease)
            release(m_launcher);
        m_launcher = nullptr;
    }
}

// Decides on the page, saves the frame rate and enters the first state. That entry may already run
// through several states, or even finish the launch, before Start returns.
void CVaraPatcher::Start() {
    m_withPage = LaunchWantsPage();
    if (m_withPage) {
        const MainLayerHooks& layers = MainGetLayerHooks();
        m_launcher = layers.launcherCreate ? static_cast<CLauncher*>(layers.launcherCreate()) : nullptr;
        // The launcher's web context: the page itself keeps its native
        // window, the context is made for the game's pages that follow.
        VaraWebContextCreate(VARA_WEB_CONTEXT_LAUNCHER);
        m_webContext = true;
        // A page that was asked for but cannot be made ends the client before any task exists;
        // what was made so far is given back first.
        if (!m_launcher || !DaSplashCreate()) {
            ReleasePage();
            LogPrintf(LOG_ERROR, u"No launcher page could be created.");
            LaunchWriteNoPageLine();
            ClientSetExitStatus(CLIENT_EXIT_FAILED);
            EvtPostQuitEvent();
            return;
        }
    }
    if (!LaunchHasTaskFactory())
        LaunchWriteLine("no content server is configured: every patch stage ends at once");
    // Read before the launch rate replaces it, because Finish puts this value back.
    m_savedFrameRate = EvtGetFrameRate();
    EvtSetFrameRate(LAUNCH_FRAME_RATE);
    // With the image flag the launch still runs its states, but the ready state then quits instead
    // of entering the game.
    m_quit = ParamGetFlag(PARAM_FLAG_IMAGE);
    const bool uninstall = ParamGetFlag(PARAM_FLAG_UNINSTALL) || ParamGetFlag(PARAM_FLAG_UNINSTALL_SILENT);
    // An uninstall starts at the prepare state, so no executable task exists and the manifest id
    // and size are not read from one.
    m_state = uninstall ? LAUNCH_STATE_PREPARE : LAUNCH_STATE_EXECUTABLE;
    EnterState(m_state);
}

// Follows the numeric order of the states. Entering a state with nothing to do calls Advance
// again, so several states can pass within one call and m_state may be further on when it returns;
// callers therefore return right after it.
void CVaraPatcher::Advance() {
    const uint32_t next = m_state + 1;
    ASSERTMSG(next < LAUNCH_STATES, "state < STATES");
    m_state = next;
    EnterState(next);
}

// Leaves the launch alive in the error state, where ErrorStep waits until the player stops it.
// Callers must have let go of the active task before, since the error state no longer polls one.
void CVaraPatcher::Fail(uint32_t code) {
    m_state = LAUNCH_STATE_ERROR;
    EnterState(LAUNCH_STATE_ERROR);
    DaSplashSetError(code);
    // Whoever started the client learns that it did not get its game data.
    ClientSetExitStatus(1);
}

// Setting m_quit first makes Finish skip the game and post the quit event.
void CVaraPatcher::FinishQuitting() {
    m_quit = true;
    DaSplashSetStatus(DA_STATUS_DONE);
    Finish();
}

// Runs the entry step of a state once. A step either leaves a task in m_activePatcher for
// UpdatePatchers, moves on by itself, or, in the ready and error states, leaves the waiting to
// Tick.
void CVaraPatcher::EnterState(uint32_t state) {
    switch (state) {
    case LAUNCH_STATE_EXECUTABLE:
        ASSERT(!m_exePatcher && !m_activePatcher);
        // A native build replaces itself only through the signed self-update.
        m_exePatcher = LaunchCreateExeTask(!ParamGetFlag(PARAM_FLAG_SHARE_ARCHIVE), false);
        // Both pointers name one task here, which is why the places that destroy tasks compare
        // them first.
        m_activePatcher = m_exePatcher;
        DaSplashSetStatus(DA_STATUS_EXECUTABLE);
        break;
    case LAUNCH_STATE_PREPARE: EnterPrepare(); break;
    case LAUNCH_STATE_MANIFESTS:
        ASSERT(!m_activePatcher);
        m_activePatcher = LaunchCreateManifestTask(LAUNCH_ROOT_MANIFEST_FILE_ID, m_manifestId, m_manifestSize);
        DaSplashSetStatus(DA_STATUS_MANIFESTS);
        break;
    case LAUNCH_STATE_ARCHIVE_TRIM:
        // Where files may not be written there is nothing to trim, so the state is passed over.
        if (FileWritesDisallowed())
            Advance();
        else
            m_activePatcher = LaunchCreateTrimTask();
        break;
    case LAUNCH_STATE_ANALYSIS:
        // Either flag asks for the analysis; the second one is also handed to the task to select
        // the full form.
        if (!ParamGetFlag(PARAM_FLAG_ANALYZE) && !ParamGetFlag(PARAM_FLAG_ANALYZE_FULL)) {
            Advance();
        } else {
            char16_t folder[LAUNCH_PATH_CHARS];
            ClientGetUserFolder(CLIENT_FOLDER_DOCUMENTS, LAUNCH_PATH_CHARS, folder);
            DaSplashSetStatus(DA_STATUS_VERIFY);
            m_activePatcher = LaunchCreateAnalyzerTask(folder, ParamGetFlag(PARAM_FLAG_ANALYZE_FULL));
        }
        break;
    case LAUNCH_STATE_VERIFY: EnterVerify(); break;
    case LAUNCH_STATE_LAUNCHER_FILES: EnterLauncherFiles(); break;
    case LAUNCH_STATE_CONTENT: EnterContent(); break;
    case LAUNCH_STATE_READY: {
        uint32_t required[LAUNCH_MAX_MANIFESTS], patch[LAUNCH_MAX_MANIFESTS];
        unsigned requiredCount = 0, patchCount = 0;
        LaunchGetManifestLists(required, &requiredCount, patch, &patchCount);
        // Checks the whole patch list once more before the launch reports ready; it matters only
        // in a run without patching.
        LaunchCheckManifests(patch, patchCount);
        DaSplashReady();
        // Without a page the command line's account options log in.
        if (!m_withPage)
            LaunchPageAutoLogin();
        break;
    }
    case LAUNCH_STATE_ERROR: break;
    default: ASSERT_NO_VALID_CASE(state);
    }
}

// Takes what the executable task found out, sets up preferences and language, and opens the
// archive that the later states work on.
void CVaraPatcher::EnterPrepare() {
    if (m_exePatcher) {
        if (m_exePatcher->ShouldExit()) {
            // The pointer is cleared before FinishQuitting, because Finish destroys an executable
            // task it still finds.
            LaunchDestroyTask(m_exePatcher);
            m_exePatcher = nullptr;
            ClientTellEnd("the newer program was started in this one's place");
            return FinishQuitting();
        }
        // Read before the task is destroyed: the manifest state needs the id and size to create
        // its own task.
        m_exePatcher->GetManifestIds(&m_manifestId, &m_manifestSize);
        LaunchDestroyTask(m_exePatcher);
        m_exePatcher = nullptr;
    }
    ParamProtectPassword();
    PrefContextGet()->StartUp();
    // This edition's language parameter names no language (ParamGetLanguage),
    // so the text and voice languages stay the language module's.
    UrlSetLanguage(LanguageGetDefault(LANGUAGE_USE_TEXT));
    if (ParamGetFlag(PARAM_FLAG_UNINSTALL) || ParamGetFlag(PARAM_FLAG_UNINSTALL_SILENT)) {
        const MainLayerHooks& layers = MainGetLayerHooks();
        if (layers.installIsInstalled && layers.installIsInstalled(true))
            return FinishQuitting();
    }
    if (!ClientOpenArchive())
        return Fail(DA_ERROR_ARCHIVE);
    // Tells EnterGame that the archive need not be opened again.
    m_archiveOpen = true;
    Advance();
}

// Chooses between skipping, checking and repairing. The repair flag repairs without asking; a
// corruption marker without that flag asks the player, and a refusal skips the check; with no
// marker, only the verify flag starts one. The verify flag alone still repairs, unless patching is
// off or VL_VERIFY_ONLY is set, in which case damage is only reported.
void CVaraPatcher::EnterVerify() {
    // Kept in a member because Finish logs the archive check whenever the marker was found, even
    // if both failure counts are zero.
    m_corruptionDetected = FileExistsArchiveId(nullptr, CLIENT_CORRUPTION_MARKER_FILE_ID, 0);
    bool repair = ParamGetFlag(PARAM_FLAG_REPAIR);
    if (!repair && m_corruptionDetected) {
        if (!LaunchAskRepair()) {
            LogPrintf(LOG_ERROR, u"Verify/repair was skipped by the user.");
            return Advance();
        }
        repair = true;
    } else if (!ParamGetFlag(PARAM_FLAG_VERIFY) && !repair) {
        return Advance();
    }
    // A check repairs what it finds, since the patch that follows fetches
    // the files again: unless the run fetches nothing, or the player asked
    // for the check alone.
    if (!repair && !LaunchSkipsPatching() && !LaunchVerifyOnlyIsSet())
        repair = true;
    // Remembered until the task ends, when UpdatePatchers passes it on with the number of damaged
    // files.
    m_verifyRepairs = repair;
    char16_t folder[LAUNCH_PATH_CHARS], logPath[LAUNCH_PATH_CHARS];
    ClientGetUserFolder(CLIENT_FOLDER_DOCUMENTS, LAUNCH_PATH_CHARS, folder);
    PathJoin(logPath, folder, LAUNCH_VERIFY_LOG_NAME, LAUNCH_PATH_CHARS);
    DaSplashSetStatus(DA_STATUS_VERIFY);
    ASSERT(!m_activePatcher);
    m_activePatcher = LaunchCreateVerifierTask(logPath, repair);
}

void CVaraPatcher::EnterLauncherFiles() {
    DaSplashBeginFiles();
    uint32_t list[1];
    unsigned count = 0;
    LaunchContentGetLauncherList(list, 1, &count);
    if (LaunchSkipsPatching()) {
        LaunchCheckManifests(list, count);
        return Advance();
    }
    // The same list serves as the required and the patch list: the launch needs all of it before
    // it goes on.
    m_activePatcher = LaunchCreateArchiveTask(list, count, list, count);
}

// Applies the download rate and starts the main fetch, with the required manifests and the full
// patch list given separately. A product that its install hook reports as not installed quits
// here.
void CVaraPatcher::EnterContent() {
    const MainLayerHooks& layers = MainGetLayerHooks();
    const uint32_t rate = ParamGetDownloadRate();
    if (rate != PARAM_DOWNLOAD_RATE_NONE && layers.uiSetDownloadRate)
        layers.uiSetDownloadRate(rate);
    if (layers.installIsInstalled && !layers.installIsInstalled(false))
        return FinishQuitting();
    DaSplashSetStatus(DA_STATUS_CONTENT);
    // Filling this path switches on WatchDisk, which returns early as long as it is empty.
    ClientGetProgramFolder(LAUNCH_PATH_CHARS, m_diskPath);
    uint32_t required[LAUNCH_MAX_MANIFESTS], patch[LAUNCH_MAX_MANIFESTS];
    unsigned requiredCount = 0, patchCount = 0;
    LaunchGetManifestLists(required, &requiredCount, patch, &patchCount);
    if (LaunchSkipsPatching()) {
        LaunchCheckManifests(patch, patchCount);
        return Advance();
    }
    m_activePatcher = LaunchCreateArchiveTask(required, requiredCount, patch, patchCount);
}

// Does one step for the current state. The states that work through a task share UpdatePatchers;
// ready and error have steps of their own.
void CVaraPatcher::Tick() {
    ASSERTMSG(!m_withPage || m_launcher, "m_launcher");
    switch (m_state) {
    case LAUNCH_STATE_EXECUTABLE:
    case LAUNCH_STATE_MANIFESTS:
    case LAUNCH_STATE_ARCHIVE_TRIM:
    case LAUNCH_STATE_ANALYSIS:
    case LAUNCH_STATE_VERIFY:
    case LAUNCH_STATE_LAUNCHER_FILES:
    case LAUNCH_STATE_CONTENT: UpdatePatchers(); break;
    case LAUNCH_STATE_READY: ReadyStep(); break;
    case LAUNCH_STATE_ERROR: ErrorStep(); break;
    default: ASSERTMSG(false, "Wrong Patching State");
    }
}

// Warns once when the free space falls to the limit or below. The cheap tests come first, so the
// file system is no longer asked once the warning is out.
void CVaraPatcher::WatchDisk() {
    uint64_t freeBytes = 0;
    if (!m_diskPath[0] || s_lowDiskWarned || !FileGetFreeSpace(m_diskPath, &freeBytes) ||
        freeBytes > LAUNCH_LOW_DISK_BYTES)
        return;
    s_lowDiskWarned = true;
    // For the message only: 52428800 free bytes are shown as 50.00.
    const double mebibytes = static_cast<double>(freeBytes) / LAUNCH_BYTES_PER_MIB;
    LogPrintf(LOG_PERF, u"Warning: low disk space! (less than %0.2f MB remaining)", mebibytes);
    if (m_launcher)
        m_launcher->DiskSpaceWarning(mebibytes);
}

// Reports trouble with the content server and gives up after the limit. Giving up cancels the task
// and sets m_unreachable; UpdatePatchers then stops calling this and fails the launch when the
// task has ended.
void CVaraPatcher::WatchReach() {
    AssetHttpTrouble trouble;
    if (!LaunchContentIsRunning() || !AssetHttpGetTrouble(&trouble)) {
        // Contact is back or no content is being fetched, so the next trouble starts its count
        // afresh.
        m_reachRetries = 0;
        return;
    }
    char16_t server[PARAM_STRING_CHARS];
    LaunchGetContentServerName(PARAM_STRING_CHARS, server);
    char line[LAUNCH_LINE_CHARS];
    // The difference is kept in 32 unsigned bits, so it stays right across one wrap of a 32-bit
    // clock.
    const uint32_t troubleMs = TimeGetMs() - trouble.sinceMs;
    if (troubleMs >= LaunchGetReachLimitMs()) {
        StrPrintf(line, sizeof line, "cannot reach the content server at %S: giving up after %u s", server,
                  troubleMs / 1000);
        LogPrintfA(LOG_ERROR, "%s", line);
        LaunchWriteLine(line);
        m_unreachable = true;
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        if (m_activePatcher)
            m_activePatcher->Cancel();
        return;
    }
    // Ticks come far more often than retries; comparing the counts gives one line per new retry.
    if (trouble.retries == m_reachRetries)
        return;
    m_reachRetries = trouble.retries;
    // The wait is rounded up to whole seconds: 1500 ms reads as 2 s and 2000 ms also as 2 s, so a
    // short wait does not show as 0.
    StrPrintf(line, sizeof line, "cannot reach the content server at %S, retrying in %u s", server,
              (trouble.retryWaitMs + 999) / 1000);
    LogPrintfA(LOG_ERROR, "%s", line);
    LaunchWriteLine(line);
}

// Acts only when the answer changes, so the log and the launcher hear of each change once. Without
// the hook there is never trouble.
void CVaraPatcher::WatchConnection() {
    const MainLayerHooks& layers = MainGetLayerHooks();
    const bool trouble = layers.downloaderHasConnectionTrouble && layers.downloaderHasConnectionTrouble();
    if (trouble == m_connectionIssues)
        return;
    if (trouble)
        LogPrintf(LOG_ERROR, u"Connection-issues detected! Retrying...");
    m_connectionIssues = trouble;
    if (m_launcher)
        m_launcher->SetConnectionIssues(trouble);
}

// Polls the active task: passes its progress to the page, runs the watches, and once the task has
// ended clears it away and picks the next step. A cancel outranks an unreachable server, which
// outranks the task's own failure.
void CVaraPatcher::UpdatePatchers() {
    ApPatcher* active = m_activePatcher;
    ASSERT(active);
    if (!active)
        return;
    ApProgress progress;
    active->GetProgress(&progress);
    // Kept in members because ErrorStep goes on showing the last progress after the task is gone.
    m_progressBytes = progress.bytes;
    m_progressCount0 = progress.done;
    m_progressCount1 = progress.total;
    // A stop only asks the task to cancel. The task is still polled until it reports an end, and
    // then m_cancelled turns that end into a quit.
    if (DaSplashProgress(m_progressCount0, m_progressCount1, m_progressBytes) == DA_PROGRESS_STOP) {
        m_cancelled = true;
        active->Cancel();
        DaSplashSetStatus(DA_STATUS_DONE);
    }
    if (!m_cancelled && DaSplashPoll())
        active->FinishWhenRequired();
    WatchDisk();
    WatchConnection();
    if (!m_unreachable)
        WatchReach();
    const ApPatcherState state = active->GetState();
    // Relies on the numbering of the states: those below AP_STATE_SUCCEEDED are still at work, the
    // others are final.
    if (state < AP_STATE_SUCCEEDED)
        return;
    const bool failed = state == AP_STATE_FAILED;
    // Read now, because the task may be destroyed before the result is logged and shown.
    const uint32_t result = active->GetResult();
    // After a success the executable task still answers for the prepare state.
    if (!(m_state == LAUNCH_STATE_EXECUTABLE && !failed)) {
        LaunchDestroyTask(active);
        // A failed executable task is held by both pointers; clearing this one keeps Finish and
        // the destructor from destroying it again.
        if (m_exePatcher == active)
            m_exePatcher = nullptr;
    }
    // Cleared before Advance, since the entry steps assert that no task is active and then set
    // their own.
    m_activePatcher = nullptr;
    if (m_cancelled)
        return FinishQuitting();
    if (m_unreachable)
        return Fail(LAUNCH_ERROR_UNREACHABLE);
    if (failed) {
        LogPrintf(LOG_ERROR, u"Download failed with error %u!", result);
        return Fail(result);
    }
    if (m_state == LAUNCH_STATE_VERIFY)
        DaSplashSetDamaged(LaunchGetVerifyDamaged(), m_verifyRepairs);
    Advance();
}

// Waits for the page to let the launch go on; a stop or a quit asked for earlier ends it at once.
void CVaraPatcher::ReadyStep() {
    if (DaSplashProgress(0, 0, 0) == DA_PROGRESS_STOP || m_quit)
        return FinishQuitting();
    // The command line's login finishes before the launch hands on.
    if (!m_withPage && LaunchPageLoginBusy())
        return;
    if (DaSplashPoll())
        Finish();
}

// Keeps the failed launch on the page with its last progress until the player stops it.
void CVaraPatcher::ErrorStep() {
    if (DaSplashProgress(m_progressCount0, m_progressCount1, m_progressBytes) == DA_PROGRESS_STOP)
        FinishQuitting();
}

// Answers whether the game has begun; on false Finish posts the quit event. It needs an open
// archive, a game view and a logged-in account.
bool CVaraPatcher::EnterGame() {
    if (!m_archiveOpen && !ClientOpenArchive())
        return false;
    if (NetVaraClientAccountIsLoggedIn())
        LaunchWriteLine("logged in: character selection begins");
    const MainLayerHooks& layers = MainGetLayerHooks();
    // The view begins with a logged-in account.
    if (!layers.viewEnterGame || !NetVaraClientAccountIsLoggedIn()) {
        const bool noView = !layers.viewEnterGame;
        LogPrintf(LOG_PERF, noView ? u"The game view is not part of this build: the client ends after the launch."
                                   : u"No account is logged in: the client ends after the launch.");
        // After a failed login the player has the login's error to read: no
        // game would have begun anyway.
        if (!LaunchPageLoginFailed())
            LaunchWriteLine(noView ? "the game view is not part of this build: the client ends after the launch"
                                   : "no account is logged in: the client ends after the launch");
        return false;
    }
    // The log queue is handed over only after the view has entered, and a missing hook for it
    // counts as a failure.
    return layers.viewEnterGame() && layers.viewTakeLogQueue && layers.viewTakeLogQueue(ClientGetLogQueue());
}

// Ends the launch from inside the patcher's own methods, so it must not delete the patcher;
// callers must not go on with the state machine afterwards.
void CVaraPatcher::Finish() {
    EvtUnregisterHandler(EVENT_TICK, ClientOnTick);
    EvtSetFrameRate(m_savedFrameRate);
    uint32_t loadFailures = 0, crcFailures = 0;
    LaunchGetVerifyCounts(&loadFailures, &crcFailures);
    // No error-report service runs in this build: the product log keeps it.
    if (loadFailures || crcFailures || m_corruptionDetected)
        LogPrintf(LOG_ERROR, u"Archive check: %u load failures, %u checksum failures (report 0x3645a5d2)",
                  loadFailures, crcFailures);
    // The page is taken down before the game view can begin.
    ReleasePage();
    if (m_quit || !EnterGame())
        EvtPostQuitEvent();
    if (m_activePatcher && m_activePatcher != m_exePatcher)
        LaunchDestroyTask(m_activePatcher);
    if (m_exePatcher)
        LaunchDestroyTask(m_exePatcher);
    m_activePatcher = nullptr;
    m_exePatcher = nullptr;
    // LaunchTick sees this after Tick has returned and deletes the patcher then.
    m_finished = true;
}

void LaunchCreate() {
    ASSERTMSG(!s_varaPatcher, "!s_varaPatcher");
    // The pointer is set before Start runs, so LaunchIsRunning already answers true during the
    // first states.
    s_varaPatcher = MemNew<CVaraPatcher>(MemCategoryGetVara());
    s_varaPatcher->Start();
}

void LaunchTick() {
    ASSERTMSG(s_varaPatcher, "s_varaPatcher");
    if (!s_varaPatcher)
        return;
    s_varaPatcher->Tick();
    VaraWebUpdate();
    // Tested after the step and the web update, when no patcher method is running any more.
    if (s_varaPatcher->IsFinished()) {
        MemDelete(s_varaPatcher);
        s_varaPatcher = nullptr;
    }
}

bool LaunchIsRunning() { return s_varaPatcher != nullptr; }

bool LaunchWasLowDiskWarned() { return s_lowDiskWarned; }

// Ends a launch early: the destructor gives back the page and the tasks, but the frame rate and
// the tick handler are left as they are.
void LaunchDestroy() {
    MemDelete(s_varaPatcher);
    s_varaPatcher = nullptr;
}
