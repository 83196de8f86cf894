#pragma once
// Inside the preference module: the chunk registry.

#include <cstdint>

#include "Vara/Pref/Pref.h"

struct PrefRegistration {
    uint32_t chunkId;
    uint32_t versionCount;
    const PrefVersion* versions;
};

// The registrations of a location, in registration order.
const PrefRegistration* PrefGetRegistrations(EPrefLocation location, unsigned* count);
// After this, a registration is an assertion failure.
void PrefCloseRegistration();
bool PrefIsRegistrationClosed();
// Makes every chunk registration of the client's table.
void PrefRegisterClientChunks();
// Empties the registry and opens it again; the program never calls it, its
// tests start from an empty registry.
void PrefResetRegistry();
// A fresh context over a fresh registry of the client's chunks, without
// services or local archive; for the module's tests.
void PrefReset();
