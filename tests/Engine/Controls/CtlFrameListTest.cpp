// The list container: placement, measuring, the stable sort, the
// selectable variant and the relay of item notifications.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

// Drives the list container through real frames. Each test makes a list under the fixture's parent
// and adds items whose creation parameter carries their height. It then reads back positions,
// child order, the selection, or the notices and item messages that the test support logs in
// globals. Positions are read only after Update(), because placement happens there, while order
// and selection are checked straight after the calls. The logs add up, so a test that counts
// notices clears them right before the step it measures.
void* Height(uintptr_t h) { return reinterpret_cast<void*>(h); }

class CtlFrameListTest : public CtlTest {
protected:
    // The list sits at (100, 100) in the parent and is 200 by 100, and the expected positions in
    // the tests are worked out from these numbers.
    uint32_t MakeList(uint32_t styles, FrameProc proc = CtlFrameListProc) {
        const uint32_t list = FrameCreate(m_parent, styles, 0, proc, nullptr);
        FrameSetPosSize(list, Coord2f{100, 100}, Coord2f{200, 100});
        return list;
    }
    // Follows the sibling links from the first child until a frame id of 0 ends the walk, so
    // hidden items are listed too.
    std::vector<uint32_t> Order(uint32_t list) {
        std::vector<uint32_t> codes;
        for (uint32_t item = FrameGetRelated(list, FRAME_REL_FIRST_CHILD, 0); item;
             item = FrameGetRelated(list, FRAME_REL_NEXT_CHILD, item))
            codes.push_back(FrameGetChildCode(item));
        return codes;
    }
};

// Code order by tens: 21 and 25 are equal keys.
bool ByTens(uint32_t a, uint32_t b) { return FrameGetChildCode(a) / 10 > FrameGetChildCode(b) / 10; }
// A handler answers whether a belongs after b, so comparing with "greater" gives ascending codes.
bool ByCode(uint32_t a, uint32_t b) { return FrameGetChildCode(a) > FrameGetChildCode(b); }

TEST_F(CtlFrameListTest, ItemsStackFromTheTopAtTheListsWidth) {
    const uint32_t list = MakeList(0);
    const uint32_t a = CtlFrameListAddItem(list, 0, 1, CtlTestItemProc, Height(20));
    const uint32_t b = CtlFrameListAddItem(list, 0, 2, CtlTestItemProc, Height(30));
    const uint32_t c = CtlFrameListAddItem(list, 0, 3, CtlTestItemProc, Height(10));
    Update();
    // y runs upward and items hang from the top edge of the 100 high list: 100 - 20 = 80, then 80
    // - 30 = 50, then 50 - 10 = 40.
    EXPECT_EQ(FrameGetPos(a).y, 80);
    EXPECT_EQ(FrameGetPos(b).y, 50);
    EXPECT_EQ(FrameGetPos(c).y, 40);
    EXPECT_EQ(FrameGetSize(b).x, 200);
    // The item rectangle includes the list's own position: item 2 lies at y 50 in the list, so it
    // spans 100 + 50 = 150 to 180.
    const Rect2f rect = CtlFrameListGetItemRect(list, 2);
    EXPECT_EQ(rect.x0, 100);
    EXPECT_EQ(rect.y0, 150);
    EXPECT_EQ(rect.y1, 180);

    // A plain list takes the whole offered width, and its height is the sum of the items, 20 + 30
    // + 10 = 60, even when the offered height is 0.
    EXPECT_EQ(FrameMeasure(list, Coord2f{300, 0}).x, 300);
    EXPECT_EQ(FrameMeasure(list, Coord2f{300, 0}).y, 60);
    const uint32_t fit = MakeList(CTL_FRAME_LIST_STYLE_FIT_WIDTH);
    CtlFrameListAddItem(fit, 0, 1, CtlTestItemProc, Height(20));
    CtlFrameListAddItem(fit, 0, 2, CtlTestItemProc, Height(30));
    EXPECT_EQ(FrameMeasure(fit, Coord2f{300, 0}).x, 40);  // the widest item (10 + height)
}

