// The buff manager: buffs by id, their skill index and status keys, the
// value list, and the buff events to the combatant.

#include "Vara/World/Combat/CmbtCliBuff.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Combat/CombatGeometry.h"
#include "Vara/World/Frame/WldContent.h"
#include "Vara/World/Frame/WldContext.h"

namespace CombatClient {

namespace {

// Keeps the buffs on one combatant and sends their changes through it. The id table owns the buff
// instances, a second table chains the same instances by skill id, and a third counts the buffs
// that hold each status key. AddBuff and RemoveInstance keep the three in step, sending buff
// events for visible buffs and key events when a key switches. Modifiers read their inputs through
// IBuffSource, from a held buff or a temporary one. A separate value list, sorted by key, is
// summed by key and removed by group.
constexpr uint32_t EVENT_BUFF_ACTIVATED = 3;
constexpr uint32_t EVENT_BUFF_ADDED = 4;
constexpr uint32_t EVENT_BUFF_UPDATED = 5;
constexpr uint32_t EVENT_BUFF_REMOVED = 6;
// The two key events carry a status key and go through ForwardEvent; the four above carry a
// BuffData and go through ForwardBuffEvent.
constexpr uint32_t EVENT_STATUS_KEY_ON = 7;
constexpr uint32_t EVENT_STATUS_KEY_OFF = 8;

const void* SkillBuffBlock(const void* skillDef) {
    return skillDef ? CharClient::ProgressContentSlot(skillDef, CombatSchema::SKILL_BUFF, CombatSchema::BUFF_BYTES)
                    : nullptr;
}

// Copies the bits instead of converting the number: a stored 0x3F800000 reads as 1.0, not as
// 1065353216. The memcpy avoids the undefined behaviour of reading an integer through a float
// pointer.
float FloatAt(const void* record, uint32_t offset) {
    const uint32_t bits = CharClient::ProgressContentU32(record, offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A combatant's answer; 0 without a combatant.
uint32_t Ask(const ICombatant* combatant, uint32_t (ICombatant::*get)() const) {
    return combatant ? (combatant->*get)() : 0;
}
float TargetVectorLength(const ICombatant* target) { return CombatAgentVectorLength(target ? target->GetAgent() : nullptr); }

// A temporary buff made of a source, a target and an input byte.
class CTemporarySource final : public IBuffSource {
public:
    // The combatants are only borrowed, so the object must not outlive them; EvaluateModifier
    // keeps it on the stack for a single evaluation.
    CTemporarySource(ICombatant* source, ICombatant* target, uint32_t inputByte)
        : m_source(source), m_target(target), m_inputByte(inputByte) {}
    uint32_t GetInputByte() const override { return m_inputByte; }
    uint32_t GetSourceLevel() const override { return Ask(m_source, &ICombatant::GetLevel); }
    uint32_t GetTargetLevel() const override { return Ask(m_target, &ICombatant::GetLevel); }
    float GetTargetVectorLength() const override { return TargetVectorLength(m_target); }
    uint32_t GetSourceStat7() const override { return Ask(m_source, &ICombatant::GetStat7); }
    uint32_t GetSourceStat6() const override { return Ask(m_source, &ICombatant::GetStat6); }
    uint32_t GetSourceStat1() const override { return Ask(m_source, &ICombatant::GetStat1); }
    uint32_t GetActive() const override { return 1; }

private:
    ICombatant* m_source;
    ICombatant* m_target;
    uint32_t m_inputByte;
};

// Stands in for a missing buff: every input reads 0.
class CNoSource final : public IBuffSource {
public:
    uint32_t GetInputByte() const override { return 0; }
    uint32_t GetSourceLevel() const override { return 0; }
    uint32_t GetTargetLevel() const override { return 0; }
    float GetTargetVectorLength() const override { return 0.0f; }
    uint32_t GetSourceStat7() const override { return 0; }
    uint32_t GetSourceStat6() const override { return 0; }
    uint32_t GetSourceStat1() const override { return 0; }
    uint32_t GetActive() const override { return 0; }
};

}  // namespace

// ---- Skill records ----

bool CmbtSkillGetBuff(const void* skillDef, BuffRecord* buff) {
    // On false the caller's record is left untouched, so its fields may be read only after true.
    const void* block = SkillBuffBlock(skillDef);
    if (!block)
        return false;
    buff->flags = CharClient::ProgressContentU32(block, CombatSchema::BUFF_FLAGS);
    buff->statusKey = CharClient::ProgressContentU32(block, CombatSchema::BUFF_STATUS_KEY);
    buff->category = CharClient::ProgressContentU32(block, CombatSchema::BUFF_CATEGORY);
    buff->stacking = CharClient::ProgressContentU32(block, CombatSchema::BUFF_STACKING);
    return true;
}

const uint32_t* CmbtSkillGetBuffDescription(const void* skillDef) {
    const void* block = SkillBuffBlock(skillDef);
    if (!block || WldContentListCount(block, CombatSchema::BUFF_DESCRIPTION_COUNT) == 0)
        return nullptr;
    const auto* entry = static_cast<const uint32_t*>(
        WldContentListEntry(block, CombatSchema::BUFF_DESCRIPTIONS, 0, CombatSchema::BUFF_DESCRIPTION_BYTES));
    // An entry whose first word is 0 counts as no description, the same as an empty list.
    return entry && CharClient::ProgressContentU32(entry, 0) != 0 ? entry : nullptr;
}

uint32_t CmbtSkillGetId(const void* skillDef) {
    return skillDef ? CharClient::ProgressContentU32(skillDef, ContentSchema::RECORD_DATA_ID) : 0;
}

unsigned CmbtSkillGetModifierCount(const void* skillDef) {
    const void* block = SkillBuffBlock(skillDef);
    return block ? WldContentListCount(block, CombatSchema::BUFF_MODIFIER_COUNT) : 0;
}

bool CmbtSkillGetModifier(const void* skillDef, unsigned index, BuffModifier* modifier) {
    const void* block = SkillBuffBlock(skillDef);
    // Valid indexes run from 0 to the count less one. As with CmbtSkillGetBuff, modifier is
    // written only when the result is true.
    if (!block || index >= CmbtSkillGetModifierCount(skillDef))
        return false;
    const void* entry = WldContentListEntry(block, CombatSchema::BUFF_MODIFIERS, index, CombatSchema::MODIFIER_BYTES);
    if (!entry)
        return false;
    modifier->formulaType = CharClient::ProgressContentU32(entry, CombatSchema::MODIFIER_FORMULA);
    modifier->base = FloatAt(entry, CombatSchema::MODIFIER_BASE);
    modifier->coefficient1 = FloatAt(entry, CombatSchema::MODIFIER_COEFF1);
    modifier->coefficient2 = FloatAt(entry, CombatSchema::MODIFIER_COEFF2);
    modifier->evalType = CharClient::ProgressContentU32(entry, CombatSchema::MODIFIER_EVAL_TYPE);
    modifier->flags = CharClient::ProgressContentU32(entry, CombatSchema::MODIFIER_FLAGS);
    modifier->skillFilter = CharClient::ProgressContentSlot(entry, CombatSchema::MODIFIER_SKILL_FILTER,
                                                                ContentSchema::SKILL_RECORD_BYTES);
    modifier->context = CharClient::ProgressContentU32(entry, CombatSchema::MODIFIER_CONTEXT);
    return true;
}

// ---- BuffData ----

CAgent* BuffData::GetSourceAgent() const { return sourceAgentId ? AgentGet(sourceAgentId) : nullptr; }

// Works across the wrap of the 32-bit millisecond clock, because the signed difference is tested
// rather than end against now. With applyTime 0xFFFFFF00 and duration 0x200, end wraps to 0x100;
// at now 0xFFFFFFF0 the difference is 0x110, so 272 ms are left. A plain end > now would call that
// buff expired. This holds while the remaining time is below 2^31 ms, about 24 days.
uint32_t BuffData::GetTimeLeft(uint32_t now) const {
    const uint32_t end = applyTime + duration;
    return static_cast<int32_t>(end - now) > 0 ? end - now : 0;
}

// ---- CBuffInstance ----

CBuffInstance::CBuffInstance(const void* skillDef, const BuffRecord& buff, const BuffData& data)
    : m_skillId(CmbtSkillGetId(skillDef)), m_buff(buff), m_data(data) {}

// Looked up again by agent id on each call instead of keeping a pointer, so a source that can no
// longer be found gives null and its level and stats read 0 through Ask.
ICombatant* CBuffInstance::Source() const {
    CAgent* agent = m_data.GetSourceAgent();
    CContext* context = CombatClientContext();
    return agent && context ? context->FindCombatant(agent) : nullptr;
}

ICombatant* CBuffInstance::Target() const { return m_data.manager ? m_data.manager->GetCombatant() : nullptr; }

uint32_t CBuffInstance::GetSourceLevel() const { return Ask(Source(), &ICombatant::GetLevel); }
uint32_t CBuffInstance::GetTargetLevel() const { return Ask(Target(), &ICombatant::GetLevel); }
float CBuffInstance::GetTargetVectorLength() const { return TargetVectorLength(Target()); }
uint32_t CBuffInstance::GetSourceStat7() const { return Ask(Source(), &ICombatant::GetStat7); }
uint32_t CBuffInstance::GetSourceStat6() const { return Ask(Source(), &ICombatant::GetStat6); }
uint32_t CBuffInstance::GetSourceStat1() const { return Ask(Source(), &ICombatant::GetStat1); }

// ---- CBuffManager ----

CBuffManager::CBuffManager(ICombatant* combatant) : m_combatant(combatant) {
    ASSERTMSG(combatant, "combatant");
    if (m_combatant)
        m_combatant->AddCombatantNotify(this);
}

// Deletes the instances through m_buffs alone, since m_bySkill points at the same ones and
// deleting through it as well would free them twice. No removal events are sent for buffs still
// held.
CBuffManager::~CBuffManager() {
    if (m_combatant)
        m_combatant->RemoveCombatantNotify(this);
    for (auto& entry : m_buffs)
        MemDelete(entry.value);
    m_buffs.Clear();
    m_bySkill.Clear();
    m_statusKeys.Clear();
    m_buffs.Free();
    m_bySkill.Free();
    m_statusKeys.Free();
    m_values.Free();
}

// Answers what a modifier would give for a source and target without any buff being held: the
// temporary source supplies the inputs and reports itself active.
float CBuffManager::EvaluateModifier(const BuffModifier& modifier, ICombatant* source, ICombatant* target,
                                     uint32_t inputByte) const {
    const CTemporarySource buff(source, target, inputByte);
    return CombatBuffModifierEvaluate(&modifier, &buff, this);
}

float CBuffManager::EvaluateBuffModifier(const BuffModifier& modifier, uint32_t buffId) const {
    const CBuffInstance* instance = GetBuff(buffId);
    ASSERTMSG(instance, "buff");
    if (instance)
        return CombatBuffModifierEvaluate(&modifier, instance, this);
    // A missing buff asserts but still yields a number: the modifier is evaluated with every
    // input, the active flag included, at 0.
    const CNoSource none;
    return CombatBuffModifierEvaluate(&modifier, &none, this);
}

// Binary search for the first entry whose key is at least key, or Count() when there is none; it
// relies on m_values being sorted by key. With keys 2, 5, 5, 9 a search for 5 probes index 2, then
// 1, then 0 and returns 1, the first of the equal keys; a search for 10 returns 4.
unsigned CBuffManager::FirstValueNotBelow(int32_t key) const {
    unsigned at = 0;
    unsigned hi = m_values.Count();
    while (at < hi) {
        const unsigned mid = at + (hi - at) / 2;
        if (m_values[mid].key < key)
            at = mid + 1;
        else
            hi = mid;
    }
    return at;
}

// Equal keys lie side by side, so the sum starts at the first one and stops at the first different
// key. A key that is not in the list gives 0.
float CBuffManager::SumValues(int32_t key) const {
    unsigned at = FirstValueNotBelow(key);
    float sum = 0.0f;
    for (; at < m_values.Count() && m_values[at].key == key; ++at)
        sum += m_values[at].value;
    return sum;
}

// The cursor is a slot index in the table of m_buffs, not a buff id or a count of buffs seen. The
// pointer returned leads into the instance and is good only until that buff is removed.
const BuffData* CBuffManager::NextVisibleBuff(unsigned* cursor) const {
    ASSERTMSG(cursor, "cursor");
    if (!cursor)
        return nullptr;
    for (; *cursor < m_buffs.Capacity(); ++*cursor) {
        if (!m_buffs.IsUsed(*cursor))
            continue;
        const CBuffInstance* instance = m_buffs.At(*cursor).value;
        if (!IsHidden(instance->m_buff)) {
            // Moved past the slot before returning; otherwise the next call would return the same
            // buff again.
            ++*cursor;
            return &instance->m_data;
        }
    }
    return nullptr;
}

unsigned CBuffManager::CountBuffsOfSkill(const void* skillDef) const {
    const CBuffInstance* const* first = skillDef ? m_bySkill.Get(CmbtSkillGetId(skillDef)) : nullptr;
    unsigned count = 0;
    // The chain is keyed by skill id, so the record pointer is compared as well: instances that
    // share the id but were added with another record are not counted.
    for (const CBuffInstance* at = first ? *first : nullptr; at; at = at->m_nextOfSkill)
        count += at->m_data.skillDef == skillDef;
    return count;
}

CBuffInstance* CBuffManager::GetBuff(uint32_t buffId) const {
    CBuffInstance* const* instance = m_buffs.Get(buffId);
    return instance ? *instance : nullptr;
}

// Conditions are counted inside totalCount, so unequal counts mean at least one non-condition buff
// holds the key. With 3 holders of which 2 are conditions the key is on whatever else is held;
// with 2 of 2 the answer depends on the suppressor key.
bool CBuffManager::IsStatusKeyOn(uint32_t key) const {
    const BuffStatusKey* entry = m_statusKeys.Get(key);
    if (!entry)
        return false;
    if (entry->conditionCount != entry->totalCount)
        return true;
    // A key that only conditions hold is off while a non-condition buff holds key 10.
    const BuffStatusKey* suppressor = m_statusKeys.Get(CMBT_STATUS_KEY_SUPPRESSOR);
    return !suppressor || suppressor->conditionCount == suppressor->totalCount;
}

unsigned CBuffManager::CountSkillsOfCategory(uint32_t category) const {
    unsigned count = 0;
    for (unsigned slot = 0; slot < m_bySkill.Capacity(); ++slot) {
        if (!m_bySkill.IsUsed(slot))
            continue;
        for (const CBuffInstance* at = m_bySkill.At(slot).value; at; at = at->m_nextOfSkill)
            if (at->m_buff.category == category) {
                ++count;
                // One match settles a skill, so skills are counted and not buffs: three buffs of
                // one skill and one of another, all in the category, give 2.
                break;
            }
    }
    return count;
}

bool CBuffManager::IsHidden(const BuffRecord& buff) const {
    if (buff.flags & CMBT_BUFF_FLAG_SELF_ONLY) {
        const CharClient::CContext* characters = CharClientContext();
        const CAgent* controlled = characters ? characters->GetControlledAgent() : nullptr;
        const CAgent* own = m_combatant ? m_combatant->GetAgent() : nullptr;
        // Without an agent of its own the combatant cannot be the controlled one, so the buff is
        // hidden; testing own first keeps two null agents from passing as a match.
        if (!own || own != controlled)
            return true;
    }
    return m_attitude == CMBT_ATTITUDE_HOSTILE && (buff.flags & CMBT_BUFF_FLAG_HIDE_ON_HOSTILE);
}

// Returns true only when this buff creates the key's entry and the key is on afterwards. A first
// condition buff added while a non-condition buff holds the suppressor key therefore returns
// false, and AddBuff sends no key event.
bool CBuffManager::StatusKeyAdd(const BuffRecord& buff) {
    if (buff.statusKey == CMBT_STATUS_KEY_NONE)
        return false;
    const bool condition = buff.category == CMBT_BUFF_CATEGORY_CONDITION;
    bool existed = false;
    BuffStatusKey& entry = m_statusKeys.At(m_statusKeys.FindOrAdd(buff.statusKey, &existed)).value;
    if (existed) {
        ++entry.totalCount;
        entry.conditionCount += condition;
        return false;
    }
    // Filled in before the test below, because IsStatusKeyOn reads the entry back from the table.
    entry = {buff.statusKey, 1, condition ? 1u : 0u};
    return IsStatusKeyOn(buff.statusKey);
}

bool CBuffManager::StatusKeyRemove(const BuffRecord& buff) {
    if (buff.statusKey == CMBT_STATUS_KEY_NONE)
        return false;
    BuffStatusKey* entry = m_statusKeys.Get(buff.statusKey);
    if (!entry)
        return false;
    // Must be read before the entry changes: once the key is removed, IsStatusKeyOn would always
    // answer false and the off event would be lost.
    const bool wasOn = IsStatusKeyOn(buff.statusKey);
    ASSERTMSG(entry->totalCount, "buffStatusKey->totalCount");
    // The last holder takes the whole entry with it, so a key present in the table has at least
    // one holder. Only this path can return true.
    if (entry->totalCount <= 1) {
        m_statusKeys.Remove(buff.statusKey);
        return wasOn;
    }
    --entry->totalCount;
    if (buff.category == CMBT_BUFF_CATEGORY_CONDITION) {
        ASSERTMSG(entry->conditionCount, "buffStatusKey->conditionCount");
        if (entry->conditionCount)
            --entry->conditionCount;
    }
    return false;
}

void CBuffManager::NotifyConditionKeys(uint32_t event) {
    // Listeners cannot change the table under the walk: the keys are taken first.
    TArray<uint32_t> keys;
    for (const auto& entry : m_statusKeys)
        if (entry.value.conditionCount >= entry.value.totalCount)
            keys.Add(entry.key);
    for (uint32_t key : keys)
        NotifyKey(event, key);
}

void CBuffManager::NotifyBuff(uint32_t event, const BuffData& data) const {
    // After OnCombatantDestroyed there is nobody to tell: the tables go on changing, but the
    // events are dropped.
    if (m_combatant)
        m_combatant->ForwardBuffEvent(event, data);
}

void CBuffManager::NotifyKey(uint32_t event, uint32_t key) const {
    if (m_combatant)
        m_combatant->ForwardEvent(event, key);
}

void CBuffManager::LinkSkill(CBuffInstance* instance) {
    bool existed = false;
    // A reference to the table's own value, so assigning first below stores the head of the chain.
    CBuffInstance*& first = m_bySkill.At(m_bySkill.FindOrAdd(instance->m_skillId, &existed)).value;
    if (!existed || !first) {
        first = instance;
        return;
    }
    // Appends at the tail, which keeps a chain in the order its buffs were added; the cost grows
    // with the number of buffs of that skill.
    CBuffInstance* last = first;
    while (last->m_nextOfSkill)
        last = last->m_nextOfSkill;
    last->m_nextOfSkill = instance;
    instance->m_prevOfSkill = last;
}

void CBuffManager::UnlinkSkill(CBuffInstance* instance) {
    // Three cases: an instance with a predecessor is bypassed, a head with a successor hands the
    // table entry to it, and a lone instance takes the entry away. In a chain A, B, C removing A
    // makes B the head, and the step below clears B's back link.
    if (instance->m_prevOfSkill)
        instance->m_prevOfSkill->m_nextOfSkill = instance->m_nextOfSkill;
    else if (instance->m_nextOfSkill)
        m_bySkill.Add(instance->m_skillId, instance->m_nextOfSkill);
    else
        m_bySkill.Remove(instance->m_skillId);
    if (instance->m_nextOfSkill)
        instance->m_nextOfSkill->m_prevOfSkill = instance->m_prevOfSkill;
    instance->m_prevOfSkill = instance->m_nextOfSkill = nullptr;
}

void CBuffManager::AddBuff(uint32_t sourceAgentId, const void* skillDef, const BuffRecord& buff, uint32_t buffId,
                           uint32_t duration, uint8_t inputByte, uint8_t active) {
    ASSERTMSG(skillDef, "skillDef");
    if (!skillDef)
        return;
    // An id already in use is replaced: the old buff leaves first, with its own events and key
    // counts, so m_buffs never loses its only owning pointer to a live instance.
    if (CBuffInstance* old = GetBuff(buffId))
        RemoveInstance(old);
    BuffData data;
    data.skillDef = skillDef;
    data.buffId = buffId;
    data.manager = this;
    data.sourceAgentId = sourceAgentId;
    data.duration = duration;
    // The time is taken from the local clock at the moment of adding, and GetTimeLeft must be
    // asked with the same clock.
    data.applyTime = TimeGetMs();
    data.inputByte = inputByte;
    data.isActive = active;
    CBuffInstance* instance = MemNew<CBuffInstance>(WldMemCategory(), skillDef, buff, data);
    m_buffs.Add(buffId, instance);
    LinkSkill(instance);
    // Hidden buffs count for their status key too; only their buff event is held back. All tables
    // are updated before the first event, so listeners that query the manager find the new buff.
    const bool on = StatusKeyAdd(buff);
    if (!IsHidden(buff))
        NotifyBuff(EVENT_BUFF_ADDED, instance->m_data);
    // From here on only on and buff are used, not the instance, since a listener of the added
    // event may already have removed it.
    if (on) {
        NotifyKey(EVENT_STATUS_KEY_ON, buff.statusKey);
        if (buff.statusKey == CMBT_STATUS_KEY_SUPPRESSOR)
            NotifyConditionKeys(EVENT_STATUS_KEY_OFF);
    }
}

void CBuffManager::ActivateBuff(uint32_t buffId) {
    CBuffInstance* instance = GetBuff(buffId);
    if (!instance)
        return;
    // Restarts the running time: a 5000 ms buff activated 3000 ms after it was added has 5000 ms
    // left again, not 2000.
    instance->m_data.applyTime = TimeGetMs();
    instance->m_data.isActive = 1;
    NotifyBuff(EVENT_BUFF_ACTIVATED, instance->m_data);
}

void CBuffManager::UpdateBuffDuration(uint32_t buffId, uint32_t duration) {
    CBuffInstance* instance = GetBuff(buffId);
    if (!instance)
        return;
    // The apply time stays, so the new duration counts from there and not from now. A buff applied
    // at 1000 and set to 8000 at time 4000 ends at 9000, with 5000 ms left.
    instance->m_data.duration = duration;
    if (!IsHidden(instance->m_buff))
        NotifyBuff(EVENT_BUFF_UPDATED, instance->m_data);
}

void CBuffManager::RemoveBuff(uint32_t buffId) {
    if (CBuffInstance* instance = GetBuff(buffId))
        RemoveInstance(instance);
}

void CBuffManager::RemoveInstance(CBuffInstance* instance) {
    // Taken out of the id table before any event, so a listener that looks this id up finds
    // nothing. The instance itself stays alive until the end, because buff and the event data
    // refer into it.
    m_buffs.Remove(instance->m_data.buffId);
    const BuffRecord& buff = instance->m_buff;
    const bool off = StatusKeyRemove(buff);
    if (!IsHidden(buff))
        NotifyBuff(EVENT_BUFF_REMOVED, instance->m_data);
    if (off) {
        NotifyKey(EVENT_STATUS_KEY_OFF, buff.statusKey);
        // With the suppressor gone, the keys held by conditions alone come back on, the reverse of
        // the step in AddBuff.
        if (buff.statusKey == CMBT_STATUS_KEY_SUPPRESSOR)
            NotifyConditionKeys(EVENT_STATUS_KEY_ON);
    }
    UnlinkSkill(instance);
    MemDelete(instance);
}

void CBuffManager::RemoveBuffsOfSkill(uint32_t skillId) {
    // A listener told of one removal may add or remove buffs of the skill:
    // the index is asked again each time.
    while (CBuffInstance* const* first = m_bySkill.Get(skillId)) {
        if (!*first)
            break;
        // Takes the head off each time; the last removal drops the skill's table entry, and that
        // ends the loop.
        RemoveInstance(*first);
    }
}

void CBuffManager::AddValues(uint32_t group, const CombatValueEntry* entries, unsigned count) {
    ASSERTMSG(entries || !count, "entries");
    for (unsigned i = 0; entries && i < count; ++i) {
        const int32_t key = entries[i].key;
        // Inserting at the search position keeps the list sorted, which FirstValueNotBelow and
        // SumValues depend on. Adding key 5 to 2, 5, 9 puts it at index 1, ahead of the older 5.
        m_values.InsertAt(FirstValueNotBelow(key)) = {key, entries[i].value, group};
    }
}

void CBuffManager::RemoveValueGroup(uint32_t group) {
    // Runs from the end so that a removal does not disturb the indexes still to be visited. The
    // test comes before the decrement, so the unsigned index handles 0 and an empty list
    // correctly.
    for (unsigned i = m_values.Count(); i-- > 0;)
        if (m_values[i].group == group)
            m_values.RemoveAt(i);
}

void CBuffManager::OnCombatantAttitudeChanged(uint32_t attitude) {
    if (attitude == m_attitude)
        return;
    const uint32_t old = m_attitude;
    // Stored before any event, so IsHidden already answers for the new attitude when a listener
    // asks.
    m_attitude = attitude;
    // Visibility changes only on entering or leaving the hostile attitude; a move between two
    // other attitudes needs no events.
    if (old != CMBT_ATTITUDE_HOSTILE && attitude != CMBT_ATTITUDE_HOSTILE)
        return;
    // Taken first: a listener may change the buffs while it hears of them.
    TArray<uint32_t> ids;
    for (const auto& entry : m_buffs)
        if (entry.value->m_buff.flags & CMBT_BUFF_FLAG_HIDE_ON_HOSTILE)
            ids.Add(entry.key);
    for (uint32_t id : ids) {
        const CBuffInstance* instance = GetBuff(id);
        // An earlier listener in this loop may have removed the buff, so each id is looked up
        // again.
        if (!instance)
            continue;
        // Self-only buffs stay hidden from other agents' listeners either way.
        if ((instance->m_buff.flags & CMBT_BUFF_FLAG_SELF_ONLY) && IsHidden(BuffRecord{CMBT_BUFF_FLAG_SELF_ONLY}))
            continue;
        // These events report only what can be seen: the buff stays in the tables and its status
        // key count does not change.
        NotifyBuff(attitude == CMBT_ATTITUDE_HOSTILE ? EVENT_BUFF_REMOVED : EVENT_BUFF_ADDED, instance->m_data);
    }
}

void CBuffManager::OnCombatantDestroyed(ICombatant* combatant) {
    ASSERTMSG(combatant == m_combatant, "combatant == m_combatant");
    if (combatant != m_combatant || !m_combatant)
        return;
    m_combatant->RemoveCombatantNotify(this);
    // Cleared so that the destructor does not unregister from a combatant that is gone.
    m_combatant = nullptr;
}

}  // namespace CombatClient
