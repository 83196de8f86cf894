// IK chains: a model's chain set, chosen by key from the process-wide
// dictionary of chain-set definitions, pulls the end bone of each chain to
// the aim target or to the ground found by its probe.

#include <algorithm>
#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Kit/KitSolve.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"

namespace {

// One key of the dictionary with the definition currently stored under it. Keys stay unique
// because IkChainSetDefinitionAdd swaps the pointer of an existing entry instead of adding a
// second one. That changed pointer is also how SetIKChainSet tells that a set was built from an
// older definition.
struct ChainSetEntry {
    uint64_t key;
    ModelIkChainSetStored* definition;
};
TArray<ChainSetEntry> s_chainSets;
// Replaced definitions: the sets of live models may still use them.
TArray<ModelIkChainSetStored*> s_chainSetsRetired;

// Weight change per second: a full fade from 0 to 1 takes 0.25 s.
constexpr float CHAIN_WEIGHT_RATE = 4.0f;
// Compared with a squared length, so no root is needed. A move of (0.5, 0.5, 0.5) gives 0.75 and
// keeps the old probe, while (1, 1, 0) gives 2 and asks for a new one.
constexpr float CHAIN_REPROBE_DISTANCE_SQ = 1.0f;
// Added on each axis to lastPosition to mark it stale. The squared distance is then about
// 3,000,000, far over the reprobe limit, so the next ChainProbeGoal requests a probe.
constexpr float CHAIN_FAR_OFFSET = 1000.0f;
constexpr uint32_t CHAIN_CCD_ITERATIONS = 10;
// Chains that cannot be solved with their bone count; they never run.
constexpr uint32_t IK_CHAIN_REFUSED = 2;

// Whether the solve of the chain's type can work on its bones: the
// constrained two-bone solve takes exactly three bones, the cyclic solve at
// least two.
bool ChainIsSolvable(const ModelIkChainDefinition& chain) {
    switch (chain.chainType) {
    case MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED:
        return chain.boneCount == 3;
    case MODEL_IK_CHAIN_CCD:
        return chain.boneCount >= 2;
    // ChainSolve sends every type but the three-bone one to the cyclic solve, so unknown types
    // must be stopped here. Chains without bones are refused too, which lets the other functions
    // read bones[0] unchecked.
    default:
        return false;
    }
}

// Takes the set's probes off the component's count before deleting it. ikc->chainSet is left
// dangling, so the caller must clear or replace it.
void ChainSetFree(ModelIkComponent* ikc, ModelIkChainSet* set) {
    ikc->probeCount -= set->probingChains;
    MemDelete(set);
}

// Builds a set at weight 0 with unresolved bones; ChainResolve looks them up during the update.
// Each chain points into the stored definition rather than copying it, so that definition has to
// outlive the set.
ModelIkChainSet* ChainSetBuild(CModel* model, const ModelIkChainSetStored* definition) {
    ModelIkChainSet* set = MemNew<ModelIkChainSet>(MemCategoryGetModelGranny());
    set->definition = definition;
    set->weightRate = CHAIN_WEIGHT_RATE;
    set->chains.SetCount(definition->view.chainCount);
    for (uint32_t i = 0; i < set->chains.Count(); ++i) {
        ModelIkChain& chain = set->chains[i];
        const ModelIkChainDefinition& chainDefinition = definition->view.chains[i];
        chain.definition = &chainDefinition;
        chain.bones.SetCount(chainDefinition.boneCount);
        for (int32_t& bone : chain.bones)
            bone = -1;
        if (!ChainIsSolvable(chainDefinition)) {
            chain.flags = IK_CHAIN_REFUSED;
            model->Log(LOG_ERROR, "IK chain %u has type %u and %u bones; it is ignored.", i,
                       chainDefinition.chainType, chainDefinition.boneCount);
        }
        // Refused chains are counted as well. SetIKChainSet adds this number to probeCount and
        // ChainSetFree subtracts the same number, so it must not change during the set's life.
        if (chainDefinition.targetKind == MODEL_IK_TARGET_PROBE)
            ++set->probingChains;
    }
    return set;
}

// A set of the same chain count carries its chains' state over.
void ChainSetTakeOver(ModelIkChainSet* set, const ModelIkChainSet& old) {
    // The probe is carried over, but the new definition may have another direction, so
    // lastPosition is made stale to force a fresh request.
    const Coord3f far{CHAIN_FAR_OFFSET, CHAIN_FAR_OFFSET, CHAIN_FAR_OFFSET};
    for (uint32_t i = 0; i < set->chains.Count(); ++i) {
        ModelIkChain& chain = set->chains[i];
        const ModelIkChain& previous = old.chains[i];
        chain.probe = previous.probe;
        chain.goal = previous.goal;
        chain.smoothedTarget = previous.smoothedTarget;
        chain.length = previous.length;
        chain.lastPosition = previous.goal + far;
        if (chain.flags & IK_CHAIN_REFUSED)
            continue;
        // Bones of a chain that changed length are resolved afresh.
        if (previous.bones.Count() == chain.bones.Count() && (previous.flags & IK_CHAIN_RESOLVED)) {
            chain.bones.Assign(previous.bones.Data(), previous.bones.Count());
            chain.flags |= IK_CHAIN_RESOLVED;
        }
    }
    // Keeping the weight avoids restarting the fade from 0 when the definition is replaced.
    set->weight = old.weight;
}

Coord3f ChainBonePosition(const CModel* model, int32_t bone) { return IkTranslation(model->m_worldPose->world[bone]); }

// Looks up the bones still at -1 and, once all are known, starts the goal at the end bone's
// present position. A missing bone leaves the chain unresolved, and the next update tries again.
// The world pose must be built already, since the length is the sum of the bone distances in it.
bool ChainResolve(CModel* model, ModelIkChain* chain) {
    bool known = true;
    for (uint32_t i = 0; i < chain->bones.Count(); ++i) {
        if (chain->bones[i] < 0)
            chain->bones[i] = model->GetBoneIndexByToken(chain->definition->bones[i]);
        known = known && chain->bones[i] >= 0;
    }
    if (!known)
        return false;
    chain->flags |= IK_CHAIN_RESOLVED;
    chain->goal = chain->smoothedTarget = ChainBonePosition(model, chain->bones[0]);
    chain->lastPosition = chain->goal + Coord3f{CHAIN_FAR_OFFSET, CHAIN_FAR_OFFSET, CHAIN_FAR_OFFSET};
    chain->length = 0.0f;
    for (uint32_t i = 0; i + 1 < chain->bones.Count(); ++i)
        chain->length += IkLength(ChainBonePosition(model, chain->bones[i]) - ChainBonePosition(model, chain->bones[i + 1]));
    return true;
}

// The goal of a probing chain; false when its probe has no ground yet.
bool ChainProbeGoal(CModel* model, ModelIkChain* chain, float weight, float dt) {
    const ModelIkChainDefinition& definition = *chain->definition;
    const Coord3f P = ChainBonePosition(model, chain->bones[0]);
    Coord3f R[3];
    // Column k of the model's transform is its axis k in world space. Normalising removes scale,
    // so d below is the definition's direction turned into the world without being stretched.
    for (int k = 0; k < 3; ++k)
        R[k] = IkNormalized({model->m_transform[k], model->m_transform[4 + k], model->m_transform[8 + k]});
    const Coord3f O{model->m_transform[3], model->m_transform[7], model->m_transform[11]};
    const Coord3f d = R[0] * definition.direction.x + R[1] * definition.direction.y + R[2] * definition.direction.z;
    ModelIkProbe& probe = chain->probe;
    if (IkLengthSq(P - chain->lastPosition) > CHAIN_REPROBE_DISTANCE_SQ) {
        // The probe reaches one chain length to either side of the end bone along d. Clearing the
        // result bit keeps an answer for the old segment from being used for the new one.
        probe.start = P - d * chain->length;
        probe.end = P + d * chain->length;
        probe.flags = (probe.flags | IK_PROBE_REQUESTED) & ~IK_PROBE_RESULT;
        chain->lastPosition = P;
    }
    // While the answer is pending or was a miss, the caller skips the solve and the chain keeps
    // its incoming pose. smoothedTarget is untouched, so smoothing resumes from where it stopped.
    if ((probe.flags & (IK_PROBE_RESULT | IK_PROBE_MISS)) != IK_PROBE_RESULT)
        return false;
    const Coord3f delta = probe.resultPosition - chain->smoothedTarget;
    const float stiffness[3] = {definition.stiffness.x, definition.stiffness.y, definition.stiffness.z};
    for (int k = 0; k < 3; ++k) {
        // Stiffness acts separately on each model axis. At dt = 1/60, stiffness 0 gives 60 * dt =
        // 1 and reaches the result at once, while stiffness 1 gives 6 * dt = 0.1, a tenth of the
        // gap. The cap at 1 prevents overshoot on long frames.
        const float follow = std::min(((1.0f - stiffness[k]) * 54.0f + 6.0f) * dt, 1.0f);
        chain->smoothedTarget = chain->smoothedTarget + R[k] * (MathDot(delta, R[k]) * follow);
    }
    const float t = MathDot(chain->smoothedTarget - O, d);
    // The weight scales only the offset from P, so at weight 0 the goal is the end bone's own
    // position.
    chain->goal = {P.x + d.x * d.x * t * weight, P.y + d.y * d.y * t * weight, P.z + d.z * d.z * t * weight};
    return true;
}

// Turns the end bone back so that the definition's direction, fixed in the
// bone's frame through its rest pose, points where it pointed before.
void ChainKeepEndDirection(CModel* model, const ModelIkChain& chain, const KitMatrix4& before, const KitMatrix4& root) {
    const int32_t end = chain.bones[0];
    const KitMatrix4 inverseRest = model->m_skeleton->BoneInverseWorld(static_cast<uint32_t>(end));
    const Coord3f& direction = chain.definition->direction;
    // Into the bone's frame: the inverse rest matrix's rotation applied to the direction.
    const Coord3f local =
        IkAxis(inverseRest, 0) * direction.x + IkAxis(inverseRest, 1) * direction.y + IkAxis(inverseRest, 2) * direction.z;
    const KitMatrix4& after = model->m_worldPose->world[end];
    const Coord3f was = IkAxis(before, 0) * local.x + IkAxis(before, 1) * local.y + IkAxis(before, 2) * local.z;
    const Coord3f now = IkAxis(after, 0) * local.x + IkAxis(after, 1) * local.y + IkAxis(after, 2) * local.z;
    Coord3f axis;
    float angle;
    // Only the direction is restored; any twist about it that the solve introduced remains. The
    // bone turns about its own position, so the point reached by the solve is kept.
    IkAxisAngleBetween(now, was, &axis, &angle);
    if (angle != 0.0f)
        IkTurnBoneWorld(model, end, MathQuaternionFromAxisAngle(axis, angle), &root);
}

// Expects resolved bones ordered from the end upwards: bones[0] is the end, and in a three-bone
// chain bones[1] is the middle and bones[2] the top. The result is written to the model's local
// and world poses.
void ChainSolve(CModel* model, ModelIkChain* chain, const KitMatrix4& root) {
    const ModelIkChainDefinition& definition = *chain->definition;
    const CKitSkeleton& skeleton = *model->m_skeleton;
    const uint32_t end = static_cast<uint32_t>(chain->bones[0]);
    const float goal[3] = {chain->goal.x, chain->goal.y, chain->goal.z};
    if (definition.chainType == MODEL_IK_CHAIN_THREE_BONE_CONSTRAINED) {
        const uint32_t middle = static_cast<uint32_t>(chain->bones[1]);
        const uint32_t top = static_cast<uint32_t>(chain->bones[2]);
        const Coord3f E = ChainBonePosition(model, chain->bones[0]);
        const Coord3f M = ChainBonePosition(model, chain->bones[1]);
        const Coord3f T = ChainBonePosition(model, chain->bones[2]);
        // Normal of the plane in which the chain bends now, taken before the solve moves anything.
        // Its length is zero when the three bones lie on one line.
        const Coord3f normal = MathCross(E - M, T - M);
        KitTwoBoneRequest request{end, {goal[0], goal[1], goal[2]}, {normal.x, normal.y, normal.z}, &root,
                                  definition.hyperExtensionStart, definition.hyperExtensionScale};
        KitSolveTwoBoneExplicit(skeleton, top, middle, end, request, model->m_localPose, model->m_worldPose);
    } else {
        // The count passed leaves out the end bone, which is given separately: a chain of four
        // bones passes 3.
        KitSolveCcd(skeleton, chain->bones.Count() - 1, end, goal, CHAIN_CCD_ITERATIONS, &root, model->m_localPose,
                    model->m_worldPose);
    }
}

}  // namespace

