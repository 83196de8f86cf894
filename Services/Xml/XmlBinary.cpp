// Binary XML: packed node records in breadth-first order followed by one
// table of 8-bit strings, each distinct string stored once.
//
//   header   "bxm2", reserved 16 bits (0), string table offset 32 bits
//   short    flags (bit 6 text, bits 0-5 attribute count), child count (8 bits)
//   long     flags (bit 7, bit 6 text), attribute count, child count (32 bits each)
//   then the string references: name, text when bit 6 is set, and a name and
//   a value per attribute; each is twice the string's offset in the table.
//
// Little-endian; a file beginning "2mxb" is big-endian and is swapped in place.

#include "Services/Xml/XmlInt.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"

#include <cstring>

namespace {

// The mark takes 4 bytes, the reserved field 2 and the offset 4, so the first record starts at
// byte 10.
constexpr unsigned HEADER_BYTES = 10;
constexpr uint8_t RECORD_LONG = 0x80;
constexpr uint8_t RECORD_TEXT = 0x40;
constexpr uint8_t RECORD_ATTRIBUTES = 0x3F;
// Six bits count up to 63 and the child count byte up to 255; a node past either limit needs the
// long record.
constexpr unsigned SHORT_MAX_ATTRIBUTES = 63;
constexpr unsigned SHORT_MAX_CHILDREN = 255;
// The smallest record: two header bytes and the name.
constexpr unsigned MIN_RECORD_BYTES = 6;


// Works byte by byte because fields are unaligned: a short record head is 2 bytes long, so what
// follows can start at any address.
void Swap32(uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

// The references of a record: name, text, and two per attribute.
uint64_t RecordRefs(uint8_t flags, uint64_t attributes) { return 1 + ((flags & RECORD_TEXT) ? 1 : 0) + 2 * attributes; }

// Turns a big-endian file into a little-endian one in place.
bool SwapToLittleEndian(uint8_t* bytes, unsigned length) {
    // "2mxb" reversed is "bxm2", so a swapped buffer carries the little-endian mark. The reserved
    // 16 bits and the 32-bit offset follow.
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
    std::swap(bytes[4], bytes[5]);
    Swap32(bytes + 6);
    // The offset can be read only after its swap. It bounds the walk below, so it is held against
    // the length before any record is touched.
    const uint64_t end = BytesLoadLe32(bytes + 6);
    if (end > length)
        return false;
    uint64_t pos = HEADER_BYTES;
    while (pos < end) {
        // The flags and the short record's counts are single bytes and need no swap; only long
        // counts and references do. The string table is bytes too and is left alone.
        const uint8_t flags = bytes[pos];
        uint64_t refs;
        if (flags & RECORD_LONG) {
            if (pos + 9 > end)
                return false;
            Swap32(bytes + pos + 1);
            Swap32(bytes + pos + 5);
            // The attribute count must be swapped before this read, since it decides how many
            // references follow.
            refs = RecordRefs(flags, BytesLoadLe32(bytes + pos + 1));
            pos += 9;
        } else {
            if (pos + 2 > end)
                return false;
            refs = RecordRefs(flags, flags & RECORD_ATTRIBUTES);
            pos += 2;
        }
        // The arithmetic is 64-bit: a count of 0xFFFFFFFF gives about 2^33 references and 2^35
        // bytes, which would wrap in 32 bits and pass the test.
        if (refs * 4 > end - pos)
            return false;
        for (uint64_t i = 0; i < refs; ++i, pos += 4)
            Swap32(bytes + pos);
    }
    return true;
}

}  // namespace

// The length is tested first, so the comparisons, and later the header reads in XmlReadBinary,
// stay inside the input. Anything shorter than 10 bytes counts as text.
bool XmlIsBinary(const uint8_t* bytes, unsigned length) {
    return length >= HEADER_BYTES && (std::memcmp(bytes, "bxm2", 4) == 0 || std::memcmp(bytes, "2mxb", 4) == 0);
}

// ---- Reading ----

class CXmlBinaryReader {
public:
    CXmlBinaryReader(CXmlDoc* doc, const uint8_t* bytes, unsigned end)
        : m_doc(doc), m_bytes(bytes), m_end(end) {}

