// The allocator of archive file space: best fit from the free ranges, else
// the end of used space. Freed space waits on the pending list until a commit
// takes it and is merged into the free ranges only once that commit is on
// disk, so a crash never finds committed bytes overwritten.

#include "Core/Basics/Assert.h"
#include "Services/Archive3/ArchiveInt.h"

namespace {

int CompareRanges(uint64_t a1, uint64_t a2, uint64_t b1, uint64_t b2) {
    if (a1 != b1)
        return a1 < b1 ? -1 : 1;
    if (a2 != b2)
        return a2 < b2 ? -1 : 1;
    return 0;
}

int CompareBySize(const void* key, const void* record, void*) {
    const auto* a = static_cast<const FreeRange*>(key);
    const auto* b = static_cast<const FreeRange*>(record);
    return CompareRanges(a->size, a->offset, b->size, b->offset);
}

int CompareByOffset(const void* key, const void* record, void*) {
    const auto* a = static_cast<const FreeRange*>(key);
    const auto* b = static_cast<const FreeRange*>(record);
    return CompareRanges(a->offset, a->size, b->offset, b->size);
}

// Best fit: never reports equality, so the search descends to a leaf and
// passes every range that could be the smallest one at or above the key;
// the least of those is kept.
int CompareBestFit(const void* key, const void* record, void* userData) {
    const auto* want = static_cast<const FreeRange*>(key);
    const auto* range = static_cast<const FreeRange*>(record);
    if (range->size < want->size)
        return 1;
    auto** best = static_cast<const FreeRange**>(userData);
    if (!*best || CompareRanges(range->size, range->offset, (*best)->size, (*best)->offset) < 0)
        *best = range;
    return -1;
}

// The free range that ends exactly at the key's offset.
int CompareEndsAt(const void* key, const void* record, void*) {
    const uint64_t at = static_cast<const FreeRange*>(key)->offset;
    const auto* range = static_cast<const FreeRange*>(record);
    const uint64_t end = range->offset + range->size;
    return at < end ? -1 : at > end ? 1 : 0;
}

// The free range that starts exactly at the key's offset.
int CompareStartsAt(const void* key, const void* record, void*) {
    const uint64_t at = static_cast<const FreeRange*>(key)->offset;
    const uint64_t start = static_cast<const FreeRange*>(record)->offset;
    return at < start ? -1 : at > start ? 1 : 0;
}

}  // namespace

CArchive::CArchive(const ArchiveIoHooks& hooks, ArchiveProgressProc progress, void* user, uint32_t programId,
                   bool writable, uint64_t fileSize, unsigned byteOrderSelector)
    : m_freeBySize(CompareBySize, sizeof(FreeRange)), m_freeByOffset(CompareByOffset, sizeof(FreeRange)),
      m_hooks(hooks), m_progress(progress), m_user(user), m_programId(programId), m_fileSize(fileSize),
      m_writable(writable), m_bigEndian(ArchiveSelectorIsBigEndian(byteOrderSelector)) {}

void CArchive::SpaceReset() {
    for (;;) {
        CBtreeIterator it;
        const auto* range = static_cast<const FreeRange*>(it.Begin(&m_freeByOffset));
        if (!range)
            break;
        const FreeRange copy = *range;
        it.End();
        RemoveFree(copy);
    }
    m_pendingFree.Clear();
    m_releaseFree.Clear();
    m_highWater = 0;
}

void CArchive::InsertFree(const FreeRange& range) {
    m_freeBySize.Insert(&range);
    m_freeByOffset.Insert(&range);
}

void CArchive::RemoveFree(const FreeRange& range) {
    const bool bySize = m_freeBySize.Remove(&range);
    const bool byOffset = m_freeByOffset.Remove(&range);
    ASSERT(bySize && byOffset);
}

uint64_t ArchiveAllocate(CArchive* archive, uint32_t size) {
    ASSERT(size);
    const FreeRange want{0, archive->RoundToBlocks(size)};
    const FreeRange* best = nullptr;
    archive->m_freeBySize.Find(&want, CompareBestFit, &best);
    if (!best) {
        const uint64_t offset = archive->m_highWater;
        archive->m_highWater += want.size;
        return offset;
    }
    const FreeRange found = *best;
    archive->RemoveFree(found);
    if (found.size > want.size)
        archive->InsertFree({found.offset + want.size, found.size - want.size});
    return found.offset;
}

void ArchiveFreeSpace(CArchive* archive, uint64_t offset, uint32_t size) {
    ASSERT(size);
    archive->m_pendingFree.Add({offset, archive->RoundToBlocks(size)});
}

void CArchive::ReleaseRange(const FreeRange& range) {
    if (range.offset + range.size < m_highWater) {
        FreeRange merged = range;
        const FreeRange key{range.offset, 0};
        if (const auto* left = static_cast<const FreeRange*>(m_freeByOffset.Find(&key, CompareEndsAt, nullptr))) {
            const FreeRange copy = *left;
            RemoveFree(copy);
            merged.offset = copy.offset;
            merged.size += copy.size;
        }
        const FreeRange endKey{range.offset + range.size, 0};
        if (const auto* right =
                static_cast<const FreeRange*>(m_freeByOffset.Find(&endKey, CompareStartsAt, nullptr))) {
            const FreeRange copy = *right;
            RemoveFree(copy);
            merged.size += copy.size;
        }
        InsertFree(merged);
        return;
    }
    // The file is not truncated: the end of used space just moves back, over
    // a free range that ends there too.
    ASSERT(range.offset + range.size == m_highWater);
    m_highWater = range.offset;
    CBtreeIterator it;
    const auto* last = static_cast<const FreeRange*>(it.Begin(&m_freeByOffset));
    if (last && last->offset + last->size == m_highWater) {
        const FreeRange copy = *last;
        it.End();
        m_highWater = copy.offset;
        RemoveFree(copy);
    }
}

void ArchiveReleaseFreedSpace(CArchive* archive) {
    for (const FreeRange& range : archive->m_releaseFree)
        archive->ReleaseRange(range);
    archive->m_releaseFree.Clear();
}

void CArchive::SetEntrySpace(uint32_t index, uint32_t size, uint32_t extraBytes, uint32_t crc) {
    ASSERT(extraBytes <= size && extraBytes <= 0xFFFF);
    MftEntry& entry = m_entryArray[index];
    if (entry.size)
        ArchiveFreeSpace(this, entry.offset, entry.size);
    entry.offset = size ? ArchiveAllocate(this, size) : 0;
    entry.size = size;
    entry.extraBytes = static_cast<uint16_t>(extraBytes);
    entry.crc = crc;
    if (IsFixedLocation(index))
        ASSERT(!entry.offset && !entry.crc);
}
