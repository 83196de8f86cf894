#pragma once
// Content fetched while the game runs: before the player is sent to a map,
// the game asks for that map's manifest to be prepared (its files brought
// into the archive). A helper wraps the manifest's preparer, carries its
// reports (which arrive on asset threads) over to the client thread, and
// tells its listeners there, once a frame, that the manifest is ready, how
// far it has come, or that it failed.
//
// Threads: everything but the preparer's reports runs on the client thread.

#include <cstdint>

class CManifestHelper;

class IManifestHelperNotify {
public:
    virtual void OnReady(CManifestHelper* helper) = 0;
    virtual void OnFailed(CManifestHelper* helper) = 0;
    // Files done and files in all, as the preparer counts them.
    virtual void OnProgress(CManifestHelper* helper, uint32_t value, uint32_t total) = 0;
    // The helper goes away at the next frame: forget it.
    virtual void OnReleased(CManifestHelper* helper) = 0;

protected:
    ~IManifestHelperNotify() = default;
};

class CManifestHelper {
protected:
    virtual ~CManifestHelper() = default;

public:
    // Once; the helper is destroyed by the next frame.
    virtual void Release() = 0;
    virtual uint32_t GetProgressValue() = 0;
    virtual uint32_t GetProgressTotal() = 0;
    virtual bool IsInitialized() = 0;
    virtual bool IsPrepared() = 0;
    // Added once; told at once when the manifest is ready already. A
    // listener still registered when the helper goes is reported as a leak.
    virtual void AddListener(IManifestHelperNotify* listener) = 0;
    virtual void RemoveListener(IManifestHelperNotify* listener) = 0;
    // Starts fetching with the download priority (0 first); before the
    // preparer is initialised, the first frame after that starts it with
    // the last priority given.
    virtual void Prepare(unsigned priority) = 0;
};

// A helper for the manifest of that name; null (logged) when the build
// lists none.
CManifestHelper* MhHelperCreate(const char16_t* name);
// The manifest "Map<name>" of a map.
CManifestHelper* MhHelperCreateForMap(const char16_t* mapName);
// The client frame's work (registered while helpers exist): destroys
// released helpers, starts waiting preparations and delivers the reports.
void MhProcessFrame();
// Releases every helper and destroys them (the client's shutdown).
void MhShutdown();
unsigned MhGetHelperCount();
