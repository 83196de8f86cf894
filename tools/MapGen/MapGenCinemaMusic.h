#pragma once
// The music of vl2-cinegen's cinematic, which vl2-mapgen writes with the
// world's sounds: an audio script (its file id here, which the
// cinematic's music content names) that loops a steady 1100 Hz melody in the
// music category, and that melody's sound file. And the cinematic's sound
// event: the audio settings' script of that name, whose sound of the same
// name (a steady 2500 Hz tone of a second and a half) plays once when an
// event asks.

#include <cstdint>

constexpr uint32_t MAPGEN_CINEMA_MUSIC_SCRIPT_ID = 291309;
constexpr uint32_t MAPGEN_CINEMA_MUSIC_SOUND_ID = 291310;
constexpr double MAPGEN_CINEMA_MUSIC_HZ = 1100.0;

constexpr uint32_t MAPGEN_CINEMA_CHIME_SCRIPT_ID = 291311;
constexpr uint32_t MAPGEN_CINEMA_CHIME_SOUND_ID = 291312;
constexpr double MAPGEN_CINEMA_CHIME_HZ = 2500.0;
constexpr char MAPGEN_CINEMA_CHIME[] = "cinema_chime";
