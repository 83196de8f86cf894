/*
 * Creates, positions and plays the visual effects of one character through the shared effect
 * layer, asking a host interface for the model, position and agents. A play usually takes three
 * steps: create an effect handle, give it a transform with PlaceEffect, then attach it to a model
 * with AvFxPlayWithEntry, which leaves placement mode 3 to its transform alone. A handle or
 * definition of 0 means no effect and is passed along quietly. Model changes and Advance drive the
 * upkeep: the flag word records whether a model is present and whether its materials have been
 * applied, and the sorted material list is reapplied when either the model or the list changes.
 */
#include "Vara/AgentView/AvCharEffect.h"

#include <algorithm>
#include <cmath>

#include "Vara/AgentView/AvCharEffectShared.h"
#include "Vara/AgentView/AvUtil.h"
#include "Vara/Content/ContentTimeWindow.h"

namespace AgentView {

namespace {

// The fixed effects by row; filled from the installed effect layer the
// first time a component needs them, and again when another layer is
// installed (tests and tools swap layers).
const char* const FIXED_EFFECT_GUIDS[AV_FX_ROWS] = {
    "859C6A8D-B01E-4147-9984-E30ECA02E64F", "7DA69B17-4D07-43D1-A1A6-6EC701E8AFDC",
    "4C9A6467-8CB1-4A5C-8D48-ACFCF50B21CE", "AAD138F2-6209-4969-BDFB-5D5D76233EFC",
    "5DF37938-56D4-4DF7-9332-88444F880D81", "FA81A128-B508-4BD3-A142-F20EB5101F35",
    "F697E4A1-F914-49A3-AB6A-749D528D0B14", "1F12E7CE-969A-4870-A261-77829C07853A",
    "99083BAF-04BD-4AF4-9B33-D5FE953167F0", "B24D36CE-7C51-4C81-A584-A4F900105004",
    "5518C1B9-7B1F-47C9-BDD6-7A8A8DFF7E3F", "3AE2A130-C5FB-4177-B7ED-EC7DD161BB7D",
    "30817294-7670-4EC7-9448-69525C7C97DD", "980126D7-24CE-487C-862E-10276F1468E2",
    "775EF13E-B141-45B2-B8D5-D33A629694FC", "654E6118-2A15-40E4-9B14-A8164C6CA2EB",
    "74338236-6334-41D8-BDAD-751AE8BCC1AF", "5424EDC8-9BEB-46B7-8284-83E27BBBB2A5",
    "98687496-C87B-44E7-8C62-9406993F8E9D", "44371337-AD8C-4B1E-89CE-0A32DB3A2783",
    "676C5615-C2BD-4AA1-9CAD-734F1D1AA0BB", "2551D316-5E37-4697-B7AE-8B9054D347F7",
};

AvEffectDef s_fixedEffects[AV_FX_ROWS];
// The layer whose definitions fill the table. It is only compared by address, so a different layer
// triggers a refill and the same one costs a single test.
IAvEffects* s_fixedFrom = nullptr;

// Definitions are looked up once per layer, not once per play. The layer is recorded after the
// loop, when every row has been replaced.
void FillFixedEffects() {
    IAvEffects* effects = AvEffects();
    if (s_fixedFrom == effects)
        return;
    for (uint32_t row = 0; row < AV_FX_ROWS; ++row)
        s_fixedEffects[row] = AvFxFindDef(FIXED_EFFECT_GUIDS[row]);
    s_fixedFrom = effects;
}

Coord3f ToCoord(const float v[3]) { return {v[0], v[1], v[2]}; }

// The section word an effect transform takes.
uint32_t EffectSection(uint32_t section) {
    // The top two bits choose the result: 0xC0000005 gives 5, 0x40000005 gives 0xFFFFFFFF, and
    // 0x80000005 or 5 gives 0. Both bits must be tested first, since the second test would also
    // match the first case.
    if ((section & 0xC0000000u) == 0xC0000000u)
        return section & 0xFFFFFFu;
    if (section & 0x40000000u)
        return 0xFFFFFFFFu;
    return 0;
}

// Writes the unit vector from one point to the other. It fails when the points are closer than
// 0.01 or the length is not finite, which avoids dividing by almost nothing. On failure the output
// is untouched, so callers supply their own fallback direction.
bool UnitTowards(const SectionPoint& from, const SectionPoint& to, Coord3f* out) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!std::isfinite(length) || length < 0.01f)
        return false;
    *out = {dx / length, dy / length, dz / length};
    return true;
}

}  // namespace

