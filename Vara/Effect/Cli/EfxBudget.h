#pragma once
// The effect budget: limits what the model effects cost in each region of
// the world. Every frame it groups the registered model effects by world
// cell (900 units a side), adds up their costs in each cell from the most
// expensive down, and lowers their level of detail, or stops them, where a
// cell's sum passes budgets that shrink with the cell's distance from the
// viewer. Levels 0, 1 and 2 are the model's levels of detail (0 the
// richest); 3 is culled.
//
// One per effect context, on its thread; it joins the context's frame as a
// hook (Advance at the frame's begin).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/Effect/Cli/EfxContext.h"

namespace EffectClient {

constexpr uint32_t EFFECT_BUDGET_LEVEL_CULLED = 3;
constexpr uint32_t EFFECT_BUDGET_LEVEL_NEW = 4;
constexpr float EFFECT_BUDGET_CELL = 900.0f;
constexpr uint32_t EFFECT_BUDGET_CELLS = 1024;  // per axis, folded
constexpr float EFFECT_BUDGET_SPAN = EFFECT_BUDGET_CELL * EFFECT_BUDGET_CELLS;  // 921600
// The configuration values of the three budgets (levels 0, 1 and 2), and
// the budgets without a configuration table (the table's defaults).
constexpr uint32_t EFFECT_BUDGET_CONFIG_FIRST = 154;
constexpr float EFFECT_BUDGET_DEFAULTS[3] = {60.0f, 120.0f, 240.0f};

// Character flags the budget reads.
enum : uint32_t {
    EFFECT_BUDGET_CHAR_REDUCED = 0x2,  // at most level 2
    EFFECT_BUDGET_CHAR_RICH = 0x800,   // starts at level 0
};

// What the budget and the camera effects ask about the player.
class IEffectPlayerWorld {
public:
    // The focus agent view's world position; false without a focus.
    virtual bool GetFocusPosition(Coord3f* out) = 0;
    // The controlled character's world position; false without one.
    virtual bool GetControlledPosition(Coord3f* out) = 0;
    // The character flags of the agent's character (0: no character).
    virtual uint32_t GetCharacterFlags(uint32_t agentId) = 0;
    virtual uint32_t GetControlledAgentId() = 0;
    // The agent the player has selected (0: none).
    virtual uint32_t GetSelectedAgentId() = 0;

protected:
    ~IEffectPlayerWorld() = default;
};

// The cell key of a world position: per axis floor(c / 900) folded into
// 0..1023 (a negative index + 1024, then its absolute value, low 10 bits);
// x | y << 10 | z << 20.
uint32_t EffectBudgetCellKey(const Coord3f& position);
// The factor a cell's budgets take at a distance: 1 up to 1250 units, 0.1
// from 3000, linear between.
float EffectBudgetDistanceFactor(float distance);

class CEffectBudget final : public IEffectFrameHook {
public:
    // The level a model effect is given (SetLod): 0-2, or -1 culled.
    using SetLodFn = void (*)(CEffect* effect, int32_t level);

    struct Entry {
        CEffect* effect;
        uint32_t level;
        uint32_t maxLevel;
        uint32_t cell;
        float cost;
    };

    explicit CEffectBudget(CContext* context);
    ~CEffectBudget();
    CEffectBudget(const CEffectBudget&) = delete;
    CEffectBudget& operator=(const CEffectBudget&) = delete;

    void SetWorld(IEffectPlayerWorld* world) { m_world = world; }
    void SetLodHook(SetLodFn fn) { m_setLod = fn; }

    // Only flux, model and streak effects, and only while enabled; a model
    // effect registers during its set-up, before it is placed.
    void Register(CEffect* effect, uint32_t firstAgent, uint32_t secondAgent);
    void Unregister(CEffect* effect);
    // Once a frame: the new levels (Algorithms in the source).
    void Advance();
    // The three budgets from configuration values 154-156.
    void ReloadBudgets();
    void SetBudgets(float level0, float level1, float level2);
    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }
    void Clear() { m_entries.Clear(); }

    // The highest (poorest) level the effect may get between these agents.
    uint32_t MaxLevel(const EffectDef& def, uint32_t firstAgent, uint32_t secondAgent) const;
    const TArray<Entry>& Entries() const { return m_entries; }
    const float* Budgets() const { return m_budgets; }

    // ---- IEffectFrameHook ----
    void OnFrameBegin(float seconds) override;
    void OnClear() override { Clear(); }

private:
    void Sort();

    CContext* m_context;
    IEffectPlayerWorld* m_world = nullptr;
    SetLodFn m_setLod = nullptr;
    TArray<Entry> m_entries{12};
    float m_budgets[3] = {EFFECT_BUDGET_DEFAULTS[0], EFFECT_BUDGET_DEFAULTS[1], EFFECT_BUDGET_DEFAULTS[2]};
    bool m_enabled = true;
};

}  // namespace EffectClient
