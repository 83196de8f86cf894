// The compass: its size rules, grips and placement rule; on a compass frame
// over a continent of one map and an env that records what it asks of the
// game: the whole map at level 0, pans and the return to the player, the
// pinch's carried remainder, the wheel, Alt-click waypoints and Shift
// strokes, rotation and the north marker, a PvP play area that fixes it,
// the hover reveal's art and the zoom buttons.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Widgets/Compass/Compass.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "tests/Engine/Controls/CtlTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace CompassTests {
namespace {

using namespace Ui::Compass;
using Ui::CompassManager;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

class CCompassTestEnv final : public Ui::WorldMap::IWorldMapEnv, public ICompassEnv {
public:
    CCompassTestEnv() {
        map = WorldMapData{{-3072, -3072, 3072, 3072}, {8192, 8192, 9728, 9728}, nullptr, 0, 10};
        floor.maps = &map;
        floor.mapCount = 1;
        floor.floorId = 1;
        continent = {1, &floor};
    }
    const WorldMapDataContinent* GetContinent() override { return &continent; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override {
        *at = player;
        return hasPlayer;
    }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
    void SetWaypoint(Coord2f at, uint32_t type) override {
        calls.push_back("waypoint " + std::to_string(type) + " " + std::to_string(int(std::lround(at.x))) + " " +
                        std::to_string(int(std::lround(at.y))));
    }
    void CanvasBegin(Coord2f, int32_t) override { calls.push_back("begin"); }
    void CanvasMove(Coord2f) override { calls.push_back("move"); }
    void CanvasEnd(Coord2f, int32_t) override { calls.push_back("end"); }
    void CanvasCancel() override { calls.push_back("cancel"); }
    bool IsKeyDown(uint32_t key) override { return key == 0 ? alt : key == 2 ? shift : false; }
    float GetCameraHeading() override { return heading; }
    uint32_t GetLayoutFlags() override { return layoutFlags; }
    // The map's middle at the continent's 8960, a quarter unit a map unit,
    // north (map y) up the continent's y.
    bool MapToContinent(Coord2f at, uint32_t mapId, Coord2f* out) override {
        if (mapId != 10)
            return false;
        *out = {8960 + at.x * 0.25f, 8960 - at.y * 0.25f};
        return true;
    }
    bool GetStoryPosition(Coord2f* at) override {
        *at = story;
        return hasStory;
    }
    bool GetFollowedPosition(Coord2f* at) override {
        *at = followed;
        return hasFollowed;
    }

    WorldMapData map{};
    WorldMapDataFloor floor{};
    WorldMapDataContinent continent{};
    Coord2f player{8960, 8960}, story{9300, 8700}, followed{9000, 9000};
    float heading = 1.5707964f;
    uint32_t layoutFlags = 0;
    bool alt = false, shift = false, hasPlayer = true, hasStory = false, hasFollowed = false;
    std::vector<std::string> calls;
};

class CompassTest : public CtlCodedTextTest {
protected:
    // The world contexts (the PvP game's play area fixes the compass) before
    // the fixture's property context is made.
    static void SetUpTestSuite() { WorldContextTest::StartWorldContexts(); }
    void SetUp() override {
        CtlCodedTextTest::SetUp();
        m_strings.Set(0, 49789, u"Open country");
        PrefReset();
        Ui::WorldMap::WorldMapSetEnv(&m_env);
        CompassSetEnv(&m_env);
        CompassManager()->SetZoom(1);
        CompassManager()->SetRotate(0);
        CompassManager()->SetAtBottom(0);
        m_compass = FrameCreate(m_parent, 0, 11, CompassProc, nullptr);
        FrameSetPosSize(m_compass, {800, 37}, {200, 200});
        FrameUpdate(0, 0, 0);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_compass);
        CompassManager()->SetZoom(1);
        CompassManager()->SetRotate(0);
        CompassSetEnv(nullptr);
        Ui::WorldMap::WorldMapSetEnv(nullptr);
        CtlCodedTextTest::TearDown();
    }
    CCompass* Compass() const { return static_cast<CCompass*>(FrameGetInstance(m_compass)); }
    void Send(uint32_t frameId, uint32_t msg, void* in) { FrameMsgSend(FrameFromId(frameId), msg, in, nullptr); }
    void Mouse(uint32_t msg, uint32_t button, float x, float y, uint32_t state) {
        FrameMouseRecord record{button, 0, x, y, 1, state, 0};
        Send(m_compass, msg, &record);
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f)
            FrameUpdate(0.05f, 0, 0);
    }
    Coord2f Centre() const { return Compass()->GetManager()->GetCurrentCentre(); }
    bool Enabled(uint32_t code) const {
        const uint32_t child = FrameGetChild(m_compass, code);
        return !(static_cast<CCpButton*>(FrameGetInstance(child))->GetState() & CP_STATE_DISABLED);
    }
    CCpZoomButton* Zoom(uint32_t code) const {
        const uint32_t zoom = FrameGetChild(m_compass, COMPASS_CHILD_ZOOM);
        return static_cast<CCpZoomButtons*>(FrameGetInstance(zoom))->Button(code);
    }
    CCompassTestEnv m_env;
    uint32_t m_compass = 0;
};

TEST(CompassRules, SizeLimitsFollowTheScreenAndTheLayoutsRoom) {
    EXPECT_FLOAT_EQ(CompassMaxHeight(600), 170);
    EXPECT_FLOAT_EQ(CompassMaxHeight(768), 170);
    EXPECT_FLOAT_EQ(CompassMaxHeight(884), 266);
    EXPECT_FLOAT_EQ(CompassMaxHeight(1000), 362);
    EXPECT_FLOAT_EQ(CompassMaxHeight(1400), 362);
    struct Case {
        Coord2f stored;
        float screen;
        Coord2f want;
    };
    for (const Case& c : {Case{{128, 128}, 768, {170, 170}}, Case{{500, 500}, 768, {362, 170}},
                          Case{{300, 340}, 1000, {300, 340}}, Case{{300, 500}, 1000, {300, 362}}}) {
        const Coord2f size = CompassMeasure(c.stored, 0, c.screen);
        EXPECT_EQ(size.x, c.want.x) << c.stored.x << " at " << c.screen;
        EXPECT_EQ(size.y, c.want.y) << c.stored.y << " at " << c.screen;
    }
    // The option bars' height counts before the clamp.
    EXPECT_EQ(CompassMeasure({200, 200}, 8, 1000).y, 208);
    // A resize stays inside the room the layout leaves, even below 170.
    Coord2f r = CompassResizeQuery({400, 400}, {300, 1000}, 1000);
    EXPECT_EQ(r.x, 300);
    EXPECT_EQ(r.y, 362);
    r = CompassResizeQuery({50, 50}, {120, 150}, 1000);
    EXPECT_EQ(r.x, 120);
    EXPECT_EQ(r.y, 150);
    r = CompassResizeQuery({50, 50}, {1000, 1000}, 768);
    EXPECT_EQ(r.x, 170);
    EXPECT_EQ(r.y, 170);
}

