// The start-up benchmark of the device: a noise material drawn by the 2D
// renderer over a 1024 x 1024 render target, timed pass by pass, whose
// medians the settings' auto-detection reads from two metrics.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrRender2d.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/Random/RandomGenerators.h"

namespace {

constexpr uint32_t BENCH_SIZE = 1024;
// The state of the trial pass. Its time only decides whether the other two states are measured and
// is not reported.
constexpr uint64_t STATE_FIRST = 0x0002CC22;
constexpr uint64_t STATE_A = GR_MAT_BENCHMARK_TOKEN_A;
constexpr uint64_t STATE_B = GR_MAT_BENCHMARK_TOKEN_B;
// A first pass slower than this (in ms at its fastest) is not measured
// further: both results read this.
constexpr float TOO_SLOW_MS = 10.0f;
// Given for both results when the trial pass is too slow, far above the limit, so it reads as a
// very slow device.
constexpr float SLOW_RESULT_MS = 1000.0f;
constexpr Matrix43 BENCH_TRANSFORM = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

using BenchClock = int64_t (*)();
// Replaceable through IGrDeviceBenchmarkSetClock. A substitute must count in ticks of
// TimeGetPerfFrequency, since the conversion to seconds uses that rate.
constinit BenchClock s_benchClock = &TimeGetPerfCounter;

// One quad drawn between a query's begin and end, waited for to the end.
void DrawWaited(IDx9* ddi, int32_t query, IGrRender2d* renderer, GrMaterial* material, uint64_t state,
                const GrRender2dRect& rect) {
    if (ddi)
        ddi->QueryBegin(query);
    renderer->Begin();
    renderer->SetMaterial(material);
    renderer->SetTechniqueToken(state);
    renderer->AddQuad(rect, BENCH_TRANSFORM, 0, nullptr);
    renderer->End();
    if (ddi)
        ddi->QueryEnd(query);
    // The recorded work is flushed before the wait below, which asks for the result of the query
    // just ended.
    GrDeviceFlush();
    uint32_t result = 0;
    if (ddi)
        ddi->QueryGetResult(query, &result, true);
}

// The generator has a fixed seed, so each run draws the same noise. One image buffer is refilled
// for every texture while the generator runs on, so the textures differ from each other. The
// caller releases the textures.
TArray<GrTexture*> MakeNoiseTextures() {
    TArray<GrTexture*> textures;
    CRandom random(0);
    const Coord2u dims = {BENCH_SIZE, BENCH_SIZE};
    ImgBits image = GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, MemCategoryGetUncategorized(), 1);
    for (uint32_t i = 0; i < GR_MAT_BENCHMARK_TEXTURES; ++i) {
        uint32_t* texels = reinterpret_cast<uint32_t*>(image[0]);
        for (uint32_t t = 0; t < BENCH_SIZE * BENCH_SIZE; ++t)
            texels[t] = random.Next();
        textures.Add(GrTex2dCreateFromBits(image, GR_FORMAT_ARGB_8888, dims, 1, 0,
                                           MemCategoryGetUncategorizedTex(), 1));
    }
    GrImageFree(image);
    return textures;
}

// Needs a sorted, non-empty array. For an even count it takes the upper of the two middle values:
// index 2 for 4 samples as well as for 5.
float Median(const TArray<float>& sorted) { return sorted[sorted.Count() / 2]; }

}  // namespace

// Fills each slot of results with the seconds one full quad took. The array's size is the number
// of samples, and its old contents are overwritten, so one array can serve several passes.
void IGrDeviceBenchmarkPass(IGrRender2d* renderer, GrMaterial* material, uint64_t state, TArray<float>* results) {
    IDx9* ddi = DdiGetInterface();
    const int32_t query = ddi ? ddi->QueryCreateOcclusion() : -1;
    const double seconds = 1.0 / static_cast<double>(TimeGetPerfFrequency());
    for (float& slot : *results) {
        // A tiny quad with the same material and state goes first and is waited for, so earlier
        // work and the cost of first use fall outside the timed span.
        DrawWaited(ddi, query, renderer, material, state, {0, 0, 0.000001f, 0.000001f});
        const int64_t start = s_benchClock();
        DrawWaited(ddi, query, renderer, material, state, {0, 0, 1, 1});
        // Ticks to seconds: at 10,000,000 ticks per second a difference of 25,000 gives 0.0025.
        slot = static_cast<float>(static_cast<double>(s_benchClock() - start) * seconds);
    }
    if (ddi)
        ddi->QueryReleaseNow(query);
}

