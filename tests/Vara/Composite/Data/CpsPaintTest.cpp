// Painting components into scratch textures from the composite pool: the
// painted colour and normal textures of a whole character against PNG
// goldens (exact: the block composite runs on the CPU), the regions a hair
// copies, low resolution, and what stops a paint.

#include <array>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Support/TestImage.h"

namespace {

const Token64 RACE("vesskm");

// The atlas: region r (0 to 15) is the 256 x 256 cell r of a 4 x 4 grid,
// region 16 a corner of cell 0.
CompositeBlitRectSetImage GridAtlas(uint32_t size) {
    CompositeBlitRectSetImage set;
    set.name = TString<char16_t>(u"Body");
    set.width = set.height = size;
    const uint32_t cell = size / 4;
    for (uint8_t r = 0; r < 17; ++r) {
        set.rectIndex.Add(r);
        set.rects.Add(r < 16 ? PackCompositeRectV18{(r % 4u) * cell, (r / 4u) * cell, (r % 4u + 1) * cell,
                                                    (r / 4u + 1) * cell}
                             : PackCompositeRectV18{0, 0, 16, 16});
    }
    set.rectIndex.Add(17);
    return set;
}

CompositeColor Hue(float turn) { return CompositeColor{0.0f, 1.0f, turn * 2.0f * 3.1415927f, 1.0f, 1.0f}; }

class CompositePaint : public GrTexTest {
protected:
    void SetUp() override {
        GrTexTest::SetUp();
        CTexAssets::s_chunk = 1u << 20;  // source files arrive whole
    }
    void TearDown() override {
        CompositePoolShutdown();
        CompositeDataUnload();
        GrTexTest::TearDown();
    }

    // Files 1000 + 10 * n + t: source texture type t of component n.
    void AddSources(PackCompositeFileDataV18& data, unsigned n, std::initializer_list<unsigned> types) {
        for (unsigned type : types) {
            const uint32_t id = 1000 + 10 * n + type;
            TArray<uint8_t> dds;
            ASSERT_TRUE(CompositeMakeSourceTexture(type, {1024, 1024}, n, &dds));
            CTexAssets::s_files[GrTestIdPath(id)] = std::vector<uint8_t>(dds.begin(), dds.end());
            switch (type) {
            case COMPOSITE_TEX_BASE: data.textureBase = id; break;
            case COMPOSITE_TEX_CUT: data.maskCut = id; break;
            case COMPOSITE_TEX_NORMAL: data.textureNormal = id; break;
            default: data.maskDye[type - COMPOSITE_TEX_DYE1] = id; break;
            }
        }
    }

    // Chest skin, face (with a skin pattern), hair, a chest piece dyed in two channels.
    void Load(uint32_t hairSkinFlags = 1u << 9, uint8_t chestSet = 0, uint32_t chestOverlap = 77,
              uint32_t chestHide = 1u << 11) {
        CCompositeDataBuilder builder;
        builder.BlitRectSets().Add(GridAtlas(1024));
        CompositeRaceImage& race = builder.AddRace(u"Vessk Male", RACE);
        race.faces.Add(Token64("facea").Bits());
        race.hairStyles.Add(Token64("hairshort").Bits());
        PackCompositeSkinPatternV18 pattern = {};
        pattern.face = 1099;
        TArray<uint8_t> dds;
        ASSERT_TRUE(CompositeMakeSourceTexture(COMPOSITE_TEX_CUT, {1024, 1024}, 5, &dds));
        CTexAssets::s_files[GrTestIdPath(1099)] = std::vector<uint8_t>(dds.begin(), dds.end());
        race.skinPatterns.Add(pattern);

        PackCompositeFileDataV18& skin = builder.AddComponent(race, Token64("skinbc"), 0);
        skin.flags = 2;  // channel 0 shows the skin colour
        AddSources(skin, 0, {COMPOSITE_TEX_BASE, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_NORMAL});
        PackCompositeFileDataV18& face = builder.AddComponent(race, Token64("facea"), 5);
        AddSources(face, 1, {COMPOSITE_TEX_BASE, COMPOSITE_TEX_CUT, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_NORMAL});
        PackCompositeFileDataV18& hair = builder.AddComponent(race, Token64("hairshort"), 6);
        hair.skinFlags = hairSkinFlags;
        AddSources(hair, 2, {COMPOSITE_TEX_BASE, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_DYE1 + 1, COMPOSITE_TEX_NORMAL});
        PackCompositeFileDataV18& chest = builder.AddComponent(race, Token64("chesta"), 8);
        chest.hideFlags = chestHide;  // by default it covers the chest skin's region 12
        chest.meshOverlap = chestOverlap;
        chest.blitRectIndex = chestSet;
        AddSources(chest, 3, {COMPOSITE_TEX_BASE, COMPOSITE_TEX_CUT, COMPOSITE_TEX_DYE1, COMPOSITE_TEX_DYE1 + 1,
                              COMPOSITE_TEX_NORMAL});
        TArray<uint8_t> bytes;
        ASSERT_TRUE(builder.Write(&bytes));
        ASSERT_TRUE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    }

