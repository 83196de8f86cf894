#pragma once
// The audio demo's shared pieces.

#include <vector>

// A 16-bit stereo 48 kHz WAV file, written through the platform file layer.
bool AuDemoWriteWav(const char* utf8Path, const std::vector<float>& stereo);
// The settings and bank demo: a snapshot change and a music cross-fade, to
// the device (play) or a WAV file. The device is started; returns the exit code.
int AuDemoBankRun(bool play, const char* outPath, double seconds);
