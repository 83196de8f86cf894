// The transform stacks, matrices and bounds against what a user would
// otherwise pick:
// - a chain of eight transform operations on the world stack, read back as
//   a matrix, against the same chain of glm's mat4 operations, and against
//   a floor of the same operations on plain 3 × 4 rows in a local (no
//   slots, no flags word, no checks: what the stack discipline costs);
// - general inverses of affine matrices against glm::affineInverse;
// - the frustum test of 100,000 bounds (sphere first, box when the sphere
//   straddles) against a plain loop over the six planes of each box, with
//   the same visible set (checked before timing).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrTrans.h"

namespace {

// Also the number of chain inputs. As a power of two it divides the range of an unsigned counter,
// so i % MATRICES keeps its sequence even when i wraps to zero.
constexpr unsigned MATRICES = 1024;
constexpr unsigned BOUNDS = 100000;

// Takes a single reference on the transform stacks for the whole run, however often the benchmark
// functions are entered.
void TransUp() {
    static bool up = false;
    if (!up) {
        GrTransAddRef();
        up = true;
    }
}

// The chain's operands, varied per iteration so nothing folds.
struct ChainInput {
    Coord3f move, axis;
    float angle, scale;
    Quaternion turn;
};

// The fixed seed gives the stack, glm and the floor the same 1024 operand sets.
std::vector<ChainInput> ChainInputs() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<ChainInput> inputs(MATRICES);
    for (ChainInput& in : inputs) {
        in.move = {u(rng) * 50, u(rng) * 50, u(rng) * 50};
        const float a = u(rng) * 3;
        // Unit length for any a, since sin² + cos² = 1. Rotation below relies on that and does not
        // normalise.
        in.axis = {std::sin(a), std::cos(a), 0};
        in.angle = u(rng) * 3;
        // Between 0.5 and 2.5, so a scale neither collapses nor mirrors the matrix.
        in.scale = 1.5f + u(rng);
        const float h = u(rng);
        // A unit quaternion about y that turns by 2h. Turn uses it without normalising.
        in.turn = {0, std::sin(h), 0, std::cos(h)};
    }
    return inputs;
}

