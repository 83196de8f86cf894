/*
 * Shows one gadget agent in the world: its model, state animation, sound, buff and hit effects; a
 * smaller view stands for an attack target. AvGadgetCreate picks the class from the source's type
 * and calls Init, which registers the view with the manager and the source and starts loading.
 * From then on Advance finds or replaces the model, reacts when it has loaded, and updates sound,
 * placement and fade, while notifications from the source bring changes of state, emblem, buffs
 * and hits. The source can go away before the view does, so m_gadget may be null while m_model
 * still stands, and the two are tested separately.
 */
#include "Vara/AgentView/AvGadget.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/AgentView/AvCapturePoint.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvCollide.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvGadgetKinds.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvObjectSelection.h"
#include "Vara/AgentView/AvUtil.h"

namespace AgentView {

namespace {

// Coordinates of the invalid point, which marks a position that could not be found.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kFileModelLoadFlags = 0x100000;
constexpr uint64_t kAnimPlayFlagsState = 0x0C;
constexpr uint64_t kAnimPlayFlagsAppear = 0x14;
// Audio-script parameters and events of hits.
constexpr uint64_t kScriptSoundA = 0x000005866927B641ull;
constexpr uint64_t kScriptSoundADefault = 0x0000000000899586ull;
constexpr uint64_t kScriptSoundB = 0x0000058668772582ull;
constexpr uint64_t kScriptCritical = 0x00000000000A2643ull;
constexpr uint64_t kScriptHitFlag02 = 0x00000000008A04A4ull;
constexpr uint64_t kScriptHitFlag10 = 0x00000000000136A6ull;
constexpr uint64_t kScriptDamage = 0x000000000A70B424ull;
constexpr uint64_t kScriptSourceTokenA = 0x0000002C33490503ull;
constexpr uint64_t kScriptSourceTokenB = 0x0000002C3342E933ull;
constexpr uint64_t kScriptCopyTokenA = 0x02C334905035D281ull;
constexpr uint64_t kScriptCopyTokenB = 0x02C3342E9335D281ull;
constexpr uint64_t kScriptHitEvent = 0x000000000144A1CFull;
// Effect slots of skills.
constexpr uint32_t kSlotBuff = 1;
// The three hit slots must stay consecutive: PlaySkillEffectEntry tests for them as the range from
// kSlotHit to kSlotHitSource.
constexpr uint32_t kSlotHit = 8;
constexpr uint32_t kSlotHitCritical = 9;
constexpr uint32_t kSlotHitSource = 10;
constexpr uint32_t kCreateKept = AV_EFFECT_CREATE_KEPT;
constexpr uint32_t kCreateControlled = AV_EFFECT_CREATE_CONTROLLED;

// Two impact effects (normal, critical) per damage type; types 5 to 8 take
// type 1's.
constexpr Guid kImpactGuids[AV_DAMAGE_TYPES] = {
    {0x62ECA42A, 0xA386, 0x4D15, {0x83, 0x8F, 0x98, 0xC6, 0xC4, 0xDE, 0x10, 0xAB}},
    {0x8D80E4AD, 0x1F53, 0x4E6B, {0x8E, 0x95, 0x4A, 0x05, 0x3B, 0x1D, 0xBC, 0x16}},
    {0xE4E20C56, 0x7C30, 0x40FD, {0x89, 0x34, 0x21, 0x00, 0x70, 0xBC, 0xC0, 0x25}},
    {0x73CB3D9D, 0x5007, 0x4529, {0xA1, 0x56, 0xBF, 0xC7, 0xA8, 0xFB, 0x85, 0xED}},
    {0xC52EAA4F, 0x63ED, 0x4126, {0x9E, 0xD5, 0x83, 0x8A, 0x4B, 0x4C, 0x76, 0x90}},
    {0x8D80E4AD, 0x1F53, 0x4E6B, {0x8E, 0x95, 0x4A, 0x05, 0x3B, 0x1D, 0xBC, 0x16}},
    {0x8D80E4AD, 0x1F53, 0x4E6B, {0x8E, 0x95, 0x4A, 0x05, 0x3B, 0x1D, 0xBC, 0x16}},
    {0x8D80E4AD, 0x1F53, 0x4E6B, {0x8E, 0x95, 0x4A, 0x05, 0x3B, 0x1D, 0xBC, 0x16}},
    {0x8D80E4AD, 0x1F53, 0x4E6B, {0x8E, 0x95, 0x4A, 0x05, 0x3B, 0x1D, 0xBC, 0x16}},
};

struct HitEffect {
    uint64_t key;
    AvEffectDef def;
};
// One table shared by all gadget views and searched from the front; AvGadgetSetHitEffect keeps its
// keys unique.
TArray<HitEffect> s_hitEffects;

// Exact comparison works because infinity equals itself. The section has to be 0 as well, matching
// what InvalidPoint builds.
bool IsInvalidPoint(const SectionPoint& p) {
    return p.x == kInf && p.y == kInf && p.z == kInf && p.section == 0;
}

SectionPoint InvalidPoint() { return {kInf, kInf, kInf, 0}; }

Coord3f ToCoord(const SectionPoint& p) { return {p.x, p.y, p.z}; }

// Unit length of v, or false when it is too short or not finite.
bool Normalise(Coord3f* v, float minLength) {
    const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    // Negating the comparison also rejects a NaN length. On false v is left as it was, so a caller
    // can go on with its old value or choose a fallback.
    if (!(length > minLength) || !std::isfinite(length))
        return false;
    v->x /= length, v->y /= length, v->z /= length;
    return true;
}

IAvAgent* ViewOf(uint32_t agentId) {
    // Id 0 means no agent and is answered without asking the manager.
    return agentId ? AgentViewContextGet()->GetManager().GetById(agentId) : nullptr;
}

IAvEffectHost* EffectHostOf(IAvAgent* view) { return dynamic_cast<IAvEffectHost*>(view); }

// A weak hold on the layer's effect handles: live ones only.
bool Alive(AvEffect effect) { return effect && AvEffects()->IsAlive(effect); }

}  // namespace

// ---- Module functions ----

const AvSkillEffectEntry* AvFindEffectEntry(const AvSkillEffectEntry* entries, uint32_t count, uint32_t slot) {
    // Returns the first entry of the slot. A table may hold several for one slot; PlaySkillEffects
    // walks the table itself to play them all.
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].slot == slot)
            return &entries[i];
    return nullptr;
}

// Mode 0 gives 0x7, mode 1 gives 0x3, mode 2 gives 0x5, and 3 or above gives 0x6.
uint32_t AvPlayFlagsOfMode(uint32_t mode) {
    uint32_t flags = 0;
    if (mode <= 2)
        flags |= 0x1;
    if (mode != 2)
        flags |= 0x2;
    if (mode != 1)
        flags |= 0x4;
    return flags;
}

