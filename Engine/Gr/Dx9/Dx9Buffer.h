#pragma once
// The Direct3D 9 buffer pool. Geometry does not get one Direct3D buffer
// each: vertex and index buffers come in nine size classes (2 KiB to
// 512 KiB), each divided into 32 equal slices, and an allocation takes a run
// of whole slices at an offset that is a multiple of its stride. Larger
// requests get a buffer of their own. Static geometry keeps its allocation
// while it is drawn; dynamic data comes from the two largest classes and is
// freed at the next frame end. Allocations idle long enough are taken back
// (stolen by a request that would otherwise need a new buffer, or aged out),
// and idle buffers are released when the pool passes 64 MiB while little of
// it is live. An allocation whose bytes were taken back keeps its record but
// has no buffer (GetTarget() is null): its owner gives it up and asks again.
//
// The context's instance buffer (per-instance data of instanced draws) and
// the binding of an allocation as stream 0 or the index buffer live here too.
//
// Everything runs on the thread that executes the driver's commands.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Core/Collections/SpareList.h"

struct DxContext;
class IDirect3DIndexBuffer9;
class IDirect3DVertexBuffer9;

constexpr uint32_t DX_BUFFER_POOLS = 9;
// A buffer of exactly the requested size, owned by one allocation.
constexpr uint32_t BUFFER_POOL_UNPACKED = 9;
constexpr uint32_t DX_BUFFER_SLICES = 32;
constexpr uint32_t DX_BUFFER_SIZES[DX_BUFFER_POOLS] = {2048, 4096, 8192, 16384, 32768, 65536, 131072, 262144, 524288};
constexpr uint32_t BUFFER_GUARD_VALUE = 0xbffbb0f0u;
constexpr uint32_t BUFFER_GUARD_FREED = 0xdeadbeefu;
// The pool is trimmed above this many bytes, while fewer than two thirds
// of them are live.
constexpr uint64_t DX_BUFFER_TRIM_BYTES = 0x4000000;
constexpr uint64_t DX_BUFFER_TRIM_LIVE = 0x2aaaaaa;
// Frames of idleness after which an allocation may be stolen, a buffer
// trimmed (more than this many), an allocation aged out, and a given-up
// static allocation freed.
constexpr uint32_t DX_BUFFER_STEAL_FRAMES = 30;
constexpr uint32_t DX_BUFFER_TRIM_FRAMES = 30;
constexpr uint32_t DX_BUFFER_AGE_FRAMES = 1800;
constexpr uint32_t DX_BUFFER_PENDING_FRAMES = 3;
// The instance buffer's first and smallest capacity.
constexpr uint32_t DX_INSTANCE_BUFFER_MIN = 0x100000;

struct CDxBuffer;

// One sub-allocation. What every allocation and free reads and writes lies
// in its first 64 bytes, which its block keeps on one cache line.
struct CDxBufferAlloc {
    CDxBuffer* buffer;  // null once its bytes were taken back
    // Its neighbours in the allocator's list of all allocations (oldest
    // first). Every allocation and free links and unlinks it, so the links
    // are plain pointers: the list's own links find their place through
    // their neighbours.
    CDxBufferAlloc* allPrev = nullptr;
    CDxBufferAlloc* allNext = nullptr;
    uint32_t bitMask;  // the slices it holds; 0 in an unpacked buffer
    uint32_t dynamic;
    uint32_t lastUseFrame;
    uint32_t fvf;  // vertex format code; 0 for index data
    uint32_t guardValue;
    uint32_t offset;  // bytes, a multiple of the stride
    uint32_t size;    // bytes reserved
    uint32_t stride;
    uint32_t dataSize;  // stride x count as requested
    TLink<CDxBufferAlloc> pendingLink;

    CDxBuffer* GetTarget() const { return buffer; }
};

// One Direct3D buffer. What every allocation and free reads and writes
// comes first. Its allocations are those of the allocator's list that name
// it; its slice mask says which slices they hold.
struct CDxBuffer {
    uint32_t usedBytes;
    uint32_t bitMask;  // bit i: slice i taken
    uint32_t dynamic;
    uint32_t lastUseFrame;
    uint32_t pool;  // 0-8, or BUFFER_POOL_UNPACKED
    uint32_t size;
    uint32_t isVertex;
    uint32_t slot;  // its place in its class's run keys (pooled buffers)
    uint32_t trimmed;  // marked for release by the frame end's trim
    IDirect3DIndexBuffer9* index;    // null for a vertex buffer
    IDirect3DVertexBuffer9* vertex;  // null for an index buffer
    uint32_t lastLockFrame;
    int memCategory;
    TLink<CDxBuffer> allLink;
    TLink<CDxBuffer> classLink;
};

