// A damaged font range file: indexed as the font loads it, and, when it is
// taken, every glyph decoded, measured, composited into a band and counted
// into a histogram, all of it within the file's bytes. The same bytes are
// also read as one bare coverage stream.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Gr/Fnt/FntBuiltin.h"
#include "Engine/Gr/Fnt/FntHash.h"
#include "Engine/Gr/Fnt/FntHist.h"
#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/Fnt/FntRle.h"
#include "fuzz/FuzzSeeds.h"

// Seeds: the built-in font's records, whole and as a few short ranges.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        uint32_t first = 0;
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        uint32_t em = 0;
        uint32_t lineHeight = 0;
        FntGetBuiltinFont(&first, &data, &size, &em, &lineHeight);
        seeds.Add(FuzzBytes(data, data + size));
        uint32_t offset = 0;
        for (int i = 0; i < 6 && offset < size; ++i) {
            const uint32_t start = offset;
            for (int n = 0; n < 3; ++n) {
                uint8_t flags = 0;
                uint32_t stream = 0;
                offset += FntGlyphRecordSize(data, size, offset, &flags, &stream);
            }
            seeds.Add(FuzzBytes(data + start, data + offset));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    // An exactly sized heap copy, so that reading one byte too far is caught.
    std::vector<uint8_t> copy(data, data + size);
    const uint8_t* bytes = copy.data();
    const uint32_t count = static_cast<uint32_t>(size);

    std::vector<uint8_t> pixels;
    uint32_t streamBytes = 0;
    if (FntRleValidate(bytes, count, 0, &streamBytes) && !FntRleDecode(bytes, bytes + count, &pixels))
        __builtin_trap();

    FntGlyphTable table;
    FntGlyphTableInit(&table);
    uint32_t termChar = 0;
    if (!FntRangeIndex(bytes, count, 0x21, 0x10000, 0, &table, &termChar))
        return 0;
    uint32_t counters[FNT_HIST_VALUES] = {};
    std::vector<uint8_t> band(64 * 64);
    uint16_t ch = 0;
    for (const FntGlyph* g = FntGlyphTableNext(&table, nullptr, &ch); g; g = FntGlyphTableNext(&table, g, &ch)) {
        FntGlyph glyph = *g;
        if (!FntRleDecode(bytes + glyph.streamOffset, bytes + count, &pixels))
            __builtin_trap();
        FntGlyphMeasure(&glyph, bytes, count, 3, 128, true);
        FntGlyphComposite(glyph, bytes, count, band.data(), 64, FntClip{0, 0, 64, 64});
        FntHistAdd(counters, bytes + glyph.streamOffset, bytes + count);
        FntGlyphHasSpacing(glyph, bytes);
    }
    return 0;
}
