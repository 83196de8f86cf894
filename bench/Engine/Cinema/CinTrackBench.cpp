// Sequence tracks: 10,000 curve tracks of eight keys each evaluated at one
// time a frame through their type's mode, against a plain Hermite loop over
// the same keys that only finds the segment and interpolates (the floor:
// the work every curve value needs).

#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Cinema/CinTracks.h"

namespace {

constexpr unsigned TRACKS = 10000;
constexpr unsigned KEYS = 8;

// Each track points at its own run of eight keys inside one flat array. That array gets its full
// size before any pointer is taken and must not be resized afterwards, or the tracks would dangle.
struct Tracks {
    Tracks() : keys(TRACKS * KEYS), tracks(TRACKS) {
        for (unsigned i = 0; i < TRACKS; ++i) {
            // Key times are 0 to 7, one apart. Values step by 7 and wrap at 50: track 0 gets 0, 7,
            // 14 up to 49, while track 1 ends on 0.
            for (unsigned k = 0; k < KEYS; ++k)
                keys[i * KEYS + k] = {static_cast<float>(k), static_cast<float>((i + k * 7) % 50), 0.5f, -0.25f};
            CinTrackData& track = tracks[i];
            track = {};
            track.curveKeyCount = KEYS;
            track.curveKey = &keys[i * KEYS];
            // Even tracks get 13 and odd ones 24, so the two modes alternate through the whole
            // pass.
            track.type = static_cast<uint8_t>(i % 2 ? 24 : 13);  // raw and clamped
        }
    }
    std::vector<CinCurveKeyData> keys;
    std::vector<CinTrackData> tracks;
};

Tracks& Shared() {
    static Tracks tracks;
    return tracks;
}

void CurveTracksOwn(benchmark::State& state) {
    Tracks& data = Shared();
    float t = 0.1f;
    for (auto _ : state) {
        float sum = 0;
        for (const CinTrackData& track : data.tracks)
            sum += Cinema::EvaluateCurve(track, t);
        // Consuming the sum keeps the compiler from dropping the evaluations.
        benchmark::DoNotOptimize(sum);
        // Time sweeps from 0.1 to just above 6.8 and restarts, staying strictly between the first
        // key at 0 and the last at 7, so every evaluation has a segment to interpolate.
        t = t > 6.8f ? 0.1f : t + 0.013f;
    }
    state.SetItemsProcessed(state.iterations() * TRACKS);
}

// Needs at least one key, with times in ascending order. Times at or outside the ends return the
// end key's value.
float Hermite(const CinCurveKeyData* keys, unsigned count, float t) {
    if (t <= keys[0].time)
        return keys[0].value;
    if (t >= keys[count - 1].time)
        return keys[count - 1].value;
    unsigned i = 0;
    // No bounds check is needed: t is below the last key's time here, so the search stops by then.
    // A time exactly on a key selects the segment starting there.
    while (keys[i + 1].time <= t)
        ++i;
    const CinCurveKeyData& a = keys[i];
    const CinCurveKeyData& b = keys[i + 1];
    // For t = 2.5, i is 2 and u is 0.5; on track 0 the values 14 and 21 each weigh 0.5, giving
    // 17.5 before the tangent terms.
    const float u = (t - a.time) / (b.time - a.time);
    const float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * a.outTangent + (-2 * u3 + 3 * u2) * b.value +
           (u3 - u2) * a.inTangent;
}

void CurveTracksFloor(benchmark::State& state) {
    Tracks& data = Shared();
    float t = 0.1f;
    for (auto _ : state) {
        float sum = 0;
        for (const CinTrackData& track : data.tracks)
            sum += Hermite(track.curveKey, track.curveKeyCount, t);
        benchmark::DoNotOptimize(sum);
        // The same time sweep as in CurveTracksOwn, so both loops evaluate the same moments.
        t = t > 6.8f ? 0.1f : t + 0.013f;
    }
    state.SetItemsProcessed(state.iterations() * TRACKS);
}

}  // namespace

BENCHMARK(CurveTracksOwn)->Name("Cinema/CurveTracks10000/Vl");
BENCHMARK(CurveTracksFloor)->Name("Cinema/CurveTracks10000/Peer");
