/*
 * Carries MIDI messages from the device's thread to listeners on the main thread. The backend
 * calls MidiDeviceReceive, which works out the time since the previous message and hands the bytes
 * to each listening CMidiInput; that only queues them. Update later empties the queue on the main
 * thread, and Dispatch sorts each message to the registered listeners by type. The instances share
 * one device and one list of raw listeners, created with the first instance and deleted with the
 * last. A backend must be chosen before the first instance exists, and Listen must be called
 * before messages arrive.
 */
#include "Services/Midi/Midi.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"

namespace MidiDetail {
extern const MidiDeviceBackend ALSA_BACKEND;
}

namespace {

// The one device of the process.
struct Device {
    uint32_t status = MIDI_STATUS_OK;
    bool open = false;
    bool started = false;
    // Set again at each opening: the first message has no predecessor, so its delta is 0 and not
    // the time since an earlier session.
    bool firstMessage = true;
    uint32_t previousTime = 0;
};

const MidiDeviceBackend* s_backend;
Device* s_device;  // while an instance exists
unsigned s_numMidiInputInstances;
// The instances that listen, and the device state the receive procedure
// touches, under one lock shared with the device's thread.
constinit CCriticalSection s_rawLock;
TTagList<Midi::IMidiRawInputNotify>* s_rawInputList;

const MidiDeviceBackend& Backend() { return s_backend ? *s_backend : MidiDetail::ALSA_BACKEND; }

// Channel 2, controller 7 gives 0x207. The masks keep the two parts from overlapping.
uint32_t ControlKey(unsigned channel, unsigned controller) { return (channel & 0xF) << 8 | (controller & 0x7F); }

// Registering twice has no effect, so a listener is told once per message and one Unregister is
// enough.
template <class I>
void AddOnce(TTagList<I>* list, I* notify) {
    if (!list->IsRegistered(notify))
        list->Add(notify);
}

}  // namespace

void MidiSetDeviceBackend(const MidiDeviceBackend* backend) {
    // A change while a device is open would send its close to a backend that never opened it.
    ASSERT(!s_numMidiInputInstances);
    s_backend = backend;
}

void MidiDeviceReceive(uint32_t kind, uint32_t message, uint32_t timeMs) {
    if (kind != MIDI_MIM_DATA && kind != MIDI_MIM_LONGDATA && kind != MIDI_MIM_LONGERROR)
        return;
    CCriticalSectionScope scope(s_rawLock);
    Device* device = s_device;
    // Messages that arrive before OpenDevice has finished or after CloseDevice has begun end here.
    if (!device || !device->started)
        return;
    // In seconds. The unsigned subtraction survives a wrap of the millisecond clock: from
    // 0xFFFFFFF0 to 0x10 is 32 ms, so 0.032.
    double delta = 0;
    if (device->firstMessage)
        device->firstMessage = false;
    else
        delta = static_cast<double>(timeMs - device->previousTime) * 0.001;
    device->previousTime = timeMs;
    if (kind != MIDI_MIM_DATA)
        return;
    // Bytes from the device: a status without its top bit, or a system
    // message, is dropped here.
    const uint8_t status = static_cast<uint8_t>(message);
    const unsigned type = status >> 4;
    if (!(status & 0x80) || type < 0x8 || type > 0xE)
        return;
    const uint8_t bytes[3] = {status, static_cast<uint8_t>(message >> 8), static_cast<uint8_t>(message >> 16)};
    // Channel pressure has one data byte. Program change has one as well but goes out with three
    // bytes, the last as received.
    const unsigned size = type == 0xD ? 2 : 3;
    // Called with s_rawLock held, and OnMidiRawInput then takes m_queueLock. Code that needs both
    // locks must take them in this order.
    if (s_rawInputList)
        s_rawInputList->Notify(&Midi::IMidiRawInputNotify::OnMidiRawInput, delta, bytes, size);
}

