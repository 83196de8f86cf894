#pragma once
// The instance travel button: a 32 x 32 icon button of the gameplay scene
// (its child 19, at the right of the bottom band) that takes the player out
// of an instance, an activity or a map of another game mode back to the
// last public map. It shows only where there is something to leave (an
// activity map, a map of another mode, a map with flag 11), asks first
// where leaving costs something, and follows the instance's countdown out
// of it (message 799): its tooltip counts the time left down once a
// second, and confirming leaves at once (305).
//
// Clicked:
// - on a map with flag 11: a custom instance (state non-zero) travels at
//   once; otherwise a prompt (child 4) names the map it returns to, and its
//   Yes returns (227);
// - on a map of another mode: a prompt (child 4), whose Yes leaves the
//   match (301); there the button is enabled only while the PvP game lets
//   the player leave;
// - elsewhere: without a countdown it travels at once (227); with one a
//   message box (child 4) asks, and its Yes leaves now (305) while the
//   countdown still runs.
// Without a map to return to (no last public map and no configured default
// map) the button hides itself and logs once.
//
// Beside it, to its left, a second button shows while the mission context
// holds a travel ready for the player (its travel target): hovered, it
// names the target map and shows how far the travel's preparation got;
// clicked, a prompt (child 5) asks, and its Yes has the prompt manager
// take the travel (295). While the character is held in place it only
// says so in chat.
//
// It follows the instance (its custom state), the mission (the countdown),
// the PvP game and the animation controller; until the session names the
// map it also looks once a second. It fades with the HUD's hidable-frame
// group 3 and publishes its centre as anchor point 35 while shown. Client
// context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

enum : uint32_t {
    DLG_TRAVEL_CHILD_EXIT = 1,
    DLG_TRAVEL_CHILD_SECOND_ATTENTION = 2,
    DLG_TRAVEL_CHILD_SECOND = 3,
    DLG_TRAVEL_CHILD_CONFIRM = 4,
    DLG_TRAVEL_CHILD_SECOND_CONFIRM = 5,
};
// The progress tip's children.
enum : uint32_t {
    DLG_TRAVEL_TIP_CHILD_TARGET = 0,
    DLG_TRAVEL_TIP_CHILD_BAR = 1,
    DLG_TRAVEL_TIP_CHILD_NOTE = 2,
};
constexpr float DLG_TRAVEL_TIP_MIN_WIDTH = 176;
constexpr float DLG_TRAVEL_TIP_BAR_HEIGHT = 10;
constexpr float DLG_TRAVEL_TIP_GAP = 5;
constexpr uint32_t DLG_TRAVEL_TIP_BAR_COLOR = 0xFFEECB4B;
constexpr uint32_t DLG_TRAVEL_TIP_NOTE_COLOR = 0xFFE9D48D;
// The chat line of a held character: the local channel's display kind.
constexpr uint32_t DLG_TRAVEL_CHAT_CHANNEL = 24, DLG_TRAVEL_CHAT_DISPLAY = 8;
constexpr float DLG_TRAVEL_BUTTON_SIZE = 32;
constexpr uint32_t DLG_TRAVEL_ANCHOR_POINT = 35;
constexpr uint32_t DLG_TRAVEL_HIDABLE_GROUP = 3;
constexpr uint32_t DLG_TRAVEL_TINT_CUSTOM = 0xFF3480FF;
// Texts: the tooltip's three lines and the countdown, the prompts' and the
// message box's.
enum : uint32_t {
    DLG_TRAVEL_TEXT_TIP = 46795,
    DLG_TRAVEL_TEXT_TIP_CUSTOM = 216749,
    DLG_TRAVEL_TEXT_TIP_OTHER_MODE = 260341,
    DLG_TRAVEL_TEXT_TIP_COUNTDOWN = 303047,
    DLG_TRAVEL_TEXT_RETURN_TITLE = 47788,
    DLG_TRAVEL_TEXT_RETURN_MESSAGE = 313666,
    DLG_TRAVEL_TEXT_LEAVE_NOW = 302891,
    DLG_TRAVEL_TEXT_MODE_TITLE = 260340,
    DLG_TRAVEL_TEXT_MODE_MESSAGE = 123527,
    DLG_TRAVEL_TEXT_YES = 48707,
    DLG_TRAVEL_TEXT_NO = 49022,
    DLG_TRAVEL_TEXT_TRAVEL_TITLE = 512320,
    DLG_TRAVEL_TEXT_TRAVEL_MESSAGE = 439143,
    DLG_TRAVEL_TEXT_TRAVEL_YES = 47921,
    DLG_TRAVEL_TEXT_TRAVEL_NO = 49370,
    DLG_TRAVEL_TEXT_TRAVEL_LOCKED = 46395,
    DLG_TRAVEL_TEXT_TIP_TARGET = 472268,
    DLG_TRAVEL_TEXT_TIP_NOTE = 417164,
};

// What the button reads and asks; empty entries read the mission, instance
// and animation contexts and send through them. Tests install their own.
struct DlgTravelSources {
    bool (*activityMap)() = nullptr;
    bool (*otherModeMap)() = nullptr;     // a mode other than default, activity and PvP
    bool (*nonDefaultMode)() = nullptr;   // any mode but the default one
    bool (*flag11Map)() = nullptr;
    uint32_t (*customInstanceState)() = nullptr;
    bool (*hasDeadline)() = nullptr;
    uint32_t (*deadline)() = nullptr;     // seconds since 2001 (UTC)
    uint32_t (*now)() = nullptr;          // seconds since 2001 (UTC)
    // The name text of the map a player returns to; 0 when there is none.
    uint32_t (*returnMapName)() = nullptr;
    bool (*returnToLastMap)() = nullptr;  // 227
    bool (*leaveNow)() = nullptr;         // 305
    bool (*canLeaveMatch)() = nullptr;    // whether the PvP game lets the player go
    bool (*leaveMatch)() = nullptr;       // 301
    bool (*mapKnown)() = nullptr;         // whether the session named the map
};
void DlgInstanceTravelSetSources(const DlgTravelSources& sources);
// Told what the button does: "shows", "hides", "asks" (a prompt or the
// countdown's box), "returns" (227), "leaves now" (305); null: nobody.
void DlgInstanceTravelSetReport(void (*report)(const char* what));

// Whether the button has something to leave on the current map.
bool DlgInstanceTravelIsWanted();
// The tooltip's coded text at this moment (the countdown while one runs).
void DlgInstanceTravelTipText(TArray<char16_t>* out);

// Create param: none.
void DlgInstanceTravelButtonProc(const FrameMsgHeader* hdr, void* in, void* out);
// The exit button's tooltip content: one text, renewed once a second.
void DlgInstanceTravelTipProc(const FrameMsgHeader* hdr, void* in, void* out);
// The second button's tooltip content: the target map's name, the
// preparation's bar (following the mission context) and a note. Create
// param: a DlgTravelProgressParam*, or null for the mission context's
// travel as it stands.
struct DlgTravelProgressParam {
    uint32_t targetMapId;
    float progress;
};
void DlgTravelProgressTipProc(const FrameMsgHeader* hdr, void* in, void* out);
