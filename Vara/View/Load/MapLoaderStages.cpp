// The map loader's stages, one step per state. Each step polls what its
// stage waits for and returns; a stage that completes moves to the next
// state in the same call.

#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Vara/View/Load/MapLoader.h"

namespace {

// A param of 0 or less means no choice was made, and highDetail decides between 100 and 40.
// Otherwise param is a percentage capped at 100: 75 gives 0.75, 250 gives 1.0, and 0 without high
// detail gives 0.4.
float TileDetail(int param, bool highDetail) {
    int value = param < 0 ? 0 : param;
    if (value == 0)
        value = highDetail ? 100 : 40;
    if (value > 100)
        value = 100;
    return static_cast<float>(value) / 100.0f;
}

// Timers run down without passing below zero by more than one frame could.
void RunDown(int32_t* timer, uint32_t ms) {
    // The subtraction is done in 64 bits because ms can be larger than an int32_t holds.
    const int64_t left = int64_t{*timer} - int64_t{ms};
    *timer = left < INT32_MIN ? INT32_MIN : static_cast<int32_t>(left);
}

}  // namespace

// Nothing is waited for here, so the stage is over in a single call.
void CMapLoader::StepLoadContent() {
    CheckView();
    ASSERTMSG(m_state == STATE_LOAD_CONTENT, "m_state == STATE_LOAD_CONTENT");
    Stamp(1);
    ASSERTMSG(m_mapDef, "m_mapDef");
    m_host->OnEvent(IMapLoaderHost::EVENT_CONTENT, m_mapId);
    Complete(STATE_LOAD_MANIFEST, "MapLoader: Completed STATE_LOAD_CONTENT");
}

void CMapLoader::StepLoadManifest() {
    CheckView();
    ASSERTMSG(m_state == STATE_LOAD_MANIFEST, "m_state == STATE_LOAD_MANIFEST");
    // Each waiting stage gets its timer from the stage before it. The timer is set again on every
    // poll here, so the server wait starts with its full time however long the manifest takes.
    m_serverTimer = SERVER_WAIT_MS;
    Stamp(2);
    if (m_host->PortalIsReady())
        Complete(STATE_SERVER_WAIT, "MapLoader: Completed STATE_LOAD_MANIFEST");
}

// The timer is tested before it runs down, so the poll that uses up the time still accepts the
// server's information. With 50 ms left and a frame of 100 ms it drops to -50, and only the next
// poll ends in the error state.
void CMapLoader::StepServerWait(uint32_t ms) {
    CheckView();
    ASSERTMSG(m_state == STATE_SERVER_WAIT, "m_state == STATE_SERVER_WAIT");
    Stamp(3);
    if (m_serverTimer <= 0) {
        Complete(STATE_SERVER_WAIT_ERROR, "MapLoader: Completed STATE_SERVER_WAIT with error");
        return;
    }
    RunDown(&m_serverTimer, ms);
    if (!m_serverInfo)
        return;
    m_host->SetStreamingMode(0);
    m_downloadTimer = DOWNLOAD_INTERVAL_MS;
    Complete(STATE_MAP_DOWNLOAD, "MapLoader: Completed STATE_SERVER_WAIT");
}