// The grips face the screen's middle: the top edge and top-left corner at
// the bottom of the screen, the bottom ones at the top; the left edge and
// the move strip in both.
TEST(CompassRules, GripsByPlacement) {
    const Coord2f size{200, 180};
    struct Case {
        Coord2f at;
        bool top;
        uint32_t want;
    };
    const Case cases[] = {
        {{4, 175}, false, FRAME_ELEMENT_TOP_LEFT},  {{4, 4}, false, FRAME_ELEMENT_LEFT},
        {{100, 176}, false, FRAME_ELEMENT_TOP},     {{100, 4}, false, FRAME_ELEMENT_CLIENT},
        {{4, 4}, true, FRAME_ELEMENT_BOTTOM_LEFT},  {{4, 175}, true, FRAME_ELEMENT_LEFT},
        {{100, 4}, true, FRAME_ELEMENT_BOTTOM},     {{100, 176}, true, FRAME_ELEMENT_CLIENT},
        {{190, 90}, false, FRAME_ELEMENT_CAPTION},  {{190, 90}, true, FRAME_ELEMENT_CAPTION},
        {{100, 90}, true, FRAME_ELEMENT_CLIENT},    {{12, 90}, false, FRAME_ELEMENT_CLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompassHitTest(c.at, size, c.top, FRAME_ELEMENT_CLIENT), c.want)
            << c.at.x << ", " << c.at.y << (c.top ? " top" : " bottom");
    // Outside every grip the frame system's answer stands.
    EXPECT_EQ(CompassHitTest({100, 90}, size, false, 0), 0u);
    EXPECT_EQ(CompassElementCursor(FRAME_ELEMENT_TOP_LEFT, false), 6u);
    EXPECT_EQ(CompassElementCursor(FRAME_ELEMENT_CAPTION, false), 2u);
    EXPECT_EQ(CompassElementCursor(FRAME_ELEMENT_CLIENT, true), 2u);
    EXPECT_EQ(CompassElementCursor(FRAME_ELEMENT_CLIENT, false), 0u);
}

TEST(CompassRules, TheTopIsChosenWhenNearerThanTheBottomAndATieIsTheBottom) {
    EXPECT_FALSE(CompassIsTopPlacement(37, 560));
    EXPECT_TRUE(CompassIsTopPlacement(560, 0));
    EXPECT_FALSE(CompassIsTopPlacement(200, 200));
    // Past the screen's edge the gaps count as distances.
    EXPECT_TRUE(CompassIsTopPlacement(500, -20));
}

TEST(CompassRules, TheRenderTargetKeepsUnderTheDevicesTextureLimit) {
    struct Case {
        int32_t width, height;
        Coord2u want;
    };
    for (const Case& c : {Case{8192, 8192, {512, 512}}, Case{512, 512, {512, 512}}, Case{256, 256, {256, 256}},
                          Case{300, 128, {300, 128}}, Case{0, -1, {512, 512}}}) {
        const Coord2u size = CompassTargetSize(c.width, c.height);
        EXPECT_EQ(size.x, c.want.x) << c.width;
        EXPECT_EQ(size.y, c.want.y) << c.height;
    }
}

TEST(CompassRules, AFixedViewHoldsTheWholeAreaAtTheViewsAspect) {
    struct Case {
        Rect2f area;
        Coord2f view;
        bool valid;
        Rect2f want;
    };
    const Case cases[] = {
        {{0, 0, 100, 50}, {200, 200}, true, {0, -25, 100, 75}},     // wide: taller
        {{0, 0, 50, 100}, {200, 100}, true, {-75, 0, 125, 100}},    // tall in a wide view: much wider
        {{10, 10, 30, 20}, {200, 100}, true, {10, 10, 30, 20}},     // the view's own aspect
        {{0, 0, 0, 100}, {200, 200}, false, {}},                    // no width
        {{0, 0, 100, 100}, {0, 200}, false, {}},                    // no view
        {{0, 0, NAN, 100}, {200, 200}, false, {}},
    };
    for (const Case& c : cases) {
        Rect2f got{};
        ASSERT_EQ(CompassFixedView(c.area, c.view, &got), c.valid) << c.area.x1 << " x " << c.area.y1;
        if (!c.valid)
            continue;
        EXPECT_FLOAT_EQ(got.x0, c.want.x0);
        EXPECT_FLOAT_EQ(got.y0, c.want.y0);
        EXPECT_FLOAT_EQ(got.x1, c.want.x1);
        EXPECT_FLOAT_EQ(got.y1, c.want.y1);
    }
}

// The map goes through the render target: the renderer's quads into the
// canvas, which is drawn into the target and not with the interface, and
// one quad of the target's middle in the map. A device whose textures
// stop at 256 gets a 256 target and the compass still draws; a new limit
// makes a new target at the next arrange.
TEST_F(CompassTest, TheMapIsDrawnThroughARenderTargetOfTheDevicesSize) {
    const uint32_t canvas = FrameGetChild(m_compass, COMPASS_CHILD_CANVAS);
    const uint32_t map = FrameGetChild(m_compass, COMPASS_CHILD_MAP);
    ASSERT_TRUE(canvas && map);
    EXPECT_EQ(Compass()->GetTargetSize().x, 512u);
    const auto limit = [&](int32_t texels) {
        IGrDeviceSetMetricAllModes(GR_METRIC_TEXTURE_MAX_CX, texels, false);
        IGrDeviceSetMetricAllModes(GR_METRIC_TEXTURE_MAX_CY, texels, false);
        FrameInvalidateArrange(m_compass);
        Run(0.1f);
    };
    limit(256);
    ASSERT_TRUE(Compass()->GetTarget());
    EXPECT_EQ(Compass()->GetTargetSize().x, 256u);
    EXPECT_EQ(Compass()->GetTargetSize().y, 256u);
    EXPECT_EQ(FrameGetOffscreenTarget(canvas), Compass()->GetTarget());
    GrModel* const* models = nullptr;
    EXPECT_GT(FrameGetContentModels(canvas, 0, &models), 0u) << "the renderer's sea and land";
    EXPECT_EQ(FrameGetContentModels(map, 0, &models), 1u) << "the target's middle";
    // The canvas's models are in no batch of the interface's.
    const FrameDrawList list = FrameDrawListGet();
    GrModel* const* canvasModels = nullptr;
    const uint32_t canvasCount = FrameGetContentModels(canvas, 0, &canvasModels);
    for (uint32_t i = 0; i < list.modelCount; ++i)
        for (uint32_t k = 0; k < canvasCount; ++k)
            ASSERT_NE(list.models[i], canvasModels[k]);
    FrameRender();
    EXPECT_EQ(FrameGetOffscreenPassCount(), 1u);
    // The device's own figure again: the full size.
    limit(8192);
    EXPECT_EQ(Compass()->GetTargetSize().x, 512u);
    EXPECT_EQ(FrameGetOffscreenTarget(canvas), Compass()->GetTarget());
    // The canvas's content stands where the map's does: the renderer draws
    // in the map's units.
    const Rect2f mapRect = FrameGetScreenRect(map), canvasRect = FrameGetScreenRect(canvas);
    EXPECT_FLOAT_EQ(canvasRect.x1 - canvasRect.x0, 512.0f);
    EXPECT_NEAR((canvasRect.x0 + canvasRect.x1) * 0.5f, (mapRect.x0 + mapRect.x1) * 0.5f, 1.0f);
}

// Pinches of 7 and then 5 make 1.2 levels: one level less, 0.2 carried.
TEST_F(CompassTest, APinchChangesTheLevelByItsWholePartAndCarriesTheRest) {
    ASSERT_EQ(Compass()->GetZoom(), 1u);
    FramePointerValueRecord pinch{100, 100, 7};
    Send(m_compass, FRAME_MSG_POINTER_VALUE, &pinch);
    EXPECT_EQ(Compass()->GetZoom(), 1u);
    pinch.value = 5;
    Send(m_compass, FRAME_MSG_POINTER_VALUE, &pinch);
    EXPECT_EQ(Compass()->GetZoom(), 0u);
    EXPECT_NEAR(Compass()->GetZoomRemainder(), 0.2f, 1e-5f);
    // Not written to the manager, unlike the wheel.
    EXPECT_EQ(CompassManager()->GetZoom(), 1u);
    // The wheel: down one level more detail, up one less, through the manager.
    FrameMouseRecord wheel{uint32_t(-120), 0, 100, 100, 1, 0, 0};
    Send(m_compass, FRAME_MSG_MOUSE_WHEEL, &wheel);
    EXPECT_EQ(CompassManager()->GetZoom(), 1u);
    EXPECT_EQ(Compass()->GetZoom(), 1u);
    EXPECT_FLOAT_EQ(Compass()->GetZoomScalar(), 0.375f);
    for (int i = 0; i < 4; ++i)
        Send(m_compass, FRAME_MSG_MOUSE_WHEEL, &wheel);
    EXPECT_EQ(Compass()->GetZoom(), 3u);
}

// Level 0 on a map shown whole: the whole map, no pans, no buttons.
TEST_F(CompassTest, TheWholeMapAtLevelZeroRefusesPansAndDisablesTheButtons) {
    // The map's layout flags reach the compass through its map's manager.
    m_env.layoutFlags = 0x220;
    FrameUpdate(0.05f, 0, 0);
    EXPECT_TRUE(Compass()->GetFlags() & COMPASS_FLAG_WHOLE_MAP);
    EXPECT_FLOAT_EQ(Compass()->GetZoomScalar(), 0.375f) << "level 1 is no whole map";
    CompassManager()->SetZoom(0);
    EXPECT_FLOAT_EQ(Compass()->GetZoomScalar(), COMPASS_WHOLE_MAP_SCALAR);
    EXPECT_FALSE(Enabled(COMPASS_CHILD_STORY));
    EXPECT_FALSE(Enabled(COMPASS_CHILD_ROTATION));
    EXPECT_TRUE(Zoom(CP_ZOOM_CHILD_DOWN)->GetState() & CP_STATE_DISABLED);
    Run(1);
    const Coord2f before = Centre();
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 100, 100, 1);
    Mouse(FRAME_MSG_MOUSE_MOVE, 0, 160, 100, 1);
    EXPECT_FALSE(Compass()->GetFlags() & (COMPASS_FLAG_PAN_PRESS | COMPASS_FLAG_PANNED));
    Compass()->Pan({40, 40});
    EXPECT_EQ(Centre().x, before.x);
    // Level 1 on the same map pans again and brings the buttons back.
    CompassManager()->SetZoom(1);
    EXPECT_FLOAT_EQ(Compass()->GetZoomScalar(), 0.375f);
    Run(1);
    EXPECT_TRUE(Enabled(COMPASS_CHILD_ROTATION));
    Compass()->Pan({40, 0});
    EXPECT_TRUE(Compass()->GetFlags() & COMPASS_FLAG_PANNED);
    // The flag set while panned away cancels the pan; a map without it at
    // level 0 zooms in like any other.
    m_env.layoutFlags = 0x200;
    FrameUpdate(0.05f, 0, 0);
    m_env.layoutFlags = 0x20;
    FrameUpdate(0.05f, 0, 0);
    EXPECT_FALSE(Compass()->GetFlags() & COMPASS_FLAG_PANNED);
    m_env.layoutFlags = 0;
    FrameUpdate(0.05f, 0, 0);
    CompassManager()->SetZoom(0);
    EXPECT_FALSE(Compass()->GetFlags() & COMPASS_FLAG_WHOLE_MAP);
    EXPECT_FLOAT_EQ(Compass()->GetZoomScalar(), 0.0f);
}

