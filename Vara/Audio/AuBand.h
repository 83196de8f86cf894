#pragma once
// Musical instruments on the audio thread: a musician per player who holds
// an instrument, the queue that plays the notes the server relays for other
// players at their offsets, and bands whose members play the parts of a
// piece of sheet music together, one measure after the other.
//
// Audio thread only; the band manager (AuBandManager.h) is the way in.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Audio/AuInstrument.h"
#include "Vara/Audio/AuGroove.h"

namespace Au {

// Part types: 0-2 melodic, 3 drums. A musician asking for type 4 plays his
// instrument's own type.
constexpr uint32_t AU_SHEET_PART_TYPES = 4;
constexpr uint32_t AU_SHEET_PART_BEAT = 3;
constexpr uint32_t AU_PART_TYPE_OWN = 4;
// Beats per measure until a measure gives some.
constexpr uint32_t AU_SHEET_DEFAULT_BEATS = 4;

struct AuSheetNote {
    uint8_t pitch = 0;
    // Ticks from the measure's start (the part's resolution is ticks a beat).
    uint32_t tick = 0;
};
struct AuSheetMeasure {
    // From 1.
    uint32_t number = 1;
    // 0: as the measure before.
    uint32_t beats = 0;
    TArray<AuSheetNote> notes;
};
struct AuSheetPart {
    uint32_t type = 0;
    uint32_t resolution = 0;
    TArray<AuSheetMeasure> measures;
};
struct AuSheetMusic {
    uint32_t tempoBpm = 0;
    TArray<AuSheetPart> parts;
};
// Null when a band can play the music, else what is wrong with it.
const char* AuSheetMusicFault(const AuSheetMusic& music);

struct AuInstrumentDef {
    uint32_t id = 0;
    uint32_t partType = 0;
    // The instrument's audio script.
    const char16_t* script = nullptr;
};

// The audio settings name each instrument's script "instrument" numbered
// with the instrument's id (1 to 15; other ids have none).
constexpr Token64 AuInstrumentScriptName(uint32_t instrumentId) {
    return instrumentId >= 1 && instrumentId <= 15 ? Token64("instrument").WithNumber(instrumentId) : TOKEN64_INVALID;
}

// The engine's instrument that sounds a musician's notes.
class IAuNotePlayer {
public:
    virtual void PlayNote(uint8_t note, float gain) = 0;
    virtual void StopNote(uint8_t note) = 0;
    // A drum kit's hit.
    virtual void PlayCue(Token64 cue, float velocity) = 0;
    virtual void Release() = 0;

protected:
    ~IAuNotePlayer() = default;
};
// Makes the instrument of a definition (null: the musician plays silently).
using AuNotePlayerFactory = IAuNotePlayer* (*)(const AuInstrumentDef& def);

// Relayed notes start the queue's clock with the first one; each plays at its
// stamp's distance from the first stamp. A note further ahead than
// AU_NOTE_QUEUE_AHEAD_SECONDS, or beyond AU_NOTE_QUEUE_LIMIT waiting notes,
// is dropped.
constexpr double AU_NOTE_QUEUE_AHEAD_SECONDS = 10.0;
constexpr unsigned AU_NOTE_QUEUE_LIMIT = 256;

class CTimeStampEventQueue {
public:
    struct Event {
        double at;
        uint8_t note;
        uint8_t velocity;
        bool on;
    };
    // now: the queue's clock in seconds. False when dropped.
    bool Push(double stamp, uint8_t note, uint8_t velocity, bool on, double now);
    // Fires every event due before now, earliest first (arrival order among
    // equal times).
    template <class F>
    void Update(double now, F fire) {
        while (m_head < m_events.Count() && m_events[m_head].at < now)
            fire(m_events[m_head++]);
        // The fired ones go once they are half the array: a queue that
        // never runs empty still holds at most twice its notes.
        if (m_head == m_events.Count()) {
            m_events.Clear();
            m_head = 0;
        } else if (m_head >= 32 && m_head * 2 >= m_events.Count()) {
            m_events.Move(0, m_head, m_events.Count() - m_head);
            m_events.SetCount(m_events.Count() - m_head);
            m_head = 0;
        }
    }
    unsigned Count() const { return m_events.Count() - m_head; }

private:
    // Sorted by time from m_head on; the fired ones before it.
    TArray<Event> m_events;
    unsigned m_head = 0;
    bool m_started = false;
    double m_startClock = 0.0;
    double m_firstStamp = 0.0;
};

class CBand;
class CBandManager;

class CMusician final : public Audio::IAuMusician, private IAuGrooveOutput {
public:
    CMusician(CBandManager* manager, uint32_t playerId, const AuInstrumentDef& def, IAuNotePlayer* player);
    // A drummer: plays his kit's groove (part type 3).
    CMusician(CBandManager* manager, uint32_t playerId, const AuDrumDef* drums, IAuNotePlayer* player);
    ~CMusician();
    CMusician(const CMusician&) = delete;
    CMusician& operator=(const CMusician&) = delete;

