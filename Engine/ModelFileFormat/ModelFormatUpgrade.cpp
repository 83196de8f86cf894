// The version tables of the model chunks with their old layouts, and the
// steps that carry what matching by name cannot: widened and renamed
// members, bone indices that become tokens, records that move to other
// chunks, and the pointer tables of kit blobs.

#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/Kit/KitData.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeInt.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Services/Packfile/PfKeptMaps.h"
#include "Services/TempHeap/TempHeap.h"
#include "Services/Token/Token.h"

namespace {

// MF_F describes a member without a child layout, and MF_R one whose elements or target have their
// own table. The size in PackFieldEnd is the stored size without padding: an array takes 8 bytes,
// a pointer, string or file reference takes 4. For ModelRootMotionV0 that is 8 for the sequence
// and 8 for each of two arrays, 24 together. Change the size whenever a member is added or
// removed.
#define MF_F(kind, name) PackField(PACK_FIELD_##kind, name)
#define MF_R(kind, name, child) PackFieldRef(PACK_FIELD_##kind, name, child)
// The elements lie inside the record itself, so the count multiplies the record's size: three
// FLOAT4 rows take 48 bytes, and one surface byte after them gives the 49 of ModelCollisionCubeV0.
#define MF_N(name, child, count) PackFieldRef(PACK_FIELD_FIXED_ARRAY, name, child, count)

// Does nothing, because this layout of the blob holds just the animation bytes and their count.
// The pointer table is absent here and is built by CollectBlobPointers once a step has reached a
// layout with room for it.
void PackGrannyAnimationTypeV0(void*, unsigned) {}

}  // namespace

constexpr PackFieldDef PACK_GRANNY_ANIMATION_TYPE_V0[] = {
    MF_R(ARRAY, "animation", PACK_SCHEMA_BYTE), PackFieldEnd("PackGrannyAnimationTypeV0", 8, PackGrannyAnimationTypeV0)};
// Ties the struct that the steps cast to with the table that describes its stored form. A member
// changed in one has to change in the other, or a step would read its input at wrong offsets.
PACK_SCHEMA_CHECK(ModelKitBlobV0, PACK_GRANNY_ANIMATION_TYPE_V0);

