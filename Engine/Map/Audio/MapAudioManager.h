#pragma once
// The map's audio module (id 0, "Audio"): the map's audio regions, the
// surface, underwater and environment ambience players, cues addressed to
// regions, audio scripts for props and the per-frame mix of overlapping
// ambient regions by priority. The game layer fills it; the map advances
// it once a frame. Game thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/Audio/MapAudioPlayer.h"
#include "Engine/Map/Audio/MapAudioRegion.h"
#include "Engine/Map/MapQueries.h"
#include "Services/BoxTree/BoxTree.h"

class CMap;
class IPackFile;
struct PackMapAudioRegion;

// The prop module as the audio module reaches it: the prop of an id takes
// an audio script; false when no prop has the id.
class IMapPropAudio {
public:
    virtual ~IMapPropAudio() = default;
    virtual bool SetPropAudioScript(uint64_t propId, const char16_t* script) = 0;
};

// Regions are sought in 3072-unit cells (the map chunk's size).
inline constexpr float MAP_AUDIO_CELL = 3072.0f;

class MapAudioManager final : public IMapAudio {
public:
    static constexpr unsigned LABEL_CHARS = 260;
    struct CellRange {
        int32_t minX, minY, maxX, maxY;
        bool operator==(const CellRange&) const = default;
    };
    struct Rect {
        float minX, minY, maxX, maxY;
    };

    explicit MapAudioManager(CMap* map);
    ~MapAudioManager() override;
    MapAudioManager(const MapAudioManager&) = delete;
    MapAudioManager& operator=(const MapAudioManager&) = delete;

    // The frame: listener, region activation by cell range, region updates,
    // the ambience mix, cues, the environment's ambience and prop scripts.
    void Advance(float dt, const Coord3f& cameraPos, const Coord3f& cameraDir, const Coord3f& cameraUp, float range,
                 const Coord3f& focusPos);

    bool SetSurfaceAmbient(const char16_t* script);
    bool SetUnderwaterAmbient(const char16_t* script);
    bool SetSurfaceAudio(const char16_t* script) { return SetSurfaceAmbient(script); }
    bool SetUnderwaterAudio(const char16_t* script) { return SetUnderwaterAmbient(script); }
    const char16_t* GetSurfaceAmbient() const { return m_surface.GetScript(); }
    const char16_t* GetUnderwaterAmbient() const { return m_underwater.GetScript(); }
    // Appends a record (the script belongs to the caller); applied at the next frame.
    void SetPropAudioScript(uint64_t propId, const char16_t* fileAudioScript);
    // Regions of types 0 to 6; any other type is a fatal error.
    void AddRegion(const MapAudioRegionDesc& desc, uint32_t id);
    void GetRegionIds(TArray<uint32_t>* ids);
    bool GetRegionDesc(uint32_t id, MapAudioRegionDesc* desc);
    void RemoveRegion(uint32_t id);
    void ClearPropAudioScripts();
    void RemoveRegionsInRect(const Rect& rect);
    void Reset();
    void ClearRegions() { Reset(); }
    void EnableRegion(uint32_t id, bool enable);
    void CueRegion(uint32_t id, Token64 cue, float delay);
    void ReapplyRegionStates();
    void SetCueLogging(bool on) { m_cueLogging = on; }
    void SetDebug(uint32_t flag) { m_cueLogging = flag != 0; }
    void SetUseCameraListener(bool on) override { m_useCamera = on; }
    void SetListenAtCamera(uint32_t flag) { m_useCamera = flag != 0; }
    void AddEnvironmentAmbient(uint64_t environmentId, const char16_t* script);
    void ClearEnvironmentAmbients();
    void ClearAmbientFiles() { ClearEnvironmentAmbients(); }
    void ClearPropStates() { ClearPropAudioScripts(); }
    // Empties the module: ambience table, prop scripts, regions, and stops
    // the three players; the next frame looks the environment's ambience up again.
    void Unload();
    void Clear() { Unload(); }
    void SetLabel(const char16_t* label);
    void SetName(const char16_t* name) { SetLabel(name); }

