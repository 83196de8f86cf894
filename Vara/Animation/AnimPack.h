/*
 * Describes one binary format twice: as packed structs that code fills or reads through native
 * pointers, and as constexpr field tables that tell the pack code which fields a struct holds and
 * how large it is in the file. Data forms four trees of counts and pointers, one root struct per
 * chunk, and the filters at the end tie each chunk id to its root schema. Leaves are declared
 * before whatever points at them, in both halves. The writer fills these structs by position, so a
 * changed member must be carried into the struct, the schema, the size and the writer's
 * initializers together.
 */
#pragma once
// The animation pack: one pack file that carries, for every model that has
// one, an animation state machine (chunk "mach"), the sequences that skills
// and movement read ("seqn"), animation fallbacks ("fall") and the
// inverse-kinematics configuration ("cnfg"), each at version 0.
//
// The structs below are the 64-bit in-memory layout of the chunks (every
// reference a native pointer); PACK_SCHEMA_CHECK proves each against its
// schema and its 32-bit size in the file.

#include <cstdint>

#include "Services/Packfile/Packfile.h"
#include "Services/Token/Token.h"

// The archive files of the pack: the client's, and the one other property
// contexts read.
constexpr uint32_t ANIM_PACK_FILE_CLIENT = 250370;
constexpr uint32_t ANIM_PACK_FILE_OTHER = 250369;
// The writer stamps this type on the empty pack it creates, so it is part of the file and not just
// a name in the code.
constexpr uint32_t ANIM_PACK_FILE_TYPE = PackFourCC("anim");

// The same four ids label the chunks when they are written and select the version tables in
// ANIM_PACK_FILTERS. Changing a string here changes the file format.
constexpr uint32_t ANIM_CHUNK_MACHINES = PackFourCC("mach");
constexpr uint32_t ANIM_CHUNK_SEQUENCES = PackFourCC("seqn");
constexpr uint32_t ANIM_CHUNK_FALLBACKS = PackFourCC("fall");
constexpr uint32_t ANIM_CHUNK_CONFIG = PackFourCC("cnfg");

// Action kinds of PackAnimMachineActionV0.
enum AnimActionKind : uint32_t {
    // These values are stored in the file and follow the order of PACK_ANIM_ACTION_KINDS_V0, so
    // existing ones must keep their numbers. A new kind needs an enumerator, a schema in the same
    // position of that list and a case in the writer.
    ANIM_ACTION_PLAY_ANIMATION = 0,
    ANIM_ACTION_SET_ANIMATION_OPTIONS = 1,
    ANIM_ACTION_SET_ROTATION = 2,
    // A count and not a kind: it gives the length of the schema list to the reference field, so it
    // must grow with every kind added.
    ANIM_ACTION_KINDS = 3,
};

// A Token64 field: a 64-bit word whose tools hint says "token".
constexpr uint32_t ANIM_PACK_FIELD_TOKEN = PACK_FIELD_QWORD | (3u << 16);

