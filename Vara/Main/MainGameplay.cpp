// The gameplay scene's game over the character context, the world's map
// query, the map's collision scene and a decal manager of its own drawn in
// the world, the pointer's picks through the world's last frame, and the
// run's scripted input.

#include "Vara/Main/MainGameplay.h"

#include <utility>

#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Decal/DecalManager.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/Input.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"
#include "Vara/Main/MainAvSelection.h"
#include "Vara/Main/MainChat.h"
#include "Vara/Main/MainPostProc.h"
#include "Vara/Main/MainSkillCast.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/Main/MainUi.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundWorld.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/Main/MainDecals.h"
#include "Vara/Main/MainPick.h"
#include "Vara/Main/MainWorldRender.h"
#include "Vara/View/ViewContext.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/World/Commerce/CommerceContext.h"
#include "Vara/World/Input/IbContext.h"

namespace {

using CharClient::CCharacter;
using CharClient::CPlayer;
using InputBinding::InputBindingContext;

CCharacter* Character(uint64_t id) {
    CharClient::CContext* context = CharClientContext();
    return context && id < MAIN_GAMEPLAY_PLAYER_TAG ? context->CharacterGet(static_cast<uint32_t>(id)) : nullptr;
}

void Parts(uint32_t kind, uint64_t a, uint64_t b = 0) {
    const GpNotification note{kind, a, b, nullptr};
    GameplaySceneEvent(GameplayEvent{GP_EVENT_PARTS, 0, 0, 0, &note});
}

void Line(const char* text) { ConsoleLine(CONSOLE_OUT, "%s", text); }

bool ScriptWanted() {
    char16_t value[4];
    const unsigned length = EnvGetVariable(u"VL_RUN_GAMEPLAY_SCRIPT", 4, value);
    return length == 1 && value[0] == u'1';
}

const char* DownedStateName(uint32_t state) {
    static constexpr const char* NAMES[] = {"spectate camera", "profession", "going downed", "downed",
                                            "alive",           "defeated",   "none"};
    return state < sizeof NAMES / sizeof *NAMES ? NAMES[state] : "?";
}

// The map's collision scene, while a map is loaded.
CCollideScene* MapScene() { return static_cast<CCollideScene*>(MapThunkGetCollide()); }

// The character's place in game units; false without the character.
bool AgentPosition(uint32_t id, Coord3f* at) {
    CAgentWorld* world = AgentWorldGet();
    CAgent* agent = world ? world->GetAgent(id) : nullptr;
    const CAgentChar* character = agent ? agent->AsChar() : nullptr;
    if (!character)
        return false;
    float p[3];
    character->GetPosition(p);
    *at = Coord3f{p[0], p[1], p[2]};
    return true;
}

// The area decal's colours, valid and refused: the preview's tints.
constexpr uint32_t GROUND_DECAL_VALID_COLOUR = 0xFF6666E6;
constexpr uint32_t GROUND_DECAL_INVALID_COLOUR = 0xFFFF0000;
// How far around the eye decal cells are shown.
constexpr float GROUND_DECAL_VIEW_RADIUS = 6000.0f;

// The agents the pointer may pick: every agent of the world but the one the
// player controls.
uint32_t AgentUnderRay(const Coord3f& from, const Coord3f& to, uint32_t controlled) {
    CAgentWorld* world = AgentWorldGet();
    if (!world)
        return 0;
    TArray<MainPickAgent> agents;
    for (unsigned id = 0; id < world->GetTableSize(); ++id) {
        const CAgent* agent = world->GetAgent(id);
        const IAgentCollider* body = agent ? agent->GetCollider() : nullptr;
        if (!body || id == controlled)
            continue;
        float p[3];
        body->GetPosition(p);
        agents.Add(MainPickAgent{id, Coord3f{p[0], p[1], p[2]}, agent->GetRadius()});
    }
    return MainPickAgentOnRay(from, to, agents.Data(), agents.Count());
}

// Ground targeting over the map's layers; the skill it confirms or refuses
// is said on the run's lines while the script plays.
class CGroundEnv final : public CGpGroundWorldEnv {
public:
    CGroundEnv() : CGpGroundWorldEnv(nullptr, nullptr) {}
    bool m_say = false;
    // A confirmed area casts the slot's skill there (MainSkillCast.h).
    void SkillActivate(uint32_t slot, const Coord3f& at, const Coord3f& angles) override {
        if (m_say)
            ConsoleLine(CONSOLE_OUT, "Vl2: gameplay script: the skill in slot %u is cast at (%.1f, %.1f, %.1f)", slot,
                        at.x, at.y, at.z);
        MainSkillCastAt(slot, at, angles);
    }
    // The skill bar lets go of the slot it aims from.
    void SkillCancel() override {
        if (m_say)
            Line("Vl2: gameplay script: the aimed skill is cancelled");
        MainSkillCancelAim();
    }
    // A refused area is said as a system line of chat channel 1, kind 8.
    void ChatSystemText(uint32_t text) override {
        if (m_say)
            ConsoleLine(CONSOLE_OUT, "Vl2: gameplay script: ground targeting says text %u", text);
        MainChatAddText(GROUND_CHAT_CHANNEL, GROUND_CHAT_KIND, text);
    }
    static constexpr uint32_t GROUND_CHAT_CHANNEL = 1;
    static constexpr uint32_t GROUND_CHAT_KIND = 8;
    float ScreenWidth() override { return 640; }
    float ScreenHeight() override { return 480; }

