/*
 * Keeps a growing run of bytes in a linked list of blocks, so that appending never moves what is
 * already stored. Offsets are logical: they count the used bytes of the blocks in list order, and
 * m_count is the sum of them, which each edit must keep in step. The list holds at least one block
 * between calls, so Last() can be used without a null test, and the first one may sit in memory
 * owned by the caller. Reads go through VisitRange, which hands out the range one block at a time.
 * Callers that need adjacent bytes get a pointer into a block, a copy in the shared scratch, or
 * one merged block.
 */
#include "Services/ChunkedBuffer/ChunkedBuffer.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

#include <algorithm>
#include <cstring>
#include <new>

// A block: the links, its capacity and used bytes, then its data.
struct CChunkedBuffer::Block {
    // The data starts right behind this header, so a block is one allocation, and 0 <= used <=
    // capacity holds.
    TLink<Block> link;
    uint32_t capacity = 0;
    uint32_t used = 0;

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    uint32_t Free() const { return capacity - used; }

    // The capacity that an allocation of `size` bytes gives.
    static uint32_t ReservedSize(uint32_t size) { return size - static_cast<uint32_t>(sizeof(Block)); }
};

namespace {

constexpr uint32_t CHUNKED_DEFAULT_CHUNK = 4000;
constexpr uint8_t CHUNKED_PAD_BYTE = 0xDD;

int ChunkedCategory() { return MemCategoryGetServices(); }

}  // namespace

CChunkedBuffer::CChunkedBuffer(uint32_t initialSize, void* initialMemory, uint32_t chunkSize) {
    // Without a chunk size, an initial size of 100 gives chunks of 4000 and one of 10000 gives
    // chunks of 10000.
    m_chunkSize = chunkSize ? chunkSize : std::max(initialSize, CHUNKED_DEFAULT_CHUNK);
    // A chunk no larger than the header would have no room for data, and Append would add blocks
    // without end.
    ASSERT(m_chunkSize > sizeof(Block));
    if (initialMemory) {
        // The block header needs pointer alignment; caller memory may not have it.
        const uintptr_t raw = reinterpret_cast<uintptr_t>(initialMemory);
        // Rounds up to the next multiple of the alignment: with an alignment of 8, 0x1003 becomes
        // 0x1008 and 5 bytes are skipped.
        const uintptr_t aligned = (raw + alignof(Block) - 1) & ~static_cast<uintptr_t>(alignof(Block) - 1);
        const uint32_t skip = static_cast<uint32_t>(aligned - raw);
        // Memory that can't hold the header and at least one byte of data is left unused, and the
        // first block is allocated instead.
        if (initialSize > skip + sizeof(Block)) {
            const uint32_t uninitSize = initialSize - skip;
            const uint32_t reserved = static_cast<uint32_t>(sizeof(Block));
            ASSERT(reserved < uninitSize);
            Block* b = new (reinterpret_cast<void*>(aligned)) Block;
            b->capacity = Block::ReservedSize(uninitSize);
            b->used = 0;
            m_blocks.InsertTail(b);
            m_initialMemory = b;
            return;
        }
    }
    AddBlock(m_chunkSize, nullptr);
}

CChunkedBuffer::~CChunkedBuffer() {
    // A small buffer never left the caller's memory: there is no block to
    // free, and the list's own destructor unlinks that one.
    if (Last() != First() || First() != m_initialMemory) {
        Clear();
        FreeBlock(First());
    }
    if (m_scratch.data)
        MEM_FREE(m_scratch.data);
}

// The size includes the header, so the block holds that much less data. A null `after` puts the
// block at the end of the list. The content count doesn't change here.
CChunkedBuffer::Block* CChunkedBuffer::AddBlock(uint32_t size, Block* after) {
    Block* b = MemNewExtra<Block>(ChunkedCategory(), Block::ReservedSize(size));
    b->capacity = Block::ReservedSize(size);
    if (after)
        m_blocks.Link(b, LIST_LINK_AFTER, after);
    else
        m_blocks.InsertTail(b);
    return b;
}

