// The widgets' mouse helpers and the drag and drop name tables.

#include "Vara/Ui/Services/Mouse/Mouse.h"

#include <algorithm>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/Frame.h"
#include "Services/TokenTable/TokenTable.h"

namespace Ui {

// ---- drag tracker ----

void MouseDragTracker::Begin(Coord2f point) {
    start = point;
    flags |= FLAG_TRACKING;
}

// Works on squared distances, so no root is needed. With threshold2 at 25, a move of (3, 4) gives
// 25 and is still a click, while (4, 4) gives 32 and starts the drag. The FLAG_DRAGGING test then
// answers false for the rest of the press, which is what makes true come once.
bool MouseDragTracker::Update(Coord2f point) {
    if (!(flags & FLAG_TRACKING)) {
        flags &= ~FLAG_DRAGGING;
        return false;
    }
    if (flags & FLAG_DRAGGING)
        return false;
    const float dx = point.x - start.x, dy = point.y - start.y;
    if (dx * dx + dy * dy > threshold2) {
        flags |= FLAG_DRAGGING;
        return true;
    }
    return false;
}

bool MouseDragTracker::End() {
    // Must be read before the next line clears the flag it comes from.
    const bool dragged = (flags & FLAG_DRAGGING) != 0;
    flags &= ~(FLAG_TRACKING | FLAG_DRAGGING);
    return dragged;
}

// ---- momentum ----

void MouseMomentum::Init() { *this = MouseMomentum{}; }

// With smoothing at 1 the velocity is simply the last delta. At 0.25, a velocity of 8 and a delta
// of 4 give 8 * 0.75 + 4 * 0.25 = 7.
void MouseMomentum::AddDelta(Coord2f delta) {
    velocity.x = velocity.x * (1 - smoothing) + delta.x * smoothing;
    velocity.y = velocity.y * (1 - smoothing) + delta.y * smoothing;
    position.x += delta.x;
    position.y += delta.y;
}

// Goes through AddDelta, so a jump also feeds the velocity: moving from x 10 to x 14 counts as a
// delta of 4.
void MouseMomentum::SetPosition(Coord2f point) { AddDelta(Coord2f{point.x - position.x, point.y - position.y}); }

// Scales the velocity only; the position is left to the caller. At damping 5, a dt of 0.01 gives
// 0.05, raised to 0.1, so 90 % is kept; 0.05 keeps 75 %; 0.2 or more stops it at once.
bool MouseMomentum::Decay(float dt) {
    // NaN steps count as the smallest.
    const float k = std::clamp(damping * dt, 0.1f, 1.0f);
    // A NaN passes through std::clamp, because its comparisons are false, and k == k is false only
    // for a NaN.
    const float keep = 1 - (k == k ? k : 0.1f);
    velocity.x *= keep;
    velocity.y *= keep;
    return velocity.x * velocity.x + velocity.y * velocity.y > stopThreshold;
}

// ---- tweens ----

namespace {

void MouseTween(uint32_t frameId, float* value, float seconds, bool on) {
    // The stop is given only the address of value, so that address is what names the running
    // tween. Stopping first keeps two tweens from being asked to drive the same float.
    FrameTweenStop(value);
    FrameTweenStart(frameId, value, seconds, on ? 1.0f : 0.0f, FRAME_TWEEN_SMOOTHERSTEP, FRAME_TWEEN_FLAG_INVALIDATE,
                    nullptr, nullptr);
}

}  // namespace

void MouseHoverGlow::Set(bool on) {
    ASSERTMSG(frameId, "m_frameId");
    if (frameId)
        MouseTween(frameId, &value, on ? MOUSE_HOVER_IN_SECONDS : MOUSE_HOVER_OUT_SECONDS, on);
}

// Id 0 is tested first so that FrameHasMouseFocus is not asked about it. Set restarts the tween on
// each call, even when the focus is unchanged.
void MouseHoverGlow::Update() { Set(frameId && FrameHasMouseFocus(frameId)); }

void MouseHoverGlow::Stop() { FrameTweenStop(&value); }

// The state is stored before Restart, which takes its target from it.
void MouseHighlightTween::Set(bool state) {
    on = state;
    Restart();
}

void MouseHighlightTween::Restart() { MouseTween(frameId, &value, MOUSE_HIGHLIGHT_SECONDS, on); }

void MouseHighlightTween::OnStateNotify(const MouseStateNotify& notify) {
    if (!(notify.changeMask & 1))
        return;
    const bool now = FrameIsEnabled(frameId) && notify.state != 0;
    // Without this test, a notification that repeats the current state would restart the tween.
    if (now != on)
        Set(now);
}

void MouseHighlightTween::Stop() { FrameTweenStop(&value); }

void MouseValueTween::Init(uint32_t frame, float start, float first, float second) {
    frameId = frame;
    value = start;
    a = first;
    b = second;
}

void MouseValueTween::Set(bool on) { MouseTween(frameId, &value, MOUSE_VALUE_SECONDS, on); }

void MouseValueTween::Stop() { FrameTweenStop(&value); }

// ---- name tables ----

namespace {

// The index of a name is its EMouseDragType value, so the order must follow the enum: "drag_item"
// stands at 8, as MOUSE_DRAG_ITEM. The wide table below must keep the same order, or the two
// overloads would disagree.
constexpr const char* MOUSE_DRAG_TYPE_NAMES[MOUSE_DRAG_TYPES] = {
    "apply_item",        "drag_logic",        "drag_collectible",    "drag_guild_bank_item",
    "drag_guild_role",   "drag_guild_upgrade", "drag_ingredient",    "drag_ingredient_def",
    "drag_item",         "drag_specialization", "drag_squad_member", "drag_trait",
    "drag_pvp_attribute", "drag_pvp_upgrade",  "drag_wardrobe_unlock", "drag_web_icon",
};
constexpr const char16_t* MOUSE_DRAG_TYPE_NAMES_W[MOUSE_DRAG_TYPES] = {
    u"apply_item",        u"drag_logic",         u"drag_collectible",  u"drag_guild_bank_item",
    u"drag_guild_role",   u"drag_guild_upgrade", u"drag_ingredient",   u"drag_ingredient_def",
    u"drag_item",         u"drag_specialization", u"drag_squad_member", u"drag_trait",
    u"drag_pvp_attribute", u"drag_pvp_upgrade",  u"drag_wardrobe_unlock", u"drag_web_icon",
};
constexpr const char* MOUSE_DROP_EFFECT_NAMES[MOUSE_DROP_EFFECTS] = {
    "invalid", "invalid_override", "destroy", "interact", "merge", "move", "swap",
};
constexpr const char16_t* MOUSE_DROP_EFFECT_NAMES_W[MOUSE_DROP_EFFECTS] = {
    u"invalid", u"invalid_override", u"destroy", u"interact", u"merge", u"move", u"swap",
};

// The static belongs to the combination of E, C and N, not to the array passed. The four tables
// stay apart because they differ in character type or length (16 and 7); another array of the same
// type and length would get the first one's table.
template <class E, class C, size_t N>
const CTokenTable& MouseNameTable(const C* const (&names)[N]) {
    static const CTokenTable table = [&] {
        E entries[N];
        for (size_t i = 0; i < N; ++i)
            entries[i] = E{names[i], static_cast<int32_t>(i)};
        return CTokenTable(N, entries);
    }();
    return table;
}

template <class E, class C, size_t N>
uint32_t MouseFindName(const C* const (&names)[N], const C* name) {
    int32_t id = -1;
    if (name && MouseNameTable<E>(names).FindId(name, &id))
        return static_cast<uint32_t>(id);
    // N equals the enum's own count value, MOUSE_DRAG_TYPES or MOUSE_DROP_EFFECTS, which stands
    // for an unknown name.
    return N;
}

}  // namespace

uint32_t MouseDragTypeFromName(const char16_t* name) { return MouseFindName<TokenTableEntryW>(MOUSE_DRAG_TYPE_NAMES_W, name); }
uint32_t MouseDragTypeFromName(const char* name) { return MouseFindName<TokenTableEntry>(MOUSE_DRAG_TYPE_NAMES, name); }
// The bound also covers MOUSE_DRAG_TYPES itself, so the unknown result of a name lookup gives null
// here.
const char* MouseDragTypeName(uint32_t id) { return id < MOUSE_DRAG_TYPES ? MOUSE_DRAG_TYPE_NAMES[id] : nullptr; }
uint32_t MouseDropEffectFromName(const char16_t* name) { return MouseFindName<TokenTableEntryW>(MOUSE_DROP_EFFECT_NAMES_W, name); }
uint32_t MouseDropEffectFromName(const char* name) { return MouseFindName<TokenTableEntry>(MOUSE_DROP_EFFECT_NAMES, name); }
const char* MouseDropEffectName(uint32_t id) { return id < MOUSE_DROP_EFFECTS ? MOUSE_DROP_EFFECT_NAMES[id] : nullptr; }

}  // namespace Ui
