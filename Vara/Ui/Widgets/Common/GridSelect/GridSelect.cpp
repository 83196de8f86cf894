// The grid select popup.

#include "Vara/Ui/Widgets/Common/GridSelect/GridSelect.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"

namespace Ui {

namespace {

// Lays out and draws a grid of entry frames that opens out of a small widget, on a background made
// of a start, a middle and an end piece. The style table supplies the sizes and art, and OnArrange
// computes the pieces and cells from it, flipping them when the widget lies in the far half of the
// screen. Draw and Hit then work from the stored pieces, so both depend on an earlier arrange. An
// entry's child code is its index in m_entryCodes plus one; a click is turned back into the entry
// code that way and passed to the owner.
constexpr uint32_t GRID_SELECT_SHADER = 2;
constexpr uint32_t GRID_SELECT_TITLE_FONT = 5;
constexpr uint32_t GRID_SELECT_TITLE_STYLES = 16;

// The values are positional and have to follow the field order of GridSelectStyle.
constexpr GridSelectStyle Narrow(float cell, float face, float faceX, uint32_t columns, bool asFace) {
    return GridSelectStyle{{198414, 198415, 198416},
                           {Coord2f{256, 64}, Coord2f{256, 64}, Coord2f{256, 64}},
                           40, 256, 216, columns, cell, face, Coord2f{faceX, 0}, 10, 10, false, asFace};
}
constexpr GridSelectStyle Wide(uint32_t columns, float cell, float face) {
    return GridSelectStyle{{198123, 198124, 198125},
                           {Coord2f{512, 128}, Coord2f{512, 64}, Coord2f{512, 64}},
                           100, 512, 390, columns, cell, face, Coord2f{0, 0}, 5, 64, false, true};
}

// The style number is the index here, and row 0 also serves numbers out of range. Columns must be
// above zero in each row, since OnArrange divides by them.
constexpr GridSelectStyle GRID_SELECT_STYLE_TABLE[GRID_SELECT_STYLES] = {
    Narrow(43, 43, -1, 4, false),
    Wide(6, 54, 62),
    Narrow(32, 32, -1, 4, true),
    Narrow(40, 40, -1, 4, true),
    Wide(5, 64, 64),
    GridSelectStyle{{605251, 605252, 605253},
                    {Coord2f{16, 256}, Coord2f{64, 256}, Coord2f{16, 256}},
                    40, 256, 216, 3, 43, 43, Coord2f{-1, 0}, 10, 0, true, false},
    Narrow(32, 32, 0, 3, false),
};

// Mirrors a rectangle about the centre on one axis.
Rect2f Mirror(const Rect2f& r, bool horizontal, float centre) {
    // The edges swap roles so that x0 stays the smaller one: about a centre of 100, the span 110
    // to 130 becomes 70 to 90.
    if (horizontal)
        return Rect2f{2 * centre - r.x1, r.y0, 2 * centre - r.x0, r.y1};
    return Rect2f{r.x0, 2 * centre - r.y1, r.x1, 2 * centre - r.y0};
}

}  // namespace

const GridSelectStyle& GridSelectGetStyle(uint32_t style) {
    return GRID_SELECT_STYLE_TABLE[style < GRID_SELECT_STYLES ? style : 0];
}

void GridSelect::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0x11F);
}

// Returns 0 for a code that was never added.
uint32_t GridSelect::GetEntryFrame(uint32_t entryCode) const {
    for (unsigned i = 0; i < m_entryCodes.Count(); ++i) {
        if (m_entryCodes[i] == entryCode) {
            const uint32_t frame = FrameGetChild(m_frameId, i + 1);
            ASSERTMSG(frame, "entryFrameId");
            return frame;
        }
    }
    ASSERTMSG(false, "entryIndex != MAX_UNSIGNED");
    return 0;
}

