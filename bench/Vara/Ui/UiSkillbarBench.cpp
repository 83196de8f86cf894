// One UI frame of a skill bar's 19 icons while every one recharges (each
// update moves its sweep, as a slot does from its skill bar, and the icon
// redraws three quads: its icon and its sweep, each of two textures, and its
// border; a recharging icon shows no ready art, and one without a slot no
// key bar), against as many plain image quads redrawn every update (floor:
// the frame system's redraw of 19 quads is what any bar of icons costs). The
// ratio is the icon's own work: its layers and its animation.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

constexpr auto SKILLBAR_BENCH_TREE = static_cast<FrameBenchTree>(0x5342);
constexpr auto SKILLBAR_FLOOR_TREE = static_cast<FrameBenchTree>(0x5343);
constexpr uint32_t SKILLBAR_BENCH_ICONS = 19;

Ui::SkillImage* s_icons[SKILLBAR_BENCH_ICONS];
Ui::SimpleImage* s_plain[SKILLBAR_BENCH_ICONS];

void SkillbarIcons(benchmark::State& state) {
    FrameBenchDevice();
    if (FrameBenchUseTree(SKILLBAR_BENCH_TREE)) {
        const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        for (uint32_t i = 0; i < SKILLBAR_BENCH_ICONS; ++i) {
            s_icons[i] = CtlInstanceCreateChild<Ui::SkillImage>(parent, 0, i, nullptr);
            FrameSetPosSize(s_icons[i]->m_frameId, Coord2f{10 + 52.0f * i, 10}, Coord2f{52, 52});
        }
        FrameUpdate(0, 0, 0);
    }
    float ratio = 0;
    for (auto _ : state) {
        ratio = ratio >= 1 ? 0 : ratio + 0.01f;
        for (Ui::SkillImage* icon : s_icons)
            icon->SetRecharge(true, ratio, 1.0f);
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(ratio);
    }
}

void SkillbarIconsFloor(benchmark::State& state) {
    FrameBenchDevice();
    if (FrameBenchUseTree(SKILLBAR_FLOOR_TREE)) {
        const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        for (uint32_t i = 0; i < SKILLBAR_BENCH_ICONS; ++i) {
            s_plain[i] = CtlInstanceCreateChild<Ui::SimpleImage>(parent, 0, i, nullptr);
            s_plain[i]->SetFill();
            FrameSetPosSize(s_plain[i]->m_frameId, Coord2f{10 + 52.0f * i, 10}, Coord2f{52, 52});
        }
        FrameUpdate(0, 0, 0);
    }
    uint32_t color = 0xFF000000;
    for (auto _ : state) {
        color ^= 1;
        for (Ui::SimpleImage* image : s_plain)
            image->SetColor(color);
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(color);
    }
}

}  // namespace

BENCHMARK(SkillbarIcons)->Name("Ui/SkillbarIcons/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(SkillbarIconsFloor)->Name("Ui/SkillbarIcons/Peer")->Unit(benchmark::kMicrosecond);
