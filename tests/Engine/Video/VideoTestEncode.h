#pragma once
// Writes the test videos with FFmpeg's encoders: WebM with VP8 pictures
// (libvpx, an alpha plane as the format's side data when asked) and Vorbis
// sound. The picture is a pattern that tells frames apart: its luma at
// (x, y) of frame n is VideoTestLuma(x, y, n); the alpha plane, when
// there is one, is VideoTestAlpha(x, y). The sound is a sine tone.

#include <cstdint>
#include <string>

struct VideoTestClip {
    uint32_t width = 160;
    uint32_t height = 96;
    uint32_t frames = 24;
    uint32_t fps = 24;
    bool alpha = false;
    bool sound = true;
    double toneHz = 440.0;
    uint32_t keyInterval = 8;
    const char* container = "webm";  // or "ivf" (pictures only)
    bool moving = true;              // false: every frame is frame 0
};

inline uint8_t VideoTestLuma(uint32_t x, uint32_t y, uint32_t frame) {
    // A horizontal ramp that moves right by 4 pixels a frame, darkened in
    // the bottom half so that rows are told apart too.
    const uint32_t ramp = ((x + 4 * frame) * 4) & 0xFF;
    return static_cast<uint8_t>(y & 0x20 ? 16 + ramp * 3 / 4 : 16 + ramp * 7 / 8);
}

inline uint8_t VideoTestAlpha(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x + y) * 255 / 256 & 0xFF); }

// False with the reason when the file could not be written.
bool VideoTestEncode(const std::string& path, const VideoTestClip& clip, std::string* error);
