/*
 * Runs callbacks for things in view, at most once per frame stamp. A trigger first filters by pass
 * flags and, for scene views, by the compute's bound; Run then claims the current stamp by an
 * atomic exchange and calls back. Changing a compute's bound or scene also moves its occlusion
 * object, so box and cell stay in step with it. Scene lists and the device's gathered list link
 * computes without holding references, so the destructor has to unlink them; a compute, in turn,
 * holds a reference on its scene.
 */
#include "Engine/Gr/Scene/GrCompute.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrOcclusion.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

constexpr uint32_t RENDER_SHADOW = 0x80;
constexpr uint32_t RENDER_CASTERS = 0x10;
constexpr uint32_t RENDER_BIT8 = 0x100;

constinit uint32_t s_frame = 1;
// Raised by Run when it calls a callback, and cleared by whoever takes it.
constinit uint32_t s_computeActivity = 0;
// Added to a compute's address to form its occlusion user value. It needs the address's low bit to
// be free, which the constructor asserts.
constexpr uintptr_t COMPUTE_TAG = 1;

// The device's gathered computes, through the first device link.
constinit TList<GrCompute> s_gathered;

TList<GrCompute>& Gathered(const GrCompute* compute = nullptr) {
    // The link's offset within GrCompute is measured from the first compute passed in. Until then
    // the list is unusable, so callers without a compute test for the uninitialised offset first.
    if (compute && s_gathered.LinkOffset() == static_cast<int>(LINK_OFFSET_UNINIT))
        s_gathered.SetLinkOffset(static_cast<int>(reinterpret_cast<const char*>(&compute->m_deviceLinks[0]) -
                                                  reinterpret_cast<const char*>(compute)));
    return s_gathered;
}

// The occlusion object follows the bound's box and the scene's cell.
void PlaceOcclusion(GrCompute* compute) {
    GrOcclusionObject* object = compute->m_occlusion;
    const Coord3f lo = compute->m_bound.m_center - compute->m_bound.m_boxExtent;
    const Coord3f hi = compute->m_bound.m_center + compute->m_bound.m_boxExtent;
    const float min[3] = {lo.x, lo.y, lo.z}, max[3] = {hi.x, hi.y, hi.z};
    std::memcpy(object->min, min, sizeof(min));
    std::memcpy(object->max, max, sizeof(max));
    // Cleared first, so that a compute without a scene does not keep the cell of its last one.
    object->cell = nullptr;
    // An id already registered is given the new box too; otherwise the manager would go on using
    // the bounds from registration.
    if (compute->m_occlusionId != GR_NO_OCCLUSION_ID)
        IGrOcclusionSetHandleBounds(compute->m_occlusionId, min, max);
    if (compute->m_scene) {
        GrBox box;
        std::memcpy(box.extent, &compute->m_bound.m_boxExtent, sizeof(box.extent));
        std::memcpy(box.centre, &compute->m_bound.m_center, sizeof(box.centre));
        object->cell = GrSceneGetCellForBox(compute->m_scene, &box);
    }
}

bool SkippedByShadowPasses(const GrCompute* compute, uint32_t flags) {
    return (compute->m_flags & GR_COMPUTE_SKIP_SHADOW_PASSES) && (flags & (RENDER_SHADOW | RENDER_CASTERS));
}

// At most once per frame stamp: the stamp is claimed by the trigger whose
// exchange wins.
bool Run(GrCompute* compute) {
    // Suppose the stamp is 7 and two threads both read a last run of 6. One exchange replaces 6
    // with 7; the other no longer finds 6 and returns false. A trigger filtered out before this
    // point leaves the stamp unclaimed, so a later view in the same frame can still run the
    // compute.
    const uint32_t frame = AtomicLoadAcquire(&s_frame);
    const uint32_t last = AtomicLoadAcquire(&compute->m_lastRun);
    if (last == frame || !AtomicCompareExchangeSwapped(&compute->m_lastRun, frame, last))
        return false;
    // A detached compute has a null callback. It may still be linked in a scene, and stops here
    // without raising the activity flag.
    const GrComputeCallback callback = AtomicLoadAcquire(&compute->m_callback);
    if (!callback)
        return false;
    AtomicStoreRelease(&s_computeActivity, 1u);
    callback(compute->m_user);
    return true;
}

