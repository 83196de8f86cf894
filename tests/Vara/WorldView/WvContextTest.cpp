// The world view context and its two renderers on the null device, with a
// camera and a frame link of the test's own that record what the renderers
// ask of the map, the cinematic and the post-processing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Vara/View/Load/MapLoaderWorldView.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/View/ViewContext.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "Vara/WorldView/WvViewPort.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestExitMark.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/View/Load/MapLoaderFake.h"

namespace {

// 50 degrees in radians (50 * pi / 180). The test camera starts with it, and the expected depths
// and angles below are worked out from it.
constexpr float FOV_50 = 0.87266463f;

// Counts or stores what is asked of the camera. The pose is a public field that a test can change
// at any moment, and CameraGet answers with its value at the time of the call.
struct WvTestCamera final : IWvCameraLink {
    void CameraGet(bool, WvCameraPose* out) override { *out = pose; }
    void CameraReset() override { ++resets; }
    void CameraUpdate(float, float) override { ++updates; }
    void CameraPlaceAround(const Coord3f& point, float) override { placedAt = point; }
    // The method number is turned into a float so that a whole shake fits in one row and can be
    // compared with a single vector.
    void CameraShake(uint32_t method, float p1, float p2, float p3, float p4) override {
        shakes.push_back({static_cast<float>(method), p1, p2, p3, p4});
    }
    // Both direction components are put into the row, so magnitude 3 along {1, 0} with 50 and 5 is
    // stored as {3, 1, 0, 50, 5}.
    void CameraSpring(float magnitude, const float direction[2], float stiffness, float damping) override {
        springs.push_back({magnitude, direction[0], direction[1], stiffness, damping});
    }
    std::vector<std::vector<float>> shakes, springs;
    // The eye is at the origin, looking along +y with z up. A point on the +y axis is therefore at
    // the centre of the screen, and y = 0 is the plane through the eye.
    WvCameraPose pose = {{0, 0, 0}, {0, 10, 0}, {0, 0, 1}, FOV_50};
    unsigned resets = 0, updates = 0;
    Coord3f placedAt = {0, 0, 0};
};

// Plays the map, the cinematic and the post-processing. A test sets the flags to choose the
// situation and reads back the order of the passes from calls, so calls has to be cleared before a
// second frame is compared.
struct WvTestFrame final : IWvFrameLink {
    bool MapIsCreated() override { return map; }
    float MapFarDistance() override { return farDistance; }
    void MapUpdateView(const WvCameraPose&, float, GrScene*) override { calls.push_back("map-view"); }
    void MapRender(EGrPerspectiveType kind, float fov, float) override {
        calls.push_back("map-render");
        renderKind = kind;
        renderFov = fov;
    }
    void MapEndRender() override { calls.push_back("map-end"); }
    // The output is left untouched when there is no cinematic, so the caller has to go by the
    // return value.
    bool CinemaGetCamera(WvCameraPose* out) override {
        if (cinematic)
            *out = cinemaPose;
        return cinematic;
    }
    bool CinemaIsModeActive() override { return cinemaMode; }
    void CinemaRender(uint32_t pass) override { calls.push_back("cinema-" + std::to_string(pass)); }
    // The time is logged in whole milliseconds: 0.25 gives "post-update 250".
    void PostUpdate(float time) override { calls.push_back("post-update " + std::to_string(int(time * 1000))); }
    void PostBeginScene(uint32_t mode) override { calls.push_back("post-begin " + std::to_string(mode)); }
    // Tints are counted rather than added to calls, so the exact pass lists below hold with or
    // without a tint.
    void PostSetTint(float, const float*, uint32_t, float amount, float, float) override {
        tintAmount = amount;
        ++tints;
    }
    void PostOverrideOn(float) override { ++overrides; }
    bool UseOldFov() override { return oldFov; }
    unsigned tints = 0, overrides = 0;

