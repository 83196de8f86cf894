// decal-demo: 200 decals (100 dynamic, 100 static, four materials, a few
// animated) on test terrain (rolling ground, a slope and walls) on the null
// device. A viewer walks across the map; at each stop the manager runs a
// dozen updates and the demo prints the visible cells, the decal groups
// with models in them and their vertices, then the totals of the walk.
//
// The null device opens a hidden window: run it with SDL_VIDEODRIVER=offscreen
// where there is no display.

#include <cmath>
#include <cstdio>

#include "Engine/Decal/DecalManager.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Decal/DecalTestEnvironment.h"
#include "tests/Support/TestNullDevice.h"

namespace {

constexpr unsigned DECALS = 200;
constexpr float MAP_HALF = 6144;
constexpr float VIEW_RADIUS = 3000;
constexpr unsigned UPDATES_PER_STOP = 12;

void BuildTerrain(CDecalTestEnvironment* terrain) {
    terrain->AddGround(-MAP_HALF, -MAP_HALF, 0, MAP_HALF, 512);
    // A slope rising to the east, with walls across it.
    terrain->AddGround(0, -MAP_HALF, MAP_HALF, MAP_HALF, 512, 0, 0.05f);
    for (float x = 1024; x < MAP_HALF; x += 2048)
        terrain->AddWall(x, -MAP_HALF, MAP_HALF, -200, 800);
}

// A fixed pseudo-random sequence, the same at every run.
float Next(uint32_t* state) {
    *state = *state * 1664525u + 1013904223u;
    return static_cast<float>(*state >> 8) / 16777216.0f;
}

DecalArgs Decal(unsigned i, uint32_t* state) {
    DecalArgs args;
    args.position = {(Next(state) * 2 - 1) * (MAP_HALF - 100), (Next(state) * 2 - 1) * (MAP_HALF - 100), 0};
    args.position.z = args.position.x > 0 ? 0.05f * args.position.x : 0;
    const float half = 20 + 60 * Next(state);
    args.halfSize = {half, half, 50};
    const float angle = 6.2831853f * Next(state);
    args.axis1 = {std::cos(angle), std::sin(angle), 0};
    args.axis2 = {-std::sin(angle), std::cos(angle), 0};
    args.materialKey = static_cast<int32_t>(1 + i % 4);
    args.type = i % 2 ? DECAL_TYPE_STATIC : DECAL_TYPE_DYNAMIC;
    if (i % 25 == 1) {
        args.animated = 1;
        args.scrollRate = {0.1f, 0.05f};
        args.materialKey = 5;
    }
    return args;
}

struct Totals {
    unsigned cells = 0, groups = 0, vertices = 0;
};

Totals Count(CDecalGrid* grid) {
    Totals t;
    for (CDecalCell* cell : grid->VisibleCells()) {
        ++t.cells;
        for (const CDecalDynamicGroup& group : cell->dynamicGroups)
            if (group.model && group.totalVertices) {
                ++t.groups;
                t.vertices += group.totalVertices;
            }
        for (const CDecalStaticGroup& group : cell->staticGroups)
            if (group.model) {
                ++t.groups;
                for (const CDecalStaticEntry& entry : group.entries)
                    t.vertices += entry.decal ? entry.vertices.Count() : 0;
            }
    }
    return t;
}

}  // namespace

int main() {
    CGrDevice* device = TestNullDeviceStart(320, 240);
    if (!device) {
        std::fprintf(stderr, "decal-demo: the null device did not open (no display? set SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    GrScene* scene = GrSceneCreate();
    CDecalTestEnvironment terrain;
    BuildTerrain(&terrain);
    terrain.m_scene = scene;
    CDecalManager* manager = DecalManagerCreate(&terrain, 100);
    uint32_t state = 12345;
    for (unsigned i = 0; i < DECALS; ++i)
        manager->Create(Decal(i, &state), i + 1);

    TArray<DecalId> all;
    manager->QueryInBox({0, 0, 0}, {2 * MAP_HALF, 2 * MAP_HALF, 1e6f}, &all);
    std::printf("decal-demo: %u decals placed, %u cells\n", all.Count(), manager->Grid()->CellCount());
    Totals walk;
    unsigned stops = 0;
    for (float x = -MAP_HALF; x <= MAP_HALF; x += 1024, ++stops) {
        const Coord3f viewer = {x, 0.3f * x, 0};
        for (unsigned i = 0; i < UPDATES_PER_STOP; ++i)
            manager->Update(1.0f / 30, viewer, VIEW_RADIUS);
        GrDeviceEndFrame();
        const Totals now = Count(manager->Grid());
        std::printf("viewer (%6.0f, %6.0f): %u visible cells, %u groups, %u vertices\n", viewer.x, viewer.y, now.cells,
                    now.groups, now.vertices);
        walk.cells += now.cells;
        walk.groups += now.groups;
        walk.vertices += now.vertices;
    }
    std::printf("decal-demo: %u decals, %u stops: %u groups, %u vertices, %u visible cells\n", all.Count(), stops,
                walk.groups, walk.vertices, walk.cells);
    manager->Destroy();
    scene->Release();
    GrDeviceRelease(device);
    return 0;
}
