/*
 * Describes the listed 'prp2' versions and the 'ptag' chunk as packed structs for memory and field
 * tables for the file. A version gets new types where its layout changes and borrows earlier ones
 * elsewhere: version 15 holds version 14 props with version 12 tools and volumes. Macros and
 * templates write the repeated parts once, and the struct macro and schema macro of a head must
 * list the same fields in the same order. Tables run from leaf to root, because an entry can refer
 * only to a table already declared.
 */
#pragma once
// The prop chunk 'prp2' at the versions its upgrades name (3 to 21): only
// the fields those upgrades carry or rewrite. The props' file, textures,
// id, placement, colour, scale, levels of detail, flags and broadphase and
// bucket ids; the tool props' grouping; the meta props and volumes split
// from them; and the root's serialized broadphase.

#include <cstdint>

#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t MAP_CHUNK_PRP2 = PackFourCC("prp2");
// Goes with PackMapPropV21 and PACK_MAP_PROP_V21. A new layout needs a struct and a table of its
// own beside a new number here, as the older ones still describe older files.
inline constexpr unsigned MAP_PRP2_VERSION = 21;

// Flag of a prop whose levels of detail are in its own scale.
inline constexpr uint32_t MAP_PROP_FLAG_SCALED_LOD = 0x10000;
// An old 16-bit first level of detail that asks for twice the second.
inline constexpr uint16_t MAP_PROP_LOD_MARKER = 47789;
// All four bytes are 0x80, so the value reads the same as one uint32_t or as four bytes, whatever
// the byte order. The old structs hold the colour in the first form, version 21 in the second.
inline constexpr uint32_t MAP_PROP_COLOR_NEUTRAL = 0x80808080;
// The highest value a 16-bit bucketId can hold, which leaves 0 to 65534 for real buckets.
inline constexpr uint16_t MAP_PROP_NO_BUCKET = 0xFFFF;
// Tool prop grouping kinds that became meta props and volumes.
inline constexpr uint8_t MAP_PROP_GLOM_META = 2;
// Both kinds share the PackMapPropObjToolV3 record before version 12, told apart by glomType; from
// version 12 on they have arrays of their own.
inline constexpr uint8_t MAP_PROP_GLOM_VOLUME = 3;

#pragma pack(push, 1)
// The fields that the prop structs of versions 3 to 14 begin with, in file order. The last has no
// semicolon because the place of use supplies it. They take 4 + 8 + 8 + 12 + 12 + 4 = 48 bytes in
// the file; a change here shifts what follows in all five structs and must be repeated in
// VL_PROP_HEAD_SCHEMA.
#define VL_PROP_HEAD_FIELDS       \
    const char16_t* filename;     \
    uint32_t blitTextureCount;    \
    const char16_t** blitTextures; \
    uint64_t guid;                \
    float position[3];            \
    float rotation[3];            \
    float scale
