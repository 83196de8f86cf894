#include "Vara/Main/Launch/LaunchSplash.h"

#include <unistd.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Basics/String.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Window/Win.h"
#include "Services/MessageBox/MbDlg.h"
#include "Vara/Const/ConstTxtEmb.h"

namespace {

constexpr unsigned SPLASH_MESSAGE_CHARS = 512;
constexpr unsigned SPLASH_LINE_CHARS = 256;
// Progress lines are written at most this often.
constexpr uint32_t SPLASH_PROGRESS_PERIOD_MS = 1000;
constexpr unsigned SPLASH_TITLE_TEXT = 70;
constexpr unsigned SPLASH_BUTTON_TEXT = 16;

struct SplashState {
    bool failed;
    uint64_t lastBytes;
    uint32_t lastCount;
    uint32_t lastLineMs;
};

constinit SplashState s_splash = {};

// A line for the player in the terminal, and the same in the log.
void SplashWriteLine(const char* text) {
    char line[SPLASH_LINE_CHARS];
    const int length = StrPrintf(line, SPLASH_LINE_CHARS, "Vl2: %s\n", text);
    if (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, line, static_cast<size_t>(length));
        (void)written;
    }
    LogPrintfA(LOG_PERF, "Launch: %s", text);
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

uint32_t DaSplashProgress(uint32_t count0, uint32_t count1, uint64_t bytes) {
    if ((bytes != s_splash.lastBytes || count0 != s_splash.lastCount) && (bytes || count0)) {
        const uint32_t now = TimeGetMs();
        if (now - s_splash.lastLineMs >= SPLASH_PROGRESS_PERIOD_MS) {
            char line[SPLASH_LINE_CHARS];
            StrPrintf(line, SPLASH_LINE_CHARS, "%u files to go (%u more), %llu bytes received", count0, count1,
                      static_cast<unsigned long long>(bytes));
            SplashWriteLine(line);
            s_splash.lastLineMs = now;
        }
        s_splash.lastBytes = bytes;
        s_splash.lastCount = count0;
    }
    return s_splash.failed ? DA_PROGRESS_STOP : DA_PROGRESS_CONTINUE;
}

void DaSplashSetStatus(uint32_t status) {
    if (const char* text = SplashStatusText(status))
        SplashWriteLine(text);
}

void DaSplashSetError(uint32_t code) {
    s_splash.failed = true;
    char line[SPLASH_LINE_CHARS];
    StrPrintf(line, SPLASH_LINE_CHARS, "patching failed with error %u", code);
    SplashWriteLine(line);
}

void DaSplashReady() { SplashWriteLine("ready to play"); }

bool DaSplashPoll() {
    ASSERTMSG(!s_splash.failed, "!m_failed");
    return true;
}

bool DaSplashHasFailed() { return s_splash.failed; }

void DaSplashReset() { s_splash = {}; }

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
