// The reader's document: its pool, its side table and the parse itself.

#include "Services/RapidXml/XParserInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

#include <cstring>

namespace {

// rapidxml's allocation callback carries no context: during a parse it takes
// its blocks from the document that is parsing on this thread.
thread_local CXmlDocRecord* t_parsingDoc = nullptr;

// rapidxml calls this when its own pool needs a block, so code that allocates nodes or attributes
// must hold a CParseScope or the assertion fails.
void* XParserRapidAlloc(std::size_t bytes) {
    ASSERT(t_parsingDoc);
    return t_parsingDoc->RawAlloc(bytes);
}

// The blocks belong to the document pool, which frees them all at once.
void XParserRapidFree(void*) {}

// Puts back the earlier document rather than null, so a scope opened inside another leaves the
// outer one working.
class CParseScope {
public:
    explicit CParseScope(CXmlDocRecord* doc) : m_previous(t_parsingDoc) { t_parsingDoc = doc; }
    ~CParseScope() { t_parsingDoc = m_previous; }
    CParseScope(const CParseScope&) = delete;
    CParseScope& operator=(const CParseScope&) = delete;

private:
    CXmlDocRecord* m_previous;
};

// A closing tag whose name differs from its start tag fails the parse. Element text stays in data
// nodes and isn't also stored as the parent's value.
constexpr int PARSE_FLAGS =
    vlrx::rapidxml::parse_no_element_values | vlrx::rapidxml::parse_validate_closing_tags;

// The alignment must be a power of two: 13 aligned to 8 becomes 20 with the low three bits
// cleared, so 16. The mask is widened before inversion, or the upper half of a 64-bit address
// would be lost.
uintptr_t AlignUp(uintptr_t value, unsigned alignment) { return (value + alignment - 1) & ~uintptr_t{alignment - 1}; }

}  // namespace

// ---- Document record and pool ----

CXmlDocRecord::CXmlDocRecord(XParser* owner, bool owned, void* staticBlock, size_t staticBytes, size_t minDynamic)
    : m_owner(owner), m_owned(owned), m_static(nullptr), m_staticBytes(0), m_minDynamic(minDynamic),
      m_current(nullptr), m_end(nullptr) {
    set_allocator(XParserRapidAlloc, XParserRapidFree);
    // The parse recurses once per level: the limit bounds its stack.
    depth_limit(XML_PARSER_MAX_DEPTH);
    // Aligning the start can cost some bytes. What remains must hold a header and at least one
    // byte, or the document uses heap blocks alone.
    const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(staticBlock), alignof(PoolBlock));
    const uintptr_t end = reinterpret_cast<uintptr_t>(staticBlock) + staticBytes;
    if (staticBlock && end > start + sizeof(PoolBlock)) {
        m_static = reinterpret_cast<PoolBlock*>(start);
        m_staticBytes = end - start;
    }
    ClearPool();
}

CXmlDocRecord::~CXmlDocRecord() {
    // rapidxml's pool keeps its own headers inside these blocks, so it must let go of them before
    // they are freed.
    clear();
    ClearPool();
    while (PoolBlock* block = m_kept) {
        m_kept = block->previous;
        MemFree(block, __FILE__, __LINE__);
    }
    m_keptBytes = 0;
}

// Walks from the newest block back to the static one, which is last in the chain. Heap blocks are
// kept for reuse while their sizes total at most KEPT_BYTES_MAX; the others are freed. No
// destructors run for objects placed in the pool.
void CXmlDocRecord::ClearPool() {
    while (m_current && m_current != m_static) {
        PoolBlock* previous = m_current->previous;
        if (m_keptBytes + m_current->size <= KEPT_BYTES_MAX) {
            m_current->previous = m_kept;
            m_kept = m_current;
            m_keptBytes += m_current->size;
        } else {
            MemFree(m_current, __FILE__, __LINE__);
        }
        m_current = previous;
    }
    m_current = m_static;
    if (m_static) {
        m_static->previous = nullptr;
        m_static->position = reinterpret_cast<uint8_t*>(m_static + 1);
        m_static->size = m_staticBytes - sizeof(PoolBlock);
        m_end = reinterpret_cast<uint8_t*>(m_static) + m_staticBytes;
    } else {
        m_end = nullptr;
    }
}

