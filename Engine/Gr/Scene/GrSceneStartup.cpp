#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

void ModelGetBound(GrModel* model, float out[8]) {
    std::memcpy(out, GrModelGetWorldBoundsRaw(GrModelCheck(model)), 8 * sizeof(float));
}

bool CameraSceneModels(GrCamera* camera, TArray<GrModel*>* out) {
    if (!camera || !camera->m_scene)
        return false;
    GrSceneCollectModels(camera->m_scene, out);
    return true;
}

// Tells a model's creator when the model goes, then deletes itself.
class CModelDestroyNotice final : public IGrModelOwner {
public:
    CModelDestroyNotice(void (*onDestroy)(void*), void* context) : m_onDestroy(onDestroy), m_context(context) {}
    void OnModelDestroy(GrModel*) override {
        m_onDestroy(m_context);
        MemDelete(this);
    }
    void OnModelCreated(GrModel*) override {}

private:
    void (*m_onDestroy)(void*);
    void* m_context;
};

GrModel* ModelCreateFromGeosets(uint32_t count, GrIdObject* const* geometries, GrMaterial* const* materials,
                                void (*onDestroy)(void*), void* context) {
    IGrModelOwner* owner = onDestroy ? MemNew<CModelDestroyNotice>(MemCategoryGetGr(), onDestroy, context) : nullptr;
    return GrModelCreate(count, geometries, materials, 0, nullptr, nullptr, 0, owner);
}

GrIdObject* ModelIdObject(GrModel* model) { return model; }

// A camera draws its own captured frustum and the submodel passes of its
// mask; a list of models without a camera draws each model's frustum.
GrFrustum* CameraFrustum(GrCamera* camera) {
    if (!camera)
        return nullptr;
    ASSERTMSG(camera->m_frustum, "frustum");
    return camera->m_frustum;
}

uint32_t CameraPassMask(GrCamera* camera) { return camera ? camera->m_passFlags : 0xFFFFFFFF; }

void ModelQueue(GrModel* model, GrCamera* camera, uint32_t frameStamp, uint32_t passFlags) {
    IGrModelQueueRenderItems(GrModelCheck(model), CameraFrustum(camera), CameraPassMask(camera), frameStamp,
                             passFlags, nullptr);
}

bool CameraHasOcclusion(GrCamera* camera) { return camera && camera->m_occlusion; }

void CameraPrepareOcclusion(GrCamera* camera, uint32_t mode) { GrCameraSetOcclusionFlags(camera, mode); }

// The occlusion kit's resolve, frustum culling only: every model of the
// camera's scene, gathered against the camera's frustum.
bool CameraResolveVisible(GrCamera* camera, uint32_t frameStamp, uint32_t passFlags, TArray<GrRenderItem*>* out) {
    static TArray<GrModel*> s_models{64};
    s_models.SetCount(0);
    if (!CameraSceneModels(camera, &s_models))
        return false;
    for (GrModel* model : s_models)
        IGrModelQueueRenderItems(model, CameraFrustum(camera), CameraPassMask(camera), frameStamp, passFlags, out);
    return true;
}

void ModelEndFrame() {
    GrModelUpdatePendingMaterials();
    GrModelUpdatePendingReplacements();
}

}  // namespace

void GrSceneStartup() {
    GrModelStartup();
    GrModelRegisterGeometryOps();
    GrSceneHooks hooks = GrDeviceGetSceneHooks();
    hooks.transStartup = &GrTransAddRef;
    hooks.transShutdown = &GrTransRelease;
    hooks.modelStartup = &GrModelDeferFreeBegin;
    hooks.modelShutdown = &GrModelDeferFreeEnd;
    hooks.modelGetBound = &ModelGetBound;
    hooks.modelIdObject = &ModelIdObject;
    hooks.modelEndFrame = &ModelEndFrame;
    hooks.cameraSceneModels = &CameraSceneModels;
    hooks.modelQueue = &ModelQueue;
    hooks.cameraHasOcclusion = &CameraHasOcclusion;
    hooks.cameraPrepareOcclusion = &CameraPrepareOcclusion;
    hooks.cameraResolveVisible = &CameraResolveVisible;
    hooks.modelCreateFromGeosets = &ModelCreateFromGeosets;
    hooks.cameraFrameCounter = &GrComputeAdvanceFrame;
    hooks.buildColorTexture = &GrBuildColorTextureDefault;
    hooks.buildReleaseCache = &GrBuildReleaseCache;
    GrDeviceSetSceneHooks(hooks);
}
