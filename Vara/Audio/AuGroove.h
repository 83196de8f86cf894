#pragma once
// The groove of a drum kit: patterns of drum tracks played tick by tick
// (one tick a subdivision of the beat), fills of a drawn length between
// them, and the metronome click. A track's hits are drawn, but from the
// track's own seed restarted with each cycle: the same track plays the same
// hits at the same tick in every run and for every listener, whenever the
// pattern was started.
//
// Audio thread (a drummer's musician owns it).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Common/Random.h"
#include "Services/Token/Token.h"

namespace Au {

struct AuGrooveTrack {
    Token64 cue;
    uint32_t seed = 0;
    // The chance of a hit (0 to 100) at each tick of the cycle.
    TArray<uint8_t> chance;
};
constexpr uint32_t AU_GROOVE_PATTERNS = 5;
constexpr uint32_t AU_GROOVE_FILLS = 2;
constexpr uint32_t AU_GROOVE_FILL_MIN = 8;
constexpr uint32_t AU_GROOVE_FILL_MAX = 12;

struct AuDrumDef {
    uint32_t id = 0;
    TArray<AuGrooveTrack> patterns[AU_GROOVE_PATTERNS];
    TArray<AuGrooveTrack> fills[AU_GROOVE_FILLS];
    Token64 clickCue;
    // Empty: the default click, 1 0 0 0  1 0 0 0  1 0 1 0  1 0 1 0.
    TArray<uint8_t> click;
};

// Where the hits go.
class IAuGrooveOutput {
public:
    virtual void PlayCue(Token64 cue, float velocity) = 0;

protected:
    ~IAuGrooveOutput() = default;
};

class CGroovePlayer {
public:
    enum EState : uint8_t { STATE_PLAYING = 0, STATE_STOPPED = 2 };

    // seed: the draws that are not the tracks' own (the fills' lengths).
    CGroovePlayer(const AuDrumDef* def, IAuGrooveOutput* output, uint32_t seed);
    // 0 nothing, 1-5 a pattern (started), 6 and 7 a fill of kind 0 or 1,
    // 8 stop.
    void SetMode(uint32_t mode);
    void Stop() { m_state = STATE_STOPPED; }
    void SetClick(bool on) { m_click = on; }
    void Tick(uint32_t tick);
    EState GetState() const { return m_state; }
    // Ticks of the fill still to play (0: none).
    uint32_t FillLeft() const { return m_fillLeft; }

private:
    void PlayTracks(const TArray<AuGrooveTrack>& tracks, uint32_t tick, bool resync);

    const AuDrumDef* m_def;
    IAuGrooveOutput* m_output;
    RandomMwc m_random{};
    EState m_state = STATE_STOPPED;
    uint32_t m_pattern = 0;
    uint32_t m_fillKind = 0;
    uint32_t m_fillLeft = 0;
    bool m_resync = true;
    bool m_click = false;
    // One generator per cue.
    struct CueRandom {
        Token64 cue;
        RandomMwc random;
    };
    TArray<CueRandom> m_cueRandom;
};

}  // namespace Au
