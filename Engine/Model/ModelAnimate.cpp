// The per-frame animation stages: the advance moves a model's animation
// clock and layers on the client thread; the animate pass samples the
// layers into a pose and builds the world pose, on the client thread or as a
// job. Jobs run at priority 1 in one group; the frame sync waits for them,
// then runs the second pass (lightning and streaks, which may read other
// models' poses) in jobs of at most four models.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelAnimProps.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Random/RandomGenerators.h"

namespace {

constexpr uint32_t ANIMATE_JOB_PRIORITY = 1;
constexpr uint32_t SECOND_PASS_BATCH = 4;

uint32_t s_randomRateAccumulator = 0;
CRandom s_random;

JmGroup* s_jobGroup = nullptr;
CCriticalSection s_animateJobsLock;
TArray<JmJob*> s_animateJobs;
CCriticalSection s_secondPassLock;
TArray<CModel*> s_secondPass;
TArray<JmJob*> s_secondPassJobs;
ModelAnimJobStats s_jobStats;

struct SecondPassBatch {
    uint32_t count;
    CModel* models[SECOND_PASS_BATCH];
};

JmGroup* AnimateGroup() {
    if (!s_jobGroup)
        s_jobGroup = JmGroupCreate();
    return s_jobGroup;
}

void ResetPass(CModel* model) {
    if (model->m_flags & MODEL_FLAG_SYNCHRONOUS_PASS)
        model->m_flags &= ~MODEL_FLAG_SYNCHRONOUS_PASS;
}

void AnimateJob(JmJob* job) { ModelAnimate(*job->Data<CModel*>(), true); }

void SecondPassJob(JmJob* job) {
    const SecondPassBatch& batch = *job->Data<SecondPassBatch>();
    for (uint32_t i = 0; i < batch.count; ++i) {
        ModelEffectSecondPass(batch.models[i]);
        ResetPass(batch.models[i]);
    }
}

// Shows or hides every bone; a change has the model's submodels shown or
// hidden anew at the next update.
void SetAllBonesShown(CModel* model, uint32_t bones, bool shown) {
    const uint8_t value = shown ? 1 : 0;
    bool changed = model->m_boneMask.Count() != bones;
    model->m_boneMask.SetCount(bones);
    for (uint8_t& bit : model->m_boneMask) {
        changed = changed || bit != value;
        bit = value;
    }
    if (changed)
        model->MarkForUpdate();
}

// Samples every layer into the pass's sample state and keeps the result as
// the local pose. True when a control was sampled.
bool SampleLayers(CModel* model) {
    ModelAnimComponent* component = model->m_animc;
    const CKitSkeleton& skeleton = *model->m_skeleton;
    const uint32_t bones = skeleton.BoneCount();
    if (!bones || !component->layers.Count())
        return false;
    ModelAnimSampleSetup setup{};
    ModelEffectSampleBones effectBones;
    ModelEffectSampleSetup(model, &setup, &effectBones);
    setup.layerCount = component->layers.Count();
    setup.boneCount = bones;
    setup.sampleBoneCount = skeleton.BoneCountForError(model->m_animationError);
    setup.lodError = model->m_animationError;
    CAnimSampleStateControl state;
    const size_t bytes = state.Setup(setup);
    // Per-thread scratch: a pass on a job worker never puts the block on
    // the worker's stack.
    state.Build(bytes, ModelAnimScratch(bytes));
    KitLocalPoseRest(skeleton, 0, bones, state.CurrentPose());
    KitMatrix4 offset;
    model->TransformToKit(&offset);
    for (uint32_t i = 0; i < component->layers.Count(); ++i) {
        if (i)
            state.AdvanceLayer();
        component->layers[i]->Sample(&state);
        // A debug visualiser shows the pose as it stands after each layer.
        KitWorldPose* layerPose = ModelDebugVisGetLayerPose(model->m_looks.debugVis, i);
        if (layerPose && layerPose->boneCount == bones)
            KitBuildWorldPose(skeleton, 0, bones, *state.CurrentPose(), &offset, bones, layerPose);
    }
    KitLocalPose* result = state.CurrentPose();
    if (model->m_mirrorSpec && (model->m_flags & MODEL_FLAG_MIRRORED)) {
        const KitMirrorData mirror{model->m_mirrorSpec, model->m_mirrorSpecSize};
        KitLocalPoseMirror(mirror, result);
    }
    const bool sampled = state.SampleCount() > 0;
    if (sampled) {
        model->m_flags |= MODEL_FLAG_POSE_CHANGED;
        SetAllBonesShown(model, bones, true);
        ModelEffectApplyAnimated(model, &state);
        model->m_flags &= ~MODEL_FLAG_RESET_EFFECTS;
        KitLocalPoseCopy(model->m_localPose, *result);
        model->m_flags |= MODEL_FLAG_SAMPLED_POSE;
    } else if (!(model->m_flags & MODEL_FLAG_SAMPLED_POSE)) {
        // No bone is shown before the first sampled pose.
        SetAllBonesShown(model, bones, false);
    }
    state.Destroy();
    return sampled;
}

}  // namespace

