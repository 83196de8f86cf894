// Render models from arbitrary bytes: group boxes, world transforms and
// instance transforms of any float bits, and instance counts through the
// re-layout, then the bounds pass, a gather through a frustum and a pick.
// No assertion may fire and no published bound may be non-finite.
//
// Input: a submodel count (1 to 4); per submodel a group count (0 to 3) and
// per group six half floats and a transform slot; an instance count (0 to
// 39); then raw floats for the world transforms, the instance transforms and
// the pick ray, zero when the bytes run out.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/Timer/Timer.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestDisplay.h"
#include "tools/SceneDemo/SceneDemoTexture.h"

namespace {

constexpr uint32_t SLOTS = 4;

// Take copies a whole value or nothing: with 3 bytes left, a float reads as zero and the position
// stays put, so a following byte read still gets real data. The position therefore never passes
// the end.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <class T>
    T Take() {
        T value{};
        const size_t n = m_at + sizeof(T) <= m_size ? sizeof(T) : 0;
        std::memcpy(&value, m_data + m_at, n);
        m_at += n;
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Geometry the model reaches through the callbacks below. The constructor takes the first count,
// so whoever calls Make owes one Release. The private constructor and destructor keep it off the
// stack, and the friend lets the allocator build it.
class CFuzzGeometry final : public GrIdObject {
public:
    static CFuzzGeometry* Make() { return MemNew<CFuzzGeometry>(MemCategoryGetGr()); }
    // Six raw half-float words per group, so the size is six times that of m_slots.
    std::vector<uint16_t> m_boxes;
    std::vector<uint32_t> m_slots;

private:
    friend struct ::MemAccess;
    CFuzzGeometry() : GrIdObject(DDI_ID_GEOSET) { AddRef(); }
    ~CFuzzGeometry() override = default;
};

// The cast is unchecked. It holds because the callbacks are registered for DDI_ID_GEOSET, the id
// type CFuzzGeometry passes to its base.
CFuzzGeometry* Geo(GrIdObject* g) { return static_cast<CFuzzGeometry*>(g); }

void GetIds(GrIdObject* g, uint32_t* id, uint32_t* stream) {
    *id = g->GetId();
    *stream = 0;
}

// The count is in groups, not words: two groups give 12 words and a count of 2. With no groups the
// count is 0 and the pointer must not be read.
const uint16_t* GetGroupBounds(GrIdObject* g, uint32_t* count) {
    *count = static_cast<uint32_t>(Geo(g)->m_slots.size());
    return Geo(g)->m_boxes.data();
}

const uint32_t* GetTransforms(GrIdObject* g, uint32_t* count, uint32_t* slots) {
    *count = static_cast<uint32_t>(Geo(g)->m_slots.size());
    *slots = SLOTS;
    return Geo(g)->m_slots.data();
}

void GetCounts(GrIdObject*, uint32_t* vertices, uint32_t* indices) {
    *vertices = 3;
    *indices = 3;
}

// Hits at the distance of the first group's centre along the ray.
bool Pick(GrIdObject*, const Matrix43*, const Coord3f*, const Coord3f*, float, bool, float* distance) {
    // Written as a negated test so that NaN is refused along with distances of 1 or less. If each
    // result is passed on, 1000 becomes 500, 250, 125 and 62.5 over four hits.
    if (!(*distance > 1))
        return false;
    *distance *= 0.5f;
    return true;
}

// Built once and never deleted, so the display, the material and the scene are shared by all
// inputs of the process.
struct Setup {
    CTestOffscreen display;
    GrMaterial* material = nullptr;
    GrScene* scene = nullptr;
};

Setup* s_setup = nullptr;

void CheckFinite(const float* values, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // The first byte gives 1 + 1 % 4 = 2 submodels. The first has one group with words 1, 0,
        // 0, 1, 1, 1 in slot 0, and the last byte gives the second no groups. The instance count
        // and all transforms then read as zero.
        FuzzBytes plain = {1, 1, 0x00, 0x3C, 0, 0, 0, 0, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0, 0};
        seeds.Add(plain);
        // Three submodels with 2, 0 and 33 % 4 = 1 groups. The third group's box and slot use the
        // first 13 bytes of the generated tail. The next byte is 13 * 37 = 481, stored as 225,
        // which gives 225 % 40 = 25 instances.
        FuzzBytes instanced = {2, 2, 0x00, 0x40, 0, 0, 0, 0, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 1,
                               0, 0,    0x00, 0x3C, 0, 0, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 2, 0, 0x21};
        for (int i = 0; i < 48; ++i)
            instanced.push_back(static_cast<uint8_t>(i * 37));
        seeds.Add(instanced);
    });
    s_setup = new Setup;
    ExeThreadStartup();
    ExeWorkerProcStartup();
    ExePlatformStartup();
    ExeFileStartup();
    TimerStartup();
    ImgStartup();
    GrIdStartup();
    GrPerfStartup();
    Dx9ShaderStartup();
    GrMaterialStartup();
    GrSceneStartup();
    // The hooks are read, changed in one field and written back, so the other hooks keep their
    // values. This and the back end choice come before GrDeviceCreate.
    GrSceneHooks hooks = GrDeviceGetSceneHooks();
    hooks.buildColorTexture = &SceneDemoBuildColorTexture;
    GrDeviceSetSceneHooks(hooks);
    D3d9SelectBackEnd("null");
    uint32_t error = 0;
    const uint32_t size[2] = {320, 240};
    // Nothing after this can run without a device, so a failure ends the process at once.
    if (!GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, DDI_OPEN_NO_RENDER_THREAD, size))
        std::abort();
    // The entries are positional, so their order must follow GrModelGeometryOps. The null ones are
    // operations this geometry does not supply.
    const GrModelGeometryOps ops = {&GetIds, &GetGroupBounds, &GetTransforms, nullptr, &GetCounts, &Pick, nullptr, nullptr};
    GrModelSetGeometryOps(DDI_ID_GEOSET, ops);
    s_setup->material = GrMaterialCreateFromTextureInCategory(nullptr, 0, 0, 0, MemCategoryGetGrTexture());
    s_setup->scene = GrSceneCreate();
    // The view and projection are set once and not touched per input, so the frustum used by the
    // gather is the same for each model.
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 1, 5000, GR_PERSPECTIVE_VERTICAL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in(data, size);
    const uint32_t submodels = 1 + in.Take<uint8_t>() % 4;
    std::vector<GrIdObject*> geometries;
    for (uint32_t s = 0; s < submodels; ++s) {
        CFuzzGeometry* g = CFuzzGeometry::Make();
        const uint32_t groups = in.Take<uint8_t>() % 4;
        for (uint32_t k = 0; k < groups; ++k) {
            for (int i = 0; i < 6; ++i)
                g->m_boxes.push_back(in.Take<uint16_t>());
            // The remainder keeps the slot inside the world array, which has SLOTS entries.
            g->m_slots.push_back(in.Take<uint8_t>() % SLOTS);
        }
        geometries.push_back(g);
    }
    // Zero is a wanted case: it skips GrModelSetInstances below and leaves the model without
    // instances.
    const uint32_t instances = in.Take<uint8_t>() % 40;
    std::vector<GrMaterial*> materials(submodels, s_setup->material);
    GrModel* model = GrModelCreate(submodels, geometries.data(), materials.data(), SLOTS, nullptr, nullptr, 0,
                                   nullptr);
    GrSceneAddModel(s_setup->scene, model);
    Matrix43 world[SLOTS];
    // The floats are stored as read, so NaN, infinities and denormals all reach the model.
    for (Matrix43& m : world)
        for (auto& row : m.m)
            for (float& f : row)
                f = in.Take<float>();
    GrModelSetTransforms(model, SLOTS, world);
    if (instances) {
        std::vector<Matrix43> placed(instances);
        for (Matrix43& m : placed)
            for (auto& row : m.m)
                for (float& f : row)
                    f = in.Take<float>();
        GrModelSetInstances(model, instances, placed.data(), nullptr);
    }

    GrModelBoundsPassBegin();
    GrModelBoundsPassEnd();
    // The bounds are read only after the pass has begun and ended. The inputs may be non-finite,
    // but these results may not.
    CheckFinite(GrModelGetWorldBoundsRaw(model), 8);
    for (const GrSubmodel& sub : model->m_submodel) {
        CheckFinite(&sub.worldBound.m_boxExtent.x, 3);
        CheckFinite(&sub.worldBound.m_center.x, 3);
        CheckFinite(&sub.worldBound.m_sphereRadius, 1);
    }
    GrSortLists lists;
    IGrModelGather(model, GrTransGetFrustum(), 1 + static_cast<uint32_t>(size), 0, 0xFF, &lists);
    // Braces evaluate left to right, so x, y and z take consecutive floats.
    Coord3f origin = {in.Take<float>(), in.Take<float>(), in.Take<float>()};
    Coord3f dir = {in.Take<float>(), in.Take<float>(), in.Take<float>()};
    if (!MathNormalizeInPlace(&dir))
        dir = {0, 0, 1};
    // One NaN or infinity makes the sum non-finite, so a single test covers three components.
    // Large finite values can overflow the sum too, and they fall back to the fixed ray as well.
    if (!std::isfinite(origin.x + origin.y + origin.z) || !std::isfinite(dir.x + dir.y + dir.z)) {
        origin = {0, 0, 0};
        dir = {0, 0, 1};
    }
    float distance = 1000;
    GrModelPickPerspectiveUnchecked(model, &origin, &dir, 0, &distance, nullptr, nullptr, 0);

    // The model goes first, while the geometries it was built from are still held by the counts
    // taken in their constructor.
    model->Release();
    for (GrIdObject* g : geometries)
        g->Release();
    GrModelBoundsPassBegin();
    return 0;
}
