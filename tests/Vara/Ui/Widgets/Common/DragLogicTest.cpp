// The drag logic through the frame system's own drag and drop: presses and
// moves of the mouse over a column (or a row) of entries, each holding a
// drag frame; what the list's owner and the entries are told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Ui/Widgets/Common/DragLogic/DragLogic.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

std::vector<std::string> g_dragSounds;

struct DragListOwner final : IDragLogicNotify {
    void OnDragCancelled(int32_t dragged) override { calls.push_back("cancelled " + std::to_string(dragged)); }
    void OnReordered(int32_t from, int32_t to) override {
        calls.push_back("reordered " + std::to_string(from) + " " + std::to_string(to));
    }
    std::vector<std::string> calls;
};

struct DragEntry final : IDragLogicFrameNotify {
    void OnDragState(int32_t index, uint32_t flags) override { states.push_back({index, flags}); }
    void OnPreview(int32_t display, uint32_t flags) override { previews.push_back({display, flags}); }
    void OnDragReset(uint32_t) override { ++resets; }
    uint64_t GetKey() override { return key; }
    uint64_t key = 0;
    std::vector<std::pair<int32_t, uint32_t>> states, previews;
    int resets = 0;
    uint32_t frame = 0, logicFrame = 0;
    DragLogicFrameInt* logic = nullptr;
};

constexpr float DRAG_ENTRY_W = 200, DRAG_ENTRY_H = 40;

class DragLogicTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_dragSounds.clear();
        DragLogicSetSoundHook([](uint64_t group, uint64_t event) {
            EXPECT_EQ(group, DRAG_LOGIC_SOUND_GROUP);
            g_dragSounds.push_back(event == DRAG_LOGIC_SOUND_PICK_UP ? "pick" : event == DRAG_LOGIC_SOUND_MOVE ? "move"
                                                                                                        : "drop");
        });
    }
    void TearDown() override {
        if (m_manager)
            m_manager->Destroy();
        DragLogicSetSoundHook(nullptr);
        UiCtlTest::TearDown();
    }
    // Five entries; a column from the top down, or a row from the left.
    void Make(uint32_t mode, uint32_t orientation, int count = 5) {
        m_manager = DragLogicManagerCreate(mode, orientation);
        m_manager->SetListener(&m_owner);
        m_entries.clear();
        m_entries.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            DragEntry& e = m_entries[static_cast<size_t>(i)];
            e.key = static_cast<uint64_t>(100 - i);
            e.frame = FrameCreate(m_parent, 0, static_cast<uint32_t>(10 + i), UiTestPageProc, nullptr);
            const Coord2f at = orientation == DRAG_LOGIC_VERTICAL ? Coord2f{100, 600 - DRAG_ENTRY_H * (i + 1)}
                                                                   : Coord2f{100 + DRAG_ENTRY_W * i, 300};
            FrameSetPosSize(e.frame, at, Coord2f{DRAG_ENTRY_W, DRAG_ENTRY_H});
            e.logic = CtlInstanceCreateChild<DragLogicFrameInt>(e.frame, FRAME_STYLE_FILL_PARENT, 0,
                                                                static_cast<IDragLogicFrameNotify*>(&e));
            ASSERT_TRUE(e.logic);
            e.logicFrame = e.logic->m_frameId;
            m_manager->AddFrame(e.logic->m_frameId);
        }
        Update();
        Update();
    }
    // The window point of a share of an entry (fx, fy from its lower-left).
    Coord2f At(int entry, float fx, float fy) const {
        const Rect2f r = FrameGetScreenRect(m_entries[static_cast<size_t>(entry)].frame);
        return Coord2f{r.x0 + (r.x1 - r.x0) * fx, r.y0 + (r.y1 - r.y0) * fy};
    }
    // Presses on an entry and starts its drag as an owner does past the
    // press threshold, then moves there.
    void Pick(int entry) {
        const Coord2f p = At(entry, 0.5f, 0.5f);
        Down(0, p.x, p.y);
        m_entries[static_cast<size_t>(entry)].logic->StartDrag();
    }
    void Over(int entry, float fx, float fy) {
        const Coord2f p = At(entry, fx, fy);
        MoveTo(p.x, p.y);
        Update();
    }
    void DropAt(int entry, float fx, float fy) {
        const Coord2f p = At(entry, fx, fy);
        MoveTo(p.x, p.y);
        Up(0, p.x, p.y);
        Update();
    }
    std::vector<int32_t> DisplayIndexes() const {
        std::vector<int32_t> out;
        for (const DragEntry& e : m_entries)
            out.push_back(e.logic->GetDisplayIndex());
        return out;
    }
    std::vector<uint32_t> Order() const {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < m_manager->GetCount(); ++i)
            out.push_back(m_manager->GetFrameAt(static_cast<int32_t>(i)));
        return out;
    }

    DragLogicManagerInt* m_manager = nullptr;
    DragListOwner m_owner;
    std::vector<DragEntry> m_entries;
};

