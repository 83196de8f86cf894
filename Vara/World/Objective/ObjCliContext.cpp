// The objective context and the objective base: references, listeners and
// the sorted list of objectives.

#include "Vara/World/Objective/ObjCliContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"

namespace ObjectiveClient {

// ---- CObjective ----

CObjective::~CObjective() = default;

void CObjective::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (!m_refCount)
        return;
    if (--m_refCount)
        return;
    NotifyDestroyed();
    MemDelete(this);
}

void CObjective::SetHidden(uint32_t hidden) {
    m_hidden = hidden;
    m_notifier.Notify(&IObjectiveNotify::OnObjectiveHiddenChanged, this, hidden);
}

void CObjective::NotifyUpdate() {
    m_notifier.Notify(&IObjectiveNotify::ObjectiveUpdate, this);
    m_eventListeners.Notify(&EventClient::IObjectiveListener::OnObjectiveChanged, GetEventView());
}

// The listeners see the whole objective while they leave.
void CObjective::NotifyDestroyed() {
    if (m_destroyNotified)
        return;
    m_destroyNotified = true;
    m_notifier.Notify(&IObjectiveNotify::OnObjectiveDestroyed, this);
    m_eventListeners.Notify(&EventClient::IObjectiveListener::OnObjectiveRemoved, GetEventView());
}

// ---- CContext ----

CContext::CContext() { m_objectives.Entries().SetChunk(32); }

CContext::~CContext() { Clear(); }

CObjective* CContext::GetObjective(uint32_t uniqueId) const {
    auto* entry = const_cast<TSortedArray<CObjective*>&>(m_objectives).Find(uniqueId);
    return entry ? entry->value : nullptr;
}

// Every listener hears of the end first; then the context lets go. An
// objective someone still holds is freed by that holder's last release.
void CContext::Clear() {
    TArray<CObjective*> gone;
    for (unsigned i = 0; i < m_objectives.Count(); ++i)
        gone.Add(m_objectives[i].value);
    m_objectives.Entries().Free();
    for (CObjective* objective : gone)
        objective->NotifyDestroyed();
    for (CObjective* objective : gone)
        objective->Release();
}

bool CContext::Insert(CObjective* objective) {
    unsigned at = 0;
    if (!objective->GetUniqueId() || m_objectives.Find(objective->GetUniqueId(), &at)) {
        MemDelete(objective);
        return false;
    }
    m_objectives.InsertAt(at, objective->GetUniqueId()).value = objective;
    objective->AddRef();
    m_notifier.Notify(&IObjectiveContextNotify::OnObjectiveAdded, objective);
    return true;
}

bool CContext::Remove(uint32_t uniqueId) {
    unsigned at = 0;
    auto* entry = m_objectives.Find(uniqueId, &at);
    if (!entry)
        return false;
    CObjective* objective = entry->value;
    m_objectives.RemoveAt(at);
    objective->Release();
    return true;
}

}  // namespace ObjectiveClient

void ObjCliContextStartup() { CObjectiveContextSlot::Register(); }
