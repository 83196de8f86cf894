// The trait icon: what it draws for its states, how the locked look comes
// in, its native size and the swinging pointer arrow.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Trait/TraitImage.h"
#include "Vara/Ui/Widgets/Trait/TraitInt.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace trait_image_test {

using namespace Ui;

// Creates a trait icon under a test parent, sets its states and reads back the art pieces its
// frame drew: their files, layers, rectangles and alpha. A new icon is placed in one update and
// drawn in the next, so Make runs two unless a test wants to act before the first. Where a look
// changes over time, Step lets time pass and Update redraws before the pieces are read. The last
// test needs no frame and checks the table from trait line types to artwork files.
constexpr uint32_t TRAIT_ICON = 0x51234;

class TraitImageTest : public UiCtlTest {
protected:
    TraitImage* Make(bool settle = true) {
        TraitImage* image = CtlInstanceCreateChild<TraitImage>(m_parent, 0, 4, nullptr);
        // The frame has the slot's own size, so the art is drawn unscaled and the tests can expect
        // its rectangles in whole units.
        FrameSetPosSize(image->m_frameId, Coord2f{100, 100}, Coord2f{88, 100});
        if (settle) {
            Update();
            Update();
        }
        return image;
    }
    // Matches a piece by its first file, as the second is the mask, and gives null when the file
    // is not drawn. The piece is looked up again in the frame, so the result does not hang on the
    // list the loop walks.
    static const CtlArtPiece* Find(const TraitImage* image, uint32_t file) {
        for (const CtlArtPiece& p : Pieces(image->m_frameId))
            if (p.files[0] == file)
                return CtlArtFindPiece(image->m_frameId, p.layer, file);
        return nullptr;
    }
    // The colour's top byte is its alpha, 0 to 255.
    static uint32_t Alpha(const CtlArtPiece* drawn) { return drawn->color >> 24; }
};

TEST_F(TraitImageTest, WithoutATraitTheDefaultIconStandsUnderTheSlotFrameAndATraitShowsItsOwnIcon) {
    TraitImage* image = Make();
    const CtlArtPiece* icon = Find(image, TraitImageArt::DEFAULT_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->layer, 1u);
    EXPECT_EQ(icon->files[1], TraitImageArt::ICON_MASK);
    EXPECT_EQ(Alpha(icon), 255u);
    ASSERT_NE(Find(image, TraitImageArt::SLOT_FRAME), nullptr);
    EXPECT_EQ(Find(image, TraitImageArt::LOCKED), nullptr);
    // The art's 88 x 100 slot part covers the frame: the whole art is 128
    // units wide and high, 20 of them left of the frame.
    EXPECT_FLOAT_EQ(icon->rect.x1 - icon->rect.x0, 128.0f);
    EXPECT_FLOAT_EQ(icon->rect.y1 - icon->rect.y0, 128.0f);
    // Rectangles are relative to the frame, which itself stands at 100. The art runs from -20 to
    // 108, so 20 units hang over on each side of the 88 wide slot.
    EXPECT_FLOAT_EQ(icon->rect.x0, -20.0f);

    // The icon name is passed separately, so the address of a plain int is enough of a record
    // here; static keeps that address valid.
    static const int record = 0;
    image->SetTrait(&record, CtlArtFileName(TRAIT_ICON).chars);
    Update();
    ASSERT_NE(Find(image, TRAIT_ICON), nullptr);
    EXPECT_EQ(Find(image, TRAIT_ICON)->files[1], TraitImageArt::ICON_MASK);
    EXPECT_EQ(Find(image, TraitImageArt::DEFAULT_ICON), nullptr);
    // A record without an icon name shows the default icon (no assertion).
    static const int bare = 0;
    image->SetTrait(&bare, nullptr);
    Update();
    EXPECT_NE(Find(image, TraitImageArt::DEFAULT_ICON), nullptr);
    image->SetTrait(nullptr, nullptr);
    EXPECT_EQ(image->GetTrait(), nullptr);
}

