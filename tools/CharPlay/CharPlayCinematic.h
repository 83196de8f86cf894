#pragma once
// The cinematic steps of vl2-charplay: the cinematic context in play over
// scenes of the engine cinema made in memory, with a host that prints
// ("cinematic:" lines) what the rest of the client would be told: the
// cinematic views, the audio snapshots, the listeners' notifications, a
// dialogue scene's mood music, chat lines and voices, and when each of its
// lines begins and finishes on the steps' own clock. The content holds two
// cinematics (31 and 32, a second long each) and dialogue scene 27, whose
// guide is Ilse for a Grovak star (race 1) and Bram for any other.

#include <cstdint>
#include <string>
#include <vector>

// Before the client context starts: the cinematic context's slot, host
// and messages.
void CharPlayCinematicStartup();
// A cinematic step; false when the name is not one (*ok: whether it held).
bool CharPlayCinematicCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// On the client context, before the world leaves.
void CharPlayCinematicStop();