// A map whose layout flags hold bit 9 brings the second caption line under
// the first and shows both whole before the pointer reveals the controls;
// another map takes the line away and the captions fade with the reveal.
TEST_F(CompassTest, TheLayoutsCaptionFlagBringsTheSecondCaptionLineShownWhole) {
    Run(1);
    EXPECT_EQ(FrameGetChild(m_compass, COMPASS_CHILD_CAPTION_SECOND), 0u);
    const uint32_t caption = FrameGetChild(m_compass, COMPASS_CHILD_CAPTION);
    ASSERT_TRUE(caption);
    EXPECT_FLOAT_EQ(FrameGetOpacity(caption), 0.0f) << "hidden until revealed";
    m_env.layoutFlags = COMPASS_LAYOUT_FLAG_CAPTIONS;
    Run(1);
    const uint32_t second = FrameGetChild(m_compass, COMPASS_CHILD_CAPTION_SECOND);
    ASSERT_TRUE(second);
    TArray<char16_t> text;
    CtlTextGetCodedText(second, &text);
    const std::u16string want = TextEncodeStr(COMPASS_TEXT_CAPTION_SECOND).words;
    EXPECT_EQ(std::u16string(text.Data(), want.size() <= text.Count() ? want.size() : text.Count()), want);
    EXPECT_FLOAT_EQ(FrameGetOpacity(caption), 1.0f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(second), 1.0f);
    EXPECT_LE(FrameGetRect(second).y1, FrameGetRect(caption).y0 + 0.5f) << "below the first line (y grows upward)";
    m_env.layoutFlags = 0;
    Run(1);
    EXPECT_EQ(FrameGetChild(m_compass, COMPASS_CHILD_CAPTION_SECOND), 0u);
    EXPECT_FLOAT_EQ(FrameGetOpacity(caption), 0.0f);
}

// The server gives the character in its own time: until then the compass
// draws its map without a player and follows from the first position.
TEST_F(CompassTest, ACompassMadeBeforeThePlayerFollowsItOnceItArrives) {
    FrameDestroy(m_compass);
    m_env.hasPlayer = false;
    m_compass = FrameCreate(m_parent, 0, 11, CompassProc, nullptr);
    FrameSetPosSize(m_compass, {800, 37}, {200, 200});
    Run(0.5f);
    // Its map's content builds over the continent alone.
    EXPECT_GT(FrameDrawListGet().modelCount, 0u);
    m_env.hasPlayer = true;
    m_env.player = {9100, 9000};
    Run(0.2f);
    EXPECT_NEAR(Centre().x, 9100, 1);
    EXPECT_NEAR(Centre().y, 9000, 1);
    EXPECT_FALSE(Compass()->GetFlags() & (COMPASS_FLAG_RETURNING | COMPASS_FLAG_PANNED));
}