TEST_F(TraitImageTest, LockedBeforeTheFirstUpdateShowsAtOnceAndLaterFadesOverItsSpring) {
    TraitImage* first = Make(false);
    first->SetLocked(true);
    EXPECT_FLOAT_EQ(first->GetLocked(), 1.0f);
    // Placed in the first update, drawn in the second.
    Update();
    Update();
    ASSERT_NE(Find(first, TraitImageArt::LOCKED), nullptr);
    // The locked look lies below the icon on layer 1, so an icon that fades out uncovers it.
    EXPECT_EQ(Find(first, TraitImageArt::LOCKED)->layer, 0u);
    EXPECT_EQ(Find(first, TraitImageArt::DEFAULT_ICON), nullptr);

    // Make uses a fixed child id, 4, so the first image has to go before the second is made.
    FrameDestroy(first->m_frameId);
    TraitImage* later = Make();
    later->SetLocked(true);
    // This image has already been updated, so the lock starts from 0 and moves only as time
    // passes.
    EXPECT_FLOAT_EQ(later->GetLocked(), 0.0f);
    Step(0.05f);
    const float mid = later->GetLocked();
    EXPECT_GT(mid, 0.0f);
    EXPECT_LT(mid, 1.0f);
    Update();
    // Both looks, the icon fading out by the locked amount.
    ASSERT_NE(Find(later, TraitImageArt::LOCKED), nullptr);
    const CtlArtPiece* icon = Find(later, TraitImageArt::DEFAULT_ICON);
    ASSERT_NE(icon, nullptr);
    // At a locked amount of 0.25 the icon's alpha would be 0.75 * 255 = 191.25, rounded to 191.
    EXPECT_EQ(Alpha(icon), static_cast<uint32_t>(std::lround((1 - later->GetLocked()) * 255)));
    // At most 40 steps, 2 seconds in all, so a spring that never arrives fails the next check and
    // does not hang the test.
    for (int i = 0; i < 40 && later->GetLocked() < 1; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(later->GetLocked(), 1.0f);
    Update();
    // Once fully locked the icon is not drawn at all, not even with alpha 0.
    EXPECT_EQ(Find(later, TraitImageArt::DEFAULT_ICON), nullptr);
}

TEST_F(TraitImageTest, MeasuresTheLimitUpToTheSlotsSize) {
    TraitImage* image = Make();
    // Each axis is cut on its own and the proportions are not kept: a limit of 200 x 60 gives
    // min(200, 88) = 88 by min(60, 100) = 60. An infinite limit gives the full slot.
    const struct {
        Coord2f limit, want;
    } cases[] = {
        {{50, 50}, {50, 50}},
        {{INFINITY, INFINITY}, {88, 100}},
        {{200, 60}, {88, 60}},
        {{88, 100}, {88, 100}},
    };
    for (const auto& c : cases) {
        const Coord2f got = FrameMeasure(image->m_frameId, c.limit);
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.limit.x << " x " << c.limit.y;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.limit.x << " x " << c.limit.y;
    }
}

TEST_F(TraitImageTest, OverlaysAndGlowTakeTheirLayers) {
    TraitImage* image = Make();
    image->SetStateBit4(true);
    image->SetStateBit2(true);
    // No piece is expected for this bit; it is checked below through GetState.
    image->SetStateBit1(true);
    image->SetGlow(true, false);
    // The glow is at its full amount at once, before any update.
    EXPECT_FLOAT_EQ(image->GetGlow(), 1.0f);
    Update();
    const struct {
        uint32_t file, layer;
    } want[] = {
        {TraitImageArt::OVERLAY_4, 2}, {TraitImageArt::OVERLAY_2, 3}, {TraitImageArt::GLOW, 5},
    };
    for (const auto& w : want) {
        const CtlArtPiece* drawn = Find(image, w.file);
        ASSERT_NE(drawn, nullptr) << std::hex << w.file;
        EXPECT_EQ(drawn->layer, w.layer) << std::hex << w.file;
    }
    // Even at the full amount the glow is drawn about half transparent, 128 of 255.
    EXPECT_EQ(Alpha(Find(image, TraitImageArt::GLOW)), 128u);
    EXPECT_EQ(image->GetState() & TRAIT_IMAGE_STATE_1, TRAIT_IMAGE_STATE_1);
    // The second argument swaps the glow's file for the alternate one; the two are never drawn
    // together.
    image->SetGlow(true, true);
    Update();
    EXPECT_EQ(Find(image, TraitImageArt::GLOW), nullptr);
    EXPECT_NE(Find(image, TraitImageArt::GLOW_ALTERNATE), nullptr);
    image->SetGlow(false, false);
    Update();
    EXPECT_EQ(Find(image, TraitImageArt::GLOW_ALTERNATE), nullptr);
    EXPECT_EQ(image->GetState() & (TRAIT_IMAGE_STATE_GLOW | TRAIT_IMAGE_STATE_GLOW_ALTERNATE), 0);
}

TEST_F(TraitImageTest, TheArrowSwingsAtTheLeftEdgeAndIsRedrawnEveryFrame) {
    TraitImage* image = Make();
    image->SetArrow(true);
    EXPECT_FLOAT_EQ(image->GetPhase(), 0.0f);
    std::vector<float> centres;
    for (int i = 0; i < 6; ++i) {
        Step(0.1f);
        Update();
        // Looked up anew in each round, because every update draws the arrow again.
        const CtlArtPiece* arrow = Find(image, TraitImageArt::ARROW);
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->layer, 6u);
        EXPECT_FLOAT_EQ(arrow->rect.x1 - arrow->rect.x0, 64.0f);
        // The shown 32 x 48 part is centred on the frame's left edge (0).
        const float centre = (arrow->rect.x0 + arrow->rect.x1) / 2;
        EXPECT_LE(std::fabs(centre), 3.0f + 1e-4f);
        // The swing is 3 units to either side. At a phase of pi/2 the 64 wide art would run from
        // -29 to 35, which puts its centre at 3.
        EXPECT_NEAR(centre, 3.0f * std::sin(image->GetPhase()), 1e-4f);
        centres.push_back(centre);
    }
    EXPECT_NE(centres.front(), centres.back());
    // The arrow's overlay lies under the glow on layer 5, the arrow itself above it on layer 6.
    EXPECT_EQ(Find(image, TraitImageArt::OVERLAY_ARROW)->layer, 4u);
    image->SetArrow(false);
    Update();
    EXPECT_EQ(Find(image, TraitImageArt::ARROW), nullptr);
}

