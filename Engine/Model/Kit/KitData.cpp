// Kit data trees: member sizes, the pointer walk over offset blobs, width
// conversion and rebasing.

#include "Engine/Model/Kit/KitData.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/Set.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

// Bounds the recursion over data that may nest at will: a followed reference, an inline record and
// a stored child type each go one level deeper. The root is level 0, so levels 0 to 15 pass and a
// chain of 17 records linked by references is refused.
constexpr unsigned KIT_MAX_TYPE_DEPTH = 16;

// A width of 0 means a single value, so 0 and 1 give the same size.
uint32_t Width(const KitMemberDef& member) { return member.arrayWidth ? member.arrayWidth : 1; }

// Both widths come back as 64 bits, so a bounds test against the blob's size also sees the upper
// half of an 8-byte offset.
uint64_t LoadPointer(const uint8_t* p, unsigned pointerSize) {
    return pointerSize == 8 ? BytesLoadLe64(p) : BytesLoadLe32(p);
}

// The walk over an offset blob. Every (target, type) pair is walked once, so
// a blob of n bytes costs at most n walks per type.
class CKitWalk {
public:
    // The positions array stays the caller's and is appended to in the order of the walk, with
    // repeats.
    CKitWalk(const uint8_t* blob, uint32_t size, unsigned pointerSize, TArray<uint32_t>* positions)
        : m_blob(blob), m_size(size), m_pointerSize(pointerSize), m_positions(positions) {
        // One mark per byte of the blob, 0 until a field claims the byte. Mark does no bounds
        // check, so its callers must have checked the range first.
        m_marks.SetCount(size);
        std::memset(m_marks.Data(), 0, size);
    }
    ~CKitWalk() {
        // Types read from the blob live as long as the walk, because the records of variants are
        // walked with them. The caller gets field positions alone, so none of them is needed
        // afterwards.
        for (KitMemberDef* type : m_storedTypes)
            MEM_FREE(type);
    }
    // A copy would free the stored types a second time.
    CKitWalk(const CKitWalk&) = delete;
    CKitWalk& operator=(const CKitWalk&) = delete;

    // The entry for each followed reference to records. The whole extent is checked here, so
    // Record and Member can read a record's own fields without further tests. An offset outside
    // the blob arrives as size + 1 and fails even with a count of 0.
    bool Records(const KitMemberDef* type, uint64_t pos, uint64_t count, unsigned depth) {
        DATA_CHECK(depth < KIT_MAX_TYPE_DEPTH, false, "kit data: types nest too deep");
        DATA_CHECK(type, false, "kit data: records at %u without a type", static_cast<unsigned>(pos));
        const uint32_t recordSize = KitTypeSize(type, m_pointerSize);
        // The count has its own limit because records of size 0 would pass the extent test in any
        // number and keep the loop below running.
        DATA_CHECK(count <= m_size && pos + count * recordSize <= m_size, false,
                   "kit data: %u records of %u bytes at %u pass the blob's %u bytes", static_cast<unsigned>(count),
                   recordSize, static_cast<unsigned>(pos), m_size);
        // Records start on four bytes in either layout, so that their values read in place.
        DATA_CHECK(!(pos & 3), false, "kit data: records at %u are not aligned", static_cast<unsigned>(pos));
        // Add returns false for a pair already present. This lets data point back at itself:
        // without it, a cycle would be followed until the depth limit refused the blob.
        if (recordSize && !m_seen.Add(pos << 32 | static_cast<uint32_t>(reinterpret_cast<uintptr_t>(type))))
            return true;
        for (uint64_t i = 0; i < count; ++i)
            if (!Record(type, static_cast<uint32_t>(pos + i * recordSize), depth))
                return false;
        return true;
    }

private:
    // Members are packed without padding, so the next field starts right where this one's size
    // ends.
    bool Record(const KitMemberDef* type, uint32_t pos, unsigned depth) {
        for (; type->kind != KIT_MEMBER_END; ++type) {
            if (!Member(*type, pos, depth))
                return false;
            pos += KitMemberSize(*type, m_pointerSize);
        }
        return true;
    }

    // Every byte is either a pointer field's or a value's: rebasing a pointer
    // that overlaid a count, a value or a string would change them under the
    // checks already made.
    bool Mark(uint64_t pos, uint64_t bytes, uint8_t kind) {
        // The kinds are 1 and 2, so kind ^ 3 gives the other one. A byte that is unmarked or
        // already of the same kind passes, which lets two references share a target.
        for (uint64_t i = pos; i < pos + bytes; ++i) {
            DATA_CHECK(m_marks[static_cast<unsigned>(i)] != (kind ^ 3), false,
                       "kit data: a pointer field overlays a value at %u", static_cast<unsigned>(i));
            m_marks[static_cast<unsigned>(i)] = kind;
        }
        return true;
    }

