// Synthetic SDL events through the render window's road: the window
// procedure captures them, the queue translates them, and the OS input
// layer turns them into the events the game reads; the system's composition
// becomes composition records.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Event/Evt.h"
#include "Engine/Event/EvtQueue.h"
#include "Core/Platform/Common/Process.h"
#include "Engine/Input/Ime.h"
#include "Engine/Input/InputKeys.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputEvtOs.h"
#include "Engine/Input/InputPadSdl.h"
#include "Engine/Window/Win.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// The render window's procedure: every message goes to the input layer.
bool RenderWindowProc(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    return InputOnWindowMessage(window, message, wParam, lParam);
}

class InputSdl : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        EvtOsReset();
        ASSERT_TRUE(m_window.Create("render", 200, 100, false, false, 0));
        m_id = m_window.GetWindowId();
        InputSetWindowProc(m_id, &RenderWindowProc);
    }
    void TearDown() override {
        OsMsg drop;
        while (InputGetOsMsg(&drop)) {
        }
    }

    void Push(SDL_Event event) { SDL_PushEvent(&event); }

    // The frame's input step, into a queue of the test's own.
    std::vector<std::pair<unsigned, std::vector<uint32_t>>> Frame() {
        for (int round = 0; round < 3; ++round) {
            bool quit = false;
            while (InputPumpMessage(&quit)) {
            }
        }
        OsMsg msg;
        while (InputGetOsMsg(&msg))
            EvtOsTranslate(&msg, &m_queue);
        EvtQueueReader reader;
        m_queue.Take(&reader);
        std::vector<std::pair<unsigned, std::vector<uint32_t>>> out;
        unsigned id;
        uint32_t age;
        uint32_t bytes;
        bool source;
        while (const void* data = reader.Next(&id, &age, &bytes, &source)) {
            std::vector<uint32_t> words(bytes / 4);
            std::memcpy(words.data(), data, bytes / 4 * 4);
            out.emplace_back(id, words);
        }
        return out;
    }

    CTestOffscreen m_display;
    struct CPlain : WinWindow {
    } m_window;
    uint32_t m_id = 0;
    EvtQueue m_queue;
};

TEST_F(InputSdl, KeysAndTheMouseBecomeGameEvents) {
    SDL_Event size = {};
    size.type = SDL_WINDOWEVENT;
    size.window.windowID = m_id;
    size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    size.window.data1 = 200;
    size.window.data2 = 100;
    Push(size);
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.windowID = m_id;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    Push(key);
    key.type = SDL_KEYUP;
    Push(key);
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = m_id;
    std::strcpy(text.text.text, "w");
    Push(text);
    SDL_Event button = {};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = m_id;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.clicks = 1;
    button.button.x = 50;
    button.button.y = 25;
    Push(button);
    const auto events = Frame();
    std::vector<unsigned> ids;
    for (const auto& event : events)
        ids.push_back(event.first);
    EXPECT_EQ(ids, (std::vector<unsigned>{EVENT_WINDOW_SIZE, EVENT_KEY_DOWN, EVENT_KEY_UP, EVENT_CHAR, EVENT_MOUSE_DOWN}));
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].second[0], 87u) << "engine key of W";
    EXPECT_EQ((events[1].second[2] >> 16) & 0xFF, 0x11u) << "the scan code in the key data";
    EXPECT_EQ(events[3].second[0], static_cast<uint32_t>('w'));
    EXPECT_EQ(events[4].second[0], INPUT_BUTTON_RIGHT);
    float x;
    std::memcpy(&x, &events[4].second[2], 4);
    EXPECT_FLOAT_EQ(x, 0.25f);
}

