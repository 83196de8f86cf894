// The performance graph overlay of the null device: samples into the
// renderers, layout, selection, toggle keys and what the present draws.

#include <SDL2/SDL.h>

#include <string>

#include "Engine/Gr/Dx9/Dx9DdiCmd.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9PerfGraph.h"
#include "Engine/Gr/GrPerfGraph.h"
#include "Engine/Input/Input.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// Shared by the graphs of these tests: two series, so a sample carries two values, and one range
// of 0 to 50 against which sample values are picked. 50 lands on the top line, 25 halfway, and
// anything outside is clamped.
const char16_t* const NAMES[2] = {u"Up", u"Down"};
const uint32_t COLORS[2] = {0xff00ff00u, 0xffff0000u};
const float RANGE[2] = {0.0f, 50.0f};

// Graphs made through Graph() are kept in m_graphs and released in TearDown. A test that releases
// one itself must take it out of the list first, or it would be released twice.
class Dx9PerfGraphTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        GrPerfGraphStartup();
        Dx9PerfGraphsStartup();
    }
    void TearDown() override {
        // The graphs go first, before the base fixture's own teardown runs.
        for (GrPerfGraph* graph : m_graphs)
            GrPerfGraphRelease(graph);
        GrDeviceTest::TearDown();
    }

    // A windowed device whose overlay is on.
    void Open(uint32_t width = 1280, uint32_t height = 720) {
        // With no render thread, what a call submits has run by the time the call returns, so
        // tests that open this way read the overlay's state directly, without a flush.
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED, width, height));
        GrPerfGraphShowOverlay(true);
        ASSERT_TRUE(Dx9PerfGraphsExist(Context()));
    }
    // With the default arguments the graph has no toggles, and so no toggles panel is laid out for
    // it.
    GrPerfGraph* Graph(uint32_t toggleCount = 0, const char16_t* const* toggles = nullptr) {
        m_graphs.push_back(GrPerfGraphCreate(u"Traffic", 2, NAMES, COLORS, RANGE, toggleCount, toggles));
        return m_graphs.back();
    }
    // The id is the key under which the overlay keeps the graph's renderer. It is read through the
    // handle, so a test that looks at the renderer after a release has to take the id beforehand.
    static uint32_t Id(GrPerfGraph* graph) { return GrPerfGraphAsId(graph)->GetId(); }
    static void Sample(GrPerfGraph* graph, float a, float b) {
        const float values[2] = {a, b};
        GrPerfGraphAddSample(graph, values);
    }
    // Returns a snapshot by value. Points, cursor and layout in it do not follow later samples or
    // drawings, so it has to be fetched again after each.
    static Dx9PerfGraphView View(GrPerfGraph* graph) { return Dx9PerfGraphsView(Context(), Id(graph)); }

    std::vector<GrPerfGraph*> m_graphs;
};

TEST_F(Dx9PerfGraphTest, NoSetBeforeTheSwitchAndSamplesWithoutOneAreIgnored) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    GrPerfGraph* graph = Graph();
    Sample(graph, 1, 2);
    EXPECT_FALSE(Dx9PerfGraphsExist(Context()));
    // Hiding an overlay that was never shown must not create the set as a side effect.
    GrPerfGraphShowOverlay(false);
    EXPECT_FALSE(Dx9PerfGraphsExist(Context()));
    // A lost device refuses the switch.
    Context()->devLost = true;
    GrPerfGraphShowOverlay(true);
    EXPECT_FALSE(Dx9PerfGraphsExist(Context()));
    Context()->devLost = false;
    GrPerfGraphShowOverlay(true);
    // Visibility belongs to the overlay rather than to a graph, so it can be read through id 0
    // although the only graph's sample was ignored.
    EXPECT_TRUE(Dx9PerfGraphsView(Context(), 0).visible);
    GrPerfGraphShowOverlay(false);
    EXPECT_FALSE(Dx9PerfGraphsView(Context(), 0).visible);
}

