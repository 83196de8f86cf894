#pragma once
// What the game's widgets use to react to the mouse: telling a click from a
// drag, momentum for dragged models and maps, the hover glow and the
// highlight and value tweens of a frame, and the names of the drag payload
// types and drop effects that web pages use in drag and drop. Each record
// belongs to the widget that uses it; only the two name tables are shared
// (built on first use, read-only after). Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

namespace Ui {

// ---- a press that may become a drag ----
struct MouseDragTracker {
    float threshold2 = 0;  // squared distance the pointer must travel
    uint32_t flags = 0;
    Coord2f start{0, 0};

    enum : uint32_t { FLAG_TRACKING = 1, FLAG_DRAGGING = 2 };

    void Begin(Coord2f point);
    // True once: on the first call while tracking at which the pointer is
    // further than the threshold from the start.
    bool Update(Coord2f point);
    // Whether a drag had started; tracking ends.
    bool End();
    bool IsTracking() const { return (flags & FLAG_TRACKING) != 0; }
    bool IsDragging() const { return (flags & FLAG_DRAGGING) != 0; }
};

// ---- momentum of a dragged model or map ----
struct MouseMomentum {
    Coord2f position{0, 0};
    Coord2f velocity{0, 0};
    float damping = 5.0f;
    float stopThreshold = 0.01f;  // a squared speed
    float smoothing = 1.0f;

    void Init();
    // velocity = velocity * (1 - smoothing) + delta * smoothing; the position moves by delta.
    void AddDelta(Coord2f delta);
    void SetPosition(Coord2f point);
    // Removes between 10 % and all of the velocity (damping * dt); true
    // while the owner should keep moving by the velocity.
    bool Decay(float dt);
};

// ---- tweens of a frame's look ----
constexpr float MOUSE_HOVER_IN_SECONDS = 0.06f;
constexpr float MOUSE_HOVER_OUT_SECONDS = 0.2f;
constexpr float MOUSE_HIGHLIGHT_SECONDS = 0.03f;
constexpr float MOUSE_VALUE_SECONDS = 0.15f;

// Rises while the pointer is over the frame, falls when it leaves.
struct MouseHoverGlow {
    uint32_t frameId = 0;
    uint32_t owner[2] = {0, 0};
    float value = 0;

    void Set(bool on);
    // Set with whether the frame has the mouse focus.
    void Update();
    // Ends the tween (the owner is going).
    void Stop();
};

// The frame's state notification: which states changed and the new state.
struct MouseStateNotify {
    uint32_t changeMask;
    uint32_t state;
};

// A quick highlight (a press).
struct MouseHighlightTween {
    uint32_t frameId = 0;
    bool on = false;
    float value = 0;

    void Set(bool on);
    void Restart();
    // On a change of state 0: on = the frame is enabled and the state is set.
    void OnStateNotify(const MouseStateNotify& notify);
    void Stop();
};

// A value eased between 0 and 1 (a fade to the disabled look).
struct MouseValueTween {
    uint32_t frameId = 0;
    float value = 0;
    float a = 0, b = 0;

    void Init(uint32_t frame, float value, float a, float b);
    void Set(bool on);
    void Stop();
};

// ---- drag payload types and drop effects by name ----
enum EMouseDragType : uint32_t {
    MOUSE_DRAG_APPLY_ITEM = 0,
    MOUSE_DRAG_LOGIC = 1,
    MOUSE_DRAG_COLLECTIBLE = 2,
    MOUSE_DRAG_GUILD_BANK_ITEM = 3,
    MOUSE_DRAG_GUILD_ROLE = 4,
    MOUSE_DRAG_GUILD_UPGRADE = 5,
    MOUSE_DRAG_INGREDIENT = 6,
    MOUSE_DRAG_INGREDIENT_DEF = 7,
    MOUSE_DRAG_ITEM = 8,
    MOUSE_DRAG_SPECIALIZATION = 9,
    MOUSE_DRAG_SQUAD_MEMBER = 10,
    MOUSE_DRAG_TRAIT = 11,
    MOUSE_DRAG_PVP_ATTRIBUTE = 12,
    MOUSE_DRAG_PVP_UPGRADE = 13,
    MOUSE_DRAG_WARDROBE_UNLOCK = 14,
    MOUSE_DRAG_WEB_ICON = 15,
    MOUSE_DRAG_TYPES = 16,  // an unknown name
};

enum EMouseDropEffect : uint32_t {
    MOUSE_DROP_INVALID = 0,
    MOUSE_DROP_INVALID_OVERRIDE = 1,
    MOUSE_DROP_DESTROY = 2,
    MOUSE_DROP_INTERACT = 3,
    MOUSE_DROP_MERGE = 4,
    MOUSE_DROP_MOVE = 5,
    MOUSE_DROP_SWAP = 6,
    MOUSE_DROP_EFFECTS = 7,  // an unknown name
};

// Names are matched ignoring ASCII case; null reads as unknown.
uint32_t MouseDragTypeFromName(const char16_t* name);
uint32_t MouseDragTypeFromName(const char* name);
// Null for an unknown id.
const char* MouseDragTypeName(uint32_t id);
uint32_t MouseDropEffectFromName(const char16_t* name);
uint32_t MouseDropEffectFromName(const char* name);
const char* MouseDropEffectName(uint32_t id);

}  // namespace Ui
