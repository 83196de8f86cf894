// The dye swatch.

#include "Vara/Ui/Controls/CtlDyeSwatch.h"

#include "Core/Common/Random.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlOwned.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"

namespace {

// Draws a clickable colour chip and runs its hover, selection, click and tooltip behaviour. SetDye
// turns a dye and a base colour into the stored channels and a variant number; Draw reads both to
// choose the chip's texture, turn and tint, then adds the marked overlay and the two highlights.
// OnFrameMsg moves the wipes on each update and invalidates the frame, so that Draw shows their
// progress. The owner to notify arrives only through the preset creation path.
constexpr uint32_t SWATCH_MOUSE_INPUT = 0x11F;
constexpr uint32_t SWATCH_DYE_MATERIAL = 1;
// Selection and hover highlights: (mask, base) without and with the full style.
constexpr uint32_t SWATCH_SELECTION_ART[2][2] = {{196447, 196446}, {196451, 196450}};
constexpr uint32_t SWATCH_HOVER_ART[2][2] = {{196445, 196444}, {196449, 196448}};

TextCoded (*s_dyeName)(const void* dye) = nullptr;

// Until its dye is set a swatch's look only has to differ from its
// neighbours'; the interface thread has no random context of its own.
uint32_t SwatchStartVariant() {
    // One generator serves all swatches. It is seeded once, with fixed words, so the variants come
    // in the same order in each run; seeding on every call would give every new swatch the same
    // look.
    static RandomMwc generator;
    static bool seeded = false;
    if (!seeded) {
        RandomMwcInit(&generator, 0x5EED1234u, 0x0BADF00Du);
        seeded = true;
    }
    return RandomMwcNext(&generator);
}

}  // namespace

void CtlDyeSwatchSetNameProc(TextCoded (*name)(const void* dye)) { s_dyeName = name; }

void CtlDyeSwatch::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, SWATCH_MOUSE_INPUT);
    m_variant = SwatchStartVariant();
}

void CtlDyeSwatch::OnCreatePreset(void* preset) {
    m_notifyTarget = preset;
    OnCreate(nullptr);
}

void CtlDyeSwatch::OnDestroy() {
    m_tooltip.Free();
    CtlArtForget(m_frameId);
}

uint32_t CtlDyeSwatch::GetColor() const {
    // Each channel is widened first, because an 8-bit value promotes to a signed int and 255 << 24
    // does not fit one. Channels {200, 100, 50, 255} pack to 0xFFC86432.
    return uint32_t{m_rgba[3]} << 24 | uint32_t{m_rgba[0]} << 16 | uint32_t{m_rgba[1]} << 8 | m_rgba[2];
}

void CtlDyeSwatch::SetDye(const void* dye, const uint8_t baseRgb[3], int32_t value, bool marked,
                          float saturationScale) {
    m_dye = dye;
    m_value = value;
    m_marked = marked;
    const CharColorShift s = DyeColorGetMaterialShift(dye, SWATCH_DYE_MATERIAL);
    // The caller's scale touches the saturation alone; the other four parts of the shift pass
    // unchanged.
    const CompositeColor shift{s.brightness, s.contrast, s.hue, s.saturation * saturationScale, s.lightness};
    uint8_t bgr[3];
    DyeColorApplyShift(bgr, baseRgb, shift);
    // The shifted colour comes back blue first, so it is reversed here into red, green, blue.
    // Alpha 255 makes the chip opaque from the first SetDye on.
    m_rgba[0] = bgr[2], m_rgba[1] = bgr[1], m_rgba[2] = bgr[0], m_rgba[3] = 255;
    // Replaces the random start variant, so equal colours look equal. Channels 200, 100, 50 sum to
    // 350: bit 0 is 0 (the main texture) and (350 >> 1) & 3 is 3 (the turn).
    m_variant = uint32_t{m_rgba[0]} + m_rgba[1] + m_rgba[2];
    FrameInvalidate(m_frameId);
}

void CtlDyeSwatch::SetSelected(bool selected) {
    // Needs no invalidate of its own: the update handler advances this wipe and redraws.
    m_selectionWipe.SetState(selected ? CtlWipe::WIPE_IN : CtlWipe::WIPE_OUT);
}

void CtlDyeSwatch::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = Coord2f{CTL_DYE_SWATCH_NATIVE, CTL_DYE_SWATCH_NATIVE};
}

