// The model's effects as its animations name them, and the animated values
// a pass blends for them: bone constraints, cloud emitters, lightning bolts,
// streak anchors and texture transforms of UV animations. The effect
// component answers the controls' lookups when they are built; the animate
// pass hands the blended values on after sampling, over the effects'
// defaults when a new play asked for them.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelAnimSampleState.h"
#include "Engine/Model/ModelAnimSubControlData.h"
#include "Engine/Model/ModelBoneConstraintInt.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"

namespace {

// A UV animation's binding as the key its samples are blended under: the
// submodel in the low word, the texture input in the high one.
uint64_t ChannelUvKey(uint32_t submodel, uint32_t input) { return uint64_t{input} << 32 | submodel; }

// Gives null both for a model without constraints and for an index past the end, so a caller can
// count upwards and stop at the first null.
const BoneConstraint* ChannelConstraint(const CModel* model, uint32_t index) {
    const ModelConstraintComponent* constraints = model->m_constraintc;
    return constraints && index < constraints->constraints.Count() ? constraints->constraints[index] : nullptr;
}

}  // namespace

// Null for a null model and for a model without an effect component, so callers must check the
// result before they look anything up.
IModelAnimEffectTargets* ModelEffectTargets(CModel* model) { return model ? model->m_effectc : nullptr; }

// The first constraint on the bone wins. The index in the answer is the constraint's place in the
// model's list, which is also the order in which ModelEffectSampleSetup lists the bones and
// ChannelConstraints reads the accumulators back; the three must stay in step. A constraint has no
// members, hence the -1.
ModelAnimTarget CModelEffectComponent::FindBoneConstraint(uint64_t token) {
    for (uint32_t i = 0; const BoneConstraint* c = ChannelConstraint(m_model, i); ++i)
        if (c->bone == token)
            return {static_cast<int32_t>(i), -1, c->boneIndex};
    return {};
}

namespace {

// The first light or wind whose definition sits on the bone of the token.
template <class Entry>
ModelAnimTarget ChannelFindOnBone(const TArray<Entry>& entries, uint64_t token) {
    for (uint32_t i = 0; i < entries.Count(); ++i) {
        uint64_t bone;
        // Copying bytes avoids reading a 64-bit value through an address that may not be aligned
        // for it.
        std::memcpy(&bone, &entries[i].definition->bone, sizeof(bone));  // packed in the file
        if (bone == token)
            return {static_cast<int32_t>(i), -1, entries[i].bone};
    }
    return {};
}

}  // namespace

ModelAnimTarget CModelEffectComponent::FindLight(uint64_t token) { return ChannelFindOnBone(m_lights, token); }

ModelAnimTarget CModelEffectComponent::FindWind(uint64_t token) { return ChannelFindOnBone(m_winds, token); }

// Searches the systems in order and, within each, its bolts; the first key that matches wins. The
// answer is the pair (system, bolt) that ChannelLightningAndStreaks later passes to FindBoltAt, so
// both lists must keep their order between building the controls and sampling.
ModelAnimTarget CModelEffectComponent::FindLightning(uint64_t token) {
    for (uint32_t l = 0; l < m_lightning.Count(); ++l)
        for (uint32_t b = 0; b < m_lightning[l].bolts.Count(); ++b)
            if (m_lightning[l].bolts[b].key == token)
                return {static_cast<int32_t>(l), static_cast<int32_t>(b), m_lightning[l].bolts[b].bone};
    return {};
}

// Answers with places in the lists, (cloud, emitter), not with the emitter's id. ChannelClouds
// finds the accumulator by this pair and takes the id only when it calls the port.
ModelAnimTarget CModelEffectComponent::FindCloud(uint64_t token) {
    for (uint32_t c = 0; c < m_clouds.Count(); ++c)
        for (uint32_t e = 0; e < m_clouds[c].emitters.Count(); ++e)
            if (m_clouds[c].emitters[e].token == token)
                return {static_cast<int32_t>(c), static_cast<int32_t>(e), m_clouds[c].emitters[e].bone};
    return {};
}

