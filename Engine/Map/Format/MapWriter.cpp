#include "Engine/Map/Format/MapWriter.h"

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

bool CMapWriter::WriteToBuffer(TArray<uint8_t>* buffer) { return m_pack->WriteToBuffer(buffer, PACK_BITNESS_32); }

void CMapWriter::WriteTerrain(const PackMapTerrainV14& terrain) {
    WriteChunk(MAP_CHUNK_TRN, MAP_TRN_VERSION, PACK_MAP_TERRAIN_V14, &terrain);
}