    // Works in two steps: the field's bytes are claimed by kind, then its content is read and
    // followed. Claiming first means that a target leading back onto this field already meets its
    // marks. With 8-byte pointers, a counted array at 16 claims 16 to 19 as a value and 20 to 27
    // as a pointer.
    bool Member(const KitMemberDef& member, uint32_t pos, unsigned depth) {
        const uint32_t size = KitMemberSize(member, m_pointerSize);
        switch (member.kind) {
        // Nothing is claimed for the inline member itself; the members of its records claim their
        // own bytes in the second step.
        case KIT_MEMBER_INLINE:
            break;
        case KIT_MEMBER_REFERENCE:
        case KIT_MEMBER_STRING:
            if (!Mark(pos, size, MARK_POINTER))
                return false;
            break;
        case KIT_MEMBER_REFERENCE_TO_ARRAY:
        case KIT_MEMBER_ARRAY_OF_REFERENCES:
            if (!Mark(pos, 4, MARK_VALUE) || !Mark(pos + 4, m_pointerSize, MARK_POINTER))
                return false;
            break;
        case KIT_MEMBER_VARIANT_REFERENCE:
            if (!Mark(pos, size, MARK_POINTER))
                return false;
            break;
        case KIT_MEMBER_REFERENCE_TO_VARIANT_ARRAY:
            if (!Mark(pos, m_pointerSize, MARK_POINTER) || !Mark(pos + m_pointerSize, 4, MARK_VALUE) ||
                !Mark(pos + m_pointerSize + 4, m_pointerSize, MARK_POINTER))
                return false;
            break;
        default:
            if (!Mark(pos, size, MARK_VALUE))
                return false;
            break;
        }
        switch (member.kind) {
        case KIT_MEMBER_INLINE:
            // Inline records lie inside the extent Records has checked, so they go straight to
            // Record. For a child type of 12 bytes and a width of 3, they start at pos, pos + 12
            // and pos + 24.
            for (uint32_t w = 0; w < Width(member); ++w)
                if (!Record(member.type, pos + w * KitTypeSize(member.type, m_pointerSize), depth + 1))
                    return false;
            return true;
        case KIT_MEMBER_REFERENCE: {
            const uint64_t target = Pointer(pos);
            return !target || Records(member.type, target, 1, depth + 1);
        }
        case KIT_MEMBER_REFERENCE_TO_ARRAY: {
            const uint32_t count = BytesLoadLe32(m_blob + pos);
            const uint64_t target = Pointer(pos + 4);
            // Null is accepted for an empty array alone. A target with a count of 0 still goes
            // through Records, which checks its offset and alignment.
            DATA_CHECK(target || !count, false, "kit data: %u records at null", count);
            return !target || Records(member.type, target, count, depth + 1);
        }
        case KIT_MEMBER_ARRAY_OF_REFERENCES: {
            const uint32_t count = BytesLoadLe32(m_blob + pos);
            const uint64_t target = Pointer(pos + 4);
            DATA_CHECK(target || !count, false, "kit data: %u references at null", count);
            // Has to come before Mark and the element loop, since both index the blob's bytes
            // unchecked. An offset outside the blob, read as size + 1, fails here too.
            DATA_CHECK(target + uint64_t{count} * m_pointerSize <= m_size, false, "kit data: references pass the blob");
            DATA_CHECK(!(target & 3), false, "kit data: references at %u are not aligned", static_cast<unsigned>(target));
            if (!Mark(target, uint64_t{count} * m_pointerSize, MARK_POINTER))
                return false;
            for (uint32_t i = 0; i < count; ++i) {
                // The elements are pointer fields themselves and are recorded like the others;
                // single elements may be null. With 4-byte pointers and the table at 40, element 2
                // is read at 48.
                const uint64_t element = Pointer(static_cast<uint32_t>(target + uint64_t{i} * m_pointerSize));
                if (element && !Records(member.type, element, 1, depth + 1))
                    return false;
            }
            return true;
        }
        case KIT_MEMBER_STRING:
            return String(Pointer(pos));
        case KIT_MEMBER_VARIANT_REFERENCE: {
            const KitMemberDef* type = nullptr;
            // The type has to be read before the target, because it alone tells how large the
            // target's records are and what they hold.
            if (!StoredType(Pointer(pos), depth, &type))
                return false;
            const uint64_t target = Pointer(pos + m_pointerSize);
            DATA_CHECK(type || !target, false, "kit data: a variant at %u without a type", pos);
            return !target || Records(type, target, 1, depth + 1);
        }
        case KIT_MEMBER_REFERENCE_TO_VARIANT_ARRAY: {
            const KitMemberDef* type = nullptr;
            if (!StoredType(Pointer(pos), depth, &type))
                return false;
            const uint32_t count = BytesLoadLe32(m_blob + pos + m_pointerSize);
            const uint64_t target = Pointer(pos + m_pointerSize + 4);
            DATA_CHECK((target && type) || !count, false, "kit data: %u variant records without data or type", count);
            return !target || !count || Records(type, target, count, depth + 1);
        }
        default:
            return true;
        }
    }

