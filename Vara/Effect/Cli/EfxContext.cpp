/*
 * Owns the life of the effects in one context: it creates them from definitions, steps them every
 * frame, stops them and tells listeners about it. CreateEffect picks the definition, lets its kind
 * build the object and links that into a list and a serial lookup, which Unlink undoes. Update
 * runs the frame hooks around the effects' steps and then passes camera shake and rumble to the
 * world. Questions about the game go through one replaceable world object shared by all contexts.
 * Model files are counted by file name, so definitions that use the same file share one preload.
 */
#include "Vara/Effect/Cli/EfxContext.h"

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

// Answers with the interface's own defaults. It stands in until a world is set, so s_effectWorld
// is never null and is called without a check.
class CNeutralWorld final : public IEffectWorld {};
CNeutralWorld s_neutralEffectWorld;
IEffectWorld* s_effectWorld = &s_neutralEffectWorld;

constexpr float RUMBLE_FLOOR = 1e-4f;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The intrusive list finds each effect's link by this byte offset. The warning is silenced because
// offsetof is only conditionally supported for classes that are not standard-layout.
constexpr int EFFECT_LINK_OFFSET = static_cast<int>(offsetof(CEffect, m_link));
#pragma GCC diagnostic pop

const char16_t* ModelFileOf(const EffectDef* def) {
    const EffectKind& kind = EffectKindGet(def->type);
    if (!kind.modelFile)
        return nullptr;
    const char16_t* file = kind.modelFile(*def);
    // An empty name counts as no file, so callers have just null to test.
    return file && *file ? file : nullptr;
}

uint32_t FileHash(const char16_t* file) { return StrHashName(file, true); }

void* CreateContext() { return MemNew<CContext>(MemCategoryGetEffects()); }

void DestroyContext(void* object) {
    // The slot is emptied first, so that a lookup through it during the destructor does not find a
    // context that is half gone.
    PropSet(PROP_SLOT_EFFECT_CLIENT, nullptr);
    MemDelete(static_cast<CContext*>(object));
}

}  // namespace

// The world is not owned here and must outlive its use; passing null brings the neutral one back.
void EffectSetWorld(IEffectWorld* world) { s_effectWorld = world ? world : &s_neutralEffectWorld; }
IEffectWorld* EffectWorld() { return s_effectWorld; }

CContext* EffectClientContextGet() {
    PropContext* context = PropContextGet();
    return static_cast<CContext*>((context ? context : PropContextGetSafe())->slots[PROP_SLOT_EFFECT_CLIENT]);
}

void EffectClientStartup() {
    EffectKindsRegister();
    PropRegisterCreator(PROP_SLOT_EFFECT_CLIENT, &CreateContext);
    PropRegisterDestroyer(PROP_SLOT_EFFECT_CLIENT, &DestroyContext);
}

// Registering the kinds here as well lets a context work without EffectClientStartup. The
// registration therefore has to bear being called repeatedly.
CContext::CContext() : m_effects(EFFECT_LINK_OFFSET) { EffectKindsRegister(); }

CContext::~CContext() {
    // Effects point to their definitions, so they have to go before the definitions do. The clear
    // also calls the hooks, so those still registered must be alive.
    Clear();
    m_defs.Clear();
}

// ---- Effects ----

void CContext::Link(CEffect* effect) {
    m_effects.Link(effect, LIST_LINK_BEFORE);
    ++m_effectCount;
    // Serial 0 marks an effect that is not linked, so a counter that wraps to 0 moves on to 1.
    if (!++m_nextSerial)
        ++m_nextSerial;
    effect->m_serial = m_nextSerial;
    m_bySerial.Add(m_nextSerial, effect);
}

void CContext::Unlink(CEffect* effect) {
    // This makes a second call harmless to the count: the first one set the serial to 0.
    if (!effect->m_serial)
        return;
    // Listeners are told while the serial still finds the effect, so they can look it up one last
    // time.
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        m_notify[i]->OnEffectDestroyed(effect);
    m_bySerial.Remove(effect->m_serial);
    effect->m_serial = 0;
    effect->m_link.Unlink();
    --m_effectCount;
}

CEffect* CContext::FindEffect(uint32_t serial) const {
    // A holder can keep a serial in place of a pointer: once the effect is unlinked, the lookup
    // gives null.
    CEffect* const* effect = m_bySerial.Get(serial);
    return effect ? *effect : nullptr;
}

