// The agent selection context: its rules, scores, per-frame advance and
// targeting commands.

#include "Vara/World/AgentSelection/AsContext.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Config/CfgTable.h"

namespace AgentSelection {

namespace {

// Decides which agents are locked, auto-selected, hovered, aimed at and interacted with, and tells
// listeners when one of these changes. Facts about the world come in through m_env; the rules turn
// them into yes or no, the scores into numbers, and the setters store the winner. Advance drops
// selections that no longer qualify, then CandidatePass scores the agents around the camera. Key
// actions and outside callers reach the same setters between frames. A changed value is stored
// before listeners hear of it, and NotifyTarget and NotifyLocked speak up only when the combined
// result differs from the one last told.
float Length(const Coord3f& a) { return std::sqrt(MathDot(a, a)); }
// Squared distance on the ground plane, height left out. Compare it with a squared range: 4000
// units become 16,000,000.
float Horizontal2(const Coord3f& a, const Coord3f& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
// Up is negative z.
Coord3f Raised(const Coord3f& p, float by) { return Coord3f{p.x, p.y, p.z - by}; }
// Category 9 is left out on purpose of this test; RefreshReticle adds it where the reticle needs
// it.
bool Enemy(uint32_t category) { return category == CATEGORY_ENEMY_1 || category == CATEGORY_ENEMY_2; }
// Attackable and Friendly split the attitudes 0 to 3 between them. A value of 4 or more fails
// both, so the rules below treat such an agent as neither.
bool Attackable(uint32_t attitude) { return attitude == 1 || attitude == 2; }
bool Friendly(uint32_t attitude) { return attitude == 0 || attitude == 3; }
// How far the cursor's ray reaches: to what it hit, else its whole length.
float PickReach(const AsPick& pick) { return pick.hit ? Length(pick.point - pick.origin) : PICK_RAY_LENGTH; }
// The range of the selection rule and the out-of-range lock.
float RangeOf(const AsAgent& agent) {
    return agent.type == AGENT_TYPE_ATTACK_TARGET ||
                   (agent.type == AGENT_TYPE_GADGET && agent.gadgetType == GADGET_TYPE_MULTI_PART)
               ? SELECTION_RANGE_LONG
               : SELECTION_RANGE;
}
// Needs a built configuration table, since the entry is dereferenced at once;
// AsReadInteractionRanges tests for that first and uses the defaults otherwise.
float ConfigRange(uint32_t config) {
    return ContentValueGetNumber(*CfgTableGetValue(config, Content::CONTENT_TYPE_NUMBER));
}
constexpr float HOVER_RANGE_PAD = 24.0f;
constexpr float HOVER_DEPTH = 4000.0f;

}  // namespace

AsInteractionRanges AsReadInteractionRanges() {
    if (!CfgTableIsBuilt())
        return {INTERACTION_RANGE_ITEM_DEFAULT, INTERACTION_RANGE_NPC_DEFAULT, INTERACTION_RANGE_PLAYER_DEFAULT,
                INTERACTION_RANGE_EXTENDED_DEFAULT};
    return {ConfigRange(CONFIG_INTERACTION_RANGE_ITEM), ConfigRange(CONFIG_INTERACTION_RANGE_NPC),
            ConfigRange(CONFIG_INTERACTION_RANGE_PLAYER), ConfigRange(CONFIG_INTERACTION_RANGE_EXTENDED)};
}

CContext::CContext() = default;
CContext::~CContext() = default;

void CContext::SetEnv(IAsEnv* env) {
    if (env == m_env)
        return;
    // Deactivate runs while m_env still names the old environment; the new one is stored
    // afterwards, so the two never mix in one selection.
    Deactivate();
    m_env = env;
}

// Appends to the array and does not clear it; CandidatePass clears it first. Each slot is made
// before its facts are known, so GetAgent fills it in place, and a failed one is taken off the end
// again.
void IAsEnv::QueryAgentFacts(const Coord3f& centre, float radius, TArray<AsAgent>* agents) {
    TArray<uint32_t> ids;
    QueryAgents(centre, radius, &ids);
    for (uint32_t id : ids) {
        AsAgent& agent = agents->New();
        if (!id || !GetAgent(id, &agent))
            agents->RemoveAt(agents->Count() - 1);
        else
            agent.id = id;
    }
}

// Resets the record first, so a reused variable never carries facts of an earlier agent. Success
// also proves that m_env is set, and several callers use m_env after it without a test of their
// own.
bool CContext::Facts(uint32_t id, AsAgent* agent) {
    *agent = AsAgent{};
    return id && m_env && m_env->GetAgent(id, agent);
}

bool CContext::Camera(AsCamera* camera) { return m_env && m_env->GetCamera(camera); }

// Listeners get the previous agent as the argument and must read the new one from the context,
// which is why callers store before they call this. A listener added during the round hears the
// next notice first.
template <class F>
void CContext::Tell(F method, uint32_t previous) {
    // A listener may leave during the call: walk a copy.
    const TArray<IAgentSelectionNotify*> listeners = m_notifier;
    for (IAgentSelectionNotify* listener : listeners)
        (listener->*method)(previous);
}

// Null and repeated handlers are ignored, so a listener hears each notice once and a single
// UnregisterNotify removes it.
void CContext::RegisterNotify(IAgentSelectionNotify* handler) {
    if (!handler)
        return;
    for (IAgentSelectionNotify* listener : m_notifier)
        if (listener == handler)
            return;
    m_notifier.Add(handler);
}

void CContext::UnregisterNotify(IAgentSelectionNotify* handler) {
    for (unsigned i = 0; i < m_notifier.Count(); ++i)
        if (m_notifier[i] == handler) {
            m_notifier.RemoveAt(i);
            return;
        }
}

// ---------------------------------------------------------------- rules

bool CContext::GadgetRule(const AsAgent& agent) {
    if (!agent.hasGadget || (agent.gadgetFlags & GADGET_FLAG_UNSELECTABLE))
        return false;
    // Needs known health above zero as well as the flag: a destroyed gadget or one without health
    // is not attackable, but a friendly one can still pass below by being interactable.
    const bool attackable = agent.hasHealth && agent.health > 0 && (agent.gadgetFlags & GADGET_FLAG_ATTACKABLE);
    if (Attackable(agent.attitude))
        return attackable;
    if (Friendly(agent.attitude))
        return attackable || agent.interactable;
    // Attitudes outside 0-3 come from bad data: never attackable.
    return false;
}

// The form for callers that hold just an id: it fetches the facts and the camera anew. Loops that
// already have both call Selectable directly and save the queries.
bool CContext::AgentCanBeSelection(uint32_t id) {
    AsAgent agent;
    AsCamera camera;
    return m_mode == CONTEXT_MODE_ACTIVE && Facts(id, &agent) && Camera(&camera) && Selectable(agent, camera);
}

bool CContext::Selectable(const AsAgent& agent, const AsCamera& camera) {
    const uint32_t id = agent.id;
    if (m_mode != CONTEXT_MODE_ACTIVE || EnvSpectating())
        return false;
    const float range = RangeOf(agent);
    // Written as a negated comparison so that a NaN position fails it; a plain greater-than test
    // would let such an agent through.
    if (!(Horizontal2(agent.position, camera.position) <= range * range))
        return false;
    switch (agent.type) {
        case AGENT_TYPE_CHARACTER: {
            // A character agent whose character is not known is not selectable.
            if (!agent.hasCharacter || agent.linked || agent.untargetable || id == EnvControlled() ||
                !agent.shown)
                return false;
            // A dead agent that is no player leaves the selection if it carries this flag and has
            // attitude 1. With attitude 2 the same corpse stays selectable.
            if (agent.life == LIFE_DEAD && !agent.player && (agent.charFlags & CHAR_FLAG_NPC_DEFEATED_HIDDEN) &&
                agent.attitude == 1)
                return false;
            // Living and dead characters are done here. A downed one has to be the forced target,
            // friendly, or attackable and lootable.
            if (agent.life != LIFE_DOWNED)
                return true;
            if (id == GetForcedTarget() || Friendly(agent.attitude))
                return true;
            return Attackable(agent.attitude) && agent.lootable;
        }
        case AGENT_TYPE_GADGET:
            if (!agent.hasGadget || (agent.gadgetType == GADGET_TYPE_MULTI_PART && !agent.activeParts))
                return false;
            // Loot comes before GadgetRule: a gadget without health, or one flagged unselectable,
            // can still be chosen while it holds loot.
            if (agent.lootable)
                return true;
            return GadgetRule(agent);
        case AGENT_TYPE_ATTACK_TARGET:
            return agent.hasGadget && GadgetRule(agent);
        case AGENT_TYPE_ITEM:
            return agent.pickUp;
        default:
            return false;
    }
}

// AgentCanBeSelection succeeds only with an environment, so m_env can be used after it. The order
// of the two tests matters for that reason.
bool CContext::AgentCanBeActionChaseSelection(uint32_t agent) {
    return AgentCanBeSelection(agent) && m_env->ControlledAgent() != 0;
}

// The counterpart of Selectable, which refuses while spectating; this one demands it. Range,
// attitude and life play no part.
bool CContext::AgentCanBeSpectateSelection(uint32_t id) {
    AsAgent agent;
    return m_mode == CONTEXT_MODE_ACTIVE && Facts(id, &agent) && m_env->Spectating() && agent.shown;
}

// Separate from Selectable: neither range nor the selection's own rules are asked here.
// InteractionScoreOf adds the range, and an agent may pass one rule and fail the other.
bool CContext::InteractionRule(const AsAgent& agent) {
    if (agent.refusesInteraction || EnvSpectating())
        return false;
    const uint32_t controlled = EnvControlled();
    if (!controlled || agent.id == controlled)
        return false;
    switch (agent.type) {
        case AGENT_TYPE_GADGET:
            return agent.hasGadget && agent.interactable &&
                   (agent.gadgetType == GADGET_TYPE_INTERACT || Friendly(agent.attitude) ||
                    (agent.gadgetFlags & GADGET_FLAG_INTERACT));
        case AGENT_TYPE_ITEM:
            return agent.pickUp;
        case AGENT_TYPE_CHARACTER: {
            if (!agent.hasCharacter || (agent.charFlags & CHAR_FLAG_NO_INTERACTION))
                return false;
            // A living non-player who offers a service is enough by itself. Otherwise it takes a
            // living attackable agent, a revivable friend who is not alive, or loot.
            if (!agent.player && agent.life == LIFE_ALIVE && !Attackable(agent.attitude) && agent.offersService)
                return true;
            return (Attackable(agent.attitude) && agent.life == LIFE_ALIVE) ||
                   (agent.revivable && agent.life != LIFE_ALIVE && Friendly(agent.attitude)) || agent.lootable;
        }
        default:
            return false;
    }
}

bool CContext::AgentCanBeInteractionSelection(uint32_t id) {
    AsAgent agent;
    return m_mode == CONTEXT_MODE_ACTIVE && Facts(id, &agent) && InteractionRule(agent);
}

bool CContext::AgentIsDefeatedEnemy(uint32_t id) {
    AsAgent agent;
    return Facts(id, &agent) && agent.hasCharacter && agent.life == LIFE_DEAD && Attackable(agent.attitude);
}

bool CContext::AgentIsLootable(uint32_t id) {
    AsAgent agent;
    return Facts(id, &agent) && agent.lootable;
}

// With skipDowned set, a downed ally no longer counts and one in another state than alive or
// downed still does.
bool CContext::AgentIsRevivableAlly(uint32_t id, bool skipDowned) {
    AsAgent agent;
    return Facts(id, &agent) && agent.hasCharacter && agent.life != LIFE_ALIVE &&
           !(skipDowned && agent.life == LIFE_DOWNED) && agent.revivable && Friendly(agent.attitude);
}

// ---------------------------------------------------------------- scores

float CContext::InteractionScore(uint32_t id) { return InteractionScore(id, AsReadInteractionRanges()); }

// Gives 0 for an unknown agent or without a camera, the same answer as for one that may not be
// interacted with.
float CContext::InteractionScore(uint32_t id, const AsInteractionRanges& ranges) {
    AsAgent agent;
    AsCamera camera;
    return Facts(id, &agent) && Camera(&camera) ? InteractionScoreOf(agent, camera, ranges) : 0;
}

bool CContext::HasExtendedReach(const AsAgent& agent, float range) {
    // The cheap tests on the facts come first; the ability query and the ray follow for a locked,
    // dead character that is either attackable or a revivable friend.
    if (agent.id != m_locked || !agent.hasCharacter || agent.life != LIFE_DEAD ||
        !(Attackable(agent.attitude) || (agent.revivable && Friendly(agent.attitude))) ||
        !m_env->ControlledHasAbility(ABILITY_EXTENDED_REACH))
        return false;
    AsAgent own;
    // This reach is measured between the two agents, whereas InteractionScoreOf measures from the
    // camera; both distances must fit the extended range in the end.
    if (!Facts(EnvControlled(), &own) || !(Length(agent.position - own.position) <= range))
        return false;
    // The line between the two: the map in the way blocks it.
    TArray<AsRayHit> hits;
    // The ray runs between the middles of both bodies. RayHits returning false leaves the way
    // free, and hits on agents do not count as walls.
    if (m_env->RayHits(Raised(own.position, own.height / 2), Raised(agent.position, agent.height / 2), PICK_MASK,
                       &hits))
        for (const AsRayHit& hit : hits)
            if (!hit.agent)
                return false;
    return true;
}

// The score is the nearness, from 0 at the edge of the range to 1 at the camera, plus fixed
// bonuses. With range 700 and distance 350 it is 0.5; a dead enemy with loot at that distance gets
// 0.5 + 1 + 2 = 3.5. An agent with loot therefore scores at least 2, and one without never more
// than 2.
float CContext::InteractionScoreOf(const AsAgent& agent, const AsCamera& camera, const AsInteractionRanges& ranges) {
    if (m_mode != CONTEXT_MODE_ACTIVE)
        return 0;
    float range = 0;
    if (agent.type == AGENT_TYPE_GADGET)
        range = agent.interactionRadius;
    else if (agent.type == AGENT_TYPE_ITEM)
        range = ranges.item;
    else if (agent.type == AGENT_TYPE_CHARACTER)
        range = HasExtendedReach(agent, ranges.extended) ? ranges.extended : agent.player ? ranges.player : ranges.npc;
    // Most agents of a frame are out of reach: the square first, the rule
    // and the root only for those within it.
    const Coord3f d = agent.position - camera.position;
    // A range of zero or less means no interaction at all, and testing it here also keeps the
    // division below from dividing by zero.
    if (!(range > 0) || !(d.x * d.x + d.y * d.y + d.z * d.z <= range * range) || !InteractionRule(agent))
        return 0;
    const float distance = Length(d);
    if (!(distance <= range))
        return 0;
    float score = (range - distance) / range;
    if (agent.hasCharacter && agent.life == LIFE_DEAD && Attackable(agent.attitude))
        score += 1;
    if (agent.lootable)
        score += 2;
    if (agent.hasCharacter && agent.life != LIFE_ALIVE && agent.revivable && Friendly(agent.attitude))
        score += 1;
    return score;
}

// The range is half open: -1 is on the screen and 1 is not. A point at or behind the camera fails
// by its depth, even if x and y would fit.
bool CContext::OnScreen(const Coord3f& point) {
    Coord3f screen;
    return m_env->Project(point, &screen) && screen.z > 0 && screen.x >= -1 && screen.x < 1 && screen.y >= -1 &&
           screen.y < 1;
}

// Rates how well an agent lies in front of the camera, on the ground plane. The forward vector
// must be normalized and have z 0, as both callers prepare it. Results below the threshold become
// 0, which the callers read as no candidate.
float CContext::AutoTargetScore(const AsAgent& agent, const Coord3f& forward, const Coord3f& camera, float threshold) {
    if (agent.type == AGENT_TYPE_ITEM || agent.lootable)
        return 0;
    if (agent.type == AGENT_TYPE_GADGET && (!agent.hasGadget || agent.gadgetType == GADGET_TYPE_MULTI_PART))
        return 0;
    const Coord3f v{agent.position.x - camera.x, agent.position.y - camera.y, 0};
    const float dist = Length(v);
    const float weaponRange = EnvWeaponRange();
    // A weapon range of zero or less counts as unknown and gives way to 1800. A weapon of 900 and
    // an agent of radius 50 give 950.
    const float range = agent.radius + std::min(AUTO_TARGET_RANGE, weaponRange > 0 ? weaponRange : AUTO_TARGET_RANGE);
    // An agent at the camera has no direction: it scores nothing.
    if (!(dist > 0) || !(dist <= range))
        return 0;
    // Nearness within 168 units: 84 units away gives 0.5, and from 168 on it is 0.
    const float close = std::max(0.0f, (CLOSE_BONUS_DISTANCE - dist) / CLOSE_BONUS_DISTANCE);
    const float cosine = std::clamp(MathDot(forward, v) / dist, -1.0f, 1.0f);
    // Most agents of a frame are well outside the cone: their angle is at
    // least the cone's and adds nothing, so it takes no arc cosine. The cut
    // sits a little inside cos(cone), wider than the arc cosine's rounding.
    const float angle = cosine < AUTO_TARGET_CONE_COSINE_BELOW ? AUTO_TARGET_CONE : std::acos(cosine);
    const float cone = (AUTO_TARGET_CONE - angle) / AUTO_TARGET_CONE;
    // Falls slowly from 1 to about 0.9 at the full range. At half the range it is 0.95.
    const float far = std::max(0.0f, 1 - dist / (range / 0.100000024f));
    const bool skill = agent.id == m_skillTarget;
    // Blends the two by the squared cone share. At 900 of 1800 units, straight ahead gives 0.95,
    // while 30 degrees to the side halves the cone share and leaves 0.25 * 0.95 = 0.2375. Outside
    // the cone just the nearness remains, so an agent close by can still score.
    float w = (far - close) * (angle < AUTO_TARGET_CONE ? cone * cone : 0) + close;
    // The skill target is lifted to at least 0.4, so it stays a candidate at the cone's edge:
    // 0.2375 becomes 0.5425.
    if (skill)
        w = 0.6f * w + 0.4f;
    const float kindFactor = agent.category == CATEGORY_ENEMY_1 ? 1.0f : 0.5f;
    float shape = 1;
    if (!IsReticleMode()) {
        // Without the reticle a distant agent loses a fifth: shape is 0.8 with no nearness, 0.95
        // at nearness 0.5 and 1 at the camera.
        shape = 0.8f + 0.19999999f * (1 - (1 - close) * (1 - close));
        if (skill)
            shape = 0.6f * shape + 0.4f;
    }
    // The projection is asked just for agents that have a score to lose.
    const float visible = w > 0 && OnScreen(agent.position) ? 1.0f : 0.0f;
    const float score = shape * kindFactor * visible * w;
    return threshold > score ? 0 : score;
}

float CContext::GetAutoTargetScore(uint32_t id) {
    AsAgent agent;
    AsCamera camera;
    if (!AgentCanBeSelection(id) || !Facts(id, &agent) || !Camera(&camera))
        return 0;
    Coord3f forward{camera.forward.x, camera.forward.y, 0};
    if (!forward.Normalize(1e-6f))
        return 0;
    // Threshold 0 returns the raw score, where the frame's pass cuts off below 0.3.
    return AutoTargetScore(agent, forward, camera.position, 0);
}

// Rates how near the cursor is to the line from an agent's feet to its head on the screen. The
// scale widens the area that counts, and an agent the cursor's ray really hit skips the limits on
// distance.
float CContext::HoverScore(const AsAgent& agent, const Coord3f& origin, const Coord3f& direction, float length,
                           float scale) {
    // Characters are pointed at by the middle of their height.
    const Coord3f p = agent.type == AGENT_TYPE_CHARACTER ? Raised(agent.position, agent.height / 2) : agent.position;
    if (MathDot(direction, p - origin) < 0)
        return 0;
    if (agent.type == AGENT_TYPE_GADGET && agent.gadgetType == GADGET_TYPE_MULTI_PART)
        return 0;
    const bool cursorHit = agent.id == m_pick.agent && m_pick.hit;
    // What lies beyond the point the ray hit is hidden behind it and drops out, with the agent's
    // radius and 24 units to spare. The locked agent, the skill target and the agent that was hit
    // are exempt.
    if (agent.id != m_locked && agent.id != m_skillTarget && !cursorHit &&
        !(Length(p - origin) <= agent.radius + HOVER_RANGE_PAD + length))
        return 0;
    // Large bodies get a wider area: a view radius of 256 adds 1 to the scale.
    if (agent.type == AGENT_TYPE_CHARACTER && agent.viewRadius > 128)
        scale += agent.viewRadius / 128 - 1;
    Coord3f bottom, top;
    const bool b = m_env->Project(agent.position, &bottom) && bottom.z > 0;
    const bool t = m_env->Project(Raised(agent.position, agent.height), &top) && top.z > 0;
    if (!b && !t)
        return 0;
    // With one end behind the camera the other stands for both, so the line shrinks to a point. If
    // both ends are behind, the agent was dropped above.
    if (!b)
        bottom = top;
    if (!t)
        top = bottom;
    // The squared distance from the cursor to the projected segment.
    const float ax = bottom.x, ay = bottom.y, dx = top.x - ax, dy = top.y - ay;
    const float segment2 = dx * dx + dy * dy;
    // The share along the line nearest to the cursor, held within the two ends. A line without
    // length would divide by zero and uses its single point.
    float u = segment2 > 0 ? ((m_cursor.x - ax) * dx + (m_cursor.y - ay) * dy) / segment2 : 0;
    u = std::clamp(u, 0.0f, 1.0f);
    const float ex = ax + u * dx - m_cursor.x, ey = ay + u * dy - m_cursor.y;
    const float e = ex * ex + ey * ey;
    const float depth = (bottom.z + top.z) / 2;
    if (!cursorHit) {
        // The allowed distance shrinks with depth: at scale 1 it is 0.2 at depth 0, 0.105 at 2000
        // and 0.01 from 4000 on.
        const float limit = ((HOVER_DEPTH - std::min(depth, HOVER_DEPTH)) / HOVER_DEPTH * 0.19f + 0.01f) * scale;
        if (!(e < limit * limit))
            return 0;
    }
    const float g = 0.2f * scale;
    // Falls from 1 on the line to 0 at a distance of g. At scale 1 a distance of 0.1 gives (0.04 -
    // 0.01) / 0.04 = 0.75.
    float v = (g * g - e) / (g * g);
    // An agent hit by the ray keeps at least 0.01, so it still beats having no hover at all.
    v = cursorHit ? std::max(v, 0.01f) : std::max(v, 0.0f);
    if (!std::isfinite(v))
        return 0;
    if (Enemy(agent.category) || agent.id == m_locked)
        return v;
    // Agents that are neither enemies nor locked are pushed down: 0.8 becomes about 0.41, and
    // about 0.17 in reticle mode with a skill target. An enemy near the cursor thus wins over a
    // friend slightly nearer to it.
    const float v4 = v * v * v * v;
    return IsReticleMode() && m_skillTarget ? v4 * v4 : v4;
}

bool CContext::Visible(const AsAgent& agent, const Coord3f& from) {
    const uint32_t controlled = m_env->ControlledAgent();
    const Coord3f aim = Raised(agent.position, agent.height / 2);
    // Only the map blocks sight: agents' bodies do not.
    auto blocked = [&](const Coord3f& a) {
        TArray<AsRayHit> hits;
        if (!m_env->RayHits(a, aim, PICK_MASK, &hits))
            return false;
        for (const AsRayHit& hit : hits)
            if (!hit.agent)
                return true;
        return false;
    };
    // One free line is enough: first from the given point, then from the middle of the controlled
    // agent. The second is tried when the camera's view is blocked, for instance by a corner the
    // character can see past.
    if (!blocked(from))
        return true;
    AsAgent own;
    if (!Facts(controlled, &own))
        return false;
    return !blocked(Raised(own.position, own.height / 2));
}

// Who may take part in cycling at all, before any score: no loot, selectable, within 3000 units of
// the camera on the ground, and of the right category. An unknown kind matches nobody.
bool CContext::CycleEligible(const AsAgent& agent, uint32_t kind) {
    AsCamera camera;
    if (agent.lootable || !Camera(&camera) || !Selectable(agent, camera) ||
        !(Horizontal2(agent.position, camera.position) <= CYCLE_RADIUS * CYCLE_RADIUS))
        return false;
    if (kind == KIND_ENEMY)
        return Enemy(agent.category);
    if (kind == KIND_ALLY)
        return agent.category == CATEGORY_ALLY_0 || agent.category == CATEGORY_ALLY_3;
    return false;
}

float CContext::CycleScore(const AsAgent& agent, uint32_t kind, const Coord3f& point) {
    AsCamera camera;
    if (!CycleEligible(agent, kind) || !Camera(&camera))
        return 0;
    const float d2 = Horizontal2(agent.position, camera.position);
    Coord3f screen;
    if (!m_env->Project(Raised(agent.position, agent.height / 2), &screen))
        return 0;
    // The distance from the middle of the screen, divided so that centre reaches 0 at a squared
    // distance of 1.4. At the exact middle centre is 1.
    const float u = std::clamp((screen.x * screen.x + screen.y * screen.y) / 1.4f, 0.0f, 1.0f);
    const float centre = 1 - std::sqrt(u);
    // The ray queries of Visible come last among the tests, after the cheaper ones have thinned
    // out the agents.
    if (!OnScreen(agent.position) || !Visible(agent, point))
        return 0;
    float bonus = 0;
    if (agent.type == AGENT_TYPE_CHARACTER) {
        if (agent.player || (agent.charFlags & CHAR_FLAG_PLAYER_LIKE))
            bonus += 1;
        if (agent.charFlags & CHAR_FLAG_PRIORITY)
            bonus += 1.1f;
    }
    else if (agent.type == AGENT_TYPE_ATTACK_TARGET && agent.gadgetType == GADGET_TYPE_MULTI_PART)
        bonus += 1.5f;
    // Works out to 0.7 of the centre value plus 0.3 of the nearness, then the bonus. In the middle
    // of the screen at 1500 units nearness is 0.75 and the score 0.925. A bonus of 1 or more
    // outweighs any difference in position.
    const float score = (1 - d2 / (CYCLE_RADIUS * CYCLE_RADIUS) - centre) * 0.3f + centre + bonus;
    return std::isfinite(score) ? score : 0;
}

float CContext::GetTabTargetScore(uint32_t id) {
    AsAgent agent;
    AsCamera camera;
    if (!Facts(id, &agent) || !Camera(&camera))
        return 0;
    return CycleScore(agent, KIND_ENEMY, camera.position);
}

// ---------------------------------------------------------------- queries

uint32_t CContext::GetTarget() const {
    // In reticle mode the skill target goes before the lock and the auto selection is ignored.
    // Otherwise the lock goes first and the auto selection fills in when there is none.
    if (IsReticleMode())
        return m_skillTarget ? m_skillTarget : GetLockedSelection();
    return GetLockedSelection() ? GetLockedSelection() : m_auto;
}

uint32_t CContext::GetReticleSelection(bool fallback) const {
    if (m_mode != CONTEXT_MODE_ACTIVE)
        return 0;
    // The candidate is given out just on request; it passed the target tests of RefreshReticle but
    // is not the locked agent under the reticle.
    return m_reticle ? m_reticle : fallback ? m_reticleCandidate : 0;
}

uint32_t CContext::GetHoverSelectionUnderCursor() {
    AsAgent agent;
    if (!Facts(m_hover, &agent))
        return 0;
    if (agent.type == AGENT_TYPE_ATTACK_TARGET)
        return m_hover;
    // The stored hover may stem from an earlier cursor position, so it is scored again against the
    // present ray. Attack targets skip this test.
    const AsPick& pick = PickAtCursor();
    const float length = PickReach(pick);
    return HoverScore(agent, pick.origin, pick.direction, length, std::max(m_hoverBoost, 1.0f)) > 0 ? m_hover : 0;
}

// ---------------------------------------------------------------- picking

const AsPick& CContext::PickAtCursor() {
    if (m_flags & FLAG_PICK_CACHED)
        return m_pick;
    // Marked as cached before any work is done, so a failed ray is remembered too and not asked
    // for again until the flag is cleared.
    m_flags |= FLAG_PICK_CACHED;
    m_flags &= ~FLAG_PICK_HIT;
    m_pick = AsPick{};
    Coord3f origin, direction;
    if (!m_env || !m_env->CursorRay(m_cursor, &origin, &direction))
        return m_pick;
    m_pick.origin = origin;
    m_pick.direction = direction;
    TArray<AsRayHit> hits;
    ++m_pickQueries;
    if (!m_env->RayHits(origin, origin + direction * PICK_RAY_LENGTH, PICK_MASK, &hits))
        return m_pick;
    // Hits of no distance (bad geometry) are no hits.
    TArray<AsRayHit> sorted;
    // Beyond dropping bad hits, this keeps NaN out of the sort, whose comparison needs a
    // consistent order.
    for (const AsRayHit& hit : hits)
        if (std::isfinite(hit.distance))
            sorted.Add(hit);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const AsRayHit& a, const AsRayHit& b) { return a.distance < b.distance; });
    for (const AsRayHit& hit : sorted) {
        AsAgent agent;
        // A gadget flagged as pick-through is looked past and the next hit is tried. A hit on the
        // map has agent 0 and ends the search like any other.
        if (hit.agent && Facts(hit.agent, &agent) && agent.type == AGENT_TYPE_GADGET &&
            (agent.gadgetFlags & GADGET_FLAG_PICK_THROUGH))
            continue;
        m_flags |= FLAG_PICK_HIT;
        m_pick.hit = true;
        m_pick.point = hit.point;
        m_pick.normal = hit.normal;
        m_pick.agent = hit.agent;
        break;
    }
    return m_pick;
}

