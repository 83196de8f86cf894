#pragma once
// The one check of a model file's records after they are fetched: indices,
// counts, cross-references, vertex bytes, enumerations, bone parents and
// key times. A fault that leaves the file unusable fails it; a bad optional
// record is dropped in place (its array entry cleared, its list emptied or
// its effect block removed), each with one logged line.

#include <cstdint>

struct ModelFileDataV65;
struct ModelFileAnimationV25;
struct ModelFileCollisionV10;
struct ModelFileProperties;
struct ModelFileSkeletonV1;
struct ModelFileToolV16;
struct ModelFileGeometryV1;
struct ModelFileExpansionV3;

struct ModelFileChunks {
    ModelFileDataV65* modl = nullptr;
    ModelFileAnimationV25* anim = nullptr;
    ModelFileCollisionV10* coll = nullptr;
    ModelFileProperties* prps = nullptr;
    ModelFileSkeletonV1* skel = nullptr;
    ModelFileToolV16* tool = nullptr;
    ModelFileGeometryV1* geom = nullptr;
    ModelFileExpansionV3* expa = nullptr;
};

// kitPointerSize: the width of the file's kit blobs (its pack layout). False
// when the file must fail; *dropped counts the records dropped.
bool ModelFileValidate(ModelFileChunks* chunks, unsigned kitPointerSize, unsigned* dropped = nullptr);

// The checks of one kind, for callers that build records themselves.
bool ModelMaterialValid(const ModelFileDataV65& modl, uint32_t permutation, uint32_t material);
bool ModelVertexBytesValid(uint32_t fvf, uint32_t vertexCount, uint32_t bytes);
