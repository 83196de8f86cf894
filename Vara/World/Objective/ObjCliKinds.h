#pragma once
// The objective kinds: each keeps what its create and update messages carry
// (ObjCliMsg.h) and answers the queries of the objective tracker, the world
// events, the task steps and the PvP and WvW panels. Every fraction a kind
// reports lies in 0..1 (a division by zero or a value out of range reads as
// its nearest bound, NaN as 0).
//
// "Flags" are the server's bit sets; GetFlagBitN answers bit N as 0 or 1.
// Four kinds (timer, time rotation, upgrade, WvW upgrade) carry a timer on
// the agent world's clock whose expiry tells their listeners, so that a
// countdown redraws without a server message.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Agent/AgTimer.h"
#include "Vara/World/Objective/ObjCliObjective.h"

namespace ObjectiveClient {

inline uint32_t ObjFlagBit(uint32_t flags, unsigned bit) { return (flags >> bit) & 1u; }
// A fraction clamped to 0..1; NaN reads as 0.
float ObjClampFraction(float value);

// The kinds' countdown: fires once per start and tells the owner's listeners.
class CObjectiveKindTimer final : public CAgentTimer {
public:
    explicit CObjectiveKindTimer(CObjective* owner) : m_owner(owner) {}
    // Does nothing without an agent world on the thread.
    void StartIn(uint32_t delayMs);
    void Fire() override { m_owner->NotifyUpdate(); }

private:
    CObjective* m_owner;
};

template <EObjectiveKind K, uint32_t TYPE>
class TObjectiveKind : public CObjective {
public:
    static constexpr EObjectiveKind KIND = K;
    uint32_t GetObjectiveType() const override { return TYPE; }

protected:
    explicit TObjectiveKind(uint32_t uniqueId) : CObjective(K, uniqueId) {}
};

// ---- Progress and counter kinds ----

class CObjectiveBreakMorale final
    : public TObjectiveKind<EObjectiveKind::BREAK_MORALE, OBJECTIVE_TYPE_BREAK_MORALE> {
public:
    CObjectiveBreakMorale(uint32_t id, const char16_t* text, const char16_t* secondText, uint32_t flags);
    const char16_t* GetText() const { return m_text.Get(); }
    const char16_t* GetSecondText() const { return m_secondText.Get(); }
    // A percentage (value / 100 as a fraction).
    uint32_t GetValue() const { return m_value; }
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    uint32_t GetFlagBit1() const { return ObjFlagBit(m_flags, 1); }
    void SetValue(uint32_t value) { m_value = value; }

private:
    CObjectiveText m_text;
    CObjectiveText m_secondText;
    uint32_t m_flags;
    uint32_t m_value = 0;
};

class CObjectiveCaptureLocation final
    : public TObjectiveKind<EObjectiveKind::CAPTURE_LOCATION, OBJECTIVE_TYPE_CAPTURE_LOCATION> {
public:
    // targetTeam: a team record (content type 320), never null.
    CObjectiveCaptureLocation(uint32_t id, const void* targetTeam, uint32_t flags, float progress,
                              const char16_t* text);
    void GetTeamB(const void** team) const { *team = m_teamB; }
    const char16_t* GetText() const { return m_text.Get(); }
    void GetTeamA(const void** team) const { *team = m_teamA; }
    float GetProgress() const { return m_progress; }
    void GetTargetTeam(const void** team) const { *team = m_targetTeam; }
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    uint32_t GetFlagBit3() const { return ObjFlagBit(m_flags, 3); }
    uint32_t IsFlagBit1Clear() const { return ObjFlagBit(m_flags, 1) ^ 1u; }
    uint32_t GetFlagBit2() const { return ObjFlagBit(m_flags, 2); }
    void SetProgress(float progress, const void* teamA, const void* teamB) {
        m_progress = progress;
        m_teamA = teamA;
        m_teamB = teamB;
    }

private:
    float m_progress;
    const void* m_teamB = nullptr;
    CObjectiveText m_text;
    const void* m_teamA = nullptr;
    uint32_t m_flags;
    const void* m_targetTeam;
};

class CObjectiveCollectItems final
    : public TObjectiveKind<EObjectiveKind::COLLECT_ITEMS, OBJECTIVE_TYPE_COLLECT_ITEMS> {
public:
    CObjectiveCollectItems(uint32_t id, const void* itemDef, const void* speciesDef, const char16_t* text);
    const char16_t* GetText() const { return m_text.chars; }
    float GetFraction() const { return m_fraction; }
    const void* GetItemDef() const { return m_itemDef; }
    uint32_t GetCollected() const { return m_collected; }
    // Milliseconds on the TimeGetMs clock until the end time; 0 once passed.
    uint32_t GetTimeRemaining() const;
    void GetSpeciesDef(const void** def) const { *def = m_speciesDef; }
    uint32_t GetNeeded() const { return m_needed; }
    void SetProgress(uint32_t collected, uint32_t needed, float fraction, uint32_t durationMs);

private:
    CObjectiveInlineText m_text;
    float m_fraction = 0.0f;
    const void* m_itemDef;
    uint32_t m_collected = 0;
    const void* m_speciesDef;
    uint32_t m_needed = 0;
    uint32_t m_endTime = 0;
};

// The shared record of the kinds that follow one agent's health.
class CObjectiveTracked {
public:
    const char16_t* GetText() const { return m_text.Get(); }
    const char16_t* GetSecondText() const { return m_secondText.Get(); }
    uint32_t GetCount() const { return m_count; }
    uint32_t GetAgentId() const { return m_agentId; }
    // The tracked character's health as a fraction of its maximum, else the
    // fraction the server sent.
    float GetHealthFraction() const;
    void SetCount(uint32_t count) { m_count = count; }
    void SetTracked(uint32_t agentId, float health) {
        m_agentId = agentId;
        m_health = health;
    }
    void ResetTracked() { SetTracked(0, 1.0f); }

protected:
    CObjectiveTracked(const char16_t* text, bool textOptional, const char16_t* secondText, bool secondOptional,
                      uint32_t flags);
    CObjectiveText m_text;
    CObjectiveText m_secondText;
    float m_health = 0.0f;
    uint32_t m_count = 0;
    uint32_t m_flags;
    uint32_t m_agentId = 0;
};

class CObjectiveKillCount final : public TObjectiveKind<EObjectiveKind::KILL_COUNT, OBJECTIVE_TYPE_KILL_COUNT>,
                                  public CObjectiveTracked {
public:
    CObjectiveKillCount(uint32_t id, const char16_t* text, const char16_t* secondText, uint32_t flags)
        : TObjectiveKind(id), CObjectiveTracked(text, false, secondText, true, flags) {}
    uint32_t IsFlagBit3Clear() const { return ObjFlagBit(m_flags, 3) ^ 1u; }
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    uint32_t GetFlagBit2() const { return ObjFlagBit(m_flags, 2); }
    uint32_t GetExtra() const { return m_extra; }
    void SetExtra(uint32_t extra) { m_extra = extra; }
    void Reset() override { ResetTracked(); }

private:
    uint32_t m_extra = 0;
};

class CObjectiveCounter final : public TObjectiveKind<EObjectiveKind::COUNTER, OBJECTIVE_TYPE_COUNTER> {
public:
    static constexpr uint32_t FLAG_SCALING = 1u << 3;
    static constexpr uint32_t FLAG_COUNTING_DOWN = 1u << 5;