// Unlike the other lookups this one gathers every match, since several streaks may carry the same
// name and each of them has its own anchors. Matches are appended; what the caller already has in
// the list stays.
void CModelEffectComponent::FindStreakAnchors(uint64_t streakBone, uint64_t anchorBone, TArray<ModelAnimTarget>* out) {
    for (uint32_t s = 0; s < m_streaks.Count(); ++s)
        if (m_streaks[s].name == streakBone)
            for (uint32_t a = 0; a < m_streaks[s].anchors.Count(); ++a)
                if (m_streaks[s].anchors[a].name == anchorBone)
                    out->Add({static_cast<int32_t>(s), static_cast<int32_t>(a), m_streaks[s].anchors[a].bone});
}

// Every (submodel, texture input) whose material binds the UV animation.
uint32_t CModelEffectComponent::FindUvTargets(uint32_t uvAnimId, const uint64_t** targets) {
    // The list belongs to the component and is rebuilt here, so the pointer handed out holds only
    // until the next call. Each entry packs both numbers: submodel 3 with texture input 1 becomes
    // 0x100000003.
    m_uvTargets.Clear();
    for (const ModelUVAnimInput& binding : m_model->m_submodelToUVAnim)
        if (binding.textureToken == uvAnimId)
            m_uvTargets.Add(ChannelUvKey(binding.submodel, binding.slot));
    *targets = m_uvTargets.Data();
    return m_uvTargets.Count();
}

// ---- The data source's effect lookups ------------------------------------------------

bool CModel::HasStreaks() const { return m_effectc && m_effectc->m_streaks.Count(); }
// A missing effect component counts as having none. The lookups below assert on these tests
// because they go through the component without checking it again.
bool CModel::HasClouds() const { return m_effectc && m_effectc->m_clouds.Count(); }
bool CModel::HasLightning() const { return m_effectc && m_effectc->m_lightning.Count(); }

// A cursor over the bindings: start with ~0u and pass each result back in. With matches at 2 and
// 5, the calls with ~0u, 2 and 5 give 2, 5 and -1. Stop at -1, because as an unsigned value it is
// the start mark again and the walk would begin anew.
int32_t CModel::GetNextUVAnim(uint64_t submodelKey, uint32_t after, uint32_t* uvAnim, uint32_t* textureInput) {
    ASSERTMSG(after == ~0u || after < m_submodelToUVAnim.Count(),
              "index == (unsigned)-1 || index < m_submodelToUVAnim.Count()");
    // For the start mark ~0u the addition wraps to 0, so the first call begins at the first
    // binding.
    for (uint32_t i = after + 1; i < m_submodelToUVAnim.Count(); ++i) {
        const ModelUVAnimInput& binding = m_submodelToUVAnim[i];
        // A binding may name a submodel outside the list or one without a material; such bindings
        // are passed over, not treated as the end.
        if (binding.submodel < m_submodelData.Count() && m_submodelData[binding.submodel].material &&
            m_submodelData[binding.submodel].material->token == submodelKey) {
            *uvAnim = binding.textureToken;
            *textureInput = binding.slot;
            return static_cast<int32_t>(i);
        }
    }
    *uvAnim = *textureInput = ~0u;
    // At the end both outputs are ~0u as well, so no values from an earlier match linger in them.
    return -1;
}

// The same cursor as GetNextUVAnim: ~0u starts, the returned index continues, -1 ends. Here the
// key is the streak's name, which more than one streak may share.
int32_t CModel::GetNextStreak(uint32_t after, uint64_t key) {
    ASSERTMSG(HasStreaks(), "m_effectc && \"User of GetNextStreak must check HasStreaks first\"");
    const TArray<ModelStreak>& streaks = m_effectc->m_streaks;
    ASSERTMSG(after == ~0u || after < streaks.Count(), "index == (unsigned)-1 || index < m_effectc->m_streaks.Count()");
    for (uint32_t i = after + 1; i < streaks.Count(); ++i)
        if (streaks[i].name == key)
            return static_cast<int32_t>(i);
    return -1;
}