// Text that does not parse as a GUID gives 0, which the play methods treat as nothing to play.
AvEffectDef AvFxFindDef(const char* guidText) {
    Guid guid;
    if (!GuidFromStr(guidText, &guid))
        return 0;
    return AvEffects()->FindDef(guid);
}

// The first match wins, so array order decides between entries that share a slot. The result
// points into the caller's array and is valid only as long as that array.
const AvAttachEntry* AvFirstEntry(const AvAttachEntry* entries, uint32_t count, uint32_t slot) {
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].slot == slot)
            return &entries[i];
    }
    return nullptr;
}

bool AvIsStandingMode(uint32_t mode) {
    return mode == AV_MOVE_GROUND_STANDING || mode == AV_MOVE_UNDER_WATER_STANDING ||
           mode == AV_MOVE_SURFACE_STANDING;
}

bool AvIsDayTime(const ContentTimeOfDay& time) {
    return TimeOfDayInWindow(time, ContentTimeOfDayInit(5, 0, 0), ContentTimeOfDayInit(21, 0, 0));
}

namespace {
// Set once at start-up, before the views run; read on the client thread.
ContentTimeOfDay (*s_worldTimeOfDay)() = nullptr;
}  // namespace

void AvSetWorldTimeOfDaySource(ContentTimeOfDay (*source)()) { s_worldTimeOfDay = source; }

ContentTimeOfDay AvWorldTimeOfDay(const ContentTimeOfDay& fallback) {
    return s_worldTimeOfDay ? s_worldTimeOfDay() : fallback;
}

CAvCharEffect::CAvCharEffect(IAvCharEffectHost* host) : m_host(host) {
    const uint32_t now = host->GetTimeMs();
    // Starts the footstep timer 500 ms in the past. Unsigned subtraction wraps, so the elapsed
    // time is still 500 when the clock is below 500.
    m_lastFootstep = now - 500;
    m_lastDayCheck = now;
    m_isDay = AvIsDayTime(host->GetTimeOfDay());
    FillFixedEffects();
}

CAvCharEffect::~CAvCharEffect() {
    ReleasePreloads();
    IAvEffects* effects = AvEffects();
    for (const ItemEffect& record : m_itemEffects)
        effects->Stop(record.effect, 0);
    for (const WeaponEffect& record : m_weaponEffects)
        effects->Stop(record.effect, 0);
    for (ActiveEffect* record : m_activeEffects)
        effects->Stop(record->effect, 0);
    if (Alive(m_gliderEffect))
        effects->StopFade(m_gliderEffect, 0.15f);
    if (m_flags & AVFX_FLAG_MORPHING)
        m_morpher.Stop();
    // A listener may leave while it hears: the list is walked from a copy.
    const std::vector<IAvEffectHostNotify*> listeners = m_hostListeners;
    // Called from the destructor's body, while the members still exist, so a listener can call
    // RemoveHostNotify from inside the call.
    for (IAvEffectHostNotify* listener : listeners)
        listener->OnHostDestroyed(this);
}

void CAvCharEffect::AddHostNotify(IAvEffectHostNotify* listener) {
    // Null and repeated listeners are ignored, so each one hears an event once and a single
    // removal is enough.
    if (listener && std::find(m_hostListeners.begin(), m_hostListeners.end(), listener) == m_hostListeners.end())
        m_hostListeners.push_back(listener);
}

void CAvCharEffect::RemoveHostNotify(IAvEffectHostNotify* listener) { std::erase(m_hostListeners, listener); }

