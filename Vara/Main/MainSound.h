#pragma once
// The client's sound: the audio engine starts with SDL's output when there
// is a sound device, and plays into the null sink without one or with
// -nosound. Started and stopped on the client thread, which the engine
// takes as its game thread.

// `line` prints the program's line saying where the sound goes.
void MainSoundStart(void (*line)(const char* text));
void MainSoundStop();