TEST_F(CtlFrameListTest, HidingAnItemRelaysTheListOutUnlessAllItemsTakePart) {
    for (const uint32_t styles : {0u, static_cast<uint32_t>(CTL_FRAME_LIST_STYLE_ALL_ITEMS)}) {
        const uint32_t list = MakeList(styles);
        CtlFrameListAddItem(list, 0, 1, CtlTestItemProc, Height(20));
        const uint32_t b = CtlFrameListAddItem(list, 0, 2, CtlTestItemProc, Height(30));
        Update();
        ASSERT_EQ(FrameGetPos(b).y, 50);
        CtlFrameListShowItem(list, 1, false);
        Update();
        // Without item 1 the second item moves up to the top, 100 - 30 = 70. With all items taking
        // part the hidden one keeps its 20 units and the second stays at 50.
        EXPECT_EQ(FrameGetPos(b).y, styles ? 50 : 70) << styles;
        EXPECT_FALSE(CtlFrameListIsItemShown(list, 1));
        FrameDestroy(list);
    }
}

TEST_F(CtlFrameListTest, TheSortHandlerOrdersItemsAndKeepsEqualKeysInTheirOrder) {
    const uint32_t list = MakeList(0);
    // The handler is set on the empty list, so each later add has to find its sorted place by
    // itself; neither a sort call nor an update follows.
    CtlFrameListSetSortHandler(list, ByCode);
    for (uint32_t code : {5u, 3u, 9u})
        CtlFrameListAddItem(list, 0, code, CtlTestItemProc, Height(10));
    EXPECT_EQ(Order(list), (std::vector<uint32_t>{3, 5, 9}));

    // Added in their order without a handler, then sorted by tens: 25 stays
    // before 21, 32 before 30 and 31.
    const uint32_t tens = MakeList(0);
    for (uint32_t code : {32u, 25u, 10u, 30u, 21u, 31u, 11u})
        CtlFrameListAddItem(tens, 0, code, CtlTestItemProc, Height(10));
    // Setting a handler sorts the items already there. The keys in order of adding are 3, 2, 1, 3,
    // 2, 3, 1, and items with the same key keep that order.
    CtlFrameListSetSortHandler(tens, ByTens);
    EXPECT_EQ(Order(tens), (std::vector<uint32_t>{10, 11, 25, 21, 32, 30, 31}));
    CtlFrameListAddItem(tens, 0, 22, CtlTestItemProc, Height(10));  // after the equal keys
    EXPECT_EQ(Order(tens), (std::vector<uint32_t>{10, 11, 25, 21, 22, 32, 30, 31}));
    // Moved to the front, 31 passes only the smaller keys when resorted and stops before the first
    // equal one, so it ends up ahead of 32 and 30 instead of behind them.
    CtlFrameListMoveItem(tens, 31, CTL_FRAME_LIST_FIRST, 0);
    CtlFrameListResortItem(tens, 31);
    EXPECT_EQ(Order(tens), (std::vector<uint32_t>{10, 11, 25, 21, 22, 31, 32, 30}));
    // Sorting needs a handler; a list without one asserts instead of leaving the order alone.
    EXPECT_ASSERTION(CtlFrameListSort(MakeList(0)), "m_sortHandler");
}

