// The device's hot paths against what a user would otherwise pick:
// - the command ring, one producer and one consumer thread passing 32-byte
//   records, against oneTBB's concurrent_bounded_queue of the same records;
// - texture binds with the front end's filtering of redundant stages,
//   against recording every bind for the driver;
// - the main thread's cost of a frame's records handed to the render thread,
//   against running them at once (immediate mode), and against a plain ring
//   handing the same records to a consumer thread (the floor of a hand-off);
// - the 2D renderer's quads recorded and submitted as one draw batch into
//   the command ring, against writing the same vertices and indices into a
//   plain array (the floor).

#include <benchmark/benchmark.h>
#include <tbb/concurrent_queue.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/ChangeMonitor.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrRender2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/GrRingBuffer.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/Timer/Timer.h"
#include "bench/Support/BenchGrDevice.h"

namespace {

constexpr unsigned RECORD_WORDS = 8;
constexpr unsigned RECORDS_PER_ITERATION = 4096;

// The pairs that hand work to another thread: each side warms up before it
// is measured and is repeated, its repetitions interleaved with the other
// benchmarks' (BenchMain), so that neither meets the other's threads still
// busy or a processor still asleep, and the ratio is of the medians. Each
// uses two threads, the size of the CI machine.
constexpr double WARM_UP_SECONDS = 0.1;
constexpr int REPETITIONS = 5;

void Stable(benchmark::internal::Benchmark* b) { b->MinWarmUpTime(WARM_UP_SECONDS)->Repetitions(REPETITIONS); }

struct Record {
    uint32_t words[RECORD_WORDS];
};

void PlatformUp() {
    static bool up = false;
    if (up)
        return;
    up = true;
    ExeThreadStartup();
    ExeWorkerProcStartup();
    ExePlatformStartup();
    ExeFileStartup();
    ExeAddressStartup();
    ExeSocketStartup();
    ExeChangeStartup();
    TimerStartup();
    ImgStartup();
    GrIdStartup();
    GrPerfStartup();
}

// ---- The command ring ----------------------------------------------------------------

void BM_Ring_Vl(benchmark::State& state) {
    PlatformUp();
    GrRingBuffer* ring = GrRingBuffer::Create(DDI_RING_BYTES);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sum{0};
    std::thread consumer([&] {
        uint64_t local = 0;
        for (;;) {
            if (!ring->HasData()) {
                if (stop.load(std::memory_order_acquire) && !ring->HasData())
                    break;
                continue;
            }
            uint32_t size = 0;
            const Record* record = static_cast<const Record*>(ring->Read(&size));
            local += record->words[0];
            ring->ReleaseRead();
        }
        sum.store(local, std::memory_order_release);
    });
    uint32_t next = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < RECORDS_PER_ITERATION; ++i) {
            Record* record = static_cast<Record*>(ring->Reserve(sizeof(Record)));
            record->words[0] = ++next;
            for (unsigned w = 1; w < RECORD_WORDS; ++w)
                record->words[w] = w;
            ring->Commit(record);
        }
    }
    stop.store(true, std::memory_order_release);
    consumer.join();
    benchmark::DoNotOptimize(sum.load());
    ring->Release();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * RECORDS_PER_ITERATION);
}
BENCHMARK(BM_Ring_Vl)->Name("BM_Ring/Vl")->UseRealTime()->Apply(Stable);

void BM_Ring_Peer(benchmark::State& state) {
    tbb::concurrent_bounded_queue<Record> queue;
    queue.set_capacity(DDI_RING_BYTES / (sizeof(Record) + 4));
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sum{0};
    std::thread consumer([&] {
        uint64_t local = 0;
        Record record{};
        for (;;) {
            if (!queue.try_pop(record)) {
                if (stop.load(std::memory_order_acquire) && queue.empty())
                    break;
                continue;
            }
            local += record.words[0];
        }
        sum.store(local, std::memory_order_release);
    });
    uint32_t next = 0;
    for (auto _ : state) {
        for (unsigned i = 0; i < RECORDS_PER_ITERATION; ++i) {
            Record record;
            record.words[0] = ++next;
            for (unsigned w = 1; w < RECORD_WORDS; ++w)
                record.words[w] = w;
            queue.push(record);
        }
    }
    stop.store(true, std::memory_order_release);
    consumer.join();
    benchmark::DoNotOptimize(sum.load());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * RECORDS_PER_ITERATION);
}
BENCHMARK(BM_Ring_Peer)->Name("BM_Ring/Peer")->UseRealTime()->Apply(Stable);

// ---- A device on the null back end ------------------------------------------------------

