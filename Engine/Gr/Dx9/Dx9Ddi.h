#pragma once
// The driver interface: the one door from the graphics front end, the render
// lists, the 2D renderer, textures and id objects to the Direct3D 9 device.
//
// This folder (Engine/Gr/Dx9) is the graphics back end: the device, its
// driver interface, adapters and textures. What it calls, the Direct3D 9
// interface with its back ends (the null device), is Engine/Gr/D3d9.
//
// Command records (Dx9DdiCmd.h) run at once on the calling thread, or are
// copied into the 3 MiB command ring that "RenderThread" drains in order.
// The render thread is on unless the open command's flags hold
// DDI_OPEN_NO_RENDER_THREAD (immediate mode, for the rest of the process).
// The thread that opened the device is the main thread: it writes every
// record, and before it touches the device outside the command stream
// (texture locks, the cursor, query results, settings, shutdown) it waits
// until the ring is empty, so that only one thread uses the device at a time.

#include <cstdint>

#include "Engine/Gr/Dx9/Dx9DdiCmd.h"

class CDxTexture;
class GrRingBuffer;
class CThread;
class IDirect3DDevice9;
struct DxContext;

// The command ring's capacity.
constexpr uint32_t DDI_RING_BYTES = 3u << 20;

// Asserts "(IDx9::s_mainThreadId == ThreadGetCurrentId()) || !IDx9::s_mainThreadId".
void DdiAssertMainThread();
// Asserts the same of the render thread's id.
void DdiAssertRenderThread();

// Issues a run of records (size may cover several): copied into the ring
// and the render thread woken, or executed at once in immediate mode.
// Nothing without an interface object or with size 0.
void DdiSubmit(const void* bytes, uint32_t size);
// Room for size bytes of records written in place (draw batches), then
// published by DdiCommit; in immediate mode the commit executes them before
// it returns. Null without an interface object.
void* DdiReserve(uint32_t size);
void DdiCommit(void* records);
// Returns once every submitted record has run. Nothing without an interface.
void DdiFlush();
// Whether every submitted record has run, without waiting: always without a
// render thread (records run as they are submitted) or an interface.
bool DdiIsDrained();
// Runs records at once on the calling thread; the last record's result
// (results 2 and 3 count as done: 0), 0 for an empty run.
uint32_t DdiExecute(uint32_t size, const void* bytes);
// Runs the record at bytes (available bytes from there); the bytes it
// consumed (its size, or a batch's total) and its own result.
uint32_t DdiDispatch(const void* bytes, uint32_t available, uint32_t* consumed);

// Sees every record the dispatcher runs, before it runs, on the thread that
// runs it (diagnostics and tests); null removes it.
using DdiTraceProc = void (*)(const DdiCmd* record);
void DdiSetTraceHook(DdiTraceProc proc);

class IDx9;
IDx9* DdiGetInterface();
DxContext* DdiGetContext();
IDirect3DDevice9* DdiGetDevice();

bool DdiIsRenderThreadEnabled();
void DdiSetRenderThreadEnabled(bool on);
// Asserts "s_dxContext"; 1 when the adapter's compatibility bit 0x1000 is clear.
uint32_t DdiIsTextureFeature12Absent();

// A block of size bytes in the category, or existing when it is not null.
void* DdiAllocOrKeep(uint32_t size, void* existing, int category);
void DdiFree(void* block);

// The handlers of the command types whose work belongs to modules that
// register them at start-up (draw batches, lights, winds, shader objects
// and cache, performance graphs). A type without a handler is accepted and
// does nothing (result 0); a draw batch without one only opens the scene.
using DdiCommandHandler = uint32_t (*)(DxContext* context, const void* record, uint32_t size);
void DdiSetCommandHandler(uint32_t type, DdiCommandHandler handler);
// The release of a driver object by id kind (geosets, vertex buffers,
// performance graphs, materials).
using DdiReleaseHandler = void (*)(DxContext* context, uint32_t kind, uint32_t id);
void DdiSetReleaseHandler(uint32_t kind, DdiReleaseHandler handler);

// Texture entry points: each asserts the main thread and forwards to the
// texture module (Dx9Tex.h).
struct DdiUploadDesc;
CDxTexture* DdiTextureCreate(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels, uint32_t format,
                             uint32_t type, uint32_t flags, int category, uint32_t reserved);
void DdiTextureRelease(CDxTexture* texture);
void DdiTextureWrite3d(CDxTexture* texture, uint32_t levels, uint32_t format, const void* const* slices);
bool DdiTextureWriteCube(CDxTexture* texture, uint32_t levels, uint32_t format, const void* const* faces);
bool DdiTextureDownres(CDxTexture* texture, uint32_t lowWidth, uint32_t lowHeight);
bool DdiTextureUpres(CDxTexture* texture, uint32_t format, const void* bits, uint32_t highWidth,
                     uint32_t highHeight);
bool DdiTextureReadLevels(CDxTexture* texture, uint32_t levels, void* const* dest);
bool DdiTextureUploadBits(CDxTexture* texture, const DdiUploadDesc& desc);
void* DdiTextureLock(CDxTexture* texture, uint32_t level, int32_t* pitch, uint32_t* format);
void DdiTextureUnlock(CDxTexture* texture, uint32_t level, uint32_t rectCount, const int32_t (*rects)[4]);
void DdiTextureSetOwner(CDxTexture* texture, uint32_t ownerId);
void DdiTextureGetDims(const CDxTexture* texture, uint32_t* width, uint32_t* height);
uint32_t DdiTextureGetFormat(const CDxTexture* texture);
uint32_t DdiTextureGetLevels(const CDxTexture* texture);
bool DdiTextureIsPlaceholder(const CDxTexture* texture);
CDxTexture* DdiTextureGetDefault();