    bool map = false, cinematic = false, cinemaMode = false, oldFov = false;
    float farDistance = 10000.0f;
    // The angle differs from FOV_50, so the angle that reaches MapRender tells which of the two
    // cameras was used.
    WvCameraPose cinemaPose = {{0, 0, 0}, {0, 10, 0}, {0, 0, 1}, 0.5f};
    std::vector<std::string> calls;
    // No test expects the horizontal kind. A check that finds the vertical or diagonal kind thus
    // proves that MapRender ran.
    EGrPerspectiveType renderKind = GR_PERSPECTIVE_HORIZONTAL;
    float renderFov = 0;
    // Starts outside the range of 0 to 1 that a tint may have, so a check for more than 0 fails if
    // PostSetTint was not called.
    float tintAmount = -1;
};

struct WvTestListener final : IWorldViewNotify {
    void OnCameraModeChanged(uint32_t, uint32_t) override {}
    void OnScreenTintEnded() override { ++ended; }
    unsigned ended = 0;
};

// Gives each test a new world view on a 640 by 480 null device, with both links in place. No
// renderer is selected at first; a test that needs the game renderer calls Play.
class WvContextTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
        m_exits.Take();
        m_device = TestNullDeviceOpen(640, 480);
        ASSERT_TRUE(m_device);
        // Rendering overwrites the view and projection matrices. They are pushed here and popped
        // in reverse order in TearDown, so what one test leaves in them does not reach the next.
        GrTransPush(GR_TRANSFORM_VIEW);
        GrTransPush(GR_TRANSFORM_PROJECTION);
        // The links are set before the world view is made and cleared after it is destroyed. A
        // game renderer resets the camera through its link when it is released, so the link has to
        // outlast it.
        WvCameraLinkSet(&camera);
        WvFrameLinkSet(&frame);
        WorldViewCreate();
    }
    void TearDown() override {
        // gtest calls TearDown even when SetUp stopped at a failed ASSERT, in which case no world
        // view was made.
        if (WorldViewExists())
            WorldViewDestroy();
        WvCameraLinkSet(nullptr);
        WvFrameLinkSet(nullptr);
        GrTransPop(GR_TRANSFORM_PROJECTION, 1);
        GrTransPop(GR_TRANSFORM_VIEW, 1);
        GrDeviceRelease(m_device);
        m_exits.Run();
        TestDataHome::TearDown();
    }
    // The game renderer in force, as the view installs it for play.
    void Play() {
        // Preparing has to come first, because InstallVaraRenderer takes the prepared renderer and
        // asserts when there is none.
        WorldView()->PrepareVaraRenderer({1, 2, 3}, 0, false, false);
        WorldView()->InstallVaraRenderer();
        WorldView()->Advance(0.016f, 0.016f);
    }

    TestExitMark m_exits;
    CGrDevice* m_device = nullptr;
    WvTestCamera camera;
    WvTestFrame frame;
};

// Goes through the renderer changes of a session: none, cinema, game, none and cinema again. The
// prepared renderer is held apart from the one that draws, so preparing changes neither the
// renderer type nor the answer about the camera until the install.
TEST_F(WvContextTest, RendererSelectionFollowsTheViewsAndKeepsTheGameRendererUntilReleased) {
    CWvContext* view = WorldView();
    EXPECT_EQ(view->GetRendererType(), CWvContext::RENDERER_NONE);
    EXPECT_FALSE(view->IsCameraAvailable());
    view->SelectCinemaRenderer();
    EXPECT_EQ(view->GetRendererType(), CWvContext::RENDERER_CINEMA);
    EXPECT_FALSE(view->IsCameraAvailable());

    // The map loader prepares the game renderer while the cinema one draws.
    view->PrepareVaraRenderer({5, 6, 7}, 1.0f, false, true);
    EXPECT_TRUE(view->HasPreparedRenderer());
    // Preparing already places the camera around the arrival point, before the renderer is
    // installed.
    EXPECT_EQ(camera.placedAt.x, 5.0f);
    EXPECT_FALSE(view->IsCameraAvailable());  // the cinema renderer answers
    view->InstallVaraRenderer();
    EXPECT_EQ(view->GetRendererType(), CWvContext::RENDERER_VARA);
    EXPECT_FALSE(view->HasPreparedRenderer());
    EXPECT_TRUE(view->IsCameraAvailable());
    // Selecting the cinema renderer does not replace a game renderer in force. Only after
    // ReleaseRenderer, as below, does the same call take effect.
    view->SelectCinemaRenderer();
    EXPECT_EQ(view->GetRendererType(), CWvContext::RENDERER_VARA);

    // Leaving the game for character selection: released first, then the cinema renderer.
    const unsigned resets = camera.resets;
    // The count is compared with the one taken just before, so resets from the earlier steps don't
    // matter.
    view->ReleaseRenderer();
    EXPECT_EQ(camera.resets, resets + 1);  // the game renderer resets the camera as it goes
    EXPECT_FALSE(view->HasRenderer());
    view->SelectCinemaRenderer();
    EXPECT_EQ(view->GetRendererType(), CWvContext::RENDERER_CINEMA);
    view->ReleaseRenderer();
    // The first install used up the prepared renderer and nothing was prepared since, so a second
    // install asserts.
    EXPECT_ASSERTION(view->InstallVaraRenderer(), "m_preparedVaraRenderer");
}

