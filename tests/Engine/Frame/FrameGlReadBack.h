#pragma once
// The back buffer of a GL golden test read back through the game's own
// GrDeviceReadPixels, as an RGB image with rows from the top.

#include <cstdint>
#include <vector>

#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Support/TestImage.h"

inline TestImage FrameGlReadBack(uint32_t width, uint32_t height) {
    std::vector<uint32_t> argb(width * height);
    const uint32_t size[2] = {width, height};
    GrDeviceReadPixels(GR_FORMAT_ARGB_8888, size, argb.data());
    TestImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    for (const uint32_t pixel : argb) {
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 16));
        image.rgb.push_back(static_cast<uint8_t>(pixel >> 8));
        image.rgb.push_back(static_cast<uint8_t>(pixel));
    }
    return image;
}
