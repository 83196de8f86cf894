// Creation, destruction, closing, showing and the tree of frames.

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Frame/FrameInt.h"
#include "tests/Engine/Frame/FrameTestSupport.h"

namespace {

using V = std::vector<std::pair<uint32_t, int>>;
using U = std::vector<uint32_t>;

TEST_F(FrameTest, ChildrenOfTheRootFillIt) {
    const uint32_t id = Make(0);
    EXPECT_EQ(FrameGetParent(id), FrameGetRootId());
    EXPECT_EQ(FrameGetParent(FrameGetRootId()), 0u);
    EXPECT_TRUE(FrameTestStyles(id, FRAME_STYLE_FILL_PARENT));
    FrameUpdate(0, 0, 0);
    const Rect2f r = FrameGetScreenRect(id);
    EXPECT_EQ(r.x1, 1024);
    EXPECT_EQ(r.y1, 768);
}

TEST_F(FrameTest, DestroyNotifiesTheParentThenDestroysChildrenLastFirstBeforeTheParent) {
    const uint32_t holder = Make(0);
    const uint32_t parent = Make(holder);
    const uint32_t c1 = Make(parent), c2 = Make(parent), c3 = Make(parent);
    g_frameLog.clear();
    FrameDestroy(parent);
    std::vector<std::pair<uint32_t, uint32_t>> order;  // (frame, msg) of 49 and 13
    for (const FrameLogEntry& e : g_frameLog)
        if (e.msgId == FRAME_MSG_DESTROY || e.msgId == FRAME_MSG_NOTIFY)
            order.emplace_back(e.frameId, e.msgId);
    const std::vector<std::pair<uint32_t, uint32_t>> expected{
        {holder, FRAME_MSG_NOTIFY}, {parent, FRAME_MSG_NOTIFY}, {c3, FRAME_MSG_DESTROY},
        {parent, FRAME_MSG_NOTIFY}, {c2, FRAME_MSG_DESTROY},    {parent, FRAME_MSG_NOTIFY},
        {c1, FRAME_MSG_DESTROY},    {parent, FRAME_MSG_DESTROY}};
    EXPECT_EQ(order, expected);
    for (uint32_t id : {parent, c1, c2, c3})
        EXPECT_FALSE(FrameIsValid(id));
}

TEST_F(FrameTest, CloseAsksTheFrameThenItsParent) {
    struct Case {
        const char* name;
        bool frameHandles, parentHandles, frameDestroysItself;
        bool result, survives;
    };
    const Case cases[] = {
        {"nobody objects", false, false, false, true, false},
        {"frame handles 7", true, false, false, false, true},
        {"parent handles notify 1", false, true, false, false, true},
        {"frame destroys itself in 7", false, false, true, true, false},
    };
    for (const Case& c : cases) {
        const uint32_t parent = Make(0);
        const uint32_t child = Make(parent);
        g_frameHook = [&](const FrameMsgHeader* hdr, void* in, void* out, int) {
            if (hdr->msgId == FRAME_MSG_CLOSE && hdr->frameId == child) {
                if (c.frameDestroysItself)
                    FrameDestroy(child);
                if (c.frameHandles)
                    *static_cast<uint32_t*>(out) = 1;
                return true;
            }
            auto* record = static_cast<FrameNotifyRecord*>(in);
            if (hdr->msgId == FRAME_MSG_NOTIFY && record->notifyId == FRAME_NOTIFY_CLOSE && c.parentHandles)
                *static_cast<uint32_t*>(record->data) = 1;
            return false;
        };
        g_frameLog.clear();
        EXPECT_EQ(FrameClose(child), c.result) << c.name;
        EXPECT_EQ(FrameIsValid(child), c.survives) << c.name;
        EXPECT_LE(Got(FRAME_MSG_DESTROY).size(), 1u) << c.name;
        g_frameHook = nullptr;
        FrameDestroy(parent);
    }
}

TEST_F(FrameTest, HidingSendsVisibleToVisibleDescendantsButNotPopups) {
    const uint32_t panel = Make(0);
    const uint32_t child = Make(panel);
    const uint32_t grandchild = Make(child);
    const uint32_t hiddenChild = Make(panel);
    FrameShow(hiddenChild, false);
    const uint32_t popup = Make(panel, FRAME_STYLE_POPUP);
    g_frameLog.clear();
    FrameShow(panel, true);  // already shown: nothing
    EXPECT_TRUE(g_frameLog.empty());
    FrameShow(panel, false);
    EXPECT_EQ(GotValue(FRAME_MSG_VISIBLE, 0), (U{panel, child, grandchild}));
    EXPECT_EQ(GotValue(FRAME_MSG_SHOW, 0), (U{panel}));
    EXPECT_FALSE(FrameIsVisible(grandchild));
    EXPECT_TRUE(FrameIsVisible(popup));
    g_frameLog.clear();
    FrameShow(panel, true);
    EXPECT_EQ(GotValue(FRAME_MSG_VISIBLE, 1), (U{panel, child, grandchild}));
    EXPECT_TRUE(FrameIsVisible(grandchild));
    EXPECT_FALSE(FrameIsVisible(hiddenChild));
    // A frame created under a hidden parent starts hidden by its ancestor.
    FrameShow(panel, false);
    EXPECT_FALSE(FrameIsVisible(Make(panel)));
}

TEST_F(FrameTest, EnableSendsOnChangeAndPopupsStopTheInheritedDisable) {
    const uint32_t panel = Make(0);
    const uint32_t button = Make(panel);
    const uint32_t popup = Make(panel, FRAME_STYLE_POPUP);
    const uint32_t item = Make(popup);
    FrameEnable(panel, false);
    FrameEnable(panel, false);
    EXPECT_EQ(GotValue(FRAME_MSG_ENABLE, 0), (U{panel}));
    EXPECT_TRUE(FrameIsEnabled(button));
    EXPECT_FALSE(FrameIsEffectivelyEnabled(button));
    EXPECT_TRUE(FrameIsEffectivelyEnabled(item));
}

TEST_F(FrameTest, DestroyingAChildThatParentArrangesArrangesTheParentAtTheNextUpdate) {
    const uint32_t parent = Make(0);
    const uint32_t child = Make(parent, FRAME_STYLE_PARENT_ARRANGES);
    Make(parent);
    FrameUpdate(0, 0, 0);
    g_frameLog.clear();
    FrameDestroy(child);
    EXPECT_TRUE(Got(FRAME_MSG_ARRANGE).empty());
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(Got(FRAME_MSG_ARRANGE), (V{{parent, 0}}));
}

TEST_F(FrameTest, ANewTooltipClosesThePreviousOne) {
    const uint32_t first = Make(0, FRAME_STYLE_TOOLTIP);
    EXPECT_TRUE(FrameTestStyles(first, FRAME_STYLE_PARENT_ARRANGES));
    const uint32_t second = Make(0, FRAME_STYLE_TOOLTIP);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_TRUE(FrameIsValid(second));
}

TEST_F(FrameTest, PerFrameDataAndClassName) {
    const uint32_t id = Make(0, 0, 17);
    int value = 0;
    EXPECT_EQ(FrameGetUserData(id), nullptr);
    FrameSetUserData(id, &value);
    EXPECT_EQ(FrameGetUserData(id), &value);
    EXPECT_EQ(FrameGetChildCode(id), 17u);
    EXPECT_EQ(FrameGetClassName(id), nullptr);
}

TEST_F(FrameTest, RelationsKeepChildAndDepthOrders) {
    const uint32_t p = Make(0);
    const uint32_t a = Make(p, 0, 1), b = Make(p, 0, 2), c = Make(p, 0, 3);
    auto order = [&](unsigned first, unsigned next) {
        U out;
        for (uint32_t id = FrameGetRelated(p, first, 0); id; id = FrameGetRelated(p, next, id))
            out.push_back(id);
        return out;
    };
    EXPECT_EQ(order(FRAME_REL_FIRST_DEPTH, FRAME_REL_NEXT_DEPTH), (U{a, b, c}));
    const uint32_t serial = FrameGetDrawOrderSerial();
    FrameSetDepth(b, 0);
    EXPECT_EQ(FrameGetDrawOrderSerial(), serial);
    FrameSetDepth(b, 1);
    EXPECT_NE(FrameGetDrawOrderSerial(), serial);
    EXPECT_EQ(order(FRAME_REL_FIRST_DEPTH, FRAME_REL_NEXT_DEPTH), (U{a, c, b}));
    EXPECT_EQ(order(FRAME_REL_LAST_DEPTH, FRAME_REL_PREV_DEPTH), (U{b, c, a}));
    EXPECT_EQ(order(FRAME_REL_FIRST_CHILD, FRAME_REL_NEXT_CHILD), (U{a, b, c}));

    FrameMoveChild(c, 0, 0);
    EXPECT_EQ(order(FRAME_REL_FIRST_CHILD, FRAME_REL_NEXT_CHILD), (U{c, a, b}));
    FrameMoveChild(c, 1, 0);
    EXPECT_EQ(order(FRAME_REL_FIRST_CHILD, FRAME_REL_NEXT_CHILD), (U{a, b, c}));
    FrameMoveChild(c, 1, a);
    EXPECT_EQ(order(FRAME_REL_LAST_CHILD, FRAME_REL_PREV_CHILD), (U{b, a, c}));

    EXPECT_EQ(FrameGetChild(p, 2), b);
    EXPECT_EQ(FrameGetChild(p, 9), 0u);
    EXPECT_EQ(FrameGetChild(0, FrameGetChildCode(p)), p);
    EXPECT_TRUE(FrameIsAncestor(a, a));
    EXPECT_TRUE(FrameIsAncestor(p, a));
    EXPECT_FALSE(FrameIsAncestor(a, p));
    EXPECT_FALSE(FrameIsAncestor(a, 0));
}

// Children that share a code: one of them is found while any is left,
// whichever of them goes first, and none once all are gone; other parents'
// children of that code are not mixed in.
TEST_F(FrameTest, ChildrenSharingACodeAreFoundUntilTheLastGoes) {
    const uint32_t p = Make(0), q = Make(0);
    U shared;
    for (int i = 0; i < 6; ++i)
        shared.push_back(Make(p, 0, 7));
    const uint32_t other = Make(q, 0, 7);
    auto found = [&] { return FrameGetChild(p, 7); };
    for (const size_t gone : {size_t{5}, size_t{0}, size_t{2}, size_t{4}, size_t{1}}) {
        FrameDestroy(shared[gone]);
        shared[gone] = 0;
        const uint32_t now = found();
        EXPECT_NE(now, 0u);
        EXPECT_NE(std::find(shared.begin(), shared.end(), now), shared.end()) << "a destroyed or foreign frame";
    }
    FrameDestroy(shared[3]);
    EXPECT_EQ(found(), 0u);
    EXPECT_EQ(FrameGetChild(q, 7), other);
}

// What FrameGetChildrenByCode gathers for [first, end) agrees with
// FrameGetChild code by code, with hidden children left out when asked.
void ExpectGatheredAsLookedUp(uint32_t p, uint32_t first, uint32_t end, const std::string& when) {
    for (const bool shownOnly : {false, true}) {
        std::vector<uint32_t> out(end - first, 0);
        unsigned expected = 0;
        const unsigned found = FrameGetChildrenByCode(p, first, end, shownOnly, out.data());
        for (uint32_t code = first; code < end; ++code) {
            uint32_t child = FrameGetChild(p, code);
            if (child && shownOnly && !FrameIsShown(child))
                child = 0;
            EXPECT_EQ(out[code - first], child) << when << ", code " << code << ", shown only " << shownOnly;
            expected += child ? 1 : 0;
        }
        EXPECT_EQ(found, expected) << when;
    }
}

// The children of a range of codes gathered at once are the ones
// FrameGetChild finds, code by code: the newest of children sharing a code
// (and the older one once it goes), none for a code without a child or
// outside the range, hidden ones only when asked for.
TEST_F(FrameTest, ChildrenGatheredByCodeAreTheOnesLookedUpOneByOne) {
    const uint32_t p = Make(0);
    for (uint32_t code : {3u, 5u, 6u, 9u, 12u, 2u})
        Make(p, 0, code);
    const uint32_t older = FrameGetChild(p, 5);
    const uint32_t newer = Make(p, 0, 5);
    FrameShow(FrameGetChild(p, 6), false);
    EXPECT_EQ(FrameGetChild(p, 5), newer);
    ExpectGatheredAsLookedUp(p, 3, 11, "shared code");
    FrameDestroy(newer);
    EXPECT_EQ(FrameGetChild(p, 5), older);
    ExpectGatheredAsLookedUp(p, 3, 11, "newer gone");
    uint32_t none[1] = {77};
    EXPECT_EQ(FrameGetChildrenByCode(p, 7, 7, false, none), 0u);
    EXPECT_EQ(none[0], 77u) << "an empty range writes nothing";
}

// The gathered children keep agreeing with the lookups while children come
// and go in any order: the last of the parent's children moved into the
// place of one destroyed before it, the oldest, a middle and the newest of
// children sharing a code destroyed, children hidden and shown, all the
// children destroyed at once and the parent filled again, a walk's marker in
// the child list, grandchildren with the same codes, the root's children.
TEST_F(FrameTest, ChildrenGatheredByCodeFollowChildrenComingAndGoing) {
    const uint32_t p = Make(0);
    Frame marker;
    FrameMarkerLink(&marker, FrameFromId(p), FRAME_REL_FIRST_CHILD);
    std::vector<uint32_t> live;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 400; ++step) {
        const uint32_t roll = next(100);
        if (roll < 50 || live.empty()) {
            const uint32_t child = Make(p, 0, next(12));
            live.push_back(child);
            if (next(4) == 0)
                Make(child, 0, next(12));  // a grandchild is never gathered
        } else if (roll < 85) {
            const uint32_t at = next(static_cast<uint32_t>(live.size()));
            FrameDestroy(live[at]);
            live.erase(live.begin() + at);
        } else if (roll < 98) {
            const uint32_t child = live[next(static_cast<uint32_t>(live.size()))];
            FrameShow(child, !FrameIsShown(child));
        } else {
            marker.childLink.Unlink();  // the walk is over: only frames are destroyed
            FrameDestroyChildren(p);
            live.clear();
            FrameMarkerLink(&marker, FrameFromId(p), FRAME_REL_FIRST_CHILD);
        }
        // Ids of destroyed frames come back only after an update.
        if (step % 50 == 49)
            FrameUpdate(0, 0, 0);
        const std::string when = "step " + std::to_string(step);
        ExpectGatheredAsLookedUp(p, 0, 12, when);
        ExpectGatheredAsLookedUp(p, 4, 9, when);
        if (HasFailure())
            return;
    }
    const uint32_t top = Make(0, 0, 0x5150);
    ExpectGatheredAsLookedUp(0, 0x5150, 0x5152, "the root's children");
    FrameDestroy(top);
    ExpectGatheredAsLookedUp(0, 0x5150, 0x5152, "the root's child gone");
}

