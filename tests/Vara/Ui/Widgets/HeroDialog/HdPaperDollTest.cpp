// The character preview's own rules, without a frame: a click against a
// drag, the fling that slows, the outfit states it takes and refuses, and
// the sizes it asks for per race.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vara/Ui/Widgets/HeroDialog/HdPaperDoll.h"
#include "tests/Support/LogCapture.h"

namespace HdPaperDollTestFile {

class CHeard final : public IHdPaperDollNotify {
public:
    void OnClicked() override { ++clicks; }
    void OnOutfitStateChanged(CharClient::CCharacter*, uint32_t state) override { states.push_back(state); }
    int clicks = 0;
    std::vector<uint32_t> states;
};

struct Listened {
    Listened() { doll.m_notifyTarget = static_cast<IHdPaperDollNotify*>(&heard); }
    CHeard heard;
    HdPaperDoll doll;
};

// A press and release is a click unless a step of the pointer went past
// one unit (squared) in between; only the horizontal part turns the figure.
TEST(HdPaperDoll, AClickIsAPressWithoutADragAndOnlyTheLeftButtonCounts) {
    const struct {
        const char* name;
        uint32_t button;
        std::vector<Coord2f> moves;
        int clicks;
        float yaw;
    } cases[] = {
        {"still", 0, {}, 1, 0},
        {"a jitter under one unit", 0, {{10.5f, 20.5f}}, 1, 0.5f * HD_PAPER_DOLL_YAW_PER_UNIT},
        {"exactly one unit", 0, {{11, 20}}, 1, HD_PAPER_DOLL_YAW_PER_UNIT},
        {"a drag", 0, {{14, 20}}, 0, 4 * HD_PAPER_DOLL_YAW_PER_UNIT},
        {"a drag back to the start", 0, {{14, 20}, {10, 20}}, 0, 0},
        {"a vertical drag", 0, {{10, 40}}, 0, 0},
        {"the right button", 1, {{14, 20}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Listened l;
        l.doll.Press(c.button, Coord2f{10, 20});
        for (const Coord2f& at : c.moves)
            l.doll.MoveTo(at);
        l.doll.Release(c.button);
        EXPECT_EQ(l.heard.clicks, c.clicks);
        EXPECT_NEAR(l.doll.UserYaw(), c.yaw, 1e-6f);
        EXPECT_EQ(l.doll.State() & (HD_PAPER_DOLL_STATE_BUTTON_HELD | HD_PAPER_DOLL_STATE_MOVED), 0u);
    }
}

// After a fling the figure keeps turning, each update's turn at least a
// tenth smaller than the last, until the squared speed falls to 0.01;
// while the button is held it does not coast.
TEST(HdPaperDoll, AFlingKeepsTurningAndSlowsUntilItStops) {
    Listened l;
    l.doll.Press(0, Coord2f{0, 0});
    l.doll.MoveTo(Coord2f{20, 0});
    const float afterDrag = l.doll.UserYaw();
    l.doll.Advance(0.016f);
    EXPECT_FLOAT_EQ(l.doll.UserYaw(), afterDrag) << "held: no coast";
    l.doll.Press(0, Coord2f{20, 0});
    l.doll.MoveTo(Coord2f{40, 0});
    l.doll.Release(0);
    float last = l.doll.UserYaw(), step = 1e9f;
    int turning = 0;
    for (int i = 0; i < 200; ++i) {
        l.doll.Advance(0.016f);
        const float d = l.doll.UserYaw() - last;
        last = l.doll.UserYaw();
        if (d == 0)
            break;
        ++turning;
        EXPECT_GT(d, 0.0f);
        EXPECT_LE(d, step * 0.9f + 1e-7f) << "update " << i;
        step = d;
    }
    EXPECT_GT(turning, 10) << "the fling carries on after the release";
    EXPECT_LT(turning, 200) << "and stops";
    // A larger step removes more: a frame of a second stops it at once.
    l.doll.Press(0, Coord2f{0, 0});
    l.doll.MoveTo(Coord2f{20, 0});
    l.doll.Release(0);
    const float released = l.doll.UserYaw();
    l.doll.Advance(1.0f);
    EXPECT_FLOAT_EQ(l.doll.UserYaw(), released);
}

// The town clothes are never forced (a page may ask: refused and logged),
// nor a state past the follow state; the others are taken and told once;
// a reset follows the character again.
TEST(HdPaperDoll, TheOutfitStatesItTakesAndRefuses) {
    Listened l;
    EXPECT_EQ(l.doll.OutfitState(), HD_PAPER_DOLL_OUTFIT_FOLLOW);
    CLogCapture log;
    EXPECT_FALSE(l.doll.SetOutfitState(HD_PAPER_DOLL_OUTFIT_CLOTHING));
    EXPECT_FALSE(l.doll.SetOutfitState(5));
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("outfit state 1 refused"), std::string::npos) << lines[0];
    EXPECT_EQ(l.doll.OutfitState(), HD_PAPER_DOLL_OUTFIT_FOLLOW);
    EXPECT_TRUE(l.heard.states.empty());

    EXPECT_TRUE(l.doll.SetOutfitState(HD_PAPER_DOLL_OUTFIT_SHAPESHIFT));
    EXPECT_TRUE(l.doll.SetOutfitState(HD_PAPER_DOLL_OUTFIT_SHAPESHIFT));
    EXPECT_EQ(l.heard.states, std::vector<uint32_t>{HD_PAPER_DOLL_OUTFIT_SHAPESHIFT});
    EXPECT_TRUE(l.doll.SetOutfitState(HD_PAPER_DOLL_OUTFIT_ARMOR));
    l.doll.ResetPreview();
    l.doll.FollowCharacterOutfit();
    EXPECT_EQ(l.heard.states, (std::vector<uint32_t>{HD_PAPER_DOLL_OUTFIT_SHAPESHIFT, HD_PAPER_DOLL_OUTFIT_ARMOR,
                                                     HD_PAPER_DOLL_OUTFIT_FOLLOW}));
}

// Which garments an outfit state shows: none forced as town clothes, any
// while following the character, else those of its own kind.
TEST(HdPaperDoll, AGarmentShowsUnderTheOutfitStatesOfItsKind) {
    const struct {
        uint32_t state, kind;
        bool shows;
    } cases[] = {
        {HD_PAPER_DOLL_OUTFIT_FOLLOW, 0, true},    {HD_PAPER_DOLL_OUTFIT_FOLLOW, 1, true},
        {HD_PAPER_DOLL_OUTFIT_ARMOR, 0, true},     {HD_PAPER_DOLL_OUTFIT_ARMOR, 1, false},
        {HD_PAPER_DOLL_OUTFIT_CLOTHING, 1, false}, {HD_PAPER_DOLL_OUTFIT_SHAPESHIFT, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HdPaperDollDefSuitsOutfit(c.state, c.kind), c.shows) << c.state << " " << c.kind;
}

// The armour slots wear on their own index, the town clothes on their
// armour counterpart's; weapons and the rest on none.
TEST(HdPaperDoll, ATownClothesSlotWearsOnItsArmourCounterpart) {
    const struct {
        uint32_t slot, index;
    } cases[] = {{1, 0}, {2, 1}, {5, CHAR_APPEARANCE_ARMOR_HELM}, {7, 6}, {14, CHAR_APPEARANCE_ARMOR_CHEST},
                 {15, 2}, {16, 3}, {17, CHAR_APPEARANCE_ARMOR_HELM}, {18, CHAR_APPEARANCE_ARMOR_LEGS},
                 {0, CHAR_APPEARANCE_ARMOR_INDEXES}, {13, CHAR_APPEARANCE_ARMOR_INDEXES},
                 {19, CHAR_APPEARANCE_ARMOR_INDEXES}, {29, CHAR_APPEARANCE_ARMOR_INDEXES},
                 {60, CHAR_APPEARANCE_ARMOR_INDEXES}};
    for (const auto& c : cases)
        EXPECT_EQ(HdPaperDollArmorIndex(c.slot), c.index) << c.slot;
}

// The preferred size by race; a race of no table and a preview without a
// character write none.
TEST(HdPaperDoll, ItAsksForItsRacesSizeAndWithoutACharacterForNone) {
    const Coord2f sizes[] = {{300, 400}, {400, 400}, {250, 400}, {320, 400}, {250, 400}};
    for (uint32_t race = 0; race < 5; ++race) {
        Coord2f size{};
        ASSERT_TRUE(HdPaperDollPreferredSize(race, &size)) << race;
        EXPECT_EQ(size.x, sizes[race].x) << race;
        EXPECT_EQ(size.y, sizes[race].y) << race;
    }
    Coord2f untouched{7, 7};
    EXPECT_FALSE(HdPaperDollPreferredSize(5, &untouched));
    EXPECT_EQ(untouched.x, 7.0f);

    HdPaperDoll doll;
    Coord2f native{0, 0};
    FrameMeasureRecord record{1000, 1000, &native};
    doll.OnMeasure(&record);
    EXPECT_EQ(native.x, 0.0f);
    EXPECT_EQ(native.y, 0.0f);
}

}  // namespace HdPaperDollTestFile
