#pragma once
// The occlusion kit's objects as the visibility pass keeps them: the count
// of the kit's users, the unit box that every dynamic kit object scales, and
// changes to kit objects (bounds, scene membership) that wait while a
// camera's visibility is resolved or the occlusion owner has paused the kit,
// and then apply in the order they were made.
//
// Kit objects belong to the render scene: it applies a change through the
// hooks of GrDeviceSetUmbraObjectHooks.

#include <cstdint>

struct GrUmbraBox {
    float min[3];
    float max[3];
};

struct GrUmbraObjectHooks {
    // The owner's kit object takes the box (kitMin/kitMax, each extent at
    // least 1; null while static occlusion is active, when the tome places
    // objects), the owner's occlusion handle takes min/max, and with a scene
    // and a kit box the object goes to the scene's cell at the box's centre.
    void (*setBounds)(void* owner, void* object, void* scene, const float* kitMin, const float* kitMax,
                      const float min[3], const float max[3]);
    void (*setMembership)(void* owner, void* object, bool add);
};
void GrDeviceSetUmbraObjectHooks(const GrUmbraObjectHooks& hooks);

// The first user makes the unit box; the last frees it and asserts that no
// change waits.
void IGrDeviceUmbraAddRef();
void IGrDeviceUmbraRelease();
uint32_t IGrDeviceUmbraGetRefCount();
// Corners (0,0,0) and (1,1,1); null while the kit has no user.
const GrUmbraBox* IGrDeviceUmbraGetBoxModel();
void IGrDeviceUmbraSetBounds(void* owner, void* object, void* scene, const float min[3], const float max[3]);
void IGrDeviceUmbraSetMembership(void* owner, void* object, bool add);
// Applies every waiting change in order, unless resolving or paused.
void IGrDeviceUmbraFlushOps();
// Clearing a set pause flushes.
void IGrDeviceUmbraSetPaused(bool paused);
unsigned IGrDeviceUmbraGetPendingCount();