void ModelAnimEnsureOnList(CModel* model) {
    if (!model->IsLinked() && !ModelIsOnAnimateList(model))
        ModelAddToAnimateList(model);
}

void ModelAnimAdvance(CModel* model, float dt, bool force) {
    model->ResolveDeferredLinks();
    model->UpdateAudioTransform();
    float step = dt;
    if (ModelAnimComponent* component = model->m_animc) {
        if (model->m_flags & MODEL_FLAG_RANDOM_RATE) {
            s_randomRateAccumulator += s_random.Range(0, 255);
            if ((s_randomRateAccumulator & 0xFF) >= 240) {
                s_randomRateAccumulator %= MODEL_RANDOM_RATE_COUNT;
                component->rate = MODEL_RANDOM_RATES[s_randomRateAccumulator];
            }
        }
        step = dt * component->rate;
    }
    model->m_timeSinceAnimate += step;
    model->m_time += step;
    bool changed = force;
    if (model->m_skeleton) {
        model->m_animClock += step;
        if (ModelAnimComponent* component = model->m_animc) {
            TArray<ModelAnimMarkerFire> fired;
            component->events.apply.Clear();
            component->events.revert.Clear();
            component->events.audio.Clear();
            component->events.collectAudio = model->HasAudioScript();
            for (uint32_t i = component->layers.Count(); i-- > 0;)
                changed = component->layers[i]->Advance(step, &fired, &component->events, &component->states) ||
                          changed;
            ModelAnimPropsApplyEvents(model, component->events);
            if (component->events.audio.Count())
                model->SetAudioParameters(component->events.audio.Count(), component->events.audio.Data());
            for (const ModelAnimMarkerFire& fire : fired)
                for (uint32_t n = model->m_notifiers.Count(); n-- > 0;)
                    model->m_notifiers[n]->OnAnimationMarker(model, fire.control, fire.token);
        }
    }
    if (changed)
        model->m_flags |= MODEL_FLAG_LAYER_CHANGED;
    ModelAnimApplyReadyBanks(model);
    model->AdvanceLinkedChildren(dt, step);
}