struct PackMapPropObjV3 {
    VL_PROP_HEAD_FIELDS;
    // Among these structs the levels of detail are 16 bits wide only here, so this is where
    // MAP_PROP_LOD_MARKER applies: 47789 with a lod2 of 500 stands for 1000. A prop whose own
    // value happened to be 47789 could not be told from the marker.
    uint16_t lod1;
    uint16_t lod2;
    uint32_t flags;
};
// The levels of detail become floats, so in the file flags moves from offset 52 to 56 and the
// record grows from 56 to 60 bytes.
struct PackMapPropObjV6 {
    VL_PROP_HEAD_FIELDS;
    float lod1;
    float lod2;
    uint32_t flags;
};
struct PackMapPropObjV7 {
    VL_PROP_HEAD_FIELDS;
    float lod1;
    float lod2;
    uint32_t flags;
    // One uint32_t here but four bytes in the table. Copying the bytes as they lie keeps their
    // order for the uint8_t[4] of version 21; shifting them out of the integer would depend on the
    // byte order.
    uint32_t color;
};
struct PackMapPropObjV11 {
    VL_PROP_HEAD_FIELDS;
    float lod1;
    float lod2;
    uint32_t flags;
    uint32_t color;
    // Props of versions 3 to 7 have no such id, so there is nothing in them to copy it from.
    uint16_t broadId;
};
struct PackMapPropObjV14 {
    VL_PROP_HEAD_FIELDS;
    float lod1;
    float lod2;
    uint32_t flags;
    uint32_t color;
    uint16_t broadId;
    // Added at the end, so a version 11 prop matches the first 66 of these 68 file bytes.
    uint16_t bucketId;
};
#undef VL_PROP_HEAD_FIELDS
// Plain tools, meta props and volumes share this one record, so it has the fields of all three.
// After the split glomOrigin is found in the meta props and glomClipScale in the volumes, and the
// version 12 tool has neither.
struct PackMapPropObjToolV3 {
    uint64_t guid;
    uint32_t layerMask;
    uint8_t glomType;
    // Starts at offset 13, right behind the single glomType byte. Without the 1-byte packing the
    // compiler would put 3 bytes of padding here and the struct would no longer follow the file.
    float glomOrigin[3];
    uint64_t glomTargetId;
    float glomClipScale[3];
};
// The same as the first 13 bytes of the version 3 tool, which is 45 bytes long. An array has to be
// stepped with the size of its own version.
struct PackMapPropObjToolV12 {
    uint64_t guid;
    uint32_t layerMask;
    uint8_t glomType;
};
// A whole prop followed by the meta fields. The struct nests the prop while the tables list its
// fields flat; the two agree because prop sits at offset 0 and packing leaves no gap behind it.
// With Head as a parameter, version 14 gains bucketId without a second struct.
template <class Head>
struct PackMapPropObjMeta {
    Head prop;
    uint32_t layerMask;
    uint8_t glomType;
    uint64_t parent;
    float glomOrigin[3];
};
// Embeds no prop, unlike the meta prop, and so has no file name or textures and carries its own
// guid, position, rotation and scale.
struct PackMapPropObjVolumeV12 {
    uint64_t guid;
    uint32_t layerMask;
    uint8_t glomType;
    float glomClipScale[3];
    float position[3];
    float rotation[3];
    float scale;
};
// The count is in bytes. The roots embed this struct by value, so it adds a count and a pointer to
// them and no further indirection.
struct PackMapPropBroadphase {
    uint32_t broadphaseDataCount;
    uint8_t* broadphaseData;
};
// Root of versions 3, 6 and 7. Prop occurs only behind pointers, so the size of the root does not
// depend on it, but the step through the arrays does.
template <class Prop>
struct PackMapPropV3 {
    uint32_t propCount;
    Prop* propArray;
    uint32_t propAnimCount;
    Prop* propAnimArray;
    uint32_t propToolCount;
    PackMapPropObjToolV3* propToolArray;
};
struct PackMapPropV11 {
    uint32_t propCount;
    PackMapPropObjV11* propArray;
    uint32_t propAnimCount;
    PackMapPropObjV11* propAnimArray;
    uint32_t propToolCount;
    // Still the unsplit tool records: entries with glomType 2 or 3 lie among the others, so a step
    // to version 12 has to sort them by kind.
    PackMapPropObjToolV3* propToolArray;
    PackMapPropBroadphase broadPhase;
    // Wider than the 16-bit broadId of the props. A value copied from here into a prop keeps its
    // low 16 bits, so 65536 would become 0.
    uint32_t nextBroadId;
};
// Root of version 12 with the version 11 prop, and of version 14 with the version 14 prop. One
// parameter sets the plain, animated and meta props, so a root cannot mix prop versions.
template <class Prop>
struct PackMapPropV12 {
    uint32_t propCount;
    Prop* propArray;
    uint32_t propAnimCount;
    Prop* propAnimArray;
    uint32_t propToolCount;
    PackMapPropObjToolV12* propToolArray;
    uint32_t propMetaCount;
    PackMapPropObjMeta<Prop>* propMetaArray;
    uint32_t propVolumeCount;
    PackMapPropObjVolumeV12* propVolumeArray;
    PackMapPropBroadphase broadPhase;
    uint32_t nextBroadId;
};
struct PackMapPropV15 {
    uint32_t propCount;
    PackMapPropObjV14* propArray;
    uint32_t propAnimCount;
    PackMapPropObjV14* propAnimArray;
    // Inserted between the animated props and the tools, so everything after it moves by one count
    // and one pointer against version 12. An instance is an ordinary prop with a single placement
    // here; version 21 gives it a list of transforms.
    uint32_t propInstanceCount;
    PackMapPropObjV14* propInstanceArray;
    uint32_t propToolCount;
    PackMapPropObjToolV12* propToolArray;
    uint32_t propMetaCount;
    PackMapPropObjMeta<PackMapPropObjV14>* propMetaArray;
    uint32_t propVolumeCount;
    PackMapPropObjVolumeV12* propVolumeArray;
    PackMapPropBroadphase broadPhase;
    uint32_t nextBroadId;
};
#pragma pack(pop)

