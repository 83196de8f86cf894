// The buffer pool: buffer creation with its fall-backs, slice allocation,
// stealing, the frame end's freeing, ageing and trimming, locks, and the
// instance buffer.

#include "Engine/Gr/Dx9/Dx9Buffer.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrPerf.h"
#include "Services/PerfProfile/PpProfile.h"

namespace {

constexpr uint32_t USAGE_POOLED = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
constexpr uint32_t LOCK_DISCARD = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
constexpr uint32_t LOCK_APPEND = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
// Adapters whose drivers mishandle lock flags get none.
constexpr uint32_t COMPAT_NO_LOCK_FLAGS = 0x80;
constexpr uint32_t DYNAMIC_FIRST_POOL = 7;
constexpr uint32_t COUNTER_BUFFER_BYTES = 5;
constexpr uint32_t COUNTER_LIVE_BYTES = 6;

// Buffers created up front per class: index, then vertex.
constexpr uint32_t PREALLOC_INDEX[DX_BUFFER_POOLS] = {256, 256, 256, 16, 0, 0, 0, 0, 0};
constexpr uint32_t PREALLOC_VERTEX[DX_BUFFER_POOLS] = {32, 64, 64, 128, 256, 128, 64, 0, 0};

uint32_t LowBits(uint32_t count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1; }

uint32_t PadTo(uint32_t offset, uint32_t stride) {
    const uint32_t rest = stride ? offset % stride : 0;
    return rest ? stride - rest : 0;
}

constexpr uint8_t RUN_KEY_DYNAMIC = 0x40;

// The longest run of clear bits, run by run. Inlined: every allocation and
// free recomputes one.
[[gnu::always_inline]] inline uint32_t LongestFreeRun(uint32_t mask) {
    uint64_t free = ~uint64_t{mask} & 0xFFFFFFFFu;
    uint32_t longest = 0;
    while (free) {
        free >>= std::countr_zero(free);
        const uint32_t run = static_cast<uint32_t>(std::countr_one(free));
        longest = run > longest ? run : longest;
        free >>= run;
    }
    return longest;
}

// The first index from i whose key lies in [low, high], or count. Keys and
// bounds are below 0x80. Sixteen keys a step: a key less low wraps past
// high - low exactly when it lies outside the bounds. Then eight a step:
// adding 0x80 - low to a byte sets its top bit exactly when the key is at
// least low, and adding 0x7F - high exactly when it is above high, without a
// carry into the next byte.
[[gnu::always_inline]] inline unsigned NextKeyIn(const uint8_t* keys, unsigned i, unsigned count, uint32_t low,
                                                 uint32_t high) {
    static_assert(std::endian::native == std::endian::little, "the first key is the lowest byte");
    const __m128i lows = _mm_set1_epi8(static_cast<char>(low));
    const __m128i spans = _mm_set1_epi8(static_cast<char>(high - low));
    for (; i + 16 <= count; i += 16) {
        const __m128i above = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + i)), lows);
        if (const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(above, spans), above))))
            return i + static_cast<unsigned>(std::countr_zero(hits));
    }
    constexpr uint64_t ONES = 0x0101010101010101ull;
    constexpr uint64_t TOPS = 0x8080808080808080ull;
    const uint64_t atLeastLow = ONES * (0x80 - low);
    const uint64_t aboveHigh = ONES * (0x7F - high);
    if (i + 8 <= count) {
        uint64_t word;
        std::memcpy(&word, keys + i, sizeof(word));
        if (const uint64_t hits = (word + atLeastLow) & ~(word + aboveHigh) & TOPS)
            return i + static_cast<unsigned>(std::countr_zero(hits)) / 8;
        i += 8;
    }
    for (; i < count; ++i) {
        if (keys[i] >= low && keys[i] <= high)
            return i;
    }
    return count;
}

// The first class from `first` whose buffers hold size bytes, or
// DX_BUFFER_POOLS when none does: the sizes double from 2 KiB, so the class
// follows from the bit length of size - 1.
uint32_t HomeClass(uint32_t first, uint32_t size) {
    static_assert(DX_BUFFER_SIZES[0] == 2048 && DX_BUFFER_SIZES[DX_BUFFER_POOLS - 1] == 2048u << (DX_BUFFER_POOLS - 1));
    const uint32_t fits = size <= DX_BUFFER_SIZES[0] ? 0 : static_cast<uint32_t>(std::bit_width(size - 1)) - 11;
    const uint32_t home = fits > first ? fits : first;
    return home < DX_BUFFER_POOLS ? home : DX_BUFFER_POOLS;
}

// Slices are powers of two: a shift divides by them.
uint32_t SliceShift(uint32_t slice) { return static_cast<uint32_t>(std::countr_zero(slice)); }

