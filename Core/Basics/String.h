#pragma once
// TString: the growable string, narrow (char) or wide (char16_t).
//
// Four words: the data, the count of characters including the terminator (0
// for a string never set), the allocator word (the memory tag) and the
// capacity. Capacities below 256 bytes grow to powers of two, above by steps of
// 1.5 (StringCalcGrowAlloc).

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Allocator.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The capacity for `needed` units of a string holding `alloc`; threshold is
// 256 for the narrow string (capacity in bytes) and 128 for the wide one.
unsigned StringCalcGrowAlloc(unsigned needed, unsigned alloc, unsigned threshold);
// The same rule without the 32-bit bound, for the support library's strings.
uint64_t StringCalcGrowAlloc64(uint64_t needed, uint64_t alloc, uint64_t threshold);

// A text and its length counting the terminator.
template <class T>
struct TStrView {
    const T* text = nullptr;
    unsigned length = 0;

    TStrView() = default;
    TStrView(const T* t) : text(t), length(t ? StrLen(t) + 1 : 0) {}
    TStrView(const T* t, unsigned lengthWithTerminator) : text(t), length(lengthWithTerminator) {}
};

template <class T, class Allocator = TAllocatorArrayBasic<T, 0>>
class TString {
    static_assert(std::is_same_v<T, char> || std::is_same_v<T, char16_t>);

public:
    static constexpr unsigned GROW_THRESHOLD = sizeof(T) == 1 ? 256 : 128;
    static constexpr unsigned PRINTF_ROOM = sizeof(T) == 1 ? 256 : 128;

    TString() = default;
    TString(const T* text) { Assign(text); }
    TString(const TString& other) { Assign(other.Str(), 0, other.Length()); }
    TString(TString&& other) noexcept
        : m_data(other.m_data), m_count(other.m_count), m_tag(other.m_tag), m_alloc(other.m_alloc) {
        other.m_data = nullptr;
        other.m_count = 0;
        other.m_alloc = 0;
    }
    TString& operator=(const TString& other) {
        if (this != &other)
            Assign(other.Str(), 0, other.Length());
        return *this;
    }
    TString& operator=(TString&& other) noexcept {
        if (this != &other) {
            Free();
            m_data = other.m_data;
            m_count = other.m_count;
            m_alloc = other.m_alloc;
            other.m_data = nullptr;
            other.m_count = 0;
            other.m_alloc = 0;
        }
        return *this;
    }
    TString& operator=(const T* text) {
        Assign(text);
        return *this;
    }
    ~TString() { Free(); }

    // The text; an empty text for a string never set.
    const T* Str() const {
        static constexpr T EMPTY[1] = {0};
        return m_count ? m_data : EMPTY;
    }
    T* Data() { return m_data; }
    unsigned Count() const { return m_count; }
    unsigned Length() const { return m_count ? m_count - 1 : 0; }
    bool IsEmpty() const { return m_count <= 1; }
    unsigned Alloc() const { return m_alloc; }
    bool operator==(const T* text) const { return text && StrCmp(Str(), text) == 0; }
    bool operator==(const TString& other) const { return StrCmp(Str(), other.Str()) == 0; }

    // Empty text with a terminator (the block is kept).
    void Clear() {
        m_count = 0;
        if (m_data)
            m_data[0] = 0;
    }

    // Replaces the text with count characters of text from start (count
    // STR_ALL: to its terminator). The text may lie inside this string.
    void Assign(const T* text, unsigned start = 0, unsigned count = STR_ALL) {
        Clear();
        Append(text, start, count);
    }
    void Append(const T* text, unsigned start = 0, unsigned count = STR_ALL) {
        if (!text)
            return;
        const T* from = text + start;
        unsigned n = 0;
        if constexpr (std::is_same_v<T, char>) {
            if (count == STR_ALL)
                n = static_cast<unsigned>(strlen(from));
        }
        if (!n) {
            while (n < count && from[n])
                ++n;
        }
        if (Inside(from)) {
            // The source would move when this string grows.
            TString copy;
            copy.Append(from, 0, n);
            AppendUnits(copy.m_data, n);
            return;
        }
        AppendUnits(from, n);
    }
    void AppendChar(T ch) { AppendUnits(&ch, 1); }
    // Appends exactly count units, none of them a terminator: for writers
    // that know their lengths, so nothing is scanned.
    void AppendCount(const T* units, unsigned count) {
        if (Inside(units)) {
            Append(units, 0, count);
            return;
        }
        AppendUnits(units, count);
    }

