/*
 * Fills a chunk's vertex buffer and hands it, with indices and bounds, to the render code. A
 * material's format word is first checked and turned into a layout, which TrnChunkBuildGeometry
 * then uses to write vertices into the caller's scratch memory. CHUNK_FLAG_FULL_INDEX_BUFFER picks
 * the path: the full grid uses the chunk's indices as they are, while the compact path works on a
 * copy of them, because TrnChunkWriteVertices renumbers its list in place.
 */
#include "Engine/Map/TerrainClient/TrnChunkGeo.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnChunk.h"
#include "Engine/Map/TerrainClient/TrnChunkModel.h"

namespace {

// The largest finite half float; much larger magnitudes would turn into infinity.
constexpr float TRN_HALF_MAX = 65504.0f;

// A coordinate is the column or row times scale, minus the offset.
struct TrnGeoTexSet {
    float scale, offsetU, offsetV;
};

void TrnGeoTexSets(const CTrnChunk* chunk, const uint8_t materialBytes[2], TrnGeoTexSet sets[TRN_MAX_TEXTURES_PER_VERT]) {
    // The world set repeats every 4 chunks.
    const float fx = float(unsigned(chunk->m_coord.x) % 4) / 4.0f, fy = float(unsigned(chunk->m_coord.y) % 4) / 4.0f;
    // The 32 tiles cover 127/128 of a quarter and the offsets add 1/1024, so a chunk's part is
    // inset by 1/1024 at both ends. For chunk x = 5, fx is 0.25 and u runs from 0.25098 to
    // 0.49902.
    sets[0] = {(1.0f - 1.0f / 128.0f) * (1.0f / 32.0f) / 4.0f, -1.0f / 1024.0f - fx, -1.0f / 1024.0f - fy};
    for (unsigned i = 1; i < TRN_MAX_TEXTURES_PER_VERT; ++i) {
        const float m = float(materialBytes[i - 1]);
        // A byte of 8 gives u from -4 at column 0 to 4 at column 32. Centring on zero keeps the
        // values small, where halves are more precise.
        sets[i] = {0.03125f * m, m * 0.5f, m * 0.5f};
    }
}

// The clamp also turns a NaN into 65504, since fminf returns its other argument.
uint16_t TrnGeoHalf(float v) {
    return MathFloatToHalfIeee(fmaxf(-TRN_HALF_MAX, fminf(TRN_HALF_MAX, v)));
}

void TrnGeoWriteVertex(const CTrnChunk* chunk, const TrnVertexFormat& format, const TrnGeoTexSet* sets, unsigned col,
                       unsigned row, uint8_t* out) {
    const int c = int(col), r = int(row);
    const float pos[3] = {float(col) * TRN_TILE_SIZE, -float(row) * TRN_TILE_SIZE, chunk->Height(c, r)};
    memcpy(out, pos, sizeof(pos));
    out += sizeof(pos);
    if (format.normal) {
        // Central differences over two tiles, so the third component is -2 and flat ground gives
        // (0, 0, -1). Rows run toward negative y, hence row - 1 comes first. On the chunk's rim
        // this reads heights one step outside the grid, at -1 and 33.
        float n[3] = {(chunk->Height(c + 1, r) - chunk->Height(c - 1, r)) / TRN_TILE_SIZE,
                      (chunk->Height(c, r - 1) - chunk->Height(c, r + 1)) / TRN_TILE_SIZE, -2.0f};
        const float len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        const float inv = len2 < 1e-12f ? 0.0f : 1.0f / sqrtf(len2);
        for (float& v : n) v *= inv;
        memcpy(out, n, sizeof(n));
        out += sizeof(n);
    }
    for (unsigned i = 0; i < format.texSets; ++i) {
        const uint16_t uv[2] = {TrnGeoHalf(float(col) * sets[i].scale - sets[i].offsetU),
                                TrnGeoHalf(float(row) * sets[i].scale - sets[i].offsetV)};
        memcpy(out, uv, sizeof(uv));
        out += sizeof(uv);
    }
}

}  // namespace

bool TrnVertexFormatFromWord(uint32_t word, TrnVertexFormat* format) {
    const unsigned sets = GR_FVF_TEXCOORD_COUNT(word);
    // Moves the set count up one byte: two sets, 0x200 in the word, become 0x20000.
    const uint32_t fvf = (word & ~GR_FVF_TEXCOORD_BITS) | ((word & GR_FVF_TEXCOORD_BITS) << 8);
    DATA_CHECK(word & GR_FVF_POSITION, false, "terrain material: vertex format %08x has no position", word);
    DATA_CHECK(!(word & ~(GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD_BITS)), false,
               "terrain material: vertex format %08x has components the terrain does not write", word);
    DATA_CHECK(sets >= 1 && sets <= TRN_MAX_TEXTURES_PER_VERT, false,
               "terrain material: vertex format %08x has %u texture sets", word, sets);
    const unsigned stride = GrFvfCalcStride(fvf);
    // Scratch memory is sized for 1089 vertices of this maximum, so a wider stride would write
    // past its end.
    DATA_CHECK(stride <= CHUNK_MAX_VERT_SIZE, false, "terrain material: vertex stride %u", stride);
    *format = {fvf, sets, stride, (word & GR_FVF_NORMAL) != 0};
    return true;
}