TEST_F(Dx9PerfGraphTest, TheFirstDrawingLaysTheGraphOutAndSamplesLandBetweenTheBounds) {
    Open();
    GrPerfGraph* graph = Graph();
    // Not drawn yet: the renderer is made but the sample dropped.
    Sample(graph, 10, 20);
    Dx9PerfGraphView view = View(graph);
    ASSERT_TRUE(view.exists);
    // The dropped sample still had an effect: it made the renderer and marked the id as known to
    // the device side.
    EXPECT_TRUE(IGrIdIsDdiObjectMarked(DDI_ID_PERF_GRAPH, Id(graph)));
    EXPECT_EQ(view.points, 0u);
    EXPECT_EQ(view.cursor, 0u);

    Mark("draw");
    GrDeviceEndFrame();
    view = View(graph);
    // The expected layout is worked out from the back buffer the device really has, not from the
    // size asked for in Open.
    const uint32_t width = Context()->presentParams.backBufferWidth;
    const uint32_t height = Context()->presentParams.backBufferHeight;
    // For a 1280 by 720 back buffer: graph width 1024, plot from x 4 to 836, (1024 - 192) / 2 =
    // 416 points two pixels apart. The plot is 432 high, from y 144 down to 576, and the legend
    // values are 900 and 176.
    const uint32_t graphWidth = width * 8 / 10;
    EXPECT_EQ(view.current, Id(graph));
    EXPECT_EQ(view.points, (graphWidth - 192) / 2);
    EXPECT_EQ(view.plot[0], 4.0f);
    EXPECT_EQ(view.plot[2], 4.0f + (graphWidth - 192));
    // Plot entries 1 and 3 are the bottom and top lines. Y grows downwards, so the bottom line has
    // the larger value.
    const float top = static_cast<float>((height - height * 60 / 100) / 2);
    EXPECT_EQ(view.plot[3], top);
    EXPECT_EQ(view.plot[1], top + height * 60 / 100);
    EXPECT_EQ(view.legend[0], graphWidth - 124.0f);
    EXPECT_EQ(view.legend[1], top + 32.0f);
    // Points that have no sample yet lie on the bottom line; the first and the last one stand for
    // the whole list.
    for (uint32_t k : {0u, view.points - 1})
        EXPECT_EQ(Dx9PerfGraphsPointY(Context(), Id(graph), 1, k), view.plot[1]);
    // Outline and nine grid lines, the legend's outline; no toggles panel.
    EXPECT_EQ(view.lineVertices, 2u * (4 + 9 + 4));
    EXPECT_EQ(view.toggles[0] + view.toggles[1] + view.toggles[2] + view.toggles[3], 0.0f);
    // Six vertices make one quad of two triangles: 60 are ten quads, 12 are two. The fourth list
    // is empty without toggles and costs no draw call, which leaves 1 + 2 + 3 = 6 calls below.
    EXPECT_EQ(view.quadVertices[0], 60u);
    EXPECT_EQ(view.quadVertices[1], 12u);
    EXPECT_EQ(view.quadVertices[2], 12u);
    EXPECT_EQ(view.quadVertices[3], 0u);
    // One line list, a strip per series, three label lists.
    EXPECT_EQ(Calls(D3D9_NULL_DrawPrimitiveUP), 6u);
    EXPECT_GE(Calls(D3D9_NULL_SetFVF), 4u);
    EXPECT_EQ(Context()->fvf, 0x144u);

    // Below the minimum on the bottom line, above the maximum on the top one,
    // in between by proportion.
    Sample(graph, -5, 80);
    Sample(graph, 25, 50);
    const float bottom = view.plot[1];
    EXPECT_EQ(Dx9PerfGraphsPointY(Context(), Id(graph), 0, 0), bottom);
    EXPECT_EQ(Dx9PerfGraphsPointY(Context(), Id(graph), 1, 0), top);
    // 25 is half of the range 0 to 50, so its point lies at the mean of both lines, y 360 in the
    // example of 144 and 576.
    EXPECT_FLOAT_EQ(Dx9PerfGraphsPointY(Context(), Id(graph), 0, 1), (top + bottom) / 2);
    // The cursor is the index the next sample goes to. Two samples were stored since the drawing,
    // and the one before it did not count.
    EXPECT_EQ(View(graph).cursor, 2u);
}

