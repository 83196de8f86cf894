// Key records routed to frames: the keyboard focus, key-code registrations
// with their modifiers and priorities, releases to the frames that got the
// press, typed characters and the modal stack.

#include "tests/Engine/Frame/FrameInputTestSupport.h"

namespace {

// Notify listener that keeps the codes it hears, in order. The tests read an entry in downs or ups
// as the sign that no frame took that press or release.
struct Listener : IFrameNotify {
    std::vector<uint32_t> downs, ups;
    void OnKeyDown(const FrameKeyRecord& key) override { downs.push_back(key.code); }
    void OnKeyUp(const FrameKeyRecord& key) override { ups.push_back(key.code); }
};

class FrameKeyboardTest : public FrameInputTest {
protected:
    // The base set-up has to come first, since Box makes its frames under the root. The log is
    // cleared last so that the focus messages sent here stay out of the counts:
    // FocusMessagesAndTheirBroadcast expects m_other as the only frame to have gained the focus.
    void SetUp() override {
        FrameInputTest::SetUp();
        FrameAddNotifyListener(&m_listener);
        m_focus = Box(0, 0, 0, 100, 100);
        m_other = Box(0, 200, 0, 100, 100);
        FrameSetFocus(m_focus);
        g_frameLog.clear();
    }
    // The frame system holds the address of a member of this fixture, so the listener is removed
    // before the base tears the frames down.
    void TearDown() override {
        FrameRemoveNotifyListener(&m_listener);
        FrameInputTest::TearDown();
    }
    // Key-down messages that frameId got since g_frameLog was last cleared. Tests that don't clear
    // it between presses compare running totals.
    static uint32_t Downs(uint32_t frameId) { return Count(frameId, FRAME_MSG_KEYCODE_DOWN); }

