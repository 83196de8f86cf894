// Particle clouds against what a user would otherwise write:
// - one advance of 4,096 live particles (motion under acceleration, drag,
//   scale and spin rates, ageing, the world box) against the same update
//   on structure-of-arrays with xsimd batches;
// - the geometry output of 4,096 camera-facing particles (four vertices of
//   position, colour and one texture set, six indices each) against a
//   memcpy of as many bytes (the floor of writing them at all);
// - the back-to-front sort of 4,096 (key, particle) pairs against std::sort
//   with the same order.
// Every particle's quad needs its own rotation, colour and size, so the
// first two also have a floor pair: a plain loop over the particles as
// records doing only that work, inline and without options.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <xsimd/xsimd.hpp>

#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/Cloud/GrCloudMath.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/Scene/GrSortDepth.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Measures particle work on data that is seeded alike for both sides of a pair. MakeCloud writes
// particles straight into the storage of emitter 0, Records copies them out for the floor loops,
// and SoaParticles draws the same values into separate arrays. The advance loops carry their state
// from one iteration to the next, while the sorts start again from an unsorted copy. A cloud needs
// the platform and id startup before it is created, and ends with Release followed by
// GrCloudFlushReleased.
constexpr uint32_t PARTICLES = 4096;
constexpr float DT = 1.0f / 60;
// Shared by the cloud, the batch loop and the floor loop, so all three are set up with the same
// drag.
constexpr float DRAG = 0.2f;
// BM_CloudOutput_Floor writes this layout by hand as six 4-byte words: three for the position, one
// for the colour, two for the texture coordinates. A change here needs the same change there.
constexpr uint32_t FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET;

// A cloud of one emitter holding PARTICLES live particles that never die
// and never spawn more.
GrCloud* MakeCloud() {
    BenchPlatformStartup();
    GrIdStartup();
    GrCloud* cloud = GrCloudCreate({0, 0, -9.8f}, {0, 0, 0}, DRAG, FVF, 1);
    GrCloudEmitterData d;
    // Fields not set below stay zero.
    std::memset(&d, 0, sizeof d);
    d.spawnGroupSize = {1, 1};
    d.spawnPeriod = 1;
    d.lifetime = {PARTICLES, PARTICLES};
    d.alignmentType = GR_CLOUD_ALIGN_CAMERA;
    d.colorBegin[3] = d.colorEnd[3] = 1;
    d.texCoordRect[2] = d.texCoordRect[3] = 1;
    GrCloudAddEmitter(cloud, d);
    Matrix43 at;
    at.SetIdentity();
    GrCloudSetEmitterTransform(cloud, 0, at, GR_CLOUD_ACTIVE_SPAWN | GR_CLOUD_ACTIVE_DETAIL_HIGH);
    GrCloudData* data = GrCloudGetData(cloud);
    GrCloudEmitterRecord& emitter = data->emitters[0];
    // Set before the particles go in. The item counts of the benchmarks rely on the number of
    // particles staying at PARTICLES.
    emitter.advance->spawnProbability = 0;
    // SoaParticles repeats this seed and the order of the draws: position, velocity, then spin.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    for (uint32_t i = 0; i < PARTICLES; ++i) {
        GrCloudParticle p;
        std::memset(&p, 0, sizeof p);
        // The emitter stands at the identity, so the local and the world position start out equal.
        p.position = p.worldPosition = {u(rng) * 10, u(rng) * 10, u(rng) * 10};
        p.velocity = {u(rng), u(rng), u(rng) + 5};
        p.acceleration = {0, 0, -9.8f};
        p.scaleX = p.scaleY = 1;
        p.scaleRateX = p.scaleRateY = 0.01f;
        p.rotationSpeed = u(rng);
        // So large that subtracting DT is lost in float rounding: the remaining life stays exactly
        // 1e30 however many iterations run.
        p.lifetime = 1e30f;
        p.remainingLife = 1e30f;
        emitter.particles.Set(emitter.particleCount++, p);
    }
    // The particles were stored directly, so the cloud's total has to be brought in line with the
    // emitter's count by hand.
    data->particleTotal = PARTICLES;
    return cloud;
}