void ModelAnimate(CModel* model, bool inJob) {
    ModelCountAnimationPass();
    ModelUpdateDebugHeadScale(model);
    const float step = (model->m_flags & MODEL_FLAG_SYNCHRONOUS_PASS) ? 0.0f : model->m_timeSinceAnimate;
    model->m_timeSinceAnimate = 0.0f;
    // Billboard bones follow the camera, and bone constraints simulate: their
    // world pose is rebuilt each pass.
    const bool constrained = model->m_skeleton && model->m_localPose && model->HasBoneConstraints();
    bool needsWorld = model->m_skeleton &&
                      ((model->m_flags & (MODEL_FLAG_TRANSFORM_CHANGED | MODEL_FLAG_ALWAYS_ANIMATE)) || constrained);
    model->m_flags &= ~MODEL_FLAG_POSE_CHANGED;
    const bool liveControls = model->m_animc && model->m_animc->controls.Count();
    if (model->m_skeleton && model->m_localPose && liveControls)
        needsWorld = SampleLayers(model) || needsWorld;
    // Nothing left to wait for (a play of an animation no file holds is
    // given up) while bones are hidden: they are shown in the pose they have,
    // which is bound again since no pass bound it while they were hidden.
    const bool revealing =
        !liveControls && model->m_skeleton && !(model->m_flags & MODEL_FLAG_SAMPLED_POSE) &&
        (model->m_boneMask.Count() != model->m_skeleton->BoneCount() ||
         std::find(model->m_boneMask.begin(), model->m_boneMask.end(), uint8_t{0}) != model->m_boneMask.end());
    needsWorld = needsWorld || revealing;
    // The pose stays as the layers gave it: what this pass adds to it
    // (offsets, overrides, IK) is undone at the end of the pass, sampled or
    // not, so that a later pass that does not sample again adds it once.
    const bool sampled = (model->m_flags & MODEL_FLAG_POSE_CHANGED) != 0;
    const bool solves = model->m_skeleton && (model->HasIK() || model->HasBoneConstraints());
    const bool adds = solves || model->HasBoneScales() || model->IsTerrainOrientActive();
    const bool overrides = model->m_animc && model->m_animc->boneOverrides.Count();
    KitLocalPose* saved = nullptr;
    if (model->m_localPose && (adds || overrides)) {
        saved = KitLocalPoseCreate(model->m_localPose->boneCount);
        KitLocalPoseCopy(saved, *model->m_localPose);
    }
    bool scalesDeferred = false;
    if (needsWorld && model->m_worldPose) {
        ModelApplyBoneOverrides(model);
        if (sampled) {
            ModelApplyBoneOffsets(model);
            if (model->HasBoneScales())
                scalesDeferred = model->ApplyBoneScales(solves ? 20 : 28);
        } else if (adds) {
            ModelApplyBoneOffsets(model);
        }
        ModelTerrainOrientUpdate(model, step);
        KitMatrix4 offset;
        model->TransformToKit(&offset);
        const CKitSkeleton& skeleton = *model->m_skeleton;
        KitBuildWorldPose(skeleton, 0, skeleton.BoneCount(), *model->m_localPose, &offset,
                          skeleton.BoneCountForError(model->m_animationError), model->m_worldPose);
    }
    model->m_flags &= ~MODEL_FLAG_TRANSFORM_CHANGED;
    if (model->m_worldPose && solves) {
        if (sampled)
            model->RequestFootIKUpdate();
        KitMatrix4 root;
        model->TransformToKit(&root);
        ModelIkUpdate(model, root, step);
    }
    if (scalesDeferred) {
        model->ApplyBoneScales(8);
        KitMatrix4 offset;
        model->TransformToKit(&offset);
        const CKitSkeleton& skeleton = *model->m_skeleton;
        KitBuildWorldPose(skeleton, 0, skeleton.BoneCount(), *model->m_localPose, &offset,
                          skeleton.BoneCountForError(model->m_animationError), model->m_worldPose);
    }
    if (needsWorld && model->m_worldPose)
        ModelTerrainOrientCounterRotate(model, step);
    if ((needsWorld || solves) && model->m_worldPose) {
        model->BindSkeleton();
        model->UpdateLinkTransforms();
    }
    if (saved) {
        KitLocalPoseCopy(model->m_localPose, *saved);
        KitLocalPoseFree(saved);
    }
    ModelEffectAnimatePass(model, (model->m_flags & MODEL_FLAG_LAYER_CHANGED) != 0, step);
    // The records are attached before the revealed bones show.
    if (revealing)
        SetAllBonesShown(model, model->m_skeleton->BoneCount(), true);
    model->m_flags &= ~MODEL_FLAG_LAYER_CHANGED;
    if (model->m_flags & MODEL_FLAG_POSITION_CONSTANT)
        model->UpdatePositionConstant();
    if (model->m_uvAnims.Count())
        model->TickUvAnimation();
    if (model->m_looks.debugVis)
        ModelDebugVisMarkComputed(model->m_looks.debugVis);
    if (inJob && model->m_hasSecondPassEffects) {
        CCriticalSectionScope lock(s_secondPassLock);
        s_secondPass.Add(model);
    } else {
        if (model->m_hasSecondPassEffects)
            ModelEffectSecondPass(model);
        ResetPass(model);
    }
    model->m_lastAnimatedFrame = ModelFrameNumber();
    model->AnimateLinkedChildren(inJob);
}

void CModel::Animate(bool inJob) {
    m_flags |= MODEL_FLAG_SYNCHRONOUS_PASS;
    ModelAnimate(this, inJob);
    if (!inJob)
        ModelAnimForgetSynchronous(this);
}

void ModelQueueAnimateJob(IModel* model) {
    JmJob* job = JmJobAlloc();
    JmJobReset(job, &AnimateJob, ANIMATE_JOB_PRIORITY);
    *job->Data<CModel*>() = static_cast<CModel*>(model);
    {
        CCriticalSectionScope lock(s_animateJobsLock);
        s_animateJobs.Add(job);
        ++s_jobStats.animateJobs;
    }
    JmGroupAddJob(AnimateGroup(), job);
}

