#pragma once
// The cinematic's video as vl2-cinegen writes it: its file, how long the
// cinematic shows it, and the note of its sound track.

#include <cstdint>

constexpr uint32_t CINEGEN_VIDEO_FILE = 286873;
constexpr float CINEGEN_VIDEO_SECONDS = 2;
constexpr double CINEGEN_VIDEO_TONE_HZ = 330.0;