TEST_F(CtlFrameListTest, RelatedItemsFollowTheChildOrderAndSkipHiddenOnesWhenAsked) {
    const uint32_t list = MakeList(0);
    for (uint32_t code : {1u, 2u, 3u})
        CtlFrameListAddItem(list, 0, code, CtlTestItemProc, Height(10));
    // A hidden item stays a child of the list, so the plain query still finds it and only the
    // "shown" query steps over it.
    CtlFrameListShowItem(list, 2, false);
    uint32_t frame = 0, code = 0;
    CtlFrameListGetRelatedItem(list, CTL_FRAME_LIST_AFTER, 1, &frame, &code);
    EXPECT_EQ(code, 2u);
    CtlFrameListGetRelatedShownItem(list, CTL_FRAME_LIST_AFTER, 1, &frame, &code);
    EXPECT_EQ(code, 3u);
    // For the last item no sibling is needed, so the code 0, which belongs to no item, is accepted
    // here.
    CtlFrameListGetRelatedItem(list, CTL_FRAME_LIST_LAST, 0, &frame, &code);
    EXPECT_EQ(code, 3u);
    CtlFrameListGetRelatedItem(list, CTL_FRAME_LIST_BEFORE, 1, &frame, &code);
    // frame still held item 3 from the call before, so 0 shows that a query without a match clears
    // its output.
    EXPECT_EQ(frame, 0u);
    // A sibling code that is not in the list is an error, unlike a known sibling with no neighbour
    // on that side. The relation is checked as well: 4 is not one of its cases.
    EXPECT_ASSERTION(CtlFrameListGetRelatedItem(list, CTL_FRAME_LIST_AFTER, 7, &frame, &code), "siblingFrameId");
    EXPECT_ASSERTION(CtlFrameListGetRelatedItem(list, 4, 1, &frame, &code),
                     "No valid case for switch variable 'msg.relation'");
    EXPECT_ASSERTION(CtlFrameListRemoveItem(list, 7), "itemFrameId");
    EXPECT_FALSE(CtlFrameListIsEmpty(list));
    CtlFrameListClear(list);
    EXPECT_TRUE(CtlFrameListIsEmpty(list));
}

TEST_F(CtlFrameListTest, RemovingTheSelectedItemPassesTheSelectionOnOnlyWithSelectNext) {
    struct Case {
        uint32_t styles;
        uint32_t removed;
        bool hasSelection;
        uint32_t selected;
    };
    // Three items are added in each case, and the removed one is selected first. With the style
    // the selection goes forward if it can and backward from the end; without it nothing is
    // selected afterwards.
    const Case cases[] = {
        {CTL_FRAME_LIST_STYLE_SELECT_NEXT, 2, true, 3},  // the next shown item
        {CTL_FRAME_LIST_STYLE_SELECT_NEXT, 3, true, 2},  // the last: the previous one
        {0, 2, false, 0},
    };
    for (const Case& c : cases) {
        g_ctlNotices.clear();
        const uint32_t list = MakeList(c.styles, CtlFrameListSelectProc);
        for (uint32_t code : {1u, 2u, 3u})
            CtlFrameListAddItem(list, 0, code, CtlTestItemProc, Height(10));
        CtlFrameListSelectItem(list, c.removed);
        // Selecting sends notices of its own; they are dropped so that the counts below belong to
        // the removal alone.
        g_ctlNotices.clear();
        CtlFrameListRemoveItem(list, c.removed);
        uint32_t code = 99;
        EXPECT_EQ(CtlFrameListGetSelection(list, &code), c.hasSelection) << c.styles;
        if (c.hasSelection) {
            EXPECT_EQ(code, c.selected);
        }
        const auto deselected = CtlTestNoticesOf(CTL_FRAME_LIST_NOTIFY_DESELECTED);
        // The removal announces the lost selection exactly once in every case and names the
        // removed item, whether or not another item takes over.
        ASSERT_EQ(deselected.size(), 1u);
        EXPECT_EQ(deselected[0].value, c.removed);
        EXPECT_EQ(CtlTestNoticesOf(CTL_FRAME_LIST_NOTIFY_SELECTED).size(), c.hasSelection ? 1u : 0u);
        FrameDestroy(list);
    }
}

