#pragma once
// Chunk level of detail and crack-free triangulation: each built chunk picks
// which boxes to split for the viewer, then bisects its leaf boxes' triangle
// trees so that every edge shared with a finer box, inside the chunk or
// across a chunk border, carries the finer box's vertices.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

struct CTrnChunk;
class CTrnChunkMgr;

struct TrnSendEntry {
    uint32_t cx, cy, dir;
};

struct TrnLodContext {
    Coord2u gridDims{0, 0};
    TArray<uint16_t> pending;            // pairs (box, edge) of in-chunk split requests
    TArray<Coord2u> triangulationList;   // also the re-triangulation list
    TArray<TrnSendEntry> sendList;
    CTrnChunk* chunk = nullptr;          // the chunk being triangulated
};

// Returns true when the chunk crossed the full-detail radius (in or out).
bool TrnChunkUpdateFullDetailRange(CTrnChunk* chunk, float radius, const Coord3f& point);
void TrnChunkUpdateLod(CTrnChunk* chunk, const Coord3f& point, TArray<Coord2u>* triangulationList);
void TrnChunkTriangulate(CTrnChunk* chunk, TrnLodContext* ctx);
void TrnChunkRequestResend(CTrnChunk* chunk, TrnLodContext* ctx);
void TrnChunkApplyIncomingSplits(CTrnChunk* sender, CTrnChunk* receiver, unsigned dir, TrnLodContext* ctx);

// Runs the triangulation work of one update: triangulates the chunks of the
// triangulation list (and those it adds), hands the recorded border splits
// to the neighbours through the send list, then models every chunk that
// changed. Returns the number of chunks modeled; the lists are emptied.
unsigned TrnLodRunTriangulation(CTrnChunkMgr* mgr, TrnLodContext* ctx);