// ---- Definitions dictionary -------------------------------------------------------------------

void IkChainSetDefinitionAdd(uint64_t key, const ModelIkChainSetDefinition& definition) {
    // Makes a deep copy, so the caller's chain and token arrays need not outlive the call. Models
    // already using this key keep their old definition until SetIKChainSet is called again.
    ModelIkChainSetStored* stored = MemNew<ModelIkChainSetStored>(MemCategoryGetModelGranny());
    stored->chains.Assign(definition.chains, definition.chainCount);
    uint32_t tokens = 0;
    for (const ModelIkChainDefinition& chain : stored->chains)
        tokens += chain.boneCount;
    // Sized once for all chains before any pointer is taken, because a later growth could move the
    // storage. Chains of 3 and 4 bones need 7 tokens and start at 0 and 3.
    stored->bones.SetCount(tokens);
    uint32_t at = 0;
    for (ModelIkChainDefinition& chain : stored->chains) {
        for (uint32_t i = 0; i < chain.boneCount; ++i)
            stored->bones[at + i] = chain.bones[i];
        chain.bones = stored->bones.Data() + at;
        at += chain.boneCount;
    }
    stored->view = {stored->chains.Count(), stored->chains.Data()};
    for (ChainSetEntry& entry : s_chainSets)
        if (entry.key == key) {
            s_chainSetsRetired.Add(entry.definition);
            entry.definition = stored;
            return;
        }
    s_chainSets.Add({key, stored});
}