// A modifier key pushed into the queue (a script's or a tour's hands)
// holds for the clicks after it, as a held key on the keyboard would: the
// mouse event carries it until the key's release is pushed.
TEST_F(InputSdl, APushedModifierKeyHoldsForTheClicksAfterIt) {
    const auto downModifiers = [&] {
        for (const auto& event : Frame())
            if (event.first == EVENT_MOUSE_DOWN)
                return event.second.at(5);
        return ~0u;
    };
    ASSERT_TRUE(InputQueueKey("Left Shift", true));
    InputQueueButton(INPUT_BUTTON_LEFT, true, 50, 25);
    EXPECT_EQ(downModifiers(), EVT_OS_MOD_SHIFT);
    InputQueueButton(INPUT_BUTTON_LEFT, false, 50, 25);
    ASSERT_TRUE(InputQueueKey("Left Shift", false));
    ASSERT_TRUE(InputQueueKey("Left Ctrl", true));
    InputQueueButton(INPUT_BUTTON_LEFT, true, 50, 25);
    EXPECT_EQ(downModifiers(), EVT_OS_MOD_CTRL);
    InputQueueButton(INPUT_BUTTON_LEFT, false, 50, 25);
    ASSERT_TRUE(InputQueueKey("Left Ctrl", false));
    InputQueueButton(INPUT_BUTTON_LEFT, true, 50, 25);
    EXPECT_EQ(downModifiers(), 0u);
    InputQueueButton(INPUT_BUTTON_LEFT, false, 50, 25);
    Frame();
}

// One text event holds up to 31 bytes (an input method's commit, a fast
// typist's burst): every character of it becomes a character event; those
// past the eighth were once dropped.
TEST_F(InputSdl, EveryCharacterOfALongTextEventArrives) {
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = m_id;
    std::strcpy(text.text.text, "Hello from the tour, t\xC3\xA4gl.");
    Push(text);
    std::u16string chars;
    for (const auto& event : Frame())
        if (event.first == EVENT_CHAR)
            chars += static_cast<char16_t>(event.second[0]);
    EXPECT_EQ(chars, u"Hello from the tour, t\u00E4gl.");
}

// A game pad's SDL events (the tour's pushed ones here) become pad records
// and then the pad events the frame system reads: the buttons by their
// codes, the left stick's y up positive, the trigger from 0 to 1 with its
// button, the direction pad as hat buttons; a pad that goes lets go.
TEST_F(InputSdl, GamePadEventsBecomePadEventsWithTheirCodes) {
    PadSdlReset();
    ASSERT_TRUE(InputQueuePadButton("a", true));
    ASSERT_TRUE(InputQueuePadAxis("lefty", -1.0f));
    ASSERT_TRUE(InputQueuePadAxis("righttrigger", 1.0f));
    ASSERT_TRUE(InputQueuePadButton("dpright", true));
    EXPECT_FALSE(InputQueuePadButton("nothing", true));
    const auto events = Frame();
    const auto value = [](const std::vector<uint32_t>& words) {
        float v;
        std::memcpy(&v, &words[2], 4);
        return v;
    };
    std::vector<std::pair<unsigned, uint32_t>> got;
    for (const auto& event : events)
        got.emplace_back(event.first, event.second[1]);
    // A (code 4); the stick's axis (22) and its direction button (62, the
    // positive side of axis kind 1 once inverted); the trigger's
    // axis (15) and button (73); the direction pad's right (46).
    const std::vector<std::pair<unsigned, uint32_t>> wanted = {
        {EVENT_PAD_BUTTON_DOWN, 4u}, {EVENT_PAD_AXIS, 22u},        {EVENT_PAD_BUTTON_DOWN, 62u},
        {EVENT_PAD_AXIS, 15u},       {EVENT_PAD_BUTTON_DOWN, 73u}, {EVENT_PAD_BUTTON_DOWN, 46u}};
    EXPECT_EQ(got, wanted);
    ASSERT_EQ(events.size(), wanted.size());
    EXPECT_FLOAT_EQ(value(events[0].second), 1.0f);
    EXPECT_NEAR(value(events[1].second), 1.0f, 1e-3f) << "up is positive";
    EXPECT_NEAR(value(events[3].second), 1.0f, 1e-3f);
    // The same button again is no new press; the pad that goes lets go.
    ASSERT_TRUE(InputQueuePadButton("a", true));
    SDL_Event gone = {};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    gone.cdevice.which = PAD_SDL_QUEUED_INSTANCE;
    Push(gone);
    std::vector<unsigned> ups;
    for (const auto& event : Frame())
        if (event.first == EVENT_PAD_BUTTON_UP)
            ups.push_back(event.second[1]);
    EXPECT_EQ(ups, (std::vector<unsigned>{62u, 73u, 4u, 46u}));
    EXPECT_EQ(PadSdlPendingCount(), 0u);
}