namespace {

// ---- ROOT ---------------------------------------------------------------------
constexpr PackFieldDef MODEL_ROOT_MOTION_V0[] = {MF_F(QWORD, "sequence"), MF_R(ARRAY, "keys", PACK_SCHEMA_FLOAT),
                                                 MF_R(ARRAY, "values", PACK_SCHEMA_FLOAT3),
                                                 PackFieldEnd("ModelRootMotionV0", 24)};
// Version 0 of the ROOT chunk. Besides being read from old files it is written by ToolUpgradeV6,
// which moves the motions of the TOOL chunk here, so this layout must stay able to hold what
// MODEL_FILE_TOOL_V5 calls motions.
constexpr PackFieldDef MODEL_FILE_ROOT_MOTION_V0[] = {MF_R(ARRAY, "rootMotions", MODEL_ROOT_MOTION_V0),
                                                      PackFieldEnd("ModelFileRootMotionV0", 8)};
PACK_SCHEMA_CHECK(ModelRootMotionV0, MODEL_ROOT_MOTION_V0);
PACK_SCHEMA_CHECK(ModelFileRootMotionV0, MODEL_FILE_ROOT_MOTION_V0);

// ---- TOOL ---------------------------------------------------------------------
constexpr PackFieldDef MODEL_TOOL_CLOUD_V0[] = {
    MF_R(ARRAY, "cloudNames", PACK_SCHEMA_STRING), MF_R(ARRAY, "emitterNames", PACK_SCHEMA_STRING),
    MF_R(ARRAY, "obstacleNames", PACK_SCHEMA_STRING), PackFieldEnd("ModelToolCloudV0", 24)};
// The filename is a file reference here and has another type from tool version 11 on. Since the
// kinds differ, ToolUpgradeV11 carries the array over by hand.
constexpr PackFieldDef MODEL_TOOL_BLIT_TEXTURE_V0[] = {MF_F(QWORD, "blitId"), MF_F(FILEREF, "filename"),
                                                       PackFieldEnd("ModelToolBlitTextureV0", 12)};
// The data member is a kit blob without a pointer table. Every tool version below 16 stores its
// high-lod animations this way, and ToolUpgradeV16 adds the tables.
constexpr PackFieldDef MODEL_TOOL_ANIMATION_V0[] = {MF_F(QWORD, "name"), MF_F(WSTRING, "filename"),
                                                    MF_R(CUSTOM, "data", PACK_GRANNY_ANIMATION_TYPE_V0),
                                                    PackFieldEnd("ModelToolAnimationV0", 20)};
PACK_SCHEMA_CHECK(ModelToolCloudV0, MODEL_TOOL_CLOUD_V0);
PACK_SCHEMA_CHECK(ModelToolAnimationV0, MODEL_TOOL_ANIMATION_V0);

// The members that the old tool versions have in common, in stored order. The obstacles argument
// is pasted without a comma after it, so it must either be empty or bring its own trailing comma.
// The shared part takes 64 bytes; version 0 adds motions and properties, 8 each, for 80.
#define VL_TOOL_HEAD(obstacles, cloud, blit)                                                       \
    MF_F(QWORD, "modelType"), MF_R(ARRAY, "materialNames", PACK_SCHEMA_STRING), obstacles           \
        MF_R(PTR, "cloudData", cloud), MF_R(ARRAY, "blitTextures", blit),                          \
        MF_R(PTR, "streakData", MODEL_TOOL_STREAK_V16), MF_R(PTR, "lightningData", MODEL_TOOL_LIGHTNING_V16), \
        MF_R(ARRAY, "permutationTokens", PACK_SCHEMA_QWORD),                                       \
        MF_R(ARRAY, "highLodAnimations", MODEL_TOOL_ANIMATION_V0),                                 \
        MF_R(ARRAY, "compressionInfos", MODEL_SEQUENCE_COMPRESSION_INFO_V16), MF_F(STRING, "region")
// Ends in a comma because VL_TOOL_HEAD pastes it directly before the next member. Without that
// comma the tables of versions 5 to 11 would not compile.
#define VL_TOOL_OBSTACLES MF_R(ARRAY, "obstacleNames", PACK_SCHEMA_STRING),
#define VL_TOOL_MOTIONS MF_R(ARRAY, "motions", MODEL_ROOT_MOTION_V0)
#define VL_TOOL_PROPERTIES MF_R(ARRAY, "properties", MODEL_PROPERTY_DATA)
// The first argument is left empty since version 0 has no obstacle names of its own; they are
// still inside the cloud data, in MODEL_TOOL_CLOUD_V0.
constexpr PackFieldDef MODEL_FILE_TOOL_V0[] = {VL_TOOL_HEAD(, MODEL_TOOL_CLOUD_V0, MODEL_TOOL_BLIT_TEXTURE_V0),
                                               VL_TOOL_MOTIONS, VL_TOOL_PROPERTIES,
                                               PackFieldEnd("ModelFileToolV0", 80)};
// Obstacle names move up to the root, which costs 8 bytes (80 to 88), and the cloud data changes
// to a layout that no longer supplies them by name. ToolUpgradeV5 does the move.
constexpr PackFieldDef MODEL_FILE_TOOL_V5[] = {
    VL_TOOL_HEAD(VL_TOOL_OBSTACLES, MODEL_TOOL_CLOUD_V16, MODEL_TOOL_BLIT_TEXTURE_V0), VL_TOOL_MOTIONS,
    VL_TOOL_PROPERTIES, PackFieldEnd("ModelFileToolV5", 88)};
// The motions are gone, so the size drops from 88 to 80. ToolUpgradeV6 writes them to the ROOT
// chunk before the old record is given up.
constexpr PackFieldDef MODEL_FILE_TOOL_V6[] = {
    VL_TOOL_HEAD(VL_TOOL_OBSTACLES, MODEL_TOOL_CLOUD_V16, MODEL_TOOL_BLIT_TEXTURE_V0), VL_TOOL_PROPERTIES,
    PackFieldEnd("ModelFileToolV6", 80)};
// The properties are gone too, which leaves 72 bytes. ToolUpgradeV10 adds them to the PRPS chunk.
constexpr PackFieldDef MODEL_FILE_TOOL_V10[] = {
    VL_TOOL_HEAD(VL_TOOL_OBSTACLES, MODEL_TOOL_CLOUD_V16, MODEL_TOOL_BLIT_TEXTURE_V0),
    PackFieldEnd("ModelFileToolV10", 72)};
// Same size and members as version 10; the blit texture's element layout is the difference.
constexpr PackFieldDef MODEL_FILE_TOOL_V11[] = {
    VL_TOOL_HEAD(VL_TOOL_OBSTACLES, MODEL_TOOL_CLOUD_V16, MODEL_TOOL_BLIT_TEXTURE_V16),
    PackFieldEnd("ModelFileToolV11", 72)};
#undef VL_TOOL_HEAD
#undef VL_TOOL_OBSTACLES
#undef VL_TOOL_MOTIONS
#undef VL_TOOL_PROPERTIES
PACK_SCHEMA_CHECK(ModelFileToolV0, MODEL_FILE_TOOL_V0);
PACK_SCHEMA_CHECK(ModelFileToolV5, MODEL_FILE_TOOL_V5);
PACK_SCHEMA_CHECK(ModelFileToolV6, MODEL_FILE_TOOL_V6);
PACK_SCHEMA_CHECK(ModelFileToolV10, MODEL_FILE_TOOL_V10);
// Version 11 is checked against the struct of version 10 on purpose: ToolUpgradeV11 uses that one
// struct for both its input and its output.
PACK_SCHEMA_CHECK(ModelFileToolV10, MODEL_FILE_TOOL_V11);

// ---- ANIM ---------------------------------------------------------------------
constexpr PackFieldDef MODEL_UV_ANIMATION_V0[] = {MF_F(BYTE, "uvAnimId"),
                                                  MF_R(ARRAY, "uvTransformData", MODEL_TRACK_TYPE_DATA_V25),
                                                  PackFieldEnd("ModelUVAnimationV0", 9)};
// Names its bone by index into the skeleton. From version 14 on a track holds a bone token, and
// AnimUpgradeV14 needs the skeleton to translate one into the other.
constexpr PackFieldDef MODEL_VIS_TRACK_DATA_V0[] = {MF_F(DWORD, "boneIndex"), MF_R(ARRAY, "keys", PACK_SCHEMA_FLOAT),
                                                    PackFieldEnd("ModelVisTrackDataV0", 12)};
// matIndex is called materialId in the later layout, so matching by name loses it and
// AnimUpgradeV18 copies it.
constexpr PackFieldDef MODEL_MAT_CONST_ANIM_V0[] = {
    MF_F(DWORD, "matIndex"), MF_F(DWORD, "constToken"), MF_F(DWORD, "trackGroupIndex"),
    MF_F(DWORD, "vectorTrackIndex"), MF_F(FLOAT4, "initialValue"), PackFieldEnd("ModelMatConstAnimV0", 32)};
// A bare list of sequence tokens. AnimUpgradeV17 turns each into a record with a token and a
// float.
constexpr PackFieldDef MODEL_ANIMATION_IMPORT_DATA_V0[] = {
    MF_F(FILEREF, "filename"), MF_R(ARRAY, "sequenceTokens", PACK_SCHEMA_QWORD),
    PackFieldEnd("ModelAnimationImportDataV0", 12)};
PACK_SCHEMA_CHECK(ModelUVAnimationV0, MODEL_UV_ANIMATION_V0);
PACK_SCHEMA_CHECK(ModelVisTrackDataV0, MODEL_VIS_TRACK_DATA_V0);
PACK_SCHEMA_CHECK(ModelMatConstAnimV0, MODEL_MAT_CONST_ANIM_V0);
PACK_SCHEMA_CHECK(ModelAnimationImportDataV0, MODEL_ANIMATION_IMPORT_DATA_V0);

// An animation record: blob, vis tracks, uv animations and material
// constant tracks of its version; the lod member, when given, follows data.
#define VL_ANIM_DATA(id, record, size32, blob, vis, uv, matConst, ...)                                       \
    constexpr PackFieldDef id[] = {MF_F(QWORD, "token"),                                                     \
                                   MF_R(CUSTOM, "data", blob),                                               \
                                   __VA_ARGS__ MF_F(FLOAT, "moveSpeed"),                                     \
                                   MF_R(ARRAY, "visTrackData", vis),                                         \
                                   MF_R(ARRAY, "uvAnimData", uv),                                            \
                                   MF_R(ARRAY, "cloudAnim", MODEL_CLOUD_ANIM_V25),                           \
                                   MF_R(ARRAY, "matConstAnim", matConst),                                    \
                                   MF_R(ARRAY, "morphTrackGroups", PACK_SCHEMA_WORD),                        \
                                   MF_R(ARRAY, "triggerTimes", PACK_SCHEMA_FLOAT),                           \
                                   MF_R(ARRAY, "triggerTokens", PACK_SCHEMA_QWORD),                          \
                                   MF_R(ARRAY, "lightAnimData", MODEL_LIGHT_ANIMATION_V25),                  \
                                   MF_F(DWORD, "isAdditive"),                                                \
                                   MF_F(DWORD, "variantCount"),                                              \
                                   MF_N("variantIndices", PACK_SCHEMA_DWORD, 3),                             \
                                   MF_R(ARRAY, "properties", MODEL_ANIM_PROPERTY_DATA_V25),                  \
                                   MF_F(FLOAT3, "center"),                                                   \
                                   MF_F(FLOAT, "radius"),                                                    \
                                   MF_R(ARRAY, "tokenMapAnims", MODEL_TOKEN_MAP_ANIM_V25),                   \
                                   MF_R(ARRAY, "bcAnim", MODEL_BONE_CONSTRAINT_ANIM_V25),                    \
                                   MF_R(ARRAY, "streakAnim", MODEL_STREAK_ANIM_V25),                         \
                                   MF_R(ARRAY, "lightningAnim", MODEL_LIGHTNING_ANIM_V25),                   \
                                   MF_R(ARRAY, "windAnimData", MODEL_WIND_ANIMATION_V25),                    \
                                   PackFieldEnd(record, size32)};
// These records differ in one element layout at a time: version 12 changes the uv animations, 14
// the vis tracks and 18 the material constant tracks. The root record keeps its 168 bytes
// throughout, which is what lets ForEachAnimation treat them all as ModelAnimationDataV0.
VL_ANIM_DATA(MODEL_ANIMATION_DATA_V0, "ModelAnimationDataV0", 168, PACK_GRANNY_ANIMATION_TYPE_V0,
             MODEL_VIS_TRACK_DATA_V0, MODEL_UV_ANIMATION_V0, MODEL_MAT_CONST_ANIM_V0)
VL_ANIM_DATA(MODEL_ANIMATION_DATA_V12, "ModelAnimationDataV12", 168, PACK_GRANNY_ANIMATION_TYPE_V0,
             MODEL_VIS_TRACK_DATA_V0, MODEL_UV_ANIMATION_V25, MODEL_MAT_CONST_ANIM_V0)
VL_ANIM_DATA(MODEL_ANIMATION_DATA_V14, "ModelAnimationDataV14", 168, PACK_GRANNY_ANIMATION_TYPE_V0,
             MODEL_VIS_TRACK_DATA_V33, MODEL_UV_ANIMATION_V25, MODEL_MAT_CONST_ANIM_V0)
VL_ANIM_DATA(MODEL_ANIMATION_DATA_V18, "ModelAnimationDataV18", 168, PACK_GRANNY_ANIMATION_TYPE_V0,
             MODEL_VIS_TRACK_DATA_V33, MODEL_UV_ANIMATION_V25, MODEL_MAT_CONST_ANIM_V25)
constexpr PackFieldDef MODEL_ANIMATION_LOD_V24[] = {MF_R(CUSTOM, "data", PACK_GRANNY_ANIMATION_TYPE_V0),
                                                    MF_F(FILEREF, "fileFull"), PackFieldEnd("ModelAnimationLodV24", 12)};
// The variadic argument ends in a comma followed by nothing, which supplies the separator before
// moveSpeed. The added lod pointer takes 4 bytes, so the record grows from 168 to 172.
VL_ANIM_DATA(MODEL_ANIMATION_DATA_V24, "ModelAnimationDataV24", 172, PACK_GRANNY_ANIMATION_TYPE_V0,
             MODEL_VIS_TRACK_DATA_V33, MODEL_UV_ANIMATION_V25, MODEL_MAT_CONST_ANIM_V25,
             MF_R(PTR, "animLod", MODEL_ANIMATION_LOD_V24), )
#undef VL_ANIM_DATA
PACK_SCHEMA_CHECK(ModelAnimationDataV0, MODEL_ANIMATION_DATA_V0);
// One struct stands for versions 0 to 23, as their members and sizes agree. The steps pick the
// element type of each differing array by casting, so the cast must fit the version on that side
// of the step.
PACK_SCHEMA_CHECK(ModelAnimationDataV0, MODEL_ANIMATION_DATA_V12);
PACK_SCHEMA_CHECK(ModelAnimationDataV0, MODEL_ANIMATION_DATA_V14);
PACK_SCHEMA_CHECK(ModelAnimationDataV0, MODEL_ANIMATION_DATA_V18);
PACK_SCHEMA_CHECK(ModelAnimationLodV24, MODEL_ANIMATION_LOD_V24);
PACK_SCHEMA_CHECK(ModelAnimationDataV24, MODEL_ANIMATION_DATA_V24);

// The bank's four arrays, 8 bytes each. Animations are an array of pointers, so an entry may be
// null, and the steps test for that.
#define VL_ANIM_BANK(id, record, animation, imports)                                                        \
    constexpr PackFieldDef id[] = {MF_R(PTR_ARRAY, "animations", animation),                                \
                                   MF_R(ARRAY, "compoundAnimations", MODEL_COMPOUND_ANIMATION_DATA_V25),    \
                                   MF_R(ARRAY, "fallbacks", PACK_SCHEMA_QWORD),                             \
                                   MF_R(ARRAY, "imports", imports), PackFieldEnd(record, 32)};
// Version 17 keeps the animation records of 14 and changes the import layout alone, while 18 keeps
// the imports of 17 and changes the animations.
VL_ANIM_BANK(MODEL_FILE_ANIMATION_V0, "ModelFileAnimationV0", MODEL_ANIMATION_DATA_V0, MODEL_ANIMATION_IMPORT_DATA_V0)
VL_ANIM_BANK(MODEL_FILE_ANIMATION_V12, "ModelFileAnimationV12", MODEL_ANIMATION_DATA_V12,
             MODEL_ANIMATION_IMPORT_DATA_V0)
VL_ANIM_BANK(MODEL_FILE_ANIMATION_V14, "ModelFileAnimationV14", MODEL_ANIMATION_DATA_V14,
             MODEL_ANIMATION_IMPORT_DATA_V0)
VL_ANIM_BANK(MODEL_FILE_ANIMATION_V17, "ModelFileAnimationV17", MODEL_ANIMATION_DATA_V14,
             MODEL_ANIMATION_IMPORT_DATA_V33)
VL_ANIM_BANK(MODEL_FILE_ANIMATION_V18, "ModelFileAnimationV18", MODEL_ANIMATION_DATA_V18,
             MODEL_ANIMATION_IMPORT_DATA_V33)
VL_ANIM_BANK(MODEL_FILE_ANIMATION_BANK_V24, "ModelFileAnimationBankV24", MODEL_ANIMATION_DATA_V24,
             MODEL_ANIMATION_IMPORT_DATA_V33)
#undef VL_ANIM_BANK
constexpr PackFieldDef MODEL_FILE_ANIMATION_V24[] = {MF_R(PTR, "bank", MODEL_FILE_ANIMATION_BANK_V24),
                                                     MF_R(CUSTOM, "anim", PACK_GRANNY_ANIMATION_TYPE_V0),
                                                     PackFieldEnd("ModelFileAnimationV24", 12)};
PACK_SCHEMA_CHECK(ModelFileAnimationBankV0, MODEL_FILE_ANIMATION_V0);
PACK_SCHEMA_CHECK(ModelFileAnimationBankV0, MODEL_FILE_ANIMATION_V18);
PACK_SCHEMA_CHECK(ModelFileAnimationBankV24, MODEL_FILE_ANIMATION_BANK_V24);
// From version 24 the chunk's root no longer holds the four arrays. It points to a bank that does
// and carries a kit blob of its own beside it.
PACK_SCHEMA_CHECK(ModelFileAnimationV24, MODEL_FILE_ANIMATION_V24);

// ---- SKEL and GEOM --------------------------------------------------------------
constexpr PackFieldDef MODEL_BONE_SYMMETRY_V0[] = {MF_F(QWORD, "boneLeft"), MF_F(QWORD, "boneRight"),
                                                   PackFieldEnd("ModelBoneSymmetryV0", 16)};
// Holds bone symmetries as pairs of tokens. SkelUpgradeV1 turns them into the mirror data of
// version 1, which has one entry for each bone.
constexpr PackFieldDef MODEL_SKELETON_DATA_V0[] = {
    MF_R(PTR, "grannyModel", MODEL_GRANNY_MODEL_V1),
    MF_R(ARRAY, "boneConstraints", MODEL_BONE_CONSTRAINT_V63),
    MF_R(ARRAY, "boneFlags", PACK_SCHEMA_DWORD),
    MF_R(ARRAY, "boneSymmetries", MODEL_BONE_SYMMETRY_V0),
    MF_R(ARRAY, "emitterBones", PACK_SCHEMA_DWORD),
    MF_R(ARRAY, "trackMasks", MODEL_TRACK_MASK_V63),
    PackFieldEnd("ModelSkeletonDataV0", 44)};
// A skeleton chunk either carries its data or refers to another model file. CSkeletonLookup
// follows the reference, and SkelUpgradeV1 drops the data when there is one.
constexpr PackFieldDef MODEL_FILE_SKELETON_V0[] = {MF_R(PTR, "skeletonData", MODEL_SKELETON_DATA_V0),
                                                   MF_F(FILEREF, "fileReference"),
                                                   MF_R(PTR, "overrides", MODEL_SKELETON_OVERRIDES_V1),
                                                   PackFieldEnd("ModelFileSkeletonV0", 12)};
PACK_SCHEMA_CHECK(ModelBoneSymmetryV0, MODEL_BONE_SYMMETRY_V0);
PACK_SCHEMA_CHECK(ModelSkeletonDataV0, MODEL_SKELETON_DATA_V0);
PACK_SCHEMA_CHECK(ModelFileSkeletonV0, MODEL_FILE_SKELETON_V0);

constexpr PackFieldDef MODEL_MESH_GEOMETRY_V0[] = {
    MF_R(INLINE, "verts", MODEL_MESH_VERTEX_DATA_V1), MF_R(INLINE, "indices", MODEL_MESH_INDEX_DATA_V1),
    MF_R(ARRAY, "lods", MODEL_MESH_INDEX_DATA_V1), PackFieldEnd("ModelMeshGeometryV0", 32)};
// Bones are listed by name. GeomUpgradeV1 replaces the names with tokens in the mesh and skeleton
// bone indices in the mesh's geometry.
constexpr PackFieldDef MODEL_MESH_DATA_V0[] = {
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
    MF_R(ARRAY, "boneNames", PACK_SCHEMA_STRING),
    MF_R(PTR, "geometry", MODEL_MESH_GEOMETRY_V0),
    PackFieldEnd("ModelMeshDataV0", 88)};
constexpr PackFieldDef MODEL_FILE_GEOMETRY_V0[] = {MF_R(PTR_ARRAY, "meshes", MODEL_MESH_DATA_V0),
                                                   PackFieldEnd("ModelFileGeometryV0", 8)};
PACK_SCHEMA_CHECK(ModelMeshGeometryV0, MODEL_MESH_GEOMETRY_V0);
PACK_SCHEMA_CHECK(ModelMeshDataV0, MODEL_MESH_DATA_V0);
PACK_SCHEMA_CHECK(ModelFileGeometryV0, MODEL_FILE_GEOMETRY_V0);

// ---- COLL ---------------------------------------------------------------------
constexpr PackFieldDef MODEL_COLLISION_CUBE_V0[] = {MF_N("transform", PACK_SCHEMA_FLOAT4, 3), MF_F(BYTE, "surface"),
                                                    PackFieldEnd("ModelCollisionCubeV0", 49)};
// Clouds exist in versions 0 to 2 only. The root of version 3 has no such member, and
// CollUpgradeV3 neither converts them nor counts them among the shapes.
constexpr PackFieldDef MODEL_COLLISION_CLOUD_V0[] = {MF_R(ARRAY, "points", PACK_SCHEMA_FLOAT3),
                                                     PackFieldEnd("ModelCollisionCloudV0", 8)};
// animationSequences lists the animations in which the mesh takes part. CollUpgradeV3 reads an
// empty list as taking part in all of them.
constexpr PackFieldDef MODEL_COLLISION_MESH_V0[] = {
    MF_R(ARRAY, "vertices", PACK_SCHEMA_FLOAT3), MF_R(ARRAY, "indices", PACK_SCHEMA_WORD),
    MF_R(ARRAY, "surfaces", PACK_SCHEMA_BYTE), MF_R(ARRAY, "navSeedPoints", PACK_SCHEMA_FLOAT3),
    MF_R(ARRAY, "animationSequences", PACK_SCHEMA_QWORD), PackFieldEnd("ModelCollisionMeshV0", 40)};
}  // namespace

