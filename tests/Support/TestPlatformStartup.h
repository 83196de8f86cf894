#pragma once
// The start-ups the platform layer needs, for tests and benchmarks. Each
// does nothing when its module is up, and builds it again after a test has
// run the exit list.

#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/ChangeMonitor.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"

inline void TestPlatformStartup() {
    ExeThreadStartup();
    ExeWorkerProcStartup();
    ExePlatformStartup();
    ExeFileStartup();
    ExeAddressStartup();
    ExeSocketStartup();
    ExeChangeStartup();
}
