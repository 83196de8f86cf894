// The movement events' dispatcher slot.

#include "Vara/World/MoveEvent/MoveEventSlot.h"

void MoveEventSlotStartup() { CMovementEventSlot::Register(); }
