// The operations of the driver-interface object: line drawing, lights and
// winds, query slots and results, the line transform, texture locks, the
// cursor and finish.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9DdiInt.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"

namespace {

// Slots are added a chunk of 64 at a time; the array of chunk pointers grows by one entry with
// each chunk.
constexpr uint32_t QUERY_CHUNK = 64;
constexpr uint32_t LIGHT_0_BYTES = 32;
constexpr uint32_t LIGHT_2_BYTES = 96;
constexpr uint32_t LIGHT_3_BYTES = 68;
// A wait for a query result gives up after this long, or after this many
// polls: a query that is never ready must not hold the frame.
constexpr double QUERY_TIMEOUT_SECONDS = 1.0;
constexpr uint32_t QUERY_MAX_POLLS = 1000000;

// T must start with a DdiCmd named header. Zeroing the whole record gives fields the caller leaves
// alone a defined value of 0. The size covers T alone, so a command with trailing data has to set
// its own, as SubmitLight does.
template <class T>
T Record(uint32_t type) {
    T cmd;
    std::memset(&cmd, 0, sizeof(cmd));
    cmd.header.size = sizeof(T);
    cmd.header.type = type;
    return cmd;
}

// The record carries the slot's address, not the query object, so whatever the slot holds when the
// record runs is what gets used.
void SubmitQuery(IDx9* ddi, uint32_t type, int32_t index) {
    if (index == -1)
        return;
    DdiCmdQuery cmd = Record<DdiCmdQuery>(type);
    cmd.slot = ddi->QuerySlot(index);
    DdiSubmit(&cmd, sizeof(cmd));
}

void SubmitLight(uint32_t type, uint32_t index, const void* record, uint32_t bytes) {
    // Sized for the largest light: 12 bytes of header and index plus 96 make 108 bytes, 27 words.
    // A bytes value above LIGHT_2_BYTES would overrun it. The array may be local because DdiSubmit
    // copies the record or runs it before returning.
    uint32_t words[(sizeof(DdiCmdLight) + LIGHT_2_BYTES) / 4];
    DdiCmdLight* cmd = reinterpret_cast<DdiCmdLight*>(words);
    cmd->header.size = static_cast<uint32_t>(sizeof(DdiCmdLight)) + bytes;
    cmd->header.type = type;
    cmd->index = index;
    std::memcpy(cmd + 1, record, bytes);
    DdiSubmit(cmd, cmd->header.size);
}

}  // namespace

// ---- Query slots ----------------------------------------------------------------

int32_t DdiAccess::AppendQuerySlot(IDx9* ddi) {
    const uint32_t index = ddi->m_queryCount;
    // True when the next slot falls past the last chunk: with 64 slots in one chunk, 64 / 64 = 1
    // is not below 1, so a second chunk is made.
    if (index / QUERY_CHUNK >= ddi->m_queryChunkCount) {
        const uint32_t count = ddi->m_queryChunkCount + 1;
        IDirect3DQuery9*** chunks =
            static_cast<IDirect3DQuery9***>(MEM_ALLOC(count * sizeof(IDirect3DQuery9**), MemCategoryGetDDI()));
        // Only the array of chunk pointers is copied and replaced. The chunks stay where they are,
        // which keeps the slot addresses in queued records valid.
        if (ddi->m_queryChunks) {
            std::memcpy(chunks, ddi->m_queryChunks, ddi->m_queryChunkCount * sizeof(IDirect3DQuery9**));
            MEM_FREE(ddi->m_queryChunks);
        }
        chunks[count - 1] = static_cast<IDirect3DQuery9**>(
            MEM_ALLOC_ZERO(QUERY_CHUNK * sizeof(IDirect3DQuery9*), MemCategoryGetDDI()));
        ddi->m_queryChunks = chunks;
        ddi->m_queryChunkCount = count;
    }
    // Counted before the slot is touched, because QuerySlot asserts that the index is below the
    // count.
    ++ddi->m_queryCount;
    *ddi->QuerySlot(static_cast<int32_t>(index)) = nullptr;
    return static_cast<int32_t>(index);
}

// The count and chunks stay as they are, so indices held by callers remain valid and refer to
// empty slots. The unsigned loop tests before it decrements: it visits count - 1 down to 0, and
// nothing when the count is 0.
void DdiAccess::ReleaseQueryObjects(IDx9* ddi) {
    for (uint32_t i = ddi->m_queryCount; i-- > 0;) {
        IDirect3DQuery9** slot = ddi->QuerySlot(static_cast<int32_t>(i));
        if (*slot)
            (*slot)->Release();
        *slot = nullptr;
    }
}