// The constructing thread becomes the one that Update insists on.
CMidiInput::CMidiInput() : m_mainThread(ThreadGetCurrentId()) {
    CCriticalSectionScope scope(s_rawLock);
    if (!s_numMidiInputInstances++) {
        s_device = MemNew<Device>(MemCategoryGetServices());
        s_rawInputList = MemNew<TTagList<Midi::IMidiRawInputNotify>>(MemCategoryGetServices());
    }
}

CMidiInput::~CMidiInput() {
    {
        CCriticalSectionScope scope(s_rawLock);
        // Leaving the list under the lock comes first, so the device's thread cannot call into an
        // object that is being destroyed.
        s_rawInputList->Remove(this);
        ASSERT(s_numMidiInputInstances > 0);
    }
    // The last instance closes the device while the shared state still exists, and outside the
    // lock, because CloseDevice takes it and waits for the device's thread.
    if (s_numMidiInputInstances == 1)
        CloseDevice();
    {
        CCriticalSectionScope scope(s_rawLock);
        if (!--s_numMidiInputInstances) {
            MemDelete(s_rawInputList);
            s_rawInputList = nullptr;
            MemDelete(s_device);
            s_device = nullptr;
        }
    }
    // Listeners must unregister before the input goes away; the lists do not do it for them.
    ASSERT(m_callbackNotifyList.IsEmpty());
    ASSERT(m_noteNotifyList.IsEmpty());
    ASSERT(m_modWheelNotifyList.IsEmpty());
    ASSERT(m_channelAftertouchList.IsEmpty());
    ASSERT(m_pitchWheelNotifyList.IsEmpty());
    ASSERT(m_midiAnyControlChangedNotifyList.IsEmpty());
    ASSERT(!m_controlNotify.Count());
}

bool CMidiInput::IsMainThread() const { return ThreadGetCurrentId() == m_mainThread; }

// Until this call the instance receives nothing, even with the device open. Further calls have no
// effect.
void CMidiInput::Listen() {
    CCriticalSectionScope scope(s_rawLock);
    if (!m_listening) {
        m_listening = true;
        s_rawInputList->Add(this);
    }
}

uint32_t CMidiInput::GetDeviceCount(unsigned* count) {
    *count = Backend().count();
    return s_device->status;
}

bool CMidiInput::GetDeviceName(unsigned index, char* text, unsigned chars) {
    return Backend().name(index, text, chars);
}

uint32_t CMidiInput::OpenDevice(unsigned index) {
    uint32_t status;
    {
        // Held only for the check. The backend starts its thread inside open, and that thread
        // needs this lock to deliver.
        CCriticalSectionScope scope(s_rawLock);
        status = s_device->open ? MIDI_STATUS_ALREADY_OPEN : s_device->status;
    }
    if (status == MIDI_STATUS_ALREADY_OPEN)
        return status;
    const unsigned count = Backend().count();
    if (!count)
        return MIDI_STATUS_NO_DEVICES;
    if (index >= count)
        return MIDI_STATUS_BAD_INDEX;
    if (!Backend().open(index))
        return MIDI_STATUS_OPEN_FAILED;
    // Set only after the backend has succeeded, so a failed open leaves the state closed and can
    // be tried again.
    CCriticalSectionScope scope(s_rawLock);
    s_device->open = true;
    s_device->started = true;
    s_device->firstMessage = true;
    m_deviceOpen = status == MIDI_STATUS_OK;
    return status;
}

void CMidiInput::CloseDevice() {
    bool wasOpen;
    {
        // The flags are cleared before the backend closes, so messages still on their way are
        // dropped. A second call finds the device closed and leaves the backend alone.
        CCriticalSectionScope scope(s_rawLock);
        wasOpen = s_device->open;
        s_device->open = false;
        s_device->started = false;
    }
    // Outside the lock: the device's thread may be waiting for it.
    if (wasOpen)
        Backend().close();
    m_deviceOpen = false;
}

