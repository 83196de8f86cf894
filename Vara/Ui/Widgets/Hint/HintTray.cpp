/*
 * Shows one hint at a time as a popup inside a tray and fades it in and out. The hint context
 * reports a hint to the tray, which checks the map, open dialogs and anchor, creates an attached
 * or floating popup, and lets a spring drive its opacity on each update. Ending a hint only starts
 * the fade; Update destroys the popup once the spring has settled at zero, clears m_shown and then
 * starts the hint kept in m_pending. Clicks and the close key travel from the popup to the tray
 * through notify interfaces.
 */
#include "Vara/Ui/Widgets/Hint/HintTray.h"

#include <algorithm>
#include <cmath>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Common/ListBackground/ListBackground.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Hint/HintImage.h"
#include "Vara/World/Hint/HintContent.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {

using HintClient::HintDef;

namespace {

constexpr uint32_t HT_POPUP_STYLES = FRAME_STYLE_POPUP | FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_INSTANCE_PRESET;
constexpr uint32_t HT_TEXT_STYLES = 0x30, HT_SIDE_STYLES = 0x130, HT_OVERLAY_STYLES = 0x110;
constexpr int32_t HT_FONT_BODY = 20, HT_FONT_TITLE = 11;
constexpr uint32_t HT_KEY_CLOSE = 9, HT_KEY_PRIORITY_DIALOG = 4;
constexpr uint32_t HT_MOUSE_INPUT_CLICKS = 257;
constexpr uint32_t HT_ATTENTION_STYLE = 0x8400;
constexpr float HT_PICTURE_SIZE = HINT_IMAGE_SIZE, HT_CLOSE_SIZE = 32;
// The list background the conversation answers stand on.
constexpr uint32_t HT_BACKGROUND_FILES[3] = {196274, 197445, 197444};
constexpr uint32_t HT_CLOSE_ART = DIALOG_ART_CLOSE, HT_CLOSE_ART_HOVER = DIALOG_ART_CLOSE_HOVER;

// The low edges count as inside and the high edges do not.
bool HtInside(const Rect2f& r, Coord2f p) { return p.x >= r.x0 && p.y >= r.y0 && p.x < r.x1 && p.y < r.y1; }

}  // namespace

// ---- the opacity spring ----

bool HintSpring::Step(float dt) {
    // Applies only to a shown target. With target 0 the function goes on to return true on every
    // step once at rest, so the caller must cope with repeated "faded" results.
    if (target > 0 && current == target)
        return false;
    // Moves towards the target as a critically damped spring, with e approximating exp(-x) so that
    // a long step stays stable. With smoothing 0.1, dt 0.05, current 0, velocity 0 and target 1:
    // omega is 20, x is 1, e is 0.375, t is -1, and current becomes 1 + (-2) * 0.375 = 0.25 with
    // velocity 7.5.
    if (std::fabs(current - target) >= 0.01f) {
        const float omega = 2.0f / smoothing;
        const float x = omega * dt;
        const float e = 1.0f / (1.0f + x + 0.5f * x * x + 0.16666667f * x * x * x);
        const float d = current - target;
        const float t = (velocity + omega * d) * dt;
        velocity = (velocity - omega * t) * e;
        current = target + (d + t) * e;
        return false;
    }
    // Within 0.01 the value snaps to the target; only a settled fade-out reports true.
    current = target;
    velocity = 0;
    return target <= 0;
}

// ---- placement ----

Coord2f HintAttachedPosition(const Rect2f& tray, const Rect2f& anchor, Coord2f size) {
    // Tries four places around the anchor's centre, in the order upper left, upper right, lower
    // left, lower right, with a gap of 20 across and 25 up or down. Each is judged by the popup
    // corner farthest from the anchor, which is enough while that centre lies in the tray. In a
    // 1000 x 800 tray with the centre at (100, 400) and a 300 x 200 popup, the first corner has x
    // -220 and fails; the second is (420, 625), so the popup goes to (120, 425).
    const float cx = (anchor.x0 + anchor.x1) * 0.5f, cy = (anchor.y0 + anchor.y1) * 0.5f;
    const float w = size.x, h = size.y;
    const struct {
        Coord2f pos, corner;
    } tries[] = {
        {{cx - 20 - w, cy + 25}, {cx - 20 - w, cy + 25 + h}},
        {{cx + 20, cy + 25}, {cx + 20 + w, cy + 25 + h}},
        {{cx - 20 - w, cy - 25 - h}, {cx - 20 - w, cy - 25 - h}},
        {{cx + 20, cy - 25 - h}, {cx + 20 + w, cy - 25 - h}},
    };
    for (const auto& t : tries)
        if (HtInside(tray, t.corner))
            return t.pos;
    // No place fits: the popup goes to the tray's lower left corner.
    return Coord2f{0, 0};
}

