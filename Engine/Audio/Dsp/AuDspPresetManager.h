#pragma once
// DSP presets: named effects (an effect type, a buss and parameter values)
// that the game and the audio scripts create, enable, disable and tune. Each
// thread keeps its own copy of every preset: an operation acts on the copy of
// the calling thread's side and posts a message to the other side, which
// applies it in its next Update without posting again. On the audio side an
// enabled preset is an effect on its buss (through the mixer).
//
// A preset is touched only by the thread that made it (checked).

#include <atomic>
#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Audio/AuThreads.h"
#include "Services/Token/Token.h"

class AuMessagePort;

struct AuDspPresetParam {
    char16_t name[16];
    float min;
    float max;
    float defaultValue;
    float value;
};

struct AuDspPresetInfo {
    Token64 name;
    int type;
    Token64 buss;
    bool active;
    const TArray<AuDspPresetParam>* params;
};

// The side of the calling thread: false on the audio thread.
void AuDspPresetCreate(Token64 name, const char16_t* typeName, Token64 buss);
void AuDspPresetRemove(Token64 name);
void AuDspPresetRemoveAll();
void AuDspPresetEnable(Token64 name, float fade);
void AuDspPresetEnableBuss(Token64 buss);
void AuDspPresetEnableAll();
void AuDspPresetDisable(Token64 name);
void AuDspPresetDisableBuss(Token64 buss);
void AuDspPresetDisableAll();
// Clamped to the parameter's range; posts only when the value changed.
// False for an unknown preset or parameter.
bool AuDspPresetSetParam(Token64 name, const char16_t* paramName, float value, float fade);
bool AuDspPresetExists(Token64 name);
bool AuDspPresetGet(Token64 name, AuDspPresetInfo* out);
unsigned AuDspPresetCount();
// The names of the calling side's presets.
void AuDspPresetGetNames(TArray<Token64>* out);
// MIDI editing of a preset: a controller change while one is selected sets
// parameter number `controller` to value / 127 over 0.1 s (posted like any
// change). Selecting on the game side posts the selection to the audio side,
// which edits; a preset without parameters is not selected.
void AuDspPresetSelectMidi(Token64 name);
void AuDspPresetReleaseMidi();
Token64 AuDspPresetMidiSelection();
void AuDspPresetOnMidiControl(unsigned controller, unsigned value);

// The texts of the debug commands, lines ending in "\r", for the calling
// thread's side.
void AuDspPresetPrintPreset(Token64 name, TString<char16_t>* out);
void AuDspPresetPrintList(TString<char16_t>* out);
void AuDspPresetPrintBuss(Token64 buss, TString<char16_t>* out);
void AuDspPresetPrintTypes(TString<char16_t>* out);
void AuDspPresetPrintTypeParams(const char16_t* typeName, TString<char16_t>* out);
void AuDspPresetPrintBussNames(TString<char16_t>* out);

// Each side's port for the other side's messages (the game's first, then the
// audio thread's), made by the first message posted to it. Read by every
// frame of both threads, inline: a frame with no port makes no call.
extern constinit std::atomic<AuMessagePort*> g_auDspPresetPorts[2];
// Applies the messages waiting in the calling thread's side's port.
void AuDspPresetDrain(AuMessagePort* port);
// Applies the messages of the other side (each side once per its frame;
// the mixer runs the audio side's).
inline void AuDspPresetUpdate() {
    if (AuMessagePort* port = g_auDspPresetPorts[AuIsAudioThread()].load(std::memory_order_acquire))
        AuDspPresetDrain(port);
}
// The audio side at mixer shutdown: every preset and its messages go.
void AuDspPresetShutdown();
