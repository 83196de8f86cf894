#pragma once
// The combat log of the character context, which turns gains of the
// controlled character into coded text lines that reach the chat 200 ms
// later, and the play-time tracker of a player, which keeps a server-given
// play time running in seconds.
//
// The chat context is a seam: lines go to the installed chat sink (none:
// they are dropped when due).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Agent/AgTimer.h"

class CAgent;

namespace CharClient {

// Receives each combat-log line when it is due (line kind 1).
using ChatLineSink = void (*)(uint32_t kind, const char16_t* codedText);
void CombatLogSetChatSink(ChatLineSink sink);

// The coded name text of a skill record (null: none); the skill content
// module installs it.
using SkillNameQuery = const char16_t* (*)(const void* skill);
void CombatLogSetSkillNameQuery(SkillNameQuery query);

class CCombatLog {
public:
    CCombatLog() = default;
    ~CCombatLog();
    CCombatLog(const CCombatLog&) = delete;
    CCombatLog& operator=(const CCombatLog&) = delete;

    // The line goes to the chat after delayMs of agent-world time.
    void AddLine(uint32_t delayMs, const char16_t* codedText);
    // For the controlled agent only: a positive gain writes a line.
    void LogGain(const CAgent* agent, uint32_t oldValue, uint32_t newValue, uint32_t bonus);
    void LogWvwPoints(const CAgent* agent, uint32_t points);
    // A skill's effect of value from source on target: a line when the
    // controlled agent is either of them and the skill has a name text.
    void LogSkillEvent(const CAgent* target, const CAgent* source, uint32_t value, const void* skill);
    unsigned GetPendingCount() const { return m_pending.Count(); }
    void Clear();

    static constexpr uint32_t LINE_DELAY_MS = 200;

private:
    class CEntry;
    friend class CEntry;
    void Fire(CEntry* entry);

    TArray<CEntry*> m_pending;
    uint32_t m_sequence = 0;
};

// Play time in seconds; states 0 (below 10800 s), 1 (below 18000 s), 2.
class CPlayTime {
public:
    // (0xffffffff, 0xffffffff) stops it; otherwise it runs from seconds,
    // with the reference time offset seconds from now.
    void SetPlayTime(uint32_t seconds, uint32_t offsetSeconds);
    void Refresh();
    bool IsActive() const { return m_active; }
    uint32_t GetPlayTimeState() const;
    uint32_t GetPlayTime() const;

private:
    uint32_t m_base = 0;
    bool m_active = false;
    uint32_t m_reference = 0;
};

}  // namespace CharClient
