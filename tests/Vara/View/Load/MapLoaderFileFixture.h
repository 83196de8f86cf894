/*
 * Each test gets a fresh view context wired to a real map loader, and Load pumps that context
 * frame by frame until the loader settles. SetUp registers two maps with the host, but only the
 * first has its bytes in the asset back end. The host's view query and the completion callback are
 * plain functions without a context argument, so they reach the running test through s_view and
 * s_done. SetUp therefore resets both before a test uses them.
 */
#pragma once
// A view context over recording services driving the real map loader on
// the single-file host and the world view on the null device, with
// vl2-mapgen's map served by a memory asset back end (VL_MAPGEN_TOOL names
// the generator).

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Map/MapThunk.h"
#include "Vara/View/Load/MapLoaderFileHost.h"
#include "Vara/View/Load/MapLoaderPort.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvViewPort.h"
#include "tests/Engine/Map/CubeMap/CubeMapTestFiles.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestExitMark.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Vara/View/ViewFixture.h"

namespace maploadfile {

inline constexpr uint32_t MAP_ID = 7;
inline constexpr char16_t MAP_FILE[] = u"Maps/test.map";

// The generated map's bytes, made once for the suite.
inline const std::vector<uint8_t>& GeneratedMap() {
    // The lambda runs on the first call only. A failed generation leaves its result cached too,
    // and when that is empty, the check in SetUp stops every test instead of running the generator
    // again.
    static const std::vector<uint8_t> bytes = [] {
        CTestTempFolder folder;
        // The generator's own output is discarded, so the text compared below is just the exit
        // status printed by echo.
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
inline FileDone s_done;
inline void RecordFileDone(const char16_t*, bool success) {
    ++s_done.calls;
    s_done.success = success;
}

inline View::CContext* s_view = nullptr;
// Before SetUp makes the view and after TearDown clears it, the answer is the loading view, not a
// null dereference.
inline uint32_t ViewOfTest() { return s_view ? s_view->GetView() : MAP_LOADER_VIEW_VARA_LOAD; }

class CMapLoaderFileFixture : public ViewTest::CViewFixture {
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
        // This map is known to the host, but no asset is added under its name, so a load of it
        // fails when its file is opened.
        m_host.AddMap(8, u"Maps/absent.map");
        s_done = {};
        s_view = &Make();
        // The port keeps working on the view's own metrics, so the view must exist before it.
        m_port = std::make_unique<CMapLoaderViewPort>(&m_host, &s_view->GetMapLoadMetrics());
        s_view->SetMapLoader(m_port.get());
        s_view->SetWorldView(&m_worldView);
    }
    void TearDown() override {
        // The port goes first, since it was built on pointers to the host and to the view's
        // metrics.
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
        // The default 2000 frames of 16 ms give a load 32 seconds of loader time. A load that
        // never settles still returns, with its last state at the back.
        for (unsigned i = 0; i < frames; ++i) {
            s_view->Advance(16);
            const uint32_t state = m_port->State();
            // Only changes are recorded: a state held for many frames appears once, and one
            // entered and left within a single Advance does not appear.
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

}  // namespace maploadfile
