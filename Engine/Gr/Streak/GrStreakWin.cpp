/*
 * Owns the streak records and runs the builder over them, either to count what the current rows
 * give or to write it into the caller's buffers. Both passes feed the points through AddRows, so
 * they visit them in the same order. They share one set of scratch arrays and hold the build lock
 * from before they touch these until they are done.
 */
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Streak/GrStreakInt.h"
#include "Services/IdMgr/IdMgr.h"

namespace {

// Scratch arrays that only grow, shared by every build; one build at a time.
struct StreakModule {
    IdMgr ids;
    CCriticalSection buildLock;
    TArray<GrStreakQuad> quads{64};
    TArray<GrStreakSlot> slots{64};
};

// Constructed on first use, so nothing depends on the order in which globals are initialised.
StreakModule& StreakModuleState() {
    static StreakModule s_module;
    return s_module;
}

// Adds the live ring (in ring order, wrapping once) and then the heads.
uint8_t* AddRows(GrStreakBuilder* builder, const GrStreakCommon* common, uint8_t* vertices) {
    // All three are in points, not rows. With capacity 8, start 6 and live 5, the first call adds
    // points 6 and 7 and the second adds 0, 1 and 2.
    const uint32_t capacity = common->ringCapacity, start = common->ringStart, live = common->liveCount;
    ASSERTMSG(live <= capacity && (start < capacity || !live), "liveCount <= ringCapacity && ringStart < ringCapacity");
    const uint32_t first = live < capacity - start ? live : capacity - start;
    const auto* ring = reinterpret_cast<const uint8_t*>(common->points);
    vertices = GrStreakBuilderAddPoints(builder, first, ring + size_t{start} * sizeof(GrStreakPoint),
                                        sizeof(GrStreakPoint), vertices);
    vertices = GrStreakBuilderAddPoints(builder, live - first, ring, sizeof(GrStreakPoint), vertices);
    // The heads come last and form the newest row. They lie a larger stride apart than ring
    // points, hence the separate calls.
    for (uint32_t e = 0; e < common->emitterCount; ++e)
        vertices = GrStreakBuilderAddPoints(builder, 1, common->heads + size_t{e} * GR_STREAK_HEAD_STRIDE,
                                            GR_STREAK_HEAD_STRIDE, vertices);
    return vertices;
}

// Call with the build lock held: growing the array may move it, and the builder keeps the returned
// pointer for the whole pass.
GrStreakSlot* Slots(uint32_t emitters) {
    TArray<GrStreakSlot>& slots = StreakModuleState().slots;
    if (slots.Count() < 2 * emitters)
        slots.SetCount(2 * emitters);
    return slots.Data();
}

}  // namespace

// The memory is zeroed, so a new record has no emitters or live points, and counting it gives 0
// and 0.
void GrStreakPlatformCreate(GrStreakCommon** common, GrStreakAdvanceRecord** advance) {
    ASSERTMSG(common, "common");
    ASSERTMSG(advance, "advance");
    *common = static_cast<GrStreakCommon*>(MEM_ALLOC_ZERO(sizeof(GrStreakCommon), MemCategoryGetGrGeometry()));
    *advance = static_cast<GrStreakAdvanceRecord*>(
        MEM_ALLOC_ZERO(sizeof(GrStreakAdvanceRecord), MemCategoryGetGrGeometry()));
    (*common)->id = StreakModuleState().ids.Alloc();
}

void GrStreakPlatformDestroy(GrStreakCommon* common, GrStreakAdvanceRecord* advance) {
    ASSERTMSG(common, "common");
    ASSERTMSG(advance, "advance");
    MEM_FREE(common->points);
    MEM_FREE(const_cast<uint8_t*>(common->heads));
    // The id is read from the record, so it is released before the record is freed.
    StreakModuleState().ids.Release(common->id);
    MEM_FREE(common);
    MEM_FREE(advance);
}

void GrStreakPlatformCount(const GrStreakCommon* common, uint32_t* quadCount, uint32_t* vertexCount) {
    *quadCount = *vertexCount = 0;
    // With no points in a row there is nothing to count, and the builder would divide by zero.
    if (!common->emitterCount)
        return;
    CCriticalSectionScope scope(StreakModuleState().buildLock);
    // Positions do not affect the counts, so the matrix only has to be valid.
    static const float IDENTITY[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    GrStreakBuilder builder;
    GrStreakBuilderInit(&builder, IDENTITY, common, nullptr, Slots(common->emitterCount), 0, true);
    // No vertex is written while counting, so a null output is enough.
    AddRows(&builder, common, nullptr);
    *quadCount = builder.quadsWritten;
    *vertexCount = builder.verticesWritten;
}

bool GrStreakPlatformBuild(const GrStreakCommon* common, const float matrix[4][4], uint32_t buildFlags, void* vertices,
                           uint16_t* indices) {
    ASSERTMSG(common, "common");
    ASSERTMSG((common->fvf & GR_FVF_POSITION) && (common->fvf & GR_FVF_DIFFUSE), "fvf & (GR_FVF_POSITION | GR_FVF_DIFFUSE)");
    StreakModule& module = StreakModuleState();
    CCriticalSectionScope scope(module.buildLock);
    const uint32_t stride = GrFvfCalcStride(common->fvf);
    auto* out = static_cast<uint8_t*>(vertices);
    uint32_t quads = 0, written = 0;
    if (common->emitterCount) {
        // The builder stops at this same limit, so the scratch array can hold each quad it stores.
        const uint32_t quadLimit = GrStreakQuadLimit(common);
        if (module.quads.Count() < quadLimit)
            module.quads.SetCount(quadLimit);
        GrStreakBuilder builder;
        GrStreakBuilderInit(&builder, matrix, common, module.quads.Data(), Slots(common->emitterCount), buildFlags,
                            false);
        // Returns the end of the written vertices, where the padding begins.
        out = AddRows(&builder, common, out);
        GrStreakBuilderFinish(&builder, indices);
        quads = builder.quadsWritten;
        written = builder.verticesWritten;
    }
    // Whatever the rows did not fill is still handed to the device.
    std::memset(out, 0, size_t{common->vertexCount - written} * stride);
    // Zero indices make triangles with all three corners on vertex 0. The builder's limits keep
    // both counts within the published ones, so neither size can wrap.
    std::memset(indices + 6 * size_t{quads}, 0, (size_t{common->indexCount} - 6 * size_t{quads}) * 2);
    // The index count must match too: 2 quads against 13 published indices count as a mismatch.
    if (quads == common->quadCount && written == common->vertexCount && 6 * quads == common->indexCount)
        return true;
    LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Streak build wrote %u quads and %u vertices of %u and %u", quads,
                 written, common->quadCount, common->vertexCount);
    // Both buffers are completely filled even so, and the result only tells that the published
    // counts did not fit the rows.
    return false;
}
