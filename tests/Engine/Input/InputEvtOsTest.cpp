// Input records become events of the client queue with the payloads the
// game reads, and the input state the event side keeps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Event/Evt.h"
#include "Engine/Event/EvtQueue.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputEvtOs.h"
#include "Engine/Input/InputPad.h"
#include "Engine/Window/Win.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatformStartup.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

// An event copied out of the queue, its payload kept as 32-bit words. F reads a word's bits as a
// float without converting the value; its index counts words, not bytes.
struct Posted {
    unsigned id;
    std::vector<uint32_t> words;
    float F(unsigned i) const {
        float value;
        std::memcpy(&value, &words[i], 4);
        return value;
    }
};

class EvtOs : public testing::Test {
protected:
    // The input state is shared between tests, so it is reset first. The 100 by 50 window is what
    // pointer positions are divided by, which makes x = 10 come out as 0.1. The final Take throws
    // away what the size message posted, so tests start with an empty queue.
    void SetUp() override {
        TestPlatformStartup();
        EvtOsReset();
        Send(OsMsg{OS_MSG_SIZE, 100, 50, 0, 0, nullptr});
        Take();
    }

    void Send(const OsMsg& msg) { EvtOsTranslate(&msg, &m_queue); }

    // Empties the queue and returns its events in order. Payloads are copied because the reader
    // lives only as long as this call.
    std::vector<Posted> Take() {
        EvtQueueReader reader;
        m_queue.Take(&reader);
        std::vector<Posted> out;
        unsigned id;
        uint32_t age;
        uint32_t bytes;
        bool source;
        while (const void* data = reader.Next(&id, &age, &bytes, &source)) {
            Posted p{id, std::vector<uint32_t>(bytes / 4)};
            // The length is rounded down to whole words to match the vector: 14 bytes would give 3
            // words and a copy of 12 bytes.
            std::memcpy(p.words.data(), data, bytes / 4 * 4);
            out.push_back(p);
        }
        return out;
    }

    EvtQueue m_queue;
};

// Keys carry their code in a and key data 1 in b; mouse records carry the button in a and the
// pixel position in x and y.
OsMsg Key(uint32_t kind, uint32_t key) { return OsMsg{kind, 0, 0, key, 1, nullptr}; }
OsMsg Mouse(uint32_t kind, uint32_t button, int32_t x, int32_t y) { return OsMsg{kind, x, y, button, 0, nullptr}; }

TEST_F(EvtOs, DeactivationReleasesHeldKeysInKeyOrderAndDropsTheirLaterReleases) {
    Send(Key(OS_MSG_KEY_DOWN, 87));
    Send(Key(OS_MSG_KEY_DOWN, INPUT_KEY_SHIFT));
    Take();
    // A zero in a means the window lost activation.
    Send(OsMsg{OS_MSG_ACTIVATE, 0, 0, 0, 0, nullptr});
    const std::vector<Posted> released = Take();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].id, EVENT_KEY_UP);
    // Shift is key 2 and comes before 87 although it was pressed later, so the order is that of
    // the key numbers. The releases carry no key data.
    EXPECT_EQ(released[0].words, (std::vector<uint32_t>{2, 0, 0, 0}));
    EXPECT_EQ(released[1].words[0], 87u);
    // These keys already count as released, so the real releases that follow must not post a
    // second time.
    Send(Key(OS_MSG_KEY_UP, 87));
    Send(Key(OS_MSG_KEY_UP, INPUT_KEY_SHIFT));
    EXPECT_TRUE(Take().empty());
}

// For this key a release may arrive without a press. The missing press is made up and posted
// first, so the receiver still sees a pair.
TEST_F(EvtOs, PrintScreenReleaseAloneGivesAPressAndARelease) {
    Send(Key(OS_MSG_KEY_UP, INPUT_KEY_PRINT_SCREEN));
    const std::vector<Posted> posted = Take();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, EVENT_KEY_DOWN);
    EXPECT_EQ(posted[0].words[2], 0u) << "the press carries no key data";
    EXPECT_EQ(posted[1].id, EVENT_KEY_UP);
    Send(Key(OS_MSG_KEY_UP, 65));
    EXPECT_TRUE(Take().empty()) << "other keys need their press";
}

