// The map loader's entry points: the begin of a load (a full one or a portal
// move), the server's map information, the dispatch of the stages and the
// reset between loads.

#include "Vara/View/Load/MapLoader.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Services/FileNameTable/FileNameTable.h"

namespace {

// StateName indexes this table by state value, so the order has to follow the State enumerators. A
// new state in the middle needs its name at the same place; a missing name would still compile and
// leave a null pointer at the end.
constexpr const char* STATE_NAMES[CMapLoader::STATE_COUNT] = {
    "STATE_INIT",          "STATE_LOAD_CONTENT",    "STATE_LOAD_MANIFEST",     "STATE_SERVER_WAIT",
    "STATE_SERVER_WAIT_ERROR", "STATE_MAP_DOWNLOAD", "STATE_MAP_DOWNLOAD_ERROR", "STATE_MAP_STREAM",
    "STATE_MAP_STREAM_ERROR", "STATE_MODELS_STREAM", "STATE_MAP_ASSET_STREAM", "STATE_AGENT_STREAM",
    "STATE_READY_WAIT",    "STATE_READY",
};

// The views in which no map may load; each has its own assertion text.
struct ForbiddenView {
    uint32_t view;
    const char* text;
};
constexpr ForbiddenView FORBIDDEN_VIEWS[] = {
    {MAP_LOADER_VIEW_CHAR_CREATE, "view != VIEW_CHAR_CREATE"},
    {MAP_LOADER_VIEW_CHAR_CREATE_CINEMA, "view != VIEW_CHAR_CREATE_CINEMA"},
    {MAP_LOADER_VIEW_CHAR_CREATE_CINEMA_LOAD, "view != VIEW_CHAR_CREATE_CINEMA_LOAD"},
    {MAP_LOADER_VIEW_CHAR_CREATE_LOAD, "view != VIEW_CHAR_CREATE_LOAD"},
    {MAP_LOADER_VIEW_CHAR_SELECT_LOAD, "view != VIEW_CHAR_SELECT_LOAD"},
    {MAP_LOADER_VIEW_CINEMA_PREVIEW_LOAD, "view != VIEW_CINEMA_PREVIEW_LOAD"},
    {MAP_LOADER_VIEW_VARA_CINEMA_STORY, "view != VIEW_VARA_CINEMA_STORY"},
    {MAP_LOADER_VIEW_VARA_CINEMA_STORY_LOAD, "view != VIEW_VARA_CINEMA_STORY_LOAD"},
    {MAP_LOADER_VIEW_VARA_LEAVE, "view != VIEW_VARA_LEAVE"},
    {MAP_LOADER_VIEW_VARA_MAP_CINEMATIC, "view != VIEW_VARA_MAP_CINEMATIC"},
    {MAP_LOADER_VIEW_GAMEPLAY, "view != VIEW_GAMEPLAY"},
    {MAP_LOADER_VIEW_LOGIN, "view != VIEW_LOGIN"},
};

// Returns null for a view in which loading is allowed, so the result serves both as the test and
// as the message. CheckView asserts with the text, while OnServerInfo only drops the message.
const char* ForbiddenViewText(uint32_t view) {
    for (const ForbiddenView& entry : FORBIDDEN_VIEWS)
        if (entry.view == view)
            return entry.text;
    return nullptr;
}

}  // namespace

// The range is tested again after the assertion, so a bad value yields an empty string instead of
// a read past the table.
const char* CMapLoader::StateName(uint32_t state) {
    ASSERTMSG(state < STATE_COUNT, "loaderState < arrsize(loaderStateStrs)");
    return state < STATE_COUNT ? STATE_NAMES[state] : "";
}

// Host and metrics are borrowed and used without null checks. Both must outlive the loader,
// because the destructor runs Reset, which calls into them.
CMapLoader::CMapLoader(IMapLoaderHost* host, MapLoadMetrics* metrics) : m_host(host), m_metrics(metrics) {}

CMapLoader::~CMapLoader() { Reset(); }

