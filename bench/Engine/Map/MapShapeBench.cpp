// Zone weights: 4096 points against ten extruded polygons of 24-point star
// outlines through CMapShape::Contains, against the loop a user would write
// for the inside test alone: an even-odd point-in-polygon walk over the same
// outlines. The floor pair does what the weight forces, written plainly: a
// bounding-box reject, the inside test and the nearest edge distance of every
// inside point. Both sides of each
// pair sum the weights (inside counts as 1 for the plain loop).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "Engine/Map/Shape/MapShape.h"

namespace {

// Compares zone weights from the shape class with two plain loops over the same outlines. A shared
// world, built once on first use, keeps shapes, outlines and bounding rectangles under the same
// index, along with one list of query points. Every benchmark visits each point against each shape
// and sums the results, so a point inside two overlapping stars counts twice.
constexpr unsigned SHAPES = 10;
constexpr unsigned POINTS = 24;
constexpr unsigned QUERIES = 4096;

struct CShapeWorld {
    std::vector<std::vector<Coord2f>> outlines;
    // Stored as min x, min y, max x, max y.
    std::vector<std::array<float, 4>> rects;
    std::vector<CMapShapeExtrudedPolygon*> shapes;
    std::vector<Coord3f> queries;

    CShapeWorld() {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const float z[2] = {0, 1000};
        for (unsigned s = 0; s < SHAPES; ++s) {
            // Star centres form a grid of five columns and two rows, 2000 apart; s = 7 lands at
            // (4000, 2000).
            const float cx = 2000.0f * static_cast<float>(s % 5), cy = 2000.0f * static_cast<float>(s / 5);
            std::vector<Coord2f> outline;
            for (unsigned i = 0; i < POINTS; ++i) {
                const float a = 6.2831853f * static_cast<float>(i) / POINTS;
                // Odd points sit at 600 and even ones at 1000 to 1200, which makes the outline
                // concave.
                const float r = i % 2 ? 600.0f : 1000.0f + 200.0f * unit(random);
                outline.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            shapes.push_back(new CMapShapeExtrudedPolygon(outline.data(), POINTS, 150, 100, z));
            std::array<float, 4> rect = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (const Coord2f& q : outline)
                rect = {std::min(rect[0], q.x), std::min(rect[1], q.y), std::max(rect[2], q.x), std::max(rect[3], q.y)};
            rects.push_back(rect);
            // Moving a vector hands over its buffer, so the pointer given to the shape above still
            // refers to live points.
            outlines.push_back(std::move(outline));
        }
        // The x range -1200 to 9200 and y range -1200 to 3200 are the grid of centres widened by
        // the largest star radius.
        for (unsigned i = 0; i < QUERIES; ++i)
            queries.push_back({-1200 + 10400 * unit(random), -1200 + 4400 * unit(random), 1000 * unit(random)});
    }
    ~CShapeWorld() {
        for (auto* shape : shapes)
            delete shape;
    }
};

const CShapeWorld& World() {
    static const CShapeWorld world;
    return world;
}

// Counts edges crossed to the right of the point; an odd count means inside. j starts at the last
// point, so the closing edge is included. The strict comparison on both ends counts a shared
// vertex once and skips horizontal edges, which would otherwise divide by zero.
bool EvenOdd(const std::vector<Coord2f>& poly, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            inside = !inside;
    return inside;
}

void Weights_Vl(benchmark::State& state) {
    const CShapeWorld& world = World();
    for (auto _ : state) {
        float sum = 0;
        for (const Coord3f& p : world.queries)
            for (const CMapShape* shape : world.shapes) {
                // Left unset, since it is read only after Contains returns true.
                float w;
                if (shape->Contains(p, &w))
                    sum += w;
            }
        benchmark::DoNotOptimize(sum);
    }
}

void Weights_Peer(benchmark::State& state) {
    const CShapeWorld& world = World();
    for (auto _ : state) {
        float sum = 0;
        for (const Coord3f& p : world.queries)
            for (const auto& outline : world.outlines)
                if (p.z >= 0 && p.z <= 1000 && EvenOdd(outline, p.x, p.y))
                    sum += 1;
        benchmark::DoNotOptimize(sum);
    }
}

void WeightsFloor_Peer(benchmark::State& state) {
    const CShapeWorld& world = World();
    for (auto _ : state) {
        float sum = 0;
        for (const Coord3f& p : world.queries)
            for (size_t s = 0; s < SHAPES; ++s) {
                const auto& outline = world.outlines[s];
                const auto& r = world.rects[s];
                // The cheap height and rectangle tests come first, so most of the outside points
                // avoid the 24-edge walk.
                if (p.z < 0 || p.z > 1000 || p.x < r[0] || p.x > r[2] || p.y < r[1] || p.y > r[3] ||
                    !EvenOdd(outline, p.x, p.y))
                    continue;
                float e2 = FLT_MAX;
                for (size_t i = 0; i < outline.size(); ++i)
                    e2 = std::min(e2, PointSegmentDistanceSquared2D({p.x, p.y}, outline[i],
                                                                    outline[(i + 1) % outline.size()]));
                const float dz = std::min(1000 - p.z, p.z);
                // The edge term is a ratio of squares, which needs no square root. A point 75 from
                // the edge gets 0.25; at z = 980 the nearer cap is 20 away and gives 0.2, so the
                // weight is 0.2.
                sum += std::min(std::min(e2 / (150.0f * 150.0f), 1.0f), std::min(dz / 100, 1.0f));
            }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(Weights_Vl)->Name("MapShape/Weights/Vl");
BENCHMARK(Weights_Peer)->Name("MapShape/Weights/Peer");
// The same function is registered again so that each peer has a partner under its own name.
BENCHMARK(Weights_Vl)->Name("MapShape/WeightsVsFloor/Vl");
BENCHMARK(WeightsFloor_Peer)->Name("MapShape/WeightsVsFloor/Peer");
