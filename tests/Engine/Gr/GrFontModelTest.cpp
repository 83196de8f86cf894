// Text models: bands placed on shared glyph pages with their ink height,
// a second page when the first is full, space given back at the frame step,
// texture coordinates inset into the page, and the frequent-build report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/Fnt/FntRle.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrTex.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr FntRectF OPEN = {-1e6f, -1e6f, 1e6f, 1e6f};
constexpr FntColorValue WHITE = {255, 255, 255, 255};

// A font whose only glyph, 'A', is a solid block of the given rows
// starting at row top of a 21-row line.
CGrFont* BlockFont(uint32_t top, uint32_t rows) {
    CGrFont* font = GrFontCreate(false, {18, 21});
    std::vector<uint8_t> pixels(6 * rows, 255);
    std::vector<uint8_t> data = {FNT_RECORD_GLYPH | FNT_RECORD_SPACING};
    FntRleEncode(pixels.data(), 6, rows, top, &data);
    EXPECT_TRUE(GrFontAddRangeFromData(font, u'A', data.data(), static_cast<uint32_t>(data.size())));
    return font;
}

std::vector<uint32_t> Rect(const GrFontPage& page) {
    std::vector<uint32_t> rect(4);
    GrFontGlyphAllocGetRect(page.alloc, rect.data());
    return rect;
}

// The glyph pages are textures of the null device.
class GrFontModelTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        ASSERT_NE(Create(), nullptr);
    }
};

}  // namespace

TEST_F(GrFontModelTest, OneBandTextsArePlacedWithTheirInkRows) {
    const struct {
        uint32_t rows, placed;
    } cases[] = {{5, 8}, {2, 4}, {4, 8}, {8, 12}, {18, 20}};
    for (const auto& c : cases) {
        CGrFont* font = BlockFont(3, c.rows);
        TArray<GrFontPage> pages;
        GrFontBuildModel(font, u"AA", 2, 21.0f, 0, 0, OPEN, WHITE, 0, &pages);
        ASSERT_EQ(pages.Count(), 1u);
        EXPECT_EQ(Rect(pages[0])[3], c.placed) << c.rows << " rows";
        // The quad spans the placed rows from the first ink row down.
        EXPECT_FLOAT_EQ(pages[0].vertices[0].y, 21.0f - 3.0f);
        EXPECT_FLOAT_EQ(pages[0].vertices[0].y - pages[0].vertices[2].y, float(std::min(c.placed, 21u - 3u)));
        pages.Clear();
        GrFontRelease(font);
    }
}

