/*
 * Checks how map models work out their strength, build a quad for each renderer and give it back,
 * and what geometry the boundary, stroke and arrow produce. The usual path is attach, show, hide,
 * remove: showing hands the model to the renderer under its sort key, hiding withdraws it, and
 * removing releases the quad. The fake renderer's floor, zoom and icon scale are plain fields that
 * a test sets before asking for a result. Live quads are counted across the whole process, so the
 * lifetime test compares with the count it started from.
 */
#include "Vara/WorldMapModel/WmmModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Vara/WorldMapModel/WmmBoundary.h"
#include "Vara/WorldMapModel/WmmHighlight.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace {

using namespace wmmtest;

// An icon kind with a fade of its own and a plain quad.
class Dot final : public WmmModel, public IWmmIcon {
public:
    explicit Dot(uint32_t flags = 0) : WmmModel(WORLD_MAP_MODEL_TYPE_MARKER, flags) {}
    IWmmIcon* AsIcon() override { return this; }
    float GetFade() const override { return fade; }
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override { return {0, 0}; }
    Coord2f GetSize(const IWmmRenderer*) const override { return {8, 8}; }
    // Multiplied into the computed alpha. Writing it notifies nobody, so only a later computation
    // sees the new value.
    float fade = 1.0f;
    unsigned built = 0;

protected:
    // The comma operator counts the build before returning the quad, which lets a test tell a quad
    // that was kept from one that was made again.
    CWmmQuad* CreateRendererModel(IWmmRenderer*) override { return ++built, CWmmQuad::Create(1, 8, 8); }
};

