// The chunk writer: turns a struct graph with raw pointers into the chunk
// layout, converting it from its source schema to a destination schema
// field by field (fields match by name, code and the presence of a child
// schema). Every object is written once, however many pointers name it;
// pointers to objects not yet written hold MARK_OFFSET until their target is
// placed. The output is the 64-bit layout; WriteToBuffer narrows it.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Path.h"
#include "Services/File3/File.h"
#include "Services/Packfile/PfInt.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

// Source structs are read, and destination fields laid out, with pointers of this width. Schema
// field sizes are summed with it too, without padding, so a pointer after a 4-byte count starts at
// offset 4.
constexpr unsigned P = PACK_NATIVE_POINTER;
// Counts the terminator as well, so a path keeps at most 259 units.
constexpr unsigned WRITER_PATH_CHARS = 260;
// The least a writer's output grows to at once.
constexpr uint32_t WRITER_MIN_BYTES = 256;

// The byte unit in which a big-endian writer swaps a primitive.
constexpr uint8_t SWAP_UNIT[PACK_FIELD_TYPES] = {
    0, 0, 0, 0, 0, 1, 1, 8, 8, 8, 4, 0, 4, 4, 4, 4, 0, 8, 0, 0, 0, 2, 1, 1, 4, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Copied rather than dereferenced, since a pointer field can start at an address that is not a
// multiple of its size.
const uint8_t* LoadPointer(const uint8_t* at) {
    const uint8_t* p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

// Any width other than 1 or 2 reads four bytes, so the caller has to rule out a width of 0 first,
// as WriteField does.
uint32_t LoadCount(const uint8_t* at, uint32_t width) {
    switch (width) {
    case 1:
        return at[0];
    case 2:
        return BytesLoadLe16(at);
    default:
        return BytesLoadLe32(at);
    }
}

// Whether a struct holds only bytes that copy as they are (no pointers).
bool IsPlain(const PackFieldDef* schema) {
    // Recurses into structs held in place, so one pointer at any depth makes the whole struct not
    // plain. A nested field without a child schema counts as not plain too.
    for (; PACK_DEF_TYPE(schema->type) != PACK_FIELD_END; ++schema) {
        const uint32_t code = PACK_DEF_TYPE(schema->type);
        if (code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code])
            continue;
        if ((code == PACK_FIELD_FIXED_ARRAY || code == PACK_FIELD_INLINE || code == PACK_FIELD_CUSTOM) &&
            schema->referenceType && IsPlain(schema->referenceType))
            continue;
        return false;
    }
    return true;
}

// Units of a UTF-16 string with its terminator, read where it may be unaligned.
uint32_t WideUnits(const uint8_t* s) {
    // Both bytes of a unit must be zero to end the string; testing single bytes would stop inside
    // a unit such as 0x0100. The text "ab" gives 3.
    uint32_t n = 0;
    while (s[2 * n] || s[2 * n + 1])
        ++n;
    return n + 1;
}

// One entry per destination field, in schema order. A run is recorded on its first field; the
// other fields of the run keep run = 0 and are stepped over by WriteStructs.
struct FieldMatch {
    int32_t srcIndex;  // -1: no match, written as zeros
    uint32_t srcOffset;
    uint32_t dstSize;
    // Fields from this one on whose bytes copy as they are from one stretch
    // of the source (little-endian writers only): copied at once.
    uint32_t run = 0;
    uint32_t runBytes = 0;
};
// How one destination struct takes its fields from one source struct.
struct StructMap {
    const PackFieldDef* src;
    uint32_t srcSize;
    uint32_t dstSize;
    bool copy;  // the same plain struct: its bytes copy as they are
    int32_t next;  // the next map of the same destination, or -1
    TArray<FieldMatch> fields;
};

}  // namespace

// Owns the maps, and finds one by its destination schema and then along the next chain by its
// source schema. A set passed in through the options outlives a single writer. Keys are schema
// addresses, so the schemas must stay alive and unchanged as long as the set does. The copy flag
// and the runs are decided for one byte order, so writers that share a set must agree on it.
class CPfStructMaps {
public:
    ~CPfStructMaps() {
        for (StructMap* map : maps)
            MemDelete(map);
    }
    TDictionary<const PackFieldDef*, int32_t, THashKeyFast<const PackFieldDef*>> index;  // destination -> its newest map
    TArray<StructMap*> maps;
};

CPfStructMaps* PfStructMapsCreate() { return MemNew<CPfStructMaps>(PfCategory(MEM_CATEGORY_INVALID)); }
void PfStructMapsDestroy(CPfStructMaps* maps) { MemDelete(maps); }

namespace {

// Works through a queue instead of recursing along pointers. WriteField lays down a field and
// queues what it points to, RunWork later places that target, and BeginObject fills in the fields
// that waited for it. Long pointer chains therefore do not deepen the call stack; only structs
// held in place recurse.
class CPfWriter {
public:
    // The options are kept by reference and must outlive the writer. Whatever the output array
    // held before is dropped.
    CPfWriter(const PfWriteOptions& options, TArray<uint8_t>* out)
        : m_options(options), m_out(out), m_bigEndian(PackPlatformIsBigEndian(options.platform)),
          m_heap(1, PfCategory(MEM_CATEGORY_INVALID)) {
        m_out->Clear();
        if (const uint32_t hint = options.pointerHint) {
            // Each pointer field names at most one new object.
            m_emitted.Reserve(hint + 1);
            m_pointers.SetAlloc(hint);
            m_pendingFields.SetAlloc(hint);
            m_work.SetAlloc(hint);
        }
    }
    // Each field that was given MARK_OFFSET must have been filled in by now. A count left over
    // means that a pointer was written whose target was not placed.
    ~CPfWriter() {
        ASSERTMSG(!m_pendingCount, "!m_pointerOffsets.Head()");
    }
    CPfWriter(const CPfWriter&) = delete;
    CPfWriter& operator=(const CPfWriter&) = delete;

