// The selection grid and its arrows.

#include "Vara/Ui/Controls/CtlSelectionGrid.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlOwned.h"
#include "Vara/Ui/Controls/CtlMotion.h"

namespace {

// Pages a row-major grid of item frames sideways between two arrow frames. A press on an arrow
// calls Scroll, which only moves m_target; on each update message Advance springs m_current
// towards it and then places, fades and enables the items. The layout helpers (VisibleColumns,
// Rows, ItemColumns, LastPosition) work from the current sizes and item count on every call, so a
// resize or a new item shows at the next update. Items are found by child code, which makes an
// unbroken run of codes from the first item on essential.
constexpr float SEL_CELLS_INSET = 5.0f;
constexpr float SEL_TOP_GAP = 10.0f;
constexpr float SEL_BAND_LENGTH = 256.0f;
constexpr uint32_t SEL_ARROW_STYLES = 0x130;
constexpr uint32_t SEL_ARROW_MOUSE_INPUT = 0x11F;

}  // namespace

// ---- grid ----

void CtlSelectionGrid::OnCreate(void* createParam) {
    (void)createParam;
    Init();
}

void CtlSelectionGrid::OnCreatePreset(void* preset) {
    // A void pointer is cast back without adjustment, so the preset must have been an
    // ICtlSelectionGridNotify pointer when it was passed in.
    m_owner = static_cast<ICtlSelectionGridNotify*>(preset);
    Init();
}

void CtlSelectionGrid::Init() {
    // The cast comes before the conversion to void: the grid has two bases, and the arrows read
    // the pointer back as this interface. A bare this could point at the wrong base.
    void* param[2] = {static_cast<ICtlSelectionGridArrowNotify*>(this), nullptr};
    const uint32_t back =
        FrameCreate(m_frameId, SEL_ARROW_STYLES, CTL_SELECTION_GRID_CHILD_BACK, CtlSelectionGridArrowProc, param);
    FrameCreate(m_frameId, SEL_ARROW_STYLES, CTL_SELECTION_GRID_CHILD_FORWARD, CtlSelectionGridArrowProc, param);
    if (back)
        static_cast<CtlSelectionGridArrow*>(FrameGetInstance(back))->MarkAsBack();
}

void CtlSelectionGrid::OnDestroy() {
    m_backdrop.Free();
    CtlArtForget(m_frameId);
}

// Scroll position and target stay as they are, so a refilled grid starts from the old page unless
// ScrollHome is called, and even that glides back.
void CtlSelectionGrid::ClearItems() {
    for (uint32_t i = 0; i < m_count; ++i)
        FrameDestroyIfValid(FrameGetChild(m_frameId, CTL_SELECTION_GRID_FIRST_ITEM + i));
    m_count = 0;
}

// Start with *index at 0; it is moved on past the item that is returned and left alone at the end.
uint32_t CtlSelectionGrid::NextItem(uint32_t* index) const {
    ASSERTMSG(index, "index");
    if (!index || *index >= m_count)
        return 0;
    return FrameGetChild(m_frameId, CTL_SELECTION_GRID_FIRST_ITEM + (*index)++);
}

float CtlSelectionGrid::GetCellsLeft() const {
    return FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CTL_SELECTION_GRID_CHILD_BACK)).x + m_margin;
}

// Placement picks these up at the next update, but no new measure is asked for here, so set them
// before the grid is measured.
void CtlSelectionGrid::SetGridSize(uint32_t columns, uint32_t rows) {
    m_fixedColumns = columns;
    m_fixedRows = rows;
}

void CtlSelectionGrid::SetBackdrop(const char16_t* materialName, Coord2u textureSize) {
    CtlCopyText(&m_backdrop, materialName);
    m_backdropSize = textureSize;
    FrameInvalidate(m_frameId);
}

void CtlSelectionGrid::SetMargin(float margin) {
    m_margin = margin;
    FrameInvalidateMeasure(m_frameId);
}

uint32_t CtlSelectionGrid::VisibleColumns() const {
    if (m_fixedColumns)
        return m_fixedColumns;
    // Written as a negation so that a NaN size is turned away along with zero and negative ones.
    if (!(m_cellSize.x > 0))
        return 0;
    const float parent = FrameGetSize(FrameGetParent(m_frameId)).x;
    const float arrows = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CTL_SELECTION_GRID_CHILD_BACK)).x +
                         FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CTL_SELECTION_GRID_CHILD_FORWARD)).x;
    // A parent 400 wide with cells of 64 has two arrows of 32 and two margins of about 19.85 taken
    // off, leaving 296.3, which holds 4 whole columns.
    const float columns = std::floor((parent - arrows - 2 * m_margin) / m_cellSize.x);
    // The cap keeps the float within what the integer conversion can hold.
    return columns > 0 ? static_cast<uint32_t>(std::fmin(columns, 65536.0f)) : 0;
}

