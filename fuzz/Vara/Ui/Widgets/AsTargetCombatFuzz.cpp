// The target frames and their buff bars under the game server's buff
// messages (535-541) in any order, through the world dispatcher, into the
// combat context's buff managers of three gadget combatants, while the
// selection moves between them (and to agents that have no combatant or are
// none): a buff bar that hears a removal, refresh or retime of an instance
// it never held, or a flood of instances of one skill, must neither assert
// nor hold more than it counts; the frames are updated and drawn between the
// steps. Afterwards every stack of the shown bar belongs to a skill that the
// combatant holds buffs of.
//
// The selected gadget's break bar comes, changes, breaks and goes among
// them, as its owner hands the server's reports on (any value, also one
// that is no number, and a second bar while one is held).
//
// Input: steps of a selector byte, a length byte and that many bytes of a
// message's body (the world fuzz targets' form); a selector of 0xFF takes
// the next byte as the agent to select (its value modulo 6; 0 none); 0xFE
// takes the next six as a break bar report for the selected gadget (bar id,
// state, value bits; id 0 removes the bar).

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "Engine/Frame/FrameInt.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Widgets/AgentStatus/AsBuff.h"
#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsTarget.h"
#include "Vara/World/Combat/CmbtCliMsg.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Vara/World/Combat/CmbtFakes.h"

