#include "Engine/Gr/GrRingBuffer.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"

namespace {

constexpr uint32_t EMPTY_WAIT_MS = 100;

uint32_t LoadWord(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void StoreWord(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof(value)); }

}  // namespace

GrRingBuffer* GrRingBuffer::Create(uint32_t capacity) {
    GrRingBuffer* ring = MemNew<GrRingBuffer>(MemCategoryGetGr());
    ring->Resize(capacity);
    return ring;
}

GrRingBuffer::~GrRingBuffer() {
    if (uint8_t* data = m_data.load(std::memory_order_relaxed))
        MEM_FREE(data);
}

void GrRingBuffer::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount == 0)
        MemDelete(this);
}

void GrRingBuffer::Resize(uint32_t capacity) {
    ASSERT(capacity >= GR_RING_HEADER_BYTES);
    uint8_t* old = m_data.load(std::memory_order_relaxed);
    uint8_t* data = static_cast<uint8_t*>(MEM_ALLOC(size_t{capacity} + GR_RING_HEADER_BYTES, MemCategoryGetGr()));
    m_capacity.store(capacity, std::memory_order_relaxed);
    // The next commit publishes the storage with its release store.
    m_data.store(data, std::memory_order_seq_cst);
    if (old) {
        // The consumer touches the storage only when the positions differ,
        // which they have not since the ring was found empty.
        MEM_FREE(old);
    }
}

void* GrRingBuffer::ReserveSlow(uint32_t bytes) {
    const uint32_t need = bytes + GR_RING_HEADER_BYTES;
    // The reader's position as last seen first: it only ever moves on, so
    // room found with it is room; only when there is none is it read again.
    bool fresh = false;
    for (;;) {
        const uint32_t write = m_write.load(std::memory_order_relaxed);
        if (fresh)
            m_seenRead = m_read.load(std::memory_order_acquire);
        const uint32_t read = m_seenRead;
        const uint32_t capacity = m_capacity.load(std::memory_order_relaxed);
        uint8_t* data = m_data.load(std::memory_order_relaxed);
        if (need < capacity) {
            uint32_t at = 0xFFFFFFFF;
            if (read > write) {
                if (uint64_t{write} + need < read)
                    at = write;
            } else if (uint64_t{write} + need < capacity) {
                at = write;
            } else if (need < read) {
                StoreWord(data + write, GR_RING_WRAP_MARKER);
                m_write.store(0, std::memory_order_release);
                at = 0;
            }
            if (at != 0xFFFFFFFF) {
                StoreWord(data + at, need);
                return data + at + GR_RING_HEADER_BYTES;
            }
        }
        if (!fresh) {
            fresh = true;
            continue;
        }
        if (write == read) {
            // Empty, and still no room: the entry never fits as the ring is.
            LogPrintfA(LOG_ERROR, "GrRingBuffer grew from %d bytes to %d bytes", capacity, capacity * 2);
            ASSERT(capacity <= 0x7FFFFFFF);
            Resize(capacity * 2);
            continue;
        }
        ThreadSleep(0);
    }
}

bool GrRingBuffer::HasData() {
    // The writer's position as last seen first, as Reserve does with the
    // reader's: records up to it stay committed, so the producer's line is
    // read again only once they are all consumed.
    uint32_t read = m_read.load(std::memory_order_relaxed);
    for (;;) {
        if (read == m_seenWrite) {
            m_seenWrite = m_write.load(std::memory_order_acquire);
            if (read == m_seenWrite) {
                SignalEmpty(read);
                return false;
            }
        }
        uint8_t* data = m_data.load(std::memory_order_acquire);
        if (LoadWord(data + read) != GR_RING_WRAP_MARKER)
            return true;
        StoreWord(data + read, 0);
        read = 0;
        m_read.store(0, std::memory_order_release);
        m_readSettled = false;
    }
}

void GrRingBuffer::SignalEmpty(uint32_t read) {
    // WaitEmpty stores its flag and then reads the position, both
    // sequentially consistent; this stores the position (again, if the last
    // store was a release) and then reads the flag, so either the waiter
    // sees the positions equal or this sees the waiter and signals it.
    if (!m_readSettled) {
        m_read.store(read, std::memory_order_seq_cst);
        m_readSettled = true;
    }
    if (m_waiting.load(std::memory_order_seq_cst))
        m_emptyEvent.Set();
}

const void* GrRingBuffer::Read(uint32_t* outBytes) {
    const uint8_t* entry = m_data.load(std::memory_order_acquire) + m_read.load(std::memory_order_relaxed);
    *outBytes = LoadWord(entry) - GR_RING_HEADER_BYTES;
    return entry + GR_RING_HEADER_BYTES;
}

void GrRingBuffer::ReleaseRead() {
    const uint32_t read = m_read.load(std::memory_order_relaxed);
    const uint32_t length = LoadWord(m_data.load(std::memory_order_acquire) + read);
    // A release: the producer reuses the room only after this, and the
    // empty signal settles the order with WaitEmpty (SignalEmpty).
    m_read.store(read + length, std::memory_order_release);
    m_readSettled = false;
}

void GrRingBuffer::WaitEmpty() {
    while (m_write.load(std::memory_order_relaxed) != m_read.load(std::memory_order_acquire)) {
        m_emptyEvent.Reset();
        m_waiting.store(true, std::memory_order_seq_cst);
        if (m_write.load(std::memory_order_relaxed) == m_read.load(std::memory_order_seq_cst))
            break;
        // The positions are compared again after every step.
        m_emptyEvent.WaitTimeout(EMPTY_WAIT_MS, false);
    }
    m_waiting.store(false, std::memory_order_relaxed);
}
