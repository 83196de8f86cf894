// Loading a content set: each pack's chunk 'Main' is opened, its texts and
// content are copied (deciphered) into the arena, and its fix-ups turn the
// record slots into arena offsets. Every count, index and offset the pack
// gives is checked against what is there before it is used; a damaged pack
// fails the whole load with a line naming the pack and the check.

#include <algorithm>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptRc4.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Content/CnInt.h"

namespace {

constexpr PackFilter CONTENT_FILTER = {CONTENT_PACK_CHUNK, 1, PACK_CONTENT_VERSIONS};

// The RC4 key derived from the content key; every text and content block
// is deciphered from the start of the key stream.
class CnDecrypter {
public:
    CnDecrypter(unsigned keyBytes, const void* key) {
        if (keyBytes && key)
            CryptDeriveRc4Key(keyBytes, key, &m_key);
    }
    ~CnDecrypter() {
        if (m_key.Count())
            std::memset(m_key.Data(), 0, m_key.Count());
    }
    bool IsValid() const { return m_key.Count() != 0; }
    void Run(void* data, size_t bytes) const {
        CKeyRc4 rc4;
        rc4.SetKey(m_key.Count(), m_key.Data());
        rc4.Process(data, data, bytes);
    }

private:
    TArray<uint8_t> m_key;
};

// A pack while its set loads: the chunk stays locked until the fix-ups ran.
struct CnOpenFile {
    IPackFile* pack = nullptr;
    const PackContent* chunk = nullptr;
    TArray<uint32_t> strings;  // arena offsets of the file's texts
};

void SetDisplay(char* display, const char16_t* name) {
    if (const uint32_t id = FileConvertPathToId(name, nullptr))
        StrPrintf(display, sizeof CnFile::display, "%u", id);
    else
        StrConvertWideToUtf8(display, name, sizeof CnFile::display);
}

void CloseFiles(TArray<CnOpenFile>* open) {
    for (CnOpenFile& file : *open) {
        if (file.pack) {
            if (file.chunk)
                file.pack->UnlockChunk(CONTENT_PACK_CHUNK);
            file.pack->Release();
        }
        file = CnOpenFile();
    }
}

// The pack file over an image whose header was checked, with its chunk locked.
bool OpenImage(const void* data, uint32_t size, const char* display, CnOpenFile* out) {
    TRef<IPackFile> pack = TRef<IPackFile>::Adopt(
        PackFileGetType(size, data) ? PackFileCreateEx(PACKFILE_CREATE_READ_ONLY, size, data, 1, MemCategoryGetContent())
                                    : nullptr);
    if (!pack) {
        LogPrintfA(LOG_ERROR, "Failed to create IPackFile for content pack file: '%s'", display);
        return false;
    }
    const void* chunk = nullptr;
    uint32_t bytes = 0;
    if (pack->CanFilter(1, &CONTENT_FILTER)) {
        pack->Filter(1, &CONTENT_FILTER, nullptr);
        if (pack->GetChunkVersion(CONTENT_PACK_CHUNK) == 0)
            chunk = pack->LockChunk(CONTENT_PACK_CHUNK, 0, &bytes);
    }
    if (!chunk) {
        LogPrintfA(LOG_ERROR, "Failed to obtain read-lock on content pack file: '%s'", display);
        return false;
    }
    out->pack = pack.Detach();
    out->chunk = static_cast<const PackContent*>(chunk);
    return true;
}

bool OpenPack(const char16_t* name, const char* display, CnOpenFile* out) {
    unsigned error = 0;
    CFileHandle* handle = FileOpenHandle(name, FILE_OPEN_FLAG_READ, &error);
    if (!handle) {
        LogPrintfA(LOG_ERROR, "Failed to open content pack file: '%s'", display);
        return false;
    }
    uint32_t size = 0;
    const void* data = FileLock(handle, &size);
    if (!data) {
        LogPrintfA(LOG_ERROR, "Failed to lock content pack file: '%s'", display);
        FileHandleRelease(handle);
        return false;
    }
    // The pack file keeps a copy: the file is unlocked at once.
    const bool opened = OpenImage(data, size, display, out);
    FileUnlock(handle, data);
    FileHandleRelease(handle);
    return opened;
}

// Pack texts may start at any byte of the chunk: their units are read
// with memcpy.
char16_t TextUnit(const char16_t* text, unsigned i) { return PackTextUnit(text, i); }
unsigned TextLength(const char16_t* text) { return static_cast<unsigned>(PackTextLength(text)); }

// Copies a text into the arena block at *cursor (deciphering a stored
// enciphered text) and returns its arena offset, or 0 when it is damaged.
uint32_t CopyText(const char16_t* text, const CnDecrypter* decrypter, const char* display, uint8_t** cursor) {
    uint8_t* const start = *cursor;
    const unsigned length = TextLength(text);
    if (!decrypter) {
        for (unsigned i = 0; i < length; ++i)
            BytesStoreLe16(start + i * 2, TextUnit(text, i));
        BytesStoreLe16(start + length * 2, 0);
        *cursor = start + (length + 1) * 2;
        return ContentArenaOffsetOf(start);
    }
    // A spare unit and the marker come before the cipher units.
    DATA_CHECK(length >= 2, 0u, "content pack %s: enciphered text of %u characters", display, length);
    const char16_t marker = TextUnit(text, 1);
    for (unsigned i = 2; i < length; ++i) {
        const char16_t unit = TextUnit(text, i);
        BytesStoreLe16(start + (i - 2) * 2, unit == marker ? 0 : unit);
    }
    decrypter->Run(start, size_t{length - 2} * 2);
    BytesStoreLe16(start + (length - 2) * 2, 0);
    *cursor = start + (length - 1) * 2;
    return ContentArenaOffsetOf(start);
}

uint64_t TextBytes(const char16_t* text) { return (uint64_t{TextLength(text)} + 1) * 2; }

// The texts of the first file's shared tables and of the strings, in one block.
bool CopyTexts(CnFiles* files, unsigned f, const CnDecrypter* decrypter, CnOpenFile* open) {
    const PackContent* chunk = open->chunk;
    const char* display = files->files[f].display;
    uint64_t bytes = 8;
    for (uint32_t i = 0; i < chunk->stringCount; ++i)
        bytes += TextBytes(chunk->strings[i].text);
    if (f == 0) {
        for (uint32_t i = 0; i < chunk->namespaceCount; ++i)
            bytes += TextBytes(chunk->namespaces[i].name);
        for (uint32_t i = 0; i < chunk->fileRefCount; ++i)
            bytes += TextBytes(chunk->fileRefs[i].name);
    }
    const uint32_t block = ContentArenaAlloc(bytes);
    DATA_CHECK(block, false, "content pack %s: no room for %llu bytes of text", display,
               static_cast<unsigned long long>(bytes));
    uint8_t* cursor = ContentArenaRange(block, 2);
    open->strings.SetCount(chunk->stringCount);
    for (uint32_t i = 0; i < chunk->stringCount; ++i) {
        // A null string stays a null slot.
        if (!chunk->strings[i].text && !decrypter)
            continue;
        if (!(open->strings[i] = CopyText(chunk->strings[i].text, decrypter, display, &cursor)))
            return false;
    }
    if (f != 0)
        return true;
    for (uint32_t i = 0; i < chunk->namespaceCount; ++i) {
        const PackContentNamespace& space = chunk->namespaces[i];
        const uint32_t name = CopyText(space.name, decrypter, display, &cursor);
        if (!name)
            return false;
        const uint32_t parent = space.parentIndex, count = chunk->namespaceCount;
        DATA_CHECK(parent == CONTENT_NO_OFFSET || parent < count, false,
                   "content pack %s: namespace %u has parent %u of %u", display, i, parent, count);
        files->namespaces.Add(CnNamespace{name, space.domain, parent});
    }
    // File references are stored in the clear.
    for (uint32_t i = 0; i < chunk->fileRefCount; ++i)
        files->fileRefs.Add(CopyText(chunk->fileRefs[i].name, nullptr, display, &cursor));
    return true;
}

// A record shorter than its type's fixed part (a writer may leave out the
// trailing fields it does not use) would have its missing fields read from
// whatever follows it, the next record or the next file: zero bytes go after
// it. Its room runs to the next record, or to the end of the content.
void PlanPads(const PackContentIndexEntry* entries, uint32_t entryCount, uint32_t contentBytes, TArray<CnPad>* pads) {
    TArray<uint32_t> order;
    for (uint32_t i = 0; i < entryCount; ++i) {
        if (entries[i].offset < contentBytes && ContentSchema::ContentFixedRecordBytes(entries[i].type))
            order.Add(i);
    }
    if (!order.Count())
        return;
    TArray<uint32_t> starts;
    for (uint32_t i = 0; i < entryCount; ++i)
        starts.Add(entries[i].offset);
    std::sort(starts.begin(), starts.end());
    uint32_t shift = 0;
    TArray<CnPad> planned;
    for (uint32_t i : order) {
        const uint32_t offset = entries[i].offset;
        const uint32_t* next = std::upper_bound(starts.begin(), starts.end(), offset);
        const uint32_t end = next != starts.end() && *next < contentBytes ? *next : contentBytes;
        const uint32_t fixed = ContentSchema::ContentFixedRecordBytes(entries[i].type);
        if (end - offset < fixed)
            planned.Add({end, fixed - (end - offset)});
    }
    std::sort(planned.begin(), planned.end(), [](const CnPad& a, const CnPad& b) { return a.at < b.at; });
    for (unsigned k = 0; k < planned.Count();) {
        // Records that end at one place (entries of one offset) need the
        // largest of their pads.
        const uint32_t at = planned[k].at;
        uint32_t need = 0;
        for (; k < planned.Count() && planned[k].at == at; ++k)
            need = std::max(need, planned[k].shift);
        shift += need;
        pads->Add({at, shift});
    }
}

// The content in the arena's layout: the source's bytes with the pads.
void LayOut(const uint8_t* source, uint32_t sourceBytes, const TArray<CnPad>& pads, uint8_t* out) {
    uint32_t from = 0, shift = 0;
    for (const CnPad& pad : pads) {
        std::memcpy(out + from + shift, source + from, pad.at - from);
        from = pad.at;
        shift = pad.shift;  // the pad's bytes are the arena's zeros
    }
    if (sourceBytes > from)
        std::memcpy(out + from + shift, source + from, sourceBytes - from);
}

// Whether no pad lies inside the 4 bytes of a slot at a source offset.
bool SlotIsWhole(const CnFile& file, uint32_t source) {
    for (const CnPad& pad : file.pads)
        if (pad.at > source && pad.at < source + 4)
            return false;
    return true;
}

bool CopyFile(CnFiles* files, unsigned f, const CnDecrypter* decrypter, CnOpenFile* open) {
    const PackContent* chunk = open->chunk;
    CnFile& file = files->files[f];
    const bool encrypted = chunk->flags & CONTENT_FLAG_ENCRYPTED;
    DATA_CHECK(!encrypted || decrypter->IsValid(), false, "content pack %s: enciphered and no content key",
               file.display);
    const uint32_t entryCount = chunk->indexEntryCount, contentBytes = chunk->contentBytes;
    DATA_CHECK(entryCount <= CONTENT_MAX_ENTRIES, false, "content pack %s: %u index entries", file.display,
               entryCount);
    if (f == 0) {
        files->flags = chunk->flags;
        files->typeInfos.Assign(chunk->typeInfos, chunk->typeInfoCount);
    }
    if (!CopyTexts(files, f, encrypted ? decrypter : nullptr, open))
        return false;
    file.entries.Assign(chunk->indexEntries, chunk->indexEntryCount);
    file.sourceBytes = contentBytes;
    PlanPads(file.entries.Data(), file.entries.Count(), contentBytes, &file.pads);
    const uint64_t laidOut = uint64_t{contentBytes} + (file.pads.Count() ? file.pads.Top().shift : 0);
    DATA_CHECK(laidOut < UINT32_MAX, false, "content pack %s: %llu bytes of content", file.display,
               static_cast<unsigned long long>(laidOut));
    file.contentBytes = static_cast<uint32_t>(laidOut);
    file.content = ContentArenaAlloc(laidOut);
    DATA_CHECK(file.content, false, "content pack %s: no room for %u bytes of content", file.display,
               file.contentBytes);
    uint8_t* content = ContentArenaRange(file.content, file.contentBytes);
    if (!file.pads.Count()) {
        if (contentBytes)
            std::memcpy(content, chunk->content, contentBytes);
        if (encrypted)
            decrypter->Run(content, contentBytes);
    } else {
        // The cipher runs over the source's bytes as they follow each other.
        TArray<uint8_t> source;
        source.Assign(static_cast<const uint8_t*>(chunk->content), contentBytes);
        if (encrypted)
            decrypter->Run(source.Data(), contentBytes);
        LayOut(source.Data(), contentBytes, file.pads, content);
    }
    return true;
}

// The slot at a source offset of a file's content, when 4 bytes of the
// source fit there.
uint8_t* SourceSlot(const CnFile& file, uint32_t offset) {
    if (file.sourceBytes < 4 || offset > file.sourceBytes - 4 || !SlotIsWhole(file, offset))
        return nullptr;
    return ContentArenaRange(file.content + CnMapOffset(file, offset), 4);
}

// The chunk's arrays are packed and may lie at any byte: their fields are
// copied out before use, never bound by reference.
bool FixUp(CnFiles* files, unsigned f, const CnOpenFile& open) {
    const PackContent* chunk = open.chunk;
    const CnFile& file = files->files[f];
    const unsigned fileCount = files->files.Count();
    for (uint32_t i = 0; i < chunk->localOffsetCount; ++i) {
        const uint32_t reloc = chunk->localOffsets[i].relocOffset;
        uint8_t* slot = SourceSlot(file, reloc);
        DATA_CHECK(slot, false, "content pack %s: local fix-up %u at %u of %u bytes", file.display, i, reloc,
                   file.sourceBytes);
        const uint32_t value = BytesLoadLe32(slot);
        DATA_CHECK(value < file.sourceBytes, false, "content pack %s: local fix-up %u to %u of %u bytes",
                   file.display, i, value, file.sourceBytes);
        BytesStoreLe32(slot, file.content + CnMapOffset(file, value));
    }
    for (uint32_t i = 0; i < chunk->externalOffsetCount; ++i) {
        const uint32_t reloc = chunk->externalOffsets[i].relocOffset;
        const uint32_t targetFile = chunk->externalOffsets[i].targetFileIndex;
        uint8_t* slot = SourceSlot(file, reloc);
        DATA_CHECK(slot, false, "content pack %s: external fix-up %u at %u of %u bytes", file.display, i, reloc,
                   file.sourceBytes);
        DATA_CHECK(targetFile < fileCount, false, "content pack %s: external fix-up %u to file %u of %u",
                   file.display, i, targetFile, fileCount);
        const CnFile& target = files->files[targetFile];
        const uint32_t value = BytesLoadLe32(slot);
        DATA_CHECK(value < target.sourceBytes, false, "content pack %s: external fix-up %u to %u of %u bytes",
                   file.display, i, value, target.sourceBytes);
        BytesStoreLe32(slot, target.content + CnMapOffset(target, value));
    }
    for (uint32_t i = 0; i < chunk->fileIndexCount; ++i) {
        const uint32_t reloc = chunk->fileIndices[i].relocOffset;
        uint8_t* slot = SourceSlot(file, reloc);
        DATA_CHECK(slot, false, "content pack %s: file-index fix-up %u at %u of %u bytes", file.display, i, reloc,
                   file.sourceBytes);
        const uint32_t value = BytesLoadLe32(slot);
        DATA_CHECK(value < files->fileRefs.Count(), false, "content pack %s: file index %u of %u", file.display,
                   value, files->fileRefs.Count());
        BytesStoreLe32(slot, files->fileRefs[value]);
    }
    for (uint32_t i = 0; i < chunk->stringIndexCount; ++i) {
        const uint32_t reloc = chunk->stringIndices[i].relocOffset;
        uint8_t* slot = SourceSlot(file, reloc);
        DATA_CHECK(slot, false, "content pack %s: string-index fix-up %u at %u of %u bytes", file.display, i, reloc,
                   file.sourceBytes);
        const uint32_t value = BytesLoadLe32(slot);
        DATA_CHECK(value < open.strings.Count(), false, "content pack %s: string index %u of %u", file.display,
                   value, open.strings.Count());
        BytesStoreLe32(slot, open.strings[value]);
    }
    return true;
}

bool IndexFile(CnContentSet* set, unsigned f) {
    const CnFiles* files = set->files;
    const CnFile& file = files->files[f];
    for (uint32_t i = 0; i < file.entries.Count(); ++i) {
        const uint32_t space = file.entries[i].namespaceIndex;
        DATA_CHECK(space < files->namespaces.Count(), false, "content pack %s: entry %u in namespace %u of %u",
                   file.display, i, space, files->namespaces.Count());
        if (Content::ContentDomainIsLoaded(files->namespaces[space].domain) && !CnIndexRecord(set, f, i))
            return false;
    }
    return true;
}

bool TrackReferences(CnContentSet* set, unsigned f, const CnOpenFile& open) {
    const CnFiles* files = set->files;
    const CnFile& file = files->files[f];
    for (uint32_t i = 0; i < open.chunk->trackedReferenceCount; ++i) {
        const PackContentTrackedReference& ref = open.chunk->trackedReferences[i];
        const uint32_t source = ref.sourceOffset, targetFile = ref.targetFileIndex, targetOffset = ref.targetOffset;
        DATA_CHECK(SourceSlot(file, source), false, "content pack %s: tracked reference %u from %u of %u bytes",
                   file.display, i, source, file.sourceBytes);
        DATA_CHECK(targetFile < files->files.Count(), false, "content pack %s: tracked reference %u to file %u of %u",
                   file.display, i, targetFile, files->files.Count());
        const CnFile& target = files->files[targetFile];
        DATA_CHECK(targetOffset < target.sourceBytes, false,
                   "content pack %s: tracked reference %u to %u of %u bytes", file.display, i, targetOffset,
                   target.sourceBytes);
        set->reverseRefs[target.content + CnMapOffset(target, targetOffset)].Add(file.content +
                                                                                  CnMapOffset(file, source));
    }
    return true;
}

// Opens file f: from its name, or from its image when images are given.
using CnOpenProc = bool (*)(const void* source, unsigned f, char* display, CnOpenFile* out);

bool LoadFiles(CnContentSet* set, unsigned fileCount, CnOpenProc open, const void* source,
               const CnDecrypter& decrypter, TArray<CnOpenFile>* opened) {
    CnFiles* files = set->files;
    files->files.SetCount(fileCount);
    opened->SetCount(fileCount);
    for (unsigned f = 0; f < fileCount; ++f) {
        if (!open(source, f, files->files[f].display, &(*opened)[f]) ||
            !CopyFile(files, f, &decrypter, &(*opened)[f]))
            return false;
    }
    for (unsigned f = 0; f < fileCount; ++f) {
        if (!FixUp(files, f, (*opened)[f]))
            return false;
    }
    for (unsigned f = 0; f < fileCount; ++f) {
        if (!IndexFile(set, f) || !TrackReferences(set, f, (*opened)[f]))
            return false;
    }
    return true;
}

bool Load(CnContentSet* set, unsigned fileCount, CnOpenProc open, const void* source, unsigned keyBytes,
          const void* key, bool sort) {
    ASSERTMSG(fileCount && fileCount <= CONTENT_MAX_FILES, "fileCount");
    ASSERT(set->ownsFiles);
    if (set->files->files.Count())
        return true;
    const uint32_t mark = ContentArenaMark();
    const CnDecrypter decrypter(keyBytes, key);
    TArray<CnOpenFile> opened;
    const bool loaded = LoadFiles(set, fileCount, open, source, decrypter, &opened);
    CloseFiles(&opened);
    if (!loaded) {
        // The caller drops the set: a later load starts over from nothing.
        ContentArenaRollback(mark);
        return false;
    }
    if (sort)
        CnSortLists(set);
    return true;
}

struct CnImages {
    const uint8_t* const* images;
    const uint32_t* sizes;
};

}  // namespace

