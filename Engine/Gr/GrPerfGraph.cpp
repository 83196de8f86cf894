/*
 * Graph objects own copies of their description and the latest sample, and reach the driver by id.
 * A sample is copied into the graph, then into a command that is submitted at once. In the other
 * direction the driver side looks a graph up by id under the id tables' lock, to read its
 * description or to store its toggle mask. At startup a maker function is placed in the device's
 * render hooks, through which the device gets its frame-time graph behind a small interface;
 * teardown takes the hook out again.
 */
#include "Engine/Gr/GrPerfGraph.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9DdiCmd.h"

// The description is fixed by the constructor; afterwards just the preferred flag, the toggle mask
// and the values change. That lets GrPerfGraphGetInfo hand out pointers into the arrays without
// copying them.
class GrPerfGraph final : public GrIdObject {
public:
    uint32_t m_preferred = 0;
    char16_t* m_title = nullptr;
    TArray<char16_t*> m_seriesNames;
    TArray<uint32_t> m_seriesColors;
    float m_range[2] = {0.0f, 0.0f};
    TArray<char16_t*> m_toggleNames;
    // Written whole by the driver's key handler, read by the owner.
    std::atomic<uint32_t> m_toggles{0xFFFFFFFFu};
    // One slot per series, sized once.
    TArray<float> m_values;

private:
    friend struct MemAccess;
    GrPerfGraph(const char16_t* title, uint32_t seriesCount, const char16_t* const* seriesName,
                const uint32_t* seriesColor, const float valueRange[2], uint32_t toggleCount,
                const char16_t* const* toggleName)
        : GrIdObject(DDI_ID_PERF_GRAPH), m_title(StrDup(title)) {
        m_seriesNames.SetCount(seriesCount);
        for (uint32_t i = 0; i < seriesCount; ++i)
            m_seriesNames[i] = StrDup(seriesName[i]);
        m_seriesColors.Assign(seriesColor, seriesCount);
        m_range[0] = valueRange[0];
        m_range[1] = valueRange[1];
        m_toggleNames.SetCount(toggleCount);
        for (uint32_t i = 0; i < toggleCount; ++i)
            m_toggleNames[i] = StrDup(toggleName[i]);
        // This count fixes the size of each later sample: GrPerfGraphSetValuesUnchecked takes it
        // for both of its copies and for the command's size.
        m_values.SetCount(seriesCount);
    }
    ~GrPerfGraph() override {
        // Leave the id tables before the description goes: the driver reads
        // it under their lock.
        IGrIdUnregister(this);
        MEM_FREE(m_title);
        for (char16_t* name : m_seriesNames)
            MEM_FREE(name);
        for (char16_t* name : m_toggleNames)
            MEM_FREE(name);
    }
};

namespace {

GrPerfGraph* Checked(GrPerfGraph* graph) {
    ASSERTMSG(graph, "ptr");
    return graph;
}

// The device's frame-time graph behind the front end's interface.
class CFrameTimeGraph final : public IGrFrameGraph {
public:
    // The order of the values has to follow NAMES in CreateFrameTimeGraph, raw time first and
    // smoothed time second, and their number has to match the 2 series made there.
    void AddSample(float rawMs, float smoothMs) override {
        const float values[2] = {rawMs, smoothMs};
        GrPerfGraphSetValuesUnchecked(m_graph, values);
    }
    // Gives up the graph's reference and then the wrapper itself, so the interface pointer is dead
    // after this call.
    void Release() override {
        GrPerfGraphRelease(m_graph);
        MemDelete(this);
    }

private:
    friend struct ::MemAccess;
    explicit CFrameTimeGraph(GrPerfGraph* graph) : m_graph(graph) {}
    ~CFrameTimeGraph() = default;
    GrPerfGraph* m_graph;
};

// The wrapper takes over the one reference that creation returns and gives it back in its Release.
// With 0 toggles the null name list is not read.
IGrFrameGraph* CreateFrameTimeGraph() {
    static const char16_t* const NAMES[2] = {u"Time", u"Smooth time"};
    static const uint32_t COLORS[2] = {0xff4040ffu, 0xffffff00u};
    static const float RANGE[2] = {0.0f, 100.0f};
    GrPerfGraph* graph = GrPerfGraphCreateUnchecked(u"Frame Time (ms)", 2, NAMES, COLORS, RANGE, 0, nullptr);
    return MemNew<CFrameTimeGraph>(MemCategoryGetGr(), graph);
}

// The hooks are read, changed and written back as a whole, so the other hooks stay as they are.
// The comparison leaves a maker that somebody else has installed since then in place.
void PerfGraphTeardown() {
    GrRenderHooks hooks = GrDeviceGetRenderHooks();
    if (hooks.createFrameTimeGraph == &CreateFrameTimeGraph)
        hooks.createFrameTimeGraph = nullptr;
    GrDeviceSetRenderHooks(hooks);
}

}  // namespace

