#pragma once
// The map loader: brings a map into memory before the player may see it. It
// walks fourteen states (content, the portal loader's manifest, the server's
// map information, the download, the map file streams, the models, the map
// assets, the agents around the player, a second of warm-up frames) and is
// advanced by the view only while the view is one of the two map-loading
// views. Every stage polls and returns; nothing waits inside a frame.
//
// What the loader needs of the rest of the client (the portal loader, the
// download tracker, the map thunk and its tiles, the model and agent counts,
// the world view) comes through IMapLoaderHost, which the view context fills
// at start-up and tests fake. The loader runs on the client context thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

// The view ids the loader checks against (the view state machine's numbering).
enum EMapLoaderView : uint32_t {
    MAP_LOADER_VIEW_CHAR_CREATE = 0,
    MAP_LOADER_VIEW_CHAR_CREATE_CINEMA = 1,
    MAP_LOADER_VIEW_CHAR_CREATE_CINEMA_LOAD = 2,
    MAP_LOADER_VIEW_CHAR_CREATE_LOAD = 3,
    MAP_LOADER_VIEW_CHAR_SELECT_LOAD = 5,
    MAP_LOADER_VIEW_CINEMA_PREVIEW_LOAD = 7,
    MAP_LOADER_VIEW_VARA_CINEMA_STORY = 10,
    MAP_LOADER_VIEW_VARA_CINEMA_STORY_LOAD = 11,
    MAP_LOADER_VIEW_VARA_LEAVE = 12,
    MAP_LOADER_VIEW_VARA_LOAD = 13,
    MAP_LOADER_VIEW_VARA_MAP_CINEMATIC = 14,
    MAP_LOADER_VIEW_VARA_TELEPORT_LOAD = 15,
    MAP_LOADER_VIEW_GAMEPLAY = 16,
    MAP_LOADER_VIEW_LOGIN = 17,
};

// Map definition flags word: the map's data is enciphered and needs the key
// of the server information.
constexpr uint32_t MAP_LOADER_DEF_ENCRYPTED = 0x20000000;

// The stamps of one load; the view sends them as one report when the
// loading screen closes. Indices 12 and 13 hold counts, not times.
struct MapLoadMetrics {
    static constexpr unsigned METRICS = 14;
    static constexpr unsigned REPORT_VALUES = 13;
    uint32_t stamps[METRICS] = {};
    uint32_t setBits = 0;

    void Reset();
    // Writes the stamp once until the next reset.
    void Stamp(unsigned metric, uint32_t value);
    bool IsSet(unsigned metric) const;
    bool IsComplete() const { return setBits == (1u << METRICS) - 1; }
    // The report's 13 values; false (nothing written) unless all 14 are set.
    bool BuildReport(uint32_t out[REPORT_VALUES]) const;
};

// The portal loader's download of one map's files (one reference).
class IMapLoaderTracker {
public:
    virtual void Release() = 0;
    virtual void Advance() = 0;
    virtual bool HasError() = 0;
    virtual bool IsFinished() = 0;
    virtual uint32_t FilesDone() = 0;
    virtual uint32_t FilesTotal() = 0;
    virtual uint64_t BytesDone() = 0;

protected:
    ~IMapLoaderTracker() = default;
};

// A map tile the streams created (owned by the map thunk).
class IMapLoaderTile {
public:
    virtual void SetDetail(float fraction) = 0;
    virtual void SetMapId(uint32_t mapId) = 0;
    virtual void SetMissionMap(uint32_t mapId, uint32_t value) = 0;
    virtual void SetLoadState(uint32_t state) = 0;
    // 0..1: how much of the tile's map assets are loaded.
    virtual float AssetCompletion() = 0;
    virtual void SetViewpoint(const Coord3f& eye, const Coord3f& target, const Coord3f& up) = 0;
    // Streams toward the camera with this weight (20 once the agents are in,
    // 1 during warm-up).
    virtual void UpdateView(float weight, const Coord3f& eye, const Coord3f& target, const Coord3f& up) = 0;
    virtual void Render(float fov, uint32_t width, uint32_t height) = 0;
    // Brings in the map blocks around the point (where the player enters)
    // while the map's assets load; a tile whose map does not stream does nothing.
    virtual void StreamAround(const Coord3f& point) { (void)point; }
    // A streaming map's blocks: how many are in, of how many; false for a
    // map that does not stream.
    virtual bool GetBlockCounts(unsigned* loaded, unsigned* total) {
        (void)loaded;
        (void)total;
        return false;
    }

protected:
    ~IMapLoaderTile() = default;
};

// One of the map's data files being read into a map tile.
class IMapLoaderStream {
public:
    enum Status : uint32_t { STATUS_STARTED = 1, STATUS_READ = 2, STATUS_PARSED = 3, STATUS_DONE = 4, STATUS_FAILED = 5 };
    virtual uint32_t GetStatus() = 0;
    virtual void Advance(uint32_t ms) = 0;
    // Once done: the tile the stream built (the map thunk's from then on).
    virtual IMapLoaderTile* TakeTile() = 0;
    virtual void Destroy() = 0;

protected:
    ~IMapLoaderStream() = default;
};

