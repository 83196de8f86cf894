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

// The map definition fields a label reads.
struct WmmLabelMapInfo {
    uint32_t mapId;
    uint32_t flags;  // 0x8: no level range shown; 0x80: heading style for its sectors and points
    uint32_t mapType;
    uint32_t minLevel;
    uint32_t maxLevel;
};

// One name the continent's content writes on the map (WmmLabel.h): its kind,
// its name text, where it is placed (0xFFFFFFFF twice: placed later) and its
// opacity per zoom level as stored (level 3 first).
struct WmmLabelDesc {
    int32_t type;  // WmmLabelType
    uint32_t nameTextId;
    uint32_t x = 0xFFFFFFFFu, y = 0xFFFFFFFFu;
    float storedZoomAlpha[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int32_t floor = 0;           // the floor it is written on
    WmmLabelMapInfo map{};       // map, point-of-interest and sector labels
    bool discovered = false;     // map labels: a sector of the map is discovered
    Coord3f worldPosition{};     // points of interest
    uint32_t poiId = 0;          // points of interest: the point's data id (0: none)
};

// The text a label decodes: the name alone (textId 0), or textId with the
// name (parameter 13) and the map's levels (parameters 1 and 2).
struct WmmLabelTextRequest {
    uint32_t textId;
    uint32_t nameTextId;
    uint32_t minLevel;
    uint32_t maxLevel;
};
// A WvW objective of a WvW map (its content definition and the map index).
struct WmmWvwObjectiveRef {
    const void* objectiveDef;
    uint32_t wvwMap;
};

// The claimable of an objective as its badges read it.
struct WmmWvwClaimable {
    uint32_t state;                 // 0 to 3 pick the state icon; others none
    uint32_t claim[4];              // the claiming guild; all zero: unclaimed
    const char16_t* guildName;      // the claiming guild's name, or null (valid during the call)
    bool playersGuild;              // claimed by the controlled player's guild
};

using WmmLabelTextDone = void (*)(void* param, const char16_t* text);

// ---- Markers ----
// A marker definition's fields the map reads.
struct WmmMarkerDefInfo {
    uint32_t flags = 0;
    uint32_t iconFileId = 0;
    uint32_t altIconFileId = 0;  // 0: none
    float iconWidth = 32.0f, iconHeight = 32.0f;
    uint32_t minLevel = 0;
    uint32_t filterType = 8;
    float radius = 0.0f;  // 0: no visibility radius
};

// A marker of the marker context as its item reads it.
struct WmmMarkerInfo {
    bool hasDef = false;
    WmmMarkerDefInfo def;
    uint32_t markerType = 0;
    uint32_t subKind = 0;  // the client marker type
    uint32_t coordType = 0;  // 0 continent, 1 map
    Coord3f position{};      // in the marker's coordinates (a section position converted)
    int32_t floor = 0;
    uint32_t flags = 0;
    uint32_t color = 0xFFFFFFFFu;
    float facingDegrees = 0.0f;
    bool priority = false;   // any of the marker's priority tests
    bool fixedSize = false;  // the marker's fixed-size test
    bool onCurrentMap = true;
    uint32_t taskId = 0;     // a task region's task
    uint32_t agentId = 0;           // an agent marker's agent
    bool squadCommander = false;    // a squad commander's tag (the commander: the agent)
    uint32_t eventKey = 0;          // an event marker's world event (0: none)
    uint32_t key = 0;               // the content the marker stands for (quest, task, event...)
    // The marker's two show bits (IsShownEverywhere sets both), and whether
    // its definition keeps it off the compass.
    bool showBit2 = false, showBit3 = false;
    bool compassHidden = false;
    // The objective group the marker belongs to (0: none).
    uint32_t objectiveGroup = 0;
};

// ---- Resource nodes ----
struct WmmResourceNodeInfo {
    Coord3f position{};
    uint32_t gatherType = 0;
    uint32_t markerFileId = 0;  // the node's own icon file, 0: none
    bool gadgetActive = false;  // the gadget reports itself active
    bool lootable = false;      // the agent has a lootable
    bool lootAvailable = false; // ... that answers its availability test
};

// ---- Resource shrines ----
// A map's floors and kind as the shrine floor rule reads them.
struct WmmShrineMapInfo {
    bool known = false;
    uint32_t mapId = 0;
    uint32_t mapType = 0;
    uint32_t flags = 0;
    int32_t floors[8] = {};
    unsigned floorCount = 0;  // 0: floors 0, 1 and 2
};
struct WmmShrineInfo {
    int32_t floor = 0;         // the point of interest's
    uint32_t defFlags = 0;
    bool unlockOwned = false;  // the guild owns the definition's unlock id
    bool hasRecord = false;    // the point-of-interest context's shrine record
    bool hasState = true;      // the record's state
    bool absent = false;
    bool usable = true;
    Coord3f position{};        // the record's (map coordinates)
    WmmShrineMapInfo map;      // the shrine's map
};
// The mode of the current map the shrines read.
struct WmmShrineMode {
    bool nonDefaultNonPvp = false;  // a non-default mode that is not PvP
    bool characterModeTest = false; // the registered character's mode test
    bool hasCharacter = false;
};

// ---- Tracked players ----
struct WmmTrackedPlayerInfo {
    bool localPlayer = false;        // the local player itself
    bool sameIdAsLocal = false;      // its identifier equals the local player's
    bool member = false;             // its own membership test
    bool squadKnown = false, squadFirst = false;  // the squad context's two lookups (account flag on)
    bool mapKnown = false;
    uint32_t mapType = 0;
    bool sameRegion = true;
    bool shownByMarker = false;
    bool otherWorld = false;         // another world without the shared bit
    bool sameInstance = false;
    bool onCurrentMap = false;
    bool hasAgent = false;
    bool hasAgentPosition = false;
    Coord3f position{};              // the agent's, or what the player reports
    Coord2f continentPosition{};     // that position in continent coordinates
    bool insideCurrentType4 = false; // without agent, inside the current map of type 4
    int32_t defaultFloor = 0;        // of its map (or the current map)
};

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
    // ---- Labels ----
    // The names of the current continent's content.
    virtual void GetLabels(TArray<WmmLabelDesc>* out) { (void)out; }
    // Decodes the text; done runs once (perhaps at once) unless cancelled.
    virtual void DecodeLabelText(const WmmLabelTextRequest& request, WmmLabelTextDone done, void* param) {
        (void)request, (void)done, (void)param;
    }
    virtual void CancelLabelText(WmmLabelTextDone done, void* param) { (void)done, (void)param; }
    // A line's size in the label style, or in the heading style.
    virtual Coord2f MeasureLabelLine(bool heading, const char16_t* text, unsigned count) {
        return (void)heading, (void)text, Coord2f{8.0f * static_cast<float>(count), 16.0f};
    }
    virtual bool IsCurrentMap(uint32_t mapId) { return (void)mapId, false; }
    // A position's height against the controlled character: 0 above, 1
    // level, 2 below, 3 without a controlled character.
    virtual uint32_t GetHeightRelation(const Coord3f& position) { return (void)position, 3u; }
    // The colour of a map's level line for the controlled character.
    virtual uint32_t GetLevelLineColor(uint32_t minLevel, uint32_t maxLevel) {
        return (void)minLevel, (void)maxLevel, 0xFFE0C170u;
    }
    // ---- WvW objectives ----
    // The objectives of the WvW maps shown (none off WvW).
    virtual void GetWvwObjectives(TArray<WmmWvwObjectiveRef>* out) { (void)out; }
    virtual bool GetWvwObjectivePosition(const WmmWvwObjectiveRef& objective, Coord2f* out) {
        return (void)objective, (void)out, false;
    }
    // The owning team's colour (0xRRGGBB); false: no owner record.
    virtual bool GetWvwOwnerColor(const WmmWvwObjectiveRef& objective, uint32_t* rgb) {
        return (void)objective, (void)rgb, false;
    }
    // The objective type's icon file id; 0 without type info.
    virtual uint32_t GetWvwTypeIcon(const WmmWvwObjectiveRef& objective) { return (void)objective, 0u; }
    // False without a claimable.
    virtual bool GetWvwClaimable(const WmmWvwObjectiveRef& objective, WmmWvwClaimable* out) {
        return (void)objective, (void)out, false;
    }
    // ---- Markers, resource nodes, shrines, tracked players ----
    // Handles stay valid until the matching removal reaches the model.
    virtual void GetMarkers(TArray<const void*>* out) { (void)out; }
    // True once after the marker context dropped every marker without
    // telling (a reset): the model makes its marker items anew.
    virtual bool TakeMarkerReset() { return false; }
    // False once the marker is gone.
    virtual bool GetMarker(const void* marker, WmmMarkerInfo* out) { return (void)marker, (void)out, false; }
    // Where the marker stands now (it glides to where the server moves it
    // and an agent's marker goes with its agent); false once it is gone.
    virtual bool GetMarkerPosition(const void* marker, Coord3f* out) { return (void)marker, (void)out, false; }
    // Whether the world event is running (an event the context does not
    // hold is not).
    virtual bool IsEventActive(uint32_t eventKey) { return (void)eventKey, false; }
    // The controlled character is restricted by the character restriction
    // (false without one).
    virtual bool IsRestricted(uint32_t restriction) { return (void)restriction, false; }
    // A task's objective progress (0 to 1); false: no objective.
    virtual bool GetTaskProgress(uint32_t taskId, float* out) { return (void)taskId, (void)out, false; }
    virtual void GetResourceNodes(TArray<const void*>* out) { (void)out; }
    virtual bool GetResourceNode(const void* node, WmmResourceNodeInfo* out) { return (void)node, (void)out, false; }
    virtual void GetShrines(TArray<const void*>* out) { (void)out; }
    virtual bool GetShrine(const void* shrine, WmmShrineInfo* out) { return (void)shrine, (void)out, false; }
    virtual WmmShrineMapInfo GetCurrentMapInfo() { return {}; }
    virtual WmmShrineMode GetShrineMode() { return {}; }
    virtual void GetTrackedPlayers(TArray<const void*>* out) { (void)out; }
    // False once the player object is gone.
    virtual bool GetTrackedPlayer(const void* player, WmmTrackedPlayerInfo* out) {
        return (void)player, (void)out, false;
    }
    // The tracked player's name as its portal user gives it (null: gone);
    // valid until the next call into the game.
    virtual const char16_t* GetTrackedPlayerName(const void* player) { return (void)player, nullptr; }
    // Starts (on) or stops forwarding the contexts' notifications to the model.
    virtual void Listen(WmmContext* model, bool on) = 0;

protected:
    ~IWmmGame() = default;
};
