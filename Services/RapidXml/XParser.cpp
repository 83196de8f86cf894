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

void* XParserRapidAlloc(std::size_t bytes) {
    ASSERT(t_parsingDoc);
    return t_parsingDoc->RawAlloc(bytes);
}

// The blocks belong to the document pool, which frees them all at once.
void XParserRapidFree(void*) {}

class CParseScope {
public:
    explicit CParseScope(CXmlDocRecord* doc) : m_previous(t_parsingDoc) { t_parsingDoc = doc; }
    ~CParseScope() { t_parsingDoc = m_previous; }
    CParseScope(const CParseScope&) = delete;
    CParseScope& operator=(const CParseScope&) = delete;

private:
    CXmlDocRecord* m_previous;
};

constexpr int PARSE_FLAGS =
    vlrx::rapidxml::parse_no_element_values | vlrx::rapidxml::parse_validate_closing_tags;

uintptr_t AlignUp(uintptr_t value, unsigned alignment) { return (value + alignment - 1) & ~uintptr_t{alignment - 1}; }

// Past the closing quote of the value quoted at p, or at the terminator.
// Attribute values are short: a plain loop beats a library search's set-up.
const char* SkipQuoted(const char* p) {
    const char quote = *p++;
    while (*p && *p != quote)
        ++p;
    return *p ? p + 1 : p;
}

const char* SkipPast(const char* p, const char* end) {
    const char* found = std::strstr(p, end);
    return found ? found + std::strlen(end) : p + std::strlen(p);
}

// rapidxml parses nested elements by recursion. Elements nested deeper than
// the limit are refused before it runs: returns where the first element too
// deep starts, or null. Follows the element structure as rapidxml reads it
// (comments, CDATA, processing instructions, declarations and quoted
// attribute values skipped); text that is malformed otherwise is left to
// rapidxml's own errors. The C library finds each tag; the tags themselves
// are walked byte by byte.
const char* XParserFindTooDeep(const char* text) {
    // A text with no more tags than the limit cannot nest deeper.
    unsigned opens = 0;
    for (const char* p = text; opens <= XML_PARSER_MAX_DEPTH && (p = std::strchr(p, '<')) != nullptr; ++p)
        ++opens;
    if (opens <= XML_PARSER_MAX_DEPTH)
        return nullptr;

    unsigned depth = 0;
    const char* p = text;
    while ((p = std::strchr(p, '<')) != nullptr) {
        const char next = p[1];
        if (next == '/') {
            if (depth)
                --depth;
            p += 2;
            while (*p && *p != '>')
                ++p;
            if (*p)
                ++p;
        } else if (next == '?') {
            p = SkipPast(p + 2, "?>");
        } else if (next == '!' && p[2] == '-' && p[3] == '-') {
            p = SkipPast(p + 4, "-->");
        } else if (next == '!' && std::strncmp(p, "<![CDATA[", 9) == 0) {
            p = SkipPast(p + 9, "]]>");
        } else if (next == '!') {
            // A declaration; its internal subset may hold bracketed parts.
            unsigned brackets = 0;
            ++p;
            while (*p && !(*p == '>' && brackets == 0)) {
                if (*p == '[')
                    ++brackets;
                else if (*p == ']' && brackets)
                    --brackets;
                else if (*p == '"' || *p == '\'') {
                    p = SkipQuoted(p);
                    continue;
                }
                ++p;
            }
            if (*p)
                ++p;
        } else {
            if (++depth > XML_PARSER_MAX_DEPTH)
                return p;
            const char* start = p;
            ++p;
            // The tag's end, quoted values skipped: tags are short, a plain
            // loop beats a library search's set-up.
            for (char c = *p; c && c != '>'; c = *p) {
                if (c == '"' || c == '\'')
                    p = SkipQuoted(p);
                else
                    ++p;
            }
            if (!*p)
                return nullptr;
            if (p > start + 1 && p[-1] == '/')
                --depth;
            ++p;
        }
    }
    return nullptr;
}

}  // namespace

// ---- Document record and pool ----

CXmlDocRecord::CXmlDocRecord(XParser* owner, bool owned, void* staticBlock, size_t staticBytes, size_t minDynamic)
    : m_owner(owner), m_owned(owned), m_static(nullptr), m_staticBytes(0), m_minDynamic(minDynamic),
      m_current(nullptr), m_end(nullptr) {
    set_allocator(XParserRapidAlloc, XParserRapidFree);
    const uintptr_t start = AlignUp(reinterpret_cast<uintptr_t>(staticBlock), alignof(PoolBlock));
    const uintptr_t end = reinterpret_cast<uintptr_t>(staticBlock) + staticBytes;
    if (staticBlock && end > start + sizeof(PoolBlock)) {
        m_static = reinterpret_cast<PoolBlock*>(start);
        m_staticBytes = end - start;
    }
    ClearPool();
}

