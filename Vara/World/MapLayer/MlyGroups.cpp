// The map layer animation groups: fades and continuous blends.

#include "Vara/World/MapLayer/MlyGroups.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace MapLayerClient {

using MapLayerCommon::CEvaluator;
using MapLayerCommon::IMapLayerEffectEvaluatorNotifier;

// Moves map props between groups that fade them or blend animations on them, each active group
// being stepped by the manager's Advance. FadeIn, FadeOut and StartBlend take an idle group or
// make one and set it up, then AssignProps pulls the props out of their earlier groups of that
// type and hands them to the new one. A prop is in at most one group per effect type, recorded in
// a map from prop id to group index. Groups stay in the list until Reset, so an index remains
// valid, and an emptied group is deactivated and used again.
class CGroup {
public:
    virtual ~CGroup() = default;
    virtual void AddProp(uint64_t propId) = 0;
    virtual void RemoveProp(uint64_t propId) = 0;
    // Many props at once, their ids ascending and none twice.
    virtual void AddProps(const uint64_t* ids, unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            AddProp(ids[i]);
    }
    virtual void RemoveProps(const uint64_t* ids, unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            RemoveProp(ids[i]);
    }
    virtual void Advance(float elapsedSeconds) = 0;
    virtual uint32_t GetGroupEffectType() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual void Activate() {
        ASSERTMSG(!m_active, "!IsActive()");
        m_active = true;
    }
    // An inactive group keeps its place in the manager's list until FindOrCreateGroup picks it
    // again, so it must hold no props when it goes idle.
    virtual void Deactivate() {
        ASSERTMSG(m_active, "IsActive()");
        ASSERTMSG(IsEmpty(), "IsEmpty()");
        m_active = false;
    }
    bool IsActive() const { return m_active; }

protected:
    explicit CGroup(CPropEffectManager* manager) : m_manager(manager) {}
    CPropEffectManager* m_manager;

private:
    bool m_active = false;
};

namespace {

// Fades its props together on one clock. The ids are kept sorted, which the binary search in Place
// and the one-pass merge and removal depend on. When the fade is over the props stay listed and
// the group stays active, until another fade takes them or they are removed.
class CFadeGroup final : public CGroup {
public:
    explicit CFadeGroup(CPropEffectManager* manager) : CGroup(manager) {}

    // Resets the clock, which a reused group may have left part-way through when its earlier props
    // moved away. Direction 0 fades in, 1 fades out.
    void Start(uint32_t direction) {
        m_direction = direction;
        m_remaining = FADE_SECONDS;
    }
    void AddProp(uint64_t propId) override {
        const unsigned at = Place(propId);
        ASSERTMSG(at == m_props.Count() || m_props[at] != propId, "m_props.Find(propId) == NULL");
        m_props.InsertAt(at) = propId;
    }
    void RemoveProp(uint64_t propId) override {
        const unsigned at = Place(propId);
        ASSERTMSG(at < m_props.Count() && m_props[at] == propId, "m_props.Find(propId)");
        m_props.RemoveAt(at);
    }
    // The sorted ids merge into the sorted props in one pass from the back.
    void AddProps(const uint64_t* ids, unsigned count) override {
        if (m_props.Count() == 0) {
            // An empty group takes the ids as they are, since they arrive sorted and without
            // repeats.
            m_props.SetCountForOverwrite(count);
            std::copy(ids, ids + count, m_props.begin());
            return;
        }
        unsigned kept = m_props.Count(), added = count, to = kept + count;
        // The array grows first and is filled from its end, so no kept id is overwritten before it
        // has moved. With {10, 30} kept and {20} added, 30 goes to slot 2 and 20 to slot 1, and 10
        // is already in place when the loop ends.
        m_props.SetCount(to);
        while (added) {
            if (kept && m_props[kept - 1] > ids[added - 1]) {
                m_props[--to] = m_props[--kept];
                continue;
            }
            ASSERTMSG(!kept || m_props[kept - 1] != ids[added - 1], "m_props.Find(propId) == NULL");
            m_props[--to] = ids[--added];
        }
    }
    // The props not named stay, in order, in one pass.
    void RemoveProps(const uint64_t* ids, unsigned count) override {
        // Often every prop leaves at once.
        if (count == m_props.Count() && std::equal(ids, ids + count, m_props.begin())) {
            m_props.Clear();
            return;
        }
        // Both lists ascend, so one forward walk is enough: props {1, 2, 3, 4} without ids {2, 4}
        // become {1, 3}. An id the group does not hold trips an assert and is stepped over, so the
        // ids after it still match.
        unsigned to = 0, next = 0;
        for (unsigned from = 0; from < m_props.Count(); ++from) {
            const uint64_t id = m_props[from];
            while (next < count && ids[next] < id) {
                ASSERTMSG(false, "m_props.Find(propId)");
                ++next;
            }
            if (next < count && ids[next] == id) {
                ++next;
                continue;
            }
            m_props[to++] = id;
        }
        ASSERTMSG(next == count, "m_props.Find(propId)");
        m_props.SetCount(to);
    }
    uint32_t GetGroupEffectType() const override { return ANIM_EFFECT_FADE; }
    bool IsEmpty() const override { return m_props.Count() == 0; }

