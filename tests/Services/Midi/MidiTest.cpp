/*
 * Checks CMidiInput without hardware: a fixture installs a fake device backend, and raw message
 * words go in through MidiDeviceReceive on a second thread. The input holds them until Update runs
 * on the test's thread, and only then do the listeners write down what reached them. The tests
 * that deliver messages therefore keep one order: Register, Listen, OpenDevice, Send, Update, then
 * compare the log. The fake's state is static and shared by the tests, so the fixture sets the
 * device count again before each one.
 */
#include "Services/Midi/Midi.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

// A device of the test's own with two inputs; messages are fed to the
// receive procedure from another thread, as the system's would.
struct FakeDevice {
    // Static because the backend is a table of plain function pointers, which carry no object.
    // Tests change the count in mid-run to imitate devices that come and go.
    static inline unsigned count = 2;
    static inline bool opened = false;
    static unsigned Count() { return count; }
    // Writes the name before it checks the index, so the buffer needs room for two characters even
    // when the call returns false. Index 0 gives "A" and index 1 gives "B".
    static bool Name(unsigned index, char* text, unsigned) {
        text[0] = static_cast<char>('A' + index);
        text[1] = 0;
        return index < count;
    }
    // The assignment is also the result, so opening succeeds for whatever index gets this far; a
    // bad index has to be refused before the backend is called.
    static bool Open(unsigned) { return opened = true; }
    static void Close() { opened = false; }
};
const MidiDeviceBackend FAKE{FakeDevice::Count, FakeDevice::Name, FakeDevice::Open, FakeDevice::Close};

// Packs a message as the receive procedure takes it: status in the low byte, then the two data
// bytes. Word(0x90, 60, 100) is 0x643C90. The shifts bind tighter than the ors, so no parentheses
// are needed.
uint32_t Word(unsigned status, unsigned a, unsigned b) { return status | a << 8 | b << 16; }

// Sends {message, time} pairs from a device thread and waits for it.
void Send(const std::vector<std::pair<uint32_t, uint32_t>>& messages) {
    std::thread device([&] {
        for (const auto& [message, time] : messages)
            MidiDeviceReceive(MIDI_MIM_DATA, message, time);
    });
    // Joining before the return keeps the captured reference valid and means that every message
    // has been received by the time the caller runs Update.
    device.join();
}

// One object implements all the notify interfaces, so a plain pointer to it would fit several
// Register overloads; the casts in the tests choose which interface is meant.
struct Listener : Midi::IMidiNoteNotify,
                  Midi::IMidiControlNotify,
                  Midi::IMidiModWheelNotify,
                  Midi::IMidiAnyControlChangedNotify,
                  Midi::IMidiPitchWheelNotify,
                  Midi::IMidiChannelAftertouchNotify,
                  Midi::IMidiCallbackNotify {
    std::vector<std::string> log;
    // Kept apart from the text log so that the values can be compared as floats, with a tolerance.
    std::vector<float> pitch;
    void OnMidiNoteOn(unsigned c, unsigned n, unsigned v) override { Add("on", c, n, v); }
    void OnMidiNoteOff(unsigned c, unsigned n, unsigned v) override { Add("off", c, n, v); }
    void OnMidiControl(unsigned c, unsigned n, unsigned v) override { Add("control", c, n, v); }
    // Events with two values are padded with a 0, so every log entry has a word and three numbers:
    // "mod 3 64 0".
    void OnMidiModWheel(unsigned c, unsigned v) override { Add("mod", c, v, 0); }
    void OnMidiAnyControlChanged(unsigned c, unsigned n, unsigned v) override { Add("any", c, n, v); }
    void OnMidiPitchWheel(unsigned, float value) override { pitch.push_back(value); }
    void OnMidiChannelAftertouch(unsigned c, unsigned p) override { Add("touch", c, p, 0); }
    void OnMidiCallback(double, const uint8_t*, unsigned) override { ++callbacks; }
    void Add(const char* what, unsigned a, unsigned b, unsigned c) {
        log.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    unsigned callbacks = 0;
};

class MidiInput : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        FakeDevice::count = 2;
        MidiSetDeviceBackend(&FAKE);
    }
    void TearDown() override {
        // With a null backend the input goes back to the machine's own devices, so the fake
        // doesn't leak into later tests.
        MidiSetDeviceBackend(nullptr);
        TestDataHome::TearDown();
    }
};

}  // namespace

