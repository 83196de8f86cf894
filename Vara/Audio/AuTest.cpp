/*
 * Runs a typed line of audio test words against the engine and carries the resulting texts to two
 * hooks. The line is split into words first, then each command takes its own arguments from the
 * same cursor, so several commands can share a line. Text the engine prints goes straight to the
 * print hook on other threads, but on the audio thread it is queued in a message port and an
 * atomic flag is raised for the next drain. Captured lines use a second flag and a lock of their
 * own. Start installs the sink before it enables the console, and stop undoes this in reverse
 * before the port is freed.
 */
#include "Vara/Audio/AuTest.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/Dsp/AuDspPresetManager.h"
#include "Engine/Audio/Services/AuSvVisualizer.h"
#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/MapThunk.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Services/Token/Token.h"
#include "Vara/Audio/AuMidiTest.h"

// Zeroed at start, so each feature begins off; the commands store 0 or 1 here.
constinit AuTestSwitches g_auTestSwitches{};

// These two flags let a frame find out without a lock whether there is work. Each is raised after
// its data is stored, with release order, and read with acquire order, so a reader that sees the
// flag also sees the data.
constinit std::atomic<bool> g_auTestCaptureAny{false};
constinit std::atomic<bool> g_auTestConsolePending{false};

namespace {

// The program id the sound report's file-name table starts with.
constexpr uint32_t REPORT_FILE_TABLE_PROGRAM = 111;
// The message id Write gives a queued text; DrainPending skips a message with another id.
constexpr uint32_t MESSAGE_PRINT = 0;
// The engine's global properties the "occlusion" and "reverb" words flip.
constexpr Token64 OCCLUSION_PROPERTY("Occlusion");
constexpr Token64 REVERB_DEBUG_PROPERTY("ReverbDebug");

constexpr char16_t USAGE[] =
    u"Audio test commands\n"
    u"  armor\n"
    u"  combat\n"
    u"  debug\n"
    u"  debuglevel [off|info|warning|error]\n"
    u"  debugmap\n"
    u"  focus\n"
    u"  getprop [fully qualified id(i.e. Table01.Array.02.Property)]\n"
    u"  getscriptprop [scriptid] [fully qualified id(i.e. Table01.Array.02.Property)]\n"
    u"  memPool\n"
    u"  music [optional: playlist id]\n"
    u"  mute\n"
    u"  occlusion\n"
    u"  reverb\n"
    u"  report\n"
    u"  scan\n"
    u"  setprop [property name, property value]\n"
    u"  solocategory [category name|off]\n"
    u"  terrain\n"
    u"  visualize\n"
    u"  nocatlimit\n"
    u"  chancount [num of channels]\n"
    u"  voice [voice id]\n"
    u"  midi\n"
    u"  dsp\n"
    u"  midimix\n";

// The engine console's sink: text printed on the audio thread waits in the
// port for the game thread's next advance.
class CConsole final : public Audio::IAuConsoleSink {
public:
    void Write(const char16_t* text) override;
    // A frame in which the audio thread printed nothing takes no lock and
    // makes no call.
    void Drain() {
        if (g_auTestConsolePending.load(std::memory_order_acquire))
            DrainPending();
    }
    void Free();

private:
    void DrainPending();

