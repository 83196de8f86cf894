// The Occlusion map module.

#include "Engine/Map/Occlusion/Occlusion.h"

#include <atomic>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatCube.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Client thread only (maps are made there); atomic for readers elsewhere.
std::atomic<bool> s_staticOcclusionAvailable{false};

const MapOcclusionTome* LockTome(IPackFile* pack) {
    return static_cast<const MapOcclusionTome*>(
        MapLockChunk(pack, MAP_CHUNK_OCTM, MAP_OCTM_VERSION, sizeof(MapOcclusionTome)));
}

}  // namespace

// The acquire load pairs with the release stores in Load, so a thread that reads true here also
// sees what the loading thread wrote before it.
bool OcclusionStaticAvailable() { return s_staticOcclusionAvailable.load(std::memory_order_acquire); }

COcclusionModule::COcclusionModule(CMap* map) : m_map(map) {}

COcclusionModule::~COcclusionModule() { SetOcclusionHandle(nullptr); }

void COcclusionModule::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

void COcclusionModule::SetOcclusionHandle(void* handle) {
    const MapHooks& hooks = MapHooksGet();
    // The new reference is taken before the old one is dropped: setting the handle already held
    // goes from one reference to two and back, never through zero.
    if (handle && hooks.occlusionHandleAddRef)
        hooks.occlusionHandleAddRef(handle);
    if (m_handle && hooks.occlusionHandleRelease)
        hooks.occlusionHandleRelease(m_handle);
    m_handle = handle;
}

void COcclusionModule::Load(IPackFile* pack) {
    // Cleared first, so the answer stays false when there is no chunk, its queries are off or one
    // of its blocks is missing.
    s_staticOcclusionAvailable.store(false, std::memory_order_release);
    const MapOcclusionTome* chunk = pack ? LockTome(pack) : nullptr;
    const MapHooks& hooks = MapHooksGet();
    if (hooks.occlusionSetMapBounds) {
        const MapRect rect = m_map ? m_map->GetMapRect() : MapRect{0, 0, 0, 0};
        const float bounds[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
        hooks.occlusionSetMapBounds(bounds);
    }
    if (chunk && chunk->enableTomeQueries == 1) {
        bool propIds = false, tome = false;
        if (chunk->propIDMapCount && chunk->propIDMap && hooks.occlusionLoadPropIdMap) {
            hooks.occlusionLoadPropIdMap(chunk->propIDMap, chunk->propIDMapCount, OCCLUSION_PROP_ID_MAP_FORMAT);
            propIds = true;
        }
        if (chunk->tomeCount && chunk->tome && hooks.occlusionLoadTome) {
            hooks.occlusionLoadTome(chunk->tome, chunk->tomeCount);
            tome = true;
        }
        // Both blocks must have gone to their hooks. With a filled prop-id map and a tomeCount of
        // 0, the map is still handed over but the flag stays false.
        s_staticOcclusionAvailable.store(propIds && tome, std::memory_order_release);
    }
    if (chunk)
        pack->UnlockChunk(MAP_CHUNK_OCTM);
    if (hooks.occlusionRefreshStatic)
        hooks.occlusionRefreshStatic();
}

IMapModule* OcclusionCreate(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    auto* module = MemNew<COcclusionModule>(MemCategoryGetMap(), map);
    module->Load(pack);
    return module;
}

void OcclusionDestroy(IMapModule* module) {
    if (module)
        static_cast<COcclusionModule*>(module)->Release();
}

bool OcclusionStrip(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    (void)copyRecord;
    const MapOcclusionTome* chunk = LockTome(source);
    if (!chunk)
        return true;
    // enableTomeQueries plays no part here: a chunk with queries switched off is still copied when
    // both blocks hold data.
    if (chunk->tomeCount && chunk->tome && chunk->propIDMapCount && chunk->propIDMap) {
        MapOcclusionTome copy;
        std::memcpy(&copy, chunk, sizeof(copy));
        // The memcpy takes the struct alone. The blocks it refers to stay in the source chunk,
        // which therefore remains locked until the write is done.
        destination->WriteChunk(MAP_CHUNK_OCTM, MAP_OCTM_VERSION, PACK_MAP_OCCLUSION_TOME, &copy);
    }
    source->UnlockChunk(MAP_CHUNK_OCTM);
    return true;
}
