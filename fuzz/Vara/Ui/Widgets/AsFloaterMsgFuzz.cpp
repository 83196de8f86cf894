// The HUD's floaters under the game server's character, combat, gadget and
// marker messages in any order, through their dispatchers (the character
// handlers and the world dispatcher), with the floater manager attached and
// updated between the steps: the marker bangs follow what the marker
// context makes of the messages, the info bars, attack-target marks and
// bangs are placed over agents whose facts (kind, place, height, health)
// come from the input, not numbers included, and over the hero and the
// monsters of the character context, whose facts (level, sex, health,
// guild, title) are what the character messages make of them. Nothing may
// reach an assertion; afterwards every bang belongs to an agent whose bang
// the marker context holds.
//
// Input: steps of a selector byte, a length byte and that many bytes of a
// message's body (the world fuzz targets' form); a selector of 0xFF takes
// the next 16 bytes as one agent's facts instead, one of 0xFE a character
// message: a 16-bit word (the id is 17 + word % 500), a length byte and
// that many bytes of its body.

#include <cmath>
#include <cstring>
#include <map>

#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBangManager.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsFloaterManager.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMsg.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"
#include "tests/Support/TestNullDevice.h"

namespace {

using namespace Ui::AgentStatus;

WldFuzz::CFamily s_family;
const MarkerClient::MarkerDef s_defs[2] = {{1, nullptr, u"a", 0, 0, false}, {2, u"b", u"b", 0x200000, 0, true}};
const MarkerClient::MarkerDef* FindDef(uint32_t id) { return id == 1 || id == 2 ? &s_defs[id - 1] : nullptr; }

constexpr uint32_t HERO = CharCliFuzz::HERO, FIRST_MONSTER = HERO + 1, MONSTERS = 3;

// Agents as the input describes them, over the characters of the character
// context as the game reads them (the game's own facts); the controlled one
// is the hero.
class CFuzzWorld final : public IAsEnv {
public:
    bool Facts(uint32_t agentId, AsAgentFacts* out) override {
        const auto it = agents.find(agentId);
        if (it == agents.end())
            return game && game->Facts(agentId, out);
        *out = it->second;
        return true;
    }
    void Agents(TArray<uint32_t>* out) override {
        out->Clear();
        for (const auto& [id, facts] : agents)
            out->Add(id);
        for (uint32_t id = HERO; id < FIRST_MONSTER + MONSTERS; ++id)
            if (!agents.count(id) && CharClientContext()->CharacterGet(id))
                out->Add(id);
    }
    uint32_t ControlledAgent() override { return HERO; }
    uint32_t Target() override { return target; }
    bool Project(const Coord3f& p, Coord2f* screen, float* depth) override {
        *depth = p.y + 1000;
        *screen = Coord2f{p.x / (*depth * 0.8f), -(p.z + 150) / (*depth * 0.55f)};
        return true;
    }
    std::map<uint32_t, AsAgentFacts> agents;
    uint32_t target = 0;
    IAsEnv* game = nullptr;
};
CFuzzWorld s_world;

float FloatAt(const uint8_t* p) {
    float value;
    std::memcpy(&value, p, 4);
    return value;
}

void SetFacts(const uint8_t* p) {
    const uint32_t id = p[0] % 64;
    AsAgentFacts& f = s_world.agents[id];
    f = AsAgentFacts{};
    f.id = id;
    static constexpr uint32_t TYPES[] = {AS_AGENT_CHAR, AS_AGENT_GADGET, AS_AGENT_ATTACK_TARGET, AS_AGENT_ITEM, 3};
    f.type = TYPES[p[1] % 5];
    f.hasCharacter = p[2] & 1;
    f.isPlayer = p[2] & 2;
    f.alive = !(p[2] & 4);
    f.targetable = p[2] & 8;
    f.hasHealth = p[2] & 16;
    f.gadgetHealth = p[2] & 32;
    f.attitude = p[3] % 5;
    f.level = p[3];
    f.position = Coord3f{FloatAt(p + 4), FloatAt(p + 8), 0};
    f.height = FloatAt(p + 12);
    f.health = f.shownHealth = p[3] / 255.0f;
    if (p[1] & 0x80)
        s_world.target = id;
}

// A character message as a step: 0xFE, its id less 17, its wire body.
template <class R>
FuzzBytes CharStep(const R& record) {
    FuzzBytes step = CharCliFuzz::Step(record, static_cast<uint16_t>(record.msgId - 17), 2);
    step.insert(step.begin(), 0xFE);
    return step;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    // The hero and a character (44) 400 before it with a marker of a bang (770)
    // that is removed again (772), an attack target near the camera.
    FuzzBytes hero = {0xFF, 40, 0, 0, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0x42};
    FuzzBytes wolf = {0xFF, 44, 0, 0, 1, 1, 0, 0, 0xC8, 0xC2, 0, 0, 0xC8, 0x43, 0, 0, 0xC8, 0x42};
    FuzzBytes target = {0xFF, 45, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0xC3, 0, 0, 0, 0};
    FuzzBytes marker = {4, 1, 2, 28, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    marker.insert(marker.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 44, 0, 0, 0, 0});
    seeds.Add(WldFuzz::Concat({hero, wolf, target, Step(s_family.Selector(770), marker),
                               Step(s_family.Selector(772), {44, 1})}));
    // The monsters of the character context: one named, then a marker bang
    // on it; the hero's and a monster's character messages between.
    using namespace CharClient;
    FuzzBytes monsterMarker = marker;
    monsterMarker[marker.size() - 5] = static_cast<uint8_t>(FIRST_MONSTER);
    seeds.Add(WldFuzz::Concat({CharStep(CharMsgSrv273{273, FIRST_MONSTER, u"Wolf", 7, nullptr, nullptr}),
                               CharStep(CharMsgSrv127{127, FIRST_MONSTER, 2}), CharStep(CharMsgSrv144{144, HERO, 1}),
                               Step(s_family.Selector(770), monsterMarker), CharStep(CharMsgSrv75{75, 4})}));
}

// The hero of the local player and the monsters, as the character
// fuzz targets start them.
void Populate(CharClient::CContext* context) {
    CharCliFuzz::CreateHero(context);
    for (uint32_t i = 0; i < MONSTERS; ++i)
        if (chartest::CreateChar(FIRST_MONSTER + i, 2u << 28 | 7))
            context->CharacterGet(FIRST_MONSTER + i)->FinalizeCreate();
}

void AddIds(uint16_t first, uint16_t last) {
    for (uint32_t id = first; id <= last && s_family.count < 64; ++id)
        if (WldMsgGetDef(id))
            s_family.ids[s_family.count++] = static_cast<uint16_t>(id);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Combat (535-541), then gadgets (605-639) and markers (770-776).
    // The character context registers before the property context is made.
    CharCliContextStartup();
    WldFuzz::StartFamily(&s_family, 535, 541);
    CharCliMsgStartup();
    chartest::AgentsStart();
    AddIds(605, 639);
    AddIds(770, 776);
    MkrCliSetDefFinder(&FindDef);
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
    s_world.game = &AsEnv();
    AsSetEnv(&s_world);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    s_world.agents.clear();
    s_world.target = 0;
    CharClient::CContext* characters = CharClientContext();
    Populate(characters);
    CharCliFuzz::CDelivery delivery;
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    AsControllerGet()->Initialize();
    const uint32_t manager = FrameCreate(FrameGetRootId(), 0, 20, AsFloaterManagerProc, nullptr);
    FrameSetPosSize(manager, Coord2f{0, 0}, Coord2f{1024, 768});
    // The steps, an update after each.
    for (size_t at = 0; at + 2 <= size;) {
        if (data[at] == 0xFF) {
            if (at + 17 > size)
                break;
            SetFacts(data + at + 1);
            at += 17;
        } else if (data[at] == 0xFE) {
            if (at + 4 > size)
                break;
            const uint16_t word = static_cast<uint16_t>(data[at + 1] | data[at + 2] << 8);
            const size_t length = std::min<size_t>(data[at + 3], size - at - 4);
            if (delivery.Deliver(static_cast<uint16_t>(17 + word % 500), data + at + 4, static_cast<uint8_t>(length)))
                characters->Advance(16);
            at += 4 + length;
        } else {
            const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
            WldFuzz::RunFamily(s_family, data + at, 2 + length);
            at += 2 + length;
        }
        FrameUpdate(0.05f, 0, 0);
    }
    // Every bang is one the context still holds for its agent.
    const auto* floaters = static_cast<CAsFloaterManager*>(FrameGetInstance(manager));
    const auto* bangs = static_cast<const CAsBangManager*>(floaters->GetSubManager(AS_FLOATER_BANGS));
    for (uint32_t child = FrameGetRelated(manager, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(manager, FRAME_REL_NEXT_CHILD, child))
        if (bangs->OwnsChild(child)) {
            const auto* bang = static_cast<const CAsBang*>(FrameGetInstance(child));
            if (!bang || !bang->GetMarker() || bang->GetMarker()->GetAgentId() != bang->GetAgent())
                std::abort();
        }
    FrameDestroy(manager);
    FrameUpdate(0.016f, 0, 0);
    AsControllerGet()->Shutdown();
    FrameShutdown();
    // The texts the floaters encoded go back to the pool, as at the end of
    // a frame of the client's view.
    TextFrameEnd();
    MarkerClientContext()->Reset();
    CharCliFuzz::Empty(characters);
    return 0;
}