    // The pointer's screen point (normalised) through the world's last
    // frame: the rotate handle's ray, the projection of the area's points
    // and the aim toward the pointer.
    void SetPointer(bool known, Coord2f screen) {
        m_pointerKnown = known;
        m_pointer = screen;
    }
    bool CursorRay(Coord2f offset, float length, uint32_t mask, Coord3f* point) override {
        Coord3f from, to;
        if (!m_pointerKnown || !MainPickRay(m_pointer + offset, &from, &to))
            return false;
        Coord3f direction = to - from;
        if (!direction.Normalize(1e-6f))
            return false;
        const Coord3f end = from + direction * length;
        if (!CastRay(from, end, mask, point))
            *point = end;
        return true;
    }
    Coord2f Project(const Coord3f& point) override {
        Coord2f screen{0, 0};
        MainPickScreenPoint(point, &screen);
        return screen;
    }
    bool AimVector(float maxRange, Coord3f* vector) override {
        Coord3f from, to;
        if (!m_pointerKnown || !MainPickRay(m_pointer, &from, &to))
            return false;
        Coord3f direction = to - from;
        if (!direction.Normalize(1e-6f))
            return false;
        *vector = direction * maxRange;
        return true;
    }

private:
    bool m_pointerKnown = false;
    Coord2f m_pointer{0, 0};
};

// The parts whose contexts the client has not built ask the world's map
// query what it knows; every other answer is the neutral one.
class CPvpEnv final : public CGpNeutralPvpEnv {
public:
    uint32_t MapMode() override { return CharWorld().IsCurrentMapPvp() ? GP_MODE_PVP : GP_MODE_DEFAULT; }
    bool MapOtherMode() override { return CharWorld().IsCurrentMapNonDefaultMode(); }
};
class CTournamentEnv final : public CGpNeutralTournamentEnv {
public:
    // State 3 has nothing to tell: the client has no tournament to report.
    uint32_t State() override { return 3; }
    bool MapOtherMode() override { return CharWorld().IsCurrentMapNonDefaultMode(); }
};
class CWvwEnv final : public CGpNeutralWvwEnv {
public:
    bool CurrentMapIsWvw() override { return CharWorld().IsCurrentMapWvw(); }
};

// The script's one skill: a ground area of radius 120 within 1200.
bool ScriptSkill(uint64_t skillDef, GpGroundSkill* skill) {
    if (skillDef != MAIN_GAMEPLAY_SCRIPT_SKILL)
        return false;
    *skill = GpGroundSkill{};
    skill->radius = 120;
    skill->maxRange = 1200;
    return true;
}

// The characters someone listens to, counted: the scene follows the
// controlled one, the downed part the one it watches, and both may be the
// same character.
class CWatchList {
public:
    void Add(CharClient::ICharacterNotify* notify, uint32_t id) {
        for (Entry& entry : m_entries)
            if (entry.id == id) {
                ++entry.count;
                return;
            }
        CCharacter* character = Character(id);
        if (!character)
            return;
        character->AddNotify(notify);
        m_entries.Add(Entry{id, 1});
    }
    void Remove(CharClient::ICharacterNotify* notify, uint32_t id) {
        for (unsigned i = 0; i < m_entries.Count(); ++i) {
            if (m_entries[i].id != id || --m_entries[i].count)
                continue;
            if (CCharacter* character = Character(id))
                character->RemoveNotify(notify);
            m_entries.RemoveAt(i);
            return;
        }
    }
    // The character goes: listeners leave it on its going-away notice.
    void Forget(CharClient::ICharacterNotify* notify, CCharacter* character) {
        for (unsigned i = 0; i < m_entries.Count(); ++i)
            if (m_entries[i].id == character->GetAgentId()) {
                character->RemoveNotify(notify);
                m_entries.RemoveAt(i);
                return;
            }
    }
    void Clear(CharClient::ICharacterNotify* notify) {
        for (const Entry& entry : m_entries)
            if (CCharacter* character = Character(entry.id))
                character->RemoveNotify(notify);
        m_entries.Clear();
    }

private:
    struct Entry {
        uint32_t id, count;
    };
    TArray<Entry> m_entries;
};

class CMainGameplayGame;

// The downed part's questions, from the character context.
class CDownedEnv final : public CGpNeutralDownedEnv {
public:
    // The game the watched characters are listened to through; null: none.
    void SetGame(CMainGameplayGame* game) { m_game = game; }
    bool HasControlledPlayer() override { return Player() != nullptr; }
    uint32_t PlayerCharacter() override {
        const CPlayer* player = Player();
        const CCharacter* character = player ? player->GetCharControlled() : nullptr;
        return character ? character->GetAgentId() : 0;
    }
    bool CharDowned(uint32_t id) override { return Character(id) && Character(id)->IsDowned(); }
    bool CharDefeated(uint32_t id) override { return Character(id) && Character(id)->IsDead(); }
    bool CharAlive(uint32_t id) override { return Character(id) && Character(id)->IsAlive(); }
    void Watch(uint32_t id, bool on) override;
    // The tints go through the world's post-processing.
    void TintStart(uint32_t colour, float p0, float p1, float p2, float fadeIn) override {
        MainPostProcTintStart(colour, p0, p1, p2, fadeIn);
    }
    void TintStop(float fadeOut) override { MainPostProcTintStop(fadeOut); }
    GpMapMode MapMode() override {
        if (CharWorld().IsCurrentMapPvp())
            return GP_MAP_PVP;
        return CharWorld().IsCurrentMapNonDefaultMode() ? GP_MAP_OTHER : GP_MAP_DEFAULT;
    }
    bool MapIsWvw() override { return CharWorld().IsCurrentMapWvw(); }

private:
    static CPlayer* Player() {
        CharClient::CContext* context = CharClientContext();
        return context ? context->GetControlledPlayer() : nullptr;
    }
    CMainGameplayGame* m_game = nullptr;
};

// The parts' environments outlive the game: a scene still up when the game
// is taken away keeps asking them (its parts end with it), and they answer
// from the contexts alone.
struct CGameplayEnvs {
    CDownedEnv downed;
    CGroundEnv ground;
    CPvpEnv pvp;
    CGpNeutralPexEnv pvpExternal;
    CTournamentEnv tournament;
    CWvwEnv wvw;
    CGpNeutralDebugPropEnv debugProp;
};
CGameplayEnvs& Envs() {
    static CGameplayEnvs envs;
    return envs;
}

class CMainGameplayGame final : public IGameplayGame,
                                public CharClient::IContextNotify,
                                public CharClient::ICharacterNotify,
                                public InputBinding::IContextNotify,
                                public View::CViewContextNotify {
public:
    CMainGameplayGame() : m_script(ScriptWanted()) {
        m_downed.SetGame(this);
        if (CharClient::CContext* context = CharClientContext())
            context->AddNotify(this);
        InputBindingContext()->AddNotify(this);
        if (View::CContext* view = ViewContextGet()) {
            view->RegisterNotify(this);
            m_view = view;
        }
        m_ground.m_say = m_script;
        m_decalEnv.SetKeyColour(GP_GROUND_DECAL_KEY_VALID, GROUND_DECAL_VALID_COLOUR);
        m_decalEnv.SetKeyColour(GP_GROUND_DECAL_KEY_INVALID, GROUND_DECAL_INVALID_COLOUR);
        GpHostedEnvs envs;
        envs.downed = &m_downed;
        envs.ground = &m_ground;
        envs.groundSkill = m_script ? ScriptSkill : nullptr;
        envs.pvp = &m_pvp;
        envs.pvpExternal = &m_pvpExternal;
        envs.tournament = &m_tournament;
        envs.wvw = &m_wvw;
        envs.debugProp = &m_debugProp;
        envs.agentDebug = true;
        GpHostedInstall(envs);
        GameplaySetGame(this);
        UpdateGround();
    }
    ~CMainGameplayGame() override {
        GameplaySetGame(nullptr);
        GpHostedUninstall();
        m_ground.SetLayers(nullptr, nullptr);
        MemDelete(m_decals);
        m_decalEnv.SetScene(nullptr);
        // The environments stay, with nothing of this game in them.
        m_downed.SetGame(nullptr);
        m_ground.SetCaster(nullptr);
        m_ground.ClearPointerRay();
        m_ground.SetPointer(false, Coord2f{0, 0});
        m_ground.m_say = false;
        m_watched.Clear(this);
        if (m_view)
            m_view->UnregisterNotify(this);
        InputBindingContext()->RemoveNotify(this);
        if (CharClient::CContext* context = CharClientContext())
            context->RemoveNotify(this);
    }

    // ---- each frame: ground targeting's world, the script ----
    void OnAdvance(float, float seconds, float) override {
        UpdateGround();
        UpdateWorld(seconds);
        // The scene updates only in frames that hand out time (the view skips
        // its timed steps in the others): the script steps with it, so that
        // what it says of the scene comes after the scene's update.
        if (m_script && m_view && m_view->GetView() == View::VIEW_GAMEPLAY && seconds > 0)
            StepScript();
    }
    void UpdateGround() {
        // Decals belong to a loaded map: its manager comes and goes with the
        // map's collision scene.
        CCollideScene* scene = MapScene();
        if (scene != m_mapScene) {
            m_ground.SetLayers(nullptr, nullptr);
            MemDelete(std::exchange(m_decals, nullptr));
            m_decalEnv.SetScene(scene);
            if (scene)
                m_decals = DecalManagerCreate(&m_decalEnv, GROUND_DECALS);
            m_mapScene = scene;
        }
        m_ground.SetLayers(scene, m_decals);
        m_ground.SetModelScene(MainWorldRenderScene());
        GpGroundCaster caster;
        const uint32_t controlled = static_cast<uint32_t>(ControlledCharacter());
        if (controlled && AgentPosition(controlled, &caster.position)) {
            m_ground.SetCaster(&caster);
            // The character looks from the top of its height.
            CAgentWorld* world = AgentWorldGet();
            CAgent* agent = world ? world->GetAgent(controlled) : nullptr;
            m_ground.SetSightHeight(agent && agent->AsChar() ? agent->AsChar()->GetHeight() : 0);
        }
        else
            m_ground.SetCaster(nullptr);
    }
    // The camera, the pointer's ray and what it picks.
    void UpdateWorld(float seconds) {
        WvCameraPose pose;
        CWvContext* view = WorldViewPeek();
        const bool camera = view && view->GetRenderCamera(WV_EYE_CENTER, &pose);
        if (camera)
            m_ground.SetCamera(pose.eye, pose.lookAt);
        if (seconds > 0)
            m_decalSeconds += seconds;
        // The run's script points on its own while it aims.
        if (m_scriptPoints)
            return;
        Coord3f from, to;
        m_ground.SetPointer(m_hasCursor, PointerScreen());
        if (!m_hasCursor || !MainPickRay(PointerScreen(), &from, &to)) {
            m_ground.ClearPointerRay();
            m_hovered = 0;
            return;
        }
        m_ground.SetPointerRay(from, to);
        // Agents behind the ground are not under the pointer.
        Coord3f ground;
        if (m_ground.CastRay(from, to, GP_WORLD_RAY_MASK, &ground))
            to = ground;
        m_hovered = AgentUnderRay(from, to, static_cast<uint32_t>(ControlledCharacter()));
    }
    // Where the pointer points: the cursor, or in reticle targeting the
    // reticle's point below the middle of the screen.
    Coord2f PointerScreen() const { return m_reticle ? Coord2f{0, -m_reticleOffset} : m_cursor; }
    // Draws the decals after the map's scene and keeps the frame's view for
    // the pointer.
    void DrawWorld(GrCamera* camera) {
        MainPickCapture(camera);
        // The decals' time and the cells around the eye, brought up to date
        // here: the area's decal is placed again during the frame's update,
        // after the advance.
        WvCameraPose pose;
        CWvContext* view = WorldViewPeek();
        if (m_decals && view && view->GetRenderCamera(WV_EYE_CENTER, &pose))
            m_decals->Update(m_decalSeconds, pose.eye, GROUND_DECAL_VIEW_RADIUS);
        m_decalSeconds = 0;
        m_decalModelsDrawn = MainDecalsDraw(&m_decalEnv, m_decals, camera);
    }
    bool StepScript();
    bool ScriptDone() const { return !m_script || m_scriptStep >= SCRIPT_END; }
    CGroundEnv& Ground() { return m_ground; }
    CDecalManager* Decals() { return m_decals; }

    // ---- the scene's questions ----
    // The mission client's "other mode" has no answer in the world's map
    // query: it stays neutral.
    bool MapNonDefaultMode() override { return CharWorld().IsCurrentMapNonDefaultMode(); }
    uint64_t ControlledCharacter() override {
        CharClient::CContext* context = CharClientContext();
        const CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
        return character ? character->GetAgentId() : 0;
    }
    uint64_t PlayerOf(uint64_t id) override {
        const CCharacter* character = Character(id);
        const CPlayer* player = character ? character->GetPlayer() : nullptr;
        return player ? MAIN_GAMEPLAY_PLAYER_TAG | player->GetPlayerId() : 0;
    }
    void Listen(uint64_t object, bool on) override {
        // The player's changes reach the scene through the context.
        if (object & MAIN_GAMEPLAY_PLAYER_TAG)
            return;
        Watch(static_cast<uint32_t>(object), on);
    }
    // Query 0 is whether the character lives; the others have no answer in
    // the character context yet.
    bool CharacterState(uint64_t id, uint32_t query) override {
        const CCharacter* character = Character(id);
        return character && query == 0 && character->IsAlive();
    }

    // Binding 121 leaves gameplay for the editor's view.
    void SwitchView(uint32_t view) override {
        if (m_view)
            m_view->SetView(view);
    }

    // ---- the agent selection ----
    void SetSelectionCursor(Coord2f normalised) override {
        m_cursor = normalised;
        m_hasCursor = true;
    }
    uint64_t AgentUnderCursor() override {
        CAgentWorld* world = AgentWorldGet();
        return m_hovered && world && world->GetAgent(m_hovered) ? m_hovered : 0;
    }
    void SetReticleMode(bool on) override { m_reticle = on; }
    bool CursorDepth(float* depth) override {
        return m_hasCursor && MainPickDepth(m_mapScene, PointerScreen(), depth);
    }

    // ---- the world camera ----
    // The action camera turns the camera with the pointer's every motion;
    // mouse look (a held button, binding 14) with the motion while it is on.
    // The pointer is captured when the input layer can (a window with the
    // focus); without one the camera still follows the motion it is given.
    bool BeginMouseLook() override {
        m_captured = InputBeginMouseLook();
        m_actionLook = true;
        return true;
    }
    void EndMouseLook() override {
        if (m_captured)
            InputEndMouseLook();
        m_captured = false;
        m_actionLook = false;
    }
    void SetMouseLook(bool on) override { m_mouseLook = on; }
    void SetWorldOption(uint32_t option, bool on) override {
        if (option < 32)
            m_worldOptions = on ? m_worldOptions | 1u << option : m_worldOptions & ~(1u << option);
    }
    void RotateByMotion(float dx, float dy) override {
        CWvCameraManager* camera = CameraManager();
        if (camera && (m_mouseLook || (m_actionLook && (m_worldOptions & 1u << WORLD_OPTION_STEER))))
            camera->MouseLook(0, dx, dy);
    }
    void Zoom(int32_t steps) override {
        if (CWvCameraManager* camera = CameraManager())
            camera->Wheel(static_cast<float>(steps));
    }
    bool CameraAvailable() override { return CameraManager() != nullptr; }
    float CameraDistance() override { return CameraManager() ? CameraManager()->GetDistance() : 0; }
    // Whether the action camera holds the camera, and the pointer with it.
    bool ActionLook() const { return m_actionLook; }
    float ReticleOffset() override { return m_reticleOffset; }
    void SetReticleOffset(float offset) override { m_reticleOffset = offset; }
    // An agent the world no longer has is selected no more.
    uint64_t Target() override {
        CAgentWorld* world = AgentWorldGet();
        if (m_selected && (!world || !world->GetAgent(static_cast<uint32_t>(m_selected))))
            ClearSelection();
        return m_selected;
    }
    bool SelectTarget(uint64_t agent) override {
        CAgentWorld* world = AgentWorldGet();
        if (agent == Target() || agent >= MAIN_GAMEPLAY_PLAYER_TAG || !world ||
            !world->GetAgent(static_cast<uint32_t>(agent)))
            return false;
        m_selected = agent;
        Parts(GP_NOTIFY_AGENT_SELECTED, agent);
        return true;
    }
    bool ClearSelection() override {
        if (!m_selected)
            return false;
        m_selected = 0;
        Parts(GP_NOTIFY_AGENT_SELECTED, 0);
        return true;
    }

    void Watch(uint32_t id, bool on) {
        if (on)
            m_watched.Add(this, id);
        else
            m_watched.Remove(this, id);
    }

    // ---- the character context ----
    void OnControlledCharacterChanged(CCharacter* previous) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CHARACTER_CHANGED, previous ? previous->GetAgentId() : 0u, 0, 0,
                                         nullptr});
    }
    // The player comes after its character when the local player joins:
    // the scene follows the character again to find its player.
    void OnControlledPlayerChanged(CPlayer* previous) override {
        CharClient::CContext* context = CharClientContext();
        if (!context)
            return;
        if (!context->GetControlledPlayer()) {
            if (previous)
                GameplaySceneEvent(GameplayEvent{GP_EVENT_PLAYER_GOING, 0, 0, 0, nullptr});
            return;
        }
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CHARACTER_CHANGED, ControlledCharacter(), 0, 0, nullptr});
    }
    void OnCharacterRemoved(CCharacter* character) override {
        m_watched.Forget(this, character);
        if (character->GetAgentId() == m_selected)
            ClearSelection();
    }
    void OnCreditsReceived(uint32_t creditsId) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CREDITS, creditsId, 0, 0, nullptr});
    }

    // ---- a watched character ----
    void OnDowned(CCharacter* character, uint32_t) override {
        Parts(GP_NOTIFY_CHARACTER_DOWNED, character->GetAgentId());
        SayDowned("downed", character->GetAgentId());
    }
    void OnDied(CCharacter* character, uint32_t) override {
        Parts(GP_NOTIFY_CHARACTER_DEFEATED, character->GetAgentId());
        SayDowned("defeated", character->GetAgentId());
    }
    void OnRevived(CCharacter* character, uint32_t, uint8_t kind) override {
        Parts(GP_NOTIFY_CHARACTER_REVIVED, character->GetAgentId(), kind);
        SayDowned("revived", character->GetAgentId());
    }
    void OnCharacterDestroyed(CCharacter* character) override { m_watched.Forget(this, character); }

    // ---- the input bindings: actions start and stop ----
    void OnActionActivate(uint32_t action) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BINDING, action, 1, 0, nullptr});
    }
    void OnActionRelease(uint32_t action) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BINDING, action, 0, 0, nullptr});
    }

