// The screen's bars at given picture sizes, and the camera pose of scenes
// written with the scene writer and played through the context.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Cinema/CinCamera.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/CinSceneFormat.h"
#include "Engine/Gr/GrMatrix.h"
#include "tests/Support/FakeClock.h"

namespace {

using namespace Cinema;

// The measure and draw hooks are plain functions with no context argument, so what they report and
// record lives at namespace scope. The values carry over from one test to the next; set the size
// before anything measures.
uint32_t s_width, s_height;
bool MeasureFixed(uint32_t* width, uint32_t* height) {
    *width = s_width;
    *height = s_height;
    return true;
}

std::vector<ScreenBar> s_bars;
uint32_t s_colour;
// assign replaces the earlier contents, so s_bars holds only the latest call. A frame that draws
// no bars may leave it untouched, which is why callers clear it before drawing.
void RecordBars(const ScreenBar* bars, unsigned count, uint32_t argb, float) {
    s_bars.assign(bars, bars + count);
    s_colour = argb;
}

class CinScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ScreenSetMeasureProc(&MeasureFixed);
        ScreenSetDrawBarsProc(&RecordBars);
    }
    // The hooks are installed globally, not per screen, so they are taken out again before another
    // test runs.
    void TearDown() override {
        ScreenSetMeasureProc(nullptr);
        ScreenSetDrawBarsProc(nullptr);
    }
    // Runs one complete frame on a new screen, so no framing carries over between cases. The size
    // has to be in place before BeginFrame, and the framing is returned by value because the
    // screen dies here.
    ScreenFraming Frame(uint32_t width, uint32_t height, uint32_t mode) {
        s_width = width;
        s_height = height;
        s_bars.clear();
        CScreen screen;
        screen.Create();
        screen.SetLetterboxMode(mode);
        screen.BeginFrame(0);
        screen.DrawFraming(0xff000000);
        return screen.GetFraming();
    }
};

TEST_F(CinScreenTest, BarsFrameThePictureToItsModesAspect) {
    struct Case {
        uint32_t width, height, mode;
        // With bar fraction n, top is n + 0.05 and bottom is n - 0.05; the minimum n of 0.1 gives
        // 0.15 and 0.05. With pillars, side is (1 - p) / 2, so p = 0.675 gives 0.1625, and scale
        // is 1 / p. Without them scale is 1 + 2 * (n - 0.1), so n = 0.25 gives 1.3.
        float top, bottom, side, scale;
        unsigned bars;
    } cases[] = {
        // n = (1080 - 960) / 1080 / 2 = 0.056 is below the minimum bar.
        {1920, 1080, 1, 0.15f, 0.05f, 0, 1, 2},
        // 4:3 at a 2:1 target: n = (768 - 512) / 768 / 2 = 1/6 is above the
        // minimum; the picture between the bars is exactly 2:1, so p = 1 and
        // there are no pillars.
        {1024, 768, 2, 1 / 6.0f + 0.05f, 1 / 6.0f - 0.05f, 0, 1 + 2 * (1 / 6.0f - 0.1f), 2},
        // A wide picture: p = 0.8 * 1080 * 2 / 2560 = 0.675.
        {2560, 1080, 2, 0.15f, 0.05f, 0.1625f, 1 / 0.675f, 4},
        // A tall picture needs bars above the minimum: n = 0.25.
        {1000, 1000, 1, 0.30f, 0.20f, 0, 1.3f, 2},
        {1920, 1080, 0, 0, 0, 0, 1, 0},
        {1920, 1080, 3, 0, 0, 0, 1, 0},  // 4:3 target: the bar would be negative
    };
    for (const Case& c : cases) {
        const ScreenFraming f = Frame(c.width, c.height, c.mode);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << c.mode);
        EXPECT_NEAR(f.top, c.top, 1e-5f);
        EXPECT_NEAR(f.bottom, c.bottom, 1e-5f);
        EXPECT_NEAR(f.left, c.side, 1e-5f);
        EXPECT_NEAR(f.right, c.side, 1e-5f);
        EXPECT_NEAR(f.verticalScale, c.scale, 1e-4f);
        EXPECT_EQ(s_bars.size(), c.bars);
    }
    // The bars in the screen space of height 1 / aspect: 1920 x 1080.
    Frame(1920, 1080, 1);
    // A fatal check, because the lines below index both bars.
    ASSERT_EQ(s_bars.size(), 2u);
    // h is 0.5625 here. The first bar spans 0.534375 to 0.5625 and carries the bottom fraction,
    // the second spans 0 to 0.084375 and carries the top one, so y grows downwards.
    const float h = 1080.0f / 1920.0f;
    EXPECT_NEAR(s_bars[0].y1, h, 1e-6f);
    EXPECT_NEAR(s_bars[0].y0, h - 0.05f * h, 1e-6f);
    EXPECT_NEAR(s_bars[1].y0, 0, 1e-6f);
    EXPECT_NEAR(s_bars[1].y1, 0.15f * h, 1e-6f);
    EXPECT_EQ(s_colour, 0xff000000u);
}