    // The regions the map file's audio chunk carries, kept as the load found
    // them (those the file describes badly are dropped, logged): the game
    // layer decides whether they play and describes them (day names).
    unsigned FileRegionCount() const { return m_fileRegions.Count(); }
    void DescribeFileRegions();
    bool FileRegionsDescribed() const { return m_fileRegionsDescribed; }
    // The load's part: one region record of the chunk (false when dropped).
    bool KeepFileRegion(const PackMapAudioRegion& record);

    // Called by ambient regions in override mode during their update.
    bool AddAmbientWeight(const MapAudioWeight& weight);

    // What the frame left, for tools and tests.
    const char16_t* Label() const { return m_label; }
    const CellRange& LastCellRange() const { return m_cellRange; }
    const TArray<MapAudioRegion*>& ActiveRegions() const { return m_active[m_activeIndex]; }
    const TArray<MapAudioRegion*>& FadingRegions() const { return m_fading; }
    MapAudioRegion* FindRegion(uint32_t id);
    unsigned RegionCount() const { return m_regions.Count(); }
    unsigned QueueCount() const { return m_cues.Count(); }
    unsigned BoxQueries() const { return m_boxQueries; }
    unsigned PropScriptCount() const { return m_propScripts.Count(); }
    bool PropScriptsDirty() const { return m_propScriptsDirty; }
    const MapAudioPlayer& SurfacePlayer() const { return m_surface; }
    const MapAudioPlayer& UnderwaterPlayer() const { return m_underwater; }
    const MapAudioPlayer& EnvironmentPlayer() const { return m_environmentPlayer; }
    uint64_t CurrentEnvironment() const { return m_environment; }
    // The enable-state table (region id -> enabled) ReapplyRegionStates reads.
    TDictionary<uint32_t, uint32_t>& EnableStates() { return m_enableStates; }

private:
    struct QueuedCue {
        uint32_t regionId;
        Token64 cue;
        float delay;
    };
    struct PropScript {
        uint64_t propId;
        const char16_t* script;
    };
    struct FileRegion {
        MapAudioRegionDesc desc;
        uint32_t id;
        TString<char16_t> source, ambient, interior;
        TArray<Coord3f> points;
    };

    static uint64_t Key(uint32_t id) { return uint64_t{id}; }
    void DestroyRegion(MapAudioRegion* region);
    void ForgetCells();
    void QueryBox(float minX, float minY, float maxX, float maxY);
    void MixAmbientWeights(bool interior, MapAudioPlayer* global);
    bool IsInterior(const Coord3f& focus);
    void UpdateEnvironmentAmbience(float dt);
    void ApplyPropScripts();
    void StopPlayers();

    CMap* m_map;
    TDictionary<uint64_t, const char16_t*> m_environmentAmbients;
    uint64_t m_environment = 0;
    MapAudioPlayer m_environmentPlayer;
    TDictionary<uint64_t, MapAudioRegion*> m_regions;
    CBoxTree m_tree;
    TDictionary<uint32_t, uint32_t> m_enableStates;
    MapAudioPlayer m_surface;
    MapAudioPlayer m_underwater;
    TArray<QueuedCue> m_cues;
    TArray<MapAudioRegion*> m_active[2];
    unsigned m_activeIndex = 0;
    TArray<MapAudioRegion*> m_fading;
    CellRange m_cellRange = {0, 0, 0, 0};
    bool m_cellsStale = true;
    bool m_cueLogging = false;
    bool m_propScriptsDirty = false;
    bool m_useCamera = false;
    char16_t m_label[LABEL_CHARS] = {};
    TArray<PropScript> m_propScripts;
    TArray<FileRegion*> m_fileRegions;
    bool m_fileRegionsDescribed = false;
    TArray<MapAudioWeight> m_ambientWeights;
    unsigned m_boxQueries = 0;
};

// The audio module's load callback: an empty module (the game layer fills
// it); its copy callback carries the 'audi' chunk at its current version
// without the editor's annotations.
IMapModule* MapAudioModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool MapAudioModuleCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