// Frames since a stamp; the counter wraps.
uint32_t Age(uint32_t now, uint32_t stamp) { return now - stamp; }

D3d9Result CreateDeviceBuffer(DxContext* context, CDxBuffer* buffer, bool isVertex, D3DPOOL pool) {
    uint32_t usage = USAGE_POOLED;
    if (context->softwareVertexProcessing)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    if (isVertex)
        return context->device->CreateVertexBuffer(buffer->size, usage, 0, pool, &buffer->vertex);
    return context->device->CreateIndexBuffer(buffer->size, usage, D3DFMT_INDEX16, pool, &buffer->index);
}

void ReleaseDeviceBuffer(CDxBuffer* buffer) {
    if (buffer->vertex)
        buffer->vertex->Release();
    if (buffer->index)
        buffer->index->Release();
    buffer->vertex = nullptr;
    buffer->index = nullptr;
}

}  // namespace

// ---- Buffers ------------------------------------------------------------------------------

CDxBufferAllocator::CDxBufferAllocator(DxContext* context) : m_bufferRecords("DxBuffer", 32, 1, MemCategoryGetDDI()) {
    Preallocate(context);
}

CDxBufferAllocator::~CDxBufferAllocator() {
    while (CDxBufferAlloc* alloc = m_firstAlloc) {
        UnlinkAllocation(alloc);
        DropRecord(alloc);
    }
    while (CDxBuffer* buffer = m_buffers.Head())
        DestroyBuffer(buffer);
    for (RecordBlock* block : m_recordBlocks)
        MemDelete(block);
}

void CDxBufferAllocator::Preallocate(DxContext* context) {
    int32_t value = 0;
    if (!GrDeviceIsAvailable() || !IGrDeviceTryGetMetric(GR_METRIC_BUFFER_PREALLOC, &value) || !value)
        return;
    const int category = MemCategoryGetDirectXGeoBuffers();
    uint64_t sum = 0;
    for (uint32_t pool = 0; pool < DX_BUFFER_POOLS; ++pool) {
        for (uint32_t i = 0; i < PREALLOC_INDEX[pool]; ++i) {
            if (!CreateBuffer(context, pool, false, DX_BUFFER_SIZES[pool], false, category))
                break;
            sum += DX_BUFFER_SIZES[pool];
        }
        for (uint32_t i = 0; i < PREALLOC_VERTEX[pool]; ++i) {
            if (!CreateBuffer(context, pool, true, DX_BUFFER_SIZES[pool], false, category))
                break;
            sum += DX_BUFFER_SIZES[pool];
        }
    }
    LogPrintfA(LOG_DEBUG, "Preallocated %dKB of index and vertex buffers.", static_cast<int32_t>((sum + 512) / 1024));
}

CDxBuffer* CDxBufferAllocator::CreateBuffer(DxContext* context, uint32_t pool, bool isVertex, uint32_t size,
                                            bool dynamic, int memCategory) {
    ASSERTMSG(pool == BUFFER_POOL_UNPACKED || size == DX_BUFFER_SIZES[pool],
              "bufferPool == BUFFER_POOL_UNPACKED || size == s_bufferSize[bufferPool]");
    CDxBuffer* buffer = m_bufferRecords.New();
    buffer->index = nullptr;
    buffer->vertex = nullptr;
    buffer->usedBytes = buffer->bitMask = 0;
    buffer->trimmed = 0;
    buffer->lastUseFrame = buffer->lastLockFrame = 0;
    buffer->dynamic = dynamic;
    buffer->pool = pool;
    buffer->size = size;
    buffer->memCategory = memCategory;
    ClassList(pool, isVertex).InsertTail(buffer);
    m_buffers.InsertTail(buffer);
    ++m_bufferCount;
    buffer->isVertex = isVertex;
    buffer->slot = 0;
    if (pool != BUFFER_POOL_UNPACKED) {
        buffer->slot = m_slotBuffers[isVertex][pool].Add(buffer);
        m_runKeys[isVertex][pool].Add(0);
        m_slotMasks[isVertex][pool].Add(0);
        UpdateRunKey(buffer);
    }

    D3DPOOL d3dPool = D3DPOOL_DEFAULT;
    D3d9Result result = CreateDeviceBuffer(context, buffer, isVertex, d3dPool);
    for (unsigned attempt = 1; D3d9Failed(result) && result != D3DERR_DEVICELOST && attempt < 3; ++attempt) {
        if (attempt == 1) {
            LogPrintfA(LOG_PERF, "Unable to allocate Dx9 buffer, evicting managed resources.");
            context->device->EvictManagedResources();
        } else {
            LogPrintfA(LOG_PERF, "Placing buffer in system memory.");
            d3dPool = D3DPOOL_SYSTEMMEM;
        }
        result = CreateDeviceBuffer(context, buffer, isVertex, d3dPool);
    }
    if (D3d9Failed(result)) {
        if (result == D3DERR_DEVICELOST) {
            context->devLost = true;
        } else if (result == D3D9_E_OUTOFMEMORY) {
            char text[128];
            StrPrintf(text, sizeof(text), "DxBuffer (type:%s) (pool:%u) (size:%u)", dynamic ? "dynamic" : "static",
                      pool, size);
            ErrorFatal(ERROR_TYPE_OUT_OF_MEMORY, text, __FILE__, __LINE__, nullptr);
        }
        DestroyBuffer(buffer);
        return nullptr;
    }
    MemTrackExternalAlloc(isVertex ? static_cast<void*>(buffer->vertex) : static_cast<void*>(buffer->index),
                          MEM_EXTERNAL_KIND_VIDEO, size, 0, 0, memCategory);
    PerfRecordEvent(PERF_EVENT_DX_BUFFER_ALLOC, size);
    m_totalBytes += size;
    return buffer;
}

