/*
 * Lets the player choose one commander icon out of those in the content and remembers the choice
 * by name in the UI context. OnCreate settles the first choice and counts the icons, and that
 * count decides whether the arrow is drawn and the grid can open. A press runs Open, which fills a
 * grid with one cell per icon; the grid reports a click through OnEntryChosen, which selects the
 * icon and closes the grid. Every change of the choice goes through Select, so the cell,
 * m_selected and the UI context are set together.
 */
#include "Vara/Ui/Widgets/QuickLaunch/QlSquadIconPicker.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlPartySquadPanel.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlSquadIconCell.h"

namespace Ui {

namespace {

constexpr uint32_t QSI_CELL_STYLES = 0x130;
constexpr uint32_t QSI_GRID_STYLES = 0x30;
constexpr uint32_t QSI_MOUSE = 0x101;
// The drop-down marker: the drop lists' arrow, in the lower right corner.
constexpr uint32_t QSI_ART_ARROW = 0x010306E9;
constexpr float QSI_ARROW = 12;

// A linear walk over the icon records, in which the first record with the name wins. Null for a
// null or empty name, without content, or when nothing matches.
const void* IconNamed(const char16_t* name) {
    const Content::CContext* content = ContentContext();
    if (!content || !name || !*name)
        return nullptr;
    uint32_t cursor = 0;
    for (const void* record = content->GetNext(QL_SQUAD_CONTENT_TYPE_ICON, &cursor); record;
         record = content->GetNext(QL_SQUAD_CONTENT_TYPE_ICON, &cursor))
        if (QlSquadIconIsIcon(record) && StrCmp(QlSquadIconName(record), name) == 0)
            return record;
    return nullptr;
}

}  // namespace

void QlSquadIconPickerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlSquadIconPicker>::Proc(hdr, in, out);
}

CQlSquadIconPicker* QlSquadIconPickerGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, QlSquadIconPickerProc)
               ? static_cast<CQlSquadIconPicker*>(FrameGetInstance(frameId))
               : nullptr;
}

void CQlSquadIconPicker::OnCreate(void*) {
    CtlCreateParam param{nullptr, 0};
    const uint32_t cell = FrameCreate(m_frameId, QSI_CELL_STYLES, QL_SQUAD_PICKER_CHILD_CELL, QlSquadIconCellProc, &param);
    // The cell gives up the mouse input that its own OnCreate asked for; the picker takes the
    // presses, since its handler is what opens the grid.
    FrameSetMouseInput(cell, 0);
    FrameSetMouseInput(m_frameId, QSI_MOUSE);
    const Content::CContext* content = ContentContext();
    if (!content)
        return;
    // A commander starts from his squad's icon (the portal keeps none for
    // the squad: the default one).
    if (QlSquadGatherFacts().commands) {
        if (const void* icon = QlSquadIconRecord(Guid{}))
            UiContextSetSquadIcon(QlSquadIconName(icon));
        else
            LogPrintfA(LOG_ERROR, "squad icon: the squad's icon is no commander icon");
    }
    // Read only after the commander's icon was stored above, so that this lookup finds it.
    // Otherwise it finds the choice kept from an earlier popup.
    const void* selected = IconNamed(UiContextGetSquadIcon());
    uint32_t cursor = 0;
    for (const void* record = content->GetNext(QL_SQUAD_CONTENT_TYPE_ICON, &cursor); record;
         record = content->GetNext(QL_SQUAD_CONTENT_TYPE_ICON, &cursor)) {
        if (!QlSquadIconIsIcon(record))
            continue;
        ++m_iconCount;
        // The first icon stands in when the remembered name is empty or unknown. With icons A, B,
        // C and "B" remembered, B stays selected; with an unknown name it becomes A. The walk goes
        // on to the end either way, because the count needs every icon.
        if (!selected)
            selected = record;
    }
    if (selected)
        Select(selected);
    else
        LogPrintfA(LOG_ERROR, "squad icon: the content has no commander icon");
}

void CQlSquadIconPicker::OnDestroy() { CtlArtForget(m_frameId); }

