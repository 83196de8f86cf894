// The character effects of combat and gear: buffs (combat-only ones held
// back while the weapons are sheathed), skill use, hits, deaths and downs by
// damage type, and the aura effects of weapons and armour.

#include <algorithm>

#include "Core/Basics/DataCheck.h"
#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/AgentView/AvCharEffectShared.h"

namespace AgentView {

namespace {

// Each field is the id text that AvFxFindDef turns into an effect definition. A null death means
// that PlayDeathEffects plays nothing for the type.
struct DamageRow {
    const char* hit;
    const char* critical;
    const char* death;
};

// Types 5 to 8 borrow type 1's row; every row's downed and second death
// effects are empty.
const DamageRow DAMAGE_ROWS[5] = {
    {"86C63F47-3417-40FE-AAB3-BD07E1D4B2C2", "A5662233-458A-4AA8-9E89-0012F384513D", nullptr},
    {"551E3742-A99A-408B-96EE-6C1F44B3714F", "AE8B44FA-8295-4E58-8DC6-783BD45DEA32", nullptr},
    {"5CA9FC86-3B91-4092-85AA-87D6122895CC", "DFAADCAF-1041-43EB-8129-45AE9A69D333",
     "6C42CF47-6E97-417B-9C4A-4A80938D6FDC"},
    {"92B4F254-7E0F-4F2D-AA56-CED739BA2C41", "2A345F24-84D1-4CCC-9B48-0D0D8C423C5B",
     "79845420-696B-46B6-BDF7-2F171FA7D7F3"},
    {"DF2CEBE8-F397-424C-A8AA-C0D3BA6551D0", "64491ED3-A8C1-4046-9E5B-5371AC3D52CA",
     "8200EC73-EC96-47B4-BB1F-A8D9F2BB1624"},
};

// Any type above 4 lands on row 1, so the index stays inside the table even for a value no caller
// checked. Type 3 reads row 3, while type 6 reads row 1.
const DamageRow& DamageRowOf(uint32_t damageType) { return DAMAGE_ROWS[damageType < 5 ? damageType : 1]; }

// Indexed by the group that PlayKindGroupEffect looks up for a kind, so the order here must match
// the numbers in its GROUP_OF_KIND table.
const char* const KIND_GROUP_EFFECTS[3] = {
    "76474BEE-8908-4B40-96B3-3F31380E6C1B",
    "91F7C5B5-1051-4F5C-996F-A70B77D668D5",
    "F625E0F1-3501-4503-9B00-32DED6C56E86",
};
constexpr char CANCEL_EFFECT[] = "C57AD5FE-38F9-40B4-9294-661EEFC20095";
constexpr char ATTACKER_EFFECT[] = "429A9CB2-AAFE-47CF-82CA-3467E501ACCA";

// Binary search over a list kept sorted by buffId. It returns the first entry whose id is not
// below the one sought, so callers must test both for the end and for an equal id. When the id is
// absent the result is the place to insert it: with ids 3, 7 and 12, looking for 9 gives the entry
// of 12, and inserting there keeps the order.
template <class T>
auto FindById(std::vector<T>& list, uint32_t id) {
    return std::lower_bound(list.begin(), list.end(), id, [](const T& e, uint32_t k) { return e.buffId < k; });
}

bool IsAquaticArmor(const AvItemDef* def) { return def->armorKind == 3 || def->armorKind == 4; }

}  // namespace

// ---- Buffs ----

void CAvCharEffect::OnBuffAdded(const AvBuff& buff) {
    UpdateUnderwaterEffects();
    IAvModel* model = m_host->GetModel();
    if (!model)
        return;
    const uint32_t own = m_host->GetAgentId();
    const uint32_t source = buff.sourceAgentId;
    // Buffs from another agent show only if the host allows effects from others; the character's
    // own buffs always pass this test.
    if (source != own && !m_host->ShowsEffectsFromOthers())
        return;
    const AvCharSkillDef* skill = m_host->FindSkill(buff.skillId);
    if (!skill)
        return;
    IAvEffects* effects = AvEffects();
    const AvAttachEntry* application = AvFirstEntry(skill->entries, skill->entryCount, 2);
    // Further stacks skip the application effect: the second stack gives a count of 2, so only the
    // lasting part below is considered.
    if (application && application->effect && m_host->GetBuffStacks(buff.skillId) == 1) {
        const AvEffect effect =
            effects->Create(application->effect, AV_EFFECT_DURATION_OWN, CreateFlags(false), source, 0, 1.0f, 0);
        if (effect)
            effects->Play(effect, this, model, nullptr, 0, application->placement == 2 ? 5 : 7);
    }
    const AvAttachEntry* lasting = AvFirstEntry(skill->entries, skill->entryCount, 0);
    if (!lasting || !lasting->effect)
        return;
    DATA_CHECK_VOID(skill->hasBuff, "character effects: skill %u has a lasting effect but no buff", skill->id);
    // While stowed, only the id and definition are noted, and ApplyStowedChange creates the effect
    // later. The id check keeps one note per buff however many stacks arrive.
    if ((skill->buffFlags & AV_BUFF_FLAG_COMBAT_ONLY) && Stowed()) {
        auto at = FindById(m_stowedBuffs, skill->id);
        if (at == m_stowedBuffs.end() || at->buffId != skill->id)
            m_stowedBuffs.insert(at, {skill->id, lasting->effect});
        return;
    }
    // The position found here is used again for the insertion below, so nothing in between may
    // change m_buffEffects, or the iterator becomes invalid.
    auto at = FindById(m_buffEffects, skill->id);
    if (at != m_buffEffects.end() && at->buffId == skill->id)
        return;
    const AvEffect effect =
        effects->Create(lasting->effect, AV_EFFECT_DURATION_UNTIL_STOPPED, CreateFlags(true), source, own, 1.0f, 0);
    if (!effect)
        return;
    m_buffEffects.insert(at, {skill->id, effect});
    PlayWithEntry(effect, lasting, source, 0);
}

// Mirrors OnBuffAdded: the lasting effect ends with the last stack, so the host must already have
// taken the removed stack off its count. Going from 3 stacks to 2 leaves the effect running.
void CAvCharEffect::OnBuffRemoved(const AvBuff& buff) {
    UpdateUnderwaterEffects();
    m_host->ApplyProxyTint();
    const AvCharSkillDef* skill = m_host->FindSkill(buff.skillId);
    if (!skill || !AvFirstEntry(skill->entries, skill->entryCount, 0))
        return;
    if (m_host->GetBuffStacks(buff.skillId) > 0)
        return;
    DATA_CHECK_VOID(skill->hasBuff, "character effects: skill %u has a lasting effect but no buff", skill->id);
    // A combat-only buff that ends while stowed has no running effect, just its note. Dropping the
    // note keeps ApplyStowedChange from bringing back a buff that is gone.
    if ((skill->buffFlags & AV_BUFF_FLAG_COMBAT_ONLY) && Stowed()) {
        auto at = FindById(m_stowedBuffs, skill->id);
        if (at != m_stowedBuffs.end() && at->buffId == skill->id)
            m_stowedBuffs.erase(at);
        return;
    }
    auto at = FindById(m_buffEffects, skill->id);
    if (at == m_buffEffects.end() || at->buffId != skill->id)
        return;
    if (Alive(at->effect))
        AvEffects()->Stop(at->effect, 1);
    m_buffEffects.erase(at);
}

// Stops the lasting buff effects and builds them anew from the buffs the host reports now, then
// restores the prize effect if there is a loot state.
void CAvCharEffect::RebuildEffects() {
    for (const BuffEffect& entry : m_buffEffects) {
        if (Alive(entry.effect))
            AvEffects()->Stop(entry.effect, 0);
    }
    // The list must be empty before the replay, because OnBuffAdded returns early for an id it
    // still finds here and would leave that buff without an effect.
    m_buffEffects.clear();
    AvBuff buffs[64];
    // The minimum keeps the loop inside the array even if the host reports more buffs than the 64
    // that fit.
    const uint32_t count = std::min<uint32_t>(m_host->GetBuffs(buffs, 64), 64);
    for (uint32_t i = 0; i < count; ++i)
        OnBuffAdded(buffs[i]);
    if (const uint32_t loot = m_host->GetLootState())
        UpdatePrizeEffect(loot, false);
}

void CAvCharEffect::RefreshBuffEffects() {
    for (const BuffEffect& entry : m_buffEffects) {
        if (Alive(entry.effect))
            AvEffects()->Refresh(entry.effect);
    }
}

// The old state has to be read before the flag changes, since ApplyStowedChange acts on the
// difference. The flag in turn must be set before that call, because ShowWeaponEffects tests it.
void CAvCharEffect::SetWeaponsDrawn(bool drawn) {
    const bool was = Stowed();
    if (drawn)
        m_flags |= AVFX_FLAG_WEAPONS_DRAWN;
    else
        m_flags &= ~AVFX_FLAG_WEAPONS_DRAWN;
    ApplyStowedChange(was);
}

void CAvCharEffect::OnTransformationChanged(bool exists, uint32_t flags) {
    const bool was = Stowed();
    // Only a transformation with bit 0x10 counts here; one without it clears the flag just as
    // having no transformation does.
    if (exists && (flags & 0x10))
        m_flags |= AVFX_FLAG_TRANSFORMED;
    else
        m_flags &= ~AVFX_FLAG_TRANSFORMED;
    ApplyStowedChange(was);
}

// Moves combat-only buffs between the running list and the stowed notes, and takes weapon effects
// down or puts them up. Buffs of other kinds stay untouched in m_buffEffects throughout.
void CAvCharEffect::ApplyStowedChange(bool wasStowed) {
    const bool stowed = Stowed();
    // Two conditions can change separately, so a flag may change without altering the combined
    // result. Acting then would put up the weapon effects a second time.
    if (stowed == wasStowed)
        return;
    IAvEffects* effects = AvEffects();
    if (stowed) {
        // Going from the back lets an entry be erased without shifting those still to be visited.
        for (size_t i = m_buffEffects.size(); i-- > 0;) {
            const BuffEffect entry = m_buffEffects[i];
            const AvCharSkillDef* skill = m_host->FindSkill(entry.buffId);
            if (!skill || !skill->hasBuff || !(skill->buffFlags & AV_BUFF_FLAG_COMBAT_ONLY))
                continue;
            if (Alive(entry.effect))
                effects->Stop(entry.effect, 0);
            const AvAttachEntry* lasting = AvFirstEntry(skill->entries, skill->entryCount, 0);
            // The buff may already have a note, so it is inserted only if the id is absent, which
            // keeps the list sorted and free of duplicates.
            auto at = FindById(m_stowedBuffs, entry.buffId);
            if (lasting && (at == m_stowedBuffs.end() || at->buffId != entry.buffId))
                m_stowedBuffs.insert(at, {entry.buffId, lasting->effect});
            m_buffEffects.erase(m_buffEffects.begin() + static_cast<std::ptrdiff_t>(i));
        }
        RemoveAllWeaponEffects();
        return;
    }
    // Shown again: on the model as a whole, no longer at their attach points.
    if (IAvModel* model = m_host->GetModel()) {
        const uint32_t own = m_host->GetAgentId();
        // The notes hold neither the original source agent nor the attach entry, which is why the
        // effect is created with this character as its source and played on the whole model.
        for (const StowedBuff& stowedBuff : m_stowedBuffs) {
            auto at = FindById(m_buffEffects, stowedBuff.buffId);
            if (at != m_buffEffects.end() && at->buffId == stowedBuff.buffId)
                continue;
            const AvEffect effect = effects->Create(stowedBuff.def, AV_EFFECT_DURATION_UNTIL_STOPPED,
                                                    CreateFlags(true), own, 0, 1.0f, 0);
            if (!effect)
                continue;
            m_buffEffects.insert(at, {stowedBuff.buffId, effect});
            effects->Play(effect, this, model, nullptr, 0, 7);
        }
    }
    m_stowedBuffs.clear();
    ShowWeaponEffects();
}

// ---- Skills ----

uint32_t CAvCharEffect::PlaySlotEntries(const AvAttachEntry* entries, uint32_t count, uint32_t slot,
                                        uint32_t sourceAgent, uint32_t otherAgent, bool keep) {
    uint32_t played = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].slot != slot)
            continue;
        const AvEffect effect = PlayEntryEffect(&entries[i], slot, sourceAgent, otherAgent);
        if (effect) {
            ++played;
            if (keep)
                m_skillEffects.push_back(effect);
        }
    }
    return played;
}

