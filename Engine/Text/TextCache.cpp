/*
 * Answers decode requests with string records, found by language and id. A request waits on its
 * entry, which goes on the ready list if its record is present; otherwise the file covering the id
 * goes on the loading list. Each enabled advance moves the clock, evicts old entries, polls the
 * loading files and then hands records to the waiting requests. Entries are linked into the hash,
 * the use-ordered list and the ready list through their own members, so one entry can be in
 * several at once. The cache hangs on the calling thread's text context, where a successful setup
 * installs it as the string source.
 */
#include "Engine/Text/TextCache.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Hash.h"
#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextInt.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextStringFile.h"
#include "Services/Packfile/Packfile.h"
#include "Services/File3/File.h"
#include "Services/TempHeap/RollingTempHeap.h"

namespace {

constexpr unsigned ENTRY_HASH_SLOTS = 4096;
constexpr unsigned WAITING_CHUNK = 64;

// One string file of one language.
struct TextFileLoad {
    char16_t filename[FILE_ID_PATH_CHARS] = {};
    // Set only from the successful open until the read has been handled; null on a listed file
    // means the open is still to be tried.
    CFileHandle* handle = nullptr;
    unsigned language = 0;
    uint32_t firstId = 0;
    // Needs 64 bits because it can be 4294967296, which would wrap to 0 in 32.
    uint64_t endId = 0;  // one past the last id
    TLink<TextFileLoad> link;  // the loading list
};

// An entry can exist before its record: the first request creates it, and the finished file fills
// it in.
struct TextCacheEntry {
    uint64_t key = 0;  // language << 32 | id
    TArray<TextDecodeRequest*, TAllocatorArrayBasic<TextDecodeRequest*, 0, MemCategoryGetText>> waiting{
        WAITING_CHUNK};
    // Allocated from the cache's record heap and returned there by FreeEntry; null until the file
    // delivers it.
    uint8_t* record = nullptr;
    uint32_t recordBytes = 0;
    uint32_t lastUse = 0;
    // Its requests are being handed their record (eviction must wait).
    unsigned dispatching = 0;
    THashLink<TextCacheEntry> hashLink;
    TLink<TextCacheEntry> lruLink;
    TLink<TextCacheEntry> readyLink;

    uint64_t GetKey() const { return key; }
    uint32_t Id() const { return static_cast<uint32_t>(key); }
};

// The language is widened before the shift, so language 2 with id 5 gives 0x0000000200000005.
uint64_t EntryKey(unsigned language, uint32_t id) { return uint64_t{language} << 32 | id; }

struct EntryKeyTraits {
    // Moves the language into the top three bits, where it rarely meets an id's own bits: language
    // 2 with id 5 hashes 0x40000005. Equal compares whole keys, so a shared hash value does no
    // harm.
    static uint32_t Hash(uint64_t key) { return HashDword(static_cast<uint32_t>(key) ^ static_cast<uint32_t>(key >> 32) << 29); }
    static bool Equal(uint64_t a, uint64_t b) { return a == b; }
};

using TextFileArray = TArray<TextFileLoad, TAllocatorArrayObject<TextFileLoad, MemCategoryGetText>>;

}  // namespace

class CTextCache final : public ITextSource {
public:
    CTextCache()
        : m_entrySpares("TextCacheEntry", 0, 1, MemCategoryGetText()), m_recordHeap(1, MemCategoryGetText()) {
        m_entries.Setup(ENTRY_HASH_SLOTS, static_cast<int>(offsetof(TextCacheEntry, hashLink)));
    }
    // The use-ordered list reaches every entry, because each caller of FindOrCreate touches the
    // entry right after. Requests still waiting are dropped without a result.
    ~CTextCache() {
        while (TextCacheEntry* entry = m_lru.Head())
            FreeEntry(entry);
        for (TextFileArray& files : m_fileArray) {
            for (TextFileLoad& file : files) {
                if (file.handle)
                    FileHandleRelease(file.handle);
            }
        }
    }
    CTextCache(const CTextCache&) = delete;
    CTextCache& operator=(const CTextCache&) = delete;

