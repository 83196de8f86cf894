/*
 * Turns an editable animation description into a pack file, as a pack object, as bytes or loaded
 * straight into a manager. The builder methods fill the description; CAnimPackGraph then converts
 * it bottom up into the packed structs, keeping every array and string alive so that pointers
 * between them hold. AnimPackCreate hands the root of each requested chunk to the pack while the
 * graph still exists. AnimPackWrite builds on it to serialize with 32-bit references, and
 * AnimPackLoad builds on that to read the bytes back through the normal loading path.
 */
#include "Vara/Animation/AnimPackWriter.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "Core/Platform/Common/MemCategory.h"
#include "Vara/Animation/AnimManager.h"

namespace {

// Keeps every piece of the struct graph at a fixed address until written.
class CAnimPackGraph {
public:
    // Takes the vector by value: callers either move a finished list in or pass a description's
    // list and get a copy, so the graph never points into the description. An empty list gives
    // null, which goes with a count of 0. A caller that moves its list must read the size
    // beforehand.
    template <class T>
    const T* Array(std::vector<T> items) {
        if (items.empty())
            return nullptr;
        // The vector gets a heap holder of its own, so the address returned stays the same when
        // m_keep grows and moves its shared pointers.
        auto holder = std::make_shared<std::vector<T>>(std::move(items));
        m_keep.push_back(holder);
        return holder->data();
    }
    // Stores a single struct as an array of one. The list is never empty, so the result is never
    // null.
    template <class T>
    const T* One(const T& item) {
        return Array(std::vector<T>{item});
    }
    // An empty string is written as a null reference, so unset and empty names look the same in
    // the pack.
    const char16_t* Text(const std::u16string& text) {
        if (text.empty())
            return nullptr;
        m_texts.push_back(text);
        return m_texts.back().c_str();
    }

    // Null means the description has no action block here. A present block with no actions still
    // yields a struct, with count 0 and a null list.
    const PackAnimMachineActionBlockV0* Block(const AnimPackActions& actions) {
        if (!actions.present)
            return nullptr;
        std::vector<PackAnimMachineActionV0> list;
        for (const AnimPackAction& action : actions.actions) {
            PackAnimMachineActionV0 entry{action.kind, nullptr};
            // With noData set the kind is kept and the data pointer stays null, which lets a
            // description produce an action without its data.
            if (!action.noData) {
                switch (action.kind) {
                case ANIM_ACTION_PLAY_ANIMATION:
                    entry.actionData = One(PackAnimMachineActionPlayAnimationV0{
                        Token64(action.sequence), action.blendIn, action.blendOut, action.flags});
                    break;
                case ANIM_ACTION_SET_ANIMATION_OPTIONS:
                    entry.actionData =
                        One(PackAnimMachineActionSetAnimationOptionsV0{action.blendIn, action.blendOut, action.flags});
                    break;
                case ANIM_ACTION_SET_ROTATION: {
                    PackAnimMachineActionSetRotationV0 rotation;
                    std::copy(action.rotation, action.rotation + 4, rotation.rotation);
                    entry.actionData = One(rotation);
                    break;
                }
                default:
                    break;  // an unknown kind is written without data
                }
            }
            list.push_back(entry);
        }
        // Read before the move below, since the list is empty once Array has taken it. The other
        // methods keep their counts in the same way.
        const uint32_t count = static_cast<uint32_t>(list.size());
        return One(PackAnimMachineActionBlockV0{count, Array(std::move(list))});
    }

    // Presence is a separate flag because an empty variant list alone could not tell a missing
    // block from an empty one.
    const PackAnimMachineActionVariantBlockV0* ActionVariants(bool present,
                                                             const std::vector<AnimPackTokenActions>& variants) {
        if (!present)
            return nullptr;
        std::vector<PackAnimMachineActionVariantV0> list;
        for (const AnimPackTokenActions& v : variants)
            list.push_back({Token64(v.token), Block(v.actions)});
        const uint32_t count = static_cast<uint32_t>(list.size());
        return One(PackAnimMachineActionVariantBlockV0{count, Array(std::move(list))});
    }

