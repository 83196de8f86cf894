// The art catalog and the default catalog.

#include "Services/ArtCatalog/ArtCatalog.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"

namespace {

constexpr unsigned MAP_NAME_CHARS = 1024;
constexpr unsigned RECORD_GROW = 21;

// Stands in until a real catalog is installed, so callers of ArtCatalogGet need no null check.
// Names still convert to file ids, but there is never file data.
class CDefaultArtCatalog final : public IArtCatalog {
public:
    constexpr CDefaultArtCatalog() = default;
    uint32_t NameToFileId(const char16_t* name) override { return FileConvertPathToId(name, nullptr); }
    uint32_t FileIdToFileId(uint32_t fileId) override { return fileId; }
    const char16_t* NameToName(const char16_t* name) override { return name; }
    bool GetFileData(const char16_t*, uint32_t*) override { return false; }
    bool GetFileDataById(uint32_t, uint32_t*) override { return false; }
    void SetStarted(bool) override {}
};

// Constant initialisation puts both objects in place before any dynamic initialiser runs, so even
// a static constructor may ask for the catalog.
constinit CDefaultArtCatalog s_defaultCatalog;
constinit IArtCatalog* s_catalog = &s_defaultCatalog;

int Category() { return MemCategoryGetArtAssets(); }

// The record-table form of a name: below the art root, without one leading
// '.', then one '\', then one '/'.
void NormaliseRecordName(const char16_t* name, char16_t* out, unsigned chars) {
    char16_t stripped[260];
    // Reads as an empty name should the call below write nothing.
    stripped[0] = 0;
    ArtRootStripPath(name, 260, stripped);
    const char16_t* at = stripped;
    if (*at == u'.')
        ++at;
    if (*at == u'\\')
        ++at;
    if (*at == u'/')
        ++at;
    StrCopy(out, at, chars);
}

// The encrypted-map form: one separator kind, no root, narrow with '?'
// for characters past ASCII.
void NormaliseMapName(const char16_t* name, char* out, unsigned chars) {
    char16_t wide[MAP_NAME_CHARS];
    StrCopy(wide, name, MAP_NAME_CHARS);
    for (char16_t* c = wide; *c; ++c)
        if (*c == u'/')
            *c = u'\\';
    const char16_t* below = PathSkipRoot(wide);
    // Drops every leading slash, whereas the record form drops at most one of each kind.
    while (PathIsSlash(*below))
        ++below;
    unsigned i = 0;
    for (; below[i] && i + 1 < chars; ++i)
        out[i] = below[i] < 0x80 ? static_cast<char>(below[i]) : '?';
    out[i] = 0;
}

}  // namespace

IArtCatalog* ArtCatalogGet() {
    ASSERTMSG(s_catalog, "s_catalog");
    return s_catalog;
}

CArtCatalog* ArtCatalogCreate() {
    // Made once, on the first call, and the same object is returned from then on. Creating it does
    // not install it; that takes ArtCatalogSet.
    static CArtCatalog* s_created = MemNew<CArtCatalog>(Category());
    return s_created;
}

// Only the pointer is stored, so the catalog must live for as long as it is installed.
void ArtCatalogSet(IArtCatalog* catalog) { s_catalog = catalog; }

CArtCatalog::~CArtCatalog() {
    Clear();
    ASSERTMSG(m_records.Count() == 0 && m_encryptedMapFiles.Count() == 0, "m_count == 0");
}

void CArtCatalog::Clear() {
    // The tables hold bare pointers to keys and arrays that the Add functions allocated, so these
    // are freed by hand. Until the table itself is cleared its entries dangle, and nothing may
    // look anything up in between.
    for (auto& entry : m_records) {
        MemDelete(entry.value);
        MemFree(const_cast<char16_t*>(entry.key), __FILE__, __LINE__);
    }
    m_records.Clear();
    for (auto& entry : m_encryptedMapFiles)
        MemFree(const_cast<char*>(entry.key), __FILE__, __LINE__);
    m_encryptedMapFiles.Clear();
}

uint32_t CArtCatalog::NameToFileId(const char16_t* name) { return FileConvertPathToId(name, nullptr); }

// Once started, GetFileInfo, GetFileData and GetAttribute64 ask the content loader instead of
// working from the name.
void CArtCatalog::SetStarted(bool started) {
    m_flags = started ? m_flags | FLAG_STARTED : m_flags & ~FLAG_STARTED;
}

void CArtCatalog::AddRecord(const char16_t* name, const ArtRecord& record) {
    char16_t key[PATH_CHARS];
    NormaliseRecordName(name, key, PATH_CHARS);
    TArray<ArtRecord>** records = m_records.Get(key);
    if (!records) {
        // Two bytes for each character and the closing zero: "abc" needs 2 * (3 + 1) = 8 bytes,
        // and the copy below is limited to 8 / 2 = 4 characters.
        const unsigned bytes = 2 * (StrLen(key) + 1);
        // The table keeps the pointer it is given, and key is on the stack, so a new entry needs
        // its own copy.
        auto* owned = static_cast<char16_t*>(MemAlloc(1, bytes, 0, false, __FILE__, __LINE__, Category()));
        StrCopy(owned, key, bytes / 2);
        records = &m_records.Add(owned, MemNew<TArray<ArtRecord>>(Category(), RECORD_GROW));
    }
    // Only an exact repeat is dropped; records that differ in any field stay side by side in the
    // order they were added.
    for (const ArtRecord& existing : **records)
        if (existing == record)
            return;
    (*records)->Add(record);
}

