/*
 * Keeps the block of values that a submodel hands to its draws. Most accessors check the pointer
 * and copy a plain field. Shader constants live in two parallel arrays, where index i of one
 * belongs to index i of the other; setters find the slot by binary search and write under one lock
 * shared by all blocks. An atomic count beside the arrays lets a copying reader skip that lock
 * when there is nothing to copy.
 */
#include "Engine/Gr/Model/GrSubmodelWin.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/Model/GrModel.h"

namespace {

constinit CCriticalSection s_constantLock;

}  // namespace

GrSubmodelWin* GrSubmodelWinCreate() { return MemNew<GrSubmodelWin>(MemCategoryGetDDI()); }

void GrSubmodelWinDestroy(GrSubmodelWin* renderData) {
    ASSERT(renderData);
    MemDelete(renderData);
}

void GrSubmodelWinSetColor(GrSubmodelWin* renderData, const uint8_t value[4]) {
    ASSERT(renderData);
    ASSERT(value);
    std::memcpy(renderData->color, value, 4);
}

void GrSubmodelWinGetColor(const GrSubmodelWin* renderData, uint8_t value[4]) {
    ASSERT(renderData);
    ASSERT(value);
    std::memcpy(value, renderData->color, 4);
}

void GrSubmodelWinSetAssignedLights(GrSubmodelWin* renderData, const uint32_t lights[2]) {
    ASSERT(renderData);
    renderData->assignedLights[0] = lights[0];
    renderData->assignedLights[1] = lights[1];
}

void GrSubmodelWinGetAssignedLights(const GrSubmodelWin* renderData, uint32_t lights[2]) {
    ASSERT(renderData);
    lights[0] = renderData->assignedLights[0];
    lights[1] = renderData->assignedLights[1];
}

void GrSubmodelWinSetDrawLights(GrSubmodelWin* renderData, const uint32_t lights[2]) {
    ASSERT(renderData);
    renderData->drawLights[0] = lights[0];
    renderData->drawLights[1] = lights[1];
}

void GrSubmodelWinGetDrawLights(const GrSubmodelWin* renderData, uint32_t lights[2]) {
    ASSERT(renderData);
    lights[0] = renderData->drawLights[0];
    lights[1] = renderData->drawLights[1];
}

// The low half goes to wind[0] and the high half to wind[1]: 0x0000000200000001 is stored as 1, 2,
// and the getter joins them again.
void GrSubmodelWinSetWind(GrSubmodelWin* renderData, uint64_t wind) {
    ASSERT(renderData);
    renderData->wind[0] = static_cast<uint32_t>(wind);
    renderData->wind[1] = static_cast<uint32_t>(wind >> 32);
}

uint64_t GrSubmodelWinGetWind(const GrSubmodelWin* renderData) {
    ASSERT(renderData);
    return renderData->wind[0] | uint64_t(renderData->wind[1]) << 32;
}

void GrSubmodelWinSetMaterialFlags(GrSubmodelWin* renderData, uint32_t flags) {
    ASSERT(renderData);
    renderData->materialFlags = flags;
}

uint32_t GrSubmodelWinGetMaterialFlags(const GrSubmodelWin* renderData) {
    ASSERT(renderData);
    return renderData->materialFlags;
}

void GrSubmodelWinSetDrawBucket(GrSubmodelWin* renderData, uint32_t bucket) {
    ASSERT(renderData);
    renderData->drawBucket = bucket;
}

uint32_t GrSubmodelWinGetDrawBucket(const GrSubmodelWin* renderData) {
    ASSERT(renderData);
    return renderData->drawBucket;
}

// The animation jobs set the count while a draw may read it.
void GrSubmodelWinSetTexTransformCount(GrSubmodelWin* renderData, uint32_t count) {
    ASSERT(renderData);
    std::atomic_ref<uint32_t>(renderData->texTransformCount).store(count, std::memory_order_relaxed);
}

uint32_t GrSubmodelWinGetTexTransformCount(const GrSubmodelWin* renderData) {
    ASSERT(renderData);
    // The atomic view needs a non-const object, hence the cast; the value is only loaded.
    return std::atomic_ref<uint32_t>(const_cast<GrSubmodelWin*>(renderData)->texTransformCount)
        .load(std::memory_order_relaxed);
}

