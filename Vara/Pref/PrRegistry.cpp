#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Startup.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/PrPack.h"

namespace {

struct PrefRegistry {
    PrefRegistration entries[PREF_LOCATIONS][PREF_CHUNKS_MAX];
    unsigned counts[PREF_LOCATIONS];
    bool closed;
};

constinit PrefRegistry s_registry = {};

const PrefRegistration* PrefFindRegistration(EPrefLocation location, uint32_t chunkId) {
    for (unsigned i = 0; i < s_registry.counts[location]; ++i) {
        if (s_registry.entries[location][i].chunkId == chunkId)
            return &s_registry.entries[location][i];
    }
    return nullptr;
}

}  // namespace

void PrefRegisterChunks(EPrefLocation location, uint32_t chunkId, const PrefVersion* versions,
                        uint32_t versionCount) {
    ASSERT(location < PREF_LOCATIONS);
    ASSERT(versions && versionCount);
    ASSERTFMT(!PrefIsRegistrationClosed(), "Must add chunks at static initialization time using AUTO_INIT_FUNC()");
    ASSERTFMT(!PrefFindRegistration(location, chunkId), "Duplicate chunkId detected, chunkIds must be unique.");
    ASSERT(s_registry.counts[location] < PREF_CHUNKS_MAX);
    if (location >= PREF_LOCATIONS || s_registry.counts[location] >= PREF_CHUNKS_MAX)
        return;
    s_registry.entries[location][s_registry.counts[location]++] = {chunkId, versionCount, versions};
}

const PrefRegistration* PrefGetRegistrations(EPrefLocation location, unsigned* count) {
    *count = s_registry.counts[location];
    return s_registry.entries[location];
}

void PrefCloseRegistration() { s_registry.closed = true; }

bool PrefIsRegistrationClosed() { return s_registry.closed || StartupIsSealed(); }

void PrefResetRegistry() { s_registry = {}; }

PrefPackError PrefValidatePack(EPrefLocation location, const CPrefPack* pack) {
    if (!pack || pack->GetType() != PrefLocationFileType(location))
        return PREF_PACK_ERROR_BAD_HEADER;
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    for (const uint32_t id : ids) {
        const PrefRegistration* registration = PrefFindRegistration(location, id);
        if (!registration)
            return PREF_PACK_ERROR_UNKNOWN_CHUNK;
        const int version = pack->GetChunkVersion(id);
        if (version < 0 || static_cast<uint32_t>(version) >= registration->versionCount)
            return PREF_PACK_ERROR_NEWER_VERSION;
        const PrefRecord* record = registration->versions[version].record;
        uint32_t bytes = 0;
        // Chunks with pointer fields are the pack layer's to check.
        if (record && pack->GetChunk(id, static_cast<unsigned>(version), &bytes) && bytes < record->bytes)
            return PREF_PACK_ERROR_BAD_DATA;
    }
    return PREF_PACK_ERROR_NONE;
}