GrPerfGraph* GrPerfGraphCreate(const char16_t* title, uint32_t seriesCount, const char16_t* const* seriesName,
                               const uint32_t* seriesColor, const float valueRange[2], uint32_t toggleCount,
                               const char16_t* const* toggleName) {
    ASSERT(title);
    ASSERT(seriesCount);
    ASSERT(seriesName);
    ASSERT(seriesColor);
    ASSERTMSG(toggleCount <= GR_PERF_GRAPH_MAX_TOGGLES, "toggleCount <= 32");
    return GrPerfGraphCreateUnchecked(title, seriesCount, seriesName, seriesColor, valueRange, toggleCount,
                                      toggleName);
}

GrPerfGraph* GrPerfGraphCreateUnchecked(const char16_t* title, uint32_t seriesCount,
                                        const char16_t* const* seriesName, const uint32_t* seriesColor,
                                        const float valueRange[2], uint32_t toggleCount,
                                        const char16_t* const* toggleName) {
    GrPerfGraph* graph = MemNew<GrPerfGraph>(MemCategoryGetGr(), title, seriesCount, seriesName, seriesColor,
                                             valueRange, toggleCount, toggleName);
    // This is the reference the caller receives; GrPerfGraphRelease gives it back.
    graph->AddRef();
    return graph;
}

void GrPerfGraphAddSample(GrPerfGraph* graph, const float* values) {
    GrPerfGraphSetValuesUnchecked(Checked(graph), values);
}

// The caller's array must hold at least one float per series, as no length is passed. The values
// are kept in the graph for GrPerfGraphGetValues and follow the fixed part of the command
// directly: two series add 2 * 4 = 8 bytes to its size.
void GrPerfGraphSetValuesUnchecked(GrPerfGraph* graph, const float* values) {
    const uint32_t count = graph->m_values.Count();
    std::memcpy(graph->m_values.Data(), values, size_t{count} * sizeof(float));
    const uint32_t size = static_cast<uint32_t>(sizeof(DdiCmdPerfGraphSample) + size_t{count} * sizeof(float));
    auto* cmd = static_cast<DdiCmdPerfGraphSample*>(IGrDeviceAllocCommand(size));
    cmd->header.type = DDI_CMD_PERF_GRAPH_SAMPLE;
    // The command carries the id and not a pointer, because the owner may release the graph before
    // the command is executed; a lookup then simply finds no graph.
    cmd->id = graph->GetId();
    cmd->count = count;
    std::memcpy(cmd + 1, graph->m_values.Data(), size_t{count} * sizeof(float));
    IGrDeviceSubmitCommands();
}

void GrPerfGraphSetPreferred(GrPerfGraph* graph, uint32_t flag) { Checked(graph)->m_preferred = flag; }

// Null is accepted and does nothing, unlike in the calls that go through Checked.
void GrPerfGraphRelease(GrPerfGraph* graph) {
    if (graph)
        graph->Release();
}

