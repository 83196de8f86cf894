/*
 * Turns the cameras of a sequence into one stored pose. Camera contents join the manager's list in
 * Prepare and leave it in Unload, while the cut content picks the current one by name. Update
 * reads the current camera's tracks and stores position, angles, target, up vector and field of
 * view, which GetLookAt and GetAngles then hand out. A switch made through SelectCamera therefore
 * shows only after the next Update. Angle tracks hold degrees; the stored and returned angles are
 * radians.
 */
#include "Engine/Cinema/CinCamera.h"

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinScene.h"

#include <cmath>
#include <cstddef>

namespace Cinema {

namespace {

constexpr float PI = 3.1415927f;
constexpr float DEGREES = PI / 180.0f;

// Track types a camera reads.
enum : unsigned {
    TRACK_FOV = 13,
    TRACK_WEIGHT = 14,
    TRACK_X = 24,
    TRACK_Y = 25,
    TRACK_Z = 26,
    TRACK_PITCH = 27,
    TRACK_ROLL = 28,
    TRACK_YAW = 29,
    TRACK_LOOK_AT = 49,
};

Coord3f Rotate(const Coord3f& v, const Coord3f& axis, float angle) {
    Matrix43 m;
    m.SetIdentity();
    MathMatrixFromAxisAngle(&m, axis, angle);
    return MathTransformVector(m, v);
}

Coord3f PositionOf(const CContent& camera) {
    return {camera.GetValue(TRACK_X), camera.GetValue(TRACK_Y), camera.GetValue(TRACK_Z)};
}

bool IsZero(const Coord3f& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The up vector of a view along d rolled by roll.
Coord3f UpFrom(const Coord3f& d, float roll) {
    // With d = (1, 0, 0), s is (0, 1, 0) and s x d gives (0, 0, -1), the up axis AnglesToAxes
    // starts from. A vertical d is parallel to that axis, so s is zero and no up vector can be
    // derived; the result is then the zero vector.
    const Coord3f s = MathCross(d, Coord3f{0, 0, -1});
    if (IsZero(s))
        return {0, 0, 0};
    Coord3f u = MathCross(s, d);
    if (!u.Normalize(1e-6f))
        u = {0, 0, 0};
    if (roll != 0)
        u = Rotate(u, d, roll);
    return u;
}

class CCamera : public CContent {
public:
    using CContent::CContent;
    bool Prepare() override {
        GetSequence()->GetCameraMgr()->AddCamera(this);
        return true;
    }
    void Unload() override { GetSequence()->GetCameraMgr()->RemoveCamera(this); }
};

class CCameraTarget : public CCamera {
public:
    using CCamera::CCamera;
    // Targets enter the camera list through the inherited Prepare, so one may also be the current
    // camera. RemoveCamera clears that pointer; RemoveTarget looks after the target count.
    void Unload() override {
        CCameraMgr* manager = GetSequence()->GetCameraMgr();
        manager->RemoveCamera(this);
        manager->RemoveTarget(this);
    }
};

// Switches cameras by the names its trigger keys carry.
class CCameraCut : public CContent {
public:
    using CContent::CContent;
    // A seek may skip over trigger keys, so the camera is chosen again from the key found for the
    // new time. When FindKey yields none, the first key decides, so the choice does not depend on
    // what was selected before the seek.
    void Seek(float time) override {
        const CinTrackData* track = GetTrack(6);
        if (!track || !track->triggerKey || !track->triggerKeyCount)
            return;
        const CinTriggerKeyData* key = FindKey(time, 6);
        GetSequence()->GetCameraMgr()->SelectCamera((key ? key : &track->triggerKey[0])->token1);
    }
    void Trigger(unsigned trackType, const CinTriggerKeyData& key) override {
        if (trackType == 6)
            GetSequence()->GetCameraMgr()->SelectCamera(key.token1);
    }
    void Refresh() override { Seek(GetSequence()->GetScene()->GetTime()); }
};

}  // namespace

void AnglesToAxes(float yaw, float pitch, float roll, Coord3f* forwardOut, Coord3f* upOut, Coord3f* rightOut) {
    Coord3f forward = {1, 0, 0}, right = {0, 1, 0}, up = {0, 0, -1};
    // The order matters: right takes the yaw first because the pitch turns about the yawed right,
    // and forward takes the pitch before it serves as the roll axis. Up skips the yaw and forward
    // skips the roll, each being the axis of that turn.
    forward = Rotate(forward, up, yaw);
    right = Rotate(right, up, yaw);
    forward = Rotate(forward, right, -pitch);
    up = Rotate(up, right, -pitch);
    up = Rotate(up, forward, -roll);
    right = Rotate(right, forward, -roll);
    if (forwardOut)
        *forwardOut = forward;
    if (upOut)
        *upOut = up;
    if (rightOut)
        *rightOut = right;
}

void DirectionToAngles(const Coord3f& from, const Coord3f& to, float* yaw, float* pitch) {
    Coord3f d = to - from;
    // Coinciding points give no direction; the zero vector makes both angles come out as zero.
    if (!d.Normalize(1e-6f))
        d = {0, 0, 0};
    if (yaw)
        *yaw = std::atan2(d.y, d.x);
    // The horizontal length is held at 0.01 or more, so a vertical direction stops just short of a
    // right angle: d = (0, 0, -1) gives atan2(1, 0.01), about 1.561 radians or 89.4 degrees.
    if (pitch)
        *pitch = -std::atan2(d.z, std::fmax(std::sqrt(d.x * d.x + d.y * d.y), 0.01f));
}

// The list is intrusive: it links contents through a member inside each one, so the offset has to
// be set before the first insertion.
CCameraMgr::CCameraMgr() { m_cameras.SetLinkOffset(ContentCameraListOffset()); }

CCameraMgr::~CCameraMgr() { m_cameras.UnlinkAll(); }

void CCameraMgr::AddCamera(CContent* content) {
    // A content has a single camera link, so preparing it twice must not insert it again.
    if (!content->m_cameraLink.IsLinked())
        m_cameras.InsertTail(content);
}

void CCameraMgr::RemoveCamera(CContent* content) {
    content->m_cameraLink.Unlink();
    // Clearing the pointer keeps Update from reading a content that has left, and makes it choose
    // another camera.
    if (m_current == content)
        m_current = nullptr;
}

void CCameraMgr::RemoveTarget(CContent* content) {
    content->m_cameraLink.Unlink();
    // The count is unsigned; without the test a removal at zero would wrap it to 4294967295.
    if (m_targetCount)
        --m_targetCount;
}

bool CCameraMgr::Update() {
    CContent* first = m_cameras.Head();
    if (!first)
        return false;
    // The choice is kept from frame to frame; it is made afresh only at the start or after
    // RemoveCamera has cleared the current camera.
    if (!m_current) {
        // The first camera that is not muted or hidden by a solo; the first
        // of all when every one is.
        m_current = first;
        for (CContent* c = first; c; c = m_cameras.Next(c))
            if (!c->IsDisabled()) {
                m_current = c;
                break;
            }
    }
    const CContent& camera = *m_current;
    m_position = PositionOf(camera);
    m_yaw = camera.GetValue(TRACK_YAW) * DEGREES;
    m_pitch = camera.GetValue(TRACK_PITCH) * DEGREES;
    m_roll = camera.GetValue(TRACK_ROLL) * DEGREES;
    m_fov = camera.GetValue(TRACK_FOV) * DEGREES;
    float weights = 0;
    if (camera.GetValue(TRACK_LOOK_AT) != 0 && m_targetCount > 1)
        for (CContent* c = first; c; c = m_cameras.Next(c))
            weights += c->GetValue(TRACK_WEIGHT);
    if (m_targetCount && weights != 0) {
        if (m_targetCount == 1) {
            m_target = PositionOf(*first);
        } else {
            Coord3f sum = {0, 0, 0};
            for (CContent* c = first; c; c = m_cameras.Next(c)) {
                const float weight = c->GetValue(TRACK_WEIGHT);
                if (weight == 0)
                    break;
                sum = sum + PositionOf(*c) * weight;
            }
            m_target = sum * (1.0f / weights);
        }
        DirectionToAngles(m_position, m_target, &m_yaw, &m_pitch);
        m_up = UpFrom(m_target - m_position, m_roll);
    } else {
        Coord3f forward;
        AnglesToAxes(m_yaw, m_pitch, m_roll, &forward, &m_up, nullptr);
        // Without a look-at target, a point 1000 units ahead stands in for it: from (10, 0, 0)
        // with zero angles the target is (1010, 0, 0).
        m_target = m_position + forward * 1000.0f;
    }
    m_valid = true;
    return true;
}

bool CCameraMgr::GetLookAt(Coord3f* position, Coord3f* target, Coord3f* up, float* fov) {
    // Update runs here only while none has succeeded yet; after that the stored pose is returned
    // as it is.
    if (!m_valid && !Update())
        return false;
    // m_valid stays true once set, so this test is what stops an old pose from being returned
    // after the last camera has left.
    if (!HasCamera())
        return false;
    if (position)
        *position = m_position;
    if (target)
        *target = m_target;
    if (up)
        *up = m_up;
    if (fov)
        *fov = m_fov;
    return true;
}

bool CCameraMgr::GetAngles(Coord3f* position, float* yaw, float* pitch, float* roll, float* fov) {
    if (!m_valid && !Update())
        return false;
    if (!HasCamera())
        return false;
    if (position)
        *position = m_position;
    if (yaw)
        *yaw = m_yaw;
    if (pitch)
        *pitch = m_pitch;
    if (roll)
        *roll = m_roll;
    if (fov)
        *fov = m_fov;
    return true;
}

// A current camera with the solo flag cannot be switched away from. Otherwise the first content in
// list order that has the name or the solo flag ends the search, so a solo camera ahead of the
// named one wins. If that content is disabled, or nothing matches, the current camera stays.
void CCameraMgr::SelectCamera(uint64_t name) {
    if (m_current && (m_current->GetData().flags & CONTENT_FLAG_SOLO))
        return;
    for (CContent* c = m_cameras.Head(); c; c = m_cameras.Next(c)) {
        if (c->GetName() != name && !(c->GetData().flags & CONTENT_FLAG_SOLO))
            continue;
        if (!c->IsDisabled())
            m_current = c;
        return;
    }
}

CContent* CameraCreate(CSequence* sequence, const CinTrackGroupData* data) {
    return MemNew<CCamera>(MemCategoryGetCinema(), sequence, data);
}

CContent* CameraCutCreate(CSequence* sequence, const CinTrackGroupData* data) {
    return MemNew<CCameraCut>(MemCategoryGetCinema(), sequence, data);
}

CContent* CameraTargetCreate(CSequence* sequence, const CinTrackGroupData* data) {
    return MemNew<CCameraTarget>(MemCategoryGetCinema(), sequence, data);
}

}  // namespace Cinema
