// The movement context on the controlled character of the character
// context, its world through the world camera's adapter, the character's
// movement link, and the input bindings' and preferences' lifecycles.

#include "Vara/Main/MainMovement.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Collide/CoTypes.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMoveLink.h"
#include "Vara/Main/MainGameplay.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Move/MvCliContext.h"
#include "Vara/World/Move/MvContent.h"
#include "Vara/WorldView/Camera/WvCameraMove.h"

namespace {

using CharClient::CCharacter;
using MovementClient::IMoveCharacter;

using LineSink = void (*)(const char* text);
constinit LineSink s_moveLine = nullptr;

// A coordinate as the movement lines print it, to a tenth: a position a
// hair below zero reads 0.0, not -0.0.
double MoveCoord(float value) { return std::round(static_cast<double>(value) * 10.0) / 10.0 + 0.0; }

void MoveSay(const char* text) {
    if (s_moveLine)
        s_moveLine(text);
}

CAgentChar* AgentOf(const CCharacter* character) {
    CAgent* agent = character ? character->GetAgent() : nullptr;
    return agent ? agent->AsChar() : nullptr;
}

void Zero(float out[3]) { out[0] = out[1] = out[2] = 0; }

// The controlled character as the movement context sees it: the character
// context's character and its agent, the orders through its order manager.
// Held by agent id: a character that went answers as one that cannot move.
class CMoveCharacter final : public IMoveCharacter {
public:
    void Take(CCharacter* character) { m_agentId = character ? character->GetAgentId() : 0; }
    CCharacter* Character() const {
        CCharacter* character = CharClientControlled();
        return character && character->GetAgentId() == m_agentId ? character : nullptr;
    }

    bool IsAlive() const override { return Character() && Character()->IsAlive(); }
    bool IsDowned() const override { return Character() && Character()->IsDowned(); }
    uint32_t GetMovementMode() const override {
        const CAgentChar* agent = AgentOf(Character());
        return agent && agent->IsInWater() ? 1 : 0;
    }
    uint32_t GetStateFlags() const override { return Character() ? Character()->GetFlags() : 0; }
    bool HasEffect(uint32_t effect) const override { return Character() && Character()->HasEffect(effect); }
    bool IsHeldByControlEffect() const override { return false; }
    bool IsJumpReady() const override { return AgentOf(Character()) != nullptr; }
    uint32_t GetAgentId() const override { return m_agentId; }
    bool HasAgentView() const override { return AgentOf(Character()) != nullptr; }
    bool AcceptsControl() const override {
        const CAgentChar* agent = AgentOf(Character());
        return agent && agent->IsClientControlled();
    }
    uint32_t GetAgentMovementState() const override {
        const CAgentChar* agent = AgentOf(Character());
        return agent ? agent->GetMovementState() : 0;
    }
    void GetPosition(float out[3]) const override {
        if (const CAgentChar* agent = AgentOf(Character()))
            agent->GetPosition(out);
        else
            Zero(out);
    }
    void GetVelocity(float out[3]) const override {
        if (const CAgentChar* agent = AgentOf(Character()))
            agent->GetVelocity(out);
        else
            Zero(out);
    }
    void GetFacing(float out[3]) const override {
        if (const CAgentChar* agent = AgentOf(Character()))
            agent->GetLocalFacing(out);
        else
            Zero(out);
    }
    void GetMoving(float out[3]) const override { GetVelocity(out); }
    // The speed the character may move at (a standing character may move).
    float GetSpeed() const override {
        const CAgentChar* agent = AgentOf(Character());
        return agent ? agent->GetWalkSpeed() : 0;
    }
    float GetRadius() const override {
        const CAgentChar* agent = AgentOf(Character());
        return agent ? agent->GetRadius() : 0;
    }
    void DropPendingSkillUse() override {}

    bool HasActiveOrder(uint32_t track) const override {
        return Character() && Character()->GetOrders().IsTrackActive(track);
    }
    bool IsCancellableOrderActive(uint32_t track) const override {
        return Character() && Character()->GetOrders().IsTrackStoppable(track);
    }