    bool String(uint64_t target) {
        if (!target)
            return true;
        // The search stops at the blob's end, so a string without a terminator is refused, as is
        // an offset outside the blob.
        const void* end = target < m_size ? std::memchr(m_blob + target, 0, m_size - target) : nullptr;
        DATA_CHECK(end, false, "kit data: a string at %u runs past the blob", static_cast<unsigned>(target));
        // The terminator is claimed with the text: three letters at 20 claim 20 to 23. No pointer
        // field can then overwrite the closing zero.
        return Mark(target, static_cast<const uint8_t*>(end) - (m_blob + target) + 1, MARK_VALUE);
    }

    // The two variant kinds are left out because their type is named by the data beside the
    // pointer, not by the member.
    static bool HasChildType(uint32_t kind) {
        return kind == KIT_MEMBER_INLINE || kind == KIT_MEMBER_REFERENCE || kind == KIT_MEMBER_REFERENCE_TO_ARRAY ||
               kind == KIT_MEMBER_ARRAY_OF_REFERENCES;
    }

    // The type stored at the offset, read into a native array once (null for
    // offset 0). Its records are data of the blob: their pointer fields are
    // recorded and their names walked as strings.
    bool StoredType(uint64_t offset, unsigned depth, const KitMemberDef** out) {
        *out = nullptr;
        if (!offset)
            return true;
        DATA_CHECK(depth < KIT_MAX_TYPE_DEPTH, false, "kit data: stored types nest too deep");
        if (KitMemberDef* const* known = m_typeAt.Get(offset)) {
            // A type being read may be referred to, never held inline.
            *out = *known;
            return true;
        }
        const uint32_t recordSize = KitStoredMemberSize(m_pointerSize);
        DATA_CHECK(!(offset & 3) && offset < m_size, false, "kit data: a stored type at %u", static_cast<unsigned>(offset));
        uint32_t count = 0;
        // The length of a stored type isn't written anywhere, so its records are counted up to the
        // closing one. The bounds test precedes each read of a kind.
        for (;; ++count) {
            const uint64_t at = offset + uint64_t{count} * recordSize;
            DATA_CHECK(at + recordSize <= m_size, false, "kit data: the type at %u runs past the blob",
                       static_cast<unsigned>(offset));
            if (BytesLoadLe32(m_blob + at) == KIT_MEMBER_END)
                break;
        }
        // Room for the closing record as well, since the loops over a type stop at its
        // KIT_MEMBER_END.
        auto* type = static_cast<KitMemberDef*>(MemAlloc(1, sizeof(KitMemberDef) * (count + 1), 8, false, __FILE__,
                                                         __LINE__, MemCategoryGetModelGranny()));
        for (uint32_t i = 0; i <= count; ++i)
            type[i] = KitMemberDef{};
        // Handed over before the members are read, so that the destructor frees the array when one
        // of them is refused.
        m_storedTypes.Add(type);
        // Entered before the members are read: a type that refers to itself, such as a list node,
        // then finds this array instead of being read again at each level.
        m_typeAt.Add(offset, type);
        // Holds the offsets of types whose members are still being read. Such a type has no known
        // size yet, which is why StoredMember refuses to hold it inline.
        m_reading.Add(offset);
        // Runs up to and including the closing record, which gives the native array its end
        // marker.
        for (uint32_t i = 0; i <= count; ++i)
            if (!StoredMember(static_cast<uint32_t>(offset + uint64_t{i} * recordSize), depth, &type[i]))
                return false;
        m_reading.Remove(offset);
        // Widths come from the data: the type's size is summed wide and must
        // fit the blob, so that no size or position wraps later.
        uint64_t total = 0;
        // KitMemberSize multiplies in 32 bits, so the sizes that depend on a width are worked out
        // again in 64. An int32 member of width 0x40000001 would wrap to 4 bytes; here it counts
        // 4294967300 and is refused.
        for (uint32_t i = 0; i < count; ++i) {
            const KitMemberDef& member = type[i];
            const uint64_t width = member.arrayWidth ? member.arrayWidth : 1;
            uint64_t bytes = KitMemberSize(member, m_pointerSize);
            // The child type is complete at this point and has passed the same test, so its 32-bit
            // size can be relied on.
            if (member.kind == KIT_MEMBER_INLINE)
                bytes = uint64_t{KitTypeSize(member.type, m_pointerSize)} * width;
            else if (member.kind == KIT_MEMBER_INT32 || member.kind == KIT_MEMBER_UINT32 || member.kind == KIT_MEMBER_REAL32)
                bytes = 4 * width;
            else if (member.kind == KIT_MEMBER_UINT8)
                bytes = width;
            DATA_CHECK(bytes <= m_size, false, "kit data: a stored member of %I64u bytes", bytes);
            total += bytes;
        }
        DATA_CHECK(total <= m_size, false, "kit data: a stored type of %I64u bytes", total);
        *out = type;
        return true;
    }