using DxBufferList = TListDeclare<CDxBuffer, offsetof(CDxBuffer, classLink)>;

class CDxBufferAllocator {
public:
    // Empty lists at frame 1; then, when the device's metric 1 is defined and
    // not 0, the preallocated static buffers.
    explicit CDxBufferAllocator(DxContext* context);
    // Frees every allocation record and destroys every buffer.
    ~CDxBufferAllocator();
    CDxBufferAllocator(const CDxBufferAllocator&) = delete;
    CDxBufferAllocator& operator=(const CDxBufferAllocator&) = delete;

    // A buffer of a class (exactly size for BUFFER_POOL_UNPACKED); null when
    // Direct3D would not make one after evicting managed resources and then
    // trying system memory. A lost device marks the context; running out of
    // memory ends the program.
    CDxBuffer* CreateBuffer(DxContext* context, uint32_t pool, bool isVertex, uint32_t size, bool dynamic,
                            int memCategory);
    // stride x count bytes; null when a needed buffer could not be made.
    // Dynamic allocations are freed at the next frame end.
    CDxBufferAlloc* Alloc(DxContext* context, bool isVertex, uint32_t stride, uint32_t count, bool dynamic,
                          int memCategory);
    // Alloc of vertices of a format code (not 0), which it writes to outFvf;
    // counts the bytes as live.
    CDxBufferAlloc* AllocVertex(DxContext* context, uint32_t fvf, uint32_t stride, uint32_t count, uint32_t* outFvf,
                                bool dynamic, int memCategory);
    // Index allocations count their bytes as live through this.
    void AddLiveBytes(uint32_t bytes) { m_liveBytes += bytes; }
    // Frees the allocation at a later frame end (it stays valid until then).
    void FreeDeferred(CDxBufferAlloc* alloc);
    // Frees at once: for the frame end and shutdown.
    void Free(CDxBufferAlloc* alloc);
    void EndFrame();

    // The allocation's bytes for writing, or null (a lost device is marked
    // on the context). A dynamic buffer's first lock of a frame discards it.
    void* Lock(DxContext* context, CDxBufferAlloc* alloc);
    void Unlock(CDxBufferAlloc* alloc);

    uint32_t GetFrame() const { return m_frame; }
    // Sets the frame counter (tests of its wrap).
    void SetFrame(uint32_t frame) { m_frame = frame; }
    uint64_t GetTotalBytes() const { return m_totalBytes; }
    uint64_t GetLiveBytes() const { return m_liveBytes; }
    uint32_t GetBufferCount() const { return m_bufferCount; }

    // Stamps an allocation and its buffer as used in the current frame.
    void Touch(CDxBufferAlloc* alloc);

private:
    CDxBufferAlloc* NewRecord();
    void DropRecord(CDxBufferAlloc* alloc);
    void DestroyBuffer(CDxBuffer* buffer);
    void Trim();
    void GiveBack(CDxBufferAlloc* alloc);
    uint32_t Take(CDxBuffer* buffer, CDxBufferAlloc* alloc, uint32_t startBit, uint32_t bitCount, uint32_t pad,
                  uint32_t held, uint32_t slice);
    void FreeOwnBuffer(CDxBufferAlloc* alloc);
    bool FitInClass(uint32_t pool, bool isVertex, CDxBufferAlloc* alloc);
    CDxBufferAlloc* FindVictim(bool isVertex, uint32_t home, uint32_t dataSize, uint32_t stride) const;
    bool Steal(CDxBufferAlloc* victim, CDxBufferAlloc* alloc, bool isVertex);
    void Preallocate(DxContext* context);
    DxBufferList& ClassList(uint32_t pool, bool isVertex) { return isVertex ? m_vertex[pool] : m_index[pool]; }
    void UpdateRunKey(CDxBuffer* buffer);

