#pragma once
// Cinema scene files: a pack file of type 'CINP' with one chunk 'CSCN', the
// sequences of a cinematic with their contents (track groups), constant
// properties and animated tracks, and the resources the sequences share.
// The chunk's current version is 36; every version from 0 on is read and
// brought up step by step (the pack file's conversion by field name, and a
// filter for the steps that renumber stored types or move fields).
//
// The arrays searched by name (scripts, file-name references, texts,
// species) are stored sorted by their name read as an unsigned 64-bit
// number; lookups search them and never sort.

#include <cstdint>

#include "Services/Packfile/Packfile.h"
#include "Services/Packfile/PfSchema.h"

inline constexpr uint32_t CIN_FILE_TYPE = PackFourCC("CINP");
inline constexpr uint32_t CIN_CHUNK_SCENE = PackFourCC("CSCN");
inline constexpr unsigned CIN_SCENE_VERSION = 36;
inline constexpr unsigned CIN_SCENE_VERSIONS = CIN_SCENE_VERSION + 1;

#pragma pack(push, 1)
struct CinCurveKeyData {
    float time;
    float value;
    float inTangent;
    float outTangent;
};
struct CinFlagKeyData {
    float time;
    float value;
};
struct CinTriggerKeyData {
    float time;
    uint8_t flags1, flags2, flags3, flags4;
    uint64_t token1;
    uint64_t token2;
    float value1, value2, value3, value4;
};
struct CinPropertyData {
    uint64_t value;             // its reading depends on the type
    const char16_t* pathVal;    // a path, for types that name a file
    uint8_t type;
};
struct CinTrackData {
    uint64_t name;
    uint32_t curveKeyCount;
    CinCurveKeyData* curveKey;
    uint32_t flagKeyCount;
    CinFlagKeyData* flagKey;
    uint32_t triggerKeyCount;
    CinTriggerKeyData* triggerKey;
    uint8_t type;  // decides which keys are used
};
struct CinTrackGroupData {
    uint64_t name;
    uint32_t flags;  // 1 muted, 2 solo, 4 highlighted, 8 and 16 quality choices
    uint32_t propCount;
    CinPropertyData* prop;
    uint32_t trackCount;
    CinTrackData* track;
    uint8_t type;  // the content's kind
};
struct CinSequenceData {
    uint64_t name;
    uint64_t playScript;
    uint64_t updateScript;  // 0: none
    const char16_t* environmentMap;
    const char16_t* map;
    const char16_t* clientMap;
    float length;  // seconds
    uint32_t flags;
    uint32_t trackGroupCount;
    CinTrackGroupData* trackGroup;
};
struct CinColorDefData {
    float intensity;
    uint8_t color[3];
};
struct CinAmbientLightData {
    CinColorDefData ambientGroundColor;
    CinColorDefData ambientSkyColor;
    CinColorDefData fillColor;
    CinColorDefData hemisphericalColor;
    uint64_t name;
};
struct CinFileNameRefData {
    uint64_t name;
    const char16_t* fileName;
};
struct CinScriptData {
    uint64_t name;
    uint32_t byteCodeCount;
    uint8_t* byteCode;
};
struct CinTextEntryData {
    const char16_t* text;
    uint8_t language;
};
struct CinTextResourceData {
    uint64_t name;
    uint32_t index;
    uint32_t voiceId;
    uint32_t textEntryCount;
    CinTextEntryData* textEntry;
};
struct CinSpeciesResourceData {
    uint8_t speciesId[16];
    uint64_t name;
    uint64_t modelId;
    uint64_t modelVariant;
};
struct CinResourceData {
    uint32_t ambientLightResourceCount;
    CinAmbientLightData* ambientLightResource;
    uint32_t fileNameRefCount;
    CinFileNameRefData* fileNameRef;
    uint32_t scriptCount;
    CinScriptData* script;
    uint32_t textResourceCount;
    CinTextResourceData* textResource;
    uint32_t speciesResourceCount;
    CinSpeciesResourceData* speciesResource;
};
struct CinSceneData {
    uint64_t startingSequence;  // 0 or unknown: the first sequence
    uint32_t sequenceCount;
    CinSequenceData* sequence;
    CinResourceData resources;
    CinTrackGroupData* trackGroup;  // the scene's own contents, or null
};
#pragma pack(pop)

// The root schema of a version (0 to 36).
const PackFieldDef* CinSceneSchema(unsigned version);
// The chunk's version table, for Filter.
const PackFilter* CinSceneFilters();

// The scene chunk of a pack file image at the current version; null when
// the image is not a scene file, is damaged, is newer than the program or
// holds no sequence (said in the log). The pack file holds the data until
// CinSceneClose.
const CinSceneData* CinSceneOpen(uint32_t bytes, const void* data, IPackFile** outPack);
void CinSceneClose(IPackFile* pack);

// Lookups by name over the sorted arrays; null when absent.
const CinScriptData* CinSceneFindScript(const CinResourceData& resources, uint64_t name);
const CinFileNameRefData* CinSceneFindFileName(const CinResourceData& resources, uint64_t name);
const CinTextResourceData* CinSceneFindText(const CinResourceData& resources, uint64_t name);
const CinSpeciesResourceData* CinSceneFindSpecies(const CinResourceData& resources, uint64_t name);

// Writes the scene as a 'CINP' pack file with its chunk at the version, in
// that version's layout and type numbers (the arrays searched by name
// sorted first, unless told not to). False when the scene holds a value
// that version cannot store.
bool CinSceneWrite(const CinSceneData& scene, unsigned version, TArray<uint8_t>* out, bool sortNames = true);