unsigned TrnChunkWriteVertices(const CTrnChunk* chunk, const TrnVertexFormat& format, const uint8_t materialBytes[2],
                               bool fullGrid, TArray<uint16_t>* indices, uint8_t* out) {
    TrnGeoTexSet sets[TRN_MAX_TEXTURES_PER_VERT];
    TrnGeoTexSets(chunk, materialBytes, sets);
    if (fullGrid) {
        for (unsigned row = 0; row < CHUNK_VERTS_PER_SIDE; ++row) {
            for (unsigned col = 0; col < CHUNK_VERTS_PER_SIDE; ++col, out += format.stride) {
                TrnGeoWriteVertex(chunk, format, sets, col, row, out);
            }
        }
        return TRN_CHUNK_VERTS;
    }
    uint16_t remap[TRN_CHUNK_VERTS];
    // 0xFFFF marks a vertex not yet written; new numbers stay below 1089 and cannot collide with
    // it.
    memset(remap, 0xFF, sizeof(remap));
    unsigned count = 0;
    // The list 40, 7, 40 becomes 0, 1, 0, with two vertices written.
    for (uint16_t& index : *indices) {
        if (remap[index] == 0xFFFF) {
            const TrnVertPos p = g_trnTables.vert[index];
            TrnGeoWriteVertex(chunk, format, sets, p.col, p.row, out + count * format.stride);
            remap[index] = static_cast<uint16_t>(count++);
        }
        index = remap[index];
    }
    return count;
}

TrnGeoBounds TrnChunkGeoBounds(const CTrnChunk* chunk) {
    // The chunk extends from its origin toward positive x and negative y, hence the signs of the
    // centre.
    const float half = TRN_CHUNK_WORLD / 2;
    const float dz = (chunk->m_maxHeight - chunk->m_minHeight) / 2;
    return {{half, -half, (chunk->m_minHeight + chunk->m_maxHeight) / 2}, {half, half, dz}, sqrtf(2 * half * half + dz * dz)};
}

void* TrnChunkBuildGeometry(const CTrnChunk* chunk, const TrnVertexFormat& format, const uint8_t materialBytes[2],
                            uint8_t* scratch, TArray<uint16_t>* indexScratch, bool projected) {
    const MapHooks& hooks = MapHooksGet();
    if (!hooks.terrainGeometryCreate) return nullptr;
    const bool full = chunk->FlagTest(CHUNK_FLAG_FULL_INDEX_BUFFER);
    const uint16_t* indices = TrnChunkIndices(chunk);
    const unsigned indexCount = chunk->m_triangleCount * 3;
    unsigned vertexCount;
    if (full) {
        vertexCount = TrnChunkWriteVertices(chunk, format, materialBytes, true, nullptr, scratch);
    } else {
        indexScratch->Assign(indices, indexCount);
        vertexCount = TrnChunkWriteVertices(chunk, format, materialBytes, false, indexScratch, scratch);
        indices = indexScratch->Data();
    }
    const TrnGeoBounds b = TrnChunkGeoBounds(chunk);
    const float bounds[7] = {b.centre[0], b.centre[1], b.centre[2], b.halfExtents[0], b.halfExtents[1], b.halfExtents[2], b.radius};
    static_assert(TRN_MAX_TEXTURES_PER_VERT <= sizeof(TRN_PROJ_UVS), "texCoordCount <= arrsize(TRN_PROJ_UVS)");
    // Set 1 exists only with two or more texture sets; otherwise, or without this hook, plain
    // geometry is made.
    if (projected && format.texSets > 1 && hooks.terrainGeometryCreateProjected) {
        static constexpr float CELL_SCALE[2] = {TRN_TILE_SIZE, TRN_TILE_SIZE};
        // The scale passed here must equal the one TrnGeoTexSets gives set 1.
        return hooks.terrainGeometryCreateProjected(format.fvf, vertexCount, scratch, indexCount, indices, bounds,
                                                    TRN_PROJ_UVS, 0.03125f * float(materialBytes[0]), CELL_SCALE);
    }
    return hooks.terrainGeometryCreate(format.fvf, vertexCount, scratch, indexCount, indices, bounds);
}
