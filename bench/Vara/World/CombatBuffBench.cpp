// Buff modifier evaluation: the fourteen formulas over one buff, read
// through the buff-source interface as the buff manager and the tooltips
// do, against a plain loop that forms the same terms from a struct of
// numbers. The "VsFloor" pair's loop reads its inputs through the same
// interface (two implementations exist, so each input is a virtual call),
// the spawn scaling of types 7 and 9 through the buff manager's interface
// and the instance scale through the installed query, which is what the
// formulas must do.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "Vara/World/Combat/CombatBuff.h"
#include "Vara/World/Rules/RuleConst.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace CombatClient;

struct Inputs {
    uint32_t s[8] = {3, 20, 15, 0, 100, 40, 7, 1};
    float vectorLength = 2.5f;
};

class CSource final : public IBuffSource {
public:
    explicit CSource(const Inputs& in) : m_in(in) {}
    uint32_t GetInputByte() const override { return m_in.s[0]; }
    uint32_t GetSourceLevel() const override { return m_in.s[1]; }
    uint32_t GetTargetLevel() const override { return m_in.s[2]; }
    float GetTargetVectorLength() const override { return m_in.vectorLength; }
    uint32_t GetSourceStat7() const override { return m_in.s[4]; }
    uint32_t GetSourceStat6() const override { return m_in.s[5]; }
    uint32_t GetSourceStat1() const override { return m_in.s[6]; }
    uint32_t GetActive() const override { return m_in.s[7]; }

private:
    const Inputs& m_in;
};

// The second kind of buff source (the buff manager's temporary one has its
// own too): calls through the interface cannot be resolved at build time.
class CDoubledSource final : public IBuffSource {
public:
    explicit CDoubledSource(const Inputs& in) : m_in(in) {}
    uint32_t GetInputByte() const override { return 2 * m_in.s[0]; }
    uint32_t GetSourceLevel() const override { return 2 * m_in.s[1]; }
    uint32_t GetTargetLevel() const override { return 2 * m_in.s[2]; }
    float GetTargetVectorLength() const override { return 2 * m_in.vectorLength; }
    uint32_t GetSourceStat7() const override { return 2 * m_in.s[4]; }
    uint32_t GetSourceStat6() const override { return 2 * m_in.s[5]; }
    uint32_t GetSourceStat1() const override { return 2 * m_in.s[6]; }
    uint32_t GetActive() const override { return 1; }

private:
    const Inputs& m_in;
};

// One of the two sources, picked at run time.
const IBuffSource* PickSource(const CSource& plain, const CDoubledSource& doubled) {
    int which = 0;
    benchmark::DoNotOptimize(which);
    return which ? static_cast<const IBuffSource*>(&doubled) : &plain;
}

class CScaling final : public IBuffScaling {
public:
    uint32_t CombatSpawnScalingQuery() const override { return 0; }
};

uint32_t s_scale = 25;
uint32_t InstanceScale() { return s_scale; }

void Modifiers(BuffModifier (&out)[BUFF_FORMULA_TYPES]) {
    for (uint32_t t = 0; t < BUFF_FORMULA_TYPES; ++t)
        out[t] = {t, 1.0f + static_cast<float>(t), 0.5f, t == 10 ? 10.0f : 3.0f};
}

