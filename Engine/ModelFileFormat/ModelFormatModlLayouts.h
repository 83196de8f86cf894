/*
 * Builds, as compile-time constants, the field tables that describe older model data chunks. A
 * layout starts as a copy of a schema table or of a newer layout, passes by value through small
 * editing functions, and is closed by Done, which writes the end entry and the size; a few records
 * list their members outright. Tables refer to nested tables by address, so a nested layout has to
 * be defined and closed before the layout that uses it. The parts come first, and the chunk roots
 * at the end join them, from DATA_V63 back to DATA_V0.
 */
#pragma once
// The old layouts of the model data chunk. Each is the layout of the next
// version with the members that changed since: written as edits of that
// layout (members dropped, added after a named member, replaced, or given
// another element layout), so a layout differs from its successor only where
// an upgrade step says it does. The original tools' member order is not
// known; added members sit where a reader of the record would look for them.
//
// Layouts by the first version that uses them (a layout serves until the
// next one):
//   0  tokens for vis bones, animations and collision in the chunk
//   6  vis bone indices            8  animations and collision gone
//   11 curves and flipbooks on emitters    20 cloth weights by token
//   21 emitter colour period and alignment 23 obstacles at the top level
//   24 emitter flags               25 flipbook fps as a float, streak jitter
//   26 properties as records       29 32-bit texture uv animation ids
//   34 vis bone tokens, streak velocity    35 three-colour bolts
//   36 float bone constraints      39 two-colour streak anchors
//   40 cloud vertex formats        47 morph vertices    48 mesh bounds
//   50 lightning vertex formats    51 permutations      52 cloth constraints
//   53 one obstacle list           55 bone inverse offsets
//   58 bolt thickness ranges       59 bolt texture ranges
//   61 affinities                  62 skeleton and properties gone
//   63 texture transform flags     65 meshes gone (the current layout)

#include <initializer_list>

#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeInt.h"

