// Arbitrary bytes as the composite data file: a file that loads answers
// every race-table lookup, variant, animation file, bone scale and region
// list from inside its own chunk.

#include <cstddef>
#include <cstdint>

#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

// Feeds a byte image to the composite data loader and, if it is accepted, asks the lookups about
// whatever the image holds. The seed is a small file of two races, built so that the names queried
// later, such as "guard", "facea" and "swim", are found in it. The loaded data is shared state
// behind the lookup functions, so each accepted input is queried and then unloaded before the
// next. Most queries only have to stay inside the chunk, while the region lists are also checked
// for their values.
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
        // Of the parts listed above only the beard gets a component, so the seed leads to lookups
        // that hit and lookups that miss. The variant below names the same component.
        builder.AddComponent(male, Token64("beardone"), 4);
        male.animOverrides.Add(PackCompositeAnimOverrideV18{Token64("swim").Bits(), 9});
        male.bodyBoneScaleFiles.Add(TString<char16_t>(u"Slim.bsc"));
        CompositeBoneScaleImage& scale = male.bodyBoneScales.New();
        CompositeBoneScaleRegionImage& region = scale.regions.New();
        region.name = Token64("torso").Bits();
        region.bones.Add(PackCompositeBoneScaleParamV18{Token64("spine").Bits(), 3, 1.2f, 0.8f, {}, {1, 1, 1}, {}});
        // The same scale, complete by now, also goes into the face list and the file's common
        // list, so each kind of bone scale lookup has data.
        male.faceBoneScales.Add(scale);
        builder.BoneScales().Add(scale);
        CompositeVariantImage& variant = male.variants.New();
        variant.record.token = Token64("guard").Bits();
        variant.components.Add(PackCompositeVariantComponentV18{Token64("beardone").Bits(), {}});
        CompositeBlitRectSetImage& set = builder.BlitRectSets().New();
        set.width = set.height = 1024;
        // Entries 0 to 17 make 18, one more than the 17 types asked for when the lists are built.
        for (uint8_t r = 0; r <= 17; ++r)
            set.rectIndex.Add(r);
        for (uint32_t r = 0; r < 17; ++r)
            set.rects.Add(PackCompositeRectV18{r * 60, r * 8, r * 60 + 70, r * 8 + 250});
        CompositeRaceImage& female = builder.AddRace(u"Vessk Female", Token64("vesskf"));
        // This race has no variants of its own, only the reference to the male race.
        female.variantRefRace = Token64("vesskm");
        TArray<uint8_t> bytes;
        builder.Write(&bytes);
        seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The size is bounded before it is narrowed to 32 bits. A refused image returns here with
    // nothing to unload.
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
        // Indices run to 3 whatever the race holds, so short lists are also asked past their end.
        // Faces and hair are asked for only when the race has some.
        for (unsigned i = 0; i < 4; ++i) {
            const Token64 parts[] = {CompositeGetBeard(i, race), CompositeGetEars(i, race),
                                     CompositeGetFaceCount(race) ? CompositeGetFace(i, race) : Token64(),
                                     CompositeGetHairCount(race) ? CompositeGetHair(i, race) : Token64()};
            for (const Token64 part : parts) {
                if (part.IsValid())
                    (void)CompositeFindComponent(false, race, part);
            }
            // CompositeUpgradeFuzz.cpp counts patterns from 1, so index 0 here asks for one
            // outside that range, and null is an accepted answer.
            if (const PackCompositeSkinPatternV18* pattern = CompositeGetSkinPattern(i, race))
                (void)pattern->ears;
        }
        (void)CompositeFindFace(race, Token64("facea"));
        (void)CompositeRaceCanComposite(race);
        (void)CompositeGetAnimFile(race, Token64("swim"));
        (void)CompositeGetAnimFile(race, Token64());
        (void)CompositeFindBodyBoneScaleFile(u"a/slim.bsc", race);
        TArray<CompositeBoneScaleRegion> regions;
        TArray<CompositeMorphWeight> weights;
        CompositeEvalBodyBoneScales(0, race, {}, &regions);
        CompositeEvalFaceBoneScales(1, race, {}, &regions);
        if (const PackCompositeVariantV18* variant = CompositeFindVariant(race, Token64("guard"))) {
            const PackCompositeVariantV18 copy = *variant;
            CompositeEvalBoneScale(copy.boneScaleIndex, &regions, &weights);
            // The count comes from the input, so at most 64 components are looked up to bound the
            // time. The | 1 keeps a zero name token from being passed on as zero.
            for (uint32_t c = 0; c < copy.componentCount && c < 64; ++c)
                (void)CompositeFindComponent(false, race, Token64(copy.components[c].nameToken | 1));
        }
    }
    // Every set's region lists stay inside its atlas, on the 4-pixel grid.
    for (unsigned index = 0; index < CompositeGetBlitRectSetCount() + 1; ++index) {
        const PackCompositeBlitRectSetV18* set = CompositeGetBlitRectSet(index);
        if (!set)
            continue;
        for (unsigned type = 0; type < 17; ++type) {
            CompositeRegionList list;
            // Odd types use the low resolution, and the atlas size below is taken with the same
            // flag, so rectangles and bounds are in the same scale.
            CompositeBuildRegionList(*set, type, 0xFFFFFFFFu, 0xFFFFFFFFu, true, type & 1, &list);
            const Coord2u atlas = CompositeAtlasSize(*set, type & 1);
            for (const ImgRect& rect : list) {
                // Or-ing the four edges tests them together: a single edge of 130 leaves a
                // remainder of 2 and traps. Empty rectangles trap as well.
                if (rect.x1 > atlas.x || rect.y1 > atlas.y || rect.x0 >= rect.x1 || rect.y0 >= rect.y1 ||
                    (rect.x0 | rect.y0 | rect.x1 | rect.y1) % 4)
                    __builtin_trap();
            }
        }
    }
    CompositeDataUnload();
    return 0;
}