    bool StoredMember(uint32_t pos, unsigned depth, KitMemberDef* member) {
        const uint32_t p = m_pointerSize;
        // The record is kind, name, child type, width and one more pointer. With 4-byte pointers
        // they lie at 0, 4, 8, 12 and 16; with 8-byte pointers at 0, 4, 12, 20 and 24.
        if (!Mark(pos, 4, MARK_VALUE) || !Mark(pos + 4, 2 * p, MARK_POINTER) || !Mark(pos + 4 + 2 * p, 4, MARK_VALUE) ||
            !Mark(pos + 8 + 2 * p, p, MARK_POINTER))
            return false;
        member->kind = BytesLoadLe32(m_blob + pos);
        member->arrayWidth = BytesLoadLe32(m_blob + pos + 4 + 2 * p);
        DATA_CHECK(member->kind < KIT_MEMBER_KINDS, false, "kit data: a stored member of kind %u", member->kind);
        if (!String(Pointer(pos + 4)))
            return false;
        const uint64_t childOffset = Pointer(pos + 4 + p);
        Pointer(pos + 8 + 2 * p);  // the kit's own field: recorded, not followed
        if (!HasChildType(member->kind))
            return true;
        DATA_CHECK(childOffset, false, "kit data: a stored member of kind %u without a type", member->kind);
        // Checked before StoredType, which would return the unfinished type. A type that contains
        // itself has no finite size, and measuring it would recurse without end.
        DATA_CHECK(member->kind != KIT_MEMBER_INLINE || !m_reading.Contains(childOffset), false,
                   "kit data: a stored type holds itself inline");
        const KitMemberDef* child = nullptr;
        if (!StoredType(childOffset, depth + 1, &child))
            return false;
        member->type = child;
        return true;
    }

    // Records the field and returns its offset; the caller has checked that
    // the field lies inside the blob, and a target past the end reads as a
    // failure of the next check.
    uint64_t Pointer(uint32_t pos) {
        // Null fields are recorded too, so the table lists pointer fields whatever they hold. A
        // change of width has to resize those as well.
        m_positions->Add(pos);
        const uint64_t target = LoadPointer(m_blob + pos, m_pointerSize);
        // In a blob of 100 bytes, a stored offset of 100 or 5000 comes back as 101, which is above
        // any valid position and isn't mistaken for null.
        return target < m_size ? target : uint64_t{m_size} + 1;
    }

    const uint8_t* m_blob;
    uint32_t m_size;
    unsigned m_pointerSize;
    TArray<uint32_t>* m_positions;
    static constexpr uint8_t MARK_VALUE = 1;
    static constexpr uint8_t MARK_POINTER = 2;
    // Position in the upper half of the key, type in the lower.
    TSetBasic<uint64_t> m_seen;
    TArray<uint8_t> m_marks;
    TArray<KitMemberDef*> m_storedTypes;
    TDictionary<uint64_t, KitMemberDef*> m_typeAt;
    // Empty whenever no stored type is being read; a failed read leaves entries behind, but it
    // ends the walk.
    TSetBasic<uint64_t> m_reading;
};

}  // namespace

