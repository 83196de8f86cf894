// The engine's MIDI instruments on a device backend of the test's own: the
// device the player chose (and the fallback to the first), closing, the
// keyboard's notes reaching the current musician, and the instrument host.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Engine/Audio/AuInstrument.h"
#include "Services/Midi/Midi.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Support/TestDataHome.h"

namespace {

using namespace Audio;

// A fake MIDI driver with static state, because the backend table takes plain function pointers.
// The state outlives a test, so the fixture resets it in SetUp.
struct Device {
    static inline unsigned count = 2;
    static inline std::vector<int> opened;  // indexes opened, -1 for a close
    static unsigned Count() { return count; }
    static bool Name(unsigned index, char* text, unsigned) {
        // Index 0 is named "A" and index 1 "B".
        text[0] = static_cast<char>('A' + index);
        text[1] = 0;
        return index < count;
    }
    static bool Open(unsigned index) {
        opened.push_back(static_cast<int>(index));
        return true;
    }
    static void Close() { opened.push_back(-1); }
};
// Has static storage because SetUp registers its address and it stays in use until TearDown.
const MidiDeviceBackend BACKEND{Device::Count, Device::Name, Device::Open, Device::Close};

// Packs a note and its velocity into one number: note 60 at velocity 100 is kept as 60100.
// Velocities stay below 1000, so the two cannot run together.
class Musician final : public IAuMusician {
public:
    void NoteOn(uint64_t, unsigned note, unsigned velocity) override { on.push_back(note * 1000 + velocity); }
    void NoteOff(uint64_t, unsigned note) override { off.push_back(note); }
    std::vector<unsigned> on;
    std::vector<unsigned> off;
};

class Host final : public IAuInstrumentSystem {
public:
    void ReleasePlayer(void* player) override { released.push_back(player); }
    // Any script that is not null gets the same player, and the script is never dereferenced, so a
    // test may pass a made-up pointer.
    void* FindPlayer(CScript* script) override { return script ? &player : nullptr; }
    void AudioUpdate() override { ++updates; }
    void AudioShutdown() override { ++shutdowns; }
    int player = 0;
    int updates = 0;
    int shutdowns = 0;
    std::vector<void*> released;
};

class AuInstrumentTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        Device::count = 2;
        Device::opened.clear();
        MidiSetDeviceBackend(&BACKEND);
        m_clock.Start();
    }
    // The instruments shut down first, while the backend and the clock they use are still
    // installed.
    void TearDown() override {
        AuInstrumentsShutdown();
        m_clock.Stop();
        MidiSetDeviceBackend(nullptr);
        TestDataHome::TearDown();
    }
    AuTest::FrameClock m_clock;
};

// Each step starts from the device the previous one left open, so the order of the table matters.
TEST_F(AuInstrumentTest, TheChosenDeviceOrTheFirstOpens) {
    struct Step {
        uint8_t request;
        std::vector<int> opened;  // what the step did
        uint8_t current;
    } steps[] = {
        {5, {0}, 0},                           // past the count: the first device
        {1, {-1, 1}, 1},                       // the open one closes first
        {AU_MIDI_NO_DEVICE, {-1}, AU_MIDI_NO_DEVICE},
        {AU_MIDI_NO_DEVICE, {}, AU_MIDI_NO_DEVICE},  // again: nothing
    };
    AuInstrumentsUpdate();  // the input is made
    for (const Step& s : steps) {
        Device::opened.clear();
        AuMidiSetDeviceIndex(s.request);
        AuInstrumentsUpdate();
        // The second update shows that a request is acted on once: a repeated open or close would
        // add an entry to the log.
        AuInstrumentsUpdate();
        // The cast prints the request as a number; a uint8_t would print as a character.
        EXPECT_EQ(Device::opened, s.opened) << int(s.request);
        EXPECT_EQ(AuMidiGetCurrentDeviceIndex(), s.current);
    }
    TArray<AuMidiDeviceEntry> devices;
    AuMidiListDevices(&devices);
    ASSERT_EQ(devices.Count(), 2u);
    EXPECT_EQ(std::u16string(devices[1].name.Str()), u"B");
}

// A request made while there are no devices is used up. Device 1 stays closed after two devices
// appear, and only the new request for 0 opens one.
TEST_F(AuInstrumentTest, WithoutDevicesARequestWaitsForAnother) {
    Device::count = 0;
    AuInstrumentsUpdate();
    AuMidiSetDeviceIndex(1);
    AuInstrumentsUpdate();
    Device::count = 2;
    AuInstrumentsUpdate();  // the same request is not tried again
    EXPECT_TRUE(Device::opened.empty());
    AuMidiSetDeviceIndex(0);
    AuInstrumentsUpdate();
    EXPECT_EQ(Device::opened, std::vector<int>{0});
}

TEST_F(AuInstrumentTest, TheKeyboardPlaysTheCurrentMusician) {
    Musician first;
    Musician second;
    AuMidiSetMusician(&first);  // no input yet: nothing
    AuInstrumentsUpdate();
    AuMidiSetDeviceIndex(0);
    AuInstrumentsUpdate();
    AuMidiSetMusician(&first);
    AuMidiSetMusician(&second);  // replaces the first
    std::thread device([] {
        // The status is in the low byte, then the note, then the velocity: 0x90, 60 and 100 pack
        // to 0x643C90, a note on for channel 0. The next message is the matching note off.
        MidiDeviceReceive(MIDI_MIM_DATA, 0x90 | 60 << 8 | 100 << 16, 10);
        MidiDeviceReceive(MIDI_MIM_DATA, 0x80 | 60 << 8 | 0 << 16, 20);
    });
    // Joined before the update, so both messages have been received when it runs.
    device.join();
    AuInstrumentsUpdate();
    EXPECT_TRUE(first.on.empty());
    EXPECT_EQ(second.on, std::vector<unsigned>{60100});
    EXPECT_EQ(second.off, std::vector<unsigned>{60});
    // The musicians are locals that end before TearDown runs, so the module must drop its pointer
    // here.
    AuMidiSetMusician(nullptr);
}

TEST_F(AuInstrumentTest, TheHostIsDrivenAndReleasesAScriptsPlayer) {
    Host host;
    ASSERT_TRUE(AuInstrumentSystemRegister(&host));
    Host other;
    // Refused because the first host is still registered.
    EXPECT_FALSE(AuInstrumentSystemRegister(&other));
    AuInstrumentsUpdate();
    EXPECT_EQ(host.updates, 1);
    int script = 0;
    // The address of an int stands in for a script, which works because Host only compares it with
    // null.
    AuInstrumentReleaseScript(reinterpret_cast<CScript*>(&script));
    EXPECT_EQ(host.released.size(), 1u);
    // Called here and not left to TearDown, because host is a local and must be unregistered while
    // it still exists.
    AuInstrumentsShutdown();
    EXPECT_EQ(host.shutdowns, 1);
    EXPECT_EQ(AuInstrumentSystemGet(), nullptr);
}

}  // namespace
