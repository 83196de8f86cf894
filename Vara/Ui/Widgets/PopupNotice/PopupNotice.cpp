/*
 * Builds a game dialog whose page is the notice, fills it, and takes it down when its button is
 * pressed. PopupNoticeCreate makes the dialog, finds its page and calls Build on the page's
 * instance; a FRAME_MSG_EX carrying the same record reaches Build too. The object keeps no state
 * of its own: measuring and arranging look the children up by child code, and a child that is
 * absent takes no room. A press destroys the parent dialog, and the page with it.
 */
#include "Vara/Ui/Widgets/PopupNotice/PopupNotice.h"

#include <algorithm>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace {
constexpr uint32_t NOTICE_CHILD_STYLES = 0x30;
constexpr uint32_t NOTICE_BUTTON_STYLES_MARKED = 0x430, NOTICE_BUTTON_STYLES_PLAIN = 0x230;
constexpr uint32_t NOTICE_PRESSED = 3;
}  // namespace

void PopupNoticeProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CPopupNotice>::Proc(hdr, in, out); }

uint32_t PopupNoticeCreate(uint32_t parentId, uint32_t childCode, uint32_t value, const char16_t* codedText) {
    // The child code has to be free before the new dialog takes it. If the creation below then
    // fails, the old notice is gone all the same.
    FrameDestroyIfValid(FrameGetChild(parentId, childCode));
    const uint32_t dialog = CtlDialogCreate(parentId, POPUP_NOTICE_DIALOG_STYLES, childCode, 0, PopupNoticeProc, nullptr);
    if (!dialog)
        return 0;
    PopupNoticeBuild build{value, codedText ? codedText : u""};
    const uint32_t page = CtlDialogGetPageFrame(dialog);
    // The class check has to come before the cast, since only a frame run by PopupNoticeProc holds
    // a CPopupNotice. If it fails, the dialog is still answered, but empty.
    if (page && FrameHasClass(page, PopupNoticeProc))
        static_cast<CPopupNotice*>(FrameGetInstance(page))->Build(build);
    return dialog;
}

void CPopupNotice::Build(const PopupNoticeBuild& build) {
    // The text is the last child made, so finding it means that an earlier build ran to its end.
    if (FrameGetChild(m_frameId, POPUP_NOTICE_CHILD_TEXT))
        return;
    TArray<char16_t> label;
    TextSetBufferStr(&label, POPUP_NOTICE_TEXT_BUTTON);
    const uint32_t button =
        FrameCreate(m_frameId, build.value ? NOTICE_BUTTON_STYLES_MARKED : NOTICE_BUTTON_STYLES_PLAIN,
                    POPUP_NOTICE_CHILD_BUTTON, CtlBtnNormalProc, label.Data());
    FrameSetMouseInput(button, 0x11F);
    if (SimpleImage* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, NOTICE_CHILD_STYLES, POPUP_NOTICE_CHILD_ICON,
                                                                 nullptr)) {
        const CtlArtName art = CtlArtFileName(build.value ? POPUP_NOTICE_ART_MARKED : POPUP_NOTICE_ART_PLAIN);
        icon->SetImageWhole(art.chars, Coord2f{POPUP_NOTICE_ICON, POPUP_NOTICE_ICON});
    }
    const uint32_t text = FrameCreate(m_frameId, NOTICE_CHILD_STYLES, POPUP_NOTICE_CHILD_TEXT, CtlTextProc, nullptr);
    CtlTextSetCodedText(text, build.text ? build.text : u"");
    FrameInvalidateMeasure(m_frameId);
}

void CPopupNotice::OnMeasure(FrameMeasureRecord* record) {
    const Coord2f icon = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, POPUP_NOTICE_CHILD_ICON));
    // The text wraps in what the icon and the gap leave: 325 - 32 - 20 = 273 beside an icon 32
    // wide. The button lies below both, so a text 50 high over a button 25 high gives 75.
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, POPUP_NOTICE_CHILD_TEXT),
                                            Coord2f{POPUP_NOTICE_WIDTH - icon.x - POPUP_NOTICE_GAP, record->maxHeight});
    const Coord2f button = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, POPUP_NOTICE_CHILD_BUTTON));
    *record->nativeSize = Coord2f{POPUP_NOTICE_WIDTH, std::max(icon.y, text.y) + button.y};
}

void CPopupNotice::OnArrange(FrameArrangeRecord* record) {
    Rect2f rect = record->content;
    // The order matters: the button first takes its strip off the bottom of rect, then the icon
    // takes the left of what remains, and the text gets the rest.
    if (const uint32_t button = FrameGetChild(m_frameId, POPUP_NOTICE_CHILD_BUTTON))
        FrameSetMargins(button, FRAME_MARGINS_CONSUME_VERTICAL | FRAME_MARGINS_PLACE_RIGHT | FRAME_MARGINS_PLACE_BOTTOM,
                        &rect, nullptr);
    if (const uint32_t icon = FrameGetChild(m_frameId, POPUP_NOTICE_CHILD_ICON))
        FrameSetMargins(icon, FRAME_MARGINS_CONSUME_HORIZONTAL | FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER,
                        &rect, nullptr);
    // The clamp keeps the left edge from passing the right one when the content is narrower than
    // the gap.
    rect.x0 = std::min(rect.x0 + POPUP_NOTICE_GAP, rect.x1);
    if (const uint32_t text = FrameGetChild(m_frameId, POPUP_NOTICE_CHILD_TEXT))
        FrameSetMargins(text, FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_CENTER, &rect, nullptr);
}

void CPopupNotice::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_EX) {
        if (in)
            Build(*static_cast<const PopupNoticeBuild*>(in));
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY || !in)
        return;
    auto* record = static_cast<FrameNotifyRecord*>(in);
    if (record->childCode != POPUP_NOTICE_CHILD_BUTTON || record->notifyId != NOTICE_PRESSED)
        return;
    // Written before the destruction below, which takes this notice down too; no member may be
    // touched after it.
    record->handled = 1;
    // The notice is the dialog's page: the dialog goes with it.
    const uint32_t dialog = FrameGetParent(m_frameId);
    if (dialog && FrameHasClass(dialog, CtlDialogProc))
        FrameDestroy(dialog);
    else
        FrameDestroy(m_frameId);
}

}  // namespace Ui
