// The render manager's geometry: screen to view with the rect scale and the
// rotation, turned frames, items clamped onto a circular or rectangular rim,
// frames clipped to the parent.

#include "Vara/Ui/Services/WorldMapManagers/MmPlacement.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace Ui::WorldMapManagers;

TEST(MmPlacement, ItemsOutsideACompassCircleGoOntoItsRim) {
    MmRenderEdge circle;
    circle.type = RENDER_EDGE_TYPE_CIRCLE;
    circle.centre = {200, 200};
    circle.radius = 100;
    const MmEdgeHost host;
    struct {
        const char* what;
        float distance;
        Coord2f size;
        uint32_t flags;
        bool onEdge;
    } cases[] = {
        {"plain, past radius + e", 150, {32, 32}, 0, true},
        {"plain, within radius + e", 110, {32, 32}, 0, false},
        {"inset: the limit is 98", 99, {32, 32}, MM_EDGE_INSET, true},
        {"inset, inside 98", 97, {32, 32}, MM_EDGE_INSET, false},
        {"pinned, just outside", 100, {32, 32}, MM_EDGE_PINNED, true},
        {"pinned, inside", 60, {32, 32}, MM_EDGE_PINNED, false},
    };
    for (const auto& c : cases) {
        bool onEdge = false;
        const Coord2f at = MmClampToEdge(circle, host, {200 + c.distance, 200}, c.size, c.flags, &onEdge);
        EXPECT_EQ(onEdge, c.onEdge) << c.what;
        EXPECT_FLOAT_EQ(at.x, c.onEdge ? 300.0f : 200 + c.distance) << c.what;
    }
    // A pinned item closer than a quarter of its width plus height stays.
    MmRenderEdge small = circle;
    small.radius = 10;
    bool onEdge = true;
    MmClampToEdge(small, host, {220, 200}, {64, 64}, MM_EDGE_PINNED, &onEdge);
    EXPECT_FALSE(onEdge);
}

TEST(MmPlacement, ItemsOutsideARectangleAreProjectedFromTheHostsCentre) {
    MmRenderEdge rect;
    rect.type = RENDER_EDGE_TYPE_RECTANGLE;
    rect.rect = {0, 0, 100, 100};
    MmEdgeHost compass{0, {50, 50}, {24, 24}};
    bool onEdge = false;
    Coord2f at = MmClampToEdge(rect, compass, {150, 50}, {10, 10}, 0, &onEdge);
    EXPECT_TRUE(onEdge);
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    EXPECT_FLOAT_EQ(at.y, 50.0f);
    at = MmClampToEdge(rect, compass, {103, 50}, {10, 10}, 0, &onEdge);
    EXPECT_FALSE(onEdge) << "within half its size of the rim";
    // Another host shrinks the rim by half the item (or its frame size).
    const MmEdgeHost panel{2, {50, 50}, {24, 24}};
    at = MmClampToEdge(rect, panel, {150, 150}, {10, 10}, 0, &onEdge);
    EXPECT_TRUE(onEdge);
    EXPECT_FLOAT_EQ(at.x, 95.0f);
    at = MmClampToEdge(rect, panel, {150, 150}, {10, 10}, MM_EDGE_ALWAYS, &onEdge);
    EXPECT_FLOAT_EQ(at.x, 88.0f);
    // Pinned: inside (with the inset) it stays; outside it goes to the rim.
    at = MmClampToEdge(rect, compass, {90, 90}, {10, 10}, MM_EDGE_PINNED | MM_EDGE_INSET, &onEdge);
    EXPECT_FALSE(onEdge);
    at = MmClampToEdge(rect, compass, {50, 300}, {10, 10}, MM_EDGE_PINNED, &onEdge);
    EXPECT_TRUE(onEdge);
    EXPECT_FLOAT_EQ(at.y, 100.0f);
    const Coord2f up = MmRotatedEdgePoint(rect, compass, 0.0f);
    EXPECT_FLOAT_EQ(up.x, 50.0f);
    EXPECT_FLOAT_EQ(up.y, 100.0f);
    EXPECT_FLOAT_EQ(MmRotatedEdgePoint({}, compass, 1.0f).x, 50.0f);
}

// The rect scale and the rotation apply from screen to view only; a scale
// of 0 (a widget not laid out yet) counts as 1 instead of dividing by it.
TEST(MmPlacement, ScreenToViewAppliesTheScaleAndRotationAndTakesAZeroScaleAsOne) {
    const Rect2f parent{0, 0, 200, 100};
    const Coord2u view{200, 100};
    const Coord2f plain = MmScreenToView({50, 25}, parent, 1.0f, view, 0.0f);
    EXPECT_FLOAT_EQ(plain.x, 0.25f);
    EXPECT_FLOAT_EQ(plain.y, 0.25f);
    const Coord2f back = MmViewToScreen(plain, view, parent);
    EXPECT_FLOAT_EQ(back.x, 50.0f);
    const Coord2f zero = MmScreenToView({50, 25}, parent, 0.0f, view, 0.0f);
    EXPECT_FLOAT_EQ(zero.x, plain.x);
    const Coord2f scaled = MmScreenToView({50, 25}, parent, 2.0f, view, 0.0f);
    EXPECT_FLOAT_EQ(scaled.x, (-50.0f / 2.0f + 100.0f) / 200.0f);
    const Coord2f turned = MmScreenToView({50, 25}, parent, 1.0f, view, 3.14159265f / 2.0f);
    EXPECT_NEAR(turned.x, 0.75f, 1e-5f);
    EXPECT_NEAR(turned.y, 0.25f, 1e-5f);
}

TEST(MmPlacement, TurnedFramesGrowAndFramesAreClippedToTheParent) {
    const Coord2f turned = MmTurnedSize({20, 10}, 3.14159265f / 2.0f);
    EXPECT_NEAR(turned.x, 10.0f, 1e-4f);
    EXPECT_NEAR(turned.y, 20.0f, 1e-4f);
    const Coord2f diagonal = MmTurnedSize({10, 10}, 3.14159265f / 4.0f);
    EXPECT_NEAR(diagonal.x, 14.142f, 1e-3f);
    const Coord2f around = MmTurnAbout({60, 50}, {50, 50}, 3.14159265f / 2.0f);
    EXPECT_NEAR(around.x, 50.0f, 1e-4f);
    EXPECT_NEAR(around.y, 40.0f, 1e-4f);

    Coord2f centre{0, 50}, size{20, 20};
    EXPECT_TRUE(MmClipToParent(&centre, &size, {100, 100}));
    EXPECT_FLOAT_EQ(centre.x, 5.0f);
    EXPECT_FLOAT_EQ(size.x, 10.0f);
    EXPECT_FLOAT_EQ(size.y, 20.0f);
    centre = {-20, 50}, size = {20, 20};
    EXPECT_FALSE(MmClipToParent(&centre, &size, {100, 100}));
}

}  // namespace
