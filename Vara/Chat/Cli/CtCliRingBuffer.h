#pragma once
// A ring of the last N elements: element 0 is the oldest kept; pushing onto
// a full ring drops the oldest.

#include <cstdint>

#include "Core/Basics/Assert.h"

namespace ChatClient {

template <class T, unsigned N>
class TRingBuffer {
public:
    unsigned Count() const { return m_count - m_first; }
    T& operator[](unsigned index) {
        ASSERTMSG(index < Count(), "index < Count()");
        return m_slots[(m_first + index) % N];
    }
    const T& operator[](unsigned index) const {
        ASSERTMSG(index < Count(), "index < Count()");
        return m_slots[(m_first + index) % N];
    }
    const T* Newest() const { return Count() ? &(*this)[Count() - 1] : nullptr; }
    // The slot of the new newest element, holding what it held before (the
    // dropped element's, or a default one): the caller sets every field, so
    // that the slot's buffers are used again.
    T& Push() {
        if (Count() == N)
            ++m_first;
        return m_slots[m_count++ % N];
    }
    void Clear() {
        for (T& slot : m_slots)
            slot = T();
        m_first = m_count = 0;
    }

private:
    T m_slots[N];
    uint32_t m_first = 0;
    uint32_t m_count = 0;
};

}  // namespace ChatClient
