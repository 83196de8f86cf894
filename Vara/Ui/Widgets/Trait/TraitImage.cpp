// The icon of one trait.

#include "Vara/Ui/Widgets/Trait/TraitImage.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

namespace {

// Draws one trait icon as a stack of textured quads and animates it with four springs and a
// running phase. The setters change state bits or spring targets; Update, driven by the frame
// update message, advances the springs and asks for a redraw when something moved, and Draw turns
// the current values into layers. The slot layers share one rectangle from GetIconRect, while the
// pointer arrow has its own at the frame's left edge.
constexpr Coord2f TI_ART_DIMS{128, 128};
// This part is 88 by 100, the native size of the widget, so at that size the art is drawn
// unscaled.
constexpr Rect2f TI_ART_COVER{20, 14, 108, 114};
constexpr Coord2f TI_ARROW_DIMS{64, 64};
constexpr Rect2f TI_ARROW_SHOWN{16, 8, 48, 56};
constexpr float TI_ARROW_SWING = 3.0f;
constexpr float TI_PHASE_RATE = 5.0f;  // radians a second
constexpr float TI_GLOW_SMOOTH = 0.06f, TI_HIGHLIGHT_SMOOTH = 0.06f, TI_PRESS_SMOOTH = 0.03f,
                TI_LOCKED_SMOOTH = 0.15f;

// Shaders of the interface's material cache: the icon through the slot's
// mask, the glow through it, and plain and state-tinted art.
constexpr uint32_t TI_SHADER_ICON = 33;
constexpr uint32_t TI_SHADER_GLOW = 29;
constexpr uint32_t TI_SHADER_ART = 3;
constexpr uint32_t TI_SHADER_ARROW = 2;

uint32_t TI_White(float alpha) {
    // The clamp keeps the value within one byte before the shift. For example, 0.5 gives 127.5,
    // which rounds to 128, so the colour is 0x80FFFFFF.
    const long a = std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return static_cast<uint32_t>(a) << 24 | 0x00FFFFFF;
}

}  // namespace

void TraitImage::GetIconRect(Rect2f* out, const Rect2f& frameRect) const {
    // For a frame of (0, 0)-(88, 100) the whole art lies at (-20, -14)-(108, 114), so it reaches
    // beyond the frame on all four sides.
    UiMathRectMapSize(out, frameRect, TI_ART_DIMS, TI_ART_COVER);
}

void TraitImage::SetState(uint8_t bit, bool on) {
    m_state = on ? static_cast<uint8_t>(m_state | bit) : static_cast<uint8_t>(m_state & ~bit);
    FrameInvalidate(m_frameId);
}

void TraitImage::SetGlow(bool on, bool alternate) {
    m_state = on ? static_cast<uint8_t>(m_state | TRAIT_IMAGE_STATE_GLOW)
                 : static_cast<uint8_t>(m_state & ~TRAIT_IMAGE_STATE_GLOW);
    m_state = alternate ? static_cast<uint8_t>(m_state | TRAIT_IMAGE_STATE_GLOW_ALTERNATE)
                        : static_cast<uint8_t>(m_state & ~TRAIT_IMAGE_STATE_GLOW_ALTERNATE);
    // Value and target are set together and the velocity is cleared, so the glow switches at once
    // and Update has nothing left to move.
    m_glow.value = m_glow.target = on ? 1.0f : 0.0f;
    m_glow.velocity = 0;
    FrameInvalidate(m_frameId);
}

// Only the target changes here; Update asks for the redraw once the value starts to move.
void TraitImage::SetHighlight(bool on) { m_highlight.target = on ? 1.0f : 0.0f; }

void TraitImage::SetPressed(bool on) { m_press.target = on ? 1.0f : 0.0f; }

void TraitImage::SetLocked(bool on) {
    m_locked.target = on ? 1.0f : 0.0f;
    // Update sets this smooth time to a non-zero value on its first run, so the branch cannot be
    // taken after that.
    if (m_locked.smoothTime == 0) {
        ASSERTMSG(m_locked.target >= 0.0f && m_locked.target <= 1.0f, "(value >= 0.0f) && (value <= 1.0f)");
        m_locked.value = m_locked.target;
        m_locked.velocity = 0;
        FrameInvalidate(m_frameId);
    }
}

void TraitImage::SetArrow(bool on) {
    // The sine of 0 is 0, so the swing starts from the arrow's middle position; each call restarts
    // it.
    m_phase = 0;
    SetState(TRAIT_IMAGE_STATE_ARROW, on);
}

void TraitImage::SetTrait(const void* traitDef, const char16_t* iconFilename) {
    // Records are compared by address alone: a new file name for the same record is ignored unless
    // the trait is set to null in between.
    if (traitDef == m_traitDef)
        return;
    m_traitDef = traitDef;
    CtlCopyText(&m_iconFilename, traitDef ? iconFilename : nullptr);
    FrameInvalidate(m_frameId);
}

void TraitImage::OnCreate(void* createParam) { (void)createParam; }

void TraitImage::OnDestroy() {
    if (m_traitDef)
        SetTrait(nullptr, nullptr);
    CtlArtForget(m_frameId);
}

void TraitImage::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize =
        Coord2f{std::min(TRAIT_IMAGE_WIDTH, record->maxWidth), std::min(TRAIT_IMAGE_HEIGHT, record->maxHeight)};
}