// Unlinks before deleting, as the links are inside the block. The content count is left to the
// caller, who must also see that the list doesn't stay empty.
void CChunkedBuffer::FreeBlock(Block* b) {
    m_blocks.Unlink(b);
    // The first block may live in the caller's memory.
    if (b != m_initialMemory)
        MemDelete(b);
}

// Walks from the nearer end of the list to the block that holds the offset and reports the offset
// of that block's first byte. Empty blocks cover no offset and are passed over. The offset must
// lie inside the content, so an empty buffer has no valid one.
const CChunkedBuffer::Block* CChunkedBuffer::Locate(uint32_t off, uint32_t* start) const {
    ASSERT(off < m_count);
    if (off > m_count / 2) {
        uint32_t s = m_count;
        for (const Block* b = Last(); b; b = Prev(b)) {
            s -= b->used;
            if (off >= s && b->used) {
                *start = s;
                return b;
            }
        }
    } else {
        uint32_t s = 0;
        for (const Block* b = First(); b; b = Next(b)) {
            if (off < s + b->used) {
                *start = s;
                return b;
            }
            s += b->used;
        }
    }
    ASSERT(!"offset inside the content");
    return nullptr;
}

// Calls visit with each stretch of the range in order until it returns false. A range that runs
// past the end is cut to the content, and one that starts there visits nothing.
template <class F>
void CChunkedBuffer::VisitRange(uint32_t off, uint32_t count, F&& visit) const {
    if (off >= m_count || !count)
        return;
    count = std::min(count, m_count - off);
    uint32_t start;
    const Block* b = Locate(off, &start);
    uint32_t local = off - start;
    while (count) {
        // Can be 0 for an empty block in mid-list; visit is then not called.
        const uint32_t n = std::min(count, b->used - local);
        if (n && !visit(b->Data() + local, n))
            return;
        count -= n;
        // Only the first block is entered part way; the later ones are read from their start.
        local = 0;
        b = Next(b);
    }
}

void CChunkedBuffer::Append(const void* data, uint32_t count) {
    ASSERT(data || !count);
    ASSERT(count <= UINT32_MAX - m_count);
    // The whole count is added up front, while the loop below fills the last block and then as
    // many new ones as it takes. A count of 0 returns in the first round without adding a block.
    m_count += count;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    Block* b = Last();
    for (;;) {
        const uint32_t n = std::min(count, b->Free());
        if (n)
            memcpy(b->Data() + b->used, src, n);
        b->used += n;
        src += n;
        count -= n;
        if (!count)
            return;
        b = AddBlock(m_chunkSize, Last());
    }
}

void CChunkedBuffer::AppendString(const char* text) { Append(text, static_cast<uint32_t>(strlen(text))); }

void CChunkedBuffer::AppendByte(uint8_t byte) {
    Block* b = Last();
    // The usual case skips the loop in Append; a full block goes through it to get a new one.
    if (b->Free()) {
        b->Data()[b->used++] = byte;
        ++m_count;
        return;
    }
    Append(&byte, 1);
}

// Pads the content so that the next byte lands on an aligned address, not on an aligned offset.
// The padding becomes part of the content.
void CChunkedBuffer::Align(uint32_t align) {
    ASSERT(align);
    ASSERT(2 * align < Block::ReservedSize(m_chunkSize));
    auto padFor = [align](const Block* b) {
        const uintptr_t next = reinterpret_cast<uintptr_t>(b->Data() + b->used);
        // With an align of 8, an address ending at remainder 3 needs 5 bytes; the outer remainder
        // turns 8 into 0 when it is already aligned.
        return static_cast<uint32_t>((align - next % align) % align);
    };
    uint32_t pad = padFor(Last());
    // At least `align` bytes must fit behind the padding in the same block, or the next append
    // would start in another one. The new block has its own address, so the padding is worked out
    // again.
    if (static_cast<uint64_t>(pad) + align > Last()->Free()) {
        AddBlock(m_chunkSize, Last());
        pad = padFor(Last());
    }
    Block* b = Last();
    memset(b->Data() + b->used, CHUNKED_PAD_BYTE, pad);
    b->used += pad;
    m_count += pad;
}

