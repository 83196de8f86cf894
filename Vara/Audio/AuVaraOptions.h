#pragma once
// The player's sound options and their place in the local preferences (the
// chunk 'audo', 30 bytes, version 3): seven volumes, the output quality and
// device, the MIDI keyboard used for instruments, the music interval and
// whether the game plays on in the background.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

struct PrefPackAudio;

enum EAuVolumeChannel : uint32_t {
    AU_VOLUME_CHANNEL_MASTER = 0,
    AU_VOLUME_CHANNEL_PLAYER_INSTRUMENT = 1,
    AU_VOLUME_CHANNEL_ENVIRONMENT = 2,
    AU_VOLUME_CHANNEL_EFFECT = 3,
    AU_VOLUME_CHANNEL_DIALOG = 4,
    AU_VOLUME_CHANNEL_INTERFACE = 5,
    AU_VOLUME_CHANNEL_MUSIC = 6,
    AU_VOLUME_CHANNELS = 7,
};

// 0 to 4; 2 is the default.
constexpr int AU_VARA_QUALITY_MAX = 4;
constexpr int AU_VARA_QUALITY_DEFAULT = 2;
constexpr uint8_t AU_VARA_MIDI_NONE = 255;
constexpr uint32_t AU_VARA_FLAG_PLAY_IN_BACKGROUND = 1;

struct AuVaraOptions {
    float volumes[AU_VOLUME_CHANNELS];
    int quality;
    bool playInBackground;
    Guid deviceId;  // all zero: the system's default output
    uint8_t midiDeviceId;
    float musicInterval;
};

AuVaraOptions AuVaraOptionsDefaults();
bool AuVaraOptionsEqual(const AuVaraOptions& a, const AuVaraOptions& b);
// Volumes in 1/256, the interval in 1/128, each rounded and kept within a byte.
void AuVaraOptionsPack(const AuVaraOptions& options, PrefPackAudio* out);
// A chunk shorter than the record counts as missing (false, defaults); a
// quality past 4 reads as the default.
bool AuVaraOptionsUnpack(const void* data, uint32_t bytes, AuVaraOptions* out);
