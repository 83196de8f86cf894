/*
 * Turns the image of a map file into a loaded map with a small state machine. Update runs the step
 * of the current state: StepReading ends with a pack or in the failed state, StepOpening creates
 * the map, and StepLoading handles one registry entry per call until the list ends. The read, the
 * pack and the map belong to the loader while their pointers are set, and the destructor gives
 * back what is left. TakeMap moves the map out, so the loader no longer destroys it. The memory
 * reads serve callers that already have the bytes, and are finished at the first poll.
 */
#include "Engine/Map/MapData.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapModule.h"
#include "Services/Crypt/CptRc4.h"

namespace {

class CMapMemoryRead final : public IMapFileRead {
public:
    CMapMemoryRead(const void* data, uint32_t bytes) : m_bytes(bytes) {
        if (!data)
            return;
        // Asks for at least one byte, so that non-null data of length 0 still gets a block to copy
        // into.
        m_image = MemAlloc(1, bytes ? bytes : 1, 0, false, __FILE__, __LINE__, MemCategoryGetMapAssets());
        std::memcpy(m_image, data, bytes);
    }
    // Takes a MemAlloc block as the image.
    CMapMemoryRead(void* image, uint32_t bytes, bool) : m_image(image), m_bytes(bytes) {}
    bool IsFinished() override { return true; }
    bool Succeeded() override { return m_image != nullptr; }
    // Ownership moves to the caller. A second call gives null and 0 bytes, and Succeeded is false
    // from then on.
    void* TakeImage(uint32_t* outBytes) override {
        void* image = m_image;
        m_image = nullptr;
        *outBytes = image ? m_bytes : 0;
        return image;
    }
    void Stop() override {}
    void Release() override { MemDelete(this); }

private:
    friend struct ::MemAccess;
    ~CMapMemoryRead() { MemFree(m_image, __FILE__, __LINE__); }

    void* m_image = nullptr;
    uint32_t m_bytes;
};

constexpr float MAP_LOAD_DIMS[2] = {MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS};

// The low word of the last render-feature property (0 without one); the
// graphics device turns its feature on or off by it.
void ApplyExpansionProperties(IPackFile* pack) {
    uint32_t value = 0;
    const auto* chunk = static_cast<const MapExpansionProperties*>(
        MapLockChunk(pack, MAP_CHUNK_EXP, MAP_EXP_VERSION, sizeof(MapExpansionProperties)));
    if (chunk) {
        // There is no early exit, so the last matching property wins: values 1 and then 0 give 0.
        for (uint32_t i = 0; i < chunk->propertyCount; ++i) {
            MapExpansionProperty property;
            std::memcpy(&property, &chunk->properties[i], sizeof(property));
            if (property.type == MAP_EXPANSION_RENDER_FEATURE)
                value = static_cast<uint32_t>(property.val);
        }
        pack->UnlockChunk(MAP_CHUNK_EXP);
    }
    // Runs without a chunk too, handing over 0, so a feature that an earlier map turned on does
    // not stay on.
    if (MapHooksGet().applyExpansionFeature)
        MapHooksGet().applyExpansionFeature(value);
}

}  // namespace

IMapFileRead* MapFileReadFromMemory(const void* data, uint32_t bytes) {
    return MemNew<CMapMemoryRead>(MemCategoryGetMapAssets(), data, bytes);
}

IMapFileRead* MapFileReadTakeImage(void* image, uint32_t bytes) {
    return MemNew<CMapMemoryRead>(MemCategoryGetMapAssets(), image, bytes, true);
}

CMapData::CMapData(const char16_t* name, IMapFileRead* read, unsigned mapType, const Matrix43& transform,
                   const uint8_t* passThrough, uint32_t keyLow, uint32_t keyHigh)
    : m_read(read), m_transform(transform), m_mapType(mapType), m_key{keyLow, keyHigh} {
    StrCopy(m_name, name ? name : u"", NAME_CHARS);
    if (passThrough)
        std::memcpy(m_passThrough, passThrough, sizeof(m_passThrough));
    // Without a read the loader starts out failed, and its first Update returns 1 without running
    // a step.
    if (!m_read) {
        m_state = MAP_DATA_STATE_FAILED;
        ASSERTMSG(m_read != nullptr, "m_asset != NULL");
    }
}

// The map goes before the pack its modules were loaded from, the reverse of the order they were
// made in.
CMapData::~CMapData() {
    if (m_map)
        MapDestroy(m_map);
    if (m_read) {
        m_read->Stop();
        m_read->Release();
    }
    if (m_pack)
        m_pack->Release();
}

void CMapData::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount == 0)
        MemDelete(this);
}

// Works in one state per call: a change of state returns 0, even a change to complete or failed,
// and the next call returns 1. The budget is checked between steps only, so one long module load
// can overrun it.
unsigned CMapData::Update(uint32_t budgetMs) {
    const uint32_t start = TimeGetMs();
    const unsigned state = m_state;
    while (TimeGetMs() - start <= budgetMs) {
        switch (m_state) {
        case MAP_DATA_STATE_READING:
            StepReading();
            break;
        case MAP_DATA_STATE_OPENING:
            StepOpening();
            break;
        case MAP_DATA_STATE_LOADING:
            StepLoading();
            break;
        default:
            return 1;
        }
        if (m_state != state)
            return 0;
    }
    return 0;
}

