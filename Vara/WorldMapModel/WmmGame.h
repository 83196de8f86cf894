#pragma once
// What the world-map model reads of the game: the characters and their
// agents, the controlled character's facing, the map layout's floors and
// zones, and the PvP match's camera points. The model's link to the game
// contexts (WmmGameLink.h) answers from the thread's contexts and forwards
// their notifications to the model; tests answer with a world of their own.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

class WmmContext;

struct WmmCharacterInfo {
    uint32_t ownerAgentId;  // the agent id of the character's owner; 0 for none
    bool player;            // a player character
    uint32_t attitude;      // toward the controlled character (0 to 3)
};

// A spectator camera point of the PvP match shown.
struct WmmCameraPoint {
    const void* record;  // the content record
    Coord2f position;    // map coordinates
};

class IWmmGame {
public:
    virtual uint32_t GetControlledAgentId() = 0;
    // False for an agent the agent world does not hold.
    virtual bool GetAgentPosition(uint32_t agentId, Coord3f* out) = 0;
    // False when the agent is not a finalized character.
    virtual bool FindCharacter(uint32_t agentId, WmmCharacterInfo* out) = 0;
    // The agents of the agent-view context's character views.
    virtual void GetCharacterViewAgents(TArray<uint32_t>* out) = 0;
    // The facing (x, y) of the controlled character's view; false without one.
    virtual bool GetControlledFacing(Coord2f* out) = 0;
    virtual bool IsWvwMap() = 0;
    // The map layout: the controlled character's floor, the zone under a
    // position (a key that changes where the floor may) and its floor.
    virtual int32_t GetCurrentFloor() = 0;
    virtual uint64_t GetZoneKey(const Coord3f& position) = 0;
    virtual int32_t GetZoneFloor(uint64_t key, const Coord3f& position) = 0;
    // The PvP game: whether a match is viewed, whether its current match
    // object shows (cameras draw then), and the match's camera points.
    virtual bool IsMatchView() { return false; }
    virtual bool IsMatchDisplayed() { return false; }
    virtual void GetCameraPoints(TArray<WmmCameraPoint>* out) { (void)out; }
    // The current instance's boundary polygon in continent coordinates
    // (none: nothing added).
    virtual void GetInstanceBoundary(TArray<Coord2f>* out) { (void)out; }
    // Starts (on) or stops forwarding the contexts' notifications to the model.
    virtual void Listen(WmmContext* model, bool on) = 0;

protected:
    ~IWmmGame() = default;
};
