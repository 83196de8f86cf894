// The downed-state part under arbitrary orders of server notifications:
// down, defeat, revive, profession changes, spectate target and camera
// changes, watched-character changes, late timers and arranges. Nothing the
// server sends may reach an assertion, and the state is always one of the
// UI states, the lowest set condition bit unless the table refused the way.
//
// Input: steps of three bytes: the notice, a character selector and flags
// for the fake character and player.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr size_t STEP = 3;
constexpr uint32_t TIMER_FIRST = 110003;

void FuzzWidget(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

class CFuzzDownedEnv final : public IGpDownedEnv {
public:
    bool HasControlledPlayer() override { return bits & 1; }
    uint32_t PlayerCharacter() override { return character; }
    uint32_t PlayerState() override { return bits & 2 ? 3 : 0; }
    bool PlayerKeepsTint() override { return bits & 4; }
    bool PlayerSpectating() override { return bits & 8; }
    bool HasSpectateTarget() override { return bits & 16; }
    bool HasSpectateCamera() override { return bits & 32; }
    uint32_t SpectateTargetCharacter() override { return bits & 64 ? character + 1 : 0; }
    bool CharDowned(uint32_t c) override { return (c + bits) & 1; }
    bool CharDefeated(uint32_t c) override { return (c + bits) & 2; }
    bool CharAlive(uint32_t c) override { return (c + bits) & 4; }
    uint32_t CharProfessionState(uint32_t c) override { return (c + bits) & 8 ? 5 : 0; }
    bool CharOverlayStyle(uint32_t) override { return bits & 128; }
    void Watch(uint32_t, bool) override {}
    bool InstanceBlocksRally() override { return bits & 2; }
    bool MissionBlocksRally() override { return false; }
    bool PvpGameBlocksRally() override { return bits & 4; }
    GpMapMode MapMode() override { return GpMapMode(bits >> 4 & 3); }
    bool MapIsWvw() override { return bits & 64; }
    FrameProc ChildProc(uint32_t child) override { return child == (bits & 7) ? nullptr : FuzzWidget; }
    void TintStart(uint32_t, float, float, float, float) override {}
    void TintStop(float) override {}
    bool ConfigNumber(const char*, float* value) override {
        *value = 0.5f;
        return bits & 8;
    }

    uint32_t character = 1;
    uint32_t bits = 1;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Alive, down, the delay, defeat, revive; then a spectate change with both set.
        seeds.Add(FuzzBytes{GP_DOWNED_NOTICE_DOWNED, 1, 5, GP_DOWNED_NOTICE_TIMER, 0, 1, GP_DOWNED_NOTICE_DEFEATED, 1, 1,
                            GP_DOWNED_NOTICE_REVIVED, 1, 1, GP_DOWNED_NOTICE_SPECTATE_CHANGED, 1, 49});
        // A watched-character change mid-way and a profession state while defeated.
        seeds.Add(FuzzBytes{GP_DOWNED_NOTICE_DEFEATED, 1, 1, GP_DOWNED_NOTICE_PROFESSION, 1, 9,
                            GP_DOWNED_NOTICE_CONTROLLED_CHANGED, 2, 1, GP_DOWNED_NOTICE_GOING_AWAY, 2, 1,
                            GP_DOWNED_NOTICE_DOWNED, 2, 1, GP_DOWNED_NOTICE_ARRANGE, 0, 1});
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    {
        CFuzzDownedEnv env;
        CGpDownedManager manager(&env);
        manager.Create(GpFrameRanges{parent, 500, 600, 0, 100, TIMER_FIRST, TIMER_FIRST + 10000});
        const Rect2f area{0, 0, 1024, 768};
        for (size_t at = 0; at + STEP <= size; at += STEP) {
            const uint8_t* s = data + at;
            env.bits = s[2];
            const uint32_t kind = s[0] % 11;
            const uint32_t character = s[1] % 4;
            if (kind == GP_DOWNED_NOTICE_CONTROLLED_CHANGED || kind == GP_DOWNED_NOTICE_PLAYER_CHANGED)
                env.character = character;
            if (kind == 0)
                FrameUpdate(static_cast<float>(s[1]) / 50, 0, 0);
            else
                manager.Notify(GpPartNotice{kind, kind == GP_DOWNED_NOTICE_TIMER ? TIMER_FIRST + s[1] % 2 : character,
                                            s[1] & 1u, &area});
            if (manager.GetState() > GP_DOWNED_NONE)
                __builtin_trap();
        }
        manager.Destroy();
    }
    UiFuzzEnd();
    return 0;
}