// Clearing the remembered address forces a refill even if the next layer is created at the same
// address as the old one, which the comparison alone would miss.
void CAvCharEffect::ResetLookupTable() { s_fixedFrom = nullptr; }

// Refills the table first if the layer has changed. A row outside the table gives 0.
AvEffectDef CAvCharEffect::LookupEffect(uint32_t row) {
    FillFixedEffects();
    return row < AV_FX_ROWS ? s_fixedEffects[row] : 0;
}

bool CAvCharEffect::Alive(AvEffect effect) const { return effect && AvEffects()->IsAlive(effect); }

// The handle is zeroed even when the effect has already ended by itself, so the owner never keeps
// a stale one.
void CAvCharEffect::StopAndClear(AvEffect* effect, uint32_t flag) {
    if (Alive(*effect))
        AvEffects()->Stop(*effect, flag);
    *effect = 0;
}

uint32_t CAvCharEffect::CreateFlags(bool kept) const {
    return (kept ? AV_EFFECT_CREATE_KEPT : 0u) | (m_host->IsControlled() ? AV_EFFECT_CREATE_CONTROLLED : 0u);
}

uint32_t CAvCharEffect::GetHostAgentId() { return m_host->GetAgentId(); }

// ---- Life cycle ----

void CAvCharEffect::SetEffectsEnabled(bool enabled) {
    // The flag only blocks new effects in the methods that test Suppressed; effects already
    // running are not stopped here.
    if (enabled)
        m_flags &= ~AVFX_FLAG_SUPPRESSED;
    else
        m_flags |= AVFX_FLAG_SUPPRESSED;
}

// Does its work once per model. While the model is still loading it returns without setting the
// flag, so the call from Advance tries again until loading is done.
void CAvCharEffect::CollectAnchors() {
    if ((m_flags & AVFX_FLAG_ANCHORS) || !(m_flags & AVFX_FLAG_HAS_MODEL) || !m_host->GetModel())
        return;
    if (!m_host->GetModel()->IsLoaded())
        return;
    m_flags |= AVFX_FLAG_ANCHORS;
    // The list is sorted by key, so materials are reapplied from the highest priority to the
    // lowest.
    for (const MaterialEntry& entry : m_materials)
        AvEffects()->ReapplyMaterial(entry.effect);
}

void CAvCharEffect::OnModelChanged() {
    // The new model has none of the materials yet; clearing the flag lets CollectAnchors apply
    // them again.
    m_flags &= ~AVFX_FLAG_ANCHORS;
    const bool hasModel = m_host->GetModel() != nullptr;
    const std::vector<IAvEffectHostNotify*> listeners = m_hostListeners;
    for (IAvEffectHostNotify* listener : listeners) {
        if (hasModel)
            listener->OnHostModelChanged(this);
        else
            listener->OnHostModelLost(this);
    }
    if (hasModel) {
        // Effects are rebuilt only when a model appears after there was none. Swapping one model
        // directly for another reapplies materials but does not rebuild.
        const bool first = !(m_flags & AVFX_FLAG_HAS_MODEL);
        m_flags |= AVFX_FLAG_HAS_MODEL;
        if (first)
            RebuildEffects();
        CollectAnchors();
    } else {
        // Makes the next model count as a first one, so that its effects are rebuilt.
        m_flags &= ~AVFX_FLAG_HAS_MODEL;
    }
}

// Unlike OnModelChanged, this rebuilds whether or not a model was there before, and does not
// notify the listeners.
void CAvCharEffect::Refresh() {
    if (m_host->GetModel())
        m_flags |= AVFX_FLAG_HAS_MODEL;
    m_flags &= ~AVFX_FLAG_ANCHORS;
    CollectAnchors();
    RebuildEffects();
}

// Nothing advances without a model. Anchors come first, so a model that has just finished loading
// gets its materials in the same step.
void CAvCharEffect::Advance(float dt, const float observer[3], float distanceSq) {
    if (m_host->GetModel()) {
        CollectAnchors();
        UpdateMorphTrail(dt, distanceSq);
        UpdateFallbackFootstep(distanceSq);
        UpdateUnderwaterCamera(observer);
        UpdateWaterActiveEffects(distanceSq);
        PlaceActiveEffects();
        UpdateDayNight();
    }
}

