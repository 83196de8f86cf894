/*
 * Turns editable descriptions of layers, definitions, pages and zones into the packed records the
 * map writer takes, and records what the zone module asks of its model hooks. A test fills a
 * ZoneChunk, or takes Meadow's, WriteZoneMap builds it and writes it with environment and terrain
 * into a byte buffer, and LoadMap runs the loader on those bytes. The built records point into the
 * chunk's own vectors and strings, so the chunk must outlive their use and stay unchanged
 * meanwhile. The hook functions share one global recorder, which has to be installed before the
 * module calls them and must live until the hooks are removed.
 */
#pragma once
// Zone chunks for the tests, written with the map writer, and a recording
// stand-in for the model hooks: every model and geometry the zone module
// asks for, with the instance transforms and colours it hands over.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Zones/ZnContext.h"
#include "tests/Engine/Map/MapTestFiles.h"

namespace zntest {

// The vectors models, probabilities and modelFlags run in parallel by index. The models vector
// sets the count, and a missing probability or flag becomes 0: two models with probabilities
// {1.0f} give the second a probability of 0.
struct LayerDesc {
    uint8_t type = 2;
    uint8_t tiling = 1;
    float scale[2] = {1.0f, 1.0f};
    float fade[2] = {3000.0f, 7500.0f};
    float rot[3][2] = {{0, 90}, {0, 90}, {0, 360}};
    float hsl[4][2] = {{0, 0}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}};
    uint32_t flags = 0x8f;
    std::vector<std::u16string> models = {u"Grass/Blade.tmdl2"};
    std::vector<float> probabilities = {1.0f};
    std::vector<uint32_t> modelFlags = {0};
    uint8_t zOffsets[2] = {128, 128};
    std::u16string subModel;  // empty: none
    float subProbability = 0.5f;
    uint32_t subFlags = 0;
};

// One chunk of 32 x 32 coverage bytes, row by row, so column 7 of row 5 is byte 5 * 32 + 7 = 167.
// The count written is the vector's size, so a test can also write a page of the wrong length.
struct PageDesc {
    uint32_t cx, cy;
    uint8_t seed;
    std::vector<uint8_t> bytes;  // 1024 normally
    std::vector<uint32_t> paint;  // the editor's
};

// Zones refer to a definition by token, not by position. Both sides default to 5, so a default
// zone uses the default definition.
struct DefDesc {
    std::u16string fileName;  // the editor's; empty: none
    uint32_t token = 5;
    std::vector<LayerDesc> layers = {LayerDesc()};
    std::vector<PageDesc> pages;
};

// The rectangle is x0, y0, x1, y1 in vertices with the far edges left out: {8, 8, 88, 72} is 80 x
// 64. With encode set, bytes must hold width x height entries, because the encoder is given only
// the dimensions and not the vector's size.
struct ZoneDesc {
    uint32_t rect[4] = {0, 0, 32, 32};
    uint8_t seed = 7;
    uint32_t token = 5;
    std::vector<uint8_t> bytes;  // raw, width x height
    bool encode = false;
    std::vector<PackMapZoneCollideDataV22> collide;
    std::vector<uint16_t> offsets;
    uint16_t broadId = 0;  // 0: its position + 1
    std::vector<std::array<float, 2>> outline;  // the editor's
};

// Owns the records of one 'zon2' chunk.
class ZoneChunk {
public:
    std::vector<DefDesc> defs = {DefDesc()};
    std::vector<ZoneDesc> zones;
    uint16_t maxBroadId = 0;  // 0: zones + 1
    float origin[2] = {0, 0};

