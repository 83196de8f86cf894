// The model's animation front door: plays resolve each request's animation
// in the model's banks (then its fallbacks), and start a control on the
// request's layer; requests for a model without a skeleton, or for a bank
// still loading, become deferred controls that start once the data is there.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathTypes.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/ModelAnimDeferredControl.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelAnimLod.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Token/Token.h"

namespace {

// Sizes the candidate array on the stack in ModelAnimResolve; fallbacks beyond this number are not
// tried.
constexpr uint32_t MAX_FALLBACKS = 128;
// Bit of m_lodFlags that PlayAnimations sets for a single request of the reference pose and clears
// for other requests.
constexpr uint32_t LOD_REFERENCE_POSE = 0x400;
// Played by the debug view as the reference pose.
constexpr uint64_t MODEL_ANIM_REFERENCE_POSE = Token64("ReferencePose").Bits();

// Both found and pendingBank can be set, when a later bank or a fallback holds the animation while
// an earlier bank still loads; callers therefore test found first. The entry counts only when
// found is true.
struct Resolution {
    uint64_t resolved = 0;
    CModelFile* pendingBank = nullptr;  // no ready bank holds it, this one still loads
    bool found = false;
    ModelAnimEntry entry;
};

// The token, then its fallbacks, each searched in the banks in list order.
Resolution ModelAnimResolve(CModel* model, uint64_t token) {
    Resolution result;
    uint64_t candidates[MAX_FALLBACKS + 1];
    candidates[0] = token;
    const uint32_t count = 1 + AnimFallbackGet(candidates + 1, MAX_FALLBACKS, token);
    // Candidates are the outer loop, so the requested token in the last bank beats a fallback in
    // the first one.
    for (uint32_t c = 0; c < count && !result.found; ++c)
        for (ModelBankEntry* bank = model->m_animationBanks; bank && !result.found; bank = bank->next) {
            if (!bank->file)
                continue;
            // A loading bank does not stop the search. Only the first one is remembered, as the
            // bank to wait for if no ready bank has a match.
            if (!bank->file->IsReady()) {
                if (!result.pendingBank)
                    result.pendingBank = bank->file;
                continue;
            }
            if (ModelAnimFindInBank(bank->file, candidates[c], &result.entry)) {
                result.found = true;
                result.resolved = candidates[c];
            }
        }
    return result;
}

// The result points into the caller's storage, which must live as long as the pointer is used.
// Null means the model has no mirror data; whether the model is currently mirrored is not checked
// here.
const KitMirrorData* ModelMirror(CModel* model, KitMirrorData* storage) {
    if (!model->m_mirrorSpec)
        return nullptr;
    *storage = {model->m_mirrorSpec, model->m_mirrorSpecSize};
    return storage;
}

// Asks for the streamed detail files of the entry's animations, at once
// for a play that hints at it.
void ModelAnimRequestLods(ModelAnimEntry* entry, uint32_t playFlags) {
    ModelUtilRequestAnimLods(entry->bank, entry, (playFlags & ANIM_PLAY_LOD_HINT) != 0);
}

// Reports each request, including those that ended without a control. Notifiers are walked from
// last to first, so one that removes itself during the call does not shift those still to come.
void NotifyPlayed(CModel* model, uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* requests, bool deferred) {
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t n = model->m_notifiers.Count(); n-- > 0;)
            model->m_notifiers[n]->OnAnimationPlayed(layerId, &requests[i], deferred);
}

}  // namespace

// ModelAnimAdvance picks one of these at random moments when the random rate is on. They sum to
// 7.0 over seven entries, so the average speed stays at 1.
const float MODEL_RANDOM_RATES[MODEL_RANDOM_RATE_COUNT] = {1.0f, 1.04f, 0.98f, 0.96f, 1.02f, 0.97f, 1.03f};

// ---- Component ------------------------------------------------------------------

ModelAnimComponent::~ModelAnimComponent() {
    // The component owns its layers. The controls array holds plain pointers and is not used to
    // delete anything here.
    for (ModelAnimLayer* layer : layers)
        MemDelete(layer);
}