    Listener m_listener;
    uint32_t m_focus = 0, m_other = 0;
};

// m_other is registered for the code while m_focus merely has the focus. Each press must reach
// exactly one of the two, so both counts are checked: code 35 gives 1 and 0, code 50 without flags
// gives 0 and 1.
TEST_F(FrameKeyboardTest, KeyCodePriorityBetweenTheFocusAndRegisteredFrames) {
    struct Case {
        uint32_t code, flags;
        bool registeredGets;
    };
    const Case cases[] = {
        {35, 0, true},                    // 32-43: registered frames before the focus
        {43, 0, true},
        {50, 0, false},                   // elsewhere the focus wins
        {50, FRAME_KEY_PRIORITY, true},
        {31, 0, false},
        {44, 0, false},
    };
    for (const Case& c : cases) {
        // Code 50 is tried without and then with FRAME_KEY_PRIORITY. Dropping the registrations of
        // the case before keeps the two from being in force together.
        FrameUnregisterAllKeyCodes(m_other);
        FrameRegisterKeyCode(m_other, c.code, c.flags);
        g_frameLog.clear();
        Press(c.code);
        EXPECT_EQ(Downs(m_other), c.registeredGets ? 1u : 0u) << c.code << " " << c.flags;
        EXPECT_EQ(Downs(m_focus), c.registeredGets ? 0u : 1u) << c.code << " " << c.flags;
    }
}

TEST_F(FrameKeyboardTest, ModifierRequirementsOfRegistrations) {
    // The focus would take keys that no registration claims, and the listener could then not show
    // that a press went unclaimed.
    FrameKillFocus(m_focus);
    struct Case {
        uint32_t code, flags, modifiers;
        bool gets;
    };
    // In the modifiers column 0x1 is Alt, 0x2 is Ctrl and 0x4 is Shift, so 0x6 is Ctrl with Shift.
    // A registration without FRAME_KEY_ANY_MODIFIERS asks for its exact set: Ctrl and Shift
    // together are not met by 0x2 alone.
    const Case cases[] = {
        {60, 0, 0, true},
        {60, 0, 0x4, false},                       // Shift held, none asked for
        {60, FRAME_KEY_CTRL, 0, false},
        {60, FRAME_KEY_CTRL, 0x2, true},
        {60, FRAME_KEY_CTRL | FRAME_KEY_SHIFT, 0x6, true},
        {60, FRAME_KEY_CTRL | FRAME_KEY_SHIFT, 0x2, false},
        {60, FRAME_KEY_ALT, 0x1, true},
        {60, FRAME_KEY_ANY_MODIFIERS, 0x7, true},
        {60, FRAME_KEY_ANY_MODIFIERS, 0, true},
        {2, 0, 0x4, true},                         // Shift itself is pressed with Shift held
        {2, 0, 0, false},
    };
    for (const Case& c : cases) {
        FrameUnregisterAllKeyCodes(m_other);
        FrameRegisterKeyCode(m_other, c.code, c.flags);
        g_frameLog.clear();
        m_listener.downs.clear();
        Press(c.code, c.modifiers);
        EXPECT_EQ(Downs(m_other), c.gets ? 1u : 0u) << c.code << " flags " << c.flags << " mods " << c.modifiers;
        EXPECT_EQ(m_listener.downs.size(), c.gets ? 0u : 1u) << "nobody took it, so the listeners hear it";
    }
}

TEST_F(FrameKeyboardTest, AnExactRegistrationBeatsOneForAnyModifiers) {
    FrameKillFocus(m_focus);
    const uint32_t any = Box(0, 400, 0, 100, 100);
    FrameRegisterKeyCode(any, 60, FRAME_KEY_ANY_MODIFIERS);
    FrameRegisterKeyCode(m_other, 60, FRAME_KEY_CTRL);
    // Ctrl is held, so both registrations match, and only the one that names Ctrl is served.
    Press(60, 0x2);
    EXPECT_EQ(Downs(m_other), 1u);
    EXPECT_EQ(Downs(any), 0u);
    // With Shift held the Ctrl registration no longer matches, and the press falls to the
    // any-modifier one.
    Press(60, 0x4);
    EXPECT_EQ(Downs(any), 1u);
    FrameRegisterKeyCode(any, 60, 0);  // already covered by its any-modifier registration
    FrameUnregisterKeyCode(any, 60, FRAME_KEY_ANY_MODIFIERS);
    // The counts run on from the earlier presses, so a total that stays at 1 means this press did
    // not reach the frame.
    Press(60, 0x4);
    EXPECT_EQ(Downs(any), 1u);
}

TEST_F(FrameKeyboardTest, TheReleaseGoesToThePressOwnerAfterTheFocusMoved) {
    // m_focus takes this press and so owns the release of key 70, wherever the focus is by then.
    Key(EVENT_KEY_DOWN, 70);
    FrameSetFocus(m_other);
    Key(EVENT_KEY_UP, 70);
    EXPECT_EQ(Count(m_focus, FRAME_MSG_KEYCODE_UP), 1u);
    EXPECT_EQ(Count(m_other, FRAME_MSG_KEYCODE_UP), 0u);
    EXPECT_TRUE(m_listener.ups.empty());
    // Key 71 was never pressed, so its release has no owner. It goes to the listener and not to
    // m_other, although m_other has the focus.
    Key(EVENT_KEY_UP, 71);
    EXPECT_EQ(m_listener.ups, (std::vector<uint32_t>{71}));
}

TEST_F(FrameKeyboardTest, RepeatsReachRegisteredFramesOnlyWhenAskedButAlwaysTheFocus) {
    FrameRegisterKeyCode(m_other, 35, 0);
    Key(EVENT_KEY_DOWN, 35);
    Key(EVENT_KEY_DOWN, 35, 0, 1);
    Key(EVENT_KEY_DOWN, 35, 0, 1);
    EXPECT_EQ(Downs(m_other), 1u);
    // Code 35 goes to registered frames before the focus. m_other took the first press but did not
    // ask for repeats, so the two repeats end at the listener.
    EXPECT_EQ(m_listener.downs.size(), 2u);
    // The key must be let go before the next part, because a new first press of a key still held
    // is ignored.
    Key(EVENT_KEY_UP, 35);
    // Registrations of the same code with different flags stand side by side. Removing the one
    // with flags 0 leaves the repeating one, which takes the next press and its repeat: 1 + 2 = 3.
    FrameRegisterKeyCode(m_other, 35, FRAME_KEY_REPEAT);
    FrameUnregisterKeyCode(m_other, 35, 0);
    Key(EVENT_KEY_DOWN, 35);
    Key(EVENT_KEY_DOWN, 35, 0, 1);
    EXPECT_EQ(Downs(m_other), 3u);
    Key(EVENT_KEY_DOWN, 80);
    Key(EVENT_KEY_DOWN, 80, 0, 1);
    Key(EVENT_KEY_DOWN, 80);  // a second first press of a held key is ignored
    EXPECT_EQ(Downs(m_focus), 2u);
}

TEST_F(FrameKeyboardTest, NoCharacterReachesAFrameThatGotTheFocusFromThisFramesKeyPress) {
    // Moves the focus from inside the key-down message, as a frame does that opens an edit field
    // on Enter. The character belonging to that same key press must not end up in the new focus.
    Hook([this](const FrameMsgHeader* hdr, void*, void*, int cls) {
        if (cls == 0 && hdr->msgId == FRAME_MSG_KEYCODE_DOWN && hdr->frameId == m_focus)
            FrameSetFocus(m_other);
        return false;
    });
    Key(EVENT_KEY_DOWN, 13);
    EXPECT_EQ(FrameGetFocus(), m_other);
    FrameKeyRecord ch{'\r', 0, 0, 0};
    FrameDispatchInput(EVENT_CHAR, &ch, sizeof(ch));
    EXPECT_EQ(Count(m_other, FRAME_MSG_CHAR), 0u);
    FrameDispatchInput(EVENT_IME_CHAR, &ch, sizeof(ch));
    EXPECT_EQ(Count(m_other, FRAME_MSG_CHAR), 1u) << "input-method characters are not held back";
    // The update ends the hold on characters, so the next one arrives: one from the input method
    // plus this one makes 2.
    Update();
    FrameDispatchInput(EVENT_CHAR, &ch, sizeof(ch));
    EXPECT_EQ(Count(m_other, FRAME_MSG_CHAR), 2u);
}

TEST_F(FrameKeyboardTest, FocusMessagesAndTheirBroadcast) {
    FrameSubscribeMsg(m_other, FRAME_MSG_KEY_FOCUS_MOVED);
    FrameSetFocus(m_other);
    EXPECT_FALSE(FrameHasKeyFocus(m_focus));
    EXPECT_TRUE(FrameHasKeyFocus(m_other));
    // The focus message carries 0 for the frame that loses the focus and 1 for the one that gains
    // it, one of each for a single move.
    EXPECT_EQ(GotValue(FRAME_MSG_FOCUS, 0), (std::vector<uint32_t>{m_focus}));
    EXPECT_EQ(GotValue(FRAME_MSG_FOCUS, 1), (std::vector<uint32_t>{m_other}));
    EXPECT_EQ(Count(m_other, FRAME_MSG_KEY_FOCUS_MOVED), 1u);
    FrameEnable(m_other, false);
    FrameKeyRecord ch{'a', 0, 0, 0};
    FrameDispatchInput(EVENT_CHAR, &ch, sizeof(ch));
    EXPECT_EQ(Count(m_other, FRAME_MSG_CHAR), 0u) << "a disabled focus gets no characters";
    // The root is not the focus itself. Killing the focus on it also takes the focus from a frame
    // below it, here m_other.
    FrameKillFocus(FrameGetRootId());
    EXPECT_EQ(FrameGetFocus(), 0u);
}

TEST_F(FrameKeyboardTest, AModalFrameTakesTheFocusAndGivesBackTheOneItDisplaced) {
    // Without the modal frame this registration would get key 35, so the zero count below is due
    // to the dialog alone.
    FrameRegisterKeyCode(m_other, 35, 0);
    const uint32_t dialog = Box(0, 0, 0, 300, 300, 0, FRAME_STYLE_MODAL);
    EXPECT_EQ(FrameGetModalCount(), 1u);
    EXPECT_EQ(FrameGetFocus(), 0u);
    Press(35);
    EXPECT_EQ(Downs(m_other), 0u) << "frames outside the modal frame get no key codes";
    const uint32_t edit = Box(dialog, 0, 0, 10, 10);
    FrameRegisterKeyCode(edit, 35, 0);
    Press(35);
    EXPECT_EQ(Downs(edit), 1u);
    FrameDestroy(dialog);
    EXPECT_EQ(FrameGetModalCount(), 0u);
    EXPECT_EQ(FrameGetFocus(), m_focus);

    const uint32_t second = Box(0, 0, 0, 300, 300, 0, FRAME_STYLE_MODAL);
    // The second dialog saved m_focus when it opened. Once that frame is gone, closing the dialog
    // must leave no focus and not a dead id.
    FrameDestroy(m_focus);
    FrameDestroy(second);
    EXPECT_EQ(FrameGetFocus(), 0u) << "the displaced focus died meanwhile";
}

// Each modal frame keeps the focus it displaced: first holds m_focus, second holds inFirst.
// Closing first while second is still open gives back m_focus, and inFirst dies with its parent,
// so closing second finds nothing to restore.
TEST_F(FrameKeyboardTest, ModalFramesClosedOutOfOrderRestoreTheirOwnFocus) {
    const uint32_t first = Box(0, 0, 0, 300, 300, 0, FRAME_STYLE_MODAL);
    const uint32_t inFirst = Box(first, 0, 0, 10, 10);
    FrameSetFocus(inFirst);
    const uint32_t second = Box(0, 0, 0, 300, 300, 0, FRAME_STYLE_MODAL);
    FrameDestroy(first);
    EXPECT_EQ(FrameGetModalCount(), 1u);
    EXPECT_EQ(FrameGetFocus(), m_focus) << "the first dialog's saved focus";
    FrameDestroy(second);
    EXPECT_EQ(FrameGetFocus(), 0u) << "the second saved the focus inside the first, now dead";
}

TEST_F(FrameKeyboardTest, KeyCodesOutsideTheTableReachNobody) {
    // The focus takes unclaimed keys, yet these codes reach neither it nor the listener, on press
    // or on release.
    for (uint32_t code : {113u, 200u, 0xFFFFFFFFu}) {
        Key(EVENT_KEY_DOWN, code);
        Key(EVENT_KEY_UP, code);
    }
    FrameKeyRecord shortRecord{5, 0, 0, 0};
    // Here only the size is wrong: 8 bytes is less than a whole key record, so the event is
    // dropped.
    FrameDispatchInput(EVENT_KEY_DOWN, &shortRecord, 8);
    EXPECT_EQ(Downs(m_focus), 0u);
    EXPECT_TRUE(m_listener.downs.empty());
    EXPECT_TRUE(m_listener.ups.empty());
}

TEST_F(FrameKeyboardTest, AFrameThatDiesWithRegistrationsAndHeldKeysLeavesNothingBehind) {
    FrameRegisterKeyCode(m_other, 35, 0);
    // m_other now owns the held key as well as the registration, and both have to go when it is
    // destroyed.
    Key(EVENT_KEY_DOWN, 35);
    FrameDestroy(m_other);
    Key(EVENT_KEY_UP, 35);
    EXPECT_EQ(m_listener.ups, (std::vector<uint32_t>{35}));
    // The key counts as released and unregistered again, so this press is taken as a new one and
    // falls to the focus.
    Press(35);
    EXPECT_EQ(Downs(m_focus), 1u);
}

}  // namespace

