#pragma once
// What the gameplay scene and its parts ask of the game: the controlled
// character and player, the dialog manager, the mission and mail clients,
// the skill bar, agent selection, movement and the world view. The game
// installs one object; until it does, every question has its neutral answer
// (no character, nothing open, nothing to do). The panels of the HUD come
// from a registry of frame procedures: a code without one is left out.
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

class GrMaterial;

// The frame layer's numbers of the buttons, and their bits in its button
// states.
enum GpMouseButton : uint32_t { GP_MOUSE_LEFT = 0, GP_MOUSE_MIDDLE = 1, GP_MOUSE_RIGHT = 2 };
constexpr uint32_t GP_MOUSE_LEFT_BIT = 1u << GP_MOUSE_LEFT, GP_MOUSE_RIGHT_BIT = 1u << GP_MOUSE_RIGHT;

// A bank session's kind as the guild server sends it.
enum GpBankKind : uint32_t {
    GP_BANK_GUILD = 0,
    GP_BANK_STORAGE = 1,
};

// The mail notice's content record.
struct GpMailRecord {
    uint32_t type = 0;  // 28 for a mail notice
    const char16_t* text = nullptr;  // coded
};

// The agent under the mouse as the cursor sees it.
enum GpAgentType : uint32_t {
    GP_AGENT_CHAR = 0,
    GP_AGENT_GADGET = 10,
    GP_AGENT_GADGET_ATTACK_TARGET = 11,
    GP_AGENT_ITEM = 15,
};
struct GpHover {
    uint64_t agent = 0;  // 0: nothing under the mouse
    uint32_t type = 0;
    bool selected = false;       // it is the selected agent
    bool loot = false;           // the loot context has loot on it
    bool lootWindowOpen = false;
    bool selectableOnly = false;  // selectable, offers no interaction
    uint32_t attitude = 0;        // 0 to 3
    bool talkAndTrade = false;    // interaction with both of its two services
    bool interacts = false;       // interaction with either of two others
    bool inRange = false;         // within the skill bar's range
    bool attackable = false;      // a gadget that may be attacked
};

// The game master's tools behind their keys.
enum GpMasterTool : uint32_t {
    GP_MASTER_READ_WORLD_STATE,  // the clipboard's world state to the view context
    GP_MASTER_COPY_WORLD_STATE,  // the world state to the clipboard
    GP_MASTER_TOGGLE_CLOTH,
    GP_MASTER_DEBUG_MOVE,        // to the selected agent
};

// A ping on the world map: where, and its kind.
struct GpPing {
    float x = 0, y = 0;
    uint32_t kind = 0;
};

// A cinematic sequence the scene keeps while it plays (the parcel's).
class IGpCinematic {
public:
    virtual ~IGpCinematic() = default;
    virtual bool Loaded() = 0;
    virtual bool Playing() = 0;
    virtual bool Finished() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // The mail context changed; true when the cinematic took the change.
    virtual bool TakeMail(uint64_t value) {
        (void)value;
        return false;
    }
};
// What the cinematic tells the scene: it loaded, started or stopped.
class IGpCinematicNotify {
public:
    virtual void OnCinematicChanged() = 0;

protected:
    ~IGpCinematicNotify() = default;
};
constexpr uint32_t GP_PARCEL_SEQUENCE = 0x10239D6;

// What the reticle finds (the game's agent selection): the candidate
// target, whether the selection is locked, whether the hovered agent is a
// character of kinds 7 to 9 it does not exclude, and whether the candidate
// is within the reach of the skill in slot 5.
struct GpReticleTargets {
    uint64_t candidate = 0;
    bool locked = false;
    bool hoverCharacter = false;
    bool inReach = false;
};

// The character's state queries the scene asks (CharacterState).
enum GpCharacterQuery : uint32_t {
    GP_STATE_ALIVE = 0,
    GP_STATE_EXCLUDED = 1,
    GP_STATE_THIRD = 2,
    GP_STATE_FOURTH = 3,
    // The parcel cinematic waits while the character is busy and until it
    // may watch one.
    GP_STATE_BUSY = 4,
    GP_STATE_MAY_WATCH = 5,
};

class IGameplayGame {
public:
    virtual ~IGameplayGame() = default;

    // ---- map ----
    virtual bool InMarkedRegion() { return false; }
    virtual bool MapOtherMode() { return false; }
    virtual bool MapNonDefaultMode() { return false; }
    virtual bool VaraMaster() { return false; }

