#pragma once
// The music steps of vl2-charplay: the sound starts as the client's does
// (the audio engine on the null sink, the game's audio context, the band
// manager joined to the character client's instrument play), headless and
// on a clock of the script's own, so that every time it prints is the
// same on every run. The hero's notes go to the server as its requests;
// the notes the server relays for other players play on the audio thread
// at their stamps' distance; a band of two plays a sheet of music. Each
// band step and each note the audio thread sounds is printed with the
// sound's time ("music:" lines).
//
//   call music-start          the sound starts
//   call music-play N V       the hero plays note N at velocity V (0 ends it)
//   call music-band L M       players L (the leader) and M form a band over
//                             the script's sheet of two parts and start it
//   call music-wait MS        the sound runs MS milliseconds in 25 ms frames

#include <cstdint>
#include <string>
#include <vector>

// A music step; false when the name is not one (*ok: whether it held).
bool CharPlayMusicCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok);
// The sound stops (the run's end).
void CharPlayMusicStop();
