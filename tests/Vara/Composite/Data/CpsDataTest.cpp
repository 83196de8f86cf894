// The composite data file written by the project's writer and read back:
// race tables, component lookups, head-part lists; the colour records.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestPlatform.h"

namespace {

bool Logged(const char* text) {
    for (const std::string& line : CLogCapture::Take()) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

class CompositeData : public TestPlatformFixture {
protected:
    void TearDown() override {
        CompositeDataUnload();
        TestPlatformFixture::TearDown();
    }

    // Two races: "vesskm" with its own lists and components, "vesskf" with
    // none of its own but "vesskm" as its reference race.
    static TArray<uint8_t> Image() {
        CCompositeDataBuilder builder;
        CompositeRaceImage& male = builder.AddRace(u"Vessk Male", Token64("vesskm"));
        for (const char* beard : {"beardone", "beardtwo", "beardthree"})
            male.beard.Add(Token64(beard).Bits());
        for (const char* face : {"facea", "faceb"})
            male.faces.Add(Token64(face).Bits());
        male.hairStyles.Add(Token64("hairshort").Bits());
        male.ears.Add(Token64("earsleft").Bits());
        male.ears.Add(Token64("earsright").Bits());
        male.skinPatterns.Add(PackCompositeSkinPatternV18{11, 12, 13, 14, 15, 16});
        male.skinPatterns.Add(PackCompositeSkinPatternV18{21, 22, 23, 24, 25, 26});
        male.hairColorPalette = u"Vl2.Common.Color.Hair";
        builder.AddComponent(male, Token64("beardtwo"), 4).dyeFlags = 0x24;
        builder.AddComponent(male, Token64("beardtwo03"), 4).dyeFlags = 0x3;
        builder.AddComponent(male, Token64("facea"), 5);
        CompositeRaceImage& female = builder.AddRace(u"Vessk Female", Token64("vesskf"));
        female.variantRefRace = Token64("vesskm");
        TArray<uint8_t> bytes;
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
    CLogCapture log;
    EXPECT_EQ(CompositeFindComponent(true, male, Token64("beardnone")), nullptr);
    EXPECT_TRUE(Logged("Failed to find composite token 'beardnone' for race 'vesskm'"));

    // Beards count from 1 and wrap; 0 is none.
    EXPECT_EQ(CompositeGetBeard(0, male), Token64());
    EXPECT_EQ(CompositeGetBeard(1, male), Token64("beardone"));
    EXPECT_EQ(CompositeGetBeard(4, male), Token64("beardone"));
    EXPECT_EQ(CompositeGetBeard(0x10002, male), Token64("beardtwo"));  // the low 16 bits count
    EXPECT_EQ(CompositeGetBeard(1, female), Token64());                  // an empty list
    EXPECT_EQ(CompositeGetEars(3, male), Token64("earsright"));
    EXPECT_EQ(CompositeGetFace(2, male), Token64("facea"));
    EXPECT_EQ(CompositeGetHair(5, male), Token64("hairshort"));
    EXPECT_EQ(CompositeGetSkinPattern(0, male), nullptr);
    EXPECT_EQ(CompositeGetSkinPattern(3, male)->chest, 11u);
    // Searches ignore the token's number.
    EXPECT_EQ(CompositeFindBeard(male, Token64("beardthree03")), 2u);
    EXPECT_EQ(CompositeFindFace(male, Token64("faceb")), 1u);
    EXPECT_EQ(CompositeFindHair(male, Token64("hairlong")), 0u);
    EXPECT_EQ(CompositeGetBeardCount(male), 3u);
    EXPECT_EQ(CompositeGetSkinPatternCount(female), 0u);

    char16_t palette[64];
    CompositeCopyText(CompositeGetHairColorPalette(male), palette, 64);
    EXPECT_EQ(std::u16string(palette), u"Vl2.Common.Color.Hair");
    CompositeCopyText(CompositeGetEyeColorPalette(male), palette, 64);
    EXPECT_EQ(palette[0], 0);
    CompositeCopyText(CompositeGetHairColorPalette(male), palette, 4);
    EXPECT_EQ(std::u16string(palette), u"Vl2");
}

TEST_F(CompositeData, FilesThatAreNotCompositeDataLeaveItUnloaded) {
    CLogCapture log;
    const uint8_t junk[64] = {1, 2, 3};
    EXPECT_FALSE(CompositeDataLoadImage(junk, sizeof junk));
    EXPECT_FALSE(CompositeDataLoadImage(nullptr, 0));
    // A chunk of another version.
    IPackFile* pack = PackFileCreateEmpty(COMPOSITE_FILE_TYPE);
    PackCompositeV18 root = {};
    pack->WriteChunk(COMPOSITE_CHUNK, 17, PACK_COMPOSITE_V18, &root);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
    pack->Release();
    EXPECT_FALSE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    EXPECT_FALSE(CompositeDataIsLoaded());
    EXPECT_TRUE(Logged("Failed to read composite data file"));
    // Every truncation of a good file fails cleanly or loads.
    const TArray<uint8_t> good = Image();
    for (unsigned size = 0; size < good.Count(); size += 7) {
        if (CompositeDataLoadImage(good.Data(), size))
            CompositeDataUnload();
    }
    EXPECT_TRUE(CompositeDataLoadImage(good.Data(), good.Count()));
}

TEST(CompositeColors, PackedColoursAndShifts) {
    CompositeColor color;
    CompositeColorFromPacked(PackCompositeColorV18{128, 128, 0, 128, 128}, &color);
    EXPECT_FLOAT_EQ(color.brightness, 0.0f);
    EXPECT_FLOAT_EQ(color.contrast, 1.0f);
    EXPECT_FLOAT_EQ(color.saturation, 1.0f);
    CompositeColorFromPacked(PackCompositeColorV18{0, 64, 128, 0, 255}, &color);
    EXPECT_FLOAT_EQ(color.brightness, -1.0f);
    EXPECT_FLOAT_EQ(color.hue, 3.1415927f);

    const uint8_t base[3] = {200, 100, 50};
    uint8_t out[3];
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
    CompositeColorTransform(turned, red, CompositeColor{0.0f, 1.0f, 2.0f * 3.1415927f / 3.0f, 1.0f, 1.0f});
    EXPECT_LE(turned[0], 1);
    EXPECT_GE(turned[1], 254);
    EXPECT_LE(turned[2], 1);
}

}  // namespace
