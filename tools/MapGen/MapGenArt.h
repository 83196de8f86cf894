#pragma once
// vl2-mapgen's generated art, the common part: value noise from a seed
// (fractal sums of smoothly blended lattice values), textures with their
// whole mip chain (each level the box average of the one above) written as
// DDS files in ARGB 8888 or DXT1/DXT5 through the image library, and the
// content files named by their file ids (DIR/content/<id>, which
// vl2-content-server serves as the client's archive knows them).
//
// The world art's file ids: 291000 to 291199 (see MapGenTerrainArt.h and
// MapGenPropArt.h; the cube-map probes' images from 291100); the skills' and
// items' icons 291240 to 291243 (tools/ContentServer/ContentSet.h).

// The map decals' scorch mark.
constexpr uint32_t MAPGEN_ART_SCORCH_ID = 291076;
// The streamed twin map's block file (its terrain heights); the blocks east
// of it (empty ground along the road) are the files after it.
constexpr uint32_t MAPGEN_BLOCK_FILE_ID = 291400;
// The streamed twin's block row, west to east: the map's own square in the
// first, the road east through the next.
constexpr uint32_t MAPGEN_STREAM_BLOCKS = 6;

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Services/File3/FileId.h"

// A file id's name as the client's archive reads it (as map and model
// files name the files they use).
struct MapGenArtName {
    explicit MapGenArtName(uint32_t fileId) { FileConvertIdToPath(fileId, 0, text); }
    char16_t text[FILE_ID_PATH_CHARS];
};

// Value noise in [0, 1] over a lattice of period `period` cells (it tiles
// over that many cells), seeded.
class CMapGenNoise {
public:
    explicit CMapGenNoise(uint32_t seed) : m_seed(seed) {}
    float Lattice(int x, int y, int period) const {
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
        uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ m_seed * 0xCB1AB31Fu;
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
    }
    // At (u, v) in cells of the lattice.
    float Value(float u, float v, int period) const {
        const float fu = std::floor(u), fv = std::floor(v);
        const int x = static_cast<int>(fu), y = static_cast<int>(fv);
        const float tx = Smooth(u - fu), ty = Smooth(v - fv);
        const float a = Lattice(x, y, period), b = Lattice(x + 1, y, period);
        const float c = Lattice(x, y + 1, period), d = Lattice(x + 1, y + 1, period);
        return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
    }
    // A fractal sum of `octaves` octaves over the unit square, tiling, the
    // first of `cells` cells a side.
    float Fractal(float u, float v, int cells, int octaves) const {
        float sum = 0, weight = 0, amplitude = 1;
        for (int o = 0; o < octaves; ++o, cells *= 2, amplitude *= 0.5f) {
            sum += amplitude * Value(u * static_cast<float>(cells), v * static_cast<float>(cells), cells);
            weight += amplitude;
        }
        return sum / weight;
    }

private:
    static float Smooth(float t) { return t * t * (3 - 2 * t); }
    uint32_t m_seed;
};