private:
    // The script's steps, at its gameplay frames.
    enum : uint32_t {
        SCRIPT_SELECT,
        SCRIPT_SKILL,
        SCRIPT_SKILL_AGAIN,
        SCRIPT_AIM,
        SCRIPT_CONFIRM,
        SCRIPT_CAMERA_ON,
        SCRIPT_CAMERA_OFF,
        SCRIPT_STORE,
        SCRIPT_DRAW,
        SCRIPT_END
    };
    // The skill bar's slot the script uses on the selected agent, as its
    // key's action would: the second use comes while the skill recharges.
    static constexpr uint32_t SCRIPT_SKILL_SLOT = 1;
    static constexpr uint32_t SCRIPT_SKILL_WAIT_FRAMES = 60;
    void UseSkill(const char* what);
    static bool SkillSlotRecharging() {
        CharClient::CContext* context = CharClientContext();
        CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
        CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
        SkillbarRechargeInfo info;
        return bar && bar->GetSlotRecharge(SCRIPT_SKILL_SLOT, 0, &info);
    }
    static constexpr uint32_t SCRIPT_FRAMES = 10;
    void SayDowned(const char* what, uint32_t id) {
        if (!m_script)
            return;
        const auto* part = static_cast<const CGpDownedManager*>(GpHostedGet(GP_PART_DOWNED));
        ConsoleLine(CONSOLE_OUT, "Vl2: gameplay part notice: character %u %s; the downed part is %s", id, what,
                    part ? DownedStateName(part->GetState()) : "left out");
    }
    void Binding(uint32_t action) {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BINDING, action, 1, 0, nullptr});
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BINDING, action, 0, 0, nullptr});
    }
    void Click(float x, float y);

    CDownedEnv& m_downed = Envs().downed;
    CWatchList m_watched;
    CMainDecalEnv m_decalEnv;
    CDecalManager* m_decals = nullptr;
    CCollideScene* m_mapScene = nullptr;
    // The ring of dynamic decals, as large as a map's.
    static constexpr uint32_t GROUND_DECALS = 100;
    CGroundEnv& m_ground = Envs().ground;
    CPvpEnv& m_pvp = Envs().pvp;
    CGpNeutralPexEnv& m_pvpExternal = Envs().pvpExternal;
    CTournamentEnv& m_tournament = Envs().tournament;
    CWvwEnv& m_wvw = Envs().wvw;
    CGpNeutralDebugPropEnv& m_debugProp = Envs().debugProp;
    View::CContext* m_view = nullptr;
    uint64_t m_selected = 0;
    const bool m_script;
    uint32_t m_scriptFrames = 0;
    uint32_t m_scriptStep = 0;
    bool m_cameraToSay = false;
    bool m_scriptPoints = false;
    Coord2f m_cursor{0, 0};
    bool m_hasCursor = false;
    bool m_reticle = false;
    float m_reticleOffset = 0;
    uint32_t m_hovered = 0;
    // World-view option 8: the camera steers with the pointer.
    static constexpr uint32_t WORLD_OPTION_STEER = 8;
    uint32_t m_worldOptions = 0;
    uint32_t m_decalModelsDrawn = 0;
    float m_decalSeconds = 0;
    bool m_mouseLook = false;
    bool m_actionLook = false;
    bool m_captured = false;
};