// Hiding is a count, not a switch. Two disables and one enable leave it at 1 and the world hidden;
// the second enable brings it to 0 and the world back. A third has no disable to match and
// asserts.
TEST_F(WvContextTest, TheWorldIsHiddenUntilEveryDisableHasItsEnable) {
    Play();
    CWvContext* view = WorldView();
    view->DisableWorldRender();
    view->DisableWorldRender();
    view->EnableWorldRender();
    frame.calls.clear();
    view->Render(0.25f, WV_EYE_CENTER);
    // Hidden: no map passes, but the cinematic passes and the post-processing run.
    EXPECT_EQ(std::count(frame.calls.begin(), frame.calls.end(), "map-render"), 0);
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "post-update 250"), frame.calls.end());
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "cinema-0"), frame.calls.end());
    EXPECT_NE(std::find(frame.calls.begin(), frame.calls.end(), "cinema-1"), frame.calls.end());
    view->EnableWorldRender();
    frame.calls.clear();
    view->Render(0.25f, WV_EYE_CENTER);
    // The whole list is compared, so order counts and nothing extra may appear. The first
    // cinematic pass falls between map-render and map-end, the second after the post-processing
    // has begun. There is no post-update in a frame that draws the world, unlike in the hidden one
    // above.
    const std::vector<std::string> drawn = {"map-view", "map-render", "cinema-0", "map-end", "post-begin 26",
                                            "cinema-1"};
    EXPECT_EQ(frame.calls, drawn);
    EXPECT_ASSERTION(view->EnableWorldRender(), "m_disableWorldRender");
}

