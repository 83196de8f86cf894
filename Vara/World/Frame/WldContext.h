#pragma once
// The frame of the world contexts. Each world context is one object per
// client context thread, kept in a property slot of its own: the module's
// start-up registers the slot's creator and destroyer, and every operation
// finds the calling thread's object through the slot. Its listeners live in
// a listener list that keeps registration order, lets a listener leave (or
// others join) while it is being told something, and reports a leak when the
// context goes with listeners still in it.
//
//   using CSectorSlot = TWorldContextSlot<SectorClient::CContext, PROP_SLOT_SECTOR_CLIENT>;
//   CSectorSlot::Register();          // in the module's start-up
//   CSectorSlot::Get()->IsRevealed(12);
//
// Everything here runs on the client context thread and takes no locks.

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/TagList/TagList.h"

// The memory category every world context charges.
inline int WldMemCategory() { return MemCategoryGetVara(); }

template <class T, unsigned SLOT>
class TWorldContextSlot {
    static_assert(SLOT < PROP_SLOTS, "a property slot number");

public:
    // The calling thread's context: its own property context's, else the
    // default context's (null when the slot was never registered).
    static T* Get() { return static_cast<T*>(PropContextGetSafe()->slots[SLOT]); }
    // During start-up only, once per slot.
    static void Register() {
        PropRegisterCreator(SLOT, &Create);
        PropRegisterDestroyer(SLOT, &Destroy);
    }

private:
    static void* Create() { return MemNew<T>(WldMemCategory()); }
    // The slot is emptied first: what other contexts' destructors ask of
    // this one afterwards finds none rather than a freed object.
    static void Destroy(void* object) {
        PropSet(SLOT, nullptr);
        MemDelete(static_cast<T*>(object));
    }
};

// A context's listeners. Adding a null listener or one already there, and
// removing a null listener or one not there, are the caller's mistakes
// (assertions, with the texts the contexts have always reported); the list
// stays as it was.
template <class I>
class TWorldListeners {
public:
    void Add(I* notify) {
        ASSERTMSG(notify, "notify");
        ASSERTMSG(!m_notifier.IsRegistered(notify), "!m_notifier.IsRegistered(notify)");
        if (notify && !m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void Remove(I* notify) {
        ASSERTMSG(notify, "notify");
        ASSERTMSG(m_notifier.IsRegistered(notify), "m_notifier.IsRegistered(notify)");
        m_notifier.Remove(notify);
    }
    bool IsRegistered(const I* notify) const { return m_notifier.IsRegistered(notify); }
    bool IsEmpty() const { return m_notifier.IsEmpty(); }

    // Calls the operation on every listener in registration order.
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_notifier.Notify(method, args...);
    }

private:
    // Its destruction reports listeners left behind ("TagList Leak: %s").
    TTagList<I> m_notifier;
};