namespace {

TEST_F(FrameKeyboardTest, InputMethodEventsReachTheFocusWithTheirRecordsChecked) {
    FrameImeCompositionRecord composition{};
    bool gotComposition = false;
    // The text is checked while the message is being handled, so the test does not depend on it
    // staying readable after the dispatch.
    Hook([&](const FrameMsgHeader* hdr, void* in, void*, int cls) {
        if (cls == 0 && hdr->msgId == FRAME_MSG_IME_COMPOSITION) {
            composition = *static_cast<FrameImeCompositionRecord*>(in);
            gotComposition = composition.length == 2 && composition.text[0] == u'\u3042' && composition.text[1] == u'x';
        }
        return false;
    });
    // Word 6 is the length of the text in bytes and the text itself starts at word 10. Two UTF-16
    // units make 4 bytes, so the record ends at 40 + 4 = 44, the size passed below.
    uint32_t record[12] = {1, 2, 3, 4, 5, 1, 4, 0, 0, 0};
    const char16_t text[2] = {u'\u3042', u'x'};
    std::memcpy(&record[10], text, 4);
    FrameDispatchInput(EVENT_IME_COMPOSITION, record, 44);
    EXPECT_TRUE(gotComposition);
    EXPECT_EQ(composition.attributes, nullptr) << "no bytes after the text";
    EXPECT_EQ(composition.words[4], 5u);
    // 40 + 400 is far beyond the 44 bytes passed, so the record is refused. The next one, with 12
    // bytes, ends before the text would start. The count stays at 1.
    record[6] = 400;  // a text that runs past the record
    FrameDispatchInput(EVENT_IME_COMPOSITION, record, 44);
    FrameDispatchInput(EVENT_IME_COMPOSITION, record, 12);
    EXPECT_EQ(Count(m_focus, FRAME_MSG_IME_COMPOSITION), 1u);

    const uint32_t reading[4] = {0, 0, 0, 0};
    FrameDispatchInput(EVENT_IME_READING, reading, sizeof(reading));
    EXPECT_EQ(Count(m_focus, FRAME_MSG_IME_READING_CLOSE), 1u) << "word 1 zero closes the reading window";

    FrameSubscribeMsg(m_other, FRAME_MSG_IME_STATUS_CHANGED);
    const uint32_t status[3] = {0, 7, 2};
    FrameDispatchInput(EVENT_IME_STATE, status, sizeof(status));
    // The same state a second time: the focus is told again, but the subscriber of the change
    // message is not.
    FrameDispatchInput(EVENT_IME_STATE, status, sizeof(status));
    EXPECT_EQ(Count(m_focus, FRAME_MSG_IME_STATUS), 2u);
    EXPECT_EQ(Count(m_other, FRAME_MSG_IME_STATUS_CHANGED), 1u) << "only a change is broadcast";
}

}  // namespace
