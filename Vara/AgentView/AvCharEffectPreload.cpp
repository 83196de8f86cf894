// The controlled character loads the effects of what it is about to use
// ahead of time: the skills on its skill bar, the level-up skills, one fixed
// effect and the skills the current map is known to throw at it, so that
// their first use does not wait for the files.

#include "Core/Basics/DataCheck.h"
#include "Vara/AgentView/AvCharEffectShared.h"

namespace AgentView {

namespace {

// Walks the effect entries of skills and hands each usable one to Preload or Unload.
// AVFX_FLAG_PRELOADED records that the skill bar has been loaded, and both the loading and the
// releasing methods test it before doing anything. Unloading reads the bar as it stands at that
// moment, so OnSkillBarSlotChanged has to swap the effects at each change for the two sides to
// match. PreloadEffects is the wider entry point: it loads the bar, then the fixed effect and the
// map's skills, and recreates absent scenes.
constexpr uint32_t SKILL_BAR_SLOTS = 19;
constexpr uint32_t EFFECT_SLOTS = 20;
constexpr uint32_t CONFIG_LEVEL_UP_SKILL = 408;
constexpr uint32_t CONFIG_VIP_LEVEL_UP_SKILL = 409;
constexpr const char* PRELOADED_EFFECT = "D265211A-B51B-4660-9A2F-5967C491A4B9";

struct MapSkillPreload {
    uint32_t mapId;
    const char* skill;
};
constexpr MapSkillPreload MAP_SKILL_PRELOADS[] = {
    {226, "BA4CC35E-99E2-4DF6-8789-507080732C2F"}, {212, "E202DB19-CD14-43C7-93FF-B97EBD2908CC"},
    {212, "3162C212-5B98-4E03-8741-AD856396A237"}, {212, "CF92EEAC-E21C-4259-9E24-F50FD133CC0A"},
    {212, "4E127938-27B2-44B9-B59F-F8B8853CBBEE"},
};
constexpr uint32_t UNDERWATER_SCENES = 3;

// Visits entries by ascending slot, and in array order within a slot: slots 3, 0, 3 are stepped as
// second, first, third. A null skill, a zero effect or a slot of 20 and above is skipped. An
// effect named by two entries is stepped twice, in loading and unloading alike.
template <class Step>
void ForEachSlotEntry(const AvCharSkillDef* skill, Step step) {
    if (!skill)
        return;
    for (uint32_t slot = 0; slot < EFFECT_SLOTS; ++slot)
        for (uint32_t i = 0; i < skill->entryCount; ++i)
            if (skill->entries[i].slot == slot && skill->entries[i].effect)
                step(skill->entries[i].effect);
}

}  // namespace

void CAvCharEffect::PreloadSkillEffects(const AvCharSkillDef* skill) {
    IAvEffects* effects = AvEffects();
    ForEachSlotEntry(skill, [effects](AvEffectDef def) { effects->Preload(def); });
}

void CAvCharEffect::UnloadSkillEffects(const AvCharSkillDef* skill) {
    IAvEffects* effects = AvEffects();
    ForEachSlotEntry(skill, [effects](AvEffectDef def) { effects->Unload(def); });
}

void CAvCharEffect::PreloadSkillBarEffects() {
    if (!m_host->IsControlled() || (m_flags & AVFX_FLAG_PRELOADED))
        return;
    // Set before the loading starts, so a repeated call does not preload the same bar again.
    m_flags |= AVFX_FLAG_PRELOADED;
    for (uint32_t slot = 0; slot < SKILL_BAR_SLOTS; ++slot)
        PreloadSkillEffects(m_host->GetSkillBarSkill(slot));
    // The configuration is content: an entry that names no skill is logged
    // and loads nothing.
    const AvCharSkillDef* levelUp = m_host->GetConfigSkill(CONFIG_LEVEL_UP_SKILL);
    if (!levelUp)
        (void)DataCheckFailed(__FILE__, __LINE__, "configuration entry %u names no level-up skill", CONFIG_LEVEL_UP_SKILL);
    PreloadSkillEffects(levelUp);
    // This entry may be absent without a report; only one that exists and names no skill is
    // logged. The null skill can still be passed on, because ForEachSlotEntry ignores it.
    if (m_host->HasConfigEntry(CONFIG_VIP_LEVEL_UP_SKILL)) {
        const AvCharSkillDef* vip = m_host->GetConfigSkill(CONFIG_VIP_LEVEL_UP_SKILL);
        if (!vip)
            (void)DataCheckFailed(__FILE__, __LINE__, "configuration entry %u names no skill", CONFIG_VIP_LEVEL_UP_SKILL);
        PreloadSkillEffects(vip);
    }
}

void CAvCharEffect::UnloadSkillBarEffects() {
    if (!(m_flags & AVFX_FLAG_PRELOADED))
        return;
    m_flags &= ~AVFX_FLAG_PRELOADED;
    for (uint32_t slot = 0; slot < SKILL_BAR_SLOTS; ++slot)
        UnloadSkillEffects(m_host->GetSkillBarSkill(slot));
}

void CAvCharEffect::ReleasePreloads() {
    // The flag has to be read before UnloadSkillBarEffects, which clears it.
    if (!(m_flags & AVFX_FLAG_PRELOADED))
        return;
    UnloadSkillBarEffects();
    UnloadSkillEffects(m_host->GetConfigSkill(CONFIG_LEVEL_UP_SKILL));
    if (m_host->HasConfigEntry(CONFIG_VIP_LEVEL_UP_SKILL))
        UnloadSkillEffects(m_host->GetConfigSkill(CONFIG_VIP_LEVEL_UP_SKILL));
}

void CAvCharEffect::OnSkillBarSlotChanged(uint32_t slot, const AvCharSkillDef* oldSkill) {
    if (!m_host->IsControlled() || slot >= SKILL_BAR_SLOTS)
        return;
    // The new skill is read back from the host, so the slot must already hold it when this is
    // called. It is loaded before the old one is unloaded.
    PreloadSkillEffects(m_host->GetSkillBarSkill(slot));
    UnloadSkillEffects(oldSkill);
}

void CAvCharEffect::OnSkillReplaced(const AvCharSkillDef* newSkill, const AvCharSkillDef* oldSkill) {
    UnloadSkillEffects(oldSkill);
    PreloadSkillEffects(newSkill);
}

void CAvCharEffect::PreloadEffects(bool enable) {
    if (!enable || !m_host->IsControlled())
        return;
    PreloadSkillBarEffects();
    if (const AvEffectDef def = AvFxFindDef(PRELOADED_EFFECT))
        AvEffects()->Preload(def);
    else
        (void)DataCheckFailed(__FILE__, __LINE__, "the preloaded effect %s is missing", PRELOADED_EFFECT);
    const uint32_t mapId = m_host->GetMapId();
    for (const MapSkillPreload& entry : MAP_SKILL_PRELOADS) {
        Guid guid;
        // A map can have several rows, as 212 has four, so the search goes on after a match. Text
        // that does not parse as a GUID is passed over.
        if (entry.mapId == mapId && GuidFromStr(entry.skill, &guid))
            PreloadSkillEffects(m_host->FindSkillByGuid(guid));
    }
    // UpdateUnderwaterCamera does nothing while scene 0 or 1 is absent. Scenes that exist are left
    // as they are.
    for (uint32_t scene = 0; scene < UNDERWATER_SCENES; ++scene)
        if (!m_host->HasScene(scene))
            m_host->RecreateScene(scene);
}

}  // namespace AgentView
