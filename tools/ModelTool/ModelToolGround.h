#pragma once
// The scene command's ground: level ground at height 0 for x < 0 and a step
// STEP_HEIGHT units high for x >= 0. It answers a model's IK probes as game
// code would cast them against the world. The model world's z axis points
// down, so a height h lies at z = -h and the ground's normal is (0, 0, -1).

#include "Core/Basics/MathCommon.h"
#include "Engine/Model/Model.h"

class CModelToolGround {
public:
    static constexpr float STEP_HEIGHT = 10.0f;

    static float HeightAt(float x) { return x < 0.0f ? 0.0f : STEP_HEIGHT; }

    // Writes the result of one probe: where its segment first crosses a
    // level part of the ground, or a miss. Probes run down, so the step's
    // riser is never the first thing they meet.
    static void Resolve(ModelIkProbe* probe) {
        const Coord3f d = probe->end - probe->start;
        float best = 2.0f;
        // The two level parts, each only over its own side of the riser.
        for (const float height : {0.0f, STEP_HEIGHT}) {
            if (d.z == 0.0f)
                break;
            const float t = (-height - probe->start.z) / d.z;
            const Coord3f at = probe->start + d * t;
            if (t >= 0.0f && t <= 1.0f && HeightAt(at.x) == height && t < best)
                best = t;
        }
        probe->flags |= IK_PROBE_RESULT;
        if (best > 1.0f) {
            probe->flags |= IK_PROBE_MISS;
            return;
        }
        probe->flags &= ~IK_PROBE_MISS;
        probe->resultPosition = probe->start + d * best;
        probe->resultNormal = {0.0f, 0.0f, -1.0f};
    }

    // Answers every probe the model asks; the number answered.
    static unsigned ResolveAll(IModel* model) {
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
};
