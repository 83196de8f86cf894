// The picture widget: what it draws, how it crops and how it measures.

#include <gtest/gtest.h>

#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// Drives the picture widget through its setters and checks the outcome from three sides: the art
// pieces its frame draws, the quad computed for a given rectangle and the size the frame measures.
// Make places the image and runs two updates, so a test starts from a laid-out frame. Pieces show
// a later setter's effect after another Update, while ComputeQuad and FrameMeasure are asked
// directly and need none. ArtName turns a file id into the name the setters take, and the same id
// is then looked for in the drawn piece.
class SimpleImageTest : public UiCtlTest {
protected:
    SimpleImage* Make(Coord2f size, uint32_t code = 3) {
        SimpleImage* image = CtlInstanceCreateChild<SimpleImage>(m_parent, 0, code, nullptr);
        FrameSetPosSize(image->m_frameId, Coord2f{10, 10}, size);
        Update();
        Update();
        return image;
    }
    // The u range a quad's texture transform shows.
    static std::pair<float, float> URange(const Matrix43& m) { return {m.m[0][3], m.m[0][0] + m.m[0][3]}; }
    // Row 1 holds the v scale on the diagonal and the v offset in column 3, so a scale of 0.5 with
    // an offset of 0.5 reads as 0.5 to 1.
    static std::pair<float, float> VRange(const Matrix43& m) { return {m.m[1][3], m.m[1][1] + m.m[1][3]}; }
};

// The art's id as its encoded name.
std::u16string ArtName(uint32_t fileId) { return CtlArtFileName(fileId).chars; }

TEST_F(SimpleImageTest, ANewImageDrawsNothingUntilItHasATextureOrTheFillMode) {
    SimpleImage* image = Make(Coord2f{40, 20});
    EXPECT_TRUE(Pieces(image->m_frameId).empty());
    // The 100 by 100 passed in is a limit, not a request: with no artwork there is nothing to
    // measure and the size stays 0.
    EXPECT_FLOAT_EQ(FrameMeasure(image->m_frameId, Coord2f{100, 100}).x, 0);
    EXPECT_FLOAT_EQ(FrameMeasure(image->m_frameId, Coord2f{100, 100}).y, 0);
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetShader(), 2u);

    image->SetColor(0xFF102030);
    image->SetFill();
    Update();
    std::vector<CtlArtPiece> pieces = Pieces(image->m_frameId);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].files[0], 0u);  // untextured
    EXPECT_EQ(pieces[0].color, 0xFF102030u);
    EXPECT_FLOAT_EQ(pieces[0].rect.x1, 40);
    EXPECT_FLOAT_EQ(pieces[0].rect.y1, 20);

    // A texture leaves the fill mode.
    const std::u16string name = ArtName(198162);
    image->SetImageWhole(name.c_str(), Coord2f{64, 64});
    Update();
    EXPECT_EQ(image->GetFlags() & SIMPLE_IMAGE_FLAG_FILL, 0u);
    pieces = Pieces(image->m_frameId);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].files[0], 198162u);
    EXPECT_EQ(std::u16string(image->GetTexture()), name);
}

