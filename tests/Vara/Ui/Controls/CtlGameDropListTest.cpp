// The game's drop lists: where the popup opens, its height, the entry order
// by text, the hover scrolling of long labels and the fading box.

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlGameDropList.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Checks the drop list's parts from the outside in: the pure placement and text comparison
// functions by tables, then a real popup, single entries and the fading box by simulated pointer
// and time. Screen y grows upward, so "below" means smaller y. Entry labels are coded texts, which
// the fixture builds from plain ones. Tests that depend on time advance it in small steps and then
// read the scroll or fade value.
class CtlGameDropListTest : public UiCtlTest {
protected:
    // String 50 is nothing but a placeholder, so the coded result decodes to the given text alone.
    // The coded form is returned by value because the array is local; callers pass on its c_str()
    // and keep the string alive meanwhile.
    std::u16string CodedLiteral(const std::u16string& text) {
        m_strings.Set(0, 50, u"%str1%");
        TArray<char16_t> coded;
        const std::u16string z = text + u'\0';
        TextSetBufferStrWithParams(&coded, 50, {TextParam::Literal(7, TextLiteral(z.c_str()))});
        return std::u16string(coded.begin(), coded.Count());
    }
};

TEST_F(CtlGameDropListTest, ThePopupOpensWhereThereIsRoomAndIsAtLeastAsWideAsTheBox) {
    struct Case {
        // Height of the box's lower edge above the bottom of the screen, compared with the popup's
        // height: 200 still fits a popup of 200, 150 does not.
        float bottomOnScreen;
        Coord2f popup;
        Rect2f expected;
    };
    // Results are in the box's own coordinates: a popup below spans y -200 to 0, one above starts
    // at the box's top, 24.
    const Rect2f box{0, 0, 120, 24};
    const Case cases[] = {
        {400, {80, 200}, {0, -200, 120, 0}},   // room below; widened to the box
        {150, {300, 200}, {0, 24, 300, 224}},  // too close to the bottom: above, and wider to the right
        {200, {120, 200}, {0, -200, 120, 0}},  // exactly enough room
    };
    for (const Case& c : cases) {
        const Rect2f r = CtlDropListPopupPlace(box, c.popup, c.bottomOnScreen);
        EXPECT_FLOAT_EQ(r.x0, c.expected.x0) << c.bottomOnScreen;
        EXPECT_FLOAT_EQ(r.y0, c.expected.y0) << c.bottomOnScreen;
        EXPECT_FLOAT_EQ(r.x1, c.expected.x1) << c.bottomOnScreen;
        EXPECT_FLOAT_EQ(r.y1, c.expected.y1) << c.bottomOnScreen;
    }
}

