#pragma once
// The chunks of model files (pack type MODL) at their current versions: the
// records as the program reads them (the pack format's 64-bit layout: packed,
// native pointers) and their schemas, whose closing records declare the
// 32-bit size that files keep. PACK_SCHEMA_CHECK proves both layouts at
// compile time.
//
// Tokens are 64-bit values (low word first); counted arrays are a count and
// a pointer; file references and wide strings are UTF-16 texts that may
// start at any byte (read them with PackTextUnit).

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

constexpr uint32_t MODEL_FILE_TYPE = PackFourCC("MODL");

constexpr uint32_t MODEL_CHUNK_MODL = PackFourCC("MODL");
constexpr uint32_t MODEL_CHUNK_ANIM = PackFourCC("ANIM");
constexpr uint32_t MODEL_CHUNK_COLL = PackFourCC("COLL");
constexpr uint32_t MODEL_CHUNK_GR2S = PackFourCC("GR2S");
constexpr uint32_t MODEL_CHUNK_TOOL = PackFourCC("TOOL");
constexpr uint32_t MODEL_CHUNK_ROOT = PackFourCC("ROOT");
constexpr uint32_t MODEL_CHUNK_VARA = PackFourCC("VARA");
constexpr uint32_t MODEL_CHUNK_ICON = PackFourCC("ICON");
constexpr uint32_t MODEL_CHUNK_SKEL = PackFourCC("SKEL");
constexpr uint32_t MODEL_CHUNK_PRPS = PackFourCC("PRPS");
constexpr uint32_t MODEL_CHUNK_GEOM = PackFourCC("GEOM");
constexpr uint32_t MODEL_CHUNK_EXPA = PackFourCC("EXPA");

// Current versions (the newest entry of each version table).
constexpr unsigned MODEL_VERSION_MODL = 65;
constexpr unsigned MODEL_VERSION_ANIM = 25;
constexpr unsigned MODEL_VERSION_COLL = 4;
constexpr unsigned MODEL_VERSION_GR2S = 4;
constexpr unsigned MODEL_VERSION_TOOL = 16;
constexpr unsigned MODEL_VERSION_ROOT = 1;
constexpr unsigned MODEL_VERSION_VARA = 0;
constexpr unsigned MODEL_VERSION_ICON = 0;
constexpr unsigned MODEL_VERSION_SKEL = 1;
constexpr unsigned MODEL_VERSION_PRPS = 0;
constexpr unsigned MODEL_VERSION_GEOM = 1;
constexpr unsigned MODEL_VERSION_EXPA = 3;

#define MF_F(kind, name) PackField(PACK_FIELD_##kind, name)
#define MF_R(kind, name, child) PackFieldRef(PACK_FIELD_##kind, name, child)
#define MF_N(name, child, count) PackFieldRef(PACK_FIELD_FIXED_ARRAY, name, child, count)
#define MF_ARR(T, name) \
    uint32_t name##Count; \
    T* name

#pragma pack(push, 1)

// Elements of the arrays of float2, float3 and float4.
struct ModelFloat2 {
    float v[2];
};
struct ModelFloat3 {
    float v[3];
};
struct ModelFloat4 {
    float v[4];
};

// ---- Shared custom records ------------------------------------------------

// Vertices with their format: vertexBytes = vertex count x stride(fvf).
struct ModelVertexBlock {
    uint32_t fvf;
    MF_ARR(uint8_t, vertices);
};
// A packed kit animation blob and its pointer table (positions of pointer fields).
struct ModelKitBlob {
    MF_ARR(uint8_t, animation);
    MF_ARR(uint32_t, pointers);
};
struct ModelMirrorSpec {
    MF_ARR(uint8_t, mirrorSpec);
};
struct ModelTrackMaskData {
    MF_ARR(uint8_t, trackMask);
};

// ---- Small chunks -----------------------------------------------------------

struct ModelRootMotionV1 {
    uint64_t sequence;
    MF_ARR(float, keys);
    MF_ARR(ModelFloat3, posValues);
    MF_ARR(ModelFloat4, quatValues);
};
struct ModelFileRootMotionV1 {
    MF_ARR(ModelRootMotionV1, rootMotions);
};
struct ModelFileVara {
    MF_ARR(uint8_t, varaData);
};
struct ModelFileIcon {
    MF_ARR(uint8_t, jpgData);
};
struct ModelFixedOffsetData {
    uint64_t name;
    uint64_t parentBone;
    float translation[3];
};
struct ModelPropertyData {
    uint64_t id;
    uint32_t type;
    uint32_t mergeIndex;
    float time;
    uint64_t val;
    const char16_t* strVal;
};
struct ModelFileProperties {
    MF_ARR(ModelFixedOffsetData, fixedOffsetData);
    MF_ARR(ModelPropertyData, properties);
};
struct ModelFileSnapPointV3 {
    uint64_t bone;
    uint64_t shape;
    uint32_t flags;
};
struct ModelExpansionEmitterV3 {
    float curl;
    float vortexSize;
    uint32_t curlQuality;
    uint32_t curlFlags;
    float fieldScale;
};
struct ModelFileExpansionV3 {
    MF_ARR(ModelFileSnapPointV3, snapPoints);
    float snapPointPriority;
    MF_ARR(ModelExpansionEmitterV3, emitters);
};
struct ModelGr2DataV4 {
    const char16_t* filename;
    uint32_t flags;
    MF_ARR(uint8_t, data);
};
struct ModelFileGr2sV4 {
    MF_ARR(ModelGr2DataV4, gr2Data);
};

// ---- MODL: model data, permutations, materials ------------------------------

struct ModelTextureDataV65 {
    const char16_t* filename;
    uint32_t textureFlags;  // bit 0: cube texture
    uint64_t token;
    uint64_t blitId;
    uint32_t uvAnimId;
    uint8_t uvPSInputIndex;
};
struct ModelConstantDataV65 {
    uint32_t name;
    float value[4];
    uint32_t constantFlags;
};
struct ModelMatConstLinkV65 {
    uint64_t linkToken;
    uint32_t constantToken;
};
struct ModelUVTransLinkV65 {
    uint64_t linkToken;
    uint32_t uvAnimId;
    uint8_t type;
};
struct ModelMaterialTexTransformV65 {
    uint32_t flags;
    uint8_t uvIndex;
    uint8_t columns;
    uint8_t rows;
    uint16_t count;
    float fps;
    float scroll[2];
    float scrollFreq[2];
    float scale[2];
    float scaleFreq[2];
    float rotate;
    float rotate2;  // the schema names it "rotate" a second time
};
struct ModelMaterialDataV65 {
    uint64_t token;
    uint32_t materialId;
    const char16_t* filename;
    uint32_t materialFlags;
    uint32_t sortOrder;  // below MODEL_SORT_ORDER_COUNT
    MF_ARR(ModelTextureDataV65, textures);
    MF_ARR(ModelConstantDataV65, constants);
    MF_ARR(ModelMatConstLinkV65, matConstLinks);
    MF_ARR(ModelUVTransLinkV65, uvTransLinks);
    MF_ARR(ModelMaterialTexTransformV65, texTransforms);
    uint8_t texCoordCount;
};
struct ModelPermutationDataV65 {
    uint64_t token;
    MF_ARR(ModelMaterialDataV65*, materials);  // null entries allowed
};
struct ModelMatrix43V65 {
    float x[4];
    float y[4];
    float z[4];
};
struct ModelParticleCurveV65 {
    uint8_t curveType;
    MF_ARR(ModelFloat2, keys);
};
struct ModelParticleFlipbookV65 {
    uint8_t columns;
    uint8_t count;
    float fps;
    uint8_t rows;
    uint8_t start;
};
struct ModelParticleCloudV65 {
    float acceleration[3];
    uint64_t bone;
    float drag;
    MF_ARR(uint32_t, emitterIndices);
    uint32_t fvf;
    uint32_t flags;
    uint32_t materialIndex;
    MF_ARR(uint32_t, obstacleIndices);
    float velocity[3];
};
struct ModelParticleEmitterV65 {
    float acceleration[4][2];
    float accelerationDistRange[2];
    float accelerationDistSpeed[2];
    uint32_t affinity;
    float alignmentDir[3];
    uint64_t bone;
    float colorBegin[4];
    float colorEnd[4];
    float colorPeriod;
    float colorFalloff[2];
    float drag;
    uint32_t emitterFlags;
    float offset;
    ModelParticleCurveV65* opacityCurve;
    uint32_t opacityCurvePreset;
    uint32_t flags;
    ModelParticleFlipbookV65* flipbook;
    float lifetime[2];
    float rotationChange[2];
    float rotationDrag;
    float rotationInitial[2];
    float scaleChange[2][2];
    float scaleInitial[2][2];
    ModelParticleCurveV65* scaleCurve;
    uint32_t scaleCurvePreset;
    float velocity[4][2];
    float velocityDistRange[2];
    float velocityDistSpeed[2];
    float velocityInherit[2];
    float spawnGroupSize[2];
    float spawnPeriod;
    float spawnProbability;
    float spawnRadius[2];
    float spawnWindEmit[2];
    float spawnWindSpeed[2];
    float texCoordRect[4];
    ModelMatrix43V65* transform;
    uint8_t windInfluence;
    uint8_t alignmentType;
    uint8_t spawnShape;
};
struct ModelCloudDataV65 {
    MF_ARR(ModelParticleCloudV65, clouds);
    MF_ARR(ModelParticleEmitterV65, emitters);
};
struct ModelObstacleDataV65 {
    uint32_t affinity;
    uint64_t bone;
    uint8_t type;
    uint8_t response;
    uint32_t flags;
    float dragCoef;
    float gravityCoef;
    float length;
    float width;
    float height;
    float radius;
    ModelMatrix43V65* transform;
};
struct ModelStreakV65 {
    float acceleration[3];
    float velocity[3];
    MF_ARR(uint32_t, anchorIndices);
    uint64_t bone;
    uint32_t flags;
    float jitter;
    uint32_t materialIndex;
    float noise;
    float spawnDist;
    float texScale;
    float wind;
};
struct ModelStreakAnchorV65 {
    uint64_t bone;
    uint32_t colorStart;
    uint32_t colorEnd;
    float falloff;
    float lifetime;
    uint32_t flags;
    float texV;
};
struct ModelStreakDataV65 {
    MF_ARR(ModelStreakV65, streaks);
    MF_ARR(ModelStreakAnchorV65, anchors);
};
struct ModelEffectLightV65 {
    uint64_t bone;
    uint8_t color[3];
    float farDistance;
    float intensity;
    float nearDistance;
};
struct ModelLightDataV65 {
    MF_ARR(ModelEffectLightV65, effectLights);
};
struct ModelEffectWindV65 {
    uint64_t bone;
    float farDistance;
    float intensity;
    float nearDistance;
};
struct ModelWindDataV65 {
    MF_ARR(ModelEffectWindV65, effectWind);
};
struct ModelLightningSystemV65 {
    uint64_t bone;
    MF_ARR(uint16_t, boltIndices);
    uint32_t flags;
    uint32_t fvf;
    uint32_t materialIndex;
};
struct ModelLightningBoltV65 {
    uint64_t bone;
    MF_ARR(uint16_t, nodeIndices);
    uint32_t colorBegin[3];
    uint32_t colorEnd[3];
    float colorPeriod;
    float colorFalloff[2];
    uint32_t flags;
    ModelParticleFlipbookV65* flipbook;
    float fps;
    float frequency;
    uint32_t groupMax;
    uint32_t groupMin;
    float probability;
    float lifetime[2];
    uint16_t numSegments;
    float opacity[2];
    uint8_t opacityPreset;
    float texOffset;
    float texRange[2];
    float texScale;
    float texSpeed;
    uint8_t thicknessPreset;
    float thicknessRange[2];
    uint8_t type;
    float variance;
    uint8_t variancePreset;
    float noise;
};
struct ModelLightningNodeV65 {
    uint64_t bone;
    MF_ARR(uint16_t, childrenIndices);
    uint32_t flags;
    float probability;
    float radius[2];
    uint8_t shape;
    float updatePos;
};
struct ModelLightningDataV65 {
    MF_ARR(ModelLightningSystemV65, systems);
    MF_ARR(ModelLightningBoltV65, bolts);
    MF_ARR(ModelLightningNodeV65, nodes);
};
struct ModelSoftBodyDataV65 {
    uint32_t materialIndex;
    uint32_t flags;
    uint32_t vertexFvf;
    MF_ARR(uint8_t, vertBytes);
    MF_ARR(uint16_t, indices);
    MF_ARR(uint64_t, bones);
};
struct ModelClothBoneWeightV65 {
    uint64_t token;
    uint8_t weight;
};
struct ModelClothMeshGroupV65 {
    MF_ARR(ModelClothBoneWeightV65, weights);
};
struct ModelClothGroupBindingV65 {
    uint64_t strippedToken;
    const char* boneName;
    float OBBMin[3];
    float OBBMax[3];
};
struct ModelClothSoftLockV65 {
    uint8_t weight;
    uint16_t vertIndex;
};
struct ModelClothConstraintV65 {
    uint16_t distance;
    uint16_t relationship;
    uint16_t vertIndexA;
    uint16_t vertIndexB;
};
struct ModelClothDataV65 {
    uint32_t materialIndex;
    float drag;
    float gravity;
    float compressibility;
    float slack;
    float stretchiness;
    float weight;
    float wind;
    ModelVertexBlock mesh;
    MF_ARR(uint16_t, indices);
    MF_ARR(ModelClothMeshGroupV65, groups);
    MF_ARR(ModelClothGroupBindingV65, groupBindings);
    MF_ARR(ModelClothSoftLockV65, softLocks);
    MF_ARR(ModelClothConstraintV65, lod0Constraints);
    MF_ARR(ModelClothConstraintV65, lod1Constraints);
    MF_ARR(uint16_t, lod1Indices);
    MF_ARR(ModelFloat3, barycentricCoords);
    MF_ARR(uint16_t, barycentricIndices);
    MF_ARR(uint32_t, obstacleIndices);
    uint16_t lockCount;
    MF_ARR(uint32_t, lockedNormals);
    MF_ARR(uint32_t, lockedTanegents);
    MF_ARR(uint32_t, lockedBitangents);
    uint16_t lod1VertexCount;
    uint8_t flags;
    uint8_t rigidness;
    float translateWeight;
    uint64_t visBone;
};
struct ModelBoneOffsetDataV65 {
    uint64_t bone;
    float translation[3];
    float rotation[4];
    float boneInverseOffset[3][4];
};
struct ModelBoundingSphereV65 {
    float center[3];
    float radius;
};
struct ModelFileDataV65 {
    MF_ARR(ModelPermutationDataV65, permutations);
    ModelCloudDataV65* cloudData;
    MF_ARR(ModelObstacleDataV65, obstacles);
    ModelStreakDataV65* streakData;
    ModelLightDataV65* lightData;
    MF_ARR(ModelClothDataV65, clothData);
    ModelWindDataV65* windData;
    MF_ARR(uint64_t, actionOffsetNames);
    MF_ARR(ModelFloat3, actionOffsets);  // one per name
    float lodOverride[2];
    const char16_t* soundScript;
    ModelLightningDataV65* lightningData;
    MF_ARR(ModelSoftBodyDataV65, softBodyData);
    MF_ARR(ModelBoneOffsetDataV65, boneOffsetData);
    ModelBoundingSphereV65* boundingSphere;
};

