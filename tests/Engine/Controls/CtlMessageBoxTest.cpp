// The message box: button configurations, presses that close it or not,
// a parent that destroys it while it notifies, and Ctrl+C.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Services/Clipboard/Clipboard.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

// Drives a message box through the frame system and checks what its parent hears. DialogProc sits
// above the box's own procedure and counts close requests in g_closeRequests, while the fixture's
// recording parent gathers notifications in g_ctlNotices. A test makes a box with MakeBox, presses
// keys or clicks child buttons, then compares Ids() and the close count with what the style flags
// promise. Both records are globals, so SetUp resets them before a test and Ids() empties the
// notices as it reads them.
constexpr uint32_t OK = CTL_MESSAGE_BOX_STYLE_BTN_OK, CANCEL = CTL_MESSAGE_BOX_STYLE_BTN_CANCEL,
                   ALT = CTL_MESSAGE_BOX_STYLE_BTN_ALT;
constexpr uint32_t KEY_ENTER = 20, KEY_ESCAPE = 9;

uint32_t g_closeRequests;

// The box as the game's dialogs use it: the dialog's own procedure above
// CtlMessageBoxProc, counting close requests.
void DialogProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Naming the base procedure here puts the message box underneath, so what FrameDefaultProc
    // passes on below can reach it.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        *static_cast<FrameClassQuery*>(in)->baseProc = CtlMessageBoxProc;
        return;
    }
    if (hdr->msgId == FRAME_MSG_CLOSE)
        ++g_closeRequests;
    // A close request is forwarded after being counted, so the box still closes as it would
    // without the counter.
    FrameDefaultProc(hdr, in, out);
}

class CtlMessageBoxTest : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();
        g_closeRequests = 0;
    }
    uint32_t MakeBox(uint32_t styles) {
        const uint32_t box = FrameCreate(m_parent, styles, 0, DialogProc, nullptr);
        // The tests also ask for unsupported configurations, where creation asserts, so the box is
        // placed only if a valid frame came back.
        if (FrameIsValid(box)) {
            FrameSetPosSize(box, Coord2f{200, 200}, Coord2f{400, 200});
            Update();
        }
        return box;
    }
    // Returns the control notifications heard since the last call, in order, and clears the
    // record, so a second call sees only newer ones.
    std::vector<uint32_t> Ids() {
        std::vector<uint32_t> ids;
        for (const CtlTestNotice& n : g_ctlNotices)
            if (n.id >= FRAME_NOTIFY_EX)  // the frame system's own close and destroying notices aside
                ids.push_back(n.id);
        g_ctlNotices.clear();
        return ids;
    }
};

TEST_F(CtlMessageBoxTest, EachSupportedConfigurationMakesItsButtons) {
    struct Case {
        uint32_t styles;
        std::vector<std::pair<uint32_t, uint32_t>> buttons;  // child code, key styles
    };
    // Serves both as the style of a lone button and as the mask below: FrameTestStyles returns the
    // masked bits, so an expected 0 means that the button has neither key style.
    constexpr uint32_t BOTH = CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_CANCEL;
    const Case cases[] = {
        {OK, {{2, BOTH}}},
        {CANCEL, {{3, BOTH}}},
        {OK | CANCEL, {{2, 0}, {3, CTL_BTN_STYLE_CANCEL}}},
        {OK | CANCEL | ALT, {{2, 0}, {5, 0}, {3, CTL_BTN_STYLE_CANCEL}}},
    };
    for (const Case& c : cases) {
        // The check box is added to each configuration to show that it does not alter the set of
        // closing buttons.
        const uint32_t box = MakeBox(c.styles | CTL_MESSAGE_BOX_STYLE_BTN_CHECK);
        for (const auto& [code, keys] : c.buttons) {
            const uint32_t button = FrameGetChild(box, code);
            ASSERT_TRUE(button) << c.styles << " " << code;
            EXPECT_EQ(FrameTestStyles(button, BOTH), keys) << c.styles << " " << code;
        }
        unsigned count = 0;
        // Counting the three possible button codes catches a button that should not be there,
        // which the lookups above would miss.
        for (uint32_t code : {2u, 3u, 5u})
            count += FrameGetChild(box, code) != 0;
        EXPECT_EQ(count, c.buttons.size());
        EXPECT_TRUE(FrameTestStyles(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_CHECK), CTL_BTN_STYLE_CHECK));
        EXPECT_TRUE(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_TEXT));
        EXPECT_FALSE(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_ICON));
        // The box has little to show here, so this checks its minimum size of 330 by 130.
        const Coord2f size = FrameMeasure(box, Coord2f{0, 0});
        EXPECT_GE(size.x, 330);
        EXPECT_GE(size.y, 130);
        FrameDestroy(box);
    }
    // Alt needs both OK and Cancel beside it, and a box with no button at all is refused too.
    EXPECT_ASSERTION(MakeBox(OK | ALT), "Button configuration not supported.");
    EXPECT_ASSERTION(MakeBox(0), "Button configuration not supported.");
}