    void Advance(float dt) override {
        if (m_remaining == 0)
            return;
        // Clamped so that the last step lands on exactly 0, the value that both the early return
        // and the hide test compare with.
        m_remaining = std::max(m_remaining - dt, 0.0f);
        // With 0.1 seconds left f is 0.2, so a fade-in has alpha 0.8 and a fade-out 0.2.
        const float f = 2.0f * m_remaining;
        const float alpha = m_direction == 0 ? 1.0f - f : f;
        IMapProps* world = m_manager->Props()->Target();
        if (!world)
            return;
        // True only in the step that ends a fade-out, so the props stay visible while their alpha
        // is still falling.
        const bool hide = m_direction == 1 && m_remaining == 0;
        for (const uint64_t id : m_props) {
            void* prop = world->FindMapProp(id);
            if (!prop)
                continue;
            if (hide)
                world->SetPropVisible(prop, false);
            world->SetPropFade(prop, alpha);
        }
    }

private:
    // Index of the id if the group holds it, otherwise the place where it belongs. That can be
    // Count(), so callers check the range before they read.
    unsigned Place(uint64_t propId) const {
        return static_cast<unsigned>(std::lower_bound(m_props.begin(), m_props.end(), propId) - m_props.begin());
    }

    float m_remaining = 0;
    uint32_t m_direction = 0;
    TArray<uint64_t> m_props{32};
};

// Plays the same animations on each of its props, weighted by live evaluators. Entry i of
// m_animations, of m_pairs and of a record's controllers belong together, so the three keep the
// same length while the group has props.
class CBlendGroup final : public CGroup {
public:
    explicit CBlendGroup(CPropEffectManager* manager) : CGroup(manager) {}
    ~CBlendGroup() override {
        for (auto& entry : m_props)
            StopAll(entry.value);
        m_props.Clear();
        DestroyPairs();
    }

    void Init(const BlendDefinition& blend) {
        ASSERTMSG(IsActive(), "IsActive()");
        ASSERTMSG(IsEmpty(), "IsEmpty()");
        ASSERTMSG(m_animations.Count() == 0, "m_animations.Count() == 0");
        ASSERTMSG(m_pairs.Count() == 0, "m_animBlendEvaluators.Count() == 0");
        for (unsigned i = 0; i < blend.count; ++i) {
            const BlendEntry& entry = blend.entries[i];
            Pair* pair = MemNew<Pair>(MemCategoryGetVara());
            pair->group = this;
            // A blueprint the content lacks (or refused) counts as the constant 0.
            DATA_CHECK_OK(entry.blend && entry.normal, "animBlend entry %u: a blueprint is missing", i);
            pair->blendEvaluator = MapLayerCommon::MapLayerCreateEvaluator(
                entry.blend ? entry.blend : &ZERO, &m_manager->Overrides(), m_manager->GuildHall());
            pair->normalEvaluator = MapLayerCommon::MapLayerCreateEvaluator(
                entry.normal ? entry.normal : &ZERO, &m_manager->Overrides(), m_manager->GuildHall());
            ASSERTMSG(pair->blendEvaluator && pair->normalEvaluator, "m_blendEvaluator");
            pair->blendEvaluator->Register(pair);
            if (pair->normalEvaluator != pair->blendEvaluator)
                pair->normalEvaluator->Register(pair);
            m_pairs.Add(pair);
            // The weight of 1 does not reach a prop: a new pair is dirty, so the first Advance
            // computes the real weight before it starts an animation.
            m_animations.Add({entry.animation, i == 0 ? 1u : 0u, 1.0f});
        }
    }

