#include "Vara/Main/Launch/LaunchSplash.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Basics/String.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Window/Win.h"
#include "Services/MessageBox/MbDlg.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/Launcher/Launcher.h"
#include "Vara/Main/Launch/LaunchContent.h"
#include "Vara/Main/Launch/LaunchPage.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainInstance.h"
#include "Vara/Main/MainLayers.h"
#include "Vara/Main/MainProduct.h"

namespace {

constexpr unsigned SPLASH_MESSAGE_CHARS = 512;
constexpr unsigned SPLASH_LINE_CHARS = 256;
// Progress lines are written at most this often.
constexpr uint32_t SPLASH_PROGRESS_PERIOD_MS = 1000;
constexpr unsigned SPLASH_TITLE_TEXT = 70;
constexpr unsigned SPLASH_BUTTON_TEXT = 16;
constexpr unsigned SPLASH_ALREADY_RUNNING_TEXT = 12;

struct SplashState {
    // The launcher page, when the dialog has one.
    CLauncher* page;
    DaRate rate;
    bool failed;
    uint64_t lastBytes;
    uint32_t lastCount;
    uint32_t lastExtra;
    uint32_t lastLineMs;
    // The last progress written to the terminal.
    bool printed;
    uint64_t printedBytes;
    uint32_t printedCount;
    // The stage the progress belongs to (DA_STATUS_*), 0 before the first.
    uint32_t status;
    // Damaged files the last check of the game data found.
    uint32_t damaged;
};

constinit SplashState s_splash = {};
constinit DaDownloadSummary s_downloadSummary = {};

// A line for the player in the terminal, and the same in the log.
void SplashWriteLine(const char* text) {
    ConsoleLine(CONSOLE_OUT, "Vl2: %s", text);
    LogPrintfA(LOG_PERF, "Launch: %s", text);
}

const char* Plural(uint32_t count) { return count == 1 ? "" : "s"; }

// The check of the game data counts files still to read; the patch counts
// the files play needs and, beside them, every file still to come
// (those that may come while the game runs included).
void SplashWriteProgress() {
    char line[SPLASH_LINE_CHARS];
    const uint32_t count = s_splash.lastCount, all = s_splash.lastExtra;
    const unsigned long long bytes = s_splash.lastBytes;
    if (s_splash.status == DA_STATUS_VERIFY)
        StrPrintf(line, SPLASH_LINE_CHARS, "%u file%s left to check", count, Plural(count));
    else if (s_splash.status == DA_STATUS_MANIFESTS && count)
        StrPrintf(line, SPLASH_LINE_CHARS, "%u content list%s to go, %llu bytes received", count, Plural(count),
                  bytes);
    else if (s_splash.status == DA_STATUS_MANIFESTS)
        StrPrintf(line, SPLASH_LINE_CHARS, "%llu bytes received", bytes);
    else if (all > count)
        StrPrintf(line, SPLASH_LINE_CHARS, "%u file%s to go before play (%u with those that can come later), "
                  "%llu bytes received", count, Plural(count), all, bytes);
    else
        StrPrintf(line, SPLASH_LINE_CHARS, "%u file%s to go, %llu bytes received", count, Plural(count), bytes);
    SplashWriteLine(line);
    s_splash.printed = true;
    s_splash.printedBytes = s_splash.lastBytes;
    s_splash.printedCount = s_splash.lastCount;
}

// The ready line of the launcher window, told once the window is on the
// screen.
void SplashTellShownReady(const char* shown) {
    if (!shown)
        return;
    char line[SPLASH_LINE_CHARS];
    StrPrintf(line, SPLASH_LINE_CHARS, "the launcher window shows \"%s\"", shown);
    SplashWriteLine(line);
}

const char* SplashStatusText(uint32_t status) {
    switch (status) {
    case DA_STATUS_EXECUTABLE: return "checking the program";
    case DA_STATUS_VERIFY: return "checking the game data";
    case DA_STATUS_MANIFESTS: return "reading the content lists";
    case DA_STATUS_CONTENT: return "preparing the game data";
    case DA_STATUS_DONE: return "done";
    default: return nullptr;
    }
}

}  // namespace

