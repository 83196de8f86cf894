// effects-demo: the model effects on the null device for 300 frames. A
// particle cloud rains on a floor obstacle registered with the scene (a
// moving sphere obstacle beside it), a three-anchor streak swings round,
// a lightning system arcs between four nodes, a lens flare follows a light
// ahead of the camera, a cloth patch hangs in the sphere's way (the same
// obstacle is its collider) and a soft body stands still. Each frame updates every effect and has the
// device's dynaset read write its geometry; the totals are printed at the
// end, one line per effect and a summary line.
//
// The null device opens a hidden window: run it with SDL_VIDEODRIVER=offscreen
// where there is no display.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Cloth/GrCloth.h"
#include "Engine/Gr/Cloud/GrCloud.h"
#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/LensFlare/GrLensFlare.h"
#include "Engine/Gr/Lightning/Fx/GrLightning.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Obstacle/GrObstacle.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Gr/SoftBody/GrSoftBody.h"
#include "Engine/Gr/Streak/Fx/GrStreakEffect.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Support/TestTranslation.h"

namespace {

constexpr unsigned FRAMES = 300;
// Effects are stepped by this fixed amount and not by a clock, so the run covers 300 / 30 = 10
// seconds of effect time however fast the machine is.
constexpr float DT = 1.0f / 30;

// What the device wrote for one effect over the run.
struct Totals {
    // Summed over the run and printed with %llu, so type and format have to change together.
    unsigned long long vertices = 0, indices = 0;
    // Goes up only in frames where Draw found vertices; an effect still at 0 after the run is left
    // out of the drawn count in the summary.
    unsigned framesDrawn = 0;
};

// The device's read of a dynaset, as its draw path does it: under the
// dynaset's lock, at its current counts, into buffers of the device's.
void Draw(GrDynaset* dynaset, uint32_t frustumId, Totals* totals) {
    CCriticalSection* lock = GrDynasetDdiGetLock(dynaset->GetId());
    // Held until the function returns, so the counts that size the buffers still hold when
    // GrDynasetDdiOutput fills them.
    CCriticalSectionScope scope(*lock);
    const uint32_t vertices = GrDynasetDdiGetVertexCount(dynaset->GetId());
    const uint32_t indices = GrDynasetDdiGetIndexCount(dynaset->GetId());
    // An effect with nothing to show this frame leaves its totals untouched.
    if (!vertices)
        return;
    const uint32_t fvf = GrDynasetDdiGetFvf(dynaset->GetId());
    // The stride is widened to size_t before the multiplication, so the byte count is not worked
    // out in 32 bits.
    std::vector<uint8_t> vertexBuffer(size_t{GrFvfCalcStride(fvf)} * vertices);
    // Without indices one spare element is kept, because data() of an empty vector may be null.
    std::vector<uint16_t> indexBuffer(indices ? indices : 1);
    uint32_t transformed = 0;
    GrDynasetDdiOutput(vertices, vertexBuffer.data(), fvf, indices, indexBuffer.data(), dynaset->GetId(), frustumId,
                       nullptr, 0, nullptr, &transformed, 0);
    totals->vertices += vertices;
    totals->indices += indices;
    ++totals->framesDrawn;
}

// One effect of the demo: made once, stepped each frame, drawn, released.
struct Effect {
    const char* name;
    // Borrowed from the effect that made it. How it is released depends on the effect, as the end
    // of main shows.
    GrDynaset* dynaset;
    Totals totals;
};

GrCloud* MakeCloud() {
    GrCloud* cloud = GrCloudCreate({0, 0, -10}, {0, 0, 0}, 0, GR_FVF_POSITION | GR_FVF_DIFFUSE, 1);
    GrCloudEmitterData d;
    // Fields not set below go to GrCloudAddEmitter too, so they have to be zero and not whatever
    // was on the stack.
    std::memset(&d, 0, sizeof d);
    d.spawnGroupSize = {4, 4};
    d.spawnPeriod = 0.05f;
    d.spawnProbability = 100;
    d.spawnRadius = {0, 3};
    d.spawnShape = GR_CLOUD_SPAWN_SPHERE;
    d.alignmentType = GR_CLOUD_ALIGN_CAMERA;
    d.alignmentDir = {0, 0, 1};
    // Begin and end get the same four values, so the colour does not change over a particle's
    // life.
    for (unsigned i = 0; i < 4; ++i)
        d.colorBegin[i] = d.colorEnd[i] = 1;
    d.lifetime = {3, 3};
    d.scaleInitial[0] = d.scaleInitial[1] = {0.2f, 0.2f};
    // The first two values stay zero from the memset, which makes the rectangle 0, 0, 1, 1.
    d.texCoordRect[2] = d.texCoordRect[3] = 1;
    d.flags = GR_CLOUD_PARTICLE_COLLIDE_SCENE;
    d.affinity = 1;
    GrCloudAddEmitter(cloud, d);
    return cloud;
}

GrStreak* MakeStreak() {
    GrStreakParams p{};
    p.texCoordSets = 1;
    p.spawnDist = 0.25f;
    p.texScale = 1;
    p.anchorCount = 3;
    GrStreak* streak = GrStreakCreate(p);
    // The number of anchors added has to match anchorCount above, and main moves them by the same
    // indices 0 to 2. Only the last one passes true as its final argument.
    for (uint32_t i = 0; i < 3; ++i)
        GrStreakAddAnchor(streak, GR_STREAK_ANCHOR_KEEP_ALPHA, 0.5f, 1, 0, i == 2);
    GrStreakSetEmitting(streak, true);
    return streak;
}

// Hands the bolt and its nodes back beside the lightning, because main moves the nodes each frame
// and releases nodes and bolt itself at the end.
GrLightning* MakeLightning(std::vector<GrLightningNode*>* nodes, GrLightningBolt** boltOut) {
    GrLightning* lightning = GrLightningCreate(1, GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET, 1);
    GrLightningBolt* bolt = GrLightningAddBolt(lightning);
    GrLightningBoltSetInterval(bolt, 0.05f);
    GrLightningBoltSetLifetime(bolt, 0.2f, 0.4f);
    GrLightningBoltSetNumSegments(bolt, 12);
    GrLightningBoltSetVariance(bolt, 0.5f);
    GrLightningBoltSetNoise(bolt, 0.3f);
    GrLightningNode* previous = nullptr;
    for (int i = 0; i < 4; ++i) {
        GrLightningNode* node = GrLightningBoltAddNode(bolt);
        GrLightningNodeSetRadius(node, 0, 0.5f);
        // The first node becomes the root and each later one a child of the node before it, so the
        // four form one chain, 0 to 1 to 2 to 3, with three links.
        if (previous)
            GrLightningNodeAddChild(previous, node);
        else
            GrLightningNodeSetRoot(node, true);
        nodes->push_back(node);
        previous = node;
    }
    // Comes last, once the segment count and the whole chain of nodes are in place.
    GrLightningRecount(lightning);
    *boltOut = bolt;
    return lightning;
}

GrLensFlare* MakeFlare() {
    LensFlareElement elements[3];
    elements[1].position = 0.5f;
    elements[1].columns = 4;
    elements[1].rows = 2;
    elements[1].fps = 12;
    elements[2].position = 1.2f;
    elements[2].spin = 1;
    GrLensFlare* flare = GrLensFlareCreate(elements, 3, GR_LENS_FLARE_GROW);
    GrLensFlareSetIntensity(flare, 0.8f);
    return flare;
}

// A square patch of 8 × 8 vertices one unit apart in the x-y plane, its top
// row locked, distance constraints between neighbours, one coordinate set.
struct ClothPatch {
    // Counts vertices along a side, not cells: 8 vertices have 7 cells between them.
    static constexpr uint32_t SIDE = 8;
    // Five floats a vertex, x, y, z, u, v, to agree with uvSets = 1; the 64 vertices take 320
    // floats.
    std::vector<float> vertices;
    // Six for each of the 7 × 7 cells, 294 in all.
    std::vector<uint16_t> indices;
    std::vector<GrClothConstraintRecord> constraints;
    // Each of the eight groups points at this one member, so it lives in the patch and not in a
    // local of Create.
    GrClothGroupMember member{0, 1.0f};
    std::vector<GrClothGroup> groups;