    // ---- character and player (ids; 0 none) ----
    virtual uint64_t ControlledCharacter() { return 0; }
    virtual uint64_t PlayerOf(uint64_t character) {
        (void)character;
        return 0;
    }
    virtual void Listen(uint64_t object, bool on) {
        (void)object;
        (void)on;
    }
    // The character's state queries: alive, excluded, third, fourth.
    virtual bool CharacterState(uint64_t character, uint32_t query) {
        (void)character;
        (void)query;
        return false;
    }

    virtual bool UiFlag(uint32_t flag) {
        (void)flag;
        return false;
    }

    // ---- screen ----
    virtual Rect2f SafeRect(float width, float height) { return Rect2f{0, 0, width, height}; }
    // The interface's anchor points (Ui::AnchorPoint*).
    virtual Coord2f AnchorPoint(uint32_t id);
    virtual void SetAnchorPoint(uint32_t id, Coord2f point);
    virtual bool ChatInputOpen() { return false; }

    // ---- dialog manager ----
    // Bit n of the 96: dialog id n is open.
    virtual void OpenDialogs(uint64_t bits[2]) { bits[0] = bits[1] = 0; }
    bool DialogOpen(uint32_t dialogId) {
        uint64_t bits[2];
        OpenDialogs(bits);
        return dialogId < 128 && (bits[dialogId / 64] >> dialogId % 64 & 1) != 0;
    }
    virtual void OpenDialog(uint32_t kind, uint64_t argument) {
        (void)kind;
        (void)argument;
    }
    virtual void RefreshDialog(uint32_t dialogId) { (void)dialogId; }
    virtual void CloseDialog(uint32_t dialogId) { (void)dialogId; }
    virtual void OpenCommercePage(uint32_t page) { (void)page; }
    virtual void OpenWebWindow(uint32_t which) { (void)which; }
    virtual void ShowCountdown(uint32_t a, uint32_t b, uint32_t seconds) {
        (void)a;
        (void)b;
        (void)seconds;
    }
    virtual void OpenGameMenu() {}
    // The crafting station of an agent's gadget; false without one.
    virtual bool CraftingStation(uint64_t agent, uint32_t* discipline, uint32_t* rating) {
        (void)agent;
        (void)discipline;
        (void)rating;
        return false;
    }
    virtual bool ConversationActive() { return false; }

    // ---- quests and rewards ----
    virtual bool QuestRewardReady() { return false; }

    // The world-map managers' prompt (raw code) was answered.
    virtual void PromptAnswered(uint32_t rawCode, bool accepted) {
        (void)rawCode;
        (void)accepted;
    }
    // The agent selection takes a click on an agent; a dropped item goes.
    virtual bool ControlledHoldsItem(uint64_t item) {
        (void)item;
        return false;
    }
    virtual void DestroyItem(uint64_t item) { (void)item; }

    // ---- servers ----
    virtual void AckTimedNotice() {}
    // The mail notice's record; false when the content has none.
    virtual bool MailRecord(GpMailRecord* record) {
        (void)record;
        return false;
    }

    // ---- skill bar ----
    virtual void PressSkill(uint32_t slot, uint32_t a, uint32_t b) {
        (void)slot;
        (void)a;
        (void)b;
    }
    virtual void ReleaseSkill(uint32_t slot) { (void)slot; }
    // The recharge of the skill in a slot in seconds; negative: no skill.
    virtual float SkillRecharge(uint32_t slot) {
        (void)slot;
        return -1;
    }
    virtual void StopAutoAttack() {}
    virtual void FinishPress() {}

    // ---- cancel chain: each true when it acted ----
    virtual bool CancelAction() { return false; }
    virtual bool StopAutoMove() { return false; }
    // 0 nothing cast, 1 stopped, 2 stopped and still queued or repeating.
    virtual uint32_t StopCast() { return 0; }
    virtual bool ClearSelection() { return false; }