bool CContext::GetRayAtCursorOffset(float dx, float dy, Coord3f* origin, Coord3f* direction) {
    return m_env && m_env->CursorRay(Coord2f{m_cursor.x + dx, m_cursor.y + dy}, origin, direction);
}

// Finds the point the cursor means and the direction to it from the middle of the controlled
// agent. The direction stays zero if the two coincide, and the call still returns true; false
// means there is no controlled agent.
bool CContext::GetAimDirection(Coord3f* direction, float range, Coord3f* point) {
    AsAgent own;
    *direction = Coord3f{0, 0, 0};
    if (!m_env || !Facts(m_env->ControlledAgent(), &own))
        return false;
    range = std::max(range, AIM_RANGE_MIN);
    const Coord3f s = Raised(own.position, own.height / 2);
    const AsPick& pick = PickAtCursor();
    const Coord3f o = pick.origin, r = pick.direction;
    Coord3f t;
    // The hit is used if it lies within range and not behind the body as seen along the ray.
    // Otherwise a point on the ray at the edge of the range takes its place.
    if (pick.hit && Length(pick.point - s) <= range && MathDot(r, pick.point - s) >= 0)
        t = pick.point;
    else {
        const float d = std::fabs(MathDot(r, o - s));
        const Coord3f q = o + r * d;
        // q is the foot of the body on the ray and a its distance. The ray leaves the sphere
        // around the body sqrt(range² - a²) further on: range 600 and a = 360 give 480. If a
        // exceeds the range the ray misses the sphere, and q itself is used, which also avoids a
        // negative root.
        const float a = Length(s - q);
        t = a > range ? q : q + r * std::sqrt(range * range - a * a);
    }
    Coord3f towards = t - s;
    if (towards.Normalize(1e-6f))
        *direction = towards;
    if (point)
        *point = t;
    return true;
}

