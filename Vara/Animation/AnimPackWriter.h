#pragma once
// The animation pack writer (tools and tests): a plain description of the
// machines, sequences, fallbacks and IK configuration turned into the pack
// file's bytes with the pack-file writer.
//
//   AnimPackDesc pack;
//   AnimPackState& idle = pack.AddMachine().AddState(u"Ground Idle");
//   idle.actions.Play("ugidle", 0.25f, 0.25f, 0);
//   pack.models.push_back({u"Art\\Char\\Human.model", 0});
//   TArray<uint8_t> bytes;
//   AnimPackWrite(pack, &bytes);

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Vara/Animation/AnimPack.h"

class CAnimManager;

struct AnimPackAction {
    uint32_t kind = ANIM_ACTION_PLAY_ANIMATION;
    uint64_t sequence = 0;
    float blendIn = 0.0f;
    float blendOut = 0.0f;
    uint32_t flags = 0;
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool noData = false;  // writes the action without its data (a damaged pack)
};

struct AnimPackActions {
    bool present = false;  // false writes a null block
    std::vector<AnimPackAction> actions;

    AnimPackActions& Play(Token64 sequence, float blendIn, float blendOut, uint32_t flags);
    AnimPackActions& Options(float blendIn, float blendOut, uint32_t flags);
    AnimPackActions& Rotation(float x, float y, float z, float w);
};

struct AnimPackTokenActions {
    uint64_t token = 0;
    AnimPackActions actions;
};

struct AnimPackTransition {
    std::u16string name;  // empty: the unnamed transition
    std::u16string target;
    AnimPackActions actions;
    std::vector<AnimPackTokenActions> variants;
};

struct AnimPackStateVariant {
    uint64_t token = 0;
    AnimPackActions actions;
    bool hasActionVariants = false;
    std::vector<AnimPackTokenActions> actionVariants;
    std::vector<AnimPackTransition> transitions;
};

struct AnimPackState {
    std::u16string name;
    AnimPackActions actions;
    bool hasActionVariants = false;
    std::vector<AnimPackTokenActions> actionVariants;
    std::vector<AnimPackTransition> transitions;
    std::vector<AnimPackStateVariant> variants;

    AnimPackTransition& AddTransition(const char16_t* target, const char16_t* name = u"");
};

struct AnimPackMachine {
    std::vector<AnimPackState> states;
    AnimPackState& AddState(const char16_t* name);
};

struct AnimPackModel {
    std::u16string file;
    uint32_t machine = 0;
};

struct AnimPackStep {
    uint8_t type = 0;
    float animationSpeed = 1.0f;
    uint32_t flags = 0;
    uint32_t actionDuration = 0;  // written as the step's action when not 0
};

struct AnimPackTrigger {
    uint8_t trigger = 0;
    uint32_t time = 0;
    uint32_t flags = 0;
};

struct AnimPackSequenceData {
    uint64_t token = 0;
    uint32_t flags = 0;
    float blendIn = 0.0f;
    float blendOut = 0.0f;
    std::vector<PackAnimSequenceChargeStageV0> chargeStages;
    std::vector<AnimPackStep> steps;
    std::vector<AnimPackTrigger> triggers;
};

struct AnimPackSequence {
    uint64_t sequence = 0;
    std::vector<AnimPackSequenceData> data;  // the writer sorts them
};

struct AnimPackFallback {
    uint64_t source = 0;
    std::vector<uint64_t> targets;
};

struct AnimPackAimIk {
    uint64_t name = 0;
    uint64_t boneEye = 0;
    uint64_t boneSight = 0;
    uint64_t endEffector = 0;
    std::vector<PackAnimAimIKBoneV0> bones;
    std::vector<uint64_t> targets;
    uint8_t flags = 0;
};

struct AnimPackIkChain {
    uint64_t name = 0;
    float smoothWeight[3] = {0.0f, 0.0f, 0.0f};
    float hyperExtensionStart = 1.0f;
    float hyperExtensionScale = 1.0f;
    std::vector<uint64_t> bones;
    uint8_t targetMode = 0;
    uint8_t chainType = 0;
    bool hasRaycast = false;
    PackAnimIKRaycastTargetV0 raycast = {};
};

struct AnimPackChainGroup {
    uint64_t name = 0;
    std::vector<AnimPackIkChain> chains;
};

struct AnimPackDesc {
    std::vector<AnimPackMachine> machines;
    std::vector<AnimPackModel> models;
    std::vector<AnimPackSequence> sequences;  // the writer sorts them
    std::vector<AnimPackFallback> fallbacks;
    std::vector<AnimPackAimIk> aimIk;
    std::vector<AnimPackChainGroup> chainGroups;
    // Chunks to leave out (a pack with a chunk missing).
    bool writeMachines = true;
    bool writeSequences = true;
    bool writeFallbacks = true;
    bool writeConfig = true;

    AnimPackMachine& AddMachine();
};

// Appends the pack file (32-bit layout) to bytes.
bool AnimPackWrite(const AnimPackDesc& desc, TArray<uint8_t>* bytes);
// Writes the pack and loads it into the manager as the client's pack; false
// when either fails.
bool AnimPackLoad(const AnimPackDesc& desc, CAnimManager* manager);
// The pack file made from the description, or null.
IPackFile* AnimPackCreate(const AnimPackDesc& desc);