uint32_t GridSelect::AddEntry(uint32_t styles, uint32_t entryCode, FrameProc proc, void* createParam, bool selected) {
    // Entry codes have to be unique, because lookups stop at the first match; a duplicate is
    // refused with 0.
    for (unsigned i = 0; i < m_entryCodes.Count(); ++i) {
        if (m_entryCodes[i] == entryCode) {
            ASSERTMSG(false, "m_entryCodes.IndexOf(entryCode) == MAX_UNSIGNED");
            return 0;
        }
    }
    // Codes start at 1 and follow the index, a link that GetEntryFrame, OnArrange and EntryClicked
    // rely on. They must stay below GRID_SELECT_CHILD_ENTRY_TERM.
    const uint32_t childCode = m_entryCodes.Count() + 1;
    ASSERTMSG(childCode < GRID_SELECT_CHILD_ENTRY_TERM, "childCode < CHILD_ENTRY_TERM");
    ASSERTMSG(!FrameGetChild(m_frameId, childCode), "!GetChildFrame(childCode)");
    if (childCode >= GRID_SELECT_CHILD_ENTRY_TERM || FrameGetChild(m_frameId, childCode))
        return 0;
    m_entryCodes.Add(entryCode);
    const uint32_t frame = FrameCreate(m_frameId, styles | FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                       childCode, proc, createParam);
    if (frame && selected) {
        m_selected = static_cast<int32_t>(childCode - 1);
        // The selected entry either becomes the widget's face, enabled and opaque, or stays in the
        // grid disabled and half transparent. The choice is made only here, from the current
        // style, so SetStyle belongs before the selected entry is added.
        const bool face = GridSelectGetStyle(m_style).selectedAsFace;
        FrameEnable(frame, face);
        FrameSetOpacity(frame, face ? 1.0f : 0.5f);
    }
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
    return frame;
}

void GridSelect::SetStyle(uint32_t style) {
    ASSERTMSG(style < GRID_SELECT_STYLES, "style < GRID_SELECT_STYLES");
    if (style >= GRID_SELECT_STYLES)
        return;
    // Cell size, face size and art all come from the style, so arrangement, measure and drawing
    // are all renewed.
    m_style = style;
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidate(m_frameId);
}

// Null removes the title. Otherwise the title frame is created on first use and later calls only
// change its text.
void GridSelect::SetTitle(const char16_t* codedText) {
    uint32_t title = FrameGetChild(m_frameId, GRID_SELECT_CHILD_TITLE);
    if (!codedText) {
        if (title)
            FrameDestroy(title);
    } else {
        if (!title) {
            title = FrameCreate(m_frameId, GRID_SELECT_TITLE_STYLES, GRID_SELECT_CHILD_TITLE, CtlTextProc, nullptr);
            CtlTextSetFont(title, GRID_SELECT_TITLE_FONT);
            CtlTextSetColor(title, 0xFFFFFFFF);
            FrameSetMouseInput(title, 0);
        }
        CtlTextSetCodedText(title, codedText);
    }
    // The title's size feeds into the background length. The measure is left alone, as it depends
    // only on the face.
    FrameInvalidateArrange(m_frameId);
}

bool GridSelect::FaceShown() const { return m_selected >= 0 && GridSelectGetStyle(m_style).selectedAsFace; }

// An entry shown as the face takes no grid cell: nine entries with one as the face fill eight
// cells.
uint32_t GridSelect::GridEntryCount() const { return m_entryCodes.Count() - (FaceShown() ? 1 : 0); }

// One height serves all cells, taken from the proportions of the selected entry or, without one,
// the first. A native size of 64 by 32 in a cell 40 wide gives 20; with no entries or no native
// width the cell is square.
float GridSelect::CellHeight() const {
    float aspect = 1;
    const uint32_t child = m_selected >= 0 ? static_cast<uint32_t>(m_selected) + 1 : 1;
    if (m_entryCodes.Count()) {
        const Coord2f n = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, child));
        if (n.x > 0)
            aspect = n.y / n.x;
    }
    return aspect * GridSelectGetStyle(m_style).cell;
}

// Only the closed widget is measured, so the parent reserves no room for the grid, which reaches
// outside the frame.
void GridSelect::OnMeasure(FrameMeasureRecord* record) {
    const GridSelectStyle& s = GridSelectGetStyle(m_style);
    if (FaceShown())
        *record->nativeSize = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, static_cast<uint32_t>(m_selected) + 1));
    else
        *record->nativeSize = Coord2f{s.face, s.face};
}

