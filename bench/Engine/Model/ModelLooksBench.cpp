// Texture animation of a model's animated inputs every frame: 256 records
// (blended flipbooks, scrolling and pulsing flipbooks with a rotation about
// the centre, and transform-mode records) evaluated at one time, against a
// plain loop that computes the same matrices in float and composes the
// rotation with glm's 3 x 3 matrices, as a user would write it. The program's
// own side takes the flipbook frame modulo the count in double, which keeps
// long-running models on the right frame; the plain loop does not.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/mat3x3.hpp>

#include "Engine/Model/ModelInt.h"

namespace {

constexpr uint32_t LOOKS_BENCH_RECORDS = 256;

std::vector<ModelMaterialTexTransformV65> LooksBenchRecords() {
    std::vector<ModelMaterialTexTransformV65> records(LOOKS_BENCH_RECORDS);
    for (uint32_t i = 0; i < LOOKS_BENCH_RECORDS; ++i) {
        ModelMaterialTexTransformV65& r = records[i];
        r = {};
        r.columns = 4;
        r.rows = 4;
        r.count = 16;
        r.fps = 12.0f + static_cast<float>(i % 5);
        switch (i % 3) {
            case 0: r.flags = 0x2; break;
            case 1:
                r.scroll[0] = 0.1f;
                r.scaleFreq[0] = 2.0f;
                r.scale[0] = 0.2f;
                r.rotate = 0.5f;
                break;
            default:
                r.flags = 0x4;
                r.scroll[0] = 0.25f;
                r.scrollFreq[0] = 1.0f;
                r.scrollFreq[1] = 2.0f;
                r.scale[1] = 3.0f;
                r.rotate = 0.3f;
                break;
        }
    }
    return records;
}

void BM_UvAnim_Vl(benchmark::State& state) {
    const std::vector<ModelMaterialTexTransformV65> records = LooksBenchRecords();
    double t = 12.5;
    float rows[3][4], blend[4];
    for (auto _ : state) {
        for (uint32_t i = 0; i < LOOKS_BENCH_RECORDS; ++i) {
            benchmark::DoNotOptimize(ModelUvAnimEvaluate(records[i], i & 7, t, rows, blend));
            benchmark::DoNotOptimize(rows);
        }
        t += 1.0 / 60;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOOKS_BENCH_RECORDS);
}

// The same matrices in float: frame from floor(t x rate) in float, the
// rotation composed as translate x rotate x translate x matrix with glm.
bool PeerUvAnim(const ModelMaterialTexTransformV65& r, uint32_t start, float t, float rows[3][4], float blend[4]) {
    if (r.flags & 0x4) {
        const float span = std::fabs(r.scrollFreq[1] - r.scrollFreq[0]);
        const float sv = span > 0 ? r.scrollFreq[1] + span * std::sin(t * r.scale[1] / span) : 1.0f;
        const float span2 = std::fabs(r.scaleFreq[1] - r.scaleFreq[0]);
        const float su = span2 > 0 ? r.scaleFreq[1] + span2 * std::sin(t * r.scale[0] / span2) : 1.0f;
        const float c = std::cos(r.rotate * t), s = std::sin(r.rotate * t);
        const float u = std::fmod(r.scroll[0] * t, 1.0f), v = std::fmod(r.scroll[1] * t, 1.0f);
        const float out[3][4] = {{c * su, -s * sv, 0, u - 0.5f * (c * su - s * sv)},
                                 {s * su, c * sv, 0, v - 0.5f * (c * sv + s * su)},
                                 {0, 0, 0, 0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                rows[i][j] = out[i][j];
        return false;
    }
    const int frame = (static_cast<int>(std::floor(t * r.fps)) + static_cast<int>(start)) % r.count;
    const float cu = static_cast<float>(frame % r.columns) / r.columns;
    const float cv = static_cast<float>(frame / r.columns) / r.rows;
    bool blended = false;
    if (r.flags & 0x2) {
        const int next = (frame + 1) % r.count;
        blend[0] = static_cast<float>(next % r.columns) / r.columns - cu;
        blend[1] = static_cast<float>(next / r.columns) / r.rows - cv;
        blend[2] = std::fmod(r.fps * t, 1.0f);
        blend[3] = -1.0f;
        blended = true;
    }
    const float su = r.scaleFreq[0] != 0 ? std::sin(r.scaleFreq[0] * t) * r.scale[0] + 1.0f : 1.0f;
    const float sv = r.scaleFreq[1] != 0 ? std::sin(r.scaleFreq[1] * t) * r.scale[1] + 1.0f : 1.0f;
    const float u = cu + r.scroll[0] * t - (su - 1.0f) * 0.5f;
    const float v = cv + r.scroll[1] * t - (sv - 1.0f) * 0.5f;
    glm::mat3 m(su, 0, 0, 0, sv, 0, u, v, 1);  // column-major: translation in the third column
    if (r.rotate != 0) {
        const float a = r.rotate * t, c = std::cos(a), s = std::sin(a);
        const glm::mat3 to(1, 0, 0, 0, 1, 0, -0.5f, -0.5f, 1), back(1, 0, 0, 0, 1, 0, 0.5f, 0.5f, 1);
        const glm::mat3 turn(c, s, 0, -s, c, 0, 0, 0, 1);
        m = back * turn * to * m;
    }
    const float out[3][4] = {{m[0][0], m[1][0], 0, m[2][0]}, {m[0][1], m[1][1], 0, m[2][1]}, {0, 0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            rows[i][j] = out[i][j];
    return blended;
}

void BM_UvAnim_Peer(benchmark::State& state) {
    const std::vector<ModelMaterialTexTransformV65> records = LooksBenchRecords();
    float t = 12.5f;
    float rows[3][4], blend[4];
    for (auto _ : state) {
        for (uint32_t i = 0; i < LOOKS_BENCH_RECORDS; ++i) {
            benchmark::DoNotOptimize(PeerUvAnim(records[i], i & 7, t, rows, blend));
            benchmark::DoNotOptimize(rows);
        }
        t += 1.0f / 60;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * LOOKS_BENCH_RECORDS);
}

BENCHMARK(BM_UvAnim_Vl)->Name("BM_UvAnimGlm/Vl");
BENCHMARK(BM_UvAnim_Peer)->Name("BM_UvAnimGlm/Peer");

}  // namespace
