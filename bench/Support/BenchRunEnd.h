#pragma once
// Work a benchmark program does when its benchmarks have run, before main
// returns: while every module's statics are still alive, so that tearing
// down a tree of frames can still reach the contexts its frames listen to,
// whichever order the benchmarks (and so the statics) were made in.
// Functions run last-registered first, once each.

void BenchAtRunEnd(void (*end)());