void DaRateUpdate(DaRate* rate, uint64_t bytes, uint32_t nowMs) {
    if (!rate->lastMs) {
        *rate = {0, nowMs ? nowMs : 1, 0.0};
        return;
    }
    const uint32_t elapsedMs = nowMs - rate->lastMs;
    if (!elapsedMs)
        return;
    const double seconds = elapsedMs / 1000.0;
    const double delta = bytes > rate->lastBytes ? static_cast<double>(bytes - rate->lastBytes) : 0.0;
    const double weight = seconds * 0.5 < 1.0 ? seconds * 0.5 : 1.0;
    rate->bytesPerSecond = (1.0 - weight) * rate->bytesPerSecond + weight * delta / seconds;
    rate->lastBytes = bytes;
    rate->lastMs = nowMs;
}

bool DaSplashCreate() {
    ASSERTMSG(!s_splash.page, "s_dlg == &s_dummyDlg");
    const MainLayerHooks& layers = MainGetLayerHooks();
    s_splash.page = layers.launcherCreate ? static_cast<CLauncher*>(layers.launcherCreate()) : nullptr;
    if (!s_splash.page)
        return false;
    s_splash.rate = {};
    DaSplashProgress(0, 0, 0);
    return true;
}

void DaSplashDestroy() {
    if (!s_splash.page)
        return;
    if (const auto release = MainGetLayerHooks().launcherRelease)
        release(s_splash.page);
    s_splash.page = nullptr;
}

bool DaSplashHasPage() { return s_splash.page != nullptr; }

uint32_t DaSplashProgress(uint32_t count0, uint32_t count1, uint64_t bytes) {
    if (bytes || count0 || count1)
        s_splash.lastExtra = count1;
    if ((bytes != s_splash.lastBytes || count0 != s_splash.lastCount) && (bytes || count0)) {
        s_splash.lastBytes = bytes;
        s_splash.lastCount = count0;
        const uint32_t now = TimeGetMs();
        if (now - s_splash.lastLineMs >= SPLASH_PROGRESS_PERIOD_MS) {
            SplashWriteProgress();
            s_splash.lastLineMs = now;
        }
    }
    if (CLauncher* page = s_splash.page) {
        DaRateUpdate(&s_splash.rate, bytes, TimeGetMs());
        const bool goOn = page->SetProgress(bytes, s_splash.rate.bytesPerSecond, count0, count1);
        SplashTellShownReady(LaunchPageTakeShownReady());
        // Only the player closes the page: with it the client ends.
        if (!goOn)
            ClientTellEnd("the launcher window was closed");
        return goOn ? DA_PROGRESS_CONTINUE : DA_PROGRESS_STOP;
    }
    return s_splash.failed ? DA_PROGRESS_STOP : DA_PROGRESS_CONTINUE;
}

void DaSplashSetStatus(uint32_t status) {
    // A new stage's progress starts over: the last one's is written out.
    if (s_splash.status != status && s_splash.printed &&
        (s_splash.printedBytes != s_splash.lastBytes || s_splash.printedCount != s_splash.lastCount))
        SplashWriteProgress();
    s_splash.status = status;
    s_splash.printed = false;
    s_splash.lastBytes = 0;
    s_splash.lastCount = 0;
    s_splash.lastExtra = 0;
    if (const char* text = SplashStatusText(status))
        SplashWriteLine(text);
    if (CLauncher* page = s_splash.page) {
        s_splash.rate = {};
        page->SetState(status);
    }
}

void DaSplashSetError(uint32_t code) {
    char line[SPLASH_LINE_CHARS];
    StrPrintf(line, SPLASH_LINE_CHARS, "patching failed with error %u", code);
    SplashWriteLine(line);
    // The page shows the error until the player closes it: an error before
    // the content stage opens the window, or nobody could close it.
    if (CLauncher* page = s_splash.page) {
        s_splash.rate = {};
        LaunchPageShow();
        page->ShowError(code);
        return;
    }
    s_splash.failed = true;
}

