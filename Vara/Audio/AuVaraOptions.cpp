/*
 * Converts the player's sound options between floats in memory and the byte fields of the
 * preferences record, and supplies the defaults. Packing and unpacking share one channel table and
 * matching scales, 256 for volumes and 128 for the music interval, so a scale changed on one side
 * alone would shift stored settings.
 */
#include "Vara/Audio/AuVaraOptions.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Vara/Pref/PrChunks.h"

namespace {

uint8_t PackScaled(float value, float scale) {
    // The added 0.5 makes the cast round to nearest: 0.75 at scale 256 gives 192.5 and stores 192.
    const float scaled = value * scale + 0.5f;
    // The negated test also sends NaN to 0.
    if (!(scaled > 0.0f))
        return 0;
    // Full volume saturates: 1.0 gives 256.5, is stored as 255 and reads back as about 0.996.
    return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

// The record's volume bytes, by channel.
uint8_t PrefPackAudio::* const VOLUME_FIELD[AU_VOLUME_CHANNELS] = {
    &PrefPackAudio::volumeMaster, &PrefPackAudio::volumePlayerInstrument, &PrefPackAudio::volumeEnvironment,
    &PrefPackAudio::volumeEffect, &PrefPackAudio::volumeDialog,           &PrefPackAudio::volumeUi,
    &PrefPackAudio::volumeMusic,
};

}  // namespace

AuVaraOptions AuVaraOptionsDefaults() {
    AuVaraOptions options{};
    for (float& volume : options.volumes)
        volume = 0.75f;
    options.volumes[AU_VOLUME_CHANNEL_MASTER] = 1.0f;
    options.volumes[AU_VOLUME_CHANNEL_MUSIC] = 0.5f;
    options.quality = AU_VARA_QUALITY_DEFAULT;
    options.playInBackground = false;
    options.deviceId = Guid{};
    options.midiDeviceId = 0;
    options.musicInterval = 1.0f;
    return options;
}

// Floats compare exactly, so a master volume of 1.0 differs from its own packed and unpacked copy.
bool AuVaraOptionsEqual(const AuVaraOptions& a, const AuVaraOptions& b) {
    for (unsigned i = 0; i < AU_VOLUME_CHANNELS; ++i)
        if (a.volumes[i] != b.volumes[i])
            return false;
    return a.quality == b.quality && a.playInBackground == b.playInBackground &&
           !memcmp(&a.deviceId, &b.deviceId, sizeof a.deviceId) && a.midiDeviceId == b.midiDeviceId &&
           a.musicInterval == b.musicInterval;
}

void AuVaraOptionsPack(const AuVaraOptions& options, PrefPackAudio* out) {
    memset(out, 0, sizeof *out);
    memcpy(out->deviceId, &options.deviceId, sizeof out->deviceId);
    out->midiDeviceId = options.midiDeviceId;
    for (unsigned i = 0; i < AU_VOLUME_CHANNELS; ++i)
        out->*VOLUME_FIELD[i] = PackScaled(options.volumes[i], 256.0f);
    // One byte at this scale tops out at 255 / 128, about 1.99; longer intervals are stored as
    // that.
    out->musicInterval = PackScaled(options.musicInterval, 128.0f);
    out->quality = static_cast<uint8_t>(options.quality);
    out->flags = options.playInBackground ? AU_VARA_FLAG_PLAY_IN_BACKGROUND : 0;
}

bool AuVaraOptionsUnpack(const void* data, uint32_t bytes, AuVaraOptions* out) {
    *out = AuVaraOptionsDefaults();
    // The defaults are already in place, so a missing or short record still leaves usable options;
    // bytes beyond the record are ignored.
    DATA_CHECK(data && bytes >= sizeof(PrefPackAudio), false, "audio options: %u bytes", bytes);
    PrefPackAudio record;
    memcpy(&record, data, sizeof record);
    memcpy(&out->deviceId, record.deviceId, sizeof out->deviceId);
    out->midiDeviceId = record.midiDeviceId;
    for (unsigned i = 0; i < AU_VOLUME_CHANNELS; ++i)
        out->volumes[i] = static_cast<float>(record.*VOLUME_FIELD[i]) / 256.0f;
    out->musicInterval = static_cast<float>(record.musicInterval) / 128.0f;
    out->playInBackground = (record.flags & AU_VARA_FLAG_PLAY_IN_BACKGROUND) != 0;
    out->quality = record.quality;
    // An out-of-range quality falls back alone: the other fields stay as read and the result is
    // still true.
    if (!DATA_CHECK_OK(record.quality <= AU_VARA_QUALITY_MAX, "audio options: quality %u", record.quality))
        out->quality = AU_VARA_QUALITY_DEFAULT;
    return true;
}
