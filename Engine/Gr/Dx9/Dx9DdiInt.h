#pragma once
// Between the parts of the driver interface.

#include <cstdint>

class IDx9;

struct DdiAccess {
    // The open's and the close's share of the interface object: its ring,
    // its query slots and the render thread (or the main thread's id in its
    // place).
    static IDx9* Create(bool renderThread);
    static void Destroy(IDx9* ddi);
    static int32_t AppendQuerySlot(IDx9* ddi);
    // Releases the query objects, keeping the slots (a reset).
    static void ReleaseQueryObjects(IDx9* ddi);
    // Releases every query from the last slot to the first, and the slots.
    static void ReleaseAllQueries(IDx9* ddi);
    static void FreeQuerySlots(IDx9* ddi);
};
