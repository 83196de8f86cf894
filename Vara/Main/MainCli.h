#pragma once
// The client main module: the program's start-up lists and their run.

#include "Core/Platform/Common/Startup.h"

// The platform segment: what must exist before any module global (the error
// handlers, the heap scheme, the program folder, the support library).
const StartupModule* MainCliGetPlatformSegment(unsigned* count);

// The module segment: every module's start-up, in module (link) order.
const StartupModule* MainCliGetStartupList(unsigned* count);

// Runs the platform segment, then the module list, and seals the registries.
void MainCliStartup();