// The weapon's skin entries replace the skill's own when at least one of them plays; otherwise the
// skill's entries are used. AV_SKILL_FLAG_OWN_EFFECTS skips the weapon altogether. The skill must
// not be null, which the callers check first.
void CAvCharEffect::PlaySkillSlotEffects(const AvCharSkillDef* skill, uint32_t slot, uint32_t otherAgent,
                                         const AvItemDef* weapon) {
    const uint32_t own = m_host->GetAgentId();
    if (weapon && !(skill->flags & AV_SKILL_FLAG_OWN_EFFECTS) &&
        PlaySlotEntries(weapon->skinEntries, weapon->skinEntryCount, slot, own, otherAgent, true))
        return;
    PlaySlotEntries(skill->entries, skill->entryCount, slot, own, otherAgent, true);
}

// Like PlaySkillSlotEffects, but the handles are not kept, so ending or cancelling the skill does
// not touch these effects. The order of choice is weapon skin, then skill, then the fallback; a
// null skill goes straight to the fallback.
void CAvCharEffect::PlaySkillEffectsOnce(const AvCharSkillDef* skill, uint32_t slot, uint32_t sourceAgent,
                                         uint32_t otherAgent, AvEffectDef fallback, const AvItemDef* weapon) {
    uint32_t played = 0;
    if (skill) {
        // The weapon may replace what the skill has in this slot but not add to it: without a
        // skill entry here, the weapon's entries are not tried.
        const bool hasEntry = AvFirstEntry(skill->entries, skill->entryCount, slot) != nullptr;
        if (hasEntry && weapon && !(skill->flags & AV_SKILL_FLAG_OWN_EFFECTS) &&
            PlaySlotEntries(weapon->skinEntries, weapon->skinEntryCount, slot, sourceAgent, otherAgent, false))
            return;
        played = PlaySlotEntries(skill->entries, skill->entryCount, slot, sourceAgent, otherAgent, false);
    }
    if (!played && fallback)
        PlayContentEffect(fallback, slot, otherAgent, otherAgent);
}

