// A buff fact's modifier lines: five statistics of three modifiers each,
// worked out for a source (each modifier's formula reads the source's level
// and attributes, the sum is scaled by stacks and ticks and becomes the
// statistic's line), against the same five lines encoded from numbers
// already known (floor: the coded text any line of a number and a name
// costs). The ratio is the evaluation's own work.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "Vara/Ui/Widgets/SkillDescription/SdBuffModifier.h"
#include "Vara/Ui/Widgets/SkillDescription/SdEval.h"

namespace {

constexpr uint32_t BUFF_BENCH_STATISTICS = 5, BUFF_BENCH_GROUP = 3;
constexpr uint32_t BUFF_BENCH_TYPES[BUFF_BENCH_STATISTICS] = {1, 53, 61, 88, 90};

class CBenchSource final : public Ui::CSdSource {
public:
    uint32_t GetAttribute(uint32_t attribute) const override { return 100 + attribute; }
    uint32_t GetLevel() const override { return 80; }
    uint32_t GetProfession() const override { return 8; }
};

CTextMemorySource s_texts;
PropContext* s_props = nullptr;

void BenchText() {
    static const bool started = [] {
        TextStartup();
        s_props = PropContextCreate(0);
        return true;
    }();
    (void)started;
    PropContextSet(s_props);
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    TextSetSource(&s_texts);
}

void BuffFactLines(benchmark::State& state) {
    BenchText();
    CombatClient::BuffModifier groups[BUFF_BENCH_STATISTICS][BUFF_BENCH_GROUP];
    for (uint32_t s = 0; s < BUFF_BENCH_STATISTICS; ++s)
        for (uint32_t m = 0; m < BUFF_BENCH_GROUP; ++m) {
            groups[s][m].formulaType = 5;  // level and attribute 6
            groups[s][m].base = 2.0f + static_cast<float>(m);
            groups[s][m].coefficient1 = 0.5f;
            groups[s][m].coefficient2 = 0.25f;
            groups[s][m].evalType = BUFF_BENCH_TYPES[s];
        }
    Ui::CSdSourceRef source(new CBenchSource);
    for (auto _ : state) {
        TextCoded text = TextEncodeStr(49789);
        for (uint32_t s = 0; s < BUFF_BENCH_STATISTICS; ++s)
            text = Ui::SdFactAppendModifierLine(text, groups[s], BUFF_BENCH_GROUP, source.Get(), 2, 1, 3.0f, s > 0, 0);
        benchmark::DoNotOptimize(text.words);
        TextFrameEnd();
    }
}

void BuffFactLinesFloor(benchmark::State& state) {
    BenchText();
    for (auto _ : state) {
        TextCoded text = TextEncodeStr(49789);
        for (uint32_t s = 0; s < BUFF_BENCH_STATISTICS; ++s) {
            if (s > 0)
                text = TextAppendStr(text, 49779);
            const TextCoded name = TextEncodeStr(Ui::SdBuffModifierGetNameText(BUFF_BENCH_TYPES[s], 8));
            text = TextAppendStrWithParams(text, 82509, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name),
                                                         TextParam::Number(TEXT_PARAM_NUMBER_FIRST, 100 + s)});
        }
        benchmark::DoNotOptimize(text.words);
        TextFrameEnd();
    }
}

}  // namespace

BENCHMARK(BuffFactLines)->Name("Ui/BuffFactLines/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BuffFactLinesFloor)->Name("Ui/BuffFactLines/Peer")->Unit(benchmark::kMicrosecond);