void DaSplashReady() {
    LaunchDownloadTotals totals;
    const bool downloading = LaunchContentGetDownloadTotals(&totals);
    s_downloadSummary = {1, totals.chunked ? 1u : 0u, totals.finished, totals.bytes, totals.elapsedMs};
    // Progress lines are spaced out: the last state of a short run would
    // otherwise never be seen.
    if (s_splash.printed ? s_splash.printedBytes != s_splash.lastBytes || s_splash.printedCount != s_splash.lastCount
                         : s_splash.lastBytes || s_splash.lastCount)
        SplashWriteProgress();
    if (downloading) {
        char line[SPLASH_LINE_CHARS];
        StrPrintf(line, SPLASH_LINE_CHARS, "%llu downloads, %llu bytes received in %llu ms",
                  static_cast<unsigned long long>(totals.finished), static_cast<unsigned long long>(totals.bytes),
                  static_cast<unsigned long long>(totals.elapsedMs));
        SplashWriteLine(line);
    }
    SplashWriteLine("ready to play");
    // What play does not wait for goes on arriving in the background while
    // the game runs.
    if (s_splash.lastExtra > s_splash.lastCount) {
        const uint32_t later = s_splash.lastExtra - s_splash.lastCount;
        char line[SPLASH_LINE_CHARS];
        StrPrintf(line, SPLASH_LINE_CHARS, "%u more file%s come while the game runs", later, Plural(later));
        SplashWriteLine(line);
    }
    if (CLauncher* page = s_splash.page) {
        s_splash.rate = {};
        page->DownloadComplete();
        SplashTellShownReady(LaunchPageShowReady());
    }
}

bool DaSplashPoll() {
    if (const CLauncher* page = s_splash.page)
        return page->PollPlay();
    ASSERTMSG(!s_splash.failed, "!m_failed");
    return true;
}

const DaDownloadSummary& DaSplashGetDownloadSummary() { return s_downloadSummary; }

void DaSplashBeginFiles() {
    s_splash.status = 0;
    s_splash.printed = false;
    s_splash.lastBytes = 0;
    s_splash.lastCount = 0;
    s_splash.lastExtra = 0;
}

void DaSplashSetDamaged(uint32_t count, bool repairing) {
    s_splash.damaged = count;
    // The check is over: what was left to check then is no news.
    DaSplashBeginFiles();
    char line[SPLASH_LINE_CHARS];
    if (!count)
        StrPrintf(line, SPLASH_LINE_CHARS, "no damaged files");
    else if (count == 1)
        StrPrintf(line, SPLASH_LINE_CHARS, "1 damaged file: %s",
                  repairing ? "it is fetched again" : "kept as it is (not repaired)");
    else
        StrPrintf(line, SPLASH_LINE_CHARS, "%u damaged files: %s", count,
                  repairing ? "they are fetched again" : "kept as they are (not repaired)");
    SplashWriteLine(line);
    if (CLauncher* page = s_splash.page)
        page->ShowDamagedFiles(count, repairing);
}

uint32_t DaSplashGetDamaged() { return s_splash.damaged; }

bool DaSplashCheckSingleInstance() {
    bool timedOut = false;
    const bool running = WindowMutexCheck(ProductDisplayName(), &timedOut);
    if (timedOut) {
        DaSplashMessage(SPLASH_ALREADY_RUNNING_TEXT, nullptr);
        return true;
    }
    if (running)
        SplashWriteLine("another copy of the client is running: this one ends");
    return running;
}

bool DaSplashHasFailed() { return s_splash.failed; }

void DaSplashReset() {
    DaSplashDestroy();
    s_splash = {};
}

void DaSplashShowBox(const char* message) {
    const char* title = ConstTxtEmbGet(SPLASH_TITLE_TEXT);
    const char* button = ConstTxtEmbGet(SPLASH_BUTTON_TEXT);
    // The native dialog waits for its button: only where windows can be seen.
    if (WinHasDisplay() && DialogShowError(title, button, message))
        return;
    TString<char16_t> wideTitle, wideMessage, wideButton;
    wideTitle.AssignUtf8(title);
    wideMessage.AssignUtf8(message);
    wideButton.AssignUtf8(button);
    MbShow(wideTitle.Str(), wideMessage.Str(), wideButton.Str(), 0, 0);
}

void DaSplashMessage(unsigned textId, const char16_t* argument) {
    char message[SPLASH_MESSAGE_CHARS];
    StrPrintf(message, SPLASH_MESSAGE_CHARS, ConstTxtEmbGet(textId), argument ? argument : u"");
    DaSplashShowBox(message);
}