// Creates the component on first use. Readers that must not create one test m_animc instead.
ModelAnimComponent* ModelAnimGetComponent(CModel* model) {
    if (!model->m_animc)
        model->m_animc = MemNew<ModelAnimComponent>(MemCategoryGetModelGranny());
    return model->m_animc;
}

void ModelAnimDestroyComponent(CModel* model) {
    MemDelete(model->m_animc);
    model->m_animc = nullptr;
}

// Zero is skipped because it stands for no control in the id results of PlayAnimations. If
// 0xFFFFFFFF is in use, the increment wraps to 0, which is passed over, and 1 is tried next.
uint32_t ModelAnimNewControlId(ModelAnimComponent* component) {
    uint32_t id = component->nextControlId;
    for (;; ++id) {
        if (id == 0)
            continue;
        const bool used = std::any_of(component->controls.begin(), component->controls.end(),
                                      [id](const IModelAnimControl* c) { return c->Id() == id; });
        if (!used)
            break;
    }
    // Moving past the new id keeps ids apart within one batch, where controls join the list only
    // after all ids are handed out.
    component->nextControlId = id + 1;
    return id;
}

// Layers stay sorted by id, which the binary search needs and the insertion keeps. Without create,
// a missing layer gives null and the model argument goes unused.
ModelAnimLayer* ModelAnimFindLayer(ModelAnimComponent* component, uint32_t id, bool create, CModel* model) {
    ModelAnimLayer** begin = component->layers.Data();
    ModelAnimLayer** end = begin + component->layers.Count();
    ModelAnimLayer** at =
        std::lower_bound(begin, end, id, [](const ModelAnimLayer* layer, uint32_t key) { return layer->Id() < key; });
    if (at != end && (*at)->Id() == id)
        return *at;
    if (!create)
        return nullptr;
    // The position is taken as an index before InsertAt, which may move the array and leave begin
    // and at dangling.
    const auto index = static_cast<unsigned>(at - begin);
    ModelAnimLayer* layer = MemNew<ModelAnimLayer>(MemCategoryGetModelGranny(), id, model);
    component->layers.InsertAt(index) = layer;
    return layer;
}

// Takes the control out of the model's list without deleting it. A null model, a missing component
// or an unlisted control is ignored.
void ModelAnimForgetControl(CModel* model, IModelAnimControl* control) {
    if (!model || !model->m_animc)
        return;
    TArray<IModelAnimControl*>& controls = model->m_animc->controls;
    for (uint32_t i = 0; i < controls.Count(); ++i)
        if (controls[i] == control) {
            controls.RemoveAt(i);
            return;
        }
}

// ---- Deferred resolve ---------------------------------------------------------------

bool CModelAnimSmartDeferredControl::Resolve(ModelAnimLayer* layer) {
    // True means the wait has ended, with a real control or without one; false leaves the request
    // waiting for a later call.
    if (m_real)
        return true;
    CModel* model = m_owner;
    if (!model || !model->m_skeleton)
        return false;
    layer->SetSkeleton(model->m_skeleton);
    if (m_bank && !m_bank->IsReady())
        return false;
    // Searches all banks afresh instead of just m_bank, so the usual bank and fallback order still
    // decides.
    const Resolution resolution = ModelAnimResolve(model, m_request.token);
    // If m_bank turned out not to hold the animation but another bank is still loading, the wait
    // goes on.
    if (resolution.pendingBank && !resolution.found)
        return false;
    KitMirrorData mirror;
    Resolution found = resolution;
    if (found.found)
        ModelAnimRequestLods(&found.entry, m_request.flags);
    // The real control takes over the recorded clock and id, so the id given out at play time
    // stays valid.
    IModelAnimControl* real =
        found.found ? layer->CreateControl(m_request, found.entry, m_clock, m_id, ModelMirror(model, &mirror)) : nullptr;
    // Released only after CreateControl, so the detail files stay held until the new control can
    // hold them itself.
    ModelUtilReleaseAnimLods(&found.entry);
    if (!real) {
        // Completes at once; the layer lets it go at its next advance.
        m_completion = -1.0;
        m_state |= COMPLETION_SET;
        return true;
    }
    // Token and sequence are carried over before the recorded calls are replayed on the real
    // control.
    real->SetToken(m_token);
    real->m_sequence = m_sequence;
    Replay(real);
    return true;
}

