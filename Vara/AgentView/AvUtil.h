#pragma once
// The vector, matrix and quaternion helpers with which views build model
// transforms, the direction classes of the animation machine's directional
// states, the camera distance scale and the hand-over of a transform to a
// model.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Agent/AgPath.h"

class IAgent;

namespace AgentView {

class IAvModel;

// Sectors 0-7 run around the facing, 8 is straight down, 9-16 down by
// sector, 17 straight up, 18-25 up by sector; 26 is invalid.
constexpr uint32_t AV_DIRECTION_INVALID = 26;

bool AvUtilIsUnitVector(const Coord3f& v, float tolerance);
// The section number a transform is handed with: the low 24 bits of a
// section word whose two top bits are set, else 0.
// The squared distance of two points, sections aside.
inline float AvUtilDistanceSq(const SectionPoint& a, const SectionPoint& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

inline uint32_t AvUtilSectionNumber(uint32_t sectionWord) {
    return (sectionWord & 0xC0000000u) == 0xC0000000u ? sectionWord & 0xFFFFFFu : 0;
}
// Columns: side, -normalise(up x side), -up; translation the position.
void AvUtilMatrixFromUpSide(Matrix43* out, const Coord3f& position, const Coord3f& up, const Coord3f& side);
// Columns: side of the forward, -forward, normalise(forward x side).
void AvUtilMatrixFromForward(Matrix43* out, const Coord3f& position, const Coord3f& forward);
// The rotation of three Euler angles (about x, then y, then z) at the
// position; false when its rotation rows are not unit vectors (squared
// length more than 0.02 from 1), which non-finite angles give.
bool AvUtilMatrixFromAngles(Matrix43* out, const Coord3f& position, const Coord3f& angles);
void AvUtilForwardFromQuaternion(Coord3f* out, const Quaternion& q);
void AvUtilQuaternionFromForward(Quaternion* out, const Coord3f& forward);
// The horizontal side vector of a forward vector ((1, 0, 0) when vertical).
Coord3f AvUtilSideOfForward(const Coord3f& forward);
void AvUtilClassifyDirection(const Coord3f& facing, const Coord3f& direction, uint32_t* outSector,
                             uint32_t* outIndex);
// The agent's unit velocity while it moves, else (0, 0, 0).
void AvUtilGetMoveDirection(Coord3f* out, const IAgent* agent);
// 1.0 at 500 units from the camera or nearer, 1.75 at 1000 or farther.
float AvUtilCameraDistanceScale(const float point[3]);
void AvUtilFlattenNormalize(Coord2f* out, const Coord3f& v);
void AvUtilPerpendicular(Coord3f* out, const Coord3f& v);
// Scales the rotation by scale (unless 0 or 1) and hands the matrix to the
// model.
void AvUtilSetModelTransform(IAvModel* model, const Matrix43& matrix, uint32_t section, float scale);

}  // namespace AgentView
