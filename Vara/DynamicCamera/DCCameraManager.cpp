// The dynamic camera manager: the priority table, the per-update walk over
// the cameras, the blend and the output pose.

#include "Vara/DynamicCamera/DCCameraManager.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"

namespace {

// Keeps cameras sorted by priority, lets the lowest number drive the view, and turns the shared
// m_data into an eye, target, up and field of view. Init must run first: adding, updating,
// querying and removing all assert its flag. AddCamera and RemoveCamera decide which camera is
// activated. Update resets m_data, updates the activated camera and one that is blending out, then
// finishes the pose that GetOutput reads. m_priorities, m_nodes and m_handles describe the same
// cameras and have to change together.
constexpr float MATH_EPSILON_DEFAULT = 1e-6f;

// Tests the squared length, which saves a square root; a tolerance of 0.000002 there allows the
// length itself to be off by about 0.000001.
bool MathIsUnitVector(const Coord3f& v) {
    const float squared = MathDot(v, v);
    return squared >= 0.999998f && squared <= 1.000002f;
}

}  // namespace

// Cameras must be taken back through RemoveCamera before this runs, since nothing here frees them.
DCCameraManager::~DCCameraManager() { ASSERTMSG(m_priorities.Count() == 0, "m_priorities.Count() == 0"); }

void DCCameraManager::Init(const Coord3f& worldForward, const Coord3f& worldUp, const Coord3f& pivot,
                           const Quaternion& orientation, const float pitchLimits[2], float distance,
                           const TArray<DCCameraParameter>& parameters, uint32_t orientationMode) {
    ASSERTMSG(parameters.Count() >= CAMERA_PARAMETER_EX, "parameters.Count() >= CAMERA_PARAMETER_EX");
    ASSERTMSG(MathIsUnitVector(worldForward), "MathIsUnitVector(worldForward)");
    ASSERTMSG(MathIsUnitVector(worldUp), "MathIsUnitVector(worldUp)");
    ASSERTMSG(std::fabs(MathDot(worldForward, worldUp)) < MATH_EPSILON_DEFAULT,
              "fabs(MathDotProduct(worldForward, worldUp)) < MATH_EPSILON_DEFAULT");
    m_worldUp = worldUp;
    m_worldForward = worldForward;
    // Unit, perpendicular inputs make the cross product a unit vector too: forward {1,0,0} and up
    // {0,0,-1} give right {0,1,0}.
    m_worldRight = MathCross(worldForward, worldUp);
    m_data.Init(pivot, orientation, pitchLimits, distance, m_worldUp, m_worldForward, m_worldRight, parameters,
                orientationMode);
    m_data.Reset();
    m_flags |= FLAGS_INITIALIZED;
}

TArray<DCCameraManager::Entry>* DCCameraManager::Node(int priority) {
    TArray<Entry>* node = m_nodes.Get(priority);
    ASSERTMSG(node, "nodes");
    return node;
}

void DCCameraManager::Update(uint32_t elapsedMs) {
    ASSERTMSG(IsInitialized(), "(m_flags & FLAGS_INITIALIZED) != 0");
    m_data.Reset();
    DCCamera* activeCamera = nullptr;
    bool blending = false;
    for (int priority : m_priorities)
        for (Entry& entry : *Node(priority)) {
            DCCamera* camera = entry.camera;
            if (camera->IsActivated()) {
                ASSERTMSG(!activeCamera, "!activeCamera");
                camera->Update(elapsedMs, this);
                activeCamera = camera;
            } else if (camera->IsDeactivating()) {
                // One camera blends out; the others are cut.
                if (!blending) {
                    // The walk goes from the lowest number up, so with cameras blending out at
                    // priorities 2 and 5, the one at 2 goes on and the one at 5 is cut.
                    blending = true;
                    camera->Update(elapsedMs, this);
                } else {
                    camera->Deactivate(0);
                }
            }
        }
    // Input is wiped in a second walk because cameras may share one subject; clearing it during
    // the first could take the input from a camera updated later.
    for (int priority : m_priorities)
        for (Entry& entry : *Node(priority))
            if (!entry.camera->IsDeactivated())
                entry.camera->GetSubject()->ClearInput();
    m_data.ApplyPendingTransforms();
    if (activeCamera)
        if (IDCFinalizer* finalizer = activeCamera->CurrentFinalizer())
            finalizer->Apply(&m_data);
    m_data.Finalize();
    if (activeCamera && !activeCamera->IsDeactivated())
        activeCamera->Publish(m_data, false);
}