    void OrderMove(const float direction[3], const float facing[3]) override {
        if (CharClient::COrderMgr* orders = Orders())
            orders->RequestMoveFacing({direction[0], direction[1], direction[2]}, {facing[0], facing[1], facing[2]});
    }
    void OrderFace(const float facing[3]) override {
        if (CharClient::COrderMgr* orders = Orders())
            orders->RequestFace({facing[0], facing[1], facing[2]});
    }
    void OrderTurnRate(float turn) override {
        if (CharClient::COrderMgr* orders = Orders())
            orders->RequestFloatAction(turn);
    }
    void OrderStop() override {
        if (CharClient::COrderMgr* orders = Orders())
            orders->RequestStopMotion();
    }
    // Up (swimming up) and a jump are the agent's own command.
    void OrderUp() override { Jump(); }
    void OrderJump(bool) override { Jump(); }
    void OrderEvade(uint32_t form, uint32_t direction, bool flag) override {
        CharClient::COrderMgr* orders = Orders();
        if (!orders)
            return;
        const uint8_t code = static_cast<uint8_t>(direction & 7);
        char text[96];
        StrPrintf(text, sizeof text, "Vl2: the character dodges (form %u, direction %u)", form,
                  static_cast<unsigned>(code));
        MoveSay(text);
        if (form == MovementClient::EVADE_TIMED)
            orders->RequestEvadeCommand9(code, flag);
        else if (form == MovementClient::EVADE_EFFECT)
            orders->RequestEvadeCommand8(code, flag);
        else
            orders->RequestEvade(code, flag);
    }
    void OrderApproachPoint(uint32_t, const float point[3]) override;
    // The point the player moves to (a click on the ground): the link
    // reports it and the character walks there at its own speed, until it
    // arrives or a movement key takes over. A character that is down or
    // defeated stays.
    void OrderMoveToPoint(const float point[3]) override {
        CCharacter* character = Character();
        if (!character)
            return;
        character->GetMovementLink().ReportPoint(point);
        CAgentChar* agent = AgentOf(character);
        if (!agent || !agent->IsClientControlled() || !character->IsAlive() || character->IsDowned())
            return;
        AgentCharPoint target;
        for (int i = 0; i < 3; ++i)
            target.position[i] = point[i];
        target.absent = false;
        float at[3];
        agent->GetPosition(at);
        // It turns to where it goes first.
        float facing[3] = {point[0] - at[0], point[1] - at[1], 0};
        const float length = std::sqrt(facing[0] * facing[0] + facing[1] * facing[1]);
        if (length > 1e-3f) {
            facing[0] /= length;
            facing[1] /= length;
            (void)agent->IssueFace(facing, 0, nullptr);
        }
        if (!agent->IssueMoveToPoint(target, 0.0f, 0, 0.0f, false, 0, nullptr))
            return;
        m_going = true;
        m_goingMoved = false;
        m_goingFrames = 0;
        char text[160];
        StrPrintf(text, sizeof text, "Vl2: the character goes from (%.1f, %.1f, %.1f) to (%.1f, %.1f, %.1f)",
                  MoveCoord(at[0]), MoveCoord(at[1]), MoveCoord(at[2]),
                  MoveCoord(point[0]), MoveCoord(point[1]), MoveCoord(point[2]));
        MoveSay(text);
    }
    // A walk to a point ends where the character comes to rest (the agent's
    // collider stops it on arrival or against an obstacle); movement input
    // takes over without a line of its own.
    void StepGoing(bool idle) {
        if (!m_going)
            return;
        const CAgentChar* agent = AgentOf(Character());
        if (!agent || !idle) {
            m_going = false;
            return;
        }
        // The walk starts some frames after the order (more on a busy
        // machine): the character is at rest once it has moved and stopped,
        // or when it has not moved at all for a long while (blocked at once).
        ++m_goingFrames;
        float velocity[3];
        agent->GetVelocity(velocity);
        if (velocity[0] * velocity[0] + velocity[1] * velocity[1] > GOING_REST_SPEED * GOING_REST_SPEED) {
            m_goingMoved = true;
            return;
        }
        if (m_goingFrames < GOING_START_FRAMES || (!m_goingMoved && m_goingFrames < GOING_BLOCKED_FRAMES))
            return;
        m_going = false;
        float at[3];
        agent->GetPosition(at);
        char text[160];
        StrPrintf(text, sizeof text, "Vl2: the character stops at (%.1f, %.1f, %.1f)", MoveCoord(at[0]),
                  MoveCoord(at[1]), MoveCoord(at[2]));
        MoveSay(text);
    }
    void OrderSendCode(uint32_t type) override {
        CharClient::COrderMgr* orders = Orders();
        if (!orders)
            return;
        switch (type) {
        case 5: orders->RequestCommand5(); break;
        case 6: orders->RequestCommand6(); break;
        case 7: orders->RequestCommand7(); break;
        case 18: orders->RequestCommand18(); break;
        case 19: orders->RequestCommand19(); break;
        case 20: orders->RequestCommand20(); break;
        default: break;
        }
    }

private:
    CharClient::COrderMgr* Orders() const {
        CCharacter* character = Character();
        return character && character->GetOrders().IsControlled() ? &character->GetOrders() : nullptr;
    }
    void Jump() const {
        CAgentChar* agent = AgentOf(Character());
        if (agent && agent->IsClientControlled() && agent->IssueJump(0, nullptr))
            MoveSay("Vl2: the character jumps");
    }

