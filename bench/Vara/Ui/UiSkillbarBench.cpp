// One UI frame of a skill bar's 19 icons while every one recharges (each
// update moves its sweep, as a slot does from its skill bar; the icon sets
// the moved ratio on its drawn sweep quad and draws nothing again), against
// as many plain image quads redrawn every update (floor: the frame system's
// redraw of 19 quads is what any bar of icons would cost redrawn). The ratio
// is the icon's own work: its layers and its animation.
//
// The second pair: one UI frame of the skill bar's two halves (ten slots)
// over a character whose five standard slots all recharge (each slot reads
// its character's skill bar on every update and moves its icon's sweep;
// the rows draw their plates), the agent world's clock moving 16 ms a
// frame, against ten plain image quads redrawn every update (floor).
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Widgets/Skillbar/SbRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"
#include "bench/Vara/Ui/UiBenchChars.h"

namespace {

constexpr auto SKILLBAR_BENCH_TREE = static_cast<FrameBenchTree>(0x5342);
constexpr auto SKILLBAR_FLOOR_TREE = static_cast<FrameBenchTree>(0x5343);
constexpr uint32_t SKILLBAR_BENCH_ICONS = 19;
constexpr auto SKILLBAR_ROWS_TREE = static_cast<FrameBenchTree>(0x5344);
constexpr auto SKILLBAR_ROWS_FLOOR_TREE = static_cast<FrameBenchTree>(0x5345);
// Ten positions on the two rows; the five standard slots (heal, utilities,
// elite) hold skills, the weapon slots stay empty without weapons.
constexpr uint32_t SKILLBAR_BENCH_SLOTS = 10, SKILLBAR_BENCH_STANDARD_SLOTS = 5, SKILLBAR_BENCH_HERO = 40;
// The hero's own player: the kennel's hero is player 1's.
constexpr uint32_t SKILLBAR_BENCH_PLAYER = 2;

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

// The forced pair: the same 19 frames, each redrawn every update with only
// the three quads a recharging icon must show, as a plain frame draws them:
// its icon over the icon mask (the empty icon here, no skill being set),
// the sweep over its order texture at the frame's ratio, and its border,
// with the icon's art files and material kinds.
uint32_t s_forcedIcons[SKILLBAR_BENCH_ICONS];
float s_forcedRatio = 0;

void ForcedIconProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId != FRAME_MSG_CONTENT) {
        FrameDefaultProc(hdr, in, out);
        return;
    }
    constexpr Coord2f ART_DIMS{128, 128};
    const Rect2f& rect = static_cast<const FrameContentRecord*>(in)->rect;
    CtlArtBeginContent(hdr->frameId);
    FrameContentParams icon;
    icon.SetLayer(0);
    icon.SetModelRect(rect);
    icon.materialDims = ART_DIMS;
    icon.SetInnerRect(Rect2f{0.5f, 0, 0, 0});
    const uint32_t iconFiles[2] = {Ui::SkillImageArt::EMPTY_ICON, Ui::SkillImageArt::ICON_MASK};
    CtlArtAddQuad(hdr->frameId, &icon, 37, iconFiles, 2);
    FrameContentParams sweep;
    sweep.SetLayer(1);
    sweep.SetModelRect(rect);
    sweep.materialDims = ART_DIMS;
    sweep.SetColor(0xFFFFFFFF);
    sweep.SetInnerRect(Rect2f{1, s_forcedRatio, 0, 0});
    const uint32_t sweepFiles[2] = {Ui::SkillImageArt::SWEEP, Ui::SkillImageArt::SWEEP_ORDER};
    CtlArtAddQuad(hdr->frameId, &sweep, 10, sweepFiles, 2);
    CtlArtAddFiles(hdr->frameId, 2, rect, 0xFFFFFFFF, 2, {Ui::SkillImageArt::BORDER[0]}, ART_DIMS);
}

void SkillbarIconsForced(benchmark::State& state) {
    FrameBenchDevice();
    if (FrameBenchUseTree(static_cast<FrameBenchTree>(0x5346))) {
        const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        for (uint32_t i = 0; i < SKILLBAR_BENCH_ICONS; ++i) {
            s_forcedIcons[i] = FrameCreate(parent, 0, i, ForcedIconProc, nullptr);
            FrameSetPosSize(s_forcedIcons[i], Coord2f{10 + 52.0f * i, 10}, Coord2f{52, 52});
        }
        FrameUpdate(0, 0, 0);
    }
    for (auto _ : state) {
        s_forcedRatio = s_forcedRatio >= 1 ? 0 : s_forcedRatio + 0.01f;
        for (uint32_t icon : s_forcedIcons)
            FrameInvalidate(icon);
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(s_forcedRatio);
    }
}

