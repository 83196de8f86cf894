/*
 * Turns calls from agent views, markers and characters, and the context's own notices, into
 * operations on one effect context. Views hold an effect by its serial and look it up again on
 * each call, so a late call on an ended effect does nothing; markers hold an object with a weak
 * reference. An effect attached here gets a play host of its own, found by serial, which answers
 * for its model, position and sounds. When the context reports an effect destroyed, its host is
 * set aside and deleted at a frame end or clear, once its listener list is empty. Installing must
 * come before use, and replacing the context tears the old bridge down first.
 */
#include "Vara/Effect/Cli/EfxBridge.h"

#include <bit>

#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgIAgent.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/Content/Content.h"
#include "Vara/Effect/Cli/EfxAudio.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "Vara/World/Marker/MkrEffect.h"

// A marker's effect: a weak reference to it.
struct MarkerClient::MarkerEffect {
    // Has to be checked on every use: the marker object stays until ReleaseEffect, even when the
    // effect has ended before that.
    EffectClient::CEffectRef ref;
};

namespace EffectClient {

namespace {

using AgentView::AvEffect;
using AgentView::AvEffectDef;
using AgentView::IAvModel;

// Counted after a successful creation, and kept outside the bridge so that a new install does not
// reset the totals.
EfxBridgeCounts s_bridgeCounts;

// The host an agent view's Play puts an effect on: the view's model, held
// while the effect lives. The view's own host is not kept: views stop their
// effects before they go.
class CPlayHost final : public IEffectHost {
public:
    ~CPlayHost() { DropEmitter(); }
    void AddEffectNotify(IEffectHostNotify* n) override { list.Add(n); }
    void RemoveEffectNotify(IEffectHostNotify* n) override { list.Remove(n); }
    // Gives the agent's position with no rotation. Returns false, leaving the output untouched,
    // when no agent id is set or the agent can no longer be found.
    bool GetHostTransform(Matrix43* out) override {
        if (!agentId)
            return false;
        IAgent* agent = AgentGetOuter(agentId);
        if (!agent)
            return false;
        float at[3];
        agent->GetPosition(at);
        out->SetIdentity();
        out->m[0][3] = at[0], out->m[1][3] = at[1], out->m[2][3] = at[2];
        return true;
    }
    IAvModel* GetHostModel() override { return model.Get(); }
    uint32_t GetHostAgentId() override { return agentId; }
    // The model's own emitter and script: the effect's sound plays on the
    // character.
    IEffectEmitter* GetHostEmitter() override {
        // The emitter is fetched once per model and stays owned by this host, so callers borrow
        // it. A null answer is remembered too: a model without an emitter is not asked again until
        // the model changes.
        if (m_emitterModel != model.Get()) {
            DropEmitter();
            m_emitterModel = model.Get();
            m_emitter = m_emitterModel ? EffectAudio()->GetModelEmitter(m_emitterModel) : nullptr;
        }
        return m_emitter;
    }
    // Unlike the emitter, the sound is not cached here: each call asks the audio layer again.
    // CEffectEngineAudio answers with a new wrapper holding one reference, which is the caller's
    // to release.
    AgentView::IAvAudioScript* GetHostSound() override {
        return model.Get() ? EffectAudio()->GetModelSound(model.Get()) : nullptr;
    }
    void SetModel(IAvModel* to) {
        // The emitter belongs to the old model, so it is released while that model is still held.
        // Setting the same model again keeps it.
        if (to != model.Get())
            DropEmitter();
        model.Set(to);
    }