const Guid* AvGadgetImpactGuid(uint32_t damageType, bool critical) {
    (void)critical;  // both columns of the table are the same
    // A type past the table answers null, which OnHit reports and then treats as a hit without an
    // impact effect.
    return damageType < AV_DAMAGE_TYPES ? &kImpactGuids[damageType] : nullptr;
}

void AvGadgetSetHitEffect(uint64_t key, AvEffectDef def) {
    // An existing key gets the new definition in place, so a lookup never meets an older
    // duplicate.
    for (HitEffect& entry : s_hitEffects)
        if (entry.key == key) {
            entry.def = def;
            return;
        }
    s_hitEffects.Add({key, def});
}

void AvGadgetClearHitEffects() { s_hitEffects.Clear(); }

AvEffectDef AvGadgetGetHitEffect(uint64_t key) {
    for (const HitEffect& entry : s_hitEffects)
        if (entry.key == key)
            return entry.def;
    // 0 stands for no effect, and OnHit tests for it before creating anything.
    return 0;
}

uint32_t AvControlledAgentId() {
    const CAvCharacter* view = AgentViewContextGet()->GetControlledCharacterView();
    return view ? view->GetAgentId() : 0;
}

// The model comes back with a reference the caller must take over or release. An attack target has
// no model of its own, so the model of the gadget it belongs to is returned instead.
IAvModel* AvModelOfAgent(uint32_t agentId) {
    IAvAgent* view = ViewOf(agentId);
    if (!view)
        return nullptr;
    if (view->AsCharacter() || view->AsGadget())
        return view->GetModel();
    if (CAvAttackTarget* target = view->AsAttackTarget())
        if (CAvGadget* gadget = AvGadgetFromAgentId(target->GetTarget()->GetGadgetAgentId()))
            return gadget->GetModel();
    return nullptr;
}

CAvGadget* AvGadgetFromAgentId(uint32_t agentId) {
    IAvAgent* view = ViewOf(agentId);
    return view ? view->AsGadget() : nullptr;
}

bool AvGadgetRouteEffectEvent(uint32_t sourceAgentId, AvEffectDef def, uint32_t targetAgentId, int32_t durationMs,
                              uint32_t placement, uint64_t pointToken, uint32_t value2, bool flag) {
    // An event without a source belongs to its target, so the target's view handles it; otherwise
    // the source's view does. False means that agent has no gadget view.
    CAvGadget* view = AvGadgetFromAgentId(sourceAgentId ? sourceAgentId : targetAgentId);
    if (!view)
        return false;
    view->OnEffectEvent(sourceAgentId, def, targetAgentId, durationMs, placement, pointToken, value2, flag);
    return true;
}

CAvGadget* AvGadgetCreate(IAvGadgetSource* gadget) {
    const int category = MemCategoryGetAgentView();
    CAvGadget* view;
    switch (gadget->GetType()) {
        case AV_GADGET_TYPE_CAPTURE_POINT:
            view = MemNew<CAvGadgetCapturePoint>(category, gadget);
            break;
        case AV_GADGET_TYPE_CONTAINER:
            view = MemNew<CAvGadgetContainer>(category, gadget);
            break;
        case AV_GADGET_TYPE_METER:
            view = MemNew<CAvGadgetMeter>(category, gadget);
            break;
        case AV_GADGET_TYPE_PROP_BOSS:
            view = MemNew<CAvGadgetPropBoss>(category, gadget);
            break;
        case AV_GADGET_TYPE_RESOURCE_NODE:
            view = MemNew<CAvGadgetResourceNode>(category, gadget);
            break;
        case AV_GADGET_TYPE_TURRET:
            view = MemNew<CAvGadgetTurret>(category, gadget);
            break;
        default:
            view = MemNew<CAvGadget>(category, gadget);
            break;
    }
    // Runs only after the object is fully built, because it hands the view to the manager and the
    // source and may set up a model at once.
    view->Init();
    return view;
}

CAvAttackTarget* AvAttackTargetCreate(IAvAttackTargetSource* target) {
    CAvAttackTarget* view = MemNew<CAvAttackTarget>(MemCategoryGetAgentView(), target);
    // Registered here and removed in the destructor; unlike a gadget view, it does not register
    // with its source.
    AgentViewContextGet()->GetManager().Add(view);
    return view;
}

// ---- Construction and destruction ----

CAvGadget::CAvGadget(IAvGadgetSource* gadget)
    : m_gadget(gadget), m_agentId(gadget->GetAgentId()), m_type(gadget->GetType()) {
    m_buffEffects.SetChunk(8);
    m_effectMaterials.SetChunk(16);
    m_anchors.SetChunk(6);
}

CAvGadget::~CAvGadget() {
    m_anchors.Clear();
    // The selection is released with the model as an argument, so it has to go while m_model still
    // holds its reference.
    AvReleaseObjectSelection(m_selection, m_model.Get());
    if (m_audioScript)
        m_audioScript->Release();
    m_audioScript = nullptr;
    m_model.Reset();
    CAvManager& manager = AgentViewContextGet()->GetManager();
    // Another view may have taken over this agent id by now; only this view's own entry may be
    // removed.
    if (manager.GetById(m_agentId) == this)
        manager.Remove(this);
    Unregister();
    // The buff effects end with their buffs, not with the view.
    m_buffEffects.Clear();
    m_effectMaterials.Clear();
}

void CAvGadget::Unregister() {
    // Clearing the pointer makes a second call harmless: the source's destruction and the view's
    // destructor both come here. Afterwards the getters fall back to fixed defaults.
    if (m_gadget)
        m_gadget->UnregisterNotify(this);
    m_gadget = nullptr;
}

void CAvGadget::Init() {
    CAvManager& manager = AgentViewContextGet()->GetManager();
    ASSERT(!manager.GetById(m_agentId));
    // Comes before loading, since setting up a model already restarts buff effects, and those look
    // agents up by id through the manager.
    manager.Add(this);
    ASSERT(m_gadget);
    m_gadget->RegisterNotify(this);
    if (m_gadget->IsProp())
        LoadPropModel();
    else
        LoadModelFile();
}

// ---- Agent-view answers ----

IAgent* CAvGadget::GetAgent() const { return m_gadget ? m_gadget->GetAgent() : nullptr; }

const char16_t* CAvGadget::GetName() const { return m_gadget ? m_gadget->GetName() : u""; }

void CAvGadget::GetFacing(float out[3]) const {
    // Once the source is gone the gadget faces along +y, which keeps the direction at unit length.
    if (m_gadget)
        m_gadget->GetFacing(out);
    else
        out[0] = 0.0f, out[1] = 1.0f, out[2] = 0.0f;
}