    // Removes and returns the last character.
    T PopChar() {
        ASSERT(this->m_count);
        if (m_count < 2) {
            m_count = 0;
            return 0;
        }
        const T ch = m_data[m_count - 2];
        m_data[m_count - 2] = 0;
        --m_count;
        return ch;
    }

    template <class... A>
    void Printf(const T* format, const A&... args) {
        PrintfV(format, TFmtPack<A...>(args...));
    }
    void PrintfV(const T* format, FmtArgs args) {
        if (FmtArgsPointInto(args, m_data, size_t{m_alloc} * sizeof(T))) {
            TString text;
            text.PrintfV(format, args);
            *this = std::move(text);
            return;
        }
        m_count = 0;
        AppendPrintfV(format, args);
    }
    template <class... A>
    void AppendPrintf(const T* format, const A&... args) {
        AppendPrintfV(format, TFmtPack<A...>(args...));
    }
    // Formats at the end of the text into a room that doubles (256 bytes
    // first) until the output fits, the capacity growing by the string rule.
    void AppendPrintfV(const T* format, FmtArgs args) {
        if (FmtArgsPointInto(args, m_data, size_t{m_alloc} * sizeof(T))) {
            TString text;
            text.AppendPrintfV(format, args);
            AppendUnits(text.m_data, text.Length());
            return;
        }
        if (m_count && !m_data[m_count - 1])
            --m_count;
        const size_t length = StrFormatGrowingV(PRINTF_ROOM, format, args, [this](size_t room) {
            GrowFor(m_count + static_cast<unsigned>(room));
            return m_data + m_count;
        });
        m_count += static_cast<unsigned>(length) + 1;
    }

    // Converting assignments; an empty view leaves an empty string.
    void AssignAscii(TStrView<char> view)
        requires std::is_same_v<T, char16_t>
    {
        if (BeginConvert(view.text, view.length, view.length))
            m_count = StrConvertAsciiToWide(m_data, view.text, m_alloc, view.length - 1) + 1;
    }
    void AssignToAscii(TStrView<char16_t> view)
        requires std::is_same_v<T, char>
    {
        if (BeginConvert(view.text, view.length, view.length))
            m_count = StrConvertWideToAscii(m_data, view.text, m_alloc, view.length - 1) + 1;
    }
    void AssignToUtf8(TStrView<char16_t> view)
        requires std::is_same_v<T, char>
    {
        if (BeginConvert(view.text, view.length, 3 * (view.length - 1) + 1))
            m_count = StrConvertWideToUtf8(m_data, view.text, m_alloc, view.length - 1) + 1;
    }
    void AssignUtf8(TStrView<char> view)
        requires std::is_same_v<T, char16_t>
    {
        if (BeginConvert(view.text, view.length, view.length))
            m_count = StrConvertUtf8ToWide(m_data, view.text, m_alloc, view.length - 1) + 1;
    }

    // Resizes the block (in place when the memory API allows), keeping the
    // characters in use.
    void SetAlloc(unsigned newAlloc) {
        ASSERT(newAlloc >= m_count);
        AllocatorSetBlock<Allocator>(m_data, m_alloc, m_count, static_cast<uint8_t>(m_tag), newAlloc);
    }
    void GrowFor(unsigned needed) {
        // A string's first block is exactly what it needs (the rule's answer, decided inline).
        if (m_alloc < needed)
            SetAlloc(m_alloc ? StringCalcGrowAlloc(needed, m_alloc, GROW_THRESHOLD) : needed);
    }
    // For writers that fill the block themselves (after GrowFor, through
    // Data()): takes the first `length` units as the text and terminates it.
    void SetLength(unsigned length) {
        ASSERT(length < m_alloc);
        m_data[length] = 0;
        m_count = length + 1;
    }

    void Free() {
        if (m_data)
            Allocator::FreeBlock(m_data);
        m_data = nullptr;
        m_count = 0;
        m_alloc = 0;
    }

private:
    bool Inside(const T* p) const { return m_data && p >= m_data && p < m_data + m_alloc; }

    void AppendUnits(const T* units, unsigned n) {
        const unsigned length = Length();
        GrowFor(length + n + 1);
        if (n)
            memcpy(m_data + length, units, n * sizeof(T));  // callers never pass this string's own units
        m_data[length + n] = 0;
        m_count = length + n + 1;
    }

    // Empties the string for a conversion of `length` source units (terminator
    // counted) needing `room` units; false when there is nothing to convert.
    template <class S>
    bool BeginConvert(const S* text, unsigned length, unsigned room) {
        Clear();
        if (!text || length <= 1)
            return false;
        GrowFor(room);
        return true;
    }

    T* m_data = nullptr;
    unsigned m_count = 0;
    uint32_t m_tag = 1;
    unsigned m_alloc = 0;
};
