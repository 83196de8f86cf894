// The frame render and pacing: the frame time across a minimised window,
// the depth clear after a size change, the capture passes and the frame
// rate of the client loop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/View/ViewRender.h"
#include "tests/Vara/View/ViewFixture.h"

namespace {

using namespace View;
using ViewTest::CViewFixture;

// Runs the frame render against recording doubles and checks what each frame leaves behind. The
// world double writes the time and eye of a draw as a text line into the shared record and keeps
// viewports in a vector of its own, while the capture callback collects passes and tiles in a
// file-wide list. Tests push seconds through Prepare and then Draw, and afterwards count the
// recorded lines. Frame rates, messages and the shutdown go the same way, through the fixture's
// record and service hooks.
class CWorldView final : public IViewWorldView {
public:
    void SelectCinemaRenderer() override {}
    void InstallVaraRenderer() override {}
    void ReleaseRenderer() override {}
    void DisableWorldRender() override {}
    void EnableWorldRender() override {}
    void SetCameraOverrides(float, float, float, float, float) override {}
    void Render(float time, uint32_t eye) override {
        // std::to_string prints a float with six decimals, so a draw without time reads "world
        // 0.000000 eye 2"; the tests count that exact text.
        ViewTest::s_record->Line("world " + std::to_string(time) + " eye " + std::to_string(eye));
    }
    void GetDepthRange(float* nearDepth, float* farDepth) const override {
        *nearDepth = 1.0f;
        *farDepth = 2.0f;
    }
    void SetViewport(float x0, float y0, float x1, float y1) override { viewports.push_back({x0, y0, x1, y1}); }
    bool GetRenderCameraEye(uint32_t, float (&)[3]) const override { return false; }

    std::vector<std::vector<float>> viewports;
};

struct Shot {
    uint32_t pass, tile, tiles;
};
// Kept outside the fixture because OnShot is a plain function with no argument that could lead it
// to a test object.
std::vector<Shot> s_shots;
void OnShot(uint32_t pass, uint32_t tile, uint32_t tiles) { s_shots.push_back({pass, tile, tiles}); }

class ViewRenderTest : public CViewFixture {
protected:
    void SetUp() override {
        CViewFixture::SetUp();
        // The list outlives a single test, so shots of an earlier test would otherwise be counted
        // again.
        s_shots.clear();
    }
    void Frame(CViewRender& render, float seconds) {
        // The seconds go to Prepare alone; Draw takes no argument and works from the state the
        // render already holds, so the order matters.
        render.Prepare(seconds);
        render.Draw();
    }