float CAvGadget::GetYaw() const { return m_gadget ? m_gadget->GetYaw() : 0.0f; }

void CAvGadget::GetVelocity(float out[3]) const {
    if (m_gadget)
        m_gadget->GetVelocity(out);
    else
        out[0] = out[1] = out[2] = 0.0f;
}

void CAvGadget::GetPosition(SectionPoint* out) const {
    if (m_gadget)
        m_gadget->GetPosition(out);
    else
        *out = {0.0f, 0.0f, 0.0f, 0};
}

void CAvGadget::GetAttachPosition(SectionPoint* out) const {
    GetPointPosition(out, AVGADGET_ATTACH_POINT);
    // A model that is missing, unloaded or without the attach point leaves the invalid point, and
    // the gadget's own position takes its place.
    if (IsInvalidPoint(*out))
        GetPosition(out);
}

void CAvGadget::OnServerWords(uint32_t operation, const uint32_t* words, unsigned count) {
    // Operations 33 to 35 have one row each: 34 goes to row 1. Others are ignored, as is a null
    // pointer.
    if (operation < 33 || operation > 35 || !words)
        return;
    // Words past AV_SERVER_WORDS are dropped. A shorter message leaves older words behind it in
    // the row, but the stored count keeps readers from seeing them.
    const unsigned kept = count < AV_SERVER_WORDS ? count : AV_SERVER_WORDS;
    std::memcpy(m_serverWords[operation - 33], words, kept * sizeof *words);
    m_serverWordCount[operation - 33] = kept;
}

unsigned CAvGadget::GetServerWords(uint32_t operation, uint32_t out[AV_SERVER_WORDS]) const {
    if (operation < 33 || operation > 35)
        return 0;
    // Only the first count words of out are written; 0 leaves it untouched.
    const unsigned count = m_serverWordCount[operation - 33];
    std::memcpy(out, m_serverWords[operation - 33], count * sizeof *out);
    return count;
}

IAvModel* CAvGadget::GetModel() const {
    // Each call adds a reference for the caller, who has to adopt or release it.
    if (m_model)
        m_model->AddRef();
    return m_model.Get();
}

uint64_t CAvGadget::GetState() const { return m_gadget ? m_gadget->GetState() : 0; }

void CAvGadget::GetPointPosition(SectionPoint* out, uint64_t token) const {
    *out = InvalidPoint();
    // The output already holds the invalid point, so a missing model, bone or position all end in
    // the same answer.
    if (!m_model || !m_model->IsLoaded())
        return;
    const int32_t bone = m_model->FindBone(token);
    Coord3f p;
    if (bone >= 0 && m_model->GetBonePosition(static_cast<uint32_t>(bone), &p))
        *out = {p.x, p.y, p.z, 0};
}

void CAvGadget::PlayAnimation(uint64_t token) {
    if (!m_model)
        return;
    AvAnimPlay play;
    play.token = token;
    play.flags = kAnimPlayFlagsState;
    // Layer 0 is also the one SetState plays on.
    m_model->PlayAnimation(0, play);
}

const AvAnchor* CAvGadget::FindAnchor(uint64_t swapId) const {
    for (const AvAnchor& anchor : m_anchors)
        if (anchor.swapId == swapId)
            return &anchor;
    return nullptr;
}

// ---- Model ----

void CAvGadget::SetModel(IAvModel* model) { m_model.Adopt(model); }

void CAvGadget::LoadModelFile() {
    // The caller must have dropped the old model first. If the load fails, m_model stays null and
    // RefreshPropModel tries again on the next Advance.
    ASSERT(!m_model);
    const char16_t* name = m_gadget->GetModelFile();
    if (!name || !name[0])
        return;
    IAvModelMaker* maker = AvModelMaker();
    IAvModel* model = maker ? maker->CreateFromFile(name, kFileModelLoadFlags) : nullptr;
    if (!model)
        return;
    SetModel(model);
    // Has to follow SetModel, as it works on m_model. The transform is set here explicitly because
    // Advance only moves gadgets that report movement.
    SetUpModel();
    // A file model stays invisible until its state is applied on load.
    SetOpacity(0.0f);
    UpdateScaleAndTransform();
}

void CAvGadget::LoadPropModel() {
    ASSERT(!m_model);
    IAvModel* model = nullptr;
    // False means the prop id itself is unknown, as opposed to a known prop whose model is not
    // there yet. The flag keeps the per-frame retries from logging it again.
    if (!m_gadget->FindPropModel(&model)) {
        if (!(m_gadgetFlags & AVGADGET_FLAG_PROP_MISSING_LOGGED)) {
            LogPrintfA(LOG_ERROR, "Content is referencing a propID that doesn't exist propId='%llu'",
                       static_cast<unsigned long long>(m_gadget->GetPropId()));
            m_gadgetFlags |= AVGADGET_FLAG_PROP_MISSING_LOGGED;
        }
        return;
    }
    // Done as soon as the prop is known, even if its model is still to come.
    m_gadget->SetPropEnabled(!m_gadget->IsPropDisabled());
    if (!model)
        return;
    if (!model->IsLoaded()) {
        // Looked for again next frame, until the prop's model has loaded.
        model->Release();
        return;
    }
    SetModel(model);
    SetUpModel();
    // A prop's model arrives loaded, so its state is applied here and not through OnModelLoaded.
    ApplyState(true);
}

void CAvGadget::SetUpModel() {
    ASSERT(m_model);
    // For a model that is already loaded this stops Advance from reporting the load a second time.
    m_modelLoadedSeen = m_model->IsLoaded();
    // An emblem that changed while there was no model, or that the previous model wore, is applied
    // now. The applied flag makes RefreshPropModel queue it again for the next model.
    if (m_gadgetFlags & AVGADGET_FLAG_EMBLEM_PENDING) {
        m_gadgetFlags &= ~AVGADGET_FLAG_EMBLEM_PENDING;
        m_gadget->ApplyEmblem(m_model.Get());
        m_gadgetFlags |= AVGADGET_FLAG_EMBLEM_APPLIED;
    }
    OnModelCreated();
    m_gadgetFlags &= ~AVGADGET_FLAG_ANCHORS_COLLECTED;
    CollectAnchors();
    // Starts the new model fully opaque as far as the fade is concerned; a hold of 1 keeps the
    // fade step in Advance switched off.
    m_fadeValue = 1.0f;
    m_fadeHold = 1.0f;
    m_fadeVelocity = 0.0f;
    m_fadeSmoothTime = 1.0f;
    // Effects played before this point were attached to the old model or to none, so they are
    // started afresh.
    RefreshBuffEffects();
}