// Texture data of one device texture, as the texture kinds make them.
class CBenchTexture final : public IGrTextureData {
public:
    static GrTexture* Create() {
        CBenchTexture* data = MemNew<CBenchTexture>(MemCategoryGetGrTexture());
        data->m_device = DdiTextureCreate(8, 8, 1, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_2D, 0,
                                          MemCategoryGetGrTexture(), 1);
        DdiTextureSetOwner(data->m_device, data->GetId());
        GrTexture* handle = GrTextureCreateHandle(data, false);
        handle->AddRef();
        return handle;
    }
    void AddOwner(GrTexture*, bool) override { AddRef(); }
    void RemoveOwner(GrTexture*) override { Release(); }
    void GetDims(uint32_t dims[3]) override { dims[0] = dims[1] = 8, dims[2] = 0; }
    bool GetFileName(char16_t*, uint32_t) override { return false; }
    uint32_t GetFlags() override { return 0; }
    uint32_t GetFormat() override { return GR_FORMAT_ARGB_8888; }
    uint32_t GetKind() override { return DDI_TEXTURE_2D; }
    bool IsReady() override { return true; }
    bool IsLocked() override { return false; }
    void* Lock(int32_t*, GrTextureUnlockRequest, void*) override { return nullptr; }
    bool Save(const char16_t*) override { return false; }
    void RequestUnlock() override {}
    void Unlock(uint32_t, uint32_t) override {}
    CDxTexture* GetDeviceTexture() override { return m_device; }

private:
    friend struct ::MemAccess;
    CBenchTexture() = default;
    ~CBenchTexture() override { DdiTextureRelease(m_device); }
    CDxTexture* m_device = nullptr;
};

class CBenchDevice {
public:
    explicit CBenchDevice(bool renderThread) {
        PlatformUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        D3d9SelectBackEnd("null");
        BenchGrDevice(BenchGrDeviceKind{"GrBench", renderThread, 640, 480});
        for (GrTexture*& texture : m_textures)
            texture = CBenchTexture::Create();
        GrDeviceFlush();
    }
    ~CBenchDevice() {
        GrDeviceFlush();
        for (GrTexture* texture : m_textures)
            texture->Release();
        // Each benchmark here starts from a device of its own.
        BenchGrDeviceDrop();
    }
    GrTexture* Texture(unsigned i) const { return m_textures[i % 4]; }

private:
    GrTexture* m_textures[4] = {};
};

// The binds of a draw loop: stages 0 to 3 each draw, most of them with the
// texture the previous draw left there.
constexpr unsigned BINDS_PER_DRAW = 4;
constexpr unsigned DRAWS = 256;

GrTexture* BindOf(const CBenchDevice& device, unsigned draw, unsigned stage) {
    return device.Texture(stage + (draw / 8) * (stage == 0));
}

