#pragma once
// Visibility contexts: one per camera that the multi-camera path of the
// visibility pass renders (GrDeviceRenderVisContexts). The caller keeps the
// camera alive while the context lives.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/GrHandle.h"

struct GrOcclusionCell;
struct JmJob;

struct GrCamera;

class GrVisContext final : public CGrHandle {
public:
    GrCamera* const m_camera;
    const uint32_t m_flags;

    // The multi-camera path's state of one resolve: the tome's visible
    // objects, the kit's tests, the two draw lists, and the counts.
    TArray<uint32_t> m_tomeVisible{64};
    uint32_t m_tomeVisibleCount = 0;
    const void* m_test = nullptr;
    bool m_failed = false;
    uint32_t m_clearFlags = 0;
    // The draw lists hold occlusion users (GrOcclusion.h).
    TArray<uintptr_t> m_first{64};
    TArray<uintptr_t> m_second{64};
    uint32_t m_visibleCount = 0;
    uint32_t m_duplicateCount = 0;
    uint32_t m_computeCount = 0;
    // The grid cells its camera sees, and the jobs that walk them: jobs
    // hand what they find on under the lock.
    TArray<GrOcclusionCell*> m_cells{64};
    TArray<JmJob*> m_jobs{64};
    CCriticalSection m_lock;

private:
    friend struct ::MemAccess;
    GrVisContext(GrCamera* camera, uint32_t flags);
    ~GrVisContext() override = default;
};

// A referenced context; the flags may hold none of the GR_RENDER_VIS_* bits.
GrVisContext* IGrDeviceVisContextCreate(GrCamera* camera, uint32_t flags);
// The multi-camera path: asserts that there are contexts. With static
// occlusion ready (metric 9 set, the tome loaded and a kit) the contexts'
// tome queries and object tests run as jobs on the job manager, then each
// context draws its two lists; otherwise each renders its camera through
// the camera paths. Then waiting kit object changes apply.
void IGrDeviceRenderVisContexts(uint32_t count, void* const* contexts);
