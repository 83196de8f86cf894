#pragma once
// Fixed tokens and ids of the model module: bone names the module looks up
// by itself, property ids and reserved tokens.

#include <cstdint>

#include "Services/Token/Token.h"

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
