// The text with a tooltip and the image icon button.

#include "Vara/Ui/Widgets/Common/CtlTextTooltip/CtlTextTooltip.h"

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

// ---- the text with a tooltip ----

void CtlTextTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlTextTooltip>::Proc(hdr, in, out);
}

void CtlTextTooltipSetTooltip(uint32_t frameId, const char16_t* codedText) {
    FrameSendMsg(frameId, CTL_TEXT_TOOLTIP_MSG_SET_TOOLTIP, const_cast<char16_t*>(codedText), nullptr);
}

void CtlTextTooltipSetFont(uint32_t frameId, int32_t font) {
    // The index travels in the pointer value itself, not behind it. Going through intptr_t keeps
    // the sign, so -1 comes out as -1 when OnMsgEx casts it back.
    FrameSendMsg(frameId, CTL_TEXT_TOOLTIP_MSG_SET_FONT, reinterpret_cast<void*>(static_cast<intptr_t>(font)),
                 nullptr);
}

void CtlTextTooltip::OnCreate(void* createParam) {
    const bool preset = FrameTestStyles(m_frameId, FRAME_STYLE_INSTANCE_PRESET) != 0;
    // The create value holds the text pointer as a number, so it needs the cast. createParam is
    // ignored in that case.
    void* text = preset ? reinterpret_cast<void*>(m_createValue) : createParam;
    // The text becomes child 0, the code GetText looks it up by.
    FrameCreate(m_frameId, CTL_TEXT_TOOLTIP_TEXT_STYLES, 0, CtlTextProc, text);
    // Hover input goes on this frame and not on the text child, because the tooltip is made by
    // this class's OnFrameMsg.
    FrameSetMouseInput(m_frameId, FRAME_MOUSE_HOVER);
}

void CtlTextTooltip::OnMeasure(FrameMeasureRecord* record) {
    const uint32_t text = GetText();
    *record->nativeSize = text ? FrameMeasure(text, Coord2f{record->maxWidth, record->maxHeight}) : Coord2f{0, 0};
}

void CtlTextTooltip::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t text = GetText())
        FrameSetPosSize(text, Coord2f{0, 0}, Coord2f{record->width, record->height});
}

void CtlTextTooltip::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    const uint32_t msgId = hdr->msgId;
    // Messages in this range go on with in and out untouched, and are dropped if the text child is
    // gone. The widget's own messages must stay outside it: 99 still reaches the text, 100 sets
    // the tooltip here.
    if (msgId >= CTL_TEXT_TOOLTIP_MSG_TEXT_FIRST && msgId <= CTL_TEXT_TOOLTIP_MSG_TEXT_LAST) {
        if (const uint32_t text = GetText())
            FrameSendMsg(text, msgId, in, out);
        return;
    }
    switch (msgId) {
    case CTL_TEXT_TOOLTIP_MSG_SET_TOOLTIP: CtlCopyText(&m_tooltip, static_cast<const char16_t*>(in)); return;
    case CTL_TEXT_TOOLTIP_MSG_SET_FONT:
        if (const uint32_t text = GetText())
            CtlTextSetFont(text, static_cast<int32_t>(reinterpret_cast<intptr_t>(in)));
        return;
    default: ASSERTMSG(false, "Unspported message id"); return;
    }
}

void CtlTextTooltip::OnFrameMsg(uint32_t msgId, void* in, void*) {
    // A zero value in the message creates nothing. The text is read from m_tooltip at this moment,
    // so a changed tooltip is used from the next hover on.
    if (msgId == FRAME_MSG_MOUSE_OVER && CtlMsgUnsigned(in) && HasTooltip())
        CtlTooltipCreateText(m_frameId, 1, CtlTooltipText{m_tooltip.Data(), 0});
}

// ---- the image icon button ----

void ImageIconButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<ImageIconButton>::Proc(hdr, in, out);
}

void ImageIconButton::OnCreate(void*) {
    // Kept in a named local because the icon set below points at its characters while the button
    // is created.
    const CtlArtName button = CtlArtFileName(IMAGE_ICON_BUTTON_ART);
    const CtlBtnIconSet icons{32, 32, 3, 3, 29, 29, button.chars, nullptr, nullptr, nullptr};
    FrameCreate(m_frameId, 48, 0, CtlBtnIconProc, const_cast<CtlBtnIconSet*>(&icons));
    SimpleImage* picture = CtlInstanceCreateChild<SimpleImage>(
        m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES, 1, nullptr);
    if (!picture)
        return;
    // The rectangle takes 26 of the image's 32 units across (3 to 29) and its full 512 the other
    // way.
    picture->SetImage(CtlArtFileName(IMAGE_ICON_BUTTON_PICTURE_ART).chars, Coord2f{32, 512}, Rect2f{3, 0, 29, 512});
    FrameSetDepth(picture->m_frameId, 1);
    // The picture lies over the button, so it must take no mouse input or it would keep the clicks
    // from it.
    FrameSetMouseInput(picture->m_frameId, 0);
}

void ImageIconButton::SetButtonIcon(uint32_t color) {
    if (GetButton())
        CtlBtnIconSetColor(GetButton(), color);
}

void ImageIconButton::SetImageRotation(float radians) {
    if (SimpleImage* picture = SimpleImageGet(GetPicture()))
        picture->SetRotation(radians);
}

void ImageIconButton::SetTooltip(const char16_t* codedText) {
    if (GetButton())
        CtlBtnIconSetToolTipText(GetButton(), codedText);
}

void ImageIconButton::OnMeasure(FrameMeasureRecord* record) {
    // The picture alone decides the widget's size. The button is not asked, since OnArrange
    // stretches it over whatever area results.
    const uint32_t picture = GetPicture();
    *record->nativeSize = picture ? FrameMeasure(picture, Coord2f{record->maxWidth, record->maxHeight}) : Coord2f{0, 0};
}

void ImageIconButton::OnArrange(FrameArrangeRecord* record) {
    Rect2f area = record->content;
    FrameMarginsParams params{};
    if (GetButton())
        FrameSetMargins(GetButton(), FRAME_MARGINS_FILL_HORIZONTAL | FRAME_MARGINS_FILL_VERTICAL, &area, &params);
    // FrameSetMargins takes the rectangle by pointer, so the picture gets a fresh copy of the
    // content area and not what the button's call may have left in it.
    area = record->content;
    FrameMarginsParams centred{};
    if (GetPicture())
        FrameSetMargins(GetPicture(), FRAME_MARGINS_PLACE_CENTER, &area, &centred);
}

void ImageIconButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_ENABLE:
        if (GetButton())
            FrameEnable(GetButton(), CtlMsgUnsigned(in) != 0);
        return;
    case FRAME_MSG_NOTIFY: {
        auto* record = static_cast<FrameNotifyRecord*>(in);
        // Only clicks of child 0, the button, are passed on. Other notifications keep their
        // handled mark as it was.
        if (record->childCode != 0 || record->notifyId != IMAGE_ICON_BUTTON_NOTIFY_CLICKED)
            return;
        // Marked before the owner is told, so nothing is written to the record after the owner's
        // code has run.
        record->handled = 1;
        FrameNotify(m_frameId, IMAGE_ICON_BUTTON_NOTIFY_CLICKED, record->value, record->data);
        return;
    }
    default: return;
    }
}

}  // namespace Ui