    // False on a record that cannot be read.
    bool Read(CXmlNode* root, XmlStringBlock* strings, unsigned stringChars);

private:
    // A node that exists but whose record is still to be read. The root has depth 1 and a child
    // one more than its parent.
    struct Pending {
        CXmlNode* node;
        unsigned depth;
    };

    bool ReadRef(XmlStrRef* out);

    CXmlDoc* m_doc;
    const uint8_t* m_bytes;
    unsigned m_end;  // the string table offset: records end there
    // 64 bits wide, so that adding a record size to a position near the 32-bit limit cannot wrap
    // past the checks.
    uint64_t m_pos = HEADER_BYTES;
    XmlStringBlock* m_strings = nullptr;
    unsigned m_stringChars = 0;
};

// Takes the next four bytes as a reference and moves on. A stored 24 means the string at index 12
// of the widened table. No characters are copied: the result points into the shared block.
bool CXmlBinaryReader::ReadRef(XmlStrRef* out) {
    DATA_CHECK(m_pos + 4 <= m_end, false, "binary xml: reference at %I64u past the records' end %u", m_pos, m_end);
    const uint32_t offset = BytesLoadLe32(m_bytes + m_pos) >> 1;
    m_pos += 4;
    // An index inside the table is enough for a terminated string, because XmlReadBinary requires
    // the table's last byte to be zero.
    DATA_CHECK(offset < m_stringChars, false, "binary xml: string at %u past the table's %u bytes", offset,
               m_stringChars);
    *out = {m_strings, offset};
    return true;
}

// Records carry no links to their parents; order alone ties them together. Children are created
// and queued as soon as their parent's record is read, so the node at the head of the queue is the
// one the next record describes.
bool CXmlBinaryReader::Read(CXmlNode* root, XmlStringBlock* strings, unsigned stringChars) {
    m_strings = strings;
    m_stringChars = stringChars;
    TArray<Pending> queue;
    unsigned head = 0;
    queue.Add({root, 1});
    while (head < queue.Count()) {
        // Taken by value, so it stays good when the children added below make the queue grow.
        const Pending pending = queue[head++];
        CXmlNode* node = pending.node;
        DATA_CHECK(m_pos + 1 <= m_end, false, "binary xml: %u nodes announced, records end at %u", queue.Count(),
                   m_end);
        const uint8_t flags = m_bytes[m_pos];
        const unsigned recordBytes = (flags & RECORD_LONG) ? 9 : 2;
        DATA_CHECK(m_pos + recordBytes <= m_end, false, "binary xml: record at %I64u cut by the records' end %u", m_pos,
                   m_end);
        // Held in 64 bits, so the products in the checks below cannot wrap for counts up to
        // 0xFFFFFFFF.
        uint64_t attributes;
        uint64_t children;
        if (flags & RECORD_LONG) {
            attributes = BytesLoadLe32(m_bytes + m_pos + 1);
            children = BytesLoadLe32(m_bytes + m_pos + 5);
            m_pos += 9;
        } else {
            attributes = flags & RECORD_ATTRIBUTES;
            children = m_bytes[m_pos + 1];
            m_pos += 2;
        }
        // Counts are bounded by the bytes there before anything is allocated:
        // the references follow, and each child needs a record after them.
        const uint64_t refBytes = RecordRefs(flags, attributes) * 4;
        // This has to pass before the next check, which subtracts refBytes from the same
        // remainder.
        DATA_CHECK(refBytes <= m_end - m_pos, false, "binary xml: %I64u attributes in the %I64u bytes left",
                   attributes, m_end - m_pos);
        // Nodes already waiting need records from the same bytes. With 10 waiting and 3 children
        // announced, at least 13 * 6 = 78 bytes must follow this record's references.
        const uint64_t queued = queue.Count() - head;
        DATA_CHECK((queued + children) * MIN_RECORD_BYTES <= m_end - m_pos - refBytes, false,
                   "binary xml: %I64u children in the %I64u bytes left", children, m_end - m_pos - refBytes);
        // A node at depth 256 may exist but may not have children.
        DATA_CHECK(!children || pending.depth < XML_MAX_DEPTH, false, "binary xml: nodes nested deeper than %u",
                   XML_MAX_DEPTH);

        if (!ReadRef(&node->m_name))
            return false;
        if ((flags & RECORD_TEXT) && !ReadRef(&node->m_text))
            return false;
        // Set before the arrays exist; both counts are still zero, so the node is valid at every
        // step. The assignment also leaves the line bits at 0.
        node->m_flags = CXmlNode::NODE_FLAG_USING_TEMP_HEAP;
        if (attributes) {
            const size_t bytes = sizeof(XmlAttrEntry) * attributes;
            node->m_tempAttrs = static_cast<XmlAttrEntry*>(m_doc->m_tempHeap.AllocAligned(bytes, alignof(XmlAttrEntry)));
            // A zeroed entry is the empty reference, so the count set below covers readable
            // entries even when a reference fails halfway.
            std::memset(static_cast<void*>(node->m_tempAttrs), 0, bytes);
            node->m_tempAttrCount = static_cast<uint32_t>(attributes);
            for (uint64_t i = 0; i < attributes; ++i) {
                if (!ReadRef(&node->m_tempAttrs[i].name) || !ReadRef(&node->m_tempAttrs[i].value))
                    return false;
            }
        }
        if (children) {
            node->m_tempChildren = static_cast<CXmlNode**>(
                m_doc->m_tempHeap.AllocAligned(sizeof(CXmlNode*) * children, alignof(CXmlNode*)));
            for (uint64_t i = 0; i < children; ++i) {
                CXmlNode* child = m_doc->NewNode();
                node->m_tempChildren[i] = child;
                // The count follows each stored pointer, so freeing the tree after a failure does
                // not meet an unfilled slot.
                node->m_tempChildCount = static_cast<uint32_t>(i + 1);
                queue.Add({child, pending.depth + 1});
            }
        }
    }
    return true;
}

// The caller must have had true from XmlIsBinary, which guarantees the 10 header bytes. The result
// is a root not yet attached to the document, or null.
CXmlNode* XmlReadBinary(CXmlDoc* doc, uint8_t* bytes, unsigned length) {
    if (std::memcmp(bytes, "2mxb", 4) == 0 && !SwapToLittleEndian(bytes, length))
        return nullptr;
    const uint32_t end = BytesLoadLe32(bytes + 6);
    const unsigned reserved = bytes[4] | bytes[5] << 8;
    // The final zero byte ends the last string, and with it any reference into the table. An
    // offset below 10 gets past this test but fails at the first record, as reading starts at byte
    // 10.
    if (end > length || reserved != 0 || bytes[length - 1] != 0)
        return nullptr;

    // The whole table widened once: a reference is an index into it, and
    // every string in it ends at the table's zero bytes.
    const unsigned stringChars = length - end;
    XmlStringBlock* strings = doc->NewBlock(stringChars + 1);
    strings->chars.SetCount(stringChars + 1);
    // Each byte becomes one character of the same value, so offsets in the file serve directly as
    // indices in the block.
    for (unsigned i = 0; i < stringChars; ++i)
        strings->chars[i] = bytes[end + i];
    strings->chars[stringChars] = 0;

    CXmlNode* root = doc->NewNode();
    CXmlBinaryReader reader(doc, bytes, end);
    if (!reader.Read(root, strings, stringChars)) {
        LogPrintf(LOG_ERROR, u"Xml: binary parse error");
        // The document's destructor frees only the tree at m_root, which is not set yet, so the
        // partial tree is released here. The string block stays with the document.
        doc->FreeTree(root);
        return nullptr;
    }
    return root;
}

// ---- Writing ----

class CXmlBinaryWriter {
public:
    explicit CXmlBinaryWriter(TArray<uint8_t>* out) : m_out(out), m_arena(1, MemCategoryGetXml()) {
        m_table.SetAlloc(4096);
    }

