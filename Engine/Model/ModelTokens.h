#pragma once
// Fixed tokens and constants of model content.

#include <cstdint>

#include "Services/Token/Token.h"

// ---- Links ------------------------------------------------------------------------
// The bone both sides name in a link that retargets the parent's pose.
inline constexpr uint64_t MODEL_LINK_ROOT_BONE = Token64("root").Bits();
// The tint a child returns to when a link that gave it the parent's tint ends.
inline constexpr uint32_t MODEL_LINK_DEFAULT_TINT = 0xFFFFFFFFu;