TEST_F(GrFontModelTest, TextureCoordinatesStartInsetAtThePageOrigin) {
    CGrFont* font = BlockFont(0, 8);
    TArray<GrFontPage> pages;
    GrFontBuildModel(font, u"A", 1, 21.0f, 10.0f, 20.0f, OPEN, WHITE, 0, &pages);
    ASSERT_EQ(pages.Count(), 1u);
    EXPECT_EQ(Rect(pages[0])[0], 0u);
    EXPECT_EQ(Rect(pages[0])[1], 0u);
    const GrFontPage& page = pages[0];
    EXPECT_FLOAT_EQ(page.vertices[0].u, 1.0f / 512);
    EXPECT_FLOAT_EQ(page.vertices[0].v, 1.0f / 512);
    EXPECT_FLOAT_EQ(page.vertices[0].x, 10.0f);
    EXPECT_LT(page.vertices[1].u, Rect(page)[2] / 256.0f) << "inset from the right";
    EXPECT_EQ(std::vector<uint16_t>(page.indices.begin(), page.indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // The band's texels on the page: white, alpha from the coverage.
    const uint16_t* texels = reinterpret_cast<const uint16_t*>(GrFontGetPageBits(0)[0]);
    EXPECT_EQ(texels[256 * 2 + 4], 0xFFFF);
    pages.Clear();
    GrFontRelease(font);
}

TEST_F(GrFontModelTest, AFullPageLeadsToASecond) {
    CGrFont* font = GrFontCreateDefault();
    const std::u16string line(60, u'W');
    std::vector<TArray<GrFontPage>> texts;
    texts.emplace_back();
    GrFontBuildModel(font, line.c_str(), 60, 21.0f, 0, 0, OPEN, WHITE, 0, &texts.back());
    EXPECT_EQ(GrFontGetPageCount(), 1u);
    ASSERT_GT(texts.back().Count(), 1u) << "a line wider than one band";
    while (GrFontGetPageCount() == 1 && texts.size() < 100) {
        texts.emplace_back();
        GrFontBuildModel(font, line.c_str(), 60, 21.0f, 0, 0, OPEN, WHITE, 0, &texts.back());
    }
    ASSERT_EQ(GrFontGetPageCount(), 2u);
    bool onSecond = false;
    for (const GrFontPage& page : texts.back())
        onSecond |= GrFontGlyphAllocGetPage(page.alloc) == 1;
    EXPECT_TRUE(onSecond);
    texts.clear();
    GrFontFrame();
    GrFontRelease(font);
    EXPECT_EQ(GrFontGetPageCount(), 0u) << "the last font frees the pages";
}

TEST_F(GrFontModelTest, SpaceComesBackAtTheFrameStep) {
    CGrFont* font = BlockFont(0, 8);
    TArray<GrFontPage> first;
    TArray<GrFontPage> second;
    GrFontBuildModel(font, u"A", 1, 21.0f, 0, 0, OPEN, WHITE, 0, &first);
    const std::vector<uint32_t> rect = Rect(first[0]);
    first.Clear();
    GrFontBuildModel(font, u"A", 1, 21.0f, 0, 0, OPEN, WHITE, 0, &second);
    EXPECT_EQ(Rect(second[0])[0], rect[2]) << "a released band keeps its place until the frame step";
    GrFontFrame();
    GrFontBuildModel(font, u"A", 1, 21.0f, 0, 0, OPEN, WHITE, 0, &first);
    EXPECT_EQ(Rect(first[0]), rect) << "then its gap is reused";
    second.Clear();
    GrFontFrame();
    GrFontBuildModel(font, u"A", 1, 21.0f, 0, 0, OPEN, WHITE, 0, &second);
    EXPECT_EQ(Rect(second[0])[0], rect[2]);
    first.Clear();
    second.Clear();
    GrFontFrame();
    GrFontRelease(font);
}

TEST_F(GrFontModelTest, FrequentBuildsAreReportedAndAFrameGapForgetsThem) {
    CFakeClock clock(5000);
    CLogCapture log;
    CGrFont* font = GrFontCreateDefault();
    TArray<GrFontPage> pages;
    auto frame = [&](uint32_t builds, uint32_t ms) {
        for (uint32_t i = 0; i < builds; ++i)
            GrFontBuildModel(font, u"x", 1, 21.0f, 0, 0, OPEN, WHITE, 0, &pages);
        CFakeClock::AdvanceMs(ms);
        GrFontFrame();
    };
    frame(0, 16);
    CLogCapture::Take();
    frame(51, 16);
    EXPECT_EQ(GrFontGetAccumulatedBuilds(), 0u) << "the first busy frame's builds are dropped";
    uint32_t frames = 1;
    bool reported = false;
    while (!reported && frames < 40) {
        const uint32_t before = GrFontGetAccumulatedBuilds();
        frame(51, 16);
        ++frames;
        for (const std::string& line : CLogCapture::Take())
            reported |= line.find("GrFontBuildModel(): Extremely frequent calls. 1 pages allocated.") != std::string::npos;
        if (!reported) {
            EXPECT_EQ(GrFontGetAccumulatedBuilds(), before + 50);
        }
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(frames, 17u);
    EXPECT_EQ(GrFontGetAccumulatedBuilds(), 0u);
    frame(51, 16);
    frame(51, 16);
    EXPECT_EQ(GrFontGetAccumulatedBuilds(), 100u);
    frame(51, 101);
    EXPECT_EQ(GrFontGetAccumulatedBuilds(), 0u) << "more than 100 ms since the last frame";
    frame(0, 16);
    frame(0, 16);
    pages.Clear();
    GrFontFrame();
    GrFontRelease(font);
}

TEST_F(GrFontModelTest, BandsArePlacedInTheTextureOfTheirPage) {
    CGrFont* font = BlockFont(0, 8);
    TArray<GrFontPage> pages;
    GrFontBuildModel(font, u"AA", 2, 21.0f, 0, 0, OPEN, WHITE, 0, &pages);
    ASSERT_EQ(pages.Count(), 1u);
    GrTexture* page = GrFontGetPageTexture(0);
    ASSERT_NE(page, nullptr);
    CDxTexture* device = GrTextureGetDeviceTexture(page);
    ASSERT_NE(device, nullptr);
    uint32_t width = 0, height = 0;
    DdiTextureGetDims(device, &width, &height);
    EXPECT_EQ(width, GR_FONT_PAGE_SIDE);
    EXPECT_EQ(height, GR_FONT_PAGE_SIDE);
    // The band's own texture is a handle of the same device texture.
    GrTexture* band = GrFontGlyphAllocGetTexture(pages[0].alloc);
    EXPECT_NE(band, page);
    EXPECT_EQ(GrTextureGetDeviceTexture(band), device);
    pages.Clear();
    GrFontFrame();
    GrFontRelease(font);
    EXPECT_EQ(GrFontGetPageCount(), 0u);
}

// A text released after the last font went (the interface's texts outlive
// the fonts at exit) gives its page space back at once: no frame is left
// to take it from the deferred list.
TEST_F(GrFontModelTest, ATextReleasedAfterTheLastFontGivesItsSpaceBackAtOnce) {
    auto liveBlocks = [] { return MemCategoryRegistryGet()->GetStats(MemCategoryGetGrFont())->Blocks(); };
    const uint32_t before = liveBlocks();
    CGrFont* font = BlockFont(0, 8);
    {
        TArray<GrFontPage> pages;
        GrFontBuildModel(font, u"AA", 2, 21.0f, 0, 0, OPEN, WHITE, 0, &pages);
        ASSERT_EQ(pages.Count(), 1u);
        GrFontRelease(font);
    }
    EXPECT_EQ(liveBlocks(), before);
}

// A font released by an exit step registered before the glyph pages were
// first used (an exit() from a library's handler runs the statics' ends
// first) still finds its pages and gives them back.
TEST_F(GrFontModelTest, AFontReleasedInAnEarlierRegisteredExitStepStillFindsItsPages) {
    EXPECT_EXIT(
        {
            static CGrFont* s_font = nullptr;
            std::atexit([] {
                if (s_font)
                    GrFontRelease(s_font);
                std::_Exit(GrFontGetPageCount() == 0 ? 0 : 3);
            });
            s_font = BlockFont(0, 8);
            {
                TArray<GrFontPage> pages;
                GrFontBuildModel(s_font, u"AA", 2, 21.0f, 0, 0, OPEN, WHITE, 0, &pages);
                if (pages.Count() != 1 || GrFontGetPageCount() != 1)
                    std::_Exit(2);
            }
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
}
