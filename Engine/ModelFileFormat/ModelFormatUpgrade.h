#pragma once
// Older layouts of the model chunks and the steps that bring them to the
// current ones. Each old layout is the current one with the members that
// changed since; the version tables (ModelFormatUpgrade.cpp) list every
// version, and the pack-file layer converts a chunk one entry at a time,
// calling the entry's step where matching by name cannot carry a member.
//
// The records below are the 64-bit layouts the steps and the tests touch;
// arrays whose element type changed between versions are untyped (void) and
// cast by their users.

#include <cstdint>

#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Packfile/Packfile.h"

#define MF_ARR(T, name) \
    uint32_t name##Count; \
    T* name

#pragma pack(push, 1)

// A kit blob stored without its pointer table.
struct ModelKitBlobV0 {
    MF_ARR(uint8_t, animation);
};

// ---- ROOT ---------------------------------------------------------------------
struct ModelRootMotionV0 {
    uint64_t sequence;
    MF_ARR(float, keys);
    MF_ARR(ModelFloat3, values);
};
struct ModelFileRootMotionV0 {
    MF_ARR(ModelRootMotionV0, rootMotions);
};

// ---- TOOL ---------------------------------------------------------------------
struct ModelToolCloudV0 {
    MF_ARR(const char*, cloudNames);
    MF_ARR(const char*, emitterNames);
    MF_ARR(const char*, obstacleNames);
};
struct ModelToolAnimationV0 {
    uint64_t name;
    const char16_t* filename;
    ModelKitBlobV0 data;
};
// Versions 0 to 4: obstacle names inside the cloud record, root motions and
// properties in the chunk, blit textures as file references.
struct ModelFileToolV0 {
    uint64_t modelType;
    MF_ARR(const char*, materialNames);
    ModelToolCloudV0* cloudData;
    MF_ARR(ModelToolBlitTextureV16, blitTextures);
    ModelToolStreakV16* streakData;
    ModelToolLightningV16* lightningData;
    MF_ARR(uint64_t, permutationTokens);
    MF_ARR(ModelToolAnimationV0, highLodAnimations);
    MF_ARR(ModelSequenceCompressionInfoV16, compressionInfos);
    const char* region;
    MF_ARR(ModelRootMotionV0, motions);
    MF_ARR(ModelPropertyData, properties);
};
// Version 5: the obstacle names at the top level.
struct ModelFileToolV5 {
    uint64_t modelType;
    MF_ARR(const char*, materialNames);
    MF_ARR(const char*, obstacleNames);
    ModelToolCloudV16* cloudData;
    MF_ARR(ModelToolBlitTextureV16, blitTextures);
    ModelToolStreakV16* streakData;
    ModelToolLightningV16* lightningData;
    MF_ARR(uint64_t, permutationTokens);
    MF_ARR(ModelToolAnimationV0, highLodAnimations);
    MF_ARR(ModelSequenceCompressionInfoV16, compressionInfos);
    const char* region;
    MF_ARR(ModelRootMotionV0, motions);
    MF_ARR(ModelPropertyData, properties);
};
// Versions 6 to 9: without root motions.
struct ModelFileToolV6 {
    uint64_t modelType;
    MF_ARR(const char*, materialNames);
    MF_ARR(const char*, obstacleNames);
    ModelToolCloudV16* cloudData;
    MF_ARR(ModelToolBlitTextureV16, blitTextures);
    ModelToolStreakV16* streakData;
    ModelToolLightningV16* lightningData;
    MF_ARR(uint64_t, permutationTokens);
    MF_ARR(ModelToolAnimationV0, highLodAnimations);
    MF_ARR(ModelSequenceCompressionInfoV16, compressionInfos);
    const char* region;
    MF_ARR(ModelPropertyData, properties);
};
// Versions 10 to 15: without properties; from 11 on the blit textures hold
// file names.
struct ModelFileToolV10 {
    uint64_t modelType;
    MF_ARR(const char*, materialNames);
    MF_ARR(const char*, obstacleNames);
    ModelToolCloudV16* cloudData;
    MF_ARR(ModelToolBlitTextureV16, blitTextures);
    ModelToolStreakV16* streakData;
    ModelToolLightningV16* lightningData;
    MF_ARR(uint64_t, permutationTokens);
    MF_ARR(ModelToolAnimationV0, highLodAnimations);
    MF_ARR(ModelSequenceCompressionInfoV16, compressionInfos);
    const char* region;
};

