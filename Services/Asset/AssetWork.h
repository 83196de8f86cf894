#pragma once
// The asset CPU worker: one thread, "AssetWorkerCpu0", that runs small pieces
// of asset work (decompression, patching and verification of downloads,
// manifest and trim jobs) one at a time in the order they were queued.
// AssetInitialize starts it and AssetShutdown stops it.

#include "Services/SerialLoader/SerialWorker.h"

// {link, function, parameter}: owned by the caller, which keeps it alive
// until it has run or has been removed.
using AssetWorkItem = SerialWorkItem;

// Starts the thread unless it runs already.
void AssetWorkInitialize();
// Appends the item; the function runs on the worker thread.
void AssetWorkQueue(AssetWorkItem* item);
// Unlinks an item that has not started; false when it already ran or runs.
bool AssetWorkRemove(AssetWorkItem* item);
// Stops the thread (an item that runs completes); nothing may be queued.
void AssetWorkShutdown();
