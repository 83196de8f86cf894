// The native launcher on a real X server (Xvfb): the player types an account
// and a password, logs in against the loopback login server, presses Play,
// reads the agreement and accepts it, which hands the launch on. A picture
// of the agreement step is written as PNG (VL_LAUNCHER_SCREENSHOT names the
// file; else the test's temporary folder).

#include <SDL.h>
#include <png.h>
#include <sodium.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Basics/Language.h"
#include "Engine/Dialog/Dialog.h"
#include "Vara/Launcher/LauncherNative.h"
#include "Vara/Login/LoginRemember.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestImage.h"
#include "tests/Vara/Net/NetTestSupport.h"

using namespace LoginClient;

namespace {

class LauncherNativeLogin : public NetClientTest {
protected:
    void SetUp() override {
        NetClientTest::SetUp();
        s_native = this;
        LanguageStartup();
        LoginClientStartup();
        LoginServices login{};
        // The window in this process, with the portal's step stood in for:
        // the password is compared here and the portal login that starts
        // the account login is posted, as the network client's own tests
        // do. The real portal path runs in LoginPortalTest and, with the
        // program itself, in MainClientContentTest.
        login.beginLogin = [](const char16_t* name, const char16_t* password, const uint8_t*, unsigned, uint32_t,
                              uint32_t, bool) {
            s_native->m_loginName = name;
            s_native->m_loginPasswordMatched = password && s_native->m_password == password;
            s_native->PostPortalLogin();
        };
        login.territory = [] { return 1u; };
        login.acceptedTerritory = [] { return s_native->m_acceptedTerritory; };
        login.acceptAgreement = [](uint32_t territory) { s_native->m_acceptedTerritory = territory; };
        login.getDisplayName = [](char16_t* buffer, unsigned chars) { NetVaraClientGetLoginName(buffer, chars); };
        LoginClientSetServices(login);
        LauncherServices services = LauncherGetClientServices();
        services.isConnected = [] { return NetVaraClientAccountIsLoggedIn(); };
        services.agreementText = [](int, TString<char16_t>* text) {
            *text = u"VORLANE 2 USER AGREEMENT. By pressing Accept you agree to play fair, to keep your "
                    u"account to yourself and to the rules of conduct of the game's worlds.";
        };
        LauncherSetServices(services);
        LoginClientGet()->Start();
        // A fresh password for each run.
        uint8_t random[12];
        randombytes_buf(random, sizeof random);
        for (uint8_t byte : random)
            m_password += static_cast<char16_t>(u'a' + byte % 26);
    }
    void TearDown() override {
        LoginClientGet()->Stop();
        LoginClientSetServices({});
        LauncherSetServices({});
        s_native = nullptr;
        NetClientTest::TearDown();
    }

    // The launcher over the view, in the content stage, which opens the
    // view's window.
    static CLauncher* OpenInContentStage(CLauncherNativeView* view) {
        CLauncher* launcher = LauncherCreate(view);
        view->SetLauncher(launcher);
        launcher->SetState(LAUNCHER_STATE_LAUNCHER);
        return launcher;
    }
    // Frames of the client and the launcher window until the condition holds.
    template <class F>
    bool Run(CLauncher* launcher, F condition) {
        return Pump([&] {
            launcher->SetProgress(0, 0.0, 0, 0);
            return condition();
        });
    }
    static void Click(uint32_t window, int32_t x, int32_t y) {
        for (bool down : {true, false}) {
            SDL_Event event = {};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = window;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        }
    }
    // One text event per key, as a keyboard gives them.
    static void TypeText(uint32_t window, const std::string& text) {
        for (char ch : text) {
            SDL_Event event = {};
            event.type = SDL_TEXTINPUT;
            event.text.windowID = window;
            event.text.text[0] = ch;
            SDL_PushEvent(&event);
        }
    }
    static std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

    std::string ScreenshotPath() const {
        const char* path = std::getenv("VL_LAUNCHER_SCREENSHOT");
        return path && *path ? path : m_root + "/launcher-agreement.png";
    }
    static bool WritePng(const std::string& path, const DialogDialog& window) {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(window.GetWidth());
        image.height = static_cast<png_uint_32>(window.GetHeight());
        image.format = PNG_FORMAT_BGR;  // the canvas keeps blue first
        return png_image_write_to_file(&image, path.c_str(), 0, window.GetCanvas(), 0, nullptr) != 0;
    }