// Counterpart of VL_PROP_HEAD_FIELDS. Six entries cover its seven members, because an array entry
// stands for the count and the pointer together and bears the pointer's name.
#define VL_PROP_HEAD_SCHEMA                                               \
    PackField(PACK_FIELD_FILEREF, "filename"),                            \
        PackFieldRef(PACK_FIELD_ARRAY, "blitTextures", PACK_SCHEMA_FILEREF), \
        PackField(PACK_FIELD_QWORD, "guid"), PackField(PACK_FIELD_FLOAT3, "position"), \
        PackField(PACK_FIELD_FLOAT3, "rotation"), PackField(PACK_FIELD_FLOAT, "scale")
// 48 bytes of head + 2 + 2 + 4 = 56 in the file. In a 64-bit build the struct has 64, as each of
// its two pointers is 4 bytes wider.
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_V3[] = {
    VL_PROP_HEAD_SCHEMA,
    PackField(PACK_FIELD_WORD, "lod1"),
    PackField(PACK_FIELD_WORD, "lod2"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapPropObjV3", 56),
};
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_V6[] = {
    VL_PROP_HEAD_SCHEMA,
    PackField(PACK_FIELD_FLOAT, "lod1"),
    PackField(PACK_FIELD_FLOAT, "lod2"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackMapPropObjV6", 60),
};
// The 60 bytes of version 6 and 4 for the colour.
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_V7[] = {
    VL_PROP_HEAD_SCHEMA,
    PackField(PACK_FIELD_FLOAT, "lod1"),
    PackField(PACK_FIELD_FLOAT, "lod2"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_BYTE4, "color"),
    PackFieldEnd("PackMapPropObjV7", 64),
};
// Has no end entry, so that plain props and meta props can both carry on the list. The end entry
// holds the total and has to come last.
#define VL_PROP_OBJ_V11_FIELDS                                                            \
    VL_PROP_HEAD_SCHEMA, PackField(PACK_FIELD_FLOAT, "lod1"), PackField(PACK_FIELD_FLOAT, "lod2"), \
        PackField(PACK_FIELD_DWORD, "flags"), PackField(PACK_FIELD_BYTE4, "color"),       \
        PackField(PACK_FIELD_WORD, "broadId")
#define VL_PROP_OBJ_V14_FIELDS VL_PROP_OBJ_V11_FIELDS, PackField(PACK_FIELD_WORD, "bucketId")
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_V11[] = {
    VL_PROP_OBJ_V11_FIELDS,
    PackFieldEnd("PackMapPropObjV11", 66),
};
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_V14[] = {
    VL_PROP_OBJ_V14_FIELDS,
    PackFieldEnd("PackMapPropObjV14", 68),
};
// 4 + 1 + 8 + 12 = 25 bytes on top of the prop, which gives 66 + 25 = 91 for version 12 and 68 +
// 25 = 93 for version 14.
#define VL_PROP_META_FIELDS                                                            \
    PackField(PACK_FIELD_DWORD, "layerMask"), PackField(PACK_FIELD_BYTE, "glomType"), \
        PackField(PACK_FIELD_QWORD, "parent"), PackField(PACK_FIELD_FLOAT3, "glomOrigin")
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_META_V12[] = {
    VL_PROP_OBJ_V11_FIELDS,
    VL_PROP_META_FIELDS,
    PackFieldEnd("PackMapPropObjMetaV12", 91),
};
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_META_V14[] = {
    VL_PROP_OBJ_V14_FIELDS,
    VL_PROP_META_FIELDS,
    PackFieldEnd("PackMapPropObjMetaV14", 93),
};
#undef VL_PROP_META_FIELDS
#undef VL_PROP_OBJ_V14_FIELDS
#undef VL_PROP_OBJ_V11_FIELDS
#undef VL_PROP_HEAD_SCHEMA
// 8 + 4 + 1 + 12 + 8 + 12 = 45, with no pointers inside, so file and memory sizes agree.
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_TOOL_V3[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_DWORD, "layerMask"),
    PackField(PACK_FIELD_BYTE, "glomType"),
    PackField(PACK_FIELD_FLOAT3, "glomOrigin"),
    PackField(PACK_FIELD_QWORD, "glomTargetId"),
    PackField(PACK_FIELD_FLOAT3, "glomClipScale"),
    PackFieldEnd("PackMapPropObjToolV3", 45),
};
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_TOOL_V12[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_DWORD, "layerMask"),
    PackField(PACK_FIELD_BYTE, "glomType"),
    PackFieldEnd("PackMapPropObjToolV12", 13),
};
// 8 + 4 + 1, three float triples of 12 and a scale of 4 make 53.
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_VOLUME_V12[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_DWORD, "layerMask"),
    PackField(PACK_FIELD_BYTE, "glomType"),
    PackField(PACK_FIELD_FLOAT3, "glomClipScale"),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackField(PACK_FIELD_FLOAT, "scale"),
    PackFieldEnd("PackMapPropObjVolumeV12", 53),
};
// Used by the roots of versions 11, 12, 14, 15 and 21 alike, so a change here would alter how all
// of them are read.
inline constexpr PackFieldDef PACK_MAP_PROP_BROADPHASE[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "broadphaseData", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackBroadphaseType", 8),
};
// Writes the root table for a given prop table. The results have the same field names and the same
// 24 bytes, three arrays of 8. Only the element table differs, and the wrong one would step
// through the props by 56, 60 or 64 bytes where another size is stored.
#define VL_PROP_V3_SCHEMA(name, prop)                                                  \
    inline constexpr PackFieldDef name[] = {                                          \
        PackFieldRef(PACK_FIELD_ARRAY, "propArray", prop),                            \
        PackFieldRef(PACK_FIELD_ARRAY, "propAnimArray", prop),                        \
        PackFieldRef(PACK_FIELD_ARRAY, "propToolArray", PACK_MAP_PROP_OBJ_TOOL_V3),   \
        PackFieldEnd("PackMapPropV3", 24),                                            \
    }