    void AddProp(uint64_t propId) override {
        ASSERTMSG(!m_props.Get(propId), "!m_props.Contains(propId)");
        PropRecord& record = m_props.Add(propId, {});
        // One empty slot per animation. Nothing starts here; the next Advance finds started false
        // and does it.
        record.controllers.SetCount(m_animations.Count());
        for (void*& controller : record.controllers)
            controller = nullptr;
    }
    void RemoveProp(uint64_t propId) override {
        // Unlike the fade group, this one ignores an id it does not hold.
        PropRecord* record = m_props.Get(propId);
        if (!record)
            return;
        StopAll(*record);
        m_props.Remove(propId);
    }
    uint32_t GetGroupEffectType() const override { return ANIM_EFFECT_CONTINUOUS_BLEND; }
    bool IsEmpty() const override { return m_props.Count() == 0; }
    void Deactivate() override {
        // The base call comes first to check that no props remain. The evaluators then go, so Init
        // finds both arrays empty when the group is used again.
        CGroup::Deactivate();
        DestroyPairs();
    }

    // Refreshes the weights that are out of date, then brings each prop into line. A prop whose
    // controllers all accept their weights keeps them; otherwise its whole set is released and
    // started again.
    void Advance(float) override {
        ASSERTMSG(m_animations.Count() == m_pairs.Count(), "m_animations.Count() == m_animBlendEvaluators.Count()");
        for (unsigned i = 0; i < m_pairs.Count(); ++i) {
            Pair* pair = m_pairs[i];
            if (!pair->dirty)
                continue;
            // Cleared before evaluating, because a guild value that is still unknown reports a
            // change from inside Evaluate. That sets the flag again and makes the next Advance ask
            // once more.
            pair->dirty = false;
            const float b = pair->blendEvaluator->Evaluate();
            const float n = pair->normalEvaluator->Evaluate();
            // A ratio that is no number (blueprints of NaN or infinities) weighs 0.
            const float ratio = n != 0 ? b / n : 0.0f;
            // Kept within 0 to 1: blend 30 over normal 50 weighs 0.6, 60 over 50 weighs 1, and a
            // negative ratio or a normal of 0 weighs 0.
            pair->weight = ratio > 0 ? std::min(ratio, 1.0f) : 0.0f;
            m_animations[i].weight = pair->weight;
        }
        IMapProps* world = m_manager->Props();
        const unsigned count = m_animations.Count();
        TArray<uint64_t> tokens{8};
        TArray<uint32_t> variants{8};
        TArray<float> weights{8};
        for (auto& entry : m_props) {
            void* prop = world->FindMapProp(entry.key);
            // The record stays, so a prop that cannot be found now is tried again on the next
            // Advance.
            if (!prop)
                continue;
            PropRecord& record = entry.value;
            ASSERTMSG(record.controllers.Count() == count,
                      "propRecord.animControllers.Count() == m_animBlendEvaluators.Count()");
            // A prop without a model gives up its controllers, and with started back at false its
            // animations begin anew once it has a model.
            if (!world->PropHasModel(prop)) {
                if (record.started)
                    ReleaseAll(record);
                continue;
            }
            bool complete = record.started;
            // Stops at the first controller that is missing or refuses its weight. One failure
            // among four restarts all four, since the set is started in a single call.
            for (unsigned i = 0; complete && i < count; ++i)
                complete =
                    record.controllers[i] && world->SetControllerWeight(record.controllers[i], m_animations[i].weight);
            if (complete)
                continue;
            ReleaseAll(record);
            // Filled at the first prop that needs a start and shared by the others, as the lists
            // are the same for the whole group.
            if (!tokens.Count())
                for (const Animation& a : m_animations) {
                    tokens.Add(a.token);
                    variants.Add(a.variant);
                    weights.Add(a.weight);
                }
            // The record's array has exactly count slots to receive the controllers. A slot still
            // null afterwards fails the check above on the next Advance, and the whole set is
            // started again.
            world->StartPropAnimations(prop, tokens.Data(), variants.Data(), weights.Data(), count,
                                       record.controllers.Data());
            record.started = true;
        }
    }

private:
    static constexpr MapLayerCommon::EvaluatorBlueprint ZERO{MapLayerCommon::MAP_LAYER_EVALUATOR_INTEGER, nullptr,
                                                             nullptr, 0, 0.0f};
    struct Animation {
        uint64_t token;
        uint32_t variant;
        float weight;
    };
    // Listens to the two evaluators whose quotient is the weight of one animation. It begins dirty
    // so that the first Advance evaluates it.
    struct Pair final : IMapLayerEffectEvaluatorNotifier {
        CBlendGroup* group = nullptr;
        CEvaluator* blendEvaluator = nullptr;
        CEvaluator* normalEvaluator = nullptr;
        float weight = 0;
        bool dirty = true;
        void OnEvaluatorChanged(CEvaluator*) override { dirty = true; }
        void OnEvaluatorDestroyed(CEvaluator* evaluator) override {
            // The evaluator asserts that its list is empty after this call, so leaving here is
            // required. Both tests below run because one evaluator may fill both roles.
            evaluator->Unregister(this);
            if (evaluator == blendEvaluator)
                blendEvaluator = nullptr;
            if (evaluator == normalEvaluator)
                normalEvaluator = nullptr;
        }
    };
    struct PropRecord {
        bool started = false;
        TArray<void*> controllers{4};
    };

