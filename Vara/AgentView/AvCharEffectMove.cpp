// The character effects of movement: footsteps by ground surface,
// footprint decals, hand strokes at the water surface, ripples in shallow
// water, the morph-region trail, landings, splats, knockdowns and the
// changes between ground, air and water.

#include <cmath>

#include "Vara/AgentView/AvUtil.h"
#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/AgentView/AvCharEffectShared.h"

namespace AgentView {

// Turns animation events and movement state into effects, decals and camera shakes through m_host
// and AvEffects(). OnModelEvent selects a bone from these tables with a foot or hand index of 0 or
// 1 and starts a footstep, footprint or stroke there. UpdateFallbackFootstep shares m_lastFootstep
// with the event footsteps, so it fills in when they fall silent. UpdateWaterActiveEffects lists
// the running ripples in m_activeEffects, and PlaceActiveEffects moves what is listed. Heights
// grow downward from the water plane at z = 0, so a positive z lies under water.
const Token64 g_avBallBones[2] = {Token64{uint64_t{0x0000000000C63022}}, Token64{uint64_t{0x0000000001263022}}};
const Token64 g_avAnkleBones[2] = {Token64{uint64_t{0x000000A3DE6A18AC}}, Token64{uint64_t{0x0000147BCD441D32}}};
const Token64 g_avToeBones[2] = {Token64{uint64_t{0x0000000018562DC1}}, Token64{uint64_t{0x0000000024562DC1}}};
const Token64 g_avHandBones[2] = {Token64{uint64_t{0x00000023828A18AC}}, Token64{uint64_t{0x0000047051441D32}}};

namespace {

struct SurfaceStep {
    uint64_t surface;
    uint32_t row;
};
// PlayFootstep compares the raw bits of the ground surface token with these rows. A surface
// without a row is silent, unless a weapon or the view flag has already supplied the effect.
const SurfaceStep SURFACE_STEPS[] = {
    {0x5244, AV_FX_FOOTSTEP_1}, {0x12AD, AV_FX_FOOTSTEP_2},     {0x11D3, AV_FX_FOOTSTEP_3},
    {0x5DD3, AV_FX_FOOTSTEP_4}, {0x4A97, AV_FX_FOOTSTEP_WATER},
};

struct FootprintTexture {
    uint32_t fileId;
    float width, length;
};
// Indexed by GetRaceKey, so DrawFootprint must turn away keys of 5 and above before reading a row.
// Sizes are for scale 1: at scale 1.5 the first row gives a decal of 12 by 12.
const FootprintTexture FOOTPRINT_TEXTURES[5] = {
    {198728, 8.0f, 8.0f}, {198730, 9.0f, 9.0f}, {198732, 6.0f, 6.0f}, {198734, 9.0f, 9.0f}, {198736, 6.0f, 6.0f},
};
constexpr uint32_t FOOTPRINT_MATERIAL = 198738;
const float FOOTPRINT_OFFSETS[2][2] = {{-1.0f, 0.0f}, {0.0f, 0.0f}};
// This limit and the next are squared distances: 400 stands for 20 units between two prints of one
// foot, and 1000000 for 1000 units.
constexpr float FOOTPRINT_SPACING_SQ = 400.0f;
constexpr float NEAR_CONTROLLED_SQ = 1000000.0f;
constexpr uint32_t FALLBACK_FOOTSTEP_MS = 500;
constexpr uint32_t STATE_NO_FALLBACK_STEPS = 0x40;
constexpr uint32_t VIEW_FLAG_FLAGGED_STEPS = 0x20;

constexpr char PROFESSION_5_EFFECT[] = "9FA3892C-887B-4A61-BED1-6D4B5A5BD2EB";
constexpr char PROFESSION_9_EFFECT[] = "FF88B749-CF6B-4000-8A98-99210EEBD336";
constexpr char KNOCKDOWN_GROUND[] = "564679E1-F71A-4311-8433-CDD440091C04";
constexpr char KNOCKDOWN_WATER[] = "217288C6-FB73-4F6B-9D36-2175644D446A";

}  // namespace

// The main hand is asked first, so its footfall wins when both weapons have one. A non-null result
// has two consequences: PlayFootstep uses the footfall in place of the surface, and LeaveFootprint
// draws no decal.
const AvItemDef* CAvCharEffect::FootfallWeapon() {
    for (const AvItemDef* weapon : {m_host->GetMainHandWeapon(), m_host->GetOffHandWeapon()}) {
        if (weapon && weapon->itemType == AV_ITEM_TYPE_WEAPON && weapon->footfall)
            return weapon;
    }
    return nullptr;
}

void CAvCharEffect::OnModelEvent(Token64 token) {
    SectionPoint point;
    if (token == AV_EVENT_FOOTSTEP_0 || token == AV_EVENT_FOOTSTEP_1) {
        // The comparison gives 0 or 1 and serves as the foot index. A missing or non-finite bone
        // position drops the step without touching m_lastFootstep, so the fallback can still take
        // over.
        if (m_host->GetBonePosition(g_avBallBones[token == AV_EVENT_FOOTSTEP_1], &point) && AvFxPointIsValid(point))
            PlayFootstep(point);
    } else if (token == AV_EVENT_FOOTPRINT_0 || token == AV_EVENT_FOOTPRINT_1) {
        LeaveFootprint(token == AV_EVENT_FOOTPRINT_1);
    } else if (token == AV_EVENT_HAND_STROKE_0 || token == AV_EVENT_HAND_STROKE_1) {
        PlayHandStroke(token == AV_EVENT_HAND_STROKE_1);
    } else if (token == AV_EVENT_PROFESSION) {
        const uint32_t profession = m_host->GetProfession();
        const char* guid = profession == 5 ? PROFESSION_5_EFFECT : profession == 9 ? PROFESSION_9_EFFECT : nullptr;
        IAvModel* model = m_host->GetModel();
        const AvEffectDef def = guid ? AvFxFindDef(guid) : 0;
        if (!def || !model)
            return;
        const uint32_t own = m_host->GetAgentId();
        if (const AvEffect effect = AvEffects()->Create(def, AV_EFFECT_DURATION_OWN, 0, own, own, m_host->GetScale(), 0))
            AvEffects()->Play(effect, this, model, nullptr, 0, 7);
    } else if (token == AV_EVENT_STATE_50) {
        // The event counts only if the character is still in animation state 50 when it arrives;
        // otherwise the animation control is left alone too.
        if (m_host->GetAnimationState() == 50) {
            const uint32_t own = m_host->GetAgentId();
            PlayContentEffect(LookupEffect(AV_FX_STATE_50), AV_FX_SLOT_FIXED, own, own);
            m_host->ClearModelAnimationControl();
        }
    }
}

// Looks for a definition in a fixed order: the weapon's footfall, the flagged row, then the
// surface table. A step that finds none returns before m_lastFootstep is written, so the fallback
// wait runs from the last step that had a definition.
void CAvCharEffect::PlayFootstep(const SectionPoint& point) {
    AvEffectDef def = 0;
    SectionPoint at = point;
    if (const AvItemDef* weapon = FootfallWeapon()) {
        def = weapon->footfall;
    } else if (m_host->GetViewFlags() & VIEW_FLAG_FLAGGED_STEPS) {
        def = LookupEffect(AV_FX_FOOTSTEP_FLAGGED);
    } else {
        const Token64 surface = m_host->GetGroundSurface();
        for (const SurfaceStep& step : SURFACE_STEPS) {
            if (surface.Bits() == step.surface) {
                def = LookupEffect(step.row);
                if (surface == AV_SURFACE_WATER) {
                    // On the water plane, in world space.
                    at.z = 0.0f;
                    at.section = 0;
                }
                break;
            }
        }
    }
    if (!def)
        return;
    PlayEffectAt(def, at, 4);
    m_lastFootstep = m_host->GetTimeMs();
}

// Gives a moving character on the ground a step when none has played for 500 ms. PlayFootstep
// restarts the wait for event steps and fallback steps alike: after one at 2000 ms, nothing
// happens here before 2500 ms. The character's own position is used, since no foot is known.
void CAvCharEffect::UpdateFallbackFootstep(float distanceSq) {
    if (m_host->GetStateWord() & STATE_NO_FALLBACK_STEPS)
        return;
    if (m_host->GetMedium() != AV_MEDIUM_GROUND || AvIsStandingMode(m_host->GetMovementMode()))
        return;
    if (distanceSq >= NEAR_CONTROLLED_SQ || m_host->GetTimeMs() - m_lastFootstep < FALLBACK_FOOTSTEP_MS)
        return;
    SectionPoint at;
    m_host->GetPosition(&at);
    PlayFootstep(at);
}

void CAvCharEffect::LeaveFootprint(uint32_t foot) {
    if (foot > 1 || AvIsStandingMode(m_host->GetMovementMode()))
        return;
    if (!m_host->IsPlayer() || !m_host->IsControlled())
        return;
    SectionPoint point;
    if (!m_host->GetBonePosition(g_avBallBones[foot], &point) || !AvFxPointIsValid(point))
        return;
    if (!m_host->AllowsFootprint(point))
        return;
    // Each foot keeps its own last position, so the left and right prints do not block one
    // another. A move of 12 by 16 units on level ground gives 144 + 256 = 400, which is not below
    // the limit and counts as a new print.
    if (AvUtilDistanceSq(m_lastFootprint[foot], point) < FOOTPRINT_SPACING_SQ)
        return;
    // Stored before the weapon test, so the spacing advances even while a footfall weapon
    // suppresses the decal.
    m_lastFootprint[foot] = point;
    if (!FootfallWeapon())
        DrawFootprint(foot);
}

void CAvCharEffect::DrawFootprint(uint32_t foot) {
    const uint32_t race = m_host->GetRaceKey();
    if (race >= 5)
        return;
    SectionPoint front, rear;
    // Race key 1 is measured from the ankle bone to the ball bone, the other keys from the ball
    // bone to the toe bone. Both points have to be finite, because the heading comes from their
    // difference.
    const bool ok = race == 1 ? m_host->GetBonePosition(g_avBallBones[foot], &front) &&
                                    m_host->GetBonePosition(g_avAnkleBones[foot], &rear)
                              : m_host->GetBonePosition(g_avToeBones[foot], &front) &&
                                    m_host->GetBonePosition(g_avBallBones[foot], &rear);
    if (!ok || !AvFxPointIsValid(front) || !AvFxPointIsValid(rear))
        return;
    const FootprintTexture& texture = FOOTPRINT_TEXTURES[race];
    const float scale = m_host->GetScale();
    AvDecal decal;
    decal.materialFileId = FOOTPRINT_MATERIAL;
    decal.textureFileId = texture.fileId;
    decal.position = rear;
    decal.width = texture.width * scale;
    decal.length = texture.length * scale;
    decal.depth = 20.0f;
    // The yaw is a quarter turn minus the foot's angle: a foot pointing along +y gets 0, one
    // pointing along +x gets pi/2. Only x and y enter, so a foot tilted by a slope keeps its
    // heading.
    decal.yaw = 1.5707963f - std::atan2(front.y - rear.y, front.x - rear.x);
    for (int i = 0; i < 2; ++i) {
        decal.textureScale[i][0] = decal.textureScale[i][1] = 1.0f;
        decal.textureOffset[i][0] = FOOTPRINT_OFFSETS[foot][0];
        decal.textureOffset[i][1] = FOOTPRINT_OFFSETS[foot][1];
    }
    // The random share spreads lifetimes over a range that starts at 10, so prints made close
    // together need not vanish together.
    decal.lifetime = 10.0f + m_host->Random01() * 5.0f;
    m_host->AddDecal(decal);
}

void CAvCharEffect::PlayHandStroke(uint32_t hand) {
    if (hand > 1 || m_host->GetMovementMode() != AV_MOVE_SURFACE_SWIMMING)
        return;
    float velocity[3];
    m_host->GetVelocity(velocity);
    const float speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
    // The negated comparison also rejects NaN, and the finite test rejects an overflowed length,
    // so the division below has a usable divisor. A velocity of (30, 40, 0) has speed 50 and gives
    // the direction (0.6, 0.8, 0).
    if (!(speed > 0.0f) || !std::isfinite(speed))
        return;
    const AvEffectDef def = LookupEffect(AV_FX_HAND_STROKE);
    SectionPoint at;
    if (!def || !m_host->GetBonePosition(g_avHandBones[hand], &at) || !AvFxPointIsValid(at))
        return;
    const float direction[3] = {velocity[0] / speed, velocity[1] / speed, velocity[2] / speed};
    PlayEffectAtHand(def, at, direction);
}

// AVFX_FLAG_MORPHING records that m_morpher has been fed, so Stop is called once when the
// character halts, leaves ground and water or gets too far away, and not again on every idle
// update.
void CAvCharEffect::UpdateMorphTrail(float dt, float distanceSq) {
    const uint32_t medium = m_host->GetMedium();
    const bool active = !AvIsStandingMode(m_host->GetMovementMode()) &&
                        (medium == AV_MEDIUM_GROUND || medium == AV_MEDIUM_WATER) && distanceSq < NEAR_CONTROLLED_SQ;
    if (!active) {
        if (m_flags & AVFX_FLAG_MORPHING) {
            m_morpher.Stop();
            m_flags &= ~AVFX_FLAG_MORPHING;
        }
        return;
    }
    float velocity[3];
    m_host->GetVelocity(velocity);
    SectionPoint at;
    m_host->GetPosition(&at);
    // The start of the stretch is worked back from the velocity instead of being remembered: at x
    // = 500 with an x velocity of 210 and dt = 0.1 it is 479. That same speed makes the last
    // argument of Update 0.1, and twice the speed makes it 0.2.
    const SectionPoint previous = {at.x - velocity[0] * dt, at.y - velocity[1] * dt, at.z - velocity[2] * dt,
                                   at.section};
    const float speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
    m_morpher.Update(at, previous, m_host->GetRadius(), speed / 210.0f * 0.1f);
    m_flags |= AVFX_FLAG_MORPHING;
}

// An effect that is still alive is kept, whatever row is passed. A failed lookup or creation
// leaves the record as it was, so the next update tries again.
void CAvCharEffect::UseActive(ActiveEffect& record, uint32_t row) {
    if (Alive(record.effect))
        return;
    const AvEffectDef def = LookupEffect(row);
    if (!def)
        return;
    const uint32_t own = m_host->GetAgentId();
    const AvEffect effect =
        AvEffects()->Create(def, AV_EFFECT_DURATION_UNTIL_STOPPED, AV_EFFECT_CREATE_KEPT, own, own, 1.0f, 0);
    if (!effect)
        return;
    record.effect = effect;
    SectionPoint probe;
    // The bone is tested here, when the effect starts. Without it the record holds an empty token,
    // and PlaceActiveEffects then goes straight to the character's position.
    record.bone = m_host->GetBonePosition(AV_RIPPLE_BONE, &probe) ? AV_RIPPLE_BONE : Token64{};
    // An effect that ended by itself leaves its record listed, so the replacement must not add the
    // pointer twice. The list points at the record itself, which therefore has to stay in place
    // while it is listed.
    if (!record.listed) {
        m_activeEffects.push_back(&record);
        record.listed = true;
    }
}

// The erase shifts the elements of m_activeEffects, so this must not be called from within the
// loop of PlaceActiveEffects.
void CAvCharEffect::ClearActive(ActiveEffect& record) {
    StopAndClear(&record.effect, 0);
    if (record.listed) {
        std::erase(m_activeEffects, &record);
        record.listed = false;
    }
}

void CAvCharEffect::UpdateWaterActiveEffects(float distanceSq) {
    const uint32_t mode = m_host->GetMovementMode();
    const bool atSurface = mode == AV_MOVE_SURFACE_STANDING || mode == AV_MOVE_SURFACE_SWIMMING;
    const bool wading = m_host->GetGroundSurface() == AV_SURFACE_WADING && m_host->GetMedium() == AV_MEDIUM_GROUND;
    SectionPoint ripple;
    const bool found = m_host->GetBonePosition(AV_RIPPLE_BONE, &ripple) && AvFxPointIsValid(ripple);
    // With a usable ripple bone, that bone must be at or above the water plane; a model without
    // one passes. Once the bone sinks below, as at z = 5, both ripples end.
    if ((atSurface || wading) && (!found || ripple.z <= 0.0f) && distanceSq < NEAR_CONTROLLED_SQ) {
        if (!AvIsStandingMode(mode)) {
            // The still and moving ripples exclude each other, so each branch clears the other
            // record before starting its own.
            ClearActive(m_stillRipple);
            UseActive(m_movingRipple, atSurface ? AV_FX_RIPPLE_MOVING : AV_FX_RIPPLE_MOVING_WADING);
        } else {
            ClearActive(m_movingRipple);
            UseActive(m_stillRipple, atSurface ? AV_FX_RIPPLE_STILL : AV_FX_RIPPLE_STILL_WADING);
        }
        return;
    }
    ClearActive(m_stillRipple);
    ClearActive(m_movingRipple);
}

void CAvCharEffect::PlaceActiveEffects() {
    SectionPoint own;
    m_host->GetPosition(&own);
    for (ActiveEffect* record : m_activeEffects) {
        SectionPoint at = own;
        // A failed or non-finite lookup may have overwritten the point, so the character's
        // position is put back.
        if (record->bone.IsValid() && (!m_host->GetBonePosition(record->bone, &at) || !AvFxPointIsValid(at)))
            at = own;
        PlaceEffect(record->effect, 4, 0, own, at, false, false);
    }
}

void CAvCharEffect::PlayLandingEffect(uint32_t profile, uint32_t groundRow, uint32_t waterRow) {
    if (m_host->IsControlled())
        m_host->ShakeCamera(profile);
    SectionPoint at;
    m_host->GetPosition(&at);
    // A position exactly on the water plane counts as ground; at z = 40 the character is below it
    // and the water row plays.
    if (at.z <= 0.0f)
        PlayEffectAt(LookupEffect(groundRow), at, 7);
    else
        PlayEffectAt(LookupEffect(waterRow), at, 4);
}

void CAvCharEffect::OnLand() { PlayLandingEffect(3, AV_FX_LAND, AV_FX_LAND_WATER); }
void CAvCharEffect::OnHardLand() { PlayLandingEffect(4, AV_FX_HARD_LAND, AV_FX_HARD_LAND_WATER); }
// Shares both effect rows with the hard landing and differs only in the camera profile, 5 instead
// of 4.
void CAvCharEffect::OnSplat() { PlayLandingEffect(5, AV_FX_HARD_LAND, AV_FX_HARD_LAND_WATER); }

void CAvCharEffect::OnKnockdown() {
    if (m_host->IsControlled())
        m_host->ShakeCamera(1);
    SectionPoint at;
    m_host->GetPosition(&at);
    if (at.z <= 0.0f)
        PlayEffectAt(AvFxFindDef(KNOCKDOWN_GROUND), at, 7);
    else
        PlayEffectAt(AvFxFindDef(KNOCKDOWN_WATER), at, 4);
}

void CAvCharEffect::OnKnockback() {
    if (m_host->IsControlled())
        m_host->ShakeCamera(2);
}

void CAvCharEffect::OnMovementStateChanged(uint32_t oldMode, uint32_t oldMedium, uint32_t newMode,
                                           uint32_t newMedium) {
    UpdateUnderwaterEffects();
    SectionPoint own;
    m_host->GetPosition(&own);
    // AV_FX_ROWS serves as the mark for no effect. Water to air and air to water share one row,
    // ground to water takes AV_FX_SURFACE, and water to ground plays nothing here.
    uint32_t row = AV_FX_ROWS;
    if (oldMedium == AV_MEDIUM_WATER && newMedium == AV_MEDIUM_AIR)
        row = AV_FX_MEDIUM_CHANGE;
    else if (oldMedium != AV_MEDIUM_WATER && newMedium == AV_MEDIUM_WATER)
        row = oldMedium == AV_MEDIUM_AIR ? AV_FX_MEDIUM_CHANGE : AV_FX_SURFACE;
    if (row != AV_FX_ROWS)
        PlayEffectAt(LookupEffect(row), {own.x, own.y, 0.0f, 0}, 4);
    const bool wasAtSurface = oldMode == AV_MOVE_SURFACE_STANDING || oldMode == AV_MOVE_SURFACE_SWIMMING;
    const bool wasUnder = oldMode == AV_MOVE_UNDER_WATER_STANDING || oldMode == AV_MOVE_UNDER_WATER_SWIMMING;
    const bool isAtSurface = newMode == AV_MOVE_SURFACE_STANDING || newMode == AV_MOVE_SURFACE_SWIMMING;
    const bool isUnder = newMode == AV_MOVE_UNDER_WATER_STANDING || newMode == AV_MOVE_UNDER_WATER_SWIMMING;
    // Judged by movement mode, independently of the medium test above, so one call can play two
    // effects. Going from surface swimming to under-water swimming gives AV_FX_DIVE; the way back
    // gives AV_FX_SURFACE.
    row = wasAtSurface && isUnder ? AV_FX_DIVE : wasUnder && isAtSurface ? AV_FX_SURFACE : AV_FX_ROWS;
    if (row != AV_FX_ROWS)
        PlayEffectAt(LookupEffect(row), {own.x, own.y, 1.0f, 0}, 4);
}

}  // namespace AgentView