// The cloud's particles as plain records, which the floors loop over.
std::vector<GrCloudParticle> Records(GrCloud* cloud) {
    // The records are copies: what a floor loop does to them leaves the cloud as it was.
    const GrCloudEmitterRecord& emitter = GrCloudGetData(cloud)->emitters[0];
    std::vector<GrCloudParticle> records;
    for (uint32_t i = 0; i < emitter.particleCount; ++i)
        records.push_back(emitter.particles.Get(i));
    return records;
}

void BM_ParticleAdvance_Vl(benchmark::State& state) {
    GrCloud* cloud = MakeCloud();
    // The same cloud moves on by DT in every iteration, so its particles drift further as the run
    // goes on.
    for (auto _ : state)
        benchmark::DoNotOptimize(GrCloudAdvance(cloud, nullptr, DT, {0, 0, 0}, 0, 0, nullptr, nullptr, nullptr));
    state.SetItemsProcessed(state.iterations() * PARTICLES);
    cloud->Release();
    GrCloudFlushReleased();
}
BENCHMARK(BM_ParticleAdvance_Vl)->Name("BM_ParticleAdvance/Vl");

// One array per field, so that a batch can load the same field of neighbouring particles at once.
// The arrays not filled below stay at zero but are still loaded and computed with, as acceleration
// in x and y is.
struct SoaParticles {
    std::vector<float> px, py, pz, vx, vy, vz, ax, ay, az, sx, sy, rx, ry, rot, spin, life;
    SoaParticles() {
        for (std::vector<float>* v : {&px, &py, &pz, &vx, &vy, &vz, &ax, &ay, &az, &sx, &sy, &rx, &ry, &rot, &spin, &life})
            v->assign(PARTICLES, 0.0f);
        // Seed and draw order match MakeCloud, so particle i starts with the same position,
        // velocity and spin. An extra draw in only one of the two would shift every later value.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(-1, 1);
        for (uint32_t i = 0; i < PARTICLES; ++i) {
            px[i] = u(rng) * 10;
            py[i] = u(rng) * 10;
            pz[i] = u(rng) * 10;
            vx[i] = u(rng);
            vy[i] = u(rng);
            vz[i] = u(rng) + 5;
            az[i] = -9.8f;
            sx[i] = sy[i] = 1;
            rx[i] = ry[i] = 0.01f;
            spin[i] = u(rng);
            life[i] = 1e30f;
        }
    }
};