TEST_F(CinScreenTest, FramingIsDrawnOnceAFrame) {
    s_width = 1920;
    s_height = 1080;
    CScreen screen;
    screen.Create();
    screen.SetLetterboxMode(1);
    screen.BeginFrame(0);
    screen.DrawFraming(0xff000000);
    // Emptied between the two draws, so that bars found afterwards could only come from the second
    // call. BeginFrame is what allows drawing again.
    s_bars.clear();
    screen.DrawFraming(0x80000000);
    EXPECT_TRUE(s_bars.empty());
    screen.BeginFrame(1);
    screen.DrawFraming(0x80000000);
    EXPECT_EQ(s_bars.size(), 2u);
    EXPECT_EQ(s_colour, 0x80000000u);
}

// The cinema's view is the graphics layer's look-at along the camera's
// facing with up (0, 0, -1): a rotation (right = up x forward), so that the
// frustum built from it has its planes facing out and the cinema sees the
// world as the world's cameras do.
TEST(CinScreenView, TheViewIsTheLookAtAlongTheFacing) {
    struct Case {
        Coord3f eye;
        float yaw, pitch;
    } cases[] = {{{0, -300, -10000}, 0, 0}, {{-120, 0, -10000}, 0.6f, 0}, {{5, 7, -9}, -2.0f, 0.4f}};
    for (const Case& c : cases) {
        CScreen screen;
        // Roll stays 0 because the look-at below is built from a fixed up vector and has no roll
        // to compare with.
        screen.SetViewTransform(c.eye, c.yaw, c.pitch, 0);
        const Matrix43& view = screen.GetView();
        Coord3f forward;
        AnglesToAxes(c.yaw, c.pitch, 0, &forward, nullptr, nullptr);
        const Coord3f up = {0, 0, -1};
        GrMatrix expected;
        GrMatrixSetLookDir(&expected, &c.eye, &forward, &up);
        // The translation column gets a tolerance of 0.1 instead of 0.001: it multiplies rounded
        // sines and cosines by eye coordinates as large as 10000.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_NEAR(view.m[row][col], expected.m[row][col], 1e-3f * (col == 3 ? 100 : 1))
                    << "yaw " << c.yaw << " pitch " << c.pitch << " at " << row << ", " << col;
    }
}

// ---- Cameras -----------------------------------------------------------------