TEST_F(CtlFrameListTest, TheSelectableListTellsItemsAndTakesTheirRequests) {
    const uint32_t list = MakeList(CTL_FRAME_LIST_STYLE_SELECT_FIRST, CtlFrameListSelectProc);
    const uint32_t a = CtlFrameListAddItem(list, 0, 1, CtlTestItemProc, Height(10));
    const uint32_t b = CtlFrameListAddItem(list, 0, 2, CtlTestItemProc, Height(10));
    uint32_t code = 0;
    ASSERT_TRUE(CtlFrameListGetSelection(list, &code));
    EXPECT_EQ(code, 1u);  // the first item added to the empty list
    // An item asks to be selected by sending a notification from its own frame; the list acts on
    // it as a request.
    FrameNotify(b, CTL_FRAME_LIST_ITEM_NOTIFY_SELECT, 0, nullptr);
    ASSERT_TRUE(CtlFrameListGetSelection(list, &code));
    EXPECT_EQ(code, 2u);
    CtlFrameListActivateSelection(list);
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const CtlTestItemMsg& m : g_ctlItemMsgs)
        got.emplace_back(m.frameId, m.msgId);
    // The whole log is compared, so order and absence both count: the old item is told it lost the
    // selection before the new one is told it has it, and only the selected item hears of the
    // activation.
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{{a, CTL_FRAME_LIST_ITEM_MSG_SELECTED},
                                                               {a, CTL_FRAME_LIST_ITEM_MSG_DESELECTED},
                                                               {b, CTL_FRAME_LIST_ITEM_MSG_SELECTED},
                                                               {b, CTL_FRAME_LIST_ITEM_MSG_ACTIVATED}}));
    FrameNotify(b, CTL_FRAME_LIST_ITEM_NOTIFY_HIDE, 0, nullptr);  // hidden: the selection goes
    EXPECT_FALSE(CtlFrameListIsItemShown(list, 2));
    // Item 1 is still shown, yet the selection does not fall back to it, as this list has no
    // select-next style.
    EXPECT_FALSE(CtlFrameListGetSelection(list, &code));
    EXPECT_ASSERTION(CtlFrameListSelectItem(list, 2), "FrameIsShown(itemFrameId)");
    // The requests were consumed: none reached the parent.
    EXPECT_TRUE(CtlTestNoticesOf(CTL_FRAME_LIST_NOTIFY_ITEM).empty());
}

TEST_F(CtlFrameListTest, AnItemsOwnNotificationReachesTheListsParentAsNotificationThree) {
    // The item's record the list relays, as its parent reads it.
    static std::vector<FrameNotifyRecord> s_inner;
    // The relayed record is copied inside the callback, so the checks do not depend on how long
    // its pointer stays valid. s_inner is static, which lets the lambda use it without a capture.
    g_ctlOnNotice = [](const FrameNotifyRecord& r) {
        if (r.notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && r.data)
            s_inner.push_back(*static_cast<const FrameNotifyRecord*>(r.data));
    };
    for (const FrameProc proc : {CtlFrameListProc, CtlFrameListSelectProc}) {
        g_ctlNotices.clear();
        // The static vector outlives each round, so it has to be emptied before the next list proc
        // is tried.
        s_inner.clear();
        const uint32_t list = MakeList(0, proc);
        const uint32_t item = CtlFrameListAddItem(list, 0, 4, CtlTestItemProc, Height(10));
        // The outer notice comes from the list and its data points to the item's own record, which
        // must still carry the item's frame, child code 4, id 7 and value 42.
        FrameNotify(item, 7, 42, nullptr);
        ASSERT_EQ(CtlTestNoticesOf(CTL_FRAME_LIST_NOTIFY_ITEM).size(), 1u);
        ASSERT_EQ(s_inner.size(), 1u);
        EXPECT_EQ(s_inner[0].frameId, item);
        EXPECT_EQ(s_inner[0].childCode, 4u);
        EXPECT_EQ(s_inner[0].notifyId, 7u);
        EXPECT_EQ(s_inner[0].value, 42u);
        FrameDestroy(list);
    }
    // The hook is a global and would otherwise stay installed after this test.
    g_ctlOnNotice = nullptr;
}

}  // namespace