// The caller has detached the buffer's allocations.
void CDxBufferAllocator::DestroyBuffer(CDxBuffer* buffer) {
    if (buffer->vertex || buffer->index) {
        MemTrackExternalFree(buffer->vertex ? static_cast<void*>(buffer->vertex) : static_cast<void*>(buffer->index),
                             MEM_EXTERNAL_KIND_VIDEO, buffer->size, buffer->memCategory);
        PerfRecordEvent(PERF_EVENT_DX_BUFFER_FREE, buffer->size);
        m_totalBytes -= buffer->size;
        ReleaseDeviceBuffer(buffer);
    }
    if (buffer->pool != BUFFER_POOL_UNPACKED) {
        const bool isVertex = buffer->isVertex;
        TArray<CDxBuffer*>& slots = m_slotBuffers[isVertex][buffer->pool];
        slots.RemoveAt(buffer->slot);
        m_runKeys[isVertex][buffer->pool].RemoveAt(buffer->slot);
        m_slotMasks[isVertex][buffer->pool].RemoveAt(buffer->slot);
        for (unsigned i = buffer->slot; i < slots.Count(); ++i)
            slots[i]->slot = i;
    }
    buffer->allLink.Unlink();
    buffer->classLink.Unlink();
    --m_bufferCount;
    m_bufferRecords.Delete(buffer);  // the record freed last is reused first
}

// ---- Allocation ---------------------------------------------------------------------------

// The record and slice helpers below run on every allocation and free; they
// are inlined into their callers, which saves their calls' cost on each.

struct CDxBufferAllocator::RecordBlock {
    static constexpr uint32_t RECORDS = 64;
    CDxBufferAlloc records[RECORDS];
};

[[gnu::always_inline]] inline CDxBufferAlloc* CDxBufferAllocator::NewRecord() {
    if (!m_spareCount) {
        RecordBlock* block = MemNew<RecordBlock>(MemCategoryGetDDI());
        m_recordBlocks.Add(block);
        // Room for every record, so that giving one back never grows it; the
        // block's first record on top.
        m_spare.SetCount(m_recordBlocks.Count() * RecordBlock::RECORDS);
        for (unsigned i = RecordBlock::RECORDS; i-- > 0;)
            m_spare[m_spareCount++] = &block->records[i];
    }
    CDxBufferAlloc* alloc = m_spare[--m_spareCount];
    alloc->bitMask = 0;
    alloc->buffer = nullptr;
    alloc->fvf = 0;
    alloc->offset = alloc->size = 0;
    return alloc;
}

[[gnu::always_inline]] inline void CDxBufferAllocator::LinkAllocation(CDxBufferAlloc* alloc) {
    alloc->allPrev = m_lastAlloc;
    alloc->allNext = nullptr;
    (m_lastAlloc ? m_lastAlloc->allNext : m_firstAlloc) = alloc;
    m_lastAlloc = alloc;
}

[[gnu::always_inline]] inline void CDxBufferAllocator::UnlinkAllocation(CDxBufferAlloc* alloc) {
    (alloc->allPrev ? alloc->allPrev->allNext : m_firstAlloc) = alloc->allNext;
    (alloc->allNext ? alloc->allNext->allPrev : m_lastAlloc) = alloc->allPrev;
    alloc->allPrev = alloc->allNext = nullptr;
}

[[gnu::always_inline]] inline void CDxBufferAllocator::DropRecord(CDxBufferAlloc* alloc) {
    alloc->guardValue = BUFFER_GUARD_FREED;
    alloc->buffer = nullptr;
    alloc->pendingLink.Unlink();
    m_spare[m_spareCount++] = alloc;
}

