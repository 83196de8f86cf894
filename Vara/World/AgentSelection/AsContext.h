#pragma once
// The agent selection context: which agents (characters, gadgets, gadget
// attack targets, items) the player points at, targets or can interact
// with. It keeps one agent per kind of selection, recomputes the automatic
// ones once per frame from the camera, the cursor and the agents around,
// applies the targeting commands, tells the server the target the player
// locked and tells its listeners every change.
//
// Agents are held by id; an id the world no longer answers for is dropped
// from every selection at the next frame (or at once through DropAgent).
// The world, the camera and the collision scene come through the
// environment the game installs (IAsEnv); without one nothing is
// selectable. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/World/AgentSelection/AsConst.h"

namespace AgentSelection {

// Life states of a character.
enum AsLife : uint8_t {
    LIFE_ALIVE = 0,
    LIFE_DOWNED = 1,
    LIFE_DEAD = 2,
};

// What the rules read of an agent.
struct AsAgent {
    uint32_t id = 0;
    uint32_t type = 0;
    Coord3f position{0, 0, 0};  // feet; z points down
    float height = 0;
    float radius = 0;           // selection radius
    uint32_t category = 0;      // target category
    uint32_t attitude = 3;      // toward the controlled character
    bool lootable = false;      // the loot context holds loot for it
    bool refusesInteraction = false;
    // Characters.
    bool hasCharacter = false;
    bool shown = false;         // has an agent view that is shown
    bool player = false;
    bool untargetable = false;
    bool linked = false;        // reports a link agent, or is the controlled one's
    bool revivable = false;
    bool offersService = false;  // an NPC offering one of its two services
    uint8_t life = LIFE_ALIVE;
    uint32_t charFlags = 0;
    float viewRadius = 0;
    // Gadgets (for attack targets: their gadget's).
    bool hasGadget = false;
    uint32_t gadgetType = 0;
    uint32_t gadgetFlags = 0;
    bool hasHealth = false;
    float health = 0;
    bool interactable = false;
    float interactionRadius = 0;
    uint32_t activeParts = 0;
    uint32_t gadgetAgent = 0;   // an attack target's gadget agent, 0 when none
    // Items.
    bool pickUp = false;
};

// A hit of a collision ray: the distance from its start, the point, the
// normal and the agent whose collision it hit (0: none, the map).
struct AsRayHit {
    float distance;
    Coord3f point;
    Coord3f normal;
    uint32_t agent;
};

// The world view's camera at the frame.
struct AsCamera {
    Coord3f position;
    Coord3f forward;
};

class IAsEnv {
public:
    virtual ~IAsEnv() = default;
    // ---- the world view ----
    virtual bool GetCamera(AsCamera* camera) = 0;
    // (x, y) in [-1, 1] across the view, z the depth (world units, positive
    // in front of the camera); false without a view.
    virtual bool Project(const Coord3f& world, Coord3f* screen) = 0;
    // The ray through a screen point (normalised); direction unit length.
    virtual bool CursorRay(Coord2f screen, Coord3f* origin, Coord3f* direction) = 0;
    // ---- the agent world and the character context ----
    // The agents whose position is within radius (3D) of the centre.
    virtual void QueryAgents(const Coord3f& centre, float radius, TArray<uint32_t>* ids) = 0;
    virtual bool GetAgent(uint32_t id, AsAgent* agent) = 0;
    // The facts of every agent QueryAgents names that GetAgent answers, in
    // the same order, appended: one walk of the world for a frame's pass.
    // The default asks QueryAgents and GetAgent.
    virtual void QueryAgentFacts(const Coord3f& centre, float radius, TArray<AsAgent>* agents);
    // The controlled character's agent, 0 without one.
    virtual uint32_t ControlledAgent() = 0;
    virtual bool Spectating() = 0;
    virtual float WeaponRange() = 0;
    // The active parts of a multi-part gadget, as agents.
    virtual void GadgetParts(uint32_t gadgetAgent, TArray<uint32_t>* parts) = 0;
    // ---- the collision scene ----
    // Every hit of the segment under the mask, in any order; false without a
    // scene.
    virtual bool RayHits(const Coord3f& from, const Coord3f& to, uint32_t mask, TArray<AsRayHit>* hits) = 0;
    // ---- the server and the player ----
    // The locked target, told to the server.
    virtual void SendTarget(uint32_t agentId) = 0;
    // The controlled player's called target: calling and taking it.
    virtual void CallTarget(uint32_t agentId) = 0;
    virtual uint32_t CalledTarget() = 0;
    // Interface flag 30 (auto-targeting) toggled.
    virtual void ToggleAutoTargeting() = 0;
    // Whether any conversation is current.
    virtual bool HasCurrentConversation() { return false; }
    // Whether the controlled character has the ability.
    virtual bool ControlledHasAbility(uint32_t) { return false; }
};

// The interaction ranges of a frame (the configuration's entries).
struct AsInteractionRanges {
    float item, npc, player, extended;
};
// The configuration's values, or the defaults while no table is built.
AsInteractionRanges AsReadInteractionRanges();

// Listeners: every operation gets the previous agent of that selection.
class IAgentSelectionNotify {
public:
    virtual ~IAgentSelectionNotify() = default;
    virtual void OnActionChaseSelectionChanged(uint32_t) {}
    virtual void OnTargetChanged(uint32_t) {}
    virtual void OnAutoSelectionChanged(uint32_t) {}
    virtual void OnCombatSelectionChanged(uint32_t) {}
    virtual void OnHoverSelectionChanged(uint32_t) {}
    virtual void OnInteractionSelectionChanged(uint32_t) {}
    virtual void OnLockedSelectionChanged(uint32_t) {}
    virtual void OnSkillTargetSelectionChanged(uint32_t) {}
};

enum AsContextMode : uint32_t {
    CONTEXT_MODE_ACTIVE = 0,
    CONTEXT_MODE_NULL = 1,
};

// The cached cursor pick of the frame.
struct AsPick {
    bool hit = false;
    Coord3f origin{0, 0, 0};
    Coord3f direction{0, 0, 0};
    Coord3f point{0, 0, 0};
    Coord3f normal{0, 0, 0};
    uint32_t agent = 0;
};

class CContext {
public:
    static constexpr uint32_t FLAG_FORCED_TARGET = 0x1;
    static constexpr uint32_t FLAG_ADVANCE_AUTO_SELECTION = 0x2;
    static constexpr uint32_t FLAG_ADVANCE_HOVER_SELECTION = 0x4;
    static constexpr uint32_t FLAG_OPTION_3 = 0x8;
    static constexpr uint32_t FLAG_CURSOR_HOVER = 0x10;
    static constexpr uint32_t FLAG_PICK_CACHED = 0x20;
    static constexpr uint32_t FLAG_PICK_HIT = 0x40;
    static constexpr uint32_t FLAG_RETICLE = 0x80;
    static constexpr uint32_t FLAG_OPTION_8 = 0x100;

    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The environment (null: none); installing another deactivates first.
    void SetEnv(IAsEnv* env);
    IAsEnv* GetEnv() const { return m_env; }

