#pragma once
// The main and local archives. The main archive (Vl2.dat) holds the
// versioned content the manifests describe: the asset data table maps each
// base id to the file id of the version the client should hold. The local
// archive (Local.dat) holds every other archive file: files that only exist
// locally (ids up to the maximum local id), files no manifest describes and
// the manifests themselves; its table maps a base id to the file id last
// stored for it, the current id (the file id while the stored copy is valid,
// 0 when it is stale) and the size.
//
// Routing, for every operation: a base id that the asset data table knows
// goes to the main archive while one is set; any other goes to the local one.
//
// Both archives are set at start-up and cleared at shutdown, and read
// without a lock in between. The local table has a reader/writer lock.

#include <cstdint>

#include "Services/File3/FileArchive.h"

class CArchiveAsync;
class CLoadHandle;

// Keeps a reference.
void MultiArchiveSetMainArchive(CArchiveAsync* archive);
// Without a new reference.
CArchiveAsync* MultiArchiveGetMainArchive();
// With a new reference, or null.
CArchiveAsync* MultiArchiveRefMainArchive();
void MultiArchiveSetAutoCommit(bool autoCommit);

// The archive that knows the base id (main before local), or null. Outputs
// may be null; present: the content the client should hold is stored.
CArchiveAsync* MultiArchiveGetInfo(uint32_t baseId, uint32_t* fileId, uint32_t* flags, uint32_t* size,
                                   bool* present);
// Loads the base id's stream from the archive that the routing chooses; a
// base id that no archive can serve fails the handle (OnFailed).
void MultiArchiveLoad(uint32_t baseId, unsigned stream, CLoadHandle* handle, unsigned priority,
                      FileDataCallback decodeFunc, void* decodeParam);
// Stores a copy of the data (main archive when it knows the id, else local).
bool MultiArchiveWrite(uint32_t baseId, uint32_t fileId, uint32_t size, const void* data);
bool MultiArchiveWriteMain(uint32_t baseId, uint32_t fileId, uint32_t size, const void* data);
bool MultiArchiveDelete(uint32_t baseId);
// Commits pending changes; with wait, also until they are on disk.
void MultiArchiveFlush(CArchiveAsync* archive, bool wait);
// Appends the file id to the corrupt-file list, stores the list in the
// local archive under listId (consecutive 32-bit ids), and deletes the file.
void MultiArchiveDeleteCorrupt(uint32_t fileId, uint32_t listId, bool wait);
// kind 1: the 4-byte record of (fileId, 0) in the asset data table.
bool MultiArchiveGetRemappedId(uint32_t fileId, unsigned kind, uint32_t* remappedId);
uint32_t MultiArchiveRemapId(uint32_t fileId, unsigned kind);
// The x of the first 12-byte record {x, a, b} of (id, 1).
bool MultiArchiveFindRemappedId(uint32_t id, uint32_t a, uint32_t b, uint32_t* remappedId);
uint32_t MultiArchiveFindRemapped(uint32_t id, uint32_t a, uint32_t b);
// Releases both archives, empties the local table and forgets the corrupt-file list.
void MultiArchiveShutdown();
// The start-up's entry for Local.dat: MultiArchiveLocalOpen.
bool MultiArchiveOpenLocal(const char16_t* path, uint32_t programId, unsigned openMode, unsigned flag,
                           CArchiveAsync* localArchive, uint32_t maxLocalId);

// ---- The local archive ----

// Keeps a reference and builds the table from the stored files; stored
// copies whose size disagrees with the table, or cannot be measured, are
// deleted and made stale. Needs the serial loader. False when the file list
// could not be read.
bool MultiArchiveLocalOpen(CArchiveAsync* archive, uint32_t maxLocalId);
CArchiveAsync* MultiArchiveLocalGetArchive();
bool MultiArchiveLocalIsLocalId(uint32_t id);
// stream must be 0. present: the stored copy is current.
bool MultiArchiveLocalFind(uint32_t baseId, unsigned stream, uint32_t* currentId, uint32_t* size, bool* present);
void MultiArchiveLocalLoad(uint32_t baseId, unsigned stream, CLoadHandle* handle, unsigned priority);
bool MultiArchiveLocalWrite(uint32_t baseId, uint32_t fileId, uint32_t size, const void* data);
// A local id loses its entry; any other stays known but stale.
bool MultiArchiveLocalDelete(uint32_t baseId);
void MultiArchiveLocalSetCurrent(uint32_t baseId, bool current);
bool MultiArchiveLocalRemove(uint32_t baseId);
void MultiArchiveLocalUpdate(uint32_t baseId, uint32_t fileId, uint32_t size, bool current);