// Returns the buffer's new slice mask; held is its mask now and slice its
// slice size, which the caller has at hand: the buffer's record is only
// written here, so no load of it stands between the search and its result.
[[gnu::always_inline]] inline uint32_t CDxBufferAllocator::Take(CDxBuffer* buffer, CDxBufferAlloc* alloc,
                                                                 uint32_t startBit, uint32_t bitCount, uint32_t pad,
                                                                 uint32_t held, uint32_t slice) {
    ASSERT(held == buffer->bitMask && slice == buffer->size / DX_BUFFER_SLICES);
    const uint32_t mask = LowBits(bitCount) << startBit;
    ASSERTMSG(!(held & mask), "!(buffer->bitMask & alloc->bitMask)");
    // All bitCount bits are in the mask when none was shifted out of it.
    ASSERTMSG((mask >> startBit) == LowBits(bitCount), "MathBitCount(alloc->bitMask) == bitCount");
    const uint32_t size = bitCount * slice;
    alloc->bitMask = mask;
    alloc->offset = startBit * slice + pad;
    alloc->size = size;
    alloc->buffer = buffer;
    buffer->lastUseFrame = m_frame;
    buffer->usedBytes += size;
    buffer->bitMask = held | mask;
    return held | mask;
}

// A pooled buffer's run key for its slice mask.
[[gnu::always_inline]] inline uint8_t RunKeyOf(uint32_t bitMask, bool dynamic) {
    return static_cast<uint8_t>(LongestFreeRun(bitMask) + (dynamic ? RUN_KEY_DYNAMIC : 0));
}

[[gnu::always_inline]] inline void CDxBufferAllocator::UpdateRunKey(CDxBuffer* buffer) {
    if (buffer->pool == BUFFER_POOL_UNPACKED)
        return;
    m_runKeys[buffer->isVertex][buffer->pool][buffer->slot] = RunKeyOf(buffer->bitMask, buffer->dynamic != 0);
    m_slotMasks[buffer->isVertex][buffer->pool][buffer->slot] = buffer->bitMask;
}

[[gnu::always_inline]] inline bool CDxBufferAllocator::FitInClass(uint32_t pool, bool isVertex, CDxBufferAlloc* alloc) {
    const uint32_t slice = DX_BUFFER_SIZES[pool] / DX_BUFFER_SLICES;
    const uint32_t count = static_cast<uint32_t>((uint64_t{alloc->dataSize} + slice - 1) >> SliceShift(slice));
    ASSERTMSG(count <= 8 * sizeof(unsigned), "count <= 8 * sizeof(unsigned)");
    const uint32_t mask = LowBits(count);
    // Buffers of the other lifetime, or whose longest free run is shorter
    // than the request, cannot take it: their keys fall outside [low, low +
    // 32 - count].
    uint8_t* keys = m_runKeys[isVertex][pool].Data();
    uint32_t* masks = m_slotMasks[isVertex][pool].Data();
    CDxBuffer* const* buffers = m_slotBuffers[isVertex][pool].Data();
    const unsigned buffersInClass = m_runKeys[isVertex][pool].Count();
    const uint32_t low = count + (alloc->dynamic ? RUN_KEY_DYNAMIC : 0);
    const uint32_t span = DX_BUFFER_SLICES - count;
    for (unsigned i = 0; (i = NextKeyIn(keys, i, buffersInClass, low, low + span)) < buffersInClass; ++i) {
        const uint32_t held = masks[i];
        // The lowest free slice is the first start in order. Buffers fill
        // from the bottom, so its run usually holds the request, and then no
        // other start needs looking at.
        const uint32_t first = static_cast<uint32_t>(std::countr_one(held));
        if (first + count <= DX_BUFFER_SLICES && !(held & (mask << first))) {
            const uint32_t pad = PadTo(first * slice, alloc->stride);
            if (alloc->dataSize + pad <= count * slice) {
                const uint32_t now = Take(buffers[i], alloc, first, count, pad, held, slice);
                masks[i] = now;
                keys[i] = RunKeyOf(now, alloc->dynamic != 0);
                return true;
            }
        }
        // Bit i of starts: slices i to i + count - 1 are all free (runs
        // doubled in length, then the rest).
        uint64_t starts = ~uint64_t{held} & 0xFFFFFFFFu;
        uint32_t length = 1;
        for (; 2 * length <= count && starts; length *= 2)
            starts &= starts >> length;
        if (length < count)
            starts &= starts >> (count - length);
        for (; starts; starts &= starts - 1) {
            const uint32_t start = static_cast<uint32_t>(std::countr_zero(starts));
            ASSERT(!(held & (mask << start)));
            const uint32_t pad = PadTo(start * slice, alloc->stride);
            if (alloc->dataSize + pad > count * slice)
                continue;
            const uint32_t now = Take(buffers[i], alloc, start, count, pad, held, slice);
            masks[i] = now;
            keys[i] = RunKeyOf(now, alloc->dynamic != 0);
            return true;
        }
    }
    return false;
}