// The range is half open on both axes, so -1 is inside and 1 is outside. The distance must be
// greater than 0: a point at the exact centre is not visible at distance 0 or -1.
TEST_F(WvContextTest, ScreenPointsAreVisibleFromMinusOneUpToButNotIncludingOne) {
    struct Case {
        float x, y, distance;
        bool visible;
    } const cases[] = {{-1, -1, 1, true}, {1, 0, 1, false}, {0, 1, 1, false}, {0.999f, 0.999f, 1, true},
                       {0, 0, 0, false},  {0, 0, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CWvContext::IsScreenPointVisible({c.x, c.y}, c.distance), c.visible) << c.x << ", " << c.y;
}

// The near depth is a share of the far one that shrinks as the angle grows. At 50 degrees a far
// depth of 10000 gives 10000 * 0.00059604645 = 5.96, and 100 degrees gives half of it, 2.98. With
// 60000 the product would be 35.8, above the limit of 25.
TEST_F(WvContextTest, TheNearDepthHalvesFrom50To100DegreesAndStopsAt25) {
    float zNear, zFar;
    GetVaraDepthRange(&zNear, &zFar, FOV_50);
    EXPECT_FLOAT_EQ(zFar, 10000.0f);
    EXPECT_NEAR(zNear, 10000.0f * 0.00059604645f, 1e-4f);
    float wideNear;
    GetVaraDepthRange(&wideNear, &zFar, 2 * FOV_50);
    EXPECT_NEAR(wideNear, zNear / 2, 1e-4f);
    frame.farDistance = 60000.0f;
    GetVaraDepthRange(&zNear, &zFar, FOV_50);
    EXPECT_FLOAT_EQ(zNear, 25.0f);  // not 35.8

    // Without a renderer, then with the cinema one (no map, then a map).
    WorldView()->GetDepthRange(&zNear, &zFar);
    // With no renderer the range is a fixed 1 to 2, which is not empty and has no zero near depth
    // that a projection would divide by.
    EXPECT_EQ(zNear, 1.0f);
    EXPECT_EQ(zFar, 2.0f);
    WorldView()->SelectCinemaRenderer();
    WorldView()->GetDepthRange(&zNear, &zFar);
    EXPECT_EQ(zFar, 60000.0f);
    frame.map = true;
    frame.farDistance = 8192.0f;
    WorldView()->GetDepthRange(&zNear, &zFar);
    EXPECT_EQ(zFar, 8192.0f);
    // GetVaraDepthRange would give 8192 * 0.00059604645 = 4.88 at 50 degrees, so the value of 2
    // does not come from that case.
    EXPECT_EQ(zNear, 2.0f);
}

TEST_F(WvContextTest, TintsAddUpToFiftyAndListenersHearTheEndOnce) {
    CWvContext* view = WorldView();
    WvTestListener listener;
    view->RegisterNotify(&listener);
    // Registering the same listener again has no effect. If it were held twice, the end of the
    // tint would be counted twice below.
    view->RegisterNotify(&listener);
    EXPECT_EQ(view->GetNotifier().Count(), 1u);
    view->AddScreenTint(30);
    view->AddScreenTint(30);
    // 30 + 30 would be 60; the sum is held at 50.
    EXPECT_FLOAT_EQ(view->GetScreenTint().Intensity(), 50.0f);
    view->Advance(0.1f, 0.1f);
    EXPECT_GT(frame.tintAmount, 0.0f);
    EXPECT_LE(frame.tintAmount, 1.0f);
    // The fade has to finish within 3000 steps of 0.1. The bound makes a tint that never fades
    // fail the next check instead of hanging the test.
    for (int i = 0; i < 3000 && view->GetScreenTint().Level() != 0; ++i)
        view->Advance(0.1f, 0.1f);
    EXPECT_EQ(view->GetScreenTint().Level(), 0.0f);
    EXPECT_EQ(listener.ended, 1u);
    // A further step at level 0 must not report the end again.
    view->Advance(0.1f, 0.1f);
    EXPECT_EQ(listener.ended, 1u);
    // The listener is a local of the test while the world view lives until TearDown, so it has to
    // be taken off before the test returns.
    view->UnregisterNotify(&listener);

    view->AddScreenTint(10);
    view->OnViewChanged(4);  // character selection starts clear
    EXPECT_EQ(view->GetScreenTint().Intensity(), 0.0f);
}

// The front-end views (0 to 5, and the login 17) wipe the glow: the next
// frame drives no post-processing and tells no one of an end. Back in
// gameplay (16) the override comes on once with an amount left, not without
// one; views 6 to 15 and ids past 17 keep the glow running.
TEST_F(WvContextTest, FrontEndViewsWipeTheGlowAndGameplayReEngagesIt) {
    CWvContext* view = WorldView();
    WvTestListener listener;
    view->RegisterNotify(&listener);
    // Each round builds up a glow again, as the view change before it left nothing. The listener's
    // count stays 0 through all four rounds, because a wipe is not an end that is reported.
    for (uint32_t id : {0u, 3u, 5u, 17u}) {
        view->AddScreenTint(20);
        // Time has to pass before the level follows the added amount. Without this step the wipe
        // would have no level to clear.
        view->Advance(0.5f, 0.5f);
        ASSERT_GT(view->GetScreenTint().Level(), 0.0f);
        view->OnViewChanged(id);
        EXPECT_EQ(view->GetScreenTint().Level(), 0.0f) << id;
        EXPECT_EQ(view->GetScreenTint().Intensity(), 0.0f) << id;
        // The counts are taken after the wipe, so an increase could only come from the next
        // Advance.
        const unsigned tints = frame.tints, overrides = frame.overrides;
        view->Advance(0.1f, 0.1f);
        EXPECT_EQ(frame.tints, tints) << id;
        EXPECT_EQ(frame.overrides, overrides) << id;
        EXPECT_EQ(listener.ended, 0u) << id;
    }
    for (uint32_t id : {6u, 10u, 15u, 18u, 99u}) {
        view->AddScreenTint(5);
        view->OnViewChanged(id);
        EXPECT_FLOAT_EQ(view->GetScreenTint().Intensity(), 5.0f) << id;
        // View 17 wipes the amount between rounds. Otherwise the second id would find 5 + 5 = 10
        // instead of 5.
        view->OnViewChanged(17);
    }
    // Without an amount nothing comes on; with half a unit left of a
    // glow the override comes on once.
    unsigned overrides = frame.overrides;
    // The last round ended with view 17, so the amount is 0 when gameplay is entered.
    view->OnViewChanged(16);
    EXPECT_EQ(frame.overrides, overrides);
    view->AddScreenTint(1);
    // Fades the amount to just under one half. The check after the loop makes sure that it stopped
    // above 0.4, so what remains is a fraction that cutting to a whole number would turn into 0,
    // yet it must still bring the override on.
    for (int i = 0; i < 1000 && view->GetScreenTint().Intensity() > 0.5f; ++i)
        view->Advance(0.1f, 0.1f);
    ASSERT_GT(view->GetScreenTint().Intensity(), 0.4f);
    overrides = frame.overrides;
    view->OnViewChanged(16);
    EXPECT_EQ(frame.overrides, overrides + 1);
    view->UnregisterNotify(&listener);
}

// The view context tells the world view of every view change: character
// selection wipes the glow, a map load keeps it.
TEST_F(WvContextTest, TheViewContextsChangesReachTheGlow) {
    View::CContext* views = View::ViewContextCreate(View::ViewServices{});
    CWvViewPort port;
    // The port carries view changes to the world view. The glow is set only after it is attached,
    // so the 20 and the 0 below come from the two SetView calls alone.
    views->SetWorldView(&port);
    WorldView()->AddScreenTint(20);
    views->SetView(View::VIEW_VARA_LOAD);
    EXPECT_FLOAT_EQ(WorldView()->GetScreenTint().Intensity(), 20.0f);
    views->SetView(View::VIEW_CHAR_SELECT);
    EXPECT_EQ(WorldView()->GetScreenTint().Intensity(), 0.0f);
    views->SetWorldView(nullptr);
    View::ViewContextDestroy();
}

// Dividing by the depth w fails at w = 0 and flips the sides when w is negative: x = 5 gives 5 /
// 100 = 0.05 ahead but 5 / -100 = -0.05 behind. The test asks for a finite, very large x on the
// plane and for the same sign in all three places.
TEST_F(WvContextTest, ScreenPointsOnOrBehindTheViewPlaneKeepTheirSideAndRaysStartOnTheNearPlane) {
    Play();
    CWvContext* view = WorldView();
    Coord2f ahead, onPlane, behind;
    float distance;
    view->GetScreenPoint({0, 100, 0}, &ahead, &distance);
    EXPECT_NEAR(ahead.x, 0, 1e-4f);
    EXPECT_NEAR(ahead.y, 0, 1e-4f);
    EXPECT_GT(distance, 0);
    EXPECT_TRUE(view->IsWorldPointVisible({0, 100, 0}));

    // The distance is optional; null is passed when only the screen position is wanted.
    view->GetScreenPoint({5, 100, 0}, &ahead, nullptr);
    view->GetScreenPoint({5, 0, 0}, &onPlane, &distance);  // w = 0
    view->GetScreenPoint({5, -100, 0}, &behind, nullptr);
    // A point at the exact centre would have no side to compare, so the sign checks below need an
    // x other than 0.
    ASSERT_NE(ahead.x, 0.0f);
    EXPECT_TRUE(std::isfinite(onPlane.x));
    EXPECT_GT(std::fabs(onPlane.x), 1e6f);
    EXPECT_EQ(std::signbit(onPlane.x), std::signbit(ahead.x));
    EXPECT_EQ(std::signbit(behind.x), std::signbit(ahead.x));  // not mirrored through the centre
    EXPECT_FALSE(view->IsWorldPointVisible({5, 0, 0}));

    Coord3f origin, direction;
    // The ray through the centre of the screen starts on the near plane, at y = zNear for a camera
    // at the origin, and runs along +y.
    view->GetWorldRay({0, 0}, &origin, &direction);
    float zNear, zFar;
    view->GetDepthRange(&zNear, &zFar);
    EXPECT_NEAR(origin.x, 0, 1e-3f);
    EXPECT_NEAR(origin.y, zNear, 1e-2f);
    EXPECT_NEAR(direction.y, 1, 1e-4f);
}

TEST_F(WvContextTest, ScreenPointsAndRaysFollowACameraThatMovesWithoutTheContextsAdvance) {
    // In play the camera steps on its own, not through the context's
    // Advance: points and rays must still answer for where it is now.
    Play();
    CWvContext* view = WorldView();
    Coord2f screen;
    float distance;
    view->GetScreenPoint({0, 100, 0}, &screen, &distance);
    ASSERT_NEAR(screen.x, 0, 1e-4f);
    // Only the pose is changed and Advance is not called, so a matrix kept from the earlier query
    // would still look along +y and fail the checks below.
    camera.pose = {{0, 0, 0}, {10, 0, 0}, {0, 0, 1}, FOV_50};  // turned to look along +x
    view->GetScreenPoint({100, 0, 0}, &screen, &distance);
    EXPECT_NEAR(screen.x, 0, 1e-4f);
    EXPECT_NEAR(screen.y, 0, 1e-4f);
    EXPECT_GT(distance, 0);
    EXPECT_FALSE(view->IsWorldPointVisible({0, 100, 0}));  // now beside the camera
    camera.pose.fov = 2 * FOV_50;                             // a wider view draws the same point nearer the centre
    Coord2f wide;
    // With the angle taken vertically, 20 up at distance 100 is 0.2 / tan(25 degrees) = 0.43 from
    // the centre in the 50 degree view, and 0.2 / tan(50 degrees) = 0.17 in the 100 degree one.
    // Changing the angle alone must thus renew the matrices, both when it widens and when it goes
    // back.
    view->GetScreenPoint({100, 0, 20}, &wide, nullptr);
    camera.pose.fov = FOV_50;
    view->GetScreenPoint({100, 0, 20}, &screen, nullptr);
    EXPECT_LT(std::fabs(wide.y), std::fabs(screen.y));
    Coord3f origin, direction;
    view->GetWorldRay({0, 0}, &origin, &direction);
    EXPECT_NEAR(direction.x, 1, 1e-4f);
}

// The points asked for between frames are those of the frames the world
// draws at the device's size, whatever target is bound as the matrices are
// made again: an off-screen square left bound does not squeeze them, and
// they are not left squeezed once it goes (the camera and the size holding
// still, nothing makes them again).
TEST_F(WvContextTest, ScreenPointsBetweenFramesTakeTheDevicesAspectNotTheBoundTargets) {
    Play();
    CWvContext* view = WorldView();
    Coord2f wanted, seen;
    float distance;
    view->GetScreenPoint({20, 100, 0}, &wanted, &distance);
    // The point has to be well off the centre. At x = 0 every aspect gives the same result and the
    // comparisons would prove nothing.
    ASSERT_GT(std::fabs(wanted.x), 0.05f);
    GrTexture* square = GrTex2dCreateRenderTarget(Coord2u{256, 256}, false);
    ASSERT_TRUE(square);
    GrDeviceSetRenderTarget(square, false);
    // Makes sure that the square really is in force. The back buffer's aspect is 640 / 480 = 1.33,
    // so a projection made from the bound target would move x outward by a third, far past the
    // tolerance of 1e-5.
    ASSERT_EQ(GrDeviceGetAspect(), 1.0f);
    view->Advance(0.016f, 0.016f);
    view->GetScreenPoint({20, 100, 0}, &seen, &distance);
    EXPECT_NEAR(seen.x, wanted.x, 1e-5f) << "with the square bound";
    // The back buffer is bound again before the texture is released, so the device is not left
    // drawing into a target that the test has given up.
    GrDeviceSetRenderTarget(nullptr, true);
    view->GetScreenPoint({20, 100, 0}, &seen, &distance);
    EXPECT_NEAR(seen.x, wanted.x, 1e-5f) << "with the back buffer bound again";
    square->Release();
}

TEST_F(WvContextTest, WithoutARendererEveryQueryAnswersNeutrally) {
    CWvContext* view = WorldView();
    WvCameraPose pose;
    EXPECT_FALSE(view->GetRenderCamera(WV_EYE_CENTER, &pose));
    // The outputs start at 1, so a sum of 0 shows that the queries wrote zeros and did not just
    // return early.
    Coord3f origin = {1, 1, 1}, direction = {1, 1, 1};
    view->GetWorldRay({0, 0}, &origin, &direction);
    EXPECT_EQ(origin.x + origin.y + origin.z + direction.x + direction.y + direction.z, 0.0f);
    Coord2f screen = {1, 1};
    float distance = 1;
    view->GetScreenPoint({0, 5, 0}, &screen, &distance);
    EXPECT_EQ(screen.x + screen.y + distance, 0.0f);
    view->Render(0, WV_EYE_CENTER);
    EXPECT_TRUE(frame.calls.empty());
}

// Requests made without a camera are dropped, not kept for later: after Play there is one shake
// and one spring, not two of each.
TEST_F(WvContextTest, ShakesAndSpringsReachTheCameraOnlyWhileOneIsAvailable) {
    CWvContext* view = WorldView();
    const float right[2] = {1, 0};
    view->ShakeCamera(0, 5, 0, 100000.0f, 0);
    view->SpringCamera(3, right, 50, 5);
    EXPECT_TRUE(camera.shakes.empty());
    EXPECT_TRUE(camera.springs.empty());
    Play();
    ASSERT_TRUE(view->IsCameraAvailable());
    view->ShakeCamera(0, 5, 0, 100000.0f, 0);
    view->SpringCamera(3, right, 50, 5);
    ASSERT_EQ(camera.shakes.size(), 1u);
    EXPECT_EQ(camera.shakes[0], (std::vector<float>{0, 5, 0, 100000.0f, 0}));
    ASSERT_EQ(camera.springs.size(), 1u);
    EXPECT_EQ(camera.springs[0], (std::vector<float>{3, 1, 0, 50, 5}));
}

// The renderer is used directly, without being installed, and takes its pose from the test camera.
// The eyes are 2.4 apart, and the look-at height shows the pull: 0.3 * 10 = 3.
TEST_F(WvContextTest, StereoEyesSitApartAndLookAtAPointPulledTowardTheCamera) {
    CWvVaraRenderer renderer;
    WvCameraPose first, second;
    renderer.GetEyeCamera(WV_EYE_FIRST, &first);
    renderer.GetEyeCamera(WV_EYE_SECOND, &second);
    const float dx = second.eye.x - first.eye.x, dy = second.eye.y - first.eye.y, dz = second.eye.z - first.eye.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 2.4f, 1e-5f);
    EXPECT_NEAR(first.lookAt.y, 3.0f, 1e-5f);  // 30 % of the way to (0, 10, 0)
    EXPECT_EQ(first.lookAt.y, second.lookAt.y);
}

