// One ground-target update of a skill whose footprint must be clear and
// level, aimed at the hill terrain of the collision tests' map: the pick
// under the pointer and the four rim rays go through the collision layer's
// ray cast. Against it, the same five rays made directly with Bullet's
// rayTest and the closest-ray callback, the calls a user of the kit would
// write. The update also clips and filters each ray, runs the range and
// reach tests, the heading and the model pose. The footprint's cylinder
// test answers "clear" here: the bench measures the rays.

#include <benchmark/benchmark.h>

#include <vector>

#include "Vara/Ui/Scenes/Gameplay/GpGroundTargeting.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "bench/Support/BenchCollide.h"

namespace {

Coord3f Game(const CollidePoint& p) { return {p.x, p.y, p.z}; }

struct BenchRay {
    Coord3f from, to;
};

class CBenchGroundEnv final : public CGpNeutralGroundEnv {
public:
    explicit CBenchGroundEnv(CCollideScene* scene) : m_scene(scene) {}
    bool Caster(GpGroundCaster* caster) override {
        caster->position = {aim.x - 200, aim.y, aim.z};
        caster->facing = {1, 0, 0};
        return true;
    }
    void Camera(Coord3f* eye, Coord3f* lookAt) override {
        *eye = {aim.x - 600, aim.y - 600, aim.z - 600};
        *lookAt = aim;
    }
    bool PickGround(Coord3f* point, Coord3f* normal) override {
        CollideHit hit;
        const Coord3f from{aim.x, aim.y, -5000}, to{aim.x, aim.y, 5000};
        Record(from, to);
        if (!CollideCastRayFirst(m_scene, CollideToPhysics(from), CollideToPhysics(to), 0, &hit))
            return false;
        *point = Game(hit.position);
        *normal = {0, 0, 1};
        return true;
    }
    bool LineOfSight(const Coord3f&, const Coord3f&, bool, Coord3f*) override { return true; }
    bool CastRay(const Coord3f& from, const Coord3f& to, uint32_t, Coord3f* point) override {
        Record(from, to);
        CollideHit hit;
        if (!CollideCastRayFirst(m_scene, CollideToPhysics(from), CollideToPhysics(to), 0, &hit))
            return false;
        *point = Game(hit.position);
        return true;
    }
    bool PreviewExtent(Coord3f* extent) override {
        *extent = {60, 60, 300};
        return true;
    }
    float ScreenWidth() override { return 1920; }
    float ScreenHeight() override { return 1080; }
    void ModelsPlace(const GpGroundPose& pose) override { benchmark::DoNotOptimize(pose.centre); }

    Coord3f aim{-3000, 3000, 0};
    bool recording = false;
    std::vector<BenchRay> rays;

private:
    void Record(const Coord3f& from, const Coord3f& to) {
        if (recording)
            rays.push_back({from, to});
    }
    CCollideScene* m_scene;
};

struct CGroundWorld : CBenchCollideMap {
    CBenchGroundEnv env{map.scene};
    CGpGroundTargeting ground{&env};
    GpGroundSkill skill;

    CGroundWorld() {
        skill.skillFlags = GP_SKILL_NO_SIGHT;
        skill.radius = 120;
        skill.maxRange = 1200;
        skill.hasPreview = true;
        skill.abilityFlags2 = GP_ABILITY_CLEAR_FOOTPRINT;
        env.aim = Game(GroundAt(-3000, 3000));
        ground.SetMouseOverWorld(true);
        ground.Begin(3, &skill);
        env.recording = true;
        ground.Update(1 / 60.0f);
        env.recording = false;
    }
};

CGroundWorld& World() {
    static CGroundWorld world;
    return world;
}

void GroundTargetUpdate_Vl(benchmark::State& state) {
    CGroundWorld& world = World();
    for (auto _ : state) {
        world.ground.Update(1 / 60.0f);
        benchmark::DoNotOptimize(world.ground.GetFlags());
    }
    state.counters["rays"] = static_cast<double>(world.env.rays.size());
    state.counters["valid"] = (world.ground.GetFlags() & (GP_GROUND_IN_RANGE | GP_GROUND_UNEVEN)) == GP_GROUND_IN_RANGE;
}

void GroundTargetUpdate_Peer(benchmark::State& state) {
    CGroundWorld& world = World();
    for (auto _ : state) {
        float sum = 0;
        for (const BenchRay& ray : world.env.rays)
            sum += BenchRayTest(world.World(), ray.from, ray.to);
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(GroundTargetUpdate_Vl)->Name("GroundTargetUpdate/VsBulletRayTest/Vl");
BENCHMARK(GroundTargetUpdate_Peer)->Name("GroundTargetUpdate/VsBulletRayTest/Peer");