void CAvGadget::DropModel() {
    m_anchors.Clear();
    // Script and selection go before the model they belong to. m_effectMaterials is kept on
    // purpose: CollectAnchors lays those materials on the next model.
    AvReleaseObjectSelection(m_selection, m_model.Get());
    if (m_audioScript)
        m_audioScript->Release();
    m_audioScript = nullptr;
    // Makes Advance set up the sound again once the next model has loaded.
    m_audioScriptSetUp = false;
    m_model.Reset();
}

void CAvGadget::OnModelLoaded() {
    if (!m_model || !m_gadget)
        return;
    // Only file models need this step; a prop had its state applied in LoadPropModel.
    if (!m_gadget->IsProp())
        ApplyLoadedState();
    RefreshBuffEffects();
}

void CAvGadget::RefreshPropModel() {
    if (!m_gadget)
        return;
    if (m_model) {
        // A file model stays for good once created; only a prop's model can be exchanged by the
        // map.
        if (!m_gadget->IsProp())
            return;
        IAvModel* current = nullptr;
        const bool found = m_gadget->FindPropModel(&current);
        if (found)
            m_gadget->SetPropEnabled(!m_gadget->IsPropDisabled());
        // The model is dropped when the prop is gone, has no model, or has a different one. This
        // call then ends, and the replacement is loaded on the next Advance.
        if (!found || current != m_model.Get())
            DropModel();
        // FindPropModel returned a reference, needed only for the comparison above.
        if (current)
            current->Release();
        return;
    }
    // The next model has not seen the emblem yet, so it is queued for SetUpModel.
    if (m_gadgetFlags & AVGADGET_FLAG_EMBLEM_APPLIED)
        m_gadgetFlags |= AVGADGET_FLAG_EMBLEM_PENDING;
    if (m_gadget->IsProp())
        LoadPropModel();
    else
        LoadModelFile();
}

void CAvGadget::CollectAnchors() {
    if ((m_gadgetFlags & AVGADGET_FLAG_ANCHORS_COLLECTED) || !m_model)
        return;
    m_anchors.Clear();
    if (m_model->IsLoaded()) {
        TArray<uint64_t> ids;
        // Each anchor remembers which of the two sets its id came from. FindAnchor returns the
        // first match, so set 0 wins when an id is in both.
        for (uint32_t set = 0; set < 2; ++set) {
            ids.Clear();
            m_model->GetSwapIds(set, &ids);
            for (uint64_t id : ids)
                m_anchors.Add({id, set});
        }
    }
    m_gadgetFlags |= AVGADGET_FLAG_ANCHORS_COLLECTED;
    m_model->ResetSwaps();
    // The reset took the effects' materials off the model. They go back on in list order, which
    // AddEffectMaterial keeps sorted by priority.
    for (const EffectMaterial& material : m_effectMaterials)
        AvEffects()->ReapplyMaterial(material.effect);
}

// ---- State ----

void CAvGadget::ApplyState(bool animate) {
    if (m_gadget->IsProp()) {
        IAvModel* prop = nullptr;
        if (m_gadget->FindPropModel(&prop))
            m_gadget->SetPropEnabled(!m_gadget->IsPropDisabled());
        if (prop)
            prop->Release();
        // A disabled prop is only updated on the map; its state is not played and OnStateSet is
        // not called.
        if (m_gadget->IsPropDisabled())
            return;
    }
    // With animate set, a model that joins a running state starts its animation part of the way
    // in. A state change passes false and starts from the beginning.
    const float seconds = animate ? static_cast<float>(m_gadget->GetStateElapsedMs() / 1000) : 0.0f;
    SetState(m_gadget->GetState(), seconds);
}

void CAvGadget::ApplyLoadedState() {
    ASSERT(!m_gadget->IsProp());
    if (m_gadget->GetState() == AVGADGET_STATE_APPEAR) {
        AvAnimPlay play;
        play.token = AVGADGET_ANIM_APPEAR;
        play.flags = kAnimPlayFlagsAppear;
        // An id of 0 means the appear animation was not played. The effect is shown instead, and
        // PlayAppearEffect makes the model visible itself.
        if (!m_model->PlayAnimation(0, play)) {
            PlayAppearEffect();
            return;
        }
    }
    ApplyState(true);
    SetOpacity(1.0f);
}

void CAvGadget::PlayAppearEffect() {
    // Comes before the lookups, so the gadget is shown even when the effect is missing or cannot
    // be created.
    SetOpacity(1.0f);
    IAvEffects* effects = AvEffects();
    const AvEffectDef def = effects->FindDef(AVGADGET_APPEAR_EFFECT);
    if (!def)
        return;
    if (AvEffect effect = effects->Create(def, AV_EFFECT_DURATION_OWN, 0, m_agentId, m_agentId, 1.0f, 0))
        effects->Play(effect, this, m_model.Get(), nullptr, 0, 7);
}

void CAvGadget::SetState(uint64_t token, float seconds) {
    if (m_model) {
        AvAnimPlay play;
        play.token = token;
        play.flags = kAnimPlayFlagsState;
        play.offset = seconds;
        m_model->PlayAnimation(0, play);
    }
    // Runs without a model too, so the state still reaches the kind's own handling.
    OnStateSet(token);
}

void CAvGadget::SetOpacity(float value) {
    if (m_model)
        m_model->SetFade(value);
}

// ---- Frame ----

void CAvGadget::Advance(float dt, const float cameraPoint[3]) {
    // The delay runs from OnRemoveStarted. When it is over the timer returns to idle and a hold of
    // 0 starts the fade further down.
    if (m_fadeTimerStart && TimeGetMs() - m_fadeTimerStart >= AVGADGET_FADE_DELAY_MS) {
        m_fadeTimerStart = 0;
        m_fadeHold = 0.0f;
    }
    // May drop or create the model, so m_model has to be tested again in the steps that follow.
    RefreshPropModel();
    // m_modelLoadedSeen lets the load be reported once per model, on the first frame that finds it
    // loaded.
    if (m_model && !m_modelLoadedSeen && m_model->IsLoaded()) {
        m_modelLoadedSeen = true;
        OnModelLoaded();
    }
    CollectAnchors();
    AdvanceKind(dt);
    // From here on both the model and the source are needed.
    if (!m_model || !m_gadget)
        return;
    if (!m_gadget->IsProp())
        m_model->UpdateForCamera(cameraPoint, 1.0f);
    if (!m_audioScriptSetUp)
        SetUpAudioScript();
    if (m_audioScript && m_gadget->IsCombatant()) {
        float current = 0.0f, maximum = 0.0f;
        m_gadget->GetHealth(&current, &maximum);
        // Health is sent on every call, so the script follows it without a notification of its
        // own.
        m_audioScript->SetFloat(AVGADGET_SCRIPT_HEALTH, current);
        m_audioScript->SetFloat(AVGADGET_SCRIPT_HEALTH_MAX, maximum);
    }
    UpdateTransform(dt);
    if (m_fadeHold == 0.0f && m_model) {
        // One critically damped step toward 0.
        const float omega = 2.0f / m_fadeSmoothTime;
        // Steps fade value and velocity together, so the curve stays smooth with uneven frame
        // times. With a smooth time of 1, omega is 2; from value 1 at rest and dt 0.1, x is 0.2, k
        // about 0.819 and temp 0.2, which gives a value of about 0.983 and a velocity of about
        // -0.328.
        const float x = omega * dt;
        const float k = 1.0f / (1.0f + x + 0.5f * x * x + 0.16666667f * x * x * x);
        const float delta = m_fadeValue;
        const float temp = (m_fadeVelocity + omega * delta) * dt;
        m_fadeVelocity = (m_fadeVelocity - omega * temp) * k;
        m_fadeValue = (delta + temp) * k;
        SetOpacity(m_fadeValue);
    }
    AvUpdateObjectSelection(m_selection, *this, m_model.Get());
}

