#pragma once
// A chunk's vertex buffer in the format its terrain material asks for:
// position, optional normal and one to three half-float texture sets. The
// full grid writes all 1089 vertices row by row (the order of the static
// full index list); otherwise only the vertices the index list uses, in
// order of first use, and the list is renumbered to match.

#include <cstdint>

#include "Core/Collections/Array.h"

struct CTrnChunk;

constexpr unsigned TRN_MAX_TEXTURES_PER_VERT = 3;
constexpr unsigned CHUNK_MAX_VERT_SIZE = 80;

struct TrnVertexFormat {
    uint32_t fvf;       // texture sets in bits 16-23 (halves)
    unsigned texSets;
    unsigned stride;
    bool normal;
};

// Checks a material's format word (texture-set count in bits 8-15, as the
// file stores it) and derives the vertex layout. False, with a log line, for
// a word the terrain cannot write: no position, components other than the
// normal and the texture sets, no set or more than three, or a stride above
// 80 bytes.
bool TrnVertexFormatFromWord(uint32_t word, TrnVertexFormat* format);

struct TrnGeoBounds {
    float centre[3];  // relative to the chunk origin
    float halfExtents[3];
    float radius;
};

// Writes the chunk's vertices into out (at least 1089 x stride bytes).
// materialBytes scale texture sets 1 and 2. With fullGrid the index list is
// not read; otherwise it is renumbered. Returns the vertex count.
unsigned TrnChunkWriteVertices(const CTrnChunk* chunk, const TrnVertexFormat& format, const uint8_t materialBytes[2],
                               bool fullGrid, TArray<uint16_t>* indices, uint8_t* out);
TrnGeoBounds TrnChunkGeoBounds(const CTrnChunk* chunk);

// Texture sets the render code projects on steep ground: set 1 only.
inline constexpr uint8_t TRN_PROJ_UVS[7] = {0, 1, 0, 0, 0, 0, 0};

// Writes the modeled chunk's vertices and indices (scratch: 1089 x 80 bytes)
// and hands them to the render code through the map hooks; the geometry
// handle, or null without a render code. With projected (the chunk's UVs
// are not plain) and more than one texture set the geometry projects set 1.
void* TrnChunkBuildGeometry(const CTrnChunk* chunk, const TrnVertexFormat& format, const uint8_t materialBytes[2],
                            uint8_t* scratch, TArray<uint16_t>* indexScratch, bool projected = false);
