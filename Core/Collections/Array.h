#pragma once
// TArray: the program's dynamic array.
//
// Five words: the allocator word (the memory tag, 1 by default), the element
// block, its capacity, the count in use and the grow chunk that the owner sets.
// Growth follows ArrayCalcGrowAlloc; index and count checks are assertions.

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrFormatGrowing.h"
#include "Core/Collections/Allocator.h"

#include <cstdint>

// A chunk that makes every growth double the capacity.
constexpr unsigned ARRAY_CHUNK_DOUBLE = static_cast<unsigned>(-1);

// The capacity for `needed` elements of an array holding `alloc`, with the
// array's own chunk, which the rule doubles once the array is large for it:
//  - nothing allocated yet, or needed >= max(2 * alloc, chunk): needed;
//  - needed < chunk: max(2 * alloc, needed);
//  - needed >= alloc + chunk: needed rounded up to a multiple of chunk;
//  - else alloc + chunk, the chunk doubled first when needed >= 16 * chunk.
// A chunk of 0 counts as ARRAY_CHUNK_DOUBLE.
unsigned ArrayCalcGrowAlloc(unsigned needed, unsigned alloc, unsigned* chunk);

// Ascending sort of 32-bit values (quicksort, middle pivot, bounded stack).
void ArraySortUnsigned(uint32_t* data, unsigned count);

template <class T, class Allocator = TAllocatorArrayDefault<T>>
class TArray {
public:
    TArray() = default;
    explicit TArray(unsigned chunk) : m_chunk(chunk) {}
    TArray(const TArray& other) : m_tag(other.m_tag), m_chunk(other.m_chunk) { Assign(other.m_data, other.m_count); }
    TArray(TArray&& other) noexcept
        : m_tag(other.m_tag), m_data(other.m_data), m_alloc(other.m_alloc), m_count(other.m_count),
          m_chunk(other.m_chunk) {
        other.m_data = nullptr;
        other.m_alloc = 0;
        other.m_count = 0;
    }
    TArray& operator=(const TArray& other) {
        if (this != &other)
            Assign(other.m_data, other.m_count);
        return *this;
    }
    TArray& operator=(TArray&& other) noexcept {
        if (this != &other) {
            Free();
            m_data = other.m_data;
            m_alloc = other.m_alloc;
            m_count = other.m_count;
            other.m_data = nullptr;
            other.m_alloc = 0;
            other.m_count = 0;
        }
        return *this;
    }
    ~TArray() { Free(); }

    T& operator[](unsigned index) {
        ASSERT(index < m_count);
        return m_data[index];
    }
    const T& operator[](unsigned index) const {
        ASSERT(index < m_count);
        return m_data[index];
    }
    T& Top() {
        ASSERT(m_count);
        return m_data[m_count - 1];
    }
    const T& Top() const {
        ASSERT(m_count);
        return m_data[m_count - 1];
    }
    unsigned Count() const { return m_count; }
    unsigned Alloc() const { return m_alloc; }
    unsigned Chunk() const { return m_chunk; }
    void SetChunk(unsigned chunk) { m_chunk = chunk; }
    uint8_t Tag() const { return static_cast<uint8_t>(m_tag); }
    void SetTag(uint8_t tag) { m_tag = tag; }
    T* Data() { return m_data; }
    const T* Data() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Appends; returns the new element's index.
    unsigned Add(const T& value) {
        if (Inside(&value) && m_alloc < m_count + 1) {
            T copy(value);  // the element moves when the block grows
            return Add(std::move(copy));
        }
        GrowFor(m_count + 1);
        new (m_data + m_count) T(value);
        return m_count++;
    }
    unsigned Add(T&& value) {
        if (Inside(&value) && m_alloc < m_count + 1) {
            T moved(std::move(value));
            return Add(std::move(moved));
        }
        GrowFor(m_count + 1);
        new (m_data + m_count) T(std::move(value));
        return m_count++;
    }
    unsigned Push(const T& value) { return Add(value); }
    unsigned Push(T&& value) { return Add(std::move(value)); }
    // Appends a value-initialised element and returns it.
    T& New() {
        GrowFor(m_count + 1);
        Allocator::Construct(m_data + m_count, 1);
        return m_data[m_count++];
    }

