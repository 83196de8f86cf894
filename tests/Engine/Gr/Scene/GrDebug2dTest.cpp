// The 2D debug overlay: y measured from the top, outlines as lines, pie
// charts as fans, text with its colour codes, shadow and width, and a frame
// drawn on the null device that leaves nothing of itself behind.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Scene/GrDebug2d.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {

class GrDebug2dTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create());
        GrTransAddRef();
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
            GrTransPush(t);
            GrTransLoadIdentity(t);
        }
        m_overlay = GrDebug2dCreate();
        m_overlay->Begin(200, 100, nullptr);
    }
    void TearDown() override {
        m_overlay->Render();
        EXPECT_EQ(m_overlay->Release(), 0u);
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
            GrTransPop(t, 1);
        GrTransRelease();
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }
    std::vector<uint32_t> GlyphColours() const {
        std::vector<uint32_t> colours;
        const TArray<GrDebugVertex>& text = m_overlay->Glyphs();
        for (uint32_t i = 0; i < text.Count(); i += 6)
            colours.push_back(text[i].colour);
        return colours;
    }
    GrDebug2d* m_overlay = nullptr;
};

}  // namespace

TEST_F(GrDebug2dTest, LinesAndRectanglesMeasureYFromTheTop) {
    m_overlay->Line(0, 10, 5, 20, 0xFFFF0000);
    const TArray<GrDebugVertex>& lines = m_overlay->Lines();
    ASSERT_EQ(lines.Count(), 3u);
    EXPECT_FLOAT_EQ(lines[0].y, 90);
    EXPECT_FLOAT_EQ(lines[1].y, 80);
    EXPECT_FLOAT_EQ(lines[2].x, 5);
    m_overlay->Rect(10, 10, 20, 20, 0xFF00FF00, false);
    EXPECT_EQ(lines.Count(), 15u);  // four edges as lines
    EXPECT_EQ(m_overlay->Triangles().Count(), 0u);
    m_overlay->Rect(10, 10, 20, 20, 0xFF00FF00, true);
    EXPECT_EQ(m_overlay->Triangles().Count(), 6u);
    EXPECT_EQ(m_overlay->GetWidth(), 200u);
    EXPECT_EQ(m_overlay->GetLineHeight(), 13u);
}

TEST_F(GrDebug2dTest, PieChartsFanEachShareAndSkipAZeroSum) {
    const uint32_t colours[2] = {0xFF0000FF, 0xFFFF0000};
    const float zero[2] = {0, 0};
    m_overlay->PieChart(50, 50, 10, 2, zero, colours);
    EXPECT_EQ(m_overlay->Triangles().Count(), 0u);
    const float one[1] = {5};
    m_overlay->PieChart(50, 50, 10, 1, one, colours);
    EXPECT_EQ(m_overlay->Triangles().Count(), 23u * 3);  // a full circle of 24 points
    const TArray<GrDebugVertex>& t = m_overlay->Triangles();
    EXPECT_NEAR(t[t.Count() - 1].x, 60, 1e-3);  // the last rim point closes the circle
    EXPECT_NEAR(t[t.Count() - 1].y, 50, 1e-3);
    const float shares[2] = {1, 3};  // ceil(6) and ceil(18) points
    m_overlay->PieChart(50, 50, 10, 2, shares, colours);
    EXPECT_EQ(m_overlay->Triangles().Count(), (23u + 5 + 17) * 3);
}

TEST_F(GrDebug2dTest, TextColourCodesShadowAndWidth) {
    const uint32_t base = 0x80FFFFFF;
    m_overlay->Text(0, 0, u"a^9b^^c^zd", base);
    // '^9' is table entry 9 (red) with the base alpha; '^^' the base colour
    // again; '^z' is drawn as it stands.
    EXPECT_EQ(GlyphColours(), (std::vector<uint32_t>{base, 0x80FF0000, base, base, base, base}));
    const uint32_t cell = m_overlay->GetTextWidth(u"a");
    EXPECT_GT(cell, 3u);
    EXPECT_EQ(m_overlay->GetTextWidth(u"^1^2"), 0u);
    EXPECT_EQ(m_overlay->GetTextWidth(u"ab^x"), 2 * cell);
    const uint32_t before = m_overlay->Glyphs().Count();
    m_overlay->Text(0, 0, u"^1^2", base);
    EXPECT_EQ(m_overlay->Glyphs().Count(), before);
    // With the shadow flag each glyph is drawn twice in black first.
    m_overlay->SetFlags(GR_DEBUG2D_FLAG_TEXT_SHADOW);
    m_overlay->Text(10, 20, u"x", 0xFF00FF00);
    const TArray<GrDebugVertex>& glyphs = m_overlay->Glyphs();
    ASSERT_EQ(glyphs.Count(), before + 18);
    EXPECT_EQ(glyphs[before].colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(glyphs[before].x, 11);
    EXPECT_FLOAT_EQ(glyphs[before].y, 100 - 21);
    EXPECT_FLOAT_EQ(glyphs[before + 6].x, 10);
    EXPECT_EQ(glyphs[before + 12].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(glyphs[before + 12].y, 80);
}

TEST_F(GrDebug2dTest, RenderDrawsTheFrameAndDropsItsModel) {
    m_overlay->Rect(10, 10, 20, 20, 0xFF00FF00, true);
    m_overlay->Text(0, 0, u"fps", 0xFFFFFFFF);
    ASSERT_TRUE(m_overlay->GetModel());
    const GrMatrix before = *GrTransGetMatrix(GR_TRANSFORM_PROJECTION);
    m_overlay->Render();
    EXPECT_EQ(m_overlay->GetModel(), nullptr);
    EXPECT_EQ(std::memcmp(&before, GrTransGetMatrix(GR_TRANSFORM_PROJECTION), sizeof(before)), 0);
    // The next frame starts clean.
    m_overlay->Begin(0, 0, nullptr);
    EXPECT_EQ(m_overlay->Triangles().Count(), 0u);
    EXPECT_EQ(m_overlay->GetWidth(), 320u);  // the device's
}
