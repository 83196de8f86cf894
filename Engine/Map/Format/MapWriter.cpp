#include "Engine/Map/Format/MapWriter.h"

#include "Engine/Map/Format/MapFormatEnv.h"

CMapWriter::CMapWriter(unsigned mapType, unsigned project)
    : m_pack(PackFileCreateEmpty(MapFileType(mapType, project))) {}

CMapWriter::~CMapWriter() { m_pack->Release(); }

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

void CMapWriter::WriteSurfaces(const MapSurfaces& surfaces) {
    WriteChunk(MAP_CHUNK_SURF, MAP_SURF_VERSION, MAP_SURFACES_V2, &surfaces);
}

void CMapWriter::WriteExpansion(const MapExpansionProperties& properties) {
    WriteChunk(MAP_CHUNK_EXP, MAP_EXP_VERSION, MAP_EXPANSION_PROPERTIES_V0, &properties);
}

void CMapWriter::WriteEnvironment(const PackMapEnvironmentV75& environment) {
    WriteChunk(MAP_CHUNK_ENV, MAP_ENV_VERSION, PACK_MAP_ENVIRONMENT_V75, &environment);
}

bool CMapWriter::WriteToBuffer(TArray<uint8_t>* buffer) { return m_pack->WriteToBuffer(buffer, PACK_BITNESS_32); }

void CMapWriter::WriteTerrain(const PackMapTerrainV14& terrain) {
    WriteChunk(MAP_CHUNK_TRN, MAP_TRN_VERSION, PACK_MAP_TERRAIN_V14, &terrain);
}

bool BlockFileWriteTerrain(const PackMapTerrainV14& terrain, uint32_t blockX, uint32_t blockY, unsigned blockType,
                           unsigned project, TArray<uint8_t>* buffer) {
    constexpr unsigned SIDE = 4;
    const uint32_t chunkX = terrain.dims[0] / 32, chunkY = terrain.dims[1] / 32;
    if (uint64_t{chunkX} * chunkY * TRN_CHUNK_HEIGHTS != terrain.heightMapCount)
        return false;
    PackBlockTerrainEntry entries[SIDE * SIDE] = {};
    for (unsigned row = 0; row < SIDE; ++row) {
        for (unsigned column = 0; column < SIDE; ++column) {
            PackBlockTerrainEntry& entry = entries[row * SIDE + column];
            const uint64_t cx = uint64_t{blockX} * SIDE + column;
            const uint64_t fromBottom = uint64_t{blockY} * SIDE + row;
            if (cx >= chunkX || fromBottom >= chunkY) {
                entry.chunkCoord[0] = entry.chunkCoord[1] = ~0u;
                continue;
            }
            const auto cy = static_cast<uint32_t>(chunkY - 1 - fromBottom);
            entry.chunkCoord[0] = static_cast<uint32_t>(cx);
            entry.chunkCoord[1] = cy;
            entry.heightCount = TRN_CHUNK_HEIGHTS;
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
