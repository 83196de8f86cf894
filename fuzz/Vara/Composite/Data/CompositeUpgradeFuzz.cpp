// Arbitrary bytes as a composite data file in any layout of its chunk: the
// upgrade either brings it to the current layout, whose lookups then answer
// from inside the chunk, or the load fails; a loaded file holds the current
// layout whatever it started as.

#include <cstddef>
#include <cstdint>

#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsUpgrade.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Composite/Data/CpsOldImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // One file per layout that an upgrade step starts from, and the first.
        for (const unsigned version : {0u, 3u, 10u, 12u, 15u, 16u, 17u}) {
            TArray<uint8_t> bytes;
            cps_old_image::CImage(version).Write(&bytes, version);
            seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000 || !CompositeDataLoadImage(data, static_cast<uint32_t>(size)))
        return 0;
    volatile uint64_t sink = 0;
    for (unsigned r = 0; r < CompositeGetRaceCount(); ++r) {
        const Token64 race = CompositeGetRaceToken(r);
        if (!race.IsValid())
            continue;
        const PackCompositeRaceDataV18* entry = CompositeFindRaceData(race);
        if (!entry)
            continue;
        const PackCompositeRaceDataV18 copy = *entry;
        for (uint32_t c = 0; c < copy.fileDataCount; ++c) {
            const PackCompositeFileDataV18 file = copy.fileData[c];
            sink = sink + file.meshBase + file.maskDye[3] + file.type + file.blitRectIndex;
        }
        for (uint32_t v = 0; v < copy.variantCount; ++v) {
            const PackCompositeVariantV18 variant = copy.variants[v];
            sink = sink + variant.boneScaleIndex + variant.componentCount;
        }
        for (uint32_t s = 0; s < copy.skinStyleCount; ++s) {
            const PackCompositeSkinStyleV18 style = copy.skinStyles[s];
            sink = sink + style.chest;
        }
        for (uint32_t a = 0; a < copy.animOverrideCount; ++a) {
            const PackCompositeAnimOverrideV18 animation = copy.animOverrides[a];
            sink = sink + animation.filepath;
        }
        for (unsigned p = 1; p <= CompositeGetSkinPatternCount(race); ++p) {
            if (const PackCompositeSkinPatternV18* pattern = CompositeGetSkinPattern(p, race))
                sink = sink + pattern->ears;
        }
    }
    for (unsigned s = 0; s < CompositeGetBlitRectSetCount(); ++s) {
        if (const PackCompositeBlitRectSetV18* set = CompositeGetBlitRectSet(s)) {
            const PackCompositeBlitRectSetV18 copy = *set;
            for (uint32_t i = 0; i < copy.rectIndexCount; ++i)
                sink = sink + copy.rectIndex[i];
        }
    }
    CompositeDataUnload();
    return 0;
}
