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
};

constinit SplashState s_splash = {};
constinit DaDownloadSummary s_downloadSummary = {};

// A line for the player in the terminal, and the same in the log.
void SplashWriteLine(const char* text) {
    ConsoleLine(CONSOLE_OUT, "Vl2: %s", text);
    LogPrintfA(LOG_PERF, "Launch: %s", text);
}

void SplashWriteProgress() {
    char line[SPLASH_LINE_CHARS];
    StrPrintf(line, SPLASH_LINE_CHARS, "%u files to go (%u more), %llu bytes received", s_splash.lastCount,
              s_splash.lastExtra, static_cast<unsigned long long>(s_splash.lastBytes));
    SplashWriteLine(line);
    s_splash.printed = true;
    s_splash.printedBytes = s_splash.lastBytes;
    s_splash.printedCount = s_splash.lastCount;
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
    if ((bytes != s_splash.lastBytes || count0 != s_splash.lastCount) && (bytes || count0)) {
        s_splash.lastBytes = bytes;
        s_splash.lastCount = count0;
        s_splash.lastExtra = count1;
        const uint32_t now = TimeGetMs();
        if (now - s_splash.lastLineMs >= SPLASH_PROGRESS_PERIOD_MS) {
            SplashWriteProgress();
            s_splash.lastLineMs = now;
        }
    }
    if (CLauncher* page = s_splash.page) {
        DaRateUpdate(&s_splash.rate, bytes, TimeGetMs());
        return page->SetProgress(bytes, s_splash.rate.bytesPerSecond, count0, count1) ? DA_PROGRESS_CONTINUE
                                                                                      : DA_PROGRESS_STOP;
    }
    return s_splash.failed ? DA_PROGRESS_STOP : DA_PROGRESS_CONTINUE;
}

void DaSplashSetStatus(uint32_t status) {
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
    if (CLauncher* page = s_splash.page) {
        s_splash.rate = {};
        page->DownloadComplete();
        if (const char* shown = LaunchPageShowReady()) {
            char line[SPLASH_LINE_CHARS];
            StrPrintf(line, SPLASH_LINE_CHARS, "the launcher window shows \"%s\"", shown);
            SplashWriteLine(line);
        }
    }
}

bool DaSplashPoll() {
    if (const CLauncher* page = s_splash.page)
        return page->PollPlay();
    ASSERTMSG(!s_splash.failed, "!m_failed");
    return true;
}

const DaDownloadSummary& DaSplashGetDownloadSummary() { return s_downloadSummary; }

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
