/*
 * Computes the one reverb preset of the sound output from a single static state, frame by frame.
 * ReverbUpdate tops up a ring of rays around the listener, folds the answers waiting in a second
 * ring into a grid of cells, and turns the fresh cells into statistics, then faded derived values,
 * then a scanned preset. That preset is blended with the linked zones and goes to the device when
 * it differs enough from the last one and the limiter allows it. Neither ring has a lock, so all
 * calls belong on one thread. ReverbInitialize comes first, because materials and zone presets are
 * looked up in the settings it stores.
 */
#include "Engine/Audio/AuReverb.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuSettings.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/AuUtil.h"

namespace {

// The seventeen properties of a preset, from room to echoDryMix, in record order.
constexpr unsigned REVERB_PROPERTIES = 17;
// Doubles as the switched-off preset: ReverbOffPreset copies this row, so a change here also moves
// what ReverbStart sends and the base that ReverbBlend adds to.
constexpr float REVERB_MINIMUM[REVERB_PROPERTIES] = {-10000, -10000, -10000, 0.1f, 0.1f, -10000, 0, -10000, 0,
                                       1000,   20,     0,      0,    0,    0,      0, 0};
// Upper ends of the clamp in ReverbBlend. A scanned echoDelay can reach 1.15 + 0.1 = 1.25, for
// example, and is cut to 1.0 there.
constexpr float REVERB_MAXIMUM[REVERB_PROPERTIES] = {0,     0,    0,   20.1f, 2.0f, 1000, 0.3f, 2000, 0.1f,
                                       20000, 1000, 100, 100,   1.0f, 0.9f, 1.0f, 1.0f};
// A blend counts as changed when a property moved by at least its step.
constexpr float REVERB_STEP[REVERB_PROPERTIES] = {1,    1,    1,    0.01f, 0.01f, 100,   0.01f, 0.01f, 0.01f,
                                    1,    1,    1,    1,     0.01f, 0.01f, 0.01f, 0.01f};

// Both ring sizes must be powers of two, because the indices wrap with a mask of size - 1. One
// slot stays empty to tell a full ring from an empty one, so 8 slots hold 7 requests and 16 hold
// 15 results.
constexpr unsigned REVERB_REQUEST_RING = 8;
constexpr unsigned REVERB_RESULT_RING = 16;
constexpr unsigned REVERB_CURSOR_STRIDE = 23;  // coprime with 176: every cell once per 176 rays
constexpr unsigned REVERB_FRESH_CELLS_MIN = 15;
constexpr float REVERB_FRESH_SECONDS = 5.0f;
// Splits near hits from far ones and is also the floor of the far average. It equals the 15.0f at
// which the far distance ramp in ReverbSetDerivedTargets starts, so the two change together.
constexpr float REVERB_NEAR_DISTANCE = 15.0f;
constexpr float REVERB_FADE_SECONDS = 0.75f;
constexpr float REVERB_APPLY_FIRST_SECONDS = 1.0f;
constexpr float REVERB_APPLY_SECONDS = 3.0f;
constexpr double REVERB_PI = 3.14159265358979323846;
// The slices start at 20 degrees below the horizon and end at 80 above it; eleven slices over 100
// degrees give steps of 10.
constexpr double REVERB_ELEVATION_LOW = -20.0 * REVERB_PI / 180.0;
constexpr double REVERB_ELEVATION_HIGH = 80.0 * REVERB_PI / 180.0;
constexpr double REVERB_ELEVATION_SPAN = 100.0 * REVERB_PI / 180.0;
// A direction exactly on a slice edge (every cell's own) must not fall into
// the slice below through rounding.
constexpr double REVERB_SLICE_EDGE = 1e-6;

// The latest answer for one direction. valid without hit means the ray met nothing; a cell that is
// not valid still waits for an answer or got one with an unknown material. time is when the answer
// was processed, not when the ray was cast.
struct ReverbCell {
    float distance;
    float absorption[3];
    float time;
    bool valid;
    bool hit;
};

// The ratios divide by the valid cells, so nearRatio and farRatio add up to hitRatio and none
// exceeds 1.
struct ReverbStatistics {
    unsigned valid, hits, nearHits, farHits;
    float largestDistance;
    // Over all hits, near hits and far hits: distance, mean absorption, LF, MF, HF.
    float average[3][5];
    float hitRatio, nearRatio, farRatio;
};

// Holds no start point: ReverbTakeScanRequest fills it in from the listener's position when the
// ray is collected.
struct ReverbQueuedRequest {
    unsigned cell;
    float end[3];
};

// The settings and the zones are borrowed pointers, so their owners must keep them alive while
// they are held here. applied is what was last meant for the device; hasApplied stays false while
// that is just the off preset from ReverbStart.
struct ReverbState {
    const AudioSettingsData* settings = nullptr;
    ReverbCell cells[REVERB_CELLS] = {};
    ReverbQueuedRequest requests[REVERB_REQUEST_RING] = {};
    unsigned requestRead = 0, requestWrite = 0;
    ReverbScanResult results[REVERB_RESULT_RING] = {};
    unsigned resultRead = 0, resultWrite = 0;
    unsigned cursor = 0;
    ReverbStatistics statistics = {};
    AuFade derived[REVERB_DERIVED];
    ReverbData scanned = {};
    TArray<ReverbTracker*> zones;
    ReverbData applied = {};
    bool hasApplied = false;
    float limiter = 0.0f;
};

ReverbState& ReverbStateGet() {
    static ReverbState s_state;
    return s_state;
}

// Copies the properties as one block starting at room, which works only while all seventeen are
// consecutive floats in ReverbData, in the order of the limit tables.
void ReverbToValues(const ReverbData& preset, float* values) {
    std::memcpy(values, reinterpret_cast<const uint8_t*>(&preset) + offsetof(ReverbData, room),
                REVERB_PROPERTIES * sizeof(float));
}

// Writes the same block back and leaves the name and flags of the preset as they were.
void ReverbFromValues(const float* values, ReverbData* preset) {
    std::memcpy(reinterpret_cast<uint8_t*>(preset) + offsetof(ReverbData, room), values, REVERB_PROPERTIES * sizeof(float));
}

ReverbData ReverbOffPreset() {
    ReverbData off = {};
    ReverbFromValues(REVERB_MINIMUM, &off);
    return off;
}

// Linear from 0 at a to 1 at b and flat outside; ReverbRamp(0.8, 0.5, 1.25) is 0.3 / 0.75 = 0.4.
float ReverbRamp(float x, float a, float b) { return x <= a ? 0.0f : x >= b ? 1.0f : (x - a) / (b - a); }

// Converts a linear gain to hundredths of a decibel: 1.0 gives 0 and 0.5 about -602. The cut-off
// keeps zero and negative gains out of the logarithm.
float ReverbMillibels(float x) { return x < 0.000001f ? -10000.0f : 2000.0f * std::log10(x); }

bool ReverbFinite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

void ReverbResetStatistics(ReverbStatistics* s) {
    *s = ReverbStatistics{};
    // Absorption starts at 1, a room that swallows everything. Together with the zero ratios this
    // makes every derived target 0 until enough rays have been answered.
    for (auto& group : s->average)
        for (unsigned k = 1; k < 5; ++k)
            group[k] = 1.0f;
}

// The device takes the reverb without the echo fields.
void ReverbHandToDevice(const ReverbData& preset) {
    IAudioDevice* device = AudioDeviceGet();
    // Without a device the preset is dropped; ReverbRestart begins again from the off preset once
    // there is a new one.
    if (!device)
        return;
    AuReverbProperties p;
    p.room = preset.room;
    p.roomHF = preset.roomHF;
    p.roomLF = preset.roomLF;
    p.decayTime = preset.decayTime;
    p.decayHFRatio = preset.decayHFRatio;
    p.reflections = preset.reflections;
    p.reflectionsDelay = preset.reflectionsDelay;
    p.reverb = preset.reverb;
    p.reverbDelay = preset.reverbDelay;
    p.referenceHF = preset.referenceHF;
    p.referenceLF = preset.referenceLF;
    p.diffusion = preset.diffusion;
    p.density = preset.density;
    device->SetReverb(p);
}

void ReverbStart(ReverbState& s) {
    // With reverb disabled nothing is reset or sent, and ReverbUpdate stops at the same test.
    if (!AudioContextAudioThread().GetReverb())
        return;
    ReverbReset();
    // Recording the off preset as applied gives ReverbChanged the values the device starts from.
    s.applied = ReverbOffPreset();
    ReverbHandToDevice(s.applied);
    s.limiter = REVERB_APPLY_FIRST_SECONDS;
    s.hasApplied = false;
}

// ---- Scan step ----

void ReverbQueueRequests(ReverbState& s) {
    const AuVec3 p = AudioContextAudioThread().GetListenerFocus().position;
    const float start[3] = {p.x, p.y, p.z};
    // Fills the ring until one slot is left. The bound on n matters when the coordinates are not
    // finite: nothing is queued then, the ring never fills, and the loop would not end without it.
    for (unsigned n = 0; n < REVERB_CELLS && ((s.requestWrite + 1) & (REVERB_REQUEST_RING - 1)) != s.requestRead; ++n) {
        // Consecutive rays point far apart: the cursor goes 23, 46 and so on to 161, then 184
        // wraps to 8. A partly answered pass therefore already covers all sides.
        s.cursor = (s.cursor + REVERB_CURSOR_STRIDE) % REVERB_CELLS;
        // The old answer stops counting as soon as a new ray is due, even if that ray is never
        // answered.
        s.cells[s.cursor].valid = false;
        float direction[3];
        ReverbCellDirection(s.cursor, direction);
        const float end[3] = {start[0] + REVERB_RAY_LENGTH * direction[0], start[1] + REVERB_RAY_LENGTH * direction[1],
                              start[2] + REVERB_RAY_LENGTH * direction[2]};
        if (!ReverbFinite3(start)) {
            AU_LOG("Start coordinate of reverb scan request is NaN or Inf.");
            continue;
        }
        if (!ReverbFinite3(end)) {
            AU_LOG("End coordinate of reverb scan request is NaN or Inf.");
            continue;
        }
        ReverbQueuedRequest& request = s.requests[s.requestWrite];
        request.cell = s.cursor;
        std::memcpy(request.end, end, sizeof end);
        s.requestWrite = (s.requestWrite + 1) & (REVERB_REQUEST_RING - 1);
    }
}

// Answers carry no request id, so the cell is worked out again from the ray itself. The direction
// need not have unit length, because ReverbCellOf uses angles.
void ReverbTakeResult(ReverbState& s, const ReverbScanResult& r) {
    const float direction[3] = {r.end[0] - r.start[0], r.end[1] - r.start[1], r.end[2] - r.start[2]};
    ReverbCell& cell = s.cells[ReverbCellOf(direction)];
    // Cleared before anything is known, so the early return for an unknown material leaves the
    // cell invalid instead of keeping stale values.
    cell = ReverbCell{};
    cell.time = AuTimeGetTotal();
    if (!r.hit) {
        cell.valid = true;
        return;
    }
    const MaterialData* material = s.settings ? AuSettingsFind(s.settings->material, r.material) : nullptr;
    if (!material)
        return;
    const float d[3] = {r.point[0] - r.start[0], r.point[1] - r.start[1], r.point[2] - r.start[2]};
    cell.valid = true;
    cell.hit = true;
    cell.distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    cell.absorption[0] = material->absorptionLF;
    cell.absorption[1] = material->absorptionMF;
    cell.absorption[2] = material->absorptionHF;
}

// Sums of one group of hits: distance, mean absorption, LF, MF, HF.
void ReverbAddHit(float* sums, const ReverbCell& cell) {
    sums[0] += cell.distance;
    sums[1] += (cell.absorption[0] + cell.absorption[1] + cell.absorption[2]) / 3.0f;
    for (unsigned k = 0; k < 3; ++k)
        sums[2 + k] += cell.absorption[k];
}

void ReverbUpdateStatistics(ReverbState& s) {
    const float now = AuTimeGetTotal();
    ReverbStatistics t = {};
    float sums[3][5] = {};
    for (const ReverbCell& cell : s.cells) {
        // Written as a negated comparison so that a time difference that is not a number also
        // skips the cell.
        if (!cell.valid || !(now - cell.time < REVERB_FRESH_SECONDS))
            continue;
        ++t.valid;
        if (!cell.hit)
            continue;
        ++t.hits;
        if (cell.distance > t.largestDistance)
            t.largestDistance = cell.distance;
        ReverbAddHit(sums[0], cell);
        const bool near = cell.distance < REVERB_NEAR_DISTANCE;
        ++(near ? t.nearHits : t.farHits);
        ReverbAddHit(sums[near ? 1 : 2], cell);
    }
    // With fewer than 15 fresh cells the previous statistics stay in place, so the derived values
    // keep their targets instead of jumping on thin data.
    if (t.valid < REVERB_FRESH_CELLS_MIN)
        return;
    const unsigned counts[3] = {t.hits, t.nearHits, t.farHits};
    // An empty group is divided by 1 and keeps averages of 0.
    for (unsigned g = 0; g < 3; ++g)
        for (unsigned k = 0; k < 5; ++k)
            t.average[g][k] = sums[g][k] / static_cast<float>(counts[g] ? counts[g] : 1);
    // Takes effect when there are no far hits, as each far hit is at least this distant; the far
    // ramp then starts from exactly 0.
    if (t.average[2][0] < REVERB_NEAR_DISTANCE)
        t.average[2][0] = REVERB_NEAR_DISTANCE;
    const float valid = static_cast<float>(t.valid);
    // With 40 valid cells, 30 hits and 12 of them near, the ratios are 0.75, 0.3 and 0.45.
    t.hitRatio = static_cast<float>(t.hits) / valid;
    t.nearRatio = static_cast<float>(t.nearHits) / valid;
    t.farRatio = static_cast<float>(t.farHits) / valid;
    s.statistics = t;
}

// Turns the statistics into the targets D0 to D9. The first three are the squared share of LF, MF
// and HF sound that the surfaces return, scaled by how enclosed the listener is.
void ReverbSetDerivedTargets(ReverbState& s) {
    const ReverbStatistics& t = s.statistics;
    const float(&all)[5] = t.average[0];
    const float absorption = all[1];
    // Midway between the average far distance and the largest one, as a share of 100 units: 30 and
    // 90 give 0.6.
    const float size = ReverbRamp((t.average[2][0] + t.largestDistance) / 2.0f, 0.0f, 100.0f);
    // The ratio cannot pass 1, so this ends at 0.5 / 0.75, about 0.67, and is 0 while half the
    // rays or fewer hit something.
    const float hit = ReverbRamp(t.hitRatio, 0.5f, 1.25f);
    const float square = t.hitRatio * t.hitRatio;
    const float targets[REVERB_DERIVED] = {
        (1.0f - all[2]) * (1.0f - all[2]) * hit,
        (1.0f - all[3]) * (1.0f - all[3]) * hit,
        (1.0f - all[4]) * (1.0f - all[4]) * hit,
        square * ReverbRamp((1.0f - absorption) * (1.0f - absorption) * size, 0.0f, 0.95f),
        0.0f,
        (1.0f - t.average[1][1]) * t.nearRatio,
        ReverbRamp(all[0], 2.0f, 200.0f),
        ReverbRamp(t.hitRatio, 0.5f, 1.6f) * size * (1.0f - absorption),
        square * (1.0f - t.average[2][1]),
        t.farRatio * ReverbRamp(t.average[2][0], 15.0f, 120.0f),
    };
    // A fade starts only for a target that moved; starting it every frame would keep beginning the
    // 0.75 seconds anew.
    for (unsigned i = 0; i < REVERB_DERIVED; ++i)
        if (targets[i] != s.derived[i].target)
            s.derived[i].Start(targets[i], REVERB_FADE_SECONDS);
}

// Reads the faded current values, not the targets, so the preset glides when the surroundings
// change. Values may lie outside the limits here, because ReverbBlend clamps them.
void ReverbBuildScannedPreset(ReverbState& s) {
    float d[REVERB_DERIVED];
    for (unsigned i = 0; i < REVERB_DERIVED; ++i)
        d[i] = s.derived[i].current;
    ReverbData& p = s.scanned;
    p = ReverbOffPreset();
    p.referenceHF = 5000.0f;
    p.referenceLF = 250.0f;
    p.diffusion = 100.0f;
    p.density = 100.0f;
    p.decayHFRatio = 0.83f;
    p.reverb = ReverbMillibels(AudioGetReverbLevel());
    // The 0.3 keeps some room even with no hits: a derived value of 0 gives about -1046. room
    // follows the MF value d[1], while roomHF and roomLF take d[2] and d[0].
    p.room = ReverbMillibels(0.95f * d[1] + 0.3f);
    p.roomHF = ReverbMillibels(0.95f * d[2] + 0.3f);
    p.roomLF = ReverbMillibels(0.95f * d[0] + 0.3f);
    p.decayTime = 5.5f * d[3];
    p.reverbDelay = 0.1f * d[4];
    p.reflections = ReverbMillibels(d[5]);
    p.reflectionsDelay = 0.3f * d[6];
    p.echoDelay = 1.15f * d[9] + 0.1f;
    p.echoDecayRatio = 0.45f * d[8] + 0.1f;
    // Clamped here because the echo level is a free factor that can push the mix past 1.
    const float wet = (0.7f * d[7] + 0.3f) * AudioGetEchoLevel();
    p.echoWetMix = wet < 0.0f ? 0.0f : wet > 1.0f ? 1.0f : wet;
    p.echoDryMix = 1.0f;
}

void ReverbScanStep(ReverbState& s) {
    const float dt = AuTimeGetDelta();
    for (AuFade& fade : s.derived)
        fade.Advance(dt);
    // Requests go first because queuing clears cells: an answer already waiting for one of them is
    // then still stored below.
    ReverbQueueRequests(s);
    while (s.resultRead != s.resultWrite) {
        ReverbTakeResult(s, s.results[s.resultRead]);
        s.resultRead = (s.resultRead + 1) & (REVERB_RESULT_RING - 1);
    }
    ReverbUpdateStatistics(s);
    ReverbSetDerivedTargets(s);
    ReverbBuildScannedPreset(s);
}

// ---- Zone blend ----

ReverbData ReverbBlend(const ReverbState& s) {
    // Slot 0 is the scanned preset and the zones follow. Zones without a known preset or a usable
    // weight take no slot, so they do not count towards the maximum.
    const ReverbData* presets[1 + REVERB_ZONES_MAX] = {&s.scanned};
    float weights[1 + REVERB_ZONES_MAX] = {};
    unsigned count = 1;
    float zoneSum = 0.0f;
    for (const ReverbTracker* zone : s.zones) {
        if (count > REVERB_ZONES_MAX)
            break;
        const ReverbData* preset = s.settings ? AuSettingsFind(s.settings->reverb, zone->name) : nullptr;
        // Weights come from script values: only a finite positive one counts.
        if (!preset || !(zone->weight > 0.0f) || !std::isfinite(zone->weight))
            continue;
        presets[count] = preset;
        weights[count++] = zone->weight;
        zoneSum += zone->weight;
    }
    // The scan gets what the zones leave over: weights 0.5 and 0.25 leave it 0.25. Two zones of
    // 1.0 leave it nothing, and the total of 2 makes each count half. The total is never below 1,
    // so the division holds without zones too.
    weights[0] = 1.0f - (zoneSum < 1.0f ? zoneSum : 1.0f);
    const float total = weights[0] + zoneSum;
    float off[REVERB_PROPERTIES];
    ReverbToValues(ReverbOffPreset(), off);
    float values[REVERB_PROPERTIES];
    for (unsigned k = 0; k < REVERB_PROPERTIES; ++k)
        values[k] = off[k];
    // Adds each preset's weighted distance from the off values. As the shares add up to 1, this
    // equals a weighted average.
    for (unsigned i = 0; i < count; ++i) {
        float preset[REVERB_PROPERTIES];
        ReverbToValues(*presets[i], preset);
        for (unsigned k = 0; k < REVERB_PROPERTIES; ++k)
            values[k] += weights[i] / total * (preset[k] - off[k]);
    }
    for (unsigned k = 0; k < REVERB_PROPERTIES; ++k)
        values[k] = values[k] < REVERB_MINIMUM[k] ? REVERB_MINIMUM[k] : values[k] > REVERB_MAXIMUM[k] ? REVERB_MAXIMUM[k] : values[k];
    ReverbData blend = ReverbOffPreset();
    ReverbFromValues(values, &blend);
    return blend;
}

// One property reaching its step is enough. Values that are not a number compare as unchanged.
bool ReverbChanged(const ReverbData& a, const ReverbData& b) {
    float x[REVERB_PROPERTIES], y[REVERB_PROPERTIES];
    ReverbToValues(a, x);
    ReverbToValues(b, y);
    for (unsigned k = 0; k < REVERB_PROPERTIES; ++k)
        if (std::fabs(x[k] - y[k]) >= REVERB_STEP[k])
            return true;
    return false;
}

}  // namespace