    void Run(const PackFieldDef* srcSchema, const uint8_t* src, const PackFieldDef* dstSchema,
             uint32_t* descriptorOffset);
    bool Aliased() const { return m_aliased; }

private:
    struct WorkItem {
        uint32_t count;  // elements, or the reference index
        const uint8_t* src;
        const PackFieldDef* srcField;
        const PackFieldDef* dstField;
    };
    struct Pending {
        uint32_t position;
        int32_t next;
    };

    // The bytes written so far; m_out holds more, all of them zeros, so that
    // most fields are placed without growing it.
    uint32_t Size() const { return m_size; }
    // The returned address is good only until the next call that grows the output, which may move
    // the bytes. The test subtracts instead of adding so that it cannot wrap, which relies on
    // m_size never exceeding the array's count.
    uint8_t* Grow(uint32_t bytes) {
        const uint32_t at = m_size;
        if (bytes > m_out->Count() - at)
            Reserve(bytes);
        m_size = at + bytes;
        return m_out->Data() + at;
    }
    // Doubling keeps the number of regrowths low, and capacity the array already has is taken at
    // once. With 250 bytes written, a count and capacity of 256 and 20 more wanted, the needed 270
    // loses to the doubled 512. The cap keeps every position within a signed 32-bit offset. Null
    // pointers and padding are not stored explicitly, so SetCount has to supply zeroed bytes.
    void Reserve(uint32_t bytes) {
        const uint64_t needed = uint64_t{m_size} + bytes;
        ASSERT(needed <= 0x7FFFFFFF);
        const uint64_t doubled = 2 * uint64_t{m_out->Count()};
        const uint64_t held = std::max<uint64_t>(m_out->Alloc(), WRITER_MIN_BYTES);
        m_out->SetCount(static_cast<unsigned>(std::min<uint64_t>(std::max({needed, doubled, held}), 0x7FFFFFFF)));
    }
    void Zeros(uint32_t bytes) { Grow(bytes); }  // what lies past Size() is zero already
    // The outer modulo turns a full step into none: with an alignment of 16, size 20 gains 12
    // bytes, while size 32 gives 16 % 16 = 0.
    void Align() { Zeros((PACK_ALIGN - Size() % PACK_ALIGN) % PACK_ALIGN); }
    // Cuts m_out to what was written.
    void Finish() { m_out->SetCount(m_size); }
    void Put32(uint32_t v) { PfStore32(Grow(4), v, m_bigEndian); }
    void PutCount(uint32_t v, uint32_t width) {
        uint8_t* at = Grow(width);
        if (width == 1)
            *at = static_cast<uint8_t>(v);
        else if (width == 2)
            PfStore16(at, static_cast<uint16_t>(v), m_bigEndian);
        else
            PfStore32(at, v, m_bigEndian);
    }
    // Reverses the bytes within each unit but keeps the order of the units: 8 bytes with a unit of
    // 4 come out as source bytes 3 2 1 0 7 6 5 4. A code with a size must have a nonzero entry in
    // SWAP_UNIT, because the outer loop advances by it.
    void PutPrimitive(uint32_t code, const uint8_t* src) {
        const uint32_t size = PACK_TYPE_SIZE[code];
        uint8_t* at = Grow(size);
        if (!m_bigEndian || SWAP_UNIT[code] == 1) {
            std::memcpy(at, src, size);
            return;
        }
        const uint32_t unit = SWAP_UNIT[code];
        for (uint32_t i = 0; i < size; i += unit)
            for (uint32_t b = 0; b < unit; ++b)
                at[i + b] = src[i + unit - 1 - b];
    }

    const StructMap& MapOf(const PackFieldDef* dst, const PackFieldDef* src);
    void MarkRuns(const PackFieldDef* dst, const PackFieldDef* src, StructMap* map);
    void WritePointer(const void* target);
    // What a source address is written as: references to one address share
    // the object written first, so they must all want that object.
    // OBJ_WAITING: not written yet; fields that point there wait for it.
    enum ObjectClass : uint8_t {
        OBJ_STRUCTS,
        OBJ_POINTERS,
        OBJ_NARROW,
        OBJ_WIDE,
        OBJ_LAYOUT,
        OBJ_BYTES,
        OBJ_SCHEMA,
        OBJ_WAITING
    };
    struct Emitted {
        uint32_t offset;     // OBJ_WAITING: 1 + the first waiting field (m_pendingFields)
        uint32_t count;      // structs, pointers or bytes written there
        const void* schema;  // the destination struct of OBJ_STRUCTS and OBJ_POINTERS
        ObjectClass kind;
    };
    bool BeginObject(const void* address, bool align, ObjectClass kind, const void* schema = nullptr,
                     uint32_t count = 1);
    void WriteStruct(const PackFieldDef* dst, const PackFieldDef* src, const uint8_t* data);
    void WriteStructs(const PackFieldDef* dst, const PackFieldDef* src, const uint8_t* data, uint32_t count);
    void WriteField(const PackFieldDef& dst, const PackFieldDef& src, const uint8_t* data);
    // A field without a source: zeros, its pointer fields written (and listed) as null.
    void WriteEmpty(const PackFieldDef& dst);
    void WriteEmptyStruct(const PackFieldDef* dst);
    void WriteFileName(const PackFieldDef& dst, const uint8_t* data);
    void RunWork(const WorkItem& item);
    void WriteStringArea();
    void WriteDescriptor(uint32_t* descriptorOffset);
    void WriteSchema(const PackFieldDef* schema);
    void WriteEmbeddedSchema(const PackFieldDef* root);