// Deletes current and retired definitions alike. Chain sets hold plain pointers into them, so no
// set may be used after this.
void IkChainSetDefinitionsClear() {
    for (ChainSetEntry& entry : s_chainSets)
        MemDelete(entry.definition);
    for (ModelIkChainSetStored* definition : s_chainSetsRetired)
        MemDelete(definition);
    s_chainSets.Free();
    s_chainSetsRetired.Free();
}

const ModelIkChainSetStored* ModelIkChainSetDefinitionFind(uint64_t key) {
    for (const ChainSetEntry& entry : s_chainSets)
        if (entry.key == key)
            return entry.definition;
    return nullptr;
}

// ---- The model's chain set ----------------------------------------------------------------------

void ModelIkChainSetRemove(ModelIkComponent* ikc) {
    if (ikc->chainSet)
        ChainSetFree(ikc, ikc->chainSet);
    ikc->chainSet = nullptr;
}

// Key 0 removes the set. An unknown key is remembered but leaves the present set running, and a
// key whose definition is already in use changes nothing, so repeated calls do not restart the
// fade.
void CModel::SetIKChainSet(uint64_t key) {
    if (!key) {
        if (m_ikc)
            ModelIkChainSetRemove(m_ikc);
        return;
    }
    ModelIkComponent* ikc = ModelIkEnsureComponent(this);
    ikc->chainSetKey = key;
    const ModelIkChainSetStored* definition = ModelIkChainSetDefinitionFind(key);
    ModelIkChainSet* old = ikc->chainSet;
    if (!definition || (old && old->definition == definition))
        return;
    ModelIkChainSet* set = ChainSetBuild(this, definition);
    ikc->probeCount += set->probingChains;
    // Must come before the old set is freed, since its state is read here. Chains are matched by
    // index, hence the equal counts.
    if (old && old->chains.Count() == set->chains.Count())
        ChainSetTakeOver(set, *old);
    set->targetWeight = ikc->chainsEnabled ? 1.0f : 0.0f;
    if (old)
        ChainSetFree(ikc, old);
    ikc->chainSet = set;
}