void CAvCharEffect::PlaySkillSwingEffects(const AvCharSkillDef* skill, uint32_t otherAgent, const AvItemDef* weapon) {
    if (!skill)
        return;
    PlaySkillSlotEffects(skill, 18, otherAgent, weapon);
    PlaySkillSlotEffects(skill, 19, otherAgent, weapon);
}

// Slots 4 and 6 are kept so that they can be ended or cancelled with the skill, while slots 3, 5
// and 7 play untracked and have no fallback.
void CAvCharEffect::PlaySkillCastEffects(const AvCharSkillDef* skill, const AvItemDef* weapon) {
    if (!skill)
        return;
    const uint32_t own = m_host->GetAgentId();
    PlaySkillSlotEffects(skill, 4, own, weapon);
    PlaySkillSlotEffects(skill, 6, own, weapon);
    for (uint32_t slot : {3u, 5u, 7u})
        PlaySkillEffectsOnce(skill, slot, own, own, 0, weapon);
}

// The effects are told that the skill has ended rather than being stopped here, and their handles
// are then forgotten, so a later CancelSkillEffects cannot reach them.
void CAvCharEffect::EndSkillEffects() {
    for (AvEffect effect : m_skillEffects) {
        if (Alive(effect))
            AvEffects()->SkillEnded(effect);
    }
    m_skillEffects.clear();
}

