// The content button and the icon-text button.

#include "Vara/Ui/Controls/CtlContentButton.h"

#include <cmath>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlArtImage.h"
#include "Vara/Ui/Controls/CtlOwned.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"

namespace {

// Goes to the child frames both buttons create: the button's own layout measures and places them,
// so a child made without these styles would fall outside BuildLayout's control.
constexpr uint32_t BUTTON_CHILD_STYLES = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t BUTTON_MOUSE_INPUT = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER;
constexpr uint32_t CONTENT_BUTTON_SHADE = 0x48404040;
constexpr uint32_t ICON_TEXT_BUTTON_SHADE = 0xFF7D7D7D;
constexpr uint32_t BUTTON_ACCENT_ALPHA = 127;
constexpr int32_t ICON_TEXT_BUTTON_FONT = 5;
constexpr float ICON_TEXT_BUTTON_SPACER = 5;
constexpr float UNLIMITED_SIDE = 100000;

// What both buttons do with the mouse; true when the release was a click.
bool ButtonMouse(CtlButtonFeedback* feedback, uint32_t msgId, void* in) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
        feedback->SetPressed(true);
        CtlUiPlaySound(CTL_BUTTON_SOUND_PRESS);
        return false;
    case FRAME_MSG_MOUSE_MOVE: feedback->OnDrag(*static_cast<const FrameMouseRecord*>(in)); return false;
    // The press ends wherever the pointer is, but a release off the button stops before the sound
    // and returns false. Pressing, dragging away and letting go therefore cancels the click.
    case FRAME_MSG_MOUSE_UP:
        feedback->SetPressed(false);
        if (!static_cast<const FrameMouseRecord*>(in)->over)
            return false;
        CtlUiPlaySound(CTL_BUTTON_SOUND_CLICK);
        return true;
    // The state is read back from the frame, not from the message's data.
    case FRAME_MSG_ENABLE: feedback->SetDisabled(!FrameIsEnabled(feedback->frameId)); return false;
    default: return false;
    }
}

// The target is cast straight back from void*, which adjusts nothing, so the pointer stored must
// already be an ICtlButtonNotify*; a pointer to an owner class with several bases has to be
// converted first. The owner gets the child code, which lets one owner tell its buttons apart. A
// null target makes the click silent.
void NotifyClicked(void* target, uint32_t frameId) {
    if (target)
        static_cast<ICtlButtonNotify*>(target)->OnButtonClicked(FrameGetChildCode(frameId));
}

}  // namespace

// ---- content button ----

void CtlContentButton::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, BUTTON_MOUSE_INPUT);
    m_feedback.Init(m_frameId);
}

// Differs from plain creation just by the owner it keeps for NotifyClicked. OnCreate ignores its
// argument, so null is enough.
void CtlContentButton::OnCreatePreset(void* preset) {
    m_notifyTarget = preset;
    OnCreate(nullptr);
}

void CtlContentButton::OnDestroy() {
    m_feedback.Stop();
    CtlArtForget(m_frameId);
}

void CtlContentButton::BuildLayout(CtlWidgetLayout* layout) {
    CtlLayoutNode* column = layout->BeginColumnPlaced(0, 0, true);
    column->SetDims(Coord2f{CTL_CONTENT_BUTTON_MIN_WIDTH, 0}, CTL_DIMS_MIN);
    if (!FrameTestStyles(m_frameId, CTL_CONTENT_BUTTON_STYLE_NO_PADDING))
        column->SetInsets(CTL_CONTENT_BUTTON_PADDING, CTL_CONTENT_BUTTON_PADDING, CTL_CONTENT_BUTTON_PADDING,
                          CTL_CONTENT_BUTTON_PADDING);
    // The layout names the content by child code 0, not by frame id. That is why the content can
    // be replaced later without building the layout again.
    layout->AddFramePlaced(0, 3, 0, true);
    layout->End();
}

uint32_t CtlContentButton::GetContent() const { return FrameGetChild(m_frameId, 0); }

