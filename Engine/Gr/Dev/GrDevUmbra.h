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

#include "Core/Collections/Array.h"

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

// ---- The kit's camera resolve -------------------------------------------------------
//
// The occlusion kit resolves a camera's visibility itself and calls back
// into the pass through a commander, one command code at a time. The kit is
// a vendor library that this platform does not load: GrDeviceSetUmbraKit
// installs one (tests install a small fake); without one the pass resolves
// by the scene's frustum culling and hands the results on through the same
// commander.

struct GrCamera;

enum GrUmbraCommandCode : uint32_t {
    GR_UMBRA_VIEW_START = 0,       // a new view: both draw lists emptied
    GR_UMBRA_DRAW_REST = 1,        // draw everything collected so far
    GR_UMBRA_CAMERA_MATRICES = 2,  // view and projection of the view
    GR_UMBRA_VISIBLE_OBJECTS = 3,  // users of visible objects
    GR_UMBRA_GROUP_END = 4,        // the first draw list goes to the sort groups
    GR_UMBRA_OCCLUSION_TESTS = 5,  // boxes drawn inside occlusion queries; their results read at once
    GR_UMBRA_TEST_RESULTS = 6,     // results of earlier tests
    GR_UMBRA_MESSAGE = 7,          // a text the kit logs
    GR_UMBRA_DEBUG_LINE = 9,       // a line of the kit's debug view
};

// One occlusion test: the query's index in the driver's query slots and the
// box it draws; the pass writes the result (the count of visible samples)
// and sets hasResult when one arrived.
struct GrUmbraOcclusionTest {
    int32_t queryIndex;
    float min[3];
    float max[3];
    bool mayWait;
    bool hasResult;
    uint32_t result;
};

struct GrUmbraCommand {
    uint32_t code;
    // GR_UMBRA_CAMERA_MATRICES: row-major 4 x 4 matrices.
    const float* view;
    const float* projection;
    // GR_UMBRA_VISIBLE_OBJECTS: the kit objects' user values
    // (GR_OCCLUSION_USER_COMPUTE marks a compute object, the others are item
    // users, GrOcclusion.h).
    uint32_t objectCount;
    const uintptr_t* objects;
    // GR_UMBRA_OCCLUSION_TESTS and GR_UMBRA_TEST_RESULTS.
    uint32_t testCount;
    GrUmbraOcclusionTest* tests;
    // GR_UMBRA_MESSAGE.
    const char* message;
    // GR_UMBRA_DEBUG_LINE: end points and colour (r, g, b, a from 0 to 1).
    float lineFrom[3];
    float lineTo[3];
    float lineColour[4];
};

using GrUmbraCommander = void (*)(const GrUmbraCommand& command);

struct GrUmbraKit {
    // Option group 0: the bits of clearMask cleared, then setBits set.
    void (*setOptions)(uint32_t clearMask, uint32_t setBits);
    // Resolves the camera's visibility, calling the commander for each
    // command; false when the camera has no kit camera.
    bool (*resolveCamera)(GrCamera* camera, GrUmbraCommander commander);
    // The tome path (static occlusion ready and metric 9 set): the loaded
    // tome's object count, and a query of the camera's frustum (perspective
    // or orthographic by its projection) that writes up to capacity visible
    // tome objects as static handles of the occlusion manager; non-zero on
    // failure. The query's visibility tests (test, the kit's, kept until the
    // camera's next query) answer boxVisible: the first (frustum and
    // occlusion) and the second (dynamic reflections). Queries of several
    // cameras may run at once on the job manager's workers.
    uint32_t (*tomeObjectCount)();
    int (*queryTome)(GrCamera* camera, uint32_t capacity, uint32_t* handles, uint32_t* count, const void** test);
    bool (*boxVisible)(const void* test, const float min[3], const float max[3], bool secondTest);
    // The frustum of a query's test for the occlusion grid: up to six planes
    // (a x + b y + c z + d >= 0 inside, z negated as the grid keeps it) and
    // the view's x/y rectangle; false, or null, when it has none (every
    // dynamic object is then tested).
    bool (*testFrustum)(const void* test, float planes[6][4], uint32_t* planeCount, float viewMin[2],
                        float viewMax[2]);
};
// Null: no kit.
void GrDeviceSetUmbraKit(const GrUmbraKit* kit);
const GrUmbraKit* IGrDeviceGetUmbraKit();