void TraitImage::Update(float dt) {
    m_glow.smoothTime = TI_GLOW_SMOOTH;
    m_highlight.smoothTime = TI_HIGHLIGHT_SMOOTH;
    m_press.smoothTime = TI_PRESS_SMOOTH;
    m_locked.smoothTime = TI_LOCKED_SMOOTH;
    bool changed = false;
    for (SpringTween* spring : {&m_glow, &m_highlight, &m_press, &m_locked}) {
        const float before = spring->value;
        spring->Advance(dt);
        // Springs at rest leave this false, so an idle icon is not redrawn each frame.
        changed |= spring->value != before;
    }
    m_phase += dt * TI_PHASE_RATE;
    // The phase runs on without the arrow, but it forces a redraw only while the arrow is shown.
    if (changed || (m_state & TRAIT_IMAGE_STATE_ARROW))
        FrameInvalidate(m_frameId);
}

void TraitImage::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT:
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
        break;
    case FRAME_MSG_UPDATE:
        Update(*static_cast<const float*>(in));
        break;
    default:
        break;
    }
}

void TraitImage::Draw(const Rect2f& frameRect) {
    CtlArtBeginContent(m_frameId);
    const Rect2f shading =
        CMaterialCache::MakeStateParams(m_highlight.value, m_press.value, 0, 1.0f).AsRect();
    Rect2f icon;
    GetIconRect(&icon, frameRect);
    auto quad = [&](uint32_t layer, uint32_t color, const Rect2f* inner) {
        FrameContentParams params;
        params.SetLayer(layer);
        params.SetModelRect(icon);
        params.materialDims = TI_ART_DIMS;
        params.SetColor(color);
        if (inner)
            params.SetInnerRect(*inner);
        return params;
    };
    // The mask is always in the array, but an unmasked quad passes a count of 1, so it is not
    // used.
    auto addFiles = [&](FrameContentParams params, uint32_t shader, uint32_t file, bool masked) {
        const uint32_t files[2] = {file, TraitImageArt::ICON_MASK};
        CtlArtAddQuad(m_frameId, &params, shader, files, masked ? 2 : 1);
    };

    // The locked art stays opaque underneath while the icon fades over it. At a locked value of
    // 0.25 both are drawn, the icon with alpha 0.75 (191 of 255); at 0 or 1 only one of them is.
    if (m_locked.value > 0)
        addFiles(quad(0, 0xFFFFFFFF, &shading), TI_SHADER_ICON, TraitImageArt::LOCKED, true);
    if (m_locked.value < 1) {
        FrameContentParams params = quad(1, TI_White(1 - m_locked.value), &shading);
        // A record without an icon name draws the default icon, as no record
        // does.
        if (m_traitDef && m_iconFilename.Count() > 1) {
            // Held in a local because names points into it until the quad has been added.
            const CtlArtName mask = CtlArtFileName(TraitImageArt::ICON_MASK);
            const char16_t* names[2] = {m_iconFilename.Data(), mask.chars};
            WidgetArtAddQuad(m_frameId, &params, TI_SHADER_ICON, names, 2);
        } else {
            addFiles(params, TI_SHADER_ICON, TraitImageArt::DEFAULT_ICON, true);
        }
    }
    addFiles(quad(1, 0xFFFFFFFF, &shading), TI_SHADER_ART, TraitImageArt::SLOT_FRAME, false);
    if (m_state & TRAIT_IMAGE_STATE_4)
        addFiles(quad(2, 0xFFFFFFFF, &shading), TI_SHADER_ART, TraitImageArt::OVERLAY_4, false);
    if (m_state & TRAIT_IMAGE_STATE_2)
        addFiles(quad(3, 0xFFFFFFFF, &shading), TI_SHADER_ART, TraitImageArt::OVERLAY_2, false);
    if (m_state & TRAIT_IMAGE_STATE_ARROW)
        addFiles(quad(4, 0xFFFFFFFF, &shading), TI_SHADER_ART, TraitImageArt::OVERLAY_ARROW, false);
    // The spring value only decides whether the glow is drawn; its alpha is fixed at one half.
    if (m_glow.value > 0) {
        const uint32_t glow =
            m_state & TRAIT_IMAGE_STATE_GLOW_ALTERNATE ? TraitImageArt::GLOW_ALTERNATE : TraitImageArt::GLOW;
        addFiles(quad(5, TI_White(0.5f), nullptr), TI_SHADER_GLOW, glow, true);
    }
    if (m_state & TRAIT_IMAGE_STATE_ARROW) {
        const float cy = (frameRect.y0 + frameRect.y1) / 2;
        const float halfW = (TI_ARROW_SHOWN.x1 - TI_ARROW_SHOWN.x0) / 2, halfH = (TI_ARROW_SHOWN.y1 - TI_ARROW_SHOWN.y0) / 2;
        // A box of 32 by 48, centred on the frame's left edge at half its height, so half of the
        // arrow lies outside the frame.
        const Rect2f box{frameRect.x0 - halfW, cy - halfH, frameRect.x0 + halfW, cy + halfH};
        Rect2f full;
        UiMathRectMapSize(&full, box, TI_ARROW_DIMS, TI_ARROW_SHOWN);
        // Moves the arrow up to 3 units to either side; at 5 radians a second one full swing takes
        // about 1.26 seconds.
        const float dx = TI_ARROW_SWING * std::sin(m_phase);
        full.x0 += dx;
        full.x1 += dx;
        FrameContentParams params;
        params.SetLayer(6);
        params.SetModelRect(full);
        params.materialDims = TI_ARROW_DIMS;
        params.SetColor(0xFFFFFFFF);
        const uint32_t files[1] = {TraitImageArt::ARROW};
        CtlArtAddQuad(m_frameId, &params, TI_SHADER_ARROW, files, 1);
    }
}

void TraitImageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<TraitImage>::Proc(hdr, in, out); }

}  // namespace Ui