// The controlled hero with Mend to the last skill learned and in slots 0
// to 9 (each run starts their recharges); made once, kept for
// the process (the rows listen to it until the frame system goes at the
// run's end).
CharClient::CCharacter* SkillbarBenchHero() {
    static CharClient::CCharacter* hero = []() -> CharClient::CCharacter* {
        // The key labels' texts: none, from the world's empty source.
        UiBenchCharacterWorld();
        static SkillContent::CArchive content;
        static std::string folder;
        char made[] = "/tmp/vl-sbbench-XXXXXX";
        if (!mkdtemp(made))
            return nullptr;
        folder = made;
        // After the rows went (the frame system goes first at the run's end).
        BenchAtRunEnd([] {
            content.Close();
            unlink((folder + "/Skills.dat").c_str());
            rmdir(folder.c_str());
        });
        if (!content.Open(folder) || !content.Load())
            return nullptr;
        CharClient::CContext* context = CharClientContext();
        // Its player first: a character finalizes with its player known.
        if (!context->PlayerCreate(SKILLBAR_BENCH_PLAYER, u"Mender", Guid{}, SKILLBAR_BENCH_PLAYER))
            return nullptr;
        chartest::CreateChar(SKILLBAR_BENCH_HERO, 3u << 28 | SKILLBAR_BENCH_PLAYER);
        CharClient::CCharacter* character = context->CharacterGet(SKILLBAR_BENCH_HERO);
        if (!character)
            return nullptr;
        character->FinalizeCreate();
        if (!UiBenchControl(SKILLBAR_BENCH_HERO))
            return nullptr;
        character->CreateCoreStats()->SetLevel(80);
        character->CreateSkillbar();
        CharClient::CSkillMgr& mgr = character->GetPlayer()->GetSkillMgr();
        for (uint32_t slot = 0; slot < SKILLBAR_BENCH_STANDARD_SLOTS; ++slot) {
            const void* skill = SkillContent::Skill(slot + 1);
            mgr.LearnSkill(skill, false, false);
            mgr.SetStandardSlotSkill(skill, slot, 0);
        }
        context->FlushQueuedNotifications();
        return character;
    }();
    return hero ? UiBenchControl(SKILLBAR_BENCH_HERO) : nullptr;
}

void SkillbarRows(benchmark::State& state) {
    FrameBenchDevice();
    CharClient::CCharacter* hero = SkillbarBenchHero();
    if (!hero) {
        state.SkipWithError("no hero");
        return;
    }
    if (FrameBenchUseTree(SKILLBAR_ROWS_TREE)) {
        const uint32_t weapons =
            FrameCreate(FrameGetRootId(), Ui::SKILLBAR_ROOT_STYLE_WEAPONS, 4, Ui::SkillbarRootProc, nullptr);
        FrameSetPosSize(weapons, Coord2f{200, 8}, Coord2f{Ui::SbRootWidth(0, 5, false), Ui::SbRootMetrics::HEIGHT});
        const uint32_t utilities =
            FrameCreate(FrameGetRootId(), Ui::SKILLBAR_ROOT_STYLE_UTILITIES, 17, Ui::SkillbarRootProc, nullptr);
        FrameSetPosSize(utilities, Coord2f{520, 8}, Coord2f{Ui::SbRootWidth(5, 10, false), Ui::SbRootMetrics::HEIGHT});
        for (uint32_t row : {weapons, utilities})
            FrameSendMsg(row, Ui::SKILLBAR_ROOT_MSG_SET_CHARACTER, hero, nullptr);
        FrameUpdate(0, 0, 0);
        FrameUpdate(0, 0, 0);
    }
    // Every run recharges anew: ten hours, which no run's 16 ms frames reach
    // (the sweeps move on every frame), and the repetitions all time the same.
    CharClient::CSkillbar* bar = hero->GetSkillbar();
    for (uint32_t slot = 0; slot < SKILLBAR_BENCH_STANDARD_SLOTS; ++slot)
        if (const void* skill = bar ? bar->GetSlotSkillDef(slot) : nullptr)
            bar->StartRecharge(skill, 0, 36000000, 36000000, 0);
    CharClientContext()->FlushQueuedNotifications();
    FrameUpdate(0, 0, 0);
    for (uint32_t slot = 0; slot < SKILLBAR_BENCH_STANDARD_SLOTS; ++slot)
        if (!bar || !bar->GetSlotSkillDef(slot) || !Ui::SbGetRechargeState(*bar, slot, bar->GetSlotSkillDef(slot)).active) {
            state.SkipWithError("a slot without its recharging skill");
            return;
        }
    for (auto _ : state) {
        chartest::Advance(16);
        FrameUpdate(0.016f, 0, 0);
    }
}

void SkillbarRowsFloor(benchmark::State& state) {
    FrameBenchDevice();
    if (FrameBenchUseTree(SKILLBAR_ROWS_FLOOR_TREE)) {
        const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        for (uint32_t i = 0; i < SKILLBAR_BENCH_SLOTS; ++i) {
            s_plain[i] = CtlInstanceCreateChild<Ui::SimpleImage>(parent, 0, i, nullptr);
            s_plain[i]->SetFill();
            FrameSetPosSize(s_plain[i]->m_frameId, Coord2f{10 + 52.0f * i, 10}, Coord2f{52, 52});
        }
        FrameUpdate(0, 0, 0);
    }
    uint32_t color = 0xFF000000;
    for (auto _ : state) {
        color ^= 1;
        for (uint32_t i = 0; i < SKILLBAR_BENCH_SLOTS; ++i)
            s_plain[i]->SetColor(color);
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(color);
    }
}

}  // namespace

BENCHMARK(SkillbarRows)->Name("Ui/SkillbarRows/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(SkillbarRowsFloor)->Name("Ui/SkillbarRows/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(SkillbarIcons)->Name("Ui/SkillbarIcons/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(SkillbarIconsFloor)->Name("Ui/SkillbarIcons/Peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(SkillbarIcons)->Name("Ui/SkillbarIconsForced/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(SkillbarIconsForced)->Name("Ui/SkillbarIconsForced/Peer")->Unit(benchmark::kMicrosecond);
