// The per-frame advance: the smoothing of frame times, the order of the
// steps and their tasks, what each step is handed, and the map loader's
// reports.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vara/View/ViewContext.h"
#include "tests/Vara/View/ViewFixture.h"

namespace {

using namespace View;
using ViewTest::CViewFixture;

class ViewAdvanceTest : public CViewFixture {};

std::vector<std::string> s_tasks;

bool RecordBegin(const char* name) {
    s_tasks.push_back(name);
    return true;
}
void RecordEnd() { s_tasks.push_back("end"); }

struct CTaskRecorder {
    CTaskRecorder() {
        s_tasks.clear();
        const ViewTaskHooks hooks = {RecordBegin, RecordEnd};
        ViewSetTaskHooks(&hooks);
    }
    ~CTaskRecorder() { ViewSetTaskHooks(nullptr); }
};

TEST_F(ViewAdvanceTest, ALongFrameIsHandedOutWholeAndShortOnesAreAveraged) {
    CContext& view = Make();
    view.Advance(300);
    EXPECT_FLOAT_EQ(view.GetFrameTimes().seconds, 0.3f);
    EXPECT_EQ(view.GetFrameTimes().smoothedMs, 300u);
    // The next short frame averages from the old average (0.03 s).
    view.Advance(20);
    EXPECT_FLOAT_EQ(view.GetFrameTimes().seconds, 0.03f + (0.02f - 0.03f) * 0.125f);

    // A run of 20 ms frames settles at 0.02 s and hands out the real time.
    double real = 0.02, given = view.GetFrameTimes().seconds;
    for (int i = 0; i < 300; ++i) {
        view.Advance(20);
        real += 0.02;
        given += view.GetFrameTimes().seconds;
    }
    EXPECT_NEAR(view.GetFrameTimes().seconds, 0.02, 1e-5);
    EXPECT_NEAR(given, real, 1e-3);
    // A spike is spread out; the long frame after it pays what the
    // smoothing still owed, and the carry starts again from nothing.
    view.Advance(200);
    real += 0.2;
    given += view.GetFrameTimes().seconds;
    EXPECT_LT(view.GetFrameTimes().seconds, 0.1f);
    view.Advance(400);
    real += 0.4;
    given += view.GetFrameTimes().seconds;
    EXPECT_GT(view.GetFrameTimes().seconds, 0.4f);
    EXPECT_NEAR(given, real, 1e-4);
}

// Frames that get faster leave the smoothing owing time back: no frame,
// short or long, hands out less than nothing, and the time handed out
// still adds up to the clock's.
TEST_F(ViewAdvanceTest, FramesThatGetFasterNeverHandOutNegativeTime) {
    CContext& view = Make();
    double real = 0, given = 0;
    const auto frame = [&](uint32_t ms) {
        view.Advance(ms);
        real += ms / 1000.0;
        given += view.GetFrameTimes().seconds;
        EXPECT_GE(view.GetFrameTimes().seconds, 0.0f) << "a frame of " << ms << " ms";
    };
    for (int i = 0; i < 20; ++i)
        frame(240);
    for (int i = 0; i < 10; ++i)
        frame(1);
    frame(300);
    for (int i = 0; i < 200; ++i)
        frame(16);
    EXPECT_NEAR(given, real, 1e-3);
}

TEST_F(ViewAdvanceTest, TheWholeMillisecondsKeepUpWithTheSeconds) {
    CContext& view = Make();
    view.SetTimeScale(0.7f);
    const uint32_t pattern[] = {17, 16, 17, 33, 5, 16};
    double seconds = 0.0;
    uint64_t ms = 0;
    for (int i = 0; i < 600; ++i) {
        view.Advance(pattern[i % 6]);
        seconds += view.GetFrameTimes().seconds;
        ms += view.GetFrameTimes().smoothedMs;
        ASSERT_LE(std::fabs(static_cast<double>(ms) - seconds * 1000.0), 1.0) << "frame " << i;
    }
    EXPECT_EQ(view.GetFrameCount(), 600u);
}

// The tasks of one frame with time in it, as the profiles read them.
TEST_F(ViewAdvanceTest, TheTasksComeInTheGameLayersOrder) {
    const std::vector<std::string> tick = {
        "ViewAdvance", "ViewAdvanceStress", "ViewAdvanceText", "ViewAdvanceRd", "ViewAdvanceCharacter",
        "ViewAdvanceGadget", "ViewAdvancePortal", "ViewAdvanceDevice", "ViewAdvanceAlert", "ViewAdvanceSequence",
        "ViewAdvanceAudio", "ViewAdvanceDialog", "ViewAdvanceMapPortalLoader", "ViewAdvanceCinema",
        "ViewAdvanceModel", "ViewAdvanceEmblem", "ViewAdvanceDebug", "ViewAdvanceHints", "ViewAdvancePvp",
        "ViewAdvancePvpExternal", "ViewAdvanceSeasons", "ViewAdvanceVote", "ViewAdvanceWvw"};
    const std::vector<std::string> timed = {
        "ViewAdvanceMovement", "ViewAdvanceMissile", "LookingForGroup", "ViewAdvanceCollide",
        "ViewAdvanceDynamicProp", "ViewAdvanceAgentSelect", "ViewAdvanceAgentView", "ViewAdvanceEffect",
        "ViewAdvanceMarker", "ViewAdvaneMapLayout", "ViewAdvanceWorldMapModel", "ViewAdvanceWorldView",
        "ViewAdvanceAudioMumble", "ViewAdvanceInstance", "ViewAdvanceMapLayerContext", "ViewAdvanceUi",
        "InputBinding"};
    const std::vector<std::string> render = {"ViewAdvanceTexture", "ViewAdvanceComposite",
                                             "ViewAdvanceQualityAssurance", "ViewAdvanceWebBrowser",
                                             "ViewAdvanceAgentRender"};
    CContext& view = Make();
    for (const float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        view.SetTimeScale(scale);
        CTaskRecorder recorder;
        view.Advance(16);
        std::vector<std::string> expected = tick;
        if (scale > 0.0f)
            expected.insert(expected.end(), timed.begin(), timed.end());
        expected.insert(expected.end(), render.begin(), render.end());
        std::vector<std::string> begun;
        int depth = 0, maxDepth = 0;
        for (const std::string& t : s_tasks) {
            if (t == "end") {
                --depth;
                continue;
            }
            begun.push_back(t);
            maxDepth = std::max(maxDepth, ++depth);
            // Every step's task sits inside "ViewAdvance", the render's after it.
            const bool inside = begun.size() <= tick.size() + (scale > 0.0f ? timed.size() : 0);
            EXPECT_EQ(depth, begun.size() == 1 || !inside ? 1 : 2) << t;
        }
        EXPECT_EQ(begun, expected);
        EXPECT_EQ(depth, 0);
    }
}

struct StepCall {
    uint32_t step;
    ViewStepArgs args;
};
std::vector<StepCall> s_calls;

void RecordStep(void* self, const ViewStepArgs& args) {
    s_calls.push_back({static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self)), args});
}