    // A new scratch pair: its memory comes cleared with the first paint.
    void Scratch(bool low) {
        m_color = Keep(CompositePoolTexture(low, COMPOSITE_TEX_BASE));
        m_normal = Keep(CompositePoolTexture(low, COMPOSITE_TEX_NORMAL));
        ASSERT_TRUE(m_color && m_normal);
        EXPECT_EQ(Data(m_color)->GetBits(), nullptr);
    }

    bool Paint(const char* component, unsigned type, bool low = false) {
        CompositeTextureSet set;
        set.data = CompositeFindComponent(true, RACE, Token64(component));
        CompositePaintArgs args = {};
        args.type = type;
        args.race = RACE;
        args.skinColor = CompositeColor{0.1f, 1.0f, 0.0f, 1.0f, 1.0f};
        args.colors[0] = Hue(0.33f);
        args.colors[1] = Hue(0.66f);
        args.colors[2] = CompositeColor{-0.2f, 1.0f, 0.0f, 0.5f, 1.0f};
        args.colors[3] = COMPOSITE_COLOR_NEUTRAL;
        args.showOverlap = true;
        args.lowResolution = low;
        args.skinPatternIndex = 1;
        const bool started = CompositePaintComponent(&set, args, m_color, m_normal);
        EXPECT_EQ(set.textures[0], nullptr);  // released after painting
        return started;
    }

    // The texture's top level decoded, as RGB.
    static TestImage Decoded(GrTexture* texture) {
        const Coord2u dims = Dims(texture);
        ImgBits argb = ImgMemAllocEx(GR_FORMAT_ARGB_8888, dims, 1, MemCategoryGetGrImg(), 1, true);
        uint8_t* source[1] = {Data(texture)->GetBits() ? Data(texture)->GetBits()[0] : nullptr};
        if (source[0])
            ImgBltImage(argb, GR_FORMAT_ARGB_8888, nullptr, source, Data(texture)->m_format, nullptr, dims, 1, 0,
                        nullptr);
        TestImage image;
        image.width = static_cast<int>(dims.x);
        image.height = static_cast<int>(dims.y);
        if (!source[0]) {  // never painted
            image.rgb.assign(size_t{dims.x} * dims.y * 3, 0);
            ImgMemFree(argb);
            return image;
        }
        const uint32_t* texels = reinterpret_cast<const uint32_t*>(argb[0]);
        for (size_t i = 0; i < size_t{dims.x} * dims.y; ++i) {
            image.rgb.push_back(static_cast<uint8_t>(texels[i] >> 16));
            image.rgb.push_back(static_cast<uint8_t>(texels[i] >> 8));
            image.rgb.push_back(static_cast<uint8_t>(texels[i]));
        }
        ImgMemFree(argb);
        return image;
    }
    // Whether the cell of region r (of a 4 x 4 grid) holds anything but black.
    static bool CellPainted(const TestImage& image, unsigned region) {
        const int cell = image.width / 4;
        const int x0 = static_cast<int>(region % 4) * cell, y0 = static_cast<int>(region / 4) * cell;
        for (int y = y0; y < y0 + cell; y += 4)
            for (int x = x0; x < x0 + cell; x += 4) {
                const uint8_t* p = image.At(x, y);
                if (p[0] | p[1] | p[2])
                    return true;
            }
        return false;
    }