    // False, with nothing written, for a document nested deeper than a
    // reader takes.
    bool Write(const CXmlNode* root);

private:
    void Byte(uint8_t value) { m_out->Add(value); }
    void Word(uint32_t value) {
        const unsigned at = m_out->Count();
        // The array may move when it grows, so the address is taken after the count is set.
        m_out->SetCount(at + 4);
        BytesStoreLe32(m_out->Data() + at, value);
    }
    void Ref(const XmlStrRef& ref);

    TArray<uint8_t>* m_out;
    TArray<char> m_table{4096};
    TArray<char> m_scratch;
    TDictionary<const char*, uint32_t> m_offsets{8};
    CTempHeap m_arena;  // the dictionary's keys
};

// Writes the reference to a string, adding the string to the table on first use. If the first
// string is "root", its reference is 0; a different second string starts at offset 5, after the
// terminator, and is written as 10. A null text is stored as an empty string.
void CXmlBinaryWriter::Ref(const XmlStrRef& ref) {
    const char16_t* text = ref.Text();
    m_scratch.Clear();
    for (; text && *text; ++text)
        m_scratch.Add(static_cast<char>(*text & 0xFF));
    m_scratch.Add(0);
    if (const uint32_t* offset = m_offsets.Get(m_scratch.Data())) {
        Word(*offset * 2);
        return;
    }
    const uint32_t offset = m_table.Count();
    const unsigned bytes = m_scratch.Count();
    m_table.SetCount(offset + bytes);
    std::memcpy(m_table.Data() + offset, m_scratch.Data(), bytes);
    // The key needs memory of its own: the scratch buffer is overwritten by the next call, and the
    // table can move as it grows.
    char* key = static_cast<char*>(m_arena.Alloc(bytes));
    std::memcpy(key, m_scratch.Data(), bytes);
    m_offsets.Add(key, offset);
    Word(offset * 2);
}

// Mirrors CXmlBinaryReader::Read: the queue puts records in the order in which the reader creates
// nodes. The strings gather in m_table meanwhile and are appended last.
bool CXmlBinaryWriter::Write(const CXmlNode* root) {
    const unsigned start = m_out->Count();
    // Room for the header, filled in at the end because the table's offset is known only once the
    // records are written. The array may already hold other data before start.
    m_out->SetCount(start + HEADER_BYTES);

    struct Queued {
        const CXmlNode* node;
        unsigned depth;
    };
    TArray<Queued> queue;
    queue.Add({root, 1});
    for (unsigned head = 0; head < queue.Count(); ++head) {
        const CXmlNode* node = queue[head].node;
        const unsigned depth = queue[head].depth;
        const unsigned attributes = node->AttributeCount();
        const unsigned children = node->ChildCount();
        if (children && depth >= XML_MAX_DEPTH) {
            LogPrintf(LOG_ERROR, u"Xml: binary write of elements nested deeper than %u", XML_MAX_DEPTH);
            // Drops the header and the records written so far, leaving the caller's array at its
            // former length.
            m_out->SetCount(start);
            return false;
        }
        // Tests for a reference, not for characters: a text set to an empty string still gets the
        // bit and a reference.
        const uint8_t text = node->m_text.IsSet() ? RECORD_TEXT : 0;
        // Both counts must fit: 64 attributes or 256 children alone force the long form.
        if (attributes <= SHORT_MAX_ATTRIBUTES && children <= SHORT_MAX_CHILDREN) {
            Byte(static_cast<uint8_t>(text | attributes));
            Byte(static_cast<uint8_t>(children));
        } else {
            Byte(RECORD_LONG | text);
            Word(attributes);
            Word(children);
        }
        Ref(node->m_name);
        if (text)
            Ref(node->m_text);
        for (unsigned i = 0; i < attributes; ++i) {
            Ref(node->AttrAt(i).name);
            Ref(node->AttrAt(i).value);
        }
        for (unsigned i = 0; i < children; ++i)
            queue.Add({node->ChildAt(i), depth + 1});
    }

    // Fetched only now, as the array may have moved while records were added, and used up before
    // the table makes it grow again.
    uint8_t* header = m_out->Data() + start;
    std::memcpy(header, "bxm2", 4);
    header[4] = 0;
    header[5] = 0;
    // Counted from this document's first byte, not from the start of the array.
    BytesStoreLe32(header + 6, m_out->Count() - start);
    const unsigned at = m_out->Count();
    m_out->SetCount(at + m_table.Count());
    // The table holds at least the root's name and ends in a terminator, which gives the final
    // zero byte the reader demands.
    std::memcpy(m_out->Data() + at, m_table.Data(), m_table.Count());
    return true;
}

// Starts from the document's root, whichever node it is called on.
bool CXmlNode::WriteBinary(TArray<uint8_t>* outBytes) const {
    CXmlBinaryWriter writer(outBytes);
    return writer.Write(m_doc->m_root);
}