// ---- The effect host ----

void CAvCharEffect::PlaceEffect(AvEffect effect, uint32_t kind, uint32_t targetAgentId, const SectionPoint& fromPoint,
                                const SectionPoint& atPoint, bool scaleFlagA, bool scaleFlagB) {
    // The kind selects a position and a direction, which become one transform at the end. Kinds 2
    // and 5, unknown kinds, and kind 1 without a reachable target return early and leave the
    // effect's transform as it was.
    if (!effect)
        return;
    SectionPoint own;
    m_host->GetPosition(&own);
    float facingArray[3];
    m_host->GetFacing(facingArray);
    const Coord3f facing = ToCoord(facingArray);
    const bool fromValid = AvFxPointIsValid(fromPoint);
    Coord3f direction = facing;
    SectionPoint position = atPoint;
    Matrix43 frame;
    bool framed = false;
    switch (kind) {
    case 1: {
        if (!targetAgentId)
            return;
        SectionPoint target;
        if (!m_host->GetAgentPosition(targetAgentId, &target))
            return;
        // The direction runs from the given point towards this character. If that point is the
        // target's own position, the effect lands on the side of the target that faces this
        // character. If the two points coincide, the target's facing is used.
        if (!fromValid) {
            direction = facing;
        } else if (!UnitTowards(fromPoint, own, &direction)) {
            float targetFacing[3];
            m_host->GetAgentFacing(targetAgentId, targetFacing);
            direction = ToCoord(targetFacing);
        }
        // Puts the effect 12 units inside the target's radius. With the target at x = 100, this
        // character at x = 0 and a radius of 40, the direction is -x, the reach 28 and the
        // position x = 72.
        const float reach = m_host->GetAgentRadius(targetAgentId) - 12.0f;
        position = {target.x + direction.x * reach, target.y + direction.y * reach, target.z + direction.z * reach,
                    target.section};
        break;
    }
    case 2:
    case 5:
        return;
    case 3:
    case 6: {
        // Here the direction runs outwards, from this character to the given point. Kind 3 also
        // moves the effect to this character's edge, while kind 6 keeps the requested position and
        // takes only the direction.
        if (!fromValid || !UnitTowards(own, fromPoint, &direction))
            direction = facing;
        if (kind == 3) {
            const float reach = m_host->GetRadius() - 12.0f;
            position = {own.x + direction.x * reach, own.y + direction.y * reach, own.z + direction.z * reach,
                        own.section};
        }
        break;
    }
    case 4:
        break;
    case 7: {
        float normal[3];
        // The ground is sampled below this character, but the frame is placed at the requested
        // point. If no ground lies within 36 units, the code after the switch builds a frame from
        // the facing instead.
        if (m_host->CastGround(own, 36.0f, normal)) {
            const Coord3f up = ToCoord(normal);
            // The cross product of ground normal and facing: up (0,0,1) with facing (1,0,0) gives
            // side (0,1,0).
            Coord3f side{up.y * facing.z - up.z * facing.y, up.z * facing.x - up.x * facing.z,
                         up.x * facing.y - up.y * facing.x};
            const float length = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
            // A side already of unit length is left alone. One near zero means the facing is
            // parallel to the normal and has no usable cross product, so a perpendicular of the
            // facing is taken.
            if (length < 0.999998f || length > 1.0000019f) {
                if (length > 1e-6f)
                    side = {side.x / length, side.y / length, side.z / length};
                else
                    AvUtilPerpendicular(&side, facing);
            }
            if (AvUtilIsUnitVector(up, 0.01f) && AvUtilIsUnitVector(side, 0.01f)) {
                AvUtilMatrixFromUpSide(&frame, {position.x, position.y, position.z}, up, side);
                framed = true;
            }
        }
        break;
    }
    case 8: {
        // A random heading in the horizontal plane: 0.25 gives a quarter turn and the direction
        // (0,1,0).
        const float angle = m_host->Random01() * 6.2831853f;
        direction = {std::cos(angle), std::sin(angle), 0.0f};
        break;
    }
    default:
        return;
    }
    if (!framed) {
        // A facing or direction that is not of unit length would distort the frame, so the x axis
        // replaces it.
        if (!AvUtilIsUnitVector(direction, 0.01f))
            direction = {1.0f, 0.0f, 0.0f};
        AvUtilMatrixFromForward(&frame, {position.x, position.y, position.z}, direction);
    }
    float scale = 1.0f;
    // Both flags must be set for the camera distance to affect the size; otherwise the scale stays
    // 1.
    if (scaleFlagA && scaleFlagB) {
        const float at[3] = {position.x, position.y, position.z};
        scale = AvUtilCameraDistanceScale(at);
    }
    AvEffects()->SetTransform(effect, frame, EffectSection(position.section), scale);
}

