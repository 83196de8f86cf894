#pragma once
// The engine side of the musical instruments: the instrument host the game
// registers, driven once per audio frame; the MIDI input device that plays
// the local musician from a MIDI keyboard, opened at the index the player
// chose; the list of input devices; and the release of a script's player
// when the script goes. Audio thread, except where said.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"

namespace Audio {

class CScript;

// The game's instrument host (the band manager's).
class IAuInstrumentSystem {
public:
    virtual void ReleasePlayer(void* player) = 0;
    // The player bound to a script instance, or null.
    virtual void* FindPlayer(CScript* script) = 0;
    virtual void AudioUpdate() = 0;
    virtual void AudioShutdown() = 0;

protected:
    ~IAuInstrumentSystem() = default;
};

// The local musician that the keyboard plays (any thread: the MIDI input's).
class IAuMusician {
public:
    virtual void NoteOn(uint64_t timestamp, unsigned note, unsigned velocity) = 0;
    virtual void NoteOff(uint64_t timestamp, unsigned note) = 0;

protected:
    ~IAuMusician() = default;
};

constexpr uint8_t AU_MIDI_NO_DEVICE = 255;

struct AuMidiDeviceEntry {
    uint32_t index;
    TString<char16_t> name;
};

// False when a host is registered already (one host at a time).
bool AuInstrumentSystemRegister(IAuInstrumentSystem* host);
IAuInstrumentSystem* AuInstrumentSystemGet();
// Any thread: the device the next audio update opens (255 closes).
void AuMidiSetDeviceIndex(uint8_t index);
uint8_t AuMidiGetCurrentDeviceIndex();
// Replaces the keyboard's listener (null: none). Nothing while there is no input.
void AuMidiSetMusician(IAuMusician* musician);
void AuMidiListDevices(TArray<AuMidiDeviceEntry>* out);
void AuInstrumentsUpdate();
void AuInstrumentsShutdown();
void AuInstrumentReleaseScript(CScript* script);

}  // namespace Audio
