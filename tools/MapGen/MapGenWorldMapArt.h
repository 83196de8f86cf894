#pragma once
// vl2-mapgen's world-map floors: for each floor and zoom level a paged
// image (a page table of 128 x 128 DXT1 pages, each the image's 512 pixels
// of its level, so 512 << level continent units) holding the pages about
// the continent's maps: land of parchment within the maps, a darker edge
// along their borders and a faint grid, sea between them. Floor 2 (the
// upper storeys) is drawn in cooler stone. Pages the table leaves out show
// nothing, and the map's sea shows there.

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/MapGen/MapGenArt.h"
#include "tools/MapGen/MapGenPagedTable.h"
#include "tools/MapGen/MapGenWorldMapFloors.h"

constexpr uint32_t MAPGEN_WORLD_MAP_PAGE_TEXELS = 128;
constexpr uint32_t MAPGEN_WORLD_MAP_CHUNK = 512;

// The floor's texel at a continent position.
inline uint32_t MapGenWorldMapTexel(uint32_t floor, float x, float y, const CMapGenNoise& noise) {
    const float grain = noise.Fractal(x / 4096.0f, y / 4096.0f, 16, 4);
    float edge = 1e9f;
    bool land = false;
    for (const auto& r : MAPGEN_WORLD_MAP_RECTS)
        if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) {
            land = true;
            edge = std::min({edge, x - r[0], r[2] - x, y - r[1], r[3] - y});
        }
    if (!land)
        return floor == 2 ? MapGenArgb(0.10f + 0.04f * grain, 0.12f + 0.04f * grain, 0.18f + 0.05f * grain)
                          : MapGenArgb(0.11f + 0.04f * grain, 0.22f + 0.05f * grain, 0.30f + 0.06f * grain);
    const float border = edge < 24.0f ? 0.55f : 1.0f;
    // Grid lines clear of the pages' edges, where a page's texels meet its neighbour's.
    const bool grid = std::fabs(std::fmod(x, 256.0f) - 128.0f) < 3.0f || std::fabs(std::fmod(y, 256.0f) - 128.0f) < 3.0f;
    const float g = grid ? 0.92f : 1.0f;
    const float k = (0.85f + 0.15f * grain) * border * g;
    return floor == 2 ? MapGenArgb(0.62f * k, 0.64f * k, 0.70f * k) : MapGenArgb(0.82f * k, 0.74f * k, 0.55f * k);
}

// The world map's two cloud layers (file ids 198649 and 198650): white
// wisps on clear, 256 texels square, the second finer and thinner; each
// repeats across its width, as the map scrolls it sideways.
constexpr uint32_t MAPGEN_WORLD_MAP_CLOUD_IDS[2] = {198649, 198650};
constexpr uint32_t MAPGEN_WORLD_MAP_CLOUD_TEXELS = 256;

inline std::vector<uint8_t> MapGenWorldMapCloudTexture(uint32_t layer) {
    const CMapGenNoise noise(0x5C1 + layer);
    const float side = float(MAPGEN_WORLD_MAP_CLOUD_TEXELS);
    return MapGenTextureDds(MAPGEN_WORLD_MAP_CLOUD_TEXELS, GR_FORMAT_DXT5, [&](uint32_t x, uint32_t y) {
        const float n = noise.Fractal((float(x) + 0.5f) / side, (float(y) + 0.5f) / side, 4 << layer, 4);
        const float a = std::clamp((n - 0.52f) * 3.0f, 0.0f, 1.0f) * (layer ? 0.55f : 0.8f);
        return MapGenArgb(0.96f, 0.97f, 1.0f, a);
    });
}

inline bool MapGenWriteWorldMapClouds(const std::string& dir) {
    for (uint32_t layer = 0; layer < 2; ++layer) {
        const std::vector<uint8_t> file = MapGenWorldMapCloudTexture(layer);
        if (file.empty() || !MapGenWriteContent(dir, MAPGEN_WORLD_MAP_CLOUD_IDS[layer], file))
            return false;
    }
    return true;
}

// Writes every floor's four images and their pages into DIR/content, and
// the cloud layers.
inline bool MapGenWriteWorldMapArt(const std::string& dir) {
    const CMapGenNoise noise(0x3A9);
    for (uint32_t floor = 1; floor <= MAPGEN_WORLD_MAP_FLOORS; ++floor)
        for (uint32_t level = 0; level < MAPGEN_WORLD_MAP_LEVELS; ++level) {
            const uint32_t side = MAPGEN_WORLD_MAP_FLOOR_SIDE >> level;
            const float units = float(MAPGEN_WORLD_MAP_CHUNK << level);  // continent units a page
            // The pages that touch a map, with a page of sea about them.
            float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
            for (const auto& r : MAPGEN_WORLD_MAP_RECTS)
                box[0] = std::min(box[0], r[0]), box[1] = std::min(box[1], r[1]), box[2] = std::max(box[2], r[2]),
                box[3] = std::max(box[3], r[3]);
            const uint32_t pages = side / MAPGEN_WORLD_MAP_CHUNK;
            const uint32_t px0 = uint32_t(std::max(0.0f, std::floor(box[0] / units) - 1));
            const uint32_t py0 = uint32_t(std::max(0.0f, std::floor(box[1] / units) - 1));
            const uint32_t px1 = std::min(pages, uint32_t(std::ceil(box[2] / units)) + 1);
            const uint32_t py1 = std::min(pages, uint32_t(std::ceil(box[3] / units)) + 1);
            std::vector<MapGenArtName> names;
            std::vector<MapGenPagedPage> table;
            names.reserve(size_t(px1 - px0) * (py1 - py0));
            if (names.capacity() > 512)
                return false;
            for (uint32_t py = py0; py < py1; ++py)
                for (uint32_t px = px0; px < px1; ++px) {
                    const uint32_t id = MapGenWorldMapPageId(floor, level, uint32_t(names.size()));
                    const float step = units / float(MAPGEN_WORLD_MAP_PAGE_TEXELS);
                    const std::vector<uint8_t> file =
                        MapGenTextureDds(MAPGEN_WORLD_MAP_PAGE_TEXELS, GR_FORMAT_DXT1, [&](uint32_t x, uint32_t y) {
                            return MapGenWorldMapTexel(floor, (float(px) * units) + (float(x) + 0.5f) * step,
                                                       (float(py) * units) + (float(y) + 0.5f) * step, noise);
                        });
                    if (file.empty() || !MapGenWriteContent(dir, id, file))
                        return false;
                    names.emplace_back(id);
                    table.push_back({px, py, names.back().text});
                }
            std::vector<uint8_t> bytes;
            const bool ok = MapGenPagedTableBytes(side, MAPGEN_WORLD_MAP_PAGE_TEXELS, table, &bytes);
            if (!ok || !MapGenWriteContent(dir, MapGenWorldMapImageId(floor, level), bytes))
                return false;
        }
    return MapGenWriteWorldMapClouds(dir);
}
