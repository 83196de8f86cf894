#pragma once
// The view's slots for the game contexts. The game layer advances once per
// tick in one fixed order, each step inside a named performance task, so
// that a context may rely on every context before it having advanced in the
// same frame; that order is the table below. Each context fills its slots
// (its advance steps and its lifecycle operation) when it starts; a step
// whose slot is empty is skipped, but its task still opens and closes, so
// that the profile reads the same in every build.
//
// The view's own steps (the map loader, the hardware check, the frame's
// preparation and drawing, the movement mark and the listeners) are slots
// the view fills itself.

#include <cstdint>

namespace View {

// What a step is handed, resolved by the view from the frame's times.
enum ViewStepArg : uint8_t {
    ARG_NONE,
    ARG_ELAPSED_MS,      // ms: the tick's elapsed milliseconds
    ARG_SCALED_MS,       // ms: elapsed × time scale, rounded
    ARG_REAL_SECONDS,    // a: elapsed / 1000
    ARG_SCALED_SECONDS,  // a: real seconds × time scale
    ARG_SECONDS,         // a: the smoothed, scaled frame time
    ARG_SECONDS_UNSCALED,  // a: seconds, b: unscaled seconds
    ARG_FRAME_UPDATE,    // a: seconds, b: unscaled seconds, c: real seconds
    ARG_MODEL,           // ms: 8, a: real seconds, b: seconds
    ARG_MASK,            // ms: the world-state mask of the step
};

struct ViewStepArgs {
    uint32_t ms;
    float a;
    float b;
    float c;
};

// How a step's task is placed.
enum ViewStepTask : uint8_t {
    TASK_OWN,        // opens and closes its own task
    TASK_NONE,       // runs without a task
    TASK_CONTINUE,   // runs inside the task of the step before it
    TASK_OPEN_ONLY,  // opens a task that a later TASK_CLOSE_ONLY step closes (no slot)
    TASK_CLOSE_ONLY,
};

enum ViewStep : uint32_t {
    STEP_RECORDER,
    STEP_PRELOAD_KICK,
    STEP_ADVANCE_OPEN,
    STEP_MAP_LOADER,
    STEP_STRESS,
    STEP_TEXT,
    STEP_RULES,
    STEP_CHARACTER,
    STEP_GADGET,
    STEP_PORTAL,
    STEP_DEVICE,
    STEP_ALERT,
    STEP_SEQUENCE,
    STEP_AUDIO,
    STEP_DIALOG,
    STEP_MAP_PORTAL_LOADER,
    STEP_CINEMA,
    STEP_CINEMATIC_CLIENT,
    STEP_MODEL,
    STEP_EMBLEM,
    STEP_DEBUG,
    STEP_HINTS,
    STEP_PVP,
    STEP_PVP_EXTERNAL,
    STEP_SEASONS,
    STEP_VOTE,
    STEP_WVW,
    // From here to STEP_INPUT_BINDING only in frames with time in them.
    STEP_MOVEMENT,
    STEP_MISSILE,
    STEP_LFG,
    STEP_COLLIDE,
    STEP_WORLD_STATE_PLAYER,
    STEP_DYNAMIC_PROP,
    STEP_AGENT_SELECT,
    STEP_AGENT_VIEW,
    STEP_CLOUD,
    STEP_EFFECT,
    STEP_MARKER,
    STEP_MAP_LAYOUT,
    STEP_WORLD_MAP_MODEL,
    STEP_WORLD_VIEW,
    STEP_AUDIO_MUMBLE,
    STEP_WORLD_STATE_CAMERA,
    STEP_INSTANCE,
    STEP_MAP_LAYER,
    STEP_AGENT_SELECT_LATE,
    STEP_MOVEMENT_MARK,
    STEP_UI,
    STEP_FRAME_UPDATE,
    STEP_INPUT_BINDING,
    STEP_TEXT_PURGE,
    STEP_NET_FLUSH,
    STEP_ADVANCE_CLOSE,
    STEP_WORLD_STATE_COUNTERS,
    STEP_ACCESS_PREPARE,
    STEP_RENDER_PREPARE,
    STEP_TEXTURE,
    STEP_COMPOSITE,
    STEP_QUALITY_ASSURANCE,
    STEP_WEB_BROWSER,
    STEP_ACCESS_DRAW,
    STEP_AGENT_RENDER,
    STEP_RENDER_DRAW,
    STEP_ADAPTER_REFRESH,
    STEP_SLOT_55,
    STEP_HARDWARE_LIGHTING,
    STEP_RESOURCE_CACHE,
    STEP_NOTIFY,
    VIEW_STEPS,
};

struct ViewStepDef {
    const char* marker;  // the performance task's name; null without a task
    ViewStepTask task;
    ViewStepArg arg;
    bool timed;     // skipped in frames whose smoothed time is not above zero
    bool viewOwn;   // filled by the view itself
    uint32_t mask;  // ARG_MASK: the world-state groups the step fills
};

// The advance order (the task "ViewAdvaneMapLayout" is spelled so in every
// profile the team has compared against; it stays).
inline constexpr ViewStepDef VIEW_STEP_TABLE[VIEW_STEPS] = {
    {nullptr, TASK_NONE, ARG_ELAPSED_MS, false, false, 0},                       // STEP_RECORDER
    {nullptr, TASK_NONE, ARG_NONE, false, true, 0},                              // STEP_PRELOAD_KICK
    {"ViewAdvance", TASK_OPEN_ONLY, ARG_NONE, false, true, 0},                   // STEP_ADVANCE_OPEN
    {nullptr, TASK_NONE, ARG_ELAPSED_MS, false, true, 0},                        // STEP_MAP_LOADER
    {"ViewAdvanceStress", TASK_OWN, ARG_NONE, false, true, 0},                   // STEP_STRESS
    {"ViewAdvanceText", TASK_OWN, ARG_ELAPSED_MS, false, false, 0},              // STEP_TEXT
    {"ViewAdvanceRd", TASK_OWN, ARG_NONE, false, false, 0},                      // STEP_RULES
    {"ViewAdvanceCharacter", TASK_OWN, ARG_ELAPSED_MS, false, false, 0},         // STEP_CHARACTER
    {"ViewAdvanceGadget", TASK_OWN, ARG_ELAPSED_MS, false, false, 0},            // STEP_GADGET
    {"ViewAdvancePortal", TASK_OWN, ARG_REAL_SECONDS, false, false, 0},          // STEP_PORTAL
    {"ViewAdvanceDevice", TASK_OWN, ARG_ELAPSED_MS, false, false, 0},            // STEP_DEVICE
    {"ViewAdvanceAlert", TASK_OWN, ARG_SCALED_SECONDS, false, false, 0},         // STEP_ALERT
    {"ViewAdvanceSequence", TASK_OWN, ARG_ELAPSED_MS, false, false, 0},          // STEP_SEQUENCE
    {"ViewAdvanceAudio", TASK_OWN, ARG_REAL_SECONDS, false, false, 0},           // STEP_AUDIO
    {"ViewAdvanceDialog", TASK_OWN, ARG_REAL_SECONDS, false, false, 0},          // STEP_DIALOG
    {"ViewAdvanceMapPortalLoader", TASK_OWN, ARG_REAL_SECONDS, false, false, 0}, // STEP_MAP_PORTAL_LOADER
    {"ViewAdvanceCinema", TASK_OWN, ARG_SECONDS, false, false, 0},               // STEP_CINEMA
    {nullptr, TASK_CONTINUE, ARG_SECONDS, false, false, 0},                      // STEP_CINEMATIC_CLIENT
    {"ViewAdvanceModel", TASK_OWN, ARG_MODEL, false, false, 0},                  // STEP_MODEL
    {"ViewAdvanceEmblem", TASK_OWN, ARG_ELAPSED_MS, false, false, 0},            // STEP_EMBLEM
    {"ViewAdvanceDebug", TASK_OWN, ARG_ELAPSED_MS, false, false, 0},             // STEP_DEBUG
    {"ViewAdvanceHints", TASK_OWN, ARG_SCALED_SECONDS, false, false, 0},         // STEP_HINTS
    {"ViewAdvancePvp", TASK_OWN, ARG_SCALED_MS, false, false, 0},                // STEP_PVP
    {"ViewAdvancePvpExternal", TASK_OWN, ARG_ELAPSED_MS, false, false, 0},       // STEP_PVP_EXTERNAL
    {"ViewAdvanceSeasons", TASK_OWN, ARG_NONE, false, false, 0},                 // STEP_SEASONS
    {"ViewAdvanceVote", TASK_OWN, ARG_NONE, false, false, 0},                    // STEP_VOTE
    {"ViewAdvanceWvw", TASK_OWN, ARG_SCALED_MS, false, false, 0},                // STEP_WVW
    {"ViewAdvanceMovement", TASK_OWN, ARG_SECONDS, true, false, 0},              // STEP_MOVEMENT
    {"ViewAdvanceMissile", TASK_OWN, ARG_SECONDS, true, false, 0},               // STEP_MISSILE
    {"LookingForGroup", TASK_OWN, ARG_SECONDS, true, false, 0},                  // STEP_LFG
    {"ViewAdvanceCollide", TASK_OWN, ARG_SECONDS, true, false, 0},               // STEP_COLLIDE
    {nullptr, TASK_NONE, ARG_MASK, true, false, 0x1C000000},                     // STEP_WORLD_STATE_PLAYER
    {"ViewAdvanceDynamicProp", TASK_OWN, ARG_SECONDS, true, false, 0},           // STEP_DYNAMIC_PROP
    {"ViewAdvanceAgentSelect", TASK_OWN, ARG_SECONDS, true, false, 0},           // STEP_AGENT_SELECT
    {"ViewAdvanceAgentView", TASK_OWN, ARG_SECONDS, true, false, 0},             // STEP_AGENT_VIEW
    {nullptr, TASK_NONE, ARG_NONE, true, false, 0},                              // STEP_CLOUD
    {"ViewAdvanceEffect", TASK_OWN, ARG_SECONDS, true, false, 0},                // STEP_EFFECT
    {"ViewAdvanceMarker", TASK_OWN, ARG_SECONDS, true, false, 0},                // STEP_MARKER
    {"ViewAdvaneMapLayout", TASK_OWN, ARG_SECONDS, true, false, 0},              // STEP_MAP_LAYOUT
    {"ViewAdvanceWorldMapModel", TASK_OWN, ARG_SECONDS, true, false, 0},         // STEP_WORLD_MAP_MODEL
    {"ViewAdvanceWorldView", TASK_OWN, ARG_SECONDS_UNSCALED, true, false, 0},    // STEP_WORLD_VIEW
    {"ViewAdvanceAudioMumble", TASK_OWN, ARG_NONE, true, false, 0},              // STEP_AUDIO_MUMBLE
    {nullptr, TASK_NONE, ARG_MASK, true, false, 0x00000003},                     // STEP_WORLD_STATE_CAMERA
    {"ViewAdvanceInstance", TASK_OWN, ARG_SECONDS, true, false, 0},              // STEP_INSTANCE
    {"ViewAdvanceMapLayerContext", TASK_OWN, ARG_SECONDS, true, false, 0},       // STEP_MAP_LAYER
    {nullptr, TASK_NONE, ARG_SECONDS, true, false, 0},                           // STEP_AGENT_SELECT_LATE
    {nullptr, TASK_NONE, ARG_NONE, true, true, 0},                               // STEP_MOVEMENT_MARK
    {"ViewAdvanceUi", TASK_OWN, ARG_SECONDS_UNSCALED, true, false, 0},           // STEP_UI
    {nullptr, TASK_CONTINUE, ARG_FRAME_UPDATE, true, false, 0},                  // STEP_FRAME_UPDATE
    {"InputBinding", TASK_OWN, ARG_ELAPSED_MS, true, false, 0},                  // STEP_INPUT_BINDING
    {nullptr, TASK_NONE, ARG_NONE, false, false, 0},                             // STEP_TEXT_PURGE
    {nullptr, TASK_NONE, ARG_NONE, false, false, 0},                             // STEP_NET_FLUSH
    {nullptr, TASK_CLOSE_ONLY, ARG_NONE, false, true, 0},                        // STEP_ADVANCE_CLOSE
    {nullptr, TASK_NONE, ARG_MASK, false, false, 0x0001FFFC},                    // STEP_WORLD_STATE_COUNTERS
    {nullptr, TASK_NONE, ARG_NONE, false, false, 0},                             // STEP_ACCESS_PREPARE
    {nullptr, TASK_NONE, ARG_SECONDS, false, true, 0},                           // STEP_RENDER_PREPARE
    {"ViewAdvanceTexture", TASK_OWN, ARG_NONE, false, false, 0},                 // STEP_TEXTURE
    {"ViewAdvanceComposite", TASK_OWN, ARG_REAL_SECONDS, false, false, 0},       // STEP_COMPOSITE
    {"ViewAdvanceQualityAssurance", TASK_OWN, ARG_ELAPSED_MS, false, false, 0},  // STEP_QUALITY_ASSURANCE
    {"ViewAdvanceWebBrowser", TASK_OWN, ARG_NONE, false, false, 0},              // STEP_WEB_BROWSER
    {nullptr, TASK_NONE, ARG_NONE, false, false, 0},                             // STEP_ACCESS_DRAW
    {"ViewAdvanceAgentRender", TASK_OWN, ARG_SECONDS, false, false, 0},          // STEP_AGENT_RENDER
    {nullptr, TASK_NONE, ARG_NONE, false, true, 0},                              // STEP_RENDER_DRAW
    {nullptr, TASK_NONE, ARG_NONE, false, false, 0},                             // STEP_ADAPTER_REFRESH
    {nullptr, TASK_NONE, ARG_ELAPSED_MS, false, false, 0},                       // STEP_SLOT_55
    {nullptr, TASK_NONE, ARG_SECONDS, false, false, 0},                          // STEP_HARDWARE_LIGHTING
    {nullptr, TASK_NONE, ARG_ELAPSED_MS, false, false, 0},                       // STEP_RESOURCE_CACHE
    {nullptr, TASK_NONE, ARG_NONE, false, true, 0},                              // STEP_NOTIFY
};

using ViewStepFn = void (*)(void* self, const ViewStepArgs& args);

struct ViewStepSlot {
    ViewStepFn fn;
    void* self;
};

// The game contexts the view starts, tells and stops.
enum ViewContextId : uint32_t {
    CTX_PREFS,
    CTX_AUDIO_GAME,
    CTX_LANGUAGE,
    CTX_LOGIN,
    CTX_ASSET_ENCRYPTION,
    CTX_CHAR,
    CTX_INPUT_BINDING,
    CTX_DEBUG_INFO,
    CTX_DEVELOPMENT,
    CTX_LFG,
    CTX_COMMERCE,
    CTX_PVP_EXTERNAL,
    CTX_SLOT_65,
    CTX_CHAT,
    CTX_SQUAD,
    CTX_GRAPHICS_SETTINGS,
    CTX_WATER,
    CTX_POST_PROCESS,
    CTX_UI,
    CTX_EFFECT,
    CTX_MODEL,
    CTX_DEVICE,
    CTX_COMPOSITE,
    CTX_AGENT_VIEW,
    CTX_EMOTE,
    CTX_AGENT_SELECTION,
    CTX_FONT,
    CTX_MAP_PORTAL_LOADER,
    CTX_MISSILE,
    CTX_CINEMA,
    CTX_MISSION,
    CTX_ALERT,
    CTX_QUALITY_ASSURANCE,
    CTX_SLOT_55,
    CTX_HARDWARE_LIGHTING,
    CTX_PORTAL,
    CTX_GUILD,
    CTX_LOOT,
    CTX_WVW,
    CTX_MAP_LAYOUT,
    CTX_MARKER,
    CTX_TOURNAMENT,
    CTX_PVP_VARA,
    CTX_LB,
    CTX_TAG,
    CTX_VOTE,
    CTX_AGENT_WORLD,
    CTX_ACCOUNT,
    CTX_COMBAT,
    CTX_EMBLEM,
    CTX_SLOT_34,
    CTX_EVENT,
    CTX_GADGET,
    CTX_INSTANCE,
    CTX_ITEM,
    CTX_OBJECTIVE,
    CTX_CONVERSATION,
    CTX_SCENE,
    CTX_VENDOR,
    CTX_SLOT_82,
    CTX_CHAR_CREATE,
    CTX_POI,
    CTX_SLOT_72,
    CTX_SECTOR,
    CTX_MOVEMENT,
    CTX_PRELOAD,
    CTX_CINEMATIC,
    CTX_MAIL,
    CTX_FONT_CACHE,
    CTX_WORLD_MAP_MODEL,
    CTX_SPECIAL_EVENT,
    CTX_MAP_LAYER,
    CTX_DYNAMIC_PROP,
    CTX_CLAIMABLE_GUILD,
    CTX_DIALOG,
    CTX_ANIMATION,
    CTX_QUEST,
    CTX_AUDIO_ENGINE,
    CTX_MODEL_DEBUG,
    CTX_FILE_NAMES,
    VIEW_CONTEXTS,
};

// What the view asks of a context.
enum ViewLifecycle : uint32_t {
    LIFE_START,           // Initialize
    LIFE_STOP,            // Shutdown
    LIFE_CONTENT_LOADED,  // the common content is loaded
    LIFE_GAME_JOINED,     // the game connection is up
    LIFE_GAME_CLEANUP,    // the game connection went: first round
    LIFE_GAME_LEFT,       // the game connection went: every game context
    LIFE_ENTER_GAME,      // the map is loaded and the player enters the world
    LIFE_LOGGED_OUT,      // the account logged out
    LIFE_PRE_STOP,        // the first steps of Shutdown (audio engine, lights)
    LIFE_GAMEPLAY_ON,     // the view entered gameplay (movement, agent selection)
    LIFE_GAMEPLAY_OFF,    // the view left gameplay, or entered another view
    LIFE_CREATE_BEGIN,    // the view entered the character-creation screens
    LIFE_CREATE_END,      // the view left them
    LIFE_CINEMATIC_END,   // a cinematic ended and gameplay resumed
    LIFE_MAP_INFO,        // the server's map information arrived
    VIEW_LIFECYCLES,
};

using ViewLifecycleFn = void (*)(void* self, ViewLifecycle op);

struct ViewContextSlot {
    ViewLifecycleFn fn;
    void* self;
};

// Fills or empties (fn null) a step's slot; the view's own steps are the
// view's (an assertion).
void ViewSetStepSlot(ViewStep step, ViewStepFn fn, void* self);
const ViewStepSlot& ViewGetStepSlot(ViewStep step);
void ViewSetContextSlot(ViewContextId id, ViewLifecycleFn fn, void* self);
const ViewContextSlot& ViewGetContextSlot(ViewContextId id);
// Empties every slot a context filled (the view's own stay).
void ViewClearSlots();

// Where the step tasks go: the graphics layer's performance tasks unless a
// profiler of its own is installed (null restores them).
struct ViewTaskHooks {
    bool (*begin)(const char* name);
    void (*end)();
};
void ViewSetTaskHooks(const ViewTaskHooks* hooks);
// Lets the hardware check run again (a new process would).
void ViewResetHardwareCheck();

}  // namespace View