// DragEntry 1 of five onto the lower half of entry 3 in a column (mode 2): the
// preview shifts 2 and 3 up, the marker sits at 3's bottom edge, and the
// drop moves 1 to 3.
TEST_F(DragLogicTest, AnEntryDroppedOnTheLowerHalfOfAnotherGoesAfterIt) {
    Make(DRAG_LOGIC_MODE_HALF, DRAG_LOGIC_VERTICAL);
    Pick(1);
    ASSERT_TRUE(m_manager->IsDragging());
    ASSERT_TRUE(FrameIsDragging());
    EXPECT_EQ(m_manager->GetDraggedIndex(), 1);
    EXPECT_EQ(m_entries[1].states, (std::vector<std::pair<int32_t, uint32_t>>{{1, DRAG_LOGIC_ENTRY_DRAGGED}}));
    EXPECT_EQ(m_entries[3].states, (std::vector<std::pair<int32_t, uint32_t>>{{3, 0}}));

    Over(3, 0.5f, 0.25f);
    EXPECT_TRUE(m_manager->IsOverTarget());
    EXPECT_EQ(m_manager->GetHoverIndex(), 3);
    EXPECT_EQ(m_manager->GetTargetIndex(), 3);
    EXPECT_EQ(DisplayIndexes(), (std::vector<int32_t>{0, 3, 1, 2, 4}));
    ASSERT_FALSE(m_entries[3].previews.empty());
    EXPECT_EQ(m_entries[3].previews.back().second & (DRAG_LOGIC_ENTRY_HOVER | DRAG_LOGIC_ENTRY_HOVER_ENTERED),
              DRAG_LOGIC_ENTRY_HOVER | DRAG_LOGIC_ENTRY_HOVER_ENTERED);
    const uint32_t marker = m_entries[3].logic->GetMarker();
    EXPECT_TRUE(FrameIsVisible(marker));
    const Rect2f m = FrameGetRect(marker);
    EXPECT_FLOAT_EQ(m.y0, 0);  // the lower edge: y grows upwards
    EXPECT_FLOAT_EQ(m.y1 - m.y0, DRAG_LOGIC_MARKER_THICKNESS);
    EXPECT_FLOAT_EQ(m.x1 - m.x0, DRAG_ENTRY_W);

    // The upper half of 3 lands before it: target 2.
    Over(3, 0.5f, 0.75f);
    EXPECT_EQ(m_manager->GetTargetIndex(), 2);
    EXPECT_FLOAT_EQ(FrameGetRect(marker).y0, DRAG_ENTRY_H - DRAG_LOGIC_MARKER_THICKNESS);

    const std::vector<uint32_t> before = Order();
    DropAt(3, 0.5f, 0.25f);
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"reordered 1 3"}));
    EXPECT_FALSE(m_manager->IsDragging());
    EXPECT_FALSE(FrameIsDragging());
    EXPECT_EQ(Order(), (std::vector<uint32_t>{before[0], before[2], before[3], before[1], before[4]}));
    EXPECT_EQ(m_entries[1].logic->GetIndex(), 3);
    EXPECT_EQ(DisplayIndexes(), (std::vector<int32_t>{0, 3, 1, 2, 4}));  // now their own places
    EXPECT_FALSE(FrameIsVisible(marker));
    EXPECT_EQ(m_entries[0].resets, 1);
    EXPECT_EQ(m_manager->GetDraggedIndex(), -1);
    EXPECT_EQ(m_manager->GetHoverIndex(), -1);
    EXPECT_EQ(g_dragSounds.front(), "pick");
    EXPECT_EQ(g_dragSounds.back(), "drop");
}

