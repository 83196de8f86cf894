// scene-demo: 1,000 render models in a scene on the null device for 100
// frames. Each frame moves a tenth of the models, runs the bounds pass,
// gathers every model through a camera that turns on the spot, picks along
// the view, and presents; the totals of gathered, culled and picked
// submodels are printed at the end. The models' geometry is a record of the
// demo's own (one box per model), picked by a ray-box test.
//
// The null device opens a hidden window: run it with SDL_VIDEODRIVER=offscreen
// where there is no display.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Gr/BoundsCalc/Common/BoundsCalc.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/Timer/Timer.h"
#include "tools/SceneDemo/SceneDemoTexture.h"
#include "tests/Support/TestNullDevice.h"

namespace {

constexpr unsigned MODELS = 1000;
constexpr unsigned FRAMES = 100;
constexpr unsigned GRID = 40;  // models per row
constexpr float SPACING = 12.0f;

// One box of half extent 2 around the origin on transform slot 0.
class CDemoBox final : public GrIdObject {
public:
    static CDemoBox* Make() { return MemNew<CDemoBox>(MemCategoryGetGr()); }
    uint16_t m_box[6];
    uint32_t m_slot = 0;
    Coord3f m_centre = {0, 0, 0};  // where its model placed it

private:
    friend struct ::MemAccess;
    CDemoBox() : GrIdObject(DDI_ID_GEOSET) {
        const float f[6] = {0, 0, 0, 2, 2, 2};
        for (int i = 0; i < 6; ++i)
            m_box[i] = BoundsFloatToHalf(f[i]);
        AddRef();
    }
    ~CDemoBox() override = default;
};

void GetIds(GrIdObject* geometry, uint32_t* id, uint32_t* stream) {
    *id = geometry->GetId();
    *stream = 0;
}

const uint16_t* GetGroupBounds(GrIdObject* geometry, uint32_t* count) {
    *count = 1;
    return static_cast<CDemoBox*>(geometry)->m_box;
}

const uint32_t* GetTransforms(GrIdObject* geometry, uint32_t* count, uint32_t* slots) {
    *count = 1;
    *slots = 1;
    return &static_cast<CDemoBox*>(geometry)->m_slot;
}

void GetCounts(GrIdObject*, uint32_t* vertices, uint32_t* indices) {
    *vertices = 8;
    *indices = 36;
}

// A ray against the box of half extent 2 where its model placed it (or
// where the instance transform places it).
bool PickBox(GrIdObject* geometry, const Matrix43* transform, const Coord3f* origin, const Coord3f* dir, float, bool,
             float* distance) {
    const Coord3f c = transform ? Coord3f{transform->m[0][3], transform->m[1][3], transform->m[2][3]}
                                : static_cast<CDemoBox*>(geometry)->m_centre;
    const float o[3] = {origin->x - c.x, origin->y - c.y, origin->z - c.z}, d[3] = {dir->x, dir->y, dir->z};
    float t0 = 0, t1 = INFINITY;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (std::fabs(o[i]) > 2)
                return false;
            continue;
        }
        float a = (-2 - o[i]) / d[i], b = (2 - o[i]) / d[i];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (t0 > t1 || t0 >= *distance)
        return false;
    *distance = t0;
    return true;
}

Coord3f Home(unsigned i) {
    return {(static_cast<float>(i % GRID) - GRID / 2.0f) * SPACING, (static_cast<float>(i / GRID) - 12.0f) * SPACING,
            0};
}

void Place(GrModel* model, CDemoBox* box, Coord3f at) {
    box->m_centre = at;
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransTranslate(GR_TRANSFORM_WORLD, &at);
    GrModelResetTransform(model, 0);
}

CGrDevice* StartDevice() { return TestNullDeviceStart(640, 360); }

}  // namespace

int main() {
    CGrDevice* device = StartDevice();
    if (!device) {
        std::fprintf(stderr, "scene-demo: the null device did not open (no display? set SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    GrSceneHooks hooks = GrDeviceGetSceneHooks();
    hooks.buildColorTexture = &SceneDemoBuildColorTexture;
    GrDeviceSetSceneHooks(hooks);
    const GrModelGeometryOps ops = {&GetIds,    &GetGroupBounds, &GetTransforms, nullptr,
                                    &GetCounts, &PickBox,        nullptr,        nullptr};
    GrModelSetGeometryOps(DDI_ID_GEOSET, ops);
    // A null texture stands for white.
    GrMaterial* material = GrMaterialCreateFromTextureInCategory(nullptr, 0, 0, 0, MemCategoryGetGrTexture());
    GrScene* scene = GrSceneCreate();
    GrCamera* camera = GrCameraCreate();
    GrCameraSetScene(camera, scene);

    std::vector<CDemoBox*> boxes;
    std::vector<GrModel*> models;
    for (unsigned i = 0; i < MODELS; ++i) {
        boxes.push_back(CDemoBox::Make());
        GrIdObject* geometry = boxes.back();
        models.push_back(GrModelCreate(1, &geometry, &material, 1, nullptr, nullptr, 0, nullptr));
        Place(models.back(), boxes.back(), Home(i));
        GrSceneAddModel(scene, models.back());
    }

    unsigned gathered = 0, culled = 0, picked = 0;
    const Coord3f eye = {0, 0, 150}, up = {0, 0, 1};
    for (unsigned frame = 1; frame <= FRAMES; ++frame) {
        // A tenth of the models bob up and down.
        for (unsigned i = frame % 10; i < MODELS; i += 10) {
            Coord3f at = Home(i);
            at.z = 5.0f * std::sin(static_cast<float>(frame) * 0.3f + static_cast<float>(i));
            Place(models[i], boxes[i], at);
        }
        // The camera looks down and slowly turns.
        const float angle = static_cast<float>(frame) * 0.06f;
        const Coord3f target = {200 * std::cos(angle), 200 * std::sin(angle), 0};
        GrTransLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
        GrTransPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 1, 1000, GR_PERSPECTIVE_VERTICAL);
        GrCameraCaptureFrustum(camera);

        GrModelBoundsPassBegin();
        GrModelBoundsPassEnd();
        TArray<GrModel*> inScene;
        GrSceneCollectModels(scene, &inScene);
        GrSortLists lists;
        for (GrModel* model : inScene)
            IGrModelGather(model, camera->m_frustum, frame, 0, 0xFF, &lists);
        unsigned drawn = 0;
        for (const auto& list : lists.lists)
            drawn += list.Count();
        gathered += drawn;
        culled += inScene.Count() - drawn;

        Coord3f dir = target - eye;
        MathNormalizeInPlace(&dir);
        float distance = 10000;
        picked += GrSceneIntersectModels(scene, &eye, &dir, 0, &distance, 0) ? 1 : 0;
        GrDeviceEndFrame();
    }
    std::printf("scene-demo: %u models, %u frames: %u gathered, %u culled, %u picked\n", MODELS, FRAMES, gathered,
                culled, picked);

    for (GrModel* model : models)
        model->Release();
    for (CDemoBox* box : boxes)
        box->Release();
    camera->Release();
    scene->Release();
    material->Release();
    GrDeviceRelease(device);
    return 0;
}
