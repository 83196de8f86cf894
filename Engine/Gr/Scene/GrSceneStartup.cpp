#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"
#include "Engine/Gr/GrOcclusion.h"
#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrLight.h"
#include "Engine/Gr/Scene/GrLightPrograms.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Lightning/GrLightningWin.h"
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

// The occlusion kit's resolve, frustum culling only: the submodels of every
// model of the camera's scene that the camera's frustum holds.
bool CameraResolveVisible(GrCamera* camera, uint32_t passFlags, TArray<uintptr_t>* out) {
    static TArray<GrModel*> s_models{64};
    s_models.SetCount(0);
    if (!CameraSceneModels(camera, &s_models))
        return false;
    for (GrModel* model : s_models)
        IGrModelCollectVisibleUsers(model, CameraFrustum(camera), CameraPassMask(camera), passFlags, out);
    return true;
}

// A dynamic occlusion object counts for the camera whose scene holds its
// compute, or its submodel's model. A camera without a scene (none in the
// program) takes every object.
bool CameraSceneHasUser(GrCamera* camera, uintptr_t user) {
    if (!camera || !camera->m_scene)
        return true;
    if (user & GR_OCCLUSION_USER_COMPUTE)
        return reinterpret_cast<const GrCompute*>(user & ~GR_OCCLUSION_USER_COMPUTE)->m_scene == camera->m_scene;
    return IGrModelUserSubmodel(user)->model->m_scene == camera->m_scene;
}

// What the visibility pass draws for the submodels it took: each one
// gathered for the camera's pass like a model's (under the pass's
// GR_RENDER_DEPTH_ONLY the kit has culled, so the gather does not).
void OcclusionUserItems(GrCamera* camera, const uintptr_t* users, uint32_t count, uint32_t frameStamp,
                        uint32_t passFlags, TArray<GrRenderItem*>* out) {
    GrFrustum* const frustum = CameraFrustum(camera);
    const uint32_t passMask = CameraPassMask(camera);
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(!(users[i] & GR_OCCLUSION_USER_COMPUTE), "!COMPUTE_PTR_CHECK(user)");
        IGrModelQueueSubmodelItems(IGrModelUserSubmodel(users[i]), frustum, passMask, frameStamp, passFlags, out);
    }
}

void* CameraScene(GrCamera* camera) { return camera ? camera->m_scene : nullptr; }

// The visibility pass ANDs the camera's pass mask with each item's.
uint32_t CameraStamp(GrCamera* camera) { return CameraPassMask(camera); }

// Before a visibility resolve: the bounds of the scene's models that moved
// are computed and published, so that the boxes tested are current.
void CameraPrepareScene(GrCamera* camera, uint32_t) {
    static TArray<GrModel*> s_models{64};
    s_models.SetCount(0);
    if (!CameraSceneModels(camera, &s_models))
        return;
    for (GrModel* model : s_models)
        GrModelUpdateBounds(model);
}

// A prop's model as the tome's static object: its items for the camera.
void ModelOcclusionItems(void* model, GrCamera* camera, uint32_t frameStamp, uint32_t passFlags,
                         TArray<GrRenderItemBox>* out) {
    IGrModelQueueRenderItemBoxes(GrModelCheck(static_cast<GrModel*>(model)), CameraFrustum(camera),
                                 CameraPassMask(camera), frameStamp, passFlags, out);
}

void ModelEndFrame() {
    GrModelUpdatePendingMaterials();
    GrModelUpdatePendingReplacements();
}

// The draw path's camera: the frozen view and projection of the draw's
// frustum, its eye and its depth range (near, far). A draw without a
// frustum keeps the identity camera.
bool DrawCamera(uint32_t matrixId, float view[16], float projection[16], float eye[4], float values[2]) {
    if (matrixId == DDI_INVALID_ID)
        return false;
    Coord3f at{};
    GrFrustumGetMatricesById(matrixId, view, projection, &at, values, nullptr);
    eye[0] = at.x;
    eye[1] = at.y;
    eye[2] = at.z;
    eye[3] = 1.0f;
    return true;
}