constexpr PackFieldDef MODEL_FILE_COLLISION_V0[] = {
    MF_R(ARRAY, "meshes", MODEL_COLLISION_MESH_V0), MF_R(ARRAY, "clouds", MODEL_COLLISION_CLOUD_V0),
    MF_R(ARRAY, "cubes", MODEL_COLLISION_CUBE_V0),  MF_R(ARRAY, "spheres", MODEL_COLLISION_SPHERE_V10),
    MF_R(ARRAY, "capsules", MODEL_COLLISION_CAPSULE_V10), PackFieldEnd("ModelFileCollisionV0", 40)};

namespace {

// Cubes become boxes, clouds go, and an animations array comes in. Meshes, spheres and capsules
// keep their names, so matching carries them and CollUpgradeV3 fills in the rest.
constexpr PackFieldDef MODEL_FILE_COLLISION_V3[] = {
    MF_R(ARRAY, "animations", MODEL_COLLISION_ANIMATION_V10), MF_R(ARRAY, "meshes", MODEL_COLLISION_MESH_V10),
    MF_R(ARRAY, "boxes", MODEL_COLLISION_BOX_V10), MF_R(ARRAY, "spheres", MODEL_COLLISION_SPHERE_V10),
    MF_R(ARRAY, "capsules", MODEL_COLLISION_CAPSULE_V10), PackFieldEnd("ModelFileCollisionV3", 40)};
PACK_SCHEMA_CHECK(ModelCollisionCubeV0, MODEL_COLLISION_CUBE_V0);
PACK_SCHEMA_CHECK(ModelCollisionMeshV0, MODEL_COLLISION_MESH_V0);
PACK_SCHEMA_CHECK(ModelFileCollisionV0, MODEL_FILE_COLLISION_V0);
PACK_SCHEMA_CHECK(ModelFileCollisionV3, MODEL_FILE_COLLISION_V3);

#undef MF_F
#undef MF_R
#undef MF_N

// ---- What the steps share ---------------------------------------------------------

template <class T>
T* HeapArray(CTempHeap* heap, uint32_t count) {
    // The memory belongs to the temp heap, so no step frees what it allocates. Several steps leave
    // entries unwritten and need them to read as zero or null, so the helper behind this must hand
    // out cleared memory.
    return ModelUpgradeHeapArray<T>(heap, count);
}

// Declared early because of a cycle: the skeleton lookup brings a referenced file forward through
// this function, whose tables in turn name the steps that use the lookup.
bool ApplyFilters(IPackFile* pack, bool referenced);

// The skeleton of the pack file's SKEL chunk at version 1: its own data, or
// that of the model file it refers to (one reference deep). Chunks and the
// referenced file stay locked while the lookup lives.
class CSkeletonLookup {
public:
    // The constructor does the whole search, including loading and bringing forward a second model
    // file, so creating a lookup can be expensive. Failure is reported as a null Skeleton().
    CSkeletonLookup(const ModelUpgradeContext& context, bool redirect) { Find(context, redirect); }
    ~CSkeletonLookup() {
        // The lock on the referenced file goes before the file itself is released. The two have
        // separate tests because a file can be loaded and then turn out to have no usable skeleton
        // chunk, in which case it is released without an unlock.
        if (m_refLocked)
            m_ref->UnlockChunk(MODEL_CHUNK_SKEL);
        if (m_ref)
            m_ref->Release();
        if (m_locked)
            m_pack->UnlockChunk(MODEL_CHUNK_SKEL);
    }
    // A copy would unlock the same chunks and release the same file a second time.
    CSkeletonLookup(const CSkeletonLookup&) = delete;
    CSkeletonLookup& operator=(const CSkeletonLookup&) = delete;

