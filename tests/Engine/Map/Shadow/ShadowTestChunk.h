/*
 * Bakes a synthetic shadow in memory and swaps the shadow module's graphics calls for plain arrays
 * and counters. ShadowFixture encodes its tiles once, in its constructor, then lends pointers into
 * its own vectors, so it has to outlive whatever reads shadow. FakeDevice's hooks are lambdas
 * without captures and find their state through one static pointer, so a device must exist before
 * Make or a hook runs, and two at once would share the later one's state. Hooks builds the table
 * without installing it; the destructor clears whatever is installed.
 */
#pragma once
// Shadow data for tests, tools and benchmarks made with the map writer's
// helpers, and a device stand-in that keeps the far window's texture in
// memory so that tests read back what the module uploaded.

#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "Core/Collections/Array.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Engine/Map/Format/MapWriter.h"
#include "Engine/Map/MapHooks.h"

namespace shadowtest {

// A baked shadow of tilesX x tilesY tiles over the square world rectangle
// [-half, half]², seen straight down (+z) from z = -10000: world +y is the
// top texel row. Tile (x, y) holds the depths depth(x, y, texel x, texel y).
struct ShadowFixture {
    std::vector<TArray<uint8_t>> payloads;
    std::vector<PackMapShadowTile> tiles;
    PackMapShadow shadow = {};

    static float DefaultDepth(unsigned tx, unsigned ty, unsigned x, unsigned y) {
        // The texel indices run on across tile borders (tx * 64 + x), so the pattern has no seams.
        // Depths stay within 0.25 to 0.75; the first texel of tile (0, 0) has sin 0 and so depth
        // 0.25.
        return 0.25f + 0.5f * std::fabs(std::sin(0.05f * static_cast<float>(tx * 64 + x)) *
                                        std::cos(0.03f * static_cast<float>(ty * 64 + y)));
    }

    ShadowFixture(unsigned tilesX, unsigned tilesY, unsigned mode, float half = 6144.0f,
                  float (*depth)(unsigned, unsigned, unsigned, unsigned) = DefaultDepth) {
        // Sized in full before the loop, because the tiles keep raw pointers to the payloads'
        // bytes and a growing vector would move its elements.
        payloads.resize(size_t{tilesX} * tilesY);
        tiles.resize(payloads.size());
        std::vector<float> depths(64 * 64);
        for (unsigned ty = 0; ty < tilesY; ++ty)
            for (unsigned tx = 0; tx < tilesX; ++tx) {
                for (unsigned y = 0; y < 64; ++y)
                    for (unsigned x = 0; x < 64; ++x)
                        depths[y * 64 + x] = depth(tx, ty, x, y);
                // Tiles are stored row by row: with tilesX = 3, tile (1, 2) is entry 1 + 2 * 3 =
                // 7.
                const size_t i = tx + size_t{ty} * tilesX;
                MapShadowEncodeTile(mode, depths.data(), &payloads[i]);
                // Taken after the encoding, which settles both the byte count and the address.
                tiles[i] = {mode, payloads[i].Count(), payloads[i].begin()};
            }
        shadow.shadowDims[0] = tilesX * 64;
        shadow.shadowDims[1] = tilesY * 64;
        shadow.tileDims[0] = shadow.tileDims[1] = 64;
        shadow.tileCount = static_cast<uint32_t>(tiles.size());
        shadow.tiles = tiles.data();
        // World x and y in [-half, half] become [-1, 1], and z becomes z / 20000 + 0.5, so -10000
        // gives 0 and +10000 gives 1. Entry 14 is that z offset.
        shadow.worldToShadow[0] = 1.0f / half;
        shadow.worldToShadow[5] = 1.0f / half;
        shadow.worldToShadow[10] = 1.0f / 20000.0f;
        shadow.worldToShadow[14] = 0.5f;
        shadow.worldToShadow[15] = 1.0f;
        // The third range is measured from the eye at z = -10000, so 0 to 20000 spans the same
        // depth as the matrix.
        const float ranges[3][2] = {{-half, half}, {-half, half}, {0.0f, 20000.0f}};
        std::memcpy(shadow.s, ranges[0], 8);
        std::memcpy(shadow.t, ranges[1], 8);
        std::memcpy(shadow.u, ranges[2], 8);
        const float eye[3] = {0, 0, -10000}, dir[3] = {0, 0, 1}, up[3] = {0, 1, 0};
        std::memcpy(shadow.shadowEye, eye, 12);
        std::memcpy(shadow.shadowDir, dir, 12);
        std::memcpy(shadow.shadowUp, up, 12);
    }
    // A copy's shadow.tiles would still point into the source's vectors.
    ShadowFixture(const ShadowFixture&) = delete;
    ShadowFixture& operator=(const ShadowFixture&) = delete;
};

// The graphics side of the shadow module: textures in memory, bindings by
// stage, constants by token and a count of every call of interest.
struct FakeDevice {
    struct Texture {
        unsigned size = 0;
        uint32_t colour = 0;
        std::vector<float> texels;  // size x size x 2
    };
    // Live textures by handle, the handle being the Texture's own address. Deleting goes through
    // owned, so both have to change together.
    std::map<void*, Texture*> textures;
    std::vector<Texture*> owned;
    // May hold handles that are not in textures: a post target's made-up one, or one released
    // while still bound.
    std::map<unsigned, void*> bound;
    std::map<uint32_t, std::vector<float>> constants;
    std::map<uint32_t, uint32_t> metrics;
    unsigned uploads = 0, renders = 0, casterRegions = 0, released = 0;
    uint32_t caps = 0x100000;
    uint32_t mapMode = 0;
    uint32_t deviceMode = 0;
    bool failTexture = false;