bool CContext::GetMarkerPosition(const Coord3f& world, const AsScreenRect& rect, float width, float height,
                                 Coord2f* out, Coord2f* size) {
    Coord3f screen;
    if (!m_env || !m_env->Project(world, &screen))
        return false;
    *out = AsConstPlaceMarker(screen, rect, width, height, size);
    return true;
}

// ---------------------------------------------------------------- history

bool CContext::HistoryHas(uint32_t agent) const {
    for (uint32_t id : m_history)
        if (id == agent)
            return true;
    return false;
}

// Starts a list of one with the cursor on it, so the next step forward looks for an agent not yet
// visited.
void CContext::HistoryRestart(uint32_t agent) {
    m_history.Clear();
    m_history.Add(agent);
    m_historyCursor = 0;
}

void CContext::HistoryRemoveAt(int index) {
    m_history.RemoveAt(static_cast<unsigned>(index));
    // Keeps the cursor on the same agent. With the cursor at 2, removing entry 0 moves it to 1;
    // removing entry 2 itself sets it to -1. A cursor is thus either -1 or a valid index, which
    // the setters rely on when they index with it.
    if (m_historyCursor > index)
        --m_historyCursor;
    else if (m_historyCursor == index)
        m_historyCursor = -1;
}

void CContext::HistoryClear() {
    m_history.Clear();
    m_historyCursor = -1;
}