    bool Setup(const TextPackManifest* manifest, uint32_t* languageMask);
    void Request(unsigned language, uint32_t id, TextDecodeRequest* request) override;
    void Advance(uint32_t elapsedMs) override;
    // True for a language in range even if it has no files; its requests then decode to the empty
    // text.
    bool IsLanguage(unsigned language) override { return language < TEXT_LANGUAGES; }

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void SetHook(void (*hook)()) { m_hook = hook; }
    void GetStats(unsigned* entries, uint32_t* recordBytes) const {
        *entries = m_entries.Count();
        *recordBytes = m_recordBytes;
    }
    // True from the request on, also while the file has no handle yet.
    bool IsLoading() const { return m_loading.Head() != nullptr; }
    void StoreRecord(unsigned language, uint32_t id, const uint8_t* record, uint32_t size);

private:
    struct Missing {
        TextDecodeRequest* request;
        uint32_t id;
    };

    TextCacheEntry* FindOrCreate(unsigned language, uint32_t id) {
        if (TextCacheEntry* entry = m_entries.Find(EntryKey(language, id)))
            return entry;
        TextCacheEntry* entry = m_entrySpares.New();
        entry->key = EntryKey(language, id);
        m_entries.Add(entry);
        return entry;
    }
    // Stamping and moving to the tail belong together: they keep the list ordered by last use,
    // which lets Evict stop at the first entry that is too young.
    void Touch(TextCacheEntry* entry) {
        entry->lastUse = m_clock;
        m_lru.InsertTail(entry);
    }
    void FreeEntry(TextCacheEntry* entry) {
        if (entry->record) {
            m_recordBytes -= entry->recordBytes;
            m_recordHeap.Free(entry->record);
        }
        m_entries.Remove(entry);
        m_entrySpares.Delete(entry);
    }
    void Evict();
    void LoadFile(TextFileLoad* file);
    void Dispatch();

    bool m_enabled = true;
    void (*m_hook)() = nullptr;
    uint32_t m_stringsPerFile = 0;
    TextFileArray m_fileArray[TEXT_LANGUAGES];
    TListDeclare<TextFileLoad, offsetof(TextFileLoad, link)> m_loading;
    THash<TextCacheEntry, uint64_t, EntryKeyTraits> m_entries;
    TListDeclare<TextCacheEntry, offsetof(TextCacheEntry, lruLink)> m_lru;
    TListDeclare<TextCacheEntry, offsetof(TextCacheEntry, readyLink)> m_ready;
    TArray<Missing, TAllocatorArrayBasic<Missing, 0, MemCategoryGetText>> m_missing;
    // Shared by nested Dispatch calls, so a missing request is not answered twice.
    unsigned m_missingNext = 0;
    unsigned m_dispatchDepth = 0;
    TSpareList<TextCacheEntry> m_entrySpares;
    CRollingTempHeap m_recordHeap;
    uint32_t m_recordBytes = 0;
    // Sum of the elapsed times of enabled advances, in milliseconds; ages do not grow while the
    // cache is off.
    uint32_t m_clock = 0;
};

// The first loop checks the whole manifest before the second stores anything, so a false result
// leaves the object as it was.
bool CTextCache::Setup(const TextPackManifest* manifest, uint32_t* languageMask) {
    DATA_CHECK(manifest->stringsPerFile, false, "text manifest: no strings per file");
    DATA_CHECK(manifest->languageCount <= TEXT_LANGUAGES, false, "text manifest: %u languages",
               manifest->languageCount);
    for (uint32_t language = 0; language < manifest->languageCount; ++language) {
        const TextPackLanguage& files = manifest->languages[language];
        // Multiplied in 64 bits so the product cannot wrap. Exactly 2^32 ids are allowed, the last
        // being UINT32_MAX: with 1024 strings per file that is 4194304 files.
        DATA_CHECK(uint64_t{files.filenameCount} * manifest->stringsPerFile <= uint64_t{UINT32_MAX} + 1, false,
                   "text manifest: language %u has %u files of %u strings", language, files.filenameCount,
                   manifest->stringsPerFile);
        for (uint32_t i = 0; i < files.filenameCount; ++i) {
            // An archive name is a few units: one that does not fit is not one.
            const char16_t* name = files.filenames[i].filename;
            char16_t local[FILE_ID_PATH_CHARS];
            DATA_CHECK(name && PackTextCopy(name, local, FILE_ID_PATH_CHARS) && FileConvertPathToId(local, nullptr),
                       false, "text manifest: file %u of language %u is not an archive file", i, language);
        }
    }
    uint32_t mask = 0;
    m_stringsPerFile = manifest->stringsPerFile;
    for (uint32_t language = 0; language < manifest->languageCount; ++language) {
        ASSERTMSG(!m_fileArray[language].Count(), "!m_fileArray[language].Count()");
        const TextPackLanguage& files = manifest->languages[language];
        // The loading list links these elements themselves, so the array must not be resized once
        // requests arrive.
        m_fileArray[language].SetCount(files.filenameCount);
        for (uint32_t i = 0; i < files.filenameCount; ++i) {
            TextFileLoad& file = m_fileArray[language][i];
            PackTextCopy(files.filenames[i].filename, file.filename, FILE_ID_PATH_CHARS);
            file.language = language;
            // Files cover consecutive id ranges: with 1024 strings per file, file 2 holds ids 2048
            // to 3071 and its endId is 3072.
            file.firstId = static_cast<uint32_t>(uint64_t{i} * m_stringsPerFile);
            file.endId = uint64_t{i + 1} * m_stringsPerFile;
        }
        // A language listed without files gets no bit; files for languages 0 and 2 give the mask
        // 5.
        if (files.filenameCount)
            mask |= 1u << language;
    }
    *languageMask = mask;
    return true;
}