// Gives the packed size of one member in the layout for pointerSize. The width counts for inline
// records and plain values; the pointer kinds take their fixed size whatever their width says.
uint32_t KitMemberSize(const KitMemberDef& member, unsigned pointerSize) {
    switch (member.kind) {
    case KIT_MEMBER_INLINE:
        return KitTypeSize(member.type, pointerSize) * Width(member);
    case KIT_MEMBER_REFERENCE:
    case KIT_MEMBER_STRING:
        return pointerSize;
    case KIT_MEMBER_REFERENCE_TO_ARRAY:
    case KIT_MEMBER_ARRAY_OF_REFERENCES:
        return 4 + pointerSize;
    case KIT_MEMBER_VARIANT_REFERENCE:
        return 2 * pointerSize;
    case KIT_MEMBER_REFERENCE_TO_VARIANT_ARRAY:
        return 2 * pointerSize + 4;
    case KIT_MEMBER_INT32:
    case KIT_MEMBER_UINT32:
    case KIT_MEMBER_REAL32:
        return 4 * Width(member);
    case KIT_MEMBER_UINT8:
        return Width(member);
    // The end marker takes no room.
    default:
        return 0;
    }
}

// The type must not be null and must be closed by KIT_MEMBER_END. An int32, a string and a
// reference to an array take 4 + 4 + 8 = 16 bytes with 4-byte pointers and 4 + 8 + 12 = 24 with
// 8-byte ones.
uint32_t KitTypeSize(const KitMemberDef* type, unsigned pointerSize) {
    uint32_t size = 0;
    for (; type->kind != KIT_MEMBER_END; ++type)
        size += KitMemberSize(*type, pointerSize);
    return size;
}

// Lists the pointer fields reachable from a root of the given type at offset 0, ascending and
// without repeats. When it returns false, the list may hold the fields met before the failure and
// must not be used.
bool KitDataCollectPointers(const KitMemberDef* type, const uint8_t* blob, uint32_t size, unsigned pointerSize,
                            TArray<uint32_t>* positions) {
    positions->Clear();
    DATA_CHECK(blob && size >= KitTypeSize(type, pointerSize), false, "kit data: %u bytes hold no root", size);
    CKitWalk walk(blob, size, pointerSize, positions);
    if (!walk.Records(type, 0, 1, 0))
        return false;
    // The walk follows references, not addresses, and can meet a field twice, for instance when
    // two members share one table of references. KitDataCheckPointerTable demands ascending,
    // distinct positions.
    std::sort(positions->begin(), positions->end());
    uint32_t* last = std::unique(positions->begin(), positions->end());
    positions->SetCount(static_cast<unsigned>(last - positions->begin()));
    return true;
}

// Pointer tables come from files and may start at any byte: their entries
// are copied out, never read through the uint32_t pointer.
static uint32_t KitTablePosition(const uint32_t* positions, uint32_t index) {
    uint32_t position;
    std::memcpy(&position, reinterpret_cast<const uint8_t*>(positions) + 4 * size_t{index}, 4);
    return position;
}

// Checks a table against its blob without knowing the types. The conversion and the rebasing index
// the blob by these positions without further tests, so a table from outside has to pass here
// first. An empty table passes.
bool KitDataCheckPointerTable(const uint8_t* blob, uint32_t size, const uint32_t* positions, uint32_t count,
                              unsigned pointerSize) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t pos = KitTablePosition(positions, i);
        // Keeps fields from overlapping: 8-byte fields at 8 and 12 fail, since 8 + 8 is past 12.
        // The conversion also needs this order, because it copies the gap between one field and
        // the next.
        DATA_CHECK(!i || uint64_t{KitTablePosition(positions, i - 1)} + pointerSize <= pos, false,
                   "kit data: pointer table not ascending by whole fields at %u", i);
        DATA_CHECK(!(pos & 3), false, "kit data: pointer field %u not aligned", pos);
        DATA_CHECK(uint64_t{pos} + pointerSize <= size, false, "kit data: pointer field %u past %u bytes", pos, size);
        // Read after the field's own bounds check. Offset 0 passes as null, and an offset equal to
        // the size is refused.
        DATA_CHECK(LoadPointer(blob + pos, pointerSize) < size, false, "kit data: pointer at %u leaves the blob", pos);
    }
    return true;
}

namespace {

// Lays a native tree (8-byte layout, addresses) out as a 4-byte offset
// blob, with the types of its variant members stored beside it. Pointer
// fields are listed afterwards by the walk over the blob.
class CKitWriter {
public:
    // Works on offsets throughout, because the array may move its storage whenever it grows.
    explicit CKitWriter(TArray<uint8_t>* bytes) : m_bytes(bytes) {}

