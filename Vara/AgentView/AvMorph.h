#pragma once
// A view's share of the map's morph region: one source that the view moves
// along its path each frame (a character ploughing through snow, a missile
// parting the grass under it) and clears when it stops. Points on a moving
// platform are taken into the world through the current collision scene.

#include "Engine/Agent/AgPath.h"

class MorphSource;

namespace AgentView {

class CAvMorpher {
public:
    CAvMorpher();
    ~CAvMorpher();
    CAvMorpher(const CAvMorpher&) = delete;
    CAvMorpher& operator=(const CAvMorpher&) = delete;

    // The segment from p0 to p1; non-finite values clear the source instead.
    void Update(const SectionPoint& p0, const SectionPoint& p1, float radius, float strength);
    void Stop();
    const MorphSource* GetSource() const { return m_source; }

private:
    MorphSource* m_source;
};

// The point in world space (a platform's points through its transform).
SectionPoint AvWorldPoint(const SectionPoint& point);

}  // namespace AgentView
