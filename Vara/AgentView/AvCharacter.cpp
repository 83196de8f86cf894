/*
 * Ties one client character to its visual parts: notifications come in through the On methods,
 * update the flags and the gear's shared facts, and are passed on to the state machine, model,
 * effects, equipment and sound. Facts are written before the parts that are told to refresh.
 * Advance is the per-frame path: it does nothing else until the first model has settled, then runs
 * a pending reset, computes the distance to the controlled agent and steps the parts in a fixed
 * order. Position queries prefer the shown model and fall back to the agent, so they also answer
 * before a model is there.
 */
#include "Vara/AgentView/AvCharacter.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgChar.h"
#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/AgentView/AvCharSource.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/Animation/AvCharMachine.h"

namespace AgentView {

namespace {

// The model point that name plates and markers attach to.
constexpr uint64_t ATTACH_POINT_TOKEN = 0x00000004822799C9ull;

}  // namespace

// The animator, model, shadow and gear all receive this view while it is still being built, and
// the animator is created before the other three exist. It is therefore started only in the body,
// once every member is constructed.
CAvCharacter::CAvCharacter(IAvCharSource* character)
    : m_character(character),
      m_animator(AvCreateCharAnimator(this)),
      m_model(this),
      m_shadow(this),
      m_gear(this, AvEquipModels()) {
    m_profession = character->GetProfession();
    CContext* context = AgentViewContextGet();
    context->GetManager().Add(this);
    // The flag and the context's count of started loads go together. The load is counted as
    // finished exactly once, either in CheckLoading or in the destructor if the flag is still set
    // by then.
    m_charFlags |= AVCHAR_FLAG_LOADING;
    context->CountCharLoadStarted();
    const IAgent* agent = GetAgent();
    m_heightFactor = 0.35f * (agent ? agent->GetHeight() : 0.0f);
    m_animator->Start();
    OnScaleChanged(character->GetScale());
    m_model.SetEmblemGuild(character->GetEmblemGuild());
    m_model.Rebuild(0);
    // The facts must be filled before the gear attaches, since Attach is given no arguments to
    // tell it who the character is.
    AvGearFacts& facts = m_gear.Facts();
    facts.player = character->IsPlayer();
    facts.race = character->GetRace();
    facts.sex = character->GetSex();
    facts.profession = m_profession;
    m_gear.Attach();
    SetControlled(character->IsControlled());
    // A character with no model to wait for, or one that is ready at once, finishes loading here
    // instead of waiting for its first frame.
    CheckLoading();
}

CAvCharacter::~CAvCharacter() {
    CContext* context = AgentViewContextGet();
    context->GetManager().Remove(this);
    // A view destroyed in mid-load still has to balance the count from its constructor, or the
    // context would go on counting a load that can no longer end.
    if (m_charFlags & AVCHAR_FLAG_LOADING)
        context->CountCharLoadFinished();
    // The animator is deleted in the body, so it goes before the gear, shadow and model, which are
    // destroyed after the body ends.
    MemDelete(m_animator);
}

CAvCharMachine* CAvCharacter::GetMachine() const { return m_animator->GetMachine(); }

IAgent* CAvCharacter::GetAgent() const { return m_character->GetAgent(); }

const char16_t* CAvCharacter::GetName() const { return m_character->GetName(); }

void CAvCharacter::GetMotionPosition(SectionPoint* out) const { m_animator->GetModelPosition(out); }

void CAvCharacter::GetFacing(float out[3]) const { m_animator->GetFacing(out); }

// The angle in radians of the facing in the x-y plane, from -pi to pi: a facing of (1, 0) gives 0
// and (0, 1) gives about 1.57. The z part is ignored.
float CAvCharacter::GetYaw() const {
    float facing[3];
    GetFacing(facing);
    return std::atan2(facing[1], facing[0]);
}

void CAvCharacter::GetVelocity(float out[3]) const { m_animator->GetVelocity(out); }

void CAvCharacter::GetAgentPosition(float out[3]) const {
    const IAgent* agent = GetAgent();
    if (agent)
        agent->GetPosition(out);
    else
        out[0] = out[1] = out[2] = 0.0f;
}

void CAvCharacter::GetAttachPosition(SectionPoint* out) const {
    // The model's attach point; without one the top of the character above
    // its position (larger z is lower).
    if (m_model.GetWorldPosition(ATTACH_POINT_TOKEN, out))
        return;
    // Example of the fallback: an agent at z -10 with height 2 and scale 1.5 gives z -13, which is
    // 3 above its position. Without an agent both position and height are 0, so the result is the
    // origin.
    float at[3];
    GetAgentPosition(at);
    const IAgent* agent = GetAgent();
    const float height = agent ? agent->GetHeight() : 0.0f;
    *out = {at[0], at[1], at[2] - height * GetCharacterScale(), 0};
}

// Three sources in turn: the animator's model position while a model is shown, then the agent's
// own point with its section, then the origin.
void CAvCharacter::GetPosition(SectionPoint* out) const {
    if (HasModel()) {
        m_animator->GetModelPosition(out);
        return;
    }
    const IAgent* agent = GetAgent();
    if (agent) {
        agent->GetSectionPoint(out);
        return;
    }
    *out = {0, 0, 0, 0};
}

void CAvCharacter::GetTransform(Matrix43* out, float scale) const { m_animator->GetTransform(out, scale); }

IAvModel* CAvCharacter::GetModel() const {
    IAvModel* model = m_model.GetShownModel();
    // The reference added here belongs to the caller, who has to release it. Null is returned when
    // no model is shown.
    if (model)
        model->AddRef();
    return model;
}

// Copies the identity of the character's own sound script to the given one. False means nothing
// was copied, because either script is missing.
bool CAvCharacter::TakeEffectSound(IAvSoundScript* sound) {
    CAvCharSound& own = m_gear.Sound();
    if (!sound || !own.GetScript())
        return false;
    own.CopyIdentityTo(sound);
    return true;
}

// The sound's priority rule keeps the model's audio mode: 1 while the
// character is important.
bool CAvCharacter::HasSoundPriority() { return m_gear.GetAudioMode() == 1; }

float CAvCharacter::GetCharacterScale() const {
    // Read from the character on each call, not from the model. Zero, negative and NaN scales all
    // fail the comparison and become 1, so a height multiplied by the result does not collapse or
    // flip.
    const float scale = m_character->GetScale();
    return scale > 0.0f ? scale : 1.0f;
}

const char16_t* CAvCharacter::GetLodName() const {
    switch (m_model.GetEffectiveState()) {
    case AVLOD_FULL:
        return u"High";
    case AVLOD_PROXY:
        return u"Low";
    case AVLOD_NONE:
        return u"Hidden";
    default:
        return u"Unknown";
    }
}

const char16_t* CAvCharacter::GetSpeciesModelFile() const { return m_character->GetSpeciesModelFile(); }

void CAvCharacter::OnEquipmentChanged(uint32_t slot, AvItem* item) {
    if (slot >= AV_EQUIP_SLOTS)
        return;
    // What the slot held goes first (its record stays alive until the next
    // change): its armour leaves the composite, its models the character.
    AvItem* previous = m_gear.Facts().slots[slot];
    // When the same item is announced again it is not unequipped first, only refreshed below. A
    // null item empties the slot.
    if (previous && previous != item)
        m_gear.Equipment().OnUnequipped(previous, slot);
    m_gear.Facts().slots[slot] = item;
    // Only the slot is passed, so the new item must already be in the facts.
    m_gear.Equipment().OnEquipmentChanged(slot);
}

// A colour change counts only if the slot still holds that very item. A notice for an item that
// has since been replaced is dropped.
void CAvCharacter::OnEquipmentColorsChanged(uint32_t slot, const AvItem* item) {
    if (slot >= AV_EQUIP_SLOTS || !item || m_gear.Facts().slots[slot] != item || !item->visibleAppearance)
        return;
    m_model.OnItemColorsChanged(item);
}

void CAvCharacter::OnWeaponSlotsChanged(uint32_t mainHandSlot, uint32_t offHandSlot) {
    AvGearFacts& facts = m_gear.Facts();
    // Any slot out of range is stored as AV_EQUIP_SLOTS, one past the last valid slot, so a single
    // bound test recognises it.
    facts.mainHandSlot = mainHandSlot < AV_EQUIP_SLOTS ? mainHandSlot : AV_EQUIP_SLOTS;
    facts.offHandSlot = offHandSlot < AV_EQUIP_SLOTS ? offHandSlot : AV_EQUIP_SLOTS;
    m_gear.Equipment().RefreshActiveWeapons();
}

void CAvCharacter::OnWeaponsDrawnChanged(bool drawn) { m_gear.SetWeaponsDrawn(drawn); }

void CAvCharacter::OnBuffAdded(const AvBuff& buff) {
    // Repeated buffs are not merged: each stack is an entry of its own, which is what lets
    // OnBuffRemoved take away one at a time.
    m_gear.Facts().buffs.push_back(buff);
    m_gear.Effects().OnBuffAdded(buff);
}

void CAvCharacter::OnBuffRemoved(const AvBuff& buff) {
    // The buff leaves the facts first: the effect counts the stacks left.
    auto& buffs = m_gear.Facts().buffs;
    // Removes only the first entry with the same skill and source. With three such stacks, two are
    // left when the effects are told.
    for (size_t i = 0; i < buffs.size(); ++i) {
        if (buffs[i].skillId == buff.skillId && buffs[i].sourceAgentId == buff.sourceAgentId) {
            buffs.erase(buffs.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    m_gear.Effects().OnBuffRemoved(buff);
}

// The attacker is null if the source is 0 or has no character view; effects and sound still play
// then, without its weapon and sound. Only the first amount drives the animator: with amount 0 and
// extra 50 there is no hit reaction, but the sound receives 50.
void CAvCharacter::OnHit(float amount, float extra, const AvCharSkillDef* skill, uint32_t sourceAgent,
                         uint32_t damageType, uint32_t hitFlags) {
    CAvCharacter* attacker = sourceAgent ? AvCharacterFromAgent(AgentGetOuter(sourceAgent)) : nullptr;
    if (amount != 0.0f) {
        const CAgentWorld* world = AgentWorldGet();
        // True if the controlled character dealt the hit or if this character is the selected
        // target.
        const bool localOrTarget = (world && sourceAgent && sourceAgent == world->GetControlledAgentId()) ||
                                   GetAgentId() == AvHooks()->GetSelectedAgentId();
        m_animator->OnHit(localOrTarget, hitFlags);
    }
    const AvItemDef* weapon = attacker ? attacker->m_gear.GetMainHandWeapon() : nullptr;
    m_gear.Effects().PlayHitEffects(skill, sourceAgent, attacker != nullptr, weapon, damageType, hitFlags);
    m_gear.Sound().OnHit(sourceAgent, attacker ? &attacker->m_gear.Sound() : nullptr, hitFlags, amount + extra);
}

// Turning control on twice without turning it off in between trips the assert. Turning it off
// repeatedly is allowed, and the constructor does so for every character that is not controlled.
void CAvCharacter::SetControlled(bool on) {
    m_gear.Facts().controlled = on;
    if (on) {
        ASSERT(!m_skillbar);
        m_skillbar = true;
    } else {
        m_skillbar = false;
    }
    // The model publishes its appearance for the controlled character, the
    // effects follow the controlled one's camera and water, the equipment
    // shows again what it links and the sound takes its new priority.
    m_model.PublishComposite(on);
    m_gear.Effects().Refresh();
    m_gear.Equipment().SetEquipmentShown(true);
    m_gear.Sound().UpdateAudioPriority();
    // What the controlled character is about to use loads ahead of its first
    // use; a character no longer controlled lets its bar's effects go.
    if (on)
        m_gear.Effects().PreloadSkillBarEffects();
    else
        m_gear.Effects().UnloadSkillBarEffects();
}

void CAvCharacter::OnCoreStatsChanged() {
    // The profession is kept both here and in the gear's facts, so both copies change together,
    // before the model is rebuilt and the sound reloads.
    m_profession = m_character->GetProfession();
    AvGearFacts& facts = m_gear.Facts();
    facts.race = m_character->GetRace();
    facts.sex = m_character->GetSex();
    facts.profession = m_profession;
    m_model.RebuildComposite();
    m_model.RebuildWithLod();
    m_gear.Sound().Reload();
}

void CAvCharacter::OnScaleChanged(float scale) {
    // Zero passes this check, while a negative, infinite or NaN scale leaves the model at its
    // previous one.
    if (!DATA_CHECK_OK(std::isfinite(scale) && scale >= 0.0f, "character view %u: scale %g", GetAgentId(),
                       static_cast<double>(scale)))
        return;
    m_model.SetScale(scale);
}

void CAvCharacter::OnStun(uint32_t type, uint32_t sourceAgent) {
    // Only types 2 and 3 mark the character as stunned; the machine and the effects hear of every
    // type. OnStunEnd must get one of these two types to clear the mark.
    if (type == 2 || type == 3)
        m_charFlags |= AVCHAR_FLAG_STUNNED;
    if (CAvCharMachine* machine = GetMachine())
        machine->OnStun(type);
    m_gear.Effects().StartStun(sourceAgent, type);
}

void CAvCharacter::OnStunEnd(uint32_t type) {
    if (type == 2 || type == 3)
        m_charFlags &= ~AVCHAR_FLAG_STUNNED;
    if (CAvCharMachine* machine = GetMachine())
        machine->OnStunEnd(type);
    m_gear.Effects().StopStun();
}

void CAvCharacter::OnDeath(uint32_t flags, uint32_t damageKind) {
    if (CAvCharMachine* machine = GetMachine())
        machine->OnDeath(flags, damageKind);
    m_gear.Effects().PlayDeathEffects(damageKind);
    m_gear.Equipment().HideAllEquipment();
    m_gear.Sound().ResetCombat();
}

void CAvCharacter::OnDowned(uint32_t damageKind) {
    if (CAvCharMachine* machine = GetMachine())
        machine->OnDowned();
    m_gear.Effects().PlayDownedEffect(damageKind);
    m_gear.Equipment().HideAllEquipment();
}

void CAvCharacter::OnRevive(uint32_t previousLifeState) {
    if (CAvCharMachine* machine = GetMachine())
        machine->OnRevive(previousLifeState);
    m_gear.Equipment().ApplyCharacterFade();
    if (m_character->IsControlled())
        m_gear.Effects().Refresh();
}

void CAvCharacter::OnEmote(uint32_t emoteId, uint32_t durationMs) {
    AvCharEmote emote;
    // For an unknown id the effects and the hook are still called, but no equipment is hidden, as
    // the flags for that come from the record.
    const bool known = AvCharContent()->GetEmote(emoteId, &emote);
    // Without a record the machine plays nothing and says so once.
    if (CAvCharMachine* machine = GetMachine())
        machine->OnEmote(emoteId, emote.token, durationMs);
    m_gear.Effects().PlayEmote(emoteId);
    if (known)
        m_gear.Equipment().HideEquipmentFor(emote.contentFlags);
    AvHooks()->OnEmotePlayed(GetAgentId(), emoteId, emote.token, known);
}

// The bits are independent: 0x9 draws the weapons and alerts the machine, 0x8 only draws them, and
// 0x1 alerts the machine with the weapons put away.
void CAvCharacter::OnWeaponStateChanged(uint32_t bits) {
    const bool drawn = (bits & 0x8) != 0;
    m_gear.Facts().weaponsDrawn = drawn;
    m_gear.Equipment().RefreshActiveWeapons();
    m_gear.Effects().SetWeaponsDrawn(drawn);
    if (bits & 0x1)
        if (CAvCharMachine* machine = GetMachine())
            machine->OnAlert(bits);
}

uint32_t CAvCharacter::AttackerSide(uint32_t attackerAgent) const {
    const IAgent* attacker = attackerAgent ? AgentGetOuter(attackerAgent) : nullptr;
    if (!attacker)
        return AV_ATTACKER_NONE;
    float from[3], at[3], facing[3];
    attacker->GetPosition(from);
    GetAgentPosition(at);
    GetFacing(facing);
    // Only the sign matters, so nothing is normalised, and height is ignored. Facing (1, 0) from
    // the origin, an attacker at (-3, 1) gives -3, which is behind. Exactly sideways gives 0 and
    // counts as front.
    const float dot = (from[0] - at[0]) * facing[0] + (from[1] - at[1]) * facing[1];
    return dot < 0.0f ? AV_ATTACKER_BEHIND : AV_ATTACKER_FRONT;
}

void CAvCharacter::OnKnockdown(uint32_t attackerAgent, bool forward) {
    m_charFlags |= AVCHAR_FLAG_KNOCKED_DOWN;
    // The machine gets only behind or not behind, so a missing attacker is treated like one in
    // front. OnKnockback passes the full side instead.
    if (CAvCharMachine* machine = GetMachine())
        machine->OnKnockdown(AttackerSide(attackerAgent) == AV_ATTACKER_BEHIND, forward);
}

void CAvCharacter::OnKnockdownEnd() {
    m_charFlags &= ~AVCHAR_FLAG_KNOCKED_DOWN;
    if (CAvCharMachine* machine = GetMachine())
        machine->OnKnockdownEnd();
}

void CAvCharacter::OnKnockdownRecover() {
    m_charFlags &= ~AVCHAR_FLAG_KNOCKED_DOWN;
    if (CAvCharMachine* machine = GetMachine())
        machine->OnKnockdownRecover();
}

void CAvCharacter::OnKnockback(uint32_t attackerAgent, float distance) {
    m_gear.Effects().OnKnockback();
    if (CAvCharMachine* machine = GetMachine())
        machine->OnKnockback(AttackerSide(attackerAgent), distance);
}

void CAvCharacter::OnBlowout() {
    // Blowouts and knockdowns share one flag, not a count, so the end or recovery of either clears
    // it for both.
    m_charFlags |= AVCHAR_FLAG_KNOCKED_DOWN;
    if (CAvCharMachine* machine = GetMachine())
        machine->OnBlowout();
}

void CAvCharacter::OnBlowoutEnd() {
    m_charFlags &= ~AVCHAR_FLAG_KNOCKED_DOWN;
    if (CAvCharMachine* machine = GetMachine())
        machine->OnBlowoutEnd();
}

void CAvCharacter::OnBlowoutRecover() {
    m_charFlags &= ~AVCHAR_FLAG_KNOCKED_DOWN;
    if (CAvCharMachine* machine = GetMachine())
        machine->OnBlowoutRecover();
}

void CAvCharacter::OnEvade(uint32_t direction) {
    if (CAvCharMachine* machine = GetMachine())
        machine->OnEvade(direction);
}

// The stored flag is the inverse of the argument. As the flags start at 0, presentation is on
// until a false arrives.
void CAvCharacter::OnPresentationFlag(bool flag) {
    if (flag)
        m_charFlags &= ~AVCHAR_FLAG_PRESENTATION_OFF;
    else
        m_charFlags |= AVCHAR_FLAG_PRESENTATION_OFF;
}

// Does not test the loading flag itself, so it may be called only while that is set; otherwise a
// finished load would be counted twice.
void CAvCharacter::CheckLoading() {
    if (m_model.IsReady() || !m_model.HasModelToWaitFor()) {
        m_charFlags &= ~AVCHAR_FLAG_LOADING;
        AgentViewContextGet()->CountCharLoadFinished();
    }
}

// Runs from Advance, not at the request: several requests before a frame cause one reset, and a
// request made during loading waits until loading is over.
void CAvCharacter::Reset() {
    m_animator->Restart();
    m_gear.OnModelReplaced();
    m_model.ApplyProxyTint();
}

void CAvCharacter::UpdateSelection() {
    if (!AvHooks()->IsOutlineEnabled() || !HasModel())
        return;
    AvSelectionSubject subject;
    subject.agentId = GetAgentId();
    subject.isCharacter = true;
    subject.highlightBits = GetViewFlags() & 0x1Fu;
    subject.colorClass = m_character->GetColorClass();
    const IAgent* agent = GetAgent();
    subject.radius = agent ? agent->GetRadius() : 0.0f;
    GetAgentPosition(subject.position);
    // The first entry is not null, as HasModel was checked above. During a model swap the loading
    // model is included too, so both are marked. The array lives on the stack and is valid only
    // during the update call.
    IAvModel* models[2] = {m_model.GetShownModel(), m_model.GetLoadingModel()};
    subject.models = models;
    subject.modelCount = models[1] ? 2 : 1;
    m_selection.Update(subject);
}

void CAvCharacter::Advance(float dt, const float cameraPoint[3]) {
    if (m_charFlags & AVCHAR_FLAG_LOADING) {
        CheckLoading();
        // If the check has just ended the loading, the same frame carries on. Otherwise the whole
        // frame is skipped, including the clock.
        if (m_charFlags & AVCHAR_FLAG_LOADING)
            return;
    }
    if (m_charFlags & AVCHAR_FLAG_RESET) {
        Reset();
        m_charFlags &= ~AVCHAR_FLAG_RESET;
    }
    // The distance stays squared, so an offset of (3, 4, 0) gives 25. It stays 0 when there is no
    // controlled agent, as if the character stood right at it.
    float distanceSq = 0.0f;
    const CAgentWorld* world = AgentWorldGet();
    if (world && world->GetControlledAgentId()) {
        if (const IAgent* controlled = AgentGetOuter(world->GetControlledAgentId())) {
            float a[3], b[3];
            controlled->GetPosition(a);
            GetAgentPosition(b);
            const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            distanceSq = dx * dx + dy * dy + dz * dz;
        }
    }
    // Rounds to the nearest millisecond: 0.0167 s adds 17. A zero, negative or non-finite step
    // leaves the clock where it was.
    if (std::isfinite(dt) && dt > 0.0f)
        m_timeMs += static_cast<uint32_t>(dt * 1000.0f + 0.5f);
    m_gear.SetTimeMs(m_timeMs);
    // Without a shown model only the model and the effects advance; the animator, sound, selection
    // and shadow wait for one.
    if (!HasModel()) {
        m_model.Advance(dt, cameraPoint, distanceSq);
        m_gear.AdvanceEffects(dt, cameraPoint, distanceSq);
        return;
    }
    // The order matters: the animator's motion, slots and machine run before the model advances,
    // its late slots after it, and the equipment and effects after those. Selection and shadow
    // come last, so they see the finished frame.
    m_model.AdvanceSwap(dt);
    m_animator->UpdateMotion(dt, cameraPoint);
    m_animator->UpdateSlots(dt);
    m_animator->AdvanceMachine(dt);
    m_gear.AdvanceSound(dt);
    m_model.Advance(dt, cameraPoint, distanceSq);
    m_animator->AdvanceSlotsLate(dt);
    m_gear.AdvanceEquipmentAndEffects(dt, cameraPoint, distanceSq);
    m_animator->EndFrame();
    UpdateSelection();
    m_shadow.Update(dt);
}

// Goes through the agent's view, which answers AsCharacter with itself only if it is a character
// view.
CAvCharacter* AvCharacterFromAgent(const IAgent* agent) {
    IAvAgent* view = AgentViewGet(agent);
    return view ? view->AsCharacter() : nullptr;
}

}  // namespace AgentView