// Only queues: even a cached record is delivered by Dispatch, never from inside this call.
void CTextCache::Request(unsigned language, uint32_t id, TextDecodeRequest* request) {
    ASSERTMSG(language < TEXT_LANGUAGES, "language < arrsize(m_fileArray)");
    // With 1024 strings per file, id 2500 lies in file 2. The zero test avoids a division by zero
    // before Setup has run.
    const uint64_t fileIndex = m_stringsPerFile ? id / m_stringsPerFile : 0;
    if (fileIndex >= m_fileArray[language].Count()) {
        // Past the manifest's files: the empty text, at the next advance.
        m_missing.Add(Missing{request, id});
        return;
    }
    TextCacheEntry* entry = FindOrCreate(language, id);
    Touch(entry);
    entry->waiting.Add(request);
    if (entry->record)
        m_ready.InsertTail(entry);
    else
        m_loading.InsertTail(&m_fileArray[language][static_cast<unsigned>(fileIndex)]);
}

void CTextCache::Advance(uint32_t elapsedMs) {
    if (!m_enabled)
        return;
    m_clock += elapsedMs;
    Evict();
    for (TextFileLoad* file = m_loading.Head(); file;) {
        // Taken first, because LoadFile unlinks a file that has finished.
        TextFileLoad* next = m_loading.Next(file);
        LoadFile(file);
        file = next;
    }
    // Runs after the files, so records that arrived in this advance are delivered in it.
    Dispatch();
}

// From the least recently used, up to the first entry that is waited on,
// has no record yet or was used within the last minute.
void CTextCache::Evict() {
    // The cap bounds the work of one advance; the rest waits for later ones.
    for (unsigned evicted = 0; evicted < TEXT_CACHE_EVICT_PER_ADVANCE; ++evicted) {
        TextCacheEntry* entry = m_lru.Head();
        // The unsigned difference stays right when the clock wraps. An entry last used at 1000
        // survives at clock 61000 and can go at 61001.
        if (!entry || !entry->record || entry->waiting.Count() || entry->readyLink.IsLinked() ||
            entry->dispatching || m_clock - entry->lastUse <= TEXT_CACHE_EVICT_AFTER_MS)
            return;
        FreeEntry(entry);
    }
}

// Called for the records of a file while it is locked, so the bytes are copied; the source is not
// used after the unlock.
void CTextCache::StoreRecord(unsigned language, uint32_t id, const uint8_t* record, uint32_t size) {
    TextCacheEntry* entry = m_entries.Find(EntryKey(language, id));
    if (!entry) {
        // Empty texts nobody asked for are not kept.
        if (size <= TEXT_RECORD_HEADER_BYTES)
            return;
        entry = FindOrCreate(language, id);
    }
    // Also done for records nobody asked for, so the neighbours loaded with a wanted text get
    // their full minute before eviction.
    Touch(entry);
    // The first copy stays when a file is loaded again: requests may be reading it, and replacing
    // it would lose its heap block and count its bytes twice.
    if (entry->record)
        return;
    ASSERTMSG(size, "data->bytes");
    entry->record = static_cast<uint8_t*>(m_recordHeap.Alloc(size));
    for (uint32_t i = 0; i < size; ++i)
        entry->record[i] = record[i];
    entry->recordBytes = size;
    m_recordBytes += size;
}

