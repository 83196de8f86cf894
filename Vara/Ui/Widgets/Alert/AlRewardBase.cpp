// The reward-progress card.

#include "Vara/Ui/Widgets/Alert/AlRewardBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/Experience/Experience.h"
#include "Vara/Ui/Widgets/Alert/AlInt.h"
#include "Vara/Ui/Widgets/Alert/AlKinds.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"

namespace Ui {

namespace {

// The card's background is a 272 x 64 part of a 512 x 128 texture. Draw divides the region by
// these dimensions, giving 0.469 to 1 across and 0.219 to 0.719 down.
constexpr Coord2f CARD_ART_DIMS{512, 128};
constexpr Rect2f CARD_ART_REGION{240, 28, 512, 92};
constexpr uint32_t CARD_ART_KIND = 2;
constexpr int32_t TITLE_FONT = 3;

// While set, it takes the place of the experience context in Release; null selects the context.
AlExperienceRelease s_release = nullptr;

SimpleImage* Image(uint32_t card, uint32_t child) {
    const uint32_t frame = FrameGetChild(card, child);
    return frame ? static_cast<SimpleImage*>(FrameGetInstance(frame)) : nullptr;
}

// The curve behind the icon's reveal, slow at first because progress is squared. It gives 0.99 at
// progress 0, dips to -0.11 near 0.91 and ends at about -0.005. OnArrange adds 1 to get a scale,
// and Step subtracts it from 1 to get an opacity, so both move together.
float Pulse(float progress) {
    return (std::cos(progress * progress * std::numbers::pi_v<float> * 1.2f) + 0.8f) * 0.55f;
}

}  // namespace

void AlSetExperienceRelease(AlExperienceRelease release) { s_release = release; }

void AlAlertRewardBase::OnCreate(void*) {
    // The reveal subscribes again when the card is shown.
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    FrameSetMouseInput(m_frameId, 0x101);
    CtlCreateParam icon{this, 0};
    // The icon starts invisible; Step raises its opacity once the card is shown.
    if (const uint32_t frame =
            FrameCreate(m_frameId, 0x30 | FRAME_STYLE_INSTANCE_PRESET, AL_CARD_CHILD_ICON, SimpleImageProc, &icon))
        FrameSetOpacity(frame, 0);
    CtlCreateParam shadow{this, 0};
    if (const uint32_t frame = FrameCreate(m_frameId, 0x30 | FRAME_STYLE_INSTANCE_PRESET, AL_CARD_CHILD_SHADOW,
                                           SimpleImageProc, &shadow)) {
        // The shadow is the icon's own image tinted black and placed one depth behind it.
        FrameSetDepth(frame, -1);
        if (SimpleImage* image = Image(m_frameId, AL_CARD_CHILD_SHADOW))
            image->SetColor(0xFF000000);
    }
    if (const uint32_t title = FrameCreate(m_frameId, 0x30, AL_CARD_CHILD_TITLE, CtlTextProc, nullptr))
        CtlTextSetFont(title, TITLE_FONT);
    if (const uint32_t caption = FrameCreate(m_frameId, 0x30, AL_CARD_CHILD_CAPTION, CtlTextProc, nullptr)) {
        CtlTextSetDrawFlags(caption, 16);
        CtlTextSetFont(caption, TITLE_FONT);
        // The caption shares the icon's column at the left of the card, so it is raised to draw
        // over the icon.
        FrameSetDepth(caption, 1);
    }
}

void AlAlertRewardBase::OnDestroy() {
    // A card that did not live 1.5 s into its reveal releases now.
    Release();
    CtlArtForget(m_frameId);
}

IAlAlertKind* AlAlertRewardBase::Kind() const {
    const uint32_t frame = FrameGetChild(m_frameId, AL_CARD_CHILD_KIND);
    return frame ? AlKindOfFrame(frame) : nullptr;
}

// Creates the kind's frame, then lets the kind fill the card through the setters below. A type
// without a kind procedure leaves the card bare, but its experience reason is still recorded.
void AlAlertRewardBase::SetAlert(const Alert::CAlert& alert) {
    m_alertId = alert.GetId();
    const FrameProc proc = AlKindProcOfType(alert.GetType());
    if (proc) {
        CtlCreateParam param{this, alert.GetType()};
        FrameCreate(m_frameId, 0x30 | FRAME_STYLE_INSTANCE_PRESET, AL_CARD_CHILD_KIND, proc, &param);
    }
    if (IAlAlertKind* kind = Kind()) {
        kind->SetAlert(alert);
        kind->FillCard(this);
        // SetAlert and Show may come in either order: a card already on show starts its kind here,
        // otherwise Show does it later.
        if (Shown())
            kind->Show();
    }
    m_reason = AlExperienceReasonOf(alert);
}

// Restarts the reveal and turns on the update messages that drive Step, which OnCreate had
// switched off.
void AlAlertRewardBase::Show() {
    m_progress = 0;
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    m_flags |= 2;
    if (IAlAlertKind* kind = Kind())
        kind->Show();
}

void AlAlertRewardBase::SetIcon(uint32_t fileId, Coord2f size, const Rect2f& rect) {
    // A packed art name (the dye swatches') is not a file id's path.
    SetIconNamed(CtlArtFileName(fileId).chars, size, rect);
}

// Icon and shadow always get the same image. The card is arranged again because their size comes
// from the artwork's dimensions. A null name is remembered as an empty one, while the images
// receive the null itself.
void AlAlertRewardBase::SetIconNamed(const char16_t* name, Coord2f size, const Rect2f& rect) {
    m_iconName.Assign(name ? name : u"");
    for (uint32_t child : {AL_CARD_CHILD_ICON, AL_CARD_CHILD_SHADOW})
        if (SimpleImage* image = Image(m_frameId, child))
            image->SetImage(name, size, rect);
    FrameInvalidateArrange(m_frameId);
}

// Tints the icon alone; the shadow keeps its black.
void AlAlertRewardBase::SetIconColor(uint32_t color) {
    if (SimpleImage* image = Image(m_frameId, AL_CARD_CHILD_ICON))
        image->SetColor(color);
}

void AlAlertRewardBase::SetIconScale(float scale) {
    m_iconScale = scale;
    FrameInvalidateArrange(m_frameId);
}

void AlAlertRewardBase::SetCaption(const char16_t* codedText) {
    if (const uint32_t caption = FrameGetChild(m_frameId, AL_CARD_CHILD_CAPTION))
        CtlTextSetCodedText(caption, codedText);
}

void AlAlertRewardBase::SetTitle(const char16_t* codedText) {
    if (const uint32_t title = FrameGetChild(m_frameId, AL_CARD_CHILD_TITLE))
        CtlTextSetCodedText(title, codedText);
}

// Releases the alert's pending experience at most once, as bit 1 of m_flags marks it done. Reasons
// from AL_REASON_NONE up have nothing to release.
void AlAlertRewardBase::Release() {
    if (Released() || m_reason >= AL_REASON_NONE)
        return;
    if (s_release) {
        s_release(m_reason, m_frameId);
        m_flags |= 1;
        return;
    }
    CExperienceContext* experience = ExperienceContextGet();
    // Without an experience bar the flag stays clear, so later steps try again while updates last,
    // and OnDestroy tries a final time.
    if (!experience->HasExperienceBar())
        return;
    experience->ConsumePendingExperience(m_reason, m_frameId);
    m_flags |= 1;
}

// Advances the reveal and the card's age by dt seconds. Progress stops at 1, while the age runs on
// until the release is due.
void AlAlertRewardBase::Step(float dt) {
    m_progress = std::clamp(m_progress + dt / AL_CARD_REVEAL_SECONDS, 0.0f, 1.0f);
    m_elapsed += dt;
    if (m_elapsed >= AL_CARD_RELEASE_SECONDS)
        Release();
    // Waits for both, since either can finish first: stopping on one alone would freeze the icon
    // halfway or skip the timed release. The lines below still apply the final state.
    if (m_progress >= 1 && m_elapsed >= AL_CARD_RELEASE_SECONDS)
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    FrameInvalidateArrange(m_frameId);
    // The opacity runs from 0.01 at the start to 1; the clamp absorbs the curve's dip below 0.
    if (const uint32_t icon = FrameGetChild(m_frameId, AL_CARD_CHILD_ICON))
        FrameSetOpacity(icon, 1 - std::clamp(Pulse(m_progress), 0.0f, 1.0f));
}

// The card's size, taller when its title and its kind's lines need more
// than the card's height beside the icon (an event's wrapped name over its
// coin meter in a large font): what the kind shows is never cut off.
void AlAlertRewardBase::OnMeasure(FrameMeasureRecord* record) {
    // The same width that OnArrange gives the text, so wrapped lines are measured as they will be
    // laid out.
    const Coord2f limit{AL_CARD_WIDTH - AL_CARD_TEXT_LEFT - AL_CARD_TEXT_INSET, 0};
    float need = AL_CARD_TEXT_INSET;
    for (uint32_t child : {AL_CARD_CHILD_TITLE, AL_CARD_CHILD_KIND})
        need += FrameMeasureOrZero(FrameGetChild(m_frameId, child), limit).y;
    *record->nativeSize = Coord2f{AL_CARD_WIDTH, std::max(AL_CARD_HEIGHT, std::ceil(need))};
}

void AlAlertRewardBase::OnArrange(FrameArrangeRecord* record) {
    const Rect2f r = record->content;
    if (const uint32_t caption = FrameGetChild(m_frameId, AL_CARD_CHILD_CAPTION)) {
        Rect2f column{r.x0, r.y0, r.x0 + 64, r.y1};
        FrameSetMargins(caption, 3, &column, nullptr);
    }
    // The centre of the 64-wide icon column, halfway down the card.
    const Coord2f c{r.x0 + 32, (r.y1 - r.y0) * 0.5f};
    const float f = Pulse(m_progress) + 1;
    const auto place = [&](uint32_t child, float factor) {
        const uint32_t frame = FrameGetChild(m_frameId, child);
        SimpleImage* image = Image(m_frameId, child);
        if (!frame || !image)
            return;
        // For 128 x 128 art at scale 0.5 the base size is 64: the icon shrinks from about 127 to
        // just under 64 during the reveal, while the shadow stays at 60.8. Taking off half the
        // size keeps both centred on c.
        const Coord2f dims = image->GetArtworkDims();
        const Coord2f size{dims.x * m_iconScale * factor, dims.y * m_iconScale * factor};
        FrameSetPosSize(frame, Coord2f{c.x - size.x * 0.5f, c.y - size.y * 0.5f}, size);
    };
    place(AL_CARD_CHILD_ICON, f);
    place(AL_CARD_CHILD_SHADOW, 0.95f);
    // Title and kind get the same rectangle and differ only in their margin flags; the bottom
    // inset is the one OnMeasure counts into the height.
    Rect2f text{AL_CARD_TEXT_LEFT, r.y0, r.x1 - AL_CARD_TEXT_INSET, r.y1 - AL_CARD_TEXT_INSET};
    if (const uint32_t title = FrameGetChild(m_frameId, AL_CARD_CHILD_TITLE))
        FrameSetMargins(title, 276, &text, nullptr);
    if (const uint32_t kind = FrameGetChild(m_frameId, AL_CARD_CHILD_KIND))
        FrameSetMargins(kind, 20, &text, nullptr);
}

void AlAlertRewardBase::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    FrameContentParams params;
    params.SetLayer(0);
    params.SetModelRect(rect);
    params.SetColor(0xFFFFFFFF);
    params.SetTextureRects(Rect2f{CARD_ART_REGION.x0 / CARD_ART_DIMS.x, CARD_ART_REGION.y0 / CARD_ART_DIMS.y,
                                  CARD_ART_REGION.x1 / CARD_ART_DIMS.x, CARD_ART_REGION.y1 / CARD_ART_DIMS.y});
    params.materialDims = CARD_ART_DIMS;
    // The art depends on mouse focus at drawing time, which is why FRAME_MSG_MOUSE_OVER
    // invalidates the frame.
    const uint32_t file = FrameHasMouseFocus(m_frameId) ? AL_CARD_ART_HOVER : AL_CARD_ART;
    CtlArtAddQuad(m_frameId, &params, CARD_ART_KIND, &file, 1);
}

void AlAlertRewardBase::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
        case FRAME_MSG_CONTENT:
            Draw(static_cast<const FrameContentRecord*>(in)->rect);
            break;
        case FRAME_MSG_MOUSE_DOWN:
            // The target is cast unchecked, so whoever creates the card must pass an IAlCardNotify
            // or null; with null a click does nothing.
            if (auto* notify = static_cast<IAlCardNotify*>(m_notifyTarget))
                notify->OnCardClicked(m_alertId);
            break;
        case FRAME_MSG_MOUSE_OVER:
            FrameInvalidate(m_frameId);
            break;
        case FRAME_MSG_UPDATE:
            Step(static_cast<const FrameUpdateRecord*>(in)->elapsed);
            break;
        default:
            break;
    }
}

void AlAlertRewardBaseProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlAlertRewardBase>::Proc(hdr, in, out);
}

}  // namespace Ui
