#pragma once
// The client's sound: the audio engine starts with SDL's output when there
// is a sound device, and plays into the null sink without one or with
// -nosound. Started and stopped on the client thread, which the engine
// takes as its game thread. The engine reads its settings from the content's
// audio settings file (whose scripts and music start with it); the map's
// sounds reach it through the map's audio hooks as the engine's scripts, on
// emitters of its own where they come from a place, and the loaded map's
// audio module is advanced in the view's audio step, heard from the world
// camera. The engine's rays for occlusion and reverb go through the map's
// collision layer (Vara/Audio/AuMapQuery.h). The program's lines say the music when
// it changes and, while SDL's output plays, where in its stream the map was
// heard from where.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

// The content's audio settings file (busses and categories), beside the
// map's ambience files; the common content's packs end at 286860.
constexpr uint32_t MAIN_SOUND_SETTINGS_FILE_ID = 286863;

// The window's state as the view reports it (View::VIEW_MUTE_*): an
// inactive or minimised window mutes unless the player lets the game play
// in the background; a locked desktop always does.
void MainSoundMute(uint32_t reason, bool on);
// The map loader has the map ready.
void MainSoundMapReady();
// The sound options take part in the local preferences ('audo') from the
// launch on, before the sound itself starts.
void MainSoundPrefsStart();
void MainSoundPrefsStop();

// `line` prints the program's line saying where the sound goes.
void MainSoundStart(void (*line)(const char* text));
void MainSoundStop();

// Where the map's sounds are heard from this frame: the world camera's eye,
// its unit facing and up, and as the listener's focus the controlled
// character where it stands (the camera's look-at while nobody is
// controlled), so the sounds follow the player's walk.
struct MainSoundListenerFrame {
    Coord3f eye;
    Coord3f direction;
    Coord3f up;
    Coord3f focus;
};
MainSoundListenerFrame MainSoundListener();
