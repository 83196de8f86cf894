// One UI frame of the kennel dialog while the server swaps the ranger's pet
// every frame (Rex out of slot 0, then Fang out of slot 1, and back): the
// kennel tells the dialog, whose four portraits take their companions'
// portraits again and whose details are made anew for the pet that is out
// (its name, portrait, kind, level and ten attribute lines), against the
// same visible change made by hand on plain widgets (floor: five images
// given a new texture and 24 texts given a new line every frame, what any
// panel that shows a pet's portraits and numbers costs). The ratio is the
// kennel's own work: following the kennel and rebuilding the details.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"
#include "bench/Vara/Ui/UiBenchChars.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

constexpr auto KENNEL_BENCH_TREE = static_cast<FrameBenchTree>(0x4B31);
constexpr auto KENNEL_FLOOR_TREE = static_cast<FrameBenchTree>(0x4B32);
constexpr uint32_t KENNEL_BENCH_HERO = 50, KENNEL_BENCH_REX = 51, KENNEL_BENCH_FANG = 52;
constexpr uint32_t KENNEL_FLOOR_IMAGES = 5, KENNEL_FLOOR_TEXTS = 24;

// Two companions with portraits, walking species.
class CBenchCompanions final : public CharClient::IKennelContent {
public:
    bool FindCompanion(uint32_t id, CharClient::KennelRecord* out) override {
        *out = CharClient::KennelRecord{id, 0};
        return id == 1 || id == 2;
    }
    bool FindSector(uint32_t id, CharClient::KennelRecord* out) override {
        *out = CharClient::KennelRecord{id, 0};
        return id != 0;
    }
    bool IsMapNonDefaultMode() override { return false; }
    bool GetCompanionLook(uint32_t id, CharClient::KennelCompanionLook* out) override {
        *out = CharClient::KennelCompanionLook{};
        if (id != 1 && id != 2)
            return false;
        out->portraits[0] = 0x71C10 + 2 * (id - 1);
        out->portraits[1] = out->portraits[0] + 1;
        out->hasSpecies = true;
        out->speciesFlags = CharClient::CHAR_KENNEL_SPECIES_LAND;
        return true;
    }
};

// The controlled ranger with Rex and Fang in its land slots, made once and
// kept for the process.
CharClient::CKennel* KennelBenchKennel() {
    static CharClient::CKennel* kennel = []() -> CharClient::CKennel* {
        UiBenchCharacterWorld();
        static CBenchCompanions companions;
        CharClient::CharCliSetKennelContent(&companions);
        CharClient::CContext* context = CharClientContext();
        chartest::CreateChar(KENNEL_BENCH_HERO, 3u << 28 | 1);
        CharClient::CCharacter* hero = context->CharacterGet(KENNEL_BENCH_HERO);
        if (!hero)
            return nullptr;
        hero->FinalizeCreate();
        UiBenchControl(KENNEL_BENCH_HERO);
        for (uint32_t pet : {KENNEL_BENCH_REX, KENNEL_BENCH_FANG}) {
            chartest::CreateChar(pet, 2u << 28 | 55);
            CharClient::CCharacter* character = context->CharacterGet(pet);
            character->FinalizeCreate();
            character->CreateCoreStats()->SetLevel(80);
            character->SetMaster(KENNEL_BENCH_HERO, Guid{}, 0, 0);
        }
        const uint32_t words[1] = {0x6};
        hero->CreateKennel(3, 0, words, 1);
        CharClient::CKennel* made = hero->GetKennel();
        if (!made)
            return nullptr;
        made->SetPetSlot(0, u"Rex", CharClient::KennelRecord{1, 0}, CharClient::KennelRecord{});
        made->SetPetSlot(1, u"Fang", CharClient::KennelRecord{2, 0}, CharClient::KennelRecord{});
        made->ActivatePet(0, KENNEL_BENCH_REX);
        context->FlushQueuedNotifications();
        return made;
    }();
    return kennel && UiBenchControl(KENNEL_BENCH_HERO) ? kennel : nullptr;
}

void KennelSwap(benchmark::State& state) {
    FrameBenchDevice();
    CharClient::CKennel* kennel = KennelBenchKennel();
    if (!kennel) {
        state.SkipWithError("no kennel");
        return;
    }
    static uint32_t page = 0;
    if (FrameBenchUseTree(KENNEL_BENCH_TREE)) {
        const uint32_t dialog = CtlDialogCreate(FrameGetRootId(), 0x1204, 5, 0, Ui::KenDialogProc, nullptr);
        FrameSetPosSize(dialog, Coord2f{100, 100}, Coord2f{440, 445});
        page = CtlDialogGetPageFrame(dialog);
        FrameSendMsg(page, Ui::KEN_MSG_SET_CHARACTER, kennel->GetOwner(), nullptr);
        FrameUpdate(0, 0, 0);
        FrameUpdate(0, 0, 0);
    }
    const auto* dialog = static_cast<const Ui::CKennelDialog*>(FrameGetInstance(page));
    if (!dialog || !dialog->GetDetails()) {
        state.SkipWithError("the kennel dialog shows no pet");
        return;
    }
    bool rex = true;
    for (auto _ : state) {
        rex = !rex;
        kennel->ActivatePet(4, 0);
        kennel->ActivatePet(rex ? 0 : 1, rex ? KENNEL_BENCH_REX : KENNEL_BENCH_FANG);
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(dialog->GetDetails());
    }
}

Ui::SimpleImage* s_images[KENNEL_FLOOR_IMAGES];
uint32_t s_texts[KENNEL_FLOOR_TEXTS];

void KennelSwapFloor(benchmark::State& state) {
    FrameBenchDevice();
    (void)KennelBenchKennel();
    if (FrameBenchUseTree(KENNEL_FLOOR_TREE)) {
        const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
        FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
        for (uint32_t i = 0; i < KENNEL_FLOOR_IMAGES; ++i) {
            s_images[i] = CtlInstanceCreateChild<Ui::SimpleImage>(parent, 0x30, i, nullptr);
            s_images[i]->SetImage(CtlArtFileName(0x71C10).chars, Ui::KEN_PORTRAIT_ART, Ui::KEN_PORTRAIT_RECT);
            FrameSetPosSize(s_images[i]->m_frameId, Coord2f{10 + 70.0f * i, 600}, Coord2f{64, 64});
        }
        for (uint32_t i = 0; i < KENNEL_FLOOR_TEXTS; ++i) {
            s_texts[i] = FrameCreate(parent, 0x30, 100 + i, CtlTextProc, nullptr);
            FrameSetPosSize(s_texts[i], Coord2f{400, 20.0f * i}, Coord2f{200, 17});
        }
        FrameUpdate(0, 0, 0);
    }
    const CtlArtName art[2] = {CtlArtFileName(0x71C10), CtlArtFileName(0x71C12)};
    const TArray<char16_t> lines[2] = {UiLiteral(u"Rex"), UiLiteral(u"Fang")};
    bool rex = true;
    for (auto _ : state) {
        rex = !rex;
        for (Ui::SimpleImage* image : s_images)
            image->SetTexture(art[rex ? 0 : 1].chars);
        for (uint32_t text : s_texts)
            CtlTextSetCodedText(text, lines[rex ? 0 : 1].Data());
        FrameUpdate(0.016f, 0, 0);
        benchmark::DoNotOptimize(rex);
    }
}

}  // namespace

BENCHMARK(KennelSwap)->Name("Ui/KennelSwap/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(KennelSwapFloor)->Name("Ui/KennelSwap/Peer")->Unit(benchmark::kMicrosecond);
