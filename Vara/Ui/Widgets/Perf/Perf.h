#pragma once
// The performance overlay: a column of coloured lines drawn with the
// graphics debug-text layer (GrDebug2d) at the frame's top-left corner on
// every refresh: frame rate, server CPU, draw calls, triangles, lights,
// memory, network rates, download queues and agent counts, each green,
// yellow or red by its two thresholds. Six lines are always drawn, the
// others when the detailed form is on. Ctrl+P (the key press of code 6)
// switches the graphics task timeline under the lines on and off.
//
// The gameplay scene hosts it as its child 36 while UI flag 24 is set.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

namespace Ui {

constexpr unsigned PERF_LINES = 58;
constexpr float PERF_WIDTH = 200;
constexpr uint32_t PERF_GREEN = 0xFF00FF00, PERF_YELLOW = 0xFFFFFF00, PERF_RED = 0xFFFF0000,
                   PERF_SHADOW = 0xFF000000;

// What a line function answers besides its label: for most lines the value
// and its two thresholds; the frame-rate line's first is its own, the
// server CPU and agent-count lines use first as a second shown value.
struct PerfLineValues {
    uint32_t value, first, second;
};
using PerfLineFn = PerfLineValues (*)(TArray<char16_t>* text);

// Where the lines read their numbers; every source left null reads the
// program's own (graphics counters, the game connection, the map's models,
// the message rates, the downloader, the agent worlds, the current map).
struct PerfSources {
    uint32_t (*counter)(unsigned counter, uint32_t period) = nullptr;
    float (*serverCpu)(unsigned which) = nullptr;  // 0, 1
    uint32_t (*modelsAdvanced)() = nullptr;
    uint32_t (*modelsAnimated)(uint32_t kind) = nullptr;
    uint32_t (*messageRate)(unsigned counter) = nullptr;
    uint32_t (*download)(unsigned queue, bool inFlight) = nullptr;
    // Characters (0) or gadgets (1) the server reports or the client holds.
    uint32_t (*agents)(unsigned kind, bool server) = nullptr;
    // False without a map.
    bool (*mapType)(uint32_t* type) = nullptr;
    uint32_t (*virtualMemoryMb)() = nullptr;
    // Every line, not only the six.
    bool (*detailed)() = nullptr;
};
void PerfSetSources(const PerfSources& sources);
void PerfResetSources();

// The line's colour: thresholds first < second mean higher is worse.
uint32_t PerfLineColor(uint32_t value, uint32_t first, uint32_t second);
// The agent-count limit of a map type; a type the table lacks has none.
uint32_t PerfAgentLimit(uint32_t mapType);
// A server fraction in hundredths, saturated into 32 bits (NaN and less
// than 0 read 0).
uint32_t PerfHundredths(float fraction);
bool PerfLineAlways(unsigned line);
// Line i's whole text and colour, as drawn.
uint32_t PerfBuildLine(unsigned line, TArray<char16_t>* text);
bool PerfTaskGraphOn();

// Measure: 200 wide, 58 lines tall. The overlay draws nothing where no
// graphics device runs.
void PerfProc(const FrameMsgHeader* hdr, void* in, void* out);
// The lines the overlay drew at its last refresh (tools and tests).
unsigned PerfDrawnLines();

}  // namespace Ui
