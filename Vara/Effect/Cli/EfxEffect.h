#pragma once
// The effect base: the life every effect kind shares. An effect is made from
// its definition by the kind's maker (EfxKinds.h), linked into its context's
// list, bound to a host (an agent view, a model effect), advanced once per
// frame until it has stopped, and destroyed. Weak references (CEffectRef)
// read null once it is gone.
//
// Life: running (OnUpdate each frame) -> stopping (OnUpdateStopping each
// frame until it answers true; a killed effect skips it, except model
// effects, which still fade) -> destroyed. A host that goes while the context
// walks its list only detaches the effect and marks it for removal; outside
// the walk the effect goes at once.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Vara/Effect/Cli/EfxDef.h"

namespace AgentView {
class IAvModel;
class IAvAudioScript;
}  // namespace AgentView

namespace EffectClient {

class CContext;
class CEffect;
class IEffectEmitter;

// Effect flags; bit 5 and up belong to the kinds.
enum : uint32_t {
    EFFECT_FLAG_STOPPING = 1u << 0,
    EFFECT_FLAG_ACTIVATED = 1u << 1,
    EFFECT_FLAG_NO_TIME_LIMIT = 1u << 2,  // made with duration -1
    EFFECT_FLAG_KILL = 1u << 3,           // stop without the stopping phase
    EFFECT_FLAG_REMOVE = 1u << 4,         // destroyed at the next update
    EFFECT_FLAG_KIND_FIRST = 1u << 5,
};

// Attach flags.
enum : uint32_t {
    EFFECT_ATTACH_FLAG_A = 1u << 0,
    EFFECT_ATTACH_FLAG_B = 1u << 1,
    EFFECT_ATTACH_FLAG_KEEP_TRANSFORM = 1u << 2,  // do not start from the model's own transform
    EFFECT_ATTACH_FLAG_LINK_EXTRA = 1u << 3,
    EFFECT_ATTACH_FLAG_HIDE_WITHOUT_POINT = 1u << 4,
};

// Section ids at or above this are not sections.
constexpr uint32_t EFFECT_SECTION_MASK = 0xFFFFFF;

// What an effect is told by its host.
class IEffectHostNotify {
public:
    // The host stops all its effects.
    virtual void OnHostStop() = 0;
    // The host goes away.
    virtual void OnHostDestroyed() = 0;
    // The host's model changed (the new one, or null).
    virtual void OnHostEvent(AgentView::IAvModel* model) = 0;

protected:
    ~IEffectHostNotify() = default;
};

// Where an effect is attached: the model it sits on, the model whose bone it
// follows (often the same), the attach point and an extra link token.
struct EffectAttach {
    AgentView::IAvModel* target = nullptr;
    AgentView::IAvModel* source = nullptr;
    uint64_t point = 0;
    uint64_t link = 0;
};

// What an effect asks of its host. Every query has a neutral answer.
class IEffectHost {
public:
    virtual void AddEffectNotify(IEffectHostNotify* notify) = 0;
    virtual void RemoveEffectNotify(IEffectHostNotify* notify) = 0;
    // The host's world transform; false when it has none.
    virtual bool GetHostTransform(Matrix43* out) {
        (void)out;
        return false;
    }
    virtual AgentView::IAvModel* GetHostModel() { return nullptr; }
    virtual bool IsHostReady() { return true; }
    // The agent the host shows (0: none).
    virtual uint32_t GetHostAgentId() { return 0; }
    // The host's audio emitter (no reference), or null.
    virtual IEffectEmitter* GetHostEmitter() { return nullptr; }
    // The host's sound object with one reference for the caller, or null.
    virtual AgentView::IAvAudioScript* GetHostSound() { return nullptr; }
    virtual bool HasMaterialSlots() { return false; }
    // A model effect placed itself on (placed true) or left the host.
    virtual void OnEffectPlaced(CEffect* effect, bool placed) { (void)effect, (void)placed; }

protected:
    ~IEffectHost() = default;
};

// A host's listeners: adding one twice, or removing one that is not there,
// is an assertion failure. The owner calls NotifyDestroyed from its
// destructor; a listener still registered then is reported as a leak.
class CEffectHostList {
public:
    CEffectHostList() = default;
    ~CEffectHostList();
    CEffectHostList(const CEffectHostList&) = delete;
    CEffectHostList& operator=(const CEffectHostList&) = delete;