    const PfWriteOptions& m_options;
    TArray<uint8_t>* m_out;
    uint32_t m_size = 0;
    const bool m_bigEndian;
    // Turned off before the embedded schema is written, so the descriptor lists the pointer fields
    // of the data and not those of the schema.
    bool m_recordPointers = true;
    CTempHeap m_heap;
    // Keyed by address with the fast mix: every object and name written, and
    // every pointer field, looks itself up here once.
    TDictionary<const void*, Emitted, THashKeyFast<const void*>> m_emitted;  // source address -> what was written
    // Set when two references to one source address want different objects
    // (damaged data aliasing objects of different kinds): the output would
    // point them at one object, so it must not be read.
    bool m_aliased = false;
    // Nodes of linked lists, one list per target still to be placed, joined by index so that
    // growth of the array does not break them. Nodes stay here after their field is filled in;
    // m_pendingCount tells how many are still open.
    TArray<Pending> m_pendingFields;
    unsigned m_pendingCount = 0;
    TArray<uint32_t> m_pointers;
    // A queue read from the front by Run while RunWork adds to its end. Items hold addresses of
    // schema records, which must stay put until the run is over.
    TArray<WorkItem> m_work;
    CPfStructMaps m_ownMaps;
    // Reads m_options and takes the address of m_ownMaps, so it has to be declared after both.
    CPfStructMaps* const m_structMaps = m_options.maps ? m_options.maps : &m_ownMaps;
    // Distinct texts in the order first met, copied into m_heap. The address of a copy is its key
    // in m_emitted, so the copies must live as long as the writer.
    TArray<const char16_t*> m_fileNames;
    TArray<const char16_t*> m_fileRefs;
};

// Finds or builds the map for a pair of schemas. The result is a separate allocation, so the
// reference a caller holds stays good when nested structs add more maps and the array of pointers
// moves.
const StructMap& CPfWriter::MapOf(const PackFieldDef* dst, const PackFieldDef* src) {
    bool known = false;
    auto& index = m_structMaps->index;
    auto& maps = m_structMaps->maps;
    const unsigned slot = index.FindOrAdd(dst, &known);
    if (known) {
        for (int32_t i = index.At(slot).value; i >= 0; i = maps[i]->next)
            if (maps[i]->src == src)
                return *maps[i];
    }
    auto* map = MemNew<StructMap>(PfCategory(MEM_CATEGORY_INVALID));
    map->src = src;
    map->srcSize = PackStructSize(src, P);
    map->dstSize = PackStructSize(dst, P);
    map->copy = dst == src && !m_bigEndian && IsPlain(dst);
    // With one schema on both sides the fields pair up by position. A search by name would send
    // two fields of the same code and name to the first of them.
    const bool sameSchema = dst == src;
    // Each source field's offset, summed once: the search below looks at
    // every source field for every destination field.
    TArray<uint32_t> offsets;
    uint32_t srcFields = 0;
    for (const PackFieldDef* s = src; PACK_DEF_TYPE(s->type) != PACK_FIELD_END; ++s)
        ++srcFields;
    offsets.SetCount(srcFields);
    for (uint32_t i = 0, offset = 0; i < srcFields; ++i) {
        offsets[i] = offset;
        offset += PackFieldSize(src[i], P);
    }
    uint32_t dstFields = 0;
    for (const PackFieldDef* d = dst; PACK_DEF_TYPE(d->type) != PACK_FIELD_END; ++d)
        ++dstFields;
    map->fields.SetAlloc(dstFields);
    for (const PackFieldDef* d = dst; PACK_DEF_TYPE(d->type) != PACK_FIELD_END; ++d) {
        FieldMatch match{-1, 0, PackFieldSize(*d, P), 0, 0};
        if (sameSchema) {
            const auto index = static_cast<uint32_t>(d - dst);
            match.srcIndex = static_cast<int32_t>(index);
            match.srcOffset = offsets[index];
        } else {
            const uint32_t code = PACK_DEF_TYPE(d->type);
            const bool child = d->referenceType != nullptr || d->alternatives != nullptr;
            const char* name = d->name ? d->name : "";
            // The first source field that fits wins. A missing name compares as an empty one, so
            // unnamed fields can match each other.
            for (uint32_t index = 0; index < srcFields; ++index) {
                const PackFieldDef* s = src + index;
                if (PACK_DEF_TYPE(s->type) == code &&
                    (s->referenceType != nullptr || s->alternatives != nullptr) == child &&
                    StrCmp(s->name ? s->name : "", name) == 0) {
                    match.srcIndex = static_cast<int32_t>(index);
                    match.srcOffset = offsets[index];
                    break;
                }
            }
        }
        map->fields.Add(match);
    }
    // A big-endian writer has to swap each primitive by its own unit, so it takes no stretches in
    // one copy.
    if (!m_bigEndian)
        MarkRuns(dst, src, map);
    // Puts the new map at the head of its destination's chain. If the first map for a destination
    // has index 0 and a second gets index 7, the second has next = 0 and a lookup walks 7, 0, -1.
    map->next = known ? index.At(slot).value : -1;
    index.At(index.Find(dst)).value = static_cast<int32_t>(maps.Count());
    maps.Add(map);
    return *map;
}

// Joins neighbouring destination fields whose source bytes also follow one another. Fields of 4, 4
// and 2 bytes at source offsets 0, 4 and 8 become run = 3 and runBytes = 10. If the third were at
// source offset 12, the run would end at two fields and 8 bytes.
void CPfWriter::MarkRuns(const PackFieldDef* dst, const PackFieldDef* src, StructMap* map) {
    const unsigned count = map->fields.Count();
    // Whether field i's bytes are the source field's bytes.
    auto copies = [&](unsigned i) {
        const FieldMatch& match = map->fields[i];
        if (match.srcIndex < 0)
            return false;
        const PackFieldDef& d = dst[i];
        const PackFieldDef& s = src[match.srcIndex];
        const uint32_t code = PACK_DEF_TYPE(d.type);
        if (code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code])
            return true;
        // Nested structs must share the very same child schema, and fixed arrays the same element
        // count; otherwise the field needs converting or filling up and goes through WriteField.
        return (code == PACK_FIELD_INLINE || (code == PACK_FIELD_FIXED_ARRAY && d.arrayCount == s.arrayCount)) &&
               d.referenceType == s.referenceType && IsPlain(d.referenceType);
    };
    for (unsigned i = 0; i < count;) {
        if (!copies(i)) {
            ++i;
            continue;
        }
        unsigned j = i + 1;
        uint32_t bytes = map->fields[i].dstSize;
        while (j < count && copies(j) && map->fields[j].srcOffset == map->fields[i].srcOffset + bytes) {
            bytes += map->fields[j].dstSize;
            ++j;
        }
        // A single field gains nothing from a run, so it is left to WriteField.
        if (j - i > 1) {
            map->fields[i].run = j - i;
            map->fields[i].runBytes = bytes;
        }
        i = j;
    }
}

