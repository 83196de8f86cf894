/*
 * Turns a commander icon record into a picture inside a small cell frame. The free helpers read
 * the raw content records in a chain: the icon record gives a marker uid, the marker record gives
 * a file id, and the id becomes the path of the art. SetIcon runs that chain and hides the image
 * where it breaks off, while hovering changes only the size that OnArrange gives the image.
 */
#include "Vara/Ui/Widgets/QuickLaunch/QlSquadIconCell.h"

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlMsg.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Widgets/Common/GridSelect/GridSelect.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Frame/WldCharHooks.h"

namespace Ui {

namespace {

constexpr uint32_t QSC_IMAGE_STYLES = 0x30;
constexpr uint32_t QSC_MOUSE = 0x101;

// The offset counts bytes from the start of the record and the value is stored little-endian. A
// null record is not checked here, so callers test it first.
uint32_t IconRecordU32(const void* record, uint32_t offset) {
    return BytesLoadLe32(static_cast<const uint8_t*>(record) + offset);
}

SimpleImage* Image(uint32_t cell) {
    const uint32_t image = FrameGetChild(cell, QL_SQUAD_CELL_CHILD_IMAGE);
    return image && FrameHasClass(image, SimpleImageProc) ? static_cast<SimpleImage*>(FrameGetInstance(image)) : nullptr;
}

}  // namespace

bool QlSquadIconIsIcon(const void* record) {
    return record && IconRecordU32(record, ContentSchema::RECORD_TYPE) == QL_SQUAD_CONTENT_TYPE_ICON;
}

const char16_t* QlSquadIconName(const void* record) {
    if (!record)
        return u"";
    // The name takes two steps: the record's field refers to a 4-byte arena range, and the value
    // in it refers to the text. If either step fails the result is the empty string, never null,
    // so callers can compare it directly.
    const uint8_t* name = ContentArenaRange(IconRecordU32(record, ContentSchema::RECORD_NAME), 4);
    const char16_t* text = name ? ContentArenaText(BytesLoadLe32(name)) : nullptr;
    return text ? text : u"";
}

bool QlSquadIconArt(const void* record, char16_t (&path)[FILE_ID_PATH_CHARS]) {
    // Cleared before the first check, so each false return leaves an empty path.
    path[0] = 0;
    const Content::CContext* content = ContentContext();
    if (!content || !QlSquadIconIsIcon(record))
        return false;
    const uint32_t uid = IconRecordU32(record, ContentSchema::RECORD_HEADER_BYTES + QL_SQUAD_ICON_MARKER);
    const void* marker = content->FindByUid(Content::CONTENT_TYPE_MARKER, uid);
    // A missing marker counts as file 0 and leaves through the same branch as a marker without
    // art.
    const uint32_t file =
        marker ? IconRecordU32(marker, ContentSchema::RECORD_HEADER_BYTES + MarkerDefSchema::ICON_FILE_ID) : 0;
    if (!file || file > FILE_ID_MAX_ENCODABLE) {
        // Content data: the icon stays without art rather than stopping the game.
        LogPrintfA(LOG_ERROR, "squad icon %u: marker %u has no art", IconRecordU32(record, ContentSchema::RECORD_UID), uid);
        return false;
    }
    FileConvertIdToPath(file, 0, path);
    return true;
}

void QlSquadIconCellProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CQlSquadIconCell>::Proc(hdr, in, out);
}

CQlSquadIconCell* QlSquadIconCellGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, QlSquadIconCellProc)
               ? static_cast<CQlSquadIconCell*>(FrameGetInstance(frameId))
               : nullptr;
}

void CQlSquadIconCell::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, QSC_MOUSE);
    const uint32_t image = FrameCreate(m_frameId, QSC_IMAGE_STYLES, QL_SQUAD_CELL_CHILD_IMAGE, SimpleImageProc, nullptr);
    // Stays hidden until SetIcon finds art for an icon.
    FrameShow(image, false);
}

void CQlSquadIconCell::SetIcon(const void* icon) {
    m_icon = icon;
    char16_t path[FILE_ID_PATH_CHARS];
    const bool art = QlSquadIconArt(icon, path);
    if (SimpleImage* image = Image(m_frameId))
        image->SetImageWhole(art ? path : nullptr, Coord2f{QL_SQUAD_CELL_IMAGE, QL_SQUAD_CELL_IMAGE});
    FrameShow(FrameGetChild(m_frameId, QL_SQUAD_CELL_CHILD_IMAGE), art);
    FrameInvalidateArrange(m_frameId);
}

void CQlSquadIconCell::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{QL_SQUAD_CELL_SIZE, QL_SQUAD_CELL_SIZE};
}

void CQlSquadIconCell::OnArrange(FrameArrangeRecord* record) {
    // The image is centred at either size: in a 40 wide cell the 30 image starts at (40 - 30) / 2
    // = 5 and the hovered 34 one at 3, so it grows by 2 on each side.
    const float side = m_hovered ? QL_SQUAD_CELL_IMAGE_OVER : QL_SQUAD_CELL_IMAGE;
    FrameSetPosSize(FrameGetChild(m_frameId, QL_SQUAD_CELL_CHILD_IMAGE),
                    Coord2f{(record->width - side) / 2, (record->height - side) / 2}, Coord2f{side, side});
}

void CQlSquadIconCell::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_OVER:
        // The cell's own size does not depend on hovering, so a new arrange is enough and no
        // measure is needed.
        m_hovered = CtlMsgUnsigned(in) != 0;
        FrameInvalidateArrange(m_frameId);
        break;
    case FRAME_MSG_MOUSE_DOWN:
        // In the icon grid the cell is an entry; the picker's own cell
        // takes no mouse input.
        if (in && static_cast<const FrameMouseRecord*>(in)->button == 0 && FrameHasClass(FrameGetParent(m_frameId), GridSelectProc))
            GridSelectEntryClicked(m_frameId);
        break;
    default: break;
    }
}

}  // namespace Ui
