// Handlers of the skill, skill bar, profession, specialization and trait
// messages: each finds its character, skill bar, profession or player (a
// missing one drops the message with its check text), checks the values
// the target cannot take, and hands the fields on.

#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Content/Content.h"

using namespace CharClient;

namespace {

// Recharge rate scales the server may set. The recharge divides and
// multiplies by the scale, so an infinite, tiny or huge one would stop or
// flood every recharge; rates in play stay well within these bounds.
constexpr float SKILL_RECHARGE_SCALE_MIN = 1.0f / 64.0f;
constexpr float SKILL_RECHARGE_SCALE_MAX = 64.0f;
constexpr uint8_t SKILL_SERVER_VALUE_NONE = 255;


CSkillbar* SkillbarOf(uint32_t msgId, CCharacter* character) {
    if (!character)
        return nullptr;
    CSkillbar* bar = character->GetSkillbar();
    if (!bar)
        CharMsgDrop(msgId, "skillbar");
    return bar;
}

CSkillbar* SkillbarOfAgent(uint32_t msgId, uint32_t agentId) {
    return SkillbarOf(msgId, CharMsgCharacter(msgId, agentId));
}

CProfession* ProfessionOf(uint32_t msgId, CCharacter* character) {
    if (!character)
        return nullptr;
    CProfession* profession = character->GetProfession();
    if (!profession)
        CharMsgDrop(msgId, "profession");
    return profession;
}

CProfession* ProfessionOfAgent(uint32_t msgId, uint32_t agentId) {
    return ProfessionOf(msgId, CharMsgCharacter(msgId, agentId));
}

// The character's mechanic when it is of the kind the message updates; an
// update meant for another kind would read the wrong fields, so it drops.
CProfession* ProfessionOfKind(uint32_t msgId, uint32_t agentId, uint32_t kind) {
    CProfession* profession = ProfessionOfAgent(msgId, agentId);
    if (profession && profession->GetKind() != kind) {
        CharMsgDrop(msgId, "the mechanic is of the kind the update is for");
        return nullptr;
    }
    return profession;
}

// The skill record of a content id; a missing one drops the message.
const void* SkillOf(uint32_t msgId, uint32_t skillId) {
    const void* skill = SkillFind(skillId);
    if (!skill)
        CharMsgDrop(msgId, "skillDef");
    return skill;
}

// Id 0 names no skill; another id must name one.
bool OptionalSkillOf(uint32_t msgId, uint32_t skillId, const void** skill) {
    *skill = skillId ? SkillOf(msgId, skillId) : nullptr;
    return !skillId || *skill;
}

CSkillMgr* SkillMgrOf(uint32_t msgId, uint32_t playerId) {
    CPlayer* player = CharMsgPlayer(msgId, playerId);
    return player ? &player->GetSkillMgr() : nullptr;
}

// ---- Profession mechanics ----

// Creates the kind's object for the character, then applies the create
// message's values as the update message would.
template <class F>
void CreateProfession(uint32_t msgId, uint32_t agentId, uint32_t kind, F apply, const uint8_t* legends = nullptr,
                      uint32_t legendCount = 0) {
    CCharacter* character = CharMsgCharacter(msgId, agentId);
    if (!character)
        return;
    if (character->GetProfession()) {
        CharMsgDrop(msgId, "!m_profession");
        return;
    }
    auto* profession = MemNew<CProfession>(MemCategoryGetCharClient(), kind, legends, legendCount);
    character->SetProfession(profession);
    apply(*profession);
}

void ProfessionDestroyOf(uint32_t msgId, uint32_t agentId) {
    if (CCharacter* character = CharMsgCharacter(msgId, agentId); character && !character->DestroyProfession())
        CharMsgDrop(msgId, "m_profession");
}

template <class R, uint32_t KIND>
bool RecvProfessionInts(void*, const void* record) {
    const auto& m = CharMsgRecord<R>(record);
    if (CProfession* profession = ProfessionOfKind(m.msgId, m.agentId, KIND))
        profession->SetInts(m.a, m.b);
    return true;
}

template <class R, uint32_t KIND>
bool RecvProfessionFloats3(void*, const void* record) {
    const auto& m = CharMsgRecord<R>(record);
    if (CProfession* profession = ProfessionOfKind(m.msgId, m.agentId, KIND))
        profession->SetFloats(m.a, m.b, m.c);
    return true;
}

template <class R>
bool RecvProfessionDestroy(void*, const void* record) {
    const auto& m = CharMsgRecord<R>(record);
    ProfessionDestroyOf(m.msgId, m.agentId);
    return true;
}

template <class R, uint32_t KIND>
bool RecvProfessionCreateInts(void*, const void* record) {
    const auto& m = CharMsgRecord<R>(record);
    const uint32_t a = m.a, b = m.b;
    CreateProfession(m.msgId, m.agentId, KIND, [&](CProfession& p) { p.SetInts(a, b); });
    return true;
}

template <class R, uint32_t KIND>
bool RecvProfessionCreateFloats3(void*, const void* record) {
    const auto& m = CharMsgRecord<R>(record);
    const float a = m.a, b = m.b, c = m.c;
    CreateProfession(m.msgId, m.agentId, KIND, [&](CProfession& p) { p.SetFloats(a, b, c); });
    return true;
}

bool Recv347(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv347>(record);
    const uint8_t a = m.a, b = m.b;
    CreateProfession(347, m.agentId, PROF_KIND_D, [&](CProfession& p) { p.SetBytes(a, b); });
    return true;
}

bool Recv349(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv349>(record);
    if (CProfession* profession = ProfessionOfKind(349, m.agentId, PROF_KIND_D))
        profession->SetBytes(m.a, m.b);
    return true;
}

bool Recv350(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv350>(record);
    const float a = m.a, b = m.b;
    CreateProfession(350, m.agentId, PROF_KIND_E, [&](CProfession& p) { p.SetFloats(a, b, 0.0f); });
    return true;
}

bool Recv352(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv352>(record);
    if (CProfession* profession = ProfessionOfKind(352, m.agentId, PROF_KIND_E))
        profession->SetFloats(m.a, m.b, 0.0f);
    return true;
}

// The legends of kind G: exactly two.
template <class E>
bool LegendsOf(uint32_t msgId, uint32_t count, const E* entries, uint8_t (&legends)[CHAR_PROFESSION_LEGENDS]) {
    if (count != CHAR_PROFESSION_LEGENDS) {
        CharMsgDrop(msgId, "legendCount == arrsize(m_legends)");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
        legends[i] = entries[i].legend;
    return true;
}

bool Recv356(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv356>(record);
    uint8_t legends[CHAR_PROFESSION_LEGENDS];
    if (LegendsOf(356, m.legendsCount, m.legends, legends))
        CreateProfession(356, m.agentId, PROF_KIND_G, [](CProfession&) {}, legends, CHAR_PROFESSION_LEGENDS);
    return true;
}

bool Recv358(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv358>(record);
    uint8_t legends[CHAR_PROFESSION_LEGENDS];
    CProfession* profession = ProfessionOfKind(358, m.agentId, PROF_KIND_G);
    if (profession && LegendsOf(358, m.legendsCount, m.legends, legends)) {
        profession->SetLegends(legends);
        profession->StartSwapCooldown(m.a);
    }
    return true;
}

bool Recv360(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv360>(record);
    if (CProfession* profession = ProfessionOfAgent(360, m.agentId); profession && !profession->SetState(m.newState))
        CharMsgDrop(360, "message.newState < CHAR_PROFESSION_STATES");
    return true;
}

// The override of a kind H mechanic of the controlled character; other
// kinds have none and keep what they have.
bool Recv364(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv364>(record);
    CCharacter* character = CharClientContext()->GetControlledCharacter();
    CProfession* profession = ProfessionOf(364, character);
    if (!profession || profession->GetKind() != PROF_KIND_H)
        return true;
    const Content::CContext* content = ContentContext();
    const void* resource = m.recordId && content ? content->FindByDataId(CHAR_PROFESSION_RESOURCE_TYPE, m.recordId) : nullptr;
    if (m.recordId && !resource)
        return CharMsgDrop(364, "resource definition");
    if (profession->SetOverride(resource, m.value)) {
        if (CSkillbar* bar = character->GetSkillbar())
            bar->RebuildSlotSkills();
    }
    return true;
}

bool Recv367(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv367>(record);
    if (CProfession* profession = ProfessionOfKind(367, m.agentId, PROF_KIND_I)) {
        const int32_t value = static_cast<int32_t>(m.value);
        profession->SetCounter(m.negate ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value);
    }
    return true;
}

// ---- Skill bar ----

bool Recv132(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv132>(record);
    if (CSkillbar* bar = SkillbarOf(132, CharMsgFinalizedCharacter(132, m.agentId)))
        bar->SetServerTarget(AgentGet(m.agentId2) ? m.agentId2 : 0);
    return true;
}

bool Recv449(void*, const void* record) {
    if (CSkillbar* bar = SkillbarOfAgent(449, CharMsgRecord<CharMsgSrv449>(record).agentId))
        bar->ClearServerValue();
    return true;
}

bool Recv450(void*, const void* record) {
    if (CSkillbar* bar = SkillbarOfAgent(450, CharMsgRecord<CharMsgSrv450>(record).agentId))
        bar->SetSlot10Skill(nullptr, 0);
    return true;
}

bool Recv451(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv451>(record);
    CSkillbar* bar = SkillbarOfAgent(451, m.agentId);
    if (const void* skill = bar ? SkillOf(451, m.skillId) : nullptr)
        bar->StartRecharge(skill, m.kind, 0, 0, 0);
    return true;
}

bool Recv452(void*, const void* record) {
    if (CCharacter* character = CharMsgCharacter(452, CharMsgRecord<CharMsgSrv452>(record).agentId);
        character && !character->CreateSkillbar())
        CharMsgDrop(452, "!m_skillbar");
    return true;
}

bool Recv453(void*, const void* record) {
    CCharacter* character = CharMsgCharacter(453, CharMsgRecord<CharMsgSrv453>(record).agentId);
    if (SkillbarOf(453, character))
        character->Notify(&ICharacterNotify::OnSkillbarAnnounced);
    return true;
}

bool Recv454(void*, const void* record) {
    if (CCharacter* character = CharMsgCharacter(454, CharMsgRecord<CharMsgSrv454>(record).agentId);
        character && !character->DestroySkillbar())
        CharMsgDrop(454, "m_skillbar");
    return true;
}

bool Recv455(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv455>(record);
    CSkillbar* bar = SkillbarOfAgent(455, m.agentId);
    if (bar && m.slot >= CHAR_SKILLBAR_SLOTS)
        CharMsgDrop(455, "skillbarSlot < CHAR_SKILLBAR_SLOTS");
    else if (bar)
        bar->SetSlotPending(m.slot, false);
    return true;
}

bool Recv456(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv456>(record);
    if (CSkillbar* bar = SkillbarOfAgent(456, m.agentId))
        bar->ApplyServerValue(m.value == SKILL_SERVER_VALUE_NONE ? -1 : m.value);
    return true;
}

bool Recv457(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv457>(record);
    CSkillbar* bar = SkillbarOfAgent(457, m.agentId);
    const void* skill = nullptr;
    if (bar && OptionalSkillOf(457, m.skillId, &skill))
        bar->SetSlot10Skill(skill, AgentGet(m.agentId2) ? m.agentId2 : 0);
    return true;
}

bool Recv458(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv458>(record);
    const float scale = m.scale;
    CSkillbar* bar = SkillbarOfAgent(458, m.agentId);
    if (bar && !(std::isfinite(scale) && scale >= SKILL_RECHARGE_SCALE_MIN && scale <= SKILL_RECHARGE_SCALE_MAX))
        CharMsgDrop(458, "rechargeRateScale within its bounds");
    else if (bar)
        bar->SetRechargeRateScale(scale);
    return true;
}

// The value is a rank, the skill the content reference it belongs to.
bool Recv459(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv459>(record);
    CSkillbar* bar = SkillbarOfAgent(459, m.agentId);
    const void* skill = nullptr;
    if (bar && OptionalSkillOf(459, m.skillId, &skill))
        bar->SetContentWords(m.value, skill ? m.skillId : 0);
    return true;
}

bool Recv461(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv461>(record);
    CSkillbar* bar = SkillbarOfAgent(461, m.agentId);
    const void* skill = bar ? SkillOf(461, m.skillId) : nullptr;
    if (skill && m.remainingMs > m.totalMs)
        CharMsgDrop(461, "remainingUnscaledMs <= totalUnscaledMs");
    else if (skill)
        bar->StartRecharge(skill, m.kind, m.remainingMs, m.totalMs, m.value);
    return true;
}

bool Recv462(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv462>(record);
    if (CSkillbar* bar = SkillbarOfAgent(462, m.agentId))
        bar->StartServerTimer(m.durationMs);
    return true;
}

CSkillbar* ControlledSkillbar(uint32_t msgId) {
    CCharacter* character = CharClientContext()->GetControlledPlayerCharacter();
    if (!character) {
        CharMsgDrop(msgId, "character");
        return nullptr;
    }
    return SkillbarOf(msgId, character);
}

bool Recv465(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv465>(record);
    CSkillbar* bar = ControlledSkillbar(465);
    if (const void* skill = bar ? SkillOf(465, m.skillId) : nullptr)
        bar->SetSlot18Skill(skill);
    return true;
}

bool Recv466(void*, const void*) {
    if (CSkillbar* bar = ControlledSkillbar(466))
        bar->SetSlot18Skill(nullptr);
    return true;
}

// ---- Skill manager ----

bool Recv440(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv440>(record);
    if (CSkillMgr* mgr = SkillMgrOf(440, m.playerId))
        mgr->SetSkillPoints(m.points, m.second);
    return true;
}

bool Recv441(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv441>(record);
    if (CSkillMgr* mgr = SkillMgrOf(441, m.playerId))
        mgr->NotifyChallenge(m.challenge.Get());
    return true;
}

bool Recv442(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv442>(record);
    CSkillMgr* mgr = SkillMgrOf(442, m.playerId);
    if (const void* skill = mgr ? SkillOf(442, m.skillId) : nullptr; skill && !mgr->MarkSkillLearned(skill))
        CharMsgDrop(442, "skill id within the learned bits");
    return true;
}

bool Recv443(void*, const void* record) {
    if (CSkillMgr* mgr = SkillMgrOf(443, CharMsgRecord<CharMsgSrv443>(record).playerId))
        mgr->ResetSkills();
    return true;
}

bool Recv444(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv444>(record);
    CSkillMgr* mgr = SkillMgrOf(444, m.playerId);
    if (const void* skill = mgr ? SkillOf(444, m.skillId) : nullptr)
        mgr->SetSkillProgress(skill, m.progress);
    return true;
}

bool Recv445(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv445>(record);
    CSkillMgr* mgr = SkillMgrOf(445, m.playerId);
    if (const void* skill = mgr ? SkillOf(445, m.skillId) : nullptr)
        mgr->UnlearnSkill(skill);
    return true;
}

bool Recv447(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv447>(record);
    CSkillMgr* mgr = SkillMgrOf(447, m.playerId);
    const void* skill = nullptr;
    if (mgr && OptionalSkillOf(447, m.skillId, &skill) && !mgr->SetStandardSlotSkill(skill, m.slot, m.locale))
        CharMsgDrop(447, "standard skill slot");
    return true;
}

bool Recv448(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv448>(record);
    CSkillMgr* mgr = SkillMgrOf(448, m.playerId);
    const void* skill = mgr ? SkillOf(448, m.skillId) : nullptr;
    if (skill && !mgr->LearnSkill(skill, (m.bits & 1) != 0, (m.bits & 2) != 0))
        CharMsgDrop(448, "skill id within the learned bits");
    return true;
}

// ---- Specializations ----

// Ids that name no record store none.
const void* SpecializationDef(uint32_t id) {
    return ContentContext()->FindByDataId(CharBuildSchema::CONTENT_TYPE_SPECIALIZATION, id);
}
const void* TraitDef(uint32_t id) { return id ? ContentContext()->GetTraitDef(id) : nullptr; }

bool Recv467(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv467>(record);
    if (CPlayer* player = CharMsgPlayer(467, m.playerId)) {
        if (const char* failed = player->GetSpecializationMgr().SetSpecialization(m.slot, SpecializationDef(m.specializationId)))
            CharMsgDrop(467, failed);
    }
    return true;
}

bool Recv468(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv468>(record);
    if (CPlayer* player = CharMsgPlayer(468, m.playerId)) {
        if (const char* failed = player->GetSpecializationMgr().SetMajorTrait(m.slot, m.traitSlot, TraitDef(m.traitId)))
            CharMsgDrop(468, failed);
    }
    return true;
}

bool Recv469(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv469>(record);
    CPlayer* player = CharMsgPlayer(469, m.playerId);
    if (!player)
        return true;
    const void* specializations[CHAR_SPECIALIZATION_SLOTS];
    const void* traits[CHAR_SPECIALIZATION_SLOTS * CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS];
    for (unsigned i = 0; i < CHAR_SPECIALIZATION_SLOTS; ++i) {
        uint32_t id = 0;
        std::memcpy(&id, &m.specializations[i].specializationId, sizeof id);
        specializations[i] = SpecializationDef(id);
    }
    for (unsigned i = 0; i < CHAR_SPECIALIZATION_SLOTS * CHAR_SPECIALIZATION_MAJOR_TRAIT_SLOTS; ++i) {
        uint32_t id = 0;
        std::memcpy(&id, &m.traits[i].traitId, sizeof id);
        traits[i] = TraitDef(id);
    }
    player->GetSpecializationMgr().SetAll(specializations, traits);
    return true;
}

bool Recv470(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv470>(record);
    if (CPlayer* player = CharMsgPlayer(470, m.playerId)) {
        if (const char* failed = player->GetSpecializationMgr().SwapSlots(m.slotOne, m.slotTwo))
            CharMsgDrop(470, failed);
    }
    return true;
}

bool Recv471(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv471>(record);
    if (CPlayer* player = CharMsgPlayer(471, m.playerId))
        player->SetFlags35(m.bits);
    return true;
}

// ---- Traits ----

template <class R>
CTraitMgr* TraitMgrOf(const R& m) {
    CPlayer* player = CharMsgPlayer(m.msgId, m.playerId);
    return player ? &player->GetTraitMgr() : nullptr;
}

// The trait of a message that names one; null (dropped) for an id that
// names none.
const void* NamedTrait(uint32_t msgId, uint32_t traitId) {
    const void* trait = TraitDef(traitId);
    if (!trait)
        CharMsgDrop(msgId, "traitDef");
    return trait;
}

// The traits of a list; false (dropped) when an id names none.
template <class E>
bool TraitList(uint32_t msgId, const E* entries, unsigned count, const void** out, bool zeroIsNone) {
    for (unsigned i = 0; i < count; ++i) {
        uint32_t id = 0;
        std::memcpy(&id, &entries[i].traitId, sizeof id);
        out[i] = TraitDef(id);
        if (!out[i] && !(zeroIsNone && !id)) {
            CharMsgDrop(msgId, "traitDef");
            return false;
        }
    }
    return true;
}

template <class R, const char* (CTraitMgr::*Apply)(const void*)>
bool RecvTraitChange(void*, const void* record) {
    const auto& m = CharMsgRecord<R>(record);
    CTraitMgr* traits = TraitMgrOf(m);
    const void* trait = traits ? NamedTrait(m.msgId, m.traitId) : nullptr;
    if (const char* failed = trait ? (traits->*Apply)(trait) : nullptr)
        CharMsgDrop(m.msgId, failed);
    return true;
}

bool Recv496(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv496>(record);
    CTraitMgr* traits = TraitMgrOf(m);
    if (!traits)
        return true;
    const void* active[256];
    const void* equipped[256];
    uint8_t points[256];
    if (!TraitList(496, m.activeTraits, m.activeTraitsCount, active, false) ||
        !TraitList(496, m.equippedTraits, m.equippedTraitsCount, equipped, false))
        return true;
    for (unsigned i = 0; i < m.linePointsCount; ++i)
        points[i] = m.linePoints[i].points;
    if (const char* failed = traits->SetAll(active, m.activeTraitsCount, equipped, m.equippedTraitsCount, points,
                                            m.linePointsCount))
        CharMsgDrop(496, failed);
    return true;
}

bool Recv498(void*, const void* record) {
    if (CTraitMgr* traits = TraitMgrOf(CharMsgRecord<CharMsgSrv498>(record)))
        traits->Clear();
    return true;
}

bool Recv500(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv500>(record);
    CTraitMgr* traits = TraitMgrOf(m);
    const void* list[256];
    if (traits && TraitList(500, m.traits, m.traitsCount, list, true))
        traits->SetLineTraits(m.lineId, list, m.traitsCount);
    return true;
}

bool Recv502(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv502>(record);
    CTraitMgr* traits = TraitMgrOf(m);
    if (const void* trait = traits ? NamedTrait(502, m.traitId) : nullptr)
        traits->Unlock(trait);
    return true;
}

bool Recv503(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv503>(record);
    CTraitMgr* traits = TraitMgrOf(m);
    if (!traits)
        return true;
    uint32_t words[256];
    for (unsigned i = 0; i < m.listCount; ++i)
        std::memcpy(&words[i], &m.list[i].word, sizeof words[i]);
    traits->SetUnlocked(words, m.listCount);
    return true;
}

}  // namespace

const CharMsgHandlerEntry g_charMsgSkillHandlers[] = {
    {132, &Recv132},
    // Profession mechanics, kinds A to I.
    {338, &RecvProfessionCreateInts<CharMsgSrv338, PROF_KIND_A>},
    {339, &RecvProfessionDestroy<CharMsgSrv339>},
    {340, &RecvProfessionInts<CharMsgSrv340, PROF_KIND_A>},
    {341, &RecvProfessionCreateInts<CharMsgSrv341, PROF_KIND_B>},
    {342, &RecvProfessionDestroy<CharMsgSrv342>},
    {343, &RecvProfessionInts<CharMsgSrv343, PROF_KIND_B>},
    {344, &RecvProfessionCreateFloats3<CharMsgSrv344, PROF_KIND_C>},
    {345, &RecvProfessionDestroy<CharMsgSrv345>},
    {346, &RecvProfessionFloats3<CharMsgSrv346, PROF_KIND_C>},
    {347, &Recv347},
    {348, &RecvProfessionDestroy<CharMsgSrv348>},
    {349, &Recv349},
    {350, &Recv350},
    {351, &RecvProfessionDestroy<CharMsgSrv351>},
    {352, &Recv352},
    {353, &RecvProfessionCreateFloats3<CharMsgSrv353, PROF_KIND_F>},
    {354, &RecvProfessionDestroy<CharMsgSrv354>},
    {355, &RecvProfessionFloats3<CharMsgSrv355, PROF_KIND_F>},
    {356, &Recv356},
    {357, &RecvProfessionDestroy<CharMsgSrv357>},
    {358, &Recv358},
    {359, &RecvProfessionFloats3<CharMsgSrv359, PROF_KIND_G>},
    {360, &Recv360},
    {361, &RecvProfessionCreateFloats3<CharMsgSrv361, PROF_KIND_H>},
    {362, &RecvProfessionDestroy<CharMsgSrv362>},
    {363, &RecvProfessionFloats3<CharMsgSrv363, PROF_KIND_H>},
    {364, &Recv364},
    {365, &RecvProfessionCreateInts<CharMsgSrv365, PROF_KIND_I>},
    {366, &RecvProfessionDestroy<CharMsgSrv366>},
    {367, &Recv367},
    {368, &RecvProfessionInts<CharMsgSrv368, PROF_KIND_I>},
    // Skill manager.
    {440, &Recv440},
    {441, &Recv441},
    {442, &Recv442},
    {443, &Recv443},
    {444, &Recv444},
    {445, &Recv445},
    {447, &Recv447},
    {448, &Recv448},
    // Skill bar.
    {449, &Recv449},
    {450, &Recv450},
    {451, &Recv451},
    {452, &Recv452},
    {453, &Recv453},
    {454, &Recv454},
    {455, &Recv455},
    {456, &Recv456},
    {457, &Recv457},
    {458, &Recv458},
    {459, &Recv459},
    {461, &Recv461},
    {462, &Recv462},
    {465, &Recv465},
    {466, &Recv466},
    // Specializations and traits.
    {467, &Recv467},
    {468, &Recv468},
    {469, &Recv469},
    {470, &Recv470},
    {471, &Recv471},
    {495, &RecvTraitChange<CharMsgSrv495, &CTraitMgr::AddActive>},
    {496, &Recv496},
    {497, &RecvTraitChange<CharMsgSrv497, &CTraitMgr::RemoveActive>},
    {498, &Recv498},
    {499, &RecvTraitChange<CharMsgSrv499, &CTraitMgr::AddEquipped>},
    {500, &Recv500},
    {501, &RecvTraitChange<CharMsgSrv501, &CTraitMgr::RemoveEquipped>},
    {502, &Recv502},
    {503, &Recv503},
};
const unsigned g_charMsgSkillHandlerCount = sizeof g_charMsgSkillHandlers / sizeof g_charMsgSkillHandlers[0];
