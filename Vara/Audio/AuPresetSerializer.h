#pragma once
// The DSP presets file: one JSON object whose members are the presets, each
// named by its member and holding its effect "type" (a catalogue name, any
// letter case), its "buss" (a buss of the mixer) and its "params" (an object
// of parameter names and numbers within each parameter's range):
//
//   { "cave": { "type": "echo", "buss": "world", "params": { "Delay": 300 } } }
//
// A load replaces every game-side preset with the file's: it either takes the
// whole file or, at the first bad preset, leaves no presets at all. A file
// that is missing, empty or does not parse leaves the presets as they were.
// Game thread only; the presets reach the audio side through the preset
// manager's messages.

#include <cstdint>

#include "Core/Basics/String.h"

// Where the file sits in the data.
constexpr char16_t AU_PRESET_FILE_NAME[] = u"Audio\\Presets\\dsp.json";
// Larger files are refused unread.
constexpr uint32_t AU_PRESET_FILE_MAX_BYTES = 1u << 20;

enum AuPresetLoadResult : int {
    AU_PRESET_LOADED = 0,    // the presets are the file's
    AU_PRESET_UNCHANGED = 1, // no file or no JSON: the presets stay
    AU_PRESET_REJECTED = 2,  // a bad preset: no presets are left
};

// Loads AU_PRESET_FILE_NAME through the asset layer; the failure's message
// goes to the log.
AuPresetLoadResult AuPresetSerializerLoad();
// The same over text already read (length bytes, no terminator needed);
// message (may be null) gets the failure's text.
AuPresetLoadResult AuPresetSerializerLoadText(const char* text, uint32_t length, TString<char16_t>* message);

// The game side's presets as the file holds them (UTF-8 JSON, numbers that
// read back to the same floats).
void AuPresetSerializerWriteText(TString<char>* out);
// Writes AU_PRESET_FILE_NAME through the asset layer; false when it could not.
bool AuPresetSerializerSave();
