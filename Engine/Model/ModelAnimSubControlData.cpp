// Animated effect properties: samplers over the animation's vector tracks
// (or constant initial values), grouped per effect target, and their
// weighted sampling into the pass's accumulators. The records come from
// model files: a type past its kind's count, a track index past the
// animation's tracks or an effect entry without records is skipped with a
// log line, never trusted.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelAnimDataSource.h"
#include "Engine/Model/ModelAnimSampleState.h"
#include "Engine/Model/ModelAnimSubControlData.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Token/Token.h"

namespace {

// Turns an animation's property records into a shared table of samplers plus per-effect lists of
// indices into it, then feeds the sampled values to a pass's accumulators. Build runs once and
// resolves the data that belongs to the animation, then BindTargets resolves whatever depends on
// the model's effects. Sample first binds again if the pass brings other targets or a newer
// version, then evaluates the samplers, and only then walks the lists, which read the stored
// values. The animation and its data are kept by pointer, so both must outlive this object.
constexpr float SUB_DEGREES_TO_RADIANS = 0.017453292f;
// A group or track index with this value means the record has no curve. It takes the constant path
// without a log line, unlike an index that is merely out of range.
constexpr uint32_t SUB_NO_INDEX = 0xFFFFFFFFu;
// Size in floats of the stack buffer that Sample hands to KitCurveSample; a curve of a higher
// dimension is not evaluated.
constexpr uint32_t SUB_MAX_DIMENSION = 16;

// Bone constraint property types whose sampled value is converted from degrees to radians before
// it is accumulated. A sampled 90 becomes about 1.5708. The numbers have no such meaning for the
// other kinds, so Sample asks only for constraints.
bool SubIsAngle(uint32_t type) { return type == 5 || type == 7 || type == 8 || type == 16 || type == 17; }

// Without a mask, or for a target tied to no bone (-1), the factor is 1, so the control's weight
// applies unchanged. The sign test must come before the cast, which would turn -1 into a huge bone
// index.
float SubMaskWeight(const KitTrackMask* mask, int32_t bone) {
    return mask && bone >= 0 ? KitTrackMaskGet(*mask, static_cast<uint32_t>(bone)) : 1.0f;
}

}  // namespace

// The UvTarget objects are allocated in BindTargets and owned here through raw pointers.
ModelAnimSubControlData::~ModelAnimSubControlData() {
    for (UvTarget* target : m_uvTargets)
        MemDelete(target);
}

// Returns the index of a sampler for the track, reusing an equal one, so that a curve shared by
// several properties is evaluated once per pass. When no curve is found, the sampler is a constant
// holding the initial value. Callers keep the index, so samplers must not be removed or reordered.
uint32_t ModelAnimSubControlData::AddSampler(uint32_t group, uint32_t track, const float initial[4]) {
    const KitCurve* curve = nullptr;
    uint64_t key = 0;
    if (group != SUB_NO_INDEX && track != SUB_NO_INDEX && m_animation) {
        const KitTrackGroup* g = group < m_animation->trackGroupCount ? KitTrackGroupAt(*m_animation, group) : nullptr;
        if (g && track < g->vectorTrackCount) {
            curve = g->vectorTracks[track].curve;
            // The key is the track name's 64-bit token. Sample uses it to name the morph weight;
            // the other property lists don't read it.
            key = g->vectorTracks[track].name ? Token64(g->vectorTracks[track].name).Bits() : 0;
        } else {
            LogPrintfA(LOG_ERROR, "Model animation: track %u of group %u is not in the animation", track, group);
        }
    }
    for (uint32_t i = 0; i < m_samplers.Count(); ++i) {
        const Sampler& s = m_samplers[i];
        // Curve samplers match by curve pointer alone, because Sample overwrites their values.
        // Constants match by the bits of all four floats, which works across later binds because
        // Sample leaves them untouched. By bits, 0.0 and -0.0 are two different constants.
        if (curve ? s.curve == curve : (!s.curve && std::memcmp(s.value, initial, sizeof(s.value)) == 0))
            return i;
    }
    Sampler sampler{key, {initial[0], initial[1], initial[2], initial[3]}, curve};
    return m_samplers.Add(sampler);
}

