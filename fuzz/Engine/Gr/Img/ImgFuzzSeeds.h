#pragma once
// Seeds of the image targets: small files from the project's own DDS and
// TTEX writers (a block format with two levels, a pixel format with one).

#include <cstdint>
#include <vector>

#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "fuzz/FuzzSeeds.h"

struct ImgFuzzSample {
    uint32_t format;
    Coord2u dims;
    unsigned levels;
};

constexpr ImgFuzzSample IMG_FUZZ_SAMPLES[] = {{GR_FORMAT_DXT1, {8, 8}, 2}, {GR_FORMAT_ARGB_8888, {4, 4}, 1}};

// The levels of a sample, filled with a pattern.
inline std::vector<std::vector<uint8_t>> ImgFuzzLevels(const ImgFuzzSample& sample) {
    std::vector<std::vector<uint8_t>> levels;
    for (unsigned level = 0; level < sample.levels; ++level) {
        std::vector<uint8_t> bytes(ImgCalcFormatLevelSize(sample.format, sample.dims, level));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 37 + level * 11);
        levels.push_back(bytes);
    }
    return levels;
}

// The file of a sample in either form; empty when the writer refuses it.
inline FuzzBytes ImgFuzzFile(const ImgFuzzSample& sample, bool ttex) {
    const std::vector<std::vector<uint8_t>> levels = ImgFuzzLevels(sample);
    std::vector<const uint8_t*> pointers;
    for (const std::vector<uint8_t>& level : levels)
        pointers.push_back(level.data());
    TArray<uint8_t> out;
    const bool written = ttex ? ImgTtexWrite(pointers.data(), sample.format, sample.dims.x, sample.dims.y,
                                             sample.levels, &out, TARGET_PLATFORM_WIN32, 0)
                              : ImgDdsWrite(pointers.data(), sample.format, sample.dims.x, sample.dims.y,
                                            sample.levels, &out, TARGET_PLATFORM_WIN32, 0);
    return written ? FuzzBytes(out.Data(), out.Data() + out.Count()) : FuzzBytes();
}