// The choice is stored on the component too, so a set assigned later starts with the right target
// weight. Disabling does not remove the set; its weight fades to 0 over the following updates.
void CModel::SetIKChainsEnabled(bool enabled) {
    ModelIkComponent* ikc = ModelIkEnsureComponent(this);
    ikc->chainsEnabled = enabled ? 1 : 0;
    if (ikc->chainSet)
        ikc->chainSet->targetWeight = enabled ? 1.0f : 0.0f;
}

// Appends to the caller's arrays, which can gather several models. A definition is listed once but
// a weight is added for each call, so the arrays do not match by index: two models sharing a
// definition give one definition and two weights.
void CModel::GetIKChainSetInfo(TArray<const ModelIkChainSetDefinition*>* definitions, TArray<float>* weights) const {
    const ModelIkChainSet* set = m_ikc ? m_ikc->chainSet : nullptr;
    if (!set)
        return;
    const ModelIkChainSetDefinition* definition = &set->definition->view;
    if (std::find(definitions->begin(), definitions->end(), definition) == definitions->end())
        definitions->Add(definition);
    weights->Add(set->weight);
}

// Needs an existing component, a built world pose and a dt that is not negative, as a negative
// step would reverse the clamp's bounds. Chains run in definition order, so a later chain sees the
// bones as earlier ones left them.
void ModelIkChainsUpdate(CModel* model, const KitMatrix4& root, float dt) {
    ModelIkChainSet* set = model->m_ikc->chainSet;
    if (!set)
        return;
    const float step = set->weightRate * dt;
    // The inner clamp moves the weight towards its target by at most one step. With rate 4 and dt
    // 0.05 the step is 0.2: from 0.9 towards 1 the range is 0.7 to 1.1, so the weight lands on 1
    // exactly.
    set->weight = std::clamp(std::clamp(set->targetWeight, set->weight - step, set->weight + step), 0.0f, 1.0f);
    for (ModelIkChain& chain : set->chains) {
        if (chain.flags & IK_CHAIN_REFUSED)
            continue;
        if (!(chain.flags & IK_CHAIN_RESOLVED) && !ChainResolve(model, &chain))
            continue;
        const uint32_t kind = chain.definition->targetKind;
        // An aim chain takes the position directly, without the smoothing or the weight that
        // ChainProbeGoal applies.
        if (kind == MODEL_IK_TARGET_AIM)
            chain.goal = chain.probe.resultPosition;
        else if (kind == MODEL_IK_TARGET_PROBE && !ChainProbeGoal(model, &chain, set->weight, dt))
            continue;
        const int32_t end = chain.bones[0];
        // A copy, because the solve overwrites this matrix in the world pose and
        // ChainKeepEndDirection needs the earlier orientation.
        const KitMatrix4 before = model->m_worldPose->world[end];
        ChainSolve(model, &chain, root);
        if (kind == MODEL_IK_TARGET_PROBE && (chain.definition->flags & MODEL_IK_CHAIN_KEEP_END_ORIENTATION))
            ChainKeepEndDirection(model, chain, before, root);
        IkRebuildBone(model, end, &root);
    }
}
