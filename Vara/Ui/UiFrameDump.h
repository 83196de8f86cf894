#pragma once
// The interface as text, for people at a terminal and for golden tests: the
// frame tree under a frame (class, screen rectangle, state, draw order,
// opacity and content models by layer) and the frame system's draw list of
// the last render (viewports, custom draws, and each draw's models in runs
// of the frame and layer they belong to). Every line goes to the sink
// without its line break.

#include <cstdint>

using UiDumpLineFn = void (*)(void* self, const char* line);

// The frame and its descendants, two spaces deeper per generation.
void UiDumpFrameTree(uint32_t frameId, unsigned depth, UiDumpLineFn line, void* self);
// How the draw list names what it shows: a run of models by the frame and
// layer that hold them (frame 0: models of no frame, the backdrop), and the
// frame of a viewport or custom draw. Runs of equal names are one run. An
// empty entry names by numbers: "frame/Llayer", "backdrop" and the frame id.
struct UiDumpNames {
    void (*model)(void* self, uint32_t frameId, uint32_t layer, char* out, unsigned size);
    void (*frame)(void* self, uint32_t frameId, char* out, unsigned size);
    void* self;
};

// The draw list FrameRender last replayed.
void UiDumpDrawList(UiDumpLineFn line, void* self, const UiDumpNames& names = {});
