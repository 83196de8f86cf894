#pragma once
// The gadget context: the client object of every gadget agent (type 10)
// and attack-target agent (type 11), by agent id. Its factories register
// with the agent layer when it is made; the agent layer hands each new
// agent's creation data (an agent behaviour record) to them. The gadgets
// whose barrier is above zero sit in the advance list, which the view's
// frame steps.
//
//   GadgetClient::CContext* gadgets = GadgetClientContext();
//   if (GadgetClient::CGadget* gadget = gadgets->GetGadget(agentId))
//       alive = gadget->IsAlive();
//
// Gadgets and attack targets are kept in hash tables by agent id: agent ids
// come from the server and one id near 2^32 must not cost an array of that
// size. One context per client context thread (property slot 37).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/World/Gadget/GdCliGadget.h"

namespace GadgetClient {

class IContextNotify {
public:
    virtual void OnAttackTargetChanged(CAttackTarget* target) { (void)target; }
    virtual void OnAttackTargetAdded(CAttackTarget* target) { (void)target; }
    // Still valid during the call.
    virtual void OnAttackTargetRemoved(CAttackTarget* target) { (void)target; }
    virtual void OnGadgetAgentEvent3(CGadget* gadget) { (void)gadget; }
    virtual void OnGadgetAgentEvent6(CGadget* gadget) { (void)gadget; }
    virtual void OnGadgetAdded(CGadget* gadget) { (void)gadget; }
    // Still valid (and found) during the call.
    virtual void OnGadgetRemoved(CGadget* gadget) { (void)gadget; }

protected:
    ~IContextNotify() = default;
};

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Steps the barrier of every gadget in the advance list.
    void Advance();
    // The gadgets in ascending agent id from the cursor (start at 0); null
    // (cursor unchanged) past the last.
    CGadget* GetNextGadget(uint32_t* cursor) const;
    CGadget* GetGadget(uint32_t agentId) const;
    // Null unless the agent is a gadget agent with a client object.
    CGadget* GetGadgetOfAgent(const CAgent* agent) const;
    // A gadget agent's gadget, or the gadget that owns an attack target
    // agent; null for any other agent.
    CGadget* GetGadgetOrOwnerOfAgent(const CAgent* agent) const;
    CAttackTarget* GetAttackTarget(uint32_t agentId) const;
    unsigned GetGadgetCount() const { return m_gadgets.Count(); }
    unsigned GetAdvanceCount() const { return m_advance.Count(); }
    // Destroys every gadget and attack target (the world was left).
    void DestroyAll();

    void RegisterNotify(IContextNotify* notify) {
        if (!m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void UnregisterNotify(IContextNotify* notify) { m_notifier.Remove(notify); }

    void LinkAdvance(CGadget* gadget);
    void UnlinkAdvance(CGadget* gadget);
    void NotifyAttackTargetChanged(CAttackTarget* t) { m_notifier.Notify(&IContextNotify::OnAttackTargetChanged, t); }
    void NotifyAttackTargetAdded(CAttackTarget* t) { m_notifier.Notify(&IContextNotify::OnAttackTargetAdded, t); }
    void NotifyGadgetAgentEvent3(CGadget* g) { m_notifier.Notify(&IContextNotify::OnGadgetAgentEvent3, g); }
    void NotifyGadgetAgentEvent6(CGadget* g) { m_notifier.Notify(&IContextNotify::OnGadgetAgentEvent6, g); }
    void NotifyGadgetAdded(CGadget* g) { m_notifier.Notify(&IContextNotify::OnGadgetAdded, g); }
    // The agent let go of the object: listeners told, then it is freed.
    void RemoveGadget(CGadget* gadget);
    void RemoveAttackTarget(CAttackTarget* target);

    // The factories' work: null (logged) for another category, a record of
    // the wrong size or (attack targets) an owner that is no combat gadget.
    IAgentNotify* MakeGadget(CAgent* agent, const void* createData);
    IAgentNotify* MakeAttackTarget(CAgent* agent, const void* createData);

private:
    using IdKey = CharClient::InvIdKey;
    TDictionary<uint32_t, CGadget*, IdKey> m_gadgets;
    TDictionary<uint32_t, CAttackTarget*, IdKey> m_targets;
    TArray<CGadget*> m_advance;
    TWorldListeners<IContextNotify> m_notifier;
    class CFactory final : public IAgentFactory {
    public:
        CFactory(CContext* owner, bool targets) : m_owner(owner), m_targets(targets) {}
        IAgentNotify* Create(CAgent* agent, const void* createData) override {
            return m_targets ? m_owner->MakeAttackTarget(agent, createData) : m_owner->MakeGadget(agent, createData);
        }

    private:
        CContext* m_owner;
        bool m_targets;
    };
    CFactory m_gadgetFactory{this, false};
    CFactory m_targetFactory{this, true};
};

CContext* GadgetClientContext();

}  // namespace GadgetClient

constexpr unsigned PROP_SLOT_GADGET_CLIENT = 37;

// Registers the context's slot (WldContextsStartup calls it).
void GdCliContextStartup();