// Writes a pointer field as the distance from the field itself to its target: a field at 40 with
// its target at 100 holds 60, and a target before the field gives a negative value. This places
// the field only; unless the target is null or already written, the caller must see to it that
// BeginObject is later called for that address.
void CPfWriter::WritePointer(const void* target) {
    const uint32_t position = Size();
    uint8_t* field = Grow(P);
    // Null fields are listed too, so the descriptor covers pointer fields whatever they hold.
    if (m_recordPointers)
        m_pointers.Add(position);
    if (!target)
        return;  // the field's bytes are zeros
    bool known = false;
    Emitted& entry = m_emitted.At(m_emitted.FindOrAdd(target, &known)).value;
    if (known && entry.kind != OBJ_WAITING) {
        PfStoreOffset(field, static_cast<int32_t>(entry.offset - position), P, m_bigEndian);
        return;
    }
    PfStoreOffset(field, static_cast<int32_t>(MARK_OFFSET), P, m_bigEndian);
    // Puts this field at the head of the target's waiting list. The entry stores index + 1: the
    // first waiting field at index 0 stores 1 with next = -1, and a later one at index 5 stores 6
    // with next = 0.
    const int32_t head = known ? static_cast<int32_t>(entry.offset) - 1 : -1;
    entry.kind = OBJ_WAITING;
    entry.offset = m_pendingFields.Count() + 1;
    m_pendingFields.Add(Pending{position, head});
    ++m_pendingCount;
}

// Claims an address as an object that starts at the current end of the output. On true the caller
// must write the object's bytes right away, since the offset is already fixed; on false the object
// is there already and nothing may be written. Fields waiting for the address are filled in here,
// before the object's own bytes exist.
bool CPfWriter::BeginObject(const void* address, bool align, ObjectClass kind, const void* schema, uint32_t count) {
    bool known = false;
    const unsigned slot = m_emitted.FindOrAdd(address, &known);
    int32_t waiting = -1;
    if (known && m_emitted.At(slot).value.kind == OBJ_WAITING) {
        // The list head has to be taken out before the entry is overwritten below, because the
        // same member then holds the object's offset.
        waiting = static_cast<int32_t>(m_emitted.At(slot).value.offset) - 1;
    } else if (known) {
        // A shorter run of the same structs reads a prefix of what was written.
        const Emitted& first = m_emitted.At(slot).value;
        // If 10 structs were written for an address, a later reference to 4 of them is fine, but
        // one to 12 or to another schema is not. Schema objects skip the test, as a record's name
        // or child may be reached in several ways.
        if (kind != OBJ_SCHEMA && (first.kind != kind || first.schema != schema || first.count < count))
            m_aliased = true;
        return false;
    }
    // Padding comes before the offset is taken, or the waiting fields would point at the padding.
    if (align)
        Align();
    const uint32_t offset = Size();
    m_emitted.At(slot).value = Emitted{offset, count, schema, kind};
    for (int32_t i = waiting; i >= 0; i = m_pendingFields[i].next) {
        uint8_t* field = m_out->Data() + m_pendingFields[i].position;
        // Catches a position that no longer names a waiting pointer field, for instance because
        // other bytes were written over it.
        ASSERTMSG(PfLoad32(field, m_bigEndian) == MARK_OFFSET, "value == MARK_OFFSET");
        PfStoreOffset(field, static_cast<int32_t>(offset - m_pendingFields[i].position), P, m_bigEndian);
        --m_pendingCount;
    }
    return true;
}

void CPfWriter::WriteStruct(const PackFieldDef* dst, const PackFieldDef* src, const uint8_t* data) {
    WriteStructs(dst, src, data, 1);
}

// Writes an array of structs without gaps. Destination fields have no stored offsets: each lands
// where the one before it ended, while source fields are found through srcOffset and may be in
// another order.
void CPfWriter::WriteStructs(const PackFieldDef* dst, const PackFieldDef* src, const uint8_t* data,
                             uint32_t count) {
    const StructMap& map = MapOf(dst, src);
    if (map.copy) {
        const uint64_t bytes = uint64_t{map.dstSize} * count;
        ASSERT(bytes <= 0x7FFFFFFF);
        // An empty array may come with a null address, which must not reach memcpy.
        if (bytes)
            std::memcpy(Grow(static_cast<uint32_t>(bytes)), data, bytes);
        return;
    }
    for (uint32_t element = 0; element < count; ++element, data += map.srcSize) {
        unsigned i = 0;
        for (const PackFieldDef* d = dst; PACK_DEF_TYPE(d->type) != PACK_FIELD_END; ++d, ++i) {
            const FieldMatch& match = map.fields[i];
            if (match.run) {
                std::memcpy(Grow(match.runBytes), data + match.srcOffset, match.runBytes);
                // Steps over all but one field of the run, and the loop's own increment takes the
                // last: a run of 3 adds 2 here and 1 there. The field and map index must move
                // together.
                d += match.run - 1;
                i += match.run - 1;
                continue;
            }
            if (match.srcIndex < 0)
                WriteEmpty(*d);
            else
                WriteField(*d, src[match.srcIndex], data + match.srcOffset);
        }
    }
}

