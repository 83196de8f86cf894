#pragma once
// CSerialWorker: runs queued work items in strict priority order on a small
// set of dedicated threads. Five lists, index 0 the most urgent; a thread
// takes the first item of the first non-empty list whenever the worker is
// not paused. An item added to a more urgent list runs before older items of
// less urgent ones but never interrupts the one running; pausing stops new
// items from starting. Items run outside the worker's lock, so an item may
// add or remove items.
//
// The asset layer owns one instance with one thread, the serial loader
// (SerialLoaderGet): archive operations run there one after another.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Sync.h"

class CThread;
class IThread;

// Embedded by the caller in its own object, which it keeps alive until the
// item has run or has been removed.
struct SerialWorkItem {
    TLink<SerialWorkItem> link;
    void (*func)(void* param) = nullptr;
    void* param = nullptr;
};

constexpr unsigned SERIAL_WORK_LISTS = 5;
constexpr unsigned SERIAL_NAME_CHARS = 64;

class CSerialWorker {
public:
    constexpr CSerialWorker() = default;
    CSerialWorker(const CSerialWorker&) = delete;
    CSerialWorker& operator=(const CSerialWorker&) = delete;

    // Starts count threads named "%s%u" from the base name (at most 61
    // characters) and the index; nothing when threads exist already.
    void Initialize(const char16_t* baseName, unsigned count);
    // Links the item at the end of the list; Initialize must have run.
    void Add(SerialWorkItem* item, unsigned listIndex);
    // Unlinks an item that has not started; false when it was not queued.
    bool Remove(SerialWorkItem* item);
    void Pause();
    void Resume();
    // Stops the threads (the running item completes); every list must be empty.
    void Shutdown();
    bool IsInitialized();

private:
    static unsigned ThreadProc(IThread* thread, void* argument);
    void Run(IThread* thread);
    SerialWorkItem* TakeNext();

    int32_t m_pauseRef = 0;
    TListDeclare<SerialWorkItem, offsetof(SerialWorkItem, link)> m_workLists[SERIAL_WORK_LISTS];
    CCriticalSection m_lock;
    TArray<CThread*> m_threads;
};

// The serial loader: created with the module, threads started by
// SerialLoaderInitialize ("SerialLoader0") and stopped by SerialLoaderShutdown.
CSerialWorker* SerialLoaderGet();
void SerialLoaderInitialize();
void SerialLoaderShutdown();
