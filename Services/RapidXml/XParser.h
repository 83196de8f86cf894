#pragma once
// The XML reader: a document that parses UTF-8 text in place and hands out
// every element and attribute through small interfaces. Names and values are
// pointers into the parsed text (or into text the caller keeps alive), never
// copies; everything a document allocates lives in its pool and dies with it.
//
// An element's value is its whole character content: when its interface is
// first handed out, its text and CDATA pieces are joined into its value and
// taken out of its children, so the child operations see only elements.
//
// Lengths are in bytes; STR_ALL means up to the terminator. Name comparisons
// are exact. A document and everything it hands out belong to one thread.

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"

#include <cstddef>
#include <cstdint>

class CTokenTable;
class IXmlNode;

class IXmlAllocator {
public:
    // bytes (not 0) from the pool, aligned to alignment when it is above 1.
    virtual void* Alloc(size_t bytes, bool zeroFill, unsigned alignment) = 0;
    virtual ~IXmlAllocator() = default;
};

class IXmlItem {
public:
    virtual const char* Name() const = 0;  // "" when none
    virtual unsigned NameLength() const = 0;
    virtual const char* Value() const = 0;  // "" when none
    virtual int32_t ValueAsInt() const = 0;
    virtual uint32_t ValueAsUnsigned() const = 0;
    virtual int64_t ValueAsInt64() const = 0;
    virtual unsigned ValueLength() const = 0;
    // The parent element, or null.
    virtual IXmlNode* Parent() = 0;
    virtual const IXmlNode* Parent() const = 0;
    // Bytes from the start of the parsed text (after a byte-order mark) to
    // where the item starts; -1 for items the program made and for items that
    // no longer hang under a document.
    virtual int SourceOffset() const = 0;
    // The setters keep the pointer: the text must outlive the document.
    virtual void SetName(const char* text, unsigned length = STR_ALL) = 0;
    // Writes the number into a copy in the document's pool.
    virtual void SetValue(int value) = 0;
    virtual void SetValue(const char* text, unsigned length = STR_ALL) = 0;
    // Detaches the item from its parent; no memory is freed.
    virtual void Remove() = 0;
    // The document the item hangs under, or null.
    virtual IXmlAllocator* Document() = 0;
    virtual ~IXmlItem() = default;
};

class IXmlAttribute : public IXmlItem {
public:
    virtual IXmlAttribute* PreviousAttribute() = 0;
    virtual const IXmlAttribute* PreviousAttribute() const = 0;
    virtual IXmlAttribute* NextAttribute() = 0;
    virtual const IXmlAttribute* NextAttribute() const = 0;
};