struct MapLoaderCamera {
    Coord3f eye, target, up;
    float fov;
    uint32_t width, height;
};

// What the loader's stages ask of the client. Calls that only tell another
// module about the load (the audio game context, the dialog client, the
// lighting effects and the other listeners of each stage) go through the
// three On* hooks with the stage they belong to.
class IMapLoaderHost {
public:
    enum Event : uint32_t {
        EVENT_LOAD_BEGIN,      // audio, dialog and lighting hear a load begins
        EVENT_CONTENT,         // the content steps of STATE_LOAD_CONTENT
        EVENT_MAP_CREATED,     // the map-created steps after the streams
        EVENT_AGENTS_DONE,     // tags, map layers and dynamic props: the map is loaded
        EVENT_READY,           // audio and lighting: the map is ready
    };
    virtual uint32_t CurrentView() = 0;
    virtual void OnEvent(Event event, uint32_t mapId) = 0;

    // The content record of a map id, or null.
    virtual const void* GetMapDef(uint32_t mapId) = 0;
    virtual uint32_t MapDefFlags(const void* mapDef) = 0;
    // Bit 0 of the definition's flag byte.
    virtual bool MapDefLoadFlag(const void* mapDef) = 0;
    virtual void SetStreamingMode(uint32_t mode) = 0;

    // The portal loader.
    virtual bool PortalIsReady() = 0;
    virtual IMapLoaderTracker* PortalGetTracker(const void* mapDef) = 0;
    virtual int PortalManifestIndex(const Coord3f& position, bool reuse) = 0;
    virtual float PortalCompletion() = 0;
    virtual uint32_t PortalModelsToPreload() = 0;
    virtual void PortalFinish() = 0;

    // The map thunk.
    virtual bool MapThunkHoldsMap(const char16_t* fileName) = 0;
    virtual void MapThunkReuse() = 0;
    // Destroys the map, makes a new render scene for the world view and
    // leaves one empty tile; the number of data files of the new map.
    virtual uint32_t MapThunkRebuild(const void* mapDef) = 0;
    virtual void MapThunkDestroy() = 0;
    virtual void MapThunkRegisterTile(IMapLoaderTile* tile, uint32_t index) = 0;
    // The size of data file `index`, and its bytes loaded into the buffer.
    virtual uint32_t MapFileSize(uint32_t index) = 0;
    virtual bool MapFileLoad(uint32_t index, void* buffer, uint32_t bytes) = 0;
    // A stream over the loaded bytes; it owns the buffer from then on.
    virtual IMapLoaderStream* MapFileCreateStream(uint32_t index, void* buffer, uint32_t bytes, uint32_t key1,
                                                  uint32_t key2) = 0;
    // Hidden command-line value 151 and the high-detail graphics option.
    virtual int DetailParam() = 0;
    virtual bool HighDetail() = 0;
    // The mission client's current map record (false without one).
    virtual bool MissionMap(uint32_t* mapId, uint32_t* value) = 0;

    // The world view.
    virtual bool WorldViewHasRenderer() = 0;
    virtual void PrepareVaraRenderer(const Coord3f& position, float heading, bool modelFlag, bool keepStream) = 0;
    virtual bool WorldViewCamera(MapLoaderCamera* camera) = 0;
    virtual void FlushDevice() = 0;

    // Models and agents.
    virtual uint32_t ModelsLoaded() = 0;
    virtual uint32_t ModelsTotal() = 0;
    virtual void ModelsAdvance() = 0;
    virtual bool HasControlledCharacter() = 0;
    virtual void AgentsStreamAround(const Coord3f& position, float radius) = 0;
    virtual uint32_t AgentsLoading() = 0;
    virtual uint32_t AgentCharacterCount() = 0;
    virtual void AgentAssets(uint32_t* loaded, uint32_t* total) = 0;
    // The world-map images and textures the agent stage waits for.
    virtual void WorldReadinessRebuild() = 0;
    virtual bool IsWorldReady() = 0;
    virtual void PagedImagesAdvance() = 0;

    virtual uint32_t TimeMs() = 0;

protected:
    ~IMapLoaderHost() = default;
};

// The server information's completion callback: called once when the stream
// stage ends.
using MapLoaderDoneProc = void (*)(void* param, const char16_t* fileName, bool success);

enum EMapLoaderError : uint32_t {
    MAP_LOADER_ERROR_NONE,
    MAP_LOADER_ERROR_SERVER_TIMEOUT,
    MAP_LOADER_ERROR_DOWNLOAD,
    MAP_LOADER_ERROR_STREAM,
};