    uint32_t GetPlayerId() const { return m_playerId; }
    uint32_t GetInstrumentPartType() const { return m_def.partType; }
    // The played-note interface: the local player's keyboard or skill bar.
    void NoteOn(uint64_t timestamp, unsigned note, unsigned velocity) override;
    void NoteOff(uint64_t timestamp, unsigned note) override;
    // Notes relayed for this player.
    bool QueueNote(double stamp, uint8_t note, uint8_t velocity, bool on, double now) {
        return m_queue.Push(stamp, note, velocity, on, now);
    }
    void UpdateQueue(double now);
    unsigned QueuedNotes() const { return m_queue.Count(); }
    CGroovePlayer* GetGroove() { return m_groove; }

    // Band play.
    uint32_t m_partType = AU_PART_TYPE_OWN;
    const AuSheetPart* m_part = nullptr;
    CBand* m_band = nullptr;
    bool m_active = false;
    bool m_finished = false;
    uint32_t m_lastTick = 0;
    bool m_ticked = false;
    unsigned m_measureIndex = 0;
    uint32_t m_beats = AU_SHEET_DEFAULT_BEATS;
    bool IsLeader() const;
    void Tick(uint32_t tick);

private:
    void PlayMeasure(uint32_t tick);
    void Play(uint8_t note, unsigned velocity);
    void PlayCue(Token64 cue, float velocity) override;

    CBandManager* m_manager;
    uint32_t m_playerId;
    AuInstrumentDef m_def;
    IAuNotePlayer* m_player;
    CGroovePlayer* m_groove = nullptr;
    CTimeStampEventQueue m_queue;
};

class CBand {
public:
    CBand(CMusician* leader, const AuSheetMusic* music);
    CMusician* GetLeader() const { return m_leader; }
    const AuSheetMusic* GetSheetMusic() const { return m_music; }
    // The musician gets the next part of his type, or of a substitute type.
    void Add(CMusician* musician);
    void Remove(CMusician* musician);
    unsigned MemberCount() const { return m_members.Count(); }
    CMusician* Member(unsigned index) const { return m_members[index]; }
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_paused; }
    // The tick's length for this music, in milliseconds.
    uint32_t TickMs() const;
    void Start();
    void Stop();
    void Pause();
    void Resume();
    void Tick();
    // A member's part has no measure left.
    void MemberEnded(CMusician* musician);

private:
    CMusician* m_leader = nullptr;
    const AuSheetMusic* m_music = nullptr;
    TArray<CMusician*> m_members;
    uint32_t m_partCount[AU_SHEET_PART_TYPES] = {};
    uint32_t m_cursor[AU_SHEET_PART_TYPES] = {};
    uint32_t m_largestResolution = 1;
    bool m_playing = false;
    bool m_paused = false;
    uint32_t m_tickCount = 0;
};

}  // namespace Au
