/*
 * Packs map chunks into files and encodes the bulkier data those chunks carry. The typed
 * CMapWriter methods each tie one record type to its chunk code, version and schema, and pass
 * through WriteChunk into the single pack the writer owns. WriteToBuffer turns that pack into
 * bytes, so it belongs after the last chunk. The free functions need no writer: two build a pack
 * with one chunk and release it, while the others fill byte arrays with run-length rows, a
 * serialized broadphase or a shadow tile.
 */
#include "Engine/Map/Format/MapWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Map/Format/MapFormatEnv.h"
#include "Services/Broadphase/Broadphase.h"
#include "Services/Compress/CmpApi.h"

CMapWriter::CMapWriter(unsigned mapType, unsigned project)
    : m_pack(PackFileCreateEmpty(MapFileType(mapType, project))) {}

// Gives back the pack made by the constructor. A copied writer would release it twice, so the
// class has to stay non-copyable.
CMapWriter::~CMapWriter() { m_pack->Release(); }

// The data is untyped here, so the compiler can't check that code, version and schema belong to
// it. The typed methods fix that pairing; a direct caller must get it right.
void CMapWriter::WriteChunk(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data) {
    m_pack->WriteChunk(code, version, schema, data);
}

void CMapWriter::WriteParams(const MapParam& params) {
    WriteChunk(MAP_CHUNK_PARM, MAP_PARM_VERSION, MAP_PARAM_V0, &params);
}

void CMapWriter::WriteBlocks(const PackMapBlock& blocks) {
    WriteChunk(MAP_CHUNK_BLOC, MAP_BLOC_VERSION, PACK_MAP_BLOCK_V0, &blocks);
}

void CMapWriter::WriteAreas(const PackMapAreasV4& areas) {
    WriteChunk(MAP_CHUNK_AREA, MAP_AREA_VERSION, PACK_MAP_AREAS_V4, &areas);
}

void CMapWriter::WriteLayers(const PackMapLayers& layers) {
    WriteChunk(MAP_CHUNK_LAYE, MAP_LAYE_VERSION, PACK_MAP_LAYERS_V0, &layers);
}

void CMapWriter::WriteLights(const PackMapLights& lights) {
    WriteChunk(MAP_CHUNK_LGHT, MAP_LGHT_VERSION, PACK_MAP_LIGHTS, &lights);
}

void CMapWriter::WriteDecals(const PackMapDecals<PackMapDecalV9>& decals) {
    WriteChunk(MAP_CHUNK_DCAL, MAP_DCAL_VERSION, PACK_MAP_DECALS_V9, &decals);
}

void CMapWriter::WriteShadow(const PackMapShadow& shadow) {
    WriteChunk(MAP_CHUNK_SHAD, MAP_SHAD_VERSION, PACK_MAP_SHADOW, &shadow);
}

void CMapWriter::WriteShadowExt(const PackMapShadowExt& shadowExt) {
    WriteChunk(MAP_CHUNK_SHEX, MAP_SHEX_VERSION, PACK_MAP_SHADOW_EXT, &shadowExt);
}

void CMapWriter::WriteProps(const PackMapPropV21& props) {
    WriteChunk(MAP_CHUNK_PRP2, MAP_PRP2_VERSION, PACK_MAP_PROP_V21, &props);
}

void CMapWriter::WritePropTags(const PackMapPropTagsV0& tags) {
    WriteChunk(MAP_CHUNK_PTAG, MAP_PTAG_VERSION, PACK_MAP_PROP_TAGS_V0, &tags);
}

void CMapWriter::WriteSurfaces(const MapSurfaces& surfaces) {
    WriteChunk(MAP_CHUNK_SURF, MAP_SURF_VERSION, MAP_SURFACES_V2, &surfaces);
}

void CMapWriter::WriteExpansion(const MapExpansionProperties& properties) {
    WriteChunk(MAP_CHUNK_EXP, MAP_EXP_VERSION, MAP_EXPANSION_PROPERTIES_V0, &properties);
}

void CMapWriter::WriteEnvironment(const PackMapEnvironmentV75& environment) {
    WriteChunk(MAP_CHUNK_ENV, MAP_ENV_VERSION, PACK_MAP_ENVIRONMENT_V75, &environment);
}

void CMapWriter::WriteRivers(const PackMapRivers& rivers) {
    WriteChunk(MAP_CHUNK_RIVE, MAP_RIVE_VERSION, PACK_MAP_RIVERS, &rivers);
}
void CMapWriter::WriteAudio(const MapAudio& audio) { WriteChunk(MAP_CHUNK_AUDI, MAP_AUDI_VERSION, MAP_AUDIO, &audio); }

bool CMapWriter::WriteToBuffer(TArray<uint8_t>* buffer) { return m_pack->WriteToBuffer(buffer, PACK_BITNESS_32); }

