// Core stats: values, checks and change notification.

#include "Vara/Char/Cli/CharCliStats.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/CharSidekick.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInvMsg.h"
#include "Vara/Const/ConstTable.h"

namespace CharClient {

// Holds a character's core stats as they are set from outside, checks the ones that have a range,
// and tells listeners what changed. Beside the current values stands m_notified, the copy of what
// listeners were last told; a setter stores the new value, compares it with that copy and reports
// only a difference, passing the previous value. Effective attributes and attribute maxima are
// reported only once the owner is finalized, and Reevaluate makes up for differences left until
// then. The object also listens to the owner's inventory and transformation manager, and drops
// both registrations when either side goes away.
CCoreStats::CCoreStats(IComponentOwner* owner, IRequestSender* sender) : m_owner(owner), m_sender(sender) {
    ASSERT(owner);
    if (owner->IsFinalized())
        RegisterInventory();
    // The manager is remembered because the later callbacks assert that they come from this one,
    // and the destructor unregisters from it.
    if (ITransformationMgr* transformation = owner->GetTransformation()) {
        transformation->RegisterNotify(this);
        m_registeredTransformationMgr = transformation;
    }
}

CCoreStats::~CCoreStats() {
    // Listeners have to unregister during this call, since the list is asserted empty right after
    // it.
    Notify(&ICoreStatsNotify::OnCoreStatsUnreport);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
    // Null when no inventory was registered or when OnInventoryDestroyed has already let go of it,
    // so nothing is unregistered twice.
    if (m_registeredInventory)
        m_registeredInventory->UnregisterNotify(this, u"Core Stats");
    if (m_registeredTransformationMgr)
        m_registeredTransformationMgr->UnregisterNotify(this);
}

// Returns the caller's own array as a pointer, so the result lives as long as that array. Without
// an item record both values are 0.
const float* CCoreStats::GetSidekickWeaponStrength(float (&out)[2], const void* itemRecord) const {
    out[0] = out[1] = 0.0f;
    if (itemRecord)
        CharSidekickScaleWeaponStrength(out, GetLevel(false), GetSidekickLevel(), itemRecord);
    return out;
}

// Null when the race or the sex is out of range, so callers must be ready for no token.
const char* CCoreStats::GetRaceSexToken() const {
    // Both bytes are the server's: a value without a token is logged, never
    // asserted.
    DATA_CHECK(GetRace() < CHAR_RACES, nullptr, "core stats: %s (%u)", "race < CHAR_RACES", GetRace());
    DATA_CHECK(GetSex() < CHAR_SEX_NONE, nullptr, "core stats: %s (%u)", "sex != CHAR_SEX_NONE", GetSex());
    return ConstCharTokenOfRaceSex(GetRace(), GetSex());
}

void CCoreStats::OnTransformationChanged(ITransformationMgr* manager, const void* oldTransformationDef) {
    ASSERTMSG(manager == m_registeredTransformationMgr, "transformationMgr == m_registeredTransformationMgr");
    const void* current = manager->GetTransformationDef();
    // The old definition counts as much as the new one: leaving a transformation that changed
    // attributes matters even if the next has no such change or there is none. Either definition
    // may be null.
    const bool changesAttributes = (oldTransformationDef && manager->GetAttributeChange(oldTransformationDef)) ||
                                   (current && manager->GetAttributeChange(current));
    // Only effective attributes are compared again; plain values and maxima are left as they were
    // reported.
    if (changesAttributes)
        Reevaluate(false, false, true);
}

void CCoreStats::OnTransformationMgrDestroyed(ITransformationMgr* manager) {
    ASSERTMSG(manager == m_registeredTransformationMgr, "transformationMgr == m_registeredTransformationMgr");
    manager->UnregisterNotify(this);
    // Cleared so that the destructor does not unregister from a manager that is gone.
    m_registeredTransformationMgr = nullptr;
}

void CCoreStats::RegisterNotify(ICoreStatsNotify* notify) {
    ASSERTMSG(notify, "handler");
    // Registering the same listener twice, or removing one that is absent, is a caller error here
    // and asserted, not ignored.
    ASSERTMSG(!m_notifier.IsRegistered(notify), "!m_notifier.IsRegistered(handler)");
    m_notifier.Add(notify);
}

void CCoreStats::UnregisterNotify(ICoreStatsNotify* notify) {
    ASSERTMSG(notify, "handler");
    ASSERTMSG(m_notifier.IsRegistered(notify), "m_notifier.IsRegistered(handler)");
    m_notifier.Remove(notify);
}

// Only asks: the stored appearance stays as it is until SetAppearanceData brings new bytes.
// Without a sender nothing is sent and the caller is not told.
void CCoreStats::RequestAppearanceChange(const CInvItem* item, const uint8_t (&appearance)[CHAR_APPEARANCES]) {
    ASSERT(item);
    const InvReq44 record{44, item->GetId(), appearance};
    if (m_sender)
        m_sender->SendRecord(&record, sizeof record);
}

void CCoreStats::UseRandomAppearanceItem(const CInvItem* item) {
    ASSERT(item);
    const InvReq45 record{45, item->GetId()};
    if (m_sender)
        m_sender->SendRecord(&record, sizeof record);
}

float CCoreStats::GetAppearanceScale() const { return ConstCharAppearanceScale(m_appearance[CHAR_APPEARANCE_SCALE]); }

// This getter and the two below answer 0 for an attribute out of range, without logging.
uint32_t CCoreStats::GetAttributeValue(uint32_t attribute) const {
    return attribute < CHAR_ATTRIBUTE_COUNT ? m_attributeValues[attribute] : 0;
}
uint32_t CCoreStats::GetEarnedAttribute(uint32_t attribute) const {
    return attribute < CHAR_ATTRIBUTE_COUNT ? m_earnedAttributes[attribute] : 0;
}
uint32_t CCoreStats::GetEffectiveAttribute(uint32_t attribute) const {
    return attribute < CHAR_ATTRIBUTE_COUNT ? m_effectiveAttributes[attribute] : 0;
}

// Signed, because the earned value can lie below the level's own: 900 earned against 1000 at that
// level gives -100. The level is the one that holds for the map, not the stored one.
int32_t CCoreStats::GetEarnedAttributeBonus(uint32_t attribute) const {
    return static_cast<int32_t>(GetEarnedAttribute(attribute)) - ConstCharAttributeAtLevel(GetLevelForMap(), attribute);
}

// With raw set, the stored level is returned even while an override is active. Otherwise a player
// under an override counts as maximum level; other characters keep their stored level.
uint32_t CCoreStats::GetLevel(bool raw) const {
    if (!raw && m_owner->IsPlayer() && m_owner->IsLevelOverrideActive())
        return CHAR_MAX_LEVEL_PLAYER;
    return m_level;
}

// Differs from GetLevel(false) in one case: a player on a map in a non-default mode also counts as
// maximum level, without any override.
uint32_t CCoreStats::GetLevelForMap() const {
    if (m_owner->IsPlayer() && (m_owner->IsMapNonDefaultMode() || m_owner->IsLevelOverrideActive()))
        return CHAR_MAX_LEVEL_PLAYER;
    return m_level;
}

uint32_t CCoreStats::GetAttributeMax() const {
    if (!m_owner->IsPlayer())
        return UINT32_MAX;
    // Taken from the stored level, so neither a level override nor the map's mode raises the
    // maximum. Characters that are not players have no limit, hence UINT32_MAX above.
    return static_cast<uint32_t>(ConstGetPlayerAttributeMax(m_level));
}

// The setters call this before they index their arrays; on false they return at once with nothing
// stored or reported. The text in what names the condition in the log.
bool CCoreStats::CheckAttribute(uint32_t attribute, const char* what) const {
    DATA_CHECK(attribute != CHAR_ATTRIBUTE_NONE, false, "core stats: %s", "attribute != CHAR_ATTRIBUTE_NONE");
    DATA_CHECK(attribute < CHAR_ATTRIBUTE_COUNT, false, "core stats: %s (%u)", what, attribute);
    return true;
}

bool CCoreStats::CheckLevel(uint32_t level) const {
    DATA_CHECK(level >= 1, false, "core stats: %s", "level >= 1");
    // Level 0 is refused for everyone above; the upper bound depends on whether the owner is a
    // player.
    if (m_owner->IsPlayer())
        DATA_CHECK(level <= CHAR_MAX_LEVEL_PLAYER, false, "core stats: %s (%u)", "level <= CHAR_MAX_LEVEL_PLAYER",
                   level);
    else
        DATA_CHECK(level <= CHAR_MAX_LEVEL_MONSTER, false, "core stats: %s (%u)", "level <= CHAR_MAX_LEVEL_MONSTER",
                   level);
    return true;
}

void CCoreStats::SetAppearanceData(const uint8_t (&appearance)[CHAR_APPEARANCES]) {
    // The new bytes are stored even when they match what was last reported; the comparison only
    // decides whether listeners hear of it.
    std::memcpy(m_appearance, appearance, CHAR_APPEARANCES);
    if (std::memcmp(m_appearance, m_notified.appearance, CHAR_APPEARANCES) == 0)
        return;
    // The old bytes are copied out before the notified copy is overwritten, as listeners receive
    // them. The pointer they get is to this local array and must not be kept after the call.
    uint8_t previous[CHAR_APPEARANCES];
    std::memcpy(previous, m_notified.appearance, CHAR_APPEARANCES);
    std::memcpy(m_notified.appearance, m_appearance, CHAR_APPEARANCES);
    Notify(&ICoreStatsNotify::OnAppearanceChanged, static_cast<const uint8_t*>(previous));
}

// Steps from 0 to the maximum inclusive are accepted; a larger one leaves the stored byte alone.
// No listener is told from here.
bool CCoreStats::SetAppearanceScale(uint32_t step) {
    DATA_CHECK(step <= CHAR_APPEARANCE_SCALE_MAX, false, "core stats: %s", "scale <= CHAR_APPEARANCE_SCALE_MAX");
    m_appearance[CHAR_APPEARANCE_SCALE] = static_cast<uint8_t>(step);
    return true;
}

bool CCoreStats::SetAttributeValue(uint32_t attribute, uint32_t value) {
    if (!CheckAttribute(attribute, "attribute < arrsize(m_effectiveAttributes)"))
        return false;
    m_attributeValues[attribute] = value;
    const uint32_t previous = m_notified.attributeValues[attribute];
    if (GetAttributeValue(attribute) != previous) {
        // The notified copy is brought up to date before the call, so a listener that sets the
        // same value again causes no second report.
        m_notified.attributeValues[attribute] = GetAttributeValue(attribute);
        Notify(&ICoreStatsNotify::OnAttributeValueChanged, attribute, previous);
    }
    return true;
}

bool CCoreStats::SetEarnedAttribute(uint32_t attribute, uint32_t value) {
    if (!CheckAttribute(attribute, "attribute < arrsize(m_earnedAttributes)"))
        return false;
    m_earnedAttributes[attribute] = value;
    const uint32_t previous = m_notified.earned[attribute];
    if (value != previous) {
        m_notified.earned[attribute] = value;
        Notify(&ICoreStatsNotify::OnEarnedAttributeChanged, attribute, previous);
    }
    // Also catches an effective value that was stored before the owner was finalized and has not
    // been reported yet.
    if (m_owner->IsFinalized() && GetEffectiveAttribute(attribute) != m_notified.effective[attribute]) {
        const uint32_t previousEffective = m_notified.effective[attribute];
        m_notified.effective[attribute] = GetEffectiveAttribute(attribute);
        Notify(&ICoreStatsNotify::OnEffectiveAttributeChanged, attribute, previousEffective);
    }
    return true;
}

bool CCoreStats::SetEffectiveAttribute(uint32_t attribute, uint32_t value) {
    if (!CheckAttribute(attribute, "attribute < arrsize(m_effectiveAttributes)"))
        return false;
    m_effectiveAttributes[attribute] = value;
    // Until the owner is finalized the value is only stored. The notified copy stays behind, and
    // that difference is what a later Reevaluate finds.
    if (m_owner->IsFinalized() && GetEffectiveAttribute(attribute) != m_notified.effective[attribute]) {
        const uint32_t previous = m_notified.effective[attribute];
        m_notified.effective[attribute] = GetEffectiveAttribute(attribute);
        Notify(&ICoreStatsNotify::OnEffectiveAttributeChanged, attribute, previous);
    }
    return true;
}

bool CCoreStats::SetLevel(uint32_t level) {
    if (!CheckLevel(level))
        return false;
    m_level = level;
    // The owner is told on every accepted call, even for an unchanged level, and gets the level
    // with an override applied. Listeners are told below only when the stored level differs.
    m_owner->OnLevelChanged(GetLevel(false));
    if (m_level != m_notified.level) {
        const uint32_t previous = m_notified.level;
        m_notified.level = m_level;
        Notify(&ICoreStatsNotify::OnLevelChanged, previous);
    }
    // Compares the getter's answer, not the stored field, so a sidekick level that shifts along
    // with the level is reported too.
    if (GetSidekickLevel() != m_notified.sidekickLevel) {
        const uint32_t previous = m_notified.sidekickLevel;
        m_notified.sidekickLevel = GetSidekickLevel();
        Notify(&ICoreStatsNotify::OnSidekickLevelChanged, previous);
    }
    // The attribute maximum follows the stored level, so it has to be compared again after m_level
    // is set.
    Reevaluate(false, true, true);
    return true;
}

bool CCoreStats::SetSidekickLevel(uint32_t level) {
    if (!CheckLevel(level))
        return false;
    m_sidekickLevel = level;
    if (GetSidekickLevel() != m_notified.sidekickLevel) {
        const uint32_t previous = m_notified.sidekickLevel;
        m_notified.sidekickLevel = GetSidekickLevel();
        Notify(&ICoreStatsNotify::OnSidekickLevelChanged, previous);
    }
    Reevaluate(false, true, true);
    return true;
}

void CCoreStats::SetProfession(uint32_t profession) {
    m_profession = profession;
    if (profession != m_notified.profession) {
        const uint32_t previous = m_notified.profession;
        m_notified.profession = profession;
        Notify(&ICoreStatsNotify::OnProfessionChanged, previous);
    }
    Reevaluate(false, true, true);
}

void CCoreStats::SetExperience(uint32_t experience, uint32_t bonusPart, uint32_t reason) {
    m_experience = experience;
    if (experience == m_notified.experience)
        return;
    const uint32_t previous = m_notified.experience;
    // Listeners run first, then the owner, and the notified copy follows last. m_experience
    // already holds the new value during both calls; bonusPart and reason are passed on and not
    // stored.
    Notify(&ICoreStatsNotify::OnExperienceChanged, previous, bonusPart, reason);
    m_owner->OnExperienceChanged(previous, experience, bonusPart);
    m_notified.experience = experience;
}

bool CCoreStats::SetBonusExperience(float bonusExperience) {
    const float maxBonus = m_owner->GetConfig().maxBonusExperience;
    // Both ends of the range are allowed. A value that is refused, including one that is not a
    // number, leaves the stored bonus unchanged.
    DATA_CHECK(std::isfinite(bonusExperience) && bonusExperience >= 0.0f && bonusExperience <= maxBonus, false,
               "core stats: %s", "bonusExperience >= 0.0 && bonusExperience <= maxBonusExperience");
    m_bonusExperience = bonusExperience;
    if (bonusExperience != m_notified.bonusExperience) {
        const float previous = m_notified.bonusExperience;
        Notify(&ICoreStatsNotify::OnBonusExperienceChanged, previous);
        m_notified.bonusExperience = bonusExperience;
    }
    return true;
}

void CCoreStats::SetCoreFloats(float f0, float f1, float f2) {
    m_coreFloats[0] = f0;
    m_coreFloats[1] = f1;
    m_coreFloats[2] = f2;
    // Compared bit for bit, so that a value that is not a number does not
    // report a change every time.
    if (std::memcmp(m_coreFloats, m_notified.coreFloats, sizeof m_coreFloats) == 0)
        return;
    // The old values are taken before the copy below replaces them. As the comparison is by bits,
    // a change from 0.0 to -0.0 is reported as well.
    const float p0 = m_notified.coreFloats[0], p1 = m_notified.coreFloats[1], p2 = m_notified.coreFloats[2];
    std::memcpy(m_notified.coreFloats, m_coreFloats, sizeof m_coreFloats);
    Notify(&ICoreStatsNotify::OnCoreFloatsChanged, p0, p1, p2);
}

// Each flag selects one group to compare with what was last reported. If the maximum moves from
// 900 to 1000, each attribute from 1 up gets one report with previous 900, and a second call
// reports nothing. Before the owner is finalized, maxima and effective values are passed over with
// their notified copies untouched, so the differences wait for a later call.
void CCoreStats::Reevaluate(bool values, bool maxima, bool effective) {
    const bool finalized = m_owner->IsFinalized();
    // The owner's character never changes: asked once for all the changes
    // reported here.
    CCharacter* const character = GetOwnerCharacter();
    if (values) {
        // Index 0 is passed over in all three loops.
        for (uint32_t a = 1; a < CHAR_ATTRIBUTE_COUNT; ++a) {
            if (GetAttributeValue(a) != m_notified.attributeValues[a]) {
                const uint32_t previous = m_notified.attributeValues[a];
                m_notified.attributeValues[a] = GetAttributeValue(a);
                m_notifier.Notify(&ICoreStatsNotify::OnAttributeValueChanged, character, a, previous);
            }
        }
    }
    if (maxima && finalized) {
        // One maximum holds for every attribute.
        const uint32_t max = GetAttributeMax();
        for (uint32_t a = 1; a < CHAR_ATTRIBUTE_COUNT; ++a) {
            if (max != m_notified.attributeMax[a]) {
                const uint32_t previous = m_notified.attributeMax[a];
                m_notified.attributeMax[a] = max;
                m_notifier.Notify(&ICoreStatsNotify::OnAttributeMaxChanged, character, a, previous);
            }
        }
    }
    if (effective && finalized) {
        for (uint32_t a = 1; a < CHAR_ATTRIBUTE_COUNT; ++a) {
            if (GetEffectiveAttribute(a) != m_notified.effective[a]) {
                const uint32_t previous = m_notified.effective[a];
                m_notified.effective[a] = GetEffectiveAttribute(a);
                m_notifier.Notify(&ICoreStatsNotify::OnEffectiveAttributeChanged, character, a, previous);
            }
        }
    }
}

// Must not run while an inventory is registered. The constructor calls it for an owner that is
// already finalized. An owner without an inventory still gets the full comparison below, which
// reports what had to wait for finalization.
void CCoreStats::RegisterInventory() {
    ASSERTMSG(!m_registeredInventory, "!m_registeredInventory");
    if (CInventory* inventory = m_owner->GetInventory()) {
        inventory->RegisterNotify(this, u"Core Stats");
        m_registeredInventory = inventory;
    }
    Reevaluate(true, true, true);
}

void CCoreStats::OnInventoryDestroyed(CCharacter*) {
    ASSERTMSG(m_registeredInventory, "m_registeredInventory");
    m_registeredInventory->UnregisterNotify(this, u"Core Stats");
    // Cleared so that the destructor skips it and RegisterInventory may run again.
    m_registeredInventory = nullptr;
}

// Answers false, meaning not restricted, when there is no context, no controlled character or no
// core stats.
bool CharClientControlledLevelRestricted(uint32_t restriction) {
    const CContext* context = CharClientContext();
    const CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    const CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    return stats && CharIsLevelRestricted(restriction, CCoreStatsLevelSubject(character->IsPlayer(), *stats));
}

}  // namespace CharClient