// A play asked before the model had a skeleton: once it has one, the
// animation is looked up; a bank still loading gets a smart deferred control
// that waits for it, and the recorded calls replay on whichever control
// stands in.
bool CModelAnimDeferredControl::Resolve(ModelAnimLayer* layer) {
    if (IModelAnimControl* real = Control())
        return real->IsPending() ? real->Resolve(layer) : true;
    CModel* model = m_owner;
    if (!model || !model->m_skeleton)
        return false;
    layer->SetSkeleton(model->m_skeleton);
    Resolution resolution = ModelAnimResolve(model, m_request.token);
    // No ready bank has the animation and none is loading, so waiting is pointless: the control
    // completes with -1.
    if (!resolution.found && !resolution.pendingBank) {
        SetCompletionTime(-1.0);
        Mark();
        return true;
    }
    if (!resolution.found) {
        auto* waiting = MemNew<CModelAnimSmartDeferredControl>(MemCategoryGetModelGranny(), model, m_id, m_request,
                                                               resolution.pendingBank, 0.0, m_clock);
        waiting->SetToken(m_token);
        waiting->m_sequence = m_sequence;
        Adopt(waiting);
        // Still unresolved, but the next call goes through the adopted waiting control at the top.
        return false;
    }
    KitMirrorData mirror;
    resolution.entry.controlId = m_id;
    // The animation's detail files are asked for now; the real control
    // holds them from here on.
    ModelAnimRequestLods(&resolution.entry, m_flags & ANIM_CONTROL_LOD_HINT ? ANIM_PLAY_LOD_HINT : 0);
    IModelAnimControl* real =
        layer->CreateControl(m_request, resolution.entry, m_clock, m_id, ModelMirror(model, &mirror));
    ModelUtilReleaseAnimLods(&resolution.entry);
    // A control that could not be created also ends the wait, completed at -1.
    if (!real) {
        SetCompletionTime(-1.0);
        return true;
    }
    real->SetToken(m_token);
    real->m_sequence = m_sequence;
    Adopt(real);
    return true;
}

// ---- Plays -----------------------------------------------------------------------------

void CModel::PlayAnimation(uint32_t layerId, const ModelAnimPlayDesc& request) {
    // The cast picks the overload: a bare nullptr would fit both the id and the control version.
    PlayAnimations(layerId, 1, &request, static_cast<IModelAnimControl**>(nullptr));
}

void CModel::PlayAnimation(uint32_t layerId, const ModelAnimPlayDesc& request, uint32_t* controlId) {
    PlayAnimations(layerId, 1, &request, controlId);
}

void CModel::PlayAnimation(uint32_t layerId, const ModelAnimPlayDesc& request, IModelAnimControl** control) {
    PlayAnimations(layerId, 1, &request, control);
}

void CModel::PlayAnimations(uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* requests) {
    PlayAnimations(layerId, count, requests, static_cast<IModelAnimControl**>(nullptr));
}

// Writes one id per request, 0 where no control was made. The array must have room for count ids.
void CModel::PlayAnimations(uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* requests,
                            uint32_t* controlIds) {
    TArray<IModelAnimControl*> controls;
    controls.SetCount(count);
    PlayAnimations(layerId, count, requests, controls.Data());
    for (uint32_t i = 0; i < count; ++i)
        controlIds[i] = controls[i] ? controls[i]->Id() : 0;
}