// A vertex of DrawLines: position and a 32-bit colour.
struct DdiLineVertex {
    float x, y, z;
    uint32_t color;
};

// What the frame commands and the device need of the back end's other
// modules (shader utility states, shader objects, vertex declarations,
// buffers, the draw module, the performance graph set, the occlusion object
// manager). Each module fills its slots at start-up; an empty slot does
// nothing, which leaves the fixed-function state as it is.
struct DdiModuleHooks {
    void (*setLineState)(DxContext* context);
    void (*setOcclusionTestState)(DxContext* context);
    // equalRange: the copied depth range's two values are equal.
    void (*setDepthCopyState)(DxContext* context, bool equalRange);
    void (*shaderPrepare)(uint32_t shaderId);
    // The shader objects around quality changes.
    void (*shadersRelease)(DxContext* context);
    void (*shadersRestore)(DxContext* context);
    // What a reset loses (full: at close) and its restore after one.
    void (*releaseDefault)(DxContext* context, bool full);
    void (*restoreDefault)(DxContext* context);
    // The present's steps: the graph overlay's drawing and the buffers' frame end.
    void (*graphsDraw)(DxContext* context);
    // The graph overlay goes with the device (the close's full release).
    void (*graphsDestroy)(DxContext* context);
    void (*buffersEndFrame)(DxContext* context);
    // Frees the buffer pools (they come back on demand) for room.
    void (*buffersShutdown)(DxContext* context);
    // The draw path's caches start over (device creation and reset).
    void (*drawStateReset)(DxContext* context);
    // Dynamic occluders of the frame (performance counter 16).
    uint32_t (*occluderCount)();
};
void DdiSetModuleHooks(const DdiModuleHooks& hooks);
const DdiModuleHooks& DdiGetModuleHooks();

// The driver-interface object.
class IDx9 {
public:
    // The threads: 0 before the open and after the close. In immediate mode
    // both name the main thread.
    static uint64_t GetMainThreadId();
    static uint64_t GetRenderThreadId();

    // Draws count lines (two vertices each) at once from the caller's
    // memory; nothing while the viewport is empty.
    void DrawLines(uint32_t count, const DdiLineVertex* vertices);
    void LightsReset();
    void LightSetKind0(uint32_t index, const void* record);  // 32 bytes
    void LightSetKind2(uint32_t index, const void* record);  // 96 bytes
    void LightSetKind3(uint32_t index, const void* record);  // 68 bytes
    void EffectWindSet(uint32_t index, const float vector[4], float a, float b);
    // Query slots: index -1 does nothing.
    void QueryBegin(int32_t index);
    int32_t QueryAllocSlot();
    // Creates an occlusion query at once; -1 when that fails.
    int32_t QueryCreateOcclusion();
    void QueryReleaseRecorded(int32_t index);
    void QueryReleaseNow(int32_t index);
    // The occlusion-test triangles through the line transform, then a flush.
    void DrawTriangles(uint32_t vertexCount, const float* vertices, uint32_t triangleCount, const uint32_t* indices);
    void QueryEnd(int32_t index);
    void QueryRequestResult(int32_t index, uint32_t* out);
    // 1 when out holds a result. Without wait a query not ready gives 0
    // and out 0; with wait, a query not ready after a second (or a million
    // polls) marks the frame as timed out and gives 0 without writing out,
    // and every later read in that frame gives 1 with out 0.
    int QueryGetResult(int32_t index, uint32_t* out, bool wait);
    // The line transform = a x b, kept transposed for constants c0..c3.
    void SetLineTransform(const float a[16], const float b[16]);
    void ShaderPrepare(uint32_t shaderId);
    void* TextureLock(CDxTexture* texture, uint32_t level, int32_t* pitch, uint32_t* format);
    void TextureUnlock(CDxTexture* texture, uint32_t level, uint32_t rectCount, const int32_t (*rects)[4]);
    // The 32 x 32 cursor image (null clears it) and its hotspot.
    void CursorSetImage(const void* bits, uint32_t format, uint32_t width, uint32_t height);
    void CursorSetHotspot(int32_t x, int32_t y);
    // Waits until the device has executed everything.
    void Finish();

    // The slot of a query index (stable: slots never move).
    IDirect3DQuery9** QuerySlot(int32_t index);
    uint32_t QuerySlotCount() const;
    const float* GetLineTransform() const { return m_lineTransform; }
    GrRingBuffer* GetRing() const { return m_ring; }
    // Null in immediate mode.
    CThread* GetRenderThread() const { return m_renderThread; }

private:
    friend struct DdiAccess;
    IDx9() = default;
    ~IDx9() = default;
    friend struct MemAccess;

    double m_secondsPerTick = 0.0;
    // Query slots in chunks that never move: recorded commands carry slot
    // addresses, and a slot appended on the main thread must not move the
    // ones the render thread is about to use.
    IDirect3DQuery9*** m_queryChunks = nullptr;
    uint32_t m_queryChunkCount = 0;
    uint32_t m_queryCount = 0;
    uint32_t m_lastTimeoutFrame = 0;
    float m_lineTransform[16] = {};
    int32_t m_finishQueryIndex = -1;
    GrRingBuffer* m_ring = nullptr;
    CThread* m_renderThread = nullptr;
};
