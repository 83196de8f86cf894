#pragma once
// The live numbers that weight a map layer's continuous animation blends:
// small expression trees built from content blueprints (sums, differences,
// constants and three values of the guild hall's guild), each caching its
// value, knowing when it is out of date and telling its listeners when it
// changed; and the override table through which the animation group
// manager forces the value of each kind.
//
//   CEvaluator* e = MapLayerCreateEvaluator(blueprint, &manager, guildHall);
//   float weight = e->Evaluate();
//
// Everything runs on the client context thread.

#include <cstdint>

#include "Services/TagList/TagList.h"

namespace MapLayerCommon {

enum EvaluatorType : uint32_t {
    MAP_LAYER_EVALUATOR_ADD = 0,
    MAP_LAYER_EVALUATOR_SUBTRACT = 1,
    MAP_LAYER_EVALUATOR_INTEGER = 2,
    MAP_LAYER_EVALUATOR_NUMBER = 3,
    MAP_LAYER_EVALUATOR_GUILD_COUNTER = 4,
    MAP_LAYER_EVALUATOR_GUILD_ROOM = 5,
    MAP_LAYER_EVALUATOR_GUILD_CAPACITY = 6,
};
constexpr uint32_t MAP_LAYER_EFFECT_EVALUATOR_TYPES = 7;
// Deeper blueprint trees are content damage: refused (built as the constant 0).
constexpr unsigned EVALUATOR_DEPTH_MAX = 32;
// GetOverride of a type without one.
constexpr float EVALUATOR_NO_OVERRIDE = 3.4028235e38f;

// A blueprint as the content gives it.
struct EvaluatorBlueprint {
    uint32_t type;
    const EvaluatorBlueprint* first;   // add and subtract
    const EvaluatorBlueprint* second;
    int32_t integer;                   // integer
    float number;                      // number
};

class CEvaluator;

class IMapLayerEffectEvaluatorNotifier {
public:
    virtual ~IMapLayerEffectEvaluatorNotifier() = default;
    // The listener must unregister inside this call.
    virtual void OnEvaluatorDestroyed(CEvaluator* evaluator) = 0;
    virtual void OnEvaluatorChanged(CEvaluator* evaluator) = 0;
};

class IPropEffectManagerNotifier {
public:
    virtual ~IPropEffectManagerNotifier() = default;
    virtual void OnOverrideSet(uint32_t type, float value) = 0;
    virtual void OnOverrideCleared(uint32_t type) = 0;
    virtual void OnManagerReset() = 0;
};

// The guild hall's guild as the guild context knows it.
class IGuildHallValues {
public:
    virtual ~IGuildHallValues() = default;
    // Whether the player is in a guild hall instance.
    virtual bool InGuildHall() = 0;
    // The hall guild's counter and capacity; false while its record is not known.
    virtual bool GetHallValues(uint32_t* counter, uint32_t* capacity) = 0;
};

// The evaluator overrides of the animation group manager and its listeners.
class CEvaluatorOverrides {
public:
    CEvaluatorOverrides() = default;
    ~CEvaluatorOverrides();
    CEvaluatorOverrides(const CEvaluatorOverrides&) = delete;
    CEvaluatorOverrides& operator=(const CEvaluatorOverrides&) = delete;

    void SetOverride(uint32_t type, float value);
    // Type 7 clears every type, telling the listeners of types 0 to 6 in order.
    void ClearOverride(uint32_t type);
    float GetOverride(uint32_t type) const;
    bool HasOverride(uint32_t type) const;
    void Register(IPropEffectManagerNotifier* notify) { m_notifier.Add(notify); }
    void Unregister(IPropEffectManagerNotifier* notify) { m_notifier.Remove(notify); }
    // The manager's reset: the listeners hear it (and leave).
    void Reset();

private:
    struct Entry {
        float value = 0;
        uint32_t set = 0;
    };
    Entry m_entries[MAP_LAYER_EFFECT_EVALUATOR_TYPES];
    TTagList<IPropEffectManagerNotifier> m_notifier;
};

class CEvaluator {
public:
    virtual ~CEvaluator();
    virtual float Evaluate() = 0;
    void Register(IMapLayerEffectEvaluatorNotifier* notify) { m_notifier.Add(notify); }
    void Unregister(IMapLayerEffectEvaluatorNotifier* notify) { m_notifier.Remove(notify); }
    bool IsRegistered(const IMapLayerEffectEvaluatorNotifier* notify) const { return m_notifier.IsRegistered(notify); }

protected:
    void NotifyChanged() { m_notifier.Notify(&IMapLayerEffectEvaluatorNotifier::OnEvaluatorChanged, this); }
    // Every kind's destructor calls it first.
    void NotifyDestroyed();

private:
    TTagList<IMapLayerEffectEvaluatorNotifier> m_notifier;
    bool m_destroyNotified = false;
};

// The tree of the blueprint; null for a null blueprint. A type outside 0..6
// or a tree deeper than EVALUATOR_DEPTH_MAX is logged and built as 0.
CEvaluator* MapLayerCreateEvaluator(const EvaluatorBlueprint* blueprint, CEvaluatorOverrides* overrides,
                                    IGuildHallValues* guildHall);
void MapLayerDestroyEvaluator(CEvaluator* evaluator);

}  // namespace MapLayerCommon
