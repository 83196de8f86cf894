// A model's part in occlusion culling over the inert kit: each submodel's
// object (and its reflection object while the reflection pass is on), their
// flags, boxes and cells, and the model's scene membership.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrOcclusion.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

// Added to a submodel's user address to name its reflection object: a submodel at 0x1000 has the
// reflection user 0x1002. This works only while bit 1 of the address is clear, which
// CreateReflection asserts.
constexpr uint32_t REFLECTION_TAG = 2;
constexpr uint32_t NEVER_CULLED_DRAW_FLAG = 0x8000000;
constexpr uint32_t OCCLUDER_BUCKETS = 5;  // draw buckets below occlude
constexpr uint32_t MAIN_PARAMETER = 8, REFLECTION_PARAMETER = 1;

// The hook is optional, and with none set the check passes. Creating, deleting or re-homing
// occlusion objects while the device resolves them would change what the resolve is reading.
void CheckNotResolving() {
    const GrRenderHooks& hooks = GrDeviceGetRenderHooks();
    ASSERTMSG(!(hooks.umbraIsResolving && hooks.umbraIsResolving()), "!IGrDeviceUmbraIsResolving()");
}

// Accepts null so that callers can pass a reflection object without testing whether the submodel
// has one.
void SetFlag(GrOcclusionObject* object, uint32_t flag, bool on) {
    if (object)
        object->flags = on ? object->flags | flag : object->flags & ~flag;
}

// The box is the centre plus and minus the half extent. Mirroring negates z and also swaps its
// ends: 2 to 5 becomes -5 to -2. Without the swap the minimum would lie above the maximum.
void Place(GrOcclusionObject* object, const GrBound& bound, bool mirrored) {
    const Coord3f lo = bound.m_center - bound.m_boxExtent, hi = bound.m_center + bound.m_boxExtent;
    const float min[3] = {lo.x, lo.y, mirrored ? -hi.z : lo.z}, max[3] = {hi.x, hi.y, mirrored ? -lo.z : hi.z};
    std::memcpy(object->min, min, sizeof(min));
    std::memcpy(object->max, max, sizeof(max));
}

// The new object has no cell and an empty box at the origin, so the caller must place it and give
// it its cell.
GrOcclusionObject* NewObject(uintptr_t user, uint32_t flags, uint32_t parameter) {
    GrOcclusionObject* object = MemNew<GrOcclusionObject>(MemCategoryGetGrUmbra());
    *object = {user, flags, parameter, nullptr, {0, 0, 0}, {0, 0, 0}};
    return object;
}

// Needs the submodel's main object, whose never-culled and occluder flags are copied. Visibility
// is not copied, as it depends on the box.
void CreateReflection(GrSubmodel& sub) {
    const uintptr_t address = IGrModelOcclusionUser(&sub);
    ASSERTMSG(!(address & REFLECTION_TAG), "!REFLECTION_PTR_CHECK(submodel)");
    const uint32_t copied = sub.occlusion->flags & (GrOcclusionObject::FLAG_NEVER_CULLED | GrOcclusionObject::FLAG_OCCLUDER);
    sub.reflection = NewObject(address + REFLECTION_TAG, copied, REFLECTION_PARAMETER);
    Place(sub.reflection, sub.worldBound, false);
    // The reflection shows only if the box reaches below z = 0: centre 3 with half extent 4 gives
    // -1 and is visible, while a bottom at exactly 0 is not.
    const float minZ = sub.worldBound.m_center.z - sub.worldBound.m_boxExtent.z;
    SetFlag(sub.reflection, GrOcclusionObject::FLAG_VISIBLE, minZ < 0);
}

// The scene's occlusion registry: boxes of submodels become dynamic handles
// of the occlusion object manager while the map's static occlusion data is
// loaded (it needs the kit, so without it every id answers -1). Occluders by
// prop id and terrain occluders name entries of the kit's tome, which a
// loaded tome alone could resolve: they answer -1.

uint32_t RegisterOwner(GrScene*, uint32_t, GrModel*) { return GR_NO_OCCLUSION_ID; }
uint32_t RegisterTerrain(GrScene*, const uint32_t[3], GrSubmodel*) { return GR_NO_OCCLUSION_ID; }

// Without ready static occlusion data the submodel stays unregistered, so a later registration
// call tries it again.
uint32_t RegisterBox(GrScene*, const float min[3], const float max[3], uintptr_t user) {
    if (!IGrOcclusionStaticOcclusionIsReady())
        return GR_NO_OCCLUSION_ID;
    return IGrOcclusionRegisterHandle(user, 0, min, max);
}