CXmlDocRecord::~CXmlDocRecord() {
    clear();
    ClearPool();
    while (PoolBlock* block = m_kept) {
        m_kept = block->previous;
        MemFree(block, __FILE__, __LINE__);
    }
    m_keptBytes = 0;
}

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
    m_lastRaw = 0;
    m_current = m_static;
    if (m_static) {
        m_static->previous = nullptr;
        m_static->position = reinterpret_cast<uint8_t*>(m_static + 1);
        m_static->size = m_staticBytes - sizeof(PoolBlock);
        m_end = reinterpret_cast<uint8_t*>(m_static) + m_staticBytes;
    } else {
        m_end = nullptr;
    }
    m_rawBlocks.Clear();
}

void* CXmlDocRecord::Alloc(size_t bytes, bool zeroFill, unsigned alignment) {
    ASSERT(bytes);
    if (alignment < 1)
        alignment = 1;
    ASSERT((alignment & (alignment - 1)) == 0);
    uint8_t* result = nullptr;
    if (m_current) {
        const uintptr_t at = AlignUp(reinterpret_cast<uintptr_t>(m_current->position), alignment);
        if (at <= reinterpret_cast<uintptr_t>(m_end) && bytes <= reinterpret_cast<uintptr_t>(m_end) - at)
            result = reinterpret_cast<uint8_t*>(at);
    }
    if (!result) {
        size_t size = bytes + alignment;
        if (size < m_minDynamic)
            size = m_minDynamic;
        PoolBlock* block = TakeBlock(size);
        block->previous = m_current;
        block->position = reinterpret_cast<uint8_t*>(block + 1);
        m_current = block;
        m_end = block->position + block->size;
        result = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(block->position), alignment));
    }
    m_current->position = result + bytes;
    if (zeroFill)
        std::memset(result, 0, bytes);
    return result;
}

CXmlDocRecord::PoolBlock* CXmlDocRecord::TakeBlock(size_t size) {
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

// ---- Side table: item -> interface object ----

static_assert(sizeof(XRxNode) >= 32 && sizeof(XRxAttr) >= 32, "one shadow slot per item");

void* CXmlDocRecord::RawAlloc(size_t bytes) {
    // The block and its shadow in one piece of the pool.
    const size_t slots = (bytes >> SHADOW_SHIFT) + 1;
    const size_t rawBytes = (bytes + alignof(void*) - 1) & ~(alignof(void*) - 1);
    uint8_t* block = static_cast<uint8_t*>(Alloc(rawBytes + slots * sizeof(void*), false, 16));
    void** shadow = reinterpret_cast<void**>(block + rawBytes);
    std::memset(static_cast<void*>(shadow), 0, slots * sizeof(void*));
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    unsigned at = m_rawBlocks.Count();
    while (at && m_rawBlocks[at - 1].start > start)
        --at;
    m_rawBlocks.InsertAt(at) = {start, start + bytes, shadow};
    return block;
}

void** CXmlDocRecord::ShadowSlot(const void* item) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(item);
    if (m_lastRaw < m_rawBlocks.Count()) {
        const RawBlock& last = m_rawBlocks[m_lastRaw];
        if (last.start <= address && address < last.end)
            return &last.shadow[(address - last.start) >> SHADOW_SHIFT];
    }
    unsigned low = 0;
    unsigned high = m_rawBlocks.Count();
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        if (m_rawBlocks[mid].end <= address)
            low = mid + 1;
        else
            high = mid;
    }
    // Items come from rapidxml's blocks only.
    ASSERT(low < m_rawBlocks.Count() && m_rawBlocks[low].start <= address);
    m_lastRaw = low;
    const RawBlock& block = m_rawBlocks[low];
    return &block.shadow[(address - block.start) >> SHADOW_SHIFT];
}

CXmlNodeIface* CXmlDocRecord::NodeIface(XRxNode* node) {
    if (!node)
        return nullptr;
    // The pool's allocations below leave rapidxml's blocks, and so the slot, where they are.
    void** slot = ShadowSlot(node);
    if (*slot)
        return static_cast<CXmlNodeIface*>(*slot);
    // Items the program makes get their interface at once, so an item met
    // here was parsed: an element starts at the '<' before its name.
    const char* position = node->type() == vlrx::rapidxml::node_element ? node->name() - 1 : node->value();
    auto* iface = new (Alloc(sizeof(CXmlNodeIface), false, alignof(CXmlNodeIface)))
        CXmlNodeIface(node, this, position);
    *slot = iface;
    if (node->type() == vlrx::rapidxml::node_element && node->value_size() == 0)
        iface->GatherText();
    return iface;
}

CXmlAttrIface* CXmlDocRecord::AttrIface(XRxAttr* attr) {
    if (!attr)
        return nullptr;
    void** slot = ShadowSlot(attr);
    if (*slot)
        return static_cast<CXmlAttrIface*>(*slot);
    auto* iface = new (Alloc(sizeof(CXmlAttrIface), false, alignof(CXmlAttrIface)))
        CXmlAttrIface(attr, this, attr->name());
    *slot = iface;
    return iface;
}