TList<GrCompute>& ComputeList(GrScene* scene, GrCompute* compute) {
    // Scene computes are kept in area 0. The link offset is set on first use, and the caller must
    // hold that area's lock.
    TList<GrCompute>& list = scene->m_areas[0]->computes;
    if (list.LinkOffset() == static_cast<int>(LINK_OFFSET_UNINIT))
        list.SetLinkOffset(static_cast<int>(reinterpret_cast<const char*>(&compute->m_sceneLink) -
                                            reinterpret_cast<const char*>(compute)));
    return list;
}

}  // namespace

GrCompute::GrCompute(GrComputeCallback callback, void* user, uint32_t flags)
    : m_callback(callback), m_user(user), m_flags(flags) {
    GR_HOOK(GrDeviceGetRenderHooks(), umbraAddRef);
    const uintptr_t address = reinterpret_cast<uintptr_t>(this);
    ASSERTMSG(!(address & COMPUTE_TAG), "!((unsigned_ptr)this & 1)");
    // The user value is the address with its low bit set. Box and cell start at zero and are
    // filled in by the first PlaceOcclusion.
    m_occlusion = MemNew<GrOcclusionObject>(MemCategoryGetGrUmbra());
    *m_occlusion = {address + COMPUTE_TAG, GrOcclusionObject::FLAG_OCCLUDER, 0, nullptr, {0, 0, 0}, {0, 0, 0}};
}

GrCompute::~GrCompute() {
    if (m_scene) {
        // Unlinking takes a lock that lives in the scene's area, so it must come before the scene
        // reference is released.
        GrSceneRemoveCompute(m_scene, this);
        m_scene->Release();
    }
    MemDelete(m_occlusion);
    GR_HOOK(GrDeviceGetRenderHooks(), umbraRelease);
    GrComputeReleaseOcclusionId(this);
    // The gathered list holds no reference, so a compute still linked there must leave before its
    // memory goes.
    for (TLink<GrCompute>& link : m_deviceLinks)
        link.Unlink();
}

GrCompute* GrComputeCreate(GrComputeCallback callback, void* user, uint32_t flags) {
    ASSERT(callback);
    GrCompute* compute = MemNew<GrCompute>(MemCategoryGetGr(), callback, user, flags);
    compute->AddRef();
    return compute;
}

void GrComputeSetBounds(GrCompute* compute, const Coord3f* min, const Coord3f* max) {
    GrBoundSetBox(&compute->m_bound, min, max);
    PlaceOcclusion(compute);
}

void GrComputeSetSphere(GrCompute* compute, const Coord3f* centre, float radius) {
    // A sphere is passed on as a list of one; the box that PlaceOcclusion reads comes from the
    // same bound.
    const float sphere[1][4] = {{centre->x, centre->y, centre->z, radius}};
    GrBoundSetSpheres(&compute->m_bound, 1, sphere);
    PlaceOcclusion(compute);
}

void GrComputeSetFlags(GrCompute* compute, uint32_t bits, bool on) {
    // Bits outside the argument keep their value: clearing 0x10 from 0x11 leaves 0x1.
    compute->m_flags = on ? compute->m_flags | bits : compute->m_flags & ~bits;
}

