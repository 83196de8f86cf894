#pragma once
// TBitArray: a growable bit set over 32-bit words; bit i is bit (i mod 32) of
// word i / 32.

#include "Core/Collections/Array.h"

#include <cstdint>

class TBitArray {
public:
    TBitArray() = default;
    explicit TBitArray(unsigned chunk) : m_words(chunk) {}

    // Sets bit i, growing the set as needed.
    void Set(unsigned i) {
        if (i / 32 >= m_words.Count())
            m_words.SetCount(i / 32 + 1);
        m_words[i / 32] |= 1u << (i % 32);
    }
    void Clear(unsigned i) {
        if (i / 32 < m_words.Count())
            m_words[i / 32] &= ~(1u << (i % 32));
    }
    bool Test(unsigned i) const { return i / 32 < m_words.Count() && (m_words[i / 32] >> (i % 32) & 1); }
    void ClearAll() {
        for (uint32_t& word : m_words)
            word = 0;
    }

    // The next set bit at or after index, or -1.
    int FindNextSet(unsigned index) const {
        unsigned word = index / 32;
        if (word >= m_words.Count())
            return -1;
        // The first word is masked below index; later words are scanned whole.
        uint32_t bits = m_words[word] & (~0u << (index % 32));
        while (!bits) {
            if (++word >= m_words.Count())
                return -1;
            bits = m_words[word];
        }
        return static_cast<int>(word * 32 + static_cast<unsigned>(__builtin_ctz(bits)));
    }

    const TArray<uint32_t>& Words() const { return m_words; }

private:
    TArray<uint32_t> m_words;
};