struct CameraScene {
    CinCurveKeyData fov[1] = {{0, 75, 0, 0}};
    // Both keys have zeros after the value, and the curve eases between them instead of running
    // straight: x(t) = 100 * (3t^2 - 2t^3).
    CinCurveKeyData x[2] = {{0, 0, 0, 0}, {1, 100, 0, 0}};
    CinCurveKeyData yaw[1] = {{0, 90, 0, 0}};
    CinTrackData tracks[3] = {};
    CinTriggerKeyData cuts[2] = {};
    CinTrackData cutTrack = {};
    CinTrackGroupData groups[4] = {};
    CinSequenceData sequences[2] = {};
    // The tracks and groups point into this object's own arrays, so a copy would still refer to
    // the original's. Keys may be edited after construction, as long as that happens before Write.
    CameraScene(uint32_t soloFlags) {
        tracks[0] = {0x1, 1, fov, 0, nullptr, 0, nullptr, 13};
        tracks[1] = {0x2, 2, x, 0, nullptr, 0, nullptr, 24};
        tracks[2] = {0x3, 1, yaw, 0, nullptr, 0, nullptr, 29};
        // Camera 0xC2 is named from time 0 and 0xC1 from 0.5, so the switch shows in both the name
        // and the pose.
        cuts[0].time = 0;
        cuts[0].token1 = 0xC2;
        cuts[1].time = 0.5f;
        cuts[1].token1 = 0xC1;
        cutTrack = {0x4, 0, nullptr, 0, nullptr, 2, cuts, 6};
        groups[0] = {0xC1, soloFlags, 0, nullptr, 3, tracks, CONTENT_CAMERA};
        groups[1] = {0xC2, 0, 0, nullptr, 0, nullptr, CONTENT_CAMERA};  // every value its default
        groups[2] = {0xC3, 0, 0, nullptr, 1, &cutTrack, CONTENT_CAMERA_CUT};
        groups[3] = {0xD1, 0, 0, nullptr, 0, nullptr, CONTENT_COLOR};
        // The two sequences share one group array: 0x10 takes the first three entries, 0x11 only
        // the last, a colour group, and so has no camera.
        sequences[0] = {0x10, 0, 0, nullptr, nullptr, nullptr, 10, 0, 3, groups};
        sequences[1] = {0x11, 0, 0, nullptr, nullptr, nullptr, 10, 0, 1, groups + 3};
    }
    // Passing 0 names neither sequence, and the tests then find the cameras of 0x10 playing; 0x11
    // selects the one without cameras.
    std::vector<uint8_t> Write(uint64_t starting) {
        CinSceneData scene = {};
        scene.startingSequence = starting;
        scene.sequenceCount = 2;
        scene.sequence = sequences;
        TArray<uint8_t> bytes;
        // A non-fatal check, since the ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(CinSceneWrite(scene, CIN_SCENE_VERSION, &bytes));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
};

class CinCameraTest : public testing::Test {
protected:
    void SetUp() override { CinemaContextGet()->Init(); }
    void TearDown() override { CinemaContextGet()->Shutdown(); }
    CScene* Play(const std::vector<uint8_t>& image) {
        CScene* scene = CinemaContextGet()->LoadSceneFromImage(image.data(), static_cast<uint32_t>(image.size()),
                                                                nullptr);
        // The updates on either side of Play advance no time, so callers get the scene at time
        // zero with its first pose ready to read. They must release it themselves.
        Step(0);
        scene->Play(0);
        Step(0);
        return scene;
    }
    // Moves the fake clock and the update's delta together. File time counts 100 ns units, 10000
    // to the millisecond, so 250 ms adds 2500000 units and passes 0.25 seconds.
    void Step(uint32_t ms) {
        m_now += FileTime{ms} * 10000;
        CFakeClock::SetFileTime(m_now);
        CinemaContextGet()->Update(static_cast<float>(ms) / 1000.0f);
    }
    CFakeClock m_clock;
    FileTime m_now = TIME_FILETIME_2001;
};

TEST_F(CinCameraTest, TheCutPicksCamerasByNameAndTheirTracksGiveThePose) {
    CameraScene data(0);
    CScene* scene = Play(data.Write(0));
    CContext* context = CinemaContextGet();
    Coord3f position;
    // The starting values differ from the expected ones, so a call that left yaw or fov unwritten
    // would fail the checks.
    float yaw = 1, pitch = 1, roll = 1, fov = 0;
    // The cut's first key names the camera with default values: fov 75.
    ASSERT_TRUE(context->GetCameraAngles(&position, &yaw, &pitch, &roll, &fov));
    EXPECT_NEAR(fov, 1.3090f, 1e-4f);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(scene->GetCurrentSequence()->GetCameraMgr()->GetCurrent()->GetName(), 0xC2u);
    Step(250);
    Step(250);
    Step(250);  // the key at 0.5 cut to the first camera
    ASSERT_TRUE(context->GetCameraAngles(&position, &yaw, &pitch, &roll, &fov));
    EXPECT_EQ(scene->GetCurrentSequence()->GetCameraMgr()->GetCurrent()->GetName(), 0xC1u);
    EXPECT_NEAR(fov, 1.3090f, 1e-4f);
    EXPECT_NEAR(yaw, 3.1415927f / 2, 1e-6f);
    // At t = 0.75, t^2 is 0.5625 and t^3 is 0.421875, giving 84.375; a straight line would give
    // 75.
    EXPECT_NEAR(position.x, 100 * (3 * 0.5625f - 2 * 0.421875f), 1e-3f);
    Coord3f target, up;
    ASSERT_TRUE(context->GetCameraLookAt(&position, &target, &up, nullptr));
    // Yaw 90 degrees looks along +y; up stays (0, 0, -1).
    EXPECT_NEAR(target.x - position.x, 0, 1e-3f);
    EXPECT_NEAR(target.y - position.y, 1000, 1e-3f);
    EXPECT_NEAR(up.z, -1, 1e-6f);
    // The projection of the playing camera for a 1600 x 900 picture.
    s_width = 1600;
    s_height = 900;
    // This fixture installs no measure hook, so the test sets one and removes it at the end.
    // Measure then picks up the new size.
    ScreenSetMeasureProc(&MeasureFixed);
    context->GetScreen()->Measure();
    ASSERT_TRUE(context->SetupCamera(2.0f, 1000.0f));
    const float a = 16.0f / 9.0f;
    // The field of view spans the picture's diagonal. At near distance 2 the half diagonal is
    // tan(37.5 degrees) * 2 = 1.5347; dividing by sqrt(a^2 + 1) = 2.0397 gives a half height of
    // about 0.7524, and times a a half width of about 1.3376.
    const float h = std::tan(1.3089969f / 2) * 2.0f / std::sqrt(a * a + 1);
    const float* frustum = context->GetScreen()->GetFrustum();
    EXPECT_NEAR(frustum[3], h, 1e-5f);
    EXPECT_NEAR(frustum[2], h * a, 1e-5f);
    EXPECT_EQ(frustum[5], 1000.0f);
    ScreenSetMeasureProc(nullptr);
    scene->Release();
}

TEST_F(CinCameraTest, ANotANumberFieldOfViewFromTheFileGivesAnEmptyProjection) {
    CameraScene data(0);
    data.fov[0].value = NAN;
    // The first cut must name 0xC1, because 0xC2 has no tracks and would play with the default
    // field of view instead of the NaN.
    data.cuts[0].token1 = 0xC1;
    CScene* scene = Play(data.Write(0));
    s_width = 800;
    s_height = 600;
    ScreenSetMeasureProc(&MeasureFixed);
    CinemaContextGet()->GetScreen()->Measure();
    EXPECT_TRUE(CinemaContextGet()->SetupCamera(1.0f, 100.0f));
    // A NaN compares unequal to everything, so this also fails if one gets through to the frustum.
    EXPECT_EQ(CinemaContextGet()->GetScreen()->GetFrustum()[3], 0.0f);
    ScreenSetMeasureProc(nullptr);
    scene->Release();
}

TEST_F(CinCameraTest, ASoloedCurrentCameraStaysAndASequenceWithoutCamerasGivesNoPose) {
    CameraScene data(CONTENT_FLAG_SOLO);
    CScene* scene = Play(data.Write(0));
    CCameraMgr* cameras = scene->GetCurrentSequence()->GetCameraMgr();
    // The cut's first key asks for the other camera; the solo group is met
    // first in the list and wins.
    EXPECT_EQ(cameras->GetCurrent()->GetName(), 0xC1u);
    cameras->SelectCamera(0xC2);
    EXPECT_EQ(cameras->GetCurrent()->GetName(), 0xC1u);
    scene->Stop();
    scene->Release();
    // The released scene leaves the context's list by the end of this update. The scene and its
    // camera manager must not be used after Release.
    Step(0);
    EXPECT_EQ(CinemaContextGet()->GetScenes().Head(), nullptr);

    CameraScene other(0);
    CScene* empty = Play(other.Write(0x11));
    EXPECT_EQ(empty->GetCurrentSequence()->GetName(), 0x11u);
    // Shows that the refusals below come from the lack of a camera, not from a scene that has
    // stopped.
    EXPECT_TRUE(empty->IsPlaying());
    float fov = 0;
    EXPECT_FALSE(CinemaContextGet()->GetCameraAngles(nullptr, nullptr, nullptr, nullptr, &fov));
    EXPECT_FALSE(CinemaContextGet()->SetupCamera(1, 1000));
    empty->Release();
}

TEST(CinCameraAxes, AnglesTurnTheBasisAndDirectionsGiveThemBack) {
    Coord3f forward, up, right;
    AnglesToAxes(0, 0, 0, &forward, &up, &right);
    EXPECT_NEAR(forward.x, 1, 1e-6f);
    EXPECT_NEAR(up.z, -1, 1e-6f);
    EXPECT_NEAR(right.y, 1, 1e-6f);
    // Yaw stays within half a turn and pitch within a quarter turn either way, where each
    // direction has a single pair of angles to recover.
    for (float yaw : {0.3f, -2.0f, 1.2f}) {
        for (float pitch : {0.0f, 0.5f, -1.0f}) {
            // The roll of 0.2 turns the basis about forward and leaves forward itself alone, so it
            // must not disturb the recovered angles.
            AnglesToAxes(yaw, pitch, 0.2f, &forward, nullptr, nullptr);
            float y = 0, p = 0;
            DirectionToAngles(Coord3f{1, 2, 3}, Coord3f{1 + forward.x, 2 + forward.y, 3 + forward.z}, &y, &p);
            EXPECT_NEAR(y, yaw, 1e-4f);
            EXPECT_NEAR(p, pitch, 1e-4f);
        }
    }
    // Equal points have no direction. Starting from 5 proves that both angles are written as zero
    // and not just left alone.
    float y = 5, p = 5;
    DirectionToAngles(Coord3f{1, 1, 1}, Coord3f{1, 1, 1}, &y, &p);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(p, 0.0f);
}

}  // namespace
