// The asset CPU worker: a serial worker with one thread and one queue.

#include "Services/Asset/AssetWork.h"

namespace {

constexpr unsigned WORK_LIST = 0;

constinit CSerialWorker s_cpuWork;

}  // namespace

void AssetWorkInitialize() { s_cpuWork.Initialize(u"AssetWorkerCpu", 1); }

void AssetWorkQueue(AssetWorkItem* item) {
    ASSERTFMT(s_cpuWork.IsInitialized(), "AssetWorkInitialize was not called.");
    s_cpuWork.Add(item, WORK_LIST);
}

bool AssetWorkRemove(AssetWorkItem* item) { return s_cpuWork.Remove(item); }

void AssetWorkShutdown() { s_cpuWork.Shutdown(); }