void IGrDeviceBenchmarkSetClock(int64_t (*clock)()) { s_benchClock = clock ? clock : &TimeGetPerfCounter; }

// Needs at least one sample, as the fastest and the median are read from the array. out may be
// null; the two metrics are written either way.
void GrDeviceBenchmark(uint32_t samples, float out[2]) {
    ASSERTMSG(samples, "samples");
    TArray<float> results;
    results.SetCount(samples);
    GrTexture* target = GrTex2dCreateRenderTargetEx({BENCH_SIZE, BENCH_SIZE}, MemCategoryGetGrTexture(),
                                                    GR_FORMAT_ARGB_8888, 0, false);
    GrDeviceSetRenderTarget(target, false);
    IGrRender2d* renderer = GrRender2dCreate();
    // The stacks are held while they are pushed: a device made without the
    // render scene has no hold of its own on them.
    GrTransAddRef();
    GrTransPush(1);
    GrTransPush(0);
    GrTransLoadIdentity(1);
    const Coord3f eye = {0, 0, -1}, at = {0, 0, 0}, up = {0, 1, 0};
    GrTransLookAt(1, &eye, &at, &up);
    GrTransLoadIdentity(0);
    const float unit[4] = {0, 0, 1, 1};
    // The projection covers the same unit rectangle as the timed quad, so that quad fills the
    // whole target.
    GrTransOrtho(0, unit, 0, 1.0f);

    TArray<GrTexture*> noise = MakeNoiseTextures();
    const TArray<uint8_t>& file = GrMaterialBenchmarkImage();
    GrMaterial* material = GrMaterialCreate(file.Count(), file.Data(), noise.Count(), noise.Data(), 0, 0);

    float a = SLOW_RESULT_MS, b = SLOW_RESULT_MS;
    IGrDeviceBenchmarkPass(renderer, material, STATE_FIRST, &results);
    std::sort(results.begin(), results.end());
    // After sorting, the first entry is the fastest sample. 0.008 s is 8 ms and measuring goes on;
    // 0.012 s is 12 ms and both results stay at 1000.
    if (results[0] * 1000.0f <= TOO_SLOW_MS) {
        IGrDeviceBenchmarkPass(renderer, material, STATE_A, &results);
        std::sort(results.begin(), results.end());
        a = Median(results) * 1000.0f;
        IGrDeviceBenchmarkPass(renderer, material, STATE_B, &results);
        std::sort(results.begin(), results.end());
        b = Median(results) * 1000.0f;
    }

    // Both pushes are undone before the hold on the stacks is given up.
    GrTransPop(1, 1);
    GrTransPop(0, 1);
    GrTransRelease();
    if (material)
        material->Release();
    for (GrTexture* texture : noise)
        if (texture)
            texture->Release();
    renderer->Release();

    // The target is unbound before its reference is released further down.
    GrDeviceSetRenderTarget(nullptr, true);
    CGrDevice* device = IGrDeviceGet();
    // EndSubFrame needs an open sub-frame, so one is begun if none is running.
    if (!device->InSubFrame())
        device->BeginSubFrame();
    device->EndSubFrame();
    if (target)
        target->Release();

    if (out) {
        out[0] = a;
        out[1] = b;
    }
    // The metrics are whole milliseconds, rounded to the nearest: 2.4 is stored as 2 and 2.5 as 3.
    // The exact values go out only through out.
    IGrDeviceSetMetricAllModes(GR_METRIC_BENCH_B_MS, static_cast<int32_t>(std::lround(b)), false);
    IGrDeviceSetMetricAllModes(GR_METRIC_BENCH_A_MS, static_cast<int32_t>(std::lround(a)), false);
}
