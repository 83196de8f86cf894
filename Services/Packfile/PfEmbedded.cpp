// Reading a chunk's embedded schema back into schema records. The schema's
// pointers are never fixed up (the descriptor does not list them), so they
// stay self-relative offsets whatever form the chunk is in.

#include <cstring>

#include "Core/Collections/Dictionary.h"
#include "Services/Packfile/PfPackFile.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// With 8-byte pointer fields a record takes 24 bytes: type at 0, name at 4, child at 12, count at
// 20.
constexpr uint32_t RECORD_BYTES = 8 + 2 * PACK_NATIVE_POINTER;

// Turns the schema bytes into PackFieldDef arrays by recursion: Root finds the first record array,
// and Schema reads one array and calls itself for each child. Any failure returns null all the way
// up, so the caller gets a complete schema or none. Records and names are allocated from the heap
// passed in and hold no pointer into the chunk.
class CSchemaReader {
public:
    // The data must end with a footer, or the subtraction would wrap.
    CSchemaReader(const uint8_t* data, uint32_t bytes, CTempHeap* heap)
        : m_data(data), m_limit(bytes - PACK_FOOTER_BYTES), m_heap(heap), m_budget(m_limit / RECORD_BYTES + 1) {}

    const PackFieldDef* Root(uint32_t schemaOffset) {
        if (schemaOffset >= m_limit || m_limit - schemaOffset < 4 || BytesLoadLe32(m_data + schemaOffset) != 0)
            return nullptr;
        return Schema(schemaOffset + 4);
    }

private:
    // The target of the pointer field, 0 for null; false when it lies outside the schema.
    bool Target(uint32_t field, uint32_t* target) const {
        const int32_t v = static_cast<int32_t>(BytesLoadLe32(m_data + field));
        // Offsets count from the field itself: a field at 100 holding -40 leads to 60. The sum is
        // 64-bit so that it cannot wrap back into range.
        const int64_t at = int64_t{field} + v;
        *target = v ? static_cast<uint32_t>(at) : 0;
        // A target of 0 is refused because callers take 0 for null.
        return !v || (at > 0 && at < int64_t{m_limit});
    }

    const char* Name(uint32_t at) {
        const auto* start = reinterpret_cast<const char*>(m_data + at);
        const void* end = std::memchr(start, 0, m_limit - at);
        if (!end)
            return nullptr;
        const size_t length = static_cast<const char*>(end) - start;
        auto* copy = static_cast<char*>(m_heap->Alloc(length + 1));
        std::memcpy(copy, start, length + 1);
        return copy;
    }

    const PackFieldDef* Schema(uint32_t at) {
        if (const PackFieldDef* const* known = m_parsed.Get(at))
            return *known;
        uint32_t count = 0;
        // This pass bounds the whole array, end record included, so the copying loop below can
        // read its records unchecked.
        for (uint32_t r = at;; r += RECORD_BYTES, ++count) {
            if (!m_budget-- || r > m_limit || m_limit - r < RECORD_BYTES)
                return nullptr;
            if (PACK_DEF_TYPE(BytesLoadLe32(m_data + r)) == PACK_FIELD_END)
                break;
        }
        auto* records = static_cast<PackFieldDef*>(m_heap->AllocAligned(sizeof(PackFieldDef) * (count + 1), 8));
        m_parsed.Add(at, records);  // before the children: a schema may point back to itself
        for (uint32_t i = 0; i <= count; ++i) {
            const uint32_t r = at + i * RECORD_BYTES;
            PackFieldDef& def = records[i];
            def = PackFieldDef{BytesLoadLe32(m_data + r), nullptr, nullptr, nullptr, nullptr,
                               BytesLoadLe32(m_data + r + 4 + 2 * PACK_NATIVE_POINTER)};
            uint32_t name, child;
            if (!Target(r + 4, &name) || !Target(r + 4 + PACK_NATIVE_POINTER, &child))
                return nullptr;
            if (name && !(def.name = Name(name)))
                return nullptr;
            const uint32_t code = PACK_DEF_TYPE(def.type);
            if (code == PACK_FIELD_END || !child)
                continue;
            // Other types point straight at a child's records; a reference points at an array of
            // arrayCount pointers, one for each alternative.
            if (code != PACK_FIELD_REFERENCE) {
                if (!(def.referenceType = Schema(child)))
                    return nullptr;
                continue;
            }
            // Dividing avoids overflow in the count times 8: with 40 bytes left after child, at
            // most 5 alternatives pass.
            if (!def.arrayCount || def.arrayCount > (m_limit - child) / PACK_NATIVE_POINTER)
                return nullptr;
            auto* alternatives = static_cast<const PackFieldDef**>(
                m_heap->AllocAligned(sizeof(PackFieldDef*) * def.arrayCount, 8));
            for (uint32_t j = 0; j < def.arrayCount; ++j) {
                uint32_t alternative;
                if (!Target(child + j * PACK_NATIVE_POINTER, &alternative) ||
                    (alternative && !(alternatives[j] = Schema(alternative))))
                    return nullptr;
                // A null alternative keeps its slot, so the later ones keep their index.
                if (!alternative)
                    alternatives[j] = nullptr;
            }
            def.alternatives = alternatives;
        }
        return records;
    }

    const uint8_t* m_data;
    uint32_t m_limit;
    CTempHeap* m_heap;
    uint32_t m_budget;  // records left to read: a damaged schema cannot loop
    TDictionary<uint32_t, const PackFieldDef*> m_parsed;
};

}  // namespace

// Returns null when the chunk is absent, empty or has no footer, or its schema is malformed. The
// result lives as long as the heap's memory, independent of the chunk.
const PackFieldDef* CPackFile::GetChunkSchema(uint32_t code, CTempHeap* heap) {
    const PackChunk* chunk = Find(code);
    if (!chunk || !chunk->bytes || !PfHasFooter(chunk->ptr, chunk->bytes, false))
        return nullptr;
    CSchemaReader reader(chunk->ptr, chunk->bytes, heap);
    return reader.Root(PfFooterSchema(chunk->ptr, chunk->bytes, false));
}