// The old content goes first because old and new share child code 0, by which GetContent finds it.
// Ids of the earlier content are dead after this call. The new child may want another size, hence
// the fresh measure and arrange.
uint32_t CtlContentButton::SetContentProc(FrameProc proc) {
    FrameDestroyIfValid(GetContent());
    const uint32_t content = FrameCreate(m_frameId, BUTTON_CHILD_STYLES, 0, proc, nullptr);
    FrameInvalidate(m_frameId);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    return content;
}

// A null text still replaces the content, leaving a text frame with nothing set, which the caller
// can fill through the returned id.
uint32_t CtlContentButton::SetContentText(const char16_t* codedText) {
    FrameDestroyIfValid(GetContent());
    const uint32_t text = FrameCreate(m_frameId, BUTTON_CHILD_STYLES, 0, CtlTextProc, nullptr);
    if (text && codedText)
        CtlTextSetCodedText(text, codedText);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
    return text;
}

void CtlContentButton::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT) {
        CtlArtBeginContent(m_frameId);
        CtlButtonArtAdd(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, m_feedback.Hover(),
                        m_feedback.Press(), m_feedback.Disabled(), m_tint, CONTENT_BUTTON_SHADE, BUTTON_ACCENT_ALPHA);
        return;
    }
    // The content follows the button's enabled state. There is no return here: ButtonMouse must
    // see the same message to update the disabled amount.
    if (msgId == FRAME_MSG_ENABLE)
        if (const uint32_t content = GetContent())
            FrameEnable(content, FrameIsEnabled(m_frameId));
    // The owner is called last, and this handler reads no member afterwards. Keep it so, since an
    // owner may react to the click by removing the button.
    if (ButtonMouse(&m_feedback, msgId, in))
        NotifyClicked(m_notifyTarget, m_frameId);
}

void CtlContentButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlContentButton>::Proc(hdr, in, out);
}

uint32_t CtlContentButtonCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlButtonNotify* owner) {
    return CtlCreateOwned(parentId, styles, childCode, CtlContentButtonProc, owner);
}

// ---- icon-text button ----

void CtlIconTextButton::OnCreate(void* createParam) {
    (void)createParam;
    Init();
}

void CtlIconTextButton::OnCreatePreset(void* preset) {
    m_notifyTarget = preset;
    Init();
}

// Shared by both creation routes. The preset route stores its owner before coming here.
void CtlIconTextButton::Init() {
    FrameSetMouseInput(m_frameId, BUTTON_MOUSE_INPUT);
    const uint32_t image =
        FrameCreate(m_frameId, BUTTON_CHILD_STYLES, CTL_ICON_TEXT_BUTTON_CHILD_IMAGE, CtlArtImageProc, nullptr);
    // This shader is also the mark FRAME_MSG_CONTENT looks for before it sends shading values. A
    // panel that sets another shader through GetImage() takes the icon out of that shading.
    if (CtlArtImage* art = CtlArtImageGet(image))
        art->SetShader(CTL_ICON_TEXT_BUTTON_SHADER);
    const uint32_t text =
        FrameCreate(m_frameId, BUTTON_CHILD_STYLES, CTL_ICON_TEXT_BUTTON_CHILD_TEXT, CtlTextProc, nullptr);
    if (text)
        CtlTextSetFont(text, ICON_TEXT_BUTTON_FONT);
    m_feedback.Init(m_frameId);
}

void CtlIconTextButton::OnDestroy() {
    m_feedback.Stop();
    m_tooltip.Free();
    CtlArtForget(m_frameId);
}