TEST_F(CtlGameDropListTest, AFullPopupIsAtMost302UnitsHighAndEntriesSortByNumberValue) {
    std::vector<std::u16string> texts;
    // Added from 40 down to 1, so the insertion order is the reverse of the expected one; "Slot
    // 01" gets index 39.
    for (int i = 40; i > 0; --i)
        texts.push_back(CodedLiteral(u"Slot " + std::u16string(1, u'0' + i / 10) + std::u16string(1, u'0' + i % 10)));
    // Equal in value to "Slot 02" but without the zero. A plain character comparison would put it
    // after "Slot 19".
    texts.push_back(CodedLiteral(u"Slot 2"));
    std::vector<const char16_t*> coded;
    // Pointers are taken only once texts is complete, since growing the vector could move the
    // strings.
    for (const auto& t : texts)
        coded.push_back(t.c_str());
    // The box is 160 wide with 500 units beneath it, more than the 302 of a full popup, so the
    // popup opens below.
    const uint32_t box = CtlDropListBuildSample(m_parent, 3, Rect2f{100, 500, 260, 524}, coded.data(),
                                                static_cast<uint32_t>(coded.size()));
    Update();
    Decode();
    Click(150, 510);
    Decode();
    Update();
    ASSERT_TRUE(CtlDropListIsOpen(box));
    const uint32_t popup = FrameGetChild(box, CTL_DROP_LIST_CHILD_POPUP);
    const Coord2f size = FrameGetSize(popup);
    EXPECT_FLOAT_EQ(size.y, 302);
    EXPECT_GE(size.x, 160);
    const Rect2f screen = FrameGetScreenRect(popup);
    EXPECT_FLOAT_EQ(screen.y1, 500);  // below the box
    // The list's first items by value: "Slot 01", "Slot 02", "Slot 2", ...
    const uint32_t list = CtlViewGetPageFrame(popup);
    ASSERT_TRUE(list);
    // Items top-down by their rects.
    std::vector<std::pair<float, uint32_t>> byTop;
    // The top edge is negated so that an ascending sort puts the highest item first; the code
    // stays paired with it to find the frame.
    for (uint32_t code = 0; code < coded.size(); ++code)
        byTop.emplace_back(-CtlFrameListGetItemRect(list, code).y1, code);
    std::sort(byTop.begin(), byTop.end());
    std::vector<std::u16string> order;
    for (uint32_t i = 0; i < 3; ++i) {
        TArray<char16_t> text;
        FrameSendMsg(CtlFrameListGetItemFrameId(list, byTop[i].second), CTL_DROP_LIST_ENTRY_MSG_GET_TEXT, nullptr,
                     &text);
        // The count includes the terminator, which is dropped; the test for zero keeps an empty
        // text from wrapping to a huge length.
        order.emplace_back(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }
    EXPECT_EQ(order[0], u"Slot 01");
    // "Slot 02" and "Slot 2" tie by value, so either may come second.
    EXPECT_TRUE(order[1] == u"Slot 02" || order[1] == u"Slot 2");
}

TEST_F(CtlGameDropListTest, NaturalOrderComparesDigitRunsByValue) {
    struct Case {
        const char16_t *a, *b;
        int sign;
    };
    // Digit runs compare as numbers, so 10 follows 9 and 007 equals 7. Other characters compare by
    // code, which puts "Z" before "a", and a prefix comes before the longer text. The 20 and 21
    // digit runs exceed 64 bits.
    const Case cases[] = {
        {u"2", u"10", -1},          {u"item 10", u"item 9", 1},     {u"a", u"b", -1},
        {u"x007", u"x7", 0},        {u"v1.10", u"v1.9", 1},         {u"", u"a", -1},
        {u"99999999999999999999", u"100000000000000000000", -1},  // no overflow
        {u"abc", u"abc1", -1},      {u"Z", u"a", -1},
    };
    for (const Case& c : cases) {
        const int r = TextNaturalCompare(c.a, c.b);
        // Only the sign counts, so the result is reduced to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << Narrow(c.a) << " / " << Narrow(c.b);
        // Swapping the arguments must flip the sign, which sorting relies on for a consistent
        // order.
        const int back = TextNaturalCompare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST_F(CtlGameDropListTest, ALongLabelScrollsHalfASecondAfterThePointerEntersAndJumpsBackOnLeaving) {
    const std::u16string longText =
        CodedLiteral(u"A label much longer than the entry it sits in, so it has to slide sideways");
    const uint32_t entry = FrameCreate(m_parent, 0, 3, CtlDropListEntryProc, const_cast<char16_t*>(longText.c_str()));
    FrameSetPosSize(entry, Coord2f{100, 100}, Coord2f{100, 20});
    const std::u16string shortText = CodedLiteral(u"Ok");
    const uint32_t fits = FrameCreate(m_parent, 0, 4, CtlDropListEntryProc, const_cast<char16_t*>(shortText.c_str()));
    FrameSetPosSize(fits, Coord2f{100, 200}, Coord2f{100, 20});
    Decode();
    Update();
    MoveTo(150, 110);
    Update();
    // Still short of the half second; the next step brings the total to 0.55 and passes it.
    Step(0.4f);
    EXPECT_FLOAT_EQ(CtlDropListEntryGetScroll(entry), 0);
    Step(0.15f);  // the timer fires: scrolling starts with the next updates
    Step(0.1f);
    Step(0.1f);
    // The tolerance accepts 4.9 to 15.1: the label must have moved, without fixing exactly how
    // far.
    EXPECT_NEAR(CtlDropListEntryGetScroll(entry), 10, 5.1f);
    MoveTo(600, 600);
    Update();
    EXPECT_FLOAT_EQ(CtlDropListEntryGetScroll(entry), 0);
    MoveTo(150, 210);
    // Two seconds of hovering, well past the delay, leave a label that fits its 100 units unmoved.
    for (int i = 0; i < 10; ++i)
        Step(0.2f);
    EXPECT_FLOAT_EQ(CtlDropListEntryGetScroll(fits), 0);
    // The entry's message switch has no case for 90 and asserts on it.
    EXPECT_ASSERTION(FrameSendMsg(fits, 90, nullptr, nullptr), "No valid case for switch variable 'hdr.msgId'");
}

TEST_F(CtlGameDropListTest, TheFadingBoxStaysLitWhileOpenAfterThePointerLeaves) {
    const uint32_t box = FrameCreate(m_parent, 0, 3, CtlDropListFadeProc, nullptr);
    FrameSetPosSize(box, Coord2f{100, 100}, Coord2f{160, 24});
    Update();
    EXPECT_FLOAT_EQ(CtlDropListFadeGetValue(box), 0);
    MoveTo(150, 110);
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(CtlDropListFadeGetValue(box), 1);
    // The popup state is sent by hand, so the fade is tested without a real popup.
    FrameSendMsg(box, CTL_DROP_LIST_MSG_POPUP_STATE, CtlMsgValue(1), nullptr);
    MoveTo(600, 600);
    // A full second with the pointer away was time enough to fade, so only the open state keeps
    // the value at 1.
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(CtlDropListFadeGetValue(box), 1);
    // Closing alone must start the fade out, as the pointer has already left and sends no further
    // event.
    FrameSendMsg(box, CTL_DROP_LIST_MSG_POPUP_STATE, CtlMsgValue(0), nullptr);
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(CtlDropListFadeGetValue(box), 0);
    // The fading entries come with it.
    FrameProc entryProc = nullptr;
    // The box answers through the out pointer; entryProc starts null, so an unanswered query would
    // fail the comparison.
    FrameSendMsg(box, CTL_DROP_LIST_MSG_QUERY_ENTRY_PROC, nullptr, &entryProc);
    EXPECT_EQ(entryProc, CtlDropListEntryFadeProc);
}

}  // namespace
