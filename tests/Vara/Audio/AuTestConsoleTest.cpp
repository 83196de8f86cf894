// The audio test console: its words reach the engine (switches, mute,
// channels, properties, music), wrong words end in the usage text, the
// engine console's answers come back through the print hook, and the DSP
// and MIDI words work the presets and a MIDI device.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/Dsp/AuDspPresetManager.h"
#include "Services/Midi/Midi.h"
#include "Vara/Audio/AuMidiTest.h"
#include "Vara/Audio/AuPresetSerializer.h"
#include "Vara/Audio/AuTest.h"
#include "Vara/Audio/AuVaraContext.h"
#include "tests/Vara/Audio/AuVaraFixture.h"

namespace {

// Drives the audio test console with command lines and checks both what it reports and what has
// changed in the engine behind it. Most tests go through Run, which empties the collected reports,
// hands one line to AuVaraRunDebugCommand and returns what the report hook gathered; text from the
// engine's own console lands in the separate print list. Both lists are function statics that
// outlive a single test, so SetUp empties them before it installs the hooks. The MIDI fixture adds
// a fake device table around the same sequence.
std::vector<std::u16string>& Reports() {
    static std::vector<std::u16string> s_reports;
    return s_reports;
}

std::vector<std::u16string>& Prints() {
    static std::vector<std::u16string> s_prints;
    return s_prints;
}

// Handed to the console as a plain function without captures, so the text goes to a list at
// namespace scope. The copy into a string stays valid once the caller's buffer is gone.
void Report(const char16_t* text) { Reports().emplace_back(text); }
void PrintLine(const char16_t* text) { Prints().emplace_back(text); }

class AuTestConsoleTest : public AuVaraTest::EngineFixture {
protected:
    // The hooks go in before the game context's Initialize, so text reported during the start is
    // collected too.
    void SetUp() override {
        AuVaraTest::EngineFixture::SetUp();
        Reports().clear();
        Prints().clear();
        AuTestSetReportHook(&Report);
        AuTestSetPrintHook(&PrintLine);
        Au::AuVaraContextGet()->Initialize();
    }
    // The game context ends while the engine still runs, and the hooks come off before the base
    // stops the engine. The MIDI test has already called Shutdown by then, so a second call must
    // do no harm.
    void TearDown() override {
        Au::AuVaraContextGet()->Shutdown();
        AuTestSetReportHook(nullptr);
        AuTestSetPrintHook(nullptr);
        AuVaraTest::EngineFixture::TearDown();
    }
    // The reports of one command line.
    std::vector<std::u16string> Run(const char16_t* line) {
        // Emptied for each line, so an index such as [1] counts from this line's first report. The
        // returned copy survives the next Run.
        Reports().clear();
        EXPECT_TRUE(AuVaraRunDebugCommand(line));
        return Reports();
    }
    // With position 0, rfind can match only at the very start, which makes this a "starts with"
    // check. The size of 1 also rules out a command that reported something before the usage text.
    static bool IsUsage(const std::vector<std::u16string>& reports) {
        return reports.size() == 1 && reports[0].rfind(u"Audio test commands\n", 0) == 0;
    }
};

TEST_F(AuTestConsoleTest, SwitchesToggleAndWrongWordsEndInTheUsageText) {
    // The same word twice on one line flips the switch twice, so it ends at 0 again with a report
    // for each flip.
    EXPECT_EQ(Run(u".audio armor armor"),
              (std::vector<std::u16string>{u"Audio armor debugging turned on", u"Audio armor debugging turned off"}));
    EXPECT_EQ(AuTestGetSwitches().armor, 0u);
    // The commands before an unknown word run; the word and the rest do not.
    const std::vector<std::u16string> reports = Run(u".audio combat wobble armor");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], u"Audio combat debugging turned on");
    EXPECT_EQ(reports[1].rfind(u"Audio test commands\n  armor\n", 0), 0u);
    // The last 10 characters are two spaces, the seven letters of midimix and the newline, so the
    // list must end with that word.
    EXPECT_EQ(reports[1].substr(reports[1].size() - 10), u"  midimix\n");
    EXPECT_EQ(AuTestGetSwitches().armor, 0u);
    EXPECT_TRUE(IsUsage(Run(u".audio")));
    EXPECT_TRUE(IsUsage(Run(u".audio setprop onlyname")));  // a missing argument
    EXPECT_TRUE(IsUsage(Run(u".audio chancount")));
    // Not the console's lines.
    EXPECT_FALSE(AuVaraRunDebugCommand(u".audiomute"));
    // Called directly, because Run expects the console to accept its line.
    EXPECT_FALSE(AuVaraRunDebugCommand(u"hello"));
}

