/*
 * Turns directions, angles and quaternions into model transforms and sorts a direction into the
 * classes around a facing. Matrices hold their axes in columns 0 to 2 and the position in column
 * 3, and an unrotated model faces along -y; the matrix and quaternion functions share this
 * convention and must change together. Directions are expected as unit vectors, which several
 * functions use to skip a square root. Lengths near zero are caught before a division and give a
 * fixed result.
 */
#include "Vara/AgentView/AvUtil.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Agent/AgChar.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvModelPort.h"

namespace AgentView {

namespace {

// Sectors are 45 degrees wide and centred on their directions, so their edges lie at 22.5, 67.5,
// 112.5 and 157.5 degrees; the last two have the negated cosines of the first two.
constexpr float COS_22_5 = 0.92388f;
constexpr float COS_67_5 = 0.382683f;

// The order of the arguments matters: swapping them flips the sign and would mirror the matrices
// built from the result.
Coord3f Cross(const Coord3f& a, const Coord3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Coord3f& a, const Coord3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A zero vector comes back as zero instead of being divided by its length.
Coord3f Normalised(const Coord3f& v) {
    const float length = std::sqrt(Dot(v, v));
    if (length <= 0.0f)
        return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

void SetColumns(Matrix43* out, const Coord3f& c0, const Coord3f& c1, const Coord3f& c2, const Coord3f& position) {
    const Coord3f* columns[3] = {&c0, &c1, &c2};
    for (int c = 0; c < 3; ++c) {
        out->m[0][c] = columns[c]->x;
        out->m[1][c] = columns[c]->y;
        out->m[2][c] = columns[c]->z;
    }
    out->m[0][3] = position.x;
    out->m[1][3] = position.y;
    out->m[2][3] = position.z;
}

// The three axes that the perpendicular picks from.
const Coord3f* PerpendicularAxes() {
    static const Coord3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    return axes;
}

}  // namespace

// The tolerance applies to the squared length, which saves the root: 0.01 accepts lengths from
// about 0.995 to 1.005. A NaN component gives false.
bool AvUtilIsUnitVector(const Coord3f& v, float tolerance) { return std::fabs(Dot(v, v) - 1.0f) <= tolerance; }

void AvUtilMatrixFromUpSide(Matrix43* out, const Coord3f& position, const Coord3f& up, const Coord3f& side) {
    ASSERT(AvUtilIsUnitVector(up, 0.01f));
    ASSERT(AvUtilIsUnitVector(side, 0.01f));
    // Up (0, 0, -1) and side (1, 0, 0) give forward (0, -1, 0), and the columns then form the
    // identity. Parallel inputs have no cross product and leave the middle column zero.
    const Coord3f forward = Normalised(Cross(up, side));
    SetColumns(out, side, {-forward.x, -forward.y, -forward.z}, {-up.x, -up.y, -up.z}, position);
}

Coord3f AvUtilSideOfForward(const Coord3f& forward) {
    // This is the horizontal part of the forward turned by 90 degrees: forward (0, -1, 0) gives
    // side (1, 0, 0).
    Coord3f side{-forward.y, forward.x, 0.0f};
    const float lengthSq = side.x * side.x + side.y * side.y;
    // Below a horizontal length of 0.01 the heading is mostly rounding noise, so a fixed side is
    // used.
    if (lengthSq <= 1e-4f)
        return {1, 0, 0};
    // A level unit forward already gives a unit side, so no root is needed. A forward that is not
    // of unit length would come back unnormalised here.
    if (forward.z == 0.0f)
        return side;
    side = Normalised(side);
    if (side.x == 0.0f && side.y == 0.0f)
        return {1, 0, 0};
    return side;
}

void AvUtilMatrixFromForward(Matrix43* out, const Coord3f& position, const Coord3f& forward) {
    ASSERT(AvUtilIsUnitVector(forward, 0.01f));
    const Coord3f side = AvUtilSideOfForward(forward);
    SetColumns(out, side, {-forward.x, -forward.y, -forward.z}, Normalised(Cross(forward, side)), position);
}

// The matrix is written in full even when the result is false, so the caller has to check the
// result before using it.
bool AvUtilMatrixFromAngles(Matrix43* out, const Coord3f& position, const Coord3f& angles) {
    const float sx = std::sin(angles.x), cx = std::cos(angles.x);
    const float sy = std::sin(angles.y), cy = std::cos(angles.y);
    const float sz = std::sin(angles.z), cz = std::cos(angles.z);
    // Rz * Ry * Rx.
    const float r[3][3] = {
        {cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
        {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx},
        {-sy, cy * sx, cy * cx},
    };
    bool unit = true;
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c)
            out->m[row][c] = r[row][c];
        const float lengthSq = r[row][0] * r[row][0] + r[row][1] * r[row][1] + r[row][2] * r[row][2];
        // Written as "within the limit" so that NaN, which the sine of an infinite angle gives,
        // fails the comparison and clears unit.
        unit = unit && std::fabs(lengthSq - 1.0f) <= 0.02f;
    }
    out->m[0][3] = position.x;
    out->m[1][3] = position.y;
    out->m[2][3] = position.z;
    return unit;
}

// This is the negated second column of the quaternion's rotation matrix, the axis
// AvUtilMatrixFromForward fills with -forward. It holds for unit quaternions; the identity gives
// (0, -1, 0).
void AvUtilForwardFromQuaternion(Coord3f* out, const Quaternion& q) {
    out->x = -(2 * q.x * q.y - 2 * q.z * q.w);
    out->y = -(1 - 2 * q.x * q.x - 2 * q.z * q.z);
    out->z = -(2 * q.y * q.z + 2 * q.x * q.w);
}

// Goes through the matrix and divides by a component that is not near zero: w when the trace is
// positive, otherwise the one belonging to the largest diagonal entry. A single formula would lose
// precision near half turns.
void AvUtilQuaternionFromForward(Quaternion* out, const Coord3f& forward) {
    ASSERT(AvUtilIsUnitVector(forward, 0.01f));
    Matrix43 m;
    AvUtilMatrixFromForward(&m, {0, 0, 0}, forward);
    // The floor keeps rounding from producing the root of a negative number, and s from reaching
    // zero as a divisor.
    auto root = [](float value) { return std::sqrt(value < 1e-8f ? 1e-8f : value); };
    const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    if (trace > 0.0f) {
        const float s = root(trace + 1.0f) * 2.0f;
        out->w = 0.25f * s;
        out->x = (m.m[2][1] - m.m[1][2]) / s;
        out->y = (m.m[0][2] - m.m[2][0]) / s;
        out->z = (m.m[1][0] - m.m[0][1]) / s;
    } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
        const float s = root(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;
        out->w = (m.m[2][1] - m.m[1][2]) / s;
        out->x = 0.25f * s;
        out->y = (m.m[0][1] + m.m[1][0]) / s;
        out->z = (m.m[0][2] + m.m[2][0]) / s;
    } else if (m.m[1][1] > m.m[2][2]) {
        const float s = root(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;
        out->w = (m.m[0][2] - m.m[2][0]) / s;
        out->x = (m.m[0][1] + m.m[1][0]) / s;
        out->y = 0.25f * s;
        out->z = (m.m[1][2] + m.m[2][1]) / s;
    } else {
        // Forward (0, 1, 0) comes here: the diagonal is -1, -1, 1 and the trace -1, so s is 4 and
        // the result is z = 1, w = 0, a half turn about z.
        const float s = root(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;
        out->w = (m.m[1][0] - m.m[0][1]) / s;
        out->x = (m.m[0][2] + m.m[2][0]) / s;
        out->y = (m.m[1][2] + m.m[2][1]) / s;
        out->z = 0.25f * s;
    }
}

// Drops z and rescales the rest, so (0.6, 0, 0.8) gives (1, 0). A nearly vertical vector gives (0,
// 0), which callers must expect. With z exactly 0 the input is passed through and keeps its
// length.
void AvUtilFlattenNormalize(Coord2f* out, const Coord3f& v) {
    const float lengthSq = v.x * v.x + v.y * v.y;
    if (lengthSq <= 1e-4f) {
        *out = {0, 0};
        return;
    }
    if (v.z == 0.0f) {
        *out = {v.x, v.y};
        return;
    }
    const float length = std::sqrt(lengthSq);
    *out = {v.x / length, v.y / length};
}

void AvUtilClassifyDirection(const Coord3f& facing, const Coord3f& direction, uint32_t* outSector,
                             uint32_t* outIndex) {
    // The tolerance is very tight, so both vectors should be freshly normalised. The zero vector
    // that AvUtilGetMoveDirection gives for an agent at rest ends up here as invalid.
    if (!AvUtilIsUnitVector(facing, 0.000002f) || !AvUtilIsUnitVector(direction, 0.000002f)) {
        *outSector = *outIndex = AV_DIRECTION_INVALID;
        return;
    }
    // This compares the full 3D angle before any vertical class is looked at, so facing up and
    // moving up counts as straight ahead, index 0.
    if (Dot(facing, direction) > COS_22_5) {
        *outSector = *outIndex = 0;
        return;
    }
    // The world's z axis points down: up is -z.
    const float vertical = -direction.z;
    // The vertical part is the sine of the elevation: above 67.5 degrees is straight up, from 22.5
    // to 67.5 is up with a sector, and the same holds downwards.
    const bool straightUp = vertical > COS_22_5;
    const bool straightDown = vertical < -COS_22_5;
    const bool upward = !straightUp && vertical > COS_67_5;
    const bool downward = !straightDown && vertical < -COS_67_5;
    Coord2f f, d;
    AvUtilFlattenNormalize(&f, facing);
    AvUtilFlattenNormalize(&d, direction);
    // If either vector has no heading, no sector can be told, and the index keeps only 17 for
    // upward directions and 8 for the rest.
    if (f.x * f.x + f.y * f.y <= 1e-12f || d.x * d.x + d.y * d.y <= 1e-12f) {
        *outSector = AV_DIRECTION_INVALID;
        *outIndex = (straightUp || upward) ? 17 : 8;
        return;
    }
    // r is the cosine of the horizontal angle and side the sign of the 2D cross product. Facing
    // (1, 0), direction (0, 1) gives r = 0 and side true, so sector 2; direction (0, -1) gives
    // sector 6.
    const float r = f.x * d.x + f.y * d.y;
    const bool side = d.y * f.x - d.x * f.y >= 0.0f;
    uint32_t sector;
    if (r > COS_22_5)
        sector = 0;
    else if (r < -COS_22_5)
        sector = 4;
    else if (r > COS_67_5)
        sector = side ? 1 : 7;
    else if (r > -COS_67_5)
        sector = side ? 2 : 6;
    else
        sector = side ? 3 : 5;
    *outSector = sector;
    // The vertical class shifts the sector into its own range: sector 2 becomes 20 going up and 11
    // going down. The straight classes drop the sector from the index, though outSector still
    // carries it.
    if (straightUp)
        *outIndex = 17;
    else if (upward)
        *outIndex = sector + 18;
    else if (straightDown)
        *outIndex = 8;
    else if (downward)
        *outIndex = sector + 9;
    else
        *outIndex = sector;
}

void AvUtilGetMoveDirection(Coord3f* out, const IAgent* agent) {
    *out = {0, 0, 0};
    if (!agent)
        return;
    const CAgent* core = agent->GetCore();
    const CAgentChar* character = core ? const_cast<CAgent*>(core)->AsChar() : nullptr;
    // A character in a standing state counts as not moving whatever its velocity says. Agents that
    // are not characters are judged by velocity alone, with a speed limit of 0.01.
    if (character && IsStandingState(character->GetMovementState()))
        return;
    float velocity[3];
    agent->GetVelocity(velocity);
    const Coord3f v{velocity[0], velocity[1], velocity[2]};
    if (Dot(v, v) > 1e-4f)
        *out = Normalised(v);
}

float AvUtilCameraDistanceScale(const float point[3]) {
    float camera[3];
    AvGetCameraPoint(camera);
    const float dx = point[0] - camera[0], dy = point[1] - camera[1], dz = point[2] - camera[2];
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Clamping first keeps the result between 1.0 and 1.75; a distance of 750 gives 250 / 500 *
    // 0.75 + 1 = 1.375.
    d = d < 500.0f ? 500.0f : (d > 1000.0f ? 1000.0f : d);
    return (d - 500.0f) / 500.0f * 0.75f + 1.0f;
}

void AvUtilPerpendicular(Coord3f* out, const Coord3f& v) {
    const Coord3f* axes = PerpendicularAxes();
    const float ax = std::fabs(v.x), ay = std::fabs(v.y);
    const bool useX = ax <= ay;
    const float smaller = useX ? ax : ay;
    // Picks the axis along which v is smallest, so that the two are far from parallel and the
    // cross product is well defined. For (0, 0, 1) that is the x axis, and the result is (0, 1,
    // 0).
    const Coord3f& axis = smaller > std::fabs(v.z) ? axes[2] : axes[useX ? 0 : 1];
    const Coord3f c = Cross(v, axis);
    // Given that choice of axis, only a v of almost no length gets here.
    if (Dot(c, c) < 1e-12f) {
        *out = {0, 0, 0};
        return;
    }
    *out = Normalised(c);
}

void AvUtilSetModelTransform(IAvModel* model, const Matrix43& matrix, uint32_t section, float scale) {
    // Works on a copy so the caller's matrix stays unscaled. The loop leaves out column 3, because
    // scaling it would move the model.
    Matrix43 m = matrix;
    if (scale > 0.0f && scale != 1.0f)
        for (auto& row : m.m)
            for (int c = 0; c < 3; ++c)
                row[c] *= scale;
    model->SetTransform(m, section);
}

}  // namespace AgentView
