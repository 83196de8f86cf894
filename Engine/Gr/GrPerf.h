#pragma once
// Graphics performance counters and task timing.
//
// One block of GR_COUNTERS unsigned counters that only grow (by additions,
// wrapping); a one-second history of frame records lets any counter be read
// per frame, per second or as a running total. Named tasks nest inside a
// frame and are timed with the calling thread's processor time; the last
// ended frame's tasks can be drawn as a timeline.
//
// The history, the saved block and the tasks belong to the thread that ends
// frames; additions come from any thread (the driver adds from the thread
// that runs its commands) and are relaxed atomics: every reading is a
// statistic, and no order between counters is needed.

#include <cstdint>

constexpr unsigned GR_COUNTERS = 69;
constexpr unsigned GR_COUNTER_FRAMES = 4;

// Counters the graphics back end writes.
constexpr unsigned GR_COUNTER_MODEL_LIST_RENDERS = 0;
constexpr unsigned GR_COUNTER_DRAW_CALLS = 2;
// Glyph pages in use, added at each font frame step.
constexpr unsigned GR_COUNTER_FONT_PAGES = 3;
constexpr unsigned GR_COUNTER_LIGHTS = 9;
constexpr unsigned GR_COUNTER_LIGHTS_POINT = 10;
constexpr unsigned GR_COUNTER_LIGHTS_SPOT = 11;
constexpr unsigned GR_COUNTER_LIGHTS_VOLUME = 12;
constexpr unsigned GR_COUNTER_MATERIALS = 13;
constexpr unsigned GR_COUNTER_TEXTURE_SETS = 14;
constexpr unsigned GR_COUNTER_MODEL_LIST_MODELS = 15;
constexpr unsigned GR_COUNTER_DYNAMIC_OCCLUDERS = 16;
// Objects the visibility contexts found, by the pass kind of the context,
// the duplicates among them, and their compute objects.
constexpr unsigned GR_COUNTER_VIS_SHADOW = 17;
constexpr unsigned GR_COUNTER_VIS_NORMAL_SPECULAR_DEPTH = 18;
constexpr unsigned GR_COUNTER_VIS_SPOT_LIGHT = 19;
constexpr unsigned GR_COUNTER_VIS_COMPUTE = 20;
constexpr unsigned GR_COUNTER_VIS_SHADOW_DUPLICATES = 23;
constexpr unsigned GR_COUNTER_VIS_NORMAL_SPECULAR_DEPTH_DUPLICATES = 24;
constexpr unsigned GR_COUNTER_VIS_SPOT_LIGHT_DUPLICATES = 25;
// Every cloud advance adds its particle total.
constexpr unsigned GR_COUNTER_CLOUD_PARTICLES = 26;
// Texture files waiting to load, added at every frame's end.
constexpr unsigned GR_COUNTER_TEXTURE_PENDING_LOADS = 42;
constexpr unsigned GR_COUNTER_TEXTURES = 43;
constexpr unsigned GR_COUNTER_TEXTURE_MEMORY = 44;
constexpr unsigned GR_COUNTER_BOUND_TEXTURE_BYTES = 67;
constexpr unsigned GR_COUNTER_VIDEO_MEMORY = 68;

enum GrPerfPeriod : uint32_t {
    GR_PERIOD_AVERAGE = 0,     // per frame over the history, rounded
    GR_PERIOD_CURRENT = 1,     // this frame so far
    GR_PERIOD_LAST_FRAME = 2,  // the last ended frame
    GR_PERIOD_HISTORY = 3,     // over the history (about the last second)
    GR_PERIOD_TOTAL = 4,       // running total at the end of the last frame
    GR_PERIODS = 5,
};

// The most tasks open at once.
constexpr unsigned GR_PERF_MAX_TASK_LEVELS = 16;

void GrPerfAddCounter(unsigned counter, uint32_t value);
// Asserts "counter < GR_COUNTERS" and a period below GR_PERIODS.
uint32_t GrPerfGetCounter(unsigned counter, uint32_t period);
// The front end's end of frame: counts the frame, pushes a record of every
// counter with the time (TimeGetMs), drops records older than a second
// (keeping the newest one that is at least that old) and starts the next
// frame's task buffer.
void GrPerfEndFrame();

// Copies the live counters aside and back (the restore leaves counters 7,
// 26 and 44 as they are).
void GrPerfSaveCounters();
void GrPerfRestoreCounters();

// Opens a named task (at most 16 nested); the name must live until the
// frame's timeline is drawn. With a device active, the driver also gets a
// marker command. Returns true.
bool GrPerfBeginTask(const char* name);
// Closes the innermost open task; at depth 0 it does nothing at all.
void GrPerfEndTask();

// What the timeline is drawn on: the debug overlay's 2D drawing (pixels,
// colours ARGB).
class IGrPerfCanvas {
public:
    // Starts a drawing at the target's size over the whole viewport.
    virtual void Begin() = 0;
    virtual uint32_t GetLineHeight() = 0;
    virtual uint32_t GetTargetWidth() = 0;
    virtual uint32_t GetTextWidth(const char16_t* text) = 0;
    virtual void FillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t color) = 0;
    virtual void FrameRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t color) = 0;
    virtual void DrawText(uint32_t x, uint32_t y, uint32_t color, const char16_t* text) = 0;
    virtual void Render() = 0;

protected:
    ~IGrPerfCanvas() = default;
};

// Draws the last ended frame's tasks. The first call switches task timing
// on (tasks are recorded only from then on).
void GrPerfDrawTasks(IGrPerfCanvas* canvas);
// The timeline's scale: the processor time its width stands for (ns).
float GrPerfGetTaskScale();

// The performance log's report of a blit without a direct routine; the log
// has no sink in this program, so nothing is formatted.
void GrPerfReportBlit(const char* sourcePath, unsigned line, const char* caller, uint32_t sourceFormat,
                      uint32_t destFormat, uint32_t bltFlags);

// Builds the frame history (one record of zero counters) and registers its
// teardown; does nothing when it exists.
void GrPerfStartup();
