// Particles against obstacles: the records every advance copies from the
// cloud's own list, the caller's and the scene's, and the plane and sphere
// responses.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/Cloud/GrCloudMath.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

// Gathers obstacle records into one flat buffer, then moves, redirects or kills the particles that
// meet them. GrCloudBuildObstacleBuffer copies the records in a fixed order, cloud, caller, scene,
// and GrCloudCollideParticle finds its groups by the counts stored beside them, so the two must
// change together. A particle goes through the records in world space, and GrCloudCollideObstacle
// converts it to the obstacle's own space, where the plane is z = 0 and the sphere is centred on
// the origin. The result of one response feeds the next obstacle, and a false result, meaning
// death, ends the walk at once.
constexpr uint32_t SCENE_QUERY_MAX = 32;

// The scene's obstacle entries whose mask meets the enabled emitters' affinities.
bool KeepObstacle(void* user, void* object) {
    const uint32_t affinity = *static_cast<const uint32_t*>(user);
    return (static_cast<IGrObstacle*>(object)->GetMask() & affinity) != 0;
}

// Zero means that no scene obstacle could pass KeepObstacle, so the scene query is then skipped.
uint32_t EnabledAffinity(const GrCloudData* data) {
    uint32_t affinity = 0;
    for (uint32_t i = 0; i < data->emitterCount; ++i) {
        if (!(data->emitters[i].emitterFlags & GR_CLOUD_EMITTER_DISABLED))
            affinity |= data->emitters[i].affinity;
    }
    return affinity;
}

// Scales the velocity by 1 - friction * dt: friction 0.5 over dt 0.1 leaves 95% of it. Friction 4
// over dt 0.5 gives a factor of -1; the negative dot product catches that and stops the particle
// instead of reversing it.
void Friction(float friction, float dt, Coord3f* v) {
    if (friction == 0.0f)
        return;
    const Coord3f slowed = *v * (1.0f - friction * dt);
    *v = MathDot(slowed, *v) < 0 ? Coord3f{0, 0, 0} : slowed;
}

// True while remainingLife has not dropped below lifetime. The push-out speeds skip such
// particles, so one spawned inside an obstacle is not flung out of it.
bool IsNew(const GrCloudParticle& particle) { return !(particle.remainingLife < particle.lifetime); }

// In obstacle space z > 0 is behind the plane. A particle that began the step behind it is
// projected straight back; one that crossed during the step returns to the crossing point. p, v
// and o change in place, and false comes from the DIE response alone.
bool CollidePlane(float dt, const GrObstacleRecord& r, GrCloudParticle* particle, Coord3f& p, Coord3f& v, Coord3f& o,
                  const Coord3f& w) {
    if (p.z <= 0 || std::fabs(p.x) > r.halfWidth || std::fabs(p.y) > r.halfLength)
        return true;
    float travel, depth;
    Coord3f contact;
    if (o.z > 0) {
        const float h = MathTransformPoint(r.toObstacle, r.reference).z;
        const float t = h * 1.1f + 1.0f;
        // A step with both ends deeper than t is left alone. A reference height of 10 gives t =
        // 12, so a move from 13 to 14 passes, while one from 13 to 11 is brought back to the
        // plane.
        if ((p.z > t && o.z > t) || r.response == GR_OBSTACLE_NONE)
            return true;
        travel = GrCloudLength(p - o);
        depth = p.z;
        contact = {p.x, p.y, 0};
    } else {
        // f is the share of the step that lies past the plane. From o.z = -3 to p.z = 1 it is
        // 0.25, so the contact takes a quarter of o and three quarters of p, which puts z at 0.
        // The velocity is blended with the same weights. Here p.z > 0 and o.z <= 0, so the divisor
        // is positive.
        const float f = p.z / (p.z - o.z);
        contact = {o.x * f + p.x * (1 - f), o.y * f + p.y * (1 - f), 0};
        v = w * f + v * (1 - f);
        travel = GrCloudLength(p - contact);
        // Zero depth keeps the push-out below for particles that were already behind the plane.
        depth = 0;
    }
    o = contact;
    p = contact;
    switch (r.response) {
    case GR_OBSTACLE_BOUNCE:
        v.z = -std::fabs(v.z);
        break;
    case GR_OBSTACLE_DIE:
        return false;
    case GR_OBSTACLE_STOP:
        v.z = 0;
        break;
    case GR_OBSTACLE_FREEZE:
        particle->flags |= GR_CLOUD_PARTICLE_FROZEN;
        break;
    default:
        break;
    }
    // Spends the distance left after the contact along the new velocity, so a bounce keeps the
    // length of its step. A frozen particle stays at the contact.
    if (r.response != GR_OBSTACLE_FREEZE && travel != 0.0f)
        p = contact + GrCloudNormalized(v) * travel;
    // Adds the forward speed that covers the depth in five steps: depth 2 at dt 0.1 gives 2 / 0.5
    // = 4.
    if (depth != 0.0f && !IsNew(*particle) && !(r.flags & GR_OBSTACLE_FLAG_NO_PUSH_OUT))
        v.z -= depth / (dt * 5.0f);
    Friction(r.friction, dt, &v);
    return true;
}