TEST_F(AuTestConsoleTest, MuteAndChannelCountsReachTheEngine) {
    EXPECT_EQ(Run(u".audio mute"), std::vector<std::u16string>{u"Audio muted"});
    EXPECT_TRUE(AudioContext().IsMuted());
    // The word flips the state, so running it again brings the sound back.
    Run(u".audio mute");
    EXPECT_FALSE(AudioContext().IsMuted());
    // Each pair is a line and the count the device must be started with: 10 is raised to 60, 800
    // is cut to 500 and 250 passes unchanged.
    for (const auto& c : {std::pair<const char16_t*, int>{u".audio chancount 10", 60},
                          {u".audio chancount 800", 500},
                          {u".audio chancount 250", 250}}) {
        Run(c.first);
        // lastChannels is written in the device's Initialize, so seeing the count means the device
        // was started anew with it. That takes engine frames, hence the wait.
        EXPECT_TRUE(Until([&] { return m_device.lastChannels.load() == c.second; })) << c.second;
    }
}

TEST_F(AuTestConsoleTest, SetpropStoresNumbersAndTokensAndGetpropAnswersThroughThePrintHook) {
    // setprop takes exactly two words, so a second one can follow on the same line. The number is
    // stored as a float and reported with six decimals; the other word is stored as a token.
    EXPECT_EQ(Run(u".audio setprop gain 0.5 setprop mode night"),
              (std::vector<std::u16string>{u"Global property gain set to: 0.500000",
                                           u"Global property mode set to: night"}));
    float gain = 0.0f;
    EXPECT_TRUE(AudioContext().GetPropertyFloat(Token64("gain"), &gain));
    EXPECT_EQ(gain, 0.5f);
    Token64 mode;
    EXPECT_TRUE(AudioContext().GetPropertyToken(Token64("mode"), &mode));
    EXPECT_EQ(mode, Token64("night"));
    // The answer is printed on the audio thread and reaches the hook with
    // the game side's next advance.
    Run(u".audio getprop gain");
    EXPECT_TRUE(Until([] {
        Au::AuVaraContextGet()->Advance(0.025f);
        return !Prints().empty();
    }));
    // Four decimals here against six in setprop's report: this text is the engine console's own.
    EXPECT_EQ(Prints().back(), u"0.5000");
}

TEST_F(AuTestConsoleTest, MusicWithoutAPlaylistAsksForARandomOne) {
    EXPECT_EQ(Run(u".audio music"), std::vector<std::u16string>{u"Playing random piece of music."});
    EXPECT_EQ(Run(u".audio music calm"), std::vector<std::u16string>{u"Attempting to play music piece calm."});
}

TEST_F(AuTestConsoleTest, DspWordsWorkThePresetsAndItsFile) {
    // No preset exists yet. The commands below build on each other, and cave, created next, is
    // needed by almost all of them.
    EXPECT_EQ(Run(u".audio dsp enable all"), std::vector<std::u16string>{u"No presets are loaded."});
    EXPECT_EQ(Run(u".audio dsp create cave echo world"),
              std::vector<std::u16string>{u"Creating preset 'cave' of type 'echo' on buss 'world'."});
    Run(u".audio dsp set cave Delay 300");
    AuDspPresetInfo info;
    ASSERT_TRUE(AuDspPresetGet(Token64("cave"), &info));
    // Delay was set by name and is read back by position: it is the echo's first parameter.
    EXPECT_EQ((*info.params)[0].value, 300.0f);
    EXPECT_EQ(Run(u".audio dsp enable world"), std::vector<std::u16string>{u"Enabling all presets on buss 'world'."});
    EXPECT_EQ(Run(u".audio dsp disable cave"), std::vector<std::u16string>{u"Disabling preset 'cave'."});
    // world was taken as a buss and cave as a preset; cellar is neither, so the argument cannot be
    // resolved.
    EXPECT_EQ(Run(u".audio dsp enable cellar"),
              std::vector<std::u16string>{u"Unable to parse dsp preset enablement with arg 'cellar'."});
    const std::vector<std::u16string> shown = Run(u".audio dsp show preset cave");
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], u"Preset: cave");
    // The buss is left out, so nothing is created and the existing cave keeps its 300, which the
    // end of the test relies on.
    EXPECT_EQ(Run(u".audio dsp create cave echo"),
              std::vector<std::u16string>{u"Usage: \".audio dsp create [preset] [dsp] [buss]\""});
    const std::vector<std::u16string> table = Run(u".audio dsp wobble");
    ASSERT_EQ(table.size(), 12u);
    EXPECT_EQ(table[0], u"Dsp Test Commands:");
    EXPECT_EQ(table[11], u"pitchscale [category] [value] [time]");
    EXPECT_EQ(Run(u".audio dsp midi bind hall"),
              std::vector<std::u16string>{u"Unable to bind midi controller because preset 'hall' doesn't exist."});
    const std::vector<std::u16string> categories = Run(u".audio dsp pitchscale nothing 2 1");
    ASSERT_EQ(categories.size(), 5u);
    // The names are searched for rather than indexed, so the order of the list does not matter.
    EXPECT_NE(std::find(categories.begin(), categories.end(), u"   steps"), categories.end());
    EXPECT_NE(std::find(categories.begin(), categories.end(), u"   ambient"), categories.end());
    // Saved, all deleted, loaded back ("dsp" takes the rest of its line).
    Run(u".audio dsp save");
    Run(u".audio dsp delete all");
    // Checked before loading, so that the cave found afterwards can only come from the file.
    EXPECT_EQ(AuDspPresetCount(), 0u);
    EXPECT_EQ(Run(u".audio dsp load"), std::vector<std::u16string>{u"Loading dsp preset file..."});
    ASSERT_TRUE(AuDspPresetGet(Token64("cave"), &info));
    EXPECT_EQ((*info.params)[0].value, 300.0f);
}