    void Add(IEffectHostNotify* notify);
    void Remove(IEffectHostNotify* notify);
    void NotifyStop();
    void NotifyDestroyed();
    void NotifyEvent(AgentView::IAvModel* model);
    unsigned Count() const { return m_notify.Count(); }

private:
    TArray<IEffectHostNotify*> m_notify;
};

// What the context hands a kind's maker.
struct EffectCreate {
    CContext* context = nullptr;
    const EffectDef* def = nullptr;
    int32_t durationMs = 0;  // 0: the record's own, -1: until stopped
    uint32_t createFlags = 0;
    uint32_t selectAgent = 0;  // agent ids, 0: none
    uint32_t sourceAgent = 0;
    int32_t listSelector = 0;
    float scale = 1.0f;
};

class CEffect : public IEffectHostNotify {
public:
    explicit CEffect(const EffectCreate& create);
    virtual ~CEffect();
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;

    // ---- Public operations ----
    // Binds to the host (the same host again only repeats the kind's hook).
    bool AttachToHost(IEffectHost* host, const EffectAttach& attach, uint32_t attachFlags);
    // Attach flags from three choices: a alone without b; 3 with b and a; 2
    // with b alone; bit 2 from c.
    bool AttachToHostFlags(IEffectHost* host, const EffectAttach& attach, bool a, bool b, bool c);
    bool AttachToHostEx(IEffectHost* host, const EffectAttach& attach, uint32_t attachFlags);
    bool AttachToHostExFlags(IEffectHost* host, const EffectAttach& attach, bool a, bool b, bool c);
    static uint32_t AttachFlagsOf(bool a, bool b, bool c);
    void Activate();
    void Detach();
    void SetTokenParam3(uint64_t name, uint64_t a, uint64_t b, float value) { OnSetTokenParam3(name, a, b, value); }
    void SetShown(bool shown) { OnSetShown(shown); }
    void SetTokenParam2(uint64_t name, uint64_t a, uint64_t b) { OnSetTokenParam2(name, a, b); }
    void SetTokenParamFloat(uint64_t name, uint64_t a, float value) { OnSetTokenParamFloat(name, a, value); }
    void SetTokenParam3B(uint64_t name, uint64_t a, uint64_t b, uint64_t c) { OnSetTokenParam3B(name, a, b, c); }
    void SetTokenParam3C(uint64_t name, uint64_t a, uint64_t b, uint64_t c) { OnSetTokenParam3C(name, a, b, c); }
    void SetTokenParam2Float(uint64_t name, uint64_t a, uint64_t b, float value) {
        OnSetTokenParam2Float(name, a, b, value);
    }
    void SetTokenParam4(uint64_t name, const float values[4]) { OnSetTokenParam4(name, values); }
    virtual void SetUserValue(uint32_t value) { (void)value; }
    virtual void SetSourceAgent(uint32_t agentId) { (void)agentId; }
    virtual void SetSecondaryObject(uint32_t agentId) { (void)agentId; }
    // Section-relative transform; the section id's low 24 bits are the section.
    void SetTransform(const Matrix43& transform, uint32_t sectionId);
    void SetTargetPoints(const Coord3f& point, const Coord3f& direction) { OnSetTargetPoints(point, direction); }
    virtual bool PlayAnimation(uint32_t agentId, uint64_t animation, uint64_t attachPoint, uint32_t durationMs,
                               bool flag) {
        (void)agentId, (void)animation, (void)attachPoint, (void)durationMs, (void)flag;
        return false;
    }
    void Refresh() { OnRefresh(); }
    virtual void Rebind() {}
    // The guild's emblem on the effect's model (all zero: the default one).
    virtual void ApplyEmblem(const Guid& guild) { (void)guild; }
    const EffectDef* GetEffectDef() const { return m_def; }
    virtual AgentView::IAvModel* GetModel() { return nullptr; }
    virtual uint32_t GetUserValue() const { return 0; }
    virtual uint32_t GetSourceAgent() const { return 0; }
    virtual uint32_t GetSecondaryObject() const { return 0; }
    bool IsStopping() const { return m_flags & EFFECT_FLAG_STOPPING; }
    virtual void SetExtraValue(uint32_t value) { (void)value; }

    // ---- What the context calls ----
    // True when the effect is to be destroyed.
    bool FrameStep(float seconds, const Coord3f& camera);
    void Stop();
    void Stop(uint32_t param);
    void Destroy();
    void SetTrackedId(uint32_t id);
    uint32_t GetTrackedId() const { return m_trackedId; }
    // The world position of the transform; false (and the section-relative
    // position) when the section id is not a section.
    bool GetWorldPosition(Coord3f* out) const;
    // The transform in world space (section-relative when there is no
    // section service or no valid section).
    void GetWorldTransform(Matrix43* out) const;