bool CollideSphere(float dt, const GrObstacleRecord& r, GrCloudParticle* particle, Coord3f& p, Coord3f& v, Coord3f& o) {
    const float radius = r.radius;
    const float dd = MathDot(p, p);
    // Comparing squares spares the misses a square root. A point exactly on the surface counts as
    // outside.
    if (dd >= radius * radius)
        return r.response != GR_OBSTACLE_DIE_OUTSIDE;
    if (r.response == GR_OBSTACLE_DIE)
        return false;
    float d = std::sqrt(dd);
    // A particle at the very centre has no direction to the surface: it
    // leaves along +z.
    Coord3f dir = d > 0 ? p * (1.0f / d) : Coord3f{0, 0, 1};
    if (d <= 0)
        d = 0;
    // Reaches from p to the surface: p = (0, 0, 3) in a radius of 5 gives (0, 0, 2).
    const Coord3f push = dir * (radius - d);
    // The radial force below scales with q, which is the position unless a response replaces it
    // with the push.
    Coord3f q = p;
    const bool wasInside = MathDot(o, o) < radius * radius;
    switch (r.response) {
    case GR_OBSTACLE_BOUNCE: {
        q = push;
        const Coord3f surface = p + q;
        const Coord3f n = GrCloudNormalized(surface);
        // Mirrors the velocity along the normal: (1, 0, -3) with n = (0, 0, 1) becomes (1, 0, 3).
        v = v - n * (2.0f * MathDot(v, n));
        p = o = surface;
        if (wasInside && !IsNew(*particle) && !(r.flags & GR_OBSTACLE_FLAG_NO_PUSH_OUT))
            v = v + q * (1.0f / (dt * 5.0f));
        break;
    }
    case GR_OBSTACLE_FREEZE:
        particle->flags |= GR_CLOUD_PARTICLE_FROZEN;
        [[fallthrough]];
    case GR_OBSTACLE_STOP:
        q = push;
        p = o = p + q;
        break;
    case GR_OBSTACLE_ATTRACT: {
        // The steering weight is the larger of the age fraction and the distance fraction. At
        // distance 4 in a radius of 5, a quarter through its life, it is 0.8. The velocity steered
        // to is the one that reaches the centre as life ends: distance 4 with 2 left means speed
        // 2.
        const float a = std::fmax(1.0f - particle->remainingLife / particle->lifetime, std::fmin(d / radius, 1.0f));
        const float life = particle->remainingLife > 1e-6f ? particle->remainingLife : 1e-6f;
        v = v + (p * (-1.0f / life) - v) * a;
        break;
    }
    default:
        break;
    }
    // A positive force pulls inward, because q points outward. With q = p the change is
    // radialForce * dt at whatever distance.
    if (r.radialForce != 0.0f && d > 0)
        v = v - q * (r.radialForce / d * dt);
    Friction(r.friction, dt, &v);
    return true;
}

}  // namespace

void GrCloudBuildObstacleBuffer(GrCloud* cloud, GrScene* scene, IGrObstacle* const* caller, uint32_t callerCount,
                                GrCloudObstacleBuffer* out) {
    ASSERTMSG(out, "obstacleBuffer");
    const GrCloudData* data = cloud->m_cloudData;
    const uint32_t sources = data->params->obstacleSources;
    void* found[SCENE_QUERY_MAX];
    uint32_t sceneCount = 0;
    // The cloud's bounds go to the scene as they are, which suits just a cloud that lives in world
    // space.
    if ((sources & GR_CLOUD_OBSTACLES_SCENE) && scene && cloud->IsWorldSpace()) {
        uint32_t affinity = EnabledAffinity(data);
        const float* c = cloud->BoundsCenter();
        const float* h = cloud->BoundsHalfExtents();
        const Coord3f lo = {c[0] - h[0], c[1] - h[1], c[2] - h[2]};
        const Coord3f hi = {c[0] + h[0], c[1] + h[1], c[2] + h[2]};
        if (affinity)
            sceneCount = GrSceneQueryObjects(scene, &lo, &hi, found, SCENE_QUERY_MAX, 1, &KeepObstacle, &affinity);
    }
    out->sceneCount = sceneCount;
    out->callerCount = (sources & GR_CLOUD_OBSTACLES_CALLER) && caller ? callerCount : 0;
    out->cloudCount = (sources & GR_CLOUD_OBSTACLES_CLOUD) ? cloud->m_obstacles.Count() : 0;
    out->obstacleCount = out->sceneCount + out->callerCount + out->cloudCount;
    // With no obstacles the buffer pointer stays untouched, so readers must check the count first.
    if (!out->obstacleCount)
        return;
    ASSERTMSG(!out->buffer, "obstacleBuffer->buffer == NULL");
    out->buffer = static_cast<GrObstacleRecord*>(
        MEM_ALLOC(sizeof(GrObstacleRecord) * out->obstacleCount, MemCategoryGetGrCloud()));
    GrObstacleRecord* at = out->buffer;
    for (uint32_t i = 0; i < out->cloudCount; ++i)
        *at++ = cloud->m_obstacles[i]->GetRecord();
    for (uint32_t i = 0; i < out->callerCount; ++i)
        *at++ = caller[i]->GetRecord();
    for (uint32_t i = 0; i < out->sceneCount; ++i)
        *at++ = static_cast<IGrObstacle*>(found[i])->GetRecord();
    ASSERTMSG(at == out->buffer + out->obstacleCount, "currObstacle == (obstacleBuffer->buffer + obstacleBuffer->obstacleCount)");
}