void DdiAccess::ReleaseAllQueries(IDx9* ddi) {
    while (ddi->m_queryCount) {
        IDirect3DQuery9** slot = ddi->QuerySlot(static_cast<int32_t>(ddi->m_queryCount - 1));
        if (*slot)
            (*slot)->Release();
        *slot = nullptr;
        // Lowered only after the slot is cleared, since QuerySlot rejects an index at or above the
        // count. The chunks stay allocated until FreeQuerySlots.
        --ddi->m_queryCount;
    }
}

// Frees memory only and releases no query, so ReleaseAllQueries has to come first or the
// references are lost. No queued record may still carry a slot address.
void DdiAccess::FreeQuerySlots(IDx9* ddi) {
    for (uint32_t i = 0; i < ddi->m_queryChunkCount; ++i)
        MEM_FREE(ddi->m_queryChunks[i]);
    if (ddi->m_queryChunks)
        MEM_FREE(ddi->m_queryChunks);
    ddi->m_queryChunks = nullptr;
    ddi->m_queryChunkCount = 0;
    ddi->m_queryCount = 0;
}

IDirect3DQuery9** IDx9::QuerySlot(int32_t index) {
    ASSERT(index >= 0 && static_cast<uint32_t>(index) < m_queryCount);
    // Index 130, for example, is entry 2 of chunk 2: 130 / 64 = 2, remainder 2.
    return &m_queryChunks[static_cast<uint32_t>(index) / QUERY_CHUNK][static_cast<uint32_t>(index) % QUERY_CHUNK];
}

uint32_t IDx9::QuerySlotCount() const { return m_queryCount; }

// ---- Operations -------------------------------------------------------------------

void IDx9::DrawLines(uint32_t count, const DdiLineVertex* vertices) {
    DdiAssertMainThread();
    DxContext* context = DdiGetContext();
    if (!context || context->emptyViewport)
        return;
    // The lines are drawn here and not through a record, so the queued commands must finish first:
    // they come earlier in drawing order, and the render thread must be off the device.
    DdiFlush();
    IDirect3DDevice9* device = context->device;
    if (!device || context->devLost || !count)
        return;
    if (const auto setLineState = DdiGetModuleHooks().setLineState)
        setLineState(context);
    constexpr uint32_t LINE_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
    // The context remembers the last format set, and a repeated call is skipped. Code that changes
    // the format on the device must update context->fvf too, or this test skips a call that is
    // needed.
    if (context->fvf != LINE_FVF) {
        device->SetFVF(LINE_FVF);
        context->fvf = LINE_FVF;
    }
    // A clear vsConstSet forces the upload whatever the cached bytes are. Otherwise the 64 bytes
    // are compared, and an unchanged matrix costs no device call. The four registers are c0..c3.
    if (!context->vsConstSet || std::memcmp(context->vsConst, m_lineTransform, sizeof(m_lineTransform)) != 0) {
        std::memcpy(context->vsConst, m_lineTransform, sizeof(m_lineTransform));
        context->vsConstSet = true;
        device->SetVertexShaderConstantF(0, m_lineTransform, 4);
    }
    // Opens a scene only when none is open; if that fails the lines are dropped.
    if (!context->inScene && DxBeginScene(context, false) != DDI_RESULT_OK)
        return;
    // count is in lines, so 2 * count vertices of 16 bytes each are read.
    device->DrawPrimitiveUP(D3DPT_LINELIST, count, vertices, sizeof(DdiLineVertex));
}

void IDx9::LightsReset() {
    DdiAssertMainThread();
    DdiCmd cmd = {sizeof(DdiCmd), DDI_CMD_LIGHTS_RESET};
    DdiSubmit(&cmd, sizeof(cmd));
}

void IDx9::LightSetKind0(uint32_t index, const void* record) {
    DdiAssertMainThread();
    SubmitLight(DDI_CMD_LIGHT_0, index, record, LIGHT_0_BYTES);
}

void IDx9::LightSetKind2(uint32_t index, const void* record) {
    DdiAssertMainThread();
    SubmitLight(DDI_CMD_LIGHT_2, index, record, LIGHT_2_BYTES);
}

void IDx9::LightSetKind3(uint32_t index, const void* record) {
    DdiAssertMainThread();
    SubmitLight(DDI_CMD_LIGHT_3, index, record, LIGHT_3_BYTES);
}

