// The agent selection's world in the client program.

#include "Vara/Main/MainAgentSelection.h"

#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Main/MainPick.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliGadget.h"
#include "Vara/World/Gadget/GdCliHealth.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/WorldView/WvContext.h"

namespace {

// Interface flag 30: auto-targeting.
constexpr unsigned SELECTION_AUTO_TARGETING_UI_FLAG = 30;
// The character model has no weapon ranges yet: the auto-target range.
constexpr float SELECTION_WEAPON_RANGE = AgentSelection::AUTO_TARGET_RANGE;

// Finds where an agent stands: a character's own position comes first, then the collider's. Only
// characters get a height, the others report 0. An agent with neither has no place, and *at is
// then left as it was.
bool SelectionAgentPlace(const CAgent* agent, Coord3f* at, float* height) {
    float p[3];
    *height = 0;
    if (CAgentChar* character = const_cast<CAgent*>(agent)->AsChar()) {
        character->GetPosition(p);
        *height = character->GetHeight();
    }
    else if (const IAgentCollider* body = agent->GetCollider())
        body->GetPosition(p);
    else
        return false;
    *at = Coord3f{p[0], p[1], p[2]};
    // One test covers all three coordinates, because a NaN or an infinity in any of them carries
    // through the sum.
    return std::isfinite(p[0] + p[1] + p[2]);
}

// Answers the agent selection's questions from the client's contexts. It keeps no state and looks
// each context up again on every call, so a context that is absent leads to a fallback or an empty
// answer.
class CMainAsEnv final : public AgentSelection::IAsEnv {
    // Calls visit(id, agent, place, height) for each placed agent within
    // radius of centre.
    template <class F>
    static void ForAgentsWithin(const Coord3f& centre, float radius, F&& visit) {
        CAgentWorld* world = AgentWorldGet();
        if (!world)
            return;
        // Ids start at 1, as 0 means no agent; slots of the table may be empty.
        for (unsigned id = 1; id < world->GetTableSize(); ++id) {
            CAgent* agent = world->GetAgent(id);
            Coord3f at;
            float height;
            if (!agent || !SelectionAgentPlace(agent, &at, &height))
                continue;
            // Compares squared lengths in three dimensions, the edge included: with radius 100, an
            // offset of (60, 80, 0) gives 10000 <= 10000 and the agent is visited.
            const Coord3f d = at - centre;
            if (MathDot(d, d) <= radius * radius)
                visit(id, agent, at, height);
        }
    }

public:
    bool GetCamera(AgentSelection::AsCamera* camera) override {
        WvCameraPose pose;
        CWvContext* view = WorldViewPeek();
        if (view && view->GetRenderCamera(WV_EYE_CENTER, &pose)) {
            Coord3f forward = pose.lookAt - pose.eye;
            // A look-at point that falls on the eye gives no direction; the screen ray below is
            // then tried instead of failing.
            if (forward.Normalize(1e-6f)) {
                *camera = AgentSelection::AsCamera{pose.eye, forward};
                return true;
            }
        }
        // Without the world view's camera: the last drawn frame's view, from
        // its near plane along the middle of the screen.
        Coord3f origin, direction;
        if (!CursorRay(Coord2f{0, 0}, &origin, &direction))
            return false;
        *camera = AgentSelection::AsCamera{origin, direction};
        return true;
    }
    // Through the world view's renderer, at the camera the frame draws (as
    // the HUD places its markers); without one, the last drawn frame's view.
    bool Project(const Coord3f& world, Coord3f* screen) override {
        WvCameraPose pose;
        CWvContext* view = WorldViewPeek();
        // The cinema screens (character select among them, where the agents
        // of a game just left stay until the next map loads) show no world:
        // nothing is on screen, and their renderer has no world points.
        if (view && view->GetRendererType() == CWvContext::RENDERER_CINEMA)
            return false;
        // Without a renderer or a camera pose the picking code projects the point, so *screen is
        // then filled by its rules.
        if (!view || !view->HasRenderer() || !view->GetRenderCamera(WV_EYE_CENTER, &pose))
            return MainPickProject(world, screen);
        // The look has to be of unit length, or the dot product below would not be a distance.
        // With the eye at the origin and the look (0, 1, 0), the point (3, 5, 0) has depth 5 and
        // (0, -5, 0) has depth -5.
        Coord3f look = pose.lookAt - pose.eye;
        if (!look.Normalize(1e-6f))
            return false;
        Coord2f point;
        float clip = 0;
        view->GetScreenPoint(world, &point, &clip);
        // The depth: the distance along the camera's look, negative behind.
        *screen = Coord3f{point.x, point.y, MathDot(world - pose.eye, look)};
        return std::isfinite(screen->x + screen->y + screen->z);
    }
    bool CursorRay(Coord2f screen, Coord3f* origin, Coord3f* direction) override {
        Coord3f to;
        // The pick yields two points on the ray, and their difference is the direction. When they
        // coincide the result is false, though *origin has been written by then.
        if (!MainPickRay(screen, origin, &to))
            return false;
        *direction = to - *origin;
        return direction->Normalize(1e-6f);
    }
    // Appends to the list without clearing it, in ascending order of id.
    void QueryAgents(const Coord3f& centre, float radius, TArray<uint32_t>* ids) override {
        ForAgentsWithin(centre, radius, [ids](uint32_t id, CAgent*, const Coord3f&, float) { ids->Add(id); });
    }
    void QueryAgentFacts(const Coord3f& centre, float radius, TArray<AgentSelection::AsAgent>* agents) override {
        ForAgentsWithin(centre, radius, [agents](uint32_t id, CAgent* agent, const Coord3f& at, float height) {
            // Describe writes just the fields that apply to the agent; the others keep what New()
            // gave them.
            AgentSelection::AsAgent& facts = agents->New();
            facts.position = at;
            facts.height = height;
            Describe(id, agent, &facts);
        });
    }
    // Fields that do not apply are not reset here, so a struct filled for one agent has to be set
    // back to its defaults before it is used for another.
    bool GetAgent(uint32_t id, AgentSelection::AsAgent* out) override {
        CAgentWorld* world = AgentWorldGet();
        CAgent* agent = world ? world->GetAgent(id) : nullptr;
        if (!agent || !SelectionAgentPlace(agent, &out->position, &out->height))
            return false;
        Describe(id, agent, out);
        return true;
    }
    // The facts past the place, from the agent, character, loot and gadget
    // contexts.
    static void Describe(uint32_t id, CAgent* agent, AgentSelection::AsAgent* out) {
        out->id = id;
        out->type = agent->GetType();
        out->radius = agent->GetRadius();
        CharClient::CContext* characters = CharClientContext();
        // Looked up before the split by category, so a character can be lootable too. A lootable
        // with neither items nor coins left does not count.
        if (LootClient::CContext* loot = LootClient::LootClientContext()) {
            const LootClient::CLootable* lootable = loot->GetLootableByAgentId(id);
            out->lootable = lootable && (lootable->GetItemCount() || lootable->GetCoins());
        }
        if (agent->GetCategory() == AGENT_CATEGORY_CHAR) {
            // Characters answer through the character context; one it does
            // not know is no selection.
            CharClient::CCharacter* character = characters ? characters->CharacterGet(id) : nullptr;
            // Replaces the agent's own type, even for a character the context does not know;
            // hasCharacter tells the two cases apart.
            out->type = AgentSelection::AGENT_TYPE_CHARACTER;
            if (!character)
                return;
            out->hasCharacter = true;
            out->shown = true;
            out->attitude = characters->GetAttitudeToward(agent);
            out->category = characters->GetAgentRelation(agent);
            out->player = character->IsPlayer();
            out->charFlags = character->GetFlags();
            // Downed is tested first, so a character that reports both downed and dead counts as
            // downed.
            out->life = character->IsDowned() ? AgentSelection::LIFE_DOWNED : character->IsDead() ? AgentSelection::LIFE_DEAD : AgentSelection::LIFE_ALIVE;
            return;
        }
        out->attitude = characters ? characters->GetAttitudeToward(agent) : 3;
        out->category = characters ? characters->GetAgentRelation(agent) : 0;
        GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        // An attack target answers with its gadget's facts.
        const GadgetClient::CGadget* gadget = gadgets ? gadgets->GetGadgetOrOwnerOfAgent(agent) : nullptr;
        // Only attack targets get a gadgetAgent: the id of the gadget that answers for them, or 0
        // when none is found.
        if (agent->GetType() == GadgetClient::AGENT_TYPE_GADGET_ATTACK_TARGET)
            out->gadgetAgent = gadget ? gadget->GetAgentId() : 0;
        if (gadget) {
            out->hasGadget = true;
            out->gadgetType = gadget->GetType();
            out->gadgetFlags = gadget->GetFlags();
            // Not every gadget has health; hasHealth tells a gadget without it from one whose
            // health is 0.
            if (const GadgetClient::CHealth* health = gadget->GetHealth()) {
                out->hasHealth = true;
                out->health = health->GetCurrent();
            }
        }
    }
    // Returns 0 without a controlled character. RayHits relies on this: its ids start at 1, so no
    // agent is left out then.
    uint32_t ControlledAgent() override {
        const CharClient::CCharacter* character = CharClientControlled();
        return character ? character->GetAgentId() : 0;
    }
    bool Spectating() override { return false; }
    float WeaponRange() override { return SELECTION_WEAPON_RANGE; }
    void GadgetParts(uint32_t, TArray<uint32_t>*) override {}
    // The map's surfaces, and the agents as spheres of their radius standing
    // on their place (the controlled character's own is never in the way).
    bool RayHits(const Coord3f& from, const Coord3f& to, uint32_t mask, TArray<AgentSelection::AsRayHit>* hits) override {
        Coord3f direction = to - from;
        float length = 0;
        if (!direction.Normalize(1e-6f, &length))
            return false;
        if (CCollideScene* scene = CollideGetScene()) {
            TArray<CollideHit> found;
            CollideCastRayAll(scene, CollideToPhysics(from), CollideToPhysics(to), mask, &found);
            // Id 0 marks a surface of the map, which no agent hit can carry.
            for (const CollideHit& hit : found)
                hits->Add(AgentSelection::AsRayHit{hit.distance, from + direction * hit.distance, hit.normal, 0});
        }
        CAgentWorld* world = AgentWorldGet();
        const uint32_t controlled = ControlledAgent();
        // The world is tested in the loop condition so that the surface hits still count when
        // there is none.
        for (unsigned id = 1; world && id < world->GetTableSize(); ++id) {
            const CAgent* agent = world->GetAgent(id);
            Coord3f at;
            float height;
            // An agent without a collider cannot be hit, even if it is a character with a
            // position.
            if (!agent || id == controlled || !agent->GetCollider() || !SelectionAgentPlace(agent, &at, &height))
                continue;
            // The minimum keeps very thin agents within reach of the ray.
            const float r = std::fmax(agent->GetRadius(), MAIN_PICK_MIN_RADIUS);
            // Up is negative z, so subtracting the radius raises the sphere onto its place: at z
            // -10 with radius 50 the centre is at -60 and the sphere spans -110 to -10.
            const Coord3f centre{at.x, at.y, at.z - r};
            const Coord3f w = centre - from;
            // The distance to the ray's closest approach to the centre, not to where it enters the
            // sphere. From the origin along (1, 0, 0), a centre at (100, 30, 0) with radius 50
            // gives t = 100 and a squared offset of 900 <= 2500: a hit at 100, though the ray
            // enters at 60. A sphere whose closest approach lies before the start or past the end
            // is not hit.
            const float t = MathDot(w, direction);
            Coord3f normal = from + direction * t - centre;
            if (t < 0 || t > length || MathDot(normal, normal) > r * r)
                continue;
            // A ray straight through the centre leaves no offset to take a normal from, so the
            // normal faces back along the ray.
            if (!normal.Normalize(1e-6f))
                normal = direction * -1.0f;
            hits->Add(AgentSelection::AsRayHit{t, from + direction * t, normal, id});
        }
        return true;
    }
    // The server hears the locked target as request 163 (its one value the
    // agent id).
    void SendTarget(uint32_t agentId) override {
        // Id 0, a cleared target, sends nothing.
        if (agentId)
            CharRequestSend(CharMsgCli163{163, agentId});
    }
    void CallTarget(uint32_t agentId) override {
        CharClient::CContext* context = CharClientContext();
        // Unlike SendTarget this passes an id of 0 on to the player as well.
        if (CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr)
            player->SetTarget(agentId);
    }
    uint32_t CalledTarget() override {
        CharClient::CContext* context = CharClientContext();
        const CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
        return player ? player->GetTargetAgentId() : 0;
    }
    // The controlled character's own ability test (its player's WvW ranks).
    bool ControlledHasAbility(uint32_t ability) override {
        const CharClient::CCharacter* character = CharClientControlled();
        return character && character->HasAbility(ability);
    }
    void ToggleAutoTargeting() override {
        if (Ui::CContext* ui = UiContextGet())
            ui->SetUiFlag(SELECTION_AUTO_TARGETING_UI_FLAG, !ui->IsUiFlagSet(SELECTION_AUTO_TARGETING_UI_FLAG));
    }
};

// Null while not installed; install and removal both test it, so repeating either does nothing.
constinit CMainAsEnv* s_selectionEnv = nullptr;

void SelectionAdvanceStep(void*, const View::ViewStepArgs& args) { AgentSelection::AgentSelectionContext()->Advance(args.a); }

}  // namespace

void MainAgentSelectionInstall() {
    // Static, so it outlives the pointers handed out; installing again after a removal uses the
    // same object.
    static CMainAsEnv env;
    if (s_selectionEnv)
        return;
    s_selectionEnv = &env;
    // The environment is set before the selection is activated, and the step comes last, so no
    // step advances a selection that has no environment.
    AgentSelection::AgentSelectionContext()->SetEnv(s_selectionEnv);
    AgentSelection::AgentSelectionContext()->Activate();
    View::ViewSetStepSlot(View::STEP_AGENT_SELECT, SelectionAdvanceStep, nullptr);
}

void MainAgentSelectionRemove() {
    if (!s_selectionEnv)
        return;
    // Undone in reverse: the step goes first so that nothing advances any more, and the
    // environment stays until the selection is deactivated.
    View::ViewSetStepSlot(View::STEP_AGENT_SELECT, nullptr, nullptr);
    AgentSelection::AgentSelectionContext()->Deactivate();
    AgentSelection::AgentSelectionContext()->SetEnv(nullptr);
    s_selectionEnv = nullptr;
}

// Null before the install and again after the removal, so callers have to test it.
AgentSelection::IAsEnv* MainAgentSelectionEnv() { return s_selectionEnv; }
