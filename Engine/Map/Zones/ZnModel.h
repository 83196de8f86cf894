#pragma once
// Ground-cover model batches: the placements of one layer of one zone (or
// painted page) in one chunk, grouped by model (up to 8 a layer). A batch
// turns each group into per-instance transforms and colours, asks for the
// model through the map's hooks and, once the model has loaded, draws the
// group: single placements as model instances, tiled placements as one
// instanced geometry with a ground-cover material. Batches fade in when
// made, fade with distance and hand their instances to their chunk's
// freeing list when the chunk leaves the window.
//
// Batches are built on population workers, which touch only their own batch
// and, under the manager's lock, the pending requests; everything that
// calls the hooks runs on the thread that advances the map.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Map/Zones/ZnData.h"
#include "Engine/Map/Zones/ZnPlacement.h"

class CMap;
class CRandom;
class MapZoneModel;

// Batch kinds as the model code knows them.
constexpr uint32_t MAP_ZONE_KIND_SINGLE = 13;
constexpr uint32_t MAP_ZONE_KIND_TILED = 6;
constexpr uint32_t MAP_ZONE_LOAD_SYNCHRONOUS = 0x4000;
// Colour of placements that ask for the fixed grey, and of models without textures.
constexpr uint32_t MAP_ZONE_GREY = 0x7f7f7f7f;
constexpr uint32_t MAP_ZONE_NO_TEXTURE = 0xff00ffff;
// Floats per instance transform (3 x 4).
constexpr unsigned MAP_ZONE_TRANSFORM_FLOATS = 12;
// The switches a batch passes to what it draws (the hooks' zoneModelControl).
enum MapZoneControl : uint32_t {
    MAP_ZONE_CONTROL_LOD_CAMERA = 1,  // value: const float[3] camera, or 0 to reset the level of detail
    MAP_ZONE_CONTROL_SWITCH = 2,      // value: 0 or 1, the display switch of the model instances
    MAP_ZONE_CONTROL_PAUSED = 3,      // value: 0 or 1
    MAP_ZONE_CONTROL_REFRESH = 4,     // value: the level of detail to rebuild the graphics at
};

// What a loaded model says of itself.
struct MapZoneModelInfo {
    unsigned textureCount;  // 0..4, diffuse first
    bool hasNormalTexture;  // a second texture is there
    bool animated;
};

// The built-in ground-cover materials: shader token streams of the
// project's own, one set per variant.
struct MapZoneMaterialVariant {
    unsigned index;
    unsigned textureCount;
    uint32_t materialFlags;
    const uint32_t* vertexShader;
    unsigned vertexWords;
    const uint32_t* pixelShader;
    unsigned pixelWords;
};
// Variant index from its bits; a combination without a material (4, 5, 10..15)
// logs "Ground cover: bad material usage ..." and gives 0.
unsigned MapZoneGroundCoverVariantIndex(bool normal, bool animated, bool interaction, bool noAlpha);
// The variant for a map of the project (project 1 has its own normal-mapped set).
const MapZoneMaterialVariant& MapZoneGroundCoverVariant(unsigned index, unsigned project);

// An instance that fades out after its batch was released.
struct MapZoneFreeing {
    void* handle;
    float smoothTime, value, target, velocity;
};

// A blocker: a polygon of 2D points inside which nothing grows.
struct MapZoneBlocker {
    const Coord2f* points;
    unsigned count;
};
bool MapZonePointInPolygon(const MapZoneBlocker& polygon, float x, float y);

// One model request of a batch.
struct MapZoneModelLoad {
    MapZoneModel* batch;
    const char16_t* name;
    uint32_t kind;
    uint32_t loadFlags;
    uint32_t createFlags1, createFlags2;
    unsigned count;
    TArray<float> transforms;
    TArray<uint32_t> colours;
    uint8_t instanceId;  // the model slot 0..7 of the batch
    uint32_t state;      // 1 while loading
    void* model;
};

// What the population gives every batch it builds.
struct MapZoneBuildArgs {
    bool shown;             // the chunk manager's shown switch
    uint32_t createFlags1;  // from the display switches
    uint32_t createFlags2;
    const MapZoneBlocker* blockers;
    unsigned blockerCount;
};

class MapZoneModelMgr;

// Models created inside the scope are traced to its source location by the
// model system (through the map's hooks).
class MapZoneLoadTrace {
public:
    MapZoneLoadTrace(const char* file, unsigned line);
    ~MapZoneLoadTrace();
    MapZoneLoadTrace(const MapZoneLoadTrace&) = delete;
    MapZoneLoadTrace& operator=(const MapZoneLoadTrace&) = delete;
};

