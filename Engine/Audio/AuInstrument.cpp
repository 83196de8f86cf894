/*
 * Runs the registered instrument host once per audio frame and connects a MIDI keyboard to the
 * local musician. AuInstrumentsUpdate creates the MIDI input on its first call, and then opens or
 * closes a device whenever the requested index differs from the one last handled. Notes go from
 * the input through a listener object to the musician, and that listener can only be set once the
 * input exists. Shutdown undoes this in reverse and resets the indices, so a later update starts
 * afresh.
 */
#include "Engine/Audio/AuInstrument.h"

#include <atomic>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuThreads.h"
#include "Services/Midi/Midi.h"

namespace Audio {

namespace {

// Forwards the keyboard's notes to the musician.
class CNoteListener final : public Midi::IMidiNoteNotify {
public:
    // The musician is held by plain pointer and must outlive this listener;
    // AuMidiSetMusician(nullptr) removes the listener first.
    explicit CNoteListener(IAuMusician* musician) : m_musician(musician) {}
    void OnMidiNoteOn(unsigned, unsigned note, unsigned velocity) override {
        // The time stamp is taken when the callback runs, not from the device.
        m_musician->NoteOn(TimeGetMs(), note, velocity);
    }
    void OnMidiNoteOff(unsigned, unsigned note, unsigned) override { m_musician->NoteOff(TimeGetMs(), note); }

private:
    IAuMusician* m_musician;
};

// Registered from the game thread, read by the audio thread.
constinit std::atomic<IAuInstrumentSystem*> s_instrumentSystem{nullptr};
CMidiInput* s_midiInput = nullptr;
CNoteListener* s_listener = nullptr;
constinit std::atomic<uint8_t> s_requestedDevice{AU_MIDI_NO_DEVICE};
uint8_t s_currentDevice = AU_MIDI_NO_DEVICE;
// The request last acted on: a request past the device count opens the
// first device once, not again every frame.
uint8_t s_handledRequest = AU_MIDI_NO_DEVICE;
bool s_deviceOpen = false;

void WakeAudio(void*) { ContextGet().WakeAudioThread(); }

// Unregisters before deleting, so the input never holds a pointer to a freed listener. A listener
// implies a live s_midiInput, because shutdown drops it before deleting the input.
void DropListener() {
    if (!s_listener)
        return;
    s_midiInput->Unregister(s_listener);
    MemDelete(s_listener);
    s_listener = nullptr;
}

}  // namespace

bool AuInstrumentSystemRegister(IAuInstrumentSystem* host) {
    if (!host) {
        s_instrumentSystem.store(nullptr, std::memory_order_release);
        return true;
    }
    // Succeeds only when the slot is empty, so a host must be cleared with null before another one
    // registers. Release here and acquire in the getter let the audio thread see the host as it
    // was set up before registering.
    IAuInstrumentSystem* none = nullptr;
    return s_instrumentSystem.compare_exchange_strong(none, host, std::memory_order_acq_rel);
}

IAuInstrumentSystem* AuInstrumentSystemGet() { return s_instrumentSystem.load(std::memory_order_acquire); }

// Relaxed order is enough: the index is the whole message. The audio thread acts on it in its next
// update.
void AuMidiSetDeviceIndex(uint8_t index) { s_requestedDevice.store(index, std::memory_order_relaxed); }

uint8_t AuMidiGetCurrentDeviceIndex() { return s_currentDevice; }

void AuMidiSetMusician(IAuMusician* musician) {
    if (!s_midiInput)
        return;
    DropListener();
    if (!musician)
        return;
    s_listener = MemNew<CNoteListener>(MemCategoryGetAudio(), musician);
    s_midiInput->Register(s_listener);
}

// The list is empty until the first AuInstrumentsUpdate has created the input. A device whose name
// can't be read stays in the list with an empty name, so the indices still match the input's own.
void AuMidiListDevices(TArray<AuMidiDeviceEntry>* out) {
    out->Clear();
    if (!s_midiInput)
        return;
    unsigned count = 0;
    s_midiInput->GetDeviceCount(&count);
    for (unsigned i = 0; i < count; ++i) {
        char name[256];
        if (!s_midiInput->GetDeviceName(i, name, sizeof(name)))
            name[0] = 0;
        char16_t wide[256];
        StrConvertUtf8ToWide(wide, name, 256);
        out->Add(AuMidiDeviceEntry{i, TString<char16_t>(wide)});
    }
}

void AuInstrumentsUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    if (IAuInstrumentSystem* host = AuInstrumentSystemGet())
        host->AudioUpdate();
    if (!s_midiInput) {
        s_midiInput = MemNew<CMidiInput>(MemCategoryGetAudio());
        s_midiInput->Listen();
        s_midiInput->SetWakeHook(WakeAudio, nullptr);
    } else {
        s_midiInput->Update();
    }
    const uint8_t requested = s_requestedDevice.load(std::memory_order_relaxed);
    if (requested == s_handledRequest)
        return;
    // Marked as handled before the attempt, so a device that fails to open is not tried again each
    // frame.
    s_handledRequest = requested;
    s_currentDevice = requested;
    if (requested == AU_MIDI_NO_DEVICE) {
        if (s_deviceOpen)
            s_midiInput->CloseDevice();
        s_deviceOpen = false;
        return;
    }
    unsigned count = 0;
    s_midiInput->GetDeviceCount(&count);
    unsigned index = requested;
    if (requested >= count) {
        // Nothing to open: nothing is tried again until the request changes.
        if (count == 0)
            return;
        // Falls back to the first device. Request 3 with two devices sets the current index to 0
        // while the handled request stays 3, so the next frame returns early.
        s_currentDevice = 0;
        index = 0;
    }
    if (s_deviceOpen)
        s_midiInput->CloseDevice();
    s_deviceOpen = s_midiInput->OpenDevice(index) == MIDI_STATUS_OK;
}

// The host shuts down while it is still registered; the listener and the device go before the
// input they belong to.
void AuInstrumentsShutdown() {
    AU_ASSERT_AUDIO_THREAD();
    if (IAuInstrumentSystem* host = AuInstrumentSystemGet())
        host->AudioShutdown();
    s_instrumentSystem.store(nullptr, std::memory_order_release);
    if (!s_midiInput)
        return;
    DropListener();
    if (s_deviceOpen)
        s_midiInput->CloseDevice();
    s_deviceOpen = false;
    MemDelete(s_midiInput);
    s_midiInput = nullptr;
    // The handled and the requested index are reset together: were the request left standing, the
    // next update would see a difference and open the device again.
    s_currentDevice = s_handledRequest = AU_MIDI_NO_DEVICE;
    s_requestedDevice.store(AU_MIDI_NO_DEVICE, std::memory_order_relaxed);
}

void AuInstrumentReleaseScript(CScript* script) {
    IAuInstrumentSystem* host = AuInstrumentSystemGet();
    if (!host)
        return;
    // Not every script has a player; null means there is nothing to release.
    if (void* player = host->FindPlayer(script))
        host->ReleasePlayer(player);
}

}  // namespace Audio
