#pragma once
// Zone definitions: what grows in a zone. A definition has up to 15 layers,
// each with its placement parameters and up to 8 candidate models; the
// coverage byte of a zone vertex names a layer and a model (ZnZone.h). The
// definitions of a map are built from its 'zon2' chunk; a token that no
// definition has is covered by the generic definition, whose every layer and
// model exist.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/Format/MapFormatZones.h"

#include "Services/Random/RandomGenerators.h"

class MapZoneContext;
class MapZonePageTable;

constexpr unsigned MAP_ZONE_MAX_LAYERS = 15;
constexpr unsigned MAP_ZONE_MAX_MODELS = 8;
// The most instances a tiled coverage byte places in its vertex cell.
constexpr unsigned MAP_ZONE_MAX_TILING = 4;
// The layer flag bits a file may carry (0..9).
constexpr uint32_t MAP_ZONE_LAYER_FLAGS_KEPT = 0x3ff;
// The model a generic layer offers in every slot.
inline constexpr char16_t MAP_ZONE_GENERIC_MODEL[] = u"Temp/GenericModel.tmdl2";

// The process-wide ground-cover density level (0..3, initially 2): the
// ground-cover setting (ZnPrefs.h) as every placement reads it. Values
// outside 0..3 are clamped: the level indexes four-entry tables.
int ZoneDensityLevelGet();
void ZoneDensityLevelSet(int level);
constexpr int MAP_ZONE_DENSITY_LEVELS = 4;

// The unit numbers of placement: next x 4.6566126e-10 (just below 1) and
// next x 2^-31 (exact).
inline float MapZoneNextUnit(CRandom& rng) { return static_cast<float>(rng.Next()) * 4.6566126e-10f; }
inline float MapZoneNextUnitExact(CRandom& rng) { return static_cast<float>(rng.Next()) * (1.0f / 2147483648.0f); }

// Case-insensitive pool of model file names: one pointer per distinct name,
// so placements compare and sort models by pointer.
class MapZoneNamePool {
public:
    MapZoneNamePool() = default;
    MapZoneNamePool(const MapZoneNamePool&) = delete;
    MapZoneNamePool& operator=(const MapZoneNamePool&) = delete;
    // Null and empty names give null.
    const char16_t* Get(const char16_t* name);
    unsigned Count() const { return m_names.Count(); }

private:
    struct Entry {
        uint32_t hash;
        const char16_t* name;
    };
    TArray<Entry> m_names;
};

struct MapZoneLayerParams {
    const char16_t* material = nullptr;  // pooled, or null
    uint32_t type = 2;                   // 0..2; 1 asks tiled models for the normal-mapped material
    uint8_t height = 6, width = 6, radiusGround = 2, sortGroup = 1;
    uint8_t tiling = 1;  // 0..4
    float scaleRange[2] = {1.0f, 1.0f};
    float probability = 1.0f;
    float fadeRange[2] = {3000.0f, 7500.0f};
    float rotRange[3][2] = {{0.0f, 90.0f}, {0.0f, 90.0f}, {0.0f, 360.0f}};
    float hslRanges[4][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    float instanceScaleJitter = 500.0f;
    uint32_t noise = 0;
    uint32_t layerFlags = 0x8f;
};

struct MapZoneLayerModel {
    const char16_t* model;  // pooled
    uint32_t flags;         // translated (MapZoneTranslateModelFlags)
    float probability;
    float hslOffset[3];
    uint8_t zOffsets[2];
};

struct MapZoneSubModel {
    const char16_t* model;  // pooled, null for none
    uint32_t flags;         // as stored in the file
    float probability;
};

// The file's model flag bits to the bits the client keeps.
uint32_t MapZoneTranslateModelFlags(uint32_t fileFlags);
// The file's layer type byte to the client's layer type.
uint32_t MapZoneLayerType(uint8_t fileType, uint8_t tiling);

class MapZoneLayer {
public:
    explicit MapZoneLayer(const MapZoneLayerParams& params);

    // False (nothing added) when the layer's probabilities would pass 1.001.
    bool AddModel(const MapZoneLayerModel& model);
    // Instances a tiled byte may place at a density level.
    uint32_t FillCount(int level) const;
    float FadeBegin(int level) const;
    float FadeEnd(int level) const;
    // One unit number: +36 at zOffset 0 to -36 at 255, between the model's pair.
    float RandomZOffset(unsigned modelIndex, CRandom& rng) const;
    // The sub-model when the layer has one and the draw falls under its
    // probability; no number is drawn without one.
    bool SubModelFor(CRandom& rng, MapZoneSubModel* out) const;

    MapZoneLayerParams params;
    TArray<MapZoneLayerModel> models;
    MapZoneSubModel sub = {nullptr, 0, 0.0f};
    float total = 0.0f;
};

struct MapZoneDef {
    MapZoneDef() = default;
    ~MapZoneDef();
    MapZoneDef(const MapZoneDef&) = delete;
    MapZoneDef& operator=(const MapZoneDef&) = delete;

    // Null for a layer slot past the count or left empty by a failed load.
    const MapZoneLayer* Layer(unsigned index) const {
        return index < layers.Count() ? layers[index] : nullptr;
    }
    unsigned LayerCount() const { return layers.Count(); }

    uint32_t token = 0;
    TArray<MapZoneLayer*> layers;
    MapZonePageTable* pageTable = nullptr;
};

class MapZoneData {
public:
    MapZoneData() = default;
    ~MapZoneData();
    MapZoneData(const MapZoneData&) = delete;
    MapZoneData& operator=(const MapZoneData&) = delete;

    // Once, by the zone context: the generic definition (15 layers of 8
    // generic models, token 0).
    void BuildGeneric(MapZoneContext* context, MapZoneNamePool* names);
    // Every definition of the chunk in file order; false when one fails.
    bool LoadAll(const PackMapZonesV22& chunk);
    // One definition. A definition with more than 15 layers is refused
    // (logged; the chunk goes on without it); false only when its pages fail.
    bool Load(const PackMapZoneDefV22& def);
    // The definition with the token, else the generic one; never null.
    const MapZoneDef* FindDef(uint32_t token) const;
    const MapZoneDef& Generic() const { return m_generic; }
    // Destroys the loaded definitions; the generic one stays.
    void Clear();
    void CollectPageTables(TArray<const MapZonePageTable*>* out) const;
    uint32_t NextToken() const { return m_nextToken; }
    unsigned DefCount() const { return m_defs.Count(); }
    MapZoneContext* Context() const { return m_context; }

private:
    void AddLayerModels(MapZoneLayer* layer, const PackMapZoneLayerDefV22& record, bool* stop);

    MapZoneDef m_generic;
    uint32_t m_nextToken = 0;
    MapZoneContext* m_context = nullptr;
    MapZoneNamePool* m_names = nullptr;
    TDictionary<uint32_t, MapZoneDef*> m_defs;
};
