// The paged horizontal row and its arrows.

#include "Vara/Ui/Widgets/Common/HorizontalList/HorizontalList.h"

#include <algorithm>
#include <numbers>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace Ui {

namespace {

// Shows a window of columns out of a row of item frames and pages it with two arrows. The list
// holds the first column and the column count, and its Update hands both to the view through
// SetView and sets the arrows to match. The view turns them into item opacities and a scroll
// target, which its update message then approaches with a spring. An arrow click goes through
// ScrollBy, which clamps the move, runs Update and then tells the owner. List and view each keep a
// copy of the window, so a change to the list's copy has to end in Update.
constexpr uint32_t HLIST_ITEM_STYLES = 0x30;
constexpr uint32_t HLIST_ARROW_STYLES = 0x30;
constexpr uint32_t HLIST_VIEW_STYLES = 0x30 | FRAME_STYLE_INSTANCE_PRESET;

}  // namespace

// ---- the view ----

void HorizontalListView::OnCreate(void* createParam) {
    const auto* param = static_cast<const HorizontalListViewParam*>(createParam);
    // With the preset style the parameter struct is reached through m_createValue instead of
    // createParam. If the resulting pointer is null, the field defaults stay: one row, no spacing,
    // no fixed size.
    if (FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET))
        param = reinterpret_cast<const HorizontalListViewParam*>(m_createValue);
    if (param) {
        // SetView and the grid arrangement divide by m_rows, so it must not be 0.
        m_rows = std::max(param->rows, 1u);
        m_fixed = Coord2f{param->fixedWidth, param->fixedHeight};
        m_spacing = param->spacing;
    }
}

bool HorizontalListView::Grid() const { return FrameTestStyles(m_frameId, HLIST_VIEW_STYLE_GRID) != 0; }

// Walks the children in sibling order, so an index is only as stable as the set of children; the
// result is 0 past the end.
uint32_t HorizontalListView::ItemAt(uint32_t index) const {
    uint32_t i = 0;
    for (uint32_t child = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, child), ++i) {
        if (i == index)
            return child;
    }
    return 0;
}

uint32_t HorizontalListView::GetCount() const {
    uint32_t n = 0;
    for (uint32_t child = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, child))
        ++n;
    return n;
}

uint32_t HorizontalListView::GetChildCodeAt(uint32_t index) const {
    const uint32_t item = ItemAt(index);
    // The fallback of 0 can also be a real child code, so callers should check the index against
    // GetCount first, as ScrollBy does.
    ASSERTMSG(item, "Can't find child at index");
    return item ? FrameGetChildCode(item) : 0;
}

bool HorizontalListView::HasItem(uint32_t childCode) const { return FrameGetChild(m_frameId, childCode) != 0; }

Coord2f HorizontalListView::ItemSize(uint32_t item) const {
    return FrameTestStyles(m_frameId, HLIST_VIEW_STYLE_FIXED) ? m_fixed : FrameGetNativeSize(item);
}

// A repeated code creates nothing and gives 0, so the caller can't mistake the existing frame for
// a new one.
uint32_t HorizontalListView::AddItem(uint32_t childCode, FrameProc proc) {
    if (HasItem(childCode))
        return 0;
    const uint32_t item = FrameCreate(m_frameId, HLIST_ITEM_STYLES, childCode, proc, nullptr);
    // Reapplying the window gives the new item the opacity its column calls for, and also ends a
    // running slide at its target. Before the first SetView the window is 0 columns wide, so the
    // item stays invisible until one is set.
    if (m_viewCount)
        SetView(m_first, m_viewCount, true);
    else
        FrameSetOpacity(item, 0);
    return item;
}

