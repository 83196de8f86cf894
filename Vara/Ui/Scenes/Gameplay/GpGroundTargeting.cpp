// Ground targeting: finding the place under the pointer, the range, reach,
// footprint and decoration tests, the models' pose and the mouse gestures.

#include "Vara/Ui/Scenes/Gameplay/GpGroundTargeting.h"

#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"

namespace {

// The cosine of 70 degrees.
constexpr float FACING_COS = 0.342020143f;  // cos(1.2217305 rad)
// Squared fractions of the screen, compared with squared distances to save a root. On a screen
// 1920 wide, 1/512 is 3.75 pixels.
constexpr float RIGHT_DRAG_SQ = 3.8146973e-6f;    // (1/512)²
constexpr float ROTATE_DRAG_SQ = 0.0023841858f;   // (25/512)²
constexpr uint32_t UI_FLAG_AIM_AHEAD = 41;
constexpr uint32_t UI_FLAG_SNAP = 46;

// The direction a model faces at heading 0, and the axis its heading turns about.
struct Axes {
    Coord3f forward, up;
};
Axes OrientationAxes(uint32_t orientation) {
    switch (orientation) {
    case 0:
    case 3:
        return {{0, 1, 0}, {0, 0, 1}};
    case 1:
        return {{1, 0, 0}, {0, 0, 1}};
    case 2:
        return {{-1, 0, 0}, {0, 0, 1}};
    case 4:
        return {{0, -1, 0}, {0, 0, 1}};
    case 5:
        return {{0, 0, 1}, {1, 0, 0}};
    case 6:
        return {{0, -1, 0}, {1, 0, 0}};
    case 7:
        return {{0, 0, 1}, {0, 1, 0}};
    case 8:
        return {{0, -1, 0}, {0, 1, 0}};
    default:
        // An unknown value asserts, then uses the same axes as orientation 1.
        ASSERTMSG(false, "No valid case for switch variable 'orientation'");
        return {{1, 0, 0}, {0, 0, 1}};
    }
}

float Dist2(const Coord3f& a, const Coord3f& b) {
    const Coord3f d = a - b;
    return MathDot(d, d);
}

Coord3f Flat(Coord3f v) { return {v.x, v.y, 0}; }

// The signed angle about −axis from a to b (both projected off the axis).
float SignedAngle(const Coord3f& a, const Coord3f& b, const Coord3f& axis) {
    // Turning about the negated axis makes the angle grow clockwise when seen from the axis's tip:
    // with axis +z, from +y to +x is +90 degrees. Orientation turns about the same negated axis,
    // so the two signs must change together. Common scale in the sine and cosine cancels in atan2,
    // so the vectors need not be unit length.
    const Coord3f down = axis * -1.0f;
    const float sine = MathDot(MathCross(a, b), down);
    const float cosine = MathDot(a, b);
    return std::atan2(sine, cosine);
}

// Turns v without building a matrix, as v + w·t + u×t with t = 2(u×v). This holds for unit
// quaternions only.
Coord3f Rotate(const Quaternion& q, const Coord3f& v) {
    const Coord3f u{q.x, q.y, q.z};
    const Coord3f t = MathCross(u, v) * 2.0f;
    return v + t * q.w + MathCross(u, t);
}

}  // namespace

Coord3f GpGroundRotate(const Quaternion& q, const Coord3f& v) { return Rotate(q, v); }

// Reads three angles out of the rotation matrix the quaternion stands for, building just the
// entries it needs. For a heading of 90 degrees about -z, z is -0.707 and w is 0.707, so m10 is
// -1, m11 is 0 and the third angle comes out as +90 degrees.
Coord3f GpGroundQuaternionToAngles(const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float m00 = 1 - 2 * y * y - 2 * z * z, m02 = 2 * x * z + 2 * y * w;
    const float m10 = 2 * x * y + 2 * z * w, m11 = 1 - 2 * x * x - 2 * z * z, m12 = 2 * y * z - 2 * x * w;
    const float m20 = 2 * x * z - 2 * y * w, m22 = 1 - 2 * x * x - 2 * y * y;
    // At a quarter turn of the first angle the other two turn about one axis, so the second is set
    // to 0 and the third takes the whole turn. Catching values past 1 here also keeps rounding
    // errors out of asin, which would return NaN.
    if (m12 >= 1)
        return {MATH_HALF_PI, 0, std::atan2(m20, m00)};
    if (m12 <= -1)
        return {-MATH_HALF_PI, 0, -std::atan2(m20, m00)};
    return {std::asin(m12), std::atan2(-m02, m22), std::atan2(-m10, m11)};
}