uint32_t CtlSelectionGrid::Rows() const {
    if (m_fixedRows)
        return m_fixedRows;
    if (!(m_cellSize.y > 0))
        return 0;
    const float rows = std::floor(FrameGetSize(FrameGetParent(m_frameId)).y / m_cellSize.y);
    return rows > 0 ? static_cast<uint32_t>(std::fmin(rows, 65536.0f)) : 0;
}

uint32_t CtlSelectionGrid::ItemColumns() const {
    const uint32_t rows = Rows();
    // Rounds up, so a part-filled column counts: 7 items in 2 rows need (7 + 1) / 2 = 4 columns.
    return rows ? (m_count + rows - 1) / rows : 0;
}

float CtlSelectionGrid::LastPosition() const {
    const uint32_t items = ItemColumns(), visible = VisibleColumns();
    // Compared before subtracting, since the unsigned difference would wrap when everything fits.
    // With 4 columns and 3 visible the last position is 1.
    return items > visible ? static_cast<float>(items - visible) : 0.0f;
}

// Aims at the start of the page that holds the column: with 3 visible, column 4 gives 4 / 3 * 3 =
// 3. A column past the end goes to the last position. The owner is not told, unlike in Scroll.
void CtlSelectionGrid::ScrollToColumn(uint32_t column) {
    const uint32_t visible = VisibleColumns();
    if (column >= ItemColumns() || !visible)
        m_target = LastPosition();
    else
        m_target = static_cast<float>(column / visible * visible);
}

uint32_t CtlSelectionGrid::AddItem(uint32_t styles, FrameProc proc) {
    const uint32_t item = FrameCreate(m_frameId, styles, CTL_SELECTION_GRID_FIRST_ITEM + m_count, proc, nullptr);
    // Counted even when no frame was made, so that child code stays reserved; the loops over items
    // skip codes without a frame.
    ++m_count;
    FrameInvalidateArrange(m_frameId);
    return item;
}

void CtlSelectionGrid::Scroll(uint32_t direction) {
    const float visible = static_cast<float>(VisibleColumns());
    // The last step may be shorter than a page: with 4 columns and 3 visible, the target goes from
    // 0 to 1, not 3, so the view ends full.
    if (direction == 1)
        m_target = std::fmin(m_target + visible, LastPosition());
    else
        m_target = std::fmax(m_target - visible, 0.0f);
    // Called even when the target was already at its limit and did not change.
    if (m_owner)
        m_owner->OnScrolled(FrameGetChildCode(m_frameId));
}

