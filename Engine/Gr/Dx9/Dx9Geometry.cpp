// Geoset output into the buffer pool with the per-id tables that keep
// static data from frame to frame.

#include "Engine/Gr/Dx9/Dx9Geometry.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "Engine/Gr/GrGeoDdi.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"

// The kept index allocation of a geoset. vertexCountUsed is stored with it so that a draw reusing
// the indices gets the count they were written with.
struct DxGeosetIndexEntry {
    CDxBufferAlloc* index;
    uint32_t vertexCountUsed;
};

// The kept vertex allocation of a vertex buffer id. grFormat is what later draws compare their
// needs with, and fvf is handed back to them on reuse.
struct DxGeosetVertexEntry {
    CDxBufferAlloc* vertex;
    uint32_t fvf;
    uint32_t grFormat;
    uint32_t cpuSkinned;
};

// The index table is addressed by geometryId and the vertex table by vertexBufferId, so either
// allocation can be released or rewritten without the other.
struct DxGeometryTables {
    TArray<DxGeosetIndexEntry> indices;
    TArray<DxGeosetVertexEntry> vertices;
};

namespace {

// All pointers are null until Dx9GeometrySetAccess. The output functions test getGeoset and
// dynasetLock for null and return early. Of the rest only transformIndices is tested, so a set of
// functions must supply the others together.
Dx9GeometryAccess s_geometryAccess = {};
// A refused geoset is reported once per process.
std::atomic<bool> s_refusalLogged{false};

constexpr uint32_t SUBMODEL_WANTS_COLOR = 0x200;
constexpr uint32_t SUBMODEL_WANTS_NORMAL = 0x800;
constexpr uint32_t SUBMODEL_WANTS_FRAME = 0x1000;
constexpr uint32_t RENDER_KEEP_FRAME = 0x40000000;
// Three bits (23, 24 and 25). Having at least one of them set makes the indices specific to the
// draw.
constexpr uint32_t RENDER_TRANSFORMED_INDICES = 0x3800000;
constexpr uint32_t COMPAT_SKIN_ON_CPU = 0x8000;
constexpr uint32_t COUNTER_STATIC_VERTICES = 0x41;
constexpr uint32_t COUNTER_SKINNED_VERTICES = 0x42;
constexpr uint32_t PASS_KEEP_DYNASETS = 0x2000000;

// Deletes the tables alone. Their entries are plain pointers, so no allocation is freed along with
// them.
void ReleaseTables(DxContext* context) {
    MemDelete(context->geometry);
    context->geometry = nullptr;
    context->geometryRelease = nullptr;
}

// Makes the tables on first use and stores the matching release function beside them, because the
// struct is defined only here and other code cannot delete it correctly.
DxGeometryTables* Tables(DxContext* context) {
    if (!context->geometry) {
        context->geometry = MemNew<DxGeometryTables>(MemCategoryGetDDI());
        context->geometryRelease = &ReleaseTables;
    }
    return context->geometry;
}

template <class T>
T& EntryOf(TArray<T>& table, uint32_t id) {
    // Grows the table to hold id and zeroes the new tail, so an entry not yet written reads as
    // having no allocation. With 3 entries and id 5 the count becomes 6 and entries 3, 4 and 5 are
    // cleared. Growth may move the storage, so a reference from an earlier call on the same table
    // must not be used afterwards.
    if (table.Count() <= id) {
        const unsigned old = table.Count();
        table.SetCount(id + 1);
        std::memset(static_cast<void*>(table.Data() + old), 0, sizeof(T) * (id + 1 - old));
    }
    return table[id];
}

void LogRefused(bool dynamic, const char* what, const void* at, uint32_t size) {
    // The exchange returns the previous value, so of several threads arriving together just one
    // writes the line.
    if (s_refusalLogged.exchange(true, std::memory_order_relaxed))
        return;
    LogPrintfA(LOG_ERROR, "Exception while outputting %s %s %s to %p size %u.\n", dynamic ? "dynamic" : "static",
               "geoset", what, at, size);
}

// Takes the address of the pointer so that the table entry is cleared together with the free and
// cannot hand out the old allocation later.
void Drop(CDxBufferAllocator* pool, CDxBufferAlloc** alloc) {
    if (*alloc)
        pool->FreeDeferred(*alloc);
    *alloc = nullptr;
}

// Writes the vertices; the allocation, or null when they were refused.
CDxBufferAlloc* OutputVertices(DxContext* context, const Dx9GeosetData& data, const DdiCmdDraw& draw,
                               uint32_t wanted, uint32_t fvf, bool dynamic, bool skin, uint32_t* outFvf) {
    CDxBufferAllocator* pool = Dx9BuffersGetAllocator(context);
    const float* palette = nullptr;
    uint32_t bones = 0;
    if (skin) {
        ASSERTMSG(dynamic, "dynamicVertices");
        if (const auto getPalette = Dx9DrawGetSceneAccess().getBonePalette)
            bones = getPalette(draw.modelId, draw.submodel, &palette);
    }
    // Stride follows the wanted format, not the source's, because the conversion writes the wanted
    // layout.
    const uint32_t stride = s_geometryAccess.grStride(wanted);
    // A static buffer gets all vertices, since it is kept under the vertex buffer id and later
    // draws may take it. A dynamic one serves this draw and gets just the used count.
    const uint32_t count = dynamic ? data.vertexCountUsed : data.vertexCount;
    ASSERTMSG(fvf, "fvf");
    CDxBufferAlloc* alloc = pool->AllocVertex(context, fvf, stride, count, outFvf, dynamic, data.memCategory);
    if (!alloc)
        return nullptr;
    void* bytes = pool->Lock(context, alloc);
    if (!bytes) {
        pool->FreeDeferred(alloc);
        return nullptr;
    }
    // Skinning without a palette counts as a refusal: convert is not called and the allocation is
    // given back below. The unlock comes before that check, so the lock is balanced on both paths.
    const bool converted = (!skin || palette) &&
                           s_geometryAccess.convert(bytes, wanted, data.vertices, data.grFormat, count, palette, bones);
    pool->Unlock(alloc);
    if (!converted) {
        LogRefused(dynamic, "vertices", bytes, alloc->dataSize);
        pool->FreeDeferred(alloc);
        return nullptr;
    }
    return alloc;
}

CDxBufferAlloc* OutputIndices(DxContext* context, const Dx9GeosetData& data, const DdiCmdDraw& draw, bool dynamic) {
    CDxBufferAllocator* pool = Dx9BuffersGetAllocator(context);
    CDxBufferAlloc* alloc = pool->Alloc(context, false, 2, data.indexCount, dynamic, data.memCategory);
    if (!alloc)
        return nullptr;
    pool->AddLiveBytes(alloc->dataSize);
    void* bytes = pool->Lock(context, alloc);
    if (!bytes) {
        pool->FreeDeferred(alloc);
        return nullptr;
    }
    // Indices are 16 bits wide, two bytes each. The sorting below works in place on this copy, so
    // the geoset's own order stays as it was.
    std::memcpy(bytes, data.indices, 2u * data.indexCount);
    if ((draw.renderFlags & RENDER_TRANSFORMED_INDICES) && s_geometryAccess.transformIndices)
        s_geometryAccess.transformIndices(draw.geometryId, draw, data.vertexCountUsed, data.indexCount,
                                          static_cast<uint16_t*>(bytes));
    pool->Unlock(alloc);
    return alloc;
}

// In the debug modes above 1 a dynaset whose format lacks what the draw
// needs is not drawn (unless the pass keeps it).
bool Skipped(const DdiCmdDraw& draw, uint32_t grFormat, uint32_t submodelFlags) {
    // The debug mode is asked for only once the device is known to be available.
    if (!GrDeviceIsAvailable() || IGrDeviceGetDebugMode() <= 1 || (draw.passFlags & PASS_KEEP_DYNASETS))
        return false;
    return Dx9GrFvfForDraw(grFormat, submodelFlags, draw.renderFlags) != grFormat;
}

void WriteDynaset(DxContext* context, const DdiCmdDraw& draw, const Dx9DynasetData& data, Dx9DrawOutput* out) {
    CDxBufferAllocator* pool = Dx9BuffersGetAllocator(context);
    // Dynasets are written in their own format. What the submodel wants on top of it is not added,
    // unlike for geosets.
    const uint32_t fvf = s_geometryAccess.fvfFromGr(data.grFormat);
    out->vertexAlloc = pool->AllocVertex(context, fvf, s_geometryAccess.grStride(data.grFormat), data.vertexCount,
                                         &out->fvf, true, data.memCategory);
    out->vertexCountUsed = data.vertexCount;
    void* vertices = out->vertexAlloc ? pool->Lock(context, out->vertexAlloc) : nullptr;
    const float* palette = nullptr;
    uint32_t bones = 0;
    if (draw.modelId != DDI_INVALID_ID) {
        if (const auto getPalette = Dx9DrawGetSceneAccess().getBonePalette)
            bones = getPalette(draw.modelId, draw.submodel, &palette);
    }
    void* indices = nullptr;
    if (data.indexCount) {
        out->indexAlloc = pool->Alloc(context, false, 2, data.indexCount, true, data.memCategory);
        if (out->indexAlloc) {
            pool->AddLiveBytes(out->indexAlloc->dataSize);
            indices = pool->Lock(context, out->indexAlloc);
        }
    }
    // The output call needs the vertices locked, and the indices too if they were allocated. A
    // true result means the vertices were already transformed, and the flags tell the draw so.
    if (vertices && (!out->indexAlloc || indices) &&
        s_geometryAccess.dynasetOutput(draw.geometryId, vertices, static_cast<uint16_t*>(indices), draw, palette, bones))
        out->flags |= DX9_OUTPUT_NO_BONE_INDICES | DX9_OUTPUT_WORLD_VERTICES;
    if (vertices)
        pool->Unlock(out->vertexAlloc);
    if (indices)
        pool->Unlock(out->indexAlloc);
    // Nothing to draw with when a lock failed.
    if (!vertices || (out->indexAlloc && !indices)) {
        out->vertexAlloc = nullptr;
        out->indexAlloc = nullptr;
    }
}

}  // namespace