CDxBufferAlloc* CDxBufferAllocator::FindVictim(bool isVertex, uint32_t home, uint32_t dataSize,
                                               uint32_t stride) const {
    CDxBufferAlloc* best = nullptr;
    uint32_t bestWaste = dataSize > 1024 ? dataSize : 1024;
    for (CDxBufferAlloc* alloc = m_firstAlloc; alloc; alloc = alloc->allNext) {
        const CDxBuffer* buffer = alloc->buffer;
        if (alloc->dynamic || !buffer || (buffer->vertex != nullptr) != isVertex || buffer->pool > home + 2 ||
            buffer->pool == BUFFER_POOL_UNPACKED || alloc->size < dataSize + stride ||
            Age(m_frame, alloc->lastUseFrame) <= DX_BUFFER_STEAL_FRAMES || alloc->pendingLink.IsLinked())
            continue;
        const uint32_t waste = alloc->size - alloc->dataSize;
        if (waste < bestWaste) {
            best = alloc;
            bestWaste = waste;
        }
    }
    return best;
}

bool CDxBufferAllocator::Steal(CDxBufferAlloc* victim, CDxBufferAlloc* alloc, bool isVertex) {
    CDxBuffer* buffer = victim->buffer;
    if (isVertex)
        ASSERTMSG(buffer->vertex, "buffer->vertex");
    else
        ASSERTMSG(buffer->index, "buffer->index");
    ASSERTMSG(buffer->dynamic == alloc->dynamic, "buffer->dynamic == dynamic");
    const uint32_t victimSize = victim->size;
    GiveBack(victim);
    ASSERTMSG(victim->GetTarget() == nullptr, "bestSteal->buffer.GetTarget() == NULL");
    const uint32_t slice = buffer->size / DX_BUFFER_SLICES;
    // One slice more than the bytes need leaves room for the stride pad.
    const uint32_t count = 1 + (alloc->dataSize + alloc->stride - 1) / slice;
    const uint32_t mask = LowBits(count);
    uint32_t start = 0;
    while (start + count <= DX_BUFFER_SLICES && (buffer->bitMask & (mask << start)))
        ++start;
    ASSERTMSG(start <= 32 - count, "startBit <= 32-bitCount");
    const uint32_t pad = PadTo(start * slice, alloc->stride);
    ASSERTMSG(alloc->dataSize + pad < victimSize, "allocationSize + pad < bestSteal->size");
    Take(buffer, alloc, start, count, pad, buffer->bitMask, slice);
    UpdateRunKey(buffer);
    return true;
}

// Inlined into both entry points, so that a vertex allocation's kind is known
// where its class arrays are indexed. Only the search of the two classes
// runs here: a request past the largest class, a steal and a new buffer are
// the exceptions and go out of line, which keeps this path's registers free.
[[gnu::always_inline]] inline CDxBufferAlloc* CDxBufferAllocator::AllocOf(DxContext* context, bool isVertex,
                                                                          uint32_t stride, uint32_t count, bool dynamic,
                                                                          int memCategory) {
    const uint64_t wide = uint64_t{stride} * count;
    ASSERT(wide <= 0xFFFFFFFFu);
    const uint32_t size = static_cast<uint32_t>(wide);
    CDxBufferAlloc* alloc = NewRecord();
    alloc->dynamic = dynamic;
    alloc->lastUseFrame = m_frame;
    alloc->guardValue = BUFFER_GUARD_VALUE;
    alloc->stride = stride;
    alloc->dataSize = size;
    LinkAllocation(alloc);
    if (dynamic)
        m_pending.InsertTail(alloc);

    const uint32_t home = HomeClass(dynamic ? DYNAMIC_FIRST_POOL : 0, size);
    if (home < DX_BUFFER_POOLS && (FitInClass(home, isVertex, alloc) ||
                                   (home + 1 < DX_BUFFER_POOLS && FitInClass(home + 1, isVertex, alloc))))
        return alloc;
    return AllocElsewhere(context, alloc, home, isVertex, memCategory);
}

