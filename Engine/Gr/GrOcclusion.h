#pragma once
// The occlusion object manager: connects renderable objects to the current
// map's precomputed visibility data (the tome of the occlusion kit, with the
// PropIDMap that names its static objects by prop keys). It hands out
// occlusion handles for static objects (props, indexed objects, static
// water) and for dynamic objects, keeps the dynamic objects' boxes in a
// coarse 2D grid of cells, and answers the visibility pass with each
// handle's user, flags and box.
//
// Everything works only while occlusion mode 1 is selected (device metric
// 9) and both the PropIDMap and the tome are loaded. The kit is reached
// through GrOcclusionSetKit; without one no tome loads, and the visibility
// pass culls by frustum alone. Main thread only.

#include <cstdint>

#include "Core/Collections/Array.h"

// Handles: bit 31 set for static handles; bits 27-30 the static type; bits
// 21-26 the tome generation; bits 0-20 the index.
constexpr uint32_t GR_OCCLUSION_NO_HANDLE = 0xFFFFFFFF;
constexpr uint32_t GR_OCCLUSION_STATIC = 0x80000000;
constexpr uint32_t GR_OCCLUSION_INDEX_MASK = 0x1FFFFF;
constexpr uint32_t GR_OCCLUSION_GENERATION_SHIFT = 21;
constexpr uint32_t GR_OCCLUSION_GENERATION_MASK = 0x3F;
constexpr uint32_t GR_OCCLUSION_TYPE_SHIFT = 27;

enum GrOcclusionStaticType : uint32_t {
    GR_OCCLUSION_PROP = 0,
    GR_OCCLUSION_INDEXED = 1,
    GR_OCCLUSION_STATIC_WATER = 2,
    GR_OCCLUSION_STATIC_TYPES = 5,
};

// User values: bit 0 marks a compute object, bit 1 the reflection object of
// an item user; otherwise an item user (GrOcclusionItemUser).
constexpr uintptr_t GR_OCCLUSION_USER_COMPUTE = 0x1;
constexpr uintptr_t GR_OCCLUSION_USER_REFLECTION = 0x2;

// What an item user points at: a render model's submodel begins with it. The
// visibility pass reads these words on any thread before it tests the
// object's box; the render items it draws for a user are the scene's to make
// (GrSceneHooks::occlusionUserItems), when they are queued.
struct GrOcclusionItemUser {
    // The camera mask: negative (bit 31 set) while the item is shown, as
    // only those are the pass's to cull; the item is taken when the mask
    // shares a bit with the camera's stamp (bits 0-7 name its passes).
    uint32_t state;
    // Render flags: GR_OCCLUSION_ALWAYS_VISIBLE draws the item whatever its box.
    uint32_t drawFlags;
};
constexpr uint32_t GR_OCCLUSION_ALWAYS_VISIBLE = 0x8000000;

inline const GrOcclusionItemUser* GrOcclusionUserItem(uintptr_t user) {
    return reinterpret_cast<const GrOcclusionItemUser*>(user & ~(GR_OCCLUSION_USER_COMPUTE | GR_OCCLUSION_USER_REFLECTION));
}

// Cells of the grid, in world units; objects past this many draw no warning.
constexpr float GR_OCCLUSION_CELL_SIZE = 3072.0f;
constexpr uint32_t GR_OCCLUSION_DYNAMIC_MAX = 60000;
constexpr uint32_t GR_OCCLUSION_TOME_BUFFER_MIN = 0x2300000;

// What the manager needs of the occlusion kit.
struct GrOcclusionKit {
    // The number of objects of a tome; false when the data is no tome.
    bool (*tomeObjectCount)(const void* data, uint32_t bytes, uint32_t* count);
};
// Null: the kit is absent.
void GrOcclusionSetKit(const GrOcclusionKit* kit);

// Render items that stay visible whatever their box (render flag 0x8000000)
// are known by this callback; null: none.
void GrOcclusionSetAlwaysVisibleTest(bool (*alwaysVisible)(uintptr_t user));

struct GrOcclusionBox {
    float min[3];
    float max[3];
};