TEST_F(SimpleImageTest, TheContentRectangleFillsTheFrameAndTheArtworkMarginLiesOutside) {
    SimpleImage* image = Make(Coord2f{54, 54});
    const std::u16string name = ArtName(198163);
    // The content rectangle is 59 - 5 = 54 wide, the same as the frame, so the artwork is drawn at
    // scale 1. Its 5 wide margin then falls outside the frame: from 0 - 5 = -5 to 54 + 5 = 59 on
    // both axes.
    image->SetImage(name.c_str(), Coord2f{64, 64}, Rect2f{5, 5, 59, 59});
    Update();
    const std::vector<CtlArtPiece> pieces = Pieces(image->m_frameId);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_FLOAT_EQ(pieces[0].rect.x0, -5);
    EXPECT_FLOAT_EQ(pieces[0].rect.y0, -5);
    EXPECT_FLOAT_EQ(pieces[0].rect.x1, 59);
    EXPECT_FLOAT_EQ(pieces[0].rect.y1, 59);
    // Rotation turns about the middle of the content rectangle.
    const SimpleImageQuad quad = image->ComputeQuad(Rect2f{0, 0, 54, 54});
    // Counted from the artwork's corner, not the frame's: (5 + 59) / 2 = 32, whereas the middle of
    // the 54 wide frame would be 27.
    EXPECT_FLOAT_EQ(quad.rotationCenter.x, 32);
    EXPECT_FLOAT_EQ(quad.rotationCenter.y, 32);

    // Dims keep a content rectangle already set; an all-zero one becomes the
    // whole artwork.
    image->SetArtworkDims(Coord2f{128, 128});
    EXPECT_FLOAT_EQ(image->GetArtworkContentRect().x1, 59);
    image->SetArtworkContentRect(Rect2f{0, 0, 0, 0});
    image->SetArtworkDims(Coord2f{128, 32});
    EXPECT_FLOAT_EQ(image->GetArtworkContentRect().x1, 128);
    EXPECT_FLOAT_EQ(image->GetArtworkContentRect().y1, 32);
}

TEST_F(SimpleImageTest, TrimFlagsCropTheTextureInsteadOfScalingIt) {
    SimpleImage* image = Make(Coord2f{50, 20});
    const std::u16string name = ArtName(198163);
    // The artwork is twice the 50 by 20 frame on both axes, so a trim flag halves the range of its
    // own axis, while the other axis is scaled and keeps its full range.
    image->SetImageWhole(name.c_str(), Coord2f{100, 40});
    struct Case {
        uint32_t flags;
        Rect2f textureRect;
        float u0, u1, v0, v1;
    } const cases[] = {
        {0, {0, 0, 1, 1}, 0, 1, 0, 1},
        {SIMPLE_IMAGE_FLAG_TRIM_RIGHT, {0, 0, 1, 1}, 0, 0.5f, 0, 1},
        {SIMPLE_IMAGE_FLAG_TRIM_LEFT, {0, 0, 1, 1}, 0.5f, 1, 0, 1},
        // Half the height: the top stays (v counted from the top: 0 .. 0.5).
        {SIMPLE_IMAGE_FLAG_TRIM_BOTTOM, {0, 0, 1, 1}, 0, 1, 0, 0.5f},
        {SIMPLE_IMAGE_FLAG_TRIM_TOP, {0, 0, 1, 1}, 0, 1, 0.5f, 1},
        // Cropping happens inside the texture rectangle.
        {SIMPLE_IMAGE_FLAG_TRIM_RIGHT, {0.5f, 0, 1, 1}, 0.5f, 0.75f, 0, 1},
    };
    for (const Case& c : cases) {
        // SetFlags replaces the earlier flags, so the rows don't add up. In the last row the
        // texture rectangle is 0.5 wide in u and half of it fits, which gives 0.5 to 0.5 + 0.25 =
        // 0.75.
        image->SetFlags(c.flags);
        image->SetTextureRect(c.textureRect);
        const SimpleImageQuad quad = image->ComputeQuad(Rect2f{0, 0, 50, 20});
        EXPECT_FLOAT_EQ(URange(quad.textureTransform).first, c.u0) << c.flags;
        EXPECT_FLOAT_EQ(URange(quad.textureTransform).second, c.u1) << c.flags;
        EXPECT_FLOAT_EQ(VRange(quad.textureTransform).first, c.v0) << c.flags;
        EXPECT_FLOAT_EQ(VRange(quad.textureTransform).second, c.v1) << c.flags;
    }
    // One axis can be cropped from one side at a time; asking for both is a caller's error, caught
    // when the flags are set.
    EXPECT_ASSERTION(image->SetFlags(SIMPLE_IMAGE_FLAG_TRIM_LEFT | SIMPLE_IMAGE_FLAG_TRIM_RIGHT),
                     "!(flags & SIMPLE_IMAGE_FLAG_TRIM_LEFT) || !(flags & SIMPLE_IMAGE_FLAG_TRIM_RIGHT)");
    EXPECT_ASSERTION(image->SetFlags(SIMPLE_IMAGE_FLAG_TRIM_TOP | SIMPLE_IMAGE_FLAG_TRIM_BOTTOM),
                     "!(flags & SIMPLE_IMAGE_FLAG_TRIM_BOTTOM) || !(flags & SIMPLE_IMAGE_FLAG_TRIM_TOP)");
    EXPECT_ASSERTION(image->SetShader(51), "shader < MATERIAL_SHADERS");
}

