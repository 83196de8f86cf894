#pragma once
// The character client's instrument play joined to the band manager: an
// equipped instrument makes the player a musician (the controlling player's
// one hears the keyboard), the notes the server relays for other players go
// to their musicians' queues, and the local player's notes go back to the
// server as timings. It also answers the audio context whether the player
// plays an instrument.
//
// Game thread.

#include <cstdint>

#include "Vara/Audio/AuBandManager.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/Char/Cli/CharCliInstrument.h"

namespace Au {

class CBandLink final : public CharClient::IBandManager, public IAuSoundAgent, public IAuNoteListener {
public:
    // One line for each instrument step, for the program's own log.
    void SetReport(AuSceneReport report) { m_report = report; }

    void RegisterPlayer(uint32_t) override {}
    void Equip(uint32_t playerId, uint32_t instrumentId, bool controlling) override;
    void ReleaseBand(uint32_t playerId) override;
    void StopLocalPerformance() override;
    // values: the note and its velocity (0: the note ends).
    void PlayNotes(uint32_t playerId, uint32_t instrumentId, const uint32_t (&values)[4], bool controlling,
                   CharClient::IInstrumentSender* sender) override;
    void SetPart(uint32_t, uint32_t) override {}
    void RelayNote(uint32_t playerId, float stamp, uint8_t note, uint8_t velocity, bool on) override;

    bool IsPlayingInstrument() const override { return m_localPlayer != 0; }

    void OnNoteOn(uint64_t timestamp, uint8_t note, uint8_t velocity) override;
    void OnNoteOff(uint64_t timestamp, uint8_t note) override;

    // The notes the musicians' instruments sounded on the audio thread since
    // the last call, one line each ("Vl2: instrument 1 sounds note 60 at
    // gain 0.70 (2.03 s)"), in the order they sounded.
    void ReportPlayed();

private:
    void Report(const char* text);

    uint32_t m_localPlayer = 0;
    CharClient::IInstrumentSender* m_sender = nullptr;
    AuSceneReport m_report = nullptr;
};

// The instruments of the link's musicians: each plays its notes on an
// instance of its instrument's script (AuInstrumentScriptName) (the metasound whose note range holds
// the note, pitched from its base note) and keeps what it sounds for
// CBandLink::ReportPlayed; without a script in the settings it plays
// silently. Install with
// AuBandManagerGet()->SetNotePlayerFactory(&AuBandLinkMakeInstrument).
IAuNotePlayer* AuBandLinkMakeInstrument(const AuInstrumentDef& def);

}  // namespace Au
