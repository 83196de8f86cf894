// Items per second through a draw batch on a device of the null back end:
// a batch of 512 draws (eight state runs, two vertex formats interleaved)
// built and executed, with its geometry output into the buffer pool, against
// the plain-loop floor: the same geometry output and one stream, index and
// draw call per item, with nothing grouped, cached or set up per pass.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/Img.h"
#include "Services/Timer/Timer.h"
#include "bench/Support/BenchGrDevice.h"
#include "bench/Support/BenchPlatform.h"
#include "tests/Engine/Gr/GrTestDrawGeometry.h"
#include "tests/Engine/Gr/GrTestMaterial.h"

namespace {

constexpr uint32_t DRAWS = 512;
constexpr uint32_t RUNS = 8;

CGrTestMaterials& Materials() {
    static CGrTestMaterials materials;
    return materials;
}

// The null back end's device with the test materials and geometry; the
// device again whenever another file's benchmark had it made anew.
DxContext* DeviceUp() {
    static bool started = [] {
        BenchPlatformStartup();
        TimerStartup();
        ImgStartup();
        GrIdStartup();
        GrPerfStartup();
        Dx9ShaderStartup();
        Dx9BufferStartup();
        Dx9DrawStartup();
        D3d9NullSettings settings;
        D3d9NullGetDefaultSettings(&settings);
        D3d9NullSetSettings(settings);
        CGrTestMaterials& materials = Materials();
        GrTestMaterial material;
        material.techniques = {GrTestTechnique{}};
        material.techniques[0].passes = {{GrTestEffect{}}};
        if (!materials.Set(1, material))
            std::abort();
        s_grTestGeometry[1] = {GR_TEST_FVF_A, 3};
        s_grTestGeometry[2] = {GR_TEST_FVF_B, 3};
        return true;
    }();
    (void)started;
    D3d9SelectBackEnd("null");
    BenchGrDevice(BenchGrDeviceKind{"Dx9DrawBench", false, 64, 64});
    // The draw path's procedures are the program's: set for these
    // benchmarks each time.
    Dx9DrawSetGeometryOutput(&GrTestOutputGeometry, &GrTestOutputGeometry);
    Dx9DrawSetDeclarationProc(&GrTestSetDeclaration);
    return DdiGetContext();
}

// A benchmark's run with the test materials' shader chunks: other files'
// benchmarks start the material module, whose own provider knows none of
// them, and get theirs back afterwards, with no shader of the test
// material left behind under its id.
class CTestShaders {
public:
    explicit CTestShaders(DxContext* context) : m_context(context), m_previous(Dx9ShaderGetChunkProvider()) {
        Dx9ShaderRelease(m_context, 1);
        Materials().Reinstall();
    }
    ~CTestShaders() {
        Dx9ShaderRelease(m_context, 1);
        Dx9ShaderSetChunkProvider(m_previous);
    }
    CTestShaders(const CTestShaders&) = delete;
    CTestShaders& operator=(const CTestShaders&) = delete;

private:
    DxContext* m_context;
    Dx9ShaderChunkProc m_previous;
};

std::vector<uint8_t> MakeBatch() {
    std::vector<uint8_t> bytes(sizeof(DdiCmdBatch) + sizeof(DdiCmdSetMaterial) + DRAWS * sizeof(DdiCmdDraw));
    uint8_t* at = bytes.data();
    auto* header = reinterpret_cast<DdiCmdBatch*>(at);
    *header = DdiCmdBatch{{sizeof(DdiCmdBatch), DDI_CMD_BATCH}, static_cast<uint32_t>(bytes.size())};
    at += sizeof(DdiCmdBatch);
    *reinterpret_cast<DdiCmdSetMaterial*>(at) = DdiCmdSetMaterial{{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, 1, 0};
    at += sizeof(DdiCmdSetMaterial);
    for (uint32_t i = 0; i < DRAWS; ++i, at += sizeof(DdiCmdDraw)) {
        DdiCmdDraw draw{};
        draw.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_GEOSET};
        draw.modelId = 1;
        draw.geometryId = 1 + i % 2;
        draw.matrixId = 1;
        draw.run = i / (DRAWS / RUNS);
        draw.technique[0] = static_cast<uint32_t>(DX9_EFFECT_DEFAULT);
        draw.passEnd = 0xFFFFFFFFu;
        *reinterpret_cast<DdiCmdDraw*>(at) = draw;
    }
    return bytes;
}

void BM_DrawBatch_Vl(benchmark::State& state) {
    DxContext* context = DeviceUp();
    const CTestShaders shaders(context);
    const std::vector<uint8_t> batch = MakeBatch();
    for (auto _ : state) {
        if (Dx9DrawBatch(context, reinterpret_cast<const DdiCmdBatch*>(batch.data())) != DDI_RESULT_OK)
            std::abort();
        Dx9BuffersEndFrame(context);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * DRAWS));
}
BENCHMARK(BM_DrawBatch_Vl)->Name("BM_DrawBatch/Vl");

void BM_DrawBatch_Peer(benchmark::State& state) {
    DxContext* context = DeviceUp();
    const CTestShaders shaders(context);
    const std::vector<uint8_t> batch = MakeBatch();
    const DdiCmdDraw* draws =
        reinterpret_cast<const DdiCmdDraw*>(batch.data() + sizeof(DdiCmdBatch) + sizeof(DdiCmdSetMaterial));
    IDirect3DDevice9* device = context->device;
    for (auto _ : state) {
        for (uint32_t i = 0; i < DRAWS; ++i) {
            Dx9DrawOutput out{};
            GrTestOutputGeometry(context, draws[i], 0, &out);
            GrTestSetDeclaration(context, out.fvf);
            uint32_t first = 0, count = 0, firstIndex = 0, indexCount = 0;
            DxBufferAllocGetRange(out.vertexAlloc, &first, &count);
            DxBufferAllocGetRange(out.indexAlloc, &firstIndex, &indexCount);
            device->SetStreamSource(0, out.vertexAlloc->buffer->vertex, 0, out.vertexAlloc->stride);
            device->SetIndices(out.indexAlloc->buffer->index);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<int32_t>(first), 0, out.vertexCountUsed,
                                         firstIndex, indexCount / 3);
        }
        Dx9BuffersEndFrame(context);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * DRAWS));
}
BENCHMARK(BM_DrawBatch_Peer)->Name("BM_DrawBatch/Peer");

}  // namespace
