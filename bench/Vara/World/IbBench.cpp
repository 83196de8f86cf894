// Action evaluation over the 145 actions of the default key map: a key
// pressed and released with Shift held (the context finds which actions
// the input starts and stops, with input groups, outranking and
// shadowing), against a brute-force scan that re-checks every bind of every
// action against a std::set of held inputs on each input.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <set>
#include <utility>
#include <vector>

#include "Vara/World/Input/IbContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace InputBinding;

// Both sides play the same strokes, two keys pressed and released in nested order while Shift
// stays down. EvaluateOwn feeds them to the binding context, which reports changes to a CCounter.
// EvaluatePlain feeds them to CPlainBinding, which keeps the held inputs in a set, works out all
// active actions anew after each stroke and counts those that differ from the previous result.
constexpr uint32_t KEY_W = 87;
constexpr uint32_t KEY_TAB = 22;

class CCounter : public IContextNotify {
public:
    void OnActionActivate(uint32_t) override { ++changes; }
    void OnActionRelease(uint32_t) override { ++changes; }
    unsigned changes = 0;
};

void EvaluateOwn(benchmark::State& state) {
    BenchPlatformStartup();
    CContext context;
    context.ReloadActions();
    context.PushGroup(2);
    context.PushGroup(4);
    CCounter counter;
    context.AddNotify(&counter);
    context.OnKeyDown(KEY_SHIFT, false);
    for (auto _ : state) {
        context.OnKeyDown(KEY_W, false);
        context.OnKeyDown(KEY_TAB, false);
        context.OnKeyUp(KEY_TAB);
        context.OnKeyUp(KEY_W);
        context.Advance();
    }
    benchmark::DoNotOptimize(counter.changes);
    // The counter is declared after the context and so is destroyed first; it must be unregistered
    // while it still exists.
    context.RemoveNotify(&counter);
}

// What one would write without the context: every input re-evaluates
// every bind of every action in force from the set of held inputs.
class CPlainBinding {
public:
    CPlainBinding() : m_defs(IbDefaultActions(), IbDefaultActions() + INPUT_ACTIONS), m_active(INPUT_ACTIONS) {}
    void Down(uint32_t key) {
        m_held.insert({INPUT_BIND_KEY, key});
        Evaluate();
    }
    void Up(uint32_t key) {
        m_held.erase({INPUT_BIND_KEY, key});
        Evaluate();
    }
    // Evaluate walks this ordered set backwards, so group 4 claims inputs before group 2, and
    // group 2 before group 0.
    std::set<uint32_t> groups = {0, 2, 4};
    unsigned changes = 0;

private:
    uint32_t Modifiers() const {
        uint32_t modifiers = 0;
        for (const auto& [kind, value] : m_held) {
            if (kind == INPUT_BIND_KEY)
                modifiers |= IbModifierOfKey(value);
        }
        return modifiers;
    }
    // A bind holds when its input is down, its modifiers are all down and no bind on the same
    // input fits the held modifiers better. With Shift down, a bare key loses to a Shift bind of
    // that key, since one modifier beats none.
    bool Satisfied(const BindDef& bind, uint32_t held) const {
        if (bind.kind != INPUT_BIND_KEY && bind.kind != INPUT_BIND_MOUSE)
            return false;
        if (!m_held.count({bind.kind, bind.value1}))
            return false;
        // A modifier key bound as an input in its own right needs only to be down.
        if (bind.kind == INPUT_BIND_KEY && IbModifierOfKey(bind.value1))
            return true;
        // Extra modifiers do no harm here: a bind that asks for none passes with Shift held.
        if ((held & bind.value2) != bind.value2)
            return false;
        const int count = std::popcount(bind.value2 & held);
        for (const ActionDef& other : m_defs) {
            for (const BindDef* o : {&other.primary, &other.secondary}) {
                if (o->kind == bind.kind && o->value1 == bind.value1 && o->value2 != bind.value2 && o->value2 != 0 &&
                    (o->value2 & held) == o->value2 && std::popcount(o->value2) >= count)
                    return false;
            }
        }
        return true;
    }
    void Evaluate() {
        const uint32_t held = Modifiers();
        std::vector<bool> active(INPUT_ACTIONS);
        // Inputs already claimed, as value and modifiers. An action reached later with the same
        // pair stays inactive, which is how a higher group shadows a lower one.
        std::vector<std::pair<uint32_t, uint32_t>> taken;
        for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
            for (const ActionDef& def : m_defs) {
                if (def.group != *group)
                    continue;
                for (const BindDef* bind : {&def.primary, &def.secondary}) {
                    if (!Satisfied(*bind, held))
                        continue;
                    const std::pair<uint32_t, uint32_t> input = {bind->value1, bind->value2};
                    if (std::find(taken.begin(), taken.end(), input) == taken.end()) {
                        taken.push_back(input);
                        active[def.id] = true;
                    }
                    break;
                }
            }
        }
        // Starts and stops both add one, as they do in CCounter. The swap then makes this result
        // the baseline for the next stroke.
        for (uint32_t id = 0; id < INPUT_ACTIONS; ++id)
            changes += active[id] != m_active[id];
        m_active.swap(active);
    }

    std::vector<ActionDef> m_defs;
    std::set<std::pair<uint32_t, uint32_t>> m_held;
    std::vector<bool> m_active;
};

void EvaluatePlain(benchmark::State& state) {
    CPlainBinding plain;
    plain.Down(KEY_SHIFT);
    for (auto _ : state) {
        plain.Down(KEY_W);
        plain.Down(KEY_TAB);
        plain.Up(KEY_TAB);
        plain.Up(KEY_W);
    }
    benchmark::DoNotOptimize(plain.changes);
}

}  // namespace

BENCHMARK(EvaluateOwn)->Name("InputActions/VsBruteForceScan/Vl");
BENCHMARK(EvaluatePlain)->Name("InputActions/VsBruteForceScan/Peer");
