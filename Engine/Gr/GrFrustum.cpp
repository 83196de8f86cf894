/*
 * Captures the view and projection from the transform stacks into frustum objects and derives
 * their world-space corners, bounding planes and footprint. GrTransGetFrustum builds the current
 * frustum once and returns it until IGrTransDropCurrentFrustum is called, which must follow a
 * change to either stack for the next caller to see it. An object whose last reference is given
 * back goes to a first-in, first-out spare list instead of being destroyed. The cache is static
 * state without a lock in this code. The getters read the captured values, not the stacks.
 */
#include "Engine/Gr/GrFrustum.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrTrans.h"

namespace {

// Normalised corner points: the apex (or near-face centre), then the far
// corners; and the near corners of an orthographic frustum.
constexpr Coord3f CORNER_POINTS[GR_FRUSTUM_CORNERS] = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
// In the order of far corners 1 to 4, so entry i lies on the same edge of the box as corner i + 1.
constexpr Coord3f NEAR_POINTS[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
// Each triple indexes m_corners and names three points on one plane. The order of the points
// decides which way the normal faces, so swapping two of them would turn inside into outside.
constexpr int PERSPECTIVE_PLANES[GR_FRUSTUM_PLANES][3] = {{1, 4, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {1, 2, 3}};
// The first two indices pick far corners from m_corners, the third picks from the near corners.
// {1, 4, 3} joins far corners 1 and 4 with near point (-1, 1, 0), which all have x = -1: the left
// side.
constexpr int ORTHO_SIDE_PLANES[4][3] = {{1, 4, 3}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}};
// Stored as the override frustum's depth range in place of the stack's; its projection and inverse
// projection still come from the stack.
constexpr float OVERRIDE_DEPTH_RANGE[2] = {1.0f, 16384.0f};

// Chooses d so that the plane equation is 0 at a. With the normal (1, 0, 0) and a at x = 5, d is
// -5, and a point at x = 7 gives 2, which is outside.
void SetPlane(float plane[4], const Coord3f& a, const Coord3f& b, const Coord3f& c) {
    Coord3f n;
    MathPlaneNormal(&n, &a, &b, &c);
    plane[0] = n.x, plane[1] = n.y, plane[2] = n.z, plane[3] = -MathDot(n, a);
}

void Projection44(const GrFrustum* f, float out[16], bool generalDepth) {
    IGrTransProjection44(f->m_projection, f->m_depthRange, out, generalDepth);
}

// Multiplies view by projection in row-vector order, which is why the view is transposed first.
// The mirroring changes a local copy: negating column 2 flips the sign of world z before the view
// applies, so a point at z = 3 lands where z = -3 would.
void ViewProjection(const GrFrustum* f, float out[16], bool mirrored) {
    GrMatrix view = f->m_view;
    if (mirrored) {
        for (int i = 0; i < 3; ++i)
            view.m[i][2] = -view.m[i][2];
    }
    Matrix44 v, p, vp;
    IGrMatrixTransposed44(view, &v.m[0][0]);
    Projection44(f, &p.m[0][0], mirrored);
    MathMatrixMultiply(&vp, v, p);
    std::memcpy(out, vp.m, sizeof(vp.m));
}

}  // namespace

// Owner of the shared frustums. It holds one reference on the current and one on the override
// frustum. Each object in the spare list has a count of 1 and no id, and the head and tail are
// both null when the list is empty.
struct GrFrustumCache {
    static inline constinit GrFrustum* s_current = nullptr;
    static inline constinit GrFrustum* s_spareHead = nullptr;
    static inline constinit GrFrustum* s_spareTail = nullptr;
    static inline constinit GrFrustum* s_override = nullptr;
    static inline constinit bool s_useOverride = false;