// What ground targeting answers the scene, 0 without the part.
uint64_t AimQuery(uint32_t query) {
    const GpPart* part = GameplaySceneGetPart(GP_PART_GROUND_TARGETING);
    return part ? part->OnQuery(query) : 0;
}

// The agent the script selects: the loopback game server's other agent.
constexpr uint32_t SCRIPT_AGENT = 51;
// The skill bar slot it aims from and the action that toggles the action
// camera.
constexpr uint32_t SCRIPT_SLOT = 2;
constexpr uint32_t SCRIPT_ACTION_CAMERA = 18;
// Where the script points: this far ahead of the character, on a ray down
// through the map.
constexpr float SCRIPT_AIM_AHEAD = 300;
constexpr float SCRIPT_RAY_HALF = 2000;

void CMainGameplayGame::Click(float x, float y) {
    FrameMouseRecord record{};
    record.button = GP_MOUSE_LEFT;
    record.x = x;
    record.y = y;
    record.over = 1;
    // As the frame layer hands a click to the frame under the pointer.
    Frame* scene = FrameFromId(GameplaySceneFrame());
    record.buttonState = 1;
    FrameMsgSend(scene, FRAME_MSG_MOUSE_DOWN, &record, nullptr);
    record.buttonState = 0;
    FrameMsgSend(scene, FRAME_MSG_MOUSE_UP, &record, nullptr);
}

