// The static broadphase: filled once, from a block or one batch.

#include <algorithm>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Broadphase/BpInt.h"

namespace {

class CBpStatic final : public CBroadphase {
public:
    // Reports come before FreeAll because the rects are read from the box array. Afterwards the
    // box count is 0, so ApplyBatch can fill the broadphase again.
    void Clear() override {
        for (uint32_t id = 1; id < m_boxArray.Count(); ++id) {
            if (!m_boxArray[id].mark)
                continue;
            for (CBpQuery* query : m_queryArray)
                query->OnRemoved(id, m_boxArray[id].rect);
        }
        FreeAll();
    }

    // Accepts additions only, and only while no boxes are held; that is why the count below can be
    // assigned rather than added to.
    void ApplyBatch(const BpBatchData& data) override {
        ASSERT(!m_boxCount);
        ASSERT(!data.removeBoxArray.Count());
        const uint32_t stamp = NextStamp();
        GrowBoxes(data.highestId);
        for (const BpBatchBox& added : data.addBoxArray) {
            BpBox& box = m_boxArray[added.id];
            ASSERT(box.mark == 0);
            box.rect = added.rect;
            box.mark = stamp;
            RaiseExtents(added.rect);
        }
        m_boxCount = data.addBoxArray.Count();
        InsertEndpoints(data.addBoxArray);
        // Scanning the box array reports the additions in ascending id order, whatever their order
        // in the batch. The endpoints are in place by then.
        for (uint32_t id = 1; id < m_boxArray.Count(); ++id) {
            if (!m_boxArray[id].mark)
                continue;
            for (CBpQuery* query : m_queryArray)
                query->OnAdded(id, m_boxArray[id].rect);
        }
    }
};

}  // namespace

IBroadphase* BpCreateStatic(unsigned bytes, const void* block) {
    CBpStatic* broadphase = MemNew<CBpStatic>(MemCategoryGetServices());
    if (bytes && block)
        broadphase->Load(bytes, block);
    return broadphase;
}
