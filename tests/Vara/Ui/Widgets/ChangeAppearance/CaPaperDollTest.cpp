// The paper doll's own state, without a frame: the female bank across sex
// switches, the framing it eases to per race, height and close-up, and
// when a change makes a new model rather than updating the last.

#include <gtest/gtest.h>

#include <cstring>

#include "Vara/Ui/Widgets/ChangeAppearance/CaPaperDoll.h"

namespace CaPaperDollTestFile {

constexpr uint32_t HAIR = 16, SKIN = 0, EYES = 31, NOSE = 20;

// A look of race and sex with every other byte 1.
void Look(uint8_t (&out)[CHAR_APPEARANCES], uint32_t race, uint32_t sex, uint32_t height = 1) {
    std::memset(out, 1, sizeof out);
    out[CHAR_APPEARANCE_INDEX_RACE] = static_cast<uint8_t>(race);
    out[CHAR_APPEARANCE_INDEX_SEX] = static_cast<uint8_t>(sex);
    out[CHAR_APPEARANCE_INDEX_HEIGHT] = static_cast<uint8_t>(height);
}

// Choices made while female come back after a switch to male and back;
// the male ones stay the male's; unbanked values are shared.
TEST(CaPaperDoll, TheFemaleChoicesSurviveASexSwitchAndBack) {
    CaPaperDoll doll;
    uint8_t look[CHAR_APPEARANCES];
    Look(look, 2, CA_PAPER_DOLL_SEX_FEMALE);
    doll.SetAppearanceData(look);
    doll.SetAppearanceValue(HAIR, 5);
    doll.SetAppearanceValue(EYES, 6);
    doll.SetAppearanceValue(NOSE, 7);

    doll.SetAppearanceValue(CHAR_APPEARANCE_INDEX_SEX, 0);
    EXPECT_EQ(doll.GetAppearanceValue(HAIR), 0) << "the male's own hair: none chosen yet";
    EXPECT_EQ(doll.GetAppearanceValue(NOSE), 7) << "not banked: shared";
    doll.SetAppearanceValue(HAIR, 2);

    doll.SetAppearanceValue(CHAR_APPEARANCE_INDEX_SEX, CA_PAPER_DOLL_SEX_FEMALE);
    EXPECT_EQ(doll.GetAppearanceValue(HAIR), 5);
    EXPECT_EQ(doll.GetAppearanceValue(EYES), 6);
    uint8_t male[CHAR_APPEARANCES];
    doll.GetAppearanceDataForSex(male, 0);
    EXPECT_EQ(male[HAIR], 2);
    EXPECT_EQ(male[CHAR_APPEARANCE_INDEX_SEX], 0);
    uint8_t all[CHAR_APPEARANCES];
    doll.GetAppearanceData(all);
    EXPECT_EQ(all[HAIR], 5);
    EXPECT_EQ(all[CHAR_APPEARANCE_INDEX_SEX], CA_PAPER_DOLL_SEX_FEMALE);
}

// A whole record is kept as it is, whatever sex the doll had before: a
// male record over a female doll leaves no byte in the female bank.
TEST(CaPaperDoll, AWholeRecordOfAnotherSexReadsBackAsItCame) {
    CaPaperDoll doll;
    uint8_t look[CHAR_APPEARANCES];
    Look(look, 2, CA_PAPER_DOLL_SEX_FEMALE);
    doll.SetAppearanceData(look);
    uint8_t male[CHAR_APPEARANCES];
    Look(male, 2, 0);
    male[HAIR] = 7, male[EYES] = 8;
    doll.SetAppearanceData(male);
    uint8_t shown[CHAR_APPEARANCES];
    doll.GetAppearanceData(shown);
    EXPECT_EQ(std::memcmp(shown, male, CHAR_APPEARANCES), 0);
}

// A Thornel's skin value is one for both sexes.
TEST(CaPaperDoll, AThornelsSkinIsSharedByBothSexes) {
    CaPaperDoll doll;
    uint8_t look[CHAR_APPEARANCES];
    Look(look, CA_PAPER_DOLL_RACE_THORNEL, CA_PAPER_DOLL_SEX_FEMALE);
    doll.SetAppearanceData(look);
    doll.SetAppearanceValue(SKIN, 9);
    doll.SetAppearanceValue(CHAR_APPEARANCE_INDEX_SEX, 0);
    EXPECT_EQ(doll.GetAppearanceValue(SKIN), 9);
    doll.SetAppearanceValue(SKIN, 4);
    doll.SetAppearanceValue(CHAR_APPEARANCE_INDEX_SEX, CA_PAPER_DOLL_SEX_FEMALE);
    EXPECT_EQ(doll.GetAppearanceValue(SKIN), 4);
}

// The full figure's scale is the race's factor times the height's; a race
// of no table (the server's record) is framed neutrally, not fatally.
TEST(CaPaperDoll, TheFullFigureScalesByRaceAndHeight) {
    const struct {
        uint32_t race, height;
        float scale;
    } cases[] = {{3, 0, 0.75f * 0.9f}, {3, 15, 0.75f * 1.1f}, {3, 16, 0.75f}, {0, 15, 1.4f * 1.1f}, {7, 0, 0.9f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CaPaperDollFullScale(c.race, c.height), c.scale, 1e-5f) << c.race << " " << c.height;
    EXPECT_EQ(CaPaperDollFraming(7).cameraDistance, 90.0f);
    EXPECT_EQ(CaPaperDollFraming(7).fullFemale.y, 0.0f);
    EXPECT_EQ(CaPaperDollFraming(1).pivotClose.y, 35.0f);
}

// The framing eases: a step of 0.1 s is on its way, a few seconds arrive;
// the close-up's target is the race's factor alone, at its own offset.
TEST(CaPaperDoll, TheFramingEasesTowardTheFullFigureAndTheCloseUp) {
    CaPaperDoll doll;
    uint8_t look[CHAR_APPEARANCES];
    Look(look, 3, 0, 15);
    doll.SetAppearanceData(look);
    doll.Advance(0);  // the targets of the look
    EXPECT_NEAR(doll.DisplayScaleTarget(), 0.75f * 1.1f, 1e-5f);
    doll.Advance(0.1f);
    EXPECT_GT(doll.DisplayScale(), 0.0f);
    EXPECT_LT(doll.DisplayScale(), 0.75f * 1.1f);
    for (int i = 0; i < 60; ++i)
        doll.Advance(0.1f);
    EXPECT_NEAR(doll.DisplayScale(), 0.75f * 1.1f, 1e-3f);

    EXPECT_EQ(doll.Closeness(), 0.0f);
    doll.SetCloseUp(true);
    doll.Advance(0);
    EXPECT_NEAR(doll.DisplayScaleTarget(), 0.75f, 1e-5f);
    doll.Advance(0.1f);
    EXPECT_GT(doll.Offset().y, -360.0f) << "on its way, not there";
    // The view the figure is rendered from closes in as smoothly.
    EXPECT_GT(doll.Closeness(), 0.0f);
    EXPECT_LT(doll.Closeness(), 0.9f);
    for (int i = 0; i < 60; ++i)
        doll.Advance(0.1f);
    EXPECT_NEAR(doll.Offset().y, -360.0f, 0.5f);
    EXPECT_NEAR(doll.Offset().x, -11.0f, 0.1f);
    EXPECT_NEAR(doll.Closeness(), 1.0f, 1e-3f);
    doll.SetCloseUp(false);
    for (int i = 0; i < 60; ++i)
        doll.Advance(0.1f);
    EXPECT_NEAR(doll.Closeness(), 0.0f, 1e-3f);
}

// A change within the race and sex updates the model; another sex makes a
// new one.
TEST(CaPaperDoll, OnlyAnotherRaceOrSexMakesANewModel) {
    CaPaperDoll doll;
    uint8_t look[CHAR_APPEARANCES];
    Look(look, 2, 0);
    doll.SetAppearanceData(look);
    ASSERT_TRUE(doll.HasModel());
    EXPECT_EQ(doll.ModelsMade(), 1u);
    doll.SetAppearanceValue(HAIR, 3);
    EXPECT_EQ(doll.ModelsMade(), 1u);
    doll.SetAppearanceValue(CHAR_APPEARANCE_INDEX_SEX, CA_PAPER_DOLL_SEX_FEMALE);
    EXPECT_EQ(doll.ModelsMade(), 2u);
}

}  // namespace CaPaperDollTestFile