void CMapWriter::WriteTerrain(const PackMapTerrainV14& terrain) {
    WriteChunk(MAP_CHUNK_TRN, MAP_TRN_VERSION, PACK_MAP_TERRAIN_V14, &terrain);
}

bool BlockFileWriteTerrain(const PackMapTerrainV14& terrain, uint32_t blockX, uint32_t blockY, unsigned blockType,
                           unsigned project, TArray<uint8_t>* buffer) {
    constexpr unsigned SIDE = 4;
    // A terrain chunk covers 32 units of each dimension, so dims of 256 x 128 give 8 x 4 chunks.
    const uint32_t chunkX = terrain.dims[0] / 32, chunkY = terrain.dims[1] / 32;
    // The product is taken in 64 bits so large dimensions can't wrap to a matching count. The
    // height pointers below are computed from these dimensions and rely on this equality.
    if (uint64_t{chunkX} * chunkY * TRN_CHUNK_HEIGHTS != terrain.heightMapCount)
        return false;
    // Zeroed, so places past the terrain's edge keep a height count of 0 and a null pointer.
    PackBlockTerrainEntry entries[SIDE * SIDE] = {};
    for (unsigned row = 0; row < SIDE; ++row) {
        for (unsigned column = 0; column < SIDE; ++column) {
            PackBlockTerrainEntry& entry = entries[row * SIDE + column];
            // Widened to 64 bits: a huge block number then fails the edge test instead of wrapping
            // back into the terrain.
            const uint64_t cx = uint64_t{blockX} * SIDE + column;
            const uint64_t fromBottom = uint64_t{blockY} * SIDE + row;
            if (cx >= chunkX || fromBottom >= chunkY) {
                entry.chunkCoord[0] = entry.chunkCoord[1] = ~0u;
                continue;
            }
            // Blocks count rows from the bottom edge, the height array from the opposite one. With
            // chunkY 8, blockY 1 and row 2, fromBottom is 6 and cy is 1.
            const auto cy = static_cast<uint32_t>(chunkY - 1 - fromBottom);
            entry.chunkCoord[0] = static_cast<uint32_t>(cx);
            entry.chunkCoord[1] = cy;
            entry.heightCount = TRN_CHUNK_HEIGHTS;
            // Heights lie chunk after chunk, so with chunkX 8, cx 3 and cy 1 this is the start of
            // chunk 11. The entry points into the terrain's own array, which must stay alive until
            // the pack is written.
            entry.heights = terrain.heightMapArray + (size_t{chunkX} * cy + cx) * TRN_CHUNK_HEIGHTS;
            entry.minHeight = entry.heights[0];
            entry.maxHeight = entry.heights[0];
            for (unsigned i = 1; i < TRN_CHUNK_HEIGHTS; ++i) {
                entry.minHeight = entry.heights[i] < entry.minHeight ? entry.heights[i] : entry.minHeight;
                entry.maxHeight = entry.heights[i] > entry.maxHeight ? entry.heights[i] : entry.maxHeight;
            }
        }
    }
    const PackBlockTerrain chunk = {SIDE * SIDE, entries};
    IPackFile* pack = PackFileCreateEmpty(BlockFileType(blockType, project));
    pack->WriteChunk(MAP_CHUNK_BTRN, MAP_BTRN_VERSION, PACK_BLOCK_TERRAIN_V0, &chunk);
    const bool written = pack->WriteToBuffer(buffer, PACK_BITNESS_32);
    pack->Release();
    return written;
}

void CMapWriter::WriteZones(const PackMapZonesV22& zones) {
    WriteChunk(MAP_CHUNK_ZON2, MAP_ZON2_VERSION, PACK_MAP_ZONES_V22, &zones);
}

// Codes the cells as one stream and notes where each row begins in it. For width 4 and the rows 5
// 5 5 7 and 7 7 5 5 the runs are {3,5}, {3,7}, {2,5} and the rows {0,0}, {1,1}: row 1 starts in
// run 1, one cell of which belongs to row 0. A width or height of 0 gives empty outputs.
bool MapZoneEncodeRows(const uint8_t* bytes, uint32_t width, uint32_t height, TArray<uint8_t>* runs,
                       TArray<PackMapZoneEncodingDataV22>* rows) {
    runs->Clear();
    rows->Clear();
    const uint64_t cells = uint64_t{width} * height;
    uint64_t runStart = 0;  // the cell where the current run began
    for (uint64_t cell = 0; cell < cells; ++cell) {
        // The count has to fit a byte, so 300 equal cells become runs of 255 and 45.
        const bool extend = runs->Count() && cell > runStart && (*runs)[runs->Count() - 1] == bytes[cell] &&
                            (*runs)[runs->Count() - 2] < 255;
        if (extend) {
            ++(*runs)[runs->Count() - 2];
        } else {
            runs->Add(1);
            runs->Add(bytes[cell]);
            runStart = cell;
        }
        // Done after the row's first cell is coded, so the last run is the one that holds it. A
        // run has at most 255 cells, which keeps the offset within 254 and inside its byte.
        if (cell % width == 0) {
            const unsigned run = runs->Count() / 2 - 1;
            // Only runs that start a row need an index, so later runs within the last row may go
            // past the limit. On failure both arrays are left partly filled.
            if (run > UINT16_MAX)
                return false;
            rows->Add({static_cast<uint16_t>(run), static_cast<uint8_t>(cell - runStart)});
        }
    }
    return true;
}

