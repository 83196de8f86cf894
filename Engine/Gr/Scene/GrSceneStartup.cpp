#include <cstring>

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

void ModelEndFrame() {
    GrModelUpdatePendingMaterials();
    GrModelUpdatePendingReplacements();
}

}  // namespace

void GrSceneStartup() {
    GrModelStartup();
    GrSceneHooks hooks = GrDeviceGetSceneHooks();
    hooks.transStartup = &GrTransAddRef;
    hooks.transShutdown = &GrTransRelease;
    hooks.modelStartup = &GrModelDeferFreeBegin;
    hooks.modelShutdown = &GrModelDeferFreeEnd;
    hooks.modelGetBound = &ModelGetBound;
    hooks.modelEndFrame = &ModelEndFrame;
    hooks.cameraSceneModels = &CameraSceneModels;
    hooks.cameraFrameCounter = &GrComputeAdvanceFrame;
    hooks.buildColorTexture = &GrBuildColorTextureDefault;
    hooks.buildReleaseCache = &GrBuildReleaseCache;
    GrDeviceSetSceneHooks(hooks);
}
