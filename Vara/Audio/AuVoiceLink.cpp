#include "Vara/Audio/AuVoiceLink.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Bytes.h"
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

// The name as a JSON string's contents: quotes, backslashes and control
// characters escaped, so a name cannot end the string or break the record.
void EscapeJson(const char16_t* text, char16_t* out, unsigned capacity) {
    unsigned at = 0;
    for (; *text; ++text) {
        char16_t escaped[7] = {};
        if (*text == u'"' || *text == u'\\') {
            escaped[0] = u'\\', escaped[1] = *text;
        } else if (*text < 0x20) {
            StrPrintf(escaped, 7, u"\\u%04x", static_cast<unsigned>(*text));
        } else {
            escaped[0] = *text;
        }
        const unsigned length = StrLen(escaped);
        if (at + length >= capacity)
            break;
        for (unsigned i = 0; i < length; ++i)
            out[at++] = escaped[i];
    }
    out[at] = 0;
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
    BytesStoreLe32(context + 28, state.mapId);
    BytesStoreLe32(context + 32, state.mapType);
    BytesStoreLe32(context + 36, state.worldId);
    BytesStoreLe32(context + 40, state.mapInstance);
    BytesStoreLe32(context + 44, state.buildId);
    record->context_len = AU_VOICE_LINK_CONTEXT_BYTES;

    WritePosition(record->fCameraPosition, state.cameraPosition);
    WriteDirection(record->fCameraFront, state.cameraLookAt[0] - state.cameraPosition[0],
                   state.cameraLookAt[1] - state.cameraPosition[1], state.cameraLookAt[2] - state.cameraPosition[2]);
    WritePosition(record->fAvatarPosition, state.avatarPosition);
    // The facing lies in the ground plane: (x, y) becomes (x, 0, y).
    WriteDirection(record->fAvatarFront, state.avatarFacing[0], state.avatarFacing[1], 0.0f);

    char16_t name[256];
    EscapeJson(state.characterName && state.characterName[0] ? state.characterName : u"Unknown character name.",
               name, 256);
    StrPrintf(record->identity, 256,
              u"{\"name\": \"%s\",\"profession\": %i,\"race\": %i,\"map_id\": %u,\"world_id\": %u,"
              u"\"team_color_id\": %u,\"commander\": %s,\"fov\": %.3f}",
              name, state.profession, state.race, state.mapId, state.worldId, state.teamColorId,
              state.commander ? u"true" : u"false", static_cast<double>(state.fov));
    return true;
}

}  // namespace Au
