#pragma once
// The scripts the content's two audio definitions name, which vl2-mapgen
// writes with the world's sounds: the world's global script, which the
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
