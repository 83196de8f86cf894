#pragma once
// The MIDI and DSP words of the audio test console (AuTest.h): "midi"
// inspects a MIDI keyboard (its devices and the notes, wheels and controls it
// sends, printed as they come), "dsp" shows, makes, changes, loads and saves
// the DSP presets and scales a category's pitch, "midimix" lets a MIDI
// controller move the sound categories' volumes. Their texts go to the
// console's report hook.
//
// Game thread only; the MIDI input's events arrive in AuMidiTestUpdate.

#include "Core/Collections/Array.h"

class CMidiInput;

// Each takes the words that follow its own.
void AuMidiTestMidi(const TArray<const char16_t*>& words);
void AuMidiTestDsp(const TArray<const char16_t*>& words);
void AuMidiTestMidiMix();
// The input the first "midi" word made; null before. Every frame reads it,
// inline: a frame without one makes no call.
extern constinit CMidiInput* g_auMidiTestInput;
void AuMidiTestDispatch();
// Dispatches the MIDI input's queued events (each frame).
inline void AuMidiTestUpdate() {
    if (g_auMidiTestInput)
        AuMidiTestDispatch();
}
// The listeners leave the input, which closes and goes.
void AuMidiTestShutdown();
// The input the first "midi" word made; null before.
CMidiInput* AuMidiTestInput();
