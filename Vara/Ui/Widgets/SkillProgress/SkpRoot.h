#pragma once
// The cast bar in the middle of the play screen: how far the controlled
// character's skill has come. The root follows the controlled character
// and makes one bar per skill use of the character's orders, chosen from
// the skill's animation sequence (SkpChooseBarKind):
// - a warm-up bar fills up to the skill's execute and completes when the
//   use reaches it; the end or an interruption before then stops it;
// - a channel bar fills its warm-up part up to the first execute, then its
//   channel part up to the last; an interruption stops both parts;
// - a charge bar fills its charge stages one after the other; leaving the
//   sequence's loop releases the charge, and an interruption stops it;
// - a gathering bar (a use at a resource node) fills up to the skill's
//   execute and stops where it stands when the gathering ends or is cut
//   short; a gathering whose sequence has no execute shows none;
// - a skill whose sequence shows nothing (too quick to read) has no bar.
// A skill without a sequence shows a warm-up bar over the use's own
// timeline when it lasts long enough to read (SKP_WARMUP_MIN_SECONDS),
// which completes when the use finishes. A bar fades out and goes 0.15 s
// after its use ends.
//
// The gameplay scene makes the root as its skill-progress panel. Client
// context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSkillTiming.h"

namespace Ui {

constexpr float SKP_WARMUP_MIN_SECONDS = 0.25f;
constexpr float SKP_BAR_END_WAIT = 0.15f, SKP_BAR_FADE_IN = 0.25f, SKP_BAR_FADE_OUT = 0.4f;
constexpr uint32_t SKP_BAR_SEGMENT = 0;

// The channel bar's parts (child codes) and the charge stages' first code.
constexpr uint32_t SKP_CHANNEL_PART = 0, SKP_CHANNEL_WARMUP_PART = 1;
constexpr uint32_t SKP_CHARGE_STAGE_FIRST = 0x1000000;

void SkpRootProc(const FrameMsgHeader* hdr, void* in, void* out);
void SkpWarmupProc(const FrameMsgHeader* hdr, void* in, void* out);
void SkpChannelProc(const FrameMsgHeader* hdr, void* in, void* out);
void SkpChargeProc(const FrameMsgHeader* hdr, void* in, void* out);
void SkpGatherProc(const FrameMsgHeader* hdr, void* in, void* out);

// The order kind of a use of a skill at the target agent: a gathering at a
// resource node, else a cast.
uint32_t SkpUseOrderKind(uint32_t targetAgent);

// What every bar does: one skill use tracked, then a short wait and a fade.
class CSkillProgressBar : public CtlInstanceBase {
public:
    bool IsTracking() const { return m_tracking; }
    uint32_t GetSkillId() const { return m_skillId; }
    // The use reached an execute of its sequence (its first: index 0).
    virtual void Trigger(uint32_t index) { (void)index; }
    // The use's sequence entered a step.
    virtual void Step(uint32_t step) { (void)step; }
    // The use finished (complete) or was cut short.
    virtual void End(bool completed) = 0;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    uint32_t AddSegment(uint32_t code, uint32_t scheme, float start, float end, float total, int depth);
    void Begin(uint32_t skillId);
    void EndTracking();
    virtual void OnTimer(uint32_t id) { (void)id; }

    uint32_t m_skillId = 0;
    bool m_tracking = false;
};

// One warm-up bar: its segment fills over the seconds up to the execute.
class CSkillProgressWarmup final : public CSkillProgressBar {
public:
    static constexpr FrameProc FRAME_PROC = SkpWarmupProc;

    // Starts the bar for the skill (its id) over the seconds. A timed bar
    // (from the skill's sequence) completes at the execute and stops at an
    // end before it; an untimed one completes at the end.
    void Start(uint32_t skillId, float seconds, bool timed = false);
    void Trigger(uint32_t index) override;
    void End(bool completed) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    bool m_timed = false;
};

// One channel bar: a warm-up part up to the first execute (none when the
// channel starts at once) and the channel part from it to the last.
class CSkillProgressChannel final : public CSkillProgressBar {
public:
    static constexpr FrameProc FRAME_PROC = SkpChannelProc;

    void Start(uint32_t skillId, float execute1, float execute2);
    void Trigger(uint32_t index) override;
    void End(bool completed) override;
    bool HasExecuted() const { return m_executed; }
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void OnTimer(uint32_t id) override;

    float m_execute1 = 0, m_execute2 = 0;
    bool m_executed = false;
};

// One charge bar: a part for each charge stage, left to right as long as
// the stage lasts. The stage now filling completes and the next starts
// when the charge reaches the next stage's level (a level lower than the
// stage reached keeps the stage); the use's leaving its loop releases the
// charge. A stage whose time is up counts as reached, since the
// character's orders tell no charge level of their own.
class CSkillProgressCharge final : public CSkillProgressBar {
public:
    static constexpr FrameProc FRAME_PROC = SkpChargeProc;

    // False (nothing starts) for a sequence without charge stages.
    bool Start(uint32_t skillId, const SkpSkillTiming& timing);
    void SetChargeLevel(uint32_t level);
    void Step(uint32_t step) override;
    void End(bool completed) override;
    uint32_t GetStageIndex() const { return m_stageIndex; }
    uint32_t GetStageCount() const { return m_stageCount; }
    void OnArrange(FrameArrangeRecord* record) override;

private:
    static constexpr uint32_t MAX_STAGES = 16;
    void OnTimer(uint32_t id) override;
    void StartStage();

    PackAnimSequenceChargeStageV0 m_stages[MAX_STAGES] = {};
    uint32_t m_stageCount = 0, m_stageIndex = 0;
    uint32_t m_loopTerm = 0;
    bool m_hasLoop = false;
};

// One gathering bar: its segment fills over the seconds up to the execute;
// the gathering's end or interruption stops it where it stands.
class CSkillProgressGather final : public CSkillProgressBar {
public:
    static constexpr FrameProc FRAME_PROC = SkpGatherProc;

    void Start(uint32_t skillId, float seconds);
    void End(bool completed) override;
    void OnArrange(FrameArrangeRecord* record) override;
};

class CSkillProgressRoot final : public CtlInstanceBase, private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = SkpRootProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    // The warm-up bar of the current use, or null.
    CSkillProgressWarmup* GetBar() const;
    CSkillProgressChannel* GetChannelBar() const;
    CSkillProgressCharge* GetChargeBar() const;
    CSkillProgressGather* GetGatherBar() const;
    // A use of the skill begins with its sequence's timing: the bar its
    // kind shows (none for a kind without one).
    SkpBarKind BeginTimed(uint32_t skillId, uint32_t orderKind, const SkpSkillTiming& timing);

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
    // An execute (index 0 the first) of the use's sequence was reached.
    void OnCharacterEvent110(CharClient::CCharacter*, uint32_t skill, uint32_t index, uint32_t last) override;
    CSkillProgressBar* GetTrackingBar(uint32_t skillId) const;
    void DestroyBars();
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    CharClient::CCharacter* m_character = nullptr;
    uint32_t m_barCount = 0;
};

}  // namespace Ui
