// The skill manager: learned skills, progress, points, the standard slots
// and the skill requests of a player.

#include "Vara/Char/Cli/CharCliSkillMgr.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Vara/Char/CharSkillConst.h"
#include "Vara/Char/CharSkillbar.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/ContentConfig.h"

namespace CharClient {

namespace {

// Refused equip requests: a line of kind 25 on channel 8.
constexpr uint32_t SKILLMGR_CHAT_CHANNEL = 8;
// Passed with the channel to CharCliPostSkillChatLine when RequestEquipSkill refuses; the text id
// in that call tells the two refusals apart.
constexpr uint32_t SKILLMGR_CHAT_KIND = 25;
// RequestEquipSkill sends no message for slots 12 to 16 when the character's profession has this
// value.
constexpr uint32_t SKILLMGR_PROFESSION_OWN_EQUIP = 9;
// Palette slot values whose skills are bought in tiers, in the order a
// purchase looks them up.
constexpr uint32_t SKILLMGR_TIER_VALUES[3] = {2, 15, 0};
// A challenge point's record completes for its value in this lifetime.
constexpr uint32_t SKILLMGR_CHALLENGE_LIFETIME = 4;
// Bound on list counts read from content. NextPurchasableSkill gives up when an offered list is
// longer than this; the inner palette loops and GetTotalSkillPoints just stop at it.
constexpr uint32_t SKILLMGR_LIST_MAX = 0x10000;

// The order must match the index mapping in GetTierRequirement. Until CharSkillSetTierRequirements
// runs the entries are 0, which leaves tiers open unless the configuration table has its own
// values.
int32_t s_tierRequirements[3] = {};  // palette slot values 0, 2, 15

namespace SS = CharSkillMgrSchema;

uint32_t SkillWord(const void* record, uint32_t offset) { return ProgressContentU32(record, offset); }

// The list of offered skills (slot and count offsets) of a definition.
struct SkillList {
    // Null when the owner's profession or race is out of range or has no definition; the list then
    // counts as empty.
    const void* def;
    uint32_t slot;
    uint32_t count;
};

// Null both when there is no client context and when the lookup doesn't know the challenge.
// Callers treat the two cases alike.
const CharMapPoint* ChallengePoint(const Guid& challenge) {
    CContext* context = CharClientContext();
    return context ? context->GetLookups().FindMapPoint(challenge) : nullptr;
}

}  // namespace

// The values are shared by all skill managers, and GetTierRequirement uses one only while the
// configuration table lacks its entry. A negative value is accepted here and is rejected when it
// is read.
void CharSkillSetTierRequirements(int32_t value0, int32_t value2, int32_t value15) {
    s_tierRequirements[0] = value0;
    s_tierRequirements[1] = value2;
    s_tierRequirements[2] = value15;
}

// Handlers get their last event first and must unregister during it, because the assertion right
// after expects an empty notifier.
CSkillMgr::~CSkillMgr() {
    Notify(&ISkillMgrNotify::OnSkillMgrDestroyed);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

// Returns false for a null handler and for one that is already registered, so a handler is added
// at most once.
bool CSkillMgr::RegisterNotify(ISkillMgrNotify* handler) {
    if (!handler || m_notifier.IsRegistered(handler))
        return false;
    m_notifier.Add(handler);
    return true;
}

bool CSkillMgr::UnregisterNotify(ISkillMgrNotify* handler) { return m_notifier.Remove(handler); }

// ---- Queries ----

bool CSkillMgr::IsSkillUnlearned(const void* skill) const {
    // This reads the learned bit alone, so it is not the inverse of HasSkill: on a map with a
    // non-default mode an unlearned skill is both "unlearned" here and "had" there.
    // CanPurchaseSkill relies on the plain bit.
    ASSERTMSG(skill, "skillDef");
    return !m_learned.Test(SkillGetId(skill));
}

// On a map with a non-default mode every skill counts as had, whatever was learned. That carries
// over to the callers: SetSkillProgress ignores updates there, and CountPurchasedInTier and
// GetTotalSkillPoints count offered skills that were never bought.
bool CSkillMgr::HasSkill(const void* skill) const {
    ASSERTMSG(skill, "skillDef");
    return m_learned.Test(SkillGetId(skill)) || CharWorld().IsCurrentMapNonDefaultMode();
}

// Weapons, tools, the profession and a transformation may lend skills; their
// skill lists belong to the item and progression contexts, which lend none
// yet, so what the player has learned decides.
bool CSkillMgr::IsSkillProvided(const void* skill) const { return HasSkill(skill); }

// How far the progress toward a skill has come for its slot type: 1 once the
// skill is provided, else the progress over the value scaled to the owner's
// level, capped at 1; 0 when that value is 0 (no slot type scales).
float CSkillMgr::GetSkillUnlockFraction(const void* skill, uint32_t slotType) const {
    if (IsSkillProvided(skill))
        return 1.0f;
    // Without an owner or core stats the level is taken as 0.
    const CCharacter* owner = m_player->GetCharOwned();
    const CCoreStats* stats = owner ? owner->GetCoreStats() : nullptr;
    const uint32_t scaled = ConstCharSkillScaledValue(slotType, stats ? stats->GetLevel(false) : 0);
    // Also keeps the division below from dividing by zero.
    if (scaled == 0)
        return 0.0f;
    // With progress 30 and a scaled value of 120 the result is 0.25; progress 150 would give 1.25
    // and is capped to 1.
    const float fraction = static_cast<float>(GetSkillProgress(skill)) / static_cast<float>(scaled);
    return fraction < 1.0f ? fraction : 1.0f;
}

// Linear search that returns the index or -1. SetSkillProgress updates an existing entry instead
// of adding a second one, so the first match is the only one for that id.
int CSkillMgr::FindProgress(uint32_t skillId) const {
    for (unsigned i = 0; i < m_progress.Count(); ++i)
        if (m_progress[i].skillId == skillId)
            return static_cast<int>(i);
    return -1;
}

// A skill without an entry reads as 0, the same as an entry whose value is 0.
uint32_t CSkillMgr::GetSkillProgress(const void* skill) const {
    const int at = FindProgress(SkillGetId(skill));
    return at < 0 ? 0 : m_progress[static_cast<unsigned>(at)].value;
}

// Removes the entry and returns the value it held, or 0 if there was none. LearnSkill passes that
// value on to its listeners; UnlearnSkill discards it.
uint32_t CSkillMgr::TakeProgress(uint32_t skillId) {
    const int at = FindProgress(skillId);
    if (at < 0)
        return 0;
    const uint32_t value = m_progress[static_cast<unsigned>(at)].value;
    m_progress.RemoveAt(static_cast<unsigned>(at));
    return value;
}

uint32_t CSkillMgr::GetStandardSlotSkill(uint32_t slot, uint32_t locale) const {
    // Slots start at 0, so only the upper end is tested. SetStandardSlotSkill checks the same
    // limit but refuses a bad slot instead of asserting.
    ASSERTMSG(slot <= CHAR_SKILLBAR_SLOT_STANDARD_LAST,
              "MathInRangeFirstLast(slot, CHAR_SKILLBAR_SLOT_STANDARD_FIRST, CHAR_SKILLBAR_SLOT_STANDARD_LAST)");
    // Locale 1 selects the water set and any other value the land set. SetStandardSlotSkill splits
    // them the same way, so reads and writes meet in the same array.
    return locale == 1 ? m_water[slot] : m_land[slot];
}

const void* CSkillMgr::GetStandardSlotSkillDef(uint32_t slot, uint32_t locale) const {
    const uint32_t skillId = GetStandardSlotSkill(slot, locale);
    // Id 0 marks an empty slot, so it is never looked up.
    return skillId ? SkillFind(skillId) : nullptr;
}

// ---- Messages ----

void CSkillMgr::SetSkillPoints(uint32_t points, uint32_t secondValue) {
    // Both values are stored before the event goes out, so a handler that asks the manager sees
    // the new state. The event itself carries only the points.
    m_points = points;
    m_secondValue = secondValue;
    Notify(&ISkillMgrNotify::OnSkillPointsChanged, points);
}

// The map point lookup that names challenges belongs to the map context; no
// challenge is known until it answers, so nothing is raised.
void CSkillMgr::NotifyChallenge(const Guid& challenge) {
    const CharMapPoint* point = ChallengePoint(challenge);
    if (point && point->record)
        m_notifier.Notify(&ISkillMgrNotify::OnChallengeChanged, challenge, point->record);
}

// Sets the bit and nothing else: unlike LearnSkill it keeps any progress entry, does not rebuild
// the skillbar and raises no event. A caller that needs those effects must use LearnSkill or
// trigger them itself.
bool CSkillMgr::MarkSkillLearned(const void* skill) {
    ASSERTMSG(skill, "skillDef");
    const uint32_t id = SkillGetId(skill);
    // The id comes from content and indexes a fixed set of bits, so it is checked before the
    // write.
    DATA_CHECK(id < CHAR_SKILL_ID_LIMIT, false, "skill id %u over the learned bits", id);
    m_learned.Set(id);
    return true;
}

// Clears learned bits and progress only. Points and standard slots stay, the skillbar is not
// rebuilt and no event is raised.
void CSkillMgr::ResetSkills() {
    m_learned.ClearAll();
    m_progress.Clear();
}

void CSkillMgr::SetSkillProgress(const void* skill, uint32_t progress) {
    // Progress matters only until the skill is had, so late updates are dropped without an event.
    if (HasSkill(skill))
        return;
    const uint32_t id = SkillGetId(skill);
    const int at = FindProgress(id);
    uint32_t previous = 0;
    if (at < 0) {
        // An entry is created even for progress 0. The event then reports 0 as the previous value.
        m_progress.Add({id, progress});
    } else {
        previous = m_progress[static_cast<unsigned>(at)].value;
        m_progress[static_cast<unsigned>(at)].value = progress;
    }
    Notify(&ISkillMgrNotify::OnSkillProgressChanged, skill, previous);
}

// Progress and the learned bit go first, then the skillbar is rebuilt, then listeners are told, so
// a handler sees the finished state. The event is raised even if the skill was not learned.
void CSkillMgr::UnlearnSkill(const void* skill) {
    ASSERTMSG(skill, "skillDef");
    const uint32_t id = SkillGetId(skill);
    TakeProgress(id);
    m_learned.Clear(id);
    RebuildOwnerSkillbar();
    Notify(&ISkillMgrNotify::OnSkillUnlearned, skill);
}

bool CSkillMgr::SetStandardSlotSkill(const void* skill, uint32_t slot, uint32_t locale) {
    // The slot indexes the arrays below, so a value out of range is refused before anything is
    // written.
    DATA_CHECK(slot <= CHAR_SKILLBAR_SLOT_STANDARD_LAST, false, "standard skill slot %u", slot);
    (locale == 1 ? m_water : m_land)[slot] = skill ? SkillGetId(skill) : 0;
    // The bar has to be rebuilt after the array changes, or it would keep the skill it resolved
    // before. No event is raised here.
    RebuildOwnerSkillbar();
    return true;
}

// The full path for a newly learned skill: drop its progress, set the bit, rebuild the bar, then
// notify. Handlers get the progress value that was removed, since it can no longer be queried by
// then. The two flags are passed through untouched.
bool CSkillMgr::LearnSkill(const void* skill, bool a, bool b) {
    ASSERTMSG(skill, "skillDef");
    const uint32_t id = SkillGetId(skill);
    // Checked before TakeProgress, so a refused id leaves the progress list as it was.
    DATA_CHECK(id < CHAR_SKILL_ID_LIMIT, false, "skill id %u over the learned bits", id);
    const uint32_t removed = TakeProgress(id);
    m_learned.Set(id);
    RebuildOwnerSkillbar();
    Notify(&ISkillMgrNotify::OnSkillLearned, skill, removed, a, b);
    return true;
}

// Does nothing when the player owns no character or the character has no skillbar. This works on
// the owned character, while equip requests use the controlled one.
void CSkillMgr::RebuildOwnerSkillbar() const {
    const CCharacter* owned = m_player->GetCharOwned();
    if (CSkillbar* bar = owned ? owned->GetSkillbar() : nullptr)
        bar->RebuildSlotSkills();
}

// ---- Requests ----

bool CSkillMgr::PurchaseSkill(const void* skill) {
    // A request only: learned bits and points stay as they are here, and the event means
    // "requested", not "learned". The learned bit is set by LearnSkill or MarkSkillLearned.
    ASSERTMSG(skill, "skillDef");
    // Only a skill not learned yet that the owner's profession or race offers
    // can be bought. Callers (scripts, panels) may name any skill, so a skill
    // that cannot be bought is refused here rather than sent.
    if (!CanPurchaseSkill(skill)) {
        LogPrintfA(LOG_ERROR, "Skill purchase refused: skill %u is learned or not offered", SkillGetId(skill));
        return false;
    }
    CharRequestSend(CharMsgCli143{143, SkillGetId(skill)});
    Notify(&ISkillMgrNotify::OnSkillPurchaseRequested, skill);
    return true;
}

bool CSkillMgr::RequestEquipSkill(const void* skill, uint32_t slot, uint32_t locale) {
    ASSERTMSG(skill, "skillDef");
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "skillbarSlot < CHAR_SKILLBAR_SLOTS");
    // Equip requests act on the controlled character, which may be a different one from the owned
    // character used for purchases.
    CCharacter* character = m_player->GetCharControlled();
    if (!character)
        return false;
    if (CSkillbar* bar = character->GetSkillbar()) {
        const void* current = bar->GetSlotSkillDef(slot);
        // The test is on the skill now in the slot, not on the new one: a slot can't be swapped
        // while its current skill isn't ready. An empty slot passes.
        if (current && !bar->IsSkillReady(current)) {
            CharCliPostSkillChatLine(SKILLMGR_CHAT_CHANNEL, SKILLMGR_CHAT_KIND, SKILLMGR_TEXT_RECHARGING);
            return false;
        }
        // Separate from the readiness test, since the slot's skill may be ready and still be the
        // one now being carried out.
        if (bar->GetOrderMgr().GetRunningSkillSlot() == slot) {
            CharCliPostSkillChatLine(SKILLMGR_CHAT_CHANNEL, SKILLMGR_CHAT_KIND, SKILLMGR_TEXT_ORDER_RUNNING);
            return false;
        }
    }
    // Transformations belong to the progression subsystem: none is active.
    const CCoreStats* stats = character->GetCoreStats();
    // For these slots nothing is sent; the result only tells whether the character has a
    // profession object. The two refusals above still come first.
    if (stats && stats->GetProfession() == SKILLMGR_PROFESSION_OWN_EQUIP && slot >= 12 && slot <= 16)
        return character->GetProfession() != nullptr;  // the mechanic equips its own slots
    // Slot and locale are narrowed to one byte for the message. The slot was asserted against
    // CHAR_SKILLBAR_SLOTS above.
    return CharRequestSend(CharMsgCli144{144, SkillGetId(skill), static_cast<uint8_t>(slot),
                                         static_cast<uint8_t>(locale)});
}

// In the locale the controlled character is in (water or land).
bool CSkillMgr::RequestEquipSkillHere(const void* skill, uint32_t slot) {
    // Returns false without a controlled character. RequestEquipSkill fetches that character again
    // itself.
    const CCharacter* character = m_player->GetCharControlled();
    return character && RequestEquipSkill(skill, slot, character->GetLocale());
}

// ---- Purchases by profession and race, in tiers ----

bool CSkillMgr::NextPurchasableSkill(uint32_t paletteSlotValue, const void** entry, const void** palette,
                                     unsigned* cursor) const {
    using namespace ContentSchema;
    *entry = nullptr;
    *palette = nullptr;
    // Both outputs are already null here, so a false return never leaves stale pointers with the
    // caller.
    const CCharacter* owner = m_player->GetCharOwned();
    const CCoreStats* stats = owner ? owner->GetCoreStats() : nullptr;
    CContext* context = CharClientContext();
    if (!stats || !context)
        return false;
    const uint32_t profession = stats->GetProfession();
    const uint32_t race = stats->GetRace();
    // The profession list is walked first, then the race list. An out of range id gives a null
    // definition instead of a lookup.
    const SkillList lists[2] = {
        {profession < CContext::PROFESSION_TYPES ? context->GetProfessionDef(profession) : nullptr,
         SS::PROFESSION_SKILLS, SS::PROFESSION_SKILL_COUNT},
        {race < CContext::RACES ? context->GetRaceDef(race) : nullptr, SS::RACE_SKILLS, SS::RACE_SKILL_COUNT}};
    uint32_t counts[2];
    for (unsigned l = 0; l < 2; ++l) {
        // A null definition counts as 0 entries, so the walk never enters that list and never
        // reads through the null pointer.
        counts[l] = lists[l].def ? SkillWord(lists[l].def, lists[l].count) : 0;
        DATA_CHECK(counts[l] <= SKILLMGR_LIST_MAX, false, "skill manager: %u skills offered", counts[l]);
    }
    // The owner can't be null here, since stats came from it. Without a skillbar both weapon types
    // are taken as none.
    const CSkillbar* bar = owner->GetSkillbar();
    const uint32_t weapon2 = bar ? bar->GetOwnerQuery().GetItemWeaponType2() : SKILLBAR_WEAPON_TYPE_NONE;
    const uint32_t weapon3 = bar ? bar->GetOwnerQuery().GetItemWeaponType3() : SKILLBAR_WEAPON_TYPE_NONE;
    // The cursor runs over both lists joined end to end. With 30 profession and 5 race skills,
    // cursor 32 means race entry 2, and the walk ends at 35. Callers start it at 0 and hand it
    // back unchanged between calls.
    while (*cursor < counts[0] + counts[1]) {
        // Advanced before any test, so skipped entries are not visited again and the next call
        // resumes just after the entry returned.
        const unsigned index = (*cursor)++;
        const SkillList& list = index < counts[0] ? lists[0] : lists[1];
        const void* offered = ProgressContentElement(list.def, list.slot, index < counts[0] ? index : index - counts[0],
                                                     SS::ENTRY_BYTES);
        const void* skill = ProgressContentSlot(offered, SS::ENTRY_SKILL, SKILL_RECORD_BYTES);
        const void* own = ProgressContentSlot(skill, SKILL_PALETTE, PALETTE_RECORD_BYTES);
        if (!offered || !skill || !own)
            continue;
        const uint32_t slots = SkillWord(own, PALETTE_ENTRY_COUNT);
        for (uint32_t e = 0; e < slots && e < SKILLMGR_LIST_MAX; ++e) {
            const void* slotEntry = ProgressContentElement(own, PALETTE_ENTRIES, e, PALETTE_ENTRY_BYTES);
            // The skill's own palette must have an entry for both this profession and the wanted
            // slot value. Race skills are held to the profession test too.
            if (!slotEntry || SkillWord(slotEntry, PALETTE_ENTRY_PROFESSION) != profession ||
                SkillWord(slotEntry, PALETTE_ENTRY_SLOT) != paletteSlotValue)
                continue;
            const uint32_t candidates = SkillWord(slotEntry, PALETTE_ENTRY_CANDIDATE_COUNT);
            for (uint32_t c = 0; c < candidates && c < SKILLMGR_LIST_MAX; ++c) {
                const void* candidate = ProgressContentElement(slotEntry, PALETTE_ENTRY_CANDIDATES, c, CANDIDATE_BYTES);
                // The entry must list the offered skill itself as a candidate, and both weapon
                // types must match what the owner holds now. The result can therefore change with
                // the equipped weapons.
                if (candidate && ProgressContentSlot(candidate, CANDIDATE_SKILL, SKILL_RECORD_BYTES) == skill &&
                    CharSkillbar::WeaponTypeMatches(SkillWord(candidate, CANDIDATE_WEAPON_TYPE_2), weapon2) &&
                    CharSkillbar::WeaponTypeMatches(SkillWord(candidate, CANDIDATE_WEAPON_TYPE_3), weapon3)) {
                    *entry = offered;
                    *palette = own;
                    return true;
                }
            }
        }
    }
    return false;
}

// True for a skill whose learned bit is clear and which the walk offers under one of the tier slot
// values. Skill points and tier locks are not looked at, so a skill of a locked tier still passes;
// IsTierLocked answers that separately.
bool CSkillMgr::CanPurchaseSkill(const void* skill) const {
    if (!IsSkillUnlearned(skill))
        return false;
    for (uint32_t value : SKILLMGR_TIER_VALUES) {
        // Each slot value needs a walk of its own from the start.
        unsigned cursor = 0;
        const void *entry, *palette;
        while (NextPurchasableSkill(value, &entry, &palette, &cursor)) {
            if (ProgressContentSlot(entry, SS::ENTRY_SKILL, ContentSchema::SKILL_RECORD_BYTES) == skill)
                return true;
        }
    }
    return false;
}

// Adds the cost of each profession skill the player has to the current points. With 12 points and
// two such skills costing 3 and 5 the result is 20. Race skills are not part of the sum.
uint32_t CSkillMgr::GetTotalSkillPoints() const {
    // Summed in 64 bits so that large costs can't wrap; the result is capped to 32 bits at the
    // end.
    uint64_t total = m_points;
    const CCharacter* owner = m_player->GetCharOwned();
    const CCoreStats* stats = owner ? owner->GetCoreStats() : nullptr;
    CContext* context = CharClientContext();
    // PROFESSION_TYPES is one past the last valid profession, so missing stats fail the range test
    // below and only the points are returned.
    const uint32_t profession = stats ? stats->GetProfession() : CContext::PROFESSION_TYPES;
    const void* def = context && profession < CContext::PROFESSION_TYPES ? context->GetProfessionDef(profession) : nullptr;
    const uint32_t count = def ? SkillWord(def, SS::PROFESSION_SKILL_COUNT) : 0;
    for (uint32_t i = 0; i < count && i < SKILLMGR_LIST_MAX; ++i) {
        const void* offered = ProgressContentElement(def, SS::PROFESSION_SKILLS, i, SS::ENTRY_BYTES);
        const void* skill = ProgressContentSlot(offered, SS::ENTRY_SKILL, ContentSchema::SKILL_RECORD_BYTES);
        if (skill && HasSkill(skill))
            total += SkillWord(offered, SS::ENTRY_COST);
    }
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

// Counts over the same walk that offers purchases, so a skill whose weapon types don't match the
// owner's current weapons is left out of the count.
uint32_t CSkillMgr::CountPurchasedInTier(uint32_t paletteSlotValue, uint32_t tier) const {
    uint32_t count = 0;
    unsigned cursor = 0;
    const void *entry, *palette;
    while (NextPurchasableSkill(paletteSlotValue, &entry, &palette, &cursor)) {
        const void* skill = ProgressContentSlot(entry, SS::ENTRY_SKILL, ContentSchema::SKILL_RECORD_BYTES);
        if (SkillWord(entry, SS::ENTRY_TIER) == tier && HasSkill(skill))
            ++count;
    }
    return count;
}

uint32_t CSkillMgr::GetTierRequirement(uint32_t paletteSlotValue, uint32_t tier) const {
    (void)tier;  // every tier asks the same
    // Maps the three tiered slot values to positions in s_tierRequirements and ENTRIES, which
    // share one order. This is not the order of SKILLMGR_TIER_VALUES. Any other slot value has no
    // requirement.
    const int index = paletteSlotValue == 0 ? 0 : paletteSlotValue == 2 ? 1 : paletteSlotValue == 15 ? 2 : -1;
    if (index < 0)
        return 0;
    // The configuration table's entry when it has one; the installed value
    // (0: every tier open) while the table is absent or lacks the entry.
    static constexpr uint32_t ENTRIES[3] = {558, 559, 560};
    const int32_t value = ContentConfigGetValue(ENTRIES[index]) ? ContentConfigGetInteger(ENTRIES[index])
                                                                 : s_tierRequirements[index];
    // A negative value would turn into a huge requirement once cast to unsigned, so it is rejected
    // and 0 is returned.
    DATA_CHECK(value >= 0, 0, "skill manager: tier requirement %d", value);
    return static_cast<uint32_t>(value);
}

// Returns the first tier that still lacks purchases. With a requirement of 5, and 5 skills had in
// tier 1 but 3 in tier 2, the open tier is 2. If no tier falls short the result is one past the
// last; a requirement of 0 leads there at once, as no count is below 0. Each tier costs a full
// walk of the offered skills.
uint32_t CSkillMgr::GetOpenTier(uint32_t paletteSlotValue) const {
    for (uint32_t tier = 1; tier <= CHAR_SKILL_TIERS; ++tier) {
        if (CountPurchasedInTier(paletteSlotValue, tier) < GetTierRequirement(paletteSlotValue, tier))
            return tier;
    }
    return CHAR_SKILL_TIERS + 1;
}

// A skill is locked when its tier lies above the open one: with tier 2 open, tier 3 is locked
// while tiers 1 and 2 are not. A skill the walk doesn't offer under this slot value is reported as
// not locked, so false doesn't mean it can be bought.
bool CSkillMgr::IsTierLocked(uint32_t paletteSlotValue, const void* skill) const {
    unsigned cursor = 0;
    const void *entry, *palette;
    while (NextPurchasableSkill(paletteSlotValue, &entry, &palette, &cursor)) {
        if (ProgressContentSlot(entry, SS::ENTRY_SKILL, ContentSchema::SKILL_RECORD_BYTES) == skill)
            return SkillWord(entry, SS::ENTRY_TIER) > GetOpenTier(paletteSlotValue);
    }
    return false;
}

// ---- Skill challenges ----

int32_t CSkillMgr::GetChallengeValue(const Guid& challenge) const {
    const CharMapPoint* point = ChallengePoint(challenge);
    // An unknown challenge gives -1. IsPointCompleted likewise treats negative values as no bit
    // number.
    return point ? point->value : -1;
}

bool CSkillMgr::IsChallengeKnown(const Guid& challenge) const {
    const CharMapPoint* point = ChallengePoint(challenge);
    return point && point->record;
}

// The point's record is a progress definition: a bit mask completes the
// challenge with the bit of the point's value, another kind as a whole.
bool CSkillMgr::IsChallengeCompleted(const Guid& challenge) const { return IsPointCompleted(ChallengePoint(challenge)); }

// Accepts null, so IsChallengeCompleted can pass on a failed lookup. A point without a record, or
// one the player has no progress for, is not completed.
bool CSkillMgr::IsPointCompleted(const CharMapPoint* point) const {
    const CProgress* record = point && point->record ? m_player->GetProgressMgr().FindByDef(point->record) : nullptr;
    if (!record)
        return false;
    // Several points can share one bit mask record, each with its own bit: a point with value 3 is
    // done when bit 3 is set, whatever the other bits say. The sign test comes first because the
    // value is cast to unsigned.
    if (record->GetProgressType() == Content::PROGRESS_DATA_TYPE_BIT_MASK)
        return point->value >= 0 && record->IsBitSet(SKILLMGR_CHALLENGE_LIFETIME, static_cast<uint32_t>(point->value));
    return record->IsCompleteFor(SKILLMGR_CHALLENGE_LIFETIME);
}

// Adds to the caller's counters and never resets them, so several maps can be summed.
// CountChallenges zeroes them first.
void CSkillMgr::CountMapChallenges(const void* layoutMap, TDictionary<Guid, bool>* seen, uint32_t* completed,
                                   uint32_t* total) const {
    namespace ML = CharMapLayoutSchema;
    const void* mapDef = ProgressContentSlot(layoutMap, ML::MAP_DEF, ML::MAP_DEF_BYTES);
    // Maps without this flag add nothing, and their challenges are not marked as seen.
    if (!(ProgressContentU32(mapDef, ML::MAP_FLAGS) & ML::MAP_FLAG_COUNTS_PROGRESS))
        return;
    const uint32_t count = ProgressContentU32(layoutMap, ML::MAP_CHALLENGE_COUNT);
    for (uint32_t i = 0; i < count && i < ML::LIST_MAX; ++i) {
        const void* bytes = ProgressContentElement(layoutMap, ML::MAP_CHALLENGES, i, ML::CHALLENGE_BYTES);
        if (!bytes)
            break;
        Guid guid;
        // Copied bytewise, so the record's bytes need not be aligned for a Guid.
        std::memcpy(&guid, static_cast<const uint8_t*>(bytes) + ML::CHALLENGE_GUID, sizeof guid);
        if (seen->Get(guid))
            continue;
        // Marked before the lookup, so a challenge that can't be found is not looked up again on a
        // later map. It counts in neither number, as the total covers found points only.
        seen->Add(guid, true);
        if (const CharMapPoint* point = ChallengePoint(guid)) {
            ++*total;
            if (IsPointCompleted(point))
                ++*completed;
        }
    }
}

// Counts one layout map, or the world's layout maps when none is given. The result is true when
// completed equals total, which includes 0 of 0: a map with no counted challenges reports true, so
// a caller that cares must check the total.
bool CSkillMgr::CountChallenges(const void* layoutMap, uint32_t* completed, uint32_t* total) const {
    ASSERTMSG(completed && total, "completed");
    *completed = 0;
    *total = 0;
    // Shared across the maps of one call, so a challenge listed on two maps counts once.
    TDictionary<Guid, bool> seen;
    if (layoutMap) {
        CountMapChallenges(layoutMap, &seen, completed, total);
    } else if (CContext* context = CharClientContext()) {
        const CContentLookups& lookups = context->GetLookups();
        unsigned cursor = 0;
        while (const void* map = lookups.IterateWorldLayoutMaps(&cursor))
            CountMapChallenges(map, &seen, completed, total);
    }
    return *completed == *total;
}

}  // namespace CharClient