void GrPerfGraphGetInfo(uint32_t id, void (*use)(const GrPerfGraphInfo& info, void* context), void* context) {
    // The visitor is a plain function with a single context pointer, so the callback and its own
    // context travel together in this struct. It lives on the stack, which is enough for the
    // duration of the visit.
    struct Visit {
        void (*use)(const GrPerfGraphInfo&, void*);
        void* context;
    } visit{use, context};
    IGrIdVisit(
        DDI_ID_PERF_GRAPH, id,
        [](GrIdObject* object, void* arg) {
            const Visit& v = *static_cast<const Visit*>(arg);
            // Zeroed first, so that an id without a graph still reaches the callback, with zero
            // counts and null pointers.
            GrPerfGraphInfo info{};
            if (object && object->GetType() == DDI_ID_PERF_GRAPH) {
                const GrPerfGraph* graph = static_cast<const GrPerfGraph*>(object);
                info.title = graph->m_title;
                info.seriesCount = graph->m_seriesNames.Count();
                info.seriesName = graph->m_seriesNames.Data();
                info.seriesColor = graph->m_seriesColors.Data();
                info.valueRange[0] = graph->m_range[0];
                info.valueRange[1] = graph->m_range[1];
                info.toggleCount = graph->m_toggleNames.Count();
                info.toggleName = graph->m_toggleNames.Data();
                info.toggleMask = graph->m_toggles.load(std::memory_order_relaxed);
                info.preferred = graph->m_preferred;
            }
            v.use(info, v.context);
        },
        &visit);
}

// Replaces the whole mask and does not merge bits: a caller that flips one toggle has to pass the
// others along unchanged.
bool GrPerfGraphSetToggles(uint32_t id, uint32_t mask) {
    struct Toggles {
        uint32_t mask;
        bool stored;
    } toggles = {mask, false};
    // Under the tables' lock: the owner cannot let the graph go meanwhile.
    IGrIdVisit(
        DDI_ID_PERF_GRAPH, id,
        [](GrIdObject* object, void* context) {
            auto* t = static_cast<Toggles*>(context);
            // Leaving here keeps stored false, which is how the caller learns that the graph is
            // gone.
            if (!object)
                return;
            static_cast<GrPerfGraph*>(object)->m_toggles.store(t->mask, std::memory_order_relaxed);
            t->stored = true;
        },
        &toggles);
    // A key can come after the owner released the graph and before the
    // release reached the overlay: the key is dropped.
    static constinit std::atomic<bool> s_logged{false};
    // The exchange runs only for a dropped key. The first one finds false and logs, later ones
    // find true and stay quiet, whichever graph they were meant for.
    if (!toggles.stored && !s_logged.exchange(true, std::memory_order_relaxed))
        LogPrintfA(LOG_ERROR, "Toggle key for released performance graph %u dropped.", id);
    return toggles.stored;
}

// Until a mask is stored this gives 0xFFFFFFFF, all toggles on, including the bits above the
// graph's toggle count.
uint32_t GrPerfGraphGetToggles(const GrPerfGraph* graph) { return graph->m_toggles.load(std::memory_order_relaxed); }
uint32_t GrPerfGraphGetPreferred(const GrPerfGraph* graph) { return graph->m_preferred; }
uint32_t GrPerfGraphGetSeriesCount(const GrPerfGraph* graph) { return graph->m_values.Count(); }
uint32_t GrPerfGraphGetToggleCount(const GrPerfGraph* graph) { return graph->m_toggleNames.Count(); }
// The pointer stays good as long as the graph lives, since the array is sized once, but the next
// sample overwrites what it points to.
const float* GrPerfGraphGetValues(const GrPerfGraph* graph) { return graph->m_values.Data(); }
GrIdObject* GrPerfGraphAsId(GrPerfGraph* graph) { return graph; }

void GrPerfGraphShowOverlay(bool on) {
    auto* cmd = static_cast<DdiCmdPerfGraphs*>(IGrDeviceAllocCommand(sizeof(DdiCmdPerfGraphs)));
    cmd->header.type = DDI_CMD_PERF_GRAPHS;
    cmd->on = on ? 1 : 0;
    IGrDeviceSubmitCommands();
}

// Finding its own maker already installed ends the call, so repeated startups register the
// teardown once.
void GrPerfGraphStartup() {
    GrRenderHooks hooks = GrDeviceGetRenderHooks();
    if (hooks.createFrameTimeGraph == &CreateFrameTimeGraph)
        return;
    hooks.createFrameTimeGraph = &CreateFrameTimeGraph;
    GrDeviceSetRenderHooks(hooks);
    StartupRegisterExit(&PerfGraphTeardown);
}
