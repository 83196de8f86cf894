// The button: check states, radio groups, the mouse and mnemonics.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Controls/CtlMsg.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

// Drives plain buttons in two ways, by sending the click message directly and by simulated mouse
// and key input, and checks the notices their parent receives along with the state the button
// reports. The notices gather in the shared g_ctlNotices, which Ids reads and empties, so each
// expectation covers just the steps since the last one. Tests that only set up state through
// CtlBtnSetChecked clear the list themselves before they click. Coded labels use another fixture,
// since their text has to be decoded before a mnemonic exists.
class CtlBtnTest : public CtlTest {
protected:
    // Every button is 80 by 30 at height 100, so only x keeps two of them apart. The update puts
    // the new position into effect before a test aims the mouse at it.
    uint32_t MakeBtn(uint32_t styles, float x = 100, uint32_t code = 0) {
        const uint32_t btn = FrameCreate(m_parent, styles, code, CtlBtnPlainProc, nullptr);
        FrameSetPosSize(btn, Coord2f{x, 100}, Coord2f{80, 30});
        Update();
        return btn;
    }
    // Goes straight to the button, without the mouse, so it also reaches a disabled or held button
    // and shows that the button itself refuses.
    static void Click(uint32_t btn) { FrameSendMsg(btn, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    // Empties the list as it reads it: a second call with nothing in between returns no ids.
    std::vector<uint32_t> Ids() {
        std::vector<uint32_t> ids;
        for (const CtlTestNotice& n : g_ctlNotices)
            ids.push_back(n.id);
        g_ctlNotices.clear();
        return ids;
    }
};

TEST_F(CtlBtnTest, AThreeStateBoxCyclesCheckedCheckedOffUnchecked) {
    const uint32_t box = MakeBtn(CTL_BTN_STYLE_CHECK_TRI);
    Click(box);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_BTN_NOTIFY_CHECKED, CTL_BTN_NOTIFY_CLICKED}));
    EXPECT_TRUE(CtlBtnIsChecked(box));
    Click(box);
    // Checked off is a state of its own: the box no longer counts as checked, yet it is not
    // unchecked until the third click. In each step the state's notice comes before the clicked
    // one.
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_BTN_NOTIFY_CHECKED_OFF, CTL_BTN_NOTIFY_CLICKED}));
    EXPECT_FALSE(CtlBtnIsChecked(box));
    EXPECT_TRUE(CtlBtnIsCheckedOff(box));
    Click(box);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_BTN_NOTIFY_UNCHECKED, CTL_BTN_NOTIFY_CLICKED}));
    EXPECT_FALSE(CtlBtnIsCheckedOff(box));
    const uint32_t check = MakeBtn(CTL_BTN_STYLE_CHECK, 200);
    Click(check);
    Click(check);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_BTN_NOTIFY_CHECKED, CTL_BTN_NOTIFY_CLICKED, CTL_BTN_NOTIFY_UNCHECKED,
                                            CTL_BTN_NOTIFY_CLICKED}));
    FrameEnable(check, false);
    Click(check);
    EXPECT_TRUE(Ids().empty());  // a disabled button does nothing
}