// The tome path's walk of the dynamic objects for a query's test (the grid
// cells the test's frustum sees, or every object), as a camera render with
// these pass flags takes them: the occlusion users of the items taken, in
// order, appended to out (compute objects are queued). Main thread; for
// tools and benchmarks.
void IGrDeviceUmbraCollectDynamic(const void* test, uint32_t passFlags, TArray<uintptr_t>* out);

// The commander of the pass (the command handler of the camera render under
// way); outside a resolve it does nothing.
void IGrDeviceUmbraCommand(const GrUmbraCommand& command);
// The kit's option bits for a device occlusion mode (metric 8): 4 sets 8,
// 5 sets 4, 6 sets 16, 0 to 2 none, any other 2.
uint32_t IGrDeviceUmbraOptionBits(int32_t occlusionMode);
// The end points of the lines the kit drew for the last camera render
// whose flags held GR_PASS_COLLECT_DEBUG_LINES (tests and tools).
struct DdiLineVertex;
const DdiLineVertex* IGrDeviceUmbraGetDebugLines(uint32_t* count);

// ---- Compute work of the visibility pass ----------------------------------------------
//
// Compute objects (the render scene's) that a camera sees are queued for
// their per-frame work: objects whose flag byte holds
// GR_UMBRA_COMPUTE_PRIORITY on the priority queue, the others on the normal
// one. The pump computes priority objects until one of them starts a job
// (the job manager's workers are limited), then the frame's carry-over and
// priority request lists. The frame end computes what is still requested and
// makes the frame's visible list the next frame's carry-over list.

constexpr uint32_t GR_UMBRA_COMPUTE_PRIORITY = 0x10;

struct GrUmbraComputeHooks {
    uint32_t (*flags)(void* compute);
    // Runs the compute's work for a pass; non-zero when it started a job
    // (which reports IGrDeviceComputeJobDone when it ends).
    int (*run)(void* compute, uint32_t passFlags);
};
void GrDeviceSetUmbraComputeHooks(const GrUmbraComputeHooks& hooks);
// The worker limit and the single-threaded switch (start-up; tests).
void IGrDeviceSetComputeWorkers(uint32_t workers, bool singleThreaded);

// Queues a compute object; with startPump the pump is requested and started.
void IGrDeviceQueueCompute(void* compute, bool startPump);
// Compute objects a visibility walk found, a block at a time: each queued,
// and those of the priority queue put on the frame's visible list, all
// under the compute section; with startPump the pump is requested and
// started (the main thread's walks; jobs leave it to the main thread).
void IGrDeviceQueueComputeVisible(void* const* computes, uint32_t count, bool startPump);
// Requests the pump and starts it unless it runs.
void IGrDeviceRequestComputePump();
// Runs every queued object (priority queue first) with the pass flags.
void IGrDeviceRunCompute(uint32_t passFlags);
// Drops every queued object unrun.
void IGrDeviceEmptyComputeQueues();
unsigned IGrDeviceGetQueuedComputeCount();
// The frame's request lists (priority by flag) and its visible list (only
// objects whose flag byte holds GR_UMBRA_COMPUTE_PRIORITY).
void IGrDeviceRequestCompute(void* compute);
void IGrDeviceComputeVisible(void* compute);
void IGrDeviceComputeJobStarted();
void IGrDeviceComputeJobDone();
void IGrDeviceStartComputePump();
void IGrDeviceComputePump();
// A pump flush for a camera's resolve, unless one runs.
void IGrDeviceBeginComputePump(uint32_t passFlags);
bool IGrDeviceComputeIsSingleThreaded();
// Clears the pump's request and active words (after a camera's resolve).
void IGrDeviceStopComputePump();
// The frame's end: requested objects computed with flags 0; the visible
// list becomes the carry-over list.
void IGrDeviceVisFrameEnd();
// The wait for the work that computes' callbacks handed to other threads
// (the model runtime's animation jobs, which write the bones and transforms
// a draw reads); null: none. The device calls it before each batch of
// items, so a frame never draws a model its own computes are still
// writing; the wait returns at once when nothing is in flight.
void GrDeviceSetComputeWait(void (*wait)());
void IGrDeviceWaitForComputes();