// Walks the anchors of one streak, so a caller wanting all anchors of a name nests this inside
// GetNextStreak and starts again from ~0u for each streak.
int32_t CModel::GetNextStreakAnchor(uint32_t streak, uint32_t after, uint64_t key) {
    ASSERTMSG(HasStreaks(), "m_effectc && \"User of GetNextStreakAnchor must check HasStreaks first\"");
    ASSERTMSG(streak < m_effectc->m_streaks.Count(), "streak < m_effectc->m_streaks.Count()");
    const TArray<ModelStreakAnchor>& anchors = m_effectc->m_streaks[streak].anchors;
    ASSERTMSG(after == ~0u || after < anchors.Count(), "index == (unsigned)-1 || index < info.anchors.Count()");
    for (uint32_t i = after + 1; i < anchors.Count(); ++i)
        if (anchors[i].name == key)
            return static_cast<int32_t>(i);
    return -1;
}

void CModel::GetCloudAndEmitter(uint64_t key, int32_t* cloud, int32_t* emitter) {
    ASSERTMSG(HasClouds(), "m_effectc && \"User of GetCloudAndEmitter must check HasClouds first\"");
    const ModelAnimTarget target = m_effectc->FindCloud(key);
    *cloud = target.index;
    *emitter = target.second;
}

void CModel::GetLightningAndBolt(uint64_t key, int32_t* lightning, int32_t* bolt) {
    ASSERTMSG(HasLightning(), "m_effectc && \"User of GetLightningAndBolt must check HasLightning first\"");
    const ModelAnimTarget target = m_effectc->FindLightning(key);
    *lightning = target.index;
    *bolt = target.second;
}

// ---- The pass's accumulators and the blended values ---------------------------------------

void ModelEffectSampleSetup(CModel* model, ModelAnimSampleSetup* setup, ModelEffectSampleBones* scratch) {
    // Lays the bones of all effects end to end in one array and points the setup into it. The
    // scratch arrays must come in empty, because the offsets below count from their start, and
    // they must stay alive and unchanged for as long as the setup is used.
    CModelEffectComponent* effects = model->m_effectc;
    const ModelConstraintComponent* constraints = model->m_constraintc;
    setup->effectTargets = effects;
    TArray<int32_t>& bones = scratch->bones;
    const uint32_t constraintCount = constraints ? constraints->constraints.Count() : 0;
    for (uint32_t i = 0; i < constraintCount; ++i)
        bones.Add(constraints->constraints[i]->boneIndex);
    // Without effects only the constraints are filled in; the setup's other lists stay as the
    // caller left them.
    if (!effects) {
        setup->boneConstraints = {constraintCount, bones.Data()};
        return;
    }
    for (const ModelEffectLight& light : effects->m_lights)
        bones.Add(light.bone);
    for (const ModelEffectWind& wind : effects->m_winds)
        bones.Add(wind.bone);
    // Grouped effects: one run of member bones per effect; the pointers are
    // taken once every bone is in place.
    TArray<uint32_t>& counts = scratch->counts;
    // Clouds, then lightning systems, then streaks: counts gets one entry per effect in this
    // order, and the slices taken at the end rely on it. An effect without members still adds its
    // count of 0, which keeps the places aligned.
    for (const ModelCloud& cloud : effects->m_clouds) {
        counts.Add(cloud.emitters.Count());
        for (const ModelCloudEmitter& emitter : cloud.emitters)
            bones.Add(emitter.bone);
    }
    for (const ModelLightningSystem& system : effects->m_lightning) {
        counts.Add(system.bolts.Count());
        for (const ModelLightningBolt& bolt : system.bolts)
            bones.Add(bolt.bone);
    }
    for (const ModelStreak& streak : effects->m_streaks) {
        counts.Add(streak.anchors.Count());
        for (const ModelStreakAnchor& anchor : streak.anchors)
            bones.Add(anchor.bone);
    }
    // The walk repeats the order of adding exactly. With 2 constraints, 1 light, no winds, clouds
    // of 3 and 1 emitters and one system of 2 bolts, the lights start at 2, the winds at 3, and
    // the members at 3, 6 and 7.
    const int32_t* at = bones.Data();
    setup->boneConstraints = {constraintCount, at};
    at += constraintCount;
    setup->lights = {effects->m_lights.Count(), at};
    at += effects->m_lights.Count();
    setup->winds = {effects->m_winds.Count(), at};
    at += effects->m_winds.Count();
    TArray<const int32_t*>& members = scratch->members;
    // The pointers are written by index, so the array needs its full size first; it also must not
    // grow afterwards, as the setup keeps pointers into it.
    members.SetCount(counts.Count());
    for (uint32_t g = 0; g < counts.Count(); ++g) {
        members[g] = at;
        at += counts[g];
    }
    // Counts and members run in parallel, so one offset serves both. With 2 clouds and 1 system,
    // the systems begin at entry 2 and the streaks at entry 3.
    const uint32_t clouds = effects->m_clouds.Count(), systems = effects->m_lightning.Count();
    setup->clouds = {clouds, counts.Data(), members.Data()};
    setup->lightnings = {systems, counts.Data() + clouds, members.Data() + clouds};
    setup->streaks = {effects->m_streaks.Count(), counts.Data() + clouds + systems, members.Data() + clouds + systems};
}