    // Rebuilds all records from defs and zones. The returned reference is to a member that the
    // next call overwrites, and names, page bytes and raw zone bytes are borrowed from the
    // descriptions, not copied.
    const PackMapZonesV22& Build() {
        m_models.clear();
        m_layers.clear();
        m_defs.clear();
        m_zones.clear();
        m_runs.clear();
        m_rows.clear();
        m_tables.clear();
        m_pages.clear();
        // Layers keep pointers into m_models and definitions keep pointers into m_layers, so
        // neither vector may reallocate while being filled. A chunk therefore has to stay within
        // 256 models, sub-models included, and 64 layers.
        m_models.reserve(256);
        m_layers.reserve(64);
        // A definition adds at most one page table, so this bound keeps the pageTable pointers
        // valid.
        m_tables.reserve(defs.size());
        // Pages are counted over all definitions first, so that the exact reserve keeps each
        // table's pointer to its first page valid.
        size_t pageCount = 0;
        for (const DefDesc& d : defs)
            pageCount += d.pages.size();
        m_pages.reserve(pageCount);
        for (DefDesc& d : defs) {
            // An index is kept because the element does not exist yet; its address is taken once
            // the layers are pushed. If the first definition has two layers, the second one starts
            // at index 2.
            const size_t firstLayer = m_layers.size();
            for (LayerDesc& l : d.layers) {
                PackMapZoneLayerDefV22 layer = {};
                layer.type = l.type;
                layer.tiling = l.tiling;
                std::memcpy(layer.scaleRange, l.scale, sizeof(l.scale));
                std::memcpy(layer.fadeRange, l.fade, sizeof(l.fade));
                std::memcpy(layer.rotRange, l.rot, sizeof(l.rot));
                std::memcpy(layer.hslRanges, l.hsl, sizeof(l.hsl));
                layer.layerFlags = l.flags;
                const size_t firstModel = m_models.size();
                for (size_t m = 0; m < l.models.size(); ++m) {
                    PackMapZoneModelV22 model = {};
                    model.filename = l.models[m].c_str();
                    model.probability = m < l.probabilities.size() ? l.probabilities[m] : 0.0f;
                    model.flags = m < l.modelFlags.size() ? l.modelFlags[m] : 0;
                    model.zOffsets[0] = l.zOffsets[0];
                    model.zOffsets[1] = l.zOffsets[1];
                    m_models.push_back(model);
                }
                layer.modelCount = static_cast<uint32_t>(l.models.size());
                // Indexing with firstModel is valid only if this layer pushed a model, hence the
                // null for an empty list.
                layer.modelArray = l.models.empty() ? nullptr : &m_models[firstModel];
                // The sub-model is stored right after the layer's own models but is not in
                // modelCount. A first layer with one model and a sub-model has modelCount 1,
                // modelArray at index 0 and subModel at index 1. Its zOffsets stay 0, unlike the
                // 128 the main models get by default.
                if (!l.subModel.empty()) {
                    PackMapZoneModelV22 sub = {};
                    sub.filename = l.subModel.c_str();
                    sub.probability = l.subProbability;
                    sub.flags = l.subFlags;
                    m_models.push_back(sub);
                    layer.subModel = &m_models.back();
                }
                m_layers.push_back(layer);
            }
            PackMapZoneDefV22 def = {};
            def.token = d.token;
            def.defFilename = d.fileName.empty() ? nullptr : d.fileName.c_str();
            def.layerDefCount = static_cast<uint32_t>(d.layers.size());
            def.layerDefArray = d.layers.empty() ? nullptr : &m_layers[firstLayer];
            // Without pages, pageTable stays null from the zeroed record instead of pointing to a
            // table of length 0.
            if (!d.pages.empty()) {
                const size_t firstPage = m_pages.size();
                for (PageDesc& p : d.pages) {
                    PackMapZonePageV10 page = {};
                    page.flagsCount = static_cast<uint32_t>(p.bytes.size());
                    page.flags = p.bytes.data();
                    page.chunkCoord[0] = p.cx;
                    page.chunkCoord[1] = p.cy;
                    page.seed = p.seed;
                    page.paintFlagsCount = static_cast<uint32_t>(p.paint.size());
                    page.paintFlags = p.paint.empty() ? nullptr : p.paint.data();
                    m_pages.push_back(page);
                }
                m_tables.push_back({static_cast<uint32_t>(d.pages.size()), &m_pages[firstPage], 0});
                def.pageTable = &m_tables.back();
            }
            m_defs.push_back(def);
        }
        // Sized before the loop so that no later zone moves the arrays whose data pointers are
        // already stored. Raw zones leave their entries empty.
        m_runs.resize(zones.size());
        m_rows.resize(zones.size());
        for (size_t i = 0; i < zones.size(); ++i) {
            ZoneDesc& z = zones[i];
            PackMapZoneV22 zone = {};
            std::memcpy(zone.vertRect, z.rect, sizeof(z.rect));
            zone.seed = z.seed;
            zone.defToken = z.token;
            if (z.encode) {
                // Fills the runs and the per-row data together; the zone then points at both. A
                // raw zone has encodeDataCount 0.
                MapZoneEncodeRows(z.bytes.data(), z.rect[2] - z.rect[0], z.rect[3] - z.rect[1], &m_runs[i], &m_rows[i]);
                zone.flagsCount = m_runs[i].Count();
                zone.flags = m_runs[i].Data();
                zone.encodeDataCount = m_rows[i].Count();
                zone.encodeData = m_rows[i].Data();
            } else {
                zone.flagsCount = static_cast<uint32_t>(z.bytes.size());
                zone.flags = z.bytes.data();
            }
            zone.collideDataCount = static_cast<uint32_t>(z.collide.size());
            zone.collideData = z.collide.empty() ? nullptr : z.collide.data();
            zone.offsetDataCount = static_cast<uint32_t>(z.offsets.size());
            zone.offsetData = z.offsets.empty() ? nullptr : z.offsets.data();
            // Default ids start at 1, so 0 is free to mean unset in the description.
            zone.broadId = z.broadId ? z.broadId : static_cast<uint16_t>(i + 1);
            zone.verticesCount = static_cast<uint32_t>(z.outline.size());
            // A std::array of two floats has the layout of float[2], which lets the outline be
            // passed without a copy.
            zone.vertices = z.outline.empty() ? nullptr : reinterpret_cast<float(*)[2]>(z.outline.data());
            m_zones.push_back(zone);
        }
        // Has to follow the loop, as it takes the finished zone array with rectangles and broad
        // ids in place.
        MapZoneBuildBroadphase(m_zones.data(), static_cast<unsigned>(m_zones.size()), origin[0], origin[1], &m_broadphase);
        m_root = {};
        m_root.zoneDefCount = static_cast<uint32_t>(m_defs.size());
        m_root.zoneDefArray = m_defs.empty() ? nullptr : m_defs.data();
        m_root.zoneCount = static_cast<uint32_t>(m_zones.size());
        m_root.zoneArray = m_zones.empty() ? nullptr : m_zones.data();
        m_root.broadPhase = {m_broadphase.Count(), m_broadphase.Data()};
        // The default is one above the highest default id: two zones get ids 1 and 2 and a maximum
        // of 3. It does not look at ids set by hand, so a test with larger ones sets maxBroadId
        // too.
        m_root.maxBroadId = maxBroadId ? maxBroadId : static_cast<uint16_t>(zones.size() + 1);
        return m_root;
    }

private:
    // Backing storage for the pointers in m_root and between the records. Copying a built chunk
    // would leave the copy's pointers aimed at the source, so call Build on the copy before using
    // it.
    std::vector<PackMapZoneModelV22> m_models;
    std::vector<PackMapZoneLayerDefV22> m_layers;
    std::vector<PackMapZoneDefV22> m_defs;
    std::vector<PackMapZonePageTableV10> m_tables;
    std::vector<PackMapZonePageV10> m_pages;
    std::vector<PackMapZoneV22> m_zones;
    std::vector<TArray<uint8_t>> m_runs;
    std::vector<TArray<PackMapZoneEncodingDataV22>> m_rows;
    TArray<uint8_t> m_broadphase;
    PackMapZonesV22 m_root{};
};

