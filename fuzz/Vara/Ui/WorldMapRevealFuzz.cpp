// The revealed-maps mask over arbitrary floors, map polygons and revealed
// sets: floor sizes of any value (zero, negative, non-finite, huge),
// polygons of any number of points anywhere (NaN, huge, degenerate), bits
// beyond the set, and updates with and without the set before. Nothing may
// reach an assertion; no more maps are filled than there are polygons, and
// the changed area is finite.
//
// Input: the floor's width and height (floats), then up to 16 polygons
// (a bit, a point count, the points), then the revealed bits of two sets.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRules.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace Ui::WorldMap;

void Check(unsigned filled, unsigned count, const ViewRect& changed) {
    if (filled > count || !std::isfinite(changed.x0) || !std::isfinite(changed.y0) || !std::isfinite(changed.x1) ||
        !std::isfinite(changed.y1)) {
        std::fprintf(stderr, "filled %u of %u, changed %f %f %f %f\n", filled, count, double(changed.x0),
                     double(changed.y0), double(changed.x1), double(changed.y1));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A 16384 floor, one square map of bit 0, revealed, then not.
        seeds.Add({0, 0, 0x80, 0x46, 0, 0, 0x80, 0x46, 1, 0, 4, 0, 0, 0x80, 0x44, 0, 0, 0x80, 0x44, 0, 0, 0, 0x45,
                   0, 0, 0x80, 0x44, 0, 0, 0, 0x45, 0, 0, 0, 0x45, 0, 0, 0x80, 0x44, 0, 0, 0, 0x45, 1, 0});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x4000)
        return 0;
    CFuzzReader in(data, size);
    const Coord2f floorSize{in.Float(), in.Float()};
    const unsigned count = in.Byte() % 17;
    TArray<WorldMapMaskPolygon> polygons;
    polygons.SetCount(count);
    for (WorldMapMaskPolygon& polygon : polygons) {
        polygon.bit = in.Byte() % 40;
        const unsigned points = in.Byte() % 40;
        for (unsigned i = 0; i < points; ++i)
            polygon.points.Add({in.Float(), in.Float()});
    }
    TBitArray first, second;
    for (uint32_t bit = 0; bit < 40; bit += 8) {
        const uint8_t a = in.Byte(), b = in.Byte();
        for (uint32_t k = 0; k < 8; ++k) {
            if (a >> k & 1)
                first.Set(bit + k);
            if (b >> k & 1)
                second.Set(bit + k);
        }
    }
    WorldMapRevealMask mask;
    ViewRect changed{0, 0, 0, 0};
    Check(mask.Update(floorSize, polygons.Data(), count, first, nullptr, &changed), count, changed);
    Check(mask.Update(floorSize, polygons.Data(), count, second, &first, &changed), count, changed);
    Check(mask.Update(floorSize, polygons.Data(), count, first, &second, &changed), count, changed);
    return 0;
}