    // Appends the records and, behind them, whatever they refer to, and returns their offset. The
    // first call on an empty array puts the root at 0, so 0 is free to mean null. Objects already
    // written aren't remembered: one reached twice is laid out twice, and the source must have no
    // cycles.
    uint32_t Place(const KitMemberDef* type, uint32_t count, const uint8_t* source) {
        const uint32_t size4 = KitTypeSize(type, 4);
        const uint32_t size8 = KitTypeSize(type, 8);
        // The whole run is reserved before its first record is written, since the children of
        // record 0 are appended to the same array and would otherwise split the run.
        const uint32_t pos = Reserve(size4 * count, 4);
        for (uint32_t i = 0; i < count; ++i)
            Record(type, source + size8 * i, pos + size4 * i);
        return pos;
    }

private:
    uint32_t Reserve(uint32_t bytes, uint32_t align) {
        // Align must be a power of two. At 13 bytes with align 4, the new range starts at 16.
        const uint32_t pos = (m_bytes->Count() + align - 1) & ~(align - 1);
        const uint32_t old = m_bytes->Count();
        m_bytes->SetCount(pos + bytes);
        // Clears the padding as well as the new range, so the output doesn't depend on old memory.
        // Members that return early rely on it: their fields are already null and zero.
        std::memset(m_bytes->Data() + old, 0, pos + bytes - old);
        return pos;
    }

    void Store(uint32_t pos, uint32_t value) { BytesStoreLe32(m_bytes->Data() + pos, value); }

    static const uint8_t* LoadAddress(const uint8_t* p) {
        const uint8_t* address;
        // Addresses follow 4-byte counts in the packed layout and may not lie on 8 bytes, so they
        // are copied out.
        std::memcpy(&address, p, sizeof address);
        return address;
    }

    uint32_t Text(const char* text) {
        if (!text)
            return 0;
        const uint32_t length = static_cast<uint32_t>(std::strlen(text)) + 1;
        const uint32_t at = Reserve(length, 1);
        std::memcpy(m_bytes->Data() + at, text, length);
        return at;
    }

    // A type as the blob stores it: one 20-byte record per member and the
    // closing record.
    uint32_t Type(const KitMemberDef* type) {
        if (!type)
            return 0;
        uint32_t members = 0;
        while (type[members].kind != KIT_MEMBER_END)
            ++members;
        const uint32_t stored = KitStoredMemberSize(4);
        // The closing record stays as Reserve cleared it, which ends the table as long as
        // KIT_MEMBER_END is 0. The last pointer of each record stays null too.
        const uint32_t table = Reserve(stored * (members + 1), 4);
        for (uint32_t i = 0; i < members; ++i) {
            const uint32_t at = table + stored * i;
            Store(at, type[i].kind);
            const uint32_t name = Text(type[i].name);
            Store(at + 4, name);
            // Child types are written depth first behind this table, and each call writes a new
            // copy. The table's position stays valid as an offset however far the array grows.
            const uint32_t child = Type(type[i].type);
            Store(at + 8, child);
            Store(at + 12, type[i].arrayWidth);
        }
        return table;
    }

    void Record(const KitMemberDef* type, const uint8_t* source, uint32_t pos) {
        // The source advances by 8-byte sizes and the output by 4-byte sizes, so the two drift
        // apart by 4 bytes for each pointer passed.
        for (; type->kind != KIT_MEMBER_END; ++type) {
            Member(*type, source, pos);
            source += KitMemberSize(*type, 8);
            pos += KitMemberSize(*type, 4);
        }
    }