CXmlNodeIface* CXmlDocRecord::NewElement(const char* name, unsigned nameLength, const char* value,
                                         unsigned valueLength) {
    CParseScope scope(this);
    XRxNode* node = allocate_node(vlrx::rapidxml::node_element);
    node->name(name ? name : "", name ? (nameLength == STR_ALL ? StrLen(name) : nameLength) : 0);
    if (value)
        node->value(value, valueLength == STR_ALL ? StrLen(value) : valueLength);
    auto* iface = new (Alloc(sizeof(CXmlNodeIface), false, alignof(CXmlNodeIface)))
        CXmlNodeIface(node, this, nullptr);
    *ShadowSlot(node) = iface;
    return iface;
}

CXmlAttrIface* CXmlDocRecord::NewAttribute(const char* name, unsigned nameLength, const char* value,
                                           unsigned valueLength) {
    CParseScope scope(this);
    XRxAttr* attr = allocate_attribute();
    attr->name(name ? name : "", name ? (nameLength == STR_ALL ? StrLen(name) : nameLength) : 0);
    if (value)
        attr->value(value, valueLength == STR_ALL ? StrLen(value) : valueLength);
    auto* iface = new (Alloc(sizeof(CXmlAttrIface), false, alignof(CXmlAttrIface)))
        CXmlAttrIface(attr, this, nullptr);
    *ShadowSlot(attr) = iface;
    return iface;
}

const char* CXmlDocRecord::IntText(int value, unsigned* outLength) {
    char buffer[12];
    const unsigned length = StrFromInt(value, buffer, sizeof(buffer));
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
    const uintptr_t record = AlignUp(reinterpret_cast<uintptr_t>(base), alignof(CXmlDocRecord));
    ASSERTMSG(record + sizeof(CXmlDocRecord) <= reinterpret_cast<uintptr_t>(base) + initChunk,
              "initChunk > sizeof(*m_doc)");
    uint8_t* rest = reinterpret_cast<uint8_t*>(record) + sizeof(CXmlDocRecord);
    m_doc = new (reinterpret_cast<void*>(record))
        CXmlDocRecord(this, false, rest, base + initChunk - rest, minDynamicBlock);
}

XParser::XParser(size_t staticBytes, size_t minDynamicBlock) {
    const size_t bytes = sizeof(CXmlDocRecord) + staticBytes;
    void* block = MemAlloc(1, bytes, alignof(CXmlDocRecord) > 16 ? alignof(CXmlDocRecord) : 0, false, __FILE__,
                           __LINE__, MemCategoryGetXml());
    uint8_t* rest = static_cast<uint8_t*>(block) + sizeof(CXmlDocRecord);
    m_doc = new (block) CXmlDocRecord(this, true, rest, staticBytes, minDynamicBlock);
}

XParser::~XParser() {
    const bool owned = m_doc->m_owned;
    m_doc->~CXmlDocRecord();
    if (owned)
        MemFree(m_doc, __FILE__, __LINE__);
}

size_t XParser::DocumentSize() { return sizeof(CXmlDocRecord); }

IXmlNode* XParser::Parse(char* text) {
    ASSERT(text);
    m_doc->m_textStart = text;
    if (static_cast<uint8_t>(text[0]) == 0xEF && static_cast<uint8_t>(text[1]) == 0xBB &&
        static_cast<uint8_t>(text[2]) == 0xBF)
        m_doc->m_textStart = text + 3;
    m_doc->m_errorText = "";
    m_doc->m_errorPosition = nullptr;

    if (const char* tooDeep = XParserFindTooDeep(m_doc->m_textStart)) {
        m_doc->remove_all_nodes();
        m_doc->m_errorText = "elements nested too deeply";
        m_doc->m_errorPosition = tooDeep;
        return nullptr;
    }

    CParseScope scope(m_doc);
    try {
        m_doc->parse<PARSE_FLAGS>(text);
    } catch (const vlrx::rapidxml::parse_error& error) {
        m_doc->remove_all_nodes();
        m_doc->m_errorText = error.what();
        m_doc->m_errorPosition = error.where<char>();
        return nullptr;
    }
    XRxNode* first = m_doc->first_node();
    if (!first) {
        m_doc->m_errorText = "unexpected end of data";
        m_doc->m_errorPosition = m_doc->m_textStart + std::strlen(m_doc->m_textStart);
        return nullptr;
    }
    return m_doc->NodeIface(first);
}

IXmlNode* XParser::ClearAndParse(char* text) {
    Clear();
    return Parse(text);
}

void XParser::Clear() {
    m_doc->clear();
    m_doc->ClearPool();
}

const char* XParser::ErrorText() const { return m_doc->m_errorText; }

const char* XParser::ErrorPosition() const { return m_doc->m_errorPosition; }

IXmlNode* XParser::CreateRoot(const char* name, unsigned nameLength) {
    m_doc->remove_all_nodes();
    m_doc->remove_all_attributes();
    CXmlNodeIface* root = m_doc->NewElement(name, nameLength, nullptr, 0);
    m_doc->append_node(root->m_item);
    return root;
}

void* XParser::Alloc(size_t bytes, bool zeroFill, unsigned alignment) { return m_doc->Alloc(bytes, zeroFill, alignment); }