Coord2f HintFloatingPosition(Coord2f traySize, Coord2f size) {
    // Centres the popup on a quarter of the tray's width with its top at 85% of the height. A 400
    // x 200 popup in a 1600 x 900 tray lands at (200, 565).
    return Coord2f{0.25f * traySize.x - 0.5f * size.x, 0.85f * traySize.y - size.y};
}

// ---- the popups ----

uint32_t CHintPopup::Child(uint32_t attached, uint32_t floating) const {
    // The two popup kinds number their children differently, so shared code names both codes and
    // this picks the right one.
    return FrameGetChild(m_frameId, m_floating ? floating : attached);
}

bool CHintPopup::IsClosable() const { return m_hint && !(m_hint->flags & HintClient::HINT_FLAG_NO_CLOSE); }

bool CHintPopup::CloseShown() const {
    // The button can exist but be hidden, as SetHint does for an attached hint without content; a
    // click on the popup must not close it then.
    const uint32_t close = Child(HINT_ATTACHED_CLOSE, HINT_FLOATING_CLOSE);
    return close && FrameIsShown(close);
}

void CHintPopup::SetHint(const HintDef* hint) {
    ASSERTMSG(hint, "hintDef");
    if (!hint)
        return;
    // Stored before IsClosable is called, which reads it.
    m_hint = hint;
    const bool closable = IsClosable();
    // LetGo unregisters the key under the same condition and with the same priority; the two must
    // stay in step.
    if (closable)
        FrameRegisterKeyCode(m_frameId, HT_KEY_CLOSE, HT_KEY_PRIORITY_DIALOG);
    FrameSetMouseInput(m_frameId, HT_MOUSE_INPUT_CLICKS);
    if (!closable)
        FrameSetCursor(m_frameId, 0);
    m_hasContent = false;
    if ((hint->flags & HintClient::HINT_FLAG_TITLE) && hint->title) {
        const uint32_t title = FrameCreate(m_frameId, HT_TEXT_STYLES, m_floating ? HINT_FLOATING_TITLE : HINT_ATTACHED_TITLE,
                                           CtlTextProc, nullptr);
        CtlTextSetFont(title, HT_FONT_TITLE);
        CtlTextSetCodedText(title, hint->title);
        FrameSetDepth(title, 2);
        // An empty title still gets its frame but does not count as content.
        m_hasContent = m_hasContent || hint->title[0];
    }
    const uint32_t body =
        FrameCreate(m_frameId, HT_TEXT_STYLES, m_floating ? HINT_FLOATING_BODY : HINT_ATTACHED_BODY, CtlTextProc, nullptr);
    CtlTextSetFont(body, HT_FONT_BODY);
    TArray<char16_t> text;
    HintBodyText(hint, &text);
    // HintBodyText leaves the array empty for a hint without text, so an empty string stands in
    // for its data.
    CtlTextSetCodedText(body, text.Count() ? text.Data() : u"");
    FrameSetDepth(body, 3);
    m_hasContent = m_hasContent || (hint->text && hint->text[0]);
    if (HintPictureUsable(hint)) {
        CtlCreateParam param{nullptr, 0};
        const uint32_t picture = FrameCreate(m_frameId, HT_SIDE_STYLES,
                                             m_floating ? HINT_FLOATING_IMAGE : HINT_ATTACHED_IMAGE, HintImageProc, &param);
        FrameSetDepth(picture, 4);
        HintImageSetHint(picture, hint);
        m_hasContent = true;
    }
    if (closable) {
        // The button casts its notify target straight back to IHintCloseNotify, so the pointer
        // must be converted to exactly that interface here.
        CtlCreateParam param{static_cast<IHintCloseNotify*>(this), 0};
        const uint32_t close = FrameCreate(m_frameId, HT_SIDE_STYLES, m_floating ? HINT_FLOATING_CLOSE : HINT_ATTACHED_CLOSE,
                                           HintCloseButtonProc, &param);
        FrameSetDepth(close, m_floating ? 6 : 5);
    }
    AttentionAnimationCreate(m_frameId, m_floating ? HINT_FLOATING_ANIMATION : HINT_ATTACHED_ANIMATION, HT_ATTENTION_STYLE,
                             0);
    if (!m_floating)
        AttentionArrowCreate(m_frameId, HINT_ATTACHED_ARROW, 0, 6);
    // Built once and static, because the description below holds pointers into these names.
    static const CtlArtName names[3] = {CtlArtFileName(HT_BACKGROUND_FILES[0]), CtlArtFileName(HT_BACKGROUND_FILES[1]),
                                        CtlArtFileName(HT_BACKGROUND_FILES[2])};
    const ListBackgroundDesc desc{{names[0].chars, names[1].chars, names[2].chars}, 512, 512, 0.05f};
    const uint32_t background =
        FrameCreate(m_frameId, 0x10, m_floating ? HINT_FLOATING_BACKGROUND : HINT_ATTACHED_BACKGROUND,
                    ListBackgroundProc, const_cast<ListBackgroundDesc*>(&desc));
    FrameSetDepth(background, 1);
    // An attached hint with nothing to say keeps only its arrow.
    if (!m_floating && !m_hasContent)
        for (uint32_t code = HINT_ATTACHED_BACKGROUND; code <= HINT_ATTACHED_TITLE; ++code)
            if (const uint32_t child = FrameGetChild(m_frameId, code))
                FrameShow(child, false);
    FrameInvalidateMeasure(m_frameId);
}