// Each request ends as a real control, as a deferred one waiting for a bank or skeleton, or as
// null in out. Slots in out match the requests by index.
void CModel::PlayAnimations(uint32_t layerId, uint32_t count, const ModelAnimPlayDesc* anims,
                            IModelAnimControl** out) {
    TArray<IModelAnimControl*> temporary;
    // The code below reads the results back to register the controls, so it needs an array even
    // when the caller wants none.
    if (!out) {
        temporary.SetCount(count);
        out = temporary.Data();
    }
    // Requests skipped below leave their slot alone, so the slots must start as null for the
    // registration loop.
    std::fill(out, out + count, nullptr);
    for (uint32_t animIndex = 0; animIndex < count; ++animIndex) {
        ASSERTMSG(anims[animIndex].duration >= -ANIM_DURATION_LIMIT, "anims[animIndex].duration >= -0x001FFFFF");
        ASSERTMSG(anims[animIndex].duration <= ANIM_DURATION_LIMIT, "anims[animIndex].duration <= 0x001FFFFF");
    }
    // From here on PlayFirstAnimation does nothing for this model.
    m_flags |= MODEL_FLAG_ANIMATION_REQUESTED;
    if (count == 1 && anims[0].token == MODEL_ANIM_REFERENCE_POSE)
        m_lodFlags |= LOD_REFERENCE_POSE;
    else
        m_lodFlags &= ~LOD_REFERENCE_POSE;
    ModelAnimComponent* component = ModelAnimGetComponent(this);

    // Without a skeleton nothing is looked up: each request is deferred with no bank to wait for,
    // and a missing animation is not reported on this path.
    if (!m_skeleton) {
        ModelAnimLayer* layer = ModelAnimFindLayer(component, layerId, true, this);
        for (uint32_t i = 0; i < count; ++i) {
            out[i] = layer->PlayDeferred(m_animClock, anims[i], anims[i].token, nullptr,
                                         ModelAnimNewControlId(component));
            component->controls.Add(out[i]);
        }
        NotifyPlayed(this, layerId, count, anims, true);
        ModelAnimEnsureOnList(this);
        return;
    }

    // Requests that found their animation, played together so that fading
    // sees the whole list.
    TArray<ModelAnimPlayDesc> played;
    TArray<ModelAnimEntry> entries;
    // Maps the packed lists back to the requests. If request 1 of three is missing, slots holds 0
    // and 2, so made[1] goes to out[2].
    TArray<uint32_t> slots;
    ModelAnimLayer* layer = ModelAnimFindLayer(component, layerId, true, this);
    layer->SetSkeleton(m_skeleton);
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(anims[i].token != 0, "animations[index] != 0 && \"Zero animation token passed to IModel::PlayAnimations\"");
        Resolution resolution = ModelAnimResolve(this, anims[i].token);
        if (!resolution.found && !resolution.pendingBank) {
            if (anims[i].flags & ANIM_PLAY_NOTIFY_MISSING)
                for (uint32_t n = m_notifiers.Count(); n-- > 0;)
                    m_notifiers[n]->OnAnimationMissing(anims[i].token);
            continue;
        }
        // Tests the resolved token, so a request that reaches the reference pose through a
        // fallback is dropped too.
        if (resolution.resolved == MODEL_ANIM_REFERENCE_POSE && (m_flags & MODEL_FLAG_NO_REFERENCE_POSE))
            continue;
        if (!resolution.found) {
            // The deferred control is made during the loop, ahead of the found animations, which
            // start together in the Play call below.
            out[i] = layer->PlayDeferred(m_animClock, anims[i], anims[i].token, resolution.pendingBank,
                                         ModelAnimNewControlId(component));
            continue;
        }
        resolution.entry.controlId = ModelAnimNewControlId(component);
        played.Add(anims[i]);
        entries.Add(resolution.entry);
        slots.Add(i);
    }

    TArray<IModelAnimControl*> made;
    made.SetCount(played.Count());
    std::fill(made.begin(), made.end(), nullptr);
    KitMirrorData mirror;
    // Requested before Play and released after it, so the detail files stay held while the
    // controls are created.
    for (uint32_t k = 0; k < played.Count(); ++k)
        ModelAnimRequestLods(&entries[k], played[k].flags);
    layer->Play(m_animClock, played.Count(), played.Data(), entries.Data(), made.Data(), ModelMirror(this, &mirror));
    for (ModelAnimEntry& entry : entries)
        ModelUtilReleaseAnimLods(&entry);
    // The control gets the token that was asked for, even if a fallback is what plays.
    for (uint32_t k = 0; k < played.Count(); ++k) {
        out[slots[k]] = made[k];
        if (made[k])
            made[k]->SetToken(played[k].token);
    }
    // Real and deferred controls are registered together, in request order.
    for (uint32_t i = 0; i < count; ++i)
        if (out[i])
            component->controls.Add(out[i]);
    ModelAnimEnsureOnList(this);
    RefreshCompute(false);
    // Stays set until a pass samples a control; SampleLayers then clears it after applying the
    // effects.
    m_flags |= MODEL_FLAG_RESET_EFFECTS;
    NotifyPlayed(this, layerId, count, anims, false);
}

