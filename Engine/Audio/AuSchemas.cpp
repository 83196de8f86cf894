/*
 * Describes the binary layout of the audio settings, script, bank index, bank and sound records as
 * constant field tables and registers them with a pack file by chunk code and version. Small
 * record tables come first and larger ones refer to them, so each root table spans a tree of
 * records. A root sits in a version table whose index is the file version, and the public
 * registering functions hand that table to the pack through one helper. The sound chunk is the one
 * whose version table names a converter, SoundUpgradeV1.
 */
#include "Engine/Audio/AuSchemas.h"

#include <array>
#include <cstring>

#include "Engine/Audio/AuScriptData.h"
#include "Engine/Audio/AuSettingsData.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// A version table of which only the newest version is read: every older one
// is older than any file the program still reads.
template <unsigned N>
constexpr std::array<PackVersion, N> NewestOnly(const PackFieldDef* root) {
    // All entries begin with a null root. With N = 30, entries 0 to 28 stay that way and entry 29
    // gets the root, so the index still equals the version number.
    std::array<PackVersion, N> versions{};
    versions[N - 1] = {root, nullptr, 0};
    return versions;
}

// ---- Shared records ----

constexpr PackFieldDef S_RANGE[] = {
    PackField(PACK_FIELD_FLOAT, "max"),
    PackField(PACK_FIELD_FLOAT, "min"),
    PackField(PACK_FIELD_BYTE, "distribution"),
    PackFieldEnd("RangeData", 9),
};
// The number in PackFieldEnd is the packed size of the record, here 4 + 4 + 1 = 9 with no padding.
// Field order and sizes must agree with the struct, so a new member means changing the struct, the
// table, the total, and the total of each table that embeds this one.
PACK_SCHEMA_CHECK(RangeData, S_RANGE);

// An inline field embeds the whole child record: two ranges of 9 bytes make 18. The second starts
// at byte 9, so its floats are not aligned.
constexpr PackFieldDef S_RANDOM_PARAM[] = {
    PackFieldRef(PACK_FIELD_INLINE, "time", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "value", S_RANGE),
    PackFieldEnd("RandomParamData", 18),
};
PACK_SCHEMA_CHECK(RandomParamData, S_RANDOM_PARAM);

constexpr PackFieldDef S_ENVELOPE_POINT[] = {
    PackField(PACK_FIELD_FLOAT, "offset"),
    PackField(PACK_FIELD_FLOAT, "value"),
    PackFieldEnd("EnvelopePointData", 8),
};
PACK_SCHEMA_CHECK(EnvelopePointData, S_ENVELOPE_POINT);

// An array field takes 8 bytes in the record however many elements it has, as these lie elsewhere:
// 8 + 8 + 1 = 17.
constexpr PackFieldDef S_ENVELOPE[] = {
    PackField(PACK_FIELD_QWORD, "offsetParameter"),
    PackFieldRef(PACK_FIELD_ARRAY, "envelopePoint", S_ENVELOPE_POINT),
    PackField(PACK_FIELD_BYTE, "offsetType"),
    PackFieldEnd("EnvelopeData", 17),
};
PACK_SCHEMA_CHECK(EnvelopeData, S_ENVELOPE);

// A pointer field takes 4 bytes, so this is 4 + 4 + 4 + 1 = 13 whatever hangs off it. The record
// is embedded eight times in AttenuationData, once in MusicPlaylistData and six times in
// MetaSoundData; one more byte here would add 8, 1 and 6 to their totals.
constexpr PackFieldDef S_DYNAMIC_PARAM[] = {
    PackFieldRef(PACK_FIELD_PTR, "envelopeData", S_ENVELOPE),
    PackFieldRef(PACK_FIELD_PTR, "randomParamData", S_RANDOM_PARAM),
    PackField(PACK_FIELD_FLOAT, "value"),
    PackField(PACK_FIELD_BYTE, "type"),
    PackFieldEnd("DynamicParamData", 13),
};
PACK_SCHEMA_CHECK(DynamicParamData, S_DYNAMIC_PARAM);

// One float and eight embedded parameters: 4 + 8 * 13 = 108.
constexpr PackFieldDef S_ATTENUATION[] = {
    PackField(PACK_FIELD_FLOAT, "doppler"),
    PackFieldRef(PACK_FIELD_INLINE, "lowPass", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "highPass", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "pan3D", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "reverb", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "spread3D", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "volumeA", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "volumeB", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "lfe", S_DYNAMIC_PARAM),
    PackFieldEnd("AttenuationData", 108),
};
PACK_SCHEMA_CHECK(AttenuationData, S_ATTENUATION);

