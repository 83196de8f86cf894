#pragma once
// Seeds of the image targets: small files from the project's own writers
// (DDS and TTEX: a block format with two levels, a pixel format with one;
// the common formats: see ImgFuzzAddWritten).

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFile.h"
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

// One picture for a common-format writer: its format, dims and levels, and
// whether its bytes come in runs (which the run-length coders shorten) or
// as noise (which they leave raw).
struct ImgFuzzPicture {
    uint32_t format;
    Coord2u dims;
    unsigned levels;
    bool runs;
};

// Adds the file the writer makes of each picture; a picture the writer
// refuses adds nothing. The seeds are whole files, as the reader targets
// take them; one that the format's reader does not recognise is said on
// stderr (a seed that stops at the first check reaches nothing).
inline void ImgFuzzAddWritten(CFuzzSeeds& seeds, const ImgFileReader& reader, ImgFileWriteProc write,
                              std::initializer_list<ImgFuzzPicture> pictures) {
    for (const ImgFuzzPicture& picture : pictures) {
        std::vector<std::vector<uint8_t>> levels;
        std::vector<const uint8_t*> pointers;
        for (unsigned level = 0; level < picture.levels; ++level) {
            std::vector<uint8_t> bytes(ImgCalcFormatLevelSize(picture.format, picture.dims, level));
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = picture.runs ? static_cast<uint8_t>((i / 24) * 53 + level * 29)
                                        : static_cast<uint8_t>(i * 37 + (i >> 3) * 11 + level * 7);
            levels.push_back(std::move(bytes));
        }
        for (const std::vector<uint8_t>& level : levels)
            pointers.push_back(level.data());
        TArray<uint8_t> out;
        if (write(pointers.data(), picture.format, picture.dims.x, picture.dims.y, picture.levels, &out,
                  TARGET_PLATFORM_WIN32, 0)) {
            uint32_t format = GR_FORMATS, width = 0, height = 0, count = 0;
            if (!reader.recognise(out.Data(), out.Count(), &format, &width, &height, &count))
                std::fprintf(stderr, "seed of format %u, %u by %u: not recognised\n", picture.format,
                             picture.dims.x, picture.dims.y);
            seeds.Add(FuzzBytes(out.Data(), out.Data() + out.Count()));
        }
    }
}

// A hostile form of a picture's file: the writer's file, then `patch`
// rewrites its header to claim a huge image and the body is cut to `keep`
// bytes (0 keeps it whole). Such a file must be refused at its header, at
// the cost of its own few bytes.
template <class Patch>
inline void ImgFuzzAddClaim(CFuzzSeeds& seeds, ImgFileWriteProc write, const ImgFuzzPicture& picture, size_t keep,
                            Patch patch) {
    std::vector<uint8_t> level(ImgCalcFormatLevelSize(picture.format, picture.dims, 0), 0x5a);
    const uint8_t* pointers[1] = {level.data()};
    TArray<uint8_t> out;
    if (!write(pointers, picture.format, picture.dims.x, picture.dims.y, 1, &out, TARGET_PLATFORM_WIN32, 0))
        return;
    FuzzBytes file(out.Data(), out.Data() + out.Count());
    patch(file.data(), file.size());
    if (keep && keep < file.size())
        file.resize(keep);
    seeds.Add(file);
}

// CRC-32 (the one of PNG chunks and zlib), for seeds whose header is
// rewritten.
inline uint32_t ImgFuzzCrc32(const uint8_t* bytes, size_t count) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}
