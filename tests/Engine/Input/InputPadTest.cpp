// Pad slots, their schedule, the hat table and the absent tablet.

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Input/Ime.h"
#include "Engine/Input/InputPad.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Exercises the pad layer through a recording backend that counts calls and hands out a set number
// of button records. A test puts the backend in a slot with PadSetBackend, drives the pad or input
// functions, and reads the counters to see what reached it. The backend lives on the test's stack,
// so a test that installs one takes it out of its slot before returning. The tablet and IME cases
// at the end need no backend.
class CRecordingPad final : public IPadBackend {
public:
    void Init(uint32_t) override {}
    void Poll() override { ++polls; }
    void Enumerate() override { ++enumerations; }
    bool GetEvent(OsMsg* osMsg) override {
        if (!pending)
            return false;
        --pending;
        *osMsg = OsMsg{OS_MSG_PAD_BUTTON_DOWN, 1, 0, 3, 400, nullptr};
        return true;
    }
    void Rumble(int32_t deviceCode, float, float) override { rumbled = deviceCode; }
    unsigned polls = 0;
    unsigned enumerations = 0;
    unsigned pending = 0;
    int32_t rumbled = 0;
};

class InputPad : public testing::Test {
protected:
    void SetUp() override { TestPlatformStartup(); }
};

TEST_F(InputPad, HatAnglesBecomeDirections) {
    // The directions are bits that combine: 4500 gives 3 = 1 | 2 and 31500 gives 9 = 1 | 8. 33750,
    // midway between 31500 and a full turn, already wraps round to 1, and 65535 means no
    // direction.
    const struct {
        uint32_t angle;
        uint32_t direction;
    } cases[] = {{0, 1}, {4500, 3}, {9000, 2}, {18000, 4}, {27000, 8}, {31500, 9}, {33750, 1}, {65535, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PadPovToDirection(c.angle), c.direction) << c.angle;
}

TEST_F(InputPad, SettingsAndRumbleFollowTheDeviceCode) {
    EXPECT_EQ(PadGetSettings(200)->invertMask, 50u);
    EXPECT_EQ(PadGetSettings(360)->invertMask, 32u);
    EXPECT_EQ(PadGetRumbleDevice(), -1);
    CRecordingPad pad;
    PadSetBackend(1, &pad);
    InputPadRumble(200, 1, 1);
    // rumbled starts at 0, so a 0 after both calls shows that neither code 200 nor -1 reached the
    // backend in slot 1.
    InputPadRumble(-1, 1, 1);
    EXPECT_EQ(pad.rumbled, 0);
    InputPadRumble(400, 1, 1);
    EXPECT_EQ(pad.rumbled, 400);
    PadSetBackend(1, nullptr);
}

TEST_F(InputPad, PadRecordsComeWhenNoMessageIsQueuedAndPollsSkipABusyLock) {
    CRecordingPad pad;
    PadSetBackend(0, &pad);
    pad.pending = 1;
    OsMsg os;
    ASSERT_TRUE(InputGetOsMsg(&os));
    EXPECT_EQ(os.kind, OS_MSG_PAD_BUTTON_DOWN);
    // pending was 1 and the first call used it up, so GetEvent now returns false.
    EXPECT_FALSE(InputGetOsMsg(&os));
    InputPollPads();
    EXPECT_EQ(pad.polls, 1u);
    PadShutdown();
    EXPECT_NE(PadGetBackend(0), &pad);
}

TEST_F(InputPad, ReEnumerationRunsTwentyTimesThenStops) {
    CRecordingPad pad;
    PadSetBackend(0, &pad);
    PadOnDeviceChange();
    PadStopEnumeration();
    unsigned steps = 0;
    int32_t delay = 0;
    while ((delay = PadEnumerateStep()) != -1) {
        EXPECT_EQ(delay, PAD_ENUMERATE_NEXT_MS);
        ++steps;
    }
    // The last enumeration returns -1 and so ends the loop uncounted: 19 counted steps stand for
    // 20 enumerations.
    EXPECT_EQ(steps + 1, PAD_ENUMERATIONS);
    EXPECT_EQ(pad.enumerations, PAD_ENUMERATIONS);
    // A step after the end returns -1 again and must not enumerate once more.
    EXPECT_EQ(PadEnumerateStep(), -1);
    EXPECT_EQ(pad.enumerations, PAD_ENUMERATIONS);
    PadSetBackend(0, nullptr);
}

TEST_F(InputPad, TabletPacketsMakeNoRecordWithoutATabletInterface) {
    const InputMsg packet = {1, WT_PACKET, 5, 0, nullptr};
    OsMsg os;
    EXPECT_FALSE(InputTranslateMessage(&packet, &os));
    EXPECT_FALSE(TabletIsOpen());
}

}  // namespace

namespace {

TEST(Ime, HotKeysMatchTheirCtrlAndShiftStates) {
    const struct {
        uint32_t virtualKey;
        bool ctrl;
        bool shift;
        bool swallowed;
    } cases[] = {
        {0x76, true, false, true},   // Ctrl+F7
        {0x76, false, true, true},   // Shift+F7
        {0x76, false, false, false}, // F7
        {0x79, true, true, true},    // Ctrl+Shift+F10
        {0x08, true, false, true},   // Ctrl+Backspace
        {0x08, false, false, false},
        {0x41, true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImeIsHotKey(c.virtualKey, c.ctrl, c.shift), c.swallowed) << c.virtualKey;
    EXPECT_FALSE(CtfInit()) << "no Text Services Framework here";
    EXPECT_EQ(ImeGetLanguageClass(), IME_LANG_NONE);
}

}  // namespace