    static GrFrustum* TakeSpare() {
        GrFrustum* f = s_spareHead;
        if (f) {
            s_spareHead = f->m_spareNext;
            // A tail left pointing at the object just taken would make the next PutSpare append to
            // a frustum in use.
            if (!s_spareHead)
                s_spareTail = nullptr;
            // PutSpare does not clear this link, so it must be null before the object can come
            // back as the new tail.
            f->m_spareNext = nullptr;
            return f;
        }
        f = MemNew<GrFrustum>(MemCategoryGetGrTransform());
        // Gives a new object the same count of 1 that a spare has, so callers need not tell them
        // apart.
        f->AddRef();
        return f;
    }

    // Takes over the caller's last reference without changing the count. Unregistering first means
    // the old id no longer leads to an object that will be refilled.
    static void PutSpare(GrFrustum* f) {
        IGrIdUnregister(f);
        if (s_spareTail)
            s_spareTail->m_spareNext = f;
        else
            s_spareHead = f;
        s_spareTail = f;
    }

    static void Build(GrFrustum* f, const GrMatrix& view, const GrMatrix& projection, const GrMatrix& inverse,
                      const float depthRange[2]) {
        // A spare or new object has no id and gets one here; the override frustum, rebuilt in
        // place, keeps the id it has.
        if (f->GetId() == DDI_INVALID_ID)
            IGrIdRegister(f, DDI_ID_MATRIX);
        f->m_view = view;
        f->m_projection = projection;
        f->m_depthRange[0] = depthRange[0];
        f->m_depthRange[1] = depthRange[1];
        // Undoes the projection first and the view second, taking a normalised point through view
        // space into world space.
        const auto toWorld = [&](const Coord3f& c) {
            const Coord3f q = MathTransformPoint(inverse, c);
            Coord3f p;
            GrMatrixInverseTransformPoint(&view, &p, q.x, q.y, q.z);
            return p;
        };
        float* fp = f->m_footprint;
        // Starts inside out, so the first corner sets all four bounds.
        fp[0] = fp[1] = INFINITY;
        fp[2] = fp[3] = -INFINITY;
        for (uint32_t i = 0; i < GR_FRUSTUM_CORNERS; ++i) {
            const Coord3f& c = f->m_corners[i] = toWorld(CORNER_POINTS[i]);
            fp[0] = std::fmin(fp[0], c.x), fp[1] = std::fmin(fp[1], c.y);
            fp[2] = std::fmax(fp[2], c.x), fp[3] = std::fmax(fp[3], c.y);
        }
        const Coord3f* k = f->m_corners;
        if (!(projection.flags & GR_MATRIX_ORTHOGRAPHIC)) {
            for (uint32_t i = 0; i < GR_FRUSTUM_PLANES; ++i) {
                const int* t = PERSPECTIVE_PLANES[i];
                SetPlane(f->m_planes[i], k[t[0]], k[t[1]], k[t[2]]);
            }
            return;
        }
        // Corner 0 of an orthographic frustum is the centre of the near face and lies on no side
        // plane, so the sides need real near corners.
        Coord3f nearCorners[4];
        for (int i = 0; i < 4; ++i)
            nearCorners[i] = toWorld(NEAR_POINTS[i]);
        for (int i = 0; i < 4; ++i) {
            const int* t = ORTHO_SIDE_PLANES[i];
            SetPlane(f->m_planes[i], k[t[0]], k[t[1]], nearCorners[t[2]]);
        }
        // The far normal is the cross product of two edges that meet at corner 4. With the corners
        // at their normalised positions the edges are (0, -2, 0) and (2, 0, 0), giving (0, 0, 4):
        // it points away from the near face.
        Coord3f n = MathCross(k[1] - k[4], k[3] - k[4]);
        MathNormalizeInPlace(&n);
        f->m_planes[4][0] = n.x, f->m_planes[4][1] = n.y, f->m_planes[4][2] = n.z;
        f->m_planes[4][3] = -MathDot(n, k[3]);
    }

