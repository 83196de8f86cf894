/*
 * Runs the "midi", "dsp" and "midimix" console words against a MIDI input made on demand and the
 * engine's DSP preset manager. A "midi" word goes through Input(), then toggles one of the
 * listeners held in s_state, whose callbacks print what the input delivers. A "dsp" word is looked
 * up in DSP_ROWS and its handler gets the remaining words; a false return prints the row's usage.
 * The flags and the watched set in s_state record what is registered, and both the toggles and the
 * shutdown rely on them. "midimix" works only after a "midi" word has made the input.
 */
#include "Vara/Audio/AuMidiTest.h"

#include "Core/Basics/Str.h"
#include "Core/Collections/Set.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/Dsp/AuDspPresetManager.h"
#include "Services/Midi/Midi.h"
#include "Services/Token/Token.h"
#include "Vara/Audio/AuPresetSerializer.h"
#include "Vara/Audio/AuTest.h"

// Made by Input() and deleted by AuMidiTestShutdown, which sets it back to null so that a later
// "midi" word can make a fresh one.
constinit CMidiInput* g_auMidiTestInput = nullptr;

namespace {

// Words longer than this are cut.
constexpr unsigned WORD_CHARS = 80;
// "set" takes names and values of at most 15 characters.
constexpr unsigned SET_CHARS = 16;
constexpr unsigned CONTROL_MAX = 128;
constexpr float MIX_SECONDS = 0.1f;

constexpr char16_t MIDI_HELP[] =
    u"Midi test commands\n  showdevices\n  setdevice [index]\n  notes\n  pitchwheel\n  modwheel\n"
    u"  control [channel, control]\n  allcontrols\n";

// Seconds since the input was made, the time the watchers print.
double EventTime();

const char16_t* OnOff(bool on) { return on ? u"On" : u"Off"; }

class CNoteWatch final : public Midi::IMidiNoteNotify {
public:
    void OnMidiNoteOn(unsigned channel, unsigned note, unsigned velocity) override {
        AuTestReportf(u"Note On - [time: %4.2f] [channel: %3d] [note: %3d] [velocity: %3d]\n", EventTime(), channel,
                      note, velocity);
    }
    void OnMidiNoteOff(unsigned channel, unsigned note, unsigned velocity) override {
        AuTestReportf(u"Note Off - [time: %4.2f] [channel: %3d] [note: %3d] [velocity: %3d]\n", EventTime(), channel,
                      note, velocity);
    }
};

// The two formats differ by one space: a negative value gives that space up to its minus sign, so
// the digits of -0.25 and 0.25 stand in the same columns.
class CPitchWatch final : public Midi::IMidiPitchWheelNotify {
public:
    void OnMidiPitchWheel(unsigned channel, float value) override {
        AuTestReportf(value < 0 ? u"Pitch Wheel - [time: %4.2f] [channel: %3d] [pitch:  %3.2f]\n"
                                : u"Pitch Wheel - [time: %4.2f] [channel: %3d] [pitch:   %3.2f]\n",
                      EventTime(), channel, static_cast<double>(value));
    }
};

class CModWatch final : public Midi::IMidiModWheelNotify {
public:
    void OnMidiModWheel(unsigned channel, unsigned value) override {
        AuTestReportf(u"Mod Wheel - [time: %4.2f] [channel: %3d] [mod: %3d]\n", EventTime(), channel, value);
    }
};

// Separate from CMidiMix although both implement the same interface: as two objects they can be
// registered side by side, one printing the controls and the other moving volumes.
class CAnyControlWatch final : public Midi::IMidiAnyControlChangedNotify {
public:
    void OnMidiAnyControlChanged(unsigned channel, unsigned controller, unsigned value) override {
        AuTestReportf(u"Control Changed - [channel: %3d] [control: %3d] [value: %3d]\n", channel, controller, value);
    }
};

// One object serves all watched pairs. It is registered once per channel and control, and the
// callback's arguments tell which pair an event belongs to.
class CControlWatch final : public Midi::IMidiControlNotify {
public:
    void OnMidiControl(unsigned channel, unsigned controller, unsigned value) override {
        AuTestReportf(u"Control - [time: %4.2f] [channel: %3d] [control: %3d] [value: %3d]\n", EventTime(), channel,
                      controller, value);
    }
};

// A controller below the category count moves that category's volume.
class CMidiMix final : public Midi::IMidiAnyControlChangedNotify {
public:
    void OnMidiAnyControlChanged(unsigned, unsigned controller, unsigned value) override {
        // The controller number is used directly as a category index, so a controller with no
        // category behind it must be dropped before the volume call.
        if (controller >= AuCategoriesCount())
            return;
        // Maps the 7-bit MIDI value to a volume from 0 to 1: 0 gives 0.0, 64 gives about 0.504
        // (printed as 0.50) and 127 gives 1.0.
        const float volume = static_cast<float>(value) / 127.0f;
        AuCategorySetVolumeByIndex(controller, volume, MIX_SECONDS);
        TArray<Token64> names;
        AuCategoriesGetNames(&names);
        // The names come from a separate call, so the index is tested against that list too before
        // it is used for the message.
        if (controller < names.Count())
            AuTestReportf(u"Scaling category '%s' vol to '%.2f'.", Token64::ToStaticString(names[controller]),
                          static_cast<double>(volume));
    }
};

// The input is given pointers to the listeners in here, so they must outlive their registrations;
// static storage sees to that. Each flag is true exactly while its listener is registered and has
// to change together with the Register or Unregister call.
struct MidiState {
    int64_t made = 0;
    CNoteWatch notes;
    CPitchWatch pitch;
    CModWatch mod;
    CAnyControlWatch allControls;
    CControlWatch control;
    CMidiMix mix;
    bool notesOn = false;
    bool pitchOn = false;
    bool modOn = false;
    bool allControlsOn = false;
    bool mixOn = false;
    TSetBasic<uint32_t> watched;  // channel << 8 | control
};

// Built at compile time: the game's advance tests it every frame.
constinit MidiState s_state;

MidiState& State() { return s_state; }

// Counter ticks since Input() stamped "made", divided by the ticks per second: 5,000,000 ticks at
// a frequency of 10,000,000 give 0.5. The stamp is renewed when a new input is made after a
// shutdown, so the printed times start again from zero.
double EventTime() {
    const MidiState& state = State();
    return static_cast<double>(TimeGetPerfCounter() - state.made) / static_cast<double>(TimeGetPerfFrequency());
}

const char16_t* StatusText(uint32_t status) {
    switch (status) {
        case MIDI_STATUS_NO_DEVICES:
            return u"no MIDI devices";
        case MIDI_STATUS_BAD_INDEX:
            return u"no such MIDI device";
        case MIDI_STATUS_OPEN_FAILED:
            return u"the MIDI device did not open";
        case MIDI_STATUS_ALREADY_OPEN:
            return u"the MIDI device is open already";
        default:
            return u"unknown MIDI error";
    }
}

// False (with the message) when the input's status is no success.
bool MidiOk(uint32_t status) {
    if (status == MIDI_STATUS_OK)
        return true;
    AuTestReportf(u"MIDI error: %s", StatusText(status));
    return false;
}

// Makes the input on the first call and hands back the same one afterwards. The time stamp is
// taken in the same branch, so EventTime() has its origin before a listener can be registered
// through the console.
CMidiInput* Input() {
    MidiState& state = State();
    if (!g_auMidiTestInput) {
        g_auMidiTestInput = MemNew<CMidiInput>(MemCategoryGetAudio());
        g_auMidiTestInput->Listen();
        state.made = TimeGetPerfCounter();
    }
    return g_auMidiTestInput;
}

// A number as the console reads it: decimal, 0x hexadecimal or 0 octal;
// false when the word is no number.
bool Number(const char16_t* word, int32_t* out) {
    // Base 0 lets the prefix choose: "16", "0x10" and "020" all give 16. An empty word fails
    // because nothing was consumed, and "12x" fails because the parse stops before the end. The
    // output is written even on failure, so callers must go by the result.
    const char16_t* end = word;
    *out = StrToLong(word, &end, 0);
    return end != word && !*end;
}

void ShowDevices(CMidiInput* input) {
    unsigned count = 0;
    if (!MidiOk(input->GetDeviceCount(&count)))
        return;
    AuTestReport(u"MIDI devices connected:");
    for (unsigned i = 0; i < count; ++i) {
        char name[128] = {};
        input->GetDeviceName(i, name, sizeof name);
        AuTestReportf(u"%d: %s", i, name);
    }
}

// Checks the index before touching the open device, so a wrong number leaves the current device as
// it was.
void SetDevice(CMidiInput* input, const char16_t* word) {
    int32_t index = -1;
    // A missing or unreadable word becomes -1, which the range test below reports like a number
    // that is too large. The reset matters because Number() may have stored a partial value: "2x"
    // would otherwise choose device 2.
    if (!word || !Number(word, &index))
        index = -1;
    unsigned count = 0;
    if (!MidiOk(input->GetDeviceCount(&count)))
        return;
    if (index < 0 || static_cast<unsigned>(index) >= count) {
        AuTestReportf(u"Error: Index %d is out of range of number of midi devices (%d)", index, count);
        return;
    }
    // The open device has to go first, as the input has a status for being open already. If the
    // new one then fails to open, the old one is not opened again.
    input->CloseDevice();
    if (!MidiOk(input->OpenDevice(static_cast<unsigned>(index))))
        return;
    char name[128] = {};
    input->GetDeviceName(static_cast<unsigned>(index), name, sizeof name);
    AuTestReportf(u"Successfully set midi device to %s", name);
}

// A template because each listener kind has its own interface: the type of the pointer picks the
// matching Register and Unregister overloads at compile time. The flag tells which of the two is
// due and is flipped afterwards, so the second message shows the new state.
template <class L>
void ToggleWatch(CMidiInput* input, L* listener, bool* on, const char16_t* first, const char16_t* second) {
    AuTestReport(first);
    if (*on)
        input->Unregister(listener);
    else
        input->Register(listener);
    *on = !*on;
    AuTestReportf(second, OnOff(*on));
}

// Toggles one channel and control pair. The set of watched pairs takes the place of the single
// flag the other watches use, since many pairs can be on at once.
void WatchControl(CMidiInput* input, const char16_t* channelWord, const char16_t* controlWord) {
    if (!channelWord || !controlWord) {
        AuTestReport(u"Bad syntax to debug a midi control. Needs: \\.audio midi control [channel] [control]");
        return;
    }
    int32_t channel = -1;
    int32_t control = -1;
    if (!Number(channelWord, &channel) || !Number(controlWord, &control) || channel < 0 || control < 0 ||
        channel > static_cast<int32_t>(CONTROL_MAX) || control > static_cast<int32_t>(CONTROL_MAX)) {
        AuTestReportf(u"Bad channel (%s) or bad control (%s)", channelWord, controlWord);
        return;
    }
    AuTestReport(u"Toggling debug-watching midi control...");
    MidiState& state = State();
    // The range check keeps both numbers below 256, so they pack into one key without overlapping:
    // channel 1 and control 7 give 0x107. AuMidiTestShutdown takes the key apart in the same way.
    const uint32_t key = static_cast<uint32_t>(channel) << 8 | static_cast<uint32_t>(control);
    const bool on = !state.watched.Contains(key);
    if (on) {
        state.watched.Add(key);
        input->Register(static_cast<unsigned>(channel), static_cast<unsigned>(control), &state.control);
    } else {
        state.watched.Remove(key);
        input->Unregister(static_cast<unsigned>(channel), static_cast<unsigned>(control), &state.control);
    }
    AuTestReportf(u"Toggling %s debug-watching the midi control [channel: %d] [control: %d].", OnOff(on), channel,
                  control);
}

// Copies a word into the caller's buffer, cut to 80 characters, or gives null when there are too
// few words. Two words needed at the same time must have separate buffers, as the result points
// into the one passed.
const char16_t* Word(const TArray<const char16_t*>& words, unsigned index, char16_t (&buffer)[WORD_CHARS + 1]) {
    if (index >= words.Count())
        return nullptr;
    StrCopy(buffer, words[index], WORD_CHARS + 1);
    return buffer;
}

// The DSP rows: name, usage and handler (the words after the row's name;
// false when an argument is missing).
struct DspRow {
    const char16_t* name;
    const char16_t* usage;
    bool (*run)(const TArray<const char16_t*>& args);
};

// Gives the pointer itself without copying or cutting the word. When the argument is missing the
// output stays untouched, and the handlers pass the false on to have their usage printed.
bool Arg(const TArray<const char16_t*>& args, unsigned index, const char16_t** out) {
    if (index >= args.Count())
        return false;
    *out = args[index];
    return true;
}

// Splits the text at the carriage returns and reports it piece by piece through a 256-character
// buffer.
void ReportLines(const TString<char16_t>& text) {
    // The manager's texts end their lines in "\r".
    const char16_t* cursor = text.Str();
    char16_t line[256];
    while (StrTokenize(&cursor, line, 256, u"\r"))
        AuTestReport(line);
}

// The three plural words need no further argument, the three singular ones need a name. An unknown
// word or a missing name returns false before anything is reported, so the usage stands alone.
bool DspShow(const TArray<const char16_t*>& args) {
    const char16_t* what = nullptr;
    if (!Arg(args, 0, &what))
        return false;
    TString<char16_t> text;
    const char16_t* name = nullptr;
    if (!StrCmp(what, u"busses")) {
        AuDspPresetPrintBussNames(&text);
    } else if (!StrCmp(what, u"types")) {
        AuDspPresetPrintTypes(&text);
    } else if (!StrCmp(what, u"presets")) {
        AuDspPresetPrintList(&text);
    } else if (!StrCmp(what, u"type") || !StrCmp(what, u"buss") || !StrCmp(what, u"preset")) {
        if (!Arg(args, 1, &name))
            return false;
        if (!StrCmp(what, u"type"))
            AuDspPresetPrintTypeParams(name, &text);
        else if (!StrCmp(what, u"buss"))
            AuDspPresetPrintBuss(Token64(name), &text);
        else
            AuDspPresetPrintPreset(Token64(name), &text);
    } else {
        return false;
    }
    ReportLines(text);
    return true;
}

bool DspCreate(const TArray<const char16_t*>& args) {
    const char16_t *preset = nullptr, *type = nullptr, *buss = nullptr;
    if (!Arg(args, 0, &preset) || !Arg(args, 1, &type) || !Arg(args, 2, &buss))
        return false;
    AuTestReportf(u"Creating preset '%s' of type '%s' on buss '%s'.", preset, type, buss);
    AuDspPresetCreate(Token64(preset), type, Token64(buss));
    return true;
}

// "all" is tested first, so it is taken as the command and not as the name of a preset.
bool DspDelete(const TArray<const char16_t*>& args) {
    const char16_t* what = nullptr;
    if (!Arg(args, 0, &what))
        return false;
    if (!StrCmp(what, u"all")) {
        AuTestReport(u"Deleting all presets.");
        AuDspPresetRemoveAll();
    } else {
        AuDspPresetRemove(Token64(what));
    }
    return true;
}

// Shared by "enable" and "disable". The word is tried as "all", then as a buss, then as a preset,
// so a buss hides a preset of the same name. A word that fits none of them still returns true: the
// message has been printed already, and the usage would only follow it.
bool Switch(const TArray<const char16_t*>& args, bool enable) {
    const char16_t* what = nullptr;
    if (!Arg(args, 0, &what))
        return false;
    if (!AuDspPresetCount()) {
        AuTestReport(u"No presets are loaded.");
        return true;
    }
    const Token64 name(what);
    if (!StrCmp(what, u"all")) {
        AuTestReport(enable ? u"Enabling all presets." : u"Disabling all presets.");
        if (enable)
            AuDspPresetEnableAll();
        else
            AuDspPresetDisableAll();
    } else if (MixerFindBuss(name)) {
        AuTestReportf(enable ? u"Enabling all presets on buss '%s'." : u"Disabling all presets on buss '%s'.", what);
        if (enable)
            AuDspPresetEnableBuss(name);
        else
            AuDspPresetDisableBuss(name);
    } else if (AuDspPresetExists(name)) {
        AuTestReportf(enable ? u"Enabling preset '%s'." : u"Disabling preset '%s'.", what);
        if (enable)
            AuDspPresetEnable(name, 0.0f);
        else
            AuDspPresetDisable(name);
    } else {
        AuTestReportf(u"Unable to parse dsp preset enablement with arg '%s'.", what);
    }
    return true;
}

bool DspEnable(const TArray<const char16_t*>& args) { return Switch(args, true); }
bool DspDisable(const TArray<const char16_t*>& args) { return Switch(args, false); }

bool DspSet(const TArray<const char16_t*>& args) {
    const char16_t *preset = nullptr, *param = nullptr, *value = nullptr;
    if (!Arg(args, 0, &preset) || !Arg(args, 1, &param) || !Arg(args, 2, &value))
        return false;
    // The copies cut each word to 15 characters and a terminator, so a parameter name of 20
    // characters is looked up by its first 15.
    char16_t name[SET_CHARS], paramName[SET_CHARS], number[SET_CHARS];
    StrCopy(name, preset, SET_CHARS);
    StrCopy(paramName, param, SET_CHARS);
    StrCopy(number, value, SET_CHARS);
    AuDspPresetSetParam(Token64(name), paramName, StrToFloat(number), 1.0f);
    return true;
}

// The result is not needed here: AuPresetSerializerLoad writes its own failures to the log, and
// the handler returns true because the command itself was well formed.
bool DspLoad(const TArray<const char16_t*>&) {
    AuTestReport(u"Loading dsp preset file...");
    AuPresetSerializerLoad();
    return true;
}

// Success is silent. A failure is told on the console in addition to the log entry the serializer
// makes, and is no usage error, hence true in both cases.
bool DspSave(const TArray<const char16_t*>&) {
    if (!AuPresetSerializerSave())
        AuTestReport(u"Saving the dsp preset file failed.");
    return true;
}

bool DspShowCategories(const TArray<const char16_t*>&) {
    TArray<Token64> names;
    AuCategoriesGetNames(&names);
    for (Token64 name : names)
        AuTestReport(Token64::ToStaticString(name));
    return true;
}

bool DspMidi(const TArray<const char16_t*>& args) {
    const char16_t* what = nullptr;
    if (!Arg(args, 0, &what))
        return false;
    // "unbind" is handled before the preset argument is asked for, as it takes none.
    if (!StrCmp(what, u"unbind")) {
        AuTestReport(u"Unbinding midi controller.");
        AuDspPresetReleaseMidi();
        return true;
    }
    const char16_t* preset = nullptr;
    // StrCmp gives nonzero for a difference, so this refuses a word other than "bind" as well as a
    // "bind" without a preset.
    if (StrCmp(what, u"bind") || !Arg(args, 1, &preset))
        return false;
    if (!AuDspPresetExists(Token64(preset))) {
        AuTestReportf(u"Unable to bind midi controller because preset '%s' doesn't exist.", preset);
        return true;
    }
    AuTestReportf(u"Binding midi controller to preset '%s'.", preset);
    AuDspPresetSelectMidi(Token64(preset));
    return true;
}

bool DspPitchScale(const TArray<const char16_t*>& args) {
    const char16_t *category = nullptr, *value = nullptr, *time = nullptr;
    if (!Arg(args, 0, &category) || !Arg(args, 1, &value) || !Arg(args, 2, &time))
        return false;
    // An unknown category is answered with the list of valid names instead of the usage line, so
    // the user can pick one; no pitch is changed.
    if (!AuCategoryFind(Token64(category))) {
        AuTestReportf(u"Category '%s' doesn't exist.", category);
        AuTestReport(u"The following are the possible categories:");
        TArray<Token64> names;
        AuCategoriesGetNames(&names);
        for (Token64 name : names)
            AuTestReportf(u"   %s", Token64::ToStaticString(name));
        return true;
    }
    AuTestReportf(u"Scaling pitch to '%s' for sounds on category '%s'", value, category);
    AuCategorySetPitchScaleByName(Token64(category), StrToFloat(value), StrToFloat(time));
    return true;
}

// The dispatch table of the "dsp" word. The usage text serves both the full command list and the
// message after a handler returns false, so it has to follow the arguments its handler reads.
constexpr DspRow DSP_ROWS[] = {
    {u"show", u"busses|types|type dsp|buss [buss]|preset [preset]", DspShow},
    {u"create", u"[preset] [dsp] [buss]", DspCreate},
    {u"delete", u"all | [preset]", DspDelete},
    {u"enable", u"all | [buss] | [preset]", DspEnable},
    {u"disable", u"all | [buss] | [preset]", DspDisable},
    {u"set", u"[preset] [param] [value]", DspSet},
    {u"load", u"", DspLoad},
    {u"save", u"", DspSave},
    {u"showcategories", u"", DspShowCategories},
    {u"midi", u"bind [preset] | unbind", DspMidi},
    {u"pitchscale", u"[category] [value] [time]", DspPitchScale},
};

}  // namespace