void Dx9GeometrySetAccess(const Dx9GeometryAccess& access) { s_geometryAccess = access; }

// Widens a format by what the submodel asks for. The order matters: a position-only format that
// wants both a normal and a frame first gains GR_FVF_NORMAL, then loses it again when the frame
// replaces it, ending as position plus GR_FVF_TANGENT_FRAME. With RENDER_KEEP_FRAME the float
// normal stays.
uint32_t Dx9GrFvfForDraw(uint32_t grFormat, uint32_t submodelFlags, uint32_t renderFlags) {
    uint32_t wanted = grFormat;
    if ((submodelFlags & SUBMODEL_WANTS_COLOR) && !(wanted & GR_FVF_DIFFUSE))
        wanted |= GR_FVF_DIFFUSE;
    if ((submodelFlags & SUBMODEL_WANTS_NORMAL) && !(wanted & (GR_FVF_NORMAL | GR_FVF_TANGENT_FRAME)))
        wanted |= GR_FVF_NORMAL;
    constexpr uint32_t FULL_FRAME = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
    // Looks at grFormat and not at wanted, so a normal added above does not count as source data.
    // A format that already has a packed frame is left alone unless it also carries all three
    // float vectors.
    if ((submodelFlags & SUBMODEL_WANTS_FRAME) && !(renderFlags & RENDER_KEEP_FRAME) &&
        (!(grFormat & GR_FVF_TANGENT_FRAME) || (grFormat & FULL_FRAME) == FULL_FRAME))
        wanted = (wanted & ~FULL_FRAME) | GR_FVF_TANGENT_FRAME;
    return wanted;
}