void CContext::Update(float seconds) {
    m_updateFlags |= 1;
    // The shake starts from 0 each frame, so none is left over from the last one when it is
    // applied below.
    m_cameraShake = 0.0f;
    // Hooks run before any effect steps, so levels set by the budget already hold for this frame.
    // A hook must not add or remove hooks from inside these calls, as the list is being walked.
    for (IEffectFrameHook* hook : m_hooks)
        hook->OnFrameBegin(seconds);
    Coord3f camera{0.0f, 0.0f, 0.0f};
    const bool hasCamera = s_effectWorld->GetCameraPosition(&camera);
    m_camera = camera;
    m_hasCamera = hasCamera;
    // The next effect is read before this one may go.
    for (CEffect* effect = m_effects.Head(); effect;) {
        CEffect* next = m_effects.Next(effect);
        if (effect->FrameStep(seconds, camera))
            effect->Destroy();
        effect = next;
    }
    for (IEffectFrameHook* hook : m_hooks)
        hook->OnFrameEnd(seconds);
    // Without a camera the shake of this frame is dropped.
    if (hasCamera)
        s_effectWorld->ApplyCameraShake(m_cameraShake);
    if (m_rumble != 0.0f) {
        EffectDampStep(&m_rumble, 0.0f, &m_rumbleVelocity, m_rumbleDecay, seconds);
        // The damped step only nears 0 (it settles on the smallest float):
        // what no motor can feel ends the rumble.
        if (m_rumble < RUMBLE_FLOOR && m_rumble > -RUMBLE_FLOOR) {
            m_rumble = 0.0f;
            m_rumbleVelocity = 0.0f;
        }
        // The frame that ends the rumble still sends its 0, which stops the pad; after that the
        // block is skipped.
        s_effectWorld->SetPadRumble(m_rumble);
    }
    m_updateFlags &= ~1u;
}

bool CContext::UsesAlternate(const EffectDef* def, uint32_t selectAgent) const {
    if (!selectAgent || !s_effectWorld->EffectLodEnabled())
        return false;
    const uint32_t owner = s_effectWorld->GetOwnerAgent(selectAgent);
    // Only effects of other players can be replaced: those without an owner, of the controlled
    // agent or of a non-player keep their definition.
    if (!owner || owner == s_effectWorld->GetControlledAgentId() || !s_effectWorld->IsPlayer(owner))
        return false;
    const int32_t mode = s_effectWorld->GetCharacterModeFlag();
    // A positive mode decides alone. A definition with just the friendly flag is then not
    // replaced, whatever the attitude is.
    if (mode > 0)
        return def->flags & EFFECT_DEF_FLAG_ALTERNATE_MODE;
    switch (s_effectWorld->GetKeptAttitude(owner)) {
    case 1:
        return def->flags & EFFECT_DEF_FLAG_ALTERNATE_HOSTILE;
    case 0:
    case 2:
    case 3:
        return def->flags & EFFECT_DEF_FLAG_ALTERNATE_FRIENDLY;
    default:
        return false;
    }
}

CEffect* CContext::CreateEffect(const EffectDef* def, int32_t durationMs, uint32_t createFlags,
                                uint32_t selectAgent, uint32_t sourceAgent, int32_t listSelector, float scale,
                                uint32_t trackedId) {
    ASSERTMSG(def, "effectDef");
    // The swap comes first, so all checks below and the type look at the alternate. It is done
    // once: an alternate of the alternate is not followed. A missing alternate means no effect, so
    // callers must expect null.
    if (selectAgent && UsesAlternate(def, selectAgent)) {
        def = def->alternate;
        if (!def)
            return nullptr;
    }
    if ((def->flags & EFFECT_DEF_FLAG_HIDDEN_IN_UI_MODE) && s_effectWorld->UiHidesEffects()) {
        LogPrintfAt(LOG_ERROR, __FILE__, __LINE__, u"Did not create effect for EffectDef '%s'", def->name);
        return nullptr;
    }
    if ((def->flags & EFFECT_DEF_FLAG_SOURCE_CHECK) && sourceAgent && !s_effectWorld->AgentShowsEffects(sourceAgent))
        return nullptr;
    const EffectKind& kind = EffectKindGet(def->type);
    if (!kind.make) {
        LogPrintf(LOG_ERROR, u"Effect '%s' has type %u, which makes no effect", def->name, def->type);
        return nullptr;
    }
    EffectCreate create;
    create.context = this;
    create.def = def;
    create.durationMs = durationMs;
    create.createFlags = createFlags;
    create.selectAgent = selectAgent;
    create.sourceAgent = sourceAgent;
    create.listSelector = listSelector;
    create.scale = scale;
    // A compound creates its children inside this call, so they are linked, and get their serials,
    // before their parent.
    CEffect* effect = kind.make(create);
    if (!effect)
        return nullptr;
    // Linking comes before the announcement, so listeners get an effect that FindEffect can
    // already find.
    Link(effect);
    ++m_made[def->type];
    effect->SetTrackedId(trackedId);
    // Without a source agent the creation is not announced.
    if (sourceAgent)
        AnnounceCreated(effect, sourceAgent);
    return effect;
}