// The input is made before the word is looked at, so even a bare "midi" or a misspelt command,
// which just prints the help, is enough to let "midimix" work afterwards.
void AuMidiTestMidi(const TArray<const char16_t*>& words) {
    CMidiInput* input = Input();
    MidiState& state = State();
    char16_t command[WORD_CHARS + 1], first[WORD_CHARS + 1], second[WORD_CHARS + 1];
    const char16_t* word = Word(words, 0, command);
    // A missing word is null and matches no command, so the chain of tests falls through to the
    // help.
    auto is = [word](const char16_t* name) { return word && !StrCmp(word, name); };
    if (is(u"showdevices")) {
        ShowDevices(input);
    } else if (is(u"setdevice")) {
        SetDevice(input, Word(words, 1, first));
    } else if (is(u"notes")) {
        ToggleWatch(input, &state.notes, &state.notesOn, u"Toggling debug-watching midi notes...",
                    u"Toggling %s debug-watching midi notes.");
    } else if (is(u"pitchwheel")) {
        ToggleWatch(input, &state.pitch, &state.pitchOn, u"Toggling debug-watching the midi pitch wheel...",
                    u"Toggling %s debug-watching the midi pitch wheel.");
    } else if (is(u"modwheel")) {
        ToggleWatch(input, &state.mod, &state.modOn, u"Toggling debug-watching the midi modulation wheel...",
                    u"Toggling %s debug-watching the midi modulation wheel.");
    } else if (is(u"allcontrols")) {
        ToggleWatch(input, &state.allControls, &state.allControlsOn, u"Toggling debug-watching all midi control...",
                    u"Toggling %s debug-watching any control.");
    } else if (is(u"control")) {
        WatchControl(input, Word(words, 1, first), Word(words, 2, second));
    } else {
        AuTestReport(MIDI_HELP);
    }
}