    void Member(const KitMemberDef& member, const uint8_t* source, uint32_t pos) {
        switch (member.kind) {
        case KIT_MEMBER_INLINE:
            for (uint32_t w = 0; w < (member.arrayWidth ? member.arrayWidth : 1); ++w)
                Record(member.type, source + w * KitTypeSize(member.type, 8), pos + w * KitTypeSize(member.type, 4));
            return;
        case KIT_MEMBER_REFERENCE: {
            const uint8_t* target = LoadAddress(source);
            const uint32_t at = target ? Place(member.type, 1, target) : 0;
            Store(pos, at);
            return;
        }
        case KIT_MEMBER_REFERENCE_TO_ARRAY: {
            const uint32_t count = BytesLoadLe32(source);
            const uint8_t* target = LoadAddress(source + 4);
            const uint32_t at = count && target ? Place(member.type, count, target) : 0;
            // A count without data is written as 0, because the walk refuses a count at null.
            Store(pos, at ? count : 0);
            Store(pos + 4, at);
            return;
        }
        case KIT_MEMBER_ARRAY_OF_REFERENCES: {
            const uint32_t count = BytesLoadLe32(source);
            const uint8_t* target = LoadAddress(source + 4);
            if (!count || !target)
                return;
            // The table of references is reserved before its elements so that it stays in one
            // piece. Null elements keep their place as 0, and the count is unchanged.
            const uint32_t table = Reserve(4 * count, 4);
            Store(pos, count);
            Store(pos + 4, table);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* element = LoadAddress(target + 8 * i);
                const uint32_t at = element ? Place(member.type, 1, element) : 0;
                Store(table + 4 * i, at);
            }
            return;
        }
        case KIT_MEMBER_STRING: {
            const uint32_t at = Text(reinterpret_cast<const char*>(LoadAddress(source)));
            Store(pos, at);
            return;
        }
        case KIT_MEMBER_VARIANT_REFERENCE: {
            const auto* type = reinterpret_cast<const KitMemberDef*>(LoadAddress(source));
            const uint8_t* object = LoadAddress(source + 8);
            // Without a type the size of the object is unknown, so the variant is written as null,
            // type and data both.
            if (!type)
                return;
            const uint32_t storedType = Type(type);
            Store(pos, storedType);
            const uint32_t at = object ? Place(type, 1, object) : 0;
            Store(pos + 4, at);
            return;
        }
        case KIT_MEMBER_REFERENCE_TO_VARIANT_ARRAY: {
            const auto* type = reinterpret_cast<const KitMemberDef*>(LoadAddress(source));
            // The source holds the type at 0, the count at 8 and the data at 12; the output holds
            // them at 0, 4 and 8.
            const uint32_t count = BytesLoadLe32(source + 8);
            const uint8_t* target = LoadAddress(source + 12);
            if (!type)
                return;
            const uint32_t storedType = Type(type);
            Store(pos, storedType);
            const uint32_t at = count && target ? Place(type, count, target) : 0;
            Store(pos + 4, at ? count : 0);
            Store(pos + 8, at);
            return;
        }
        default:
            // Plain values have the same size in both layouts and are copied as they are.
            std::memcpy(m_bytes->Data() + pos, source, KitMemberSize(member, 4));
            return;
        }
    }

    TArray<uint8_t>* m_bytes;
};

}  // namespace

// Writes the 4-byte form first, lets the walk find its pointer fields and then widens it if 8
// bytes are asked for. That leaves one writer for both layouts and puts the output through the
// same checks as loaded data.
void KitDataWrite(const KitMemberDef* type, const void* tree, unsigned pointerSize, TArray<uint8_t>* bytes,
                  TArray<uint32_t>* pointers) {
    ASSERT(pointerSize == 4 || pointerSize == 8);
    TArray<uint8_t> narrow;
    CKitWriter(&narrow).Place(type, 1, static_cast<const uint8_t*>(tree));
    TArray<uint32_t> narrowPointers;
    const bool walked = KitDataCollectPointers(type, narrow.Data(), narrow.Count(), 4, &narrowPointers);
    ASSERT(walked);
    // Without pointer fields both layouts are the same bytes. The case has to be taken here,
    // because the conversion returns false for an empty table.
    if (pointerSize == 4 || !narrowPointers.Count()) {
        *bytes = std::move(narrow);
        *pointers = std::move(narrowPointers);
        return;
    }
    const KitConvertRequest request = {narrow.Data(), narrow.Count(), narrowPointers.Data(), narrowPointers.Count(),
                                       4, 8, bytes, pointers};
    const bool converted = KitDataConvertPointerWidth(request);
    ASSERT(converted);
}

