#include <gtest/gtest.h>

#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Shape/MapShape.h"

namespace mapshapetest {
namespace {

// Weight of a point, or -1 outside.
float WeightAt(const CMapShape& shape, Coord3f p) {
    float w = -1;
    return shape.Contains(p, &w) ? w : -1.0f;
}

TEST(MapShapeTest, SpheresAndCylindersFadeBetweenTheSquaresOfTheirRadii) {
    const CMapShapeSphere sphere({0, 0, 0}, 10, 20);
    EXPECT_FLOAT_EQ(WeightAt(sphere, {10, 0, 0}), 1.0f);  // exactly at the inner radius
    EXPECT_FLOAT_EQ(WeightAt(sphere, {0, 0, 5}), 1.0f);
    // Halfway between the squares: d2 = (100 + 400) / 2.
    EXPECT_FLOAT_EQ(WeightAt(sphere, {0, std::sqrt(250.0f), 0}), 0.5f);
    EXPECT_FLOAT_EQ(WeightAt(sphere, {20, 0, 0}), 0.0f);
    EXPECT_EQ(WeightAt(sphere, {0, 0, 20.5f}), -1.0f);

    const CMapShapeCylinder cylinder({0, 0, 100}, 50, 10, 20);
    EXPECT_FLOAT_EQ(WeightAt(cylinder, {0, 0, 149}), 1.0f);
    EXPECT_EQ(WeightAt(cylinder, {0, 0, 151}), -1.0f);
    EXPECT_EQ(WeightAt(cylinder, {0, 0, 49}), -1.0f);
    EXPECT_FLOAT_EQ(WeightAt(cylinder, {0, std::sqrt(250.0f), 60}), 0.5f);  // height plays no part
    float box[6], rect[4];
    cylinder.GetBounds(box);
    EXPECT_EQ(std::vector<float>(box, box + 6), std::vector<float>({-20, -20, 80, 20, 20, 120}));
    cylinder.GetBounds2D(rect);
    EXPECT_EQ(std::vector<float>(rect, rect + 4), std::vector<float>({-20, -20, 20, 20}));
    // A shell of no width is a hard edge, not a division by zero.
    const CMapShapeSphere hard({0, 0, 0}, 5, 5);
    EXPECT_FLOAT_EQ(WeightAt(hard, {5, 0, 0}), 1.0f);
}

TEST(MapShapeTest, ExtrudedPolygonsFadeFromTheirEdgesAndFromBottomAndTop) {
    const Coord2f square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const float z[2] = {0, 40};
    const CMapShapeExtrudedPolygon shape(square, 4, 20, 10, z);
    EXPECT_FLOAT_EQ(WeightAt(shape, {50, 50, 20}), 1.0f);
    EXPECT_FLOAT_EQ(WeightAt(shape, {10, 50, 20}), 0.25f);  // e2 100 / 400
    EXPECT_FLOAT_EQ(WeightAt(shape, {50, 50, 35}), 0.5f);   // 5 below the top
    EXPECT_FLOAT_EQ(WeightAt(shape, {10, 50, 38}), 0.2f);   // the smaller of both
    EXPECT_EQ(WeightAt(shape, {150, 50, 20}), -1.0f);
    EXPECT_EQ(WeightAt(shape, {50, 50, 41}), -1.0f);
    EXPECT_FLOAT_EQ(shape.GetCenter().z, 20.0f);

    // Without a horizontal fade: 1 everywhere inside but exactly at bottom or top.
    const CMapShapeExtrudedPolygon flat(square, 4, 0, 10, z);
    EXPECT_FLOAT_EQ(WeightAt(flat, {1, 1, 1}), 1.0f);
    EXPECT_FLOAT_EQ(WeightAt(flat, {50, 50, 39.9f}), 1.0f);
    EXPECT_FLOAT_EQ(WeightAt(flat, {50, 50, 40}), 0.0f);
    EXPECT_FLOAT_EQ(WeightAt(flat, {50, 50, 0}), 0.0f);
    // Nor a vertical one: the edge fade alone, no division by zero.
    const CMapShapeExtrudedPolygon sharp(square, 4, 20, 0, z);
    EXPECT_FLOAT_EQ(WeightAt(sharp, {10, 50, 20}), 0.25f);

    // A concave outline: the notch is outside.
    const Coord2f ell[6] = {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
    const CMapShapeExtrudedPolygon concave(ell, 6, 0, 10, z);
    EXPECT_EQ(WeightAt(concave, {75, 75, 20}), -1.0f);
    EXPECT_FLOAT_EQ(WeightAt(concave, {25, 75, 20}), 1.0f);
}

TEST(MapShapeTest, APlanarPolygonIsTestedAlongItsNormal) {
    const Coord3f wall[4] = {{0, 5, 0}, {100, 5, 0}, {100, 5, 100}, {0, 5, 100}};
    const CMapShapePolygon polygon(wall, 4);
    EXPECT_FLOAT_EQ(WeightAt(polygon, {50, 900, 50}), 1.0f);  // the plane's distance is not tested
    EXPECT_EQ(WeightAt(polygon, {150, 5, 50}), -1.0f);
    float box[6];
    polygon.GetBounds(box);
    EXPECT_EQ(std::vector<float>(box, box + 6), std::vector<float>({0, 5, 0, 100, 5, 100}));
}

TEST(MapShapeTest, ACompoundTakesItsChildrensLargestWeightAndCopiesThemWhole) {
    CMapShapeCompound* compound = MemNew<CMapShapeCompound>(MemCategoryGetMap());
    // At x = 0 the first sphere gives 0.3 (d2 = 400 - 0.3 * 300) and the second 0.8.
    CMapShape* a = MemNew<CMapShapeSphere>(MemCategoryGetMap(), Coord3f{std::sqrt(310.0f), 0, 0}, 10, 20);
    CMapShape* b = MemNew<CMapShapeSphere>(MemCategoryGetMap(), Coord3f{0, std::sqrt(160.0f), 0}, 10, 20);
    compound->AddChild(a);
    compound->AddChild(b);
    compound->AddChild(a);  // already there
    EXPECT_EQ(compound->ChildCount(), 2u);
    EXPECT_NEAR(WeightAt(*compound, {0, 0, 0}), 0.8f, 1e-5);
    float w = -1;
    EXPECT_FALSE(compound->Contains({500, 500, 500}, &w));
    EXPECT_EQ(w, 0.0f);

    CMapShape* copy = MapShapeClone(compound);
    ASSERT_EQ(copy->QueryType(), MAP_SHAPE_COMPOUND);
    auto* copied = static_cast<CMapShapeCompound*>(copy);
    ASSERT_EQ(copied->ChildCount(), 2u);
    EXPECT_NE(copied->Child(0), a);
    MapShapeDelete(copy);
    // The source's children are intact after the copy is gone.
    EXPECT_NEAR(WeightAt(*compound, {0, 0, 0}), 0.8f, 1e-5);

    // Removing gives the child back and leaves the box; deleting shrinks it.
    float box[6];
    EXPECT_TRUE(compound->RemoveChild(b));
    EXPECT_FALSE(compound->RemoveChild(b));
    compound->GetBounds(box);
    EXPECT_FLOAT_EQ(box[4], std::sqrt(160.0f) + 20);
    compound->AddChild(b);
    EXPECT_TRUE(compound->DeleteChild(&b));
    EXPECT_EQ(b, nullptr);
    compound->GetBounds(box);
    EXPECT_FLOAT_EQ(box[4], 20.0f);
    EXPECT_FALSE(compound->DeleteChild(&b));
    MapShapeDelete(compound);
    EXPECT_EQ(MapShapeClone(nullptr), nullptr);
}

TEST(MapShapeTest, ClonesKeepTheKindAndTheWeights) {
    const Coord2f tri[3] = {{0, 0}, {100, 0}, {0, 100}};
    const float z[2] = {0, 10};
    const Coord3f flat[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    const CMapShapeSphere sphere({1, 2, 3}, 1, 4);
    const CMapShapeCylinder cylinder({1, 2, 3}, 5, 1, 4);
    const CMapShapeExtrudedPolygon prism(tri, 3, 10, 2, z);
    const CMapShapePolygon polygon(flat, 3);
    for (const CMapShape* shape : std::vector<const CMapShape*>{&sphere, &cylinder, &prism, &polygon}) {
        CMapShape* copy = MapShapeClone(shape);
        EXPECT_EQ(copy->QueryType(), shape->QueryType());
        for (const Coord3f p : {Coord3f{2, 2, 3}, Coord3f{10, 10, 5}, Coord3f{3, 3, 1}})
            EXPECT_EQ(WeightAt(*copy, p), WeightAt(*shape, p));
        float b0[6], b1[6];
        shape->GetBounds(b0);
        copy->GetBounds(b1);
        EXPECT_EQ(std::vector<float>(b0, b0 + 6), std::vector<float>(b1, b1 + 6));
        MapShapeDelete(copy);
    }
}

}  // namespace
}  // namespace mapshapetest