    static constexpr uint32_t GOING_START_FRAMES = 3;
    static constexpr uint32_t GOING_BLOCKED_FRAMES = 120;
    static constexpr float GOING_REST_SPEED = 1.0f;

    uint32_t m_agentId = 0;
    bool m_going = false;
    bool m_goingMoved = false;
    uint32_t m_goingFrames = 0;
};

void CMoveCharacter::OrderApproachPoint(uint32_t, const float point[3]) {
    // An approach ahead of the character's move: the point is where the
    // character goes, which its link reports.
    OrderMoveToPoint(point);
}

// What the camera does not answer: the selection, the agents' places and
// the game pad's sticks (the frame system's, past their dead zone; a stick
// whose directions frames have taken rests).
class CMoveWorld final : public MovementClient::IMoveWorld {
public:
    bool GetCameraForward(float*) override { return false; }
    void GetStick(uint32_t stick, float out[2]) override {
        const Coord2f at = FrameGetPadStick(stick < 2 ? stick : 0);
        out[0] = stick < 2 ? at.x : 0;
        out[1] = stick < 2 ? at.y : 0;
    }
    uint32_t GetTarget() override { return static_cast<uint32_t>(MainGameplaySelected()); }
    // The loaded map's collision scene answers rays (none before a map).
    bool RayHits(const float from[3], const float to[3], uint32_t mask) override {
        CCollideScene* scene = static_cast<CCollideScene*>(MapThunkGetCollide());
        CollideHit hit;
        return scene && CollideCastRayFirst(scene, CollideToPhysics(Coord3f{from[0], from[1], from[2]}),
                                            CollideToPhysics(Coord3f{to[0], to[1], to[2]}), mask, &hit);
    }
    bool GetAgentPosition(uint32_t agentId, float out[3]) override {
        CAgentWorld* world = AgentWorldGet();
        CAgent* agent = world && agentId ? world->GetAgent(agentId) : nullptr;
        if (CAgentChar* character = agent ? agent->AsChar() : nullptr) {
            character->GetPosition(out);
            return true;
        }
        const IAgentCollider* body = agent ? agent->GetCollider() : nullptr;
        if (!body)
            return false;
        body->GetPosition(out);
        return true;
    }
};

// The controlled character's agent as the movement proxy reads and tells
// it. Its held directions are the word its link reports (bit n the movement
// input n), auto-run counting as forward; the direction it is asked to face
// is the movement context's facing. After each proxy frame the agent walks
// at the proxy's speed while the player holds a direction (the collider
// keeps its last speed for 0, so a start from rest takes the least step).
class CProxyAgent final : public Movement::IProxyAgent {
public:
    CProxyAgent(CCharacter* character, MovementClient::CContext* movement)
        : m_character(character), m_agent(AgentOf(character)), m_movement(movement) {}