void CAvCharEffect::OnEffectRemoved(AvEffect effect) {
    auto it = std::find_if(m_materials.begin(), m_materials.end(),
                           [effect](const MaterialEntry& entry) { return entry.effect == effect; });
    if (it != m_materials.end())
        m_materials.erase(it);
    // The remaining materials are reapplied only after the entry is gone, so the removed effect is
    // not applied again. This and the tint run for effects that were not in the list too.
    for (const MaterialEntry& entry : m_materials)
        AvEffects()->ReapplyMaterial(entry.effect);
    m_host->ApplyProxyTint();
}

void CAvCharEffect::AddEffectMaterial(AvEffect effect) {
    IAvEffects* effects = AvEffects();
    const AvEffectDef def = effects->GetDef(effect);
    if (!effect || !def || effects->GetDefKind(def) != AV_EFFECT_DEF_KIND_MATERIAL)
        return;
    // Negating the priority makes the ascending list start with the highest one: priorities 5 and
    // 2 are stored as -5 and -2. lower_bound finds the first equal key, so a new material goes
    // ahead of older ones with the same priority.
    const int32_t key = -effects->GetDefMaterialPriority(def);
    auto at = std::lower_bound(m_materials.begin(), m_materials.end(), key,
                               [](const MaterialEntry& entry, int32_t k) { return entry.key < k; });
    m_materials.insert(at, {effect, key});
}

// Splits the listed effects with IsMaterialFileEffect by material type 2. An effect that is not in
// the list gets false from both.
bool CAvCharEffect::IsMaterialEffect(AvEffect effect) {
    for (const MaterialEntry& entry : m_materials) {
        if (entry.effect == effect)
            return AvEffects()->GetDefMaterialType(AvEffects()->GetDef(effect)) != 2;
    }
    return false;
}

bool CAvCharEffect::IsMaterialFileEffect(AvEffect effect) {
    for (const MaterialEntry& entry : m_materials) {
        if (entry.effect == effect)
            return AvEffects()->GetDefMaterialType(AvEffects()->GetDef(effect)) == 2;
    }
    return false;
}

void CAvCharEffect::OnEffectAttachPointBegin(AvEffect effect, Token64 name) {
    // The dyes are applied before the host hears of the attach point. The test for a nonzero
    // handle keeps an absent glider, stored as 0, from matching an effect of 0.
    if (effect && effect == m_gliderEffect)
        ApplyGliderDyes();
    m_host->OnAttachPointBegin(name);
}

void CAvCharEffect::OnEffectAttachPointEnd(AvEffect effect, Token64 name) {
    (void)effect;
    m_host->OnAttachPointEnd(name);
}

// ---- Common plays ----

void CAvCharEffect::PlayWithEntry(AvEffect effect, const AvAttachEntry* entry, uint32_t sourceAgent,
                                  uint32_t defaultMode) {
    AvFxPlayWithEntry(this, m_host, m_host->GetModel(), effect, entry, sourceAgent, defaultMode);
}

