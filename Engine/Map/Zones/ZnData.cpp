/*
 * Turns the zone definition records of a map chunk into layers and models that placement code can
 * query, with one built-in definition standing in for unknown tokens. BuildGeneric must run before
 * any load, because it supplies the name pool and context that loading uses. LoadAll then hands
 * the records to Load, which builds the layers, their models and an optional page table. Names
 * pass through the shared pool, so equal names become equal pointers. Definitions own their layers
 * and page tables until Clear or the destructor frees them.
 */
#include "Engine/Map/Zones/ZnData.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Zones/ZnPrefs.h"
#include "Engine/Map/Zones/ZnZone.h"
#include "Services/Random/RandomGenerators.h"

namespace {

// Scales a layer's fade distances by density level: with the default fade end of 7500, level 0
// gives 6375 and level 3 gives 15000.
constexpr float DENSITY_SCALE[MAP_ZONE_DENSITY_LEVELS] = {0.85f, 1.0f, 1.5f, 2.0f};

int LevelIndex(int level) { return level < 0 ? 0 : level >= MAP_ZONE_DENSITY_LEVELS ? MAP_ZONE_DENSITY_LEVELS - 1 : level; }

// File bit -> kept bit.
constexpr uint32_t MODEL_FLAG_TABLE[][2] = {
    {0x1, 0x1},           {0x2, 0x2},         {0x200000, 0x4},     {0x4, 0x8},       {0x8, 0x10},
    {0x20000, 0x20},      {0x10, 0x40},       {0x20, 0x80},        {0x200, 0x100},   {0x400000, 0x200},
    {0x80, 0x400},        {0x100, 0x800},     {0x400, 0x2000},     {0x800, 0x4000},  {0x1000, 0x8000},
    {0x2000, 0x10000},    {0x10000, 0x80000}, {0x40000, 0x1000},   {0x80000, 0x20000}, {0x100000, 0x40000},
    {0x800000, 0x100000},
};


}  // namespace

// The level is the ground-cover setting itself (map preference 10), which
// the map's level-of-detail preference sets.
int ZoneDensityLevelGet() {
    const uint32_t setting = ZonePrefGet();
    // The comparison happens while the value is still unsigned, so a huge stored setting clamps to
    // 3 instead of turning negative in the cast.
    return setting >= MAP_ZONE_DENSITY_LEVELS ? MAP_ZONE_DENSITY_LEVELS - 1 : static_cast<int>(setting);
}

void ZoneDensityLevelSet(int level) { ZonePrefSet(static_cast<uint32_t>(LevelIndex(level))); }

const char16_t* MapZoneNamePool::Get(const char16_t* packed) {
    // A name in a chunk may start at an odd address: it is read through an
    // aligned copy.
    TArray<char16_t> copy;
    for (const char* at = reinterpret_cast<const char*>(packed); at; at += sizeof(char16_t)) {
        char16_t c;
        std::memcpy(&c, at, sizeof(c));
        copy.Add(c);
        if (!c)
            break;
    }
    const char16_t* name = packed ? copy.Data() : nullptr;
    if (!name || !*name)
        return nullptr;
    const uint32_t hash = StrHashI(name);
    // The hash only filters; StrCmpI decides, so different names that share a hash keep separate
    // entries.
    for (const Entry& entry : m_names)
        if (entry.hash == hash && !StrCmpI(entry.name, name))
            return entry.name;
    // The local copy dies on return, so the pool must keep the interned pointer and not name.
    const char16_t* pooled = MapFileNameIntern(name);
    m_names.Add({hash, pooled});
    return pooled;
}

uint32_t MapZoneTranslateModelFlags(uint32_t fileFlags) {
    uint32_t kept = 0;
    // Bits are read from fileFlags and written to kept, so translations never chain: 0x6 gives 0x2
    // | 0x8 = 0xA. A file bit without a pair, such as 0x40, is dropped.
    for (const auto& bit : MODEL_FLAG_TABLE)
        if (fileFlags & bit[0])
            kept |= bit[1];
    return kept;
}

uint32_t MapZoneLayerType(uint8_t fileType, uint8_t tiling) {
    static constexpr uint32_t TABLE[4] = {3, 0, 1, 2};
    // Types past the table read as 0.
    const uint32_t type = fileType < 4 ? TABLE[fileType] : TABLE[0];
    // File type 0 lets the tiling decide: tiled layers become type 0, untiled ones type 2. File
    // types 1, 2 and 3 become 0, 1 and 2 whatever the tiling.
    return type == 3 ? (tiling != 0 ? 0 : 2) : type;
}

MapZoneLayer::MapZoneLayer(const MapZoneLayerParams& layerParams) : params(layerParams), models(9) {}