// Starts an aim and runs its first step at once. Beginning the same skill again does nothing, even
// with another slot; beginning a different one needs End first, as the asserts demand.
void CGpGroundTargeting::Begin(uint32_t slot, const GpGroundSkill* skill) {
    ASSERT(skill);
    if (skill == m_skill)
        return;
    ASSERTMSG(!m_skill, "m_groundTargetingSkill == NULL");
    ASSERTMSG(m_slot == GP_SKILLBAR_SLOTS, "m_groundTargetingSkillbarSlot == CHAR_SKILLBAR_SLOTS");
    ASSERTMSG(!m_hasShape, "m_collisionShape == NULL");
    m_skill = skill;
    m_slot = slot;
    SetUpdates(true);
    m_env->SetGroundTargetingActive(true);
    m_heading = m_headingOffset = 0;
    m_flags &= ~0x27F4u;
    m_leftDown = false;
    m_rotateOffset = {0, 0};
    // Camera aim is for an aim begun while the pointer is off the world and mouse look is off, for
    // instance from a button: there is no place under the pointer to use yet.
    if ((m_flags & GP_GROUND_MOUSE_OVER_WORLD) || m_env->MouseLook())
        m_flags &= ~GP_GROUND_CAMERA_AIM;
    else
        m_flags |= GP_GROUND_CAMERA_AIM;
    const Axes axes = OrientationAxes(skill->orientation);
    m_forward = axes.forward;
    m_up = axes.up;
    const bool decal = !(skill->abilityFlags2 & GP_ABILITY_NO_DECAL);
    // The preview file and decal textures are handed over first because ModelsBegin is told only
    // which models are wanted.
    if (skill->hasPreview)
        m_env->ModelsPreview(skill->previewFile);
    if (decal)
        m_env->ModelsDecalTextures(skill->decalTextures);
    m_env->ModelsBegin(skill->hasPreview, decal, Rotatable());
    if (decal) {
        // Kept equal to the fade just sent, since Step sends a new one only when it differs from
        // this.
        m_decalFade = 1.0f;
        m_env->DecalFade(1.0f);
    }
    // Fills in the target and flags now, so that the Confirm below judges this aim and not
    // leftovers.
    Update(0);
    // The step calls out through m_env, so the aim is checked to be still this one. Mode 2 and
    // instant skills then confirm without waiting for a click.
    if (m_skill == skill && (m_env->GroundTargetingMode() == 2 || (skill->skillFlags & GP_SKILL_INSTANT)))
        Confirm();
}

void CGpGroundTargeting::End() {
    if (!m_skill)
        return;
    // Cleared before the calls below, so an End reached from inside one of them returns at once.
    // Updates are not stopped here; the next Update finds no skill and stops them.
    m_skill = nullptr;
    m_slot = GP_SKILLBAR_SLOTS;
    m_env->SetGroundTargetingActive(false);
    ClearHighlights();
    m_env->ModelsHide();
    m_env->ModelsEnd();
    m_hasShape = false;
    m_hasTarget = false;
    m_flags &= ~(GP_GROUND_LEFT_HELD | GP_GROUND_ROTATING);
}

// Decides the preview's tint and the decal's fade in Step. Confirm does not use it, but tests the
// flags one by one to choose a message.
bool CGpGroundTargeting::Valid() const {
    return (m_flags & GP_GROUND_IN_RANGE) && (m_flags & GP_GROUND_REACHABLE) && !(m_flags & 0xF0u);
}

// Only asks for the skill to be cancelled; the aim's own state stays until End is called. The
// result tells whether there was an aim.
bool CGpGroundTargeting::Cancel() {
    if (!m_skill)
        return false;
    m_env->SkillCancel();
    return true;
}