    static inline FakeDevice* s_device = nullptr;

    FakeDevice() { s_device = this; }
    ~FakeDevice() {
        // The hooks read s_device, so they are taken out before the textures go and the pointer
        // becomes null.
        MapHooksSet(nullptr);
        for (Texture* t : owned)
            delete t;
        s_device = nullptr;
    }
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    // Null for a stage that was not set, was set to null, or holds a handle that is no live
    // texture, so a released texture is not dereferenced here.
    const Texture* Bound(unsigned stage) const {
        auto it = bound.find(stage);
        if (it == bound.end() || !it->second)
            return nullptr;
        auto t = textures.find(it->second);
        return t == textures.end() ? nullptr : t->second;
    }
    bool BoundWhite(unsigned stage) const {
        const Texture* t = Bound(stage);
        return t && !t->size && t->colour == 0xFFFFFFFF;
    }
    // Texel (x, y) of the far window: (d, d²).
    static const float* Texel(const Texture& t, unsigned x, unsigned y) { return &t.texels[(size_t{y} * t.size + x) * 2]; }

    static void* Make(unsigned size, uint32_t colour) {
        // Texels start at -1, which neither a depth in 0 to 1 nor its square can be, so those not
        // yet written stand out. Size 0, a solid colour, gets no texels.
        auto* t = new Texture{size, colour, std::vector<float>(size_t{size} * size * 2, -1.0f)};
        s_device->owned.push_back(t);
        s_device->textures[t] = t;
        return t;
    }

    MapHooks Hooks() const {
        MapHooks hooks = {};
        hooks.shadowTextureCreate = [](unsigned size) -> void* {
            return s_device->failTexture ? nullptr : Make(size, 0);
        };
        hooks.shadowTextureSolid = [](uint32_t colour) -> void* { return Make(0, colour); };
        // A texel is two floats, hence 8 bytes: a texture 256 wide has a pitch of 2048. The caller
        // writes straight into texels.
        hooks.shadowTextureLock = [](void* texture, unsigned* pitch) -> void* {
            auto* t = static_cast<Texture*>(texture);
            *pitch = t->size * 8;
            return t->texels.data();
        };
        hooks.shadowTextureUnlock = [](void*, const uint32_t (*)[4], unsigned) { ++s_device->uploads; };
        hooks.shadowBindTexture = [](unsigned stage, void* texture) { s_device->bound[stage] = texture; };
        hooks.shadowBindPostTarget = [](unsigned stage, unsigned target) {
            // A number in place of an address, target 3 being 0xF003. It is compared, not
            // dereferenced, and Bound gives null for it.
            s_device->bound[stage] = reinterpret_cast<void*>(uintptr_t{0xF000} + target);
        };
        hooks.shadowRelease = [](void* handle) {
            // Counted before the lookup, so handles that are no texture count too.
            ++s_device->released;
            auto it = s_device->textures.find(handle);
            if (it == s_device->textures.end())
                return;
            for (size_t i = 0; i < s_device->owned.size(); ++i)
                if (s_device->owned[i] == it->second) {
                    delete it->second;
                    s_device->owned.erase(s_device->owned.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            s_device->textures.erase(it);
        };
        hooks.shadowMapMode = []() { return s_device->mapMode; };
        hooks.shadowDeviceMode = []() { return s_device->deviceMode; };
        hooks.shadowSetDeviceMetric = [](unsigned index, uint32_t value) { s_device->metrics[index] = value; };
        // Indexing the map makes a metric that was not set read as 0.
        hooks.deviceGetMetric = [](unsigned index) { return s_device->metrics[index]; };
        hooks.deviceCaps = []() { return s_device->caps; };
        hooks.setShaderConstant = [](uint32_t token, const float v[4]) {
            s_device->constants[token] = std::vector<float>(v, v + 4);
        };
        hooks.shadowSetCasterRegion = [](const float*, const float*, float) { ++s_device->casterRegions; };
        hooks.shadowRenderCamera = [](void*, const float*, uint32_t) { ++s_device->renders; };
        return hooks;
    }
};

}  // namespace shadowtest