TEST_F(EvtOs, KeyPayloadCarriesRepeatAndKeyData) {
    Send(OsMsg{OS_MSG_KEY_DOWN, 0, 0, 65, 0x401E0001, nullptr});
    const std::vector<Posted> posted = Take();
    ASSERT_EQ(posted.size(), 1u);
    // Word 1 holds the repeat bit taken from the upper half of the key data: 0x401E masked with
    // 0x4000 leaves 0x4000. The character below has 0x0010 there and gives 0.
    EXPECT_EQ(posted[0].words, (std::vector<uint32_t>{65, 0x4000, 0x401E0001, 0}));
    Send(OsMsg{OS_MSG_CHAR, 0, 0, 'q', 0x100001, nullptr});
    EXPECT_EQ(Take()[0].words, (std::vector<uint32_t>{'q', 0, 0x100001, 0}));
}

TEST_F(EvtOs, SecondPressWithoutReleaseIsIgnored) {
    Send(Mouse(OS_MSG_MOUSE_DOWN, 0, 10, 10));
    Send(Mouse(OS_MSG_MOUSE_DOWN, 0, 12, 10));
    const std::vector<Posted> posted = Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, EVENT_MOUSE_DOWN);
    EXPECT_FLOAT_EQ(posted[0].F(2), 0.1f);
    // Height runs upwards from the bottom edge with the pixel row counted from one: row 10 of 50
    // gives 1 - 11 / 50 = 0.78. The ignored second press at x = 12 leaves no trace.
    EXPECT_FLOAT_EQ(posted[0].F(3), 1.0f - 11.0f / 50.0f);
    EXPECT_EQ(posted[0].words[4], 1u) << "held buttons after the press";
}

// The loss message has no useful position, so releases use the last one known, x = 20 of 100. They
// come in button order, and the held mask in word 4 is 0 after the last.
TEST_F(EvtOs, CaptureLossReleasesHeldButtonsAtTheLastPointer) {
    Send(Mouse(OS_MSG_MOUSE_DOWN, 0, 10, 10));
    Send(Mouse(OS_MSG_MOUSE_DOWN, 2, 20, 30));
    Take();
    Send(OsMsg{OS_MSG_CAPTURE_LOST, 0, 0, 0, 0, nullptr});
    const std::vector<Posted> posted = Take();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, EVENT_MOUSE_UP);
    EXPECT_EQ(posted[0].words[0], 0u);
    EXPECT_EQ(posted[1].words[0], 2u);
    EXPECT_FLOAT_EQ(posted[1].F(2), 0.2f);
    EXPECT_EQ(posted[1].words[4], 0u);
}

TEST_F(EvtOs, PointerMoveToTheSamePlacePostsNothing) {
    // The first move changes the stored position and posts; the repeat finds it unchanged.
    Send(Mouse(OS_MSG_MOUSE_MOVE, 0, 40, 20));
    EXPECT_EQ(Take().size(), 1u);
    Send(Mouse(OS_MSG_MOUSE_MOVE, 0, 40, 20));
    EXPECT_TRUE(Take().empty());
}

TEST_F(EvtOs, CursorCapturedByAButtonHidesThePointerAndReleasesBeforeTheMouseUp) {
    // Locals are destroyed in reverse order, so the window goes before the display it was created
    // on.
    CTestOffscreen display;
    struct CPlain : WinWindow {
    } window;
    ASSERT_TRUE(window.Create("capture", 100, 50, false, false, 0));
    Send(Mouse(OS_MSG_MOUSE_DOWN, INPUT_BUTTON_RIGHT, 10, 10));
    EvtCaptureCursorForButton(INPUT_BUTTON_RIGHT, &m_queue);
    std::vector<Posted> posted = Take();
    // The two events are the press itself and then the capture, whose first word is 0 when the
    // capture begins and 1 when it ends.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].id, EVENT_CURSOR_CAPTURE);
    EXPECT_EQ(posted[1].words[0], 0u);
    Send(Mouse(OS_MSG_MOUSE_DOWN, INPUT_BUTTON_LEFT, 30, 30));
    posted = Take();
    ASSERT_EQ(posted.size(), 1u);
    // While the cursor is captured there is no meaningful position, and infinity in both
    // coordinates says so.
    EXPECT_TRUE(std::isinf(posted[0].F(2)) && std::isinf(posted[0].F(3)));
    Send(Mouse(OS_MSG_MOUSE_UP, INPUT_BUTTON_RIGHT, 30, 30));
    posted = Take();
    // Releasing the capturing button ends the capture first, so whoever handles the mouse-up finds
    // the cursor already free.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, EVENT_CURSOR_CAPTURE);
    EXPECT_EQ(posted[0].words[0], 1u);
    EXPECT_EQ(posted[1].id, EVENT_MOUSE_UP);
    EXPECT_FALSE(InputIsMouseLook());
}

