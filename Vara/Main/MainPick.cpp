// The last frame's view and projection, inverted, and picks through them.

#include "Vara/Main/MainPick.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Map/Collide/CoQuery.h"

namespace {

// Both matrices belong to the same view. They may be read only while valid is true: a failed
// inversion leaves a new viewProjection beside an old inverse.
struct PickView {
    bool valid = false;
    float viewProjection[16];
    float inverse[16];
};
constinit PickView s_view{};

// Row vector times a 4 x 4 matrix, as the graphics layer stores them.
void RowTimes(const float v[4], const float m[16], float out[4]) {
    for (unsigned c = 0; c < 4; ++c)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
}

// The world's scene draws in the map's frame.
Coord3f FromHomogeneous(const float p[4]) { return Coord3f{p[0] / p[3], p[1] / p[3], p[2] / p[3]}; }

}  // namespace

void MainPickCapture(GrCamera* camera) {
    // Without a camera the view kept before stays in force.
    if (!camera)
        return;
    GrCameraGetViewProjectionMatrix(camera, s_view.viewProjection);
    Matrix44 source, inverse;
    std::memcpy(source.m, s_view.viewProjection, sizeof source.m);
    s_view.valid = MathMatrixInvert(&inverse, source);
    if (s_view.valid)
        std::memcpy(s_view.inverse, inverse.m, sizeof inverse.m);
}

void MainPickForget() { s_view.valid = false; }

void MainPickLookAt(const Coord3f& eye, const Coord3f& target) {
    Coord3f f = target - eye;
    const Coord3f up{0, 0, -1};
    // An eye on its target has no direction, and one looking straight up or down gives a zero r
    // below. Both return early and keep the earlier view, valid or not.
    if (!f.Normalize(1e-6f))
        return;
    Coord3f r{up.y * f.z - up.z * f.y, up.z * f.x - up.x * f.z, up.x * f.y - up.y * f.x};
    if (!r.Normalize(1e-6f))
        return;
    // For f = (1, 0, 0) r is (0, -1, 0) and u is (0, 0, -1), which is up on the map.
    const Coord3f u{f.y * r.z - f.z * r.y, f.z * r.x - f.x * r.z, f.x * r.y - f.y * r.x};
    auto dot = [](const Coord3f& a, const Coord3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    const float view[16] = {r.x, u.x, f.x, 0, r.y, u.y, f.y, 0, r.z, u.z, f.z, 0, -dot(r, eye), -dot(u, eye), -dot(f, eye), 1};
    const float zn = 1, zf = 100000, q = zf / (zf - zn);
    // Depth runs from 0 at zn to 1 at zf: at distance 1, q - q = 0; at 100000, 99999 * q / 100000
    // = 1. MainPickRay relies on the same range for its two end points.
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0};
    for (unsigned row = 0; row < 4; ++row)
        RowTimes(&view[row * 4], projection, &s_view.viewProjection[row * 4]);
    Matrix44 source, inverse;
    std::memcpy(source.m, s_view.viewProjection, sizeof source.m);
    s_view.valid = MathMatrixInvert(&inverse, source);
    if (s_view.valid)
        std::memcpy(s_view.inverse, inverse.m, sizeof inverse.m);
}

bool MainPickRay(const Coord2f& screen, Coord3f* from, Coord3f* to) {
    if (!s_view.valid)
        return false;
    const float nearPoint[4] = {screen.x, screen.y, 0, 1}, farPoint[4] = {screen.x, screen.y, 1, 1};
    float n[4], f[4];
    RowTimes(nearPoint, s_view.inverse, n);
    RowTimes(farPoint, s_view.inverse, f);
    // Written as a negated "greater than" so that NaN is refused along with a w too near zero to
    // divide by.
    if (!(std::fabs(n[3]) > 1e-12f) || !(std::fabs(f[3]) > 1e-12f))
        return false;
    *from = FromHomogeneous(n);
    *to = FromHomogeneous(f);
    // One infinite or NaN coordinate makes the whole sum not finite. The outputs are already
    // written by then, so on false they must not be used.
    return std::isfinite(from->x + from->y + from->z + to->x + to->y + to->z);
}

bool MainPickScreenPoint(const Coord3f& world, Coord2f* screen) {
    if (!s_view.valid)
        return false;
    const float point[4] = {world.x, world.y, world.z, 1};
    float c[4];
    RowTimes(point, s_view.viewProjection, c);
    // w is positive only in front of the eye; dividing by a negative one would mirror the point
    // onto the screen.
    if (!(c[3] > 1e-6f))
        return false;
    *screen = Coord2f{c[0] / c[3], c[1] / c[3]};
    return true;
}

bool MainPickProject(const Coord3f& world, Coord3f* screen) {
    if (!s_view.valid)
        return false;
    const float point[4] = {world.x, world.y, world.z, 1};
    float c[4];
    RowTimes(point, s_view.viewProjection, c);
    if (!(std::fabs(c[3]) > 1e-6f))
        return false;
    // The size of w without its sign keeps a point behind the eye on its own side: x = 2 with w =
    // -4 gives 0.5, not -0.5, and z still tells that it is behind.
    const float w = std::fabs(c[3]);
    *screen = Coord3f{c[0] / w, c[1] / w, c[3]};
    return std::isfinite(screen->x + screen->y);
}

bool MainPickDepth(CCollideScene* scene, const Coord2f& screen, float* depth) {
    Coord3f from, to;
    CollideHit hit;
    // The ray starts on the near plane, so the hit's distance counts from there and not from the
    // eye.
    if (!scene || !MainPickRay(screen, &from, &to) ||
        !CollideCastRayFirst(scene, CollideToPhysics(from), CollideToPhysics(to), 0, &hit))
        return false;
    *depth = hit.distance;
    return true;
}

uint32_t MainPickAgentOnRay(const Coord3f& from, const Coord3f& to, const MainPickAgent* agents, uint32_t count) {
    const Coord3f d = to - from;
    const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // A ray without length would divide by zero below.
    if (!(length2 > 0))
        return 0;
    uint32_t best = 0;
    // Above the largest t allowed, 1, so the first sphere met is taken.
    float bestT = 2;
    for (uint32_t i = 0; i < count; ++i) {
        const float r = std::fmax(agents[i].radius, MAIN_PICK_MIN_RADIUS);
        // The sphere stands on the agent's place: its centre one radius up
        // (map z grows downwards).
        const Coord3f centre{agents[i].position.x, agents[i].position.y, agents[i].position.z - r};
        const Coord3f w = centre - from;
        // The place along the ray nearest to the centre, 0 at from and 1 at to. For a ray from (0,
        // 0, 0) to (100, 0, 0) and an agent at (50, 0, 40) with radius 10, r is 48, the centre's z
        // is -8, t is 0.5 and the miss distance 8: a hit.
        const float t = (w.x * d.x + w.y * d.y + w.z * d.z) / length2;
        if (t < 0 || t > 1)
            continue;
        const Coord3f closest{from.x + d.x * t - centre.x, from.y + d.y * t - centre.y, from.z + d.z * t - centre.z};
        // Agents are ranked by t, not by where the ray enters the sphere; on equal t the earlier
        // one in the list stays.
        if (closest.x * closest.x + closest.y * closest.y + closest.z * closest.z > r * r || t >= bestT)
            continue;
        best = agents[i].id;
        bestT = t;
    }
    return best;
}
