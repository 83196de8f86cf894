// Scripted SDL events through the whole road into the frame tree: the render
// window captures them, the input layer turns them into event records, and
// the frame system's handlers route those to frames.

#include <SDL2/SDL.h>

#include "Engine/Event/EvtQueue.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputEvtOs.h"
#include "Engine/Window/Win.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Passes each message of the test window straight to the input layer and returns its answer. SetUp
// registers it for the window's id, and this link is what turns window messages into the records
// that Play reads.
bool RenderWindowProc(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    return InputOnWindowMessage(window, message, wParam, lParam);
}

class FrameSdlInputTest : public FrameInputTest {
protected:
    void SetUp() override {
        FrameInputTest::SetUp();
        EvtOsReset();
        // A failed ASSERT leaves SetUp at once, so no procedure is registered and m_id stays 0.
        ASSERT_TRUE(m_window.Create("render", 1024, 768, false, false, 0));
        m_id = m_window.GetWindowId();
        InputSetWindowProc(m_id, &RenderWindowProc);
        // The size goes in as an ordinary event, before a test's own events. The height matters
        // later, because pixel rows are turned into UI rows that count from the bottom.
        SDL_Event size = {};
        size.type = SDL_WINDOWEVENT;
        size.window.windowID = m_id;
        size.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        size.window.data1 = 1024;
        size.window.data2 = 768;
        Play({size});
    }
    void TearDown() override {
        // Takes out records a test left behind, one per call, so that the next test doesn't read
        // them.
        OsMsg drop;
        while (InputGetOsMsg(&drop)) {
        }
        EvtOsReset();
        FrameInputTest::TearDown();
    }

    // Pushes the events, pumps them into records and hands every record to
    // the frame system as the client context would.
    void Play(std::vector<SDL_Event> events) {
        // SDL copies each event into its own queue, so the vector needn't outlive this call. All
        // events are queued before the first is pumped.
        for (SDL_Event& e : events)
            SDL_PushEvent(&e);
        // One round ends when the pump reports nothing more; further rounds pick up what became
        // ready after that. The quit flag is required by the call but not read.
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
        unsigned id;
        uint32_t age, bytes;
        bool source;
        // Next returns null at the end of what Take handed over. Dispatch needs the id, data and
        // size; age and source are filled in but unused.
        while (const void* data = reader.Next(&id, &age, &bytes, &source))
            FrameDispatchInput(id, data, bytes);
    }
    // The event is zeroed first, so its state field stays 0 even for a press; the type alone tells
    // a press from a release.
    SDL_Event Button(uint32_t type, uint8_t button, int x, int y) const {
        SDL_Event e = {};
        e.type = type;
        e.button.windowID = m_id;
        e.button.button = button;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    SDL_Event Motion(int x, int y) const {
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = m_id;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    SDL_Event KeyEvent(uint32_t type, SDL_Scancode code) const {
        SDL_Event e = {};
        e.type = type;
        e.key.windowID = m_id;
        e.key.keysym.scancode = code;
        return e;
    }

    // Declared before m_window, so the display is built first and destroyed last, after the
    // window.
    CTestOffscreen m_display;
    struct CPlain : WinWindow {
    } m_window;
    uint32_t m_id = 0;
    EvtQueue m_queue;
};

TEST_F(FrameSdlInputTest, ClicksDragsAndKeysFromTheWindowReachTheirFrames) {
    const uint32_t source = Box(0, 0, 0, 100, 100);
    // UI y is 767 minus the pixel row. Row 218 gives 549, so the pixel point (550, 218) falls
    // inside this box, which spans 500 to 600 both ways.
    const uint32_t target = Box(0, 500, 500, 100, 100);
    const uint32_t edit = Box(0, 800, 0, 100, 100);
    FrameSetFocus(edit);
    Update();
    // The hook stays in place for every Play below, so each left press on the source starts a new
    // drag.
    Hook([&](const FrameMsgHeader* hdr, void* in, void*, int cls) {
        if (cls == 0 && hdr->msgId == FRAME_MSG_MOUSE_DOWN && hdr->frameId == source)
            FrameBeginDrag(source, 0, 0, 1, nullptr, 0);
        if (cls == 0 && hdr->msgId == FRAME_MSG_DRAG_OVER && hdr->frameId == target)
            *static_cast<FrameDragRecord*>(in)->answerOut = 1;
        return false;
    });
    // Window pixels count from the top: y = 718 is UI y 49.
    Play({Motion(50, 718), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 718), Motion(550, 218),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 550, 218)});
    EXPECT_EQ(Count(source, FRAME_MSG_MOUSE_DOWN), 1u);
    EXPECT_EQ(Count(target, FRAME_MSG_DROP), 1u);
    EXPECT_FALSE(FrameIsDragging());
    // The right button pressed during a left drag cancels it.
    Play({Motion(50, 718), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 718), Motion(550, 218),
          Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 550, 218),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 550, 218),
          Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 550, 218)});
    // The log isn't cleared between the two Play calls, so a count still at 1 means that the
    // cancelled drag added no drop.
    EXPECT_EQ(Count(target, FRAME_MSG_DROP), 1u);
    EXPECT_EQ(Count(target, FRAME_MSG_DROP_REFUSED), 1u);
    // Mice with more buttons: the extra ones reach no frame.
    Play({Button(SDL_MOUSEBUTTONDOWN, 8, 550, 218), Button(SDL_MOUSEBUTTONUP, 8, 550, 218)});
    // Zero holds for the whole test: the right press that cancelled the drag was also over the
    // target and did not arrive there as a mouse down.
    EXPECT_EQ(Count(target, FRAME_MSG_MOUSE_DOWN), 0u);
    Play({KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W), KeyEvent(SDL_KEYUP, SDL_SCANCODE_W)});
    // The pointer was last over the target, yet the key goes to the frame with the focus.
    EXPECT_EQ(Count(edit, FRAME_MSG_KEYCODE_DOWN), 1u);
    EXPECT_EQ(Count(edit, FRAME_MSG_KEYCODE_UP), 1u);
}

}  // namespace
