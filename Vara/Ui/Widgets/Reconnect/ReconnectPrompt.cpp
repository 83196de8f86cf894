// The reconnect prompt.

#include "Vara/Ui/Widgets/Reconnect/ReconnectPrompt.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImgList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"

namespace Ui {

namespace {

// Shows a message with an icon and two buttons, and optionally a countdown that keeps the first
// button disabled until it ends. OnCreate makes the children, Update runs the countdown from the
// frame updates, and OnFrameMsg turns button clicks into the prompt's own notifications. The
// children are found by child code each time. The icon list is shared by the prompts and follows
// the life of the frame class, not of one prompt.
constexpr uint32_t TEXT_FIRST_BUTTON = 47921, TEXT_SECOND_BUTTON = 49370;
constexpr uint32_t MESSAGE_VIEW_STYLES = 0x2000;
constexpr float ICON = 56, BUTTON_WIDTH = 120;

FrameImgList* s_imageList = nullptr;

// The label's buffer ends with this function, so it serves as a create parameter for the duration
// of the call only.
uint32_t Button(uint32_t parent, uint32_t styles, uint32_t code, uint32_t textId) {
    TArray<char16_t> label;
    TextSetBufferStr(&label, textId);
    return FrameCreate(parent, styles, code, CtlBtnNormalProc, label.Data());
}

// Placed from the prompt's bottom-left corner; a height of 0 keeps the
// control's own.
void Place(uint32_t frameId, float x, float y, float w, float h) {
    // The countdown has no frame when none was asked for or once it has ended, and its placement
    // is then skipped.
    if (!frameId)
        return;
    // The height is measured at the width given, so text that wraps gets the room it needs.
    if (h == 0)
        h = FrameMeasureOrZero(frameId, Coord2f{w, RECONNECT_HEIGHT}).y;
    FrameSetPosSize(frameId, Coord2f{x, y}, Coord2f{w, h});
}

}  // namespace

FrameImgList* ReconnectPromptImageList() { return s_imageList; }

void CReconnectPrompt::OnCreate(void* createParam) {
    ASSERTMSG(createParam, "msg.createParam");
    const auto* param = static_cast<const ReconnectPromptParam*>(createParam);
    Button(m_frameId, CTL_BTN_NORMAL_STYLE_ALT_ART, RECONNECT_CHILD_FIRST, TEXT_FIRST_BUTTON);
    Button(m_frameId, 0x200, RECONNECT_CHILD_SECOND, TEXT_SECOND_BUTTON);
    const uint32_t view = FrameCreate(m_frameId, MESSAGE_VIEW_STYLES, RECONNECT_CHILD_MESSAGE, CtlGameScrollViewProc,
                                      nullptr);
    // The view's page is a dialog text made over the coded message.
    CtlViewSetPageContent(view, 0x30, CtlDialogTextProc, const_cast<char16_t*>(param ? param->message : nullptr));
    // Picks image 0 of the shared list. Without a list the icon's frame is still made, but with no
    // image to show.
    CtlImageListImage image{s_imageList, 0};
    FrameCreate(m_frameId, 0, RECONNECT_CHILD_ICON, CtlImageListProc, s_imageList ? &image : nullptr);
    // The message's view spans the bottom strip the buttons stand in: the
    // buttons lie over it, so that a click on one reaches it and not the
    // view (which takes the pointer for its scrolling).
    for (const uint32_t code : {RECONNECT_CHILD_FIRST, RECONNECT_CHILD_SECOND})
        FrameSetDepth(FrameGetChild(m_frameId, code), 1);
    if (param && param->countdown) {
        m_counting = true;
        m_countdown.SetSeconds(RECONNECT_COUNTDOWN_SECONDS);
        // The first button waits for the countdown; Update enables it again.
        FrameEnable(FrameGetChild(m_frameId, RECONNECT_CHILD_FIRST), false);
        const uint32_t text = FrameCreate(m_frameId, 0x30, RECONNECT_CHILD_COUNTDOWN, CtlDialogTextProc, nullptr);
        (void)text;
        // Needs the text frame made just above, which it looks up by child code.
        SetCountdownText();
    } else {
        // Updates serve the countdown alone, so a prompt without one stops receiving them.
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }
}

void CReconnectPrompt::SetCountdownText() {
    TArray<char16_t> text;
    CtlTextSetCodedText(FrameGetChild(m_frameId, RECONNECT_CHILD_COUNTDOWN), m_countdown.GetText(&text));
}

// Ends the countdown once, then stops the updates that drive it.
void CReconnectPrompt::Update(float dt) {
    if (!m_counting)
        return;
    const bool changed = m_countdown.Advance(dt);
    // The time is below 0 while the wait lasts: -0.2 floors to -1 and goes on, 0 floors to 0 and
    // ends it.
    if (std::floor(m_countdown.GetTime()) >= 0) {
        m_counting = false;
        FrameDestroyIfValid(FrameGetChild(m_frameId, RECONNECT_CHILD_COUNTDOWN));
        FrameEnable(FrameGetChild(m_frameId, RECONNECT_CHILD_FIRST), true);
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        return;
    }
    // Reached only while the countdown's frame still exists, and the text is set again just when
    // Advance reports a change.
    if (changed)
        SetCountdownText();
}

void CReconnectPrompt::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{RECONNECT_WIDTH, RECONNECT_HEIGHT};
}