// Fills out with vertices and indices for a geoset. Each of the two is either taken from its table
// or dropped and written anew, and the new one is kept only if it is static. When there is no
// geoset data or no vertex, out is left untouched.
void Dx9GeosetOutput(DxContext* context, const DdiCmdDraw& draw, uint32_t submodelFlags, Dx9DrawOutput* out) {
    Dx9GeosetData data{};
    if (!s_geometryAccess.getGeoset || !s_geometryAccess.getGeoset(draw.geometryId, &data) || !data.vertexCount)
        return;
    DxGeometryTables* tables = Tables(context);
    CDxBufferAllocator* pool = Dx9BuffersGetAllocator(context);
    // Both references stay valid together because they point into different tables.
    DxGeosetIndexEntry& ib = EntryOf(tables->indices, draw.geometryId);
    DxGeosetVertexEntry& vb = EntryOf(tables->vertices, draw.vertexBufferId);

    uint32_t wanted = Dx9GrFvfForDraw(data.grFormat, submodelFlags, draw.renderFlags);
    bool dynamic = false;
    // Bones are applied on the CPU when the adapter's rules demand it or the geoset has more bones
    // than the shaders take; an equal count still goes to the shader. Weights and group are then
    // stripped from the format, as the written vertices no longer need them, and the result holds
    // for this draw alone.
    if ((wanted & GR_FVF_GROUP) &&
        ((context->desc.compatFlags & COMPAT_SKIN_ON_CPU) || data.boneCount > Dx9ShaderBoneCount(context))) {
        dynamic = true;
        wanted &= ~(GR_FVF_WEIGHTS | GR_FVF_GROUP);
    }
    const uint32_t fvf = s_geometryAccess.fvfFromGr(wanted);
    const uint32_t recorded = vb.grFormat;
    bool vertexReused = false;
    if (vb.vertex) {
        ASSERTMSG(vb.vertex->guardValue == BUFFER_GUARD_VALUE, "vbAlloc->guardValue == BUFFER_GUARD_VALUE");
        ASSERTMSG(vb.vertex->fvf != 0, "vbAlloc->fvf != 0");
    }
    // A kept buffer serves when its format holds at least the wanted bits: one with position,
    // normal and diffuse also serves a draw that wants position and normal. out->fvf comes from
    // the entry, so the draw describes the buffer as it really is. An allocation without a target
    // has to be written again.
    if (vb.vertex && vb.vertex->GetTarget() && (recorded & wanted) == wanted) {
        out->vertexAlloc = vb.vertex;
        out->fvf = vb.fvf;
        out->flags |= vb.cpuSkinned ? DX9_OUTPUT_NO_BONE_INDICES : 0;
        vertexReused = true;
    } else {
        Drop(pool, &vb.vertex);
    }
    bool indicesReused = false;
    if (ib.index) {
        ASSERTMSG(ib.index->guardValue == BUFFER_GUARD_VALUE, "ibAlloc->guardValue == BUFFER_GUARD_VALUE");
        ASSERTMSG(ib.index->fvf == 0, "ibAlloc->fvf == 0");
    }
    // The indices are tested against the format recorded for the vertices, so a draw needing more
    // than that format rewrites both. Indices sorted for a draw are not reused.
    if (ib.index && ib.index->GetTarget() && (recorded & wanted) == wanted &&
        !(draw.renderFlags & RENDER_TRANSFORMED_INDICES)) {
        out->indexAlloc = ib.index;
        out->vertexCountUsed = ib.vertexCountUsed;
        indicesReused = true;
    } else {
        Drop(pool, &ib.index);
    }

    if (!vertexReused) {
        const bool skin = (data.grFormat & GR_FVF_GROUP) && !(wanted & GR_FVF_GROUP);
        out->vertexAlloc = OutputVertices(context, data, draw, wanted, fvf, dynamic, skin, &out->fvf);
        if (skin)
            out->flags |= DX9_OUTPUT_CPU_SKINNED | DX9_OUTPUT_NO_BONE_INDICES;
        // Dynamic vertices are left out of the table, so the next such draw finds no entry and
        // writes them again. A refused output also leaves the entry empty, and the next draw tries
        // once more.
        if (!dynamic && out->vertexAlloc) {
            // Marks the id under the same kind that Dx9GeometryStartup registers ReleaseObject
            // for, which is how the kept allocation is given up when the object goes.
            IGrIdMarkDdiObject(DDI_ID_VERTEX_BUFFER, draw.vertexBufferId);
            vb = DxGeosetVertexEntry{out->vertexAlloc, fvf, wanted, skin};
        } else {
            ASSERTMSG(!vb.vertex, "!geosetVb.vertex");
        }
    }
    if (!indicesReused) {
        // Indices ordered for this draw are written at every draw.
        const bool dynamicIndices = (draw.renderFlags & RENDER_TRANSFORMED_INDICES) || dynamic;
        out->indexAlloc = OutputIndices(context, data, draw, dynamicIndices);
        out->vertexCountUsed = data.vertexCountUsed;
        if (!dynamicIndices && out->indexAlloc) {
            IGrIdMarkDdiObject(DDI_ID_GEOSET, draw.geometryId);
            ib = DxGeosetIndexEntry{out->indexAlloc, data.vertexCountUsed};
            ASSERTMSG(ib.index->fvf == 0, "geosetIb.index->fvf == 0");
        } else {
            ASSERTMSG(!ib.index, "!geosetIb.index");
        }
    }
    // Runs for reused allocations as well as new ones, so the counters reflect what is drawn and
    // not what was written.
    if (out->vertexAlloc) {
        uint32_t first = 0, count = 0;
        DxBufferAllocGetRange(out->vertexAlloc, &first, &count);
        GrPerfAddCounter((out->flags & DX9_OUTPUT_NO_BONE_INDICES) ? COUNTER_SKINNED_VERTICES : COUNTER_STATIC_VERTICES,
                         count);
        pool->Touch(out->vertexAlloc);
    }
    if (out->indexAlloc)
        pool->Touch(out->indexAlloc);
}

