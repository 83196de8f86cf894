/*
 * Shows missiles in flight as effects that follow them. AvMissileCreate builds a view, whose
 * constructor files it by missile id in the one static manager, registers for notifications,
 * creates the projectile effect and may hand the missile a launch point. The manager's Advance
 * then moves the effects along the flight. Notifications play, stop or end further effects, kept
 * in m_effects until the view goes, and place an impact effect that the view does not keep.
 * FindEffect chooses between the weapon skin's and the skill's entries for projectile and impact
 * alike.
 */
#include "Vara/AgentView/AvMissile.h"

#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgIAgent.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvCollide.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvUtil.h"

namespace AgentView {

namespace {

constexpr float kMissileInf = std::numeric_limits<float>::infinity();

CAvMissileManager s_missiles;

// Infinity in all three coordinates with section 0 means "no launch point". Infinity compares
// equal to itself, which NaN would not, so IsMissileInvalid can test with ==.
SectionPoint MissileInvalidPoint() { return {kMissileInf, kMissileInf, kMissileInf, 0}; }

bool IsMissileInvalid(const SectionPoint& p) {
    return p.x == kMissileInf && p.y == kMissileInf && p.z == kMissileInf && p.section == 0;
}

}  // namespace

// ---- Manager ----

CAvMissileManager& AvMissileManager() { return s_missiles; }

void CAvMissileManager::Add(CAvMissile* view) {
    const uint32_t id = view->GetMissileId();
    // The id must be free: a view already filed under it has to be deleted first, as
    // AvMissileCreate does.
    ASSERT(!Get(id));
    m_missiles.Add(id, view);
}

void CAvMissileManager::Remove(CAvMissile* view) {
    const uint32_t id = view->GetMissileId();
    // Does nothing when the view is no longer filed, as when DestroyAll has taken it out before
    // its destructor calls here.
    if (Get(id) == view)
        m_missiles.Remove(id);
}

void CAvMissileManager::Advance(float dt) {
    for (auto& entry : m_missiles)
        entry.value->AdvanceMissile(dt);
}

void CAvMissileManager::DestroyAll() {
    // Takes the first entry anew on each pass, since removing entries while walking the table
    // could upset the iteration. The entry goes before the view is deleted.
    while (m_missiles.Count()) {
        CAvMissile* view = m_missiles.begin()->value;
        m_missiles.Remove(view->GetMissileId());
        MemDelete(view);
    }
}

unsigned CAvMissileManager::GetCount() const { return m_missiles.Count(); }

CAvMissile* AvMissileCreate(IAvMissileSource* missile) {
    const uint32_t id = missile->GetMissileId();
    // The constructor asserts a skill, so a missile without one is turned away here.
    DATA_CHECK(missile->GetSkill(), nullptr, "missile %u without a skill: no view", id);
    if (CAvMissile* old = s_missiles.Get(id)) {
        // The server reused a filed id: the old view goes first.
        (void)DataCheckFailed(__FILE__, __LINE__, "missile %u filed twice: the old view is replaced", id);
        // The old view's destructor frees the id; building the new view first would trip the
        // assertion in Add.
        MemDelete(old);
    }
    return MemNew<CAvMissile>(MemCategoryGetAgentView(), missile);
}

void AvMissileDestroy(CAvMissile* view) { MemDelete(view); }

// ---- View ----

CAvMissile::CAvMissile(IAvMissileSource* missile) : m_missile(missile), m_missileId(missile->GetMissileId()) {
    m_effects.SetChunk(16);
    s_missiles.Add(this);
    m_missile->RegisterNotify(this);
    // Gives the first AdvanceMissile a previous position to start from.
    m_missile->GetPosition(&m_lastPosition);
    const AvSkillDef* skill = m_missile->GetSkill();
    ASSERT(skill);
    const uint32_t source = m_missile->GetSourceAgentId();
    if (const AvSkillEffectEntry* projectile = FindEffect(AVMISSILE_EFFECT_KIND_PROJECTILE)) {
        // Flags 0: the effect moves with the missile, and OnEndEffect passes over it.
        if (AvEffect effect = AvEffects()->Create(projectile->def, AV_EFFECT_DURATION_UNTIL_STOPPED, Mode(), source,
                                                  source, 1.0f, 0))
            m_effects.Add({effect, 0});
    } else {
        LogPrintf(LOG_ERROR, u"Couldn't find projectile effect for skill '%s'", skill->name ? skill->name : u"");
    }
    // A missile without a source has nobody to launch from, and an explicit start is left as it
    // is.
    if (!source || m_missile->HasExplicitStart())
        return;
    SectionPoint start = FindLaunchPoint();
    if (IsMissileInvalid(start))
        return;
    m_missile->SetStartPosition(start);
}

CAvMissile::~CAvMissile() {
    for (const Entry& entry : m_effects)
        if (AvEffects()->IsAlive(entry.effect))
            AvEffects()->Stop(entry.effect, 1);
    s_missiles.Remove(this);
    m_missile->UnregisterNotify(this);
}

uint32_t CAvMissile::Mode() const {
    const uint32_t source = m_missile->GetSourceAgentId();
    // The test for a source keeps a missile with source 0 from matching a controlled agent id of
    // 0.
    return source && source == AvControlledAgentId() ? 3 : 1;
}

// A weapon skin's entry comes first, unless the skill insists on its own effects or the game mode
// suppresses the skin's. A skin with no entry of this kind falls through to the skill's, so it may
// change the projectile and leave the impact alone.
const AvSkillEffectEntry* CAvMissile::FindEffect(uint32_t kind) const {
    const AvSkillDef* skill = m_missile->GetSkill();
    if (!skill)
        return nullptr;
    const AvWeaponSkin* weapon = m_missile->GetWeapon();
    if (!(skill->flags & AV_SKILL_FLAG_OWN_EFFECTS) && weapon && weapon->kind == 18 && weapon->entries &&
        !WeaponEffectsSuppressed())
        if (const AvSkillEffectEntry* entry = AvFindEffectEntry(weapon->entries, weapon->entryCount, kind))
            return entry;
    return AvFindEffectEntry(skill->entries, skill->entryCount, kind);
}

bool CAvMissile::WeaponEffectsSuppressed() const {
    // In the other game modes everyone looks alike unless the player asks
    // to see weapon skins: a source shown in an appearance override, or one
    // without a character view, fires the skill's own missiles.
    IAvHooks* hooks = AvHooks();
    if (!hooks->IsCurrentMapOtherMode() || hooks->ShowsWeaponEffectsInOtherModes())
        return false;
    IAvAgent* view = AgentViewContextGet()->GetManager().GetById(m_missile->GetSourceAgentId());
    CAvCharacter* character = view ? view->AsCharacter() : nullptr;
    return !character || static_cast<IAvEquipHost&>(character->GetGear()).GetAppearanceOverride();
}

SectionPoint CAvMissile::FindLaunchPoint() const {
    const AvSkillDef* skill = m_missile->GetSkill();
    uint64_t token = m_missile->GetLaunchToken();
    uint32_t type = m_missile->GetLaunchType();
    // Token and type are replaced together: a launch type given without a token is ignored in
    // favour of the skill's pair.
    if (!token) {
        token = skill->launchToken;
        type = skill->launchType;
    }
    IAvAgent* view = AgentViewContextGet()->GetManager().GetById(m_missile->GetSourceAgentId());
    if (!view)
        return MissileInvalidPoint();
    SectionPoint position;
    view->GetPosition(&position);
    CAvModelRef model;
    // Adopt takes over the reference that GetModel hands out, so that every return below gives it
    // back.
    model.Adopt(view->GetModel());
    Coord3f p;
    if (CAvCharacter* character = view->AsCharacter()) {
        // For characters only the model and the two hands are launch types; higher values give no
        // point.
        if (type > AVMISSILE_LAUNCH_OFF_HAND)
            return MissileInvalidPoint();
        if (type == AVMISSILE_LAUNCH_MODEL) {
            if (model && model->GetPointWorldPosition(token, &p))
                return {p.x, p.y, p.z, position.section};
        } else {
            const CAvCharEquipment& equipment = character->GetGear().Equipment();
            const bool offHand = type == AVMISSILE_LAUNCH_OFF_HAND;
            IAvEquipModel* weapon = offHand ? equipment.GetOffHandModel() : equipment.GetMainHandModel();
            // A missing model means no launch point at all, whereas a model that merely lacks the
            // named point falls back to the body height below.
            if (!model || !weapon) {
                LogPrintf(LOG_ERROR, u"Couldn't launch missile from point '%s' for skill '%s'. No model found for launch type %u.",
                          Token64::ToStaticString(Token64(token)), skill->name ? skill->name : u"", type);
                return MissileInvalidPoint();
            }
            if (weapon->GetPointWorldPosition(Token64(token), &p))
                return {p.x, p.y, p.z, position.section};
            // A weapon still loading may not have its points yet, so the missing point is logged
            // only once it is loaded.
            if (weapon->IsLoaded(0))
                LogPrintf(LOG_ERROR, u"Couldn't find missile launch point '%s' on item '%s' for skill '%s'.",
                          Token64::ToStaticString(Token64(token)), equipment.GetHandItemName(offHand),
                          skill->name ? skill->name : u"");
        }
        // Half a body height up (z grows downward).
        const IAgent* agent = character->GetAgent();
        const float height = agent ? agent->GetHeight() : 0.0f;
        const float scale = character->GetModelComponent().GetScale();
        // With height 72, scale 1 and the feet at z 100, the missile starts at z 64.
        position.z += -0.5f * height * scale;
        return position;
    }
    if (CAvGadget* gadget = view->AsGadget()) {
        // The missile is asked again because token may already hold the skill's value from above.
        // A gadget uses that one only when it is a prop boss; others use the fixed gadget token.
        if (!m_missile->GetLaunchToken())
            token = gadget->GetKind() == AV_GADGET_TYPE_PROP_BOSS ? skill->launchToken : AVMISSILE_GADGET_LAUNCH_TOKEN;
        if (model && model->GetPointWorldPosition(token, &p))
            return {p.x, p.y, p.z, position.section};
        LogPrintf(LOG_ERROR, u"Couldn't find missile launch point for gadget '%s'.", gadget->GetName());
    }
    return MissileInvalidPoint();
}

void CAvMissile::AdvanceMissile(float dt) {
    // Copied before FollowMissile overwrites m_lastPosition; the morpher needs both ends of the
    // step.
    const SectionPoint p0 = m_lastPosition;
    SectionPoint p, ahead;
    m_missile->GetPosition(&p);
    m_missile->GetPositionAhead(dt, &ahead);
    FollowMissile(p, ahead);
    const Coord3f v = m_missile->GetVelocity();
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Speed 1500 gives the full strength and 750 half of it; nothing here caps faster missiles.
    m_morpher.Update(p0, p, AVMISSILE_MORPH_RADIUS, speed / 1500.0f * AVMISSILE_MORPH_STRENGTH);
}

void CAvMissile::FollowMissile(const SectionPoint& p, const SectionPoint& ahead) {
    Coord3f direction{ahead.x - p.x, ahead.y - p.y, ahead.z - p.z};
    const float lengthSq = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    // Written as a negated comparison so that a NaN length is turned away too. The limit matches a
    // distance of one millionth of a unit.
    if (!(lengthSq >= 1e-12f) || !std::isfinite(lengthSq))
        return;  // a missile that does not move keeps its effects where they were
    const float length = std::sqrt(lengthSq);
    direction = {direction.x / length, direction.y / length, direction.z / length};
    const float unitSq = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    // The squares of 0.99 and 1.01: the normalised direction may be off by one per cent in length.
    if (unitSq < 0.9801f || unitSq > 1.0201f)
        return;
    // Reached only by a missile that moves, so m_lastPosition holds the last place from which a
    // direction could be found.
    m_lastPosition = p;
    Matrix43 m;
    AvUtilMatrixFromForward(&m, {p.x, p.y, p.z}, direction);
    if (!m.IsValid())
        return;
    IAvEffects* effects = AvEffects();
    for (const Entry& entry : m_effects)
        if (!(entry.flags & 0x1))
            effects->SetTransform(entry.effect, m, AvUtilSectionNumber(p.section), 1.0f);
}

IAvModel* CAvMissile::GetFirstEffectModel() const {
    // Normally the projectile effect, which the constructor adds first; if that could not be made,
    // the first effect played since.
    return m_effects.Count() ? AvEffects()->GetModel(m_effects[0].effect) : nullptr;
}

void CAvMissile::OnPlayEffect(AvEffectDef def, uint32_t param, uint32_t otherMissileId, uint32_t otherAgentId,
                              uint64_t token) {
    IAvEffects* effects = AvEffects();
    const uint32_t source = m_missile->GetSourceAgentId();
    CAvModelRef second;
    IAvModel* first = nullptr;
    const bool beam = otherMissileId || otherAgentId;
    // Both ends are found before the effect is created, so a beam with a missing end leaves no
    // loose effect behind. When an agent and a missile are both named, the agent is used.
    if (beam) {
        first = GetFirstEffectModel();
        if (!first)
            return;
        if (otherAgentId)
            second.Adopt(AvModelOfAgent(otherAgentId));
        else if (CAvMissile* other = s_missiles.Get(otherMissileId))
            second.Set(other->GetFirstEffectModel());
        if (!second)
            return;
    }
    const AvEffect effect = effects->Create(def, AV_EFFECT_DURATION_UNTIL_STOPPED, Mode(), source, source, 1.0f, param);
    if (!effect)
        return;
    // A beam is filed with flags 0x3, any other played effect with 0x2. The 0x2 and the param are
    // what OnEndEffect looks for.
    m_effects.Add({effect, (second ? 0x1u : 0u) | 0x2u, param});
    if (second)
        effects->Connect(effect, first, second.Get(), token);
}

// Stops the handle without looking it up in m_effects. Its entry stays there, which is why the
// destructor and OnEndEffect ask IsAlive first.
void CAvMissile::OnStopEffect(AvEffect effect) {
    if (AvEffects()->IsAlive(effect))
        AvEffects()->Stop(effect, 0);
}

void CAvMissile::OnEndEffect(uint32_t param) {
    IAvEffects* effects = AvEffects();
    // Stops every played effect with this param, not just the first; the 0x2 test spares the
    // constructor's projectile effect whatever the param.
    for (const Entry& entry : m_effects)
        if ((entry.flags & 0x2) && entry.param == param && effects->IsAlive(entry.effect))
            effects->Stop(entry.effect, 0);
}

void CAvMissile::OnImpact() {
    const AvSkillEffectEntry* impact = FindEffect(AVMISSILE_EFFECT_KIND_IMPACT);
    if (!impact)
        return;
    SectionPoint p;
    m_missile->GetPosition(&p);
    Coord3f d = m_missile->GetDirection();
    const Coord3f s = m_missile->GetStep();
    const float unitSq = d.x * d.x + d.y * d.y + d.z * d.z;
    // Needs a direction within one per cent of unit length and a finite step; the negated range
    // also catches NaN.
    if (!(unitSq >= 0.9801f && unitSq <= 1.0201f) || !std::isfinite(s.x + s.y + s.z))
        return;
    const float length = std::sqrt(unitSq);
    d = {d.x / length, d.y / length, d.z / length};
    AvRayHit hit;
    // The ray covers one step centred on the missile: at x 100 with a step of 20 it runs from 90
    // to 110, so a surface just passed is found as well. Without a hit no impact is shown.
    if (!AvCollide()->RayCast({p.x - s.x / 2, p.y - s.y / 2, p.z - s.z / 2}, {p.x + s.x / 2, p.y + s.y / 2, p.z + s.z / 2},
                              AV_COLLIDE_MASK_EFFECTS, &hit))
        return;
    const uint32_t source = m_missile->GetSourceAgentId();
    IAvEffects* effects = AvEffects();
    // Runs for its own duration and is not added to m_effects, so the view's destructor does not
    // cut it short.
    const AvEffect effect = effects->Create(impact->def, AV_EFFECT_DURATION_OWN, Mode(), source, source, 1.0f, 0);
    if (!effect)
        return;
    Matrix43 m;
    // Faces along the flight direction at the hit point; the surface normal plays no part.
    AvUtilMatrixFromForward(&m, hit.point, d);
    effects->SetTransform(effect, m, AvUtilSectionNumber(p.section), 1.0f);
}

}  // namespace AgentView
