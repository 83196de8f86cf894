// A camera update whose eye is wanted under the hill terrain of the
// collision tests' map, with the collision option at fifteen votes: the
// fan sweeps all fifteen probes (and the render eye one more) and rays
// fourteen starts. Against it, the same sweeps and rays made directly with
// Bullet: convexSweepTest of a sphere with the closest-hit callback and
// rayTest with the closest-ray callback, the calls a user of the kit would
// write. The camera's side also clips each segment to the map, filters by
// layer, sorts every hit and fills the hit records, and does the camera's
// own smoothing and vote.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Vara/WorldView/Camera/WvCameraCollision.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/Camera/WvCameraState.h"
#include "bench/Support/BenchCollide.h"

namespace {

// Writes down every query it passes on.
class CRecordingCollision final : public ICameraCollision {
public:
    struct Sweep {
        float radius;
        Coord3f from, to;
    };
    struct Ray {
        Coord3f from, to;
    };
    explicit CRecordingCollision(ICameraCollision* inner) : m_inner(inner) {}
    void* CreateSphere(float radius) override {
        void* shape = m_inner->CreateSphere(radius);
        m_radius = radius;
        return shape;
    }
    void ReleaseSphere(void* shape) override { m_inner->ReleaseSphere(shape); }
    void CastSphere(void* shape, const Coord3f& from, const Coord3f& to, TArray<CameraHit>* hits) override {
        if (recording)
            sweeps.push_back({m_radius, from, to});
        m_inner->CastSphere(shape, from, to, hits);
    }
    bool CastRay(const Coord3f& from, const Coord3f& to, uint32_t mask, Coord3f* hit) override {
        if (recording)
            rays.push_back({from, to});
        return m_inner->CastRay(from, to, mask, hit);
    }
    bool recording = false;
    std::vector<Sweep> sweeps;
    std::vector<Ray> rays;

private:
    ICameraCollision* m_inner;
    float m_radius = 0;
};

class CBenchHost final : public ICameraHost {
public:
    ICameraCollision* collision = nullptr;
    float GetOption(CameraOption option) override {
        return option == CAMERA_OPTION_COLLISION ? 15.0f : ICameraHost::GetOption(option);
    }
    ICameraCollision* GetCollision() override { return collision; }
};

struct CCameraWorld : CBenchCollideMap {
    CWvCameraCollision collision{map.scene};
    CRecordingCollision recorder{&collision};
    CBenchHost host;
    CWvCameraState* camera = nullptr;
    Coord3f pivot;

    CCameraWorld() {
        host.collision = &recorder;
        CameraSetHost(&host);
        CameraTweakerCreate();
        pivot = {-3000, 3000, GroundAt(-3000, 3000).z - 60};
        camera = new CWvCameraState;
        Aim();
        recorder.recording = true;
        camera->Update(1 / 60.0f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
        recorder.recording = false;
    }
    ~CCameraWorld() {
        delete camera;
        CameraTweakerDestroy();
        CameraSetHost(nullptr);
    }
    // The same frame every time: the eye wanted 600 away, pitched under the
    // ground.
    void Aim() {
        camera->m_zoomMin = 10;
        camera->m_zoomMax = 1000;
        camera->m_lookAtTarget = camera->m_pivot = pivot;
        camera->m_zoomTarget = camera->m_logicDistance = camera->m_renderDistance = 600;
        camera->m_pitch = camera->m_pitchTarget = 1.0f;
        camera->m_yaw = camera->m_yawTarget = 0.3f;
    }
};

CCameraWorld& World() {
    static CCameraWorld world;
    return world;
}

void CameraProbes_Vl(benchmark::State& state) {
    CCameraWorld& world = World();
    for (auto _ : state) {
        world.Aim();
        world.camera->Update(1 / 60.0f, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
        benchmark::DoNotOptimize(world.camera->m_logicEyeTarget);
    }
    state.counters["sweeps"] = static_cast<double>(world.recorder.sweeps.size());
    state.counters["rays"] = static_cast<double>(world.recorder.rays.size());
    state.counters["blocked"] = world.camera->m_blockedCount;
}

void CameraProbes_Peer(benchmark::State& state) {
    CCameraWorld& world = World();
    btSphereShape sphere(world.recorder.sweeps.empty() ? 1.0f : world.recorder.sweeps[0].radius / COLLIDE_UNITS);
    for (auto _ : state) {
        float sum = 0;
        for (const CRecordingCollision::Sweep& sweep : world.recorder.sweeps) {
            const btTransform start(btQuaternion::getIdentity(), BenchBt(sweep.from));
            const btTransform end(btQuaternion::getIdentity(), BenchBt(sweep.to));
            btCollisionWorld::ClosestConvexResultCallback callback(start.getOrigin(), end.getOrigin());
            world.World()->convexSweepTest(&sphere, start, end, callback, 0);
            if (callback.hasHit())
                sum += callback.m_closestHitFraction;
        }
        for (const CRecordingCollision::Ray& ray : world.recorder.rays)
            sum += BenchRayTest(world.World(), ray.from, ray.to);
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(CameraProbes_Vl)->Name("CameraProbes/Vl");
BENCHMARK(CameraProbes_Peer)->Name("CameraProbes/Peer");