    static inline LauncherNativeLogin* s_native = nullptr;
    std::u16string m_password;
    std::u16string m_loginName;
    bool m_loginPasswordMatched = false;
    uint32_t m_acceptedTerritory = 0;
};

TEST_F(LauncherNativeLogin, UnderXvfbTheLauncherLogsInShowsTheAgreementOnPlayAndHandsOnOnAcceptance) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CLauncherNativeView view;
    CLauncher* launcher = OpenInContentStage(&view);
    ASSERT_TRUE(view.IsReady());
    const DialogDialog& dialog = *view.GetDialog();
    const uint32_t id = dialog.GetWindowId();

    // The player types into the fields and presses Log in.
    Click(id, 60, 134);
    TypeText(id, "player@example.org");
    Click(id, 60, 194);
    TypeText(id, Utf8(m_password));
    Click(id, 100, 329);
    ASSERT_TRUE(Run(launcher, [&] { return NetVaraClientAccountIsLoggedIn() && !LoginClientGet()->IsBusy(); }));
    EXPECT_EQ(m_loginName, u"player@example.org");
    EXPECT_TRUE(m_loginPasswordMatched);
    EXPECT_FALSE(LoginClientGet()->HoldsSecret());
    EXPECT_FALSE(launcher->PollPlay());

    // Play shows the agreement first.
    Click(id, 420, 356);
    ASSERT_TRUE(Run(launcher, [&] { return std::string(view.GetStatusText()).find("agreement") != std::string::npos; }));
    EXPECT_FALSE(launcher->PollPlay());
    Run(launcher, [] { return true; });
    const std::string path = ScreenshotPath();
    EXPECT_TRUE(WritePng(path, dialog)) << path;
    std::printf("launcher screenshot: %s\n", path.c_str());

    // Accepting hands the launch on.
    Click(id, 480, 315);
    ASSERT_TRUE(Run(launcher, [&] { return launcher->PollPlay(); }));
    EXPECT_EQ(m_acceptedTerritory, 1u);
    LauncherRelease(launcher);
}

// The content stage's panel from the window's first frame: the stage, the
// files to go before the game can be played and for the whole game, what
// arrived, and a bar that fills as the files come; then the ready panel.
TEST_F(LauncherNativeLogin, TheContentStageShowsItsFilesAndBytesFromTheFirstFrame) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CLauncherNativeView view;
    CLauncher* launcher = OpenInContentStage(&view);
    ASSERT_TRUE(view.IsReady());
    const DialogDialog& dialog = *view.GetDialog();
    const auto matches = [&](const char* name) {
        view.Pump();
        const TestImage picture = TestImageFromBgr(dialog.GetCanvas(), dialog.GetWidth(), dialog.GetHeight());
        return TestMatchesGolden(picture, std::string(VL_LAUNCHER_GOLDENS "/") + name, 24, 0.003,
                                 m_root + "/" + name);
    };
    EXPECT_TRUE(matches("launcher-counting.png"));
    // The content lists are still read: nothing is counted yet.
    launcher->SetProgress(0, 0.0, 0, 0);
    EXPECT_STREQ(view.GetPanelText(), "Counting the files to fetch...");

    launcher->SetProgress(0, 0.0, 48, 60);
    launcher->SetProgress(2306867, 0.0, 12, 60);
    EXPECT_TRUE(matches("launcher-patching.png"));
    const struct {
        uint64_t bytes;
        uint32_t files, allFiles;
        const char* text;
    } cases[] = {
        {2306867, 12, 60, "12 files needed to play\n48 more for the whole game\n2.2 MiB received"},
        {3000, 1, 1, "1 file needed to play\n2.9 KiB received"},
        {900, 0, 3, "All files to play are here.\n3 more for the whole game\n900 bytes received"},
    };
    for (const auto& c : cases) {
        launcher->SetProgress(c.bytes, 0.0, c.files, c.allFiles);
        EXPECT_STREQ(view.GetPanelText(), c.text);
    }
    launcher->DownloadComplete();
    launcher->SetProgress(0, 0.0, 0, 0);
    EXPECT_STREQ(view.GetPanelText(), "All files to play are here.\n900 bytes received");
    EXPECT_TRUE(matches("launcher-ready.png"));
    LauncherRelease(launcher);
}