// Shared by music playlists and meta sounds. A file name takes 4 bytes in the record, like a
// DWORD, which gives 16 + 8 + 4 + 4 = 32.
constexpr PackFieldDef S_FILE_NAME[] = {
    PackField(PACK_FIELD_QWORD, "condition"),
    PackField(PACK_FIELD_QWORD, "language"),
    PackField(PACK_FIELD_FLOAT, "volume"),
    PackField(PACK_FIELD_FLOAT, "weight"),
    PackField(PACK_FIELD_FILENAME, "fileName"),
    PackField(PACK_FIELD_BYTE, "audioType"),
    PackField(PACK_FIELD_BYTE, "noteBase"),
    PackField(PACK_FIELD_BYTE, "noteMin"),
    PackField(PACK_FIELD_BYTE, "noteMax"),
    PackFieldEnd("FileNameData", 32),
};
PACK_SCHEMA_CHECK(FileNameData, S_FILE_NAME);

// ---- Settings ----

constexpr PackFieldDef S_DSP[] = {
    PackField(PACK_FIELD_DWORD, "type"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "property", PACK_SCHEMA_FLOAT),
    PackFieldEnd("DspData", 16),
};
// The properties are bare floats, described by PACK_SCHEMA_FLOAT instead of a record table. Both
// the dynamic buss records and the meta sounds hold arrays of this record.
PACK_SCHEMA_CHECK(DspData, S_DSP);

// Reached in two ways, through a pointer from a buss and as array elements of a snapshot, so both
// carry the same set of values.
constexpr PackFieldDef S_BUSS_DYNAMIC[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT, "volume"),
    PackFieldRef(PACK_FIELD_ARRAY, "dsp", S_DSP),
    PackFieldEnd("BussDynamicData", 24),
};
PACK_SCHEMA_CHECK(BussDynamicData, S_BUSS_DYNAMIC);

// The fields read left to right, then down; that order is the byte order. The name and ten 4-byte
// fields make 48.
constexpr PackFieldDef S_CATEGORY_DYNAMIC[] = {
    PackField(PACK_FIELD_QWORD, "name"),         PackField(PACK_FIELD_FLOAT, "volume"),
    PackField(PACK_FIELD_FLOAT, "nonFocusGain"), PackField(PACK_FIELD_FLOAT, "lowPass"),
    PackField(PACK_FIELD_FLOAT, "highPass"),     PackField(PACK_FIELD_FLOAT, "reverbDirect"),
    PackField(PACK_FIELD_FLOAT, "reverbRoom"),   PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "minAudible"),   PackField(PACK_FIELD_DWORD, "maxAudibleLQ"),
    PackField(PACK_FIELD_DWORD, "maxAudibleHG"), PackFieldEnd("CategoryDynamicData", 48),
};
PACK_SCHEMA_CHECK(CategoryDynamicData, S_CATEGORY_DYNAMIC);

// Two names, the flags, seven floats and one pointer: 16 + 4 + 28 + 4 = 52. The values a snapshot
// also carries sit behind dynamicData, apart from the fixed ones here.
constexpr PackFieldDef S_BUSS[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_QWORD, "output"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT, "normalizeFadeTime"),
    PackField(PACK_FIELD_FLOAT, "normalizeThreshold"),
    PackField(PACK_FIELD_FLOAT, "normalizeMaxAmp"),
    PackField(PACK_FIELD_FLOAT, "compressorThreshold"),
    PackField(PACK_FIELD_FLOAT, "compressorAttack"),
    PackField(PACK_FIELD_FLOAT, "compressorRelease"),
    PackField(PACK_FIELD_FLOAT, "compressorGainMakeup"),
    PackFieldRef(PACK_FIELD_PTR, "dynamicData", S_BUSS_DYNAMIC),
    PackFieldEnd("BussData", 52),
};
PACK_SCHEMA_CHECK(BussData, S_BUSS);

// The attenuation is a pointer, so its 108 bytes cost 4 here. The total is 24 for the names, 8 for
// the pointers, 16 for floats and DWORDs and 2 for the bytes, 50 in all.
constexpr PackFieldDef S_CATEGORY[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_QWORD, "volumeGroupName"),
    PackField(PACK_FIELD_QWORD, "outputBussName"),
    PackFieldRef(PACK_FIELD_PTR, "attenuation", S_ATTENUATION),
    PackFieldRef(PACK_FIELD_PTR, "dynamicData", S_CATEGORY_DYNAMIC),
    PackField(PACK_FIELD_FLOAT, "focusReserve"),
    PackField(PACK_FIELD_FLOAT, "muteFadeTime"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "maxAudible"),
    PackField(PACK_FIELD_BYTE, "maxAudibleBehavior"),
    PackField(PACK_FIELD_BYTE, "priority"),
    PackFieldEnd("CategoryData", 50),
};
PACK_SCHEMA_CHECK(CategoryData, S_CATEGORY);