bool MapZoneLayer::AddModel(const MapZoneLayerModel& model) {
    // The total changes only on success. After a model of 0.6, one of 0.5 would reach 1.1 and is
    // refused, leaving the total at 0.6; the 0.001 of slack absorbs rounding in the file's
    // fractions.
    const float t = total + model.probability;
    // Not a number never loads either.
    if (!(t <= 1.001f))
        return false;
    total = t;
    models.Add(model);
    return true;
}

// Thins tiled cells at low density: a tiling of 4 places 2, 3, 4 and 4 instances at levels 0 to 3,
// a tiling of 3 drops to 2 at level 0 only, and a tiling of 0 or 1 is never reduced.
uint32_t MapZoneLayer::FillCount(int level) const {
    const uint32_t t = params.tiling;
    if (t < 2 || level >= 2)
        return t;
    if (level == 1)
        return t == 4 ? 3 : t;
    return t == 4 ? 2 : t - 1;
}

float MapZoneLayer::FadeBegin(int level) const { return DENSITY_SCALE[LevelIndex(level)] * params.fadeRange[0]; }

float MapZoneLayer::FadeEnd(int level) const { return DENSITY_SCALE[LevelIndex(level)] * params.fadeRange[1]; }

float MapZoneLayer::RandomZOffset(unsigned modelIndex, CRandom& rng) const {
    ASSERTMSG(modelIndex < models.Count(), "index < m_count");
    // One number is drawn even when both offsets are equal, so the generator advances the same for
    // every model. Offsets 51 and 102 with a draw of 0.5 give 76.5, which maps to 36 - 21.6 =
    // 14.4.
    const float u = MapZoneNextUnitExact(rng);
    const float z0 = models[modelIndex].zOffsets[0], z1 = models[modelIndex].zOffsets[1];
    return 36.0f - (z0 + u * (z1 - z0)) / 255.0f * 72.0f;
}

bool MapZoneLayer::SubModelFor(CRandom& rng, MapZoneSubModel* out) const {
    if (!sub.model)
        return false;
    // A draw equal to the probability still counts as a hit. On failure out is left untouched.
    if (MapZoneNextUnitExact(rng) > sub.probability)
        return false;
    *out = sub;
    return true;
}

MapZoneDef::~MapZoneDef() {
    for (MapZoneLayer* layer : layers)
        MemDelete(layer);
    MemDelete(pageTable);
}

MapZoneData::~MapZoneData() { Clear(); }

void MapZoneData::BuildGeneric(MapZoneContext* context, MapZoneNamePool* names) {
    m_context = context;
    m_names = names;
    const MapZoneLayerParams defaults;
    const char16_t* model = names->Get(MAP_ZONE_GENERIC_MODEL);
    for (unsigned i = 0; i < MAP_ZONE_MAX_LAYERS; ++i) {
        auto* layer = MemNew<MapZoneLayer>(MemCategoryGetZoneModels(), defaults);
        // Eight models of 0.125 add up to exactly 1, so AddModel accepts every one.
        for (unsigned m = 0; m < MAP_ZONE_MAX_MODELS; ++m)
            layer->AddModel({model, 0, 0.125f, {0, 0, 0}, {0, 0}});
        m_generic.layers.Add(layer);
    }
    m_generic.token = 0;
}

bool MapZoneData::LoadAll(const PackMapZonesV22& chunk) {
    m_nextToken = 0;
    for (uint32_t i = 0; i < chunk.zoneDefCount; ++i)
        if (!Load(chunk.zoneDefArray[i]))
            return false;
    // Load has raised m_nextToken to the highest token it accepted, so this makes it the first one
    // above them: tokens 3, 9 and 5 give 10. A failed load returns earlier and skips the step.
    m_nextToken += 1;
    return true;
}

void MapZoneData::AddLayerModels(MapZoneLayer* layer, const PackMapZoneLayerDefV22& record, bool* stop) {
    ASSERTMSG(m_context, "m_context");
    uint32_t count = record.modelCount;
    // The coverage byte names 8 models; the rest could never be drawn and
    // would overrun the batch's slots.
    if (!DATA_CHECK_OK(count <= MAP_ZONE_MAX_MODELS, "zon2: a layer lists %u models; the first %u are kept", count,
                       MAP_ZONE_MAX_MODELS))
        count = MAP_ZONE_MAX_MODELS;
    for (uint32_t m = 0; m < count; ++m) {
        const PackMapZoneModelV22& src = record.modelArray[m];
        MapZoneLayerModel model = {m_names->Get(src.filename), MapZoneTranslateModelFlags(src.flags),
                                   src.probability, {src.hslOffset[0], src.hslOffset[1], src.hslOffset[2]},
                                   {src.zOffsets[0], src.zOffsets[1]}};
        // A refused model ends the whole definition's layer loop through stop; the models and
        // layers built so far stay in use.
        if (!layer->AddModel(model)) {
            *stop = true;
            return;
        }
    }
}