    // Null when no skeleton was found. The pointer leads into a locked chunk, so it must not be
    // kept beyond the lookup's lifetime.
    const ModelGrannySkeletonV1* Skeleton() const { return m_skeleton; }

private:
    // Any of the links may be missing in a stored chunk, so a null data record, a null model or a
    // null skeleton all come out as null.
    static const ModelGrannySkeletonV1* FromData(const ModelSkeletonDataV63* data) {
        return data && data->grannyModel ? data->grannyModel->Skeleton : nullptr;
    }

    void Find(const ModelUpgradeContext& context, bool redirect) {
        m_pack = context.pack;
        // A skeleton chunk not yet at version 1 (it is brought forward after
        // the animations) gives no skeleton.
        if (m_pack->GetChunkVersion(MODEL_CHUNK_SKEL) != static_cast<int>(MODEL_VERSION_SKEL))
            return;
        // The lock reports the chunk's size here. The search does not need it; a null result is
        // its sign of failure.
        uint32_t bytes = 0;
        const auto* skel = static_cast<const ModelFileSkeletonV1*>(
            m_pack->LockChunk(MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL, &bytes));
        if (!skel)
            return;
        // Set only after the lock succeeded, so the destructor undoes exactly what was done.
        m_locked = true;
        // The file's own data wins over a reference. If that data has no skeleton inside, the
        // result is null and the reference is not tried.
        if (skel->skeletonData) {
            m_skeleton = FromData(skel->skeletonData);
            return;
        }
        // context.referenced ends the search at the second file. Without it, two model files that
        // refer to each other would load one another endlessly.
        if (!skel->fileReference || !skel->fileReference[0] || context.referenced)
            return;
        // The geometry's lookup goes through the loose-file redirection.
        const char16_t* name = redirect ? FileNameTableRedirectPath(skel->fileReference) : skel->fileReference;
        // Receives the type of the loaded pack file, which is compared below since a reference
        // could name a file of another kind.
        uint32_t type = 0;
        m_ref = PackFileLoad(name, 0, &type);
        if (!m_ref)
            return;
        // The order of the tests matters: the type is checked before the model filters run on the
        // file, and the version after them, because it is the filters that bring an older skeleton
        // chunk to the version read here.
        if (type != MODEL_FILE_TYPE || !ApplyFilters(m_ref, true) ||
            m_ref->GetChunkVersion(MODEL_CHUNK_SKEL) != static_cast<int>(MODEL_VERSION_SKEL))
            return;
        const auto* refSkel = static_cast<const ModelFileSkeletonV1*>(
            m_ref->LockChunk(MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL, &bytes));
        if (!refSkel)
            return;
        // From here on the destructor unlocks the referenced chunk as well. The skeleton found
        // below lies in that chunk, which is why the file stays loaded.
        m_refLocked = true;
        m_skeleton = FromData(refSkel->skeletonData);
    }