void CGpGroundTargeting::SetMouseOverWorld(bool over) {
    if (over)
        m_flags |= GP_GROUND_MOUSE_OVER_WORLD;
    else
        m_flags &= ~GP_GROUND_MOUSE_OVER_WORLD;
    // Cleared for both values, so camera aim lasts only until the first report about the pointer.
    // After that, a pointer off the world without mouse look means no target.
    m_flags &= ~GP_GROUND_CAMERA_AIM;
}

bool CGpGroundTargeting::ReachTest(const GpGroundCaster& caster, const Coord3f& point, Coord3f* blocking) {
    // Infinity stands for "no blocking point known". The caller tests it with isfinite, so it has
    // to be set before any of the early returns.
    if (blocking) {
        constexpr float INF = std::numeric_limits<float>::infinity();
        *blocking = {INF, INF, INF};
    }
    if (m_flags & GP_GROUND_CAMERA_AIM)
        return true;
    const bool turret = (m_skill->skillFlags & GP_SKILL_TURRET) && caster.hasTurret;
    const Coord3f from = turret ? caster.turretPosition : caster.position;
    const Coord3f facing = turret ? caster.turretFacing : caster.facing;
    if (m_skill->abilityFlags1 & GP_ABILITY_FACING) {
        const Coord3f to = point - from;
        if (facing.x * to.x + facing.y * to.y < FACING_COS)
            return false;
    }
    if (m_skill->skillFlags & GP_SKILL_NO_SIGHT)
        return true;
    const bool withBlocking = !(m_skill->skillFlags & GP_SKILL_SIGHT_UNBLOCKED);
    // For skills whose sight is not blocked no point is asked for, so the caller's value stays
    // infinite.
    return m_env->LineOfSight(from, point, withBlocking, withBlocking ? blocking : nullptr);
}

void CGpGroundTargeting::Update(float) {
    // Idle until an aim begins.
    if (m_skill)
        Step();
    else
        SetUpdates(false);
}

