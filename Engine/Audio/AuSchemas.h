#pragma once
// The chunk schemas and version tables of the audio data files: the settings
// ('TMSP' version 29), the voice bank index ('BIDX' version 0), the voice
// banks (file type 'TBNK', 'BKCK' version 2) and sound files ('TSND' version
// 2, whose version 0 is upgraded). Readers filter a pack file with these
// tables before they lock a chunk; writers (tools and tests) write with the
// newest schemas.

#include <cstdint>

#include "Services/Packfile/Packfile.h"

class IPackFile;

constexpr uint32_t AU_CHUNK_SETTINGS = PackFourCC("TMSP");
constexpr uint32_t AU_CHUNK_BANK_INDEX = PackFourCC("BIDX");
constexpr uint32_t AU_CHUNK_BANK = PackFourCC("BKCK");
constexpr uint32_t AU_CHUNK_SOUND = PackFourCC("TSND");
constexpr uint32_t AU_FILE_TYPE_BANK = PackFourCC("TBNK");
constexpr uint32_t AU_FILE_TYPE_SOUND = PackFourCC("TSND");

constexpr unsigned AU_SETTINGS_VERSION = 29;
constexpr unsigned AU_BANK_INDEX_VERSION = 0;
constexpr unsigned AU_BANK_VERSION = 2;
constexpr unsigned AU_SOUND_VERSION = 2;

// Root schemas of the newest versions.
extern const PackFieldDef* const AU_SCHEMA_SETTINGS;
// An audio script file: the same chunk code and version, a ScriptFileData root.
extern const PackFieldDef* const AU_SCHEMA_SCRIPT;
extern const PackFieldDef* const AU_SCHEMA_BANK_INDEX;
extern const PackFieldDef* const AU_SCHEMA_BANK;
extern const PackFieldDef* const AU_SCHEMA_SOUND;
// The oldest sound chunk, for files written before the waveform record.
extern const PackFieldDef* const AU_SCHEMA_SOUND_V0;

// Each brings its chunk to the newest version; false when the file holds a
// version newer than the program reads.
bool AuRegisterSettingsVersions(IPackFile* pack);
bool AuRegisterScriptVersions(IPackFile* pack);
bool AuRegisterBankIndexVersions(IPackFile* pack);
bool AuRegisterBankVersions(IPackFile* pack);
bool AuRegisterSoundVersions(IPackFile* pack);

// The oldest sound record (for writers of test data).
#pragma pack(push, 1)
struct WaveformDataV0 {
    uint32_t dataCount;
    uint8_t* data;
    uint32_t flags;
    float length;
    uint8_t noteBase;
    uint8_t noteHigh;
    uint8_t noteLow;
    uint8_t numChannels;
    uint32_t numSamples;
    uint8_t waveformDataType;
};
#pragma pack(pop)