// Writes one field in place and queues whatever it points to. Each branch has to add exactly the
// field's size to the output, because any difference would shift the fields after it.
void CPfWriter::WriteField(const PackFieldDef& dst, const PackFieldDef& src, const uint8_t* data) {
    const uint32_t code = PACK_DEF_TYPE(dst.type);
    if (code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code]) {
        PutPrimitive(code, data);
        return;
    }
    switch (code) {
    case PACK_FIELD_FIXED_ARRAY: {
        ASSERTMSG(dst.referenceType, "destType.referenceType");
        ASSERTMSG(src.referenceType, "sourceType.referenceType");
        // A destination of 6 elements with a source of 4 gets 4 converted and 2 empty ones. In the
        // opposite case the last 2 source elements are dropped, and the next field is still found
        // through its own source offset.
        const uint32_t common = std::min(dst.arrayCount, src.arrayCount);
        WriteStructs(dst.referenceType, src.referenceType, data, common);
        for (uint32_t i = common; i < dst.arrayCount; ++i)
            WriteEmptyStruct(dst.referenceType);
        return;
    }
    case PACK_FIELD_INLINE:
    case PACK_FIELD_CUSTOM:
        ASSERTMSG(dst.referenceType, "destType.referenceType");
        ASSERTMSG(src.referenceType, "sourceType.referenceType");
        WriteStruct(dst.referenceType, src.referenceType, data);
        return;
    case PACK_FIELD_PTR:
    case PACK_FIELD_WSTRING:
    case PACK_FIELD_STRING: {
        const uint8_t* target = LoadPointer(data);
        WritePointer(target);
        if (target)
            m_work.Add(WorkItem{0, target, &src, &dst});
        return;
    }
    // Names are not queued: their text may change on the way, and WriteStringArea places them
    // together after the queue is done.
    case PACK_FIELD_FILENAME:
    case PACK_FIELD_FILEREF:
        WriteFileName(dst, data);
        return;
    case PACK_FIELD_REFERENCE: {
        // The index comes first and the pointer right after it. The index selects one entry of the
        // alternatives in RunWork, hence the range check before queuing.
        const uint32_t index = BytesLoadLe32(data);
        const uint8_t* target = LoadPointer(data + 4);
        Put32(index);
        WritePointer(target);
        if (target) {
            ASSERTMSG(index < src.arrayCount, "type < sourceType[match].arrayCount");
            m_work.Add(WorkItem{index, target, &src, &dst});
        }
        return;
    }
    default:
        break;
    }
    // What remains are the array codes, which start with a count of 1, 2 or 4 bytes. A width of 0
    // marks a code that is not handled here.
    const uint32_t width = PackCountBytes(code);
    if (!width) {
        ASSERT_NO_VALID_CASE(code);
        return;
    }
    const uint32_t count = LoadCount(data, width);
    if (width == 4)
        ASSERTMSG(count < PACK_MAX_COUNT_DWORD, "count < ArrayVariableTraits<dword>::MAX_COUNT");
    else if (width == 2)
        ASSERTMSG(count < PACK_MAX_COUNT_WORD, "count < ArrayVariableTraits<word>::MAX_COUNT");
    else
        ASSERTMSG(count < PACK_MAX_COUNT_BYTE, "count < ArrayVariableTraits<byte>::MAX_COUNT");
    PutCount(count, width);
    if (PackIsVariantArray(code)) {
        const uint8_t* layout = LoadPointer(data + width);
        const uint8_t* records = LoadPointer(data + width + P);
        if (count) {
            ASSERTMSG(layout, "type");
            ASSERTMSG(records, "data");
        }
        // With a count of 0 both pointers become null whatever the source holds. No work item
        // follows in that case, so a field written with a real target could be left waiting for
        // good.
        WritePointer(count ? layout : nullptr);
        WritePointer(count ? records : nullptr);
        if (count)
            m_work.Add(WorkItem{count, data, &src, &dst});  // the field: the item needs both pointers
        return;
    }
    const uint8_t* block = LoadPointer(data + width);
    // An empty array drops its block address for the same reason as above: nothing would be queued
    // to place it.
    if (!count) {
        WritePointer(nullptr);
        return;
    }
    ASSERTMSG(block, "data");
    WritePointer(block);
    m_work.Add(WorkItem{count, block, &src, &dst});
}

// A plain struct is one stretch of zeros. Any other goes field by field, because its pointer
// fields must pass through WritePointer to be listed.
void CPfWriter::WriteEmptyStruct(const PackFieldDef* dst) {
    if (IsPlain(dst)) {
        Zeros(PackStructSize(dst, P));
        return;
    }
    for (; PACK_DEF_TYPE(dst->type) != PACK_FIELD_END; ++dst)
        WriteEmpty(*dst);
}

void CPfWriter::WriteEmpty(const PackFieldDef& dst) {
    const uint32_t code = PACK_DEF_TYPE(dst.type);
    if (code < PACK_FIELD_TYPES && PACK_TYPE_SIZE[code]) {
        Zeros(PACK_TYPE_SIZE[code]);
        return;
    }
    switch (code) {
    case PACK_FIELD_FIXED_ARRAY:
        for (uint32_t i = 0; i < dst.arrayCount; ++i)
            WriteEmptyStruct(dst.referenceType);
        return;
    case PACK_FIELD_INLINE:
    case PACK_FIELD_CUSTOM:
        WriteEmptyStruct(dst.referenceType);
        return;
    case PACK_FIELD_REFERENCE:
        Put32(0);
        WritePointer(nullptr);
        return;
    default:
        break;
    }
    if (const uint32_t width = PackCountBytes(code))
        PutCount(0, width);
    // Plain pointers and strings have no count and get one null. Arrays get theirs after the zero
    // count, and variant arrays have a second one for their records.
    const unsigned pointers = PackIsVariantArray(code) ? 2 : 1;
    for (unsigned i = 0; i < pointers; ++i)
        WritePointer(nullptr);
}