// One pass of the aim: find a target, set the range and reach flags, derive the centre, test the
// footprint, work out the heading, then place the models. The order matters, because the footprint
// needs the centre and the pose's validity needs all the flags. Begin runs it directly once; after
// that it runs from Update.
void CGpGroundTargeting::Step() {
    GpGroundCaster caster;
    ASSERTMSG(m_env->Caster(&caster), "controlledCharacter");
    const bool turret = (m_skill->skillFlags & GP_SKILL_TURRET) && caster.hasTurret;
    const bool fixed = (m_skill->skillFlags & GP_SKILL_FIXED) != 0;
    const Coord3f origin = turret ? caster.turretPosition : caster.position;
    // Ranges are compared as squares: a range of 1200 is tested as 1440000 against the squared
    // distance.
    const float minSq = m_skill->minRange * m_skill->minRange;
    const float maxSq = m_skill->maxRange * m_skill->maxRange;
    const bool needsClear = (m_skill->abilityFlags2 & GP_ABILITY_CLEAR_FOOTPRINT) != 0;
    const bool decoration = (m_skill->abilityFlags2 & GP_ABILITY_DECORATION) != 0;

    Coord3f extent;
    // Asked again each step until the preview has loaded, then kept for the rest of the aim. Until
    // there is a shape, the footprint and decoration tests are skipped.
    if (!m_hasShape && m_skill->hasPreview && (needsClear || decoration || (m_flags & GP_GROUND_FOOTPRINT_TEST)) &&
        m_env->PreviewExtent(&extent)) {
        // A preview 300 high gives 236; one 150 high would give 86 and is raised to 128.
        m_shapeHeight = std::max(extent.z - 64.0f, 128.0f);
        // Half the mean of the two widths: a box of 100 by 60 gives a radius of 40.
        m_shapeRadius = (extent.x + extent.y) / 4.0f;
        m_hasShape = true;
    }

    Coord3f eye, lookAt;
    m_env->Camera(&eye, &lookAt);
    const Coord3f cameraForward = lookAt - eye;

    bool hasTarget = false;
    bool tooClose = false, inRange = false, outOfArc = false, reachable = false;
    Coord3f target = m_target;
    const bool mouseLook = m_env->MouseLook();
    if (m_flags & GP_GROUND_CAMERA_AIM) {
        m_direction = Flat(cameraForward);
        // A camera looking straight along z has no flat direction, so the caster's facing stands
        // in.
        if (!m_direction.Normalize(1e-6f))
            m_direction = Flat(caster.facing);
        target = caster.position;
        m_normal = {0, 0, 1};
        hasTarget = true;
        // The target is the caster's own position, at distance 0, so any minimum range makes it
        // too close.
        inRange = m_skill->minRange == 0;
        tooClose = !inRange;
        reachable = true;
    } else if (!(m_flags & GP_GROUND_MOUSE_OVER_WORLD) && !mouseLook) {
        m_normal = {0, 0, 1};
    } else {
        hasTarget = m_env->PickGround(&target, &m_normal);
        if (!hasTarget)
            m_normal = {0, 0, 1};
        if (m_env->UiFlag(UI_FLAG_SNAP) && !fixed && !(m_skill->abilityFlags1 & GP_ABILITY_NEVER_SNAP)) {
            Coord3f agent;
            float radius;
            if (m_env->SnapCandidate(&agent, &radius)) {
                // The raised radius also widens the ground search below, which reaches at least
                // 96.
                radius = std::max(radius, 48.0f);
                Coord3f ground;
                if (m_env->SearchGround(agent, 2 * radius, &ground)) {
                    const float d2 = Dist2(ground, origin);
                    Coord3f blocking;
                    // A candidate outside the range ring is ignored, and the picked ground stays
                    // the target.
                    if (d2 >= minSq && d2 <= maxSq) {
                        if (ReachTest(caster, ground, &blocking)) {
                            target = ground;
                            // When sight to the candidate is blocked at a known point, that point
                            // becomes the target instead. A refusal without such a point, as from
                            // the facing test, keeps the picked ground.
                            hasTarget = true;
                        } else if (std::isfinite(blocking.x)) {
                            target = blocking;
                            hasTarget = true;
                        }
                    }
                }
            }
        }
        if (!hasTarget && m_env->UiFlag(UI_FLAG_AIM_AHEAD)) {
            Coord3f aim;
            if (m_env->AimVector(m_skill->maxRange, &aim)) {
                const float flat = std::sqrt(aim.x * aim.x + aim.y * aim.y);
                if (flat > 1e-6f) {
                    // Stretches the aim until its flat part is as long as the range: aim (3, 4, 1)
                    // has flat length 5, so a range of 1000 gives scale 200 and the offset (600,
                    // 800, 200).
                    const float scale = m_skill->maxRange / flat;
                    Coord3f ground;
                    if (m_env->SearchGround(origin + aim * scale, scale, &ground)) {
                        target = ground;
                        hasTarget = true;
                    }
                }
            }
        }
        if (hasTarget) {
            m_direction = Flat(target - origin);
            const Coord3f facing = turret ? caster.turretFacing : caster.facing;
            // A target straight above or below the origin has no flat direction, so the facing is
            // used.
            if (!m_direction.Normalize(1e-6f))
                m_direction = Flat(facing);
            // A smaller dot product means a wider angle. With an arc of 90 degrees the limit is
            // cos 45, about 0.707; a target 60 degrees off gives 0.5 and is out. Step then
            // withholds the in-range flag, though reach is still tested.
            if (turret && std::cos(caster.turretArc * 0.5f) > MathDot(m_direction, caster.turretForward))
                outOfArc = true;
            // Height counts in this distance, so a target near the flat limit can be out of range
            // on a slope.
            float d2 = Dist2(origin, target);
            tooClose = d2 < minSq;
            inRange = fixed || (!tooClose && d2 <= maxSq);
            if (!inRange && !tooClose && m_env->UiFlag(UI_FLAG_AIM_AHEAD)) {
                // Pulls a far target in to 97% of the range, for example 970 of 1000, and searches
                // for ground there. The ground found can lie at another height and be too far
                // again, hence up to five tries. A failed search ends the loop with the target
                // still out of range.
                for (int pull = 0; pull < 5 && !inRange; ++pull) {
                    Coord3f unit = target - origin;
                    if (!unit.Normalize(1e-6f))
                        break;
                    Coord3f ground;
                    if (!m_env->SearchGround(origin + unit * (m_skill->maxRange * 0.97f), m_skill->maxRange, &ground))
                        break;
                    target = ground;
                    d2 = Dist2(origin, target);
                    inRange = d2 <= maxSq;
                }
            }
            // Sight is not tested for a place already out of range. Fixed skills skip the test, as
            // their area hangs on the caster and not on the pointed place.
            reachable = fixed || (inRange && ReachTest(caster, target, nullptr));
        }
    }

    m_hasTarget = hasTarget;
    // Rebuilt on every step. Without a target all three stay clear, so Confirm refuses, while
    // m_target keeps the last place found.
    m_flags &= ~(GP_GROUND_TOO_CLOSE | GP_GROUND_IN_RANGE | GP_GROUND_REACHABLE);
    if (hasTarget) {
        if (tooClose)
            m_flags |= GP_GROUND_TOO_CLOSE;
        if (inRange && !outOfArc)
            m_flags |= GP_GROUND_IN_RANGE;
        if (reachable)
            m_flags |= GP_GROUND_REACHABLE;
        m_target = target;
    }

    const float radius = Radius();
    // A fixed skill's area lies one radius ahead, so its rim touches the caster: radius 240 puts
    // the centre 240 away.
    m_centre = fixed ? caster.position + m_direction * radius : m_target;
    if (fixed && turret)
        m_centre = caster.turretPosition + m_direction * radius;

    if (hasTarget) {
        Footprint();
        // Reads the flags Footprint has just settled. A place that is obstructed or uneven is
        // refused already and needs no decoration test.
        if (decoration && m_hasShape && !(m_flags & (GP_GROUND_OBSTRUCTED | GP_GROUND_UNEVEN))) {
            // The zone test comes before the density test, which is skipped when the zone refuses.
            if (!m_env->DecorationAreaAllowed(m_shapeHeight, m_shapeRadius, m_centre)) {
                m_flags |= GP_GROUND_ZONE_REFUSED;
                Highlights();
            } else {
                m_flags &= ~GP_GROUND_ZONE_REFUSED;
                m_denseAgents.Clear();
                m_denseProps.Clear();
                if (m_env->DecorationDensityAllowed(m_shapeHeight, m_shapeRadius, m_centre, &m_denseAgents,
                                                    &m_denseProps))
                    m_flags &= ~GP_GROUND_TOO_DENSE;
                else
                    m_flags |= GP_GROUND_TOO_DENSE;
                // Runs on both outcomes, since it first removes the highlights of the last step.
                HighlightDense(m_denseAgents, m_denseProps);
            }
        } else {
            Highlights();
        }
    }

    // Heading: the preview follows the aim until the player rotates it, then
    // keeps its angle to the camera.
    const float a1 = AngleTo(Flat(cameraForward));
    const float a2 = AngleTo(m_direction);
    const bool rotating = Rotatable() && (m_flags & GP_GROUND_ROTATING);
    if (rotating) {
        Coord3f point;
        // With the point at the centre there is no direction to normalise, so the old offset is
        // kept.
        if (!m_env->CursorRay(m_rotateOffset, 3000.0f, GP_GROUND_RAY_MASK, &point))
            point = m_centre;
        m_handle = point;
        Coord3f toPoint = point - m_centre;
        // The offset is stored against the same base that is added back below, so during a drag
        // the heading is exactly the angle to the handle. With a base of 30 degrees and the handle
        // at 75 the offset is 45; if the camera later turns the base to 50, the heading becomes
        // 95.
        if (toPoint.Normalize(1e-6f))
            m_headingOffset = AngleTo(toPoint) - ((m_flags & GP_GROUND_ROTATED) ? a1 : a2);
    }
    m_heading = m_headingOffset + ((m_flags & GP_GROUND_ROTATED) ? a1 : a2);

    if (hasTarget) {
        GpGroundPose pose{};
        pose.centre = m_centre;
        pose.orientation = Orientation();
        pose.decalScale = radius;
        pose.valid = Valid();
        pose.rotateHandle = rotating;
        pose.handlePosition = m_handle;
        m_env->ModelsPlace(pose);
        const float fade = pose.valid ? 0.0f : 1.0f;
        // Sent only when the validity flips, not on every step.
        if (fade != m_decalFade) {
            m_decalFade = fade;
            m_env->DecalFade(fade);
        }
    } else {
        m_env->ModelsHide();
    }
}