TEST_F(MidiInput, OpenStatuses) {
    CMidiInput input;
    unsigned count = 0;
    EXPECT_EQ(input.GetDeviceCount(&count), MIDI_STATUS_OK);
    EXPECT_EQ(count, 2u);
    char name[8];
    ASSERT_TRUE(input.GetDeviceName(1, name, 8));
    EXPECT_EQ(std::string(name), "B");
    // Two devices have the indexes 0 and 1, so 2 is the first bad one.
    EXPECT_EQ(input.OpenDevice(2), MIDI_STATUS_BAD_INDEX);
    // With no devices at all, index 0 reports NO_DEVICES and not BAD_INDEX. The count changes
    // under a live input, so this also shows that it is asked for again at each open.
    FakeDevice::count = 0;
    EXPECT_EQ(input.OpenDevice(0), MIDI_STATUS_NO_DEVICES);
    FakeDevice::count = 2;
    EXPECT_EQ(input.OpenDevice(0), MIDI_STATUS_OK);
    EXPECT_EQ(input.OpenDevice(0), MIDI_STATUS_ALREADY_OPEN);
    input.CloseDevice();
    EXPECT_FALSE(FakeDevice::opened);
}

TEST_F(MidiInput, MessagesReachTheRightListenersInOrder) {
    CMidiInput input;
    Listener listener;
    input.Register(static_cast<Midi::IMidiNoteNotify*>(&listener));
    input.Register(static_cast<Midi::IMidiNoteNotify*>(&listener));  // kept once
    // Listens to controller 1 on channel 3 only; other controllers reach the listener through the
    // any-control interface.
    input.Register(3, 1, static_cast<Midi::IMidiControlNotify*>(&listener));
    input.Register(static_cast<Midi::IMidiModWheelNotify*>(&listener));
    input.Register(static_cast<Midi::IMidiAnyControlChangedNotify*>(&listener));
    input.Register(static_cast<Midi::IMidiPitchWheelNotify*>(&listener));
    input.Register(static_cast<Midi::IMidiChannelAftertouchNotify*>(&listener));
    input.Register(static_cast<Midi::IMidiCallbackNotify*>(&listener));
    input.Listen();
    ASSERT_EQ(input.OpenDevice(0), MIDI_STATUS_OK);
    Send({{Word(0x90, 60, 100), 0},
          {Word(0x91, 61, 0), 10},       // velocity 0: a note off
          {Word(0xB3, 1, 64), 20},       // controller 1: specific, mod wheel, any
          {Word(0xB3, 7, 5), 30},        // no specific listener
          {Word(0xE0, 0, 0), 40},
          {Word(0xE0, 0x7F, 0x7F), 50},
          {Word(0xD2, 9, 0), 60},
          {Word(0xA0, 60, 1), 70},       // polyphonic aftertouch: ignored
          {Word(0xC0, 5, 0), 80},        // program change: ignored
          {Word(0xF8, 0, 0), 90},        // system: dropped on arrival
          {Word(0x40, 0, 0), 95}});      // no status bit: dropped
    EXPECT_TRUE(listener.log.empty());  // nothing before Update
    input.Update();
    // The low four bits of the status are the channel, so 0xB3 is channel 3. Its controller 1
    // message makes three entries, in the order specific, mod wheel, any; controller 7 makes just
    // the last.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"on 0 60 100", "off 1 61 0", "control 3 1 64", "mod 3 64 0",
                                                      "any 3 1 64", "any 3 7 5", "touch 2 9 0"}));
    ASSERT_EQ(listener.pitch.size(), 2u);
    // The two data bytes form a 14-bit value, low seven bits first: 0 maps to -1, and 0x7F with
    // 0x7F, which is 16383, maps to 1.
    EXPECT_FLOAT_EQ(listener.pitch[0], -1.0f);
    EXPECT_FLOAT_EQ(listener.pitch[1], 1.0f);
    // Eleven messages went in and the last two were dropped on arrival. The raw callback sees the
    // other nine, even the two kinds that no other listener is told about.
    EXPECT_EQ(listener.callbacks, 9u);
    // The listener is declared after the input and so is destroyed first; its pointers are taken
    // back while both still exist.
    input.Unregister(static_cast<Midi::IMidiNoteNotify*>(&listener));
    input.Unregister(3, 1, static_cast<Midi::IMidiControlNotify*>(&listener));
    input.Unregister(static_cast<Midi::IMidiModWheelNotify*>(&listener));
    input.Unregister(static_cast<Midi::IMidiAnyControlChangedNotify*>(&listener));
    input.Unregister(static_cast<Midi::IMidiPitchWheelNotify*>(&listener));
    input.Unregister(static_cast<Midi::IMidiChannelAftertouchNotify*>(&listener));
    input.Unregister(static_cast<Midi::IMidiCallbackNotify*>(&listener));
}