// Rounds down to a slice in both angles and numbers the cells row by row. Direction (0, 1, 0) has
// azimuth 90 degrees, column 4, and elevation 0, row 2, so it is cell 2 * 16 + 4 = 36.
unsigned ReverbCellOf(const float direction[3]) {
    const double x = direction[0], y = direction[1], z = direction[2];
    double azimuth = std::atan2(y, x);
    if (azimuth < 0.0)
        azimuth += 2.0 * REVERB_PI;
    const double horizontal = std::sqrt(x * x + y * y);
    // z is negated because it grows downwards. The floor on the horizontal part gives a
    // zero-length direction elevation 0; straight up comes out near 89 degrees and is clamped to
    // 80.
    double elevation = std::atan2(-z, horizontal > 0.01 ? horizontal : 0.01);
    elevation = elevation < REVERB_ELEVATION_LOW ? REVERB_ELEVATION_LOW : elevation > REVERB_ELEVATION_HIGH ? REVERB_ELEVATION_HIGH : elevation;
    // A direction that is not a number lands in slice 0 (a zero-length one has azimuth 0 already).
    const double hs = azimuth / (2.0 * REVERB_PI) * REVERB_HORIZONTAL_SLICES + REVERB_SLICE_EDGE;
    const double vs = (elevation - REVERB_ELEVATION_LOW) / REVERB_ELEVATION_SPAN * (REVERB_VERTICAL_SLICES - 1) + REVERB_SLICE_EDGE;
    // Limited before the cast, since converting an out-of-range double to unsigned is undefined.
    // An azimuth just under a full turn can reach 16 through the edge term and is lowered to 15
    // below.
    unsigned h = hs >= 0.0 ? static_cast<unsigned>(hs < REVERB_HORIZONTAL_SLICES ? hs : REVERB_HORIZONTAL_SLICES) : 0;
    unsigned v = vs >= 0.0 ? static_cast<unsigned>(vs < REVERB_VERTICAL_SLICES ? vs : REVERB_VERTICAL_SLICES) : 0;
    if (h > REVERB_HORIZONTAL_SLICES - 1)
        h = REVERB_HORIZONTAL_SLICES - 1;
    if (v > REVERB_VERTICAL_SLICES - 1)
        v = REVERB_VERTICAL_SLICES - 1;
    return v * REVERB_HORIZONTAL_SLICES + h;
}