// Takes one step per advance: without a handle it tries to open the file, with one it polls the
// read and, once that is done, stores the records.
void CTextCache::LoadFile(TextFileLoad* file) {
    if (!file->handle) {
        // Not available yet: asked again on the next advance. A load that
        // starts is polled from the next advance on, so the requests of a
        // file that was not loaded complete at a later advance, never inside
        // the decode that asked.
        unsigned error = 0;
        file->handle = FileOpenHandle(file->filename, FILE_OPEN_FLAG_READ, &error);
        return;
    }
    unsigned status = FILE_READ_OK;
    if (!FileIsReadDone(file->handle, true, &status))
        return;
    bool valid = false;
    uint32_t size = 0;
    if (const void* data = status == FILE_READ_OK ? FileLock(file->handle, &size) : nullptr) {
        struct Store {
            CTextCache* cache;
            unsigned language;
        } store{this, file->language};
        // The callback captures nothing, so the cache and language reach it through the user
        // pointer.
        valid = TextReadStringFile(
            static_cast<const uint8_t*>(data), size, file->language, file->firstId, file->endId,
            [](void* user, uint32_t id, const uint8_t* record, uint32_t bytes) {
                auto* target = static_cast<Store*>(user);
                target->cache->StoreRecord(target->language, id, record, bytes);
            },
            &store);
        FileUnlock(file->handle, data);
    } else {
        (void)DataCheckFailed(__FILE__, __LINE__, "string file of language %u from %u could not be read", file->language,
                        file->firstId);
    }
    // Clearing the handle and leaving the list, after success or failure alike, lets a later
    // request load the file anew.
    FileHandleRelease(file->handle);
    file->handle = nullptr;
    m_loading.Unlink(file);
    // Requests stay on their entries, and records stored before the damage was met are kept.
    if (!valid)
        return;
    // The counter is 64 bits wide because endId may be 2^32, which a 32-bit id could never reach.
    for (uint64_t id = file->firstId; id < file->endId; ++id) {
        TextCacheEntry* entry = m_entries.Find(EntryKey(file->language, static_cast<uint32_t>(id)));
        if (entry && entry->record && entry->waiting.Count())
            m_ready.InsertTail(entry);
    }
}

// Waiting requests last to first. A result function may decode again and
// so advance the cache from inside this loop: each step takes the head of
// the ready list afresh, requests added meanwhile are served too, and the
// entry being served is not evicted under it.
void CTextCache::Dispatch() {
    ++m_dispatchDepth;
    while (m_missingNext < m_missing.Count()) {
        // Copied out and stepped past before the call, since the result function may add to the
        // array and move its storage, or enter Dispatch again.
        const Missing missing = m_missing[m_missingNext++];
        TextDecodeOnString(missing.request, missing.id, nullptr);
    }
    while (TextCacheEntry* entry = m_ready.Head()) {
        m_ready.Unlink(entry);
        // Off the ready list and with its last request popped, the entry would otherwise look
        // evictable while its record is still being read.
        ++entry->dispatching;
        while (entry->waiting.Count()) {
            TextDecodeRequest* request = entry->waiting.Pop();
            TextDecodeOnString(request, entry->Id(), entry->record);
        }
        --entry->dispatching;
    }
    if (--m_dispatchDepth == 0) {
        m_missing.SetCount(0);
        m_missingNext = 0;
    }
}

bool TextCacheSetup(const TextPackManifest* manifest, uint32_t* languageMask) {
    CTextContext* context = TextContextGet();
    CTextCache* cache = MemNew<CTextCache>(MemCategoryGetText());
    if (!cache->Setup(manifest, languageMask)) {
        MemDelete(cache);
        return false;
    }
    // The old cache goes only after the new one has accepted its manifest, so a damaged manifest
    // leaves the current texts in use.
    TextCacheDestroy(context);
    context->cache = cache;
    context->source = cache;
    return true;
}

void TextSetCacheEnabled(bool enabled) {
    if (CTextCache* cache = TextContextGet()->cache)
        cache->SetEnabled(enabled);
}

void TextSetCacheHook(void (*hook)()) {
    if (CTextCache* cache = TextContextGet()->cache)
        cache->SetHook(hook);
}

void TextCacheGetStats(unsigned* entries, uint32_t* recordBytes) {
    *entries = 0;
    *recordBytes = 0;
    if (const CTextCache* cache = TextContextGet()->cache)
        cache->GetStats(entries, recordBytes);
}

bool TextCacheIsLoading() {
    const CTextCache* cache = TextContextGet()->cache;
    return cache && cache->IsLoading();
}

void TextCacheDestroy(CTextContext* context) {
    if (!context->cache)
        return;
    // A different source that has since been installed stays active; only a pointer to the cache
    // about to be deleted is cleared.
    if (context->source == context->cache)
        context->source = nullptr;
    MemDelete(context->cache);
    context->cache = nullptr;
}

void TextCacheStartup() {}