    // Returns the list without storing it, so that the caller can take its size before moving it
    // into the graph. What the entries point at is already stored. States and state variants both
    // use this.
    std::vector<PackAnimMachineTransitionV0> Transitions(const std::vector<AnimPackTransition>& transitions) {
        std::vector<PackAnimMachineTransitionV0> list;
        for (const AnimPackTransition& t : transitions) {
            std::vector<PackAnimMachineTransitionVariantV0> variants;
            for (const AnimPackTokenActions& v : t.variants)
                variants.push_back({Token64(v.token), Block(v.actions)});
            const uint32_t count = static_cast<uint32_t>(variants.size());
            list.push_back({Text(t.name), Text(t.target), Block(t.actions), count, Array(std::move(variants))});
        }
        return list;
    }

    // Works from the inside out, because a struct can only be filled once the arrays it points at
    // have their final address. Machines keep the order of the description, as models refer to
    // them by index.
    PackAnimMachinesV0 Machines(const AnimPackDesc& desc) {
        std::vector<PackAnimMachineV0> machines;
        for (const AnimPackMachine& machine : desc.machines) {
            std::vector<PackAnimMachineStateV0> states;
            for (const AnimPackState& s : machine.states) {
                std::vector<PackAnimMachineStateVariantV0> variants;
                for (const AnimPackStateVariant& v : s.variants) {
                    auto transitions = Transitions(v.transitions);
                    const uint32_t count = static_cast<uint32_t>(transitions.size());
                    variants.push_back({Token64(v.token), Block(v.actions),
                                        ActionVariants(v.hasActionVariants, v.actionVariants), count,
                                        Array(std::move(transitions))});
                }
                auto transitions = Transitions(s.transitions);
                const uint32_t transitionCount = static_cast<uint32_t>(transitions.size());
                const uint32_t variantCount = static_cast<uint32_t>(variants.size());
                states.push_back({Text(s.name), Block(s.actions), ActionVariants(s.hasActionVariants, s.actionVariants),
                                  transitionCount, Array(std::move(transitions)), variantCount,
                                  Array(std::move(variants))});
            }
            const uint32_t count = static_cast<uint32_t>(states.size());
            machines.push_back({count, Array(std::move(states))});
        }
        std::vector<PackAnimModelV0> models;
        // Both file members are filled from the same string, each through its own stored copy. The
        // machine index is passed on as given, without a range check.
        for (const AnimPackModel& model : desc.models)
            models.push_back({Text(model.file), Text(model.file), model.machine});
        const uint32_t machineCount = static_cast<uint32_t>(machines.size());
        const uint32_t modelCount = static_cast<uint32_t>(models.size());
        return {machineCount, Array(std::move(machines)), modelCount, Array(std::move(models))};
    }

    PackAnimSequencesV0 Sequences(const AnimPackDesc& desc) {
        // The description is const, so sorting is done on a copy. Sequences added with tokens 30,
        // 10, 20 are written as 10, 20, 30.
        std::vector<AnimPackSequence> sorted = desc.sequences;
        std::sort(sorted.begin(), sorted.end(),
                  [](const AnimPackSequence& a, const AnimPackSequence& b) { return a.sequence < b.sequence; });
        std::vector<PackAnimSequenceV0> list;
        for (AnimPackSequence& sequence : sorted) {
            // Entries inside a sequence are ordered by their own token. The sort is not stable, so
            // entries with equal tokens may come out in either order.
            std::sort(sequence.data.begin(), sequence.data.end(),
                      [](const AnimPackSequenceData& a, const AnimPackSequenceData& b) { return a.token < b.token; });
            std::vector<PackAnimSequenceDataV0> data;
            for (const AnimPackSequenceData& d : sequence.data) {
                std::vector<PackAnimSequenceStepV0> steps;
                // A duration of 0 stands for no action part and gives a null pointer, so an action
                // that lasts 0 cannot be expressed. Steps are written without a move part.
                for (const AnimPackStep& step : d.steps)
                    steps.push_back({step.type, step.animationSpeed, step.flags,
                                     step.actionDuration ? One(PackAnimSequenceStepActionV0{step.actionDuration})
                                                         : nullptr,
                                     nullptr});
                std::vector<PackAnimSequenceTriggerV0> triggers;
                for (const AnimPackTrigger& trigger : d.triggers)
                    triggers.push_back({trigger.trigger, trigger.time, trigger.flags});
                const uint32_t stages = static_cast<uint32_t>(d.chargeStages.size());
                const uint32_t stepCount = static_cast<uint32_t>(steps.size());
                const uint32_t triggerCount = static_cast<uint32_t>(triggers.size());
                data.push_back({Token64(d.token), d.flags, d.blendIn, d.blendOut, stages, Array(d.chargeStages),
                                stepCount, Array(std::move(steps)), triggerCount, Array(std::move(triggers))});
            }
            const uint32_t count = static_cast<uint32_t>(data.size());
            list.push_back({Token64(sequence.sequence), count, Array(std::move(data))});
        }
        const uint32_t count = static_cast<uint32_t>(list.size());
        return {count, Array(std::move(list))};
    }