#pragma pack(push, 1)
// Data for action kind 0. It holds no pointers, so it takes 20 bytes both in memory and in the
// file: 8 for the token and 4 for each of the other three members.
struct PackAnimMachineActionPlayAnimationV0 {
    Token64 sequence;
    float blendInTime;
    float blendOutTime;
    uint32_t flags;
};
struct PackAnimMachineActionSetAnimationOptionsV0 {
    float blendInTime;
    float blendOutTime;
    uint32_t flags;
};
struct PackAnimMachineActionSetRotationV0 {
    float rotation[4];
};
// A tagged reference: actionKind tells which struct actionData points at. Packing puts the pointer
// at offset 4 and makes the struct 12 bytes in memory. With natural alignment it would start at
// offset 8 and no longer agree with the schema, which allows 8 bytes in the file.
struct PackAnimMachineActionV0 {
    uint32_t actionKind;  // AnimActionKind
    // Must be cast according to actionKind and checked for null first, since an action may be
    // written with a kind and no data.
    const void* actionData;
};
// Holds its list behind a count, so a null block and a block of zero actions are different things.
// The writer keeps that difference: null for actions that are not present, a block with count 0
// and null actions for a present but empty list.
struct PackAnimMachineActionBlockV0 {
    uint32_t actionCount;
    const PackAnimMachineActionV0* actions;
};
struct PackAnimMachineActionVariantV0 {
    Token64 token;
    const PackAnimMachineActionBlockV0* actionBlock;
};
// Wrapped in a struct of its own for the same reason as the action block: the pointer to it can be
// null, which differs from a list of zero variants.
struct PackAnimMachineActionVariantBlockV0 {
    uint32_t actionVariantCount;
    const PackAnimMachineActionVariantV0* actionVariants;
};
struct PackAnimMachineTransitionVariantV0 {
    Token64 token;
    const PackAnimMachineActionBlockV0* actionBlock;
};
struct PackAnimMachineTransitionV0 {
    const char16_t* name;
    // The target is given by state name and not by index. States can be reordered freely, but
    // renaming one means changing the transitions that lead to it.
    const char16_t* targetStateName;
    const PackAnimMachineActionBlockV0* actionBlock;
    uint32_t variantCount;
    const PackAnimMachineTransitionVariantV0* variants;
};
// Carries its own actions and transitions under a token, but no name and no further variants, so
// variants of a state go one level deep.
struct PackAnimMachineStateVariantV0 {
    Token64 token;
    const PackAnimMachineActionBlockV0* actionBlock;
    const PackAnimMachineActionVariantBlockV0* actionVariantBlock;
    uint32_t transitionCount;
    const PackAnimMachineTransitionV0* transitions;
};
// In memory this is 48 bytes: three pointers at 8 each, plus two count and pointer pairs at 12
// each. In the file the pointers shrink to 4 bytes, giving 3 * 4 + 2 * 8 = 28.
struct PackAnimMachineStateV0 {
    const char16_t* name;
    const PackAnimMachineActionBlockV0* actionBlock;
    const PackAnimMachineActionVariantBlockV0* actionVariantBlock;
    uint32_t transitionCount;
    const PackAnimMachineTransitionV0* transitions;
    uint32_t variantCount;
    const PackAnimMachineStateVariantV0* variants;
};
struct PackAnimMachineV0 {
    uint32_t stateCount;
    const PackAnimMachineStateV0* states;
};
// Links a model to its machine. Both file members are plain string pointers in memory, yet the
// schema gives them different field types, a file reference and a wide string, so they are not
// interchangeable.
struct PackAnimModelV0 {
    const char16_t* modelFileId;
    const char16_t* modelFileRaw;
    // An index into the machines array of the same chunk, which makes the order of that array
    // significant. Several models can share a machine by holding the same index.
    uint32_t machineIndex;
};
struct PackAnimMachinesV0 {
    uint32_t machineCount;
    const PackAnimMachineV0* machines;
    uint32_t modelCount;
    const PackAnimModelV0* models;
};

// Only 3 bytes with packing, so the second element of an array starts at offset 3 with its
// duration at an odd address.
struct PackAnimSequenceChargeStageV0 {
    uint16_t duration;
    uint8_t endingChargeLevel;
};
struct PackAnimSequenceStepActionV0 {
    uint32_t duration;
};
struct PackAnimSequenceStepMoveV0 {
    uint32_t duration;
    float moveRotation[4];
    float facingRotation[4];
    float velocity[2];
};
// The one-byte type pushes the later members off their natural alignment. The struct is 25 bytes
// in memory with two 8-byte pointers and 17 in the file with two 4-byte ones.
struct PackAnimSequenceStepV0 {
    uint8_t type;
    float animationSpeed;
    uint32_t flags;
    // Both parts are optional references. The writer leaves action null for a step with an action
    // duration of 0, and always leaves move null, so a reader has to test them before use.
    const PackAnimSequenceStepActionV0* action;
    const PackAnimSequenceStepMoveV0* move;
};
struct PackAnimSequenceTriggerV0 {
    uint8_t trigger;
    uint32_t time;
    uint32_t flags;
};
// Fixed members take 20 bytes: the token and three 4-byte values. The three arrays add 8 bytes
// each in the file, for 44, and 12 each in memory, for 56.
struct PackAnimSequenceDataV0 {
    Token64 token;
    uint32_t flags;
    float blendInTime;
    float blendOutTime;
    uint32_t chargeStageCount;
    const PackAnimSequenceChargeStageV0* chargeStages;
    uint32_t stepCount;
    const PackAnimSequenceStepV0* steps;
    uint32_t triggerCount;
    const PackAnimSequenceTriggerV0* triggers;
};
// Two levels of tokens: one names the sequence, and one inside each data entry tells the entries
// of that sequence apart. The writer sorts both levels in ascending order.
struct PackAnimSequenceV0 {
    Token64 sequence;
    uint32_t animationDataCount;
    const PackAnimSequenceDataV0* animationData;
};
struct PackAnimSequencesV0 {
    uint32_t sequenceCount;
    const PackAnimSequenceV0* sequences;
};

