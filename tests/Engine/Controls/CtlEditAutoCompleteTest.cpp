// The auto-complete edit box: candidate generations, completion in place,
// Up and Down through the shown candidates and activation of an item.

#include <string>
#include <vector>

#include "Engine/Controls/CtlEditAutoComplete.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Controls/CtlText.h"
#include "tests/Engine/Controls/CtlEditTestSupport.h"

namespace {

class CtlEditAutoCompleteTest : public CtlEditTest {
protected:
    uint32_t AutoBox(uint32_t styles = 0) {
        const uint32_t box = FrameCreate(m_parent, styles, 1, CtlEditAutoCompleteProc, nullptr);
        FrameSetPosSize(box, Coord2f{10, 400}, Coord2f{300, 24});
        return box;
    }
    static void SetCandidates(uint32_t box, std::vector<std::u16string> strings) {
        TArray<char16_t> all;
        for (const std::u16string& s : strings) {
            for (char16_t ch : s)
                all.Add(ch);
            all.Add(0);
        }
        CtlEditAutoCompleteSetCandidates(box, all);
    }
    static uint32_t ListOf(uint32_t box) { return FrameGetChild(box, CTL_EDIT_AUTO_COMPLETE_CHILD_LIST); }
    static std::vector<std::u16string> Shown(uint32_t box) {
        std::vector<std::u16string> out;
        uint32_t code = 0;
        uint32_t item = 0;
        CtlFrameListGetRelatedShownItem(ListOf(box), CTL_FRAME_LIST_FIRST, 0, &item, &code);
        while (item) {
            TArray<char16_t> text;
            CtlTextSelectableGetText(item, &text);
            out.emplace_back(text.Data());
            CtlFrameListGetRelatedShownItem(ListOf(box), CTL_FRAME_LIST_AFTER, code, &item, &code);
        }
        return out;
    }
    static uint32_t Item(uint32_t box, uint32_t code) { return CtlFrameListGetItemFrameId(ListOf(box), code); }
    static bool HasSelection(uint32_t box) {
        uint32_t code = 0;
        return CtlFrameListGetSelection(ListOf(box), &code);
    }
};

TEST_F(CtlEditAutoCompleteTest, ATypedPrefixCompletesToTheFirstShownCandidate) {
    const uint32_t box = AutoBox();
    SetCandidates(box, {u"apricot", u"banana", u"apple"});
    FrameSetFocus(box);
    Type(box, u"a");
    ASSERT_NE(ListOf(box), 0u);
    EXPECT_TRUE(FrameHasClass(ListOf(box), CtlViewBaseProc));
    EXPECT_TRUE(FrameHasClass(CtlViewGetPageFrame(ListOf(box)), CtlFrameListSelectProc));
    EXPECT_EQ(Shown(box), (std::vector<std::u16string>{u"apple", u"apricot"}));  // natural order
    EXPECT_EQ(Text(box), u"apple");
    Type(box, u"P");  // replaces the selected completion; matching ignores case
    EXPECT_EQ(Text(box), u"apple");  // the candidate's own text
    Key(box, CTL_KEY_BACKSPACE);  // takes the completion away
    EXPECT_EQ(Text(box), u"ap");
    EXPECT_FALSE(HasSelection(box));

    Key(box, CTL_KEY_DOWN);
    EXPECT_EQ(Text(box), u"apple");
    Key(box, CTL_KEY_DOWN);
    EXPECT_EQ(Text(box), u"apricot");
    Key(box, CTL_KEY_DOWN);  // past the last: the typed text comes back
    EXPECT_EQ(Text(box), u"ap");
    EXPECT_FALSE(HasSelection(box));
    Key(box, CTL_KEY_UP);
    EXPECT_EQ(Text(box), u"apricot");

    // Activating an item (on release) takes its text whole and closes the list.
    FrameMouseRecord click{0, 0, 1, 1, 1, 1, 0};
    const uint32_t apple = Item(box, 2);
    Send(apple, FRAME_MSG_MOUSE_DOWN, &click);
    Send(apple, FRAME_MSG_MOUSE_UP, &click);
    EXPECT_EQ(Text(box), u"apple");
    EXPECT_EQ(ListOf(box), 0u);
}

TEST_F(CtlEditAutoCompleteTest, CandidatesKeepTheirItemsAcrossSetsAndLoseThemWhenMissing) {
    const uint32_t box = AutoBox(CTL_EDIT_AUTO_COMPLETE_STYLE_SHOW_ALL);
    SetCandidates(box, {u"one", u"two", u""});
    FrameSetFocus(box);  // the list opens with everything
    ASSERT_NE(ListOf(box), 0u);
    EXPECT_EQ(Shown(box), (std::vector<std::u16string>{u"one", u"two"}));
    const uint32_t one = Item(box, 0);
    SetCandidates(box, {u"one", u"three"});
    EXPECT_EQ(Item(box, 0), one);  // same id, same item
    EXPECT_EQ(Item(box, 1), 0u);   // "two" is gone
    EXPECT_NE(Item(box, 2), 0u);
    FrameKillFocus(box);
    EXPECT_EQ(ListOf(box), 0u);
    // Up and Down are the box's even without a list.
    g_ctlNotified.clear();
    Key(box, CTL_KEY_DOWN);
    EXPECT_TRUE(g_ctlNotified.empty());
}

}  // namespace