float CGpGroundTargeting::AngleTo(const Coord3f& v) const { return SignedAngle(m_forward, v, m_up); }

// Turns by the heading about the negated up axis, matching the sign of SignedAngle. Tilting skills
// also get the rotation from the up axis to the ground's normal, which is no turn at all where the
// two agree.
Quaternion CGpGroundTargeting::Orientation() const {
    Quaternion q = MathQuaternionFromAxisAngle(m_up * -1.0f, m_heading);
    if (m_skill->abilityFlags2 & GP_ABILITY_TILT)
        q = MathQuaternionMultiply(MathQuaternionBetween(m_up * -1.0f, m_normal * -1.0f), q);
    return q;
}

// Tests whether the preview's cylinder fits at the centre and, for skills that need clear ground,
// whether the ground is level under it. Of the two refusals at most one is left set by a finished
// test.
void CGpGroundTargeting::Footprint() {
    const bool needsClear = (m_skill->abilityFlags2 & GP_ABILITY_CLEAR_FOOTPRINT) != 0;
    if (!m_hasShape || !(needsClear || (m_flags & GP_GROUND_FOOTPRINT_TEST)))
        return;
    const float baseZ = m_centre.z - (m_shapeHeight * 0.5f + 64.0f);
    if (m_env->CylinderCollides(m_shapeHeight, m_shapeRadius, Coord3f{m_centre.x, m_centre.y, baseZ})) {
        m_flags |= GP_GROUND_OBSTRUCTED;
        m_flags &= ~GP_GROUND_UNEVEN;
        return;
    }
    m_flags &= ~GP_GROUND_OBSTRUCTED;
    // Without the clear-ground rule only the collision counts, so the rim is not tested.
    if (!needsClear)
        return;
    const float r = m_shapeRadius;
    // Four points on the rim stand for the whole circle. Each casts along z from baseZ to 68 past
    // the centre; with a height of 128 that is from 128 before the centre's z to 68 after it. A
    // miss counts as uneven, as does a hit too far from the centre's height.
    const Coord2f rims[4] = {{r, 0}, {-r, 0}, {0, r}, {0, -r}};
    bool level = true;
    for (const Coord2f& rim : rims) {
        const float x = m_centre.x + rim.x, y = m_centre.y + rim.y;
        Coord3f hit;
        if (!m_env->CastRay(Coord3f{x, y, baseZ}, Coord3f{x, y, m_centre.z + 68.0f}, GP_GROUND_RAY_MASK, &hit) ||
            std::fabs(hit.z - m_centre.z) > GP_GROUND_RIM_TOLERANCE) {
            level = false;
            break;
        }
    }
    if (level)
        m_flags &= ~GP_GROUND_UNEVEN;
    else
        m_flags |= GP_GROUND_UNEVEN;
}