struct PackAnimFallbackV0 {
    Token64 sourceAnim;
    uint32_t targetAnimCount;
    // Points at bare tokens with no wrapper struct. Their order is the one the description gave,
    // as the writer does not sort them.
    const Token64* targetAnims;
};
struct PackAnimFallbacksV0 {
    uint32_t fallbackCount;
    const PackAnimFallbackV0* fallbacks;
};

struct PackAnimAimIKBoneV0 {
    Token64 boneToken;
    float clampAngle;
    float weight;
    float smoothingWeight;
};
struct PackAnimAimIKConfigV0 {
    Token64 name;
    Token64 boneEye;
    Token64 boneSight;
    Token64 endEffector;
    float frustumHAngle;
    float frustumVAngle;
    float frustumLength;
    float targetVelocityConstraint;
    uint32_t boneCount;
    const PackAnimAimIKBoneV0* bones;
    uint32_t targetCount;
    const Token64* targets;
    // A single trailing byte, which makes the size odd: 65 in the file and 73 in memory. Array
    // elements after the first are therefore unaligned.
    uint8_t flags;
};
struct PackAnimIKRaycastTargetV0 {
    uint32_t flags;
    float direction[3];
};
constexpr uint8_t ANIM_IK_TARGET_RAYCAST = 1;
struct PackAnimIKChainV0 {
    Token64 name;
    float smoothWeight[3];
    float hyperExtensionStart;
    float hyperExtensionScale;
    uint32_t boneCount;
    const Token64* bones;
    // Null when the chain has no raycast data. The writer fills this and targetMode from separate
    // inputs, so neither can be deduced from the other.
    const PackAnimIKRaycastTargetV0* targetRaycastInfo;
    uint8_t targetMode;
    uint8_t chainType;
};
struct PackAnimIKChainGroupV0 {
    Token64 name;
    uint32_t chainCount;
    const PackAnimIKChainV0* chains;
};
struct PackAnimConfigV0 {
    uint32_t aimIKConfigCount;
    const PackAnimAimIKConfigV0* aimIKConfigs;
    uint32_t chainGroupCount;
    const PackAnimIKChainGroupV0* chainGroups;
};
#pragma pack(pop)

// ---- Schemas -------------------------------------------------------------------------

inline constexpr PackFieldDef ANIM_SCHEMA_TOKEN[] = {PackField(ANIM_PACK_FIELD_TOKEN, ""), PackFieldEnd("Token64", 8)};

