// Debug modes on the null device: the layers each mode makes, switching,
// the material a draw takes from a layer, the clear adjustment, and the
// screen projection of debug labels.

#include <gtest/gtest.h>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrDebug.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTrans.h"
#include "tests/Engine/Gr/GrTestSupport.h"

namespace {

// Checks the debug layers that stand in for normal materials, going from layers made directly to a
// mode switched on for the whole device. The fixture starts shaders and materials before creating
// the device, and its texture hook gives a plain texture for whatever colour is asked. Direct
// tests create layers, query them and release them by hand; device tests set a mode and read back
// the layer the device then holds. Teardown returns to mode 0 before the shaders are purged, so no
// layer is still active at that point.
class GrDebugTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneHooks hooks = GrDeviceGetSceneHooks();
        // Only this hook is replaced; the others are copied back as they were. The colour argument
        // is ignored, so tests can tell layers apart by material but not by texel colour.
        hooks.buildColorTexture = [](uint32_t) { return CGrTestTextureData::Create(4, 4, GR_FORMAT_ARGB_8888); };
        GrDeviceSetSceneHooks(hooks);
        ASSERT_TRUE(Create());
    }
    void TearDown() override {
        GrDeviceSetDebugMode(0);
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }
};

}  // namespace

TEST_F(GrDebugTest, EachModeMakesItsLayers) {
    struct Case {
        uint32_t mode;
        uint32_t countA, countB;  // 0: no layer
        bool shared;
        bool adjustsClears;
    };
    // Modes 2 to 6 return one layer through both pointers, while 7 and 10 return two separate
    // layers of one entry each. Modes 0 and 1 return none.
    const Case cases[] = {
        {0, 0, 0, false, false}, {1, 0, 0, false, false}, {2, 2, 2, true, true},  {3, 2, 2, true, true},
        {4, 1, 1, true, false},  {5, 4, 4, true, false},  {6, 1, 1, true, false}, {7, 1, 1, false, false},
        {10, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        GrDebugLayer *a = nullptr, *b = nullptr;
        GrDebugCreateLayers(c.mode, &a, &b);
        EXPECT_EQ(a ? GrDebugLayerGetEntryCount(a) : 0u, c.countA) << c.mode;
        EXPECT_EQ(b ? GrDebugLayerGetEntryCount(b) : 0u, c.countB) << c.mode;
        // The null test keeps modes without layers from counting as shared, since two null
        // pointers also compare equal.
        EXPECT_EQ(a && a == b, c.shared) << c.mode;
        // The starting value differs from 0x80, so finding 0x80 afterwards proves that the layer
        // changed the clear. Modes 0 and 1 pass a null layer here and must leave the value alone.
        uint32_t flags = 1, value = 0x123;
        GrDebugAdjustClear(a, &flags, &value);
        EXPECT_EQ(value == 0x80, c.adjustsClears) << c.mode;
        for (uint32_t i = 0; a && i < GrDebugLayerGetEntryCount(a); ++i)
            EXPECT_TRUE(GrMaterialIsValid(GrDebugLayerGetEntry(a, i))) << c.mode;
        // Both pointers are released even when they name the same layer, because each carries its
        // own reference.
        GrDebugLayerRelease(a);
        GrDebugLayerRelease(b);
    }
}

TEST_F(GrDebugTest, SwitchingModesReplacesTheLayersOnce) {
    GrDeviceSetDebugMode(5);
    GrDebugLayer* layer = IGrDeviceDebugLayer();
    ASSERT_TRUE(layer);
    EXPECT_EQ(GrDebugLayerGetEntryCount(layer), 4u);
    GrDeviceSetDebugMode(5);  // the mode already active: the same layer
    EXPECT_EQ(IGrDeviceDebugLayer(), layer);
    GrDeviceSetDebugMode(0);
    EXPECT_EQ(IGrDeviceDebugLayer(), nullptr);
    EXPECT_EQ(GrDeviceGetDebugMode(), 0u);
}

TEST_F(GrDebugTest, ADrawTakesTheLayersEntryForItsKindFlagsAndExtraWord) {
    GrDebugLayer *four = nullptr, *fourB = nullptr, *pair = nullptr, *pairB = nullptr;
    GrDebugCreateLayers(5, &four, &fourB);
    GrDebugCreateLayers(2, &pair, &pairB);
    // Turns the chosen material back into an entry index by matching both shader and texture set,
    // or gives -1 if no entry matches. The flags and extra word are by-value parameters, so writes
    // through their addresses stay inside the lambda.
    auto entryOf = [](GrDebugLayer* layer, uint32_t kind, uint32_t flags, uint32_t extra) {
        uint32_t shader = 0, textureSet = 0;
        GrDebugLayerGetMaterial(layer, kind, &shader, &flags, &textureSet, &extra);
        for (uint32_t i = 0; i < GrDebugLayerGetEntryCount(layer); ++i) {
            GrMaterialDdiInfo info;
            GrMaterialGetDdiInfo(GrDebugLayerGetEntry(layer, i), &info);
            if (info.textureSetId == textureSet && info.shaderId == shader)
                return static_cast<int>(i);
        }
        return -1;
    };
    struct Case {
        GrDebugLayer* layer;
        uint32_t kind, flags, extra;
        int want;
    };
    // With four entries, kind 0 takes entry 0 and kind 1 takes entry 1; flag 0x4000 moves kind 1
    // to entry 2, and the extra bit 0x1000000 moves it on to 3. With two entries, 0x4000 counts in
    // the flags for kind 1 but in the extra word for kind 0.
    const Case cases[] = {
        {four, 0, 0, 0, 0},      {four, 1, 0, 0, 1},        {four, 1, 0x4000, 0, 2},
        {four, 1, 0x4000, 0x1000000, 3}, {pair, 1, 0x4000, 0, 0}, {pair, 0, 0, 0x4000, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(entryOf(cases[i].layer, cases[i].kind, cases[i].flags, cases[i].extra), cases[i].want) << i;
    for (GrDebugLayer* layer : {four, fourB, pair, pairB})
        GrDebugLayerRelease(layer);
}

TEST_F(GrDebugTest, ATwoMaterialLayerClearsTheColourUnlessTheClearIsDepthOnly) {
    GrDeviceSetDebugMode(3);
    struct Case {
        uint32_t flags, value;
        uint32_t wantFlags, wantValue;
    };
    // Flags of exactly 2 pass through untouched. Flags 6 gain bit 1 and become 7 with the value
    // forced to 0x80, while flags 1 already have that bit and only the value changes.
    const Case cases[] = {{2, 7, 2, 7}, {6, 7, 7, 0x80}, {1, 7, 1, 0x80}};
    for (const Case& c : cases) {
        uint32_t flags = c.flags, value = c.value;
        GrDebugAdjustClear(IGrDeviceDebugLayer(), &flags, &value);
        EXPECT_EQ(flags, c.wantFlags);
        EXPECT_EQ(value, c.wantValue);
    }
}

TEST_F(GrDebugTest, ProjectionToScreenPixels) {
    GrTransAddRef();
    for (uint32_t t = 0; t < GR_TRANSFORMS; ++t) {
        // Each stack is pushed before its identity is loaded, so the matching pops at the end give
        // later code its old transforms back.
        GrTransPush(t);
        GrTransLoadIdentity(t);
    }
    const float rect[4] = {-100, -100, 100, 100};  // 90 degrees across
    GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, 1, 100);
    // The world offset adds 3 to z, so a point at z = 7 has depth 10 and one at z = -13 has depth
    // -10.
    const Coord3f offset = {0, 0, 3};
    GrTransTranslate(GR_TRANSFORM_WORLD, &offset);
    struct Case {
        float point[3];
        bool visible;
        uint32_t x, y;
        float depth;
    };
    // The target is 320 by 240 with y running down: 0.75 across is pixel 240, and 0.75 up is (1 -
    // 0.75) · 240 = 60. For x = 50 the same formula gives 0.5 · 50 / 10 + 0.5 = 3, well outside 0
    // to 1.
    const Case cases[] = {
        {{0, 0, 7}, true, 160, 120, 10},
        {{5, 5, 7}, true, 240, 60, 10},  // x = y = 0.5 · 5 / 10 + 0.5 = 0.75
        {{0, 0, -13}, false, 0, 0, -10},  // behind the eye
        {{50, 0, 7}, false, 0, 0, 10},    // off to the side
    };
    for (const Case& c : cases) {
        uint32_t pixel[2] = {};
        float depth = 0;
        EXPECT_EQ(GrDebugProjectToScreen(c.point, pixel, &depth), c.visible) << c.point[0];
        // Depth is reported even for points that are rejected, so it is checked for all cases,
        // unlike the pixel.
        EXPECT_FLOAT_EQ(depth, c.depth);
        if (c.visible) {
            EXPECT_EQ(pixel[0], c.x);
            EXPECT_EQ(pixel[1], c.y);
        }
    }
    for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
        GrTransPop(t, 1);
    GrTransRelease();
}

TEST_F(GrDebugTest, AQueuedDrawTakesTheLayersMaterialWhileTheModeLasts) {
    GrRenderSubmodel submodel = {};
    submodel.sortGroup = 0;
    GrRenderItem item = {};
    item.geometryKind = DDI_ID_GEOSET;
    item.materialId = 77;
    item.textureSetId = 78;
    item.submodel = &submodel;
    IGrDeviceQueueItem(&item);  // no mode: the item keeps its own
    EXPECT_EQ(item.materialId, 77u);
    GrDeviceSetDebugMode(4);
    // Queuing writes the layer's material into the item itself, which is why the same item can be
    // read back below.
    IGrDeviceQueueItem(&item);
    GrMaterialDdiInfo info;
    GrMaterialGetDdiInfo(GrDebugLayerGetEntry(IGrDeviceDebugLayer(), 0), &info);
    EXPECT_EQ(item.materialId, info.shaderId);
    EXPECT_EQ(item.textureSetId, info.textureSetId);
    // The item and its submodel are locals, so the sort groups are emptied before both go out of
    // scope.
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
}