    // Row by row: column 3 of row 2 is 2 * 8 + 3 = 19.
    static uint16_t At(uint32_t c, uint32_t r) { return static_cast<uint16_t>(r * SIDE + c); }
    // Appends to the vectors without clearing them, so a patch is good for one call: a second
    // would double the indices and constraints while vertexCount stayed at 64.
    GrCloth* Create() {
        for (uint32_t r = 0; r < SIDE; ++r)
            for (uint32_t c = 0; c < SIDE; ++c)
                vertices.insert(vertices.end(), {static_cast<float>(c), -static_cast<float>(r), 0,
                                                 static_cast<float>(c) / SIDE, static_cast<float>(r) / SIDE});
        // The constraint record stores this value as a 16-bit half float, so it is converted once,
        // ahead of the loops.
        const uint16_t one = MathFloatToHalfIeee(1.0f);
        for (uint32_t r = 0; r < SIDE; ++r)
            for (uint32_t c = 0; c < SIDE; ++c) {
                // The last column and the last row begin no cell. At column 0, row 0 the two
                // triangles are 0, 8, 1 and 1, 8, 9.
                if (c + 1 < SIDE && r + 1 < SIDE)
                    indices.insert(indices.end(), {At(c, r), At(c, r + 1), At(c + 1, r), At(c + 1, r), At(c, r + 1),
                                                   At(c + 1, r + 1)});
                // Links run only to the right and downwards, so two neighbours are joined once and
                // not twice: 56 across and 56 down, 112 in all.
                if (c + 1 < SIDE)
                    constraints.push_back({one, GR_CLOTH_CONSTRAINT_DISTANCE, At(c, r), At(c + 1, r)});
                if (r + 1 < SIDE)
                    constraints.push_back({one, GR_CLOTH_CONSTRAINT_DISTANCE, At(c, r), At(c, r + 1)});
            }
        groups.assign(SIDE, GrClothGroup{1, &member});
        GrClothCreateData d{};
        d.uvSets = 1;
        d.vertexCount = SIDE * SIDE;
        d.vertices = vertices.data();
        d.indexCount = static_cast<uint32_t>(indices.size());
        d.indices = indices.data();
        // Works with the vertex order above: row 0 is written first, so the first eight vertices
        // are the top row.
        d.lockedCount = SIDE;
        d.groupCount = SIDE;
        d.groups = groups.data();
        GrCloth* cloth = GrClothCreate(d);
        if (cloth) {
            GrClothSetParams(cloth, 4, 0.05f, -1, 2, 0, 0, 0, 0.5f, 1);
            GrClothSetConstraints(cloth, 0, static_cast<uint32_t>(constraints.size()), constraints.data());
        }
        return cloth;
    }
};

GrSoftBody* MakeSoftBody() {
    // The layout has to match the format flags passed below: three floats of position, then a
    // 32-bit colour, 16 bytes without padding.
    struct Vertex {
        float position[3];
        uint32_t color;
    } const quad[4] = {{{-2, 4, 0}, 0xFF80C0FF}, {{2, 4, 0}, 0xFF80C0FF},
                       {{-2, 4, 4}, 0xFF4080FF}, {{2, 4, 4}, 0xFF4080FF}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    return GrSoftBodyCreate(4, GR_FVF_POSITION | GR_FVF_DIFFUSE, quad, 6, indices, 0, nullptr, 0);
}

}  // namespace

int main() {
    CGrDevice* device = TestNullDeviceStart(640, 360);
    if (!device) {
        std::fprintf(stderr,
                     "effects-demo: the null device did not open (no display? set SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    // Every dynaset the demo makes is gone again at its end.
    const MemStats* dynasets = MemCategoryRegistryGet()->GetStats(MemCategoryGetGrDynaset());
    // Taken before the first effect exists, so the comparison at the end shows only what the demo
    // itself left behind.
    const uint32_t dynasetBlocks = dynasets->Blocks();
    GrScene* scene = GrSceneCreate();
    GrCamera* camera = GrCameraCreate();
    GrCameraSetScene(camera, scene);

    // Obstacles: a floor at z = 0 solid below (its obstacle space turned
    // over) and a sphere that sweeps through the rain.
    const float floorShape[4] = {20, 20, 0, 0};
    GrObstacle* floor = GrObstacleCreate(GR_OBSTACLE_SHAPE_PLANE, GR_OBSTACLE_DIE, 1, floorShape, 0, 0, 0);
    Matrix43 over = GrTestTranslation(0, 0, 0);
    // Negating y and z together is a half turn about the x axis and not a mirror: (0, 0, 1)
    // becomes (0, 0, -1).
    over.m[1][1] = over.m[2][2] = -1;
    floor->SetScene(scene);
    floor->SetTransform(over);
    const float sphereShape[4] = {0, 0, 0, 1.5f};
    GrObstacle* sphere = GrObstacleCreate(GR_OBSTACLE_SHAPE_SPHERE, GR_OBSTACLE_BOUNCE, 1, sphereShape, 0, 0, 0);
    sphere->SetScene(scene);

    GrCloud* cloud = MakeCloud();
    GrStreak* streak = MakeStreak();
    std::vector<GrLightningNode*> nodes;
    GrLightningBolt* bolt = nullptr;
    GrLightning* lightning = MakeLightning(&nodes, &bolt);
    GrLensFlare* flare = MakeFlare();
    ClothPatch patch;
    GrCloth* cloth = patch.Create();
    GrClothAddCollider(cloth, sphere);
    GrMaterial* material = GrMaterialCreateFromTextureInCategory(nullptr, 0, 0, 0, MemCategoryGetGrTexture());
    GrIdObject* clothGeometry = GrClothAsDynaset(cloth);
    GrModel* clothModel = GrModelCreate(1, &clothGeometry, &material, 0, nullptr, nullptr, 0, nullptr);
    GrSoftBody* softBody = MakeSoftBody();
    Effect effects[] = {
        {"clouds", GrCloudAsDynaset(cloud), {}},
        {"streaks", GrStreakAsDynaset(streak), {}},
        {"lightning", GrLightningAsDynaset(lightning), {}},
        {"flares", GrLensFlareAsDynaset(flare), {}},
        {"cloth", GrClothAsDynaset(cloth), {}},
        {"softbody", GrSoftBodyGetDynaset(softBody), {}},
    };
    unsigned obstacleFrames = 0, particlesSeen = 0;

    const Coord3f eye = {0, -30, 8}, target = {0, 0, 2}, up = {0, 0, 1};
    for (unsigned frame = 1; frame <= FRAMES; ++frame) {
        // Worked out from the frame number and not summed up, so rounding errors do not build up
        // over the run.
        const float time = static_cast<float>(frame) * DT;
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1, 1000, GR_PERSPECTIVE_VERTICAL);
        // Has to follow the view and projection calls, whose matrices it captures; the frustum's
        // id is then handed to each Draw of this frame.
        GrCameraCaptureFrustum(camera);
        const uint32_t frustumId = camera->m_frustum->GetId();

        sphere->SetVisible(true);
        // Swings between x = -6 and 6 at height 3. It is moved before the cloud and the cloth are
        // stepped, so both meet it at this frame's place.
        sphere->SetTransform(GrTestTranslation(6 * std::sin(time), 0, 3));
        const Coord3f lo{-50, -50, -50}, hi{50, 50, 50};
        void* found[4];
        // The comparison adds 1 or 0, so a frame counts only when the query reports exactly two
        // objects, the floor and the sphere.
        obstacleFrames += GrSceneQueryObjects(scene, &lo, &hi, found, 4, 1, nullptr, nullptr) == 2;

        GrCloudSetEmitterTransform(cloud, 0, GrTestTranslation(0, 0, 10),
                                   GR_CLOUD_ACTIVE_SPAWN | GR_CLOUD_ACTIVE_DETAIL_HIGH);
        GrCloudAdvance(cloud, scene, DT, {0, 0, 0}, 0, 0, nullptr, nullptr, nullptr);
        // Sums the live particles of each frame, so one that lives for 10 frames adds 10; this is
        // not the number of particles spawned.
        particlesSeen += GrCloudGetParticleTotal(cloud);

        for (uint32_t i = 0; i < 3; ++i) {
            // The three anchors stand above each other at heights 2, 3 and 4 and circle at radius
            // 8, two radians a second, so the run makes a little over three turns.
            const Matrix43 at =
                GrTestTranslation(8 * std::cos(time * 2), 8 * std::sin(time * 2), 2 + static_cast<float>(i));
            GrStreakSetAnchorTransform(streak, i, at, true);
        }
        GrStreakAdvance(streak, {0, 0, 0}, DT, 1);

        // Node i stands at x = -6 + 4i, that is -6, -2, 2 and 6, and bobs by 1 around height 4,
        // each a radian out of step with the next.
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Matrix43 m =
                GrTestTranslation(-6 + 4 * static_cast<float>(i), 5, 4 + std::sin(time + static_cast<float>(i)));
            GrLightningNodeSetTransform(nodes[i], &m.m[0][0]);
        }
        GrLightningUpdate(lightning, DT);

        GrClothUpdate(cloth, clothModel, DT, 0, {0, 0, 0}, GrTestTranslation(-4, 0, 8));
        // Follows the update, so that the geometry Draw reads below belongs to this frame.
        GrClothWriteVertices(cloth, clothModel, 0);

        GrLensFlareAddTime(flare, DT);
        GrLensFlareSetLightPosition(flare, {20 * std::sin(time * 0.5f), 200, 60});

        for (Effect& effect : effects)
            Draw(effect.dynaset, frustumId, &effect.totals);
        GrDeviceEndFrame();
    }

    for (const Effect& effect : effects)
        std::printf("effects-demo: %-9s drawn in %u frames: %llu vertices, %llu indices\n", effect.name,
                    effect.totals.framesDrawn, effect.totals.vertices, effect.totals.indices);
    std::printf("effects-demo: obstacles: 2 registered in %u frames; %u particle frames\n", obstacleFrames,
                particlesSeen);
    unsigned drawnEffects = 0;
    // The comparison adds 1 for an effect that was drawn at least once.
    for (const Effect& effect : effects)
        drawnEffects += effect.totals.framesDrawn > 0;
    std::printf("effects-demo: %u frames, %u of %zu effects drawn, obstacles in %u frames\n", FRAMES, drawnEffects,
                sizeof effects / sizeof effects[0], obstacleFrames);

    for (GrLightningNode* node : nodes)
        GrLightningNodeRelease(node);
    GrLightningBoltRelease(bolt);
    clothModel->Release();
    material->Release();
    // The cloth and the soft body are passed over because their own release calls follow; letting
    // go of their dynasets here as well would release them twice.
    for (Effect& effect : effects)
        if (effect.dynaset != GrClothAsDynaset(cloth) && effect.dynaset != GrSoftBodyGetDynaset(softBody))
            effect.dynaset->Release();
    GrClothRelease(cloth);
    // The creation's two references: the dynaset's and the holder's.
    GrSoftBodyReleaseDynaset(softBody);
    GrSoftBodyRelease(softBody);
    // Stands after the cloud's release and before the block count, so that a released cloud still
    // waiting for the flush is not taken for one left behind.
    GrCloudFlushReleased();
    floor->Release();
    sphere->Release();
    camera->Release();
    scene->Release();
    GrDeviceRelease(device);
    // A difference turns the exit code into 1, so a script that runs the demo can notice it
    // without reading the output.
    if (dynasets->Blocks() != dynasetBlocks) {
        std::printf("effects-demo: %u dynaset blocks outlived their effects\n", dynasets->Blocks() - dynasetBlocks);
        return 1;
    }
    return 0;
}
