#pragma once
// Records of the audio settings file, the voice bank index and the voice
// banks, in the layout the pack-file loader hands out: packed, little-endian,
// every reference widened to a native pointer (8 bytes) and every counted
// array a 32-bit count followed by a pointer. The sizes the files give (with
// 4-byte references) are noted per record; the asserts check the widened size,
// which is that size plus 4 per reference.
//
// Named arrays of the settings (busses' snapshot entries, categories'
// snapshot entries, snapshots, playlists, conditions) are sorted by name taken
// as an unsigned 64-bit value; AuSettingsFind below searches them.

#include <cstdint>

#include "Engine/Audio/AuRecords.h"
#include "Services/Token/Token.h"

// A counted array of the widened layout.
#pragma pack(push, 1)
template <class T>
struct AuCountedArray {
    uint32_t count;
    T* data;

    const T* begin() const { return data; }
    const T* end() const { return data + (data ? count : 0); }
    unsigned Count() const { return data ? count : 0; }
    const T& operator[](unsigned index) const { return data[index]; }
};
static_assert(sizeof(AuCountedArray<int>) == 12);

// File 16 bytes.
struct DspData {
    uint32_t type;
    uint32_t flags;
    AuCountedArray<float> property;
};
static_assert(sizeof(DspData) == 20);

// File 24 bytes. flags bit 0: the snapshot sets this buss.
struct BussDynamicData {
    Token64 name;
    uint32_t flags;
    float volume;
    AuCountedArray<DspData> dsp;
};
static_assert(sizeof(BussDynamicData) == 28);

// File 48 bytes. flags bit 0: the snapshot sets this category.
struct CategoryDynamicData {
    Token64 name;
    float volume;
    float nonFocusGain;
    float lowPass;
    float highPass;
    float reverbDirect;
    float reverbRoom;
    uint32_t flags;
    uint32_t minAudible;
    uint32_t maxAudibleLQ;
    uint32_t maxAudibleHG;
};
static_assert(sizeof(CategoryDynamicData) == 48);

// File 52 bytes. flags bit 0: a normaliser, bit 1: a compressor.
struct BussData {
    Token64 name;
    Token64 output;  // TOKEN64_INVALID for the master buss
    uint32_t flags;
    float normalizeFadeTime;
    float normalizeThreshold;
    float normalizeMaxAmp;
    float compressorThreshold;
    float compressorAttack;
    float compressorRelease;
    float compressorGainMakeup;
    const BussDynamicData* dynamicData;
};
static_assert(sizeof(BussData) == 56);

// File 50 bytes.
struct CategoryData {
    Token64 name;
    Token64 volumeGroupName;
    Token64 outputBussName;
    const CategoryAttenuation* attenuation;
    const CategoryDynamicData* dynamicData;
    float focusReserve;
    float muteFadeTime;
    uint32_t flags;
    uint32_t maxAudible;
    uint8_t maxAudibleBehavior;
    uint8_t priority;
};
static_assert(sizeof(CategoryData) == 58);

// File 37 bytes. A lower priority wins.
struct SnapshotData {
    Token64 name;
    float blendInTime;
    float blendOutTime;
    uint32_t flags;
    AuCountedArray<BussDynamicData> buss;
    AuCountedArray<CategoryDynamicData> category;
    uint8_t priority;
};
static_assert(sizeof(SnapshotData) == 45);

// File 28 bytes.
struct MaterialData {
    Token64 name;
    uint32_t flags;
    float absorptionLF;
    float absorptionMF;
    float absorptionHF;
    float occlusion;
};
static_assert(sizeof(MaterialData) == 28);

// File 20 bytes.
struct MusicConditionData {
    Token64 name;
    uint32_t flags;
    AuCountedArray<uint8_t> byteCode;
};
static_assert(sizeof(MusicConditionData) == 24);

// File 20 bytes. tokenValue TOKEN64_INVALID: the property is a number.
struct PropertyData {
    Token64 name;
    Token64 tokenValue;
    float floatValue;
};
static_assert(sizeof(PropertyData) == 20);

// File 80 bytes.
struct ReverbData {
    Token64 name;
    uint32_t flags;
    float room, roomHF, roomLF, decayTime, decayHFRatio, reflections, reflectionsDelay, reverb, reverbDelay,
        referenceHF, referenceLF, diffusion, density, echoDelay, echoDecayRatio, echoWetMix, echoDryMix;
};
static_assert(sizeof(ReverbData) == 80);

// File 12 bytes.
struct ScriptRefData {
    Token64 name;
    const char16_t* fileName;
};
static_assert(sizeof(ScriptRefData) == 16);

// File 12 bytes.
struct MusicExternalData {
    Token64 name;
    const char16_t* externalPlaylist;
};
static_assert(sizeof(MusicExternalData) == 16);