void CHintPopup::ToggleOverlay(FrameProc overlayProc) {
    if (!m_floating)
        return;
    // A second call takes the overlay away again.
    if (const uint32_t overlay = FrameGetChild(m_frameId, HINT_FLOATING_OVERLAY)) {
        FrameDestroy(overlay);
        return;
    }
    CtlCreateParam param{nullptr, 0};
    const uint32_t overlay = FrameCreate(m_frameId, HT_OVERLAY_STYLES, HINT_FLOATING_OVERLAY, overlayProc, &param);
    ASSERTMSG(overlay, "Something bad happened when setting overlay frame!");
    if (overlay)
        FrameSetDepth(overlay, 5);
    FrameInvalidateArrange(m_frameId);
}

void CHintPopup::SetRects(const Rect2f& anchor, const Rect2f& tray) {
    // Both rectangles are in screen coordinates; OnArrange converts them once the popup's own
    // place is known.
    m_anchor = anchor;
    m_tray = tray;
    FrameInvalidateArrange(m_frameId);
}

void CHintPopup::StartArrow(uint32_t direction) {
    if (m_floating)
        return;
    AttentionArrowSetDirection(m_frameId, HINT_ATTACHED_ARROW, direction);
}

void CHintPopup::StopArrow() {
    if (!m_floating)
        AttentionArrowHide(m_frameId, HINT_ATTACHED_ARROW);
}

void CHintPopup::OnMeasure(FrameMeasureRecord* record) {
    if (!m_hint)
        return;
    // The 100 and 70 are the margins OnArrange leaves around the content: 50 on each side, 30
    // below and 40 above. Change them together.
    const float roomW = record->maxWidth - 100, roomH = record->maxHeight - 70;
    const bool titled = (m_hint->flags & HintClient::HINT_FLAG_TITLE) != 0;
    const uint32_t close = Child(HINT_ATTACHED_CLOSE, HINT_FLOATING_CLOSE);
    const float c = close ? FrameMeasureOrZero(close, Coord2f{roomW, roomH}).x : 0;
    float headerW = 0, headerH = 0;
    if (titled) {
        const Coord2f title =
            FrameMeasureOrZero(Child(HINT_ATTACHED_TITLE, HINT_FLOATING_TITLE), Coord2f{roomW - c, roomH});
        headerW = c + title.x;
        headerH = title.y + 10;
    }
    // With a title the close button shares the header row, so its width is counted in headerW;
    // without one it stands beside the body and widens the popup. With a 32 wide button, a picture
    // and a 200 x 40 text, the untitled popup is 96 + 10 + 200 + 132 = 438 wide and 96 + 70 = 166
    // high. A 150 x 20 title makes it 406 x 196.
    const float allowance = titled ? 100 : 100 + c;
    float bodyRoom = titled ? roomW : roomW - c;
    float bodyW = 0, bodyH = 0;
    if (const uint32_t picture = Child(HINT_ATTACHED_IMAGE, HINT_FLOATING_IMAGE)) {
        bodyW = HT_PICTURE_SIZE + 10;
        bodyH = HT_PICTURE_SIZE;
        bodyRoom -= bodyW;
        (void)picture;
    }
    // The room is held at zero or above, as picture, button and header may use up more than there
    // is.
    const Coord2f text = FrameMeasureOrZero(Child(HINT_ATTACHED_BODY, HINT_FLOATING_BODY),
                                            Coord2f{std::max(bodyRoom, 0.0f), std::max(roomH - headerH, 0.0f)});
    bodyW += text.x;
    bodyH = std::max(bodyH, text.y);
    *record->nativeSize = Coord2f{std::max(headerW, bodyW) + allowance, bodyH + headerH + 70};
}

