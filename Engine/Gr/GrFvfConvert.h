#pragma once
// Vertex conversion between two formats (GrFvf.h), component by component:
// encodings are converted on the way, components the source lacks get
// defaults, and per-vertex group transforms can be baked into positions,
// normals and tangent frames.
//
// Defaults for what the source lacks: position (1, 0, 0), weights, group and
// diffuse 0, normal (1, 0, 0), tangent and bitangent (0, 0, 0) ((1, 0, 0)
// with a transform), frame normal (1, 0, 0), tangent (0, 1, 0), bitangent
// (0, 0, 1), texture sets 0. GR_FVF_CONVERT_KEEP_DEST leaves such
// components unwritten instead.
//
// With a transform, each vertex has the matrix M = Σ wk · G[map[gk]] (the
// term of weight 0 always, the others when their weight byte is not 0;
// without weights G[map[g0]], without groups G[map[0]]). Positions become
// M · (p, 1) and normals M's 3 × 3 part times n, as they are; the vectors of
// a tangent frame are transformed and normalised; float tangents and
// bitangents are copied as they are.
//
// The common (destination, source, transform) triples run specialisations of
// the one routine, which give the same bytes.

#include <cstdint>

struct Matrix43;

// Destination compressed normals in the 11:11:10 form (else the 8-bit one).
constexpr uint32_t GR_FVF_CONVERT_DEST_NORMAL_11_11_10 = 0x1;
// Source compressed normals are read in the 11:11:10 form.
constexpr uint32_t GR_FVF_CONVERT_SOURCE_NORMAL_11_11_10 = 0x2;
// Components the source cannot supply are skipped, not defaulted.
constexpr uint32_t GR_FVF_CONVERT_KEEP_DEST = 0x4;

// Converts count vertices: writes count × stride(destFvf) bytes from
// dest + destIndex × that stride and reads count × stride(sourceFvf) bytes.
// The same format without a transform is a copy (the ranges may overlap).
// The transform happens when transform is set, or when the formats differ,
// the source has groups, the destination has none and groupMatrices is
// given; then groupMap (groupMapCount entries) and groupMatrices are
// required, and every group byte the vertices use is checked against
// groupMapCount first: a byte past it refuses the whole conversion (false,
// logged, nothing written). Formats must be convertible
// (GrFvfIsConvertible); the destination of a transform has no weights or
// groups (asserted).
bool ConvertFvf(void* dest, uint32_t destIndex, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                uint32_t count, const uint32_t* groupMap, uint32_t groupMapCount, const Matrix43* groupMatrices,
                bool transform, uint32_t options);
// ConvertFvf for callers that pass everything.
bool GrFvfConvertEx(void* dest, uint32_t destIndex, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                    uint32_t count, const uint32_t* groupMap, uint32_t groupMapCount,
                    const Matrix43* groupMatrices, bool transform, uint32_t options);
// From index 0, no forced transform (the matrices still apply when the
// source has groups and the destination none).
bool GrFvfConvertWithTransforms(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                                uint32_t count, const uint32_t* groupMap, uint32_t groupMapCount,
                                const Matrix43* groupMatrices, uint32_t options);
// No groups, no matrices, no transform, options 0.
void GrFvfConvert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count);

// Whether (destFvf, sourceFvf, transform) has a specialised converter.
bool GrFvfHasFastPath(uint32_t destFvf, uint32_t sourceFvf, bool transform);
// The specialised triples, in table order (tests and benchmarks).
struct GrFvfFastPathKey {
    uint32_t dest;
    uint32_t source;
    bool transform;
};
uint32_t GrFvfGetFastPathKeys(const GrFvfFastPathKey** keys);
// Runs the general routine even where a specialisation exists (tests and
// benchmarks compare the two); the arguments as ConvertFvf's after the
// transform decision.
bool GrFvfConvertGeneral(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count,
                         const uint32_t* groupMap, uint32_t groupMapCount, const Matrix43* groupMatrices,
                         bool transform, uint32_t options);