namespace {

// The token's slot from at on (the slot it sorts into), made when missing.
unsigned PutConstant(GrSubmodelWin* renderData, unsigned at, uint32_t token, const float value[4]) {
    TArray<uint32_t>& tokens = renderData->tokens;
    // The end test comes first, so tokens[at] is not read past the last entry.
    if (at == tokens.Count() || tokens[at] != token) {
        // Both arrays grow at the same index, which keeps each token beside its value. A token
        // already present skips this and only has its value overwritten.
        tokens.InsertAt(at) = token;
        renderData->values.InsertAt(at);
        std::atomic_ref<uint32_t>(renderData->constantCount).store(tokens.Count(), std::memory_order_release);
    }
    std::memcpy(renderData->values[at].v, value, sizeof(GrConstantValue));
    return at;
}

// Gives the first slot whose token is not smaller, or the count when all are smaller: in {4, 9},
// both 5 and 9 give 1, and 12 gives 2.
unsigned FindConstant(const GrSubmodelWin* renderData, uint32_t token) {
    const TArray<uint32_t>& tokens = renderData->tokens;
    return static_cast<unsigned>(std::lower_bound(tokens.begin(), tokens.end(), token) - tokens.begin());
}

}  // namespace

void GrSubmodelWinSetShaderConstant(GrSubmodelWin* renderData, uint32_t token, const float value[4]) {
    ASSERT(renderData);
    CCriticalSectionScope scope(s_constantLock);
    PutConstant(renderData, FindConstant(renderData, token), token, value);
}

void GrSubmodelWinSetShaderConstantPair(GrSubmodelWin* renderData, uint32_t token, const float first[4],
                                        const float second[4]) {
    ASSERT(renderData);
    // token + 1 would wrap to 0 here and be inserted out of order.
    ASSERT(token != UINT32_MAX);
    // Held over both writes, so a locked copy sees both new rows or neither.
    CCriticalSectionScope scope(s_constantLock);
    // The second token sorts right after the first: no other lies between.
    const unsigned at = PutConstant(renderData, FindConstant(renderData, token), token, first);
    PutConstant(renderData, at + 1, token + 1, second);
}

void GrSubmodelWinCopyShaderConstants(const GrSubmodelWin* renderData, TArray<uint32_t>* tokens,
                                      TArray<GrConstantValue>* values) {
    ASSERT(renderData);
    // Cleared before the early return, so a block without constants does not leave the caller with
    // those of an earlier copy.
    tokens->Clear();
    values->Clear();
    // Most submodels have no constants: those take no lock.
    if (!std::atomic_ref<uint32_t>(const_cast<GrSubmodelWin*>(renderData)->constantCount).load(std::memory_order_acquire))
        return;
    // One lock covers both copies, so the tokens and values come from the same moment and match in
    // length.
    CCriticalSectionScope scope(s_constantLock);
    tokens->Assign(renderData->tokens.Data(), renderData->tokens.Count());
    values->Assign(renderData->values.Data(), renderData->values.Count());
}

// Hands out pointers into the live arrays without taking the lock. They hold only until the next
// insert, which may move the arrays; the copying function gives the caller arrays of its own.
void GrSubmodelWinGetShaderConstants(const GrSubmodelWin* renderData, uint32_t* count, const uint32_t** tokens,
                                     const GrConstantValue** values) {
    ASSERT(renderData);
    ASSERT(count);
    ASSERT(tokens);
    ASSERT(values);
    *count = renderData->tokens.Count();
    *tokens = renderData->tokens.Data();
    *values = renderData->values.Data();
}

uint32_t GrSubmodelWinGetConstantCount(const GrSubmodelWin* renderData) {
    ASSERT(renderData);
    return renderData->tokens.Count();
}

void GrSubmodelWinSetVisible(GrSubmodelWin* renderData, bool) { ASSERT(renderData); }

void GrSubmodelWinBoundsChanged(GrSubmodelWin* renderData) { ASSERT(renderData); }

void GrSubmodelSetDrawFlags(GrSubmodel* submodel, uint32_t flags) {
    ASSERT(submodel);
    submodel->drawFlags = flags;
}

uint32_t GrSubmodelGetDrawFlags(const GrSubmodel* submodel) {
    ASSERT(submodel);
    return submodel->drawFlags;
}