// File 93 bytes. flags: bit 0 keeps playing, bit 1 interrupts, bit 2 ends on
// its own, bit 3 keeps its iteration on an unforced reset.
struct MusicPlaylistData {
    Token64 category;
    Token64 name;
    Token64 primaryPlaylistId;
    Token64 secondaryPlaylistId;
    AuCountedArray<FileNameData> fileName;
    float fadeInTime;
    float fadeOutTime;
    uint32_t flags;
    RangeData initialSilence;
    RangeData intervalSilence;
    RangeData maxPlayLength;
    DynamicParamData volume;
    uint8_t fileIterateMode;
};
static_assert(sizeof(MusicPlaylistData) == 105);

// The 'TMSP' chunk, version 29; file 140 bytes.
struct AudioSettingsData {
    Token64 defaultSnapshot;
    Token64 effectsBuss;
    float distanceScale;
    float dopplerScale;
    float echoLevel;
    float focusTransition;
    float memoryPool;  // megabytes; 0 keeps the default
    float reverbLevel;
    uint32_t minChannelsLQ;
    uint32_t maxChannelsLQ;
    AuCountedArray<BussData> buss;
    AuCountedArray<CategoryData> category;
    AuCountedArray<MaterialData> material;
    AuCountedArray<MusicConditionData> musicCondition;
    AuCountedArray<MusicPlaylistData> musicPlaylist;
    AuCountedArray<PropertyData> property;
    AuCountedArray<ReverbData> reverb;
    AuCountedArray<ScriptRefData> scriptRef;
    AuCountedArray<SnapshotData> snapshot;
    const char16_t* bankIndexFileName;
    const char16_t* bankScriptFileName;
    const char16_t* musicScriptFileName;
    AuCountedArray<MusicExternalData> musicExternal;
};
static_assert(sizeof(AudioSettingsData) == 192);

// ---- Bank index: 'BIDX' version 0 ----

// File 4 bytes.
struct BankFileNameData {
    const char16_t* fileName;
};
static_assert(sizeof(BankFileNameData) == 8);
// File 8 bytes: entry k holds voice ids 10k to 10k + 9.
struct BankLanguageData {
    AuCountedArray<BankFileNameData> bankFileName;
};
static_assert(sizeof(BankLanguageData) == 12);
// File 8 bytes: row r is voice language r.
struct BankIndexData {
    AuCountedArray<BankLanguageData> bankLanguage;
};
static_assert(sizeof(BankIndexData) == 12);

// ---- Bank file: type 'TBNK', chunk 'BKCK' version 2 ----

// File 16 bytes.
struct ReservedBankData {
    uint32_t reserved1, reserved2, reserved3, reserved4;
};
static_assert(sizeof(ReservedBankData) == 16);

// File 44 bytes. flags bit 0: the entry counts as absent.
struct TsndFileData {
    uint32_t voiceId;
    uint32_t flags;
    uint32_t reserved1, reserved2, reserved3, reserved4;
    float length;  // seconds
    float offset;
    uint8_t reserved5, reserved6, reserved7, reserved8;
    AuCountedArray<uint8_t> audioData;  // an embedded pack file with one 'TSND' chunk
};
static_assert(sizeof(TsndFileData) == 48);

// File 28 bytes.
struct BankFileData {
    uint32_t reserved1, reserved2, reserved3, reserved4;
    AuCountedArray<TsndFileData> tsndFile;
    const ReservedBankData* reservedData;
};
static_assert(sizeof(BankFileData) == 36);

// ---- Sound chunk: 'TSND' version 2 ----

// File 16 bytes.
struct ReservedWaveformData {
    uint32_t reserved1, reserved2, reserved3, reserved4;
};
static_assert(sizeof(ReservedWaveformData) == 16);

// File 64 bytes. crc is the CRC-32 of the audio bytes.
struct WaveformData {
    float length;  // seconds
    float offset;  // start offset in seconds
    const ReservedWaveformData* reservedData;
    uint32_t reserved1;
    uint32_t reserved2;
    uint32_t crc;
    uint32_t numSamples;
    uint32_t loopStart;
    uint32_t loopEnd;
    uint32_t flags;
    uint8_t format;  // SOURCE_FORMAT_MP3 or SOURCE_FORMAT_VORBIS
    uint8_t reserved3, reserved4, reserved5;
    uint8_t numChannels;
    uint8_t reserved6, reserved7, reserved8;
    AuCountedArray<uint8_t> audioData;
    AuCountedArray<uint8_t> otherData;
};
static_assert(sizeof(WaveformData) == 76);
#pragma pack(pop)

// The first entry whose name is not below the key, compared as unsigned 64-bit
// values; null unless its name equals the key.
template <class T>
const T* AuSettingsFind(const AuCountedArray<T>& array, Token64 name) {
    unsigned low = 0;
    unsigned high = array.Count();
    // Names are copied out of the packed entries before use.
    while (low < high) {
        const unsigned mid = low + (high - low) / 2;
        const Token64 entry = array.data[mid].name;
        if (entry.Bits() < name.Bits())
            low = mid + 1;
        else
            high = mid;
    }
    if (low == array.Count())
        return nullptr;
    const Token64 found = array.data[low].name;
    return found == name ? &array.data[low] : nullptr;
}
