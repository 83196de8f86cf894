#pragma once
// The content database: every static game record (items, skills, maps,
// configuration values, ...) found by content type and position, by type
// and 22-bit id, by Guid or by name, through the calling thread's content
// context (property slot 27). Two content sets are searched in order: the
// common set, loaded once per process from the 32 content packs and shared
// by every thread, then the map set of the loaded map. The first set that
// has a record wins.
//
// Records live in the content arena (ContentArena.h) and belong to their
// set: callers never copy or free them, and read their fields with
// ContentLoadSlot / memcpy (records are not aligned). A missing record is
// not an error: lookups answer null, counts 0.
//
// Everything here runs on the thread that owns the context, without locks;
// only the first load of the common set takes the common set's lock.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Vara/Content/ContentTypes.h"

struct CnContentSet;
struct CnFactorTable;

namespace Content {

// The operations of this listener are the implementer's; nothing here calls them.
class IContextNotify {
public:
    virtual void OnContentChanged(uint32_t contentType) = 0;

protected:
    ~IContextNotify() = default;
};

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Loading. LoadCommon uses the built-in list of 32 packs; LoadCommonFrom
    // names the packs (tools and tests). Both answer true at once when the
    // common set is loaded. An enciphered pack needs the content key.
    bool LoadAll();
    void CancelLoad();
    bool LoadCommon(unsigned keyBytes, const void* key);
    bool LoadCommonFrom(unsigned fileCount, const char16_t* const* fileNames, unsigned keyBytes, const void* key);
    // Replaces the map set by the records of the named map namespace.
    bool LoadMap(const char16_t* namespaceName);

    // Lookups over both sets.
    unsigned Count(uint32_t contentType) const;
    // The record at the cursor (0 starts), the cursor advanced; null after the last.
    const void* GetNext(uint32_t contentType, uint32_t* cursor) const;
    const void* FindByNameAndType(uint32_t contentType, const ContentName& name) const;
    const void* FindByUid(uint32_t contentType, uint32_t uid) const;
    const void* FindByName(const ContentName& name) const;
    const void* FindByGuid(const Guid& guid) const;
    const void* FindByDataId(uint32_t contentType, uint32_t dataId) const;
    const void* FindRootByGuid(const Guid& guid) const;
    uint32_t GetMaxUid(uint32_t contentType) const;

    // Typed getters: each fixes one content type.
#define VL_CONTENT_GETTER_DECLARE(name, type, lookup) const void* name(uint32_t id) const;
#define VL_CONTENT_SINGLE_DECLARE(name, type) const void* name() const;
#include "Vara/Content/ContentGetters.inc"
#undef VL_CONTENT_GETTER_DECLARE
#undef VL_CONTENT_SINGLE_DECLARE

    // Listeners of a basic type; a listener is kept once per type.
    void RegisterNotify(uint32_t contentType, IContextNotify* notify);
    void UnregisterNotify(IContextNotify* notify);

    // The factor of (word 0, word 1, kind) from the factor configuration
    // record (read on first use); 1.0 when none applies.
    float GetFactor(uint32_t word0, uint32_t word1, uint32_t kind);

    // For tests and tools: the set of a pool, or null.
    const CnContentSet* GetPool(unsigned pool) const { return m_pools[pool]; }

private:
    const void* FindByKey(bool uid, uint32_t contentType, uint32_t id) const;
    const void* FindName(const ContentName& name, bool typed, uint32_t contentType) const;

    CnContentSet* m_pools[POOL_TYPES] = {};
    // Set by CancelLoad on any thread, read by the loading one (Atomic.h).
    uint32_t m_cancel = 0;
    CnFactorTable* m_factors = nullptr;
    TArray<IContextNotify*> m_notify[CONTENT_TYPES_BASIC];
};

}  // namespace Content

// The calling thread's content context.
Content::CContext* ContentContext();

namespace Content {
// How many records of the type exist (single-record kinds check for at most one).
template <uint32_t TYPE>
unsigned CountContentDefs() {
    return ContentContext()->Count(TYPE);
}
}  // namespace Content

// The map type of a map id (1 for map 0); Content::MAP_TYPES when unknown.
// The map-metadata pack is read on first use.
uint32_t ContentGetMapType(uint32_t mapId);
void ContentReleaseMapTypes();

// Releases the common set and empties the arena (the exit list runs it;
// no context may hold a set then).
void ContentReleaseCommon();

// Reserves the arena and registers the context's slot and the exit step.
void ContentStartup();