// A dynamic object: its handle's index and value, its user, its box (z
// negated) and flags. The user is 0 once the handle is unregistered.
struct GrOcclusionSlot {
    uint32_t handleIndex;
    uint32_t value;
    uintptr_t user;
    GrOcclusionBox box;
    uint32_t flags;
};

struct GrOcclusionCell {
    uint32_t column;
    uint32_t row;
    uint32_t mark;             // the pass flags of the last collection that saw it
    TArray<uint32_t> handles;  // sorted
};

bool IGrOcclusionStaticOcclusionIsReady();
void IGrOcclusionLoadPropIdMap(const void* blob, uint32_t bytes);
void IGrOcclusionLoadTome(const void* data, uint32_t bytes);
void IGrOcclusionUnloadTome();
// The tome object of a prop key as a static handle, or GR_OCCLUSION_NO_HANDLE.
uint32_t IGrOcclusionPropHandle(uint32_t key1, uint32_t key2);
uint32_t IGrOcclusionIndexedHandle(uint32_t row, uint32_t column, uint32_t width);
// Dynamic registration; GR_OCCLUSION_NO_HANDLE while static occlusion is off.
uint32_t IGrOcclusionRegisterHandle(uintptr_t user, uint32_t value, const float min[3], const float max[3]);
void IGrOcclusionRegisterStatic(uint32_t handle, uintptr_t user, void* scene);
// Fills every static-water entry; the type-2 handle with index 0.
uint32_t IGrOcclusionTomeHasStaticWater(uintptr_t user, void* scene);
bool IGrOcclusionHasStaticWater();
void IGrOcclusionUnregisterHandle(uint32_t handle);
// Unregisters *handle when occlusion mode 1 is on and it is a handle; sets
// it to GR_OCCLUSION_NO_HANDLE.
void IGrOcclusionReleaseHandle(uint32_t* handle);
// Once per frame: freed dynamic slots are compacted and their indices reused.
void IGrOcclusionCompactHandles();
void IGrOcclusionSetHandleBounds(uint32_t handle, const float min[3], const float max[3]);
// The made cells whose box (z from -100,000 to 100,000) lies inside the
// planes (a, b, c, d with a x + b y + c z + d >= 0 inside) and under the
// view's x/y rectangle, each marked with the pass flags; the cell of the
// always-visible objects last.
void IGrOcclusionCollectCells(const float (*planes)[4], uint32_t planeCount, const float viewMin[2],
                              const float viewMax[2], uint32_t passFlags, TArray<GrOcclusionCell*>* cells);

// Lookups for the visibility pass: 0 / null / false for handles not current.
uintptr_t IGrOcclusionGetUser(uint32_t handle);
uint32_t IGrOcclusionGetFlags(uint32_t handle);
bool IGrOcclusionGetBox(uint32_t handle, float min[3], float max[3]);
void* IGrOcclusionGetScene(uint32_t handle);
uint32_t IGrOcclusionGetDynamicCount();
// The handle of the dynamic object in a slot (0 .. count - 1), or
// GR_OCCLUSION_NO_HANDLE.
uint32_t IGrOcclusionGetDynamicHandle(uint32_t slot);
// The dense slots of the dynamic objects (the visibility pass's walk of
// every object); valid until the next registration or compaction.
const GrOcclusionSlot* IGrOcclusionGetDynamicSlots(uint32_t* count);
// The slot of a current dynamic handle, or null. Any thread while the main
// thread changes nothing (the visibility jobs).
const GrOcclusionSlot* IGrOcclusionGetDynamicSlot(uint32_t handle);
// The handle indices made so far (the bound of every dynamic handle's index).
uint32_t IGrOcclusionGetHandleCount();
uint32_t IGrOcclusionGetGeneration();
// The cells that hold a handle (for tests and the debug view).
unsigned IGrOcclusionGetCellCount(uint32_t handle);
bool IGrOcclusionIsInSpecialCell(uint32_t handle);
// The occlusion mode changed (the map environment asks): active again.
void IGrOcclusionRefreshActive();
bool IGrOcclusionIsActive();