    // Gives the controllers up without asking for a blend-out, which StopAll does first. Clearing
    // started makes Advance begin again if the prop is still in the group.
    void ReleaseAll(PropRecord& record) {
        for (void*& controller : record.controllers) {
            if (controller)
                m_manager->Props()->ReleaseController(controller);
            controller = nullptr;
        }
        record.started = false;
    }
    void StopAll(PropRecord& record) {
        for (void* controller : record.controllers)
            if (controller)
                m_manager->Props()->StopController(controller, BLEND_OUT_SECONDS);
        ReleaseAll(record);
    }
    void DestroyPairs() {
        for (Pair* pair : m_pairs) {
            // The pair leaves its evaluators before they are destroyed, so they do not call back
            // into it. The comparisons with blend keep a shared evaluator from being destroyed
            // twice.
            CEvaluator* blend = pair->blendEvaluator;
            CEvaluator* normal = pair->normalEvaluator;
            if (blend) {
                blend->Unregister(pair);
                pair->blendEvaluator = nullptr;
            }
            if (normal && normal != blend) {
                normal->Unregister(pair);
                pair->normalEvaluator = nullptr;
            }
            MapLayerCommon::MapLayerDestroyEvaluator(blend);
            if (normal != blend)
                MapLayerCommon::MapLayerDestroyEvaluator(normal);
            MemDelete(pair);
        }
        m_pairs.Free();
        m_animations.Free();
    }

    TArray<Animation> m_animations{4};
    TArray<Pair*> m_pairs{4};
    TDictionary<uint64_t, PropRecord> m_props{8};
};

}  // namespace

CPropEffectManager::CPropEffectManager(IMapProps* props, MapLayerCommon::IGuildHallValues* guildHall)
    : m_propsWorld(props), m_guildHall(guildHall) {}

// The groups' destructors still use the manager's props and overrides, so they must run before its
// members go.
CPropEffectManager::~CPropEffectManager() { Reset(); }

unsigned CPropEffectManager::ActiveGroupCount() const {
    unsigned active = 0;
    for (const CGroup* group : m_animGroups)
        active += group->IsActive() ? 1 : 0;
    return active;
}