uint32_t ModelAnimSubControlData::AddSampler(const ModelTrackTypeDataV25& record) {
    float initial[4];
    std::memcpy(initial, record.initialValue, sizeof(initial));
    return AddSampler(record.trackGroupIndex, record.vectorTrackIndex, initial);
}

// Appends the accepted properties as one contiguous run in m_properties and stores its start and
// length. With 10 properties present and three tracks of which one is rejected, the record gets
// first 10 and count 2. Nothing else may add to m_properties while the loop runs.
void ModelAnimSubControlData::AddRecord(Kind kind, const ModelAnimTarget& target, const ModelTrackTypeDataV25* tracks,
                                        uint32_t count) {
    // Indexed by Kind, so the order here must follow the enum: constraint, light, lightning,
    // cloud, streak, wind.
    static constexpr uint32_t TYPE_COUNTS[KINDS] = {
        MODEL_ANIM_BONE_CONSTRAINT_PROPERTY_TYPES, MODEL_ANIM_LIGHT_PROPERTY_TYPES,
        MODEL_ANIM_LIGHTNING_BOLT_PROPERTY_TYPES,  MODEL_ANIM_CLOUD_PROPERTY_TYPES,
        MODEL_ANIM_STREAK_ANCHOR_PROPERTY_TYPES,   MODEL_ANIM_WIND_PROPERTY_TYPES};
    if (count == 0) {
        LogPrintfA(LOG_ERROR, "Model animation: an effect entry without properties is skipped");
        return;
    }
    Record record{target, m_properties.Count(), 0};
    for (uint32_t i = 0; i < count; ++i) {
        ModelTrackTypeDataV25 track;
        // Copying the bytes into a local makes the field reads independent of how the source
        // record is aligned.
        std::memcpy(&track, &tracks[i], sizeof(track));
        // The type later becomes the slot passed to Accumulate, so this bound keeps slots within
        // the kind's count. A rejected track leaves no gap in the run.
        if (track.type >= TYPE_COUNTS[kind]) {
            LogPrintfA(LOG_ERROR, "Model animation: property type %u is past its kind's %u", track.type,
                       TYPE_COUNTS[kind]);
            continue;
        }
        m_properties.Add(Property{track.type, AddSampler(track)});
        ++record.count;
    }
    m_records[kind].Add(record);
}

void ModelAnimSubControlData::Build(const ModelAnimationDataV33& data, const KitAnimation* animation,
                                    IModelAnimEffectTargets* targets, IModelAnimDataSource* source,
                                    const CKitSkeleton* skeleton, double clockBase, double duration,
                                    bool hasRootTransform) {
    ASSERTMSG(!m_built, "!m_built && \"Sub control is being built more than once\"");
    // Must be set before the first AddSampler call, which finds curves through m_animation;
    // BindTargets likewise reads m_data.
    m_animation = animation;
    m_data = &data;
    for (uint32_t i = 0; i < data.matConstAnimCount; ++i) {
        const ModelMatConstAnimV25& m = data.matConstAnim[i];
        m_materials.Add(MaterialEntry{m.constToken, m.materialId,
                                      AddSampler(m.trackGroupIndex, m.vectorTrackIndex, m.initialValue)});
    }
    // Marks where the animation's own constants end. BindTargets cuts the list back to this
    // length, so it has to be recorded before that call.
    m_ownMaterials = m_materials.Count();
    for (uint32_t g = 0; g < data.morphTrackGroupsCount && animation; ++g) {
        const uint32_t group = data.morphTrackGroups[g];
        const KitTrackGroup* tracks = group < animation->trackGroupCount ? KitTrackGroupAt(*animation, group) : nullptr;
        const float zero[4] = {};
        // Each vector track of a morph group becomes one sampler, with zeros as the fallback
        // value.
        for (uint32_t t = 0; tracks && t < tracks->vectorTrackCount; ++t)
            m_morphSamplers.Add(AddSampler(group, t, zero));
    }
    BindTargets(targets);

    if (source && data.visTrackDataCount) {
        // The address of the data serves as the identifier passed to the source along with the
        // bone tokens.
        const int32_t* bones = source->GetVisTrackBones(reinterpret_cast<uintptr_t>(&data), data.visTrackDataCount,
                                                        data.visTrackData);
        // One entry is added per track even when no bones come back, because Sample uses the same
        // index for m_visBones and visTrackData. A -1 matches no bone.
        for (uint32_t i = 0; i < data.visTrackDataCount; ++i)
            m_visBones.Add(bones ? bones[i] : -1);
    }
    // Marks the skeleton bones that have a transform track of the same name in the animation's
    // first track group.
    if (hasRootTransform && skeleton && animation && animation->trackGroupCount) {
        const KitTrackGroup* group = KitTrackGroupAt(*animation, 0);
        for (uint32_t bone = 0; group && bone < skeleton->BoneCount(); ++bone) {
            const char* name = skeleton->BoneName(bone);
            for (uint32_t t = 0; name && t < group->transformTrackCount; ++t)
                if (group->transformTracks[t].boneName && std::strcmp(group->transformTracks[t].boneName, name) == 0) {
                    // The bit set grows only as far as the highest marked bone, and new words are
                    // cleared before use. Bone 37 needs two words and sets bit 5 of word 1.
                    if (m_boneBits.Count() < bone / 32 + 1) {
                        const uint32_t old = m_boneBits.Count();
                        m_boneBits.SetCount(bone / 32 + 1);
                        for (uint32_t w = old; w < m_boneBits.Count(); ++w)
                            m_boneBits[w] = 0;
                    }
                    m_boneBits[bone / 32] |= 1u << (bone % 32);
                }
        }
    }
    m_clockBase = clockBase;
    m_duration = duration;
    m_built = true;
}

