// The map loader's stages against a scripted portal loader, tracker and
// map file streams.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/View/Load/MapLoaderFake.h"

namespace {

using maploadtest::FakeHost;
using maploadtest::FakeStream;

struct DoneRecord {
    unsigned calls = 0;
    bool success = false;
    std::u16string name;
};

// The loader hands back the pointer given to OnServerInfo as param, so the DoneRecord must outlive
// the load. Counting the calls lets a test catch a completion reported twice.
void RecordDone(void* param, const char16_t* fileName, bool success) {
    auto* record = static_cast<DoneRecord*>(param);
    ++record->calls;
    record->success = success;
    record->name = fileName;
}

// Matches on part of a line, so a test can leave out the prefix and the varying values around the
// text it looks for.
bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

class MapLoaderTest : public TestDataHome {
protected:
    // The server's information is handed over straight after Begin, before any frame, so the
    // loader has to hold it until its own stages need it. Tests of the server wait call
    // loader.Begin directly instead.
    void Begin(unsigned files) {
        host.files = files;
        loader.Begin(5);
        loader.OnServerInfo(u"maps/test.map", &host.mapDef, {10, 20, 30}, 1.5f, 0, 0, RecordDone, &done);
    }
    // Advances in frames of `ms` until the state is reached; false after `frames`.
    bool RunTo(CMapLoader::State state, unsigned frames = 2000, uint32_t ms = 20) {
        // The state is checked before each advance, so a state already reached costs no frame. The
        // default allows 2000 * 20 ms, or 40 seconds of loader time; longer stages need more
        // frames or a larger ms.
        for (unsigned i = 0; i < frames && loader.GetState() != state; ++i) {
            // The host's clock moves by one per frame whatever ms is, so metric stamps count
            // frames here while the stage timers run on ms.
            ++host.time;
            loader.Advance(ms);
        }
        return loader.GetState() == state;
    }
    // This reaches only the streams that exist already, so call it once the loader is in
    // STATE_MAP_STREAM.
    void FinishStreams() {
        for (FakeStream& stream : host.streams)
            stream.status = FakeStream::STATUS_DONE;
    }