    // ---- rules and scores ----
    bool AgentCanBeSelection(uint32_t agent);
    bool AgentCanBeActionChaseSelection(uint32_t agent);
    bool AgentCanBeSpectateSelection(uint32_t agent);
    bool AgentCanBeInteractionSelection(uint32_t agent);
    bool AgentHasInteraction(uint32_t agent) { return InteractionScore(agent) > 0; }
    bool AgentIsDefeatedEnemy(uint32_t agent);
    bool AgentIsLootable(uint32_t agent);
    bool AgentIsRevivableAlly(uint32_t agent, bool skipDowned);
    float GetAutoTargetScore(uint32_t agent);
    float GetTabTargetScore(uint32_t agent);
    float InteractionScore(uint32_t agent);
    // The hover score of an agent under a cursor ray of length L.
    float HoverScore(const AsAgent& agent, const Coord3f& origin, const Coord3f& direction, float length,
                     float scale);
    float CycleScore(const AsAgent& agent, uint32_t kind, const Coord3f& point);
    float AutoTargetScore(const AsAgent& agent, const Coord3f& forward, const Coord3f& camera, float threshold);

    // ---- selections ----
    uint32_t GetActionChaseSelection() const { return m_actionChase; }
    uint32_t GetTarget() const;
    uint32_t GetAutoSelection() const { return m_auto; }
    float GetAutoScore() const { return m_autoScore; }
    float GetStickiness() const { return m_stickiness; }
    uint32_t GetCombatSelection() const { return m_combat; }
    uint32_t GetInteractionSelection() const { return m_interactionExposed; }
    uint32_t GetLockedSelection() const { return m_lockedSpectate ? m_lockedSpectate : m_locked; }
    uint32_t GetReticleSelection(bool fallback) const;
    uint32_t GetHoverSelection() const { return m_hover; }
    uint32_t GetHoverSelectionUnderCursor();
    uint32_t GetSkillTargetSelection() const { return m_skillTarget; }
    uint32_t GetForcedTarget() const { return (m_flags & FLAG_FORCED_TARGET) ? m_forced : 0; }
    bool IsReticleMode() const { return (m_flags & FLAG_RETICLE) != 0; }
    bool GetOptionBit8() const { return (m_flags & FLAG_OPTION_8) != 0; }
    uint32_t GetFlags() const { return m_flags; }
    AsContextMode GetMode() const { return m_mode; }
    Coord2f GetCursorPosition() const { return m_cursor; }
    // The agents of the target history, oldest first, and the cursor's
    // index (-1: none).
    const TArray<uint32_t>& GetHistory() const { return m_history; }
    int GetHistoryCursor() const { return m_historyCursor; }