TEST_F(WvContextTest, CinematicCamerasAndTheOldFovFlagRenderWithTheDiagonalKind) {
    Play();
    CWvContext* view = WorldView();
    view->Render(0, WV_EYE_CENTER);
    EXPECT_EQ(frame.renderKind, GR_PERSPECTIVE_VERTICAL);
    EXPECT_FLOAT_EQ(frame.renderFov, FOV_50);
    frame.oldFov = true;
    view->Render(0, WV_EYE_CENTER);
    EXPECT_EQ(frame.renderKind, GR_PERSPECTIVE_DIAGONAL);
    // The camera's angle is vertical, so it has to be converted for the diagonal kind, with the
    // 640 / 480 aspect of the device.
    EXPECT_FLOAT_EQ(frame.renderFov,
                    GrTransConvertFov(GR_PERSPECTIVE_VERTICAL, GR_PERSPECTIVE_DIAGONAL, FOV_50, 1.3333334f));
    frame.oldFov = false;
    frame.cinematic = true;
    view->Render(0, WV_EYE_CENTER);
    EXPECT_EQ(frame.renderKind, GR_PERSPECTIVE_DIAGONAL);
    // The cinematic's angle is passed on as it is, without the conversion that the old flag
    // brings.
    EXPECT_FLOAT_EQ(frame.renderFov, 0.5f);
}