// The closing byte makes the size odd, 37, so the second snapshot of an array starts at byte 37
// and is not aligned. That rules out padding in the struct.
constexpr PackFieldDef S_SNAPSHOT[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_FLOAT, "blendInTime"),
    PackField(PACK_FIELD_FLOAT, "blendOutTime"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "buss", S_BUSS_DYNAMIC),
    PackFieldRef(PACK_FIELD_ARRAY, "category", S_CATEGORY_DYNAMIC),
    PackField(PACK_FIELD_BYTE, "priority"),
    PackFieldEnd("SnapshotData", 37),
};
PACK_SCHEMA_CHECK(SnapshotData, S_SNAPSHOT);

// The reverb scan finds a material by the name a ray reports and reads its three absorption
// values; a name missing from the settings leaves that ray's cell unused.
constexpr PackFieldDef S_MATERIAL[] = {
    PackField(PACK_FIELD_QWORD, "name"),         PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT, "absorptionLF"), PackField(PACK_FIELD_FLOAT, "absorptionMF"),
    PackField(PACK_FIELD_FLOAT, "absorptionHF"), PackField(PACK_FIELD_FLOAT, "occlusion"),
    PackFieldEnd("MaterialData", 28),
};
PACK_SCHEMA_CHECK(MaterialData, S_MATERIAL);

// The byte code is described as plain bytes, so the schema says nothing about what is inside it.
// The fields match those of HandlerData one for one.
constexpr PackFieldDef S_MUSIC_CONDITION[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "byteCode", PACK_SCHEMA_BYTE),
    PackFieldEnd("MusicConditionData", 20),
};
PACK_SCHEMA_CHECK(MusicConditionData, S_MUSIC_CONDITION);

// Four names take 32 bytes, the file array 8, two floats 8 and the flags 4; three ranges add 27,
// the embedded volume 13 and the last byte 1, which gives 93.
constexpr PackFieldDef S_MUSIC_PLAYLIST[] = {
    PackField(PACK_FIELD_QWORD, "category"),
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_QWORD, "primaryPlaylistId"),
    PackField(PACK_FIELD_QWORD, "secondaryPlaylistId"),
    PackFieldRef(PACK_FIELD_ARRAY, "fileName", S_FILE_NAME),
    PackField(PACK_FIELD_FLOAT, "fadeInTime"),
    PackField(PACK_FIELD_FLOAT, "fadeOutTime"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_INLINE, "initialSilence", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "intervalSilence", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "maxPlayLength", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "volume", S_DYNAMIC_PARAM),
    PackField(PACK_FIELD_BYTE, "fileIterateMode"),
    PackFieldEnd("MusicPlaylistData", 93),
};
PACK_SCHEMA_CHECK(MusicPlaylistData, S_MUSIC_PLAYLIST);

// Each property stores both a token and a float, and no field in the record says which of them
// applies: 8 + 8 + 4 = 20.
constexpr PackFieldDef S_PROPERTY[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_QWORD, "tokenValue"),
    PackField(PACK_FIELD_FLOAT, "floatValue"),
    PackFieldEnd("PropertyData", 20),
};
PACK_SCHEMA_CHECK(PropertyData, S_PROPERTY);

// The seventeen floats from room to echoDryMix must stay together and in this order, because the
// reverb code copies them as one block and matches them by position to its limits. They start at
// byte 12, and 12 + 17 * 4 = 80. A field added between them would shift each limit after it.
constexpr PackFieldDef S_REVERB[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT, "room"),
    PackField(PACK_FIELD_FLOAT, "roomHF"),
    PackField(PACK_FIELD_FLOAT, "roomLF"),
    PackField(PACK_FIELD_FLOAT, "decayTime"),
    PackField(PACK_FIELD_FLOAT, "decayHFRatio"),
    PackField(PACK_FIELD_FLOAT, "reflections"),
    PackField(PACK_FIELD_FLOAT, "reflectionsDelay"),
    PackField(PACK_FIELD_FLOAT, "reverb"),
    PackField(PACK_FIELD_FLOAT, "reverbDelay"),
    PackField(PACK_FIELD_FLOAT, "referenceHF"),
    PackField(PACK_FIELD_FLOAT, "referenceLF"),
    PackField(PACK_FIELD_FLOAT, "diffusion"),
    PackField(PACK_FIELD_FLOAT, "density"),
    PackField(PACK_FIELD_FLOAT, "echoDelay"),
    PackField(PACK_FIELD_FLOAT, "echoDecayRatio"),
    PackField(PACK_FIELD_FLOAT, "echoWetMix"),
    PackField(PACK_FIELD_FLOAT, "echoDryMix"),
    PackFieldEnd("ReverbData", 80),
};
PACK_SCHEMA_CHECK(ReverbData, S_REVERB);

