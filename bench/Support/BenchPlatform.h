#pragma once
// The platform layer in benchmarks: its start-ups, once per process.

#include <atomic>

#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/ChangeMonitor.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/WorkerProc.h"

inline void BenchPlatformStartup() {
    static std::atomic<bool> started{false};
    if (started.exchange(true))
        return;
    ExeThreadStartup();
    ExeWorkerProcStartup();
    ExePlatformStartup();
    ExeFileStartup();
    ExeAddressStartup();
    ExeSocketStartup();
    ExeChangeStartup();
    PlatformInit();
}