TEST_F(CtlMessageBoxTest, OkAloneTakesEnterAndEscapeAndThePressClosesTheBox) {
    for (const uint32_t key : {KEY_ENTER, KEY_ESCAPE}) {
        g_closeRequests = 0;
        const uint32_t box = MakeBox(OK);
        Press(key);
        EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_MESSAGE_BOX_NOTIFY_OK})) << key;
        EXPECT_EQ(g_closeRequests, 1u) << key;
        // Destruction may still be under way when the press returns, so a box that is either gone
        // or being destroyed counts as closed.
        EXPECT_FALSE(FrameIsValid(box) && !FrameIsDestroying(box)) << key;
    }
    // Cancel and Alt of a three-button box.
    const uint32_t box = MakeBox(OK | CANCEL | ALT | CTL_MESSAGE_BOX_STYLE_NO_CLOSE);
    // Alt carries neither key style, so it is clicked by message. The no-close style keeps the box
    // alive for the Escape that follows.
    FrameSendMsg(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_ALT), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    Press(KEY_ESCAPE);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_MESSAGE_BOX_NOTIFY_ALT, CTL_MESSAGE_BOX_NOTIFY_CANCEL}));
}

TEST_F(CtlMessageBoxTest, WithNoCloseEveryPressNotifiesAndTheButtonsStayEnabled) {
    const uint32_t box = MakeBox(OK | CTL_MESSAGE_BOX_STYLE_NO_CLOSE | CTL_MESSAGE_BOX_STYLE_BTN_CHECK);
    Press(KEY_ENTER);
    // The second press gives a second notice only if the first left both the box and its button
    // usable.
    Press(KEY_ENTER);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_MESSAGE_BOX_NOTIFY_OK, CTL_MESSAGE_BOX_NOTIFY_OK}));
    EXPECT_EQ(g_closeRequests, 0u);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_OK)));
    // The check box tells the parent its state and the box answers for it.
    FrameSendMsg(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_CHECK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    const auto checks = CtlTestNoticesOf(CTL_MESSAGE_BOX_NOTIFY_CHECK);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].value, 1u);
    uint32_t checked = 0;
    FrameSendMsg(box, CTL_MESSAGE_BOX_MSG_IS_CHECKED, nullptr, &checked);
    EXPECT_EQ(checked, 1u);
    // A box made without the check style has no state to report, so asking for it asserts instead
    // of answering 0.
    const uint32_t plain = MakeBox(OK);
    EXPECT_ASSERTION(FrameSendMsg(plain, CTL_MESSAGE_BOX_MSG_IS_CHECKED, nullptr, &checked),
                     "FrameTestStyles(frameId, CTL_MESSAGE_BOX_STYLE_BTN_CHECK)");
}

