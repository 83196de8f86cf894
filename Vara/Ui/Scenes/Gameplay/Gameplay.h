#pragma once
// The gameplay scene: the frame that shows the game while it is played. It
// creates the HUD panels as its children, owns the gameplay parts and routes
// frame messages, timers, notifications, keys, bindings and the mouse to
// them in a fixed order, follows the controlled character and the windows
// the server opens, and runs the action camera. Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Vara/Ui/Scenes/Gameplay/GameplayGame.h"
#include "Vara/Ui/Scenes/Gameplay/GpPart.h"

// The scene's own children by code.
enum GameplayChild : uint32_t {
    GP_CHILD_TRAY_BANNER = 0,
    GP_CHILD_TRAY_FEEDBACK = 1,
    GP_CHILD_INVENTORY_ANNOUNCEMENT = 2,
    GP_CHILD_TRAY_ANNOUNCEMENT = 3,
    GP_CHILD_RECURRING = 4,
    GP_CHILD_REWARD_PROGRESS_TRAY = 5,
    GP_CHILD_REWARD_SELECT_TRAY = 6,
    GP_CHILD_TRAY_UPDATE = 7,
    GP_CHILD_EXTERNAL = 8,
    GP_CHILD_INTERACT = 9,
    GP_CHILD_CHAT = 10,
    GP_CHILD_COMPASS = 11,
    GP_CHILD_CONVERSATION = 12,
    GP_CHILD_CREDITS = 13,
    GP_CHILD_RETICLE = 14,
    GP_CHILD_EXTERNAL2 = 17,
    GP_CHILD_ERROR = 18,
    GP_CHILD_TRAVEL = 19,
    GP_CHILD_FLOATERS = 20,
    GP_CHILD_SCALED_DUNGEON = 21,
    GP_CHILD_HINTS = 22,
    GP_CHILD_HUD = 23,
    GP_CHILD_HUD2 = 24,
    GP_CHILD_ADVENTURE = 25,
    GP_CHILD_MAP_INFO = 26,
    GP_CHILD_MAP_INFO_ANCHOR = 27,
    GP_CHILD_TIMED_NOTICE = 29,
    GP_CHILD_MAIL_NOTICE = 30,
    GP_CHILD_OBJECTIVES = 32,
    GP_CHILD_PARTY = 33,
    GP_CHILD_TEAM1 = 34,
    GP_CHILD_TEAM2 = 35,
    GP_CHILD_WORLD_PROGRESS = 36,
    GP_CHILD_WRAPPER_NOTICE = 37,
    GP_CHILD_REWARD = 40,
    GP_CHILD_SKILL_PROGRESS = 41,
    GP_CHILD_SURVEY = 42,
    GP_CHILD_NAMES = 43,
    GP_CHILD_WINDOW_BUTTONS = 45,
    GP_CHILD_WORLD_MAP = 46,
    // Panel registry only: the scaled-dungeon dialog of a season (child 21
    // without an instance level) and the HUD clock that replaces child 23
    // in the marked region.
    GP_PANEL_SCALED_DUNGEON_SEASON = 47,
    GP_PANEL_HUD_CLOCK = 48,
    GP_PANELS = 49,
};

constexpr uint32_t GP_SCENE_TIMER = 110002;
// The timed notice's end; past every part's range.
constexpr uint32_t GP_NOTICE_TIMER = 110003;

// Scene flags.
enum GameplayFlag : uint32_t {
    GP_FLAG_CONSTRUCTED = 0x1,
    GP_FLAG_GAME_MASTER = 0x2,
    GP_FLAG_MAIL_REGISTERED = 0x4,
    GP_FLAG_NOTIFICATIONS_REGISTERED = 0x8,
    GP_FLAG_CHAT_OPEN = 0x10,
    GP_FLAG_ACTION_CAMERA_OFF = 0x20,
    GP_FLAG_HOLD_SUPPRESS = 0x40,
    GP_FLAG_HOLD_FORCE = 0x80,
    GP_FLAG_CAPTURE_LOST = 0x100,
    GP_FLAG_ACTION_ALLOWED = 0x200,
    GP_FLAG_ACTION_ACTIVE = 0x400,
    GP_FLAG_SUSPENDED_WAS_OFF = 0x800,
    GP_FLAG_SUSPENDED = 0x1000,
    GP_FLAG_LEFT_HELD = 0x2000,
    GP_FLAG_RIGHT_HELD = 0x4000,
    GP_FLAG_PRIMARY_HELD = 0x8000,
};

// Extended messages the scene frame is subscribed to.
constexpr uint32_t GP_MSG_CONVERSATION_NAMES = 0x10000019;  // in: uint32_t flag
constexpr uint32_t GP_MSG_WORLD_MAP = 0x1000001B;           // in: const uint32_t* open flag