// What the check of the game data found (it runs before the window opens)
// stands under the patch's lines from the first frame to Ready, in the
// words the terminal uses.
TEST_F(LauncherNativeLogin, TheDamagedFilesTheCheckFoundShowUnderThePatchUntilReady) {
    CTestXvfb display;
    ASSERT_TRUE(display.Ok());
    CLauncherNativeView view;
    CLauncher* launcher = LauncherCreate(&view);
    view.SetLauncher(launcher);
    launcher->ShowDamagedFiles(3, true);
    launcher->SetState(LAUNCHER_STATE_LAUNCHER);
    ASSERT_TRUE(view.IsReady());
    EXPECT_STREQ(view.GetPanelText(),
                 "Counting the files to fetch...\n\nThe check found 3 damaged files; they are fetched again.");
    launcher->SetProgress(2306867, 0.0, 12, 60);
    view.Pump();
    const DialogDialog& dialog = *view.GetDialog();
    EXPECT_TRUE(TestMatchesGolden(TestImageFromBgr(dialog.GetCanvas(), dialog.GetWidth(), dialog.GetHeight()),
                                  VL_LAUNCHER_GOLDENS "/launcher-damaged.png", 24, 0.003,
                                  m_root + "/launcher-damaged.png"));
    const struct {
        uint32_t count;
        bool repairing;
        const char* line;
    } cases[] = {
        {0, true, "The check found no damaged files."},
        {1, true, "The check found 1 damaged file; it is fetched again."},
        {1, false, "The check found 1 damaged file, kept as it is (not repaired)."},
        {2, false, "The check found 2 damaged files, kept as they are (not repaired)."},
    };
    for (const auto& c : cases) {
        launcher->ShowDamagedFiles(c.count, c.repairing);
        EXPECT_EQ(view.GetPanelText(),
                  std::string("12 files needed to play\n48 more for the whole game\n2.2 MiB received\n\n") + c.line);
    }
    launcher->ShowDamagedFiles(3, true);
    launcher->DownloadComplete();
    EXPECT_STREQ(view.GetPanelText(),
                 "All files to play are here.\n2.2 MiB received\n\nThe check found 3 damaged files; they were fetched "
                 "again.");
    LauncherRelease(launcher);
}

}  // namespace

namespace {

// Start and Stop of the login context on a client context: the tick and the
// network events reach it, and a remembered hash the connection no longer
// accepts is erased.
class LoginContextStart : public NetClientTest {
protected:
    void SetUp() override {
        NetClientTest::SetUp();
        LoginClientStartup();
        s_ticks = 0;
        s_accepts = false;
    }
    void TearDown() override {
        LoginClientSetServices({});
        LoginRememberEraseToken();
        NetClientTest::TearDown();
    }
    static LoginServices Services() {
        LoginServices services{};
        services.tick = [](float) { ++s_ticks; };
        services.verifyToken = [](const void* token, unsigned bytes) {
            return s_accepts && bytes == 3 && static_cast<const uint8_t*>(token)[2] == 9;
        };
        return services;
    }
    static inline int s_ticks = 0;
    static inline bool s_accepts = false;
};

TEST_F(LoginContextStart, StartVerifiesTheRememberedTokenAndTicksTheConnectionUntilStop) {
    const uint8_t token[3] = {7, 8, 9};
    ASSERT_TRUE(LoginRememberSetToken(1, token, sizeof token));
    LoginClientSetServices(Services());
    LoginClientGet()->Start();
    EXPECT_FALSE(LoginRememberHasToken());  // refused: erased
    Frame();
    Frame();
    EXPECT_GE(s_ticks, 2);
    LoginClientGet()->Stop();
    const int ticks = s_ticks;
    Frame();
    EXPECT_EQ(s_ticks, ticks);

    ASSERT_TRUE(LoginRememberSetToken(1, token, sizeof token));
    s_accepts = true;
    LoginClientGet()->Start();
    EXPECT_TRUE(LoginRememberHasToken());
    EXPECT_TRUE(LoginClientGet()->IsStarted());
    LoginClientGet()->Stop();
}

}  // namespace