void BM_StageBinds_Vl(benchmark::State& state) {
    CBenchDevice device(false);
    for (auto _ : state) {
        for (unsigned draw = 0; draw < DRAWS; ++draw) {
            for (unsigned stage = 0; stage < BINDS_PER_DRAW; ++stage)
                GrDeviceSetTexture(BindOf(device, draw, stage), stage);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * DRAWS * BINDS_PER_DRAW);
}
BENCHMARK(BM_StageBinds_Vl)->Name("BM_StageBinds/Vl");

void BM_StageBinds_Peer(benchmark::State& state) {
    CBenchDevice device(false);
    for (auto _ : state) {
        for (unsigned draw = 0; draw < DRAWS; ++draw) {
            for (unsigned stage = 0; stage < BINDS_PER_DRAW; ++stage) {
                DdiCmdSetTexture cmd = {{sizeof(DdiCmdSetTexture), DDI_CMD_SET_TEXTURE},
                                        GrTextureGetDeviceTexture(BindOf(device, draw, stage)),
                                        stage};
                DdiSubmit(&cmd, sizeof(cmd));
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * DRAWS * BINDS_PER_DRAW);
}
BENCHMARK(BM_StageBinds_Peer)->Name("BM_StageBinds/Peer");

// A frame's settings: the main thread's time to hand them on. The render
// thread's copy is drained every frame, outside the measured time.
void SubmitFrame() {
    const uint32_t color = 0xFF102030;
    for (unsigned pass = 0; pass < 32; ++pass) {
        GrDeviceSetScissorRect(0, 0, 16 + static_cast<int32_t>(pass), 16);
        GrDeviceSetDepthBias(static_cast<float>(pass));
        GrDeviceSetViewport(0.0f, 0.0f, 1.0f, 0.5f + static_cast<float>(pass) / 64.0f);
        GrDeviceClear(GR_CLEAR_DEPTH, &color);
    }
}

void BM_Submit_Vl(benchmark::State& state) {
    CBenchDevice device(true);
    for (auto _ : state) {
        SubmitFrame();
        state.PauseTiming();
        DdiFlush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 32 * 4);
}
BENCHMARK(BM_Submit_Vl)->Name("BM_Submit/Vl")->Apply(Stable);

void BM_Submit_Peer(benchmark::State& state) {
    CBenchDevice device(false);
    for (auto _ : state) {
        SubmitFrame();
        state.PauseTiming();
        DdiFlush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 32 * 4);
}
BENCHMARK(BM_Submit_Peer)->Name("BM_Submit/Peer")->Apply(Stable);

// The floor of that hand-off: what a render thread's command queue forces,
// written plainly. The main thread builds the same records the setters make
// (scissor, depth bias, viewport, clear) and copies each behind its length
// into a byte ring, publishes the write position sequentially consistent and
// wakes the consumer when it sleeps (std::atomic wait and notify); the
// consumer thread runs each record on the null device, spins 4096 pauses
// when it finds nothing, then sleeps. The flush between frames blocks until
// the consumer has caught up, as the device's does, so that both consumers
// meet the next frame in the same state. Both sides hand over eight frames
// between flushes.
class CFloorQueue {
public:
    CFloorQueue() : m_ring(CAPACITY) {
        m_thread = std::thread([this] { Run(); });
    }
    ~CFloorQueue() {
        m_stop.store(true, std::memory_order_seq_cst);
        WakeConsumer();
        m_thread.join();
    }

    void Push(const void* record, uint32_t size) {
        const uint64_t need = size + 4;
        uint64_t at = m_write.load(std::memory_order_relaxed);
        uint64_t pad = CAPACITY - at % CAPACITY < need ? CAPACITY - at % CAPACITY : 0;
        while (at + pad + need - m_read.load(std::memory_order_acquire) > CAPACITY)
            AtomicPause();
        if (pad) {
            // A record never straddles the end: a zero length sends the reader back to the start.
            std::memset(&m_ring[at % CAPACITY], 0, 4);
            at += pad;
        }
        const uint32_t length = static_cast<uint32_t>(need);
        std::memcpy(&m_ring[at % CAPACITY], &length, 4);
        std::memcpy(&m_ring[at % CAPACITY + 4], record, size);
        m_write.store(at + need, std::memory_order_seq_cst);
        if (m_sleeping.load(std::memory_order_seq_cst))
            WakeConsumer();
    }
    // Blocks until the consumer has run every record, as a flush does: the
    // consumer wakes it when it finds the ring empty.
    void WaitEmpty() {
        const uint64_t write = m_write.load(std::memory_order_relaxed);
        for (uint64_t read; (read = m_read.load(std::memory_order_acquire)) != write;)
            m_read.wait(read, std::memory_order_acquire);
    }

private:
    static constexpr uint64_t CAPACITY = 1 << 20;

    void WakeConsumer() {
        m_sleeping.store(false, std::memory_order_seq_cst);
        m_sleeping.notify_one();
    }
    void Run() {
        uint64_t read = 0;
        for (;;) {
            unsigned idle = 0;
            while (idle < 4096) {
                const uint64_t write = m_write.load(std::memory_order_acquire);
                if (read == write) {
                    ++idle;
                    AtomicPause();
                    continue;
                }
                idle = 0;
                while (read != write) {
                    uint32_t length;
                    std::memcpy(&length, &m_ring[read % CAPACITY], 4);
                    if (!length) {
                        read += CAPACITY - read % CAPACITY;
                        continue;
                    }
                    DdiExecute(length - 4, &m_ring[read % CAPACITY + 4]);
                    read += length;
                    m_read.store(read, std::memory_order_release);
                }
                m_read.notify_all();
            }
            if (m_stop.load(std::memory_order_seq_cst))
                return;
            m_sleeping.store(true, std::memory_order_seq_cst);
            if (m_write.load(std::memory_order_seq_cst) == read && !m_stop.load(std::memory_order_seq_cst))
                m_sleeping.wait(true, std::memory_order_seq_cst);
            m_sleeping.store(false, std::memory_order_relaxed);
        }
    }

    std::vector<uint8_t> m_ring;
    alignas(64) std::atomic<uint64_t> m_write{0};
    alignas(64) std::atomic<uint64_t> m_read{0};
    alignas(64) std::atomic<bool> m_sleeping{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

template <class T>
void FloorPush(CFloorQueue* queue, T record) {
    record.header = {static_cast<uint32_t>(sizeof(T)), record.header.type};
    queue->Push(&record, sizeof(T));
}

// Frames between two flushes in the floor pair: the consumer's wake at the
// first record after a flush (when it slept meanwhile) is paid once for
// these, on both sides alike, so that the pair weighs the records' hand-off.
constexpr unsigned FRAMES_PER_FLUSH = 8;

void BM_SubmitVsFloor_Vl(benchmark::State& state) {
    CBenchDevice device(true);
    for (auto _ : state) {
        for (unsigned frame = 0; frame < FRAMES_PER_FLUSH; ++frame)
            SubmitFrame();
        state.PauseTiming();
        DdiFlush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * FRAMES_PER_FLUSH * 32 * 4);
}

void BM_SubmitVsFloor_Peer(benchmark::State& state) {
    CBenchDevice device(false);
    CFloorQueue queue;
    for (auto _ : state) {
        for (unsigned frame = 0; frame < FRAMES_PER_FLUSH; ++frame) {
            for (unsigned pass = 0; pass < 32; ++pass) {
                FloorPush(&queue,
                          DdiCmdScissor{{0, DDI_CMD_SET_SCISSOR}, 0, 0, 16 + static_cast<int32_t>(pass), 16});
                FloorPush(&queue, DdiCmdFloat{{0, DDI_CMD_SET_DEPTH_BIAS}, static_cast<float>(pass)});
                FloorPush(&queue, DdiCmdViewport{{0, DDI_CMD_SET_VIEWPORT}, 0.0f, 0.0f, 1.0f,
                                                 0.5f + static_cast<float>(pass) / 64.0f, 1});
                FloorPush(&queue, DdiCmdClear{{0, DDI_CMD_CLEAR}, GR_CLEAR_DEPTH, 0xFF102030});
            }
        }
        state.PauseTiming();
        queue.WaitEmpty();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * FRAMES_PER_FLUSH * 32 * 4);
}
BENCHMARK(BM_SubmitVsFloor_Vl)->Name("BM_SubmitVsFloor/Vl")->Apply(Stable);
BENCHMARK(BM_SubmitVsFloor_Peer)->Name("BM_SubmitVsFloor/Peer")->Apply(Stable);

// ---- 2D quads ---------------------------------------------------------------------------

constexpr unsigned QUADS_PER_FRAME = 4096;
constexpr Matrix43 QUAD_IDENTITY = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

GrRender2dRect QuadRect(unsigned i) {
    const float x = static_cast<float>(i % 64) * 10.0f, y = static_cast<float>(i / 64) * 10.0f;
    return {x, y, x + 8.0f, y + 8.0f};
}

void BM_Render2dQuads_Vl(benchmark::State& state) {
    CBenchDevice device(true);
    Dx9ShaderStartup();
    GrMaterialStartup();
    GrTransAddRef();
    GrMaterial* material = GrMaterialCreateFromTexture(device.Texture(0), 0, 0, 0);
    IGrRender2d* renderer = GrRender2dCreate();
    for (auto _ : state) {
        renderer->Begin();
        renderer->SetMaterial(material);
        for (unsigned i = 0; i < QUADS_PER_FRAME; ++i)
            renderer->AddQuad(QuadRect(i), QUAD_IDENTITY, 0, nullptr);
        renderer->End();
        // The frame's end: the driver drains and the device lets go of
        // what the frame's batches named.
        state.PauseTiming();
        GrDeviceFlush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * QUADS_PER_FRAME);
    renderer->Release();
    material->Release();
    GrDeviceFlush();
    GrTransRelease();
    GrMaterialPurgeShaders(true);
}

void BM_Render2dQuads_Peer(benchmark::State& state) {
    std::vector<GrRender2dQuadVertex> vertices(QUADS_PER_FRAME * 4);
    std::vector<uint16_t> indices(QUADS_PER_FRAME * 6);
    for (auto _ : state) {
        for (unsigned i = 0; i < QUADS_PER_FRAME; ++i) {
            const GrRender2dRect r = QuadRect(i);
            const float corners[4][4] = {{r.x0, r.y0, 0, 1}, {r.x0, r.y1, 0, 0}, {r.x1, r.y0, 1, 1}, {r.x1, r.y1, 1, 0}};
            for (unsigned k = 0; k < 4; ++k) {
                GrRender2dQuadVertex& v = vertices[i * 4 + k];
                v.x = corners[k][0], v.y = corners[k][1], v.z = 0;
                for (auto& pair : v.tex)
                    pair[0] = corners[k][2], pair[1] = corners[k][3];
            }
            const uint16_t base = static_cast<uint16_t>(i * 4);
            const uint16_t order[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2),
                                       uint16_t(base + 1), uint16_t(base + 3)};
            std::memcpy(&indices[i * 6], order, sizeof(order));
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * QUADS_PER_FRAME);
}
BENCHMARK(BM_Render2dQuads_Vl)->Name("BM_Render2dQuads/Vl");
BENCHMARK(BM_Render2dQuads_Peer)->Name("BM_Render2dQuads/Peer");

}  // namespace