void GrComputeSetScene(GrCompute* compute, GrScene* scene) {
    // Only a change of scene touches the references. Setting the same scene again skips to the
    // insertion below, which moves the compute to the end of the list.
    if (scene != compute->m_scene) {
        if (compute->m_scene) {
            GrSceneRemoveCompute(compute->m_scene, compute);
            compute->m_scene->Release();
        }
        if (scene)
            scene->AddRef();
        compute->m_scene = scene;
    }
    if (compute->m_scene)
        GrSceneAddCompute(compute->m_scene, compute);
    // The cell depends on the scene as well as on the box, so it is looked up again even though
    // the bound has not changed.
    PlaceOcclusion(compute);
}

void GrComputeGetBox(const GrCompute* compute, Coord3f* min, Coord3f* max) {
    *min = compute->m_bound.m_center - compute->m_bound.m_boxExtent;
    *max = compute->m_bound.m_center + compute->m_bound.m_boxExtent;
}

void GrComputeDetach(GrCompute* compute) {
    // The scene link stays, because the scene's list is changed under its area lock; the null
    // callback is what stops triggers from there.
    for (TLink<GrCompute>& link : compute->m_deviceLinks)
        link.Unlink();
    AtomicStoreRelease(&compute->m_callback, nullptr);
}

// The bound's box becomes a dynamic object of the occlusion manager, its
// user the compute's tagged address, while the map's static occlusion data
// is loaded; otherwise the id stays -1, which every reader treats as
// unregistered.
void GrComputeRegisterOcclusionId(GrCompute* compute) {
    ASSERTMSG(compute, "compute");
    // Releasing first means that registering twice replaces the id instead of losing the earlier
    // one.
    GrComputeReleaseOcclusionId(compute);
    if (!IGrOcclusionStaticOcclusionIsReady())
        return;
    Coord3f lo, hi;
    GrComputeGetBox(compute, &lo, &hi);
    const float min[3] = {lo.x, lo.y, lo.z}, max[3] = {hi.x, hi.y, hi.z};
    compute->m_occlusionId = IGrOcclusionRegisterHandle(compute->m_occlusion->user, 0, min, max);
}

void GrComputeReleaseOcclusionId(GrCompute* compute) {
    ASSERTMSG(compute, "computePtr");
    IGrOcclusionReleaseHandle(&compute->m_occlusionId);
}

// Reading and clearing are one exchange, so a run that raises the flag at the same moment is seen
// by this call or the next.
bool IGrDeviceTakeComputeActivity() { return AtomicExchange(&s_computeActivity, 0u) != 0; }

void IGrDeviceAddGatheredCompute(GrCompute* compute) {
    // A compute gathered twice moves to the tail and is not listed twice.
    compute->m_deviceLinks[0].Unlink();
    Gathered(compute).InsertTail(compute);
}

GrCompute* IGrDeviceGatheredComputesHead() {
    // Before the first gathered compute the list has no link offset, and is reported as empty
    // without being touched.
    return Gathered().LinkOffset() == static_cast<int>(LINK_OFFSET_UNINIT) ? nullptr : Gathered().Head();
}
GrCompute* IGrDeviceGatheredComputesNext(GrCompute* compute) { return Gathered().Next(compute); }
void IGrDeviceClearGatheredComputes() {
    if (Gathered().LinkOffset() != static_cast<int>(LINK_OFFSET_UNINIT))
        Gathered().UnlinkAll();
}

void GrComputeAdvanceFrame() {
    // After 0xFFFFFFFF the sum wraps to 0 and the stamp becomes 1, since 0 is the last-run value
    // of a compute that has not run. Load and store are separate steps, so advances must come from
    // one thread at a time.
    const uint32_t next = AtomicLoadRelaxed(&s_frame) + 1;
    AtomicStoreRelease(&s_frame, next ? next : 1);
}

uint32_t GrComputeGetFrame() { return AtomicLoadAcquire(&s_frame); }
void GrComputeSetFrame(uint32_t stamp) { AtomicStoreRelease(&s_frame, stamp); }