// Unlike EndSkillEffects, this stops the kept effects outright.
void CAvCharEffect::CancelSkillEffects() {
    IAvEffects* effects = AvEffects();
    if (IAvModel* model = m_host->GetModel()) {
        const uint32_t own = m_host->GetAgentId();
        if (const AvEffectDef def = AvFxFindDef(CANCEL_EFFECT)) {
            // The cancel effect is not added to m_skillEffects, so the loop below leaves it
            // playing.
            if (const AvEffect effect = effects->Create(def, AV_EFFECT_DURATION_OWN, CreateFlags(false), own, own,
                                                        1.0f, 0))
                effects->Play(effect, this, model, nullptr, 0, 5);
        }
    }
    for (AvEffect effect : m_skillEffects) {
        if (Alive(effect))
            effects->Stop(effect, 1);
    }
    m_skillEffects.clear();
}

// ---- Streaks ----

void CAvCharEffect::StartStreaks(const AvCharSkillDef* skill, uint32_t streakIndex, uint32_t otherAgent,
                                 const AvItemDef* weapon) {
    if (!skill || streakIndex > 1)
        return;
    // Both hands are cleared up front because either may be skipped below, and a streak from the
    // previous swing would then go on running.
    StopAndClear(&m_streaks[0][streakIndex], 0);
    StopAndClear(&m_streaks[1][streakIndex], 0);
    const uint32_t state = m_host->GetWeaponUseState();
    const uint32_t own = m_host->GetAgentId();
    for (uint32_t hand = 0; hand < 2; ++hand) {
        const AvItemDef* held = weapon;
        if (hand == 1) {
            // The second hand depends on the weapon use state: 5 to 7 and 12 to 16 take the
            // off-hand weapon, 8 and 9 the main-hand weapon. In other states held is null, and the
            // skill's own entry is looked up instead.
            held = (state >= 5 && state <= 7) || (state >= 12 && state <= 16) ? m_host->GetOffHandWeapon()
                   : state == 8 || state == 9                                  ? m_host->GetMainHandWeapon()
                                                                               : nullptr;
        }
        // Hand 0 uses slots 14 and 15, hand 1 uses 16 and 17; streak 1 of the second hand is 16 +
        // 1 = 17.
        const uint32_t slot = (hand == 0 ? 14 : 16) + streakIndex;
        // A weapon without an entry for the slot gives no streak. There is no second try with the
        // skill's entries here, unlike in PlaySkillSlotEffects.
        const AvAttachEntry* entry = held && !(skill->flags & AV_SKILL_FLAG_OWN_EFFECTS)
                                         ? AvFirstEntry(held->skinEntries, held->skinEntryCount, slot)
                                         : AvFirstEntry(skill->entries, skill->entryCount, slot);
        if (!entry || !entry->effect || Suppressed() || !m_host->GetModel())
            continue;
        const AvEffect effect = AvEffects()->Create(entry->effect, AV_EFFECT_DURATION_UNTIL_STOPPED,
                                                    CreateFlags(true), own, own, m_host->GetScale(), 0);
        if (!effect)
            continue;
        m_streaks[hand][streakIndex] = effect;
        // If the hand has no model of its own, the streak plays on the character's model, which
        // was checked above.
        IAvModel* model = m_host->GetHandModel(hand == 1);
        AvFxPlayWithEntry(this, m_host, model ? model : m_host->GetModel(), effect, entry, otherAgent, 0);
    }
}