    void GetFacing(float out[3]) const override {
        if (m_agent)
            m_agent->GetLocalFacing(out);
        else
            Zero(out);
    }
    uint32_t GetMovementInput() const override {
        uint32_t word = m_character->GetMovementLink().GetMovementState();
        if (word & (1u << MovementClient::INPUT_AUTO_RUN))
            word |= 1u << MovementClient::INPUT_FORWARD;
        return word;
    }
    void GetDesiredDirection(float out[3]) const override { m_movement->GetFacing(out); }
    float GetTurnFactor() const override { return 1.0f; }
    void OnStepValue(float) override {}
    void OnFrame(const float*, const float*, float animationSpeed, uint32_t) override {
        constexpr uint32_t HELD = 0x1E;  // forward, backward and the two sides
        if (!m_agent || !m_agent->IsClientControlled() || !(GetMovementInput() & HELD))
            return;
        const float speed = std::max(animationSpeed, MIN_SPEED);
        if (speed != m_agent->GetCurrentSpeed())
            m_agent->ApplySpeed(speed);
    }

    static constexpr float MIN_SPEED = 1.0f;

private:
    CCharacter* m_character;
    CAgentChar* m_agent;
    MovementClient::CContext* m_movement;
};

// The movement link's calls into the movement context: what the server
// sets for the character (its movement settings, modifiers and input
// vector) goes to the context's proxy, each frame of the link advances the
// proxy for the character once it has settings or modifiers, and whether
// the context controls it. The proxy finds the settings and modifiers in
// the content through records.
class CLinkContext final : public CharClient::IMovementLinkContext {
public:
    bool CanControl(const CharClient::CMoverRecord& mover) const override;
    void ForwardRecord(uint32_t operation, CharClient::CMoverRecord& mover, uint32_t contentId) override {
        Movement::CAdvancedMovementProxy* proxy = Proxy();
        if (!proxy || !mover.character)
            return;
        const uint32_t owner = mover.character->GetAgentId();
        switch (operation) {
        case 15:
            if (proxy->SetMovementSettings(owner, contentId) && mover.character == CharClientControlled()) {
                char text[96];
                StrPrintf(text, sizeof text, "Vl2: the character moves under movement settings %u", contentId);
                MoveSay(text);
            }
            break;
        case 17: (void)proxy->AddMovementModifier(owner, contentId); break;
        case 18: proxy->RemoveMovementModifier(owner, contentId); break;
        default: break;
        }
    }
    void SetMoveInput(CharClient::CMoverRecord& mover, const float input[3]) override {
        if (Movement::CAdvancedMovementProxy* proxy = Proxy(); proxy && mover.character)
            proxy->SetMoveInput(mover.character->GetAgentId(), input);
    }
    void Listen(CharClient::CMoverRecord& mover, CharClient::IMoveLinkListener*) override {
        MovementClient::CContext* movement = MovementClientContext();
        Movement::CAdvancedMovementProxy* proxy = Proxy();
        if (!proxy || !mover.character)
            return;
        CProxyAgent agent(mover.character, movement);
        proxy->ClearMovementSettings(mover.character->GetAgentId(), &agent);
    }
    void Advance(CharClient::CMoverRecord& mover, CharClient::IMoveLinkListener*, float elapsed) override {
        MovementClient::CContext* movement = MovementClientContext();
        Movement::CAdvancedMovementProxy* proxy = Proxy();
        if (!proxy || !mover.character || !std::isfinite(elapsed) || elapsed <= 0)
            return;
        const uint32_t owner = mover.character->GetAgentId();
        if (!proxy->HasRecord(owner))
            return;
        // Whole milliseconds, the fraction carried to the next frame.
        m_carryMs += std::min(elapsed, 1.0f) * 1000.0f;
        const uint32_t ms = static_cast<uint32_t>(m_carryMs);
        m_carryMs -= static_cast<float>(ms);
        CProxyAgent agent(mover.character, movement);
        proxy->AdvanceProxy(owner, &agent, ms);
    }
    void SetPoint(CharClient::CMoverRecord& mover, const float point[3]) override {
        Movement::CAdvancedMovementProxy* proxy = Proxy();
        CCharacter* character = mover.character;
        if (!proxy || !character)
            return;
        float at[3];
        if (const CAgentChar* agent = AgentOf(character))
            agent->GetPosition(at);
        else
            return;
        // The character turns toward the point it goes to.
        const float facing[2] = {point[0] - at[0], point[1] - at[1]};
        if (std::fabs(facing[0]) + std::fabs(facing[1]) > 1e-3f)
            proxy->SetDesiredFacing(character->GetAgentId(), facing);
    }
    void Call(uint32_t operation, CharClient::CMoverRecord& mover) override {
        Movement::CAdvancedMovementProxy* proxy = Proxy();
        if (!proxy || !mover.character)
            return;
        if (operation == 21)
            proxy->ClearDesiredFacing(mover.character->GetAgentId());
        else if (operation == 19)
            proxy->RemoveOwner(mover.character->GetAgentId());
    }

private:
    Movement::CAdvancedMovementProxy* Proxy() {
        MovementClient::CContext* movement = MovementClientContext();
        if (!movement)
            return nullptr;
        movement->SetContent(&m_content);
        return movement->Proxy();
    }