// The data must not lie in this buffer, as bytes are shifted before it is read.
void CChunkedBuffer::Insert(uint32_t off, const void* data, uint32_t count) {
    ASSERT(off <= m_count);
    ASSERT(data || !count);
    ASSERT(count <= UINT32_MAX - m_count);
    if (!count)
        return;
    // The first block whose end reaches the offset.
    Block* b = First();
    uint32_t start = 0;
    // An offset on a block boundary stops at the earlier block, where the data goes behind its
    // bytes and nothing needs shifting.
    while (start + b->used < off) {
        start += b->used;
        b = Next(b);
    }
    const uint32_t local = off - start;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    m_count += count;
    if (b->Free() >= count) {
        memmove(b->Data() + local + count, b->Data() + local, b->used - local);
        memcpy(b->Data() + local, src, count);
        b->used += count;
        return;
    }
    // Split the block's bytes and the data between it and a new block in
    // proportion to their capacities.
    const uint64_t total = static_cast<uint64_t>(b->used) + count;
    const uint64_t overflow = total - b->capacity;
    // The new block is a normal chunk unless what doesn't fit in the old one needs more.
    const uint64_t size = std::max<uint64_t>(m_chunkSize, overflow + sizeof(Block));
    ASSERT(size <= UINT32_MAX);
    Block* nb = AddBlock(static_cast<uint32_t>(size), b);
    // With two capacities of 100, 90 bytes used and 30 inserted, the total is 120: 100 * 120 / 200
    // = 60 move and 60 stay. Since the total fits in both capacities together, neither share
    // exceeds its block.
    const uint32_t moved = static_cast<uint32_t>(nb->capacity * total / (static_cast<uint64_t>(b->capacity) + nb->capacity));
    const uint32_t keep = static_cast<uint32_t>(total - moved);
    // The virtual sequence: b[0, local), data[0, count), b[local, used).
    auto seqCopy = [&](uint8_t* dst, uint32_t from, uint32_t n) {
        for (uint32_t i = 0; i < n;) {
            const uint32_t p = from + i;
            uint32_t take;
            if (p < local) {
                take = std::min(n - i, local - p);
                memcpy(dst + i, b->Data() + p, take);
            } else if (p < local + count) {
                take = std::min(n - i, local + count - p);
                memcpy(dst + i, src + (p - local), take);
            } else {
                take = n - i;
                memcpy(dst + i, b->Data() + (p - count), take);
            }
            i += take;
        }
    };
    // The new block must be filled first, while the old one still has its original bytes.
    // Inserting at 50 in the example above, it gets the last 20 bytes of the data and then the old
    // bytes from 50 to 90.
    seqCopy(nb->Data(), keep, moved);
    nb->used = moved;
    // Old bytes behind the data that stay in this block move up before the data is written over
    // their place.
    if (keep > local + count)
        memmove(b->Data() + local + count, b->Data() + local, keep - local - count);
    if (keep > local)
        memcpy(b->Data() + local, src, std::min(count, keep - local));
    b->used = keep;
}

void CChunkedBuffer::InsertBuffer(uint32_t off, const CChunkedBuffer& other) {
    ASSERT(&other != this);
    for (const Block* b = other.First(); b; b = other.Next(b)) {
        Insert(off, b->Data(), b->used);
        // Moves past the piece just inserted, so the pieces keep their order.
        off += b->used;
    }
}