// Takes a name through the callback, the lookup relative to the pack's folder and the resolver, in
// that order, and shares the result by its final text. The field points at the writer's own copy
// rather than at the source string, since two different source strings can end up as the same
// name.
void CPfWriter::WriteFileName(const PackFieldDef& dst, const uint8_t* data) {
    const uint8_t* raw = LoadPointer(data);
    if (!raw) {
        WritePointer(nullptr);
        return;
    }
    // An aligned copy: names may lie unaligned inside a chunk.
    char16_t name[WRITER_PATH_CHARS];
    // A longer name is cut: 260 units are copied and the last one is then overwritten by the
    // terminator.
    const uint32_t units = std::min<uint32_t>(WideUnits(raw), WRITER_PATH_CHARS);
    std::memcpy(name, raw, 2 * units);
    name[WRITER_PATH_CHARS - 1] = 0;
    const char16_t* s = name;
    char16_t rewritten[WRITER_PATH_CHARS];
    if (m_options.pathCallback)
        s = m_options.pathCallback(s, WRITER_PATH_CHARS, rewritten);
    // These buffers stand outside the block below because s may point into them until the text is
    // copied to the heap.
    char16_t combined[WRITER_PATH_CHARS];
    char16_t encoded[FILE_ID_PATH_CHARS];
    if (m_options.resolver && s && *s) {
        // Matches names that begin with "..", "./" or ".\". The pack's folder is tried only when
        // the name does not exist as given, and if the paths cannot be combined the name stays as
        // it was.
        const bool relative = s[0] == u'.' && (s[1] == u'.' || s[1] == u'/' || s[1] == u'\\');
        if (relative && m_options.packName && !FileExistsEx(s)) {
            char16_t folder[WRITER_PATH_CHARS];
            PathGetDirectory(folder, m_options.packName, WRITER_PATH_CHARS);
            if (PathCombineNormalized(combined, folder, s, WRITER_PATH_CHARS))
                s = combined;
        }
        const uint32_t id = m_options.resolver(s);
        // Logged for file names but not for file references. Writing goes on in both cases, with
        // the path encoded from the id that was returned.
        if (id == 1 && PACK_DEF_TYPE(dst.type) == PACK_FIELD_FILENAME)
            LogPrintfA(LOG_ERROR, "Unable to resolve Id for '%S', packfile type '%S'", s,
                       m_options.packTypeName ? m_options.packTypeName : m_options.packName ? m_options.packName
                                                                                             : u"");
        FileConvertIdToPath(id, 0, encoded);
        s = encoded;
    }
    // The callback may return null or an empty text, which drops the name. Empty names must not
    // reach the string area, where a zero unit ends the list.
    if (!s || !*s) {
        WritePointer(nullptr);
        return;
    }
    TArray<const char16_t*>& list = PACK_DEF_TYPE(dst.type) == PACK_FIELD_FILENAME ? m_fileNames : m_fileRefs;
    // File names and file references have separate lists, so a text used as both is stored once in
    // each.
    for (const char16_t* entry : list) {
        if (StrCmp(entry, s) == 0) {
            WritePointer(entry);
            return;
        }
    }
    const uint32_t length = StrLen(s) + 1;
    auto* copy = static_cast<char16_t*>(m_heap.AllocAligned(2 * length, 2));
    std::memcpy(copy, s, 2 * length);
    list.Add(copy);
    WritePointer(copy);
}

