// The play's lines over a load of vl2-mapgen's map through the real map
// loader, then a few seconds of gameplay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Vara/Main/MainPlay.h"
#include "Vara/View/Load/MapLoader.h"
#include "Vara/View/ViewSlots.h"
#include "tests/Vara/View/Load/MapLoaderFileFixture.h"

namespace {

using namespace maploadfile;

// Keep is passed as a plain function with no object of its own, so the lines it collects have to
// live at file scope. SetUp empties them before each test.
std::vector<std::string> s_lines;
void Keep(const char* line) { s_lines.push_back(line); }

class MainPlayTest : public CMapLoaderFileFixture {
protected:
    void SetUp() override {
        CMapLoaderFileFixture::SetUp();
        s_lines.clear();
        // This has to follow the base SetUp because it takes the fixture's m_port.
        m_lines = std::make_unique<CMainPlayLines>(Keep, m_port.get());
        s_view->RegisterNotify(m_lines.get());
    }
    void TearDown() override {
        // The view holds a raw pointer to m_lines, so it must be unregistered before the object is
        // freed.
        s_view->UnregisterNotify(m_lines.get());
        m_lines.reset();
        CMapLoaderFileFixture::TearDown();
    }
    std::unique_ptr<CMainPlayLines> m_lines;
};

TEST_F(MainPlayTest, ALoadPrintsEachLoaderStateWithItsTimeThenTheMarkersOnceAndACameraPoseASecond) {
    s_view->OnVaraJoin({}, 0, 0);
    ASSERT_EQ(Load(MAP_ID, MAP_FILE).back(), uint32_t{View::STATE_READY});
    s_view->EnterGameplay();
    for (unsigned frame = 0; frame < 200; ++frame)  // 3.2 s
        s_view->Advance(16);

    std::vector<std::string> states, markers, poses;
    std::vector<uint32_t> numbers;
    unsigned lastMs = 0;
    for (const std::string& line : s_lines) {
        unsigned ms = 0;
        char state[64] = {};
        // A result of 2 means that both the state's name and its time were read. The width of 63
        // leaves room in state for the ending zero.
        if (sscanf(line.c_str(), "Vl2: map loader %63s after %u ms", state, &ms) == 2) {
            states.push_back(state);
            // A name that StateName doesn't know adds no number, so the size comparison below
            // fails for it.
            for (uint32_t n = 0; n < CMapLoader::STATE_COUNT; ++n)
                if (states.back() == CMapLoader::StateName(n))
                    numbers.push_back(n);
            EXPECT_GE(ms, lastMs) << line;
            lastMs = ms;
        } else if (line.rfind("Vl2: advance markers: ", 0) == 0) {
            // The prefix is 22 characters long, so this keeps just the list of markers.
            markers.push_back(line.substr(22));
        } else if (line.rfind("Vl2: camera at (", 0) == 0) {
            poses.push_back(line);
        }
    }
    // The states a frame ends in, forward only, up to ready after the
    // second of warm-up frames.
    ASSERT_GE(states.size(), 4u);
    ASSERT_EQ(numbers.size(), states.size());
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_NE(std::find(states.begin(), states.end(), "STATE_MAP_STREAM"), states.end());
    EXPECT_EQ(states.back(), "STATE_READY");
    EXPECT_LE(1000u, lastMs) << "the warm-up second is in the ready time";

    // Every marker of the advance order, in the table's order, once.
    std::string expected;
    // Steps without a marker are skipped and leave no empty entry: markers A, null, B give "A, B".
    for (const View::ViewStepDef& step : View::VIEW_STEP_TABLE)
        if (step.marker)
            expected += (expected.empty() ? "" : ", ") + std::string(step.marker);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0], expected);

    // 200 frames of 16 ms make 3200 ms, which at one pose a second is three lines, or four if one
    // falls at the start.
    EXPECT_GE(poses.size(), 3u);
    EXPECT_LE(poses.size(), 4u);
}

}  // namespace