    // A counter from start to target (the caller checked the pair), or a
    // scaling counter (start and target 0).
    CObjectiveCounter(uint32_t id, const char16_t* text, uint32_t flags, uint32_t target, uint32_t start,
                      uint32_t extra);
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    uint32_t GetFlagBit1() const { return ObjFlagBit(m_flags, 1); }
    uint32_t GetFlagBit4() const { return ObjFlagBit(m_flags, 4); }
    uint32_t GetFlagBit2() const { return ObjFlagBit(m_flags, 2); }
    bool IsScaling() const { return m_flags & FLAG_SCALING; }
    bool IsCountingDown() const { return m_flags & FLAG_COUNTING_DOWN; }
    const char16_t* GetText() const { return m_text.chars; }
    // A scaling counter has no count or target: 0 (reported).
    uint32_t GetCount() const;
    uint32_t GetExtra() const { return m_extra; }
    // Progress from start to target, in 0..1.
    float GetPercent() const;
    uint32_t GetTargetCount() const;
    uint32_t GetStartValue() const { return m_startValue; }
    // Kept as sent; false for a count outside start..target (the progress
    // reads as its nearest bound).
    bool SetCount(uint32_t count);
    // Kept as sent; false outside 0..1 or NaN (read as the nearest bound, NaN as 0).
    bool SetCountPercent(float percent);

private:
    CObjectiveInlineText m_text;
    uint32_t m_count;
    float m_countPercent = 0.0f;
    uint32_t m_extra;
    uint32_t m_flags;
    uint32_t m_startValue;
    uint32_t m_targetCount;
};

class CObjectiveCull final : public TObjectiveKind<EObjectiveKind::CULL, OBJECTIVE_TYPE_CULL> {
public:
    CObjectiveCull(uint32_t id, const char16_t* text, uint32_t flags, uint32_t target);
    uint32_t GetCount() const { return m_count; }
    const char16_t* GetText() const { return m_text.Get(); }
    uint32_t GetTarget() const { return m_target; }
    // count / target in 0..1; a target of 0 with a count above 0 is done.
    float GetPercent() const;
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    uint32_t GetFlagBit1() const { return ObjFlagBit(m_flags, 1); }
    uint32_t GetFlagBit2() const { return ObjFlagBit(m_flags, 2); }
    void SetCount(uint32_t count, uint32_t target) {
        m_count = count;
        m_target = target;
    }

private:
    uint32_t m_count = 0;
    CObjectiveText m_text;
    uint32_t m_flags;
    uint32_t m_target;
};

class CObjectiveEscort final : public TObjectiveKind<EObjectiveKind::ESCORT, OBJECTIVE_TYPE_ESCORT>,
                               public CObjectiveTracked {
public:
    CObjectiveEscort(uint32_t id, const char16_t* text, const char16_t* secondText, uint32_t flags,
                     uint32_t targetBase, uint32_t targetStep)
        : TObjectiveKind(id),
          CObjectiveTracked(text, false, secondText, true, flags),
          m_targetBase(targetBase),
          m_targetStep(targetStep) {}
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    // The base plus one step per scale band of the event's scale input.
    uint32_t GetTarget() const;
    void Reset() override { ResetTracked(); }

private:
    uint32_t m_targetBase;
    uint32_t m_targetStep;
};

class CObjectiveInteractWithGadget final
    : public TObjectiveKind<EObjectiveKind::INTERACT_WITH_GADGET, OBJECTIVE_TYPE_INTERACT_WITH_GADGET> {
public:
    CObjectiveInteractWithGadget(uint32_t id, uint32_t target, const char16_t* text) : TObjectiveKind(id), m_target(target) {
        m_text.Set(text);
    }
    uint32_t GetCount() const { return m_count; }
    const char16_t* GetText() const { return m_text.chars; }
    uint32_t GetTarget() const { return m_target; }
    void SetCount(uint32_t count) { m_count = count; }

private:
    CObjectiveInlineText m_text;
    uint32_t m_count = 0;
    uint32_t m_target;
};

class CObjectiveIntimidate final : public TObjectiveKind<EObjectiveKind::INTIMIDATE, OBJECTIVE_TYPE_INTIMIDATE>,
                                   public CObjectiveTracked {
public:
    CObjectiveIntimidate(uint32_t id, const char16_t* text, const char16_t* secondText, uint32_t flags,
                         uint32_t extra)
        : TObjectiveKind(id), CObjectiveTracked(text, true, secondText, false, flags), m_extra(extra) {}
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    uint32_t GetExtra() const { return m_extra; }
    void SetExtra(uint32_t extra) { m_extra = extra; }
    void Reset() override { ResetTracked(); }

private:
    uint32_t m_extra;
};

class CObjectiveIntimidateScaled final
    : public TObjectiveKind<EObjectiveKind::INTIMIDATE_SCALED, OBJECTIVE_TYPE_INTIMIDATE_SCALED> {
public:
    CObjectiveIntimidateScaled(uint32_t id, const char16_t* text, const char16_t* secondText, uint32_t flags);
    const char16_t* GetText() const { return m_text.Get(); }
    const char16_t* GetSecondText() const { return m_secondText.Get(); }
    float GetPercent() const { return m_percent; }
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    void SetPercent(float percent) { m_percent = percent; }

private:
    CObjectiveText m_text;
    CObjectiveText m_secondText;
    uint32_t m_flags;
    float m_percent = 0.0f;
};

// ---- Gadget, event-status, timer and WvW kinds ----

class CObjectiveDefendGadget final : public CObjective {
public:
    static constexpr EObjectiveKind KIND = EObjectiveKind::DEFEND_GADGET;
    CObjectiveDefendGadget(uint32_t id, uint32_t objectiveType, uint32_t extra, const char16_t* text,
                           const char16_t* secondText);
    uint32_t GetObjectiveType() const override { return m_objectiveType; }
    const char16_t* GetText() const { return m_text.chars; }
    const char16_t* GetSecondText() const { return m_secondText.chars; }
    uint32_t GetExtra() const { return m_extra; }
    uint32_t GetValueA() const { return m_valueA; }
    uint32_t GetValueB() const { return m_valueB; }
    uint32_t GetGadgetId() const { return m_gadgetId; }
    // The tracked gadget's health over its maximum (0 for a maximum of 0),
    // else the fraction the server sent.
    float GetHealthFraction() const;
    uint32_t IsType8Or9() const { return m_objectiveType == 8 || m_objectiveType == 9; }
    void SetValues(uint32_t a, uint32_t b) {
        m_valueA = a;
        m_valueB = b;
    }
    void SetTracked(uint32_t gadgetId, float health) {
        m_gadgetId = gadgetId;
        m_health = health;
    }
    void Reset() override { SetTracked(0, 1.0f); }

private:
    CObjectiveInlineText m_text;
    CObjectiveInlineText m_secondText;
    uint32_t m_extra;
    uint32_t m_valueA = 0;
    uint32_t m_gadgetId = 0;
    float m_health = 0.0f;
    uint32_t m_valueB = 0;
    uint32_t m_objectiveType;
};

class CObjectiveEventStatus final
    : public TObjectiveKind<EObjectiveKind::EVENT_STATUS, OBJECTIVE_TYPE_EVENT_STATUS> {
public:
    // The status of a key the server has not reported yet.
    static constexpr uint32_t STATUS_UNREPORTED = 3;
    static constexpr uint32_t BIT_FINALIZED = 1u << 0;

    CObjectiveEventStatus(uint32_t id, uint8_t flags, const char16_t* text);
    // Null when the text is empty.
    const char16_t* GetText() const { return m_text.chars[0] ? m_text.chars : nullptr; }
    unsigned GetStatusCount() const { return m_statuses.Count(); }
    unsigned CountStatus2() const { return CountStatus(2); }
    unsigned CountStatus1() const { return CountStatus(1); }
    // 0 for an index past the end (reported).
    uint32_t GetStatusKey(unsigned index) const;
    uint32_t GetStatus(unsigned index) const;
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    uint32_t GetFlagBit1() const { return ObjFlagBit(m_flags, 1); }
    bool IsFinalized() const { return m_eventStatusFlags & BIT_FINALIZED; }
    // True when the stored status changed (the caller notifies).
    bool SetStatus(uint32_t key, uint32_t status);
    // False when it was finalized already.
    bool Finalize();

private:
    unsigned CountStatus(uint32_t status) const;
    CObjectiveInlineText m_text;
    uint32_t m_flags;
    TSortedArray<uint32_t> m_statuses;
    uint32_t m_eventStatusFlags = 0;
};

class CObjectiveLink final : public TObjectiveKind<EObjectiveKind::LINK, OBJECTIVE_TYPE_LINK> {
public:
    CObjectiveLink(uint32_t id, const char16_t* text, uint8_t value) : TObjectiveKind(id), m_value(value) {
        m_text = text ? text : u"";
    }
    const char16_t* GetText() const { return m_text.Str(); }
    uint32_t GetValue() const { return m_value; }

private:
    TString<char16_t> m_text;
    uint32_t m_value;
};

class CObjectiveRepairGadgets final
    : public TObjectiveKind<EObjectiveKind::REPAIR_GADGETS, OBJECTIVE_TYPE_REPAIR_GADGETS> {
public:
    struct RepairGadget {
        uint32_t gadgetId;
        TString<char16_t> text;
        float value;
    };
    CObjectiveRepairGadgets(uint32_t id, uint32_t flags) : TObjectiveKind(id), m_flags(flags) {}
    // Null for an index past the end (reported).
    const RepairGadget* GetRepairGadget(unsigned index) const;
    unsigned GetRepairGadgetCount() const { return m_repairGadgets.Count(); }
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    // False (nothing changes) when the gadget is listed already.
    bool Add(uint32_t gadgetId, const char16_t* text, float value);
    // The last entry takes the removed one's place. False for an unknown gadget.
    bool Remove(uint32_t gadgetId);
    bool SetValue(uint32_t gadgetId, float value);
    void Reset() override { m_repairGadgets.Free(); }

private:
    int Find(uint32_t gadgetId) const;
    uint32_t m_flags;
    TArray<RepairGadget> m_repairGadgets{16};
};

class CObjectiveTimer final : public TObjectiveKind<EObjectiveKind::TIMER, OBJECTIVE_TYPE_TIMER> {
public:
    CObjectiveTimer(uint32_t id, uint32_t flags, uint32_t value, const char16_t* text);
    const char16_t* GetText() const { return m_text.Get(); }
    // Until the end time from now, or from the pause; 0 once passed.
    uint32_t GetTimeRemaining() const;
    uint32_t GetValue() const { return m_value; }
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    bool IsPaused() const { return m_paused; }
    void StartOrPause(uint32_t durationMs, bool pause);

private:
    CObjectiveKindTimer m_timer{this};
    CObjectiveText m_text;
    uint32_t m_flags;
    uint32_t m_pausedAt = 0;
    uint32_t m_endTime = 0;
    uint32_t m_value;
    // Paused at agent-world time 0 is still paused.
    bool m_paused = false;
};

class CObjectiveTimeRotation final
    : public TObjectiveKind<EObjectiveKind::TIME_ROTATION, OBJECTIVE_TYPE_TIME_ROTATION> {
public:
    CObjectiveTimeRotation(uint32_t id, uint32_t flags, uint32_t value, const char16_t* text);
    const char16_t* GetText() const { return m_text.Get(); }
    uint32_t GetTimeRemaining() const;
    uint32_t GetValue() const { return m_value; }
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    void Start(uint32_t durationMs);

private:
    CObjectiveKindTimer m_timer{this};
    CObjectiveText m_text;
    uint32_t m_flags;
    uint32_t m_endTime = 0;
    uint32_t m_value;
};

class CObjectiveTripwire final : public TObjectiveKind<EObjectiveKind::TRIPWIRE, OBJECTIVE_TYPE_TRIPWIRE> {
public:
    CObjectiveTripwire(uint32_t id, const char16_t* text, const char16_t* secondText, uint32_t flags,
                       uint32_t extra)
        : TObjectiveKind(id), m_flags(flags), m_extra(extra) {
        m_text.Set(text);
        m_secondText.Set(secondText);
    }
    const char16_t* GetText() const { return m_text.chars; }
    const char16_t* GetSecondText() const { return m_secondText.chars; }
    uint32_t GetValue() const { return m_value; }
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    uint32_t GetExtra() const { return m_extra; }
    void SetValue(uint32_t value) { m_value = value; }

private:
    CObjectiveInlineText m_text;
    CObjectiveInlineText m_secondText;
    uint32_t m_value = 0;
    uint32_t m_flags;
    uint32_t m_extra;
};

class CObjectiveUpgrade final : public TObjectiveKind<EObjectiveKind::UPGRADE, OBJECTIVE_TYPE_UPGRADE> {
public:
    CObjectiveUpgrade(uint32_t id, const char16_t* text) : TObjectiveKind(id) { m_text.Set(text, true); }
    // Until the timer fires; 0 when it is idle or has fired.
    uint32_t GetTimeRemaining() const { return m_timer.IsQueued() ? m_timer.GetRemaining() : 0; }
    const char16_t* GetText() const { return m_text.Get(); }
    void Start(uint32_t delayMs) { m_timer.StartIn(delayMs); }

private:
    CObjectiveKindTimer m_timer{this};
    CObjectiveText m_text;
};

class CObjectiveWvwHold final : public TObjectiveKind<EObjectiveKind::WVW_HOLD, OBJECTIVE_TYPE_WVW_HOLD> {
public:
    // objectiveDef: a WvW objective record, never null.
    CObjectiveWvwHold(uint32_t id, const void* objectiveDef, uint32_t a, uint32_t b)
        : TObjectiveKind(id), m_valueA(a), m_valueB(b), m_wvwObjectiveDef(objectiveDef) {}
    uint32_t GetValueB() const { return m_valueB; }
    uint32_t GetValueA() const { return m_valueA; }
    const void* GetWvwObjectiveDef() const { return m_wvwObjectiveDef; }
    void SetValues(uint32_t a, uint32_t b) {
        m_valueA = a;
        m_valueB = b;
    }

private:
    uint32_t m_valueA;
    uint32_t m_valueB;
    const void* m_wvwObjectiveDef;
};

class CObjectiveWvwOrbResetTimer final
    : public TObjectiveKind<EObjectiveKind::WVW_ORB_RESET_TIMER, OBJECTIVE_TYPE_WVW_ORB_RESET_TIMER> {
public:
    CObjectiveWvwOrbResetTimer(uint32_t id, uint32_t value, const char16_t* text) : TObjectiveKind(id), m_value(value) {
        m_text.Set(text, true);
    }
    const char16_t* GetText() const { return m_text.Get(); }
    uint32_t GetValue() const { return m_value; }
    void SetValue(uint32_t value) { m_value = value; }

private:
    uint32_t m_value;
    CObjectiveText m_text;
};

class CObjectiveWvwUpgrade final : public TObjectiveKind<EObjectiveKind::WVW_UPGRADE, OBJECTIVE_TYPE_WVW_UPGRADE> {
public:
    // Both records never null. Created idle: 0 ms remaining until the
    // first state.
    CObjectiveWvwUpgrade(uint32_t id, const void* objectiveDef, const void* upgradeLineDef, uint32_t remaining,
                         uint32_t durationMs, uint8_t tier, uint8_t flags)
        : TObjectiveKind(id),
          m_flags(flags),
          m_durationMs(durationMs),
          m_remaining(remaining),
          m_tier(tier),
          m_upgradeLineDef(upgradeLineDef),
          m_wvwObjectiveDef(objectiveDef) {}
    uint32_t GetTimeRemaining() const;
    uint32_t GetRemaining() const { return m_remaining; }
    const void* GetWvwObjectiveDef() const { return m_wvwObjectiveDef; }
    uint32_t GetTier() const { return m_tier; }
    const void* GetUpgradeLineDef() const { return m_upgradeLineDef; }
    uint32_t GetFlagBit0() const { return ObjFlagBit(m_flags, 0); }
    void SetState(uint32_t remaining, uint32_t durationMs, uint8_t tier);

private:
    CObjectiveKindTimer m_timer{this};
    uint32_t m_flags;
    uint32_t m_durationMs;
    uint32_t m_remaining;
    uint32_t m_endTime = 0;
    uint32_t m_tier;
    const void* m_upgradeLineDef;
    const void* m_wvwObjectiveDef;
};

}  // namespace ObjectiveClient