// A null name in the find operations matches any element or attribute.
class IXmlNode : public IXmlItem {
public:
    // The first attribute of that name: its value and length; null and 0 when absent.
    virtual const char* AttributeValue(const char* name, unsigned nameLength, unsigned* outLength) const = 0;
    virtual int32_t AttributeInt(const char* name, unsigned nameLength, int32_t defaultValue) const = 0;
    virtual IXmlAttribute* FindAttribute(const char* name, unsigned nameLength = STR_ALL) = 0;
    virtual const IXmlAttribute* FindAttribute(const char* name, unsigned nameLength = STR_ALL) const = 0;
    virtual IXmlAttribute* FirstAttribute() = 0;
    virtual const IXmlAttribute* FirstAttribute() const = 0;
    virtual IXmlAttribute* LastAttribute() = 0;
    virtual const IXmlAttribute* LastAttribute() const = 0;
    virtual IXmlNode* FindChild(const char* name, unsigned nameLength = STR_ALL) = 0;
    virtual const IXmlNode* FindChild(const char* name, unsigned nameLength = STR_ALL) const = 0;
    virtual IXmlNode* FindLastChild(const char* name, unsigned nameLength = STR_ALL) = 0;
    virtual const IXmlNode* FindLastChild(const char* name, unsigned nameLength = STR_ALL) const = 0;
    // The first child of that name: its value and length; null and 0 when absent.
    virtual const char* ChildValue(const char* name, unsigned nameLength, unsigned* outLength) const = 0;
    virtual int32_t ChildInt(const char* name, unsigned nameLength, int32_t defaultValue) const = 0;
    virtual uint32_t ChildUnsigned(const char* name, unsigned nameLength, uint32_t defaultValue) const = 0;
    virtual int64_t ChildInt64(const char* name, unsigned nameLength, int64_t defaultValue) const = 0;
    // The child's Base64 value decoded; an absent child or empty value gives no bytes.
    virtual void ChildBase64(TArray<uint8_t>* outBytes, const char* name, unsigned nameLength = STR_ALL) const = 0;
    virtual IXmlNode* PreviousSibling(const char* name = nullptr, unsigned nameLength = STR_ALL) = 0;
    virtual const IXmlNode* PreviousSibling(const char* name = nullptr, unsigned nameLength = STR_ALL) const = 0;
    virtual IXmlNode* NextSibling(const char* name = nullptr, unsigned nameLength = STR_ALL) = 0;
    virtual const IXmlNode* NextSibling(const char* name = nullptr, unsigned nameLength = STR_ALL) const = 0;
    // Replaces the value of the attribute of that name, or appends a new one.
    virtual IXmlAttribute* SetAttribute(const char* name, int value, unsigned nameLength = STR_ALL) = 0;
    virtual IXmlAttribute* SetAttribute(const char* name, const char* value, unsigned nameLength = STR_ALL,
                                        unsigned valueLength = STR_ALL) = 0;
    // Appends a copy of the source subtree (names and values shared, not copied).
    virtual IXmlNode* AppendCopy(const IXmlNode* source) = 0;
    virtual IXmlNode* AppendChild(const char* name, int value, unsigned nameLength = STR_ALL) = 0;
    virtual IXmlNode* AppendChild(const char* name, const char* value = nullptr, unsigned nameLength = STR_ALL,
                                  unsigned valueLength = STR_ALL) = 0;

    const char* AttributeValue(const char* name, unsigned* outLength = nullptr) const {
        return AttributeValue(name, STR_ALL, outLength);
    }
    int32_t AttributeInt(const char* name, int32_t defaultValue) const {
        return AttributeInt(name, STR_ALL, defaultValue);
    }
    const char* ChildValue(const char* name, unsigned* outLength = nullptr) const {
        return ChildValue(name, STR_ALL, outLength);
    }
    int32_t ChildInt(const char* name, int32_t defaultValue) const { return ChildInt(name, STR_ALL, defaultValue); }
    uint32_t ChildUnsigned(const char* name, uint32_t defaultValue) const {
        return ChildUnsigned(name, STR_ALL, defaultValue);
    }
    int64_t ChildInt64(const char* name, int64_t defaultValue) const {
        return ChildInt64(name, STR_ALL, defaultValue);
    }
};

class CXmlDocRecord;

// Every caller sizes its documents so.
constexpr unsigned XML_PARSER_STATIC_BYTES = 50000;
constexpr unsigned XML_PARSER_DYNAMIC_BYTES = 50000;
// Elements may nest this deep; deeper text is refused as a parse error.
constexpr unsigned XML_PARSER_MAX_DEPTH = 256;

class XParser : public IXmlAllocator {
public:
    // Over caller memory: the document record at the start of the chunk, the
    // rest as the pool's first block. initChunk must exceed DocumentSize().
    XParser(void* chunk, size_t initChunk, size_t minDynamicBlock);
    // With a block of its own ("Xml" memory category) of staticBytes plus the record.
    explicit XParser(size_t staticBytes = XML_PARSER_STATIC_BYTES, size_t minDynamicBlock = XML_PARSER_DYNAMIC_BYTES);
    ~XParser() override;
    XParser(const XParser&) = delete;
    XParser& operator=(const XParser&) = delete;

    static size_t DocumentSize();

