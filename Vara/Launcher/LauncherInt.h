#pragma once
// Shared between the launcher's files.

#include "Core/Platform/Common/Handle.h"
#include "Vara/Launcher/Launcher.h"

extern LauncherServices g_launcherServices;

// A new, empty argument object of a page event.
TRef<TwWebObject> LauncherArgs();
