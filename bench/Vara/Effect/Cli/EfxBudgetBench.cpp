// The effect budget's frame over 1,000 model effects in 40 cells around
// the viewer, every effect moving a little each frame: its Advance (cell
// keys from the effects' transforms, the sort that starts from last frame's
// order, the per-cell pass with its distance factors) against the same
// keys, std::sort from scratch and the same pass over a plain array, with
// nothing handed to the effects (floor).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Effect/Cli/EfxBudget.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace {

using namespace EffectClient;

// Two benchmarks run a budget frame over one shared world of effects whose own hooks do no work.
// Before each timed pass the world moves the effects with the clock paused. Then one side calls
// the budget's Advance, while the other keys, sorts and assigns levels in a plain array copied
// from the budget's entries. The comparison holds only while the focus point and the three budgets
// are the same on both sides.
constexpr unsigned ENTRIES = 1000;

class CStillEffect final : public CEffect {
public:
    explicit CStillEffect(const EffectCreate& create) : CEffect(create) {}

protected:
    void OnUpdate(float, const Coord3f&) override {}
    bool OnUpdateStopping(float, const Coord3f&) override { return true; }
    void OnDetach() override {}
};

CEffect* MakeStill(const EffectCreate& create) { return MemNew<CStillEffect>(MemCategoryGetEffects(), create); }

// The fixed focus is repeated as a constant in BudgetAdvance_Peer; change both together, or the
// distance factors differ.
class CBenchPlayer final : public IEffectPlayerWorld {
public:
    bool GetFocusPosition(Coord3f* out) override {
        *out = {1000, 1000, 0};
        return true;
    }
    bool GetControlledPosition(Coord3f* out) override { return GetFocusPosition(out); }
    uint32_t GetCharacterFlags(uint32_t) override { return 0; }
    uint32_t GetControlledAgentId() override { return 0; }
    uint32_t GetSelectedAgentId() override { return 0; }
};

struct CBudgetWorld {
    CContext context;
    CBenchPlayer player;
    CEffectBudget budget{&context};
    std::vector<CEffect*> effects;
    std::vector<Coord3f> positions;
    uint32_t frame = 0;

    CBudgetWorld() {
        EffectKind kind;
        kind.name = "still";
        kind.make = MakeStill;
        EffectKindSet(EFFECT_DEF_TYPE_MODEL, kind);
        budget.SetWorld(&player);
        budget.SetBudgets(40, 80, 160);
        // Index 13 lands at x = 5 * 900 + 0 * 50 = 4500 and y = 1 * 900 + 2 * 60 = 1020, and costs
        // 1 + 6 = 7.
        for (unsigned i = 0; i < ENTRIES; ++i) {
            EffectDef def;
            def.type = EFFECT_DEF_TYPE_MODEL;
            def.cost = static_cast<int32_t>(1 + i % 7);
            CEffect* effect = context.CreateEffect(context.Defs().Add(def), 0, 0, 0, 0, 0, 1.0f, 0);
            effects.push_back(effect);
            // 40 cells: 8 x 5 around the viewer.
            positions.push_back({static_cast<float>(i % 8) * 900.0f + static_cast<float>(i % 13) * 50.0f,
                                 static_cast<float>(i / 8 % 5) * 900.0f + static_cast<float>(i % 11) * 60.0f, 0});
            budget.Register(effect, 0, 0);
        }
        Move();
    }
    // Every effect moves a few units; a few cross into the next cell.
    void Move() {
        ++frame;
        for (unsigned i = 0; i < ENTRIES; ++i) {
            Matrix43 at;
            at.SetIdentity();
            // The sine is added to the fixed start position, so x swings by at most 40 units and
            // does not drift over many frames.
            at.m[0][3] = positions[i].x + std::sin(static_cast<float>(frame + i)) * 40.0f;
            at.m[1][3] = positions[i].y;
            at.m[2][3] = positions[i].z;
            effects[i]->SetTransform(at, 0);
        }
    }
};

CBudgetWorld& World() {
    static CBudgetWorld world;
    return world;
}

void BudgetAdvance_Vl(benchmark::State& state) {
    CBudgetWorld& world = World();
    for (auto _ : state) {
        state.PauseTiming();
        world.Move();
        state.ResumeTiming();
        world.budget.Advance();
        benchmark::DoNotOptimize(world.budget.Entries().Count());
    }
}

struct PlainEntry {
    const CEffect* effect;
    uint32_t level, maxLevel, cell;
    float cost;
};

void BudgetAdvance_Peer(benchmark::State& state) {
    CBudgetWorld& world = World();
    std::vector<PlainEntry> entries;
    for (const CEffectBudget::Entry& e : world.budget.Entries())
        entries.push_back({e.effect, e.level, e.maxLevel, 0, e.cost});
    const float budgets[3] = {40, 80, 160};
    const Coord3f focus{1000, 1000, 0};
    for (auto _ : state) {
        state.PauseTiming();
        world.Move();
        state.ResumeTiming();
        for (PlainEntry& e : entries) {
            Coord3f p;
            e.effect->GetWorldPosition(&p);
            e.cell = EffectBudgetCellKey(p);
        }
        // Brings each cell together as one run, with its costliest entries first, which the single
        // pass below depends on. The serial settles ties, since std::sort promises no order among
        // equals.
        std::sort(entries.begin(), entries.end(), [](const PlainEntry& a, const PlainEntry& b) {
            if (a.cell != b.cell)
                return a.cell > b.cell;
            if (a.cost != b.cost)
                return a.cost > b.cost;
            if (a.level != b.level)
                return a.level > b.level;
            return a.effect->GetSerial() > b.effect->GetSerial();
        });
        // A key made of three 10-bit fields cannot have all 32 bits set, so it differs from this
        // start value and the first entry sets the limits.
        uint32_t cell = ~0u;
        float running = 0, limits[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        for (PlainEntry& e : entries) {
            if (e.cell != cell) {
                cell = e.cell;
                running = 0;
                float squared = 0;
                const float reference[3] = {focus.x, focus.y, focus.z};
                for (int axis = 0; axis < 3; ++axis) {
                    // The key is read as 10 bits per axis: a field of 2 means 1800, and with a
                    // focus of 1000 the difference on that axis is -800.
                    const float d = reference[axis] - static_cast<float>(cell >> (10 * axis) & 1023) * 900.0f;
                    squared += d * d;
                }
                const float factor = EffectBudgetDistanceFactor(std::sqrt(squared));
                for (int i = 0; i < 3; ++i)
                    limits[i] = budgets[i] * factor;
            }
            // Level 3 lies past the last budget: such an entry adds no cost and keeps its level in
            // later passes.
            if (e.level == 3)
                continue;
            running += e.cost;
            // With a factor of 1, a running cost of 85 gives level 2, being past 80 but within
            // 160. Above 160 it is 3, unless maxLevel holds it lower and the cost stays counted.
            // At 3 the cost is taken back, so a cheaper entry after it may still fit.
            uint32_t level = running <= limits[0] ? 0 : running <= limits[1] ? 1 : running <= limits[2] ? 2 : 3;
            level = std::min(level, e.maxLevel);
            if (level == 3)
                running -= e.cost;
            e.level = level;
        }
        benchmark::DoNotOptimize(entries.data());
    }
}

}  // namespace

BENCHMARK(BudgetAdvance_Vl)->Name("BudgetAdvance/Vl");
BENCHMARK(BudgetAdvance_Peer)->Name("BudgetAdvance/Peer");
