#pragma once
// What every portal object shares (channels, groups, leaders, leaderboards,
// users, the gem vault): weak references that the object clears when it
// dies, its watch counters and the queueing of watch changes.
//
// A weak reference is a link in its target's chain; the target keeps the
// chain's head and clears the whole chain when it is destroyed, so every
// holder then reads null. Links are not copyable (they are linked by address).
// Everything here lives on the client context thread.

#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

#include <cstring>

class IPortalObject;

class CRefLink {
public:
    CRefLink() = default;
    ~CRefLink() { Unlink(); }
    CRefLink(const CRefLink&) = delete;
    CRefLink& operator=(const CRefLink&) = delete;

    // Called on the head: empties every link of the chain.
    void ClearChain() {
        ASSERTMSG(!m_prev, "!m_prev");
        for (CRefLink* link = this; link;) {
            CRefLink* next = link->m_next;
            link->m_target = nullptr;
            link->m_prev = nullptr;
            link->m_next = nullptr;
            link = next;
        }
    }

protected:
    void Link(IPortalObject* target);
    void Unlink();
    IPortalObject* m_target = nullptr;

private:
    CRefLink* m_next = nullptr;
    CRefLink* m_prev = nullptr;
};

enum EPortalObjectType : uint32_t {
    PORTAL_OBJECT_TYPE_CHANNEL = 0,
    PORTAL_OBJECT_TYPE_GROUP = 1,
    PORTAL_OBJECT_TYPE_LEADER = 2,
    PORTAL_OBJECT_TYPE_LEADERBOARD = 3,
    PORTAL_OBJECT_TYPE_USER = 4,
    PORTAL_OBJECT_TYPE_GEM_VAULT = 5,
    PORTAL_OBJECT_TYPES = 6,
};

// What a watch request names: the user or group id, the channel name, the
// leader's type and key, the gem vault's key.
// One event list a group watch asks for: the list value and the mask of its
// events (bit n for event n, n below 32).
struct PlEventListWatch {
    uint32_t value;
    uint32_t eventMask;
};

struct PlWatchKey {
    Guid id = {};
    const char16_t* name = nullptr;
    uint32_t type = 0;
    // Groups: the event lists the watch asks for (valid until the object changes).
    const PlEventListWatch* eventLists = nullptr;
    unsigned eventListCount = 0;
};

class IPortalObject {
public:
    virtual CRefLink* GetRefLinkHead() = 0;
    virtual void SetRefLinkHead(CRefLink* head) = 0;
    void ClearRefLinks() {
        if (CRefLink* head = GetRefLinkHead()) {
            head->ClearChain();
            SetRefLinkHead(nullptr);
        }
    }
    virtual ~IPortalObject() = default;
    // The watch set changed: queue the object with the transaction manager.
    virtual void SetPendingWatch() = 0;
    // The transaction manager took the change.
    virtual void ClearPendingWatch() = 0;
    virtual EPortalObjectType GetPortalObjectType() const = 0;
    // The mask of watch bits whose counter is not zero.
    virtual uint32_t GetWatchFlags() const = 0;
    // The transaction manager's order of service (11 first, 0 last); the
    // model computes it from the client's relation to the object.
    virtual uint32_t GetWatchClass() const = 0;
    virtual void GetWatchKey(PlWatchKey* out) const = 0;

private:
    friend class CRefLink;
};

template <class T>
class TWeakRef : public CRefLink {
public:
    TWeakRef() = default;
    explicit TWeakRef(T* target) { Set(target); }
    // Links at the head of the new target's chain (unlinking from the old one).
    void Set(T* target) {
        Unlink();
        if (target)
            Link(target);
    }
    void Clear() { Unlink(); }
    T* Get() const { return static_cast<T*>(m_target); }
    bool IsValid() const { return m_target != nullptr; }
    T* operator->() const { return Get(); }
};

inline void CRefLink::Link(IPortalObject* target) {
    m_target = target;
    m_prev = nullptr;
    m_next = target->GetRefLinkHead();
    if (m_next)
        m_next->m_prev = this;
    target->SetRefLinkHead(this);
}

inline void CRefLink::Unlink() {
    if (!m_target)
        return;
    if (m_prev)
        m_prev->m_next = m_next;
    else
        m_target->SetRefLinkHead(m_next);
    if (m_next)
        m_next->m_prev = m_prev;
    m_target = nullptr;
    m_prev = nullptr;
    m_next = nullptr;
}
