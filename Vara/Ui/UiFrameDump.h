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
// The draw list FrameRender last replayed.
void UiDumpDrawList(UiDumpLineFn line, void* self);