// Turns off each highlight this class has set, using the recorded ids. The masks cover all the
// bits used here: 1, 2, 4, 8 and 16 add up to 31 for agents, and 1, 2 and 4 to 7 for props. A new
// bit in the tables must be added to them.
void CGpGroundTargeting::ClearHighlights() {
    for (unsigned i = 0; i < m_highlighted.Count(); ++i)
        m_env->SetAgentHighlight(m_highlighted[i], 31, false);
    m_highlighted.Clear();
    for (unsigned i = 0; i < m_highlightedProps.Count(); ++i)
        m_env->SetPropHighlight(m_highlightedProps[i], 7, false);
    m_highlightedProps.Clear();
}

// The decorations that make the place too dense, highlighted as kind 4.
void CGpGroundTargeting::HighlightDense(const TArray<uint32_t>& agents, const TArray<uint32_t>& props) {
    ClearHighlights();
    for (unsigned i = 0; i < agents.Count(); ++i) {
        m_env->SetAgentHighlight(agents[i], 16, true);
        m_highlighted.Add(agents[i]);
    }
    for (unsigned i = 0; i < props.Count(); ++i) {
        m_env->SetPropHighlight(props[i], 4, true);
        m_highlightedProps.Add(props[i]);
    }
}

void CGpGroundTargeting::Highlights() {
    // Starts from nothing each time, so whatever has left the area loses its highlight.
    ClearHighlights();
    const uint32_t kind = m_skill->highlightKind;
    if (!kind)
        return;
    m_scratch.Clear();
    m_env->AgentsInRadius(m_centre, Radius(), &m_scratch);
    // Indexed by highlight kind. The first three entries are 0 because kinds 1 and 2 go by
    // attitude instead.
    static constexpr uint32_t DECORATION_FLAGS[6] = {0, 0, 0, 4, 16, 8};
    for (unsigned i = 0; i < m_scratch.Count(); ++i) {
        const GpGroundAgent& agent = m_scratch[i];
        uint32_t flags = 0;
        if (kind == 1 && agent.attitude == 0)
            flags = 1;
        else if (kind == 2 && (agent.attitude == 1 || agent.attitude == 2))
            flags = 2;
        else if (kind >= 3 && kind <= 5 && agent.decoration)
            flags = DECORATION_FLAGS[kind];
        if (!flags)
            continue;
        m_env->SetAgentHighlight(agent.id, flags, true);
        m_highlighted.Add(agent.id);
    }
    // Kinds 1 and 2 mark agents only.
    if (kind < 3)
        return;
    static constexpr uint32_t PROP_FLAGS[6] = {0, 0, 0, 1, 4, 2};
    m_scratchProps.Clear();
    m_env->PropsInRadius(m_centre, Radius(), &m_scratchProps);
    for (unsigned i = 0; i < m_scratchProps.Count(); ++i) {
        if (!m_scratchProps[i].decoration)
            continue;
        m_env->SetPropHighlight(m_scratchProps[i].id, PROP_FLAGS[kind], true);
        m_highlightedProps.Add(m_scratchProps[i].id);
    }
}

