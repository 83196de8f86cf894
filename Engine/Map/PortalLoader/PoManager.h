#pragma once
// The map portal loader: reads the current map's portal manifest, keeps the
// content downloads of the neighbouring maps running, warms up the models of
// a redirector's arrival point while the player is near that redirector, and
// preloads the models of the start point at which the game is about to
// arrive. The game's map-portal context creates one manager and drives it
// once a frame from the client context thread.
//
// What the manager needs of others comes through interfaces: the map
// description (manifest names, content manifest ids and map GUIDs), the
// archive layer's manifest preparers, and the load of manifest files;
// models are preloaded through MapHooks.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class IPackFile;

using PoGuid = uint8_t[16];

// The game's description of its maps.
class IPoMapDescription {
public:
    // The portal manifest's file name for a map, or null when it has none.
    virtual const char16_t* GetManifestName(const PoGuid& map) = 0;
    // The map's first (which 0) and second (which 1) content manifest id; 0 for none.
    virtual uint32_t GetContentManifestId(const PoGuid& map, unsigned which) = 0;
    virtual void GetMapGuid(uint32_t mapKey, PoGuid* out) = 0;

protected:
    ~IPoMapDescription() = default;
};

// The archive layer's download of one content manifest.
class IPoPreparer {
public:
    virtual bool CanStart() = 0;
    virtual void Start() = 0;
    virtual void Tick() = 0;
    virtual bool IsFinished() = 0;
    virtual void Cancel() = 0;
    virtual uint64_t GetBytesDone() = 0;
    virtual uint32_t GetFilesLeft() = 0;
    virtual void Release() = 0;

protected:
    ~IPoPreparer() = default;
};

// A manifest file being loaded (reference counted).
class IPoManifestLoad {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool IsReady() = 0;
    // The loaded pack file (no new reference), or null when the file could not be had.
    virtual IPackFile* GetPackFile() = 0;
    virtual void Cancel() = 0;

protected:
    ~IPoManifestLoad() = default;
};

struct PoServices {
    // The preparer of a content manifest id, or null when the archive has none.
    IPoPreparer* (*getPreparer)(uint32_t manifestId);
    // Starts loading a manifest file (one reference), or null when it cannot start.
    IPoManifestLoad* (*loadManifest)(const char16_t* name);
};
// Manifest files through the asset layer; no preparers.
PoServices PoServicesDefault();

// Both reference counted (one reference for the creator).
class IPoDownloaderSet {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void Update() = 0;
    virtual uint64_t GetBytesDone() = 0;  // summed
    virtual uint32_t GetFilesLeft() = 0;  // summed
    virtual bool IsFinished() = 0;        // all of them
    virtual void Cancel() = 0;

protected:
    ~IPoDownloaderSet() = default;
};

// A start point's radius counts up to this.
constexpr float PO_START_RADIUS_MAX = 500.0f;
// Models requested by redirectors at once.
constexpr unsigned PO_MODEL_CACHE_MAX = 128;

class IPoManager {
public:
    virtual ~IPoManager() = default;
    // The map's downloads (one reference), or null when it has no content manifest.
    virtual IPoDownloaderSet* CreateDownloaderSet(const PoGuid& map) = 0;
    // Resets and starts loading the portal manifest of the map.
    virtual void LoadManifest(uint32_t mapKey) = 0;
    virtual void Update(const Coord3f& position, float elapsed) = 0;
    // Preloads the models of the start point that holds the position; its
    // index, or -1 (clear: the model layer's prefetch list is emptied then).
    virtual int PreloadStart(const Coord3f& position, bool clear) = 0;
    virtual void PreloadStop() = 0;
    virtual float PreloadProgress() = 0;
    virtual void PreloadFlush() = 0;
    virtual unsigned ModelPreloadCount() const = 0;
    virtual bool IsReady() const = 0;
    virtual void Reset() = 0;
};

// placement maps world positions into the manifest's map space.
IPoManager* PoManagerCreate(IPoMapDescription* mapDescription, const Matrix43& placement, const PoServices& services);
void PoManagerDestroy(IPoManager* manager);