// Places the target of one queued field. Several items can name the same address: the first writes
// the object, and for the others BeginObject only checks that they want the same thing.
void CPfWriter::RunWork(const WorkItem& item) {
    const PackFieldDef& dst = *item.dstField;
    const PackFieldDef& src = *item.srcField;
    const uint32_t code = PACK_DEF_TYPE(dst.type);
    switch (code) {
    case PACK_FIELD_PTR:
        ASSERTMSG(src.referenceType, "r.sourceType->referenceType");
        ASSERTMSG(dst.referenceType, "r.destType->referenceType");
        if (BeginObject(item.src, true, OBJ_STRUCTS, dst.referenceType))
            WriteStruct(dst.referenceType, src.referenceType, item.src);
        return;
    case PACK_FIELD_WSTRING:
        ASSERTMSG(item.src, "r.sourceData");
        if (BeginObject(item.src, false, OBJ_WIDE)) {
            // Copied whole and then swapped in place, so the source needs no alignment. The size
            // counts the terminator.
            const uint32_t bytes = 2 * WideUnits(item.src);
            std::memcpy(Grow(bytes), item.src, bytes);
            if (m_bigEndian)
                for (uint8_t* at = m_out->Data() + Size() - bytes; at < m_out->Data() + Size(); at += 2)
                    std::swap(at[0], at[1]);
        }
        return;
    case PACK_FIELD_STRING:
        ASSERTMSG(item.src, "r.sourceData");
        if (BeginObject(item.src, false, OBJ_NARROW)) {
            const uint32_t bytes = StrLen(reinterpret_cast<const char*>(item.src)) + 1;
            std::memcpy(Grow(bytes), item.src, bytes);
        }
        return;
    case PACK_FIELD_REFERENCE:
        // The same index picks the schema on both sides, so the destination must have at least as
        // many alternatives as the source, in the same order.
        ASSERTMSG(item.count < src.arrayCount, "r.count < r.sourceType->arrayCount");
        ASSERTMSG(dst.arrayCount >= src.arrayCount, "r.destType->arrayCount >= r.sourceType->arrayCount");
        if (BeginObject(item.src, true, OBJ_STRUCTS, dst.alternatives[item.count]))
            WriteStruct(dst.alternatives[item.count], src.alternatives[item.count], item.src);
        return;
    default:
        break;
    }
    if (PackIsArray(code)) {
        if (BeginObject(item.src, true, OBJ_STRUCTS, dst.referenceType, item.count))
            WriteStructs(dst.referenceType, src.referenceType, item.src, item.count);
        return;
    }
    if (PackIsPtrArray(code)) {
        // The whole table of pointers is written before the first element, so that it stays in one
        // piece. Its fields wait for elements not yet written and are filled in as the second loop
        // places them. Null elements stay null, and an element listed twice is written once.
        if (!BeginObject(item.src, true, OBJ_POINTERS, dst.referenceType, item.count))
            return;
        for (uint32_t i = 0; i < item.count; ++i)
            WritePointer(LoadPointer(item.src + i * P));
        for (uint32_t i = 0; i < item.count; ++i) {
            const uint8_t* element = LoadPointer(item.src + i * P);
            if (element && BeginObject(element, true, OBJ_STRUCTS, dst.referenceType))
                WriteStruct(dst.referenceType, src.referenceType, element);
        }
        return;
    }
    if (PackIsVariantArray(code)) {
        // item.src is the field: count, layout list, records.
        const uint32_t width = PackCountBytes(code);
        const uint8_t* layout = LoadPointer(item.src + width);
        const uint8_t* records = LoadPointer(item.src + width + P);
        uint32_t recordSize = 0;
        // Entries first, names after them, in two passes, because a name written between two
        // entries would break up the table. The end entry is written as well, name included, so
        // both loops test for the end after handling the entry.
        if (BeginObject(layout, true, OBJ_LAYOUT)) {
            constexpr uint32_t ENTRY = 4 + P;
            for (const uint8_t* entry = layout;; entry += ENTRY) {
                const uint32_t type = PACK_DEF_TYPE(BytesLoadLe32(entry));
                Put32(BytesLoadLe32(entry));
                WritePointer(LoadPointer(entry + 4));
                if (type == PACK_FIELD_END)
                    break;
                ASSERTMSG(type < PACK_FIELD_TYPES && PACK_TYPE_SIZE[type] != 0,
                          "s_typeSize[PACK_DEF_TYPE(def->type)] != 0");
            }
            for (const uint8_t* entry = layout;; entry += ENTRY) {
                const char* name = reinterpret_cast<const char*>(LoadPointer(entry + 4));
                if (name && BeginObject(name, false, OBJ_NARROW)) {
                    const uint32_t bytes = StrLen(name) + 1;
                    std::memcpy(Grow(bytes), name, bytes);
                }
                if (PACK_DEF_TYPE(BytesLoadLe32(entry)) == PACK_FIELD_END)
                    break;
            }
        }
        // Summed outside the block above because a layout shared with an earlier array is not
        // written again, yet the record size is still needed. Entries of 4, 4 and 8 bytes give 16,
        // so 10 records take 160 bytes.
        for (const uint8_t* entry = layout; PACK_DEF_TYPE(BytesLoadLe32(entry)) != PACK_FIELD_END; entry += 4 + P) {
            const uint32_t type = PACK_DEF_TYPE(BytesLoadLe32(entry));
            recordSize += type < PACK_FIELD_TYPES ? PACK_TYPE_SIZE[type] : 0;
        }
        const uint64_t recordBytes = uint64_t{recordSize} * item.count;
        // The product is kept in 64 bits and limited for the entry's 32-bit count, so a huge size
        // cannot wrap to a small one and pass the length comparison in BeginObject.
        if (BeginObject(records, true, OBJ_BYTES, nullptr,
                        static_cast<uint32_t>(std::min<uint64_t>(recordBytes, UINT32_MAX)))) {
            const uint64_t bytes = recordBytes;
            ASSERT(bytes <= 0x7FFFFFFF);
            if (bytes)
                std::memcpy(Grow(static_cast<uint32_t>(bytes)), records, bytes);
        }
        return;
    }
    ASSERT_NO_VALID_CASE(code);
}

// Lays out the file names, then, if there are file references, a marker unit and those, and a zero
// unit to close. Runs after the queue is empty, when both lists are complete; BeginObject then
// fills in the fields that wait for each name.
void CPfWriter::WriteStringArea() {
    for (const char16_t* name : m_fileNames) {
        BeginObject(name, false, OBJ_WIDE);
        const uint32_t bytes = 2 * (StrLen(name) + 1);
        uint8_t* at = Grow(bytes);
        for (uint32_t i = 0; i < bytes / 2; ++i)
            PfStore16(at + 2 * i, name[i], m_bigEndian);
    }
    if (m_fileRefs.Count()) {
        PfStore16(Grow(2), PACK_STRING_AREA_REFS, false);
        for (const char16_t* name : m_fileRefs) {
            BeginObject(name, false, OBJ_WIDE);
            const uint32_t bytes = 2 * (StrLen(name) + 1);
            uint8_t* at = Grow(bytes);
            for (uint32_t i = 0; i < bytes / 2; ++i)
                PfStore16(at + 2 * i, name[i], m_bigEndian);
        }
    }
    Zeros(2);
}

void CPfWriter::WriteDescriptor(uint32_t* descriptorOffset) {
    *descriptorOffset = 0;
    // An offset of 0 tells the caller that there is no descriptor.
    if (!m_pointers.Count())
        return;
    // Fields are listed as they are written, so in order already.
    if (!std::is_sorted(m_pointers.begin(), m_pointers.end()))
        std::sort(m_pointers.begin(), m_pointers.end());
    *descriptorOffset = Size();
    // The count is followed by that many output positions, 4 bytes each and ascending.
    Put32(m_pointers.Count());
    uint8_t* at = Grow(4 * m_pointers.Count());
    for (uint32_t i = 0; i < m_pointers.Count(); ++i)
        PfStore32(at + 4 * i, m_pointers[i], m_bigEndian);
}

