// MIDI input over the ALSA sequencer: the readable MIDI ports of the system
// are the input devices; an open device is subscribed to a port of ours,
// and a thread turns its events into short messages for the receive
// procedure. Without a sequencer (no /dev/snd/seq) there are no devices.

#include <alsa/asoundlib.h>
#include <poll.h>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Midi/Midi.h"

namespace {

// Sizes the arrays that Sources fills; ports beyond this number are not listed and cannot be
// opened.
constexpr unsigned SOURCES_MAX = 64;
// The poll timeout bounds how long the reading thread takes to notice a stop request while no
// events arrive.
constexpr int POLL_MS = 100;

// Set by AlsaOpen and read by the input thread, so it may be closed only when that thread has
// ended.
snd_seq_t* s_seq;
int s_port = -1;
CThread* s_thread;

// ALSA writes its own complaints to stderr; a missing sequencer is not one.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

snd_seq_t* OpenSequencer() {
    snd_lib_error_set_handler(Quiet);
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, 0) < 0)
        return nullptr;
    return seq;
}

// The readable MIDI ports of other clients, in the sequencer's order.
unsigned Sources(snd_seq_t* seq, snd_seq_addr_t* out, char (*names)[64]) {
    unsigned count = 0;
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // The query moves on to the next higher id, so -1 makes it begin with the first client; the
    // ports below start the same way.
    snd_seq_client_info_set_client(client, -1);
    const int self = snd_seq_client_id(seq);
    while (snd_seq_query_next_client(seq, client) >= 0 && count < SOURCES_MAX) {
        const int id = snd_seq_client_info_get_client(client);
        // The sequencer's own system client and the handle doing the query are no input devices.
        if (id == SND_SEQ_CLIENT_SYSTEM || id == self)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq, port) >= 0 && count < SOURCES_MAX) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            const unsigned wanted = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            // Both capability bits are needed: a port that can be read but not subscribed to would
            // fail in snd_seq_connect_from.
            if ((caps & wanted) != wanted || !(snd_seq_port_info_get_type(port) & SND_SEQ_PORT_TYPE_MIDI_GENERIC))
                continue;
            // Copied by value, because the port record is reused for the next port. A device index
            // is a position in this array, so counting, naming and opening must all go through
            // Sources to agree.
            out[count] = *snd_seq_port_info_get_addr(port);
            if (names)
                StrCopy(names[count], snd_seq_port_info_get_name(port), 64);
            ++count;
        }
    }
    return count;
}

// The event as a short message word, status byte lowest; 0 for others.
uint32_t ShortMessage(const snd_seq_event_t& ev) {
    auto word = [](unsigned status, unsigned channel, unsigned a, unsigned b) {
        return (status | (channel & 0xF)) | (a & 0x7F) << 8 | (b & 0x7F) << 16;
    };
    switch (ev.type) {
        case SND_SEQ_EVENT_NOTEON: return word(0x90, ev.data.note.channel, ev.data.note.note, ev.data.note.velocity);
        case SND_SEQ_EVENT_NOTEOFF: return word(0x80, ev.data.note.channel, ev.data.note.note, ev.data.note.velocity);
        case SND_SEQ_EVENT_KEYPRESS: return word(0xA0, ev.data.note.channel, ev.data.note.note, ev.data.note.velocity);
        case SND_SEQ_EVENT_CONTROLLER:
            return word(0xB0, ev.data.control.channel, ev.data.control.param, static_cast<unsigned>(ev.data.control.value));
        case SND_SEQ_EVENT_PGMCHANGE:
            return word(0xC0, ev.data.control.channel, static_cast<unsigned>(ev.data.control.value), 0);
        case SND_SEQ_EVENT_CHANPRESS:
            return word(0xD0, ev.data.control.channel, static_cast<unsigned>(ev.data.control.value), 0);
        case SND_SEQ_EVENT_PITCHBEND: {
            // ALSA centres the bend on 0, the wire format on 8192. A bend of 0 becomes 8192, sent
            // as low bits 0 and high bits 64.
            const unsigned value = static_cast<unsigned>(ev.data.control.value + 8192);
            return word(0xE0, ev.data.control.channel, value & 0x7F, value >> 7);
        }
        default: return 0;
    }
}

