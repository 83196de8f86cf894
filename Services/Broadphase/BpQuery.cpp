// The incremental walks of a query. On each axis the cursor is a pair of
// indices: endpoints before the low index lie below the rect (or touch its
// minimum as a box maximum), endpoints from the high index on lie above it
// (or touch its maximum as a box minimum); the endpoints between are inside.
// A move walks each index from the old bound to the new one and tests the
// boxes it passes; a per-pass stamp lets each box count once.

#include "Core/Platform/Common/MemNew.h"
#include "Services/Broadphase/BpInt.h"

namespace {

inline bool BelowMin(const BpEndpoint& e, float min) {
    return e.value < min || (e.value == min && (e.key & BP_KEY_MAX_BIT));
}

inline bool BelowMax(const BpEndpoint& e, float max) {
    return e.value < max || (e.value == max && (e.key & BP_KEY_MAX_BIT));
}

// The first index whose endpoint is not below min.
unsigned FindLow(const TArray<BpEndpoint>& axis, float min) {
    unsigned lo = 0, hi = axis.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (BelowMin(axis[mid], min))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

unsigned FindHigh(const TArray<BpEndpoint>& axis, float max) {
    unsigned lo = 0, hi = axis.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (BelowMax(axis[mid], max))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

void CBpQuery::Destroy() {
    m_owner->ForgetQuery(this);
    MemDelete(this);
}

uint32_t CBpQuery::NextId(unsigned* position) { return m_ids.NextId(position); }

void CBpQuery::CopyIds(TArray<uint32_t>* ids) { m_ids.CopyTo(ids); }

void CBpQuery::Enter(uint32_t id) {
    if (m_tracking)
        m_ids.Add(id);
    if (m_notify)
        m_notify->BpEnter(id);
}

void CBpQuery::Leave(uint32_t id) {
    if (m_tracking)
        m_ids.Remove(id);
    if (m_notify)
        m_notify->BpLeave(id);
}

void CBpQuery::Visit(const BpEndpoint& e, const BpRect* oldRect, const BpRect& newRect, uint32_t stamp) {
    const uint32_t id = BpEndpointId(e);
    BpBox& box = m_owner->Box(id);
    if (box.mark == stamp)
        return;
    box.mark = stamp;
    const bool now = MathRectOverlaps(box.rect, newRect);
    const bool before = oldRect && MathRectOverlaps(box.rect, *oldRect);
    if (now && !before)
        Enter(id);
    else if (before && !now)
        Leave(id);
}

void CBpQuery::Begin() {
    ASSERT(!MathRectIsEmpty(m_rect));
    if (!m_owner->BoxCount()) {
        for (unsigned axis = 0; axis < BP_AXES; ++axis)
            m_low[axis] = m_high[axis] = 1;
        return;
    }
    m_owner->RefreshExtents();
    const uint32_t stamp = m_owner->NextStamp();
    for (unsigned axis = 0; axis < BP_AXES; ++axis) {
        const TArray<BpEndpoint>& endpoints = m_owner->Axis(axis);
        unsigned low = FindLow(endpoints, BpRectMin(m_rect, axis));
        ASSERT(low > 0 && low <= endpoints.Count());
        unsigned high = low;
        const float max = BpRectMax(m_rect, axis);
        for (; BelowMax(endpoints[high], max); ++high)
            Visit(endpoints[high], nullptr, m_rect, stamp);
        m_low[axis] = low;
        m_high[axis] = high;
    }
    // A box that holds the rect on both axes has no endpoint inside it: its
    // minimum lies at most the largest width below the rect's maximum.
    const float maxWidth = m_owner->MaxWidth();
    const TArray<BpEndpoint>& first = m_owner->Axis(0);
    for (unsigned k = m_low[0]; k-- > 1 && m_rect.x1 - first[k].value <= maxWidth;) {
        if (BpIsMin(first[k]))
            Visit(first[k], nullptr, m_rect, stamp);
    }
}

void CBpQuery::Move(const BpRect& oldRect, const BpRect& newRect) {
    ASSERT(!MathRectIsEmpty(oldRect));
    ASSERT(!MathRectIsEmpty(newRect));
    const uint32_t stamp = m_owner->NextStamp();
    for (unsigned axis = 0; axis < BP_AXES; ++axis) {
        const TArray<BpEndpoint>& e = m_owner->Axis(axis);
        unsigned& low = m_low[axis];
        unsigned& high = m_high[axis];
        const float oldMin = BpRectMin(oldRect, axis), oldMax = BpRectMax(oldRect, axis);
        const float newMin = BpRectMin(newRect, axis), newMax = BpRectMax(newRect, axis);
        // Boxes that start inside the grown part may enter.
        if (newMax > oldMax) {
            for (; BelowMax(e[high], newMax); ++high) {
                if (BpIsMin(e[high]))
                    Visit(e[high], &oldRect, newRect, stamp);
            }
        }
        // Boxes that end inside the grown part may enter.
        if (newMin < oldMin) {
            while (!BelowMin(e[low - 1], newMin)) {
                --low;
                if (BpIsMax(e[low]))
                    Visit(e[low], &oldRect, newRect, stamp);
            }
        }
        // Boxes that start inside the given-up part may leave.
        if (newMax < oldMax) {
            while (!BelowMax(e[high - 1], newMax)) {
                --high;
                if (BpIsMin(e[high]))
                    Visit(e[high], &oldRect, newRect, stamp);
            }
        }
        // Boxes that end inside the given-up part may leave.
        if (newMin > oldMin) {
            for (; BelowMin(e[low], newMin); ++low) {
                if (BpIsMax(e[low]))
                    Visit(e[low], &oldRect, newRect, stamp);
            }
        }
    }
}

void CBpQuery::FindCursor() {
    for (unsigned axis = 0; axis < BP_AXES; ++axis) {
        const TArray<BpEndpoint>& endpoints = m_owner->Axis(axis);
        m_low[axis] = FindLow(endpoints, BpRectMin(m_rect, axis));
        ASSERT(m_low[axis] > 0 && m_low[axis] < endpoints.Count());
        m_high[axis] = FindHigh(endpoints, BpRectMax(m_rect, axis));
    }
}

void CBpQuery::SetRect(const BpRect& rect) {
    ASSERT(!MathRectIsEmpty(rect));
    if (MathRectIsEmpty(m_rect)) {
        m_rect = rect;
        m_dirty = false;
        Begin();
        return;
    }
    if (m_dirty) {
        FindCursor();
        m_dirty = false;
    }
    Move(m_rect, rect);
    m_rect = rect;
}

void CBpQuery::OnAdded(uint32_t id, const BpRect& rect) {
    m_dirty = true;
    if (MathRectOverlaps(rect, m_rect))
        Enter(id);
}

void CBpQuery::OnRemoved(uint32_t id, const BpRect& rect) {
    m_dirty = true;
    if (MathRectOverlaps(rect, m_rect))
        Leave(id);
}

void CBpQuery::OnMoved(uint32_t id, const BpRect& oldRect, const BpRect& newRect) {
    m_dirty = true;
    const bool before = MathRectOverlaps(oldRect, m_rect);
    const bool now = MathRectOverlaps(newRect, m_rect);
    if (now && !before)
        Enter(id);
    else if (before && !now)
        Leave(id);
}