// Every way a drag ends without a new order: dropped on itself, dropped off
// the list, the right button, disabling mid-drag. A disabled list starts
// nothing.
TEST_F(DragLogicTest, ADragThatEndsAnywhereButAnotherPlaceIsCancelled) {
    Make(DRAG_LOGIC_MODE_HALF, DRAG_LOGIC_VERTICAL);
    const std::vector<uint32_t> order = Order();

    Pick(2);
    Over(2, 0.5f, 0.9f);
    EXPECT_FALSE(FrameIsVisible(m_entries[2].logic->GetMarker())) << "no drop line on the dragged entry";
    DropAt(2, 0.5f, 0.1f);
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"cancelled 2"}));

    // Off the list the rows keep the place last shown until the release.
    Pick(2);
    Over(0, 0.5f, 0.5f);
    EXPECT_EQ(m_manager->GetTargetIndex(), 1);
    MoveTo(900, 700);
    Update();
    EXPECT_FALSE(m_manager->IsOverTarget());
    EXPECT_EQ(m_manager->GetTargetIndex(), 1);
    const Coord2f off{900, 700};
    MoveTo(off.x, off.y);
    Up(0, off.x, off.y);
    Update();
    EXPECT_EQ(m_owner.calls.back(), "cancelled 2");
    EXPECT_EQ(DisplayIndexes(), (std::vector<int32_t>{0, 1, 2, 3, 4}));

    Pick(3);
    Over(0, 0.5f, 0.5f);
    m_manager->SetEnabled(false);
    EXPECT_EQ(m_owner.calls.back(), "cancelled 3");
    EXPECT_FALSE(m_manager->IsDragging());
    EXPECT_FALSE(FrameIsDragging());
    Up(0, 0, 0);
    Pick(3);
    EXPECT_FALSE(m_manager->IsDragging());
    EXPECT_FALSE(FrameIsDragging());
    Up(0, 0, 0);
    EXPECT_EQ(m_owner.calls.size(), 3u);
    EXPECT_EQ(Order(), order);
}

// Mode 3 in a row: entry 4 onto entry 2 lands before it; mode 1 onto the
// last entry never targets past the end.
TEST_F(DragLogicTest, TheSideFollowsTheModeAndTheTargetStaysInTheList) {
    Make(DRAG_LOGIC_MODE_DIRECTION, 0);
    Pick(4);
    Over(2, 0.9f, 0.5f);
    EXPECT_EQ(m_manager->GetTargetIndex(), 2);
    const Rect2f m = FrameGetRect(m_entries[2].logic->GetMarker());
    EXPECT_FLOAT_EQ(m.x0, 0);  // before: the left edge
    EXPECT_FLOAT_EQ(m.x1 - m.x0, DRAG_LOGIC_MARKER_THICKNESS);
    EXPECT_FLOAT_EQ(m.y1 - m.y0, DRAG_ENTRY_H);
    DropAt(2, 0.9f, 0.5f);
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"reordered 4 2"}));
    m_manager->Destroy();

    m_manager = nullptr;
    m_owner.calls.clear();
    for (DragEntry& e : m_entries)
        FrameDestroy(e.frame);
    Make(DRAG_LOGIC_MODE_AFTER, DRAG_LOGIC_VERTICAL);
    Pick(4);
    Over(4, 0.5f, 0.9f);  // after itself: hover 4 + 1 - 0 would be 5
    EXPECT_EQ(m_manager->GetTargetIndex(), 4);
    Pick(0);  // a second start while dragging does nothing
    EXPECT_EQ(m_manager->GetDraggedIndex(), 4);
    DropAt(4, 0.5f, 0.9f);
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"cancelled 4"}));
}

// Entries removed or destroyed leave the others numbered in order; a drag
// running then is cancelled; a comparator sorts by the entries' keys.
TEST_F(DragLogicTest, RemovalsRenumberAndCancelAndTheComparatorSorts) {
    Make(DRAG_LOGIC_MODE_HALF, DRAG_LOGIC_VERTICAL);
    EXPECT_EQ(m_manager->GetKeyAt(1), 99u);
    EXPECT_EQ(m_manager->GetKeyAt(5), 0u);
    EXPECT_EQ(m_manager->GetFrameAt(-1), 0u);
    m_manager->SetComparator([](uint64_t a, uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; });
    EXPECT_EQ(m_entries[4].logic->GetIndex(), 0);
    EXPECT_EQ(m_entries[0].logic->GetIndex(), 4);

    Pick(1);
    ASSERT_TRUE(m_manager->IsDragging());
    FrameDestroy(m_entries[2].frame);  // index 2 after the sort
    EXPECT_FALSE(m_manager->IsDragging());
    EXPECT_FALSE(FrameIsDragging());
    EXPECT_EQ(m_owner.calls, (std::vector<std::string>{"cancelled 3"}));
    Up(0, 0, 0);
    EXPECT_EQ(m_manager->GetCount(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<DragLogicFrameInt*>(FrameGetInstance(m_manager->GetFrameAt(static_cast<int32_t>(i))))
                      ->GetIndex(),
                  static_cast<int32_t>(i));

    const uint32_t first = m_manager->GetFrameAt(0);
    m_manager->RemoveAt(0);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_EQ(m_manager->GetCount(), 3u);
    m_manager->AddFrame(0);
    m_manager->AddFrame(first);  // no longer a frame
    EXPECT_EQ(m_manager->GetCount(), 3u);
    m_manager->RemoveAll();
    EXPECT_EQ(m_manager->GetCount(), 0u);
    EXPECT_FALSE(FrameIsValid(m_entries[0].logicFrame));
}

}  // namespace
