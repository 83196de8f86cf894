/*
 * Holds a pointer to the current decal manager and builds a decal's box from a world matrix.
 * DecalServicePlace writes position, half sizes and two axes into the arguments, which
 * DecalServiceAdd can then pass to the manager as a dynamic decal. The pointer is neither owned
 * nor locked.
 */
#include "Engine/Decal/DecalService.h"

#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Engine/Decal/DecalManager.h"

namespace {

CDecalManager* s_decalService = nullptr;

Coord3f Rotate(const Matrix43& m, const Coord3f& v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

Coord3f Cross(const Coord3f& a, const Coord3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v without its part along the unit axis n, normalised; false when nothing
// is left.
bool SquareTo(const Coord3f& v, const Coord3f& n, Coord3f* out) {
    // Subtracting the projection on n leaves the part square to it; n must have length 1 for this
    // to hold.
    const Coord3f r = v - n * MathDot(v, n);
    const float lengthSq = MathDot(r, r);
    if (!(lengthSq > 1e-12f))
        return false;
    *out = r * (1.0f / std::sqrt(lengthSq));
    return true;
}

}  // namespace

void DecalServiceSet(CDecalManager* manager) { s_decalService = manager; }

CDecalManager* DecalServiceGet() { return s_decalService; }

DecalId DecalServiceAdd(const DecalArgs& args, uint64_t owner) {
    if (!s_decalService)
        return DECAL_ID_INVALID;
    // The caller's arguments are const, so type and owner are overridden in a copy.
    DecalArgs owned = args;
    owned.type = DECAL_TYPE_DYNAMIC;
    owned.userValue = owner;
    return s_decalService->Create(owned, 0);
}

void DecalServicePlace(const Matrix43& world, const Coord3f& projection, const Coord3f& halfSize,
                       DecalArgs* args) {
    args->position = {world.m[0][3], world.m[1][3], world.m[2][3]};
    args->halfSize = halfSize;
    Coord3f down = Rotate(world, projection);
    float lengthSq = MathDot(down, down);
    // Written as a negated comparison so that a NaN length also takes the fallback.
    if (!(lengthSq > 1e-12f)) {
        down = Rotate(world, Coord3f{0, 0, 1});
        lengthSq = MathDot(down, down);
    }
    const Coord3f third = lengthSq > 1e-12f ? down * (-1.0f / std::sqrt(lengthSq)) : Coord3f{0, 0, -1};
    Coord3f first;
    // A unit vector cannot run along both x and y, so the last candidate succeeds whenever the
    // others fail.
    if (!SquareTo(Rotate(world, Coord3f{1, 0, 0}), third, &first) &&
        !SquareTo(Rotate(world, Coord3f{0, 1, 0}), third, &first) && !SquareTo(Coord3f{1, 0, 0}, third, &first))
        SquareTo(Coord3f{0, 1, 0}, third, &first);
    args->axis1 = first;
    // This order makes axis1 × axis2 equal third: with third +z and first +x, axis2 is +y.
    args->axis2 = Cross(third, first);
}
