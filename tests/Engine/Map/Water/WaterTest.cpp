/*
 * Checks the water's wave mathematics on its own first, comparing the inverse transform with a
 * slow direct sum and testing the spectrum, the mesh and the edge window. The later tests drive a
 * CWater through a table of fake hooks that write what they receive into the global g_rec, with
 * time taken from the global g_now. A frame there is Advance, RenderCallback and FinishFrame,
 * after which the tests read vertices, job parameters and recorded calls. The fixture resets g_rec
 * and installs the hooks before it creates the water, and releases the water before it takes them
 * out. The last test runs the same frames with and without worker threads and compares the
 * resulting vertices byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Water/Water.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatformStartup.h"

namespace watertest {
namespace {

using Field = std::vector<WaterComplex>;

// The two-dimensional inverse transform straight from its definition, in
// double precision: out[r][c] = sum of in[u][v] e^(+2 pi i (u r + v c) / 64).
std::vector<std::complex<double>> DirectInverse(const Field& in) {
    constexpr unsigned n = WATER_N;
    std::vector<std::complex<double>> rows(WATER_CELLS), out(WATER_CELLS);
    // The roots repeat after n steps, so reducing k keeps the angle within one turn and precise: v
    // = c = 63 gives k = 3969, which is the same root as k = 1.
    auto w = [](unsigned k) { return std::polar(1.0, 2.0 * M_PI * static_cast<double>(k % n) / n); };
    // The sum splits into a pass along the rows and one along the columns. That takes 2 * 64^3 =
    // 524,288 products instead of 64^4, about 16.8 million.
    for (unsigned r = 0; r < n; ++r)
        for (unsigned c = 0; c < n; ++c) {
            std::complex<double> sum = 0;
            for (unsigned v = 0; v < n; ++v)
                sum += std::complex<double>(in[r * n + v].re, in[r * n + v].im) * w(v * c);
            rows[r * n + c] = sum;
        }
    for (unsigned c = 0; c < n; ++c)
        for (unsigned r = 0; r < n; ++r) {
            std::complex<double> sum = 0;
            for (unsigned u = 0; u < n; ++u)
                sum += rows[u * n + c] * w(u * r);
            out[r * n + c] = sum;
        }
    return out;
}

Field RandomField(unsigned seed) {
    // A fixed seed gives the same field on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    Field field(WATER_CELLS);
    for (WaterComplex& v : field)
        v = {normal(random), normal(random)};
    return field;
}

TEST(WaterWavesTest, TransformMatchesADirectTransformOnRandomSpectra) {
    WaterComplex twiddles[WATER_TWIDDLES];
    WaterFillTwiddles(twiddles);
    // The table leaves out the root for m = 0, which is plainly 1, so entry m - 1 holds the root
    // for m.
    for (unsigned m = 1; m <= WATER_TWIDDLES; ++m) {
        EXPECT_NEAR(twiddles[m - 1].re, std::cos(m * M_PI / 32), 2e-6) << m;
        EXPECT_NEAR(twiddles[m - 1].im, std::sin(m * M_PI / 32), 2e-6) << m;
    }
    for (unsigned seed : {1u, 2u, 3u}) {
        Field field = RandomField(seed);
        // A lone spike gives a plain wave: the hardest case for the ordering.
        if (seed == 3) {
            field.assign(WATER_CELLS, {0, 0});
            // Row and column differ on purpose. The result should have size 1 in all cells with
            // phase 2 pi (5 r + 9 c) / 64, so swapped axes or a misplaced entry give a visibly
            // different wave.
            field[5 * WATER_N + 9] = {1, 0};
        }
        // Has to come before the transform, which overwrites the field in place.
        const auto expected = DirectInverse(field);
        WaterInverseTransform(field.data(), twiddles);
        double worst = 0, scale = 0;
        for (unsigned i = 0; i < WATER_CELLS; ++i) {
            worst = std::max(worst, std::abs(expected[i] - std::complex<double>(field[i].re, field[i].im)));
            scale = std::max(scale, std::abs(expected[i]));
        }
        // The limit is relative to the largest expected value: the spike has scale 1 and may be
        // off by 2e-5, while larger fields may be off by proportionally more.
        EXPECT_LT(worst, 2e-5 * scale) << "seed " << seed << ", scale " << scale;
    }
}

// The whole step without jobs: spectrum, evolution, transforms and signs.
struct Step {
    Field h0 = Field(WATER_CELLS), h = Field(WATER_CELLS), dx = Field(WATER_CELLS), dy = Field(WATER_CELLS);
    void Run(float amplitude, float windX, float windY, float time) {
        WaterComplex twiddles[WATER_TWIDDLES];
        WaterFillTwiddles(twiddles);
        const float wind[2] = {windX, windY};
        WaterSpectrum(h0.data(), amplitude, wind);
        // Goes through 33 rows in batches of six, starting at 0, 6, 12, 18, 24 and 30; min cuts
        // the last batch to rows 30 to 32. For a real result row 64 - r must mirror row r as a
        // conjugate, so rows 0 to 32 settle the others.
        for (unsigned first = 0; first < WATER_N / 2 + 1; first += 6)
            WaterEvolveRows(h0.data(), h.data(), dx.data(), dy.data(), time, first,
                            std::min(6u, WATER_N / 2 + 1 - first));
        for (Field* f : {&h, &dx, &dy}) {
            WaterInverseTransform(f->data(), twiddles);
            // Runs after the transform and over all rows, with factor +1 for the height and -1 for
            // the two displacement fields.
            WaterSignRows(f->data(), f == &h ? 1.0f : -1.0f, 0, WATER_N);
        }
    }
};

TEST(WaterWavesTest, TheEvolvedSpectrumTransformsToRealWavesThatMoveWithTime) {
    Step a, b, again;
    // The first two runs differ only in time and the third repeats the first, so one pair tests
    // movement and the other repeatability.
    a.Run(2.0f, 40.0f, 10.0f, 1.5f);
    b.Run(2.0f, 40.0f, 10.0f, 2.5f);
    again.Run(2.0f, 40.0f, 10.0f, 1.5f);
    EXPECT_EQ(std::memcmp(a.h0.data(), again.h0.data(), WATER_BUFFER_BYTES), 0) << "a seed gives the same spectrum";
    float peak = 0, imaginary = 0, moved = 0;
    for (unsigned i = 0; i < WATER_CELLS; ++i) {
        peak = std::max(peak, std::fabs(a.h[i].re));
        for (const Field* f : {&a.h, &a.dx, &a.dy})
            imaginary = std::max(imaginary, std::fabs((*f)[i].im));
        moved = std::max(moved, std::fabs(a.h[i].re - b.h[i].re));
    }
    // The two limits after this one scale with the peak, so the field must first be shown not to
    // be flat.
    EXPECT_GT(peak, 0.01f);
    EXPECT_LT(imaginary, 1e-3f * peak) << "conjugate symmetry keeps the field real";
    EXPECT_GT(moved, 0.1f * peak);

    // The displacement leans along the wind: dx carries more than dy.
    double ex = 0, ey = 0;
    // Squares are summed so that shifts in opposite directions do not cancel. The wind of 40 by 10
    // points mainly along x.
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ex += a.dx[i].re * a.dx[i].re, ey += a.dy[i].re * a.dy[i].re;
    EXPECT_GT(ex, ey);

    Step calm;
    calm.Run(2.0f, 0.0f, 0.0f, 1.5f);
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ASSERT_EQ(calm.h[i].re, 0.0f) << "no wind, no waves";
}

TEST(WaterWavesTest, MeshHasItsCountsAndFacesUp) {
    // 64 x 64 grid vertices are 4096, which leaves 252 for the ring, as many as the grid has on
    // its border (4 x 63). The 63 x 63 cells take 7938 of the 8442 triangles and leave 504.
    EXPECT_EQ(WATER_VERTEX_COUNT, 4348u);
    EXPECT_EQ(WATER_INDEX_COUNT, 25326u);
    std::vector<float> positions(3 * WATER_VERTEX_COUNT);
    std::vector<uint16_t> indices(WATER_INDEX_COUNT);
    WaterBuildMesh(reinterpret_cast<float(*)[3]>(positions.data()), indices.data());
    // Counts how often each vertex is used, so that one no triangle refers to shows up below.
    std::vector<unsigned> uses(WATER_VERTEX_COUNT);
    for (unsigned t = 0; t < WATER_INDEX_COUNT; t += 3) {
        const float* p[3];
        for (unsigned k = 0; k < 3; ++k) {
            // Checked before the index is used as a subscript in the next two lines.
            ASSERT_LT(indices[t + k], WATER_VERTEX_COUNT);
            ++uses[indices[t + k]];
            p[k] = &positions[3 * indices[t + k]];
        }
        // The z part of the cross product of two edges. Up is negative z here, so a triangle seen
        // from above must come out below 0: (0,0), (0,96), (96,0) gives 0 - 96 * 96 = -9216. A
        // triangle with no area gives 0 and fails too.
        const float z = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
        ASSERT_LT(z, 0.0f) << "triangle " << t / 3 << " faces down";
    }
    for (unsigned v = 0; v < WATER_VERTEX_COUNT; ++v)
        ASSERT_GT(uses[v], 0u) << v;
    // The grid spans +-3072, the ring +-33941.
    EXPECT_FLOAT_EQ(positions[0], -3072.0f);
    EXPECT_FLOAT_EQ(positions[3 * (WATER_CELLS - 1)], 3072.0f);
    EXPECT_FLOAT_EQ(positions[3 * WATER_RING_FIRST + 1], -33941.0f);
    EXPECT_FLOAT_EQ(positions[3 * (WATER_VERTEX_COUNT - 1)], 33941.0f);

    float window[WATER_N];
    WaterFillEdgeWindow(window);
    // The window is 0 on the two outermost entries and then climbs fast: entry 2 is already sin(pi
    // / 63)^0.25, about 0.47. Entries whose indices add up to 63, such as 10 and 53, mirror each
    // other.
    EXPECT_EQ(window[0], 0.0f);
    EXPECT_EQ(window[1], 0.0f);
    EXPECT_EQ(window[62], 0.0f);
    EXPECT_NEAR(window[2], std::pow(std::sin(M_PI / 63), 0.25), 1e-6);
    EXPECT_EQ(window[10], window[53]);
    EXPECT_GT(window[31], 0.99f);
}

// ---- the module through recording hooks ----

struct Recorded {
    int postTargets = 1;  // 0: post-processing has no target yet
    unsigned meshVertices = 0, meshIndices = 0, vertexUpdates = 0;
    std::vector<std::string> materials;
    const MapWaterShaders* builtin = nullptr;
    unsigned materialTextures = 0;
    std::vector<uint32_t> bitsFormats;
    std::vector<std::pair<uint32_t, std::vector<float>>> constants;
    bool visible = false;
    // Returned for whatever metric is asked. The tests use 0 for a sea forced flat and 1 for the
    // time-sliced mode.
    uint32_t metric = 2;
    void* modelMaterial = nullptr;
    int releases = 0;
};
// Global because the hooks are lambdas without captures, which is what lets them convert to plain
// function pointers.
Recorded g_rec;
int g_handles[64];
unsigned g_nextHandle = 0;
// Only the addresses matter; nothing is stored behind them. They repeat after 64 calls, so
// comparing two handles means something only when fewer than 64 calls lie between them.
void* NewHandle() { return &g_handles[g_nextHandle++ % 64]; }

MapHooks RecordingHooks() {
    MapHooks h = {};
    h.waterPostTarget = []() -> void* { return g_rec.postTargets ? NewHandle() : nullptr; };
    h.waterTextureLoad = [](const char16_t*) { return NewHandle(); };
    h.waterTextureColor = [](uint32_t) { return NewHandle(); };
    h.waterTextureFromBits = [](uint32_t format, unsigned, unsigned, const void*, uint32_t) {
        g_rec.bitsFormats.push_back(format);
        return NewHandle();
    };
    h.waterMaterialCreate = [](const char16_t* file, const MapWaterShaders* builtin, void* const*, unsigned count) {
        std::string name;
        // A null file name skips the loop and is recorded as "built-in". Names are narrowed one
        // character at a time, so test names must be ASCII.
        for (const char16_t* c = file; c && *c; ++c)
            name += static_cast<char>(*c);
        g_rec.materials.push_back(file ? name : "built-in");
        g_rec.builtin = builtin;
        g_rec.materialTextures = count;
        return NewHandle();
    };
    h.waterMeshCreate = [](unsigned vertices, const uint16_t*, unsigned indices) {
        g_rec.meshVertices = vertices, g_rec.meshIndices = indices;
        return NewHandle();
    };
    // Only counts uploads; the tests read the vertex contents from CWater::Vertices.
    h.waterMeshSetVertices = [](void*, const void*, unsigned, const float*, const float*) { ++g_rec.vertexUpdates; };
    h.waterModelCreate = [](void*, void* material) {
        // Written both here and by the set-material hook, so modelMaterial is the material in use
        // however it got there.
        g_rec.modelMaterial = material;
        return NewHandle();
    };
    h.waterModelSetMaterial = [](void*, void* material) { g_rec.modelMaterial = material; };
    h.waterModelSetConstant = [](void*, uint32_t token, const float* v) {
        g_rec.constants.push_back({token, std::vector<float>(v, v + 4)});
    };
    h.waterModelSetVisible = [](void*, bool visible) { g_rec.visible = visible; };
    h.deviceGetMetric = [](unsigned) { return g_rec.metric; };
    h.waterRelease = [](void*) { ++g_rec.releases; };
    return h;
}

// Builds settings for a visible sea; the tests vary amplitude and choppiness and override single
// fields when they need to. The pattern colour has a non-zero alpha, since a pattern with alpha 0
// hides the water.
WaterSettings Sea(float amplitude, float choppiness) {
    WaterSettings s = {};
    s.flags = 1;
    s.patternColor = 0x80FF0000;
    s.surfaceShallowColor = 0x00336699;
    s.animAmplitude = amplitude;
    s.animChoppiness = choppiness;
    s.animWind[0] = 40, s.animWind[1] = 10;
    s.bumpTile0 = 3072;
    return s;
}

// Counts units of 100 ns: the 0.2 s between two snapshots is 2,000,000. The fixture does not reset
// it, so a test that depends on time sets it first.
uint64_t g_now = 0;
uint64_t FakeClock() { return g_now; }

class WaterModuleTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        // Also puts back the defaults of the inputs, postTargets 1 and metric 2, which single
        // tests change.
        g_rec = {};
        m_hooks = RecordingHooks();
        MapHooksSet(&m_hooks);
        // Without a map there is no terrain under the grid. The cast reaches the CWater accessors
        // that the tests read.
        m_water = static_cast<CWater*>(WaterCreate(nullptr, {}, nullptr));
        m_water->SetClock(FakeClock);
    }
    void TearDown() override {
        // Released while the hooks are still installed, because its handles came from them.
        m_water->Release();
        MapHooksSet(nullptr);
    }
    void BuiltinMaterials() {
        // The last argument picks the side: true for the camera above the water, false for below.
        m_water->SetMaterial(nullptr, nullptr, 0, nullptr, nullptr, 0, true);
        m_water->SetMaterial(nullptr, nullptr, 0, nullptr, nullptr, 0, false);
    }
    // One frame as the map and the render scene run it.
    void Frame(const WaterSettings& s, const Coord3f& eye = {1000, 2000, -300}, const Coord3f& dir = {1, 0, 0}) {
        m_water->Advance(0.05f, eye, dir, s);
        m_water->RenderCallback();
        m_water->FinishFrame();
    }
    const std::vector<float>* Constant(uint32_t token) const {
        // Searches from the newest record back, so a constant set in several frames gives its
        // latest value, and one not set gives null. The pointer leads into g_rec.constants and may
        // dangle once another constant is recorded.
        for (auto it = g_rec.constants.rbegin(); it != g_rec.constants.rend(); ++it)
            if (it->first == token)
                return &it->second;
        return nullptr;
    }
    MapHooks m_hooks;
    CWater* m_water = nullptr;
};

TEST_F(WaterModuleTest, FirstMaterialBuildsTheMeshAndARefusedDescriptionKeepsTheOldOne) {
    EXPECT_FALSE(m_water->HasModel());
    g_rec.postTargets = 0;
    m_water->SetMaterial(nullptr, nullptr, 0, nullptr, nullptr, 0, true);
    EXPECT_FALSE(m_water->HasModel()) << "no post-processing target: nothing changes";
    g_rec.postTargets = 1;

    const uint32_t tokens[1] = {0x77};
    // Four floats belong to each token, so one token takes all of these.
    const float values[4] = {1, 2, 3, 4};
    m_water->SetMaterial(nullptr, nullptr, 0, tokens, values, 1, true);
    ASSERT_TRUE(m_water->HasModel());
    EXPECT_EQ(g_rec.meshVertices, 4348u);
    EXPECT_EQ(g_rec.meshIndices, 25326u);
    ASSERT_EQ(g_rec.materials, std::vector<std::string>{"built-in"});
    EXPECT_EQ(g_rec.builtin, &WaterBuiltinShaders(true));
    EXPECT_GT(WaterBuiltinShaders(true).pixelWords, 0u);
    EXPECT_EQ(g_rec.materialTextures, 3u);
    EXPECT_EQ(g_rec.bitsFormats, std::vector<uint32_t>{21}) << "the bump normal map is generated";
    ASSERT_NE(Constant(0x77), nullptr);
    void* builtinMaterial = g_rec.modelMaterial;

    // Descriptions the chunk may hold but no material can take.
    const char16_t* names[2] = {nullptr, u"bump.dds"};
    {
        CLogCapture log;
        // Two descriptions that do not fit together: a material file without textures, then
        // textures without a material file. Each is expected to log one line and leave the model
        // as it was.
        m_water->SetMaterial(u"sea.amat", nullptr, 0, nullptr, nullptr, 0, true);
        m_water->SetMaterial(nullptr, names, 2, nullptr, nullptr, 0, true);
        const auto lines = CLogCapture::Take();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find("material description refused"), std::string::npos) << lines[0];
    }
    // Still one entry, so the refused descriptions did not get as far as creating a material.
    EXPECT_EQ(g_rec.materials.size(), 1u);
    EXPECT_EQ(g_rec.modelMaterial, builtinMaterial);

    // The same names are accepted once a file comes with them, so the null first name was not the
    // reason for the refusal.
    m_water->SetMaterial(u"sea.amat", names, 2, nullptr, nullptr, 0, true);
    EXPECT_EQ(g_rec.materials.back(), "sea.amat");
    EXPECT_EQ(g_rec.materialTextures, 2u);
    EXPECT_NE(g_rec.modelMaterial, builtinMaterial);
}

TEST_F(WaterModuleTest, SurfaceHeightsAndNormalsFollowTheGrid) {
    BuiltinMaterials();
    const Coord3f eye = {1000, 2000, -300};
    // Zero choppiness keeps the vertices on their grid columns, so the x positions below can be
    // worked out from the rectangle alone.
    Frame(Sea(1e-4f, 0.0f), eye);
    EXPECT_TRUE(g_rec.visible);
    EXPECT_GT(g_rec.vertexUpdates, 1u);
    const WaterJobParams& p = m_water->JobParams();
    const float* rect = m_water->GridRect();
    // Ahead of the camera along the view, snapped to the cell.
    EXPECT_FLOAT_EQ(p.centre[0], 3648.0f);
    // The view runs along x, so y shows the snapping alone: 2000 / 96 is 20.8 and rounds down to
    // 20, and 20 * 96 = 1920.
    EXPECT_FLOAT_EQ(p.centre[1], 1920.0f);
    EXPECT_FLOAT_EQ(rect[0], 3648.0f - 3072.0f);

    const WaterVertex* v = m_water->Vertices();
    float peak = 0;
    for (unsigned r = 4; r < 60; r += 5)
        for (unsigned c = 4; c < 60; c += 7) {
            const WaterVertex& vertex = v[r * WATER_N + c];
            // Recomputed from the job's own inputs, so this checks what was written to the
            // vertices and not the shape of the waves.
            const float expected = WaterGridHeight(p.h, p.attenuation, p.attenuationVertex, p.ox, p.oy, c, r);
            ASSERT_FLOAT_EQ(vertex.position[2], expected) << r << ", " << c;
            EXPECT_FLOAT_EQ(vertex.position[0], rect[0] + c * 96.0f) << "no choppiness, no sideways shift";
            Coord3f at, normal;
            m_water->GetSurface({rect[0] + c * 96.0f, rect[1] + r * 96.0f, 0}, &at, &normal);
            ASSERT_NEAR(at.z, expected, 1e-4f);
            peak = std::max(peak, std::fabs(expected));
            // The vertex's summed triangle normals and the surface's
            // gradient normal agree on a gentle sea.
            Coord3f summed = {vertex.normal[0], vertex.normal[1], vertex.normal[2]};
            // Stored normals are sums and not unit length (the ring's has z = -3), so they are
            // scaled before the comparison.
            summed.Normalize(1e-6f);
            // 48 is half a cell, so this asks for the surface at the middle of the cell, away from
            // its vertices.
            m_water->GetSurface({rect[0] + c * 96.0f + 48.0f, rect[1] + r * 96.0f + 48.0f, 0}, &at, &normal);
            EXPECT_NEAR(std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z), 1.0f, 1e-3f);
            EXPECT_LT(normal.z, -0.9f);
            EXPECT_LT(summed.z, -0.9f);
        }
    // Guards the loop above, whose height checks would also pass on a completely flat sea.
    EXPECT_GT(peak, 1e-3f);
    // The border carries full alpha (the window is 0 there), the ring the flat normal.
    EXPECT_EQ(v[0].colour, 0xFF000000u);
    EXPECT_EQ(v[WATER_RING_FIRST].normal[2], -3.0f);
    // The ring is centred on the eye itself and not on the snapped grid: 1000 - 33941 = -32941.
    EXPECT_FLOAT_EQ(v[WATER_RING_FIRST].position[0], eye.x - 33941.0f);

    Coord3f at, normal;
    // rect[2] is the grid's upper x edge. A point exactly on it already gets the answer for
    // outside: height 0 and a normal straight up.
    m_water->GetSurface({rect[2], rect[1] + 10, 0}, &at, &normal);  // the upper edges are outside
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(normal.z, -1.0f);

    // Constants of the settings, colours scaled to 0..1, the pattern's doubled.
    const std::vector<float>* shallow = Constant(0xCC4F00CB);
    ASSERT_NE(shallow, nullptr);
    EXPECT_NEAR((*shallow)[0], 0x33 / 255.0f, 1e-6f);
    const std::vector<float>* pattern = Constant(0xB1D67538);
    ASSERT_NE(pattern, nullptr);
    // Red 0xFF becomes 1 and is doubled to 2, while alpha 0x80 is only scaled, to about 0.5.
    EXPECT_NEAR((*pattern)[0], 2.0f, 1e-5f);
    EXPECT_NEAR((*pattern)[3], 0x80 / 255.0f, 1e-5f);
    const std::vector<float>* tiles = Constant(0xB8DA19B0);
    ASSERT_NE(tiles, nullptr);
    EXPECT_FLOAT_EQ((*tiles)[0], 1.0f);
}

TEST_F(WaterModuleTest, CalmSeasFlatSeasAndHiddenSeasRunNoFurtherSteps) {
    BuiltinMaterials();
    WaterSettings calm = Sea(3.0f, 1.0f);
    calm.animWind[0] = calm.animWind[1] = 0;
    // The amplitude is 3 here, so the flat result comes from the missing wind alone.
    Frame(calm);
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ASSERT_EQ(m_water->Vertices()[i].position[2], 0.0f);

    // Amplitude 0: one step for the change, then nothing more.
    Frame(Sea(0.0f, 0.0f));
    // Read after the first flat frame, so the step caused by the change of amplitude is not
    // counted.
    const unsigned after = m_water->Jobs().Issued();
    Frame(Sea(0.0f, 0.0f));
    Frame(Sea(0.0f, 0.0f));
    // Two frames at 21 jobs make 42; a further wave step would raise the number.
    EXPECT_EQ(m_water->Jobs().Issued() - after, 2u * 21u) << "only the ring, vertex and normal jobs";
    EXPECT_EQ(m_water->GetLastAmplitude(), 0.0f);

    // Quality 0 is amplitude 0 whatever the settings.
    g_rec.metric = 0;
    Frame(Sea(2.0f, 0.0f));
    EXPECT_EQ(m_water->GetLastAmplitude(), 0.0f);
    g_rec.metric = 2;

    WaterSettings noPattern = Sea(1.0f, 0.0f);
    // Keeps the colour white and clears only the alpha, so it is the alpha that hides the water.
    noPattern.patternColor = 0x00FFFFFF;
    const unsigned before = m_water->Jobs().Issued();
    Frame(noPattern);
    EXPECT_FALSE(g_rec.visible);
    EXPECT_FALSE(m_water->IsVisible());
    // A hidden sea issues no jobs at all, not even the ring, vertex and normal jobs of a flat one.
    EXPECT_EQ(m_water->Jobs().Issued(), before);
    m_water->SetEnabled(false);
    Frame(Sea(1.0f, 0.0f));
    EXPECT_FALSE(g_rec.visible);
    EXPECT_FALSE(m_water->ConsumeDrawn());

    // A chunk's non-finite amplitude does not reach the field.
    m_water->SetEnabled(true);
    Frame(Sea(INFINITY, 1.0f));
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ASSERT_TRUE(std::isfinite(m_water->Vertices()[i].position[2]));
}

TEST_F(WaterModuleTest, ChoppinessMovesVerticesSideways) {
    BuiltinMaterials();
    Frame(Sea(4.0f, 1.0f));
    const float* rect = m_water->GridRect();
    float shift = 0;
    // Stays ten rows and columns inside the lower edges, where the edge window would hold the
    // waves down.
    for (unsigned r = 10; r < 50; ++r)
        for (unsigned c = 10; c < 50; ++c)
            shift = std::max(shift, std::fabs(m_water->Vertices()[r * WATER_N + c].position[0] - (rect[0] + c * 96.0f)));
    EXPECT_GT(shift, 1e-3f);
    // Negative choppiness acts as none: the vertices sit exactly on their columns again.
    Frame(Sea(4.0f, -1.0f));
    for (unsigned r = 10; r < 50; ++r)
        for (unsigned c = 10; c < 50; ++c)
            ASSERT_FLOAT_EQ(m_water->Vertices()[r * WATER_N + c].position[0], rect[0] + c * 96.0f);
}

TEST_F(WaterModuleTest, TimeSlicedModeBlendsTheTwoLatestSnapshots) {
    g_rec.metric = 1;
    BuiltinMaterials();
    g_now = 10'000'000;
    const unsigned before = m_water->Jobs().Issued();
    Frame(Sea(2.0f, 1.0f));
    EXPECT_EQ(m_water->Jobs().Issued() - before, 46u) << "the most a frame issues";
    // A reference, so the checks after later frames read the current values without fetching it
    // again.
    const WaterJobParams& p = m_water->JobParams();
    EXPECT_EQ(p.weight, 0.0f);
    // Copied out because later frames replace the snapshots, and both following checks need the
    // first one.
    std::vector<WaterComplex> first(p.next[0], p.next[0] + WATER_CELLS);
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ASSERT_EQ(p.h[i].re, p.previous[0][i].re) << "weight 0 shows the older snapshot";

    g_now += 500'000;  // a quarter of the way to the next snapshot
    Frame(Sea(2.0f, 1.0f));
    EXPECT_FLOAT_EQ(p.weight, 0.25f);
    // A quarter of the newer snapshot and three quarters of the older: heights 4 and 2 would show
    // as 1 + 1.5 = 2.5.
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ASSERT_FLOAT_EQ(p.h[i].re, first[i].re * 0.25f + p.previous[0][i].re * 0.75f);

    g_now += 2'000'000;  // past 0.2 s: a new snapshot, the old newest becomes the older one
    Frame(Sea(2.0f, 1.0f));
    // 2,500,000 units have passed since the first snapshot, yet the weight starts again at 0; the
    // extra 500,000 is not carried over.
    EXPECT_EQ(p.weight, 0.0f);
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ASSERT_EQ(p.previous[0][i].re, first[i].re);
    bool changed = false;
    for (unsigned i = 0; i < WATER_CELLS && !changed; ++i)
        changed = p.next[0][i].re != first[i].re;
    EXPECT_TRUE(changed);
}

TEST_F(WaterModuleTest, SidesListenersAndReset) {
    m_water->SetMaterial(nullptr, nullptr, 0, nullptr, nullptr, 0, true);
    // Negative z is up, so this camera stands 10 above the water.
    Frame(Sea(1.0f, 0.0f), {0, 0, -10});
    EXPECT_EQ(m_water->GetSide(), 0u);
    void* above = g_rec.modelMaterial;
    // At z = 0 the camera is under water, but that side has no material yet.
    Frame(Sea(1.0f, 0.0f), {0, 0, 0});
    EXPECT_EQ(m_water->GetSide(), 0u);
    m_water->SetMaterial(nullptr, nullptr, 0, nullptr, nullptr, 0, false);
    EXPECT_EQ(g_rec.modelMaterial, above) << "the side not in use keeps the model as it is";
    Frame(Sea(1.0f, 0.0f), {0, 0, 0});
    EXPECT_EQ(m_water->GetSide(), 1u);
    EXPECT_NE(g_rec.modelMaterial, above);

    struct Listener : CWater::IListener {
        int calls = 0;
        void OnWaterUpdated(CWater*) override { ++calls; }
    } a, b;
    m_water->AddListener(&a);
    m_water->AddListener(&b);
    // A second registration of the same listener counts separately, so a is called twice in one
    // FinishFrame.
    m_water->AddListener(&a);
    m_water->FinishFrame();
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 1);
    // One removal drops both registrations: a stays at 2 while b moves on.
    m_water->RemoveListener(&a);
    m_water->FinishFrame();
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 2);

    // Only asks for the texture; it is created in the next FinishFrame.
    m_water->RequestHeightTexture();
    m_water->FinishFrame();
    EXPECT_EQ(g_rec.bitsFormats.back(), 18u);

    m_water->Reset();
    // -1 can be told apart from the 0 that a flat sea leaves behind.
    EXPECT_EQ(m_water->GetLastAmplitude(), -1.0f);
    const WaterJobParams& p = m_water->JobParams();
    for (unsigned i = 0; i < WATER_CELLS; ++i)
        ASSERT_EQ(p.h[i].re, 0.0f);
}

// Shallow water damps the waves: the terrain's heights under the grid over
// the depth attenuation (1 when that is 0); a grid off the terrain keeps
// the grid it had. Heights that arrive after the sea's first frames (the
// terrain's chunks still read while the camera stands) fill the grid as they
// come, though the grid has not moved.
TEST_F(WaterModuleTest, TheTerrainUnderTheGridFillsTheAttenuation) {
    // The fixture's water has no map, so it gives way to one created with a map that holds a
    // terrain.
    m_water->Release();
    CMap* map = MapCreate(u"sea.map", maptest::Identity(), 1, 0);
    map->SetModuleCount(MAP_MODULE_AREA);
    auto* terrain = MemNew<maptest::CFakeTerrain>(MemCategoryGetMapAssets());  // 7 deep where x, y >= 0
    map->SetModule(MAP_MODULE_TERRAIN, terrain);
    m_water = static_cast<CWater*>(WaterCreate(map, {}, nullptr));
    BuiltinMaterials();
    // Points into the water's own job data, so it shows later frames' values but must not be read
    // after the Release further down.
    const float* attenuation = m_water->JobParams().attenuation;
    auto frame = [this](float y, float depthAttenuation) {
        WaterSettings s = Sea(1.0f, 0.0f);
        s.depthAttenuation = depthAttenuation;
        // Looking straight down moves the grid nowhere ahead of the camera, so it stays centred
        // under the eye.
        Frame(s, {3072, y, -300}, {0, 0, 1});
    };
    // The grid from row y = -3072 up: the terrain's top row (y = 0) is grid row 31.
    terrain->heightsRead = false;
    // Two frames with the heights still unread, so the grid has settled and the later fill cannot
    // come from the grid moving.
    frame(0, 0);
    frame(0, 0);
    EXPECT_EQ(attenuation[31 * WATER_N + 5], 1.0f);
    terrain->heightsRead = true;
    frame(0, 0);
    for (unsigned r = 0; r < WATER_N; ++r)
        for (unsigned c = 0; c < WATER_N; c += 9)
            ASSERT_EQ(attenuation[r * WATER_N + c], r == 31 ? 7.0f : 1.0f) << r << ", " << c;
    frame(0, 14);
    // Depth 7 over a depth attenuation of 14 gives 0.5; before, with 0, the divisor was 1 and the
    // value stayed 7.
    EXPECT_EQ(attenuation[31 * WATER_N + 5], 0.5f);
    frame(100000, 14);
    EXPECT_EQ(attenuation[31 * WATER_N + 5], 0.5f);
    // The rectangle has moved with the camera (100000 rounds down to 1041 * 96 = 99936) although
    // the attenuation kept its old values.
    EXPECT_FLOAT_EQ(m_water->GridRect()[1], 99936.0f - 3072.0f);

    // The water goes before the map it was created with, and a new one takes its place because
    // TearDown releases m_water. The terrain is taken out of the map before it is deleted, and the
    // map goes last.
    m_water->Release();
    m_water = static_cast<CWater*>(WaterCreate(nullptr, {}, nullptr));
    map->SetModule(MAP_MODULE_TERRAIN, nullptr);
    MemDelete(terrain);
    MapDestroy(map);
}

// The same frames on the job manager's workers and on the calling thread
// give the same bytes: the jobs share nothing but what their records name.
TEST(WaterJobsTest, WorkersGiveTheSameSurfaceAsTheCallingThread) {
    TestPlatformStartup();
    g_rec = {};
    g_rec.metric = 1;
    MapHooks hooks = RecordingHooks();
    MapHooksSet(&hooks);
    auto run = [](bool workers) {
        // The job manager is started before the water is created and shut down only after its
        // release, so it outlives the jobs.
        if (workers) {
            JmSetupData setup;
            JmGetDefaultSetup(&setup);
            setup.jobThreads = 4;
            JmStartup(&setup);
        }
        // Both runs start from the same time; otherwise their snapshots would fall on different
        // frames.
        g_now = 10'000'000;
        auto* water = static_cast<CWater*>(WaterCreate(nullptr, {}, nullptr));
        water->SetClock(FakeClock);
        water->SetMaterial(nullptr, nullptr, 0, nullptr, nullptr, 0, true);
        std::vector<WaterVertex> out;
        for (unsigned frame = 0; frame < 12; ++frame) {
            // At 700,000 a frame the 2,000,000 between snapshots is passed on the third step, so
            // the run mixes blended frames with new snapshots.
            g_now += 700'000;
            WaterSettings s = Sea(1.0f + 0.1f * static_cast<float>(frame % 3), 0.7f);
            water->Advance(0.03f, {500.0f * frame, 100, -50}, {0.6f, 0.8f, 0}, s);
            // Frames 3, 7 and 11 leave the render callback out, so FinishFrame is also tested
            // without it, and the last frame is one of them.
            if (frame % 4 != 3)
                water->RenderCallback();
            Coord3f at, normal;
            // Asks for the surface in the middle of a frame, before FinishFrame, when workers may
            // still have jobs running.
            water->GetSurface({500.0f * frame + 1000, 900, 0}, &at, &normal);
            water->FinishFrame();
        }
        // Copied before the release, since the vertices belong to the water.
        out.assign(water->Vertices(), water->Vertices() + WATER_VERTEX_COUNT);
        water->Release();
        if (workers)
            JmShutdown();
        return out;
    };
    const std::vector<WaterVertex> alone = run(false);
    const std::vector<WaterVertex> shared = run(true);
    // Stricter than comparing floats: even 0 and -0 count as different here.
    EXPECT_EQ(std::memcmp(alone.data(), shared.data(), alone.size() * sizeof(WaterVertex)), 0);
    // The table is a local variable, so it is taken out before it goes out of scope.
    MapHooksSet(nullptr);
}

}  // namespace
}  // namespace watertest
