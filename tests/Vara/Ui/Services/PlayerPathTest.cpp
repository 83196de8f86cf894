// The player's path: the first position is always taken, later ones only
// 128 units on (127 records nothing), the 501st point replaces the oldest,
// listeners hear each new point, and no character records nothing.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Ui/Services/PlayerPath/PlayerPath.h"

namespace {

using Ui::CPlayerPath;

class CPathListener final : public Ui::IPlayerPathNotify {
public:
    void OnPlayerPathPoint(const Coord2f& point) override { heard.push_back(point.x); }
    std::vector<float> heard;
};

Coord2f g_at{0, 0};
bool g_has = false;
bool Source(Coord2f* out) {
    *out = g_at;
    return g_has;
}

TEST(PlayerPath, PointsAre128UnitsApartAndTheRingKeepsTheNewest500) {
    CPlayerPath path;
    CPathListener listener;
    path.AddNotify(&listener);
    path.SetPositionSource(Source);
    g_has = false;
    path.Update(0.1f);
    EXPECT_EQ(path.GetCount(), 0u);
    g_has = true;
    g_at = {-5000, 7};
    path.Update(0.1f);
    g_at = {-5000 + 127, 7};
    path.Update(0.1f);
    EXPECT_EQ(path.GetCount(), 1u);
    g_at = {-5000 + 128, 7};
    path.Update(0.1f);
    EXPECT_EQ(path.GetCount(), 2u);
    EXPECT_EQ(listener.heard, (std::vector<float>{-5000, -4872}));
    // 500 points, then a 501st: the former second point is now the oldest.
    for (unsigned i = 2; i < Ui::PLAYER_PATH_POINTS + 1; ++i)
        path.Sample({-5000.0f + 128.0f * float(i), 7});
    EXPECT_EQ(path.GetCount(), Ui::PLAYER_PATH_POINTS);
    EXPECT_FLOAT_EQ(path.GetPoint(0).x, -4872);
    EXPECT_FLOAT_EQ(path.GetPoint(499).x, -5000.0f + 128.0f * 500);
    // Standing still adds nothing; the ring keeps going round.
    path.Sample({-5000.0f + 128.0f * 500, 7});
    EXPECT_FLOAT_EQ(path.GetPoint(0).x, -4872);
    for (unsigned i = 501; i < 1300; ++i)
        path.Sample({-5000.0f + 128.0f * float(i), 7});
    EXPECT_FLOAT_EQ(path.GetPoint(0).x, -5000.0f + 128.0f * 800);
    EXPECT_FLOAT_EQ(path.GetPoint(499).x, -5000.0f + 128.0f * 1299);
    EXPECT_EQ(listener.heard.size(), 1300u);
    path.RemoveNotify(&listener);
}

}  // namespace