TEST_F(CtlMessageBoxTest, AParentThatDestroysTheBoxInItsHandlerLeavesNoCloseRequest) {
    const uint32_t box = MakeBox(OK | CANCEL);
    // The recording parent stores the notice before it runs this hook, so the Cancel notice is
    // still there to compare although its sender is destroyed inside the call.
    g_ctlOnNotice = [](const FrameNotifyRecord& r) { FrameDestroy(r.frameId); };
    Press(KEY_ESCAPE);
    g_ctlOnNotice = nullptr;
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_MESSAGE_BOX_NOTIFY_CANCEL}));
    // The box must notice after notifying that it is gone; a close request sent regardless would
    // be counted here.
    EXPECT_EQ(g_closeRequests, 0u);
    EXPECT_FALSE(FrameIsValid(box) && !FrameIsDestroying(box));
}

TEST_F(CtlMessageBoxTest, ALongTextWrapsAtThreeHundredSixtyOrFiveHundredSixtyUnits) {
    std::u16string text;
    for (int i = 0; i < 120; ++i)
        text += u"word ";
    // The text is 600 characters, too long for one line at either width, so the measured width
    // shows which limit applied.
    for (const uint32_t wide : {0u, static_cast<uint32_t>(CTL_MESSAGE_BOX_STYLE_WIDE)}) {
        const uint32_t box = MakeBox(OK | wide);
        CtlTextSetRawText(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_TEXT), text.c_str());
        const Coord2f size = FrameMeasure(box, Coord2f{0, 0});
        EXPECT_LE(size.x, wide ? 560 : 360) << wide;
        // The lower bounds matter as much as the limits: above 330 the text has widened the box
        // past its minimum, and above 360 the wide style has gone past the ordinary limit.
        EXPECT_GT(size.x, wide ? 360 : 330) << wide;
        EXPECT_GT(size.y, 130) << wide;  // several lines above the buttons
        FrameDestroy(box);
    }
}

TEST_F(CtlMessageBoxTest, CtrlCCopiesTheTextAndCtrlShiftCCopiesNothing) {
    const uint32_t box = MakeBox(OK);
    CtlTextSetRawText(FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_TEXT), u"Discard the item?");
    // Known contents make "copies nothing" testable: the Ctrl+Shift+C press has to leave this text
    // in place, so it comes before the press that overwrites it.
    ClipboardSetText(u"before");
    Press('C', 0x2 | 0x4);  // Ctrl+Shift+C
    TArray<char16_t> text;
    ClipboardGetText(64, &text);
    EXPECT_EQ(std::u16string(text.Data()), u"before");
    Press('C', 0x2);
    // Emptied so that the last check cannot pass or fail on what the first read left behind.
    text.SetCount(0);
    ClipboardGetText(64, &text);
    EXPECT_EQ(std::u16string(text.Data()), u"Discard the item?");
}

// Runs on the coded-text fixture, which sets up the text source. MakeBox belongs to the other
// fixture, so the box is created and placed by hand.
TEST_F(CtlCodedTextTest, TheMessageBoxShowsItsCodedTextOnceDecoded) {
    m_strings.Set(0, 12, u"Leave the party?");
    const uint32_t box = FrameCreate(m_parent, OK, 0, DialogProc, nullptr);
    FrameSetPosSize(box, Coord2f{200, 200}, Coord2f{400, 200});
    const std::u16string coded = Coded(u"{12}");
    // The message takes a plain void pointer, hence the cast. The coded text refers to string 12,
    // set above.
    FrameSendMsg(box, CTL_MESSAGE_BOX_MSG_SET_TEXT, const_cast<char16_t*>(coded.c_str()), nullptr);
    const uint32_t text = FrameGetChild(box, CTL_MESSAGE_BOX_CHILD_TEXT);
    // Decoding is not immediate: the text engine has to advance and the frames update before the
    // child holds the final string.
    Decode();
    EXPECT_TRUE(FrameHasClass(text, CtlTextProc));
    TArray<char16_t> decoded;
    CtlTextGetDecodedText(text, &decoded);
    EXPECT_EQ(std::u16string(decoded.Data()), u"Leave the party?");
    EXPECT_GT(FrameGetSize(text).x, 0);
}

}  // namespace