void UpdateBox(uint32_t id, const float min[3], const float max[3]) {
    if (id != GR_NO_OCCLUSION_ID)
        IGrOcclusionSetHandleBounds(id, min, max);
}

void ReleaseId(uint32_t* id) { IGrOcclusionReleaseHandle(id); }

void BoundBox(const GrBound& bound, float min[3], float max[3]) {
    const Coord3f lo = bound.m_center - bound.m_boxExtent, hi = bound.m_center + bound.m_boxExtent;
    min[0] = lo.x, min[1] = lo.y, min[2] = lo.z;
    max[0] = hi.x, max[1] = hi.y, max[2] = hi.z;
}

// The mirrored boxes of reflection objects not yet registered.
void RegisterReflectionBoxes(GrModel* m) {
    // Submodels whose reflection box already has a handle are skipped, so repeated calls register
    // nothing twice.
    for (GrSubmodel& sub : m->m_submodel) {
        if (!sub.reflection || sub.reflectionOcclusionId != GR_NO_OCCLUSION_ID)
            continue;
        float min[3], max[3];
        BoundBox(sub.worldBound, min, max);
        // Negated and swapped in z as in Place, to keep the minimum below the maximum.
        const float mirroredMin[3] = {min[0], min[1], -max[2]}, mirroredMax[3] = {max[0], max[1], -min[2]};
        sub.reflectionOcclusionId =
            RegisterBox(m->m_scene, mirroredMin, mirroredMax, IGrModelOcclusionUser(&sub) + REFLECTION_TAG);
    }
}

// Can be called repeatedly: a submodel without a handle gets one, and a submodel that has one only
// has its box moved to the current world bound.
void RegisterSubmodelBoxes(GrModel* m) {
    for (GrSubmodel& sub : m->m_submodel) {
        float min[3], max[3];
        BoundBox(sub.worldBound, min, max);
        if (sub.occlusionId == GR_NO_OCCLUSION_ID)
            sub.occlusionId = RegisterBox(m->m_scene, min, max, IGrModelOcclusionUser(&sub));
        else
            UpdateBox(sub.occlusionId, min, max);
    }
    RegisterReflectionBoxes(m);
}

// Releases the ids, joins the scene without registering, releases again.
void EnterSceneUnregistered(GrModel* model, GrScene* scene) {
    GrModelReleaseOcclusionIds(model);
    // Flags of 0 make GrModelSetScene leave the boxes unregistered, so the caller can then decide
    // which occluder id or boxes the model gets.
    GrModelSetScene(model, scene, 0);
    GrModelReleaseOcclusionIds(model);
}

}  // namespace

// Submodels drawn whatever their box stay in the occlusion grid's cell of
// objects that are always visible.
bool IGrModelOcclusionAlwaysVisible(uintptr_t user) {
    // Compute users are ruled out before the value is turned into a submodel pointer and read.
    if (user & GR_OCCLUSION_USER_COMPUTE)
        return false;
    const GrOcclusionItemUser* sub = GrOcclusionUserItem(user);
    return sub && (sub->drawFlags & NEVER_CULLED_DRAW_FLAG);
}

// The flags are a snapshot of the submodel's draw flags and state at this moment. The old pointer
// is overwritten, not freed, so the submodel must have no main object yet.
void IGrModelCreateOcclusionObject(GrSubmodel* sub, bool occluder) {
    CheckNotResolving();
    const uintptr_t address = IGrModelOcclusionUser(sub);
    ASSERTMSG(!(address & 1), "!(unsigned_ptr(submodel)&1)");
    uint32_t flags = occluder ? uint32_t{GrOcclusionObject::FLAG_OCCLUDER} : 0u;
    if (sub->drawFlags & NEVER_CULLED_DRAW_FLAG)
        flags |= GrOcclusionObject::FLAG_NEVER_CULLED;
    if (sub->state & GrSubmodel::STATE_VISIBLE)
        flags |= GrOcclusionObject::FLAG_VISIBLE;
    sub->occlusion = NewObject(address, flags, MAIN_PARAMETER);
}

// Buckets 0 to 4 occlude; bucket 5 and above do not.
bool IGrModelIsOccluder(const GrSubmodel* sub) {
    return GrSubmodelWinGetDrawBucket(sub->renderData) < OCCLUDER_BUCKETS;
}

