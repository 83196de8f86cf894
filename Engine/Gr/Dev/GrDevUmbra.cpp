// Kit objects of the visibility pass: users, the unit box and the changes
// that wait for a resolve or a pause to end.

#include "Engine/Gr/Dev/GrDevUmbra.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/GrOcclusion.h"

namespace {

enum UmbraOpType : uint32_t {
    UMBRA_OP_SET_BOUNDS = 0,
    UMBRA_OP_REMOVE = 1,
    UMBRA_OP_ADD = 2,
};

// One change, held by value: the box corners are copied, but owner, object and scene are bare
// pointers that must stay valid until the change is applied.
struct UmbraOp {
    void* owner;
    uint32_t type;
    void* object;
    void* scene;
    float min[3];
    float max[3];
};

GrUmbraObjectHooks s_objectHooks = {};
uint32_t s_umbraRefCount = 0;
GrUmbraBox s_umbraObbModelBox = {{0, 0, 0}, {1, 1, 1}};
const GrUmbraBox* s_umbraObbModel = nullptr;
bool s_paused = false;
CCriticalSection s_opsLock;
TArray<UmbraOp> s_umbraOpsPending;

bool Deferring() { return IGrDeviceUmbraIsResolving() || s_paused; }

void ApplySetBounds(const UmbraOp& op) {
    if (!s_objectHooks.setBounds)
        return;
    // With null kit corners the hook still gets min and max, so only the kit box is left out.
    if (IGrOcclusionIsActive()) {
        s_objectHooks.setBounds(op.owner, op.object, op.scene, nullptr, nullptr, op.min, op.max);
        return;
    }
    float kitMax[3];
    // Widens each thin axis from its low side: min 2 and max 2.25 give a kit maximum of 3, while
    // min 2 and max 6 keep 6. The hook's last two arguments stay the unwidened box.
    for (unsigned axis = 0; axis < 3; ++axis) {
        const float extent = op.max[axis] - op.min[axis];
        kitMax[axis] = op.min[axis] + (extent < 1.0f ? 1.0f : extent);
    }
    s_objectHooks.setBounds(op.owner, op.object, op.scene, op.min, kitMax, op.min, op.max);
}

// Hooks are looked up when the change is applied, not when it is submitted; a change whose hook is
// null then is dropped.
void Apply(const UmbraOp& op) {
    if (op.type == UMBRA_OP_SET_BOUNDS)
        ApplySetBounds(op);
    else if (s_objectHooks.setMembership)
        s_objectHooks.setMembership(op.owner, op.object, op.type == UMBRA_OP_ADD);
}

void Submit(const UmbraOp& op) {
    if (Deferring()) {
        CCriticalSectionScope scope(s_opsLock);
        s_umbraOpsPending.Add(op);
        return;
    }
    Apply(op);
}

}  // namespace

void GrDeviceSetUmbraObjectHooks(const GrUmbraObjectHooks& hooks) { s_objectHooks = hooks; }

void IGrDeviceUmbraAddRef() {
    if (s_umbraRefCount++ == 0)
        s_umbraObbModel = &s_umbraObbModelBox;
}

void IGrDeviceUmbraRelease() {
    ASSERTMSG(s_umbraRefCount, "s_umbraRefCount");
    // The zero test comes first so that an unmatched release cannot wrap the unsigned count. A
    // count of 2 drops to 1 and returns; a count of 1 drops to 0 and goes on to the teardown.
    if (!s_umbraRefCount || --s_umbraRefCount)
        return;
    ASSERTMSG(s_umbraObbModel, "s_umbraObbModel");
    s_umbraObbModel = nullptr;
    CCriticalSectionScope scope(s_opsLock);
    ASSERTMSG(!s_umbraOpsPending.Count(), "!s_umbraOpsPending.Head()");
    s_umbraOpsPending.Clear();
    s_umbraOpsPending.SetAlloc(0);
}

uint32_t IGrDeviceUmbraGetRefCount() { return s_umbraRefCount; }

const GrUmbraBox* IGrDeviceUmbraGetBoxModel() { return s_umbraObbModel; }

void IGrDeviceUmbraSetBounds(void* owner, void* object, void* scene, const float min[3], const float max[3]) {
    Submit(UmbraOp{owner, UMBRA_OP_SET_BOUNDS, object, scene, {min[0], min[1], min[2]}, {max[0], max[1], max[2]}});
}

void IGrDeviceUmbraSetMembership(void* owner, void* object, bool add) {
    Submit(UmbraOp{owner, add ? UMBRA_OP_ADD : UMBRA_OP_REMOVE, object, nullptr, {0, 0, 0}, {0, 0, 0}});
}

void IGrDeviceUmbraFlushOps() {
    if (Deferring())
        return;
    // The waiting changes are taken out under the lock and applied after it is let go, so hooks
    // run without s_opsLock held and nothing they submit can alter the array being walked.
    TArray<UmbraOp> ops;
    {
        CCriticalSectionScope scope(s_opsLock);
        ops = std::move(s_umbraOpsPending);
        s_umbraOpsPending = TArray<UmbraOp>();
    }
    for (const UmbraOp& op : ops)
        Apply(op);
}

void IGrDeviceUmbraSetPaused(bool paused) {
    const bool wasPaused = s_paused;
    // The new value must be stored before the flush, which returns at once while s_paused is set.
    // If a resolve is still under way, the changes keep waiting for a later flush.
    s_paused = paused;
    if (wasPaused && !paused)
        IGrDeviceUmbraFlushOps();
}

unsigned IGrDeviceUmbraGetPendingCount() {
    CCriticalSectionScope scope(s_opsLock);
    return s_umbraOpsPending.Count();
}
