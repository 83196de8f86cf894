#pragma once
// MIDI input: short messages from the input device become listener calls on
// the instance's main thread (notes, controllers, the modulation wheel,
// channel aftertouch, the pitch wheel). Messages arrive on the device's
// thread, go to every listening instance's queue, and are dispatched by
// Update. Instances share one device, made with the first and freed with the
// last. Device trouble is reported by status, never by assertion.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/TagList/TagList.h"

// Device status values.
enum MidiStatus : uint32_t {
    MIDI_STATUS_NO_DEVICES = 3,
    MIDI_STATUS_BAD_INDEX = 4,
    MIDI_STATUS_OPEN_FAILED = 8,
    MIDI_STATUS_ALREADY_OPEN = 11,
    MIDI_STATUS_OK = 12,  // the initial value, kept by a successful open
};

// Kinds of what the device delivers.
enum MidiReceiveKind : uint32_t {
    MIDI_MIM_DATA = 0x3C3,
    MIDI_MIM_LONGDATA = 0x3C4,
    MIDI_MIM_LONGERROR = 0x3C6,
};

constexpr unsigned MIDI_NOTE_RATE_LIMIT = 100;
constexpr uint32_t MIDI_NOTE_RATE_WINDOW_MS = 1000;
constexpr double MIDI_DELTA_MAX_SECONDS = 65535.0;

namespace Midi {

struct IMidiCallbackNotify {
    virtual void OnMidiCallback(double time, const uint8_t* bytes, unsigned size) = 0;
};
struct IMidiNoteNotify {
    virtual void OnMidiNoteOn(unsigned channel, unsigned note, unsigned velocity) = 0;
    virtual void OnMidiNoteOff(unsigned channel, unsigned note, unsigned velocity) = 0;
};
struct IMidiControlNotify {
    virtual void OnMidiControl(unsigned channel, unsigned controller, unsigned value) = 0;
};
struct IMidiModWheelNotify {
    virtual void OnMidiModWheel(unsigned channel, unsigned value) = 0;
};
struct IMidiChannelAftertouchNotify {
    virtual void OnMidiChannelAftertouch(unsigned channel, unsigned pressure) = 0;
};
struct IMidiPitchWheelNotify {
    // value from -1 to 1
    virtual void OnMidiPitchWheel(unsigned channel, float value) = 0;
};
struct IMidiAnyControlChangedNotify {
    virtual void OnMidiAnyControlChanged(unsigned channel, unsigned controller, unsigned value) = 0;
};
struct IMidiRawInputNotify {
    // On the device's thread.
    virtual void OnMidiRawInput(double delta, const uint8_t* bytes, unsigned size) = 0;
};

}  // namespace Midi

// The device as the platform offers it; the default is the ALSA sequencer.
struct MidiDeviceBackend {
    unsigned (*count)();
    bool (*name)(unsigned index, char* text, unsigned chars);
    // Starts delivering to MidiDeviceReceive; false when it cannot.
    bool (*open)(unsigned index);
    void (*close)();
};
// Null restores the default. Only while no instance exists.
void MidiSetDeviceBackend(const MidiDeviceBackend* backend);
// The device's receive procedure, called on its thread: the message word
// (status byte lowest) and the message time in milliseconds.
void MidiDeviceReceive(uint32_t kind, uint32_t message, uint32_t timeMs);

class CMidiInput final : public Midi::IMidiRawInputNotify {
public:
    // The creating thread becomes the instance's main thread.
    CMidiInput();
    ~CMidiInput();
    CMidiInput(const CMidiInput&) = delete;
    CMidiInput& operator=(const CMidiInput&) = delete;

    // Joins the device's listeners (once).
    void Listen();
    uint32_t GetDeviceCount(unsigned* count);
    bool GetDeviceName(unsigned index, char* text, unsigned chars);
    uint32_t OpenDevice(unsigned index);
    void CloseDevice();
    // Main thread only: dispatches the queued messages.
    void Update();
    // Called from the device's thread when a message is queued.
    void SetWakeHook(void (*hook)(void*), void* context);

    void Register(Midi::IMidiCallbackNotify* notify);
    void Unregister(Midi::IMidiCallbackNotify* notify);
    void Register(Midi::IMidiNoteNotify* notify);
    void Unregister(Midi::IMidiNoteNotify* notify);
    void Register(Midi::IMidiModWheelNotify* notify);
    void Unregister(Midi::IMidiModWheelNotify* notify);
    void Register(Midi::IMidiChannelAftertouchNotify* notify);
    void Unregister(Midi::IMidiChannelAftertouchNotify* notify);
    void Register(Midi::IMidiPitchWheelNotify* notify);
    void Unregister(Midi::IMidiPitchWheelNotify* notify);
    void Register(Midi::IMidiAnyControlChangedNotify* notify);
    void Unregister(Midi::IMidiAnyControlChangedNotify* notify);
    void Register(unsigned channel, unsigned controller, Midi::IMidiControlNotify* notify);
    void Unregister(unsigned channel, unsigned controller, Midi::IMidiControlNotify* notify);

    void OnMidiRawInput(double delta, const uint8_t* bytes, unsigned size) override;

private:
    struct Message {
        double delta;
        uint8_t size;
        uint8_t data[3];
    };
    void Dispatch(const Message& message);
    bool PassNoteLimit();
    bool IsMainThread() const;

    TTagList<Midi::IMidiCallbackNotify> m_callbackNotifyList;
    TTagList<Midi::IMidiNoteNotify> m_noteNotifyList;
    TTagList<Midi::IMidiModWheelNotify> m_modWheelNotifyList;
    TTagList<Midi::IMidiChannelAftertouchNotify> m_channelAftertouchList;
    TTagList<Midi::IMidiPitchWheelNotify> m_pitchWheelNotifyList;
    TTagList<Midi::IMidiAnyControlChangedNotify> m_midiAnyControlChangedNotifyList;
    TDictionary<uint32_t, TTagList<Midi::IMidiControlNotify>*> m_controlNotify;
    double m_time = 0;
    CCriticalSection m_queueLock;
    TArray<Message> m_queue;  // under m_queueLock
    uint64_t m_mainThread;
    double m_lastNoteTime = -1e9;  // seconds of running time
    unsigned m_quickNotes = 0;
    bool m_deviceOpen = false;
    bool m_listening = false;
    void (*m_wakeHook)(void*) = nullptr;
    void* m_wakeContext = nullptr;
};