// Picks the next or previous target in three stages and leaves the cursor on it. Stepping back
// returns to agents visited before, and stepping forward reaches new ones once the list is used
// up. It changes just the history; locking the result is the caller's part.
uint32_t CContext::CycleStep(uint32_t kind, const Coord3f& point, bool forward) {
    // Remembered so that DropAgent can go on with the same kind of target when the current one
    // disappears.
    m_historyKind = kind;
    auto scoreOf = [&](uint32_t id) {
        AsAgent agent;
        return Facts(id, &agent) ? CycleScore(agent, kind, point) : 0.0f;
    };
    // 1. Along the history from the cursor.
    if (forward) {
        // A removal moves the next entry into place i, so i does not advance. From A, B, C with
        // the cursor on A, a B that scores nothing is removed and C is found at index 1.
        for (int i = m_historyCursor + 1; i < static_cast<int>(m_history.Count());) {
            if (scoreOf(m_history[i]) > 0) {
                m_historyCursor = i;
                return m_history[i];
            }
            HistoryRemoveAt(i);
        }
    }
    else if (m_historyCursor > 0) {
        // Removing an entry below the cursor lowers the cursor too, so it still names the same
        // agent while i moves on down.
        for (int i = m_historyCursor - 1; i >= 0; --i) {
            if (scoreOf(m_history[i]) > 0) {
                m_historyCursor = i;
                return m_history[i];
            }
            HistoryRemoveAt(i);
        }
    }
    // 2. An agent the history does not hold: the best (or, backward, the
    // least) scoring one.
    AsCamera camera;
    if (Camera(&camera)) {
        TArray<uint32_t> ids;
        m_env->QueryAgents(camera.position, CYCLE_RADIUS, &ids);
        uint32_t best = 0;
        float bestScore = 0;
        for (uint32_t id : ids) {
            if (HistoryHas(id))
                continue;
            const float score = scoreOf(id);
            // The first scoring agent is taken whatever its score: going backward, a start value
            // of 0 could never be undercut.
            if (score > 0 && (!best || (forward ? score > bestScore : score < bestScore))) {
                best = id;
                bestScore = score;
            }
        }
        if (best) {
            if (forward) {
                m_history.Add(best);
                m_historyCursor = static_cast<int>(m_history.Count()) - 1;
            }
            else {
                m_history.InsertAt(0) = best;
                m_historyCursor = 0;
            }
            return best;
        }
    }
    // 3. Round again: the oldest scoring node goes to the end (backward:
    // the newest to the front).
    while (m_history.Count()) {
        // The entry is taken out before it is tested and put back if it scores. An agent that
        // scores nothing is gone for good, so the loop ends at the latest when the list is empty.
        // With a single scoring entry the same agent comes round again.
        const int i = forward ? 0 : static_cast<int>(m_history.Count()) - 1;
        const uint32_t id = m_history[i];
        const bool scores = scoreOf(id) > 0;
        HistoryRemoveAt(i);
        if (!scores)
            continue;
        if (forward) {
            m_history.Add(id);
            m_historyCursor = static_cast<int>(m_history.Count()) - 1;
        }
        else {
            m_history.InsertAt(0) = id;
            m_historyCursor = 0;
        }
        return id;
    }
    m_historyCursor = -1;
    return 0;
}

