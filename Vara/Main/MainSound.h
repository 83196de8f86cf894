#pragma once
// The client's sound: the audio engine starts with SDL's output when there
// is a sound device, and plays into the null sink without one or with
// -nosound. Started and stopped on the client thread, which the engine
// takes as its game thread. The engine reads its settings from the content's
// audio settings file; the map's sounds reach it through the map's audio
// hooks, and the loaded map's audio module is advanced with the camera in
// the view's audio step.

#include <cstdint>

// The content's audio settings file (busses and categories).
constexpr uint32_t MAIN_SOUND_SETTINGS_FILE_ID = 286860;

// `line` prints the program's line saying where the sound goes.
void MainSoundStart(void (*line)(const char* text));
void MainSoundStop();
