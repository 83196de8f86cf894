#pragma once
// What the character asks of the marker context (map and compass markers of
// agents) and of the model preload service. Both belong to other modules;
// until they are installed markers and preloads are not shown or made.

#include <cstdint>

namespace CharClient {

// Marker kinds a character keeps: 0 the short-lived marker of message 272,
// 1 to 7 the life markers, 13/15 renown sub-region open/done, 21/23 skill
// challenge open/done, 28 none.
constexpr uint32_t CHAR_MARKER_TEMPORARY = 0;
constexpr uint32_t CHAR_MARKER_RENOWN_OPEN = 13;
constexpr uint32_t CHAR_MARKER_RENOWN_DONE = 15;
constexpr uint32_t CHAR_MARKER_CHALLENGE_OPEN = 21;
constexpr uint32_t CHAR_MARKER_CHALLENGE_DONE = 23;
constexpr uint32_t CHAR_MARKER_NONE = 28;

class IAgentMarkers {
public:
    virtual bool HasMarker(uint32_t agentId, uint32_t kind) const = 0;
    virtual void AddMarker(uint32_t agentId, uint32_t kind, bool option) = 0;
    virtual void RemoveMarker(uint32_t agentId, uint32_t kind) = 0;
    // The character's model (or its composite) is wanted soon.
    virtual void PreloadModel(uint32_t agentId, bool composite) = 0;
    virtual void ReleaseModel(uint32_t agentId) = 0;
    // A marker that carries a content id (renown sub-regions): by default
    // the plain marker.
    virtual void AddMarkerWithValue(uint32_t agentId, uint32_t kind, uint32_t value) {
        (void)value;
        AddMarker(agentId, kind, false);
    }

    // A map marker at a position (a player's waypoint) with display flags;
    // its handle for the removal (0: none was made).
    virtual uint32_t AddMapMarker(uint32_t kind, float x, float y, float z, uint32_t displayFlags) {
        return (void)kind, (void)x, (void)y, (void)z, (void)displayFlags, 0u;
    }
    virtual void RemoveMapMarker(uint32_t handle) { (void)handle; }

protected:
    ~IAgentMarkers() = default;
};

// Null removes the installed one.
void CharCliSetAgentMarkers(IAgentMarkers* markers);
IAgentMarkers* CharCliGetAgentMarkers();

}  // namespace CharClient