// A trait line's artwork: the runs of the table, 0x307AC skipped, 65-69
// sharing 42-46's art, and no art for the types between the runs or past
// them.
TEST(TraitIntLineImage, EachTypeItsFileAndTypesWithoutArtNone) {
    // Runs are checked at their ends, where an offset error shows: types 2 and 11 are 9 apart, as
    // are 0x30798 and 0x307A1. From type 26 to 27 the file jumps by two, over the skipped one.
    const struct {
        uint32_t type, file;
    } cases[] = {
        {2, 0x30798},  {11, 0x307A1}, {13, 0x307A2}, {17, 0x307A6}, {22, 0x307A7}, {26, 0x307AB},
        {27, 0x307AD}, {31, 0x307B1}, {42, 0x307B2}, {46, 0x307B6}, {54, 0x6C9B8}, {58, 0x6C9BC},
        {60, 0x307BC}, {61, 0x697C9}, {62, 0x46BA3}, {63, 0x46BA4}, {64, 0x307C0}, {65, 0x307B2},
        {69, 0x307B6}, {0, 0},        {1, 0},        {12, 0},       {18, 0},       {21, 0},
        {32, 0},       {41, 0},       {47, 0},       {53, 0},       {59, 0},       {70, 0},
        {UINT32_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraitIntGetLineImage(c.type), c.file) << c.type;
    for (uint32_t type = 0; type < 70; ++type)
        EXPECT_NE(TraitIntGetLineImage(type), 0x307ACu) << type;
    // The shared art lies 23 types back: 65 - 23 = 42 and 69 - 23 = 46.
    for (uint32_t type = 65; type <= 69; ++type)
        EXPECT_EQ(TraitIntGetLineImage(type), TraitIntGetLineImage(type - 23)) << type;
}

}  // namespace trait_image_test