uint32_t DCCameraManager::AddCamera(DCCamera* camera, uint32_t activationTime, int priority) {
    ASSERTMSG(IsInitialized(), "(m_flags & FLAGS_INITIALIZED) != 0");
    ASSERTMSG(camera, "camera");
    ASSERTMSG(camera->IsInitialized(), "camera->IsInitialized()");
    const uint32_t handle = m_nextHandle++;
    // Compared before the insertion below, while m_priorities[0] is still the old top. A camera
    // takes over only when its number is strictly lower: with 5 on top, a new 5 waits, while a 3
    // activates and the old camera fades out over the newcomer's activation time.
    if (!m_priorities.Count() || priority < m_priorities[0]) {
        camera->Activate(activationTime, m_data);
        if (m_priorities.Count())
            for (Entry& entry : *Node(m_priorities[0]))
                if (entry.camera->IsActivated())
                    entry.camera->Deactivate(activationTime);
    }
    // Finds the sorted position: adding 3 to {2, 5} stops at index 1 and gives {2, 3, 5}. A
    // priority that is already listed keeps its node, and the camera joins the end of it.
    unsigned at = 0;
    while (at < m_priorities.Count() && m_priorities[at] < priority)
        ++at;
    if (at == m_priorities.Count() || m_priorities[at] != priority) {
        m_priorities.InsertAt(at) = priority;
        m_nodes.Add(priority, TArray<Entry>(21));
    }
    m_handles.Add(handle, priority);
    Node(priority)->Add({handle, camera, activationTime});
    return handle;
}

DCCamera* DCCameraManager::RemoveCamera(uint32_t handle) {
    ASSERTMSG(IsInitialized(), "(m_flags & FLAGS_INITIALIZED) != 0");
    const int* found = m_handles.Get(handle);
    if (!found)
        return nullptr;
    const int priority = *found;
    TArray<Entry>* node = Node(priority);
    unsigned index = 0;
    while (index < node->Count() && (*node)[index].handle != handle)
        ++index;
    ASSERTMSG(index < node->Count(), "nodes");
    DCCamera* camera = (*node)[index].camera;
    const bool wasActive = camera->IsActivated();
    if (wasActive) {
        camera->Deactivate(0);
        camera->Publish(m_data, true);
    }
    node->RemoveAt(index);
    // An emptied priority has to leave both tables, because m_priorities[0] is taken as the top
    // and its node is expected to hold a camera.
    if (!node->Count()) {
        m_nodes.Remove(priority);
        for (unsigned i = 0; i < m_priorities.Count(); ++i)
            if (m_priorities[i] == priority) {
                m_priorities.RemoveAt(i);
                break;
            }
    }
    m_handles.Remove(handle);
    // A successor is needed only if the removed camera was the activated one; otherwise that one
    // is still running. It starts with the activation time stored when it was added.
    if (wasActive && m_priorities.Count()) {
        TArray<Entry>* top = Node(m_priorities[0]);
        ASSERTMSG(top->Count() > 0, "nodes.Count() > 0");
        // The newest camera of the new top priority takes over.
        top->Top().camera->Activate(top->Top().activationTime, m_data);
    }
    return camera;
}

int DCCameraManager::GetPriority(uint32_t handle) const {
    ASSERTMSG(IsInitialized(), "(m_flags & FLAGS_INITIALIZED) != 0");
    const int* priority = m_handles.Get(handle);
    return priority ? *priority : -1;
}

// A camera that is still blending out counts as well, so this can be true when none is activated.
bool DCCameraManager::HasActiveCamera() const {
    ASSERTMSG(IsInitialized(), "(m_flags & FLAGS_INITIALIZED) != 0");
    for (int priority : m_priorities) {
        const TArray<Entry>* node = m_nodes.Get(priority);
        ASSERTMSG(node, "nodes");
        for (const Entry& entry : *node)
            if (!entry.camera->IsDeactivated())
                return true;
    }
    return false;
}

void DCCameraManager::GetOutput(Coord3f* eye, Coord3f* up, Coord3f* target, float* fov) const {
    ASSERTMSG(IsInitialized(), "(m_flags & FLAGS_INITIALIZED) != 0");
    // The world axes are turned by the current orientation, then the eye is set back along forward
    // and shifted. With no rotation, forward {1,0,0}, up {0,0,-1}, pivot {0,0,-80}, distance 100,
    // eye-up 50 and eye-right 0, the eye is {-100,0,-130}.
    const Quaternion& q = m_data.GetOrientation();
    const Coord3f f = DCRotate(m_worldForward, q);
    const Coord3f r = DCRotate(m_worldRight, q);
    const Coord3f u = DCRotate(m_worldUp, q);
    const TArray<DCCameraParameter>& p = m_data.GetParameters();
    const Coord3f& pivot = m_data.GetPivot();
    *eye = pivot - f * m_data.GetDistance() + r * p[CAMERA_PARAMETER_EYE_RIGHT].GetEffectiveValue() +
           u * p[CAMERA_PARAMETER_EYE_UP].GetEffectiveValue();
    *target = pivot + r * p[CAMERA_PARAMETER_TARGET_RIGHT].GetEffectiveValue() +
              u * p[CAMERA_PARAMETER_TARGET_UP].GetEffectiveValue();
    *up = u;
    *fov = p[CAMERA_PARAMETER_FOV].GetEffectiveValue() * DC_DEGREES;
}

void DCCameraManager::SetCurrentPose(const Coord3f& pivot, const Quaternion& orientation) {
    ASSERTMSG(IsInitialized(), "(m_flags & FLAGS_INITIALIZED) != 0");
    m_data.SetCurrentPose(pivot, orientation);
}
