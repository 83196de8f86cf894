#pragma once
// The band manager: the one way between the game and the musicians and
// bands on the audio thread (AuBand.h). A musical operation called on the
// game thread is queued for the audio thread; called on the audio thread it
// acts at once. The local player's notes come back to the game thread for
// the note listener, which sends them to the server.
//
// The instrument host is the audio thread's side: registered with the
// engine's instrument layer, it ticks the playing bands on its timer,
// delivers the queued operations and plays the relayed notes when due.

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuInstrument.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuThreads.h"
#include "Vara/Audio/AuBand.h"

namespace Au {

// Game thread: the local player's notes.
class IAuNoteListener {
public:
    virtual void OnNoteOn(uint64_t timestamp, uint8_t note, uint8_t velocity) = 0;
    virtual void OnNoteOff(uint64_t timestamp, uint8_t note) = 0;

protected:
    ~IAuNoteListener() = default;
};

// The velocities a played note is kept within.
constexpr unsigned AU_NOTE_VELOCITY_MIN = 10;
constexpr unsigned AU_NOTE_VELOCITY_MAX = 120;

class CBandManager {
public:
    void AddRef();
    void Release();

    // Any thread. A player without a musician is ignored.
    void CreateBand(uint32_t leaderId, const AuSheetMusic* music);
    void DisbandBand(uint32_t leaderId);
    void JoinBand(uint32_t leaderId, uint32_t playerId);
    void LeaveBand(uint32_t playerId);
    // The band's leader only.
    void StartBand(uint32_t playerId);
    void StopBand(uint32_t playerId);
    void PauseBand(uint32_t playerId);
    void ResumeBand(uint32_t playerId);
    // A local musician replaces the one before (whose band it leaves) and
    // hears the MIDI keyboard.
    void AddMusician(uint32_t playerId, const AuInstrumentDef& def, bool local);
    void AddDrummer(uint32_t playerId, const AuDrumDef* drums);
    void RemoveMusician(uint32_t playerId);
    // A drummer's groove (AuGroove.h): modes 0 to 8; stop.
    void SetGrooveMode(uint32_t playerId, uint32_t mode);
    void StopGroove(uint32_t playerId);
    // Stamps in seconds, as the server relays them.
    void QueueNoteOn(uint32_t playerId, double stamp, uint8_t note, uint8_t velocity);
    void QueueNoteOff(uint32_t playerId, double stamp, uint8_t note);
    // The local musician's keyboard (the played-note interface).
    void PlayLocalNote(uint64_t timestamp, uint8_t note, uint8_t velocity, bool on);

    // Game thread. The first listener set stays until cleared.
    void SetNoteListener(IAuNoteListener* listener);
    void ClearNoteListener();
    // Game thread, each frame: the local notes the audio thread played. A
    // frame without a note takes no lock and makes no call: the flag is
    // raised after each push, so a note pushed after this test waits for the
    // next frame.
    void PumpToVara() {
        AU_ASSERT_VARA_THREAD();
        if (m_toVaraPending.load(std::memory_order_acquire))
            PumpPendingToVara();
    }

    // Audio thread.
    void PumpToAudio();
    void UpdateQueues();
    // The host's tick for the grooves of drummers outside a band.
    void TickSoloGrooves(uint32_t tickCount);
    void ShutdownAudio();
    void ReportLocalNote(uint64_t timestamp, uint8_t note, uint8_t velocity, bool on);
    void SetNotePlayerFactory(AuNotePlayerFactory factory) { m_factory = factory; }
    // Why the last band was refused (null: none was).
    const char* LastRefusal() const { return m_refusal; }

private:
    struct Command {
        uint32_t type;
        uint32_t playerId;
        uint32_t otherId = 0;
        double stamp = 0.0;
        uint8_t note = 0;
        uint8_t velocity = 0;
        const AuSheetMusic* music = nullptr;
        AuInstrumentDef def = {};
        const AuDrumDef* drums = nullptr;
    };
    struct LocalNote {
        uint64_t timestamp;
        uint8_t note;
        uint8_t velocity;
        bool on;
    };
    void Post(const Command& command);
    void Run(const Command& command);
    CMusician* FindMusician(uint32_t playerId);
    CBand* FindBand(uint32_t playerId);
    void SetBand(uint32_t playerId, CBand* band);
    void TakeOutOfBand(CMusician* musician, bool destroyEmpty);
    void DestroyBand(CBand* band);
    void DestroyMusician(CMusician* musician);

    unsigned m_refs = 0;
    CCriticalSection m_toAudioLock;
    CCriticalSection m_toVaraLock;
    AuMessageQueue m_toAudio{&m_toAudioLock};
    AuMessageQueue m_toVara{&m_toVaraLock};
    std::atomic<bool> m_toVaraPending{false};  // raised after a push to m_toVara
    void PumpPendingToVara();
    // Audio thread.
    TArray<CBand*> m_bands;
    TSortedArray<CBand*> m_playerToBand;
    TSortedArray<CMusician*> m_playerToMusician;
    CMusician* m_localMusician = nullptr;
    AuNotePlayerFactory m_factory = nullptr;
    const char* m_refusal = nullptr;
    // Game thread.
    IAuNoteListener* m_listener = nullptr;
};

CBandManager* AuBandManagerMake();
extern CBandManager* g_bandManager;
// Creates the manager on first use.
inline CBandManager* AuBandManagerGet() { return g_bandManager ? g_bandManager : AuBandManagerMake(); }

class CInstrumentHost final : public Audio::IAuInstrumentSystem {
public:
    // Game thread, once the engine runs: registers with its instrument layer.
    void Start();
    bool IsStarted() const { return m_started; }
    // Audio thread.
    void SetTickInterval(uint32_t ms) { m_interval = static_cast<float>(ms) / 1000.0f; }
    float GetTickInterval() const { return m_interval; }
    void AddTicker(CBand* band);
    void RemoveTicker(CBand* band);
    // The queues. clock: the audio clock, seconds.
    static double Now();

    void ReleasePlayer(void*) override {}
    void* FindPlayer(Audio::CScript*) override { return nullptr; }
    void AudioUpdate() override;
    void AudioShutdown() override;

private:
    std::atomic<bool> m_started{false};
    CBandManager* m_bands = nullptr;
    TArray<CBand*> m_tickers;
    float m_interval = 0.2f;
    float m_due = 0.0f;
    uint32_t m_tickCount = 0;
};

CInstrumentHost* AuInstrumentHostGet();

}  // namespace Au