void EvaluateOwn(benchmark::State& state) {
    BenchPlatformStartup();
    RuleSetInstanceScaleQuery(&InstanceScale);
    BuffModifier modifiers[BUFF_FORMULA_TYPES];
    Modifiers(modifiers);
    Inputs inputs;
    const CSource plain(inputs);
    const CDoubledSource doubled(inputs);
    const IBuffSource& source = *PickSource(plain, doubled);
    const CScaling scaling;
    for (auto _ : state) {
        benchmark::DoNotOptimize(modifiers);
        benchmark::DoNotOptimize(inputs);
        float sum = 0.0f;
        for (const BuffModifier& m : modifiers)
            sum += CombatBuffModifierEvaluate(&m, &source, &scaling);
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    RuleSetInstanceScaleQuery(nullptr);
}

float Cap(float t, const BuffModifier& m) {
    return m.coefficient1 >= 0.0f ? std::fmin(t, m.coefficient2) : std::fmax(t, m.coefficient2);
}

// The same terms from plain numbers, as a caller would write them inline;
// with In reading through the buff source, the floor of the formulas.
struct Plain {
    const Inputs& in;
    uint32_t S0() const { return in.s[0]; }
    uint32_t S1() const { return in.s[1]; }
    uint32_t S2() const { return in.s[2]; }
    float S3() const { return in.vectorLength; }
    uint32_t S4() const { return in.s[4]; }
    uint32_t S5() const { return in.s[5]; }
    uint32_t S6() const { return in.s[6]; }
    static uint32_t V() { return s_scale; }
    static uint32_t M0() { return 0; }
};
struct ThroughSource {
    const IBuffSource& in;
    const IBuffScaling& manager;
    uint32_t M0() const { return manager.CombatSpawnScalingQuery(); }
    uint32_t S0() const { return in.GetInputByte(); }
    uint32_t S1() const { return in.GetSourceLevel(); }
    uint32_t S2() const { return in.GetTargetLevel(); }
    float S3() const { return in.GetTargetVectorLength(); }
    uint32_t S4() const { return in.GetSourceStat7(); }
    uint32_t S5() const { return in.GetSourceStat6(); }
    uint32_t S6() const { return in.GetSourceStat1(); }
    static uint32_t V() { return RuleGetInstanceScale(); }
};

template <class In>
float Evaluate(const BuffModifier& m, const In& in) {
    const float b = m.base, c1 = m.coefficient1, c2 = m.coefficient2;
    const auto f = [](uint32_t x) { return static_cast<float>(x); };
    switch (m.formulaType) {
        case 0:
            return f(in.S0()) * c1 + b;
        case 1:
            return f(in.S0()) * c1 + b + f(in.S4()) * c2;
        case 2:
            return f(in.S0() * in.S0()) * c1 + b + f(in.S4()) * c2;
        case 3:
            return f(in.S0()) * c1 + b + in.S3() * c2;
        case 4:
            return b;
        case 7:
            return f(in.M0()) * c1 + b;
        case 5:
            return f(in.S1()) * c1 + b + f(in.S5()) * c2;
        case 6:
            return f(in.S1() * in.S1()) * c1 + b + f(in.S5()) * c2;
        case 8:
            return f(in.S2()) * c1 + b;
        case 9:
            return Cap(f(in.M0()) * c1 + b, m);
        case 10: {
            const uint32_t v = In::V();
            const int32_t w = static_cast<int32_t>(std::round(c2));
            const int32_t steps = static_cast<int32_t>(v ? v : 1) / (w ? w : 1);
            return b + c1 * static_cast<float>(steps > 1 ? steps : 1);
        }
        case 11:
            return f(in.S0()) * c1 + b + f(in.S6()) * c2;
        case 12:
            return f(in.S0() * in.S0()) * c1 + b + f(in.S6()) * c2;
        case 13: {
            const int32_t v = static_cast<int32_t>(In::V());
            return Cap(static_cast<float>(v > 1 ? v : 1) * c1 + b, m);
        }
        default:
            return 0.0f;
    }
}

// Sums the fourteen formulas of the table each iteration.
template <class In>
void RunFormulas(benchmark::State& state, const In& in, Inputs* inputs) {
    BuffModifier modifiers[BUFF_FORMULA_TYPES];
    Modifiers(modifiers);
    for (auto _ : state) {
        benchmark::DoNotOptimize(modifiers);
        benchmark::DoNotOptimize(*inputs);
        float sum = 0.0f;
        for (const BuffModifier& m : modifiers)
            sum += Evaluate(m, in);
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}

void EvaluatePlain(benchmark::State& state) {
    Inputs inputs;
    RunFormulas(state, Plain{inputs}, &inputs);
}

void EvaluateFloor(benchmark::State& state) {
    BenchPlatformStartup();
    RuleSetInstanceScaleQuery(&InstanceScale);
    Inputs inputs;
    const CSource source(inputs);
    const CDoubledSource doubled(inputs);
    const CScaling scaling;
    const IBuffScaling* manager = &scaling;
    benchmark::DoNotOptimize(manager);
    RunFormulas(state, ThroughSource{*PickSource(source, doubled), *manager}, &inputs);
    RuleSetInstanceScaleQuery(nullptr);
}

}  // namespace

BENCHMARK(EvaluateOwn)->Name("BuffFormulas/VsPlainArithmetic/Vl");
BENCHMARK(EvaluatePlain)->Name("BuffFormulas/VsPlainArithmetic/Peer");
BENCHMARK(EvaluateOwn)->Name("BuffFormulas/VsFloor/Vl");
BENCHMARK(EvaluateFloor)->Name("BuffFormulas/VsFloor/Peer");
