// The unlock notice.

#include "Vara/Ui/Widgets/Unlock/Unlock.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Frame/WldChat.h"

namespace Ui {

namespace {

// Runs the unlock notice, a fixed-size dialog page that shows a title, icon and body for one
// content record above an accept and a close button. The panel's page operation hands the record
// to SetContent, which rebuilds the texts and icon, while the buttons from OnCreate stay. Button
// clicks arrive in OnFrameMsg. Accept closes the notice and then runs the action hook on the
// record, or posts a chat line when the hook is absent or blocked. The hooks are shared file
// state, so they have to be set before an accept can do anything but post that line.
constexpr Coord2f UNLOCK_SIZE{400, 200};
constexpr float UNLOCK_ICON = 64, UNLOCK_NOTICE_ICON_ART = 128, UNLOCK_GAP = 10, UNLOCK_ICON_GAP = 30;
constexpr uint32_t UNLOCK_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t UNLOCK_CHAT_KIND = 8;

UnlockPortalHooks s_portal;

// A null record gives type 0, so callers can compare the result without a null check of their own.
uint32_t UNLOCK_Type(const void* record) {
    return record ? CharClient::ProgressContentU32(record, ContentSchema::RECORD_TYPE) : 0;
}

uint32_t UNLOCK_Text(uint32_t parent, uint32_t code, uint32_t textId, int32_t font) {
    const uint32_t text = FrameCreate(parent, UNLOCK_CHILD_STYLES, code, CtlTextProc, nullptr);
    CtlTextSetFont(text, font);
    CtlTextSetCodedText(text, TextEncodeStr(textId).words);
    FrameSetMouseInput(text, 0);
    return text;
}

// Operation 1 carries the content record's pointer in a. Other operations, or a page without an
// instance, are ignored, and the result is 0 in every case.
uint64_t UNLOCK_PageOp(uint32_t page, uint32_t op, uint64_t a, uint64_t b) {
    (void)b;
    auto* notice = page ? static_cast<CUnlockNotice*>(FrameGetInstance(page)) : nullptr;
    if (notice && op == 1)
        notice->SetContent(reinterpret_cast<const void*>(static_cast<uintptr_t>(a)));
    return 0;
}

}  // namespace

// Answers false for every record; the argument is only asserted to be non-null.
bool UnlockNoticeWanted(const void* contentDef) {
    ASSERTMSG(contentDef, "contentDef");
    return false;
}

// Replaces the whole set of hooks, so a hook left empty here also clears an earlier one.
void UnlockSetPortalHooks(const UnlockPortalHooks& hooks) { s_portal = hooks; }

ScnDialogPanel UnlockPanel() { return ScnDialogPanel{UnlockProc, UNLOCK_PageOp}; }

void CUnlockNotice::OnCreate(void* createParam) {
    (void)createParam;
    // The background is set only when the parent really is a CtlDialog; under another parent the
    // notice still works without it.
    if (const uint32_t dialog = FrameGetParent(m_frameId); dialog && FrameHasClass(dialog, CtlDialogProc)) {
        CtlDialogSetBackgroundBase(dialog, 3);
        CtlDialogSetBackgroundWipe(dialog, 0);
        CtlDialogSetBackgroundMask(dialog, 2);
        CtlDialogSetBackgroundMask2(dialog, 1);
    }
    for (const auto& [code, text] : {std::pair{UNLOCK_CHILD_ACCEPT, UNLOCK_TEXT_ACCEPT},
                                     std::pair{UNLOCK_CHILD_CLOSE, UNLOCK_TEXT_CLOSE}}) {
        // The label buffer lives for one pass of the loop, so the pointer given to FrameCreate is
        // good only during that call.
        TArray<char16_t> label;
        TextSetBufferStr(&label, text);
        FrameCreate(m_frameId, UNLOCK_CHILD_STYLES, code, CtlBtnNormalProc, label.Data());
    }
    if (CDialogManager* dialogs = DialogManagerGet()) {
        dialogs->HoldDialog(UNLOCK_DIALOG);
        // Recorded only when a manager took the hold, so that OnDestroy releases exactly what was
        // taken here.
        m_held = true;
    }
}

void CUnlockNotice::OnDestroy() {
    if (m_held)
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->ReleaseDialog(UNLOCK_DIALOG);
    m_held = false;
}

// Can be called again on an open notice: the old title, icon and body go first, so their child
// codes are free for the new ones.
void CUnlockNotice::SetContent(const void* contentDef) {
    for (uint32_t code : {UNLOCK_CHILD_TITLE, UNLOCK_CHILD_ICON, UNLOCK_CHILD_BODY})
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
    ASSERTMSG(contentDef, "content");
    // Stored before the type and marker checks, so Accept acts on the latest record even when the
    // notice shows only its buttons.
    m_content = contentDef;
    // Invalidated ahead of the early returns, because removing the old children changes the layout
    // too.
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    if (UNLOCK_Type(contentDef) != UNLOCK_CONTENT_TYPE_MARKED)
        return;
    // A record without its marker is the content's fault: logged, and the
    // notice shows only its buttons.
    const void* marker = CharClient::ProgressContentSlot(contentDef, UNLOCK_MARKED_MARKER, UNLOCK_MARKER_BYTES);
    if (!DATA_CHECK_OK(marker, "unlock notice: content %u has no marker", CharClient::ProgressContentId(contentDef)))
        return;
    UNLOCK_Text(m_frameId, UNLOCK_CHILD_TITLE, UNLOCK_TEXT_TITLE, 19);
    if (auto* icon = CtlInstanceCreateChild<SimpleImage>(m_frameId, UNLOCK_CHILD_STYLES, UNLOCK_CHILD_ICON, nullptr)) {
        const char16_t* file = ContentArenaText(ContentLoadSlot<char16_t>(marker, UNLOCK_MARKER_ICON).Offset());
        icon->SetImageWhole(file, Coord2f{UNLOCK_NOTICE_ICON_ART, UNLOCK_NOTICE_ICON_ART});
    }
    UNLOCK_Text(m_frameId, UNLOCK_CHILD_BODY, UNLOCK_TEXT_BODY, 3);
    AttentionAnimationCreate(m_frameId, UNLOCK_CHILD_ATTENTION, ATTENTION_STYLE_PERSISTENT | ATTENTION_STYLE_SIZE_128,
                             0x7FFFFFFF);
}

void CUnlockNotice::Close() {
    if (CDialogManager* dialogs = DialogManagerGet())
        dialogs->CloseDialog(UNLOCK_DIALOG);
}

void CUnlockNotice::Accept() {
    // Copied first because closing may destroy this notice; nothing after Close reads a member.
    const void* content = m_content;
    Close();
    ASSERTMSG(content, "m_content");
    if (UNLOCK_Type(content) != UNLOCK_CONTENT_TYPE_MARKED)
        return;
    // A missing actionBlocked counts as not blocked, whereas a missing runAction counts as
    // blocked.
    if (!s_portal.runAction || (s_portal.actionBlocked && s_portal.actionBlocked()))
        WldChatAddCoded(WLD_CHAT_CHANNEL_SYSTEM, UNLOCK_CHAT_KIND, TextEncodeStr(UNLOCK_TEXT_BLOCKED));
    else
        s_portal.runAction(content);
}

void CUnlockNotice::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = UNLOCK_SIZE; }