    // ---- picking and aiming ----
    const AsPick& PickAtCursor();
    bool GetRayAtCursorOffset(float dx, float dy, Coord3f* origin, Coord3f* direction);
    bool GetAimDirection(Coord3f* direction, float range, Coord3f* point);
    void InvalidateCursorPick() { m_flags &= ~FLAG_PICK_CACHED; }
    // How many collision ray queries the cursor pick has made.
    uint32_t GetPickQueries() const { return m_pickQueries; }
    // The HUD marker of an agent at a world point (its nameplate anchor or
    // a bone), in the screen rectangle; false without a view.
    bool GetMarkerPosition(const Coord3f& world, const AsScreenRect& rect, float width, float height,
                           Coord2f* out, Coord2f* size);

    // ---- targeting ----
    uint32_t FindNearestTarget(uint32_t kind);
    uint32_t FindBestTargetNearPlayer(uint32_t kind);
    void TargetNext(uint32_t kind, bool noSkip);
    void TargetPrev(uint32_t kind);
    void ClearTargets();

    // ---- setters ----
    void SetActionChaseSelection(uint32_t agent);
    void SetLockedSelection(uint32_t agent);
    void SetLockedSpectateSelection(uint32_t agent);
    void SetSkillTargetSelection(uint32_t agent);
    void SetOptionBit3(bool on) { SetFlag(FLAG_OPTION_3, on); }
    void SetOptionBit8(bool on) { SetFlag(FLAG_OPTION_8, on); }
    void SetReticleMode(bool on);
    void SetCursorHover(bool on);
    void SetCursorPosition(float x, float y);
    // A combat effect forces a target (0: the force ends).
    void SetForcedTarget(uint32_t agent);

    // ---- listeners ----
    void RegisterNotify(IAgentSelectionNotify* handler);
    void UnregisterNotify(IAgentSelectionNotify* handler);

    // ---- per frame and life ----
    void Advance(float seconds);
    void Activate() { SetContextMode(CONTEXT_MODE_ACTIVE); }
    void Deactivate() { SetContextMode(CONTEXT_MODE_NULL); }
    // An agent leaves the world: it leaves every selection.
    void DropAgent(uint32_t agent);
    // A character goes: a locked enemy retargets near it first.
    void OnCharacterRemoved(uint32_t agent);

