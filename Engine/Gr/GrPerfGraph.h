#pragma once
// Performance graphs: live line charts drawn over the frame by the driver.
// A graph is an id object of kind DDI_ID_PERF_GRAPH with a fixed
// description (title, named and coloured series, value range, up to 32
// named toggles) and the latest sample, one value per series. Each sample
// goes to the driver as a set-values command that carries its own copy of
// the values, so a later sample never changes what an earlier command
// delivers. The driver writes the toggle mask back; the owner reads it.
//
// Graphs are created, fed and released on the thread that records device
// commands; GrPerfGraphGetInfo runs on the thread that executes them.

#include <cstdint>

#include "Engine/Gr/GrId.h"

constexpr uint32_t GR_PERF_GRAPH_MAX_TOGGLES = 32;

class GrPerfGraph;

// Asserts "title", "seriesCount", "seriesName", "seriesColor" and
// "toggleCount <= 32". Returns the graph with one reference; the strings,
// colours and range are copied. Toggle names may be null when the count is 0.
GrPerfGraph* GrPerfGraphCreate(const char16_t* title, uint32_t seriesCount, const char16_t* const* seriesName,
                               const uint32_t* seriesColor, const float valueRange[2], uint32_t toggleCount,
                               const char16_t* const* toggleName);
// The same without the checks (the device's frame-time graph).
GrPerfGraph* GrPerfGraphCreateUnchecked(const char16_t* title, uint32_t seriesCount,
                                        const char16_t* const* seriesName, const uint32_t* seriesColor,
                                        const float valueRange[2], uint32_t toggleCount,
                                        const char16_t* const* toggleName);
// Copies one value per series into the graph and records and submits the
// set-values command on the active device. Asserts "ptr".
void GrPerfGraphAddSample(GrPerfGraph* graph, const float* values);
// The same without the check.
void GrPerfGraphSetValuesUnchecked(GrPerfGraph* graph, const float* values);
// Asserts "ptr". A non-zero flag lets the driver show the graph first.
void GrPerfGraphSetPreferred(GrPerfGraph* graph, uint32_t flag);
void GrPerfGraphRelease(GrPerfGraph* graph);

// What the driver reads of a graph. Valid only inside GrPerfGraphGetInfo's
// callback.
struct GrPerfGraphInfo {
    const char16_t* title;
    uint32_t seriesCount;  // 0: no graph under the id
    const char16_t* const* seriesName;
    const uint32_t* seriesColor;
    float valueRange[2];
    uint32_t toggleCount;
    const char16_t* const* toggleName;
    uint32_t toggleMask;
    uint32_t preferred;
};
// Calls use with the description of the graph under the id while the id
// tables are held, so the graph cannot go meanwhile; an id with no graph
// gives series and toggle counts 0 and nothing else.
void GrPerfGraphGetInfo(uint32_t id, void (*use)(const GrPerfGraphInfo& info, void* context), void* context);
// Stores the toggle mask of the graph under the id; false when the id names
// no graph any more (its owner released it), which is logged once.
bool GrPerfGraphSetToggles(uint32_t id, uint32_t mask);

// Reading a graph (owners and tests).
uint32_t GrPerfGraphGetToggles(const GrPerfGraph* graph);
uint32_t GrPerfGraphGetPreferred(const GrPerfGraph* graph);
uint32_t GrPerfGraphGetSeriesCount(const GrPerfGraph* graph);
uint32_t GrPerfGraphGetToggleCount(const GrPerfGraph* graph);
const float* GrPerfGraphGetValues(const GrPerfGraph* graph);
GrIdObject* GrPerfGraphAsId(GrPerfGraph* graph);

// Gives the device its "Frame Time (ms)" graph maker.
void GrPerfGraphStartup();

// Records the overlay's switch on the active device and submits it: on
// makes the driver's graph set when it has none, else shows it; off hides it.
void GrPerfGraphShowOverlay(bool on);
