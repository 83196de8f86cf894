#pragma once
// Positions on moving platforms (sections) and the transforms that carry
// them, in physics units and axes. A section word: bit 31 set = on a
// section, bit 30 set = local to it (not yet moved to the world), bits 0 to
// 23 = the section id. A platform's transforms carry id | 0xC0000000.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

constexpr uint32_t SECTION_FLAG_SECTION = 0x80000000u;
constexpr uint32_t SECTION_FLAG_LOCAL = 0x40000000u;
constexpr uint32_t SECTION_ID_MASK = 0x00FFFFFFu;

// The section id of a word, or −1 when the word names no section.
constexpr int SectionGetId(uint32_t word) {
    return (word & SECTION_FLAG_SECTION) ? static_cast<int>(word & SECTION_ID_MASK) : -1;
}

struct CoPoint {
    Coord3f v;
    uint32_t section;
    int GetSectionId() const { return SectionGetId(section); }
};

struct CoTransform {
    Quaternion rotation = {0, 0, 0, 1};
    Coord3f translation = {0, 0, 0};
    uint32_t section = 0;

    int GetSectionId() const { return SectionGetId(section); }
    // R · p + T; the point must be on this transform's section.
    Coord3f TransformPoint(const CoPoint& point) const;
    // In place; the point is then a world point of the section (bit 30 clear).
    void TransformPointInOut(CoPoint* point) const;
    // transform = this ⊗ transform; the result is a world transform.
    void ComposeInOut(CoTransform* transform) const;
    // R⁻¹ · (p − T), with this transform's section word.
    CoPoint InverseTransformPoint(const Coord3f& point) const;
    Coord3f Rotate(const Coord3f& v) const;
    Coord3f RotateInverse(const Coord3f& v) const;
};

// a ⊗ b and conj(a) ⊗ b.
Quaternion CoQuaternionMultiply(const Quaternion& a, const Quaternion& b);
Quaternion CoQuaternionMultiplyConjugate(const Quaternion& a, const Quaternion& b);
// Ry(ry) ⊗ Rx(rx) ⊗ Rz(−rz) about the physics axes.
Quaternion CoEulerToQuaternion(float rx, float ry, float rz);
// The angles back; at the poles the turn about the vertical goes to rz.
Coord3f CoQuaternionToEuler(const Quaternion& q);
// Game-unit poses (Euler angles, position) to physics transforms and back.
CoTransform CoPoseToTransform(const Coord3f& position, const Coord3f& euler);
void CoTransformToPose(const CoTransform& transform, Coord3f* position, Coord3f* euler);