namespace modl_layouts {

// Shorthands for a plain member and for one that refers to another table. Both are undefined at
// the end of the header, so they do not reach the files that include it.
#define MF_F(kind, name) PackField(PACK_FIELD_##kind, name)
#define MF_R(kind, name, child) PackFieldRef(PACK_FIELD_##kind, name, child)

// The most members a layout can hold, its end entry not counted.
constexpr unsigned LAYOUT_FIELDS = 64;

// A kit blob without its pointer table (the animations of versions 0 to 7).
inline void ModelKitBlobSwapV0(void*, unsigned) {}
// The swap routine does nothing, as a blob of plain bytes has no byte order to turn. The size is
// written by hand here, where Done works it out for the layouts below.
inline constexpr PackFieldDef MODEL_KIT_BLOB_V0[] = {MF_R(ARRAY, "animation", PACK_SCHEMA_BYTE),
                                                     PackFieldEnd("ModelKitBlobV0", 8, ModelKitBlobSwapV0)};

struct TLayout {
    // One slot more than the limit, so that a full layout still has room for its end entry.
    PackFieldDef fields[LAYOUT_FIELDS + 1]{};
    // Members so far, without the end entry; Done writes that entry at this index.
    unsigned count = 0;
};

// Not constexpr: reaching it while a layout is built stops the build.
inline void LayoutMemberMissing() {}
// Stops the build in the same way as LayoutMemberMissing, for a layout with no slot left.
inline void LayoutFull() {}

// Compares the characters, since equal names from different tables need not share an address.
// "drag" and "dragCoef" part where the first ends: 0 against 'C' gives false.
constexpr bool SameName(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The search is what ties the edits to real members: a misspelt name, or one an earlier edit has
// dropped, reaches LayoutMemberMissing and does not compile. The return of 0 after it just
// completes the function.
constexpr unsigned IndexOf(const TLayout& layout, const char* name) {
    for (unsigned i = 0; i < layout.count; ++i)
        if (SameName(layout.fields[i].name, name))
            return i;
    LayoutMemberMissing();
    return 0;
}

// Copies the members up to the end entry but not the entry itself, so the name and size of the
// base are left behind and the result needs its own Done. Nested tables are not copied: a
// reference still points to the base's child until Child changes it.
constexpr TLayout From(const PackFieldDef* base) {
    TLayout layout;
    for (; PACK_DEF_TYPE(base->type) != PACK_FIELD_END; ++base) {
        if (layout.count == LAYOUT_FIELDS)
            LayoutFull();
        layout.fields[layout.count++] = *base;
    }
    return layout;
}

// Closes the gap by moving later members down. Dropping index 1 of 5 moves 2, 3 and 4 to 1, 2 and
// 3; the old copy left in slot 4 lies outside the count and is overwritten by the next Append or
// by Done.
constexpr TLayout Drop(TLayout layout, const char* name) {
    const unsigned at = IndexOf(layout, name);
    for (unsigned i = at; i + 1 < layout.count; ++i)
        layout.fields[i] = layout.fields[i + 1];
    --layout.count;
    return layout;
}

// Adds the member after the named one (null: first).
constexpr TLayout Add(TLayout layout, const char* after, PackFieldDef field) {
    if (layout.count == LAYOUT_FIELDS)
        LayoutFull();
    // Looked up before anything moves. A member named at index 2 puts the new one at 3; null puts
    // it at 0.
    const unsigned at = after ? IndexOf(layout, after) + 1 : 0;
    // Runs from the end downwards, so that each member is copied to the next slot before its own
    // is overwritten.
    for (unsigned i = layout.count; i > at; --i)
        layout.fields[i] = layout.fields[i - 1];
    layout.fields[at] = field;
    ++layout.count;
    return layout;
}

// Adds the member at the end.
constexpr TLayout Append(TLayout layout, PackFieldDef field) {
    if (layout.count == LAYOUT_FIELDS)
        LayoutFull();
    layout.fields[layout.count++] = field;
    return layout;
}

// Replaces the member of the same name.
constexpr TLayout Swap(TLayout layout, PackFieldDef field) {
    // The position stays and the kind may change, which can move the offsets of later members. The
    // new field's name is also the search key, so a rename takes a Drop and an Add.
    layout.fields[IndexOf(layout, field.name)] = field;
    return layout;
}

// Gives a member another element or target layout.
constexpr TLayout Child(TLayout layout, const char* name, const PackFieldDef* child) {
    // Kind, name and place stay as they are; what changes is the table that describes the elements
    // or the target.
    layout.fields[IndexOf(layout, name)].referenceType = child;
    return layout;
}

// Closes the layout with its name and its 32-bit size.
constexpr TLayout Done(TLayout layout, const char* structName) {
    // The end entry has to stand before PackStructSize is called, as a table is delimited by that
    // entry alone. It goes in with size 0, and the next line puts the computed size into its
    // arrayCount.
    layout.fields[layout.count] = PackFieldEnd(structName, 0);
    layout.fields[layout.count].arrayCount = PackStructSize(layout.fields, 4);
    return layout;
}

// For records written out member by member instead of being derived from another layout. The
// members keep the order of the list.
constexpr TLayout Record(const char* structName, std::initializer_list<PackFieldDef> fields) {
    TLayout layout;
    for (const PackFieldDef& field : fields)
        layout = Append(layout, field);
    return Done(layout, structName);
}

// ---- Materials --------------------------------------------------------------
inline constexpr TLayout TEXTURE_V0 =
    Done(Swap(From(MODEL_TEXTURE_DATA_V65), MF_F(BYTE, "uvAnimId")), "ModelTextureDataV0");
// The newer record has a flags member; this one instead begins with a byte, random.
inline constexpr TLayout TEX_TRANSFORM_V0 =
    Done(Add(Drop(From(MODEL_MATERIAL_TEX_TRANSFORM_V65), "flags"), nullptr, MF_F(BYTE, "random")),
         "ModelMaterialTexTransformV0");
// The material's own members are those of the schema; just the nested texture transforms are
// older. PERMUTATION_V51 and the flat material list of DATA_V50 both use it.
inline constexpr TLayout MATERIAL_V29 =
    Done(Child(From(MODEL_MATERIAL_DATA_V65), "texTransforms", TEX_TRANSFORM_V0.fields), "ModelMaterialDataV29");
// Adds the older texture record, whose uvAnimId is a byte, to the older transforms that
// MATERIAL_V29 already refers to.
inline constexpr TLayout MATERIAL_V0 =
    Done(Child(From(MATERIAL_V29.fields), "textures", TEXTURE_V0.fields), "ModelMaterialDataV0");
// Needed because a permutation refers to its materials by table: the older material has to be
// named here to reach the chunk root.
inline constexpr TLayout PERMUTATION_V51 =
    Done(Child(From(MODEL_PERMUTATION_DATA_V65), "materials", MATERIAL_V29.fields), "ModelPermutationDataV51");

// ---- Particle clouds and emitters ---------------------------------------------
inline constexpr TLayout FLIPBOOK_V0 =
    Done(Swap(From(MODEL_PARTICLE_FLIPBOOK_V65), MF_F(DWORD, "fps")), "ModelParticleFlipbookV0");
// Also serves the cloud data of version 40, where the cloud record is already the schema's but the
// emitters still lack affinity.
inline constexpr TLayout EMITTER_V34 = Done(Drop(From(MODEL_PARTICLE_EMITTER_V65), "affinity"), "ModelParticleEmitterV34");
// Keeps the bone token and places the index visBoneIndex right after it.
inline constexpr TLayout EMITTER_V25 =
    Done(Add(From(EMITTER_V34.fields), "bone", MF_F(DWORD, "visBoneIndex")), "ModelParticleEmitterV25");
// Differs from EMITTER_V25 inside the nested flipbook alone, whose fps is a dword.
inline constexpr TLayout EMITTER_V24 =
    Done(Child(From(EMITTER_V25.fields), "flipbook", FLIPBOOK_V0.fields), "ModelParticleEmitterV24");
inline constexpr TLayout EMITTER_V21 = Done(Drop(From(EMITTER_V24.fields), "emitterFlags"), "ModelParticleEmitterV21");
// Nested edits are read from the inside out: two members are dropped from EMITTER_V21, then
// colorPeriod becomes two floats and colorFalloff one, each in its old place.
inline constexpr TLayout EMITTER_V11 =
    Done(Swap(Swap(Drop(Drop(From(EMITTER_V21.fields), "windInfluence"), "alignmentType"), MF_F(FLOAT2, "colorPeriod")),
              MF_F(FLOAT, "colorFalloff")),
         "ModelParticleEmitterV11");
// Takes out the members that emitters gained at version 11. Each name must still be present when
// its turn comes, or the build stops, so this fits EMITTER_V11 and not a layout already stripped.
constexpr TLayout DropEmitterCurves(TLayout layout) {
    for (const char* name : {"opacityCurve", "opacityCurvePreset", "scaleCurve", "scaleCurvePreset", "flipbook",
                             "accelerationDistRange", "accelerationDistSpeed", "colorFalloff", "drag", "rotationDrag",
                             "spawnWindEmit", "spawnWindSpeed", "texCoordRect"})
        layout = Drop(layout, name);
    return layout;
}
// Without curves and flipbook of its own: in these versions the cloud record carries them, as
// CLOUD_V0 shows.
inline constexpr TLayout EMITTER_V6 = Done(DropEmitterCurves(From(EMITTER_V11.fields)), "ModelParticleEmitterV6");
// Drops the index that EMITTER_V25 added further up the chain, leaving the bone token.
inline constexpr TLayout EMITTER_V0 = Done(Drop(From(EMITTER_V6.fields), "visBoneIndex"), "ModelParticleEmitterV0");

// Without fvf, which clouds store from version 40 on.
inline constexpr TLayout CLOUD_V11 = Done(Drop(From(MODEL_PARTICLE_CLOUD_V65), "fvf"), "ModelParticleCloudV11");
// The innermost Append runs first, so the added members follow the cloud's own in the order
// opacityCurveType, opacityKeys, scaleCurveType, scaleKeys, flipbooks. These lists belong to the
// cloud, where EMITTER_V11 has curves and a flipbook per emitter.
inline constexpr TLayout CLOUD_V0 =
    Done(Append(Append(Append(Append(Append(From(CLOUD_V11.fields), MF_F(BYTE, "opacityCurveType")),
                                     MF_R(ARRAY, "opacityKeys", PACK_SCHEMA_FLOAT2)),
                              MF_F(BYTE, "scaleCurveType")),
                       MF_R(ARRAY, "scaleKeys", PACK_SCHEMA_FLOAT2)),
                MF_R(ARRAY, "flipbooks", FLIPBOOK_V0.fields)),
         "ModelParticleCloudV0");

// Obstacles: in the cloud data until 23, then at the top level; one list
// with the cloth obstacles from 53.
inline constexpr TLayout OBSTACLE_V0 =
    Record("ModelObstacleDataV0", {MF_F(QWORD, "bone"), MF_F(BYTE, "type"), MF_F(BYTE, "response"),
                                   MF_F(DWORD, "flags"), MF_F(FLOAT, "dragCoef"), MF_F(FLOAT, "gravityCoef"),
                                   MF_F(FLOAT3, "geoData")});
// Used for versions 6 to 33. From 34 to 52 the roots go back to OBSTACLE_V0, so that layout serves
// two separate spans.
inline constexpr TLayout OBSTACLE_V6 =
    Done(Add(From(OBSTACLE_V0.fields), "bone", MF_F(DWORD, "visBoneIndex")), "ModelObstacleDataV6");
// Starts from the schema's record and not from OBSTACLE_V0: the list shared with cloth obstacles
// differs from the present one by affinity alone.
inline constexpr TLayout OBSTACLE_V53 = Done(Drop(From(MODEL_OBSTACLE_DATA_V65), "affinity"), "ModelObstacleDataV53");

// (Whether a table was given is not asked in a constant expression: builds
// with the null sanitizer cannot compare a table's address with null there.)
constexpr TLayout CloudData(const PackFieldDef* clouds, const PackFieldDef* emitters, const char* name) {
    // Points both lists at older tables, and leaves the rest of the cloud data as the schema has
    // it.
    return Done(Child(Child(From(MODEL_CLOUD_DATA_V65), "clouds", clouds), "emitters", emitters), name);
}
// The overload for versions before 23, with the obstacle list appended as the last member of the
// cloud data.
constexpr TLayout CloudData(const PackFieldDef* clouds, const PackFieldDef* emitters, const PackFieldDef* obstacles,
                            const char* name) {
    return Done(Append(Child(Child(From(MODEL_CLOUD_DATA_V65), "clouds", clouds), "emitters", emitters),
                       MF_R(ARRAY, "obstacles", obstacles)),
                name);
}
// The three nested tables change at different versions, so each combination that occurs gets a
// layout: version 6 takes new emitters and obstacles but keeps the clouds of version 0.
inline constexpr TLayout CLOUD_DATA_V0 = CloudData(CLOUD_V0.fields, EMITTER_V0.fields, OBSTACLE_V0.fields, "ModelCloudDataV0");
inline constexpr TLayout CLOUD_DATA_V6 = CloudData(CLOUD_V0.fields, EMITTER_V6.fields, OBSTACLE_V6.fields, "ModelCloudDataV6");
inline constexpr TLayout CLOUD_DATA_V11 =
    CloudData(CLOUD_V11.fields, EMITTER_V11.fields, OBSTACLE_V6.fields, "ModelCloudDataV11");
inline constexpr TLayout CLOUD_DATA_V21 =
    CloudData(CLOUD_V11.fields, EMITTER_V21.fields, OBSTACLE_V6.fields, "ModelCloudDataV21");
// The same clouds and emitters as CLOUD_DATA_V21; what differs is that the obstacles have left for
// the chunk root.
inline constexpr TLayout CLOUD_DATA_V23 = CloudData(CLOUD_V11.fields, EMITTER_V21.fields, "ModelCloudDataV23");
inline constexpr TLayout CLOUD_DATA_V24 = CloudData(CLOUD_V11.fields, EMITTER_V24.fields, "ModelCloudDataV24");
inline constexpr TLayout CLOUD_DATA_V25 = CloudData(CLOUD_V11.fields, EMITTER_V25.fields, "ModelCloudDataV25");
inline constexpr TLayout CLOUD_DATA_V34 = CloudData(CLOUD_V11.fields, EMITTER_V34.fields, "ModelCloudDataV34");
// The first combination to use the schema's cloud record, with fvf; the emitters stay at version
// 34 until affinity arrives.
inline constexpr TLayout CLOUD_DATA_V40 =
    CloudData(MODEL_PARTICLE_CLOUD_V65, EMITTER_V34.fields, "ModelCloudDataV40");

// ---- Streaks --------------------------------------------------------------------
inline constexpr TLayout STREAK_V25 = Done(Drop(From(MODEL_STREAK_V65), "velocity"), "ModelStreakV25");
// Lacks jitter as well as the velocity already dropped in STREAK_V25.
inline constexpr TLayout STREAK_V0 = Done(Drop(From(STREAK_V25.fields), "jitter"), "ModelStreakV0");
// One colour after the bone stands where the newer record has a start and an end colour.
inline constexpr TLayout ANCHOR_V0 =
    Done(Add(Drop(Drop(From(MODEL_STREAK_ANCHOR_V65), "colorStart"), "colorEnd"), "bone", MF_F(DWORD, "color")),
         "ModelStreakAnchorV0");
// The anchors are fixed to ANCHOR_V0, because the layouts built here serve versions before 39;
// from 39 on, the roots keep the schema's streak data unchanged.
constexpr TLayout StreakData(const PackFieldDef* streaks, const char* name) {
    return Done(Child(Child(From(MODEL_STREAK_DATA_V65), "streaks", streaks), "anchors", ANCHOR_V0.fields), name);
}
inline constexpr TLayout STREAK_DATA_V0 = StreakData(STREAK_V0.fields, "ModelStreakDataV0");
inline constexpr TLayout STREAK_DATA_V25 = StreakData(STREAK_V25.fields, "ModelStreakDataV25");
inline constexpr TLayout STREAK_DATA_V34 = StreakData(MODEL_STREAK_V65, "ModelStreakDataV34");

// ---- Lightning --------------------------------------------------------------------
inline constexpr TLayout SYSTEM_V0 = Done(Drop(From(MODEL_LIGHTNING_SYSTEM_V65), "fvf"), "ModelLightningSystemV0");
// Has the thickness range already, but not texRange, which comes with 59.
inline constexpr TLayout BOLT_V58 = Done(Drop(From(MODEL_LIGHTNING_BOLT_V65), "texRange"), "ModelLightningBoltV58");
// Four members go and two come back in simpler form: a single period after fps and a single
// thickness after thicknessPreset.
inline constexpr TLayout BOLT_V35 =
    Done(Add(Add(Drop(Drop(Drop(Drop(From(BOLT_V58.fields), "thicknessRange"), "frequency"), "groupMax"), "groupMin"),
                 "fps", MF_F(FLOAT, "period")),
             "thicknessPreset", MF_F(FLOAT, "thickness")),
         "ModelLightningBoltV35");
// Both colours become dwords in their old places, and the separate opacity with its preset is
// gone.
inline constexpr TLayout BOLT_V0 =
    Done(Drop(Drop(Swap(Swap(From(BOLT_V35.fields), MF_F(DWORD, "colorBegin")), MF_F(DWORD, "colorEnd")), "opacity"),
              "opacityPreset"),
         "ModelLightningBoltV0");
// The radius is a single float here, in the place where the schema has another kind of member
// under the same name.
inline constexpr TLayout NODE_V35 = Done(Swap(From(MODEL_LIGHTNING_NODE_V65), MF_F(FLOAT, "radius")), "ModelLightningNodeV35");
inline constexpr TLayout NODE_V0 = Done(Drop(From(NODE_V35.fields), "updatePos"), "ModelLightningNodeV0");
// Each lightning layout is the schema's record with these three tables exchanged; a table that has
// not changed is passed as the schema's own.
constexpr TLayout LightningData(const PackFieldDef* systems, const PackFieldDef* bolts, const PackFieldDef* nodes,
                                const char* name) {
    return Done(Child(Child(Child(From(MODEL_LIGHTNING_DATA_V65), "systems", systems), "bolts", bolts), "nodes", nodes),
                name);
}
inline constexpr TLayout LIGHTNING_DATA_V0 =
    LightningData(SYSTEM_V0.fields, BOLT_V0.fields, NODE_V0.fields, "ModelLightningDataV0");
inline constexpr TLayout LIGHTNING_DATA_V35 =
    LightningData(SYSTEM_V0.fields, BOLT_V35.fields, NODE_V35.fields, "ModelLightningDataV35");
// Takes the schema's system record, with its fvf, while bolts and nodes stay at version 35.
inline constexpr TLayout LIGHTNING_DATA_V50 =
    LightningData(MODEL_LIGHTNING_SYSTEM_V65, BOLT_V35.fields, NODE_V35.fields, "ModelLightningDataV50");
// Moves to the schema's node record; the bolts remain those of version 35 until 58.
inline constexpr TLayout LIGHTNING_DATA_V51 =
    LightningData(MODEL_LIGHTNING_SYSTEM_V65, BOLT_V35.fields, MODEL_LIGHTNING_NODE_V65, "ModelLightningDataV51");
inline constexpr TLayout LIGHTNING_DATA_V58 =
    LightningData(MODEL_LIGHTNING_SYSTEM_V65, BOLT_V58.fields, MODEL_LIGHTNING_NODE_V65, "ModelLightningDataV58");

// ---- Cloth ----------------------------------------------------------------------
inline constexpr TLayout CLOTH_WEIGHT_V0 =
    Done(Add(Drop(From(MODEL_CLOTH_BONE_WEIGHT_V65), "token"), nullptr, MF_F(DWORD, "index")), "ModelClothBoneWeightV0");
// Needed to carry the weight change upwards: weights hold an index instead of a token, and the
// group is what refers to them.
inline constexpr TLayout CLOTH_GROUP_V0 =
    Done(Child(From(MODEL_CLOTH_MESH_GROUP_V65), "weights", CLOTH_WEIGHT_V0.fields), "ModelClothMeshGroupV0");
// An obstacle of bone and type alone; the dimensions first appear in CLOTH_OBSTACLE_V51.
inline constexpr TLayout CLOTH_OBSTACLE_V0 = Record("ModelClothObstacleV0", {MF_F(QWORD, "bone"), MF_F(BYTE, "type")});
inline constexpr TLayout CLOTH_OBSTACLE_V51 =
    Record("ModelClothObstacleV51", {MF_F(QWORD, "bone"), MF_F(BYTE, "type"), MF_F(FLOAT, "depth"), MF_F(FLOAT, "width"),
                                     MF_F(FLOAT, "height"), MF_F(FLOAT, "radius")});
// Two vertex indices and a distance. CLOTH_V51 uses it for both of its constraint lists.
inline constexpr TLayout CLOTH_CONSTRAINT_V0 = Record(
    "ModelClothConstraintV0", {MF_F(WORD, "vertIndexA"), MF_F(WORD, "vertIndexB"), MF_F(FLOAT, "distance")});
// The cloth holds its obstacles itself, in a list after barycentricIndices, where the newer record
// has obstacleIndices.
inline constexpr TLayout CLOTH_V52 =
    Done(Add(Drop(From(MODEL_CLOTH_DATA_V65), "obstacleIndices"), "barycentricIndices",
             MF_R(ARRAY, "obstacles", CLOTH_OBSTACLE_V51.fields)),
         "ModelClothDataV52");
// Three members of the newer cloth are absent, softLocks is an array of bytes, and the constraints
// of both levels use the short record. The obstacles still have their dimensions.
inline constexpr TLayout CLOTH_V51 =
    Done(Child(Child(Swap(Drop(Drop(Drop(From(CLOTH_V52.fields), "drag"), "compressibility"), "stretchiness"),
                          MF_R(ARRAY, "softLocks", PACK_SCHEMA_BYTE)),
                     "lod0Constraints", CLOTH_CONSTRAINT_V0.fields),
               "lod1Constraints", CLOTH_CONSTRAINT_V0.fields),
         "ModelClothDataV51");
// The same members as CLOTH_V51, but with obstacles reduced to bone and type.
inline constexpr TLayout CLOTH_V20 = Done(Child(From(CLOTH_V51.fields), "obstacles", CLOTH_OBSTACLE_V0.fields), "ModelClothDataV20");
inline constexpr TLayout CLOTH_V0 = Done(Child(From(CLOTH_V20.fields), "groups", CLOTH_GROUP_V0.fields), "ModelClothDataV0");

// ---- Bone constraints, offsets, properties ------------------------------------------
constexpr TLayout ByteConstraintMembers(TLayout layout) {
    // Eight members shrink to a byte each and keep their places, so the members after them sit at
    // other offsets than in the newer record.
    for (const char* name : {"animBlend", "drag", "gravity", "wind", "angleStrength", "distanceInnerStrength",
                             "distanceOuterStrength", "twistStrength"})
        layout = Swap(layout, MF_F(BYTE, name));
    return layout;
}
inline constexpr TLayout BONE_CONSTRAINT_V0 =
    Done(ByteConstraintMembers(From(MODEL_BONE_CONSTRAINT_V63)), "ModelBoneConstraintV0");
// Without boneInverseOffset, which an upgrade to version 55 has to supply.
inline constexpr TLayout BONE_OFFSET_V0 =
    Done(Drop(From(MODEL_BONE_OFFSET_DATA_V65), "boneInverseOffset"), "ModelBoneOffsetDataV0");
inline constexpr TLayout FLOAT_VALUE_V0 = Record("ModelFloatValueV0", {MF_F(QWORD, "token"), MF_F(FLOAT, "value")});
// Two separate lists: the booleans are tokens without a value, and the floats are pairs of token
// and value.
inline constexpr TLayout PROPERTIES_V0 =
    Record("ModelPropertiesV0",
           {MF_R(ARRAY, "boolTokens", PACK_SCHEMA_QWORD), MF_R(ARRAY, "floatValues", FLOAT_VALUE_V0.fields)});

// ---- The model and its skeleton (until 62) -----------------------------------------
inline constexpr TLayout BONE_SYMMETRY_V0 =
    Record("ModelBoneSymmetryV0", {MF_F(QWORD, "boneLeft"), MF_F(QWORD, "boneRight")});
// The kit skeleton and model with what the skeleton chunk took over after
// their members (so that the skeleton chunk reads them as its own records).
inline constexpr TLayout SKELETON_V0 =
    Done(Append(From(MODEL_GRANNY_SKELETON_V1), MF_R(ARRAY, "boneSymmetries", BONE_SYMMETRY_V0.fields)),
         "ModelGrannySkeletonV0");
// The Skeleton reference is turned to SKELETON_V0 first, so that the bone symmetries are read. The
// five further members follow the kit's own, which therefore stay at the front of the record.
inline constexpr TLayout MODEL_V0 =
    Done(Append(Append(Append(Append(Append(Child(From(MODEL_GRANNY_MODEL_V1), "Skeleton", SKELETON_V0.fields),
                                            MF_F(FLOAT3, "center")),
                                     MF_F(FLOAT, "radius")),
                              MF_R(ARRAY, "boneFlags", PACK_SCHEMA_DWORD)),
                       MF_R(ARRAY, "emitterBones", PACK_SCHEMA_DWORD)),
                MF_R(ARRAY, "trackMasks", MODEL_TRACK_MASK_V63)),
         "ModelGrannyModelV0");

// ---- Meshes (until 65) and animations (until 8) ------------------------------------
inline constexpr TLayout MORPH_TARGET_V0 =
    Record("ModelMeshMorphTargetV0",
           {MF_F(STRING, "name"), MF_R(ARRAY, "positionIndices", PACK_SCHEMA_WORD),
            MF_R(ARRAY, "positions", PACK_SCHEMA_FLOAT3), MF_R(ARRAY, "normalIndices", PACK_SCHEMA_WORD),
            MF_R(ARRAY, "normals", PACK_SCHEMA_FLOAT3)});
// The kit mesh blob (ModelFormatUpgradeKit.h) and the level-of-detail lists.
inline constexpr TLayout MESH_V51 =
    Done(Append(Append(Drop(Drop(From(MODEL_MESH_DATA_V66), "boneBindings"), "geometry"),
                       MF_R(CUSTOM, "grannyMesh", PACK_GRANNY_ANIMATION_TYPE_V1)),
                MF_R(ARRAY, "lods", MODEL_MESH_INDEX_DATA_V1)),
         "ModelMeshDataV51");
// The mesh names no material by index or name; both members arrive with the permutations of
// version 51.
inline constexpr TLayout MESH_V48 =
    Done(Drop(Drop(From(MESH_V51.fields), "materialIndex"), "materialName"), "ModelMeshDataV48");
inline constexpr TLayout MESH_V47 = Done(Drop(From(MESH_V48.fields), "bounds"), "ModelMeshDataV47");
// Changes the morph target record alone: separate position and normal lists, each with its own
// index list.
inline constexpr TLayout MESH_V34 =
    Done(Child(From(MESH_V47.fields), "morphTargets", MORPH_TARGET_V0.fields), "ModelMeshDataV34");
// A list of bone indices at the front takes the place of visBone, which is dropped.
inline constexpr TLayout MESH_V6 =
    Done(Add(Drop(From(MESH_V34.fields), "visBone"), nullptr, MF_R(ARRAY, "visBoneIndices", PACK_SCHEMA_DWORD)),
         "ModelMeshDataV6");
// The same place at the front, but holding 8-byte tokens instead of 4-byte indices.
inline constexpr TLayout MESH_V0 =
    Done(Add(Drop(From(MESH_V6.fields), "visBoneIndices"), nullptr, MF_R(ARRAY, "visTokens", PACK_SCHEMA_QWORD)),
         "ModelMeshDataV0");

inline constexpr TLayout VIS_TRACK_V0 =
    Record("ModelVisTrackDataV0", {MF_F(QWORD, "token"), MF_R(ARRAY, "keys", PACK_SCHEMA_FLOAT)});
// As VIS_TRACK_V0, but a track names its bone by index instead of a token.
inline constexpr TLayout VIS_TRACK_V6 =
    Record("ModelVisTrackDataV6", {MF_F(DWORD, "boneIndex"), MF_R(ARRAY, "keys", PACK_SCHEMA_FLOAT)});
// The animation blob goes through MODEL_KIT_BLOB_V0, whose swap routine does nothing, unlike the
// routine for blobs that have pointers.
inline constexpr TLayout ANIMATION_V6 =
    Record("ModelAnimationDataV6", {MF_F(QWORD, "token"), MF_R(CUSTOM, "animation", MODEL_KIT_BLOB_V0),
                                    MF_F(FLOAT, "moveSpeed"), MF_R(ARRAY, "visTrackData", VIS_TRACK_V6.fields)});
// Just the track table differs, so the blob, the token and the move speed are read alike in
// versions 0 to 7.
inline constexpr TLayout ANIMATION_V0 =
    Done(Child(From(ANIMATION_V6.fields), "visTrackData", VIS_TRACK_V0.fields), "ModelAnimationDataV0");
inline constexpr TLayout IMPORT_V0 =
    Record("ModelAnimationImportDataV0", {MF_F(FILEREF, "filename"), MF_R(ARRAY, "sequenceTokens", PACK_SCHEMA_QWORD)});

// ---- The chunk root ---------------------------------------------------------------
inline constexpr TLayout DATA_V63 =
    Done(Add(From(MODEL_FILE_DATA_V65), nullptr, MF_R(ARRAY, "meshes", MESH_V51.fields)), "ModelFileDataV63");
// From here down each root starts from the one before it, so an edit holds for all older roots
// until another edit replaces it.
inline constexpr TLayout DATA_V62 =
    Done(Child(From(DATA_V63.fields), "permutations", PERMUTATION_V51.fields), "ModelFileDataV62");
// The bounding sphere is absent, and the model, its reference, the constraints, the fixed offsets
// and the properties are still in this chunk. They are appended in that order after the members
// shared with DATA_V62.
inline constexpr TLayout DATA_V61 =
    Done(Append(Append(Append(Append(Append(Drop(From(DATA_V62.fields), "boundingSphere"),
                                            MF_R(PTR, "model", MODEL_V0.fields)),
                                     MF_F(FILEREF, "modelReference")),
                              MF_R(ARRAY, "boneConstraints", MODEL_BONE_CONSTRAINT_V63)),
                       MF_R(ARRAY, "fixedOffsetData", MODEL_FIXED_OFFSET_DATA)),
                MF_R(ARRAY, "properties", MODEL_PROPERTY_DATA)),
         "ModelFileDataV61");
// Affinity came to obstacles and emitters together, so both tables are turned back in one step.
inline constexpr TLayout DATA_V59 =
    Done(Child(Child(From(DATA_V61.fields), "obstacles", OBSTACLE_V53.fields), "cloudData", CLOUD_DATA_V40.fields),
         "ModelFileDataV59");
inline constexpr TLayout DATA_V58 =
    Done(Child(From(DATA_V59.fields), "lightningData", LIGHTNING_DATA_V58.fields), "ModelFileDataV58");
inline constexpr TLayout DATA_V55 =
    Done(Child(From(DATA_V58.fields), "lightningData", LIGHTNING_DATA_V51.fields), "ModelFileDataV55");
inline constexpr TLayout DATA_V53 =
    Done(Child(From(DATA_V55.fields), "boneOffsetData", BONE_OFFSET_V0.fields), "ModelFileDataV53");
// Both edits belong to one change: cloth obstacles are in the cloth itself, so the root list goes
// back to the plain obstacle record.
inline constexpr TLayout DATA_V52 =
    Done(Child(Child(From(DATA_V53.fields), "obstacles", OBSTACLE_V0.fields), "clothData", CLOTH_V52.fields),
         "ModelFileDataV52");
inline constexpr TLayout DATA_V51 = Done(Child(From(DATA_V52.fields), "clothData", CLOTH_V51.fields), "ModelFileDataV51");
// Permutations are replaced by a single material list, placed first, ahead of the meshes. The
// meshes, lightning and cloth go back in the same step, since version 51 changed all of them.
inline constexpr TLayout DATA_V50 =
    Done(Child(Child(Child(Add(Drop(From(DATA_V51.fields), "permutations"), nullptr,
                              MF_R(ARRAY, "materials", MATERIAL_V29.fields)),
                           "meshes", MESH_V48.fields),
                     "lightningData", LIGHTNING_DATA_V50.fields),
               "clothData", CLOTH_V20.fields),
         "ModelFileDataV50");
inline constexpr TLayout DATA_V48 =
    Done(Child(From(DATA_V50.fields), "lightningData", LIGHTNING_DATA_V35.fields), "ModelFileDataV48");
inline constexpr TLayout DATA_V47 = Done(Child(From(DATA_V48.fields), "meshes", MESH_V47.fields), "ModelFileDataV47");
// Morph targets go back to separate lists; the mesh keeps visBone until DATA_V29.
inline constexpr TLayout DATA_V40 = Done(Child(From(DATA_V47.fields), "meshes", MESH_V34.fields), "ModelFileDataV40");
inline constexpr TLayout DATA_V39 =
    Done(Child(From(DATA_V40.fields), "cloudData", CLOUD_DATA_V34.fields), "ModelFileDataV39");
inline constexpr TLayout DATA_V36 =
    Done(Child(From(DATA_V39.fields), "streakData", STREAK_DATA_V34.fields), "ModelFileDataV36");
// The constraint list remains where DATA_V61 put it, and its elements now hold bytes.
inline constexpr TLayout DATA_V35 =
    Done(Child(From(DATA_V36.fields), "boneConstraints", BONE_CONSTRAINT_V0.fields), "ModelFileDataV35");
inline constexpr TLayout DATA_V34 =
    Done(Child(From(DATA_V35.fields), "lightningData", LIGHTNING_DATA_V0.fields), "ModelFileDataV34");
// Version 34 replaced bone indices by tokens in several places, so meshes, emitters and obstacles
// change here together. The streaks lose their velocity in the same step.
inline constexpr TLayout DATA_V29 =
    Done(Child(Child(Child(Child(From(DATA_V34.fields), "meshes", MESH_V6.fields), "cloudData", CLOUD_DATA_V25.fields),
                     "streakData", STREAK_DATA_V25.fields),
               "obstacles", OBSTACLE_V6.fields),
         "ModelFileDataV29");
// Reaches down two levels: the materials refer to MATERIAL_V0, which refers to the textures with
// byte ids.
inline constexpr TLayout DATA_V26 =
    Done(Child(From(DATA_V29.fields), "materials", MATERIAL_V0.fields), "ModelFileDataV26");
// Exchanges the kind as well as the table: the array of property records becomes a pointer to one
// record with two lists, under the same name and in the same place.
inline constexpr TLayout DATA_V25 =
    Done(Swap(From(DATA_V26.fields), MF_R(PTR, "properties", PROPERTIES_V0.fields)), "ModelFileDataV25");
inline constexpr TLayout DATA_V24 =
    Done(Child(Child(From(DATA_V25.fields), "cloudData", CLOUD_DATA_V24.fields), "streakData", STREAK_DATA_V0.fields),
         "ModelFileDataV24");
inline constexpr TLayout DATA_V23 =
    Done(Child(From(DATA_V24.fields), "cloudData", CLOUD_DATA_V23.fields), "ModelFileDataV23");
// The obstacle list leaves the root here and reappears inside CLOUD_DATA_V21, so an upgrade to
// version 23 has to move it across.
inline constexpr TLayout DATA_V21 =
    Done(Child(Drop(From(DATA_V23.fields), "obstacles"), "cloudData", CLOUD_DATA_V21.fields), "ModelFileDataV21");
inline constexpr TLayout DATA_V20 =
    Done(Child(From(DATA_V21.fields), "cloudData", CLOUD_DATA_V11.fields), "ModelFileDataV20");
// The cloth weights name bones by index, through CLOTH_V0 and its group layout.
inline constexpr TLayout DATA_V11 = Done(Child(From(DATA_V20.fields), "clothData", CLOTH_V0.fields), "ModelFileDataV11");
inline constexpr TLayout DATA_V8 = Done(Child(From(DATA_V11.fields), "cloudData", CLOUD_DATA_V6.fields), "ModelFileDataV8");
// Animations, their fallbacks and imports, and the collision data come last, in that order.
// Version 8 removes all four.
inline constexpr TLayout DATA_V6 =
    Done(Append(Append(Append(Append(From(DATA_V8.fields), MF_R(ARRAY, "animations", ANIMATION_V6.fields)),
                              MF_R(ARRAY, "animationFallbacks", PACK_SCHEMA_QWORD)),
                       MF_R(ARRAY, "animationImports", IMPORT_V0.fields)),
                MF_R(PTR, "collisionData", MODEL_FILE_COLLISION_V0)),
         "ModelFileDataV6");
// The end of the chain: version 6 changed the references to vis bones in animations, meshes and
// cloud data, and all three go back to tokens here.
inline constexpr TLayout DATA_V0 =
    Done(Child(Child(Child(From(DATA_V6.fields), "animations", ANIMATION_V0.fields), "meshes", MESH_V0.fields),
               "cloudData", CLOUD_DATA_V0.fields),
         "ModelFileDataV0");

#undef MF_F
#undef MF_R

}  // namespace modl_layouts