// y grows upward: the title at the top, the icon under it, then the body
// with the two buttons in a row at the bottom.
void CUnlockNotice::OnArrange(FrameArrangeRecord* record) {
    const Rect2f R = record->content;
    const float midX = (R.x0 + R.x1) / 2;
    float top = R.y1 - UNLOCK_GAP;
    if (const uint32_t title = FrameGetChild(m_frameId, UNLOCK_CHILD_TITLE)) {
        const Coord2f n = FrameMeasureOrZero(title, Coord2f{R.x1 - R.x0, R.y1 - R.y0});
        top -= n.y;
        FrameSetPosSize(title, Coord2f{midX - n.x / 2, top}, n);
    }
    top -= UNLOCK_ICON_GAP;
    if (const uint32_t icon = FrameGetChild(m_frameId, UNLOCK_CHILD_ICON)) {
        top -= UNLOCK_ICON;
        FrameSetPosSize(icon, Coord2f{midX - UNLOCK_ICON / 2, top}, Coord2f{UNLOCK_ICON, UNLOCK_ICON});
        // The position passed is the icon's centre, not its corner: with the icon at 76, y is 76 +
        // 32 = 108.
        if (FrameGetChild(m_frameId, UNLOCK_CHILD_ATTENTION))
            AttentionAnimationSetPos(m_frameId, UNLOCK_CHILD_ATTENTION, Coord2f{midX, top + UNLOCK_ICON / 2});
    }
    float x = R.x0;
    const float bottom = R.y0 + UNLOCK_GAP;
    for (uint32_t code : {UNLOCK_CHILD_BODY, UNLOCK_CHILD_ACCEPT, UNLOCK_CHILD_CLOSE}) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child)
            continue;
        // Each child is offered the width its left neighbours leave. A body 400 wide in a 400 box
        // moves x to 410, and the clamp turns the remaining -10 into 0.
        const Coord2f n = FrameMeasureOrZero(child, Coord2f{std::max(0.0f, R.x1 - x), top - bottom});
        FrameSetPosSize(child, Coord2f{x, bottom}, n);
        x += n.x + UNLOCK_GAP;
    }
}

void CUnlockNotice::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    // The cast is valid only after the message check above, since the type behind in depends on
    // the message.
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
        return;
    if (record->childCode == UNLOCK_CHILD_ACCEPT)
        Accept();
    else if (record->childCode == UNLOCK_CHILD_CLOSE)
        Close();
}

void UnlockProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CUnlockNotice>::Proc(hdr, in, out); }

}  // namespace Ui