    CWorldView m_world;
    // A fixture member outlives the renders, which are locals of the test bodies.
    IViewWorldView* m_worldPtr = &m_world;
};

TEST_F(ViewRenderTest, TheFirstFrameClearsTheDepthOnceAndAMinuteIsTheLongestFrame) {
    CViewRender render(m_services, m_worldPtr);
    Frame(render, 0.016f);
    Frame(render, 0.016f);
    EXPECT_EQ(m_record.Count("clear depth"), 1u);
    EXPECT_EQ(m_record.Count("present"), 2u);

    // Five minutes minimised: drawn with no time, at ten frames a second.
    EXPECT_TRUE(render.UpdateActive(0, 0));
    for (int i = 0; i < 3000; ++i)
        Frame(render, 0.1f);
    // The 3000 frames of 0.1 s add up to 300 s, yet each was drawn with time 0; the elapsed time
    // is held back until the window returns.
    EXPECT_EQ(render.GetFrameTime(), 0.0f);
    EXPECT_EQ(m_record.Count("world 0.000000 eye 2"), 3000u);
    EXPECT_EQ(m_record.fpsSet, CViewRender::INACTIVE_FPS);
    EXPECT_FALSE(render.UpdateActive(800, 600));
    Frame(render, 0.02f);
    // The withheld 300 s and this frame's 0.02 s are cut to 60 s.
    EXPECT_FLOAT_EQ(render.GetFrameTime(), 60.0f);
    // The return to a real size clears the depth a second time, after the one clear of the first
    // frame.
    EXPECT_EQ(m_record.Count("clear depth"), 2u);
    Frame(render, 0.02f);
    // The held time was used up by the frame before, so this frame is back to its own 0.02 s.
    EXPECT_FLOAT_EQ(render.GetFrameTime(), 0.02f);
    // A frame without time draws nothing at all.
    const size_t lines = m_record.lines.size();
    Frame(render, 0.0f);
    EXPECT_EQ(m_record.lines.size(), lines + 0);
}

TEST_F(ViewRenderTest, ACaptureAskedWhileMinimisedWaitsForTheWindow) {
    CViewRender render(m_services, m_worldPtr);
    Frame(render, 0.016f);
    render.UpdateActive(0, 0);
    render.SetOnRendered(OnShot, SCREENSHOT_FLAG_HIDE_EXCLUDED);
    Frame(render, 0.016f);
    Frame(render, 0.016f);
    EXPECT_TRUE(s_shots.empty());
    render.UpdateActive(640, 480);
    // Dropping the earlier lines makes the counts below cover the capture frame alone.
    m_record.lines.clear();
    Frame(render, 0.016f);
    ASSERT_EQ(s_shots.size(), 1u);
    EXPECT_EQ(s_shots[0].pass, 0u);
    EXPECT_EQ(s_shots[0].tiles, 1u);
    // A captured frame is not presented, and what was hidden for it is shown again before the
    // frame ends.
    EXPECT_EQ(m_record.Count("present"), 0u);
    EXPECT_EQ(m_record.Count("excluded hidden"), 1u);
    EXPECT_EQ(m_record.Count("excluded shown"), 1u);
    EXPECT_EQ(render.GetFlags() & CViewRender::FLAG_HIDE_EXCLUDED, 0u);
    Frame(render, 0.016f);
    // The callback serves one capture: the next frame takes no shot and is presented as usual.
    EXPECT_EQ(s_shots.size(), 1u);
    EXPECT_EQ(m_record.Count("present"), 1u);
}

TEST_F(ViewRenderTest, AHighResolutionCaptureDrawsEveryTileFromTheTopLeft) {
    CViewRender render(m_services, m_worldPtr);
    render.SetOnRendered(OnShot, SCREENSHOT_FLAG_HIGH_RES);
    Frame(render, 0.016f);
    // The tiles field is the number per side, not the total: 4 by 4 gives 16 shots, numbered row
    // by row.
    ASSERT_EQ(s_shots.size(), 16u);
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(s_shots[i].tile, i);
        EXPECT_EQ(s_shots[i].tiles, 4u);
    }
    // One viewport for each of the 16 tiles, then a last one that restores the full view.
    ASSERT_EQ(m_world.viewports.size(), 17u);
    // Coordinates run from -1 to 1 with y upwards, so a tile is 2 / 4 = 0.5 wide. Tile 0 covers x
    // -1 to -0.5 and y 0.5 to 1, the top left; tile 15 ends at the bottom right.
    EXPECT_EQ(m_world.viewports[0], (std::vector<float>{-1.0f, 0.5f, -0.5f, 1.0f}));
    EXPECT_EQ(m_world.viewports[15], (std::vector<float>{0.5f, -1.0f, 1.0f, -0.5f}));
    EXPECT_EQ(m_world.viewports[16], (std::vector<float>{-1.0f, -1.0f, 1.0f, 1.0f}));
    // The flag stays, but without a callback the frame is an ordinary one.
    EXPECT_TRUE(render.GetFlags() & CViewRender::FLAG_HIGH_RES);
    Frame(render, 0.016f);
    EXPECT_EQ(s_shots.size(), 16u);

    // A factor below 1 draws no tile and only puts the viewport back.
    m_record.tileFactor = 0.5f;
    // The callback has to be set again, since the first capture used it up.
    render.SetOnRendered(OnShot, SCREENSHOT_FLAG_HIGH_RES);
    Frame(render, 0.016f);
    EXPECT_EQ(s_shots.size(), 16u);
    EXPECT_EQ(m_world.viewports.size(), 18u);
}

TEST_F(ViewRenderTest, AStereoscopicPairWinsOverTilesAndItsSecondEyeHasNoTime) {
    CViewRender render(m_services, m_worldPtr);
    render.SetOnRendered(OnShot, SCREENSHOT_FLAG_STEREOSCOPIC | SCREENSHOT_FLAG_HIGH_RES);
    Frame(render, 0.5f);
    ASSERT_EQ(s_shots.size(), 2u);
    EXPECT_EQ(s_shots[0].pass, 1u);
    EXPECT_EQ(s_shots[1].pass, 2u);
    // Only the first eye gets the frame's 0.5 s; the second is drawn with 0, so a pair does not
    // spend the frame's time twice.
    EXPECT_EQ(m_record.Count("world 0.500000 eye 1"), 1u);
    EXPECT_EQ(m_record.Count("world 0.000000 eye 2"), 1u);
    // Not even the restoring viewport is set, which shows that the tile path was not entered.
    EXPECT_TRUE(m_world.viewports.empty());
    // This flag goes with the capture, unlike the high resolution flag, which stays set.
    EXPECT_EQ(render.GetFlags() & CViewRender::FLAG_STEREOSCOPIC, 0u);
}

