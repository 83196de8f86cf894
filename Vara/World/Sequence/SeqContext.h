#pragma once
// Sequences: timed key tracks that animate effects and presentation
// objects. A player plays a set of sequences on one clock: each frame it
// moves its clock forward, reports every event key the clock passed and,
// for each track, the pair of keys around the current time with the blend
// factor between them. The sequence context owns every player and advances
// the running ones once per frame.
//
// Client context thread only; no locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"

namespace Sequence {

struct SequenceKey {
    float time = 0;  // seconds, ascending within a track
    float value = 0;
    uint32_t unused[2] = {};
    uint8_t payload[40] = {};
    float value56 = 0;
    float value60 = 0;
};
struct SequenceTrack {
    uint32_t target = 0;  // handed to listeners; 0 skips the track
    uint32_t unused = 0;
    const SequenceKey* keys = nullptr;
    uint32_t keyCount = 0;
};
// The caller's; a player does not own its sequences.
struct SequenceDef {
    float duration = 0;  // seconds
    const SequenceTrack* tracks = nullptr;
    uint32_t trackCount = 0;
};

class IPlayerNotify {
public:
    virtual void OnKey(uint32_t target, const uint8_t* payload, float value, float value56, float value60) = 0;
    virtual void OnBlend(uint32_t target, const uint8_t* earlier, const uint8_t* later, float factor) = 0;

protected:
    ~IPlayerNotify() = default;
};

class CContext;

class CPlayer {
public:
    explicit CPlayer(CContext* owner);
    virtual ~CPlayer() = default;
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    virtual void AddSequence(const SequenceDef* sequence);
    virtual void RemoveSequence(const SequenceDef* sequence);
    virtual float GetTime() const { return m_time; }
    virtual void SetTime(float seconds);
    virtual void AddListener(IPlayerNotify* notify);
    virtual void RemoveListener(IPlayerNotify* notify);

    // Moves the clock and reports; asks the owner to stop it once every
    // sequence has run its duration.
    void Advance(uint32_t elapsedMs);

private:
    CContext* m_owner;
    float m_previous = 0;
    float m_time = 0;
    TWorldListeners<IPlayerNotify> m_listeners;
    TArray<const SequenceDef*> m_sequences{64};
};

class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void Advance(uint32_t elapsedMs);
    CPlayer* CreatePlayer();
    void DestroyPlayer(CPlayer* player);
    void Play(CPlayer* player);
    void Stop(CPlayer* player);
    bool IsRunning(const CPlayer* player) const;
    unsigned GetPlayerCount() const { return m_players.Count(); }
    unsigned GetActiveCount() const { return m_active; }

private:
    unsigned IndexOf(const CPlayer* player) const;
    TArray<CPlayer*> m_players{16};
    unsigned m_active = 0;
};

// The process's context.
CContext* SequenceContextGet();

}  // namespace Sequence