// The records that name the model's effects. Samplers stay: the same
// records find the same samplers again, so binding anew never grows them.
void ModelAnimSubControlData::BindTargets(IModelAnimEffectTargets* targets) {
    const ModelAnimationDataV33& data = *m_data;
    m_targets = targets;
    m_targetsVersion = targets ? targets->TargetsVersion() : 0;
    for (TArray<Record>& records : m_records)
        records.Clear();
    m_properties.Clear();
    for (UvTarget* target : m_uvTargets)
        MemDelete(target);
    m_uvTargets.Clear();
    m_materials.SetCount(m_ownMaterials);
    if (!targets)
        return;
    // Shared lookup for the kinds whose entries name one effect by one token; a negative index
    // means the model lacks it, and the entry is passed over.
    auto listed = [&](Kind kind, const ModelBoneTrackListV25* lists, uint32_t count,
                      ModelAnimTarget (IModelAnimEffectTargets::*find)(uint64_t)) {
        for (uint32_t i = 0; i < count; ++i) {
            const ModelAnimTarget target = (targets->*find)(lists[i].bone);
            if (target.index >= 0)
                AddRecord(kind, target, lists[i].tracks, lists[i].tracksCount);
        }
    };
    listed(BONE_CONSTRAINT, data.bcAnim, data.bcAnimCount, &IModelAnimEffectTargets::FindBoneConstraint);
    listed(LIGHT, data.lightAnimData, data.lightAnimDataCount, &IModelAnimEffectTargets::FindLight);
    listed(LIGHTNING, data.lightningAnim, data.lightningAnimCount, &IModelAnimEffectTargets::FindLightning);

    const ModelAnimMaterialTokenMap* maps = nullptr;
    const uint32_t mapCount = data.tokenMapAnimsCount ? targets->MaterialTokenMaps(&maps) : 0;
    for (uint32_t m = 0; m < mapCount; ++m)
        for (uint32_t l = 0; l < maps[m].count; ++l)
            for (uint32_t t = 0; t < data.tokenMapAnimsCount; ++t) {
                const ModelTokenMapAnimV25& anim = data.tokenMapAnims[t];
                if (anim.linkToken != maps[m].links[l].linkToken)
                    continue;
                bool exists = false;
                // The first entry for a pair of constant and material wins. The animation's own
                // constants are already in the list, so they take precedence over token-map links,
                // and no pair is added here twice.
                for (const MaterialEntry& e : m_materials)
                    exists = exists ||
                             (e.constToken == maps[m].links[l].constToken && e.materialId == maps[m].materialId);
                if (!exists)
                    m_materials.Add(MaterialEntry{maps[m].links[l].constToken, maps[m].materialId,
                                                  AddSampler(anim.trackGroupIndex, anim.vectorTrackIndex,
                                                             anim.initialValue)});
            }

    listed(CLOUD, data.cloudAnim, data.cloudAnimCount, &IModelAnimEffectTargets::FindCloud);
    for (uint32_t s = 0; s < data.streakAnimCount; ++s) {
        const ModelStreakAnimV25& streak = data.streakAnim[s];
        for (uint32_t a = 0; a < streak.anchorAnimCount; ++a) {
            TArray<ModelAnimTarget> anchors;
            targets->FindStreakAnchors(streak.bone, streak.anchorAnim[a].bone, &anchors);
            // One streak entry can drive several anchors. Each gets its own record and properties,
            // while AddSampler lets them share samplers.
            for (const ModelAnimTarget& anchor : anchors)
                AddRecord(STREAK, anchor, streak.anchorAnim[a].tracks, streak.anchorAnim[a].tracksCount);
        }
    }
    for (uint32_t u = 0; u < data.uvAnimDataCount; ++u) {
        const ModelUVAnimationV25& uv = data.uvAnimData[u];
        const uint64_t* tokens = nullptr;
        const uint32_t count = targets->FindUvTargets(uv.uvAnimId, &tokens);
        for (uint32_t t = 0; t < count; ++t) {
            UvTarget* target = nullptr;
            // Several texture animations may drive the same token; their properties are gathered
            // under one UvTarget.
            for (UvTarget* existing : m_uvTargets)
                if (existing->token == tokens[t])
                    target = existing;
            if (!target) {
                target = MemNew<UvTarget>(MemCategoryGetModelGranny());
                target->token = tokens[t];
                m_uvTargets.Add(target);
            }
            for (uint32_t e = 0; e < uv.uvTransformDataCount; ++e) {
                ModelTrackTypeDataV25 track;
                std::memcpy(&track, &uv.uvTransformData[e], sizeof(track));
                if (track.type < MODEL_ANIM_UV_TRANSFORM_TYPES)
                    target->entries.Add(Property{track.type, AddSampler(track)});
            }
        }
    }
    listed(WIND, data.windAnimData, data.windAnimDataCount, &IModelAnimEffectTargets::FindWind);
}