// Off its floors a model keeps 0.4. During a change a model on the current floor only has 0.4 +
// 0.6 × progress, so 0.7 halfway, while one on both floors stays at 1. The state lists the current
// floor, the two floors of the change and the progress.
TEST(WmmModel, FloorsDecideTheStrengthDuringAFloorChange) {
    struct Case {
        const char* what;
        std::vector<int32_t> floors;
        uint32_t flags;
        WmmFloorState state;
        float alpha;
    } cases[] = {
        {"no floors: every floor", {}, 0, {7, 7, 7, 1.0f}, 1.0f},
        {"all floors whatever the list", {3}, WMM_FLAG_ALL_FLOORS, {7, 7, 7, 1.0f}, 1.0f},
        {"another floor", {3}, 0, {7, 7, 7, 1.0f}, 0.4f},
        {"current only, halfway", {1}, 0, {1, 1, 2, 0.5f}, 0.7f},
        {"current only, current is B", {2}, 0, {2, 1, 2, 0.5f}, 0.7f},
        {"both floors of the change", {1, 2}, 0, {1, 1, 2, 0.5f}, 1.0f},
        {"neither floor", {5}, 0, {1, 1, 2, 0.5f}, 0.4f},
        {"the change ended", {1}, 0, {1, 1, 2, 1.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        Dot dot(c.flags);
        for (int32_t floor : c.floors)
            dot.AddFloor(floor);
        // The renderer is never attached, so the alpha depends only on the model's settings and
        // the state passed in.
        FakeRenderer renderer;
        renderer.floor = c.state;
        EXPECT_NEAR(dot.ComputeAlpha(&renderer), c.alpha, 1e-5f) << c.what;
    }
}

TEST(WmmModel, ZoomLevelsBlendAndThePastTheLastLevelReadsIt) {
    Dot dot;
    dot.SetZoomAlpha(1.0f, 0.5f, 0.0f, 0.0f);
    FakeRenderer renderer;
    struct {
        float zoom, level;
    } cases[] = {{1.5f, 0.25f}, {0.0f, 1.0f}, {-2.0f, 1.0f}, {0.5f, 0.75f}, {3.7f, 0.0f}, {9.0f, 0.0f}};
    for (const auto& c : cases) {
        renderer.zoom = c.zoom;
        EXPECT_NEAR(dot.ComputeAlpha(&renderer), c.level, 1e-5f) << c.zoom;
    }
    // Zoom 3.7 has no level 4 to blend with, so a last value other than 0 is needed to show that
    // level 3 is taken whole. The model's own fade then multiplies it: 0.6 × 0.5 = 0.3.
    dot.SetZoomAlpha(1.0f, 1.0f, 1.0f, 0.6f);
    renderer.zoom = 3.7f;
    EXPECT_NEAR(dot.ComputeAlpha(&renderer), 0.6f, 1e-5f);
    dot.fade = 0.5f;
    EXPECT_NEAR(dot.ComputeAlpha(&renderer), 0.3f, 1e-5f);
}

TEST(WmmModel, AQuadIsBuiltOnceKeptWhileHiddenAndReleasedOnDetach) {
    const unsigned before = CWmmQuad::GetLiveCount();
    FakeRenderer renderer;
    {
        Dot dot;
        dot.AddFloor(2);  // off the renderer's floor: 0.4
        dot.AddRenderer(&renderer, 5, 0.0f);
        EXPECT_FALSE(dot.IsShownOn(&renderer));
        dot.ShowOnRenderer(&renderer);
        CWmmQuad* quad = dot.GetRendererModel(&renderer);
        ASSERT_NE(quad, nullptr);
        // Opacity is the alpha in 255ths: 0.4 × 255 = 102.
        EXPECT_EQ(quad->GetOpacity(), 102);
        EXPECT_EQ(renderer.items.at(&dot), 5u);
        dot.HideOnRenderer(&renderer);
        EXPECT_TRUE(renderer.items.empty());
        dot.ShowOnRenderer(&renderer);
        // The same pointer and a build count of 1 show that hiding took the model off the renderer
        // but kept its quad.
        EXPECT_EQ(dot.GetRendererModel(&renderer), quad);
        EXPECT_EQ(dot.built, 1u);
        // Adding the renderer's floor must reach the quad already on show, without another call to
        // show it.
        dot.AddFloor(1);
        EXPECT_EQ(quad->GetOpacity(), 255);
        dot.SetRendererSortKey(&renderer, 9);
        EXPECT_EQ(renderer.items.at(&dot), 9u);
        // The old quad is released here, as the live count of one more than before confirms, so
        // the saved pointer must not be used after this line.
        dot.RebuildRendererModels();
        EXPECT_EQ(dot.built, 2u);
        EXPECT_TRUE(dot.IsShownOn(&renderer));
        EXPECT_EQ(CWmmQuad::GetLiveCount(), before + 1);
        dot.HideOnRenderer(&renderer);
        dot.RemoveRenderer(&renderer);
        EXPECT_EQ(CWmmQuad::GetLiveCount(), before);
        // Destruction gives back what a renderer left attached.
        dot.AddRenderer(&renderer, 1, 0.0f);
        dot.ShowOnRenderer(&renderer);
        // The list is emptied by hand while the dot is still attached and shown, so its destructor
        // has to release the quad although the renderer no longer lists the dot.
        renderer.items.clear();
    }
    EXPECT_EQ(CWmmQuad::GetLiveCount(), before);
}

// Adding 3, -1, 3, 0, 7 leaves -1, 0, 3, 7; taking out 0 leaves three, and removing 42, which was
// never there, changes nothing.
TEST(WmmModel, FloorsStaySortedWithoutDoubles) {
    Dot dot;
    for (int32_t floor : {3, -1, 3, 0, 7})
        dot.AddFloor(floor);
    dot.RemoveFloor(0);
    dot.RemoveFloor(42);
    const TArray<int32_t>& floors = dot.GetFloors();
    ASSERT_EQ(floors.Count(), 3u);
    EXPECT_EQ(floors[0], -1);
    EXPECT_EQ(floors[1], 3);
    EXPECT_EQ(floors[2], 7);
    EXPECT_TRUE(dot.IsOnFloor(7));
    EXPECT_FALSE(dot.IsOnFloor(0));
}

// The fade follows the square of the elapsed share: half of the quarter second gives 0.4 × 0.25 =
// 0.1. Turning round starts from the value reached, so the same half step out removes a quarter of
// 0.1 and leaves 0.075.
TEST(WmmHighlight, FadesInToFortyPercentInAQuarterSecondAndOutFromWhereItIs) {
    WmmHighlight highlight(5000, {1, 2});
    highlight.StartFade(true);
    highlight.Advance(0.125f);
    EXPECT_NEAR(highlight.GetFade(), 0.1f, 1e-6f);
    highlight.StartFade(false);
    highlight.Advance(0.125f);
    EXPECT_NEAR(highlight.GetFade(), 0.1f - 0.1f * 0.25f, 1e-6f);
    highlight.StartFade(true);
    // A long frame ends the fade on its target rather than past it.
    highlight.Advance(0.3f);
    EXPECT_FLOAT_EQ(highlight.GetFade(), 0.4f);
    EXPECT_FALSE(highlight.IsFading());
    highlight.Advance(0.1f);
    EXPECT_FLOAT_EQ(highlight.GetFade(), 0.4f);
}

TEST(WmmCamera, WithoutADisplayedMatchItHasNoQuadAndIsNotGivenToTheRenderer) {
    FakeGame game;
    WmmCamera camera(&game, {nullptr, {10, 20}});
    FakeRenderer renderer;
    camera.AddRenderer(&renderer, 0, 0.0f);
    camera.ShowOnRenderer(&renderer);
    EXPECT_EQ(camera.GetRendererModel(&renderer), nullptr);
    // The camera counts as shown although the renderer was given nothing. That is what lets the
    // match change below build the quad without a second show.
    EXPECT_TRUE(camera.IsShownOn(&renderer));
    EXPECT_TRUE(renderer.items.empty());
    game.matchDisplayed = true;
    camera.OnMatchStateChanged(true);
    ASSERT_NE(camera.GetRendererModel(&renderer), nullptr);
    EXPECT_EQ(camera.GetRendererModel(&renderer)->GetTextureFileId(), WMM_TEXTURE_CAMERA);
    camera.SetSelected(true);
    EXPECT_EQ(camera.GetRendererModel(&renderer)->GetTextureFileId(), WMM_TEXTURE_CAMERA_SELECTED);
    // Changing the texture must not list the camera twice on the renderer.
    EXPECT_EQ(renderer.items.size(), 1u);
    camera.SetActive(false);
    // An inactive camera is drawn at a fifth of full strength: 0.2 × 255 = 51.
    EXPECT_EQ(camera.GetRendererModel(&renderer)->GetOpacity(), 51);
    const Coord2f size = camera.GetSize(&renderer);
    EXPECT_EQ(size.x, 32.0f);
    EXPECT_EQ(size.y, 16.0f);
    camera.RemoveRenderer(&renderer);
}

}  // namespace

namespace {

using namespace wmmtest;

// Each point of the ring gives one inner and two outer vertices and three triangles, so four
// points make 12 vertices and 36 indices. The same square is given in both directions because the
// band must lie outside whichever way the ring runs.
TEST(WmmInstanceBoundary, ASquareGivesTwelveVerticesAndThirtySixIndicesWithTheBandOutside) {
    const Coord2f clockwise[] = {{-100, -100}, {-100, 100}, {100, 100}, {100, -100}};
    const Coord2f counter[] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    for (const Coord2f* square : {clockwise, counter}) {
        WmmInstanceBoundary boundary(square, 4);
        FakeRenderer first, second;
        second.iconScale = 2.0f;
        boundary.AddRenderer(&first, 0, 0.0f);
        boundary.AddRenderer(&second, 0, 0.0f);
        ASSERT_EQ(boundary.GetVertices().Count(), 12u);
        ASSERT_EQ(boundary.GetIndices().Count(), 36u);
        // The outer vertices lie on the circle 500 units past the farthest corner.
        const float d = std::sqrt(2.0f) * 100.0f + 500.0f;
        // The first four vertices are the ring itself in opaque white; from the fifth on they are
        // the outer ones, whose colour 0 lets the band fade out.
        for (unsigned v = 4; v < 12; ++v) {
            const WmmVertex& vertex = boundary.GetVertices()[v];
            EXPECT_NEAR(std::sqrt(vertex.x * vertex.x + vertex.y * vertex.y), d, 0.05f) << v;
            EXPECT_EQ(vertex.color, 0u);
        }
        EXPECT_EQ(boundary.GetVertices()[0].color, 0xFFFFFFFFu);
        for (uint16_t index : boundary.GetIndices())
            EXPECT_LT(index, 12u);
        boundary.ShowOnRenderer(&first);
        boundary.ShowOnRenderer(&second);
        // The outline is shared, but each renderer has a mesh of its own because the texture
        // coordinate is x / (32 × icon scale): -100 / 32 at scale 1 and -100 / 64 at scale 2.
        CWmmQuad* near = boundary.GetRendererModel(&first);
        CWmmQuad* far = boundary.GetRendererModel(&second);
        ASSERT_TRUE(near && far && near != far && near->IsMesh());
        EXPECT_EQ(near->GetIndices().Count(), 36u);
        EXPECT_FLOAT_EQ(near->GetVertices()[0].u, -100.0f / 32.0f);
        EXPECT_FLOAT_EQ(far->GetVertices()[0].u, -100.0f / 64.0f);
        boundary.HideOnRenderer(&first);
        boundary.HideOnRenderer(&second);
        boundary.RemoveRenderer(&first);
        boundary.RemoveRenderer(&second);
    }
}

// Past the cap the points are dropped, so every index stays within 16 bits.
TEST(WmmInstanceBoundary, PointsPastTheCapAreDroppedSoTheIndicesFit) {
    // Forty points more than the cap, spread evenly on a circle of radius 5000, so that dropping
    // really happens.
    std::vector<Coord2f> ring(WMM_BOUNDARY_POINTS_MAX + 40);
    for (size_t i = 0; i < ring.size(); ++i) {
        const float a = 6.2831853f * float(i) / float(ring.size());
        ring[i] = {5000.0f * std::cos(a), 5000.0f * std::sin(a)};
    }
    WmmInstanceBoundary boundary(ring.data(), static_cast<unsigned>(ring.size()));
    FakeRenderer renderer;
    boundary.AddRenderer(&renderer, 0, 0.0f);
    boundary.ShowOnRenderer(&renderer);
    EXPECT_EQ(boundary.GetVertices().Count(), 3u * WMM_BOUNDARY_POINTS_MAX);
    uint16_t highest = 0;
    for (uint16_t index : boundary.GetIndices())
        highest = std::max(highest, index);
    // The highest index must name the last vertex. An index that had wrapped round at 16 bits
    // would break this even though the vertex count was right.
    EXPECT_EQ(highest + 1u, boundary.GetVertices().Count());
    boundary.HideOnRenderer(&renderer);
    boundary.RemoveRenderer(&renderer);
}

// Two points enclose no area. The boundary can still be attached and shown, but it has no quad and
// the renderer is given nothing.
TEST(WmmInstanceBoundary, UnderThreePointsNothingIsDrawn) {
    const Coord2f two[] = {{0, 0}, {10, 0}};
    WmmInstanceBoundary boundary(two, 2);
    FakeRenderer renderer;
    boundary.AddRenderer(&renderer, 0, 0.0f);
    boundary.ShowOnRenderer(&renderer);
    EXPECT_EQ(boundary.GetVertices().Count(), 0u);
    EXPECT_EQ(boundary.GetRendererModel(&renderer), nullptr);
    EXPECT_TRUE(renderer.items.empty());
    boundary.RemoveRenderer(&renderer);
}

// The result is the point on the circle about the origin and not the distance travelled: from (10,
// 0) it is 600, not 590. From (0, 300) sideways to radius 500, x is the root of 500² - 300², which
// is 400, and y stays 300.
TEST(WmmInstanceBoundary, ARayStraightAwayFromTheCentreEndsAtTheRadius) {
    const Coord2f away = WmmInstanceBoundary::OffsetToCircle({10, 0}, {1, 0}, 600);
    EXPECT_FLOAT_EQ(away.x, 600.0f);
    EXPECT_FLOAT_EQ(away.y, 0.0f);
    const Coord2f across = WmmInstanceBoundary::OffsetToCircle({0, 300}, {1, 0}, 500);
    EXPECT_NEAR(across.x, 400.0f, 0.01f);
    EXPECT_NEAR(across.y, 300.0f, 0.01f);
}

}  // namespace

#include "Vara/WorldMapModel/WmmStroke.h"

namespace {

using namespace wmmtest;

// Nine samples of left, centre and right give 27 vertices. The eight stretches between them have
// two quads each, so 8 × 2 × 6 = 96 indices.
TEST(WmmStroke, TwoPointsMakeARibbonOf27VerticesAnd96IndicesPerRenderer) {
    WmmStroke stroke(1, 7, 0, 1);
    FakeRenderer thin, wide;
    wide.iconScale = 2.0f;
    stroke.AddRenderer(&thin, 0, 0.0f);
    stroke.AddRenderer(&wide, 0, 0.0f);
    stroke.AddPoint({0, 0}, 0.0f);
    stroke.AddPoint({80, 0}, 1.5f);
    // A step of zero ages no point, so the ages given above still hold for the colours checked
    // below.
    stroke.Advance(0.0f);
    const CWmmQuad* ribbon = stroke.GetRibbon(&thin);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(const_cast<CWmmQuad*>(ribbon)->GetVertices().Count(), 27u);
    EXPECT_EQ(const_cast<CWmmQuad*>(ribbon)->GetIndices().Count(), 96u);
    // The reference is kept so that the same array can be counted again after the stroke has lost
    // a point.
    TArray<WmmVertex>& thinVertices = const_cast<CWmmQuad*>(ribbon)->GetVertices();
    TArray<WmmVertex>& wideVertices = const_cast<CWmmQuad*>(stroke.GetRibbon(&wide))->GetVertices();
    // Left, centre and right of the first sample: the width follows the icon scale.
    EXPECT_FLOAT_EQ(thinVertices[0].y, 1.5f);
    EXPECT_FLOAT_EQ(wideVertices[0].y, 3.0f);
    EXPECT_EQ(thinVertices[1].color, 0xFFFFFFFFu);
    EXPECT_EQ(thinVertices[0].color, 0xFF808080u);
    // The last sample is the second point, aged 1.5 s: fade 0.75.
    EXPECT_EQ(thinVertices[25].color >> 24, static_cast<uint32_t>(0.75f * 255.0f));
    EXPECT_FLOAT_EQ(thinVertices[25].x, 80.0f);
    for (uint16_t index : const_cast<CWmmQuad*>(ribbon)->GetIndices())
        EXPECT_LT(index, 27u);
    // At 3 s the older point goes; one point left changes nothing more.
    stroke.Advance(1.5f);
    EXPECT_EQ(stroke.GetPointCount(), 1u);
    EXPECT_EQ(thinVertices.Count(), 27u);
    // A point that is not a number must be refused, since it would spoil the ribbon's positions.
    stroke.AddPoint({NAN, 0}, 0.0f);
    EXPECT_EQ(stroke.GetPointCount(), 1u);
    stroke.ShowOnRenderer(&thin);
    EXPECT_EQ(stroke.GetRendererModel(&thin), ribbon);
    stroke.HideOnRenderer(&thin);
    stroke.RemoveRenderer(&thin);
    stroke.RemoveRenderer(&wide);
}

}  // namespace

#include "Vara/WorldMapModel/WmmArrow.h"

namespace {

using namespace wmmtest;

// Reports whatever the test has written into its three public fields. The arrow keeps using its
// owner, so the owner has to be declared first and outlive it. Relation 0 means above, 1 level and
// 2 below.
class ArrowOwner final : public IWmmArrowOwner {
public:
    WmmCoordMode GetArrowCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    uint32_t GetArrowSortKey(const IWmmRenderer*) const override { return 40; }
    int32_t GetArrowFloor() const override { return floor; }
    Coord2f GetArrowOwnerSize(const IWmmRenderer*) const override { return {32, 32}; }
    Coord2f GetArrowOwnerPosition(const IWmmRenderer*) const override { return {100, 100}; }
    float GetArrowOwnerRotation(const IWmmRenderer*) const override { return 0.0f; }
    float GetArrowOwnerIconScale(const IWmmRenderer*) const override { return 1.0f; }
    bool IsOnCurrentMap() const override { return onMap; }
    uint32_t GetHeightRelation() const override { return relation; }
    int32_t floor = 1;
    bool onMap = true;
    uint32_t relation = 1;
};

// Floors are compared by rank and not by number: the cases fit the order 3, 0, 1, 2 from lowest to
// highest. Floor 3 seen from floor 2 is therefore three down, and floor 1 seen from floor 3 two
// up. Downward arrows are the same icons flipped. Height arrows need the owner, the renderer and
// the current floor to agree, and the owner to be on the current map.
TEST(WmmArrow, FloorsAndHeightsChooseTheIcon) {
    struct Case {
        const char* what;
        int32_t ownerFloor, rendererFloor, currentFloor;
        bool onMap;
        uint32_t relation;
        uint32_t icon;
        bool flipped;
    } cases[] = {
        {"floor 1 on floor 3: two up", 1, 3, 3, true, 1, WMM_TEXTURE_ARROW_FLOOR_2, false},
        {"floor 3 on floor 2: three down", 3, 2, 2, true, 1, WMM_TEXTURE_ARROW_FLOOR_3, true},
        {"floor 0 on floor 1: one down", 0, 1, 1, true, 1, WMM_TEXTURE_ARROW_FLOOR_1, true},
        {"floor 9 on floor 1: capped at three", 9, 1, 1, true, 1, WMM_TEXTURE_ARROW_FLOOR_3, false},
        {"off the current map", 1, 3, 3, false, 0, 0, false},
        {"same floor, level", 2, 2, 2, true, 1, 0, false},
        {"same floor, above", 2, 2, 2, true, 0, WMM_TEXTURE_ARROW_ABOVE, false},
        {"same floor, below", 2, 2, 2, true, 2, WMM_TEXTURE_ARROW_BELOW, false},
        {"same floor, the renderer shows another", 2, 2, 1, true, 0, 0, false},
        {"same floor off the map", 2, 2, 2, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        ArrowOwner owner;
        owner.floor = c.ownerFloor;
        owner.onMap = c.onMap;
        owner.relation = c.relation;
        FakeRenderer renderer;
        WmmArrow arrow(&owner, &renderer);
        arrow.SetFloorDelta(c.rendererFloor, c.currentFloor);
        arrow.Update();
        EXPECT_EQ(arrow.GetIcon(), c.icon) << c.what;
        EXPECT_EQ(arrow.IsFlipped(), c.flipped) << c.what;
    }
}

TEST(WmmArrow, AShownArrowSortsJustAboveItsOwnerAndFollowsItsIcon) {
    ArrowOwner owner;
    FakeRenderer renderer;
    {
        WmmArrow arrow(&owner, &renderer);
        arrow.SetShown(true);
        EXPECT_TRUE(renderer.items.empty());  // no icon yet
        // Setting the floors is enough to choose an icon and put the waiting arrow on the
        // renderer, one above its owner's key of 40.
        arrow.SetFloorDelta(3, 3);
        EXPECT_EQ(renderer.items.at(&arrow), 41u);
        EXPECT_EQ(arrow.GetRendererModel(&renderer)->GetWidth(), 16.0f);
        EXPECT_FLOAT_EQ(arrow.GetIconScale(&renderer), 1.0f);
        // The arrow sits in the owner's corner: 100 plus half the owner's 32, less half its own
        // 16, gives 108 on both axes.
        const Coord2f at = arrow.GetPosition();
        EXPECT_FLOAT_EQ(at.x, 108.0f);
        EXPECT_FLOAT_EQ(at.y, 108.0f);
        arrow.SetShown(false);
        EXPECT_TRUE(renderer.items.empty());
        arrow.SetShown(true);
        // The owner does not announce changes, so the arrow notices this one only at the update,
        // which must take away the quad as well as the entry on the renderer.
        owner.onMap = false;
        arrow.Update();
        EXPECT_TRUE(renderer.items.empty());
        EXPECT_EQ(arrow.GetRendererModel(&renderer), nullptr);
        // Brings the arrow back, so that its destructor has something to take off the renderer
        // when the scope ends.
        owner.onMap = true;
        arrow.Update();
    }
    EXPECT_TRUE(renderer.items.empty());  // destruction takes it off the renderer
    // Floor 3 ranks directly below floor 0, hence -1 where the plain difference would be 3.
    EXPECT_EQ(WmmFloorRankDelta(3, 0), -1);
    EXPECT_EQ(WmmFloorRankDelta(5, 5), 0);
}

}  // namespace
