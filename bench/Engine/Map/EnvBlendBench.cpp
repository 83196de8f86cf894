// One frame of the environment blend: ten overlapping zones with every
// category of their own, through the grid, the resolves and the five targets
// (hooks empty), against what a program without blending would do: a plain
// copy of the global environment's records into the frame's state. The
// floor pair does what the blend forces, written plainly over flat float
// records: each zone's sphere weight, its day and night records blended by
// the time of day, the weighted sums of every category's 160 values, the
// division by the total and the light rig's three directions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Map/Env/EnvTargets.h"
#include "Engine/Map/Shape/MapShape.h"

namespace {

// Zones laid over one another in each run; the rules floor keeps one more record, at index ZONES,
// for the global environment.
constexpr unsigned ZONES = 10;
constexpr uint32_t ALL = ENV_DATA_EFFECT | ENV_DATA_HAZE | ENV_DATA_LIGHTING | ENV_DATA_LIGHTING_CHAR |
                         ENV_DATA_WATER | ENV_DATA_WIND;

// Writes the same records into every group of the environment, scaled by f, so day and night hold
// equal values while environments filled with different f differ. Character lighting and eye
// adaptation are not set here and stay as the environment was created.
void Fill(EnvEnvironment* env, float f) {
    for (unsigned g = 0; g < ENV_GROUPS; ++g) {
        EnvHaze haze = {};
        haze.distRange[0] = 100 * f, haze.distRange[1] = 9000 + f;
        haze.nearColor = {0.2f, 0.3f, 0.4f, 1};
        env->SetHaze(g, haze);
        EnvLighting lighting = {};
        // Only the first three lights are marked present; the others keep the zeros of the
        // initializer.
        for (unsigned i = 0; i < 3; ++i) {
            lighting.present[i] = 1;
            lighting.colors[i] = {0.5f, 0.5f, 0.5f, 1};
            lighting.intensities[i] = f;
            lighting.elevations[i] = 10 * f;
        }
        env->SetLighting(g, lighting);
        EnvEffect effect = {};
        effect.saturation = f;
        env->SetEffect(g, effect);
        EnvWater water = {};
        water.patternTile = f;
        env->SetWater(g, water);
        env->SetWind(g, {f, 0, 1, 0.5f, 2, 0.1f, 3});
    }
}

// The global is filled with 1 and the zones with 2 to 11. All ten spheres share one centre, so a
// focus near the origin lies inside every one of them and no zone can drop out of the blend.
struct CBlendWorld {
    EnvContext context;
    CBlendWorld() {
        Fill(context.Global(), 1);
        for (unsigned z = 0; z < ZONES; ++z) {
            // Ids start at 1, as do the guids of the rules floor, where 0 stands for no zone.
            EnvEnvironment* env = context.CreateEnvironment(z + 1, ENV_ZONE_SHAPE);
            env->AddFlags(ALL);
            Fill(env, 2.0f + static_cast<float>(z));
            env->SetShape(MemNew<CMapShapeSphere>(MemCategoryGetMapAssets(), Coord3f{0, 0, 0}, 0.1f, 1000.0f));
        }
        // The two floors use the same 0.6 as their t, so all sides blend at one time of day;
        // change them together.
        context.SetTimeOfDay(0.6f);
    }
};

// Each iteration is one 16 ms frame with the camera and focus standing still. Reading the fog
// distance afterwards makes a result of the update observable. The function is registered three
// times below, once beside each peer.
void Blend_Vl(benchmark::State& state) {
    CBlendWorld world;
    for (auto _ : state) {
        world.context.Update(0.016f, {10, 10, -100}, {1, 0, 0}, {10, 10, 0});
        benchmark::DoNotOptimize(world.context.GetFogDistance(-100));
    }
}

struct CFrameCopy {
    EnvEffect effect;
    EnvHaze haze;
    EnvLighting lighting;
    EnvCharLighting charLighting;
    EnvWater water;
    EnvWind wind;
    EnvEyeAdaptation eye;
};

// Copies the day records straight from the global, with no weights and no zones, so it marks the
// least a frame could cost. The zones of the world are built only to give it the same set-up as
// the other side.
void Blend_Peer(benchmark::State& state) {
    CBlendWorld world;
    const EnvEnvironment& g = *world.context.Global();
    CFrameCopy frame;
    for (auto _ : state) {
        frame.effect = g.Effect(MAP_ENV_GROUP_DAY);
        frame.haze = g.Haze(MAP_ENV_GROUP_DAY);
        frame.lighting = g.Lighting(MAP_ENV_GROUP_DAY);
        frame.charLighting = g.CharLighting(0);
        frame.water = g.Water(MAP_ENV_GROUP_DAY);
        frame.wind = g.Wind(MAP_ENV_GROUP_DAY);
        frame.eye = g.EyeAdaptation();
        // Marking the copy as used and then clobbering memory makes the compiler redo the copies
        // on every iteration; without them the loop could collapse to one copy or none.
        benchmark::DoNotOptimize(frame);
        benchmark::ClobberMemory();
    }
}

// 160 floats per record. The last seven, 153 to 159, are the wind's, which the rules floor reaches
// as out + FLAT - 7.
constexpr unsigned FLAT = 26 + 19 + 63 + 45 + 7;

// Adds up each met zone's blended record times its weight, then divides by the weight total. It
// has no fill from the global, so it relies on at least one zone being met; the fixed focus lies
// inside all ten.
void BlendFloor_Peer(benchmark::State& state) {
    struct Zone {
        float day[FLAT], night[FLAT];
        float center[3], outer;
    } zones[ZONES];
    for (unsigned z = 0; z < ZONES; ++z) {
        for (unsigned i = 0; i < FLAT; ++i) {
            // Day and night differ so the blend has work to do: for zone 2, value 3 is 5 by day
            // and 6 by night, which t = 0.6 turns into 5.4.
            zones[z].day[i] = static_cast<float>(z + i);
            zones[z].night[i] = static_cast<float>(z * i);
        }
        zones[z].center[0] = zones[z].center[1] = zones[z].center[2] = 0;
        zones[z].outer = 1000;
    }
    float sums[FLAT], out[FLAT];
    const float focus[3] = {10, 10, 0};
    const float t = 0.6f;
    for (auto _ : state) {
        float total = 0;
        for (float& s : sums)
            s = 0;
        for (const Zone& zone : zones) {
            const float dx = focus[0] - zone.center[0], dy = focus[1] - zone.center[1], dz = focus[2] - zone.center[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            // Compares squares to avoid a root. Dropping zones at or past the edge also keeps the
            // weight below above zero.
            if (d2 >= zone.outer * zone.outer)
                continue;
            // The weight falls with the squared distance, from 1 at the inner radius to 0 at the
            // outer one; 0.01 is the inner radius 0.1 squared, and the minimum caps points inside
            // it. The focus gives d2 = 200, so w = 999800 / 999999.99, about 0.9998.
            const float w = std::min(1.0f, (zone.outer * zone.outer - d2) / (zone.outer * zone.outer - 0.01f));
            for (unsigned i = 0; i < FLAT; ++i)
                sums[i] += (zone.day[i] * t + zone.night[i] * (1 - t)) * w;
            total += w;
        }
        // Ten weights of about 0.9998 make a total near 9.998, so the division turns the sums into
        // a weighted mean.
        for (unsigned i = 0; i < FLAT; ++i)
            out[i] = sums[i] / total;
        float rig[3][3];
        for (unsigned l = 0; l < 3; ++l) {
            // Angles are in degrees and the factor is pi / 180. Azimuth turns in the xy plane and
            // elevation lifts towards z, so elevation 90 gives (0, 0, 1).
            const float az = out[46 + l] * 0.01745329f, el = out[54 + l] * 0.01745329f;
            rig[l][0] = std::cos(el) * std::cos(az);
            rig[l][1] = std::cos(el) * std::sin(az);
            rig[l][2] = std::sin(el);
        }
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(rig);
        benchmark::ClobberMemory();
    }
}

// The frame's rules written plainly over flat records: every environment's
// bind fade, the zone grid's query (the 3072-unit cells of the focus's
// square, each zone once by a visit number) and the zones the last frame
// met but this one did not; besides the blend of the floor above, each
// zone's bind walk and ambient share, the current
// environment, the three intensity shares and the spawn switch, the
// eye-adaptation sums, the extra values the targets sum beside the records
// (effect and lighting scales, the haze's two values and four ranges, the
// water reflection), the look-up weight, the water winners (nine values, the
// material and the on word, the heaviest of day and night), the character
// lighting, the sky record's 13 values and scale, the list of the frame's
// zones and each zone's render and spawn shares; then the global's fill, the
// divisions, the water colours as bytes, the comparison of the frame's zone
// list with the last frame's, the eight lights with character lighting's
// saturation and fill lights, the wind's direction with its gust (on the
// millisecond clock) and noise, the key light, the render calls of the
// zones met and the global (each channel's share split with a bound target)
// and the model cache's 20 slots.
void BlendRulesFloor_Peer(benchmark::State& state) {
    // The extras are summed behind the FLAT values in the same arrays, at index FLAT + i, so one
    // division serves both. Winners are picked rather than summed and have arrays of their own.
    constexpr unsigned WINNERS = 9, EXTRAS = 12;
    struct Zone {
        float day[FLAT], night[FLAT];
        float dayWinners[WINNERS], nightWinners[WINNERS];
        float extras[EXTRAS], eye[10], charLight[5], sky[14];
        float center[3], outer, bindWeight, bindTargetWeight, bindFade;
        int bound;
        const void* material[2];
        uint32_t on[2], flags;
        uint64_t guid, audio;
        float intensity[4];
    } zones[ZONES + 1];
    // Runs to ZONES inclusive, so the global's record is filled by the same rules as the zones.
    for (unsigned z = 0; z <= ZONES; ++z) {
        Zone& zone = zones[z];
        for (unsigned i = 0; i < FLAT; ++i) {
            zone.day[i] = static_cast<float>(z + i) / FLAT;
            zone.night[i] = static_cast<float>(z * i) / FLAT;
        }
        for (unsigned i = 0; i < WINNERS; ++i)
            zone.dayWinners[i] = zone.nightWinners[i] = static_cast<float>(z + i);
        for (float& v : zone.extras)
            v = 1;
        for (float& v : zone.eye)
            v = 0.5f;
        for (float& v : zone.charLight)
            v = 1;
        for (float& v : zone.sky)
            v = 0.5f;
        zone.center[0] = zone.center[1] = zone.center[2] = 0;
        zone.outer = 1000;
        zone.bindWeight = zone.bindTargetWeight = 0;
        // Seconds a full walk of the bind weight from 0 to 1 takes. It is a divisor in the bind
        // walk and must not be 0.
        zone.bindFade = 1;
        // An index into zones, or -1 for no bound target. With -1 the bind walk passes the zone by
        // and render keeps its whole share.
        zone.bound = -1;
        zone.material[0] = zone.material[1] = nullptr;
        zone.on[0] = zone.on[1] = 1;
        zone.flags = ALL;
        zone.guid = z + 1;
        zone.audio = z;
    }
    const Zone& global = zones[ZONES];
    // The zone grid: every zone in the cells its square bounds touch, sorted.
    struct GridEntry {
        int32_t cx, cy;
        unsigned zone;
    };
    constexpr float CELL = 3072;
    // Four entries per zone are enough while a zone's square is narrower than a cell, since it
    // then touches at most two cells on each axis. Here the bounds -1000 to 1000 fall in cells -1
    // and 0 both ways, so the ten zones fill all 40 entries. A larger radius needs a larger array.
    GridEntry grid[ZONES * 4];
    unsigned gridCount = 0;
    for (unsigned z = 0; z < ZONES; ++z) {
        const Zone& zone = zones[z];
        // Floor, not a plain cast: a cast would round -1000 / 3072 up to cell 0 and merge the
        // cells on both sides of the origin.
        const auto cell = [](float v) { return static_cast<int32_t>(std::floor(v / CELL)); };
        for (int32_t cy = cell(zone.center[1] - zone.outer); cy <= cell(zone.center[1] + zone.outer); ++cy)
            for (int32_t cx = cell(zone.center[0] - zone.outer); cx <= cell(zone.center[0] + zone.outer); ++cx)
                grid[gridCount++] = {cx, cy, z};
    }
    // Sorting by row, then column, puts the entries of one cell side by side, which the binary
    // search in the frame loop depends on. The zone index settles ties, so zones of a cell come
    // out in ascending order.
    std::sort(grid, grid + gridCount, [](const GridEntry& a, const GridEntry& b) {
        return a.cy != b.cy ? a.cy < b.cy : a.cx != b.cx ? a.cx < b.cx : a.zone < b.zone;
    });
    // Stamps instead of flags: an entry counts as set only when it equals the current number, so
    // nothing has to be cleared between frames. The zeros here mean never stamped.
    uint32_t visits[ZONES] = {}, marks[ZONES] = {}, visit = 0, frameNumber = 0;
    unsigned previous[ZONES], previousCount = 0;
    // Two buffers used in turn, so the last frame's list is still there when the new one is
    // compared with it.
    uint64_t zoneLists[2][ZONES];
    unsigned listCounts[2] = {}, list = 0;
    float listTimes[2] = {};
    struct CacheSlot {
        const void* model;
        float time, fade;
    } cache[20] = {};
    const float dt = 0.016f;
    struct Material {
        const void* file;
        unsigned textures, constants;
    } materials[ZONES + 1] = {}, applied = {};
    bool appliedSet = false;
    // Each record points at its own entry for day and night alike, replacing the null pointers set
    // above.
    for (unsigned z = 0; z <= ZONES; ++z)
        zones[z].material[0] = zones[z].material[1] = &materials[z];
    // These carry over from frame to frame; resetting them inside the loop would undo the gust's
    // smoothing and stop the noise from moving on.
    float smoothed[3] = {}, noisePhase = 0;
    const float focus[3] = {10, 10, 0}, direction[3] = {1, 0, 0};
    const float t = 0.6f;
    float sums[FLAT + EXTRAS], out[FLAT + EXTRAS];
    for (auto _ : state) {
        for (Zone& zone : zones) {
            if (zone.bound < 0)
                continue;
            const float diff = zone.bindTargetWeight - zone.bindWeight;
            // The step is limited to the distance left, so the weight lands on its target without
            // overshooting. With a fade of 1 s and dt = 0.016 the walk from 0 to 1 takes 63
            // frames.
            const float step = std::min(std::fabs(diff), dt / zone.bindFade);
            zone.bindWeight += diff > 0 ? step : -step;
        }
        unsigned candidates[ZONES], candidateCount = 0;
        // Skips 0 when the counter wraps, because 0 in visits means not visited yet.
        visit = visit + 1 ? visit + 1 : 1;
        {
            // The query square runs from the focus to 16 units beyond it on each axis. For 10 to
            // 26 both ends are in cell 0, so a single cell is searched.
            const int32_t x0 = static_cast<int32_t>(std::floor(focus[0] / CELL)),
                          x1 = static_cast<int32_t>(std::floor((focus[0] + 16) / CELL));
            const int32_t y0 = static_cast<int32_t>(std::floor(focus[1] / CELL)),
                          y1 = static_cast<int32_t>(std::floor((focus[1] + 16) / CELL));
            for (int32_t cy = y0; cy <= y1; ++cy)
                for (int32_t cx = x0; cx <= x1; ++cx) {
                    // This comparison leaves out the zone index, so the search lands on the first
                    // entry of the cell. It must keep the row-then-column order of the sort above.
                    const GridEntry* at = std::lower_bound(grid, grid + gridCount, GridEntry{cx, cy, 0},
                                                           [](const GridEntry& a, const GridEntry& b) {
                                                               return a.cy != b.cy ? a.cy < b.cy : a.cx < b.cx;
                                                           });
                    for (; at < grid + gridCount && at->cx == cx && at->cy == cy; ++at)
                        if (visits[at->zone] != visit) {
                            // A zone listed in several searched cells is taken once, which also
                            // keeps the candidates within ZONES entries.
                            visits[at->zone] = visit;
                            candidates[candidateCount++] = at->zone;
                        }
                }
        }
        frameNumber = frameNumber + 1 ? frameNumber + 1 : 1;
        float total = 0, eye[10] = {}, eyeTotal = 0, charSums[5] = {}, charTotal = 0, lookupIdentity = 0;
        float skySums[14] = {}, skyTotal = 0, rendered[4] = {};
        float remaining[3] = {1, 1, 1}, bestAudio = 0, bestCurrent = 0;
        float winners[WINNERS], winnerWeight[WINNERS];
        // Null until a zone is met. Any met zone has a weight above 0 and so beats the starting
        // -1.
        const void* material = nullptr;
        float materialWeight = -1;
        uint32_t on = 0;
        uint64_t current = 0, audio = global.audio;
        uint64_t frameZones[ZONES];
        unsigned frameZoneCount = 0;
        for (float& s : sums)
            s = 0;
        for (float& w : winnerWeight)
            w = -1;
        for (unsigned k = 0; k < candidateCount; ++k) {
            Zone& zone = zones[candidates[k]];
            const float dx = focus[0] - zone.center[0], dy = focus[1] - zone.center[1], dz = focus[2] - zone.center[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            // A zone dropped here gets no mark for this frame, which is how the clearing loop
            // below recognises it.
            if (d2 >= zone.outer * zone.outer)
                continue;
            const float w = std::min(1.0f, (zone.outer * zone.outer - d2) / (zone.outer * zone.outer - 0.01f));
            const float share = (1 - zone.bindWeight) * w;
            // The strict comparison lets the first of equal zones win. All weights are equal here,
            // so candidate 0 keeps the audio, and likewise the winners and the material.
            if (share > bestAudio)
                bestAudio = share, audio = zone.audio;
            // A zone becomes current only from half weight on; among those the heaviest wins. A
            // current of 0 means none has been picked yet.
            if (w >= 0.5f && (!current || w > bestCurrent))
                bestCurrent = w, current = zone.guid;
            for (unsigned c = 0; c < 3; ++c) {
                zone.intensity[c] = w;
                remaining[c] -= w;
            }
            zone.intensity[3] = w;
            for (unsigned i = 0; i < FLAT; ++i)
                sums[i] += (zone.day[i] * t + zone.night[i] * (1 - t)) * w;
            for (unsigned i = 0; i < EXTRAS; ++i)
                sums[FLAT + i] += zone.extras[i] * w;
            total += w;
            lookupIdentity += w * t + w * (1 - t);
            // Winners are never mixed: the heavier of day and night supplies them. At t = 0.6 that
            // is day, and an even split at 0.5 also goes to day.
            const float* picked = 1 - t > t ? zone.nightWinners : zone.dayWinners;
            // Each value keeps a winning weight of its own.
            for (unsigned i = 0; i < WINNERS; ++i)
                if (w > winnerWeight[i])
                    winnerWeight[i] = w, winners[i] = picked[i];
            // Material and on word change together, so they always come from the same zone.
            if (w > materialWeight)
                materialWeight = w, material = zone.material[0], on = zone.on[0];
            for (unsigned i = 0; i < 10; ++i)
                eye[i] += zone.eye[i] * w;
            eyeTotal += w;
            for (unsigned i = 0; i < 5; ++i)
                charSums[i] += zone.charLight[i] * w;
            charTotal += w;
            for (unsigned i = 0; i < 14; ++i)
                skySums[i] += zone.sky[i] * w;
            skyTotal += w;
            frameZones[frameZoneCount++] = zone.guid;
            marks[candidates[k]] = frameNumber;
        }
        // Zones met last frame but not marked in this one lose their shares; otherwise they would
        // keep the intensity of the last frame they were met. This must run before previous is
        // rebuilt below.
        for (unsigned k = 0; k < previousCount; ++k)
            if (marks[previous[k]] != frameNumber)
                for (float& v : zones[previous[k]].intensity)
                    v = 0;
        previousCount = 0;
        for (unsigned k = 0; k < candidateCount; ++k)
            if (marks[candidates[k]] == frameNumber)
                previous[previousCount++] = candidates[k];
        // After the flip, list names the older buffer, which is overwritten, and the other one
        // holds the last frame's zones.
        list ^= 1;
        listCounts[list] = frameZoneCount;
        listTimes[list] = t;
        std::copy(frameZones, frameZones + frameZoneCount, zoneLists[list]);
        // Counts and times come first, since equal counts are what makes the entry-by-entry loop
        // valid for both lists. On the first frame the other list is empty, so the ten zones count
        // as a change.
        bool zonesChanged = listCounts[0] != listCounts[1] || listTimes[0] != listTimes[1];
        for (unsigned i = 0; !zonesChanged && i < frameZoneCount; ++i)
            zonesChanged = zoneLists[0][i] != zoneLists[1][i];
        // From a total of 1 up the sum is averaged; below that the global supplies the rest. A
        // total of 0.25 with a sum of 0.2 and a global value of 0.5 gives 0.2 + 0.5 * 0.75 =
        // 0.575.
        for (unsigned i = 0; i < 14; ++i)
            skySums[i] = skyTotal >= 1 ? skySums[i] / skyTotal : skySums[i] + global.sky[i] * (1 - skyTotal);
        // Tops the weights up to exactly 1 with the global, so the division below leaves those
        // sums as they are. With the ten zones here the total is near 9.998 and the fill is
        // skipped.
        if (total < 1) {
            const float f = 1 - total;
            for (unsigned i = 0; i < FLAT; ++i)
                sums[i] += (global.day[i] * t + global.night[i] * (1 - t)) * f;
            for (unsigned i = 0; i < EXTRAS; ++i)
                sums[FLAT + i] += global.extras[i] * f;
            total = 1;
        }
        for (unsigned i = 0; i < FLAT + EXTRAS; ++i)
            out[i] = sums[i] / total;
        for (unsigned i = 0; i < 10; ++i)
            eye[i] = eyeTotal >= 1 ? eye[i] / eyeTotal : eye[i] + global.eye[i] * (1 - eyeTotal);
        // No global fill here: dividing by at least 1 averages heavy sums but leaves light ones
        // alone, so the values fade towards 0 as the zones' weight does.
        for (float& v : charSums)
            v /= std::max(charTotal, 1.0f);
        uint32_t colours[5];
        for (unsigned c = 0; c < 5; ++c) {
            uint32_t word = 0;
            // Component 0 goes to the lowest byte. Clamping first keeps each component within its
            // byte, and adding 0.5 rounds: 0.5 becomes 128.
            for (unsigned k = 0; k < 4; ++k)
                word |= static_cast<uint32_t>(std::clamp(out[140 + c * 4 + k], 0.0f, 1.0f) * 255 + 0.5f) << (8 * k);
            colours[c] = word;
        }
        // Rows 0 to 7 are the lights and 8 to 15 their fill lights. A row holds the direction in 0
        // to 2, the colour in 3 to 5 and the intensity in 6.
        float rig[16][7];
        for (unsigned l = 0; l < 8; ++l) {
            const float az = out[72 + l] * 0.01745329f, el = out[80 + l] * 0.01745329f;
            const float d[3] = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
            const float* c = out + 48 + l * 4;
            const float lum = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
            for (unsigned k = 0; k < 3; ++k) {
                // A light's row takes the negated vector and its fill light the vector itself, so
                // the two point opposite ways. The colour is moved away from or towards its own
                // luminance: a saturation of 0 gives grey, 1 leaves it unchanged.
                rig[l][k] = -d[k];
                rig[8 + l][k] = d[k];
                rig[l][3 + k] = rig[8 + l][3 + k] = (c[k] - lum) * charSums[0] + lum;
            }
            rig[l][6] = out[64 + l] * charSums[1];
            rig[8 + l][6] = out[64 + l] * charSums[4];
        }
        // The tint and its target go out as bytes; the water material is
        // handed over only when it differs from the one of its side.
        uint32_t tints[2] = {};
        for (unsigned c = 0; c < 2; ++c)
            for (unsigned k = 0; k < 3; ++k)
                tints[c] |= static_cast<uint32_t>(std::clamp(out[4 + c * 4 + k], 0.0f, 1.0f) * 255 + 0.5f) << (8 * k);
        // The focus lies inside the zones, so material points at a zone's record by now.
        const Material& next = *static_cast<const Material*>(material);
        // The flag is needed for the first frame: applied starts zeroed, as the materials do, and
        // would otherwise compare equal without ever having been handed over.
        if (!appliedSet || next.file != applied.file || next.textures != applied.textures ||
            next.constants != applied.constants) {
            applied = next;
            appliedSet = true;
        }
        // The wind: the gust target on the millisecond clock, smoothed, mixed
        // into the blended direction by the gust frequency, then the noise.
        const float* wind = out + FLAT - 7;  // azimuth, elevation, gust, frequency, speed, noise, speed
        // Normalises in place; a vector of almost no length becomes zero instead of being divided
        // by zero.
        const auto unit = [](float* v) {
            const float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            const float k = sq < 1e-12f ? 0.0f : 1 / std::sqrt(sq);
            for (unsigned i = 0; i < 3; ++i)
                v[i] *= k;
        };
        const float seconds = static_cast<float>(TimeGetMs()) / 1000.0f;
        float gust[3] = {std::sin(3 * seconds), std::sin(1.5f * seconds + 1.6f), std::cos(seconds)};
        unit(gust);
        // Each frame moves the smoothed gust 1.6 percent of the way to its target. It starts at
        // zero, so after the normalising below the first frame equals the gust itself.
        for (unsigned k = 0; k < 3; ++k)
            smoothed[k] = smoothed[k] * (1 - dt) + gust[k] * dt;
        unit(smoothed);
        const float az = wind[0] * 0.0174532f, el = wind[1] * 0.0174532f;
        const float base[3] = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
        const float baseSq = base[0] * base[0] + base[1] * base[1] + base[2] * base[2];
        const float along =
            baseSq < 1e-12f ? 0.0f : (smoothed[0] * base[0] + smoothed[1] * base[1] + smoothed[2] * base[2]) / baseSq;
        float vector[3];
        // Subtracting base * along leaves the part of the gust at right angles to the wind. A
        // frequency of 0 keeps the plain direction, 1 gives only the sideways part, and 0.5 lies
        // halfway.
        for (unsigned k = 0; k < 3; ++k)
            vector[k] = base[k] + (smoothed[k] - base[k] * along - base[k]) * wind[3];
        unit(vector);
        noisePhase += wind[2] * dt * 0.2f * wind[6] * 0.1f;
        // The phase splits into a whole cell and a fraction, eased so the slope is flat at both
        // ends of a cell: 0.5 stays 0.5, while 0.25 becomes about 0.156.
        const float cell = std::floor(noisePhase), f = noisePhase - cell, smooth = f * f * (3 - 2 * f);
        // Gives the same value between 0 and 1 for the same cell each time, so the value a cell
        // ends on is the one the next begins with and the noise has no jumps.
        const auto hash = [](int32_t n) {
            uint32_t x = static_cast<uint32_t>(n) * 0x9E3779B1u;
            x ^= x >> 15;
            x *= 0x85EBCA77u;
            x ^= x >> 13;
            return static_cast<float>(x & 0xFFFFFF) / 16777215.0f;
        };
        const int32_t at = static_cast<int32_t>(cell);
        const float noise = hash(at) * (1 - smooth) + hash(at + 1) * smooth;
        const float m = wind[5] * (noise + 0.01f);
        const float speed = std::max(wind[4], 0.0001f);
        for (float& v : vector)
            v *= speed;
        const float sq = vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2];
        // Lengthens the vector by m without turning it: a speed of 2 and m = 0.1 give a length of
        // 2.1. At the lowest speed, 0.0001, the square is 1e-8, so the noise is skipped and
        // nothing is divided by a tiny length.
        if (sq > 1e-6f) {
            const float len = std::sqrt(sq);
            for (float& v : vector)
                v *= (len + m) / len;
        }
        // r is level and at right angles to the view direction, and u is the cross product of r
        // and the direction. For (1, 0, 0) they are (0, 1, 0) and (0, 0, -1), which makes the key
        // about (0.492, -0.663, -0.5).
        const float r[3] = {-direction[1], direction[0], 0};
        const float u[3] = {r[1] * direction[2] - r[2] * direction[1], r[2] * direction[0] - r[0] * direction[2],
                            r[0] * direction[1] - r[1] * direction[0]};
        float key[3];
        for (unsigned k = 0; k < 3; ++k)
            key[k] = direction[k] * 0.4924039f - r[k] * 0.6634139f + u[k] * 0.5f;
        // A share of 0.8 with a bind weight of 0.25 hands 0.2 to the bound target and adds 0.6 to
        // the channel's sum; an unbound zone adds all 0.8.
        auto render = [&](Zone& zone) {
            for (unsigned c = 0; c < 4; ++c) {
                float x = zone.intensity[c];
                if (zone.bound >= 0) {
                    zones[zone.bound].intensity[c] = x * zone.bindWeight;
                    x *= 1 - zone.bindWeight;
                }
                rendered[c] += x;
            }
        };
        // The global's shares have to be in place before its own render call below, which reads
        // them.
        for (unsigned c = 0; c < 3; ++c)
            zones[ZONES].intensity[c] = remaining[c];
        zones[ZONES].intensity[3] = 1;
        for (unsigned k = 0; k < candidateCount; ++k)
            render(zones[candidates[k]]);
        render(zones[ZONES]);
        for (CacheSlot& slot : cache) {
            // A null model marks a free slot, whose times stay untouched.
            if (!slot.model)
                continue;
            slot.time += dt;
            slot.fade -= dt;
        }
        // Everything the frame works out is marked as used; a result left out of this list could
        // be dropped by the compiler together with the work behind it.
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(eye);
        benchmark::DoNotOptimize(rig);
        benchmark::DoNotOptimize(colours);
        benchmark::DoNotOptimize(winners);
        benchmark::DoNotOptimize(vector);
        benchmark::DoNotOptimize(tints);
        benchmark::DoNotOptimize(applied);
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(material);
        benchmark::DoNotOptimize(on);
        benchmark::DoNotOptimize(audio);
        benchmark::DoNotOptimize(remaining);
        benchmark::DoNotOptimize(lookupIdentity);
        benchmark::DoNotOptimize(frameZones);
        benchmark::DoNotOptimize(skySums);
        benchmark::DoNotOptimize(rendered);
        benchmark::DoNotOptimize(zonesChanged);
        benchmark::ClobberMemory();
    }
}

}  // namespace

// The blend is registered anew for each peer, so every pair shares a name prefix and its two sides
// can be run and compared together.
BENCHMARK(Blend_Vl)->Name("EnvBlend/TenZonesVsRulesFloor/Vl");
BENCHMARK(BlendRulesFloor_Peer)->Name("EnvBlend/TenZonesVsRulesFloor/Peer");
BENCHMARK(Blend_Vl)->Name("EnvBlend/TenZonesVsFloor/Vl");
BENCHMARK(BlendFloor_Peer)->Name("EnvBlend/TenZonesVsFloor/Peer");
BENCHMARK(Blend_Vl)->Name("EnvBlend/TenZones/Vl");
BENCHMARK(Blend_Peer)->Name("EnvBlend/TenZones/Peer");