// Schema fields stand in the order of the struct members, and the closing entry gives the size in
// the file. For this struct that is 8 + 4 + 4 + 4 = 20.
inline constexpr PackFieldDef PACK_ANIM_PLAY_ANIMATION_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "sequence"),
    PackField(PACK_FIELD_FLOAT, "blendInTime"),
    PackField(PACK_FIELD_FLOAT, "blendOutTime"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackAnimMachineActionPlayAnimationV0", 20),
};
PACK_SCHEMA_CHECK(PackAnimMachineActionPlayAnimationV0, PACK_ANIM_PLAY_ANIMATION_V0);
inline constexpr PackFieldDef PACK_ANIM_SET_OPTIONS_V0[] = {
    PackField(PACK_FIELD_FLOAT, "blendInTime"),
    PackField(PACK_FIELD_FLOAT, "blendOutTime"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackAnimMachineActionSetAnimationOptionsV0", 12),
};
PACK_SCHEMA_CHECK(PackAnimMachineActionSetAnimationOptionsV0, PACK_ANIM_SET_OPTIONS_V0);
inline constexpr PackFieldDef PACK_ANIM_SET_ROTATION_V0[] = {
    PackField(PACK_FIELD_FLOAT4, "rotation"),
    PackFieldEnd("PackAnimMachineActionSetRotationV0", 16),
};
PACK_SCHEMA_CHECK(PackAnimMachineActionSetRotationV0, PACK_ANIM_SET_ROTATION_V0);
// Position in this list stands for the action kind: entry 0 describes play data, entry 1 options,
// entry 2 rotation. Swapping entries would make data be laid out as the wrong struct.
inline constexpr const PackFieldDef* PACK_ANIM_ACTION_KINDS_V0[] = {
    PACK_ANIM_PLAY_ANIMATION_V0, PACK_ANIM_SET_OPTIONS_V0, PACK_ANIM_SET_ROTATION_V0};
// One reference field stands for two struct members, the kind and the data pointer. That is why
// actionKind has no field of its own and the file size is 4 + 4 = 8.
inline constexpr PackFieldDef PACK_ANIM_ACTION_V0[] = {
    PackFieldReference("actionData", PACK_ANIM_ACTION_KINDS_V0, ANIM_ACTION_KINDS),
    PackFieldEnd("PackAnimMachineActionV0", 8),
};
PACK_SCHEMA_CHECK(PackAnimMachineActionV0, PACK_ANIM_ACTION_V0);
// An array field likewise covers two members, the count and the pointer after it. The count must
// stay directly before its pointer in the struct, and it is not listed separately here.
inline constexpr PackFieldDef PACK_ANIM_ACTION_BLOCK_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "actions", PACK_ANIM_ACTION_V0),
    PackFieldEnd("PackAnimMachineActionBlockV0", 8),
};
PACK_SCHEMA_CHECK(PackAnimMachineActionBlockV0, PACK_ANIM_ACTION_BLOCK_V0);
inline constexpr PackFieldDef PACK_ANIM_ACTION_VARIANT_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "token"),
    PackFieldRef(PACK_FIELD_PTR, "actionBlock", PACK_ANIM_ACTION_BLOCK_V0),
    PackFieldEnd("PackAnimMachineActionVariantV0", 12),
};
PACK_SCHEMA_CHECK(PackAnimMachineActionVariantV0, PACK_ANIM_ACTION_VARIANT_V0);
inline constexpr PackFieldDef PACK_ANIM_ACTION_VARIANT_BLOCK_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "actionVariants", PACK_ANIM_ACTION_VARIANT_V0),
    PackFieldEnd("PackAnimMachineActionVariantBlockV0", 8),
};
PACK_SCHEMA_CHECK(PackAnimMachineActionVariantBlockV0, PACK_ANIM_ACTION_VARIANT_BLOCK_V0);
inline constexpr PackFieldDef PACK_ANIM_TRANSITION_VARIANT_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "token"),
    PackFieldRef(PACK_FIELD_PTR, "actionBlock", PACK_ANIM_ACTION_BLOCK_V0),
    PackFieldEnd("PackAnimMachineTransitionVariantV0", 12),
};
PACK_SCHEMA_CHECK(PackAnimMachineTransitionVariantV0, PACK_ANIM_TRANSITION_VARIANT_V0);
// Two strings and one pointer at 4 bytes each, plus one array at 8, make 20 bytes in the file. In
// memory the same members take 36.
inline constexpr PackFieldDef PACK_ANIM_TRANSITION_V0[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_WSTRING, "targetStateName"),
    PackFieldRef(PACK_FIELD_PTR, "actionBlock", PACK_ANIM_ACTION_BLOCK_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "variants", PACK_ANIM_TRANSITION_VARIANT_V0),
    PackFieldEnd("PackAnimMachineTransitionV0", 20),
};
PACK_SCHEMA_CHECK(PackAnimMachineTransitionV0, PACK_ANIM_TRANSITION_V0);
inline constexpr PackFieldDef PACK_ANIM_STATE_VARIANT_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "token"),
    PackFieldRef(PACK_FIELD_PTR, "actionBlock", PACK_ANIM_ACTION_BLOCK_V0),
    PackFieldRef(PACK_FIELD_PTR, "actionVariantBlock", PACK_ANIM_ACTION_VARIANT_BLOCK_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "transitions", PACK_ANIM_TRANSITION_V0),
    PackFieldEnd("PackAnimMachineStateVariantV0", 24),
};
PACK_SCHEMA_CHECK(PackAnimMachineStateVariantV0, PACK_ANIM_STATE_VARIANT_V0);
inline constexpr PackFieldDef PACK_ANIM_STATE_V0[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackFieldRef(PACK_FIELD_PTR, "actionBlock", PACK_ANIM_ACTION_BLOCK_V0),
    PackFieldRef(PACK_FIELD_PTR, "actionVariantBlock", PACK_ANIM_ACTION_VARIANT_BLOCK_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "transitions", PACK_ANIM_TRANSITION_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "variants", PACK_ANIM_STATE_VARIANT_V0),
    PackFieldEnd("PackAnimMachineStateV0", 28),
};
PACK_SCHEMA_CHECK(PackAnimMachineStateV0, PACK_ANIM_STATE_V0);
inline constexpr PackFieldDef PACK_ANIM_MACHINE_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "states", PACK_ANIM_STATE_V0),
    PackFieldEnd("PackAnimMachineV0", 8),
};
PACK_SCHEMA_CHECK(PackAnimMachineV0, PACK_ANIM_MACHINE_V0);
inline constexpr PackFieldDef PACK_ANIM_MODEL_V0[] = {
    PackField(PACK_FIELD_FILEREF, "modelFileId"),
    PackField(PACK_FIELD_WSTRING, "modelFileRaw"),
    PackField(PACK_FIELD_DWORD, "machineIndex"),
    PackFieldEnd("PackAnimModelV0", 12),
};
PACK_SCHEMA_CHECK(PackAnimModelV0, PACK_ANIM_MODEL_V0);
inline constexpr PackFieldDef PACK_ANIM_MACHINES_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "machines", PACK_ANIM_MACHINE_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "models", PACK_ANIM_MODEL_V0),
    PackFieldEnd("PackAnimMachinesV0", 16),
};
PACK_SCHEMA_CHECK(PackAnimMachinesV0, PACK_ANIM_MACHINES_V0);