void* CXmlDocRecord::Alloc(size_t bytes, bool zeroFill, unsigned alignment) {
    ASSERT(bytes);
    if (alignment < 1)
        alignment = 1;
    ASSERT((alignment & (alignment - 1)) == 0);
    uint8_t* result = nullptr;
    // Just the newest block is tried; space left in older ones stays unused until ClearPool.
    // Comparing at with m_end first keeps the subtraction from wrapping.
    if (m_current) {
        const uintptr_t at = AlignUp(reinterpret_cast<uintptr_t>(m_current->position), alignment);
        if (at <= reinterpret_cast<uintptr_t>(m_end) && bytes <= reinterpret_cast<uintptr_t>(m_end) - at)
            result = reinterpret_cast<uint8_t*>(at);
    }
    if (!result) {
        // The extra alignment leaves room to shift the start: 100 bytes aligned to 16 ask for 116,
        // raised to m_minDynamic if that is larger.
        size_t size = bytes + alignment;
        if (size < m_minDynamic)
            size = m_minDynamic;
        PoolBlock* block = TakeBlock(size);
        block->previous = m_current;
        block->position = reinterpret_cast<uint8_t*>(block + 1);
        m_current = block;
        // A reused block may be larger than requested, so the end comes from its own size.
        m_end = block->position + block->size;
        result = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(block->position), alignment));
    }
    m_current->position = result + bytes;
    if (zeroFill)
        std::memset(result, 0, bytes);
    return result;
}

CXmlDocRecord::PoolBlock* CXmlDocRecord::TakeBlock(size_t size) {
    // Takes the first kept block that is large enough. Going through the address of the link lets
    // the head be removed like any other block. Alloc then sets the block's position and previous
    // link.
    for (PoolBlock** link = &m_kept; *link; link = &(*link)->previous) {
        PoolBlock* block = *link;
        if (block->size >= size) {
            *link = block->previous;
            m_keptBytes -= block->size;
            return block;
        }
    }
    auto* block = static_cast<PoolBlock*>(MemAlloc(1, sizeof(PoolBlock) + size, 0, false, __FILE__, __LINE__,
                                                   MemCategoryGetUncategorized()));
    block->size = size;
    return block;
}

// ---- Interface objects ----

CXmlNodeIface* CXmlDocRecord::MakeNodeIface(XRxNode* node) {
    auto* iface = new (AllocSmall(sizeof(CXmlNodeIface), alignof(CXmlNodeIface))) CXmlNodeIface(node, this);
    node->m_slot = iface;
    if (node->m_join_text)
        iface->GatherText();
    return iface;
}

CXmlAttrIface* CXmlDocRecord::MakeAttrIface(XRxAttr* attr) {
    auto* iface = new (AllocSmall(sizeof(CXmlAttrIface), alignof(CXmlAttrIface))) CXmlAttrIface(attr, this);
    attr->m_slot = iface;
    return iface;
}

CXmlNodeIface* CXmlDocRecord::NewElement(const char* name, unsigned nameLength, const char* value,
                                         unsigned valueLength) {
    // Allocation can happen outside a parse here, and the callback needs the document set. The
    // node keeps the name and value by pointer, so those strings must live as long as it does.
    CParseScope scope(this);
    XRxNode* node = allocate_node(vlrx::rapidxml::node_element);
    node->name(name ? name : "", name ? (nameLength == STR_ALL ? StrLen(name) : nameLength) : 0);
    if (value)
        node->value(value, valueLength == STR_ALL ? StrLen(value) : valueLength);
    auto* iface = new (Alloc(sizeof(CXmlNodeIface), false, alignof(CXmlNodeIface))) CXmlNodeIface(node, this);
    node->m_slot = iface;
    return iface;
}

CXmlAttrIface* CXmlDocRecord::NewAttribute(const char* name, unsigned nameLength, const char* value,
                                           unsigned valueLength) {
    CParseScope scope(this);
    XRxAttr* attr = allocate_attribute();
    attr->name(name ? name : "", name ? (nameLength == STR_ALL ? StrLen(name) : nameLength) : 0);
    if (value)
        attr->value(value, valueLength == STR_ALL ? StrLen(value) : valueLength);
    auto* iface = new (Alloc(sizeof(CXmlAttrIface), false, alignof(CXmlAttrIface))) CXmlAttrIface(attr, this);
    attr->m_slot = iface;
    return iface;
}

const char* CXmlDocRecord::IntText(int value, unsigned* outLength) {
    char buffer[12];
    const unsigned length = StrFromInt(value, buffer, sizeof(buffer));
    // The local buffer ends with this call, so the digits move to the pool, where they last until
    // it is cleared.
    char* copy = static_cast<char*>(Alloc(length + 1, false, 1));
    std::memcpy(copy, buffer, length);
    copy[length] = 0;
    *outLength = length;
    return copy;
}

// ---- XParser ----

