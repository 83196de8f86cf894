#pragma once
// The portal loader's inner objects: start points, redirectors and the
// downloads of content manifests.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/PortalLoader/PoManager.h"
#include "Engine/Map/PortalLoader/PoManifest.h"

class CStringTable;

// What redirectors ask of their owner.
class IPoModelCache {
public:
    virtual bool ModelCacheRequest(const char16_t* name) = 0;
    virtual void ModelCacheRelease(const char16_t* name) = 0;

protected:
    ~IPoModelCache() = default;
};

class CPoStart {
public:
    struct Model {
        const char16_t* name;  // interned
        uint64_t permutation;
        bool preload;
        bool requested;
        uint32_t type;
    };

    explicit CPoStart(CStringTable* strings);
    ~CPoStart();
    CPoStart(const CPoStart&) = delete;
    CPoStart& operator=(const CPoStart&) = delete;

    // Models of a kind other than 0 have no load parameters: left out (logged).
    void Fill(const ContentMapStart& start);
    void Clear();
    // Whether the map-space point (x, y) lies within radius + margin.
    bool Contains(float x, float y, float margin) const;

    Coord3f m_position = {0, 0, 0};
    float m_radius = 0;
    uint32_t m_token = 0;
    TArray<Model> m_models;

private:
    CStringTable* m_strings;
};

class CPoRedirector {
public:
    CPoRedirector(IPoModelCache* owner, CStringTable* strings, const ContentMapRedirector& record,
                  IPoDownloaderSet* set, IPoManifestLoad* load);
    ~CPoRedirector();
    CPoRedirector(const CPoRedirector&) = delete;
    CPoRedirector& operator=(const CPoRedirector&) = delete;

    void Update(const Coord3f& position, float elapsed);
    bool HoldsLoad() const { return m_load != nullptr; }
    const CPoStart& GetArrival() const { return m_arrival; }

    // Seconds a player keeps the models after leaving the range.
    static constexpr float NEAR_SECONDS = 20.0f;
    // How far beyond its radius the redirector counts as near.
    static constexpr float NEAR_MARGIN = 1536.0f;

private:
    void TakeManifest();
    void Step(bool near);

    IPoModelCache* m_owner;
    IPoDownloaderSet* m_set;
    IPoManifestLoad* m_load;
    CPoStart m_arrival;
    Coord3f m_position;
    float m_radius;
    uint32_t m_token;
    uint8_t m_target[16];
    float m_timer = 0;
    unsigned m_cursor = 0;
};

class CPoDownloader {
public:
    CPoDownloader(uint32_t manifestId, IPoPreparer* preparer);
    void AddRef() { ++m_refCount; }
    void Release();
    void Update();
    IPoPreparer* GetPreparer() const { return m_preparer; }
    uint32_t GetManifestId() const { return m_manifestId; }

private:
    ~CPoDownloader();
    friend struct MemAccess;

    unsigned m_refCount = 0;
    uint32_t m_manifestId;
    IPoPreparer* m_preparer;
    bool m_started = false;
};

// A set over one or two downloaders, each with a reference.
IPoDownloaderSet* PoDownloaderSetCreate(CPoDownloader* first, CPoDownloader* second);
