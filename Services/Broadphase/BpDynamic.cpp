// The dynamic broadphase: batches and box moves at any time.

#include <utility>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Broadphase/BpInt.h"

namespace {

// The index of the endpoint {key, value}, which must be there.
unsigned FindEndpoint(const TArray<BpEndpoint>& axis, uint32_t key, float value) {
    const BpEndpoint wanted{key, value};
    unsigned lo = 0, hi = axis.Count();
    // Ends at the first endpoint that does not order before the wanted one. The key takes part
    // because several boxes may share a value: at value 5, the maximum of box 2 comes before the
    // minimum of box 7.
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (BpEndpointBefore(axis[mid], wanted))
            lo = mid + 1;
        else
            hi = mid;
    }
    const bool found = lo < axis.Count() && axis[lo].key == key && axis[lo].value == value;
    ASSERTMSG(found, "index != MAX_UNSIGNED");
    return lo;
}

// Gives the endpoint its new value and slides it to its place.
void MoveEndpoint(TArray<BpEndpoint>* axis, unsigned index, float value) {
    BpEndpoint* e = axis->Data();
    const unsigned count = axis->Count();
    e[index].value = value;
    // At most one of the two loops moves the endpoint, as its neighbours were in order before.
    // With values 1, 3, 5, raising the 1 to 4 swaps it once, past the 3.
    while (index + 1 < count && BpEndpointBefore(e[index + 1], e[index])) {
        std::swap(e[index], e[index + 1]);
        ++index;
    }
    while (index > 0 && BpEndpointBefore(e[index], e[index - 1])) {
        std::swap(e[index], e[index - 1]);
        --index;
    }
}

// Changes the marks and axes first and tells the queries afterwards, so a notify callback finds
// the boxes and endpoints already up to date.
class CBpDynamic final : public CBroadphase {
public:
    // Goes through a removal batch so that each query hears of the boxes it loses. The rects can
    // stay zero because Remove reads the stored ones.
    void Clear() override {
        BpBatchData all;
        for (uint32_t id = 1; id < m_boxArray.Count(); ++id) {
            if (m_boxArray[id].mark)
                all.removeBoxArray.Add({id, {}});
        }
        if (all.removeBoxArray.Count())
            ApplyBatch(all);
        ASSERT(m_boxCount == 0);
        FreeAll();
    }

    void ApplyBatch(const BpBatchData& data) override {
        // Removals run first, so one batch can remove an id and add it again with another rect:
        // Add requires the mark to be 0.
        Remove(data.removeBoxArray);
        Add(data);
    }

    void MoveBox(uint32_t id, const BpRect& rect) override {
        ASSERT(!MathRectIsEmpty(rect));
        ASSERT(id < m_boxArray.Count() && m_boxArray[id].mark);
        BpBox& box = m_boxArray[id];
        // A copy, since box.rect is overwritten next, while the old values are still needed to
        // find the endpoints and to compare overlaps.
        const BpRect old = box.rect;
        box.rect = rect;
        for (unsigned axis = 0; axis < BP_AXES; ++axis) {
            TArray<BpEndpoint>& endpoints = m_axis[axis];
            MoveEndpoint(&endpoints, FindEndpoint(endpoints, id, BpRectMin(old, axis)), BpRectMin(rect, axis));
            MoveEndpoint(&endpoints, FindEndpoint(endpoints, id | BP_KEY_MAX_BIT, BpRectMax(old, axis)),
                         BpRectMax(rect, axis));
        }
        const float oldWidth = old.x1 - old.x0, oldHeight = old.y1 - old.y0;
        // Only a box that was as large as the maximum can lower it by shrinking. With widths 10
        // and 4, shrinking the 10 to 6 sets the flag, and the maximum stays 10 until
        // RefreshExtents makes it 6.
        if ((rect.x1 - rect.x0 < oldWidth && oldWidth >= m_maxWidth) ||
            (rect.y1 - rect.y0 < oldHeight && oldHeight >= m_maxHeight))
            m_extentsStale = true;
        RaiseExtents(rect);
        for (CBpQuery* query : m_queryArray)
            query->OnMoved(id, old, rect);
    }

private:
    void Remove(const TArray<BpBatchBox>& removals) {
        if (!removals.Count())
            return;
        TArray<BpBatchBox> removed;
        for (const BpBatchBox& removal : removals) {
            ASSERT(removal.id < m_boxArray.Count());
            BpBox& box = m_boxArray[removal.id];
            ASSERT(box.mark != 0);
            if (box.rect.x1 - box.rect.x0 >= m_maxWidth || box.rect.y1 - box.rect.y0 >= m_maxHeight)
                m_extentsStale = true;
            // The rect is saved because the slot is cleared here, before the queries are told.
            removed.Add({removal.id, box.rect});
            box = BpBox{};
            --m_boxCount;
        }
        // Needs the marks cleared above; one pass per axis then drops the endpoints of the whole
        // batch.
        RemoveFreeEndpoints();
        for (const BpBatchBox& box : removed) {
            for (CBpQuery* query : m_queryArray)
                query->OnRemoved(box.id, box.rect);
        }
    }

    void Add(const BpBatchData& data) {
        if (!data.addBoxArray.Count())
            return;
        const uint32_t stamp = NextStamp();
        // Growing comes before the loop takes references into the array, which a resize could
        // move.
        GrowBoxes(data.highestId);
        for (const BpBatchBox& added : data.addBoxArray) {
            BpBox& box = m_boxArray[added.id];
            ASSERT(box.mark == 0);
            box.rect = added.rect;
            box.mark = stamp;
            RaiseExtents(added.rect);
            ++m_boxCount;
        }
        InsertEndpoints(data.addBoxArray);
        for (const BpBatchBox& added : data.addBoxArray) {
            for (CBpQuery* query : m_queryArray)
                query->OnAdded(added.id, added.rect);
        }
    }
};

}  // namespace

IBroadphase* BpCreateDynamic(unsigned bytes, const void* block) {
    CBpDynamic* broadphase = MemNew<CBpDynamic>(MemCategoryGetServices());
    if (bytes && block)
        broadphase->Load(bytes, block);
    return broadphase;
}