// Starts the reference pose on layer 0 unless an animation was already requested or the model bars
// that pose. A second call returns at once, because the play sets the requested flag.
void CModel::PlayFirstAnimation() {
    if (m_flags & (MODEL_FLAG_ANIMATION_REQUESTED | MODEL_FLAG_NO_REFERENCE_POSE))
        return;
    ModelAnimPlayDesc request;
    request.Init(MODEL_ANIM_REFERENCE_POSE);
    request.flags |= ANIM_PLAY_RESOLVE_ALT;
    request.easeOut = -1.0f;
    IModelAnimControl* control = nullptr;
    PlayAnimation(0, request, &control);
    if (!control)
        m_flags |= MODEL_FLAG_NO_FIRST_ANIMATION;
}

// ---- The data source's lookups ---------------------------------------------------------

bool CModel::FindBankAnimation(CModelFile* file, uint64_t key, uint64_t, ModelAnimEntry* result, bool) {
    // The file needs both an animation bank and a skeleton; lacking either is logged as an error,
    // while a token that is not in the bank just returns false.
    const CModelFilePackData* pack = file ? file->GetPackData() : nullptr;
    const char16_t* name = pack ? pack->Name() : u"";
    if (!pack || !pack->GetAnimationBank()) {
        LogPrintfA(LOG_ERROR, "Animation bank missing on file %S.", name);
        return false;
    }
    if (!pack->GetSkeletonData()) {
        LogPrintfA(LOG_ERROR, "Skeleton missing on file %S.", name);
        return false;
    }
    if (!ModelAnimFindInBank(file, key, result))
        return false;
    // An id already in the entry is kept; only 0 is replaced by a new one.
    if (!result->controlId)
        NewControlId(&result->controlId);
    return true;
}

void CModel::NewControlId(uint32_t* id) { *id = ModelAnimNewControlId(ModelAnimGetComponent(this)); }

// False only without a skeleton, and then the outputs are untouched. A key that no ready bank
// resolves still returns true overall, with the key itself, -1 and a null bank in its slot.
bool CModel::FindAnimations(uint32_t count, const uint64_t* keys, uint64_t* resolved, int32_t* indices,
                            CModelFile** banks, uint32_t) {
    if (!m_skeleton)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const Resolution resolution = ModelAnimResolve(this, keys[i]);
        resolved[i] = resolution.found ? resolution.resolved : keys[i];
        indices[i] = resolution.found ? resolution.entry.index : -1;
        banks[i] = resolution.found ? resolution.entry.bank : nullptr;
    }
    return true;
}

// ---- Rates and layers --------------------------------------------------------------

void CModel::SetAnimationRate(float rate) {
    ModelAnimGetComponent(this)->rate = rate;
    // With the random rate left on, ModelAnimAdvance would sooner or later overwrite the fixed
    // rate.
    m_flags &= ~MODEL_FLAG_RANDOM_RATE;
}

float CModel::GetAnimationRate() const { return m_animc ? m_animc->rate : 1.0f; }

// Switching it off keeps the last rate picked; it does not go back to 1.
void CModel::SetRandomRate(bool random) {
    if (random)
        m_flags |= MODEL_FLAG_RANDOM_RATE;
    else
        m_flags &= ~MODEL_FLAG_RANDOM_RATE;
}

