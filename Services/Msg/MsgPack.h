#pragma once
// Packing message records into their wire form and unpacking them back.
//
// Wire forms are little-endian; MP_DWORD_PACKED is a variable-length integer
// of 7-bit groups, low group first, bit 7 set on every byte but the last.
// Unpacking tells a message that is not complete yet (null, invalid flag
// clear: wait for more bytes) from one that is malformed or exceeds a limit
// (null, invalid flag set: the caller drops the stream). Out-of-line data of
// unpacked records (arrays, buffers, optionals) comes from a block allocator;
// strings point into the received bytes, or into the allocator when they
// arrive at an odd address (wide strings are read as char16_t).

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Msg/MsgDef.h"

struct MsgConn;

// The error record of the message framework's operations.
struct MsgResult {
    const char* code;      // the error's name; null on success
    const char* function;  // the operation, "Msg::MsgPack"
    const char* file;
    uint32_t line;
    uint32_t msgId;
    uint32_t prevMsgId;
    uint32_t success;

    bool IsSuccess() const { return success != 0; }
    static MsgResult Ok() { return {nullptr, nullptr, nullptr, 0, 0, 0, 1}; }
    static MsgResult Fail(const char* code, const char* function, const char* file, uint32_t line,
                          uint32_t msgId = 0, uint32_t prevMsgId = 0) {
        return {code, function, file, line, msgId, prevMsgId, 0};
    }
};

// Bump allocation from recycled blocks: Reset makes every block free again
// (records handed out before become invalid), Free returns the memory.
class MsgBlockHeap {
public:
    // Gives `bytes` from the owner's own storage, or null when it is full.
    using OutsideAlloc = void* (*)(void* owner, size_t bytes);

    explicit MsgBlockHeap(uint32_t blockBytes = 4096) : m_blockBytes(blockBytes) {}
    ~MsgBlockHeap() { Free(); }
    MsgBlockHeap(const MsgBlockHeap&) = delete;
    MsgBlockHeap& operator=(const MsgBlockHeap&) = delete;

    void SetOutside(OutsideAlloc alloc, void* owner) {
        m_outside = alloc;
        m_outsideOwner = owner;
    }
    // 8-byte aligned; null only from an outside allocator that is full.
    void* Alloc(size_t bytes);
    void Reset();
    void Free();

    // Where the heap stands: Rewind gives back every allocation made after
    // it (none of them may be in use any more), so that a record unpacked in
    // vain costs nothing once the heap is asked again.
    struct Mark {
        const void* block;
        size_t used;
    };
    Mark GetMark() const { return {m_used, m_used ? m_used->used : 0}; }
    void Rewind(const Mark& mark);

private:
    struct Block {
        Block* next;
        size_t capacity;
        size_t used;
        uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    };

    uint32_t m_blockBytes;
    Block* m_current = nullptr;
    Block* m_used = nullptr;  // blocks given out since the last reset, m_current first
    Block* m_free = nullptr;
    OutsideAlloc m_outside = nullptr;
    void* m_outsideOwner = nullptr;
};

// Where Msg::MsgPack writes and what it reads. Exactly one of conn and
// buffer is set.
struct MsgPackContext {
    MsgConn* conn;
    TArray<uint8_t>* buffer;
    const uint8_t** cursor;  // advanced through the record
    const uint8_t* end;      // the record's end, or null for no check
    uint32_t* packedBytes;   // incremented by the bytes written
    int* firstByte;          // null, or gets -1 or a reporting buffer's first byte
};

namespace Msg {

MsgResult MsgPack(const MsgFieldDef* def, const MsgPackContext& context);

// The usual record (fixed fields, packed words and strings) packed straight
// into the connection's send buffer while the buffer stays short of full.
// Returns the bytes written, which the send cursor has passed, or 0 with
// nothing written: then MsgPack packs the record, flushes a buffer that fills
// up and reports what is wrong with the record.
uint32_t MsgPackInPlace(MsgConn* conn, const MsgFieldDef* def, const uint8_t* record, const uint8_t* end);

}  // namespace Msg

// Unpacks one record of `def` from [*source, sourceEnd) into [target,
// targetEnd) and advances *source past it. Returns target when complete;
// null otherwise, with *invalid telling malformed input from a message that
// is not complete yet. *firstByte (when given) gets -1 or the first byte of a
// reporting buffer field.
void* MsgUnpack(const MsgFieldDef* def, const uint8_t** source, const uint8_t* sourceEnd, uint8_t* target,
                const uint8_t* targetEnd, MsgBlockHeap* heap, bool* invalid, int* firstByte);

// Packs a record into the buffer (emptied first); the packed bytes, with
// their count in *packedBytes, or null and 0 on failure.
const uint8_t* MsgPackToBuffer(TArray<uint8_t>* buffer, MsgFieldDef* def, uint32_t recordBytes, const void* record,
                               uint32_t* packedBytes);
// Unpacks packed data into the buffer: the record first, its out-of-line
// data after it, in one block; null when the data are incomplete or invalid.
// Strings point into the packed data, which must outlive the result.
const void* MsgUnpackFromBuffer(TArray<uint8_t>* buffer, MsgFieldDef* def, uint32_t packedBytes,
                                const void* packed);

// The variable-length integer: bytes written (1 to 5); bytes read (0 when
// the source ends first, -1 when five bytes all continue).
unsigned MsgWritePacked(uint8_t* out, uint32_t value);
int MsgReadPacked(const uint8_t* source, const uint8_t* sourceEnd, uint32_t* value);