    Movement::CMovementContentRecords m_content;
    float m_carryMs = 0;
};

// The movement context's idle changes: the stop says where the character
// stands, so that the terminal follows the keys.
class CMoveLines final : public MovementClient::IMovementNotify {
public:
    void OnIdleChanged(bool idle) override {
        float at[3] = {0, 0, 0};
        if (const CAgentChar* agent = AgentOf(CharClientControlled()))
            agent->GetPosition(at);
        char text[160];
        StrPrintf(text, sizeof text, idle ? "Vl2: the character stops at (%.1f, %.1f, %.1f)"
                                          : "Vl2: the character moves from (%.1f, %.1f, %.1f)",
                  MoveCoord(at[0]), MoveCoord(at[1]), MoveCoord(at[2]));
        MoveSay(text);
    }
};

// The skill keys' input group: in force while the player controls a
// character (the character's skill bar takes them).
constexpr uint32_t INPUT_GROUP_SKILLS = 4;

struct MainMovement {
    CMoveCharacter character;
    CMoveWorld rest;
    CWvCameraMoveWorld world{&rest};
    CLinkContext link;
    CMoveLines lines;
    bool connected = false;
    bool skillsPushed = false;
};
constinit MainMovement* s_movement = nullptr;

bool CLinkContext::CanControl(const CharClient::CMoverRecord& mover) const {
    return s_movement && s_movement->connected && mover.character &&
           mover.character == s_movement->character.Character();
}

void Connect() {
    MovementClient::CContext* movement = MovementClientContext();
    CCharacter* character = CharClientControlled();
    if (!s_movement || s_movement->connected || !movement || !character)
        return;
    s_movement->character.Take(character);
    movement->SetWorld(&s_movement->world);
    movement->Connect(&s_movement->character);
    movement->AddNotify(&s_movement->lines);
    s_movement->connected = true;
    if (!s_movement->skillsPushed) {
        InputBinding::InputBindingContext()->PushGroup(INPUT_GROUP_SKILLS);
        s_movement->skillsPushed = true;
    }
}

void Disconnect() {
    MovementClient::CContext* movement = MovementClientContext();
    if (!s_movement || !s_movement->connected)
        return;
    s_movement->connected = false;
    if (s_movement->skillsPushed) {
        InputBinding::InputBindingContext()->PopGroup(INPUT_GROUP_SKILLS);
        s_movement->skillsPushed = false;
    }
    if (movement) {
        movement->RemoveNotify(&s_movement->lines);
        movement->DisconnectIfConnected();
        movement->SetWorld(nullptr);
    }
    s_movement->character.Take(nullptr);
}

// The movement context follows gameplay: it takes the character as the
// view enters gameplay and lets it go as the view leaves it or the game.
void MovementLife(void*, View::ViewLifecycle op) {
    switch (op) {
    case View::LIFE_GAMEPLAY_ON: Connect(); break;
    case View::LIFE_GAMEPLAY_OFF:
    case View::LIFE_GAME_LEFT:
    case View::LIFE_STOP: Disconnect(); break;
    default: break;
    }
}

// The input bindings start with the view, take the default actions with
// the common content and stop with the view.
void InputBindingLife(void*, View::ViewLifecycle op) {
    InputBinding::CContext* bindings = InputBinding::InputBindingContext();
    switch (op) {
    case View::LIFE_START: bindings->StartUp(); break;
    case View::LIFE_CONTENT_LOADED: bindings->ContentLoaded(); break;
    case View::LIFE_STOP: bindings->ShutDown(); break;
    default: break;
    }
}

// The preferences that keep the binds: the local ones load as the view
// starts, the account's (the login server's configuration) once the common
// content is loaded and every owner has its defaults; what changed is
// written as the view stops.
void PrefsLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_START && op != View::LIFE_CONTENT_LOADED && op != View::LIFE_STOP)
        return;
    CPrefContext* prefs = PrefContextGet();
    switch (op) {
    case View::LIFE_START:
        if (!prefs->IsStartedUp())
            prefs->StartUp();
        prefs->Connect();
        break;
    case View::LIFE_CONTENT_LOADED: prefs->ImportAccount(); break;
    case View::LIFE_STOP:
        prefs->ExportDirty();
        prefs->Disconnect();
        prefs->ShutDown();
        break;
    default: break;
    }
}

}  // namespace

