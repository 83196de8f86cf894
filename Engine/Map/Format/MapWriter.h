#pragma once
// Writes map files: the chunks of the map modules at their current versions
// into a pack file of the map's kind. Tools and tests make maps with it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Format/MapFormatEnv.h"
#include "Engine/Map/Format/MapFormatExtra.h"
#include "Engine/Map/Format/MapFormatLights.h"
#include "Engine/Map/Format/MapFormatProps.h"
#include "Engine/Map/Format/MapFormatTerrain.h"
#include "Engine/Map/Format/MapFormatZones.h"

class CMapWriter {
public:
    CMapWriter(unsigned mapType, unsigned project);
    ~CMapWriter();
    CMapWriter(const CMapWriter&) = delete;
    CMapWriter& operator=(const CMapWriter&) = delete;

    void WriteParams(const MapParam& params);
    void WriteBlocks(const PackMapBlock& blocks);
    void WriteAreas(const PackMapAreasV4& areas);
    void WriteLayers(const PackMapLayers& layers);
    void WriteSurfaces(const MapSurfaces& surfaces);
    void WriteExpansion(const MapExpansionProperties& properties);
    void WriteTerrain(const PackMapTerrainV14& terrain);
    void WriteZones(const PackMapZonesV22& zones);
    void WriteEnvironment(const PackMapEnvironmentV75& environment);
    void WriteRivers(const PackMapRivers& rivers);
    void WriteAudio(const MapAudio& audio);
    void WriteLights(const PackMapLights& lights);
    void WriteCubeMaps(const PackMapCubeMap& cubeMaps);
    void WriteOcclusion(const MapOcclusionTome& occlusion);
    void WriteDecals(const PackMapDecals<PackMapDecalV9>& decals);
    // The baked shadow ('shad'), or the reference to its side file ('shex').
    void WriteShadow(const PackMapShadow& shadow);
    void WriteShadowExt(const PackMapShadowExt& shadowExt);
    void WriteProps(const PackMapPropV21& props);
    void WritePropTags(const PackMapPropTagsV0& tags);
    // Any chunk (later versions, chunks of other modules).
    void WriteChunk(uint32_t code, unsigned version, const PackFieldDef* schema, const void* data);

    // Appends the file (32-bit layout) to the buffer.
    bool WriteToBuffer(TArray<uint8_t>* buffer);

private:
    IPackFile* m_pack;
};

// Writes the block file of block (x, y) (column, row from the bottom edge) of
// a terrain whose heights the chunk holds: a pack of the block file type with
// the 'btrn' entries of the block's 4 x 4 terrain chunks. Places of chunks
// past the terrain's edge carry no heights. False when the terrain chunk has
// no heights for its dimensions.
bool BlockFileWriteTerrain(const PackMapTerrainV14& terrain, uint32_t blockX, uint32_t blockY, unsigned blockType,
                           unsigned project, TArray<uint8_t>* buffer);

// The run-length form of a zone's coverage bytes (width x height, row by
// row) as the zone chunk stores it: runs {count, value} of up to 255 cells
// that may span row ends, and per row the run it starts in and how many
// cells of that run belong to the rows before. False when the runs do not
// fit the rows' 16-bit run index.
bool MapZoneEncodeRows(const uint8_t* bytes, uint32_t width, uint32_t height, TArray<uint8_t>* runs,
                       TArray<PackMapZoneEncodingDataV22>* rows);
// The serialized broadphase of zones: each zone's box is its vertex
// rectangle in world units from the map rectangle's minimum (x0, y0), under
// its broadId.
void MapZoneBuildBroadphase(const PackMapZoneV22* zones, unsigned count, float x0, float y0, TArray<uint8_t>* bytes);

// One shadow tile's payload from its 64 x 64 depths (row by row) in a
// compression mode: 0 keeps depths[0] for the whole tile; 1 and 2 store the
// depths between their minimum and maximum as 16-bit steps (2 as
// differences in row order, where depth 1.0 and above is the far value
// 0xFFFF), coded by the archive compressor. False for another mode.
bool MapShadowEncodeTile(unsigned mode, const float* depths, TArray<uint8_t>* payload);
// A shadow side file: a pack of type 'mpsd' holding the chunk alone.
bool MapShadowWriteFile(const PackMapShadow& shadow, TArray<uint8_t>* buffer);