bool CMainGameplayGame::StepScript() {
    if (ScriptDone())
        return true;
    UpdateGround();
    // The script waits for the scene and the character it plays.
    const uint32_t controlled = static_cast<uint32_t>(ControlledCharacter());
    if (!GameplaySceneFrame() || !controlled)
        return false;
    Coord3f at;
    if (m_scriptStep >= SCRIPT_AIM && AgentPosition(controlled, &at)) {
        // The pointer stays ahead of the character while the skill is aimed.
        const Coord3f aim{at.x + SCRIPT_AIM_AHEAD, at.y, at.z};
        m_scriptPoints = true;
        m_ground.SetPointerRay(Coord3f{aim.x, aim.y, aim.z - SCRIPT_RAY_HALF},
                               Coord3f{aim.x, aim.y, aim.z + SCRIPT_RAY_HALF});
    }
    if (++m_scriptFrames < SCRIPT_FRAMES)
        return false;
    // The second use waits for the server's cast to have the slot
    // recharging (at most a second of frames).
    if (m_scriptStep == SCRIPT_SKILL_AGAIN && !SkillSlotRecharging() && m_scriptFrames < SCRIPT_SKILL_WAIT_FRAMES)
        return false;
    m_scriptFrames = 0;
    char line[160];
    if (m_cameraToSay) {
        m_cameraToSay = false;
        // The toggle says what the player asked for; whether the camera is
        // on also depends on what the scene lets it (open windows, held
        // bindings).
        StrPrintf(line, sizeof line, "Vl2: gameplay script: binding %u routed: the action camera is toggled %s, %s",
                  SCRIPT_ACTION_CAMERA, GameplaySceneFlags() & GP_FLAG_ACTION_CAMERA_OFF ? "off" : "on",
                  GameplaySceneFlags() & GP_FLAG_ACTION_ACTIVE ? "active" : "not active");
        Line(line);
    }
    switch (m_scriptStep++) {
    case SCRIPT_SELECT: {
        const bool selected = SelectTarget(SCRIPT_AGENT);
        char name[64] = "";
        if (const CCharacter* character = Character(SCRIPT_AGENT); character && character->GetName())
            StrConvertWideToUtf8(name, character->GetName(), sizeof name);
        if (!name[0])
            StrCopy(name, "no name", sizeof name);
        StrPrintf(line, sizeof line, "Vl2: gameplay script: agent %u (%s) %s; the game's selection is %llu",
                  SCRIPT_AGENT, name, selected ? "selected" : "could not be selected",
                  static_cast<unsigned long long>(m_selected));
        Line(line);
        break;
    }
    case SCRIPT_SKILL:
        UseSkill("used");
        break;
    case SCRIPT_SKILL_AGAIN:
        UseSkill("used again");
        break;
    case SCRIPT_STORE:
        // The store's records of kind 0, as a store panel asks for them.
        if (CommerceCommon::CCommerceContext* commerce = CommerceContext()) {
            commerce->RequestKind(0);
            Line("Vl2: gameplay script: the store's records of kind 0 are asked for");
        }
        break;
    case SCRIPT_AIM:
        // The pointer is over the world, as the frame layer says when it
        // enters the scene: the area follows the pointer's ray rather than
        // the camera.
        FrameMsgSend(FrameFromId(GameplaySceneFrame()), FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t{1}),
                     nullptr);
        Parts(GP_NOTIFY_SKILL_PRESSED, SCRIPT_SLOT, MAIN_GAMEPLAY_SCRIPT_SKILL);
        StrPrintf(line, sizeof line, "Vl2: gameplay script: the ground skill in slot %u is aimed: aiming %s",
                  SCRIPT_SLOT, AimQuery(GP_QUERY_AIMING) ? "yes" : "no");
        Line(line);
        break;
    case SCRIPT_CONFIRM: {
        StrPrintf(line, sizeof line, "Vl2: gameplay script: a left click confirms the area (in range: %s, decal %s)",
                  AimQuery(GP_QUERY_AIM_IN_RANGE) ? "yes" : "no",
                  m_ground.Decal() != DECAL_ID_INVALID ? "shown" : "none");
        Line(line);
        StrPrintf(line, sizeof line, "Vl2: gameplay script: the world's last frame drew %u decal model%s",
                  m_decalModelsDrawn, m_decalModelsDrawn == 1 ? "" : "s");
        Line(line);
        Click(320, 240);
        StrPrintf(line, sizeof line, "Vl2: gameplay script: the click was routed: aiming %s",
                  AimQuery(GP_QUERY_AIMING) ? "yes" : "no");
        Line(line);
        break;
    }
    case SCRIPT_CAMERA_ON:
    case SCRIPT_CAMERA_OFF:
        // The scene turns the camera in its own updates: the line comes
        // with the next step.
        Binding(SCRIPT_ACTION_CAMERA);
        m_cameraToSay = true;
        break;
    case SCRIPT_DRAW:
        Line("Vl2: gameplay script: the scene after the script:");
        MainUiDumpScene(GameplaySceneFrame(), Line);
        break;
    default: break;
    }
    return ScriptDone();
}