// Looks the layer up without creating it, so an unknown layer id is ignored. FinishLayer and
// ClearLayerTrackMask do the same.
void CModel::FadeOutLayer(uint32_t layerId, float seconds) {
    if (ModelAnimLayer* layer = m_animc ? ModelAnimFindLayer(m_animc, layerId, false, this) : nullptr)
        layer->FadeOut(seconds);
}

void CModel::FinishLayer(uint32_t layerId, float seconds, float) {
    if (ModelAnimLayer* layer = m_animc ? ModelAnimFindLayer(m_animc, layerId, false, this) : nullptr)
        layer->Finish(seconds);
}

void CModel::FadeOutAllLayers(float seconds) {
    if (m_animc)
        for (ModelAnimLayer* layer : m_animc->layers)
            layer->FadeOut(seconds);
}

void CModel::FinishAllLayers(float seconds, float) {
    if (m_animc)
        for (ModelAnimLayer* layer : m_animc->layers)
            layer->Finish(seconds);
}

// Creates the layer if needed, so a mask can be set before anything plays on it. The skeleton goes
// in first because the named masks belong to it.
void CModel::SetLayerBoneMask(uint32_t layerId, uint32_t count, const uint64_t* maskNames) {
    ModelAnimLayer* layer = ModelAnimFindLayer(ModelAnimGetComponent(this), layerId, true, this);
    layer->SetSkeleton(m_skeleton);
    layer->SetBoneMask(count, maskNames);
}

void CModel::ClearLayerTrackMask(uint32_t layerId) {
    if (ModelAnimLayer* layer = m_animc ? ModelAnimFindLayer(m_animc, layerId, false, this) : nullptr)
        layer->ClearTrackMask();
}

// A missing layer weighs 0. The const cast only satisfies the lookup's signature, as nothing is
// created here.
float CModel::GetLayerWeight(uint32_t layerId) const {
    const ModelAnimLayer* layer =
        m_animc ? ModelAnimFindLayer(m_animc, layerId, false, const_cast<CModel*>(this)) : nullptr;
    return layer ? layer->GetWeight() : 0.0f;
}

// Unlike the getter, this creates the layer, so a weight can be set ahead of the first play.
void CModel::SetLayerWeight(uint32_t layerId, float weight) {
    ModelAnimFindLayer(ModelAnimGetComponent(this), layerId, true, this)->SetWeight(weight);
}

// Writes the world pose only. The local pose is unchanged, so the next rebuild of the world pose
// replaces this matrix.
bool CModel::SetWorldBoneMatrix(int32_t bone, const Matrix43& matrix) {
    if (!ValidBone(bone) || !m_worldPose)
        return false;
    ModelUtilMatrix43To4x4(matrix, &m_worldPose->world[bone]);
    return true;
}

bool CModel::HasControls() const { return m_animc && m_animc->controls.Count() > 0; }

// Deferred controls are found as well, since they are in the same list. Returns null for an id no
// longer listed.
IModelAnimControl* CModel::IsControlAlive(uint32_t controlId) const {
    if (!m_animc)
        return nullptr;
    for (IModelAnimControl* control : m_animc->controls)
        if (control->Id() == controlId)
            return control;
    return nullptr;
}

// Appends to out without clearing it, so the caller decides what was there before.
void CModel::GetControls(TArray<IModelAnimControl*>* out) const {
    if (m_animc)
        for (IModelAnimControl* control : m_animc->controls)
            out->Add(control);
}

void CModel::GetLayerControls(uint32_t layerId, TArray<IModelAnimControl*>* out) const {
    const ModelAnimLayer* layer =
        m_animc ? ModelAnimFindLayer(m_animc, layerId, false, const_cast<CModel*>(this)) : nullptr;
    if (layer)
        layer->CopyControls(out);
    else
        out->Clear();
}

uint32_t CModel::GetControlCount() const { return m_animc ? m_animc->controls.Count() : 0; }

