// The bounds calculation of a frame's 1024 dirty models (four submodels of
// four groups each, placed by four world transforms) against the same box
// transforms and unions written per model with glm's mat4 and vec3.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/BoundsCalc/Common/BoundsCalc.h"

namespace {

// Times one bounds pass over a seeded set of models in two ways, both starting from equal data.
// Models() fills each ModelData with half-float group boxes and with the same transforms in two
// matrix forms. One timed loop hands pointers into a ModelData to BoundsCalc, the other decodes,
// transforms and merges the boxes inline. Both write their results back into the ModelData, so a
// model's inputs and outputs stay together in memory and carry over from one round to the next.
constexpr unsigned MODELS = 1024;
constexpr unsigned SUBMODELS = 4;
// Must stay SUBMODELS * 4, because Models() gives submodel s the groups from s * 4 on: the last
// one takes 12 to 15.
constexpr unsigned GROUPS = 16;  // four per submodel
constexpr unsigned TRANSFORMS = 4;

struct ModelData {
    // First group and group count of each submodel.
    uint16_t lookup[SUBMODELS][2];
    // Six half floats per group: the centre's x, y and z, then the half extents in the same order.
    uint16_t groups[GROUPS][6];
    uint32_t worldSpace[1] = {0};
    uint32_t transformIndex[GROUPS];
    Matrix43 transforms[TRANSFORMS];
    float submodelBounds[SUBMODELS][8] = {};
    float modelBounds[8] = {};
    uint32_t changed[1] = {0};
    // The same inputs decoded, for the glm side.
    glm::vec3 centre[GROUPS], extent[GROUPS];
    glm::mat4 glmTransforms[TRANSFORMS];
    // The extra last entry, index SUBMODELS, holds the box of the whole model.
    glm::vec3 glmLo[SUBMODELS + 1], glmHi[SUBMODELS + 1];
};

std::vector<ModelData> Models() {
    // The fixed seed gives both benchmarks the same models.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<ModelData> models(MODELS);
    for (ModelData& m : models) {
        for (unsigned s = 0; s < SUBMODELS; ++s) {
            m.lookup[s][0] = static_cast<uint16_t>(s * 4);
            m.lookup[s][1] = 4;
        }
        for (unsigned g = 0; g < GROUPS; ++g) {
            // Centres lie within 10 of the origin and the x extent between 0.5 and 1.5, so extents
            // stay positive.
            const float f[6] = {u(rng) * 10, u(rng) * 10, u(rng) * 10, 1 + u(rng) * 0.5f, 2, 1};
            for (int i = 0; i < 6; ++i)
                m.groups[g][i] = BoundsFloatToHalf(f[i]);
            m.centre[g] = {MathHalfToFloat(m.groups[g][0]), MathHalfToFloat(m.groups[g][1]),
                           MathHalfToFloat(m.groups[g][2])};
            m.extent[g] = {MathHalfToFloat(m.groups[g][3]), MathHalfToFloat(m.groups[g][4]),
                           MathHalfToFloat(m.groups[g][5])};
            // The four groups of a submodel use transforms 0 to 3, so its union mixes boxes placed
            // by different matrices.
            m.transformIndex[g] = g % TRANSFORMS;
        }
        for (unsigned t = 0; t < TRANSFORMS; ++t) {
            const Coord3f angles = {u(rng), u(rng), u(rng)}, move = {u(rng) * 100, u(rng) * 100, u(rng) * 100};
            MathMatrixFromEulerScale(&m.transforms[t], angles, 1.0f, move);
            // Starting from the identity leaves the bottom row at 0, 0, 0, 1, which the three-row
            // source does not supply.
            glm::mat4 g(1.0f);
            // glm indexes the column first, so m[0][3], the x translation, lands in g[3][0].
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    g[c][r] = m.transforms[t].m[r][c];
            m.glmTransforms[t] = g;
        }
    }
    return models;
}

void BM_BoundsPass_Vl(benchmark::State& state) {
    std::vector<ModelData> models = Models();
    for (auto _ : state) {
        for (ModelData& m : models) {
            // Built anew per model inside the timed loop, so filling it is part of the measured
            // cost.
            BoundsCalcInput in = {};
            in.submodelCount = SUBMODELS;
            in.transformCount = TRANSFORMS;
            in.groupCount = GROUPS;
            in.worldTransforms = m.transforms;
            in.boundsLookup = m.lookup;
            in.groupBounds = m.groups;
            in.worldSpace = m.worldSpace;
            in.groupTransform = m.transformIndex;
            in.submodelBounds = m.submodelBounds;
            in.modelBounds = m.modelBounds;
            in.changed = m.changed;
            in.changedSize = 4;
            BoundsCalc(in);
            m.submodelBounds[0][0] += 1;  // so the next round sees a change
        }
        benchmark::DoNotOptimize(models.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * MODELS);
}
BENCHMARK(BM_BoundsPass_Vl)->Name("BM_BoundsPass/Vl");

// The same work as a user would write it with glm: decode the half boxes,
// transform each by its model's mat4 (centre as a point, extent by the
// absolute 3 × 3), and take the unions per submodel and model.
void BM_BoundsPass_Peer(benchmark::State& state) {
    std::vector<ModelData> models = Models();
    for (auto _ : state) {
        for (ModelData& m : models) {
            // An inside-out box is the neutral start for min and max: the first real box replaces
            // it, and a submodel without groups would not widen the model.
            glm::vec3 modelLo(INFINITY), modelHi(-INFINITY);
            for (unsigned s = 0; s < SUBMODELS; ++s) {
                glm::vec3 lo(INFINITY), hi(-INFINITY);
                for (unsigned g = m.lookup[s][0]; g < m.lookup[s][0] + m.lookup[s][1]; ++g) {
                    const glm::vec3 c(MathHalfToFloat(m.groups[g][0]), MathHalfToFloat(m.groups[g][1]),
                                      MathHalfToFloat(m.groups[g][2]));
                    const glm::vec3 h(MathHalfToFloat(m.groups[g][3]), MathHalfToFloat(m.groups[g][4]),
                                      MathHalfToFloat(m.groups[g][5]));
                    const glm::mat4& t = m.glmTransforms[m.transformIndex[g]];
                    const glm::vec3 wc = glm::vec3(t * glm::vec4(c, 1.0f));
                    // Absolute columns give the reach of the rotated box along each axis. A
                    // quarter turn about z takes half extents (1, 2, 1) to (2, 1, 1), where the
                    // signed matrix would give a negative one.
                    const glm::mat3 a(glm::abs(glm::vec3(t[0])), glm::abs(glm::vec3(t[1])), glm::abs(glm::vec3(t[2])));
                    const glm::vec3 wh = a * h;
                    lo = glm::min(lo, wc - wh);
                    hi = glm::max(hi, wc + wh);
                }
                m.glmLo[s] = lo;
                m.glmHi[s] = hi;
                // Merging the finished submodel boxes gives the same model box as merging all
                // groups again, with fewer steps.
                modelLo = glm::min(modelLo, lo);
                modelHi = glm::max(modelHi, hi);
            }
            m.glmLo[SUBMODELS] = modelLo;
            m.glmHi[SUBMODELS] = modelHi;
        }
        benchmark::DoNotOptimize(models.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * MODELS);
}
BENCHMARK(BM_BoundsPass_Peer)->Name("BM_BoundsPass/Peer");

}  // namespace