// Used by the settings and by script files alike, so a change here alters the layout of both kinds
// of file.
constexpr PackFieldDef S_SCRIPT_REF[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_FILENAME, "fileName"),
    PackFieldEnd("ScriptRefData", 12),
};
PACK_SCHEMA_CHECK(ScriptRefData, S_SCRIPT_REF);

// The wide string takes 4 bytes in the record, as a file name does, so the total is 8 + 4 = 12.
constexpr PackFieldDef S_MUSIC_EXTERNAL[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_WSTRING, "externalPlaylist"),
    PackFieldEnd("MusicExternalData", 12),
};
PACK_SCHEMA_CHECK(MusicExternalData, S_MUSIC_EXTERNAL);

// Root of the settings tree: 16 for the names, 24 for the floats, 8 for the channel counts, 72 for
// nine arrays, 12 for the file names and 8 for the last array make 140. musicExternal stands after
// the file names, apart from the other arrays; moving it up would shift the offsets of the fields
// it passes.
constexpr PackFieldDef S_SETTINGS[] = {
    PackField(PACK_FIELD_QWORD, "defaultSnapshot"),
    PackField(PACK_FIELD_QWORD, "effectsBuss"),
    PackField(PACK_FIELD_FLOAT, "distanceScale"),
    PackField(PACK_FIELD_FLOAT, "dopplerScale"),
    PackField(PACK_FIELD_FLOAT, "echoLevel"),
    PackField(PACK_FIELD_FLOAT, "focusTransition"),
    PackField(PACK_FIELD_FLOAT, "memoryPool"),
    PackField(PACK_FIELD_FLOAT, "reverbLevel"),
    PackField(PACK_FIELD_DWORD, "minChannelsLQ"),
    PackField(PACK_FIELD_DWORD, "maxChannelsLQ"),
    PackFieldRef(PACK_FIELD_ARRAY, "buss", S_BUSS),
    PackFieldRef(PACK_FIELD_ARRAY, "category", S_CATEGORY),
    PackFieldRef(PACK_FIELD_ARRAY, "material", S_MATERIAL),
    PackFieldRef(PACK_FIELD_ARRAY, "musicCondition", S_MUSIC_CONDITION),
    PackFieldRef(PACK_FIELD_ARRAY, "musicPlaylist", S_MUSIC_PLAYLIST),
    PackFieldRef(PACK_FIELD_ARRAY, "property", S_PROPERTY),
    PackFieldRef(PACK_FIELD_ARRAY, "reverb", S_REVERB),
    PackFieldRef(PACK_FIELD_ARRAY, "scriptRef", S_SCRIPT_REF),
    PackFieldRef(PACK_FIELD_ARRAY, "snapshot", S_SNAPSHOT),
    PackField(PACK_FIELD_FILENAME, "bankIndexFileName"),
    PackField(PACK_FIELD_FILENAME, "bankScriptFileName"),
    PackField(PACK_FIELD_FILENAME, "musicScriptFileName"),
    PackFieldRef(PACK_FIELD_ARRAY, "musicExternal", S_MUSIC_EXTERNAL),
    PackFieldEnd("AudioSettingsData", 140),
};
PACK_SCHEMA_CHECK(AudioSettingsData, S_SETTINGS);

// ---- Script files ----

constexpr PackFieldDef S_HANDLER[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "byteCode", PACK_SCHEMA_BYTE),
    PackFieldEnd("HandlerData", 20),
};
PACK_SCHEMA_CHECK(HandlerData, S_HANDLER);

// Two names, a float and a byte give 21, so consecutive markers of a key are not aligned.
constexpr PackFieldDef S_TRIGGER_MARKER[] = {
    PackField(PACK_FIELD_QWORD, "cue"),
    PackField(PACK_FIELD_QWORD, "end"),
    PackField(PACK_FIELD_FLOAT, "time"),
    PackField(PACK_FIELD_BYTE, "type"),
    PackFieldEnd("TriggerMarkerData", 21),
};
PACK_SCHEMA_CHECK(TriggerMarkerData, S_TRIGGER_MARKER);

// Markers exist only as elements of a key, so the script tree runs from script to key to marker.
constexpr PackFieldDef S_TRIGGER_KEY[] = {
    PackField(PACK_FIELD_QWORD, "name"),
    PackFieldRef(PACK_FIELD_ARRAY, "triggerMarker", S_TRIGGER_MARKER),
    PackFieldEnd("TriggerKeyData", 16),
};
PACK_SCHEMA_CHECK(TriggerKeyData, S_TRIGGER_KEY);

