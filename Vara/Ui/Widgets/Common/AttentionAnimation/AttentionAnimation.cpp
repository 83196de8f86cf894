// The attention burst.

#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Random.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Common/WidgetArt.h"

namespace Ui {

// Plays a burst of textured quads around a point: a ring that shrinks and fades while it turns,
// and a glow of two layers turning against each other. OnCreate turns the style bits into a size,
// a lifetime and spring targets; each update message then steps the four channels and the clock,
// and each content message draws from their current values. Update destroys the frame once the
// flash has settled and the time is up, so the free functions look the child up by its code on
// each call. Textures come from this table unless SetTextures gave a name.
const uint32_t ATTENTION_TEXTURES[ATTENTION_TEXTURE_COUNT] = {196343, 196345, 196346, 196347, 196348,
                                                              196349, 196350, 196351, 196352, 196353,
                                                              196355, 196356, 196357, 196354};

namespace {

constexpr float ATTENTION_TWO_PI = 6.28318531f;
// Indices into ATTENTION_TEXTURES, not file ids: ENTRY_PLAIN, 13, picks the last one, 196354.
constexpr uint32_t ENTRY_RING = 0, ENTRY_RING_2 = 5, ENTRY_GLOW = 8, ENTRY_GLOW_2 = 6, ENTRY_PLAIN = 13;
constexpr uint32_t ATTENTION_SHADER = 0;
constexpr float ATTENTION_ART_SIZE = 256;
constexpr float ATTENTION_SNAP = 0.01f;

// 0 passes as well. One bit clears itself, as 0x200 & 0x1FF is 0, while two bits such as 0x600 &
// 0x5FF leave 0x400.
bool AtMostOneBit(uint32_t bits) { return (bits & (bits - 1)) == 0; }

}  // namespace

void AttentionChannel::Step(float dt) { SpringTween::Step(smooth, dt, target, &current, &velocity); }

void AttentionAnimation::OnCreate(void* createParam) {
    (void)createParam;
    const uint32_t style = FrameTestStyles(m_frameId, 0xFFFFFFFFu);
    ASSERTMSG(AtMostOneBit(style & STYLE_FLAG_SIZE_MASK),
              "(style & STYLE_FLAG_SIZE_MASK) == 0 || MathIsPow2(style & STYLE_FLAG_SIZE_MASK)");
    ASSERTMSG(AtMostOneBit(style & STYLE_FLAG_DURATION_MASK),
              "(style & STYLE_FLAG_DURATION_MASK) == 0 || MathIsPow2(style & STYLE_FLAG_DURATION_MASK)");
    m_style = style;
    m_size = (style & ATTENTION_STYLE_SIZE_80)     ? 80
             : (style & ATTENTION_STYLE_SIZE_128)  ? 128
             : (style & ATTENTION_STYLE_SIZE_1024) ? 1024
                                                   : ATTENTION_SIZE_DEFAULT;
    // Without a duration bit the time is 0: Draw then adds no glow, and the frame goes as soon as
    // the flash has settled.
    m_remaining = (style & ATTENTION_STYLE_DURATION_1)    ? 1
                  : (style & ATTENTION_STYLE_DURATION_10) ? 10
                  : (style & ATTENTION_STYLE_DURATION_60) ? 60
                  : (style & ATTENTION_STYLE_PERSISTENT)  ? 10000
                                                          : 0;
    m_persistent = (style & ATTENTION_STYLE_PERSISTENT) != 0;
    if (style & ATTENTION_STYLE_SLOW)
        m_spin.target = 2.5f;
    // Tested after the slow bit, so plain wins when both are set.
    if (style & ATTENTION_STYLE_PLAIN)
        m_spin.target = 0;
    if ((style & ATTENTION_STYLE_SIZE_128) && !(style & ATTENTION_STYLE_SIZE_80))
        m_zoom.current = 2.0f;
    m_phase = RandomFloat01() * ATTENTION_TWO_PI;
}

void AttentionAnimation::OnDestroy() { CtlArtForget(m_frameId); }

void AttentionAnimation::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{1, 1}; }

void AttentionAnimation::Stop() {
    // The next Update finds the time at the fade limit and sets the glow's target to 0; the frame
    // goes once the 1.2 s have run out.
    m_remaining = ATTENTION_FADE_SECONDS;
    m_persistent = false;
}

void AttentionAnimation::SetTextures(const char16_t* ring, const char16_t* ring2, const char16_t* glow,
                                     const char16_t* glow2) {
    const char16_t* names[4] = {ring, ring2, glow, glow2};
    for (unsigned i = 0; i < 4; ++i) {
        m_textures[i] = nullptr;
        if (!names[i])
            continue;
        StrCopy(m_names[i], names[i], TEXTURE_NAME_CHARS);
        m_textures[i] = m_names[i];
    }
    FrameInvalidate(m_frameId);
}

