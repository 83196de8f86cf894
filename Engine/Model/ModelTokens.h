#pragma once
// Fixed tokens that model files, animations and the content tools share:
// property ids and the reserved bone tokens. Their values are data (files
// store them): never change one.

#include <cstdint>

#include "Services/Token/Token.h"

// ---- Animation properties ----------------------------------------------------------
// The ankle and knee-axis ids and the spine switch carry the tokens of the
// names their messages show; the others are this program's own names.
constexpr uint32_t MODEL_FOOT_IK_ANKLE_MAX = 4;  // the foot arrays hold four feet
constexpr uint64_t MODEL_PROP_FOOT_IK_ANKLE[MODEL_FOOT_IK_ANKLE_MAX] = {
    Token64("FOOTIKEE01").Bits(), Token64("FOOTIKEE02").Bits(), Token64("FOOTIKEE03").Bits(),
    Token64("FOOTIKEE04").Bits()};
constexpr uint64_t MODEL_PROP_FOOT_IK_KNEE_AXIS[MODEL_FOOT_IK_ANKLE_MAX] = {
    Token64("FOOTIKAX01").Bits(), Token64("FOOTIKAX02").Bits(), Token64("FOOTIKAX03").Bits(),
    Token64("FOOTIKAX04").Bits()};
constexpr uint64_t MODEL_PROP_TERRAIN_COUNTER_SPINE = Token64("IKSPINEC").Bits();
constexpr uint64_t MODEL_PROP_SPINE_BONE[3] = {Token64("IKSPINEB01").Bits(), Token64("IKSPINEB02").Bits(),
                                               Token64("IKSPINEB03").Bits()};
constexpr uint64_t MODEL_PROP_LOD_FLAG = Token64("LODFLAG").Bits();
constexpr uint64_t MODEL_PROP_ANIMATION_LOD_FACTOR = Token64("ANIMLODFACT").Bits();
constexpr uint64_t MODEL_PROP_FOOT_IK = Token64("FOOTIK").Bits();
constexpr uint64_t MODEL_PROP_IK_CHAIN_SET = Token64("IKCHAINSET").Bits();
constexpr uint64_t MODEL_PROP_IK_CHAINS_ENABLED = Token64("IKCHAINSON").Bits();
constexpr uint64_t MODEL_PROP_TERRAIN_ORIENT = Token64("TERRAINOR").Bits();
constexpr uint64_t MODEL_PROP_CLAMP1_ANGLE_B = Token64("TOCLAMPB01").Bits();
constexpr uint64_t MODEL_PROP_CLAMP1_ANGLE_A = Token64("TOCLAMPA01").Bits();
constexpr uint64_t MODEL_PROP_CLAMP2_ANGLES = Token64("TOCLAMP02").Bits();
constexpr uint64_t MODEL_PROP_LOD_NEAR = Token64("LODNEAR").Bits();
constexpr uint64_t MODEL_PROP_LOD_FAR = Token64("LODFAR").Bits();
// The ankles that foot IK uses when an animation switches it on and names none.
constexpr uint64_t MODEL_DEFAULT_ANKLE_TOKENS[2] = {Token64("LANKLE").Bits(), Token64("RANKLE").Bits()};

// ---- Inverse kinematics ---------------------------------------------------------
// The two root bones of foot IK: the hip reference and the bone whose rest
// height GetIKRootHeight reports.
constexpr uint64_t MODEL_IK_HIP_REFERENCE_BONE = Token64("root").Bits();
constexpr uint64_t MODEL_IK_ROOT_HEIGHT_BONE = Token64("head").Bits();
// The action offset that GetIKRootHeight prefers to the root bone's rest.
constexpr uint64_t MODEL_IK_ROOT_HEIGHT_OFFSET = Token64("headidle").Bits();
// The two look bones.
constexpr uint64_t MODEL_IK_LOOK_BONE_FIRST = Token64("eyel").Bits();
constexpr uint64_t MODEL_IK_LOOK_BONE_SECOND = Token64("eyer").Bits();
// Knee axes of FootIKSetKneeAxii, in the content tools' axis naming.
constexpr uint64_t MODEL_IK_KNEE_X_PLUS = Token64("xplus").Bits();
constexpr uint64_t MODEL_IK_KNEE_Y_PLUS = Token64("yplus").Bits();
constexpr uint64_t MODEL_IK_KNEE_Z_PLUS = Token64("zplus").Bits();
constexpr uint64_t MODEL_IK_KNEE_X_MINUS = Token64("xminus").Bits();
constexpr uint64_t MODEL_IK_KNEE_Y_MINUS = Token64("yminus").Bits();
constexpr uint64_t MODEL_IK_KNEE_Z_MINUS = Token64("zminus").Bits();
// The content tools store these tokens as numbers.
static_assert(MODEL_IK_HIP_REFERENCE_BONE == 0xA3DF2 && MODEL_IK_ROOT_HEIGHT_BONE == 0x204A8);
static_assert(MODEL_IK_ROOT_HEIGHT_OFFSET == 0x2B089204A8ull);
static_assert(MODEL_IK_LOOK_BONE_FIRST == 0x61725 && MODEL_IK_LOOK_BONE_SECOND == 0x91725);
static_assert(MODEL_IK_KNEE_X_PLUS == 0x13AB218 && MODEL_IK_KNEE_Z_MINUS == 0x275725BA);
// The debug head scale's bones (made from text when used).
constexpr const char* MODEL_HEAD_SCALE_HEAD_BONE = "head";
constexpr const char* MODEL_HEAD_SCALE_NECK_BONE = "neck01";

// ---- Tints, fades and texture animation ----------------------------------------
// A tint with this name means "no tint": applying it restores the base tint.
constexpr uint64_t MODEL_TINT_DEFAULT = 0x0002CC22ull;
// The material-constant key under which a tint's four floats are set.
constexpr uint32_t MODEL_TINT_KEY = 0x30463360u;
// Fade tints of the level-of-detail cross-fade and of opacity, and the
// highlight tint.
constexpr uint64_t MODEL_TINT_FADE_A = 0x00000001481311ECull;
constexpr uint64_t MODEL_TINT_FADE_B = 0x0051C59061370654ull;
constexpr uint64_t MODEL_TINT_HIGHLIGHT = 0x00000000018011EDull;
// The blend between two flipbook frames: (du, dv, weight, -1).
constexpr uint32_t MODEL_FLIPBOOK_BLEND_KEY = 0xD05457F1u;

// ---- Links ------------------------------------------------------------------------
// The bone both sides name in a link that retargets the parent's pose.
inline constexpr uint64_t MODEL_LINK_ROOT_BONE = Token64("root").Bits();