VL_PROP_V3_SCHEMA(PACK_MAP_PROP_V3, PACK_MAP_PROP_OBJ_V3);
VL_PROP_V3_SCHEMA(PACK_MAP_PROP_V6, PACK_MAP_PROP_OBJ_V6);
VL_PROP_V3_SCHEMA(PACK_MAP_PROP_V7, PACK_MAP_PROP_OBJ_V7);
#undef VL_PROP_V3_SCHEMA
// Three arrays of 8, the embedded broadphase of 8 and an id of 4 make 36.
inline constexpr PackFieldDef PACK_MAP_PROP_V11[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "propArray", PACK_MAP_PROP_OBJ_V11),
    PackFieldRef(PACK_FIELD_ARRAY, "propAnimArray", PACK_MAP_PROP_OBJ_V11),
    PackFieldRef(PACK_FIELD_ARRAY, "propToolArray", PACK_MAP_PROP_OBJ_TOOL_V3),
    PackFieldRef(PACK_FIELD_INLINE, "broadPhase", PACK_MAP_PROP_BROADPHASE),
    PackField(PACK_FIELD_DWORD, "nextBroadId"),
    PackFieldEnd("PackMapPropV11", 36),
};
// The prop and meta tables are passed separately but must be of the same version, because a meta
// entry begins with the prop's fields and the struct uses one Prop for both. Five arrays, the
// broadphase and the id give 40 + 8 + 4 = 52.
#define VL_PROP_V12_SCHEMA(name, prop, meta)                                            \
    inline constexpr PackFieldDef name[] = {                                            \
        PackFieldRef(PACK_FIELD_ARRAY, "propArray", prop),                              \
        PackFieldRef(PACK_FIELD_ARRAY, "propAnimArray", prop),                          \
        PackFieldRef(PACK_FIELD_ARRAY, "propToolArray", PACK_MAP_PROP_OBJ_TOOL_V12),    \
        PackFieldRef(PACK_FIELD_ARRAY, "propMetaArray", meta),                          \
        PackFieldRef(PACK_FIELD_ARRAY, "propVolumeArray", PACK_MAP_PROP_OBJ_VOLUME_V12), \
        PackFieldRef(PACK_FIELD_INLINE, "broadPhase", PACK_MAP_PROP_BROADPHASE),        \
        PackField(PACK_FIELD_DWORD, "nextBroadId"),                                     \
        PackFieldEnd("PackMapPropV12", 52),                                             \
    }