// Both pointers are cleared because the other methods here take a non-null pointer as a live
// object.
void IGrModelDestroyOcclusionObjects(GrSubmodel* sub) {
    CheckNotResolving();
    MemDelete(sub->occlusion);
    MemDelete(sub->reflection);
    sub->occlusion = sub->reflection = nullptr;
}

void IGrModelSetObjectsVisible(GrSubmodel* sub, bool visible) {
    SetFlag(sub->occlusion, GrOcclusionObject::FLAG_VISIBLE, visible);
    SetFlag(sub->reflection, GrOcclusionObject::FLAG_VISIBLE, visible);
}

void IGrModelPlaceOcclusionObjects(GrSubmodel* sub) {
    if (sub->occlusion)
        Place(sub->occlusion, sub->worldBound, false);
    if (!sub->reflection)
        return;
    Place(sub->reflection, sub->worldBound, true);
    // Tested again at each placement, because a moving model can cross z = 0 and its reflection
    // must appear or vanish with it.
    const bool below = sub->worldBound.m_center.z - sub->worldBound.m_boxExtent.z < 0;
    if (below != static_cast<bool>(sub->reflection->flags & GrOcclusionObject::FLAG_VISIBLE))
        SetFlag(sub->reflection, GrOcclusionObject::FLAG_VISIBLE, below);
}

// Replaces the pass flag bits and keeps the rest of the state. Bit 0 decides whether reflection
// objects exist: setting it creates the absent ones, clearing it destroys them, and repeating the
// same flags changes no objects.
void GrModelSetPassFlags(GrModel* model, uint32_t flags) {
    ASSERTMSG(!(flags & ~GrSubmodel::PASS_FLAG_MASK), "!(bits & ~GrSubmodel::PASS_FLAG_MASK)");
    GrModel* m = GrModelCheck(model);
    CheckNotResolving();
    for (uint32_t i = m->m_submodel.Count(); i-- > 0;) {
        GrSubmodel& sub = m->m_submodel[i];
        sub.state = (sub.state & ~GrSubmodel::PASS_FLAG_MASK) | (flags & GrSubmodel::PASS_FLAG_MASK);
        // The main object is required because CreateReflection copies its flags.
        if ((flags & 0x1) && !sub.reflection && sub.occlusion) {
            CreateReflection(sub);
            if (m->m_scene)
                sub.reflection->cell = sub.occlusion->cell;
        } else if (!(flags & 0x1) && sub.reflection) {
            // Its mirrored box's handle goes with it.
            ReleaseId(&sub.reflectionOcclusionId);
            MemDelete(sub.reflection);
            sub.reflection = nullptr;
        }
    }
}

// The layer takes bits 16 to 28 of m_index, so layer 5 is stored as 0x50000. The low 16 bits and
// the top three, where GrModelSetDebugToken keeps its type, are left alone.
void GrModelSetLayer(GrModel* model, int32_t layer) {
    GrModel* m = GrModelCheck(model);
    m->m_index = (m->m_index & ~0x1FFF0000u) | (static_cast<uint32_t>(layer) & 0x1FFF) << 16;
    // Layers 1 and 5 never occlude, so their objects lose the flag. Moving to another layer later
    // does not give it back here.
    if (layer != 1 && layer != 5)
        return;
    for (GrSubmodel& sub : m->m_submodel) {
        SetFlag(sub.occlusion, GrOcclusionObject::FLAG_OCCLUDER, false);
        SetFlag(sub.reflection, GrOcclusionObject::FLAG_OCCLUDER, false);
    }
}

