// The floor changer: the nearest floor for one no icon has (the first of
// two as near, exact for any pair of floors), three icons for a map that
// names no floors, steps clamped at both ends, the player's marker only
// for a listed floor, and clicks that count only inside an icon's diamond.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Widgets/WorldMap/WmFloorChanger.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

using namespace Ui::WorldMap;

TEST(WmFloorChanger, TheNearestFloorIsExactAndTheFirstOfEqualsWins) {
    const struct {
        std::vector<int32_t> floors;
        int32_t ask, want;
    } cases[] = {
        {{-1, 2, 5}, 3, 2},
        {{0, 2}, 1, 0},
        {{0, 2}, 2, 2},
        {{INT_MIN, INT_MAX}, 0, INT_MAX},  // 2^31 against 2^31 - 1: past 32 bits
        {{INT_MIN, INT_MAX}, -1, INT_MIN},
        {{-3, 3}, 0, -3},
        {{INT_MAX}, INT_MIN, INT_MAX},
        {{}, 3, WM_FLOOR_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WmNearestFloor(c.floors.data(), unsigned(c.floors.size()), c.ask), c.want) << c.ask;
}

// A map that lists more floors than the children's range holds gets icons
// for the first 0x100000 of them (one icon frame each, so the count is
// checked where the changer decides it).
TEST(WmFloorChanger, TheIconsStopAtTheChildrensRange) {
    const struct {
        unsigned listed, icons;
    } cases[] = {
        {0, 3}, {1, 1}, {5, 5}, {0xFFFFF, 0xFFFFF}, {0x100000, 0x100000}, {0x100001, 0x100000}, {UINT_MAX, 0x100000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WmFloorIconCount(c.listed), c.icons) << c.listed;
    // The marker's child code lies past the last icon's (code count + 1).
    EXPECT_GT(WM_FLOOR_MARKER_CHILD, WM_FLOOR_ICONS_MAX + 1);
}

TEST(WmFloorChanger, AnIconIsHitInsideItsDiamondOnly) {
    const struct {
        Coord2f at;
        bool hit;
    } cases[] = {
        {{32, 32}, true}, {{57, 32}, true}, {{58, 32}, false}, {{32, 47}, true}, {{32, 48}, false},
        {{45, 39}, true},  // 13 across: below 8 high
        {{45, 40}, false}, {{7, 17}, false},  // the square's corner
    };
    for (const auto& c : cases)
        EXPECT_EQ(WmFloorIconHit({32, 32}, c.at), c.hit) << c.at.x << ", " << c.at.y;
}

class CFloorOwner final : public IWmFloorChangerOwner {
public:
    void SetFloor(int32_t floor) override { asked.push_back(floor); }
    std::vector<int32_t> asked;
};

class WmFloorChangerFrameTest : public CtlTest {
protected:
    CWmFloorChanger* Make(const std::vector<int32_t>& floors, int32_t floor, int32_t player) {
        m_frame = FrameCreate(m_parent, 0, 4, WmFloorChangerProc, static_cast<IWmFloorChangerOwner*>(&m_owner));
        FrameSetPosSize(m_frame, {10, 10}, {128, 128});
        auto* changer = static_cast<CWmFloorChanger*>(FrameGetInstance(m_frame));
        changer->Init(floors.data(), unsigned(floors.size()), floor, player);
        FrameUpdate(0, 0, 0);
        return changer;
    }
    bool Highlighted(CWmFloorChanger* changer, unsigned index) {
        return static_cast<CWmFloorIcon*>(FrameGetInstance(changer->GetIcon(index)))->IsHighlighted();
    }
    void Click(uint32_t icon, float x, float y) {
        FrameMouseRecord record{0, 0, x, y, 1, 1, 0};
        FrameMsgSend(FrameFromId(icon), FRAME_MSG_MOUSE_DOWN, &record, nullptr);
    }
    CFloorOwner m_owner;
    uint32_t m_frame = 0;
};

TEST_F(WmFloorChangerFrameTest, NoFloorsGiveThreeAndStepsStopAtBothEnds) {
    CWmFloorChanger* changer = Make({}, 1, 1);
    ASSERT_EQ(changer->GetFloorCount(), 3u);
    EXPECT_TRUE(Highlighted(changer, 1));
    EXPECT_FALSE(Highlighted(changer, 0));
    changer->StepFloorSelection(+1);
    changer->StepFloorSelection(+1);
    EXPECT_EQ(changer->GetSelectedFloor(), 2);
    changer->StepFloorSelection(-5);
    EXPECT_EQ(changer->GetSelectedFloor(), 0);
    EXPECT_TRUE(Highlighted(changer, 0));
    EXPECT_TRUE(m_owner.asked.empty());
}

TEST_F(WmFloorChangerFrameTest, TheMarkerFollowsOnlyListedPlayerFloors) {
    CWmFloorChanger* changer = Make({-1, 2, 5}, 3, 2);
    EXPECT_EQ(changer->GetSelectedFloor(), 2);
    EXPECT_EQ(changer->GetMarkerIndex(), 1u);
    changer->SetPlayerFloor(7);
    EXPECT_EQ(changer->GetMarkerIndex(), 3u);  // one step past the last icon
    EXPECT_EQ(changer->GetPlayerFloor(), 2);
    changer->SetPlayerFloor(5);
    EXPECT_EQ(changer->GetMarkerIndex(), 2u);
}

TEST_F(WmFloorChangerFrameTest, AClickOnTheDiamondShowsItsFloorAndOneOnTheCornerDoesNot) {
    CWmFloorChanger* changer = Make({0, 1}, 0, 0);
    Click(changer->GetIcon(1), 4, 4);
    EXPECT_TRUE(m_owner.asked.empty());
    EXPECT_EQ(changer->GetSelectedFloor(), 0);
    Click(changer->GetIcon(1), 32, 32);
    EXPECT_EQ(m_owner.asked, std::vector<int32_t>{1});
    EXPECT_TRUE(Highlighted(changer, 1));
    EXPECT_FALSE(Highlighted(changer, 0));
}

}  // namespace