// Has to run before Reset: the second check reads m_state, and Reset's STATE_INIT would make it
// pass every time. A loader standing in STATE_READY while the world view has a renderer therefore
// needs a Reset of its own before the next Begin.
void CMapLoader::CheckView() const {
    if (const char* text = ForbiddenViewText(m_host->CurrentView()))
        ErrorAssertFailed(text, __FILE__, __LINE__);
    ASSERTMSG(!m_host->WorldViewHasRenderer() || m_state == STATE_INIT,
              "!WorldView()->HasRenderer() || m_state == STATE_INIT");
}

void CMapLoader::Stamp(unsigned metric) { m_metrics->Stamp(metric, m_host->TimeMs()); }

// Leaves m_mapDef, m_mapId and m_mapFlag alone. BeginPortalMove depends on that, since it takes no
// map and reports the kept m_mapId to the host.
void CMapLoader::Reset() {
    m_metrics->Reset();
    m_fileName[0] = 0;
    m_done = nullptr;
    m_doneParam = nullptr;
    m_position = {0, 0, 0};
    m_heading = 0;
    m_state = STATE_INIT;
    m_serverInfo = false;
    m_agentFocus = false;
    m_streamFailed = false;
    m_assetCompletion = m_modelCompletion = m_modelEstimate = 0;
    m_elapsed = 0;
    m_serverTimer = m_modelsTimer = m_assetTimer = m_agentTimer = m_warmUpTimer = m_downloadTimer = 0;
    m_modelPeak = m_modelBase = m_modelElapsed = 0;
    m_manifestIndex = -1;
    m_key[0] = m_key[1] = 0;
    // Cleared after the release, so that a second Reset, such as the destructor's, does not
    // release the tracker twice.
    if (m_tracker) {
        m_tracker->Release();
        m_tracker = nullptr;
    }
    m_trackerBase = 0;
    // The tiles stay: they are the map thunk's, and a load of the same map
    // reuses them.
    DestroyStreams();
    m_host->SetStreamingMode(1);
}

void CMapLoader::DestroyStreams() {
    // Taken by reference so that the null is written into the array slot and not into a copy.
    for (IMapLoaderStream*& stream : m_streams) {
        if (stream)
            stream->Destroy();
        stream = nullptr;
    }
    m_streams.Clear();
}

void CMapLoader::Begin(uint32_t mapId) {
    CheckView();
    Reset();
    // Stamped after Reset, which also resets the metrics.
    Stamp(0);
    m_mapDef = m_host->GetMapDef(mapId);
    ASSERTMSG(m_mapDef, "m_mapDef != NULL");
    m_mapId = mapId;
    m_mapFlag = m_host->MapDefLoadFlag(m_mapDef);
    m_tracker = m_host->PortalGetTracker(m_mapDef);
    // The tracker may have finished files before this load begins: with 120 already done the base
    // is 120, and without a tracker it is 0.
    m_trackerBase = m_tracker ? m_tracker->FilesDone() : 0;
    // The host hears of the load while the state is still STATE_INIT; the first stage is set only
    // afterwards.
    m_host->OnEvent(IMapLoaderHost::EVENT_LOAD_BEGIN, mapId);
    m_state = STATE_LOAD_CONTENT;
}

// Every check comes before the first write, so a rejected message leaves earlier information
// intact. An accepted one only stores its values and raises m_serverInfo, without changing the
// state, as it may arrive while the content or manifest stage is still running. A later accepted
// message overwrites the earlier one.
bool CMapLoader::OnServerInfo(const char16_t* fileName, const void* mapDef, const Coord3f& position, float heading,
                              uint32_t key1, uint32_t key2, MapLoaderDoneProc done, void* doneParam) {
    // The information is the server's: a message in the wrong view, state or
    // for another map is dropped, never asserted on.
    const uint32_t view = m_host->CurrentView();
    if (!DATA_CHECK_OK(!ForbiddenViewText(view), "VdfLoad: map information in view %u", view))
        return false;
    if (m_state != STATE_LOAD_CONTENT && m_state != STATE_LOAD_MANIFEST && m_state != STATE_SERVER_WAIT) {
        LogPrintfA(LOG_ERROR, "VdfLoad: Invalid state %d", static_cast<int>(m_state));
        return false;
    }
    // Compares the definition pointers, so the caller must pass the same object the host gave
    // Begin.
    if (!DATA_CHECK_OK(mapDef == m_mapDef, "VdfLoad: map information for another map"))
        return false;
    m_done = done;
    m_doneParam = doneParam;
    m_position = position;
    m_heading = heading;
    m_key[0] = key1;
    m_key[1] = key2;
    m_serverInfo = true;
    StrCopy(m_fileName, FileNameTableRedirectPath(fileName ? fileName : u""), FILE_NAME_CHARS + 1);
    return true;
}

