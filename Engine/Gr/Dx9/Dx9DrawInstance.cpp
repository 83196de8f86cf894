// Automatic instancing: consecutive draws of one geoset with the same state
// become one draw whose per-instance world transforms (and colours) come
// from stream 1, the context's instance buffer.

#include <atomic>
#include <bit>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"

namespace {

// Counted on the driver's thread, read by the client at a screen's end.
constinit std::atomic<uint64_t> s_instancedDraws{0};
constinit std::atomic<uint64_t> s_mergedDraws{0};

// Three rows of four floats: 12 * 4 = 48 bytes per instance.
constexpr uint32_t TRANSFORM_BYTES = 48;
constexpr uint32_t RENDER_NO_INSTANCING = 0x10000;
constexpr uint32_t FVF_BONE_MASK = 0x400e;
constexpr uint32_t FVF_BONE_INDICES = 6;
constexpr uint32_t FVF_PACKED_WEIGHTS = 0x80000;
constexpr uint32_t MAX_MERGED_TEXTURE_SETS = 5;
constexpr uint32_t MAX_MERGED_LIGHTS = 8;

// A model's instance data as the scene reports it. The pointers refer to the scene's own arrays,
// so they are good only while the model is locked.
struct InstanceRecord {
    uint32_t modelId;
    uint32_t submodel;
    uint32_t count;  // N; 0: no instance data
    const float* transforms;
    const uint32_t* colors;
    uint32_t visible;  // V
    const uint32_t* visibility;
};

// Scratch list of the current run, kept between calls to reuse its storage. Until the write loop
// or UnlockAll has run, its entries stand for models that are still locked.
TArray<InstanceRecord> s_records;

// Adds two 4-bit counts, at bits 8 and 24 of the format code: 0x02000300 gives 3 + 2 = 5.
uint32_t TextureSets(uint32_t fvf) { return (fvf >> 8 & 0xF) + (fvf >> 24 & 0xF); }

// Tested on the first item of a run. The bone bits are compared as one field under the mask, so a
// masked value of 0xE passes although it contains the bits of 6.
bool Instanceable(const DxContext* context, const Dx9BatchItem& item, bool passHasToken6) {
    const uint32_t fvf = item.output.fvf;
    return (context->desc.devCaps & 0x1000) && context->switchA && !passHasToken6 && item.output.indexAlloc &&
           !(item.output.flags & DX9_OUTPUT_CPU_SKINNED) && item.draw->header.type == DDI_CMD_DRAW_GEOSET &&
           !(item.draw->renderFlags & RENDER_NO_INSTANCING) && (fvf & FVF_BONE_MASK) != FVF_BONE_INDICES &&
           !(fvf & FVF_PACKED_WEIGHTS);
}

// Whether the next item draws the same geoset with the same state.
bool Mergeable(const Dx9BatchItem& first, const Dx9BatchItem& next) {
    const DdiCmdDraw& a = *first.draw;
    const DdiCmdDraw& b = *next.draw;
    if (TextureSets(next.output.fvf) > MAX_MERGED_TEXTURE_SETS || a.header.type != b.header.type ||
        a.geometryId != b.geometryId || std::memcmp(a.technique, b.technique, sizeof(a.technique)) != 0 ||
        a.matrixId != b.matrixId || a.itemFlags != b.itemFlags || a.stateValue != b.stateValue ||
        a.extraCount != b.extraCount || first.textureSet != next.textureSet || first.material != next.material)
        return false;
    // The union is counted, so a light that both draws use counts once: masks 0x0F and 0x3C give
    // 0x3F, six lights, which fits. The ambient bit 63 counts as well.
    if (std::popcount(a.lightMask | b.lightMask) > static_cast<int>(MAX_MERGED_LIGHTS) ||
        std::popcount(a.windMask | b.windMask) > static_cast<int>(DX_MAX_POINT_WINDS))
        return false;
    if (!a.extraCount)  // the lists may be null then
        return true;
    // The counts are equal by now, so one length serves both lists: 4 bytes per token and 16 per
    // value.
    return std::memcmp(a.extraTokens, b.extraTokens, 4 * a.extraCount) == 0 &&
           std::memcmp(a.extraValues, b.extraValues, 16 * a.extraCount) == 0;
}

void Unlock(const InstanceRecord& record) {
    if (Dx9DrawGetSceneAccess().unlockModel)
        Dx9DrawGetSceneAccess().unlockModel(record.modelId);
}

// For exits before the write loop, which otherwise unlocks the records one by one.
void UnlockAll() {
    for (const InstanceRecord& record : s_records)
        Unlock(record);
}

// Locks the model; its instance data stays put until Unlock.
InstanceRecord Read(const DdiCmdDraw& draw) {
    // Without instance access the count stays 0, and the draw then counts as one instance placed
    // by its bone palette.
    InstanceRecord record{draw.modelId, draw.submodel, 0, nullptr, nullptr, 0, nullptr};
    if (Dx9DrawGetSceneAccess().lockModel)
        Dx9DrawGetSceneAccess().lockModel(draw.modelId);
    if (Dx9DrawGetSceneAccess().getInstances)
        Dx9DrawGetSceneAccess().getInstances(draw.modelId, draw.submodel, &record.count, &record.transforms, &record.colors,
                              &record.visible, &record.visibility);
    return record;
}

// Appends a record's instances and returns the position after them. It must write as many as the
// collecting loop counted: one for a record without instance data, otherwise the visible ones.
uint8_t* WriteRecord(const InstanceRecord& record, bool colors, uint8_t* at) {
    if (!record.count) {
        ASSERTMSG(!record.colors && !record.transforms,
                  "!instanceDataSetPtr->instanceColors && !instanceDataSetPtr->instanceTransforms");
        const float* palette = nullptr;
        static const float IDENTITY_ROWS[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        // The first palette entry is the model's world transform, so a plain draw becomes an
        // instance at its usual place; a model without bones gets the identity.
        const uint32_t bones =
            Dx9DrawGetSceneAccess().getBonePalette ? Dx9DrawGetSceneAccess().getBonePalette(record.modelId, record.submodel, &palette) : 0;
        std::memcpy(at, bones ? palette : IDENTITY_ROWS, TRANSFORM_BYTES);
        at += TRANSFORM_BYTES;
        if (colors) {
            std::memset(at, 0xFF, 4);
            at += 4;
        }
        return at;
    }
    for (uint32_t i = 0; i < record.count; ++i) {
        // The visibility bits are read only when some instances are hidden. Instance 37 is bit 5
        // of word 1.
        if (record.visible != record.count && !(record.visibility[i / 32] >> (i % 32) & 1))
            continue;
        std::memcpy(at, record.transforms + 12 * i, TRANSFORM_BYTES);
        at += TRANSFORM_BYTES;
        if (colors) {
            ASSERT(record.colors);
            std::memcpy(at, record.colors + i, 4);
            at += 4;
        }
    }
    return at;
}

// Stream frequencies stay set on the device until changed, so the next ordinary draw would still
// be repeated without this reset. The flag saves the calls when nothing was instanced.
void StopInstancing(DxContext* context) {
    if (!context->draw.instancingActive)
        return;
    context->draw.instancingActive = false;
    context->device->SetStreamSourceFreq(0, 1);
    context->device->SetStreamSourceFreq(1, 1);
    context->device->SetStreamSource(1, nullptr, 0, 0);
}

}  // namespace

// Collects a run of items, copies their transforms into the instance buffer and binds it as stream
// 1. Where it returns 0, *current has not moved and the masks are those of the first draw, so the
// caller can draw that item the ordinary way.
uint32_t Dx9InstanceDraws(DxContext* context, Dx9BatchItem* items, int32_t* current, bool passHasToken6,
                          uint64_t* lightMask, uint64_t* windMask) {
    const Dx9BatchItem& first = items[*current];
    *lightMask = first.draw->lightMask;
    *windMask = first.draw->windMask;
    if (!Instanceable(context, first, passHasToken6) || !context->instanceBuffer) {
        StopInstancing(context);
        return 0;
    }
    s_records.SetCount(0);
    uint32_t total = 0, stride = TRANSFORM_BYTES, bits = 0;
    bool hasData = false;
    uint64_t lights = 0, winds = 0;
    int32_t last = *current;
    for (int32_t at = *current; at >= 0;) {
        const Dx9BatchItem& item = items[at];
        const InstanceRecord record = Read(*item.draw);
        // The limit applies once something has been collected: 390 + 20 ends the run, but a first
        // model with 1000 visible instances is still taken whole.
        if (total && total + record.visible > DX_MAX_INSTANCES) {
            Unlock(record);
            break;
        }
        // A model whose instances are all hidden adds no instances, lights or winds and does not
        // fix the format, yet it stays in the run and is consumed with it.
        if (!(record.visible == 0 && record.count != 0)) {
            const uint32_t itemBits = record.colors ? DX_FVF_INSTANCE_COLOR : DX_FVF_INSTANCE_TRANSFORM;
            // The first record that contributes fixes the format for the run, since the stream has
            // one stride: 48 bytes, or 52 with a colour.
            if (!bits) {
                bits = itemBits;
                stride = record.colors ? TRANSFORM_BYTES + 4 : TRANSFORM_BYTES;
            } else if (itemBits != bits) {
                // Not merged: nothing of it is written.
                Unlock(record);
                break;
            }
            // Real instance data requires the instanced path even for a single instance, because
            // its transform comes from that data.
            hasData = hasData || record.count;
            lights |= item.draw->lightMask;
            winds |= item.draw->windMask;
            total += record.count ? record.visible : 1;
        }
        // Hidden models are listed too, as their locks must also be released.
        s_records.Add(record);
        last = at;
        const int32_t next = item.next;
        // Candidates are compared with the first item, whose state the whole run is drawn with.
        if (next < 0 || total >= DX_MAX_INSTANCES || !Mergeable(first, items[next]))
            break;
        at = next;
    }
    // A lone draw without instance data gains nothing from a second stream.
    if (total < 2 && !hasData) {
        UnlockAll();
        StopInstancing(context);
        return 0;
    }
    void* block = nullptr;
    uint32_t offset = 0;
    if (!context->instanceBuffer->Lock(context, total * stride, &block, &offset)) {
        LogPrintf(LOG_ERROR, u"Instance buffer failed to lock!");
        UnlockAll();
        StopInstancing(context);
        return 0;
    }
    uint8_t* write = static_cast<uint8_t*>(block);
    for (const InstanceRecord& record : s_records) {
        // The same test as in the collecting loop, so the bytes written match the total * stride
        // that was locked.
        if (!(record.visible == 0 && record.count != 0))
            write = WriteRecord(record, stride != TRANSFORM_BYTES, write);
        Unlock(record);
    }
    ASSERTMSG(static_cast<uint8_t*>(block) + total * stride == write,
              "instanceBufferPtr + instanceCountTotal * instanceStride == writePtr");
    context->instanceBuffer->Unlock(context);
    *current = last;
    *lightMask = lights;
    *windMask = winds;
    // Stream 0 repeats the indexed geometry once per instance, while stream 1 advances by one
    // record per instance.
    DX9_CHECK_RESULT(context->device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | total));
    DX9_CHECK_RESULT(context->device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1));
    DX9_CHECK_RESULT(context->device->SetStreamSource(1, context->instanceBuffer->GetBuffer(), offset, stride));
    // Lets a later call that does not instance restore the streams.
    context->draw.instancingActive = true;
    s_instancedDraws.fetch_add(1, std::memory_order_relaxed);
    // Counts the run's items, the first and the hidden ones included: a run of five adds 5 here
    // and 1 above.
    s_mergedDraws.fetch_add(s_records.Count(), std::memory_order_relaxed);
    return bits;
}

// The two values are loaded separately, so a draw made in between may show in one and not the
// other.
void Dx9InstanceCounts(uint64_t* instancedDraws, uint64_t* mergedDraws) {
    *instancedDraws = s_instancedDraws.load(std::memory_order_relaxed);
    *mergedDraws = s_mergedDraws.load(std::memory_order_relaxed);
}
