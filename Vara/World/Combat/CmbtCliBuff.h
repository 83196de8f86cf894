#pragma once
// The buffs of one combatant as the game server reports them (boons,
// conditions and other timed effects, each an application of a buff skill),
// the status keys they hold and the server's value list, and the events
// that the combatant's listeners hear of them.
//
// A buff manager belongs to one combatant (a character, or a combat gadget)
// and is its combat handle; the combatant hands it back with
// GetCombatHandle. Everything runs on the client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/World/Combat/CombatBuff.h"

class CAgent;

namespace CombatClient {

// Flags of a buff record.
constexpr uint32_t CMBT_BUFF_FLAG_HIDE_ON_HOSTILE = 0x40;
constexpr uint32_t CMBT_BUFF_FLAG_SELF_ONLY = 0x80;
// Status keys: 59 counts towards none; a non-condition buff on key 10
// turns off every key that only conditions hold.
constexpr uint32_t CMBT_STATUS_KEY_NONE = 59;
constexpr uint32_t CMBT_STATUS_KEY_SUPPRESSOR = 10;
constexpr uint32_t CMBT_BUFF_CATEGORY_CONDITION = 2;
// The guild's effects on its members, and the world-versus-world effects:
// the buff bar leaves them to the guild and WvW buttons' tooltips.
constexpr uint32_t CMBT_BUFF_CATEGORY_GUILD = 5;
constexpr uint32_t CMBT_BUFF_CATEGORY_WVW = 14;
// Attitudes toward the controlled character; 4: none reported yet.
constexpr uint32_t CMBT_ATTITUDE_HOSTILE = 1;
constexpr uint32_t CMBT_ATTITUDE_UNKNOWN = 4;

class CBuffManager;

// The fields of a skill's buff block.
struct BuffRecord {
    uint32_t flags = 0;
    uint32_t statusKey = CMBT_STATUS_KEY_NONE;
    uint32_t category = 0;
    uint32_t stacking = 0;
};

// The buff block of a skill record (a content record of type 47), or false
// when the skill names none.
bool CmbtSkillGetBuff(const void* skillDef, BuffRecord* buff);
// The text field of the buff block's first description entry, or null when
// the skill names no buff or its buff has no description (text id 0).
const uint32_t* CmbtSkillGetBuffDescription(const void* skillDef);
// The skill record's id (its data id); 0 for none.
uint32_t CmbtSkillGetId(const void* skillDef);
// The buff block's modifiers, and one of them (false past the count).
unsigned CmbtSkillGetModifierCount(const void* skillDef);
bool CmbtSkillGetModifier(const void* skillDef, unsigned index, BuffModifier* modifier);

}  // namespace CombatClient

// What listeners receive of a buff: valid until the removal event for it
// has returned.
struct CombatClient::BuffData {
    const void* skillDef = nullptr;
    uint32_t buffId = 0;
    CBuffManager* manager = nullptr;
    // The agent that applied it, held weakly by id (0: none).
    uint32_t sourceAgentId = 0;
    uint32_t duration = 0;
    // TimeGetMs at the application, again at the activation.
    uint32_t applyTime = 0;
    uint32_t inputByte = 0;
    uint32_t isActive = 0;

    // The source agent while it is in the world, else null.
    CAgent* GetSourceAgent() const;
    // applyTime + duration - now, 0 once passed.
    uint32_t GetTimeLeft(uint32_t now) const;
};

// The combat handle of a combatant is its buff manager.
struct CombatClient::CombatHandle {};

namespace CombatClient {

class CBuffInstance final : public IBuffSource {
public:
    CBuffInstance(const void* skillDef, const BuffRecord& buff, const BuffData& data);

    const BuffData& GetData() const { return m_data; }
    const BuffRecord& GetBuff() const { return m_buff; }
    uint32_t GetSkillId() const { return m_skillId; }

    uint32_t GetInputByte() const override { return m_data.inputByte; }
    uint32_t GetSourceLevel() const override;
    uint32_t GetTargetLevel() const override;
    float GetTargetVectorLength() const override;
    uint32_t GetSourceStat7() const override;
    uint32_t GetSourceStat6() const override;
    uint32_t GetSourceStat1() const override;
    uint32_t GetActive() const override { return m_data.isActive; }

private:
    friend class CBuffManager;
    ICombatant* Source() const;
    ICombatant* Target() const;