inline uint32_t MapGenArgb(float r, float g, float b, float a = 1.0f) {
    const auto byte = [](float v) { return static_cast<uint32_t>(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f + 0.5f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The texel at (x, y) of level 0, 0xAARRGGBB.
using MapGenTexelFn = std::function<uint32_t(uint32_t x, uint32_t y)>;

// The levels of a side x side texture in `format`, as 0xAARRGGBB texels:
// level 0 from the function, each level after it the box average of the
// one above, down to 1 x 1 (ARGB 8888) or to the last 4 x 4 level (DXT).
inline std::vector<std::vector<uint32_t>> MapGenTextureLevels(uint32_t side, uint32_t format,
                                                              const MapGenTexelFn& texel) {
    const uint32_t smallest = format == GR_FORMAT_ARGB_8888 ? 1 : 4;
    unsigned levels = 1;
    while ((side >> levels) >= smallest && levels < 16)
        ++levels;
    std::vector<std::vector<uint32_t>> argb(levels);
    argb[0].resize(size_t{side} * side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            argb[0][y * side + x] = texel(x, y);
    for (unsigned l = 1; l < levels; ++l) {
        const uint32_t s = side >> l, up = side >> (l - 1);
        argb[l].resize(size_t{s} * s);
        for (uint32_t y = 0; y < s; ++y)
            for (uint32_t x = 0; x < s; ++x) {
                uint32_t sum[4] = {};
                for (uint32_t k = 0; k < 4; ++k) {
                    const uint32_t t = argb[l - 1][(2 * y + k / 2) * up + 2 * x + k % 2];
                    for (uint32_t c = 0; c < 4; ++c)
                        sum[c] += t >> (8 * c) & 0xFF;
                }
                uint32_t out = 0;
                for (uint32_t c = 0; c < 4; ++c)
                    out |= ((sum[c] + 2) / 4) << (8 * c);
                argb[l][y * s + x] = out;
            }
    }
    return argb;
}

// The 16 texels of block (bx, by) of a level `s` texels wide, the edge
// texels repeated past a level smaller than a block.
inline void MapGenBlockTexels(const std::vector<uint32_t>& level, uint32_t s, uint32_t bx, uint32_t by,
                              uint32_t texels[DXT_TEXELS]) {
    for (uint32_t i = 0; i < DXT_TEXELS; ++i) {
        const uint32_t x = std::min(bx * 4 + i % 4, s - 1), y = std::min(by * 4 + i / 4, s - 1);
        texels[i] = level[y * s + x];
    }
}

// A DDS file of a side x side texture with its mip levels, in `format`
// (GR_FORMAT_ARGB_8888, GR_FORMAT_DXT1 or GR_FORMAT_DXT5) with the texture
// flags (ImgTextureFlags); empty on failure.
inline std::vector<uint8_t> MapGenTextureDds(uint32_t side, uint32_t format, const MapGenTexelFn& texel,
                                             uint32_t flags = 0) {
    ImgStartup();
    const std::vector<std::vector<uint32_t>> argb = MapGenTextureLevels(side, format, texel);
    const unsigned levels = static_cast<unsigned>(argb.size());
    ImgBits bits = ImgMemAlloc(format, {side, side}, levels, MemCategoryGetMapTex());
    if (!bits)
        return {};
    for (unsigned l = 0; l < levels; ++l) {
        const uint32_t s = side >> l;
        if (format == GR_FORMAT_ARGB_8888) {
            std::memcpy(bits[l], argb[l].data(), argb[l].size() * 4);
            continue;
        }
        const uint32_t blocks = (s + 3) / 4, blockBytes = format == GR_FORMAT_DXT1 ? 8 : 16;
        for (uint32_t by = 0; by < blocks; ++by)
            for (uint32_t bx = 0; bx < blocks; ++bx) {
                uint32_t texels[DXT_TEXELS];
                MapGenBlockTexels(argb[l], s, bx, by, texels);
                uint8_t* block = bits[l] + (by * blocks + bx) * blockBytes;
                if (format == GR_FORMAT_DXT1) {
                    ImgDxtEncodeColorBlock(block, texels);
                } else {
                    ImgDxtEncodeAlphaBlock(block, texels);
                    ImgDxtEncodeColorBlock(block + DXT_HALF_BYTES, texels);
                }
            }
    }
    TArray<uint8_t> out;
    const bool ok = ImgDdsWrite(bits, format, side, side, levels, &out, TARGET_PLATFORM_WIN32, flags);
    ImgMemFree(bits);
    return ok ? std::vector<uint8_t>(out.begin(), out.end()) : std::vector<uint8_t>();
}

// Writes DIR/content/<fileId>; false (with a line on the error output) when it could not.
// The files written in this run under each folder, by id: two different
// pieces of art given one id would leave only the last one written, so the
// second is refused (the same bytes again, as the map's twin writes its
// probes, are not).
inline std::map<std::pair<std::string, uint32_t>, std::string>& MapGenWrittenIds() {
    static std::map<std::pair<std::string, uint32_t>, std::string> written;
    return written;
}
inline bool MapGenWriteContent(const std::string& dir, uint32_t fileId, const uint8_t* bytes, size_t count) {
    std::error_code error;
    std::filesystem::create_directories(dir + "/content", error);
    const std::string path = dir + "/content/" + std::to_string(fileId);
    const std::string content(reinterpret_cast<const char*>(bytes), count);
    const auto [at, added] = MapGenWrittenIds().emplace(std::make_pair(dir, fileId), content);
    if (!added && at->second != content) {
        std::fprintf(stderr, "vl2-mapgen: file id %u is written twice (%s)\n", fileId, path.c_str());
        return false;
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = count && out && std::fwrite(bytes, 1, count, out) == count;
    if (out)
        ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "vl2-mapgen: cannot write %s\n", path.c_str());
    return ok;
}
inline bool MapGenWriteContent(const std::string& dir, uint32_t fileId, const std::vector<uint8_t>& bytes) {
    return MapGenWriteContent(dir, fileId, bytes.data(), bytes.size());
}
inline bool MapGenWriteContent(const std::string& dir, uint32_t fileId, const TArray<uint8_t>& bytes) {
    return MapGenWriteContent(dir, fileId, bytes.Data(), bytes.Count());
}