void BM_TransformChain_Vl(benchmark::State& state) {
    TransUp();
    const std::vector<ChainInput> inputs = ChainInputs();
    unsigned i = 0;
    float sum = 0;
    for (auto _ : state) {
        const ChainInput& in = inputs[i++ % MATRICES];
        // Push and Pop are paired within the iteration, so the stack depth is the same after any
        // number of runs. Loading identity gives the chain the same start as the two peers.
        GrTransPush(GR_TRANSFORM_WORLD);
        GrTransLoadIdentity(GR_TRANSFORM_WORLD);
        GrTransTranslate(GR_TRANSFORM_WORLD, &in.move);
        GrTransRotate(GR_TRANSFORM_WORLD, &in.axis, in.angle);
        GrTransScaleUniform(GR_TRANSFORM_WORLD, in.scale);
        GrTransTranslate(GR_TRANSFORM_WORLD, &in.move);
        // One call with a move, a turn and a scale. The peers build it as translation times
        // rotation times scale.
        GrTransQuaternion(GR_TRANSFORM_WORLD, &in.move, &in.turn, in.scale);
        GrTransRotate(GR_TRANSFORM_WORLD, &in.axis, -in.angle);
        GrTransTranslate(GR_TRANSFORM_WORLD, &in.move);
        GrTransScaleUniform(GR_TRANSFORM_WORLD, in.scale);
        // Row 1, column 3 is the y translation, which depends on the operations before it. It is
        // read before the pop, while the chain's matrix is still on top, and summed so that the
        // work has a visible result.
        sum += GrTransGetMatrix(GR_TRANSFORM_WORLD)->m[1][3];
        GrTransPop(GR_TRANSFORM_WORLD, 1);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TransformChain_Vl)->Name("BM_TransformChain/Vl");

glm::vec3 G(const Coord3f& v) { return {v.x, v.y, v.z}; }

void BM_TransformChain_Peer(benchmark::State& state) {
    const std::vector<ChainInput> inputs = ChainInputs();
    unsigned i = 0;
    float sum = 0;
    for (auto _ : state) {
        const ChainInput& in = inputs[i++ % MATRICES];
        glm::mat4 m(1.0f);
        m = glm::translate(m, G(in.move));
        m = glm::rotate(m, in.angle, G(in.axis));
        m = glm::scale(m, glm::vec3(in.scale));
        m = glm::translate(m, G(in.move));
        // Multiplied out in the order translation, rotation, scale to match the single quaternion
        // call of the stack. The glm::quat constructor used here takes w first, while Quaternion
        // is filled with w last.
        m = m * glm::translate(glm::mat4(1.0f), G(in.move)) *
            glm::mat4_cast(glm::quat(in.turn.w, in.turn.x, in.turn.y, in.turn.z)) *
            glm::scale(glm::mat4(1.0f), glm::vec3(in.scale));
        m = glm::rotate(m, -in.angle, G(in.axis));
        m = glm::translate(m, G(in.move));
        m = glm::scale(m, glm::vec3(in.scale));
        // glm indexes the column first, so this is the same element as m[1][3] in the row form.
        sum += m[3][1];
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TransformChain_Peer)->Name("BM_TransformChain/Peer");

// The floor: each operand built as rows and multiplied onto a local 3 × 4
// in the same order the stack multiplies them.
struct Rows34 {
    // The fourth column is the translation. The missing last row is taken to be 0 0 0 1.
    float m[3][4];
};

// An affine product without the last row. Three terms are enough for each element because b's
// implied last row is 0 0 0 1, and that row's 1 adds a's translation to the fourth column. Two
// moves along x by 5 and by 2 give 1 * 2 + 5 = 7.
Rows34 Times(const Rows34& a, const Rows34& b) {
    Rows34 out;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        out.m[i][3] += a.m[i][3];
    }
    return out;
}

// The cheap forms the stack uses too: a translation changes the fourth
// column, a scale the first three.
void Translate(Rows34* m, const Coord3f& t) {
    // The same result as Times with a pure translation on the right, so the move is made in the
    // matrix's own axes. A row (2, 0, 0, 1) with t.x = 3 ends with 1 + 2 * 3 = 7 in its fourth
    // column.
    for (auto& row : m->m)
        row[3] += row[0] * t.x + row[1] * t.y + row[2] * t.z;
}

// A uniform scale on the right leaves the translation alone, so the fourth column is not touched.
void Scale(Rows34* m, float s) {
    for (auto& row : m->m)
        row[0] *= s, row[1] *= s, row[2] *= s;
}

// Axis and angle to rows, for a unit axis. The sense follows from the signs: 90° about +z gives
// the rows (0, 1, 0) and (-1, 0, 0) on top, which take +x to -y, the opposite way to glm::rotate.
Rows34 Rotation(const Coord3f& a, float angle) {
    const float c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    const float x = a.x, y = a.y, z = a.z;
    return {{{x * x * k + c, x * y * k + z * s, x * z * k - y * s, 0},
             {x * y * k - z * s, y * y * k + c, y * z * k + x * s, 0},
             {x * z * k + y * s, y * z * k - x * s, z * z * k + c, 0}}};
}

// Translation times rotation times scale in one step: k multiplies the 3 × 3 part and t goes in
// unscaled. The quaternion must have unit length; (0, 0, 0, 1) leaves k on the diagonal and zeros
// beside it.
Rows34 Turn(const Coord3f& t, const Quaternion& q, float k) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return {{{k * (1 - 2 * y * y - 2 * z * z), k * (2 * x * y - 2 * z * w), k * (2 * x * z + 2 * y * w), t.x},
             {k * (2 * x * y + 2 * z * w), k * (1 - 2 * x * x - 2 * z * z), k * (2 * y * z - 2 * x * w), t.y},
             {k * (2 * x * z - 2 * y * w), k * (2 * y * z + 2 * x * w), k * (1 - 2 * x * x - 2 * y * y), t.z}}};
}