void IDx9::EffectWindSet(uint32_t index, const float vector[4], float a, float b) {
    DdiAssertMainThread();
    DdiCmdWind cmd = Record<DdiCmdWind>(DDI_CMD_EFFECT_WIND);
    // The vector is copied into the record, so the caller may reuse its array at once and no flush
    // is needed.
    std::memcpy(cmd.vector, vector, sizeof(cmd.vector));
    cmd.a = a;
    cmd.b = b;
    cmd.index = index;
    DdiSubmit(&cmd, sizeof(cmd));
}

void IDx9::QueryBegin(int32_t index) {
    DdiAssertMainThread();
    SubmitQuery(this, DDI_CMD_QUERY_BEGIN, index);
}

// The new slot is null; QueryGetResult answers 0 with out 0xFFFFFFFF until a query is stored in
// it.
int32_t IDx9::QueryAllocSlot() {
    DdiAssertMainThread();
    return DdiAccess::AppendQuerySlot(this);
}

int32_t IDx9::QueryCreateOcclusion() {
    DdiAssertMainThread();
    DdiFlush();
    IDirect3DDevice9* device = DdiGetDevice();
    IDirect3DQuery9* query = nullptr;
    // The query is created before a slot is appended, so a failure uses up no index.
    if (!device || D3d9Failed(device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query)) || !query)
        return -1;
    const int32_t index = DdiAccess::AppendQuerySlot(this);
    *QuerySlot(index) = query;
    ASSERTMSG(*QuerySlot(index), "m_queries[newIdx]");
    return index;
}

// Runs in order with the records before it, without waiting for the ring to drain, unlike
// QueryReleaseNow.
void IDx9::QueryReleaseRecorded(int32_t index) {
    DdiAssertMainThread();
    SubmitQuery(this, DDI_CMD_QUERY_RELEASE, index);
}

void IDx9::QueryReleaseNow(int32_t index) {
    DdiAssertMainThread();
    if (index == -1)
        return;
    // Queued records may carry this slot's address and must run before its query goes. The slot
    // itself stays and its index is not handed out again.
    DdiFlush();
    IDirect3DQuery9** slot = QuerySlot(index);
    if (*slot)
        (*slot)->Release();
    *slot = nullptr;
}

void IDx9::DrawTriangles(uint32_t vertexCount, const float* vertices, uint32_t triangleCount,
                         const uint32_t* indices) {
    DdiAssertMainThread();
    DdiCmdDrawTriangles cmd = Record<DdiCmdDrawTriangles>(DDI_CMD_DRAW_TRIANGLES);
    // The matrix travels by value, whereas the vertices and indices go as pointers, hence the
    // flush at the end.
    std::memcpy(cmd.transform, m_lineTransform, sizeof(cmd.transform));
    cmd.vertexCount = vertexCount;
    cmd.vertices = vertices;
    cmd.triangleCount = triangleCount;
    cmd.indices = indices;
    DdiSubmit(&cmd, sizeof(cmd));
    // The vertices are the caller's: they must outlive the command.
    DdiFlush();
}

void IDx9::QueryEnd(int32_t index) {
    DdiAssertMainThread();
    SubmitQuery(this, DDI_CMD_QUERY_END, index);
}

void IDx9::QueryRequestResult(int32_t index, uint32_t* out) {
    DdiAssertMainThread();
    if (index == -1)
        return;
    DdiCmdQueryResult cmd = Record<DdiCmdQueryResult>(DDI_CMD_QUERY_RESULT);
    cmd.slot = QuerySlot(index);
    cmd.time = nullptr;
    cmd.result = out;
    DdiSubmit(&cmd, sizeof(cmd));
    // The record holds the address of out, so it has to run before this returns; out may then be a
    // caller's local.
    DdiFlush();
}

