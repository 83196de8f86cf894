#pragma once
// Between the counter and task halves of the performance module.

// The end of a frame for the task buffers.
void GrPerfTasksEndFrame();
// Frees the task buffers (the module's teardown).
void GrPerfTasksShutdown();