TEST_F(EvtOs, AStickPressesAndReleasesItsButton) {
    // Axis 2 is not inverted in the first record; full positive from centre.
    Send(OsMsg{OS_MSG_PAD_AXIS, 32767, 0, 2, 7, nullptr});
    std::vector<Posted> posted = Take();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, EVENT_PAD_AXIS);
    EXPECT_EQ(posted[0].words[1], PadGetSettings(7)->codes[2]);
    EXPECT_FLOAT_EQ(posted[0].F(2), 1.0f);
    EXPECT_EQ(posted[1].id, EVENT_PAD_BUTTON_DOWN);
    EXPECT_EQ(posted[1].words[1], 64u);
    // A fall from 32767 to 10000 is enough to release the button; the stick need not return to
    // centre.
    Send(OsMsg{OS_MSG_PAD_AXIS, 10000, 32767, 2, 7, nullptr});
    posted = Take();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].id, EVENT_PAD_BUTTON_UP);
    EXPECT_EQ(posted[1].words[1], 64u);
}

TEST_F(EvtOs, HatChangesReleaseOldDirectionsBeforePressingNewOnes) {
    // From up (0) to right (9000): button 44 goes, 46 comes.
    Send(OsMsg{OS_MSG_PAD_HAT, 9000, 0, 8, 3, nullptr});
    const std::vector<Posted> posted = Take();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, EVENT_PAD_BUTTON_UP);
    EXPECT_EQ(posted[0].words[1], 44u);
    EXPECT_EQ(posted[1].id, EVENT_PAD_BUTTON_DOWN);
    EXPECT_EQ(posted[1].words[1], 46u);
    EXPECT_FLOAT_EQ(posted[1].F(2), 1.0f);
    Send(OsMsg{OS_MSG_PAD_HAT, 0, 0, 12, 3, nullptr});
    EXPECT_TRUE(Take().empty()) << "hats outside 8 to 11";
}

// This state changes through EvtOsNote, when an event is dispatched, and not when input is
// translated. The lengths are payload bytes, 16 for four words and 12 for three. One array serves
// press and release because both name the key in word 0.
TEST_F(EvtOs, TheDispatchMirrorFollowsDispatchedEvents) {
    const uint32_t down[4] = {65, 0, 0, 0};
    EvtOsNote(EVENT_KEY_DOWN, 16, down);
    EXPECT_TRUE(EvtOsIsKeyDown(65));
    EvtOsNote(EVENT_KEY_UP, 16, down);
    EXPECT_FALSE(EvtOsIsKeyDown(65));
    const uint32_t size[3] = {640, 480, 0};
    EvtOsNote(EVENT_WINDOW_SIZE, 12, size);
    uint32_t width = 0;
    uint32_t height = 0;
    EvtOsGetWindowSize(&width, &height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
}

TEST_F(EvtOs, CompositionBlocksArePostedWithTheirTextAndFreed) {
    // A composition of "ab": the header, the summed size word, then the text.
    const uint32_t bytes = 32 + 6;
    auto* block = static_cast<uint32_t*>(MEM_ALLOC_ZERO(bytes, MemCategoryGetProgrammerData()));
    block[0] = 0;
    block[1] = 2;
    block[3] = 1;
    block[6] = 6;
    const char16_t text[3] = {u'a', u'b', 0};
    std::memcpy(block + 8, text, 6);
    // The block goes with the record, and the test does not use it afterwards.
    Send(OsMsg{OS_MSG_IME_COMPOSITION, 0, 0, 0, 0, block});
    const std::vector<Posted> posted = Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, EVENT_IME_COMPOSITION);
    EXPECT_EQ(posted[0].words[8], 6u);
    // The text starts after the size word, two characters to a word; the mask keeps the first.
    EXPECT_EQ(posted[0].words[9] & 0xFFFF, static_cast<uint32_t>(u'a'));
}

}  // namespace
