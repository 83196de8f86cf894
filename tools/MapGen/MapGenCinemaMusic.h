#pragma once
// The music of vl2-cinegen's cinematic, which vl2-mapgen writes with the
// world's sounds: an audio script (its file id here, which the
// cinematic's music content names) that loops a steady 1100 Hz melody in the
// music category, and that melody's sound file. And the cinematic's sound
// event: the audio settings' script of that name, whose sound of the same
// name (a steady 2500 Hz tone of a second and a half) plays once when an
// event asks. And the voice of the cinematic's title (the content's text
// names the voice-over line, DataGenCinematics.h): a voice bank holding
// that line (3.8 seconds of a steady 1450 Hz tone, about as long as the
// title shows), the bank index that lists it for every voice language, and
// the bank script whose voice-over metasound plays a line; the audio
// settings name the index and the script.

#include <cstdint>

constexpr uint32_t MAPGEN_CINEMA_MUSIC_SCRIPT_ID = 291309;
constexpr uint32_t MAPGEN_CINEMA_MUSIC_SOUND_ID = 291310;
constexpr double MAPGEN_CINEMA_MUSIC_HZ = 1100.0;

constexpr uint32_t MAPGEN_CINEMA_CHIME_SCRIPT_ID = 291311;
constexpr uint32_t MAPGEN_CINEMA_CHIME_SOUND_ID = 291312;
constexpr double MAPGEN_CINEMA_CHIME_HZ = 2500.0;
constexpr char MAPGEN_CINEMA_CHIME[] = "cinema_chime";

constexpr uint32_t MAPGEN_CINEMA_VOICE = 4220;
constexpr double MAPGEN_CINEMA_VOICE_HZ = 1450.0;
constexpr double MAPGEN_CINEMA_VOICE_SECONDS = 3.8;
constexpr uint32_t MAPGEN_VOICE_BANK_INDEX_ID = 291323;
constexpr uint32_t MAPGEN_VOICE_BANK_ID = 291324;
constexpr uint32_t MAPGEN_VOICE_BANK_SCRIPT_ID = 291325;
