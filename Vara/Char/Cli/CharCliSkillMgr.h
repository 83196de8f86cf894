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
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"

// The skills a profession definition (after its lines) and a race
// definition (at the list fields) offer for purchase: counted 16-byte
// entries of the skill's slot, its cost, its tier and a fourth value.
namespace CharSkillMgrSchema {
constexpr uint32_t PROFESSION_SKILLS = 120;                          // slot: entries
constexpr uint32_t PROFESSION_SKILL_COUNT = PROFESSION_SKILLS + 4;   // u32
constexpr uint32_t PROFESSION_RECORD_BYTES = PROFESSION_SKILL_COUNT + 4;
constexpr uint32_t RACE_SKILLS = 36;                                 // slot: entries
constexpr uint32_t RACE_SKILL_COUNT = RACE_SKILLS + 4;               // u32
constexpr uint32_t RACE_RECORD_BYTES = RACE_SKILL_COUNT + 4;
constexpr uint32_t ENTRY_SKILL = 0;   // slot: skill
constexpr uint32_t ENTRY_COST = 4;    // u32
constexpr uint32_t ENTRY_TIER = 8;    // u32, 1-4
constexpr uint32_t ENTRY_VALUE = 12;  // u32
constexpr uint32_t ENTRY_BYTES = 16;
}  // namespace CharSkillMgrSchema

namespace CharClient {

struct CharMapPoint;
class CPlayer;
class CSkillMgr;

// Skill tiers 1-4; GetOpenTier answers 5 when all four are complete.
constexpr uint32_t CHAR_SKILL_TIERS = 4;
// The skills each tier asks to have bought before the next opens, by the
// palette slot value of the skills (0, 2 and 15; configuration entries 558,
// 559 and 560), read from the configuration table (ContentConfig). These
// values stand in for an entry the table lacks, or while no table is
// installed; by default no tier asks for any (every tier is open). Negative
// values count as 0.
void CharSkillSetTierRequirements(int32_t value0, int32_t value2, int32_t value15);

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
    // 1 when provided; else progress over the level-scaled value of the slot
    // type (6-9), at most 1; 0 when that value is 0.
    float GetSkillUnlockFraction(const void* skill, uint32_t slotType) const;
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

    // ---- Purchases by profession and race, in tiers ----
    // The next offered skill, from the cursor (running over the profession's
    // entries, then the race's; left past the entry returned), whose own
    // palette has a slot entry of the owner's profession with the palette
    // slot value listing it, on a candidate that fits the owner's weapons.
    bool NextPurchasableSkill(uint32_t paletteSlotValue, const void** entry, const void** palette,
                              unsigned* cursor) const;
    // Unlearned and offered for palette slot value 2, 15 or 0.
    bool CanPurchaseSkill(const void* skill) const;
    uint32_t GetTotalSkillPoints() const;
    uint32_t CountPurchasedInTier(uint32_t paletteSlotValue, uint32_t tier) const;
    uint32_t GetOpenTier(uint32_t paletteSlotValue) const;
    uint32_t GetTierRequirement(uint32_t paletteSlotValue, uint32_t tier) const;
    bool IsTierLocked(uint32_t paletteSlotValue, const void* skill) const;

    // ---- Skill challenges (the context's challenge points) ----
    // The point's value; -1 when the challenge has no point.
    int32_t GetChallengeValue(const Guid& challenge) const;
    bool IsChallengeKnown(const Guid& challenge) const;
    bool IsChallengeCompleted(const Guid& challenge) const;
    // Challenges of a layout map, or of every layout map of the world set
    // (null), each counted once; true when all are completed.
    bool CountChallenges(const void* layoutMap, uint32_t* completed, uint32_t* total) const;

    // ---- Requests ----
    // Request 143 for a skill CanPurchaseSkill allows; any other skill is
    // logged and refused (false, nothing sent).
    bool PurchaseSkill(const void* skill);
    // Request 144, unless the slot's skill recharges, the slot's skill order
    // runs, or the character is transformed (an error line instead).
    bool RequestEquipSkill(const void* skill, uint32_t slot, uint32_t locale);
    // The same with the controlled character's locale.
    bool RequestEquipSkillHere(const void* skill, uint32_t slot);

    // ---- Listeners ----
    bool RegisterNotify(ISkillMgrNotify* handler);
    bool UnregisterNotify(ISkillMgrNotify* handler);

private:
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, this, args...);
    }
    void RebuildOwnerSkillbar() const;
    bool IsPointCompleted(const CharMapPoint* point) const;
    void CountMapChallenges(const void* layoutMap, TDictionary<Guid, bool>* seen, uint32_t* completed,
                            uint32_t* total) const;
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
