#pragma once
// Fills an environment context from the map's 'env' chunk: the global
// environment, the local environments with their zone shapes, and the sky
// modes' textures. Directions of the chunk are in map space and turn into
// world space through the orientation's rotation.
//
// The chunk is outside data: counts that do not fit the chunk's own rules
// (cloud groups, night modifiers, zone and shape kinds, lens-flare
// textures, sky-mode sets, water constants) and bind targets that form a
// cycle refuse it with a log line; entries past what an environment holds
// are logged and left out.

#include "Core/Basics/MathTypes.h"

class EnvContext;
class EnvEnvironment;
class IPackFile;

// The whole import; false when the chunk is missing or refused. The
// environments made before a refusal stay in the context.
bool EnvImportData(EnvContext* context, IPackFile* pack, const Matrix43& orientation);

// Limits of what a particle field or lens flare may ask for.
inline constexpr unsigned ENV_PARTICLES_MAX = 16384;