// Coverage bytes: layer index + 1 in bits 4..7, model in 1..3, tiled in 0.
constexpr uint8_t Byte(unsigned layer, unsigned model, bool tiled) {
    // Byte(1, 0, false) is 2 << 4 = 0x20 and Byte(0, 1, true) is 0x10 | 2 | 1 = 0x13. Adding 1 to
    // the layer keeps 0 free for a vertex with no growth. Layer must be 0 to 14 and model 0 to 7,
    // or the fields overflow.
    return static_cast<uint8_t>((layer + 1) << 4 | model << 1 | (tiled ? 1 : 0));
}

// Two zones over the 4 x 4 chunks of the test map: a raw one of tiled grass
// and an encoded one of single bushes with a sub-model.
inline ZoneChunk Meadow() {
    ZoneChunk chunk;
    LayerDesc& grass = chunk.defs[0].layers[0];
    grass.tiling = 3;
    grass.models = {u"Grass/Blade.tmdl2", u"Grass/Tuft.tmdl2"};
    grass.probabilities = {0.5f, 0.5f};
    grass.hsl[0][1] = 0.2f;
    grass.flags = 0x8f | 0x80;  // coloured instances
    LayerDesc bushes;
    bushes.models = {u"Bush/Round.tmdl2"};
    bushes.subModel = u"Bush/Berries.tmdl2";
    bushes.flags = 0x10;
    chunk.defs[0].layers.push_back(bushes);
    ZoneDesc a;
    a.rect[0] = 8, a.rect[1] = 8, a.rect[2] = 88, a.rect[3] = 72;
    a.bytes.resize(80 * 64);
    // Each third byte is empty and the others pick the model by parity: 0 empty, 1 model 1, 2
    // model 0, 3 empty, 4 model 0, 5 model 1.
    for (size_t i = 0; i < a.bytes.size(); ++i)
        a.bytes[i] = i % 3 ? Byte(0, i % 2, true) : 0;
    ZoneDesc b;
    // Overlaps the first zone in x 40 to 88 and y 60 to 72, so some chunks get instances from
    // both.
    b.rect[0] = 40, b.rect[1] = 60, b.rect[2] = 120, b.rect[3] = 110;
    b.seed = 99;
    b.encode = true;
    b.bytes.assign(80 * 50, 0);
    // One bush in seven bytes leaves runs of six zeros for the encoder. As 80 is not a multiple of
    // 7, the columns shift from row to row.
    for (size_t i = 0; i < b.bytes.size(); i += 7)
        b.bytes[i] = Byte(1, 0, false);
    chunk.zones = {a, b};
    return chunk;
}

