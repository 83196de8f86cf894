#include "Engine/Gr/Dx9/Dx9Ddi.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9DdiInt.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrRingBuffer.h"

void DdiCreateInterface();
void DdiDestroyInterface();

namespace {

// Written by the thread that opens and closes the device and, for the
// render thread's id, by that thread itself; read by both.
std::atomic<uint64_t> s_mainThreadId{0};
std::atomic<uint64_t> s_renderThreadId{0};
std::atomic<bool> s_renderThreadEnabled{true};
// The render thread is about to sleep or sleeps: a submission must wake it.
std::atomic<bool> s_renderSleeping{false};
DxContext* s_dxContext = nullptr;
IDx9* s_ddi = nullptr;

DdiCommandHandler s_handlers[DDI_CMDS] = {};
std::atomic<DdiTraceProc> s_trace{nullptr};
DdiReleaseHandler s_releaseHandlers[DDI_IDS] = {};
DdiModuleHooks s_moduleHooks = {};

template <class T>
const T& As(const void* bytes) {
    return *static_cast<const T*>(bytes);
}

void Drain(GrRingBuffer* ring) {
    while (ring->HasData()) {
        uint32_t size = 0;
        const void* bytes = ring->Read(&size);
        DdiExecute(size, bytes);
        ring->ReleaseRead();
    }
}

// Records come in bursts, one submission each: after a drain the thread
// watches the ring a moment longer before it sleeps, so that the rest of a
// burst costs the main thread no wake-up of a sleeping thread.
constexpr unsigned RENDER_THREAD_SPINS = 4096;

unsigned RenderThreadProc(IThread* thread, void* argument) {
    (void)argument;
    ASSERTMSG(!s_renderThreadId.load(std::memory_order_acquire), "!IDx9::s_renderThreadId");
    s_renderThreadId.store(ThreadGetCurrentId(), std::memory_order_release);
    GrRingBuffer* ring = s_ddi->GetRing();
    for (;;) {
        // Sequentially consistent with the submission's commit: either it
        // sees this flag and wakes the thread, or the thread sees its record
        // and stays up.
        s_renderSleeping.store(true, std::memory_order_seq_cst);
        unsigned report = THREAD_SLEEP_WOKEN;
        if (ring->GetWriteOffset() == ring->GetReadOffset())
            report = thread->Sleep(SYNC_WAIT_INFINITE);
        // Already down when a submission woke it; down here too when the
        // look at the ring kept it up, or a stop woke it.
        s_renderSleeping.store(false, std::memory_order_relaxed);
        // Whatever woke it, the thread drains before it looks at the report:
        // a stop drains the ring once more.
        Drain(ring);
        if (report == THREAD_SLEEP_STOP)
            return 0;
        for (unsigned spin = 0; spin < RENDER_THREAD_SPINS; ++spin) {
            // The positions alone, until they differ: the empty signal is
            // for the producer and needs no setting on every look.
            if (ring->GetWriteOffset() != ring->GetReadOffset() && ring->HasData()) {
                Drain(ring);
                spin = 0;
            }
            AtomicPause();
        }
    }
}

// The submitting side takes the flag down before it wakes the thread: a
// woken thread may wait a while to be scheduled, and the records submitted
// meanwhile must not each signal it again. The plain look first keeps the
// common case (the thread is awake) free of a locked instruction; the
// exchange lets one of two racing looks wake it. Sequentially consistent
// with the thread's own store and its look at the ring (RenderThreadProc).
void WakeRenderThread(CThread* thread) {
    if (s_renderSleeping.load(std::memory_order_seq_cst) &&
        s_renderSleeping.exchange(false, std::memory_order_seq_cst))
        thread->Wake();
}

// Most submissions are one small record (4 to 32 bytes, a multiple of 4):
// copied inline with two overlapping moves of a fixed size, not through a
// call whose size it learns at run time.
void CopyRecords(void* to, const void* from, uint32_t size) {
    uint8_t* out = static_cast<uint8_t*>(to);
    const uint8_t* in = static_cast<const uint8_t*>(from);
    if (size >= 16 && size <= 32) {
        std::memcpy(out, in, 16);
        std::memcpy(out + size - 16, in + size - 16, 16);
    } else if (size >= 8 && size < 16) {
        std::memcpy(out, in, 8);
        std::memcpy(out + size - 8, in + size - 8, 8);
    } else {
        std::memcpy(out, in, size);
    }
}

uint32_t Handled(uint32_t type, const void* record, uint32_t size) {
    const DdiCommandHandler handler = s_handlers[type];
    return handler ? handler(s_dxContext, record, size) : DDI_RESULT_OK;
}

uint32_t Batch(const DdiCmdBatch& batch) {
    DxContext* context = s_dxContext;
    if (context && (context->devLost || context->resourcesLost) && context->inScene)
        return DDI_RESULT_OK;
    if (const DdiCommandHandler handler = s_handlers[DDI_CMD_BATCH])
        return handler(context, &batch, batch.total);
    // Until the batch executor is registered a batch only opens the scene,
    // with the answers a draw gives while the device is lost.
    if (!context || !context->device)
        return DDI_RESULT_NO_DEVICE;
    if (context->devLost)
        return DDI_RESULT_DEVICE_LOST;
    if (context->resourcesLost)
        return DDI_RESULT_RESOURCES_LOST;
    return DxBeginScene(context, true);
}

uint32_t ReleaseObject(const DdiCmdReleaseObject& cmd) {
    switch (cmd.kind) {
        case DDI_ID_GEOSET:
        case DDI_ID_VERTEX_BUFFER:
        case DDI_ID_PERF_GRAPH:
        case DDI_ID_MATERIAL:
            if (s_releaseHandlers[cmd.kind])
                s_releaseHandlers[cmd.kind](s_dxContext, cmd.kind, cmd.id);
            return DDI_RESULT_OK;
        case DDI_ID_TEXTURE:
            // Textures go through DdiTextureRelease.
            ASSERTMSG(false, "0");
            return DDI_RESULT_OK;
        default:
            ErrorAssertFailed("No valid case for switch variable 'cmd.type'", __FILE__, __LINE__);
            return DDI_RESULT_OK;
    }
}

uint32_t ShaderValidate(const void* record, uint32_t size) {
    DxContext* context = s_dxContext;
    if (!context || !context->device)
        return DDI_RESULT_NO_DEVICE;
    if (context->devLost)
        return DDI_RESULT_DEVICE_LOST;
    return Handled(DDI_CMD_SHADER_VALIDATE, record, size);
}

uint32_t Open(const DdiCmdOpen& open) {
    ASSERTMSG(!s_dxContext, "!s_dxContext");
    ASSERTMSG(!s_mainThreadId.load(std::memory_order_relaxed), "!IDx9::s_mainThreadId");
    s_mainThreadId.store(ThreadGetCurrentId(), std::memory_order_release);
    s_dxContext = MemNew<DxContext>(MemCategoryGetDDI());
    std::memset(static_cast<void*>(s_dxContext), 0, sizeof(DxContext));
    const uint32_t result = DxOpen(s_dxContext, open);
    DdiCreateInterface();
    return result;
}

uint32_t Close() {
    DdiDestroyInterface();
    ASSERTMSG(s_dxContext, "s_dxContext");
    const uint32_t result = DxClose(s_dxContext);
    MemDelete(s_dxContext);
    s_dxContext = nullptr;
    s_mainThreadId.store(0, std::memory_order_release);
    s_renderThreadId.store(0, std::memory_order_release);
    return result;
}

uint32_t Run(uint32_t type, const void* bytes, uint32_t size) {
    DxContext* context = s_dxContext;
    switch (type) {
        case DDI_CMD_SET_TEXTURE:
        case DDI_CMD_SET_VERTEX_TEXTURE: {
            const DdiCmdSetTexture& cmd = As<DdiCmdSetTexture>(bytes);
            ASSERTMSG(context && context->device, "context->device");
            if (context->devLost)
                return DDI_RESULT_DEVICE_LOST;
            return type == DDI_CMD_SET_TEXTURE ? Dx9TexSetGlobalTexture(context, cmd.slot, cmd.texture)
                                               : Dx9TexSetVertexTexture(context, cmd.slot, cmd.texture);
        }
        case DDI_CMD_CLEAR:
            return DxCmdClear(context, As<DdiCmdClear>(bytes));
        case DDI_CMD_SET_CLIP_PLANES: {
            const DdiCmdSetClipPlanes& cmd = As<DdiCmdSetClipPlanes>(bytes);
            ASSERT(size >= sizeof(cmd) + cmd.count * 16);
            return DxCmdSetClipPlanes(context, cmd,
                                      reinterpret_cast<const float*>(static_cast<const uint8_t*>(bytes) + sizeof(cmd)));
        }
        case DDI_CMD_COPY_SURFACE:
            return DxCmdCopySurface(context, As<DdiCmdCopySurface>(bytes));
        case DDI_CMD_COPY_DEPTH:
            return DxCmdCopyDepth(context, As<DdiCmdCopyDepth>(bytes));
        case DDI_CMD_CLOSE:
            return Close();
        case DDI_CMD_SET_DEPTH_BIAS:
            return DxCmdSetDepthBias(context, As<DdiCmdFloat>(bytes).value);
        case DDI_CMD_DRAW_TRIANGLES:
            return DxCmdDrawTriangles(context, As<DdiCmdDrawTriangles>(bytes));
        case DDI_CMD_SET_MAPPING_PARAMS:
            return DxCmdMappingParams(context, As<DdiCmdMappingParams>(bytes));
        case DDI_CMD_GET_DRIVER_VERSION:
            return DxCmdGetDriverVersion(context, As<DdiCmdGetDriverVersion>(bytes));
        case DDI_CMD_GET_WINDOW:
            return DxCmdGetWindow(context, As<DdiCmdGetWindow>(bytes));
        case DDI_CMD_IME:
            return DxCmdIme(context, As<DdiCmdIme>(bytes));
        case DDI_CMD_OPEN:
            return Open(As<DdiCmdOpen>(bytes));
        case DDI_CMD_SET_DRIVER_SWITCH_A:
        case DDI_CMD_SET_DRIVER_SWITCH_B:
            return DxCmdSwitch(context, type, As<DdiCmdWord>(bytes).value);
        case DDI_CMD_MINIMIZE:
            return DxCmdMinimize(context);
        case DDI_CMD_RESET:
            return DxCmdReset(context);
        case DDI_CMD_SET_DRIVER_TRIPLE:
            return DxCmdTriple(context, As<DdiCmdTriple>(bytes));
        case DDI_CMD_PRESENT:
            return DxCmdPresent(context, As<DdiCmdWord>(bytes).value);
        case DDI_CMD_READ_FRAME:
            return DxCmdReadFrame(context, As<DdiCmdReadFrame>(bytes));
        case DDI_CMD_APPLY_SETTINGS:
            return DxCmdApplySettings(context, As<DdiCmdWord>(bytes).value);
        case DDI_CMD_SET_RENDER_TARGETS:
            return DxCmdSetRenderTargets(context, As<DdiCmdSetRenderTargets>(bytes));
        case DDI_CMD_SET_SCISSOR:
            return DxCmdScissor(context, As<DdiCmdScissor>(bytes));
        case DDI_CMD_SET_VIEWPORT:
            return DxCmdViewport(context, As<DdiCmdViewport>(bytes));
        case DDI_CMD_SET_GLOBAL_VECTOR:
            return DxCmdGlobalVector(context, As<DdiCmdGlobalVector>(bytes));
        case DDI_CMD_GET_ADAPTER_INFO: {
            const DdiCmdAdapterInfo& cmd = As<DdiCmdAdapterInfo>(bytes);
            if (cmd.adapter >= DxEnumGetAdapterCount())
                return DDI_RESULT_NO_DEVICE;
            DxEnumGetAdapterInfo(cmd.adapter, cmd.text, cmd.capacity, cmd.flags, cmd.value);
            return DDI_RESULT_OK;
        }
        case DDI_CMD_GET_DISPLAY_MODE: {
            const DdiCmdDisplayMode& cmd = As<DdiCmdDisplayMode>(bytes);
            if (cmd.adapter >= DxEnumGetAdapterCount())
                return DDI_RESULT_NO_DEVICE;
            uint32_t width = 0;
            DxEnumGetDisplayMode(cmd.adapter, cmd.index, &width, cmd.height, cmd.colorBits, cmd.refreshRate);
            if (!width)
                return DDI_RESULT_BAD_MODE;
            *cmd.width = width;
            return DDI_RESULT_OK;
        }
        case DDI_CMD_RELEASE_OBJECT:
            return ReleaseObject(As<DdiCmdReleaseObject>(bytes));
        case DDI_CMD_6:
        case DDI_CMD_MARKER:
        case DDI_CMD_NOP:
        case DDI_CMD_48:
            return DDI_RESULT_OK;
        case DDI_CMD_QUERY_BEGIN:
        case DDI_CMD_QUERY_RELEASE:
        case DDI_CMD_QUERY_END:
            return DxCmdQuery(context, type, As<DdiCmdQuery>(bytes));
        case DDI_CMD_QUERY_RESULT:
            return DxCmdQueryResult(context, As<DdiCmdQueryResult>(bytes));
        case DDI_CMD_SHADER_VALIDATE:
            return ShaderValidate(bytes, size);
        case DDI_CMD_CALLBACK: {
            const DdiCmdCallback& cmd = As<DdiCmdCallback>(bytes);
            if (cmd.proc)
                cmd.proc(cmd.argument);
            return DDI_RESULT_OK;
        }
        case DDI_CMD_PERF_GRAPHS:
        case DDI_CMD_SET_SHADER_CONSTANT:
        case DDI_CMD_LIGHTS_RESET:
        case DDI_CMD_LIGHT_0:
        case DDI_CMD_LIGHT_2:
        case DDI_CMD_LIGHT_3:
        case DDI_CMD_PERF_GRAPH_SAMPLE:
        case DDI_CMD_SHADER_OP:
        case DDI_CMD_EFFECT_WIND:
        case DDI_CMD_SHADER_CACHE_LOAD:
        case DDI_CMD_SHADER_CACHE_SAVE:
            return Handled(type, bytes, size);
        default:
            if (type >= DDI_CMD_BATCH_FIRST && type <= DDI_CMD_BATCH_LAST) {
                ErrorAssertFailed("Encountered draw command outside of draw batch", __FILE__, __LINE__);
                return DDI_RESULT_OK;
            }
            return DDI_RESULT_NO_HANDLER;
    }
}

}  // namespace

