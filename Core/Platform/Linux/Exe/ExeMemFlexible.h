#pragma once
// The memory module's start-up: registers "Alloc Overhead" and "VRAM" and, at
// exit, reports a recorded handle leak and shuts the heap scheme down.
void ExeMemFlexibleStartup();