    T Pop() {
        ASSERT((this->m_count));
        T value(std::move(m_data[m_count - 1]));
        Allocator::Destroy(m_data + m_count - 1, 1);
        --m_count;
        return value;
    }

    void SetCount(unsigned newCount) {
        if (newCount > m_count) {
            GrowFor(newCount);
            ASSERT(newCount >= m_count && newCount <= m_alloc);
            Allocator::Construct(m_data + m_count, newCount - m_count);
        } else {
            ASSERT(newCount <= m_count);
            Allocator::Destroy(m_data + newCount, m_count - newCount);
        }
        m_count = newCount;
    }
    void Clear() { SetCount(0); }
    // SetCount for a caller that writes every new element next: they are
    // left as the block holds them, not value-initialised first. Plain data
    // only.
    void SetCountForOverwrite(unsigned newCount) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                      "left unset only where nothing is constructed or destroyed");
        GrowFor(newCount);
        m_count = newCount;
    }

    void SetAlloc(unsigned newAlloc) {
        ASSERT(newAlloc >= m_count);
        AllocatorSetBlock<Allocator>(m_data, m_alloc, m_count, static_cast<uint8_t>(m_tag), newAlloc);
    }
    // Makes room for `needed` elements through the growth rule.
    void GrowFor(unsigned needed) {
        if (m_alloc < needed)
            SetAlloc(ArrayCalcGrowAlloc(needed, m_alloc, &m_chunk));
    }

    // Opens a value-initialised slot at index (appends when index >= Count()).
    T& InsertAt(unsigned index) {
        if (index >= m_count)
            return New();
        GrowFor(m_count + 1);
        new (m_data + m_count) T(std::move(m_data[m_count - 1]));
        Allocator::MoveOver(m_data + index + 1, m_data + index, m_count - 1 - index);
        m_data[index] = T();
        ++m_count;
        return m_data[index];
    }
    void RemoveAt(unsigned index) {
        ASSERT(index < m_count);
        Allocator::MoveOver(m_data + index, m_data + index + 1, m_count - 1 - index);
        Allocator::Destroy(m_data + m_count - 1, 1);
        --m_count;
    }
    // Moves count elements inside the array; the ranges may overlap.
    void Move(unsigned destIndex, unsigned sourceIndex, unsigned count) {
        ASSERT(destIndex + count <= (this->m_count));
        ASSERT(sourceIndex + count <= (this->m_count));
        Allocator::MoveOver(m_data + destIndex, m_data + sourceIndex, count);
    }

    // Replaces the contents with a copy of count elements, which may lie
    // inside this array.
    void Assign(const T* data, unsigned count) {
        if (Inside(data) && count) {
            if constexpr (std::is_trivially_copyable_v<T>) {
                // Never grows: the source is part of what is already held.
                Allocator::MoveOver(m_data, const_cast<T*>(data), count);
                Allocator::Destroy(m_data + count, m_count - count);
                m_count = count;
            } else {
                TArray copy;
                copy.Assign(data, count);
                *this = std::move(copy);
            }
            return;
        }
        SetCount(0);
        GrowFor(count);
        Allocator::CopyConstruct(m_data, data, count);
        m_count = count;
    }

    // Appends a copy of count elements, which may lie inside this array.
    void Append(const T* data, unsigned count) {
        if (!count)
            return;
        if (Inside(data) && m_alloc < m_count + count) {
            const size_t at = static_cast<size_t>(data - m_data);  // the block moves when it grows
            GrowFor(m_count + count);
            data = m_data + at;
        } else {
            GrowFor(m_count + count);
        }
        Allocator::CopyConstruct(m_data + m_count, data, count);
        m_count += count;
    }

    void Sort()
        requires std::is_same_v<T, uint32_t>
    {
        ArraySortUnsigned(m_data, m_count);
    }

    // Destroys the elements last to first and frees the block.
    void Free() {
        Allocator::Destroy(m_data, m_count);
        if (m_data)
            Allocator::FreeBlock(m_data);
        m_data = nullptr;
        m_alloc = 0;
        m_count = 0;
    }

    // Character arrays: appends formatted text and keeps a terminator as the
    // last element.
    template <class... A>
    void AppendPrintf(const T* format, const A&... args)
        requires(std::is_same_v<T, char> || std::is_same_v<T, char16_t>)
    {
        AppendPrintfV(format, TFmtPack<A...>(args...));
    }
    void AppendPrintfV(const T* format, FmtArgs args)
        requires(std::is_same_v<T, char> || std::is_same_v<T, char16_t>)
    {
        if (FmtArgsPointInto(args, m_data, size_t{m_alloc} * sizeof(T))) {
            // An argument lives in this array, which may move while growing.
            TArray text;
            text.AppendPrintfV(format, args);
            if (m_count && !m_data[m_count - 1])
                --m_count;
            const unsigned at = m_count;
            SetCount(m_count + text.Count());
            Allocator::Relocate(m_data + at, text.m_data, text.Count());
            text.m_count = 0;
            return;
        }
        if (m_count && !m_data[m_count - 1])
            --m_count;
        const size_t length = StrFormatGrowingV(128, format, args, [this](size_t room) {
            GrowFor(m_count + static_cast<unsigned>(room));
            return m_data + m_count;
        });
        m_count += static_cast<unsigned>(length) + 1;
    }