// A prop can be in a fade group and a blend group at once, so the type picks the map to search; -1
// means no group of that type.
int CPropEffectManager::FindPropGroup(uint32_t type, uint64_t propId) const {
    const unsigned* group = GroupOfProp(type).Get(propId);
    return group ? static_cast<int>(*group) : -1;
}

// Only an idle group of the same type is reused, as the type decides the class of the object. The
// group comes back active but without props, and the caller has to set it up before it adds any.
unsigned CPropEffectManager::FindOrCreateGroup(uint32_t type) {
    unsigned id = 0;
    for (; id < m_animGroups.Count(); ++id)
        if (!m_animGroups[id]->IsActive() && m_animGroups[id]->GetGroupEffectType() == type)
            break;
    if (id == m_animGroups.Count()) {
        CGroup* newGroup = nullptr;
        switch (type) {
        case ANIM_EFFECT_FADE:
            newGroup = MemNew<CFadeGroup>(MemCategoryGetVara(), this);
            break;
        case ANIM_EFFECT_CONTINUOUS_BLEND:
            newGroup = MemNew<CBlendGroup>(MemCategoryGetVara(), this);
            break;
        default:
            ASSERTMSG(false, "No valid case for switch variable 'type'");
        }
        ASSERTMSG(newGroup, "newGroup");
        m_animGroups.Add(newGroup);
    }
    m_animGroups[id]->Activate();
    return id;
}

// Accepts ids in any order, with zeros and repeats among them. The scratch arrays belong to the
// manager and serve every call, so this must not be entered again before it returns.
void CPropEffectManager::AssignProps(unsigned groupId, uint32_t type, const uint64_t* ids, unsigned count) {
    CGroup* newGroup = m_animGroups[groupId];
    ASSERTMSG(newGroup->IsActive(), "newGroup->IsActive()");
    GroupOfPropMap& groupOf = GroupOfProp(type);
    // The props move together: sorted once, each group they leave loses
    // them in one pass, and the new group takes them in one merge.
    TArray<uint64_t>& moving = m_moving;
    moving.SetCountForOverwrite(count);
    unsigned named = 0;
    // Ids {7, 0, 3, 7} lose the zero here, are sorted to {3, 7, 7} and end as {3, 7}, the
    // ascending form without repeats that AddProps and RemoveProps expect.
    for (unsigned i = 0; i < count; ++i)
        if (ids[i])
            moving[named++] = ids[i];
    moving.SetCount(named);
    if (!std::is_sorted(moving.begin(), moving.end()))
        std::sort(moving.begin(), moving.end());
    moving.SetCount(static_cast<unsigned>(std::unique(moving.begin(), moving.end()) - moving.begin()));
    TArray<Leaving>& leaving = m_leaving;
    leaving.SetCountForOverwrite(moving.Count());
    unsigned left = 0;
    for (const uint64_t id : moving) {
        bool existed = false;
        // One look-up gives the old group and takes the new one, so the old index must be saved in
        // leaving before it is overwritten.
        unsigned& group = groupOf.At(groupOf.FindOrAdd(id, &existed)).value;
        if (existed)
            leaving[left++] = {group, id};
        group = groupId;
    }
    leaving.SetCount(left);
    // By group, each group's ids still ascending.
    const auto byGroup = [](const Leaving& a, const Leaving& b) { return a.group < b.group; };
    // Stable, because RemoveProps needs each group's ids ascending. If 3 and 9 leave group 2 and 7
    // leaves group 0, the order becomes 7, 3, 9, and group 2 loses {3, 9} in one call.
    if (!std::is_sorted(leaving.begin(), leaving.end(), byGroup))
        std::stable_sort(leaving.begin(), leaving.end(), byGroup);
    // Each group's run of ids, side by side.
    TArray<uint64_t>& runs = m_runs;
    runs.SetCountForOverwrite(left);
    for (unsigned i = 0; i < left; ++i)
        runs[i] = leaving[i].id;
    for (unsigned first = 0; first < left;) {
        const unsigned group = leaving[first].group;
        CGroup* old = m_animGroups[group];
        ASSERTMSG(old->IsActive(), "m_animGroups[*foundGroupId]->IsActive()");
        ASSERTMSG(old->GetGroupEffectType() == type, "m_animGroups[*foundGroupId]->GetGroupEffectType() == type");
        unsigned end = first + 1;
        while (end < left && leaving[end].group == group)
            ++end;
        old->RemoveProps(runs.Data() + first, end - first);
        // A group that lost its last prop is free for the next effect. The new group may itself be
        // empty at this point and must stay active for the AddProps below.
        if (old->IsEmpty() && old != newGroup)
            old->Deactivate();
        first = end;
    }
    leaving.Clear();
    runs.Clear();
    newGroup->AddProps(moving.Data(), moving.Count());
    moving.Clear();
}

