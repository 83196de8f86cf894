/*
 * Lets the camera code run without a game world, by answering its questions from plain fields and
 * recording what it reports back. CCameraWorld owns the fake host and collision, installs the
 * host, and then creates the tweaker, the blended settings and the manager. A test sets fields on
 * the fakes, steps time with Run, and reads the result from the manager or from the counters and
 * strings kept here. World z grows downward throughout, so a normal of -1 in z points up.
 */
#pragma once
// Fakes of the camera's surroundings: an agent view with settable answers, a
// host whose options and input the test sets, a collision world of planes
// and boxes that answers sphere casts and rays exactly, and a listener that
// writes down the tweaker's notices.

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/Camera/WvCameraTweaker.h"

namespace wvtest {

class CFakeAgent final : public ICameraAgent {
public:
    Coord3f position = {0, 0, 0};
    float height = 100, radius = 10;
    Coord3f facing = {1, 0, 0};
    Coord3f velocity = {0, 0, 0};
    bool character = false, model = true;
    uint32_t race = 0, sex = 0;
    float size = 1.0f;
    float alpha = 1.0f;
    unsigned alphaCalls = 0;
    std::vector<ICameraAgentListener*> listeners;

    Coord3f GetPosition() const override { return position; }
    float GetHeight() const override { return height; }
    float GetRadius() const override { return radius; }
    Coord3f GetFacing() const override { return facing; }
    Coord3f GetVelocity() const override { return velocity; }
    bool IsCharacter() const override { return character; }
    uint32_t GetRace() const override { return race; }
    uint32_t GetSex() const override { return sex; }
    float GetSizeFactor() const override { return size; }
    bool HasModel() const override { return model; }
    void SetModelAlpha(float value) override {
        alpha = value;
        ++alphaCalls;
    }
    // Listeners are kept as plain pointers and not owned. One added twice is stored twice, and a
    // removal takes out only the first match; removing an unknown one does nothing.
    void AddCameraListener(ICameraAgentListener* listener) override { listeners.push_back(listener); }
    void RemoveCameraListener(ICameraAgentListener* listener) override {
        for (auto it = listeners.begin(); it != listeners.end(); ++it)
            if (*it == listener) {
                // The erase invalidates the iterator, so the loop must end here.
                listeners.erase(it);
                return;
            }
    }
    // Only announces the end of the agent; the object itself lives on. The loop walks a copy
    // because a listener may remove itself during the call, which would invalidate iterators into
    // the live list.
    void Destroy() {
        const std::vector<ICameraAgentListener*> copy = listeners;
        for (ICameraAgentListener* listener : copy)
            listener->OnCameraAgentDestroyed(this);
    }
};

// Axis-aligned boxes: a sphere cast hits where the sphere first touches a
// box grown by its radius (exact for faces, conservative at the edges).
struct FakeBox {
    Coord3f lo, hi;
};

inline bool SegmentBox(const Coord3f& from, const Coord3f& to, const FakeBox& box, float grow, float* t,
                       Coord3f* normal) {
    // A segment that starts inside the box never raises enter above 0, so it hits at t = 0 with a
    // zero normal.
    float enter = 0, leave = 1;
    Coord3f n = {0, 0, 0};
    const float f[3] = {from.x, from.y, from.z}, d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float lo[3] = {box.lo.x - grow, box.lo.y - grow, box.lo.z - grow};
    const float hi[3] = {box.hi.x + grow, box.hi.y + grow, box.hi.z + grow};
    for (unsigned axis = 0; axis < 3; ++axis) {
        // A segment parallel to the slab would divide by almost zero. It misses if it lies outside
        // the slab; otherwise this axis sets no limit.
        if (std::fabs(d[axis]) < 1e-9f) {
            if (f[axis] < lo[axis] || f[axis] > hi[axis])
                return false;
            continue;
        }
        float a = (lo[axis] - f[axis]) / d[axis], b = (hi[axis] - f[axis]) / d[axis];
        // Moving toward larger values meets the low face, whose normal is -1. Moving the other way
        // gives a > b, and the swap makes it the high face with +1.
        float side = -1;
        if (a > b) {
            std::swap(a, b);
            side = 1;
        }
        if (a > enter) {
            enter = a;
            n = {0, 0, 0};
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = side;
        }
        leave = std::fmin(leave, b);
        // This also rejects a box behind the start, where leave drops below 0, and one past the
        // end, where enter exceeds 1.
        if (enter > leave)
            return false;
    }
    *t = enter;
    *normal = n;
    return true;
}

class CFakeCollision final : public ICameraCollision {
public:
    std::vector<FakeBox> boxes;
    // When set, decides instead of the boxes: a blocked segment stops half way.
    std::function<bool(const Coord3f& from, const Coord3f& to, bool ray)> blocks;
    // The live count falls with each release, so a test can check for leaked shapes; the created
    // count only grows.
    unsigned sphereCasts = 0, rays = 0, spheresCreated = 0, spheresLive = 0;

