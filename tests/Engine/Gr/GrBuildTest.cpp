// Solid-colour textures: the format and block each alpha gets, every level
// decoding to the colour, and the shared white and zero textures that live
// until the cache is let go.

#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"

namespace {

class GrBuildTest : public GrTexTest {
protected:
    void TearDown() override {
        GrBuildReleaseCache();
        GrTexTest::TearDown();
    }
    GrTexture* Build(uint32_t argb) {
        return Keep(GrBuildColorTexture(argb, GR_TEXTURE_CPU_ONLY, MemCategoryGetGrTexture(), 1));
    }
};

TEST_F(GrBuildTest, EachAlphaGetsItsFormatAndEveryLevelDecodesToTheColour) {
    struct Case {
        uint32_t argb;
        uint32_t format;
        ImgDxtAlphaEnc alpha;
        uint32_t expected;  // what every texel decodes to
        int tolerance;      // per channel: the colour is stored in 5:6:5
        uint32_t mask;      // the channels that matter (a transparent texel's colour does not)
    };
    const Case cases[] = {
        {0x00000000, GR_FORMAT_DXT1, IMG_DXT_ALPHA_1BIT, 0x00000000, 0, 0xFF000000},
        {0x00123456, GR_FORMAT_DXT1, IMG_DXT_ALPHA_1BIT, 0x00000000, 0, 0xFF000000},
        {0xFFFFFFFF, GR_FORMAT_DXT1, IMG_DXT_ALPHA_1BIT, 0xFFFFFFFF, 0, 0xFFFFFFFF},
        {0xFF336699, GR_FORMAT_DXT1, IMG_DXT_ALPHA_1BIT, 0xFF336699, 4, 0xFFFFFFFF},
        {0x80FF0000, GR_FORMAT_DXT5, IMG_DXT_ALPHA_INTERP, 0x80FF0000, 4, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        GrTexture* texture = Build(c.argb);
        ASSERT_NE(texture, nullptr);
        CIGrTexture2dData* data = Data(texture);
        EXPECT_EQ(data->GetFormat(), c.format) << std::hex << c.argb;
        EXPECT_EQ(Dims(texture).x, 4u);
        ASSERT_EQ(data->m_levels, ImgCalcFormatLevelCount(c.format, {4, 4}));
        for (unsigned level = 0; level < data->m_levels; ++level) {
            uint32_t texels[DXT_TEXELS];
            ImgDxtDecodeBlock(texels, data->GetBits()[level], c.alpha, IMG_DXT_COLOR_PLAIN);
            for (uint32_t texel : texels)
                for (int shift = 0; shift < 32; shift += 8) {
                    if (!(c.mask >> shift & 0xFF))
                        continue;
                    const int got = static_cast<int>(texel >> shift & 0xFF);
                    const int want = static_cast<int>(c.expected >> shift & 0xFF);
                    ASSERT_LE(std::abs(got - want), c.tolerance)
                        << std::hex << c.argb << " level " << level << " texel " << texel;
                }
        }
    }
}

TEST_F(GrBuildTest, WhiteAndZeroAreSharedUntilTheCacheGoesAndOtherColoursAreNew) {
    GrTexture* white = Build(0xFFFFFFFF);
    EXPECT_EQ(Build(0xFFFFFFFF), white);
    GrTexture* zero = Build(0);
    EXPECT_EQ(Build(0), zero);
    EXPECT_NE(zero, white);
    GrTexture* red = Build(0x80FF0000);
    EXPECT_NE(Build(0x80FF0000), red);
    // Two handles each, plus the cache's.
    const uint32_t live = GrTex2dGetCount();
    GrBuildReleaseCache();
    EXPECT_EQ(GrTex2dGetCount(), live);  // the callers' references keep them
    EXPECT_NE(Build(0xFFFFFFFF), white);  // a fresh one after the cache went
}

}  // namespace
