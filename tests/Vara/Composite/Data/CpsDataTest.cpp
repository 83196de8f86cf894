// The composite data file written by the project's writer and read back:
// race tables, component lookups, head-part lists; the colour records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Searches the lines captured so far and needs a live CLogCapture. A test that looks for several
// texts in the same output keeps one Take result and searches that instead.
bool Logged(const char* text) {
    for (const std::string& line : CLogCapture::Take()) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

class CompositeData : public TestPlatformFixture {
protected:
    // Loaded composite data is global, so it is dropped after each test; otherwise the next one
    // could find the races of this one.
    void TearDown() override {
        CompositeDataUnload();
        TestPlatformFixture::TearDown();
    }

    // Two races: "vesskm" with its own lists and components, "vesskf" with
    // none of its own but "vesskm" as its reference race.
    static TArray<uint8_t> Image() {
        CCompositeDataBuilder builder;
        CompositeRaceImage& male = builder.AddRace(u"Vessk Male", Token64("vesskm"));
        // The order of these lists matters: the lookups by number are checked against it, with
        // "beardone" first and "faceb" second.
        for (const char* beard : {"beardone", "beardtwo", "beardthree"})
            male.beard.Add(Token64(beard).Bits());
        for (const char* face : {"facea", "faceb"})
            male.faces.Add(Token64(face).Bits());
        male.hairStyles.Add(Token64("hairshort").Bits());
        male.ears.Add(Token64("earsleft").Bits());
        male.ears.Add(Token64("earsright").Bits());
        // The two patterns share no value, so a single field is enough to tell which one a lookup
        // returned.
        male.skinPatterns.Add(PackCompositeSkinPatternV18{11, 12, 13, 14, 15, 16});
        male.skinPatterns.Add(PackCompositeSkinPatternV18{21, 22, 23, 24, 25, 26});
        male.hairColorPalette = u"Vl2.Common.Color.Hair";
        builder.AddComponent(male, Token64("beardtwo"), 4).dyeFlags = 0x24;
        builder.AddComponent(male, Token64("beardtwo03"), 4).dyeFlags = 0x3;
        builder.AddComponent(male, Token64("facea"), 5);
        // Each channel takes two bits, lowest first. 0b11100100 therefore gives channels 0 to 3
        // the modes 0, 1, 2 and 3, so a mixed-up channel cannot go unnoticed.
        builder.AddComponent(male, Token64("chesta"), 8).dyeFlags = 0b11100100;
        CompositeRaceImage& female = builder.AddRace(u"Vessk Female", Token64("vesskf"));
        female.variantRefRace = Token64("vesskm");
        TArray<uint8_t> bytes;
        // EXPECT is needed because the ASSERT macros return without a value, which does not
        // compile in a function that returns an array.
        EXPECT_TRUE(builder.Write(&bytes));
        return bytes;
    }
};

TEST_F(CompositeData, RaceTablesAndComponentsReadBack) {
    const TArray<uint8_t> bytes = Image();
    ASSERT_TRUE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    const Token64 male("vesskm"), female("vesskf");
    ASSERT_EQ(CompositeGetRaceCount(), 2u);
    EXPECT_EQ(CompositeGetRaceToken(1), female);

    const PackCompositeFileDataV18* beard = CompositeFindComponent(true, male, Token64("beardtwo"));
    ASSERT_NE(beard, nullptr);
    EXPECT_EQ(TestValue(beard->dyeFlags), 0x24u);
    // Numbers tell components apart.
    EXPECT_EQ(TestValue(CompositeFindComponent(false, male, Token64("beardtwo03"))->dyeFlags), 0x3u);
    // A race without its own components finds its reference race's.
    EXPECT_EQ(CompositeFindComponent(false, female, Token64("beardtwo")), beard);
    // The capture starts just before the lookup that is expected to fail.
    CLogCapture log;
    EXPECT_EQ(CompositeFindComponent(true, male, Token64("beardnone")), nullptr);
    EXPECT_TRUE(Logged("Failed to find composite token 'beardnone' for race 'vesskm'"));

    // Beards count from 1 and wrap; 0 is none.
    EXPECT_EQ(CompositeGetBeard(0, male), Token64());
    EXPECT_EQ(CompositeGetBeard(1, male), Token64("beardone"));
    // The entry is (number - 1) modulo the count: 4 gives 3 % 3 = 0, the first beard. For 0x10002
    // the low half is 2, hence the second; using all the bits would give the third.
    EXPECT_EQ(CompositeGetBeard(4, male), Token64("beardone"));
    EXPECT_EQ(CompositeGetBeard(0x10002, male), Token64("beardtwo"));  // the low 16 bits count
    EXPECT_EQ(CompositeGetBeard(1, female), Token64());                  // an empty list
    // Ears, faces and hair count from 0 and wrap by plain modulo: 3 % 2 = 1 is the right ear, 2 %
    // 2 = 0 the first face and 5 % 1 = 0 the only hair style.
    EXPECT_EQ(CompositeGetEars(3, male), Token64("earsright"));
    EXPECT_EQ(CompositeGetFace(2, male), Token64("facea"));
    EXPECT_EQ(CompositeGetHair(5, male), Token64("hairshort"));
    EXPECT_EQ(CompositeGetSkinPattern(0, male), nullptr);
    // Skin patterns count from 1 as beards do: (3 - 1) % 2 = 0 picks the first pattern, whereas
    // counting from 0 would pick the second.
    EXPECT_EQ(CompositeGetSkinPattern(3, male)->chest, 11u);
    // Searches ignore the token's number.
    EXPECT_EQ(CompositeFindBeard(male, Token64("beardthree03")), 2u);
    EXPECT_EQ(CompositeFindFace(male, Token64("faceb")), 1u);
    // A style that is not in the list also gives 0, so the result alone does not tell a missing
    // style from the first one.
    EXPECT_EQ(CompositeFindHair(male, Token64("hairlong")), 0u);
    EXPECT_EQ(CompositeGetBeardCount(male), 3u);
    // Only components are borrowed from the reference race; the count of skin patterns covers the
    // race's own list.
    EXPECT_EQ(CompositeGetSkinPatternCount(female), 0u);
    // Two bits of dye mode per channel, from the reference race too.
    for (unsigned channel = 0; channel < 4; ++channel)
        EXPECT_EQ(CompositeGetChannelMode(channel, female, Token64("chesta")), channel);

    char16_t palette[64];
    CompositeCopyText(CompositeGetHairColorPalette(male), palette, 64);
    EXPECT_EQ(std::u16string(palette), u"Vl2.Common.Color.Hair");
    // This race was given no eye palette, and the copy is then an empty, terminated string. The
    // buffer still held the hair palette, so the check shows that it is overwritten.
    CompositeCopyText(CompositeGetEyeColorPalette(male), palette, 64);
    EXPECT_EQ(palette[0], 0);
    // The size includes the terminator: a buffer of 4 takes three characters and the closing zero.
    CompositeCopyText(CompositeGetHairColorPalette(male), palette, 4);
    EXPECT_EQ(std::u16string(palette), u"Vl2");
}

TEST_F(CompositeData, FilesThatAreNotCompositeDataLeaveItUnloaded) {
    CLogCapture log;
    const uint8_t junk[64] = {1, 2, 3};
    EXPECT_FALSE(CompositeDataLoadImage(junk, sizeof junk));
    EXPECT_FALSE(CompositeDataLoadImage(nullptr, 0));
    // A chunk of a version the program does not know (older ones are
    // upgraded: CpsUpgradeTest.cpp).
    IPackFile* pack = PackFileCreateEmpty(COMPOSITE_FILE_TYPE);
    PackCompositeV18 root = {};
    // The contents are a valid version 18 root, and only the chunk is labelled 19, so the version
    // number is what the loader has to refuse.
    pack->WriteChunk(COMPOSITE_CHUNK, 19, PACK_COMPOSITE_V18, &root);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
    pack->Release();
    EXPECT_FALSE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    EXPECT_FALSE(CompositeDataIsLoaded());
    EXPECT_TRUE(Logged("Failed to read composite data file"));
    // Every truncation of a good file fails cleanly or loads.
    const TArray<uint8_t> good = Image();
    // Either result is accepted for a shortened file; what counts is that reading it does not
    // crash. A load that succeeds is undone at once, so each size starts with nothing loaded.
    for (unsigned size = 0; size < good.Count(); size += 7) {
        if (CompositeDataLoadImage(good.Data(), size))
            CompositeDataUnload();
    }
    // After all the failed attempts the complete file must still load, which shows that they left
    // no state behind to block it.
    EXPECT_TRUE(CompositeDataLoadImage(good.Data(), good.Count()));
}

// Variants, bone scales, animation files and blit rect sets: one race with
// its own, one with nothing but a reference to the first.
class CompositeDataTables : public CompositeData {
protected:
    // Rotation and translation each get one value on a different axis, so exchanged fields or axes
    // would show. The scale is the same on all three axes.
    static PackCompositeBoneScaleParamV18 Bone(const char* name, uint8_t flags, float min, float max, float scale) {
        PackCompositeBoneScaleParamV18 bone = {};
        bone.name = Token64(name).Bits();
        bone.flags = flags;
        bone.min = min;
        bone.max = max;
        bone.rotate[1] = 0.5f;
        bone.scale[0] = bone.scale[1] = bone.scale[2] = scale;
        bone.translate[2] = -2.0f;
        return bone;
    }
    // Builds a bone scale with a single region, whose value is the default used when a character
    // supplies none for that region.
    static CompositeBoneScaleImage Scale(const char* region, float value,
                                         std::initializer_list<PackCompositeBoneScaleParamV18> bones) {
        CompositeBoneScaleImage image;
        CompositeBoneScaleRegionImage& stored = image.regions.New();
        stored.name = Token64(region).Bits();
        stored.value = value;
        for (const PackCompositeBoneScaleParamV18& bone : bones)
            stored.bones.Add(bone);
        return image;
    }
    static TArray<uint8_t> Tables() {
        CCompositeDataBuilder builder;
        CompositeRaceImage& male = builder.AddRace(u"Vessk Male", Token64("vesskm"));
        // This file is the fallback for roles without an override. The overrides below are added
        // out of order on purpose of the lookup test, with a different number for each role.
        male.skeletonFile = 500;
        male.faces.Add(Token64("facea").Bits());
        male.hairStyles.Add(Token64("hairshort").Bits());
        male.animOverrides.Add(PackCompositeAnimOverrideV18{Token64("swim").Bits(), 503});
        male.animOverrides.Add(PackCompositeAnimOverrideV18{Token64("ride").Bits(), 502});
        male.animOverrides.Add(PackCompositeAnimOverrideV18{Token64("climb").Bits(), 501});
        // The two names differ in the case of their extension, so that a case-sensitive comparison
        // would fail on one of them.
        male.bodyBoneScaleFiles.Add(TString<char16_t>(u"Slim.bsc"));
        male.bodyBoneScaleFiles.Add(TString<char16_t>(u"Broad.BSC"));
        // The torso is body choice 0 and the arms are choice 1. The flags 0xFF have more bits than
        // are kept, so the reader's mask has something to cut.
        male.bodyBoneScales.Add(Scale("torso", 0.25f, {Bone("spine", 0xFF, 0.8f, 1.2f, 1.0f)}));
        male.bodyBoneScales.Add(Scale("arms", 0.5f, {Bone("uparm", 1, 0.5f, 1.5f, 2.0f), Bone("lowarm", 2, 0, 1, 3)}));
        male.faceBoneScales.Add(Scale("jaw", 0.1f, {Bone("jawbone", 0, 0, 1, 1)}));
        male.faceBoneScales.Add(Scale("nose", 0.2f, {Bone("nosebone", 0, 0, 1, 1)}));
        CompositeVariantImage& guard = male.variants.New();
        guard.record.token = Token64("guard").Bits();
        // This index points into the file-wide bone scales added through BoneScales() below, not
        // into the race's own body or face lists.
        guard.record.boneScaleIndex = 0;
        guard.record.skinIndex = 3;
        guard.record.skinColor = PackCompositeColorV18{1, 2, 3, 4, 5};
        guard.components.Add(PackCompositeVariantComponentV18{Token64("chesta").Bits(), {{9, 9, 9, 9, 9}}});
        CompositeVariantImage& broken = male.variants.New();
        broken.record.token = Token64("broken").Bits();
        broken.record.boneScaleIndex = 7;  // past the one root bone scale
        CompositeRaceImage& female = builder.AddRace(u"Vessk Female", Token64("vesskf"));
        female.variantRefRace = Token64("vesskm");
        CompositeRaceImage& bare = builder.AddRace(u"Bare", Token64("bare"));
        // One of the two lists a composite needs is filled, so the refusal of this race comes from
        // the missing hair styles alone.
        bare.faces.Add(Token64("facea").Bits());  // no hair styles

        CompositeBoneScaleImage root = Scale("height", 1.0f, {Bone("root", 3, 0.9f, 1.1f, 1.0f)});
        root.morphWeights.Add(PackCompositeMorphWeightV18{Token64("smile").Bits(), 0.75f});
        builder.BoneScales().Add(root);
        // Only the first size is acceptable. Each of the other two breaks a different rule, so
        // both checks are exercised.
        for (uint32_t size : {1024u, 2048u, 6u}) {
            CompositeBlitRectSetImage& set = builder.BlitRectSets().New();
            set.name = TString<char16_t>(u"Atlas");
            set.width = set.height = size;
            set.rectIndex.Add(0);
            set.rectIndex.Add(1);
            set.rects.Add(PackCompositeRectV18{0, 0, 64, 64});
        }
        TArray<uint8_t> bytes;
        EXPECT_TRUE(builder.Write(&bytes));
        return bytes;
    }
};

TEST_F(CompositeDataTables, VariantsAnimationFilesAndBoneScaleFiles) {
    const TArray<uint8_t> bytes = Tables();
    ASSERT_TRUE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    const Token64 male("vesskm"), female("vesskf");
    const PackCompositeVariantV18* guard = CompositeFindVariant(male, Token64("guard"));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(TestValue(guard->skinIndex), 3u);
    EXPECT_EQ(TestValue(guard->skinColor.lightness), 5);
    ASSERT_EQ(TestValue(guard->componentCount), 1u);
    EXPECT_EQ(TestValue(guard->components[0].color[0].hue), 9);
    EXPECT_EQ(CompositeFindVariant(female, Token64("guard")), nullptr);  // variants are the race's own
    EXPECT_EQ(CompositeFindVariant(male, Token64("archer")), nullptr);

    // Overrides by role (written sorted), else the skeleton, else the reference race's.
    EXPECT_EQ(CompositeGetAnimFile(male, Token64("climb")), 501u);
    EXPECT_EQ(CompositeGetAnimFile(male, Token64("ride")), 502u);
    EXPECT_EQ(CompositeGetAnimFile(male, Token64("swim")), 503u);
    EXPECT_EQ(CompositeGetAnimFile(male, Token64("fly")), 500u);
    EXPECT_EQ(CompositeGetAnimFile(male, Token64()), 500u);
    // The female race has neither an override nor a skeleton file, so the role is looked up again
    // in its reference race. "bare" has no reference to turn to and gives 0.
    EXPECT_EQ(CompositeGetAnimFile(female, Token64("ride")), 502u);
    EXPECT_EQ(CompositeGetAnimFile(Token64("bare"), Token64()), 0u);

    // The folder part and the case are ignored, but the extension must be there. The result is the
    // position in the race's list, here 1 for "Broad.BSC", and -1 when nothing matches.
    EXPECT_EQ(CompositeFindBodyBoneScaleFile(u"Art/Bones/broad.bsc", male), 1);
    EXPECT_EQ(CompositeFindBodyBoneScaleFile(u"SLIM.BSC", male), 0);
    EXPECT_EQ(CompositeFindBodyBoneScaleFile(u"Slim", male), -1);
    EXPECT_EQ(CompositeFindBodyBoneScaleFile(u"", male), -1);
    EXPECT_EQ(CompositeFindBodyBoneScaleFile(nullptr, male), -1);
}

TEST_F(CompositeDataTables, BoneScalesEvaluateToTheirRegions) {
    const TArray<uint8_t> bytes = Tables();
    ASSERT_TRUE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    const Token64 male("vesskm");
    // The chosen scale has no "legs" region, so that parameter must be ignored and not create a
    // region of its own.
    const CompositeBoneScaleParam given[] = {{Token64("arms").Bits(), 0.9f}, {Token64("legs").Bits(), 0.1f}};
    TArray<CompositeBoneScaleRegion> regions;
    CompositeEvalBodyBoneScales(1, male, {given, 2}, &regions);
    ASSERT_EQ(regions.Count(), 1u);
    EXPECT_FLOAT_EQ(regions[0].value, 0.9f);  // the character's value over the default 0.5
    ASSERT_EQ(regions[0].bones.Count(), 2u);
    EXPECT_EQ(regions[0].bones[0].name, Token64("uparm").Bits());
    EXPECT_EQ(regions[0].bones[0].flags, 1u);
    EXPECT_EQ(regions[0].bones[1].flags, 2u);
    EXPECT_FLOAT_EQ(regions[0].bones[0].scale[2], 2.0f);
    EXPECT_FLOAT_EQ(regions[0].bones[0].rotate[1], 0.5f);
    EXPECT_FLOAT_EQ(regions[0].bones[0].translate[2], -2.0f);
    // Ranges run parallel to the bones: entry 0 holds the limits of "uparm", 0.5 to 1.5.
    EXPECT_FLOAT_EQ(regions[0].ranges[0].min, 0.5f);
    EXPECT_FLOAT_EQ(regions[0].ranges[0].max, 1.5f);
    // Past the race's choices: nothing; the default value without a parameter; flags cut to two bits.
    CompositeEvalBodyBoneScales(2, male, {}, &regions);
    EXPECT_EQ(regions.Count(), 1u);
    // Evaluation appends to the array, so the torso becomes region 1 behind the arms. Its flags
    // arrive as 0xFF & 3 = 3.
    CompositeEvalBodyBoneScales(0, male, {}, &regions);
    ASSERT_EQ(regions.Count(), 2u);
    EXPECT_FLOAT_EQ(regions[1].value, 0.25f);
    EXPECT_EQ(regions[1].bones[0].flags, 3u);
    // Faces wrap over the race's entries.
    regions.SetCount(0);
    // 3 % 2 = 1 selects the nose. The female race has no face scales and does not borrow any, so
    // the second call adds nothing.
    CompositeEvalFaceBoneScales(3, male, {}, &regions);
    ASSERT_EQ(regions.Count(), 1u);
    EXPECT_EQ(regions[0].bones[0].name, Token64("nosebone").Bits());
    CompositeEvalFaceBoneScales(3, Token64("vesskf"), {}, &regions);
    EXPECT_EQ(regions.Count(), 1u);

    // A variant's root bone scale with its morph weights; an index past the table gives none.
    regions.SetCount(0);
    TArray<CompositeMorphWeight> weights;
    const PackCompositeVariantV18* guard = CompositeFindVariant(male, Token64("guard"));
    EXPECT_TRUE(CompositeEvalBoneScale(TestValue(guard->boneScaleIndex), &regions, &weights));
    ASSERT_EQ(weights.Count(), 1u);
    EXPECT_FLOAT_EQ(weights[0].value, 0.75f);
    EXPECT_FLOAT_EQ(regions[0].value, 1.0f);
    CLogCapture log;
    const PackCompositeVariantV18* broken = CompositeFindVariant(male, Token64("broken"));
    // Both failures must leave the regions and weights of the earlier success as they were, which
    // the counts of 1 confirm.
    EXPECT_FALSE(CompositeEvalBoneScale(TestValue(broken->boneScaleIndex), &regions, &weights));
    EXPECT_FALSE(CompositeEvalBoneScale(COMPOSITE_NO_BONE_SCALE, &regions, &weights));
    EXPECT_EQ(regions.Count(), 1u);
    EXPECT_EQ(weights.Count(), 1u);
    EXPECT_TRUE(Logged("Composite bone scale 7 is not in the data"));
}

TEST_F(CompositeDataTables, BadSetsRacesAndMissingDataAnswerNone) {
    const TArray<uint8_t> bytes = Tables();
    ASSERT_TRUE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    CLogCapture log;
    ASSERT_EQ(CompositeGetBlitRectSetCount(), 3u);
    EXPECT_NE(CompositeGetBlitRectSet(0), nullptr);
    EXPECT_EQ(CompositeGetBlitRectSet(1), nullptr);  // 2048: larger than any atlas
    EXPECT_EQ(CompositeGetBlitRectSet(2), nullptr);  // 6: off the 4-pixel grid
    EXPECT_EQ(CompositeGetBlitRectSet(3), nullptr);
    // The lines are taken once and kept, since two texts have to be found in the same output.
    const std::vector<std::string> lines = CLogCapture::Take();
    auto has = [&lines](const char* text) {
        return std::any_of(lines.begin(), lines.end(),
                           [text](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("Composite blit rect set 1 has the size 2048 x 2048"));
    EXPECT_TRUE(has("Composite blit rect set 3 is not in the data (3 sets)"));

    // A race without hair styles, and one the data lacks: no composite, one line each.
    EXPECT_TRUE(CompositeRaceCanComposite(Token64("vesskm")));
    // Asked twice so that the count below can show the message is logged once per race and not
    // once per call.
    EXPECT_FALSE(CompositeRaceCanComposite(Token64("bare")));
    EXPECT_FALSE(CompositeRaceCanComposite(Token64("bare")));
    // With an empty list there is nothing to wrap over, so the lookup must answer before it takes
    // a number modulo zero.
    EXPECT_EQ(CompositeGetHair(3, Token64("bare")), Token64());
    EXPECT_FALSE(CompositeRaceCanComposite(Token64("ghost")));
    EXPECT_EQ(CompositeGetFace(0, Token64("ghost")), Token64());
    EXPECT_EQ(CompositeGetBeardCount(Token64("ghost")), 0u);
    // Each comparison adds 0 or 1, so these are the numbers of matching lines. Three different
    // queries about "ghost" may produce only one.
    unsigned bare = 0, ghost = 0;
    for (const std::string& line : CLogCapture::Take()) {
        bare += line.find("race 'bare' has no faces or hair styles") != std::string::npos;
        ghost += line.find("has no race 'ghost'") != std::string::npos;
    }
    EXPECT_EQ(bare, 1u);
    EXPECT_EQ(ghost, 1u);

    EXPECT_EQ(CompositeGetChannelMode(0, Token64("vesskm"), Token64("nothing")), 0u);

    // Unloaded (a file that could not be read): every lookup answers none.
    CompositeDataUnload();
    EXPECT_EQ(CompositeFindComponent(true, Token64("vesskm"), Token64("facea")), nullptr);
    EXPECT_EQ(CompositeFindVariant(Token64("vesskm"), Token64("guard")), nullptr);
    EXPECT_EQ(CompositeGetRaceCount(), 0u);
    EXPECT_EQ(CompositeFindRaceData(Token64("vesskm")), nullptr);
    EXPECT_EQ(CompositeGetBlitRectSet(0), nullptr);
    EXPECT_EQ(CompositeGetAnimFile(Token64("vesskm"), Token64()), 0u);
    EXPECT_FALSE(CompositeRaceCanComposite(Token64("vesskm")));
    EXPECT_EQ(CompositeGetFace(0, Token64("vesskm")), Token64());
}

TEST(CompositeColors, PackedColoursAndShifts) {
    CompositeColor color;
    // A packed byte of 128 is the middle of its range: brightness becomes (128 - 128) / 128 = 0,
    // while contrast and saturation become 128 / 128 = 1.
    CompositeColorFromPacked(PackCompositeColorV18{128, 128, 0, 128, 128}, &color);
    EXPECT_FLOAT_EQ(color.brightness, 0.0f);
    EXPECT_FLOAT_EQ(color.contrast, 1.0f);
    EXPECT_FLOAT_EQ(color.saturation, 1.0f);
    // A brightness byte of 0 gives (0 - 128) / 128 = -1. The hue byte covers a full turn in 256
    // steps, so 128 is half a turn, or pi.
    CompositeColorFromPacked(PackCompositeColorV18{0, 64, 128, 0, 255}, &color);
    EXPECT_FLOAT_EQ(color.brightness, -1.0f);
    EXPECT_FLOAT_EQ(color.hue, 3.1415927f);

    const uint8_t base[3] = {200, 100, 50};
    uint8_t out[3];
    // The base is given as red, green, blue but the result is stored the other way round, so the
    // neutral shift turns 200, 100, 50 into 50, 100, 200.
    DyeColorApplyShift(out, base, COMPOSITE_COLOR_NEUTRAL);  // blue, green, red
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(out[1], 100);
    EXPECT_EQ(out[2], 200);
    // No contrast: every channel at the brightness's grey.
    DyeColorApplyShift(out, base, CompositeColor{0.0f, 0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(out[0], 128);
    EXPECT_EQ(out[2], 128);
    // Full brightness clamps; no saturation gives one grey; a third of a turn moves red to green.
    DyeColorApplyShift(out, base, CompositeColor{1.0f, 1.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(out[0], 255);
    DyeColorApplyShift(out, base, CompositeColor{0.0f, 1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(out[1], out[2]);
    const uint8_t red[3] = {255, 0, 0};
    uint8_t turned[3];
    // Pure red turned by 2 pi / 3 should land exactly on green. The margin of 1 allows for
    // rounding when the floating-point result is converted back to bytes.
    CompositeColorTransform(turned, red, CompositeColor{0.0f, 1.0f, 2.0f * 3.1415927f / 3.0f, 1.0f, 1.0f});
    EXPECT_LE(turned[0], 1);
    EXPECT_GE(turned[1], 254);
    EXPECT_LE(turned[2], 1);
}

}  // namespace