// Drives the tracker until it finishes, checks that the map can be opened, then either keeps the
// map the thunk already holds or builds new streams. Both ways lead to STATE_MAP_STREAM.
void CMapLoader::StepMapDownload(uint32_t ms) {
    CheckView();
    ASSERTMSG(m_state == STATE_MAP_DOWNLOAD, "m_state == STATE_MAP_DOWNLOAD");
    Stamp(4);
    RunDown(&m_downloadTimer, ms);
    if (m_downloadTimer <= 0) {
        // The archive falls back to its own streaming mode on a timer; the
        // download keeps it in the map's mode.
        m_host->SetStreamingMode(0);
        m_downloadTimer = DOWNLOAD_INTERVAL_MS;
    }
    if (!m_tracker) {
        Complete(STATE_MAP_DOWNLOAD_ERROR, "MapLoader: Completed STATE_MAP_DOWNLOAD with error");
        return;
    }
    m_tracker->Advance();
    // The error is asked for before the finish, so a tracker that reports both does not go on to
    // the streams.
    if (m_tracker->HasError()) {
        Complete(STATE_MAP_DOWNLOAD_ERROR, "MapLoader: Completed STATE_MAP_DOWNLOAD with error");
        return;
    }
    if (!m_tracker->IsFinished())
        return;
    // Stops before BuildStreams would hand the key to the streams. One half of the key that is not
    // zero is enough to pass.
    if ((m_host->MapDefFlags(m_mapDef) & MAP_LOADER_DEF_ENCRYPTED) && !m_key[0] && !m_key[1]) {
        Complete(STATE_MAP_DOWNLOAD_ERROR,
                 "MapLoader: Completed STATE_MAP_DOWNLOAD with error (tried to enter an encrypted map without a key)");
        return;
    }
    // A map that is already held needs no new streams, and m_tiles is left as it is here.
    if (m_host->MapThunkHoldsMap(m_fileName)) {
        m_manifestIndex = m_host->PortalManifestIndex(m_position, true);
        DestroyStreams();
        m_host->MapThunkReuse();
    } else {
        m_manifestIndex = m_host->PortalManifestIndex(m_position, false);
        // The result can be ignored: BuildStreams also leaves it in m_streamFailed, which
        // StepMapStream reads when it ends.
        BuildStreams();
    }
    Complete(STATE_MAP_STREAM, "MapLoader: Completed STATE_MAP_DOWNLOAD");
}

// One stream per data file of the map, each over a buffer sized exactly
// from the file's size. A file that cannot be read fails the stream stage.
bool CMapLoader::BuildStreams() {
    DestroyStreams();
    m_tiles.Clear();
    const uint32_t files = m_host->MapThunkRebuild(m_mapDef);
    // Slot i means the same map file in both arrays and in MapThunkRegisterTile, so the two must
    // keep the same size.
    m_streams.SetCount(files);
    m_tiles.SetCount(files);
    bool allRead = true;
    for (uint32_t i = 0; i < files; ++i) {
        m_streams[i] = nullptr;
        m_tiles[i] = nullptr;
        const uint32_t bytes = m_host->MapFileSize(i);
        // An empty file still asks for one byte, so no allocation of size zero is made. The buffer
        // is freed here only when the load fails; after a good load it goes to
        // MapFileCreateStream.
        void* buffer = MemAlloc(0, bytes ? bytes : 1, 0, false, __FILE__, __LINE__, MemCategoryGetMap());
        IMapLoaderStream* stream = nullptr;
        if (m_host->MapFileLoad(i, buffer, bytes))
            stream = m_host->MapFileCreateStream(i, buffer, bytes, m_key[0], m_key[1]);
        else
            MemFree(buffer, __FILE__, __LINE__);
        // Covers a failed load and a failed stream alike. The loop goes on, so each bad file gets
        // its own log line.
        if (!stream) {
            LogPrintfA(LOG_ERROR, "MapLoader: map file %u could not be read", i);
            allRead = false;
        }
        m_streams[i] = stream;
    }
    m_streamFailed = !allRead;
    return allRead;
}

