#pragma once
// Visibility contexts: one per camera that the multi-camera path of the
// visibility pass renders (GrDeviceRenderVisContexts). The caller keeps the
// camera alive while the context lives.

#include <cstdint>

#include "Engine/Gr/GrHandle.h"

struct GrCamera;

class GrVisContext final : public CGrHandle {
public:
    GrCamera* const m_camera;
    const uint32_t m_flags;

private:
    friend struct ::MemAccess;
    GrVisContext(GrCamera* camera, uint32_t flags);
    ~GrVisContext() override = default;
};

// A referenced context; the flags may hold none of the GR_RENDER_VIS_* bits.
GrVisContext* IGrDeviceVisContextCreate(GrCamera* camera, uint32_t flags);
// The multi-camera path: asserts that there are contexts; each renders its
// camera with its flags, then waiting kit object changes apply.
void IGrDeviceRenderVisContexts(uint32_t count, void* const* contexts);