TEST_F(CtlBtnTest, RadioGroupsEndAtTheNextGroupButtonAndPassOverOtherFrames) {
    // r0 (group) r1 [other frame] r2 r3 (group) r4
    const uint32_t r0 = MakeBtn(CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP, 0);
    const uint32_t r1 = MakeBtn(CTL_BTN_STYLE_RADIO, 100);
    // This frame is not a button. The search for the members of a group has to step over it, or r2
    // would never reach r0 and r1.
    FrameCreate(m_parent, 0, 0, CtlTestItemProc, nullptr);
    const uint32_t r2 = MakeBtn(CTL_BTN_STYLE_RADIO, 200);
    const uint32_t r3 = MakeBtn(CTL_BTN_STYLE_RADIO | CTL_BTN_STYLE_GROUP, 300);
    const uint32_t r4 = MakeBtn(CTL_BTN_STYLE_RADIO, 400);
    // Setting the state directly does not clear the rest of the group, as r3 and r4 both stay
    // checked. That allows a starting point with every other radio checked, where each one a click
    // clears can be seen.
    CtlBtnSetChecked(r0, true);
    CtlBtnSetChecked(r1, true);
    CtlBtnSetChecked(r3, true);
    CtlBtnSetChecked(r4, true);
    g_ctlNotices.clear();
    // The group of r2 runs back to r0, which carries the group style, and ends before r3, which
    // starts the next. So r0 and r1 are cleared, while r3 and r4 keep their check.
    Click(r2);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_BTN_NOTIFY_CHECKED, CTL_BTN_NOTIFY_CLICKED}));
    EXPECT_FALSE(CtlBtnIsChecked(r0));
    EXPECT_FALSE(CtlBtnIsChecked(r1));
    EXPECT_TRUE(CtlBtnIsChecked(r2));
    EXPECT_TRUE(CtlBtnIsChecked(r3));
    EXPECT_TRUE(CtlBtnIsChecked(r4));
    // A checked radio clicked again only clicks, and still clears its group.
    CtlBtnSetChecked(r1, true);
    g_ctlNotices.clear();
    Click(r2);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_BTN_NOTIFY_CLICKED}));
    EXPECT_FALSE(CtlBtnIsChecked(r1));
    Click(r3);  // the group starting at r3 goes on to r4
    EXPECT_FALSE(CtlBtnIsChecked(r4));
    EXPECT_TRUE(CtlBtnIsChecked(r2));
}

TEST_F(CtlBtnTest, APressDraggedOutDoesNotClickUnlessItComesBackBeforeTheRelease) {
    const uint32_t btn = MakeBtn(0);
    // The button covers x 100 to 180 and y 100 to 130, so (120, 110) is on it and (400, 400) well
    // outside.
    MoveTo(120, 110);
    Down(0, 120, 110);
    EXPECT_TRUE(CtlBtnIsPushed(btn));
    Click(btn);  // held: the click message does nothing
    EXPECT_TRUE(Ids().empty());
    MoveTo(400, 400);
    EXPECT_FALSE(CtlBtnIsPushed(btn));
    Up(0, 400, 400);
    EXPECT_TRUE(Ids().empty());

    MoveTo(120, 110);
    Down(0, 120, 110);
    // Leaving does not end the press: coming back with the button still held pushes it again, and
    // the release then clicks.
    MoveTo(400, 400);
    MoveTo(130, 115);
    EXPECT_TRUE(CtlBtnIsPushed(btn));
    Up(0, 130, 115);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_BTN_NOTIFY_CLICKED}));
    EXPECT_FALSE(CtlBtnIsPushed(btn));

    const uint32_t early = MakeBtn(CTL_BTN_STYLE_CLICK_ON_PRESS, 300);
    MoveTo(320, 110);
    Down(0, 320, 110);
    // With this style the click is sent by the press, so the release below must add nothing.
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_BTN_NOTIFY_CLICKED}));
    Up(0, 320, 110);
    EXPECT_TRUE(Ids().empty());
    (void)early;
}

TEST_F(CtlBtnTest, TheMnemonicIsTheCharacterAfterTheFirstUnderscore) {
    struct Case {
        const char16_t* label;
        uint32_t key;
    };
    // The key is the upper-case form of the character. In "x_y_z" only the first underscore
    // counts, and in "a_+b" the character after it is no letter or digit, which gives 0 as for a
    // label without an underscore.
    const Case cases[] = {{u"_save", 'S'}, {u"Slot _1", '1'}, {u"Plain", 0}, {u"a_+b", 0}, {u"x_y_z", 'Y'}};
    for (const Case& c : cases)
        EXPECT_EQ(CtlBtnMnemonicKey(c.label), c.key) << static_cast<char>(c.label[0]);

    const uint32_t btn = MakeBtn(0);
    CtlBtnSetDecodedText(btn, u"_save");
    Press('S', 0x1);  // Alt+S
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{CTL_BTN_NOTIFY_CLICKED}));
    TArray<char16_t> text;
    FrameSendMsg(btn, CTL_BTN_MSG_GET_DECODED_TEXT, nullptr, &text);
    // The decoded text keeps its underscore; the mnemonic is read from it, not cut out of it.
    EXPECT_EQ(std::u16string(text.Data()), u"_save");
    CtlBtnSetDecodedText(btn, u"Plain");  // the old mnemonic goes
    Press('S', 0x1);
    EXPECT_TRUE(Ids().empty());
    uint32_t label = 0;
    FrameSendMsg(btn, CTL_BTN_MSG_GET_LABEL, nullptr, &label);
    EXPECT_NE(label, 0u);
}