void CHintPopup::OnArrange(FrameArrangeRecord* record) {
    const float W = record->width, H = record->height;
    if (const uint32_t background = Child(HINT_ATTACHED_BACKGROUND, HINT_FLOATING_BACKGROUND))
        FrameSetPosSize(background, Coord2f{0, 0}, Coord2f{W, H});
    if (Child(HINT_ATTACHED_ANIMATION, HINT_FLOATING_ANIMATION))
        AttentionAnimationSetPos(m_frameId, m_floating ? HINT_FLOATING_ANIMATION : HINT_ATTACHED_ANIMATION,
                                 Coord2f{65, H - 60});
    // The arrow works in the popup's own coordinates, so the stored screen rectangles are shifted
    // by the popup's screen corner.
    if (!m_floating) {
        const Rect2f screen = FrameGetScreenRect(m_frameId);
        const Rect2f anchor{m_anchor.x0 - screen.x0, m_anchor.y0 - screen.y0, m_anchor.x1 - screen.x0,
                            m_anchor.y1 - screen.y0};
        const Rect2f tray{m_tray.x0 - screen.x0, m_tray.y0 - screen.y0, m_tray.x1 - screen.x0, m_tray.y1 - screen.y0};
        AttentionArrowSetTarget(m_frameId, HINT_ATTACHED_ARROW, anchor, tray);
    }
    // The lower bounds keep the rectangle from turning inside out in a popup smaller than its
    // margins. From here each child takes its share and body shrinks to what is left. The untitled
    // 438 x 166 popup from OnMeasure gives content (50, 30) to (388, 126), the button at (356,
    // 94), the picture at (260, 30) and 200 for the text, just what was measured.
    Rect2f content{50, 30, std::max(W - 50, 50.0f), std::max(H - 40, 30.0f)};
    Rect2f body = content;
    if (const uint32_t close = Child(HINT_ATTACHED_CLOSE, HINT_FLOATING_CLOSE)) {
        const Coord2f size{HT_CLOSE_SIZE, HT_CLOSE_SIZE};
        FrameSetPosSize(close, Coord2f{content.x1 - size.x, content.y1 - size.y}, size);
        body.x1 = std::max(body.x1 - size.x, body.x0);
    }
    if (const uint32_t title = Child(HINT_ATTACHED_TITLE, HINT_FLOATING_TITLE)) {
        // Measured against body, already narrowed by the close button, so that the title does not
        // run under it.
        const Coord2f size = FrameMeasureOrZero(title, Coord2f{body.x1 - body.x0, content.y1 - content.y0});
        FrameSetPosSize(title, Coord2f{content.x0, content.y1 - size.y}, size);
        // With a title the body runs under the close button too.
        body = Rect2f{content.x0, content.y0, content.x1, std::max(content.y1 - size.y - 10, content.y0)};
    }
    if (const uint32_t picture = Child(HINT_ATTACHED_IMAGE, HINT_FLOATING_IMAGE)) {
        const float top = (body.y0 + body.y1 - HT_PICTURE_SIZE) * 0.5f;
        FrameSetPosSize(picture, Coord2f{body.x1 - HT_PICTURE_SIZE, top}, Coord2f{HT_PICTURE_SIZE, HT_PICTURE_SIZE});
        body.x1 = std::max(body.x1 - HT_PICTURE_SIZE - 10, body.x0);
    }
    if (const uint32_t text = Child(HINT_ATTACHED_BODY, HINT_FLOATING_BODY)) {
        // The text gets the full remaining width but only its measured height, which centres it
        // vertically beside the picture.
        const float width = body.x1 - body.x0;
        const Coord2f size = FrameMeasureOrZero(text, Coord2f{width, body.y1 - body.y0});
        FrameSetPosSize(text, Coord2f{body.x0, (body.y0 + body.y1 - size.y) * 0.5f}, Coord2f{width, size.y});
    }
    if (m_floating)
        if (const uint32_t overlay = FrameGetChild(m_frameId, HINT_FLOATING_OVERLAY))
            FrameSetPosSize(overlay, Coord2f{0, 0}, Coord2f{W, H});
}