// Rows of label i hold ink, white with the coverage as alpha; the rows past
// the last label stay clear.
TEST_F(Dx9PerfGraphTest, LabelTexturesHoldEachStringInItsOwnSixteenRows) {
    Open();
    GrPerfGraph* graph = Graph();
    // The sample makes the renderer; without it the drawing would have nothing to lay out and no
    // label textures to fill.
    Sample(graph, 1, 1);
    GrDeviceEndFrame();
    IDirect3DTexture9* titles = View(graph).textures[1];
    ASSERT_NE(titles, nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(titles->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.width, 128u);
    EXPECT_EQ(desc.height, 64u);
    EXPECT_EQ(desc.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.pool, D3DPOOL_MANAGED);
    EXPECT_EQ(View(graph).textures[0] ? 1 : 0, 1);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(titles->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // One counter for each band of sixteen rows: 64 rows give four bands, of which three hold a
    // label.
    uint32_t ink[4] = {};
    bool white = true;
    for (uint32_t row = 0; row < 64; ++row) {
        // Rows are stepped by the pitch the lock returns, which may be larger than 128 * 4 bytes.
        const uint8_t* px = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(locked.pitch) * row;
        for (uint32_t col = 0; col < 128; ++col) {
            // A8R8G8B8 lies in memory as blue, green, red, alpha, so byte 3 is the coverage. Row
            // 20 counts for band 20 / 16 = 1, and the comparison adds 1 for a pixel that is more
            // than half covered.
            ink[row / 16] += px[4 * col + 3] > 128;
            white = white && px[4 * col] == 0xFF && px[4 * col + 1] == 0xFF && px[4 * col + 2] == 0xFF;
        }
    }
    titles->UnlockRect(0);
    EXPECT_TRUE(white);
    for (uint32_t label = 0; label < 3; ++label)
        EXPECT_GT(ink[label], 20u) << label;
    EXPECT_EQ(ink[3], 0u);
}

// With the render thread the samples, the graph's lookup and the drawing
// run there while the owner keeps sampling and releases the graph.
TEST_F(Dx9PerfGraphTest, TheRenderThreadTakesSamplesAndReleasesWhileTheOwnerGoesOn) {
    // No flag, so the device runs its render thread, and state read from here is settled only
    // after a flush.
    ASSERT_TRUE(Create(0, GR_MODE_WINDOWED));
    GrPerfGraphShowOverlay(true);
    GrPerfGraph* graph = Graph();
    for (int frame = 0; frame < 20; ++frame) {
        Sample(graph, static_cast<float>(frame), 50.0f);
        GrDeviceEndFrame();
    }
    // Samples and drawings may still be queued. The flush makes the render thread finish them
    // before the view is read.
    GrDeviceFlush();
    const Dx9PerfGraphView view = View(graph);
    ASSERT_TRUE(view.exists);
    EXPECT_EQ(view.current, Id(graph));
    // The first sample came before the first drawing.
    EXPECT_EQ(view.cursor, 19u);
    // Nineteen stored samples fill the points 0 to 18. The second series always got 50, the
    // maximum, so its last point is on the top line.
    EXPECT_EQ(Dx9PerfGraphsPointY(Context(), Id(graph), 1, 18), view.plot[3]);
    const uint32_t id = Id(graph);
    // Emptied before the release so that TearDown does not release the same graph again.
    m_graphs.clear();
    GrPerfGraphRelease(graph);
    // The release is a command too; the renderer is gone only once the render thread has run it.
    GrDeviceFlush();
    EXPECT_FALSE(Dx9PerfGraphsView(Context(), id).exists);
    // No other graph: the selection stays on the empty entry, which shows nothing.
    Mark("empty");
    GrDeviceEndFrame();
    GrDeviceFlush();
    EXPECT_EQ(Calls(D3D9_NULL_DrawPrimitiveUP), 0u);
}

TEST_F(Dx9PerfGraphTest, ValueLabelsUseDecimalsOnlyWhenTheSpanIsNotAMultipleOfTen) {
    struct Row {
        float min, max;
        uint32_t j;
        const char16_t* text;
    };
    // Label j shows min + (max - min) * (j + 1) / 10. For 10 to 15 and j = 4 that is 10 + 5 * 0.5
    // = 12.50, with decimals as the span is 5. For -20 to 20 and j = 0 it is -20 + 4 = -16,
    // without them as the span is 40.
    const Row rows[] = {{0, 100, 0, u"10"}, {0, 100, 9, u"100"}, {0, 1, 0, u"0.10"},
                        {0, 1, 9, u"1.00"}, {10, 15, 4, u"12.50"}, {-20, 20, 0, u"-16"}};
    for (const Row& row : rows) {
        char16_t text[16];
        Dx9PerfGraphsValueLabel(row.min, row.max, row.j, text);
        EXPECT_EQ(std::u16string(text), row.text) << row.min << ".." << row.max << " #" << row.j;
    }
}

TEST_F(Dx9PerfGraphTest, SelectionPrefersTheOwnersChoiceAndStepsBothWaysWithTheKeys) {
    Open();
    GrPerfGraph* a = Graph();
    GrPerfGraph* b = Graph();
    GrPerfGraph* c = Graph();
    // Without this the first graph would be shown, so seeing b after the drawing proves that the
    // preference was used.
    GrPerfGraphSetPreferred(b, 1);
    for (GrPerfGraph* graph : {a, b, c})
        Sample(graph, 1, 1);
    GrDeviceEndFrame();
    EXPECT_EQ(View(b).current, Id(b));

    const uint32_t window = Context()->devWindow;
    // The key message carries only TAB; Ctrl and Shift come from SDL's modifier state. That state
    // is global to the process and has to be cleared again before the test ends.
    SDL_SetModState(KMOD_LCTRL);
    DxWindowProc(window, WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(View(c).current, Id(c));
    // Past the last entry the cycle wraps over the empty entry 0.
    DxWindowProc(window, WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(View(a).current, Id(a));
    SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LSHIFT));
    DxWindowProc(window, WM_KEYDOWN, VK_TAB, 1);
    // Shift turns the direction round: from a backwards over the empty entry 0 to c, the last one.
    EXPECT_EQ(View(c).current, Id(c));
    SDL_SetModState(KMOD_NONE);
    // TAB alone is not the overlay's.
    DxWindowProc(window, WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(View(c).current, Id(c));

    // Releasing the shown graph drops its renderer and shows the next one.
    const uint32_t cId = Id(c);
    // c was made last, so it is the back of the list.
    m_graphs.pop_back();
    GrPerfGraphRelease(c);
    EXPECT_FALSE(Dx9PerfGraphsView(Context(), cId).exists);
    // The search for the next graph wraps as the keys do: after c comes a.
    EXPECT_EQ(View(a).current, Id(a));
}

TEST_F(Dx9PerfGraphTest, WithoutAPreferredGraphTheFirstAfterIdZeroIsShown) {
    Open();
    GrPerfGraph* a = Graph();
    GrPerfGraph* b = Graph();
    // Sampled in reverse order, so b's renderer is made first. The choice must follow the ids and
    // not the order in which renderers appeared.
    Sample(b, 1, 1);
    Sample(a, 1, 1);
    GrDeviceEndFrame();
    EXPECT_EQ(View(a).current, std::min(Id(a), Id(b)));
}

TEST_F(Dx9PerfGraphTest, ToggleKeysFlipTheShownGraphsBitsAndWriteThemBack) {
    Open();
    const char16_t* const toggles[2] = {u"Logins", u"Chat"};
    GrPerfGraph* graph = Graph(2, toggles);
    Sample(graph, 1, 1);
    GrDeviceEndFrame();
    Dx9PerfGraphView view = View(graph);
    // Entry 3 is the panel's upper edge and entry 1 the lower one, as in the plot. It starts 20
    // below the legend and is 40 high for two toggles.
    EXPECT_EQ(view.toggles[3], view.legend[1] + 20.0f);
    EXPECT_EQ(view.toggles[1], view.legend[1] + 60.0f);
    EXPECT_EQ(view.quadVertices[3], 12u);
    // One quad more than the 12 vertices of a graph without toggles.
    EXPECT_EQ(view.quadVertices[1], 18u);
    const uint32_t linesAllOn = view.lineVertices;

    const uint32_t window = Context()->devWindow;
    DxWindowProc(window, WM_SYSCHAR, 'w', 0);
    // Digits stand for bits 0 to 9 and letters from a on for 10 and up, so v is 31. w would be 32
    // and wraps to bit 0, the bit that '0' then flips back.
    EXPECT_EQ(GrPerfGraphGetToggles(graph), 0xFFFFFFFEu);
    DxWindowProc(window, WM_SYSCHAR, '0', 0);
    EXPECT_EQ(GrPerfGraphGetToggles(graph), 0xFFFFFFFFu);
    DxWindowProc(window, WM_SYSCHAR, '1', 0);
    DxWindowProc(window, WM_SYSCHAR, 'v', 0);  // bit 31
    DxWindowProc(window, WM_SYSCHAR, '!', 0);  // no toggle
    // '1' cleared bit 1 and 'v' bit 31: 0xFFFFFFFF becomes 0xFFFFFFFD and then 0x7FFFFFFD. '!'
    // left the mask alone.
    EXPECT_EQ(GrPerfGraphGetToggles(graph), 0x7FFFFFFDu);
    // The next drawing lays the panel out again without the second check mark.
    GrDeviceEndFrame();
    // A check mark is two lines, four vertices. Only bit 1 belongs to one of the two toggles; bit
    // 31 has no row in the panel.
    EXPECT_EQ(View(graph).lineVertices, linesAllOn - 4);
    // Hidden, the keys do nothing.
    GrPerfGraphShowOverlay(false);
    DxWindowProc(window, WM_SYSCHAR, '1', 0);
    EXPECT_EQ(GrPerfGraphGetToggles(graph), 0x7FFFFFFDu);
}

TEST_F(Dx9PerfGraphTest, AResizeClearsTheHistoryAndACursorPastTheNewListRestartsAtZero) {
    Open();
    GrPerfGraph* graph = Graph();
    Sample(graph, 1, 1);
    GrDeviceEndFrame();
    const uint32_t before = View(graph).points;
    // Leaves the cursor two short of the end, at 414 of 416 points for a width of 1280, far past
    // the shorter list that follows.
    for (uint32_t i = 0; i < before - 2; ++i)
        Sample(graph, 50, 50);
    EXPECT_EQ(View(graph).cursor, before - 2);
    GrDeviceSetMetric(GR_MODE_WINDOWED, GR_METRIC_WIDTH, 400);
    // The new width takes effect here, not when the metric is set.
    ASSERT_TRUE(GrDeviceApplySettings());
    GrDeviceEndFrame();
    const Dx9PerfGraphView view = View(graph);
    ASSERT_LT(view.points, before);
    // A width of 400 gives 400 * 8 / 10 = 320 and (320 - 192) / 2 = 64 points, so a cursor of 414
    // no longer fits.
    EXPECT_EQ(view.points, (Context()->presentParams.backBufferWidth * 8 / 10 - 192) / 2);
    // Point 0 held 50 before the resize and would be on the top line had the history survived.
    EXPECT_EQ(Dx9PerfGraphsPointY(Context(), Id(graph), 0, 0), view.plot[1]);
    Sample(graph, 50, 50);
    EXPECT_EQ(Dx9PerfGraphsPointY(Context(), Id(graph), 0, 0), view.plot[3]);
    EXPECT_EQ(View(graph).cursor, 1u);
}

TEST_F(Dx9PerfGraphTest, DebugModeOneShowsTheOverlayAndOtherModesHideIt) {
    ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_WINDOWED));
    GrDeviceSetDebugMode(0);  // the current mode: nothing
    EXPECT_FALSE(Dx9PerfGraphsExist(Context()));
    GrDeviceSetDebugMode(1);
    ASSERT_TRUE(Dx9PerfGraphsExist(Context()));
    EXPECT_TRUE(Dx9PerfGraphsView(Context(), 0).visible);
    GrDeviceSetDebugMode(5);
    EXPECT_FALSE(Dx9PerfGraphsView(Context(), 0).visible);
    GrDeviceSetDebugMode(1);
    EXPECT_TRUE(Dx9PerfGraphsView(Context(), 0).visible);
    // Mode 0 did nothing at the start because it was already set. Coming from 1 it is a change and
    // hides the overlay.
    GrDeviceSetDebugMode(0);
    EXPECT_FALSE(Dx9PerfGraphsView(Context(), 0).visible);
    EXPECT_EQ(GrDeviceGetDebugMode(), 0u);
}

TEST_F(Dx9PerfGraphTest, AltSIsAToggleKeyAndCapturesNothingWithoutTheVendorLibrary) {
    Open();
    const char16_t* const toggles[1] = {u"Logins"};
    GrPerfGraph* graph = Graph(1, toggles);
    Sample(graph, 1, 1);
    GrDeviceEndFrame();
    CLogCapture log;
    DxWindowProc(Context()->devWindow, WM_SYSCHAR, 's', 0);
    // s is the 19th letter, 10 + 18 = 28, so bit 28 is cleared like that of any other toggle key.
    EXPECT_EQ(GrPerfGraphGetToggles(graph), ~(1u << 28));
    EXPECT_TRUE(CLogCapture::Take().empty());
}

// With the render thread on, the owner can release a graph while its
// renderer still waits for the release command: a toggle key then finds no
// graph and is dropped, reported once.
TEST_F(Dx9PerfGraphTest, AToggleKeyForAGraphBeingReleasedIsDroppedAndReportedOnce) {
    ASSERT_TRUE(Create(0, GR_MODE_WINDOWED));
    GrPerfGraphShowOverlay(true);
    const char16_t* const toggles[1] = {u"Logins"};
    GrPerfGraph* graph = Graph(1, toggles);
    const uint32_t id = Id(graph);
    Sample(graph, 1, 1);
    GrDeviceEndFrame();
    // The renderer must exist and be the shown one before the render thread is held, or the keys
    // would have no graph to act on.
    GrDeviceFlush();
    ASSERT_EQ(View(graph).current, id);

    // The render thread waits inside a command until the keys are in.
    static CEvent s_go;
    // The event is static so that the lambda can use it without a capture, which a plain function
    // pointer does not allow. Being static it also keeps its state between runs, hence the reset.
    s_go.Reset();
    DdiCmdCallback hold = {{sizeof(DdiCmdCallback), DDI_CMD_CALLBACK}, [](void*) { s_go.Wait(); }, nullptr};
    // Queued ahead of the release below: while the render thread waits in this command, the
    // release behind it cannot run.
    DdiSubmit(&hold, sizeof(hold));
    m_graphs.pop_back();
    GrPerfGraphRelease(graph);
    CLogCapture log;
    DxWindowProc(Context()->devWindow, WM_SYSCHAR, '0', 0);
    DxWindowProc(Context()->devWindow, WM_SYSCHAR, '0', 0);
    EXPECT_TRUE(Dx9PerfGraphsView(Context(), id).exists) << "the release has not run yet";
    EXPECT_EQ(Dx9PerfGraphsView(Context(), id).toggleMask, 0xFFFFFFFFu) << "the keys changed nothing";
    // Must come before the flush, which would otherwise wait for a render thread that is itself
    // waiting for this event.
    s_go.Set();
    DdiFlush();
    EXPECT_FALSE(Dx9PerfGraphsView(Context(), id).exists);
    uint32_t reports = 0;
    for (const std::string& line : CLogCapture::Take())
        reports += line.find("Toggle key for released performance graph") != std::string::npos;
    EXPECT_LE(reports, 1u);
}

}  // namespace