// The handles stay in the array after the stop, so the Alive test is what keeps a repeated call
// from stopping an effect that has already gone.
void CAvCharEffect::StopStreaks(uint32_t streakIndex) {
    if (streakIndex > 1)
        return;
    for (uint32_t hand = 0; hand < 2; ++hand) {
        if (Alive(m_streaks[hand][streakIndex]))
            AvEffects()->Stop(m_streaks[hand][streakIndex], 0);
    }
}

// Also ends the kept skill effects, so callers should not expect the streaks alone to be affected.
void CAvCharEffect::StopAllStreaks() {
    EndSkillEffects();
    StopStreaks(0);
    StopStreaks(1);
}

// ---- Event and targeted effects ----

void CAvCharEffect::PlayEventEffect(AvEffectDef def, int32_t durationMs, uint32_t placement, bool fromSelf,
                                    bool loop) {
    IAvModel* model = m_host->GetModel();
    if (!def || Suppressed() || !model)
        return;
    const uint32_t own = m_host->GetAgentId();
    // With fromSelf false the source is 0, which sends the effect through the same test as effects
    // from other agents.
    const uint32_t source = fromSelf ? own : 0;
    if (source != own && !m_host->ShowsEffectsFromOthers())
        return;
    const AvEffect effect = AvEffects()->Create(
        def, durationMs, (loop ? AV_EFFECT_CREATE_KEPT : 0u) | CreateFlags(false), source, own, 1.0f, 0);
    if (!effect)
        return;
    SectionPoint at;
    m_host->GetPosition(&at);
    PlaceEffect(effect, placement, 0, at, at, false, false);
    // Placement 3 relies on PlaceEffect alone and is never played on the model.
    if (placement != 3) {
        // Placements 1 and 2 each leave out one bit: 0 gives 1 + 2 + 4 = 7, 1 gives 3 and 2 gives
        // 5. From 4 up, bit 1 is missing and the result is 6.
        const uint32_t flags = (placement <= 2 ? 0x1u : 0u) | (placement != 2 ? 0x2u : 0u) | (placement != 1 ? 0x4u : 0u);
        AvEffects()->Play(effect, this, model, nullptr, 0, flags);
    }
}

