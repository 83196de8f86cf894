// Particles against planes and spheres, and the obstacle buffer's sources,
// order, masks and disabled records.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/Cloud/GrCloudTestSupport.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"

namespace {

// The render extras' obstacle object is not built yet: a counted record.
class CFakeObstacle final : public IGrObstacle {
public:
    // The record is copied in, and a test may go on editing m_record afterwards, because GetRecord
    // hands out a reference to that same copy.
    explicit CFakeObstacle(const GrObstacleRecord& record) : m_record(record) {}
    // Counts down without deleting, since the tests keep these objects on the stack. The count
    // starts at 1 for the test's own hold, so a user that balances its calls brings it back to 1.
    void Release() override { --m_refs; }
    void AddRef() override { ++m_refs; }
    uint32_t GetMask() const override { return m_record.mask; }
    const GrObstacleRecord& GetRecord() const override { return m_record; }
    GrObstacleRecord m_record;
    int m_refs = 1;
};

// Both transforms are the identity, so world and obstacle coordinates agree and the tests can
// write positions directly in the obstacle's space. One record serves both shapes: the plane reads
// as a rectangle reaching 10 to each side, the sphere as radius 10. Flags start at zero.
GrObstacleRecord Record(uint32_t shape, uint32_t response) {
    GrObstacleRecord r{};
    r.shape = shape;
    r.response = response;
    r.halfWidth = r.halfLength = 10;
    r.radius = 10;
    r.mask = 1;
    r.toWorld.SetIdentity();
    r.toObstacle.SetIdentity();
    return r;
}

// The defaults put the particle halfway through its life. Passing a remaining life equal to the
// lifetime makes it count as spawned in this step, which switches off the push-out.
GrCloudParticle Particle(float lifetime = 2, float remaining = 1) {
    GrCloudParticle p{};
    p.lifetime = lifetime;
    p.remainingLife = remaining;
    return p;
}

// The field order matters to the brace lists below: the end of the step comes first, then its
// start.
struct Motion {
    Coord3f position, velocity, oldPosition, oldVelocity;
};

// Returns whether the particle survives. The step's results are written back into m, so a Motion
// must be built anew for each call that is to start from known values.
bool Collide(const GrObstacleRecord& r, GrCloudParticle* p, Motion* m, float dt = 1) {
    return GrCloudCollideObstacle(dt, r, p, &m->position, &m->velocity, &m->oldPosition, &m->oldVelocity);
}

class GrCloudCollideTest : public GrEffectDrawTest {};

TEST_F(GrCloudCollideTest, PlaneResponsesAtACrossingAndInsideTheSolid) {
    struct Case {
        uint32_t response;
        bool alive;
        float z, vz;
    };
    // From z -1 to 1 at (0, 0, 2): contact at 0 after half the travel.
    const Case cases[] = {
        {GR_OBSTACLE_BOUNCE, true, -1, -2},
        {GR_OBSTACLE_DIE, false, 0, 0},
        {GR_OBSTACLE_STOP, true, 0, 0},
        {GR_OBSTACLE_NONE, true, 1, 2},
    };
    // The solid lies on the +z side. A bounce spends the second half of the step on the way back:
    // 0 + (-2 * 0.5) = -1. A stop stays at the contact, and no response leaves the full step at 1.
    for (const Case& c : cases) {
        GrCloudParticle p = Particle();
        Motion m{{0, 0, 1}, {0, 0, 2}, {0, 0, -1}, {0, 0, 2}};
        EXPECT_EQ(Collide(Record(GR_OBSTACLE_SHAPE_PLANE, c.response), &p, &m), c.alive) << c.response;
        // The motion of a killed particle is left unspecified, so the zeros in its row are
        // placeholders.
        if (!c.alive)
            continue;
        EXPECT_FLOAT_EQ(m.position.z, c.z) << c.response;
        EXPECT_FLOAT_EQ(m.velocity.z, c.vz) << c.response;
    }
    // Freezing keeps the particle at the contact point and marks it by a flag instead of reporting
    // a death.
    GrCloudParticle frozen = Particle();
    Motion m{{0, 0, 1}, {0, 0, 2}, {0, 0, -1}, {0, 0, 2}};
    Collide(Record(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_FREEZE), &frozen, &m);
    EXPECT_TRUE(frozen.flags & GR_CLOUD_PARTICLE_FROZEN);
    EXPECT_FLOAT_EQ(m.position.z, 0);

    // Already inside at 0.5 (t = 1): bounced and pushed out by 0.5 / (5 dt),
    // unless spawned this step or the record says no push-out.
    struct Inside {
        float remaining;
        uint32_t flags;
        float vz;
    };
    // With dt 1 the push is 0.5 / 5 = 0.1 towards -z. The starting velocity is zero, so whatever
    // is read afterwards comes from the push alone. The second row has remaining life 2 of 2, a
    // particle spawned in this step.
    const Inside insides[] = {{1, 0, -0.1f}, {2, 0, 0}, {1, GR_OBSTACLE_FLAG_NO_PUSH_OUT, 0}};
    for (const Inside& c : insides) {
        GrObstacleRecord r = Record(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_BOUNCE);
        r.flags = c.flags;
        GrCloudParticle p = Particle(2, c.remaining);
        Motion inside{{0, 0, 0.5f}, {0, 0, 0}, {0, 0, 0.5f}, {0, 0, 0}};
        Collide(r, &p, &inside);
        EXPECT_FLOAT_EQ(inside.velocity.z, c.vz) << c.remaining << " " << c.flags;
    }
    // Deeper than t on both ends, or outside the rectangle: untouched.
    GrCloudParticle p = Particle();
    // Depths 2 and 3 both exceed 1, so the plane no longer claims the particle.
    Motion deep{{0, 0, 3}, {0, 0, 1}, {0, 0, 2}, {0, 0, 1}};
    Collide(Record(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_BOUNCE), &p, &deep);
    EXPECT_FLOAT_EQ(deep.position.z, 3);
    // This is the crossing from the table above, moved to x 11, one unit past the half width of
    // 10.
    Motion beside{{11, 0, 1}, {0, 0, 2}, {11, 0, -1}, {0, 0, 2}};
    Collide(Record(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_DIE), &p, &beside);
    EXPECT_FLOAT_EQ(beside.position.z, 1);
}

TEST_F(GrCloudCollideTest, SphereResponsesWithTheContainerEdgeAndTheCentre) {
    struct Case {
        uint32_t response;
        float distance;
        bool alive;
    };
    // A distance equal to the radius counts as outside. At exactly 10 the container kills and the
    // solid sphere spares; at 9.99 it is the other way round.
    const Case cases[] = {
        {GR_OBSTACLE_DIE_OUTSIDE, 10, false},
        {GR_OBSTACLE_DIE_OUTSIDE, 9.99f, true},
        {GR_OBSTACLE_DIE, 9.99f, false},
        {GR_OBSTACLE_DIE, 10, true},
        {GR_OBSTACLE_BOUNCE, 20, true},
    };
    for (const Case& c : cases) {
        GrCloudParticle p = Particle();
        Motion m{{c.distance, 0, 0}, {0, 0, 0}, {c.distance, 0, 0}, {0, 0, 0}};
        EXPECT_EQ(Collide(Record(GR_OBSTACLE_SHAPE_SPHERE, c.response), &p, &m), c.alive)
            << c.response << " " << c.distance;
    }
    // Surface response moves to the surface; from the very centre it leaves along +z.
    GrCloudParticle p = Particle();
    Motion side{{5, 0, 0}, {0, 0, 0}, {5, 0, 0}, {0, 0, 0}};
    Collide(Record(GR_OBSTACLE_SHAPE_SPHERE, GR_OBSTACLE_STOP), &p, &side);
    EXPECT_FLOAT_EQ(side.position.x, 10);
    // At the centre the offset has length zero and gives no normal, so normalizing it would divide
    // by zero. The fixed +z direction avoids that, and the finite checks would catch a NaN that
    // slipped into the velocity.
    Motion centre{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(Collide(Record(GR_OBSTACLE_SHAPE_SPHERE, GR_OBSTACLE_BOUNCE), &p, &centre));
    EXPECT_FLOAT_EQ(centre.position.z, 10);
    EXPECT_TRUE(std::isfinite(centre.velocity.x) && std::isfinite(centre.velocity.z));
    // Reflection about the surface normal.
    GrObstacleRecord reflect = Record(GR_OBSTACLE_SHAPE_SPHERE, GR_OBSTACLE_BOUNCE);
    // Without the push-out the velocity shows the reflection alone: normal (1, 0, 0), so 1 - 2 * 1
    // = -1.
    reflect.flags = GR_OBSTACLE_FLAG_NO_PUSH_OUT;
    Motion moving{{5, 0, 0}, {1, 0, 0}, {4, 0, 0}, {1, 0, 0}};
    Collide(reflect, &p, &moving);
    EXPECT_FLOAT_EQ(moving.velocity.x, -1);
}

TEST_F(GrCloudCollideTest, TheBufferCopiesSourcesInOrderAndParticlesSkipDisabledAndForeignRecords) {
    GrCloud* cloud = GrTestCloud();
    GrCloudEmitterData d = GrTestEmitter();
    // The two flags name the obstacle sources this emitter listens to: the cloud's own list and
    // the caller's array.
    d.flags = GR_CLOUD_PARTICLE_COLLIDE_CLOUD | GR_CLOUD_PARTICLE_COLLIDE_CALLER;
    // Nothing spawns by itself, so the particle counts below depend on the one placed by hand.
    d.spawnProbability = 0;
    GrCloudAddEmitter(cloud, d);
    GrCloudSetEmitterTransform(cloud, 0, GrTestTranslation(0, 0, 0), GR_TEST_ACTIVE);
    // The cloud's own plane has no response, so it can show its place in the buffer without
    // deciding whether the particle lives.
    CFakeObstacle own(Record(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_NONE));
    GrCloudAddObstacle(cloud, &own);
    EXPECT_EQ(own.m_refs, 2);
    // The caller's plane kills, but one is disabled and one has a foreign mask.
    CFakeObstacle disabled(Record(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_DIE));
    disabled.m_record.flags = GR_OBSTACLE_FLAG_DISABLED;
    CFakeObstacle foreign(Record(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_DIE));
    foreign.m_record.mask = 2;
    IGrObstacle* const caller[2] = {&disabled, &foreign};

    GrCloudObstacleBuffer buffer{};
    // The cloud's own obstacle comes first, then the caller's in array order. The disabled record
    // is still copied; it is skipped later, when particles are tested. The caller frees the array.
    GrCloudBuildObstacleBuffer(cloud, nullptr, caller, 2, &buffer);
    ASSERT_EQ(buffer.obstacleCount, 3u);
    EXPECT_EQ(buffer.buffer[0].response, GR_OBSTACLE_NONE);
    EXPECT_EQ(buffer.buffer[1].flags, GR_OBSTACLE_FLAG_DISABLED);
    MEM_FREE(buffer.buffer);

    GrCloudEmitterRecord& emitter = GrCloudGetData(cloud)->emitters[0];
    // Affinity 1 shares no bit with the foreign mask 2.
    emitter.affinity = 1;
    // At speed 2 a step of 0.1 carries the particle from -0.1 to 0.1, through all three planes.
    GrTestPlace(cloud, 0, {0, 0, -0.1f}, 10, 5, {0, 0, 2});
    GrCloudAdvance(cloud, nullptr, 0.1f, {0, 0, 0}, 0, 2, caller, nullptr, nullptr);
    EXPECT_EQ(emitter.particleCount, 1u);
    // Affinity 0 tests every record: the foreign one kills.
    emitter.affinity = 0;
    // Put back below the planes, or the second step would start inside the solid instead of
    // crossing its surface.
    GrTestSetHeight(cloud, 0, 0, -0.1f);
    GrCloudAdvance(cloud, nullptr, 0.1f, {0, 0, 0}, 0, 2, caller, nullptr, nullptr);
    EXPECT_EQ(emitter.particleCount, 0u);
    // The release drops the cloud's hold on the obstacle at once, before the flush. It has to come
    // while the obstacle is still on the stack.
    cloud->Release();
    EXPECT_EQ(own.m_refs, 1);
    GrCloudFlushReleased();
}

TEST_F(GrCloudCollideTest, SceneObstaclesAroundTheCloudMeetTheEnabledEmittersAffinities) {
    GrScene* scene = GrSceneCreate();
    CFakeObstacle floor(Record(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_DIE));
    CFakeObstacle foreign(Record(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_DIE));
    // Mask 4 misses the emitter's affinity 1, so the query should return the floor alone.
    foreign.m_record.mask = 4;
    const GrBox box = {{10, 10, 10}, {0, 0, 0}};
    void* entries[2] = {GrSceneInsertObject(scene, &box, &floor), GrSceneInsertObject(scene, &box, &foreign)};
    GrCloud* cloud = GrTestCloud();
    GrCloudEmitterData d = GrTestEmitter();
    d.flags = GR_CLOUD_PARTICLE_COLLIDE_SCENE;
    d.affinity = 1;
    d.spawnProbability = 0;
    GrCloudAddEmitter(cloud, d);
    GrCloudSetEmitterTransform(cloud, 0, GrTestTranslation(0, 0, 0), GR_TEST_ACTIVE);
    // The first step ends near z -2.9, well short of the floor, so the particle is still alive for
    // the query.
    GrTestPlace(cloud, 0, {0, 0, -3}, 10, 5, {0, 0, 1});
    // The first step gives the cloud world bounds; the query needs them.
    GrCloudAdvance(cloud, scene, 0.1f, {0, 0, 0}, 0, 0, nullptr, nullptr, nullptr);
    GrCloudObstacleBuffer buffer{};
    GrCloudBuildObstacleBuffer(cloud, scene, nullptr, 0, &buffer);
    EXPECT_EQ(buffer.sceneCount, 1u);
    MEM_FREE(buffer.buffer);
    // From -0.05 the next step reaches 0.05 and crosses the floor, whose response kills.
    GrTestSetHeight(cloud, 0, 0, -0.05f);
    GrCloudAdvance(cloud, scene, 0.1f, {0, 0, 0}, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(GrCloudGetParticleTotal(cloud), 0u);
    cloud->Release();
    GrCloudFlushReleased();
    // The entries point at obstacles on this stack frame, so they leave the scene before it is
    // released and before the obstacles go away.
    for (void* entry : entries)
        GrSceneRemoveObject(scene, entry);
    scene->Release();
}

}  // namespace
