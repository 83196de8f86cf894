#pragma once
// Short keyframe animations of one frame: a list of keys, each reached over
// its own duration along its own easing curve, scales, fades, offsets and
// spins the frame (reward icons that pop in and out). The frame's tweens
// drive the keys; the owner calls Advance each frame and Arrange while it
// arranges its children, and reads GetAngle to turn its artwork. Client
// context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

namespace Ui {

enum EFrameAnimValue : uint32_t {
    FRAME_ANIM_DURATION = 0,
    FRAME_ANIM_SCALE = 1,
    FRAME_ANIM_OPACITY = 2,
    FRAME_ANIM_OFFSET_X = 3,
    FRAME_ANIM_OFFSET_Y = 4,
    FRAME_ANIM_SPIN = 5,  // angle per second
    FRAME_ANIM_VALUES = 6,
};

struct FrameAnimKey {
    float values[FRAME_ANIM_VALUES] = {0, 1, 1, 0, 0, 0};
    uint32_t easing = FRAME_TWEEN_SMOOTHERSTEP;

    // An index past the values is ignored.
    void SetValue(uint32_t index, float value);
    // An easing the frame tweener does not know is linear.
    void SetEasing(uint32_t code);
};

class FrameAnim {
public:
    FrameAnim() = default;
    FrameAnim(const FrameAnim&) = delete;
    FrameAnim& operator=(const FrameAnim&) = delete;
    ~FrameAnim();

    // Stores the frame and hides it until Play.
    void Attach(uint32_t frameId);
    // Takes the key over; it is freed with the animation.
    void AddKey(FrameAnimKey* key);
    void Play();
    // Places the frame in rect at its size times the scale, moved by the
    // offsets; a scale of 0 hides it.
    void Arrange(Coord2f size, uint32_t marginsFlags, Rect2f rect);
    void Advance(float dt);
    float GetAngle() const { return m_angle; }

    bool IsPlaying() const { return (m_flags & FLAG_PLAYING) != 0; }
    const float* Values() const { return m_values; }
    uint32_t KeyIndex() const { return m_keyIndex; }

private:
    enum : uint32_t { FLAG_PLAYING = 1, FLAG_OPACITY = 2 };

    static void OnTweenDone(uint32_t ownerFrameId, float* value, void* data);
    void StartKey(uint32_t index);
    void Apply();

    TArray<FrameAnimKey*> m_keys;
    float m_values[FRAME_ANIM_VALUES] = {0, 1, 1, 0, 0, 0};
    uint32_t m_flags = 0;
    uint32_t m_keyIndex = 0;
    uint32_t m_frameId = 0;
    float m_t = 0;
    float m_angle = 0;
};

FrameAnim* FrameAnimCreate();
void FrameAnimDestroy(FrameAnim* anim);
// A copy of the previous key's values and easing, or the defaults.
FrameAnimKey* FrameAnimKeyCreate(const FrameAnimKey* previous);

}  // namespace Ui
