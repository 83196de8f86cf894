// The factor table: float factors keyed by (word 0, word 1, kind), read once
// per context from one configuration record.

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Content/CnInt.h"
#include "Vara/Content/Content.h"

namespace {

// Answers factor lookups from a hash table that a context builds on its first lookup needing it.
// That lookup finds the record by its Guid and copies its array of 16-byte elements into the
// table; later lookups on the same context only probe the table. A key with no entry gets 1.0, so
// callers can always multiply by the result.
constexpr uint32_t FACTOR_GUID_WORDS[4] = {0x06869B22, 0x44CC1024, 0xD4710FAE, 0x4D82F3C2};
constexpr uint32_t FACTOR_ARRAY = 32;  // slot: 16-byte elements
constexpr uint32_t FACTOR_COUNT = 36;
constexpr uint32_t FACTOR_ELEMENT_BYTES = 16;
constexpr uint32_t KIND_WITHOUT_FACTOR = 24;

struct CnFactorKey {
    uint32_t words[3];
};
struct CnFactorTraits {
    static uint32_t Hash(const CnFactorKey& key) {
        const uint32_t kind = HashDword(key.words[2]);
        const uint32_t id = HashBytes(key.words, 8);
        // Equal hashes would xor to 0, so a fixed nonzero value stands in for that case.
        return kind == id ? 987654321u : kind ^ id;
    }
    static bool Equal(const CnFactorKey& a, const CnFactorKey& b) {
        return a.words[0] == b.words[0] && a.words[1] == b.words[1] && a.words[2] == b.words[2];
    }
};
struct CnFactorEntry {
    CnFactorKey key;
    float factor;
};

}  // namespace

struct CnFactorTable {
    THashTable<CnFactorEntry, CnFactorTraits> entries{8};
};

// The shared header only declares the table's type, so it has to be deleted here, where the type
// is complete.
void CnFactorTableDestroy(CnFactorTable* table) { MemDelete(table); }

namespace {

void Fill(CnFactorTable* table, const void* record) {
    if (!record)
        return;
    // The record pointer becomes an arena offset so that each read below can be range-checked.
    const uint32_t base = ContentArenaOffsetOf(record);
    const uint8_t* head = ContentArenaRange(base + FACTOR_ARRAY, 8);
    DATA_CHECK_VOID(head, "factor record: past the content");
    const uint32_t count = BytesLoadLe32(head + 4);
    // From 0x10000000 elements on, count * 16 would wrap in 32 bits (to 0 at exactly that count),
    // so the largest size is asked for instead.
    const uint8_t* elements =
        count ? ContentArenaRange(BytesLoadLe32(head), count > 0x0FFFFFFF ? 0xFFFFFFFF : count * FACTOR_ELEMENT_BYTES)
              : nullptr;
    DATA_CHECK_VOID(!count || elements, "factor record: %u elements past the content", count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* element = elements + i * FACTOR_ELEMENT_BYTES;
        const CnFactorKey key = {{BytesLoadLe32(element), BytesLoadLe32(element + 4), BytesLoadLe32(element + 8)}};
        bool existed = false;
        const unsigned slot = table->entries.FindOrAdd(key, &existed);
        // A repeated key keeps its first factor.
        if (!DATA_CHECK_OK(!existed, "factor record: key %u %u %u repeated", key.words[0], key.words[1],
                           key.words[2]))
            continue;
        float factor;
        // Element 2 starts at byte 32: its key takes bytes 32 to 43 and its float bits 44 to 47.
        std::memcpy(&factor, element + 12, 4);
        table->entries.At(slot).factor = factor;
    }
}

}  // namespace

namespace Content {

float CContext::GetFactor(uint32_t word0, uint32_t word1, uint32_t kind) {
    if ((!word0 && !word1) || kind == KIND_WITHOUT_FACTOR)
        return 1.0f;
    // The table is set before it is filled, so a missing record leaves it empty and is not looked
    // for again.
    if (!m_factors) {
        m_factors = MemNew<CnFactorTable>(MemCategoryGetContent());
        Guid guid;
        std::memcpy(&guid, FACTOR_GUID_WORDS, sizeof guid);
        Fill(m_factors, FindByGuid(guid));
    }
    const CnFactorEntry* entry = m_factors->entries.Lookup(CnFactorKey{{word0, word1, kind}});
    return entry ? entry->factor : 1.0f;
}

}  // namespace Content

float ContentFactorGet(uint32_t word0, uint32_t word1, uint32_t kind) {
    return ContentContext()->GetFactor(word0, word1, kind);
}