// No buffer of the two classes holds the request: its own buffer past the
// largest class, else an idle static allocation's slices, else a new buffer
// of the home class.
CDxBufferAlloc* CDxBufferAllocator::AllocElsewhere(DxContext* context, CDxBufferAlloc* alloc, uint32_t home,
                                                   bool isVertex, int memCategory) {
    const uint32_t size = alloc->dataSize;
    const bool dynamic = alloc->dynamic != 0;
    if (home == DX_BUFFER_POOLS) {
        CDxBuffer* buffer = CreateBuffer(context, BUFFER_POOL_UNPACKED, isVertex, size, dynamic, memCategory);
        if (!buffer) {
            UnlinkAllocation(alloc);
            DropRecord(alloc);
            return nullptr;
        }
        alloc->offset = 0;
        alloc->size = size;
        alloc->bitMask = 0;
        alloc->buffer = buffer;
        buffer->lastUseFrame = m_frame;
        buffer->usedBytes = size;
        return alloc;
    }
    if (!dynamic) {
        if (CDxBufferAlloc* victim = FindVictim(isVertex, home, size, alloc->stride);
            victim && Steal(victim, alloc, isVertex))
            return alloc;
    }
    CDxBuffer* buffer = CreateBuffer(context, home, isVertex, DX_BUFFER_SIZES[home], dynamic, memCategory);
    if (!buffer) {
        UnlinkAllocation(alloc);
        DropRecord(alloc);
        return nullptr;
    }
    const uint32_t slice = DX_BUFFER_SIZES[home] / DX_BUFFER_SLICES;
    Take(buffer, alloc, 0, (size + slice - 1) / slice, 0, buffer->bitMask, slice);
    UpdateRunKey(buffer);
    return alloc;
}

CDxBufferAlloc* CDxBufferAllocator::Alloc(DxContext* context, bool isVertex, uint32_t stride, uint32_t count,
                                          bool dynamic, int memCategory) {
    return AllocOf(context, isVertex, stride, count, dynamic, memCategory);
}

CDxBufferAlloc* CDxBufferAllocator::AllocVertex(DxContext* context, uint32_t fvf, uint32_t stride, uint32_t count,
                                                uint32_t* outFvf, bool dynamic, int memCategory) {
    ASSERTMSG(fvf, "fvf");
    CDxBufferAlloc* alloc = AllocOf(context, true, stride, count, dynamic, memCategory);
    if (!alloc)
        return nullptr;
    *outFvf = fvf;
    alloc->fvf = fvf;
    m_liveBytes += alloc->dataSize;
    return alloc;
}

// A pooled buffer's allocation gives its slices back.
[[gnu::always_inline]] inline void CDxBufferAllocator::GiveBack(CDxBufferAlloc* alloc) {
    CDxBuffer* buffer = alloc->buffer;
    const uint32_t mask = alloc->bitMask;
    const uint32_t held = buffer->bitMask;
    ASSERTMSG((held & mask) == mask, "(buffer->bitMask & alloc->bitMask) == alloc->bitMask");
    const uint32_t pool = buffer->pool, isVertex = buffer->isVertex, slot = buffer->slot;
    const bool dynamic = buffer->dynamic != 0;
    buffer->usedBytes -= alloc->size;
    buffer->bitMask = held & ~mask;
    alloc->buffer = nullptr;
    // The two arrays grow and shrink together (CreateBuffer, DestroyBuffer):
    // one check for both. The mask first: a byte store may alias anything,
    // so after the key's the mask array's address would be loaded again.
    ASSERT(slot < m_runKeys[isVertex][pool].Count());
    m_slotMasks[isVertex][pool].Data()[slot] = held & ~mask;
    m_runKeys[isVertex][pool].Data()[slot] = RunKeyOf(held & ~mask, dynamic);
}

void CDxBufferAllocator::FreeDeferred(CDxBufferAlloc* alloc) { m_pending.InsertTail(alloc); }

void CDxBufferAllocator::Free(CDxBufferAlloc* alloc) {
    ASSERTMSG(alloc->guardValue == BUFFER_GUARD_VALUE, "alloc->guardValue == BUFFER_GUARD_VALUE");
    const uint64_t dataSize = alloc->dataSize;
    m_liveBytes -= dataSize < m_liveBytes ? dataSize : m_liveBytes;
    CDxBuffer* const buffer = alloc->buffer;
    // Its own buffer goes with it, out of line: the pooled free calls
    // nothing, so it keeps its values in registers.
    if (buffer && buffer->pool == BUFFER_POOL_UNPACKED)
        return FreeOwnBuffer(alloc);
    // Off the list of all allocations before the run key's byte store in
    // GiveBack, which later loads of the links could not pass.
    UnlinkAllocation(alloc);
    if (buffer)
        GiveBack(alloc);
    DropRecord(alloc);
}

void CDxBufferAllocator::FreeOwnBuffer(CDxBufferAlloc* alloc) {
    CDxBuffer* buffer = alloc->buffer;
    alloc->buffer = nullptr;
    DestroyBuffer(buffer);
    UnlinkAllocation(alloc);
    DropRecord(alloc);
}

void CDxBufferAllocator::Touch(CDxBufferAlloc* alloc) {
    alloc->lastUseFrame = m_frame;
    if (alloc->buffer)
        alloc->buffer->lastUseFrame = m_frame;
}