// A child looked up again and again gets the tree's answer of that moment:
// after a child comes to a code that had none, after a newer child takes the
// code and leaves it again, after its parent goes and a new frame gets the
// parent's id, and for more parents and codes than are remembered at once.
TEST_F(FrameTest, RepeatedChildLookupsFollowEveryChangeOfTheTree) {
    const uint32_t p = Make(0);
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(FrameGetChild(p, 4), 0u);
    const uint32_t first = Make(p, 0, 4);
    EXPECT_EQ(FrameGetChild(p, 4), first);
    const uint32_t newer = Make(p, 0, 4);
    EXPECT_EQ(FrameGetChild(p, 4), newer);
    FrameDestroy(newer);
    EXPECT_EQ(FrameGetChild(p, 4), first);
    EXPECT_EQ(FrameGetChild(0, FrameGetChildCode(p)), p);

    // The parent goes; a frame made next may get its id.
    FrameDestroy(p);
    const uint32_t again = Make(0);
    if (again == p) {
        EXPECT_EQ(FrameGetChild(again, 4), 0u) << "a child of the destroyed frame";
    }
    EXPECT_EQ(FrameGetChild(0, FrameGetChildCode(again)), again);

    // Many parents and codes: every answer right, asked twice in turn.
    std::vector<std::pair<uint32_t, U>> tree;
    for (int i = 0; i < 12; ++i) {
        const uint32_t parent = Make(0);
        U children;
        for (uint32_t code = 0; code < 20; ++code)
            children.push_back(code % 3 ? Make(parent, 0, code) : 0);
        tree.emplace_back(parent, children);
    }
    for (int round = 0; round < 2; ++round)
        for (const auto& [parent, children] : tree)
            for (uint32_t code = 0; code < 20; ++code)
                EXPECT_EQ(FrameGetChild(parent, code), children[code]) << parent << "/" << code;
    for (auto& [parent, children] : tree) {
        FrameDestroy(children[1]);
        children[1] = 0;
        children[3] = Make(parent, 0, 3);
    }
    for (const auto& [parent, children] : tree)
        for (uint32_t code = 0; code < 20; ++code)
            EXPECT_EQ(FrameGetChild(parent, code), children[code]) << parent << "/" << code;
}