// Leaves an empty view with a one-column window at column 0. Position and target end up equal and
// the velocity 0, so the update message has nothing to move until the next SetView. A list that
// uses this view puts its own column count back through Update.
void HorizontalListView::Clear() {
    m_first = 0;
    m_viewCount = 1;
    m_position = m_target = m_velocity = 0;
    // The remembered codes belong to the children about to go. If they stayed, a later item
    // reusing a code would count as already visible and skip its fade in.
    m_inWindow.Clear();
    FrameSetScrollPos(m_frameId, Coord2f{0, 0});
    FrameDestroyChildren(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

void HorizontalListView::SetSpacing(float spacing) {
    m_spacing = spacing;
    if (m_viewCount)
        SetView(m_first, m_viewCount, true);
}

void HorizontalListView::SetMargin(float margin) {
    m_margin = margin;
    if (m_viewCount)
        SetView(m_first, m_viewCount, true);
}

// Makes one pass over the children that sets opacities, collects the codes now in the window and
// adds up the width of the columns before it. That width gives the scroll target; the scroll
// itself moves here only when immediate is set.
void HorizontalListView::SetView(uint32_t first, uint32_t viewCount, bool immediate) {
    ASSERTMSG(viewCount > 0, "m_viewCount > 0");
    if (viewCount == 0)
        return;
    m_first = first;
    m_viewCount = viewCount;
    FrameInvalidateMeasure(m_frameId);
    const bool fixed = FrameTestStyles(m_frameId, HLIST_VIEW_STYLE_FIXED) != 0;
    float offset = m_margin, columnWidth = 0;
    uint32_t index = 0;
    TArray<uint32_t> inWindow;
    for (uint32_t item = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); item;
         item = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, item), ++index) {
        // Items fill a column before the next one starts: with 2 rows, items 0 and 1 are column 0
        // and item 4 is in column 2.
        const uint32_t column = index / m_rows;
        const float target = column >= first && column < first + viewCount ? 1.0f : 0.0f;
        // Only an item whose side of the window changed fades.
        const uint32_t code = FrameGetChildCode(item);
        bool wasIn = false;
        // Compares by child code rather than index, against the set stored by the previous call.
        for (uint32_t v : m_inWindow)
            wasIn |= v == code;
        if (immediate)
            FrameSetOpacity(item, target);
        else if (wasIn != (target > 0))
            FrameTweenOpacity(item, 1 - target, target, HLIST_FADE_SECONDS, 0);
        if (target > 0)
            inWindow.Add(code);
        if (column < first) {
            // A column is as wide as its widest item, so the width is added to the offset only
            // once the column's last row has been seen.
            columnWidth = std::max(columnWidth, fixed ? m_fixed.x : FrameGetNativeSize(item).x);
            if ((index + 1) % m_rows == 0) {
                offset += columnWidth + m_spacing;
                columnWidth = 0;
            }
        }
    }
    // Covers a last column that isn't full. With 2 rows, 3 items and first at 2, item 2 is alone
    // in column 1 and the loop never closes that column.
    if (columnWidth > 0)
        offset += columnWidth + m_spacing;
    m_inWindow = std::move(inWindow);
    const float width = FrameGetSize(m_frameId).x;
    // The first term centres the native width in the frame, and the offset then shifts the row
    // left. With margin 8, spacing 4, items 50 wide in one row and first at 2, the offset is 8 +
    // 54 + 54 = 116; in a frame exactly as wide as its native size the target is -116.
    m_target = (width - FrameGetNativeSize(m_frameId).x) / 2 - offset;
    if (immediate) {
        // Position and velocity are settled together, otherwise the next update would spring away
        // from the place just set.
        m_position = m_target;
        m_velocity = 0;
        FrameSetScrollPos(m_frameId, Coord2f{m_position, 0});
    }
}