// Tries to use the skill at the current place. The first failing test picks the message, with
// range before reach and both before the footprint and decoration refusals. A refusal also cancels
// the skill.
bool CGpGroundTargeting::Confirm() {
    GpGroundCaster caster;
    ASSERTMSG(m_env->Caster(&caster), "controlledCharacter");
    uint32_t text = 0;
    if (!m_skill || !(m_flags & GP_GROUND_IN_RANGE))
        text = (m_flags & GP_GROUND_TOO_CLOSE) ? GP_TEXT_TOO_CLOSE : GP_TEXT_OUT_OF_RANGE;
    else if (!(m_flags & GP_GROUND_REACHABLE))
        text = GP_TEXT_NOT_REACHABLE;
    else if (m_flags & GP_GROUND_OBSTRUCTED)
        text = GP_TEXT_OBSTRUCTED;
    else if (m_flags & GP_GROUND_UNEVEN)
        text = GP_TEXT_UNEVEN;
    else if (m_flags & GP_GROUND_ZONE_REFUSED)
        text = GP_TEXT_ZONE_REFUSED;
    else if (m_flags & GP_GROUND_TOO_DENSE)
        text = GP_TEXT_TOO_DENSE;
    if (text) {
        m_env->ChatSystemText(text);
        m_env->SkillCancel();
        return false;
    }
    Coord3f position = m_target;
    if (m_skill->skillFlags & GP_SKILL_FIXED)
        position = caster.position + m_direction * Radius();
    constexpr float INF = std::numeric_limits<float>::infinity();
    // Infinite angles are passed on for a skill that cannot be rotated.
    Coord3f angles{INF, INF, INF};
    if (Rotatable())
        angles = GpGroundQuaternionToAngles(Orientation());
    // Must come before End, which resets m_slot and drops the skill.
    m_env->SkillActivate(m_slot, position, angles);
    End();
    return true;
}