void CMainGameplayGame::UseSkill(const char* what) {
    CharClient::CContext* context = CharClientContext();
    CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    CharClient::CSkillbar* bar = character ? character->GetSkillbar() : nullptr;
    CAgentWorld* world = AgentWorldGet();
    char line[160];
    if (!bar) {
        Line("Vl2: gameplay script: the character has no skill bar to use");
        return;
    }
    bar->PressActivationInput(SCRIPT_SKILL_SLOT, world ? world->GetAgent(static_cast<uint32_t>(m_selected)) : nullptr,
                              false);
    bar->ReleaseActivationInput(SCRIPT_SKILL_SLOT);
    StrPrintf(line, sizeof line, "Vl2: gameplay script: the skill in slot %u (skill %u) is %s on agent %llu",
              SCRIPT_SKILL_SLOT, CharClient::SkillGetId(bar->GetSlotSkillDef(SCRIPT_SKILL_SLOT)), what,
              static_cast<unsigned long long>(m_selected));
    Line(line);
}

void CDownedEnv::Watch(uint32_t id, bool on) {
    if (m_game)
        m_game->Watch(id, on);
}

CMainGameplayGame* s_game = nullptr;

void DrawWorld(GrCamera* camera) {
    if (s_game)
        s_game->DrawWorld(camera);
}

}  // namespace

void MainGameplayInstall() {
    if (!s_game && CharClientContext()) {
        s_game = MemNew<CMainGameplayGame>(MemCategoryGetUI());
        MainWorldRenderSetDecalDraw(DrawWorld);
    }
    // The agent views follow the scene's selection.
    if (s_game)
        MainAvSelectionInstall();
}

void MainGameplayUninstall() {
    MainAvSelectionRemove();
    if (s_game)
        MainWorldRenderSetDecalDraw(nullptr);
    MemDelete(std::exchange(s_game, nullptr));
    MainPickForget();
}

IGameplayGame* MainGameplayGame() { return s_game; }

uint64_t MainGameplaySelected() { return s_game ? s_game->Target() : 0; }

bool MainGameplayScriptStep() { return !s_game || s_game->StepScript(); }

void MainGameplayDumpParts(void (*line)(const char* text)) {
    char text[96];
    for (uint32_t slot = 0; slot < GP_PART_SLOTS; ++slot) {
        const auto part = static_cast<GpPartSlot>(slot);
        StrPrintf(text, sizeof text, "part %s: %s", GpPartSlotName(part),
                  GameplaySceneGetPart(part) ? "present" : "left out");
        line(text);
    }
}