// Lays out all items, not just those in the window, since paging only scrolls the row and changes
// opacities. Both layouts end by reapplying the window, because the scroll target depends on the
// frame's width and the items' sizes.
void HorizontalListView::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    const bool fixed = FrameTestStyles(m_frameId, HLIST_VIEW_STYLE_FIXED) != 0;
    if (!Grid()) {
        // The top edge is kept from falling below the bottom one when the frame is shorter than
        // both margins. The right end is a fixed far limit, so items beyond the window still get
        // their full room.
        Rect2f area{r.x0 + m_margin, r.y0 + m_margin, HLIST_ROW_END, std::max(r.y0 + m_margin, r.y1 - m_margin)};
        for (uint32_t item = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); item;
             item = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, item)) {
            FrameMarginsParams size{fixed ? FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED
                                          : 0u,
                                    m_fixed.x, m_fixed.y};
            FrameSetMargins(item,
                            FRAME_MARGINS_CONSUME_HORIZONTAL | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER,
                            &area, &size);
            // Each placed item consumes its width from the area; this adds the gap before the next
            // one.
            area.x0 += m_spacing;
        }
        // The first arrange places the window at once; later ones let the
        // row slide to it.
        if (m_viewCount)
            SetView(m_first, m_viewCount, !m_arranged);
        m_arranged = true;
        return;
    }
    const uint32_t first = ItemAt(0);
    // Without a fixed size the first item's native size stands for every cell, so items in a grid
    // are expected to be alike.
    const Coord2f item = fixed ? m_fixed : (first ? FrameGetNativeSize(first) : Coord2f{0, 0});
    const float height = r.y1 - r.y0;
    // Centres the rows vertically, y1 being the upper edge. With 2 rows of 40, spacing 4 and a
    // height of 100, the rows take 84 and start 8 below the upper edge.
    const float top = r.y1 - (height - ((m_rows - 1) * m_spacing + m_rows * item.y)) / 2;
    Rect2f area{r.x0, r.y0, r.x1, top};
    uint32_t n = 0;
    for (uint32_t child = first; child; child = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, child)) {
        FrameMarginsParams size{FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED, item.x,
                                item.y};
        FrameSetMargins(child, FRAME_MARGINS_CONSUME_VERTICAL | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_TOP,
                        &area, &size);
        area.y1 -= m_spacing;
        // After the last row of a column the area goes back to the top and moves right by one cell
        // and one gap.
        if (++n % m_rows == 0) {
            area.y1 = top;
            area.x0 += m_spacing + item.x;
        }
    }
    // A grid jumps to its window on every arrange, unlike the row, which slides after the first
    // one.
    if (m_viewCount)
        SetView(m_first, m_viewCount, true);
    m_arranged = true;
}

// Reports the size of the window, not of the whole row. A grid of 3 columns and 2 rows with cells
// 50 by 40 and spacing 4 is 3 * 50 + 2 * 4 = 158 wide and 2 * 40 + 4 = 84 high, however many items
// it holds, unless it is empty.
void HorizontalListView::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t count = GetCount();
    const bool fixed = FrameTestStyles(m_frameId, HLIST_VIEW_STYLE_FIXED) != 0;
    if (Grid()) {
        if (!count || !m_viewCount) {
            *record->nativeSize = Coord2f{0, 0};
            return;
        }
        const Coord2f item = fixed ? m_fixed : FrameGetNativeSize(ItemAt(0));
        *record->nativeSize = Coord2f{(m_viewCount - 1) * m_spacing + m_viewCount * item.x,
                                      (m_rows - 1) * m_spacing + m_rows * item.y};
        return;
    }
    float width = 0, height = 0;
    const float limit = std::max(0.0f, record->maxHeight - 2 * m_margin);
    uint32_t index = 0;
    for (uint32_t item = FrameGetRelated(m_frameId, FRAME_REL_FIRST_CHILD, 0); item;
         item = FrameGetRelated(m_frameId, FRAME_REL_NEXT_CHILD, item), ++index) {
        if (index < m_first || index >= m_first + m_viewCount)
            continue;
        // The margins are taken off the height limit beforehand and added back below, so an item
        // that keeps to its limit also leaves room for them.
        const Coord2f size = fixed ? m_fixed : FrameMeasure(item, Coord2f{record->maxWidth, limit});
        width += size.x;
        height = std::max(height, size.y);
    }
    // Gaps are counted for the full window even if fewer items fill it; the test keeps the
    // unsigned subtraction from wrapping at 0.
    const float gaps = m_viewCount ? (m_viewCount - 1) * m_spacing : 0;
    *record->nativeSize = Coord2f{2 * m_margin + gaps + width, 2 * m_margin + height};
}

void HorizontalListView::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_UPDATE)
        return;
    // At rest there is nothing to step. The velocity is checked too, since a spring can pass
    // through its target while still moving.
    if (m_position == m_target && m_velocity == 0)
        return;
    const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
    SpringTween::Step(HLIST_SMOOTH_SECONDS, dt, m_target, &m_position, &m_velocity);
    FrameSetScrollPos(m_frameId, Coord2f{m_position, 0});
}

void HorizontalListViewProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<HorizontalListView>::Proc(hdr, in, out);
}

