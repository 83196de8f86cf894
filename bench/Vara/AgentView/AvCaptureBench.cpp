// The capture band's rebuild: a 64-corner polygon (every corner sharp
// enough to be rounded) turned into its outline and the two-pass ribbon
// mesh, as the capture-point view does whenever its centre moves. Against a
// plain copy of the polyline into a vertex array (floor: the least any band
// must do), and against the same rounding, ground rays and two passes
// written with std::vector (floor: what the band's shape forces).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Vara/AgentView/AvCapturePoint.h"
#include "Vara/AgentView/AvCollide.h"

using namespace AgentView;

namespace {

// Times one band rebuild in three ways over the same star polygon. BandOwn calls the view's two
// functions in turn, the outline of the first feeding the mesh of the second. BandCopyPeer only
// copies the corners. BandForcedPeer does the job by hand in three stages, each reading the
// finished array of the one before: rounded outline, ground heights with their box, then two
// ribbon passes.
constexpr unsigned CORNERS = 64;

// A star of 64 corners whose points turn by more than 45 degrees.
std::vector<Coord2f> Star() {
    std::vector<Coord2f> points(CORNERS);
    for (unsigned i = 0; i < CORNERS; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / CORNERS;
        // The alternating radii fold the edges back sharply: the path turns by about 163 degrees
        // at the 500 corners and 152 at the 300 ones.
        const float r = i % 2 ? 300.0f : 500.0f;
        points[i] = {r * std::cos(a), r * std::sin(a)};
    }
    return points;
}

void BandOwn(benchmark::State& state) {
    const std::vector<Coord2f> star = Star();
    // The shape is handed a pointer to the corners, so star has to outlive the loop.
    const AvCaptureShape shape{true, 0.0f, star.data(), CORNERS, {-200.0f, 200.0f}};
    TArray<Coord2f> outline;
    AvBandMesh mesh;
    for (auto _ : state) {
        AvCaptureOutline(shape, {0, 0}, &outline);
        AvBuildRibbonMesh(outline.Data(), outline.Count(), {0, 0, 0}, shape.heightRange, false, &mesh);
        benchmark::DoNotOptimize(mesh.vertices.Data());
    }
    state.counters["points"] = outline.Count();
}

void BandCopyPeer(benchmark::State& state) {
    const std::vector<Coord2f> star = Star();
    std::vector<AvBandVertex> vertices;
    for (auto _ : state) {
        // clear keeps the capacity, so once the first iteration has grown the array the later ones
        // time the copy without allocation.
        vertices.clear();
        for (const Coord2f& p : star)
            vertices.push_back({{p.x, p.y, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f});
        benchmark::DoNotOptimize(vertices.data());
    }
}

Coord2f Unit(float x, float y) {
    const float l2 = x * x + y * y;
    // Coinciding points have no direction; the zero vector avoids a division by zero.
    if (l2 < 1e-12f)
        return {0, 0};
    const float l = std::sqrt(l2);
    return {x / l, y / l};
}

void BandForcedPeer(benchmark::State& state) {
    const std::vector<Coord2f> star = Star();
    std::vector<Coord2f> outline;
    std::vector<Coord3f> positions;
    std::vector<AvBandVertex> vertices;
    std::vector<uint16_t> indices;
    IAvCollide* collide = AvCollide();
    for (auto _ : state) {
        outline.clear();
        const unsigned n = CORNERS;
        for (unsigned i = 0; i < n; ++i) {
            const Coord2f& prev = star[(i + n - 1) % n];
            const Coord2f& next = star[(i + 1) % n];
            const Coord2f a = Unit(star[i].x - prev.x, star[i].y - prev.y);
            const Coord2f c = Unit(star[i].x - next.x, star[i].y - next.y);
            // Both edges point towards the corner, so theta is the inner angle between them. The
            // clamp keeps a dot product that rounds just past 1 from making acos return NaN.
            const float theta = std::acos(std::fmax(-1.0f, std::fmin(1.0f, a.x * c.x + a.y * c.y)));
            const float turn = 3.14159265f - theta;
            if (turn <= 0.7853982f) {
                outline.push_back(star[i]);
                continue;
            }
            // m points outward along the bisector, and q lies one radius back from the corner, so
            // the arc around q touches the corner at angle 0.
            const Coord2f m = Unit((a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f);
            const float radius = turn * 25.0f / 3.14159265f;
            const Coord2f q{star[i].x - radius * m.x, star[i].y - radius * m.y};
            // One point per 18 degrees of turn, rounded: 163 degrees give 9 points and 152 give 8,
            // so the star's outline has 32 * 17 = 544 points. Turns under 45 degrees have left the
            // loop already, so k is not zero in the division below.
            const unsigned k = static_cast<unsigned>(turn / 0.31415927f + 0.5f);
            for (unsigned j = 0; j < k; ++j) {
                // The sweep starts at theta / 2 and stops one step short of -theta / 2, as j stays
                // below k.
                const float angle = theta / 2 - (static_cast<float>(j) / k) * theta;
                const float s = std::sin(angle), co = std::cos(angle);
                outline.push_back({q.x + radius * (m.x * co - m.y * s), q.y + radius * (m.x * s + m.y * co)});
            }
        }
        positions.clear();
        // The box starts at the origin, so it contains the centre as well as the outline.
        Coord3f boxMin{0, 0, 0}, boxMax{0, 0, 0};
        for (const Coord2f& p : outline) {
            AvRayHit hit;
            // A ray that hits nothing puts the point at the top of the height range.
            float z = collide->RayCast({p.x, p.y, -200}, {p.x, p.y, 200}, 0x7800, &hit) ? hit.point.z : 200.0f;
            z = std::fmin(std::fmax(z, -200.0f), 200.0f);
            positions.push_back({p.x, p.y, z});
            boxMin = {std::fmin(boxMin.x, p.x), std::fmin(boxMin.y, p.y), std::fmin(boxMin.z, z)};
            boxMax = {std::fmax(boxMax.x, p.x), std::fmax(boxMax.y, p.y), std::fmax(boxMax.z, z)};
        }
        benchmark::DoNotOptimize(boxMin);
        benchmark::DoNotOptimize(boxMax);
        vertices.clear();
        indices.clear();
        const unsigned count = static_cast<unsigned>(positions.size());
        // Both passes write the same positions and normals; only the sign of u differs. Each adds
        // 2 * 544 vertices, 2176 in total, which 16-bit indices can address.
        for (float sign : {1.0f, -1.0f}) {
            const unsigned base = static_cast<unsigned>(vertices.size());
            float u = 0;
            for (unsigned i = 0; i < count; ++i) {
                const Coord3f& before = positions[(i + count - 1) % count];
                const Coord3f& after = positions[(i + 1) % count];
                const Coord2f d = Unit(before.x - after.x, before.y - after.y);
                const Coord2f normal = Unit(d.y, -d.x);
                if (i) {
                    const float dx = positions[i].x - before.x, dy = positions[i].y - before.y;
                    // The sign alternates, so u swings back and forth instead of growing along the
                    // band: two steps of 10 units give 0.1 and then 0 again.
                    u += (i & 1 ? 1 : -1) * std::sqrt(dx * dx + dy * dy) * sign / 100;
                }
                const Coord3f& p = positions[i];
                vertices.push_back({{p.x, p.y, p.z + 25}, {normal.x, normal.y, 0}, u, 0});
                vertices.push_back({{p.x, p.y, p.z - 75}, {normal.x, normal.y, 0}, u, 1});
                // Each point closes the quad to the point before it. Point 0 has none, so v is set
                // one past the pass's last pair and w to its first: with 544 points the first pass
                // joins vertices 1086 and 1087 to 0 and 1.
                const unsigned v = base + 2 * (i ? i : count);
                const unsigned w = i ? v : base;
                for (unsigned index : {v - 2, w, v - 1, w, w + 1, v - 1})
                    indices.push_back(static_cast<uint16_t>(index));
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}

}  // namespace

BENCHMARK(BandOwn)->Name("AgentView/CaptureBand64Copy/Vl");
BENCHMARK(BandCopyPeer)->Name("AgentView/CaptureBand64Copy/Peer");
// BandOwn is registered again under the second name so that each floor has its own pair.
BENCHMARK(BandOwn)->Name("AgentView/CaptureBand64Forced/Vl");
BENCHMARK(BandForcedPeer)->Name("AgentView/CaptureBand64Forced/Peer");