void CMidiInput::SetWakeHook(void (*hook)(void*), void* context) {
    // Hook and context change together under the lock, so the device's thread never pairs a new
    // hook with an old context.
    CCriticalSectionScope scope(m_queueLock);
    m_wakeHook = hook;
    m_wakeContext = context;
}

void CMidiInput::OnMidiRawInput(double delta, const uint8_t* bytes, unsigned size) {
    ASSERTFMT(size <= 3, "Index assert (index >= 0 && index < %d) failed with index: %d (File: %s, Line: %d)", 4,
              static_cast<int>(size), __FILE__, __LINE__);
    // Unused bytes are zero, because Dispatch reads all three whatever the size.
    Message message{delta, static_cast<uint8_t>(size), {0, 0, 0}};
    for (unsigned k = 0; k < size; ++k)
        message.data[k] = bytes[k];
    CCriticalSectionScope scope(m_queueLock);
    // The hook runs before the message is added, but the lock is still held: a main thread woken
    // by it waits in Update until the message is in the queue.
    if (m_wakeHook)
        m_wakeHook(m_wakeContext);
    m_queue.Add(message);
}

void CMidiInput::Update() {
    ASSERT(IsMainThread());
    TArray<Message> pending;
    {
        CCriticalSectionScope scope(m_queueLock);
        // The whole queue is taken at once, so listeners run without the lock and do not hold up
        // the device's thread. What arrives meanwhile waits for the next Update.
        std::swap(pending, m_queue);
    }
    for (const Message& message : pending)
        Dispatch(message);
}

// Limits bursts of notes. A note that follows a pause resets the count and passes uncounted, so a
// burst lets through that note and MIDI_NOTE_RATE_LIMIT more. The time is stored for refused notes
// too, so a steady flood stays blocked until a gap as long as the window.
bool CMidiInput::PassNoteLimit() {
    const bool quick = (m_time - m_lastNoteTime) * 1000.0 < MIDI_NOTE_RATE_WINDOW_MS;
    m_lastNoteTime = m_time;
    if (!quick) {
        m_quickNotes = 0;
        return true;
    }
    return ++m_quickNotes <= MIDI_NOTE_RATE_LIMIT;
}

void CMidiInput::Dispatch(const Message& message) {
    if (message.delta > MIDI_DELTA_MAX_SECONDS)
        return;
    // The instance's clock is the sum of the deltas in seconds, and the note limit measures
    // against it.
    m_time += message.delta;
    // Sent ahead of the switch, so these listeners also see notes over the limit and types that
    // nothing below handles.
    m_callbackNotifyList.Notify(&Midi::IMidiCallbackNotify::OnMidiCallback, m_time, message.data,
                                static_cast<unsigned>(message.size));
    ASSERT(message.size > 0);
    const unsigned channel = message.data[0] & 0xF;
    const unsigned a = message.data[1], b = message.data[2];
    switch (message.data[0] >> 4) {
        case 0x8:
        case 0x9: {
            ASSERT(message.size == 3);
            if (!PassNoteLimit())
                return;
            // A note-on with velocity 0 is MIDI's other way to say note-off: 0x90, 60, 0 reaches
            // OnMidiNoteOff.
            if ((message.data[0] >> 4) == 0x9 && b)
                m_noteNotifyList.Notify(&Midi::IMidiNoteNotify::OnMidiNoteOn, channel, a, b);
            else
                m_noteNotifyList.Notify(&Midi::IMidiNoteNotify::OnMidiNoteOff, channel, a, b);
            return;
        }
        case 0xB: {
            ASSERT(message.size == 3);
            // A change can reach three kinds of listener: those for this channel and controller,
            // the mod wheel's for controller 1, and those for any control.
            if (TTagList<Midi::IMidiControlNotify>** list = m_controlNotify.Get(ControlKey(channel, a)))
                (*list)->Notify(&Midi::IMidiControlNotify::OnMidiControl, channel, a, b);
            if (a == 1)
                m_modWheelNotifyList.Notify(&Midi::IMidiModWheelNotify::OnMidiModWheel, channel, b);
            m_midiAnyControlChangedNotifyList.Notify(&Midi::IMidiAnyControlChangedNotify::OnMidiAnyControlChanged,
                                                     channel, a, b);
            return;
        }
        case 0xD:
            m_channelAftertouchList.Notify(&Midi::IMidiChannelAftertouchNotify::OnMidiChannelAftertouch, channel, a);
            return;
        case 0xE: {
            ASSERT(message.size == 3);
            // Maps the 14-bit value 0 to 16383 onto -1 to 1. The wheel's centre, 8192, gives about
            // 0.00006 and not exactly 0.
            const float value = static_cast<float>(b * 128 + a) * 2.0f / 16383.0f - 1.0f;
            m_pitchWheelNotifyList.Notify(&Midi::IMidiPitchWheelNotify::OnMidiPitchWheel, channel, value);
            return;
        }
        default:
            // Polyphonic aftertouch, program change and system messages.
            return;
    }
}