// ---- The interface object ----------------------------------------------------

void DdiCreateInterface() {
    // Create publishes the object before it starts the render thread, which
    // reads it: no second store here.
    DdiAccess::Create(s_renderThreadEnabled.load(std::memory_order_acquire));
    if (!s_ddi->GetRenderThread()) {
        ASSERTMSG(!s_renderThreadId.load(std::memory_order_relaxed), "!IDx9::s_renderThreadId");
        s_renderThreadId.store(ThreadGetCurrentId(), std::memory_order_release);
    }
}

void DdiDestroyInterface() {
    if (!s_ddi)
        return;
    DdiFlush();
    DdiAccess::Destroy(s_ddi);
    s_ddi = nullptr;
}

IDx9* DdiAccess::Create(bool renderThread) {
    IDx9* ddi = MemNew<IDx9>(MemCategoryGetDDI());
    const int64_t frequency = TimeGetPerfFrequency();
    ddi->m_secondsPerTick = 1.0 / static_cast<double>(frequency > 0 ? frequency : 1);
    ddi->m_ring = GrRingBuffer::Create(DDI_RING_BYTES);
    // Slot 0 never names a query.
    AppendQuerySlot(ddi);
    s_ddi = ddi;
    if (renderThread) {
        CThread* thread = nullptr;
        ThreadCreate(&RenderThreadProc, nullptr, u"RenderThread", &thread);
        ddi->m_renderThread = thread;
    }
    return ddi;
}