int IDx9::QueryGetResult(int32_t index, uint32_t* out, bool wait) {
    DdiAssertMainThread();
    if (index == -1)
        return 0;
    IDirect3DQuery9* query = *QuerySlot(index);
    // An empty slot gives all ones even with wait set, while a query that is merely not ready
    // gives 0 when not waiting.
    if (!query) {
        *out = 0xFFFFFFFF;
        return 0;
    }
    DxContext* context = DdiGetContext();
    const uint32_t frame = context ? context->frame : 0;
    const int64_t start = TimeGetPerfCounter();
    for (uint32_t polls = 1;; ++polls) {
        uint32_t word = 0xFFFFFFFF;
        const D3d9Result result = query->GetData(&word, sizeof(word), D3DGETDATA_FLUSH);
        // After one timeout, later reads in the same frame poll once and return, so ten stuck
        // queries cost about one second and not ten.
        const bool timedOutThisFrame = m_lastTimeoutFrame == frame;
        // Only D3D_FALSE means not ready. An error code also ends the loop, and word keeps its
        // preset 0xFFFFFFFF if GetData wrote nothing.
        if (result != D3D_FALSE || timedOutThisFrame) {
            *out = timedOutThisFrame ? 0 : word;
            return 1;
        }
        if (!wait) {
            *out = 0;
            return 0;
        }
        const double seconds = static_cast<double>(TimeGetPerfCounter() - start) * m_secondsPerTick;
        // The poll limit ends the loop even if the clock does not advance.
        if (seconds >= QUERY_TIMEOUT_SECONDS || polls >= QUERY_MAX_POLLS) {
            m_lastTimeoutFrame = frame;
            return 0;
        }
    }
}

void IDx9::SetLineTransform(const float a[16], const float b[16]) {
    DdiAssertMainThread();
    DdiFlush();
    // Built in a local, so a or b may point at m_lineTransform itself, which GetLineTransform
    // hands out.
    float product[16];
    for (unsigned row = 0; row < 4; ++row) {
        for (unsigned column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (unsigned k = 0; k < 4; ++k)
                sum += a[row * 4 + k] * b[k * 4 + column];
            product[row * 4 + column] = sum;
        }
    }
    // Transposed: the rows are the vertex shader's constants c0..c3.
    for (unsigned row = 0; row < 4; ++row) {
        // Product elements 12, 13 and 14, the translation of a row-vector matrix, land at 3, 7 and
        // 11: the last component of c0, c1 and c2.
        for (unsigned column = 0; column < 4; ++column)
            m_lineTransform[row * 4 + column] = product[column * 4 + row];
    }
}

void IDx9::ShaderPrepare(uint32_t shaderId) {
    DdiAssertMainThread();
    // Calls the hook directly on the main thread, with no record and no flush.
    if (const auto prepare = DdiGetModuleHooks().shaderPrepare)
        prepare(shaderId);
}

void* IDx9::TextureLock(CDxTexture* texture, uint32_t level, int32_t* pitch, uint32_t* format) {
    DdiAssertMainThread();
    // Queued records may still use the texture, so they run before its memory is handed out.
    DdiFlush();
    return DdiTextureLock(texture, level, pitch, format);
}

// Does not flush here but relies on the one in TextureLock, so no record should be submitted
// between the two calls.
void IDx9::TextureUnlock(CDxTexture* texture, uint32_t level, uint32_t rectCount, const int32_t (*rects)[4]) {
    DdiAssertMainThread();
    DdiTextureUnlock(texture, level, rectCount, rects);
}

void IDx9::CursorSetImage(const void* bits, uint32_t format, uint32_t width, uint32_t height) {
    DdiAssertMainThread();
    DdiFlush();
    DxSetCursorImage(DdiGetContext(), bits, format, width, height);
}

void IDx9::CursorSetHotspot(int32_t x, int32_t y) {
    DdiAssertMainThread();
    DdiFlush();
    DxSetCursorHotspot(DdiGetContext(), x, y);
}

void IDx9::Finish() {
    DdiAssertMainThread();
    // This only empties the command ring. The device may still be working on what it was given,
    // which is what the event query below is for.
    DdiFlush();
    IDirect3DDevice9* device = DdiGetDevice();
    if (!device)
        return;
    // The event query is made on the first call and kept for later ones. It sits in an ordinary
    // slot, so ReleaseAllQueries releases it with the others.
    if (m_finishQueryIndex == -1) {
        m_finishQueryIndex = DdiAccess::AppendQuerySlot(this);
        IDirect3DQuery9** pQuery = QuerySlot(m_finishQueryIndex);
        ASSERT(pQuery);
        device->CreateQuery(D3DQUERYTYPE_EVENT, pQuery);
        ASSERT(*pQuery);
    }
    IDirect3DQuery9* query = *QuerySlot(m_finishQueryIndex);
    if (!query)
        return;
    query->Issue(D3DISSUE_END);
    uint32_t done = 0;
    // D3DGETDATA_FLUSH pushes buffered device commands out, so the event can be reached while this
    // loop spins. An error ends the loop as well as completion, and the poll limit keeps it from
    // spinning forever.
    for (uint32_t polls = 0; polls < QUERY_MAX_POLLS; ++polls) {
        if (query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH) != D3D_FALSE)
            break;
    }
}
