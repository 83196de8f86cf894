#pragma once
// Fixed tokens and keys of the model runtime: material-constant keys, tint
// names and the other values that content and peers agree on.

#include <cstdint>

// ---- Tints, fades and texture animation ----------------------------------------
// A tint with this name means "no tint": applying it restores the base tint.
constexpr uint64_t MODEL_TINT_DEFAULT = 0x0002CC22ull;
// The material-constant key under which a tint's four floats are set.
constexpr uint32_t MODEL_TINT_KEY = 0x30463360u;
// Fade tints of the level-of-detail cross-fade and of opacity, and the
// highlight tint.
constexpr uint64_t MODEL_TINT_FADE_A = 0x00000001481311ECull;
constexpr uint64_t MODEL_TINT_FADE_B = 0x0051C59061370654ull;
constexpr uint64_t MODEL_TINT_HIGHLIGHT = 0x00000000018011EDull;
// The blend between two flipbook frames: (du, dv, weight, -1).
constexpr uint32_t MODEL_FLIPBOOK_BLEND_KEY = 0xD05457F1u;