void CHintPopup::LetGo() {
    // The key may be unregistered only once, while the tray can start the fade of one popup
    // several times.
    if (m_letGo)
        return;
    if (IsClosable())
        FrameUnregisterKeyCode(m_frameId, HT_KEY_CLOSE, HT_KEY_PRIORITY_DIALOG);
    // The popup lives on until the fade ends, so its input is switched off here.
    FrameSetMouseInput(m_frameId, 0);
    if (const uint32_t close = Child(HINT_ATTACHED_CLOSE, HINT_FLOATING_CLOSE))
        FrameSetMouseInput(close, 0);
    m_letGo = true;
}

void CHintPopup::ClosedByPlayer() {
    // Once let go, later closes are ignored. This also covers the mouse-up that follows a press on
    // the close button, which has already closed the hint.
    if (m_notifyTarget && m_hint && !m_letGo)
        static_cast<IHintPopupNotify*>(m_notifyTarget)->OnClosedByPlayer(m_hint);
}

void CHintPopup::OnClosePressed(uint32_t) { ClosedByPlayer(); }

void CHintPopup::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_KEYCODE_DOWN: {
        const auto* key = static_cast<const FrameKeyRecord*>(in);
        if (!key || key->code != HT_KEY_CLOSE)
            return;
        // A closable hint closes by its key; an attached one without
        // anything to show closes by it as well.
        if (CloseShown() || (!m_floating && !m_hasContent && IsClosable()))
            ClosedByPlayer();
        return;
    }
    // A click released anywhere over the popup closes it, not just one on the button.
    case FRAME_MSG_MOUSE_UP: {
        const auto* mouse = static_cast<const FrameMouseRecord*>(in);
        if (mouse && mouse->over && CloseShown())
            ClosedByPlayer();
        return;
    }
    default:
        return;
    }
}

void HintAttachedProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHintAttached>::Proc(hdr, in, out); }
void HintFloatingProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHintFloating>::Proc(hdr, in, out); }

// ---- the close button ----

void CHintCloseButton::OnCreate(void*) {
    FrameSetMouseInput(m_frameId, 0x101);
    if (SimpleImage* art = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0x10, 0, nullptr)) {
        const CtlArtName name = CtlArtFileName(HT_CLOSE_ART);
        art->SetImageWhole(name.chars, Coord2f{HT_CLOSE_SIZE, HT_CLOSE_SIZE});
        // The art covers the whole button, so it gives up the mouse and leaves hovering and
        // presses to the button itself.
        FrameSetMouseInput(art->m_frameId, 0);
    }
}

void CHintCloseButton::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{HT_CLOSE_SIZE, HT_CLOSE_SIZE}; }

void CHintCloseButton::OnArrange(FrameArrangeRecord* record) {
    if (const uint32_t art = FrameGetChild(m_frameId, 0))
        FrameSetPosSize(art, Coord2f{0, 0}, Coord2f{record->width, record->height});
}

void CHintCloseButton::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_MOUSE_OVER) {
        const bool over = CtlMsgUnsigned(in) != 0;
        // A repeated message for the same state would only set the same image again.
        if (over == m_hovered)
            return;
        m_hovered = over;
        const uint32_t child = FrameGetChild(m_frameId, 0);
        if (SimpleImage* art = child ? static_cast<SimpleImage*>(FrameGetInstance(child)) : nullptr) {
            const CtlArtName name = CtlArtFileName(m_hovered ? HT_CLOSE_ART_HOVER : HT_CLOSE_ART);
            art->SetImageWhole(name.chars, Coord2f{HT_CLOSE_SIZE, HT_CLOSE_SIZE});
        }
        return;
    }
    const auto* mouse = static_cast<const FrameMouseRecord*>(in);
    // Acts on the press of button 0, without waiting for the release.
    if (msgId == FRAME_MSG_MOUSE_DOWN && mouse && mouse->button == 0) {
        m_pressed = true;
        if (m_notifyTarget)
            static_cast<IHintCloseNotify*>(m_notifyTarget)->OnClosePressed(FrameGetChildCode(m_frameId));
        return;
    }
}

void HintCloseButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CHintCloseButton>::Proc(hdr, in, out);
}

// ---- the tray ----

CHintTray* HintTrayGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, HintTrayProc) ? static_cast<CHintTray*>(FrameGetInstance(frameId)) : nullptr;
}

uint32_t CHintTray::GetPopup() const { return FrameGetChild(m_frameId, HINT_CHILD_POPUP); }

void CHintTray::OnCreate(void*) {
    AnchorPointRegister(this);
    // These flags record what was registered, so OnDestroy undoes just that.
    m_anchors = true;
    if (CDialogManager* dialogs = DialogManagerGet()) {
        dialogs->AddNotify(this);
        m_dialogs = true;
    }
    SpotlightDimmerCreate(m_frameId, 0, 0);
    if ((m_context = HintClientContext())) {
        m_context->AddNotify(this);
        // A hint that became current before the tray existed is picked up here.
        if (const HintDef* current = m_context->GetCurrentHint())
            Started(current);
    }
}

void CHintTray::OnDestroy() {
    if (m_context) {
        // The context learns that the hint on screen was cut short. m_context is tested again
        // afterwards because the call leaves the tray and OnContextDestroyed can clear it
        // meanwhile.
        if (m_shown)
            EndInContext(m_shown, 1);
        if (m_context)
            m_context->RemoveNotify(this);
        m_context = nullptr;
    }
    if (m_anchors)
        AnchorPointUnregister(this);
    if (m_dialogs)
        if (CDialogManager* dialogs = DialogManagerGet())
            dialogs->RemoveNotify(this);
    m_anchors = m_dialogs = false;
}

void CHintTray::EndInContext(const HintDef* hint, uint32_t interrupted) {
    // Changes no tray state by itself; the fade follows when the context reports the dismissal to
    // OnHintDismissed. Interrupted is 0 only for a hint the player closed, and 1 wherever the tray
    // ends it for another reason.
    if (m_context && hint)
        m_context->HintDismiss(hint, interrupted);
}

void CHintTray::SetHighlight(bool on) {
    if (on)
        SpotlightDimmerShow(&m_dimmer);
    else
        SpotlightDimmerHide(&m_dimmer);
}

void CHintTray::OnHintShown(const HintDef* hint) { Started(hint); }

void CHintTray::OnHintDismissed(const HintDef* hint, uint32_t) { Ended(hint); }

void CHintTray::OnContextDestroyed() {
    if (m_context)
        m_context->RemoveNotify(this);
    m_context = nullptr;
    // Without a context there is nothing left for the timer to dismiss.
    FrameKillTimer(m_frameId, HINT_TIMER);
}