// The largest record here. Five names take 40 bytes, two arrays and a pointer 20, five floats 20,
// the offset vector 12 and three DWORDs 12, which is 104; six embedded parameters add 78, eight
// ranges 72 and eight bytes 8, giving 262. A 4-byte field added to S_RANGE would therefore raise
// this total by 32.
constexpr PackFieldDef S_META_SOUND[] = {
    PackField(PACK_FIELD_QWORD, "category"),
    PackField(PACK_FIELD_QWORD, "endCue"),
    PackField(PACK_FIELD_QWORD, "name"),
    PackField(PACK_FIELD_QWORD, "offsetBone"),
    PackField(PACK_FIELD_QWORD, "playlistId"),
    PackFieldRef(PACK_FIELD_ARRAY, "dsp", S_DSP),
    PackFieldRef(PACK_FIELD_PTR, "attenuation", S_ATTENUATION),
    PackFieldRef(PACK_FIELD_ARRAY, "fileName", S_FILE_NAME),
    PackField(PACK_FIELD_FLOAT, "channelFadeIn"),
    PackField(PACK_FIELD_FLOAT, "channelFadeOut"),
    PackField(PACK_FIELD_FLOAT, "endCueOffset"),
    PackField(PACK_FIELD_FLOAT, "fadeInTime"),
    PackField(PACK_FIELD_FLOAT, "fadeOutTime"),
    PackField(PACK_FIELD_FLOAT3, "positionOffset"),
    PackField(PACK_FIELD_DWORD, "channelMax"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "loopCount"),
    PackFieldRef(PACK_FIELD_INLINE, "depth", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "pan", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "pitch", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "pitchMS", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "volume", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "volumeMS", S_DYNAMIC_PARAM),
    PackFieldRef(PACK_FIELD_INLINE, "initialDelay", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "playLength", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "positionOffsetAngle", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "positionRange", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "repeatCount", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "repeatTime", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "replayDelay", S_RANGE),
    PackFieldRef(PACK_FIELD_INLINE, "startTimeOffset", S_RANGE),
    PackField(PACK_FIELD_BYTE, "channelMode"),
    PackField(PACK_FIELD_BYTE, "channelPriority"),
    PackField(PACK_FIELD_BYTE, "fileIterateMode"),
    PackField(PACK_FIELD_BYTE, "loopMode"),
    PackField(PACK_FIELD_BYTE, "musicPriority"),
    PackField(PACK_FIELD_BYTE, "playbackMode"),
    PackField(PACK_FIELD_BYTE, "positionMode"),
    PackField(PACK_FIELD_BYTE, "repeatTimeFrom"),
    PackFieldEnd("MetaSoundData", 262),
};
PACK_SCHEMA_CHECK(MetaSoundData, S_META_SOUND);

// The size is the version plus one, so that the current version is itself a valid index. Raising
// the constant moves the root to the new last entry and leaves the former one null.
constexpr auto SETTINGS_VERSIONS = NewestOnly<AU_SETTINGS_VERSION + 1>(S_SETTINGS);

// Root of the script tree. It reaches the whole settings tree through a pointer, so a script can
// carry settings of its own and any change to S_SETTINGS also changes what script files contain.
constexpr PackFieldDef S_SCRIPT[] = {
    PackField(PACK_FIELD_QWORD, "musicCue"),
    PackField(PACK_FIELD_QWORD, "reverbOverride"),
    PackField(PACK_FIELD_QWORD, "snapshot"),
    PackFieldRef(PACK_FIELD_PTR, "audioSettings", S_SETTINGS),
    PackFieldRef(PACK_FIELD_ARRAY, "handler", S_HANDLER),
    PackFieldRef(PACK_FIELD_ARRAY, "metaSound", S_META_SOUND),
    PackFieldRef(PACK_FIELD_ARRAY, "scriptRef", S_SCRIPT_REF),
    PackFieldRef(PACK_FIELD_ARRAY, "triggerKey", S_TRIGGER_KEY),
    PackFieldRef(PACK_FIELD_ARRAY, "property", S_PROPERTY),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "soundPoolCount"),
    PackField(PACK_FIELD_FLOAT, "fadeInTime"),
    PackField(PACK_FIELD_FLOAT, "soundPoolDelay"),
    PackField(PACK_FIELD_FLOAT, "volume"),
    PackField(PACK_FIELD_BYTE, "musicCuePriority"),
    PackField(PACK_FIELD_BYTE, "musicMutePriority"),
    PackField(PACK_FIELD_BYTE, "soundPoolMode"),
    PackFieldEnd("ScriptFileData", 91),
};
PACK_SCHEMA_CHECK(ScriptFileData, S_SCRIPT);

// Script files share the settings file's chunk code; only version 29 is read.
constexpr auto SCRIPT_VERSIONS = NewestOnly<AU_SETTINGS_VERSION + 1>(S_SCRIPT);

// ---- Bank index ----