// ---- ANIM ---------------------------------------------------------------------
struct ModelUVAnimationV0 {
    uint8_t uvAnimId;
    MF_ARR(ModelTrackTypeDataV25, uvTransformData);
};
struct ModelVisTrackDataV0 {
    uint32_t boneIndex;
    MF_ARR(float, keys);
};
struct ModelMatConstAnimV0 {
    uint32_t matIndex;
    uint32_t constToken;
    uint32_t trackGroupIndex;
    uint32_t vectorTrackIndex;
    float initialValue[4];
};
struct ModelAnimationImportDataV0 {
    const char16_t* filename;
    MF_ARR(uint64_t, sequenceTokens);
};
// Versions 0 to 23 (the element types of the untyped arrays change at 12,
// 14 and 18: uvAnimData, visTrackData, matConstAnim).
struct ModelAnimationDataV0 {
    uint64_t token;
    ModelKitBlobV0 data;
    float moveSpeed;
    MF_ARR(void, visTrackData);
    MF_ARR(void, uvAnimData);
    MF_ARR(ModelBoneTrackListV25, cloudAnim);
    MF_ARR(void, matConstAnim);
    MF_ARR(uint16_t, morphTrackGroups);
    MF_ARR(float, triggerTimes);
    MF_ARR(uint64_t, triggerTokens);
    MF_ARR(ModelBoneTrackListV25, lightAnimData);
    uint32_t isAdditive;
    uint32_t variantCount;
    uint32_t variantIndices[3];
    MF_ARR(ModelAnimPropertyDataV25, properties);
    float center[3];
    float radius;
    MF_ARR(ModelTokenMapAnimV25, tokenMapAnims);
    MF_ARR(ModelBoneTrackListV25, bcAnim);
    MF_ARR(ModelStreakAnimV25, streakAnim);
    MF_ARR(ModelBoneTrackListV25, lightningAnim);
    MF_ARR(ModelBoneTrackListV25, windAnimData);
};
// The chunk root of versions 0 to 23 (imports change at 17).
struct ModelFileAnimationBankV0 {
    MF_ARR(ModelAnimationDataV0*, animations);
    MF_ARR(ModelCompoundAnimationDataV25, compoundAnimations);
    MF_ARR(uint64_t, fallbacks);
    MF_ARR(void, imports);
};
struct ModelAnimationLodV24 {
    ModelKitBlobV0 data;
    const char16_t* fileFull;
};
struct ModelAnimationDataV24 {
    uint64_t token;
    ModelKitBlobV0 data;
    ModelAnimationLodV24* animLod;
    float moveSpeed;
    MF_ARR(ModelVisTrackDataV33, visTrackData);
    MF_ARR(ModelUVAnimationV25, uvAnimData);
    MF_ARR(ModelBoneTrackListV25, cloudAnim);
    MF_ARR(ModelMatConstAnimV25, matConstAnim);
    MF_ARR(uint16_t, morphTrackGroups);
    MF_ARR(float, triggerTimes);
    MF_ARR(uint64_t, triggerTokens);
    MF_ARR(ModelBoneTrackListV25, lightAnimData);
    uint32_t isAdditive;
    uint32_t variantCount;
    uint32_t variantIndices[3];
    MF_ARR(ModelAnimPropertyDataV25, properties);
    float center[3];
    float radius;
    MF_ARR(ModelTokenMapAnimV25, tokenMapAnims);
    MF_ARR(ModelBoneTrackListV25, bcAnim);
    MF_ARR(ModelStreakAnimV25, streakAnim);
    MF_ARR(ModelBoneTrackListV25, lightningAnim);
    MF_ARR(ModelBoneTrackListV25, windAnimData);
};
struct ModelFileAnimationBankV24 {
    MF_ARR(ModelAnimationDataV24*, animations);
    MF_ARR(ModelCompoundAnimationDataV25, compoundAnimations);
    MF_ARR(uint64_t, fallbacks);
    MF_ARR(ModelAnimationImportDataV33, imports);
};
struct ModelFileAnimationV24 {
    ModelFileAnimationBankV24* bank;
    ModelKitBlobV0 anim;
};

