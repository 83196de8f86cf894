#pragma once
// The waypoint travel confirmation: dialog 87 (slot 107), opened with a
// point-of-interest definition when the player picks a waypoint. It names
// the destination, warns for some pairs of current and destination map,
// shows the travel's coin cost, lets the player choose whose guild hall to
// enter when the destination is a guild-hall map, and sends the travel
// (request 133, or 134 with the chosen guild). Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"

constexpr uint32_t DLG_WAYPOINT_SLOT = 107;
constexpr uint32_t DLG_WAYPOINT_DIALOG = 87;

enum DlgWaypointChild : uint32_t {
    DLG_WAYPOINT_CHILD_CANCEL = 0,
    DLG_WAYPOINT_CHILD_TRAVEL = 1,
    DLG_WAYPOINT_CHILD_COST_TEXT = 2,
    DLG_WAYPOINT_CHILD_COST = 3,
    DLG_WAYPOINT_CHILD_WARNING = 4,
    DLG_WAYPOINT_CHILD_NO_HALL = 5,
    DLG_WAYPOINT_CHILD_HALLS = 6,
};

constexpr uint32_t DLG_WAYPOINT_TEXT_CANCEL = 46706, DLG_WAYPOINT_TEXT_TRAVEL = 47298;
constexpr uint32_t DLG_WAYPOINT_TEXT_NO_HALL = 592578;
// The warnings: leaving a map of flag bit 0, leaving an instance.
constexpr uint32_t DLG_WAYPOINT_TEXT_WARN_FLAG_0 = 82281, DLG_WAYPOINT_TEXT_WARN_INSTANCE = 184438;
// The cost line: with a cost (alive, downed or defeated), without one.
constexpr uint32_t DLG_WAYPOINT_TEXT_COST = 47927, DLG_WAYPOINT_TEXT_COST_REVIVE = 46284;
constexpr uint32_t DLG_WAYPOINT_TEXT_FREE = 47466, DLG_WAYPOINT_TEXT_FREE_REVIVE = 224343;
// The one hall there is to enter: "<destination> (<guild>)".
constexpr uint32_t DLG_WAYPOINT_TEXT_HALL_TARGET = 629736;
constexpr uint32_t DLG_WAYPOINT_MAP_FLAG_0 = 0x1, DLG_WAYPOINT_MAP_FLAG_HALL = 0x800000;
constexpr uint32_t DLG_WAYPOINT_MAP_TYPE_INSTANCE = 4;
constexpr uint32_t DLG_WAYPOINT_WARNING_COLOR = 0xFFFF0000, DLG_WAYPOINT_NO_HALL_COLOR = 0xFFC80000;

// A guild hall the player may enter: the guild's id and its coded name.
struct DlgWaypointGuild {
    Guid id;
    const char16_t* name;  // coded
};

// What the dialog reads of the game; the defaults read the mission
// context, the point-of-interest context, the guild context and the
// controlled character. Tests install their own.
// What the dialog reads of a map definition (def null: no map) and of a
// point-of-interest definition.
struct DlgWaypointMap {
    const void* def = nullptr;
    uint32_t id = 0, type = 0, flags = 0;
};
struct DlgWaypointPoint {
    uint32_t id = 0;
    DlgWaypointMap map;
    // The point's coded name.
    TextCoded name;
};

struct DlgWaypointSources {
    void (*point)(const void* poiDef, DlgWaypointPoint* out) = nullptr;
    void (*currentMap)(DlgWaypointMap* out) = nullptr;
    bool (*alive)() = nullptr;
    uint32_t (*travelCost)(uint32_t poiId, bool revive) = nullptr;
    uint64_t (*coins)() = nullptr;
    // The player's guilds whose hall the map is (cursor from 0; false past
    // the last), and the represented guild (false for none).
    bool (*nextGuildForMap)(uint32_t mapId, uint32_t* cursor, DlgWaypointGuild* out) = nullptr;
    bool (*representedGuild)(Guid* out) = nullptr;
    // The travel: plain (request 133) or into a guild's hall (134).
    bool (*travel)(uint32_t poiId) = nullptr;
    bool (*travelToHall)(uint32_t poiId, const Guid& guild) = nullptr;
};
void DlgWaypointSetSources(const DlgWaypointSources& sources);

void DlgWaypointConfirmationProc(const FrameMsgHeader* hdr, void* in, void* out);
// The scene dialog manager's page operation 1: the point (once).
uint64_t DlgWaypointConfirmationPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b);
void DlgWaypointConfirmationSetPoi(uint32_t pageFrame, const void* poiDef);
// The drop list's chosen value, -1 without drop list or choice.
int32_t DlgWaypointConfirmationGetSelection(uint32_t pageFrame);