    uint32_t m_skillId;
    BuffRecord m_buff;
    BuffData m_data;
    // The chain of the skill's buffs in the manager's skill index, oldest first.
    CBuffInstance* m_prevOfSkill = nullptr;
    CBuffInstance* m_nextOfSkill = nullptr;
};

struct BuffStatusKey {
    uint32_t key = 0;
    uint32_t totalCount = 0;      // buffs holding the key
    uint32_t conditionCount = 0;  // of them, conditions
};

struct CombatValueEntry {
    int32_t key = 0;
    float value = 0.0f;
    uint32_t group = 0;
};

class CBuffManager final : public CombatHandle, public ICombatantNotify, public IBuffScaling {
public:
    // Registers as a listener of the combatant.
    explicit CBuffManager(ICombatant* combatant);
    // Leaves the combatant (while it has one) and frees every buff without
    // telling anyone.
    ~CBuffManager();
    CBuffManager(const CBuffManager&) = delete;
    CBuffManager& operator=(const CBuffManager&) = delete;

    uint32_t CombatSpawnScalingQuery() const override { return 0; }
    // A modifier with a buff made of these three (active); and with the
    // buff of the id (a missing id is the caller's mistake: 0).
    float EvaluateModifier(const BuffModifier& modifier, ICombatant* source, ICombatant* target,
                           uint32_t inputByte) const;
    float EvaluateBuffModifier(const BuffModifier& modifier, uint32_t buffId) const;
    // The sum of the value-list entries of the key (0 for none).
    float SumValues(int32_t key) const;
    // Steps the cursor (start at 0) to the next buff that listeners see.
    const BuffData* NextVisibleBuff(unsigned* cursor) const;
    unsigned CountBuffsOfSkill(const void* skillDef) const;
    bool HasBuffOfSkill(const void* skillDef) const { return CountBuffsOfSkill(skillDef) != 0; }
    CBuffInstance* GetBuff(uint32_t buffId) const;
    unsigned GetBuffCount() const { return m_buffs.Count(); }
    bool IsStatusKeyOn(uint32_t key) const;
    // The distinct skills among the buffs of the category.
    unsigned CountSkillsOfCategory(uint32_t category) const;
    ICombatant* GetCombatant() const { return m_combatant; }
    uint32_t GetAttitude() const { return m_attitude; }
    const TArray<CombatValueEntry>& GetValues() const { return m_values; }

    // ---- The server's changes (the combat messages) ----
    // A buff id already present replaces that buff (its removal is told
    // first): the server's latest word wins.
    void AddBuff(uint32_t sourceAgentId, const void* skillDef, const BuffRecord& buff, uint32_t buffId,
                 uint32_t duration, uint8_t inputByte, uint8_t active);
    // Ids that name no buff, and skills no buff carries, are ignored.
    void ActivateBuff(uint32_t buffId);
    void UpdateBuffDuration(uint32_t buffId, uint32_t duration);
    void RemoveBuff(uint32_t buffId);
    void RemoveBuffsOfSkill(uint32_t skillId);
    // Inserts each entry (its group set to the given one) before the
    // entries of an equal or greater key.
    void AddValues(uint32_t group, const CombatValueEntry* entries, unsigned count);
    void RemoveValueGroup(uint32_t group);

    // ---- As a listener of its combatant ----
    void OnCombatantAttitudeChanged(uint32_t attitude) override;
    void OnCombatantDestroyed(ICombatant* combatant) override;

private:
    bool IsHidden(const BuffRecord& buff) const;
    bool StatusKeyAdd(const BuffRecord& buff);
    bool StatusKeyRemove(const BuffRecord& buff);
    // Tells every key held only by conditions that key 10 went on or off.
    void NotifyConditionKeys(uint32_t event);
    void NotifyBuff(uint32_t event, const BuffData& data) const;
    void NotifyKey(uint32_t event, uint32_t key) const;
    void LinkSkill(CBuffInstance* instance);
    void UnlinkSkill(CBuffInstance* instance);
    void RemoveInstance(CBuffInstance* instance);
    // The first value-list position whose key is not below the key.
    unsigned FirstValueNotBelow(int32_t key) const;

    TDictionary<uint32_t, CBuffInstance*> m_buffs;
    // The first (oldest) buff of each skill id.
    TDictionary<uint32_t, CBuffInstance*> m_bySkill;
    TDictionary<uint32_t, BuffStatusKey> m_statusKeys;
    TArray<CombatValueEntry> m_values;
    ICombatant* m_combatant;
    uint32_t m_attitude = CMBT_ATTITUDE_UNKNOWN;
};

}  // namespace CombatClient
