// The composite data the generated build carries (vl2-datagen's, served by
// the run's content server): every model can be composited, the models but
// the first find the chest piece and the variant's parts through their
// reference race, and every component paints from a blit rect set the data
// has and from textures vl2-datagen writes.

#include <gtest/gtest.h>

#include <set>

#include "Vara/Char/CharAppearance.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPacked.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/DataGen/DataGenComposite.h"

namespace {

class MainCompositeData : public TestPlatformFixture {
protected:
    void TearDown() override {
        CompositeDataUnload();
        TestPlatformFixture::TearDown();
    }
};

TEST_F(MainCompositeData, TheBuildsModelsFindTheirComponentsSetsAndTextures) {
    std::vector<ContentSetFile> served;
    ASSERT_TRUE(ContentSetGameFiles(&served));
    const ContentSetFile* data = nullptr;
    for (const ContentSetFile& file : served) {
        if (file.baseId == COMPOSITE_DATA_FILE_ID)
            data = &file;
    }
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(CompositeDataLoadImage(data->bytes.data(), static_cast<uint32_t>(data->bytes.size())));
    ASSERT_EQ(CompositeGetRaceCount(), 10u);
    ASSERT_NE(CompositeGetBlitRectSet(0), nullptr);

    // vl2-datagen's textures: the same data file first, then every texture.
    TArray<DataGenFile> files;
    ASSERT_TRUE(DataGenCompositeFiles(true, &files));
    ASSERT_EQ(files[0].bytes.Count(), data->bytes.size());
    std::set<uint32_t> written;
    for (const DataGenFile& file : files)
        written.insert(file.id);

    for (uint32_t race = 0; race < 5; ++race) {
        for (uint32_t sex = 0; sex < 2; ++sex) {
            const Token64 model = ConstCharModelToken(race, sex);
            EXPECT_TRUE(CompositeRaceCanComposite(model));
            const PackCompositeFileDataV18* chest = CompositeFindComponent(true, model, Token64("chesta"));
            ASSERT_NE(chest, nullptr);
            EXPECT_EQ(TestValue(chest->type), 8);
            const PackCompositeVariantV18* guard = CompositeFindVariant(model, Token64("guard"));
            ASSERT_NE(guard, nullptr);
            TArray<CompositeBoneScaleRegion> regions;
            TArray<CompositeMorphWeight> weights;
            EXPECT_TRUE(CompositeEvalBoneScale(TestValue(guard->boneScaleIndex), &regions, &weights));
            const PackCompositeRaceDataV18* entry = CompositeFindRaceData(model);
            for (uint32_t c = 0; c < TestValue(guard->componentCount); ++c)
                EXPECT_NE(CompositeFindComponent(true, model, Token64(TestValue(guard->components[c].nameToken))),
                          nullptr);
            for (uint32_t c = 0; c < TestValue(entry->fileDataCount); ++c) {
                const PackCompositeFileDataV18 component = entry->fileData[c];
                EXPECT_NE(CompositeGetBlitRectSet(component.blitRectIndex), nullptr);
                for (uint32_t id : {component.textureBase, component.maskCut, component.maskDye[0],
                                    component.maskDye[1], component.textureNormal}) {
                    if (id) {
                        EXPECT_TRUE(written.count(id)) << id;
                    }
                }
                // Each paints into its base regions of the atlas.
                CompositeRegionList list;
                CompositeBuildRegionList(*CompositeGetBlitRectSet(0), component.type, 0, 0, true, false, &list);
                EXPECT_GT(list.Count(), 0u);
            }
        }
    }
}

}  // namespace