// A pan while the player stands arms no return; the next step the player
// takes starts it, and the view springs back and follows again.
TEST_F(CompassTest, APanWhileStandingWaitsForThePlayersNextMove) {
    Run(0.5f);
    EXPECT_NEAR(Centre().x, 8960, 1);
    Mouse(FRAME_MSG_MOUSE_DOWN, 2, 100, 100, 4);
    Mouse(FRAME_MSG_MOUSE_MOVE, 2, 150, 100, 4);
    Mouse(FRAME_MSG_MOUSE_UP, 2, 150, 100, 0);
    EXPECT_TRUE(Compass()->GetFlags() & COMPASS_FLAG_PANNED);
    EXPECT_LT(Centre().x, 8960 - 10);
    const float panned = Centre().x;
    Run(6);  // past the 4 s a walking player would wait
    EXPECT_FALSE(Compass()->GetFlags() & COMPASS_FLAG_RETURNING);
    EXPECT_EQ(Centre().x, panned);
    m_env.player = {8970, 8960};
    FrameUpdate(0.05f, 0, 0);
    EXPECT_TRUE(Compass()->GetFlags() & COMPASS_FLAG_RETURNING);
    EXPECT_FALSE(Enabled(COMPASS_CHILD_ROTATION));
    Run(2);
    EXPECT_FALSE(Compass()->GetFlags() & (COMPASS_FLAG_RETURNING | COMPASS_FLAG_PANNED));
    EXPECT_NEAR(Centre().x, 8970, 1);
    EXPECT_TRUE(Enabled(COMPASS_CHILD_ROTATION));
}

// While walking, a pan returns on its own after 4 s.
TEST_F(CompassTest, APanWhileWalkingReturnsAfterFourSeconds) {
    for (int i = 0; i < 3; ++i) {
        m_env.player.x += 1;
        FrameUpdate(0.05f, 0, 0);
    }
    Compass()->Pan({40, 0});
    bool returned = false;
    float seconds = 0;
    for (; seconds < 6 && !returned; seconds += 0.05f) {
        m_env.player.x += 1;
        FrameUpdate(0.05f, 0, 0);
        returned = Compass()->GetFlags() & COMPASS_FLAG_RETURNING;
    }
    EXPECT_TRUE(returned);
    EXPECT_NEAR(seconds, COMPASS_RETURN_DELAY, 0.11f);
}

// Alt-click sets the player's waypoint under the pointer and does not pan;
// Shift-drag draws a stroke, which a released Shift turns into a pan.
TEST_F(CompassTest, AltClickSetsAWaypointAndShiftDragDraws) {
    Run(0.5f);
    m_env.alt = true;
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 100, 100, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 100, 100, 0);
    ASSERT_EQ(m_env.calls.size(), 1u);
    const Coord2f under = Compass()->PointToContinent({100, 100});
    EXPECT_EQ(m_env.calls[0], "waypoint 0 " + std::to_string(int(std::lround(under.x))) + " " +
                                  std::to_string(int(std::lround(under.y))));
    EXPECT_FALSE(Compass()->GetFlags() & (COMPASS_FLAG_PANNED | COMPASS_FLAG_PAN_PRESS));
    m_env.alt = false;
    m_env.calls.clear();
    m_env.shift = true;
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 100, 100, 1);
    Mouse(FRAME_MSG_MOUSE_MOVE, 0, 110, 100, 1);
    m_env.shift = false;
    Mouse(FRAME_MSG_MOUSE_MOVE, 0, 130, 100, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 130, 100, 0);
    EXPECT_EQ(m_env.calls, (std::vector<std::string>{"begin", "move", "cancel"}));
    EXPECT_TRUE(Compass()->GetFlags() & COMPASS_FLAG_PANNED);
    // A press on a grip is the frame system's, not the map's.
    m_env.calls.clear();
    m_env.shift = true;
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 2, 100, 1);
    EXPECT_TRUE(m_env.calls.empty());
}

// Rotating: the map turns with the camera, the drag with it; the button
// turns it off again and the map comes back north up.
TEST_F(CompassTest, RotationFollowsTheCameraUntilTheButtonTurnsItOff) {
    const uint32_t rotation = FrameGetChild(m_compass, COMPASS_CHILD_ROTATION);
    auto* button = static_cast<CCpButton*>(FrameGetInstance(rotation));
    EXPECT_EQ(button->GetType(), uint32_t(CP_BUTTON_ROTATION_OFF));
    Compass()->OnCompassButton(CP_BUTTON_ROTATION_OFF);
    EXPECT_TRUE(CompassManager()->IsCompassRotating());
    EXPECT_EQ(button->GetType(), uint32_t(CP_BUTTON_ROTATION_ON));
    m_env.heading = 0.5f;
    FrameUpdate(0.05f, 0, 0);
    EXPECT_NEAR(Compass()->GetMapRotation(), 0.5f - 1.5707964f, 1e-5f);
    // The waypoint under a point turns with the map: the point right of the
    // middle is the one the turn took there.
    const Rect2f m = Compass()->GetMapRect();
    const Coord2f c{(m.x0 + m.x1) / 2, (m.y0 + m.y1) / 2};
    const Coord2f right = Compass()->PointToContinent({c.x + 50, c.y});
    const Coord2f centre = Compass()->PointToContinent(c);
    EXPECT_GT(std::hypot(right.x - centre.x, right.y - centre.y), 1);
    EXPECT_GT(std::fabs(right.y - centre.y), 1);
    Compass()->OnCompassButton(CP_BUTTON_ROTATION_ON);
    EXPECT_FALSE(CompassManager()->IsCompassRotating());
    EXPECT_EQ(Compass()->GetMapRotation(), 0.0f);
}

// The north marker is a child over the frame art: shown only while the map
// turns, at north's direction 14 in from the shorter side's rim (the
// 200 x 200 compass's middle is 100, 100; y upward); hidden through a
// resize and while a PvP play area fixes the map north up. The art itself
// draws no second marker.
TEST_F(CompassTest, TheNorthMarkerShowsWhileTurningAtNorthsDirection) {
    const uint32_t north = FrameGetChild(m_compass, COMPASS_CHILD_NORTH);
    ASSERT_NE(north, 0u);
    EXPECT_FALSE(FrameIsShown(north));
    auto middle = [&] {
        const Rect2f r = FrameGetRect(north);
        EXPECT_EQ(r.x1 - r.x0, 32);
        EXPECT_EQ(r.y1 - r.y0, 32);
        return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    };
    Compass()->OnCompassButton(CP_BUTTON_ROTATION_OFF);
    EXPECT_TRUE(FrameIsShown(north));
    struct Case {
        float heading;  // the camera's; the map turns by heading - pi/2
        Coord2f at;
    } cases[] = {
        {1.5707964f, {100, 186}},              // north up
        {3.1415927f, {14, 100}},               // a quarter turn: north to the left
        {0.0f, {186, 100}},                    // the other way: to the right
        {1.5707964f + 0.7853982f, {100 - 86 * 0.70710678f, 100 + 86 * 0.70710678f}},
    };
    for (const Case& c : cases) {
        m_env.heading = c.heading;
        FrameUpdate(0.05f, 0, 0);
        const Coord2f at = middle();
        EXPECT_NEAR(at.x, c.at.x, 0.01f) << c.heading;
        EXPECT_NEAR(at.y, c.at.y, 0.01f) << c.heading;
    }
    const uint32_t art = FrameGetChild(m_compass, COMPASS_CHILD_ART);
    uint32_t count = 0;
    const auto* quads = CtlArtGetPieces(art, &count);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_NE(quads[i].files[0], 16975651u);
    Send(m_compass, FRAME_MSG_RESIZE_BEGIN, nullptr);
    EXPECT_FALSE(FrameIsShown(north));
    FrameUpdate(0.05f, 0, 0);
    EXPECT_FALSE(FrameIsShown(north));
    Send(m_compass, FRAME_MSG_RESIZE_END, nullptr);
    EXPECT_TRUE(FrameIsShown(north));
    // A play area fixes the map north up: no marker until it goes.
    ASSERT_NE(PvpVaraClientContext(), nullptr);
    const float entries[] = {-100, -50, 0, 0, 300, 200, 0, 0};
    const PvpVaraClient::PvpPlayArea area = {PvpVaraClient::PvpPlayArea::LOCATION_ENTRY_POINTS, entries, 2};
    PvpVaraClientContext()->SetPlayArea(&area);
    FrameUpdate(0.05f, 0, 0);
    EXPECT_FALSE(FrameIsShown(north));
    PvpVaraClientContext()->SetPlayArea(nullptr);
    FrameUpdate(0.05f, 0, 0);
    EXPECT_TRUE(FrameIsShown(north));
    Compass()->OnCompassButton(CP_BUTTON_ROTATION_ON);
    EXPECT_FALSE(FrameIsShown(north));
    // Not turning, a resize's end leaves it hidden.
    Send(m_compass, FRAME_MSG_RESIZE_BEGIN, nullptr);
    Send(m_compass, FRAME_MSG_RESIZE_END, nullptr);
    EXPECT_FALSE(FrameIsShown(north));
}

