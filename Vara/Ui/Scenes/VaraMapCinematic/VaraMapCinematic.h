#pragma once
// The map cinematic scene (view 14): a guided tour over the world map. It
// fits every object of the cinematic in an overview, visits the objects of
// one group after the other with a marker circle and a dialog beside each,
// shows each group's text (spoken when the group has a voice line) in the
// cinematic dialog at the bottom, and ends back at the overview by closing
// the map. The skip action ends it early unless the cinematic forbids it.
//
// The world map, the cinematic and the speaking character come through the
// host below; tests put fakes there.

#include <cstdint>

#include "Engine/Frame/Frame.h"

// One point of a group: a map position and a text, or for a marker the
// marker's description.
struct GmcObject {
    uint32_t kind;  // GMC_OBJECT_MARKER or another kind
    float x, y;     // map units
    const char16_t* text;
};
constexpr uint32_t GMC_OBJECT_MARKER = 55;

// Cinematic flags.
constexpr uint32_t GMC_FLAG_NO_SKIP = 0x1;
constexpr uint32_t GMC_FLAG_FADE_LAST_CIRCLE = 0x2;

class IGmcCinematic {
public:
    virtual unsigned GetGroupCount() const = 0;
    virtual unsigned GetObjectCount(unsigned group) const = 0;
    virtual GmcObject GetObject(unsigned group, unsigned index) const = 0;
    virtual const char16_t* GetGroupText(unsigned group) const = 0;
    // The group's voice line, 0 for none.
    virtual uint32_t GetGroupVoice(unsigned group) const = 0;
    virtual uint32_t GetFlags() const = 0;
    // No camera moves: the map jumps.
    virtual bool IsInstant() const = 0;
    // The maps whose sectors the tour shows.
    virtual unsigned GetMapCount() const = 0;
    virtual uint32_t GetMapId(unsigned index) const = 0;

protected:
    ~IGmcCinematic() = default;
};

// The world map's renderer manager, as the tour drives it.
class IGmcMapRenderer {
public:
    virtual bool IsAnimating() const = 0;
    // The view: a map point at the map frame's centre and a zoom level.
    virtual void GetView(float* x, float* y, float* zoom) const = 0;
    virtual void SetView(float x, float y, float zoom) = 0;
    virtual void ZoomTo(float zoom, float x, float y) = 0;
    // Moves the view so that the map point lands at the screen point.
    virtual void PanTo(float x, float y, Coord2f screen, uint32_t mode) = 0;
    // The screen point of a map point in the current view (safe-rectangle
    // units, y downward).
    virtual Coord2f Project(float x, float y) const = 0;

protected:
    ~IGmcMapRenderer() = default;
};

// The scene's listener at the map-layout context and the input bindings.
class IGmcSceneNotify {
public:
    // The map-layout context hands a cinematic over (the value goes to the
    // cinematic dialog as its speaker).
    virtual void OnMapCinematic(const IGmcCinematic* cinematic, uint32_t value) = 0;
    virtual void OnAction(uint32_t action) = 0;

protected:
    ~IGmcSceneNotify() = default;
};

// Whether the tour can show the cinematic: it visits every object of every
// group, so it needs a group, and each group an object. The cinematics come
// from the game server: the scene takes no other.
bool GmcCinematicCanTour(const IGmcCinematic& cinematic);

struct GmcHost {
    void (*sceneRegister)(IGmcSceneNotify* notify, bool add);
    void (*releaseCinematic)(const IGmcCinematic* cinematic);
    void (*bindingContext)(uint32_t context, bool active);
    // The key bound to an action, as text (null when unbound).
    const char16_t* (*actionKeyText)(uint32_t action);
    FrameProc worldMapProc;
    IGmcMapRenderer* (*renderer)(uint32_t mapFrameId);
    void (*closeMap)(uint32_t mapFrameId);
    void (*prepareMaps)(const uint32_t* mapIds, unsigned count);
    void (*releaseSectors)();
    void (*playerPosition)(bool* has, float* x, float* y);
    uint32_t (*currentView)();
    void (*setView)(uint32_t view);
    // The safe rectangle, y downward from the scene's top.
    Rect2f (*safeRect)(float width, float height);
    // The character of an agent: its name (null when the context knows none).
    const char16_t* (*speakerName)(uint32_t agentId);
    // Voice lines: play (a handle, 0 when it did not start), still playing,
    // stop; and the game audio's dialogue state.
    uint32_t (*playVoice)(uint32_t voice, uint32_t agentId);
    bool (*voicePlaying)(uint32_t handle);
    void (*stopVoice)(uint32_t handle);
    void (*dialogueState)(bool on);
    // The portrait manager: a portrait of the agent's character (0: none)
    // and its release.
    uint32_t (*makePortrait)(uint32_t agentId, uint32_t width, uint32_t height);
    void (*releasePortrait)(uint32_t handle);
};
void GmcSetHost(const GmcHost& host);
const GmcHost& GmcGetHost();

enum GmcState : uint32_t {
    GMC_STATE_WAITING,
    GMC_STATE_START,
    GMC_STATE_TO_OVERVIEW,
    GMC_STATE_OVERVIEW,
    GMC_STATE_OBJECT,
    GMC_STATE_GROUP_END,
    GMC_STATE_END_OVERVIEW,
    GMC_STATE_END_PAUSE,
    GMC_STATE_DONE,
    GMC_STATES,
};

enum GmcChild : uint32_t {
    GMC_CHILD_MAP = 0,
    GMC_CHILD_OBJECT_A = 1,
    GMC_CHILD_OBJECT_B = 2,
    GMC_CHILD_DIALOG = 3,
    GMC_CHILD_SKIP_HINT = 4,
    GMC_CHILD_CIRCLES = 5,
};
constexpr uint32_t GMC_ACTION_SKIP = 91;
constexpr uint32_t GMC_NOTIFY_GROUP_DONE = 3;

void VaraMapCinematicProc(const FrameMsgHeader* hdr, void* in, void* out);
// The scene's state (tests and tools); GMC_STATES for another frame.
uint32_t VaraMapCinematicState(uint32_t sceneFrameId);

// The circle, the cinematic dialog and the portrait.
struct GmcCircleParam {
    float x, y;
    IGmcMapRenderer* renderer;
};
void GmcCircleProc(const FrameMsgHeader* hdr, void* in, void* out);
// Fades the circle out over 0.25 s when it is fully shown; it then tells
// its parent (notification 2) and goes.
void GmcCircleFade(uint32_t circleFrameId);
struct GmcDialogParam {
    const IGmcCinematic* cinematic;
    unsigned group;
    uint32_t speaker;
};
void GmcDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
// FRAME_MSG_EX's in-data for the dialog: the group to show.
struct GmcDialogGroupMsg {
    unsigned group;
};
enum GmcDialogChild : uint32_t {
    GMC_DIALOG_CHILD_PORTRAIT = 0,
    GMC_DIALOG_CHILD_NAME = 1,
    GMC_DIALOG_CHILD_TEXT_A = 2,
    GMC_DIALOG_CHILD_TEXT_B = 3,
};
void GmcPortraitProc(const FrameMsgHeader* hdr, void* in, void* out);