namespace {

// The channels of one accumulator that hold a value (a positive weight
// sum, as Get answers it, read in line: every member of every effect goes
// through here each pass); their bits.
template <class Accumulator>
uint32_t ChannelValues(const Accumulator& accumulator, float* values) {
    // Only channels whose bit is set are written. The caller must either read no others or fill
    // the array beforehand, as ChannelUvAnims does, and the array must have room for every channel
    // of the accumulator.
    uint32_t mask = 0;
    for (uint32_t c = 0; c < Accumulator::Count; ++c)
        if (accumulator.weights[c] > 0.0f) {
            // Dividing by the weight sum means the weights need not add up to one: a sum of 3.0
            // gathered under a weight of 0.75 gives 4.0. The test above also keeps the division
            // away from zero.
            values[c] = accumulator.values[c] / accumulator.weights[c];
            mask |= 1u << c;
        }
    return mask;
}

// A new play: texture transforms, emitters, anchors, bolts and constraints
// go back to what the file gives them.
void ChannelDefaults(CModel* model, CModelEffectComponent* effects, IModelEffectPort* port) {
    // Must run before the blended values are applied, since it overwrites the same targets. A
    // missing port skips only the render extras' objects; texture transforms and constraints are
    // reset regardless.
    static constexpr float IDENTITY[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    IModelScenePort* scene = ModelScenePort();
    for (uint32_t k = 0; k < effects->m_texTransforms.Count(); ++k) {
        ModelTexTransforms& transforms = effects->m_texTransforms[k];
        for (uint32_t input = 0; input < transforms.count; ++input) {
            // The component's own rows are reset even when there is no scene or render model to
            // tell.
            std::memcpy(transforms.rows[input], IDENTITY, sizeof(IDENTITY));
            if (scene && model->m_model)
                scene->ModelSetTextureTransform(model->m_model, k, input, IDENTITY);
        }
    }
    if (port) {
        // The mask has all ten channel bits set, (1 << 10) - 1 = 0x3FF, so no channel keeps a
        // value from the play before.
        for (const ModelCloud& cloud : effects->m_clouds)
            for (const ModelCloudEmitter& emitter : cloud.emitters)
                if (cloud.object)
                    port->CloudSetEmitterChannels(cloud.object, emitter.id, (1u << MODEL_CLOUD_CHANNELS) - 1,
                                                  emitter.defaults);
        // A negative slot marks an anchor that has no place in the streak object, so there is
        // nothing to reset for it.
        for (const ModelStreak& streak : effects->m_streaks)
            for (const ModelStreakAnchor& anchor : streak.anchors)
                if (streak.object && anchor.slot >= 0)
                    port->StreakResetAnchor(streak.object, static_cast<uint32_t>(anchor.slot), *anchor.record);
        for (const ModelLightningSystem& system : effects->m_lightning)
            for (const ModelLightningBolt& bolt : system.bolts)
                if (bolt.object)
                    port->BoltReset(bolt.object, *bolt.record);
    }
    if (ModelConstraintComponent* constraints = model->m_constraintc)
        for (BoneConstraint* c : constraints->constraints)
            std::memcpy(c->current, c->base, sizeof(c->current));
}

void ChannelClouds(CModelEffectComponent* effects, IModelEffectPort* port, CAnimSampleStateControl* state) {
    for (uint32_t c = 0; c < effects->m_clouds.Count(); ++c) {
        const ModelCloud& cloud = effects->m_clouds[c];
        // The object test sits in the loop condition, so a cloud the port did not make is skipped
        // whole.
        for (uint32_t e = 0; cloud.object && e < cloud.emitters.Count(); ++e) {
            const CCloudAccumulator* accumulator =
                state->FindEmitterAt(static_cast<int32_t>(c), static_cast<int32_t>(e));
            float values[MODEL_CLOUD_CHANNELS];
            const uint32_t mask = accumulator ? ChannelValues(*accumulator, values) : 0;
            // With no channel blended the port is not called, and the emitter keeps what it was
            // last given.
            if (!mask)
                continue;
            // Animations give a rate; the cloud wants the period.
            float& rate = values[MODEL_CLOUD_CHANNEL_SPAWN_RATE];
            // A rate of 20 per second becomes a period of 0.05 s. Zero or a negative rate has no
            // usable period and becomes 1e38 s, in effect never. The bit is tested first because
            // an unblended channel's entry in values was never written.
            if (mask & (1u << MODEL_CLOUD_CHANNEL_SPAWN_RATE))
                rate = rate > 0.0f ? 1.0f / rate : 1e38f;
            float& age = values[MODEL_CLOUD_CHANNEL_AGE_SCALE];
            // Holds the value within 0 to 60. The inner fmax also turns a NaN into 0, as fmax
            // returns its other argument then.
            if (mask & (1u << MODEL_CLOUD_CHANNEL_AGE_SCALE))
                age = std::fmin(std::fmax(age, 0.0f), 60.0f);
            port->CloudSetEmitterChannels(cloud.object, cloud.emitters[e].id, mask, values);
        }
    }
}

void ChannelLightningAndStreaks(CModelEffectComponent* effects, IModelEffectPort* port,
                                CAnimSampleStateControl* state) {
    for (uint32_t l = 0; l < effects->m_lightning.Count(); ++l)
        for (uint32_t b = 0; b < effects->m_lightning[l].bolts.Count(); ++b) {
            const ModelLightningBolt& bolt = effects->m_lightning[l].bolts[b];
            const CLightningAccumulator* accumulator =
                state->FindBoltAt(static_cast<int32_t>(l), static_cast<int32_t>(b));
            float values[MODEL_BOLT_CHANNELS];
            // The condition reads as (accumulator && bolt.object) ? mask : 0, so a missing
            // accumulator, a missing object and an empty mask all end the same way, with no call.
            if (const uint32_t mask = accumulator && bolt.object ? ChannelValues(*accumulator, values) : 0)
                port->BoltSetChannels(bolt.object, mask, values);
        }
    for (uint32_t s = 0; s < effects->m_streaks.Count(); ++s)
        for (uint32_t a = 0; effects->m_streaks[s].object && a < effects->m_streaks[s].anchors.Count(); ++a) {
            // Two numberings meet here: the accumulator is found by the anchor's place in the
            // list, while the port knows the anchor by its slot.
            const int32_t slot = effects->m_streaks[s].anchors[a].slot;
            const CStreakAccumulator* accumulator =
                state->FindAnchorAt(static_cast<int32_t>(s), static_cast<int32_t>(a));
            float values[MODEL_STREAK_CHANNELS];
            if (const uint32_t mask = slot >= 0 && accumulator ? ChannelValues(*accumulator, values) : 0)
                port->StreakSetAnchorChannels(effects->m_streaks[s].object, static_cast<uint32_t>(slot), mask, values);
        }
}

// Works on the model alone, without effects or port, so constraints are animated even when nothing
// can be drawn. The channel loop is bounded by both counts, so neither the accumulator nor the
// constraint's array is overrun.
void ChannelConstraints(CModel* model, CAnimSampleStateControl* state) {
    ModelConstraintComponent* constraints = model->m_constraintc;
    for (uint32_t i = 0; constraints && i < constraints->constraints.Count(); ++i)
        if (const CBoneConstraintAccumulator* accumulator = state->FindBoneConstraintAt(static_cast<int32_t>(i)))
            for (uint32_t c = 0; c < CBoneConstraintAccumulator::Count && c < BCP_COUNT; ++c)
                accumulator->Get(c, &constraints->constraints[i]->current[c]);
}

// UV animations: each blended binding sets its texture input's transform
// (channels it lacks: no turn, scale 1, no offset); the transforms game code
// fixed are set again over them.
void ChannelUvAnims(CModel* model, CAnimSampleStateControl* state) {
    // Remembers whether at least one binding was set, as only then do animated transforms need to
    // be covered by the fixed ones.
    bool set = false;
    for (const ModelAnimUvEntry& entry : state->UvAnims()) {
        // In the order rotation, scale u, scale v, offset u, offset v. An animation that only
        // blends a rotation of 0.5 thus gives {0.5, 1, 1, 0, 0}; starting from zeros would shrink
        // the texture to nothing.
        float values[MODEL_ANIM_UV_TRANSFORM_TYPES] = {0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
        if (!ChannelValues(entry.accumulator, values))
            continue;
        // The call stands left of the || so that it runs for every entry; the other way round, the
        // first success would skip all later bindings.
        set = ModelEffectSetUvAnim(model, entry.key.words[0], entry.key.words[1], values) || set;
    }
    IModelScenePort* scene = ModelScenePort();
    if (!set || !scene || !model->m_model)
        return;
    // Comes after the animated transforms because the last write to an input wins. Entries for
    // inputs from 4 on are left out.
    for (const ModelTextureTransform& fixed : model->m_looks.textureTransforms)
        if (fixed.input < MODEL_TEXTURE_INPUTS_MAX)
            scene->ModelSetTextureTransform(model->m_model, fixed.submodel, fixed.input, fixed.matrix.m);
}

}  // namespace

// Expects sampling to be finished, as it reads the accumulators. Defaults go first and blended
// values over them, so on a new play the channels no animation touches show the file's values. The
// reset flag is only read here, not cleared.
void ModelEffectApplyChannels(CModel* model, CAnimSampleStateControl* state) {
    CModelEffectComponent* effects = model->m_effectc;
    IModelEffectPort* port = ModelEffectPort();
    // ChannelDefaults needs an effect component. A model that has constraints but no effects takes
    // the second branch, which resets just the constraints.
    if (effects && (model->m_flags & MODEL_FLAG_RESET_EFFECTS))
        ChannelDefaults(model, effects, port);
    else if (model->m_constraintc && (model->m_flags & MODEL_FLAG_RESET_EFFECTS))
        for (BoneConstraint* c : model->m_constraintc->constraints)
            std::memcpy(c->current, c->base, sizeof(c->current));
    ChannelConstraints(model, state);
    ChannelUvAnims(model, state);
    // Constraints and texture transforms are done by now because they need no effect port; the
    // rest only exists as objects behind it.
    if (!effects || !port)
        return;
    ChannelClouds(effects, port, state);
    ChannelLightningAndStreaks(effects, port, state);
}