    GrTexture* m_color = nullptr;
    GrTexture* m_normal = nullptr;
};

TEST_F(CompositePaint, AWholeCharacterPaintsTheGoldenColourAndNormalTextures) {
    Load();
    Scratch(false);
    ASSERT_TRUE(Paint("skinbc", 0));
    ASSERT_TRUE(Paint("facea", 5));
    ASSERT_TRUE(Paint("hairshort", 6));
    ASSERT_TRUE(Paint("chesta", 8));
    Settle();
    ASSERT_TRUE(GrTextureIsReady(m_color));
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Vara/Composite/Golden/";
    const TestImage color = Decoded(m_color), normal = Decoded(m_normal);
    EXPECT_TRUE(TestMatchesGolden(color, golden + "composite-color.png", 0, 0.0,
                                  testing::TempDir() + "composite-color-seen.png"));
    EXPECT_TRUE(TestMatchesGolden(normal, golden + "composite-normal.png", 0, 0.0,
                                  testing::TempDir() + "composite-normal-seen.png"));
    // Painted: the chest piece's regions 2, 3 and the covered chest skin 12, the head 9 to 11.
    for (unsigned region : {2u, 3u, 9u, 10u, 11u, 12u})
        EXPECT_TRUE(CellPainted(color, region)) << region;
    for (unsigned region : {0u, 1u, 4u, 13u, 15u})
        EXPECT_FALSE(CellPainted(color, region)) << region;
}

TEST_F(CompositePaint, HairCopiesItsBaseIntoTheHeadSkinOnlyWithSkinFlagBit9) {
    for (const uint32_t flags : {1u << 9, 0u}) {
        Load(flags);
        Scratch(false);
        ASSERT_TRUE(Paint("hairshort", 6));
        Settle();
        const TestImage color = Decoded(m_color);
        EXPECT_TRUE(CellPainted(color, 10)) << flags;
        // With the copy, region 11 gets the base under the hair passes as region 10 does;
        // without it the hair modulates an empty region and only its dye bands show.
        EXPECT_EQ(color.Crop(512, 512, 256, 256).rgb == color.Crop(768, 512, 256, 256).rgb, flags != 0) << flags;
        CompositeDataUnload();
    }
}

TEST_F(CompositePaint, LowResolutionPaintsHalvedRegionsIntoHalfSizedTextures) {
    Load();
    Scratch(true);
    EXPECT_EQ(Dims(m_color).x, 512u);
    ASSERT_TRUE(Paint("skinbc", 0, true));
    Settle();
    const TestImage color = Decoded(m_color);
    ASSERT_EQ(color.width, 512);
    EXPECT_TRUE(CellPainted(color, 12));
    for (unsigned region = 0; region < 16; ++region) {
        if (region != 12) {
            EXPECT_FALSE(CellPainted(color, region)) << region;
        }
    }
}

// At half resolution a region holds what it holds at full resolution, at half
// the size: the mean colour of the chest skin's cell is the same.
TEST_F(CompositePaint, AHalfResolutionRegionHoldsTheFullResolutionColours) {
    Load();
    const auto cellMean = [](const TestImage& image, unsigned region) {
        const int cell = image.width / 4;
        const int x0 = static_cast<int>(region % 4) * cell, y0 = static_cast<int>(region / 4) * cell;
        std::array<double, 3> sum = {};
        for (int y = y0; y < y0 + cell; ++y)
            for (int x = x0; x < x0 + cell; ++x)
                for (int c = 0; c < 3; ++c)
                    sum[c] += image.At(x, y)[c];
        for (double& v : sum)
            v /= double(cell) * cell;
        return sum;
    };
    std::array<double, 3> means[2];
    for (const bool low : {false, true}) {
        Scratch(low);
        ASSERT_TRUE(Paint("skinbc", 0, low));
        Settle();
        means[low] = cellMean(Decoded(m_color), 12);
    }
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(means[1][c], means[0][c], 6.0) << "channel " << c;
}

TEST_F(CompositePaint, WhatStopsAPaint) {
    Load(1u << 9, 3);  // the chest piece names a blit rect set the data lacks
    Scratch(false);
    CLogCapture log;
    CompositeTextureSet none;
    CompositePaintArgs args = {};
    EXPECT_FALSE(CompositePaintComponent(&none, args, m_color, m_normal));
    EXPECT_FALSE(Paint("chesta", 8));
    // A source file that is not there: the paint starts but lays nothing down.
    CTexAssets::s_files.erase(GrTestIdPath(1000));
    EXPECT_TRUE(Paint("skinbc", 0));
    Settle();
    EXPECT_FALSE(CellPainted(Decoded(m_color), 12));
    EXPECT_TRUE(GrTestLogged(log.Take(), "Composite blit rect set 3 is not in the data"));
}

// Without an overlap mesh, list A (the sources' box: region 3) lacks region 2
// that the shown overlap paints: region 2 lies left of the box, where the
// sources hold nothing, and is left alone rather than read from before them.
TEST_F(CompositePaint, RegionsBeforeTheSourcesBoxPaintNothing) {
    Load(1u << 9, 0, 0, 0);
    Scratch(false);
    ASSERT_TRUE(Paint("chesta", 8));
    Settle();
    const TestImage color = Decoded(m_color);
    EXPECT_TRUE(CellPainted(color, 3));
    EXPECT_FALSE(CellPainted(color, 2));
}

TEST_F(CompositePaint, ThePoolLendsNineTexturesOfADescriptionAndTakesThemBack) {
    GrTexture* held[COMPOSITE_POOL_LIMIT + 1] = {};
    for (GrTexture*& texture : held) {
        texture = CompositePoolTexture(true, COMPOSITE_TEX_NORMAL);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(Data(texture)->m_format, static_cast<uint32_t>(GR_FORMAT_3DC));
    }
    EXPECT_EQ(CompositePoolTexture(true, COMPOSITE_TEX_NORMAL), nullptr);
    GrTexture* other = CompositePoolTexture(true, COMPOSITE_TEX_BASE);  // another format: another pool
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(CompositePoolCount(), 2u);
    held[4]->Release();
    GrTexture* again = CompositePoolTexture(true, COMPOSITE_TEX_NORMAL);
    EXPECT_EQ(again, held[4]);
    held[4] = again;
    for (GrTexture* texture : held)
        texture->Release();
    other->Release();
    EXPECT_EQ(CompositePoolTextureCount(), COMPOSITE_POOL_LIMIT + 2);
    // Every one is a 512 x 512 texture of 16-byte 4 x 4 blocks, its levels
    // down to one block: 262144 + 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 bytes.
    EXPECT_EQ(CompositePoolTextureBytes(), uint64_t{COMPOSITE_POOL_LIMIT + 2} * 349520u);
    EXPECT_EQ(CompositeTexFormat(COMPOSITE_TEX_BASE), static_cast<uint32_t>(GR_FORMAT_DXT5));
    EXPECT_EQ(CompositeTexFormat(COMPOSITE_TEX_DYE1 + 3), static_cast<uint32_t>(GR_FORMAT_DXTA));
}

}  // namespace
