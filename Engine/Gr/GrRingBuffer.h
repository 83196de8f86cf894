#pragma once
// The single-producer, single-consumer byte ring through which the main
// thread hands driver commands to the render thread. The producer reserves
// room for a record, writes it in place and commits it; the consumer reads
// records in order and releases them. No lock: each side owns one position
// and publishes it with a release store that the other side acquires; each
// side keeps its last look at the other's position and reads it again only
// when that look leaves no room (no record), so the two sides' lines are
// not passed back and forth on every record.
//
// Framing: each entry is a 32-bit length (4 + record bytes) followed by the
// record. An entry that does not fit before the end of the storage leaves
// the wrap marker 0xFFFFFFFF and starts again at the beginning; an entry is
// placed only when its end lies strictly below the reader's position (or the
// end of the storage), so a full ring is never mistaken for an empty one and
// there is always room for the marker in the 4 spare bytes past the end.
//
// An entry that can never fit (as long as the storage, or wider than the
// room left at the empty ring's position) waits for the reader to drain the
// ring and then doubles the storage, logged, until it fits.

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Sync.h"

constexpr uint32_t GR_RING_WRAP_MARKER = 0xFFFFFFFF;
constexpr uint32_t GR_RING_HEADER_BYTES = 4;

class GrRingBuffer {
public:
    // A ring of capacity bytes with one reference for the caller.
    static GrRingBuffer* Create(uint32_t capacity);

    void AddRef() { ++m_refCount; }
    // Asserts "m_refCount.count"; the last release destroys the ring. The
    // count is plain: the ring has one owner.
    void Release();
    uint32_t GetRefCount() const { return m_refCount; }

    // Producer: bytes writable payload bytes (the length word is written);
    // published only by Commit. Never null: waits for room. The common case,
    // room at the write position by the reader's position as last seen,
    // stays inline: the producer reserves once for every record.
    void* Reserve(uint32_t bytes) {
        ASSERT(bytes <= 0x7FFFFFFF - GR_RING_HEADER_BYTES);
        const uint32_t need = bytes + GR_RING_HEADER_BYTES;
        const uint32_t write = m_write.load(std::memory_order_relaxed);
        const uint64_t end = uint64_t{write} + need;
        if (m_seenRead > write ? end < m_seenRead : end < m_capacity.load(std::memory_order_relaxed)) {
            uint8_t* entry = m_data.load(std::memory_order_relaxed) + write;
            std::memcpy(entry, &need, sizeof(need));
            return entry + GR_RING_HEADER_BYTES;
        }
        return ReserveSlow(bytes);
    }
    void Commit(void* payload) {
        const uint8_t* entry = static_cast<uint8_t*>(payload) - GR_RING_HEADER_BYTES;
        const uint32_t at = static_cast<uint32_t>(entry - m_data.load(std::memory_order_relaxed));
        ASSERT(at == m_write.load(std::memory_order_relaxed));
        uint32_t length;
        std::memcpy(&length, entry, sizeof(length));
        // Sequentially consistent: a consumer about to sleep checks the write
        // position after it says so (Dx9Ddi.cpp), as WaitEmpty does with the read.
        m_write.store(at + length, std::memory_order_seq_cst);
    }
    // Producer: returns once the consumer has released every committed record.
    void WaitEmpty();

    // Consumer: true when a record is ready (a wrap marker is stepped over).
    bool HasData();
    // Consumer: the next record and its byte count; then ReleaseRead.
    const void* Read(uint32_t* outBytes);
    void ReleaseRead();

    uint32_t GetCapacity() const { return m_capacity.load(std::memory_order_acquire); }
    // Positions as byte offsets into the storage; sequentially consistent
    // with the store of Commit (the render thread's sleep looks at them).
    uint32_t GetWriteOffset() const { return m_write.load(std::memory_order_seq_cst); }
    uint32_t GetReadOffset() const { return m_read.load(std::memory_order_seq_cst); }
    const uint8_t* GetStorage() const { return m_data.load(std::memory_order_acquire); }

private:
    GrRingBuffer() = default;
    ~GrRingBuffer();
    friend struct MemAccess;
    // New storage of capacity + 4 bytes, nothing copied. Only while empty:
    // both positions stay where they are (equal, so the reader sees an empty
    // ring whichever storage it reads), which keeps them inside the larger
    // storage.
    void Resize(uint32_t capacity);
    void SignalEmpty(uint32_t read);
    // Reserve when the room must be looked for: the reader's position read
    // again, a wrap, a wait, or a larger storage.
    void* ReserveSlow(uint32_t bytes);

    // Each side's position on a cache line of its own, apart from the
    // storage words both read: a consumer that polls the write position
    // does not slow the producer's stores of it, nor the reverse.
    uint32_t m_refCount = 1;
    std::atomic<uint8_t*> m_data{nullptr};
    std::atomic<uint32_t> m_capacity{0};
    [[maybe_unused]] char m_padShared[64];
    std::atomic<uint32_t> m_write{0};  // the producer's
    uint32_t m_seenRead = 0;           // the producer's last look at m_read
    [[maybe_unused]] char m_padWrite[64];
    std::atomic<uint32_t> m_read{0};  // the consumer's
    uint32_t m_seenWrite = 0;         // the consumer's last look at m_write
    // Whether m_read's last store was sequentially consistent: the empty
    // signal's handshake with WaitEmpty needs one after the last release.
    bool m_readSettled = true;
    [[maybe_unused]] char m_padRead[64];
    // Signalled by the consumer when it finds the ring empty while the
    // producer waits for that (m_waiting); reset by the producer before it
    // waits. A producer that lacks room yields and retries instead.
    CEvent m_emptyEvent{true, false};
    std::atomic<bool> m_waiting{false};
};
