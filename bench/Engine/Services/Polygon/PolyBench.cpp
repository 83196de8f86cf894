// Region masks as the world map builds them: 64 star-shaped regions of 24
// vertices each filled into a 1024 x 1024 mask, one flush per region, against
// Cairo filling the same outlines into a one-bit surface (no antialiasing,
// even-odd); and the winding number of 4096 points against one region
// against Clipper's PointInPolygon.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Engine/Services/Polygon/PolyRaster.h"
#include "Engine/Services/Polygon/Polygon.h"

#if VL_HAVE_CAIRO
#include <cairo.h>
#endif
#if VL_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

constexpr unsigned MASK_SIZE = 1024;
constexpr unsigned REGIONS = 64;
// MakeRegions places these vertices at equal angles, 15 degrees apart for 24, so changing the
// count changes the edges both fills process and the cost of each winding test.
constexpr unsigned VERTICES = 24;

// Builds the outlines from a fixed seed, so the shapes are the same on each run. The order of the
// next() calls matters: a centre takes two draws and each vertex one, so an added or moved draw
// changes the shapes after it.
std::vector<std::vector<PolyRasterPoint>> MakeRegions() {
    std::vector<std::vector<PolyRasterPoint>> regions;
    uint32_t seed = 12345;
    // A linear congruential step that relies on uint32_t wrapping modulo 2^32. The shift drops the
    // low eight bits, which repeat with short periods and would show up in the small remainders
    // taken below.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (unsigned r = 0; r < REGIONS; ++r) {
        const float cx = static_cast<float>(next() % MASK_SIZE), cy = static_cast<float>(next() % MASK_SIZE);
        std::vector<PolyRasterPoint> outline;
        for (unsigned v = 0; v < VERTICES; ++v) {
            const float angle = 6.2831853f * static_cast<float>(v) / VERTICES;
            // The radius runs from 40 to 159 while the angle only increases, which gives a jagged
            // star around its centre. A centre may lie at the mask's edge, so coordinates can be
            // negative or above 1023: a centre x of 10 with radius 100 at angle pi gives about
            // -90.
            const float radius = 40.0f + static_cast<float>(next() % 120);
            outline.push_back({static_cast<int32_t>(cx + radius * std::cos(angle)),
                               static_cast<int32_t>(cy + radius * std::sin(angle))});
        }
        regions.push_back(outline);
    }
    return regions;
}

// Built on the first call and then shared, so the fills and the winding tests work on the same
// outlines.
const std::vector<std::vector<PolyRasterPoint>>& Regions() {
    static const std::vector<std::vector<PolyRasterPoint>> regions = MakeRegions();
    return regions;
}

void RasterOwn(benchmark::State& state) {
    CPolyRasterizer raster;
    raster.Create(MASK_SIZE, MASK_SIZE);
    for (auto _ : state) {
        raster.Clear();
        for (const auto& outline : Regions()) {
            // The modulo closes the outline: with 24 vertices the last edge runs from vertex 23
            // back to vertex 0.
            for (size_t i = 0; i < outline.size(); ++i)
                raster.AddEdge(outline[i], outline[(i + 1) % outline.size()]);
            raster.Flush();
        }
        // Reading one word of the mask gives the fill a result the compiler has to keep.
        benchmark::DoNotOptimize(raster.BlockWord(64, 64));
    }
}

#if VL_HAVE_CAIRO
void RasterCairo(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, MASK_SIZE, MASK_SIZE);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (auto _ : state) {
        // The clear operator makes the paint erase the last iteration's mask. The operator must go
        // back to OVER before the fills, which would otherwise erase too.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (const auto& outline : Regions()) {
            cairo_move_to(cr, outline[0].x, outline[0].y);
            for (size_t i = 1; i < outline.size(); ++i)
                cairo_line_to(cr, outline[i].x, outline[i].y);
            cairo_close_path(cr);
            // Filling also empties the context's current path, so the next region starts fresh and
            // does not combine with this one under the even-odd rule.
            cairo_fill(cr);
        }
        // Cairo requires a flush before the surface's pixels are read directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[64]);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
#endif

// A 64 x 64 grid with a step of 16 covers 0 to 1008 on both axes. The coordinates are whole
// numbers, so the cast to Clipper's integers loses nothing.
std::vector<PolyPoint2> QueryPoints() {
    std::vector<PolyPoint2> points;
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x)
            points.push_back({static_cast<float>(x * 16), static_cast<float>(y * 16)});
    return points;
}

void WindingOwn(benchmark::State& state) {
    std::vector<PolyPoint2> polygon;
    for (const PolyRasterPoint& p : Regions()[0])
        polygon.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    const std::vector<PolyPoint2> points = QueryPoints();
    for (auto _ : state) {
        int inside = 0;
        // Any non-zero winding counts as inside, whichever way the outline turns.
        for (const PolyPoint2& p : points)
            inside += PolygonWindingNumber(p, polygon.data(), static_cast<unsigned>(polygon.size())) != 0;
        benchmark::DoNotOptimize(inside);
    }
}

#if VL_HAVE_CLIPPER
void WindingClipper(benchmark::State& state) {
    ClipperLib::Path polygon;
    for (const PolyRasterPoint& p : Regions()[0])
        polygon.push_back(ClipperLib::IntPoint(p.x, p.y));
    const std::vector<PolyPoint2> points = QueryPoints();
    for (auto _ : state) {
        int inside = 0;
        // PointInPolygon returns 0 outside, 1 inside and -1 on the boundary, so this test counts
        // boundary points as inside.
        for (const PolyPoint2& p : points)
            inside += ClipperLib::PointInPolygon(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(p.x),
                                                                      static_cast<ClipperLib::cInt>(p.y)),
                                                 polygon) != 0;
        benchmark::DoNotOptimize(inside);
    }
}
#endif

}  // namespace

BENCHMARK(RasterOwn)->Name("Polygon/RegionMasks1024/Vl");
#if VL_HAVE_CAIRO
BENCHMARK(RasterCairo)->Name("Polygon/RegionMasks1024/Peer");
#endif
BENCHMARK(WindingOwn)->Name("Polygon/WindingNumber4096Points/Vl");
#if VL_HAVE_CLIPPER
BENCHMARK(WindingClipper)->Name("Polygon/WindingNumber4096Points/Peer");
#endif