TEST_F(InputSdl, ALetterOrDigitWithAltIsAlsoASystemCharacter) {
    static std::vector<std::pair<uint32_t, uint32_t>> s_seen;
    s_seen.clear();
    InputSetWindowProc(m_id, [](uint32_t, uint32_t message, uint32_t wParam, uint32_t) {
        s_seen.emplace_back(message, wParam);
        return true;
    });
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.windowID = m_id;
    key.key.keysym.scancode = SDL_SCANCODE_W;
    key.key.keysym.sym = SDLK_w;
    key.key.keysym.mod = KMOD_LALT;
    Push(key);
    key.key.keysym.scancode = SDL_SCANCODE_F1;
    key.key.keysym.sym = SDLK_F1;
    Push(key);
    key.key.keysym.scancode = SDL_SCANCODE_W;
    key.key.keysym.sym = SDLK_w;
    key.key.keysym.mod = KMOD_NONE;
    Push(key);
    Frame();
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {WM_SYSKEYDOWN, 0x57}, {WM_SYSCHAR, 'w'}, {WM_SYSKEYDOWN, 0x70}, {WM_KEYDOWN, 0x57}};
    EXPECT_EQ(s_seen, expected);
}

TEST_F(InputSdl, MouseLookTakesRawMotionOrMotionFromTheCentre) {
    const InputMsg move = {m_id, WM_MOUSEMOVE, 0, (70u << 16) | 130, nullptr};
    const InputMsg raw = {m_id, INPUT_MSG_RAW_MOUSE, 0, (0xFFFEu << 16) | 5, nullptr};
    OsMsg os;
    ASSERT_TRUE(InputBeginMouseLook());
    EXPECT_FALSE(InputTranslateMessage(&move, &os)) << "raw mode: pointer moves are dropped";
    ASSERT_TRUE(InputTranslateMessage(&raw, &os));
    EXPECT_EQ(os.kind, OS_MSG_MOUSE_DELTA);
    EXPECT_EQ(os.x, 5);
    EXPECT_EQ(os.y, -2);
    InputEndMouseLook();
    EXPECT_FALSE(InputTranslateMessage(&raw, &os)) << "raw motion outside mouse look";

    InputSetMouseLookRawMode(true);
    ASSERT_TRUE(InputBeginMouseLook());
    EXPECT_FALSE(InputTranslateMessage(&raw, &os));
    ASSERT_TRUE(InputTranslateMessage(&move, &os));
    EXPECT_EQ(os.kind, OS_MSG_MOUSE_DELTA);
    EXPECT_EQ(os.x, 130 - 100) << "relative to the centre of the 200 x 100 window";
    EXPECT_EQ(os.y, 70 - 50);
    InputEndMouseLook();
    InputSetMouseLookRawMode(false);
}

TEST_F(InputSdl, TheSystemsCompositionBecomesCompositionRecords) {
    const char16_t field[] = u"ab";
    ImeSetText(field, 2);
    ImeSetSelection(2, 2, 2);
    SDL_Event edit = {};
    edit.type = SDL_TEXTEDITING;
    edit.edit.windowID = m_id;
    std::strcpy(edit.edit.text, "\xe3\x81\x8b");  // one character being composed
    edit.edit.start = 1;
    Push(edit);
    std::strcpy(edit.edit.text, "");
    Push(edit);
    const auto events = Frame();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, EVENT_IME_COMPOSITION);
    const std::vector<uint32_t>& composing = events[0].second;
    EXPECT_EQ(composing[0], 2u) << "selection start";
    EXPECT_EQ(composing[1], 3u) << "selection end spans the composition";
    EXPECT_EQ(composing[2], 3u) << "caret";
    EXPECT_EQ(composing[3], 1u) << "composing";
    EXPECT_EQ(composing[8], 8u) << "text bytes: three characters and the 0";
    EXPECT_EQ(composing[9], (uint32_t{u'b'} << 16) | u'a');
    EXPECT_EQ(composing[10], 0x304Bu);
    EXPECT_EQ(events[1].second[3], 0u) << "an empty composition ends it";
    EXPECT_EQ(events[1].second[1], 2u);
    ImeDestroy(0);
}

}  // namespace

