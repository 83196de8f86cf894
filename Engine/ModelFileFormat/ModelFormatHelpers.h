#pragma once
// Small routines of the model file format: vertex strides and byte order,
// bone-name tokens and the skeleton name hash, the animation list of a bank,
// packed unit vectors and tangent frames, and the tables that turn file
// enumerations into the values the particle and obstacle code takes.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Gr/GrFvf.h"

struct ModelBoneData;
struct ModelFileAnimationBankV25;
struct ModelGrannySkeletonV1;
struct ModelMeshDataV66;
struct ModelMaterialDataV65;

// Vertex formats, in the graphics library's format bits. Bytes of one
// vertex; 0 for a format that is not valid (unknown bits, or both kinds of
// texture coordinates).
uint32_t ModelVertexStride(uint32_t fvf);
// Where an element starts inside a vertex of the format (the format must
// hold it and be valid).
uint32_t ModelVertexElementOffset(uint32_t fvf, uint32_t elementBit);
// Byte-order conversion of vertex bytes for codes 5 and 6 (other codes: no
// change). False, changing nothing, when the format is not valid or the
// bytes are not whole vertices.
bool ModelVertexSwap(uint32_t fvf, uint8_t* bytes, uint32_t size, unsigned code);

// Names and tokens.
const char* ModelNameAfterColon(const char* name);
uint64_t ModelBoneToken(const char* name);
int ModelNameCompareNoCase(const char* a, const char* b);
uint32_t ModelSkeletonNameHash(const ModelGrannySkeletonV1& skeleton);

// Materials: graphics sort order and flags of a model material.
constexpr uint32_t MODEL_SORT_ORDER_COUNT = 17;
extern const uint32_t MODEL_TO_GR_SORT[MODEL_SORT_ORDER_COUNT];
uint32_t ModelUtilGrSortOrder(const ModelMaterialDataV65& material);  // sortOrder validated first
uint32_t ModelUtilGrMaterialFlags(const ModelMaterialDataV65& material);

// Names, tokens and bounds of model data.
uint64_t ModelUtilNameToken(const char* name);  // the token of the text after the last ':'
// The token of a bone's name; 0 for an index past the bones.
uint64_t ModelUtilBoneToken(const ModelGrannySkeletonV1& skeleton, uint32_t boneIndex);
// Each name followed by '_', then the token's text when it is not 0; the
// name of a model merged from parts.
void ModelUtilBuildName(const char16_t* const* names, unsigned count, uint64_t token, TArray<char16_t>* out);
// The first bone whose whole name, or whose name after its first ':', has the
// token; -1 (null) when none has.
int ModelUtilFindNamedRecord(const ModelGrannySkeletonV1& skeleton, uint64_t token);
const ModelBoneData* ModelUtilFindNamedRecordData(const ModelGrannySkeletonV1& skeleton, uint64_t token);
// Appends the indices of the bones whose parent index is parentIndex (the
// roots for 0xFFFFFFFF), in bone order.
void ModelUtilCollectRecords(const ModelGrannySkeletonV1& skeleton, uint32_t parentIndex, TArray<uint32_t>* out);
// Copies the name into dest (destChars >= 1, cut to fit); when the token of
// the name after its last ':' maps to a replacement, the replacement's text
// takes the place of the copy's text after its first ':' (the whole text
// when it has none). Mirrored skeletons pair their bones this way.
void ModelUtilRenameToken(const char* source, char* dest, unsigned destChars,
                          const TDictionary<uint64_t, uint64_t>& replacements);

// What the runtime reads of one mesh of the GEOM chunk: its vertices,
// indices of each level of detail, box, morph targets and bone bindings.
struct ModelMeshInfo {
    uint32_t fvf;
    uint32_t vertexCount;
    const uint8_t* vertices;
    uint32_t lodCount;  // levels with an index list: 1 + the mesh's lods
    uint32_t indexCount[3];
    const uint16_t* indices[3];
    float minBound[3];
    float maxBound[3];
    uint32_t morphTargetCount;
    uint32_t boneBindingCount;
    const uint64_t* boneBindings;
};
// False (info zeroed) for a mesh without geometry.
bool ModelMeshGetData(const ModelMeshDataV66& mesh, ModelMeshInfo* info);

// The component-wise minimum and maximum of the first three floats of each
// vertex. False for no vertices or a format that is not valid.
bool ModelUtilVertexBounds(const uint8_t* vertices, uint32_t fvf, uint32_t vertexCount, float outMin[3],
                           float outMax[3]);

// Appends the animations and compound animations of a bank; every array but
// the tokens may be null. pointerSize: the width of the bank's kit blobs
// (the pack file's layout), for the durations of blobs not yet loaded.
void ModelFileListAnimations(const ModelFileAnimationBankV25& bank, unsigned pointerSize, TArray<uint64_t>* tokens,
                             TArray<float>* durations, TArray<float>* moveSpeeds, TArray<uint32_t>* additive,
                             TArray<uint32_t>* compound);

// Packed unit vectors and tangent frames.
void ModelUnpackUnitVector(uint32_t packed, float out[3]);
uint32_t ModelPackUnitVector(const float v[3]);
// frame: normal, tangent, bitangent.
void ModelTangentFrameApplyNormalDelta(const float delta[3], uint32_t frame[3], bool checkHandedness);

// Enumeration and flag tables. The enumerations report a value outside their
// table as invalid (false), which the file's validation refuses before any
// reader converts it.
bool ModelCurveTypeValid(uint32_t value);
bool ModelSpawnShapeConvert(uint32_t value, uint32_t* out);
bool ModelAlignmentConvert(uint32_t value, uint32_t* out);
bool ModelObstacleTypeConvert(uint32_t value, uint32_t* out);
uint32_t ModelCurlQualityConvert(uint32_t value);  // 0 for a value above 2
uint32_t ModelObstacleFlagsConvert(uint32_t value);
uint32_t ModelEmitterFlagsConvert(uint32_t value);
uint32_t ModelParticleFlagsConvert(uint32_t value);