void CtlSelectionGrid::Advance(float dt) {
    if (!m_count)
        return;
    // Runs ahead of the size check below, so the position goes on settling while nothing fits.
    CtlSpringStep(m_smoothTime, dt, m_target, &m_current, &m_velocity);
    const uint32_t columns = VisibleColumns(), rows = Rows();
    const uint32_t back = FrameGetChild(m_frameId, CTL_SELECTION_GRID_CHILD_BACK);
    const uint32_t forward = FrameGetChild(m_frameId, CTL_SELECTION_GRID_CHILD_FORWARD);
    // Each item's opacity is worked out first and set once: setting it to 0
    // and back every frame would hide and show the items, and each change
    // has the pointer's frame picked again (a move at the same place).
    // The array is the grid's own, kept between frames: only its values are
    // written anew.
    TArray<float>& opacities = m_opacities;
    if (opacities.Count() != m_count)
        opacities.SetCount(m_count);
    // Items the placement loop doesn't reach keep this 0 and so are hidden.
    for (float& o : opacities)
        o = 0;
    const auto apply = [&] {
        for (uint32_t i = 0; i < m_count; ++i)
            if (const uint32_t item = FrameGetChild(m_frameId, CTL_SELECTION_GRID_FIRST_ITEM + i))
                FrameSetOpacity(item, opacities[i]);
    };
    // Too small a parent or no cell size: nothing fits, so nothing shows.
    if (!columns || !rows) {
        apply();
        FrameShow(back, false);
        FrameShow(forward, false);
        for (uint32_t i = 0; i < m_count; ++i)
            if (const uint32_t item = FrameGetChild(m_frameId, CTL_SELECTION_GRID_FIRST_ITEM + i))
                FrameEnable(item, false);
        return;
    }
    const uint32_t itemColumns = ItemColumns();
    const uint32_t last = static_cast<uint32_t>(LastPosition());
    FrameShow(back, m_target > 0);
    // Both arrows go by the target, not the gliding position, so they change as soon as a page is
    // turned. With 4 columns and 3 visible, forward shows at target 0 (4 > 3) and hides at 1.
    FrameShow(forward, static_cast<float>(itemColumns) > static_cast<float>(columns) + m_target);
    const float height = FrameGetSize(m_frameId).y;
    const float x0 = GetCellsLeft();
    // The whole part picks the leftmost column, the fraction says how far it has slid out.
    const float p = std::floor(m_current), f = m_current - p;
    const int64_t first = static_cast<int64_t>(p);
    // Items per row across all pages. With 7 items, 2 rows and 3 visible columns it is 3 + 1 = 4:
    // items 0 to 3 form the top row, 4 to 6 the second. When everything fits, it is simply the
    // visible column count.
    const int64_t stride = static_cast<int64_t>(columns) + last;
    for (uint32_t r = 0; r < rows; ++r) {
        bool placed = false;
        // One column more than fits, because during a glide parts of two columns share the width.
        for (uint32_t c = 0; c <= columns; ++c) {
            const int64_t index = first + c + r * stride;
            if (index < 0)
                continue;
            // The index only grows along a row, so nothing further in this row exists either.
            if (index >= m_count)
                break;
            placed = true;
            const uint32_t item = FrameGetChild(m_frameId, CTL_SELECTION_GRID_FIRST_ITEM + static_cast<uint32_t>(index));
            if (!item)
                continue;
            // y grows upward, so row 0 is the highest. In a grid 148 high with cells of 64, row 0
            // sits at y = 74 and row 1 at 10.
            FrameSetPosSize(item,
                            Coord2f{(static_cast<float>(c) - f) * m_cellSize.x + x0 + SEL_CELLS_INSET,
                                    height - static_cast<float>(r + 1) * m_cellSize.y - SEL_TOP_GAP},
                            m_cellSize);
            // At f = 0.5 the leaving column has 0.5 and the arriving one 0.25. When all columns
            // fit, the extra column's index is the first item of the next row: it gets 0 here and
            // its true value when that row is done, so rows must run in ascending order.
            opacities[static_cast<uint32_t>(index)] = c == 0 ? 1 - f : (c == columns ? f * f : 1.0f);
        }
        // A row that began past the last item means later rows do too.
        if (!placed)
            break;
    }
    apply();
    // Items at opacity 0 are disabled here as well, so ones scrolled out of view can't take input.
    for (uint32_t i = 0; i < m_count; ++i)
        if (const uint32_t item = FrameGetChild(m_frameId, CTL_SELECTION_GRID_FIRST_ITEM + i))
            FrameEnable(item, FrameGetOpacity(item) > CTL_SELECTION_GRID_INPUT_OPACITY);
}

void CtlSelectionGrid::OnArrange(FrameArrangeRecord* record) {
    if (!m_count)
        return;
    Rect2f r{0, 0, record->width, record->height};
    FrameMarginsParams params{0, 0, 0};
    // Only the arrows are arranged here. The back arrow uses up its width from r, and the forward
    // arrow is placed in what remains.
    if (const uint32_t back = FrameGetChild(m_frameId, CTL_SELECTION_GRID_CHILD_BACK))
        FrameSetMargins(back, FRAME_MARGINS_CONSUME_HORIZONTAL | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER,
                        &r, &params);
    if (const uint32_t forward = FrameGetChild(m_frameId, CTL_SELECTION_GRID_CHILD_FORWARD))
        FrameSetMargins(forward, FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_CENTER, &r, &params);
}

void CtlSelectionGrid::OnMeasure(FrameMeasureRecord* record) {
    // Three columns of 64 with the default margin give (32 + 19.85 + 5) * 2 + 192, about 305.7. A
    // direction without a fixed count takes all the room offered.
    const float width = m_fixedColumns ? (GetCellsLeft() + SEL_CELLS_INSET) * 2 +
                                             static_cast<float>(m_fixedColumns) * m_cellSize.x
                                       : record->maxWidth;
    const float backHeight = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CTL_SELECTION_GRID_CHILD_BACK)).y;
    const float height =
        m_fixedRows ? std::fmax(static_cast<float>(m_fixedRows) * m_cellSize.y, backHeight) + 2 * SEL_TOP_GAP
                    : record->maxHeight;
    *record->nativeSize = Coord2f{std::fmax(0.0f, width), std::fmax(0.0f, height)};
}

