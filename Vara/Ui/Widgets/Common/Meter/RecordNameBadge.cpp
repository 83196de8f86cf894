// The record name badge: icon and name.

#include "Vara/Ui/Widgets/Common/Meter/RecordNameBadge.h"

#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

// Shows an icon and the name of one content record in a badge of fixed size. OnCreate makes the
// icon and text children, SetRecord looks up the record's text id and writes the name into the
// text child, and hovering creates or destroys a tooltip child. SetRecord needs those children, so
// it comes after creation.
void RecordNameBadgeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<RecordNameBadge>::Proc(hdr, in, out);
}

void RecordNameBadge::OnCreate(void* createParam) {
    (void)createParam;
    // The icon is set up only if its creation succeeded; the text child is made either way.
    if (auto* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0x30, RECORD_NAME_BADGE_CHILD_ICON, nullptr))
        icon->SetImageWhole(CtlArtFileName(RECORD_NAME_BADGE_ICON_FILE).chars,
                            Coord2f{RECORD_NAME_BADGE_ICON_SIDE, RECORD_NAME_BADGE_ICON_SIDE});
    const uint32_t text = FrameCreate(m_frameId, 0x30, RECORD_NAME_BADGE_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetFont(text, 5);
    CtlTextSetColor(text, RECORD_NAME_BADGE_COLOR);
    FrameSetMouseInput(m_frameId, 0x100);
}

// Reads the name once, at this call; the pointer is kept for GetRecord and isn't owned.
void RecordNameBadge::SetRecord(const void* record) {
    m_record = record;
    // The id is four little-endian bytes just after the record header, reached through the
    // record's offset in the content arena. A null record, a null range or an id of 0 all end in
    // an empty text, which also clears the previous record's name.
    const uint8_t* field =
        record ? ContentArenaRange(ContentArenaOffsetOf(record) + RECORD_NAME_BADGE_NAME_TEXT, 4) : nullptr;
    const uint32_t textId = field ? BytesLoadLe32(field) : 0;
    CtlTextSetCodedText(FrameGetChild(m_frameId, RECORD_NAME_BADGE_CHILD_TEXT),
                        textId ? ContentTextEncode(&textId).words : u"");
}

// Depends on neither name nor children, so SetRecord has no layout to invalidate.
void RecordNameBadge::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{RECORD_NAME_BADGE_WIDTH, RECORD_NAME_BADGE_HEIGHT};
}

// Consumes the area from the left: 4 of margin, the icon, 8 of gap, then the text. With an icon 32
// wide the text starts at 44 and has 206 of the 250 left.
void RecordNameBadge::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &area, 4);
    FrameMarginsParams icon{};
    FrameSetMargins(FrameGetChild(m_frameId, RECORD_NAME_BADGE_CHILD_ICON),
                    FRAME_MARGINS_CONSUME_HORIZONTAL | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &area,
                    &icon);
    FrameMarginsInset(FRAME_MARGINS_PLACE_LEFT, &area, 8);
    FrameMarginsParams text{};
    FrameSetMargins(FrameGetChild(m_frameId, RECORD_NAME_BADGE_CHILD_TEXT),
                    FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &area, &text);
}

void RecordNameBadge::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_MOUSE_OVER)
        return;
    // Runs on entering and on leaving, so the old tooltip is gone before a new one takes the same
    // child code.
    if (const uint32_t tip = FrameGetChild(m_frameId, RECORD_NAME_BADGE_CHILD_TOOLTIP))
        FrameDestroy(tip);
    if (CtlMsgUnsigned(in))
        CtlTooltipCreateText(m_frameId, RECORD_NAME_BADGE_CHILD_TOOLTIP,
                             CtlTooltipText{TextEncodeStr(RECORD_NAME_BADGE_TOOLTIP_TEXT).words, 0});
}

}  // namespace Ui