TEST_F(ViewRenderTest, TheLoopsFrameRateFollowsTheViewAndTheSettings) {
    // Limit 2 means 30 in gameplay but 60 at character select. With limit 0 the fps setting of 45
    // counts only at character select, and gameplay gets 0. An inactive window gets 10 whatever
    // the limit says.
    const struct {
        uint32_t view;
        uint32_t frameLimit;
        uint32_t fps;
        bool active;
        unsigned expected;
    } cases[] = {
        {VIEW_GAMEPLAY, 2, 0, true, 30},   {VIEW_GAMEPLAY, 1, 0, true, 60},
        {VIEW_GAMEPLAY, 0, 45, true, 0},   {VIEW_CHAR_SELECT, 2, 0, true, 60},
        {VIEW_CHAR_SELECT, 0, 45, true, 45}, {VIEW_GAMEPLAY, 2, 0, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view * 100 + c.frameLimit * 10 + c.fps);
        m_record.frameLimit = c.frameLimit;
        m_record.fps = c.fps;
        // No row expects 999, so a rate that was never set fails, even in the row that expects 0.
        m_record.fpsSet = 999;
        CViewRender render(m_services, m_worldPtr);
        render.SetView(c.view);
        // A width of 0 is enough to make the view inactive, although the height stays 600.
        render.UpdateActive(c.active ? 800 : 0, 600);
        render.Prepare(0.016f);
        EXPECT_EQ(m_record.fpsSet, c.expected);
    }
}

TEST_F(ViewRenderTest, ADeviceThatCannotBeMadeShowsWhyAndEndsTheProgram) {
    const struct {
        uint32_t kind;
        const char* message;
    } cases[] = {{1, "message 70 78 73 1"}, {0, "message 70 75 73 2"}, {5, nullptr}};
    // A lambda without captures can read a static but not an ordinary local, so the kind of the
    // current row is passed through here.
    static uint32_t s_kind;
    for (const auto& c : cases) {
        m_record.lines.clear();
        s_kind = c.kind;
        m_services.createDevice = [](uint32_t* failureKind) -> void* {
            *failureKind = s_kind;
            return nullptr;
        };
        m_services.postShutdown = [] { ViewTest::s_record->Line("shutdown"); };
        CViewRender render(m_services, m_worldPtr);
        EXPECT_EQ(render.CreateDevice(), nullptr);
        // A kind with a message leaves two lines, message and shutdown; kind 5 has no message and
        // leaves the shutdown alone.
        EXPECT_EQ(m_record.lines.size(), c.message ? 2u : 1u);
        if (c.message) {
            EXPECT_EQ(m_record.Count(c.message), 1u);
        }
        EXPECT_EQ(m_record.Count("shutdown"), 1u);
    }
}

// A device that was made gets the window's title, in a buffer of its own.
TEST_F(ViewRenderTest, TheMadeDevicesWindowIsTitledVorlane2) {
    static std::u16string s_title;
    // The render only hands the device pointer back here, so the address of any lasting object
    // serves as a device that is not null.
    m_services.createDevice = [](uint32_t*) -> void* { return &s_title; };
    m_services.setWindowTitle = [](const char16_t* title) { s_title = title; };
    CViewRender render(m_services, m_worldPtr);
    EXPECT_EQ(render.CreateDevice(), &s_title);
    EXPECT_EQ(s_title, u"Vorlane 2");
}

// The graphics driver's failure (event 9) shows its message and ends the
// program in order.
TEST_F(ViewRenderTest, ADriverFailureShowsItsMessageAndPostsTheShutdown) {
    m_services.postShutdown = [] { ViewTest::s_record->Line("shutdown"); };
    View::CContext& view = Make();
    // The handler is called directly, so this covers what it does and not how the event reaches
    // it.
    view.OnDriverError();
    EXPECT_EQ(m_record.Count("message 70 76 73 7"), 1u);
    EXPECT_EQ(m_record.Count("shutdown"), 1u);
}

}  // namespace
