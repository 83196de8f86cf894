#pragma once
// Shared between the launcher's files.

#include "Vara/Launcher/Launcher.h"

extern LauncherServices g_launcherServices;
