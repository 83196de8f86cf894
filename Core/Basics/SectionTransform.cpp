/*
 * Shares one pointer between threads: the release store pairs with the acquire load, so readers
 * see the installer's earlier writes.
 */
#include "Core/Basics/SectionTransform.h"

#include "Core/Platform/Common/Atomic.h"

namespace {

constinit ISectionTransformer* s_transformer = nullptr;

}  // namespace

void SetGlobalSectionTransformer(ISectionTransformer* transformer) {
    AtomicStoreRelease(&s_transformer, transformer);
}

ISectionTransformer* GetGlobalSectionTransformer() { return AtomicLoadAcquire(&s_transformer); }
