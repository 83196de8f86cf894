// The edit box's input method side: activation, compositions, the
// candidate and reading windows and their records, the end of a session on
// focus loss, and the on-screen keyboard this platform lacks.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImeWindows.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "tests/Engine/Controls/CtlEditTestSupport.h"

namespace {

class CtlEditImeTest : public CtlEditTest {
protected:
    static void Status(uint32_t box, uint32_t open, uint32_t indicator) {
        uint32_t record[2] = {open, indicator};
        Send(box, FRAME_MSG_IME_STATUS, record);
    }
    static void Compose(uint32_t box, const std::u16string& text, std::vector<CtlEditImeRun> runs = {}) {
        FrameImeCompositionRecord record{};
        record.words[0] = static_cast<uint32_t>(text.size());
        record.words[1] = static_cast<uint32_t>(text.size());
        record.words[3] = text.empty() ? 0 : 1;
        record.text = text.c_str();
        record.length = static_cast<uint32_t>(text.size());
        record.attributes = runs.empty() ? nullptr : runs.data();
        record.attributeFlag = static_cast<uint32_t>(runs.size());
        Send(box, FRAME_MSG_IME_COMPOSITION, &record);
    }
    // A candidate record and the strings of its page, as the input layer packs them.
    struct Candidates {
        CtlImeCandidateHead head;
        std::u16string strings;
        FrameImeBlockRecord Record() const {
            FrameImeBlockRecord record{};
            std::memcpy(record.head, &head, sizeof head);
            record.rest = strings.empty() ? nullptr : strings.data();
            record.restBytes = static_cast<uint32_t>(strings.size() * 2);
            return record;
        }
    };
    static std::u16string Strings(unsigned count) {
        std::u16string out;
        for (unsigned i = 0; i < count; ++i)
            out += std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u'\0';
        return out;
    }
    // The candidate list a record opens on the box.
    static uint32_t Open(uint32_t box, const Candidates& c) {
        FrameImeBlockRecord record = c.Record();
        Send(box, FRAME_MSG_IME_CANDIDATES_OPEN, &record);
        return FrameGetChild(box, CTL_EDIT_CHILD_IME_CANDIDATES);
    }
    static std::u16string Label(uint32_t list) {
        char16_t label[32];
        CtlImeCandGetLabel(list, label, 32);
        return label;
    }
    static uint32_t Composing(uint32_t box) {
        uint32_t composing = 0;
        FrameSendMsg(box, CTL_EDIT_MSG_IS_COMPOSING, nullptr, &composing);
        return composing;
    }
};

TEST_F(CtlEditImeTest, ACompositionFillsTheBoxAndFocusLossEndsItInOrder) {
    const uint32_t box = Box(CTL_EDIT_STYLE_ENABLE_IME);
    FrameSetFocus(box);
    EXPECT_EQ(CtlEditGetImeTarget(), box);
    EXPECT_EQ(g_ctlImeRequests, (std::vector<uint32_t>{1}));  // activated
    Compose(box, u"ka");
    EXPECT_EQ(Text(box), u"");  // ignored while the indicator is 0
    Status(box, 1, 1);
    g_ctlNotified.clear();
    Compose(box, u"\u304B", {{0, 1, 1}});
    EXPECT_EQ(Text(box), u"\u304B");
    EXPECT_EQ(Composing(box), 1u);
    EXPECT_EQ(NotifiedIds(), (std::vector<uint32_t>{CTL_EDIT_NOTIFY_CHANGED}));

    Candidates c{{0, 25, 1, 0, 0, 9, 9, 0}, Strings(9)};
    FrameImeBlockRecord candidates = c.Record();
    Send(box, FRAME_MSG_IME_CANDIDATES_OPEN, &candidates);
    FrameImeReadingRecord reading{{1, 2, 0, 0}, u"x\0y\0", 8};
    Send(box, FRAME_MSG_IME_READING_UPDATE, &reading);
    EXPECT_NE(FrameGetChild(box, CTL_EDIT_CHILD_IME_CANDIDATES), 0u);
    EXPECT_NE(FrameGetChild(box, CTL_EDIT_CHILD_IME_READING), 0u);
    FrameUpdate(0, 0, 0);

    g_ctlImeRequests.clear();
    FrameKillFocus(box);
    EXPECT_EQ(g_ctlImeRequests, (std::vector<uint32_t>{5, 2, 0}));  // cancel, close the list, deactivate
    EXPECT_EQ(Composing(box), 0u);
    EXPECT_EQ(FrameGetChild(box, CTL_EDIT_CHILD_IME_CANDIDATES), 0u);
    EXPECT_EQ(FrameGetChild(box, CTL_EDIT_CHILD_IME_READING), 0u);
    EXPECT_EQ(CtlEditGetImeTarget(), 0u);

    // A read-only box takes no composition.
    Set(box, CTL_EDIT_MSG_SET_READ_ONLY, 1);
    Status(box, 1, 1);
    Compose(box, u"x");
    EXPECT_EQ(Text(box), u"\u304B");
}

TEST_F(CtlEditImeTest, ABoxWithoutTheStyleNeverActivatesButStillShowsTheWindows) {
    const uint32_t box = Box();
    FrameSetFocus(box);
    Candidates c{{0, 3, 1, -1, 0, 3, 3, 0}, Strings(3)};
    FrameImeBlockRecord candidates = c.Record();
    Send(box, FRAME_MSG_IME_CANDIDATES_OPEN, &candidates);
    EXPECT_NE(FrameGetChild(box, CTL_EDIT_CHILD_IME_CANDIDATES), 0u);
    FrameKillFocus(box);
    EXPECT_TRUE(g_ctlImeRequests.empty());
}

TEST_F(CtlEditImeTest, CandidateRecordsAreClampedToTheTenSlots) {
    const uint32_t box = Box(CTL_EDIT_STYLE_ENABLE_IME);
    auto shownSlots = [](uint32_t list, bool enabled) {
        unsigned n = 0;
        for (uint32_t code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code) {
            const uint32_t item = FrameGetChild(list, code);
            n += FrameIsShown(item) && (!enabled || FrameIsEnabled(item)) ? 1 : 0;
        }
        return n;
    };
    // A page size of 0 would divide the page label by zero: it counts as 1.
    uint32_t list = Open(box, {{0, 25, 1, -1, 0, 0, 0, 0}, u""});
    EXPECT_EQ(Label(list), u"1/25");
    EXPECT_EQ(shownSlots(list, false), 1u);
    EXPECT_EQ(shownSlots(list, true), 0u);  // current page size 0 disables every slot
    // One above ten is held to ten slots, strings past the record are not read.
    list = Open(box, {{0, 30, 1, 12, 10, 11, 11, 0}, Strings(3)});
    EXPECT_EQ(shownSlots(list, false), 10u);
    EXPECT_EQ(shownSlots(list, true), 10u);
    EXPECT_EQ(Label(list), u"13/30");
    EXPECT_EQ(CtlImeCandGetHighlight(list), 2);
    EXPECT_EQ(CtlImeCandGetPageStart(list), 10u);
    EXPECT_TRUE(CtlTextSelectableIsSelected(FrameGetChild(list, CHILD_CANDIDATE_FIRST + 2)));
    // Choosing an item asks the input method for that candidate, then closes the list.
    g_ctlImeRequests.clear();
    FrameMouseRecord down{0, 0, 1, 1, 1, 1, 0};
    Send(FrameGetChild(list, CHILD_CANDIDATE_FIRST + 4), FRAME_MSG_MOUSE_DOWN, &down);
    EXPECT_EQ(g_ctlImeRequests, (std::vector<uint32_t>{3, 2}));
    Send(box, FRAME_MSG_IME_CANDIDATES_CLOSE, nullptr);
    EXPECT_EQ(FrameGetChild(box, CTL_EDIT_CHILD_IME_CANDIDATES), 0u);

    // A reading record of 25 strings shows the first 20.
    const std::u16string many = Strings(25);
    FrameImeReadingRecord reading{{0, 25, 0, 0}, many.data(), static_cast<uint32_t>(many.size() * 2)};
    Send(box, FRAME_MSG_IME_READING_UPDATE, &reading);
    EXPECT_EQ(CtlImeReadingGetCount(FrameGetChild(box, CTL_EDIT_CHILD_IME_READING)), 20u);
    FrameUpdate(0, 0, 0);
}

TEST_F(CtlEditImeTest, PageButtonsArePlainButtonsAndAVerticalListScrollsByItsBar) {
    const uint32_t box = Box(CTL_EDIT_STYLE_ENABLE_IME);
    // Horizontal with a selection: "<" and ">" are plain buttons with literal labels.
    uint32_t list = Open(box, {{0, 30, 1, 12, 10, 5, 5, 0}, Strings(5)});
    for (const auto& [code, label] : {std::pair{CTL_IME_CAND_CHILD_NEXT, u">"}, std::pair{CTL_IME_CAND_CHILD_PREV, u"<"}}) {
        const uint32_t button = FrameGetChild(list, code);
        ASSERT_TRUE(button && FrameHasClass(button, CtlBtnPlainProc));
        EXPECT_TRUE(FrameIsShown(button));
        TArray<char16_t> text;
        FrameSendMsg(button, CTL_BTN_MSG_GET_DECODED_TEXT, nullptr, &text);
        EXPECT_EQ(std::u16string(text.Data()), label);
    }
    EXPECT_FALSE(FrameIsShown(FrameGetChild(list, CTL_IME_CAND_CHILD_SCROLL)));

    // Vertical with a selection: the bar over all candidates, a page a page.
    list = Open(box, {{1, 30, 1, 12, 10, 5, 5, 0}, Strings(5)});
    const uint32_t bar = FrameGetChild(list, CTL_IME_CAND_CHILD_SCROLL);
    ASSERT_TRUE(bar && FrameHasClass(bar, CtlScrollLookProc));
    EXPECT_TRUE(FrameIsShown(bar));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(list, CTL_IME_CAND_CHILD_NEXT)));
    EXPECT_EQ(CtlScrollGetRange(bar).max, 29);
    EXPECT_EQ(CtlScrollGetPage(bar), 5u);
    EXPECT_EQ(CtlScrollGetPosition(bar), 10);
    FrameUpdate(0, 0, 0);
    // The bar's moves ask the input method to start its page there (request 4).
    struct Case {
        uint32_t notifyId, value;
        int32_t position;
    };
    for (const Case& c : {Case{CTL_SCROLL_NOTIFY_LINE_NEXT, 0, 11}, Case{CTL_SCROLL_NOTIFY_LINE_PREV, 0, 9},
                          Case{CTL_SCROLL_NOTIFY_PAGE_NEXT, 0, 14}, Case{CTL_SCROLL_NOTIFY_PAGE_PREV, 0, 6},
                          Case{CTL_SCROLL_NOTIFY_POSITION, 20, 20}}) {
        g_ctlImeRequests.clear();
        FrameNotify(bar, c.notifyId, c.value, nullptr);
        EXPECT_EQ(CtlScrollGetPosition(bar), c.position) << c.notifyId;
        EXPECT_EQ(g_ctlImeRequests, (std::vector<uint32_t>{4})) << c.notifyId;
    }
    // Without a selection the bar is hidden.
    list = Open(box, {{1, 30, 1, -1, 10, 5, 5, 0}, Strings(5)});
    EXPECT_FALSE(FrameIsShown(FrameGetChild(list, CTL_IME_CAND_CHILD_SCROLL)));
    // Huge counts are held to 2^21 - 1, the most the bar's eased position
    // is rounded from; it eases there and settles.
    list = Open(box, {{1, 0xFFFFFFFFu, 1, 7, 0xFFFFFFF0u, 5, 5, 0}, Strings(5)});
    const uint32_t far = FrameGetChild(list, CTL_IME_CAND_CHILD_SCROLL);
    EXPECT_EQ(CtlScrollGetRange(far).max, 0x1FFFFF);
    for (int i = 0; i < 60; ++i)
        FrameUpdate(1.0f / 60, 0, 0);
    EXPECT_EQ(CtlScrollGetShownPosition(far), CtlScrollGetPosition(far));
}

TEST_F(CtlEditImeTest, ThePadKeyboardButtonFindsNoKeyboardHere) {
    const uint32_t box = Box();
    CtlEditSetText(box, u"kept");
    FrameSetFocus(box);
    g_ctlNotified.clear();
    FramePadRecord pad{2, 0};
    Send(box, FRAME_MSG_PAD_BUTTON_DOWN, &pad);
    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.2f, 0, 0);
    EXPECT_EQ(Text(box), u"kept");
    EXPECT_TRUE(g_ctlNotified.empty());
    FramePadRecord tab{16, 0};
    Send(box, FRAME_MSG_PAD_BUTTON_DOWN, &tab);
    EXPECT_EQ(g_ctlNotified, (std::vector<CtlNotified>{{CTL_EDIT_NOTIFY_TAB, 1}}));
}

}  // namespace