void CAvCharEffect::PlayTargetedEffect(AvEffectDef def, uint32_t targetAgent, int32_t durationMs,
                                       uint32_t placement, Token64 attachPoint, bool loop) {
    if (!def || !targetAgent || Suppressed())
        return;
    IAvModel* target = m_host->GetAgentModel(targetAgent);
    SectionPoint to;
    // The target's model and position are settled before anything is created, so a missing target
    // leaves no effect behind unplayed.
    if (!target || !m_host->GetAgentPosition(targetAgent, &to))
        return;
    const uint32_t own = m_host->GetAgentId();
    const AvEffect effect = AvEffects()->Create(
        def, durationMs, (loop ? AV_EFFECT_CREATE_KEPT : 0u) | CreateFlags(false), own, own, m_host->GetScale(), 0);
    if (!effect)
        return;
    SectionPoint from;
    m_host->GetPosition(&from);
    PlaceEffect(effect, placement, own, from, to, false, false);
    // Placement 8 gives 2 + 4 = 6, placement 2 gives 1 + 4 = 5, and the others give 7.
    const uint32_t flags = (placement != 8 ? 0x1u : 0u) | (placement != 2 ? 0x2u : 0u) | 0x4u;
    // With an attach point, the character's own model is passed along with the target's; without
    // one, the target's model alone is used.
    if (!attachPoint.IsValid())
        AvEffects()->Play(effect, this, target, nullptr, 0, flags);
    else
        AvEffects()->Play(effect, this, target, m_host->GetModel(), attachPoint.Bits(), flags);
}

// ---- Hits, deaths and downs ----

void CAvCharEffect::PlayHitEffects(const AvCharSkillDef* skill, uint32_t attackerAgent, bool attackerHasView,
                                   const AvItemDef* attackerWeapon, uint32_t damageType, uint32_t hitFlags) {
    DATA_CHECK_VOID(damageType < AV_DAMAGE_TYPES, "character effects: hit of damage type %u", damageType);
    const bool critical = hitFlags & 0x1;
    // Rumble and camera shake are feedback for the player, so they happen only when the controlled
    // character is the one hit.
    if (m_host->IsControlled()) {
        m_host->Rumble(critical ? 0.5f : 0.2f, 0.25f);
        if (critical)
            m_host->ShakeCamera(0);
    }
    const uint32_t own = m_host->GetAgentId();
    if (attackerHasView && skill)
        PlaySkillEffectsOnce(skill, 10, attackerAgent, own, 0, attackerWeapon);
    const DamageRow& row = DamageRowOf(damageType);
    const AvEffectDef fallback = AvFxFindDef(critical ? row.critical : row.hit);
    PlaySkillEffectsOnce(skill, critical ? 9 : 8, attackerAgent, attackerAgent, fallback, attackerWeapon);
    // The test for a non-zero attacker matters because an id of 0 could otherwise match a
    // controlled agent id of 0.
    if (attackerHasView && attackerAgent && attackerAgent == m_host->GetControlledAgentId())
        PlayContentEffect(AvFxFindDef(ATTACKER_EFFECT), AV_FX_SLOT_FIXED, attackerAgent, attackerAgent);
}

// Rows 0 and 1 have no death effect, so types 0 and 1, and those from 5 up that share row 1, play
// nothing.
void CAvCharEffect::PlayDeathEffects(uint32_t damageType) {
    if (damageType >= AV_DAMAGE_TYPES)
        return;
    const uint32_t own = m_host->GetAgentId();
    if (const char* death = DamageRowOf(damageType).death)
        PlayContentEffect(AvFxFindDef(death), AV_FX_SLOT_FIXED, own, own);
}

void CAvCharEffect::PlayDownedEffect(uint32_t damageType) {
    // Every row's downed effect is empty: nothing to play for any type.
    (void)damageType;
}

void CAvCharEffect::PlayKindGroupEffect(uint32_t kind) {
    // Kinds 0, 2 and 3 share group 0, kinds 1, 5 and 6 group 1, and kinds 4, 7 and 8 group 2. Kind
    // 7, for example, plays the last entry of KIND_GROUP_EFFECTS.
    static const uint8_t GROUP_OF_KIND[9] = {0, 1, 0, 0, 2, 1, 1, 2, 2};
    if (kind >= 9)
        return;
    const uint32_t own = m_host->GetAgentId();
    PlayContentEffect(AvFxFindDef(KIND_GROUP_EFFECTS[GROUP_OF_KIND[kind]]), AV_FX_SLOT_FIXED, own, own);
}

// ---- Weapon effects ----

bool CAvCharEffect::WeaponEntryShown(uint32_t flags) const {
    const bool variant = flags & (m_variantSet ? AV_WEAPON_FX_VARIANT_SET : AV_WEAPON_FX_VARIANT_CLEAR);
    const bool time = flags & (m_isDay ? AV_WEAPON_FX_DAY : AV_WEAPON_FX_NIGHT);
    return variant && time;
}

