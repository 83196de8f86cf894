#pragma once
// Agent paths: the point lists a controller search finds around obstacles.
// Path-following commands hold a reference each; the follower walks the
// points one by one. A partial path (not whole) is extended point by point
// as it is followed.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/Collide/CoTypes.h"

using SectionPoint = CollidePoint;

class AgentPath {
public:
    // Takes the search's points over (the array is left empty).
    AgentPath(TArray<SectionPoint>* points, bool whole);
    AgentPath(const AgentPath&) = delete;
    AgentPath& operator=(const AgentPath&) = delete;

    // Deletes the path with its last reference.
    virtual void Release();
    virtual void AddRef() { ++m_refCount; }
    virtual uint32_t GetRefCount() const { return m_refCount; }
    virtual uint32_t GetPointCount() const { return m_points.Count(); }
    virtual const SectionPoint& GetPoint(uint32_t index) const;
    virtual const SectionPoint& GetCurrentPoint() const { return GetPoint(m_pointIndexCurr); }
    virtual uint32_t GetCurrentIndex() const { return m_pointIndexCurr; }
    // Up to the number of points itself (one past the last point).
    virtual void SetCurrentIndex(uint32_t index);
    virtual void SetPoint(uint32_t index, const SectionPoint& point);
    virtual bool IsAtLastPoint() const { return m_pointIndexCurr + 1 >= m_points.Count(); }
    // The sum of the distances between consecutive points.
    virtual float GetLength() const;

    bool IsWhole() const { return m_whole; }
    // Moves to the next point, which must exist, and gives it.
    void AdvancePoint(SectionPoint* out);

protected:
    virtual ~AgentPath();

private:
    friend struct MemAccess;
    uint32_t m_refCount = 0;
    TArray<SectionPoint> m_points;
    uint32_t m_pointIndexCurr = 0;
    bool m_whole;
};

// A path over the search's points, referenced once for the caller; null
// when the search found none.
AgentPath* AgentPathCreate(TArray<SectionPoint>* points, bool whole);