// Gives the unit vector at the lower edge of both slices, not the middle; cell 36 gives (0, 1, 0).
// This is the reverse of ReverbCellOf.
void ReverbCellDirection(unsigned cell, float out[3]) {
    ASSERTMSG(cell < REVERB_CELLS, "horizontalIndex < NUM_HORIZONTAL_SLICES");
    const double azimuth = (cell % REVERB_HORIZONTAL_SLICES) * 2.0 * REVERB_PI / REVERB_HORIZONTAL_SLICES;
    const double elevation = (cell / REVERB_HORIZONTAL_SLICES) * REVERB_ELEVATION_SPAN / (REVERB_VERTICAL_SLICES - 1) +
                             REVERB_ELEVATION_LOW;
    out[0] = static_cast<float>(std::cos(elevation) * std::cos(azimuth));
    out[1] = static_cast<float>(std::cos(elevation) * std::sin(azimuth));
    out[2] = static_cast<float>(-std::sin(elevation));
}

// Leaves the cursor, the zones, the settings and the scanned and applied presets alone.
void ReverbReset() {
    ReverbState& s = ReverbStateGet();
    for (ReverbCell& cell : s.cells)
        cell = ReverbCell{};
    s.requestRead = s.requestWrite = 0;
    s.resultRead = s.resultWrite = 0;
    ReverbResetStatistics(&s.statistics);
    for (AuFade& fade : s.derived)
        fade.SetValue(0.0f);
}