void DdiAccess::Destroy(IDx9* ddi) {
    ReleaseAllQueries(ddi);
    if (ddi->m_renderThread) {
        // The thread drains the ring once more before it ends.
        ddi->m_renderThread->StopAndWait();
        ddi->m_renderThread->Release();
        ddi->m_renderThread = nullptr;
    }
    ddi->m_ring->Release();
    FreeQuerySlots(ddi);
    MemDelete(ddi);
}

uint64_t IDx9::GetMainThreadId() { return s_mainThreadId.load(std::memory_order_acquire); }
uint64_t IDx9::GetRenderThreadId() { return s_renderThreadId.load(std::memory_order_acquire); }

void DdiAssertMainThread() {
    const uint64_t main = s_mainThreadId.load(std::memory_order_acquire);
    ASSERTMSG(main == ThreadGetCurrentId() || !main,
              "(IDx9::s_mainThreadId == ThreadGetCurrentId()) || !IDx9::s_mainThreadId");
}

void DdiAssertRenderThread() {
    const uint64_t render = s_renderThreadId.load(std::memory_order_acquire);
    ASSERTMSG(render == ThreadGetCurrentId() || !render,
              "(IDx9::s_renderThreadId == ThreadGetCurrentId()) || !IDx9::s_renderThreadId");
}