// A square map from (0, 0), 6144 units (2 x 2 terrain chunks of hills) unless
// told otherwise, with the zones.
// size: a multiple of 3072 (whole terrain chunks).
inline std::vector<uint8_t> WriteZoneMap(ZoneChunk* zones, bool withZones = true, unsigned project = 0,
                                         float size = 6144) {
    // The zones pointer is read only when withZones is true, so it may be null otherwise.
    CMapWriter writer(1, project);
    envtest::WriteTestEnvironment(&writer);
    writer.WriteParams({{0, 0, size, size}, 0, {}});
    // Terrain vertices are 96 units apart: 6144 / 96 = 64 per side, and a 3072 chunk has 32.
    const auto verts = static_cast<uint32_t>(size / 96);
    maptest::TerrainFixture terrain(verts, verts);
    writer.WriteTerrain(terrain.Chunk());
    if (withZones)
        writer.WriteZones(zones->Build());
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Loads a map file as the client does; null when the load fails.
inline CMap* LoadMap(const std::vector<uint8_t>& bytes) {
    CMapData* loader = MapDataCreate(u"zones.map", MapFileReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size())),
                                     1, maptest::Identity(), nullptr, 0, 0);
    // Update is repeated until it reports the end, which may be success or failure; the state
    // checked below tells which.
    while (!loader->Update(100)) {
    }
    // The map must be taken out before the loader is released.
    CMap* map = loader->GetState() == MAP_DATA_STATE_COMPLETE ? loader->TakeMap() : nullptr;
    loader->Release();
    return map;
}

inline MapZoneContext* Zones(CMap* map) { return static_cast<MapZoneContext*>(map->GetModule(MAP_MODULE_ZONE)); }

