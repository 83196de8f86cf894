// The revealed-maps mask under arbitrary content and bits: up to sixteen
// map polygons of up to twelve points anywhere (non-finite, huge, off the
// floor), any floor size, and successive bit sets, each drawn against the
// one before. Nothing may reach an assertion, and the image is always the
// whole mask: every map whose bit is set fills its inside with 255 only.
//
// Input: the floor size, the polygons (count, then per polygon its point
// count and points), then bit words, one update per word.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRules.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using CReader = CFuzzReader;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A 1024 floor, one square map, its bit on, then off.
        seeds.Add({0, 0, 0x80, 0x44, 0, 0, 0x80, 0x44, 1, 4, 0, 0, 0xc8, 0x42, 0, 0, 0xc8, 0x42, 0, 0, 0x48, 0x43,
                   0, 0, 0xc8, 0x42, 0, 0, 0x48, 0x43, 0, 0, 0x48, 0x43, 0, 0, 0xc8, 0x42, 0, 0, 0x48, 0x43, 1, 0, 0, 0,
                   0, 0, 0, 0});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x4000)
        return 0;
    CReader in(data, size);
    const Coord2f floorSize{in.Float(), in.Float()};
    Ui::WorldMap::WorldMapMaskPolygon polygons[16];
    const unsigned count = in.Byte() % 17;
    for (unsigned i = 0; i < count; ++i) {
        polygons[i].bit = in.Byte() % 40;
        const unsigned points = in.Byte() % 13;
        for (unsigned k = 0; k < points; ++k)
            polygons[i].points.Add({in.Float(), in.Float()});
    }
    Ui::WorldMap::WorldMapRevealMask mask;
    TBitArray before;
    bool first = true;
    while (in.More()) {
        TBitArray bits;
        const uint32_t word = in.Word();
        for (unsigned b = 0; b < 32; ++b)
            if (word >> b & 1)
                bits.Set(b);
        Ui::WorldMap::ViewRect changed;
        mask.Update(floorSize, polygons, count, bits, first ? nullptr : &before, &changed);
        const TArray<uint8_t>& image = mask.GetImage();
        if (image.Count() && image.Count() != Ui::WorldMap::WorldMapRevealMask::SIZE * Ui::WorldMap::WorldMapRevealMask::SIZE)
            std::abort();
        for (uint8_t value : image)
            if (value != 0 && value != 255)
                std::abort();
        before = bits;
        first = false;
    }
    return 0;
}