namespace {

// The layout of the X server for the test's display.
bool SetLayout(const std::string& display, const char* layout) {
    const char* const argv[] = {"setxkbmap", "-display", display.c_str(), layout, nullptr};
    CProcess child;
    int code = -1;
    return ProcessSpawn("setxkbmap", argv, nullptr, 0, &child) && child.Wait(20000, &code) && code == 0;
}

TEST(InputLayout, KeysKeepTheirPositionAndPrintTheLayoutsCharacters) {
    TestPlatformStartup();
    CTestXvfb xvfb;
    ASSERT_TRUE(xvfb.Ok());
    struct CPlain : WinWindow {
    };
    for (const char* layout : {"us", "de"}) {
        ASSERT_TRUE(SetLayout(xvfb.Display(), layout)) << layout;
        CPlain window;
        ASSERT_TRUE(window.Create(layout, 40, 40, false, false, 0));
        const bool german = layout[0] == 'd';
        // The key right of T: engine key 89 (Y) on every layout.
        const InputScanKey y = InputScanKeyFromSdl(SDL_SCANCODE_Y);
        EXPECT_EQ(InputKeyFromMessage(y.virtualKey, 1 | (uint32_t{y.scan} << 16)), 89u);
        EXPECT_EQ(InputKeyToChar(89), german ? u'z' : u'y') << layout;
        EXPECT_EQ(InputKeyToChar(90), german ? u'y' : u'z') << layout;
        EXPECT_EQ(InputKeyToChar(INPUT_KEY_F1), 0) << "no character";
    }
}

// Runs xdotool against display with the words given; true when it succeeded.
bool Xdotool(const std::string& display, std::vector<const char*> words) {
    std::vector<const char*> argv = {"xdotool"};
    argv.insert(argv.end(), words.begin(), words.end());
    argv.push_back(nullptr);
    CTestEnvironment env;
    env.Set("DISPLAY", display.c_str());
    CProcess child;
    int code = -1;
    return ProcessSpawn("xdotool", argv.data(), nullptr, 0, &child) && child.Wait(30000, &code) && code == 0;
}

// The watchdog's chord is read from the keyboard a player holds down, from
// whichever thread asks.
TEST(InputWatchdogChord, HoldingDLAltShiftAndCtrlIsTheChordAndLettingGoEndsIt) {
    TestPlatformStartup();
    CTestXvfb xvfb;
    ASSERT_TRUE(xvfb.Ok());
    ASSERT_TRUE(SetLayout(xvfb.Display(), "us"));
    struct CPlain : WinWindow {
    } window;
    ASSERT_TRUE(window.Create("chord", 40, 40, false, false, 0));
    auto heldAfterPumping = [](bool wanted) {
        for (int i = 0; i < 500; ++i) {
            bool quit = false;
            while (InputPumpMessage(&quit)) {
            }
            if (InputIsWatchdogChordHeld() == wanted)
                return true;
            SDL_Delay(10);
        }
        return false;
    };
    EXPECT_TRUE(heldAfterPumping(false));
    ASSERT_TRUE(Xdotool(xvfb.Display(), {"search", "--sync", "--name", "^chord$", "windowfocus", "--sync", "keydown",
                                         "ctrl+shift+alt+d"}));
    // Without L it is no chord.
    EXPECT_TRUE(heldAfterPumping(false));
    ASSERT_TRUE(Xdotool(xvfb.Display(), {"keydown", "l"}));
    EXPECT_TRUE(heldAfterPumping(true));
    ASSERT_TRUE(Xdotool(xvfb.Display(), {"keyup", "ctrl+shift+alt+d+l"}));
    EXPECT_TRUE(heldAfterPumping(false));
}

}  // namespace
