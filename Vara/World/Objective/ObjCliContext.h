#pragma once
// The objective context: every objective the game server currently shows
// the player, by its unique id (messages 828-879, ObjCliMsg.h). World
// events, task steps, the tracker and the PvP and WvW panels look their
// objectives up here and follow them through each objective's listeners.
// One context per client context thread, in property slot 54
// (ObjectiveClientContext); nothing here takes locks.
//
// The context holds one reference to each objective it lists. Removing an
// objective, or clearing the context, tells the objective's listeners and
// lets go of that reference; an objective a panel still holds lives on,
// unlisted, until the panel's last release.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Objective/ObjCliObjective.h"

namespace ObjectiveClient {

// Told of each objective the context lists; a listener that wants to
// follow the objective registers on it there.
class IObjectiveContextNotify {
public:
    virtual void OnObjectiveAdded(CObjective* objective) = 0;

protected:
    ~IObjectiveContextNotify() = default;
};

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Null for an id never created (or removed).
    CObjective* GetObjective(uint32_t uniqueId) const;
    // The game state was cleared (the map or the game was left).
    void Reset() { Clear(); }
    // Tells every objective's listeners that it goes and lets go of it.
    void Clear();
    unsigned GetObjectiveCount() const { return m_objectives.Count(); }
    // In ascending id.
    CObjective* GetObjectiveAt(unsigned index) const {
        return index < m_objectives.Count() ? m_objectives[index].value : nullptr;
    }

    // ---- What the messages change ----
    // Lists a new objective and takes its first reference; false (the
    // objective freed) when its id is 0 or listed already.
    bool Insert(CObjective* objective);
    // Unlists the objective and lets go of the context's reference; false
    // for an id not listed.
    bool Remove(uint32_t uniqueId);

    void RegisterNotify(IObjectiveContextNotify* notify) { m_notifier.Add(notify); }
    void UnregisterNotify(IObjectiveContextNotify* notify) { m_notifier.Remove(notify); }

private:
    TSortedArray<CObjective*> m_objectives;
    TWorldListeners<IObjectiveContextNotify> m_notifier;
};

}  // namespace ObjectiveClient

constexpr unsigned PROP_SLOT_OBJECTIVE_CLIENT = 54;
using CObjectiveContextSlot = TWorldContextSlot<ObjectiveClient::CContext, PROP_SLOT_OBJECTIVE_CLIENT>;

inline ObjectiveClient::CContext* ObjectiveClientContext() { return CObjectiveContextSlot::Get(); }
// Registers the context's property slot (WldContextsStartup calls it).
void ObjCliContextStartup();
