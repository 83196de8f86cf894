/*
 * Checks how environments are created from the global one, split, bound to script zones and reset,
 * and what the character light helpers return. The tests that need a context build their own, so
 * guids and bindings don't carry over between them. Call order matters inside a test: global
 * values are set before the local that copies them is created, and bind targets are given as guids
 * that LinkBindTargets turns into links before bound data is read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvModel.h"
#include "Engine/Map/Shape/MapShape.h"

namespace envenvironmenttest {
namespace {

TEST(EnvEnvironmentTest, NewEnvironmentsStartFromTheDefaultsAndTheGlobalsCategories) {
    EnvContext context;
    const EnvEnvironment& global = *context.Global();
    EXPECT_EQ(global.Flags(), ~0u);
    EXPECT_FLOAT_EQ(global.Effect(MAP_ENV_GROUP_NIGHT).focalDepth, 6000);
    EXPECT_FLOAT_EQ(global.Lighting(MAP_ENV_GROUP_DAY).intensities[0], 1.3f);
    EXPECT_FLOAT_EQ(global.Lighting(MAP_ENV_GROUP_DAY).azimuths[4], 516);
    EXPECT_EQ(global.Water(MAP_ENV_GROUP_WATER).colors[3], 0x26AE7E33u);
    EXPECT_FLOAT_EQ(global.Water(MAP_ENV_GROUP_DAY).distortAmount, 0.15f);
    EXPECT_EQ(global.CharLighting(1).on, 0u);
    EXPECT_FLOAT_EQ(global.CharLighting(1).ambScale, 1.0f);
    EXPECT_EQ(global.NightMod(3), 133);
    EXPECT_FLOAT_EQ(global.Sky().nightStarDensity, 1.0f);

    // A local environment copies the global's categories but its cut-outs,
    // yet defines none of them itself.
    EnvEnvironment& g = *context.Global();
    // The global is changed first, so that the local made below picks up 7000 and not the default
    // range.
    EnvHaze haze = {};
    haze.distRange[1] = 7000;
    g.SetHaze(MAP_ENV_GROUP_DAY, haze);
    TArray<EnvCutout> boxes;
    boxes.Add({});
    g.SetCutouts(boxes);
    EnvEnvironment* local = context.CreateEnvironment(5, ENV_ZONE_SHAPE);
    EXPECT_EQ(local->Flags(), 0u);
    EXPECT_FLOAT_EQ(local->Haze(MAP_ENV_GROUP_DAY).distRange[1], 7000);
    EXPECT_EQ(local->Cutouts().Count(), 0u);
    float day[2], night[2];
    local->ResolveHazeRanges(day, night);
    EXPECT_FLOAT_EQ(day[1], 7000);

    // Guid 0 takes the next guid nobody uses; a guid in use gives null.
    EnvEnvironment* a = context.CreateEnvironment(0, ENV_ZONE_SHAPE);
    ASSERT_NE(a, nullptr);
    // Guid 5 is taken, yet the free guids come out as 1 and 2: the search starts low and not after
    // the highest guid in use.
    EXPECT_EQ(a->Guid(), 1u);
    EnvEnvironment* b = context.CreateEnvironment(0, ENV_ZONE_SCRIPT);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Guid(), 2u);
    EXPECT_EQ(context.CreateEnvironment(5, ENV_ZONE_SHAPE), nullptr);
}

TEST(EnvEnvironmentTest, ACompoundZoneSplitsIntoZonesOfItsChildren) {
    EnvContext context;
    EnvEnvironment* zone = context.CreateEnvironment(9, ENV_ZONE_SHAPE);
    // The flag marks wind as defined by this zone. The parts must inherit both the flag and the
    // values, of which the last, 5, is the speed.
    zone->AddFlags(ENV_DATA_WIND);
    zone->SetWind(MAP_ENV_GROUP_DAY, {10, 20, 1, 2, 3, 4, 5});
    auto* compound = MemNew<CMapShapeCompound>(MemCategoryGetMapAssets());
    for (float x : {0.0f, 10000.0f, 20000.0f})
        compound->AddChild(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{x, 0, 0}, 10.0f, 100.0f));
    zone->SetShape(compound);
    EXPECT_EQ(zone->GetInfo().shapeKind, static_cast<unsigned>(MAP_SHAPE_COMPOUND));
    const unsigned before = context.EnvironmentCount();
    ASSERT_TRUE(zone->SplitCompound());
    // The children move to the new zones and are not copied. Reading the count here also needs the
    // emptied compound to outlive the split.
    EXPECT_EQ(compound->ChildCount(), 0u);
    ASSERT_EQ(context.EnvironmentCount(), before + 3);
    // New zones are appended, so the indices from the old count on are the parts, with the child
    // at x = 0 first.
    for (unsigned i = before; i < context.EnvironmentCount(); ++i) {
        const EnvEnvironment& part = *context.Environment(i);
        EXPECT_NE(part.Guid(), zone->Guid());
        EXPECT_EQ(part.GetInfo().shapeKind, static_cast<unsigned>(MAP_SHAPE_SPHERE));
        EXPECT_NE(part.Flags() & ENV_DATA_WIND, 0u);
        EXPECT_FLOAT_EQ(part.Wind(MAP_ENV_GROUP_DAY).speed, 5);
    }
    // The grid finds each part at its own place.
    TArray<EnvEnvironment*> found;
    // A window of 16 units at the middle child's centre; the other two are 10000 away and reach
    // out only 100.
    context.QueryZones(10000, 0, 10016, 16, &found);
    ASSERT_EQ(found.Count(), 1u);
    const float rect[4] = {9000, -1000, 11000, 1000};
    EXPECT_TRUE(found[0]->IsWithinRect(rect));
    EXPECT_FALSE(context.Environment(before)->IsWithinRect(rect));
    EXPECT_FALSE(context.Global()->SplitCompound());
}

TEST(EnvEnvironmentTest, AScriptZoneCutsOutWhatItsBoundZonesDoThenItsOwn) {
    EnvContext context;
    auto box = [](float x) {
        EnvCutout c = {};
        // The x translation serves as a label, so the order of the merged list can be read back
        // from it.
        c.box.m[0][3] = x;
        return c;
    };
    EnvEnvironment* a = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    EnvEnvironment* b = context.CreateEnvironment(3, ENV_ZONE_SHAPE);
    EnvEnvironment* script = context.CreateEnvironment(4, ENV_ZONE_SCRIPT);
    TArray<EnvCutout> boxes;
    boxes.Add(box(1));
    a->SetCutouts(boxes);
    // The same array is refilled for the next zone, which works only if SetCutouts copies it.
    boxes[0] = box(2);
    b->SetCutouts(boxes);
    boxes[0] = box(9);
    script->SetCutouts(boxes);
    a->SetBindTarget(4);
    b->SetBindTarget(4);
    ASSERT_TRUE(context.LinkBindTargets());
    ASSERT_EQ(script->BoundEnvironments().Count(), 2u);
    ASSERT_EQ(script->Cutouts().Count(), 3u);
    EXPECT_FLOAT_EQ(script->Cutouts()[0].box.m[0][3], 1);
    EXPECT_FLOAT_EQ(script->Cutouts()[1].box.m[0][3], 2);
    EXPECT_FLOAT_EQ(script->Cutouts()[2].box.m[0][3], 9);
    // The merged list has 2 + 1 = 3 entries, while the zone's own list keeps its single box.
    EXPECT_EQ(script->OwnCutouts().Count(), 1u);
}

TEST(EnvEnvironmentTest, ResetDropsBindWeightsAndGivesTheGlobalAmbience) {
    EnvContext context;
    context.Global()->SetAudio(0, 0xA1);
    EnvEnvironment* zone = context.CreateEnvironment(2, ENV_ZONE_SHAPE);
    context.CreateEnvironment(3, ENV_ZONE_SCRIPT);
    zone->SetBindTarget(3);
    ASSERT_TRUE(context.LinkBindTargets());
    // With a fade of 0.0001 seconds, one step of 1 second reaches the full weight, so Reset has
    // something to drop.
    zone->SetBindWeight(0.0001f, 1);
    zone->Advance(1);
    ASSERT_FLOAT_EQ(zone->GetBindWeight(), 1);
    context.Reset();
    EXPECT_FLOAT_EQ(zone->GetBindWeight(), 0);
    uint64_t token = 0;
    float weight = 0;
    context.GetAmbientAudio(&token, &weight);
    EXPECT_EQ(token, 0xA1u);
    EXPECT_FLOAT_EQ(weight, 1.0f);
}

TEST(EnvEnvironmentTest, TheCharacterLightComesFromAheadLeftAndAbove) {
    Coord3f out;
    EnvComputeCharLightDirection(&out, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const float c30 = std::cos(0.5235988f), s30 = std::sin(0.5235988f);
    // Angles of 40 and 30 degrees give about (0.557, -0.663, 0.5). Right is +y here, so the
    // negative y means left.
    EXPECT_NEAR(out.x, std::sin(0.6981317f) * c30, 1e-6f);
    EXPECT_NEAR(out.y, -std::cos(0.6981317f) * c30, 1e-6f);
    EXPECT_NEAR(out.z, s30, 1e-6f);
    EXPECT_NEAR(MathDot(out, out), 1.0f, 1e-5f);
    // Zeroed first, so a scale the call leaves unwritten fails the check.
    float scales[4] = {};
    EnvLightScaleInit(scales);
    for (float s : scales)
        EXPECT_FLOAT_EQ(s, 1.5f);
}

}  // namespace
}  // namespace envenvironmenttest
