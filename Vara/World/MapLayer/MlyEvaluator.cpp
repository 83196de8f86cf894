// Map layer effect evaluators and the override table.

#include "Vara/World/MapLayer/MlyEvaluator.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/World/Frame/WldContext.h"

namespace MapLayerCommon {

// Builds small trees that compute a number from constants, sums, differences and guild hall
// values, and keeps the table that can force the guild values. Build turns a blueprint into nodes,
// and Evaluate on the root draws the result up from the leaves; CPair and CGuildValue keep their
// last result until their dirty flag is set. Setting or clearing an override reaches the
// CGuildValue nodes registered with the table, which then tell their own listeners. A pair owns
// its two sub-trees, so destroying the root destroys the whole tree.
CEvaluatorOverrides::~CEvaluatorOverrides() = default;

void CEvaluatorOverrides::SetOverride(uint32_t type, float value) {
    ASSERTMSG(type < MAP_LAYER_EFFECT_EVALUATOR_TYPES, "type < Content::MAP_LAYER_EFFECT_EVALUATOR_TYPES");
    if (type >= MAP_LAYER_EFFECT_EVALUATOR_TYPES)
        return;
    // The entry is written before the listeners hear of it, because a CGuildValue that is still
    // dirty reads the table on its next Evaluate and must find the new value there.
    m_entries[type] = {value, 1};
    m_notifier.Notify(&IPropEffectManagerNotifier::OnOverrideSet, type, value);
}

void CEvaluatorOverrides::ClearOverride(uint32_t type) {
    ASSERTMSG(type <= MAP_LAYER_EFFECT_EVALUATOR_TYPES, "type <= Content::MAP_LAYER_EFFECT_EVALUATOR_TYPES");
    if (type > MAP_LAYER_EFFECT_EVALUATOR_TYPES)
        return;
    // Type 7 gives the range 0 up to 7, so all seven entries go; type 5 gives 5 up to 6, a single
    // one.
    const uint32_t first = type == MAP_LAYER_EFFECT_EVALUATOR_TYPES ? 0 : type;
    const uint32_t end = type == MAP_LAYER_EFFECT_EVALUATOR_TYPES ? MAP_LAYER_EFFECT_EVALUATOR_TYPES : type + 1;
    for (uint32_t t = first; t < end; ++t) {
        // Emptied before the call, so a listener that recomputes finds HasOverride false and falls
        // back to the guild hall.
        m_entries[t] = {};
        m_notifier.Notify(&IPropEffectManagerNotifier::OnOverrideCleared, t);
    }
}

float CEvaluatorOverrides::GetOverride(uint32_t type) const {
    ASSERTMSG(type < MAP_LAYER_EFFECT_EVALUATOR_TYPES, "type < Content::MAP_LAYER_EFFECT_EVALUATOR_TYPES");
    return type < MAP_LAYER_EFFECT_EVALUATOR_TYPES && m_entries[type].set ? m_entries[type].value
                                                                          : EVALUATOR_NO_OVERRIDE;
}

bool CEvaluatorOverrides::HasOverride(uint32_t type) const {
    ASSERTMSG(type < MAP_LAYER_EFFECT_EVALUATOR_TYPES, "type < Content::MAP_LAYER_EFFECT_EVALUATOR_TYPES");
    return type < MAP_LAYER_EFFECT_EVALUATOR_TYPES && m_entries[type].set;
}

// Only sends the message: the stored entries stay as they are, while each CGuildValue unregisters
// and drops its pointer to the table.
void CEvaluatorOverrides::Reset() { m_notifier.Notify(&IPropEffectManagerNotifier::OnManagerReset); }

CEvaluator::~CEvaluator() { ASSERTMSG(m_destroyNotified, "m_destroyNotified"); }

// Has to run in the derived destructor, while the evaluator the listeners are handed is still
// whole. They must leave during the call, since the list has to be empty afterwards.
void CEvaluator::NotifyDestroyed() {
    m_destroyNotified = true;
    m_notifier.Notify(&IMapLayerEffectEvaluatorNotifier::OnEvaluatorDestroyed, this);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

namespace {

class CConstant final : public CEvaluator {
public:
    explicit CConstant(float value) : m_value(value) {}
    ~CConstant() override { NotifyDestroyed(); }
    float Evaluate() override { return m_value; }

private:
    float m_value;
};

// Add and subtract: listen to both sub-trees, recompute when either changed.
class CPair final : public CEvaluator, private IMapLayerEffectEvaluatorNotifier {
public:
    CPair(bool subtract, CEvaluator* first, CEvaluator* second)
        : m_subtract(subtract), m_first(first), m_second(second) {
        ASSERTMSG(m_first, "m_evaluator1");
        ASSERTMSG(m_second, "m_evaluator2");
        m_first->Register(this);
        m_second->Register(this);
    }
    ~CPair() override {
        // Both sub-trees belong to the pair. It leaves each one before destroying it, so it is not
        // called back while it is being taken apart.
        for (CEvaluator* sub : {m_first, m_second}) {
            if (sub->IsRegistered(this))
                sub->Unregister(this);
            MapLayerDestroyEvaluator(sub);
        }
        NotifyDestroyed();
    }
    float Evaluate() override {
        if (m_dirty) {
            // Cleared before the sub-trees are evaluated: a guild value that is still unknown
            // calls OnEvaluatorChanged from inside Evaluate, and that must leave the pair dirty.
            // Clearing the flag afterwards would freeze a provisional sum.
            m_dirty = false;
            const float a = m_first->Evaluate(), b = m_second->Evaluate();
            m_value = m_subtract ? a - b : a + b;
        }
        return m_value;
    }

private:
    void OnEvaluatorDestroyed(CEvaluator* evaluator) override { evaluator->Unregister(this); }
    void OnEvaluatorChanged(CEvaluator*) override { m_dirty = true; }

    bool m_subtract;
    CEvaluator* m_first;
    CEvaluator* m_second;
    float m_value = 0;
    bool m_dirty = true;
};

// The guild hall's counter, room (capacity - counter) or capacity.
class CGuildValue final : public CEvaluator, private IPropEffectManagerNotifier {
public:
    CGuildValue(uint32_t type, CEvaluatorOverrides* overrides, IGuildHallValues* hall)
        : m_type(type), m_overrides(overrides), m_hall(hall) {
        if (m_overrides)
            m_overrides->Register(this);
    }
    ~CGuildValue() override {
        if (m_overrides)
            m_overrides->Unregister(this);
        NotifyDestroyed();
    }
    // While the hall's record is unknown this returns the last value, 0 to begin with, and tries
    // again on the next call.
    float Evaluate() override {
        if (m_dirty)
            Recompute();
        if (m_dirty)
            NotifyChanged();  // still unknown: the listeners ask again
        return m_value;
    }
    // The guild context's word that the hall guild's record changed.
    void OnGuildChanged() {
        m_dirty = true;
        NotifyChanged();
    }

private:
    // An override wins even outside a guild hall, then comes the hall's record, then 0 for a
    // player in no hall. Only a missing record leaves the node dirty.
    void Recompute() {
        if (m_overrides && m_overrides->HasOverride(m_type)) {
            m_value = m_overrides->GetOverride(m_type);
            m_dirty = false;
            return;
        }
        if (m_hall && m_hall->InGuildHall()) {
            uint32_t counter = 0, capacity = 0;
            if (!m_hall->GetHallValues(&counter, &capacity))
                return;
            // Both numbers become floats before the subtraction, since unsigned arithmetic would
            // wrap: capacity 50 and counter 30 give 20, capacity 30 and counter 50 give -20.
            m_value = m_type == MAP_LAYER_EVALUATOR_GUILD_COUNTER ? static_cast<float>(counter)
                      : m_type == MAP_LAYER_EVALUATOR_GUILD_ROOM
                          ? static_cast<float>(capacity) - static_cast<float>(counter)
                          : static_cast<float>(capacity);
            m_dirty = false;
            return;
        }
        m_value = 0;
        m_dirty = false;
    }
    void OnOverrideSet(uint32_t type, float value) override {
        if (type != m_type)
            return;
        // m_dirty can stay as it is: if it is set, the next Evaluate reads the same value from the
        // table.
        m_value = value;
        NotifyChanged();
    }
    void OnOverrideCleared(uint32_t type) override {
        if (type == m_type)
            OnGuildChanged();
    }
    void OnManagerReset() override {
        m_overrides->Unregister(this);
        m_overrides = nullptr;
    }

    uint32_t m_type;
    CEvaluatorOverrides* m_overrides;
    IGuildHallValues* m_hall;
    float m_value = 0;
    bool m_dirty = true;
};

// Returns a node in every case, the constant 0 where the content is bad, so a CPair gets both its
// sub-trees. The root is at depth 0, so depths 0 to 31 are built and a node at depth 32 becomes 0.
// Equal blueprint pointers still give separate nodes, so no node has two owners.
CEvaluator* Build(const EvaluatorBlueprint* b, CEvaluatorOverrides* overrides, IGuildHallValues* hall,
                  unsigned depth) {
    if (!DATA_CHECK_OK(depth < EVALUATOR_DEPTH_MAX, "map layer evaluator: a blueprint deeper than %u levels",
                       EVALUATOR_DEPTH_MAX))
        return MemNew<CConstant>(WldMemCategory(), 0.0f);
    switch (b->type) {
        case MAP_LAYER_EVALUATOR_ADD:
        case MAP_LAYER_EVALUATOR_SUBTRACT:
            if (!DATA_CHECK_OK(b->first && b->second, "map layer evaluator: a pair without its two blueprints"))
                break;
            return MemNew<CPair>(WldMemCategory(), b->type == MAP_LAYER_EVALUATOR_SUBTRACT,
                                 Build(b->first, overrides, hall, depth + 1),
                                 Build(b->second, overrides, hall, depth + 1));
        case MAP_LAYER_EVALUATOR_INTEGER:
            return MemNew<CConstant>(WldMemCategory(), static_cast<float>(b->integer));
        case MAP_LAYER_EVALUATOR_NUMBER:
            return MemNew<CConstant>(WldMemCategory(), b->number);
        case MAP_LAYER_EVALUATOR_GUILD_COUNTER:
        case MAP_LAYER_EVALUATOR_GUILD_ROOM:
        case MAP_LAYER_EVALUATOR_GUILD_CAPACITY:
            return MemNew<CGuildValue>(WldMemCategory(), b->type, overrides, hall);
        default:
            DATA_CHECK_OK(false, "No valid case for switch variable 'blueprint->type' (%u)", b->type);
            break;
    }
    return MemNew<CConstant>(WldMemCategory(), 0.0f);
}

}  // namespace

// The caller owns the root and frees it with MapLayerDestroyEvaluator. The guild nodes keep
// guildHall as a plain pointer, so it must outlive the tree.
CEvaluator* MapLayerCreateEvaluator(const EvaluatorBlueprint* blueprint, CEvaluatorOverrides* overrides,
                                    IGuildHallValues* guildHall) {
    ASSERTMSG(blueprint, "blueprint");
    return blueprint ? Build(blueprint, overrides, guildHall, 0) : nullptr;
}

void MapLayerDestroyEvaluator(CEvaluator* evaluator) { MemDelete(evaluator); }

}  // namespace MapLayerCommon