TEST_F(WvContextTest, ABrokenCameraIsLoggedAndTheViewFallsBackToIdentity) {
    Play();
    CLogCapture log;
    // A NaN spreads through every sum and product it enters, so no usable view matrix can be made
    // from this eye position.
    const float huge = std::numeric_limits<float>::quiet_NaN();
    camera.pose.eye = {huge, huge, huge};
    WorldView()->Render(0, WV_EYE_CENTER);
    const std::vector<std::string> lines = log.Take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Error:Invalid frustum:"), lines.end());
    float x[4], y[4], z[4];
    GrTransGetRows(GR_TRANSFORM_VIEW, x, y, z);
    const std::vector<float> rows = {x[0], x[1], x[2], x[3], y[0], y[1], y[2], y[3], z[0], z[1], z[2], z[3]};
    // The rows are those of a 3 by 4 identity matrix: no turn and no offset. They are compared
    // exactly, and a NaN left in any place would fail, since it equals nothing.
    EXPECT_EQ(rows, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
}

// Without a map the frame starts with a post-processing scene of its own, mode 1, in place of the
// map passes. With a map loaded the passes are the same as those of the game renderer.
TEST_F(WvContextTest, TheCinemaRendererDrawsTheMapBehindTheCinematicOnlyWhenOneIsLoaded) {
    WorldView()->SelectCinemaRenderer();
    WorldView()->Render(0.5f, WV_EYE_CENTER);
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"post-begin 1", "cinema-0", "post-begin 26", "cinema-1"}));
    frame.calls.clear();
    frame.map = true;
    frame.cinematic = true;
    WorldView()->Render(0.5f, WV_EYE_CENTER);
    EXPECT_EQ(frame.calls,
              (std::vector<std::string>{"map-view", "map-render", "cinema-0", "map-end", "post-begin 26", "cinema-1"}));
    EXPECT_EQ(frame.renderKind, GR_PERSPECTIVE_DIAGONAL);
    EXPECT_FLOAT_EQ(frame.renderFov, 0.5f);  // the cinematic's own
    EXPECT_FALSE(WorldView()->IsCameraAvailable());
}