// Copies the blob with its pointer fields in the other width and moves each offset to where its
// target lands. The output arrays are cleared first, so they must not be the source; they are
// empty when it returns false.
bool KitDataConvertPointerWidth(const KitConvertRequest& request) {
    const unsigned from = request.fromByteSize;
    const unsigned to = request.toByteSize;
    ASSERT((from == 4 && to == 8) || (from == 8 && to == 4));
    request.out->Clear();
    request.outPositions->Clear();
    if (!request.positionCount)
        return false;
    if (!KitDataCheckPointerTable(request.data, request.size, request.positions, request.positionCount, from))
        return false;
    const uint32_t count = request.positionCount;
    // Where an old offset lands: every field wholly before it changes width.
    auto moved = [&](uint64_t offset) {
        const uint32_t* end = request.positions + count;
        // Counts the fields that end at or before the offset. Going from 4 to 8 bytes with fields
        // at 0 and 8, offset 4 has one before it and becomes 8, and offset 12 has two and becomes
        // 20.
        const uint32_t before = static_cast<uint32_t>(
            std::upper_bound(request.positions, end, static_cast<uint32_t>(offset),
                             [&](uint32_t value, uint32_t pos) { return value < pos + from; }) -
            request.positions);
        return to > from ? offset + uint64_t{before} * 4 : offset - uint64_t{before} * 4;
    };
    const uint64_t newSize = to > from ? request.size + uint64_t{count} * 4 : request.size - uint64_t{count} * 4;
    request.out->SetCount(static_cast<unsigned>(newSize));
    uint8_t* out = request.out->Data();
    uint32_t read = 0;
    uint64_t write = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t pos = KitTablePosition(request.positions, i);
        // Copies the plain bytes between the last field and this one. The table check ensures that
        // pos isn't below read.
        std::memcpy(out + write, request.data + read, pos - read);
        write += pos - read;
        const uint64_t target = LoadPointer(request.data + pos, from);
        const uint64_t value = target ? moved(target) : 0;
        // The position in the new blob, taken before the field is written, so the new table comes
        // out ascending as well.
        request.outPositions->Add(static_cast<uint32_t>(write));
        if (to == 8)
            BytesStoreLe64(out + write, value);
        else
            BytesStoreLe32(out + write, static_cast<uint32_t>(value));
        write += to;
        read = pos + from;
    }
    // What follows the last field.
    std::memcpy(out + write, request.data + read, request.size - read);
    return true;
}

// Turns the offsets of an 8-byte blob into addresses in place. It checks nothing, so the table
// must have passed KitDataCheckPointerTable. It may run once per blob, since a second run would
// add the base again, and the blob must not move afterwards.
void KitDataRebase(uint8_t* blob, const uint32_t* positions, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t pos = KitTablePosition(positions, i);
        const uint64_t offset = BytesLoadLe64(blob + pos);
        // Null stays null instead of becoming the address of the root.
        const uint64_t address = offset ? reinterpret_cast<uintptr_t>(blob) + offset : 0;
        // Fields are aligned to 4 bytes, not to 8, so the address is copied in.
        std::memcpy(blob + pos, &address, 8);
    }
}

// Rebases a list of separately stored blobs, each with its own pointer table. Offsets in the
// header and the entries count from the start of the list, those inside a record from the start of
// that record.
bool KitDataRebaseList(uint8_t* list, uint32_t size) {
    KitRecordListHeader header;
    DATA_CHECK(list && size >= sizeof(header), false, "kit data: record list of %u bytes has no header", size);
    std::memcpy(&header, list, sizeof(header));
    // The start is compared first, so that size - entries can't wrap below zero; the record checks
    // further down are built the same way.
    DATA_CHECK(header.entries <= size && uint64_t{header.count} * sizeof(KitRecordEntry) <= size - header.entries,
               false, "kit data: %u record entries leave the list", header.count);
    DATA_CHECK(header.records <= size, false, "kit data: records start past the list");
    const auto entryAt = [&](uint32_t i) {
        KitRecordEntry entry;
        std::memcpy(&entry, list + header.entries + uint64_t{i} * sizeof(entry), sizeof(entry));
        return entry;
    };
    // All entries are checked before the first write, so a refused list is left unchanged.
    for (uint32_t i = 0; i < header.count; ++i) {
        const KitRecordEntry entry = entryAt(i);
        DATA_CHECK(entry.data <= size && entry.size <= size - entry.data, false,
                   "kit data: record %u leaves the list", i);
        DATA_CHECK(entry.table <= size && uint64_t{entry.tableCount} * 4 <= size - entry.table && !(entry.table & 3),
                   false, "kit data: pointer table of record %u leaves the list", i);
        DATA_CHECK(KitDataCheckPointerTable(list + entry.data, entry.size,
                                            reinterpret_cast<const uint32_t*>(list + entry.table), entry.tableCount, 8),
                   false, "kit data: record %u does not match its pointer table", i);
    }
    for (uint32_t i = 0; i < header.count; ++i) {
        const KitRecordEntry entry = entryAt(i);
        KitDataRebase(list + entry.data, reinterpret_cast<const uint32_t*>(list + entry.table), entry.tableCount);
    }
    // Comes last because entryAt reads header.entries as an offset. The entries' own data and
    // table fields remain offsets into the list.
    header.entries = reinterpret_cast<uintptr_t>(list) + header.entries;
    header.records = reinterpret_cast<uintptr_t>(list) + header.records;
    std::memcpy(list, &header, sizeof(header));
    return true;
}