VL_PROP_V12_SCHEMA(PACK_MAP_PROP_V12, PACK_MAP_PROP_OBJ_V11, PACK_MAP_PROP_OBJ_META_V12);
VL_PROP_V12_SCHEMA(PACK_MAP_PROP_V14, PACK_MAP_PROP_OBJ_V14, PACK_MAP_PROP_OBJ_META_V14);
#undef VL_PROP_V12_SCHEMA
// One array more than version 12: 52 + 8 = 60. The elements are the version 14 and version 12
// tables unchanged.
inline constexpr PackFieldDef PACK_MAP_PROP_V15[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "propArray", PACK_MAP_PROP_OBJ_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "propAnimArray", PACK_MAP_PROP_OBJ_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "propInstanceArray", PACK_MAP_PROP_OBJ_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "propToolArray", PACK_MAP_PROP_OBJ_TOOL_V12),
    PackFieldRef(PACK_FIELD_ARRAY, "propMetaArray", PACK_MAP_PROP_OBJ_META_V14),
    PackFieldRef(PACK_FIELD_ARRAY, "propVolumeArray", PACK_MAP_PROP_OBJ_VOLUME_V12),
    PackFieldRef(PACK_FIELD_INLINE, "broadPhase", PACK_MAP_PROP_BROADPHASE),
    PackField(PACK_FIELD_DWORD, "nextBroadId"),
    PackFieldEnd("PackMapPropV15", 60),
};
PACK_SCHEMA_CHECK(PackMapPropObjV3, PACK_MAP_PROP_OBJ_V3);
PACK_SCHEMA_CHECK(PackMapPropObjV6, PACK_MAP_PROP_OBJ_V6);
PACK_SCHEMA_CHECK(PackMapPropObjV7, PACK_MAP_PROP_OBJ_V7);
PACK_SCHEMA_CHECK(PackMapPropObjV11, PACK_MAP_PROP_OBJ_V11);
PACK_SCHEMA_CHECK(PackMapPropObjV14, PACK_MAP_PROP_OBJ_V14);
// Here a struct with a nested prop meets a flat table, so the order of the head macro and of the
// meta fields both matter.
PACK_SCHEMA_CHECK(PackMapPropObjMeta<PackMapPropObjV11>, PACK_MAP_PROP_OBJ_META_V12);
PACK_SCHEMA_CHECK(PackMapPropObjMeta<PackMapPropObjV14>, PACK_MAP_PROP_OBJ_META_V14);
PACK_SCHEMA_CHECK(PackMapPropObjToolV3, PACK_MAP_PROP_OBJ_TOOL_V3);
PACK_SCHEMA_CHECK(PackMapPropObjToolV12, PACK_MAP_PROP_OBJ_TOOL_V12);
PACK_SCHEMA_CHECK(PackMapPropObjVolumeV12, PACK_MAP_PROP_OBJ_VOLUME_V12);
PACK_SCHEMA_CHECK(PackMapPropV3<PackMapPropObjV3>, PACK_MAP_PROP_V3);
PACK_SCHEMA_CHECK(PackMapPropV11, PACK_MAP_PROP_V11);
PACK_SCHEMA_CHECK(PackMapPropV12<PackMapPropObjV14>, PACK_MAP_PROP_V14);
PACK_SCHEMA_CHECK(PackMapPropV15, PACK_MAP_PROP_V15);

// The current layout (version 21): the props' common head with material
// constants, permutation and bounds, the animated and instance props, and
// the editor's tool props, meta props and volumes kept in the file.
#pragma pack(push, 1)
struct PackMapPropConstantV18 {
    // The record is 4 + 16 + 4 = 24 bytes and has no pointers, so it has the same size in the file
    // and in memory.
    uint32_t token;
    float constant[4];
    uint32_t submodel;  // 0: every submodel
};
// Head of all four version 21 prop kinds. The constants come in behind blitTextures and the colour
// moves in front of scale, so no field after blitTextures keeps its old offset. An older prop has
// to be carried over field by field, not as a block.
#define VL_PROP_V21_HEAD_FIELDS            \
    const char16_t* filename;              \
    uint32_t blitTextureCount;             \
    const char16_t** blitTextures;         \
    uint32_t constantCount;                \
    PackMapPropConstantV18* constants;     \
    uint64_t guid;                         \
    uint64_t permutation;                  \
    float bounds[4];                       \
    float position[3];                     \
    float rotation[3];                     \
    uint8_t color[4];                      \
    float scale;                           \
    float lod1;                            \
    float lod2;                            \
    uint32_t flags;                        \
    uint32_t reserved;                     \
    uint16_t broadId;                      \
    uint16_t bucketId;                     \
    uint8_t byte;                          \
    uint8_t sortLayer