const StepCall* FindCall(ViewStep step) {
    for (const StepCall& call : s_calls)
        if (call.step == step)
            return &call;
    return nullptr;
}

TEST_F(ViewAdvanceTest, EachSlotRunsOnceInOrderWithItsOwnTime) {
    for (uint32_t i = 0; i < VIEW_STEPS; ++i)
        if (!VIEW_STEP_TABLE[i].viewOwn)
            ViewSetStepSlot(static_cast<ViewStep>(i), RecordStep, reinterpret_cast<void*>(uintptr_t{i}));
    ViewSetStepSlot(STEP_EMBLEM, nullptr, nullptr);
    CContext& view = Make();
    view.SetTimeScale(2.0f);
    s_calls.clear();
    view.Advance(300);  // scaled 0.6 s: not smoothed
    for (size_t i = 1; i < s_calls.size(); ++i)
        ASSERT_LT(s_calls[i - 1].step, s_calls[i].step);
    EXPECT_EQ(FindCall(STEP_EMBLEM), nullptr);
    EXPECT_EQ(FindCall(STEP_TEXT)->args.ms, 300u);
    EXPECT_EQ(FindCall(STEP_PVP)->args.ms, 600u);
    EXPECT_FLOAT_EQ(FindCall(STEP_PORTAL)->args.a, 0.3f);
    EXPECT_FLOAT_EQ(FindCall(STEP_ALERT)->args.a, 0.6f);
    EXPECT_FLOAT_EQ(FindCall(STEP_MOVEMENT)->args.a, 0.6f);
    const StepCall* model = FindCall(STEP_MODEL);
    EXPECT_EQ(model->args.ms, 8u);
    EXPECT_FLOAT_EQ(model->args.a, 0.3f);
    EXPECT_FLOAT_EQ(model->args.b, 0.6f);
    const StepCall* frames = FindCall(STEP_FRAME_UPDATE);
    EXPECT_FLOAT_EQ(frames->args.a, 0.6f);
    EXPECT_FLOAT_EQ(frames->args.b, 0.3f);
    EXPECT_FLOAT_EQ(frames->args.c, 0.3f);
    EXPECT_EQ(FindCall(STEP_WORLD_STATE_PLAYER)->args.ms, 0x1C000000u);
    EXPECT_EQ(FindCall(STEP_WORLD_STATE_CAMERA)->args.ms, 0x00000003u);
    EXPECT_EQ(FindCall(STEP_WORLD_STATE_COUNTERS)->args.ms, 0x0001FFFCu);

    // A stopped clock: the tick's steps run on the real time, the world's
    // not at all, and nothing is divided by zero.
    struct CListener final : public CViewContextNotify {
        float unscaled = -1.0f;
        void OnAdvance(float, float, float unscaledSeconds) override { unscaled = unscaledSeconds; }
    } listener;
    view.RegisterNotify(&listener);
    view.SetTimeScale(0.0f);
    s_calls.clear();
    view.Advance(16);
    EXPECT_EQ(FindCall(STEP_TEXT)->args.ms, 16u);
    EXPECT_FLOAT_EQ(FindCall(STEP_AUDIO)->args.a, 0.016f);
    EXPECT_EQ(FindCall(STEP_MOVEMENT), nullptr);
    EXPECT_EQ(FindCall(STEP_INPUT_BINDING), nullptr);
    EXPECT_NE(FindCall(STEP_TEXT_PURGE), nullptr);
    EXPECT_EQ(listener.unscaled, 0.0f);
    view.UnregisterNotify(&listener);
}

