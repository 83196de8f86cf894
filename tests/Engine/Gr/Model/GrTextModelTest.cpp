// Text models as render models: one geoset and material per band, the
// geometry the text pages carry, page space held until the model goes,
// reused band images, and the glyph page counter.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {

constexpr FntRectF OPEN = {-1e6f, -1e6f, 1e6f, 1e6f};
constexpr FntColorValue WHITE = {255, 255, 255, 255};

GrTexture* s_white = nullptr;

class GrTextModelTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        // The glyph pages have no textures here: the standard material's
        // white texture stands in.
        s_white = Texture(4, 4);
        GrSceneHooks scene = GrDeviceGetSceneHooks();
        scene.buildColorTexture = [](uint32_t) {
            s_white->AddRef();
            return s_white;
        };
        GrDeviceSetSceneHooks(scene);
        m_font = GrFontCreateDefault();
    }
    void TearDown() override {
        GrFontFrame();
        GrFontRelease(m_font);
        GrModelBoundsPassBegin();
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }

    GrModel* Build(const std::u16string& text, float height = 21.0f) {
        return GrFontCreateModel(m_font, text.c_str(), static_cast<uint32_t>(text.size()), height, 0, 0, OPEN, WHITE,
                                 0);
    }

    CGrFont* m_font = nullptr;
};

}  // namespace

TEST_F(GrTextModelTest, EachBandIsAGeosetOfThePagesQuad) {
    const std::u16string line(60, u'W');
    TArray<GrFontPage> pages;
    GrFontBuildModel(m_font, line.c_str(), 60, 21.0f, 0, 0, OPEN, WHITE, 0, &pages);
    ASSERT_GT(pages.Count(), 1u);
    GrModel* model = Build(line);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(GrModelGetSubmodelCount(model), pages.Count());
    for (uint32_t i = 0; i < pages.Count(); ++i) {
        const GrSubmodel& sub = model->m_submodel[i];
        ASSERT_EQ(sub.type, DDI_ID_GEOSET);
        GrGeoSet* geoset = GrGeoFromIdObject(sub.pointer.base);
        EXPECT_EQ(GrGeoGetFvf(geoset), GR_FONT_MODEL_FVF);
        ASSERT_EQ(GrGeoGetVertexCount(geoset), 4u);
        ASSERT_EQ(GrGeoGetIndexCount(geoset), 6u);
        uint32_t fvf = 0;
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        GrGeoLockGeometry(geoset, &fvf, &vertices, &indices);
        const FntVertex* v = static_cast<const FntVertex*>(vertices);
        // The same positions as the text page; the texture coordinates sit
        // on the model's own page space.
        for (uint32_t k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(v[k].x, pages[i].vertices[k].x) << i << "/" << k;
            EXPECT_FLOAT_EQ(v[k].y, pages[i].vertices[k].y) << i << "/" << k;
        }
        EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        GrGeoUnlockGeometry(geoset);
        GrMaterialDdiInfo info;
        GrMaterialGetDdiInfo(sub.material, &info);
        EXPECT_EQ(info.flags & GR_FONT_MODEL_MATERIAL_FLAGS, GR_FONT_MODEL_MATERIAL_FLAGS);
    }
    pages.Clear();
    model->Release();
}

TEST_F(GrTextModelTest, PageSpaceStaysUntilTheModelGoes) {
    GrModel* model = Build(u"AB");
    ASSERT_NE(model, nullptr);
    GrFontFrame();
    TArray<GrFontPage> pages;
    GrFontBuildModel(m_font, u"AB", 2, 21.0f, 0, 0, OPEN, WHITE, 0, &pages);
    uint32_t held[4];
    GrFontGlyphAllocGetRect(pages[0].alloc, held);
    EXPECT_NE(held[0] + held[1], 0u) << "the model's band still holds the page origin";
    pages.Clear();
    model->Release();
    GrModelBoundsPassBegin();
    GrFontFrame();
    GrFontBuildModel(m_font, u"AB", 2, 21.0f, 0, 0, OPEN, WHITE, 0, &pages);
    uint32_t again[4];
    GrFontGlyphAllocGetRect(pages[0].alloc, again);
    EXPECT_EQ(again[0] + again[1], 0u) << "given back once the model went";
    pages.Clear();
}

TEST_F(GrTextModelTest, BandImagesAreReusedByExactSize) {
    // The entries live for the process: count from what earlier texts left.
    uint32_t withImage = 0, free = 0, first = 0;
    for (int round = 0; round < 3; ++round) {
        GrModel* model = Build(u"Hello");
        ASSERT_NE(model, nullptr);
        model->Release();
        GrFontGetScratchCounts(&withImage, &free);
        if (!round)
            first = withImage;
        EXPECT_EQ(withImage, first) << "round " << round << ": the same size takes the same entry";
        EXPECT_EQ(free, 8u) << "every entry back in the list";
    }
    // Eight sizes at least (band widths are powers of two: the texts double
    // in length, the longest takes two bands, the full stop is narrower
    // than any): every entry holds an image, whatever earlier tests left in
    // them.
    for (const size_t length : {1u, 3u, 7u, 15u, 31u, 80u}) {
        GrModel* model = Build(std::u16string(length, u'M'));
        ASSERT_NE(model, nullptr);
        model->Release();
    }
    GrModel* stop = Build(u".");
    ASSERT_NE(stop, nullptr);
    stop->Release();
    GrFontGetScratchCounts(&withImage, &free);
    EXPECT_EQ(withImage, 8u);
    EXPECT_EQ(free, 8u);
}

TEST_F(GrTextModelTest, TheFrameStepCountsGlyphPages) {
    GrModel* model = Build(u"Count");
    ASSERT_NE(model, nullptr);
    const uint32_t before = GrPerfGetCounter(GR_COUNTER_FONT_PAGES, GR_PERIOD_CURRENT);
    GrFontFrame();
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_FONT_PAGES, GR_PERIOD_CURRENT), before + GrFontGetPageCount());
    model->Release();
}