AvEffect CAvCharEffect::PlayContentEffect(AvEffectDef def, uint32_t slot, uint32_t sourceAgent, uint32_t targetAgent) {
    if (!def || Suppressed() || !m_host->GetModel())
        return 0;
    const uint32_t own = m_host->GetAgentId();
    // A target of 0 means this character. Effects aimed at another agent appear only if the host
    // shows them.
    if (!targetAgent)
        targetAgent = own;
    if (targetAgent != own && !m_host->ShowsEffectsFromOthers())
        return 0;
    const AvEffect effect =
        AvEffects()->Create(def, AV_EFFECT_DURATION_OWN, CreateFlags(false), sourceAgent, targetAgent,
                            m_host->GetScale(), 0);
    if (!effect)
        return 0;
    uint32_t mode = 0;
    // Slots 8 and 9 are placed at this character's edge towards the target. Mode 3 then makes
    // PlayWithEntry return at once, so the transform is all they get. If the target is this
    // character, the two points coincide and the facing decides the direction.
    if (slot == 8 || slot == 9) {
        SectionPoint from = AV_FX_INVALID_POINT, at;
        m_host->GetAgentPosition(targetAgent, &from);
        m_host->GetPosition(&at);
        const bool scaled = targetAgent == m_host->GetControlledAgentId();
        PlaceEffect(effect, 3, targetAgent, from, at, scaled, scaled);
        mode = 3;
    }
    PlayWithEntry(effect, nullptr, targetAgent, mode);
    return effect;
}

AvEffect CAvCharEffect::PlayEntryEffect(const AvAttachEntry* entry, uint32_t slot, uint32_t sourceAgent,
                                        uint32_t otherAgent) {
    if (Suppressed() || !entry || !entry->effect || !m_host->GetModel())
        return 0;
    // Effects in these slots run until stopped, so the caller has to keep the returned handle; the
    // others last as long as their definition says.
    const bool kept = slot == 4 || slot == 6 || slot == 18 || slot == 19;
    const AvEffect effect =
        AvEffects()->Create(entry->effect, kept ? AV_EFFECT_DURATION_UNTIL_STOPPED : AV_EFFECT_DURATION_OWN,
                            CreateFlags(kept), sourceAgent, m_host->GetAgentId(), m_host->GetScale(), 0);
    if (!effect)
        return 0;
    // Without another agent the point stays invalid, and PlaceEffect falls back to this
    // character's facing.
    SectionPoint from = AV_FX_INVALID_POINT, at;
    if (otherAgent)
        m_host->GetAgentPosition(otherAgent, &from);
    m_host->GetPosition(&at);
    // Camera distance scaling applies only in these three slots, and only when the other agent is
    // the one being controlled.
    const bool scaled = (slot == 8 || slot == 9 || slot == 10) && otherAgent &&
                        otherAgent == m_host->GetControlledAgentId();
    // The entry's placement is used twice: here as the kind of transform, and again in
    // AvFxPlayWithEntry to choose the play flags.
    PlaceEffect(effect, entry->placement, otherAgent, from, at, scaled, scaled);
    if (slot == 5 || slot == 6 || slot == 19 || slot == 7 || slot == 10) {
        // The weapon in the hand that the weapon-use state and the slot choose.
        const uint32_t state = m_host->GetWeaponUseState();
        const bool second = slot == 7;
        bool offHand = false;
        // In these states slot 7 uses the off hand and the other slots the main hand; states 8 and
        // 9 reverse that; any other state uses the main hand. State 5 with slot 7 therefore gives
        // the off hand, and state 8 with slot 7 the main hand.
        if ((state >= 4 && state <= 7) || (state >= 12 && state <= 16))
            offHand = second;
        else if (state == 8 || state == 9)
            offHand = !second;
        IAvModel* model = m_host->GetHandModel(offHand);
        // An empty hand has no model, so the effect plays on the character's own model instead.
        AvFxPlayWithEntry(this, m_host, model ? model : m_host->GetModel(), effect, entry, otherAgent, 0);
    } else {
        PlayWithEntry(effect, entry, otherAgent, 0);
    }
    return effect;
}