void AuMidiTestDsp(const TArray<const char16_t*>& words) {
    const DspRow* row = nullptr;
    if (words.Count())
        for (const DspRow& candidate : DSP_ROWS)
            if (!StrCmp(words[0], candidate.name))
                row = &candidate;
    if (!row) {
        AuTestReport(u"Dsp Test Commands:");
        for (const DspRow& each : DSP_ROWS)
            AuTestReportf(u"%s %s", each.name, each.usage);
        return;
    }
    // The row's own name is left out: for "show type reverb" the handler sees "type" at index 0
    // and "reverb" at index 1. The array holds just pointers, so the caller's words must live
    // until the handler returns.
    TArray<const char16_t*> args;
    for (unsigned i = 1; i < words.Count(); ++i)
        args.Add(words[i]);
    if (!row->run(args))
        AuTestReportf(u"Usage: \".audio dsp %s %s\"", row->name, row->usage);
}

// Uses the pointer directly instead of Input(), so it reports a missing input and does not make
// one.
void AuMidiTestMidiMix() {
    MidiState& state = State();
    if (!g_auMidiTestInput) {
        AuTestReport(u"Midi input needs to be initialized first");
        return;
    }
    if (state.mixOn)
        g_auMidiTestInput->Unregister(&state.mix);
    else
        g_auMidiTestInput->Register(&state.mix);
    state.mixOn = !state.mixOn;
    AuTestReport(state.mixOn ? u"Controlling volume mix with midi controller: ON"
                             : u"Controlling volume mix with midi controller: OFF");
}