inline constexpr PackFieldDef PACK_ANIM_CHARGE_STAGE_V0[] = {
    PackField(PACK_FIELD_WORD, "duration"),
    PackField(PACK_FIELD_BYTE, "endingChargeLevel"),
    PackFieldEnd("PackAnimSequenceChargeStageV0", 3),
};
PACK_SCHEMA_CHECK(PackAnimSequenceChargeStageV0, PACK_ANIM_CHARGE_STAGE_V0);
inline constexpr PackFieldDef PACK_ANIM_STEP_ACTION_V0[] = {
    PackField(PACK_FIELD_DWORD, "duration"),
    PackFieldEnd("PackAnimSequenceStepActionV0", 4),
};
PACK_SCHEMA_CHECK(PackAnimSequenceStepActionV0, PACK_ANIM_STEP_ACTION_V0);
inline constexpr PackFieldDef PACK_ANIM_STEP_MOVE_V0[] = {
    PackField(PACK_FIELD_DWORD, "duration"),
    PackField(PACK_FIELD_FLOAT4, "moveRotation"),
    PackField(PACK_FIELD_FLOAT4, "facingRotation"),
    PackField(PACK_FIELD_FLOAT2, "velocity"),
    PackFieldEnd("PackAnimSequenceStepMoveV0", 44),
};
PACK_SCHEMA_CHECK(PackAnimSequenceStepMoveV0, PACK_ANIM_STEP_MOVE_V0);
inline constexpr PackFieldDef PACK_ANIM_STEP_V0[] = {
    PackField(PACK_FIELD_BYTE, "type"),
    PackField(PACK_FIELD_FLOAT, "animationSpeed"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_PTR, "action", PACK_ANIM_STEP_ACTION_V0),
    PackFieldRef(PACK_FIELD_PTR, "move", PACK_ANIM_STEP_MOVE_V0),
    PackFieldEnd("PackAnimSequenceStepV0", 17),
};
PACK_SCHEMA_CHECK(PackAnimSequenceStepV0, PACK_ANIM_STEP_V0);
inline constexpr PackFieldDef PACK_ANIM_TRIGGER_V0[] = {
    PackField(PACK_FIELD_BYTE, "trigger"),
    PackField(PACK_FIELD_DWORD, "time"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldEnd("PackAnimSequenceTriggerV0", 9),
};
PACK_SCHEMA_CHECK(PackAnimSequenceTriggerV0, PACK_ANIM_TRIGGER_V0);
inline constexpr PackFieldDef PACK_ANIM_SEQUENCE_DATA_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "token"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT, "blendInTime"),
    PackField(PACK_FIELD_FLOAT, "blendOutTime"),
    PackFieldRef(PACK_FIELD_ARRAY, "chargeStages", PACK_ANIM_CHARGE_STAGE_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "steps", PACK_ANIM_STEP_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "triggers", PACK_ANIM_TRIGGER_V0),
    PackFieldEnd("PackAnimSequenceDataV0", 44),
};
PACK_SCHEMA_CHECK(PackAnimSequenceDataV0, PACK_ANIM_SEQUENCE_DATA_V0);
inline constexpr PackFieldDef PACK_ANIM_SEQUENCE_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "sequence"),
    PackFieldRef(PACK_FIELD_ARRAY, "animationData", PACK_ANIM_SEQUENCE_DATA_V0),
    PackFieldEnd("PackAnimSequenceV0", 16),
};
PACK_SCHEMA_CHECK(PackAnimSequenceV0, PACK_ANIM_SEQUENCE_V0);
inline constexpr PackFieldDef PACK_ANIM_SEQUENCES_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "sequences", PACK_ANIM_SEQUENCE_V0),
    PackFieldEnd("PackAnimSequencesV0", 8),
};
PACK_SCHEMA_CHECK(PackAnimSequencesV0, PACK_ANIM_SEQUENCES_V0);