// Idle buffers are released, in list order, until the pool is below the
// trim size; their allocations are detached in one pass over the records.
void CDxBufferAllocator::Trim() {
    uint64_t total = m_totalBytes;
    bool detach = false;
    for (CDxBuffer* buffer = m_buffers.Head(); buffer && total >= DX_BUFFER_TRIM_BYTES; buffer = m_buffers.Next(buffer)) {
        if (Age(m_frame, buffer->lastUseFrame) <= DX_BUFFER_TRIM_FRAMES)
            continue;
        buffer->trimmed = 1;
        detach = detach || buffer->usedBytes;
        if (buffer->vertex || buffer->index)
            total -= buffer->size;
    }
    for (CDxBufferAlloc* alloc = detach ? m_firstAlloc : nullptr; alloc; alloc = alloc->allNext) {
        if (alloc->buffer && alloc->buffer->trimmed)
            alloc->buffer = nullptr;
    }
    for (CDxBuffer* buffer = m_buffers.Head(); buffer;) {
        CDxBuffer* next = m_buffers.Next(buffer);
        if (buffer->trimmed)
            DestroyBuffer(buffer);
        buffer = next;
    }
}

void CDxBufferAllocator::EndFrame() {
    for (CDxBufferAlloc* alloc = m_pending.Head(); alloc;) {
        CDxBufferAlloc* next = m_pending.Next(alloc);
        if (!alloc->buffer || alloc->buffer->dynamic || Age(m_frame, alloc->lastUseFrame) > DX_BUFFER_PENDING_FRAMES)
            Free(alloc);
        alloc = next;
    }
    for (CDxBufferAlloc* alloc = m_firstAlloc; alloc; alloc = alloc->allNext) {
        if (alloc->buffer && Age(m_frame, alloc->lastUseFrame) > DX_BUFFER_AGE_FRAMES) {
            if (alloc->buffer->pool == BUFFER_POOL_UNPACKED) {
                // Its own buffer goes with it.
                CDxBuffer* buffer = alloc->buffer;
                alloc->buffer = nullptr;
                DestroyBuffer(buffer);
            } else {
                GiveBack(alloc);
            }
            ASSERTMSG(alloc->GetTarget() == nullptr, "curr->buffer.GetTarget() == NULL");
        }
    }
    if (m_totalBytes > DX_BUFFER_TRIM_BYTES && m_liveBytes < DX_BUFFER_TRIM_LIVE)
        Trim();
    m_frame = m_frame == 0xFFFFFFFFu ? 1 : m_frame + 1;
    GrPerfAddCounter(COUNTER_BUFFER_BYTES, static_cast<uint32_t>(m_totalBytes));
    GrPerfAddCounter(COUNTER_LIVE_BYTES, static_cast<uint32_t>(m_liveBytes));
}

// ---- Locks ----------------------------------------------------------------------------------

void* CDxBufferAllocator::Lock(DxContext* context, CDxBufferAlloc* alloc) {
    ASSERTMSG(alloc, "alloc");
    CDxBuffer* buffer = alloc->buffer;
    ASSERTMSG(buffer, "buffer");
    uint32_t flags = buffer->dynamic && buffer->lastLockFrame != m_frame ? LOCK_DISCARD : LOCK_APPEND;
    if (context->desc.compatFlags & COMPAT_NO_LOCK_FLAGS)
        flags = 0;
    void* data = nullptr;
    const D3d9Result result = buffer->vertex ? buffer->vertex->Lock(alloc->offset, alloc->dataSize, &data, flags)
                                             : buffer->index->Lock(alloc->offset, alloc->dataSize, &data, flags);
    if (D3d9Failed(result)) {
        if (result == D3DERR_DEVICELOST)
            context->devLost = true;
        return nullptr;
    }
    buffer->lastLockFrame = m_frame;
    Touch(alloc);
    return data;
}

void CDxBufferAllocator::Unlock(CDxBufferAlloc* alloc) {
    ASSERTMSG(alloc, "alloc");
    CDxBuffer* buffer = alloc->buffer;
    ASSERTMSG(buffer, "buffer");
    if (buffer->vertex)
        buffer->vertex->Unlock();
    else
        buffer->index->Unlock();
    Touch(alloc);
}

// ---- Draw bindings ----------------------------------------------------------------------------

void DxBufferAllocGetRange(const CDxBufferAlloc* alloc, uint32_t* first, uint32_t* count) {
    *first = alloc->stride ? alloc->offset / alloc->stride : 0;
    *count = alloc->stride ? alloc->dataSize / alloc->stride : 0;
}