void ReverbInitialize(const AudioSettingsData* settings) {
    ReverbState& s = ReverbStateGet();
    s.settings = settings;
    // Checks that each cell's direction leads back to the same cell. If it did not, answers would
    // be stored under another cell than the one that asked.
    for (unsigned cell = 0; cell < REVERB_CELLS; ++cell) {
        float direction[3];
        ReverbCellDirection(cell, direction);
        ASSERTMSG(ReverbCellOf(direction) == cell, "hindex == i");
    }
    ReverbStart(s);
}

void ReverbRestart() { ReverbStart(ReverbStateGet()); }

void ReverbShutdown() {
    ReverbState& s = ReverbStateGet();
    // Clearing the flag lets the owners link their trackers again later and turns a late
    // ReverbRemoveTracker into a no-op.
    for (ReverbTracker* zone : s.zones)
        zone->linked = false;
    s.zones.Clear();
    s.settings = nullptr;
    // The next initialize scans from the first cell again, as this one did.
    s.cursor = 0;
}

// The linked flag keeps a tracker from entering twice, which would count its weight twice. Order
// of linking matters, as the blend takes the first usable zones.
void ReverbAddTracker(ReverbTracker* tracker) {
    if (!tracker || tracker->linked)
        return;
    ReverbStateGet().zones.Add(tracker);
    tracker->linked = true;
}

