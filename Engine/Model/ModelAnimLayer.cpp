// Animation layers: the controls started on one layer of a model, bound to
// one kit model instance of the model's skeleton, advanced with the model's
// animation clock and sampled into the pass's sample state, where each layer
// blends over the layers below with its weight.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimDeferredControl.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelAnimLod.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

// Runs one layer's controls from play to removal. Play and PlayDeferred put controls in the list,
// Advance resolves waiting ones, drops finished ones, steps time and reports the properties, audio
// windows and markers that the step crossed, and Sample blends the weighted controls into the
// pass's pose. The property records are shared by the model's layers and kept sorted, so the first
// record of an id is the value in force. A finished control stays until Sample has seen it once
// more, so removal depends on Advance and Sample taking turns.
float ModelAnimPropertyFloat(const ModelAnimPropertyDataV25& property) {
    uint64_t bits;
    std::memcpy(&bits, &property.val, sizeof(bits));
    // Keeps the low 32 bits of the value and ignores the high ones: 0x000000003F800000 gives the
    // bits of 1.0f.
    const uint32_t low = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &low, sizeof(value));
    return value;
}

namespace {

constexpr uint32_t PROPERTY_FLOAT = 1;

uint64_t LayerPropertyId(const ModelAnimPropertyDataV25* property) {
    uint64_t id;
    std::memcpy(&id, &property->id, sizeof(id));
    return id;
}

// The first record not ordered before (id, layer, control).
uint32_t LayerStateBound(const TArray<ModelAnimControlState>& states, uint64_t id, uint32_t layer, uint32_t control) {
    // Binary search by property id, then layer, then control. With records (5, 0, 3) and (5, 1,
    // 2), a search for (5, 1, 1) first rejects index 1, then passes index 0 and returns 1. The
    // result may equal Count(), and the record there need not match, so callers check both.
    uint32_t lo = 0, hi = states.Count();
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        const ModelAnimControlState& s = states[mid];
        const uint64_t sid = LayerPropertyId(s.property);
        const bool before = sid != id ? sid < id : (s.layerId != layer ? s.layerId < layer : s.controlId < control);
        if (before)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Keeps one apply entry per property id, the latest replacing the earlier, and cancels a revert of
// that id queued in the same advance, which would otherwise undo the new value.
void LayerApply(ModelAnimEventState* events, const ModelAnimPropertyDataV25* property, float weight, float value) {
    const uint64_t id = LayerPropertyId(property);
    bool found = false;
    for (ModelAnimApplyEntry& entry : events->apply)
        if (LayerPropertyId(entry.property) == id) {
            entry = {property, weight, value};
            found = true;
            break;
        }
    if (!found)
        events->apply.Add(ModelAnimApplyEntry{property, weight, value});
    for (uint32_t i = 0; i < events->revert.Count(); ++i)
        if (events->revert[i] == id) {
            events->revert.RemoveAt(i);
            break;
        }
}

}  // namespace

// Takes back the records a control holds for its animation's properties. If the removed record was
// the first of its id, the next one becomes visible and is applied; if there is no next one, the
// property is reverted. A record behind another goes without any event, since its value was not in
// force.
void ModelAnimLayer::Withdraw(IModelAnimControl* control, ModelAnimEventState* events,
                              TArray<ModelAnimControlState>* states) {
    const ModelAnimationDataV33* data = control->GetAnimationData();
    if (!data || !states || !events)
        return;
    for (uint32_t p = 0; p < data->propertiesCount; ++p) {
        const uint64_t id = LayerPropertyId(&data->properties[p]);
        const uint32_t at = LayerStateBound(*states, id, m_id, control->Id());
        // The bound is only an insertion point, so the record is compared in full before it is
        // taken as this control's.
        if (at >= states->Count())
            continue;
        const ModelAnimControlState& record = (*states)[at];
        if (LayerPropertyId(record.property) != id || record.layerId != m_id || record.controlId != control->Id())
            continue;
        const bool first = at == 0 || LayerPropertyId((*states)[at - 1].property) != id;
        const bool next = at + 1 < states->Count() && LayerPropertyId((*states)[at + 1].property) == id;
        if (first && next) {
            const ModelAnimControlState& following = (*states)[at + 1];
            LayerApply(events, following.property, following.weight, following.value);
        } else if (first) {
            // An id is queued once, because LayerApply removes just the first match when it
            // cancels a revert.
            if (std::find(events->revert.begin(), events->revert.end(), id) == events->revert.end())
                events->revert.Add(id);
        }
        // Removed last: record and following refer into this array and would point at other
        // records after the removal.
        states->RemoveAt(at);
    }
}

// Finds the properties whose time lies in the step from..to, blends them into what this advance
// already applies, and then stores them in the sorted records. Runs after the control's time has
// moved.
void ModelAnimLayer::FireProperties(IModelAnimControl* control, double from, double to, ModelAnimEventState* events,
                                    TArray<ModelAnimControlState>* states) {
    const ModelAnimationDataV33* data = control->GetAnimationData();
    const float weight = control->GetEffectiveWeight();
    // Written as a negated test so that a NaN weight is turned away along with zero and negative
    // ones.
    if (!data || !data->propertiesCount || !states || !events || !(weight > 0.0f))
        return;
    // The first weighted step of a play begun at an offset starts its window at 0, so properties
    // before the offset still fire: a play begun at 2.0 also fires one at 0.5. The early return
    // above leaves the flag set for a later step.
    if ((control->m_flags & ANIM_CONTROL_OFFSET) && from > 0.0)
        from = 0.0;
    control->m_flags &= ~ANIM_CONTROL_OFFSET;
    TArray<ModelAnimControlState> fired;
    for (uint32_t p = 0; p < data->propertiesCount; ++p) {
        const ModelAnimPropertyDataV25* property = &data->properties[p];
        float time;
        std::memcpy(&time, &property->time, sizeof(time));
        // The start is included and the end is not, so adjoining steps do not fire a property
        // twice, and a step of no length fires nothing. When the time wrapped, as from 1.9 to 0.1,
        // times 1.95 and 0.05 fire and 1.0 does not.
        const bool fires = from <= to ? (from <= time && time < to) : (time >= from || time < to);
        if (!fires)
            continue;
        uint32_t type;
        std::memcpy(&type, &property->type, sizeof(type));
        const float value = type == PROPERTY_FLOAT ? ModelAnimPropertyFloat(*property) * weight : 0.0f;
        fired.Add(ModelAnimControlState{m_id, control->Id(), weight, property, value});
    }
    // Blended over what the layers before this one asserted in this advance.
    for (uint32_t f = fired.Count(); f-- > 0;) {
        ModelAnimControlState& fire = fired[f];
        uint32_t type;
        std::memcpy(&type, &fire.property->type, sizeof(type));
        if (type == PROPERTY_FLOAT && fire.weight > 0.0f)
            fire.value /= fire.weight;
        ModelAnimApplyEntry* existing = nullptr;
        for (ModelAnimApplyEntry& entry : events->apply)
            if (LayerPropertyId(entry.property) == LayerPropertyId(fire.property))
                existing = &entry;
        if (existing) {
            // The layer gets no more than the weight the entry has left up to 1: with 0.7 taken
            // and a layer weight of 0.5 the share is 0.3.
            const float share = std::min(m_weight, 1.0f - existing->weight);
            existing->weight += share;
            existing->value += fire.value * share;
        } else {
            fire.weight = m_weight;
        }
    }
    for (const ModelAnimControlState& fire : fired) {
        const uint64_t id = LayerPropertyId(fire.property);
        const uint32_t at = LayerStateBound(*states, id, m_id, fire.controlId);
        const bool same = at < states->Count() && LayerPropertyId((*states)[at].property) == id &&
                          (*states)[at].layerId == m_id && (*states)[at].controlId == fire.controlId;
        // A property id that fires again for the same control replaces its record; otherwise the
        // insert at the bound keeps the order that the search relies on.
        if (same)
            (*states)[at] = fire;
        else
            states->InsertAt(at) = fire;
        // A value is applied only when its record is the first of the id. Fired on layer 2 while
        // layer 1 holds the same id, it is just stored, and Withdraw brings it forward once layer
        // 1's record goes.
        const bool first = at == 0 || LayerPropertyId((*states)[at - 1].property) != id;
        if (first)
            LayerApply(events, fire.property, fire.weight, fire.value);
    }
}

ModelAnimLayer::ModelAnimLayer(uint32_t id, CModel* model) : m_id(id), m_model(model) {
    // Without a skeleton the layer has no instance: Sample does nothing and bone mask names are
    // kept until SetSkeleton is called.
    if (model && model->m_skeleton)
        SetSkeleton(model->m_skeleton);
}

ModelAnimLayer::~ModelAnimLayer() {
    // Controls before the instance their kit controls are bound to.
    for (IModelAnimControl* control : m_controls)
        MemDelete(control);
    m_controls.Free();
    // The waiting list repeats pointers from m_controls, so its entries must not be deleted again.
    m_waiting.Free();
    KitTrackMaskFree(m_trackMask);
    KitFreeModelInstance(m_grannyModel);
    KitFreeModelInstance(m_additiveModel);
}

// The first skeleton stays for the layer's life; later calls and null are ignored.
void ModelAnimLayer::SetSkeleton(const CKitSkeleton* skeleton) {
    if (m_grannyModel || !skeleton)
        return;
    m_skeleton = skeleton;
    m_grannyModel = KitInstantiateModel(*skeleton);
    if (m_pendingBoneMask.Count()) {
        // The instance has to exist by now, or SetBoneMask would put the names aside again instead
        // of building the mask.
        TArray<uint64_t> names = std::move(m_pendingBoneMask);
        SetBoneMask(names.Count(), names.Data());
    }
}

// Picks the kit animations, the bone mask and the instance for one request and makes a compound or
// a standard control. The result is not listed in the layer; Play does that. Null is a normal
// outcome that callers must handle.
IModelAnimControl* ModelAnimLayer::CreateControl(const ModelAnimPlayDesc& request, const ModelAnimEntry& entry,
                                                 double clock, uint32_t id, const KitMirrorData* mirror) {
    ASSERTMSG(m_grannyModel, "m_grannyModel");
    // A streamed animation plays its detail once that is in, else its
    // low-detail data; the control keeps the detail files it was given.
    const KitAnimation* kitAnimations[3];
    for (int i = 0; i < 3; ++i)
        kitAnimations[i] = entry.animations[i] && entry.animations[i]->animLod && entry.kitAnimations[i]
                               ? ModelUtilGetGrannyAnim(entry.animations[i])
                               : entry.kitAnimations[i];
    // A mask for this play alone, apart from the layer's own m_trackMask. Both exits of the
    // compound branch free it, while the standard branch hands it on without freeing it here.
    KitTrackMask* mask = nullptr;
    if (request.boneMaskCount) {
        mask = KitTrackMaskCreate(m_skeleton->BoneCount(), 1.0f);
        ModelUtilBuildTrackMask(m_model ? m_model->m_skeletonSet : nullptr, request.boneMaskCount, request.boneMasks,
                                mask);
    }
    // A compound takes the kind of its first part.
    const ModelAnimationDataV33* first =
        entry.animations[0] ? entry.animations[0] : (entry.animations[1] ? entry.animations[1] : entry.animations[2]);
    CKitModelInstance* instance = m_grannyModel;
    // Additive controls get an instance of their own because KitAccumulateControls works on a
    // whole instance, and Sample must gather their differences apart from the blended pose.
    if (first && first->isAdditive) {
        if (!m_additiveModel)
            m_additiveModel = KitInstantiateModel(*m_skeleton);
        instance = m_additiveModel;
    }
    mirror = (request.flags & ANIM_PLAY_MIRROR) ? mirror : nullptr;
    ModelAnimControlBase* control = nullptr;
    if (entry.compound) {
        // A compound needs its loop and at least one of start and end: start with loop or loop
        // with end will do, a loop alone gives null.
        if (!kitAnimations[1] || !(kitAnimations[0] || kitAnimations[2])) {
            KitTrackMaskFree(mask);
            return nullptr;
        }
        control = CModelAnimCompoundControl::Create(m_model, id, request, entry.animations, kitAnimations, instance,
                                                    mirror, clock, mask, m_model, ModelEffectTargets(m_model));
        KitTrackMaskFree(mask);
    } else {
        control = CModelAnimStandardControl::Create(m_model, id, request, entry.animations[0], kitAnimations[0],
                                                    instance, mirror, clock, mask, m_model,
                                                    ModelEffectTargets(m_model));
    }
    if (control)
        control->HoldAnimLods(entry.lods);
    return control;
}

// Eases out the older controls of the layer as the new one eases in. Controls already on their way
// out, those whose request forbids fading and those started later are left alone.
void ModelAnimLayer::FadeOthers(IModelAnimControl* created, double clock) {
    const ModelAnimPlayDesc& request = created->Request();
    const double start = clock + request.delay;
    for (IModelAnimControl* other : m_controls) {
        if (other == created || (other->Request().flags & ANIM_PLAY_NO_FADE))
            continue;
        if ((other->m_flags & ANIM_CONTROL_REMOVE) || (other->IsComplete() && !(other->m_flags & ANIM_CONTROL_HOLD)))
            continue;
        // Wraps keeps a deferred control from being faded out by the real control it holds.
        if (other->m_sequence > created->m_sequence || other->Wraps(created))
            continue;
        // The other control's time at the new one's start.
        const double at = other->GetControlTime() + (start - other->GetClock()) * other->GetRate();
        double fade = request.easeIn;
        // The fade may not outlast the other control: with easeIn 0.5, at 4.0 and completion at
        // 4.2, it is cut to 0.2. A completion already past gives 0.
        if (other->IsCompletionSet() && other->GetCompletionTime() < 1e300)
            fade = std::min(fade, std::max(0.0, other->GetCompletionTime() - at));
        other->CompleteWithEaseOutAtTime(at, fade);
    }
}

void ModelAnimLayer::Play(double clock, uint32_t count, const ModelAnimPlayDesc* requests,
                          const ModelAnimEntry* entries, IModelAnimControl** out, const KitMirrorData* mirror) {
    TArray<IModelAnimControl*> created;
    for (uint32_t i = 0; i < count; ++i) {
        // A slot that already holds a control is skipped, so the caller must clear out[] for the
        // requests it wants played.
        if (out[i])
            continue;
        // The number is used up even when no control can be made; only the order of the numbers
        // matters, and FadeOthers compares them.
        const uint32_t sequence = m_controlSequence++;
        IModelAnimControl* control = CreateControl(requests[i], entries[i], clock, entries[i].controlId, mirror);
        out[i] = control;
        if (!control)
            continue;
        control->m_sequence = sequence;
        created.Add(control);
    }
    // Set while Advance resolves waiting controls. A control made then is just returned through
    // out, because the waiting one that takes it already stands in m_controls; listing both would
    // advance and delete it twice.
    if (m_busy)
        return;
    for (IModelAnimControl* control : created) {
        m_controls.Add(control);
        // Done while adding, one by one, so of two fading requests in a single call the second
        // also fades the first.
        if (control->Request().fadeOthers)
            FadeOthers(control, clock);
    }
}

IModelAnimControl* ModelAnimLayer::PlayDeferred(double clock, const ModelAnimPlayDesc& request,
                                                uint64_t resolvedToken, CModelFile* bank, uint32_t id) {
    // Without a bank the model has no skeleton yet: the calls made meanwhile
    // are recorded and replayed once the animation is found.
    IModelAnimControl* control =
        bank ? static_cast<IModelAnimControl*>(MemNew<CModelAnimSmartDeferredControl>(
                   MemCategoryGetModelGranny(), m_model, id, request, bank, 0.0, clock))
             : MemNew<CModelAnimDeferredControl>(MemCategoryGetModelGranny(), m_model, id, request, clock);
    control->SetToken(resolvedToken);
    // Numbered at the request, not when the animation is found, so a late arrival does not count
    // as newer than plays asked for after it.
    control->m_sequence = m_controlSequence++;
    m_controls.Add(control);
    // Listed in both arrays: m_controls owns the control, and m_waiting has Advance try Resolve on
    // it.
    m_waiting.Add(control);
    return control;
}

// Fills the gap with the last control, so the order of m_controls is not the order of starting.
// The loop in Advance runs from the end, so the control moved into the gap has already been
// visited.
void ModelAnimLayer::Remove(uint32_t index) {
    IModelAnimControl* control = m_controls[index];
    // A pointer left in m_waiting would have the next Advance call Resolve on a deleted control.
    for (uint32_t w = 0; w < m_waiting.Count(); ++w)
        if (m_waiting[w] == control) {
            m_waiting[w] = m_waiting[m_waiting.Count() - 1];
            m_waiting.SetCount(m_waiting.Count() - 1);
            break;
        }
    ModelAnimForgetControl(m_model, control);
    m_controls[index] = m_controls[m_controls.Count() - 1];
    m_controls.SetCount(m_controls.Count() - 1);
    MemDelete(control);
}

// Returns true when the pose may have changed and needs sampling. Removal comes first, then time
// moves for the whole list, and only then are the crossed events gathered.
bool ModelAnimLayer::Advance(float dt, TArray<ModelAnimMarkerFire>* fired, ModelAnimEventState* events,
                             TArray<ModelAnimControlState>* states) {
    bool changed = false;
    m_busy = 1;
    for (uint32_t w = m_waiting.Count(); w-- > 0;) {
        if (!m_waiting[w]->Resolve(this))
            continue;
        m_waiting[w] = m_waiting[m_waiting.Count() - 1];
        m_waiting.SetCount(m_waiting.Count() - 1);
        changed = true;
    }
    m_busy = 0;
    for (uint32_t i = m_controls.Count(); i-- > 0;) {
        IModelAnimControl* control = m_controls[i];
        if (control->m_flags & ANIM_CONTROL_REMOVE) {
            // A control that finished keeps its place until Sample clears this flag, so its last
            // pose is seen. Without a Sample in between it stays listed and Advance goes on
            // returning true.
            if (control->m_flags & ANIM_CONTROL_COMPLETED) {
                changed = true;  // sampled once more before it goes
                continue;
            }
            // Catches records still held, such as those of a control marked by StopAll or fired
            // after the withdrawal at completion.
            Withdraw(control, events, states);
            Remove(i);
            continue;
        }
        // A waiting control is kept whatever IsComplete says, since its animation has not been
        // played yet.
        const bool waiting = std::find(m_waiting.begin(), m_waiting.end(), control) != m_waiting.end();
        if (!waiting && control->IsComplete() && !(control->m_flags & ANIM_CONTROL_HOLD)) {
            control->m_flags |= ANIM_CONTROL_REMOVE | ANIM_CONTROL_COMPLETED;
            changed = true;
            Withdraw(control, events, states);
        }
    }
    // Checked after the removals, which may have taken its last control; CreateControl makes the
    // instance again when needed.
    if (m_additiveModel && m_additiveModel->ControlCount() == 0) {
        KitFreeModelInstance(m_additiveModel);
        m_additiveModel = nullptr;
    }
    // Local times before and after the step give each control's window for
    // its markers.
    TArray<double> before;
    // Indexed like m_controls, so no control may be added or removed from here to the end of the
    // function.
    before.SetCount(m_controls.Count());
    for (uint32_t i = 0; i < m_controls.Count(); ++i)
        before[i] = m_controls[i]->GetLocalTime(true);
    for (IModelAnimControl* control : m_controls) {
        control->AddTime(dt);
        if (control->KitControlCount() && control->GetEffectiveWeight() > 0.0f)
            changed = true;
    }
    for (uint32_t i = 0; i < m_controls.Count(); ++i)
        FireProperties(m_controls[i], before[i], m_controls[i]->GetLocalTime(true), events, states);
    // The script hears each weighted control's window of local time: from
    // the time before the step (from 0 for a play that started at an
    // offset) to the time after it, under the animation's token.
    for (uint32_t i = 0; i < m_controls.Count() && events && events->collectAudio; ++i) {
        IModelAnimControl* control = m_controls[i];
        if (!control->KitControlCount() || !(control->GetEffectiveWeight() > 0.0f))
            continue;
        // Reads the offset mark, so this loop has to run before the marker loop, which clears it.
        events->audio.Add(ModelAudioParam{control->Token(), static_cast<float>(before[i]),
                                          static_cast<float>(control->GetLocalTime(true)), 0.0f,
                                          (control->m_flags & ANIM_CONTROL_OFFSET_MARK) != 0});
    }
    for (uint32_t i = 0; i < m_controls.Count() && fired; ++i) {
        IModelAnimControl* control = m_controls[i];
        const ModelAnimationDataV33* data = control->GetAnimationData();
        const double length = control->GetLoopDuration();
        if (!data || !data->triggerTimesCount || !(length > 0.0) || !(control->GetEffectiveWeight() > 0.0f))
            continue;
        // Trigger times are fractions of the loop, so the window is scaled to match: with a length
        // of 2.0, a step from 0.9 to 1.1 becomes 0.45 to 0.55 and fires a marker at 0.5.
        double start = before[i] / length;
        const double end = control->GetLocalTime(true) / length;
        // As for properties, markers before a starting offset fire in the first step handled here.
        // The mark is a flag of its own because FireProperties has already cleared the other one.
        if ((control->m_flags & ANIM_CONTROL_OFFSET_MARK) && start > 0.0)
            start = 0.0;
        // The smaller count keeps the index inside both arrays if their lengths differ.
        const uint32_t markers = std::min(data->triggerTimesCount, data->triggerTokensCount);
        for (uint32_t m = 0; m < markers; ++m) {
            const double at = data->triggerTimes[m];
            const bool fires = start <= end ? (start <= at && at < end) : (at < end || at > start);
            if (fires)
                fired->Add(ModelAnimMarkerFire{control, data->triggerTokens[m]});
        }
        control->m_flags &= ~ANIM_CONTROL_OFFSET_MARK;
    }
    return changed;
}

namespace {
bool LayerIsAdditive(const IModelAnimControl* control) {
    const ModelAnimationDataV33* data = control->GetAnimationData();
    return data && data->isAdditive;
}
}  // namespace

// Marks which bones the blended controls reach, accumulates their pose, prepares the additive
// difference and passes both to Flatten, which blends them over the layers below.
void ModelAnimLayer::Sample(CAnimSampleStateControl* state) {
    ASSERTMSG(state, "state && \"Valid state is necessary for sampling\"");
    if (!m_grannyModel)
        return;
    const uint32_t bones = state->BoneCount();
    // Bones that some active blended control samples; the rest keep the base.
    TArray<uint8_t> sampled;
    sampled.SetCount(bones);
    std::fill(sampled.begin(), sampled.end(), 0);
    bool anyBlended = false;
    bool anyAdditive = false;
    float sum = 0.0f;
    for (IModelAnimControl* control : m_controls) {
        // Cleared before any skip below, even for inactive or weightless controls, because Advance
        // waits for this before it removes a finished one.
        control->m_flags &= ~ANIM_CONTROL_COMPLETED;
        const CKitControl* kit = control->KitControlCount() ? control->KitControl(0) : nullptr;
        if (!kit || !control->GetActive())
            continue;
        const float weight = control->GetEffectiveWeight();
        if (!(weight > 0.0f))
            continue;
        state->AddSample();
        control->SampleEffects(state);
        if (LayerIsAdditive(control)) {
            anyAdditive = true;
            continue;
        }
        anyBlended = true;
        sum += weight;
        // Real() steps through a deferred wrapper, which is not a ModelAnimControlBase itself, to
        // the control that carries the mask.
        const KitTrackMask* mask = static_cast<ModelAnimControlBase*>(control->Real())->TrackMask();
        for (uint32_t bone = 0; bone < bones; ++bone)
            if (!mask || KitTrackMaskGet(*mask, bone) > 0.0f)
                sampled[bone] = 1;
    }
    // Overlapping controls count as full cover: 0.7 and 0.6 give 1.0. A lone control at 0.25 on a
    // layer of weight 0.8 reaches Flatten as 0.2.
    sum = std::min(sum, 1.0f);
    if (anyBlended) {
        KitAccumulateControls(m_grannyModel, state->LodError(), state->CurrentPose());
        // Comes after the accumulation because it overwrites bones of that finished pose.
        SampleRedirects(state);
    } else {
        // With no blended control sum is 0, so the base is not blended; marking the bones as
        // sampled avoids building a mask for nothing.
        std::fill(sampled.begin(), sampled.end(), 1);
    }

    if (anyAdditive && m_additiveModel) {
        // The additive controls' difference from rest, scaled by the layer's
        // weight, for the bones they reach.
        KitLocalPose* additive = state->AdditivePose();
        KitLocalPoseRest(*m_skeleton, 0, bones, additive);
        KitAccumulateControls(m_additiveModel, state->LodError(), additive);
        for (uint32_t bone = 0; bone < bones; ++bone) {
            // The strongest hold that an additive control has on the bone. A bone that none
            // reaches is not turned into a difference, and its flags are cleared instead.
            float reach = 0.0f;
            for (uint32_t c = 0; c < m_additiveModel->ControlCount(); ++c)
                reach = std::max(reach, m_additiveModel->Control(c)->BoneWeight(bone));
            KitTransform* t = &additive->transforms[bone];
            if (reach > 0.0f)
                ModelAnimMakeDelta(m_skeleton->BoneLocal(bone), *t, std::min(m_weight, 1.0f), t);
            else
                t->flags = 0;
        }
    }

    const KitTrackMask* mask = m_trackMask;
    KitTrackMask* temporary = nullptr;
    if (std::find(sampled.begin(), sampled.end(), uint8_t{0}) != sampled.end()) {
        // A copy is built so that the layer's own mask stays as it was set. Unsampled bones get 0
        // and so keep the layers below; the others keep the layer's weight, or 1 without a mask.
        temporary = KitTrackMaskCreate(bones, 1.0f);
        for (uint32_t bone = 0; bone < bones; ++bone)
            KitTrackMaskSet(temporary, bone,
                            sampled[bone] ? (m_trackMask ? KitTrackMaskGet(*m_trackMask, bone) : 1.0f) : 0.0f);
        mask = temporary;
    }
    state->Flatten(m_weight * sum, mask, anyAdditive && m_additiveModel);
    KitTrackMaskFree(temporary);
}

// Lets a control drive one bone with the motion of another: the target takes the source's
// transform from the control sampled on its own, replacing the blended result without weighing.
// For a target shared by two controls, the later one in the list wins.
void ModelAnimLayer::SampleRedirects(CAnimSampleStateControl* state) {
    KitLocalPose* pose = state->CurrentPose();
    KitLocalPose* alone = nullptr;
    for (IModelAnimControl* control : m_controls) {
        if (!control->KitControlCount() || !control->GetActive() || !(control->GetEffectiveWeight() > 0.0f) ||
            LayerIsAdditive(control))
            continue;
        const auto* base = static_cast<const ModelAnimControlBase*>(control->Real());
        if (!base->BoneRedirects().Count())
            continue;
        // The control alone: every other control of the instance is switched
        // off for the sampling.
        CKitControl* own = control->KitControl(0);
        // The active states are saved here and put back right after the accumulation, or the other
        // controls would stay switched off for later samples.
        TArray<uint8_t> active;
        active.SetCount(m_grannyModel->ControlCount());
        for (uint32_t i = 0; i < m_grannyModel->ControlCount(); ++i) {
            CKitControl* kit = m_grannyModel->Control(i);
            active[i] = kit->Active() ? 1 : 0;
            kit->SetActive(kit == own);
        }
        if (!alone)
            alone = KitLocalPoseCreate(pose->boneCount);
        // The scratch pose is shared by the controls of the loop, so it is reset to rest for each.
        KitLocalPoseRest(*m_skeleton, 0, pose->boneCount, alone);
        KitAccumulateControls(m_grannyModel, state->LodError(), alone);
        for (uint32_t i = 0; i < m_grannyModel->ControlCount(); ++i)
            m_grannyModel->Control(i)->SetActive(active[i] != 0);
        // Sources are read from the scratch pose, not the one being written, so swapping bones 3
        // and 4 works. Indices outside the pose are skipped.
        for (const ModelAnimControlBase::BoneRedirect& redirect : base->BoneRedirects())
            if (redirect.target < pose->boneCount && redirect.source < pose->boneCount)
                pose->transforms[redirect.target] = alone->transforms[redirect.source];
    }
    KitLocalPoseFree(alone);
}

void ModelAnimLayer::SetBoneMask(uint32_t count, const uint64_t* names) {
    if (count == 0) {
        KitTrackMaskFree(m_trackMask);
        m_trackMask = nullptr;
        return;
    }
    if (!m_grannyModel) {
        // The mask cannot be sized without a skeleton, so the names are copied for SetSkeleton; a
        // later call replaces them.
        m_pendingBoneMask.Clear();
        for (uint32_t i = 0; i < count; ++i)
            m_pendingBoneMask.Add(names[i]);
        return;
    }
    ASSERTMSG(m_skeleton, "m_skeleton");
    if (!m_trackMask)
        m_trackMask = KitTrackMaskCreate(m_skeleton->BoneCount(), 1.0f);
    ModelUtilBuildTrackMask(m_model ? m_model->m_skeletonSet : nullptr, count, names, m_trackMask);
}

void ModelAnimLayer::ClearTrackMask() {
    KitTrackMaskFree(m_trackMask);
    m_trackMask = nullptr;
}

// FireProperties takes the layer's share of a property from this weight, so it is held to 0..1:
// 1.5 is stored as 1 and -0.2 as 0.
void ModelAnimLayer::SetWeight(float weight) { m_weight = std::min(std::max(weight, 0.0f), 1.0f); }

// Starts the ease out at once. The controls stay listed until Advance finds them complete, and the
// layer's weight is not touched.
void ModelAnimLayer::FadeOut(float seconds) {
    for (IModelAnimControl* control : m_controls)
        control->CompleteWithEaseOut(seconds);
}

// Unlike FadeOut, lets the controls play on and places the ease at their end.
void ModelAnimLayer::Finish(float seconds) {
    for (IModelAnimControl* control : m_controls)
        control->EaseOutAtEnd(seconds, true);
}

void ModelAnimLayer::StopAll() {
    for (IModelAnimControl* control : m_controls) {
        control->CompleteWithEaseOut(0.0);
        // The controls are not deleted here, so pointers to them hold until Advance removes them.
        // Without the completed flag they go without a last sample.
        control->m_flags |= ANIM_CONTROL_REMOVE;
    }
}

// Replaces the contents of out with borrowed pointers; the layer still owns the controls and may
// delete them in a later Advance.
void ModelAnimLayer::CopyControls(TArray<IModelAnimControl*>* out) const {
    out->SetCount(m_controls.Count());
    for (uint32_t i = 0; i < m_controls.Count(); ++i)
        (*out)[i] = m_controls[i];
}

bool ModelAnimLayer::HasPendingWork() const {
    for (const IModelAnimControl* control : m_controls)
        if (control->HasPendingWork())
            return true;
    return false;
}

// Radii 2 and 4 with weights 0.75 and 0.25 give (1.5 + 1.0) / 1.0 = 2.5. Dividing by the total
// makes the result independent of the weights' sum.
void ModelAnimLayer::GetWeightedValue(float out[4]) const {
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    double total = 0.0;
    for (const IModelAnimControl* control : m_controls) {
        const ModelAnimationDataV33* data = control->GetAnimationData();
        const float weight = control->GetEffectiveWeight();
        if (!data || !(weight > 0.0f))
            continue;
        const float value[4] = {data->center[0], data->center[1], data->center[2], data->radius};
        for (int i = 0; i < 4; ++i)
            sum[i] += static_cast<double>(value[i]) * weight;
        total += weight;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = total > 0.0 ? static_cast<float>(sum[i] / total) : 0.0f;
}