// Writes the records of one schema up to and including its end record. Names and children are left
// as waiting pointers for WriteEmbeddedSchema to place, and the end record's child is null.
void CPfWriter::WriteSchema(const PackFieldDef* schema) {
    for (const PackFieldDef* r = schema;; ++r) {
        const uint32_t code = PACK_DEF_TYPE(r->type);
        Put32(r->type);
        WritePointer(r->name);
        const void* child = code == PACK_FIELD_REFERENCE ? static_cast<const void*>(r->alternatives)
                            : code == PACK_FIELD_END     ? nullptr
                                                         : r->referenceType;
        WritePointer(child);
        Put32(r->arrayCount);
        if (code == PACK_FIELD_END)
            break;
    }
}

// Places the root's records, then walks a growing list of child schemas, so that each one reached
// is written once.
void CPfWriter::WriteEmbeddedSchema(const PackFieldDef* root) {
    m_recordPointers = false;
    // The footer's schema offset names these four bytes; the root's records follow directly after
    // them.
    Put32(0);
    BeginObject(root, false, OBJ_SCHEMA);
    WriteSchema(root);
    // The names of each schema's records, then its children, breadth first.
    TArray<const PackFieldDef*> schemas;
    schemas.Add(root);
    // Goes by index because the loop body adds to the list. Schemas that refer to each other in a
    // circle still end, as one already written is skipped and adds no children.
    for (unsigned s = 0; s < schemas.Count(); ++s) {
        const PackFieldDef* schema = schemas[s];
        // The root was placed above, and a second BeginObject for it would return false and skip
        // its names and children.
        if (s > 0) {
            if (!BeginObject(schema, true, OBJ_SCHEMA))
                continue;
            WriteSchema(schema);
        }
        for (const PackFieldDef* r = schema;; ++r) {
            if (r->name && BeginObject(r->name, false, OBJ_SCHEMA)) {
                const uint32_t bytes = StrLen(r->name) + 1;
                std::memcpy(Grow(bytes), r->name, bytes);
            }
            if (PACK_DEF_TYPE(r->type) == PACK_FIELD_END)
                break;
        }
        for (const PackFieldDef* r = schema; PACK_DEF_TYPE(r->type) != PACK_FIELD_END; ++r) {
            if (PACK_DEF_TYPE(r->type) == PACK_FIELD_REFERENCE) {
                ASSERTMSG(r->alternatives, "referenceType");
                ASSERTMSG(r->arrayCount, "arrayCount");
                // The table of alternatives is an object of its own, placed before the schemas its
                // pointers wait for.
                if (BeginObject(r->alternatives, true, OBJ_SCHEMA))
                    for (uint32_t i = 0; i < r->arrayCount; ++i)
                        WritePointer(r->alternatives[i]);
                for (uint32_t i = 0; i < r->arrayCount; ++i)
                    schemas.Add(r->alternatives[i]);
            } else if (r->referenceType) {
                schemas.Add(r->referenceType);
            }
        }
    }
}

// The order is fixed: data first, then the string area, whose contents are known only once the
// queue is empty, then the descriptor, which needs all the data's pointer fields. The root is the
// first object and lands at offset 0.
void CPfWriter::Run(const PackFieldDef* srcSchema, const uint8_t* src, const PackFieldDef* dstSchema,
                    uint32_t* descriptorOffset) {
    BeginObject(src, true, OBJ_STRUCTS, dstSchema);
    WriteStruct(dstSchema, srcSchema, src);
    for (unsigned i = 0; i < m_work.Count(); ++i) {
        // Taken by value, because RunWork adds to m_work and may move the items.
        const WorkItem item = m_work[i];
        RunWork(item);
    }
    uint32_t stringArea = 0;
    if (m_fileNames.Count() || m_fileRefs.Count()) {
        stringArea = Size();
        WriteStringArea();
    }
    WriteDescriptor(descriptorOffset);
    // A stripped chunk ends here, without schema or footer, so the caller learns where the pointer
    // fields are only through descriptorOffset.
    if (m_options.stripped) {
        Align();
        Finish();
        return;
    }
    const uint32_t schemaOffset = Size();
    WriteEmbeddedSchema(dstSchema);
    Align();
    // Aligned and written last, so it sits at the very end of the output and can be found from
    // there. Its values lie at 0, 4, 8, 10 and 12; a string area offset of 0 means there is none.
    // The tag is little-endian in either byte order, unlike the values before it.
    uint8_t* footer = Grow(PACK_FOOTER_BYTES);
    PfStore32(footer, stringArea, m_bigEndian);
    PfStore32(footer + 4, schemaOffset, m_bigEndian);
    PfStore16(footer + 8, 0, m_bigEndian);
    PfStore16(footer + 10, PACK_FOOTER_BYTES, m_bigEndian);
    BytesStoreLe32(footer + 12, PACK_FOOTER_TAG);
    Finish();
}

}  // namespace

// Needs a non-null source. On false the output array is filled as usual but must be thrown away,
// because two references to one address asked for different objects.
bool PfSerialize(const PfWriteOptions& options, const PackFieldDef* srcSchema, const void* src,
                 const PackFieldDef* dstSchema, TArray<uint8_t>* out, uint32_t* descriptorOffset) {
    ASSERT(src);
    CPfWriter writer(options, out);
    writer.Run(srcSchema, static_cast<const uint8_t*>(src), dstSchema, descriptorOffset);
    return !writer.Aliased();
}