// A PvP play area fixes the compass: zoom input, pans and the zoom buttons
// do nothing.
TEST_F(CompassTest, AFixedCompassIgnoresZoomAndPans) {
    ASSERT_NE(PvpVaraClientContext(), nullptr);
    // It shows the area whole, north up, after a move too; the area's end
    // lets it follow the player again at its level.
    // The manager hears the PvP game's play area.
    CompassManager()->Initialize();
    CompassManager()->SetRotate(1);
    m_env.heading = 0.5f;
    Run(0.5f);
    EXPECT_NE(Compass()->GetMapRotation(), 0.0f);
    const float levelBefore = Compass()->GetManager()->GetZoomLevel();
    // Map (-100, -50) to (300, 200): the continent's 8935 to 9035 across,
    // 8910 to 8972.5 down; in the 200 x 200 view, 100 units each way.
    const float entries[] = {-100, -50, 0, 0, 300, 200, 0, 0};
    const PvpVaraClient::PvpPlayArea area = {PvpVaraClient::PvpPlayArea::LOCATION_ENTRY_POINTS, entries, 2};
    PvpVaraClientContext()->SetPlayArea(&area);
    ASSERT_TRUE(Compass()->IsFixed());
    FrameUpdate(0.05f, 0, 0);
    auto expectShown = [&](const char* when) {
        const Ui::WorldMap::ViewRect& v = Compass()->GetManager()->GetBounds().GetCurrentBounds();
        EXPECT_NEAR(v.x0, 8935, 0.01f) << when;
        EXPECT_NEAR(v.x1, 9035, 0.01f) << when;
        EXPECT_NEAR(v.y0, 8891.25f, 0.01f) << when;
        EXPECT_NEAR(v.y1, 8991.25f, 0.01f) << when;
        EXPECT_EQ(Compass()->GetMapRotation(), 0.0f) << when;
    };
    expectShown("fixed");
    // The player walking off does not move it.
    m_env.player = {9500, 9500};
    Run(0.5f);
    expectShown("while the player walks");
    // Moved up and stored: the view is placed again.
    FrameSetPosSize(m_compass, {800, 400}, {200, 200});
    FrameUpdate(0, 0, 0);
    Compass()->StoreSizeAndPlacement();
    expectShown("after a move");
    FramePointerValueRecord pinch{100, 100, -20};
    Send(m_compass, FRAME_MSG_POINTER_VALUE, &pinch);
    FrameMouseRecord wheel{uint32_t(-120), 0, 100, 100, 1, 0, 0};
    Send(m_compass, FRAME_MSG_MOUSE_WHEEL, &wheel);
    Compass()->ApplyZoom(3);
    EXPECT_EQ(Compass()->GetZoom(), 1u);
    EXPECT_EQ(CompassManager()->GetZoom(), 1u);
    Compass()->Pan({40, 0});
    EXPECT_FALSE(Compass()->GetFlags() & COMPASS_FLAG_PANNED);
    CompassManager()->SetZoom(2);
    for (uint32_t code : {CP_ZOOM_CHILD_DOWN, CP_ZOOM_CHILD_UP})
        EXPECT_TRUE(Zoom(code)->GetState() & CP_STATE_DISABLED) << code;
    EXPECT_FALSE(Enabled(COMPASS_CHILD_STORY));
    CompassManager()->SetZoom(1);
    PvpVaraClientContext()->SetPlayArea(nullptr);
    Run(0.5f);
    EXPECT_FALSE(Compass()->IsFixed());
    EXPECT_NEAR(Centre().x, 9500, 1);
    EXPECT_NEAR(Centre().y, 9500, 1);
    EXPECT_NEAR(Compass()->GetManager()->GetZoomLevel(), levelBefore, 0.01f);
    CompassManager()->SetRotate(0);
    CompassManager()->Shutdown();
}

// The story button springs the view to where the story goes on: it stays
// there, panned away, its button off until the next press on the map; the
// return button brings it back. Without a story position it does nothing.
TEST_F(CompassTest, TheStoryButtonSpringsToTheStoryAndStaysThere) {
    Run(0.5f);
    Compass()->OnCompassButton(CP_BUTTON_STORY);
    EXPECT_EQ(Compass()->GetFlags() & (COMPASS_FLAG_RECENTRING | COMPASS_FLAG_PANNED), 0u) << "no story yet";
    m_env.hasStory = true;
    Compass()->OnCompassButton(CP_BUTTON_STORY);
    EXPECT_TRUE(Compass()->GetFlags() & COMPASS_FLAG_RECENTRING);
    EXPECT_FALSE(Enabled(COMPASS_CHILD_STORY));
    const uint32_t rotation = FrameGetChild(m_compass, COMPASS_CHILD_ROTATION);
    EXPECT_EQ(static_cast<CCpButton*>(FrameGetInstance(rotation))->GetType(), uint32_t(CP_BUTTON_RETURN));
    FrameUpdate(0.05f, 0, 0);
    EXPECT_GT(Centre().x, 8960 + 1) << "on its way";
    EXPECT_LT(Centre().x, 9300 - 1);
    Run(2);
    EXPECT_NEAR(Centre().x, 9300, 10);
    EXPECT_NEAR(Centre().y, 8700, 10);
    EXPECT_EQ(Compass()->GetFlags() & (COMPASS_FLAG_RECENTRING | COMPASS_FLAG_PANNED | COMPASS_FLAG_REFRESH_BUTTONS),
              uint32_t(COMPASS_FLAG_PANNED | COMPASS_FLAG_REFRESH_BUTTONS));
    EXPECT_FALSE(Enabled(COMPASS_CHILD_STORY));
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 100, 100, 1);
    Mouse(FRAME_MSG_MOUSE_UP, 0, 100, 100, 0);
    EXPECT_TRUE(Enabled(COMPASS_CHILD_STORY)) << "the pending refresh";
    Compass()->OnCompassButton(CP_BUTTON_RETURN);
    Run(2);
    EXPECT_NEAR(Centre().x, 8960, 1);
    EXPECT_FALSE(Compass()->GetFlags() & COMPASS_FLAG_PANNED);
}