// The same body as BM_TransformChain_Vl under a second name, so that the floor is paired with a
// run of its own.
void BM_TransformChainFloor_Vl(benchmark::State& state) { BM_TransformChain_Vl(state); }
BENCHMARK(BM_TransformChainFloor_Vl)->Name("BM_TransformChainFloor/Vl");

void BM_TransformChainFloor_Peer(benchmark::State& state) {
    const std::vector<ChainInput> inputs = ChainInputs();
    unsigned i = 0;
    float sum = 0;
    for (auto _ : state) {
        const ChainInput& in = inputs[i++ % MATRICES];
        // The first translation onto identity is written out directly. From here the order must
        // stay that of the stack calls, since these products do not commute.
        Rows34 m = {{{1, 0, 0, in.move.x}, {0, 1, 0, in.move.y}, {0, 0, 1, in.move.z}}};
        m = Times(m, Rotation(in.axis, in.angle));
        Scale(&m, in.scale);
        Translate(&m, in.move);
        m = Times(m, Turn(in.move, in.turn, in.scale));
        m = Times(m, Rotation(in.axis, -in.angle));
        Translate(&m, in.move);
        Scale(&m, in.scale);
        sum += m.m[1][3];
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_TransformChainFloor_Peer)->Name("BM_TransformChainFloor/Peer");

// Scaled rotations with translations: invertible, some mirrored.
std::vector<GrMatrix> Affine() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<GrMatrix> out(MATRICES);
    for (GrMatrix& m : out) {
        // All twelve elements start between -4 and 4, and the diagonal is then raised to between 1
        // and 9. The nine of the 3 × 3 part are independent, so the matrices contain shear too and
        // are not limited to rotation and scale.
        for (auto& row : m.m)
            for (float& e : row)
                e = u(rng) * 4;
        m.m[0][0] += 5, m.m[1][1] += 5, m.m[2][2] += 5;
        // The elements are written directly, so the flags that describe them have to be set by
        // hand as well.
        m.flags = GR_MATRIX_ROTATION | GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE;
    }
    return out;
}

void BM_MatrixInvert_Vl(benchmark::State& state) {
    const std::vector<GrMatrix> source = Affine();
    std::vector<GrMatrix> work = source;
    for (auto _ : state) {
        for (unsigned i = 0; i < MATRICES; ++i) {
            // The inverse is made in place, so the input is copied back first; without that, every
            // second pass would invert an inverse. The copy is part of the measured time.
            work[i] = source[i];
            GrMatrixInvert(&work[i]);
        }
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * MATRICES);
}
BENCHMARK(BM_MatrixInvert_Vl)->Name("BM_MatrixInvert/Vl");

