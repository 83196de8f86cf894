#pragma once
// The process-wide section transformer. A position may belong to a section
// (a moving platform) and be given in its local frame: its section word has
// bit 31 (belongs to a section) and bit 30 (local to it) set, and the
// section id in bits 0 to 23. The collision layer installs the transformer
// that moves points, directions, rotations and poses between a platform's
// frame and the world (game units and axes); until then there is none and
// callers take local positions as they stand.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

constexpr uint32_t SECTION_WORD_BELONGS = 0x80000000u;
constexpr uint32_t SECTION_WORD_LOCAL = 0x40000000u;
constexpr uint32_t SECTION_WORD_ID_MASK = 0x00FFFFFFu;

// A position and a rotation (a unit quaternion) in game units and axes.
struct SectionPose {
    Coord3f position;
    Quaternion rotation;
};

// Each operation moves its input through the platform of the section word
// (to the world: only when both top bits are set; to the local frame: the
// section id), at the platform's current pose or interpolated for the frame
// being drawn. Without the platform the input comes back unchanged.
class ISectionTransformer {
public:
    virtual Coord3f PointToWorld(const Coord3f& point, uint32_t section, bool interpolated) = 0;
    virtual Quaternion RotationToWorld(const Quaternion& rotation, uint32_t section, bool interpolated) = 0;
    virtual SectionPose PoseToWorld(const SectionPose& pose, uint32_t section, bool interpolated) = 0;
    virtual Coord3f DirectionToWorld(const Coord3f& direction, uint32_t section, bool interpolated) = 0;
    virtual Coord3f PointToLocal(const Coord3f& point, uint32_t section) = 0;
    virtual Quaternion RotationToLocal(const Quaternion& rotation, uint32_t section, bool interpolated) = 0;
    virtual Coord3f DirectionToLocal(const Coord3f& direction, uint32_t section, bool interpolated) = 0;

protected:
    ~ISectionTransformer() = default;
};

// Null uninstalls.
void SetGlobalSectionTransformer(ISectionTransformer* transformer);
ISectionTransformer* GetGlobalSectionTransformer();
// Whether the section word names a point local to a section.
inline bool SectionWordIsLocal(uint32_t section) {
    return (section & (SECTION_WORD_BELONGS | SECTION_WORD_LOCAL)) == (SECTION_WORD_BELONGS | SECTION_WORD_LOCAL);
}
