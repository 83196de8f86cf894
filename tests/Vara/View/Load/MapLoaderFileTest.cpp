// The real map loader over the single-file host: vl2-mapgen's map served by
// the asset layer streams into the map thunk, driven by the view context
// through its map loader and world view entries.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Map/MapThunk.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Vara/View/Load/MapLoaderFileHost.h"
#include "Vara/View/Load/MapLoaderPort.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvViewPort.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestExitMark.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/View/ViewFixture.h"

namespace {

constexpr uint32_t MAP_ID = 7;
constexpr char16_t MAP_FILE[] = u"Maps/test.map";

// The generated map's bytes, made once for the suite.
const std::vector<uint8_t>& GeneratedMap() {
    static const std::vector<uint8_t> bytes = [] {
        CTestTempFolder folder;
        const std::string result =
            TestCommandOutput(std::string(VL_MAPGEN_TOOL) + " " + folder.Path() + " >/dev/null 2>&1; echo $?");
        EXPECT_EQ(result, "0");
        std::ifstream in(folder.Path() + "/test.map", std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

struct FileDone {
    unsigned calls = 0;
    bool success = false;
};
FileDone s_done;
void RecordFileDone(const char16_t*, bool success) {
    ++s_done.calls;
    s_done.success = success;
}

View::CContext* s_view = nullptr;
uint32_t ViewOfTest() { return s_view ? s_view->GetView() : MAP_LOADER_VIEW_VARA_LOAD; }

class MapLoaderFileTest : public ViewTest::CViewFixture {
protected:
    void SetUp() override {
        CViewFixture::SetUp();
        TestPlatformStartup();
        m_exits.Take();
        m_device = TestNullDeviceOpen(640, 480);
        ASSERT_TRUE(m_device);
        WorldViewCreate();
        ASSERT_FALSE(GeneratedMap().empty());
        m_assets.Add(MAP_FILE, GeneratedMap());
        m_host.AddMap(MAP_ID, MAP_FILE);
        m_host.AddMap(8, u"Maps/absent.map");
        s_done = {};
        s_view = &Make();
        m_port = std::make_unique<CMapLoaderViewPort>(&m_host, &s_view->GetMapLoadMetrics());
        s_view->SetMapLoader(m_port.get());
        s_view->SetWorldView(&m_worldView);
    }
    void TearDown() override {
        m_port.reset();
        s_view = nullptr;
        MapThunkDestroy();
        CViewFixture::TearDown();
        if (WorldViewExists())
            WorldViewDestroy();
        GrDeviceRelease(m_device);
        m_exits.Run();
    }
    // The server's answer for the map, then frames of 16 ms until the load
    // settles; the states in the order the loader reached them.
    std::vector<uint32_t> Load(uint32_t mapId, const char16_t* file, unsigned frames = 2000) {
        s_view->BeginMapLoad(mapId);
        const float position[3] = {10, 20, 0};
        s_view->OnMapLoadInfo(file, m_host.GetMapDef(mapId), position, 0.5f, 0, 0, RecordFileDone);
        std::vector<uint32_t> states;
        for (unsigned i = 0; i < frames; ++i) {
            s_view->Advance(16);
            const uint32_t state = m_port->State();
            if (states.empty() || states.back() != state)
                states.push_back(state);
            if (state == View::STATE_READY || state == View::STATE_MAP_STREAM_ERROR ||
                state == View::STATE_MAP_DOWNLOAD_ERROR)
                break;
        }
        return states;
    }

    TestExitMark m_exits;
    CGrDevice* m_device = nullptr;
    cubetest::CMemoryAssets m_assets;
    CMapLoaderFileHost m_host{{ViewOfTest, nullptr, nullptr}};
    std::unique_ptr<CMapLoaderViewPort> m_port;
    CWvViewPort m_worldView;
};

TEST_F(MapLoaderFileTest, TheGeneratedMapStreamsIntoTheThunkAndTheLoadReachesReadyWithEveryStamp) {
    s_view->OnVaraJoin({}, 0, 0);
    const std::vector<uint32_t> states = Load(MAP_ID, MAP_FILE);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), uint32_t{View::STATE_READY});
    // The stream stage ran over several frames and the warm-up held the
    // ready state back by a second of frames.
    EXPECT_NE(std::find(states.begin(), states.end(), uint32_t{View::STATE_MAP_STREAM}), states.end());
    EXPECT_NE(std::find(states.begin(), states.end(), uint32_t{View::STATE_READY_WAIT}), states.end());
    EXPECT_TRUE(MapThunkIsMapNamed(FileNameTableRedirectPath(MAP_FILE)));
    EXPECT_EQ(s_done.calls, 1u);
    EXPECT_TRUE(s_done.success);
    // Every stamp but the view's own, which closing the loading screen adds.
    EXPECT_EQ(s_view->GetMapLoadMetrics().setBits, 0x3FFFu & ~(1u << 11));
    EXPECT_EQ(m_record.Count("map loaded"), 1u) << "the mission client hears of the map once";
    // The game renderer the loader prepared is the one the view installs.
    EXPECT_TRUE(WorldView()->HasPreparedRenderer());
    s_view->EnterGameplay();
    EXPECT_EQ(s_view->GetView(), uint32_t{View::VIEW_GAMEPLAY});
    EXPECT_EQ(WorldView()->GetRendererType(), CWvContext::RENDERER_VARA);
    float eye[3];
    EXPECT_TRUE(m_worldView.GetRenderCameraEye(0, eye));
    ASSERT_EQ(m_record.reports.size(), 1u) << "one report of the load's times";
    EXPECT_EQ(m_record.reports[0][11], 1u) << "the map's one model";
}

TEST_F(MapLoaderFileTest, ALoadOfTheSameMapReusesItAndAMissingFileEndsInTheStreamError) {
    ASSERT_EQ(Load(MAP_ID, MAP_FILE).back(), uint32_t{View::STATE_READY});
    const CMap* first = MapThunkGetMap();
    ASSERT_EQ(Load(MAP_ID, MAP_FILE).back(), uint32_t{View::STATE_READY});
    EXPECT_EQ(MapThunkGetMap(), first) << "the thunk's map is kept";

    CLogCapture log;
    s_done = {};
    const std::vector<uint32_t> states = Load(8, u"Maps/absent.map", 50);
    EXPECT_EQ(states.back(), uint32_t{View::STATE_MAP_STREAM_ERROR});
    EXPECT_EQ(s_done.calls, 1u);
    EXPECT_FALSE(s_done.success);
    EXPECT_FALSE(MapThunkIsMapCreated());
    // The player is told while the load stays stuck.
    EXPECT_GE(m_record.Count("report 7 TimedOut"), 1u);
}

TEST(WvViewPortTest, EveryEntryAnswersNeutrallyWithoutAWorldView) {
    ASSERT_FALSE(WorldViewExists());
    CWvViewPort port;
    port.SelectCinemaRenderer();
    port.InstallVaraRenderer();
    port.DisableWorldRender();
    port.Render(0.0f, 0);
    port.SetViewport(-1, -1, 1, 1);
    float nearDepth = 0, farDepth = 0, eye[3];
    port.GetDepthRange(&nearDepth, &farDepth);
    EXPECT_EQ(nearDepth, 1.0f);
    EXPECT_EQ(farDepth, 2.0f);
    EXPECT_FALSE(port.GetRenderCameraEye(0, eye));
}

}  // namespace
