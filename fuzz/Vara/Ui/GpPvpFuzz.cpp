// The PvP match part and the external-PvP prompts under arbitrary game
// states, context answers and notification orders, with arranges and frame
// updates between them: nothing the server decides may reach an assertion.
//
// Input: steps of three bytes: the notice (its high bit picks the prompt
// part), a value and the bits the fake contexts answer with.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/Ui/Scenes/Gameplay/GpPvp.h"
#include "Vara/Ui/Scenes/Gameplay/GpPvpExternal.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

// The loop needs a whole step, so one or two bytes left at the end of the input are ignored.
constexpr size_t STEP = 3;

void FuzzPanel(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

// Answers are computed from the current step's two bytes, so they can contradict each other or
// flip between two calls. Only firstRun carries over from step to step, changed by the part's own
// calls.
class CFuzzPvpEnv final : public CGpNeutralPvpEnv {
public:
    // Low bits 2 and 3 both give the raw mode 2. PlayerTeam reads the same two bits, so map mode
    // and team vary together.
    uint32_t MapMode() override { return (bits & 3) == 0 ? GP_MODE_DEFAULT : (bits & 3) == 1 ? GP_MODE_PVP : 2; }
    bool MapOtherMode() override { return bits & 4; }
    // The field is written, as 0 or 8, even when the answer is false.
    bool MapPvpPanelField(uint32_t* field) override {
        *field = bits & 8;
        return bits & 16;
    }
    bool PlayerModeOk() override { return bits & 32; }
    uint32_t GameState() override { return value % 8; }
    bool PlayerRecordFirstFlag() override { return bits & 64; }
    bool GameSecondFlag() override { return bits & 128; }
    bool ShowKills() override { return value & 1; }
    bool ShowAutobalance() override { return value & 2; }
    bool ShowPanelA() override { return value & 4; }
    bool ShowPanelD() override { return value & 8; }
    bool FirstRun() override { return firstRun; }
    void SetFirstRun() override { firstRun = true; }
    void PanelAClosed() override { firstRun = false; }
    bool OwnTeamAccepted() override { return value & 16; }
    // The team is 0 to 3 and equals PlayerTeam when the low two bits of value and bits agree:
    // value 0xE2 with bits 0x3A reports a result for team 2, and the player's team is also 2.
    bool MatchResult(uint64_t* team) override {
        *team = value & 3;
        return value & 32;
    }
    uint64_t PlayerTeam() override { return bits & 3; }
    bool TeamOwnTest(uint64_t) override { return value & 64; }
    uint32_t ScoreCount() override { return value % 4; }
    bool VersusIntroShouldShow() override { return value & 128; }
    // Both fades stay within 0 to 1, in quarters for the first and halves for the second.
    void AnimFades(float* a, float* b) override {
        *a = float(value % 5) / 4;
        *b = float(bits % 3) / 2;
    }
    bool FinisherUnlocked(uint64_t) override { return bits & 1; }
    // At most one panel number, 0 to 12, has no procedure in a given step; value 20 withholds
    // panel 7.
    FrameProc PanelProc(uint32_t raw) override { return raw == value % 13 ? nullptr : FuzzPanel; }

    uint32_t bits = 0, value = 0;
    bool firstRun = false;
};

class CFuzzPexEnv final : public IGpPexEnv {
public:
    // The match is filled in whether or not the call reports one, with a state from 0 to 5.
    bool CurrentMatch(GpPexMatch* match) override {
        match->state = value % 6;
        match->voted = bits & 1;
        match->accepted = bits & 2;
        match->resultsKind3 = bits & 4;
        return bits & 8;
    }
    bool LeavePenalty() override { return bits & 16; }
    uint32_t LeaveWaitMs() override { return value * 1000; }
    void AcceptMatch() override {}
    void DeclineMatch() override {}
    uint32_t ShowErrorFrame(uint32_t scene, uint32_t code, uint32_t, const char*) override {
        return FrameCreate(scene, 0, code, FuzzPanel, nullptr);
    }
    FrameProc BodyProc(uint32_t) override { return bits & 32 ? FuzzPanel : nullptr; }
    void FlashWindow() override {}
    void PlayCue(uint32_t) override {}

    uint32_t bits = 0, value = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A match map with a map definition: state changes, match end, the binding.
        seeds.Add(FuzzBytes{GP_PVP_NOTICE_STATE, 2, 0xFA, GP_PVP_NOTICE_REFRESH, 6, 0xBA, GP_PVP_NOTICE_MATCH_END, 0xE2,
                            0x3A, GP_PVP_NOTICE_BINDING, 62, 0x3A, 0, 20, 0x3A});
        // The ready check, a vote and errors of the prompt part.
        seeds.Add(FuzzBytes{0x80 | GP_PEX_NOTICE_MATCH, 2, 0x28, 0x80 | GP_PEX_NOTICE_ERROR, 3, 0x28,
                            0x80 | GP_PEX_NOTICE_MATCH, 3, 0x29, 0x80 | GP_PEX_NOTICE_VOTE_DONE, 0, 0x28});
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    {
        // The parts keep pointers to these fakes, so the fakes are declared first and destroyed
        // last. The enclosing block ends both before UiFuzzEnd runs.
        CFuzzPvpEnv pvpEnv;
        CFuzzPexEnv pexEnv;
        // Gives creation varied answers too; the same byte is read again as the first step's
        // notice.
        if (size) {
            pvpEnv.bits = pexEnv.bits = data[0];
        }
        CGpPvp pvp(&pvpEnv);
        CGpPvpExternal pex(&pexEnv);
        pvp.Create(GpFrameRanges{parent, 700054, 800054, 300030, 400030, 0, 0});
        pex.Create(GpFrameRanges{parent, 800055, 900055, 500033, 600033, 0, 0});
        static constexpr uint32_t ERROR_CODES[] = {164, 1027, 1093, 7};
        for (size_t at = 0; at + STEP <= size; at += STEP) {
            const uint8_t* s = data + at;
            // Both fakes are set before dispatch, so callbacks made during the call see this
            // step's answers.
            pvpEnv.value = pexEnv.value = s[1];
            pvpEnv.bits = pexEnv.bits = s[2];
            const uint32_t kind = s[0] & 0x7F;
            // Tested before the high bit, so 0x00 and 0x80 both run a frame: value 20 advances by
            // 0.4, and bits 0x3A shrink the area's height to 710.
            if (kind == 0) {
                FrameUpdate(static_cast<float>(s[1]) / 50, 0, 0);
                pvp.Update(static_cast<float>(s[1]) / 50);
                const Rect2f area{0, 0, 1024, 768 - float(s[2])};
                pvp.Arrange(area, area);
            } else if (s[0] & 0x80) {
                // Kind 100, byte 0xE4, is taken out before the modulo below and presses one of ten
                // button ids from 800055 with an argument of 0 to 3.
                if (kind == 100)
                    pex.OnPromptButton(800055 + s[1] % 10, s[2] % 4);
                else
                    pex.Notify(GpPartNotice{kind % 20, kind == GP_PEX_NOTICE_ERROR ? ERROR_CODES[s[1] % 4] : s[1],
                                            s[2] & 1u, nullptr});
            } else {
                // The item use goes with every notice of this part, whatever its kind, and lives
                // only for the call. Kinds from 16 up wrap round, so notice 0 is still reachable
                // through 16.
                const GpPvpItemUse use{3, 10, 3, s[1] & 1 ? 40u : 12u, s[2]};
                pvp.Notify(GpPartNotice{kind % 16, s[1], s[2], &use});
            }
        }
    }
    UiFuzzEnd();
    return 0;
}