void CContext::TargetNext(uint32_t kind, bool noSkip) {
    AsCamera camera;
    if (m_mode != CONTEXT_MODE_ACTIVE || !Camera(&camera))
        return;
    uint32_t c = CycleStep(kind, camera.position, true);
    // The cycle may arrive at the agent already targeted, and the key press would seem to do
    // nothing; one more step is taken then. With noSkip the first result stands.
    if (!noSkip && c && (c == m_locked || c == m_skillTarget))
        c = CycleStep(kind, camera.position, true);
    if (c)
        SetLockedSelection(c);
}

void CContext::TargetPrev(uint32_t kind) {
    AsCamera camera;
    if (m_mode != CONTEXT_MODE_ACTIVE || !Camera(&camera))
        return;
    // With no lock and no cycle begun, the auto selection enters the history as the starting
    // point, so that the step back leads away from the agent already in use.
    if (m_historyCursor < 0 && !m_locked && !m_skillTarget && m_auto) {
        AsAgent agent;
        if (Facts(m_auto, &agent) && CycleScore(agent, kind, camera.position) > 0) {
            m_history.Add(m_auto);
            m_historyCursor = static_cast<int>(m_history.Count()) - 1;
        }
    }
    uint32_t c = CycleStep(kind, camera.position, false);
    if (c && c == m_locked)
        c = CycleStep(kind, camera.position, false);
    if (c)
        SetLockedSelection(c);
}

// The agents are gathered around the camera, but nearness is measured from the controlled agent,
// in all three axes. Without one the answer is 0. At equal distances the first found wins.
uint32_t CContext::FindNearestTarget(uint32_t kind) {
    AsCamera camera;
    AsAgent own;
    if (m_mode != CONTEXT_MODE_ACTIVE || !Camera(&camera) || !Facts(m_env->ControlledAgent(), &own))
        return 0;
    TArray<uint32_t> ids;
    m_env->QueryAgents(camera.position, CYCLE_RADIUS, &ids);
    uint32_t best = 0;
    float bestDistance = NEAREST_LIMIT;
    for (uint32_t id : ids) {
        AsAgent agent;
        if (!Facts(id, &agent) || !CycleEligible(agent, kind) || !Visible(agent, camera.position))
            continue;
        const float distance = Length(agent.position - own.position);
        if (distance < bestDistance) {
            best = id;
            bestDistance = distance;
        }
    }
    return best;
}

// Stands in for a multi-part gadget, whose attack targets are locked in its place. The part
// nearest to the camera is chosen first and tested afterwards: if it may not be selected the
// answer is 0 and no other part is tried.
uint32_t CContext::NearestPart(uint32_t gadgetAgent) {
    AsCamera camera;
    if (!Camera(&camera))
        return 0;
    TArray<uint32_t> parts;
    m_env->GadgetParts(gadgetAgent, &parts);
    uint32_t best = 0;
    float bestDistance = 0;
    for (uint32_t id : parts) {
        AsAgent part;
        if (!Facts(id, &part))
            continue;
        const float distance = Length(part.position - camera.position);
        if (!best || distance < bestDistance) {
            best = id;
            bestDistance = distance;
        }
    }
    return best && AgentCanBeSelection(best) ? best : 0;
}

// Takes the best cycle score, not the shortest distance, from the agents around the player rather
// than the camera. CycleEligible still applies its own limit from the camera.
uint32_t CContext::FindBestTargetNearPlayer(uint32_t kind) {
    AsCamera camera;
    AsAgent own;
    if (m_mode != CONTEXT_MODE_ACTIVE || !Camera(&camera) || !Facts(m_env->ControlledAgent(), &own))
        return 0;
    const float radius = std::min(CYCLE_RADIUS, m_env->WeaponRange());
    TArray<uint32_t> ids;
    m_env->QueryAgents(own.position, radius, &ids);
    uint32_t best = 0;
    float bestScore = 0;
    for (uint32_t id : ids) {
        AsAgent agent;
        if (!Facts(id, &agent))
            continue;
        const float score = CycleScore(agent, kind, camera.position);
        if (score > bestScore) {
            best = id;
            bestScore = score;
        }
    }
    AsAgent agent;
    if (best && Facts(best, &agent) && agent.type == AGENT_TYPE_GADGET && agent.gadgetType == GADGET_TYPE_MULTI_PART)
        return NearestPart(best);
    return best;
}

// ---------------------------------------------------------------- setters

void CContext::NotifyTarget() {
    // The target is derived from several selections, so it is compared with the one last told.
    // Setters can call this freely, and two changes that cancel out cause no notice.
    const uint32_t target = GetTarget();
    if (target == m_toldTarget)
        return;
    const uint32_t previous = std::exchange(m_toldTarget, target);
    Tell(&IAgentSelectionNotify::OnTargetChanged, previous);
}

void CContext::NotifyLocked() {
    const uint32_t locked = GetLockedSelection();
    if (locked == m_toldLocked)
        return;
    const uint32_t previous = std::exchange(m_toldLocked, locked);
    Tell(&IAgentSelectionNotify::OnLockedSelectionChanged, previous);
}

void CContext::RefreshCombat() {
    uint32_t combat = 0;
    // The lock alone is considered if there is one: a locked gadget gives no combat selection,
    // even with an enemy as the skill target.
    const uint32_t candidate = m_locked ? m_locked : m_skillTarget;
    AsAgent agent;
    if (Facts(candidate, &agent) && agent.hasCharacter && Attackable(agent.attitude) && agent.life == LIFE_ALIVE)
        combat = candidate;
    if (combat == m_combat)
        return;
    const uint32_t previous = std::exchange(m_combat, combat);
    Tell(&IAgentSelectionNotify::OnCombatSelectionChanged, previous);
}

void CContext::SetAuto(uint32_t agent, float score) {
    // The score is renewed even when the agent stays the same; the rest follows on a change.
    m_autoScore = agent ? score : 0;
    if (agent == m_auto)
        return;
    // A fresh choice starts with the full factor of 1.1, which Advance then lets fade, so two
    // agents of nearly equal score do not alternate.
    m_stickiness = STICKINESS;
    const uint32_t previous = std::exchange(m_auto, agent);
    Tell(&IAgentSelectionNotify::OnAutoSelectionChanged, previous);
    NotifyTarget();
}

