// A line of text drawn through the font, its bands and its text model, and
// composed from the glyph page as the 2D renderer's quads show it, against a
// PNG golden; a text with a mnemonic shows its underline.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontModel.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestImage.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tools/TextRender/TextRenderCompose.h"

namespace {

TestImage ToTestImage(const TextRenderImage& image) {
    TestImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb = image.rgb;
    return out;
}

// The glyph pages are textures of the null device.
class GrFontRenderTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        ASSERT_NE(Create(), nullptr);
    }
};

}  // namespace

TEST_F(GrFontRenderTest, HelloLineMatchesItsGolden) {
    CGrFont* font = TextRenderMakeFont(24);
    ASSERT_NE(font, nullptr);
    TextRenderImage picture;
    std::string draws;
    TextRenderCompose(font, u"Hello, Vorlane \u2014 \u00C5\u00C9\u00CE", 24.0f, &picture, &draws);
    EXPECT_EQ(draws.rfind("quad 0: glyph page 0, 4 vertices, 6 indices", 0), 0u) << draws;
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Engine/Gr/Golden/hello-24.png";
    EXPECT_TRUE(TestMatchesGolden(ToTestImage(picture), golden, 24, 0.01, "/tmp/vl-hello-24-seen.png"));
    GrFontRelease(font);
}

TEST_F(GrFontRenderTest, ToolWritesThePictureAndTheGlyphPage) {
    CTestTempFolder folder;
    const std::string picture = folder.Path() + "/hello.png";
    const std::string output = TestCommandOutput(std::string(VL_TEXT_RENDER) + " 'Hello, Vorlane \xE2\x80\x94 " +
                                                 "\xC3\x85\xC3\x89\xC3\x8E' --height 24 --out " + picture);
    EXPECT_NE(output.find("quad 0: glyph page 0, 4 vertices, 6 indices"), std::string::npos) << output;
    EXPECT_NE(output.find("1 glyph page(s)"), std::string::npos) << output;
    // The 2D renderer's one draw batch of the one-band text, at its position.
    EXPECT_NE(output.find(", 4 vertices, 6 indices, texture set "), std::string::npos) << output;
    EXPECT_NE(output.find("draw 0: dynaset "), std::string::npos) << output;
    EXPECT_EQ(output.find("draw 1:"), std::string::npos) << output;
    EXPECT_NE(output.find("at (8, 8)"), std::string::npos) << output;
    TestImage seen;
    ASSERT_TRUE(TestReadPng(picture, &seen));
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Engine/Gr/Golden/hello-24.png";
    EXPECT_TRUE(TestMatchesGolden(seen, golden, 24, 0.01, "/tmp/vl-hello-24-tool.png"));
    TestImage page;
    ASSERT_TRUE(TestReadPng(folder.Path() + "/hello-page.png", &page));
    EXPECT_EQ(page.width, 256);
    EXPECT_EQ(page.height, 256);
    EXPECT_EQ(TestCommandOutput(std::string(VL_TEXT_RENDER) + " 2>&1; echo $?").substr(0, 6), "usage:");
}