void ModelAnimFrameSync() {
    JmGroup* group = AnimateGroup();
    JmGroupWait(group);
    {
        CCriticalSectionScope lock(s_secondPassLock);
        while (s_secondPass.Count()) {
            JmJob* job = JmJobAlloc();
            JmJobReset(job, &SecondPassJob, ANIMATE_JOB_PRIORITY);
            SecondPassBatch& batch = *job->Data<SecondPassBatch>();
            batch.count = 0;
            while (s_secondPass.Count() && batch.count < SECOND_PASS_BATCH)
                batch.models[batch.count++] = s_secondPass.Pop();
            s_jobStats.secondPassJobs++;
            s_jobStats.largestBatch = std::max(s_jobStats.largestBatch, batch.count);
            s_jobStats.secondPassModels += batch.count;
            s_secondPassJobs.Add(job);
            JmGroupAddJob(group, job);
        }
    }
    {
        CCriticalSectionScope lock(s_animateJobsLock);
        for (JmJob* job : s_animateJobs)
            JmJobFree(job);
        s_animateJobs.Clear();
    }
    JmGroupWait(group);
    for (JmJob* job : s_secondPassJobs)
        JmJobFree(job);
    s_secondPassJobs.Clear();
    ModelDebugVisFlushPending();
}

void ModelAnimFinishJobs() {
    if (!s_jobGroup)
        return;
    {
        // Jobs stay listed until the sync that waits for them.
        CCriticalSectionScope lock(s_animateJobsLock);
        if (!s_animateJobs.Count())
            return;
    }
    ModelAnimFrameSync();
}

void ModelStopAllAnimations(IModel* imodel) {
    CModel* model = static_cast<CModel*>(imodel);
    if (!model->m_animc)
        return;
    for (ModelAnimLayer* layer : model->m_animc->layers)
        layer->StopAll();
    ModelAnimAdvance(model, 0.0f, false);
}

bool ModelNeedsAnimate(IModel* imodel, bool) {
    // A model animates for its controls, its texture animations, its linked
    // children and its bone constraints.
    const CModel* model = static_cast<const CModel*>(imodel);
    if ((model->m_flags & (MODEL_FLAG_ALWAYS_ANIMATE | MODEL_FLAG_POSITION_CONSTANT)) || model->m_uvAnims.Count())
        return true;
    if (model->HasLinkedChildren() || model->HasBoneConstraints())
        return true;
    if (!model->m_animc)
        return false;
    for (const ModelAnimLayer* layer : model->m_animc->layers)
        if (layer->ControlCount() || layer->WaitingCount())
            return true;
    return false;
}

ModelAnimJobStats ModelAnimGetJobStats() { return s_jobStats; }
void ModelAnimResetJobStats() { s_jobStats = {}; }

namespace {

// The model pass's advance of a model taken off the animate list: advance,
// animate, and back on the list while it still animates.
void AnimHandlerAdvance(CModel* model, float dt, uint32_t force) {
    ModelAnimAdvance(model, dt, force != 0);
    ModelAnimate(model, false);
    if (ModelNeedsAnimate(model, true))
        ModelAnimEnsureOnList(model);
}

void AnimHandlerRequest(CModel* model) {
    if (model->m_animc && (!model->IsReady(2) || model->AnimateIsNeeded(0, false)))
        ModelQueueAnimateJob(model);
    else
        ModelAnimEnsureOnList(model);
}

}  // namespace

void ModelAnimInstallHandlers() {
    ModelAnimationHandlers handlers;
    handlers.request = &AnimHandlerRequest;
    handlers.advance = &AnimHandlerAdvance;
    handlers.synchronous = &ModelAnimQueueSynchronous;
    handlers.runSynchronous = &ModelRunSynchronousAnimates;
    ModelSetAnimationHandlers(handlers);
}

void ModelAnimDestroy(CModel* model) {
    ModelAnimForgetSynchronous(model);
    ModelAnimDestroyComponent(model);
    for (CModel::VisTrackMap* map : model->m_visTrackMaps)
        MemDelete(map);
    model->m_visTrackMaps.Free();
}

void ModelAnimShutdown() {
    if (s_jobGroup) {
        ModelAnimFrameSync();
        JmGroupWaitAndFree(s_jobGroup);
        s_jobGroup = nullptr;
    }
    s_animateJobs.Free();
    s_secondPass.Free();
    s_secondPassJobs.Free();
    s_randomRateAccumulator = 0;
}
