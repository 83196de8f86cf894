// The advance: ages, moves and kills live particles, spawns new ones from
// every active emitter and collects the world box of what lives.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/Cloud/GrCloudMath.h"
#include "Engine/Gr/GrPerf.h"
#include "Services/CurlNoise/CurlNoise.h"

namespace {

// More spawn events than a cloud can hold particles never change the
// result; a long frame with a tiny period would otherwise loop for ages.
constexpr float MAX_EVENTS_PER_STEP = 2.0f * GR_CLOUD_MAX_PARTICLES;
// Spawn events and particle draws of one emitter in one step; events that
// are skipped (chance, lifetimes shorter than the time since the event)
// cost a draw each and create nothing.
constexpr uint32_t MAX_SPAWN_ATTEMPTS = 4 * GR_CLOUD_MAX_PARTICLES;
// The curl field is sampled only near the world.
constexpr float TURBULENCE_LIMIT = 1e7f;

// Settings and the turbulence clock shared by all clouds, reached through CloudState.
// GrCloudAdvance reads the two switches at its start, so a change takes effect from the next
// advance.
struct CloudGlobals {
    bool enabled = true;
    bool onCallerThread = true;
    float turbulenceTime = 0;
    uint32_t previousMs = 0;
    // False until the first tick has stored a time. Without it that tick would add the whole
    // millisecond counter to turbulenceTime.
    bool havePrevious = false;
};

CloudGlobals& CloudState() {
    static CloudGlobals s_globals;
    return s_globals;
}

// Draws from the thread's generator, not from the cloud's CRandom. GrCloudAdvance therefore seeds
// the thread's generator from the cloud's before it steps on the caller's thread.
float CloudDraw(const GrCloudRange& range) { return ThreadRandomRange(range.base, range.range); }

// A pair counts as unset only when both numbers are exactly zero; base -1 with range 1 is set
// although it may draw values near zero.
bool PairSet(const GrCloudRange& range) { return range.base != 0.0f || range.range != 0.0f; }

// t over (lo, hi) of the distance; a zero-width range is a step at hi.
float RangeFactor(float value, float lo, float hi) {
    // Equal ends would divide by zero below. Otherwise the result is linear: value 15 over 10 to
    // 20 gives 0.5. Descending ends work too, since both differences change sign.
    if (lo == hi)
        return value > hi ? 1.0f : 0.0f;
    return GrCloudClamp((value - lo) / (hi - lo), 0.0f, 1.0f);
}

// Cubic curve that is at p0 for s = 0 and at p1 for s = 1, with slopes t0 and t1 there. The slopes
// are per whole span of s, not per second, which is why SpawnOne multiplies its velocities by the
// step's length.
Coord3f Hermite(const Coord3f& p0, const Coord3f& p1, const Coord3f& t0, const Coord3f& t1, float s) {
    const Coord3f a3 = p0 * 2.0f - p1 * 2.0f + t0 + t1;
    const Coord3f a2 = p1 * 3.0f - p0 * 3.0f - t0 * 2.0f - t1;
    return ((a3 * s + a2) * s + t0) * s + p0;
}

Coord3f ShellPoint(const GrCloudRange& radius) {
    // The ball's rejection sampling never ends for a radius that is not a
    // finite number.
    if ((radius.base == 0.0f && radius.range == 0.0f) || !std::isfinite(radius.base) ||
        !std::isfinite(radius.range))
        return {0, 0, 0};
    // With no base the range goes straight to the vector draw. With a base, a vector drawn with
    // base 1 and range 0 is scaled by one separately drawn radius.
    if (radius.base == 0.0f)
        return ThreadRandomVector(0.0f, radius.range);
    return ThreadRandomVector(1.0f, 0.0f) * CloudDraw(radius);
}

// Draws points in a square and rejects those outside the unit circle, which keeps the density even
// over the area. A draw of 0 maps to -1 and one of 1073741824 to 0. The number of draws taken from
// the generator varies from call to call.
Coord2f UnitDisc(CRandom& random) {
    for (;;) {
        const float x = static_cast<float>(random.Next()) * (1.0f / 1073741824.0f) - 1.0f;
        const float y = static_cast<float>(random.Next()) * (1.0f / 1073741824.0f) - 1.0f;
        if (x * x + y * y <= 1.0f)
            return {x, y};
    }
}

// Fills the hole with the last particle, so order is not kept: killing 1 of 5 moves particle 4
// into slot 1 and leaves 4. Callers must walk from high to low indices, so that the particle moved
// in has already been updated.
void CloudKill(GrCloudEmitterRecord& emitter, uint32_t index) {
    ASSERTMSG(emitter.particleCount > 0, "emitter->particleCount > 0");
    --emitter.particleCount;
    if (index != emitter.particleCount)
        emitter.particles.Move(index, emitter.particleCount);
}

// Widens the world box by a cube of half size extent around the point.
void GrowBounds(GrCloudData* data, const Coord3f& at, float extent) {
    GrCloudParams& params = *data->params;
    const Coord3f lo = {at.x - extent, at.y - extent, at.z - extent};
    const Coord3f hi = {at.x + extent, at.y + extent, at.z + extent};
    // GrCloudStep clears this flag at its start, so the first survivor of a step replaces the old
    // box instead of widening it.
    if (!(data->flags & GR_CLOUD_DATA_BOUNDS_VALID)) {
        data->flags |= GR_CLOUD_DATA_BOUNDS_VALID;
        params.boundsMin = lo;
        params.boundsMax = hi;
        return;
    }
    // Comparisons with NaN are false, so a NaN in b leaves the bound a as it was.
    // GrowBoundsByLanes uses the same form.
    auto less = [](float a, float b) { return b < a ? b : a; };
    auto more = [](float a, float b) { return b > a ? b : a; };
    params.boundsMin = {less(params.boundsMin.x, lo.x), less(params.boundsMin.y, lo.y), less(params.boundsMin.z, lo.z)};
    params.boundsMax = {more(params.boundsMax.x, hi.x), more(params.boundsMax.y, hi.y), more(params.boundsMax.z, hi.z)};
}

// Height zero belongs to the second test alone: a particle at exactly 0 survives the first flag
// and dies by the second.
bool Killed(const GrCloudEmitterRecord& emitter, float worldZ) {
    return ((emitter.emitterFlags & GR_CLOUD_EMITTER_KILL_ABOVE_ZERO) && worldZ > 0) ||
           ((emitter.emitterFlags & GR_CLOUD_EMITTER_KILL_AT_OR_BELOW_ZERO) && worldZ <= 0);
}

// Returns an acceleration that pulls the particle towards the wind. From the wind at strength g it
// takes q, the part of the wind direction that lies along the velocity. With direction (1,0,0), g
// = 5 and velocity (3,0,0), q is (1,0,0) and the result (4,0,0). Once q is as long as g the pull
// is zero.
Coord3f WindSteering(const GrCloudEmitterRecord& emitter, const GrCloudParticle& p, const GrCloudStepArgs& args) {
    const GrCloudAdvanceRecord& a = *emitter.advance;
    const Coord3f& windDir = args.windDir;
    // TakesPlainStep repeats this condition in reverse; the two must change together, or the
    // four-lane step would drop the wind.
    if (a.windInfluence == 0.0f || (windDir.x == 0 && windDir.y == 0 && windDir.z == 0))
        return {0, 0, 0};
    Coord3f w = windDir;
    // The velocity of a local-space particle is in the emitter's space, so the wind must be
    // brought there before the two are compared. The z cleared below is then that space's z.
    if (p.flags & GR_CLOUD_PARTICLE_LOCAL_SPACE)
        w = MathTransformVector(emitter.inverse, w);
    if (p.flags & GR_CLOUD_PARTICLE_HORIZONTAL_WIND)
        w.z = 0;
    const float g = a.windInfluence * args.windSpeed;
    const Coord3f& v = p.velocity;
    // Only a particle that already moves has a direction to project on; a nearly still one gets
    // the full pull.
    if (std::fabs(v.x) > 1e-4f || std::fabs(v.y) > 1e-4f || std::fabs(v.z) > 1e-4f) {
        const float vv = MathDot(v, v);
        const Coord3f q = vv < 1e-12f ? Coord3f{0, 0, 0} : v * (MathDot(w, v) / vv);
        if (MathDot(q, q) < g * g)
            return w * g - q;
        return {0, 0, 0};
    }
    return w * g;
}

// Moves one particle by dt; false when it died.
bool UpdateParticle(GrCloudData* data, GrCloudEmitterRecord& emitter, GrCloudParticle& p, const GrCloudStepArgs& args,
                    float dt) {
    // Tests the life before anything moves, but lowers it only at the end. A particle whose life
    // equals dt dies here.
    if (p.remainingLife - dt <= 0)
        return false;
    // A frozen particle only ages. It skips motion, collisions and the kill heights, keeps its
    // world position and adds nothing to the bounds.
    if (p.flags & GR_CLOUD_PARTICLE_FROZEN) {
        p.remainingLife -= dt;
        return true;
    }
    const GrCloudAdvanceRecord& a = *emitter.advance;
    // The state before the motion, needed by the collision test to know where the particle came
    // from.
    Coord3f oldPosition = p.position, oldVelocity = p.velocity;
    const Coord3f accel = p.acceleration + WindSteering(emitter, p, args);
    // The position must be moved with the old velocity, before the next line changes it. With
    // velocity 10, acceleration -4 and dt 0.5 the particle moves 5 - 0.5 = 4.5 and ends with
    // velocity 8.
    p.position = p.position + p.velocity * dt + accel * (0.5f * dt * dt);
    p.velocity = p.velocity + accel * dt;
    // Turbulence shifts the position and shows in worldVelocity, but never enters p.velocity, so
    // it does not build up from step to step.
    Coord3f turbulence = {0, 0, 0};
    if (args.turbulence && a.curl != 0.0f && a.vortexSize != 0.0f) {
        const float t = GrCloudTurbulenceTime();
        // The clock slides the sample point along the diagonal, so a particle at rest still sees
        // the field change. Dividing by vortexSize makes larger vortices vary more slowly over
        // distance.
        const Coord3f at = (p.position + Coord3f{t, t, t}) * (1.0f / a.vortexSize);
        // A NaN coordinate also fails these comparisons and leaves the turbulence at zero.
        if (std::fabs(at.x) < TURBULENCE_LIMIT && std::fabs(at.y) < TURBULENCE_LIMIT &&
            std::fabs(at.z) < TURBULENCE_LIMIT) {
            Coord3f c;
            // The modulo keeps the field index below CURL_NOISE_FIELDS whatever quality the record
            // holds.
            CurlNoise(&c, at, a.curlQuality % CURL_NOISE_FIELDS, a.curlFlags, a.fieldScale);
            turbulence = c * a.curl;
            p.position = p.position + turbulence * dt;
        }
    }
    // Cloud and emitter drag add up: a sum of 2 with dt 0.1 keeps 0.8 of the velocity.
    const float k = data->params->drag + a.drag;
    if (k != 0.0f) {
        const Coord3f dragged = p.velocity * (1.0f - k * dt);
        // The test is on the product of new and old velocity, not on the speed. It fails when the
        // drag would reverse the motion (k * dt above 1) and when the particle is slow: 0.01 times
        // 0.008 is 0.00008. Both cases continue at speed 0.0001 in the old direction.
        p.velocity = MathDot(dragged, p.velocity) >= 1e-4f ? dragged : GrCloudNormalized(p.velocity) * 1e-4f;
    }
    p.scaleX += p.scaleRateX * dt;
    p.scaleY += p.scaleRateY * dt;
    if (a.rotationDrag != 0.0f) {
        const float w = (1.0f - a.rotationDrag * dt) * p.rotationSpeed;
        // A drag strong enough to turn the spin round stops it instead, since the product then
        // becomes negative.
        p.rotationSpeed = w * p.rotationSpeed >= 0 ? w : 0.0f;
    }
    p.rotation += p.rotationSpeed * dt;
    const uint32_t collide = GR_CLOUD_PARTICLE_COLLIDE_SCENE | GR_CLOUD_PARTICLE_COLLIDE_CLOUD |
                             GR_CLOUD_PARTICLE_COLLIDE_CALLER;
    // Runs after the motion and before the world fields are derived, so that these see the
    // position the collision left. A false answer kills the particle.
    if (data->params->obstacleSources && (p.flags & collide) && args.obstacles &&
        !GrCloudCollideParticle(&p, dt, &oldPosition, &oldVelocity, *args.obstacles, emitter))
        return false;
    if (p.flags & GR_CLOUD_PARTICLE_LOCAL_SPACE) {
        p.worldPosition = MathTransformPoint(emitter.world, p.position);
        p.worldVelocity = MathTransformVector(emitter.world, p.velocity + turbulence);
    } else {
        p.worldPosition = p.position;
        p.worldVelocity = p.velocity + turbulence;
    }
    // The heights are tested in world space, for local-space particles too.
    if (Killed(emitter, p.worldPosition.z))
        return false;
    // Only survivors get here, so dead particles do not widen the box.
    GrowBounds(data, p.worldPosition, p.scaleX > p.scaleY ? p.scaleX : p.scaleY);
    // A wind speed of 500 makes such a particle age 1.5 times as fast. The death test at the top
    // uses the plain dt, so the life can go below zero here and the particle then dies on the next
    // step.
    p.remainingLife -= (p.flags & GR_CLOUD_PARTICLE_WIND_AGES) ? dt * (1.0f + args.windSpeed / 1000.0f) : dt;
    return true;
}

// One particle through its record.
bool UpdateOne(GrCloudData* data, GrCloudEmitterRecord& emitter, uint32_t i, const GrCloudStepArgs& args, float dt) {
    // Works on a copy gathered from the group layout. A dead particle is not written back, since
    // the caller's CloudKill gives up its slot.
    GrCloudParticle p = emitter.particles.Get(i);
    const bool alive = UpdateParticle(data, emitter, p, args, dt);
    if (alive)
        emitter.particles.Set(i, p);
    return alive;
}

// A group of four particles a step: the plain step of UpdateParticle on
// the four lanes of each field, whatever each lane's outcome (selects in
// place of branches); the bounds of the lanes that live.
typedef float CloudLanes __attribute__((vector_size(16)));
// Comparing two CloudLanes gives all bits set in a lane where the test holds and zero where it
// fails. AllLanes and AnyLane rely on this.
typedef int32_t CloudLaneMask __attribute__((vector_size(16)));

// A group stores four values of one field side by side, then those of the next, so field 3 starts
// at float 12. Copying with memcpy asks for no 16-byte alignment of the group.
[[gnu::always_inline]] inline CloudLanes LoadLanes(const float* group, uint32_t field) {
    CloudLanes v;
    std::memcpy(&v, group + field * GR_CLOUD_LANES, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void StoreLanes(float* group, uint32_t field, CloudLanes v) {
    std::memcpy(group + field * GR_CLOUD_LANES, &v, sizeof v);
}

// The options of an emitter's plain step, read once a step.
struct PlainStep {
    float dt, half;   // dt and the motion's dt * dt / 2
    bool drag;        // the cloud's and the emitter's drag are not 0
    float keep;       // 1 - drag * dt
    bool spinDrag;
    float spinKeep;   // 1 - rotation drag * dt
    bool killAbove, killBelow;
    // Positive infinity, from which StepGroup makes the extent of dead lanes.
    float inf;
};

// Whether the emitter's particles take the plain step this step: no wind
// steering and no curl field. A particle frozen, in local space, aged by the
// wind or with collisions to test (the flags apart) takes the whole step.
bool TakesPlainStep(const GrCloudData* data, const GrCloudEmitterRecord& emitter, const GrCloudStepArgs& args,
                    uint32_t* apart) {
    // The two early returns mirror the conditions in WindSteering and UpdateParticle. An effect
    // added to UpdateParticle needs a test here or a flag in apart, or StepGroup would skip it. On
    // a false return apart is not written.
    const GrCloudAdvanceRecord& a = *emitter.advance;
    const Coord3f& windDir = args.windDir;
    if (a.windInfluence != 0.0f && !(windDir.x == 0 && windDir.y == 0 && windDir.z == 0))
        return false;
    if (args.turbulence && a.curl != 0.0f && a.vortexSize != 0.0f)
        return false;
    *apart = GR_CLOUD_PARTICLE_FROZEN | GR_CLOUD_PARTICLE_LOCAL_SPACE | GR_CLOUD_PARTICLE_WIND_AGES;
    // With an empty obstacle buffer the collision flags alone do not force particles onto the
    // slower path.
    if (data->params->obstacleSources && args.obstacles && args.obstacles->obstacleCount)
        *apart |= GR_CLOUD_PARTICLE_COLLIDE_SCENE | GR_CLOUD_PARTICLE_COLLIDE_CLOUD | GR_CLOUD_PARTICLE_COLLIDE_CALLER;
    return true;
}

// The dead lanes' bits in the answer (bit n: lane n). The arithmetic is
// UpdateParticle's, term by term, so each lane ends as that particle would.
struct LaneVector {
    // One vector per axis: lane n of x, y and z together is particle n of the group.
    CloudLanes x, y, z;
};

// Folds the upper two lanes onto the lower two, then tests those. For {-1, -1, 0, -1} the first
// pair gives -1 & 0 = 0, so the answer is false.
[[gnu::always_inline]] inline bool AllLanes(CloudLaneMask mask) {
    const CloudLaneMask pairs = mask & CloudLaneMask{mask[2], mask[3], 0, 0};
    return (pairs[0] & pairs[1]) != 0;
}

// The same fold with OR: one lane with its bits set is enough.
[[gnu::always_inline]] inline bool AnyLane(CloudLaneMask mask) {
    const CloudLaneMask pairs = mask | CloudLaneMask{mask[2], mask[3], 0, 0};
    return (pairs[0] | pairs[1]) != 0;
}

// The lanes that drag slowed below the floor take the floor's speed in
// their direction (rare: kept out of the step's registers).
[[gnu::noinline]] LaneVector SlowestLanes(LaneVector dragged, LaneVector velocity, CloudLaneMask kept) {
    for (unsigned lane = 0; lane < GR_CLOUD_LANES; ++lane) {
        if (kept[lane])
            continue;
        // The direction comes from the velocity before the drag, because the dragged one may be
        // reversed or zero.
        const Coord3f slow = GrCloudNormalized({velocity.x[lane], velocity.y[lane], velocity.z[lane]}) * 1e-4f;
        dragged.x[lane] = slow.x, dragged.y[lane] = slow.y, dragged.z[lane] = slow.z;
    }
    return dragged;
}

// Each lane gathers its own box over all groups of a step; GrowBoundsByLanes joins the four at the
// end.
struct LaneBox {
    CloudLanes loX, loY, loZ, hiX, hiY, hiZ;
};

// Steps a whole group in place. It needs four live particles without a flag from apart, and only
// reports the dead: the caller removes them.
[[gnu::always_inline]] inline unsigned StepGroup(float* g, const PlainStep& step, LaneBox& box) {
    const float dt = step.dt;
    const CloudLanes life = LoadLanes(g, GR_CLOUD_FIELD_REMAINING_LIFE);
    // Dead lanes are only marked here and still go through all the arithmetic, since the four
    // lanes cannot branch apart.
    CloudLaneMask dead = (life - dt) <= 0.0f;
    // Adding positive zero is not without effect: it turns -0 into +0, as the zero wind and
    // turbulence terms do in UpdateParticle. The additions keep the results of both paths
    // identical.
    const CloudLanes zero = {0, 0, 0, 0};
    // No wind steering and no curl field: their terms add zeros.
    const CloudLanes ax = LoadLanes(g, GR_CLOUD_FIELD_ACCELERATION) + zero;
    const CloudLanes ay = LoadLanes(g, GR_CLOUD_FIELD_ACCELERATION + 1) + zero;
    const CloudLanes az = LoadLanes(g, GR_CLOUD_FIELD_ACCELERATION + 2) + zero;
    CloudLanes vx = LoadLanes(g, GR_CLOUD_FIELD_VELOCITY);
    CloudLanes vy = LoadLanes(g, GR_CLOUD_FIELD_VELOCITY + 1);
    CloudLanes vz = LoadLanes(g, GR_CLOUD_FIELD_VELOCITY + 2);
    const CloudLanes px = LoadLanes(g, GR_CLOUD_FIELD_POSITION) + vx * dt + ax * step.half;
    const CloudLanes py = LoadLanes(g, GR_CLOUD_FIELD_POSITION + 1) + vy * dt + ay * step.half;
    const CloudLanes pz = LoadLanes(g, GR_CLOUD_FIELD_POSITION + 2) + vz * dt + az * step.half;
    vx = vx + ax * dt;
    vy = vy + ay * dt;
    vz = vz + az * dt;
    // Skipping this is not just a saving. Even with a keep of 1 the speed floor inside would slow
    // particles that have no drag.
    if (step.drag) {
        LaneVector dragged = {vx * step.keep, vy * step.keep, vz * step.keep};
        const CloudLaneMask kept = dragged.x * vx + dragged.y * vy + dragged.z * vz >= 1e-4f;
        // The slow path runs only when some lane fell below the floor, and changes only such
        // lanes.
        if (!AllLanes(kept))
            dragged = SlowestLanes(dragged, {vx, vy, vz}, kept);
        vx = dragged.x, vy = dragged.y, vz = dragged.z;
    }
    const CloudLanes sx = LoadLanes(g, GR_CLOUD_FIELD_SCALE_X) + LoadLanes(g, GR_CLOUD_FIELD_SCALE_RATE_X) * dt;
    const CloudLanes sy = LoadLanes(g, GR_CLOUD_FIELD_SCALE_Y) + LoadLanes(g, GR_CLOUD_FIELD_SCALE_RATE_Y) * dt;
    CloudLanes spin = LoadLanes(g, GR_CLOUD_FIELD_ROTATION_SPEED);
    if (step.spinDrag) {
        const CloudLanes w = step.spinKeep * spin;
        spin = w * spin >= 0.0f ? w : zero;
        StoreLanes(g, GR_CLOUD_FIELD_ROTATION_SPEED, spin);
    }
    // Dead lanes are stored as well, which does not matter because their slots are given up right
    // after the call.
    StoreLanes(g, GR_CLOUD_FIELD_SCALE_X, sx);
    StoreLanes(g, GR_CLOUD_FIELD_SCALE_Y, sy);
    StoreLanes(g, GR_CLOUD_FIELD_ROTATION, LoadLanes(g, GR_CLOUD_FIELD_ROTATION) + spin * dt);
    StoreLanes(g, GR_CLOUD_FIELD_POSITION, px);
    StoreLanes(g, GR_CLOUD_FIELD_POSITION + 1, py);
    StoreLanes(g, GR_CLOUD_FIELD_POSITION + 2, pz);
    StoreLanes(g, GR_CLOUD_FIELD_VELOCITY, vx);
    StoreLanes(g, GR_CLOUD_FIELD_VELOCITY + 1, vy);
    StoreLanes(g, GR_CLOUD_FIELD_VELOCITY + 2, vz);
    // Particles in local space never come here, so the world position is the position itself.
    StoreLanes(g, GR_CLOUD_FIELD_WORLD_POSITION, px);
    StoreLanes(g, GR_CLOUD_FIELD_WORLD_POSITION + 1, py);
    StoreLanes(g, GR_CLOUD_FIELD_WORLD_POSITION + 2, pz);
    StoreLanes(g, GR_CLOUD_FIELD_WORLD_VELOCITY, vx + zero);
    StoreLanes(g, GR_CLOUD_FIELD_WORLD_VELOCITY + 1, vy + zero);
    StoreLanes(g, GR_CLOUD_FIELD_WORLD_VELOCITY + 2, vz + zero);
    // The plain dt is enough, since particles aged by the wind are set apart.
    StoreLanes(g, GR_CLOUD_FIELD_REMAINING_LIFE, life - dt);
    // The height tests use the moved z and join the lanes already marked dead by age.
    if (step.killAbove)
        dead |= pz > 0.0f;
    if (step.killBelow)
        dead |= pz <= 0.0f;
    // A dead lane's extent of minus infinity puts its box past every other
    // (low +infinity, high -infinity, or NaN, which the tests pass over).
    const CloudLanes extent = dead ? CloudLanes{-step.inf, -step.inf, -step.inf, -step.inf} : (sx > sy ? sx : sy);
    auto grow = [](CloudLanes* lo, CloudLanes* hi, CloudLanes p, CloudLanes e) {
        const CloudLanes low = p - e, high = p + e;
        *lo = low < *lo ? low : *lo;
        *hi = high > *hi ? high : *hi;
    };
    grow(&box.loX, &box.hiX, px, extent);
    grow(&box.loY, &box.hiY, py, extent);
    grow(&box.loZ, &box.hiZ, pz, extent);
    if (!AnyLane(dead))
        return 0;
    // Lanes 0 and 3 dead give 1 | 8 = 9.
    return (dead[0] ? 1u : 0u) | (dead[1] ? 2u : 0u) | (dead[2] ? 4u : 0u) | (dead[3] ? 8u : 0u);
}

// Grows the bounds by the box of the lanes' boxes, as GrowBounds would
// have by each particle's.
void GrowBoundsByLanes(GrCloudData* data, const LaneBox& box) {
    // The caller must have seen at least one live lane. Otherwise the joined box would be
    // inverted, low at plus infinity and high at minus infinity, and would be marked valid.
    auto less = [](float x, float y) { return y < x ? y : x; };
    auto more = [](float x, float y) { return y > x ? y : x; };
    Coord3f low = {box.loX[0], box.loY[0], box.loZ[0]}, high = {box.hiX[0], box.hiY[0], box.hiZ[0]};
    // A lane position in which no particle lived still holds the starting infinities and loses to
    // the other lanes here.
    for (unsigned lane = 1; lane < GR_CLOUD_LANES; ++lane) {
        low = {less(low.x, box.loX[lane]), less(low.y, box.loY[lane]), less(low.z, box.loZ[lane])};
        high = {more(high.x, box.hiX[lane]), more(high.y, box.hiY[lane]), more(high.z, box.hiZ[lane])};
    }
    GrCloudParams& params = *data->params;
    // The same rule as in GrowBounds: the first box of the step replaces the old one.
    if (!(data->flags & GR_CLOUD_DATA_BOUNDS_VALID)) {
        data->flags |= GR_CLOUD_DATA_BOUNDS_VALID;
        params.boundsMin = low;
        params.boundsMax = high;
        return;
    }
    params.boundsMin = {less(params.boundsMin.x, low.x), less(params.boundsMin.y, low.y), less(params.boundsMin.z, low.z)};
    params.boundsMax = {more(params.boundsMax.x, high.x), more(params.boundsMax.y, high.y), more(params.boundsMax.z, high.z)};
}

// From the last particle down to first, so a particle moved into a killed
// one's slot is never visited twice: whole groups four at a time while the
// emitter takes the plain step, one by one the rest and the groups that
// hold a particle whose flags set it apart.
void UpdateParticles(GrCloudData* data, GrCloudEmitterRecord& emitter, uint32_t first, const GrCloudStepArgs& args,
                     float dt) {
    // One past the next particle to visit. Callers pass a first no larger than the count, so the
    // unsigned i - first below cannot wrap.
    uint32_t i = emitter.particleCount;
    uint32_t apart = 0;
    // Lining up below takes at most three particles, so with eight at least one whole group is
    // left for the four-lane step.
    if (i - first >= 2 * GR_CLOUD_LANES && TakesPlainStep(data, emitter, args, &apart)) {
        // Groups start at multiples of four. With 11 particles, 10, 9 and 8 go one by one, then 4
        // to 7 and 0 to 3 as groups.
        for (; i % GR_CLOUD_LANES; --i) {
            if (!UpdateOne(data, emitter, i - 1, args, dt))
                CloudKill(emitter, i - 1);
        }
        const GrCloudAdvanceRecord& a = *emitter.advance;
        const float k = data->params->drag + a.drag;
        const PlainStep step{dt,
                             0.5f * dt * dt,
                             k != 0.0f,
                             1.0f - k * dt,
                             a.rotationDrag != 0.0f,
                             1.0f - a.rotationDrag * dt,
                             (emitter.emitterFlags & GR_CLOUD_EMITTER_KILL_ABOVE_ZERO) != 0,
                             (emitter.emitterFlags & GR_CLOUD_EMITTER_KILL_AT_OR_BELOW_ZERO) != 0,
                             __builtin_huge_valf()};
        const float inf = step.inf;
        const CloudLanes up = {inf, inf, inf, inf};
        // Starts inverted, so the first live lane replaces both ends.
        LaneBox box{up, up, up, -up, -up, -up};
        bool anyAlive = false;
        float* const groups = emitter.particles.groups;
        for (; i - first >= GR_CLOUD_LANES; i -= GR_CLOUD_LANES) {
            const uint32_t base = i - GR_CLOUD_LANES;
            float* const group = groups + size_t{base / GR_CLOUD_LANES} * GR_CLOUD_GROUP_FLOATS;
            uint32_t flags[GR_CLOUD_LANES];
            // The flags are integers kept among the group's floats; the copy reads their bits
            // without a conversion.
            std::memcpy(flags, group + GR_CLOUD_FIELD_FLAGS * GR_CLOUD_LANES, sizeof flags);
            // One particle set apart sends its whole group through UpdateOne, which grows the
            // bounds directly instead of through box.
            if ((flags[0] | flags[1] | flags[2] | flags[3]) & apart) {
                for (unsigned lane = GR_CLOUD_LANES; lane-- > 0;)
                    if (!UpdateOne(data, emitter, base + lane, args, dt))
                        CloudKill(emitter, base + lane);
                continue;
            }
            const unsigned dead = StepGroup(group, step, box);
            // At least one survivor makes the box worth using; 0xF means all four died.
            anyAlive |= dead != 0xF;
            // Highest lane first, as CloudKill requires. Of four particles with lanes 1 and 3
            // dead, killing 1 first would move the dead 3 into slot 1 and leave it there as alive.
            for (unsigned lane = GR_CLOUD_LANES; lane-- > 0;)
                if (dead >> lane & 1)
                    CloudKill(emitter, base + lane);
        }
        if (anyAlive)
            GrowBoundsByLanes(data, box);
    }
    // Takes what the groups left, or all particles when the plain step was not possible. The test
    // comes before the decrement, so a first of 0 ends the loop without a wrapped index being
    // used.
    for (; i-- > first;) {
        if (!UpdateOne(data, emitter, i, args, dt))
            CloudKill(emitter, i);
    }
}

// Keeps the motion history of an emitter that spawns nothing. Without it the first spawn after a
// restart would measure its velocity and path from where the emitter had been when it stopped. dt
// must not be zero.
void TrackInactive(GrCloudEmitterRecord& emitter, float dt) {
    GrCloudAdvanceRecord& a = *emitter.advance;
    a.position = GrCloudTranslation(emitter.world);
    a.velocity = (a.position - a.previousPosition) * (1.0f / dt);
    a.previousPosition = a.position;
    a.previousVelocity = a.velocity;
}

// The radial term of the distance pairs.
Coord3f RadialTerm(const Coord3f& p, const GrCloudRange& speed, const GrCloudRange& range) {
    // The offset's length serves both to choose the speed and to normalise the offset. A point at
    // the centre has no direction and gets no term.
    const float distance = GrCloudLength(p);
    if (!PairSet(speed) || distance == 0.0f)
        return {0, 0, 0};
    const float t = RangeFactor(distance, range.base, range.base + range.range);
    // With speed base 10 and range 20 over distances 0 to 4, a point at distance 2 has t = 0.5 and
    // gets 20 units away from the centre. A negative speed pulls inwards.
    return p * ((speed.base + t * speed.range) / distance);
}

// Needs four pairs: the first three draw a direction, of which only the proportions count, and the
// fourth its length.
Coord3f DrawDirection(const GrCloudRange* axes) {
    return GrCloudNormalized({CloudDraw(axes[0]), CloudDraw(axes[1]), CloudDraw(axes[2])}) * CloudDraw(axes[3]);
}

// Values worked out once per emitter and step and shared by all particles spawned in it.
struct SpawnFrame {
    Coord3f position, velocity;
    float scale;
    // Already in the space the particles live in: the emitter's for local-space ones, the world
    // otherwise. SpawnOne adds them without a further transform.
    Coord3f cloudAcceleration, cloudVelocity, inherited;
    bool subFrame;
    float dt;
};

// The shape's offset; false for a shape number that has none.
bool ShapeOffset(const GrCloudEmitterRecord& emitter, const GrCloudStepArgs& args, const Coord3f& base, Coord3f* out) {
    // Works in emitter space, starting from base. The two numbers of the radius pair mean
    // different things from shape to shape, and an unset pair leaves the point at base, except for
    // the bone shapes.
    const GrCloudAdvanceRecord& a = *emitter.advance;
    const GrCloudRange& radius = a.spawnRadius;
    const bool set = PairSet(radius);
    const float rb = radius.base, full = radius.base + radius.range;
    CRandom& random = *args.random;
    Coord3f p = base;
    switch (a.spawnShape) {
    case GR_CLOUD_SPAWN_COLUMN:
        if (set) {
            // The column hangs down from the base by up to base + range, on a circle whose radius
            // is the base alone.
            p.z -= random.NextFloat() * full;
            const float theta = random.NextFloat() * 6.2831855f;
            p.x += rb * std::cos(theta);
            p.y += rb * std::sin(theta);
        }
        break;
    case GR_CLOUD_SPAWN_DISC:
        if (set) {
            const float theta = random.NextFloat() * 3.1415927f * 2.0f;
            const float rho = CloudDraw(radius);
            p.x += rho * std::cos(theta);
            p.y += rho * std::sin(theta);
        }
        break;
    case GR_CLOUD_SPAWN_CYLINDER:
        if (set) {
            // The cylinder runs along positive x for up to base + range; its round section in y
            // and z has the base as radius.
            p.x += random.NextFloat() * full;
            const Coord2f disc = UnitDisc(random);
            p.y += rb * disc.x;
            p.z += rb * disc.y;
        }
        break;
    case GR_CLOUD_SPAWN_RECT:
        if (set) {
            // Half sizes: base 2 and range 3 give x within 5 and y within 2 of the centre.
            p.x += (2.0f * random.NextFloat() - 1.0f) * full;
            p.y += (2.0f * random.NextFloat() - 1.0f) * rb;
        }
        break;
    case GR_CLOUD_SPAWN_BONES:
    case GR_CLOUD_SPAWN_ATTACHED_BONES:
        // Without segments the particle stays at base. The check also keeps count - 1 from
        // wrapping.
        if (args.bones && args.bones->count) {
            const GrCloudBoneSegment& s = args.bones->segments[random.Range(0, args.bones->count - 1)];
            const float u = random.NextFloat();
            // Replaces base instead of adding to it. The inverse transform brings the point on the
            // segment into emitter space, as SpawnOne expects of all shapes.
            p = MathTransformPoint(emitter.inverse, s.start + (s.end - s.start) * u);
            if (set)
                p = p + ShellPoint(radius);
        }
        break;
    case GR_CLOUD_SPAWN_SPHERE:
        if (set)
            p = p + ShellPoint(radius);
        break;
    default:
        return false;
    }
    *out = p;
    return true;
}

// One new particle at the event moment f of the step; false when the
// shape has no case (no further spawning this step).
bool SpawnOne(GrCloudData* data, GrCloudEmitterRecord& emitter, const GrCloudStepArgs& args, const SpawnFrame& frame,
              float f) {
    GrCloudAdvanceRecord& a = *emitter.advance;
    const float life = CloudDraw(a.lifetime);
    // At this moment spawnTimer holds the time since the event. A particle that would already be
    // dead is skipped, and true lets the spawning go on.
    if (a.spawnTimer > life)
        return true;
    ASSERTMSG(emitter.particleCount < a.maxParticleCount, "emitter.particleCount < advance.maxParticleCount");
    // Takes the slot at once; each later way out must fill it or give it back.
    const uint32_t index = emitter.particleCount++;
    GrCloudParticle p;
    std::memset(&p, 0, sizeof p);
    p.lifetime = p.remainingLife = life * a.ageScale;
    // Raised to the longest life spawned, while GrCloudStep counts it down.
    data->params->timeRemaining = std::fmax(data->params->timeRemaining, p.lifetime);
    p.flags = emitter.particleFlags;
    p.randomByte = static_cast<uint8_t>(args.random->Next());
    Coord3f base = {0, 0, 0};
    if (frame.subFrame) {
        // Where the emitter was at the event, on a smooth curve between the last step's position
        // and this one.
        const Coord3f path = Hermite(a.previousPosition, frame.position, a.previousVelocity * frame.dt,
                                     frame.velocity * frame.dt, f);
        // Stored as an offset from the present position, because the emitter's present matrix is
        // applied to it further down.
        base = MathTransformVector(emitter.inverse, path - frame.position);
    }
    Coord3f at;
    if (!ShapeOffset(emitter, args, base, &at)) {
        // A shape number past the table (logged when the emitter was set).
        --emitter.particleCount;
        return false;
    }
    Coord3f accel = DrawDirection(a.accelerationDraw) + RadialTerm(at, a.accelerationDistSpeed, a.accelerationDistRange);
    Coord3f velocity = {0, 0, 0};
    bool anyDirection = false;
    // Looks at the three direction pairs only: a length in the fourth pair without a direction
    // gives no velocity.
    for (unsigned i = 0; i < 3; ++i)
        anyDirection |= PairSet(a.velocityDraw[i]);
    if (anyDirection)
        velocity = DrawDirection(a.velocityDraw);
    velocity = velocity + RadialTerm(at, a.velocityDistSpeed, a.velocityDistRange);
    p.rotation = CloudDraw(a.rotationInitial);
    p.rotationSpeed = CloudDraw(a.rotationChange);
    // Turns the spin round in about half of the particles.
    if (p.flags & GR_CLOUD_PARTICLE_RANDOM_SPIN)
        p.rotationSpeed *= args.random->NextFloat() >= 0.5f ? 1.0f : -1.0f;
    p.scaleX = CloudDraw(a.scaleInitial[0]);
    p.scaleRateX = CloudDraw(a.scaleChange[0]);
    // Copies the x draws, as drawing y separately would give a different size.
    if (p.flags & GR_CLOUD_PARTICLE_UNIFORM_SCALE) {
        p.scaleY = p.scaleX;
        p.scaleRateY = p.scaleRateX;
    } else {
        p.scaleY = CloudDraw(a.scaleInitial[1]);
        p.scaleRateY = CloudDraw(a.scaleChange[1]);
    }
    // Local-space particles stay in emitter space and get their world position on each update. The
    // others are placed in the world once, so the emitter's scale must be worked into their size
    // here.
    if (p.flags & GR_CLOUD_PARTICLE_LOCAL_SPACE) {
        p.position = at;
        p.acceleration = accel + frame.cloudAcceleration;
        p.velocity = velocity + frame.cloudVelocity + frame.inherited;
    } else {
        p.position = MathTransformPoint(emitter.world, at);
        p.velocity = MathTransformVector(emitter.world, velocity) + frame.cloudVelocity + frame.inherited;
        p.acceleration = MathTransformVector(emitter.world, accel) + frame.cloudAcceleration;
        p.scaleX *= frame.scale;
        p.scaleY *= frame.scale;
        p.scaleRateX *= frame.scale;
        p.scaleRateY *= frame.scale;
    }
    emitter.particles.Set(index, p);
    // The particle must be stored first, because this reads it back from its record. It ages the
    // new particle by the time since its event, which spreads one step's particles as if each had
    // started on time. It also fills the world fields and the bounds, and may kill the particle
    // again.
    UpdateParticles(data, emitter, index, args, a.spawnTimer);
    return true;
}

void SpawnParticles(GrCloudData* data, GrCloudEmitterRecord& emitter, const GrCloudStepArgs& args) {
    GrCloudAdvanceRecord& a = *emitter.advance;
    const float dt = args.dt;
    SpawnFrame frame{};
    frame.dt = dt;
    frame.position = GrCloudTranslation(emitter.world);
    frame.velocity = (frame.position - a.previousPosition) * (1.0f / dt);
    frame.scale = GrCloudRowLength(emitter.world);
    const bool local = emitter.particleFlags & GR_CLOUD_PARTICLE_LOCAL_SPACE;
    // The cloud's motion is scaled like the emitter, then turned into emitter space for local
    // particles.
    if (!(emitter.particleFlags & GR_CLOUD_PARTICLE_NO_CLOUD_MOTION)) {
        frame.cloudAcceleration = data->params->acceleration * frame.scale;
        frame.cloudVelocity = data->params->velocity * frame.scale;
        if (local) {
            frame.cloudAcceleration = MathTransformVector(emitter.inverse, frame.cloudAcceleration);
            frame.cloudVelocity = MathTransformVector(emitter.inverse, frame.cloudVelocity);
        }
    }
    // Drawn once per step, so all particles of the step inherit the same share of the emitter's
    // velocity.
    if (PairSet(a.velocityInherit)) {
        frame.inherited = frame.velocity * CloudDraw(a.velocityInherit);
        if (local)
            frame.inherited = MathTransformVector(emitter.inverse, frame.inherited);
    }
    const bool burst = emitter.emitterFlags & GR_CLOUD_EMITTER_BURST;
    // Local-space particles travel with the emitter and a burst happens in one place, so neither
    // is spread along the path.
    frame.subFrame = !local && !burst;

    // The time the spawn timer advances by, which emission by speed or wind stretches or shrinks.
    float d = dt;
    if (emitter.emitterFlags & (GR_CLOUD_EMITTER_SPEED_EMISSION | GR_CLOUD_EMITTER_WIND_EMISSION)) {
        float v = 0;
        if (emitter.emitterFlags & GR_CLOUD_EMITTER_SPEED_EMISSION)
            v = GrCloudLength(frame.position - a.previousPosition) / dt;
        if (emitter.emitterFlags & GR_CLOUD_EMITTER_WIND_EMISSION)
            v += args.windSpeed;
        // With speeds 0 to 100 and emission 1 to 3, a speed of 50 gives a factor of 2, so events
        // come twice as often.
        const float t = RangeFactor(v, a.spawnWindSpeed.minimum, a.spawnWindSpeed.maximum);
        d = (a.spawnWindEmit.minimum + t * (a.spawnWindEmit.maximum - a.spawnWindEmit.minimum)) * dt;
    }
    // Written as a negation so that NaN also leaves here.
    if (!(d >= 1e-6f))
        return;
    const float period = a.spawnPeriod;
    const float timer0 = a.spawnTimer;
    const bool early = d < period;
    a.spawnTimer += d;
    // Drops surplus whole periods but keeps the remainder, so the rhythm of later events is not
    // shifted.
    if (a.spawnTimer > period * MAX_EVENTS_PER_STEP)
        a.spawnTimer = period * MAX_EVENTS_PER_STEP + std::fmod(a.spawnTimer, period);
    // A burst needs both a pending request and an emitter whose earlier particles are all gone.
    const bool allowed = !burst || ((emitter.state & GR_CLOUD_EMITTER_BURST_PENDING) && !emitter.particleCount);
    if (period > 0 && allowed) {
        if (emitter.state & GR_CLOUD_EMITTER_BURST_PENDING) {
            // Setting the timer to one period gives one event with no time left over, so the
            // burst's particles start at age zero.
            a.spawnTimer = period;
            emitter.state &= ~GR_CLOUD_EMITTER_BURST_PENDING;
        }
        bool spawning = true;
        uint32_t attempts = 0;
        while (spawning && a.spawnTimer >= period) {
            if (++attempts > MAX_SPAWN_ATTEMPTS) {
                // Drops the events still due but keeps the part of a period, so the next step does
                // not begin with the backlog.
                a.spawnTimer = std::fmod(a.spawnTimer, period);
                break;
            }
            // Must come before SpawnOne, which reads the rest as the time since the event. With
            // period 0.1, timer 0.05 and a step of 0.3 the timer reaches 0.35, and the three
            // events lie 0.25, 0.15 and 0.05 before the step's end.
            a.spawnTimer -= period;
            if (args.random->NextFloat() > a.spawnProbability)
                continue;
            if (emitter.particleCount >= a.maxParticleCount)
                break;
            // The event's place in the step, from 0 to 1. For a timer of 0.08, period 0.1 and step
            // 0.04 it is 0.02 / 0.04 = 0.5.
            const float f = early ? (period - timer0) / d : (d - a.spawnTimer) / d;
            // A drawn size of 2.7 gives two particles; one below 1 gives none, although the event
            // is spent.
            const uint32_t n = GrCloudFloor(CloudDraw(a.spawnGroupSize));
            for (uint32_t i = 0; i < n && emitter.particleCount < a.maxParticleCount; ++i) {
                // Particles count as attempts like events do, so large groups cannot get round the
                // limit. Clearing spawning ends the outer loop as well.
                if (++attempts > MAX_SPAWN_ATTEMPTS || !SpawnOne(data, emitter, args, frame, f)) {
                    spawning = false;
                    break;
                }
            }
        }
    }
    // Written after the spawning, since SpawnOne still needs the old values for its path.
    a.previousPosition = frame.position;
    a.previousVelocity = frame.velocity;
}

}  // namespace

void GrCloudStep(GrCloudData* data, const GrCloudStepArgs& args) {
    GrCloudParams& params = *data->params;
    // The box is built anew in each step; if nothing lives, the flag stays clear.
    data->flags &= static_cast<uint16_t>(~GR_CLOUD_DATA_BOUNDS_VALID);
    // Counted down before the emitters run, so that new particles can raise it again.
    params.timeRemaining = std::fmax(0.0f, params.timeRemaining - args.dt);
    uint32_t total = 0;
    for (uint32_t n = 0; n < data->emitterCount; ++n) {
        GrCloudEmitterRecord& emitter = data->emitters[args.lastFirst ? data->emitterCount - 1 - n : n];
        // Old particles go first. New ones have already been aged by their own share of the step
        // in SpawnOne and must not be moved by the full dt too.
        UpdateParticles(data, emitter, 0, args, args.dt);
        if (emitter.state & GR_CLOUD_EMITTER_INACTIVE)
            TrackInactive(emitter, args.dt);
        else
            SpawnParticles(data, emitter, args);
        total += emitter.particleCount;
    }
    ASSERTMSG(total <= GR_CLOUD_MAX_PARTICLES, "total <= GR_CLOUD_MAX_PARTICLES");
    data->particleTotal = static_cast<uint16_t>(total);
}

static void ApplyBounds(GrCloud* cloud) {
    const GrCloudData* data = cloud->m_cloudData;
    // A clear flag means that no particle added to the box, and the cloud then has no bounds.
    if (data->flags & GR_CLOUD_DATA_BOUNDS_VALID) {
        const float lo[4] = {data->params->boundsMin.x, data->params->boundsMin.y, data->params->boundsMin.z, 0};
        const float hi[4] = {data->params->boundsMax.x, data->params->boundsMax.y, data->params->boundsMax.z, 0};
        GrDynasetSetBoundsMinMax(cloud, lo, hi, true);
    } else {
        GrDynasetClearBounds(cloud);
    }
}

// Returns whether particles are alive. On the caller's thread the answer includes this step; with
// a job it is that of the step before.
bool GrCloudAdvance(GrCloud* cloud, GrScene* scene, float dt, const Coord3f& windDir, float windSpeed,
                    uint32_t obstacleCount, IGrObstacle* const* obstacles, GrCloudBoneCallback boneCallback,
                    void* user) {
    GrCloudData* data = GrCloudGetData(cloud);  // checks the cloud and joins its job
    CloudGlobals& globals = CloudState();
    if (!globals.enabled) {
        for (uint32_t i = 0; i < data->emitterCount; ++i)
            data->emitters[i].particleCount = 0;
        data->particleTotal = 0;
        return false;
    }
    // A zero, negative or NaN step leaves the particles alone and only reports the count. The step
    // divides by dt, so zero must not get through.
    if (dt != 0.0f && dt > 0.0f) {
        GrCloudBoneBuffer bones{};
        if (data->flags & (GR_CLOUD_DATA_WANT_BONES | GR_CLOUD_DATA_WANT_ATTACHED_BONES)) {
            // Without a callback the buffer stays empty and the bone shapes spawn at the emitter.
            // The request flags are cleared either way.
            if (boneCallback)
                boneCallback(user, (data->flags & GR_CLOUD_DATA_WANT_ATTACHED_BONES) != 0, &bones);
            data->flags &= static_cast<uint16_t>(~(GR_CLOUD_DATA_WANT_BONES | GR_CLOUD_DATA_WANT_ATTACHED_BONES));
        }
        GrCloudObstacleBuffer buffer{};
        if (data->params->obstacleSources)
            GrCloudBuildObstacleBuffer(cloud, scene, obstacles, obstacleCount, &buffer);
        if (globals.onCallerThread || !GrCloudJobsAvailable()) {
            // CloudDraw and the vector draws use the thread's generator, so seeding it from the
            // cloud ties them to the cloud's own sequence.
            ThreadRandomSeed(cloud->m_random.Next());
            CCriticalSectionScope scope(cloud->Lock());
            data->flags |= GR_CLOUD_DATA_ADVANCED;
            const GrCloudStepArgs args{dt, windDir, windSpeed, &buffer, &bones, &cloud->m_random, true, false};
            GrCloudStep(data, args);
            ApplyBounds(cloud);
            // This branch frees both buffers itself; the other passes them on with the job and
            // must not free them.
            MEM_FREE(bones.segments);
            MEM_FREE(buffer.buffer);
        } else {
            // The new box is not known yet, so the cloud gets the one from the last finished step,
            // before the job can change the data.
            ApplyBounds(cloud);
            data->flags &= static_cast<uint16_t>(~GR_CLOUD_DATA_BOUNDS_VALID);
            // From the submission on the data is the job's, which may already
            // run: the answer is the step before, read first.
            const uint32_t previousTotal = data->particleTotal;
            GrCloudWinSubmitJob(data, windDir, dt, windSpeed, buffer, bones, &cloud->Lock(), cloud->m_random.Next());
            // Tells later calls that a job must be joined before the data is used.
            cloud->m_jobPending = true;
            GrPerfAddCounter(GR_COUNTER_CLOUD_PARTICLES, previousTotal);
            return previousTotal != 0;
        }
    }
    GrPerfAddCounter(GR_COUNTER_CLOUD_PARTICLES, data->particleTotal);
    return data->particleTotal != 0;
}

void GrCloudSetEnabled(bool enabled) { CloudState().enabled = enabled; }
// Passing false only permits jobs: when none are available the step still runs on the caller's
// thread.
void GrCloudSetAdvanceOnCallerThread(bool onCaller) { CloudState().onCallerThread = onCaller; }

void GrCloudTickTurbulenceTime() {
    CloudGlobals& globals = CloudState();
    const uint32_t now = TimeGetMs();
    // The clock runs in tenths of a second, so 250 ms add 2.5. The unsigned difference stays right
    // when the counter wraps: from 4294967290 to 10 is 16 ms.
    if (globals.havePrevious)
        globals.turbulenceTime += static_cast<float>(now - globals.previousMs) / 100.0f;
    globals.previousMs = now;
    globals.havePrevious = true;
}

// UpdateParticle reads this for each particle with turbulence, so all clouds sample the field by
// the same clock.
float GrCloudTurbulenceTime() { return CloudState().turbulenceTime; }