AvEffect CAvCharEffect::CreateOwnEffect(AvEffectDef def) {
    if (!def || Suppressed() || !m_host->GetModel())
        return 0;
    const uint32_t own = m_host->GetAgentId();
    return AvEffects()->Create(def, AV_EFFECT_DURATION_OWN, CreateFlags(false), own, own, m_host->GetScale(), 0);
}

// Positions the effect without attaching it to a model. The direction point is this character's
// own position, so kinds 3 and 6 always fall back to the facing, and kind 1 does nothing because
// no target is given.
AvEffect CAvCharEffect::PlayEffectAt(AvEffectDef def, const SectionPoint& point, uint32_t kind) {
    const AvEffect effect = CreateOwnEffect(def);
    if (!effect)
        return 0;
    SectionPoint from;
    m_host->GetPosition(&from);
    PlaceEffect(effect, kind, 0, from, point, false, false);
    return effect;
}

AvEffect CAvCharEffect::PlayEffectAtHand(AvEffectDef def, const SectionPoint& point, const float direction[3]) {
    const AvEffect effect = CreateOwnEffect(def);
    if (!effect)
        return 0;
    Coord3f forward = ToCoord(direction);
    // A direction that is not of unit length leaves the effect without a transform, but the handle
    // is still returned.
    if (!AvUtilIsUnitVector(forward, 0.01f))
        return effect;
    Matrix43 frame;
    AvUtilMatrixFromForward(&frame, {point.x, point.y, point.z}, forward);
    AvEffects()->SetTransform(effect, frame, EffectSection(point.section), 1.0f);
    return effect;
}

// Unlike CreateOwnEffect, this does not test the suppressed flag and uses a fixed scale of 1
// instead of the character's.
AvEffect CAvCharEffect::PlayKeptOnModel(AvEffectDef def, uint32_t playFlags) {
    IAvModel* model = m_host->GetModel();
    if (!def || !model)
        return 0;
    const uint32_t own = m_host->GetAgentId();
    const AvEffect effect =
        AvEffects()->Create(def, AV_EFFECT_DURATION_UNTIL_STOPPED, AV_EFFECT_CREATE_KEPT, own, own, 1.0f, 0);
    if (effect)
        AvEffects()->Play(effect, this, model, nullptr, 0, playFlags);
    return effect;
}

void CAvCharEffect::PlayEffectOnModel(AvEffect effect) {
    // Passes the 0x4 play flag alone, a combination that AvFxPlayWithEntry does not produce for
    // any mode.
    if (effect)
        AvEffects()->Play(effect, this, m_host->GetModel(), nullptr, 0, 4);
}

void AvFxPlayWithEntry(IAvEffectHost* self, IAvCharEffectHost* host, IAvModel* model, AvEffect effect,
                       const AvAttachEntry* entry, uint32_t sourceAgent, uint32_t defaultMode) {
    if (!effect)
        return;
    // The entry's placement takes precedence; the default mode counts only when there is no entry.
    // Mode 3 returns before Play, so the source agent is not set either.
    const uint32_t mode = entry ? entry->placement : defaultMode;
    if (mode == 3)
        return;
    // Mode 0 sets all three bits (0x7), mode 1 gives 0x3, mode 2 gives 0x5, and modes from 4 up
    // give 0x6.
    const uint32_t flags = (mode <= 2 ? 0x1u : 0u) | (mode != 2 ? 0x2u : 0u) | (mode != 1 ? 0x4u : 0u);
    IAvEffects* effects = AvEffects();
    if (!entry) {
        effects->Play(effect, self, model, nullptr, 0, flags);
    } else {
        // The target model stays null unless the entry asks for this character's model (kind 1) or
        // for that of a known source agent (kind 2).
        IAvModel* target = nullptr;
        if (entry->targetKind == 1)
            target = host->GetModel();
        else if (entry->targetKind == 2 && sourceAgent)
            target = host->GetAgentModel(sourceAgent);
        effects->Play(effect, self, model, target, entry->attachPoint.Bits(), flags);
    }
    effects->SetSourceAgent(effect, sourceAgent);
}

}  // namespace AgentView
