#pragma once
// The text ids the generated creation configuration titles its option
// groups and options with; the content server's text set names them.

#include <cstdint>

namespace DataGenAppearanceTexts {
constexpr uint32_t TEXT_BODY = 47720;
constexpr uint32_t TEXT_HEAD = 47721;
constexpr uint32_t TEXT_HEIGHT = 47722;
constexpr uint32_t TEXT_COLOURS = 47723;
constexpr uint32_t TEXT_FACE = 47724;
constexpr uint32_t TEXT_HAIR = 47725;
constexpr uint32_t TEXT_EYE_COLOR = 47726;
constexpr uint32_t TEXT_MARKINGS = 47727;
constexpr uint32_t TEXT_NOSE = 47728;
constexpr uint32_t TEXT_BROW = 47729;
constexpr uint32_t TEXT_HAIR_COLOR = 47730;
}  // namespace DataGenAppearanceTexts