void ReverbRemoveTracker(ReverbTracker* tracker) {
    if (!tracker || !tracker->linked)
        return;
    TArray<ReverbTracker*>& zones = ReverbStateGet().zones;
    for (unsigned i = 0; i < zones.Count(); ++i)
        if (zones[i] == tracker) {
            zones.RemoveAt(i);
            break;
        }
    tracker->linked = false;
}

void ReverbUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    if (!AudioContextAudioThread().GetReverb())
        return;
    ReverbState& s = ReverbStateGet();
    s.limiter -= AuTimeGetDelta();
    ReverbScanStep(s);
    const ReverbData blend = ReverbBlend(s);
    // Compares with what was last applied, not with the last frame, so slow drift adds up until it
    // passes a step. The first change goes out at once; after that, one arriving 1 second after an
    // apply waits 2 more.
    if (!ReverbChanged(blend, s.applied) || (s.hasApplied && s.limiter > 0.0f))
        return;
    s.applied = blend;
    s.hasApplied = true;
    s.limiter = REVERB_APPLY_SECONDS;
    ReverbHandToDevice(blend);
}

bool ReverbTakeScanRequest(ReverbScanRequest* out) {
    ReverbState& s = ReverbStateGet();
    if (s.requestRead == s.requestWrite)
        return false;
    const ReverbQueuedRequest& request = s.requests[s.requestRead];
    // The start is where the listener is now, while the end was fixed at queuing. The answer is
    // filed by the ray actually cast, so a small move in between shifts its direction only
    // slightly.
    const AuVec3 p = AudioContextAudioThread().GetListenerFocus().position;
    *out = ReverbScanRequest{1, request.cell, {p.x, p.y, p.z}, {}};
    std::memcpy(out->end, request.end, sizeof out->end);
    s.requestRead = (s.requestRead + 1) & (REVERB_REQUEST_RING - 1);
    return true;
}

