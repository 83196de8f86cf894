// Keyframe animations of one frame.
#include "Vara/Ui/Services/FrameAnimHelper/FrameAnimHelper.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Frame/FrameContent.h"

namespace Ui {

namespace {

// Runs a frame through its keys one after another. StartKey starts a tween that moves m_t to 1
// over the key's duration, Apply blends the previous and the current key by m_t, and OnTweenDone
// settles on the key and starts the next. DEFAULTS takes the place of the previous key for the
// first one. The owner attaches the frame and adds the keys before Play, then calls Advance and
// Arrange, which do nothing until then.
constexpr float DEFAULTS[FRAME_ANIM_VALUES] = {0, 1, 1, 0, 0, 0};

}  // namespace

void FrameAnimKey::SetValue(uint32_t index, float value) {
    if (index < FRAME_ANIM_VALUES)
        values[index] = value;
}

void FrameAnimKey::SetEasing(uint32_t code) { easing = code <= FRAME_TWEEN_EASE_OUT_ELASTIC ? code : FRAME_TWEEN_LINEAR; }

FrameAnim* FrameAnimCreate() { return MemNew<FrameAnim>(MemCategoryGetUI()); }

void FrameAnimDestroy(FrameAnim* anim) {
    if (anim)
        MemDelete(anim);
}

FrameAnimKey* FrameAnimKeyCreate(const FrameAnimKey* previous) {
    FrameAnimKey* key = MemNew<FrameAnimKey>(MemCategoryGetUI());
    if (previous)
        *key = *previous;
    return key;
}

FrameAnim::~FrameAnim() {
    // A running key's tween writes into this animation: end it first.
    FrameTweenStop(&m_t);
    for (FrameAnimKey* key : m_keys)
        MemDelete(key);
    m_keys.Free();
}

void FrameAnim::Attach(uint32_t frameId) {
    m_frameId = frameId;
    if (FrameIsValid(frameId))
        FrameShow(frameId, false);
}

void FrameAnim::AddKey(FrameAnimKey* key) {
    if (key)
        m_keys.Push(key);
}

void FrameAnim::Play() {
    // The frame's opacity is written only if some key asks for a value other than 1; otherwise the
    // animation leaves it alone.
    for (const FrameAnimKey* key : m_keys)
        if (key->values[FRAME_ANIM_OPACITY] != 1)
            m_flags |= FLAG_OPACITY;
    m_flags |= FLAG_PLAYING;
    if (FrameIsValid(m_frameId))
        FrameShow(m_frameId, true);
    StartKey(0);
}

void FrameAnim::StartKey(uint32_t index) {
    FrameTweenStop(&m_t);
    for (; index < m_keys.Count(); ++index) {
        m_keyIndex = index;
        const FrameAnimKey* key = m_keys[index];
        // A key without a duration, or any key once the frame is gone, is taken over at once and
        // the loop moves on. It ends at the first key that needs a tween, whose callback resumes
        // from there.
        if (key->values[FRAME_ANIM_DURATION] > 0 && FrameIsValid(m_frameId)) {
            m_t = 0;
            FrameTweenStart(m_frameId, &m_t, key->values[FRAME_ANIM_DURATION], 1.0f, key->easing, 0, &OnTweenDone,
                            this);
            return;
        }
        for (uint32_t i = FRAME_ANIM_SCALE; i < FRAME_ANIM_VALUES; ++i)
            m_values[i] = key->values[i];
        m_values[FRAME_ANIM_DURATION] = key->values[FRAME_ANIM_DURATION];
    }
}

void FrameAnim::OnTweenDone(uint32_t, float*, void* data) {
    ASSERTMSG(data, "callbackData");
    auto* anim = static_cast<FrameAnim*>(data);
    // Set to the end value so that Apply lands exactly on the key before the next one starts from
    // it.
    anim->m_t = 1;
    anim->Apply();
    anim->StartKey(anim->m_keyIndex + 1);
}

void FrameAnim::Apply() {
    if (m_keyIndex >= m_keys.Count())
        return;
    const float* prev = m_keyIndex ? m_keys[m_keyIndex - 1]->values : DEFAULTS;
    const float* next = m_keys[m_keyIndex]->values;
    // Linear in m_t, as the easing is already in the tween: from scale 1 to 2 at m_t 0.25 gives
    // 1.25.
    for (uint32_t i = FRAME_ANIM_SCALE; i < FRAME_ANIM_VALUES; ++i)
        m_values[i] = prev[i] + (next[i] - prev[i]) * m_t;
    if ((m_flags & FLAG_OPACITY) && FrameIsValid(m_frameId))
        FrameSetOpacity(m_frameId, m_values[FRAME_ANIM_OPACITY]);
}

void FrameAnim::Advance(float dt) {
    if (!(m_flags & FLAG_PLAYING))
        return;
    // Past the last key the values stay as the keys left them.
    if (m_keyIndex < m_keys.Count() && FrameTweenIsRunning(&m_t))
        Apply();
    // Adds up for as long as the animation plays, so a last key with a spin keeps turning the
    // artwork: 90 per second over 0.5 seconds adds 45.
    m_angle += m_values[FRAME_ANIM_SPIN] * dt;
}

void FrameAnim::Arrange(Coord2f size, uint32_t marginsFlags, Rect2f rect) {
    if (!(m_flags & FLAG_PLAYING) || !FrameIsValid(m_frameId))
        return;
    const float w = size.x * m_values[FRAME_ANIM_SCALE], h = size.y * m_values[FRAME_ANIM_SCALE];
    // Hidden instead of laid out with no size; a later call with a scale above 0 shows the frame
    // again.
    if (w == 0 || h == 0) {
        FrameShow(m_frameId, false);
        return;
    }
    FrameShow(m_frameId, true);
    // Both edges move by the same offset, so the rect keeps its size; it is a copy, and the
    // caller's own stays unchanged.
    rect.x0 += m_values[FRAME_ANIM_OFFSET_X];
    rect.x1 += m_values[FRAME_ANIM_OFFSET_X];
    rect.y0 += m_values[FRAME_ANIM_OFFSET_Y];
    rect.y1 += m_values[FRAME_ANIM_OFFSET_Y];
    FrameMarginsParams params{FrameMarginsParams::INPUT_WIDTH_FIXED | FrameMarginsParams::INPUT_HEIGHT_FIXED, w, h};
    FrameSetMargins(m_frameId, marginsFlags, &rect, &params);
}

}  // namespace Ui
