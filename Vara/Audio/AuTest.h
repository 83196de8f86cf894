#pragma once
// The audio test console: the words a developer types after ".audio" switch
// the engine's debug features, read and write its global properties, play
// music, mute, change the channel count and reach the MIDI and DSP test
// commands (AuMidiTest.h). The console is also the engine console's sink:
// what the engine prints (the answer of "getprop", a cache report) reaches
// the game thread's print hook, queued when it is printed on the audio
// thread.
//
// Confirmations, the usage text and the sub-commands' texts go to the report
// hook; the engine console's text to the print hook. Neither shows anything
// until its hook is set.
//
// Game thread only, except the console sink and AuTestCaptureLine.

#include <atomic>
#include <cstdint>

#include "Core/Basics/String.h"
#include "Engine/Audio/Dsp/AuDspPresetManager.h"
#include "Vara/Audio/AuMidiTest.h"

struct AuTestSwitches {
    uint32_t armor;
    uint32_t combat;
    uint32_t focus;
    uint32_t debugmap;
    uint32_t reverb;
    uint32_t scan;
    uint32_t terrain;
    uint32_t visualize;
    uint32_t nocatlimit;
    uint32_t mute;
};

// The software channels "chancount" asks for are kept within these.
constexpr int AU_TEST_CHANNELS_MIN = 60;
constexpr int AU_TEST_CHANNELS_MAX = 500;
// A captured line keeps at most this many characters.
constexpr unsigned AU_TEST_CAPTURE_CHARS = 256;

using AuTestTextHook = void (*)(const char16_t* text);
void AuTestSetReportHook(AuTestTextHook hook);
void AuTestSetPrintHook(AuTestTextHook hook);

// Hands a text to the report hook.
void AuTestReport(const char16_t* text);
template <class... A>
void AuTestReportf(const char16_t* format, const A&... args) {
    TString<char16_t> text;
    text.Printf(format, args...);
    AuTestReport(text.Str());
}

// Capture on and the console installed as the engine console's sink.
void AuTestStart();
// Runs the words, one command after another; an unknown word or a missing
// argument ends them with the usage text.
void AuTestCommand(const char16_t* words);
// While capture is on, keeps the line (cut at AU_TEST_CAPTURE_CHARS); any thread.
void AuTestCaptureLine(const char16_t* text);
unsigned AuTestCapturedLines();
// Each frame: the captured lines go.
void AuTestFlushCapture();
// Each frame: the engine console's queued texts reach the print hook, and
// the game side of the DSP presets takes the audio side's messages.
void AuTestAdvance();
// Raised while captured lines wait (written under the capture's lock), and
// after the engine console's sink queued a text on the audio thread.
extern constinit std::atomic<bool> g_auTestCaptureAny;
extern constinit std::atomic<bool> g_auTestConsolePending;
// A frame's work when one of the three has any: the captured lines go, the
// MIDI test input's events and the engine console's texts arrive.
void AuTestFrameWork();
// A frame's three in one call: AuTestFlushCapture, AuMidiTestUpdate (the MIDI
// test input's frame) and AuTestAdvance. Inline: the sound step of every
// frame calls it, and a frame in which none of them has work makes no call
// but the DSP presets' when their port exists.
inline void AuTestFrame() {
    if (g_auTestCaptureAny.load(std::memory_order_acquire) || g_auMidiTestInput ||
        g_auTestConsolePending.load(std::memory_order_acquire))
        AuTestFrameWork();
    AuDspPresetUpdate();
}
// Capture off, the MIDI test state and the presets released, the sink removed.
void AuTestStop();

// Read by the sound step of every frame: inline.
extern constinit AuTestSwitches g_auTestSwitches;
inline const AuTestSwitches& AuTestGetSwitches() { return g_auTestSwitches; }
