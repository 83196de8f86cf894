#pragma once
// The world effects that markers carry: a marker whose definition names an
// effect definition makes the effect when it is made, keeps it standing at
// its target and releases it when it goes. The effect context belongs to the
// agent views; the world installs it behind this interface, and without one
// markers carry no effects.

#include <cstdint>

namespace MarkerClient {

struct MarkerPoint;

// An effect as the effect context hands it out; only the context looks inside.
struct MarkerEffect;

// Visibility modes of a marker's effect: the controlled character sees its
// own effects in the first-person mode.
enum : uint32_t {
    MARKER_EFFECT_VISIBLE = 1,
    MARKER_EFFECT_VISIBLE_OWN = 3,
};

// The effect context tells its listeners of an effect it destroyed itself:
// the marker that held it forgets it.
class IMarkerEffectNotify {
public:
    virtual void OnEffectDestroyed(MarkerEffect* effect) = 0;

protected:
    ~IMarkerEffectNotify() = default;
};

class IMarkerEffects {
public:
    virtual void AddNotify(IMarkerEffectNotify* notify) = 0;
    virtual void RemoveNotify(IMarkerEffectNotify* notify) = 0;
    // The effect of the definition (no parent), shown in the visibility mode,
    // on the agent (0: none), at the scale; null when none was made.
    virtual MarkerEffect* CreateEffect(const void* effectDef, uint32_t visibility, uint32_t agentId, float scale) = 0;
    virtual void ReleaseEffect(MarkerEffect* effect) = 0;
    // Stands the effect at the point with no rotation; platform 0 is the
    // world, another id the platform the point is relative to.
    virtual void PlaceEffect(MarkerEffect* effect, const MarkerPoint& at, uint32_t platformId) = 0;
    // Hangs the effect on the agent's view: a character's on its character
    // view, a gadget's on its gadget view; an agent without a view keeps it
    // where it stands.
    virtual void AttachToAgentView(MarkerEffect* effect, uint32_t agentId) = 0;

protected:
    ~IMarkerEffects() = default;
};

// Null removes the installed one; markers made before keep theirs.
void SetEffects(IMarkerEffects* effects);
IMarkerEffects* GetEffects();

}  // namespace MarkerClient