void CChunkedBuffer::Erase(uint32_t off, uint32_t count) {
    ASSERT(off <= m_count && count <= m_count - off);
    if (!count)
        return;
    m_count -= count;
    Block* b = First();
    uint32_t start = 0;
    // Also steps over empty blocks. A count above 0 puts the offset inside the content, so the
    // walk ends at a block.
    while (off >= start + b->used) {
        start += b->used;
        b = Next(b);
    }
    const uint32_t local = off - start;
    if (local + static_cast<uint64_t>(count) <= b->used) {
        memmove(b->Data() + local, b->Data() + local + count, b->used - local - count);
        b->used -= count;
        // An emptied block is freed unless it is the caller's memory or the only one left.
        if (!b->used && b != m_initialMemory && !(b == First() && b == Last()))
            FreeBlock(b);
        return;
    }
    // Across blocks: cut the first at the offset, free the blocks inside the
    // range, keep the tail of the block where the range ends.
    uint32_t left = count - (b->used - local);
    b->used = local;
    Block* next = Next(b);
    while (left && next && next->used <= left) {
        left -= next->used;
        Block* gone = next;
        next = Next(next);
        if (gone == m_initialMemory)
            gone->used = 0;
        else
            FreeBlock(gone);
    }
    if (left) {
        ASSERT(next);
        memmove(next->Data(), next->Data() + left, next->used - left);
        next->used -= left;
    }
}

void CChunkedBuffer::Truncate(uint32_t count) {
    ASSERT(count <= m_count);
    uint32_t remove = m_count - count;
    m_count = count;
    // Truncating used sizes of 100, 100 and 30 to 120 removes 110: the last block is freed and the
    // second drops to 20. A block that is to lose exactly all its bytes stays in the list, empty.
    while (Last() != First() && Last()->used < remove) {
        remove -= Last()->used;
        FreeBlock(Last());
    }
    ASSERT(Last()->used >= remove);
    Last()->used -= remove;
}

void CChunkedBuffer::Overwrite(uint32_t off, uint32_t count, const void* data) {
    const uint8_t* src = static_cast<const uint8_t*>(data);
    VisitRange(off, count, [&](const uint8_t* bytes, uint32_t n) {
        // VisitRange hands out const bytes, but this method isn't const, so they may be written.
        // Bytes past the end of the content are not stored.
        memcpy(const_cast<uint8_t*>(bytes), src, n);
        src += n;
        return true;
    });
}

void CChunkedBuffer::Replace(uint32_t off, uint32_t oldCount, const void* data, uint32_t newCount) {
    // The shared length is overwritten in place, so only the difference in size shifts bytes.
    const uint32_t common = std::min(oldCount, newCount);
    Overwrite(off, common, data);
    if (newCount > oldCount)
        Insert(off + common, static_cast<const uint8_t*>(data) + common, newCount - common);
    else if (oldCount > newCount)
        Erase(off + common, oldCount - common);
}

void CChunkedBuffer::Clear() {
    while (Last() != First())
        FreeBlock(Last());
    First()->used = 0;
    m_count = 0;
}

void CChunkedBuffer::CopyOut(void* dst, uint32_t off, uint32_t count) const {
    uint8_t* out = static_cast<uint8_t*>(dst);
    VisitRange(off, count, [&](const uint8_t* bytes, uint32_t n) {
        memcpy(out, bytes, n);
        out += n;
        return true;
    });
}

void CChunkedBuffer::CopyTo(CChunkedBuffer* other, uint32_t off, uint32_t count) const {
    ASSERT(other != this);
    VisitRange(off, count, [other](const uint8_t* bytes, uint32_t n) {
        other->Append(bytes, n);
        return true;
    });
}

void CChunkedBuffer::AppendPieces(CChunkedBuffer* other, uint32_t off, uint32_t count) const {
    // `other` may be this buffer: the range lies before anything appended here,
    // and the range's count bounds the walk however the last block grows.
    VisitRange(off, count, [other](const uint8_t* bytes, uint32_t n) {
        const ChunkedBufferPiece piece{const_cast<uint8_t*>(bytes), n};
        other->Append(&piece, sizeof(piece));
        return true;
    });
}

