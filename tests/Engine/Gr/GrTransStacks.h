#pragma once

// The three transform stacks by short names, for tests that name them on
// almost every line.

#include <cstdint>

#include "Engine/Gr/GrTrans.h"

inline constexpr uint32_t PROJ = GR_TRANSFORM_PROJECTION, VIEW = GR_TRANSFORM_VIEW, WORLD = GR_TRANSFORM_WORLD;