// The view follows the character the camera follows when that is not the
// controlled one.
TEST_F(CompassTest, TheViewFollowsTheFollowedCharacterBeforeTheControlledOne) {
    Run(0.5f);
    EXPECT_NEAR(Centre().x, 8960, 1);
    m_env.hasFollowed = true;
    Run(0.5f);
    EXPECT_NEAR(Centre().x, 9000, 1);
    EXPECT_NEAR(Centre().y, 9000, 1);
    m_env.hasFollowed = false;
    Run(0.5f);
    EXPECT_NEAR(Centre().x, 8960, 1);
}

// The HUD's hide tween of its frame 3 (or of all) fades the whole compass;
// another frame's does not. Faded out, its anchor point is not usable;
// back, it is again.
TEST_F(CompassTest, TheHudsHideTweenOfFrameThreeFadesTheCompass) {
    Ui::AcController* anim = Ui::AnimControllerGet();
    ASSERT_NE(anim, nullptr);
    constexpr uint32_t ANCHOR = 22;
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_compass), 1.0f);
    anim->SetHidableFrame(5, true, false);
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_compass), 1.0f) << "frame 5";
    anim->SetHidableFrame(COMPASS_HIDABLE_FRAME, true, false);
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_compass), 0.0f) << "frame 3";
    EXPECT_FALSE(Ui::AnchorPointGetFlags(ANCHOR) & 1);
    anim->SetHidableFrame(Ui::UI_HIDABLE_FRAMES, false, false);
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_compass), 1.0f) << "all frames";
    EXPECT_TRUE(Ui::AnchorPointGetFlags(ANCHOR) & 1);
}

// Placed by the layout, the compass stores where it is: its size (the option
// bars left out) and the top when nearer the top. A move or resize by the
// player takes the layout's sizing away.
TEST_F(CompassTest, APlacementStoresTheSizeAndTheCornerAndAMoveEndsTheLayoutsSizing) {
    const float height = FrameGetSize(m_parent).y;
    FrameSetPosSize(m_compass, {800, height - 250}, {240, 230});
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(CompassIsAtTop());
    EXPECT_EQ(CompassManager()->GetSize().x, 240);
    EXPECT_EQ(CompassManager()->GetSize().y, 230);
    FrameSetPosSize(m_compass, {800, 37}, {200, 200});
    FrameUpdate(0, 0, 0);
    EXPECT_FALSE(CompassIsAtTop());
    EXPECT_EQ(CompassManager()->GetSize().x, 200);
    CompassManager()->SetAutoSize(1);
    Send(m_compass, FRAME_MSG_MOVE_BEGIN, nullptr);
    EXPECT_FALSE(CompassManager()->IsAutoSize());
    // While it moves the placement waits for the move's end.
    FrameSetPosSize(m_compass, {800, height - 250}, {200, 200});
    FrameUpdate(0, 0, 0);
    EXPECT_FALSE(CompassIsAtTop());
    CompassManager()->SetAutoSize(1);
    Send(m_compass, FRAME_MSG_MOVE_END, nullptr);
    EXPECT_FALSE(CompassManager()->IsAutoSize());
    EXPECT_TRUE(CompassIsAtTop());
    CompassManager()->SetAtBottom(0);
}

// The world map opening lets a stroke in progress go; another dialog does not.
TEST_F(CompassTest, TheWorldMapOpeningCancelsAStroke) {
    Run(0.5f);
    m_env.shift = true;
    Mouse(FRAME_MSG_MOUSE_DOWN, 0, 100, 100, 1);
    ASSERT_TRUE(Compass()->GetFlags() & COMPASS_FLAG_STROKE);
    Ui::CDialogManager* dialogs = Ui::DialogManagerGet();
    dialogs->HoldDialog(40);
    EXPECT_TRUE(Compass()->GetFlags() & COMPASS_FLAG_STROKE);
    dialogs->HoldDialog(Ui::WorldMap::WORLD_MAP_DIALOG);
    EXPECT_FALSE(Compass()->GetFlags() & COMPASS_FLAG_STROKE);
    EXPECT_EQ(m_env.calls, (std::vector<std::string>{"begin", "cancel"}));
    dialogs->ReleaseDialog(Ui::WorldMap::WORLD_MAP_DIALOG);
    dialogs->ReleaseDialog(40);
}

// The hover reveal: with r = 0 only the outer strips show, fully; with
// r = 1 they are gone and the rest shows.
TEST_F(CompassTest, TheRevealSwapsTheOuterStripsForTheFrameArt) {
    const uint32_t art = FrameGetChild(m_compass, COMPASS_CHILD_ART);
    auto files = [&] {
        FrameUpdate(0, 0, 0);
        uint32_t count = 0;
        const CtlArtPiece* pieces = CtlArtGetPieces(art, &count);
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t i = 0; i < count; ++i)
            out.emplace_back(pieces[i].files[0], pieces[i].color >> 24);
        return out;
    };
    auto got = files();
    ASSERT_EQ(got.size(), 4u);
    for (const auto& [file, alpha] : got) {
        EXPECT_EQ(file, 16975641u);
        EXPECT_EQ(alpha, 255u);
    }
    FrameFocusMovedRecord focus{m_compass, 0};
    Send(m_compass, FRAME_MSG_MOUSE_FOCUS_MOVED, &focus);
    EXPECT_TRUE(CompassManager()->IsMouseOver());
    FrameUpdate(0.2f, 0, 0);
    EXPECT_EQ(Compass()->GetReveal(), 0.0f);  // the 0.3 s delay
    Run(3);
    EXPECT_EQ(Compass()->GetReveal(), 1.0f);
    got = files();
    ASSERT_EQ(got.size(), 7u);
    for (const auto& [file, alpha] : got) {
        EXPECT_NE(file, 16975641u);
        EXPECT_EQ(alpha, 255u);
    }
    // The map gives up 25 units at the top to the controls.
    EXPECT_EQ(Compass()->GetMapRect().y1, 175);
    focus.newId = m_parent;
    Send(m_compass, FRAME_MSG_MOUSE_FOCUS_MOVED, &focus);
    Run(2);
    EXPECT_EQ(Compass()->GetReveal(), 0.0f);
    EXPECT_FALSE(CompassManager()->IsMouseOver());
}

