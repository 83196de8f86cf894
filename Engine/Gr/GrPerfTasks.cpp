/*
 * Named tasks are recorded with start and end times into one of two buffers, while the other keeps
 * the last ended frame for drawing. Nothing is timed until the first GrPerfDrawTasks call creates
 * the buffers; the end of a frame closes the current buffer and swaps the two. Begin and end calls
 * must pair up within a frame, as a small stack of names finds the record to close. Apart from the
 * timing, each begin and end also sends a command to the driver when a device is available.
 */
#include <cstring>
#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrPerfInt.h"

namespace {

constexpr uint32_t MARKER_COLOR = 0xFF000000;
constexpr uint32_t OUTLINE_COLOR = 0xFF000000;
constexpr uint32_t BACKGROUND_COLOR = 0x80000000;
constexpr uint32_t TASK_COLORS[] = {0xFF34D8E8, 0xFF85FF27, 0xFFFFE70B, 0xFFFF7A01, 0xFFFF0035};
constexpr unsigned TASK_COLOR_COUNT = sizeof(TASK_COLORS) / sizeof(TASK_COLORS[0]);

// The name is kept as a pointer and later compared as one, so its text has to outlive the drawing
// of the frame.
struct TaskRecord {
    uint32_t level;
    const char* name;
    uint64_t start;
    uint64_t end;
};

struct TaskBuffer {
    uint64_t start = 0;
    uint64_t end = 0;
    TArray<TaskRecord> records{64};
};

// Task timing belongs to the one thread that ends frames and draws the
// timeline: its processor time is what the timeline measures.
bool s_timingOn = false;
const char* s_taskNameStack[GR_PERF_MAX_TASK_LEVELS];
unsigned s_taskLevel = 0;
TaskBuffer* s_buffers = nullptr;  // two, used alternately
// Index of the buffer being filled; s_current ^ 1 is the last ended frame.
unsigned s_current = 0;
float s_scale = 1.0f;

uint64_t Now() {
    uint64_t ns = 0;
    TimeGetThreadCpuTime(&ns);
    return ns;
}

TaskBuffer& Current() { return s_buffers[s_current]; }

void SendMarker(const char* name) {
    const uint32_t textBytes = StrLen(name) + 1;
    // The text is padded to whole 4-byte words: a name of 5 characters takes 6 bytes with its
    // terminator, and (6 + 3) & ~3 gives 8.
    const uint32_t size = static_cast<uint32_t>(sizeof(DdiCmdMarker)) + ((textBytes + 3) & ~3u);
    DdiCmdMarker* cmd = static_cast<DdiCmdMarker*>(IGrDeviceAllocCommand(size));
    cmd->header.type = DDI_CMD_MARKER;
    cmd->color = MARKER_COLOR;
    std::memcpy(cmd + 1, name, textBytes);
    IGrDeviceSubmitCommands();
}

void SendMarkerEnd() {
    DdiCmd* cmd = static_cast<DdiCmd*>(IGrDeviceAllocCommand(sizeof(DdiCmd)));
    cmd->type = DDI_CMD_NOP;
    IGrDeviceSubmitCommands();
}

}  // namespace

void GrPerfTasksEndFrame() {
    if (!s_timingOn)
        return;
    // The end belongs to the buffer being closed, so it has to be written before the swap below.
    Current().end = Now();
    // Tasks still open are dropped with the frame.
    s_taskLevel = 0;
    s_current ^= 1;
    Current().records.Clear();
    Current().start = Now();
}

void GrPerfTasksShutdown() {
    if (s_buffers) {
        // The buffers were constructed in place in one raw block, so they are destroyed by hand
        // before the block is freed.
        s_buffers[0].~TaskBuffer();
        s_buffers[1].~TaskBuffer();
        MEM_FREE(s_buffers);
    }
    s_buffers = nullptr;
    s_timingOn = false;
    s_taskLevel = 0;
    s_current = 0;
    s_scale = 1.0f;
}

bool GrPerfBeginTask(const char* name) {
    if (s_timingOn) {
        ASSERTMSG(s_taskLevel < GR_PERF_MAX_TASK_LEVELS, "s_taskLevel < arrsize(s_taskNameStack)");
        const uint64_t now = Now();
        // Start and end are equal at first, so a task that is not closed before its frame ends has
        // no length, and the drawing skips it.
        Current().records.Add(TaskRecord{s_taskLevel, name, now, now});
        s_taskNameStack[s_taskLevel++] = name;
    }
    if (GrDeviceIsAvailable())
        SendMarker(name);
    return true;
}