    CEffectHostList list;
    AgentView::CAvModelRef model;
    uint32_t agentId = 0;

private:
    void DropEmitter() {
        if (m_emitter)
            m_emitter->Release();
        m_emitter = nullptr;
        // Clearing the compared model as well makes the next GetHostEmitter fetch afresh instead
        // of returning the null just stored.
        m_emitterModel = nullptr;
    }
    IEffectEmitter* m_emitter = nullptr;  // held
    IAvModel* m_emitterModel = nullptr;    // the model it is of (compared only)
};

class CBridge final : public AgentView::IAvEffects,
                      public MarkerClient::IMarkerEffects,
                      public CharClient::IEffectContext,
                      public IEffectContextNotify,
                      public IEffectFrameHook {
public:
    // Registers with the context, which must therefore outlive the bridge: the destructor calls it
    // again to unregister.
    explicit CBridge(CContext* context) : m_context(context) {
        context->AddContextNotify(this);
        context->AddFrameHook(this);
    }
    // Unregisters first so that no notice arrives while the tables are being emptied. Both live
    // and set-aside hosts are owned here; marker objects are not, and go through ReleaseEffect.
    ~CBridge() {
        m_context->RemoveContextNotify(this);
        m_context->RemoveFrameHook(this);
        for (auto& entry : m_hosts)
            MemDelete(entry.value);
        for (CPlayHost* host : m_dead)
            MemDelete(host);
    }

    // ---- IAvEffects ----
    AvEffectDef FindDef(const Guid& guid) override {
        Content::CContext* content = ContentContext();
        const EffectDef* def = content ? m_context->Defs().FindByRecord(content->FindByGuid(guid)) : nullptr;
        return def ? def->id : 0;
    }
    // A definition handle is the content id itself, handed back only if a definition exists for
    // it; 0 means none.
    AvEffectDef FindDefById(uint32_t contentId) override { return Def(contentId) ? contentId : 0; }
    uint32_t GetDefKind(AvEffectDef def) override {
        const EffectDef* d = Def(def);
        return d ? d->type : 0;
    }
    void Preload(AvEffectDef def) override {
        if (const EffectDef* d = Def(def))
            m_context->PreloadEffectDef(d);
    }
    void Unload(AvEffectDef def) override {
        if (const EffectDef* d = Def(def))
            m_context->ReleaseEffectDef(d);
    }
    // Returns the effect's serial, or 0 on failure. Only the low three create flags pass through,
    // so 0xD becomes 5. The effect has no place yet: Play, Connect or SetTransform gives it one.
    AvEffect Create(AvEffectDef def, int32_t durationMs, uint32_t createFlags, uint32_t sourceAgentId,
                    uint32_t targetAgentId, float scale, uint32_t param) override {
        (void)targetAgentId, (void)param;
        const EffectDef* d = Def(def);
        if (!d)
            return 0;
        CEffect* effect = m_context->CreateEffectForAgent(d, durationMs, createFlags & 0x7, sourceAgentId,
                                                          sourceAgentId, scale, 0);
        if (!effect)
            return 0;
        ++s_bridgeCounts.views;
        return effect->GetSerial();
    }
    void Play(AvEffect effect, AgentView::IAvEffectHost* host, IAvModel* model, IAvModel* targetModel,
              uint64_t attachPoint, uint32_t playFlags) override {
        CEffect* e = Find(effect);
        if (!e || !model)
            return;
        // The host is found first, since that may detach the effect from another one, and is given
        // its model and agent before attaching, so it can answer as soon as the effect asks.
        CPlayHost* playHost = HostFor(e);
        playHost->SetModel(model);
        playHost->agentId = host ? host->GetHostAgentId() : 0;
        EffectAttach attach{model, model, attachPoint, 0};
        if (targetModel)
            attach.source = targetModel;
        // Activation is the effect's end (its stop activates it): a model
        // effect activated here, its model not yet made, would end at once.
        e->AttachToHost(playHost, attach, playFlags & 0x7);
    }
    void PlayWithOffset(AvEffect effect, AgentView::IAvEffectHost* host, IAvModel* model, IAvModel* targetModel,
                        uint64_t attachPoint, uint64_t offsetPoint, uint32_t playFlags) override {
        (void)offsetPoint;
        Play(effect, host, model, targetModel, attachPoint, playFlags);
    }
    // An effect already stopping is left alone, so repeating Stop, or calling StopFade after it,
    // does not start the stop over.
    void Stop(AvEffect effect, uint32_t flag) override {
        if (CEffect* e = Find(effect))
            if (!e->IsStopping())
                m_context->StopEffect(e, flag != 0);
    }
    // The context takes the fade time as raw float bits, not as a converted integer: 0.5 seconds
    // is passed as 0x3F000000.
    void StopFade(AvEffect effect, float seconds) override {
        if (CEffect* e = Find(effect))
            if (!e->IsStopping())
                m_context->StopEffectWithParam(e, std::bit_cast<uint32_t>(seconds));
    }
    void LeaveHost(AvEffect effect) override {
        if (CEffect* e = Find(effect))
            e->Detach();
    }
    void SetTransform(AvEffect effect, const Matrix43& frame, uint32_t section, float scale) override {
        (void)scale;
        if (CEffect* e = Find(effect))
            e->SetTransform(frame, section);
    }
    void SetSourceAgent(AvEffect effect, uint32_t agentId) override {
        if (CEffect* e = Find(effect))
            e->SetSourceAgent(agentId);
    }
    bool IsAlive(AvEffect effect) override { return Find(effect) != nullptr; }
    // Differs from IsAlive while an effect is stopping: it can still be found, so both return
    // true. Once it is gone, only this one does.
    bool IsFinished(AvEffect effect) override {
        CEffect* e = Find(effect);
        return !e || e->IsStopping();
    }
    AvEffectDef GetDef(AvEffect effect) override {
        CEffect* e = Find(effect);
        return e ? e->GetEffectDef()->id : 0;
    }
    void Refresh(AvEffect effect) override {
        if (CEffect* e = Find(effect))
            e->Refresh();
    }
    IAvModel* GetModel(AvEffect effect) override {
        CEffect* e = Find(effect);
        return e ? e->GetModel() : nullptr;
    }
    void Connect(AvEffect effect, IAvModel* from, IAvModel* to, uint64_t token) override {
        CEffect* e = Find(effect);
        if (!e || !from || !to)
            return;
        // The effect sits on the second model with the first as its source. No agent id is set
        // here, so a newly made host reports no transform and the effect has to work from the
        // models.
        CPlayHost* playHost = HostFor(e);
        playHost->SetModel(to);
        e->AttachToHostEx(playHost, {to, from, 0, token}, 0);
    }

    // ---- IMarkerEffects ----
    void AddNotify(MarkerClient::IMarkerEffectNotify* notify) override { m_markerNotify.Add(notify); }
    // Removes one entry per call, so a listener added twice must be removed twice.
    void RemoveNotify(MarkerClient::IMarkerEffectNotify* notify) override {
        for (unsigned i = 0; i < m_markerNotify.Count(); ++i)
            if (m_markerNotify[i] == notify) {
                m_markerNotify.RemoveAt(i);
                return;
            }
    }
    MarkerClient::MarkerEffect* CreateEffect(const void* record, uint32_t visibility, uint32_t agentId,
                                             float scale) override {
        const EffectDef* def = m_context->Defs().FindByRecord(record);
        if (!def)
            return nullptr;
        const uint32_t flags = visibility == MarkerClient::MARKER_EFFECT_VISIBLE_OWN ? uint32_t{EFFECT_CREATE_OWN} : 0u;
        CEffect* effect = m_context->CreateEffectForAgent(def, -1, flags, agentId, agentId, scale, 0);
        if (!effect)
            return nullptr;
        ++s_bridgeCounts.markers;
        auto* marker = MemNew<MarkerClient::MarkerEffect>(MemCategoryGetEffects());
        marker->ref = CEffectRef(effect);
        // Filed by serial so that OnEffectDestroyed, which is given just the effect, can find the
        // marker object to report.
        m_markers.Add(effect->GetSerial(), marker);
        return marker;
    }
    void ReleaseEffect(MarkerClient::MarkerEffect* marker) override {
        if (!marker)
            return;
        if (CEffect* e = marker->ref.Get()) {
            // Removed before the stop: if stopping destroys the effect at once, OnEffectDestroyed
            // finds no entry and does not report a marker that is about to be deleted. If the
            // effect ended earlier, that entry is already gone.
            m_markers.Remove(e->GetSerial());
            if (!e->IsStopping())
                m_context->StopEffect(e, false);
        }
        MemDelete(marker);
    }
    void PlaceEffect(MarkerClient::MarkerEffect* marker, const MarkerClient::MarkerPoint& at,
                     uint32_t platformId) override;
    void AttachToAgentView(MarkerClient::MarkerEffect* marker, uint32_t agentId) override {
        CEffect* e = marker ? marker->ref.Get() : nullptr;
        if (!e || !agentId)
            return;
        // No model is set, so on a new host the effect follows the agent through GetHostTransform,
        // which reads the agent's current position.
        CPlayHost* playHost = HostFor(e);
        playHost->agentId = agentId;
        e->AttachToHost(playHost, {}, 0);
    }

    // ---- IEffectContext (agent events) ----
    void OnAgentEffect(CAgent* agent, uint32_t id) override { AgentEvent(agent, id); }
    void OnPlacedEffect(CAgent* agent, uint32_t id, const CharClient::CharAgentPlacement& placement) override {
        (void)placement;
        AgentEvent(agent, id);
    }

    // ---- IEffectContextNotify ----
    // An effect between two agents: on the second agent's shown model (its
    // place without one), made for the first as its source; a beam reaches
    // the first agent's model.
    void OnAgentsEffect(uint32_t firstAgentId, const EffectDef* def, uint32_t secondAgentId,
                        const uint32_t*) override {
        if (!def || !secondAgentId)
            return;
        // Without a first agent the second stands in as source: first 0 and second 12 gives 12 for
        // both.
        CEffect* effect = m_context->CreateEffectForAgent(def, 0, 0, secondAgentId, firstAgentId ? firstAgentId
                                                                                                   : secondAgentId,
                                                          1.0f, 0);
        if (!effect)
            return;
        ++s_bridgeCounts.betweenAgents;
        IAvModel* on = ShownModelOf(secondAgentId);
        if (!on) {
            if (IAgent* outer = AgentGetOuter(secondAgentId))
                PlaceAtAgent(effect, outer);
            return;
        }
        // Only a flux effect takes the first agent's model as source. Other types, or a first
        // agent with no shown model, use the second agent's model at both ends.
        IAvModel* from = firstAgentId && def->type == EFFECT_DEF_TYPE_FLUX ? ShownModelOf(firstAgentId) : nullptr;
        CPlayHost* host = HostFor(effect);
        host->agentId = secondAgentId;
        host->SetModel(on);
        effect->AttachToHost(host, {on, from ? from : on, 0, 0}, 0);
    }
    void OnEffectDestroyed(CEffect* effect) override {
        const uint32_t serial = effect->GetSerial();
        if (CPlayHost** host = m_hosts.Get(serial)) {
            // Set aside rather than deleted, because listeners may still be on the host's list at
            // this point; Purge deletes it later.
            m_dead.Add(*host);
            m_hosts.Remove(serial);
        }
        if (MarkerClient::MarkerEffect** marker = m_markers.Get(serial)) {
            // The pointer is copied out before the removal, which ends the life of the table entry
            // it was read from.
            MarkerClient::MarkerEffect* gone = *marker;
            m_markers.Remove(serial);
            // A listener may remove itself or others during the call, so the walk goes backwards
            // and checks the count again. With three listeners, if the last removes two, index 1
            // is skipped and index 0 is still called.
            for (unsigned i = m_markerNotify.Count(); i-- > 0;)
                if (i < m_markerNotify.Count())
                    m_markerNotify[i]->OnEffectDestroyed(gone);
        }
    }

    // ---- IEffectFrameHook ----
    void OnFrameEnd(float) override { Purge(); }
    void OnClear() override { Purge(); }

private:
    const EffectDef* Def(AvEffectDef id) { return id ? m_context->Defs().FindById(id) : nullptr; }
    CEffect* Find(AvEffect effect) const { return effect ? m_context->FindEffect(effect) : nullptr; }
    // The effect's play host; an effect on a host of another kind leaves it first.
    CPlayHost* HostFor(CEffect* effect) {
        // Reused only while the effect is really on it; an entry alone does not prove that, since
        // LeaveHost detaches without touching the table.
        if (CPlayHost** host = m_hosts.Get(effect->GetSerial()))
            if (effect->GetHost() == *host)
                return *host;
        if (effect->GetHost())
            effect->Detach();
        // An entry still here is a host the effect has left. It is retired before the new one is
        // added, keeping one current host per serial.
        if (CPlayHost** stale = m_hosts.Get(effect->GetSerial())) {
            m_dead.Add(*stale);
            m_hosts.Remove(effect->GetSerial());
        }
        CPlayHost* host = MemNew<CPlayHost>(MemCategoryGetEffects());
        m_hosts.Add(effect->GetSerial(), host);
        return host;
    }
    // Hosts whose effect went: deleted once nothing listens to them.
    void Purge() {
        // Backwards, so that removing an entry does not shift those still to be checked. Hosts
        // with listeners wait for a later pass.
        for (unsigned i = m_dead.Count(); i-- > 0;)
            if (!m_dead[i]->list.Count()) {
                MemDelete(m_dead[i]);
                m_dead.RemoveAt(i);
            }
    }
    static IAvModel* ShownModelOf(uint32_t agentId) {
        AgentView::CAvCharacter* view = AgentView::AvCharacterFromAgent(AgentGetOuter(agentId));
        return view ? view->GetModelComponent().GetShownModel() : nullptr;
    }
    // Places the effect once where the agent stands and does not attach it, so it stays there when
    // the agent moves on.
    void AgentEvent(CAgent* agent, uint32_t id) {
        const EffectDef* def = Def(id);
        if (!def || !agent)
            return;
        const uint32_t agentId = agent->GetAgentId();
        CEffect* effect = m_context->CreateEffectForAgent(def, 0, 0, agentId, agentId, 1.0f, 0);
        if (!effect)
            return;
        ++s_bridgeCounts.agentEvents;
        if (IAgent* outer = AgentGetOuter(agentId))
            PlaceAtAgent(effect, outer);
    }
    // Passes the agent's section along with its position, which GetHostTransform cannot do as it
    // returns only a matrix.
    static void PlaceAtAgent(CEffect* effect, IAgent* outer) {
        SectionPoint at;
        outer->GetSectionPoint(&at);
        Matrix43 m;
        m.SetIdentity();
        m.m[0][3] = at.x, m.m[1][3] = at.y, m.m[2][3] = at.z;
        effect->SetTransform(m, at.section);
    }

    CContext* m_context;
    // Current hosts by effect serial, owned here. An effect that was only placed by transform has
    // no entry.
    TDictionary<uint32_t, CPlayHost*> m_hosts;
    TArray<CPlayHost*> m_dead;
    TDictionary<uint32_t, MarkerClient::MarkerEffect*> m_markers;
    TArray<MarkerClient::IMarkerEffectNotify*> m_markerNotify;
};

void CBridge::PlaceEffect(MarkerClient::MarkerEffect* marker, const MarkerClient::MarkerPoint& at,
                          uint32_t platformId) {
    CEffect* e = marker ? marker->ref.Get() : nullptr;
    if (!e)
        return;
    Matrix43 m;
    m.SetIdentity();
    m.m[0][3] = at.x, m.m[1][3] = at.y, m.m[2][3] = at.z;
    // Platform ids from the mask value upwards do not fit a section and are placed in section 0.
    e->SetTransform(m, platformId < EFFECT_SECTION_MASK ? platformId : 0);
}

CBridge* s_bridge = nullptr;

}  // namespace

void EfxBridgeInstall(CContext* context) {
    // The three users are cut off before the bridge is deleted, so none is left with a dangling
    // pointer. The old context must still exist here, as the destructor unregisters from it.
    if (s_bridge) {
        AgentView::AvSetEffects(nullptr);
        MarkerClient::SetEffects(nullptr);
        CharClient::CharCliSetEffectContext(nullptr);
        MemDelete(s_bridge);
        s_bridge = nullptr;
    }
    if (!context)
        return;
    // Handed out only once fully built and registered, so the first call from any of the three
    // already finds a working bridge.
    s_bridge = MemNew<CBridge>(MemCategoryGetEffects(), context);
    AgentView::AvSetEffects(s_bridge);
    MarkerClient::SetEffects(s_bridge);
    CharClient::CharCliSetEffectContext(s_bridge);
}

const EfxBridgeCounts& EfxBridgeCountsGet() { return s_bridgeCounts; }

}  // namespace EffectClient