void Dx9DynasetOutput(DxContext* context, const DdiCmdDraw& draw, uint32_t submodelFlags, Dx9DrawOutput* out) {
    Dx9DynasetData data{};
    // A failed lock returns without an unlock, so dynasetLock must not hold anything when it
    // returns false. After a success the unlock below is reached whether the dynaset was written
    // or skipped.
    if (!s_geometryAccess.dynasetLock || !s_geometryAccess.dynasetLock(draw.geometryId, &data))
        return;
    if (data.vertexCount && !Skipped(draw, data.grFormat, submodelFlags))
        WriteDynaset(context, draw, data, out);
    s_geometryAccess.dynasetUnlock(draw.geometryId);
}

// Reads context->geometry directly so that a release does not create the tables. An id past the
// end, or one without an allocation, is ignored, which makes a repeated release harmless.
void Dx9ReleaseGeosetIndices(DxContext* context, uint32_t geosetId) {
    DxGeometryTables* tables = context->geometry;
    if (!tables || geosetId >= tables->indices.Count() || !tables->indices[geosetId].index)
        return;
    CDxBufferAlloc* alloc = tables->indices[geosetId].index;
    // Cleared before the free, and cleared even when the context has no allocator any more.
    tables->indices[geosetId].index = nullptr;
    if (context->bufferAllocator)
        context->bufferAllocator->FreeDeferred(alloc);
}

