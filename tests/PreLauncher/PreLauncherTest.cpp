// The pre-launcher: its skin file, its window's notifications and drag
// area, and the whole program under a virtual X server, pressed with
// xdotool as a player would press it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Process.h"
#include "PreLauncher/PreLauncherFrame.h"
#include "PreLauncher/PreLauncher.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace {

class CPlatformEnvironment : public testing::Environment {
public:
    void SetUp() override { TestPlatformStartup(); }
};
[[maybe_unused]] testing::Environment* const s_platform = testing::AddGlobalTestEnvironment(new CPlatformEnvironment);

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text, unsigned mode = 0644) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// A small window that fits the virtual screen.
constexpr char TEST_SKIN[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<PreLauncher size=\"800,600\" page=\"https://www.example.com/jump.html?cpaid=1&amp;utmSource=\">\n"
    "  <Fill rect=\"0,0,800,600\" colour=\"FF141B26\"/>\n"
    "  <button name=\"title\" rect=\"20,20,200,60\" colour=\"FF22324A\" text=\"drags: not a Button\"/>\n"
    "  <Link name=\"ie\" rect=\"20,400,400,440\" colour=\"FF8FC7FF\" textColour=\"FFFFFFFF\" text=\"Page\"/>\n"
    "  <Button name=\"StartGame_Btn\" rect=\"600,500,760,560\" colour=\"FF3A7D2C\" text=\"Play\"/>\n"
    "  <Button name=\"close_btn\" rect=\"100,100,160,140\" colour=\"FF3A4A64\" text=\"X\"/>\n"
    "</PreLauncher>\n";

TEST(PreLauncherSkin, TheShippedSkinIsReadWithItsControlsAndPage) {
    PreLauncherSkin skin;
    ASSERT_TRUE(PreLauncherSkinLoad(TestWide(PRE_LAUNCHER_SKIN).c_str(), &skin));
    EXPECT_EQ(skin.width, 1280);
    EXPECT_EQ(skin.height, 800);
    EXPECT_EQ(std::string(skin.page.Str()).rfind("https://", 0), 0u);
    EXPECT_NE(std::string(skin.page.Str()).find("&utmSource=&utmCampaign="), std::string::npos);
    std::vector<std::string> named;
    for (const PreLauncherSkinControl& control : skin.controls) {
        if (!control.name.IsEmpty())
            named.push_back(std::string(control.className.Str()) + ":" + control.name.Str());
    }
    EXPECT_EQ(named, (std::vector<std::string>{"Link:ie", "Button:startgame_btn", "Button:close_btn"}));
}

TEST(PreLauncherSkin, AnUnusableSkinGivesTheBuiltInOne) {
    CTestTempFolder folder;
    const std::string path = folder.Path() + "/skin.xml";
    const char* cases[] = {
        "",
        "<PreLauncher",
        "<Window size=\"800,600\"/>",
        "<PreLauncher size=\"0,600\"/>",
        "<PreLauncher size=\"99999,600\"/>",
        "<PreLauncher size=\"800\"/>",
        "<PreLauncher size=\"800,600\"><Fill colour=\"FF000000\"/></PreLauncher>",
        "<PreLauncher size=\"800,600\"><Fill rect=\"10,10,5,5\"/></PreLauncher>",
        "<PreLauncher size=\"800,600\"><Fill rect=\"0,0,1,1\" colour=\"red\"/></PreLauncher>",
        "<PreLauncher size=\"800,600\"><Text rect=\"0,0,1,1\" format=\"blink\"/></PreLauncher>",
        // Only a web address may go to the browser.
        "<PreLauncher size=\"800,600\" page=\"file:///etc/passwd\"/>",
        "<PreLauncher size=\"800,600\" page=\"javascript:alert(1)\"/>",
    };
    for (const char* text : cases) {
        Write(path, text);
        PreLauncherSkin skin;
        EXPECT_FALSE(PreLauncherSkinLoad(TestWide(path).c_str(), &skin)) << text;
        EXPECT_EQ(skin.width, 1280) << text;
        EXPECT_STREQ(skin.page.Str(), PRE_LAUNCHER_DEFAULT_PAGE) << text;
        EXPECT_EQ(skin.controls.Count(), 5u) << text;
    }
    PreLauncherSkin missing;
    EXPECT_FALSE(PreLauncherSkinLoad(TestWide(folder.Path() + "/none.xml").c_str(), &missing));
    EXPECT_EQ(missing.controls.Count(), 5u);
}

class PreLauncherFrameTest : public testing::Test {
protected:
    void SetUp() override {
        Write(m_folder.Path() + "/skin.xml", TEST_SKIN);
        ASSERT_TRUE(PreLauncherSkinLoad(TestWide(m_folder.Path() + "/skin.xml").c_str(), &m_skin));
    }
    CTestOffscreen m_display;
    CTestTempFolder m_folder;
    PreLauncherSkin m_skin;
};

TEST_F(PreLauncherFrameTest, ClicksOnTheTwoButtonsEndTheLoopInAnyCaseAndNothingElseDoes) {
    struct Case {
        const char* type;
        const char* name;
        bool quits;
    };
    const Case cases[] = {
        {"click", "close_btn", true},   {"CLICK", "Close_Btn", true}, {"Click", "other", false},
        {"click", "", false},           {"hover", "close_btn", false}, {"clicked", "close_btn", false},
        {"setfocus", "startgame_btn", false},
    };
    for (const Case& test : cases) {
        CPreLauncherFrame frame(m_skin);
        frame.Notify(test.type, test.name);
        EXPECT_EQ(frame.QuitRequested(), test.quits) << test.type << " " << test.name;
    }
    // The start button ends the loop even when there is no client to start
    // (the test program's folder has none).
    CPreLauncherFrame frame(m_skin);
    frame.Notify("cLiCk", "STARTGAME_BTN");
    EXPECT_TRUE(frame.QuitRequested());
}

TEST_F(PreLauncherFrameTest, TheDragAreaDragsOnEverythingButAButton) {
    CPreLauncherFrame frame(m_skin);
    struct Case {
        int32_t x, y;
        bool drags;
    };
    const Case cases[] = {
        {0, 0, true},       // the background
        {699, 299, true},   // the last pixel of the area
        {700, 10, false},   // right of it
        {10, 300, false},   // below it
        {30, 30, true},     // a "button" is no "Button": class names are exact
        {120, 120, false},  // the close button
        {-1, 10, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(frame.IsDragPoint(test.x, test.y), test.drags) << test.x << "," << test.y;
}

// ---- The program under a virtual X server ----

std::string Shell(const std::string& command) { return TestCommandOutput(command); }

// The pre-launcher's windows (xdotool waits up to its time-out for one).
std::string FindWindow(bool onlyVisible) {
    return Shell(std::string("timeout 30 xdotool search --sync ") + (onlyVisible ? "--onlyvisible " : "") +
                 "--name '^VL2PreLauncher$' 2>/dev/null");
}

bool WaitForFocus(const std::string& window) {
    // A safety net only: the raise takes a few milliseconds.
    return TestWaitUntil([&] { return Shell("xdotool getwindowfocus 2>/dev/null") == window; }, 30000);
}

class PreLauncherProgramTest : public testing::Test {
protected:
    void SetUp() override {
        if (!m_xvfb.Ok())
            GTEST_SKIP() << "no virtual X server";
        m_program = m_folder.Path() + "/VL2PreLauncher";
        fs::copy_file(PRE_LAUNCHER_PROGRAM, m_program);
        Write(m_folder.Path() + "/preskin/vl_prelauncher.xml", TEST_SKIN);
    }

    // Starts a copy from the root folder, so that its own folder is not
    // its working folder. Its error output goes to the file errName names
    // in the test's folder.
    bool Start(CProcess* process, const char* errName = "stderr") {
        const char* argv[] = {m_program.c_str(), nullptr};
        if (chdir("/") != 0)
            return false;
        const CFd err(open(ErrPath(errName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, -1, err.Get()};
        return ProcessSpawnStdio(m_program.c_str(), argv, stdio, process);
    }
    std::string ErrPath(const char* name) const { return m_folder.Path() + "/" + name; }

    static int WaitEnd(CProcess* process) {
        int code = -1;
        return process->Wait(60000, &code) ? code : -2;
    }

    // Presses at the window's point until the program ends; its exit code.
    // A press that reaches a window the server has only just mapped can be
    // lost without a window manager, so the press is repeated, as a player
    // would repeat it.
    static int ClickUntilEnd(CProcess* process, const std::string& window, int x, int y) {
        for (int attempt = 0; attempt < 60; ++attempt) {
            Shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                  " click 1");
            int code = -1;
            if (process->Wait(1000, &code))
                return code;
        }
        return -2;
    }

    CTestXvfb m_xvfb;
    CTestTempFolder m_folder;
    std::string m_program;
};

TEST_F(PreLauncherProgramTest, ASecondStartRaisesTheFirstAndStartStartsTheClientFromTheProgramsFolder) {
    // The client notes its working folder and its arguments, then ends.
    Write(m_folder.Path() + "/Vl2", "#!/bin/sh\n{ pwd; echo \"$#\"; } > \"$HOME/client-started\"\n", 0755);
    const std::string marker = std::string(getenv("HOME")) + "/client-started";
    fs::remove(marker);

    CProcess first;
    ASSERT_TRUE(Start(&first));
    const std::string window = FindWindow(true);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(window.find('\n'), std::string::npos) << window;

    // Hidden, then started again: the first comes up, the second ends.
    Shell("xdotool windowunmap --sync " + window);
    EXPECT_EQ(Shell("xdotool search --onlyvisible --name '^VL2PreLauncher$'"), "");
    CProcess second;
    ASSERT_TRUE(Start(&second, "second-stderr"));
    EXPECT_EQ(WaitEnd(&second), 0);
    EXPECT_EQ(FindWindow(true), window);
    EXPECT_EQ(Shell("xdotool search --name '^VL2PreLauncher$'"), window);
    EXPECT_TRUE(WaitForFocus(window));

    EXPECT_EQ(ClickUntilEnd(&first, window, 680, 530), 0);
    EXPECT_EQ(Read(marker), m_folder.Path() + "\n0\n");
    // Both ended as they should: neither says it failed.
    EXPECT_EQ(Read(ErrPath("stderr")), "");
    EXPECT_EQ(Read(ErrPath("second-stderr")), "");
}

TEST_F(PreLauncherProgramTest, ClosingTheWindowThroughTheSystemEndsIt) {
    CProcess process;
    ASSERT_TRUE(Start(&process));
    const std::string window = FindWindow(true);
    ASSERT_FALSE(window.empty());
    int code = -2;
    for (int attempt = 0; attempt < 60 && code == -2; ++attempt) {
        Shell("xdotool key --window " + window + " alt+F4");
        if (!process.Wait(1000, &code))
            code = -2;
    }
    EXPECT_EQ(code, 0);
}

// Close ends it quietly. With no client beside it the start button starts
// nothing and ends it, with no box but with the closing text that says so.
TEST_F(PreLauncherProgramTest, CloseEndsItQuietlyAndAMissingClientEndsItWithTheClosingText) {
    for (int x : {130, 680}) {
        CProcess process;
        ASSERT_TRUE(Start(&process));
        const std::string window = FindWindow(true);
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(ClickUntilEnd(&process, window, x, x == 130 ? 120 : 530), 0) << x;
        EXPECT_EQ(Read(ErrPath("stderr")), x == 130 ? "" : PRE_LAUNCHER_CLOSE_TEXT) << x;
    }
}

// Nothing can be shown: the run ends with zero and the closing text.
TEST(PreLauncherProgram, WithoutADisplayItEndsAtOnceWithZeroAndTheClosingText) {
    CTestNoDisplay display;
    CTestTempFolder folder;
    const std::string errPath = folder.Path() + "/stderr";
    const char* argv[] = {PRE_LAUNCHER_PROGRAM, nullptr};
    CProcess process;
    {
        const CFd err(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        const int stdio[3] = {-1, -1, err.Get()};
        ASSERT_TRUE(ProcessSpawnStdio(PRE_LAUNCHER_PROGRAM, argv, stdio, &process));
    }
    int code = -1;
    ASSERT_TRUE(process.Wait(60000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Read(errPath), PRE_LAUNCHER_CLOSE_TEXT);
}

// The shipped skin as the player sees it; the picture is kept where
// VL_SCREENSHOT_DIR names (else in a temporary folder).
TEST(PreLauncherScreenshot, TheShippedSkinIsDrawn) {
    CTestXvfb xvfb;
    if (!xvfb.Ok())
        GTEST_SKIP() << "no virtual X server";
    PreLauncherSkin skin;
    ASSERT_TRUE(PreLauncherSkinLoad(TestWide(PRE_LAUNCHER_SKIN).c_str(), &skin));
    CPreLauncherFrame frame(skin);
    ASSERT_TRUE(frame.HasWindow());
    for (int i = 0; i < 50; ++i)
        WinPumpMessage(false);
    frame.Repaint();
    const uint8_t* canvas = frame.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    const int width = frame.GetWidth(), height = frame.GetHeight();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = canvas[i + 2];
        rgb[i + 1] = canvas[i + 1];
        rgb[i + 2] = canvas[i];
    }
    // The background's colour, and something other than it on the start button.
    const size_t corner = (static_cast<size_t>(790) * width + 10) * 3;
    EXPECT_EQ(rgb[corner] << 16 | rgb[corner + 1] << 8 | rgb[corner + 2], 0x141B26);
    const size_t button = (static_cast<size_t>(724) * width + 1116) * 3;
    EXPECT_NE(rgb[button] << 16 | rgb[button + 1] << 8 | rgb[button + 2], 0x141B26);
    CTestTempFolder temporary;
    const char* dir = getenv("VL_SCREENSHOT_DIR");
    const std::string path = std::string(dir ? dir : temporary.Path().c_str()) + "/VL2PreLauncher.png";
    EXPECT_NE(stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3), 0);
}

}  // namespace
