#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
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
    hooks.modelCreateFromGeosets = &ModelCreateFromGeosets;
    hooks.cameraFrameCounter = &GrComputeAdvanceFrame;
    hooks.buildColorTexture = &GrBuildColorTextureDefault;
    hooks.buildReleaseCache = &GrBuildReleaseCache;
    GrDeviceSetSceneHooks(hooks);
}
