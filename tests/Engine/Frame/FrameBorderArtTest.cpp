// Border art: a nine-part grid over art loaded once per file name, with its
// borders cut in proportion when the rectangle is too small for them.

#include <cstring>
#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Frame/FrameContentSupport.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

struct Vertex {
    float x, y, z, u, v;
};

// Frames over the null device with the texture files of the asset layer.
class FrameBorderArtTest : public FrameContentTest {
protected:
    void SetUp() override {
        // Texture files are read through the platform's pools.
        TestPlatformStartup();
        PlatformInit();
        FrameContentTest::SetUp();
        JobManagerStartup();
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        CTexAssets::s_files[u"art/Border.dds"] = GrTestDds({64, 32}, 0);
        m_frame = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    }
    void TearDown() override {
        FrameShutdown();
        CTexAssets::DeliverAll();
        GrTex2dShutdown();
        CTexAssets::Uninstall();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        FrameContentTest::TearDown();
    }
    static void Settle() {
        for (int i = 0; i < 16 && GrTex2dGetPendingLoadCount(); ++i) {
            CTexAssets::DeliverAll();
            GrTex2dAdvance();
        }
    }

    // The grid's sixteen vertices of the frame's model on layer 3.
    std::vector<Vertex> Grid(uint32_t index = 0) {
        GrModel* const* models = nullptr;
        const uint32_t count = FrameGetContentModels(m_frame, 3, &models);
        EXPECT_GT(count, index);
        if (count <= index)
            return {};
        TArray<uint8_t> bytes;
        GrModelGetSubmodelVertices(models[index], 0, 0x101, &bytes);
        std::vector<Vertex> out(bytes.Count() / sizeof(Vertex));
        std::memcpy(out.data(), bytes.Data(), out.size() * sizeof(Vertex));
        return out;
    }

    uint32_t m_frame = 0;
};

TEST_F(FrameBorderArtTest, TheGridHasThirdOfTheArtCornersAndInsetTextureEdges) {
    FrameAddContentBorderArt(m_frame, Rect2f{10, 20, 210, 120}, u"art/Border.dds", Coord2u{64, 32}, 3);
    const std::vector<Vertex> grid = Grid();
    ASSERT_EQ(grid.size(), 16u);
    const float left = 64.0f / 3, bottom = 32.0f / 3;
    const float xs[4] = {10, 10 + left, 210 - left, 210};
    const float ys[4] = {20, 20 + bottom, 120 - bottom, 120};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(grid[r * 4 + c].x, xs[c], 1e-3f) << r << "," << c;
            EXPECT_NEAR(grid[r * 4 + c].y, ys[r], 1e-3f) << r << "," << c;
        }
    }
    // Half a texel in from the art's edges; the top row samples the art's top.
    EXPECT_FLOAT_EQ(grid[0].u, 0.5f / 64);
    EXPECT_FLOAT_EQ(grid[3].u, 1 - 0.5f / 64);
    EXPECT_FLOAT_EQ(grid[12].v, 0.5f / 32);
    EXPECT_FLOAT_EQ(grid[0].v, 1 - 0.5f / 32);
}

TEST_F(FrameBorderArtTest, ARectangleSmallerThanItsBordersCutsThemInProportionAndMayBeMirrored) {
    FrameAddContentBorderArt(m_frame, Rect2f{100, 0, 70, 9}, u"art/Border.dds", Coord2u{64, 32}, 3);
    const std::vector<Vertex> grid = Grid();
    ASSERT_EQ(grid.size(), 16u);
    // 30 wide (mirrored) against borders of 21.3 + 21.3: both columns meet in the middle.
    EXPECT_NEAR(grid[1].x, 85, 1e-3f);
    EXPECT_NEAR(grid[2].x, 85, 1e-3f);
    EXPECT_NEAR(grid[4].y, 4.5f, 1e-3f);
    // The cut corners show only the part of the art that fits.
    const float inset = 0.5f / 64;
    EXPECT_NEAR(grid[1].u, inset + 15.0f / 64 * (1 - 2 * inset), 1e-5f);
}

TEST_F(FrameBorderArtTest, ArtIsLoadedOncePerNameUntilTheCacheIsFlushed) {
    FrameAddContentBorderArt(m_frame, Rect2f{0, 0, 100, 100}, u"art/Border.dds", Coord2u{64, 32}, 3);
    FrameAddContentBorderArt(m_frame, Rect2f{0, 0, 50, 50}, u"ART/border.DDS", Coord2u{64, 32}, 3);
    Settle();
    EXPECT_EQ(FrameGetBorderArtCount(), 1u);
    EXPECT_EQ(CTexAssets::s_started, 1u);
    FrameFlushModelCache();
    EXPECT_EQ(FrameGetBorderArtCount(), 0u);
    FrameAddContentBorderArt(m_frame, Rect2f{0, 0, 100, 100}, u"art/Border.dds", Coord2u{64, 32}, 3);
    EXPECT_EQ(FrameGetBorderArtCount(), 1u);
    EXPECT_EQ(ModelCount(m_frame, 3), 3u);
}

TEST_F(FrameBorderArtTest, MisuseStops) {
    EXPECT_ASSERTION(FrameAddContentBorderArt(m_frame, Rect2f{0, 0, 1, 1}, u"a", Coord2u{48, 32}, 3),
                     "MathIsPow2(artDims.x)");
    EXPECT_ASSERTION(FrameAddContentBorderArt(m_frame, Rect2f{0, 0, 1, 1}, u"a", Coord2u{32, 64}, 3),
                     "artDims.x >= artDims.y");
    EXPECT_ASSERTION(FrameAddContentBorderArt(m_frame, Rect2f{0, 0, 1, 1}, nullptr, Coord2u{32, 32}, 3),
                     "artFilename");
}

}  // namespace
