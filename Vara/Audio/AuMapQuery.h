#pragma once
// The map answers the audio engine's questions: the rays it casts for the
// occlusion of its emitters and for its reverb go through the loaded map's
// collision layer (props, terrain, zones and obstacles), and the listener
// query gives the terrain surface under a point. A ray's answer carries
// whether it hit, the surface it hit and where, and the terrain surface at
// its end point, which the engine compares with the one under the listener
// to tell whether a hit stands in another place than the listener. Without
// a map nothing is hit and the listener stands nowhere (all bits set).
//
// With the ".audio visualize" switch each ray leaves a debug line for half
// a second; with ".audio scan" the terrain probe casts along the listener's
// facing at most five times a second. Client context thread only (the
// engine asks from its game-thread update).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Audio/AuListener.h"

namespace Au {

constexpr uint64_t AU_TERRAIN_NOWHERE = ~uint64_t{0};

// The lines' colours (ARGB): a hit, nothing hit, and a hit on a surface the
// map does not name.
constexpr uint32_t AU_LINE_HIT = 0xff00ff00;
constexpr uint32_t AU_LINE_CLEAR = 0xff0000ff;
constexpr uint32_t AU_LINE_UNNAMED = 0xffff4040;
constexpr float AU_LINE_SECONDS = 0.5f;

// Every kind of the map's own geometry stops a sound: props, terrain, zones
// and obstacles (characters and the things that move do not).
constexpr uint32_t AU_SOUND_RAY_MASK = 0x200 | 0x400 | 0x800 | 0x1000;

// What a segment (game units) hits.
struct AuMapRay {
    bool hit;
    uint64_t surface;  // of the hit, 0 when the map names none
    Coord3f point;     // of the hit, else the end
    uint64_t terrain;  // the terrain surface at the end point
};
AuMapRay AuMapCastRay(const Coord3f& start, const Coord3f& end);

// A debug line: it fades out over its life and goes when that ends.
struct AuDebugLine {
    Coord3f start;
    Coord3f end;
    uint32_t argb;
    float life;
    float opacity;
    // The colour with the opacity as its alpha.
    uint32_t Drawn() const;
};

// The terrain probe's start below the listener and its length.
constexpr float AU_PROBE_BELOW = 40.0f;
constexpr float AU_PROBE_LENGTH = 20000.0f;
constexpr float AU_PROBE_SECONDS = 0.2f;

class CMapQuery final : public Audio::IAuScanner {
public:
    // The engine's ray: answer words 0 (hit), 2-3 (the surface hit), 4-6
    // (where) and 8-9 (the terrain at the end).
    void CastRay(const AuScanRequest& request, uint32_t answer[10]) override;
    // The terrain at the position, or AU_TERRAIN_NOWHERE without a map.
    uint64_t QueryListener(const float position[3]) override;

    // Each frame: the lines age by the frame's seconds; true when the probe
    // is due (its switch on, 200 ms since the last).
    // Inline: without lines and with the switch off, an empty frame's
    // audio step makes no call here.
    bool Advance(float seconds, bool visualize, bool probe) {
        m_visualize = visualize;
        if (m_lines.Count())
            AgeLines(seconds);
        m_probeWait -= seconds;
        if (!probe || m_probeWait > 0.0f)
            return false;
        m_probeWait = AU_PROBE_SECONDS;
        return true;
    }
    // A cast from below the listener along its facing; its line, and the
    // text "collision: yes|no, terrain: NAME|(unset)".
    void Probe(const Coord3f& listener, const Coord3f& facing);
    const char* GetProbeText() const { return m_probeText; }
    void AddLine(const Coord3f& start, const Coord3f& end, uint32_t argb);
    const TArray<AuDebugLine>& Lines() const { return m_lines; }
    // Every line goes (the sound's stop, a map left).
    void Clear();

private:
    void AgeLines(float seconds);

    TArray<AuDebugLine> m_lines;
    bool m_visualize = false;
    float m_probeWait = 0.0f;
    char m_probeText[64] = {};
};

}  // namespace Au
