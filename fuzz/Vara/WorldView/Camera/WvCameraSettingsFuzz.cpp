// Content camera-settings records with arbitrary values handed to the
// blended settings while the world camera runs: each step is a record (the
// blend time in ms, the field of view in degrees, the zoom range) or a
// clear, then a run of frames. Afterwards the blended values are finite,
// and the camera handed to the renderers is always a valid one.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "fuzz/FuzzSeeds.h"

namespace {

class CEmptyWorld final : public ICameraCollision {
public:
    void* CreateSphere(float radius) override { return new float(radius); }
    void ReleaseSphere(void* shape) override { delete static_cast<float*>(shape); }
    void CastSphere(void*, const Coord3f&, const Coord3f&, TArray<CameraHit>*) override {}
    bool CastRay(const Coord3f&, const Coord3f&, uint32_t, Coord3f*) override { return false; }
};

class CFuzzHost final : public ICameraHost {
public:
    ICameraCollision* GetCollision() override { return &world; }
    float GetOption(CameraOption option) override {
        return option == CAMERA_OPTION_COLLISION ? 3.0f : ICameraHost::GetOption(option);
    }
    CEmptyWorld world;
};

constexpr size_t STEP_BYTES = 22;  // kind, frames, 8 + 4 + 4 + 4

FuzzBytes Step(uint8_t kind, uint8_t frames, uint64_t ms, float fov, float zmin, float zmax) {
    FuzzBytes bytes = {kind, frames};
    uint8_t raw[20];
    std::memcpy(raw, &ms, 8);
    std::memcpy(raw + 8, &fov, 4);
    std::memcpy(raw + 12, &zmin, 4);
    std::memcpy(raw + 16, &zmax, 4);
    bytes.insert(bytes.end(), raw, raw + 20);
    return bytes;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    FuzzBytes a = Step(1, 30, 500, 30, 50, 200);
    const FuzzBytes b = Step(0, 30, 0, 0, 0, 0);
    a.insert(a.end(), b.begin(), b.end());
    seeds.Add(a);
    seeds.Add(Step(1, 60, 20, 170, 0, 1e6f));
    seeds.Add(Step(1, 5, ~0ull, 1, 600, 600));
}

void Check(bool ok) {
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFuzzHost host;
    CameraSetHost(&host);
    CameraTweakerCreate();
    CWvCameraSettings* blended = WvCameraSettingsGet();
    blended->Start();
    CameraManagerCreate();
    blended->SetZoomRangeSink(CameraManager());
    // The records must outlive their use: the settings keep a pointer.
    std::vector<ContentCameraSettings> records(size / STEP_BYTES + 1);
    size_t used = 0;
    for (size_t at = 0; at + STEP_BYTES <= size; at += STEP_BYTES) {
        const uint8_t kind = data[at], frames = data[at + 1] % 64;
        if (kind & 1) {
            ContentCameraSettings& record = records[used++];
            std::memcpy(&record.blendTimeMs, data + at + 2, 8);
            std::memcpy(&record.fovDegrees, data + at + 10, 4);
            std::memcpy(&record.zoomMin, data + at + 14, 4);
            std::memcpy(&record.zoomMax, data + at + 18, 4);
            blended->SetContentOverride(&record);
        } else
            blended->SetContentOverride(nullptr);
        for (unsigned frame = 0; frame < frames; ++frame) {
            blended->Advance(1 / 30.0f);
            CameraManager()->Update(1 / 30.0f, 1 / 30.0f);
            Coord3f eye, lookAt, up;
            float fov;
            CameraManager()->Get(false, &eye, &lookAt, &up, &fov);
            Check(fov >= 0.017453292f && fov <= 3.1241393f);
            Check(std::isfinite(eye.x) && std::isfinite(eye.z) && std::isfinite(lookAt.y) && std::isfinite(up.z));
        }
        Check(std::isfinite(blended->GetFov()) && std::isfinite(blended->GetZoomMin()) &&
              std::isfinite(blended->GetZoomMax()));
    }
    CameraManagerDestroy();
    blended->End();
    CameraTweakerDestroy();
    CameraSetHost(nullptr);
    return 0;
}