// Words past the end of the set were never needed by a marked bone, so such bones read as
// unmarked.
bool ModelAnimSubControlData::BoneIsMarked(uint32_t bone) const {
    return bone / 32 < m_boneBits.Count() && (m_boneBits[bone / 32] >> (bone % 32)) & 1;
}

void ModelAnimSubControlData::Sample(const CKitControl& control, const KitTrackMask* mask,
                                     CAnimSampleStateControl* state) {
    ASSERTMSG(m_built, "m_built && \"Sample called on subcontrol that wasn't built\"");
    // A pass without targets keeps the current binding. This has to come before the sampler loop,
    // since binding may add samplers that need a value in this same pass.
    if (IModelAnimEffectTargets* targets = state->EffectTargets();
        targets && (targets != m_targets || targets->TargetsVersion() != m_targetsVersion))
        BindTargets(targets);
    const float local = static_cast<float>(control.LocalTime());
    for (Sampler& sampler : m_samplers) {
        // Constants keep their initial value, and so does a sampler whose curve is too wide for
        // the buffer.
        if (!sampler.curve || sampler.curve->dimension > SUB_MAX_DIMENSION)
            continue;
        // Cleared for each curve because four floats are copied out whatever the curve's dimension
        // is.
        float values[SUB_MAX_DIMENSION] = {};
        KitCurveSample(*sampler.curve, local, values);
        std::memcpy(sampler.value, values, sizeof(sampler.value));
    }
    const float w = control.EffectiveWeight();

    CFloatAccumulator* visibility = state->GetVisibility();
    // Every bone of the accumulator gets a contribution, with value 0 if no track names it. If
    // several tracks name one bone, the last one decides.
    for (uint32_t bone = 0; visibility && bone < visibility->Count(); ++bone) {
        float value = 0.0f;
        for (uint32_t t = 0; t < m_visBones.Count(); ++t) {
            if (m_visBones[t] != static_cast<int32_t>(bone))
                continue;
            const ModelVisTrackDataV33& track = m_data->visTrackData[t];
            uint32_t passed = 0;
            for (uint32_t k = 0; k < track.keysCount; ++k)
                passed += track.keys[k] <= local ? 1 : 0;
            // Keys are the times at which visibility flips, starting from hidden, so an odd number
            // of passed keys means visible. With keys 0, 1 and 2.5, time 0.5 has passed one key
            // and gives 1, while time 1.2 has passed two and gives 0.
            value = (passed & 1) ? 1.0f : 0.0f;
        }
        visibility->Accumulate(bone, value, w * SubMaskWeight(mask, static_cast<int32_t>(bone)));
    }

    // Adds one kind's records to the pass. The callback maps a target to its accumulator and may
    // return null, in which case the record is skipped.
    auto targets = [&](Kind kind, auto block, bool angles) {
        for (const Record& record : m_records[kind]) {
            const float d = w * SubMaskWeight(mask, record.target.bone);
            // Written as a negated comparison so that a NaN weight is skipped too.
            if (!(d > 0.0f))
                continue;
            auto* accumulator = block(record.target);
            if (!accumulator)
                continue;
            for (uint32_t p = record.first; p < record.first + record.count; ++p) {
                const Property& property = m_properties[p];
                float v = m_samplers[property.sampler].value[0];
                if (angles && SubIsAngle(property.type))
                    v *= SUB_DEGREES_TO_RADIANS;
                accumulator->Accumulate(property.type, v, d);
            }
        }
    };
    targets(BONE_CONSTRAINT, [&](const ModelAnimTarget& t) { return state->FindBoneConstraintAt(t.index); }, true);
    targets(CLOUD, [&](const ModelAnimTarget& t) { return state->FindEmitterAt(t.index, t.second); }, false);
    targets(LIGHT, [&](const ModelAnimTarget& t) { return state->FindLightAt(t.index); }, false);
    targets(LIGHTNING, [&](const ModelAnimTarget& t) { return state->FindBoltAt(t.index, t.second); }, false);
    targets(STREAK, [&](const ModelAnimTarget& t) { return state->FindAnchorAt(t.index, t.second); }, false);
    for (const UvTarget* target : m_uvTargets) {
        // The weight is the same for all entries, so leaving the loop at the first one skips them
        // all and creates no entries in the state. The mask isn't consulted here, as these targets
        // have no bone.
        if (!(w > 0.0f))
            break;
        // The 64-bit token is split with its low half first: 0x0000000200000001 becomes {1, 2}.
        const ModelAnimKey key{{static_cast<uint32_t>(target->token), static_cast<uint32_t>(target->token >> 32)}};
        ModelAnimUvEntry* entry = state->FindOrAddUvAnim(key);
        for (const Property& property : target->entries)
            entry->accumulator.Accumulate(property.type, m_samplers[property.sampler].value[0], w);
    }
    for (const MaterialEntry& material : m_materials) {
        if (!(w > 0.0f))
            break;
        ModelAnimMaterialEntry* entry = state->FindOrAddMaterialConstant({{material.constToken, material.materialId}});
        // Adds value times weight, with the weight summed separately. Contributions of 4 at weight
        // 0.25 and 8 at 0.75 add 7 to the value and 1 to the weight.
        for (int i = 0; i < 4; ++i)
            entry->values[i] += m_samplers[material.sampler].value[i] * w;
        entry->weight += w;
    }
    for (uint32_t sampler : m_morphSamplers) {
        if (!(w > 0.0f))
            break;
        const uint64_t key = m_samplers[sampler].key;
        ModelAnimMorphEntry* entry =
            state->FindOrAddMorphWeight({{static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32)}});
        entry->value += m_samplers[sampler].value[0] * w;
        entry->weight += w;
    }
    targets(WIND, [&](const ModelAnimTarget& t) { return state->FindWindAt(t.index); }, false);
}
