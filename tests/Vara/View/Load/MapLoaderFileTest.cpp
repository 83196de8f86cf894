// The real map loader over the single-file host: vl2-mapgen's map served by
// the asset layer streams into the map thunk, driven by the view context
// through its map loader and world view entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/File3/FileId.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/View/Load/MapLoaderFileFixture.h"

namespace {

using namespace maploadfile;
using MapLoaderFileTest = CMapLoaderFileFixture;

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

unsigned s_strayDone = 0;
void RecordStrayDone(const char16_t*, bool) { ++s_strayDone; }

TEST_F(MapLoaderFileTest, InformationTheLoaderDropsLeavesTheLoadsCallbackInPlace) {
    s_strayDone = 0;
    s_view->BeginMapLoad(MAP_ID);
    const float position[3] = {0, 0, 0};
    s_view->OnMapLoadInfo(MAP_FILE, m_host.GetMapDef(MAP_ID), position, 0, 0, 0, RecordFileDone);
    CLogCapture log;
    // Another map's information while this one loads: the server's, dropped.
    s_view->OnMapLoadInfo(u"Maps/absent.map", m_host.GetMapDef(8), position, 0, 0, 0, RecordStrayDone);
    for (unsigned i = 0; i < 200 && m_port->State() != View::STATE_READY; ++i)
        s_view->Advance(16);
    EXPECT_EQ(m_port->State(), View::STATE_READY);
    EXPECT_EQ(s_done.calls, 1u);
    EXPECT_TRUE(s_done.success);
    EXPECT_EQ(s_strayDone, 0u);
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

namespace {

// The content's map table: the writer's bytes name each map's archive file;
// a damaged table adds no map at all.
TEST(MapFileTableTest, TheWrittenTableNamesEachMapsFileAndADamagedOneAddsNone) {
    const MapFileTableEntry entries[] = {{10, 250381, 47160}, {12, 0x51234}};
    TArray<uint8_t> table;
    ASSERT_TRUE(MapFileTableWrite(entries, 2, &table));
    CMapLoaderFileHost host({});
    EXPECT_EQ(host.AddMapsFromTable(table.Data(), table.Count()), 2u);
    ASSERT_EQ(host.MapCount(), 2u);
    EXPECT_EQ(host.FirstMapId(), 10u);
    for (const MapFileTableEntry& entry : entries) {
        const MapLoaderFileMap* map = host.FindMap(entry.mapId);
        ASSERT_TRUE(map) << entry.mapId;
        EXPECT_EQ(FileConvertPathToId(map->fileName, nullptr), entry.fileId) << entry.mapId;
        EXPECT_EQ(map->nameText, entry.nameText) << entry.mapId;
    }
    // A table of the first version names no map's name.
    const uint8_t v1[] = {'V', 'M', 'F', 'T', 1, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 0x0D, 0xD2, 3, 0};
    CMapLoaderFileHost old({});
    EXPECT_EQ(old.AddMapsFromTable(v1, sizeof v1), 1u);
    ASSERT_TRUE(old.FindMap(10));
    EXPECT_EQ(FileConvertPathToId(old.FindMap(10)->fileName, nullptr), 250381u);
    EXPECT_EQ(old.FindMap(10)->nameText, 0u);

    const std::vector<uint8_t> good(table.Data(), table.Data() + table.Count());
    const struct {
        const char* what;
        size_t offset;  // the byte changed, or the new size when resize is set
        uint8_t value;
        bool resize;
    } damage[] = {
        {"magic", 0, 'X', false},          {"version", 4, 3, false},
        {"count past the bytes", 8, 3, false}, {"a map id of 0", 12, 0, false},
        {"map ids out of order", 24, 9, false}, {"a file id of 0", 16, 0, false},
        {"a short header", 11, 0, true},   {"a record cut short", 35, 0, true},
        {"a first-version table of current records", 4, 1, false},
    };
    for (const auto& d : damage) {
        std::vector<uint8_t> bytes = good;
        if (d.resize) {
            bytes.resize(d.offset);
        } else {
            bytes[d.offset] = d.value;
            if (d.offset == 16)
                bytes[17] = bytes[18] = bytes[19] = 0;
        }
        CLogCapture log;
        CMapLoaderFileHost damaged({});
        EXPECT_EQ(damaged.AddMapsFromTable(bytes.data(), static_cast<uint32_t>(bytes.size())), 0u) << d.what;
        EXPECT_EQ(damaged.MapCount(), 0u) << d.what;
    }
    // The writer refuses what the reader would.
    const MapFileTableEntry unordered[] = {{12, 1}, {10, 2}};
    const MapFileTableEntry zero[] = {{10, 0}};
    EXPECT_FALSE(MapFileTableWrite(unordered, 2, &table));
    EXPECT_FALSE(MapFileTableWrite(zero, 1, &table));
}

}  // namespace