bool CQlSquadIconPicker::Select(const void* icon) {
    if (!QlSquadIconIsIcon(icon)) {
        LogPrintfA(LOG_ERROR, "squad icon: a record of another type is no commander icon");
        return false;
    }
    // The type check comes before this, so a refused record leaves the earlier choice, the cell
    // and the stored name untouched.
    m_selected = icon;
    if (CQlSquadIconCell* cell = QlSquadIconCellGet(FrameGetChild(m_frameId, QL_SQUAD_PICKER_CHILD_CELL)))
        cell->SetIcon(icon);
    UiContextSetSquadIcon(QlSquadIconName(icon));
    return true;
}

bool CQlSquadIconPicker::Open() {
    // A second press closes the grid. This also returns false, so false does not tell "closed"
    // from "could not open".
    if (const uint32_t grid = FrameGetChild(m_frameId, QL_SQUAD_PICKER_CHILD_GRID)) {
        FrameDestroy(grid);
        return false;
    }
    const Content::CContext* content = ContentContext();
    if (m_iconCount < 2 || !content)
        return false;
    GridSelect* grid = CtlInstanceCreateChild<GridSelect>(m_frameId, QSI_GRID_STYLES, QL_SQUAD_PICKER_CHILD_GRID,
                                                          static_cast<IGridSelectNotify*>(this));
    if (!grid)
        return false;
    grid->SetStyle(QL_SQUAD_PICKER_GRID_STYLE);
    uint32_t cursor = 0, code = 0;
    for (const void* record = content->GetNext(QL_SQUAD_CONTENT_TYPE_ICON, &cursor); record;
         record = content->GetNext(QL_SQUAD_CONTENT_TYPE_ICON, &cursor)) {
        if (!QlSquadIconIsIcon(record))
            continue;
        // The code rises only for records that pass the type check, so entry codes run from 0
        // without gaps. The last argument marks the entry of the current choice.
        const uint32_t entry = grid->AddEntry(0, code++, QlSquadIconCellProc, nullptr, record == m_selected);
        if (CQlSquadIconCell* cell = QlSquadIconCellGet(entry))
            cell->SetIcon(record);
    }
    FrameInvalidateArrange(m_frameId);
    return true;
}

void CQlSquadIconPicker::OnEntryChosen(uint32_t gridFrameId, uint32_t entryCode) {
    GridSelect* grid = GridSelectGet(gridFrameId);
    // The icon is read from its cell before the grid is destroyed below, since the cells go with
    // the grid. The grid closes even when no icon was found, and the earlier choice then stays.
    const CQlSquadIconCell* cell = grid ? QlSquadIconCellGet(grid->GetEntryFrame(entryCode)) : nullptr;
    // The cell's icon is looked up again by its name: the content decides.
    const void* icon = cell ? IconNamed(QlSquadIconName(cell->GetIcon())) : nullptr;
    if (icon)
        Select(icon);
    else
        LogPrintfA(LOG_ERROR, "squad icon: the chosen icon is not in the content");
    FrameDestroyIfValid(gridFrameId);
    FrameInvalidate(m_frameId);
}

void CQlSquadIconPicker::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{QL_SQUAD_CELL_SIZE, QL_SQUAD_CELL_SIZE};
}

void CQlSquadIconPicker::OnArrange(FrameArrangeRecord* record) {
    const Rect2f whole{0, 0, record->width, record->height};
    // The grid child exists only while it is open; a missing child is skipped.
    for (uint32_t code : {QL_SQUAD_PICKER_CHILD_CELL, QL_SQUAD_PICKER_CHILD_GRID})
        if (const uint32_t child = FrameGetChild(m_frameId, code))
            FrameSetRect(child, whole);
}

void CQlSquadIconPicker::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: {
        // Runs before the count check, so the content is begun anew even when no arrow is added.
        CtlArtBeginContent(m_frameId);
        if (m_iconCount < 2)
            break;
        const Rect2f r = static_cast<const FrameContentRecord*>(in)->rect;
        // y0 is the bottom edge. For a 40 x 40 rect from 0,0 the arrow covers x 28 to 40 and y 0
        // to 12.
        CtlArtAddFiles(m_frameId, 1, Rect2f{r.x1 - QSI_ARROW, r.y0, r.x1, r.y0 + QSI_ARROW}, 0xFFFFFFFF, 2,
                       {QSI_ART_ARROW}, Coord2f{16, 16});
        break;
    }
    case FRAME_MSG_MOUSE_DOWN:
        if (in && static_cast<const FrameMouseRecord*>(in)->button == 0)
            Open();
        break;
    default: break;
    }
}

}  // namespace Ui
