#pragma once
// The file-name table: maps archive file ids to the source file names the
// game's data were built from, and can send a request for an archive id to
// that loose source file instead (development and debugging). When no
// table is loaded every call is a no-op.
//
// The table file "FileDb%u_data.dat" (the program id) is a pack file of type
// 'FNTB' with one chunk 'FNTC': a counted array of {file id, UTF-16 name},
// sorted by id. Every name starts with a 64-character field holding the art
// root of the machine that built the table; the rest is the path below it,
// which the table joins to this machine's art root.
//
// Loaded and unloaded on the client's context thread; lookups read the table
// without a lock.

#include <cstdint>

// The table's pack file and chunk.
#pragma pack(push, 1)
struct FileIdEntry {
    uint32_t id;
    const char16_t* fileName;
};
struct FileIdTableData {
    uint32_t fileIdEntryCount;
    FileIdEntry* fileIdEntry;
};
#pragma pack(pop)

// The width of the building machine's art-root field at the start of every name.
constexpr unsigned FILE_NAME_TABLE_ROOT_CHARS = 64;

// Loads the table unless one is loaded or redirection was enabled first;
// then turns lookups on.
void FileNameTableEnable(uint32_t programId);
// Loads the table unless one is loaded or lookups were enabled first; then
// sets the redirect flag. Lookups and redirection work once
// FileNameTableEnable has been called.
void FileNameTableEnableRedirect(uint32_t programId);
bool FileNameTableIsActive();
// The table's name for the id, or null.
const char16_t* FileNameTableLookup(uint32_t fileId);
// The loose file for a path that encodes an id the table names and that
// exists; any other path as it stands.
const char16_t* FileNameTableRedirectPath(const char16_t* path);
// Forgets the table (the flags stay).
void FileNameTableUnload();
// The share that holds the table when neither the tools folder nor
// FILE_NAME_TABLE_PATH has it: the folder "//host" followed by path.
void FileNameTableSetShare(const char16_t* host, const char16_t* path);

// Writes a table file with the pack-file writer (tools and tests): names are
// the full names, root field included.
struct FileNameTableSource {
    uint32_t id;
    const char16_t* name;
};
class IPackFile;
IPackFile* FileNameTableBuild(unsigned count, const FileNameTableSource* entries);