// Moves within the map of the last Begin and enters at the models stage, passing over the content,
// manifest, server and map stages. Position and heading are stored after Reset, which would zero
// them. The manifest index stays -1 from Reset when the portal loader is not ready.
void CMapLoader::BeginPortalMove(const Coord3f& position, float heading) {
    CheckView();
    Reset();
    m_position = position;
    m_heading = heading;
    // A move ordered before the portal loader has its manifest streams the
    // models by their counts instead of through a manifest.
    if (DATA_CHECK_OK(m_host->PortalIsReady(), "MapLoader: portal move before the portal loader is ready"))
        m_manifestIndex = m_host->PortalManifestIndex(position, false);
    m_host->PrepareVaraRenderer(m_position, m_heading, false, m_manifestIndex != -1);
    m_host->OnEvent(IMapLoaderHost::EVENT_LOAD_BEGIN, m_mapId);
    // The stream stage that arms the model timer is skipped: without this the
    // first models step would find no time left and call the move a hang.
    m_modelsTimer = MODELS_MS;
    m_state = STATE_MODELS_STREAM;
}

void CMapLoader::Complete(State next, const char* line) {
    LogPrintfA(LOG_DEBUG, "%s", line);
    m_state = next;
}

// Runs the step of one state per call, chosen before the step can change it. The error states,
// STATE_INIT and STATE_READY do no work, but their time still counts.
void CMapLoader::Advance(uint32_t ms) {
    switch (m_state) {
        case STATE_INIT:
        case STATE_SERVER_WAIT_ERROR:
        case STATE_MAP_DOWNLOAD_ERROR:
        case STATE_MAP_STREAM_ERROR:
        case STATE_READY:
            break;
        case STATE_LOAD_CONTENT:
            StepLoadContent();
            break;
        case STATE_LOAD_MANIFEST:
            StepLoadManifest();
            break;
        case STATE_SERVER_WAIT:
            StepServerWait(ms);
            break;
        case STATE_MAP_DOWNLOAD:
            StepMapDownload(ms);
            break;
        case STATE_MAP_STREAM:
            StepMapStream();
            break;
        case STATE_MODELS_STREAM:
            StepModelsStream(ms);
            break;
        case STATE_MAP_ASSET_STREAM:
            StepMapAssetStream(ms);
            break;
        case STATE_AGENT_STREAM:
            StepAgentStream(ms);
            break;
        case STATE_READY_WAIT:
            StepReadyWait(ms);
            break;
        default:
            ASSERT_NO_VALID_CASE(m_state);
    }
    // Added after the step, so a step sees the time before this call: with calls of 16 ms the
    // first sees 0 and the second 16.
    m_elapsed += ms;
}

// Derived from the state alone, so an error stays reported until the state changes, as Reset does.
EMapLoaderError CMapLoader::GetError() const {
    switch (m_state) {
        case STATE_SERVER_WAIT_ERROR:
            return MAP_LOADER_ERROR_SERVER_TIMEOUT;
        case STATE_MAP_DOWNLOAD_ERROR:
            return MAP_LOADER_ERROR_DOWNLOAD;
        case STATE_MAP_STREAM_ERROR:
            return MAP_LOADER_ERROR_STREAM;
        default:
            return MAP_LOADER_ERROR_NONE;
    }
}