class MapZoneModel {
public:
    // State bits.
    static constexpr uint8_t FADING_OUT = 0x1;
    static constexpr uint8_t FADING_IN = 0x2;
    static constexpr uint8_t FADE_HIDDEN = 0x8;
    static constexpr uint8_t KEEP_INSTANCES = 0x10;
    static constexpr uint8_t PAUSED = 0x20;
    static constexpr uint8_t HIDDEN = 0x40;

    explicit MapZoneModel(MapZoneModelMgr* manager) : m_manager(manager) {}
    virtual ~MapZoneModel();
    MapZoneModel(const MapZoneModel&) = delete;
    MapZoneModel& operator=(const MapZoneModel&) = delete;

    virtual unsigned InstanceCount() const { return 0; }
    // Models (single) or geometries (tiled) that draw.
    virtual unsigned DrawnCount() const { return 0; }
    void StepFade(float t);
    virtual void SetModelSwitch(bool on) { (void)on; }
    void Activate(bool fade);
    // Hands every drawn handle to the list (opacity as last applied) and forgets it.
    virtual void ReleaseInstances(TArray<MapZoneFreeing>* list) { (void)list; }
    // Single batches: each instance's segment test; hits are appended.
    virtual void TestSegment(const Coord3f& start, const Coord3f& direction, TArray<void*>* hits) {
        (void)start, (void)direction, (void)hits;
    }
    void Show(bool on, bool fade);
    virtual void SetDistance(const Coord3f& camera, float d, float delta, bool lod);
    virtual void RefreshGraphics(unsigned detail) { (void)detail; }
    void SetPaused(bool on);
    void SetHidden(bool on);
    // Groups the layer's run of the sorted placements by model and makes
    // one request per group that blockers leave non-empty.
    void Build(const MapZoneData& data, const MapZoneLayerSetup& setup, const TArray<MapZonePlacement>& placements,
               CRandom& rng, const MapZoneBuildArgs& args);
    // A requested model has loaded (main thread).
    virtual void OnInstanceReady(MapZoneModelLoad* request, void* model) = 0;
    // Passes the opacity (0 while hidden) to what draws.
    virtual void Apply() = 0;

    float Opacity() const { return m_opacity; }
    uint8_t State() const { return m_state; }
    uint16_t SetupFlags() const { return m_setupFlags; }
    uint8_t LayerIndex() const { return m_layerIndex; }
    uint32_t Token() const { return m_token; }
    unsigned RequestCount() const { return m_requests.Count(); }
    float FadeEndSq() const { return m_fadeEndSq; }
    // Drops the request from the list; false when it is not listed.
    bool TakeRequest(MapZoneModelLoad* request);

protected:
    float EffectiveOpacity() const;
    // Hands a switch to every model instance or geometry of the batch.
    virtual void Pass(uint32_t control, uintptr_t value) { (void)control, (void)value; }

    MapZoneModelMgr* m_manager;
    CCriticalSection m_lock;
    const char16_t* m_material = nullptr;
    float m_fadeEndSq = 7500.0f * 7500.0f;
    float m_fadeInSq = 1600.0f * 1600.0f;
    float m_opacity = 0.0f;
    uint32_t m_token = 0;
    uint16_t m_setupFlags = 0;
    uint8_t m_state = 0;
    uint8_t m_layerIndex = 0;
    TArray<MapZoneModelLoad*> m_requests{64};
    // Colour ranges of the layer, for the instance colours.
    const MapZoneLayer* m_layer = nullptr;
};

class MapZoneModelSingle final : public MapZoneModel {
public:
    using MapZoneModel::MapZoneModel;
    ~MapZoneModelSingle() override;
    unsigned InstanceCount() const override;
    unsigned DrawnCount() const override;
    void SetModelSwitch(bool on) override;
    void ReleaseInstances(TArray<MapZoneFreeing>* list) override;
    void TestSegment(const Coord3f& start, const Coord3f& direction, TArray<void*>* hits) override;
    void SetDistance(const Coord3f& camera, float d, float delta, bool lod) override;
    void RefreshGraphics(unsigned detail) override;
    void OnInstanceReady(MapZoneModelLoad* request, void* model) override;
    void Apply() override;
    // The transforms and colours a slot kept (setup flag 0x8).
    const TArray<float>& KeptTransforms(unsigned slot) const { return m_kept[slot].transforms; }

private:
    void Pass(uint32_t control, uintptr_t value) override;
    template <class F>
    void ForEachModel(F&& f) {
        for (TArray<void*>& list : m_lists)
            for (void* model : list)
                f(model);
    }