float CMapData::GetLoadProgress() const {
    unsigned count = 0;
    // A map type out of range uses the list of type 0. Skipped descriptors count as well: 3 of 12
    // consumed give 0.25.
    MapModulesGet(m_mapType < MAP_TYPES ? m_mapType : 0, &count);
    return count ? static_cast<float>(m_nextModule) / static_cast<float>(count) : 0.0f;
}

// Call it once the state is complete, since StepLoading works through m_map until then.
CMap* CMapData::TakeMap() {
    ASSERTMSG(m_map != nullptr, "m_map != NULL");
    CMap* map = m_map;
    m_map = nullptr;
    return map;
}

// The key is the low word's four bytes followed by the high word's. RC4 keeps the length, so the
// image is decrypted in place.
void CMapData::Decrypt(void* image, uint32_t bytes) const {
    uint8_t key[8];
    std::memcpy(key, &m_key[0], 4);
    std::memcpy(key + 4, &m_key[1], 4);
    CKeyRc4 rc4;
    rc4.SetKey(sizeof(key), key);
    rc4.Process(image, image, bytes);
}

void CMapData::StepReading() {
    if (!m_read->IsFinished())
        return;
    if (m_read->Succeeded()) {
        uint32_t bytes = 0;
        void* image = m_read->TakeImage(&bytes);
        if (image && (m_key[0] || m_key[1]))
            Decrypt(image, bytes);
        // The kind is checked after decryption, because it is read from the plain image. The check
        // also fills in m_project, which StepOpening passes to MapCreate.
        if (image && MapFileKindMatches(m_mapType, bytes, image, &m_project))
            m_pack = PackFileCreate(PACKFILE_CREATE_TRANSFER_OWNERSHIP, bytes, image);  // frees the image on failure
        else
            MemFree(image, __FILE__, __LINE__);
    }
    m_read->Release();
    // Cleared so that the destructor does not stop and release the read again.
    m_read = nullptr;
    m_state = m_pack ? MAP_DATA_STATE_OPENING : MAP_DATA_STATE_FAILED;
}

void CMapData::StepOpening() {
    MapPrepareChunks(m_pack, m_mapType, m_name);
    m_map = MapCreate(m_name, m_transform, m_mapType, m_project);
    // Sizes the table for the highest module id in the registry, so that SetModule finds an entry
    // for each id StepLoading stores.
    m_map->SetModuleCount(MapModulesGetMaxId());
    m_state = MAP_DATA_STATE_LOADING;
}

// Undoes a partial load: the modules present are unloaded in registry order and their entries
// cleared before the map is destroyed. The pack stays until the destructor.
void CMapData::FailModules() {
    unsigned count = 0;
    const MapModuleInfo* list = MapModulesGet(m_mapType, &count);
    for (unsigned i = 0; i < count; ++i) {
        if (list[i].id < m_map->GetModuleCount() && m_map->HasModule(list[i].id)) {
            if (list[i].unloadProc)
                list[i].unloadProc(m_map->GetModule(list[i].id));
            m_map->SetModule(list[i].id, nullptr);
        }
    }
    MapDestroy(m_map);
    m_map = nullptr;
    m_state = MAP_DATA_STATE_FAILED;
}

void CMapData::StepLoading() {
    ASSERTMSG(m_mapType < MAP_TYPES, "mapType < MAP_TYPES");
    unsigned count = 0;
    const MapModuleInfo* list = MapModulesGet(m_mapType, &count);
    if (m_nextModule >= count) {
        ApplyExpansionProperties(m_pack);
        m_state = MAP_DATA_STATE_COMPLETE;
        return;
    }
    // Advances before the checks and the load, so a skipped descriptor is not looked at again.
    const MapModuleInfo& info = list[m_nextModule++];
    // A zero mask means every map type. Otherwise the type's bit must be set: type 2 tests 0x4, so
    // a mask of 0x3 skips the module.
    if (!info.loadProc || (info.typeMask && !(info.typeMask & (1u << m_mapType))))
        return;
    MapModuleLoadArgs args = {};
    args.dims[0] = MAP_LOAD_DIMS[0];
    args.dims[1] = MAP_LOAD_DIMS[1];
    std::memcpy(args.passThrough, m_passThrough, sizeof(args.passThrough));
    args.flags = m_loadFlags;
    IMapModule* module = info.loadProc(m_map, args, m_pack);
    if (!module) {
        FailModules();
        return;
    }
    ASSERTMSG(info.id <= MapModulesGetMaxId(), "moduleInfo.id < s_maxModuleId");
    m_map->SetModule(info.id, module);
}

CMapData* MapDataCreate(const char16_t* name, IMapFileRead* read, unsigned mapType, const Matrix43& transform,
                        const uint8_t* passThrough, uint32_t keyLow, uint32_t keyHigh) {
    return MemNew<CMapData>(MemCategoryGetMapAssets(), name, read, mapType, transform, passThrough, keyLow, keyHigh);
}