    // ---- agent selection and movement ----
    virtual uint64_t AgentUnderCursor() { return 0; }
    // The pointer moved or pressed over the world, normalised (-1 to 1 on
    // both axes, y up): what is under it is picked from there.
    virtual void SetSelectionCursor(Coord2f normalised) { (void)normalised; }
    // The depth of the world under the cursor (how far along the cursor's
    // ray the drawn world lies); false: nothing there, the frame layer's
    // own value stands.
    virtual bool CursorDepth(float* depth) {
        (void)depth;
        return false;
    }
    virtual uint64_t Target() { return 0; }
    virtual bool SelectTarget(uint64_t agent) {
        (void)agent;
        return false;
    }
    virtual void SetReticleMode(bool on) { (void)on; }
    virtual void MovementButton(uint32_t button, bool down) {
        (void)button;
        (void)down;
    }
    virtual void ActOn(uint64_t agent) { (void)agent; }
    // A click on the world where no agent is: the controlled character
    // goes to the point under the cursor.
    virtual void MoveToCursor() {}

    virtual GpHover Hover() { return GpHover{}; }

    // ---- the scaled dungeon ----
    virtual bool MapFlag11() { return false; }
    virtual bool AccountConfigFlag54() { return false; }
    virtual int32_t InstanceLevel() { return 0; }
    // The season has an active scaled-dungeon entry and the instance
    // client reports one.
    virtual bool SeasonScaledDungeon() { return false; }

    // ---- the compass manager ----
    virtual bool CompassAtTop() { return false; }
    virtual bool CompassExpanded() { return false; }
    virtual Coord2f CompassSize() { return Coord2f{170, 170}; }
    virtual void CompassRoom(float bottomWidth, float topWidth, float maxHeight) {
        (void)bottomWidth;
        (void)topWidth;
        (void)maxHeight;
    }
    virtual bool CompassCompact() { return true; }
    virtual void CompassGoCompact() {}

    // ---- HUD blend and the world view's options ----
    // The UI animation controller's blend (0 to 1) and its blend of kind 6.
    // The animation controller's character-mode fade and its camera fade
    // (the camera close in) by default.
    virtual float HudBlend();
    virtual float HudBlendKind6();
    // The controlled player's movement mode, camera mode and option lock.
    virtual uint32_t MovementMode() { return 1; }
    virtual uint32_t CameraMode() { return 0; }
    virtual bool OptionLock() { return false; }
    virtual void SetCameraMode(uint32_t mode) { (void)mode; }

    // ---- development ----
    virtual void SetDevelopmentFlag(uint32_t flag, uint32_t value) {
        (void)flag;
        (void)value;
    }
    virtual void SetMapDebug(bool on) { (void)on; }
    virtual bool CameraAvailable() { return false; }
    virtual void MasterTool(uint32_t tool) { (void)tool; }
    // Agent selection's screen offset of the reticle (a fraction of the
    // screen height).
    virtual float ReticleOffset() { return 0; }
    virtual void SetReticleOffset(float offset) { (void)offset; }
    virtual float CameraDistance() { return 0; }

    // ---- world view ----
    virtual void SetMouseLook(bool on) { (void)on; }
    virtual void SetWorldOption(uint32_t option, bool on) {
        (void)option;
        (void)on;
    }
    virtual void Zoom(int32_t steps) { (void)steps; }
    // The pointer's relative motion (message 17) turns the camera.
    virtual void RotateByMotion(float dx, float dy) {
        (void)dx;
        (void)dy;
    }
    virtual bool BeginMouseLook() { return true; }
    virtual void EndMouseLook() {}
    // The controlled character stops (the world map opened).
    virtual void StopCharacter() {}
    virtual float ActionCameraPref() { return 1; }
    virtual void SetActionCameraPref(float value) { (void)value; }
    virtual void SetHoldLook(bool on) { (void)on; }
    // The view context switches to a view.
    virtual void SwitchView(uint32_t view) { (void)view; }
    // The renderer's effect level grows (the world view caps it).
    virtual void AddEffectLevel(uint32_t amount) { (void)amount; }
    // The game audio context's state cues (0 first, 1 second).
    virtual void AudioCue(uint32_t cue) { (void)cue; }