    struct Kept {
        TArray<float> transforms;
        TArray<uint32_t> colours;
    };
    // Per model slot: the model instances of the group (one when a model
    // draws all of them itself) and the instances they draw.
    TArray<void*> m_lists[MAP_ZONE_MAX_MODELS];
    unsigned m_counts[MAP_ZONE_MAX_MODELS] = {};
    Kept m_kept[MAP_ZONE_MAX_MODELS];
};

class MapZoneModelTiled final : public MapZoneModel {
public:
    MapZoneModelTiled(MapZoneModelMgr* manager, unsigned project) : MapZoneModel(manager), m_project(project) {}
    ~MapZoneModelTiled() override;
    unsigned InstanceCount() const override;
    unsigned DrawnCount() const override;
    void ReleaseInstances(TArray<MapZoneFreeing>* list) override;
    void OnInstanceReady(MapZoneModelLoad* request, void* model) override;
    void Apply() override;
    void RefreshGraphics(unsigned detail) override;
    void SetDistance(const Coord3f& camera, float d, float delta, bool lod) override;
    // Animated models bend with the morph region while the chunk lies
    // within 1.4 times its radius (d: the chunk's squared distance); on a
    // change every geometry gets its material made again.
    void UpdateInteraction(float d);
    // The variant the geometry of a model of this batch gets.
    unsigned VariantFor(const MapZoneModelInfo& info) const;
    bool InteractionActive() const { return (m_tiledFlags & TILED_INTERACTION) != 0; }
    // Model slots drawn with the interaction material.
    uint8_t InteractionMask() const { return m_interactionMask; }

private:
    static constexpr uint8_t TILED_ANIMATED = 0x1;
    static constexpr uint8_t TILED_INTERACTION = 0x2;

    void Pass(uint32_t control, uintptr_t value) override;
    // The material creation flags of the model in a slot.
    uint32_t MaterialFlags(unsigned slot) const;
    // Marks the slot drawn with the interaction material or not, from its
    // model and the batch's state.
    void UpdateMask(unsigned slot);

    unsigned m_project;
    void* m_geometries[MAP_ZONE_MAX_MODELS] = {};
    void* m_sources[MAP_ZONE_MAX_MODELS] = {};
    unsigned m_counts[MAP_ZONE_MAX_MODELS] = {};
    MapZoneModelInfo m_infos[MAP_ZONE_MAX_MODELS] = {};
    uint8_t m_interactionMask = 0;
    uint8_t m_tiledFlags = 0;
};

// Made in place of a tiled batch while tiled layers are disabled.
class MapZoneModelEmpty final : public MapZoneModel {
public:
    using MapZoneModel::MapZoneModel;
    void OnInstanceReady(MapZoneModelLoad* request, void* model) override;
    void Apply() override {}
};

class MapZoneModelMgr {
public:
    static constexpr uint32_t FLAG_TILED_DISABLED = 0x1;
    static constexpr uint32_t FLAG_PROJECT_1 = 0x2;

    MapZoneModelMgr() = default;
    ~MapZoneModelMgr();
    MapZoneModelMgr(const MapZoneModelMgr&) = delete;
    MapZoneModelMgr& operator=(const MapZoneModelMgr&) = delete;

    void Init(CMap* map);
    MapZoneNamePool& Names() { return m_names; }
    const char16_t* GetModelName(const char16_t* name) { return m_names.Get(name); }
    void SetTiledDisabled(bool on);
    uint32_t Flags() const { return m_flags; }

    // On a population worker: the batch kind the setup asks for, built.
    MapZoneModel* CreateBatch(const MapZoneData& data, const MapZoneLayerSetup& setup,
                              const TArray<MapZonePlacement>& placements, CRandom& rng, const MapZoneBuildArgs& args);
    // Worker side of Build: a new request listed as pending.
    MapZoneModelLoad* AddRequest(MapZoneModel* batch);
    // Main thread: makes the models of new requests, then hands the loaded
    // ones to their batches.
    void StartLoads();
    void PollLoads();
    // A batch that goes cancels its requests.
    void CancelRequests(MapZoneModel* batch);
    unsigned PendingCount();

    // Preloads of the model files of placements.
    TArray<MapZonePlacement>& PreloadList() { return m_preloads; }
    void StartPreloads();
    float GetPreloadProgress() const;
    void ReleasePreloads();

    void* CreateZoneModel(const MapZoneModelLoad& request);
    unsigned ModelLod() const;

private:
    void FinishRequest(MapZoneModelLoad* request);

    CCriticalSection m_lock;
    CMap* m_map = nullptr;
    uint32_t m_flags = 0;
    MapZoneNamePool m_names;
    TArray<MapZoneModelLoad*> m_pending{64};
    TArray<MapZonePlacement> m_preloads{6};
};
