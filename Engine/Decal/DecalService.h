#pragma once
// The decal service: the decal manager in force, through which code that
// does not own the map's decals places its own (the client's effects), and
// the box of such a decal from its placement. The play sets the manager of
// its loaded map and clears it before the manager goes. Client context
// thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Decal/Decal.h"

class CDecalManager;

// The shader constant a placed decal's projection vector goes under.
constexpr uint32_t DECAL_TOKEN_PROJECTION = 0x4A525044u;  // 'DPRJ'

void DecalServiceSet(CDecalManager* manager);
CDecalManager* DecalServiceGet();
// A dynamic decal owned by the key given (kept in args.userValue); the
// decal's id, DECAL_ID_INVALID while no manager is set.
DecalId DecalServiceAdd(const DecalArgs& args, uint64_t owner);

// A decal's box from its world transform: the position is the transform's
// translation; the projection direction (the transform's rotation of
// projection, +z when that is zero) runs into the ground, so the box's third
// axis points against it; the first axis is the transform's x axis (its y
// axis where x runs along the projection) made square to it. halfSize is
// the decal's three half extents.
void DecalServicePlace(const Matrix43& world, const Coord3f& projection, const Coord3f& halfSize,
                       DecalArgs* args);
