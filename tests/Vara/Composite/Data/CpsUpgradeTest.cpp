// The composite chunk written in every layout it had and read back through
// the upgrade: what each step carries, what a layout lacked, and a chunk
// newer than the program.

#include <gtest/gtest.h>

#include <string>

#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsUpgrade.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPacked.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Vara/Composite/Data/CpsOldImage.h"

namespace {

using namespace cps_old_image;

// Loads go into program-wide composite data, so the fixture unloads it after each test and only
// then lets the base fixture tear down. The first test also unloads at the end of each pass, but a
// failed ASSERT leaves the test before that call; this one covers that case.
class CompositeUpgrade : public TestPlatformFixture {
protected:
    void TearDown() override {
        CompositeDataUnload();
        TestPlatformFixture::TearDown();
    }
};

TEST_F(CompositeUpgrade, EveryLayoutReadsBackAsTheCurrentOne) {
    for (unsigned v = 0; v < COMPOSITE_CHUNK_VERSIONS; ++v) {
        SCOPED_TRACE(testing::Message() << "layout " << v);
        TArray<uint8_t> bytes;
        // The constructor argument picks the layout and the argument of Write the version number
        // stored with it. They agree here; the last test makes them differ.
        ASSERT_TRUE(CImage(v).Write(&bytes, v));
        ASSERT_TRUE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
        const PackCompositeRaceDataV18* race = CompositeFindRaceData(Token64("vesskm"));
        ASSERT_NE(race, nullptr);
        EXPECT_EQ(TestText(race->name), u"Vessk Male");
        EXPECT_EQ(CompositeGetFace(0, Token64("vesskm")), Token64("facea"));
        EXPECT_EQ(CompositeGetBeardCount(Token64("vesskm")), v >= 3 ? 1u : 0u);
        EXPECT_EQ(TestText(race->hairColorPalette), v >= 1 ? u"Vl2.Common.Color.Hair" : u"");
        EXPECT_EQ(TestValue(race->flags), v >= 10 ? 0x40u : 0u);

        // File names, then file references, end as archive ids.
        EXPECT_EQ(TestValue(race->skeletonFile), SKELETON);
        const PackCompositeFileDataV18* chest = CompositeFindComponent(false, Token64("vesskm"), Token64("chesta"));
        ASSERT_NE(chest, nullptr);
        const PackCompositeFileDataV18 file = *chest;
        EXPECT_EQ(TestValue(file.type), 8u);  // a 32-bit word before 13
        EXPECT_EQ(TestValue(file.blitRectIndex), 2u);
        EXPECT_EQ(TestValue(file.meshBase), MESH);
        // Each file field has its own offset from MESH: dye masks from 2 to 5, cut mask 6, normal
        // texture 8. A step that carried a value into the wrong field would therefore show up as a
        // wrong number.
        EXPECT_EQ(TestValue(file.textureNormal), MESH + 8);
        // The first layout's four masks were replaced: they carry nothing.
        EXPECT_EQ(TestValue(file.maskDye[0]), v >= 1 ? MESH + 2 : 0u);
        EXPECT_EQ(TestValue(file.maskDye[3]), v >= 1 ? MESH + 5 : 0u);
        EXPECT_EQ(TestValue(file.maskCut), v >= 1 ? MESH + 6 : 0u);
        // Removed at 2 and added again at 4: what 1 held is gone.
        EXPECT_EQ(TestValue(file.dyeFlags), v >= 4 ? 0x24u : 0u);
        EXPECT_EQ(TestValue(file.hideFlags), 3u);

        const PackCompositeSkinPatternV18* pattern = CompositeGetSkinPattern(1, Token64("vesskm"));
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(TestValue(pattern->chest), PATTERN);
        // Zero stands for a part that the layout did not have, here the ears before 6, while the
        // chest is carried from every layout.
        EXPECT_EQ(TestValue(pattern->ears), v >= 6 ? PATTERN + 5 : 0u);

        ASSERT_EQ(TestValue(race->variantCount), 1u);
        const PackCompositeVariantV18 variant = race->variants[0];
        EXPECT_EQ(TestValue(variant.token), v >= 5 ? Token64("guard").Bits() : 0u);
        // Variants older than bone scales have none; later ones keep theirs.
        EXPECT_EQ(TestValue(variant.boneScaleIndex), v >= 11 ? 0u : COMPOSITE_NO_BONE_SCALE);
        EXPECT_EQ(TestValue(variant.skinIndex), 4u);
        EXPECT_EQ(TestValue(variant.componentCount), 1u);

        // The skin-style count became that many empty styles.
        const uint32_t styles = race->skinStyleCount;
        // Layouts from 17 on hold one real style, 12 to 16 hold only a count, which is 3 in the
        // image, and older ones hold neither. Layout 14, for example, must give three styles whose
        // chest is 0.
        EXPECT_EQ(styles, v >= 17 ? 1u : v >= 12 ? 3u : 0u);
        if (v >= 12 && v < 17) {
            for (uint32_t s = 0; s < styles; ++s)
                EXPECT_EQ(TestValue(race->skinStyles[s].chest), 0u);
        }
        EXPECT_EQ(TestValue(race->animOverrideCount), v >= 15 ? 1u : 0u);
        if (v >= 15) {
            EXPECT_EQ(TestValue(race->animOverrides[0].filepath), ANIMATION);
        }

        const PackCompositeBlitRectSetV18* set = CompositeGetBlitRectSet(0);
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(TestValue(set->rectIndexCount), 3u);
        EXPECT_EQ(TestValue(set->rectIndex[2]), 3u);  // 32-bit words before 4
        EXPECT_EQ(TestText(set->name), u"atlas");
        // Each pass starts with nothing loaded, so a value left by the previous layout cannot
        // satisfy the checks of the next.
        CompositeDataUnload();
    }
}

TEST_F(CompositeUpgrade, OnlyAnOldChunkIsConverted) {
    // 10 stands for the old layouts and 18 is the current one, which has nothing to convert.
    for (const unsigned v : {10u, 18u}) {
        TArray<uint8_t> bytes;
        ASSERT_TRUE(CImage(v).Write(&bytes, v));
        IPackFile* pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        ASSERT_NE(pack, nullptr);
        // The result tells whether a conversion took place, not whether the pack is usable: both
        // packs hold version 18 afterwards, but only the one written as 10 returns true.
        EXPECT_EQ(CompositeChunkUpgrade(pack), v == 10);
        EXPECT_EQ(pack->GetChunkVersion(COMPOSITE_CHUNK), 18);
        pack->Release();
    }
    EXPECT_FALSE(CompositeChunkUpgrade(nullptr));
}

TEST_F(CompositeUpgrade, AChunkNewerThanTheProgramFailsTheLoad) {
    TArray<uint8_t> bytes;
    // The body is in the current layout and only the version number is one ahead, so the load has
    // to be refused for the number alone.
    ASSERT_TRUE(CImage(18).Write(&bytes, 19));
    // The capture has to exist before the load, since the lines looked for below are logged during
    // it.
    CLogCapture log;
    EXPECT_FALSE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    EXPECT_FALSE(CompositeDataIsLoaded());
    // The two messages are looked for separately and in any order. The |= keeps a match once it is
    // found, whatever the later lines hold.
    bool behind = false, failed = false;
    for (const std::string& line : CLogCapture::Take()) {
        behind |= line.find("The executable version is behind the data version") != std::string::npos;
        failed |= line.find("Failed to read composite data file") != std::string::npos;
    }
    EXPECT_TRUE(behind);
    EXPECT_TRUE(failed);
}

}  // namespace