// ---- GEOM and SKEL ----------------------------------------------------------

struct ModelMeshMorphVertV66 {
    uint16_t index;
    float vector[3];
};
struct ModelMeshMorphTargetV66 {
    MF_ARR(ModelMeshMorphVertV66, positions);
    MF_ARR(ModelMeshMorphVertV66, normals);
    uint64_t mesh;
};
struct GrBoundData {
    float center[3];
    float boxExtent[3];
    float sphereRadius;
};
struct ModelMeshVertexDataV1 {
    uint32_t vertexCount;
    ModelVertexBlock mesh;
};
struct ModelMeshIndexDataV1 {
    MF_ARR(uint16_t, indices);
};
struct ModelMeshGeometryV1 {
    ModelMeshVertexDataV1 verts;
    ModelMeshIndexDataV1 indices;
    MF_ARR(ModelMeshIndexDataV1, lods);
    MF_ARR(uint32_t, transforms);
};
struct ModelMeshDataV66 {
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
    MF_ARR(uint64_t, boneBindings);
    ModelMeshGeometryV1* geometry;
};
struct ModelFileGeometryV1 {
    MF_ARR(ModelMeshDataV66*, meshes);
};

struct ModelTransformData {
    uint32_t Flags;
    float Position[3];
    float Orientation[4];
    float ScaleShear[3][3];
};
struct ModelBoneData {
    const char* Name;
    uint32_t ParentIndex;  // 0xFFFFFFFF for a root
    ModelTransformData LocalTransform;
    float InverseWorld4x4[4][4];
    float LODError;
    uint8_t* ExtendedDataType;
    uint8_t* ExtendedDataObject;
};
struct ModelGrannySkeletonV1 {
    const char* Name;
    MF_ARR(ModelBoneData, Bones);
    uint32_t LODType;
    uint8_t* ExtendedDataType;
    uint8_t* ExtendedDataObject;
};
struct ModelMeshBindingData {
    uint8_t* Mesh;
};
struct ModelGrannyModelV1 {
    const char* Name;
    ModelGrannySkeletonV1* Skeleton;
    ModelTransformData InitialPlacement;
    MF_ARR(ModelMeshBindingData, MeshBindings);
    uint8_t* ExtendedDataType;
    uint8_t* ExtendedDataObject;
};
struct ModelBoneConstraintLinkV63 {
    float angle;
    float azimuth;
    float distance[2];
    uint64_t token;
};
struct ModelBoneConstraintV63 {
    uint64_t token;
    uint16_t flags;
    float twistOffset;
    float animBlend;
    float drag;
    float ellipseRatio;
    float gravity;
    float collisionRadius;
    float wind;
    float angle[2];
    float angleStrength;
    uint8_t angleType;
    float distanceInner[2];
    float distanceInnerStrength;
    uint8_t distanceInnerType;
    MF_ARR(ModelBoneConstraintLinkV63, links);
    float distanceOuter[2];
    float distanceOuterStrength;
    uint8_t distanceOuterType;
    float twist[2];
    float twistStrength;
    uint8_t twistType;
};
struct ModelTrackMaskV63 {
    ModelTrackMaskData data;
    uint64_t token;
};
struct ModelSkeletonDataV63 {
    ModelGrannyModelV1* grannyModel;
    MF_ARR(ModelBoneConstraintV63, boneConstraints);
    MF_ARR(uint32_t, boneFlags);
    ModelMirrorSpec mirrorSpec;
    MF_ARR(uint32_t, emitterBones);
    MF_ARR(ModelTrackMaskV63, trackMasks);
};
struct ModelSkeletonOverridesV1 {
    MF_ARR(ModelBoneConstraintV63, boneConstraints);
};
struct ModelFileSkeletonV1 {
    ModelSkeletonDataV63* skeletonData;
    const char16_t* fileReference;
    ModelSkeletonOverridesV1* overrides;
};

// ---- ANIM -------------------------------------------------------------------