// ---- SKEL and GEOM --------------------------------------------------------------
struct ModelBoneSymmetryV0 {
    uint64_t boneLeft;
    uint64_t boneRight;
};
struct ModelSkeletonDataV0 {
    ModelGrannyModelV1* grannyModel;
    MF_ARR(ModelBoneConstraintV63, boneConstraints);
    MF_ARR(uint32_t, boneFlags);
    MF_ARR(ModelBoneSymmetryV0, boneSymmetries);
    MF_ARR(uint32_t, emitterBones);
    MF_ARR(ModelTrackMaskV63, trackMasks);
};
struct ModelFileSkeletonV0 {
    ModelSkeletonDataV0* skeletonData;
    const char16_t* fileReference;
    ModelSkeletonOverridesV1* overrides;
};
struct ModelMeshGeometryV0 {
    ModelMeshVertexDataV1 verts;
    ModelMeshIndexDataV1 indices;
    MF_ARR(ModelMeshIndexDataV1, lods);
};
struct ModelMeshDataV0 {
    uint64_t visBone;
    MF_ARR(ModelMeshMorphTargetV66, morphTargets);
    uint32_t flags;
    MF_ARR(uint32_t, seamVertIndices);
    uint64_t meshName;
    float minBound[3];
    float maxBound[3];
    MF_ARR(GrBoundData, bounds);
    uint32_t materialIndex;
    const char* materialName;
    MF_ARR(const char*, boneNames);
    ModelMeshGeometryV0* geometry;
};
struct ModelFileGeometryV0 {
    MF_ARR(ModelMeshDataV0*, meshes);
};

// ---- COLL ---------------------------------------------------------------------
// Versions 0 to 2: cubes as transforms, point clouds, and meshes bound to
// animation sequences; version 3 has animations and boxes, 4 surfaces.
struct ModelCollisionCubeV0 {
    float transform[3][4];
    uint8_t surface;
};
struct ModelCollisionCloudV0 {
    MF_ARR(ModelFloat3, points);
};
struct ModelCollisionMeshV0 {
    MF_ARR(ModelFloat3, vertices);
    MF_ARR(uint16_t, indices);
    MF_ARR(uint8_t, surfaces);
    MF_ARR(ModelFloat3, navSeedPoints);
    MF_ARR(uint64_t, animationSequences);
};
struct ModelFileCollisionV0 {
    MF_ARR(ModelCollisionMeshV0, meshes);
    MF_ARR(ModelCollisionCloudV0, clouds);
    MF_ARR(ModelCollisionCubeV0, cubes);
    MF_ARR(ModelCollisionSphereV10, spheres);
    MF_ARR(ModelCollisionCapsuleV10, capsules);
};
struct ModelFileCollisionV3 {
    MF_ARR(ModelCollisionAnimationV10, animations);
    MF_ARR(ModelCollisionMeshV10, meshes);
    MF_ARR(ModelCollisionBoxV10, boxes);
    MF_ARR(ModelCollisionSphereV10, spheres);
    MF_ARR(ModelCollisionCapsuleV10, capsules);
};

#pragma pack(pop)
#undef MF_ARR

// The version table of a model chunk type (every type of MODEL_CHUNKS);
// null for any other code.
const PackFilter* ModelFileChunkFilter(uint32_t code);
// The schema of a version of a chunk type's table; null when the type or
// the version is unknown.
const PackFieldDef* ModelFileChunkSchema(uint32_t code, unsigned version);
// Writes a record into the pack file at any version of its chunk type's
// table: old files for the tests and the model tool.
void ModelFileWriteChunkAt(IPackFile* pack, uint32_t code, unsigned version, const void* record);
// Brings the stored kit files of the GR2S chunk (which the model readers'
// list leaves alone) to the current version; false when the chunk is newer
// than the program.
bool ModelFileFilterStoredFiles(IPackFile* pack);
// The sample model with its model data chunk at version 6 (animations,
// collision, skeleton and the box as a kit mesh inside it), in the layout of
// the bitness: old files for the model tool, the tests and the benchmarks.
void ModelSampleWriteVersion6(unsigned bitness, TArray<uint8_t>* image);
