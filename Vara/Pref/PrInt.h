#pragma once
// Inside the preference module: the chunk registry.

#include <cstdint>

#include "Vara/Pref/Pref.h"

// A registration is the chunk's version table as the pack layer takes it:
// {code, versionCount, versions}.
using PrefRegistration = PackFilter;

// The registrations of a location, in registration order.
const PrefRegistration* PrefGetRegistrations(EPrefLocation location, unsigned* count);
// The registration of a chunk at a location, or null.
const PrefRegistration* PrefFindRegistration(EPrefLocation location, uint32_t code);
// After this, a registration is an assertion failure.
void PrefCloseRegistration();
bool PrefIsRegistrationClosed();
// Makes every chunk registration of the client's table.
void PrefRegisterClientChunks();
// Whether a chunk stored at the version can reach the current one with its
// values: every step out of a version whose layout only its owner knows
// (an opaque record of the declared size) needs the owner's upgrade.
bool PrefCanUpgrade(const PrefRegistration& registration, unsigned version);
// Empties the registry and opens it again; the program never calls it, its
// tests start from an empty registry.
void PrefResetRegistry();
// A fresh context over a fresh registry of the client's chunks, without
// services or local archive; for the module's tests.
void PrefReset();