void CContext::ClearAuto() {
    m_stickiness = STICKINESS;
    m_autoScore = 0;
    if (!m_auto)
        return;
    const uint32_t previous = std::exchange(m_auto, 0u);
    Tell(&IAgentSelectionNotify::OnAutoSelectionChanged, previous);
    NotifyTarget();
}

void CContext::SetHover(uint32_t agent) {
    if (agent == m_hover)
        return;
    const uint32_t previous = std::exchange(m_hover, agent);
    Tell(&IAgentSelectionNotify::OnHoverSelectionChanged, previous);
    NotifyTarget();
}

void CContext::SetRawInteraction(uint32_t agent, float score, const AsInteractionRanges* ranges) {
    m_interactionRaw = agent;
    m_interactionScore = agent ? score : 0;
    RefreshExposedInteraction(ranges);
}

// The raw choice is shown to listeners just while the controlled agent is alive, no conversation
// is open and the score is still above 0. The two are kept apart so that the choice survives a
// conversation. Without given ranges they are read anew.
void CContext::RefreshExposedInteraction(const AsInteractionRanges* ranges) {
    uint32_t exposed = 0;
    AsAgent own;
    if (m_interactionRaw && m_env && Facts(m_env->ControlledAgent(), &own) && own.life == LIFE_ALIVE &&
        !m_env->HasCurrentConversation() &&
        (ranges ? InteractionScore(m_interactionRaw, *ranges) : InteractionScore(m_interactionRaw)) > 0)
        exposed = m_interactionRaw;
    if (exposed == m_interactionExposed)
        return;
    const uint32_t previous = std::exchange(m_interactionExposed, exposed);
    Tell(&IAgentSelectionNotify::OnInteractionSelectionChanged, previous);
}

void CContext::SetActionChaseSelection(uint32_t agent) {
    if (agent && !AgentCanBeActionChaseSelection(agent))
        return;
    if (agent == m_actionChase)
        return;
    // Stored before the lock is set, so listeners called by the lock already find the new chase
    // selection.
    const uint32_t previous = std::exchange(m_actionChase, agent);
    if (agent)
        SetLockedSelection(agent);
    Tell(&IAgentSelectionNotify::OnActionChaseSelectionChanged, previous);
}

void CContext::SetLockedSelection(uint32_t agent) {
    if (agent && !AgentCanBeSelection(agent))
        return;
    // While a combat effect forces a target, only it may be locked.
    if ((m_flags & FLAG_FORCED_TARGET) && agent != m_forced)
        return;
    if (agent == m_locked)
        return;
    AsAgent facts;
    // Letting go of an attack target keeps its gadget.
    if (!agent && Facts(m_locked, &facts) && facts.type == AGENT_TYPE_ATTACK_TARGET && facts.gadgetAgent &&
        AgentCanBeSelection(facts.gadgetAgent))
        agent = facts.gadgetAgent;
    // A multi-part gadget is never locked itself. If its nearest part cannot be selected, agent
    // becomes 0 and the lock is cleared.
    if (agent && Facts(agent, &facts) && facts.type == AGENT_TYPE_GADGET && facts.gadgetType == GADGET_TYPE_MULTI_PART)
        agent = NearestPart(agent);
    // Tested a second time because the exchanges above can lead back to the agent already locked,
    // for instance from a part to its gadget and to the same part again.
    if (agent == m_locked)
        return;
    m_locked = agent;
    if (agent) {
        ClearAuto();
        // CycleStep has already put the cursor on its agent, which keeps the list for further
        // steps. A lock from elsewhere, or one moved to a gadget's part, begins a new list.
        if (m_historyCursor < 0 || m_history[static_cast<unsigned>(m_historyCursor)] != agent)
            HistoryRestart(agent);
    }
    else
        HistoryClear();
    RefreshCombat();
    // Clearing the lock sends nothing, and neither does locking an item.
    if (agent && Facts(agent, &facts) && AsConstIsTargetType(facts.type))
        m_env->SendTarget(agent);
    NotifyLocked();
    NotifyTarget();
}

void CContext::SetLockedSpectateSelection(uint32_t agent) {
    if (agent && !AgentCanBeSpectateSelection(agent))
        return;
    if (agent == m_lockedSpectate)
        return;
    m_lockedSpectate = agent;
    NotifyLocked();
    NotifyTarget();
}

// Stores the agent without asking any rule. A new one also restarts the history, so cycling goes
// on from it; clearing leaves the history as it is.
void CContext::SetSkillTargetSelection(uint32_t agent) {
    if (agent == m_skillTarget)
        return;
    const uint32_t previous = std::exchange(m_skillTarget, agent);
    if (agent)
        HistoryRestart(agent);
    Tell(&IAgentSelectionNotify::OnSkillTargetSelectionChanged, previous);
    RefreshCombat();
    NotifyTarget();
}

void CContext::SetReticleMode(bool on) {
    SetFlag(FLAG_RETICLE, on);
    if (on)
        ClearAuto();
    // The mode changes what GetTarget prefers, so the target can change although no selection did.
    NotifyTarget();
}

void CContext::SetCursorHover(bool on) {
    SetFlag(FLAG_CURSOR_HOVER, on);
    RefreshHover();
}

void CContext::SetCursorPosition(float x, float y) {
    m_cursor = Coord2f{x, y};
    // Without this a pick already made in this frame would go on answering for the old position.
    InvalidateCursorPick();
}

void CContext::SetForcedTarget(uint32_t agent) {
    m_forced = agent;
    // The flag and m_forced must be in place before the lock is set, since SetLockedSelection lets
    // the forced agent through by comparing with them. Passing 0 lifts the restriction and leaves
    // the present lock alone.
    SetFlag(FLAG_FORCED_TARGET, agent != 0);
    if (agent && AgentCanBeSelection(agent))
        SetLockedSelection(agent);
}

void CContext::ClearTargets() {
    SetLockedSelection(0);
    SetSkillTargetSelection(0);
    // Needed on its own: SetLockedSelection returns early when nothing is locked, and the history
    // would survive.
    HistoryClear();
}

void CContext::RefreshHover() {
    AsCamera camera;
    uint32_t best = 0;
    // If hovering is not wanted, or there is no camera, best stays 0 and SetHover clears the old
    // hover. Turning the cursor hover off relies on that.
    if (((m_flags & FLAG_CURSOR_HOVER) || IsReticleMode()) && m_mode == CONTEXT_MODE_ACTIVE && Camera(&camera)) {
        const AsPick& pick = PickAtCursor();
        const float length = PickReach(pick);
        TArray<uint32_t> ids;
        m_env->QueryAgents(camera.position, SELECTION_RANGE, &ids);
        float bestScore = 0;
        for (uint32_t id : ids) {
            AsAgent agent;
            if (!Facts(id, &agent) || !Selectable(agent, camera))
                continue;
            const float score = HoverScore(agent, pick.origin, pick.direction, length, 1);
            if (score > bestScore) {
                best = id;
                bestScore = score;
            }
        }
    }
    SetHover(best);
}

// ---------------------------------------------------------------- life

void CContext::SetContextMode(AsContextMode mode) {
    if (mode == m_mode)
        return;
    // Becoming active needs no cleaning, because the way out of that mode has already emptied the
    // selections.
    if (mode == CONTEXT_MODE_ACTIVE) {
        m_mode = mode;
        return;
    }
    // Everything goes, each with its notice.
    m_flags &= ~FLAG_FORCED_TARGET;
    m_forced = 0;
    if (m_actionChase) {
        const uint32_t previous = std::exchange(m_actionChase, 0u);
        Tell(&IAgentSelectionNotify::OnActionChaseSelectionChanged, previous);
    }
    ClearAuto();
    SetHover(0);
    // Set directly and not through SetLockedSelection, which would move from an attack target to
    // its gadget instead of letting go. NotifyLocked at the end reports the change.
    m_locked = 0;
    if (m_skillTarget) {
        const uint32_t previous = std::exchange(m_skillTarget, 0u);
        Tell(&IAgentSelectionNotify::OnSkillTargetSelectionChanged, previous);
    }
    m_interactionRaw = 0;
    m_interactionScore = 0;
    RefreshExposedInteraction();
    m_lockedSpectate = 0;
    m_reticle = m_reticleCandidate = 0;
    HistoryClear();
    // The mode changes after the selections are emptied, so listeners called above still see the
    // old one; the combined notices below come with the new mode in place.
    m_mode = mode;
    RefreshCombat();
    NotifyLocked();
    NotifyTarget();
}