// An array field needs an element schema even for plain tokens, so ANIM_SCHEMA_TOKEN serves as a
// struct with a single unnamed 8-byte field.
inline constexpr PackFieldDef PACK_ANIM_FALLBACK_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "sourceAnim"),
    PackFieldRef(PACK_FIELD_ARRAY, "targetAnims", ANIM_SCHEMA_TOKEN),
    PackFieldEnd("PackAnimFallbackV0", 16),
};
PACK_SCHEMA_CHECK(PackAnimFallbackV0, PACK_ANIM_FALLBACK_V0);
inline constexpr PackFieldDef PACK_ANIM_FALLBACKS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "fallbacks", PACK_ANIM_FALLBACK_V0),
    PackFieldEnd("PackAnimFallbacksV0", 8),
};
PACK_SCHEMA_CHECK(PackAnimFallbacksV0, PACK_ANIM_FALLBACKS_V0);

inline constexpr PackFieldDef PACK_ANIM_AIM_BONE_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "boneToken"),
    PackField(PACK_FIELD_FLOAT, "clampAngle"),
    PackField(PACK_FIELD_FLOAT, "weight"),
    PackField(PACK_FIELD_FLOAT, "smoothingWeight"),
    PackFieldEnd("PackAnimAimIKBoneV0", 20),
};
PACK_SCHEMA_CHECK(PackAnimAimIKBoneV0, PACK_ANIM_AIM_BONE_V0);
// File size adds up as four tokens at 8, four floats at 4, two arrays at 8 and one byte: 32 + 16 +
// 16 + 1 = 65.
inline constexpr PackFieldDef PACK_ANIM_AIM_CONFIG_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "name"),
    PackField(ANIM_PACK_FIELD_TOKEN, "boneEye"),
    PackField(ANIM_PACK_FIELD_TOKEN, "boneSight"),
    PackField(ANIM_PACK_FIELD_TOKEN, "endEffector"),
    PackField(PACK_FIELD_FLOAT, "frustumHAngle"),
    PackField(PACK_FIELD_FLOAT, "frustumVAngle"),
    PackField(PACK_FIELD_FLOAT, "frustumLength"),
    PackField(PACK_FIELD_FLOAT, "targetVelocityConstraint"),
    PackFieldRef(PACK_FIELD_ARRAY, "bones", PACK_ANIM_AIM_BONE_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "targets", ANIM_SCHEMA_TOKEN),
    PackField(PACK_FIELD_BYTE, "flags"),
    PackFieldEnd("PackAnimAimIKConfigV0", 65),
};
PACK_SCHEMA_CHECK(PackAnimAimIKConfigV0, PACK_ANIM_AIM_CONFIG_V0);
inline constexpr PackFieldDef PACK_ANIM_RAYCAST_TARGET_V0[] = {
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT3, "direction"),
    PackFieldEnd("PackAnimIKRaycastTargetV0", 16),
};
PACK_SCHEMA_CHECK(PackAnimIKRaycastTargetV0, PACK_ANIM_RAYCAST_TARGET_V0);
// File size adds up as 8 for the name, 12 for the weights, 8 for the two extension floats, 8 for
// the bone array, 4 for the pointer and 2 single bytes: 42.
inline constexpr PackFieldDef PACK_ANIM_IK_CHAIN_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "name"),
    PackField(PACK_FIELD_FLOAT3, "smoothWeight"),
    PackField(PACK_FIELD_FLOAT, "hyperExtensionStart"),
    PackField(PACK_FIELD_FLOAT, "hyperExtensionScale"),
    PackFieldRef(PACK_FIELD_ARRAY, "bones", ANIM_SCHEMA_TOKEN),
    PackFieldRef(PACK_FIELD_PTR, "targetRaycastInfo", PACK_ANIM_RAYCAST_TARGET_V0),
    PackField(PACK_FIELD_BYTE, "targetMode"),
    PackField(PACK_FIELD_BYTE, "chainType"),
    PackFieldEnd("PackAnimIKChainV0", 42),
};
PACK_SCHEMA_CHECK(PackAnimIKChainV0, PACK_ANIM_IK_CHAIN_V0);
inline constexpr PackFieldDef PACK_ANIM_IK_CHAIN_GROUP_V0[] = {
    PackField(ANIM_PACK_FIELD_TOKEN, "name"),
    PackFieldRef(PACK_FIELD_ARRAY, "chains", PACK_ANIM_IK_CHAIN_V0),
    PackFieldEnd("PackAnimIKChainGroupV0", 16),
};
PACK_SCHEMA_CHECK(PackAnimIKChainGroupV0, PACK_ANIM_IK_CHAIN_GROUP_V0);
inline constexpr PackFieldDef PACK_ANIM_CONFIG_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "aimIKConfigs", PACK_ANIM_AIM_CONFIG_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "chainGroups", PACK_ANIM_IK_CHAIN_GROUP_V0),
    PackFieldEnd("PackAnimConfigV0", 16),
};
PACK_SCHEMA_CHECK(PackAnimConfigV0, PACK_ANIM_CONFIG_V0);

