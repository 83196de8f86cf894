// The agent selection's frame: Advance over 500 agents around the camera
// (the auto turn and the hover turn), against the floor: a plain loop over a
// std::vector of the same agents computing the same two scores and keeping
// the best of each. And the cursor pick through the collision test map
// (every hit of the ray, sorted, the first that counts), against Bullet's own
// rayTest with the all-hits callback, the calls a user of the kit would
// write.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/Support/BenchCollide.h"
#include "tests/Vara/World/AgentSelection/AsTestWorld.h"

namespace {

using namespace astest;

// Times a context's Advance and its cursor pick beside hand-written loops that work out the same
// kind of answer. The frame benchmarks start from Populate's agents, and the floors flip an
// autoTurn flag to score auto targets on one frame and hover targets on the next. AdvanceFloor
// scores facts copied beforehand, while AdvanceQueriesFloor asks the world again on its frames and
// first runs four of them beside a real context, giving up if the two disagree. The pick
// benchmarks share one map and one camera aim. A scoring change in the context has to be mirrored
// in AdvanceQueriesFloor, or that check may stop it.
constexpr unsigned AGENTS = 500;

// Agents on a spiral in front of the camera, every third an ally.
void Populate(CTestWorld& world) {
    world.controlled = 1;
    world.Character(1, Coord3f{-50, 0, 0}, 3, 0);
    // The halved angle turns 0.185 rad per agent, so about 34 agents make one turn, and the last
    // one (i = 499) stands 3643 units out. Ids run from 100 to 599 and cannot collide with the
    // controlled agent's id 1.
    for (unsigned i = 0; i < AGENTS; ++i) {
        const float angle = 0.37f * static_cast<float>(i), distance = 150 + 7.0f * static_cast<float>(i);
        const Coord3f at{distance * std::cos(angle * 0.5f), distance * std::sin(angle * 0.5f), 0};
        if (i % 3)
            world.Enemy(100 + i, at);
        else
            world.Ally(100 + i, at);
    }
}

void AdvanceOwn(benchmark::State& state) {
    // The context keeps working with this world through a pointer, so the world is declared first
    // and is destroyed last.
    CTestWorld world;
    Populate(world);
    CContext context;
    context.SetEnv(&world);
    context.Activate();
    context.SetCursorPosition(0.1f, 0.05f);
    for (auto _ : state) {
        context.Advance(0.016f);
        // Both selections are read on each pass because a single Advance serves either the auto or
        // the hover turn.
        benchmark::DoNotOptimize(context.GetAutoSelection());
        benchmark::DoNotOptimize(context.GetHoverSelection());
    }
    context.Deactivate();
}

// The floor: both scores of every agent straight from a vector, the camera
// and projection inlined.
void AdvanceFloor(benchmark::State& state) {
    CTestWorld world;
    Populate(world);
    // The facts are copied out before timing, so the loop pays for neither a world lookup nor the
    // test that leaves out the controlled agent.
    std::vector<AsAgent> agents;
    for (const auto& [id, agent] : world.agents)
        if (id != world.controlled)
            agents.push_back(agent);
    const Coord3f eye = world.eye;
    const Coord2f cursor{0.1f, 0.05f};
    // Assumes a camera looking along +x: x is depth, and z grows downward, hence the minus sign.
    // The depth used for dividing is held at 1e-3 or more, but s.z keeps the real one, so a caller
    // can still reject points behind the eye.
    const auto project = [&](const Coord3f& p, Coord3f* s) {
        const Coord3f rel = p - eye;
        const float d = std::max(rel.x, 1e-3f);
        *s = Coord3f{rel.y / d, -rel.z / d, rel.x};
    };
    bool autoTurn = true;
    for (auto _ : state) {
        uint32_t best = 0;
        float bestScore = 0;
        for (const AsAgent& a : agents) {
            float score = 0;
            if (autoTurn) {
                const float dx = a.position.x - eye.x, dy = a.position.y - eye.y;
                const float dist = std::sqrt(dx * dx + dy * dy), range = a.radius + 1200;
                // A distance of zero is refused because the angle below divides by it.
                if (dist > 0 && dist <= range) {
                    // Rises from 0 at 168 units to 1 at no distance; at 84 units it is 0.5.
                    const float close = std::max(0.0f, (168 - dist) / 168);
                    // Rounding can push the cosine slightly past 1, where acos would return NaN,
                    // so it is clamped.
                    const float angle = std::acos(std::clamp(dx / dist, -1.0f, 1.0f));
                    const float cone = (1.0471976f - angle) / 1.0471976f;
                    const float far = std::max(0.0f, 1 - dist / (range / 0.100000024f));
                    // Blends from the squared cone falloff towards 1 as the agent gets close.
                    // Straight ahead at 600 with radius 0, close is 0, cone is 1 and far is 0.95,
                    // so w is 0.95; shape is then 0.8 and the score 0.76 for category 7, 0.38 for
                    // others.
                    const float w = (far - close) * (angle < 1.0471976f ? cone * cone : 0) + close;
                    Coord3f s;
                    project(a.position, &s);
                    const bool visible = w > 0 && s.z > 0 && s.x >= -1 && s.x < 1 && s.y >= -1 && s.y < 1;
                    const float shape = 0.8f + 0.19999999f * (1 - (1 - close) * (1 - close));
                    score = visible ? shape * (a.category == 7 ? 1.0f : 0.5f) * w : 0;
                    score = score < 0.3f ? 0 : score;
                }
            }
            else {
                Coord3f b, t;
                project(a.position, &b);
                // The head is at z minus height because z points down. Hover measures the cursor
                // against the projected line from feet to head.
                project(Coord3f{a.position.x, a.position.y, a.position.z - a.height}, &t);
                const float sx = t.x - b.x, sy = t.y - b.y, len2 = sx * sx + sy * sy;
                // Position along the feet-to-head line nearest the cursor, 0 at the feet and 1 at
                // the head. If both ends project to one point the length is zero, and the feet are
                // used instead of dividing.
                const float u = std::clamp(len2 > 0 ? ((cursor.x - b.x) * sx + (cursor.y - b.y) * sy) / len2 : 0, 0.0f, 1.0f);
                const float ex = b.x + u * sx - cursor.x, ey = b.y + u * sy - cursor.y, e = ex * ex + ey * ey;
                const float depth = (b.z + t.z) / 2;
                // The allowed screen distance shrinks with depth: 0.2 at the eye, 0.105 at 2000,
                // and 0.01 from 4000 on. It is squared below because e is a squared distance.
                const float limit = (4000 - std::min(depth, 4000.0f)) / 4000 * 0.19f + 0.01f;
                score = e < limit * limit ? std::max(0.0f, (0.04f - e) / 0.04f) : 0;
            }
            // The strict comparison keeps the earlier agent on a tie and lets a zero score never
            // win, so best stays 0 when nothing qualifies.
            if (score > bestScore) {
                best = a.id;
                bestScore = score;
            }
        }
        autoTurn = !autoTurn;
        benchmark::DoNotOptimize(best);
    }
}

// The floor of a frame with the selection's queries: it asks the same world
// what a frame must ask (the camera, the controlled agent, spectating, the
// weapon range, the facts of the agents within the selection range, and on
// the hover frames the cursor's ray and its hits, the nearest that counts)
// and applies to every agent, written plainly, the interaction rule and
// score, the selection rule and the frame's score: the auto-target score
// with the stickiness on the auto frames, the hover score on the others.
// Over the plain floor above it adds what the world's queries cost, the
// same on both sides.
void AdvanceQueriesFloor(benchmark::State& state) {
    CTestWorld world;
    Populate(world);
    IAsEnv& env = world;
    const Coord2f cursor{0.1f, 0.05f};
    const auto friendly = [](uint32_t attitude) { return attitude == 0 || attitude == 3; };
    const auto hostile = [](uint32_t attitude) { return attitude == 1 || attitude == 2; };
    const auto length = [](const Coord3f& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); };
    TArray<AsAgent> facts;
    TArray<AsRayHit> hits;
    bool autoTurn = true;
    // These outlive a frame: the agent held by the auto selection and the factor that favours it.
    // The four checking frames already advance them, so timing starts from a settled selection.
    uint32_t currentAuto = 0;
    float stickiness = 1;
    // One frame: the auto or the hover selection it found.
    const auto frame = [&]() -> uint32_t {
        // Runs on auto and hover frames alike. Each frame takes off 8 percent of STICKINESS (0.016
        // / 0.2), and the factor stops at 1, where it no longer favours anyone.
        stickiness = std::max(1.0f, stickiness - 0.016f / 0.2f * STICKINESS);
        AsCamera camera;
        // Leaves before autoTurn is flipped, so the same turn is tried again on the next frame.
        if (!env.GetCamera(&camera))
            return 0;
        const bool spectating = env.Spectating();
        const uint32_t controlled = env.ControlledAgent();
        const float weapon = env.WeaponRange();
        // Without a counted hit the reach stays the whole ray, so nothing is treated as hidden
        // behind an obstacle.
        float reach = PICK_RAY_LENGTH;
        Coord3f origin{0, 0, 0}, direction{0, 0, 0};
        uint32_t pickAgent = 0;
        if (!autoTurn && env.CursorRay(cursor, &origin, &direction)) {
            hits.Clear();
            env.RayHits(origin, origin + direction * PICK_RAY_LENGTH, PICK_MASK, &hits);
            const AsRayHit* nearest = nullptr;
            for (const AsRayHit& hit : hits) {
                // Hits may come in any order, so the nearest is tracked by hand. The distance is
                // tested first, which spares the agent query for hits that could not win anyway.
                if (!std::isfinite(hit.distance) || (nearest && !(hit.distance < nearest->distance)))
                    continue;
                AsAgent hitAgent;
                // A pick-through gadget does not stop the ray: with such a gadget at 100 and a
                // wall at 300, the wall becomes the nearest hit.
                if (hit.agent && env.GetAgent(hit.agent, &hitAgent) && hitAgent.type == AGENT_TYPE_GADGET &&
                    (hitAgent.gadgetFlags & GADGET_FLAG_PICK_THROUGH))
                    continue;
                nearest = &hit;
            }
            if (nearest) {
                reach = length(nearest->point - origin);
                pickAgent = nearest->agent;
            }
        }
        // Flattened to the ground plane, since the auto cone compares headings and ignores how far
        // the camera tilts.
        Coord3f forward{camera.forward.x, camera.forward.y, 0};
        forward.Normalize(1e-6f);
        const auto onScreen = [&](const Coord3f& p, Coord3f* s) {
            return env.Project(p, s) && s->z > 0 && s->x >= -1 && s->x < 1 && s->y >= -1 && s->y < 1;
        };
        facts.Clear();
        env.QueryAgentFacts(camera.position, SELECTION_RANGE, &facts);
        uint32_t bestAuto = 0, bestHover = 0, bestInteraction = 0;
        float bestAutoScore = 0, bestHoverScore = 0, bestInteractionScore = 0;
        for (const AsAgent& a : facts) {
            const bool character = a.type == AGENT_TYPE_CHARACTER;
            // The interaction score: 240 for characters and items.
            if (!character || a.hasCharacter) {
                // Other agent types get a range of 0, which the range > 0 test below turns into no
                // interaction.
                const float range = a.type == AGENT_TYPE_GADGET ? a.interactionRadius
                                    : character || a.type == AGENT_TYPE_ITEM ? 240.0f
                                                                             : 0.0f;
                const float distance = length(a.position - camera.position);
                bool rule = !a.refusesInteraction && !spectating && controlled && a.id != controlled;
                // A character needs one of four reasons: a living non-player that is not hostile
                // and offers service, a living hostile, a friendly that can be revived, or loot.
                // CHAR_FLAG_NO_INTERACTION overrules them all.
                if (rule && character)
                    rule = a.hasCharacter && !(a.charFlags & CHAR_FLAG_NO_INTERACTION) &&
                           ((!a.player && a.life == LIFE_ALIVE && !hostile(a.attitude) && a.offersService) ||
                            (hostile(a.attitude) && a.life == LIFE_ALIVE) ||
                            (a.revivable && a.life != LIFE_ALIVE && friendly(a.attitude)) || a.lootable);
                else if (rule && a.type == AGENT_TYPE_ITEM)
                    rule = a.pickUp;
                else if (rule && a.type == AGENT_TYPE_GADGET)
                    rule = a.hasGadget && a.interactable &&
                           (a.gadgetType == GADGET_TYPE_INTERACT || friendly(a.attitude) ||
                            (a.gadgetFlags & GADGET_FLAG_INTERACT));
                else if (rule)
                    rule = false;
                if (rule && range > 0 && distance <= range) {
                    // Nearness gives at most 1, so the bonuses outweigh it: at 60 of 240 units the
                    // base is 0.75, and a dead hostile with loot reaches 3.75. A lootable agent at
                    // the very edge still beats a plain one close by.
                    float score = (range - distance) / range;
                    score += a.hasCharacter && a.life == LIFE_DEAD && hostile(a.attitude) ? 1 : 0;
                    score += a.lootable ? 2 : 0;
                    score += a.hasCharacter && a.life != LIFE_ALIVE && a.revivable && friendly(a.attitude) ? 1 : 0;
                    if (score > bestInteractionScore) {
                        bestInteraction = a.id;
                        bestInteractionScore = score;
                    }
                }
            }
            // The selection rule, for the characters of this world.
            const float hx = a.position.x - camera.position.x, hy = a.position.y - camera.position.y;
            // Distance is horizontal and compared squared, which avoids a square root for agents
            // that drop out here.
            bool selectable = !spectating && hx * hx + hy * hy <= SELECTION_RANGE * SELECTION_RANGE && character &&
                              a.hasCharacter && !a.linked && !a.untargetable && a.id != controlled && a.shown;
            if (selectable && a.life == LIFE_DEAD && !a.player && (a.charFlags & CHAR_FLAG_NPC_DEFEATED_HIDDEN) &&
                a.attitude == 1)
                selectable = false;
            // A downed agent stays selectable if friendly, or if hostile and lootable; other
            // attitudes drop out.
            if (selectable && a.life == LIFE_DOWNED)
                selectable = friendly(a.attitude) || (hostile(a.attitude) && a.lootable);
            if (!selectable)
                continue;
            if (autoTurn) {
                const float dist = std::sqrt(hx * hx + hy * hy);
                // The weapon range can only shorten the auto range; zero or less means no weapon
                // limit.
                const float range = a.radius + std::min(AUTO_TARGET_RANGE, weapon > 0 ? weapon : AUTO_TARGET_RANGE);
                // Written as negated comparisons so that a NaN distance is rejected too.
                if (a.lootable || !(dist > 0) || !(dist <= range))
                    continue;
                const float close = std::max(0.0f, (CLOSE_BONUS_DISTANCE - dist) / CLOSE_BONUS_DISTANCE);
                const float angle = std::acos(std::clamp((forward.x * hx + forward.y * hy) / dist, -1.0f, 1.0f));
                const float cone = (AUTO_TARGET_CONE - angle) / AUTO_TARGET_CONE;
                const float far = std::max(0.0f, 1 - dist / (range / 0.100000024f));
                const float w = (far - close) * (angle < AUTO_TARGET_CONE ? cone * cone : 0) + close;
                const float shape = 0.8f + 0.19999999f * (1 - (1 - close) * (1 - close));
                Coord3f s;
                const bool visible = w > 0 && onScreen(a.position, &s);
                float score = visible ? shape * (a.category == CATEGORY_ENEMY_1 ? 1.0f : 0.5f) * w : 0;
                if (score < AUTO_THRESHOLD || score <= 0)
                    continue;
                // Stickiness multiplies whichever side is the current target, so a newcomer must
                // beat it clearly. With a factor of 1.2, a current target at 0.50 counts as 0.60
                // and holds off a rival at 0.55.
                float candidate = score, rival = bestAutoScore;
                if (bestAuto && a.id == currentAuto)
                    candidate *= stickiness;
                else if (bestAuto && bestAuto == currentAuto)
                    rival *= stickiness;
                if (!bestAuto || candidate > rival) {
                    bestAuto = a.id;
                    // The raw score is stored, not the favoured one; otherwise the factor would be
                    // applied again at the next comparison.
                    bestAutoScore = score;
                }
            } else {
                const Coord3f p{a.position.x, a.position.y, a.position.z - a.height / 2};
                const Coord3f rel = p - origin;
                // A negative dot product means the middle of the body lies behind the ray's start.
                if (direction.x * rel.x + direction.y * rel.y + direction.z * rel.z < 0)
                    continue;
                // The second test matters because pickAgent is 0 when the ray met no agent.
                const bool cursorHit = a.id == pickAgent && pickAgent;
                // Drops agents farther off than the thing the cursor ray struck, with their radius
                // plus 24 units of slack. An agent struck directly skips this test.
                if (!cursorHit && !(length(rel) <= a.radius + 24 + reach))
                    continue;
                // Agents with a view radius above 128 get a proportionally wider target; 256
                // doubles it.
                const float scale = a.viewRadius > 128 ? a.viewRadius / 128 : 1.0f;
                Coord3f b, t;
                const bool bIn = env.Project(a.position, &b) && b.z > 0;
                const bool tIn = env.Project(Coord3f{a.position.x, a.position.y, a.position.z - a.height}, &t) && t.z > 0;
                if (!bIn && !tIn)
                    continue;
                // If one end is behind the camera it takes the other end's place, so the line
                // shrinks to a point and u becomes 0.
                if (!bIn)
                    b = t;
                if (!tIn)
                    t = b;
                const float sx = t.x - b.x, sy = t.y - b.y, len2 = sx * sx + sy * sy;
                const float u =
                    std::clamp(len2 > 0 ? ((cursor.x - b.x) * sx + (cursor.y - b.y) * sy) / len2 : 0, 0.0f, 1.0f);
                const float ex = b.x + u * sx - cursor.x, ey = b.y + u * sy - cursor.y, e = ex * ex + ey * ey;
                const float depth = (b.z + t.z) / 2;
                const float limit = ((4000 - std::min(depth, 4000.0f)) / 4000 * 0.19f + 0.01f) * scale;
                if (!cursorHit && !(e < limit * limit))
                    continue;
                const float g = 0.2f * scale;
                // Falls from 1 on the line to 0 at distance g. A direct hit keeps at least 0.01,
                // so it can still be chosen when the cursor is far from the line.
                const float v = std::max((g * g - e) / (g * g), cursorHit ? 0.01f : 0.0f);
                const bool enemy = a.category == CATEGORY_ENEMY_1 || a.category == CATEGORY_ENEMY_2;
                // The fourth power pushes non-enemies back: at v = 0.8 one scores about 0.41 and
                // loses to an enemy at 0.5.
                const float score = enemy ? v : v * v * v * v;
                if (score > bestHoverScore) {
                    bestHover = a.id;
                    bestHoverScore = score;
                }
            }
        }
        // Losing the target counts as a change too, since bestAuto is then 0. Hover frames are
        // kept out because they leave bestAuto at 0 and would wipe the held target.
        if (autoTurn && bestAuto != currentAuto) {
            currentAuto = bestAuto;
            stickiness = STICKINESS;
        }
        const bool wasAuto = autoTurn;
        autoTurn = !autoTurn;
        benchmark::DoNotOptimize(bestInteraction);
        benchmark::DoNotOptimize(bestInteractionScore);
        return wasAuto ? bestAuto : bestHover;
    };
    // The floor finds what the selection finds, or it measures something else.
    {
        CTestWorld own;
        Populate(own);
        CContext context;
        context.SetEnv(&own);
        context.Activate();
        context.SetCursorPosition(cursor.x, cursor.y);
        // Four frames cover each turn twice, starting with auto, so odd frames compare the hover
        // selection. The even count also leaves autoTurn as it began.
        for (int i = 0; i < 4; ++i) {
            context.Advance(0.016f);
            const uint32_t found = frame();
            if (found != (i % 2 ? context.GetHoverSelection() : context.GetAutoSelection())) {
                state.SkipWithError("the floor's selection differs from the context's");
                return;
            }
        }
        context.Deactivate();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(frame());
}

// The selection's world over the collision test map: rays through the map's
// scene, no agents in the way.
class CMapWorld : public CTestWorld {
public:
    // The scene is borrowed and must outlive this world.
    explicit CMapWorld(CCollideScene* scene) : m_scene(scene) {}
    bool RayHits(const Coord3f& from, const Coord3f& to, uint32_t mask, TArray<AsRayHit>* hits) override {
        TArray<CollideHit> found;
        CollideCastRayAll(m_scene, CollideToPhysics(from), CollideToPhysics(to), mask, &found);
        Coord3f d = to - from;
        d.Normalize(1e-6f);
        // Hit points are rebuilt in game space from the distance along the ray. Agent 0 marks them
        // as plain geometry. Hits are appended, so clearing the array is up to the caller.
        for (const CollideHit& hit : found)
            hits->Add(AsRayHit{hit.distance, from + d * hit.distance, hit.normal, 0});
        return true;
    }

private:
    CCollideScene* m_scene;
};

// Built on the first call and then shared, so whichever pick benchmark runs first pays for it
// during setup, outside its timed loop.
CBenchCollideMap& Map() {
    static CBenchCollideMap map;
    return map;
}

// The camera above the map's ground looking down and ahead.
void AimAtMap(CTestWorld& world) {
    const CollidePoint ground = Map().GroundAt(-3000, 3000);
    // Smaller z is higher, so the eye sits 400 above the sampled ground. The forward vector has
    // length 1 and drops 0.75 per unit ahead, which meets level ground about 533 units on.
    world.eye = Coord3f{-3600, 3000, ground.z - 400};
    world.forward = Coord3f{0.8f, 0, 0.6f};
}

void PickOwn(benchmark::State& state) {
    CMapWorld world(Map().map.scene);
    AimAtMap(world);
    world.Character(1, Coord3f{-50, 0, 0}, 3, 0);
    world.controlled = 1;
    CContext context;
    context.SetEnv(&world);
    context.Activate();
    context.SetCursorPosition(0.1f, 0.05f);
    for (auto _ : state) {
        // Dropping the pick before each call makes the loop time a new ray instead of a remembered
        // answer.
        context.InvalidateCursorPick();
        benchmark::DoNotOptimize(context.PickAtCursor().hit);
    }
    if (!context.PickAtCursor().hit)
        state.SkipWithError("the pick missed the map");
    context.Deactivate();
}

void PickBullet(benchmark::State& state) {
    CTestWorld world;
    AimAtMap(world);
    Coord3f origin, direction;
    // This world only supplies the camera ray, which is worked out once before timing.
    world.CursorRay(Coord2f{0.1f, 0.05f}, &origin, &direction);
    const Coord3f end = origin + direction * AgentSelection::PICK_RAY_LENGTH;
    btCollisionWorld* bullet = Map().World();
    bool hit = false;
    for (auto _ : state) {
        btCollisionWorld::AllHitsRayResultCallback callback(BenchBt(origin), BenchBt(end));
        bullet->rayTest(BenchBt(origin), BenchBt(end), callback);
        // The nearest of every hit, as the pick takes it.
        int nearest = -1;
        // The callback does not sort its hits. A smaller fraction lies nearer the ray's start, and
        // nearest stays -1 when there are none.
        for (int i = 0; i < callback.m_hitFractions.size(); ++i)
            if (nearest < 0 || callback.m_hitFractions[i] < callback.m_hitFractions[nearest])
                nearest = i;
        hit = nearest >= 0;
        benchmark::DoNotOptimize(hit);
    }
    if (!hit)
        state.SkipWithError("the ray missed the map");
}

}  // namespace

BENCHMARK(AdvanceOwn)->Name("AsAdvance500/VsFloor/Vl");
BENCHMARK(AdvanceFloor)->Name("AsAdvance500/VsFloor/Peer");
// AdvanceOwn is registered a second time so that each floor has a partner under its own group
// name.
BENCHMARK(AdvanceOwn)->Name("AsAdvance500/VsQueriesFloor/Vl");
BENCHMARK(AdvanceQueriesFloor)->Name("AsAdvance500/VsQueriesFloor/Peer");
BENCHMARK(PickOwn)->Name("AsCursorPick/VsBulletRayTest/Vl");
BENCHMARK(PickBullet)->Name("AsCursorPick/VsBulletRayTest/Peer");