// Does not empty out first, so the return value counts this call's additions and not the array's
// length.
unsigned CArtCatalog::GetRecords(const char16_t* name, TArray<ArtRecord>* out) {
    char16_t key[PATH_CHARS];
    NormaliseRecordName(name, key, PATH_CHARS);
    TArray<ArtRecord>* const* records = m_records.Get(key);
    if (!records)
        return 0;
    unsigned added = 0;
    for (const ArtRecord& record : **records) {
        if (record.variant == m_variant) {
            out->Add(record);
            ++added;
        }
    }
    return added;
}

// Ignores the variant, so it can be true for a name for which GetRecords adds nothing.
bool CArtCatalog::HasRecords(const char16_t* name) {
    char16_t key[PATH_CHARS];
    NormaliseRecordName(name, key, PATH_CHARS);
    TArray<ArtRecord>* const* records = m_records.Get(key);
    return records && (*records)->Count();
}

bool CArtCatalog::GetFileInfo(const char16_t* name, ArtFileInfo* out) {
    *out = ArtFileInfo{0, 0, false};
    // After the start the loader is the only source: without one the answer is false and out keeps
    // the zeros set above.
    if (m_flags & FLAG_STARTED)
        return m_loader && m_loader->GetFileInfo(name, out);
    const uint32_t fileId = FileConvertPathToId(name, nullptr);
    if (!fileId)
        return false;
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, path);
    // Filled in before the lookup, so the id is there even if the asset is not found and the
    // result is false.
    out->fileId = fileId;
    return AssetGetInfo(path, &out->size, &out->present);
}

bool CArtCatalog::GetFileData(const char16_t* name, uint32_t* out) {
    if (m_flags & FLAG_STARTED)
        return m_loader && m_loader->GetFileData(name, out);
    const uint32_t fileId = NameToFileId(name);
    return fileId && GetFileDataById(fileId, out);
}

// The data is the file's size. This reads it directly, whether or not the catalog has started.
bool CArtCatalog::GetFileDataById(uint32_t fileId, uint32_t* out) {
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, path);
    uint64_t size = 0;
    if (!AssetGetInfo(path, &size, nullptr))
        return false;
    *out = static_cast<uint32_t>(size);
    return true;
}

// Only the loader has attributes; before the start, or without a loader, out is 0 and the result
// false.
bool CArtCatalog::GetAttribute64(const char16_t* name, uint64_t* out) {
    *out = 0;
    return (m_flags & FLAG_STARTED) && m_loader && m_loader->GetAttribute64(name, out);
}

bool CArtCatalog::IsLoadIdle() { return !m_loader || !m_loader->IsBusy(); }

bool CArtCatalog::StartContentLoad(const char16_t* definitionsPath, const char16_t* secondPath) {
    // Set even if the load is refused below, so from here on lookups by name go to the loader.
    m_flags |= FLAG_STARTED;
    if (!m_loader || m_loader->IsBusy() || !definitionsPath || !*definitionsPath)
        return false;
    // The loader's thread works from these copies, so the caller's strings need not outlive the
    // call. They are overwritten only after the busy test, when no load is using them.
    StrCopy(m_definitionsPath, definitionsPath, PATH_CHARS);
    StrCopy(m_secondPath, secondPath ? secondPath : u"", PATH_CHARS);
    m_loader->Reset();
    m_loader->Start(m_definitionsPath, m_secondPath);
    return true;
}

// Each normalised name may be added once until Clear; a repeat asserts.
void CArtCatalog::AddEncryptedMapFile(const char16_t* name, uint64_t value) {
    char key[MAP_NAME_CHARS];
    NormaliseMapName(name, key, MAP_NAME_CHARS);
    ASSERTMSG(!m_encryptedMapFiles.Get(key), "!m_encryptedMapFiles.Contains(filenameAnsi)");
    const unsigned bytes = StrLen(key) + 1;
    auto* owned = static_cast<char*>(MemAlloc(1, bytes, 0, false, __FILE__, __LINE__, Category()));
    StrCopy(owned, key, bytes);
    m_encryptedMapFiles.Add(owned, value);
}

bool CArtCatalog::GetEncryptedMapValue(const char16_t* name, uint64_t* out) {
    char key[MAP_NAME_CHARS];
    // The same form as when adding, so "maps/a" and "maps\a" find the same entry.
    NormaliseMapName(name, key, MAP_NAME_CHARS);
    const uint64_t* value = m_encryptedMapFiles.Get(key);
    if (!value)
        return false;
    *out = *value;
    return true;
}

void CArtCatalog::ForEachEncryptedMapFile(EncryptedMapAction action, void* context) {
    ASSERTMSG(action != nullptr, "action != nullptr");
    // The action runs inside the loop over the table, so it must not add entries or call Clear.
    // The name it gets is the normalised key, which the table owns and Clear frees.
    for (auto& entry : m_encryptedMapFiles)
        action(context, entry.key, entry.value);
}
