#pragma once
// The Prop map module (id 17): every placed prop of a map, imported from its
// 'prp2' chunk and kept in a broadphase. Once a frame the context re-queries
// around the focus when it moved more than 121 units (or the radius changed
// by as much), activates the props that came into the query and deactivates
// those that left, lets the visible ones animate and fade, and keeps the
// models of deactivated props in a pool for 300 more updates (at most ten
// destroyed per update) before releasing them. Copies merged into instance
// props come out as props of their own when they are asked for by id.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Light/MapBroadphase.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/Prop/PrProp.h"

class IPackFile;

class MapPropContext final : public IMapDensityModule,
                              public IMapPropAudio,
                              public IMapPropModels,
                              private IBpQueryNotify {
public:
    static constexpr float REQUERY_DISTANCE = 121.0f;
    static constexpr float MAX_RADIUS = 15360.0f;
    static constexpr float OUTSIDE_MARGIN = 15360.0f;
    static constexpr float RADIUS_STEP = 3072.0f;
    static constexpr uint32_t POOL_UPDATES = 300;
    static constexpr unsigned POOL_FREES_PER_UPDATE = 10;

    enum : uint32_t {
        FLAG_0 = 0x1,
        FLAG_SHOWN = 0x2,
        FLAG_NO_DISTANCE_CHECKS = 0x4,
        FLAG_FADE_MODE_A = 0x8,
        FLAG_FADE_MODE_B = 0x10,
        FLAG_MODE_20 = 0x20,
        FLAG_MODE_80 = 0x80,
        FLAG_MODE_200 = 0x200,
        FLAG_REQUERY = 0x400,
        FLAG_MODE_800 = 0x800,
        FLAG_DEBUG_COLOURS = 0x1000,
        FLAG_NO_POOLING = 0x2000,
    };

    explicit MapPropContext(CMap* map);
    ~MapPropContext() override;

    // IMapModule, IMapDensityModule, IMapPropAudio.
    bool IsReady() override { return false; }
    void PrepareFrame(const MapViewRecord& view) override;
    void PrepareQuery(const MapViewRecord& view, const MapViewRecord& second) override;
    void RefreshSettings() override { ReloadAll(); }
    void SetDensity(unsigned density) override { SetViewDistanceSteps(density); }
    bool SetPropAudioScript(uint64_t propId, const char16_t* script) override;
    // The debug overlay's view: the file and transform of every prop (each
    // copy of an instance prop) whose box overlaps the rect.
    void ListPlacedModels(const float rect[4], TArray<MapPlacedModel>* out) override;

    // The frame step: re-query, animate, count the pool down.
    void Update(float timeStep, const Coord3f& focus, const MapRect& mapRect, float radius, uint32_t value);

    unsigned GetPropCount() const { return m_propCount; }
    // Every prop in the order it was made (null gives the first).
    PrProp* GetNextProp(const PrProp* previous) const;
    // A prop by id; an id merged into an instance prop is unpacked first.
    PrProp* FindProp(uint64_t guid);
    // The model a prop shows now (null while it has none): the decals put
    // themselves on it at once, so it is lent, not held.
    void* AcquirePropModel(uint64_t guid) override;
    void ReleasePropModel(void*) override {}
    // The instance prop holding a merged id (0: none).
    uint64_t GetInstanceGuid(uint64_t sourceGuid) const;
    // Appends the props whose broadphase boxes overlap the rect, clamped
    // into the map rect.
    void QueryRect(const BpRect& rect, TArray<PrProp*>* out);
    bool IsShown() const { return (m_flags & FLAG_SHOWN) != 0; }
    // For every prop: ifTrue when the predicate holds, else ifFalse (may be null).
    void ForEachProp(bool (*predicate)(PrProp*, void*), void (*ifTrue)(PrProp*, void*),
                     void (*ifFalse)(PrProp*, void*), void* user);

    // The last visible prop in query order whose model the segment hits
    // (the hit tests narrow distance); with bit 0 of options it also takes
    // its settings again.
    PrProp* Pick(const Coord3f& start, const Coord3f& end, float* distance, uint32_t options);
    // On: every visible prop's model tinted by its level of detail; off: the
    // tint back to (0, 0, 0, 1).
    void SetDebugColours(bool on);
    // Writes every visible prop's animation and its model's sequences to a
    // text file (nothing when it cannot be made).
    void DumpModelSequences(const char16_t* path = u"PropModelSeq.txt");
    void SetFlag0(bool on);
    // On: the visible props' models choose their level of detail again; off:
    // level of detail 0 (through a scale of 0).
    void SetLodUpdates(bool on);
    // Off: every pooled model is released at once and later ones too.
    void SetModelPooling(bool on);
    void CycleFadeMode();
    void ReplayAnimations();
    void SetViewDistanceSteps(unsigned steps) { m_maxRadius = static_cast<float>(steps) * RADIUS_STEP; }
    void SetFadeMode(bool on);
    void SetShown(bool shown);
    void ApplyPerPropMode();
    void ToggleMode200();
    void ReloadAll();

    // The props' tags of the map's 'ptag' chunk: per key the GUIDs of its
    // tag records and its prop ids, in the chunk's order.
    struct TagKey {
        uint32_t key;
        uint32_t firstGuid, guidCount;
        uint32_t firstId, idCount;
    };
    unsigned GetTagKeyCount() const { return m_tagKeys.Count(); }
    const TagKey& GetTagKey(unsigned index) const { return m_tagKeys[index]; }
    const Guid& GetTagGuid(uint32_t at) const { return m_tagGuids[at]; }
    uint64_t GetTaggedPropId(uint32_t at) const { return m_taggedIds[at]; }
    // Reads the chunk (false without one); a key past the limits is dropped
    // with a log line.
    bool ImportTags(IPackFile* pack);

    // The mode byte the flags give props.
    unsigned ComputePropMode() const;
    // A model for a prop (the model system's), its level of detail chosen
    // for the last focus.
    void* LoadModel(PrProp* prop, MapPropModelDesc& desc);
    // A released model waits in the pool for POOL_UPDATES updates, hidden.
    void PoolModel(PrProp* prop, void* model);

    // Reads the map's 'prp2' chunk (false when it has none). Records that
    // repeat an id, name a broadphase id another prop has, or carry
    // transforms and source ids of different counts are left out with a
    // log line.
    bool Import(IPackFile* pack);
    void CreateEmptyBroadphase();

    CMap* GetMap() const { return m_map; }
    const Coord3f& GetLastFocus() const { return m_lastFocus; }
    const BpRect& GetQueryRect() const { return m_queryRect; }
    float GetMaxRadius() const { return m_maxRadius; }
    uint32_t GetContextFlags() const { return m_flags; }
    const TArray<PrProp*>& GetVisibleProps() const { return m_visibleProps; }
    const TArray<PrProp*>& GetUnpackedProps() const { return m_unpackedProps; }
    unsigned GetActiveCount() const;
    unsigned GetPooledCount() const;
    unsigned GetQueryCount() const { return m_queries; }
    unsigned GetModelsFreed() const { return m_modelsFreed; }
    const uint64_t* FindAnimation(uint64_t guid) const { return m_animByGuid.Get(guid); }
    CMapBroadphase& GetBroadphase() { return m_broadphase; }
    uint32_t GetNextBroadId() const { return m_nextBroadId; }

private:
    struct PooledModel {
        void* model;
        uint32_t framesLeft;
    };
    using PoolList = TArray<PooledModel>;

    void BpEnter(uint32_t id) override;
    void BpLeave(uint32_t id) override;
    PrProp* PropAt(uint32_t id) const { return static_cast<PrProp*>(m_broadphase.GetItem(id)); }
    void ApplyMode();
    void FreeAllPooled();
    void StepFreeTable();
    // Registers a prop made by the import or unpacking.
    void AddToList(PrProp* prop);
    // Places an imported prop at its broadphase id; false (logged) when the
    // id is taken or out of range.
    bool Register(PrProp* prop, uint16_t broadId, const char* kind);
    void DestroyAll();

    CMap* m_map;
    uint32_t m_flags = FLAG_SHOWN;
    uint32_t m_lastValue = 0;
    unsigned m_propCount = 0;
    TDictionary<uint64_t, uint64_t> m_animByGuid;
    // Looked up for every prop a map holds: the one-multiply hash.
    TDictionary<uint64_t, PrProp*, THashKeyFast<uint64_t>> m_propsByGuid;
    TArray<PrProp*> m_props;
    TDictionary<uint64_t, uint64_t, THashKeyFast<uint64_t>> m_instanceByOrigGuid;
    TArray<PrProp*> m_unpackedProps;
    TArray<TagKey> m_tagKeys;
    TArray<Guid> m_tagGuids;
    TArray<uint64_t> m_taggedIds;
    TDictionary<uint32_t, PoolList*> m_freeTable;
    float m_maxRadius = MAX_RADIUS;
    Coord3f m_lastFocus = {11.11f, 11.11f, 11.11f};
    BpRect m_queryRect = {0, 0, 0, 0};
    float m_lastRadius = 0.0f;
    float m_requeryDistance = REQUERY_DISTANCE;
    CMapBroadphase m_broadphase;
    uint32_t m_nextBroadId = 1;
    TArray<uint32_t> m_ids;
    TArray<PrProp*> m_visibleProps;
    unsigned m_queries = 0;
    unsigned m_modelsFreed = 0;
};

// The module's create callback: the context with the props of the pack's
// 'prp2' chunk; without a pack or a readable chunk an empty context.
IMapModule* PropModuleCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);

// The strip flag (MapStripState, MapModule.h) that merges the bucketed
// props into instance props.
inline constexpr uint32_t MAP_STRIP_MERGE_BUCKETS = 0x1;
// The id a strip's remap table gives a prop id.
uint64_t MapStripRemapGuid(const MapStripState& state, uint64_t guid);
// The prop chunk's client form: the tool props' grouped props dropped and,
// when merging, the props of each bucket made one instance prop; the
// editor-only arrays are left out (false for map type 2).
bool PropStripChunkState(MapStripState& state, IPackFile* source, IPackFile* destination);
// The registry's form: a bare copy record (its map type), no merging.
bool PropStripChunk(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