    static void FreeSpares() {
        while (GrFrustum* curr = s_spareHead) {
            ASSERTMSG(curr->GetId() == DDI_INVALID_ID, "curr->GetId() == DDI_INVALID_ID");
            ASSERTMSG(curr->GetType() == DDI_IDS, "curr->GetType() == DDI_IDS");
            ASSERTMSG(curr->GetRefCount() == 1, "curr->GetRefCount() == 1");
            // The next link is read before Release, which drops the last reference and with it the
            // object.
            s_spareHead = curr->m_spareNext;
            curr->Release();
        }
        s_spareTail = nullptr;
    }

    // Gives up the cache's own reference. If someone else holds one, the object keeps its id and
    // contents and reaches the spare list when that holder gives it back.
    static void DropCurrent() {
        if (s_current)
            GrTransReleaseFrustum(s_current);
        s_current = nullptr;
    }
};

GrFrustum* GrTransGetFrustum() {
    using C = GrFrustumCache;
    if (C::s_current)
        return C::s_current;
    ASSERT(GrDeviceIsAvailable());
    GrFrustum* f = C::TakeSpare();
    ASSERTMSG(f->GetRefCount() == 1, "m_current->GetRefCount() == 1");
    C::Build(f, *GrTransGetMatrix(GR_TRANSFORM_VIEW), *GrTransGetMatrix(GR_TRANSFORM_PROJECTION),
             *IGrTransGetInverseProjection(), IGrTransGetDepthRange());
    C::s_current = f;
    return f;
}

// The last reference must come back through here; a plain Release would bypass the spare list.
void GrTransReleaseFrustum(GrFrustum* frustum) {
    if (frustum->GetRefCount() == 1) {
        GrFrustumCache::PutSpare(frustum);
        return;
    }
    frustum->Release();
}

void IGrTransDropCurrentFrustum() { GrFrustumCache::DropCurrent(); }

// The override and current frustums are released first because that may put them on the spare
// list, which is emptied last. The use flag keeps its value.
void IGrTransEmptyFrustumCache() {
    using C = GrFrustumCache;
    if (C::s_override)
        GrTransReleaseFrustum(C::s_override);
    C::s_override = nullptr;
    C::DropCurrent();
    C::FreeSpares();
}

// The pointers these getters return lead into the object itself, and a later build of the same
// object overwrites what they point at.
const Coord3f* GrFrustumGetCorners(const GrFrustum* f) { return f->m_corners; }

void GrFrustumGetPlanesAndCorners(const GrFrustum* f, const float (**planes)[4], const Coord3f** corners) {
    *planes = f->m_planes;
    *corners = f->m_corners;
}

void GrFrustumGetPlanes(const GrFrustum* f, uint32_t* id, const float (**planes)[4], float* depth) {
    *id = f->GetId();
    *planes = f->m_planes;
    *depth = f->m_depthRange[1] - f->m_depthRange[0];
}

const float* GrFrustumGetFootprint(const GrFrustum* f) { return f->m_footprint; }
const float* GrFrustumGetDepthRange(const GrFrustum* f) { return f->m_depthRange; }
const GrMatrix* GrFrustumGetProjection(const GrFrustum* f) { return &f->m_projection; }
// Returns the flag bit itself, so test it for non-zero and not for equality with 1.
uint32_t GrFrustumIsOrthographic(const GrFrustum* f) { return f->m_projection.flags & GR_MATRIX_ORTHOGRAPHIC; }
void GrFrustumGetView(const GrFrustum* f, Matrix43* out) { *out = f->m_view; }
void GrFrustumGetProjection44(const GrFrustum* f, float out[16]) { Projection44(f, out, false); }
void GrFrustumGetViewProjection44(const GrFrustum* f, float out[16]) { ViewProjection(f, out, false); }
void GrFrustumGetMirroredViewProjection44(const GrFrustum* f, float out[16]) { ViewProjection(f, out, true); }

void GrFrustumGetProjectionInfo(const GrFrustum* f, float* nearDist, float* farDist, float* left, float* right,
                                float* top, float* bottom, uint32_t* isPerspective, GrMatrix* view) {
    float m[16];
    Projection44(f, m, false);
    const auto at = [&](int r, int c) { return m[r * 4 + c]; };
    *nearDist = f->m_depthRange[0];
    *farDist = f->m_depthRange[1];
    // Solves the projection for x and y at -1 and 1. With m[0][0] = 0.5 and no offset, left is -2
    // and right is 2. The perspective case first finds the near distance as -m[3][2] / m[2][2] and
    // scales the extents by it.
    if (GrFrustumIsOrthographic(f)) {
        *left = -(at(3, 0) + 1) / at(0, 0);
        *right = -(at(3, 0) - 1) / at(0, 0);
        *top = -(at(3, 1) - 1) / at(1, 1);
        *bottom = -(at(3, 1) + 1) / at(1, 1);
        *isPerspective = 0;
    } else {
        *left = at(3, 2) * (1 + at(2, 0)) / (at(2, 2) * at(0, 0));
        *right = at(3, 2) * (at(2, 0) - 1) / (at(2, 2) * at(0, 0));
        *top = at(3, 2) * (at(2, 1) - 1) / (at(1, 1) * at(2, 2));
        *bottom = at(3, 2) * (at(2, 1) + 1) / (at(1, 1) * at(2, 2));
        *isPerspective = 1;
    }
    if (view)
        *view = f->m_view;
}

// The id must belong to a frustum that is still registered. The eye is the view-space origin taken
// back through the view.
void GrFrustumGetMatricesById(uint32_t frustumId, float view44[16], float projection44[16], Coord3f* eye,
                              float depthRange[2], float info[6]) {
    const GrFrustum* f = static_cast<const GrFrustum*>(IGrIdDeref(DDI_ID_MATRIX, frustumId));
    IGrMatrixTransposed44(f->m_view, view44);
    Projection44(f, projection44, false);
    GrMatrixInverseTransformPoint(&f->m_view, eye, 0, 0, 0);
    depthRange[0] = f->m_depthRange[0];
    depthRange[1] = f->m_depthRange[1];
    if (info) {
        uint32_t perspective;
        GrFrustumGetProjectionInfo(f, &info[0], &info[1], &info[2], &info[3], &info[4], &info[5], &perspective,
                                   nullptr);
    }
}

// up must have unit length within 0.01, and eye and target must differ, since the direction is
// divided by its length. The projection is captured at this call, so a later change of the stack
// does not reach the override until it is set again.
void GrTransSetOverrideFrustum(const Coord3f* eye, const Coord3f* target, const Coord3f* up) {
    using C = GrFrustumCache;
    const float upMag = std::sqrt(MathDot(*up, *up));
    ASSERTMSG(std::fabs(upMag - 1.0f) < 0.01f, "fabs(upMag - 1.0f) < 0.01f");
    Coord3f dir = *target - *eye;
    dir = dir * (1.0f / std::sqrt(MathDot(dir, dir)));
    GrMatrix view;
    GrMatrixSetLookDir(&view, eye, &dir, up);
    if (!C::s_override)
        C::s_override = C::TakeSpare();
    // Rebuilt whole each time, so its planes and corners follow the view.
    C::Build(C::s_override, view, *GrTransGetMatrix(GR_TRANSFORM_PROJECTION), *IGrTransGetInverseProjection(),
             OVERRIDE_DEPTH_RANGE);
}

void GrTransSetUseOverrideFrustum(bool use) { GrFrustumCache::s_useOverride = use; }
bool GrTransGetUseOverrideFrustum() { return GrFrustumCache::s_useOverride; }

// Turning the use flag on before an override exists has no effect: the given id comes back.
uint32_t GrTransSelectFrustumId(uint32_t id, bool wantsOverride) {
    using C = GrFrustumCache;
    return C::s_override && C::s_useOverride && wantsOverride ? C::s_override->GetId() : id;
}