CnContentSet* CnSetCreate(CnFiles* borrowed) {
    CnContentSet* set = MemNew<CnContentSet>(MemCategoryGetContent());
    set->ownsFiles = !borrowed;
    set->files = borrowed ? borrowed : MemNew<CnFiles>(MemCategoryGetContent());
    return set;
}

void CnSetDestroy(CnContentSet* set) {
    if (!set)
        return;
    if (set->ownsFiles)
        MemDelete(set->files);
    MemDelete(set);
}

bool CnSetLoad(CnContentSet* set, unsigned fileCount, const char16_t* const* fileNames, unsigned keyBytes,
               const void* key, bool sort) {
    auto open = [](const void* source, unsigned f, char* display, CnOpenFile* out) {
        const char16_t* name = static_cast<const char16_t* const*>(source)[f];
        SetDisplay(display, name);
        return OpenPack(name, display, out);
    };
    return Load(set, fileCount, open, fileNames, keyBytes, key, sort);
}

bool CnSetLoadImages(CnContentSet* set, unsigned fileCount, const uint8_t* const* images, const uint32_t* sizes,
                     unsigned keyBytes, const void* key) {
    auto open = [](const void* source, unsigned f, char* display, CnOpenFile* out) {
        const CnImages* list = static_cast<const CnImages*>(source);
        StrPrintf(display, sizeof CnFile::display, "image %u", f);
        return OpenImage(list->images[f], list->sizes[f], display, out);
    };
    const CnImages list = {images, sizes};
    return Load(set, fileCount, open, &list, keyBytes, key, false);
}