void CtlIconTextButton::BuildLayout(CtlWidgetLayout* layout) {
    CtlLayoutNode* row = layout->BeginRowPlaced(0, 0, true);
    row->SetInsets(m_padding[0], m_padding[1], m_padding[2], m_padding[3]);
    CtlLayoutNode* image = layout->AddFramePlaced(CTL_ICON_TEXT_BUTTON_CHILD_IMAGE, 2, 1, true);
    // Turns the public limits into layout ones: infinity (or NaN, which also fails the comparison)
    // becomes 0, a plain 0 becomes 100000, and other values pass unchanged. So {INFINITY, 24}
    // gives {0, 24}.
    const auto side = [](float v) { return !(v < INFINITY) ? 0.0f : (v == 0 ? UNLIMITED_SIDE : v); };
    image->SetDims(Coord2f{side(m_imageMax.x), side(m_imageMax.y)}, CTL_DIMS_MAX);
    layout->AddSpacePlaced(ICON_TEXT_BUTTON_SPACER, 2, 1);
    layout->AddFramePlaced(CTL_ICON_TEXT_BUTTON_CHILD_TEXT, 2, 1, true);
    layout->End();
}

// BuildLayout adds a row to whatever the layout holds, so the old nodes are reset first. Changes
// to padding or image limits must come through here, as both are read just while building.
void CtlIconTextButton::RebuildLayout() {
    m_layout.Reset();
    BuildLayout(&m_layout);
    FrameInvalidateArrange(m_frameId);
    FrameInvalidateMeasure(m_frameId);
}

// Does not look at the enabled state, so a disabled button notifies its owner too.
void CtlIconTextButton::Click() { NotifyClicked(m_notifyTarget, m_frameId); }

void CtlIconTextButton::SetColor(uint32_t tint) {
    m_tint = tint;
    FrameInvalidate(m_frameId);
}

// The text is read when the pointer next comes over the disabled button.
void CtlIconTextButton::SetTooltip(const char16_t* codedText) { CtlCopyText(&m_tooltip, codedText); }

void CtlIconTextButton::SetImageMaxSize(Coord2f size) {
    m_imageMax = size;
    RebuildLayout();
}

// The array keeps the order left, bottom, right, top that BuildLayout hands to SetInsets.
void CtlIconTextButton::SetPadding(float left, float bottom, float right, float top) {
    m_padding[0] = left, m_padding[1] = bottom, m_padding[2] = right, m_padding[3] = top;
    RebuildLayout();
}

CtlArtImage* CtlIconTextButton::GetImage() const {
    return CtlArtImageGet(FrameGetChild(m_frameId, CTL_ICON_TEXT_BUTTON_CHILD_IMAGE));
}

uint32_t CtlIconTextButton::GetText() const { return FrameGetChild(m_frameId, CTL_ICON_TEXT_BUTTON_CHILD_TEXT); }

void CtlIconTextButton::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: {
        CtlArtBeginContent(m_frameId);
        CtlButtonArtAdd(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, m_feedback.Hover(),
                        m_feedback.Press(), m_feedback.Disabled(), m_tint, ICON_TEXT_BUTTON_SHADE, BUTTON_ACCENT_ALPHA);
        // The icon brightens, darkens and greys with the button.
        CtlArtImage* image = GetImage();
        if (image && image->GetShader() == CTL_ICON_TEXT_BUTTON_SHADER)
            image->SetShaderParams(CtlButtonShading(m_feedback.Hover(), m_feedback.Press(), m_feedback.Disabled()));
        return;
    }
    case FRAME_MSG_MOUSE_OVER:
        m_feedback.UpdateHover();
        // The message's value must be nonzero, and the tooltip appears just on a disabled button
        // with a text, for example to tell why it cannot be used.
        if (CtlMsgUnsigned(in) && m_tooltip.Count() && !FrameIsEnabled(m_frameId))
            CtlTooltipCreateText(m_frameId, CTL_ICON_TEXT_BUTTON_CHILD_TOOLTIP, CtlTooltipText{m_tooltip.begin(), 0});
        return;
    default: break;
    }
    if (ButtonMouse(&m_feedback, msgId, in))
        NotifyClicked(m_notifyTarget, m_frameId);
}

void CtlIconTextButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CtlIconTextButton>::Proc(hdr, in, out);
}

uint32_t CtlIconTextButtonCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlButtonNotify* owner) {
    return CtlCreateOwned(parentId, styles, childCode, CtlIconTextButtonProc, owner);
}
