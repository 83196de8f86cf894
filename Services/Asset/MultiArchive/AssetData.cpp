// The asset data table and its record store. Record bytes go into blocks
// that are never moved or freed before exit, so a pointer handed out under
// the shared lock stays valid after the lock is released.

#include "Services/Asset/MultiArchive/AssetData.h"

#include <cstring>
#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"

namespace {

// Room in a shared block, 384 KiB. Small records are packed into it one after another; a longer
// record gets a block of its own length in Store.
constexpr uint32_t BYTE_BLOCK = 0x60000;
constexpr uint32_t RECORD_RESERVE = 0x18000;

struct FileEntry {
    uint32_t fileId;
    uint32_t size;
    uint32_t flags;
};

// One link of a key's chain. Links are indexes into records rather than pointers, so they still
// hold when the array grows and its elements move.
struct Record {
    const uint8_t* data;
    uint32_t length;
    int32_t next;  // the key's next record, -1 at the end
};

struct AssetTable {
    CLock lock;
    TDictionary<uint32_t, FileEntry> files{8};
    TDictionary<uint64_t, int32_t> keys{8};  // (id, kind) -> first record
    TArray<Record> records;
    TArray<uint8_t*> blocks;
    // The starting values describe no block at all: blockSize - blockUsed would wrap to a huge
    // number, so Store also tests for an empty block list before it relies on the difference.
    uint32_t blockUsed = BYTE_BLOCK;  // bytes used of the newest block
    uint32_t blockSize = 0;
};

constinit AssetTable* s_assetTable = nullptr;
constinit CCriticalSection s_create;

AssetTable& Get() {
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished table and skips the critical section. Threads that race on the first call
    // meet in the lock, where the second look lets just one of them build the table.
    AssetTable* table = AtomicLoadAcquire(&s_assetTable);
    if (table)
        return *table;
    CCriticalSectionScope lock(s_create);
    if (!s_assetTable) {
        table = MemNew<AssetTable>(MemCategoryGetAssetService());
        table->records.SetAlloc(RECORD_RESERVE);
        AtomicStoreRelease(&s_assetTable, table);
    }
    return *s_assetTable;
}

// Packs the pair without overlap, kind in the high half: id 5 with kind 1 gives 0x100000005.
uint64_t Key(uint32_t id, uint32_t kind) { return uint64_t{id} | uint64_t{kind} << 32; }

// Bytes that stay where they are for the life of the table.
const uint8_t* Store(AssetTable& table, uint32_t length, const void* data) {
    // A record is never split. With 0x100 bytes left, a record of 0x200 opens a new block and
    // those 0x100 bytes stay unused; one of 0x70000 gets a block of just that size, which is full
    // at once. Callers hold the exclusive lock, since the block list and fill count change here.
    if (table.blockSize - table.blockUsed < length || !table.blocks.Count()) {
        const uint32_t size = length > BYTE_BLOCK ? length : BYTE_BLOCK;
        table.blocks.Add(static_cast<uint8_t*>(MemAlloc(1, size ? size : 1, 0, false, __FILE__, __LINE__,
                                                        MemCategoryGetAssetService())));
        table.blockSize = size;
        table.blockUsed = 0;
    }
    uint8_t* at = table.blocks.Top() + table.blockUsed;
    if (length)
        std::memcpy(at, data, length);
    table.blockUsed += length;
    return at;
}

}  // namespace

void AssetDataAdd(uint32_t baseId, uint32_t fileId, uint32_t flags, uint32_t size) {
    ASSERTMSG((flags & CACHED_FLAG) == 0, "(flags & CACHED_FLAG) == 0");
    AssetTable& table = Get();
    CLockWriteScope lock(table.lock);
    bool existed = false;
    const unsigned slot = table.files.FindOrAdd(baseId, &existed);
    if (!existed)
        table.files.At(slot).value = FileEntry{fileId, size, flags};
}

bool AssetDataFind(uint32_t baseId, uint32_t* fileId, uint32_t* flags, uint32_t* size, bool* cached) {
    AssetTable& table = Get();
    CLockReadScope lock(table.lock);
    const FileEntry* entry = table.files.Get(baseId);
    const FileEntry none{0, 0, 0};
    const FileEntry& found = entry ? *entry : none;
    if (fileId)
        *fileId = found.fileId;
    if (flags)
        *flags = found.flags;
    if (size)
        *size = found.size;
    if (cached)
        *cached = found.flags & CACHED_FLAG;
    return entry != nullptr;
}

void AssetDataSetCached(uint32_t baseId, bool cached) {
    AssetTable& table = Get();
    CLockWriteScope lock(table.lock);
    if (FileEntry* entry = table.files.Get(baseId))
        entry->flags = cached ? entry->flags | CACHED_FLAG : entry->flags & ~CACHED_FLAG;
}

void AssetDataAddRecord(uint32_t id, uint32_t kind, uint32_t length, const void* data) {
    AssetTable& table = Get();
    CLockWriteScope lock(table.lock);
    bool existed = false;
    const unsigned slot = table.keys.FindOrAdd(Key(id, kind), &existed);
    // The index that the new record will get. It is linked into the chain before the record is
    // added, which readers cannot observe because the exclusive lock spans both steps.
    const int32_t index = static_cast<int32_t>(table.records.Count());
    if (existed) {
        int32_t last = table.keys.At(slot).value;
        // Looks for equal bytes and finds the tail in one walk. With a chain 2 -> 5 and a new
        // index of 9, last ends at 5, whose next then becomes 9.
        for (int32_t i = last; i >= 0; i = table.records[i].next) {
            const Record& record = table.records[i];
            if (record.length == length && std::memcmp(record.data, data, length) == 0)
                return;
            last = i;
        }
        table.records[last].next = index;
    } else {
        table.keys.At(slot).value = index;
    }
    table.records.Add(Record{Store(table, length, data), length, -1});
}

bool AssetDataGetRecords(uint32_t id, uint32_t kind, TArray<AssetDataBytes>* records) {
    AssetTable& table = Get();
    CLockReadScope lock(table.lock);
    const int32_t* first = table.keys.Get(Key(id, kind));
    if (!first)
        return false;
    for (int32_t i = *first; i >= 0; i = table.records[i].next)
        records->Add(AssetDataBytes{table.records[i].data, table.records[i].length});
    return true;
}

bool AssetDataGetFirstRecord(uint32_t id, uint32_t kind, AssetDataBytes* record) {
    AssetTable& table = Get();
    CLockReadScope lock(table.lock);
    const int32_t* first = table.keys.Get(Key(id, kind));
    if (!first)
        return false;
    *record = AssetDataBytes{table.records[*first].data, table.records[*first].length};
    return true;
}

void AssetDataClear() {
    // Taking the pointer out first means that a second call finds null and frees nothing, while a
    // later Get builds a new, empty table. The blocks go before the table that lists them, and
    // record pointers handed out earlier end here.
    AssetTable* table = AtomicExchange(&s_assetTable, static_cast<AssetTable*>(nullptr));
    if (!table)
        return;
    for (uint8_t* block : table->blocks)
        MemFree(block, __FILE__, __LINE__);
    MemDelete(table);
}

void AssetDataStartup() { StartupRegisterExit(AssetDataClear); }
