/*
 * Builds and keeps the tables that turn a coverage byte into a packed pixel. FntColorLookup
 * searches one shared list by key and resets the age of a ramp it finds; on a miss RampBuild fills
 * a new one through the current pack routine. FntColorPurge raises the ages and frees ramps left
 * unused for too long. The pack routine is not part of the key, so a ramp already built keeps its
 * packing when the routine changes.
 */
#include "Engine/Gr/Fnt/FntColor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Fnt/FntBand.h"

namespace {

struct RampKey {
    uint32_t format;
    FntColorValue colour;
    uint8_t thresholds[4];

    bool operator==(const RampKey& other) const {
        return format == other.format && std::memcmp(&colour, &other.colour, 4) == 0 &&
               std::memcmp(thresholds, other.thresholds, 4) == 0;
    }
};

struct Ramp {
    RampKey key;
    uint32_t age = 0;
    uint32_t entries[FNT_RAMP_ENTRIES];
};

// Few ramps live at once (one per distinct text colour and font); a list
// searched in order is their whole index.
std::vector<std::unique_ptr<Ramp>>& Ramps() {
    static std::vector<std::unique_ptr<Ramp>> s_ramps;
    return s_ramps;
}

constinit FntColorPackRoutine s_pack = &FntColorPackArgb4444;

// Needs num <= denom and denom above 0, or the unsigned subtraction wraps; the tests on t in
// RampBuild ensure both.
uint32_t RampLerp(uint32_t from, uint32_t to, uint32_t num, uint32_t denom) {
    return (from * (denom - num) + to * num) / denom;
}

void RampBuild(Ramp* ramp) {
    const FntColorValue c = ramp->key.colour;
    const uint32_t lo = ramp->key.thresholds[0];
    const uint32_t lh = ramp->key.thresholds[1];
    const uint32_t hi = ramp->key.thresholds[2];
    const uint32_t hh = ramp->key.thresholds[3];
    // With lo = 40, lh = 80 and full alpha, t = 60 gives 255 * 20 / 40 = 127. The division runs
    // only for lo < t < lh, so equal thresholds cannot divide by 0.
    auto alpha = [&](uint32_t t) -> uint32_t {
        if (t <= lo)
            return 0;
        if (t < lh)
            return c.a * (t - lo) / (lh - lo);
        return c.a;
    };
    const uint32_t channels[3] = {c.b, c.g, c.r};
    uint32_t dark[3];
    uint32_t light[3];
    for (int i = 0; i < 3; ++i) {
        dark[i] = hi ? channels[i] * std::min(lh, hi) / hi : channels[i];
        const uint32_t other = std::max(channels[(i + 1) % 3], channels[(i + 2) % 3]);
        // Brightens the channel and mixes in the stronger of the other two: 90 beside 30 and 60
        // gives (450 + 60) / 3 = 170.
        light[i] = std::min<uint32_t>(255, (5 * channels[i] + other) / 3);
    }
    for (uint32_t t = 0; t < 256; ++t) {
        uint32_t colour[3];
        for (int i = 0; i < 3; ++i) {
            if (t > hi)
                colour[i] = t >= hh ? light[i] : RampLerp(channels[i], light[i], t - hi, hh - hi);
            else
                colour[i] = t <= lh ? dark[i] : RampLerp(dark[i], channels[i], t - lh, hi - lh);
        }
        const uint32_t a = alpha(t);
        ramp->entries[FONT_RAMP_NORMAL + t] = s_pack({static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]),
                                                      static_cast<uint8_t>(colour[2]), static_cast<uint8_t>(a)});
        for (uint32_t k = 0; k < 16; ++k) {
            const uint32_t s = alpha(16 * k);
            // Alpha of the text over the dark layer: a = 128 and s = 128 give 255 - 63 = 192. The
            // layer adds no colour, so each channel scales by a / blended and 255 becomes 170. For
            // k = 0, s is 0 and the row repeats the normal one.
            const uint32_t blended = 255 - (255 - s) * (255 - a) / 255;
            FntColorValue v{static_cast<uint8_t>(colour[0]), static_cast<uint8_t>(colour[1]),
                            static_cast<uint8_t>(colour[2]), static_cast<uint8_t>(blended)};
            if (blended) {
                v.b = static_cast<uint8_t>(colour[0] * a / blended);
                v.g = static_cast<uint8_t>(colour[1] * a / blended);
                v.r = static_cast<uint8_t>(colour[2] * a / blended);
            }
            const uint32_t index = FONT_RAMP_BLENDED_BLACK + 256 * k + t;
            ASSERT(index + FONT_RAMP_NORMAL < FNT_RAMP_ENTRIES);
            ramp->entries[index] = s_pack(v);
        }
    }
}

}  // namespace

uint32_t FntColorPackArgb4444(FntColorValue c) {
    return (uint32_t{c.a} >> 4) << 12 | (uint32_t{c.r} >> 4) << 8 | (uint32_t{c.g} >> 4) << 4 | (uint32_t{c.b} >> 4);
}

void FntColorSetPackRoutine(FntColorPackRoutine routine) {
    s_pack = routine;
}

const uint32_t* FntColorLookup(uint32_t format, FntColorValue colour, const uint8_t thresholds[4]) {
    RampKey key{format, colour, {}};
    std::memcpy(key.thresholds, thresholds, 4);
    for (const std::unique_ptr<Ramp>& ramp : Ramps())
        if (ramp->key == key) {
            ramp->age = 0;
            return ramp->entries;
        }
    auto ramp = std::make_unique<Ramp>();
    ramp->key = key;
    RampBuild(ramp.get());
    // The list holds pointers, so growing it leaves entries handed out earlier where they are.
    Ramps().push_back(std::move(ramp));
    return Ramps().back()->entries;
}

void FntColorPurge(bool all) {
    std::vector<std::unique_ptr<Ramp>>& ramps = Ramps();
    if (all) {
        ramps.clear();
        return;
    }
    for (const std::unique_ptr<Ramp>& ramp : ramps)
        ++ramp->age;
    // The test is strict: a ramp goes on the 6001st pass after its last lookup.
    ramps.erase(std::remove_if(ramps.begin(), ramps.end(),
                               [](const std::unique_ptr<Ramp>& ramp) { return ramp->age > FNT_COLOR_MAX_AGE; }),
                ramps.end());
}

uint32_t FntColorGetCount() {
    return static_cast<uint32_t>(Ramps().size());
}
