#pragma once
// An analytic ground that answers a model's IK probes: planes, each valid
// over a band of x, cut by the probe segments as game code would cast them
// against the world. The model world's z axis points down, so a ground
// height h lies at z = -h and an upward normal is (0, 0, -1).

#include <cmath>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Model/Model.h"

class CTestIkGround {
public:
    // A plane through point with the unit normal (facing up, out of the
    // ground), valid where minX <= x < maxX.
    void AddPlane(const Coord3f& point, const Coord3f& normal, float minX = -1e30f, float maxX = 1e30f) {
        m_planes.push_back({point, normal, minX, maxX});
    }
    // Level ground at a height over a band of x.
    void AddLevel(float height, float minX = -1e30f, float maxX = 1e30f) {
        AddPlane({0, 0, -height}, {0, 0, -1}, minX, maxX);
    }
    // Writes the result of one probe: the first crossing along the segment,
    // or a miss.
    void Resolve(ModelIkProbe* probe) const {
        const Coord3f d = probe->end - probe->start;
        float best = 2.0f;
        const GroundPlane* hit = nullptr;
        for (const GroundPlane& plane : m_planes) {
            const float along = MathDot(d, plane.normal);
            if (std::fabs(along) < 1e-9f)
                continue;
            const float t = MathDot(plane.point - probe->start, plane.normal) / along;
            const Coord3f at = probe->start + d * t;
            if (t < 0.0f || t > 1.0f || at.x < plane.minX || at.x >= plane.maxX || t >= best)
                continue;
            best = t;
            hit = &plane;
        }
        probe->flags |= IK_PROBE_RESULT;
        if (!hit) {
            probe->flags |= IK_PROBE_MISS;
            return;
        }
        probe->flags &= ~IK_PROBE_MISS;
        probe->resultPosition = probe->start + d * best;
        probe->resultNormal = hit->normal;
    }
    // Resolves every requested probe the model hands out; the number resolved.
    unsigned ResolveAll(IModel* model) const {
        TArray<ModelIkProbe*> probes;
        model->CollectIKTargets(&probes);
        unsigned resolved = 0;
        for (ModelIkProbe* probe : probes)
            if (probe->flags & IK_PROBE_REQUESTED) {
                Resolve(probe);
                ++resolved;
            }
        return resolved;
    }

private:
    struct GroundPlane {
        Coord3f point;
        Coord3f normal;
        float minX, maxX;
    };
    std::vector<GroundPlane> m_planes;
};
