// The model effect port over the real render objects: records of a model
// file become clouds that emit, streaks that trail, lightning that arcs,
// cloth that hangs, shapes in the scene, lights and winds, all through the
// calls the model module makes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Cloth/GrCloth.h"
#include "Engine/Gr/Cloud/GrCloud.h"
#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Lightning/Fx/GrLightning.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Obstacle/GrObstacle.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/SoftBody/GrSoftBody.h"
#include "Engine/Gr/Streak/Fx/GrStreakEffect.h"
#include "Engine/Model/Fx/ModelFxPort.h"
#include "Engine/Model/ModelEffect.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "tests/Engine/Gr/Cloud/GrCloudTestSupport.h"
#include "tests/Engine/Gr/GrTestEffectDraw.h"
#include "tests/Engine/Model/ModelIkTestModel.h"

namespace {

// Zeroes every byte, so a test sets only the fields it needs. T has to be a plain record: memset
// would wipe out members that own memory or a virtual table pointer.
template <class T>
T FxTestZeroed() {
    T record;
    std::memset(&record, 0, sizeof(record));
    return record;
}

// The port is fetched after ModelFxInstall and is only borrowed, while the scene is the fixture's
// own reference. TearDown releases the scene first and flushes released clouds before the port and
// the shaders go.
class ModelFxPortTest : public GrEffectDrawTest {
protected:
    void SetUp() override {
        GrEffectDrawTest::SetUp();
        GrMaterialStartup();
        GrCloudSetEnabled(true);
        ModelFxInstall();
        m_port = ModelEffectPort();
        m_scene = GrSceneCreate();
    }
    void TearDown() override {
        m_scene->Release();
        GrCloudFlushReleased();
        ModelFxUninstall();
        GrMaterialPurgeShaders(true);
        GrEffectDrawTest::TearDown();
    }
    IModelEffectPort* m_port = nullptr;
    GrScene* m_scene = nullptr;
};

TEST_F(ModelFxPortTest, AnEmitterRecordSpawnsParticlesThatTheAnimatedChannelsSteer) {
    ModelParticleCloudV65 cloudRecord = FxTestZeroed<ModelParticleCloudV65>();
    cloudRecord.acceleration[2] = 10.0f;
    cloudRecord.fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE;
    cloudRecord.emitterIndicesCount = 1;
    ModelParticleEmitterV65 e = FxTestZeroed<ModelParticleEmitterV65>();
    // Equal ends make each range a fixed value: groups of four particles, a lifetime of 3 seconds.
    // The test runs 21 steps of 1/30 s, 0.7 s in all, so no particle dies of age and hides a new
    // one in the last count.
    e.spawnGroupSize[0] = e.spawnGroupSize[1] = 4;
    e.spawnPeriod = 0.05f;
    e.spawnProbability = 100;
    e.spawnRadius[1] = 3;
    e.lifetime[0] = e.lifetime[1] = 3;
    e.scaleInitial[0][0] = e.scaleInitial[0][1] = e.scaleInitial[1][0] = e.scaleInitial[1][1] = 0.2f;
    e.texCoordRect[2] = e.texCoordRect[3] = 1;
    for (float& c : e.colorBegin)
        c = 1;
    ModelFxCloud* cloud = m_port->CloudCreate(cloudRecord);
    ASSERT_NE(cloud, nullptr);
    // CloudAddEmitter fills this with the emitter's starting channel values and returns the
    // emitter's index, 0 for the first, which the calls below pass back.
    float defaults[MODEL_CLOUD_CHANNELS];
    ASSERT_EQ(m_port->CloudAddEmitter(cloud, e, nullptr, defaults), 0);
    // The spawn-rate channel holds the period in seconds, 0.05, not the 20 spawns a second it
    // amounts to.
    EXPECT_FLOAT_EQ(defaults[MODEL_CLOUD_CHANNEL_SPAWN_RATE], 0.05f) << "the period the cloud takes";
    EXPECT_FLOAT_EQ(defaults[MODEL_CLOUD_CHANNEL_AGE_SCALE], 1.0f);
    GrDynaset* dynaset = GrCloudAsDynaset(reinterpret_cast<GrCloud*>(cloud));
    // The port hands out the geometry as a GrIdObject pointer under another type. The static_cast
    // has to come first, since a base class may sit at another address than the whole object, and
    // reinterpret_cast wouldn't adjust for that.
    EXPECT_EQ(m_port->CloudGeometry(cloud), reinterpret_cast<ModelGeoset*>(static_cast<GrIdObject*>(dynaset)));
    // The emitter's frame is set before the step that uses it, and here both happen inside the
    // lock. The last argument, null, is the model whose bones an emitter could use.
    auto step = [&](uint32_t activity) {
        m_port->CloudLock(cloud, true);
        m_port->CloudSetEmitterFrame(cloud, 0, GrTestTranslation(0, 0, 10), activity);
        m_port->CloudStep(cloud, m_scene, 1.0f / 30, {0, 0, 0}, nullptr, 0, nullptr, nullptr);
        m_port->CloudLock(cloud, false);
    };
    for (int frame = 0; frame < 10; ++frame)
        step(MODEL_CLOUD_ACTIVE_SPAWN | MODEL_CLOUD_ACTIVE_HIGH);
    const uint32_t spawned = GrCloudGetParticleTotal(reinterpret_cast<GrCloud*>(cloud));
    EXPECT_GT(spawned, 0u);
    EXPECT_GT(m_port->CloudRemainingTime(cloud), 0.0f);
    // A period of a thousand seconds stops new particles.
    const float values[MODEL_CLOUD_CHANNELS] = {0, 0, 0, 0, 0, 0, 1000.0f, 0, 0, 0};
    // The mask has only the spawn-rate bit, so the zeros in the other entries aren't meant to
    // replace those channels.
    m_port->CloudSetEmitterChannels(cloud, 0, 1u << MODEL_CLOUD_CHANNEL_SPAWN_RATE, values);
    step(MODEL_CLOUD_ACTIVE_SPAWN | MODEL_CLOUD_ACTIVE_HIGH);
    // The baseline is taken one step after the change, so that a group still due under the old
    // 0.05 s period is counted in it.
    const uint32_t after = GrCloudGetParticleTotal(reinterpret_cast<GrCloud*>(cloud));
    for (int frame = 0; frame < 10; ++frame)
        step(MODEL_CLOUD_ACTIVE_SPAWN | MODEL_CLOUD_ACTIVE_HIGH);
    EXPECT_LE(GrCloudGetParticleTotal(reinterpret_cast<GrCloud*>(cloud)), after);
    m_port->CloudRelease(cloud);
}

// An emitter that spawns along bones takes the model's bones: its
// particles are born on the segments between each bone and its parent in
// the world; without a model they are born at the emitter.
TEST_F(ModelFxPortTest, ABoneEmitterSpawnsOnTheModelsBoneSegments) {
    CModelTestFiles::Install();
    JmSetupData jobs;
    JmGetDefaultSetup(&jobs);
    jobs.jobThreads = 2;
    JmStartup(&jobs);
    CModelTestPort files;
    files.materialsLoadAtOnce = true;
    ModelFileSetRenderPort(&files);
    ModelStartup();
    // The image has to be in place before the create call, which loads it synchronously.
    CModelTestFiles::s_files[u"biped.tmdl2"] = IkTestImage();
    auto* model = static_cast<CModel*>(ModelCreateFromFile(ModelCreateDesc{u"biped.tmdl2", MODEL_LOAD_SYNCHRONOUS}));
    ASSERT_TRUE(model && model->IsLoadFinalized());
    model->m_flags |= MODEL_FLAG_TRANSFORM_CHANGED;
    ModelAnimate(model, false);
    // Inverted start values, so that the first bone sets both corners of the box.
    Coord3f low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (uint32_t bone = 0; bone < model->GetBoneCount(); ++bone) {
        Coord3f at;
        ASSERT_TRUE(model->GetWorldBonePosition(static_cast<int32_t>(bone), &at));
        low = {std::fmin(low.x, at.x), std::fmin(low.y, at.y), std::fmin(low.z, at.z)};
        high = {std::fmax(high.x, at.x), std::fmax(high.y, at.y), std::fmax(high.z, at.z)};
    }
    // Game z grows downwards: the biped stands on z = 0, the emitter 10 below.
    ASSERT_LE(high.z, 0.0f);
    // The box ends at z = 1 at most, even with the margin of 1 used below, so a particle born at
    // the emitter's z = 10 can't pass as one born on a bone.
    ASSERT_LT(low.z, -50.0f);

    ModelParticleCloudV65 cloudRecord = FxTestZeroed<ModelParticleCloudV65>();
    cloudRecord.fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE;
    cloudRecord.emitterIndicesCount = 1;
    // Fields not set here stay zero, spawnRadius and the cloud's acceleration among them, so after
    // five steps the particles should still be close to where they were born.
    ModelParticleEmitterV65 e = FxTestZeroed<ModelParticleEmitterV65>();
    e.spawnShape = 2;  // the file's "bones"
    e.spawnGroupSize[0] = e.spawnGroupSize[1] = 4;
    e.spawnPeriod = 0.05f;
    e.spawnProbability = 100;
    e.lifetime[0] = e.lifetime[1] = 3;
    e.scaleInitial[0][0] = e.scaleInitial[0][1] = e.scaleInitial[1][0] = e.scaleInitial[1][1] = 0.2f;
    e.texCoordRect[2] = e.texCoordRect[3] = 1;
    for (IModel* owner : {static_cast<IModel*>(model), static_cast<IModel*>(nullptr)}) {
        SCOPED_TRACE(owner ? "with the model" : "without a model");
        ModelFxCloud* cloud = m_port->CloudCreate(cloudRecord);
        ASSERT_NE(cloud, nullptr);
        float defaults[MODEL_CLOUD_CHANNELS];
        ASSERT_EQ(m_port->CloudAddEmitter(cloud, e, nullptr, defaults), 0);
        for (int frame = 0; frame < 5; ++frame) {
            m_port->CloudLock(cloud, true);
            m_port->CloudSetEmitterFrame(cloud, 0, GrTestTranslation(0, 0, 10),
                                         MODEL_CLOUD_ACTIVE_SPAWN | MODEL_CLOUD_ACTIVE_HIGH);
            // The owner is the only input that differs between the two passes.
            m_port->CloudStep(cloud, m_scene, 1.0f / 30, {0, 0, 0}, nullptr, 0, nullptr, owner);
            m_port->CloudLock(cloud, false);
        }
        GrCloud* grCloud = reinterpret_cast<GrCloud*>(cloud);
        const GrCloudEmitterRecord& emitter = GrCloudGetData(grCloud)->emitters[0];
        // Without this the loop below would pass with nothing to check.
        ASSERT_GT(emitter.particleCount, 0u);
        for (uint32_t i = 0; i < emitter.particleCount; ++i) {
            const Coord3f p = emitter.particles.Get(i).worldPosition;
            if (owner) {
                // A point between two bones lies in the box round all bones, so the box is a
                // necessary test for the segments, with 1 unit of slack.
                EXPECT_TRUE(p.x >= low.x - 1 && p.x <= high.x + 1 && p.y >= low.y - 1 && p.y <= high.y + 1 &&
                            p.z >= low.z - 1 && p.z <= high.z + 1)
                    << "particle " << i << " at (" << p.x << ", " << p.y << ", " << p.z << ")";
            } else {
                EXPECT_NEAR(p.z, 10.0f, 1.0f) << "particle " << i;
            }
        }
        m_port->CloudRelease(cloud);
    }
    // The clouds are released by now. The model goes before the module shuts down, and the render
    // port is cleared before files, a local, goes out of scope.
    model->Release();
    ModelShutdown();
    CModelTestFiles::DropReads();
    ModelFileSetRenderPort(nullptr);
    AssetClearBackend();
    JmShutdown();
}

TEST_F(ModelFxPortTest, StreaksTrailTheirAnchorsAndLightningArcsBetweenItsNodes) {
    ModelStreakV65 streakRecord = FxTestZeroed<ModelStreakV65>();
    streakRecord.spawnDist = 0.25f;
    streakRecord.texScale = 1;
    ModelStreakAnchorV65 anchor = FxTestZeroed<ModelStreakAnchorV65>();
    anchor.lifetime = 0.5f;
    anchor.falloff = 1;
    anchor.colorStart = anchor.colorEnd = 0xFFFFFFFFu;
    ModelFxStreak* streak = m_port->StreakCreate(streakRecord, 2);
    ASSERT_NE(streak, nullptr);
    m_port->StreakAddAnchor(streak, anchor, false);
    m_port->StreakAddAnchor(streak, anchor, true);
    for (int frame = 0; frame < 20; ++frame) {
        const float t = static_cast<float>(frame) / 30;
        m_port->StreakLock(streak, true);
        // Each anchor circles at radius 8 and 2 radians a second, about 0.53 units a frame, more
        // than the spawnDist of 0.25. Anchor a sits at z = 2 + a, which gives the 3 checked below
        // for anchor 1.
        for (uint32_t a = 0; a < 2; ++a)
            m_port->StreakSetAnchorFrame(streak, a, GrTestTranslation(8 * std::cos(t * 2), 8 * std::sin(t * 2), 2.0f + a), true);
        m_port->StreakLock(streak, false);
        // Unlike CloudStep above, this step comes after the lock is given back.
        m_port->StreakStep(streak, {0, 0, 0}, 1.0f / 30, 1.0f);
    }
    GrStreak* real = reinterpret_cast<GrStreak*>(streak);
    EXPECT_EQ(GrStreakGetAnchorCount(real), 2u);
    EXPECT_GT(GrStreakGetSegmentCount(real), 0u);
    EXPECT_NEAR(GrStreakGetAnchorPosition(real, 1).z, 3.0f, 1e-4f);
    m_port->StreakRelease(streak);

    ModelLightningSystemV65 system = FxTestZeroed<ModelLightningSystemV65>();
    system.fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET;
    ModelLightningBoltV65 boltRecord = FxTestZeroed<ModelLightningBoltV65>();
    boltRecord.frequency = 20;
    boltRecord.lifetime[0] = 0.2f;
    boltRecord.lifetime[1] = 0.4f;
    boltRecord.numSegments = 12;
    boltRecord.groupMin = boltRecord.groupMax = 1;
    boltRecord.probability = 100;
    boltRecord.thicknessRange[1] = 1;
    boltRecord.opacity[0] = boltRecord.opacity[1] = 1;
    ModelLightningNodeV65 nodeRecord = FxTestZeroed<ModelLightningNodeV65>();
    nodeRecord.probability = 100;
    nodeRecord.radius[1] = 0.5f;
    ModelFxLightning* lightning = m_port->LightningCreate(7, system);
    ASSERT_NE(lightning, nullptr);
    ModelFxBolt* bolt = m_port->LightningAddBolt(lightning, boltRecord);
    ASSERT_NE(bolt, nullptr);
    ModelFxNode* nodes[2] = {m_port->BoltAddNode(bolt, nodeRecord), m_port->BoltAddNode(bolt, nodeRecord)};
    // The tree is complete, with its parent link and its root, before LightningFinish, and the
    // bolt is enabled after that.
    m_port->NodeAddChild(nodes[0], nodes[1]);
    m_port->NodeSetRoot(nodes[0], true);
    m_port->LightningFinish(lightning);
    m_port->BoltSetEnabled(bolt, true);
    // A bolt lives 0.2 to 0.4 s and the loop runs for one second, so a count taken at the end
    // could fall in a gap; the highest one is kept.
    uint32_t bolts = 0;
    for (int frame = 0; frame < 30; ++frame) {
        m_port->NodeSetFrame(nodes[0], GrTestTranslation(-5, 5, 4), true);
        m_port->NodeSetFrame(nodes[1], GrTestTranslation(5, 5, 4), true);
        m_port->LightningStep(lightning, 1.0f / 30);
        bolts = std::max(bolts, GrLightningGetBoltCount(reinterpret_cast<GrLightning*>(lightning)));
    }
    EXPECT_GT(bolts, 0u);
    EXPECT_EQ(GrLightningGetLongestChain(reinterpret_cast<GrLightning*>(lightning)), 2u);
    // Every handle is released by its own call, from the nodes up to the system.
    for (ModelFxNode* node : nodes)
        m_port->NodeRelease(node);
    m_port->BoltRelease(bolt);
    m_port->LightningRelease(lightning);
}

TEST_F(ModelFxPortTest, ClothHangsFromItsBonesAroundAShapeAndSceneObjectsFollowTheirCalls) {
    // Two rows of two vertices, the top row locked to bone slot 0.
    struct Vertex {
        float position[3];
        float uv[2];
    } const vertices[4] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{0, 0, 1}, {0, 1}}, {{1, 0, 1}, {1, 1}}};
    // Two triangles that share the edge from 1 to 2; the soft body below uses the same list.
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    const uint16_t one = MathFloatToHalfIeee(1.0f);
    ModelClothConstraintV65 constraints[4] = {{one, GR_CLOTH_CONSTRAINT_DISTANCE, 0, 1},
                                              {one, GR_CLOTH_CONSTRAINT_DISTANCE, 2, 3},
                                              {one, GR_CLOTH_CONSTRAINT_DISTANCE, 0, 2},
                                              {one, GR_CLOTH_CONSTRAINT_DISTANCE, 1, 3}};
    ModelClothDataV65 record = FxTestZeroed<ModelClothDataV65>();
    record.mesh.fvf = GR_FVF_POSITION | GR_FVF_TEXCOORD_SET;
    record.mesh.vertices = reinterpret_cast<uint8_t*>(const_cast<Vertex*>(vertices));
    // This count is in bytes: four vertices of 20 bytes, 80 in all. The fvf has to describe the
    // same layout, three floats of position and two of uv.
    record.mesh.verticesCount = sizeof(vertices);
    record.indices = const_cast<uint16_t*>(indices);
    record.indicesCount = 6;
    record.lod0Constraints = constraints;
    record.lod0ConstraintsCount = 4;
    // Covers vertices 0 and 1, which is why the locked row comes first in the array.
    record.lockCount = 2;
    record.rigidness = 4;
    record.flags = 0x8;  // no coarse level
    const uint32_t slots[1] = {0};
    // Start offsets with one closing entry: locked vertex v uses weights first[v] up to first[v +
    // 1], so each has one weight, and it puts the vertex wholly on slot 0.
    const uint32_t first[3] = {0, 1, 2};
    const ModelClothWeight weights[2] = {{0, 1.0f}, {0, 1.0f}};
    const ModelClothBinding binding{1, slots, 2, first, weights, 0, nullptr};
    ModelFxCloth* cloth = m_port->ClothCreate(record, binding);
    ASSERT_NE(cloth, nullptr);
    GrCloth* real = reinterpret_cast<GrCloth*>(cloth);
    EXPECT_EQ(GrClothGetPositionCount(real, 0), 4u);
    // The record's rigidness of 4 comes out as the iteration count.
    EXPECT_EQ(GrClothGetParams(real).iterations, 4);

    ModelObstacleDataV65 obstacle = FxTestZeroed<ModelObstacleDataV65>();
    obstacle.type = 1;  // the file's sphere
    obstacle.radius = 0.5f;
    ModelFxShape* shape = m_port->ShapeCreate(obstacle);
    ASSERT_NE(shape, nullptr);
    GrObstacle* sphere = reinterpret_cast<GrObstacle*>(shape);
    EXPECT_EQ(sphere->GetShapeType(), GR_OBSTACLE_SHAPE_SPHERE);
    m_port->ShapeSetScene(shape, m_scene);
    m_port->ShapeSetTransform(shape, GrTestTranslation(0.5f, 0, 3), true);
    EXPECT_TRUE(sphere->IsRegistered());
    EXPECT_TRUE(sphere->IsVisible());
    m_port->ShapeSetTransform(shape, GrTestTranslation(0.5f, 0, 3), false);
    EXPECT_FALSE(sphere->IsVisible());
    m_port->ClothAddObstacle(cloth, shape);

    GrMaterial* material = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
    GrIdObject* geometry = reinterpret_cast<GrIdObject*>(m_port->ClothGeometry(cloth));
    GrModel* model = GrModelCreate(1, &geometry, &material, 0, nullptr, nullptr, 0, nullptr);
    // Three rows of four, with the translation in the last column: no rotation, and z = 10. The
    // sphere, at z = 3 with radius 0.5, is clear of the cloth.
    const float placement[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 10};
    for (int frame = 0; frame < 40; ++frame)
        m_port->ClothStep(cloth, model, 0, 1.0f / 30, {0, 0, 0}, placement);
    // Only a lower bound: the cloth keeps its own step count, and the check doesn't demand one
    // step for each of the 40 calls.
    EXPECT_GT(GrClothGetStepCount(real), 10u);
    // Gravity pulls the free row down (+z) from the locked one.
    const Coord3f* positions = GrClothGetPositions(real);
    EXPECT_GT(positions[2].z, positions[0].z);
    // The model was built on the cloth's geometry and is let go before the cloth.
    model->Release();
    material->Release();
    m_port->ShapeRelease(shape);
    m_port->ClothRelease(cloth);

    ModelSceneLight* light = m_port->LightCreate(EFFECT_LIGHT_SCENE_FLAGS);
    // Unequal values, so that swapped components or range ends would show.
    m_port->LightSetColor(light, 0.5f, 0.25f, 1.0f);
    m_port->LightSetRange(light, 100, 200);
    m_port->LightSetPosition(light, {1, 2, 3});
    // A reference into the light, so it is read before LightRelease.
    const GrPointLightRecord& shown = reinterpret_cast<GrPointLight*>(light)->Record();
    EXPECT_FLOAT_EQ(shown.color.y, 0.25f);
    EXPECT_FLOAT_EQ(shown.farDist, 200.0f);
    EXPECT_FLOAT_EQ(shown.position.z, 3.0f);
    EXPECT_EQ(reinterpret_cast<GrPointLight*>(light)->GetFlags(), EFFECT_LIGHT_SCENE_FLAGS);
    m_port->LightRelease(light);
    ModelSceneWind* wind = m_port->WindCreate();
    m_port->WindSetStrength(wind, 4);
    EXPECT_FLOAT_EQ(reinterpret_cast<GrWind*>(wind)->Record().strength, 4.0f);
    m_port->WindRelease(wind);

    const float quad[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    ModelSoftBody* soft = m_port->SoftBodyCreate(4, GR_FVF_POSITION, quad, 6, indices, 0, nullptr, 0);
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(m_port->SoftBodyGeometry(soft), reinterpret_cast<ModelGeoset*>(static_cast<GrIdObject*>(
                                                  GrSoftBodyGetDynaset(reinterpret_cast<GrSoftBody*>(soft)))));
    m_port->SoftBodyRelease(soft);
}

}  // namespace
