// The gather of a pass: which submodels take part, their sort depth and
// frustum, the sort list each goes to, and the frame statistics.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"
#include "Engine/Gr/Scene/GrCompute.h"

namespace {

// A light set whose submodels draw in sort order 12 and never in the lit
// opaque pass.
constexpr uint32_t FIXED_LIGHT_SET[2] = {0x61370654, 0x0051C590};
constexpr uint32_t SORT_SPLIT = 10;  // drawn in lists 11 and 12
constexpr uint32_t SORT_FIXED_LIGHTS = 12;
// Limit for both the frustum length and the magnitude of the sort depth.
constexpr float MAX_DEPTH = 1e6f;

// Counters of the frame statistics.
enum : unsigned {
    COUNTER_TRANSFORMS = 1,
    COUNTER_SUBMODELS = 27,
    // Base of a range: the model's layer is added to it.
    COUNTER_LAYER_SUBMODELS = 28,
    COUNTER_TRIANGLES_DRAWN = 45,
    // Also a base for the layer. Layer 3 counts in 49, and layers up to 13 stay below
    // COUNTER_TRIANGLES.
    COUNTER_LAYER_TRIANGLES = 46,
    COUNTER_TRIANGLES = 60,
    COUNTER_VERTICES = 61,
    COUNTER_EXTRA_INSTANCES = 62,
    COUNTER_INSTANCED = 63,
    COUNTER_VERTICES_DRAWN = 64,
};

struct PassRay {
    Coord3f origin = {0, 0, 0};
    Coord3f dir = {0, 0, 1};
    float width = 0;
};
// Read only for shadow caster passes, so GrModelSetPassRay has to be called before such a gather.
constinit PassRay s_passRay = {};

bool IsFixedLightSet(const GrSubmodelWin* data) {
    uint32_t lights[2];
    GrSubmodelWinGetAssignedLights(data, lights);
    return lights[0] == FIXED_LIGHT_SET[0] && lights[1] == FIXED_LIGHT_SET[1];
}

// The sort order of the pass, or GR_MODEL_SORTS when the submodel is out.
uint32_t SortOrderFor(const GrSubmodel& sub, uint32_t w, uint32_t flags) {
    uint32_t sort = GrSubmodelWinGetDrawBucket(sub.renderData);
    ASSERTMSG(sort < GR_MODEL_SORTS, "sortOrder < GR_SORTS");
    // The range is tested again so that a bad order is left out even where the assert does not
    // stop. An opaque-only pass keeps orders 0 to 2.
    if (sort >= GR_MODEL_SORTS || ((flags & GR_RENDER_OPAQUE_ONLY) && sort > 2))
        return GR_MODEL_SORTS;
    const bool fixedLights = IsFixedLightSet(sub.renderData);
    // What remains for the lit opaque pass is orders 0, 1, 2, 4 and 5, without the draw flag
    // 0x40000 and without the fixed light set.
    if ((flags & GR_RENDER_LIT_OPAQUE) && (sort > 5 || sort == 3 || (w & 0x40000) || fixedLights))
        return GR_MODEL_SORTS;
    // The fixed light set only raises an order: 2 becomes 12, while one above 12 stays. The force
    // flag moves every order to 12.
    if ((fixedLights && sort < SORT_FIXED_LIGHTS) || (flags & GR_RENDER_FORCE_SORT_12))
        sort = SORT_FIXED_LIGHTS;
    // Tests the order after the change above. A fixed-light submodel from bucket 2 is thus late:
    // it is dropped by the no-late flag and kept by the no-early flag.
    if ((sort >= 6 && (flags & GR_RENDER_NO_LATE_SORTS)) || (sort < 6 && (flags & GR_RENDER_NO_EARLY_SORTS)))
        return GR_MODEL_SORTS;
    return sort;
}

// Under any of the three pass flags 0x80, 0x20 and 0x08, a submodel needs state bit 0x2 or 0x4 and
// must not have draw flag 0x80000.
bool PassesStateTests(const GrSubmodel& sub, uint32_t w, uint32_t flags) {
    if ((flags & (0x80 | 0x20 | 0x08)) && ((w & 0x80000) || !(sub.state & 0x6)))
        return false;
    const uint32_t both = GR_RENDER_WITHOUT_BIT8 | GR_RENDER_WITH_BIT8;
    // The two flags each select one half of the submodels by state bit 0x100. Setting both selects
    // everything, the same as setting neither.
    if ((flags & both) != both) {
        if ((flags & GR_RENDER_WITHOUT_BIT8) && (sub.state & 0x100))
            return false;
        if ((flags & GR_RENDER_WITH_BIT8) && !(sub.state & 0x100))
            return false;
    }
    return true;
}

// Adds the submodel's draws to the statistics; false for a geoset without
// indices, which is not drawn.
bool CountDraws(GrModel* model, const GrSubmodel& sub) {
    const GrModelGeometryOps& ops = IGrModelGeometryOps(sub.type);
    uint32_t vertices = 0, indices = 0;
    if (sub.type == DDI_ID_GEOSET) {
        ASSERTMSG(sub.pointer.active, "submodel->pointer.geoset.active");
        if (ops.getCounts)
            ops.getCounts(sub.pointer.active, &vertices, &indices);
        if (!indices)
            return false;
    }
    // Reached by dynasets too, which have their instances reset but add nothing to the geometry
    // counters below.
    const uint32_t capacity = GrModelResetInstances(model);
    // A capacity of 0 or 1 counts as one draw. With 300 indices and capacity 4, 100 triangles are
    // counted once as geometry and 400 as drawn, with 3 extra instances.
    const uint32_t n = capacity >= 2 ? capacity : 1;
    if (sub.type != DDI_ID_GEOSET)
        return true;
    const uint32_t t = indices / 3;
    GrPerfAddCounter(COUNTER_TRIANGLES, t);
    GrPerfAddCounter(COUNTER_VERTICES, vertices);
    GrPerfAddCounter(COUNTER_LAYER_TRIANGLES + static_cast<unsigned>(model->GetLayer()), t * n);
    GrPerfAddCounter(COUNTER_TRIANGLES_DRAWN, t * n);
    GrPerfAddCounter(COUNTER_VERTICES_DRAWN, vertices * n);
    GrPerfAddCounter(COUNTER_EXTRA_INSTANCES, n - 1);
    if (n >= 2)
        GrPerfAddCounter(COUNTER_INSTANCED, 1);
    return true;
}

// Runs the tests from cheap to costly and adds the submodel to its sort list only when all pass.
// Depth, frustum id and frame stamp are written on the submodel itself.
void GatherSubmodel(GrModel* model, uint32_t index, GrFrustum* frustum, uint32_t frame, uint32_t flags,
                    GrSortLists* lists) {
    if (model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING)
        return;
    ASSERTMSG(index < model->m_submodel.Count(), "index < m_submodel.Count()");
    GrSubmodel& sub = model->m_submodel[index];
    // A submodel joins at most once per frame number; a second gather would overwrite the depth
    // and frustum id that its first entry uses.
    if (sub.frameStamp >= frame)
        return;
    if ((flags & GR_RENDER_SHADOW_CASTERS) && !(model->m_flags & GR_MODEL_FLAG_SHADOW_CASTER))
        return;
    // Must precede the read of worldBound below, because the model may have been marked dirty
    // after the bounds pass. It returns at once when the bit is clear.
    GrModelUpdateBounds(model);
    if (!(sub.state & GrSubmodel::STATE_VISIBLE) || !IGrModelMaterialIsReady(sub.material))
        return;
    const uint32_t w = GrSubmodelGetDrawFlags(&sub);
    if (!PassesStateTests(sub, w, flags))
        return;
    const uint32_t sort = SortOrderFor(sub, w, flags);
    if (sort >= GR_MODEL_SORTS)
        return;
    // Triggered before the frustum test, so a model outside the view still has its compute work
    // run.
    if (model->m_compute) {
        IGrComputeTriggerForPass(model->m_compute, flags);
        if (model->m_compute->m_flags & GR_COMPUTE_LIST_FOR_DEVICE)
            IGrDeviceAddGatheredCompute(model->m_compute);
    }
    uint32_t frustumId;
    const float(*planes)[4];
    float depth;
    GrFrustumGetPlanes(frustum, &frustumId, &planes, &depth);
    GrBound bound;
    CCriticalSection& stripe = IGrModelStripe(model);
    // The bound is copied under the lock its update uses, so a half-written box is never tested,
    // and the culling below runs without holding the lock.
    stripe.Enter();
    bound = sub.worldBound;
    stripe.Leave();
    if ((flags & GR_RENDER_SHADOW_CASTERS) &&
        !GrBoundNearRay(&bound, &s_passRay.origin, &s_passRay.dir, s_passRay.width))
        return;
    // Written as a negated range so that NaN is rejected along with zero, negative and huge
    // lengths; depth is a divisor below.
    if (!(depth > 0 && depth < MAX_DEPTH)) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Invalid frustum length %f", depth);
        return;
    }
    float sortDepth = 0;
    if (flags & GR_RENDER_DEPTH_ONLY) {
        // No culling in a depth-only pass. The depth is that of the sphere's near side as a
        // fraction of the frustum length: a plane value of -60, length 100 and radius 10 give (-60
        // + 100 - 10) / 100 = 0.3.
        const float* n = planes[4];
        const Coord3f& c = bound.m_center;
        sortDepth = (n[0] * c.x + n[1] * c.y + n[2] * c.z + n[3] + depth - bound.m_sphereRadius) / depth;
    } else if (!GrBoundCullFrustum(&bound, planes, depth, &sortDepth) && !(w & 0x8000000)) {
        return;
    }
    // Also catches NaN, which would break the ordering of a sort.
    if (!(sortDepth > -MAX_DEPTH && sortDepth < MAX_DEPTH))
        sortDepth = 0;
    if ((sub.type == DDI_ID_GEOSET || sub.type == DDI_ID_DYNASET) && !CountDraws(model, sub))
        return;
    sub.sortDepth = sortDepth;
    sub.frustumId = GrTransSelectFrustumId(frustumId, flags & GR_RENDER_OVERRIDE_FRUSTUM);
    // Stamped only once every test has passed, so a submodel rejected by one pass can still be
    // gathered by another in the same frame.
    sub.frameStamp = frame;
    if (sort == SORT_SPLIT) {
        lists->lists[11].Add(&sub);
        lists->lists[12].Add(&sub);
    } else {
        lists->lists[sort].Add(&sub);
    }
    sub.bucketVariant = 0;
    GrPerfAddCounter(COUNTER_LAYER_SUBMODELS + static_cast<unsigned>(model->GetLayer()), 1);
    GrPerfAddCounter(COUNTER_SUBMODELS, 1);
    GrPerfAddCounter(COUNTER_TRANSFORMS, GrModelGetTransformCount(model));
}

}  // namespace

