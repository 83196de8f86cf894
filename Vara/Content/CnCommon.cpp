// The common content set: loaded once per process under its own lock and
// shared by every thread's content context.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Sync.h"
#include "Vara/Content/CnInt.h"
#include "Vara/Content/Content.h"

namespace {

struct CnCommonData {
    CCriticalSection lock;
    std::atomic<CnContentSet*> set{nullptr};
};

constinit CnCommonData s_commonData[1];

}  // namespace

CnContentSet* CnDataLoadCommon(unsigned format, unsigned fileCount, const char16_t* const* fileNames,
                               unsigned keyBytes, const void* key) {
    ASSERTMSG(format < sizeof s_commonData / sizeof s_commonData[0], "format < arrsize(s_commonData)");
    CnCommonData& data = s_commonData[format];
    CCriticalSectionScope scope(data.lock);
    if (CnContentSet* set = data.set.load(std::memory_order_acquire))
        return set;
    CnContentSet* set = CnSetCreate(nullptr);
    if (!CnSetLoad(set, fileCount, fileNames, keyBytes, key, false)) {
        CnSetDestroy(set);
        return nullptr;
    }
    data.set.store(set, std::memory_order_release);
    return set;
}

bool CnDataAddAllMapsLocked(CnContentSet* set, const uint32_t* cancel) {
    // Other threads' contexts may read the common set: it grows under its lock.
    CCriticalSectionScope scope(s_commonData[0].lock);
    return CnDataAddAllMaps(set, cancel);
}

CnContentSet* CnDataGetCommon(unsigned format) {
    ASSERTMSG(format < sizeof s_commonData / sizeof s_commonData[0], "format < arrsize(s_commonData)");
    return s_commonData[format].set.load(std::memory_order_acquire);
}

void ContentReleaseCommon() {
    for (CnCommonData& data : s_commonData) {
        CCriticalSectionScope scope(data.lock);
        CnSetDestroy(data.set.exchange(nullptr, std::memory_order_acq_rel));
    }
    ContentReleaseMapTypes();
    ContentArenaReset();
}
