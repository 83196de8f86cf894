/*
 * Holds the points of a found path and a cursor that a follower moves along them. AgentPathCreate
 * hands the path out with one reference, and the Release that drops the last one deletes it.
 */
#include "Engine/Agent/AgPath.h"

#include <cmath>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgApi.h"

AgentPath::AgentPath(TArray<SectionPoint>* points, bool whole) : m_points(std::move(*points)), m_whole(whole) {
    m_points.SetChunk(16);
    *points = TArray<SectionPoint>(16);
}

AgentPath::~AgentPath() = default;

void AgentPath::Release() {
    ASSERT(m_refCount);
    if (--m_refCount == 0)
        MemDelete(this);
}

const SectionPoint& AgentPath::GetPoint(uint32_t index) const {
    ASSERT(index < m_points.Count());
    return m_points[index];
}

void AgentPath::SetCurrentIndex(uint32_t index) {
    // One past the last point is allowed here, but GetCurrentPoint then fails its assertion until
    // the index moves back.
    ASSERT(index <= m_points.Count());
    m_pointIndexCurr = index;
}

void AgentPath::SetPoint(uint32_t index, const SectionPoint& point) {
    ASSERT(index < m_points.Count());
    m_points[index] = point;
}

float AgentPath::GetLength() const {
    float length = 0.0f;
    // A path of one point has length 0; the points (0,0,0), (3,4,0), (3,4,2) give 5 + 2 = 7.
    for (uint32_t i = 1; i < m_points.Count(); ++i) {
        const SectionPoint& a = m_points[i - 1];
        const SectionPoint& b = m_points[i];
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return length;
}

void AgentPath::AdvancePoint(SectionPoint* out) {
    ASSERT(m_pointIndexCurr + 1 < m_points.Count());
    *out = m_points[++m_pointIndexCurr];
}

AgentPath* AgentPathCreate(TArray<SectionPoint>* points, bool whole) {
    if (!points->Count())
        return nullptr;
    AgentPath* path = MemNew<AgentPath>(AgentMemCategory(), points, whole);
    path->AddRef();
    return path;
}