    CDxBufferAlloc* AllocOf(DxContext* context, bool isVertex, uint32_t stride, uint32_t count, bool dynamic,
                            int memCategory);
    CDxBufferAlloc* AllocElsewhere(DxContext* context, CDxBufferAlloc* alloc, uint32_t home, bool isVertex,
                                   int memCategory);
    void LinkAllocation(CDxBufferAlloc* alloc);
    void UnlinkAllocation(CDxBufferAlloc* alloc);

    // The list of all allocations, oldest first.
    CDxBufferAlloc* m_firstAlloc = nullptr;
    CDxBufferAlloc* m_lastAlloc = nullptr;
    TListDeclare<CDxBuffer, offsetof(CDxBuffer, allLink)> m_buffers;
    DxBufferList m_index[DX_BUFFER_POOLS + 1];
    DxBufferList m_vertex[DX_BUFFER_POOLS + 1];
    // The pooled buffers of each kind (index 0, vertex 1) and class in list
    // order, beside one byte each: the longest run of free slices, 0x40 added
    // for a dynamic buffer. A search reads these bytes and looks at a buffer
    // only when its longest run can hold the request.
    TArray<CDxBuffer*> m_slotBuffers[2][DX_BUFFER_POOLS];
    TArray<uint8_t> m_runKeys[2][DX_BUFFER_POOLS];
    // Beside them, each buffer's slice mask (a copy of its bitMask): the
    // search tests a buffer's runs without going to its record.
    TArray<uint32_t> m_slotMasks[2][DX_BUFFER_POOLS];
    TListDeclare<CDxBufferAlloc, offsetof(CDxBufferAlloc, pendingLink)> m_pending;
    // Records not in use, the first m_spareCount entries, the one freed last
    // on top: it is reused first.
    TArray<CDxBufferAlloc*> m_spare;
    unsigned m_spareCount = 0;
    // Records come in blocks, so the ones in use lie close together.
    struct RecordBlock;
    TArray<RecordBlock*> m_recordBlocks;
    // So do the buffers' own records, which every allocation and free reads
    // and writes: apart, each sat among the device's objects of its buffer.
    TSpareList<CDxBuffer> m_bufferRecords;
    uint64_t m_totalBytes = 0;
    uint64_t m_liveBytes = 0;
    uint32_t m_frame = 1;
    uint32_t m_bufferCount = 0;
};

// (first element, element count) of an allocation, for the draw calls.
void DxBufferAllocGetRange(const CDxBufferAlloc* alloc, uint32_t* first, uint32_t* count);

// What the draw path last bound, so that unchanged bindings are not sent.
struct DxStreamState {
    IDirect3DIndexBuffer9* indexBuffer;
    IDirect3DVertexBuffer9* stream0;
    uint32_t stream0Stride;
};
void DxBufferSetIndices(DxContext* context, DxStreamState* state, CDxBufferAlloc* alloc);
void DxBufferSetStream0(DxContext* context, DxStreamState* state, CDxBufferAlloc* alloc);

// The growable dynamic vertex buffer of per-instance data. The write cursor
// goes back to 0 at each frame end, so the first lock of a frame discards.
class CDxInstanceBuffer {
public:
    // Reserves DX_INSTANCE_BUFFER_MIN at once.
    explicit CDxInstanceBuffer(DxContext* context);
    ~CDxInstanceBuffer() { Release(); }
    CDxInstanceBuffer(const CDxInstanceBuffer&) = delete;
    CDxInstanceBuffer& operator=(const CDxInstanceBuffer&) = delete;

    bool Reserve(DxContext* context, uint32_t size);
    // size bytes at the cursor: the pointer and their offset in the buffer.
    bool Lock(DxContext* context, uint32_t size, void** out, uint32_t* offset);
    void Unlock(DxContext* context);
    void Release();
    void EndFrame() { m_cursor = 0; }

    IDirect3DVertexBuffer9* GetBuffer() const { return m_buffer; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    IDirect3DVertexBuffer9* m_buffer = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_largest = DX_INSTANCE_BUFFER_MIN;
    uint32_t m_cursor = 0;
};

// The allocator's frame end, then the instance buffer's.
void Dx9BuffersEndFrame(DxContext* context);
// Destroys the allocator, the geometry tables and the instance buffer (they
// come back on demand); asserts that no batch is drawing.
void Dx9BuffersShutdown(DxContext* context);
// The allocator of the context, made on first use.
CDxBufferAllocator* Dx9BuffersGetAllocator(DxContext* context);
// Fills the device's buffer hooks.
void Dx9BufferStartup();
