#pragma once
// The cast bar in the middle of the play screen: how far the controlled
// character's skill has come. The root follows the controlled character
// and makes one bar per skill use of the character's orders: a warm-up bar
// whose segment fills over the use's own timeline when the use lasts
// long enough to read (SKP_WARMUP_MIN_SECONDS), completes when the use
// finishes and stops when it is interrupted; a bar fades out and goes
// 0.15 s after its use ends.
//
// The gameplay scene makes the root as its skill-progress panel. Client
// context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"

namespace Ui {

constexpr float SKP_WARMUP_MIN_SECONDS = 0.25f;
constexpr float SKP_BAR_END_WAIT = 0.15f, SKP_BAR_FADE_IN = 0.25f, SKP_BAR_FADE_OUT = 0.4f;
constexpr uint32_t SKP_BAR_SEGMENT = 0;

void SkpRootProc(const FrameMsgHeader* hdr, void* in, void* out);
void SkpWarmupProc(const FrameMsgHeader* hdr, void* in, void* out);

// One warm-up bar: its segment fills over the use's seconds.
class CSkillProgressWarmup final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = SkpWarmupProc;

    // Starts the bar for the skill (its id) over the seconds.
    void Start(uint32_t skillId, float seconds);
    // The use finished (complete) or was cut short (stop); the bar fades.
    void End(bool completed);
    bool IsTracking() const { return m_tracking; }
    uint32_t GetSkillId() const { return m_skillId; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_skillId = 0;
    bool m_tracking = false;
};

class CSkillProgressRoot final : public CtlInstanceBase, private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = SkpRootProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    // The bar of the current use, or null.
    CSkillProgressWarmup* GetBar() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Follow();
    void SetCharacter(CharClient::CCharacter* character);

    // The orders' use of a skill: a phase begins (with the use's whole
    // timeline in milliseconds), the use finishes, the use is cut short.
    void OnCharacterEvent116(CharClient::CCharacter*, uint32_t target, uint32_t skill, uint32_t slot, uint32_t phase,
                             uint32_t durationMs) override;
    void OnCharacterEvent108(CharClient::CCharacter*, uint32_t target, uint32_t skill, uint32_t, uint32_t) override;
    void OnCharacterEvent102(CharClient::CCharacter*, uint32_t target, uint32_t skill) override;
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    CharClient::CCharacter* m_character = nullptr;
    uint32_t m_barCount = 0;
};

}  // namespace Ui