// The recording model hooks (one thread: the zone module calls them from
// the thread that advances the map).
struct FakeModel {
    // One record type serves models and geometries, so hooks that accept either handle can use the
    // same cast. A geometry copies the name of its model.
    std::u16string name;
    uint32_t kind;
    unsigned lod;
    bool loaded = true;
    // Release only sets this mark; the record stays readable until the recorder is destroyed.
    bool released = false;
    // Stays -1 until an opacity is set, which tells "never set" from a real 0.
    float opacity = -1.0f;
    unsigned instances = 0;
    std::vector<float> transforms;
    std::vector<uint32_t> colours;
    bool geometry = false;
    // 99 stands for a null variant.
    unsigned variant = 0;
    bool withNormal = false;
    uint32_t materialFlags = 0;
    unsigned materialRebuilds = 0;
    bool traced = false;  // made inside a model-load trace
};

struct FakeHooks {
    std::vector<FakeModel*> models;
    // Copied into each model when it is created, so a later change affects only new models. The
    // switches normalTextures, drawsMany and preloadsReady are read at each call instead.
    bool loadAtOnce = true;
    bool normalTextures = false;
    bool drawsMany = true;
    bool preloadsReady = true;
    // A balance, raised by an add and lowered by a release, so it returns to 0 when they match.
    unsigned preloadsAdded = 0;
    std::vector<std::u16string> animated;  // models that say they are animated
    std::vector<std::array<float, 3>> cameras;  // handed to the device
    int traceDepth = 0;
    // Running totals that do not go down: traces begun, and preloads added while a trace was open.
    unsigned traces = 0, tracedPreloads = 0;
    std::vector<std::pair<uint32_t, uintptr_t>> controls;  // with the camera's x for a camera
    unsigned Live() const {
        unsigned n = 0;
        for (const FakeModel* m : models)
            n += !m->released;
        return n;
    }
    // Every live geometry and model with instances, as sortable tuples.
    std::vector<std::tuple<std::u16string, uint32_t, std::vector<float>, std::vector<uint32_t>>> Drawn() const {
        std::vector<std::tuple<std::u16string, uint32_t, std::vector<float>, std::vector<uint32_t>>> out;
        for (const FakeModel* m : models)
            if (!m->released && m->instances)
                out.emplace_back(m->name, m->kind, m->transforms, m->colours);
        // Sorting removes the order of creation, so two runs that draw the same things compare
        // equal.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Frees released records as well, since a release does not delete them. Remove the hooks
    // before this runs.
    ~FakeHooks() {
        for (FakeModel* m : models)
            delete m;
    }
};
// The hook lambdas capture nothing and reach the recorder through this pointer without checking it
// for null.
inline FakeHooks* g_fake = nullptr;

inline void InstallFakeHooks(FakeHooks* fake) {
    g_fake = fake;
    // Static because MapHooksSet is given its address, and a local table would be gone after the
    // return. The reset below clears what an earlier install left.
    static MapHooks hooks;
    hooks = {};
    hooks.zoneModelCreate = [](const char16_t* name, uint32_t kind, uint32_t, uint32_t, uint32_t, unsigned lod) -> void* {
        auto* m = new FakeModel();
        m->name = name ? name : u"";
        m->kind = kind;
        m->lod = lod;
        m->loaded = g_fake->loadAtOnce;
        m->traced = g_fake->traceDepth > 0;
        g_fake->models.push_back(m);
        return m;
    };
    hooks.zoneModelIsLoaded = [](void* model) { return static_cast<FakeModel*>(model)->loaded; };
    hooks.zoneModelGetInfo = [](void* model, MapZoneModelInfo* info) {
        const std::vector<std::u16string>& animated = g_fake->animated;
        const bool moves =
            std::find(animated.begin(), animated.end(), static_cast<FakeModel*>(model)->name) != animated.end();
        *info = {g_fake->normalTextures ? 2u : 1u, g_fake->normalTextures, moves};
    };
    hooks.zoneModelSetInstances = [](void* model, unsigned count, const float* transforms, const uint32_t* colours,
                                     const char16_t*) {
        auto* m = static_cast<FakeModel*>(model);
        // Each call replaces the previous batch; a count of 0 takes the model out of Drawn.
        m->instances = count;
        m->transforms.assign(transforms, transforms + count * MAP_ZONE_TRANSFORM_FLOATS);
        m->colours.assign(colours, colours + count);
    };
    hooks.zoneGeometryCreate = [](void* model, const MapZoneMaterialVariant* variant, const char16_t*,
                                  uint32_t materialFlags, unsigned count, const float* transforms,
                                  const uint32_t* colours) -> void* {
        // A geometry is a separate handle with its own copy of the instances, so later changes to
        // the model's instances do not reach it.
        auto* g = new FakeModel();
        g->name = static_cast<FakeModel*>(model)->name;
        g->kind = MAP_ZONE_KIND_TILED;
        g->geometry = true;
        g->variant = variant ? variant->index : 99;
        g->materialFlags = materialFlags;
        g->instances = count;
        g->transforms.assign(transforms, transforms + count * MAP_ZONE_TRANSFORM_FLOATS);
        g->colours.assign(colours, colours + count);
        g_fake->models.push_back(g);
        return g;
    };
    hooks.zoneSetOpacity = [](void* handle, float opacity) { static_cast<FakeModel*>(handle)->opacity = opacity; };
    hooks.zoneRelease = [](void* handle) { static_cast<FakeModel*>(handle)->released = true; };
    hooks.zoneModelDrawsMany = [](void*) { return g_fake->drawsMany; };
    hooks.zoneModelTestSegment = [](void* model, const float*, const float*, float* distance) {
        *distance = 1.0f;
        // Models are hit at distance 1 and geometries are missed, though the distance is written
        // in both cases.
        return !static_cast<FakeModel*>(model)->geometry;
    };
    hooks.zoneGeometrySetMaterial = [](void* geometry, const MapZoneMaterialVariant* variant, const char16_t*,
                                       uint32_t materialFlags) {
        auto* g = static_cast<FakeModel*>(geometry);
        g->variant = variant ? variant->index : 99;
        g->materialFlags = materialFlags;
        // Only the material fields change here; instances and transforms stay as created.
        ++g->materialRebuilds;
    };
    hooks.deviceCommandCameraPosition = [](const float position[3]) {
        g_fake->cameras.push_back({position[0], position[1], position[2]});
    };
    hooks.modelLoadTraceBegin = [](const char*, unsigned) {
        // A depth and not a flag, so nested traces count as open until the outermost one ends.
        ++g_fake->traceDepth;
        ++g_fake->traces;
    };
    hooks.modelLoadTraceEnd = [] { --g_fake->traceDepth; };
    hooks.modelPreloadAdd = [](const char16_t*, uint64_t) {
        ++g_fake->preloadsAdded;
        g_fake->tracedPreloads += g_fake->traceDepth > 0;
    };
    hooks.modelPreloadRelease = [](const char16_t*, uint64_t) { --g_fake->preloadsAdded; };
    hooks.modelPreloadIsLoaded = [](const char16_t*, uint64_t) { return g_fake->preloadsReady; };
    hooks.zoneModelControl = [](void*, uint32_t control, uintptr_t value) {
        // For the camera control the value is a pointer to floats, which would mean nothing to a
        // later check, so its x is stored as a whole number: 1536.5 becomes 1536. A null stays 0.
        // Expects x of 0 or more, as the result is unsigned.
        if (control == MAP_ZONE_CONTROL_LOD_CAMERA && value)
            value = static_cast<uintptr_t>(reinterpret_cast<const float*>(value)[0]);
        g_fake->controls.emplace_back(control, value);
    };
    MapHooksSet(&hooks);
}

inline void RemoveFakeHooks() {
    // The table is withdrawn before the recorder pointer is cleared, because the lambdas
    // dereference that pointer.
    MapHooksSet(nullptr);
    g_fake = nullptr;
}

// Advances the map with the camera at (x, y).
inline void Frame(CMap* map, float x, float y, float elapsed = 0.033f) {
    // Up is negative z, so the camera is 500 units above height 0 and looks level along positive
    // x.
    map->Update(elapsed, {x, y, -500}, {x + 10, y, -500}, {0, 0, -1});
}

}  // namespace zntest