struct PackMapPropObjV21 {
    VL_PROP_V21_HEAD_FIELDS;
};
struct PackMapPropObjAnimSeqV21 {
    VL_PROP_V21_HEAD_FIELDS;
    // Sets an animated prop apart from a plain one. The older roots use one record type for both
    // arrays, so they have no value to fill this with.
    uint64_t animSequence;
};
// The same placement fields as in the head, 12 + 12 + 4 = 28 bytes, but here side by side.
struct PackMapPropTransformV21 {
    float position[3];
    float rotation[3];
    float scale;
};
struct PackMapPropObjInstanceV21 {
    VL_PROP_V21_HEAD_FIELDS;
    uint32_t transformCount;
    PackMapPropTransformV21* transforms;
    // Counted apart from the transforms. Nothing in the layout makes the two lists equally long,
    // so each index has to be checked against its own count.
    uint32_t origGuidCount;
    uint64_t* origGuidArray;
};
// The head's fields are direct members here, not a nested prop as in PackMapPropObjMeta; the four
// meta fields behind them are the same as before.
struct PackMapPropObjMetaV21 {
    VL_PROP_V21_HEAD_FIELDS;
    uint32_t layerMask;
    uint8_t glomType;
    uint64_t parent;
    float glomOrigin[3];
};
#undef VL_PROP_V21_HEAD_FIELDS
struct PackMapPropObjToolV21 {
    uint64_t guid;
    uint32_t layerMask;
    uint8_t glomType;
    // Appended to the version 12 tool, whose 13 bytes in front are unchanged.
    uint32_t childCount;
    uint64_t* children;
};
struct PackMapPropObjVolumeV21 {
    uint64_t guid;
    uint32_t layerMask;
    uint8_t glomType;
    // Inserted before glomClipScale, not appended: in the file glomClipScale moves from offset 13
    // to 21, and the placement moves with it.
    uint32_t childCount;
    uint64_t* children;
    float glomClipScale[3];
    float position[3];
    float rotation[3];
    float scale;
};
// Keeps the array order of version 15, with version 21 records in each array. The reserved string
// is the one field the root gains.
struct PackMapPropV21 {
    uint32_t propCount;
    PackMapPropObjV21* propArray;
    uint32_t propAnimCount;
    PackMapPropObjAnimSeqV21* propAnimArray;
    uint32_t propInstanceCount;
    PackMapPropObjInstanceV21* propInstanceArray;
    uint32_t propToolCount;
    PackMapPropObjToolV21* propToolArray;
    uint32_t propMetaCount;
    PackMapPropObjMetaV21* propMetaArray;
    uint32_t propVolumeCount;
    PackMapPropObjVolumeV21* propVolumeArray;
    // Takes 4 bytes in the file even if nothing uses it; without it broadPhase and nextBroadId
    // would be read from the wrong place.
    const char16_t* reserved;
    PackMapPropBroadphase broadPhase;
    uint32_t nextBroadId;
};
#pragma pack(pop)

