// The file-name table: loading, name rewriting, lookups and redirection.

#include "Services/FileNameTable/FileNameTable.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Services/ArtRoot/ArtRoot.h"
#include "Services/File3/File.h"
#include "Services/Packfile/Packfile.h"

namespace {

constexpr unsigned NAME_PATH_CHARS = 260;
constexpr uint32_t TABLE_TYPE = PackFourCC("FNTB");
constexpr uint32_t TABLE_CHUNK = PackFourCC("FNTC");

constexpr PackFieldDef FILE_ID_ENTRY[] = {
    PackField(PACK_FIELD_DWORD, "id"),
    PackField(PACK_FIELD_WSTRING, "fileName"),
    PackFieldEnd("FileIdEntry", 8),
};
PACK_SCHEMA_CHECK(FileIdEntry, FILE_ID_ENTRY);
constexpr PackFieldDef FILE_ID_TABLE_DATA[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "fileIdEntry", FILE_ID_ENTRY),
    PackFieldEnd("FileIdTableData", 8),
};
PACK_SCHEMA_CHECK(FileIdTableData, FILE_ID_TABLE_DATA);
constexpr PackVersion TABLE_VERSIONS[] = {{FILE_ID_TABLE_DATA, nullptr, 0}};
constexpr PackFilter TABLE_FILTER = {TABLE_CHUNK, 1, TABLE_VERSIONS};

// Holds an offset, not a pointer, because the text array may move while Collect is still appending
// names.
struct Name {
    uint32_t id;
    uint32_t offset;  // into the text store
};

struct NameTable {
    TArray<Name> names;       // ascending ids
    TArray<char16_t> text;    // the rewritten names, aligned, one after another
};

// Null until a load succeeds and again after an unload; Load sets it only when the table is
// complete.
constinit NameTable* s_nameTable = nullptr;
// Needed, together with a table, for FileNameTableIsActive. An unload leaves it set.
constinit bool s_lookup = false;
// Read only by FileNameTableEnable, to decide whether to load.
constinit bool s_redirect = false;
constinit char16_t s_share[NAME_PATH_CHARS] = {};

// The part of a built name below its root field, when it is one: long
// enough, relative, and without a ".." that would climb out of the art root.
bool BelowRoot(const char16_t* name, uint32_t units, const char16_t** rest) {
    // A name of exactly 64 units is only the root field, with no path below it, and is refused
    // too.
    if (units <= FILE_NAME_TABLE_ROOT_CHARS)
        return false;
    const char16_t* below = name + FILE_NAME_TABLE_ROOT_CHARS;
    // Refuses rooted paths and drive prefixes such as "C:". The length check guarantees a first
    // character, so below[1] is at worst the terminator.
    if (PathIsSlash(below[0]) || (below[0] && below[1] == u':'))
        return false;
    for (const char16_t* part = below; *part;) {
        const char16_t* end = part;
        while (*end && !PathIsSlash(*end))
            ++end;
        // Only a whole part of two dots counts, so "a..b" passes while "a\..\b" is refused.
        // Doubled slashes merely give empty parts.
        if (end - part == 2 && part[0] == u'.' && part[1] == u'.')
            return false;
        part = *end ? end + 1 : end;
    }
    *rest = below;
    return true;
}

// Copies the chunk's names, rewritten onto this machine's art root.
void Collect(NameTable* table, const FileIdTableData* data) {
    const char16_t* root = ArtRootGet();
    char16_t name[NAME_PATH_CHARS + FILE_NAME_TABLE_ROOT_CHARS];
    for (uint32_t i = 0; i < data->fileIdEntryCount; ++i) {
        const FileIdEntry& entry = data->fileIdEntry[i];
        if (!entry.fileName)
            continue;
        // The strings lie unaligned in the chunk: copied out unit by unit.
        const auto* bytes = reinterpret_cast<const uint8_t*>(entry.fileName);
        uint32_t units = 0;
        // Filter checked that every string ends inside the chunk.
        while (units + 1 < NAME_PATH_CHARS + FILE_NAME_TABLE_ROOT_CHARS &&
               (bytes[2 * units] || bytes[2 * units + 1])) {
            // Low byte first. The loop stops at 323 units at the latest, which leaves the last of
            // the 324 elements for the terminator.
            name[units] = static_cast<char16_t>(bytes[2 * units] | bytes[2 * units + 1] << 8);
            ++units;
        }
        name[units] = 0;
        const char16_t* rest;
        if (!DATA_CHECK_OK(BelowRoot(name, units, &rest), "file-name table: name of id 0x%08x skipped", entry.id))
            continue;
        char16_t joined[NAME_PATH_CHARS];
        PathJoin(joined, root, rest, NAME_PATH_CHARS);
        table->names.Add(Name{entry.id, table->text.Count()});
        // The offset is the count before growing. Data() is called again after SetCount, since
        // growing may move the array.
        const unsigned at = table->text.Count();
        const unsigned length = StrLen(joined) + 1;
        table->text.SetCount(at + length);
        std::memcpy(table->text.Data() + at, joined, 2 * length);
    }
    // Find does a binary search, so the order is established here whatever order the chunk had.
    // Being stable, the sort keeps entries with equal ids in chunk order, and Find returns the
    // first of them.
    std::stable_sort(table->names.begin(), table->names.end(),
                     [](const Name& a, const Name& b) { return a.id < b.id; });
}

