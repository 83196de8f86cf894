/*
 * Runs the life the effect kinds share and the bookkeeping between an effect, its host and its
 * context. Attaching registers the effect with the host, whose stop, destruction and model events
 * then come back as notifications. The state sits in m_flags: stopping is set once and not cleared
 * here, and FrameStep reads the flags to pick the hook and to tell its caller when to destroy the
 * effect.
 */
#include "Vara/Effect/Cli/EfxEffect.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Effect/Cli/EfxContext.h"

namespace EffectClient {

namespace {

EffectSectionTransform s_sectionTransform = nullptr;

}  // namespace

void EffectSetSectionTransform(EffectSectionTransform service) { s_sectionTransform = service; }

uint32_t EffectStepMs(float seconds, float scale) {
    const float ms = seconds * 1000.0f * scale;
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(ms > 0.0f))
        return 0;
    // As a float this limit is 4294967296, so the largest value that gets past it is 4294967040,
    // which fits 32 bits.
    if (ms >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return MathRoundToUnsignedLarge(ms);
}

void EffectDampStep(float* current, float target, float* velocity, float smoothTime, float h) {
    const float omega = 2.0f / smoothTime;
    const float x = omega * h;
    // Approximates exp(-x) by the reciprocal of exp(x)'s cubic series, staying between 0 and 1 for
    // positive x. With smoothTime 0.5 and h 0.25, x is 1 and e is 0.375; from current 10, target 0
    // and velocity 0, k is 10, so velocity becomes -15 and current 7.5.
    const float e = 1.0f / (x * (x * (x * 0.16666667f + 0.5f) + 1.0f) + 1.0f);
    const float d = *current - target;
    const float k = (*velocity + omega * d) * h;
    *velocity = (*velocity - omega * k) * e;
    *current = target + (d + k) * e;
}

// ---- Host listeners ----

CEffectHostList::~CEffectHostList() {
    if (m_notify.Count())
        LogPrintf(LOG_ERROR, u"TagList Leak: %s", u"effect host listeners");
}

void CEffectHostList::Add(IEffectHostNotify* notify) {
    for (IEffectHostNotify* n : m_notify)
        ASSERTMSG(n != notify, "added");
    m_notify.Add(notify);
}

void CEffectHostList::Remove(IEffectHostNotify* notify) {
    for (unsigned i = 0; i < m_notify.Count(); ++i)
        if (m_notify[i] == notify) {
            m_notify.RemoveAt(i);
            return;
        }
    ASSERTMSG(false, "removed");
}

void CEffectHostList::NotifyStop() {
    // A listener may leave the list while it is told.
    TArray<IEffectHostNotify*> copy;
    for (IEffectHostNotify* n : m_notify)
        copy.Add(n);
    // The inner search over the live list skips a listener that an earlier callback removed; one
    // added meanwhile is not in the copy and is not told.
    for (IEffectHostNotify* n : copy)
        for (IEffectHostNotify* still : m_notify)
            if (still == n) {
                n->OnHostStop();
                break;
            }
}

void CEffectHostList::NotifyDestroyed() {
    // Each listener leaves (or is destroyed) as it is told; the last first.
    while (m_notify.Count()) {
        const unsigned before = m_notify.Count();
        IEffectHostNotify* n = m_notify[before - 1];
        // The listener may delete itself in this call, so afterwards n is only compared as a
        // pointer. Dropping an entry that stayed last lets the loop end.
        n->OnHostDestroyed();
        if (m_notify.Count() == before && m_notify[before - 1] == n)
            m_notify.RemoveAt(before - 1);
    }
}

void CEffectHostList::NotifyEvent(AgentView::IAvModel* model) {
    TArray<IEffectHostNotify*> copy;
    for (IEffectHostNotify* n : m_notify)
        copy.Add(n);
    for (IEffectHostNotify* n : copy)
        for (IEffectHostNotify* still : m_notify)
            if (still == n) {
                n->OnHostEvent(model);
                break;
            }
}

// ---- Effect ----

CEffect::CEffect(const EffectCreate& create) : m_context(create.context), m_def(create.def) {
    ASSERTMSG(m_def, "effectDef");
    ASSERT(m_context);
    m_transform.SetIdentity();
    if (create.durationMs == -1)
        m_flags |= EFFECT_FLAG_NO_TIME_LIMIT;
    m_context->PreloadEffectDef(m_def);
}

CEffect::~CEffect() {
    if (m_host) {
        m_host->RemoveEffectNotify(this);
        m_host = nullptr;
    }
    m_context->ReleaseEffectDef(m_def);
    if (m_trackedId)
        m_context->ClearTrackedEffect(m_trackedId);
    m_context->Unlink(this);
}

uint32_t CEffect::AttachFlagsOf(bool a, bool b, bool c) {
    uint32_t flags = !b ? (a ? 1u : 0u) : (a ? 3u : 2u);
    if (c)
        flags |= EFFECT_ATTACH_FLAG_KEEP_TRANSFORM;
    return flags;
}

bool CEffect::AttachToHost(IEffectHost* host, const EffectAttach& attach, uint32_t attachFlags) {
    ASSERTMSG(host, "effectHost");
    ASSERTMSG(!m_host || m_host == host, "!m_host || m_host == effectHost");
    // The host is bound before the hook runs, so OnAttach can use m_host. A false result from the
    // hook does not undo the binding.
    if (!m_host) {
        m_host = host;
        host->AddEffectNotify(this);
    }
    const bool result = OnAttach(attach, attachFlags);
    ASSERTMSG(m_host, "m_host");
    return result;
}

bool CEffect::AttachToHostFlags(IEffectHost* host, const EffectAttach& attach, bool a, bool b, bool c) {
    return AttachToHost(host, attach, AttachFlagsOf(a, b, c));
}

bool CEffect::AttachToHostEx(IEffectHost* host, const EffectAttach& attach, uint32_t attachFlags) {
    ASSERTMSG(host, "effectHost");
    ASSERTMSG(!m_host || m_host == host, "!m_host || m_host == effectHost");
    if (!m_host) {
        m_host = host;
        host->AddEffectNotify(this);
    }
    const bool result = OnAttachEx(attach, attachFlags);
    ASSERTMSG(m_host, "m_host");
    return result;
}

bool CEffect::AttachToHostExFlags(IEffectHost* host, const EffectAttach& attach, bool a, bool b, bool c) {
    return AttachToHostEx(host, attach, AttachFlagsOf(a, b, c));
}

void CEffect::Activate() {
    if (m_flags & EFFECT_FLAG_ACTIVATED)
        return;
    m_flags |= EFFECT_FLAG_ACTIVATED;
    OnActivate();
}

void CEffect::Detach() {
    const bool hadHost = m_host != nullptr;
    // The hook runs while m_host is still set and must leave it so; it is unregistered and cleared
    // afterwards.
    OnDetach();
    ASSERTMSG((!hadHost && !m_host) || (hadHost && m_host), "(!hadHost && !m_host) || (hadHost && m_host)");
    if (m_host)
        m_host->RemoveEffectNotify(this);
    m_host = nullptr;
}

void CEffect::SetTransform(const Matrix43& transform, uint32_t sectionId) {
    m_transform = transform;
    m_sectionId = sectionId;
    OnTransformChanged();
}

bool CEffect::FrameStep(float seconds, const Coord3f& camera) {
    if (m_flags & EFFECT_FLAG_REMOVE)
        return true;
    if (!(m_flags & EFFECT_FLAG_STOPPING)) {
        OnUpdate(seconds, camera);
        return false;
    }
    if (!(m_flags & EFFECT_FLAG_KILL) || m_def->type == EFFECT_DEF_TYPE_MODEL)
        return OnUpdateStopping(seconds, camera);
    return true;
}

void CEffect::Stop() {
    if (m_flags & EFFECT_FLAG_STOPPING)
        return;
    m_flags |= EFFECT_FLAG_STOPPING;
    OnStop();
}

void CEffect::Stop(uint32_t param) {
    if (m_flags & EFFECT_FLAG_STOPPING)
        return;
    // Set before the hooks, so a Stop made from inside them returns at once. The param of a later
    // call is dropped too.
    m_flags |= EFFECT_FLAG_STOPPING;
    OnStopParam(param);
    OnStop();
}

void CEffect::Destroy() {
    // The kind's hook has to run before the delete, because virtual calls from the base destructor
    // no longer reach the derived class.
    OnDestroy();
    m_context->Unlink(this);
    MemDelete(this);
}

void CEffect::StopThroughContext(bool kill) { m_context->StopEffect(this, kill); }

void CEffect::SetTrackedId(uint32_t id) {
    const uint32_t old = m_trackedId;
    m_trackedId = id;
    if (old)
        m_context->ClearTrackedEffect(old);
    if (id)
        m_context->SetTrackedEffect(id, this);
}

bool CEffect::GetWorldPosition(Coord3f* out) const {
    Matrix43 world;
    GetWorldTransform(&world);
    *out = {world.m[0][3], world.m[1][3], world.m[2][3]};
    return m_sectionId < EFFECT_SECTION_MASK;
}

void CEffect::GetWorldTransform(Matrix43* out) const {
    Matrix43 sectionToWorld;
    // A section id past the mask is nobody's section: the transform stands as given.
    if (s_sectionTransform && m_sectionId && m_sectionId < EFFECT_SECTION_MASK &&
        s_sectionTransform(m_sectionId & EFFECT_SECTION_MASK, &sectionToWorld)) {
        MathMatrixMultiply(out, m_transform, sectionToWorld);
        return;
    }
    *out = m_transform;
}

void CEffect::OnHostStop() {
    ASSERTMSG(m_host, "m_host");
    // Set even when the effect is already stopping, so that one in its stopping phase ends at the
    // next FrameStep, model effects excepted; OnStop still runs just once.
    m_flags |= EFFECT_FLAG_KILL;
    if (!(m_flags & EFFECT_FLAG_STOPPING)) {
        m_flags |= EFFECT_FLAG_STOPPING;
        OnStop();
    }
}

void CEffect::OnHostDestroyed() {
    ASSERTMSG(m_host, "m_host");
    // During the context's walk, deleting the effect would pull it out of the list being walked,
    // so the next FrameStep reports it through the remove flag instead.
    if (m_context->IsInUpdate()) {
        Detach();
        m_flags |= EFFECT_FLAG_REMOVE;
        return;
    }
    // The host is going: leave it without a hook call of its own.
    m_context->NotifyStopping(this);
    m_host->RemoveEffectNotify(this);
    // Cleared so that the destructor does not unregister a second time. Destroy deletes this
    // object, so no member may be touched after it.
    m_host = nullptr;
    Destroy();
}

// ---- Weak references ----

CEffectRef::CEffectRef(CEffect* effect)
    : m_context(effect ? effect->GetContext() : nullptr), m_serial(effect ? effect->GetSerial() : 0) {}

// Looks the effect up by serial and holds no pointer to it; the context is a plain pointer and
// must outlive the reference.
CEffect* CEffectRef::Get() const { return m_context && m_serial ? m_context->FindEffect(m_serial) : nullptr; }

}  // namespace EffectClient