// Adds the weapon's entries whose masked flags equal value and which suit the current variant and
// time. A mask and value of 0 let every entry past the first test. It does not look for effects
// already running, so callers must avoid adding the same entries twice.
void CAvCharEffect::AddWeaponEffectsFiltered(const AvItemDef* weapon, bool mainHand, uint32_t mask, uint32_t value) {
    if (!weapon || weapon->itemType != AV_ITEM_TYPE_WEAPON)
        return;
    IAvModel* model = m_host->GetModel();
    if (!model)
        return;
    IAvEffects* effects = AvEffects();
    const uint32_t own = m_host->GetAgentId();
    for (uint32_t i = 0; i < weapon->weaponEffectCount; ++i) {
        const AvWeaponEffectEntry& entry = weapon->weaponEffects[i];
        if ((entry.flags & mask) != value || !WeaponEntryShown(entry.flags))
            continue;
        const AvEffectDef def = mainHand ? entry.mainHand : entry.offHand;
        if (!def)
            continue;
        const AvEffect effect =
            effects->Create(def, AV_EFFECT_DURATION_UNTIL_STOPPED, AV_EFFECT_CREATE_KEPT, own, own, 1.0f, 0);
        if (!effect)
            continue;
        // The definition and flags are recorded with the handle because later removals select by
        // weapon or by flags.
        m_weaponEffects.push_back({weapon, effect, entry.flags});
        effects->Play(effect, this, model, nullptr, 0, 7);
    }
}

void CAvCharEffect::AddWeaponEffects(const AvItem* weapon, bool mainHand) {
    // With the weapons sheathed nothing is added now; ShowWeaponEffects reads the held weapons
    // from the host once they are shown.
    if (weapon && (m_flags & AVFX_FLAG_WEAPONS_DRAWN))
        AddWeaponEffectsFiltered(weapon->def, mainHand, 0, 0);
}