    // ---- input actions ----
    void OnActionPressed(uint32_t action);
    void OnActionReleased(uint32_t action);

private:
    bool Facts(uint32_t id, AsAgent* agent);
    bool Camera(AsCamera* camera);
    void SetFlag(uint32_t flag, bool on) { m_flags = on ? m_flags | flag : m_flags & ~flag; }
    void SetContextMode(AsContextMode mode);
    bool GadgetRule(const AsAgent& agent);
    // The selection rule and the interaction score over facts already read.
    bool Selectable(const AsAgent& agent, const AsCamera& camera);
    float InteractionScoreOf(const AsAgent& agent, const AsCamera& camera, const AsInteractionRanges& ranges);
    // The locked defeated enemy or revivable ally a controlled character
    // with the reach ability stands within the extended range of, in sight.
    bool HasExtendedReach(const AsAgent& agent, float range);
    bool InteractionRule(const AsAgent& agent);
    bool OnScreen(const Coord3f& point);
    // The environment's answers that stay the same for a frame: held while
    // a candidate pass runs, asked of the environment otherwise.
    bool EnvSpectating() { return m_pass.held ? m_pass.spectating : m_env->Spectating(); }
    uint32_t EnvControlled() { return m_pass.held ? m_pass.controlled : m_env->ControlledAgent(); }
    float EnvWeaponRange() { return m_pass.held ? m_pass.weaponRange : m_env->WeaponRange(); }
    bool Visible(const AsAgent& agent, const Coord3f& from);
    bool CycleEligible(const AsAgent& agent, uint32_t kind);
    uint32_t NearestPart(uint32_t gadgetAgent);
    uint32_t CycleStep(uint32_t kind, const Coord3f& point, bool forward);
    bool HistoryHas(uint32_t agent) const;
    void HistoryRestart(uint32_t agent);
    void HistoryRemoveAt(int index);
    void HistoryClear();
    // The best candidates of a pass so far.
    struct PassBest {
        uint32_t interaction = 0;
        float interactionScore = 0;
        uint32_t autoAgent = 0;
        float autoScore = 0;
        uint32_t hover = 0;
        float hoverScore = 0;
    };
    void ScoreAgents(const AsCamera& camera, const Coord3f& forward, bool doAuto, bool doHover, bool doInteraction,
                     const AsPick& pick, float length, const AsInteractionRanges& ranges, PassBest* best);
    void CandidatePass(float seconds, bool autoMayChange);
    void RetargetDefeated(bool force);
    void RefreshHover();
    void RefreshReticle();
    void RefreshCombat();
    // The ranges of the frame when it has read them already (null: read).
    void RefreshExposedInteraction(const AsInteractionRanges* ranges = nullptr);
    void SetAuto(uint32_t agent, float score);
    void SetHover(uint32_t agent);
    void SetRawInteraction(uint32_t agent, float score, const AsInteractionRanges* ranges = nullptr);
    float InteractionScore(uint32_t agent, const AsInteractionRanges& ranges);
    void ClearAuto();
    void NotifyTarget();
    void NotifyLocked();
    template <class F>
    void Tell(F method, uint32_t previous);

    IAsEnv* m_env = nullptr;
    AsContextMode m_mode = CONTEXT_MODE_NULL;
    uint32_t m_flags = FLAG_CURSOR_HOVER | FLAG_ADVANCE_AUTO_SELECTION;
    uint32_t m_actionChase = 0;
    uint32_t m_auto = 0;
    float m_autoScore = 0;
    float m_stickiness = 1.0f;
    uint32_t m_combat = 0;
    uint32_t m_hover = 0;
    float m_hoverBoost = 1.0f;
    uint32_t m_interactionExposed = 0;
    uint32_t m_interactionRaw = 0;
    float m_interactionScore = 0;
    uint32_t m_reticle = 0;
    uint32_t m_reticleCandidate = 0;
    uint32_t m_locked = 0;
    float m_lockedBoost = 1.5f;
    uint32_t m_lockedSpectate = 0;
    uint32_t m_skillTarget = 0;
    float m_skillBoost = 1.5f;
    uint32_t m_forced = 0;
    // The values the listeners were last told of.
    uint32_t m_toldTarget = 0;
    uint32_t m_toldLocked = 0;
    TArray<uint32_t> m_history;
    int m_historyCursor = -1;
    uint32_t m_historyKind = KIND_ENEMY;
    Coord2f m_cursor{0, 0};
    AsPick m_pick;
    uint32_t m_pickQueries = 0;
    TArray<IAgentSelectionNotify*> m_notifier;
    struct PassEnv {
        bool held = false;
        bool spectating = false;
        uint32_t controlled = 0;
        float weaponRange = 0;
    } m_pass;
    // The candidate pass's facts, kept between frames for their room.
    TArray<AsAgent> m_passAgents;
};

// The one context of the game.
CContext* AgentSelectionContext();

}  // namespace AgentSelection
