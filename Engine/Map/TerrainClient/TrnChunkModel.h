#pragma once
// A chunk's geometry data: the per-box error bytes and lowest vertices that
// the level of detail reads, and the index list of the current triangle map
// (canonical vertex numbers), or the static full-grid list at full detail.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/TerrainClient/TrnTable.h"

struct CTrnChunk;

constexpr unsigned TRN_FULL_INDEX_COUNT = 6144;
constexpr unsigned TRN_MAX_TRIANGLES = TRN_FULL_INDEX_COUNT / 3;

// The static full-detail list over the row-major 33 x 33 grid: per cell
// (v = 33 row + col) the triangles (v, v+1, v+33) and (v+1, v+34, v+33).
const uint16_t* TrnFullIndices();

// Error of one box against its two-triangle fit, 0..255 in quarters of the mean distance.
uint8_t TrnBoxError(const CTrnChunk* chunk, unsigned box);
void TrnChunkComputeBoxErrors(CTrnChunk* chunk);
// Fills the peak field (the lowest sample's canonical vertex per box) and the height range.
void TrnChunkComputePeaks(CTrnChunk* chunk);
// The triangles of the current triangle map, leaf boxes in drawing order;
// three canonical vertex numbers each, apex first. Returns the highest vertex number plus one.
unsigned TrnChunkBuildIndexList(const CTrnChunk* chunk, TArray<uint16_t>* indices);
// Modeling: the chunk's index list and triangle count (at full detail the
// static list, which the chunk does not own).
void TrnChunkModel(CTrnChunk* chunk);
// The modeled list: 3 x the chunk's triangle count entries.
const uint16_t* TrnChunkIndices(const CTrnChunk* chunk);
// The grid position (column, row) of an index of the chunk's modeled list.
TrnVertPos TrnChunkIndexPos(const CTrnChunk* chunk, uint16_t index);
