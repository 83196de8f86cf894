#pragma once
// Bit I/O of the compressed-data format, and the match copy that both its
// decoders use. The stream is a sequence of 32-bit words stored little-endian;
// bits are taken from each word starting at its most significant bit, and a
// value of n bits is stored most significant bit first.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"

#include <cstdint>
#include <cstring>

// Writes whole words up to an end; words that would pass the end are dropped
// (the caller sees the output fill up and stores its data unchanged instead).
class CCmpBitWriter {
public:
    CCmpBitWriter(void* start, void* end) : m_start(static_cast<uint8_t*>(start)), m_word(m_start),
                                            m_end(static_cast<uint8_t*>(end)) {}

    void Write(uint32_t value, unsigned bitCount) {
        ASSERT(bitCount < 8 * sizeof(value));
        ASSERT(!(value & ~((1u << bitCount) - 1)));
        if (!bitCount)
            return;
        m_rack |= static_cast<uint64_t>(value) << (64 - m_used - bitCount);
        m_used += bitCount;
        if (m_used >= 32) {
            PutWord(static_cast<uint32_t>(m_rack >> 32));
            m_rack <<= 32;
            m_used -= 32;
        }
    }

    // Stores the partly filled last word, zero bits below the data.
    void Flush() {
        if (m_used) {
            PutWord(static_cast<uint32_t>(m_rack >> 32));
            m_rack = 0;
            m_used = 0;
        }
    }

    size_t BytesWritten() const { return static_cast<size_t>(m_word - m_start); }
    bool Overflowed() const { return m_overflow; }

private:
    void PutWord(uint32_t w) {
        if (m_end - m_word >= 4) {
            BytesStoreLe32(m_word, w);
            m_word += 4;
        } else {
            m_overflow = true;
        }
    }

    uint8_t* m_start;
    uint8_t* m_word;
    uint8_t* m_end;
    uint64_t m_rack = 0;  // pending bits, left-aligned
    unsigned m_used = 0;
    bool m_overflow = false;
};

// Reads whole words up to the last one that fits; bytes after it are ignored and
// reading past the end yields zero bits, so a reader never touches memory past
// its input whatever the stream says.
class CCmpBitReader {
public:
    CCmpBitReader(const void* data, size_t bytes)
        : m_word(static_cast<const uint8_t*>(data)), m_end(m_word + (bytes & ~static_cast<size_t>(3))) {
        Refill();
    }

    // Makes at least 32 bits available to Peek32 and Consume.
    void Refill() {
        while (m_count < 32) {
            if (m_word == m_end) {
                m_count = 64;  // the rack already holds zeros below the real bits
                return;
            }
            m_rack |= static_cast<uint64_t>(BytesLoadLe32(m_word)) << (32 - m_count);
            m_word += 4;
            m_count += 32;
        }
    }

    uint32_t Peek32() const { return static_cast<uint32_t>(m_rack >> 32); }

    void Consume(unsigned bitCount) {
        m_rack <<= bitCount;
        m_count -= bitCount;
    }

    uint32_t Read(unsigned bitCount) {
        ASSERT(bitCount < 32);
        Refill();
        if (!bitCount)
            return 0;
        const uint32_t v = static_cast<uint32_t>(m_rack >> (64 - bitCount));
        Consume(bitCount);
        return v;
    }

private:
    const uint8_t* m_word;
    const uint8_t* m_end;
    uint64_t m_rack = 0;  // next stream bits, left-aligned
    unsigned m_count = 0;
};

// Copies n bytes from `distance` bytes back within one buffer, forward, so
// that a source overlapping the destination repeats its pattern.
[[gnu::always_inline]] inline void CmpCopyBack(uint8_t* dst, size_t distance, size_t n) {
    const uint8_t* src = dst - distance;
    if (distance >= n) {
        memcpy(dst, src, n);
    } else if (distance == 1) {
        memset(dst, *src, n);
    } else {
        size_t i = 0;
        if (distance < 8) {
            // The first bytes one at a time. After 8 of them the output from
            // `distance` bytes back repeats with that period, so reading a
            // whole number of periods back, at least 8 bytes, gives the same
            // bytes, and from there each 8-byte step reads only final bytes.
            const size_t head = n < 8 ? n : 8;
            for (; i < head; ++i)
                dst[i] = src[i];
            src = dst - distance * ((8 + distance - 1) / distance);
        }
        // Each 8-byte step reads only bytes already final.
        for (; i + 8 <= n; i += 8)
            memcpy(dst + i, src + i, 8);
        for (; i < n; ++i)
            dst[i] = src[i];
    }
}