// Puts the fake host core together with CMapLoaderWorldViewHost, so the loader's requests for a
// renderer reach the real world view while files, streams and tiles are the test's.
struct WvLoaderHost final : maploadtest::TFakeHostCore<CMapLoaderWorldViewHost> {};

// Runs a whole load, from Begin to STATE_READY. At its end the game renderer must be prepared but
// not installed, because the installing is left to the view.
TEST_F(WvContextTest, AMapLoadPreparesTheGameRendererAtTheArrivalAndWarmsUpThroughItsCamera) {
    WvLoaderHost host;
    MapLoadMetrics metrics;
    CMapLoader loader(&host, &metrics);
    host.files = 1;
    host.tracker.finished = true;
    host.modelsLoaded = host.modelsTotal = 4;
    loader.Begin(5);
    loader.OnServerInfo(u"m.map", &host.mapDef, {10, 20, 30}, 0.5f, 0, 0, nullptr, nullptr);
    // Both loops are bounded, so a loader that stays in one state fails at the ASSERT below
    // instead of hanging. The stream is marked as done only after the first loop, when the loader
    // has come to the state that streams the map.
    for (int i = 0; i < 20 && loader.GetState() != CMapLoader::STATE_MAP_STREAM; ++i)
        loader.Advance(20);
    host.streams[0].status = maploadtest::FakeStream::STATUS_DONE;
    for (int i = 0; i < 200 && loader.GetState() != CMapLoader::STATE_READY; ++i)
        loader.Advance(20);
    ASSERT_EQ(loader.GetState(), CMapLoader::STATE_READY);
    EXPECT_TRUE(WorldView()->HasPreparedRenderer());
    EXPECT_FALSE(WorldView()->HasRenderer());
    // The camera stands around the arrival point {10, 20, 30} that was given to OnServerInfo.
    EXPECT_EQ(camera.placedAt.x, 10.0f);
    EXPECT_EQ(camera.placedAt.z, 30.0f);
    EXPECT_GE(host.tiles[0].renders, 50u);
    WorldView()->InstallVaraRenderer();
    EXPECT_EQ(WorldView()->GetRendererType(), CWvContext::RENDERER_VARA);
}

}  // namespace