// Polls every stream that is left and empties its slot once it is done or has failed. The outcome
// is decided only when none is still running, so one failure does not cut the others off.
void CMapLoader::StepMapStream() {
    CheckView();
    ASSERTMSG(m_state == STATE_MAP_STREAM, "m_state == STATE_MAP_STREAM");
    m_modelsTimer = MODELS_MS;
    bool finished = true;
    for (unsigned i = 0; i < m_streams.Count(); ++i) {
        IMapLoaderStream* stream = m_streams[i];
        // An empty slot is a stream that ended on an earlier poll or a file that BuildStreams
        // could not read.
        if (!stream)
            continue;
        const uint32_t status = stream->GetStatus();
        switch (status) {
            case IMapLoaderStream::STATUS_STARTED:
            case IMapLoaderStream::STATUS_READ:
            case IMapLoaderStream::STATUS_PARSED:
                // The metric is derived from the status, so a status of 1 would stamp metric 5;
                // the two numberings must stay in step. As the first stamp wins, it marks the
                // first stream seen in that status.
                Stamp(4 + status);
                finished = false;
                continue;
            case IMapLoaderStream::STATUS_DONE: {
                // The tile is taken out before the stream is destroyed below. It may be null, and
                // the slot then stays empty.
                IMapLoaderTile* tile = stream->TakeTile();
                if (tile) {
                    tile->SetDetail(TileDetail(m_host->DetailParam(), m_host->HighDetail()));
                    m_host->MapThunkRegisterTile(tile, i);
                }
                m_tiles[i] = tile;
                break;
            }
            case IMapLoaderStream::STATUS_FAILED:
                // The thunk's tiles go with it; the slots stay for the
                // streams still running.
                m_host->MapThunkDestroy();
                // The pointers are cleared so that GetBlockCounts and later passes over the tiles
                // do not reach destroyed ones.
                for (IMapLoaderTile*& tile : m_tiles)
                    tile = nullptr;
                m_streamFailed = true;
                break;
            default:
                // Only here does the step drive the stream itself; in the three statuses above it
                // just waits.
                stream->Advance(100);
                finished = false;
                continue;
        }
        // Reached only by streams that are done or failed, since the other cases continue with the
        // next slot.
        stream->Destroy();
        m_streams[i] = nullptr;
    }
    if (!finished)
        return;
    const bool success = !m_streamFailed;
    if (success) {
        MapCreated();
        Complete(STATE_MODELS_STREAM, "MapLoader: Completed STATE_MAP_STREAM");
    } else {
        Complete(STATE_MAP_STREAM_ERROR, "MapLoader: Completed STATE_MAP_STREAM with error");
    }
    if (MapLoaderDoneProc done = m_done) {
        // Cleared before the call so that it runs once, and so that a callback set from inside it
        // is not wiped afterwards. The state has already moved on when the callback runs.
        m_done = nullptr;
        done(m_doneParam, m_fileName, success);
    }
}

// The tiles get their mission values and map id before the event goes out, so its receivers find
// them filled in. The renderer is prepared last and must not exist before.
void CMapLoader::MapCreated() {
    uint32_t missionMapId, missionValue;
    if (m_host->MissionMap(&missionMapId, &missionValue))
        ForEachTile([&](IMapLoaderTile* tile) { tile->SetMissionMap(missionMapId, missionValue); });
    ForEachTile([&](IMapLoaderTile* tile) { tile->SetMapId(m_mapId); });
    m_host->OnEvent(IMapLoaderHost::EVENT_MAP_CREATED, m_mapId);
    ASSERTMSG(!m_host->WorldViewHasRenderer(), "!WorldView()->HasRenderer()");
    m_host->PrepareVaraRenderer(m_position, m_heading, false, m_manifestIndex != -1);
}

