#pragma once
// Computes: per-frame work that runs only when what it updates can be
// seen. The renderer triggers a compute whenever a view that can see its
// bound is rendered (a scene's view, or the gather of a model that refers
// to it); it runs its callback at most once per compute frame, however
// many threads trigger it. The frame stamp advances once per rendered frame
// and skips 0, so a new compute runs at its first trigger.

#include <cstdint>

#include "Core/Collections/List.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrHandle.h"

class GrScene;
struct GrModel;
struct GrOcclusionObject;

// Flag bits the renderer reads; the others are the owner's.
enum : uint32_t {
    GR_COMPUTE_SKIP_SHADOW_PASSES = 0x1,  // not in passes with render flag 0x80 or 0x10
    GR_COMPUTE_SKIP_BIT8_PASSES = 0x4,    // not in gathers of passes with render flag 0x100
    GR_COMPUTE_LIST_FOR_DEVICE = 0x10,
};

using GrComputeCallback = void (*)(void* user);

class GrCompute final : public CGrHandle {
public:
    TLink<GrCompute> m_sceneLink;
    TLink<GrCompute> m_deviceLinks[3];
    GrBound m_bound = {};
    GrComputeCallback m_callback = nullptr;
    void* m_user = nullptr;
    uint32_t m_flags = 0;
    GrScene* m_scene = nullptr;
    uint32_t m_lastRun = 0;
    // The compute's object in the occlusion kit (an occluder, user value
    // the compute's address + 1), at the bound's box in the scene's cell,
    // and its registration id (-1: none).
    GrOcclusionObject* m_occlusion = nullptr;
    uint32_t m_occlusionId = 0xFFFFFFFF;

private:
    friend struct ::MemAccess;
    GrCompute(GrComputeCallback callback, void* user, uint32_t flags);
    ~GrCompute() override;
};

GrCompute* GrComputeCreate(GrComputeCallback callback, void* user, uint32_t flags);
void GrComputeSetBounds(GrCompute* compute, const Coord3f* min, const Coord3f* max);
void GrComputeSetSphere(GrCompute* compute, const Coord3f* centre, float radius);
void GrComputeSetFlags(GrCompute* compute, uint32_t bits, bool on);
// Moves the compute to the end of the scene's compute list (null: none).
void GrComputeSetScene(GrCompute* compute, GrScene* scene);
void GrComputeGetBox(const GrCompute* compute, Coord3f* min, Coord3f* max);
// Never runs again.
void GrComputeDetach(GrCompute* compute);
// Registers the bound's box under the compute's tag in its scene's
// occlusion data (the id is -1 while no occlusion data is loaded); release
// gives the id back.
void GrComputeRegisterOcclusionId(GrCompute* compute);
void GrComputeReleaseOcclusionId(GrCompute* compute);
void GrComputeAdvanceFrame();
uint32_t GrComputeGetFrame();
// For tests: the stamp the next advance starts from.
void GrComputeSetFrame(uint32_t stamp);
// Whether a compute has run since the last call (the device's compute
// activity flag), clearing it.
bool IGrDeviceTakeComputeActivity();
// The device's list of computes that gathered models asked for
// (GR_COMPUTE_LIST_FOR_DEVICE), in order; emptied by the device.
void IGrDeviceAddGatheredCompute(GrCompute* compute);
GrCompute* IGrDeviceGatheredComputesHead();
GrCompute* IGrDeviceGatheredComputesNext(GrCompute* compute);
void IGrDeviceClearGatheredComputes();
// Triggers: whether the callback ran.
bool IGrComputeTriggerForPass(GrCompute* compute, uint32_t renderFlags);
bool IGrComputeTriggerInView(GrCompute* compute, uint32_t renderFlags, const float (*planes)[4], float depthRange);

// The scene's compute lists (area 0, under its lock) and their run for a
// view (null: no culling); computes sharing a bit with skipMask are passed
// over.
void GrSceneAddCompute(GrScene* scene, GrCompute* compute);
void GrSceneRemoveCompute(GrScene* scene, GrCompute* compute);
class GrFrustum;
void GrSceneRunComputes(GrScene* scene, uint32_t flags, GrFrustum* view, uint32_t skipMask);

// A model's compute (one reference); triggered for the passes its gathers
// make.
void GrModelSetCompute(GrModel* model, GrCompute* compute);
GrCompute* GrModelGetCompute(GrModel* model);
void GrModelTriggerCompute(GrModel* model, uint32_t flags);
// The compute's box as corners; false (nothing written) without a compute.
bool GrModelGetComputeBounds(GrModel* model, Coord3f* min, Coord3f* max);
// Sets the compute's box; nothing without a compute.
void GrModelSetComputeBounds(GrModel* model, const Coord3f* min, const Coord3f* max);