// Returns the range in place when one block holds it, else a copy in the scratch. The scratch is
// shared, so a later call can overwrite or free an earlier copy. A block that starts at or after
// `limit` counts as unfit for returning in place, unless it starts at 0.
const void* CChunkedBuffer::GetContiguous(uint32_t off, uint32_t count, uint32_t limit) {
    ASSERT(off <= m_count && count <= m_count - off);
    const uint32_t end = off + count;
    if (!end)
        return Last()->Data();
    // The block where the range ends, searched from the last.
    uint32_t start = m_count;
    const Block* b = Last();
    for (; b; b = Prev(b)) {
        start -= b->used;
        if (end > start && end <= start + b->used)
            break;
    }
    ASSERT(b);
    if (off >= start && (start == 0 || start < limit))
        return b->Data() + (off - start);
    if (m_scratch.size < count) {
        MEM_FREE(m_scratch.data);
        m_scratch.data = static_cast<uint8_t*>(MEM_ALLOC(count, ChunkedCategory()));
        m_scratch.size = count;
    }
    CopyOut(m_scratch.data, off, count);
    return m_scratch.data;
}

// Builds the piece records at the end of the buffer itself, then cuts them off again. They may
// remain in the free space of a block or in the scratch, so they must be read before the buffer is
// changed or asked for another contiguous range.
const ChunkedBufferPiece* CChunkedBuffer::GetPieces(uint32_t* pieceCount, uint32_t off, uint32_t count) {
    const uint32_t n = m_count;
    Align(alignof(ChunkedBufferPiece));
    const uint32_t recordsAt = m_count;
    // The records go after the content; only the content's range is described.
    if (off < n)
        AppendPieces(this, off, std::min(count, n - off));
    const uint32_t bytes = m_count - recordsAt;
    // Records in a block added for them come from the scratch, as Truncate frees that block.
    const void* records = GetContiguous(recordsAt, bytes, n);
    *pieceCount = bytes / static_cast<uint32_t>(sizeof(ChunkedBufferPiece));
    // Restores the count; the content was not moved, so the pointers in the records still hold.
    Truncate(n);
    return static_cast<const ChunkedBufferPiece*>(records);
}

void* CChunkedBuffer::Coalesce() {
    if (First() == Last())
        return First()->Data();
    // Saved because Clear sets the count to 0, and copied out before Clear frees the blocks that
    // are read.
    const uint32_t count = m_count;
    ASSERT(count <= UINT32_MAX - sizeof(Block));
    Block* merged = MemNewExtra<Block>(ChunkedCategory(), count);
    merged->capacity = count;
    CopyOut(merged->Data(), 0, count);
    merged->used = count;
    Clear();
    // The caller's block stays as an empty head in front of the merged one. The merged block has
    // no free space, so the next append adds a block.
    if (First() != m_initialMemory)
        FreeBlock(First());
    m_blocks.InsertTail(merged);
    m_count = count;
    return merged->Data();
}

int CChunkedBuffer::Compare(uint32_t off, const void* data, uint32_t count) const {
    const uint32_t avail = off < m_count ? std::min(count, m_count - off) : 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    int result = 0;
    VisitRange(off, avail, [&](const uint8_t* bytes, uint32_t n) {
        const int c = memcmp(bytes, p, n);
        p += n;
        result = c < 0 ? -1 : c > 0 ? 1 : 0;
        return !result;
    });
    if (result)
        return result;
    // When all shared bytes match, a buffer that ends too early orders first, as a shorter string
    // does.
    return avail < count ? -1 : 0;
}

// The size the content can reach before an append needs another block.
uint32_t CChunkedBuffer::ReservedEnd() const { return m_count + Last()->Free(); }

// Places the buffer object at the first aligned address and gives it the remaining bytes as its
// first block. Returns null when the object itself doesn't fit. As it lives in the caller's
// memory, it must be ended by a destructor call, not by delete.
CChunkedBuffer* ChunkedBufferCreateInMemory(uint32_t size, void* memory, uint32_t chunkSize) {
    if (!memory)
        return nullptr;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t at = (raw + alignof(CChunkedBuffer) - 1) & ~static_cast<uintptr_t>(alignof(CChunkedBuffer) - 1);
    const uint64_t used = (at - raw) + sizeof(CChunkedBuffer);
    if (used > size)
        return nullptr;
    void* rest = reinterpret_cast<void*>(at + sizeof(CChunkedBuffer));
    return new (reinterpret_cast<void*>(at))
        CChunkedBuffer(static_cast<uint32_t>(size - used), rest, chunkSize);
}