void BM_MatrixInvert_Peer(benchmark::State& state) {
    const std::vector<GrMatrix> source = Affine();
    std::vector<glm::mat4> in(MATRICES), out(MATRICES);
    // The last row is left unset here: glm::affineInverse takes it to be 0 0 0 1 and reads just
    // the upper three.
    for (unsigned i = 0; i < MATRICES; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                in[i][c][r] = source[i].m[r][c];  // glm is column-major
    for (auto _ : state) {
        for (unsigned i = 0; i < MATRICES; ++i)
            out[i] = glm::affineInverse(in[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * MATRICES);
}
BENCHMARK(BM_MatrixInvert_Peer)->Name("BM_MatrixInvert/Peer");

// A 90° frustum along +z, near 1, far 1000, planes left, bottom, right,
// top, far with normals out.
constexpr float H = 0.70710678f;
// A point is outside a plane when a * x + b * y + c * z + d is positive. For the right plane, (20,
// 0, 10) gives H * 10 = 7.07 and is outside, while (5, 0, 10) gives -3.54 and is inside.
constexpr float PLANES[5][4] = {{-H, 0, -H, 0}, {0, -H, -H, 0}, {H, 0, -H, 0}, {0, H, -H, 0}, {0, 0, 1, -1000}};
// FAR_DIST repeats the 1000 in the last row of PLANES, and NEAR_DIST gives PlainVisible its sixth
// plane. Change them together, or the two tests stop agreeing.
constexpr float NEAR_DIST = 1, FAR_DIST = 1000;

// The seed is fixed, so both cull benchmarks see the same boxes. Centres reach 1500 to the sides
// and 1600 in depth, past the far plane, and half sizes run from 0.5 to 20, so boxes fall inside,
// outside and across the planes.
std::vector<GrBound> Bounds() {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-1500, 1500), depth(2, 1600), ext(0.5f, 20);
    std::vector<GrBound> out(BOUNDS);
    for (GrBound& b : out) {
        // Braces evaluate their elements from left to right, which fixes the order of the random
        // draws.
        const Coord3f c = {pos(rng), pos(rng), depth(rng)};
        const Coord3f e = {ext(rng), ext(rng), ext(rng)};
        const Coord3f lo = c - e, hi = c + e;
        GrBoundSetBox(&b, &lo, &hi);
    }
    return out;
}

// The plain loop: a box is culled when its corner nearest the inside of any
// of six planes (the five above and the near plane) is outside.
bool PlainVisible(const GrBound& b) {
    static const float six[6][4] = {{PLANES[0][0], PLANES[0][1], PLANES[0][2], PLANES[0][3]},
                                    {PLANES[1][0], PLANES[1][1], PLANES[1][2], PLANES[1][3]},
                                    {PLANES[2][0], PLANES[2][1], PLANES[2][2], PLANES[2][3]},
                                    {PLANES[3][0], PLANES[3][1], PLANES[3][2], PLANES[3][3]},
                                    {PLANES[4][0], PLANES[4][1], PLANES[4][2], PLANES[4][3]},
                                    {0, 0, -1, NEAR_DIST}};
    for (const float* p : six) {
        // d is the signed distance of the centre and r the reach of the box along the normal, so d
        // - r is the least distance of any point in the box. On the right plane, a centre of (30,
        // 0, 10) has d = 14.14: half sizes of 5 give r = 7.07 and the box is culled, half sizes of
        // 12 give 16.97 and it stays. A box outside the frustum but not wholly beyond any one
        // plane counts as visible.
        const float d = p[0] * b.m_center.x + p[1] * b.m_center.y + p[2] * b.m_center.z + p[3];
        const float r = std::fabs(p[0]) * b.m_boxExtent.x + std::fabs(p[1]) * b.m_boxExtent.y +
                        std::fabs(p[2]) * b.m_boxExtent.z;
        if (d - r > 0)
            return false;
    }
    return true;
}

void BM_CullFrustum_Vl(benchmark::State& state) {
    const std::vector<GrBound> bounds = Bounds();
    unsigned same = 0, visible = 0;
    for (const GrBound& b : bounds) {
        // True means visible here, despite the name: the result is compared with PlainVisible and
        // counted as visible.
        const bool v = GrBoundCullFrustum(&b, PLANES, FAR_DIST - NEAR_DIST, nullptr);
        // Compared bound by bound, because equal totals could hide errors that cancel out.
        same += v == PlainVisible(b);
        visible += v;
    }
    if (same != BOUNDS) {
        state.SkipWithError("the two tests disagree on the visible set");
        return;
    }
    for (auto _ : state) {
        unsigned count = 0;
        for (const GrBound& b : bounds)
            count += GrBoundCullFrustum(&b, PLANES, FAR_DIST - NEAR_DIST, nullptr);
        benchmark::DoNotOptimize(count);
    }
    // The peer reports the same counter from PlainVisible, so the size of the visible set can be
    // read beside both times.
    state.counters["visible"] = visible;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BOUNDS);
}
BENCHMARK(BM_CullFrustum_Vl)->Name("BM_CullFrustum/Vl");

void BM_CullFrustum_Peer(benchmark::State& state) {
    const std::vector<GrBound> bounds = Bounds();
    unsigned visible = 0;
    for (const GrBound& b : bounds)
        visible += PlainVisible(b);
    for (auto _ : state) {
        unsigned count = 0;
        for (const GrBound& b : bounds)
            count += PlainVisible(b);
        benchmark::DoNotOptimize(count);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * BOUNDS);
}
BENCHMARK(BM_CullFrustum_Peer)->Name("BM_CullFrustum/Peer");

}  // namespace