// None of the Register and Unregister calls takes a lock, and neither does Dispatch when it walks
// the lists, so they belong on the thread that calls Update.
void CMidiInput::Register(Midi::IMidiCallbackNotify* n) { AddOnce(&m_callbackNotifyList, n); }
void CMidiInput::Unregister(Midi::IMidiCallbackNotify* n) { m_callbackNotifyList.Remove(n); }
void CMidiInput::Register(Midi::IMidiNoteNotify* n) { AddOnce(&m_noteNotifyList, n); }
void CMidiInput::Unregister(Midi::IMidiNoteNotify* n) { m_noteNotifyList.Remove(n); }
void CMidiInput::Register(Midi::IMidiModWheelNotify* n) { AddOnce(&m_modWheelNotifyList, n); }
void CMidiInput::Unregister(Midi::IMidiModWheelNotify* n) { m_modWheelNotifyList.Remove(n); }
void CMidiInput::Register(Midi::IMidiChannelAftertouchNotify* n) { AddOnce(&m_channelAftertouchList, n); }
void CMidiInput::Unregister(Midi::IMidiChannelAftertouchNotify* n) { m_channelAftertouchList.Remove(n); }
void CMidiInput::Register(Midi::IMidiPitchWheelNotify* n) { AddOnce(&m_pitchWheelNotifyList, n); }
void CMidiInput::Unregister(Midi::IMidiPitchWheelNotify* n) { m_pitchWheelNotifyList.Remove(n); }
void CMidiInput::Register(Midi::IMidiAnyControlChangedNotify* n) { AddOnce(&m_midiAnyControlChangedNotifyList, n); }
void CMidiInput::Unregister(Midi::IMidiAnyControlChangedNotify* n) { m_midiAnyControlChangedNotifyList.Remove(n); }

void CMidiInput::Register(unsigned channel, unsigned controller, Midi::IMidiControlNotify* n) {
    // A reference into the map, so the list created below for a new key is stored there directly.
    TTagList<Midi::IMidiControlNotify>*& list = m_controlNotify[ControlKey(channel, controller)];
    if (!list)
        list = MemNew<TTagList<Midi::IMidiControlNotify>>(MemCategoryGetServices());
    AddOnce(list, n);
}

void CMidiInput::Unregister(unsigned channel, unsigned controller, Midi::IMidiControlNotify* n) {
    const uint32_t key = ControlKey(channel, controller);
    TTagList<Midi::IMidiControlNotify>** list = m_controlNotify.Get(key);
    ASSERTMSG(list && (*list)->Remove(n),
              "Trying to unregister a midi controller notify but the notify was never registered.");
    // An emptied list goes together with its key, which brings the map back to the zero entries
    // the destructor asserts.
    if (list && (*list)->IsEmpty()) {
        MemDelete(*list);
        m_controlNotify.Remove(key);
    }
}