unsigned ReadEvents(IThread* thread, void*) {
    pollfd fds[4];
    const int n = snd_seq_poll_descriptors(s_seq, fds, 4, POLLIN);
    // The procedure's thread is always a CThread.
    while (!static_cast<CThread*>(thread)->IsStopRequested()) {
        // A timeout and an error both lead back to the stop check.
        if (poll(fds, static_cast<nfds_t>(n), POLL_MS) <= 0)
            continue;
        snd_seq_event_t* ev = nullptr;
        // The handle is non-blocking, so an empty queue gives a negative result and ends this loop
        // instead of holding up the thread.
        while (snd_seq_event_input(s_seq, &ev) >= 0 && ev) {
            if (const uint32_t message = ShortMessage(*ev))
                MidiDeviceReceive(MIDI_MIM_DATA, message, TimeGetMs());
            // With 0 this looks only at events already fetched into the library's buffer. Once
            // these are used up, poll does the waiting and the stop request is checked again.
            if (snd_seq_event_input_pending(s_seq, 0) <= 0)
                break;
        }
    }
    return 0;
}

unsigned AlsaCount() {
    // A handle of its own, closed again below, so counting works whether or not a device is open.
    snd_seq_t* seq = OpenSequencer();
    if (!seq)
        return 0;
    snd_seq_addr_t sources[SOURCES_MAX];
    const unsigned count = Sources(seq, sources, nullptr);
    snd_seq_close(seq);
    return count;
}

bool AlsaName(unsigned index, char* text, unsigned chars) {
    snd_seq_t* seq = OpenSequencer();
    if (!seq)
        return false;
    snd_seq_addr_t sources[SOURCES_MAX];
    char names[SOURCES_MAX][64];
    const unsigned count = Sources(seq, sources, names);
    snd_seq_close(seq);
    if (index >= count)
        return false;
    StrCopy(text, names[index], chars);
    return true;
}

bool AlsaOpen(unsigned index) {
    s_seq = OpenSequencer();
    if (!s_seq)
        return false;
    snd_seq_set_client_name(s_seq, "Vorlane 2");
    // ReadEvents relies on this: a blocking read would keep StopAndWait waiting until the next
    // event.
    snd_seq_nonblock(s_seq, 1);
    snd_seq_addr_t sources[SOURCES_MAX];
    const unsigned count = Sources(s_seq, sources, nullptr);
    // Other clients write into this port. It has no read capability, so Sources does not list it
    // as a device, even when asked through another handle.
    s_port = snd_seq_create_simple_port(s_seq, "MIDI input", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // The order matters: the index is checked before it is used on sources, and the thread starts
    // last, when the subscription stands. Any failure closes the handle, which also removes the
    // port and its subscription.
    if (index >= count || s_port < 0 ||
        snd_seq_connect_from(s_seq, s_port, sources[index].client, sources[index].port) < 0 ||
        !ThreadCreate(ReadEvents, nullptr, u"MidiInput", &s_thread)) {
        snd_seq_close(s_seq);
        s_seq = nullptr;
        return false;
    }
    return true;
}

// The thread goes first because it still reads from s_seq. Both parts are tested, so closing
// without an open device does nothing.
void AlsaClose() {
    if (s_thread) {
        s_thread->StopAndWait();
        s_thread->Release();
        s_thread = nullptr;
    }
    if (s_seq) {
        snd_seq_close(s_seq);
        s_seq = nullptr;
    }
}

}  // namespace

namespace MidiDetail {
// A const object at namespace scope is private to its source file unless declared extern first;
// Midi.cpp links to this one.
extern const MidiDeviceBackend ALSA_BACKEND;
const MidiDeviceBackend ALSA_BACKEND{AlsaCount, AlsaName, AlsaOpen, AlsaClose};
}  // namespace MidiDetail