void MainMovementInstall(void (*line)(const char* text)) {
    s_moveLine = line;
    if (!s_movement)
        s_movement = MemNew<MainMovement>(MemCategoryGetVara());
    CharClient::CharCliSetMovementLinkContext(&s_movement->link);
    View::ViewSetContextSlot(View::CTX_MOVEMENT, MovementLife, nullptr);
    View::ViewSetContextSlot(View::CTX_INPUT_BINDING, InputBindingLife, nullptr);
    View::ViewSetContextSlot(View::CTX_PREFS, PrefsLife, nullptr);
}

void MainMovementRemove() {
    Disconnect();
    View::ViewSetContextSlot(View::CTX_MOVEMENT, nullptr, nullptr);
    View::ViewSetContextSlot(View::CTX_INPUT_BINDING, nullptr, nullptr);
    View::ViewSetContextSlot(View::CTX_PREFS, nullptr, nullptr);
    CharClient::CharCliSetMovementLinkContext(nullptr);
    // The proxy's owners hold the content records that go with the link.
    if (MovementClient::CContext* movement = MovementClientContext()) {
        if (Movement::CAdvancedMovementProxy* proxy = movement->ProxyIfSetUp())
            proxy->RemoveAllOwners();
        movement->SetContent(nullptr);
    }
    MemDelete(s_movement);
    s_movement = nullptr;
    s_moveLine = nullptr;
}

void MainMovementStep(void*, const View::ViewStepArgs& args) {
    MovementClient::CContext* movement = MovementClientContext();
    if (!movement)
        return;
    movement->Advance(args.a);
    CCharacter* character = s_movement && s_movement->connected ? s_movement->character.Character() : nullptr;
    if (!character)
        return;
    s_movement->character.StepGoing(movement->IsIdle());
    // The ten movement inputs as the link reports them, then its frame.
    bool inputs[MovementClient::MOVEMENT_INPUT_TYPES];
    for (uint32_t i = 0; i < MovementClient::MOVEMENT_INPUT_TYPES; ++i)
        inputs[i] = movement->GetInput(i) != 0;
    CharClient::CCharMovementLink& link = character->GetMovementLink();
    link.ReportStateFlags(inputs);
    link.Update(args.a);
}

bool MainMovementConnected() { return s_movement && s_movement->connected; }