// Needs an input: the pointer is used without a test because AuMidiTestUpdate makes that test
// inline before calling.
void AuMidiTestDispatch() { g_auMidiTestInput->Update(); }

// Undoes the registrations first, then closes and deletes the input, so it is not left holding
// pointers to the listeners while it goes down. Without an input there is nothing registered and
// the call does nothing, which also makes a second call harmless.
void AuMidiTestShutdown() {
    MidiState& state = State();
    if (!g_auMidiTestInput)
        return;
    CMidiInput* input = g_auMidiTestInput;
    if (state.notesOn)
        input->Unregister(&state.notes);
    if (state.pitchOn)
        input->Unregister(&state.pitch);
    if (state.modOn)
        input->Unregister(&state.mod);
    if (state.allControlsOn)
        input->Unregister(&state.allControls);
    if (state.mixOn)
        input->Unregister(&state.mix);
    // Unpacks each watched key into the pair it was registered with: 0x107 gives channel 1 and
    // control 7.
    TArray<uint32_t> keys;
    for (const auto& entry : state.watched)
        keys.Add(entry.key);
    for (uint32_t key : keys)
        input->Unregister(key >> 8, key & 0xFF, &state.control);
    state.watched.Clear();
    // The state outlives the input, so the flags must be cleared with it. One left on would make
    // the next toggle unregister a listener from a new input that does not have it, and report
    // "Off".
    state.notesOn = state.pitchOn = state.modOn = state.allControlsOn = state.mixOn = false;
    input->CloseDevice();
    MemDelete(input);
    g_auMidiTestInput = nullptr;
}

CMidiInput* AuMidiTestInput() { return g_auMidiTestInput; }
