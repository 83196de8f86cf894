#pragma once
// The positional-voice link: the record a voice-chat program reads from a
// block of shared memory to place the players' voices around the listener.
// The game writes the avatar and the camera in metres with the height axis
// pointing up, a text that names the player, and the server context that
// tells the voice program who shares a map.
//
// Client context thread only.

#include <cstddef>
#include <cstdint>

namespace Au {

constexpr uint32_t AU_VOICE_LINK_VERSION = 2;
constexpr uint32_t AU_VOICE_LINK_CONTEXT_BYTES = 48;
constexpr float AU_VOICE_LINK_UNITS_PER_METRE = 39.37f;

// The block's layout (little-endian; texts UTF-16 and zero-terminated).
struct AuVoiceLinkRecord {
    uint32_t uiVersion;
    uint32_t uiTick;
    float fAvatarPosition[3];
    float fAvatarFront[3];
    float fAvatarTop[3];
    char16_t name[256];
    float fCameraPosition[3];
    float fCameraFront[3];
    float fCameraTop[3];
    char16_t identity[256];
    uint32_t context_len;
    uint8_t context[256];
    char16_t description[2048];
};
static_assert(offsetof(AuVoiceLinkRecord, uiTick) == 4);
static_assert(offsetof(AuVoiceLinkRecord, fAvatarPosition) == 8);
static_assert(offsetof(AuVoiceLinkRecord, fAvatarFront) == 20);
static_assert(offsetof(AuVoiceLinkRecord, fAvatarTop) == 32);
static_assert(offsetof(AuVoiceLinkRecord, name) == 44);
static_assert(offsetof(AuVoiceLinkRecord, fCameraPosition) == 556);
static_assert(offsetof(AuVoiceLinkRecord, fCameraFront) == 568);
static_assert(offsetof(AuVoiceLinkRecord, fCameraTop) == 580);
static_assert(offsetof(AuVoiceLinkRecord, identity) == 592);
static_assert(offsetof(AuVoiceLinkRecord, context_len) == 1104);
static_assert(offsetof(AuVoiceLinkRecord, context) == 1108);
static_assert(offsetof(AuVoiceLinkRecord, description) == 1364);
static_assert(sizeof(AuVoiceLinkRecord) == 5460);

// What the game knows this frame. The first three say whether there is a
// game to place voices in; hasCharacter whether the server has given the
// player a character (and its agent) yet.
struct AuVoiceLinkState {
    bool gameplay = false;
    bool worldActive = false;
    bool hasMap = false;
    bool hasCharacter = false;
    // The map server's address as the client holds it (28 bytes).
    uint8_t serverAddress[28] = {};
    uint32_t mapId = 0;
    uint32_t mapType = 0;
    uint32_t worldId = 0;
    uint32_t mapInstance = 0;
    uint32_t buildId = 0;
    // World units, height axis down.
    float cameraPosition[3] = {};
    float cameraLookAt[3] = {};
    float fov = 0.0f;
    float avatarPosition[3] = {};
    // In the ground plane (x, y).
    float avatarFacing[2] = {};
    // Null or empty: the character has no name yet.
    const char16_t* characterName = nullptr;
    int profession = 0;
    int race = 0;
    uint32_t teamColorId = 0;
    bool commander = false;
};

// Writes this frame into the record; false, leaving it untouched, when there
// is no game to place voices in or no character yet.
bool AuVoiceLinkWrite(AuVoiceLinkRecord* record, const AuVoiceLinkState& state);

// The game's state for the link: false when it cannot say.
using AuVoiceLinkQuery = bool (*)(AuVoiceLinkState* state);

}  // namespace Au