// ---- the list ----

void HorizontalList::OnCreate(void* createParam) {
    (void)createParam;
    CtlCreateParam param{nullptr, 0};
    FrameCreate(m_frameId, HLIST_VIEW_STYLES, HLIST_CHILD_VIEW, HorizontalListViewProc, &param);
    const CtlArtName normal = CtlArtFileName(HLIST_ARROW_ART), hover = CtlArtFileName(HLIST_ARROW_HOVER_ART);
    // Both arrows share the same art, and the left one is turned by half a circle. In a 64 by 64
    // square that turn maps 4, 10, 34, 54 to 30, 10, 60, 54, which is how the two sets differ.
    const CtlBtnIconSet left{64, 64, 4, 10, 34, 54, normal.chars, hover.chars, normal.chars, nullptr};
    const CtlBtnIconSet right{64, 64, 30, 10, 60, 54, normal.chars, hover.chars, normal.chars, nullptr};
    const uint32_t leftArrow = FrameCreate(m_frameId, HLIST_ARROW_STYLES, HLIST_CHILD_LEFT, CtlBtnIconProc,
                                           const_cast<CtlBtnIconSet*>(&left));
    CtlBtnIconSetRotation(leftArrow, std::numbers::pi_v<float>);
    const uint32_t rightArrow = FrameCreate(m_frameId, HLIST_ARROW_STYLES, HLIST_CHILD_RIGHT, CtlBtnIconProc,
                                            const_cast<CtlBtnIconSet*>(&right));
    FrameEnable(leftArrow, false);
    FrameEnable(rightArrow, false);
    // Gives the view its first window, so items added later are shown or hidden by column straight
    // away.
    Update();
}

HorizontalListView* HorizontalList::View() const {
    return HorizontalListViewGet(FrameGetChild(m_frameId, HLIST_CHILD_VIEW));
}

uint32_t HorizontalList::Count() const {
    const HorizontalListView* view = View();
    return view ? view->GetCount() : 0;
}