    void* CreateSphere(float radius) override {
        ++spheresCreated;
        ++spheresLive;
        // The handle is just a heap copy of the radius. Each must go back to ReleaseSphere exactly
        // once, which frees it.
        return new float(radius);
    }
    void ReleaseSphere(void* shape) override {
        --spheresLive;
        delete static_cast<float*>(shape);
    }
    // Hits are appended, so the caller's array is not emptied first. At most one is added per
    // cast.
    void CastSphere(void* shape, const Coord3f& from, const Coord3f& to, TArray<CameraHit>* hits) override {
        ++sphereCasts;
        if (blocks) {
            if (blocks(from, to, false))
                hits->Add({14u, 0.5f, from + (to - from) * 0.5f, {0, 0, -1}, false});
            return;
        }
        Cast(from, to, *static_cast<float*>(shape), hits);
    }
    // The third argument is ignored, so every box stops a ray. On a miss the output point is left
    // untouched.
    bool CastRay(const Coord3f& from, const Coord3f& to, uint32_t, Coord3f* hit) override {
        ++rays;
        if (blocks) {
            if (!blocks(from, to, true))
                return false;
            *hit = from + (to - from) * 0.5f;
            return true;
        }
        TArray<CameraHit> found;
        Cast(from, to, 0, &found);
        if (!found.Count())
            return false;
        *hit = found[0].position;
        return true;
    }

private:
    void Cast(const Coord3f& from, const Coord3f& to, float radius, TArray<CameraHit>* hits) {
        // Any value above 1 means no hit yet, since SegmentBox returns t between 0 and 1. The
        // nearest box wins, and on a tie the earlier one in the list.
        float best = 2;
        CameraHit hit = {};
        for (const FakeBox& box : boxes) {
            float t;
            Coord3f n;
            if (SegmentBox(from, to, box, radius, &t, &n) && t < best) {
                best = t;
                hit = {14u, t, from + (to - from) * t, n, false};
            }
        }
        if (best <= 1)
            hits->Add(hit);
    }
};

class CFakeHost final : public ICameraHost {
public:
    // Indexed by CameraOption, so the order of these values must follow that enumeration.
    float options[CAMERA_OPTIONS] = {0, 0, 3, 50, 100, 0, 0, 0, 0};
    bool commandLineFov = false, shake = true, invertMouse = false, detached = false, noFirstPerson = false;
    Coord2f stick = {0, 0};
    ICameraAgent* controlled = nullptr;
    ICameraCollision* collision = nullptr;
    // With z downward, this huge value puts the ground far below everything, so terrain plays no
    // part until a test sets it.
    float terrain = 1e30f;
    std::vector<std::string> modeChanges;
    float viewport[4] = {-1, -1, 1, 1};
    bool freeCamera = false;

    bool GetCommandLineFlag(unsigned flag) override { return flag == CAMERA_COMMAND_LINE_FOV && commandLineFov; }
    bool GetServerFlag(unsigned flag) override { return flag == CAMERA_SERVER_NO_FIRST_PERSON && noFirstPerson; }
    bool GetUiFlag(unsigned flag) override {
        return flag == CAMERA_UI_FLAG_SHAKE ? shake : flag == CAMERA_UI_FLAG_INVERT_MOUSE ? invertMouse : false;
    }
    float GetOption(CameraOption option) override { return options[option]; }
    Coord2f GetRightStick() override { return stick; }
    bool IsDetachedView() override { return detached; }
    void ToggleDetachedView() override { detached = !detached; }
    ICameraAgent* GetControlledAgent() override { return controlled; }
    float GetTerrainHeight(float, float) override { return terrain; }
    void SetFreeCamera(bool on) override { freeCamera = on; }
    void SetViewport(float l, float t, float r, float b) override {
        viewport[0] = l;
        viewport[1] = t;
        viewport[2] = r;
        viewport[3] = b;
    }
    void OnCameraModeChanged(unsigned mode, const void* value) override {
        // Only whether the pointer is null is recorded, giving strings such as "3 on" and "1 off";
        // the value behind it is not read.
        modeChanges.push_back(std::to_string(mode) + (value ? " on" : " off"));
    }
    ICameraCollision* GetCollision() override { return collision; }
};

class CNoticeLog final : public ICameraTweakerNotify {
public:
    std::vector<std::string> lines;
    bool unregisterOnDestroy = true;

    void OnCameraTweakerChanged(CameraNotice notice, const CameraOldValue& old) override {
        char line[96];
        std::snprintf(line, sizeof line, "%u %g %g %d", unsigned(notice), double(old.value[0]), double(old.value[1]),
                      old.integer);
        lines.push_back(line);
    }
    void OnCameraTweakerDestroyed() override {
        lines.push_back("destroyed");
        // By default the listener unregisters from inside the callback; clearing the flag leaves
        // it registered.
        if (unregisterOnDestroy)
            CameraSettings()->Unregister(this);
    }
};

// The tweaker, the blended settings and the manager over a fake host, as
// the world view context sets them up.
class CCameraWorld {
public:
    CFakeHost host;
    CFakeCollision collision;

    // The host is installed before anything is created, and the sink comes last because it needs
    // the manager to exist.
    CCameraWorld() {
        host.collision = &collision;
        CameraSetHost(&host);
        CameraTweakerCreate();
        WvCameraSettingsGet()->Start();
        CameraManagerCreate();
        WvCameraSettingsGet()->SetZoomRangeSink(CameraManager());
    }
    // Takes things down in the reverse order. The host goes last, and as a member it outlives this
    // body, so the others can still reach it while they end.
    ~CCameraWorld() {
        CameraManagerDestroy();
        WvCameraSettingsGet()->End();
        CameraTweakerDestroy();
        CameraSetHost(nullptr);
    }
    CWvCameraManager* Manager() { return CameraManager(); }
    // Runs whole steps only, so 0.5 s at a step of 0.2 makes three frames and 0.6 s. The small
    // margin absorbs rounding in the sum, which could otherwise add a frame.
    void Run(float seconds, float dt = 1 / 60.0f) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) {
            // The settings advance first, so the manager's update works with this frame's blended
            // values.
            WvCameraSettingsGet()->Advance(dt);
            CameraManager()->Update(dt, dt);
        }
    }
};

}  // namespace wvtest
