#pragma once
// The movement events' dispatcher of a client context thread: the advanced
// movement proxies look up and copy the event records of their movement
// modifiers through it. One per thread, in property slot 36, made by the
// property context (the slot is empty until then).
//
//   CEventDispatcher* events = MovementEventDispatcherGet()->GetDispatcher();

#include "Services/EventDispatcher/EventDispatcher.h"
#include "Vara/World/Frame/WldContext.h"

class CMovementEventDispatcher {
public:
    CEventDispatcher* GetDispatcher() { return &m_dispatcher; }

private:
    CEventDispatcher m_dispatcher;
};

constexpr unsigned PROP_SLOT_MOVEMENT_EVENTS = 36;
using CMovementEventSlot = TWorldContextSlot<CMovementEventDispatcher, PROP_SLOT_MOVEMENT_EVENTS>;
// The calling thread's; null before its property context made one.
inline CMovementEventDispatcher* MovementEventDispatcherGet() { return CMovementEventSlot::Get(); }

void MoveEventSlotStartup();