// The version tables of the four chunks (one version each).
inline constexpr PackVersion ANIM_MACHINES_VERSIONS[] = {{PACK_ANIM_MACHINES_V0, nullptr, 0}};
// The 0 that closes an entry matches the version number the writer passes to WriteChunk for this
// chunk.
inline constexpr PackVersion ANIM_SEQUENCES_VERSIONS[] = {{PACK_ANIM_SEQUENCES_V0, nullptr, 0}};
inline constexpr PackVersion ANIM_FALLBACKS_VERSIONS[] = {{PACK_ANIM_FALLBACKS_V0, nullptr, 0}};
inline constexpr PackVersion ANIM_CONFIG_VERSIONS[] = {{PACK_ANIM_CONFIG_V0, nullptr, 0}};
// The 1 in every entry is the length of the version table beside it and is written by hand. Adding
// a version to a table means raising that number as well.
inline constexpr PackFilter ANIM_PACK_FILTERS[] = {
    {ANIM_CHUNK_MACHINES, 1, ANIM_MACHINES_VERSIONS},
    {ANIM_CHUNK_SEQUENCES, 1, ANIM_SEQUENCES_VERSIONS},
    {ANIM_CHUNK_FALLBACKS, 1, ANIM_FALLBACKS_VERSIONS},
    {ANIM_CHUNK_CONFIG, 1, ANIM_CONFIG_VERSIONS},
};