namespace {

TEST_F(CtlEditAutoCompleteTest, TheShownCandidatesDraw) {
    const uint32_t box = AutoBox();
    SetCandidates(box, {u"apple", u"apricot"});
    FrameSetFocus(box);
    Type(box, u"a");
    FrameUpdate(0, 0, 0);
    FrameUpdate(0, 0, 0);
    const uint32_t item = Item(box, 0);
    EXPECT_TRUE(FrameIsVisible(item));
    GrModel* const* models = nullptr;
    EXPECT_GT(FrameGetContentModels(item, 6, &models), 0u);
}

}  // namespace

namespace {

TEST_F(CtlEditAutoCompleteTest, ItemsStandInNaturalOrderAndTheViewScrollsTheSelectionIntoSight) {
    const uint32_t box = AutoBox();
    std::vector<std::u16string> strings;
    for (int i = 12; i >= 1; --i)
        strings.push_back(u"item" + std::u16string(i >= 10 ? 1 : 0, u'1') + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    SetCandidates(box, strings);
    FrameSetFocus(box);
    Type(box, u"i");
    FrameUpdate(0, 0, 0);
    const std::vector<std::u16string> shown = Shown(box);
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown[0], u"item1");
    EXPECT_EQ(shown[8], u"item9");
    EXPECT_EQ(shown[9], u"item10");  // numbers compare as numbers
    const uint32_t list = ListOf(box);
    EXPECT_LE(FrameGetSize(list).y, 100.0f);  // held to the maximum height
    const CtlViewScrollData before = CtlViewGetScrollData(list);
    ASSERT_TRUE(before.exists);
    for (int i = 0; i < 12; ++i) {
        Key(box, CTL_KEY_DOWN);
        FrameUpdate(0, 0, 0);
    }
    EXPECT_EQ(Text(box), u"item12");
    for (int i = 0; i < 60; ++i)  // the bar eases to its new position
        FrameUpdate(1.0f / 60, 0, 0);
    // The last item is in sight: the bar moved away from where it started.
    const CtlViewScrollData after = CtlViewGetScrollData(list);
    EXPECT_NE(after.position, before.position);
    uint32_t code = 0;
    ASSERT_TRUE(CtlFrameListGetSelection(list, &code));
    const Rect2f item = FrameGetScreenRect(Item(box, code));
    const Rect2f view = FrameGetScreenRect(list);
    EXPECT_GE(item.y0, view.y0 - 0.5f);
    EXPECT_LE(item.y1, view.y1 + 0.5f);
}

}  // namespace
