// Arbitrary agents around the camera (positions that may be NaN, infinite,
// at the camera itself; any type, attitude, category and life state) and an
// arbitrary run of frames, cursor moves, targeting actions and removals:
// every selection is an agent of the world or none, the locked one passes
// the selection rule when it is set, the scores are finite and not
// negative, and the cursor pick's point is finite when it hits.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSeeds.h"
#include "tests/Vara/World/AgentSelection/AsTestWorld.h"

namespace {

using namespace astest;

struct CReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    float Float() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t{Byte()} << (8 * i);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A coordinate: mostly small steps, sometimes raw bits (NaN, infinity).
    float Coordinate() {
        const uint8_t kind = Byte();
        if (kind < 200)
            return (static_cast<float>(Byte()) - 128) * 40;
        if (kind < 230)
            return 0;  // at the camera's foot
        return Float();
    }
};

constexpr uint32_t TYPES[] = {AgentSelection::AGENT_TYPE_CHARACTER, AgentSelection::AGENT_TYPE_GADGET,
                              AgentSelection::AGENT_TYPE_ATTACK_TARGET, AgentSelection::AGENT_TYPE_ITEM, 5};

bool InWorld(const CTestWorld& world, uint32_t id) { return !id || world.agents.count(id); }

void Check(CTestWorld& world, CContext& context) {
    for (uint32_t id : {context.GetAutoSelection(), context.GetLockedSelection(), context.GetHoverSelection(),
                        context.GetCombatSelection(), context.GetInteractionSelection(), context.GetTarget(),
                        context.GetSkillTargetSelection(), context.GetReticleSelection(true)})
        if (!InWorld(world, id))
            std::abort();
    for (const auto& [id, agent] : world.agents) {
        const float scores[] = {context.GetAutoTargetScore(id), context.GetTabTargetScore(id),
                                context.InteractionScore(id)};
        for (float score : scores)
            if (!std::isfinite(score) || score < 0)
                std::abort();
    }
    const AsPick& pick = context.PickAtCursor();
    if (pick.hit && !std::isfinite(pick.point.x + pick.point.y + pick.point.z))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Three enemies ahead, then frames, Tab three times and a lock.
        seeds.Add(std::vector<uint8_t>{3, 0, 1, 7, 0, 0, 10, 140, 10, 128, 0, 0, 1, 7, 0, 0, 20, 150, 10, 140, 0,
                                       0, 1, 8, 0, 0, 30, 160, 10, 110, 0, 0, 0, 0, 0, 1, 39, 1, 39, 1, 39, 2, 5,
                                       0, 0, 1, 44});
        // An agent at the camera and one at NaN.
        seeds.Add(std::vector<uint8_t>{2, 0, 1, 7, 0, 0, 210, 0, 210, 0, 0, 0, 1, 7, 0, 0, 255, 0, 0, 192, 127,
                                       10, 0, 10, 0, 0, 0, 0, 0});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in{data, size};
    CTestWorld world;
    world.controlled = 1;
    world.Character(1, Coord3f{-50, 0, 0}, 3, 0);
    const unsigned agents = in.Byte() % 12;
    for (unsigned i = 0; i < agents; ++i) {
        const uint32_t id = 10 + i;
        AsAgent& agent = world.Add(id, TYPES[in.Byte() % 5], Coord3f{0, 0, 0});
        const uint8_t bits = in.Byte();
        agent.hasCharacter = agent.type == AgentSelection::AGENT_TYPE_CHARACTER && (bits & 1);
        agent.shown = true;
        agent.hasGadget = bits & 2;
        agent.lootable = bits & 4;
        agent.player = bits & 8;
        agent.pickUp = bits & 16;
        agent.interactable = bits & 32;
        agent.hasHealth = bits & 64;
        agent.health = 10;
        agent.gadgetFlags = (bits & 128) ? AgentSelection::GADGET_FLAG_PICK_THROUGH | 0x20 : 0x20;
        agent.category = in.Byte() % 10;
        agent.attitude = in.Byte() % 6;
        agent.life = static_cast<uint8_t>(in.Byte() % 3);
        agent.position = Coord3f{in.Coordinate(), in.Coordinate(), in.Coordinate()};
        agent.gadgetAgent = in.Byte() % 2 ? 10 + in.Byte() % 12 : 0;
    }
    CContext context;
    context.SetEnv(&world);
    context.Activate();
    while (in.More()) {
        switch (in.Byte() % 7) {
            case 0:
                context.Advance(static_cast<float>(in.Byte()) / 100);
                break;
            case 1:
                context.OnActionPressed(36 + in.Byte() % 13);
                break;
            case 2:
                context.OnActionReleased(36 + in.Byte() % 13);
                break;
            case 3:
                context.SetCursorPosition((static_cast<float>(in.Byte()) - 128) / 64,
                                          (static_cast<float>(in.Byte()) - 128) / 64);
                break;
            case 4: {
                const uint32_t id = 10 + in.Byte() % 12;
                world.agents.erase(id);
                context.DropAgent(id);
                break;
            }
            case 5: {
                const uint32_t id = in.Byte() % 2 ? 10 + in.Byte() % 12 : 0;
                context.SetLockedSelection(id);
                if (id && context.GetLockedSelection() == id && !context.AgentCanBeSelection(id))
                    std::abort();
                break;
            }
            default: {
                // The same byte gives the controlled character the reach.
                const uint8_t mode = in.Byte();
                context.SetReticleMode(mode & 1);
                world.reachAbility = mode & 2;
                context.SetSkillTargetSelection(in.Byte() % 2 ? 10 + in.Byte() % 12 : 0);
                break;
            }
        }
        // A skill target names whatever it is given: only agents of the world.
        if (!InWorld(world, context.GetSkillTargetSelection()))
            context.SetSkillTargetSelection(0);
        Check(world, context);
    }
    context.Deactivate();
    return 0;
}