TEST_F(CtlCodedTextTest, ACodedButtonLabelTakesItsMnemonicOnceDecodedAndAgainAfterALanguageChange) {
    // String 10 exists in languages 0 and 2, and the coded label refers to it by number, so one
    // label can give either text.
    m_strings.Set(0, 10, u"_Open");
    m_strings.Set(2, 10, u"_Ouvrir");
    const uint32_t btn = FrameCreate(m_parent, 0, 0, CtlBtnPlainProc, nullptr);
    FrameSetPosSize(btn, Coord2f{100, 100}, Coord2f{80, 30});
    const std::u16string coded = Coded(u"{10}");
    CtlBtnSetText(btn, TextCoded(coded.c_str()));
    Decode();
    TArray<char16_t> text;
    FrameSendMsg(btn, CTL_BTN_MSG_GET_DECODED_TEXT, nullptr, &text);
    EXPECT_EQ(std::u16string(text.Data()), u"_Open");
    Press('O', 0x1);
    // These notices are not cleared in this test, so the count goes from 1 here to 2 after the
    // second key press.
    EXPECT_EQ(CtlTestNoticesOf(CTL_BTN_NOTIFY_CLICKED).size(), 1u);
    uint32_t label = 0;
    FrameSendMsg(btn, CTL_BTN_MSG_GET_LABEL, nullptr, &label);
    EXPECT_TRUE(FrameHasClass(label, CtlTextProc));
    TArray<char16_t> shown;
    CtlTextGetDecodedText(label, &shown);
    EXPECT_EQ(std::u16string(shown.Data()), u"_Open");
    // Another language: decoded again, with the new text's mnemonic.
    TextSetLanguage(2);
    FrameSetLanguage(2, 1);
    Decode();
    FrameSendMsg(btn, CTL_BTN_MSG_GET_DECODED_TEXT, nullptr, &text);
    EXPECT_EQ(std::u16string(text.Data()), u"_Ouvrir");
    Press('O', 0x1);
    EXPECT_EQ(CtlTestNoticesOf(CTL_BTN_NOTIFY_CLICKED).size(), 2u);
    CtlTextGetDecodedText(label, &shown);  // the label follows the language too
    EXPECT_EQ(std::u16string(shown.Data()), u"_Ouvrir");
}

TEST_F(CtlBtnTest, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
    // The child codes 1 and 2 are what tells the two buttons apart in the notices.
    const uint32_t ok = MakeBtn(CTL_BTN_STYLE_DEFAULT, 100, 1);
    const uint32_t cancel = MakeBtn(CTL_BTN_STYLE_CANCEL, 200, 2);
    Press(20);
    ASSERT_EQ(g_ctlNotices.size(), 1u);
    EXPECT_EQ(g_ctlNotices[0].childCode, FrameGetChildCode(ok));
    g_ctlNotices.clear();
    Press(9);
    ASSERT_EQ(g_ctlNotices.size(), 1u);
    EXPECT_EQ(g_ctlNotices[0].childCode, FrameGetChildCode(cancel));
    // The plain look: at least 4.5 lines wide, plus 6 each way.
    const Coord2f size = FrameMeasure(ok, Coord2f{0, 0});
    // Taking 6 from the height leaves one line. With a line of 20 the height is 26, and the width
    // must be at least 4.5 * 20 + 6 = 96.
    EXPECT_GE(size.x, 4.5f * (size.y - 6) + 6);
}

}  // namespace
