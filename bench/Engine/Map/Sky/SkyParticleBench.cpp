// A particle field's vertex data, 16,384 clustered particles built from
// their seed through SkyParticlesBuildVertices, against the loop a user
// would write with the standard library's generator of the same kind
// (std::minstd_rand0): the same draws a particle, the same wrap of the
// cluster pull and the same 40-byte vertices and 16-bit indices.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Engine/Map/Sky/SkyParticles.h"

namespace {

// Fills a particle field's vertex and index arrays twice over, once through the engine's builder
// and once in a plain loop, both from the description returned by Field(). In the plain loop a
// reseeded generator first places the cluster centres, then draws each particle in turn and
// expands it into four vertices and six indices. The count is the largest that 16-bit indices
// allow: 16384 * 4 = 65536 vertices, the last numbered 65535.
constexpr uint32_t PARTICLES = 16384;
constexpr unsigned CENTRES = 8;

EnvParticleFieldDesc Field() {
    EnvParticleFieldDesc f = {};
    f.particleCount = PARTICLES;
    f.seed = 99;
    f.clusterCount = CENTRES;
    f.clustering[0] = 0.2f, f.clustering[1] = 0.8f;
    f.opacity[0] = 0.1f, f.opacity[1] = 1;
    f.scaleX[0] = 1, f.scaleX[1] = 3;
    f.scaleY[0] = 1, f.scaleY[1] = 3;
    f.rotation[1] = 6.28f;
    f.angle[1] = 1;
    // The 4 x 4 frames are the 16 that the plain loop draws from.
    f.texColumns = f.texRows = 4;
    f.flags = 0x20 | 0x2;
    return f;
}

void Build_Vl(benchmark::State& state) {
    const EnvParticleFieldDesc field = Field();
    TArray<SkyParticleVertex> vertices;
    TArray<uint16_t> indices;
    for (auto _ : state) {
        SkyParticlesBuildVertices(field, &vertices, &indices);
        benchmark::DoNotOptimize(vertices.Data());
    }
}

void Build_Peer(benchmark::State& state) {
    const EnvParticleFieldDesc f = Field();
    std::vector<SkyParticleVertex> vertices;
    std::vector<uint16_t> indices;
    for (auto _ : state) {
        // Reseeded on every pass, so each iteration builds the same particles.
        std::minstd_rand0 random(f.seed);
        // Draws stay below 2^31, but the largest round up to it as floats, so the result can be
        // exactly 1.
        const auto unit = [&random] { return static_cast<float>(random()) * (1.0f / 2147483648.0f); };
        const auto over = [&unit](const float r[2]) { return unit() * (r[1] - r[0]) + r[0]; };
        float centres[CENTRES][3];
        for (auto& c : centres)
            for (float& v : c)
                v = unit();
        vertices.resize(PARTICLES * 4);
        indices.resize(PARTICLES * 6);
        for (uint32_t i = 0; i < PARTICLES; ++i) {
            float p[3] = {unit(), unit(), unit()};
            const float pull = over(f.clustering);
            // The centre draw happens only with a nonzero pull, so skipping it would shift every
            // later draw.
            if (pull != 0) {
                const float* q = centres[random() % CENTRES];
                for (unsigned a = 0; a < 3; ++a) {
                    float d = q[a] - p[a];
                    // Takes the shorter way round the unit cube. From 0.1 to a centre at 0.9, d
                    // turns from 0.8 into -0.2; a pull of 0.8 then gives -0.06, which the next
                    // step wraps to 0.94.
                    if (std::fabs(d) > 0.5f)
                        d = -(d / std::fabs(d)) * (1.0f - std::fabs(d));
                    p[a] += d * pull;
                    p[a] += p[a] < 0 ? 1.0f : p[a] > 1 ? -1.0f : 0.0f;
                }
            }
            SkyParticleVertex v = {};
            // The order of these draws decides which value each field receives, so moving a line
            // changes the particles.
            v.phase = static_cast<uint8_t>(random() % 255);
            v.opacity = static_cast<uint8_t>(over(f.opacity) * 255);
            v.height = over(f.scaleY);
            v.width = over(f.scaleX);
            v.rotation = over(f.rotation);
            v.angle = over(f.angle);
            v.frame = static_cast<float>(random() % 16);
            v.position[0] = p[0], v.position[1] = p[1], v.position[2] = p[2];
            for (unsigned c = 0; c < 4; ++c) {
                vertices[i * 4 + c] = v;
                vertices[i * 4 + c].cornerX = c >= 2 ? 255 : 0;
                vertices[i * 4 + c].cornerY = c % 2 ? 255 : 0;
                // The sign gives the x side and the size the y side: 0.25, 0.75, -0.25, -0.75.
                vertices[i * 4 + c].corner = c < 2 ? 0.25f + 0.5f * static_cast<float>(c) : -0.25f - 0.5f * static_cast<float>(c - 2);
            }
            const unsigned corners[6] = {0, 1, 2, 2, 1, 3};
            for (unsigned k = 0; k < 6; ++k)
                indices[i * 6 + k] = static_cast<uint16_t>(i * 4 + corners[k]);
        }
        benchmark::DoNotOptimize(vertices.data());
    }
}

}  // namespace

BENCHMARK(Build_Vl)->Name("SkyParticles/Build/Vl");
BENCHMARK(Build_Peer)->Name("SkyParticles/Build/Peer");