void DxBufferSetIndices(DxContext* context, DxStreamState* state, CDxBufferAlloc* alloc) {
    ASSERTMSG(alloc->guardValue == BUFFER_GUARD_VALUE, "indexAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERTMSG(context->bufferAllocator, "context->bufferAllocator");
    CDxBuffer* buffer = alloc->buffer;
    ASSERTMSG(buffer && buffer->index, "indexBuffer");
    context->bufferAllocator->Touch(alloc);
    if (state->indexBuffer == buffer->index)
        return;
    DX9_CHECK_RESULT(context->device->SetIndices(buffer->index));
    state->indexBuffer = buffer->index;
}

void DxBufferSetStream0(DxContext* context, DxStreamState* state, CDxBufferAlloc* alloc) {
    ASSERTMSG(alloc->guardValue == BUFFER_GUARD_VALUE, "vertexAlloc->guardValue == BUFFER_GUARD_VALUE");
    ASSERTMSG(context->bufferAllocator, "context->bufferAllocator");
    CDxBuffer* buffer = alloc->buffer;
    ASSERTMSG(buffer, "vertexBuffer");
    ASSERTMSG(buffer->vertex, "vertexBuffer->vertex");
    ASSERTMSG(alloc->fvf, "alloc->fvf");
    context->bufferAllocator->Touch(alloc);
    if (state->stream0 == buffer->vertex && state->stream0Stride == alloc->stride)
        return;
    // Draws address the allocation by its first element, not by an offset.
    DX9_CHECK_RESULT(context->device->SetStreamSource(0, buffer->vertex, 0, alloc->stride));
    state->stream0 = buffer->vertex;
    state->stream0Stride = alloc->stride;
}

// ---- The instance buffer -------------------------------------------------------------------------

CDxInstanceBuffer::CDxInstanceBuffer(DxContext* context) { Reserve(context, DX_INSTANCE_BUFFER_MIN); }

bool CDxInstanceBuffer::Reserve(DxContext* context, uint32_t size) {
    if (m_buffer && m_capacity >= size)
        return true;
    Release();
    uint32_t capacity = std::bit_ceil(size);
    if (capacity < m_largest)
        capacity = m_largest;
    const D3d9Result result = context->device->CreateVertexBuffer(capacity, USAGE_POOLED, 0, D3DPOOL_DEFAULT, &m_buffer);
    if (D3d9Failed(result)) {
        if (result == D3DERR_DEVICELOST)
            context->devLost = true;
        m_buffer = nullptr;
        return false;
    }
    m_capacity = capacity;
    MemTrackExternalAlloc(m_buffer, MEM_EXTERNAL_KIND_VIDEO, capacity, 0, 0, MemCategoryGetInstanceBuffers());
    return true;
}

bool CDxInstanceBuffer::Lock(DxContext* context, uint32_t size, void** out, uint32_t* offset) {
    if (!Reserve(context, m_cursor + size))
        return false;
    const uint32_t flags = m_cursor ? D3DLOCK_NOOVERWRITE : D3DLOCK_DISCARD;
    if (D3d9Failed(m_buffer->Lock(m_cursor, size, out, flags))) {
        context->devLost = true;
        return false;
    }
    *offset = m_cursor;
    m_cursor += size;
    if (m_largest < m_capacity)
        m_largest = m_capacity;
    return true;
}

void CDxInstanceBuffer::Unlock(DxContext* context) {
    (void)context;
    DX9_CHECK_RESULT(m_buffer->Unlock());
}

void CDxInstanceBuffer::Release() {
    if (!m_buffer)
        return;
    MemTrackExternalFree(m_buffer, MEM_EXTERNAL_KIND_VIDEO, m_capacity, MemCategoryGetInstanceBuffers());
    m_buffer->Release();
    m_buffer = nullptr;
    m_capacity = 0;
}

// ---- The context's buffers -------------------------------------------------------------------------

CDxBufferAllocator* Dx9BuffersGetAllocator(DxContext* context) {
    if (!context->bufferAllocator)
        context->bufferAllocator = MemNew<CDxBufferAllocator>(MemCategoryGetDDI(), context);
    return context->bufferAllocator;
}

void Dx9BuffersEndFrame(DxContext* context) {
    if (context->bufferAllocator)
        context->bufferAllocator->EndFrame();
    if (context->instanceBuffer)
        context->instanceBuffer->EndFrame();
}

void Dx9BuffersShutdown(DxContext* context) {
    ASSERTMSG(!context->drawInBatch, "!context->drawInBatch");
    if (context->bufferAllocator) {
        MemDelete(context->bufferAllocator);
        context->bufferAllocator = nullptr;
    }
    if (const auto release = context->geometryRelease)
        release(context);
    context->streams = DxStreamState{};
    context->fvf = 0;
    if (context->instanceBuffer) {
        MemDelete(context->instanceBuffer);
        context->instanceBuffer = nullptr;
    }
}

void Dx9BufferStartup() {
    DdiModuleHooks hooks = DdiGetModuleHooks();
    hooks.buffersEndFrame = &Dx9BuffersEndFrame;
    hooks.buffersShutdown = &Dx9BuffersShutdown;
    DdiSetModuleHooks(hooks);
}