void CAvGadget::GetTransform(Matrix43* out, float scale) const { GetTransformScaled(out, {scale, scale, scale}); }

void CAvGadget::GetTransformScaled(Matrix43* out, const Coord3f& scale) const {
    SectionPoint p;
    GetPosition(&p);
    float angles[3] = {0.0f, 0.0f, 0.0f};
    if (m_gadget)
        m_gadget->GetEulerAngles(angles);
    // The transform is built every frame the gadget moves: a bad one is said
    // once, not every frame it stays bad.
    const bool valid = AvUtilMatrixFromAngles(out, {p.x, p.y, p.z}, {angles[0], angles[1], angles[2]});
    if (!valid && !m_matrixReported)
        LogPrintfA(LOG_ERROR, "Gadget has invalid matrix: p(%f, %f, %f) e(%f, %f, %f)", p.x, p.y, p.z, angles[0],
                   angles[1], angles[2]);
    // Cleared by the next valid matrix, so a gadget that turns bad again later is logged again.
    m_matrixReported = !valid;
    // Scales the first three elements of each row by the x, y and z factors, after the matrix was
    // built from angles and position.
    for (auto& row : out->m) {
        row[0] *= scale.x;
        row[1] *= scale.y;
        row[2] *= scale.z;
    }
}

void CAvGadget::UpdateTransform(float dt) {
    (void)dt;
    // A gadget at rest keeps the transform it already has, which saves rebuilding the matrix.
    if (!m_gadget->IsMoving() && !m_gadget->IsTransformAnimated())
        return;
    UpdateScaleAndTransform();
}

void CAvGadget::UpdateScaleAndTransform() {
    if (!m_model || !m_gadget)
        return;
    // A prop keeps the size the map gave it.
    const float s = m_gadget->IsProp() ? 1.0f : m_gadget->GetScale();
    Matrix43 m;
    GetTransform(&m, s);
    SectionPoint p;
    GetPosition(&p);
    // The matrix carries no section, so it is passed alongside, taken from the same position.
    m_model->SetTransform(m, AvUtilSectionNumber(p.section));
}

// ---- Notifications ----

void CAvGadget::OnStateChanged() { ApplyState(false); }

void CAvGadget::OnRestart() {
    if (!m_model)
        return;
    const uint32_t count = m_model->GetSubObjectCount();
    // Parts that are still running are left alone, so only the finished ones start over.
    for (uint32_t i = 0; i < count; ++i)
        if (!m_model->IsSubObjectRunning(i))
            m_model->RestartSubObject(i);
}

void CAvGadget::OnRemoveStarted() {
    // Repeated notices keep the first start time, so the delay is not extended.
    if (m_fadeTimerStart)
        return;
    // 0 means idle; a clock reading of 0 starts one millisecond late.
    const uint32_t now = TimeGetMs();
    m_fadeTimerStart = now ? now : 1;
}

// The view lives on with its model, but the source pointer must not be used after this.
void CAvGadget::OnGadgetDestroyed() { Unregister(); }

void CAvGadget::OnEmblemChanged() {
    // Stays pending when there is no model or source yet, and SetUpModel then applies it.
    m_gadgetFlags |= AVGADGET_FLAG_EMBLEM_PENDING;
    if (!m_model || !m_gadget)
        return;
    m_gadgetFlags &= ~AVGADGET_FLAG_EMBLEM_PENDING;
    m_gadget->ApplyEmblem(m_model.Get());
    m_gadgetFlags |= AVGADGET_FLAG_EMBLEM_APPLIED;
}

// ---- Buff effects ----

void CAvGadget::CreateAndPlayBuffEffect(const AvSkillDef* skill, uint32_t sourceAgentId) {
    if (!skill)
        return;
    const AvSkillEffectEntry* entry = AvFindEffectEntry(skill->entries, skill->entryCount, kSlotBuff);
    // A buff without an entry in the buff slot shows nothing.
    if (!entry)
        return;
    // Stacks of one buff share one effect.
    for (const BuffEffect& buff : m_buffEffects)
        if (buff.skillId == skill->id)
            return;
    IAvEffects* effects = AvEffects();
    const AvEffect effect = effects->Create(entry->def, AV_EFFECT_DURATION_UNTIL_STOPPED, AV_EFFECT_CREATE_KEPT,
                                            sourceAgentId, m_agentId, 1.0f, 0);
    if (!effect)
        return;
    // Recorded before playing, so OnBuffRemoved and StopBuffEffects can find and stop it.
    m_buffEffects.Add({skill->id, effect});
    PlayWithEntry(effect, entry, sourceAgentId);
}

void CAvGadget::OnBuffAdded(const AvSkillDef* skill, uint32_t sourceAgentId) {
    CreateAndPlayBuffEffect(skill, sourceAgentId);
}

void CAvGadget::OnBuffRemoved(const AvSkillDef* skill) {
    if (!skill || !m_gadget || !AvFindEffectEntry(skill->entries, skill->entryCount, kSlotBuff))
        return;
    // Another stack of the buff keeps the effect.
    if (m_gadget->HasBuff(skill))
        return;
    for (unsigned i = 0; i < m_buffEffects.Count(); ++i) {
        if (m_buffEffects[i].skillId != skill->id)
            continue;
        // The list holds plain handles, and the effect may have ended by itself in the meantime.
        if (Alive(m_buffEffects[i].effect))
            AvEffects()->Stop(m_buffEffects[i].effect, 0);
        m_buffEffects.RemoveAt(i);
        // One match is enough, because CreateAndPlayBuffEffect never records a skill twice.
        return;
    }
}

void CAvGadget::StopBuffEffects() {
    for (const BuffEffect& buff : m_buffEffects)
        if (Alive(buff.effect))
            AvEffects()->Stop(buff.effect, 0);
    m_buffEffects.Clear();
}

