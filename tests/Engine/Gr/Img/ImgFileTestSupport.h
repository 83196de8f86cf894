#pragma once
// Pieces of the image file tests: sample files, the PNG suite's pixel
// lists, writing through the writer table and reading back through the
// decoding front, and the peer libraries' readers.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Engine/Gr/Img/ImgDecodeTestSupport.h"

inline std::vector<uint8_t> ImgReadSample(const std::string& name) {
    std::ifstream in(std::string(VL_IMG_SAMPLES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The numbers of a JSON array of integers.
inline std::vector<uint8_t> ImgReadJsonBytes(const std::string& name) {
    const std::vector<uint8_t> text = ImgReadSample(name);
    std::vector<uint8_t> out;
    int value = -1;
    for (uint8_t c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (value >= 0) {
            out.push_back(static_cast<uint8_t>(value));
            value = -1;
        }
    }
    return out;
}

// Level 0 of a decoded image as ARGB words.
inline std::vector<uint32_t> ImgToArgb(const ImgDecoded& decoded, unsigned level = 0) {
    uint32_t w = decoded.width, h = decoded.height;
    for (unsigned i = 0; i < level; ++i) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    std::vector<uint32_t> out(size_t{w} * h);
    uint8_t* d[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const uint8_t* s[1] = {decoded.Bits()[level]};
    ImgBltImage(d, GR_FORMAT_ARGB_8888, nullptr, s, decoded.format, nullptr, {w, h}, 1, 0, nullptr);
    return out;
}

// Pixels of one format from ARGB words (through the blits).
inline std::vector<uint8_t> ImgFromArgb(const std::vector<uint32_t>& argb, uint32_t format, Coord2u dims) {
    std::vector<uint8_t> out(ImgCalcFormatLevelSize(format, dims, 0));
    uint8_t* d[1] = {out.data()};
    const uint8_t* s[1] = {reinterpret_cast<const uint8_t*>(argb.data())};
    ImgBltImage(d, format, nullptr, s, GR_FORMAT_ARGB_8888, nullptr, dims, 1, 0, nullptr);
    return out;
}

// One level written by the writer of an extension; empty when it refused.
inline std::vector<uint8_t> ImgWriteFile(const char* extension, const std::vector<uint8_t>& level, uint32_t format,
                                         Coord2u dims) {
    const ImgFileWriter* writer = ImgFileFindWriter(extension);
    TArray<uint8_t> out;
    const uint8_t* levels[1] = {level.data()};
    if (!writer || !writer->write(levels, format, dims.x, dims.y, 1, &out, TARGET_PLATFORM_WIN32, 0))
        return {};
    return std::vector<uint8_t>(out.begin(), out.end());
}

// Peak signal to noise ratio over R, G, B.
inline double ImgPsnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (unsigned shift = 0; shift < 24; shift += 8) {
            const double d = static_cast<double>((a[i] >> shift) & 0xff) - ((b[i] >> shift) & 0xff);
            sum += d * d;
        }
    }
    const double mse = sum / (3.0 * a.size());
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// A smooth test image with an alpha ramp (ARGB words).
std::vector<uint32_t> ImgSmoothImage(Coord2u dims);

// stb_image's reading of a file as RGBA bytes; false when it refuses it.
bool ImgPeerStbLoad(const std::vector<uint8_t>& file, int* width, int* height, std::vector<uint8_t>* rgba);
