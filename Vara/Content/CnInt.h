#pragma once
// The content sets behind the content context: the files of a load (their
// content and strings in the arena), the indexes over their records, and
// the process-wide common set.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"

// Zero bytes put after a record shorter than its type's fixed part: the
// pack's content from source offset `at` on lies `shift` bytes further in
// the arena (shift counts every pad up to this one).
struct CnPad {
    uint32_t at;
    uint32_t shift;
};

// One loaded pack file: its content in the arena and its index entries.
// The entries keep the pack's own (source) offsets, which CnMapOffset turns
// into the arena's layout; the slots fixed up at load hold arena offsets.
struct CnFile {
    uint32_t content = 0;  // arena offset
    uint32_t contentBytes = 0;
    uint32_t sourceBytes = 0;  // the pack's content bytes
    TArray<PackContentIndexEntry> entries;
    TArray<CnPad> pads;  // by source offset
    char display[24] = {};  // the name for log lines
};

// Where a source offset of the pack's content lies in the file's content;
// one at or past the source's end stays past the file's end.
uint32_t CnMapOffset(const CnFile& file, uint32_t source);

struct CnNamespace {
    uint32_t name;  // arena offset of the (deciphered) text
    uint32_t domain;
    uint32_t parentIndex;
};

// The files of one load with the tables read from the first of them. The
// common set owns them; map sets borrow them.
struct CnFiles {
    uint32_t flags = 0;
    TArray<CnFile> files;
    TArray<PackContentTypeInfo> typeInfos;
    TArray<CnNamespace> namespaces;
    TArray<uint32_t> fileRefs;  // arena offsets of the texts
};

struct CnNameKey {
    const char16_t* text;
    uint32_t hash;
};
struct CnNameTraits {
    static uint32_t Hash(const CnNameKey& key) { return key.hash ? key.hash : 987654321u; }
    static bool Equal(const CnNameKey& a, const CnNameKey& b) {
        return a.hash == b.hash && StrCmpI(a.text, b.text) == 0;
    }
};
struct CnNameEntry {
    CnNameKey key;
    ContentRef ref;
    uint32_t record;  // arena offset of the record
};

// A dictionary hit: the reference and, so that a lookup touches one slot
// only, the record's arena offset.
struct CnHit {
    ContentRef ref;
    uint32_t record;
};

struct CnContentSet {
    CnFiles* files = nullptr;
    bool ownsFiles = false;
    TDictionary<uint32_t, TArray<uint32_t>> reverseRefs;  // target arena offset -> source arena offsets
    TArray<ContentRef> refs;
    TDictionary<Guid, CnHit> guids{8};
    TDictionary<ContentKey, CnHit> uids{8};
    TDictionary<ContentKey, CnHit> dataIds{8};
    THashTable<CnNameEntry, CnNameTraits> names{8};
    TArray<const void*> lists[Content::CONTENT_TYPES];
    uint32_t maxUid[Content::CONTENT_TYPES] = {};
};

CnContentSet* CnSetCreate(CnFiles* borrowed);
void CnSetDestroy(CnContentSet* set);

// Opens, deciphers and fixes up the files and indexes the records of the
// loaded domains. False (logged) on any failure: the caller then destroys
// the set, and the arena is back where the load started.
bool CnSetLoad(CnContentSet* set, unsigned fileCount, const char16_t* const* fileNames, unsigned keyBytes,
               const void* key, bool sort);
// The same over pack images in memory (tools, fuzzing, benchmarks).
bool CnSetLoadImages(CnContentSet* set, unsigned fileCount, const uint8_t* const* images, const uint32_t* sizes,
                     unsigned keyBytes, const void* key);
// Indexes the records of the domain-7 namespace of that name, its
// descendants, its parent and grandparent. True also when none has the name.
bool CnDataAddNamespace(CnContentSet* set, const char16_t* name, bool sort);
// Indexes one record (file f, entry i); false when its fields are damaged.
bool CnIndexRecord(CnContentSet* set, uint32_t f, uint32_t i);
void CnSortLists(CnContentSet* set);

// The record of a reference, or null.
inline const void* CnDataResolve(const CnContentSet* set, ContentRef ref) {
    const uint32_t f = ContentRefFile(ref);
    const uint32_t i = ContentRefEntry(ref);
    if (f >= set->files->files.Count())
        return nullptr;
    const CnFile& file = set->files->files[f];
    if (i >= file.entries.Count())
        return nullptr;
    return ContentArenaBase() + file.content + CnMapOffset(file, file.entries[i].offset);
}

// The map-type entries of a map-metadata pack; false when it has none or
// they are not in ascending order.
class IPackFile;
bool CnMapTypesRead(IPackFile* pack, TArray<PackMapMetadataMap>* maps);

struct CnFactorTable;
void CnFactorTableDestroy(CnFactorTable* table);

// The common set of a load format: loaded once, shared by every thread.
// Returns the set, or null when it cannot be loaded.
CnContentSet* CnDataLoadCommon(unsigned format, unsigned fileCount, const char16_t* const* fileNames,
                               unsigned keyBytes, const void* key);
// CnDataAddAllMaps on the common set, under its lock.
bool CnDataAddAllMapsLocked(CnContentSet* set, const uint32_t* cancel);
// The common set as loaded, or null.
CnContentSet* CnDataGetCommon(unsigned format);
// Indexes every map's namespace into the loaded common set (LoadAll);
// cancel is read (relaxed: it orders nothing) before each map record.
bool CnDataAddAllMaps(CnContentSet* set, const uint32_t* cancel);