void CAvGadget::RefreshBuffEffects() {
    if (!m_gadget || !m_gadget->IsCombatant())
        return;
    // Stopped and cleared first, since a remaining entry would make CreateAndPlayBuffEffect skip
    // its skill.
    StopBuffEffects();
    const uint32_t count = m_gadget->GetBuffCount();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t source = 0;
        // The source lists stacks separately; those of one skill again end in a single effect.
        CreateAndPlayBuffEffect(m_gadget->GetBuff(i, &source), source);
    }
}

void CAvGadget::PlayWithEntry(AvEffect effect, const AvSkillEffectEntry* entry, uint32_t sourceAgentId) {
    // No entry counts as mode 0, which plays with all three flags, no target model and no attach
    // point.
    const uint32_t mode = entry ? entry->placement : 0;
    if (mode == 3)
        return;
    IAvEffects* effects = AvEffects();
    CAvModelRef target;
    uint64_t targetPoint = 0;
    if (entry && entry->targetKind == 1) {
        target.Set(m_model.Get());
    } else if (entry && entry->targetKind == 2) {
        // The lookup hands over a reference, which target takes and releases at the end of this
        // function.
        target.Adopt(AvModelOfAgent(sourceAgentId));
        if (IAvAgent* view = ViewOf(sourceAgentId))
            if (CAvAttackTarget* attackTarget = view->AsAttackTarget())
                if (effects->GetDefKind(effects->GetDef(effect)) == AV_EFFECT_DEF_KIND_POINT)
                    targetPoint = attackTarget->GetTarget()->GetPointToken();
    }
    const uint64_t attach = entry ? entry->attachPoint : 0;
    const uint32_t flags = AvPlayFlagsOfMode(mode);
    if (targetPoint)
        effects->PlayWithOffset(effect, this, m_model.Get(), target.Get(), attach, targetPoint, flags);
    else
        effects->Play(effect, this, m_model.Get(), target.Get(), attach, flags);
}

// ---- Audio script and hits ----

void CAvGadget::SetUpAudioScript() {
    // The set-up flag is still false here, so Advance asks again until the model has loaded.
    if (!m_model || !m_model->IsLoaded())
        return;
    // Set before the outcome is known: a silent gadget or one without a script is not looked at
    // again until DropModel clears the flag.
    m_audioScriptSetUp = true;
    if (m_audioScript)
        m_audioScript->Release();
    m_audioScript = nullptr;
    if (m_gadget->HasNoSound()) {
        m_model->ClearAudioScript();
        return;
    }
    // Without a script name from the gadget, whatever script the model already has is used.
    if (const char16_t* name = m_gadget->GetSoundScriptName())
        m_model->SetAudioScript(name);
    m_audioScript = m_model->GetAudioScript();
    if (!m_audioScript)
        return;
    m_audioScript->SetToken(kScriptSoundA, m_model->GetTokenProperty(kScriptSoundA, kScriptSoundADefault));
    m_audioScript->SetToken(kScriptSoundB, m_model->GetTokenProperty(kScriptSoundB, 0));
}

void CAvGadget::OnHit(float amountA, float amountB, const AvSkillDef* skill, uint32_t sourceAgentId,
                      uint32_t damageType, uint32_t hitFlags) {
    if (!m_gadget)
        return;
    const bool critical = hitFlags & AV_HIT_FLAG_CRITICAL;
    // The damage type comes from the server: one the table lacks shows no
    // impact, the rest of the hit still plays.
    const Guid* impact = AvGadgetImpactGuid(damageType, critical);
    if (!impact)
        (void)DataCheckFailed(__FILE__, __LINE__, "gadget %u: hit of damage type %u past the impact table",
                              m_agentId, damageType);
    IAvAgent* sourceView = ViewOf(sourceAgentId);
    CAvCharacter* character = sourceView ? sourceView->AsCharacter() : nullptr;
    CAvModelRef sourceModel;
    if (character) {
        sourceModel.Adopt(character->GetModel());
        // Audio mode 1 spreads from the attacking character's model to the gadget it hits. It is
        // set before the sounds of this hit are triggered.
        if (sourceModel && m_model && sourceModel->GetAudioMode() == 1)
            m_model->SetAudioMode(1);
    }
    static constexpr Guid none{};
    // A zero Guid stands for no impact, and PlaySkillEffects skips it.
    PlaySkillEffects(skill, critical ? kSlotHitCritical : kSlotHit, sourceAgentId, impact ? *impact : none, nullptr);

    // The model's sound script chooses the hit effect through its key; without a script, key 0 is
    // looked up.
    const AvEffectDef hit = AvGadgetGetHitEffect(m_audioScript ? m_audioScript->GetHitEffectKey() : 0);
    if (hit && m_model) {
        IAvEffects* effects = AvEffects();
        const uint32_t flags = sourceAgentId && sourceAgentId == AvControlledAgentId() ? kCreateControlled : 0;
        if (AvEffect effect = effects->Create(hit, AV_EFFECT_DURATION_OWN, flags, sourceAgentId, sourceAgentId, 1.0f, 0))
            effects->Play(effect, this, m_model.Get(), nullptr, 0, 7);
    }
    if (m_audioScript) {
        m_audioScript->SetFloat(kScriptCritical, critical ? 1.0f : 0.0f);
        m_audioScript->SetFloat(kScriptHitFlag02, (hitFlags & AV_HIT_FLAG_02) ? 1.0f : 0.0f);
        m_audioScript->SetFloat(kScriptHitFlag10, (hitFlags & AV_HIT_FLAG_10) ? 1.0f : 0.0f);
        // The script gets the two amounts as one sum: 120 and 30 arrive as 150.
        m_audioScript->SetFloat(kScriptDamage, amountA + amountB);
        if (sourceModel)
            if (IAvAudioScript* sourceScript = sourceModel->GetAudioScript()) {
                // Two tokens of the attacker's script are copied under the names this script
                // reads, so the hit can sound according to its source.
                m_audioScript->SetToken(kScriptCopyTokenA, sourceScript->GetToken(kScriptSourceTokenA));
                m_audioScript->SetToken(kScriptCopyTokenB, sourceScript->GetToken(kScriptSourceTokenB));
                sourceScript->Release();
            }
        // Triggered last, when all parameters of this hit are in place.
        m_audioScript->Trigger(kScriptHitEvent);
    }
    ReactToHit(skill, sourceAgentId, damageType, hitFlags);
}

// ---- Effects ----