void CHintTray::Started(const HintDef* hint) {
    // The shown hint started again stays as it is.
    if (!hint || hint == m_shown)
        return;
    if (m_shown) {
        // Ended clears m_pending, so the hint already waiting is saved first and put back below.
        const HintDef* pendingBefore = m_pending;
        Ended(m_shown);
        // The shown hint fades; one hint may wait for it, any further is dropped.
        m_pending = pendingBefore ? pendingBefore : hint;
        return;
    }
    // The refusals come before any frame is made. Each hands the hint back to the context as
    // interrupted.
    if (MissionCliGetMapDef() && MissionIsCurrentMapInSpecialRegion()) {
        EndInContext(hint, 1);
        return;
    }
    if (CDialogManager* dialogs = DialogManagerGet())
        if (dialogs->IsDialogOpen(HINT_DIALOG_SUPPORT) ||
            (dialogs->IsDialogOpen(HINT_DIALOG_WORLD_MAP) && !(hint->flags & HintClient::HINT_FLAG_OVER_WORLD_MAP))) {
            EndInContext(hint, 1);
            return;
        }
    // Both popup kinds use the one child code, so a second cannot be made beside the first.
    if (GetPopup())
        return;
    // A hint without an anchor keeps the screen centre, and that value selects the floating popup
    // further down.
    uint32_t anchor = ANCHOR_POINT_SCREEN_CENTRE;
    if (hint->anchor != HintClient::HINT_ANCHOR_NONE) {
        anchor = AnchorPointFromContent(hint->anchor);
        if (!(AnchorPointGetFlags(anchor) & ANCHOR_POINT_FLAG_USABLE)) {
            EndInContext(hint, 1);
            return;
        }
    }
    // The popup casts its notify target back to IHintPopupNotify, so exactly that interface is
    // passed.
    CtlCreateParam param{static_cast<IHintPopupNotify*>(this), 0};
    const bool floating = anchor == ANCHOR_POINT_SCREEN_CENTRE;
    const uint32_t popup =
        FrameCreate(m_frameId, HT_POPUP_STYLES, HINT_CHILD_POPUP, floating ? HintFloatingProc : HintAttachedProc, &param);
    if (!popup)
        return;
    // Starts invisible; Update raises the opacity as the spring moves.
    FrameSetOpacity(popup, 0);
    CHintPopup* shown = static_cast<CHintPopup*>(FrameGetInstance(popup));
    shown->SetHint(hint);
    // Hints are told apart by address. The overlay goes on after SetHint and only on a floating
    // popup.
    if (floating && hint == HintClient::HintContentMovementHint())
        shown->ToggleOverlay(HintMovementOverlayProc);
    m_spring.smoothing = 0.1f;
    m_spring.target = 1.0f;
    SetHighlight((hint->flags & HintClient::HINT_FLAG_HIGHLIGHT) != 0);
    // OnArrange places nothing while m_shown is null, so it is set before the arrange is
    // requested.
    m_shown = hint;
    FrameInvalidateArrange(m_frameId);
    // Started for every hint, though on expiry only hints whose kind is not 0 are ended.
    FrameSetTimer(m_frameId, HINT_TIMER, HINT_OPTIONAL_SECONDS);
    CtlUiPlaySound(HINT_SOUND_SHOW);
}

void CHintTray::FadeOut() {
    // Only turns the spring round and cuts off input. The popup and m_shown stay until Update sees
    // the fade finished, so calling this again during a fade does no more than repeat the
    // settings.
    if (const uint32_t popup = GetPopup()) {
        m_spring.smoothing = 0.1f;
        m_spring.target = 0;
        SetHighlight(false);
        CHintPopup* hint = static_cast<CHintPopup*>(FrameGetInstance(popup));
        if (m_shown)
            hint->StopArrow();
        hint->LetGo();
    }
    FrameKillTimer(m_frameId, HINT_TIMER);
}

void CHintTray::Ended(const HintDef* hint) {
    ASSERTMSG(hint, "hintDef");
    if (!hint)
        return;
    // A hint that was only waiting has no popup, so forgetting it is enough and the shown one is
    // left alone.
    if (hint == m_pending) {
        m_pending = nullptr;
        return;
    }
    // News about a hint other than the shown one must not fade it.
    if (m_shown && m_shown != hint)
        return;
    m_pending = nullptr;
    FadeOut();
}

// A hint waiting for the fade is the context's current one: it still shows
// once the closed hint has faded.
void CHintTray::OnClosedByPlayer(const HintDef*) {
    // The context is told only after the fade, by Update; without a popup there is no fade to wait
    // for, so the mark is not set.
    if (GetPopup())
        m_endWhenFaded = true;
    FadeOut();
}

void CHintTray::DialogOpened(uint32_t dialogId) {
    if ((dialogId == HINT_DIALOG_WORLD_MAP || dialogId == HINT_DIALOG_SUPPORT) && m_shown)
        EndInContext(m_shown, 1);
}

void CHintTray::OnAnchorPointChanged(const AnchorPointRecord& anchor, uint32_t anchorPointId) {
    // The hint names its anchor by content id, so it is mapped to a point id before comparing. A
    // usable anchor that changed moves the popup; one no longer usable ends the hint.
    if (!m_shown || m_shown->anchor == HintClient::HINT_ANCHOR_NONE ||
        AnchorPointFromContent(m_shown->anchor) != anchorPointId)
        return;
    if (anchor.flags & ANCHOR_POINT_FLAG_USABLE)
        FrameInvalidateArrange(m_frameId);
    else
        EndInContext(m_shown, 1);
}