inline constexpr PackFieldDef PACK_MAP_PROP_CONSTANT_V18[] = {
    PackField(PACK_FIELD_DWORD, "token"),
    PackField(PACK_FIELD_FLOAT4, "constant"),
    PackField(PACK_FIELD_DWORD, "submodel"),
    PackFieldEnd("PackMapPropConstantV18", 24),
};
inline constexpr PackFieldDef PACK_MAP_PROP_TRANSFORM_V21[] = {
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackField(PACK_FIELD_FLOAT, "scale"),
    PackFieldEnd("PackMapPropTransformV21", 28),
};
// Counterpart of VL_PROP_V21_HEAD_FIELDS, 18 entries for 20 members because of the two arrays. The
// sum is 20 bytes of references, 16 for guid and permutation, 40 for bounds, position and
// rotation, 4 of colour, 20 from scale to reserved and 6 for the rest: 106.
#define VL_PROP_V21_HEAD_SCHEMA                                                                        \
    PackField(PACK_FIELD_FILEREF, "filename"),                                                         \
        PackFieldRef(PACK_FIELD_ARRAY, "blitTextures", PACK_SCHEMA_FILEREF),                           \
        PackFieldRef(PACK_FIELD_ARRAY, "constants", PACK_MAP_PROP_CONSTANT_V18),                       \
        PackField(PACK_FIELD_QWORD, "guid"), PackField(PACK_FIELD_QWORD, "permutation"),               \
        PackField(PACK_FIELD_FLOAT4, "bounds"), PackField(PACK_FIELD_FLOAT3, "position"),              \
        PackField(PACK_FIELD_FLOAT3, "rotation"), PackField(PACK_FIELD_BYTE4, "color"),                \
        PackField(PACK_FIELD_FLOAT, "scale"), PackField(PACK_FIELD_FLOAT, "lod1"),                     \
        PackField(PACK_FIELD_FLOAT, "lod2"), PackField(PACK_FIELD_DWORD, "flags"),                     \
        PackField(PACK_FIELD_DWORD, "reserved"), PackField(PACK_FIELD_WORD, "broadId"),                \
        PackField(PACK_FIELD_WORD, "bucketId"), PackField(PACK_FIELD_BYTE, "byte"),                    \
        PackField(PACK_FIELD_BYTE, "sortLayer")
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_V21[] = {
    VL_PROP_V21_HEAD_SCHEMA,
    PackFieldEnd("PackMapPropObjV21", 106),
};
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_ANIM_SEQ_V21[] = {
    VL_PROP_V21_HEAD_SCHEMA,
    PackField(PACK_FIELD_QWORD, "animSequence"),
    PackFieldEnd("PackMapPropObjAnimSeqV21", 114),
};
// The two lists add 8 bytes each to the head's 106 in the file, which makes 122; in a 64-bit build
// they add 12 each.
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_INSTANCE_V21[] = {
    VL_PROP_V21_HEAD_SCHEMA,
    PackFieldRef(PACK_FIELD_ARRAY, "transforms", PACK_MAP_PROP_TRANSFORM_V21),
    PackFieldRef(PACK_FIELD_ARRAY, "origGuidArray", PACK_SCHEMA_QWORD),
    PackFieldEnd("PackMapPropObjInstanceV21", 122),
};
// 106 + 25 = 131, the same 25 bytes of meta fields as in versions 12 and 14.
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_META_V21[] = {
    VL_PROP_V21_HEAD_SCHEMA,
    PackField(PACK_FIELD_DWORD, "layerMask"),
    PackField(PACK_FIELD_BYTE, "glomType"),
    PackField(PACK_FIELD_QWORD, "parent"),
    PackField(PACK_FIELD_FLOAT3, "glomOrigin"),
    PackFieldEnd("PackMapPropObjMetaV21", 131),
};
#undef VL_PROP_V21_HEAD_SCHEMA
// 13 + 8 = 21. The children are bare 64-bit values and need no record table of their own.
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_TOOL_V21[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_DWORD, "layerMask"),
    PackField(PACK_FIELD_BYTE, "glomType"),
    PackFieldRef(PACK_FIELD_ARRAY, "children", PACK_SCHEMA_QWORD),
    PackFieldEnd("PackMapPropObjToolV21", 21),
};
// The 53 bytes of version 12 and 8 for the children: 61.
inline constexpr PackFieldDef PACK_MAP_PROP_OBJ_VOLUME_V21[] = {
    PackField(PACK_FIELD_QWORD, "guid"),
    PackField(PACK_FIELD_DWORD, "layerMask"),
    PackField(PACK_FIELD_BYTE, "glomType"),
    PackFieldRef(PACK_FIELD_ARRAY, "children", PACK_SCHEMA_QWORD),
    PackField(PACK_FIELD_FLOAT3, "glomClipScale"),
    PackField(PACK_FIELD_FLOAT3, "position"),
    PackField(PACK_FIELD_FLOAT3, "rotation"),
    PackField(PACK_FIELD_FLOAT, "scale"),
    PackFieldEnd("PackMapPropObjVolumeV21", 61),
};
// Six arrays of 8, the string reference of 4, the broadphase of 8 and the id of 4 make 64.
inline constexpr PackFieldDef PACK_MAP_PROP_V21[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "propArray", PACK_MAP_PROP_OBJ_V21),
    PackFieldRef(PACK_FIELD_ARRAY, "propAnimArray", PACK_MAP_PROP_OBJ_ANIM_SEQ_V21),
    PackFieldRef(PACK_FIELD_ARRAY, "propInstanceArray", PACK_MAP_PROP_OBJ_INSTANCE_V21),
    PackFieldRef(PACK_FIELD_ARRAY, "propToolArray", PACK_MAP_PROP_OBJ_TOOL_V21),
    PackFieldRef(PACK_FIELD_ARRAY, "propMetaArray", PACK_MAP_PROP_OBJ_META_V21),
    PackFieldRef(PACK_FIELD_ARRAY, "propVolumeArray", PACK_MAP_PROP_OBJ_VOLUME_V21),
    PackField(PACK_FIELD_WSTRING, "reserved"),
    PackFieldRef(PACK_FIELD_INLINE, "broadPhase", PACK_MAP_PROP_BROADPHASE),
    PackField(PACK_FIELD_DWORD, "nextBroadId"),
    PackFieldEnd("PackMapPropV21", 64),
};
PACK_SCHEMA_CHECK(PackMapPropConstantV18, PACK_MAP_PROP_CONSTANT_V18);
PACK_SCHEMA_CHECK(PackMapPropTransformV21, PACK_MAP_PROP_TRANSFORM_V21);
// A change to the version 21 head reaches four end entries at once: 106, 114, 122 and 131.
PACK_SCHEMA_CHECK(PackMapPropObjV21, PACK_MAP_PROP_OBJ_V21);
PACK_SCHEMA_CHECK(PackMapPropObjAnimSeqV21, PACK_MAP_PROP_OBJ_ANIM_SEQ_V21);
PACK_SCHEMA_CHECK(PackMapPropObjInstanceV21, PACK_MAP_PROP_OBJ_INSTANCE_V21);
PACK_SCHEMA_CHECK(PackMapPropObjMetaV21, PACK_MAP_PROP_OBJ_META_V21);
PACK_SCHEMA_CHECK(PackMapPropObjToolV21, PACK_MAP_PROP_OBJ_TOOL_V21);
PACK_SCHEMA_CHECK(PackMapPropObjVolumeV21, PACK_MAP_PROP_OBJ_VOLUME_V21);
PACK_SCHEMA_CHECK(PackMapPropV21, PACK_MAP_PROP_V21);