void CAvGadget::PlaySkillEffects(const AvSkillDef* skill, uint32_t slot, uint32_t sourceAgentId, const Guid& impact,
                                 const AvWeaponSkin* skin) {
    if (skill) {
        const AvSkillEffectEntry* entries = skill->entries;
        uint32_t count = skill->entryCount;
        // The skin's table replaces the skill's as a whole, but only if it has an entry for this
        // slot; otherwise the skill's own effects stay. A skill flagged for its own effects
        // ignores skins.
        if (skin && !(skill->flags & AV_SKILL_FLAG_OWN_EFFECTS) && skin->kind == 18 &&
            AvFindEffectEntry(skin->entries, skin->entryCount, slot)) {
            entries = skin->entries;
            count = skin->entryCount;
        }
        for (uint32_t i = 0; i < count; ++i)
            if (entries[i].slot == slot)
                PlaySkillEffectEntry(&entries[i], slot, sourceAgentId);
    }
    // Impact effects are shown only for hits by the agent the player controls, and need no skill.
    if (!GuidIsZero(impact) && sourceAgentId && sourceAgentId == AvControlledAgentId())
        PlayImpactEffect(impact);
}

void CAvGadget::PlaySkillEffectEntry(const AvSkillEffectEntry* entry, uint32_t slot, uint32_t sourceAgentId) {
    if (!entry || !m_model)
        return;
    IAvEffects* effects = AvEffects();
    const AvEffect effect = effects->Create(entry->def, AV_EFFECT_DURATION_OWN, 0, sourceAgentId, sourceAgentId, 1.0f, 0);
    if (!effect)
        return;
    // Stays invalid if the source has no view; PlaceEffect tests for that where it turns an effect
    // toward this point.
    SectionPoint from = InvalidPoint(), at;
    if (IAvAgent* source = ViewOf(sourceAgentId))
        source->GetPosition(&from);
    GetPosition(&at);
    const bool controlled = sourceAgentId && sourceAgentId == AvControlledAgentId();
    // The effect can only be scaled by camera distance when it sits in a hit slot and comes from
    // the controlled agent; both flags are needed.
    PlaceEffect(effect, entry->placement, sourceAgentId, from, at, slot >= kSlotHit && slot <= kSlotHitSource,
                controlled);
    if (slot == kSlotHit || slot == kSlotHitCritical)
        PlayWithEntry(effect, entry, sourceAgentId);
}

void CAvGadget::PlayImpactEffect(const Guid& guid) {
    IAvEffects* effects = AvEffects();
    const AvEffectDef def = effects->FindDef(guid);
    if (!def || !m_model)
        return;
    const AvEffect effect = effects->Create(def, AV_EFFECT_DURATION_OWN, 0, m_agentId, m_agentId, 1.0f, 0);
    if (!effect)
        return;
    SectionPoint g;
    GetPosition(&g);
    // Passing the same point twice makes the distance 0, so placement 3 casts its ray from the
    // camera and puts the impact on the side of the gadget the viewer sees.
    PlaceEffect(effect, 3, m_agentId, g, g, false, false);
    PlayWithEntry(effect, nullptr, 0);
}

void CAvGadget::OnEffectEvent(uint32_t sourceAgentId, AvEffectDef def, uint32_t targetAgentId, int32_t durationMs,
                              uint32_t placement, uint64_t pointToken, uint32_t value2, bool flag) {
    // A gadget that is fading out shows no more effects.
    if (!m_model || !m_model->IsLoaded() || m_fadeTimerStart)
        return;
    // Placement 2 gives 0x5, any other 0x7.
    const uint32_t playFlags = 0x1 | 0x4 | (placement != 2 ? 0x2 : 0);
    const uint32_t controlled = AvControlledAgentId();
    IAvEffects* effects = AvEffects();
    // Two cases are handled: an event without a source that targets this gadget, played on its own
    // model, and one this gadget sends to another agent.
    if (!sourceAgentId && targetAgentId == m_agentId) {
        const uint32_t flags =
            (flag ? kCreateKept : 0) | (targetAgentId == controlled ? kCreateControlled : 0);
        const AvEffect effect = effects->Create(def, durationMs, flags, 0, targetAgentId, 1.0f, value2);
        if (!effect)
            return;
        SectionPoint g;
        GetPosition(&g);
        PlaceEffect(effect, placement, 0, g, g, false, false);
        effects->Play(effect, this, m_model.Get(), nullptr, 0, playFlags);
        return;
    }
    if (sourceAgentId != m_agentId)
        return;
    IAvAgent* target = ViewOf(targetAgentId);
    // Only characters and gadgets can receive the effect; an attack target ends here.
    if (!target || (!target->AsCharacter() && !target->AsGadget()))
        return;
    SectionPoint at;
    target->GetPosition(&at);
    CAvModelRef targetModel;
    targetModel.Adopt(target->GetModel());
    const AvEffect effect = effects->Create(def, durationMs, targetAgentId == controlled ? kCreateControlled : 0,
                                            sourceAgentId, sourceAgentId, 1.0f, 0);
    if (!effect)
        return;
    IAvEffectHost* host = EffectHostOf(target);
    // The target places the effect by its own position and facing. If its view hosts no effects,
    // the effect is played without being placed.
    if (host)
        host->PlaceEffect(effect, placement, sourceAgentId, at, at, false, sourceAgentId == controlled);
    effects->Play(effect, host, targetModel.Get(), m_model.Get(), pointToken, playFlags);
}