struct ModelAnimationLodV25 {
    ModelKitBlob data;
    const char16_t* fileFull;
};
struct ModelTrackTypeDataV25 {
    uint8_t type;
    uint32_t trackGroupIndex;
    uint32_t vectorTrackIndex;
    float initialValue[4];
};
struct ModelBoneTrackListV25 {  // cloud, light, bone-constraint, anchor, lightning and wind tracks
    uint64_t bone;
    MF_ARR(ModelTrackTypeDataV25, tracks);
};
struct ModelStreakAnimV25 {
    uint64_t bone;
    MF_ARR(ModelBoneTrackListV25, anchorAnim);
};
struct ModelUVAnimationV25 {
    uint32_t uvAnimId;
    MF_ARR(ModelTrackTypeDataV25, uvTransformData);
};
struct ModelVisTrackDataV33 {
    uint64_t boneToken;
    MF_ARR(float, keys);
};
struct ModelMatConstAnimV25 {
    uint32_t materialId;
    uint32_t constToken;
    uint32_t trackGroupIndex;
    uint32_t vectorTrackIndex;
    float initialValue[4];
};
struct ModelTokenMapAnimV25 {
    uint64_t linkToken;
    uint32_t trackGroupIndex;
    uint32_t vectorTrackIndex;
    float initialValue[4];
};
struct ModelAnimPropertyDataV25 {
    uint64_t id;
    uint32_t type;
    float time;
    uint64_t val;
    const char16_t* strVal;
};
struct ModelAnimationDataV33 {
    uint64_t token;
    ModelKitBlob data;
    ModelAnimationLodV25* animLod;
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
    uint32_t variantCount;  // at most MODEL_ANIM_VARIANT_MAX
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
struct ModelCompoundAnimationDataV25 {
    uint64_t token;
    uint64_t start;
    uint64_t loop;
    uint64_t end;
};
struct ModelAnimationImportSequenceV25 {
    uint64_t name;
    float duration;
};
struct ModelAnimationImportDataV33 {
    const char16_t* filename;
    MF_ARR(ModelAnimationImportSequenceV25, sequences);
};
struct ModelFileAnimationBankV25 {
    MF_ARR(ModelAnimationDataV33*, animations);
    MF_ARR(ModelCompoundAnimationDataV25, compoundAnimations);
    MF_ARR(uint64_t, fallbacks);
    MF_ARR(ModelAnimationImportDataV33, imports);
};
struct ModelFileAnimationV25 {
    ModelFileAnimationBankV25* bank;
    ModelKitBlob anim;
};

// ---- COLL and TOOL ----------------------------------------------------------

struct ModelCollisionKeyFrameV10 {
    float time;
    float position[3];
    float orientation[4];
};
struct ModelCollisionAnimatedObjectV10 {
    MF_ARR(uint32_t, shapeIndices);
    MF_ARR(ModelCollisionKeyFrameV10, keyFrames);
};
struct ModelCollisionAnimationV10 {
    uint64_t animation;
    MF_ARR(ModelCollisionAnimatedObjectV10, objects);
    MF_ARR(ModelFloat3, targetPoints);
};
struct ModelCollisionMeshV10 {
    MF_ARR(ModelFloat3, vertices);
    MF_ARR(uint16_t, indices);
    MF_ARR(uint8_t, surfaces);
    MF_ARR(ModelFloat3, navSeedPoints);
};
struct ModelCollisionBoxV10 {
    float dimensions[3];
    float position[3];
    float rotation[4];
    uint8_t surface;
};
struct ModelCollisionSphereV10 {
    float radius;
    float position[3];
    uint8_t surface;
};
struct ModelCollisionCapsuleV10 {
    float p0[3];
    float p1[3];
    float radius;
    uint8_t surface;
};
struct ModelCollisionSurfaceV10 {
    MF_ARR(uint64_t, tokens);
};
struct ModelFileCollisionV10 {
    MF_ARR(ModelCollisionAnimationV10, animations);
    MF_ARR(ModelCollisionMeshV10, meshes);
    MF_ARR(ModelCollisionBoxV10, boxes);
    MF_ARR(ModelCollisionSphereV10, spheres);
    MF_ARR(ModelCollisionCapsuleV10, capsules);
    MF_ARR(ModelCollisionSurfaceV10, surfaces);
};
struct ModelToolCloudV16 {
    MF_ARR(const char*, cloudNames);
    MF_ARR(const char*, emitterNames);
};
struct ModelToolBlitTextureV16 {
    uint64_t blitId;
    const char16_t* filename;
};
struct ModelToolStreakV16 {
    MF_ARR(const char*, streakNames);
    MF_ARR(const char*, anchorNames);
};
struct ModelToolLightningV16 {
    MF_ARR(const char*, systemNames);
    MF_ARR(const char*, boltNames);
    MF_ARR(const char*, nodeNames);
};
struct ModelToolAnimationV16 {
    uint64_t name;
    const char16_t* filename;
    ModelKitBlob data;
};
struct ModelSequenceCompressionInfoV16 {
    uint64_t animToken;
    const char16_t* cmpGroup;
    const char16_t* cmpType;
};
struct ModelFileToolV16 {
    uint64_t modelType;
    MF_ARR(const char*, materialNames);
    MF_ARR(const char*, obstacleNames);
    ModelToolCloudV16* cloudData;
    MF_ARR(ModelToolBlitTextureV16, blitTextures);
    ModelToolStreakV16* streakData;
    ModelToolLightningV16* lightningData;
    MF_ARR(uint64_t, permutationTokens);
    MF_ARR(ModelToolAnimationV16, highLodAnimations);
    MF_ARR(ModelSequenceCompressionInfoV16, compressionInfos);
    const char* region;
};

#pragma pack(pop)
#undef MF_ARR

// Byte-order routines of the custom records (ModelFormatSwap.cpp); they act
// only for the big-endian conversion codes 5 and 6.
void PackVertexType(void* record, unsigned code);
void PackGrannyAnimationTypeV1(void* record, unsigned code);
void PackGrannyMirrorSpecType(void* record, unsigned code);
void PackGrannyTrackMaskType(void* record, unsigned code);

// ---- Schemas ----------------------------------------------------------------

inline constexpr PackFieldDef PACK_VERTEX_TYPE[] = {
    MF_F(DWORD, "fvf"), MF_R(ARRAY, "vertices", PACK_SCHEMA_BYTE), PackFieldEnd("PackVertexType", 12, PackVertexType)};
inline constexpr PackFieldDef PACK_GRANNY_ANIMATION_TYPE_V1[] = {
    MF_R(ARRAY, "animation", PACK_SCHEMA_BYTE), MF_R(ARRAY, "pointers", PACK_SCHEMA_DWORD),
    PackFieldEnd("PackGrannyAnimationTypeV1", 16, PackGrannyAnimationTypeV1)};
inline constexpr PackFieldDef PACK_GRANNY_MIRROR_SPEC_TYPE[] = {
    MF_R(ARRAY, "mirrorSpec", PACK_SCHEMA_BYTE), PackFieldEnd("PackGrannyMirrorSpecType", 8, PackGrannyMirrorSpecType)};
inline constexpr PackFieldDef PACK_GRANNY_TRACK_MASK_TYPE[] = {
    MF_R(ARRAY, "trackMask", PACK_SCHEMA_BYTE), PackFieldEnd("PackGrannyTrackMaskType", 8, PackGrannyTrackMaskType)};
PACK_SCHEMA_CHECK(ModelVertexBlock, PACK_VERTEX_TYPE);
PACK_SCHEMA_CHECK(ModelKitBlob, PACK_GRANNY_ANIMATION_TYPE_V1);
PACK_SCHEMA_CHECK(ModelMirrorSpec, PACK_GRANNY_MIRROR_SPEC_TYPE);
PACK_SCHEMA_CHECK(ModelTrackMaskData, PACK_GRANNY_TRACK_MASK_TYPE);

// Small chunks.
inline constexpr PackFieldDef MODEL_ROOT_MOTION_V1[] = {
    MF_F(QWORD, "sequence"), MF_R(ARRAY, "keys", PACK_SCHEMA_FLOAT), MF_R(ARRAY, "posValues", PACK_SCHEMA_FLOAT3),
    MF_R(ARRAY, "quatValues", PACK_SCHEMA_FLOAT4), PackFieldEnd("ModelRootMotionV1", 32)};
inline constexpr PackFieldDef MODEL_FILE_ROOT_MOTION_V1[] = {MF_R(ARRAY, "rootMotions", MODEL_ROOT_MOTION_V1),
                                                             PackFieldEnd("ModelFileRootMotionV1", 8)};
inline constexpr PackFieldDef MODEL_FILE_VARA[] = {MF_R(ARRAY, "varaData", PACK_SCHEMA_BYTE),
                                                   PackFieldEnd("ModelFileVara", 8)};
inline constexpr PackFieldDef MODEL_FILE_ICON[] = {MF_R(ARRAY, "jpgData", PACK_SCHEMA_BYTE),
                                                   PackFieldEnd("ModelFileIcon", 8)};
inline constexpr PackFieldDef MODEL_FIXED_OFFSET_DATA[] = {MF_F(QWORD, "name"), MF_F(QWORD, "parentBone"),
                                                           MF_F(FLOAT3, "translation"),
                                                           PackFieldEnd("ModelFixedOffsetData", 28)};
inline constexpr PackFieldDef MODEL_PROPERTY_DATA[] = {
    MF_F(QWORD, "id"),  MF_F(DWORD, "type"), MF_F(DWORD, "mergeIndex"), MF_F(FLOAT, "time"),
    MF_F(QWORD, "val"), MF_F(FILEREF, "strVal"), PackFieldEnd("ModelPropertyData", 32)};
inline constexpr PackFieldDef MODEL_FILE_PROPERTIES[] = {MF_R(ARRAY, "fixedOffsetData", MODEL_FIXED_OFFSET_DATA),
                                                         MF_R(ARRAY, "properties", MODEL_PROPERTY_DATA),
                                                         PackFieldEnd("ModelFileProperties", 16)};
inline constexpr PackFieldDef MODEL_FILE_SNAP_POINT_V3[] = {MF_F(QWORD, "bone"), MF_F(QWORD, "shape"),
                                                            MF_F(DWORD, "flags"),
                                                            PackFieldEnd("ModelFileSnapPointV3", 20)};
inline constexpr PackFieldDef MODEL_EXPANSION_EMITTER_V3[] = {
    MF_F(FLOAT, "curl"), MF_F(FLOAT, "vortexSize"), MF_F(DWORD, "curlQuality"), MF_F(DWORD, "curlFlags"),
    MF_F(FLOAT, "fieldScale"), PackFieldEnd("ModelExpansionEmitterV3", 20)};
inline constexpr PackFieldDef MODEL_FILE_EXPANSION_V3[] = {MF_R(ARRAY, "snapPoints", MODEL_FILE_SNAP_POINT_V3),
                                                           MF_F(FLOAT, "snapPointPriority"),
                                                           MF_R(ARRAY, "emitters", MODEL_EXPANSION_EMITTER_V3),
                                                           PackFieldEnd("ModelFileExpansionV3", 20)};
inline constexpr PackFieldDef MODEL_GR2_DATA_V4[] = {MF_F(WSTRING, "filename"), MF_F(DWORD, "flags"),
                                                     MF_R(ARRAY, "data", PACK_SCHEMA_BYTE),
                                                     PackFieldEnd("ModelGr2DataV4", 16)};
inline constexpr PackFieldDef MODEL_FILE_GR2S_V4[] = {MF_R(ARRAY, "gr2Data", MODEL_GR2_DATA_V4),
                                                      PackFieldEnd("ModelFileGr2sV4", 8)};
PACK_SCHEMA_CHECK(ModelRootMotionV1, MODEL_ROOT_MOTION_V1);
PACK_SCHEMA_CHECK(ModelFileRootMotionV1, MODEL_FILE_ROOT_MOTION_V1);
PACK_SCHEMA_CHECK(ModelFileVara, MODEL_FILE_VARA);
PACK_SCHEMA_CHECK(ModelFileIcon, MODEL_FILE_ICON);
PACK_SCHEMA_CHECK(ModelFixedOffsetData, MODEL_FIXED_OFFSET_DATA);
PACK_SCHEMA_CHECK(ModelPropertyData, MODEL_PROPERTY_DATA);
PACK_SCHEMA_CHECK(ModelFileProperties, MODEL_FILE_PROPERTIES);
PACK_SCHEMA_CHECK(ModelFileSnapPointV3, MODEL_FILE_SNAP_POINT_V3);
PACK_SCHEMA_CHECK(ModelExpansionEmitterV3, MODEL_EXPANSION_EMITTER_V3);
PACK_SCHEMA_CHECK(ModelFileExpansionV3, MODEL_FILE_EXPANSION_V3);
PACK_SCHEMA_CHECK(ModelGr2DataV4, MODEL_GR2_DATA_V4);
PACK_SCHEMA_CHECK(ModelFileGr2sV4, MODEL_FILE_GR2S_V4);

// MODL.
inline constexpr PackFieldDef MODEL_TEXTURE_DATA_V65[] = {
    MF_F(FILEREF, "filename"), MF_F(DWORD, "textureFlags"), MF_F(QWORD, "token"), MF_F(QWORD, "blitId"),
    MF_F(DWORD, "uvAnimId"),   MF_F(BYTE, "uvPSInputIndex"), PackFieldEnd("ModelTextureDataV65", 29)};
inline constexpr PackFieldDef MODEL_CONSTANT_DATA_V65[] = {MF_F(DWORD, "name"), MF_F(FLOAT4, "value"),
                                                           MF_F(DWORD, "constantFlags"),
                                                           PackFieldEnd("ModelConstantDataV65", 24)};
inline constexpr PackFieldDef MODEL_MAT_CONST_LINK_V65[] = {MF_F(QWORD, "linkToken"), MF_F(DWORD, "constantToken"),
                                                            PackFieldEnd("ModelMatConstLinkV65", 12)};
inline constexpr PackFieldDef MODEL_UV_TRANS_LINK_V65[] = {MF_F(QWORD, "linkToken"), MF_F(DWORD, "uvAnimId"),
                                                           MF_F(BYTE, "type"), PackFieldEnd("ModelUVTransLinkV65", 13)};
inline constexpr PackFieldDef MODEL_MATERIAL_TEX_TRANSFORM_V65[] = {
    MF_F(DWORD, "flags"),      MF_F(BYTE, "uvIndex"), MF_F(BYTE, "columns"),   MF_F(BYTE, "rows"),
    MF_F(WORD, "count"),       MF_F(FLOAT, "fps"),    MF_F(FLOAT2, "scroll"),  MF_F(FLOAT2, "scrollFreq"),
    MF_F(FLOAT2, "scale"),     MF_F(FLOAT2, "scaleFreq"), MF_F(FLOAT, "rotate"), MF_F(FLOAT, "rotate"),
    PackFieldEnd("ModelMaterialTexTransformV65", 53)};
inline constexpr PackFieldDef MODEL_MATERIAL_DATA_V65[] = {
    MF_F(QWORD, "token"),
    MF_F(DWORD, "materialId"),
    MF_F(FILEREF, "filename"),
    MF_F(DWORD, "materialFlags"),
    MF_F(DWORD, "sortOrder"),
    MF_R(ARRAY, "textures", MODEL_TEXTURE_DATA_V65),
    MF_R(ARRAY, "constants", MODEL_CONSTANT_DATA_V65),
    MF_R(ARRAY, "matConstLinks", MODEL_MAT_CONST_LINK_V65),
    MF_R(ARRAY, "uvTransLinks", MODEL_UV_TRANS_LINK_V65),
    MF_R(ARRAY, "texTransforms", MODEL_MATERIAL_TEX_TRANSFORM_V65),
    MF_F(BYTE, "texCoordCount"),
    PackFieldEnd("ModelMaterialDataV65", 65)};
inline constexpr PackFieldDef MODEL_PERMUTATION_DATA_V65[] = {
    MF_F(QWORD, "token"), MF_R(PTR_ARRAY, "materials", MODEL_MATERIAL_DATA_V65),
    PackFieldEnd("ModelPermutationDataV65", 16)};
inline constexpr PackFieldDef MODEL_MATRIX43_V65[] = {MF_F(FLOAT4, "x"), MF_F(FLOAT4, "y"), MF_F(FLOAT4, "z"),
                                                      PackFieldEnd("ModelMatrix43V65", 48)};
inline constexpr PackFieldDef MODEL_PARTICLE_CURVE_V65[] = {MF_F(BYTE, "curveType"),
                                                            MF_R(ARRAY, "keys", PACK_SCHEMA_FLOAT2),
                                                            PackFieldEnd("ModelParticleCurveV65", 9)};
inline constexpr PackFieldDef MODEL_PARTICLE_FLIPBOOK_V65[] = {
    MF_F(BYTE, "columns"), MF_F(BYTE, "count"), MF_F(FLOAT, "fps"), MF_F(BYTE, "rows"), MF_F(BYTE, "start"),
    PackFieldEnd("ModelParticleFlipbookV65", 8)};
inline constexpr PackFieldDef MODEL_PARTICLE_CLOUD_V65[] = {
    MF_F(FLOAT3, "acceleration"), MF_F(QWORD, "bone"),   MF_F(FLOAT, "drag"),
    MF_R(ARRAY, "emitterIndices", PACK_SCHEMA_DWORD),    MF_F(DWORD, "fvf"), MF_F(DWORD, "flags"),
    MF_F(DWORD, "materialIndex"), MF_R(ARRAY, "obstacleIndices", PACK_SCHEMA_DWORD), MF_F(FLOAT3, "velocity"),
    PackFieldEnd("ModelParticleCloudV65", 64)};
inline constexpr PackFieldDef MODEL_PARTICLE_EMITTER_V65[] = {
    MF_N("acceleration", PACK_SCHEMA_FLOAT2, 4),
    MF_F(FLOAT2, "accelerationDistRange"),
    MF_F(FLOAT2, "accelerationDistSpeed"),
    MF_F(DWORD, "affinity"),
    MF_F(FLOAT3, "alignmentDir"),
    MF_F(QWORD, "bone"),
    MF_F(FLOAT4, "colorBegin"),
    MF_F(FLOAT4, "colorEnd"),
    MF_F(FLOAT, "colorPeriod"),
    MF_F(FLOAT2, "colorFalloff"),
    MF_F(FLOAT, "drag"),
    MF_F(DWORD, "emitterFlags"),
    MF_F(FLOAT, "offset"),
    MF_R(PTR, "opacityCurve", MODEL_PARTICLE_CURVE_V65),
    MF_F(DWORD, "opacityCurvePreset"),
    MF_F(DWORD, "flags"),
    MF_R(PTR, "flipbook", MODEL_PARTICLE_FLIPBOOK_V65),
    MF_F(FLOAT2, "lifetime"),
    MF_F(FLOAT2, "rotationChange"),
    MF_F(FLOAT, "rotationDrag"),
    MF_F(FLOAT2, "rotationInitial"),
    MF_N("scaleChange", PACK_SCHEMA_FLOAT2, 2),
    MF_N("scaleInitial", PACK_SCHEMA_FLOAT2, 2),
    MF_R(PTR, "scaleCurve", MODEL_PARTICLE_CURVE_V65),
    MF_F(DWORD, "scaleCurvePreset"),
    MF_N("velocity", PACK_SCHEMA_FLOAT2, 4),
    MF_F(FLOAT2, "velocityDistRange"),
    MF_F(FLOAT2, "velocityDistSpeed"),
    MF_F(FLOAT2, "velocityInherit"),
    MF_F(FLOAT2, "spawnGroupSize"),
    MF_F(FLOAT, "spawnPeriod"),
    MF_F(FLOAT, "spawnProbability"),
    MF_F(FLOAT2, "spawnRadius"),
    MF_F(FLOAT2, "spawnWindEmit"),
    MF_F(FLOAT2, "spawnWindSpeed"),
    MF_F(FLOAT4, "texCoordRect"),
    MF_R(PTR, "transform", MODEL_MATRIX43_V65),
    MF_F(BYTE, "windInfluence"),
    MF_F(BYTE, "alignmentType"),
    MF_F(BYTE, "spawnShape"),
    PackFieldEnd("ModelParticleEmitterV65", 331)};
inline constexpr PackFieldDef MODEL_CLOUD_DATA_V65[] = {MF_R(ARRAY, "clouds", MODEL_PARTICLE_CLOUD_V65),
                                                        MF_R(ARRAY, "emitters", MODEL_PARTICLE_EMITTER_V65),
                                                        PackFieldEnd("ModelCloudDataV65", 16)};
inline constexpr PackFieldDef MODEL_OBSTACLE_DATA_V65[] = {
    MF_F(DWORD, "affinity"),  MF_F(QWORD, "bone"),        MF_F(BYTE, "type"),    MF_F(BYTE, "response"),
    MF_F(DWORD, "flags"),     MF_F(FLOAT, "dragCoef"),    MF_F(FLOAT, "gravityCoef"), MF_F(FLOAT, "length"),
    MF_F(FLOAT, "width"),     MF_F(FLOAT, "height"),      MF_F(FLOAT, "radius"),
    MF_R(PTR, "transform", MODEL_MATRIX43_V65), PackFieldEnd("ModelObstacleDataV65", 46)};
inline constexpr PackFieldDef MODEL_STREAK_V65[] = {
    MF_F(FLOAT3, "acceleration"), MF_F(FLOAT3, "velocity"), MF_R(ARRAY, "anchorIndices", PACK_SCHEMA_DWORD),
    MF_F(QWORD, "bone"),          MF_F(DWORD, "flags"),     MF_F(FLOAT, "jitter"),
    MF_F(DWORD, "materialIndex"), MF_F(FLOAT, "noise"),     MF_F(FLOAT, "spawnDist"),
    MF_F(FLOAT, "texScale"),      MF_F(FLOAT, "wind"),      PackFieldEnd("ModelStreakV65", 68)};
inline constexpr PackFieldDef MODEL_STREAK_ANCHOR_V65[] = {
    MF_F(QWORD, "bone"),     MF_F(DWORD, "colorStart"), MF_F(DWORD, "colorEnd"), MF_F(FLOAT, "falloff"),
    MF_F(FLOAT, "lifetime"), MF_F(DWORD, "flags"),      MF_F(FLOAT, "texV"),     PackFieldEnd("ModelStreakAnchorV65", 32)};
inline constexpr PackFieldDef MODEL_STREAK_DATA_V65[] = {MF_R(ARRAY, "streaks", MODEL_STREAK_V65),
                                                         MF_R(ARRAY, "anchors", MODEL_STREAK_ANCHOR_V65),
                                                         PackFieldEnd("ModelStreakDataV65", 16)};
inline constexpr PackFieldDef MODEL_EFFECT_LIGHT_V65[] = {
    MF_F(QWORD, "bone"), MF_N("color", PACK_SCHEMA_BYTE, 3), MF_F(FLOAT, "farDistance"), MF_F(FLOAT, "intensity"),
    MF_F(FLOAT, "nearDistance"), PackFieldEnd("ModelEffectLightV65", 23)};
inline constexpr PackFieldDef MODEL_LIGHT_DATA_V65[] = {MF_R(ARRAY, "effectLights", MODEL_EFFECT_LIGHT_V65),
                                                        PackFieldEnd("ModelLightDataV65", 8)};
inline constexpr PackFieldDef MODEL_EFFECT_WIND_V65[] = {MF_F(QWORD, "bone"), MF_F(FLOAT, "farDistance"),
                                                         MF_F(FLOAT, "intensity"), MF_F(FLOAT, "nearDistance"),
                                                         PackFieldEnd("ModelEffectWindV65", 20)};
inline constexpr PackFieldDef MODEL_WIND_DATA_V65[] = {MF_R(ARRAY, "effectWind", MODEL_EFFECT_WIND_V65),
                                                       PackFieldEnd("ModelWindDataV65", 8)};
inline constexpr PackFieldDef MODEL_LIGHTNING_SYSTEM_V65[] = {
    MF_F(QWORD, "bone"), MF_R(ARRAY, "boltIndices", PACK_SCHEMA_WORD), MF_F(DWORD, "flags"), MF_F(DWORD, "fvf"),
    MF_F(DWORD, "materialIndex"), PackFieldEnd("ModelLightningSystemV65", 28)};
inline constexpr PackFieldDef MODEL_LIGHTNING_BOLT_V65[] = {
    MF_F(QWORD, "bone"),
    MF_R(ARRAY, "nodeIndices", PACK_SCHEMA_WORD),
    MF_N("colorBegin", PACK_SCHEMA_DWORD, 3),
    MF_N("colorEnd", PACK_SCHEMA_DWORD, 3),
    MF_F(FLOAT, "colorPeriod"),
    MF_F(FLOAT2, "colorFalloff"),
    MF_F(DWORD, "flags"),
    MF_R(PTR, "flipbook", MODEL_PARTICLE_FLIPBOOK_V65),
    MF_F(FLOAT, "fps"),
    MF_F(FLOAT, "frequency"),
    MF_F(DWORD, "groupMax"),
    MF_F(DWORD, "groupMin"),
    MF_F(FLOAT, "probability"),
    MF_F(FLOAT2, "lifetime"),
    MF_F(WORD, "numSegments"),
    MF_F(FLOAT2, "opacity"),
    MF_F(BYTE, "opacityPreset"),
    MF_F(FLOAT, "texOffset"),
    MF_F(FLOAT2, "texRange"),
    MF_F(FLOAT, "texScale"),
    MF_F(FLOAT, "texSpeed"),
    MF_F(BYTE, "thicknessPreset"),
    MF_F(FLOAT2, "thicknessRange"),
    MF_F(BYTE, "type"),
    MF_F(FLOAT, "variance"),
    MF_F(BYTE, "variancePreset"),
    MF_F(FLOAT, "noise"),
    PackFieldEnd("ModelLightningBoltV65", 138)};
inline constexpr PackFieldDef MODEL_LIGHTNING_NODE_V65[] = {
    MF_F(QWORD, "bone"),     MF_R(ARRAY, "childrenIndices", PACK_SCHEMA_WORD), MF_F(DWORD, "flags"),
    MF_F(FLOAT, "probability"), MF_F(FLOAT2, "radius"), MF_F(BYTE, "shape"), MF_F(FLOAT, "updatePos"),
    PackFieldEnd("ModelLightningNodeV65", 37)};
inline constexpr PackFieldDef MODEL_LIGHTNING_DATA_V65[] = {MF_R(ARRAY, "systems", MODEL_LIGHTNING_SYSTEM_V65),
                                                            MF_R(ARRAY, "bolts", MODEL_LIGHTNING_BOLT_V65),
                                                            MF_R(ARRAY, "nodes", MODEL_LIGHTNING_NODE_V65),
                                                            PackFieldEnd("ModelLightningDataV65", 24)};
inline constexpr PackFieldDef MODEL_SOFT_BODY_DATA_V65[] = {
    MF_F(DWORD, "materialIndex"), MF_F(DWORD, "flags"), MF_F(DWORD, "vertexFvf"),
    MF_R(ARRAY, "vertBytes", PACK_SCHEMA_BYTE), MF_R(ARRAY, "indices", PACK_SCHEMA_WORD),
    MF_R(ARRAY, "bones", PACK_SCHEMA_QWORD), PackFieldEnd("ModelSoftBodyDataV65", 36)};
inline constexpr PackFieldDef MODEL_CLOTH_BONE_WEIGHT_V65[] = {MF_F(QWORD, "token"), MF_F(BYTE, "weight"),
                                                               PackFieldEnd("ModelClothBoneWeightV65", 9)};
inline constexpr PackFieldDef MODEL_CLOTH_MESH_GROUP_V65[] = {MF_R(ARRAY, "weights", MODEL_CLOTH_BONE_WEIGHT_V65),
                                                              PackFieldEnd("ModelClothMeshGroupV65", 8)};
inline constexpr PackFieldDef MODEL_CLOTH_GROUP_BINDING_V65[] = {
    MF_F(QWORD, "strippedToken"), MF_F(STRING, "boneName"), MF_F(FLOAT3, "OBBMin"), MF_F(FLOAT3, "OBBMax"),
    PackFieldEnd("ModelClothGroupBindingV65", 36)};
inline constexpr PackFieldDef MODEL_CLOTH_SOFT_LOCK_V65[] = {MF_F(BYTE, "weight"), MF_F(WORD, "vertIndex"),
                                                             PackFieldEnd("ModelClothSoftLockV65", 3)};
inline constexpr PackFieldDef MODEL_CLOTH_CONSTRAINT_V65[] = {
    MF_F(WORD, "distance"), MF_F(WORD, "relationship"), MF_F(WORD, "vertIndexA"), MF_F(WORD, "vertIndexB"),
    PackFieldEnd("ModelClothConstraintV65", 8)};
inline constexpr PackFieldDef MODEL_CLOTH_DATA_V65[] = {
    MF_F(DWORD, "materialIndex"),
    MF_F(FLOAT, "drag"),
    MF_F(FLOAT, "gravity"),
    MF_F(FLOAT, "compressibility"),
    MF_F(FLOAT, "slack"),
    MF_F(FLOAT, "stretchiness"),
    MF_F(FLOAT, "weight"),
    MF_F(FLOAT, "wind"),
    MF_R(CUSTOM, "mesh", PACK_VERTEX_TYPE),
    MF_R(ARRAY, "indices", PACK_SCHEMA_WORD),
    MF_R(ARRAY, "groups", MODEL_CLOTH_MESH_GROUP_V65),
    MF_R(ARRAY, "groupBindings", MODEL_CLOTH_GROUP_BINDING_V65),
    MF_R(ARRAY, "softLocks", MODEL_CLOTH_SOFT_LOCK_V65),
    MF_R(ARRAY, "lod0Constraints", MODEL_CLOTH_CONSTRAINT_V65),
    MF_R(ARRAY, "lod1Constraints", MODEL_CLOTH_CONSTRAINT_V65),
    MF_R(ARRAY, "lod1Indices", PACK_SCHEMA_WORD),
    MF_R(ARRAY, "barycentricCoords", PACK_SCHEMA_FLOAT3),
    MF_R(ARRAY, "barycentricIndices", PACK_SCHEMA_WORD),
    MF_R(ARRAY, "obstacleIndices", PACK_SCHEMA_DWORD),
    MF_F(WORD, "lockCount"),
    MF_R(ARRAY, "lockedNormals", PACK_SCHEMA_DWORD),
    MF_R(ARRAY, "lockedTanegents", PACK_SCHEMA_DWORD),
    MF_R(ARRAY, "lockedBitangents", PACK_SCHEMA_DWORD),
    MF_F(WORD, "lod1VertexCount"),
    MF_F(BYTE, "flags"),
    MF_F(BYTE, "rigidness"),
    MF_F(FLOAT, "translateWeight"),
    MF_F(QWORD, "visBone"),
    PackFieldEnd("ModelClothDataV65", 166)};
inline constexpr PackFieldDef MODEL_BONE_OFFSET_DATA_V65[] = {
    MF_F(QWORD, "bone"), MF_F(FLOAT3, "translation"), MF_F(FLOAT4, "rotation"),
    MF_N("boneInverseOffset", PACK_SCHEMA_FLOAT4, 3), PackFieldEnd("ModelBoneOffsetDataV65", 84)};
inline constexpr PackFieldDef MODEL_BOUNDING_SPHERE_V65[] = {MF_F(FLOAT3, "center"), MF_F(FLOAT, "radius"),
                                                             PackFieldEnd("ModelBoundingSphereV65", 16)};
inline constexpr PackFieldDef MODEL_LOD_OVERRIDE[] = {MF_F(FLOAT, ""), PackFieldEnd("float", 4)};
inline constexpr PackFieldDef MODEL_FILE_DATA_V65[] = {
    MF_R(ARRAY, "permutations", MODEL_PERMUTATION_DATA_V65),
    MF_R(PTR, "cloudData", MODEL_CLOUD_DATA_V65),
    MF_R(ARRAY, "obstacles", MODEL_OBSTACLE_DATA_V65),
    MF_R(PTR, "streakData", MODEL_STREAK_DATA_V65),
    MF_R(PTR, "lightData", MODEL_LIGHT_DATA_V65),
    MF_R(ARRAY, "clothData", MODEL_CLOTH_DATA_V65),
    MF_R(PTR, "windData", MODEL_WIND_DATA_V65),
    MF_R(ARRAY, "actionOffsetNames", PACK_SCHEMA_QWORD),
    MF_R(ARRAY, "actionOffsets", PACK_SCHEMA_FLOAT3),
    MF_N("lodOverride", MODEL_LOD_OVERRIDE, 2),
    MF_F(FILEREF, "soundScript"),
    MF_R(PTR, "lightningData", MODEL_LIGHTNING_DATA_V65),
    MF_R(ARRAY, "softBodyData", MODEL_SOFT_BODY_DATA_V65),
    MF_R(ARRAY, "boneOffsetData", MODEL_BONE_OFFSET_DATA_V65),
    MF_R(PTR, "boundingSphere", MODEL_BOUNDING_SPHERE_V65),
    PackFieldEnd("ModelFileDataV65", 92)};
PACK_SCHEMA_CHECK(ModelTextureDataV65, MODEL_TEXTURE_DATA_V65);
PACK_SCHEMA_CHECK(ModelConstantDataV65, MODEL_CONSTANT_DATA_V65);
PACK_SCHEMA_CHECK(ModelMatConstLinkV65, MODEL_MAT_CONST_LINK_V65);
PACK_SCHEMA_CHECK(ModelUVTransLinkV65, MODEL_UV_TRANS_LINK_V65);
PACK_SCHEMA_CHECK(ModelMaterialTexTransformV65, MODEL_MATERIAL_TEX_TRANSFORM_V65);
PACK_SCHEMA_CHECK(ModelMaterialDataV65, MODEL_MATERIAL_DATA_V65);
PACK_SCHEMA_CHECK(ModelPermutationDataV65, MODEL_PERMUTATION_DATA_V65);
PACK_SCHEMA_CHECK(ModelMatrix43V65, MODEL_MATRIX43_V65);
PACK_SCHEMA_CHECK(ModelParticleCurveV65, MODEL_PARTICLE_CURVE_V65);
PACK_SCHEMA_CHECK(ModelParticleFlipbookV65, MODEL_PARTICLE_FLIPBOOK_V65);
PACK_SCHEMA_CHECK(ModelParticleCloudV65, MODEL_PARTICLE_CLOUD_V65);
PACK_SCHEMA_CHECK(ModelParticleEmitterV65, MODEL_PARTICLE_EMITTER_V65);
PACK_SCHEMA_CHECK(ModelCloudDataV65, MODEL_CLOUD_DATA_V65);
PACK_SCHEMA_CHECK(ModelObstacleDataV65, MODEL_OBSTACLE_DATA_V65);
PACK_SCHEMA_CHECK(ModelStreakV65, MODEL_STREAK_V65);
PACK_SCHEMA_CHECK(ModelStreakAnchorV65, MODEL_STREAK_ANCHOR_V65);
PACK_SCHEMA_CHECK(ModelStreakDataV65, MODEL_STREAK_DATA_V65);
PACK_SCHEMA_CHECK(ModelEffectLightV65, MODEL_EFFECT_LIGHT_V65);
PACK_SCHEMA_CHECK(ModelLightDataV65, MODEL_LIGHT_DATA_V65);
PACK_SCHEMA_CHECK(ModelEffectWindV65, MODEL_EFFECT_WIND_V65);
PACK_SCHEMA_CHECK(ModelWindDataV65, MODEL_WIND_DATA_V65);
PACK_SCHEMA_CHECK(ModelLightningSystemV65, MODEL_LIGHTNING_SYSTEM_V65);
PACK_SCHEMA_CHECK(ModelLightningBoltV65, MODEL_LIGHTNING_BOLT_V65);
PACK_SCHEMA_CHECK(ModelLightningNodeV65, MODEL_LIGHTNING_NODE_V65);
PACK_SCHEMA_CHECK(ModelLightningDataV65, MODEL_LIGHTNING_DATA_V65);
PACK_SCHEMA_CHECK(ModelSoftBodyDataV65, MODEL_SOFT_BODY_DATA_V65);
PACK_SCHEMA_CHECK(ModelClothBoneWeightV65, MODEL_CLOTH_BONE_WEIGHT_V65);
PACK_SCHEMA_CHECK(ModelClothMeshGroupV65, MODEL_CLOTH_MESH_GROUP_V65);
PACK_SCHEMA_CHECK(ModelClothGroupBindingV65, MODEL_CLOTH_GROUP_BINDING_V65);
PACK_SCHEMA_CHECK(ModelClothSoftLockV65, MODEL_CLOTH_SOFT_LOCK_V65);
PACK_SCHEMA_CHECK(ModelClothConstraintV65, MODEL_CLOTH_CONSTRAINT_V65);
PACK_SCHEMA_CHECK(ModelClothDataV65, MODEL_CLOTH_DATA_V65);
PACK_SCHEMA_CHECK(ModelBoneOffsetDataV65, MODEL_BONE_OFFSET_DATA_V65);
PACK_SCHEMA_CHECK(ModelBoundingSphereV65, MODEL_BOUNDING_SPHERE_V65);
PACK_SCHEMA_CHECK(ModelFileDataV65, MODEL_FILE_DATA_V65);

// GEOM and SKEL.
inline constexpr PackFieldDef MODEL_MESH_MORPH_VERT_V66[] = {MF_F(WORD, "index"), MF_F(FLOAT3, "vector"),
                                                             PackFieldEnd("ModelMeshMorphVertV66", 14)};
inline constexpr PackFieldDef MODEL_MESH_MORPH_TARGET_V66[] = {
    MF_R(ARRAY, "positions", MODEL_MESH_MORPH_VERT_V66), MF_R(ARRAY, "normals", MODEL_MESH_MORPH_VERT_V66),
    MF_F(QWORD, "mesh"), PackFieldEnd("ModelMeshMorphTargetV66", 24)};
inline constexpr PackFieldDef GR_BOUND_DATA[] = {MF_F(FLOAT3, "center"), MF_F(FLOAT3, "boxExtent"),
                                                 MF_F(FLOAT, "sphereRadius"), PackFieldEnd("GrBoundData", 28)};
inline constexpr PackFieldDef MODEL_MESH_VERTEX_DATA_V1[] = {MF_F(DWORD, "vertexCount"),
                                                             MF_R(CUSTOM, "mesh", PACK_VERTEX_TYPE),
                                                             PackFieldEnd("ModelMeshVertexDataV1", 16)};
inline constexpr PackFieldDef MODEL_MESH_INDEX_DATA_V1[] = {MF_R(ARRAY, "indices", PACK_SCHEMA_WORD),
                                                            PackFieldEnd("ModelMeshIndexDataV1", 8)};
inline constexpr PackFieldDef MODEL_MESH_GEOMETRY_V1[] = {
    MF_R(INLINE, "verts", MODEL_MESH_VERTEX_DATA_V1), MF_R(INLINE, "indices", MODEL_MESH_INDEX_DATA_V1),
    MF_R(ARRAY, "lods", MODEL_MESH_INDEX_DATA_V1), MF_R(ARRAY, "transforms", PACK_SCHEMA_DWORD),
    PackFieldEnd("ModelMeshGeometryV1", 40)};
inline constexpr PackFieldDef MODEL_MESH_DATA_V66[] = {
    MF_F(QWORD, "visBone"),
    MF_R(ARRAY, "morphTargets", MODEL_MESH_MORPH_TARGET_V66),
    MF_F(DWORD, "flags"),
    MF_R(ARRAY, "seamVertIndices", PACK_SCHEMA_DWORD),
    MF_F(QWORD, "meshName"),
    MF_F(FLOAT3, "minBound"),
    MF_F(FLOAT3, "maxBound"),
    MF_R(ARRAY, "bounds", GR_BOUND_DATA),
    MF_F(DWORD, "materialIndex"),
    MF_F(STRING, "materialName"),
    MF_R(ARRAY, "boneBindings", PACK_SCHEMA_QWORD),
    MF_R(PTR, "geometry", MODEL_MESH_GEOMETRY_V1),
    PackFieldEnd("ModelMeshDataV66", 88)};
inline constexpr PackFieldDef MODEL_FILE_GEOMETRY_V1[] = {MF_R(PTR_ARRAY, "meshes", MODEL_MESH_DATA_V66),
                                                          PackFieldEnd("ModelFileGeometryV1", 8)};
inline constexpr PackFieldDef MODEL_TRANSFORM_DATA[] = {
    MF_F(DWORD, "Flags"), MF_F(FLOAT3, "Position"), MF_F(FLOAT4, "Orientation"),
    MF_N("ScaleShear", PACK_SCHEMA_FLOAT3, 3), PackFieldEnd("ModelTransformData", 68)};
inline constexpr PackFieldDef MODEL_BONE_DATA[] = {
    MF_F(STRING, "Name"),
    MF_F(DWORD, "ParentIndex"),
    MF_R(INLINE, "LocalTransform", MODEL_TRANSFORM_DATA),
    MF_N("InverseWorld4x4", PACK_SCHEMA_FLOAT4, 4),
    MF_F(FLOAT, "LODError"),
    MF_R(PTR, "ExtendedData.Type", PACK_SCHEMA_BYTE),
    MF_R(PTR, "ExtendedData.Object", PACK_SCHEMA_BYTE),
    PackFieldEnd("ModelBoneData", 152)};
inline constexpr PackFieldDef MODEL_GRANNY_SKELETON_V1[] = {
    MF_F(STRING, "Name"), MF_R(ARRAY, "Bones", MODEL_BONE_DATA), MF_F(DWORD, "LODType"),
    MF_R(PTR, "ExtendedData.Type", PACK_SCHEMA_BYTE), MF_R(PTR, "ExtendedData.Object", PACK_SCHEMA_BYTE),
    PackFieldEnd("ModelGrannySkeletonV1", 24)};
inline constexpr PackFieldDef MODEL_MESH_BINDING_DATA[] = {MF_R(PTR, "Mesh", PACK_SCHEMA_BYTE),
                                                           PackFieldEnd("ModelMeshBindingData", 4)};
inline constexpr PackFieldDef MODEL_GRANNY_MODEL_V1[] = {
    MF_F(STRING, "Name"),
    MF_R(PTR, "Skeleton", MODEL_GRANNY_SKELETON_V1),
    MF_R(INLINE, "InitialPlacement", MODEL_TRANSFORM_DATA),
    MF_R(ARRAY, "MeshBindings", MODEL_MESH_BINDING_DATA),
    MF_R(PTR, "ExtendedData.Type", PACK_SCHEMA_BYTE),
    MF_R(PTR, "ExtendedData.Object", PACK_SCHEMA_BYTE),
    PackFieldEnd("ModelGrannyModelV1", 92)};
inline constexpr PackFieldDef MODEL_BONE_CONSTRAINT_LINK_V63[] = {
    MF_F(FLOAT, "angle"), MF_F(FLOAT, "azimuth"), MF_F(FLOAT2, "distance"), MF_F(QWORD, "token"),
    PackFieldEnd("ModelBoneConstraintLinkV63", 24)};
inline constexpr PackFieldDef MODEL_BONE_CONSTRAINT_V63[] = {
    MF_F(QWORD, "token"),
    MF_F(WORD, "flags"),
    MF_F(FLOAT, "twistOffset"),
    MF_F(FLOAT, "animBlend"),
    MF_F(FLOAT, "drag"),
    MF_F(FLOAT, "ellipseRatio"),
    MF_F(FLOAT, "gravity"),
    MF_F(FLOAT, "collisionRadius"),
    MF_F(FLOAT, "wind"),
    MF_F(FLOAT2, "angle"),
    MF_F(FLOAT, "angleStrength"),
    MF_F(BYTE, "angleType"),
    MF_F(FLOAT2, "distanceInner"),
    MF_F(FLOAT, "distanceInnerStrength"),
    MF_F(BYTE, "distanceInnerType"),
    MF_R(ARRAY, "links", MODEL_BONE_CONSTRAINT_LINK_V63),
    MF_F(FLOAT2, "distanceOuter"),
    MF_F(FLOAT, "distanceOuterStrength"),
    MF_F(BYTE, "distanceOuterType"),
    MF_F(FLOAT2, "twist"),
    MF_F(FLOAT, "twistStrength"),
    MF_F(BYTE, "twistType"),
    PackFieldEnd("ModelBoneConstraintV63", 98)};
inline constexpr PackFieldDef MODEL_TRACK_MASK_V63[] = {MF_R(CUSTOM, "data", PACK_GRANNY_TRACK_MASK_TYPE),
                                                        MF_F(QWORD, "token"), PackFieldEnd("ModelTrackMaskV63", 16)};
inline constexpr PackFieldDef MODEL_SKELETON_DATA_V63[] = {
    MF_R(PTR, "grannyModel", MODEL_GRANNY_MODEL_V1),
    MF_R(ARRAY, "boneConstraints", MODEL_BONE_CONSTRAINT_V63),
    MF_R(ARRAY, "boneFlags", PACK_SCHEMA_DWORD),
    MF_R(CUSTOM, "mirrorSpec", PACK_GRANNY_MIRROR_SPEC_TYPE),
    MF_R(ARRAY, "emitterBones", PACK_SCHEMA_DWORD),
    MF_R(ARRAY, "trackMasks", MODEL_TRACK_MASK_V63),
    PackFieldEnd("ModelSkeletonDataV63", 44)};
inline constexpr PackFieldDef MODEL_SKELETON_OVERRIDES_V1[] = {
    MF_R(ARRAY, "boneConstraints", MODEL_BONE_CONSTRAINT_V63), PackFieldEnd("ModelSkeletonOverridesV1", 8)};
inline constexpr PackFieldDef MODEL_FILE_SKELETON_V1[] = {MF_R(PTR, "skeletonData", MODEL_SKELETON_DATA_V63),
                                                          MF_F(FILEREF, "fileReference"),
                                                          MF_R(PTR, "overrides", MODEL_SKELETON_OVERRIDES_V1),
                                                          PackFieldEnd("ModelFileSkeletonV1", 12)};
PACK_SCHEMA_CHECK(ModelMeshMorphVertV66, MODEL_MESH_MORPH_VERT_V66);
PACK_SCHEMA_CHECK(ModelMeshMorphTargetV66, MODEL_MESH_MORPH_TARGET_V66);
PACK_SCHEMA_CHECK(GrBoundData, GR_BOUND_DATA);
PACK_SCHEMA_CHECK(ModelMeshVertexDataV1, MODEL_MESH_VERTEX_DATA_V1);
PACK_SCHEMA_CHECK(ModelMeshIndexDataV1, MODEL_MESH_INDEX_DATA_V1);
PACK_SCHEMA_CHECK(ModelMeshGeometryV1, MODEL_MESH_GEOMETRY_V1);
PACK_SCHEMA_CHECK(ModelMeshDataV66, MODEL_MESH_DATA_V66);
PACK_SCHEMA_CHECK(ModelFileGeometryV1, MODEL_FILE_GEOMETRY_V1);
PACK_SCHEMA_CHECK(ModelTransformData, MODEL_TRANSFORM_DATA);
PACK_SCHEMA_CHECK(ModelBoneData, MODEL_BONE_DATA);
PACK_SCHEMA_CHECK(ModelGrannySkeletonV1, MODEL_GRANNY_SKELETON_V1);
PACK_SCHEMA_CHECK(ModelMeshBindingData, MODEL_MESH_BINDING_DATA);
PACK_SCHEMA_CHECK(ModelGrannyModelV1, MODEL_GRANNY_MODEL_V1);
PACK_SCHEMA_CHECK(ModelBoneConstraintLinkV63, MODEL_BONE_CONSTRAINT_LINK_V63);
PACK_SCHEMA_CHECK(ModelBoneConstraintV63, MODEL_BONE_CONSTRAINT_V63);
PACK_SCHEMA_CHECK(ModelTrackMaskV63, MODEL_TRACK_MASK_V63);
PACK_SCHEMA_CHECK(ModelSkeletonDataV63, MODEL_SKELETON_DATA_V63);
PACK_SCHEMA_CHECK(ModelSkeletonOverridesV1, MODEL_SKELETON_OVERRIDES_V1);
PACK_SCHEMA_CHECK(ModelFileSkeletonV1, MODEL_FILE_SKELETON_V1);

// ANIM. The six bone track lists share one layout; each keeps its own record
// and field names.
#define MODEL_BONE_TRACK_LIST(id, record, field)                                                        \
    inline constexpr PackFieldDef id[] = {MF_F(QWORD, "bone"), MF_R(ARRAY, field, MODEL_TRACK_TYPE_DATA_V25), \
                                          PackFieldEnd(record, 16)};
inline constexpr PackFieldDef MODEL_TRACK_TYPE_DATA_V25[] = {
    MF_F(BYTE, "type"), MF_F(DWORD, "trackGroupIndex"), MF_F(DWORD, "vectorTrackIndex"), MF_F(FLOAT4, "initialValue"),
    PackFieldEnd("ModelTrackTypeDataV25", 25)};
MODEL_BONE_TRACK_LIST(MODEL_CLOUD_ANIM_V25, "ModelCloudAnimV25", "cloudTrackData")
MODEL_BONE_TRACK_LIST(MODEL_LIGHT_ANIMATION_V25, "ModelLightAnimationV25", "lightTrackData")
MODEL_BONE_TRACK_LIST(MODEL_BONE_CONSTRAINT_ANIM_V25, "ModelBoneConstraintAnimV25", "bcTrackData")
MODEL_BONE_TRACK_LIST(MODEL_ANCHOR_ANIM_V25, "ModelAnchorAnimV25", "anchorTrackData")
MODEL_BONE_TRACK_LIST(MODEL_LIGHTNING_ANIM_V25, "ModelLightningAnimV25", "lightningTrackData")
MODEL_BONE_TRACK_LIST(MODEL_WIND_ANIMATION_V25, "ModelWindAnimationV25", "windTrackData")
#undef MODEL_BONE_TRACK_LIST
inline constexpr PackFieldDef MODEL_STREAK_ANIM_V25[] = {MF_F(QWORD, "bone"),
                                                         MF_R(ARRAY, "anchorAnim", MODEL_ANCHOR_ANIM_V25),
                                                         PackFieldEnd("ModelStreakAnimV25", 16)};
inline constexpr PackFieldDef MODEL_UV_ANIMATION_V25[] = {MF_F(DWORD, "uvAnimId"),
                                                          MF_R(ARRAY, "uvTransformData", MODEL_TRACK_TYPE_DATA_V25),
                                                          PackFieldEnd("ModelUVAnimationV25", 12)};
inline constexpr PackFieldDef MODEL_VIS_TRACK_DATA_V33[] = {MF_F(QWORD, "boneToken"),
                                                            MF_R(ARRAY, "keys", PACK_SCHEMA_FLOAT),
                                                            PackFieldEnd("ModelVisTrackDataV33", 16)};
inline constexpr PackFieldDef MODEL_MAT_CONST_ANIM_V25[] = {
    MF_F(DWORD, "materialId"), MF_F(DWORD, "constToken"), MF_F(DWORD, "trackGroupIndex"),
    MF_F(DWORD, "vectorTrackIndex"), MF_F(FLOAT4, "initialValue"), PackFieldEnd("ModelMatConstAnimV25", 32)};
inline constexpr PackFieldDef MODEL_TOKEN_MAP_ANIM_V25[] = {
    MF_F(QWORD, "linkToken"), MF_F(DWORD, "trackGroupIndex"), MF_F(DWORD, "vectorTrackIndex"),
    MF_F(FLOAT4, "initialValue"), PackFieldEnd("ModelTokenMapAnimV25", 32)};
inline constexpr PackFieldDef MODEL_ANIM_PROPERTY_DATA_V25[] = {
    MF_F(QWORD, "id"), MF_F(DWORD, "type"), MF_F(FLOAT, "time"), MF_F(QWORD, "val"), MF_F(FILEREF, "strVal"),
    PackFieldEnd("ModelAnimPropertyDataV25", 28)};
inline constexpr PackFieldDef MODEL_ANIMATION_LOD_V25[] = {MF_R(CUSTOM, "data", PACK_GRANNY_ANIMATION_TYPE_V1),
                                                           MF_F(FILEREF, "fileFull"),
                                                           PackFieldEnd("ModelAnimationLodV25", 20)};
inline constexpr PackFieldDef MODEL_ANIMATION_DATA_V33[] = {
    MF_F(QWORD, "token"),
    MF_R(CUSTOM, "data", PACK_GRANNY_ANIMATION_TYPE_V1),
    MF_R(PTR, "animLod", MODEL_ANIMATION_LOD_V25),
    MF_F(FLOAT, "moveSpeed"),
    MF_R(ARRAY, "visTrackData", MODEL_VIS_TRACK_DATA_V33),
    MF_R(ARRAY, "uvAnimData", MODEL_UV_ANIMATION_V25),
    MF_R(ARRAY, "cloudAnim", MODEL_CLOUD_ANIM_V25),
    MF_R(ARRAY, "matConstAnim", MODEL_MAT_CONST_ANIM_V25),
    MF_R(ARRAY, "morphTrackGroups", PACK_SCHEMA_WORD),
    MF_R(ARRAY, "triggerTimes", PACK_SCHEMA_FLOAT),
    MF_R(ARRAY, "triggerTokens", PACK_SCHEMA_QWORD),
    MF_R(ARRAY, "lightAnimData", MODEL_LIGHT_ANIMATION_V25),
    MF_F(DWORD, "isAdditive"),
    MF_F(DWORD, "variantCount"),
    MF_N("variantIndices", PACK_SCHEMA_DWORD, 3),
    MF_R(ARRAY, "properties", MODEL_ANIM_PROPERTY_DATA_V25),
    MF_F(FLOAT3, "center"),
    MF_F(FLOAT, "radius"),
    MF_R(ARRAY, "tokenMapAnims", MODEL_TOKEN_MAP_ANIM_V25),
    MF_R(ARRAY, "bcAnim", MODEL_BONE_CONSTRAINT_ANIM_V25),
    MF_R(ARRAY, "streakAnim", MODEL_STREAK_ANIM_V25),
    MF_R(ARRAY, "lightningAnim", MODEL_LIGHTNING_ANIM_V25),
    MF_R(ARRAY, "windAnimData", MODEL_WIND_ANIMATION_V25),
    PackFieldEnd("ModelAnimationDataV33", 180)};
inline constexpr PackFieldDef MODEL_COMPOUND_ANIMATION_DATA_V25[] = {
    MF_F(QWORD, "token"), MF_F(QWORD, "start"), MF_F(QWORD, "loop"), MF_F(QWORD, "end"),
    PackFieldEnd("ModelCompoundAnimationDataV25", 32)};
inline constexpr PackFieldDef MODEL_ANIMATION_IMPORT_SEQUENCE_V25[] = {
    MF_F(QWORD, "name"), MF_F(FLOAT, "duration"), PackFieldEnd("ModelAnimationImportSequenceV25", 12)};
inline constexpr PackFieldDef MODEL_ANIMATION_IMPORT_DATA_V33[] = {
    MF_F(FILEREF, "filename"), MF_R(ARRAY, "sequences", MODEL_ANIMATION_IMPORT_SEQUENCE_V25),
    PackFieldEnd("ModelAnimationImportDataV33", 12)};
inline constexpr PackFieldDef MODEL_FILE_ANIMATION_BANK_V25[] = {
    MF_R(PTR_ARRAY, "animations", MODEL_ANIMATION_DATA_V33),
    MF_R(ARRAY, "compoundAnimations", MODEL_COMPOUND_ANIMATION_DATA_V25),
    MF_R(ARRAY, "fallbacks", PACK_SCHEMA_QWORD),
    MF_R(ARRAY, "imports", MODEL_ANIMATION_IMPORT_DATA_V33),
    PackFieldEnd("ModelFileAnimationBankV25", 32)};
inline constexpr PackFieldDef MODEL_FILE_ANIMATION_V25[] = {MF_R(PTR, "bank", MODEL_FILE_ANIMATION_BANK_V25),
                                                            MF_R(CUSTOM, "anim", PACK_GRANNY_ANIMATION_TYPE_V1),
                                                            PackFieldEnd("ModelFileAnimationV25", 20)};
PACK_SCHEMA_CHECK(ModelTrackTypeDataV25, MODEL_TRACK_TYPE_DATA_V25);
PACK_SCHEMA_CHECK(ModelBoneTrackListV25, MODEL_CLOUD_ANIM_V25);
PACK_SCHEMA_CHECK(ModelStreakAnimV25, MODEL_STREAK_ANIM_V25);
PACK_SCHEMA_CHECK(ModelUVAnimationV25, MODEL_UV_ANIMATION_V25);
PACK_SCHEMA_CHECK(ModelVisTrackDataV33, MODEL_VIS_TRACK_DATA_V33);
PACK_SCHEMA_CHECK(ModelMatConstAnimV25, MODEL_MAT_CONST_ANIM_V25);
PACK_SCHEMA_CHECK(ModelTokenMapAnimV25, MODEL_TOKEN_MAP_ANIM_V25);
PACK_SCHEMA_CHECK(ModelAnimPropertyDataV25, MODEL_ANIM_PROPERTY_DATA_V25);
PACK_SCHEMA_CHECK(ModelAnimationLodV25, MODEL_ANIMATION_LOD_V25);
PACK_SCHEMA_CHECK(ModelAnimationDataV33, MODEL_ANIMATION_DATA_V33);
PACK_SCHEMA_CHECK(ModelCompoundAnimationDataV25, MODEL_COMPOUND_ANIMATION_DATA_V25);
PACK_SCHEMA_CHECK(ModelAnimationImportSequenceV25, MODEL_ANIMATION_IMPORT_SEQUENCE_V25);
PACK_SCHEMA_CHECK(ModelAnimationImportDataV33, MODEL_ANIMATION_IMPORT_DATA_V33);
PACK_SCHEMA_CHECK(ModelFileAnimationBankV25, MODEL_FILE_ANIMATION_BANK_V25);
PACK_SCHEMA_CHECK(ModelFileAnimationV25, MODEL_FILE_ANIMATION_V25);

// COLL and TOOL.
inline constexpr PackFieldDef MODEL_COLLISION_KEY_FRAME_V10[] = {
    MF_F(FLOAT, "time"), MF_F(FLOAT3, "position"), MF_F(FLOAT4, "orientation"),
    PackFieldEnd("ModelCollisionKeyFrameV10", 32)};
inline constexpr PackFieldDef MODEL_COLLISION_ANIMATED_OBJECT_V10[] = {
    MF_R(ARRAY, "shapeIndices", PACK_SCHEMA_DWORD), MF_R(ARRAY, "keyFrames", MODEL_COLLISION_KEY_FRAME_V10),
    PackFieldEnd("ModelCollisionAnimatedObjectV10", 16)};
inline constexpr PackFieldDef MODEL_COLLISION_ANIMATION_V10[] = {
    MF_F(QWORD, "animation"), MF_R(ARRAY, "objects", MODEL_COLLISION_ANIMATED_OBJECT_V10),
    MF_R(ARRAY, "targetPoints", PACK_SCHEMA_FLOAT3), PackFieldEnd("ModelCollisionAnimationV10", 24)};
inline constexpr PackFieldDef MODEL_COLLISION_MESH_V10[] = {
    MF_R(ARRAY, "vertices", PACK_SCHEMA_FLOAT3), MF_R(ARRAY, "indices", PACK_SCHEMA_WORD),
    MF_R(ARRAY, "surfaces", PACK_SCHEMA_BYTE), MF_R(ARRAY, "navSeedPoints", PACK_SCHEMA_FLOAT3),
    PackFieldEnd("ModelCollisionMeshV10", 32)};
inline constexpr PackFieldDef MODEL_COLLISION_BOX_V10[] = {MF_F(FLOAT3, "dimensions"), MF_F(FLOAT3, "position"),
                                                           MF_F(FLOAT4, "rotation"), MF_F(BYTE, "surface"),
                                                           PackFieldEnd("ModelCollisionBoxV10", 41)};
inline constexpr PackFieldDef MODEL_COLLISION_SPHERE_V10[] = {MF_F(FLOAT, "radius"), MF_F(FLOAT3, "position"),
                                                              MF_F(BYTE, "surface"),
                                                              PackFieldEnd("ModelCollisionSphereV10", 17)};
inline constexpr PackFieldDef MODEL_COLLISION_CAPSULE_V10[] = {MF_F(FLOAT3, "p0"), MF_F(FLOAT3, "p1"),
                                                               MF_F(FLOAT, "radius"), MF_F(BYTE, "surface"),
                                                               PackFieldEnd("ModelCollisionCapsuleV10", 29)};
inline constexpr PackFieldDef MODEL_COLLISION_SURFACE_V10[] = {MF_R(ARRAY, "tokens", PACK_SCHEMA_QWORD),
                                                               PackFieldEnd("ModelCollisionSurfaceV10", 8)};
inline constexpr PackFieldDef MODEL_FILE_COLLISION_V10[] = {
    MF_R(ARRAY, "animations", MODEL_COLLISION_ANIMATION_V10), MF_R(ARRAY, "meshes", MODEL_COLLISION_MESH_V10),
    MF_R(ARRAY, "boxes", MODEL_COLLISION_BOX_V10),           MF_R(ARRAY, "spheres", MODEL_COLLISION_SPHERE_V10),
    MF_R(ARRAY, "capsules", MODEL_COLLISION_CAPSULE_V10),    MF_R(ARRAY, "surfaces", MODEL_COLLISION_SURFACE_V10),
    PackFieldEnd("ModelFileCollisionV10", 48)};
inline constexpr PackFieldDef MODEL_TOOL_CLOUD_V16[] = {MF_R(ARRAY, "cloudNames", PACK_SCHEMA_STRING),
                                                        MF_R(ARRAY, "emitterNames", PACK_SCHEMA_STRING),
                                                        PackFieldEnd("ModelToolCloudV16", 16)};
inline constexpr PackFieldDef MODEL_TOOL_BLIT_TEXTURE_V16[] = {MF_F(QWORD, "blitId"), MF_F(FILENAME, "filename"),
                                                               PackFieldEnd("ModelToolBlitTextureV16", 12)};
inline constexpr PackFieldDef MODEL_TOOL_STREAK_V16[] = {MF_R(ARRAY, "streakNames", PACK_SCHEMA_STRING),
                                                         MF_R(ARRAY, "anchorNames", PACK_SCHEMA_STRING),
                                                         PackFieldEnd("ModelToolStreakV16", 16)};
inline constexpr PackFieldDef MODEL_TOOL_LIGHTNING_V16[] = {
    MF_R(ARRAY, "systemNames", PACK_SCHEMA_STRING), MF_R(ARRAY, "boltNames", PACK_SCHEMA_STRING),
    MF_R(ARRAY, "nodeNames", PACK_SCHEMA_STRING), PackFieldEnd("ModelToolLightningV16", 24)};
inline constexpr PackFieldDef MODEL_TOOL_ANIMATION_V16[] = {MF_F(QWORD, "name"), MF_F(WSTRING, "filename"),
                                                            MF_R(CUSTOM, "data", PACK_GRANNY_ANIMATION_TYPE_V1),
                                                            PackFieldEnd("ModelToolAnimationV16", 28)};
inline constexpr PackFieldDef MODEL_SEQUENCE_COMPRESSION_INFO_V16[] = {
    MF_F(QWORD, "animToken"), MF_F(WSTRING, "cmpGroup"), MF_F(WSTRING, "cmpType"),
    PackFieldEnd("ModelSequenceCompressionInfoV16", 16)};
inline constexpr PackFieldDef MODEL_FILE_TOOL_V16[] = {
    MF_F(QWORD, "modelType"),
    MF_R(ARRAY, "materialNames", PACK_SCHEMA_STRING),
    MF_R(ARRAY, "obstacleNames", PACK_SCHEMA_STRING),
    MF_R(PTR, "cloudData", MODEL_TOOL_CLOUD_V16),
    MF_R(ARRAY, "blitTextures", MODEL_TOOL_BLIT_TEXTURE_V16),
    MF_R(PTR, "streakData", MODEL_TOOL_STREAK_V16),
    MF_R(PTR, "lightningData", MODEL_TOOL_LIGHTNING_V16),
    MF_R(ARRAY, "permutationTokens", PACK_SCHEMA_QWORD),
    MF_R(ARRAY, "highLodAnimations", MODEL_TOOL_ANIMATION_V16),
    MF_R(ARRAY, "compressionInfos", MODEL_SEQUENCE_COMPRESSION_INFO_V16),
    MF_F(STRING, "region"),
    PackFieldEnd("ModelFileToolV16", 72)};
PACK_SCHEMA_CHECK(ModelCollisionKeyFrameV10, MODEL_COLLISION_KEY_FRAME_V10);
PACK_SCHEMA_CHECK(ModelCollisionAnimatedObjectV10, MODEL_COLLISION_ANIMATED_OBJECT_V10);
PACK_SCHEMA_CHECK(ModelCollisionAnimationV10, MODEL_COLLISION_ANIMATION_V10);
PACK_SCHEMA_CHECK(ModelCollisionMeshV10, MODEL_COLLISION_MESH_V10);
PACK_SCHEMA_CHECK(ModelCollisionBoxV10, MODEL_COLLISION_BOX_V10);
PACK_SCHEMA_CHECK(ModelCollisionSphereV10, MODEL_COLLISION_SPHERE_V10);
PACK_SCHEMA_CHECK(ModelCollisionCapsuleV10, MODEL_COLLISION_CAPSULE_V10);
PACK_SCHEMA_CHECK(ModelCollisionSurfaceV10, MODEL_COLLISION_SURFACE_V10);
PACK_SCHEMA_CHECK(ModelFileCollisionV10, MODEL_FILE_COLLISION_V10);
PACK_SCHEMA_CHECK(ModelToolCloudV16, MODEL_TOOL_CLOUD_V16);
PACK_SCHEMA_CHECK(ModelToolBlitTextureV16, MODEL_TOOL_BLIT_TEXTURE_V16);
PACK_SCHEMA_CHECK(ModelToolStreakV16, MODEL_TOOL_STREAK_V16);
PACK_SCHEMA_CHECK(ModelToolLightningV16, MODEL_TOOL_LIGHTNING_V16);
PACK_SCHEMA_CHECK(ModelToolAnimationV16, MODEL_TOOL_ANIMATION_V16);
PACK_SCHEMA_CHECK(ModelSequenceCompressionInfoV16, MODEL_SEQUENCE_COMPRESSION_INFO_V16);
PACK_SCHEMA_CHECK(ModelFileToolV16, MODEL_FILE_TOOL_V16);

#undef MF_F
#undef MF_R
#undef MF_N

// The chunk types of a model file: code, version count, the current
// version's schema. The filter list that readers apply (ModelFileApplyChunkFilters)
// holds ten of them; GR2S and ICON are read by no one at run time.
struct ModelChunkInfo {
    uint32_t code;
    uint32_t versionCount;
    const PackFieldDef* schema;
};
inline constexpr ModelChunkInfo MODEL_CHUNKS[] = {
    {MODEL_CHUNK_MODL, MODEL_VERSION_MODL + 1, MODEL_FILE_DATA_V65},
    {MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM + 1, MODEL_FILE_ANIMATION_V25},
    {MODEL_CHUNK_COLL, MODEL_VERSION_COLL + 1, MODEL_FILE_COLLISION_V10},
    {MODEL_CHUNK_GR2S, MODEL_VERSION_GR2S + 1, MODEL_FILE_GR2S_V4},
    {MODEL_CHUNK_TOOL, MODEL_VERSION_TOOL + 1, MODEL_FILE_TOOL_V16},
    {MODEL_CHUNK_ROOT, MODEL_VERSION_ROOT + 1, MODEL_FILE_ROOT_MOTION_V1},
    {MODEL_CHUNK_VARA, MODEL_VERSION_VARA + 1, MODEL_FILE_VARA},
    {MODEL_CHUNK_ICON, MODEL_VERSION_ICON + 1, MODEL_FILE_ICON},
    {MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL + 1, MODEL_FILE_SKELETON_V1},
    {MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS + 1, MODEL_FILE_PROPERTIES},
    {MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM + 1, MODEL_FILE_GEOMETRY_V1},
    {MODEL_CHUNK_EXPA, MODEL_VERSION_EXPA + 1, MODEL_FILE_EXPANSION_V3},
};
constexpr unsigned MODEL_CHUNK_TYPE_COUNT = sizeof(MODEL_CHUNKS) / sizeof(MODEL_CHUNKS[0]);
static_assert(PackSchemaEnd(MODEL_FILE_DATA_V65).arrayCount == 92 && PackSchemaEnd(MODEL_FILE_ANIMATION_V25).arrayCount == 20 &&
              PackSchemaEnd(MODEL_FILE_COLLISION_V10).arrayCount == 48 && PackSchemaEnd(MODEL_FILE_TOOL_V16).arrayCount == 72);

class IPackFile;
// Brings every chunk of the ten listed types to its current version; every
// reader calls it right after opening a model file. False when a chunk is
// newer than the program knows (the pack file has logged it).
bool ModelFileApplyChunkFilters(IPackFile* pack);
// Whether the image's chunks run exactly to its end: the pack reader
// ignores a partial last chunk, which in a model file means a cut copy.
bool ModelFileChunksWhole(uint32_t bytes, const void* image);