constexpr PackFieldDef S_BANK_FILE_NAME[] = {
    PackField(PACK_FIELD_FILENAME, "fileName"),
    PackFieldEnd("BankFileNameData", 4),
};
PACK_SCHEMA_CHECK(BankFileNameData, S_BANK_FILE_NAME);
// A language holds just its list of files, with no name or id in the record, so a reader can tell
// languages apart only by their position.
constexpr PackFieldDef S_BANK_LANGUAGE[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "bankFileName", S_BANK_FILE_NAME),
    PackFieldEnd("BankLanguageData", 8),
};
PACK_SCHEMA_CHECK(BankLanguageData, S_BANK_LANGUAGE);
// Root of the bank index, three levels deep: languages, then file names.
constexpr PackFieldDef S_BANK_INDEX[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "bankLanguage", S_BANK_LANGUAGE),
    PackFieldEnd("BankIndexData", 8),
};
PACK_SCHEMA_CHECK(BankIndexData, S_BANK_INDEX);
// A single entry, so version 0 is the one described. The count passed at registration comes from
// AU_BANK_INDEX_VERSION, not from this array, and must not exceed its length.
constexpr PackVersion BANK_INDEX_VERSIONS[] = {{S_BANK_INDEX, nullptr, 0}};

// ---- Bank ----

constexpr PackFieldDef S_RESERVED_BANK[] = {
    PackField(PACK_FIELD_DWORD, "reserved1"), PackField(PACK_FIELD_DWORD, "reserved2"),
    PackField(PACK_FIELD_DWORD, "reserved3"), PackField(PACK_FIELD_DWORD, "reserved4"),
    PackFieldEnd("ReservedBankData", 16),
};
PACK_SCHEMA_CHECK(ReservedBankData, S_RESERVED_BANK);
// Two fields per line, read across before down. Six DWORDs, two floats and four bytes come to 36,
// and the sound bytes' array field brings it to 44.
constexpr PackFieldDef S_TSND_FILE[] = {
    PackField(PACK_FIELD_DWORD, "voiceId"),   PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_DWORD, "reserved1"), PackField(PACK_FIELD_DWORD, "reserved2"),
    PackField(PACK_FIELD_DWORD, "reserved3"), PackField(PACK_FIELD_DWORD, "reserved4"),
    PackField(PACK_FIELD_FLOAT, "length"),    PackField(PACK_FIELD_FLOAT, "offset"),
    PackField(PACK_FIELD_BYTE, "reserved5"),  PackField(PACK_FIELD_BYTE, "reserved6"),
    PackField(PACK_FIELD_BYTE, "reserved7"),  PackField(PACK_FIELD_BYTE, "reserved8"),
    PackFieldRef(PACK_FIELD_ARRAY, "audioData", PACK_SCHEMA_BYTE),
    PackFieldEnd("TsndFileData", 44),
};
PACK_SCHEMA_CHECK(TsndFileData, S_TSND_FILE);
// Root of a bank: four DWORDs, the sound array and a pointer make 16 + 8 + 4 = 28. The reserved
// fields have to stay, since leaving one out would move the offsets after it.
constexpr PackFieldDef S_BANK[] = {
    PackField(PACK_FIELD_DWORD, "reserved1"),
    PackField(PACK_FIELD_DWORD, "reserved2"),
    PackField(PACK_FIELD_DWORD, "reserved3"),
    PackField(PACK_FIELD_DWORD, "reserved4"),
    PackFieldRef(PACK_FIELD_ARRAY, "tsndFile", S_TSND_FILE),
    PackFieldRef(PACK_FIELD_PTR, "reservedData", S_RESERVED_BANK),
    PackFieldEnd("BankFileData", 28),
};
PACK_SCHEMA_CHECK(BankFileData, S_BANK);
// Versions 0 and 1 keep their places with a null root so that version 2 stays at index 2. Removing
// them would give the bank layout to version 0.
constexpr PackVersion BANK_VERSIONS[] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {S_BANK, nullptr, 0}};

// ---- Sound ----

constexpr PackFieldDef S_SOUND_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "data", PACK_SCHEMA_BYTE),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FLOAT, "length"),
    PackField(PACK_FIELD_BYTE, "noteBase"),
    PackField(PACK_FIELD_BYTE, "noteHigh"),
    PackField(PACK_FIELD_BYTE, "noteLow"),
    PackField(PACK_FIELD_BYTE, "numChannels"),
    PackField(PACK_FIELD_DWORD, "numSamples"),
    PackField(PACK_FIELD_BYTE, "waveformDataType"),
    PackFieldEnd("WaveformDataV0", 25),
};
// The oldest sound layout, kept because version 0 data is still converted. Its size is 8 + 4 + 4 +
// 4 + 4 + 1 = 25, with the sample count between the bytes and so not shifted by any padding.
PACK_SCHEMA_CHECK(WaveformDataV0, S_SOUND_V0);