    IPackFile* m_pack = nullptr;
    IPackFile* m_ref = nullptr;
    bool m_locked = false;
    bool m_refLocked = false;
    const ModelGrannySkeletonV1* m_skeleton = nullptr;
};

// The pointer table of a kit blob stored without one; a blob the walk
// refuses keeps none (the loader then refuses it).
void CollectBlobPointers(ModelKitBlob* blob, unsigned pointerSize, CTempHeap* heap) {
    // An empty blob has nothing to point at, and a blob that already has a table keeps it, so
    // running this twice on a blob changes nothing the second time.
    if (!blob->animationCount || blob->pointersCount)
        return;
    TArray<uint32_t> positions;
    // The walk depends on the pointer size of the file the blob came from, not on that of the
    // running program. On failure the blob is left as it was, with a count of 0.
    if (!KitDataCollectPointers(KIT_ANIMATION_TYPE, blob->animation, blob->animationCount, pointerSize, &positions)) {
        LogPrintfA(LOG_ERROR, "model upgrade: an animation blob of %u bytes has no readable pointer table",
                   blob->animationCount);
        return;
    }
    // Each position is a 32-bit value, so 10 pointers make a table of 40 bytes. The table is
    // copied to the temp heap because the local array ends with this function, while the blob is
    // used after it.
    blob->pointersCount = positions.Count();
    blob->pointers = HeapArray<uint32_t>(heap, positions.Count());
    if (positions.Count())
        std::memcpy(blob->pointers, positions.Data(), 4 * size_t{positions.Count()});
}

unsigned PointerSize(void* context) { return ModelUpgradePointerSize(context); }

// ---- ROOT -------------------------------------------------------------------------

void RootUpgradeV1(void*, const void* oldData, void* newData, CTempHeap*) {
    // The step needs both records. The same test opens the other steps that read the old record
    // and fill the new one.
    if (!oldData || !newData)
        return;
    const auto* from = static_cast<const ModelFileRootMotionV0*>(oldData);
    auto* to = static_cast<ModelFileRootMotionV1*>(newData);
    // Matching by name has already sized the new array. The smaller count bounds the loop, so
    // neither side is read or written past its end.
    const uint32_t count = std::min(from->rootMotionsCount, to->rootMotionsCount);
    for (uint32_t i = 0; i < count; ++i) {
        // values is called posValues in version 1, so the count and pointer are handed over. The
        // new record shares the old record's array, which therefore must stay alive until the new
        // one has been used.
        to->rootMotions[i].posValuesCount = from->rootMotions[i].valuesCount;
        to->rootMotions[i].posValues = from->rootMotions[i].values;
        // Old motions hold no rotations, so the new array is explicitly empty.
        to->rootMotions[i].quatValuesCount = 0;
        to->rootMotions[i].quatValues = nullptr;
    }
}

// ---- TOOL -------------------------------------------------------------------------

void ToolUpgradeV5(void*, const void* oldData, void* newData, CTempHeap*) {
    if (!oldData || !newData)
        return;
    const auto* from = static_cast<const ModelFileToolV0*>(oldData);
    auto* to = static_cast<ModelFileToolV5*>(newData);
    // Runs only when there are names to move. Without cloud data, or with an empty list, the new
    // root keeps the empty array it starts with.
    if (from->cloudData && from->cloudData->obstacleNamesCount) {
        to->obstacleNamesCount = from->cloudData->obstacleNamesCount;
        to->obstacleNames = from->cloudData->obstacleNames;
    }
}

void ToolUpgradeV6(void* context, const void* oldData, void*, CTempHeap*) {
    if (!oldData)
        return;
    const auto* from = static_cast<const ModelFileToolV5*>(oldData);
    // Both members are borrowed from the old record, so nothing is copied. This small record lives
    // on the stack, just long enough for the write that follows.
    ModelFileRootMotionV0 root{from->motionsCount, from->motions};
    // Written at version 0, not at the current one, since the motions still have the old layout.
    // ROOT stands after TOOL in MODEL_FILTERS, so RootUpgradeV1 converts this chunk later in the
    // same pass. The chunk is written even when the model has no motions.
    static_cast<ModelUpgradeContext*>(context)->pack->WriteChunk(MODEL_CHUNK_ROOT, 0, MODEL_FILE_ROOT_MOTION_V0,
                                                                  &root);
}

void ToolUpgradeV10(void* context, const void* oldData, void*, CTempHeap* heap) {
    if (!oldData)
        return;
    IPackFile* pack = static_cast<ModelUpgradeContext*>(context)->pack;
    const auto* from = static_cast<const ModelFileToolV6*>(oldData);
    // The new contents of the PRPS chunk are gathered here: what the chunk already holds comes
    // first, then the properties from the TOOL chunk.
    ModelFileProperties contents{};
    uint32_t bytes = 0;
    const ModelFileProperties* existing = nullptr;
    // A file may have a PRPS chunk already, and replacing it outright would lose its contents.
    // ApplyFilters checks a chunk stored at the current version against its layout before the main
    // pass, so that it can be read here ahead of its own turn.
    if (pack->GetChunkVersion(MODEL_CHUNK_PRPS) == 0)
        existing = static_cast<const ModelFileProperties*>(pack->LockChunk(MODEL_CHUNK_PRPS, 0, &bytes));
    const uint32_t kept = existing ? existing->propertiesCount : 0;
    if (existing) {
        // The fixed offsets have no counterpart in the TOOL chunk and are taken over unchanged.
        // They are copied because the chunk is about to be rewritten.
        contents.fixedOffsetDataCount = existing->fixedOffsetDataCount;
        contents.fixedOffsetData = HeapArray<ModelFixedOffsetData>(heap, existing->fixedOffsetDataCount);
        if (contents.fixedOffsetDataCount)
            std::memcpy(contents.fixedOffsetData, existing->fixedOffsetData,
                        sizeof(ModelFixedOffsetData) * contents.fixedOffsetDataCount);
    }
    // With 2 properties in the chunk and 3 in the old tool record the new count is 5: the first
    // two slots come from the chunk, and the others start at index kept, which is 2. Equal
    // properties are not merged.
    contents.propertiesCount = kept + from->propertiesCount;
    contents.properties = HeapArray<ModelPropertyData>(heap, contents.propertiesCount);
    if (kept)
        std::memcpy(contents.properties, existing->properties, sizeof(ModelPropertyData) * kept);
    if (from->propertiesCount)
        std::memcpy(contents.properties + kept, from->properties, sizeof(ModelPropertyData) * from->propertiesCount);
    // The old chunk's bytes stay until the new contents are written over them.
    if (existing)
        pack->UnlockChunk(MODEL_CHUNK_PRPS);
    // Written at version 0 with the schema the PRPS filter uses. TOOL comes before PRPS in
    // MODEL_FILTERS, so the chunk still has its own turn after this.
    pack->WriteChunk(MODEL_CHUNK_PRPS, 0, MODEL_FILE_PROPERTIES, &contents);
}

void ToolUpgradeV11(void*, const void* oldData, void* newData, CTempHeap*) {
    if (!oldData || !newData)
        return;
    const auto* from = static_cast<const ModelFileToolV10*>(oldData);
    auto* to = static_cast<ModelFileToolV10*>(newData);
    // A file reference and a file name are both a pointer to the name.
    to->blitTexturesCount = from->blitTexturesCount;
    // The whole array is shared with the old record. That works only while both element layouts
    // have the same shape in memory, an id followed by one pointer.
    to->blitTextures = from->blitTextures;
}

void ToolUpgradeV16(void* context, const void*, void* newData, CTempHeap* heap) {
    if (!newData)
        return;
    auto* to = static_cast<ModelFileToolV16*>(newData);
    // At version 16 the blobs have a member for the pointer table but no table yet, since the
    // older layouts stored none. Other members have been matched by name already, so the old
    // record is not needed.
    for (uint32_t i = 0; i < to->highLodAnimationsCount; ++i)
        CollectBlobPointers(&to->highLodAnimations[i].data, PointerSize(context), heap);
}

// ---- ANIM -------------------------------------------------------------------------

// The animation records of two banks of versions 0 to 23, side by side.
template <class F>
void ForEachAnimation(const void* oldData, void* newData, F&& step) {
    // Calls the step once for each pair of records at the same index. The records themselves come
    // from matching by name; the steps only correct the members that matching could not carry.
    if (!oldData || !newData)
        return;
    const auto* from = static_cast<const ModelFileAnimationBankV0*>(oldData);
    auto* to = static_cast<ModelFileAnimationBankV0*>(newData);
    // A pair with a null on either side is passed over, so a step always gets two real records and
    // need not test them.
    const uint32_t count = std::min(from->animationsCount, to->animationsCount);
    for (uint32_t i = 0; i < count; ++i)
        if (from->animations[i] && to->animations[i])
            step(*from->animations[i], *to->animations[i]);
}

void AnimUpgradeV12(void*, const void* oldData, void* newData, CTempHeap*) {
    ForEachAnimation(oldData, newData, [](const ModelAnimationDataV0& from, ModelAnimationDataV0& to) {
        // The record leaves the element type of this array open, as it varies over the versions.
        // The source is read in the layout before version 12 and the target in the one from 12 on;
        // swapping the casts would misread the ids.
        const auto* src = static_cast<const ModelUVAnimationV0*>(from.uvAnimData);
        auto* dst = static_cast<ModelUVAnimationV25*>(to.uvAnimData);
        const uint32_t count = std::min(from.uvAnimDataCount, to.uvAnimDataCount);
        // The id was a byte and is wider now, so matching by name does not carry it. The transform
        // data keeps its name and layout and needs no help here.
        for (uint32_t i = 0; i < count; ++i)
            dst[i].uvAnimId = src[i].uvAnimId;
    });
}

void AnimUpgradeV14(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    // Must stay a named local: the skeleton used in the loop below lies in chunks that this object
    // holds locked. The reference is followed without the loose-file redirection.
    const CSkeletonLookup lookup(*static_cast<ModelUpgradeContext*>(context), false);
    const ModelGrannySkeletonV1* skeleton = lookup.Skeleton();
    ForEachAnimation(oldData, newData, [&](const ModelAnimationDataV0& from, ModelAnimationDataV0& to) {
        const auto* src = static_cast<const ModelVisTrackDataV0*>(from.visTrackData);
        // Sized for the case that every track survives. Tracks without a bone are dropped, so
        // fewer entries may be used.
        auto* dst = HeapArray<ModelVisTrackDataV33>(heap, from.visTrackDataCount);
        uint32_t kept = 0;
        for (uint32_t i = 0; i < from.visTrackDataCount; ++i) {
            // A track whose bone cannot be named is useless under the new layout and is left out.
            // With 50 bones and tracks for bones 0, 99 and 2, the tracks for 0 and 2 are kept and
            // kept ends at 2. Without a skeleton every track goes.
            if (!skeleton || src[i].boneIndex >= skeleton->BonesCount)
                continue;
            // Writes at kept, not at i, so the surviving tracks lie next to each other in their
            // old order. The key arrays are shared with the old record.
            dst[kept].boneToken = ModelUtilBoneToken(*skeleton, src[i].boneIndex);
            dst[kept].keysCount = src[i].keysCount;
            dst[kept].keys = src[i].keys;
            ++kept;
        }
        // Replaces the array that matching by name set up, whose elements had no tokens. An
        // animation with no track left gets a null pointer along with the zero count.
        to.visTrackDataCount = kept;
        to.visTrackData = kept ? dst : nullptr;
    });
}

void AnimUpgradeV17(void*, const void* oldData, void* newData, CTempHeap* heap) {
    if (!oldData || !newData)
        return;
    const auto* from = static_cast<const ModelFileAnimationBankV0*>(oldData);
    auto* to = static_cast<ModelFileAnimationBankV0*>(newData);
    const auto* src = static_cast<const ModelAnimationImportDataV0*>(from->imports);
    auto* dst = static_cast<ModelAnimationImportDataV33*>(to->imports);
    const uint32_t imports = std::min(from->importsCount, to->importsCount);
    for (uint32_t i = 0; i < imports; ++i) {
        // The tokens are read from the old import, because the new layout has a different member
        // name and element type for them.
        const uint32_t count = src[i].sequenceTokensCount;
        auto* sequences = HeapArray<ModelAnimationImportSequenceV25>(heap, count);
        for (uint32_t k = 0; k < count; ++k)
            sequences[k] = {src[i].sequenceTokens[k], 0.0f};
        // The sequences of an import are stored in rising order of their names' token values, not
        // alphabetically. Tokens 9 and 4 become {4, 0} and {9, 0}.
        std::sort(sequences, sequences + count,
                  [](const ModelAnimationImportSequenceV25& a, const ModelAnimationImportSequenceV25& b) {
                      return a.name < b.name;
                  });
        dst[i].sequencesCount = count;
        dst[i].sequences = sequences;
    }
    // This part works on the new record alone. The properties were carried over by name, so they
    // only need putting in order.
    for (uint32_t i = 0; i < to->animationsCount; ++i) {
        ModelAnimationDataV0* animation = to->animations[i];
        if (!animation || !animation->propertiesCount)
            continue;
        // Sorted in place by id. The stable sort keeps properties with equal ids in their stored
        // order, so which of them comes first does not change.
        std::stable_sort(animation->properties, animation->properties + animation->propertiesCount,
                         [](const ModelAnimPropertyDataV25& a, const ModelAnimPropertyDataV25& b) {
                             return a.id < b.id;
                         });
    }
}

void AnimUpgradeV18(void*, const void* oldData, void* newData, CTempHeap*) {
    ForEachAnimation(oldData, newData, [](const ModelAnimationDataV0& from, ModelAnimationDataV0& to) {
        const auto* src = static_cast<const ModelMatConstAnimV0*>(from.matConstAnim);
        auto* dst = static_cast<ModelMatConstAnimV25*>(to.matConstAnim);
        const uint32_t count = std::min(from.matConstAnimCount, to.matConstAnimCount);
        // Only the renamed member is copied; the token, track indices and initial value share
        // their names in both layouts.
        for (uint32_t i = 0; i < count; ++i)
            dst[i].materialId = src[i].matIndex;
    });
}

void AnimUpgradeV24(void*, const void* oldData, void* newData, CTempHeap* heap) {
    if (!oldData || !newData)
        return;
    const auto* from = static_cast<const ModelFileAnimationBankV0*>(oldData);
    auto* to = static_cast<ModelFileAnimationV24*>(newData);
    // The four arrays now sit one level down, behind a pointer, so matching by name at the root
    // finds none of them. The step builds the bank itself and hands over the old arrays without
    // copying them.
    auto* bank = HeapArray<ModelFileAnimationBankV24>(heap, 1);
    bank->compoundAnimationsCount = from->compoundAnimationsCount;
    bank->compoundAnimations = from->compoundAnimations;
    bank->fallbacksCount = from->fallbacksCount;
    bank->fallbacks = from->fallbacks;
    bank->importsCount = from->importsCount;
    // The cast is right because the imports have had this layout since version 17, and any older
    // bank has been through AnimUpgradeV17 by now.
    bank->imports = static_cast<ModelAnimationImportDataV33*>(from->imports);
    bank->animationsCount = from->animationsCount;
    // The records themselves need new memory, since the lod pointer is inserted in their middle.
    bank->animations = HeapArray<ModelAnimationDataV24*>(heap, from->animationsCount);
    // The two layouts agree up to moveSpeed, that is for token and data, and again from moveSpeed
    // to the end. The assertion confirms that the lod pointer took exactly the place where
    // moveSpeed used to be.
    constexpr size_t head = offsetof(ModelAnimationDataV0, moveSpeed);
    static_assert(offsetof(ModelAnimationDataV24, animLod) == head);
    for (uint32_t i = 0; i < from->animationsCount; ++i) {
        const ModelAnimationDataV0* animation = from->animations[i];
        // A null entry stays null in the new bank, so the indices of the others do not shift.
        // Variant indices refer to positions in this array, so closing the gap would break them.
        if (!animation)
            continue;
        auto* copy = HeapArray<ModelAnimationDataV24>(heap, 1);
        // Copies the record in two pieces around the new pointer. In stored sizes that is 16 bytes
        // before it and 152 after it, together the 168 of the old record. The second piece relies
        // on both structs having the same members in the same order after moveSpeed.
        std::memcpy(copy, animation, head);
        copy->animLod = nullptr;
        std::memcpy(&copy->moveSpeed, &animation->moveSpeed, sizeof(ModelAnimationDataV0) - head);
        bank->animations[i] = copy;
    }
    to->bank = bank;
    // Older files have no blob at the root. An empty one has a count of 0, which
    // CollectBlobPointers skips in the next step.
    to->anim = {};
}

void AnimUpgradeV25(void* context, const void*, void* newData, CTempHeap* heap) {
    if (!newData)
        return;
    // One pointer size holds for the whole file, so it is looked up once and used for each blob.
    const unsigned pointerSize = PointerSize(context);
    auto* to = static_cast<ModelFileAnimationV25*>(newData);
    // Blobs occur in three places: at the root, in each animation, and in an animation's lod. The
    // root blob is handled before the bank is tested because it can be there without a bank.
    CollectBlobPointers(&to->anim, pointerSize, heap);
    if (!to->bank)
        return;
    for (uint32_t i = 0; i < to->bank->animationsCount; ++i) {
        ModelAnimationDataV33* animation = to->bank->animations[i];
        if (!animation)
            continue;
        CollectBlobPointers(&animation->data, pointerSize, heap);
        if (animation->animLod)
            CollectBlobPointers(&animation->animLod->data, pointerSize, heap);
    }
}

// ---- SKEL -------------------------------------------------------------------------

// The bone name with its part after the last ':' (or the whole name) given
// the text of its symmetry partner's token, or of its own token.
std::string MirrorName(const char* name, const TDictionary<uint64_t, uint64_t>& partners) {
    // A name that gives no token is returned unchanged, so such a bone is matched by its own name.
    const uint64_t token = ModelUtilNameToken(name);
    if (!token)
        return name;
    // A bone without a partner falls back to its own token. Its name is still rebuilt from the
    // token's text, so the result can differ from the input where the token does not keep the
    // exact spelling.
    const uint64_t* partner = partners.Get(token);
    char text[64];
    Token64::ToString(text, sizeof(text), Token64(partner ? *partner : token));
    // Keeps everything up to and including the last ':' and appends the token's text. If the token
    // of rig:l_hand is paired with one whose text is r_hand, the result is rig:r_hand, so mirrored
    // bones are looked for under the same prefix.
    return std::string(name, static_cast<size_t>(ModelNameAfterColon(name) - name)) + text;
}

// The mirror data: a 32-bit 0, the bone count, then the offsets of
// one 16-bit mirror bone index and one flag byte per bone. Each bone mirrors
// to the bone named by its mirrored name, or to itself.
void BuildMirrorSpec(const ModelGrannySkeletonV1& skeleton, const ModelBoneSymmetryV0* symmetries, uint32_t count,
                     CTempHeap* heap, ModelMirrorSpec* out) {
    TDictionary<uint64_t, uint64_t> partners;
    // Each pair is entered in both directions, so a bone finds its partner whether it was stored
    // as left or as right.
    for (uint32_t i = 0; i < count; ++i) {
        partners.Add(symmetries[i].boneLeft, symmetries[i].boneRight);
        partners.Add(symmetries[i].boneRight, symmetries[i].boneLeft);
    }
    const uint32_t bones = skeleton.BonesCount;
    // 16 bytes of header, then 2 bytes of index and 1 flag byte for each bone. With 10 bones the
    // indices start at 16, the flags at 36, and the block is 46 bytes long. Both offsets count
    // from the start of the block.
    const uint32_t size = 16 + 3 * bones;
    auto* block = HeapArray<uint8_t>(heap, size);
    const uint32_t indexAt = 16;
    const uint32_t flagsAt = 16 + 2 * bones;
    const uint32_t header[4] = {0, bones, indexAt, flagsAt};
    std::memcpy(block, header, sizeof(header));
    for (uint32_t i = 0; i < bones; ++i) {
        // Starts as the bone itself, which is the result for a bone without a name or without a
        // match. The stored index has 16 bits, which limits the format to 65,536 bones.
        uint16_t mirror = static_cast<uint16_t>(i);
        const char* name = skeleton.Bones[i].Name;
        if (name) {
            const std::string mirrored = MirrorName(name, partners);
            // Compares whole names exactly, and the first bone that fits wins. The cost grows with
            // the square of the bone count.
            for (uint32_t k = 0; k < bones; ++k) {
                const char* other = skeleton.Bones[k].Name;
                if (other && mirrored == other) {
                    mirror = static_cast<uint16_t>(k);
                    break;
                }
            }
        }
        // Copied as bytes because the block is a byte array. The flag bytes are not written and
        // keep the value the heap array came with.
        std::memcpy(block + indexAt + 2 * i, &mirror, 2);
    }
    // The size is in bytes, not in bones, because the mirror data is one untyped block to the
    // record that holds it.
    out->mirrorSpecCount = size;
    out->mirrorSpec = block;
}

void SkelUpgradeV1(void*, const void* oldData, void* newData, CTempHeap* heap) {
    if (!oldData || !newData)
        return;
    const auto* from = static_cast<const ModelFileSkeletonV0*>(oldData);
    auto* to = static_cast<ModelFileSkeletonV1*>(newData);
    // Carried by hand, and then the data is cleared when there is a reference, so a version 1
    // chunk has one source for its skeleton and not two that could disagree.
    to->fileReference = from->fileReference;
    if (from->fileReference) {
        to->skeletonData = nullptr;
        return;
    }
    const ModelSkeletonDataV0* data = from->skeletonData;
    // Reached only without a file reference. The chunk still goes on to version 1, just without
    // mirror data.
    if (!data || !data->grannyModel || !data->grannyModel->Skeleton || !to->skeletonData) {
        LogPrintfA(LOG_ERROR, "model upgrade: a skeleton chunk without a skeleton keeps no mirror data");
        return;
    }
    // Without symmetries no mirror data is made at all, rather than a table in which each bone
    // mirrors to itself.
    if (data->boneSymmetriesCount)
        BuildMirrorSpec(*data->grannyModel->Skeleton, data->boneSymmetries, data->boneSymmetriesCount, heap,
                        &to->skeletonData->mirrorSpec);
}

// ---- GEOM -------------------------------------------------------------------------

void GeomUpgradeV1(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    if (!oldData || !newData)
        return;
    // SKEL stands before GEOM in MODEL_FILTERS, so by now the file's skeleton is at version 1 and
    // can be used. The lookup must outlive the loop, which reads bone names from the locked chunk.
    const CSkeletonLookup lookup(*static_cast<ModelUpgradeContext*>(context), true);
    const ModelGrannySkeletonV1* skeleton = lookup.Skeleton();
    const auto* from = static_cast<const ModelFileGeometryV0*>(oldData);
    auto* to = static_cast<ModelFileGeometryV1*>(newData);
    const uint32_t meshes = std::min(from->meshesCount, to->meshesCount);
    for (uint32_t m = 0; m < meshes; ++m) {
        const ModelMeshDataV0* src = from->meshes[m];
        ModelMeshDataV66* dst = to->meshes[m];
        if (!src || !dst)
            continue;
        // Both arrays have one entry for each old bone name, in the same order, even for names
        // that match nothing. The vertices' bone numbers refer to positions in this list, so an
        // entry must not be dropped.
        const uint32_t count = src->boneNamesCount;
        auto* tokens = HeapArray<uint64_t>(heap, count);
        auto* transforms = HeapArray<uint32_t>(heap, count);
        // Without a skeleton the loop does not run, and the bindings keep their full length with
        // cleared entries.
        for (uint32_t j = 0; j < count && skeleton; ++j) {
            const char* name = src->boneNames[j];
            if (!name)
                continue;
            for (uint32_t b = 0; b < skeleton->BonesCount; ++b) {
                const char* bone = skeleton->Bones[b].Name;
                // The full name must match exactly, prefix included. If a mesh lists hip and knee,
                // and these are bones 2 and 7, the transforms become {2, 7}, and the tokens are
                // made from the same two names.
                if (bone && std::strcmp(bone, name) == 0) {
                    transforms[j] = b;
                    tokens[j] = ModelUtilNameToken(name);
                    break;
                }
            }
        }
        dst->boneBindingsCount = count;
        dst->boneBindings = tokens;
        // The tokens belong to the mesh and the bone indices to its geometry, so a mesh without
        // geometry gets the tokens alone.
        if (dst->geometry) {
            dst->geometry->transformsCount = count;
            dst->geometry->transforms = transforms;
        }
    }
}

// ---- COLL -------------------------------------------------------------------------

struct CollisionAnimation {
    // The token of the compound or of the single animation; it also decides the order of the final
    // list.
    uint64_t token;
    // For a compound this is the sum over its parts. It becomes the time of the last key frame.
    float duration;
};

// The collision animations the model's animation bank asks for: each
// compound animation with the summed durations of its parts, then each
// animation that is not a numbered variant of a compound or of another
// animation.
void CollisionAnimations(const ModelFileAnimationBankV25& bank, unsigned pointerSize,
                         std::vector<CollisionAnimation>* out) {
    auto duration = [&](const ModelAnimationDataV33* animation) {
        return animation ? KitBlobDuration(animation->data, pointerSize) : 0.0f;
    };
    for (uint32_t c = 0; c < bank.compoundAnimationsCount; ++c) {
        const ModelCompoundAnimationDataV25& compound = bank.compoundAnimations[c];
        // Parts are found by walking the bank, not by looking up each name. With a start of 0.5, a
        // loop of 2 and an end of 0.5 the total is 3. An animation named by two of the parts
        // counts once, and a part missing from the bank adds nothing.
        float total = 0;
        unsigned matches = 0;
        for (uint32_t i = 0; i < bank.animationsCount && matches < 3; ++i) {
            const ModelAnimationDataV33* animation = bank.animations[i];
            if (!animation)
                continue;
            const uint64_t token = animation->token;
            if (token == compound.start || token == compound.loop || token == compound.end) {
                total += duration(animation);
                ++matches;
            }
        }
        out->push_back({compound.token, total});
    }
    for (uint32_t i = 0; i < bank.animationsCount; ++i) {
        const ModelAnimationDataV33* animation = bank.animations[i];
        if (!animation)
            continue;
        const Token64 token(animation->token);
        // Only a token with a number can be a variant. Its base is the same token with the number
        // set to 0.
        if (token.Number()) {
            const uint64_t base = token.WithNumber(0).Bits();
            bool variant = false;
            // A compound with the base token makes the animation a variant right away, with no
            // look at any index list.
            for (uint32_t c = 0; c < bank.compoundAnimationsCount && !variant; ++c)
                variant = bank.compoundAnimations[c].token == base;
            for (uint32_t j = 0; j < bank.animationsCount && !variant; ++j) {
                const ModelAnimationDataV33* other = bank.animations[j];
                if (!other || other->token != base)
                    continue;
                // For a base that is an ordinary animation, the base must list this one's position
                // in the bank. If the base lists index 4, the numbered animation at position 4 is
                // left out, while one at position 6 is kept. The count is capped at 3, the size of
                // the index array.
                for (uint32_t k = 0; k < std::min<uint32_t>(other->variantCount, 3); ++k)
                    variant = variant || other->variantIndices[k] == i;
            }
            if (variant)
                continue;
        }
        out->push_back({animation->token, duration(animation)});
    }
    // Ordered by token value. Being stable, the sort keeps a compound ahead of a single animation
    // with the same token, as compounds were added first.
    std::stable_sort(out->begin(), out->end(),
                     [](const CollisionAnimation& a, const CollisionAnimation& b) { return a.token < b.token; });
}

void CollUpgradeV3(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    if (!oldData || !newData)
        return;
    const auto* from = static_cast<const ModelFileCollisionV0*>(oldData);
    auto* to = static_cast<ModelFileCollisionV3*>(newData);

    // Cubes and boxes differ in name and in shape, so matching by name carries nothing and the
    // array is built here, one box for each cube in the same order.
    to->boxesCount = from->cubesCount;
    to->boxes = HeapArray<ModelCollisionBoxV10>(heap, from->cubesCount);
    for (uint32_t i = 0; i < from->cubesCount; ++i) {
        Matrix43 matrix;
        // A cube holds its placement as a matrix of three rows of four floats, while a box holds
        // scale, translation and rotation apart. The surface is carried over unchanged.
        std::memcpy(matrix.m, from->cubes[i].transform, sizeof(matrix.m));
        Coord3f scale, translation;
        Quaternion rotation;
        MathMatrixDecompose(matrix, &scale, &translation, &rotation);
        ModelCollisionBoxV10& box = to->boxes[i];
        box = {{scale.x, scale.y, scale.z},
               {translation.x, translation.y, translation.z},
               {rotation.x, rotation.y, rotation.z, rotation.w},
               from->cubes[i].surface};
    }

    IPackFile* pack = static_cast<ModelUpgradeContext*>(context)->pack;
    std::vector<CollisionAnimation> animations;
    const ModelFileAnimationV25* anim = nullptr;
    uint32_t bytes = 0;
    // ANIM comes before COLL in MODEL_FILTERS, so it is normally at the current version by now. If
    // the chunk is absent or could not be brought forward, the list stays empty and the new record
    // has no collision animations.
    if (pack->GetChunkVersion(MODEL_CHUNK_ANIM) == static_cast<int>(MODEL_VERSION_ANIM))
        anim = static_cast<const ModelFileAnimationV25*>(pack->LockChunk(MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM, &bytes));
    if (anim && anim->bank)
        CollisionAnimations(*anim->bank, PointerSize(context), &animations);
    // Unlocking this early is fine because the list holds tokens and durations by value and
    // nothing in it points into the chunk.
    if (anim)
        pack->UnlockChunk(MODEL_CHUNK_ANIM);

    const uint32_t count = static_cast<uint32_t>(animations.size());
    // All shapes share one numbering: meshes first, then boxes, spheres and capsules. With 2
    // meshes, 3 cubes and 1 sphere there are 6 shapes; the meshes are 0 and 1, the others 2 to 5.
    // Clouds are not counted.
    const uint32_t shapes = from->meshesCount + from->cubesCount + from->spheresCount + from->capsulesCount;
    to->animationsCount = count;
    to->animations = HeapArray<ModelCollisionAnimationV10>(heap, count);
    // One object for each animation and two key frames for each object, allocated as blocks.
    // Animation 3 uses object 3 and frames 6 and 7.
    auto* objects = HeapArray<ModelCollisionAnimatedObjectV10>(heap, count);
    auto* frames = HeapArray<ModelCollisionKeyFrameV10>(heap, 2 * count);
    for (uint32_t a = 0; a < count; ++a) {
        ModelCollisionAnimationV10& collision = to->animations[a];
        collision.animation = animations[a].token;
        collision.objectsCount = 1;
        collision.objects = &objects[a];
        // Both frames have no offset and the identity rotation, so the shapes rest in place for
        // the whole length of the animation. The old layout had no movement to carry over.
        frames[2 * a] = {0.0f, {0, 0, 0}, {0, 0, 0, 1}};
        frames[2 * a + 1] = {animations[a].duration, {0, 0, 0}, {0, 0, 0, 1}};
        objects[a].keyFramesCount = 2;
        objects[a].keyFrames = &frames[2 * a];
        // Room for every shape, the most an object can use. The number actually used is counted
        // separately.
        auto* indices = HeapArray<uint32_t>(heap, shapes);
        uint32_t used = 0;
        for (uint32_t m = 0; m < from->meshesCount; ++m) {
            const ModelCollisionMeshV0& mesh = from->meshes[m];
            // A mesh without a sequence list belongs to every animation; one with a list belongs
            // only to the animations named in it. The tokens are compared in full, number
            // included.
            bool bound = mesh.animationSequencesCount == 0;
            for (uint32_t k = 0; k < mesh.animationSequencesCount && !bound; ++k)
                bound = mesh.animationSequences[k] == collision.animation;
            if (bound)
                indices[used++] = m;
        }
        // Boxes, spheres and capsules had no sequence list, so they take part in each animation.
        // Their indices start right after the last mesh.
        for (uint32_t k = from->meshesCount; k < shapes; ++k)
            indices[used++] = k;
        objects[a].shapeIndicesCount = used;
        objects[a].shapeIndices = used ? indices : nullptr;
    }
}

// ---- Version tables ---------------------------------------------------------------

template <unsigned COUNT>
struct TModelVersions {
    // The index is the version number. An entry holds the layout of that version and the step that
    // leads to it from the version before.
    PackVersion entries[COUNT];
};

// Entries from..to share a layout and carry no step.
template <unsigned COUNT>
constexpr void Fill(TModelVersions<COUNT>& table, unsigned from, unsigned to, const PackFieldDef* schema,
                    uint32_t skip = 0) {
    // Both ends are included, so Fill(t, 19, 22, ...) sets four entries. Without a step, matching
    // by name is all that happens on the way to these versions.
    for (unsigned v = from; v <= to; ++v)
        table.entries[v] = PackVersion{schema, nullptr, skip};
}

template <unsigned COUNT>
constexpr TModelVersions<COUNT> CurrentOnly(const PackFieldDef* schema) {
    // Entries below the last stay empty, with no schema, so for these chunk types only the current
    // version has a known layout.
    TModelVersions<COUNT> table{};
    table.entries[COUNT - 1] = PackVersion{schema, nullptr, 0};
    return table;
}

constexpr TModelVersions<MODEL_VERSION_ANIM + 1> AnimVersions() {
    TModelVersions<MODEL_VERSION_ANIM + 1> t{};
    // Each step expects exactly the layout of the entry before it. A chunk stored at version 15
    // passes through the steps of 17, 18, 24 and 25. A step must therefore stay with its entry,
    // and a new layout needs an entry of its own.
    Fill(t, 0, 11, MODEL_FILE_ANIMATION_V0);
    t.entries[12] = {MODEL_FILE_ANIMATION_V12, AnimUpgradeV12, 0};
    Fill(t, 13, 13, MODEL_FILE_ANIMATION_V12, 1);
    t.entries[14] = {MODEL_FILE_ANIMATION_V14, AnimUpgradeV14, 0};
    Fill(t, 15, 16, MODEL_FILE_ANIMATION_V14, 1);
    t.entries[17] = {MODEL_FILE_ANIMATION_V17, AnimUpgradeV17, 0};
    t.entries[18] = {MODEL_FILE_ANIMATION_V18, AnimUpgradeV18, 0};
    Fill(t, 19, 22, MODEL_FILE_ANIMATION_V18, 1);
    // Kit blobs have had one form in this program's files: entry 23 changes
    // no member.
    Fill(t, 23, 23, MODEL_FILE_ANIMATION_V18);
    t.entries[24] = {MODEL_FILE_ANIMATION_V24, AnimUpgradeV24, 0};
    t.entries[25] = {MODEL_FILE_ANIMATION_V25, AnimUpgradeV25, 0};
    return t;
}

constexpr TModelVersions<MODEL_VERSION_TOOL + 1> ToolVersions() {
    TModelVersions<MODEL_VERSION_TOOL + 1> t{};
    // The steps at 5, 6, 10, 11 and 16 do the work, and the entries between them repeat a layout.
    // Steps 6 and 10 also write other chunks, which ties the place of TOOL in MODEL_FILTERS.
    Fill(t, 0, 4, MODEL_FILE_TOOL_V0);
    t.entries[5] = {MODEL_FILE_TOOL_V5, ToolUpgradeV5, 0};
    t.entries[6] = {MODEL_FILE_TOOL_V6, ToolUpgradeV6, 0};
    Fill(t, 7, 8, MODEL_FILE_TOOL_V6, 1);
    Fill(t, 9, 9, MODEL_FILE_TOOL_V6);
    t.entries[10] = {MODEL_FILE_TOOL_V10, ToolUpgradeV10, 0};
    t.entries[11] = {MODEL_FILE_TOOL_V11, ToolUpgradeV11, 0};
    Fill(t, 12, 14, MODEL_FILE_TOOL_V11, 1);
    Fill(t, 15, 15, MODEL_FILE_TOOL_V11);
    t.entries[16] = {MODEL_FILE_TOOL_V16, ToolUpgradeV16, 0};
    return t;
}

constexpr TModelVersions<2> TwoVersions(const PackFieldDef* old, const PackFieldDef* current, PackFilterProc step,
                                        uint32_t skip0, uint32_t skip1) {
    TModelVersions<2> t{};
    t.entries[0] = {old, nullptr, skip0};
    // The step sits in entry 1, as it leads from version 0 to version 1.
    t.entries[1] = {current, step, skip1};
    return t;
}

constexpr auto ANIM_VERSIONS = AnimVersions();
constexpr TModelVersions<MODEL_VERSION_COLL + 1> CollVersions() {
    TModelVersions<MODEL_VERSION_COLL + 1> t{};
    // The clouds and cubes end with version 2. The step at 3 builds the boxes and animations, and
    // version 4 follows by matching names alone.
    Fill(t, 0, 2, MODEL_FILE_COLLISION_V0);
    t.entries[3] = {MODEL_FILE_COLLISION_V3, CollUpgradeV3, 0};
    t.entries[4] = {MODEL_FILE_COLLISION_V10, nullptr, 0};
    return t;
}

constexpr auto COLL_VERSIONS = CollVersions();
constexpr TModelVersions<MODEL_VERSION_GR2S + 1> Gr2sVersions() {
    TModelVersions<MODEL_VERSION_GR2S + 1> t{};
    // The layout is the same for versions 0 to 4, so what separates versions 2, 3 and 4 from their
    // predecessors is done by their steps.
    Fill(t, 0, 1, MODEL_FILE_GR2S_V4);
    t.entries[2] = {MODEL_FILE_GR2S_V4, ModelGr2sUpgradeV2, 0};
    t.entries[3] = {MODEL_FILE_GR2S_V4, ModelGr2sUpgradeV3, 0};
    t.entries[4] = {MODEL_FILE_GR2S_V4, ModelGr2sUpgradeV4, 0};
    return t;
}
constexpr auto GR2S_VERSIONS = Gr2sVersions();
constexpr auto TOOL_VERSIONS = ToolVersions();
constexpr auto ROOT_VERSIONS = TwoVersions(MODEL_FILE_ROOT_MOTION_V0, MODEL_FILE_ROOT_MOTION_V1, RootUpgradeV1, 0, 0);
constexpr auto VARA_VERSIONS = CurrentOnly<MODEL_VERSION_VARA + 1>(MODEL_FILE_VARA);
constexpr auto ICON_VERSIONS = CurrentOnly<MODEL_VERSION_ICON + 1>(MODEL_FILE_ICON);
constexpr auto SKEL_VERSIONS = TwoVersions(MODEL_FILE_SKELETON_V0, MODEL_FILE_SKELETON_V1, SkelUpgradeV1, 0, 1);
constexpr auto PRPS_VERSIONS = CurrentOnly<MODEL_VERSION_PRPS + 1>(MODEL_FILE_PROPERTIES);
constexpr auto GEOM_VERSIONS = TwoVersions(MODEL_FILE_GEOMETRY_V0, MODEL_FILE_GEOMETRY_V1, GeomUpgradeV1, 1, 0);
constexpr auto EXPA_VERSIONS = CurrentOnly<MODEL_VERSION_EXPA + 1>(MODEL_FILE_EXPANSION_V3);

// The readers' list, in the order the chunk types are brought forward.
constexpr PackFilter MODEL_FILTERS[] = {
    {MODEL_CHUNK_MODL, MODEL_VERSION_MODL + 1, MODEL_MODL_TABLE.entries},
    {MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM + 1, ANIM_VERSIONS.entries},
    {MODEL_CHUNK_COLL, MODEL_VERSION_COLL + 1, COLL_VERSIONS.entries},
    {MODEL_CHUNK_TOOL, MODEL_VERSION_TOOL + 1, TOOL_VERSIONS.entries},
    {MODEL_CHUNK_ROOT, MODEL_VERSION_ROOT + 1, ROOT_VERSIONS.entries},
    {MODEL_CHUNK_VARA, MODEL_VERSION_VARA + 1, VARA_VERSIONS.entries},
    {MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL + 1, SKEL_VERSIONS.entries},
    {MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS + 1, PRPS_VERSIONS.entries},
    {MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM + 1, GEOM_VERSIONS.entries},
    {MODEL_CHUNK_EXPA, MODEL_VERSION_EXPA + 1, EXPA_VERSIONS.entries},
};
// ApplyFilters does not run these on a model file. They are found through ModelFileChunkFilter, by
// callers that deal with such chunks one at a time.
constexpr PackFilter OTHER_FILTERS[] = {
    {MODEL_CHUNK_GR2S, MODEL_VERSION_GR2S + 1, GR2S_VERSIONS.entries},
    {MODEL_CHUNK_ICON, MODEL_VERSION_ICON + 1, ICON_VERSIONS.entries},
};

bool ApplyFilters(IPackFile* pack, bool referenced) {
    // The pack file is asked about the whole list before anything is changed, so a refusal returns
    // false with the chunks as they were.
    constexpr unsigned count = sizeof(MODEL_FILTERS) / sizeof(MODEL_FILTERS[0]);
    if (!pack->CanFilter(count, MODEL_FILTERS))
        return false;
    // The tables are constant: the field maps of their chains serve every model file.
    PackFilterKeepMaps(count, MODEL_FILTERS);
    // Each step receives this as its untyped context and casts it back, so its type must stay in
    // line with the steps. It gives them the pack file, for reading and writing other chunks, and
    // the flag that stops a second reference from being followed.
    ModelUpgradeContext context{pack, referenced};
    // Steps read the properties and the skeleton before their own turn comes;
    // when those are stored at their current version they are checked
    // against their layout first (a damaged one goes, as in its turn).
    for (const PackFilter& filter : MODEL_FILTERS)
        if ((filter.code == MODEL_CHUNK_PRPS || filter.code == MODEL_CHUNK_SKEL) &&
            pack->GetChunkVersion(filter.code) == static_cast<int>(filter.versionCount - 1))
            pack->Filter(1, &filter, &context);
    // The list's order is part of the conversion. COLL reads the finished ANIM chunk, TOOL writes
    // ROOT and PRPS chunks that are then converted in their turn, and GEOM needs SKEL at version
    // 1. Moving one of these ahead of what it depends on would lose data without an error.
    pack->Filter(count, MODEL_FILTERS, &context);
    return true;
}

}  // namespace