// With a manifest the portal's own completion counts. Without one, a first window of
// MODELS_COUNT_MS records how many models are loaded and known, and later polls are measured
// against that. The stage ends at full completion or when its timer runs out.
void CMapLoader::StepModelsStream(uint32_t ms) {
    CheckView();
    ASSERTMSG(m_state == STATE_MODELS_STREAM, "m_state == STATE_MODELS_STREAM");
    m_assetTimer = ASSETS_MS;
    // Taken before the time is added, so the poll that crosses the limit still belongs to the
    // window.
    const bool counting = m_modelElapsed < MODELS_COUNT_MS;
    if (counting) {
        // The sum stops at UINT32_MAX; a wrap would open the counting window again.
        m_modelElapsed = ms > UINT32_MAX - m_modelElapsed ? UINT32_MAX : m_modelElapsed + ms;
        m_modelBase = m_host->ModelsLoaded();
        const uint32_t total = m_host->ModelsTotal();
        // The peak is never below the base, so the range between them cannot wrap.
        m_modelPeak = m_modelBase > total ? m_modelBase : total;
    }
    Stamp(8);
    if (m_manifestIndex != -1) {
        const float completion = m_host->PortalCompletion();
        // Never backwards within a load: the loading screen's bar only grows.
        m_modelCompletion = completion > m_modelCompletion ? completion : m_modelCompletion;
        m_modelEstimate = m_modelCompletion;
    } else if (m_modelPeak > 0) {
        const uint32_t loadedNow = m_host->ModelsLoaded();
        const uint32_t totalNow = m_host->ModelsTotal();
        // Held at the base or above, since models can also be unloaded and the difference below is
        // unsigned.
        const uint32_t loaded = loadedNow > m_modelBase ? loadedNow : m_modelBase;
        // Models added after the window do not raise the limit. With base 40, peak 100, 70 loaded
        // and a total of 120, completion is 70 / 100 = 0.7, while the estimate is 30 / 60 = 0.5.
        const uint32_t limit = m_modelPeak < totalNow ? m_modelPeak : totalNow;
        const float completion = static_cast<float>(loaded) / static_cast<float>(limit > 1 ? limit : 1);
        m_modelCompletion = completion > m_modelCompletion ? completion : m_modelCompletion;
        // The base still moves during the window, so there is no progress to measure against it
        // yet.
        const uint32_t progressed = counting ? 0 : loaded - m_modelBase;
        const uint32_t range = m_modelPeak - m_modelBase;
        const float estimate = static_cast<float>(progressed) / static_cast<float>(range > 1 ? range : 1);
        m_modelEstimate = estimate > m_modelEstimate ? estimate : m_modelEstimate;
    }
    // Running out of time is no error state: the load goes on, and only the log line below
    // differs.
    if (m_modelCompletion < 1.0f && m_modelsTimer > 0) {
        RunDown(&m_modelsTimer, ms);
        return;
    }
    if (m_modelsTimer > 0)
        LogPrintfA(LOG_DEBUG,
                   "MapLoader: Map model finished with time-threshold model load count: %d Total Models: %d, MapId: "
                   "%d, Position: (%f, %f, %f)",
                   static_cast<int>(m_modelPeak), static_cast<int>(m_host->ModelsTotal()), static_cast<int>(m_mapId),
                   m_position.x, m_position.y, m_position.z);
    else
        LogPrintfA(LOG_ERROR,
                   "Map load hang on STATE_MODELS_STREAM detected: MapId: %d, Position: (%f, %f, %f), Completion: %f",
                   static_cast<int>(m_mapId), m_position.x, m_position.y, m_position.z, m_assetCompletion);
    LogPrintfA(LOG_DEBUG, "MapLoader: Completed STATE_MODELS_STREAM in %.2f seconds",
               static_cast<double>(static_cast<int32_t>(MODELS_MS) - m_modelsTimer) / 1000.0);
    m_state = STATE_MAP_ASSET_STREAM;
}

void CMapLoader::StepMapAssetStream(uint32_t ms) {
    CheckView();
    ASSERTMSG(m_state == STATE_MAP_ASSET_STREAM, "m_state == STATE_MAP_ASSET_STREAM");
    m_agentTimer = AGENTS_MS;
    Stamp(9);
    float completion = 1.0f;
    // The blocks around where the player enters are part of the map's
    // assets; the rest of a streamed map comes while it is played.
    ForEachTile([&](IMapLoaderTile* tile) { tile->StreamAround(m_position); });
    // The least complete tile decides: 1.0, 0.4 and 0.9 give 0.4. With no tiles the value stays at
    // 1 and the stage ends.
    ForEachTile([&](IMapLoaderTile* tile) {
        const float tileCompletion = tile->AssetCompletion();
        completion = tileCompletion < completion ? tileCompletion : completion;
    });
    m_assetCompletion = completion;
    if (m_assetTimer <= 0) {
        LogPrintfA(LOG_ERROR,
                   "Map load hang on STATE_MAP_ASSET_STREAM detected: MapId: %d, Position: (%f, %f, %f), Completion: "
                   "%f",
                   static_cast<int>(m_mapId), m_position.x, m_position.y, m_position.z, m_assetCompletion);
        // Set only after the real value was logged, so the test below lets a timed-out stage
        // through.
        m_assetCompletion = 1.0f;
    }
    RunDown(&m_assetTimer, ms);
    if (m_assetCompletion != 1.0f)
        return;
    uint32_t missionMapId, missionValue;
    if (m_host->MissionMap(&missionMapId, &missionValue))
        m_host->WorldReadinessRebuild();
    Complete(STATE_AGENT_STREAM, "MapLoader: Completed STATE_MAP_ASSET_STREAM");
}