void CContext::AnnounceCreated(CEffect* effect, uint32_t sourceAgentId) {
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        m_notify[i]->OnEffectCreated(effect, sourceAgentId);
}

CEffect* CContext::CreateEffectForAgent(const EffectDef* def, int32_t durationMs, uint32_t createFlags,
                                        uint32_t selectAgent, uint32_t sourceAgent, float scale,
                                        uint32_t trackedId) {
    int32_t listSelector = 0;
    if (selectAgent) {
        const uint32_t attitude = s_effectWorld->GetAttitudeToward(selectAgent);
        // Attitudes 7 and 8 give selector 1, which makes a selecting compound take its second
        // list; all other cases keep 0 and the first list.
        if (attitude == 7 || attitude == 8)
            listSelector = 1;
    }
    return CreateEffect(def, durationMs, createFlags, selectAgent, sourceAgent, listSelector, scale, trackedId);
}

void CContext::NotifyStopping(CEffect* effect) {
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        m_notify[i]->OnEffectStopping(effect);
}

void CContext::StopEffect(CEffect* effect, bool kill) {
    ASSERTMSG(effect, "effectPtr");
    // Listeners hear of the stop before the flag or the effect changes. The flag is set before
    // Stop because the effect's stop handler may read it, as the compound's does.
    NotifyStopping(effect);
    if (kill)
        effect->m_flags |= EFFECT_FLAG_KILL;
    effect->Stop();
}

void CContext::StopEffectWithParam(CEffect* effect, uint32_t param) {
    ASSERTMSG(effect, "effectPtr");
    NotifyStopping(effect);
    // A stop with a parameter always counts as a kill.
    effect->m_flags |= EFFECT_FLAG_KILL;
    effect->Stop(param);
}

void CContext::Clear() {
    // The head is read anew each time, since destroying one effect may take others with it.
    // Destroy has to unlink the effect, or the loop would not end.
    while (CEffect* effect = m_effects.Head()) {
        NotifyStopping(effect);
        effect->Destroy();
    }
    for (auto& entry : m_preloads)
        if (entry.value.fileName) {
            // Files are released whatever their count is. A ReleaseEffectDef that comes later
            // finds no entry and does nothing.
            s_effectWorld->ReleaseModelFile(entry.value.fileName);
            entry.value.fileName = nullptr;
        }
    m_preloads.Clear();
    // Hooks are cleared last, when no effects are left that could still call on them.
    for (IEffectFrameHook* hook : m_hooks)
        hook->OnClear();
}

void CContext::Start() {}

void CContext::SetEffectLod(bool on) {
    m_effectLod = on;
    // The extras may not exist; then only the context's own flag changes. While the budget is off
    // it takes no new effects, but those it holds stay listed.
    if (CEffectExtras* extras = EffectExtrasOf(this))
        extras->Budget().SetEnabled(on);
}

