#pragma once
// The performance graph overlay of a device context: one renderer per graph
// id that received a sample, one graph shown at a time at the end of the
// frame, CONTROL+TAB to step between graphs and keys to flip toggles. The
// set is made by the first switch-on (command 18), fed by command 46 and
// goes with the device. Commands run on the thread that executes them; the
// keys come from the window procedure on the main thread; the set's lock
// keeps the two apart.

#include <cstdint>

struct DxContext;
class IDirect3DTexture9;

// Registers the command and release handlers and the present's hooks.
void Dx9PerfGraphsStartup();

// Steps to the next graph (the previous one when backwards). With none
// selected, the first graph whose owner prefers it, else the next after 0.
void Dx9PerfGraphsCycle(DxContext* context, bool backwards);
// A toggle key: '0'-'9' bits 0-9, 'a'-'z' bits 10-31 then 0-3; only while
// the overlay shows a graph.
void Dx9PerfGraphsOnChar(DxContext* context, uint32_t c);
bool Dx9PerfGraphsExist(const DxContext* context);

// Value label j (0-9) of a range: min + (max - min) x (j + 1) / 10, with two
// decimals unless the span is a multiple of 10.
void Dx9PerfGraphsValueLabel(float min, float max, uint32_t j, char16_t out[16]);

// What a test reads of the set and of one renderer (the command thread's
// state: read after a flush).
struct Dx9PerfGraphView {
    bool exists;     // a renderer for the id
    uint32_t current;
    bool visible;
    uint32_t cursor;
    uint32_t points;  // per series
    float plot[4];    // left, bottom, right, top
    float legend[4];
    float toggles[4];
    uint32_t toggleMask;
    uint32_t lineVertices;
    uint32_t quadVertices[4];  // value labels, titles, series names, toggle names
    IDirect3DTexture9* textures[4];  // the same order; null when not made
};
Dx9PerfGraphView Dx9PerfGraphsView(const DxContext* context, uint32_t id);
// The y of point k of a series, or -1 outside the lists.
float Dx9PerfGraphsPointY(const DxContext* context, uint32_t id, uint32_t series, uint32_t k);
