#pragma once
// Installing a chunk: pending geometry and materials move into the chunk's
// render models. A model is built for one pairing of full-grid or compact
// geometry with the material made for it (flag 0x400 records which), so a
// change of that pairing waits until both halves are pending and then
// builds the model anew; otherwise the pending half replaces its part of
// the model in place.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct CTrnChunk;
class CTrnMaterialMgr;

struct TrnInstallArgs {
    Matrix43 base;        // the map's placement
    bool visible;
    uint32_t keyValue;    // the terrain's chunk-grid width
    unsigned renderLevel;
    const CTrnMaterialMgr* materials;
};

// The chunk model's matrix: the chunk origin, then the base.
Matrix43 TrnChunkModelMatrix(const CTrnChunk* chunk, const Matrix43& base);
// Clears CHUNK_FLAG_AWAITING_INSTALL and 0x20.
void TrnChunkInstall(CTrnChunk* chunk, const TrnInstallArgs& args);