void BM_ParticleAdvance_Peer(benchmark::State& state) {
    using Batch = xsimd::batch<float>;
    // There is no loop for a remainder, so PARTICLES must be a multiple of W or the last load
    // would run past the arrays. With 8 lanes, 4096 particles take 512 steps.
    constexpr size_t W = Batch::size;
    SoaParticles s;
    // With DT = 1/60, half is about 0.000139 and keep is 1 - 0.2/60, about 0.9967.
    const Batch dt(DT), half(0.5f * DT * DT), keep(1.0f - DRAG * DT);
    for (auto _ : state) {
        Batch lo(1e30f), hi(-1e30f);
        for (size_t i = 0; i < PARTICLES; i += W) {
            // Steps one axis. The position must use the velocity from before this step, so both
            // are loaded first and the velocity is updated second. The new position is returned
            // for the box.
            auto move = [&](std::vector<float>& p, std::vector<float>& v, std::vector<float>& a) {
                Batch pb = Batch::load_unaligned(&p[i]), vb = Batch::load_unaligned(&v[i]);
                const Batch ab = Batch::load_unaligned(&a[i]);
                pb = pb + vb * dt + ab * half;
                vb = (vb + ab * dt) * keep;
                pb.store_unaligned(&p[i]);
                vb.store_unaligned(&v[i]);
                return pb;
            };
            const Batch x = move(s.px, s.vx, s.ax), y = move(s.py, s.vy, s.ay), z = move(s.pz, s.vz, s.az);
            const Batch sxb = Batch::load_unaligned(&s.sx[i]) + Batch::load_unaligned(&s.rx[i]) * dt;
            const Batch syb = Batch::load_unaligned(&s.sy[i]) + Batch::load_unaligned(&s.ry[i]) * dt;
            sxb.store_unaligned(&s.sx[i]);
            syb.store_unaligned(&s.sy[i]);
            (Batch::load_unaligned(&s.rot[i]) + Batch::load_unaligned(&s.spin[i]) * dt).store_unaligned(&s.rot[i]);
            (Batch::load_unaligned(&s.life[i]) - dt).store_unaligned(&s.life[i]);
            // The larger of the two scales pads the position in every direction.
            const Batch e = xsimd::max(sxb, syb);
            lo = xsimd::min(lo, xsimd::min(x - e, xsimd::min(y - e, z - e)));
            hi = xsimd::max(hi, xsimd::max(x + e, xsimd::max(y + e, z + e)));
        }
        // The bounds are not used otherwise, so without this the compiler could drop the work that
        // finds them.
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    state.SetItemsProcessed(state.iterations() * PARTICLES);
}
BENCHMARK(BM_ParticleAdvance_Peer)->Name("BM_ParticleAdvance/Peer");

// The same function runs again under a second name, so that it forms a pair with the floor loop as
// well as with the batch loop.
BENCHMARK(BM_ParticleAdvance_Vl)->Name("BM_ParticleAdvanceVsFloor/Vl");

// Ageing, motion under acceleration, drag (with its floor on the speed),
// scale and spin rates, the world copy and the world box, on the records.
void BM_ParticleAdvance_Floor(benchmark::State& state) {
    // Serves only as the source of the records; the timed loop never touches it.
    GrCloud* cloud = MakeCloud();
    std::vector<GrCloudParticle> particles = Records(cloud);
    const float half = 0.5f * DT * DT, keep = 1.0f - DRAG * DT;
    for (auto _ : state) {
        Coord3f lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
        // Runs from the last record to the first. Testing before the decrement ends the unsigned
        // count cleanly at zero and also handles an empty list.
        for (uint32_t i = static_cast<uint32_t>(particles.size()); i-- > 0;) {
            GrCloudParticle& p = particles[i];
            // Tested before anything moves, so a particle whose life ends in this step is neither
            // advanced nor counted in the box.
            if (p.remainingLife - DT <= 0)
                continue;
            p.position = p.position + p.velocity * DT + p.acceleration * half;
            p.velocity = p.velocity + p.acceleration * DT;
            // The dot product is keep times the squared speed, so drag stops at a speed of about
            // 0.01 (0.01 squared is 1e-4). Slower particles keep their velocity instead of
            // creeping towards zero.
            const Coord3f dragged = p.velocity * keep;
            if (MathDot(dragged, p.velocity) >= 1e-4f)
                p.velocity = dragged;
            p.scaleX += p.scaleRateX * DT;
            p.scaleY += p.scaleRateY * DT;
            p.rotation += p.rotationSpeed * DT;
            // Plain copies are enough because the emitter stands at the identity. They come after
            // the step so that they hold the new values.
            p.worldPosition = p.position;
            p.worldVelocity = p.velocity;
            const float e = p.scaleX > p.scaleY ? p.scaleX : p.scaleY;
            lo = {std::min(lo.x, p.position.x - e), std::min(lo.y, p.position.y - e), std::min(lo.z, p.position.z - e)};
            hi = {std::max(hi.x, p.position.x + e), std::max(hi.y, p.position.y + e), std::max(hi.z, p.position.z + e)};
            p.remainingLife -= DT;
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    state.SetItemsProcessed(state.iterations() * PARTICLES);
    cloud->Release();
    GrCloudFlushReleased();
}
BENCHMARK(BM_ParticleAdvance_Floor)->Name("BM_ParticleAdvanceVsFloor/Peer");

// Sizes and zeroes the buffers, then returns arguments that point into them and at the view and
// counter. The caller must keep all four alive and must not resize the vectors while the arguments
// are in use.
GrDynasetOutputArgs OutputArgs(std::vector<uint8_t>* vertices, std::vector<uint16_t>* indices, Matrix43* view,
                               uint32_t* transformed) {
    vertices->assign(size_t{PARTICLES} * 4 * GrFvfCalcStride(FVF), 0);
    indices->assign(size_t{PARTICLES} * 6, 0);
    view->SetIdentity();
    return GrDynasetOutputArgs{4 * PARTICLES, vertices->data(), FVF, 6 * PARTICLES, indices->data(), nullptr, 0,
                               nullptr, view, transformed, 0, nullptr, false};
}

void BM_CloudOutput_Vl(benchmark::State& state) {
    GrCloud* cloud = MakeCloud();
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    Matrix43 view;
    uint32_t transformed = 0;
    // Built once outside the loop: every iteration writes over the same buffers.
    const GrDynasetOutputArgs args = OutputArgs(&vertices, &indices, &view, &transformed);
    for (auto _ : state) {
        GrCloudAsDynaset(cloud)->Output(args);
        // Makes the compiler treat the written buffers as read, so that the stores have to happen.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(vertices.size() + 2 * indices.size()));
    cloud->Release();
    GrCloudFlushReleased();
}
BENCHMARK(BM_CloudOutput_Vl)->Name("BM_CloudOutput/Vl");

void BM_CloudOutput_Peer(benchmark::State& state) {
    // The 12 bytes are six 16-bit indices, so the total equals the vertex and index bytes of the
    // other output benchmarks. At 24 bytes a vertex that is 108 bytes per particle.
    const std::vector<uint8_t> source(size_t{PARTICLES} * (4 * GrFvfCalcStride(FVF) + 12), 1);
    std::vector<uint8_t> dest(source.size());
    for (auto _ : state) {
        std::memcpy(dest.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_CloudOutput_Peer)->Name("BM_CloudOutput/Peer");

BENCHMARK(BM_CloudOutput_Vl)->Name("BM_CloudOutputVsFloor/Vl");

// Each particle's quad facing the camera: its spin (sine and cosine), the
// axes back through the view, its size and colour by age, four vertices and
// six indices.
void BM_CloudOutput_Floor(benchmark::State& state) {
    GrCloud* cloud = MakeCloud();
    const std::vector<GrCloudParticle> particles = Records(cloud);
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    Matrix43 view;
    uint32_t transformed = 0;
    // Called to size the buffers and set the view; the returned arguments are not needed here. It
    // must come before the view is inverted below.
    OutputArgs(&vertices, &indices, &view, &transformed);
    Matrix43 inverse = view;
    inverse.Invert();
    const uint32_t begin = 0xFF000000, end = 0x00FFFFFF;
    for (auto _ : state) {
        float* at = reinterpret_cast<float*>(vertices.data());
        uint16_t* index = indices.data();
        for (uint32_t i = 0; i < particles.size(); ++i) {
            const GrCloudParticle& p = particles[i];
            // Age from 0 (new) to 1 (at its end). The records here keep their full life, so g is
            // 0, the size factor 1 and the colour equal to begin, yet the full calculation still
            // runs.
            const float g = 1.0f - std::clamp(p.remainingLife / p.lifetime, 0.0f, 1.0f);
            // Shrinks with the square of the life left: at half age the quad has a quarter of its
            // scale.
            const float size = (1.0f - g) * (1.0f - g);
            const float hx = p.scaleX * size, hy = p.scaleY * size;
            const float c = std::cos(p.rotation), s = std::sin(p.rotation);
            // a and b are the quad's half axes, at right angles and turned by the spin, then taken
            // from view space to world space.
            const Coord3f a = GrCloudTransformVector(inverse, Coord3f{c, s, 0} * hx);
            const Coord3f b = GrCloudTransformVector(inverse, Coord3f{-s, c, 0} * hy);
            const Coord3f& o = p.worldPosition;
            // The corners go round the quad, as U and V below do. Without spin they are upper
            // left, upper right, lower right and lower left in the view's x and y.
            const Coord3f corners[4] = {o - a + b, o + a + b, o + a - b, o - a - b};
            // The weights 256 - w and w add up to 256, so the shift by 8 divides by their sum. At
            // g = 0.5, w is 127 and the top byte becomes 255 * 129 >> 8 = 128.
            const uint32_t w = static_cast<uint32_t>(g * 255.0f);
            uint32_t color = 0;
            // Blends one byte at a time. A result cannot exceed 255, so no channel spills into the
            // next.
            for (unsigned shift = 0; shift < 32; shift += 8)
                color |= (((begin >> shift & 0xFF) * (256 - w) + (end >> shift & 0xFF) * w) >> 8) << shift;
            static constexpr float U[4] = {0, 1, 1, 0}, V[4] = {0, 0, 1, 1};
            for (unsigned k = 0; k < 4; ++k) {
                at[0] = corners[k].x;
                at[1] = corners[k].y;
                at[2] = corners[k].z;
                // Copies the colour's bits; assigning it to the float would convert the number
                // instead.
                std::memcpy(at + 3, &color, 4);
                at[4] = U[k];
                at[5] = V[k];
                at += 6;
            }
            // The last particle starts at vertex 16380 and ends at 16383, so 16-bit indices are
            // enough for this count.
            const uint16_t q = static_cast<uint16_t>(4 * i);
            // Two triangles share the diagonal between corners 1 and 3 and wind the same way.
            const uint16_t quad[6] = {q, static_cast<uint16_t>(q + 1), static_cast<uint16_t>(q + 3),
                                      static_cast<uint16_t>(q + 3), static_cast<uint16_t>(q + 1),
                                      static_cast<uint16_t>(q + 2)};
            std::memcpy(index, quad, sizeof quad);
            index += 6;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(vertices.size() + 2 * indices.size()));
    cloud->Release();
    GrCloudFlushReleased();
}
BENCHMARK(BM_CloudOutput_Floor)->Name("BM_CloudOutputVsFloor/Peer");

// A sort key with the number of its particle, so that the order can be traced back after sorting.
struct Pair {
    float key;
    uint32_t particle;
};

std::vector<Pair> Pairs() {
    // The fixed seed gives both sorts the same input.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-100, 100);
    std::vector<Pair> pairs(PARTICLES);
    for (uint32_t i = 0; i < PARTICLES; ++i)
        pairs[i] = {u(rng), i};
    return pairs;
}

void BM_BackToFrontSort_Vl(benchmark::State& state) {
    const std::vector<Pair> source = Pairs();
    std::vector<Pair> pairs;
    for (auto _ : state) {
        // Restores the unsorted order, as later iterations would otherwise sort sorted data. Both
        // sorts pay for this copy inside the timing.
        pairs = source;
        GrSortByKeyDescending(pairs.data(), PARTICLES, [](const Pair& pair) { return pair.key; });
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetItemsProcessed(state.iterations() * PARTICLES);
}
BENCHMARK(BM_BackToFrontSort_Vl)->Name("BM_BackToFrontSort/Vl");

void BM_BackToFrontSort_Peer(benchmark::State& state) {
    const std::vector<Pair> source = Pairs();
    std::vector<Pair> pairs;
    for (auto _ : state) {
        pairs = source;
        // Greater-than puts the largest key first. It must stay strict, since std::sort requires
        // that equal keys compare false both ways.
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key > b.key; });
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetItemsProcessed(state.iterations() * PARTICLES);
}
BENCHMARK(BM_BackToFrontSort_Peer)->Name("BM_BackToFrontSort/Peer");

}  // namespace