#pragma pack(push, 1)
// The step between the oldest layout and the current one. SoundUpgradeV1 writes through this
// struct while S_SOUND_V1 describes the same bytes, so the two must agree field for field; packing
// to one byte keeps the compiler from adding gaps.
struct WaveformDataV1 {
    float length;
    float offset;
    uint32_t crc;
    uint32_t numSamples;
    uint32_t loopStart;
    uint32_t loopEnd;
    uint32_t flags;
    uint8_t format, noteBase, noteHigh, noteLow, numChannels, reserved1, reserved2, reserved3;
    // Count first, then pointer, as the initialisers in SoundUpgradeV1 show; this is the 8-byte
    // form that an array field describes.
    AuCountedArray<uint8_t> audioData;
    AuCountedArray<uint8_t> otherData;
};
#pragma pack(pop)
// Seven 4-byte fields, eight bytes and two arrays: 28 + 8 + 16 = 52.
constexpr PackFieldDef S_SOUND_V1[] = {
    PackField(PACK_FIELD_FLOAT, "length"),    PackField(PACK_FIELD_FLOAT, "offset"),
    PackField(PACK_FIELD_DWORD, "crc"),       PackField(PACK_FIELD_DWORD, "numSamples"),
    PackField(PACK_FIELD_DWORD, "loopStart"), PackField(PACK_FIELD_DWORD, "loopEnd"),
    PackField(PACK_FIELD_DWORD, "flags"),     PackField(PACK_FIELD_BYTE, "format"),
    PackField(PACK_FIELD_BYTE, "noteBase"),   PackField(PACK_FIELD_BYTE, "noteHigh"),
    PackField(PACK_FIELD_BYTE, "noteLow"),    PackField(PACK_FIELD_BYTE, "numChannels"),
    PackField(PACK_FIELD_BYTE, "reserved1"),  PackField(PACK_FIELD_BYTE, "reserved2"),
    PackField(PACK_FIELD_BYTE, "reserved3"),  PackFieldRef(PACK_FIELD_ARRAY, "audioData", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "otherData", PACK_SCHEMA_BYTE), PackFieldEnd("WaveformDataV1", 52),
};
PACK_SCHEMA_CHECK(WaveformDataV1, S_SOUND_V1);

constexpr PackFieldDef S_RESERVED_WAVEFORM[] = {
    PackField(PACK_FIELD_DWORD, "reserved1"), PackField(PACK_FIELD_DWORD, "reserved2"),
    PackField(PACK_FIELD_DWORD, "reserved3"), PackField(PACK_FIELD_DWORD, "reserved4"),
    PackFieldEnd("ReservedWaveformData", 16),
};
PACK_SCHEMA_CHECK(ReservedWaveformData, S_RESERVED_WAVEFORM);
// Compared with version 1, a pointer and two DWORDs were put in after offset, 12 more bytes, so 52
// became 64. The three note bytes after format are reserved here, while numChannels keeps its
// place as the fifth byte of the group.
constexpr PackFieldDef S_SOUND[] = {
    PackField(PACK_FIELD_FLOAT, "length"),
    PackField(PACK_FIELD_FLOAT, "offset"),
    PackFieldRef(PACK_FIELD_PTR, "reservedData", S_RESERVED_WAVEFORM),
    PackField(PACK_FIELD_DWORD, "reserved1"),
    PackField(PACK_FIELD_DWORD, "reserved2"),
    PackField(PACK_FIELD_DWORD, "crc"),
    PackField(PACK_FIELD_DWORD, "numSamples"),
    PackField(PACK_FIELD_DWORD, "loopStart"),
    PackField(PACK_FIELD_DWORD, "loopEnd"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_BYTE, "format"),
    PackField(PACK_FIELD_BYTE, "reserved3"),
    PackField(PACK_FIELD_BYTE, "reserved4"),
    PackField(PACK_FIELD_BYTE, "reserved5"),
    PackField(PACK_FIELD_BYTE, "numChannels"),
    PackField(PACK_FIELD_BYTE, "reserved6"),
    PackField(PACK_FIELD_BYTE, "reserved7"),
    PackField(PACK_FIELD_BYTE, "reserved8"),
    PackFieldRef(PACK_FIELD_ARRAY, "audioData", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "otherData", PACK_SCHEMA_BYTE),
    PackFieldEnd("WaveformData", 64),
};
PACK_SCHEMA_CHECK(WaveformData, S_SOUND);