    // Parses zero-terminated UTF-8 text in place (the text is changed and
    // must outlive the document; a leading byte-order mark is skipped).
    // Returns the first top-level element, or null with the error kept.
    IXmlNode* Parse(char* text);
    IXmlNode* ClearAndParse(char* text);
    // Detaches everything and frees the pool's dynamic blocks.
    void Clear();
    const char* ErrorText() const;
    // Where in the parsed text the last error was found.
    const char* ErrorPosition() const;
    // Detaches everything (keeping the memory) and makes a new top element.
    IXmlNode* CreateRoot(const char* name, unsigned nameLength = STR_ALL);
    void* Alloc(size_t bytes, bool zeroFill = false, unsigned alignment = 1) override;

private:
    CXmlDocRecord* m_doc;
};

// ---- Null-safe readers of replies: a null node gives the default ----

// The attribute's value; default (and outLength = its length) when absent.
const char* XmlAttrText(const IXmlNode* node, const char* name, unsigned nameLength, const char* defaultText,
                        unsigned* outLength);
inline const char* XmlAttrText(const IXmlNode* node, const char* name, const char* defaultText,
                               unsigned* outLength = nullptr) {
    return XmlAttrText(node, name, STR_ALL, defaultText, outLength);
}
int64_t XmlAttrInt64(const IXmlNode* node, const char* name, int64_t defaultValue);
int32_t XmlAttrLong(const IXmlNode* node, const char* name, unsigned nameLength, int32_t defaultValue);
// The child's value; default (outLength untouched) when absent.
const char* XmlChildText(const IXmlNode* node, const char* name, unsigned nameLength, const char* defaultText,
                         unsigned* outLength);
inline const char* XmlChildText(const IXmlNode* node, const char* name, const char* defaultText,
                                unsigned* outLength = nullptr) {
    return XmlChildText(node, name, STR_ALL, defaultText, outLength);
}
int32_t XmlChildLong(const IXmlNode* node, const char* name, unsigned nameLength, int32_t defaultValue);
inline int32_t XmlChildLong(const IXmlNode* node, const char* name, int32_t defaultValue) {
    return XmlChildLong(node, name, STR_ALL, defaultValue);
}
uint32_t XmlChildUnsigned(const IXmlNode* node, const char* name, uint32_t defaultValue);
int64_t XmlChildInt64(const IXmlNode* node, const char* name, unsigned nameLength, int64_t defaultValue);
const IXmlNode* XmlChild(const IXmlNode* node, const char* name, unsigned nameLength = STR_ALL);
const IXmlNode* XmlNextSibling(const IXmlNode* node, const char* name, unsigned nameLength = STR_ALL);

// The children of a node that carry one name, for range-for loops.
class XmlChildRange {
public:
    class Iterator {
    public:
        Iterator(const IXmlNode* node, const XmlChildRange* range) : m_node(node), m_range(range) {}
        const IXmlNode* operator*() const { return m_node; }
        Iterator& operator++() {
            m_node = m_node->NextSibling(m_range->m_name, STR_ALL);
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_node == other.m_node && m_range == other.m_range; }

    private:
        const IXmlNode* m_node;
        const XmlChildRange* m_range;
    };

    XmlChildRange(const IXmlNode* node, const char* name) : m_parent(node), m_name(name) {}
    Iterator begin() const { return Iterator(m_parent ? m_parent->FindChild(m_name, STR_ALL) : nullptr, this); }
    Iterator end() const { return Iterator(nullptr, this); }

private:
    const IXmlNode* m_parent;
    const char* m_name;
};

// ---- Log formatting ----

// The subtree as indented text (values of elements named in the mask table
// written as "********"); a zero byte follows the output, not counted.
void XmlNodeToText(TArray<uint8_t>* outBytes, const IXmlNode* node, const CTokenTable* maskTable);
// Parses a copy of the text and writes it as XmlNodeToText does; a text that
// does not parse gives "Error (char %u): %s" (position from 1) and false.
bool XmlFormatForLog(TArray<uint8_t>* outBytes, const char* text, const CTokenTable* maskTable);
