#pragma once
// The window of populated zone chunks around the camera: a ring of 21 x 21
// chunk slots. Chunks that enter the window are populated by job-manager
// jobs (at most four at once) that place every zone and painted page of the
// chunk and build its model batches; chunks that leave release their
// batches, whose instances fade out in the slot's freeing list. Blocker
// polygons suppress ground cover inside them.
//
// The slots belong to the map's thread, which moves, populates and updates
// them: a population job builds its batches in its own parameters, and the
// map's thread puts them into the slot once it has waited for the job, so
// no slot is locked, neither by the jobs nor by the frame's update. A job
// writes nothing of its slot: the map's thread marks the chunk populated as
// it starts the job, so a chunk is never handed out twice.

#include <atomic>
#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Random/RandomGenerators.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Zones/ZnModel.h"
#include "Engine/Map/Zones/ZnPlacement.h"

class IBroadphase;
class MapZone;
class MapZoneContext;
struct JmGroup;
struct JmJob;

// One step of the zone module's frame inside its performance marker.
class MapZoneMarker {
public:
    explicit MapZoneMarker(const char* name);
    ~MapZoneMarker();
    MapZoneMarker(const MapZoneMarker&) = delete;
    MapZoneMarker& operator=(const MapZoneMarker&) = delete;

private:
    const char* m_name;
};

constexpr unsigned MAP_ZONE_RING = 21;
constexpr unsigned MAP_ZONE_SLOTS = MAP_ZONE_RING * MAP_ZONE_RING;
constexpr unsigned MAP_ZONE_JOBS = 4;

struct MapZoneChunk {
    TArray<MapZoneModel*> batches{64};
    TArray<MapZoneFreeing> freeing{16};
    int32_t cx = -1, cy = -1;  // relative to the map's chunk bounds; -1: free
    float lastDistance = 0;
    // Set when the chunk enters the window (or its blockers change), cleared
    // by the map's thread as it hands the chunk to a population job.
    uint32_t needsPopulation = 0;
};

struct MapZonePopulateParams {
    JmGroup* group = nullptr;
    JmJob* job = nullptr;  // reused once its group is waited for
    CRandom rng{1};
    TArray<MapZoneLayerSetup> setups{12};
    TArray<MapZonePlacement> placements{6};
    TArray<MapZoneModel*> models{64};
    // The job's finished batches, which the map's thread puts into the slot.
    TArray<MapZoneModel*> built{64};
    MapZoneChunk* slot = nullptr;
    const TArray<const MapZone*>* zones = nullptr;
    TArray<const MapZonePageTable*> pageTables;
    TArray<MapZoneBlocker> blockers;
    MapZonePlaceContext place;
    int32_t cx = 0, cy = 0;
    std::atomic<uint32_t> inUse{0};
};

class MapZoneChunkMgr {
public:
    // Flags.
    static constexpr uint32_t FLAG_NO_DISTANCE_FADE = 0x1;
    static constexpr uint32_t FLAG_SHOWN = 0x2;
    static constexpr uint32_t FLAG_NO_INSTANCE_LOD = 0x4;
    static constexpr uint32_t FLAG_DISPLAY_8 = 0x8;
    static constexpr uint32_t FLAG_DISPLAY_20 = 0x20;
    static constexpr uint32_t FLAG_PAUSED = 0x40;
    static constexpr uint32_t FLAG_ALL_HIDDEN = 0x80;

    MapZoneChunkMgr();
    ~MapZoneChunkMgr();
    MapZoneChunkMgr(const MapZoneChunkMgr&) = delete;
    MapZoneChunkMgr& operator=(const MapZoneChunkMgr&) = delete;

    void Init(MapZoneContext* context, const MapRect& mapRect);
    // Moves the window to the chunks of a world rectangle (map-local units),
    // at most 21 x 21 chunks around its centre.
    void SetWindow(const MapRect& rect);
    // Starts population jobs for the chunks that wait, within 5 ms (300 ms
    // when long), and waits for them.
    void PopulateChunks(const TArray<const MapZone*>& zones, bool longBudget);
    void UpdateCamera(float t, const Coord3f& camera, bool force);
    bool AddBlockers(const Coord2f* const* polygons, const unsigned* counts, unsigned count, uint32_t* setId);
    void RemoveBlockers(uint32_t setId);
    void QuerySegment(const Coord3f& start, const Coord3f& direction, TArray<void*>* hits);
    void RefreshGraphics();
    void FreeAll();

    // Switches.
    void SetDistanceFade(bool on);
    void SetInstanceLod(bool on);
    void SetAllHidden(bool on);
    void SetShown(bool on);
    void SetDisplayFlag8(bool on);
    void SetPaused(bool on);
    void CycleDisplayFlags();
    uint32_t Flags() const { return m_flags; }
    MapZoneBuildArgs BuildArgs() const;

    // The window (chunks from the map's chunk bounds' origin, ends exclusive).
    struct Window {
        int32_t x0, y0, x1, y1;
        bool operator==(const Window&) const = default;
        bool Empty() const { return x0 >= x1 || y0 >= y1; }
    };
    const Window& GetWindow() const { return m_window; }
    // The slot of chunk (x, y) of the window.
    MapZoneChunk& SlotOf(int32_t x, int32_t y);
    MapZoneChunk& Slot(unsigned index) { return m_chunks[index]; }
    // Statistics over all slots.
    // fading: released instances still fading out; changing: instances of
    // batches fading in or out with distance; faded: of batches faded out.
    struct Stats {
        unsigned batches, instances, drawn, fading, waiting, changing, faded;
    };
    Stats GetStats();
    uint64_t PopulatedCount() const { return m_populated; }

private:
    void ReleaseChunk(MapZoneChunk& slot, bool reset);
    void Activate(int32_t x, int32_t y);
    void ReleaseTouched(const MapRect& bounds);
    void UpdateChunk(MapZoneChunk& slot, float t);
    void UpdateChunkDistance(MapZoneChunk& slot, const Coord3f& camera, bool lod, bool fade);
    template <class F>
    void ForEachBatch(F&& f);
    static void PopulateJob(JmJob* job);
    void RunPopulate(MapZonePopulateParams& params);
    // On the map's thread, the job of these parameters done: its batches
    // go into its slot.
    void TakeBuilt(MapZonePopulateParams& params);
    void BuildBatches(MapZonePopulateParams& params, uint32_t token, bool withBlockers);

    MapZonePopulateParams m_params[MAP_ZONE_JOBS];
    MapZoneChunk* m_chunks = nullptr;
    MapZoneContext* m_context = nullptr;
    Window m_window{0, 0, 0, 0};
    Window m_bounds{0, 0, 0, 0};
    int32_t m_ringOrigin[2] = {0, 0};
    int32_t m_ringOffset[2] = {0, 0};
    Coord3f m_lastCamera = {0, 0, 0};
    uint32_t m_flags = FLAG_SHOWN;
    MapRect m_mapRect{};
    // Blockers: polygons by id, sets of polygon ids by set id.
    IBroadphase* m_blockerBroadphase = nullptr;
    TDictionary<uint32_t, TArray<Coord2f>*> m_polygons;
    TDictionary<uint32_t, TArray<uint32_t>*> m_sets;
    uint32_t m_nextSetId = 0;
    uint32_t m_nextPolygonId = 1;
    uint64_t m_populated = 0;
};
