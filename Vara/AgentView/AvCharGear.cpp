/*
 * Runs the effect, equipment and sound components of one character and answers the questions they
 * put back to it. Queries on the body, such as velocity, position or the shown model, go to the
 * character view when there is one and otherwise to m_facts or a fixed default, so the gear also
 * works without a view. The per-frame calls first compare the shown model with m_followedModel,
 * and a change reaches the components before they advance. At the end stands a script record that
 * stores audio variables when the model offers no sound script.
 */
#include "Vara/AgentView/AvCharGear.h"

#include <cmath>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgIAgent.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/AgentView/AvCharSource.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"

namespace AgentView {

CAvCharGear::CAvCharGear(CAvCharacter* view, IAvEquipModels* models)
    : m_view(view), m_effects(this), m_equipment(this, models), m_sound(this) {}

CAvCharGear::~CAvCharGear() = default;

void CAvCharGear::ResetSelectionEffect() {
    if (m_view)
        m_view->GetSelection().ClearApplied();
}

// The model is recorded here, so the first FollowModel after attaching reports a change only if
// the model differs by then.
void CAvCharGear::Attach() {
    m_equipment.Attach();
    m_effects.SetWeaponsDrawn(m_facts.weaponsDrawn);
    m_followedModel = GetViewModel();
    m_effects.OnModelChanged();
}

// Effects advance before equipment here, while AdvanceEquipmentAndEffects runs them the other way
// round and leaves the sound out.
void CAvCharGear::Advance(float dt, const float observer[3], float distanceSq) {
    FollowModel();
    m_effects.Advance(dt, observer, distanceSq);
    m_equipment.Advance(dt);
    m_sound.Advance(dt);
}

// Only the pointer is compared, so a switch to or from null counts as a change, but a model
// altered behind the same pointer goes unnoticed. OnModelReplaced covers that case by refreshing
// without the comparison.
void CAvCharGear::FollowModel() {
    IAvModel* model = GetViewModel();
    if (model == m_followedModel)
        return;
    m_followedModel = model;
    m_effects.OnModelChanged();
    m_equipment.RefreshModel();
    // The sound script is the shown model's: the old model's script stays
    // where that model last stood and hears no more of the character.
    m_sound.Reload();
}

void CAvCharGear::AdvanceEquipmentAndEffects(float dt, const float observer[3], float distanceSq) {
    FollowModel();
    m_equipment.Advance(dt);
    m_effects.Advance(dt, observer, distanceSq);
}

void CAvCharGear::AdvanceEffects(float dt, const float observer[3], float distanceSq) {
    FollowModel();
    m_effects.Advance(dt, observer, distanceSq);
}

void CAvCharGear::OnModelReplaced() {
    m_followedModel = GetViewModel();
    m_effects.OnModelChanged();
    m_equipment.RefreshModel();
    m_sound.Reload();
}

// The fact is stored before the components are told, so whatever they ask back during these calls
// already meets the new state.
void CAvCharGear::SetWeaponsDrawn(bool drawn) {
    m_facts.weaponsDrawn = drawn;
    m_effects.SetWeaponsDrawn(drawn);
    m_equipment.RefreshActiveWeapons();
    m_equipment.OnDrawnStateChanged();
}

void CAvCharGear::GetVelocity(float out[3]) {
    if (m_view) {
        m_view->GetVelocity(out);
        return;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = m_facts.velocity[i];
}

// Compares the squared speed, which saves the square root, and counts vertical motion too. A
// velocity of (1, 0, 0) gives 1 and still stands; (1, 1, 0) gives 2 and moves.
uint32_t CAvCharGear::GetMovementMode() {
    float v[3];
    GetVelocity(v);
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 1.0f ? AV_MOVE_GROUND : AV_MOVE_GROUND_STANDING;
}

const AvItemDef* CAvCharGear::GetMainHandWeapon() {
    AvItem* item = GetMainHandItem();
    return item ? item->def : nullptr;
}

const AvItemDef* CAvCharGear::GetOffHandWeapon() {
    AvItem* item = GetOffHandItem();
    return item ? item->def : nullptr;
}

void CAvCharGear::OnItemEquipped(AvItem* item) {
    if (m_view)
        m_view->GetModelComponent().OnItemEquipped(item);
}

void CAvCharGear::OnItemRemoved(AvItem* item) {
    if (m_view)
        m_view->GetModelComponent().OnItemRemoved(item);
}

// With a view the answer is its shown model even when that is null; m_facts.model serves only a
// gear without a view.
IAvModel* CAvCharGear::GetViewModel() { return m_view ? m_view->GetModelComponent().GetShownModel() : m_facts.model; }

uint32_t CAvCharGear::GetAudioMode() {
    IAvModel* model = GetViewModel();
    return model ? model->GetAudioMode() : 0;
}

void CAvCharGear::SetAudioMode(uint32_t mode) {
    if (IAvModel* model = GetViewModel())
        model->SetAudioMode(mode);
}

// Packs type and index into one number: type 2, index 3 gives 15. The index must stay below 6, or
// it runs into the next type: type 0, index 6 would equal type 1, index 0.
Token64 CAvCharGear::GetItemAnimationToken(uint32_t type, uint32_t index) {
    return Token64{"itemanim"}.WithNumber(type * 6 + index);
}

// Both bounds are included: min 2 and max 5 take the remainder by 4 and give 2 to 5. With max not
// above min the answer is min, yet the state still moves on. The low 8 bits are dropped because
// they repeat soonest in a generator of this kind.
uint32_t CAvCharGear::Random(uint32_t min, uint32_t max) {
    m_random = m_random * 1664525u + 1013904223u;
    return max > min ? min + (m_random >> 8) % (max - min + 1) : min;
}

// Shares its state with Random, so a call to either shifts the other's sequence. The 24 bits kept
// fit a float exactly, and dividing by 2^24 keeps the result from 0 up to but not including 1.
float CAvCharGear::Random01() {
    m_random = m_random * 1664525u + 1013904223u;
    return static_cast<float>(m_random >> 8) / 16777216.0f;
}

uint32_t CAvCharGear::GetAgentId() {
    const IAgent* agent = m_view ? m_view->GetAgent() : nullptr;
    return agent ? agent->GetAgentId() : m_facts.agentId;
}

// Null when the owner id is 0, when the manager has no view for it, or when the owner is this view
// itself, so that a character never counts as its own owner.
CAvCharacter* CAvCharGear::OwnerView() {
    const uint32_t owner = m_view ? m_view->GetCharacter()->GetOwnerAgentId() : 0;
    IAvAgent* view = owner ? AgentViewContextGet()->GetManager().GetById(owner) : nullptr;
    return view && view != m_view ? view->AsCharacter() : nullptr;
}

bool CAvCharGear::OwnerHasAudio() {
    CAvCharacter* character = OwnerView();
    return character && character->GetGear().GetAudioMode() != 0;
}

uint32_t CAvCharGear::GetOwnerKind() {
    CAvCharacter* character = OwnerView();
    if (!character)
        return AV_OWNER_NONE;
    CAvCharGear& owner = character->GetGear();
    // Control is tested first, so an owner that is both controlled and a player answers as
    // controlled.
    return owner.IsControlled() ? AV_OWNER_CONTROLLED : owner.IsPlayer() ? AV_OWNER_PLAYER : AV_OWNER_OTHER;
}

bool CAvCharGear::IsSelectionTarget() {
    const uint32_t id = GetAgentId();
    // Id 0 is ruled out first, so a gear without an agent id cannot match a selection of 0.
    return id && id == AvHooks()->GetSelectedAgentId();
}

bool CAvCharGear::SelectionChanged() {
    return AgentViewContextGet()->GetFlags() & AVCONTEXT_FLAG_SELECTION_CHANGED;
}

float CAvCharGear::GetScale() { return m_view ? m_view->GetCharacterScale() : 1.0f; }
void CAvCharGear::GetPosition(SectionPoint* out) {
    if (m_view)
        m_view->GetPosition(out);
    else
        *out = m_facts.position;
}
void CAvCharGear::GetFacing(float out[3]) {
    if (m_view) {
        m_view->GetFacing(out);
        return;
    }
    out[0] = 1.0f, out[1] = 0.0f, out[2] = 0.0f;
}

float CAvCharGear::GetRadius() {
    const IAgent* agent = m_view ? m_view->GetAgent() : nullptr;
    return agent ? agent->GetRadius() : 13.0f;
}

float CAvCharGear::GetHeight() {
    const IAgent* agent = m_view ? m_view->GetAgent() : nullptr;
    return agent ? agent->GetHeight() : 130.0f;
}

uint32_t CAvCharGear::GetMedium() {
    const IAgent* agent = m_view ? m_view->GetAgent() : nullptr;
    return agent ? agent->GetMedium() : m_facts.medium;
}

bool CAvCharGear::GetBonePosition(Token64 bone, SectionPoint* out) {
    return m_view && m_view->GetModelComponent().GetWorldPosition(bone.Bits(), out);
}

// Knows only its own agent: for other ids it returns false and leaves out unwritten.
bool CAvCharGear::GetAgentPosition(uint32_t agentId, SectionPoint* out) {
    if (agentId != GetAgentId())
        return false;
    GetPosition(out);
    return true;
}

uint32_t CAvCharGear::GetControlledAgentId() { return m_facts.controlled ? GetAgentId() : 0; }

// A stack is one entry in the buff list, so entries with skills 5, 7, 5 give 2 for skill 5.
uint32_t CAvCharGear::GetBuffStacks(uint32_t skillId) {
    uint32_t stacks = 0;
    for (const AvBuff& buff : m_facts.buffs)
        stacks += buff.skillId == skillId;
    return stacks;
}

// Returns the number copied, not the number held: five buffs with a capacity of 3 give 3, so a
// full buffer may mean that some were left out.
uint32_t CAvCharGear::GetBuffs(AvBuff* out, uint32_t capacity) {
    uint32_t count = 0;
    for (const AvBuff& buff : m_facts.buffs) {
        if (count < capacity)
            out[count++] = buff;
    }
    return count;
}

const AvCharSkillDef* CAvCharGear::FindSkill(uint32_t skillId) {
    for (const AvCharSkillDef* skill : m_facts.skills) {
        if (skill->id == skillId)
            return skill;
    }
    return nullptr;
}

const AvCharSkillDef* CAvCharGear::GetSkillBarSkill(uint32_t slot) {
    IAvCharSource* character = m_view ? m_view->GetCharacter() : nullptr;
    return character ? character->GetSkillBarSkill(slot) : nullptr;
}

bool CAvCharGear::HasConfigEntry(uint32_t entry) { return AvCharContent()->HasConfigEntry(entry); }

const AvCharSkillDef* CAvCharGear::GetConfigSkill(uint32_t entry) { return AvCharContent()->GetConfigSkill(entry); }

bool CAvCharGear::IsModelLoaded() {
    IAvModel* model = GetViewModel();
    return model && model->IsSoundReady();
}

IAvSoundScript* CAvCharGear::SetModelScript(const char16_t* file) {
    // A model that plays audio scripts plays this one on its emitter; any
    // other keeps the variables in the gear's stand-in.
    if (IAvModel* model = GetViewModel()) {
        model->SetAudioScript(file);
        // Read back after setting, because a model may have no script to give; the call then falls
        // through to the record.
        if (IAvSoundScript* script = model->GetSoundScript())
            return script;
    }
    // A new record per call, so variables of an earlier script do not carry over.
    auto* record = MemNew<CScriptRecord>(MemCategoryGetAgentView(), file);
    m_scriptRecord = record;
    return record;
}

void CAvCharGear::ClearModelScript() {
    if (IAvModel* model = GetViewModel())
        model->ClearAudioScript();
}

IAvSoundScript* CAvCharGear::GetModelDefaultScript() {
    IAvModel* model = GetViewModel();
    return model ? model->GetSoundScript() : nullptr;
}

const AvModelAudioEntry* CAvCharGear::GetModelAudioEntries(uint32_t* count) {
    *count = m_facts.audioEntryCount;
    return m_facts.audioEntries;
}

void CAvCharGear::CScriptRecord::Release() {
    if (--m_refs == 0)
        MemDelete(this);
}

// Stores a value under its name, adding the name only after a full search fails, so names stay
// unique. With A, B, C stored and the cursor at 3, writing A fails the bounds test, is found by
// the search and sets the cursor to 1; B and C then hit at once.
void CAvCharGear::CScriptRecord::Put(Token64 name, uint64_t bits, bool token) {
    // The component writes its variables in the same order every frame: the
    // one after the last written is the likely next.
    if (m_cursor < m_variables.size() && m_variables[m_cursor].name == name) {
        m_variables[m_cursor].bits = bits;
        m_variables[m_cursor].token = token;
        ++m_cursor;
        return;
    }
    for (Variable& variable : m_variables) {
        if (variable.name == name) {
            variable.bits = bits;
            // The kind is overwritten with the value, so a name can change between float and
            // token.
            variable.token = token;
            m_cursor = static_cast<size_t>(&variable - m_variables.data()) + 1;
            return;
        }
    }
    m_variables.push_back({name, bits, token});
    m_cursor = m_variables.size();
}

void CAvCharGear::CScriptRecord::SetFloat(Token64 name, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put(name, bits, false);
}

// A name last written as a float does not match here and gives TOKEN64_INVALID.
Token64 CAvCharGear::CScriptRecord::GetToken(Token64 name) {
    for (const Variable& variable : m_variables) {
        if (variable.name == name && variable.token)
            return Token64{variable.bits};
    }
    return TOKEN64_INVALID;
}

// A missing name or one holding a token reads as 0, which the caller cannot tell from a stored 0.
float CAvCharGear::CScriptRecord::GetFloat(Token64 name) {
    for (const Variable& variable : m_variables) {
        if (variable.name == name && !variable.token) {
            // Narrowing loses nothing, since SetFloat fills only the low 32 bits: 1.0 is kept as
            // 0x3F800000.
            const uint32_t bits = static_cast<uint32_t>(variable.bits);
            float value;
            std::memcpy(&value, &bits, 4);
            return value;
        }
    }
    return 0.0f;
}

}  // namespace AgentView