void GrModelSetScene(GrModel* model, GrScene* scene, uint32_t flags) {
    GrModel* m = GrModelCheck(model);
    // Passing the current scene again leaves the reference counts alone, but the steps below still
    // run and refresh the bounds, cells and handles.
    if (scene != m->m_scene) {
        if (scene)
            scene->AddRef();
        if (m->m_scene) {
            // Unlinking comes before Release, since that may drop the last reference to the old
            // scene.
            GrSceneUnlinkComponent(m->m_scene, m);
            m->m_scene->Release();
        }
        m->m_scene = scene;
    }
    CheckNotResolving();
    if (scene) {
        GrSceneAddModel(scene, m);
        // The cells below are looked up from the world bounds, so these must be current first.
        GrModelUpdateBounds(m);
        for (GrSubmodel& sub : m->m_submodel) {
            // A submodel with a zero radius has no box to look up and keeps the cell it had.
            if (sub.worldBound.m_sphereRadius == 0.0f || !sub.occlusion)
                continue;
            GrBox box;
            std::memcpy(box.extent, &sub.worldBound.m_boxExtent, sizeof(box.extent));
            std::memcpy(box.centre, &sub.worldBound.m_center, sizeof(box.centre));
            void* cell = GrSceneGetCellForBox(scene, &box);
            sub.occlusion->cell = cell;
            if (sub.reflection)
                sub.reflection->cell = cell;
        }
    } else {
        m->m_sceneLink.Unlink();
        for (GrSubmodel& sub : m->m_submodel) {
            if (sub.occlusion)
                sub.occlusion->cell = nullptr;
            if (sub.reflection)
                sub.reflection->cell = nullptr;
        }
    }
    if (m->m_compute)
        GrComputeSetScene(m->m_compute, scene);
    if (!scene || !flags) {
        GrModelReleaseOcclusionIds(m);
    } else {
        // Handles from an earlier scene or registration go first, so none is carried over into
        // this one.
        GrModelReleaseOcclusionIds(m);
        RegisterSubmodelBoxes(m);
    }
}

// Covers the three places that hold ids: the model's own, the two of each submodel, and the list
// filled by GrModelSetSceneAddOccluder.
void GrModelReleaseOcclusionIds(GrModel* model) {
    GrModel* m = GrModelCheck(model);
    ReleaseId(&m->m_occlusionId);
    for (GrSubmodel& sub : m->m_submodel) {
        ReleaseId(&sub.occlusionId);
        ReleaseId(&sub.reflectionOcclusionId);
    }
    for (uint32_t& id : m->m_occlusionIds)
        ReleaseId(&id);
    m->m_occlusionIds.Clear();
}

void GrModelRegisterOccluder(GrModel* model, uint32_t id) {
    GrModel* m = GrModelCheck(model);
    if (!m->m_scene) {
        GrModelReleaseOcclusionIds(m);
        return;
    }
    // RegisterOwner finds no entry for the id, so culling rests on the submodel boxes registered
    // next.
    m->m_occlusionId = RegisterOwner(m->m_scene, id, m);
    RegisterSubmodelBoxes(m);
}

void GrModelRegisterTerrainOccluder(GrModel* model, const uint32_t idTriple[3]) {
    GrModel* m = GrModelCheck(model);
    if (!m->m_scene) {
        GrModelReleaseOcclusionIds(m);
        return;
    }
    // One id triple can stand for one submodel only, so a model with none or several logs an
    // error. Its reflection boxes are still registered below.
    if (m->m_submodel.Count() == 1) {
        GrSubmodel& sub = m->m_submodel[0];
        // Overwriting a live handle here would lose it, which is why
        // GrModelSetSceneTerrainOccluder enters the scene unregistered first.
        ASSERTMSG(sub.occlusionId == GR_NO_OCCLUSION_ID,
                  "INVALID_OCCLUSION_HANDLE == submodelInfo->umbraOcclusionHandleSource");
        sub.occlusionId = RegisterTerrain(m->m_scene, idTriple, &sub);
    } else {
        LogPrintf(LOG_ERROR, u"Attempted to register more than one Terrain submodel with Umbra with a single ID.\n");
    }
    RegisterReflectionBoxes(m);
}

void GrModelSetSceneTerrainOccluder(GrModel* model, GrScene* scene, const uint32_t idTriple[3]) {
    EnterSceneUnregistered(model, scene);
    GrModelRegisterTerrainOccluder(model, idTriple);
}

void GrModelSetSceneOccluder(GrModel* model, GrScene* scene, uint32_t id) {
    EnterSceneUnregistered(model, scene);
    GrModelRegisterOccluder(model, id);
}

void GrModelSetSceneAddOccluder(GrModel* model, GrScene* scene, uint32_t id) {
    EnterSceneUnregistered(model, scene);
    GrModel* m = GrModelCheck(model);
    if (!m->m_scene) {
        GrModelReleaseOcclusionIds(m);
        return;
    }
    const uint32_t registered = RegisterOwner(m->m_scene, id, m);
    // The submodel boxes are the fallback when the id names no occluder. A found id would go into
    // the list, which GrModelReleaseOcclusionIds empties.
    if (registered == GR_NO_OCCLUSION_ID)
        RegisterSubmodelBoxes(m);
    else
        m->m_occlusionIds.Add(registered);
}