bool CGpGroundTargeting::OnMouseDown(uint32_t button, uint32_t modifiers, Coord2f point) {
    if (!m_skill)
        return false;
    // Of the modifier bits 1 and 4, a left press allows the first and refuses the second; the
    // right press below does the reverse.
    if (button == GP_MOUSE_LEFT && (modifiers & 5) <= 1) {
        m_leftDown = true;
        // A skill that cannot be rotated is confirmed on the press. A rotatable one waits for the
        // release, because the press may begin a rotate drag.
        if (!Rotatable()) {
            Confirm();
            return true;
        }
        m_flags |= GP_GROUND_LEFT_HELD;
        const Coord3f ahead = m_centre + Rotate(Orientation(), m_forward) * 10.0f;
        // The screen vector from the centre to a point 10 ahead at the current heading. The drag
        // starts from it, so turning continues from where the model already faces.
        m_rotateReference = m_env->Project(ahead) - m_env->Project(m_centre);
        m_rotateOffset = m_rotateReference;
        return true;
    }
    if (button == GP_MOUSE_RIGHT && ((modifiers & 5) == 0 || (modifiers & 5) == 4)) {
        // Only notes a possible cancel click; returning false lets others handle the press too.
        m_rightDown = true;
        m_rightStart = point;
    }
    return false;
}

void CGpGroundTargeting::OnPointerMove(Coord2f point) {
    if (!m_skill || !m_rightDown)
        return;
    const Coord2f delta = point - m_rightStart;
    const float width = m_env->ScreenWidth();
    // A right press that moves too far is a drag and no longer cancels on release. At 1920 wide, 3
    // pixels keep the click and 4 end it.
    if ((delta.x * delta.x + delta.y * delta.y) / (width * width) >= RIGHT_DRAG_SQ)
        m_rightDown = false;
}

bool CGpGroundTargeting::OnCapturedMove(Coord2f delta) {
    if (!(m_flags & GP_GROUND_LEFT_HELD))
        return false;
    ASSERTMSG(m_leftDown, "m_mouseLeftClickStartPosition != COORD2F_HUGE");
    // Pixels become fractions of the screen, the unit the threshold is in; 25/512 of a width of
    // 1920 is about 94 pixels.
    m_rotateOffset.x += delta.x / m_env->ScreenWidth();
    m_rotateOffset.y += delta.y / m_env->ScreenHeight();
    const Coord2f moved = m_rotateOffset - m_rotateReference;
    if (MathDot(moved, moved) >= ROTATE_DRAG_SQ)
        m_flags |= GP_GROUND_ROTATING | GP_GROUND_ROTATED;
    return true;
}

bool CGpGroundTargeting::OnMouseUp(uint32_t button) {
    if (!m_skill)
        return false;
    if (button == GP_MOUSE_RIGHT) {
        if (!m_rightDown)
            return false;
        m_rightDown = false;
        m_env->SkillCancel();
        return true;
    }
    if (button != GP_MOUSE_LEFT)
        return false;
    m_flags &= ~GP_GROUND_LEFT_HELD;
    m_leftDown = false;
    m_rotateOffset = {0, 0};
    // Releasing after a rotate drag only ends the drag, so the player needs another click to
    // confirm.
    if (m_flags & GP_GROUND_ROTATING) {
        m_flags &= ~GP_GROUND_ROTATING;
        return true;
    }
    if (Rotatable())
        Confirm();
    return true;
}

bool CGpGroundTargeting::OnActionPressed(uint32_t action) {
    if (action != 45 && action != 46)
        return false;
    // Action 45 flips snapping on the press and back on the release, so it works while held.
    // Action 46 flips it on the press only and the change stays.
    m_env->SetUiFlag(UI_FLAG_SNAP, !m_env->UiFlag(UI_FLAG_SNAP));
    return true;
}

bool CGpGroundTargeting::OnActionReleased(uint32_t action) {
    if (action != 45)
        return false;
    m_env->SetUiFlag(UI_FLAG_SNAP, !m_env->UiFlag(UI_FLAG_SNAP));
    return true;
}