// Looks for the table in the tools folder, then in the folder FILE_NAME_TABLE_PATH names, or in
// the share if that variable gives none. Each failure logs a line and returns with s_nameTable
// unchanged, so lookups stay inactive.
void Load(uint32_t programId) {
    const char16_t* root = ArtRootGet();
    const unsigned rootLength = StrLen(root);
    if (rootLength > FILE_NAME_TABLE_ROOT_CHARS) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__,
                     "FileNameTable failed to initialize. ArtRoot (%S) length is too long (%d when max is %d).", root,
                     static_cast<int>(rootLength), static_cast<int>(FILE_NAME_TABLE_ROOT_CHARS));
        return;
    }
    char16_t fileName[NAME_PATH_CHARS], path[NAME_PATH_CHARS];
    StrPrintf(fileName, NAME_PATH_CHARS, u"FileDb%u_data.dat", programId);
    char16_t relative[NAME_PATH_CHARS];
    StrPrintf(relative, NAME_PATH_CHARS, u"buildmanifest\\%s", fileName);
    ToolsRootMakePath(relative, NAME_PATH_CHARS, path);
    if (!FileExistsEx(path)) {
        char16_t folder[NAME_PATH_CHARS];
        // The share is used only when the variable cannot be read; a table missing from the
        // variable's folder is not looked for again on the share.
        if (!EnvGetVariable(u"FILE_NAME_TABLE_PATH", NAME_PATH_CHARS, folder))
            StrCopy(folder, s_share, NAME_PATH_CHARS);
        PathJoin(path, folder, fileName, NAME_PATH_CHARS);
    }
    unsigned error = 0;
    CFileHandle* handle = FileOpenHandle(path, FILE_OPEN_FLAG_READ, &error);
    if (!handle) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__,
                     "FileNameTable failed to initialize. Failed to open the table file path: %S", path);
        return;
    }
    uint32_t size = 0;
    const void* bytes = FileLock(handle, &size);
    // The type is compared before a pack is made, so an unlockable file or one of another type
    // leaves pack null and ends in the "may be corrupt" message below.
    const TRef<IPackFile> pack = TRef<IPackFile>::Adopt(
        bytes && PackFileGetType(size, bytes) == TABLE_TYPE ? PackFileCreate(0, size, bytes) : nullptr);
    if (bytes)
        FileUnlock(handle, bytes);
    FileHandleRelease(handle);
    const FileIdTableData* data = nullptr;
    uint32_t chunkBytes = 0;
    if (pack) {
        // Has to precede LockChunk: Collect walks the strings relying on the filter's check that
        // they end inside the chunk.
        pack->Filter(1, &TABLE_FILTER, nullptr);
        data = static_cast<const FileIdTableData*>(pack->LockChunk(TABLE_CHUNK, 0, &chunkBytes));
    }
    if (!data) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "FileNameTable failed to initialize, file (%S) may be corrupt.",
                     path);
        return;
    }
    NameTable* table = MemNew<NameTable>(MemCategoryGetPackfile());
    // Must run between LockChunk and UnlockChunk, as data points into the chunk.
    Collect(table, data);
    pack->UnlockChunk(TABLE_CHUNK);
    s_nameTable = table;
}

// Needs a loaded table; callers test FileNameTableIsActive first. With ids 5, 9, 9 a search for 9
// gives the first 9, and one for 7 stops at 9, differs, and gives null. The result points into the
// table's text and dies with FileNameTableUnload.
const char16_t* Find(uint32_t fileId) {
    const Name* begin = s_nameTable->names.Data();
    const Name* end = begin + s_nameTable->names.Count();
    const Name* at = std::lower_bound(begin, end, fileId,
                                      [](const Name& name, uint32_t id) { return name.id < id; });
    return at != end && at->id == fileId ? s_nameTable->text.Data() + at->offset : nullptr;
}

}  // namespace

void FileNameTableEnable(uint32_t programId) {
    // Tests the other function's flag, so enabling both attempts one load, made by whichever comes
    // first. Once both flags are set neither loads again, even after a failed load or an unload.
    if (!s_nameTable && !s_redirect)
        Load(programId);
    s_lookup = true;
}

void FileNameTableEnableRedirect(uint32_t programId) {
    if (!s_nameTable && !s_lookup)
        Load(programId);
    s_redirect = true;
}

bool FileNameTableIsActive() { return s_nameTable && s_lookup; }

const char16_t* FileNameTableLookup(uint32_t fileId) { return FileNameTableIsActive() ? Find(fileId) : nullptr; }

const char16_t* FileNameTableRedirectPath(const char16_t* path) {
    if (!FileNameTableIsActive() || !path || !*path)
        return path;
    // Id 0 means an ordinary path, which skips the search.
    const uint32_t fileId = FileConvertPathToId(path, nullptr);
    const char16_t* name = fileId ? Find(fileId) : nullptr;
    // The result is either the caller's own pointer or one into the table, which is valid only
    // until the unload.
    return name && FileExistsEx(name) ? name : path;
}

// The pointer is cleared before the table is destroyed, so s_nameTable never refers to a deleted
// table.
void FileNameTableUnload() { MemDelete(AtomicExchange(&s_nameTable, static_cast<NameTable*>(nullptr))); }

void FileNameTableSetShare(const char16_t* host, const char16_t* path) {
    // No separator is added: host "h" and path "/p" give "//h/p", so path must bring its own
    // leading slash.
    StrPrintf(s_share, NAME_PATH_CHARS, u"//%s%s", host, path);
}

IPackFile* FileNameTableBuild(unsigned count, const FileNameTableSource* entries) {
    TArray<FileIdEntry> list;
    // Only the pointer to the name is stored here, so the caller's strings must live until
    // WriteChunk returns. Entries are written in the order given.
    for (unsigned i = 0; i < count; ++i)
        list.Add(FileIdEntry{entries[i].id, entries[i].name});
    const FileIdTableData data{list.Count(), list.Data()};
    IPackFile* pack = PackFileCreateEmpty(TABLE_TYPE);
    pack->WriteChunk(TABLE_CHUNK, 0, FILE_ID_TABLE_DATA, &data);
    return pack;
}