bool MapZoneData::Load(const PackMapZoneDefV22& def) {
    const uint32_t token = def.token, layerCount = def.layerDefCount;
    // Refusing a definition returns true, because false would make LoadAll abandon the rest of the
    // chunk.
    if (!DATA_CHECK_OK(layerCount <= MAP_ZONE_MAX_LAYERS, "zon2: definition %08x has %u layers (at most %u); refused",
                       token, layerCount, MAP_ZONE_MAX_LAYERS))
        return true;
    // The first definition with a token wins; replacing it here would leak the one already stored.
    if (!DATA_CHECK_OK(!m_defs.Get(token), "zon2: definition token %08x given twice; refused", token))
        return true;
    auto* zoneDef = MemNew<MapZoneDef>(MemCategoryGetZoneModels());
    zoneDef->token = token;
    if (token > m_nextToken)
        m_nextToken = token;
    zoneDef->layers.SetCount(layerCount);
    // Every slot is nulled first because the loop below can stop early, and both Layer() and the
    // destructor read all slots.
    for (uint32_t l = 0; l < layerCount; ++l)
        zoneDef->layers[l] = nullptr;
    bool stop = false;
    for (uint32_t l = 0; l < layerCount && !stop; ++l) {
        const PackMapZoneLayerDefV22& record = def.layerDefArray[l];
        MapZoneLayerParams params;
        params.material = m_names->Get(record.materialname);
        // The raw tiling byte is enough here, since the type depends only on whether it is zero.
        params.type = MapZoneLayerType(record.type, record.tiling);
        params.height = record.height;
        params.width = record.width;
        params.radiusGround = record.radiusGround;
        params.sortGroup = record.sortGroup;
        // Placement asserts on more than 4 instances a cell: clamp.
        params.tiling = record.tiling;
        if (!DATA_CHECK_OK(record.tiling <= MAP_ZONE_MAX_TILING, "zon2: layer tiling %u clamped to %u",
                           unsigned{record.tiling}, MAP_ZONE_MAX_TILING))
            params.tiling = MAP_ZONE_MAX_TILING;
        // The copied size is that of the destination, so the record's arrays must have the same
        // element type and length; this holds for the other memcpy calls too.
        std::memcpy(params.scaleRange, record.scaleRange, sizeof(params.scaleRange));
        params.probability = record.probability;
        std::memcpy(params.fadeRange, record.fadeRange, sizeof(params.fadeRange));
        std::memcpy(params.rotRange, record.rotRange, sizeof(params.rotRange));
        std::memcpy(params.hslRanges, record.hslRanges, sizeof(params.hslRanges));
        params.instanceScaleJitter = record.instanceScaleJitter;
        params.noise = record.noise;
        const uint32_t flags = record.layerFlags;
        params.layerFlags = flags & MAP_ZONE_LAYER_FLAGS_KEPT;
        (void)DATA_CHECK_OK(flags == params.layerFlags, "zon2: layer flags %08x carry unknown bits; they are dropped", flags);
        auto* layer = MemNew<MapZoneLayer>(MemCategoryGetZoneModels(), params);
        if (const PackMapZoneModelV22* sub = record.subModel) {
            // Sub-model flags are stored untranslated, unlike those of the layer's own models. If
            // the name turns out empty, the whole entry is reset so that no stray probability
            // remains.
            layer->sub = {m_names->Get(sub->filename), sub->flags, sub->probability};
            if (!layer->sub.model)
                layer->sub = {nullptr, 0, 0.0f};
        }
        // The definition takes ownership before the models are added, so deleting the definition
        // also frees a partly filled layer.
        zoneDef->layers[l] = layer;
        AddLayerModels(layer, record, &stop);
    }
    if (def.pageTable) {
        zoneDef->pageTable = MemNew<MapZonePageTable>(MemCategoryGetZoneModels(), token);
        if (!zoneDef->pageTable->Load(*def.pageTable)) {
            // The definition is not in m_defs yet, so it must be deleted here; its destructor
            // frees the layers and the page table.
            MemDelete(zoneDef);
            return false;
        }
    }
    m_defs.Add(token, zoneDef);
    return true;
}

const MapZoneDef* MapZoneData::FindDef(uint32_t token) const {
    MapZoneDef* const* def = m_defs.Get(token);
    // The result is borrowed: a loaded definition dies in Clear, while the generic one lives as
    // long as this object.
    return def ? *def : &m_generic;
}

void MapZoneData::Clear() {
    // The dictionary holds plain pointers, so the definitions are deleted before the entries go.
    // m_nextToken keeps its value until the next LoadAll.
    for (auto& entry : m_defs)
        MemDelete(entry.value);
    m_defs.Clear();
}

void MapZoneData::CollectPageTables(TArray<const MapZonePageTable*>* out) const {
    // The cast only allows iteration; nothing is modified. Pointers are appended to out and stay
    // owned by their definitions, so they must not be used after Clear.
    for (auto& entry : const_cast<TDictionary<uint32_t, MapZoneDef*>&>(m_defs))
        if (entry.value->pageTable)
            out->Add(entry.value->pageTable);
}
