#pragma once
// Directory change monitors: each names a path and the object to tell when
// the file or folder there changes. The registry keeps them until they are
// released or deleted; a deleted monitor lets go of its notify object at
// once, on the caller's thread.

#include <cstdint>

class IChangeNotify {
public:
    // The monitored path changed.
    virtual void OnChange(const char16_t* path) = 0;
    virtual void Release() = 0;

protected:
    ~IChangeNotify() = default;
};

class CChangeMonitor;

// The monitor holds one reference, the caller's.
void ChangeMonitorCreate(const char16_t* path, IChangeNotify* notify, CChangeMonitor** outMonitor);
void ChangeMonitorRelease(CChangeMonitor* monitor);
void ChangeMonitorAddRef(CChangeMonitor* monitor);
unsigned ChangeMonitorGetRefCount(CChangeMonitor* monitor);
// Asks for a first notification; with wait, returns once it has been given.
// No change notifications are watched on this platform, so it returns at
// once either way.
void ChangeMonitorSignal(CChangeMonitor* monitor, bool wait);
// Takes the monitor out of the registry and releases its notify object now;
// the caller's reference stays. Returns how many deletions completed after
// this one's turn came (always 0: the deletion is done before it returns).
unsigned ChangeMonitorDelete(CChangeMonitor* monitor);
const char16_t* ChangeMonitorGetPath(CChangeMonitor* monitor);

// Every monitor must have been released or deleted by then.
void ExeChangeShutdown();
// The start-up of the change module: its lock and lists.
void ExeChangeStartup();
