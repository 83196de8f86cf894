// Pad records routed to frames: registered buttons, the button map with its
// modifiers, and the sticks with their dead zone and capture.

#include "tests/Engine/Frame/FrameInputTestSupport.h"

namespace {

// Raw pad events go in through FrameDispatchInput, and a hook copies the button and stick records
// that frames receive, so a test compares what was sent with who got which code. KeepPadRecords
// has to be called before the first input, since nothing is recorded until the hook is in place.
// The records are never cleared by the fixture, so the counts in a test add up from step to step.
class FramePadTest : public FrameInputTest {
protected:
    static void Button(unsigned eventId, uint32_t code) {
        const uint32_t words[3] = {0, code, 0};
        FrameDispatchInput(eventId, words, sizeof(words));
    }
    static void Axis(uint32_t code, float value) {
        uint32_t words[3] = {0, code, 0};
        // The value travels as the bits of a float in the third word, not as a converted integer;
        // memcpy keeps them without breaking the aliasing rules.
        std::memcpy(&words[2], &value, 4);
        FrameDispatchInput(EVENT_PAD_AXIS, words, sizeof(words));
    }
    // The codes frameId got with msgId.
    std::vector<uint32_t> Codes(uint32_t frameId, uint32_t msgId) const {
        std::vector<uint32_t> out;
        for (const auto& g : m_pad)
            if (g.first == frameId && g.second.first == msgId)
                out.push_back(g.second.second);
        return out;
    }
    void KeepPadRecords() {
        Hook([this](const FrameMsgHeader* hdr, void* in, void*, int cls) {
            // Looking at class 0 only gives one entry per frame and message, however many classes
            // the frame has.
            if (cls == 0 && (hdr->msgId == FRAME_MSG_PAD_BUTTON_DOWN || hdr->msgId == FRAME_MSG_PAD_BUTTON_UP))
                m_pad.push_back({hdr->frameId, {hdr->msgId, static_cast<FramePadRecord*>(in)->code}});
            if (cls == 0 && hdr->msgId == FRAME_MSG_PAD_STICK)
                m_sticks.push_back(*static_cast<FramePadStickRecord*>(in));
            return false;
        });
    }
    std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> m_pad;
    std::vector<FramePadStickRecord> m_sticks;
};

TEST_F(FramePadTest, StickValuesPassTheDeadZone) {
    KeepPadRecords();
    const uint32_t listener = Box(0, 0, 0, 10, 10, 0);
    FrameSubscribeMsg(listener, FRAME_MSG_PAD_STICK);
    // The values fit a dead zone of 0.3 with the rest stretched to the full range: (0.65 - 0.3) /
    // 0.7 = 0.5. Readings beyond 1 are cut, so -1.2 gives -1, and the sign is kept.
    const struct {
        float raw, published;
    } cases[] = {{0.25f, 0}, {0.65f, 0.5f}, {-1.2f, -1}, {0.3f, 0}, {1, 1}, {-0.65f, -0.5f}};
    for (const auto& c : cases) {
        // Puts the stick back to rest so that no case depends on the one before.
        Axis(21, 0.0f);
        Axis(21, c.raw);
        EXPECT_NEAR(FrameGetPadStick(0).x, c.published, 1e-6f) << c.raw;
    }
    m_sticks.clear();
    Axis(29, 0.65f);
    ASSERT_EQ(m_sticks.size(), 1u);
    EXPECT_EQ(m_sticks[0].stick, 1u);
    EXPECT_NEAR(m_sticks[0].y, 0.5f, 1e-6f);
    Axis(29, 0.66f);
    Axis(29, 0.66f);  // the same raw value says nothing new
    EXPECT_EQ(m_sticks.size(), 2u);
    Axis(29, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(FrameGetPadStick(1).y, 0.0f) << "a reading that is no number publishes rest";
}

TEST_F(FramePadTest, AFrameRegisteredForAStickDirectionSilencesThatStick) {
    KeepPadRecords();
    const uint32_t listener = Box(0, 0, 0, 10, 10, 0);
    FrameSubscribeMsg(listener, FRAME_MSG_PAD_STICK);
    Axis(28, 0.65f);
    EXPECT_EQ(m_sticks.size(), 1u);
    // Code 31 is a direction of stick 1. Registering it puts the published value to rest at once,
    // without a stick message: the count below rises from 1 to 2 through the other stick alone.
    FrameRegisterPadButton(listener, 31);
    EXPECT_EQ(FrameGetPadStick(1).x, 0.0f);
    Axis(28, 0.9f);
    Axis(21, 0.9f);  // the other stick still talks
    EXPECT_EQ(m_sticks.size(), 2u);
    EXPECT_EQ(m_sticks.back().stick, 0u);
    FrameUnregisterPadButton(listener, 31);
    Axis(28, 0.7f);
    EXPECT_EQ(m_sticks.size(), 3u);
}

TEST_F(FramePadTest, TheButtonMapTranslatesWhileItsModifierIsHeld) {
    KeepPadRecords();
    const uint32_t low = Box(0, 0, 0, 100, 100, 0);
    const uint32_t high = Box(0, 0, 0, 100, 100, 0);
    FrameSetDepth(high, 1);
    FrameRegisterPadButton(low, 10);
    FrameRegisterPadButton(high, 40);
    // The entry reads as result, button, modifier: button 10 becomes code 40 while 12 is held.
    const FramePadMapEntry map[] = {{40, 10, 12}};
    FrameSetPadButtonMap(map, 1);
    Button(EVENT_PAD_BUTTON_DOWN, 10);
    Button(EVENT_PAD_BUTTON_UP, 10);
    EXPECT_EQ(Codes(low, FRAME_MSG_PAD_BUTTON_DOWN), (std::vector<uint32_t>{10})) << "without the modifier";
    Button(EVENT_PAD_BUTTON_DOWN, 12);
    Button(EVENT_PAD_BUTTON_DOWN, 10);
    Button(EVENT_PAD_BUTTON_DOWN, 10);  // held: ignored
    // The modifier goes up before the button. The release is still delivered as 40 to the frame
    // that got the press, so a frame never keeps a button it believes is down.
    Button(EVENT_PAD_BUTTON_UP, 12);
    Button(EVENT_PAD_BUTTON_UP, 10);
    EXPECT_EQ(Codes(high, FRAME_MSG_PAD_BUTTON_DOWN), (std::vector<uint32_t>{40}));
    EXPECT_EQ(Codes(high, FRAME_MSG_PAD_BUTTON_UP), (std::vector<uint32_t>{40}));
    EXPECT_EQ(Codes(low, FRAME_MSG_PAD_BUTTON_DOWN).size(), 1u);
}

TEST_F(FramePadTest, ThePressGoesToTheEnabledFrameDrawnOnTopOrTheFirstRegistered) {
    KeepPadRecords();
    const uint32_t first = Box(0, 0, 0, 100, 100, 0);
    const uint32_t second = Box(0, 0, 0, 100, 100, 0);
    FrameRegisterPadButton(first, 5);
    FrameRegisterPadButton(second, 5);
    // Registering twice gives the frame no second delivery and no better place; at equal depth the
    // first frame registered still wins.
    FrameRegisterPadButton(second, 5);
    Button(EVENT_PAD_BUTTON_DOWN, 5);
    Button(EVENT_PAD_BUTTON_UP, 5);
    EXPECT_EQ(Codes(first, FRAME_MSG_PAD_BUTTON_DOWN).size(), 1u) << "equal draw order keeps the first";
    FrameSetDepth(second, 2);
    Button(EVENT_PAD_BUTTON_DOWN, 5);
    Button(EVENT_PAD_BUTTON_UP, 5);
    EXPECT_EQ(Codes(second, FRAME_MSG_PAD_BUTTON_DOWN).size(), 1u);
    // A disabled frame is passed over although it is drawn on top, so the press falls back to the
    // first one.
    FrameEnable(second, false);
    Button(EVENT_PAD_BUTTON_DOWN, 5);
    EXPECT_EQ(Codes(first, FRAME_MSG_PAD_BUTTON_DOWN).size(), 2u);
    // The frame dies while it holds the press, so the release finds no receiver. The one release
    // counted is from the first round; the second round's went to the other frame.
    FrameDestroy(first);
    Button(EVENT_PAD_BUTTON_UP, 5);  // its delivery died with it
    EXPECT_EQ(Codes(first, FRAME_MSG_PAD_BUTTON_UP).size(), 1u) << "only the first round's";
}

}  // namespace
