// The dye swatch: its colour and chip variant, the wipes, the name tooltip
// and the click.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDyeSwatch.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Drives dye swatches through the frame system and reads back their colour, chip art, wipes,
// tooltip and click notice. Swatches hang under the fixture's parent and report clicks to a
// recorder that keeps the pointers in order. Layout, pointer and wipe effects are checked after an
// update has run, so each test alternates actions with updates. The name buffer sits at namespace
// scope because the name callback is a plain function that captures nothing.
inline TArray<char16_t> g_dyeName;

struct SwatchRecord final : ICtlDyeSwatchNotify {
    void OnSwatchClicked(CtlDyeSwatch* swatch) override { clicked.push_back(swatch); }
    std::vector<CtlDyeSwatch*> clicked;
};

class CtlDyeSwatchTest : public UiCtlTest {
protected:
    void TearDown() override {
        // The callback returns a pointer into g_dyeName, so it is removed before the buffer is
        // freed.
        CtlDyeSwatchSetNameProc(nullptr);
        g_dyeName.Free();
        UiCtlTest::TearDown();
    }
    // Swatches are 32 units square with their corner at (x, 100): x = 100 and x = 140 do not
    // overlap, and the point (110, 110) hits the first.
    uint32_t MakeSwatch(uint32_t code, float x) {
        const uint32_t frame = CtlDyeSwatchCreate(m_parent, 0, code, &m_owner);
        FrameSetPosSize(frame, Coord2f{x, 100}, Coord2f{32, 32});
        return frame;
    }
    static CtlDyeSwatch* Swatch(uint32_t frame) { return static_cast<CtlDyeSwatch*>(FrameGetInstance(frame)); }
    SwatchRecord m_owner;
};

TEST_F(CtlDyeSwatchTest, SwatchesOfOneColourShareTheirChipAndTurn) {
    const uint8_t base[3] = {200, 40, 9};
    const uint32_t a = MakeSwatch(1, 100), b = MakeSwatch(2, 140);
    EXPECT_EQ(Swatch(a)->GetColor(), 0u);  // nothing until a dye is set
    // Without a dye record the shift is neutral: the base colour shows.
    Swatch(a)->SetDye(nullptr, base, 7, false, 1.0f);
    Swatch(b)->SetDye(nullptr, base, 8, true, 1.0f);
    Update();
    Update();
    EXPECT_EQ(Swatch(a)->GetColor(), 0xFFC82809u);
    // 249 is 200 + 40 + 9, the sum of the base channels; the dye values 7 and 8 differ but leave
    // it alone.
    EXPECT_EQ(Swatch(a)->GetVariant(), 249u);
    EXPECT_EQ(Swatch(a)->GetVariant(), Swatch(b)->GetVariant());
    EXPECT_TRUE(CtlArtFindPiece(a, 0, CTL_DYE_SWATCH_CHIP_ALT_ART));  // 249 is odd
    EXPECT_EQ(Swatch(a)->GetValue(), 7);
    EXPECT_FALSE(CtlArtFindPiece(a, 1, CTL_DYE_SWATCH_MARKED_ART));
    EXPECT_TRUE(CtlArtFindPiece(b, 1, CTL_DYE_SWATCH_MARKED_ART));
    EXPECT_TRUE(Swatch(b)->IsMarked());
    EXPECT_EQ(CountLayer(a, 2) + CountLayer(a, 3), 2u);
}

TEST_F(CtlDyeSwatchTest, SelectingAgainKeepsTheWipeRunning) {
    const uint32_t a = MakeSwatch(1, 100);
    Update();
    EXPECT_EQ(Swatch(a)->SelectionWipe().State(), uint32_t{CtlWipe::HIDDEN});
    Swatch(a)->SetSelected(true);
    FrameUpdate(0.2f, 0, 0);
    const float progress = Swatch(a)->SelectionWipe().Params().x0;
    // A repeated selection must not restart the wipe, so its progress is compared before any more
    // time passes.
    Swatch(a)->SetSelected(true);
    EXPECT_FLOAT_EQ(Swatch(a)->SelectionWipe().Params().x0, progress);
    FrameUpdate(0.2f, 0, 0);
    EXPECT_EQ(Swatch(a)->SelectionWipe().State(), uint32_t{CtlWipe::SHOWN});
    Swatch(a)->SetSelected(false);
    FrameUpdate(0.4f, 0, 0);
    EXPECT_EQ(Swatch(a)->SelectionWipe().State(), uint32_t{CtlWipe::HIDDEN});
}

TEST_F(CtlDyeSwatchTest, TheNameTooltipNeedsANameAndAClickNotifiesWithSound2) {
    const uint8_t base[3] = {10, 10, 10};
    const uint32_t a = MakeSwatch(1, 100);
    Swatch(a)->SetDye(nullptr, base, 1, false, 1.0f);
    Update();
    MoveTo(110, 110);
    Update();
    EXPECT_FALSE(FrameGetChild(a, 0));  // no name
    EXPECT_EQ(Swatch(a)->HoverWipe().State(), uint32_t{CtlWipe::WIPE_IN});
    // Leaving and coming back gives the swatch a fresh hover once the name callback is installed.
    MoveTo(500, 500);
    Update();
    EXPECT_EQ(Swatch(a)->HoverWipe().State(), uint32_t{CtlWipe::WIPE_OUT});
    m_strings.Set(0, 62, u"Abyss");
    TextSetBufferStr(&g_dyeName, 62);
    CtlDyeSwatchSetNameProc([](const void*) { return TextCoded(g_dyeName.begin()); });
    MoveTo(110, 110);
    Update();
    EXPECT_TRUE(FrameGetChild(a, 0));
    Click(110, 110);
    ASSERT_EQ(m_owner.clicked.size(), 1u);
    EXPECT_EQ(m_owner.clicked[0], Swatch(a));
    // Comparing the whole list also proves that the two hovers made no sound.
    EXPECT_EQ(g_uiSounds, (std::vector<uint32_t>{CTL_DYE_SWATCH_SOUND_CLICK}));
}

}  // namespace