TEST_F(MidiInput, NoteFloodIsCut) {
    CMidiInput input;
    Listener listener;
    input.Register(static_cast<Midi::IMidiNoteNotify*>(&listener));
    input.Listen();
    ASSERT_EQ(input.OpenDevice(0), MIDI_STATUS_OK);
    std::vector<std::pair<uint32_t, uint32_t>> messages;
    uint32_t time = 0;
    messages.push_back({Word(0x90, 1, 1), time});
    // The quick notes carry the times 5, 10 and so on up to 505, all close behind the first note
    // at 0.
    for (int k = 0; k < 101; ++k)
        messages.push_back({Word(0x90, 1, 1), time += 5});
    messages.push_back({Word(0x90, 2, 1), time += 1000});  // a pause lets notes pass again
    Send(messages);
    input.Update();
    // The first note, 100 quick ones, the pause's note; the 101st quick one is dropped.
    EXPECT_EQ(listener.log.size(), 102u);
    // 103 notes were sent and one is missing. Note 2 at the end, with time 1505, shows that the
    // cut one came from the flood and that the pause ended the cutting.
    EXPECT_EQ(listener.log.back(), "on 0 2 1");
    input.Unregister(static_cast<Midi::IMidiNoteNotify*>(&listener));
}

TEST_F(MidiInput, TwoInstancesShareTheDevice) {
    CMidiInput first, second;
    Listener a, b;
    first.Register(static_cast<Midi::IMidiNoteNotify*>(&a));
    second.Register(static_cast<Midi::IMidiNoteNotify*>(&b));
    first.Listen();
    second.Listen();
    ASSERT_EQ(first.OpenDevice(1), MIDI_STATUS_OK);
    // The device belongs to the process, not to the instance: the second open is refused, yet the
    // second input still receives, because it listens.
    EXPECT_EQ(second.OpenDevice(1), MIDI_STATUS_ALREADY_OPEN);
    Send({{Word(0x95, 70, 9), 0}});
    // Each input holds its own copy of the message, and its own Update delivers it.
    first.Update();
    second.Update();
    EXPECT_EQ(a.log, std::vector<std::string>{"on 5 70 9"});
    EXPECT_EQ(b.log, std::vector<std::string>{"on 5 70 9"});
    first.Unregister(static_cast<Midi::IMidiNoteNotify*>(&a));
    second.Unregister(static_cast<Midi::IMidiNoteNotify*>(&b));
}

TEST_F(MidiInput, WithoutASequencerThereAreNoDevices) {
    MidiSetDeviceBackend(nullptr);
    CMidiInput input;
    // Starts at a value other than 0, so a call that left it untouched would skip the test and not
    // pass for an empty machine.
    unsigned count = 9;
    input.GetDeviceCount(&count);
    if (count)
        GTEST_SKIP() << "this machine has MIDI inputs";
    EXPECT_EQ(input.OpenDevice(0), MIDI_STATUS_NO_DEVICES);
}

TEST_F(MidiInput, UnregisteringAControllerNeverRegistered) {
    // Unregistering a controller that has no entry counts as a caller's error and asserts; it is
    // not quietly ignored.
    EXPECT_ASSERTION(
        {
            CMidiInput input;
            Listener listener;
            input.Unregister(1, 2, static_cast<Midi::IMidiControlNotify*>(&listener));
        },
        "Trying to unregister a midi controller notify but the notify was never registered.");
}
