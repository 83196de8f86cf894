/*
 * Keeps the state both broadphases share in step: a box array indexed by id, and one sorted
 * endpoint array per axis for the query walks. A slot is in use while its mark is nonzero, so a
 * subclass changes the marks first and then calls InsertEndpoints or RemoveFreeEndpoints to bring
 * the axes in line. The largest width and height rise at once but shrink lazily, behind a stale
 * flag.
 */
#include <algorithm>
#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Broadphase/BpInt.h"

CBroadphase::CBroadphase() { InitSentinels(); }

CBroadphase::~CBroadphase() = default;

// The infinite endpoints bound each axis, so a query walk with finite bounds stops at them without
// an index check. An axis holds 2 endpoints with no boxes and 8 with three.
void CBroadphase::InitSentinels() {
    for (TArray<BpEndpoint>& axis : m_axis) {
        axis.Clear();
        axis.Add({BP_KEY_SENTINEL, -INFINITY});
        axis.Add({BP_KEY_SENTINEL, INFINITY});
    }
}

// Registered queries stay in m_queryArray. The stamp can restart at 0 because no marks are left to
// compare with it.
void CBroadphase::FreeAll() {
    for (TArray<BpEndpoint>& axis : m_axis) {
        axis.SetCount(0);
        axis.SetAlloc(0);
    }
    m_boxArray.SetCount(0);
    m_boxArray.SetAlloc(0);
    InitSentinels();
    m_boxCount = 0;
    m_stamp = 0;
    m_maxWidth = 0;
    m_maxHeight = 0;
    m_extentsStale = false;
}

uint32_t CBroadphase::NextStamp() {
    // A mark of 0 means a free id, so after 0xFFFFFFFF the next stamp is 1.
    if (++m_stamp == 0)
        m_stamp = 1;
    return m_stamp;
}

void CBroadphase::RaiseExtents(const BpRect& rect) {
    m_maxWidth = std::max(m_maxWidth, rect.x1 - rect.x0);
    m_maxHeight = std::max(m_maxHeight, rect.y1 - rect.y0);
}

// Until this runs, stale maxima may be too large but not too small. A query's first walk calls it
// before using the width as its search limit.
void CBroadphase::RefreshExtents() {
    if (!m_extentsStale)
        return;
    m_maxWidth = 0;
    m_maxHeight = 0;
    for (const BpBox& box : m_boxArray) {
        if (box.mark)
            RaiseExtents(box.rect);
    }
    m_extentsStale = false;
}

void CBroadphase::GrowBoxes(uint32_t highestId) {
    ASSERT(highestId <= BP_ID_MAX);
    if (highestId >= m_boxArray.Count())
        m_boxArray.SetCount(highestId + 1);
}

void CBroadphase::InsertEndpoints(const TArray<BpBatchBox>& boxes) {
    if (!boxes.Count())
        return;
    TArray<BpEndpoint> added;
    TArray<BpEndpoint> merged;
    for (unsigned axis = 0; axis < BP_AXES; ++axis) {
        added.SetCount(0);
        added.SetAlloc(2 * boxes.Count());
        for (const BpBatchBox& box : boxes) {
            added.Add({box.id, BpRectMin(box.rect, axis)});
            added.Add({box.id | BP_KEY_MAX_BIT, BpRectMax(box.rect, axis)});
        }
        // A lambda, not the function's address: the sort inlines its comparisons.
        const auto before = [](const BpEndpoint& a, const BpEndpoint& b) { return BpEndpointBefore(a, b); };
        std::sort(added.begin(), added.end(), before);
        // One merge keeps the order the one full sort would give: keys are unique.
        TArray<BpEndpoint>& current = m_axis[axis];
        merged.SetCountForOverwrite(current.Count() + added.Count());  // the merge writes every endpoint
        std::merge(current.begin(), current.end(), added.begin(), added.end(), merged.begin(), before);
        // The old axis lands in merged, where the next round overwrites it.
        std::swap(current, merged);
    }
}

void CBroadphase::RemoveFreeEndpoints() {
    for (TArray<BpEndpoint>& axis : m_axis) {
        unsigned kept = 0;
        for (unsigned k = 0; k < axis.Count(); ++k) {
            const BpEndpoint e = axis[k];
            // The sentinel test comes first: a sentinel's id part, 0x7FFFFFFF, would index far
            // past the box array.
            if (e.key == BP_KEY_SENTINEL || m_boxArray[BpEndpointId(e)].mark)
                axis[kept++] = e;
        }
        axis.SetCount(kept);
    }
}

CBpBatch* CBroadphase::CreateBatch() { return MemNew<CBpBatch>(MemCategoryGetServices(), this); }

void CBroadphase::Destroy() {
    // A query's own Destroy calls ForgetQuery on its owner, so it has to run while this object
    // still exists.
    ASSERT(!m_queryArray.Count());
    MemDelete(this);
}

const BpBox& CBroadphase::GetBox(uint32_t id) const {
    ASSERT(id < m_boxArray.Count() && m_boxArray[id].mark);
    return m_boxArray[id];
}

void CBroadphase::MoveBox(uint32_t, const BpRect&) { ASSERTMSG(false, "Function unavailable in static broadphase"); }

bool CBroadphase::IsBox(uint32_t id) const { return id < m_boxArray.Count() && m_boxArray[id].mark; }

IBpQuery* CBroadphase::CreateQuery(IBpQueryNotify* notify) {
    ASSERT(notify);
    CBpQuery* query = MemNew<CBpQuery>(MemCategoryGetServices(), this, notify, false);
    m_queryArray.Add(query);
    return query;
}

IBpTrackingQuery* CBroadphase::CreateTrackingQuery(IBpQueryNotify* notify) {
    CBpQuery* query = MemNew<CBpQuery>(MemCategoryGetServices(), this, notify, true);
    m_queryArray.Add(query);
    return query;
}

void CBroadphase::ForgetQuery(CBpQuery* query) {
    for (unsigned k = 0; k < m_queryArray.Count(); ++k) {
        if (m_queryArray[k] == query) {
            m_queryArray.RemoveAt(k);
            return;
        }
    }
    ASSERTMSG(false, "index != MAX_UNSIGNED");
}

void CBroadphase::QueryRect(const BpRect& rect, TBitArray* bits) const {
    ASSERT(bits);
    // Slot 0 is skipped because ids start at 1. Bits set earlier by the caller stay set.
    for (uint32_t id = 1; id < m_boxArray.Count(); ++id) {
        if (m_boxArray[id].mark && MathRectOverlaps(m_boxArray[id].rect, rect))
            bits->Set(id);
    }
}
