#pragma once
// The Occlusion map module (id 15): the map's precomputed visibility data
// ('octm': the visibility database and the map tying its objects to the
// map's props), handed once, when the map is made, to the graphics layer's
// occlusion manager, which answers visibility queries with it. The module
// only carries the two blocks; it does no work a frame.

#include <cstdint>

#include "Core/Platform/Common/RefCount.h"
#include "Engine/Map/MapModule.h"

class CMap;
class IPackFile;

// The format value the prop-id map is handed over with.
constexpr uint32_t OCCLUSION_PROP_ID_MAP_FORMAT = 2;

class COcclusionModule final : public IMapModule {
public:
    explicit COcclusionModule(CMap* map);
    ~COcclusionModule() override;
    COcclusionModule(const COcclusionModule&) = delete;
    COcclusionModule& operator=(const COcclusionModule&) = delete;

    void AddRef() { m_refCount.AddRef(); }
    // Deletes the module with the last reference.
    void Release();
    unsigned RefCount() const { return m_refCount.Count(); }

    // Reads 'octm' (none is fine) and hands the blocks to the occlusion manager.
    void Load(IPackFile* pack);
    // Holds the handle (one reference) in place of the one held before.
    void SetOcclusionHandle(void* handle);
    void* GetOcclusionHandle() const { return m_handle; }
    uint32_t GetPropIdMapFormat() const { return OCCLUSION_PROP_ID_MAP_FORMAT; }

private:
    CRefCount m_refCount{1};
    CMap* m_map;
    void* m_handle = nullptr;
};

// Whether the last map made handed over both its visibility database and
// its prop-id map (process-wide; cleared when a map's module is made).
bool OcclusionStaticAvailable();

// The module's descriptor functions: creation (never fails), destruction
// (drops the creation reference) and the strip, which copies 'octm' only
// when both blocks hold data (true also without a chunk).
IMapModule* OcclusionCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
void OcclusionDestroy(IMapModule* module);
bool OcclusionStrip(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