// Version 0 kept its bytes in `data` and its format in `waveformDataType`.
void SoundUpgradeV1(void*, const void* oldData, void* newData, CTempHeap* heap) {
    // Neither record is allocated here: the caller supplies both, and the function fills the new
    // one from the old one field by field.
    const auto* from = static_cast<const WaveformDataV0*>(oldData);
    auto* to = static_cast<WaveformDataV1*>(newData);
    to->length = from->length;
    to->numSamples = from->numSamples;
    to->flags = from->flags;
    to->numChannels = from->numChannels;
    // The format changed its name as well as its place, so this pairing has to be written out by
    // hand.
    to->format = from->waveformDataType;
    // The note range is not carried over; it starts at 0 whatever the old record said.
    to->noteBase = to->noteHigh = to->noteLow = 0;
    to->reserved1 = to->reserved2 = to->reserved3 = 0;
    to->otherData = {0, nullptr};
    // Set to empty first, so a sound without bytes ends up with a zero count and a null pointer
    // rather than a pointer to nothing.
    to->audioData = {0, nullptr};
    if (from->data && from->dataCount) {
        // The bytes are copied so that the new record does not point into the old one. The copy
        // belongs to the heap that was passed in and lasts no longer than that heap's memory; an
        // alignment of 1 is enough for bytes.
        auto* copy = static_cast<uint8_t*>(heap->AllocAligned(from->dataCount, 1));
        memcpy(copy, from->data, from->dataCount);
        to->audioData = {from->dataCount, copy};
    }
}

// Each entry pairs a layout with the function that produces it from the entry before.
// SoundUpgradeV1 therefore stands beside the version 1 layout, although it reads version 0
// records.
constexpr PackVersion SOUND_VERSIONS[] = {
    {S_SOUND_V0, nullptr, 0},
    {S_SOUND_V1, SoundUpgradeV1, 0},
    {S_SOUND, nullptr, 0},
};

// Shared by all the public registering functions. It returns false, with nothing registered, for a
// null pack or one that does not accept the filter.
bool AuRegister(IPackFile* pack, uint32_t code, unsigned count, const PackVersion* versions) {
    // The filter is a local, but the version table it points to has static storage and outlives
    // this call.
    const PackFilter filter{code, count, versions};
    // Asks before filtering, so that a pack holding something else is turned down through the
    // return value.
    if (!pack || !pack->CanFilter(1, &filter))
        return false;
    pack->Filter(1, &filter, nullptr);
    return true;
}

}  // namespace

// The tables sit in the unnamed namespace; these pointers give code outside it a way to the root
// layouts. Each one stands for a whole tree, as the child tables are reached through it.
const PackFieldDef* const AU_SCHEMA_SETTINGS = S_SETTINGS;
const PackFieldDef* const AU_SCHEMA_SCRIPT = S_SCRIPT;
const PackFieldDef* const AU_SCHEMA_BANK_INDEX = S_BANK_INDEX;
const PackFieldDef* const AU_SCHEMA_BANK = S_BANK;
const PackFieldDef* const AU_SCHEMA_SOUND = S_SOUND;
// The version 0 layout is exposed beside the current one, while version 1 is reachable only
// through SOUND_VERSIONS.
const PackFieldDef* const AU_SCHEMA_SOUND_V0 = S_SOUND_V0;

// The count comes from the array itself, so it cannot drift from the table.
bool AuRegisterSettingsVersions(IPackFile* pack) {
    return AuRegister(pack, AU_CHUNK_SETTINGS, SETTINGS_VERSIONS.size(), SETTINGS_VERSIONS.data());
}
// Uses the same chunk code as the settings with a different root, so the code in a file does not
// tell the two apart. The caller must know which kind of file it has opened and call the matching
// function.
bool AuRegisterScriptVersions(IPackFile* pack) {
    return AuRegister(pack, AU_CHUNK_SETTINGS, SCRIPT_VERSIONS.size(), SCRIPT_VERSIONS.data());
}
bool AuRegisterBankIndexVersions(IPackFile* pack) {
    return AuRegister(pack, AU_CHUNK_BANK_INDEX, AU_BANK_INDEX_VERSION + 1, BANK_INDEX_VERSIONS);
}
// The count comes from the version constant while the table is written by hand. Raising
// AU_BANK_VERSION without adding an entry would let the pack read past the end of BANK_VERSIONS.
bool AuRegisterBankVersions(IPackFile* pack) {
    return AuRegister(pack, AU_CHUNK_BANK, AU_BANK_VERSION + 1, BANK_VERSIONS);
}
// Hands over all three sound layouts together with the converter. As with banks, AU_SOUND_VERSION
// and the length of SOUND_VERSIONS must grow together.
bool AuRegisterSoundVersions(IPackFile* pack) {
    return AuRegister(pack, AU_CHUNK_SOUND, AU_SOUND_VERSION + 1, SOUND_VERSIONS);
}
