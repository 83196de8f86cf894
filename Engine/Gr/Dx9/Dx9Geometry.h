#pragma once
// Geometry output: before a batch draws, each draw's geoset is put into
// buffer allocations in the vertex layout the draw needs. Static geoset data
// is written once and kept in two per-id tables of the context (indices by
// geoset id, vertices by vertex-buffer object id); it is written again when
// its allocation lost its buffer or a draw needs components the stored data
// lacks. Geosets skinned on the processor are written every draw into
// dynamic allocations.
//
// The geoset's data, the GR vertex layout and its conversion belong to the
// geometry modules, which install their access here; bad data (sizes,
// strides, group bytes) is refused before any conversion.

#include <cstdint>

#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/GrFvf.h"

struct DxContext;

// A geoset as the geometry module hands it over.
struct Dx9GeosetData {
    uint32_t vertexCount;
    const void* vertices;
    uint32_t grFormat;
    uint32_t indexCount;
    const uint16_t* indices;
    uint32_t vertexCountUsed;  // vertices the indices reach
    uint32_t boneCount;
    int memCategory;
};

// A dynaset while its lock is held.
struct Dx9DynasetData {
    uint32_t vertexCount;
    uint32_t grFormat;
    uint32_t indexCount;
    int memCategory;
};

struct Dx9GeometryAccess {
    bool (*getGeoset)(uint32_t geosetId, Dx9GeosetData* out);
    // Bytes of one vertex of a GR format.
    uint32_t (*grStride)(uint32_t grFormat);
    // The Direct3D vertex format code of a GR format.
    uint32_t (*fvfFromGr)(uint32_t grFormat);
    // Converts count vertices between GR formats (with the bone palette when
    // skinning on the processor); false when it refuses the data.
    bool (*convert)(void* dest, uint32_t destFormat, const void* source, uint32_t sourceFormat, uint32_t count,
                    const float* palette, uint32_t bones);
    // Orders a draw's copy of the indices (the depth sort of the render
    // flags 0x3800000); null leaves them as they are.
    void (*transformIndices)(uint32_t geosetId, const DdiCmdDraw& draw, uint32_t vertexCount, uint32_t indexCount,
                             uint16_t* indices);
    // Dynasets: the lock (false for an id without one), the output
    // operation that writes vertices and indices (true when its vertices
    // carry no bone indices) and the unlock.
    bool (*dynasetLock)(uint32_t dynasetId, Dx9DynasetData* out);
    bool (*dynasetOutput)(uint32_t dynasetId, void* vertices, uint16_t* indices, const DdiCmdDraw& draw,
                          const float* palette, uint32_t bones);
    void (*dynasetUnlock)(uint32_t dynasetId);
};
void Dx9GeometrySetAccess(const Dx9GeometryAccess& access);

// The geoset's GR format widened for a draw: colour, normal or the packed
// tangent frame as the submodel's flags ask.
uint32_t Dx9GrFvfForDraw(uint32_t grFormat, uint32_t submodelFlags, uint32_t renderFlags);

// The output of a geoset draw (types 32 and 34).
void Dx9GeosetOutput(DxContext* context, const DdiCmdDraw& draw, uint32_t submodelFlags, Dx9DrawOutput* out);
// The output of a dynaset draw (types 31 and 33), into dynamic memory every draw.
void Dx9DynasetOutput(DxContext* context, const DdiCmdDraw& draw, uint32_t submodelFlags, Dx9DrawOutput* out);
// The release commands of geoset and vertex-buffer ids: their allocations
// are freed at a later frame end.
void Dx9ReleaseGeosetIndices(DxContext* context, uint32_t geosetId);
void Dx9ReleaseGeosetVertices(DxContext* context, uint32_t vertexBufferId);

// Installs the geoset output in the draw path, the release handlers and
// the geometry module's access (geosets by id, strides, codes, conversion).
void Dx9GeometryStartup();