// Brings arrows and view in line with m_first and m_viewCount. With 5 items, 3 columns and first
// at 2, both arrows show, the left one is enabled and the right one is not, since 2 + 3 reaches
// the count. With 3 items or fewer both are hidden. The window change is not immediate, so the row
// slides and items fade.
void HorizontalList::Update() {
    const uint32_t count = Count();
    const uint32_t left = FrameGetChild(m_frameId, HLIST_CHILD_LEFT), right = FrameGetChild(m_frameId, HLIST_CHILD_RIGHT);
    const bool paged = m_viewCount < count;
    if (left) {
        FrameEnable(left, m_first > 0);
        FrameShow(left, paged);
    }
    if (right) {
        FrameEnable(right, m_first + m_viewCount < count);
        FrameShow(right, paged);
    }
    if (HorizontalListView* view = View())
        view->SetView(m_first, m_viewCount, false);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

uint32_t HorizontalList::AddItem(uint32_t childCode, FrameProc proc) {
    HorizontalListView* view = View();
    const uint32_t item = view ? view->AddItem(childCode, proc) : 0;
    // The count may have passed the window's width, which is what makes the arrows appear.
    Update();
    return item;
}

void HorizontalList::Clear() {
    // Reset before Update, which would otherwise send the old first column to the emptied view.
    m_first = 0;
    if (HorizontalListView* view = View())
        view->Clear();
    Update();
}

void HorizontalList::SetSpacing(float spacing) {
    if (HorizontalListView* view = View())
        view->SetSpacing(spacing);
}

void HorizontalList::SetMargin(float margin) {
    if (HorizontalListView* view = View())
        view->SetMargin(margin);
}

void HorizontalList::SetStep(int32_t columns) {
    m_step = columns;
    Update();
}

void HorizontalList::SetViewCount(uint32_t columns) {
    // The view keeps its window for a count of 0; the list keeps its own.
    ASSERTMSG(columns > 0, "m_viewCount > 0");
    if (!columns)
        return;
    // The first column is left where it is; only the width of the window changes.
    m_viewCount = columns;
    Update();
}

void HorizontalList::SetBackdrop(bool on) {
    m_flags = on ? m_flags | 1u : m_flags & ~1u;
    FrameInvalidate(m_frameId);
}

void HorizontalList::SetFlag2(bool on) {
    m_flags = on ? m_flags | 2u : m_flags & ~2u;
    Update();
}

// Moves the first column by at most the requested step and stays within the items. At the right
// end it returns without telling the owner. The owner is given the step as requested, not the
// distance actually moved.
void HorizontalList::ScrollBy(int32_t step) {
    const uint32_t count = Count();
    if (step < 0) {
        // Widening before the negation keeps the lowest int32_t value from overflowing. A step of
        // -3 from column 2 moves by 2 and stops at 0.
        m_first -= std::min(static_cast<uint32_t>(-static_cast<int64_t>(step)), m_first);
    } else if (step >= 1) {
        if (m_first + m_viewCount >= count)
            return;
        // The return above guarantees that this unsigned difference is at least 1. With 10 items,
        // 3 columns, first at 6 and a step of 5, it is 1, so the window ends at column 7.
        m_first += std::min(static_cast<uint32_t>(step), count - m_viewCount - m_first);
    }
    Update();
    if (auto* notify = static_cast<IHorizontalListNotify*>(m_notifyTarget)) {
        const HorizontalListView* view = View();
        // The count test avoids the assertion in GetChildCodeAt for an empty list; the owner then
        // gets 0 as the code.
        notify->OnScrolled(this, view && m_first < count ? view->GetChildCodeAt(m_first) : 0, step);
    }
}

// The arrows come first because each shown one cuts its width off the shared area, and the view
// fills what remains. A hidden arrow takes no room.
void HorizontalList::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    FrameMarginsParams none{};
    for (uint32_t code : {HLIST_CHILD_LEFT, HLIST_CHILD_RIGHT}) {
        const uint32_t arrow = FrameGetChild(m_frameId, code);
        if (arrow && FrameIsShown(arrow))
            FrameSetMargins(arrow,
                            FRAME_MARGINS_CONSUME_HORIZONTAL | FRAME_MARGINS_PLACE_CENTER |
                                (code == HLIST_CHILD_LEFT ? FRAME_MARGINS_PLACE_LEFT : FRAME_MARGINS_PLACE_RIGHT),
                            &area, &none);
    }
    if (const uint32_t view = FrameGetChild(m_frameId, HLIST_CHILD_VIEW))
        FrameSetMargins(view, FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_FILL_VERTICAL, &area, &none);
}

// Adds the arrows' widths to the view's, which is measured with what they leave of the maximum.
// The height comes from the view and is at least HLIST_MIN_HEIGHT, but the maximum wins: with a
// limit of 20 the result is 20, not 32.
void HorizontalList::OnMeasure(FrameMeasureRecord* record) {
    float arrows = 0;
    for (uint32_t code : {HLIST_CHILD_LEFT, HLIST_CHILD_RIGHT})
        arrows += FrameMeasureShown(FrameGetChild(m_frameId, code), Coord2f{record->maxWidth, record->maxHeight}).x;
    const uint32_t view = FrameGetChild(m_frameId, HLIST_CHILD_VIEW);
    const Coord2f inner =
        view ? FrameMeasure(view, Coord2f{std::max(0.0f, record->maxWidth - arrows), record->maxHeight}) : Coord2f{};
    *record->nativeSize = Coord2f{std::min(record->maxWidth, arrows + inner.x),
                                  std::min(record->maxHeight, std::max(inner.y, HLIST_MIN_HEIGHT))};
}

void HorizontalList::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_NOTIFY) {
        const auto* notify = static_cast<const FrameNotifyRecord*>(in);
        if (notify->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return;
        if (notify->childCode == HLIST_CHILD_LEFT)
            ScrollBy(-m_step);
        else if (notify->childCode == HLIST_CHILD_RIGHT)
            ScrollBy(m_step);
    } else if (msgId == FRAME_MSG_CONTENT && (m_flags & 1u)) {
        if (const uint32_t view = FrameGetChild(m_frameId, HLIST_CHILD_VIEW))
            UiCommonAddBackdrop(m_frameId, 0, 1, FrameGetRect(view), 1.0f);
    }
}

void HorizontalListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<HorizontalList>::Proc(hdr, in, out);
}

}  // namespace Ui
