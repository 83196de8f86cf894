#include "Vara/Audio/AuVoiceLink.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Str.h"

namespace Au {

namespace {

constexpr float MIN_LENGTH = 1e-6f;

// World (height down) to the record's axes (height up).
void WritePosition(float* out, const float* world) {
    out[0] = world[0] / AU_VOICE_LINK_UNITS_PER_METRE;
    out[1] = -world[2] / AU_VOICE_LINK_UNITS_PER_METRE;
    out[2] = world[1] / AU_VOICE_LINK_UNITS_PER_METRE;
}

void WriteDirection(float* out, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length >= MIN_LENGTH)) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    out[0] = x / length;
    out[1] = -z / length;
    out[2] = y / length;
}

void WriteWord(uint8_t* at, uint32_t value) {
    for (unsigned i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool AuVoiceLinkWrite(AuVoiceLinkRecord* record, const AuVoiceLinkState& state) {
    if (!record || !state.gameplay || !state.worldActive || !state.hasMap)
        return false;
    // Before the server has given the player a character there is no avatar
    // to place: nothing is written (not half a record).
    if (!state.hasCharacter)
        return false;
    if (record->uiVersion != AU_VOICE_LINK_VERSION) {
        record->uiVersion = AU_VOICE_LINK_VERSION;
        StrCopy(record->name, u"Vorlane 2", 256);
        StrCopy(record->description, u"", 2048);
    }
    ++record->uiTick;

    uint8_t* context = record->context;
    std::memcpy(context, state.serverAddress, sizeof state.serverAddress);
    WriteWord(context + 28, state.mapId);
    WriteWord(context + 32, state.mapType);
    WriteWord(context + 36, state.worldId);
    WriteWord(context + 40, state.mapInstance);
    WriteWord(context + 44, state.buildId);
    record->context_len = AU_VOICE_LINK_CONTEXT_BYTES;

    WritePosition(record->fCameraPosition, state.cameraPosition);
    WriteDirection(record->fCameraFront, state.cameraLookAt[0] - state.cameraPosition[0],
                   state.cameraLookAt[1] - state.cameraPosition[1], state.cameraLookAt[2] - state.cameraPosition[2]);
    WritePosition(record->fAvatarPosition, state.avatarPosition);
    // The facing lies in the ground plane: (x, y) becomes (x, 0, y).
    WriteDirection(record->fAvatarFront, state.avatarFacing[0], state.avatarFacing[1], 0.0f);

    const char16_t* name =
        state.characterName && state.characterName[0] ? state.characterName : u"Unknown character name.";
    StrPrintf(record->identity, 256,
              u"{\"name\": \"%s\",\"profession\": %i,\"race\": %i,\"map_id\": %u,\"world_id\": %u,"
              u"\"team_color_id\": %u,\"commander\": %s,\"fov\": %.3f}",
              name, state.profession, state.race, state.mapId, state.worldId, state.teamColorId,
              state.commander ? u"true" : u"false", static_cast<double>(state.fov));
    return true;
}

}  // namespace Au