void CReconnectPrompt::OnArrange(FrameArrangeRecord* record) {
    // Positions count from the bottom, so H - ICON puts the icon's top edge at the top of the
    // content.
    const float H = record->content.y1 - record->content.y0;
    Place(FrameGetChild(m_frameId, RECONNECT_CHILD_ICON), 0, H - ICON, ICON, ICON);
    Place(FrameGetChild(m_frameId, RECONNECT_CHILD_MESSAGE), 66, 0, 314, 90);
    // The buttons touch: 160 + 120 = 280, where the second begins. The countdown spans 40 to 155,
    // just left of the first.
    Place(FrameGetChild(m_frameId, RECONNECT_CHILD_FIRST), 160, 0, BUTTON_WIDTH, 0);
    Place(FrameGetChild(m_frameId, RECONNECT_CHILD_SECOND), 280, 0, BUTTON_WIDTH, 0);
    Place(FrameGetChild(m_frameId, RECONNECT_CHILD_COUNTDOWN), 40, 10, 115, 0);
}

void CReconnectPrompt::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE) {
        Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    auto* record = static_cast<FrameNotifyRecord*>(in);
    if (record->notifyId != CTL_BTN_NOTIFY_CLICKED)
        return;
    // The creator gets the prompt's own ids and need not know the child codes; clicks from other
    // children are dropped.
    if (record->childCode == RECONNECT_CHILD_FIRST)
        FrameNotify(m_frameId, RECONNECT_NOTIFY_FIRST, 0, nullptr);
    else if (record->childCode == RECONNECT_CHILD_SECOND)
        FrameNotify(m_frameId, RECONNECT_NOTIFY_SECOND, 0, nullptr);
}

void ReconnectPromptProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // The image list lives with the class: made when it registers, let go
    // when it is released.
    // Without the interface's graphics (a program without a device or
    // file textures) there are no icons to cut.
    if (hdr->msgId == FRAME_MSG_CLASS_REGISTER) {
        ASSERTMSG(!s_imageList, "!s_imageList");
        const CtlArtName art = CtlArtFileName(RECONNECT_ICON_ART);
        if (MaterialCacheGet()->IsInitialized() && GrTexFileManagerExists())
            s_imageList = FrameImgListCreate(0, Coord2u{64, 64}, Coord2u{256, 64}, art.chars, 3);
    } else if (hdr->msgId == FRAME_MSG_CLASS_RELEASE) {
        // The list is null when registration found no graphics to make it with.
        if (s_imageList)
            s_imageList->Release();
        // Clearing the pointer lets the class register again without tripping the assertion above.
        s_imageList = nullptr;
    }
    TCtlInstance<CReconnectPrompt>::Proc(hdr, in, out);
}

// The parameter lives on the stack and holds the caller's message pointer uncopied, so both are
// meant to be read during creation.
uint32_t ReconnectPromptCreate(uint32_t parentId, uint32_t childCode, bool countdown, const char16_t* message) {
    ReconnectPromptParam param{countdown ? 1u : 0u, message};
    return CtlDialogCreate(parentId, RECONNECT_DIALOG_STYLE, childCode, 0, ReconnectPromptProc, &param);
}

}  // namespace Ui
