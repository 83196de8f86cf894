#pragma once
// Interleaved float frames as an Ogg Vorbis stream, variable bit rate at the
// quality given, on the Ogg stream serial given. Empty when the encoder
// refuses the channels, rate or quality.

#include <cstdint>
#include <vector>

namespace AuTest {

std::vector<uint8_t> EncodeVorbis(const std::vector<float>& pcm, unsigned channels, unsigned rate, float quality = 0.6f,
                                  int serial = 1234);

}  // namespace AuTest