// The props' tags ('ptag'): per prop key the GUIDs of the tag records its
// props answer to and the ids of those props. The map-layer and guild-hall
// code ask for the props of a tag through them.
inline constexpr uint32_t MAP_CHUNK_PTAG = PackFourCC("ptag");
// Zero is a real version number here, so it cannot double as a sign that the chunk is absent.
inline constexpr unsigned MAP_PTAG_VERSION = 0;
// Keys, GUIDs per key and ids per key past these are not read.
inline constexpr uint32_t MAP_PTAG_KEYS_MAX = 0x10000;
// The counts are 32-bit and could ask for over four billion entries. With this limit a key has at
// most 65536 x 16 = 1048576 bytes of GUIDs and 65536 x 8 = 524288 bytes of ids.
inline constexpr uint32_t MAP_PTAG_LIST_MAX = 0x10000;

#pragma pack(push, 1)
// The struct gives the 16 bytes an element type, so that a key can hold an array of them with a
// table of its own.
struct PackMapPropTagGuidV0 {
    uint8_t guid[16];
};
// The two lists have separate counts and are not pairs: an entry of tagGuids does not belong to
// the propIds entry at the same index, as the GUIDs apply to the key as a whole.
struct PackMapPropTagKeyV0 {
    uint32_t key;
    uint32_t tagGuidCount;
    PackMapPropTagGuidV0* tagGuids;
    uint32_t propIdCount;
    uint64_t* propIds;
};
struct PackMapPropTagsV0 {
    uint32_t keyCount;
    PackMapPropTagKeyV0* keys;
};
#pragma pack(pop)

inline constexpr PackFieldDef PACK_MAP_PROP_TAG_GUID_V0[] = {
    PackField(PACK_FIELD_GUID, "guid"),
    PackFieldEnd("PackMapPropTagGuidV0", 16),
};
// 4 + 8 + 8 = 20 bytes in the file, 28 in a 64-bit build.
inline constexpr PackFieldDef PACK_MAP_PROP_TAG_KEY_V0[] = {
    PackField(PACK_FIELD_DWORD, "key"),
    PackFieldRef(PACK_FIELD_ARRAY, "tagGuids", PACK_MAP_PROP_TAG_GUID_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "propIds", PACK_SCHEMA_QWORD),
    PackFieldEnd("PackMapPropTagKeyV0", 20),
};
inline constexpr PackFieldDef PACK_MAP_PROP_TAGS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "keys", PACK_MAP_PROP_TAG_KEY_V0),
    PackFieldEnd("PackMapPropTagsV0", 8),
};
PACK_SCHEMA_CHECK(PackMapPropTagGuidV0, PACK_MAP_PROP_TAG_GUID_V0);
PACK_SCHEMA_CHECK(PackMapPropTagKeyV0, PACK_MAP_PROP_TAG_KEY_V0);
PACK_SCHEMA_CHECK(PackMapPropTagsV0, PACK_MAP_PROP_TAGS_V0);