    // Converts raw 64-bit values to Token64 and keeps their order. An empty list gives null, as in
    // Array.
    const Token64* Tokens(const std::vector<uint64_t>& tokens) {
        std::vector<Token64> list;
        for (uint64_t token : tokens)
            list.push_back(Token64(token));
        return Array(std::move(list));
    }

    // Unlike sequences, fallbacks and their targets stay in the order of the description.
    PackAnimFallbacksV0 Fallbacks(const AnimPackDesc& desc) {
        std::vector<PackAnimFallbackV0> list;
        for (const AnimPackFallback& f : desc.fallbacks)
            list.push_back({Token64(f.source), static_cast<uint32_t>(f.targets.size()), Tokens(f.targets)});
        const uint32_t count = static_cast<uint32_t>(list.size());
        return {count, Array(std::move(list))};
    }

    PackAnimConfigV0 Config(const AnimPackDesc& desc) {
        std::vector<PackAnimAimIKConfigV0> aims;
        // The four zeros are the frustum angles, the frustum length and the target velocity
        // constraint, which are written as 0 and not taken from the description.
        for (const AnimPackAimIk& a : desc.aimIk)
            aims.push_back({Token64(a.name), Token64(a.boneEye), Token64(a.boneSight), Token64(a.endEffector), 0.0f,
                            0.0f, 0.0f, 0.0f, static_cast<uint32_t>(a.bones.size()), Array(a.bones),
                            static_cast<uint32_t>(a.targets.size()), Tokens(a.targets), a.flags});
        std::vector<PackAnimIKChainGroupV0> groups;
        for (const AnimPackChainGroup& g : desc.chainGroups) {
            std::vector<PackAnimIKChainV0> chains;
            for (const AnimPackIkChain& c : g.chains)
                chains.push_back({Token64(c.name),
                                  {c.smoothWeight[0], c.smoothWeight[1], c.smoothWeight[2]},
                                  c.hyperExtensionStart,
                                  c.hyperExtensionScale,
                                  static_cast<uint32_t>(c.bones.size()),
                                  Tokens(c.bones),
                                  c.hasRaycast ? One(c.raycast) : nullptr,
                                  c.targetMode,
                                  c.chainType});
            const uint32_t count = static_cast<uint32_t>(chains.size());
            groups.push_back({Token64(g.name), count, Array(std::move(chains))});
        }
        const uint32_t aimCount = static_cast<uint32_t>(aims.size());
        const uint32_t groupCount = static_cast<uint32_t>(groups.size());
        return {aimCount, Array(std::move(aims)), groupCount, Array(std::move(groups))};
    }

private:
    // Holds vectors of many element types at once. A shared_ptr<void> made from a typed one
    // remembers how to destroy the original, so no common base class is needed.
    std::vector<std::shared_ptr<void>> m_keep;
    // A deque does not move its elements on push_back. In a vector, growth could move short
    // strings that store their characters inside the object, leaving earlier c_str() pointers
    // dangling.
    std::deque<std::u16string> m_texts;
};

}  // namespace

// Adding an action also marks the block as present. Calls can be chained, and the order of calls
// becomes the order of actions in the pack.
AnimPackActions& AnimPackActions::Play(Token64 sequence, float blendIn, float blendOut, uint32_t flags) {
    present = true;
    AnimPackAction action;
    action.kind = ANIM_ACTION_PLAY_ANIMATION;
    action.sequence = sequence.Bits();
    action.blendIn = blendIn;
    action.blendOut = blendOut;
    action.flags = flags;
    actions.push_back(action);
    return *this;
}