void GridSelect::OnArrange(FrameArrangeRecord* record) {
    const GridSelectStyle& s = GridSelectGetStyle(m_style);
    const Rect2f& R = record->content;
    const float cx = (R.x0 + R.x1) / 2, cy = (R.y0 + R.y1) / 2;
    const Rect2f screen = FrameGetScreenRect(m_frameId);
    const Coord2f screenSize = FrameGetScreenSize();
    // The grid normally grows towards larger coordinates. Once the widget's centre passes the
    // middle of the screen it grows the other way: on a screen 1000 high, a centre at 700 flips
    // it.
    m_mirrored = s.horizontal ? (screen.x0 + screen.x1) / 2 > screenSize.x / 2
                              : (screen.y0 + screen.y1) / 2 > screenSize.y / 2;
    const float cellH = CellHeight();
    const uint32_t entries = GridEntryCount();
    // Rounds up: 7 entries in 4 columns give (7 + 3) / 4 = 2 rows.
    const uint32_t rows = (entries + s.columns - 1) / s.columns;
    const uint32_t title = FrameGetChild(m_frameId, GRID_SELECT_CHILD_TITLE);
    const Coord2f titleSize = title ? FrameMeasureOrZero(title, Coord2f{s.band, s.band}) : Coord2f{0, 0};
    // An empty grid still gets the length of one row. The trim can push the result below zero,
    // which is why the middle piece clamps it.
    float length = static_cast<float>(std::max(rows, 1u)) * cellH +
                   static_cast<float>(rows > 0 ? rows - 1 : 0) * GRID_SELECT_SPACING - s.endTrim;
    const float gridWidth = static_cast<float>(s.columns) * s.cell + static_cast<float>(s.columns - 1) * GRID_SELECT_SPACING;
    // Everything below is computed for the unflipped direction and passes through here exactly
    // once.
    auto place = [&](const Rect2f& r) { return m_mirrored ? Mirror(r, s.horizontal, s.horizontal ? cx : cy) : r; };
    // The background: start, middle, end outwards from the widget.
    if (!s.horizontal) {
        // Here the title follows the last row and lengthens the middle piece. In the horizontal
        // layout it lies along the band's edge, so the piece only has to be at least as long as
        // the title plus both insets.
        if (title)
            length += titleSize.y + GRID_SELECT_TITLE_GAP;
        const float x0 = cx - s.band / 2, x1 = cx + s.band / 2;
        // The start piece begins half a cell plus the anchor offset before the widget's centre:
        // with a centre of 300, a cell height of 40 and an offset of 40, at 240. The other pieces
        // each begin where the one before ends.
        const float startY = cy - cellH / 2 - s.anchorOffset;
        m_pieces[0] = Rect2f{x0, startY, x1, startY + s.artSize[0].y};
        m_pieces[1] = Rect2f{x0, m_pieces[0].y1, x1, m_pieces[0].y1 + std::max(length, 0.0f)};
        m_pieces[2] = Rect2f{x0, m_pieces[1].y1, x1, m_pieces[1].y1 + s.artSize[2].y};
    } else {
        length = std::max(length, titleSize.x + 2 * s.inset);
        const float y0 = cy - s.band / 2, y1 = cy + s.band / 2;
        const float startX = cx - s.cell / 2 - s.anchorOffset;
        m_pieces[0] = Rect2f{startX, y0, startX + s.artSize[0].x, y1};
        m_pieces[1] = Rect2f{m_pieces[0].x1, y0, m_pieces[0].x1 + std::max(length, 0.0f), y1};
        m_pieces[2] = Rect2f{m_pieces[1].x1, y0, m_pieces[1].x1 + s.artSize[2].x, y1};
    }
    // The entries: a selected face on the widget, the rest in the grid.
    uint32_t index = 0;
    float lastRowEdge = 0;
    for (unsigned i = 0; i < m_entryCodes.Count(); ++i) {
        const uint32_t frame = FrameGetChild(m_frameId, i + 1);
        if (!frame)
            continue;
        if (FaceShown() && static_cast<int32_t>(i) == m_selected) {
            // The face keeps the cell's proportions: a cell 54 wide and 27 high becomes a face 62
            // wide and 31 high.
            const float w = s.face, h = cellH / s.cell * s.face;
            const float fx = cx + s.faceOffset.x, fy = cy + s.faceOffset.y;
            FrameSetRect(frame, place(Rect2f{fx - w / 2, fy - h / 2, fx + w / 2, fy + h / 2}));
            continue;
        }
        // Cells are numbered by index, not by i, so the face and entries without a frame leave no
        // hole. With 4 columns, index 5 falls in row 1, column 1.
        const uint32_t row = index / s.columns, column = index % s.columns;
        ++index;
        Rect2f cell;
        if (!s.horizontal) {
            const float left = cx - gridWidth / 2 + static_cast<float>(column) * (s.cell + GRID_SELECT_SPACING);
            const float bottom = m_pieces[0].y0 + s.inset + static_cast<float>(row) * (cellH + GRID_SELECT_SPACING);
            cell = Rect2f{left, bottom, left + s.cell, bottom + cellH};
            lastRowEdge = cell.y1;
        } else {
            // In the horizontal layout rows advance along x, and the columns of a row run
            // downwards from the upper edge of the grid.
            const float left = m_pieces[0].x0 + s.inset + static_cast<float>(row) * (s.cell + GRID_SELECT_SPACING);
            const float top = cy + gridWidth / 2 - static_cast<float>(column) * (cellH + GRID_SELECT_SPACING);
            cell = Rect2f{left, top - cellH, left + s.cell, top};
            lastRowEdge = cell.x1;
        }
        FrameSetRect(frame, place(cell));
    }
    if (title) {
        // The vertical layout puts the title beyond the outer edge of the last row, or beyond the
        // inset if no cell was placed.
        const Rect2f t =
            !s.horizontal
                ? Rect2f{cx - titleSize.x / 2, (index ? lastRowEdge : m_pieces[0].y0 + s.inset) + GRID_SELECT_TITLE_GAP,
                         cx + titleSize.x / 2,
                         (index ? lastRowEdge : m_pieces[0].y0 + s.inset) + GRID_SELECT_TITLE_GAP + titleSize.y}
                : Rect2f{m_pieces[0].x1, cy + s.band / 2 - titleSize.y, m_pieces[0].x1 + titleSize.x, cy + s.band / 2};
        FrameSetRect(title, place(t));
    }
    // The pieces are flipped last because cells and title are derived from them and flipped on
    // their own; doing it earlier would reflect those twice.
    for (Rect2f& piece : m_pieces)
        piece = place(piece);
    FrameInvalidate(m_frameId);
}