void MapZoneBuildBroadphase(const PackMapZoneV22* zones, unsigned count, float x0, float y0, TArray<uint8_t>* bytes) {
    IBroadphase* broadphase = BpCreateDynamic();
    CBpBatch* batch = broadphase->CreateBatch();
    for (unsigned i = 0; i < count; ++i) {
        uint32_t v[4];
        std::memcpy(v, zones[i].vertRect, sizeof(v));
        const BpRect rect = {x0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[0]),
                             y0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[1]),
                             x0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[2]),
                             y0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[3])};
        // Zones with an empty box or a broadId of 0 get no entry, and the caller isn't told which
        // were left out.
        if (!MathRectIsEmpty(rect) && zones[i].broadId)
            batch->AddBox(zones[i].broadId, rect);
    }
    batch->Commit();
    bytes->Clear();
    broadphase->Serialize(bytes);
    broadphase->Destroy();
}

void CMapWriter::WriteCubeMaps(const PackMapCubeMap& cubeMaps) {
    WriteChunk(MAP_CHUNK_CUBE, MAP_CUBE_VERSION, PACK_MAP_CUBE_MAP, &cubeMaps);
}

void CMapWriter::WriteOcclusion(const MapOcclusionTome& occlusion) {
    WriteChunk(MAP_CHUNK_OCTM, MAP_OCTM_VERSION, PACK_MAP_OCCLUSION_TOME, &occlusion);
}

bool MapShadowEncodeTile(unsigned mode, const float* depths, TArray<uint8_t>* payload) {
    constexpr unsigned TEXELS = MAP_SHADOW_TILE_TEXELS * MAP_SHADOW_TILE_TEXELS;
    payload->Clear();
    // A constant tile is the bare four bytes of one float, with neither range nor compression.
    if (mode == 0) {
        payload->SetCount(4);
        std::memcpy(payload->begin(), &depths[0], 4);
        return true;
    }
    if (mode > 2)
        return false;
    float low = depths[0], high = depths[0];
    for (unsigned i = 0; i < TEXELS; ++i)
        if (mode == 1 || depths[i] < 1.0f) {
            low = std::min(low, depths[i]);
            high = std::max(high, depths[i]);
        }
    // Layout before compression: low and high as floats, then one 16-bit step per texel from byte
    // 8 on, so texel 3 lies at byte 14.
    uint8_t raw[MAP_SHADOW_TILE_RAW_BYTES];
    std::memcpy(raw, &low, 4);
    std::memcpy(raw + 4, &high, 4);
    // A flat tile would divide by zero; with a range of 1 its steps all come out as 0.
    const float range = high > low ? high - low : 1.0f;
    uint16_t previous = 0;
    for (unsigned i = 0; i < TEXELS; ++i) {
        uint16_t step = 0xFFFF;
        // Scaling to 65534 keeps 0xFFFF free for the far value. Between 0.2 and 0.6, a depth of
        // 0.4 becomes about step 32767.
        if (mode == 1 || depths[i] < 1.0f)
            step = static_cast<uint16_t>(std::lround(std::clamp((depths[i] - low) / range, 0.0f, 1.0f) * 65534.0f));
        // The difference wraps at 16 bits and is undone by adding with the same wrap. Steps 10,
        // 65535, 12 are stored as 10, 65525, 13.
        const uint16_t stored = mode == 1 ? step : static_cast<uint16_t>(step - previous);
        previous = step;
        std::memcpy(raw + 8 + 2 * i, &stored, 2);
    }
    payload->SetCount(MAP_SHADOW_TILE_RAW_BYTES);
    uint32_t bytes = 0;
    CmpCompress(payload->begin(), &bytes, raw, MAP_SHADOW_TILE_RAW_BYTES, nullptr, 0, 0);
    payload->SetCount(bytes);
    return true;
}

bool MapShadowWriteFile(const PackMapShadow& shadow, TArray<uint8_t>* buffer) {
    IPackFile* pack = PackFileCreateEmpty(MAP_SHADOW_FILE_TYPE);
    pack->WriteChunk(MAP_CHUNK_SHAD, MAP_SHAD_VERSION, PACK_MAP_SHADOW, &shadow);
    const bool written = pack->WriteToBuffer(buffer, PACK_BITNESS_32);
    pack->Release();
    return written;
}