bool IGrComputeTriggerForPass(GrCompute* compute, uint32_t renderFlags) {
    // The bound is not tested here; the caller has already decided that the pass concerns the
    // compute.
    if (SkippedByShadowPasses(compute, renderFlags) ||
        ((compute->m_flags & GR_COMPUTE_SKIP_BIT8_PASSES) && (renderFlags & RENDER_BIT8)))
        return false;
    return Run(compute);
}

bool IGrComputeTriggerInView(GrCompute* compute, uint32_t renderFlags, const float (*planes)[4], float depthRange) {
    if (SkippedByShadowPasses(compute, renderFlags))
        return false;
    // Null planes mean no culling. A false result from the cull test means the bound is out of
    // view.
    if (planes && !GrBoundCullFrustum(&compute->m_bound, planes, depthRange, nullptr))
        return false;
    return Run(compute);
}

void GrSceneAddCompute(GrScene* scene, GrCompute* compute) {
    GrSceneArea* area = scene->m_areas[0];
    CCriticalSectionScope scope(area->lock);
    TList<GrCompute>& list = ComputeList(scene, compute);
    // Unlinking and inserting under one lock lets this serve both as a first insertion and as a
    // move to the end.
    compute->m_sceneLink.Unlink();
    list.InsertTail(compute);
}

void GrSceneRemoveCompute(GrScene* scene, GrCompute* compute) {
    ASSERTMSG(compute, "node");
    // The lock taken is that of the scene passed in, so it must be the scene the compute is linked
    // in.
    CCriticalSectionScope scope(scene->m_areas[0]->lock);
    compute->m_sceneLink.Unlink();
}

void GrSceneRunComputes(GrScene* scene, uint32_t flags, GrFrustum* view, uint32_t skipMask) {
    const float(*planes)[4] = nullptr;
    float depth = 0;
    // Without a view the planes stay null, and each trigger below skips its cull test.
    if (view) {
        uint32_t id;
        GrFrustumGetPlanes(view, &id, &planes, &depth);
    }
    for (GrSceneArea* area : scene->m_areas) {
        // An area whose list has no link offset yet has not had a compute added, and its list
        // cannot be walked.
        if (!area || area->computes.LinkOffset() == static_cast<int>(LINK_OFFSET_UNINIT))
            continue;
        // The next link is read after the trigger returns, so a callback must leave its own
        // compute linked.
        for (GrCompute* compute = area->computes.Head(); compute; compute = area->computes.Next(compute)) {
            if (!(compute->m_flags & skipMask))
                IGrComputeTriggerInView(compute, flags, planes, depth);
        }
    }
}

void GrModelSetCompute(GrModel* model, GrCompute* compute) {
    GrModel* m = GrModelCheck(model);
    // Added before the old reference is released, so setting the model's present compute again
    // keeps it alive.
    if (compute)
        compute->AddRef();
    if (m->m_compute)
        m->m_compute->Release();
    m->m_compute = compute;
    // A model already in a scene takes its new compute there at once.
    if (compute && m->m_scene)
        GrComputeSetScene(compute, m->m_scene);
}

GrCompute* GrModelGetCompute(GrModel* model) {
    GrCompute* compute = GrModelCheck(model)->m_compute;
    // The caller gets its own reference and must release it; null comes back as it is.
    if (compute)
        compute->AddRef();
    return compute;
}

bool GrModelGetComputeBounds(GrModel* model, Coord3f* min, Coord3f* max) {
    const GrCompute* compute = GrModelCheck(model)->m_compute;
    if (!compute)
        return false;
    GrComputeGetBox(compute, min, max);
    return true;
}

void GrModelSetComputeBounds(GrModel* model, const Coord3f* min, const Coord3f* max) {
    if (GrCompute* compute = GrModelCheck(model)->m_compute)
        GrComputeSetBounds(compute, min, max);
}

void GrModelTriggerCompute(GrModel* model, uint32_t flags) {
    if (GrCompute* compute = GrModelCheck(model)->m_compute)
        IGrComputeTriggerForPass(compute, flags);
}
