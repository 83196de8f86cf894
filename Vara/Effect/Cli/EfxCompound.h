#pragma once
// The compound effect (EFFECT_DEF_TYPE_COMPOUND, _COMPOUND_SELECT): starts a
// fixed list of child effects at once and passes on to them everything it is
// told. A selecting compound has two lists and takes the second when the
// list selector is neither 0 nor 3.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Effect/Cli/EfxEffect.h"

namespace EffectClient {

// The compound record: the children (first list, and for the selecting
// compound the second).
struct EffectCompoundData {
    TArray<const EffectDef*> first;
    TArray<const EffectDef*> second;
};
// Its layout: two lists of effect uids (slot, count).
constexpr uint32_t EFFECT_COMPOUND_FIRST = 0;         // slot: u32 uids
constexpr uint32_t EFFECT_COMPOUND_FIRST_COUNT = 4;
constexpr uint32_t EFFECT_COMPOUND_SECOND = 8;        // slot: u32 uids
constexpr uint32_t EFFECT_COMPOUND_SECOND_COUNT = 12;
constexpr uint32_t EFFECT_COMPOUND_BYTES = 16;

class CEffectCompound final : public CEffect {
public:
    explicit CEffectCompound(const EffectCreate& create);

    unsigned GetChildCount() const { return m_children.Count(); }
    CEffect* GetChild(unsigned i) const { return m_children[i].Get(); }
    AgentView::IAvModel* GetModel() override;

protected:
    void OnUpdate(float seconds, const Coord3f& camera) override;
    bool OnUpdateStopping(float, const Coord3f&) override { return true; }
    void OnActivate() override;
    void OnStop() override;
    void OnStopParam(uint32_t param) override;
    void OnDestroy() override { OnStop(); }
    void OnSetTokenParam3(uint64_t name, uint64_t a, uint64_t b, float value) override;
    void OnSetTokenParam2(uint64_t name, uint64_t a, uint64_t b) override;
    void OnSetTokenParamFloat(uint64_t name, uint64_t a, float value) override;
    void OnSetTokenParam3B(uint64_t name, uint64_t a, uint64_t b, uint64_t c) override;
    void OnSetTokenParam3C(uint64_t name, uint64_t a, uint64_t b, uint64_t c) override;
    void OnSetTokenParam2Float(uint64_t name, uint64_t a, uint64_t b, float value) override;
    void OnSetTokenParam4(uint64_t name, const float values[4]) override;
    void OnSetShown(bool shown) override;
    void OnTransformChanged() override;
    void OnRefresh() override;
    bool OnAttach(const EffectAttach& attach, uint32_t attachFlags) override;
    void OnDetach() override;

private:
    template <class F>
    void Each(F f) {
        for (const CEffectRef& ref : m_children)
            if (CEffect* child = ref.Get())
                f(child);
    }

    TArray<CEffectRef> m_children;
    uint32_t m_remainingMs;
    bool m_stopped = false;
};

// The spawner record.
struct EffectSpawnerData {
    uint32_t intervalMs = 0;
    const EffectDef* spawned = nullptr;
    int32_t offsetMin[3] = {};
    int32_t offsetMax[3] = {};
    int32_t turnMin = 0, turnMax = 0;  // degrees
};
constexpr uint32_t EFFECT_SPAWNER_INTERVAL = 0;  // u32 ms
constexpr uint32_t EFFECT_SPAWNER_SPAWNED = 4;   // u32 uid
constexpr uint32_t EFFECT_SPAWNER_OFFSETS = 8;   // 3 × (min, max) i32
constexpr uint32_t EFFECT_SPAWNER_TURN = 32;     // min, max i32
constexpr uint32_t EFFECT_SPAWNER_BYTES = 40;

// The spawner (EFFECT_DEF_TYPE_SPAWNER): one child every interval (at most
// one a frame), at a random offset and turn around its own transform.
class CEffectSpawner final : public CEffect {
public:
    explicit CEffectSpawner(const EffectCreate& create);
    uint32_t GetClockMs() const { return m_clockMs; }
    unsigned GetSpawned() const { return m_spawned; }

protected:
    void OnUpdate(float seconds, const Coord3f& camera) override;
    bool OnUpdateStopping(float, const Coord3f&) override { return true; }
    bool OnAttach(const EffectAttach& attach, uint32_t attachFlags) override;
    void OnDetach() override { m_hasAttach = false; }
    void OnStop() override { m_hasAttach = false; }
    void OnHostModelEvent(AgentView::IAvModel* model) override { m_attach.target = model; }
    void OnSetShown(bool shown) override { m_shown = shown; }

private:
    EffectAttach m_attach;
    uint32_t m_attachFlags = 0;
    bool m_hasAttach = false;
    uint32_t m_remainingMs;
    uint32_t m_clockMs = 0;
    bool m_own;
    float m_scale;
    bool m_shown = true;
    unsigned m_spawned = 0;
};

void EfxCompoundRegister();

}  // namespace EffectClient