// Writes at most capacity ids but returns the full layer count: with 5 layers and room for 3,
// three ids are written and 5 is returned.
uint32_t CModel::GetLayerIds(uint32_t capacity, uint32_t* ids) const {
    if (!m_animc)
        return 0;
    const uint32_t n = std::min(capacity, m_animc->layers.Count());
    for (uint32_t i = 0; i < n; ++i)
        ids[i] = m_animc->layers[i]->Id();
    return m_animc->layers.Count();
}

// SampleLayers reads the flag and mirrors the pose only if the model also has mirror data.
void CModel::SetMirrored(bool mirrored) {
    if (mirrored)
        m_flags |= MODEL_FLAG_MIRRORED;
    else
        m_flags &= ~MODEL_FLAG_MIRRORED;
}

// ---- Whether the model must be animated ----------------------------------------------

bool CModel::AnimateIsNeeded(uint64_t token, bool ignoreLights) const {
    // Only the general question, with no token and lights included, may use the cache; other
    // arguments can have a different answer.
    const bool cacheable = token == 0 && !ignoreLights;
    // Only a negative answer is ever stored below, so a positive one is worked out again on each
    // call.
    if (cacheable && (m_flags & MODEL_FLAG_STATIC_CACHED))
        return !(m_flags & MODEL_FLAG_STATIC_ANSWER);
    if ((m_flags & MODEL_FLAG_ALWAYS_ANIMATE) || HasBoneScales())
        return true;
    // The answer is cached in the model's flags, also from a const caller.
    auto answer = [&](bool needed) {
        if (cacheable && !needed)
            const_cast<CModel*>(this)->m_flags |= MODEL_FLAG_STATIC_ANSWER | MODEL_FLAG_STATIC_CACHED;
        return needed;
    };
    ModelBankEntry* root = m_animationBanks;
    if (!root || !root->file)
        return answer(false);
    // Banks must be loaded before this is called, both the root here and the others in the loop
    // below.
    ASSERTMSG(root->file->IsReady(), "\"AnimateIsNeeded\" && rootBankDir->bankModelFile->IsReady()");
    const CModelFilePackData* rootPack = root->file->GetPackData();
    const ModelFileAnimationBankV25* rootBank = rootPack ? rootPack->GetAnimationBank() : nullptr;
    if (!rootBank || rootBank->animationsCount == 0)
        return answer(false);
    if (token == 0) {
        // Several animations or a second bank count as movement without looking at the tracks.
        // With just one animation, its token is the one examined.
        if (root->next || rootBank->animationsCount > 1)
            return true;
        token = rootBank->animations[0]->token;
    }
    for (ModelBankEntry* bank = root; bank; bank = bank->next) {
        if (!bank->file)
            continue;
        ASSERTMSG(bank->file->IsReady(), "animBankDir->bankModelFile->IsReady()");
        const CModelFilePackData* pack = bank->file->GetPackData();
        const ModelFileAnimationBankV25* table = pack ? pack->GetAnimationBank() : nullptr;
        for (uint32_t i = 0; table && i < table->animationsCount; ++i) {
            const ModelAnimationDataV33* data = table->animations[i];
            if (!data || data->token != token)
                continue;
            // These tracks change the model without moving bones, so they count even if the
            // skeleton stands still. Light and wind data are left out when ignoreLights is set.
            if (data->visTrackDataCount || data->uvAnimDataCount || data->cloudAnimCount || data->matConstAnimCount ||
                (!ignoreLights && (data->lightAnimDataCount || data->windAnimDataCount)))
                return true;
            const KitAnimation* animation = pack->GetKitAnimation(i);
            for (uint32_t g = 0; animation && g < animation->trackGroupCount; ++g) {
                const KitTrackGroup* group = KitTrackGroupAt(*animation, g);
                // One transform track that is not constant is enough to need animating.
                for (uint32_t t = 0; group && t < group->transformTrackCount; ++t)
                    if (!KitTrackIsConstant(group->transformTracks[t]))
                        return true;
            }
            // The first entry with the token decides; later banks are not searched for another.
            return answer(false);
        }
    }
    return answer(false);
}