class CMapLoader {
public:
    enum State : uint32_t {
        STATE_INIT,
        STATE_LOAD_CONTENT,
        STATE_LOAD_MANIFEST,
        STATE_SERVER_WAIT,
        STATE_SERVER_WAIT_ERROR,
        STATE_MAP_DOWNLOAD,
        STATE_MAP_DOWNLOAD_ERROR,
        STATE_MAP_STREAM,
        STATE_MAP_STREAM_ERROR,
        STATE_MODELS_STREAM,
        STATE_MAP_ASSET_STREAM,
        STATE_AGENT_STREAM,
        STATE_READY_WAIT,
        STATE_READY,
        STATE_COUNT,
    };

    static constexpr uint32_t SERVER_WAIT_MS = 300000;
    static constexpr uint32_t DOWNLOAD_INTERVAL_MS = 10000;
    static constexpr uint32_t MODELS_MS = 180000;
    static constexpr uint32_t MODELS_COUNT_MS = 6000;
    static constexpr uint32_t ASSETS_MS = 15000;
    static constexpr uint32_t AGENTS_MS = 120000;
    static constexpr uint32_t WARM_UP_MS = 1000;
    static constexpr float AGENT_RADIUS = 1536.0f;
    static constexpr unsigned FILE_NAME_CHARS = 260;

    CMapLoader(IMapLoaderHost* host, MapLoadMetrics* metrics);
    ~CMapLoader();
    CMapLoader(const CMapLoader&) = delete;
    CMapLoader& operator=(const CMapLoader&) = delete;

    void Begin(uint32_t mapId);
    // Server data: information that arrives in a state that does not wait
    // for it, or for another map, is logged and dropped (false).
    bool OnServerInfo(const char16_t* fileName, const void* mapDef, const Coord3f& position, float heading,
                      uint32_t key1, uint32_t key2, MapLoaderDoneProc done, void* doneParam);
    void BeginPortalMove(const Coord3f& position, float heading);
    void Advance(uint32_t ms);
    void Reset();

    State GetState() const { return m_state; }
    // Which error the load ended in; the view reports any of them every frame.
    EMapLoaderError GetError() const;
    float GetProgress() const;
    // The blocks of the tiles whose maps stream: in, of all; false when none streams.
    bool GetBlockCounts(unsigned* loaded, unsigned* total) const;
    // Appends the diagnostic lines. The host's part (addresses, download
    // queues, frame rate, the view's flags) comes in `extra`.
    struct DebugExtra {
        const char16_t* addressCurrent = u"";
        const char16_t* addressLast = u"";
        int64_t queuePending[4] = {};
        int64_t queueInFlight[4] = {};
        int framesPerSecond = 0;
        int contextFlags = 0;
    };
    void GetDebugText(TArray<char16_t>* text, const DebugExtra& extra) const;
    bool GetMapLoadFlag() const { return m_mapFlag; }
    int GetManifestIndex() const { return m_manifestIndex; }
    float GetModelCompletion() const { return m_modelCompletion; }
    float GetModelEstimate() const { return m_modelEstimate; }

    static const char* StateName(uint32_t state);

private:
    void CheckView() const;
    void Stamp(unsigned metric);
    void Complete(State next, const char* line);
    void StepLoadContent();
    void StepLoadManifest();
    void StepServerWait(uint32_t ms);
    void StepMapDownload(uint32_t ms);
    void StepMapStream();
    void StepModelsStream(uint32_t ms);
    void StepMapAssetStream(uint32_t ms);
    void StepAgentStream(uint32_t ms);
    void StepReadyWait(uint32_t ms);
    bool BuildStreams();
    void MapCreated();
    void DestroyStreams();
    template <class F>
    void ForEachTile(F&& visit) {
        for (IMapLoaderTile* tile : m_tiles)
            if (tile)
                visit(tile);
    }

    IMapLoaderHost* m_host;
    MapLoadMetrics* m_metrics;
    char16_t m_fileName[FILE_NAME_CHARS + 1] = {};
    MapLoaderDoneProc m_done = nullptr;
    void* m_doneParam = nullptr;
    IMapLoaderTracker* m_tracker = nullptr;
    uint32_t m_trackerBase = 0;
    TArray<IMapLoaderStream*> m_streams;
    TArray<IMapLoaderTile*> m_tiles;
    Coord3f m_position = {0, 0, 0};
    float m_heading = 0;
    const void* m_mapDef = nullptr;
    uint32_t m_mapId = 0;
    State m_state = STATE_INIT;
    bool m_serverInfo = false;
    int m_manifestIndex = -1;
    bool m_agentFocus = false;
    bool m_streamFailed = false;
    float m_assetCompletion = 0;
    float m_modelCompletion = 0;
    float m_modelEstimate = 0;
    uint32_t m_elapsed = 0;
    int32_t m_serverTimer = 0;
    int32_t m_modelsTimer = 0;
    int32_t m_assetTimer = 0;
    int32_t m_agentTimer = 0;
    int32_t m_warmUpTimer = 0;
    int32_t m_downloadTimer = 0;
    uint32_t m_modelPeak = 0;
    uint32_t m_modelBase = 0;
    uint32_t m_modelElapsed = 0;
    bool m_mapFlag = false;
    uint32_t m_key[2] = {0, 0};
};