    FakeHost host;
    MapLoadMetrics metrics;
    // The loader holds pointers to the host and the metrics. Declared after them, it is built
    // later and destroyed earlier.
    CMapLoader loader{&host, &metrics};
    DoneRecord done;
};

TEST_F(MapLoaderTest, AFullLoadWalksEveryStageAndStampsAllButTheViewsMetric) {
    Begin(2);
    // A finished tracker lets the download stage pass without any files being counted.
    host.tracker.finished = true;
    ASSERT_TRUE(RunTo(CMapLoader::STATE_MAP_STREAM));
    EXPECT_EQ(host.rebuilds, 1u);
    EXPECT_EQ(host.fileLoads, 2u);
    loader.Advance(20);  // streams report started: stamp 5
    // One stream is read and the other parsed, but neither is done, so the stage must hold.
    host.streams[0].status = FakeStream::STATUS_READ;
    host.streams[1].status = FakeStream::STATUS_PARSED;
    loader.Advance(20);
    EXPECT_EQ(loader.GetState(), CMapLoader::STATE_MAP_STREAM);
    FinishStreams();
    loader.Advance(20);
    EXPECT_EQ(loader.GetState(), CMapLoader::STATE_MODELS_STREAM);
    EXPECT_EQ(done.calls, 1u);
    EXPECT_TRUE(done.success);
    EXPECT_EQ(done.name, u"maps/test.map");
    EXPECT_FLOAT_EQ(host.tiles[0].detail, 0.4f);  // parameter 0 without high detail
    EXPECT_EQ(host.tiles[1].mapId, 5u);
    EXPECT_EQ(host.prepares, 1u);
    EXPECT_FALSE(host.lastKeepStream);

    // With all 10 of 10 models loaded, the model stage ends on its count and not on its time
    // limit.
    host.modelsTotal = 10;
    host.modelsLoaded = 10;
    ASSERT_TRUE(RunTo(CMapLoader::STATE_READY));
    EXPECT_EQ(host.streamArounds, 1u);
    // The asset stage asked for the map's blocks around where the player enters.
    ASSERT_FALSE(host.tiles[0].streamedAround.empty());
    // These are the x and z of the position {10, 20, 30} that Begin passes with the server's
    // information.
    EXPECT_EQ(host.tiles[0].streamedAround.front().x, 10.0f);
    EXPECT_EQ(host.tiles[0].streamedAround.front().z, 30.0f);
    EXPECT_EQ(host.tiles[0].loadState, 2u);
    EXPECT_GE(host.tiles[0].renders, 50u);  // a second of warm-up frames
    EXPECT_EQ(host.finishes, 1u);
    EXPECT_EQ(host.streamingModes.back(), 1u);
    EXPECT_EQ(loader.GetError(), MAP_LOADER_ERROR_NONE);

    uint32_t report[MapLoadMetrics::REPORT_VALUES];
    EXPECT_FALSE(metrics.BuildReport(report));  // the view stamps 11 when the loading screen closes
    metrics.Stamp(11, host.time + 5);
    ASSERT_TRUE(metrics.BuildReport(report));
    // The first value is the whole span, from stamp 0 to the closing stamp 11, which was placed 5
    // ticks after the last frame.
    EXPECT_EQ(report[0], host.time + 5 - metrics.stamps[0]);
    EXPECT_EQ(report[11], 10u);  // total models
    EXPECT_EQ(report[12], 3u);   // characters
}

// With no stream to wait for, a single frame must both leave the stage and report success;
// otherwise an empty map would never complete.
TEST_F(MapLoaderTest, AMapWithoutFilesPassesTheStreamStageAtOnceWithSuccess) {
    Begin(0);
    host.tracker.finished = true;
    ASSERT_TRUE(RunTo(CMapLoader::STATE_MAP_STREAM));
    loader.Advance(20);
    EXPECT_EQ(loader.GetState(), CMapLoader::STATE_MODELS_STREAM);
    EXPECT_EQ(done.calls, 1u);
    EXPECT_TRUE(done.success);
}

TEST_F(MapLoaderTest, LoadingTheMapAlreadyHeldReusesItWithoutReadingFiles) {
    // The held name equals the one Begin passes. Three files are offered all the same, so the zero
    // file loads below show that reuse skipped them.
    host.heldMap = u"maps/test.map";
    Begin(3);
    host.tracker.finished = true;
    ASSERT_TRUE(RunTo(CMapLoader::STATE_MODELS_STREAM));
    EXPECT_EQ(host.reuses, 1u);
    EXPECT_EQ(host.rebuilds, 0u);
    EXPECT_EQ(host.fileLoads, 0u);
    ASSERT_EQ(host.reuseAsks.size(), 1u);
    EXPECT_TRUE(host.reuseAsks[0]);
    EXPECT_TRUE(done.success);
}

TEST_F(MapLoaderTest, FailedOrUnreadableStreamsEndInTheStreamErrorAndTellTheServerInformation) {
    // Both passes use the same loader, so the second also shows that Begin leads out of an error
    // state. The record and the destroy count are cleared to keep the passes apart.
    for (bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable);
        done = {};
        host.failLoadOf1 = unreadable;
        host.thunkDestroys = 0;
        Begin(2);
        host.tracker.finished = true;
        ASSERT_TRUE(RunTo(CMapLoader::STATE_MAP_STREAM));
        // A failure ahead of a stream that still completes in the same frame.
        host.streams[0].status = unreadable ? FakeStream::STATUS_DONE : FakeStream::STATUS_FAILED;
        // In the unreadable pass both streams now say done, yet the load must still fail: the
        // failure noted when the file was opened is not undone by a later status.
        host.streams[1].status = FakeStream::STATUS_DONE;
        loader.Advance(20);
        EXPECT_EQ(loader.GetState(), CMapLoader::STATE_MAP_STREAM_ERROR);
        EXPECT_EQ(loader.GetError(), MAP_LOADER_ERROR_STREAM);
        EXPECT_EQ(done.calls, 1u);
        EXPECT_FALSE(done.success);
        // The thunk's map is destroyed only when a stream fails after it was opened, not when a
        // file could not be opened at all.
        EXPECT_EQ(host.thunkDestroys, unreadable ? 0u : 1u);
        // One more frame in the error state must not call the completion again.
        loader.Advance(20);
        EXPECT_EQ(done.calls, 1u);
    }
}