    uint32_t GetFlags() const { return m_flags; }
    void AddFlags(uint32_t flags) { m_flags |= flags; }
    IEffectHost* GetHost() const { return m_host; }
    const Matrix43& GetTransform() const { return m_transform; }
    uint32_t GetSectionId() const { return m_sectionId; }
    CContext* GetContext() const { return m_context; }
    // The serial weak references name (never 0 once made).
    uint32_t GetSerial() const { return m_serial; }

    // ---- IEffectHostNotify ----
    void OnHostStop() final;
    void OnHostDestroyed() final;
    void OnHostEvent(AgentView::IAvModel* model) final { OnHostModelEvent(model); }

    TLink<CEffect> m_link;

protected:
    // ---- Kind hooks ----
    virtual void OnUpdate(float seconds, const Coord3f& camera) = 0;
    // True when the stopping phase is over.
    virtual bool OnUpdateStopping(float seconds, const Coord3f& camera) = 0;
    virtual void OnActivate() {}
    virtual void OnStop() {}
    virtual void OnStopParam(uint32_t param) { (void)param; }
    virtual void OnSetTokenParam3(uint64_t name, uint64_t a, uint64_t b, float value) {
        (void)name, (void)a, (void)b, (void)value;
    }
    virtual void OnSetTokenParam2(uint64_t name, uint64_t a, uint64_t b) { (void)name, (void)a, (void)b; }
    virtual void OnSetTokenParamFloat(uint64_t name, uint64_t a, float value) { (void)name, (void)a, (void)value; }
    virtual void OnSetTokenParam3B(uint64_t name, uint64_t a, uint64_t b, uint64_t c) {
        (void)name, (void)a, (void)b, (void)c;
    }
    virtual void OnSetTokenParam3C(uint64_t name, uint64_t a, uint64_t b, uint64_t c) {
        (void)name, (void)a, (void)b, (void)c;
    }
    virtual void OnSetTokenParam2Float(uint64_t name, uint64_t a, uint64_t b, float value) {
        (void)name, (void)a, (void)b, (void)value;
    }
    virtual void OnSetTokenParam4(uint64_t name, const float values[4]) { (void)name, (void)values; }
    virtual void OnTransformChanged() {}
    virtual void OnSetTargetPoints(const Coord3f& point, const Coord3f& direction) { (void)point, (void)direction; }
    virtual void OnRefresh() {}
    virtual bool OnAttach(const EffectAttach& attach, uint32_t attachFlags) {
        (void)attach, (void)attachFlags;
        return true;
    }
    virtual bool OnAttachEx(const EffectAttach& attach, uint32_t attachFlags) { return OnAttach(attach, attachFlags); }
    virtual void OnDestroy() {}
    virtual void OnDetach() = 0;
    virtual void OnHostModelEvent(AgentView::IAvModel* model) { (void)model; }
    virtual void OnSetShown(bool shown) { (void)shown; }

    // Stops through the context (listeners told first).
    void StopThroughContext(bool kill);

    CContext* m_context;
    const EffectDef* m_def;
    uint32_t m_flags = 0;
    IEffectHost* m_host = nullptr;

private:
    friend class CContext;
    uint32_t m_trackedId = 0;
    uint32_t m_serial = 0;
    Matrix43 m_transform;
    uint32_t m_sectionId = 0;
};

// A weak reference: reads null once the effect is gone.
class CEffectRef {
public:
    CEffectRef() = default;
    explicit CEffectRef(CEffect* effect);
    CEffect* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    uint32_t Serial() const { return m_serial; }

private:
    CContext* m_context = nullptr;
    uint32_t m_serial = 0;
};

// The section-transform service: maps a section's point to the world.
// Without one, section-relative is world.
using EffectSectionTransform = bool (*)(uint32_t section, Matrix43* sectionToWorld);
void EffectSetSectionTransform(EffectSectionTransform service);

// A frame's step in whole milliseconds: rounded, 0 for a negative or
// non-number step, and held at 0xFFFFFFFF for a frame of more than seven
// weeks (a long pause must not end the client).
uint32_t EffectStepMs(float seconds, float scale = 1.0f);
// a + b, held at 0xFFFFFFFF.
inline uint32_t EffectAddMs(uint32_t a, uint32_t b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

// The critically damped step toward target (smooth time T, step h seconds).
void EffectDampStep(float* current, float target, float* velocity, float smoothTime, float h);

}  // namespace EffectClient