// A device of the test's: two keyboards; the second one opens.
struct TestMidiDevice {
    static unsigned Count() { return 2; }
    static bool Name(unsigned index, char* text, unsigned chars) {
        StrCopy(text, index ? "Keys Two" : "Keys One", chars);
        return true;
    }
    // Opening by index 1 alone shows that the number in setdevice reaches the backend.
    static bool Open(unsigned index) { return index == 1; }
    static void Close() {}
};
// The table lives at namespace scope, so the address given to MidiSetDeviceBackend stays valid
// until the fixture takes it back.
constexpr MidiDeviceBackend TEST_MIDI{TestMidiDevice::Count, TestMidiDevice::Name, TestMidiDevice::Open,
                                      TestMidiDevice::Close};

// The device is chosen before the engine (which listens to MIDI too) starts.
class AuMidiConsoleTest : public AuTestConsoleTest {
protected:
    void SetUp() override {
        MidiSetDeviceBackend(&TEST_MIDI);
        AuTestConsoleTest::SetUp();
    }
    // The reverse of SetUp: the engine stops first, and only then does the device table it uses go
    // away.
    void TearDown() override {
        AuTestConsoleTest::TearDown();
        MidiSetDeviceBackend(nullptr);
    }
};

TEST_F(AuMidiConsoleTest, MidiWordsListDevicesAndWatchWhatTheyPlay) {
    // Refused because no device is set yet; the same word succeeds further down, after setdevice.
    EXPECT_EQ(Run(u".audio midimix"), std::vector<std::u16string>{u"Midi input needs to be initialized first"});
    EXPECT_EQ(Run(u".audio midi showdevices"),
              (std::vector<std::u16string>{u"MIDI devices connected:", u"0: Keys One", u"1: Keys Two"}));
    EXPECT_EQ(Run(u".audio midi setdevice -1"),
              std::vector<std::u16string>{u"Error: Index -1 is out of range of number of midi devices (2)"});
    // The index may be written in hexadecimal: 0x1 selects device 1.
    EXPECT_EQ(Run(u".audio midi setdevice 0x1"),
              std::vector<std::u16string>{u"Successfully set midi device to Keys Two"});
    EXPECT_EQ(Run(u".audio midi control 128 128")[1],
              u"Toggling On debug-watching the midi control [channel: 128] [control: 128].");
    EXPECT_EQ(Run(u".audio midi control 129 1"), std::vector<std::u16string>{u"Bad channel (129) or bad control (1)"});
    // Notes on, a note played, notes off: the second note is not watched.
    EXPECT_EQ(Run(u".audio midi notes")[1], u"Toggling On debug-watching midi notes.");
    // A short MIDI message packed into one word: status in the low byte, then note, then velocity.
    // 0x90 is Note On for channel 0, so the report must show channel 0, note 60 and velocity 100.
    MidiDeviceReceive(MIDI_MIM_DATA, 0x90 | 60u << 8 | 100u << 16, 0);
    // Cleared by hand, since the next report comes from AuMidiTestUpdate and not from a command
    // line.
    Reports().clear();
    AuMidiTestUpdate();
    ASSERT_EQ(Reports().size(), 1u);
    // The time differs from run to run, so only the text before and after it is compared.
    EXPECT_EQ(Reports()[0].rfind(u"Note On - [time: ", 0), 0u);
    EXPECT_NE(Reports()[0].find(u"[channel:   0] [note:  60] [velocity: 100]\n"), std::u16string::npos);
    EXPECT_EQ(Run(u".audio midi notes")[1], u"Toggling Off debug-watching midi notes.");
    MidiDeviceReceive(MIDI_MIM_DATA, 0x90 | 62u << 8 | 100u << 16, 0);
    Reports().clear();
    AuMidiTestUpdate();
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Run(u".audio midimix"),
              std::vector<std::u16string>{u"Controlling volume mix with midi controller: ON"});
    EXPECT_EQ(Run(u".audio midi wobble")[0].rfind(u"Midi test commands\n  showdevices\n", 0), 0u);
    // Ended here rather than left to TearDown, so the test can see that the MIDI input goes with
    // the context.
    Au::AuVaraContextGet()->Shutdown();
    EXPECT_EQ(AuMidiTestInput(), nullptr);
}

}  // namespace