XParser::XParser(void* chunk, size_t initChunk, size_t minDynamicBlock) {
    ASSERT(chunk);
    ASSERT(initChunk > sizeof(*m_doc));
    uint8_t* base = static_cast<uint8_t*>(chunk);
    // The record takes the first aligned address and the rest becomes the static pool block.
    // Alignment padding uses up bytes too, hence the second check on the end.
    const uintptr_t record = AlignUp(reinterpret_cast<uintptr_t>(base), alignof(CXmlDocRecord));
    ASSERTMSG(record + sizeof(CXmlDocRecord) <= reinterpret_cast<uintptr_t>(base) + initChunk,
              "initChunk > sizeof(*m_doc)");
    uint8_t* rest = reinterpret_cast<uint8_t*>(record) + sizeof(CXmlDocRecord);
    m_doc = new (reinterpret_cast<void*>(record))
        CXmlDocRecord(this, false, rest, base + initChunk - rest, minDynamicBlock);
}

XParser::XParser(size_t staticBytes, size_t minDynamicBlock) {
    const size_t bytes = sizeof(CXmlDocRecord) + staticBytes;
    // One allocation holds the record at its start and the static pool behind it, so the
    // destructor frees both through m_doc.
    void* block = MemAlloc(1, bytes, alignof(CXmlDocRecord) > 16 ? alignof(CXmlDocRecord) : 0, false, __FILE__,
                           __LINE__, MemCategoryGetXml());
    uint8_t* rest = static_cast<uint8_t*>(block) + sizeof(CXmlDocRecord);
    m_doc = new (block) CXmlDocRecord(this, true, rest, staticBytes, minDynamicBlock);
}

XParser::~XParser() {
    // Read first, because the flag lies in the record destroyed next.
    const bool owned = m_doc->m_owned;
    m_doc->~CXmlDocRecord();
    if (owned)
        MemFree(m_doc, __FILE__, __LINE__);
}

size_t XParser::DocumentSize() { return sizeof(CXmlDocRecord); }

IXmlNode* XParser::Parse(char* text) {
    ASSERT(text);
    m_doc->m_textStart = text;
    // The text start is set behind a UTF-8 byte order mark, though the parser gets the whole text.
    // A shorter text stops the test at its zero byte.
    if (static_cast<uint8_t>(text[0]) == 0xEF && static_cast<uint8_t>(text[1]) == 0xBB &&
        static_cast<uint8_t>(text[2]) == 0xBF)
        m_doc->m_textStart = text + 3;
    m_doc->m_errorText = "";
    m_doc->m_errorPosition = nullptr;

    CParseScope scope(m_doc);
    try {
        // Parses in place: rapidxml writes into the text and the nodes point there, so it must
        // outlive them. An earlier tree is dropped, but its pool memory isn't reused without
        // Clear.
        m_doc->parse<PARSE_FLAGS>(text);
    } catch (const vlrx::rapidxml::parse_error& error) {
        // Drops the partial tree. The error position points into the caller's text and is valid as
        // long as that is.
        m_doc->remove_all_nodes();
        m_doc->m_errorText = error.what();
        m_doc->m_errorPosition = error.where<char>();
        return nullptr;
    }
    XRxNode* first = m_doc->first_node();
    // rapidxml accepts text without a node, such as an empty string; here that is an error placed
    // at the terminating zero.
    if (!first) {
        m_doc->m_errorText = "unexpected end of data";
        m_doc->m_errorPosition = m_doc->m_textStart + std::strlen(m_doc->m_textStart);
        return nullptr;
    }
    return m_doc->NodeIface(first);
}

IXmlNode* XParser::ClearAndParse(char* text) {
    // The text must not come from this parser's Alloc, since clearing makes that memory available
    // again.
    Clear();
    return Parse(text);
}

void XParser::Clear() {
    // The same order as in the destructor, for the same reason. Nodes, their interface objects and
    // memory from Alloc are invalid afterwards.
    m_doc->clear();
    m_doc->ClearPool();
}

const char* XParser::ErrorText() const { return m_doc->m_errorText; }

const char* XParser::ErrorPosition() const { return m_doc->m_errorPosition; }

IXmlNode* XParser::CreateRoot(const char* name, unsigned nameLength) {
    // Detaches the old tree without resetting the pool, so repeated calls use more memory until
    // Clear.
    m_doc->remove_all_nodes();
    m_doc->remove_all_attributes();
    CXmlNodeIface* root = m_doc->NewElement(name, nameLength, nullptr, 0);
    m_doc->append_node(root->m_item);
    return root;
}

// Blocks can't be given back singly; Clear or the destructor releases them together.
void* XParser::Alloc(size_t bytes, bool zeroFill, unsigned alignment) { return m_doc->Alloc(bytes, zeroFill, alignment); }
