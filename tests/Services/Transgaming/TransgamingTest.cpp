// The wrapper glue without the wrapper, its gesture translation and the
// default display mode.

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Services/Transgaming/Transgaming.h"

namespace {

// The ids differ from one another, so a case can match no gesture but its own.
constexpr TransgamingTrackpadIds IDS = {0xC001, 0xC002, 0xC003, 0xC004, 0xC005};

TEST(Transgaming, WithoutTheWrapperNothingRuns) {
    EXPECT_FALSE(TransgamingIsActive());
    EXPECT_EQ(TransgamingInit(), 0u);
    // Has no result to check; the call just has to return when the wrapper is absent.
    TransgamingSetTrackpadScrollMode(1);
    EXPECT_FALSE(TransgamingIsFullscreen());
}

TEST(Transgaming, GesturesBecomeTheTrackpadMessages) {
    const struct {
        uint32_t message;
        uint32_t wParam;
        bool translated;
        uint32_t newMessage;
        uint32_t newWParam;
        uint32_t newLParam;
    } cases[] = {
        {IDS.magnify, 1u << 24, true, INPUT_MSG_TRACKPAD_MAGNIFY, 0, 0x1234},
        {IDS.magnify, 3u << 23, true, INPUT_MSG_TRACKPAD_MAGNIFY, 75u << 16, 0x1234},
        {IDS.rawVScroll, 1u << 24, true, INPUT_MSG_TRACKPAD_SCROLL, 0, 0xFFFD0000},
        {IDS.rawHScroll, 1u << 24, true, INPUT_MSG_TRACKPAD_SCROLL, 0, 3},
        {IDS.rotate, 1u << 24, false, IDS.rotate, 1u << 24, 0x1234},
        {WM_KEYDOWN, 1, false, WM_KEYDOWN, 1, 0x1234},
    };
    // For magnify, 1 << 24 is the neutral amount and gives 0, while 3 << 23, one and a half times
    // that, gives 75 in the high word; lParam is kept. Scrolling replaces lParam: vertical
    // movement goes to the high word with its sign turned, 0xFFFD being -3, and horizontal
    // movement to the low word as 3. Rotation and ordinary messages must stay untouched.
    for (const auto& c : cases) {
        InputMsg msg = {1, c.message, c.wParam, 0x1234, nullptr};
        EXPECT_EQ(TransgamingTranslateTrackpad(IDS, &msg), c.translated);
        EXPECT_EQ(msg.message, c.newMessage);
        EXPECT_EQ(msg.wParam, c.newWParam);
        EXPECT_EQ(msg.lParam, c.newLParam);
    }
}

// Lists modes by index and ends the list by returning false. The sizes are out of order and one is
// repeated, so the choice cannot rest on position.
bool Modes(unsigned index, uint32_t* width, uint32_t* height) {
    const uint32_t modes[][2] = {{800, 600}, {1024, 576}, {1024, 768}, {1024, 576}};
    if (index >= 4)
        return false;
    *width = modes[index][0];
    *height = modes[index][1];
    return true;
}

bool SmallModes(unsigned index, uint32_t* width, uint32_t* height) {
    *width = 640;
    *height = 480;
    return index == 0;
}

TEST(Transgaming, TheDefaultDisplayModeIsTheSmallestLargeEnoughOne) {
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(TransgamingGetDefaultDisplayMode(&Modes, &width, &height));
    // 800x600 is passed over as too small, and 1024x576 has fewer lines than 1024x768.
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 576u);
    EXPECT_FALSE(TransgamingGetDefaultDisplayMode(&SmallModes, &width, &height));
}

}  // namespace