class CFakeLoader final : public IViewMapLoader {
public:
    void Begin(uint32_t) override { state = STATE_LOAD_CONTENT; }
    // The road without errors, one state a frame.
    void Advance(uint32_t) override {
        static constexpr MapLoaderState next[] = {
            STATE_INIT, STATE_LOAD_MANIFEST, STATE_SERVER_WAIT, STATE_MAP_DOWNLOAD, STATE_SERVER_WAIT_ERROR,
            STATE_MAP_STREAM, STATE_MAP_DOWNLOAD_ERROR, STATE_MODELS_STREAM, STATE_MAP_STREAM_ERROR,
            STATE_MAP_ASSET_STREAM, STATE_AGENT_STREAM, STATE_READY_WAIT, STATE_READY, STATE_READY};
        state = next[state];
        ++advances;
    }
    MapLoaderState State() const override { return state; }
    void OnServerInfo(const char16_t*, const void*, const float (&)[3], float, uint32_t, uint32_t,
                      void (*)(const char16_t*, bool)) override {}
    void BeginPortalMove(const float (&)[3], float) override { state = STATE_MODELS_STREAM; }
    void Reset() override { state = STATE_INIT; }
    float GetProgress() const override { return 0.5f; }
    void GetDebugText(char16_t* text, unsigned) const override { text[0] = 0; }
    uint32_t GetMapFlag() const override { return 0; }

    MapLoaderState state = STATE_INIT;
    unsigned advances = 0;
};

TEST_F(ViewAdvanceTest, TheServerHearsOnceThatTheMapIsLoaded) {
    CFakeLoader loader;
    CContext& view = Make();
    view.SetMapLoader(&loader);
    view.SetView(VIEW_CHAR_SELECT);
    view.Advance(16);
    EXPECT_EQ(loader.advances, 0u);  // frozen outside the loading views
    view.BeginMapLoad(12);
    // A confirmation before the map is ready is dropped.
    view.EnterGameplay();
    EXPECT_EQ(view.GetView(), VIEW_VARA_LOAD);
    for (int i = 0; i < 40; ++i)
        view.Advance(16);
    EXPECT_EQ(loader.state, STATE_READY);
    EXPECT_EQ(m_record.Count("map loaded"), 1u);
    view.EnterGameplay();
    EXPECT_EQ(view.GetView(), VIEW_GAMEPLAY);

    // The next load reports again, a portal move through the character, and
    // a map load begun on the portal's loading screen once more.
    const float position[3] = {1, 2, 3};
    const float direction[2] = {0, 0};
    view.BeginPortalLoad(position, direction, 12);
    for (int i = 0; i < 10; ++i)
        view.Advance(16);
    EXPECT_EQ(m_record.Count("portal arrived"), 1u);
    EXPECT_EQ(m_record.Count("map loaded"), 1u);
    view.BeginMapLoad(13);
    for (int i = 0; i < 40; ++i)
        view.Advance(16);
    EXPECT_EQ(m_record.Count("map loaded"), 2u);
}

// Each of the three error states is told every frame: none is ever left
// by the loader, and the player would otherwise wait on the loading screen.
TEST_F(ViewAdvanceTest, ALoadStuckInAnErrorIsReportedEveryFrame) {
    for (const MapLoaderState error : {STATE_SERVER_WAIT_ERROR, STATE_MAP_DOWNLOAD_ERROR, STATE_MAP_STREAM_ERROR}) {
        SCOPED_TRACE(error);
        m_record.lines.clear();
        CFakeLoader loader;
        CContext& view = Make();
        view.SetMapLoader(&loader);
        view.BeginMapLoad(3);
        loader.state = error;
        for (int i = 0; i < 3; ++i)
            view.Advance(16);
        EXPECT_EQ(m_record.Count("report 7 TimedOut"), 3u);
        EXPECT_EQ(m_record.Count("map loaded"), 0u);
        ViewContextDestroy();
    }
}

TEST_F(ViewAdvanceTest, TheHardwareCheckRunsOnlyOnIdleScreensAndOnce) {
    m_record.hardwareFault = true;
    CContext& view = Make();
    view.SetView(VIEW_GAMEPLAY);
    view.Advance(16);
    EXPECT_EQ(m_record.Count("end 1"), 0u);
    view.SetView(VIEW_CHAR_SELECT);
    view.Advance(16);
    view.Advance(16);
    EXPECT_EQ(m_record.Count("message 70 82 73 8"), 1u);
    EXPECT_EQ(m_record.Count("end 1"), 1u);
}

}  // namespace