private:
    bool Inside(const T* p) const { return m_data && p >= m_data && p < m_data + m_alloc; }

    uint32_t m_tag = 1;
    T* m_data = nullptr;
    unsigned m_alloc = 0;
    unsigned m_count = 0;
    unsigned m_chunk = ARRAY_CHUNK_DOUBLE;
};

// An array of {32-bit key, value} entries in ascending key order.
template <class V>
class TSortedArray {
public:
    struct Entry {
        uint32_t key;
        V value;
    };

    // The entry with the key, or null; *index receives the first position whose
    // key is not below it (where the key would be inserted).
    Entry* Find(uint32_t key, unsigned* index = nullptr) {
        const unsigned at = LowerBound(key);
        if (index)
            *index = at;
        return at < m_entries.Count() && m_entries[at].key == key ? &m_entries[at] : nullptr;
    }
    // Inserts a value-initialised entry at index, which must keep the order.
    Entry& InsertAt(unsigned index, uint32_t key) {
        ASSERT(index <= m_entries.Count());
        ASSERT(index == 0 || m_entries[index - 1].key <= key);
        ASSERT(index == m_entries.Count() || key <= m_entries[index].key);
        Entry& entry = m_entries.InsertAt(index);
        entry.key = key;
        return entry;
    }
    // Inserts before any entries with an equal key.
    Entry& Insert(uint32_t key) { return InsertAt(LowerBound(key), key); }
    void RemoveAt(unsigned index) { m_entries.RemoveAt(index); }
    unsigned Count() const { return m_entries.Count(); }
    Entry& operator[](unsigned index) { return m_entries[index]; }
    const Entry& operator[](unsigned index) const { return m_entries[index]; }
    TArray<Entry>& Entries() { return m_entries; }

private:
    unsigned LowerBound(uint32_t key) const {
        unsigned low = 0;
        unsigned high = m_entries.Count();
        while (low < high) {
            const unsigned mid = low + (high - low) / 2;
            if (m_entries.Data()[mid].key < key)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    TArray<Entry> m_entries;
};