void CAvGadget::PlaceEffect(AvEffect effect, uint32_t kind, uint32_t targetAgentId, const SectionPoint& fromPoint,
                            const SectionPoint& atPoint, bool scaleFlagA, bool scaleFlagB) {
    SectionPoint g;
    GetPosition(&g);
    float facing[3];
    GetFacing(facing);
    Coord3f f{facing[0], facing[1], facing[2]};
    // A zero or non-finite facing would spoil the frame, so +y takes its place.
    if (!Normalise(&f, 1e-6f))
        f = {0.0f, 1.0f, 0.0f};
    float cameraPoint[3];
    AvGetCameraPoint(cameraPoint);
    const SectionPoint camera{cameraPoint[0], cameraPoint[1], cameraPoint[2], 0};
    IAvCollide* collide = AvCollide();
    AvRayHit hit;

    SectionPoint position;
    Coord3f direction = f;
    Matrix43 frame;
    bool frameBuilt = false;
    switch (kind) {
        // Casts a ray toward the target, from atPoint if that is more than 1 unit from fromPoint,
        // otherwise from the camera. A hit puts the effect on the surface, along its normal; a
        // miss puts it at fromPoint, facing as the target does. Without a target view the effect
        // is not moved.
        case 1: {
            IAvAgent* target = ViewOf(targetAgentId);
            if (!target)
                return;
            SectionPoint targetPosition;
            target->GetPosition(&targetPosition);
            const SectionPoint& s = AvUtilDistanceSq(atPoint, fromPoint) > 1.0f ? atPoint : camera;
            if (collide->RayCast(ToCoord(s), ToCoord(targetPosition), AV_COLLIDE_MASK_EFFECTS, &hit)) {
                position = {hit.point.x, hit.point.y, hit.point.z, s.section};
                direction = hit.normal;
            } else {
                position = fromPoint;
                float targetFacing[3];
                target->GetFacing(targetFacing);
                direction = {targetFacing[0], targetFacing[1], targetFacing[2]};
            }
            break;
        }
        // The counterpart of kind 1 with this gadget as the aim: the ray starts at fromPoint if
        // that is more than 1 unit away from atPoint, otherwise at the camera. A miss keeps
        // atPoint and the gadget's facing.
        case 3: {
            const SectionPoint& s = AvUtilDistanceSq(fromPoint, atPoint) > 1.0f ? fromPoint : camera;
            if (collide->RayCast(ToCoord(s), ToCoord(g), AV_COLLIDE_MASK_EFFECTS, &hit)) {
                position = {hit.point.x, hit.point.y, hit.point.z, g.section};
                direction = hit.normal;
            } else {
                position = atPoint;
            }
            break;
        }
        case 4:
            position = atPoint;
            break;
        case 6:
            position = atPoint;
            // Turns the effect from the gadget toward fromPoint. If that point is invalid or
            // within 0.01 units, the gadget's facing is kept.
            if (!IsInvalidPoint(fromPoint)) {
                Coord3f d{fromPoint.x - g.x, fromPoint.y - g.y, fromPoint.z - g.z};
                if (Normalise(&d, 0.01f))
                    direction = d;
            }
            break;
        // Fits the effect to the surface up to 36 units along +z from the gadget: the hit normal
        // becomes up, and side is the cross product of up and facing. With up (0, 0, -1) and
        // facing (0, 1, 0), side is (1, 0, 0). If the normal is parallel to the facing, side has
        // no length and the frame is built from the facing instead.
        case 7: {
            position = atPoint;
            const Coord3f down{g.x, g.y, g.z + 36.0f};
            if (collide->RayCast(ToCoord(g), down, AV_COLLIDE_MASK_EFFECTS, &hit)) {
                Coord3f up = hit.normal;
                Coord3f side{up.y * f.z - up.z * f.y, up.z * f.x - up.x * f.z, up.x * f.y - up.y * f.x};
                if (Normalise(&up, 1e-6f) && Normalise(&side, 1e-6f)) {
                    AvUtilMatrixFromUpSide(&frame, ToCoord(position), up, side);
                    frameBuilt = true;
                }
            }
            break;
        }
        case 8: {
            // The upper bound is a full turn in radians, so the effect gets a random direction in
            // the horizontal plane.
            const float a = RandomRangeFloat(0.0f, 6.2831855f);
            position = atPoint;
            direction = {std::cos(a), std::sin(a), 0.0f};
            break;
        }
        default:
            // Kinds 0, 2, 5 and the rest leave the effect where it is.
            return;
    }
    // Reached by every kind except a successful 7. A direction without usable length is replaced
    // by the facing, which was made unit length above.
    if (!frameBuilt) {
        if (!Normalise(&direction, 1e-6f))
            direction = f;
        AvUtilMatrixFromForward(&frame, ToCoord(position), direction);
    }
    const float point[3] = {position.x, position.y, position.z};
    const float scale = scaleFlagA && scaleFlagB ? AvUtilCameraDistanceScale(point) : 1.0f;
    AvEffects()->SetTransform(effect, frame, AvUtilSectionNumber(position.section), scale);
}

void CAvGadget::OnEffectRemoved(AvEffect effect) {
    for (unsigned i = 0; i < m_effectMaterials.Count(); ++i)
        if (m_effectMaterials[i].effect == effect) {
            m_effectMaterials.RemoveAt(i);
            break;
        }
    // Taking one material away can uncover others, so the remaining ones are applied again in
    // their kept order.
    for (const EffectMaterial& material : m_effectMaterials)
        AvEffects()->ReapplyMaterial(material.effect);
}

void CAvGadget::AddEffectMaterial(AvEffect effect) {
    IAvEffects* effects = AvEffects();
    const AvEffectDef def = effects->GetDef(effect);
    ASSERT(effect);
    ASSERT(def);
    ASSERT(effects->GetDefKind(def) == AV_EFFECT_DEF_KIND_MATERIAL);
    // The negated priority sorts the highest first: priorities 5, 2 and 5 are stored with keys -5,
    // -5 and -2. The <= below puts a newcomer after older effects of equal priority.
    const int32_t key = -effects->GetDefMaterialPriority(def);
    unsigned at = 0;
    while (at < m_effectMaterials.Count() && m_effectMaterials[at].key <= key)
        ++at;
    m_effectMaterials.InsertAt(at) = {effect, key};
}

bool CAvGadget::IsMaterialFileEffect(AvEffect effect) {
    IAvEffects* effects = AvEffects();
    const AvEffectDef def = effects->GetDef(effect);
    // The definition is tested first, as an effect that is already gone may have none.
    if (!def || effects->GetDefKind(def) != AV_EFFECT_DEF_KIND_MATERIAL || effects->GetDefMaterialType(def) != 2)
        return false;
    for (const EffectMaterial& material : m_effectMaterials)
        if (material.effect == effect)
            return true;
    return false;
}

// ---- Attack target ----

CAvAttackTarget::CAvAttackTarget(IAvAttackTargetSource* target) : m_target(target), m_agentId(target->GetAgentId()) {}

CAvAttackTarget::~CAvAttackTarget() {
    CAvManager& manager = AgentViewContextGet()->GetManager();
    // As with gadgets, only this view's own entry is removed, in case the id now belongs to
    // another view.
    if (manager.GetById(m_agentId) == this)
        manager.Remove(this);
}

// An attack target has no facing of its own, so it reports the same +y direction a gadget falls
// back to.
void CAvAttackTarget::GetFacing(float out[3]) const { out[0] = 0.0f, out[1] = 1.0f, out[2] = 0.0f; }

void CAvAttackTarget::GetPosition(SectionPoint* out) const {
    // The source's position is the fallback: it stays when there is no token, no gadget view, no
    // model, or the point cannot be found.
    m_target->GetPosition(out);
    const uint64_t token = m_target->GetPointToken();
    if (!token)
        return;
    CAvGadget* gadget = AvGadgetFromAgentId(m_target->GetGadgetAgentId());
    CAvModelRef model;
    if (gadget)
        model.Adopt(gadget->GetModel());
    Coord3f p;
    // The model gives only coordinates, so the section from the source's position is kept.
    if (model && model->GetPointWorldPosition(token, &p))
        *out = {p.x, p.y, p.z, out->section};
}

}  // namespace AgentView
