#pragma once
// Merging part models into one model: the model data and geometry of the
// parts become one model data record with a single permutation and one
// geometry whose meshes combine every part mesh of a shared material (as few
// merged meshes as the 64-binding batches allow), with cloth, particle
// clouds, obstacles, offsets, properties, tool data and bone constraints
// carried over. Everything made is carved from the caller's heap and refers
// to nothing of the parts, which may go as soon as the merge returns.
//
// Part data comes from files: each mesh is checked before it is copied, and
// a mesh the merged model cannot hold (a broken index, a third reduced
// level, a total past 16-bit indices, a bad seam or binding) is left out
// with a logged line while the rest still merges.

#include <cstdint>

class CTempHeap;
struct ModelFileDataV65;
struct ModelFileGeometryV1;
struct ModelFileProperties;
struct ModelFileToolV16;
struct ModelSkeletonDataV63;
struct ModelSkeletonOverridesV1;

// Merge flags.
constexpr uint32_t MODEL_MERGE_BAKE_MORPHS = 0x1;    // apply the weights, copy no morph target
constexpr uint32_t MODEL_MERGE_NEVER_UPCAST = 0x2;   // rigid meshes stay rigid beside skinned ones
constexpr uint32_t MODEL_MERGE_CLOTH_TO_MESH = 0x4;  // cloth flagged for it merges as a mesh

#pragma pack(push, 1)
struct ModelMergeMorphWeight {
    uint64_t mesh;  // the morph target's mesh token
    float weight;
    uint32_t unused;
};
#pragma pack(pop)
static_assert(sizeof(ModelMergeMorphWeight) == 16);

// Merges partCount parts (model data and geometry of each; either may be
// null) onto skeleton (may be null: every bone transform is then 0). The
// permutation of each part is the one with permutationToken, else its
// first. mergeParameter is the caller's and is not read.
void ModelFileMergeData(CTempHeap* heap, uint32_t partCount, const ModelFileDataV65* const* partData,
                        const ModelFileGeometryV1* const* partGeometry, const ModelSkeletonDataV63* skeleton,
                        uint32_t flags, uint32_t morphWeightCount, const ModelMergeMorphWeight* morphWeights,
                        uint32_t mergeParameter, ModelFileDataV65** outData, ModelFileGeometryV1** outGeometry,
                        uint64_t permutationToken);

// The smaller merges the model file manager runs beside it; an entry of a
// part may be null.
ModelFileProperties* ModelFileMergeProperties(CTempHeap* heap, uint32_t partCount,
                                              const ModelFileProperties* const* partProperties);
ModelFileToolV16* ModelFileMergeTool(CTempHeap* heap, uint32_t partCount, const ModelFileToolV16* const* partTool);
// Null when no part has a constraint.
ModelSkeletonOverridesV1* ModelFileMergeBoneConstraints(CTempHeap* heap, uint32_t partCount,
                                                        const ModelSkeletonOverridesV1* const* partConstraints);

// Frees the recycled binding nodes; from the program's exit routines.
void ModelMergeFreePools();