// ---- Submitting and executing -----------------------------------------------

void DdiSubmit(const void* bytes, uint32_t size) {
    DdiAssertMainThread();
    IDx9* ddi = s_ddi;
    if (!ddi)
        return;
    CThread* thread = ddi->GetRenderThread();
    if (!thread) {
        DdiExecute(size, bytes);
        return;
    }
    if (!size)
        return;
    GrRingBuffer* ring = ddi->GetRing();
    void* room = ring->Reserve(size);
    CopyRecords(room, bytes, size);
    ring->Commit(room);
    WakeRenderThread(thread);
}

void* DdiReserve(uint32_t size) {
    DdiAssertMainThread();
    return s_ddi ? s_ddi->GetRing()->Reserve(size) : nullptr;
}

void DdiCommit(void* records) {
    DdiAssertMainThread();
    IDx9* ddi = s_ddi;
    if (!ddi)
        return;
    GrRingBuffer* ring = ddi->GetRing();
    ring->Commit(records);
    if (CThread* thread = ddi->GetRenderThread()) {
        WakeRenderThread(thread);
        return;
    }
    const bool found = ring->HasData();
    ASSERTMSG(found, "false");
    Drain(ring);
}

void DdiFlush() {
    DdiAssertMainThread();
    if (IDx9* ddi = s_ddi)
        ddi->GetRing()->WaitEmpty();
}

