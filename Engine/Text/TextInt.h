#pragma once
// The text engine's per-thread context, CTextContext, in property slot 10,
// and the pieces its modules share.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Core/Collections/Hash.h"
#include "Core/Collections/List.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"

constexpr unsigned PROP_SLOT_TEXT = 10;
constexpr unsigned TEXT_SCRATCH_FREE_MAX = 16;
constexpr unsigned TEXT_ID_ARRAY_CHUNK = 64;
constexpr unsigned TEXT_SPAN_ARRAY_CHUNK = 16;

using TextIdArray = TArray<uint32_t, TAllocatorArrayBasic<uint32_t, 0, MemCategoryGetText>>;
using TextByteArray = TArray<uint8_t, TAllocatorArrayBasic<uint8_t, 0, MemCategoryGetText>>;

struct TextScratchBuffer {
    TextWordArray words{TEXT_WORD_ARRAY_CHUNK};
    TLink<TextScratchBuffer> link;
};

// The key of a decode request: the result function and its param.
struct TextDecodeKey {
    TextResultFunc resultFunc;
    void* param;
};
struct TextDecodeKeyTraits {
    static uint32_t Hash(const TextDecodeKey& key) {
        const uint64_t bits = reinterpret_cast<uintptr_t>(key.resultFunc) ^ reinterpret_cast<uintptr_t>(key.param) * 31;
        return HashDword(static_cast<uint32_t>(bits ^ bits >> 32));
    }
    static bool Equal(const TextDecodeKey& a, const TextDecodeKey& b) {
        return a.resultFunc == b.resultFunc && a.param == b.param;
    }
};

struct TextDecodeRequest {
    TextDecodeKey key = {};
    // The coded string being rewritten flips between the two buffers.
    TextWordArray* current = nullptr;
    TextWordArray bufferOne{TEXT_WORD_ARRAY_CHUNK};
    TextWordArray bufferTwo{TEXT_WORD_ARRAY_CHUNK};
    unsigned language = 0;
    bool female = false;
    // A record text held a control character: the result is the empty text.
    bool invalid = false;
    // The result function is being called.
    bool finishing = false;
    // Outstanding records, plus one while a step runs.
    unsigned m_pendingCount = 0;
    THashLink<TextDecodeRequest> m_hashLink;
    TLink<TextDecodeRequest> m_link;  // the active or the free list

    const TextDecodeKey& GetKey() const { return key; }
};

// A span of the text under fix-up (TextFixup.cpp).
struct TextFixupSpan {
    unsigned start;
    unsigned end;  // the span's last character
    uint8_t spanType;
    const struct TextFixupRow* fixupData;
};

class CTextCache;

struct CTextContext {
    CTextContext();
    ~CTextContext();
    CTextContext(const CTextContext&) = delete;
    CTextContext& operator=(const CTextContext&) = delete;

    // Scratch buffers handed out since the last frame end, and free ones.
    TListDeclare<TextScratchBuffer, offsetof(TextScratchBuffer, link)> usedList;
    unsigned m_usedCount = 0;
    TListDeclare<TextScratchBuffer, offsetof(TextScratchBuffer, link)> freeList;
    unsigned m_freeCount = 0;

    // The coded string under parse, and during a substitution the id and text.
    const char16_t* parserDebugDataStart = nullptr;
    const char16_t* parserDebugDataTerm = nullptr;
    uint32_t parserDebugSubstituteId = 0;
    const char16_t* parserDebugSubstituteText = nullptr;

    // Decoding.
    ITextSource* source = nullptr;
    TListDeclare<TextDecodeRequest, offsetof(TextDecodeRequest, m_link)> activeList;
    TListDeclare<TextDecodeRequest, offsetof(TextDecodeRequest, m_link)> freeRequests;
    THash<TextDecodeRequest, TextDecodeKey, TextDecodeKeyTraits> requestHash;
    TextIdArray decodeIdArray{TEXT_ID_ARRAY_CHUNK};
    TDictionary<uint32_t, uint64_t> keys;
    ITextDecipherer* decipherer = nullptr;
    bool showIds = false;
    TArray<uint8_t> recordBytes;
    TextWordArray recordText{TEXT_WORD_ARRAY_CHUNK};
    TextWordArray showIdsText{TEXT_WORD_ARRAY_CHUNK};
    unsigned language = 0;
    bool female = false;

    // Fix-ups.
    TArray<TextFixupSpan, TAllocatorArrayBasic<TextFixupSpan, 0, MemCategoryGetText>> m_spanArray{
        TEXT_SPAN_ARRAY_CHUNK};

    // The string cache, once the text pack files are loaded, and the tables
    // of the voice and variant pack files.
    CTextCache* cache = nullptr;
    const struct TextPackVoices* voices = nullptr;
    const struct TextPackVariants* variants = nullptr;
};

// Appends count elements to an array at once and returns where they start,
// for the caller to write (TArray's per-element Add is the decoder's
// hottest call otherwise). TextArrayTrim gives back what was not written.
template <class Array>
auto* TextArrayExtend(Array* array, unsigned count) {
    const unsigned at = array->Count();
    array->SetCount(at + count);
    return array->Data() + at;
}
template <class Array>
void TextArrayTrim(Array* array, const void* end) {
    array->SetCount(static_cast<unsigned>(static_cast<decltype(array->Data())>(const_cast<void*>(end)) - array->Data()));
}
template <class Array>
void TextArrayAppend(Array* array, const char16_t* chars, unsigned count) {
    char16_t* out = TextArrayExtend(array, count);
    for (unsigned i = 0; i < count; ++i)
        out[i] = chars[i];
}

// The calling thread's context (a thread without a property context, or
// with one made without the text slot, gets one of its own).
CTextContext* TextContextGet();

// Logs the parser's debug data (before an assertion of the parser).
void TextParserLogDebugData(const CTextContext* context);
// Logs "Invalid string:" and the units of text, eight "%04x " groups a line.
void TextLogInvalidString(const char16_t* text, unsigned count);