    // ---- the world view's keys and gamepad buttons ----
    // The codes it takes; the array stays valid until the next call.
    virtual uint32_t WorldViewKeyCodes(const uint32_t** codes) {
        *codes = nullptr;
        return 0;
    }
    // True when the world view handled the key.
    virtual bool WorldViewKeyDown(uint32_t code, uint32_t modifiers) {
        (void)code;
        (void)modifiers;
        return false;
    }
    virtual void WorldViewKeyUp(uint32_t code) { (void)code; }
    // A press or release over the world.
    virtual void WorldViewMouse(uint32_t button, bool down) {
        (void)button;
        (void)down;
    }
    // The dialog manager hears that the scene's dialog area exists.
    virtual void DialogSceneReady() {}
    virtual uint32_t WorldViewPadButtons(const uint32_t** ids) {
        *ids = nullptr;
        return 0;
    }
    virtual void WorldViewPadButton(uint32_t id, bool down) {
        (void)id;
        (void)down;
    }
    virtual void MovementPadButton(uint32_t id, bool down) {
        (void)id;
        (void)down;
    }
    // The movement context's stick 0.
    virtual void StickMoved(Coord2f value) { (void)value; }
    // The gamepad constant table: entries of three words each.
    virtual uint32_t PadButtonTable(const FramePadMapEntry** entries) {
        *entries = nullptr;
        return 0;
    }
    // Development flag 10: the gamepad is in use.
    virtual bool GamepadInUse() { return false; }
    // The client runs under the Mac wrapper.
    virtual bool WrapperActive() { return false; }

    // ---- the world map ----
    virtual void AddPings(const GpPing* pings, uint32_t count, uint64_t owner) {
        (void)pings;
        (void)count;
        (void)owner;
    }
    virtual void ClearPings() {}
    virtual void RefreshWorldMap() {}
    // The world-map canvas, the attention animations and the skill bar
    // step with the scene.
    virtual void AdvanceServices(float elapsed) { (void)elapsed; }

    // ---- the mail client's parcel cinematic ----
    // Starts a cinematic sequence; null when none can start. The scene
    // gives it back with DeleteCinematic.
    virtual IGpCinematic* CreateCinematic(uint32_t sequence, IGpCinematicNotify* notify) {
        (void)sequence;
        (void)notify;
        return nullptr;
    }
    virtual void DeleteCinematic(IGpCinematic* cinematic) { (void)cinematic; }
    // A mail with bit 0x80 and without bit 0x10 (an unopened parcel).
    virtual bool MailHasUnopenedParcel() { return false; }

    // ---- the PvP game's teams and the map info anchor ----
    // The team of a kind (1 or 2) in the PvP game, 0 without one.
    virtual uint64_t PvpTeam(uint32_t kind) {
        (void)kind;
        return 0;
    }
    // The map info anchor has something to show.
    virtual bool MapAnchorHasContent() { return false; }

    // ---- the reticle's targets ----
    // Under the reticle (the action camera is active) or under the cursor.
    virtual GpReticleTargets ReticleTargets(bool underReticle) {
        (void)underReticle;
        return GpReticleTargets{};
    }
    // A pending skill that targets another agent turns to the candidate
    // when it may (a character of kinds 7 to 9 that may be targeted), which
    // then becomes the selection.
    virtual void ReaimPendingSkill(uint64_t candidate) { (void)candidate; }
    // The skill bar's target goes unless it is the candidate.
    virtual void KeepSkillTargetOnly(uint64_t candidate) { (void)candidate; }

    // ---- the framed edges and the cursor's depth ----
    // The edges' material (a reference for the caller), or null.
    virtual GrMaterial* EdgeMaterial() { return nullptr; }
    // The world view's cursor ray; false without one.
    virtual bool CursorRay(Coord3f* origin, Coord3f* direction) {
        (void)origin;
        (void)direction;
        return false;
    }
    // The character constant's pick distance.
    virtual float PickDistance() { return 0; }
    // The world view's render scene: the depth of the first hit along the
    // unit direction within length.
    virtual bool SceneRayCast(const Coord3f& origin, const Coord3f& direction, float length, float* depth) {
        (void)origin;
        (void)direction;
        (void)length;
        (void)depth;
        return false;
    }
    virtual float DefaultDepth() { return 0; }
};

// The installed game (null: the neutral answers). The scene does not own it.
void GameplaySetGame(IGameplayGame* game);
IGameplayGame& GameplayGame();

// The HUD panel of a child code (0 to 48): null leaves it out.
void GameplaySetPanel(uint32_t childCode, FrameProc proc);
FrameProc GameplayGetPanel(uint32_t childCode);
// What opens the adventure prompt at child code 25 in a mode (0 an offer,
// 1 a timed choice) when an adventure starts or a leaderboard asks for it;
// null: the panel of code 25.
using GameplayAdventureOpener = uint32_t (*)(uint32_t sceneFrameId, uint32_t childCode, uint32_t mode);
void GameplaySetAdventureOpener(GameplayAdventureOpener opener);
void GameplayClearPanels();
