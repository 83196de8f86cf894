/*
 * Keeps one fixed row of chunk registrations per location and checks pack images against it.
 * PrefRegisterChunks appends to a row until PrefCloseRegistration or sealed start-up closes the
 * registry. Lookups scan the same rows, and PrefValidatePack hands the location's row to the
 * pack-file service.
 */
#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Startup.h"
#include "Vara/Pref/PrInt.h"

namespace {

struct PrefRegistry {
    PrefRegistration entries[PREF_LOCATIONS][PREF_CHUNKS_MAX];
    unsigned counts[PREF_LOCATIONS];
    bool closed;
};

// Constant initialization makes the registry usable before dynamic initialization begins, so
// registrations made by static initializers find it ready in whatever order they run.
constinit PrefRegistry s_registry = {};

}  // namespace

void PrefRegisterChunks(EPrefLocation location, uint32_t chunkId, const PrefVersion* versions,
                        uint32_t versionCount) {
    ASSERT(location < PREF_LOCATIONS);
    ASSERT(versions && versionCount);
    ASSERTFMT(!PrefIsRegistrationClosed(), "Must add chunks at static initialization time using AUTO_INIT_FUNC()");
    ASSERTFMT(!PrefFindRegistration(location, chunkId), "Duplicate chunkId detected, chunkIds must be unique.");
    ASSERT(s_registry.counts[location] < PREF_CHUNKS_MAX);
    // Tested apart from the asserts, because an index past either bound would write outside the
    // table; such a registration is dropped.
    if (location >= PREF_LOCATIONS || s_registry.counts[location] >= PREF_CHUNKS_MAX)
        return;
    s_registry.entries[location][s_registry.counts[location]++] = {chunkId, versionCount, versions};
}

// The location must be below PREF_LOCATIONS. The first *count entries of the row are the filled
// ones.
const PrefRegistration* PrefGetRegistrations(EPrefLocation location, unsigned* count) {
    *count = s_registry.counts[location];
    return s_registry.entries[location];
}

const PrefRegistration* PrefFindRegistration(EPrefLocation location, uint32_t code) {
    if (location >= PREF_LOCATIONS)
        return nullptr;
    for (unsigned i = 0; i < s_registry.counts[location]; ++i) {
        if (s_registry.entries[location][i].code == code)
            return &s_registry.entries[location][i];
    }
    return nullptr;
}

void PrefCloseRegistration() { s_registry.closed = true; }

bool PrefIsRegistrationClosed() { return s_registry.closed || StartupIsSealed(); }

// Clears the closed flag too, but a sealed start-up still counts as closed.
void PrefResetRegistry() { s_registry = {}; }

// PrefValidatePack casts the status straight to PrefPackError, so these numbers must stay equal.
static_assert(PREF_PACK_ERROR_NEWER_VERSION == int{PACK_VALIDATE_NEWER_VERSION} &&
              PREF_PACK_ERROR_UNKNOWN_CHUNK == int{PACK_VALIDATE_UNKNOWN_CHUNK} &&
              PREF_PACK_ERROR_BAD_DESCRIPTOR == int{PACK_VALIDATE_BAD_DESCRIPTOR} &&
              PREF_PACK_ERROR_BAD_DATA == int{PACK_VALIDATE_BAD_DATA} &&
              PREF_PACK_ERROR_BAD_HEADER == int{PACK_VALIDATE_BAD_HEADER});

PrefPackError PrefValidatePack(EPrefLocation location, uint32_t bytes, const void* data) {
    if (PackFileGetType(bytes, data) != PrefLocationFileType(location))
        return PREF_PACK_ERROR_BAD_HEADER;
    const PackValidateStatus status =
        PackFileValidateImage(bytes, data, s_registry.entries[location], s_registry.counts[location]);
    return static_cast<PrefPackError>(status);
}