// The button column's bottom, from the bottom up: the world-map button, the
// rotation and the story buttons, 4 apart, centred in the column right of
// its 4.5-unit left margin; all three fade in with the controls.
// The tour's 1600 x 1000 screen: the gameplay scene puts the compass (230
// wide after the tour's resize) on the screen's right edge. Every button of
// its column lies on the column's band, inside that edge.
TEST_F(CompassTest, TheButtonColumnKeepsInsideTheRightEdgeWithTheWorldMapButtonAtItsBottom) {
    FrameSetPosSize(m_compass, {1600 - 230, 37}, {230, 170});
    FrameUpdate(0, 0, 0);
    const uint32_t worldMap = FrameGetChild(m_compass, COMPASS_CHILD_WORLD_MAP);
    ASSERT_TRUE(worldMap);
    EXPECT_TRUE(FrameHasClass(worldMap, Ui::QlButtonWorldMapProc));
    const Rect2f compass = FrameGetScreenRect(m_compass), map = FrameGetScreenRect(worldMap);
    ASSERT_FLOAT_EQ(compass.x1 - FrameGetScreenRect(m_parent).x0, 1600);
    const Rect2f rotation = FrameGetScreenRect(FrameGetChild(m_compass, COMPASS_CHILD_ROTATION));
    const Rect2f story = FrameGetScreenRect(FrameGetChild(m_compass, COMPASS_CHILD_STORY));
    const Rect2f down = FrameGetScreenRect(Zoom(CP_ZOOM_CHILD_DOWN)->m_frameId);
    const Rect2f up = FrameGetScreenRect(Zoom(CP_ZOOM_CHILD_UP)->m_frameId);
    for (const Rect2f& r : {map, rotation, story, down, up}) {
        EXPECT_FLOAT_EQ(r.x0, compass.x1 - 32);
        EXPECT_FLOAT_EQ(r.x1, compass.x1);
        EXPECT_FLOAT_EQ(r.y1 - r.y0, 32);
    }
    EXPECT_FLOAT_EQ(map.y0, compass.y0 + Compass()->GetMapRect().y0);
    EXPECT_FLOAT_EQ(rotation.y0, map.y1 + 4);
    EXPECT_FLOAT_EQ(story.y0, rotation.y1 + 4);
    EXPECT_EQ(FrameFromId(worldMap)->opacity, 0.0f);
    FrameFocusMovedRecord focus{m_compass, 0};
    Send(m_compass, FRAME_MSG_MOUSE_FOCUS_MOVED, &focus);
    Run(3);
    EXPECT_EQ(FrameFromId(worldMap)->opacity, 1.0f);
}

// The zoom buttons follow the manager's level wherever it changes, grey
// out at the ends, and a disabled or abandoned press changes nothing.
TEST_F(CompassTest, ZoomButtonsStepTheLevelAndGreyOutAtItsEnds) {
    CCpZoomButton* down = Zoom(CP_ZOOM_CHILD_DOWN);
    CCpZoomButton* up = Zoom(CP_ZOOM_CHILD_UP);
    ASSERT_TRUE(down && up);
    const uint32_t downId = FrameGetChild(FrameGetChild(m_compass, COMPASS_CHILD_ZOOM), CP_ZOOM_CHILD_DOWN);
    const uint32_t upId = FrameGetChild(FrameGetChild(m_compass, COMPASS_CHILD_ZOOM), CP_ZOOM_CHILD_UP);
    auto click = [&](uint32_t id) {
        FrameMouseRecord mouse{0, 0, 10, 10, 1, 1, 0};
        Send(id, FRAME_MSG_MOUSE_DOWN, &mouse);
        mouse.buttonState = 0;
        Send(id, FRAME_MSG_MOUSE_UP, &mouse);
    };
    // Made elsewhere (the options), the change reaches both buttons.
    CompassManager()->SetZoom(0);
    EXPECT_TRUE(down->GetState() & CP_STATE_DISABLED);
    EXPECT_FALSE(up->GetState() & CP_STATE_DISABLED);
    click(downId);
    EXPECT_EQ(CompassManager()->GetZoom(), 0u);
    click(upId);
    EXPECT_EQ(CompassManager()->GetZoom(), 1u);
    EXPECT_EQ(Compass()->GetZoom(), 1u);
    CompassManager()->SetZoom(3);
    EXPECT_EQ(Compass()->GetZoom(), 3u);
    EXPECT_TRUE(up->GetState() & CP_STATE_DISABLED);
    EXPECT_FALSE(down->GetState() & CP_STATE_DISABLED);
    click(upId);
    EXPECT_EQ(CompassManager()->GetZoom(), 3u);
    // Pressed, left and released: no step.
    FrameMouseRecord mouse{0, 0, 10, 10, 1, 1, 0};
    Send(downId, FRAME_MSG_MOUSE_DOWN, &mouse);
    EXPECT_TRUE(down->GetState() & CP_STATE_PRESSED);
    Send(downId, FRAME_MSG_MOUSE_OVER, &mouse);  // without the mouse focus: a leave
    mouse.buttonState = 0;
    Send(downId, FRAME_MSG_MOUSE_UP, &mouse);
    EXPECT_EQ(CompassManager()->GetZoom(), 3u);
    click(downId);
    EXPECT_EQ(CompassManager()->GetZoom(), 2u);
}

TEST(CompassButtons, ArtAndTooltipsByTypeAndState) {
    EXPECT_EQ(CpButtonArt(CP_BUTTON_STORY, 0), 16975622u);
    EXPECT_EQ(CpButtonArt(CP_BUTTON_STORY, CP_STATE_DISABLED | CP_STATE_PRESSED), 16975623u);
    EXPECT_EQ(CpButtonArt(CP_BUTTON_ROTATION_ON, CP_STATE_PRESSED | CP_STATE_HOVERED), 16975633u);
    EXPECT_EQ(CpButtonArt(CP_BUTTON_RETURN, CP_STATE_HOVERED), 16975628u);
    EXPECT_EQ(CpButtonArt(CP_BUTTON_NONE, 0), 0u);
    EXPECT_EQ(CpButtonTooltipText(CP_BUTTON_RETURN_ROTATING), 345697u);
    EXPECT_EQ(CpButtonTooltipText(CP_BUTTON_ROTATION_OFF), 345698u);
    EXPECT_EQ(CpZoomButtonArt(CP_ZOOM_DOWN, CP_STATE_DISABLED | CP_STATE_HOVERED), 16975644u);
    EXPECT_EQ(CpZoomButtonArt(CP_ZOOM_UP, 0), 16975647u);
    EXPECT_EQ(CpZoomButtonArt(CP_ZOOM_NONE, 0), 0u);
    EXPECT_TRUE(CpZoomButtonDisabled(CP_ZOOM_UP, 1, true));
    EXPECT_FALSE(CpZoomButtonDisabled(CP_ZOOM_UP, 2, false));
}


// ---- the option bars ----

TEST(CompassRules, TheSeasonBarsFillWithinTheirLimits) {
    struct Case {
        float progress, maximum, want;
    };
    // A season maximum of 0 (or below) shows an empty bar.
    for (const Case& c : {Case{50, 200, 0.25f}, Case{300, 200, 1}, Case{50, 0, 0}, Case{50, -5, 0}, Case{-3, 200, 0},
                          Case{NAN, 200, 0}, Case{50, INFINITY, 0}})
        EXPECT_FLOAT_EQ(CpSeasonBarRatio(c.progress, c.maximum), c.want) << c.progress << " of " << c.maximum;
    // B: the percentage as a share, up to its cap.
    for (const Case& c : {Case{40, 1, 0.4f}, Case{150, 1.5f, 1.5f}, Case{150, 1, 1}, Case{-10, 1, 0}, Case{40, 0, 0}})
        EXPECT_FLOAT_EQ(CpSeasonSecondRatio(c.progress, c.maximum), c.want) << c.progress << " cap " << c.maximum;
}

