// The auto-complete edit box: candidate generations, completion in place,
// Up and Down through the shown candidates and activation of an item.

#include <string>
#include <vector>

#include "Engine/Controls/CtlEditAutoComplete.h"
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
        TArray<uint32_t> codes;
        CtlAutoCompleteListGetShown(ListOf(box), &codes);
        for (uint32_t code : codes) {
            TArray<char16_t> text;
            CtlTextSelectableGetText(CtlAutoCompleteListGetItem(ListOf(box), code), &text);
            out.emplace_back(text.Data());
        }
        return out;
    }
};

TEST_F(CtlEditAutoCompleteTest, ATypedPrefixCompletesToTheFirstShownCandidate) {
    const uint32_t box = AutoBox();
    SetCandidates(box, {u"apricot", u"banana", u"apple"});
    FrameSetFocus(box);
    Type(box, u"a");
    ASSERT_NE(ListOf(box), 0u);
    EXPECT_EQ(Shown(box), (std::vector<std::u16string>{u"apple", u"apricot"}));  // natural order
    EXPECT_EQ(Text(box), u"apple");
    Type(box, u"P");  // replaces the selected completion; matching ignores case
    EXPECT_EQ(Text(box), u"apple");  // the candidate's own text
    Key(box, CTL_KEY_BACKSPACE);  // takes the completion away
    EXPECT_EQ(Text(box), u"ap");
    EXPECT_EQ(CtlAutoCompleteListGetSelection(ListOf(box)), -1);

    Key(box, CTL_KEY_DOWN);
    EXPECT_EQ(Text(box), u"apple");
    Key(box, CTL_KEY_DOWN);
    EXPECT_EQ(Text(box), u"apricot");
    Key(box, CTL_KEY_DOWN);  // past the last: the typed text comes back
    EXPECT_EQ(Text(box), u"ap");
    EXPECT_EQ(CtlAutoCompleteListGetSelection(ListOf(box)), -1);
    Key(box, CTL_KEY_UP);
    EXPECT_EQ(Text(box), u"apricot");

    // Activating an item (on release) takes its text whole and closes the list.
    FrameMouseRecord click{0, 0, 1, 1, 1, 1, 0};
    const uint32_t banana = CtlAutoCompleteListGetItem(ListOf(box), 1);
    Send(banana, FRAME_MSG_MOUSE_DOWN, &click);
    Send(banana, FRAME_MSG_MOUSE_UP, &click);
    EXPECT_EQ(Text(box), u"banana");
    EXPECT_EQ(ListOf(box), 0u);
}

TEST_F(CtlEditAutoCompleteTest, CandidatesKeepTheirItemsAcrossSetsAndLoseThemWhenMissing) {
    const uint32_t box = AutoBox(CTL_EDIT_AUTO_COMPLETE_STYLE_SHOW_ALL);
    SetCandidates(box, {u"one", u"two", u""});
    FrameSetFocus(box);  // the list opens with everything
    ASSERT_NE(ListOf(box), 0u);
    EXPECT_EQ(Shown(box), (std::vector<std::u16string>{u"one", u"two"}));
    const uint32_t one = CtlAutoCompleteListGetItem(ListOf(box), 0);
    SetCandidates(box, {u"one", u"three"});
    EXPECT_EQ(CtlAutoCompleteListGetItem(ListOf(box), 0), one);  // same id, same item
    EXPECT_EQ(CtlAutoCompleteListGetItem(ListOf(box), 1), 0u);   // "two" is gone
    EXPECT_NE(CtlAutoCompleteListGetItem(ListOf(box), 2), 0u);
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
    const uint32_t item = CtlAutoCompleteListGetItem(ListOf(box), 0);
    EXPECT_TRUE(FrameIsVisible(item));
    GrModel* const* models = nullptr;
    EXPECT_GT(FrameGetContentModels(item, 6, &models), 0u);
}

}  // namespace
