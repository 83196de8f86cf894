#pragma once
// A view's surface: the rows the web process last drew, copied out of its
// shared-memory buffer. The buffer's sizes come from the web process, so the
// copy keeps to the buffer's own stride and height and to the view's size
// (a buffer drawn before a resize may be larger for a frame; none is ever
// copied larger than the view).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct TwWpeSurface {
    std::vector<uint8_t> pixels;
    unsigned width = 0, height = 0, stride = 0;
};

// Whether a buffer of these sizes can be copied at all: four bytes a texel
// in one of the two 32-bit formats, rows no shorter than their texels.
inline bool TwWpeBufferUsable(int64_t width, int64_t height, int64_t stride, bool knownFormat) {
    return knownFormat && width > 0 && height > 0 && stride >= width * 4;
}

// The surface's sizes for a usable buffer drawn for a view; the bytes its
// pixels need.
inline size_t TwWpeSurfaceFit(TwWpeSurface* surface, int64_t width, int64_t height, unsigned viewWidth,
                              unsigned viewHeight) {
    surface->width = static_cast<unsigned>(std::min<int64_t>(width, viewWidth));
    surface->height = static_cast<unsigned>(std::min<int64_t>(height, viewHeight));
    surface->stride = surface->width * 4;
    return static_cast<size_t>(surface->stride) * surface->height;
}

// Copies the fitted surface's rows out of the buffer (rows `stride` bytes
// apart); a buffer without alpha is made opaque.
inline void TwWpeCopyRows(TwWpeSurface* surface, const uint8_t* source, int64_t stride, bool opaque) {
    for (unsigned y = 0; y < surface->height; ++y) {
        uint8_t* row = surface->pixels.data() + static_cast<size_t>(y) * surface->stride;
        std::memcpy(row, source + static_cast<size_t>(y) * static_cast<size_t>(stride), surface->stride);
        if (opaque)
            for (unsigned x = 0; x < surface->width; ++x)
                row[x * 4 + 3] = 0xff;
    }
}