bool DdiIsDrained() {
    DdiAssertMainThread();
    IDx9* ddi = s_ddi;
    if (!ddi || !ddi->GetRenderThread())
        return true;
    const GrRingBuffer* ring = ddi->GetRing();
    return ring->GetWriteOffset() == ring->GetReadOffset();
}

uint32_t DdiDispatch(const void* bytes, uint32_t available, uint32_t* consumed) {
    const DdiCmd& header = As<DdiCmd>(bytes);
    ASSERT(available >= sizeof(DdiCmd) && header.size >= sizeof(DdiCmd) && !(header.size & 3));
    *consumed = header.size;
    if (const DdiTraceProc trace = s_trace.load(std::memory_order_acquire))
        trace(&header);
    if (header.type == DDI_CMD_BATCH) {
        const DdiCmdBatch& batch = As<DdiCmdBatch>(bytes);
        *consumed = batch.total;
        return Batch(batch);
    }
    return Run(header.type, bytes, header.size);
}

uint32_t DdiExecute(uint32_t size, const void* bytes) {
    const uint8_t* at = static_cast<const uint8_t*>(bytes);
    uint32_t left = size;
    uint32_t result = DDI_RESULT_OK;
    while (left >= sizeof(DdiCmd)) {
        uint32_t consumed = 0;
        result = DdiDispatch(at, left, &consumed);
        if (result == DDI_RESULT_DEVICE_LOST || result == DDI_RESULT_RESOURCES_LOST)
            result = DDI_RESULT_OK;
        if (consumed > left)
            break;
        at += consumed;
        left -= consumed;
    }
    return result;
}

// ---- Queries of the interface's state -----------------------------------------

IDx9* DdiGetInterface() { return s_ddi; }
DxContext* DdiGetContext() { return s_dxContext; }
IDirect3DDevice9* DdiGetDevice() { return s_dxContext ? s_dxContext->device : nullptr; }

bool DdiIsRenderThreadEnabled() { return s_renderThreadEnabled.load(std::memory_order_acquire); }
void DdiSetRenderThreadEnabled(bool on) { s_renderThreadEnabled.store(on, std::memory_order_release); }

uint32_t DdiIsTextureFeature12Absent() {
    ASSERTMSG(s_dxContext, "s_dxContext");
    return (s_dxContext->desc.compatFlags & DX_COMPAT_FEATURE_12) ? 0 : 1;
}

void* DdiAllocOrKeep(uint32_t size, void* existing, int category) {
    return existing ? existing : MEM_ALLOC(size, category);
}

void DdiFree(void* block) {
    if (block)
        MEM_FREE(block);
}

void DdiSetCommandHandler(uint32_t type, DdiCommandHandler handler) {
    ASSERT(type < DDI_CMDS);
    s_handlers[type] = handler;
}

void DdiSetReleaseHandler(uint32_t kind, DdiReleaseHandler handler) {
    ASSERT(kind < DDI_IDS);
    s_releaseHandlers[kind] = handler;
}

void DdiSetTraceHook(DdiTraceProc proc) { s_trace.store(proc, std::memory_order_release); }

void DdiSetModuleHooks(const DdiModuleHooks& hooks) { s_moduleHooks = hooks; }
const DdiModuleHooks& DdiGetModuleHooks() { return s_moduleHooks; }