AnimPackActions& AnimPackActions::Options(float blendIn, float blendOut, uint32_t flags) {
    present = true;
    AnimPackAction action;
    action.kind = ANIM_ACTION_SET_ANIMATION_OPTIONS;
    action.blendIn = blendIn;
    action.blendOut = blendOut;
    action.flags = flags;
    actions.push_back(action);
    return *this;
}

// The components are stored in the order x, y, z, w and are not normalized.
AnimPackActions& AnimPackActions::Rotation(float x, float y, float z, float w) {
    present = true;
    AnimPackAction action;
    action.kind = ANIM_ACTION_SET_ROTATION;
    action.rotation[0] = x;
    action.rotation[1] = y;
    action.rotation[2] = z;
    action.rotation[3] = w;
    actions.push_back(action);
    return *this;
}

// The returned reference points into the transition list, so finish with it before adding another
// transition, which may move the elements. The target must not be null, while a null name becomes
// an empty string and so a null reference in the pack.
AnimPackTransition& AnimPackState::AddTransition(const char16_t* target, const char16_t* name) {
    transitions.push_back({});
    transitions.back().target = target;
    transitions.back().name = name ? name : u"";
    return transitions.back();
}

// Returns the state just added for the caller to fill in.
AnimPackState& AnimPackMachine::AddState(const char16_t* name) {
    states.push_back({});
    states.back().name = name;
    return states.back();
}

AnimPackMachine& AnimPackDesc::AddMachine() {
    machines.push_back({});
    return machines.back();
}

// The caller owns the returned pack and must release it. The graph dies on return, so this relies
// on WriteChunk having finished with the structs by the time each call ends.
IPackFile* AnimPackCreate(const AnimPackDesc& desc) {
    CAnimPackGraph graph;
    IPackFile* pack = PackFileCreateEmptyEx(ANIM_PACK_FILE_TYPE, 1, MemCategoryGetVaraAnimation());
    // A cleared flag leaves the chunk out entirely. A set flag with an empty description still
    // writes the chunk, with counts of 0 and null arrays.
    if (desc.writeMachines) {
        const PackAnimMachinesV0 machines = graph.Machines(desc);
        pack->WriteChunk(ANIM_CHUNK_MACHINES, 0, PACK_ANIM_MACHINES_V0, &machines);
    }
    if (desc.writeSequences) {
        const PackAnimSequencesV0 sequences = graph.Sequences(desc);
        pack->WriteChunk(ANIM_CHUNK_SEQUENCES, 0, PACK_ANIM_SEQUENCES_V0, &sequences);
    }
    if (desc.writeFallbacks) {
        const PackAnimFallbacksV0 fallbacks = graph.Fallbacks(desc);
        pack->WriteChunk(ANIM_CHUNK_FALLBACKS, 0, PACK_ANIM_FALLBACKS_V0, &fallbacks);
    }
    if (desc.writeConfig) {
        const PackAnimConfigV0 config = graph.Config(desc);
        pack->WriteChunk(ANIM_CHUNK_CONFIG, 0, PACK_ANIM_CONFIG_V0, &config);
    }
    return pack;
}

bool AnimPackWrite(const AnimPackDesc& desc, TArray<uint8_t>* bytes) {
    IPackFile* pack = AnimPackCreate(desc);
    // The in-memory structs have 64-bit pointers, while this asks for 32-bit references, the form
    // whose sizes the schemas state. The result is kept so that the pack is released on failure
    // too.
    const bool ok = pack->WriteToBuffer(bytes, PACK_BITNESS_32);
    pack->Release();
    return ok;
}

// Returns false when writing, opening or loading fails, without telling which.
bool AnimPackLoad(const AnimPackDesc& desc, CAnimManager* manager) {
    TArray<uint8_t> bytes;
    if (!AnimPackWrite(desc, &bytes))
        return false;
    // The pack is opened over the local buffer, which outlives the Release below, so reading in
    // place would also work.
    IPackFile* file = PackFileCreate(PACKFILE_CREATE_READ_ONLY, bytes.Count(), bytes.Data());
    if (!file)
        return false;
    const bool loaded = manager->LoadFrom(file, true);
    file->Release();
    return loaded;
}
