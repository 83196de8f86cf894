#pragma once
// The skill manager of a player: the skills it has learned (by content id),
// its progress toward skills not learned yet, its skill points, and the
// skills placed in the five standard skill-bar slots on land and in water.
// Messages 440 to 448 fill it; the skill panels read it and listen through
// ISkillMgrNotify. It works on the player's owned character (its skill bar
// rebuilds when a learned skill or a standard slot changes) and sends its
// requests for the player's controlled character.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

class CPlayer;
class CSkillMgr;

constexpr uint32_t CHAR_SKILLBAR_SLOT_STANDARD_FIRST = 0;
constexpr uint32_t CHAR_SKILLBAR_SLOT_STANDARD_LAST = 4;
constexpr uint32_t CHAR_SKILLBAR_STANDARD_SLOTS = 5;
// Skill content ids are 22-bit: the learned bits never grow past them.
constexpr uint32_t CHAR_SKILL_ID_LIMIT = 1u << 22;
// Text ids of the refused equip requests.
constexpr uint32_t SKILLMGR_TEXT_RECHARGING = 48175;
constexpr uint32_t SKILLMGR_TEXT_ORDER_RUNNING = 301782;
constexpr uint32_t SKILLMGR_TEXT_TRANSFORMED = 301783;

class ISkillMgrNotify {
public:
    virtual void OnChallengeChanged(const Guid& challenge, const void* record) { (void)challenge, (void)record; }
    virtual void OnSkillProgressChanged(CSkillMgr*, const void* skill, uint32_t previous) {
        (void)skill, (void)previous;
    }
    virtual void OnSkillUnlearned(CSkillMgr*, const void* skill) { (void)skill; }
    virtual void OnSkillPointsChanged(CSkillMgr*, uint32_t points) { (void)points; }
    virtual void OnSkillPurchaseRequested(CSkillMgr*, const void* skill) { (void)skill; }
    virtual void OnSkillLearned(CSkillMgr*, const void* skill, uint32_t removedProgress, bool a, bool b) {
        (void)skill, (void)removedProgress, (void)a, (void)b;
    }
    // The manager goes away: listeners unregister here.
    virtual void OnSkillMgrDestroyed(CSkillMgr*) {}

protected:
    ~ISkillMgrNotify() = default;
};

class CSkillMgr {
public:
    explicit CSkillMgr(CPlayer* player) : m_player(player) {}
    ~CSkillMgr();
    CSkillMgr(const CSkillMgr&) = delete;
    CSkillMgr& operator=(const CSkillMgr&) = delete;

    // ---- Queries ----
    bool IsSkillUnlearned(const void* skill) const;
    // Learned, or every skill counts as learned (a map of another game mode).
    bool HasSkill(const void* skill) const;
    // Given by the owner's equipped weapons or gathering tools, else HasSkill.
    bool IsSkillProvided(const void* skill) const;
    uint32_t GetSkillPoints() const { return m_points; }
    uint32_t GetSecondPointValue() const { return m_secondValue; }
    // Progress toward an unlearned skill; 0 when none is stored.
    uint32_t GetSkillProgress(const void* skill) const;
    // The skill id of a standard slot (0-4) for the locale (1: in water).
    uint32_t GetStandardSlotSkill(uint32_t slot, uint32_t locale) const;
    const void* GetStandardSlotSkillDef(uint32_t slot, uint32_t locale) const;

    // ---- Messages 440 to 448 ----
    void SetSkillPoints(uint32_t points, uint32_t secondValue);
    void NotifyChallenge(const Guid& challenge);
    // False for a skill id beyond the learned bits' limit.
    bool MarkSkillLearned(const void* skill);
    void ResetSkills();
    void SetSkillProgress(const void* skill, uint32_t progress);
    void UnlearnSkill(const void* skill);
    // False (nothing stored) for a slot outside 0-4.
    bool SetStandardSlotSkill(const void* skill, uint32_t slot, uint32_t locale);
    bool LearnSkill(const void* skill, bool a, bool b);

    // ---- Requests ----
    // Request 143 for an unlearned skill; false when refused.
    bool PurchaseSkill(const void* skill);
    // Request 144, unless the slot's skill recharges, the slot's skill order
    // runs, or the character is transformed (an error line instead).
    bool RequestEquipSkill(const void* skill, uint32_t slot, uint32_t locale);

    // ---- Listeners ----
    bool RegisterNotify(ISkillMgrNotify* handler);
    bool UnregisterNotify(ISkillMgrNotify* handler);

private:
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, this, args...);
    }
    void RebuildOwnerSkillbar() const;
    int FindProgress(uint32_t skillId) const;
    uint32_t TakeProgress(uint32_t skillId);

    struct Progress {
        uint32_t skillId;
        uint32_t value;
    };

    CPlayer* m_player;
    TBitArray m_learned{8};
    TArray<Progress> m_progress{8};
    uint32_t m_points = 0;
    uint32_t m_secondValue = 0;
    uint32_t m_land[CHAR_SKILLBAR_STANDARD_SLOTS] = {};
    uint32_t m_water[CHAR_SKILLBAR_STANDARD_SLOTS] = {};
    TTagList<ISkillMgrNotify> m_notifier;
};

}  // namespace CharClient
