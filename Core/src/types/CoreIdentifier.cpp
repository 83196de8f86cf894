// The library's identifier registry: interned names in one list. The program
// interns none; the registry exists for the life of the library.

#include <new>

#include "Core/Platform/Common/Sync.h"
#include "Core/include/CoreMem.h"
#include "Core/src/debug/CoreInt.h"

namespace {

struct CoreIdentifierEntry {
    CoreIdentifierEntry* next;
};

struct CoreIdentifierRegistry {
    CCriticalSection lock;
    CoreIdentifierEntry* head;
};

CoreIdentifierRegistry* s_identifiers;

}  // namespace

void CoreIdentifierRegistryCreate() {
    void* memory = CORE_ALLOC_ZERO(sizeof(CoreIdentifierRegistry));
    if (memory)
        s_identifiers = new (memory) CoreIdentifierRegistry();
}

void CoreIdentifierRegistryDestroy() {
    if (!s_identifiers)
        return;
    while (CoreIdentifierEntry* entry = s_identifiers->head) {
        s_identifiers->head = entry->next;
        CORE_FREE(entry);
    }
    s_identifiers->~CoreIdentifierRegistry();
    CORE_FREE(s_identifiers);
    s_identifiers = nullptr;
}

bool CoreIdentifierRegistryExists() { return s_identifiers != nullptr; }