void CtlSelectionGrid::Draw(const FrameContentRecord& record) {
    CtlArtBeginContent(m_frameId);
    if (!(m_cellSize.x > 0) || !(m_cellSize.y > 0) || !m_backdrop.Count())
        return;
    const uint32_t file = CtlArtFileId(m_backdrop.begin());
    const Rect2f& R = record.rect;
    // Half a cell is the arrow's own width, so the backdrop starts beside the arrow, past the
    // margin.
    const float g = m_margin + m_cellSize.x * 0.5f;
    const float left = R.x0 + g, right = R.x1 - g + SEL_CELLS_INSET;
    const Coord2f dims{static_cast<float>(m_backdropSize.x), static_cast<float>(m_backdropSize.y)};
    const Rect2f top{left, R.y1 - m_cellSize.y, std::fmin(right, SEL_BAND_LENGTH), R.y1};
    // In a narrow grid the edges can cross; such a band is left out.
    if (top.x1 >= top.x0)
        CtlArtAddFiles(m_frameId, 0, top, 0xFFFFFFFF, 2, {file}, dims);
    const float y = R.y1 - static_cast<float>(Rows()) * m_cellSize.y - 2 * SEL_TOP_GAP;
    const Rect2f bottom{std::fmax(left, right - SEL_BAND_LENGTH), y, right, y + m_cellSize.y};
    if (bottom.x1 >= bottom.x0) {
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(bottom);
        params.materialDims = dims;
        // The corners are given in reverse, which turns the texture half round, so the lower right
        // band mirrors the upper left one.
        params.SetTextureRect(0, Rect2f{1, 1, 0, 0});
        CtlArtAddQuad(m_frameId, &params, 2, &file, 1);
    }
}

void CtlSelectionGrid::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_UPDATE)
        Advance(static_cast<const FrameUpdateRecord*>(in)->elapsed);
    else if (msgId == FRAME_MSG_CONTENT)
        Draw(*static_cast<const FrameContentRecord*>(in));
}

void CtlSelectionGridProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlSelectionGrid>::Proc(hdr, in, out);
}

uint32_t CtlSelectionGridCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlSelectionGridNotify* owner) {
    return CtlCreateOwned(parentId, styles, childCode, CtlSelectionGridProc, owner);
}

// ---- arrows ----

void CtlSelectionGridArrow::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, SEL_ARROW_MOUSE_INPUT);
}

void CtlSelectionGridArrow::OnCreatePreset(void* preset) {
    m_notifyTarget = preset;
    FrameSetMouseInput(m_frameId, SEL_ARROW_MOUSE_INPUT);
}

void CtlSelectionGridArrow::OnDestroy() { CtlArtForget(m_frameId); }

void CtlSelectionGridArrow::OnMeasure(FrameMeasureRecord* record) {
    // An arrow without a grid measures as nothing.
    const Coord2f cell = Grid() ? Grid()->GetCellSize() : Coord2f{0, 0};
    *record->nativeSize = Coord2f{std::fmax(0.0f, cell.x * 0.5f), std::fmax(0.0f, cell.y)};
}

void CtlSelectionGridArrow::OnArrange(FrameArrangeRecord* record) {
    (void)record;
    FrameInvalidate(m_frameId);
}

void CtlSelectionGridArrow::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
        // The arrow's child code doubles as the direction: 0 is back, 1 is forward. Renumbering
        // the children would break paging.
        if (Grid())
            Grid()->Scroll(FrameGetChildCode(m_frameId));
        break;
    // The art depends on the pointer being over the arrow, so it has to be drawn anew.
    case FRAME_MSG_MOUSE_OVER: FrameInvalidate(m_frameId); break;
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        const Coord2f cell = Grid() ? Grid()->GetCellSize() : Coord2f{0, 0};
        if (!(cell.x > 0) || !(cell.y > 0))
            break;
        const Rect2f& R = static_cast<const FrameContentRecord*>(in)->rect;
        const bool hover = FrameHasMouseFocus(m_frameId);
        const uint32_t file = m_back ? (hover ? CTL_SELECTION_GRID_BACK_HOVER_ART : CTL_SELECTION_GRID_BACK_ART)
                                     : (hover ? CTL_SELECTION_GRID_FORWARD_HOVER_ART : CTL_SELECTION_GRID_FORWARD_ART);
        const float y = (R.y1 - R.y0 - cell.y) * 0.5f;
        // The art is a full cell wide but the frame measures half that, so the rest hangs over on
        // the outer side: a back arrow spanning 0 to 32 draws from -32.
        const float x = m_back ? R.x1 - cell.x : R.x0;
        CtlArtAddFiles(m_frameId, 0, Rect2f{x, y, x + cell.x, y + cell.y}, 0xFFFFFFFF, 2, {file}, Coord2f{128, 128});
        break;
    }
    default: break;
    }
}

void CtlSelectionGridArrowProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlSelectionGridArrow>::Proc(hdr, in, out);
}