void CtlDyeSwatch::Draw(const FrameContentRecord& record) {
    CtlArtBeginContent(m_frameId);
    const Rect2f& R = record.rect;
    const float w = R.x1 - R.x0, h = R.y1 - R.y0;
    // The texture and its turn follow the colour, so neighbouring swatches
    // do not look stamped.
    FrameContentParams chip;
    chip.SetLayer(0);
    chip.SetModelRect(R);
    chip.materialDims = Coord2f{64, 64};
    chip.SetColor(GetColor());
    chip.SetTextureTransforms(CtlUvRotate90((m_variant >> 1) & 3));
    const uint32_t chipFile = m_variant & 1 ? CTL_DYE_SWATCH_CHIP_ALT_ART : CTL_DYE_SWATCH_CHIP_ART;
    CtlArtAddQuad(m_frameId, &chip, 2, &chipFile, 1);
    if (m_marked)
        CtlArtAddFiles(m_frameId, 1, R, 0xFFFFFFFF, 2, {CTL_DYE_SWATCH_MARKED_ART}, Coord2f{32, 32});
    const bool full = FrameTestStyles(m_frameId, CTL_DYE_SWATCH_STYLE_FULL) != 0;
    // Without the full style the highlights are shifted, not resized: a rect of (0, 0) to (32, 32)
    // becomes (3, -3) to (35, 29), so they reach past the swatch's own rect.
    const Rect2f H = full ? R : Rect2f{R.x0 + w * 3 / 32, R.y0 - h * 3 / 32, R.x1 + w * 3 / 32, R.y1 - h * 3 / 32};
    const auto highlight = [&](uint32_t layer, const uint32_t files[2], const CtlWipe& wipe) {
        FrameContentParams params;
        params.SetLayer(layer);
        params.SetModelRect(H);
        params.materialDims = Coord2f{32, 32};
        params.SetInnerRect(wipe.Params());
        CtlArtAddQuad(m_frameId, &params, 10, files, 2);
    };
    highlight(2, SWATCH_SELECTION_ART[full], m_selectionWipe);
    highlight(3, SWATCH_HOVER_ART[full], m_hoverWipe);
}

void CtlDyeSwatch::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CONTENT: Draw(*static_cast<const FrameContentRecord*>(in)); break;
    case FRAME_MSG_UPDATE: {
        const float dt = static_cast<const FrameUpdateRecord*>(in)->elapsed;
        m_hoverWipe.Advance(dt);
        m_selectionWipe.Advance(dt);
        FrameInvalidate(m_frameId);
        break;
    }
    case FRAME_MSG_MOUSE_DOWN:
        CtlUiPlaySound(CTL_DYE_SWATCH_SOUND_CLICK);
        // A swatch created without a preset has no owner; it still plays the sound.
        if (m_notifyTarget)
            static_cast<ICtlDyeSwatchNotify*>(m_notifyTarget)->OnSwatchClicked(this);
        break;
    case FRAME_MSG_MOUSE_OVER: {
        const bool entered = CtlMsgUnsigned(in) != 0;
        m_hoverWipe.SetState(entered ? CtlWipe::WIPE_IN : CtlWipe::WIPE_OUT);
        // Until SetDye runs, an installed name function is called with a null dye. An empty name
        // opens no tooltip.
        const TextCoded name = s_dyeName ? s_dyeName(m_dye) : TextCoded{};
        if (!entered || name.IsEmpty())
            break;
        if (m_marked)
            TextSetBufferStrWithParams(&m_tooltip, CTL_DYE_SWATCH_TEXT_MARKED,
                                       {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)});
        else
            CtlCopyText(&m_tooltip, name.words);
        // The pointer is taken after the text is written, since filling the array can move its
        // storage.
        CtlTooltipCreate(m_frameId, 0, CtlTooltipContent{0, CtlDialogTextProc, m_tooltip.begin()});
        break;
    }
    default: break;
    }
}

void CtlDyeSwatchProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CtlDyeSwatch>::Proc(hdr, in, out); }

uint32_t CtlDyeSwatchCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, ICtlDyeSwatchNotify* owner) {
    return CtlCreateOwned(parentId, styles, childCode, CtlDyeSwatchProc, owner);
}