void GrPerfEndTask() {
    if (s_timingOn) {
        const uint64_t now = Now();
        if (!s_taskLevel)
            return;
        const char* name = s_taskNameStack[s_taskLevel - 1];
        TArray<TaskRecord>& records = Current().records;
        // The search goes back from the newest record, because children opened later lie behind
        // their parent. With A at 0 and its closed child B at 1, closing A starts at 1 and stops
        // at 0.
        int index = static_cast<int>(records.Count()) - 1;
        while (index >= 0 && records[static_cast<unsigned>(index)].name != name)
            --index;
        ASSERT(index >= 0);
        --s_taskLevel;
        if (index >= 0)
            records[static_cast<unsigned>(index)].end = now;
    }
    if (GrDeviceIsAvailable())
        SendMarkerEnd();
}

float GrPerfGetTaskScale() { return s_scale; }

void GrPerfDrawTasks(IGrPerfCanvas* canvas) {
    if (!s_buffers) {
        // The thread's processor time is per thread: no pinning to one
        // processor is needed to compare its readings.
        s_buffers = static_cast<TaskBuffer*>(MEM_ALLOC(2 * sizeof(TaskBuffer), MemCategoryGetGr()));
        new (&s_buffers[0]) TaskBuffer();
        new (&s_buffers[1]) TaskBuffer();
        // The probe shows whether the thread's processor time can be read at all; timing stays off
        // if not. It also serves as the start of the first recorded frame.
        uint64_t probe;
        s_timingOn = TimeGetThreadCpuTime(&probe);
        Current().start = probe;
    }
    unsigned levelCounts[GR_PERF_MAX_TASK_LEVELS] = {};
    canvas->Begin();
    const TaskBuffer& frame = s_buffers[s_current ^ 1];
    // A frame without length, such as the still empty buffer on the first call, counts as 1, so
    // that the divisions by length below stay defined.
    float length = static_cast<float>(frame.end - frame.start);
    if (frame.end == frame.start)
        length = 1.0f;
    // The scale moves in powers of two and carries over between calls, so small changes in frame
    // time do not make the picture jump. From 1, a length of 100 takes it to 32; there it stays
    // for lengths from 8 to 128.
    while (length * 0.25f > s_scale)
        s_scale *= 2.0f;
    while (s_scale > length * 4.0f)
        s_scale *= 0.5f;
    uint32_t depth = 0;
    for (const TaskRecord& record : frame.records)
        depth = record.level > depth ? record.level : depth;
    const uint32_t lineHeight = canvas->GetLineHeight();
    const uint32_t width = canvas->GetTargetWidth();
    // Leaves a margin of 8 pixels on each side. A target of 16 pixels or less gives 0, where the
    // unsigned subtraction would wrap.
    const float usable = static_cast<float>(width > 16 ? width - 16 : 0);
    canvas->FillRect(8, 8, 8 + MathFloorToUnsignedLarge(length / s_scale * usable),
                     8 + depth * (lineHeight + 2) + lineHeight, BACKGROUND_COLOR);
    // Labels begin at a fixed height whatever the frame's depth, so the list stays in place from
    // frame to frame: with a line height of 14, at 17 * 14 + 8 = 246.
    uint32_t labelY = 17 * lineHeight + 8;
    for (const TaskRecord& record : frame.records) {
        const float share = static_cast<float>(record.end - record.start) / length * 100.0f;
        // A task whose share rounds to 0, say 0.3 percent, gets neither bar nor label and does not
        // advance the colours.
        const unsigned percent = MathRoundToUnsignedLarge(share);
        if (!percent)
            continue;
        const uint32_t x0 = MathFloorToUnsignedLarge(static_cast<float>(record.start - frame.start) / s_scale * usable);
        const uint32_t x1 = MathFloorToUnsignedLarge(static_cast<float>(record.end - frame.start) / s_scale * usable);
        // The count within the level starts at 1, so successive bars of a level take different
        // colours: the first two at level 0 get entries 1 and 2, the first at level 1 gets entry
        // 2.
        const unsigned count = ++levelCounts[record.level];
        const uint32_t color = TASK_COLORS[(count + record.level) % TASK_COLOR_COUNT];
        const uint32_t y0 = 8 + record.level * (lineHeight + 2);
        canvas->FillRect(x0 + 8, y0, x1 + 8, y0 + lineHeight, color);
        canvas->FrameRect(x0 + 8, y0, x1 + 8, y0 + lineHeight, OUTLINE_COLOR);
        char16_t label[128];
        StrPrintf(label, 128, u"%S (%d)", record.name, static_cast<int>(percent));
        canvas->DrawText(16 * record.level + 8, labelY, color, label);
        char16_t name[128];
        StrPrintf(name, 128, u"%S", record.name);
        // The name goes onto the bar only when it is narrower than the bar; the list of labels
        // shows it in either case.
        if (canvas->GetTextWidth(name) < x1 - x0)
            canvas->DrawText(x0 + 8, y0, OUTLINE_COLOR, name);
        labelY += lineHeight;
    }
    canvas->Render();
}