void AttentionAnimation::Update(float dt) {
    FrameInvalidate(m_frameId);
    m_flash.Step(dt);
    m_spin.Step(dt);
    m_zoom.Step(dt);
    m_glow.Step(dt);
    // The spring nears 0 without having to land on it, so the last 0.01 is snapped. m_flashDone
    // stays set from then on, which the destruction below waits for.
    if (std::fabs(m_flash.current - m_flash.target) < ATTENTION_SNAP) {
        m_flash.current = m_flash.target;
        m_flash.velocity = 0;
        m_flashDone = true;
    }
    const float before = m_remaining;
    m_remaining -= dt;
    // The age runs down from 0: after 2 s it is -2, and at normal speed the glow has turned back 2
    // radians from its phase.
    m_age -= dt;
    // Both bounds are inclusive so that a time set to exactly 1.2 by Stop still counts as the
    // crossing.
    if (before >= ATTENTION_FADE_SECONDS && m_remaining <= ATTENTION_FADE_SECONDS)
        m_glow.target = 0;
    // Kept last: this instance belongs to the frame, so no member may be used once the frame is
    // destroyed.
    if (m_remaining <= 0 && m_flashDone && !m_persistent)
        FrameDestroy(m_frameId);
}

void AttentionAnimation::AddQuad(uint32_t layer, const Rect2f& rect, float alpha, const char16_t* name,
                                 uint32_t entry, float angle) {
    // Held in a local so that its characters outlive the pointer taken from it below.
    const CtlArtName table = CtlArtFileName(ATTENTION_TEXTURES[entry]);
    const char16_t* texture = name ? name : table.chars;
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(rect);
    params.SetSnapToPixels(0);
    params.materialDims = Coord2f{ATTENTION_ART_SIZE, ATTENTION_ART_SIZE};
    // Clamped so that the alpha fits the top byte: 0.5 gives 127, and the colour is 0x7FFFFFFF.
    const float a = std::fmin(std::fmax(alpha, 0.0f), 1.0f);
    params.SetColor(static_cast<uint32_t>(a * 255.0f) << 24 | 0xFFFFFF);
    Matrix43 rotation;
    UiMathUvRotate(&rotation, angle);
    params.SetTextureTransforms(rotation);
    WidgetArtAddQuad(m_frameId, &params, ATTENTION_SHADER, &texture, 1);
}

void AttentionAnimation::Draw() {
    CtlArtBeginContent(m_frameId);
    // The quads are centred on the frame's origin, which is why the frame can measure 1 x 1. At
    // the default size of 45, h is 22.5, and the ring starts at zoom 4 reaching 90 each way.
    const float h = m_size / 2;
    const bool plain = (m_style & ATTENTION_STYLE_PLAIN) != 0;
    if (!(m_style & ATTENTION_STYLE_NO_RING)) {
        const float z = h * m_zoom.current;
        const Rect2f ring{-z, -z, z, z};
        // The spring's value is the angle itself: with a target of 10 the ring eases through 10
        // radians, about 1.6 turns, and comes to rest.
        AddQuad(1, ring, m_flash.current, m_textures[0], plain ? ENTRY_PLAIN : ENTRY_RING, m_spin.current);
        if (!plain)
            AddQuad(1, ring, m_flash.current, m_textures[1], ENTRY_RING_2, -m_spin.current);
    }
    if (m_remaining > 0) {
        const Rect2f square{-h, -h, h, h};
        const float angle = plain ? 0.0f : (m_phase + m_age) * ((m_style & ATTENTION_STYLE_SLOW) ? 0.3f : 1.0f);
        AddQuad(0, square, m_glow.current, m_textures[2], plain ? ENTRY_PLAIN : ENTRY_GLOW, angle);
        AddQuad(1, square, m_glow.current, m_textures[3], ENTRY_GLOW_2, -angle);
    }
}

void AttentionAnimation::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_CONTENT)
        Draw();
    else if (msgId == FRAME_MSG_UPDATE)
        Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
}

void AttentionAnimationProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AttentionAnimation>::Proc(hdr, in, out);
}

uint32_t AttentionAnimationCreate(uint32_t parentId, uint32_t childCode, uint32_t style, int depth) {
    if (const uint32_t old = FrameGetChild(parentId, childCode))
        FrameDestroy(old);
    const uint32_t frameId =
        FrameCreate(parentId, style | FRAME_STYLE_PARENT_ARRANGES, childCode, AttentionAnimationProc, nullptr);
    if (frameId)
        FrameSetDepth(frameId, depth);
    return frameId;
}

uint32_t AttentionAnimationCreateTextured(uint32_t parentId, uint32_t childCode, uint32_t style, int depth,
                                          const char16_t* ring, const char16_t* ring2, const char16_t* glow,
                                          const char16_t* glow2) {
    const uint32_t frameId = AttentionAnimationCreate(parentId, childCode, style, depth);
    if (frameId)
        static_cast<AttentionAnimation*>(FrameGetInstance(frameId))->SetTextures(ring, ring2, glow, glow2);
    return frameId;
}

void AttentionAnimationStop(uint32_t parentId, uint32_t childCode) {
    // The code must name an attention animation, as the instance is cast straight to that class.
    if (const uint32_t frameId = FrameGetChild(parentId, childCode))
        static_cast<AttentionAnimation*>(FrameGetInstance(frameId))->Stop();
}

void AttentionAnimationSetPos(uint32_t parentId, uint32_t childCode, Coord2f pos) {
    // The 1 x 1 size matches OnMeasure, so pos is the point the quads are centred on.
    if (const uint32_t frameId = FrameGetChild(parentId, childCode))
        FrameSetPosSize(frameId, pos, Coord2f{1, 1});
}

void RootFrameClassProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        FrameSetTextTracked(hdr->frameId, false);
        FrameSetExcludable(hdr->frameId, false);
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UPDATE);
        return;
    }
    // The update changes nothing here: the classes below take it as well.
    FrameDefaultProc(hdr, in, out);
}

}  // namespace Ui
