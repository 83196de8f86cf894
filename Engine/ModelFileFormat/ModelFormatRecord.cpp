// Records of any chunk layout, addressed by member name.

#include "Engine/ModelFileFormat/ModelFormatRecord.h"

#include "Core/Basics/Assert.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// Copies the eight bytes out because a cast to a pointer type and a direct load would be undefined
// at an odd address. StorePointer is the matching write.
uint8_t* LoadPointer(const uint8_t* at) {
    uint8_t* pointer;
    std::memcpy(&pointer, at, sizeof(pointer));
    return pointer;
}

void StorePointer(uint8_t* at, const void* pointer) { std::memcpy(at, &pointer, sizeof(pointer)); }

}  // namespace

// One block holds all the records back to back. The size is widened to size_t before the
// multiplication, so a large count cannot wrap at 32 bits. The empty view returned for zero bytes
// carries no schema either, so a lookup by name on it asserts.
CModelRecord CModelRecord::New(CTempHeap* heap, const PackFieldDef* schema, uint32_t count) {
    const size_t bytes = size_t{PackStructSize(schema, 8)} * count;
    if (!bytes)
        return {};
    void* data = heap->AllocAligned(bytes, 8);
    std::memset(data, 0, bytes);
    return {schema, data};
}

uint32_t CModelRecord::Size() const { return m_schema ? PackStructSize(m_schema, 8) : 0; }

// Walks the table up to its end entry and adds up the sizes of the members passed, since the table
// stores no offsets. With members of 4, 8 and 4 bytes the third is found at 12. When the name is
// missing, the result is null and offset stays unwritten.
const PackFieldDef* CModelRecord::Find(const char* name, uint32_t* offset) const {
    ASSERT(m_schema);
    uint32_t at = 0;
    for (const PackFieldDef* field = m_schema; PACK_DEF_TYPE(field->type) != PACK_FIELD_END; ++field) {
        if (std::strcmp(field->name, name) == 0) {
            *offset = at;
            return field;
        }
        at += PackFieldSize(*field, 8);
    }
    return nullptr;
}

// The schema test comes first because Find asserts on a view without one; here such a view just
// answers false.
bool CModelRecord::Has(const char* name) const {
    uint32_t offset = 0;
    return m_schema && Find(name, &offset);
}

uint8_t* CModelRecord::At(const char* name, uint32_t size) const {
    uint32_t offset = 0;
    const PackFieldDef* field = Find(name, &offset);
    ASSERTMSG(field, name);
    ASSERTMSG(PackFieldSize(*field, 8) == size, name);
    ASSERT(m_data);
    return m_data + offset;
}

// Each record looks the name up in its own schema, so the offsets may differ. The size comes from
// this record, and At on the other side asserts that its member has the same one.
void CModelRecord::CopyMember(const CModelRecord& from, const char* name) const {
    uint32_t offset = 0;
    const PackFieldDef* field = Find(name, &offset);
    ASSERTMSG(field, name);
    const uint32_t size = PackFieldSize(*field, 8);
    std::memcpy(At(name, size), from.At(name, size), size);
}

uint32_t CModelRecord::Count(const char* name) const {
    uint32_t offset = 0;
    const PackFieldDef* field = Find(name, &offset);
    ASSERTMSG(field && PackCountBytes(PACK_DEF_TYPE(field->type)) == 4, name);
    // A view with a schema but no data counts as an empty array. The schema itself is still
    // required, as Find has already run.
    if (!m_data)
        return 0;
    uint32_t count;
    std::memcpy(&count, m_data + offset, 4);
    return count;
}

void* CModelRecord::Pointer(const char* name) const {
    uint32_t offset = 0;
    const PackFieldDef* field = Find(name, &offset);
    ASSERTMSG(field, name);
    const uint32_t code = PACK_DEF_TYPE(field->type);
    ASSERTMSG(PackIsPointer(code) || PackCountBytes(code) == 4, name);
    if (!m_data)
        return nullptr;
    // The count comes first in an array member, so with a 4-byte count the pointer is read 4 bytes
    // past the member's start.
    return LoadPointer(m_data + offset + PackCountBytes(code));
}

