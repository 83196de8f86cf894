#pragma once
// The scripts the content's two audio definitions and its maps name, which
// vl2-mapgen writes with the world's sounds: the world's global script, which the
// client plays from each map's entry to the next load (it holds no sounds
// of its own: the front end's and the map's cues reach it), and the story
// scenes' script, the cinematic's chime script (its sound plays only when
// an event asks). Each plays under its handle.

#include <cstdint>

#include "tools/MapGen/MapGenCinemaMusic.h"

constexpr uint32_t MAPGEN_WORLD_AUDIO_SCRIPT_ID = 291322;
constexpr char MAPGEN_WORLD_AUDIO_HANDLE[] = "worldaudio";
constexpr uint32_t MAPGEN_STORY_AUDIO_SCRIPT_ID = MAPGEN_CINEMA_CHIME_SCRIPT_ID;
constexpr char MAPGEN_STORY_AUDIO_HANDLE[] = "storyaudio";
// Each map definition's own audio script: the same script file as the
// world's, under the map's handle (the map's scene cues reach it).
constexpr uint32_t MAPGEN_MAP_AUDIO_SCRIPT_ID = MAPGEN_WORLD_AUDIO_SCRIPT_ID;
constexpr char MAPGEN_MAP_AUDIO_HANDLE[] = "mapaudio";