// Without the error the player would wait on the loading screen for ever.
TEST_F(MapLoaderTest, DownloadFailuresEndInAnErrorTheViewReports) {
    // The two key words are separate because either one being non-zero counts as a key: with key1
    // 0 and key2 9 the encrypted map goes through, while 0 and 0 fails.
    struct Case {
        const char* name;
        bool tracker, trackerError;
        uint32_t flags, key1, key2;
        bool fails;
    } const cases[] = {
        {"no tracker", false, false, 0, 0, 0, true},
        {"tracker error", true, true, 0, 0, 0, true},
        {"encrypted without key", true, false, MAP_LOADER_DEF_ENCRYPTED, 0, 0, true},
        {"encrypted, second key word", true, false, MAP_LOADER_DEF_ENCRYPTED, 0, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.hasTracker = c.tracker;
        host.tracker.error = c.trackerError;
        host.tracker.finished = true;
        host.defFlags = c.flags;
        host.files = 0;
        loader.Begin(5);
        loader.OnServerInfo(u"m", &host.mapDef, {0, 0, 0}, 0, c.key1, c.key2, nullptr, nullptr);
        // The result is ignored because the failing cases never reach this state; they use up
        // their 50 frames, and the state is read afterwards.
        RunTo(CMapLoader::STATE_MAP_STREAM, 50);
        const CMapLoader::State state = loader.GetState();
        if (c.fails) {
            EXPECT_EQ(state, CMapLoader::STATE_MAP_DOWNLOAD_ERROR);
            EXPECT_EQ(loader.GetError(), MAP_LOADER_ERROR_DOWNLOAD);
        } else {
            EXPECT_EQ(state, CMapLoader::STATE_MAP_STREAM);
        }
    }
}

TEST_F(MapLoaderTest, StageTimeLimitsFailTheServerWaitAndOnlyLogHangsLater) {
    CLogCapture log;
    host.portalReady = true;
    loader.Begin(5);
    ASSERT_TRUE(RunTo(CMapLoader::STATE_SERVER_WAIT, 5));
    // 299,980 ms of waiting leave time; the frame after 300,000 fails.
    EXPECT_FALSE(RunTo(CMapLoader::STATE_SERVER_WAIT_ERROR, 14999));
    // These two frames bring the wait to 300,000 and then 300,020 ms.
    EXPECT_TRUE(RunTo(CMapLoader::STATE_SERVER_WAIT_ERROR, 2));
    EXPECT_EQ(loader.GetError(), MAP_LOADER_ERROR_SERVER_TIMEOUT);
    EXPECT_TRUE(HasLine(log.Take(), "Completed STATE_SERVER_WAIT with error"));

    // Models that never load, tiles whose assets stay at half and agents that
    // keep loading: each stage runs out and moves on with its hang line.
    Begin(1);
    host.tracker.finished = true;
    // With 0 of 100 models loaded, the model stage can end only through its limit of 180 seconds.
    host.modelsTotal = 100;
    host.modelsLoaded = 0;
    host.agentsLoading = 1;
    ASSERT_TRUE(RunTo(CMapLoader::STATE_MAP_STREAM));
    FinishStreams();
    // Set once the map's tiles are there, this keeps the asset stage from finishing by itself.
    host.tiles[0].assets = 0.5f;
    // Frames of a whole second keep the count small: 200 of them cover the 180 seconds of the
    // model stage.
    ASSERT_TRUE(RunTo(CMapLoader::STATE_MAP_ASSET_STREAM, 200, 1000));
    EXPECT_TRUE(RunTo(CMapLoader::STATE_AGENT_STREAM, 100, 1000));
    EXPECT_TRUE(RunTo(CMapLoader::STATE_READY_WAIT, 200, 1000));
    const std::vector<std::string> lines = log.Take();
    EXPECT_TRUE(HasLine(lines, "Map load hang on STATE_MODELS_STREAM detected: MapId: 5"));
    EXPECT_TRUE(HasLine(lines, "Completed STATE_MODELS_STREAM in 180.00 seconds"));
    EXPECT_TRUE(HasLine(lines, "Map load hang on STATE_MAP_ASSET_STREAM detected"));
    EXPECT_TRUE(HasLine(lines, "Map load hang on STATE_AGENT_STREAM detected: IsWorldReady: 1, CharLoadingCount 1"));
}

// A portal move needs no server information, tracker or file streams, because it enters at the
// model stage and keeps the current stream. The values of modelsTotal and modelsLoaded are left
// alone here; progress comes from the host's portal completion.
TEST_F(MapLoaderTest, APortalMoveStartsAtTheModelsWithThePortalCompletionAndSendsNoReport) {
    CLogCapture log;
    host.manifestIndex = 2;
    host.portalCompletion = 0.25f;
    loader.BeginPortalMove({1, 2, 3}, 0.5f);
    EXPECT_EQ(loader.GetState(), CMapLoader::STATE_MODELS_STREAM);
    EXPECT_TRUE(host.lastKeepStream);
    loader.Advance(20);
    EXPECT_EQ(loader.GetState(), CMapLoader::STATE_MODELS_STREAM);  // time is left, no hang
    EXPECT_FLOAT_EQ(loader.GetModelEstimate(), 0.25f);
    host.portalCompletion = 0.1f;
    loader.Advance(20);
    EXPECT_FLOAT_EQ(loader.GetModelCompletion(), 0.25f);  // never backwards
    host.portalCompletion = 1.0f;
    ASSERT_TRUE(RunTo(CMapLoader::STATE_READY));
    EXPECT_FALSE(HasLine(log.Take(), "hang"));
    // Metrics 0 to 7 belong to stages that a portal move skips. As they stay unset, BuildReport
    // refuses even after stamp 11, which is what keeps the report from being sent.
    for (unsigned metric = 0; metric <= 7; ++metric)
        EXPECT_FALSE(metrics.IsSet(metric)) << metric;
    metrics.Stamp(11, 1);
    uint32_t report[MapLoadMetrics::REPORT_VALUES];
    EXPECT_FALSE(metrics.BuildReport(report));
}

TEST_F(MapLoaderTest, ModelCountsGiveACompletionAndAnEstimateThatNeverFall) {
    Begin(0);
    host.tracker.finished = true;
    host.modelsTotal = 40;
    host.modelsLoaded = 10;
    ASSERT_TRUE(RunTo(CMapLoader::STATE_MODELS_STREAM));
    // The first 3000 ms leave the counting window open, and the next 3000 ms close it. Until then
    // only the plain completion, 10 / 40 = 0.25, has a value.
    loader.Advance(3000);
    EXPECT_FLOAT_EQ(loader.GetModelCompletion(), 0.25f);
    EXPECT_FLOAT_EQ(loader.GetModelEstimate(), 0.0f);  // counting window: no estimate yet
    loader.Advance(3000);                                // the window closes with base 10, peak 40
    host.modelsLoaded = 25;
    loader.Advance(20);
    EXPECT_FLOAT_EQ(loader.GetModelCompletion(), 25.0f / 40.0f);
    // The estimate leaves out the models present at the start: (25 - 10) / (40 - 10) = 0.5,
    // against a plain completion of 25 / 40 = 0.625.
    EXPECT_FLOAT_EQ(loader.GetModelEstimate(), 15.0f / 30.0f);
    host.modelsLoaded = 5;  // unloaded models do not take the bar back
    loader.Advance(20);
    EXPECT_FLOAT_EQ(loader.GetModelCompletion(), 25.0f / 40.0f);
    EXPECT_FLOAT_EQ(loader.GetModelEstimate(), 15.0f / 30.0f);
    host.modelsLoaded = 40;
    loader.Advance(20);
    EXPECT_EQ(loader.GetState(), CMapLoader::STATE_MAP_ASSET_STREAM);
}

TEST_F(MapLoaderTest, ProgressIsAtLeastAHalfAfterFifteenMinutesOfNothingAndNeverAboveOne) {
    // Without a ready portal the loader stays in the manifest stage, which has no time limit here,
    // so elapsed time alone moves the progress.
    host.portalReady = false;
    loader.Begin(5);
    EXPECT_FLOAT_EQ(loader.GetProgress(), 0.0f);
    // 15 frames of 60,000 ms make 900,000 ms, the point where the time part reaches a half.
    for (unsigned minute = 0; minute < 15; ++minute)
        loader.Advance(60000);
    EXPECT_EQ(loader.GetState(), CMapLoader::STATE_LOAD_MANIFEST);
    EXPECT_NEAR(loader.GetProgress(), 0.5f, 1e-5f);
    for (unsigned hour = 0; hour < 100; ++hour)
        loader.Advance(3600000);
    EXPECT_LE(loader.GetProgress(), 1.0f);
    EXPECT_GE(loader.GetProgress(), 0.99f);
}

// A load that is done shows the whole bar, also when the model stage ended
// on its time short of its estimate and the agents had no assets to count.
TEST_F(MapLoaderTest, AFinishedLoadShowsAllOfItsBar) {
    Begin(0);
    host.tracker.finished = true;
    host.modelsTotal = 40;
    host.modelsLoaded = 10;
    // The models stay at 10 of 40, so this stage must run out its 180 seconds. At 20 ms that is
    // 9000 frames, more than RunTo's default allows.
    ASSERT_TRUE(RunTo(CMapLoader::STATE_AGENT_STREAM, 100000));
    EXPECT_LT(loader.GetModelEstimate(), 1.0f);
    // The bar is checked while still short, so the full bar at the end has to come from reaching
    // the ready state and not from the counts.
    EXPECT_LT(loader.GetProgress(), 0.99f);
    ASSERT_TRUE(RunTo(CMapLoader::STATE_READY_WAIT));
    ASSERT_TRUE(RunTo(CMapLoader::STATE_READY));
    EXPECT_FLOAT_EQ(loader.GetProgress(), 1.0f);
}

TEST_F(MapLoaderTest, TheDownloadCountsFilesFromTheLoadsStartAndWeighsFiftyAgainstTheRest) {
    // The tracker is filled before Begin because the loader takes its starting count from it.
    // Later progress is then (12 - 2) / (22 - 2) = 0.5.
    host.tracker.done = 2;  // done before this load began
    host.tracker.total = 22;
    Begin(0);
    // Frames of 0 ms let the stages change without elapsed time lifting the progress, so the exact
    // weights can be checked.
    ASSERT_TRUE(RunTo(CMapLoader::STATE_MAP_DOWNLOAD, 5, 0));
    host.tracker.done = 12;
    // download 10 of 20, content done, no models or agents yet
    EXPECT_NEAR(loader.GetProgress(), (0.5f * 50 + 1) / (50 + 1 + 15 + 5), 1e-5f);
    host.tracker.total = 2;  // nothing to download: the download weighs a half
    // The progress falls from 26 / 71, about 0.37, to 1 / 21.5, about 0.05: it is worked out from
    // the current counts and, unlike the model completion, is not held at its highest value.
    EXPECT_NEAR(loader.GetProgress(), 1.0f / (0.5f + 1 + 15 + 5), 1e-5f);
}

TEST_F(MapLoaderTest, ServerInformationThatNoStageWaitsForIsLoggedAndDropped) {
    Begin(0);
    host.tracker.finished = false;
    ASSERT_TRUE(RunTo(CMapLoader::STATE_MAP_DOWNLOAD));
    CLogCapture log;
    loader.OnServerInfo(u"other.map", &host.mapDef, {0, 0, 0}, 0, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(HasLine(log.Take(), "VdfLoad: Invalid state 5"));
    int otherDef = 0;
    loader.Begin(5);
    // The definition must be the one the host gives for map 5; another address is turned down even
    // though the loader is waiting for information.
    loader.OnServerInfo(u"x.map", &otherDef, {0, 0, 0}, 0, 0, 0, nullptr, nullptr);
    // The information now has the right definition but arrives in the gameplay view, which is also
    // a reason to drop it.
    host.view = MAP_LOADER_VIEW_GAMEPLAY;
    loader.OnServerInfo(u"x.map", &host.mapDef, {0, 0, 0}, 0, 0, 0, nullptr, nullptr);
    host.view = MAP_LOADER_VIEW_VARA_LOAD;
    host.tracker.finished = true;
    EXPECT_FALSE(RunTo(CMapLoader::STATE_MAP_DOWNLOAD, 10));  // neither counted
}

TEST_F(MapLoaderTest, WithoutAdvancesNoStageTimerRunsDown) {
    loader.Begin(5);
    ASSERT_TRUE(RunTo(CMapLoader::STATE_SERVER_WAIT, 5));
    // The view does not advance the loader outside the loading views; frames
    // of no time leave the wait where it was.
    for (unsigned i = 0; i < 100000; ++i)
        loader.Advance(0);
    // The 100,000 empty frames used none of the 300 seconds, so 301 frames of one second are
    // enough to run past the limit and no fewer than about 300 will do.
    EXPECT_TRUE(RunTo(CMapLoader::STATE_SERVER_WAIT_ERROR, 301, 1000));
    // The error state is final until a new Begin; a further frame does not return to waiting.
    EXPECT_FALSE(RunTo(CMapLoader::STATE_SERVER_WAIT, 1));
}

TEST_F(MapLoaderTest, TheDebugTextNamesTheStateAndTheCounts) {
    Begin(0);
    RunTo(CMapLoader::STATE_MAP_DOWNLOAD);
    TArray<char16_t> text;
    CMapLoader::DebugExtra extra;
    extra.addressCurrent = u"127.0.0.1:6112";
    extra.queuePending[2] = 9;
    loader.GetDebugText(&text, extra);
    std::string ascii;
    // The text is UTF-16 and its count can include the terminator. Zeros are skipped so that the
    // last four characters checked below are the closing tag.
    for (char16_t c : text)
        if (c)
            ascii += static_cast<char>(c);
    EXPECT_NE(ascii.find("AddressCurrent: <c=#c0ffc0>127.0.0.1:6112</c>\n"), std::string::npos);
    EXPECT_NE(ascii.find("MapLoadState: <c=#c0ffc0>STATE_MAP_DOWNLOAD</c>\n"), std::string::npos);
    EXPECT_NE(ascii.find("ModelsToPreload: <c=#c0ffc0>7</c>"), std::string::npos);
    EXPECT_NE(ascii.find("UsingManifest: <c=#c0ffc0>No</c>\nManifestStartIndex: <c=#c0ffc0>-1</c>"),
              std::string::npos);
    EXPECT_NE(ascii.find("Jit Queue P2: <c=#c0ffc0>9</c>"), std::string::npos);
    EXPECT_NE(ascii.find("DownloadBytesComplete: <c=#c0ffc0>1234</c>"), std::string::npos);
    // 26 line breaks separate 27 lines, the last of which has no break. A line added to the debug
    // text changes this count.
    EXPECT_EQ(std::count(ascii.begin(), ascii.end(), '\n'), 26);
    EXPECT_EQ(ascii.substr(ascii.size() - 4), "</c>");
}

TEST_F(MapLoaderTest, ALoadBegunInGameplayOrWithARendererInForceIsAProgrammingError) {
    host.view = MAP_LOADER_VIEW_GAMEPLAY;
    EXPECT_ASSERTION(loader.Begin(5), "view != VIEW_GAMEPLAY");
    host.view = MAP_LOADER_VIEW_VARA_LOAD;
    Begin(0);
    // The renderer appears only after Begin has taken the loader out of STATE_INIT, the one state
    // in which Advance accepts a renderer.
    host.renderer = true;
    EXPECT_ASSERTION(loader.Advance(20), "!WorldView()->HasRenderer() || m_state == STATE_INIT");
}

}  // namespace