void Dx9ReleaseGeosetVertices(DxContext* context, uint32_t vertexBufferId) {
    DxGeometryTables* tables = context->geometry;
    if (!tables || vertexBufferId >= tables->vertices.Count() || !tables->vertices[vertexBufferId].vertex)
        return;
    CDxBufferAlloc* alloc = tables->vertices[vertexBufferId].vertex;
    tables->vertices[vertexBufferId].vertex = nullptr;
    if (context->bufferAllocator)
        context->bufferAllocator->FreeDeferred(alloc);
}

namespace {

// Every kind other than DDI_ID_GEOSET is treated as a vertex buffer, so registering this handler
// for a third kind would need a new branch here.
void ReleaseObject(DxContext* context, uint32_t kind, uint32_t id) {
    if (!context)
        return;
    if (kind == DDI_ID_GEOSET)
        Dx9ReleaseGeosetIndices(context, id);
    else
        Dx9ReleaseGeosetVertices(context, id);
}

void GeosetOutput(DxContext* context, const DdiCmdDraw& draw, uint32_t submodelFlags, Dx9DrawOutput* out) {
    Dx9GeosetOutput(context, draw, submodelFlags, out);
}

// The geometry module's geosets, layouts and conversion.
bool GeosetFromModule(uint32_t geosetId, Dx9GeosetData* out) {
    out->vertices = GrGeoDdiGetStream(geosetId, &out->vertexCount, &out->grFormat);
    out->indices = GrGeoDdiGetIndices(geosetId, &out->indexCount, &out->vertexCountUsed);
    out->boneCount = GrGeoDdiGetGroupCount(geosetId);
    out->memCategory = GrGeoDdiGetMemCategory(geosetId);
    // A geoset without a vertex stream yields false, and Dx9GeosetOutput then outputs nothing.
    return out->vertices != nullptr;
}

uint32_t StrideFromModule(uint32_t grFormat) { return GrFvfCalcStride(grFormat); }

void SortFromModule(uint32_t geosetId, const DdiCmdDraw& draw, uint32_t vertexCount, uint32_t indexCount,
                    uint16_t* indices) {
    // Passes just the sorting bits of the render flags on, so the module does not see the others.
    GrGeoDdiSortTriangles(geosetId, draw.matrixId, draw.modelId, draw.submodel,
                          draw.renderFlags & RENDER_TRANSFORMED_INDICES, vertexCount, indexCount, indices);
}

// The groups of a palette are its bones in order.
constexpr uint32_t GROUPS = 256;
struct GroupMap {
    uint32_t index[GROUPS];
};
// Built once, on the first call; C++ makes the initialization of a local static thread-safe. Entry
// i holds i, so group 5 uses bone 5.
const GroupMap& IdentityGroups() {
    static const GroupMap map = [] {
        GroupMap made{};
        for (uint32_t i = 0; i < GROUPS; ++i)
            made.index[i] = i;
        return made;
    }();
    return map;
}

bool DynasetLockFromModule(uint32_t dynasetId, Dx9DynasetData* out) {
    // The lock stays held on return. The allocations are sized from the counts read here, and
    // DynasetOutputFromModule reads the counts again while writing, so both must happen under the
    // same lock.
    GrDynasetDdiGetLock(dynasetId)->Enter();
    out->vertexCount = GrDynasetDdiGetVertexCount(dynasetId);
    out->grFormat = GrDynasetDdiGetFvf(dynasetId);
    out->indexCount = GrDynasetDdiGetIndexCount(dynasetId);
    out->memCategory = GrDynasetDdiGetMemCategory(dynasetId);
    return true;
}

bool DynasetOutputFromModule(uint32_t dynasetId, void* vertices, uint16_t* indices, const DdiCmdDraw& draw,
                             const float* palette, uint32_t bones) {
    uint32_t transformed = 0;
    GrDynasetDdiOutput(GrDynasetDdiGetVertexCount(dynasetId), vertices, GrDynasetDdiGetFvf(dynasetId),
                       indices ? GrDynasetDdiGetIndexCount(dynasetId) : 0, indices, dynasetId, draw.matrixId,
                       palette ? IdentityGroups().index : nullptr, bones < GROUPS ? bones : GROUPS,
                       reinterpret_cast<const Matrix43*>(palette), &transformed, draw.renderFlags);
    return transformed != 0;
}

// Ends the hold begun in DynasetLockFromModule; it must run once for each successful lock.
void DynasetUnlockFromModule(uint32_t dynasetId) { GrDynasetDdiGetLock(dynasetId)->Leave(); }

// The palette's bones are the groups in order.
bool ConvertFromModule(void* dest, uint32_t destFormat, const void* source, uint32_t sourceFormat, uint32_t count,
                       const float* palette, uint32_t bones) {
    // Keeps the group count within the identity map: 40 bones give 40 groups, 300 give 256.
    const uint32_t groups = bones < GROUPS ? bones : GROUPS;
    return GrFvfConvertWithTransforms(dest, destFormat, source, sourceFormat, count, IdentityGroups().index, groups,
                                      reinterpret_cast<const Matrix43*>(palette), 0);
}

}  // namespace

// Connects the module functions, the draw code and the release handlers. The list fills
// Dx9GeometryAccess by position, so its order must follow the struct's fields.
void Dx9GeometryStartup() {
    Dx9GeometrySetAccess({&GeosetFromModule, &StrideFromModule, &Dx9FvfFromGrFvf, &ConvertFromModule,
                          &SortFromModule, &DynasetLockFromModule, &DynasetOutputFromModule,
                          &DynasetUnlockFromModule});
    Dx9DrawSetGeometryOutput(&GeosetOutput, &Dx9DynasetOutput);
    DdiSetReleaseHandler(DDI_ID_GEOSET, &ReleaseObject);
    DdiSetReleaseHandler(DDI_ID_VERTEX_BUFFER, &ReleaseObject);
}
