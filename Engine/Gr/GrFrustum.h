#pragma once
// Frustum objects: the frozen view and projection the device draws and
// culls with, captured from the transform stacks (GrTrans.h), with the
// corner points, the five bounding planes (four sides and far; no near
// plane), the depth range and the ground footprint.
//
// The transform module builds one lazily as the current frustum and keeps
// it until the projection or the view changes. A released object whose last
// holder lets it go is unregistered and put at the tail of a spare list;
// the next build takes the head, so spares are reused oldest first and each
// reuse gets a fresh id. Steady rendering allocates nothing.
//
// The override frustum is a second object for a fixed look-at view; it is
// rebuilt whole (planes, corners, footprint) on every set.

#include <cstdint>

#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMatrix.h"

constexpr uint32_t GR_FRUSTUM_PLANES = 5;
constexpr uint32_t GR_FRUSTUM_CORNERS = 5;

class GrFrustum final : public GrIdObject {
public:
    GrMatrix m_view;
    GrMatrix m_projection;
    // (nx, ny, nz, d), normals out: n · p + d <= 0 inside. Left, bottom,
    // right, top, far.
    float m_planes[GR_FRUSTUM_PLANES][4];
    // 0: the apex of a perspective, the near-face centre of an orthographic
    // frustum; 1 to 4: the far corners at (−1, −1), (1, −1), (1, 1), (−1, 1).
    Coord3f m_corners[GR_FRUSTUM_CORNERS];
    float m_depthRange[2];
    // min x, min y, max x, max y of the corners.
    float m_footprint[4];

private:
    friend struct ::MemAccess;
    friend struct GrFrustumCache;
    GrFrustum() = default;
    ~GrFrustum() override = default;
    GrFrustum* m_spareNext = nullptr;
};

// The current frustum, built on demand (asserts a device). The caller gets
// no reference: to keep it past the next change of the projection or view,
// AddRef it and later give it back with GrTransReleaseFrustum.
GrFrustum* GrTransGetFrustum();
void GrTransReleaseFrustum(GrFrustum* frustum);

const Coord3f* GrFrustumGetCorners(const GrFrustum* f);
void GrFrustumGetPlanesAndCorners(const GrFrustum* f, const float (**planes)[4], const Coord3f** corners);
// depth = far − near.
void GrFrustumGetPlanes(const GrFrustum* f, uint32_t* id, const float (**planes)[4], float* depth);
const float* GrFrustumGetFootprint(const GrFrustum* f);
const float* GrFrustumGetDepthRange(const GrFrustum* f);
const GrMatrix* GrFrustumGetProjection(const GrFrustum* f);
uint32_t GrFrustumIsOrthographic(const GrFrustum* f);
void GrFrustumGetView(const GrFrustum* f, Matrix43* out);
void GrFrustumGetProjection44(const GrFrustum* f, float out[16]);
void GrFrustumGetViewProjection44(const GrFrustum* f, float out[16]);
// The same with the world mirrored in z = 0, and the finite depth form.
void GrFrustumGetMirroredViewProjection44(const GrFrustum* f, float out[16]);
// View-space extents at the near plane (perspective) or of the box
// (orthographic); isPerspective 1 or 0; view may be null.
void GrFrustumGetProjectionInfo(const GrFrustum* f, float* nearDist, float* farDist, float* left, float* right,
                                float* top, float* bottom, uint32_t* isPerspective, GrMatrix* view);
// By id (the device side); info (optional) = near, far, left, right, top, bottom.
void GrFrustumGetMatricesById(uint32_t frustumId, float view44[16], float projection44[16], Coord3f* eye,
                              float depthRange[2], float info[6]);

void GrTransSetOverrideFrustum(const Coord3f* eye, const Coord3f* target, const Coord3f* up);
void GrTransSetUseOverrideFrustum(bool use);
bool GrTransGetUseOverrideFrustum();
// The override frustum's id when it exists, is in use and is wanted.
uint32_t GrTransSelectFrustumId(uint32_t id, bool wantsOverride);

// The transform module's side: drop the current frustum (a change of the
// projection or view), and empty the cache and the override (last user).
void IGrTransDropCurrentFrustum();
void IGrTransEmptyFrustumCache();
