#pragma once
// The audio settings file: one pack file whose 'TMSP' chunk holds every
// global setting of the audio engine. Loading it configures, in this order:
// the cache budget and the echo and reverb levels, the device's Doppler
// scale, the categories, the voice bank index, the mixer and the music stack.
// Unloading stops them in the opposite sense (music, ducker, categories,
// mixer, bank index).
//
// The load, apply and unload run under the settings lock; the getters are
// the audio thread's.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Engine/Audio/AuSettingsData.h"

class IPackFile;

// False (the engine keeps running without settings) when the file cannot be
// read or holds no settings chunk the program reads.
bool AudioSettingsLoad(const char16_t* path);
bool AudioSettingsLoadFromMemory(const void* data, uint32_t size);
// Takes the pack file's reference on success and on failure.
bool AudioSettingsApply(IPackFile* pack);
void AudioSettingsUnload();
const AudioSettingsData* AudioSettingsGet();

// Initial audio-thread properties of the settings.
void AudioSettingsApplyProperties();
// The names (script handles) of the scripts the settings start.
void AudioSettingsIndexScriptRefs(TArray<uint64_t>* handles);
// The file of the settings' script of that name into buffer; false (an
// empty buffer) without settings or such a script. Any thread.
bool AudioSettingsGetScriptFile(Token64 name, char16_t* buffer, unsigned chars);
unsigned AudioSettingsGetCategoryCount();
const CategoryData* AudioSettingsGetCategory(unsigned index);
unsigned AudioSettingsGetMusicExternalCount();
// The playlist file's name (below the user's Music folder) into buffer and
// the playlist's name; TOKEN64_INVALID out of range and for a name that is
// not a plain file name (a separator, a drive, "." or "..").
Token64 AudioSettingsGetMusicExternal(unsigned index, char16_t* buffer, unsigned chars);
// True for a plain file name that stays inside the folder it is joined to.
bool AuIsPlainFileName(const char16_t* name);

float AudioGetEchoLevel();
float AudioGetReverbLevel();
// World units to metres.
float AudioGetDistanceScale();