// The content is 100 by 50. Within 50 by 50 the plain image scales by 0.5 to 50 by 25, while a
// clamped one cuts the width alone and stays 50 high, as does one whose width may be trimmed.
// Within 200 by 200 it keeps its own size.
TEST_F(SimpleImageTest, ItShrinksInProportionToFitUnlessClampedAndNeverGrows) {
    SimpleImage* image = Make(Coord2f{10, 10});
    const std::u16string name = ArtName(198163);
    struct Case {
        uint32_t flags;
        Rect2f textureRect;
        Coord2f limits;
        Coord2f size;
    } const cases[] = {
        {0, {0, 0, 1, 1}, {50, 50}, {50, 25}},
        {SIMPLE_IMAGE_FLAG_CLAMP_SIZE, {0, 0, 1, 1}, {50, 50}, {50, 50}},
        {SIMPLE_IMAGE_FLAG_TRIM_RIGHT, {0, 0, 1, 1}, {50, 50}, {50, 50}},
        {0, {0, 0, 1, 1}, {200, 200}, {100, 50}},
        {0, {0, 0, 0.5f, 1}, {200, 200}, {50, 50}},
    };
    for (const Case& c : cases) {
        image->SetFlags(c.flags);
        image->SetTextureRect(c.textureRect);
        // The texture rectangle set just before must survive this call: in the last row half the
        // texture makes the width 100 * 0.5 = 50. The measure comes from the content rectangle,
        // not from the 128 by 64 artwork.
        image->SetImage(name.c_str(), Coord2f{128, 64}, Rect2f{10, 10, 110, 60});  // 100 x 50
        const Coord2f size = FrameMeasure(image->m_frameId, c.limits);
        EXPECT_FLOAT_EQ(size.x, c.size.x) << c.flags << " " << c.limits.x;
        EXPECT_FLOAT_EQ(size.y, c.size.y) << c.flags << " " << c.limits.x;
    }
}

TEST_F(SimpleImageTest, ATooltipTextTakesTheMouseAndOpensOnHover) {
    m_strings.Set(0, 30, u"Gold");
    TArray<char16_t> text;
    TextSetBufferStr(&text, 30);
    SimpleImage* image = Make(Coord2f{32, 32});
    image->SetFill();
    image->SetTooltip(u"");
    EXPECT_EQ(FrameGetMouseInput(image->m_frameId), 0u);
    MoveTo(20, 20);
    Update();
    EXPECT_FALSE(FrameGetChild(image->m_frameId, 0));

    image->SetTooltip(text.begin());
    EXPECT_EQ(FrameGetMouseInput(image->m_frameId), uint32_t{FRAME_MOUSE_HOVER});
    // Like the first point, this one lies inside the image, so the tooltip text is what makes the
    // difference between the two hovers.
    MoveTo(30, 30);
    Update();
    EXPECT_TRUE(FrameGetChild(image->m_frameId, 0));
}

TEST_F(SimpleImageTest, ATextureWithoutArtworkDimsIsAnError) {
    SimpleImage* image = Make(Coord2f{32, 32});
    const std::u16string name = ArtName(198163);
    // SetTexture passes a name and no dims, unlike SetImage and SetImageWhole. The error is raised
    // when the quad is computed, not here.
    image->SetTexture(name.c_str());
    EXPECT_ASSERTION(image->ComputeQuad(Rect2f{0, 0, 32, 32}), "m_artworkDims.x && m_artworkDims.y");
}

}  // namespace
