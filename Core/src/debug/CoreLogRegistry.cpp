// The library's log-channel registry. The program names no channels; the
// registry exists for the life of the library.

#include <new>

#include "Core/Platform/Common/Sync.h"
#include "Core/include/CoreMem.h"
#include "Core/src/debug/CoreInt.h"

namespace {

constexpr unsigned CORE_LOG_NAME_BYTES = 1024;
constexpr unsigned CORE_LOG_LEVELS = 128;
constexpr unsigned CORE_LOG_NAME_SET = 8;

struct CoreLogRegistry {
    CCriticalSection lock;
    char names[CORE_LOG_NAME_BYTES];
    uint8_t levels[CORE_LOG_LEVELS];
    const char* nameSet[CORE_LOG_NAME_SET];
    unsigned nameCount;
};

CoreLogRegistry* s_logRegistry;

}  // namespace

void CoreLogRegistryCreate() {
    void* memory = CORE_ALLOC_ZERO(sizeof(CoreLogRegistry));
    // Without memory the registry stays null; CoreLogRegistryExists then reports false and the
    // destroy call does nothing.
    if (!memory)
        return;
    s_logRegistry = new (memory) CoreLogRegistry();
    // Must follow the construction: the empty parentheses there zero the whole struct, levels
    // included.
    MemSet(s_logRegistry->levels, 0xFF, sizeof(s_logRegistry->levels));
}

void CoreLogRegistryDestroy() {
    if (!s_logRegistry)
        return;
    // The object was built by placement new, so its destructor is run by hand before the raw
    // memory is freed.
    s_logRegistry->~CoreLogRegistry();
    CORE_FREE(s_logRegistry);
    s_logRegistry = nullptr;
}

bool CoreLogRegistryExists() { return s_logRegistry != nullptr; }