// Stops and forgets the records whose masked flags equal value. The tint is applied once at the
// end, even if nothing matched.
void CAvCharEffect::RemoveWeaponEffectsWhere(uint32_t mask, uint32_t value) {
    for (size_t i = m_weaponEffects.size(); i-- > 0;) {
        if ((m_weaponEffects[i].flags & mask) != value)
            continue;
        if (Alive(m_weaponEffects[i].effect))
            AvEffects()->Stop(m_weaponEffects[i].effect, 0);
        m_weaponEffects.erase(m_weaponEffects.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_host->ApplyProxyTint();
}

void CAvCharEffect::RemoveWeaponEffects(const AvItem* weapon) {
    if (!weapon || !weapon->def || !weapon->def->weaponEffectCount)
        return;
    for (size_t i = m_weaponEffects.size(); i-- > 0;) {
        if (m_weaponEffects[i].weapon != weapon->def)
            continue;
        if (Alive(m_weaponEffects[i].effect))
            AvEffects()->Stop(m_weaponEffects[i].effect, 0);
        m_weaponEffects.erase(m_weaponEffects.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_host->ApplyProxyTint();
}

// Any flags masked with 0 give 0, so this matches every record.
void CAvCharEffect::RemoveAllWeaponEffects() { RemoveWeaponEffectsWhere(0, 0); }

void CAvCharEffect::ShowWeaponEffects() {
    if (!(m_flags & AVFX_FLAG_WEAPONS_DRAWN))
        return;
    AddWeaponEffectsFiltered(m_host->GetMainHandWeapon(), true, 0, 0);
    AddWeaponEffectsFiltered(m_host->GetOffHandWeapon(), false, 0, 0);
}

void CAvCharEffect::UpdateDayNight() {
    const uint32_t now = m_host->GetTimeMs();
    // Unsigned subtraction keeps the elapsed time right when the clock wraps: from 0xFFFFFFF0 to
    // 0x10 it gives 32, which is still below 60.
    if (now - m_lastDayCheck < 60)
        return;
    const bool day = AvIsDayTime(m_host->GetTimeOfDay());
    if (day == m_isDay || !(m_flags & AVFX_FLAG_WEAPONS_DRAWN))
        return;
    m_lastDayCheck = now;
    // The new state must be stored before the switch, because WeaponEntryShown reads it when the
    // new entries are added. The same holds for m_variantSet below.
    m_isDay = day;
    SwitchWeaponEffects(day ? AV_WEAPON_FX_DAY : AV_WEAPON_FX_NIGHT, AV_WEAPON_FX_DAY | AV_WEAPON_FX_NIGHT);
}

void CAvCharEffect::OnWeaponVariantChanged(bool set) {
    m_variantSet = set;
    SwitchWeaponEffects(set ? AV_WEAPON_FX_VARIANT_SET : AV_WEAPON_FX_VARIANT_CLEAR,
                        AV_WEAPON_FX_VARIANT_SET | AV_WEAPON_FX_VARIANT_CLEAR);
}

// Swaps effects along one axis, with keep being the one flag of mask that now applies. Going from
// day to night, a day-only effect stops and a night-only one starts. An entry with both flags
// survives the first loop and is not added again, as its masked flags are both bits and so differ
// from keep.
void CAvCharEffect::SwitchWeaponEffects(uint32_t keep, uint32_t mask) {
    for (size_t i = m_weaponEffects.size(); i-- > 0;) {
        if (m_weaponEffects[i].flags & keep)
            continue;
        if (Alive(m_weaponEffects[i].effect))
            AvEffects()->Stop(m_weaponEffects[i].effect, 0);
        m_weaponEffects.erase(m_weaponEffects.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_host->ApplyProxyTint();
    AddWeaponEffectsFiltered(m_host->GetMainHandWeapon(), true, mask, keep);
    AddWeaponEffectsFiltered(m_host->GetOffHandWeapon(), false, mask, keep);
}

// ---- Armour effects ----

void CAvCharEffect::AddItemEffect(const void* key, uint32_t sourceKind, AvEffectDef def) {
    // Nothing is recorded if no effect came into being, so a later removal simply finds no match.
    if (const AvEffect effect = PlayKeptOnModel(def, 7))
        m_itemEffects.push_back({key, sourceKind, effect});
}

// The key is only compared, never dereferenced. Every record with the same key and source kind
// goes, so one removal undoes repeated additions.
void CAvCharEffect::RemoveItemEffects(const void* key, uint32_t sourceKind) {
    for (size_t i = m_itemEffects.size(); i-- > 0;) {
        if (m_itemEffects[i].key != key || m_itemEffects[i].sourceKind != sourceKind)
            continue;
        if (Alive(m_itemEffects[i].effect))
            AvEffects()->Stop(m_itemEffects[i].effect, 1);
        m_itemEffects.erase(m_itemEffects.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_host->ApplyProxyTint();
}

// Shared path for adding and removing, for items and bare definitions alike. Anything that is not
// armour is ignored.
void CAvCharEffect::ChangeArmorEffect(const AvItemDef* def, const void* key, uint32_t sourceKind, bool add) {
    if (!def || def->itemType != AV_ITEM_TYPE_ARMOR)
        return;
    // Armour of kinds 3 and 4 bears on the underwater effects, so they are updated on both adding
    // and removing, whether or not the piece has an effect of its own.
    if (IsAquaticArmor(def))
        UpdateUnderwaterEffects();
    if (add)
        AddItemEffect(key, sourceKind, def->armorEffect);
    else
        RemoveItemEffects(key, sourceKind);
}

void CAvCharEffect::AddArmorEffect(const AvItem* item) {
    // The item itself is the key, with source kind 1, so two pieces sharing a definition keep
    // separate records. Removal must pass the same item pointer.
    if (item)
        ChangeArmorEffect(item->def, item, 1, true);
}

// Here the definition serves as its own key, with source kind 0, which keeps these records apart
// from those of real items.
void CAvCharEffect::AddItemDefEffect(const AvItemDef* def) { ChangeArmorEffect(def, def, 0, true); }

void CAvCharEffect::RemoveArmorEffect(const AvItem* item) {
    if (item)
        ChangeArmorEffect(item->def, item, 1, false);
}

void CAvCharEffect::RemoveItemDefEffect(const AvItemDef* def) { ChangeArmorEffect(def, def, 0, false); }

// Drops both gear lists at once, leaving buff, skill and streak effects alone. Unlike the single
// removals, it does not apply the proxy tint.
void CAvCharEffect::DropItemAndWeaponEffects() {
    for (const ItemEffect& record : m_itemEffects) {
        if (Alive(record.effect))
            AvEffects()->Stop(record.effect, 0);
    }
    m_itemEffects.clear();
    for (const WeaponEffect& record : m_weaponEffects) {
        if (Alive(record.effect))
            AvEffects()->Stop(record.effect, 0);
    }
    m_weaponEffects.clear();
}

}  // namespace AgentView