// Each call gets a group of its own because the clock belongs to the group; a prop that was
// already fading leaves its old clock behind.
void CPropEffectManager::Fade(const uint64_t* ids, unsigned count, uint32_t direction) {
    const unsigned g = FindOrCreateGroup(ANIM_EFFECT_FADE);
    ASSERTMSG(m_animGroups[g] && m_animGroups[g]->GetGroupEffectType() == ANIM_EFFECT_FADE,
              "m_animGroups[newGroupId]->GetGroupEffectType() == ANIM_EFFECT_FADE");
    static_cast<CFadeGroup*>(m_animGroups[g])->Start(direction);
    AssignProps(g, ANIM_EFFECT_FADE, ids, count);
}

void CPropEffectManager::FadeIn(const uint64_t* ids, unsigned count) { Fade(ids, count, 0); }
void CPropEffectManager::FadeOut(const uint64_t* ids, unsigned count) { Fade(ids, count, 1); }

void CPropEffectManager::StartBlend(const uint64_t* ids, unsigned count, const BlendDefinition* blend) {
    ASSERTMSG(blend, "animBlend");
    if (!blend)
        return;
    const unsigned g = FindOrCreateGroup(ANIM_EFFECT_CONTINUOUS_BLEND);
    ASSERTMSG(m_animGroups[g] && m_animGroups[g]->GetGroupEffectType() == ANIM_EFFECT_CONTINUOUS_BLEND,
              "m_animGroups[newGroupId]->GetGroupEffectType() == ANIM_EFFECT_CONTINUOUS_BLEND");
    // Has to come before AssignProps, since AddProp sizes each record by the number of animations
    // that Init has added.
    static_cast<CBlendGroup*>(m_animGroups[g])->Init(*blend);
    AssignProps(g, ANIM_EFFECT_CONTINUOUS_BLEND, ids, count);
}

// Ids may come in any order and repeat: one that is in no group, or was removed earlier in the
// loop, is skipped.
void CPropEffectManager::RemovePropsFromGroups(uint32_t type, const uint64_t* ids, unsigned count) {
    GroupOfPropMap& groupOf = GroupOfProp(type);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned* groupId = groupOf.Get(ids[i]);
        if (!groupId)
            continue;
        CGroup* group = m_animGroups[*groupId];
        ASSERTMSG(group->GetGroupEffectType() == type, "m_animGroups[*groupId]->GetGroupEffectType() == type");
        group->RemoveProp(ids[i]);
        if (group->IsEmpty())
            group->Deactivate();
        // Comes last because groupId points into this map.
        groupOf.Remove(ids[i]);
    }
}

void CPropEffectManager::Advance(float dt) {
    for (CGroup* group : m_animGroups) {
        if (!group->IsActive())
            continue;
        group->Advance(dt);
        // Also catches a group that never received a prop, for instance when an effect was started
        // with no ids or only zeros.
        if (group->IsEmpty())
            group->Deactivate();
    }
}

void CPropEffectManager::Reset() {
    // Goes first, so the guild values let go of the override table before the groups that own them
    // are deleted.
    m_overrides.Reset();
    // Both maps hold indexes into the group list, so they are emptied along with it.
    m_fadeGroupOfProp.Clear();
    m_blendGroupOfProp.Clear();
    for (CGroup* group : m_animGroups)
        MemDelete(group);
    m_animGroups.Free();
    m_moving.Free();
    m_leaving.Free();
    m_runs.Free();
}

}  // namespace MapLayerClient
