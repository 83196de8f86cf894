// The grid view's header cells and its ready-made text and image cells.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Controls/CtlTooltip.h"

namespace {

// The cells measure and place their children themselves in OnMeasure and OnArrange, so each child
// frame made with FrameCreate here carries both styles.
constexpr uint32_t CELL_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
// Half a turn in radians: one arrow image serves both directions and stands on its head for
// descending.
constexpr float GRID_ARROW_TURN = 3.14159274f;
constexpr Rect2f GRID_ARROW_RECT{4, 0, 27, 34};
// Room asked for beside the arrow when a header has no content: an arrow measuring 32 by 32 makes
// the header 55 wide and 34 high.
constexpr float GRID_ARROW_EXTRA_WIDTH = 23, GRID_ARROW_MIN_HEIGHT = 34;

// Shared by the text and the image cell. A cell whose tooltip array is empty opens nothing;
// otherwise the pointer handed on is the cell's own array, not a copy made here.
void OpenCellTooltip(uint32_t cell, const TArray<char16_t>& text) {
    if (!text.Count())
        return;
    CtlTooltipCreate(cell, 1, CtlTooltipContent{0, CtlDialogTextProc, const_cast<char16_t*>(text.begin())});
}

}  // namespace

// ---- header cell ----

void CtlGridViewHeader::OnCreate(void* createParam) {
    (void)createParam;
    const uint32_t arrow = FrameCreate(m_frameId, CELL_CHILD_STYLES, CTL_GRID_VIEW_HEADER_CHILD_ARROW,
                                       CtlArtImageProc, nullptr);
    if (CtlArtImage* image = CtlArtImageGet(arrow)) {
        image->SetSize(Coord2f{32, 32});
        image->SetImageRect(GRID_ARROW_RECT);
    }
    // The flags are still 0 here, so a new header is dim and its arrow hidden until SetColumn
    // makes it sortable and SetContent has run without yielding a content frame.
    UpdateVisuals();
}

// Derives the whole look from m_flags and changes no state of its own, so a method that touches
// the flags has to call it afterwards, directly or through Sort.
void CtlGridViewHeader::UpdateVisuals() {
    const bool sorted = m_flags & CTL_GRID_VIEW_HEADER_SORTED;
    const bool sortable = m_flags & CTL_GRID_VIEW_HEADER_SORTABLE;
    const uint32_t arrow = FrameGetChild(m_frameId, CTL_GRID_VIEW_HEADER_CHILD_ARROW);
    if (CtlArtImage* image = CtlArtImageGet(arrow)) {
        image->SetFile(sorted ? CTL_GRID_VIEW_ARROW_SORTED : CTL_GRID_VIEW_ARROW_UNSORTED);
        image->SetRotation(m_flags & CTL_GRID_VIEW_HEADER_DESCENDING ? GRID_ARROW_TURN : 0.0f);
        // The arrow stands in for missing content. A sortable column with content of its own shows
        // its sort state by opacity alone.
        FrameShow(arrow, (m_flags & CTL_GRID_VIEW_HEADER_NO_CONTENT) && sortable);
    }
    FrameSetOpacity(m_frameId, sorted && sortable ? 1.0f : CTL_GRID_VIEW_DIM_OPACITY);
}

// The flags must hold the new state before this runs, because both the look and the direction
// reported to the grid are read from them. Without a notify target only the look changes.
void CtlGridViewHeader::Sort() {
    UpdateVisuals();
    if (m_notifyTarget)
        static_cast<ICtlGridViewHeaderNotify*>(m_notifyTarget)
            ->OnHeaderSort(m_column, (m_flags & CTL_GRID_VIEW_HEADER_DESCENDING) != 0);
}

// Sets the direction outright where a click toggles it, and reports to the grid even when the
// header was already sorted that way.
void CtlGridViewHeader::SortBy(bool descending) {
    m_flags = (m_flags & ~uint32_t{CTL_GRID_VIEW_HEADER_DESCENDING}) | CTL_GRID_VIEW_HEADER_SORTED |
              (descending ? uint32_t{CTL_GRID_VIEW_HEADER_DESCENDING} : 0u);
    Sort();
}

void CtlGridViewHeader::ClearSort() {
    // Only the look follows; the grid is not told, so clearing one header cannot set off another
    // sort.
    m_flags &= ~uint32_t{CTL_GRID_VIEW_HEADER_SORTED | CTL_GRID_VIEW_HEADER_DESCENDING};
    UpdateVisuals();
}

void CtlGridViewHeader::SetColumn(uint32_t col, bool sortable) {
    m_column = col;
    m_flags = sortable ? m_flags | CTL_GRID_VIEW_HEADER_SORTABLE : m_flags & ~uint32_t{CTL_GRID_VIEW_HEADER_SORTABLE};
    // A column that cannot be sorted takes no mouse button. OnFrameMsg relies on this and does not
    // test the sortable bit itself.
    FrameSetMouseInput(m_frameId, sortable ? uint32_t{FRAME_MOUSE_BUTTON0} : 0u);
    UpdateVisuals();
}

uint32_t CtlGridViewHeader::SetContent(FrameProc proc) {
    // The old content goes first because the new frame takes the same child code.
    FrameDestroyIfValid(FrameGetChild(m_frameId, CTL_GRID_VIEW_HEADER_CHILD_CONTENT));
    const uint32_t content =
        proc ? FrameCreate(m_frameId, CELL_CHILD_STYLES, CTL_GRID_VIEW_HEADER_CHILD_CONTENT, proc, nullptr) : 0;
    // A null procedure and a failed creation both count as no content, and the arrow then takes
    // over in a sortable column.
    m_flags = content ? m_flags & ~uint32_t{CTL_GRID_VIEW_HEADER_NO_CONTENT} : m_flags | CTL_GRID_VIEW_HEADER_NO_CONTENT;
    UpdateVisuals();
    // The header's native size comes from the content or from the arrow, so swapping one for the
    // other makes the old measure stale.
    FrameInvalidateMeasure(m_frameId);
    return content;
}