void CContext::SetMaterialBlendScale(float value) {
    m_materialBlendScale = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

void CContext::StartRumble(float intensity, float decaySeconds) {
    if (!s_effectWorld->RumbleAllowed())
        return;
    // A new rumble replaces the running one instead of adding to it. The pad is set at once, and
    // Update fades it from the next frame on. A decay of 0 or less becomes 1 second.
    m_rumble = intensity;
    m_rumbleVelocity = 0.0f;
    m_rumbleDecay = decaySeconds > 0.0f ? decaySeconds : 1.0f;
    s_effectWorld->SetPadRumble(intensity);
}

void CContext::AddContextNotify(IEffectContextNotify* notify) {
    for (IEffectContextNotify* n : m_notify)
        ASSERTMSG(n != notify, "added");
    m_notify.Add(notify);
}

void CContext::RemoveContextNotify(IEffectContextNotify* notify) {
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        if (m_notify[i] == notify) {
            m_notify.RemoveAt(i);
            return;
        }
    ASSERTMSG(false, "removed");
}

void CContext::AddFrameHook(IEffectFrameHook* hook) { m_hooks.Add(hook); }

void CContext::RemoveFrameHook(IEffectFrameHook* hook) {
    // Removing a hook that was never added is ignored, while RemoveContextNotify asserts in that
    // case.
    for (unsigned i = 0; i < m_hooks.Count(); ++i)
        if (m_hooks[i] == hook) {
            m_hooks.RemoveAt(i);
            return;
        }
}

void CContext::StopTrackedEffect(uint32_t id) {
    if (CEffect* effect = GetTrackedEffect(id))
        StopEffect(effect, true);
}

void CContext::NotifyAgentEffect(uint32_t firstAgentId, uint32_t secondAgentId, uint32_t defId,
                                 const uint32_t values[5]) {
    // The second agent must exist and be of kind 0, or nobody is told. The first is optional: one
    // that does not exist is reported as 0.
    if (!secondAgentId || !s_effectWorld->AgentExists(secondAgentId) || s_effectWorld->GetAgentKind(secondAgentId))
        return;
    const uint32_t first = firstAgentId && s_effectWorld->AgentExists(firstAgentId) ? firstAgentId : 0;
    const EffectDef* def = m_defs.FindById(defId);
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        m_notify[i]->OnAgentsEffect(first, def, secondAgentId, values);
}

// ---- Tracked effects ----
// The server numbers them as it likes (any 32-bit id): a dictionary keeps
// only the ids in use.

CEffect* CContext::GetTrackedEffect(uint32_t id) const {
    // Id 0 means untracked and is never stored.
    if (!id)
        return nullptr;
    CEffect* const* effect = m_tracked.Get(id);
    return effect ? *effect : nullptr;
}

void CContext::SetTrackedEffect(uint32_t id, CEffect* effect) {
    ASSERT(id);
    if (CEffect* old = GetTrackedEffect(id)) {
        // The server reused the id: the old holder stops (it fades) and lets go.
        old->m_trackedId = 0;
        // The old effect loses its id and its entry before it stops, so nothing in its stop can
        // clear the entry meant for the new one.
        m_tracked.Remove(id);
        StopEffect(old, false);
    }
    // Stopping the old effect runs listeners, so this checks that none of them took the id in the
    // meantime.
    ASSERTMSG(!GetTrackedEffect(id), "!m_trackedEffects[id]");
    m_tracked.Add(id, effect);
}

void CContext::ClearTrackedEffect(uint32_t id) {
    ASSERTMSG(GetTrackedEffect(id), "m_trackedEffects[id]");
    m_tracked.Remove(id);
}

// ---- Model files ----

// A record with children stands for them: each is visited, a few levels
// deep (records may name each other in a ring), and true is returned.
bool CContext::WalkChildren(const EffectDef* def, void (CContext::*visit)(const EffectDef*)) {
    const EffectKind& kind = EffectKindGet(def->type);
    if (!kind.children)
        return false;
    // The depth is a member because visit comes back into this function for each child. At the
    // limit the answer is still true, so the caller does not take a record with children for one
    // with its own file.
    if (m_walkDepth >= EFFECT_CHILD_DEPTH)
        return true;
    TArray<const EffectDef*> children;
    kind.children(*def, &children);
    ++m_walkDepth;
    // A child listed twice is visited twice. Preload and release walk the same way, so their
    // counts match: two children with one file take its count to 2, and releasing the parent
    // brings it back to 0.
    for (const EffectDef* child : children)
        if (child && child != def)
            (this->*visit)(child);
    --m_walkDepth;
    return true;
}

void CContext::PreloadEffectDef(const EffectDef* def) {
    ASSERTMSG(def, "effectDef");
    if (WalkChildren(def, &CContext::PreloadEffectDef))
        return;
    const char16_t* file = ModelFileOf(def);
    if (!file)
        return;
    const uint32_t hash = FileHash(file);
    // An entry whose file was released stays with a null name. It is then filled again rather than
    // added a second time, since the hash is already a key.
    Preload* preload = m_preloads.Get(hash);
    if (preload && preload->fileName) {
        ++preload->refCount;
        return;
    }
    s_effectWorld->PreloadModelFile(file);
    if (preload)
        preload->fileName = file;
    else
        preload = &m_preloads.Add(hash, Preload{def, file, 0});
    ASSERTMSG(!preload->refCount, "!preloadModel->refCount");
    preload->refCount = 1;
}

void CContext::ReleaseEffectDef(const EffectDef* def) {
    ASSERTMSG(def, "effectDef");
    if (WalkChildren(def, &CContext::ReleaseEffectDef))
        return;
    const char16_t* file = ModelFileOf(def);
    if (!file)
        return;
    Preload* preload = m_preloads.Get(FileHash(file));
    // A Clear in between released every file already.
    if (!preload || !preload->fileName || !preload->refCount)
        return;
    // Only the last user releases the file. The null name marks the entry as not loaded, which
    // GetModelFileUses reports as 0.
    if (--preload->refCount == 0) {
        s_effectWorld->ReleaseModelFile(preload->fileName);
        preload->fileName = nullptr;
    }
}

uint32_t CContext::GetModelFileUses(const char16_t* fileName) const {
    const Preload* preload = m_preloads.Get(FileHash(fileName));
    return preload && preload->fileName ? preload->refCount : 0;
}

}  // namespace EffectClient