void GridSelect::Draw(const Rect2f& rect) {
    (void)rect;
    CtlArtBeginContent(m_frameId);
    const GridSelectStyle& s = GridSelectGetStyle(m_style);
    for (uint32_t p = 0; p < 3; ++p) {
        const Rect2f& r = m_pieces[p];
        // The middle piece has no extent when the length was clamped to zero.
        if (p == 1 && (s.horizontal ? r.x1 <= r.x0 : r.y1 <= r.y0))
            continue;
        FrameContentParams params;
        params.SetLayer(0);
        params.SetModelRect(r);
        params.materialDims = s.artSize[p];
        // Flipped pieces also swap their texture coordinates on the growth axis, so the art turns
        // with the layout.
        params.SetTextureRects(!m_mirrored   ? Rect2f{0, 0, 1, 1}
                               : s.horizontal ? Rect2f{1, 0, 0, 1}
                                              : Rect2f{0, 1, 1, 0});
        const uint32_t file = s.art[p];
        CtlArtAddQuad(m_frameId, &params, GRID_SELECT_SHADER, &file, 1);
    }
}

// The background reaches outside the frame's own rectangle, so the pieces are tested as well. The
// start piece is left out; beyond the widget itself only the middle and end count.
bool GridSelect::Hit(Coord2f point, Coord2f size) const {
    if (point.x >= 0 && point.y >= 0 && point.x < size.x && point.y < size.y)
        return true;
    const GridSelectStyle& s = GridSelectGetStyle(m_style);
    // Narrows the pieces to the inner width: a band of 256 with an inner width of 216 loses 20 on
    // each side.
    const float trim = (s.band - s.inner) / 2;
    for (uint32_t p = 1; p < 3; ++p) {
        Rect2f r = m_pieces[p];
        if (s.horizontal) {
            r.y0 += trim;
            r.y1 -= trim;
        } else {
            r.x0 += trim;
            r.x1 -= trim;
        }
        if (point.x >= r.x0 && point.x < r.x1 && point.y >= r.y0 && point.y < r.y1)
            return true;
    }
    return false;
}

void GridSelect::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_HIT_TEST: {
        auto* test = static_cast<FrameHitTestRecord*>(in);
        if (test->result)
            *test->result = Hit(test->point, test->size) ? 1 : 0;
        break;
    }
    default:
        break;
    }
}

void GridSelect::EntryClicked(uint32_t entryFrameId) {
    // A child code of 0 wraps to the largest unsigned value and is caught by the range check.
    const uint32_t index = FrameGetChildCode(entryFrameId) - 1;
    ASSERTMSG(index < m_entryCodes.Count(), "entryIndex < m_entryCodes.Count()");
    if (index >= m_entryCodes.Count())
        return;
    // The owner receives the code given to AddEntry, not the index, and its notify target has to
    // be an IGridSelectNotify.
    if (auto* notify = static_cast<IGridSelectNotify*>(m_notifyTarget))
        notify->OnEntryChosen(m_frameId, m_entryCodes[index]);
}

// Takes the entry's own frame, a direct child of the grid, since the grid is found through its
// parent.
void GridSelectEntryClicked(uint32_t entryFrameId) {
    GridSelect* grid = GridSelectGet(FrameGetParent(entryFrameId));
    ASSERTMSG(grid, "grid");
    if (grid)
        grid->EntryClicked(entryFrameId);
}

void GridSelectProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<GridSelect>::Proc(hdr, in, out); }

}  // namespace Ui