// Removes every trace of one agent from the context. The fields are cleared directly because the
// agent's facts may no longer be available to the ordinary setters.
void CContext::DropAgent(uint32_t agent) {
    if (!agent)
        return;
    // Noted before anything is removed, since the cursor no longer names the agent afterwards.
    const bool cycling = m_historyCursor >= 0 && m_history[static_cast<unsigned>(m_historyCursor)] == agent;
    if (m_actionChase == agent) {
        m_actionChase = 0;
        Tell(&IAgentSelectionNotify::OnActionChaseSelectionChanged, agent);
    }
    if (m_auto == agent)
        ClearAuto();
    if (m_hover == agent)
        SetHover(0);
    if (m_forced == agent) {
        m_forced = 0;
        m_flags &= ~FLAG_FORCED_TARGET;
    }
    if (m_locked == agent)
        m_locked = 0;
    if (m_skillTarget == agent) {
        m_skillTarget = 0;
        Tell(&IAgentSelectionNotify::OnSkillTargetSelectionChanged, agent);
    }
    if (m_interactionRaw == agent)
        SetRawInteraction(0, 0);
    if (m_lockedSpectate == agent)
        m_lockedSpectate = 0;
    if (m_reticle == agent)
        m_reticle = 0;
    if (m_reticleCandidate == agent)
        m_reticleCandidate = 0;
    if (m_pick.agent == agent)
        m_pick.agent = 0;
    int at = -1;
    for (unsigned i = 0; i < m_history.Count(); ++i)
        if (m_history[i] == agent)
            at = static_cast<int>(i);
    if (at >= 0) {
        HistoryRemoveAt(at);
        // Placed before the gap, so the search below begins with the entry that followed. Dropping
        // B from A, B, C leaves the cursor at 0 and tries C at index 1.
        if (cycling)
            m_historyCursor = at - 1;
    }
    RefreshCombat();
    NotifyLocked();
    NotifyTarget();
    // The cycle moves on to the next target of the history that still scores.
    AsCamera camera;
    if (cycling && !m_locked && Camera(&camera)) {
        AsAgent next;
        for (int i = m_historyCursor + 1; i < static_cast<int>(m_history.Count());) {
            if (Facts(m_history[i], &next) && CycleScore(next, m_historyKind, camera.position) > 0) {
                m_historyCursor = i;
                // The cursor already names this agent, so the lock keeps the history. It is moved
                // first for that reason.
                SetLockedSelection(m_history[i]);
                return;
            }
            HistoryRemoveAt(i);
        }
    }
}

void CContext::OnCharacterRemoved(uint32_t agent) {
    // Must come before DropAgent, which clears the lock: the search for a successor starts from
    // the locked agent's position and attitude.
    if (agent && agent == m_locked && agent != GetForcedTarget())
        RetargetDefeated(true);
    DropAgent(agent);
}

void CContext::RetargetDefeated(bool force) {
    AsAgent locked;
    AsCamera camera;
    if (!Facts(m_locked, &locked) || !Camera(&camera))
        return;
    // A lock that still qualifies stays. With force, one that has become lootable is replaced all
    // the same.
    if (AgentCanBeSelection(m_locked) && !(force && locked.lootable))
        return;
    if (!Attackable(locked.attitude))
        return;
    TArray<uint32_t> ids;
    m_env->QueryAgents(locked.position, RETARGET_RADIUS, &ids);
    uint32_t best = 0;
    float bestDistance = RETARGET_RADIUS;
    for (uint32_t id : ids) {
        AsAgent agent;
        // The successor must be of category 7, alive in the sense of not lootable, selectable and
        // on the screen, within 500 units in all three axes. If none is found the old lock is left
        // for the caller to deal with.
        if (id == m_locked || !Facts(id, &agent) || agent.category != CATEGORY_ENEMY_1 || agent.lootable ||
            !AgentCanBeSelection(id) || !OnScreen(agent.position))
            continue;
        const float distance = Length(agent.position - locked.position);
        if (distance <= bestDistance) {
            best = id;
            bestDistance = distance;
        }
    }
    if (best) {
        // The forced target alone may be locked while one is held.
        SetLockedSelection(best);
    }
}

void CContext::RefreshReticle() {
    m_reticle = m_reticleCandidate = 0;
    AsAgent own;
    if (!IsReticleMode() || !Facts(m_env->ControlledAgent(), &own))
        return;
    const float weapon = m_env->WeaponRange();
    const AsPick& pick = PickAtCursor();
    const float length = PickReach(pick);
    // Range is measured from the controlled agent, with the target's radius added: a weapon of 900
    // reaches an agent of radius 40 at 940 units.
    auto qualifies = [&](uint32_t id, AsAgent* agent) {
        return AgentCanBeSelection(id) && Facts(id, agent) &&
               (Enemy(agent->category) || agent->category == CATEGORY_ENEMY_VALUE) && !agent->lootable &&
               Length(agent->position - own.position) <= agent->radius + weapon;
    };
    AsAgent agent;
    // The locked agent gets a scale of at least 1.5, so the reticle holds on to it a little beside
    // its body. The hovered agent needs no new score, as the pass has just chosen it.
    if (m_locked && qualifies(m_locked, &agent) &&
        HoverScore(agent, pick.origin, pick.direction, length, std::max(m_lockedBoost, 1.5f)) > 0)
        m_reticle = m_locked;
    if (m_hover && qualifies(m_hover, &agent))
        m_reticleCandidate = m_hover;
}

// The pass over every agent of the frame: the interaction, auto and hover
// scores compete. The scores and rules are inlined into the one loop: they
// run for each of the hundreds of agents of a frame, and out of line every
// one of them reloaded what the frame holds constant.
[[gnu::flatten]] void CContext::ScoreAgents(const AsCamera& camera, const Coord3f& forward, bool doAuto, bool doHover,
                                            bool doInteraction, const AsPick& pick, float length,
                                            const AsInteractionRanges& ranges, PassBest* best) {
    for (const AsAgent& agent : m_passAgents) {
        const uint32_t id = agent.id;
        // Scored before Selectable is asked, because interaction has its own rule and an agent can
        // be usable without being selectable.
        if (doInteraction && (agent.type != AGENT_TYPE_CHARACTER || agent.hasCharacter)) {
            const float score = InteractionScoreOf(agent, camera, ranges);
            if (score > best->interactionScore) {
                best->interaction = id;
                best->interactionScore = score;
            }
        }
        if (!Selectable(agent, camera))
            continue;
        if (doAuto) {
            const float score = AutoTargetScore(agent, forward, camera.position, AUTO_THRESHOLD);
            if (score > 0) {
                float candidate = score, rival = best->autoScore;
                if (best->autoAgent) {
                    // The current selection is favoured on whichever side of the comparison it
                    // stands, so the order of the agents does not matter. At 0.5 with factor 1.1 a
                    // rival needs more than 0.55. The stored score stays without the factor.
                    if (id == m_auto)
                        candidate *= m_stickiness;
                    else if (best->autoAgent == m_auto)
                        rival *= m_stickiness;
                }
                if (!best->autoAgent || candidate > rival) {
                    best->autoAgent = id;
                    best->autoScore = score;
                }
            }
        }
        if (doHover) {
            float scale = 1;
            if (IsReticleMode()) {
                if (id == m_skillTarget && m_skillBoost > 1)
                    scale = m_skillBoost;
                if (id == m_hover)
                    scale = std::max(scale, m_hoverBoost);
            }
            float score = HoverScore(agent, pick.origin, pick.direction, length, scale);
            // In reticle mode category 7 has priority: a score of 0.8 counts as 0.4 for others,
            // and as 0.2 if they hold loot.
            if (IsReticleMode() && agent.category != CATEGORY_ENEMY_1) {
                score /= 2;
                if (agent.lootable)
                    score /= 2;
            }
            if (score > best->hoverScore) {
                best->hover = id;
                best->hoverScore = score;
            }
        }
    }
}