TEST_F(FrameTest, PopupsStackByActivationWithTooltipsOnTop) {
    const uint32_t a = Make(0, FRAME_STYLE_POPUP);
    const uint32_t b = Make(0, FRAME_STYLE_POPUP);
    EXPECT_EQ(FrameGetActivePopup(), b);
    EXPECT_EQ(GotValue(FRAME_MSG_POPUP, 1), (U{a, b}));
    EXPECT_EQ(GotValue(FRAME_MSG_POPUP, 0), (U{a}));
    g_frameLog.clear();
    FrameDestroy(b);
    EXPECT_EQ(FrameGetActivePopup(), a);
    EXPECT_EQ(GotValue(FRAME_MSG_POPUP, 1), (U{a}));

    const uint32_t tip = Make(0, FRAME_STYLE_POPUP | FRAME_STYLE_TOOLTIP);
    const uint32_t inner = Make(a);
    FrameActivatePopup(inner);  // activates the pop-up holding it
    EXPECT_EQ(FrameGetActivePopup(), a);
    const uint32_t c = Make(0, FRAME_STYLE_POPUP);
    EXPECT_EQ(FrameGetActivePopup(), c);
    // Stacking from the bottom: a, c, then the tooltip.
    const uint32_t serial = FrameGetDrawOrderSerial();
    FrameActivatePopup(a);
    EXPECT_NE(FrameGetDrawOrderSerial(), serial);
    EXPECT_EQ(FrameGetActivePopup(), a);
    Frame* stack[8];
    const unsigned count = FramePopupCopy(stack, 8);
    U ids;
    for (unsigned i = 0; i < count; ++i)
        ids.push_back(stack[i]->frameId);
    EXPECT_EQ(ids, (U{c, a, tip}));
}