// What the bars read: the season's reward coordinator, the map, the WvW
// track and the reward meter, and the UI flags.
struct BarWorld {
    bool coordinator = true;
    float progress = 50, maximum = 200, second = 40;
    bool wvw = true;
    uint32_t points = 150;
    std::vector<uint32_t> trackTiers{100, 300};
    float meter = 30;
    std::vector<float> meterTiers{20, 60};
    uint64_t flags = 0;
};
BarWorld g_bars;
alignas(8) uint8_t g_coordinatorRecord[8] = {};

class CompassBarsTest : public CompassTest {
protected:
    void SetUp() override {
        g_bars = {};
        for (uint32_t flag : CP_BAR_FLAGS)
            g_bars.flags |= uint64_t{1} << flag;
        CtlUiSetFlagSource([](uint32_t flag) { return (g_bars.flags >> flag & 1) != 0; });
        Ui::MapInfo::MiInfoSources info;
        info.coordinator = [](Ui::MapInfo::MiCoordinatorInfo* out) {
            out->record = g_coordinatorRecord;
            out->progress = g_bars.progress, out->maximum = g_bars.maximum, out->second = g_bars.second;
            return g_bars.coordinator;
        };
        info.mapIsWvw = [] { return g_bars.wvw; };
        Ui::MapInfo::MiInfoSetSources(info);
        Ui::MapInfo::MiBarSources bars;
        bars.track = [](Ui::MapInfo::MiTrackState* out) {
            out->track = &g_bars;
            out->points = g_bars.points;
            for (uint32_t t : g_bars.trackTiers)
                out->thresholds.Add(t);
            return true;
        };
        bars.meter = [](float* value, uint32_t* msLeft) {
            *value = g_bars.meter;
            *msLeft = 45000;
            return true;
        };
        bars.tiers = [](Ui::MapInfo::MiParticipationTiers* out) {
            for (float t : g_bars.meterTiers)
                out->thresholds.Add(t);
            return true;
        };
        Ui::MapInfo::MiBarSetSources(bars);
        CompassTest::SetUp();
    }
    void TearDown() override {
        CompassTest::TearDown();
        Ui::MapInfo::MiBarSetSources({});
        Ui::MapInfo::MiInfoSetSources({});
        CtlUiSetFlagSource(nullptr);
        CompassManager()->SetAtBottom(0);
    }
    uint32_t Bar(uint32_t bar) const { return FrameGetChild(m_compass, CP_BAR_CHILD_FIRST + bar); }
    Rect2f Local(uint32_t frameId) const {
        const Rect2f r = FrameGetScreenRect(frameId), c = FrameGetScreenRect(m_compass);
        return {r.x0 - c.x0, r.y0 - c.y0, r.x1 - c.x0, r.y1 - c.y0};
    }
};

// Each bar 4 high along the inner edge (the top at the bottom of the
// screen, the bottom at the top), A the top one, D above C; the map and its
// art inside them; the values of the coordinator, the track's tier and the
// meter's tier.
TEST_F(CompassBarsTest, BarsLieAlongTheInnerEdgeAndTheBottomOneWhenAtTheTop) {
    struct Case {
        bool top;
        float aY0, cY0;  // frame-local, y upward
        Rect2f art;
    };
    for (const Case& c : {Case{false, 196, 184, {0, 0, 200, 184}}, Case{true, 12, 0, {0, 16, 200, 200}}}) {
        CompassManager()->SetAtBottom(c.top ? 1 : 0);
        FrameInvalidateArrange(m_compass);
        Run(1);
        EXPECT_FLOAT_EQ(Compass()->GetBars().Height(), 16) << c.top;
        const float order[CP_BARS] = {c.aY0, c.aY0 - 4, c.cY0, c.cY0 + 4};  // A, B, C, D
        for (uint32_t bar = 0; bar < CP_BARS; ++bar) {
            ASSERT_TRUE(FrameIsVisible(Bar(bar))) << bar;
            const Rect2f r = Local(Bar(bar));
            EXPECT_FLOAT_EQ(r.y0, order[bar]) << c.top << " bar " << bar;
            EXPECT_FLOAT_EQ(r.y1 - r.y0, CP_BAR_HEIGHT) << c.top << " bar " << bar;
            EXPECT_FLOAT_EQ(r.x1 - r.x0, 200) << c.top << " bar " << bar;
        }
        const Rect2f art = Local(FrameGetChild(m_compass, COMPASS_CHILD_ART));
        EXPECT_FLOAT_EQ(art.y0, c.art.y0) << c.top;
        EXPECT_FLOAT_EQ(art.y1, c.art.y1) << c.top;
        EXPECT_FLOAT_EQ(Compass()->GetMapRect().y0, c.art.y0) << c.top;
    }
    EXPECT_NEAR(CtlProgressGetRatio(Bar(CP_BAR_A)), 0.25f, 1e-3f);
    EXPECT_NEAR(CtlProgressGetRatio(Bar(CP_BAR_B)), 0.4f, 1e-3f);
    EXPECT_NEAR(CtlProgressGetRatio(Bar(CP_BAR_C)), 0.25f, 1e-3f);  // 50 of the 200 from 100 to 300
    EXPECT_NEAR(CtlProgressGetRatio(Bar(CP_BAR_D)), 0.25f, 1e-3f);  // 10 of the 40 from 20 to 60
    // The measure adds them to the stored size; a stored resize leaves them out.
    const Coord2f stored = CompassManager()->GetSize();
    EXPECT_FLOAT_EQ(FrameMeasureOrZero(m_compass, {0, 0}).y,
                    CompassMeasure(stored, 16, FrameGetScreenSize().y).y);
}

// A season maximum of 0 empties A at once (no glide); a cleared flag, the
// coordinator's end and a map that is no WvW one hide their bars, which
// gives their height back.
TEST_F(CompassBarsTest, ASeasonMaximumOf0AndHiddenBars) {
    Run(1);
    EXPECT_NEAR(CtlProgressGetDisplayRatio(Bar(CP_BAR_A)), 0.25f, 1e-3f);
    g_bars.maximum = 0;
    Run(0.05f);
    EXPECT_EQ(CtlProgressGetRatio(Bar(CP_BAR_A)), 0.0f);
    EXPECT_EQ(CtlProgressGetDisplayRatio(Bar(CP_BAR_A)), 0.0f);
    g_bars.flags &= ~(uint64_t{1} << CP_BAR_FLAGS[CP_BAR_B]);
    Run(0.05f);
    EXPECT_TRUE(FrameIsVisible(Bar(CP_BAR_A)));
    EXPECT_FALSE(FrameIsVisible(Bar(CP_BAR_B)));
    EXPECT_FLOAT_EQ(Compass()->GetBars().Height(), 12);
    g_bars.coordinator = false;
    g_bars.wvw = false;
    Run(0.05f);
    for (uint32_t bar = 0; bar < CP_BARS; ++bar)
        EXPECT_FALSE(FrameIsVisible(Bar(bar))) << bar;
    EXPECT_FLOAT_EQ(Compass()->GetBars().Height(), 0);
    EXPECT_FLOAT_EQ(Compass()->GetMapRect().y1, 200);
}

}  // namespace
}  // namespace CompassTests
