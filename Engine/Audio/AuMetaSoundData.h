#pragma once
// The metasound record of the audio script files, in the pack loader's
// widened layout (file 262 bytes): what a sound reads of the metasound that
// plays it.

#include <cstdint>

#include "Engine/Audio/AuRecords.h"
#include "Engine/Audio/AuSettingsData.h"

#pragma pack(push, 1)
struct MetaSoundData {
    Token64 category;
    Token64 endCue;
    Token64 name;
    Token64 offsetBone;
    Token64 playlistId;
    AuCountedArray<DspData> dsp;
    const AttenuationData* attenuation;
    AuCountedArray<FileNameData> fileName;
    float channelFadeIn;
    float channelFadeOut;
    float endCueOffset;
    float fadeInTime;
    float fadeOutTime;
    float positionOffset[3];
    uint32_t channelMax;
    uint32_t flags;
    uint32_t loopCount;
    DynamicParamData depth;
    DynamicParamData pan;
    DynamicParamData pitch;
    DynamicParamData pitchMS;
    DynamicParamData volume;
    DynamicParamData volumeMS;
    RangeData initialDelay;
    RangeData playLength;
    RangeData positionOffsetAngle;
    RangeData positionRange;
    RangeData repeatCount;
    RangeData repeatTime;
    RangeData replayDelay;
    RangeData startTimeOffset;
    uint8_t channelMode;
    uint8_t channelPriority;
    uint8_t fileIterateMode;
    uint8_t loopMode;  // 0 none, 1 loop, 2 bidirectional
    uint8_t musicPriority;
    uint8_t playbackMode;  // 0 one file, 1 all files, 2 a DSP stream
    uint8_t positionMode;
    uint8_t repeatTimeFrom;
};
static_assert(sizeof(MetaSoundData) == 322);
#pragma pack(pop)

// Flags a sound reads.
constexpr uint32_t AU_METASOUND_LOOP_FOREVER = 0x10;
constexpr uint32_t AU_METASOUND_OWN_ATTENUATION = 0x20;
constexpr uint32_t AU_METASOUND_OWN_DOPPLER = 0x80;
constexpr uint32_t AU_METASOUND_OWN_LOW_PASS = 0x100;
constexpr uint32_t AU_METASOUND_OWN_PAN_3D = 0x200;
constexpr uint32_t AU_METASOUND_OWN_SPREAD_3D = 0x400;
constexpr uint32_t AU_METASOUND_OWN_REVERB = 0x2000;
constexpr uint32_t AU_METASOUND_OWN_HIGH_PASS = 0x20000;
constexpr uint8_t AU_PLAYBACK_MODE_DSP_STREAM = 2;
