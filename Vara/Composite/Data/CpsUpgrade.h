#pragma once
// The layouts the composite chunk 'comp' was written in (versions 0 to 18),
// its version table and the functions that bring an old chunk up to the
// layout the program reads (CpsData.h's PackCompositeV18).
//
// Only version 18 has C++ structs. The older layouts are schemas only; the
// upgrade functions read and write their records by field name through
// CCpsRecord, and tools or tests that write an old layout build its records
// the same way.
//
// Steps that carry more than the generic conversion (a field of the same
// name and code) can:
//   4   the rect indexes of a blit rect set went from 32-bit words to bytes
//   11  variants got a bone-scale index: none (COMPOSITE_NO_BONE_SCALE)
//   13  a component's type and blit rect index went from 32-bit words to bytes
//   16  file names became file references: the texts are copied
//   17  the skin-style count became the skin-style array: that many empty styles
//   18  file references became archive file ids; the four dye masks one field

#include <cstdint>

#include "Services/Packfile/Packfile.h"

class CTempHeap;

constexpr uint32_t COMPOSITE_CHUNK_VERSIONS = 19;

// The root schema of a version (0 to 18); null past the newest.
const PackFieldDef* CompositeLayout(unsigned version);

// Brings the pack file's 'comp' chunk to the newest layout. True when it
// converted one; false when the chunk is already current, missing, damaged
// or newer than the program (that logs and deletes the chunk).
bool CompositeChunkUpgrade(IPackFile* packFile);

void PackCompositeFilterV4(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PackCompositeFilterV11(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PackCompositeFilterV13(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PackCompositeFilterV16(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PackCompositeFilterV17(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PackCompositeFilterV18(void* context, const void* oldData, void* newData, CTempHeap* heap);

// A record of any layout in the 64-bit in-memory form (raw pointers), its
// fields found by name. Fields lie at any byte: values are copied in and out.
// Asking for a field the layout lacks asserts; Has tells first.
class CCpsRecord {
public:
    CCpsRecord(const PackFieldDef* schema, const void* data)
        : m_schema(schema), m_data(static_cast<uint8_t*>(const_cast<void*>(data))) {}

    const PackFieldDef* Schema() const { return m_schema; }
    uint8_t* Data() const { return m_data; }
    bool Has(const char* name) const;
    // The field's record in the schema (its code, child schema).
    const PackFieldDef& Def(const char* name) const;

    uint32_t Get32(const char* name) const;  // a byte, word or 32-bit word field
    void Set32(const char* name, uint32_t value) const;
    uint64_t Get64(const char* name) const;
    void Set64(const char* name, uint64_t value) const;
    // A pointer field (text, file name, file reference), or an array's pointer.
    const void* Pointer(const char* name) const;
    void SetPointer(const char* name, const void* target) const;

    // Arrays: the count, element i, and the array set to count elements
    // (returned zeroed when taken from the heap).
    uint32_t Count(const char* name) const;
    CCpsRecord Element(const char* name, uint32_t index) const;
    void SetArray(const char* name, uint32_t count, const void* elements) const;
    void* NewArray(const char* name, uint32_t count, CTempHeap* heap) const;

    // Where the field lies.
    uint8_t* Field(const char* name) const;

private:

    const PackFieldDef* m_schema;
    uint8_t* m_data;
};