void ReverbPutScanResult(const ReverbScanResult& result) {
    // The game's answer is outside data: a ray or hit that is not a number
    // would poison the room statistics.
    if (!ReverbFinite3(result.start) || !ReverbFinite3(result.end) || (result.hit && !ReverbFinite3(result.point)))
        return;
    ReverbState& s = ReverbStateGet();
    const unsigned next = (s.resultWrite + 1) & (REVERB_RESULT_RING - 1);
    // A full ring drops the answer; its cell stays as it was until the cursor comes round again.
    if (next == s.resultRead)
        return;
    s.results[s.resultWrite] = result;
    s.resultWrite = next;
}

// Refers to the live state, so the next ReverbUpdate changes what the caller sees.
const ReverbData& ReverbGetScanned() { return ReverbStateGet().scanned; }

bool ReverbGetApplied(ReverbData* out) {
    *out = ReverbStateGet().applied;
    return ReverbStateGet().hasApplied;
}

float ReverbGetDerived(unsigned index) { return index < REVERB_DERIVED ? ReverbStateGet().derived[index].current : 0.0f; }

// Counts old answers too, so the number can be higher than the count of fresh cells behind the
// statistics.
unsigned ReverbGetValidCellCount() {
    unsigned count = 0;
    for (const ReverbCell& cell : ReverbStateGet().cells)
        count += cell.valid ? 1u : 0u;
    return count;
}
