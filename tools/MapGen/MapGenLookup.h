#pragma once
// vl2-mapgen's colour look-up image of the environment's effects: 16 x 16 x
// 16 colours in a 256 x 16 ARGB 8888 image (one level), entry i at texel
// (i % 256, i / 256) holding the graded colour of the grid colour whose
// blue, green and red indices are i >> 8, (i >> 4) & 15 and i & 15: a warm
// grade (red lifted, blue lowered) that a blend with the identity shows.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/MapGen/MapGenArt.h"

constexpr uint32_t MAPGEN_ART_LOOKUP_ID = 291077;
constexpr uint32_t MAPGEN_LOOKUP_WIDTH = 256, MAPGEN_LOOKUP_HEIGHT = 16;

// The graded colour of grid entry i, 0xAARRGGBB.
inline uint32_t MapGenLookupTexel(uint32_t i) {
    const uint32_t b = (i >> 8) * 255 / 15, g = (i >> 4 & 15) * 255 / 15, r = (i & 15) * 255 / 15;
    const uint32_t warmR = std::min<uint32_t>(255, r * 9 / 8 + 12), warmB = b * 7 / 8;
    return 0xFF000000u | warmR << 16 | g << 8 | warmB;
}

inline bool MapGenWriteLookup(const std::string& dir) {
    ImgStartup();
    ImgBits bits = ImgMemAlloc(GR_FORMAT_ARGB_8888, {MAPGEN_LOOKUP_WIDTH, MAPGEN_LOOKUP_HEIGHT}, 1,
                               MemCategoryGetMapTex());
    if (!bits)
        return false;
    auto* texels = reinterpret_cast<uint32_t*>(bits[0]);
    for (uint32_t i = 0; i < MAPGEN_LOOKUP_WIDTH * MAPGEN_LOOKUP_HEIGHT; ++i)
        texels[i] = MapGenLookupTexel(i);
    TArray<uint8_t> file;
    const bool ok = ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, MAPGEN_LOOKUP_WIDTH, MAPGEN_LOOKUP_HEIGHT, 1, &file,
                                TARGET_PLATFORM_WIN32, IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE);
    ImgMemFree(bits);
    return ok && MapGenWriteContent(dir, MAPGEN_ART_LOOKUP_ID, file);
}