// Waits for the controlled character, then for the world and the agents, and gives the tiles their
// first view update before the warm-up.
void CMapLoader::StepAgentStream(uint32_t ms) {
    CheckView();
    ASSERTMSG(m_state == STATE_AGENT_STREAM, "m_state == STATE_AGENT_STREAM");
    m_warmUpTimer = WARM_UP_MS;
    Stamp(10);
    m_host->PagedImagesAdvance();
    // Returns before the timer is touched, so the time limit counts only once there is a
    // character.
    if (!m_host->HasControlledCharacter())
        return;
    // The flag keeps this request to a single poll, although the step runs every frame.
    if (!m_agentFocus) {
        m_agentFocus = true;
        m_host->AgentsStreamAround(m_position, AGENT_RADIUS);
    }
    // Past the time limit the step logs the hang and finishes like a normal one.
    if (m_agentTimer <= 0) {
        LogPrintfA(LOG_ERROR, "Map load hang on STATE_AGENT_STREAM detected: IsWorldReady: %d, CharLoadingCount %d",
                   m_host->IsWorldReady() ? 1 : 0, static_cast<int>(m_host->AgentsLoading()));
    } else {
        RunDown(&m_agentTimer, ms);
        if (!m_host->IsWorldReady() || m_host->AgentsLoading() != 0)
            return;
    }
    // These two metrics hold counts, not times, and are taken once the wait is over.
    m_metrics->Stamp(12, m_host->ModelsTotal());
    m_metrics->Stamp(13, m_host->AgentCharacterCount());
    ForEachTile([](IMapLoaderTile* tile) { tile->SetLoadState(3); });
    MapLoaderCamera camera;
    if (m_host->WorldViewCamera(&camera)) {
        // The viewpoint is set before the models advance, and the views are updated after that,
        // all from the same camera.
        ForEachTile([&](IMapLoaderTile* tile) { tile->SetViewpoint(camera.eye, camera.target, camera.up); });
        m_host->ModelsAdvance();
        ForEachTile([&](IMapLoaderTile* tile) { tile->UpdateView(20.0f, camera.eye, camera.target, camera.up); });
    }
    m_host->OnEvent(IMapLoaderHost::EVENT_AGENTS_DONE, m_mapId);
    Complete(STATE_READY_WAIT, "MapLoader: Completed STATE_AGENT_STREAM");
}

// Updates and draws the tiles on each poll until the warm-up time is used up; the poll after that
// finishes the load.
void CMapLoader::StepReadyWait(uint32_t ms) {
    CheckView();
    ASSERTMSG(m_state == STATE_READY_WAIT, "m_state == STATE_READY_WAIT");
    if (m_warmUpTimer > 0) {
        MapLoaderCamera camera;
        if (m_host->WorldViewCamera(&camera)) {
            ForEachTile([&](IMapLoaderTile* tile) { tile->UpdateView(1.0f, camera.eye, camera.target, camera.up); });
            m_host->FlushDevice();
            ForEachTile([&](IMapLoaderTile* tile) { tile->Render(camera.fov, camera.width, camera.height); });
        }
        // The time runs down without a camera too, so a missing view cannot hold the load here.
        RunDown(&m_warmUpTimer, ms);
        return;
    }
    m_host->PortalFinish();
    // Leaves mode 0, which StepServerWait set and StepMapDownload kept renewing.
    m_host->SetStreamingMode(1);
    // Sent while the state is still STATE_READY_WAIT, so receivers that ask the loader do not see
    // STATE_READY yet.
    m_host->OnEvent(IMapLoaderHost::EVENT_READY, m_mapId);
    ForEachTile([](IMapLoaderTile* tile) { tile->SetLoadState(2); });
    Complete(STATE_READY, "MapLoader: Completed STATE_READY_WAIT");
}
