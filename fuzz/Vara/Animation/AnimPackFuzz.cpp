// Arbitrary bytes as an animation pack: the pack-file reader checks them,
// the manager builds the machines, hands the configuration on and answers
// lookups over every state, transition and sequence it finds.

#include <cstddef>
#include <cstdint>

#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Loads the input as a pack file, lets a CAnimManager build its machines from it, then queries
// them with fixed names and variants in Walk. Inputs the pack reader refuses end early. The seeds
// are packs made by the writer from one description, once intact, once damaged and once with parts
// left out. Content lookups get null answers, so the pack is the only source of data. What loading
// hands to process-wide tables is cleared after each loaded input, so that one input does not
// affect the next.
const void* NoRecords(uint32_t*) { return nullptr; }
const char16_t* NoName(const void*) { return nullptr; }
constexpr AnimContentSource NO_CONTENT = {NoRecords, NoName};

FuzzBytes Seed(const AnimPackDesc& desc) {
    TArray<uint8_t> bytes;
    AnimPackWrite(desc, &bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

// Names, tokens and model paths here are paired with the lookups in Walk; change one side alone
// and the intact seed no longer reaches that code.
AnimPackDesc Machines() {
    AnimPackDesc pack;
    AnimPackMachine& m = pack.AddMachine();
    AnimPackState& idle = m.AddState(u"Ground Idle");
    // The damaged seed picks the Play out of this chain as actions[2], so the order of the three
    // calls matters.
    idle.actions.Options(0.1f, 0.2f, 1).Rotation(0, 0, 0, 1).Play("idle", 0.2f, 0.2f, 0x20);
    idle.hasActionVariants = true;
    idle.actionVariants.push_back({Token64("h").Bits(), {}});
    idle.actionVariants.back().actions.Play("hidle", 0, 0, 0);
    idle.AddTransition(u"Ground Walk Forward", u"Lightweight").actions.Play("lw", 0, 0, 0x10);
    // Walk has no "w" among its variants, so this entry is loaded but not asked for by name.
    idle.transitions.back().variants.push_back({Token64("w").Bits(), {}});
    AnimPackStateVariant& v = idle.variants.emplace_back();
    v.token = Token64("wa").Bits();
    v.actions.Play("widle", 0, 0, 0);
    v.transitions.push_back({u"", u"Ground Idle", {}, {}});
    m.AddState(u"Ground Walk Forward").actions.Play(" walk", 0, 0, 0x20);
    pack.AddMachine().AddState(u"Air Fall");
    // The number is the machine's index. Walk asks for this model in lower case with forward
    // slashes, and for the next one with backslashes, so a hit depends on the path comparison
    // ignoring such differences.
    pack.models.push_back({u"Art\\Char\\Human.model", 0});
    pack.models.push_back({u"Art/Char/Other.model", 1});
    pack.sequences.push_back({Token64("skill").Bits(), {{Token64("swing").Bits(), 1, 0.1f, 0.2f,
                                                           {{100, 2}}, {{0, 1.5f, 0, 300}}, {{1, 50, 0}}}}});
    pack.fallbacks.push_back({Token64("wrun").Bits(), {Token64("run").Bits()}});
    AnimPackAimIk& aim = pack.aimIk.emplace_back();
    aim.name = Token64("look").Bits();
    aim.bones.push_back({Token64("head"), 0.5f, 1.0f, 0.0f});
    aim.targets.push_back(Token64("eye").Bits());
    AnimPackChainGroup& group = pack.chainGroups.emplace_back();
    group.name = Token64("legs").Bits();
    group.chains.push_back({});
    group.chains[0].bones = {Token64("foot").Bits(), Token64("knee").Bits()};
    // The mode and the raycast flag belong together; the damaged seed clears only the flag.
    group.chains[0].targetMode = ANIM_IK_TARGET_RAYCAST;
    group.chains[0].hasRaycast = true;
    return pack;
}

void Walk(const CAnimManager& manager) {
    // The empty and null names probe lookups that have no real name to match.
    static const char16_t* const NAMES[] = {u"Ground Idle", u"Ground Walk Forward", u"Air Fall", u"", nullptr};
    // 0 asks for no variant, "h" is an action variant of the idle state, "wa" a state variant, and
    // all bits set is a token the seeds do not define.
    static const uint64_t VARIANTS[] = {0, Token64("h").Bits(), Token64("wa").Bits(), ~uint64_t{0}};
    for (const char16_t* model : {u"art/char/human.model", u"Art\\Char\\Other.model", u"x"}) {
        const CAnimMachine* machine = manager.FindMachine(model);
        if (!machine)
            continue;
        for (const char16_t* name : NAMES)
            for (uint64_t variant : VARIANTS) {
                const CAnimMachineStateView* state = machine->FindState(name, variant);
                if (!state)
                    continue;
                volatile bool named = AnimNameEqual(state->GetName(), name);
                (void)named;
                // Asks for the variant's block and the plain one; either may be null, which the
                // loop condition below handles. For variant 0 both requests are the same.
                for (const CAnimMachineActionBlock* block : {state->GetActions(variant), state->GetActions(0)}) {
                    // The <= is deliberate: with 3 actions it asks for indices 0 to 3, and the
                    // last must be answered without reading past the end.
                    for (unsigned i = 0; block && i <= block->GetActionCount(); ++i)
                        if (const CAnimMachineAction* action = block->GetAction(i)) {
                            // Volatile, so the reads of the action's fields are not optimised
                            // away.
                            volatile uint32_t kind = action->GetType();
                            float rotation[4];
                            if (action->AsPlayAnimation())
                                kind = kind + action->GetSequence().Low() + action->GetFlags();
                            else if (action->AsSetRotation())
                                action->GetRotation(rotation);
                            else
                                kind = kind + action->GetFlags();
                        }
                }
                // Five targets by two transition names make ten lookups for each state found, with
                // null standing for an unnamed transition.
                for (const char16_t* target : NAMES)
                    for (const char16_t* transition : {static_cast<const char16_t*>(nullptr), u"Lightweight"})
                        if (const CAnimMachineTransitionView* view = state->FindTransition(target, transition, variant))
                            if (const CAnimMachineActionBlock* block = view->GetActions())
                                (void)block->GetAction(0);
            }
    }
    // Uses the sequence and animation tokens from Machines, so the intact seed has an entry to
    // find.
    volatile const void* data = manager.FindSequenceData(Token64("skill"), Token64("swing"));
    (void)data;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    PackfileStartup();
    AnimContentSetSource(&NO_CONTENT);
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(Machines()));
        AnimPackDesc damaged = Machines();
        damaged.machines[0].states[0].actions.actions[2].noData = true;
        // The pack has machines 0 and 1 only, so this model points past the end of the list.
        damaged.models[0].machine = 7;
        damaged.chainGroups[0].chains[0].hasRaycast = false;
        seeds.Add(Seed(damaged));
        AnimPackDesc partial = Machines();
        // Leaves whole sections out, so loading has to cope with their absence as well as with bad
        // contents.
        partial.writeConfig = false;
        partial.writeFallbacks = false;
        seeds.Add(Seed(partial));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The 1 MiB limit bounds the work and keeps the casts of size to 32 bits lossless.
    if (size > 0x100000 || PackFileGetType(static_cast<uint32_t>(size), data) == 0)
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    {
        // The inner block destroys the manager while the reference to the pack is still held;
        // releasing the pack first would leave the manager's destructor running without that
        // guarantee.
        CAnimManager manager;
        manager.LoadFrom(pack, true);
        Walk(manager);
    }
    pack->Release();
    // The model runtime keeps what was handed to it for the process; empty
    // it so that only a real leak remains at exit.
    AimIkDefinitionsClear();
    IkChainSetDefinitionsClear();
    AnimFallbackClear();
    return 0;
}