bool GrCloudCollideObstacle(float dt, const GrObstacleRecord& record, GrCloudParticle* particle, Coord3f* position,
                            Coord3f* velocity, Coord3f* oldPosition, Coord3f* oldVelocity) {
    // Positions use the full matrix and velocities its vector part. A miss also makes the round
    // trip, so toWorld has to invert toObstacle. On death the four outputs keep their values.
    Coord3f p = MathTransformPoint(record.toObstacle, *position);
    Coord3f v = MathTransformVector(record.toObstacle, *velocity);
    Coord3f o = MathTransformPoint(record.toObstacle, *oldPosition);
    Coord3f w = MathTransformVector(record.toObstacle, *oldVelocity);
    bool alive = true;
    if (record.shape == GR_OBSTACLE_SHAPE_PLANE)
        alive = CollidePlane(dt, record, particle, p, v, o, w);
    else if (record.shape == GR_OBSTACLE_SHAPE_SPHERE)
        alive = CollideSphere(dt, record, particle, p, v, o);
    else
        return true;
    if (!alive)
        return false;
    *position = MathTransformPoint(record.toWorld, p);
    *velocity = MathTransformVector(record.toWorld, v);
    *oldPosition = MathTransformPoint(record.toWorld, o);
    *oldVelocity = MathTransformVector(record.toWorld, w);
    return true;
}

bool GrCloudCollideParticle(GrCloudParticle* particle, float dt, Coord3f* oldPosition, Coord3f* oldVelocity,
                            const GrCloudObstacleBuffer& obstacles, const GrCloudEmitterRecord& emitter) {
    if (!obstacles.obstacleCount)
        return true;
    const bool local = particle->flags & GR_CLOUD_PARTICLE_LOCAL_SPACE;
    Coord3f p = particle->position, v = particle->velocity;
    if (local) {
        p = MathTransformPoint(emitter.world, p);
        *oldPosition = MathTransformPoint(emitter.world, *oldPosition);
        v = MathTransformVector(emitter.world, v);
        *oldVelocity = MathTransformVector(emitter.world, *oldVelocity);
    }
    struct Group {
        uint32_t flag, first, count;
    };
    // Counts of 2, 3 and 4 give the groups starts of 0, 2 and 5.
    const Group groups[3] = {
        {GR_CLOUD_PARTICLE_COLLIDE_CLOUD, 0, obstacles.cloudCount},
        {GR_CLOUD_PARTICLE_COLLIDE_CALLER, obstacles.cloudCount, obstacles.callerCount},
        {GR_CLOUD_PARTICLE_COLLIDE_SCENE, obstacles.cloudCount + obstacles.callerCount, obstacles.sceneCount},
    };
    for (const Group& group : groups) {
        if (!(particle->flags & group.flag))
            continue;
        for (uint32_t i = group.first; i < group.first + group.count; ++i) {
            const GrObstacleRecord& record = obstacles.buffer[i];
            // An emitter with zero affinity meets records of whatever mask.
            if ((emitter.affinity && !(emitter.affinity & record.mask)) || (record.flags & GR_OBSTACLE_FLAG_DISABLED))
                continue;
            if (!GrCloudCollideObstacle(dt, record, particle, &p, &v, oldPosition, oldVelocity))
                return false;
        }
    }
    // Position and velocity alone go back to emitter space; the caller's old pair was converted in
    // place and stays in world space.
    if (local) {
        p = MathTransformPoint(emitter.inverse, p);
        v = MathTransformVector(emitter.inverse, v);
    }
    particle->position = p;
    particle->velocity = v;
    return true;
}