void GrModelSetPassRay(const Coord3f* origin, const Coord3f* dir, float width) {
    s_passRay = {*origin, *dir, width};
}

// Offers each submodel whose state shares a bit with passMask. A null frustum means the one stored
// by GrModelsCaptureFrustum, so that must have been called for the model.
void IGrModelGather(GrModel* model, GrFrustum* frustum, uint32_t frame, uint32_t renderFlags, uint32_t passMask,
                    GrSortLists* lists) {
    if (model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING)
        return;
    if (!frustum) {
        ASSERTMSG(model->m_frustum, "m_frustum");
        frustum = model->m_frustum;
    }
    for (uint32_t i = 0; i < model->m_submodel.Count(); ++i) {
        if (model->m_submodel[i].state & passMask)
            GatherSubmodel(model, i, frustum, frame, renderFlags, lists);
    }
}

void IGrModelGatherSubmodel(GrModel* model, uint32_t index, GrFrustum* frustum, uint32_t frame, uint32_t renderFlags,
                            uint32_t passMask, GrSortLists* lists) {
    if (model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING)
        return;
    if (!frustum) {
        ASSERTMSG(model->m_frustum, "m_frustum");
        frustum = model->m_frustum;
    }
    if (model->m_submodel[index].state & passMask)
        GatherSubmodel(model, index, frustum, frame, renderFlags, lists);
}

// The reference is a model id followed by a submodel index. No pass mask applies here, and the
// pending-materials test is left to GatherSubmodel.
void IGrModelGatherById(const uint32_t submodelRef[2], GrFrustum* frustum, uint32_t frame, uint32_t renderFlags,
                        GrSortLists* lists) {
    GrModel* model = static_cast<GrModel*>(IGrIdDeref(DDI_ID_MODEL, submodelRef[0]));
    if (!frustum) {
        ASSERTMSG(model->m_frustum, "m_frustum");
        frustum = model->m_frustum;
    }
    GatherSubmodel(model, submodelRef[1], frustum, frame, renderFlags, lists);
}