void CModelRecord::SetArray(const char* name, uint32_t count, const void* elements) const {
    uint32_t offset = 0;
    const PackFieldDef* field = Find(name, &offset);
    ASSERTMSG(field && PackCountBytes(PACK_DEF_TYPE(field->type)) == 4, name);
    ASSERT(m_data);
    // Count and pointer are kept in agreement: null elements force the count to 0, and a count of
    // 0 stores a null pointer.
    if (!elements)
        count = 0;
    std::memcpy(m_data + offset, &count, 4);
    StorePointer(m_data + offset + 4, count ? elements : nullptr);
}

const PackFieldDef* CModelRecord::ChildSchema(const char* name) const {
    uint32_t offset = 0;
    const PackFieldDef* field = Find(name, &offset);
    ASSERTMSG(field && field->referenceType, name);
    return field->referenceType;
}

// The index is not compared with Count, so the caller must keep it in range, as ForEach does.
CModelRecord CModelRecord::Element(const char* name, uint32_t index) const {
    uint32_t offset = 0;
    const PackFieldDef* field = Find(name, &offset);
    ASSERTMSG(field && field->referenceType, name);
    const uint32_t code = PACK_DEF_TYPE(field->type);
    if (!m_data)
        return {};
    // These kinds lie inside the record itself, with no pointer to follow: element 2 of a 12-byte
    // layout starts 24 bytes past the member.
    if (code == PACK_FIELD_INLINE || code == PACK_FIELD_CUSTOM || code == PACK_FIELD_FIXED_ARRAY)
        return {field->referenceType, m_data + offset + index * PackStructSize(field->referenceType, 8)};
    uint8_t* target = LoadPointer(m_data + offset + PackCountBytes(code));
    if (!target)
        return {};
    if (code == PACK_FIELD_PTR)
        return {field->referenceType, target};
    // The target is a table of 8-byte pointers, so index 3 reads the slot at byte 24. A null slot
    // gives a view that has a schema but tests false, which ForEach skips.
    if (PackIsPtrArray(code))
        return {field->referenceType, LoadPointer(target + 8 * size_t{index})};
    ASSERTMSG(PackIsArray(code), name);
    return {field->referenceType, target + size_t{PackStructSize(field->referenceType, 8)} * index};
}

CModelRecord CModelRecord::Child(const char* name) const { return Element(name, 0); }

CModelRecord CModelRecord::Make(CTempHeap* heap, const char* name, uint32_t count) const {
    uint32_t offset = 0;
    const PackFieldDef* field = Find(name, &offset);
    ASSERTMSG(field && field->referenceType, name);
    ASSERT(m_data);
    const uint32_t code = PACK_DEF_TYPE(field->type);
    // A pointer member has no count to store, so one record is made whatever count says.
    if (code == PACK_FIELD_PTR) {
        const CModelRecord target = New(heap, field->referenceType);
        StorePointer(m_data + offset, target.Data());
        return target;
    }
    if (PackIsPtrArray(code)) {
        // Room for at least one slot is requested even for count 0; SetArray then drops the
        // pointer and stores null.
        auto* slots = static_cast<uint8_t**>(heap->AllocAligned(8 * size_t{count ? count : 1}, 8));
        for (uint32_t i = 0; i < count; ++i)
            slots[i] = New(heap, field->referenceType).Data();
        SetArray(name, count, slots);
        // With count 0 no slot was filled, so slots[0] must not be read.
        return count ? CModelRecord(field->referenceType, slots[0]) : CModelRecord();
    }
    const CModelRecord elements = New(heap, field->referenceType, count);
    SetArray(name, count, elements.Data());
    return elements;
}
