// One cloth step of a 32 × 32 patch (top row held, structural distance
// constraints between neighbours, four relaxation iterations, gravity)
// against Bullet's btSoftBody on the same patch: its motion prediction,
// four position iterations over the same links and its integration. Both
// rebuild what a renderer needs afterwards (the cloth its normals and
// bounds, Bullet its normals and node tree).

#include <benchmark/benchmark.h>

#include <cstdint>

#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyHelpers.h>

#include "Engine/Gr/Cloth/GrClothInt.h"
#include "Engine/Gr/GrId.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Engine/Gr/Cloth/GrClothTestSupport.h"

namespace {

constexpr uint32_t SIDE = 32;
constexpr int ITERATIONS = 4;

void BM_ClothStep_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    GrIdStartup();
    GrTestClothPatch patch;
    patch.columns = patch.rows = SIDE;
    GrCloth* cloth = patch.Create();
    GrClothSetParams(cloth, ITERATIONS, 0.01f, 1, 1, 0, 0, 0, 1, 0);
    cloth->m_state &= ~GR_CLOTH_STATE_NOT_PLACED;
    const ClothSkin skin{{}, &cloth->m_placement};
    for (auto _ : state) {
        GrClothStep(cloth, skin, {0, 0, 0}, false);
        GrClothRebuildNormals(cloth);
        benchmark::DoNotOptimize(cloth->m_normals.Data());
    }
    GrClothRelease(cloth);
}
BENCHMARK(BM_ClothStep_Vl)->Name("BM_ClothStep/Vl");

void BM_ClothStep_Peer(benchmark::State& state) {
    btSoftBodyWorldInfo info;
    info.m_gravity = btVector3(0, 0, 384);
    info.m_sparsesdf.Initialize();
    const btScalar far = SIDE - 1;
    btSoftBody* body = btSoftBodyHelpers::CreatePatch(info, btVector3(0, 0, 0), btVector3(far, 0, 0),
                                                      btVector3(0, -far, 0), btVector3(far, -far, 0), SIDE, SIDE, 0,
                                                      false);
    for (uint32_t c = 0; c < SIDE; ++c)
        body->setMass(static_cast<int>(c), 0);
    body->m_cfg.piterations = ITERATIONS;
    body->m_cfg.kDP = 0.01f;
    for (auto _ : state) {
        body->predictMotion(1.0f / 30);
        body->solveConstraints();
        body->integrateMotion();
        body->updateNormals();
        benchmark::DoNotOptimize(&body->m_nodes[SIDE * SIDE - 1].m_n);
    }
    delete body;
}
BENCHMARK(BM_ClothStep_Peer)->Name("BM_ClothStep/Peer");

}  // namespace