TEST_F(FrameTest, AMarkerWalkSurvivesChildrenDestroyedAndAddedDuringIt) {
    const uint32_t p = Make(0);
    const uint32_t a = Make(p), b = Make(p), c = Make(p), d = Make(p);
    FrameSetDepth(a, 2);
    struct Case {
        unsigned relation;
        U expected;
    } const cases[] = {
        {FRAME_REL_FIRST_CHILD, {a, c, d}},  // b destroyed when a is visited
        {FRAME_REL_LAST_DEPTH, {a, d, c}},   // depth order b c d a, walked backward; a visited first
    };
    for (const Case& cs : cases) {
        if (!FrameIsValid(b)) {
            FrameUpdate(0, 0, 0);
            const uint32_t again = Make(p);
            FrameMoveChild(again, 0, a);
            ASSERT_EQ(again, b);
        }
        Frame marker;
        FrameMarkerLink(&marker, FrameFromId(p), cs.relation);
        U visited;
        while (Frame* f = FrameMarkerStep(&marker, FrameFromId(p), cs.relation)) {
            visited.push_back(f->frameId);
            if (f->frameId == a && FrameIsValid(b))
                FrameDestroy(b);
            // A marker is never reported as a relation.
            EXPECT_NE(FrameGetRelated(p, cs.relation == FRAME_REL_FIRST_CHILD ? FRAME_REL_FIRST_CHILD : FRAME_REL_LAST_DEPTH, 0), 0u);
        }
        EXPECT_EQ(visited, cs.expected) << cs.relation;
    }
    bool layerChanged = false;
    EXPECT_EQ(FrameRelatedStep(FrameFromId(p), FRAME_REL_NEXT_DEPTH, FrameFromId(d), &layerChanged), FrameFromId(a));
    EXPECT_TRUE(layerChanged);
    EXPECT_EQ(FrameRelatedStep(FrameFromId(p), FRAME_REL_NEXT_DEPTH, FrameFromId(c), &layerChanged), FrameFromId(d));
    EXPECT_FALSE(layerChanged);
}

class FrameApiAssertTest : public FrameTest {};

TEST_F(FrameApiAssertTest, RelationMisuseStops) {
    EXPECT_ASSERTION(FrameMoveChild(FrameGetRootId(), 0, 0), "parent");
    EXPECT_ASSERTION(FrameMoveChild(Make(Make(0)), 0, Make(0)), "!sibling || sibling->relation.GetParent() == parent");
    EXPECT_ASSERTION(FrameGetRelated(Make(0), 8, 0), "No valid case for switch variable 'relation'");
}

}  // namespace
