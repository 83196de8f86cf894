#pragma once
// A string source over records in memory, one array per language: the
// records of tools and tests, and of texts built into the program. Requests
// wait in a pending array until the next Advance delivers them.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Text/TextDecode.h"

class CTextMemorySource final : public ITextSource {
public:
    CTextMemorySource() = default;
    CTextMemorySource(const CTextMemorySource&) = delete;
    CTextMemorySource& operator=(const CTextMemorySource&) = delete;

    // The records of one language: records[id] is a string record
    // (TextRecord.h) or null. The arrays stay the caller's.
    void SetLanguage(unsigned language, uint32_t count, const uint8_t* const* records);

    // Ids past a language's array are answered with no record (the empty text).
    void Request(unsigned language, uint32_t textId, TextDecodeRequest* request) override;
    void Advance(uint32_t elapsedMs) override;
    bool IsLanguage(unsigned language) override;

private:
    struct Pending {
        TextDecodeRequest* request;
        uint32_t textId;
        unsigned language;
    };
    struct Table {
        uint32_t count = 0;
        const uint8_t* const* records = nullptr;
    };

    Table m_tables[TEXT_LANGUAGES];
    TArray<Pending> m_pending;
    unsigned m_next = 0;
    unsigned m_depth = 0;
};
