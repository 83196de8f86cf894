#pragma once
// Records of the audio settings data that the utilities read, packed and
// little-endian in the layout the pack-file loader hands out: references are
// widened to native pointers (8 bytes), the rest keeps its file layout.

#include <cstdint>

#include "Services/Token/Token.h"

#pragma pack(push, 1)
// A random range: distribution per AuDistribution.
struct RangeData {
    float max;
    float min;
    uint8_t distribution;
};
static_assert(sizeof(RangeData) == 9);

// A random glide: the glide duration in seconds, then the value.
struct RandomParamData {
    RangeData time;
    RangeData value;
};
static_assert(sizeof(RandomParamData) == 18);

struct EnvelopePointData {
    float offset;
    float value;
};
static_assert(sizeof(EnvelopePointData) == 8);

// The file-list entry, 32 bytes in the file.
struct FileNameData {
    Token64 condition;
    Token64 language;
    float volume;
    float weight;
    const char16_t* fileName;
    uint8_t audioType;
    uint8_t noteBase;
    uint8_t noteMin;
    uint8_t noteMax;
};
static_assert(sizeof(FileNameData) == 36);

// Envelope offset types: what drives the envelope.
enum AuOffsetType : uint8_t {
    AU_OFFSET_INPUT0 = 0,
    AU_OFFSET_DISTANCE = 1,
    AU_OFFSET_INPUT2 = 2,
    AU_OFFSET_VARIABLE = 3,  // the owner's variable named offsetParameter
    AU_OFFSET_GLOBAL = 4,    // the global number property named offsetParameter
    AU_OFFSET_INPUT5 = 5,
};

// Points in ascending offset.
struct EnvelopeData {
    Token64 offsetParameter;
    uint32_t envelopePointCount;
    const EnvelopePointData* envelopePoint;
    uint8_t offsetType;
};
static_assert(sizeof(EnvelopeData) == 21);  // 17 in the file

enum AuParamType : uint8_t {
    AU_PARAM_CONSTANT = 0,
    AU_PARAM_RANDOM = 1,
    AU_PARAM_ENVELOPE = 2,
};

struct DynamicParamData {
    const EnvelopeData* envelopeData;
    const RandomParamData* randomParamData;
    float value;
    uint8_t type;
};
static_assert(sizeof(DynamicParamData) == 21);  // 13 in the file

struct AttenuationData {
    float doppler;
    DynamicParamData lowPass;
    DynamicParamData highPass;
    DynamicParamData pan3D;
    DynamicParamData reverb;
    DynamicParamData spread3D;
    DynamicParamData volumeA;
    DynamicParamData volumeB;
    DynamicParamData lfe;
};
static_assert(sizeof(AttenuationData) == 172);  // 108 in the file
#pragma pack(pop)

// A metasound's own attenuation and the flags that say which of its curves
// replace the category's.
constexpr uint32_t AU_METASOUND_OWN_VOLUME_A = 0x800;
constexpr uint32_t AU_METASOUND_OWN_VOLUME_B = 0x1000;
constexpr uint32_t AU_METASOUND_SCALED = 0x10000;
struct MetaSoundAttenuation {
    const AttenuationData* attenuation;  // null when it has none
    uint32_t flags;
};

// A category's attenuation (its record of the settings).
using CategoryAttenuation = AttenuationData;