void DrawInstances(uint32_t modelId, uint32_t, uint32_t* count, const float** transforms, const uint32_t** colors,
                   uint32_t* visible, const uint32_t** visibility) {
    // Every submodel of a model draws the same instances.
    GrModelGetInstanceDataById(modelId, count, transforms, colors, visible, visibility);
}

// The effects' device-lifetime steps: the cloud job group and the device
// thread's generator at start, released cloud blocks once per frame before
// the draws, the turbulence clock at each frame's end.
void EffectsStartup() {
    GrCloudJobsStart();
    GrLightningPlatformInit();
}

void EffectsFrameEnd(uint32_t) { GrCloudTickTurbulenceTime(); }

void ClearDrawAccess() { Dx9DrawSetSceneAccess(Dx9SceneAccess{}); }

// The device's scene hooks from before the scene started, put back when it
// stops: a device made later must not call into the stopped model store.
constinit GrSceneHooks s_hooksBefore{};
void RestoreSceneHooks() { GrDeviceSetSceneHooks(s_hooksBefore); }

// What a dynaset's output reads of the frustum it is drawn through: the
// camera's view, the corners (the eye first for a perspective one) and
// whether it is a perspective one.
bool FrustumOutputData(uint32_t frustumId, GrFrustumOutputData* data) {
    if (frustumId == DDI_INVALID_ID)
        return false;
    const GrFrustum* f = static_cast<const GrFrustum*>(IGrIdDeref(DDI_ID_MATRIX, frustumId));
    if (!f)
        return false;
    data->view = f->m_view;
    static_assert(sizeof(data->corners) == sizeof(f->m_corners));
    std::memcpy(data->corners, f->m_corners, sizeof(data->corners));
    data->perspective = !GrFrustumIsOrthographic(f);
    return true;
}

void InstallDrawAccess() {
    Dx9SceneAccess access{};
    access.getCamera = &DrawCamera;
    access.getBonePalette = &GrModelGetBonePaletteById;
    access.getInstances = &DrawInstances;
    access.getFileId = &GrModelGetDebugTokenById;
    access.lockModel = &GrModelLockById;
    access.unlockModel = &GrModelUnlockById;
    access.getTexTransformCount = &GrModelGetTexTransformCountById;
    Dx9DrawSetSceneAccess(access);
    StartupRegisterExit(&ClearDrawAccess);
}

}  // namespace

void GrSceneStartup() {
    GrModelStartup();
    GrOcclusionSetAlwaysVisibleTest(&IGrModelOcclusionAlwaysVisible);
    GrModelRegisterGeometryOps();
    GrSceneHooks hooks = GrDeviceGetSceneHooks();
    s_hooksBefore = hooks;
    StartupRegisterExit(&RestoreSceneHooks);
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
    hooks.cameraSceneHasUser = &CameraSceneHasUser;
    hooks.occlusionUserItems = &OcclusionUserItems;
    hooks.cameraScene = &CameraScene;
    hooks.cameraStamp = &CameraStamp;
    hooks.cameraPrepareScene = &CameraPrepareScene;
    hooks.modelOcclusionItems = &ModelOcclusionItems;
    hooks.modelCreateFromGeosets = &ModelCreateFromGeosets;
    hooks.frustumOutputData = &FrustumOutputData;
    hooks.cameraFrameCounter = &GrComputeAdvanceFrame;
    hooks.buildColorTexture = &GrBuildColorTextureDefault;
    hooks.buildReleaseCache = &GrBuildShutdown;
    hooks.cloudStartup = &EffectsStartup;
    hooks.cloudStop = &GrCloudJobsStop;
    hooks.cloudPreDraw = &GrCloudFlushReleased;
    hooks.cloudFrameTiming = &EffectsFrameEnd;
    GrDeviceSetSceneHooks(hooks);
    // Computes that the visibility pass finds run through their pass trigger;
    // none starts a job of its own.
    GrDeviceSetUmbraComputeHooks({[](void* compute) { return static_cast<GrCompute*>(compute)->m_flags; },
                                  [](void* compute, uint32_t passFlags) {
                                      IGrComputeTriggerForPass(static_cast<GrCompute*>(compute), passFlags);
                                      return 0;
                                  }});
    GrLightStartup();
    GrLightProgramsStartup();
    InstallDrawAccess();
}
