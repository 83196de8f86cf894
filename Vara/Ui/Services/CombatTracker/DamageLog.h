#pragma once
// The hits the player's own character took recently, for the death
// breakdown: one entry per damaging health event of the combat tracker with
// its skill, attacker and amount. Entries go when the character is back at
// full health and, while it is alive, after 45 seconds; a death with entries
// tells the listeners, which read them oldest first.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"

namespace Ui {

class CDamageLog;

constexpr float DAMAGE_LOG_ENTRY_SECONDS = 45.0f;
// While the character is dead nothing ages; hits on it beyond this many
// push out the oldest.
constexpr unsigned DAMAGE_LOG_MAX_ENTRIES = 200;

class CDamageLogEntry {
public:
    float GetAge() const;
    int GetCount() const { return m_count; }
    float GetTotal() const { return m_total; }
    const void* GetSourceSkillDef() const { return m_skill; }
    int GetSourceIndex() const { return m_sourceIndex; }

private:
    friend class CDamageLog;
    TLink<CDamageLogEntry> m_link;
    const void* m_skill = nullptr;
    int m_sourceIndex = 0;
    int m_count = 0;
    float m_total = 0.0f;
    uint32_t m_time = 0;
};

class IDamageLogNotify {
public:
    virtual void OnDeathLogReady() {}

protected:
    ~IDamageLogNotify() = default;
};

class CDamageLog final : private ICombatTrackerNotify,
                         private CharClient::IContextNotify,
                         private CharClient::ICharacterNotify {
public:
    CDamageLog();
    ~CDamageLog();
    CDamageLog(const CDamageLog&) = delete;
    CDamageLog& operator=(const CDamageLog&) = delete;

    CDamageLogEntry* GetFirstEntry() const { return m_entries.Head(); }
    CDamageLogEntry* GetPrevEntry(const CDamageLogEntry* entry) const;
    CDamageLogEntry* GetNextEntry(const CDamageLogEntry* entry) const;
    CDamageLogEntry* GetLastEntry() const { return m_entries.Tail(); }
    const char16_t* GetSourceName(int sourceIndex) const;
    unsigned GetEntryCount() const;
    void Advance(float elapsed);
    void Clear();
    void EnterVara();
    void LeaveVara();
    void RegisterNotify(IDamageLogNotify* notify);
    void UnregisterNotify(IDamageLogNotify* notify);
    CharClient::CCharacter* GetBoundCharacter() const { return m_bound; }

private:
    struct Source {
        uint32_t agentId = 0;
        TArray<char16_t> name;
    };

    // ICombatTrackerNotify
    void OnEventAdded(CCombatTrackerEvent* event) override;
    void OnShutdown() override { LeaveVara(); }
    // CharClient::IContextNotify
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;
    // CharClient::ICharacterNotify
    void OnDied(CharClient::CCharacter* character, uint32_t previousLifeState) override;
    void OnDowned(CharClient::CCharacter* character, uint32_t previousLifeState) override;
    void OnCharacterDestroyed(CharClient::CCharacter*) override { LeaveVara(); }

    void Bind(CharClient::CCharacter* character);
    int FindSource(const CAgent* agent);
    void ReleaseUnreferencedSources();
    void FreeEntry(CDamageLogEntry* entry);
    bool AtFullHealth() const;

    TList<CDamageLogEntry> m_entries;
    TArray<Source*> m_sources;
    unsigned m_nextSource = 0;
    TArray<unsigned> m_freeSources;
    CharClient::CCharacter* m_bound = nullptr;
    bool m_registered = false;
    bool m_downedLatch = false;
    TTagList<IDamageLogNotify> m_notifier;
};

CDamageLog* DamageLogGet();

}  // namespace Ui