void CHintTray::Update(float dt) {
    SpotlightDimmerStep(&m_dimmer, m_frameId, 0, dt);
    // Kept so that the opacity is set only when the step really changed it.
    const float before = m_spring.current;
    const bool faded = m_spring.Step(dt);
    const uint32_t popup = GetPopup();
    if (popup && m_spring.current != before)
        FrameSetOpacity(popup, m_spring.current);
    if (!faded)
        return;
    FrameDestroyIfValid(popup);
    // Also reached on idle updates, as the spring keeps reporting a finished fade while it rests
    // at 0.
    if (!m_shown) {
        m_pending = nullptr;
        return;
    }
    const HintDef* shown = m_shown;
    // A close by the player is reported here with interrupted 0. The mark is cleared first, so it
    // cannot carry over to the next hint.
    if (m_endWhenFaded) {
        m_endWhenFaded = false;
        EndInContext(shown, 0);
    }
    // Cleared before the waiting hint starts, or Started would take the old one as still shown and
    // queue the new one again. m_pending is read only now because the dismissal above can lead
    // back into Ended, which clears it.
    m_shown = nullptr;
    if (const HintDef* pending = m_pending) {
        m_pending = nullptr;
        Started(pending);
    }
}

void CHintTray::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{0, 0}; }

void CHintTray::OnArrange(FrameArrangeRecord* record) {
    const uint32_t popup = GetPopup();
    // The popup leaves its placement to the tray, and m_shown supplies the anchor for it.
    if (!m_shown || !popup)
        return;
    CHintPopup* hint = static_cast<CHintPopup*>(FrameGetInstance(popup));
    const Rect2f tray = FrameGetScreenRect(m_frameId);
    const Coord2f size = FrameMeasure(popup, Coord2f{HINT_POPUP_MAX_WIDTH, HINT_POPUP_MAX_HEIGHT});
    if (m_shown->anchor != HintClient::HINT_ANCHOR_NONE) {
        uint32_t id = AnchorPointFromContent(m_shown->anchor);
        if (!(AnchorPointGetFlags(id) & ANCHOR_POINT_FLAG_USABLE))
            id = ANCHOR_POINT_SCREEN_CENTRE;
        const Coord2f point = AnchorPointGetPoint(id);
        // The attached place needs a usable anchor, its point on the tray and an attached popup.
        // If one of these fails, the popup goes to the floating position at the end, whatever its
        // kind.
        if (id != ANCHOR_POINT_SCREEN_CENTRE && HtInside(tray, point) && !hint->IsFloating()) {
            Rect2f rect = AnchorPointGetRect(id);
            // An inverted rectangle is replaced by the anchor's point, which gives the placement a
            // valid centre.
            if (rect.x1 < rect.x0 || rect.y1 < rect.y0)
                rect = Rect2f{point.x, point.y, point.x, point.y};
            if (rect.x0 == rect.x1 && rect.y0 == rect.y1)
                rect = Rect2f{point.x, point.y, point.x, point.y};
            // Screen to the tray's own coordinates.
            const Rect2f local{rect.x0 - tray.x0, rect.y0 - tray.y0, rect.x1 - tray.x0, rect.y1 - tray.y0};
            // Placement and dimmer work in the tray's coordinates, where the tray itself starts at
            // (0, 0).
            const Rect2f own{0, 0, record->width, record->height};
            const Coord2f pos = HintAttachedPosition(own, local, size);
            FrameSetPosSize(popup, pos, size);
            // The popup gets the screen rectangles, not the local ones, because it subtracts its
            // own screen position in OnArrange.
            hint->SetRects(rect, tray);
            hint->StartArrow(AnchorPointGetArrowDirection(id));
            if (m_shown->flags & HintClient::HINT_FLAG_HIGHLIGHT)
                SpotlightDimmerLayout(&m_dimmer, m_frameId, 0, local, own);
            return;
        }
    }
    FrameSetPosSize(popup, HintFloatingPosition(Coord2f{record->width, record->height}, size), size);
}

void CHintTray::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && in) {
        Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        return;
    }
    if (msgId == FRAME_MSG_TIMER && in && static_cast<const FrameTimerRecord*>(in)->id == HINT_TIMER) {
        // A hint of kind 0 outlasts the timer and stays until something else ends it.
        if (m_shown && m_shown->kind != 0)
            EndInContext(m_shown, 1);
    }
}

void HintTrayProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHintTray>::Proc(hdr, in, out); }

}  // namespace Ui
