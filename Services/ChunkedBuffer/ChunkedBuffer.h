#pragma once
// A growable byte buffer made of heap blocks of one allocation size, filled in
// order, so that appending never moves written bytes. Network messages are
// built and parsed in it, the XML writer writes into it, and sockets send
// straight from its blocks through a list of pieces. It can live inside a
// caller's memory and use the rest of that memory as its first block, so small
// messages need no heap block at all.
//
// Offsets and counts outside the content are programming errors, except for
// the range readers (CopyOut, CopyTo, AppendPieces, Overwrite), which clip. A
// buffer belongs to one thread at a time.

#include "Core/Collections/List.h"

#include <cstddef>
#include <cstdint>

// One piece of the content, laid out like the platform's gather-send record
// (struct iovec on Linux), so a socket can send the pieces as they are.
struct ChunkedBufferPiece {
    void* data;
    size_t length;
};

class CChunkedBuffer {
public:
    // With initialMemory of more than a block header's size, that memory becomes
    // the first block (the buffer never frees it); otherwise a first block of
    // chunkSize bytes is allocated. chunkSize 0: the larger of initialSize and 4000.
    explicit CChunkedBuffer(uint32_t initialSize = 0, void* initialMemory = nullptr, uint32_t chunkSize = 0);
    ~CChunkedBuffer();
    CChunkedBuffer(const CChunkedBuffer&) = delete;
    CChunkedBuffer& operator=(const CChunkedBuffer&) = delete;

    void Append(const void* data, uint32_t count);
    void AppendString(const char* text);  // without its terminating zero
    void AppendByte(uint8_t byte);
    // Pads with 0xDD so that the next byte lands at an address that is a multiple
    // of align, with at least align bytes free in the last block.
    void Align(uint32_t align);

    void Insert(uint32_t off, const void* data, uint32_t count);
    void InsertBuffer(uint32_t off, const CChunkedBuffer& other);
    void Erase(uint32_t off, uint32_t count);
    void Truncate(uint32_t count);  // to count bytes
    void Overwrite(uint32_t off, uint32_t count, const void* data);
    void Replace(uint32_t off, uint32_t oldCount, const void* data, uint32_t newCount);
    void Clear();

    void CopyOut(void* dst, uint32_t off, uint32_t count) const;
    void CopyTo(CChunkedBuffer* other, uint32_t off, uint32_t count) const;  // appends to other
    // Appends one ChunkedBufferPiece per block piece of the range to other.
    void AppendPieces(CChunkedBuffer* other, uint32_t off, uint32_t count) const;

    // count contiguous bytes from off: a pointer into a block when the range lies
    // in one block that starts at offset 0 or below limit, else a copy in the
    // buffer's scratch. Valid until the buffer changes or the scratch is reused.
    const void* GetContiguous(uint32_t off, uint32_t count, uint32_t limit = UINT32_MAX);
    // The pieces of [off, off + count), valid as GetContiguous's result.
    const ChunkedBufferPiece* GetPieces(uint32_t* pieceCount, uint32_t off, uint32_t count);
    // Merges the content into one block and returns it.
    void* Coalesce();

    // Like MemCmp over the bytes from off (at most count); fewer bytes than count
    // but all equal gives -1.
    int Compare(uint32_t off, const void* data, uint32_t count) const;
    uint32_t Count() const { return m_count; }
    // The size the content can reach before a block is added.
    uint32_t ReservedEnd() const;

    struct Block;

private:
    Block* AddBlock(uint32_t size, Block* after);
    void FreeBlock(Block* block);
    Block* First() const { return m_blocks.Head(); }
    Block* Last() const { return m_blocks.Tail(); }
    Block* Next(const Block* b) const { return m_blocks.Next(b); }
    Block* Prev(const Block* b) const { return m_blocks.Prev(b); }
    // The block holding byte `off` (off < m_count), searched from the nearer end.
    const Block* Locate(uint32_t off, uint32_t* start) const;
    // Calls visit(bytes, n) for each block piece of [off, off + count), clipped
    // to the content, in order, until it returns false.
    template <class F>
    void VisitRange(uint32_t off, uint32_t count, F&& visit) const;

    void* m_initialMemory = nullptr;
    uint32_t m_chunkSize = 0;
    struct {
        uint32_t size = 0;
        uint8_t* data = nullptr;
    } m_scratch;
    TList<Block> m_blocks{0};  // in content order; the link is the first thing in a block
    uint32_t m_count = 0;
};

// Places a buffer at the start of `memory` (aligned) with the rest of the memory
// as its first block; null when the memory is absent or too small. The owner
// destroys it explicitly (~CChunkedBuffer) before releasing the memory.
CChunkedBuffer* ChunkedBufferCreateInMemory(uint32_t size, void* memory, uint32_t chunkSize);