void CtlGridViewHeader::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)in, (void)out;
    if (msgId != FRAME_MSG_MOUSE_DOWN)
        return;
    // A fresh column sorts ascending: its descending bit was cleared with its sort.
    if (m_flags & CTL_GRID_VIEW_HEADER_SORTED)
        m_flags ^= CTL_GRID_VIEW_HEADER_DESCENDING;
    else
        m_flags |= CTL_GRID_VIEW_HEADER_SORTED;
    // On a sortable header with content, successive clicks take the flags from 0x2 to 0x3
    // (ascending), to 0x7 (descending) and back to 0x3.
    Sort();
}

void CtlGridViewHeader::OnArrange(FrameArrangeRecord* record) {
    Rect2f r = record->content;
    // Content has precedence over the arrow, the same choice OnMeasure makes, so the space asked
    // for fits the child that is placed.
    if (const uint32_t content = FrameGetChild(m_frameId, CTL_GRID_VIEW_HEADER_CHILD_CONTENT)) {
        FrameMarginsParams params{0, 0, 0};
        FrameSetMargins(content, FRAME_MARGINS_CONSUME_HORIZONTAL | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER,
                        &r, &params);
    } else if (const uint32_t arrow = FrameGetChild(m_frameId, CTL_GRID_VIEW_HEADER_CHILD_ARROW)) {
        FrameMarginsParams params{0, 0, 0};
        FrameSetMargins(arrow, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &r, &params);
    }
}

void CtlGridViewHeader::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t content = FrameGetChild(m_frameId, CTL_GRID_VIEW_HEADER_CHILD_CONTENT);
    Coord2f size = content ? FrameGetNativeSize(content) : Coord2f{0, 0};
    if (!content) {
        // Measured even while the arrow is hidden, so a header without content keeps the same size
        // whether or not its column can be sorted.
        const Coord2f arrow = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, CTL_GRID_VIEW_HEADER_CHILD_ARROW));
        size.x += arrow.x + GRID_ARROW_EXTRA_WIDTH;
        size.y = std::fmax(std::fmax(size.y, arrow.y), GRID_ARROW_MIN_HEIGHT);
    }
    *record->nativeSize = Coord2f{std::fmax(0.0f, size.x), std::fmax(0.0f, size.y)};
}

void CtlGridViewHeaderProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlGridViewHeader>::Proc(hdr, in, out);
}

// ---- text cell ----

void CtlGridViewTextCell::OnCreate(void* createParam) {
    (void)createParam;
    FrameCreate(m_frameId, CELL_CHILD_STYLES, 0, CtlTextProc, nullptr);
}

void CtlGridViewTextCell::SetText(const char16_t* codedText) {
    // Hover input is what brings the message that opens the tooltip. A text cell gets it here,
    // even for a null text, and not in SetTooltip.
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
    if (const uint32_t text = FrameGetChild(m_frameId, 0); text && codedText)
        CtlTextSetCodedText(text, codedText);
}

void CtlGridViewTextCell::SetTooltip(const char16_t* codedText) { CtlCopyText(&m_tooltip, codedText); }

void CtlGridViewTextCell::OnDestroy() { m_tooltip.Free(); }

void CtlGridViewTextCell::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{record->maxWidth, record->maxHeight});
}

void CtlGridViewTextCell::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t text = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(text, Coord2f{0, 0}, Coord2f{record->width, record->height});
}

void CtlGridViewTextCell::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    // The message carries a value, and only a non-zero one opens the tooltip.
    if (msgId == FRAME_MSG_MOUSE_OVER && CtlMsgUnsigned(in))
        OpenCellTooltip(m_frameId, m_tooltip);
}

void CtlGridViewTextCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlGridViewTextCell>::Proc(hdr, in, out);
}

// ---- image cell ----

void CtlGridViewImageCell::OnCreate(void* createParam) {
    (void)createParam;
    FrameCreate(m_frameId, CELL_CHILD_STYLES, 0, CtlArtImageProc, nullptr);
}

void CtlGridViewImageCell::SetImage(const char16_t* materialName, Coord2f size) {
    // Does nothing when the child image is missing, so a failed creation in OnCreate needs no
    // handling by the caller.
    if (CtlArtImage* image = CtlArtImageGet(FrameGetChild(m_frameId, 0))) {
        image->SetMaterialName(materialName);
        image->SetSize(size);
    }
}

void CtlGridViewImageCell::SetTooltip(const char16_t* codedText) {
    CtlCopyText(&m_tooltip, codedText);
    // Read after the copy, so the input follows the new text: an image cell listens for the mouse
    // only while it has a tooltip to show.
    FrameSetMouseInput(m_frameId, m_tooltip.Count() ? uint32_t{FRAME_MOUSE_HOVER} : 0u);
}

void CtlGridViewImageCell::OnDestroy() { m_tooltip.Free(); }

void CtlGridViewImageCell::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{record->maxWidth, record->maxHeight});
}

void CtlGridViewImageCell::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t image = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(image, Coord2f{0, 0}, Coord2f{record->width, record->height});
}

void CtlGridViewImageCell::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_MOUSE_OVER && CtlMsgUnsigned(in))
        OpenCellTooltip(m_frameId, m_tooltip);
}

void CtlGridViewImageCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlGridViewImageCell>::Proc(hdr, in, out);
}