// Brings a model file's chunks to their current versions. Passing false allows the steps to follow
// a skeleton reference to another file, which is then brought forward with the flag set.
bool ModelFileApplyChunkFilters(IPackFile* pack) { return ApplyFilters(pack, false); }

// Looks in both lists, so it also knows the chunk types ApplyFilters leaves alone. The result
// points into a constant table and is never to be freed; an unknown code gives null.
const PackFilter* ModelFileChunkFilter(uint32_t code) {
    for (const PackFilter& filter : MODEL_FILTERS)
        if (filter.code == code)
            return &filter;
    for (const PackFilter& filter : OTHER_FILTERS)
        if (filter.code == code)
            return &filter;
    return nullptr;
}

// Null has three causes: an unknown chunk type, a version above the current one, or an older
// version whose entry has no layout, as in the tables made by CurrentOnly.
const PackFieldDef* ModelFileChunkSchema(uint32_t code, unsigned version) {
    const PackFilter* filter = ModelFileChunkFilter(code);
    return filter && version < filter->versionCount ? filter->versions[version].rootType : nullptr;
}

// Stores a record at a chosen version, old ones included, without converting it. The record must
// already have the layout of that version, since its type is not known here and cannot be checked.
void ModelFileWriteChunkAt(IPackFile* pack, uint32_t code, unsigned version, const void* record) {
    const PackFieldDef* schema = ModelFileChunkSchema(code, version);
    // The caller must ask for a version that has a layout; the write below has nothing to describe
    // the record otherwise.
    ASSERT(schema);
    pack->WriteChunk(code, version, schema, record);
}
