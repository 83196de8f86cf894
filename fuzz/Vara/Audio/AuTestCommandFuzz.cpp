// Audio test console lines (the words after ".audio") with no engine
// running: whatever the words, nothing crashes, the switches stay 0 or 1
// and every report is a finished text.
//
// Input: the line's UTF-8 bytes.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Services/Midi/Midi.h"
#include "Vara/Audio/AuTest.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// A MIDI device of one keyboard that never opens.
unsigned Count() { return 1; }
bool Name(unsigned, char* text, unsigned chars) {
    StrCopy(text, "Keys", chars);
    return true;
}
bool Open(unsigned) { return false; }
void Close() {}
constexpr MidiDeviceBackend KEYS{Count, Name, Open, Close};

constinit unsigned s_reports = 0;
void Report(const char16_t* text) {
    if (!text)
        __builtin_trap();
    s_reports += StrLen(text) ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzText("armor armor mute chancount 10 setprop gain 0.5 setprop mode night"));
        seeds.Add(FuzzText("dsp create cave echo world"));
        seeds.Add(FuzzText("dsp show type echo"));
        seeds.Add(FuzzText("midi control 128 128"));
        seeds.Add(FuzzText("midi setdevice 0x1"));
        seeds.Add(FuzzText("debuglevel info solocategory off music calm getscriptprop 0x10 a.b"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    static const bool s_ready = [] {
        TestPlatformStartup();
        MidiSetDeviceBackend(&KEYS);
        AuTestSetReportHook(&Report);
        return true;
    }();
    (void)s_ready;
    char16_t line[4097];
    StrConvertUtf8ToWide(line, reinterpret_cast<const char*>(data), 4097, static_cast<unsigned>(size));
    AuTestCommand(line);
    const AuTestSwitches& s = AuTestGetSwitches();
    for (uint32_t flag : {s.armor, s.combat, s.focus, s.debugmap, s.reverb, s.scan, s.terrain, s.visualize,
                          s.nocatlimit, s.mute})
        if (flag > 1)
            __builtin_trap();
    AuTestStop();
    return 0;
}