void CContext::CandidatePass(float seconds, bool autoMayChange) {
    const bool doAuto = (m_flags & FLAG_ADVANCE_AUTO_SELECTION) && autoMayChange;
    const bool doHover = (m_flags & FLAG_ADVANCE_HOVER_SELECTION) &&
                         ((m_flags & FLAG_CURSOR_HOVER) || IsReticleMode()) && m_mode == CONTEXT_MODE_ACTIVE;
    uint32_t bestInteraction = 0;
    float bestInteractionScore = 0;
    // The interaction ranges are read once for the frame's pass.
    const AsInteractionRanges ranges = AsReadInteractionRanges();
    // A locked agent that can be interacted with keeps the interaction to itself; the others are
    // not scored for it in this pass.
    const float seed = m_locked ? InteractionScore(m_locked, ranges) : 0;
    if (seed > 0) {
        bestInteraction = m_locked;
        bestInteractionScore = seed;
        // Nothing is left to compete for, so the query over all the agents is saved.
        if (!doAuto && !doHover) {
            SetRawInteraction(m_locked, seed, &ranges);
            return;
        }
    }
    AsCamera camera;
    if (!Camera(&camera))
        return;
    AsPick pick;
    float length = PICK_RAY_LENGTH;
    if (doHover) {
        pick = PickAtCursor();
        length = PickReach(pick);
        if (IsReticleMode()) {
            // A score above the mark raises the boost to high at once; otherwise it sinks by 4 a
            // second to low. The hover's boost goes from 2 to 1.6 in a tenth of a second. The
            // scoring here uses the fixed scale and not the boost, which could otherwise keep
            // itself up.
            auto refresh = [&](uint32_t id, float* boost, float above, float high, float low, float scale) {
                AsAgent agent;
                const float score = Facts(id, &agent) ? HoverScore(agent, pick.origin, pick.direction, length, scale) : 0;
                *boost = score > above ? high : std::max(low, *boost - 4 * seconds);
            };
            refresh(m_hover, &m_hoverBoost, 0.5f, 2, 1, 1);
            refresh(m_skillTarget, &m_skillBoost, 0.25f, 5, 1.5f, 1.5f);
            refresh(m_locked, &m_lockedBoost, 0.25f, 5, 1.5f, 1.5f);
        }
    }
    Coord3f forward{camera.forward.x, camera.forward.y, 0};
    // A camera looking straight up or down has no direction on the ground. The auto scores are
    // skipped then, and SetAuto receives 0 below.
    const bool hasForward = forward.Normalize(1e-6f);
    // The facts read once, and the frame's answers held, for the whole pass.
    m_passAgents.Clear();
    m_env->QueryAgentFacts(camera.position, SELECTION_RANGE, &m_passAgents);
    m_pass = PassEnv{true, m_env->Spectating(), m_env->ControlledAgent(), m_env->WeaponRange()};
    PassBest best{bestInteraction, bestInteractionScore};
    ScoreAgents(camera, forward, hasForward && doAuto, doHover, seed <= 0, pick, length, ranges, &best);
    // Released before the setters run: their listeners may change the world, and the rules must
    // ask the environment again from here on.
    m_pass.held = false;
    if (doAuto)
        SetAuto(best.autoAgent, best.autoScore);
    SetRawInteraction(best.interaction, best.interactionScore, &ranges);
    if (doHover)
        SetHover(best.hover);
    // Comes after SetHover, because the reticle's candidate is taken from the new hover.
    if (IsReticleMode())
        RefreshReticle();
    else
        m_reticle = m_reticleCandidate = 0;
}

// Runs in a fixed order: old selections are checked first, then new ones are sought, so the pass
// never starts from an agent that has ceased to qualify.
void CContext::Advance(float seconds) {
    m_flags &= ~FLAG_PICK_CACHED;
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Fades from 1.1 towards 1, where the current auto selection has no advantage left. A frame of
    // 0.01 seconds takes off 0.055 and leaves 1.045; one of 0.02 seconds already reaches 1.
    m_stickiness = std::max(1.0f, m_stickiness - seconds / 0.2f * STICKINESS);
    if (m_mode == CONTEXT_MODE_NULL || !m_env)
        return;
    AsCamera camera;
    // Out of range and off screen: the lock goes.
    AsAgent locked;
    if (m_locked && m_env->ControlledAgent() && Camera(&camera) && Facts(m_locked, &locked)) {
        const float range = locked.type == AGENT_TYPE_ATTACK_TARGET ? SELECTION_RANGE_LONG : SELECTION_RANGE;
        if (!(Horizontal2(locked.position, camera.position) <= range * range) && !OnScreen(locked.position))
            SetLockedSelection(0);
    }
    // Before the lock is tested below, since a defeated enemy would be let go there and its
    // position lost for the search.
    RetargetDefeated(false);
    // Selections that no longer qualify.
    if (m_actionChase && !AgentCanBeActionChaseSelection(m_actionChase)) {
        const uint32_t previous = std::exchange(m_actionChase, 0u);
        Tell(&IAgentSelectionNotify::OnActionChaseSelectionChanged, previous);
    }
    if (m_auto && !AgentCanBeSelection(m_auto))
        ClearAuto();
    if (m_interactionRaw && !AgentCanBeInteractionSelection(m_interactionRaw))
        SetRawInteraction(0, 0);
    if (m_locked && !AgentCanBeSelection(m_locked)) {
        const bool forced = m_locked == GetForcedTarget();
        // Lifted for a moment, as the restriction to the forced target would refuse the release
        // too. It returns below if a forced target is still held.
        if (forced)
            m_flags &= ~FLAG_FORCED_TARGET;
        SetLockedSelection(0);
        if (m_locked) {
            // The gadget of a gone attack target that is not selectable either.
            m_locked = 0;
            HistoryClear();
            RefreshCombat();
            NotifyLocked();
            NotifyTarget();
        }
        if (forced && m_forced)
            m_flags |= FLAG_FORCED_TARGET;
    }
    if (m_hover && !AgentCanBeSelection(m_hover))
        SetHover(0);
    if (m_lockedSpectate && !AgentCanBeSpectateSelection(m_lockedSpectate)) {
        m_lockedSpectate = 0;
        NotifyLocked();
        NotifyTarget();
    }
    // A lock or the reticle mode freezes the auto selection; the lock is looked at after the
    // checks above may have released it.
    CandidatePass(seconds, !m_locked && !IsReticleMode());
    // Flips both bits, so if one of them is set the auto and hover passes take turns from call to
    // call.
    m_flags ^= FLAG_ADVANCE_AUTO_SELECTION | FLAG_ADVANCE_HOVER_SELECTION;
    // A skill target lasts while it is also the auto, locked or hovered agent. This is asked after
    // the pass, which may have changed two of the three.
    if (m_skillTarget && m_skillTarget != m_auto && m_skillTarget != m_locked && m_skillTarget != m_hover)
        SetSkillTargetSelection(0);
    // Life and attitude change without any setter being called, so the combat selection is checked
    // in each active frame.
    RefreshCombat();
}

// ---------------------------------------------------------------- input

void CContext::OnActionPressed(uint32_t action) {
    if (!m_env)
        return;
    switch (action) {
        case ACTION_TARGET_CALL: {
            uint32_t target = GetTarget();
            // In reticle mode the auto selection does not count as a target, so the agent under
            // the cursor is called instead.
            if (!target && IsReticleMode())
                target = m_hover;
            m_env->CallTarget(target);
            break;
        }
        case ACTION_TARGET_TAKE:
            if (const uint32_t called = m_env->CalledTarget(); called && AgentCanBeSelection(called))
                SetLockedSelection(called);
            break;
        case ACTION_TARGET_ENEMY_NEAREST:
            if (const uint32_t nearest = FindNearestTarget(KIND_ENEMY))
                SetLockedSelection(nearest);
            break;
        case ACTION_TARGET_ENEMY_NEXT:
            TargetNext(KIND_ENEMY, false);
            break;
        case ACTION_TARGET_ENEMY_PREV:
            TargetPrev(KIND_ENEMY);
            break;
        case ACTION_TARGET_ALLY_NEAREST:
            // An empty history makes CycleStep go straight to the best scoring ally. Skipping is
            // turned off so that this one is kept even if it is already locked.
            HistoryClear();
            TargetNext(KIND_ALLY, true);
            break;
        case ACTION_TARGET_ALLY_NEXT:
            TargetNext(KIND_ALLY, false);
            break;
        case ACTION_TARGET_ALLY_PREV:
            TargetPrev(KIND_ALLY);
            break;
        case ACTION_TARGET_LOCK:
            // Locks the auto selection for as long as the key is held; OnActionReleased lets it
            // go. With no auto selection the value is 0 and the press clears the lock.
            SetLockedSelection(m_auto);
            break;
        case ACTION_TARGET_AUTO_TARGETING_DISABLE:
        case ACTION_TARGET_AUTO_TARGETING_TOGGLE:
            // Both actions switch on the press. Just the first switches back on release, so it
            // lasts while the key is held and the other stays.
            m_env->ToggleAutoTargeting();
            break;
        default:
            break;
    }
}

void CContext::OnActionReleased(uint32_t action) {
    if (!m_env)
        return;
    if (action == ACTION_TARGET_LOCK)
        SetLockedSelection(0);
    else if (action == ACTION_TARGET_AUTO_TARGETING_DISABLE)
        m_env->ToggleAutoTargeting();
}

CContext* AgentSelectionContext() {
    // Built on the first call and shared by all callers, who must not delete it.
    static CContext context;
    return &context;
}

}  // namespace AgentSelection
