// Arbitrary bytes as the composite data file: a file that loads answers
// every race-table lookup from inside its own chunk.

#include <cstddef>
#include <cstdint>

#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        CCompositeDataBuilder builder;
        CompositeRaceImage& male = builder.AddRace(u"Vessk Male", Token64("vesskm"));
        male.beard.Add(Token64("beardone").Bits());
        male.faces.Add(Token64("facea").Bits());
        male.hairStyles.Add(Token64("hairshort").Bits());
        male.ears.Add(Token64("earsa").Bits());
        male.skinPatterns.Add(PackCompositeSkinPatternV18{1, 2, 3, 4, 5, 6});
        male.hairColorPalette = u"Vl2.Common.Color.Hair";
        builder.AddComponent(male, Token64("beardone"), 4);
        CompositeRaceImage& female = builder.AddRace(u"Vessk Female", Token64("vesskf"));
        female.variantRefRace = Token64("vesskm");
        TArray<uint8_t> bytes;
        builder.Write(&bytes);
        seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000 || !CompositeDataLoadImage(data, static_cast<uint32_t>(size)))
        return 0;
    char16_t text[64];
    for (unsigned r = 0; r < CompositeGetRaceCount(); ++r) {
        const Token64 race = CompositeGetRaceToken(r);
        if (!race.IsValid())
            continue;
        const PackCompositeRaceDataV18* entry = CompositeGetRaceData(race);
        CompositeCopyText(entry->name, text, 64);
        CompositeCopyText(CompositeGetHairColorPalette(race), text, 64);
        CompositeCopyText(CompositeGetEyeColorPalette(race), text, 64);
        CompositeCopyText(CompositeGetSkinColorPalette(race), text, 64);
        CompositeCopyText(CompositeGetSkinPatternPalette(race), text, 64);
        for (unsigned i = 0; i < 4; ++i) {
            const Token64 parts[] = {CompositeGetBeard(i, race), CompositeGetEars(i, race),
                                     CompositeGetFaceCount(race) ? CompositeGetFace(i, race) : Token64(),
                                     CompositeGetHairCount(race) ? CompositeGetHair(i, race) : Token64()};
            for (const Token64 part : parts) {
                if (part.IsValid())
                    (void)CompositeFindComponent(false, race, part);
            }
            if (const PackCompositeSkinPatternV18* pattern = CompositeGetSkinPattern(i, race))
                (void)pattern->ears;
        }
        (void)CompositeFindFace(race, Token64("facea"));
    }
    CompositeDataUnload();
    return 0;
}
