// The content context: lookups over the common set, then the map set.

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/CnInt.h"
#include "Vara/Content/Content.h"

namespace {

constexpr unsigned PROP_SLOT_CONTENT = 27;
// The top bit of a GetNext cursor says that the walk is in the map set; the low 31 bits are the
// next position there. So 0x80000002 means position 2 of the map set, and a plain 0 starts at the
// common set.
constexpr uint32_t CURSOR_MAP_SET = 0x80000000;

void* CreateContext() { return MemNew<Content::CContext>(MemCategoryGetContent()); }
void DestroyContext(void* context) { MemDelete(static_cast<Content::CContext*>(context)); }

// The record a dictionary hit names, or null.
template <class Dictionary, class Key>
const void* Lookup(const Dictionary& dictionary, const Key& key) {
    const CnHit* hit = dictionary.Get(key);
    return hit ? ContentArenaBase() + hit->record : nullptr;
}

// Used for its unaligned 32-bit read alone: the slot's raw value is the type number and is never
// followed as an arena offset, so the template argument does not matter.
uint32_t TypeOf(const void* record) {
    return ContentLoadSlot<uint8_t>(record, ContentSchema::RECORD_TYPE).Offset();
}

}  // namespace

namespace Content {

CContext::CContext() = default;

// Frees what the context owns, the map set and the factor table. The common set is left alone
// because other threads' contexts may still point at it; ContentReleaseCommon drops it.
CContext::~CContext() {
    // The common set belongs to the process.
    CnSetDestroy(m_pools[POOL_TYPE_MAP]);
    CnFactorTableDestroy(m_factors);
}

bool CContext::LoadCommonFrom(unsigned fileCount, const char16_t* const* fileNames, unsigned keyBytes,
                              const void* key) {
    m_pools[POOL_TYPE_COMMON] = CnDataLoadCommon(0, fileCount, fileNames, keyBytes, key);
    return m_pools[POOL_TYPE_COMMON] != nullptr;
}

namespace {

// The built-in list of the common set's packs, by archive file id.
struct CommonFileNames {
    CommonFileNames() {
        for (unsigned i = 0; i < CONTENT_COMMON_FILES; ++i) {
            FileConvertIdToPath(ContentCommonFileId(i), 0, names[i]);
            // The list points into this same object's name buffers. A copy's list would still
            // point at the original, so the struct is built where it is used and passed on as a
            // pointer.
            list[i] = names[i];
        }
    }
    char16_t names[CONTENT_COMMON_FILES][FILE_ID_PATH_CHARS];
    const char16_t* list[CONTENT_COMMON_FILES];
};

}  // namespace

bool CContext::LoadCommon(unsigned keyBytes, const void* key) {
    const CommonFileNames files;
    return LoadCommonFrom(CONTENT_COMMON_FILES, files.list, keyBytes, key);
}

// Loads the common set without a key, then adds the records of all maps to that same set, not to
// the map pool. It expects a context with no common set yet. The address of the cancel flag is
// handed down so that another thread can stop the long second step.
bool CContext::LoadAll() {
    ASSERTMSG(!m_pools[POOL_TYPE_COMMON], "!m_pools[POOL_TYPE_COMMON]");
    const CommonFileNames files;
    if (!LoadCommonFrom(CONTENT_COMMON_FILES, files.list, 0, nullptr))
        return false;
    return CnDataAddAllMapsLocked(m_pools[POOL_TYPE_COMMON], &m_cancel);
}

void CContext::CancelLoad() { AtomicStoreRelaxed(&m_cancel, 1u); }

bool CContext::LoadMap(const char16_t* namespaceName) {
    ASSERTMSG(m_pools[POOL_TYPE_COMMON], "m_pools[POOL_TYPE_COMMON]");
    // The old map set goes first, so record pointers taken from it must not be used after this
    // call. If adding the namespace fails, the new set stays in the pool and the old one is not
    // restored.
    CnSetDestroy(m_pools[POOL_TYPE_MAP]);
    // The map set uses the file table of the common set, which is why the common set must be
    // loaded before any map.
    m_pools[POOL_TYPE_MAP] = CnSetCreate(m_pools[POOL_TYPE_COMMON]->files);
    return CnDataAddNamespace(m_pools[POOL_TYPE_MAP], namespaceName, true);
}

// Adds the list lengths of both sets, which matches the number of records GetNext walks. A record
// present in both sets counts twice.
unsigned CContext::Count(uint32_t contentType) const {
    ASSERTMSG(contentType < CONTENT_TYPES, "type < CONTENT_TYPES");
    unsigned count = 0;
    for (const CnContentSet* set : m_pools) {
        if (set)
            count += set->lists[contentType].Count();
    }
    return count;
}

const void* CContext::GetNext(uint32_t contentType, uint32_t* cursor) const {
    ASSERTMSG(contentType < CONTENT_TYPES, "type < CONTENT_TYPES");
    unsigned pool = (*cursor & CURSOR_MAP_SET) ? POOL_TYPE_MAP : POOL_TYPE_COMMON;
    uint32_t position = *cursor & ~CURSOR_MAP_SET;
    // Position restarts at 0 when the walk moves to the next set. With two common records and one
    // map record, the cursor goes 0, 1, 2, 0x80000001; the next call answers null and leaves the
    // cursor as it is.
    for (; pool < POOL_TYPES; ++pool, position = 0) {
        const CnContentSet* set = m_pools[pool];
        if (set && position < set->lists[contentType].Count()) {
            *cursor = (position + 1) | (pool == POOL_TYPE_MAP ? CURSOR_MAP_SET : 0);
            return set->lists[contentType][position];
        }
    }
    return nullptr;
}

// The flag picks which dictionary is searched, by uid or by data id; both use the same key built
// from type and id. A miss in the common set falls through to the map set.
const void* CContext::FindByKey(bool uid, uint32_t contentType, uint32_t id) const {
    const ContentKey key = ContentMakeKey(contentType, id);
    for (const CnContentSet* set : m_pools) {
        if (!set)
            continue;
        if (const void* record = Lookup(uid ? set->uids : set->dataIds, key))
            return record;
    }
    return nullptr;
}

const void* CContext::FindByUid(uint32_t contentType, uint32_t uid) const { return FindByKey(true, contentType, uid); }

const void* CContext::FindByDataId(uint32_t contentType, uint32_t dataId) const {
    return FindByKey(false, contentType, dataId);
}

const void* CContext::FindByGuid(const Guid& guid) const {
    for (const CnContentSet* set : m_pools) {
        if (!set)
            continue;
        if (const void* record = Lookup(set->guids, guid))
            return record;
    }
    return nullptr;
}

// Goes from the guid to its file entry, then through that entry's root index to another entry of
// the same file, which is resolved to a record. A set where any step fails is passed over, so the
// next one still gets its turn.
const void* CContext::FindRootByGuid(const Guid& guid) const {
    for (const CnContentSet* set : m_pools) {
        if (!set)
            continue;
        const CnHit* hit = set->guids.Get(guid);
        const ContentRef* ref = hit ? &hit->ref : nullptr;
        // The file number and the entry number are each checked before they index an array.
        if (!ref || ContentRefFile(*ref) >= set->files->files.Count())
            continue;
        const CnFile& file = set->files->files[ContentRefFile(*ref)];
        if (ContentRefEntry(*ref) >= file.entries.Count())
            continue;
        const uint32_t root = file.entries[ContentRefEntry(*ref)].rootIndex;
        if (root == CONTENT_NO_OFFSET)
            continue;
        if (const void* record = CnDataResolve(set, ContentMakeRef(ContentRefFile(*ref), root)))
            return record;
    }
    return nullptr;
}

const void* CContext::FindName(const ContentName& name, bool typed, uint32_t contentType) const {
    ASSERTMSG(name.GetStr(), "name.GetStr()");
    CnNameKey key = {name.GetStr(), name.GetHash()};
    // Declared outside the branch because the key may point into it until the last lookup below.
    char16_t mangled[MANGLE_FULL_NAME_BUFFER_SIZE];
    const CnContentSet* common = m_pools[POOL_TYPE_COMMON];
    // With this flag the names are looked up in mangled form, so both the text and the hash of the
    // key are replaced. The flag is read from the common set but serves both, since the map set is
    // created over the same file table.
    if (common && (common->files->flags & CONTENT_FLAG_MANGLED_NAMES)) {
        MangleFullName(name.GetStr(), mangled, MANGLE_FULL_NAME_BUFFER_SIZE);
        key = CnNameKey{mangled, StrHashName(mangled, true)};
    }
    for (const CnContentSet* set : m_pools) {
        if (!set)
            continue;
        const CnNameEntry* entry = set->names.Lookup(key);
        const void* record = entry ? ContentArenaBase() + entry->record : nullptr;
        // A record of the wrong type does not end a typed search: the map set may hold the same
        // name with the wanted type.
        if (record && (!typed || TypeOf(record) == contentType))
            return record;
    }
    return nullptr;
}

const void* CContext::FindByName(const ContentName& name) const { return FindName(name, false, 0); }

const void* CContext::FindByNameAndType(uint32_t contentType, const ContentName& name) const {
    return FindName(name, true, contentType);
}

// Takes the larger maximum of the two sets. Unlike Count, an out-of-range type is answered with 0
// instead of an assertion.
uint32_t CContext::GetMaxUid(uint32_t contentType) const {
    if (contentType >= CONTENT_TYPES)
        return 0;
    uint32_t max = 0;
    for (const CnContentSet* set : m_pools) {
        if (set && set->maxUid[contentType] > max)
            max = set->maxUid[contentType];
    }
    return max;
}

// The lookup argument is pasted onto FindBy, so an argument of Uid calls FindByUid and DataId
// calls FindByDataId.
#define VL_CONTENT_GETTER_DECLARE(name, type, lookup) \
    const void* CContext::name(uint32_t id) const { return FindBy##lookup(type, id); }
// Answers the first record of the type, from the common set if it has one, or null when neither
// set does.
#define VL_CONTENT_SINGLE_DECLARE(name, type) \
    const void* CContext::name() const {      \
        uint32_t cursor = 0;                  \
        return GetNext(type, &cursor);        \
    }
#include "Vara/Content/ContentGetters.inc"
#undef VL_CONTENT_GETTER_DECLARE
#undef VL_CONTENT_SINGLE_DECLARE

void CContext::RegisterNotify(uint32_t contentType, IContextNotify* notify) {
    ASSERTMSG(notify, "notify");
    ASSERTMSG(contentType < CONTENT_TYPES_BASIC, "contentType < CONTENT_TYPES_BASIC");
    // Refusing duplicates lets UnregisterNotify stop at the first match in each list.
    for (IContextNotify* listener : m_notify[contentType]) {
        if (listener == notify)
            return;
    }
    m_notify[contentType].Add(notify);
}

void CContext::UnregisterNotify(IContextNotify* notify) {
    ASSERTMSG(notify, "notify");
    for (TArray<IContextNotify*>& list : m_notify) {
        for (unsigned i = 0; i < list.Count(); ++i) {
            if (list[i] == notify) {
                list.RemoveAt(i);
                // Leaves only the inner loop: the same listener may be registered under several
                // types, so the remaining lists are still searched.
                break;
            }
        }
    }
}

}  // namespace Content

// The slot holds an untyped pointer; the cast relies on CreateContext being the creator registered
// for it.
Content::CContext* ContentContext() {
    return static_cast<Content::CContext*>(PropContextGetSafe()->slots[PROP_SLOT_CONTENT]);
}

void ContentStartup() {
    ContentArenaStartup();
    PropRegisterCreator(PROP_SLOT_CONTENT, CreateContext);
    PropRegisterDestroyer(PROP_SLOT_CONTENT, DestroyContext);
    // The common set needs its own exit step because destroying a context does not release it.
    StartupRegisterExit(ContentReleaseCommon);
}