// What the game contexts report to the scene. The game calls
// GameplaySceneEvent while a scene exists; without one it does nothing.
enum GameplayEventKind : uint32_t {
    GP_EVENT_CHARACTER_CHANGED,  // the controlled character changed (a: the previous one)
    GP_EVENT_PLAYER_GOING,       // the controlled player goes away
    GP_EVENT_OPEN_WINDOW,        // a: window type, b: agent, data: GpCraftData or null
    GP_EVENT_CLOSE_WINDOW,       // a: window type
    GP_EVENT_BANK_SESSION,       // a: bank kind
    GP_EVENT_MAIL_NOTICE,
    GP_EVENT_COUNTDOWN,          // a: show flag, b: milliseconds, c: two values (low, high)
    GP_EVENT_TIMED_NOTICE,       // a: seconds
    GP_EVENT_SKILL_ACTIVATED,    // a: skill slot
    GP_EVENT_BINDING,            // a: action id, b: 1 pressed, 0 released
    GP_EVENT_VIEW_SUSPEND,       // a: 1 suspend, 0 resume
    GP_EVENT_DIALOG,             // a: dialog id, b: 1 opened, 0 closed
    GP_EVENT_PAD_BUTTON,         // a: input-binding id, b: 1 down, 0 up
    GP_EVENT_PARTS,              // data: the GpNotification every part gets
    GP_EVENT_UI_FLAG,            // a: UI flag, b: value
    GP_EVENT_DIALOG25_REQUEST,
    GP_EVENT_CREDITS,            // a: credits value
    GP_EVENT_ADVENTURE_STARTED,  // a: the prompt's mode
    GP_EVENT_LEADERBOARD_PROMPT,  // a: flag
    GP_EVENT_OPTIONS_OFF,        // the character's options-off notice
    GP_EVENT_OPTION10,           // a: flag
    GP_EVENT_PLAYER_OPTIONS,     // the controlled player's options changed
    GP_EVENT_HUD_ANIMATION,      // the UI animation controller moved
    GP_EVENT_SCALED_DUNGEON,     // the account's features or the season changed
    GP_EVENT_EFFECT_AMOUNT,      // a: amount
    GP_EVENT_PINGS,              // a: count, b: owner, c: 1 a single ping, data: the GpPing array
    GP_EVENT_PINGS_CLEARED,
    GP_EVENT_DIALOG50_STATE,     // a: flag
    GP_EVENT_OPTION1,            // the character's option-1 notice
    GP_EVENT_OPTION3,            // the character's option-3 notice
    GP_EVENT_CHARACTER_STATE,    // the character's state changed (the parcel cinematic may play)
    GP_EVENT_INVENTORY_FLAG,     // a: flag
    GP_EVENT_MAIL_CLOSING,       // the mail context goes
    GP_EVENT_PARCEL,             // a: the parcel's flag byte
    GP_EVENT_MAIL_CHANGED,       // a: value
    GP_EVENT_REDIRECT_ERROR,     // a: error
    GP_EVENT_ERROR,              // data: the error record, b: its bytes
    GP_EVENT_KINDS,
};

// Manual data of a crafting session.
struct GpCraftData {
    uint32_t type;    // discipline, below 9
    uint32_t rating;
};
constexpr uint32_t GP_CRAFTING_DISCIPLINES = 9;

struct GameplayEvent {
    uint32_t kind = 0;
    uint64_t a = 0, b = 0, c = 0;
    const void* data = nullptr;
};

// The reticle's arts: neutral, over a character, a target under it.
enum GpReticleState : uint32_t {
    GP_RETICLE_NEUTRAL,
    GP_RETICLE_HOVER,
    GP_RETICLE_TARGET,
    GP_RETICLE_STATES,
};
// The art of a state (an art file id and its size; the interface's art
// data). The reticle shows it when its panel is a simple image.
void GameplaySetReticleArt(GpReticleState state, uint32_t fileId, Coord2f size);
// The wrapper notice's art (child 37, only under the Mac wrapper).
void GameplaySetWrapperNoticeArt(uint32_t fileId, Coord2f size);

// The team frames' message with their PvP team (in: const uint64_t*).
constexpr uint32_t GP_MSG_PARTY_SET_TEAM = FRAME_MSG_EX;

// The edges' tiles: 512 x 16 units of the edge material, 16 wide.
constexpr float GP_EDGE_TILE_LENGTH = 512, GP_EDGE_WIDTH = 16;
// The content layer the edges draw in.
constexpr uint32_t GP_EDGE_LAYER = 0;

void GameplaySceneProc(const FrameMsgHeader* hdr, void* in, void* out);
void GameplaySceneEvent(const GameplayEvent& event);

// ---- inspection, for tests and the scene's dumps ----
// The live scene's frame, flags and followed character (0 without a scene).
uint32_t GameplaySceneFrame();
uint32_t GameplaySceneFlags();
uint64_t GameplaySceneCharacter();
uint64_t GameplayScenePlayer();
// The reticle's state and angle (radians).
uint32_t GameplaySceneReticleState();
float GameplaySceneReticleAngle();
// The live scene's part in a slot, or null.
GpPart* GameplaySceneGetPart(GpPartSlot slot);
// The process-wide copies of the kept action-camera bits (0x20, 0x800,
// 0x1000); the first scene starts with the action camera off.
uint32_t GameplayKeptFlags();
void GameplayResetKeptFlags();