namespace {

using namespace CmbtTest;
using namespace Ui::AgentStatus;

constexpr uint32_t PACK_FILE_ID = 7310;
constexpr uint32_t FIRST_AGENT = 1, AGENTS = 3;
// Agent 4 stands in the world without a combatant; 5 is no agent at all.
constexpr uint32_t LOOSE_AGENT = 4;

WldFuzz::CFamily s_family;
std::unique_ptr<CFakeCombatant> s_gadgets[AGENTS];

// The gadgets as the target frames see them: a small plate each, the last
// a boss; the loose agent a gadget with health but no combatant.
class CFuzzWorld final : public IAsEnv {
public:
    bool Facts(uint32_t agentId, AsAgentFacts* out) override {
        if (agentId < FIRST_AGENT || agentId > LOOSE_AGENT)
            return false;
        *out = AsAgentFacts{};
        out->id = agentId;
        out->type = AS_AGENT_GADGET;
        out->gadgetRecord = true;
        out->gadgetKind = agentId == FIRST_AGENT + AGENTS - 1 ? AS_GADGET_KIND_PROP_BOSS : 19;
        out->gadgetHealth = out->hasHealth = true;
        out->gadgetName = true;
        out->health = out->shownHealth = 0.5f;
        out->level = 10;
        return true;
    }
    void Agents(TArray<uint32_t>* out) override {
        out->Clear();
        for (uint32_t id = FIRST_AGENT; id <= LOOSE_AGENT; ++id)
            out->Add(id);
    }
    uint32_t ControlledAgent() override { return 0; }
    uint32_t Target() override { return target; }
    bool Project(const Coord3f&, Coord2f* screen, float* depth) override {
        *screen = Coord2f{0, 0};
        *depth = 1;
        return true;
    }
    CombatClient::ICombatant* Combatant(uint32_t agentId) override { return FindGadget(agentId, false); }
    uint32_t target = 0;
};
CFuzzWorld s_world;

void WriteSkills() {
    CContentPackBuilder pack(0);
    AddSkills(&pack, {
                         {1},
                         {2, true, 0, 20, CMBT_BUFF_CATEGORY_CONDITION, {}, u"a.dds"},
                         {3, true, 0, CMBT_STATUS_KEY_SUPPRESSOR, 0, {}, u"b.dds"},
                         {4, true, CMBT_BUFF_FLAG_HIDE_ON_HOSTILE, 20, 0, {}, u"c.dds"},
                         {5, true, 0, 21, 4, {}, u"d.dds"},
                         {6, false},
                     });
    TArray<uint8_t> bytes;
    if (!pack.Write(&bytes, 0, nullptr))
        std::abort();
    FileGetDefaultArchive()->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    FileGetDefaultArchive()->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const WldFuzz::CFamily& f = s_family;
    // agent, source, skill, buff, duration, input, active
    seeds.Add(WldFuzz::Concat({{0xFF, 1}, Step(f.Selector(536), {1, 2, 2, 1, 100, 3, 0}),
                               Step(f.Selector(536), {1, 0, 2, 2, 100, 0, 1}), Step(f.Selector(537), {1, 9, 50}),
                               Step(f.Selector(539), {1, 0, 7}), {0xFF, 3}, Step(f.Selector(536), {3, 0, 5, 3, 100, 0, 1}),
                               Step(f.Selector(538), {3, 0, 5}), {0xFF, 4}, {0xFF, 5}}));
    // A break bar on the boss: whole, draining, broken, a second bar, gone.
    seeds.Add(WldFuzz::Concat({{0xFF, 3}, {0xFE, 1, 0, 0x00, 0x00, 0x80, 0x3F}, {0xFE, 1, 0, 0x00, 0x00, 0x00, 0x3F},
                               {0xFE, 1, 2, 0, 0, 0, 0}, {0xFE, 2, 0, 0x00, 0x00, 0xC0, 0x7F}, {0xFE, 0, 0, 0, 0, 0, 0},
                               {0xFF, 4}, {0xFE, 1, 0, 0, 0, 0, 0}}));
}

// What the shown bar holds is what the combatant holds.
void Check(uint32_t host) {
    const auto* controller = static_cast<const CAsTargetHost*>(FrameGetInstance(host));
    if (!controller)
        std::abort();
    const uint32_t frame = controller->GetFrame();
    const uint32_t agent = controller->GetAgent();
    CFakeCombatant* combatant = agent >= FIRST_AGENT && agent < FIRST_AGENT + AGENTS
                                    ? s_gadgets[agent - FIRST_AGENT].get()
                                    : nullptr;
    for (uint32_t code = 0; frame && code < 32; ++code) {
        const uint32_t child = FrameGetChild(frame, code);
        auto* buffs = child ? dynamic_cast<CAsBuff*>(static_cast<CCtlController*>(FrameGetInstance(child))) : nullptr;
        if (!buffs)
            continue;
        for (uint32_t g = 0; g < AS_BUFF_GROUPS; ++g)
            for (const AsBuffStack* stack : buffs->GetStacks().Group(g)) {
                if (!stack || !stack->count || stack->instances.Count() > AS_BUFF_COUNT_LIMIT)
                    std::abort();
                if (!combatant || !combatant->Manager()->CountBuffsOfSkill(stack->skill.skillDef))
                    std::abort();
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    chartest::AgentsStartup();  // before the family makes the process's property context
    WldFuzz::StartFamily(&s_family, 535, 541);
    chartest::AgentsStart();
    WriteSkills();
    for (uint32_t i = 0; i <= AGENTS; ++i)
        chartest::CreateKeyframed(FIRST_AGENT + i, AGENT_TYPE_GADGET);
    CombatClientSetGadgetLookup(&FindGadget);
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
    AsSetEnv(&s_world);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint32_t i = 0; i < AGENTS; ++i) {
        s_gadgets[i] = std::make_unique<CFakeCombatant>(AgentGet(FIRST_AGENT + i), 10 + i);
        Gadgets()[FIRST_AGENT + i] = s_gadgets[i].get();
    }
    s_world.target = 0;
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    AsControllerGet()->Initialize();
    const uint32_t host = FrameCreate(FrameGetRootId(), 0x10, 43, AsTargetHostProc, nullptr);
    FrameSetPosSize(host, Coord2f{300, 20}, Coord2f{360, 140});
    for (size_t at = 0; at + 2 <= size;) {
        if (data[at] == 0xFF) {
            s_world.target = data[at + 1] % 6;
            if (auto* controller = static_cast<CAsTargetHost*>(FrameGetInstance(host)))
                controller->Refresh();
            at += 2;
        } else if (data[at] == 0xFE) {
            if (at + 7 > size)
                break;
            const uint32_t target = s_world.target;
            CFakeCombatant* gadget = target >= FIRST_AGENT && target < FIRST_AGENT + AGENTS
                                         ? s_gadgets[target - FIRST_AGENT].get()
                                         : nullptr;
            if (gadget && !data[at + 1]) {
                gadget->RemoveBreakBar();
            } else if (gadget) {
                CombatClient::BreakBar bar;
                bar.id = data[at + 1];
                bar.state = data[at + 2];
                uint32_t bits = 0;
                std::memcpy(&bits, data + at + 3, sizeof bits);
                std::memcpy(&bar.value, &bits, sizeof bar.value);
                gadget->SetBreakBar(bar);
            }
            at += 7;
        } else {
            const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
            WldFuzz::RunFamily(s_family, data + at, 2 + length);
            at += 2 + length;
        }
        FrameUpdate(0.05f, 0, 0);
        Check(host);
    }
    // The combatants go first, as a map's end takes them: the bars let go.
    Gadgets().clear();
    for (auto& gadget : s_gadgets)
        gadget.reset();
    FrameUpdate(0.016f, 0, 0);
    FrameDestroy(host);
    FrameUpdate(0.016f, 0, 0);
    AsControllerGet()->Shutdown();
    FrameShutdown();
    return 0;
}