    // Guards the pointer, not the queue: pushing and popping happen after the lock is left.
    CCriticalSection m_portLock;
    AuMessagePort* m_port = nullptr;  // under m_portLock until made
};

// Lines may arrive from any thread while the game thread counts or frees them, so both members are
// touched under the lock alone.
struct Capture {
    CCriticalSection lock;
    TArray<TString<char16_t>> lines;  // under lock
    bool on = false;                  // under lock
};

AuTestSwitches& s_switches = g_auTestSwitches;
constinit AuTestTextHook s_report = nullptr;
constinit AuTestTextHook s_print = nullptr;
// Chooses between the two visualizer modes and is separate from the "visualize" switch, which
// starts and stops the visualizer.
bool s_visualizerDebug = false;

// Both built at compile time: the game's advance tests them every frame,
// and a static made on first use would test its guard each time.
constinit CConsole s_console;
constinit Capture s_capture;

CConsole& Console() { return s_console; }
Capture& CaptureGet() { return s_capture; }

// Without a hook the text is dropped, not kept for a hook set later.
void Print(const char16_t* text) {
    if (s_print)
        s_print(text);
}

// A text from another thread is printed before the call returns. The audio thread copies its text
// into the port instead, so that the hook does not run there.
void CConsole::Write(const char16_t* text) {
    if (!AuIsAudioThread()) {
        Print(text);
        return;
    }
    AuMessagePort* port;
    {
        // The port is made by the first text the audio thread prints, so a session without such
        // texts has none.
        CCriticalSectionScope scope(m_portLock);
        if (!m_port)
            m_port = AuMessagePort::Create();
        port = m_port;
    }
    // The terminator travels with the text: "abc" is pushed as 4 characters, 8 bytes, and
    // DrainPending turns these back into 8 / 2 - 1 = 3 characters.
    port->PushBytes(MESSAGE_PRINT, text, static_cast<unsigned>((StrLen(text) + 1) * sizeof(char16_t)));
    // Raised after the push: if it came first, a drain could clear it, find the port still empty
    // and leave the text waiting until a later print.
    g_auTestConsolePending.store(true, std::memory_order_release);
}

void CConsole::DrainPending() {
    // The flag is cleared before the port is emptied. A text pushed during the loop raises it
    // again, so the worst case is one later drain that finds nothing, not a text left behind.
    if (!g_auTestConsolePending.exchange(false, std::memory_order_acq_rel))
        return;
    AuMessagePort* port;
    {
        CCriticalSectionScope scope(m_portLock);
        port = m_port;
    }
    // The flag can outlive the port, since Free does not lower it; the drain then ends here.
    if (!port)
        return;
    uint32_t id = 0;
    TArray<uint8_t> bytes;
    while (port->Pop(&id, nullptr, nullptr, &bytes)) {
        // A message shorter than one character would make the length below wrap around from 0 - 1,
        // so it is skipped.
        if (id != MESSAGE_PRINT || bytes.Count() < sizeof(char16_t))
            continue;
        TString<char16_t> text;
        text.Append(reinterpret_cast<const char16_t*>(bytes.Data()), bytes.Count() / sizeof(char16_t) - 1);
        Print(text.Str());
    }
}

// Texts still queued go with the port and are not printed. The cleared pointer makes a later Write
// on the audio thread create a new port.
void CConsole::Free() {
    CCriticalSectionScope scope(m_portLock);
    if (m_port)
        AuMessagePort::Free(m_port);
    m_port = nullptr;
}

// The words of a command line and where the commands stand in them.
class CWords {
public:
    // The whole line is split before the first command runs; a null line gives no words, the same
    // as an empty one.
    explicit CWords(const char16_t* line) {
        const char16_t* cursor = line ? line : u"";
        char16_t word[AU_TEST_CAPTURE_CHARS];
        while (StrTokenize(&cursor, word, AU_TEST_CAPTURE_CHARS, u" \t\r\n"))
            m_words.New() = word;
    }
    // The pointer handed out belongs to m_words, which does not change after the constructor, so
    // it holds as long as this object does.
    bool Next(const char16_t** out) {
        if (m_next >= m_words.Count())
            return false;
        *out = m_words[m_next++].Str();
        return true;
    }
    // The words not taken yet, which a sub-command takes whole.
    void Rest(TArray<const char16_t*>* out) {
        // Moves the cursor to the end, so the command loop stops after the sub-command.
        for (; m_next < m_words.Count(); ++m_next)
            out->Add(m_words[m_next].Str());
    }

private:
    TArray<TString<char16_t>> m_words;
    unsigned m_next = 0;
};

// Returns the new state: 0 becomes 1 and gives true, any other value becomes 0 and gives false.
bool Toggle(uint32_t* flag) {
    *flag = *flag ? 0 : 1;
    return *flag != 0;
}

void ToggleReport(uint32_t* flag, const char16_t* on, const char16_t* off) { AuTestReport(Toggle(flag) ? on : off); }

// The engine's own value decides the direction, not a local switch, so a property changed
// elsewhere, by "setprop" for example, still flips correctly. Any value but 0 counts as on; the
// initial 0 stands if the query writes nothing, which turns the property on.
void FlipProperty(Token64 name, const char16_t* on, const char16_t* off) {
    float value = 0.0f;
    AudioContext().GetPropertyFloat(name, &value);
    const bool turnOn = value == 0.0f;
    AudioContext().SetPropertyFloat(name, turnOn ? 1.0f : 0.0f);
    AuTestReport(turnOn ? on : off);
}

bool DebugLevel(const char16_t* word) {
    static constexpr struct {
        const char16_t* word;
        const char16_t* text;
    } LEVELS[] = {{u"off", u"Audio debugging turned off"},
                  {u"info", u"Audio debugging set to level INFO"},
                  {u"warning", u"Audio debugging set to level WARNING"},
                  {u"error", u"Audio debugging set to level ERROR"}};
    for (const auto& level : LEVELS)
        if (!StrCmp(word, level.word)) {
            AudioContext().Reserved();
            AuTestReport(level.text);
            return true;
        }
    return false;
}

void DebugMap() {
    // Without a map audio manager the command ends before the switch is flipped, so the switch and
    // the manager's debug state do not part.
    auto* audio = dynamic_cast<MapAudioManager*>(MapThunkGetAudio());
    if (!audio)
        return;
    float listener[3];
    AudioContext().GetListenerPositionCopy(listener);
    const bool on = Toggle(&s_switches.debugmap);
    audio->SetDebug(on ? 1 : 0);
    AuTestReport(on ? u"Audio map debugging turned on" : u"Audio map debugging turned off");
}

void SetProp(const char16_t* name, const char16_t* value) {
    char16_t nameText[32];
    Token64::ToString(nameText, 32, Token64(name));
    // The form of the value picks the property's type: a valid token name is stored as a token,
    // anything else is read as a number.
    if (Token64::IsValidName(value)) {
        AudioContext().SetPropertyToken(Token64(name), Token64(value));
        AuTestReportf(u"Global property %s set to: %s", name, value);
        return;
    }
    const float number = StrToFloat(value);
    AudioContext().SetPropertyFloat(Token64(name), number);
    AuTestReportf(u"Global property %s set to: %f", name, static_cast<double>(number));
}

void Voice(int32_t id) {
    // The server-side voice request (message 179) is not in this client's
    // table: with a request handler the request goes to it, else the voice
    // plays here.
    if (Audio::IAuRequestHandler* handler = AudioContext().GetRequestHandler()) {
        const uint32_t values[4] = {static_cast<uint32_t>(id), 0, 0, 0};
        handler->Request(1, values, &AudioContext());
        return;
    }
    AudioContext().PlayVoice(static_cast<uint32_t>(id));
}

void Music(CWords* words) {
    // The running music is stopped first, whichever piece follows.
    AudioContext().StopMusic(TOKEN64_INVALID);
    const char16_t* playlist = nullptr;
    // The next word is taken as the playlist whatever it is: "music mute" asks for a playlist
    // called "mute" and does not mute. To play a random piece, "music" must be the last word of
    // the line.
    if (words->Next(&playlist)) {
        AudioContext().PlayMusicOnce(Token64(playlist), 4);
        AuTestReportf(u"Attempting to play music piece %s.", playlist);
        return;
    }
    AudioContext().PlayMusicOnce(TOKEN64_INVALID, 4);
    AuTestReport(u"Playing random piece of music.");
}

// One command and its arguments; false ends the line with the usage text.
bool RunOne(const char16_t* word, CWords* words) {
    const char16_t* a = nullptr;
    const char16_t* b = nullptr;
    // Arguments move the cursor shared with AuTestCommand, so the word after them is the next
    // command. "chancount 32 mute" sets the channels, then mutes.
    auto is = [word](const char16_t* name) { return !StrCmp(word, name); };
    if (is(u"armor")) {
        ToggleReport(&s_switches.armor, u"Audio armor debugging turned on", u"Audio armor debugging turned off");
    } else if (is(u"combat")) {
        ToggleReport(&s_switches.combat, u"Audio combat debugging turned on", u"Audio combat debugging turned off");
    } else if (is(u"debug")) {
        s_visualizerDebug = !s_visualizerDebug;
        Audio::AuSvVisualizerSetMode(s_visualizerDebug ? Audio::AU_VISUALIZER_SMALL : Audio::AU_VISUALIZER_LARGE);
    } else if (is(u"debuglevel")) {
        if (!words->Next(&a))
            return false;
        DebugLevel(a);
    } else if (is(u"debugmap")) {
        DebugMap();
    } else if (is(u"focus")) {
        const bool on = Toggle(&s_switches.focus);
        AudioContext().SetFocusDebug(on);
        AuTestReport(on ? u"Audio focus debugging turned on" : u"Audio focus debugging turned off");
    } else if (is(u"getprop")) {
        if (!words->Next(&a))
            return false;
        AudioContext().QueryGlobalProperty(a);
    } else if (is(u"getscriptprop")) {
        // The script's id is typed before the property's name, while the engine call takes them
        // the other way round.
        if (!words->Next(&a) || !words->Next(&b))
            return false;
        AudioContext().QueryScriptProperty(b, StrToUnsigned(a, nullptr, 0));
    } else if (is(u"memPool")) {
        AudioContext().WriteCacheReport();
    } else if (is(u"occlusion")) {
        FlipProperty(OCCLUSION_PROPERTY, u"Occlusion turned on", u"Occlusion turned off");
    } else if (is(u"reverb")) {
        s_switches.reverb = 1;
        FlipProperty(REVERB_DEBUG_PROPERTY, u"Reverb debugging turned on", u"Reverb debugging turned off");
    } else if (is(u"mute")) {
        const bool on = Toggle(&s_switches.mute);
        AudioContext().SetMute(on);
        AuTestReport(on ? u"Audio muted" : u"Audio unmuted");
    } else if (is(u"report")) {
        // The file-name table has to be on before the report is written; one that is already
        // active is left as it is.
        if (!FileNameTableIsActive())
            FileNameTableEnable(REPORT_FILE_TABLE_PROGRAM);
        AudioContext().WriteSoundReport();
        AuTestReport(u"Audio report generated");
    } else if (is(u"scan")) {
        ToggleReport(&s_switches.scan, u"Terrain debug scan turned on", u"Terrain debug scan turned off");
    } else if (is(u"setprop")) {
        if (!words->Next(&a) || !words->Next(&b))
            return false;
        SetProp(a, b);
    } else if (is(u"solocategory")) {
        if (!words->Next(&a))
            return false;
        // "off" is a reserved word here and hands the engine the invalid token, so a category of
        // that name cannot be soloed.
        const bool off = !StrCmp(a, u"off");
        AudioContext().SetSoloCategory(off ? TOKEN64_INVALID : Token64(a));
        if (off)
            AuTestReport(u"Solo category function turned off.");
        else
            AuTestReportf(u"Solo category set to: %s", a);
    } else if (is(u"terrain")) {
        ToggleReport(&s_switches.terrain, u"Audio terrain debugging turned on", u"Audio terrain debugging turned off");
    } else if (is(u"visualize")) {
        const bool on = Toggle(&s_switches.visualize);
        if (on)
            Audio::AuSvVisualizerStart(0);
        else
            Audio::AuSvVisualizerStop();
    } else if (is(u"nocatlimit")) {
        AudioContext().SetNoCategoryLimit(Toggle(&s_switches.nocatlimit));
    } else if (is(u"chancount")) {
        if (!words->Next(&a))
            return false;
        // The count is kept within the limits: 32 becomes 60, 128 stays, 1000 becomes 500.
        const int32_t count = StrToLong(a, nullptr, 10);
        AudioContext().SetSoftwareChannels(count < AU_TEST_CHANNELS_MIN   ? AU_TEST_CHANNELS_MIN
                                           : count > AU_TEST_CHANNELS_MAX ? AU_TEST_CHANNELS_MAX
                                                                          : count);
    } else if (is(u"voice")) {
        if (!words->Next(&a))
            return false;
        Voice(StrToLong(a, nullptr, 10));
    } else if (is(u"midi") || is(u"dsp")) {
        // Both commands swallow the rest of the line, so a command meant to run as well must stand
        // before them. The pointers in the list belong to the words and last until the line is
        // done.
        TArray<const char16_t*> rest;
        words->Rest(&rest);
        if (is(u"midi"))
            AuMidiTestMidi(rest);
        else
            AuMidiTestDsp(rest);
    } else if (is(u"midimix")) {
        AuMidiTestMidiMix();
    } else if (is(u"music")) {
        Music(words);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// A null hook silences its texts again.
void AuTestSetReportHook(AuTestTextHook hook) { s_report = hook; }
void AuTestSetPrintHook(AuTestTextHook hook) { s_print = hook; }

void AuTestReport(const char16_t* text) {
    if (s_report)
        s_report(text);
}

void AuTestStart() {
    {
        // Capture is on before the sink is installed, and the lock is left before the engine is
        // called.
        Capture& capture = CaptureGet();
        CCriticalSectionScope scope(capture.lock);
        capture.on = true;
    }
    AuConsoleSetSink(&Console());
    AuConsoleSetEnabled(true);
}

void AuTestCommand(const char16_t* line) {
    CWords words(line);
    const char16_t* word = nullptr;
    // Tells an empty line, which shows the usage text, from one whose commands all ran. Commands
    // before a failing word keep their effect; the words after it are dropped.
    bool any = false;
    while (words.Next(&word)) {
        any = true;
        if (!RunOne(word, &words)) {
            AuTestReport(USAGE);
            return;
        }
    }
    if (!any)
        AuTestReport(USAGE);
}

void AuTestCaptureLine(const char16_t* text) {
    Capture& capture = CaptureGet();
    // The switch is tested under the lock, so no line can slip in after AuTestStop has turned
    // capture off and freed the list.
    CCriticalSectionScope scope(capture.lock);
    if (!capture.on || !text)
        return;
    const unsigned length = StrLen(text);
    // A line of 300 characters keeps its first 256.
    capture.lines.New().Append(text, length < AU_TEST_CAPTURE_CHARS ? length : AU_TEST_CAPTURE_CHARS);
    g_auTestCaptureAny.store(true, std::memory_order_release);
}

// The count may be out of date as soon as the lock is left, since any thread can add a line.
unsigned AuTestCapturedLines() {
    Capture& capture = CaptureGet();
    CCriticalSectionScope scope(capture.lock);
    return capture.lines.Count();
}

void AuTestFlushCapture() {
    Capture& capture = CaptureGet();
    // Looked at without the lock: a line added just after this test simply waits for the next
    // flush.
    if (!g_auTestCaptureAny.load(std::memory_order_acquire))
        return;
    CCriticalSectionScope scope(capture.lock);
    capture.lines.Free();
    // Lowered under the same lock that raises it, so a line added after the list was freed cannot
    // lose its flag. The lock already gives the order, hence relaxed.
    g_auTestCaptureAny.store(false, std::memory_order_relaxed);
}

void AuTestAdvance() {
    Console().Drain();
    AuDspPresetUpdate();
}

// Leaves out AuDspPresetUpdate because AuTestFrame calls it afterwards, with or without this work.
void AuTestFrameWork() {
    AuTestFlushCapture();
    AuMidiTestUpdate();
    Console().Drain();
}

void AuTestStop() {
    {
        Capture& capture = CaptureGet();
        CCriticalSectionScope scope(capture.lock);
        capture.on = false;
        capture.lines.Free();
        g_auTestCaptureAny.store(false, std::memory_order_relaxed);
    }
    AuMidiTestShutdown();
    AuDspPresetRemoveAll();
    // The console is turned off, then the sink is taken away, and the port goes last because Write
    // on the audio thread uses it.
    AuConsoleSetEnabled(false);
    AuConsoleSetSink(nullptr);
    Console().Free();
}

