#pragma once
// Inside the XML reader: the document record over the reader's copy of
// rapidxml and its pool. Each element and attribute record carries its
// interface object's slot and its start in the text. The copy is wrapped in a
// namespace of its own and configured for this reader only (tiny static pool,
// blocks carved from the document pool), so other users of rapidxml in one
// program keep theirs.

#include "Services/RapidXml/XParser.h"

#include <cassert>
#include <cstdlib>
#include <exception>
#include <new>

#define RAPIDXML_STATIC_POOL_SIZE 16
#define RAPIDXML_DYNAMIC_POOL_SIZE 65536
namespace vlrx {
#include "Services/RapidXml/XRapid.h"
}  // namespace vlrx
#undef RAPIDXML_STATIC_POOL_SIZE
#undef RAPIDXML_DYNAMIC_POOL_SIZE

using XRxNode = vlrx::rapidxml::xml_node<char>;
using XRxAttr = vlrx::rapidxml::xml_attribute<char>;
using XRxDoc = vlrx::rapidxml::xml_document<char>;

class CXmlNodeIface;
class CXmlAttrIface;

class CXmlDocRecord final : public IXmlAllocator, public XRxDoc {
public:
    CXmlDocRecord(XParser* owner, bool owned, void* staticBlock, size_t staticBytes, size_t minDynamic);
    ~CXmlDocRecord() override;

    void* Alloc(size_t bytes, bool zeroFill, unsigned alignment) override;
    // Frees the dynamic blocks and rewinds the first one.
    void ClearPool();

    // The interface of an item of this document, made on first request.
    CXmlNodeIface* NodeIface(XRxNode* node);
    CXmlAttrIface* AttrIface(XRxAttr* attr);
    CXmlNodeIface* MakeNodeIface(XRxNode* node);
    CXmlAttrIface* MakeAttrIface(XRxAttr* attr);
    // Alloc for the small objects made per item: carved in place while the
    // current block has room.
    void* AllocSmall(size_t bytes, unsigned alignment) {
        if (m_current) {
            const uintptr_t at =
                (reinterpret_cast<uintptr_t>(m_current->position) + alignment - 1) & ~uintptr_t{alignment - 1};
            if (at + bytes <= reinterpret_cast<uintptr_t>(m_end)) {
                m_current->position = reinterpret_cast<uint8_t*>(at + bytes);
                return reinterpret_cast<void*>(at);
            }
        }
        return Alloc(bytes, false, alignment);
    }
    // rapidxml's blocks, carved from the pool; they hold every element and attribute.
    void* RawAlloc(size_t bytes) { return Alloc(bytes, false, 16); }
    // A new element or attribute of the program's own (no source position).
    CXmlNodeIface* NewElement(const char* name, unsigned nameLength, const char* value, unsigned valueLength);
    CXmlAttrIface* NewAttribute(const char* name, unsigned nameLength, const char* value, unsigned valueLength);
    // The decimal text of value in the pool.
    const char* IntText(int value, unsigned* outLength);

    XParser* m_owner;
    bool m_owned;
    const char* m_textStart = nullptr;  // after a byte-order mark
    const char* m_errorText = "";
    const char* m_errorPosition = nullptr;

private:
    struct PoolBlock {
        PoolBlock* previous;
        uint8_t* position;
        size_t size;  // data bytes after the header
    };
    // A dynamic block of at least `size` data bytes: a kept one when one fits.
    PoolBlock* TakeBlock(size_t size);

    PoolBlock* m_static;   // null when the caller's block cannot hold a header
    size_t m_staticBytes;
    size_t m_minDynamic;
    PoolBlock* m_current;  // the block allocations are carved from
    uint8_t* m_end;        // of the current block

    // Dynamic blocks kept from earlier parses for the next ones, up to a bound,
    // so that parsing document after document takes no fresh memory.
    static constexpr size_t KEPT_BYTES_MAX = 4u << 20;
    PoolBlock* m_kept = nullptr;
    size_t m_keptBytes = 0;
};

// Interface objects: the item, the document and where the item started in
// the text. What elements and attributes share is written once.
template <class Iface, class Item>
class TXmlItemIface : public Iface {
public:
    TXmlItemIface(Item* item, CXmlDocRecord* doc) : m_item(item), m_doc(doc) {}

    const char* Name() const override { return m_item->name(); }
    unsigned NameLength() const override { return static_cast<unsigned>(m_item->name_size()); }
    const char* Value() const override { return m_item->value(); }
    int32_t ValueAsInt() const override { return StrToLong(m_item->value(), nullptr, 10); }
    uint32_t ValueAsUnsigned() const override { return StrToUnsigned(m_item->value(), nullptr, 10); }
    int64_t ValueAsInt64() const override { return StrToInt64(m_item->value(), nullptr, 10); }
    unsigned ValueLength() const override { return static_cast<unsigned>(m_item->value_size()); }
    int SourceOffset() const override {
        if (!m_item->m_position || !m_item->document())
            return -1;
        return static_cast<int>(m_item->m_position - m_doc->m_textStart);
    }
    void SetName(const char* text, unsigned length) override { m_item->name(text, Measure(text, length)); }
    void SetValue(int value) override {
        unsigned length = 0;
        const char* text = m_doc->IntText(value, &length);
        m_item->value(text, length);
    }
    void SetValue(const char* text, unsigned length) override { m_item->value(text, Measure(text, length)); }
    IXmlAllocator* Document() override { return m_item->document() ? m_doc : nullptr; }

    Item* m_item;
    CXmlDocRecord* m_doc;

private:
    static unsigned Measure(const char* text, unsigned length) {
        return text ? (length == STR_ALL ? StrLen(text) : length) : 0;
    }
};

class CXmlAttrIface final : public TXmlItemIface<IXmlAttribute, XRxAttr> {
public:
    using TXmlItemIface::TXmlItemIface;

    IXmlNode* Parent() override;
    const IXmlNode* Parent() const override;
    void Remove() override;
    IXmlAttribute* PreviousAttribute() override;
    const IXmlAttribute* PreviousAttribute() const override;
    IXmlAttribute* NextAttribute() override;
    const IXmlAttribute* NextAttribute() const override;
};

class CXmlNodeIface final : public TXmlItemIface<IXmlNode, XRxNode> {
public:
    using TXmlItemIface::TXmlItemIface;

    IXmlNode* Parent() override;
    const IXmlNode* Parent() const override;
    void Remove() override;

    const char* AttributeValue(const char* name, unsigned nameLength, unsigned* outLength) const override;
    int32_t AttributeInt(const char* name, unsigned nameLength, int32_t defaultValue) const override;
    IXmlAttribute* FindAttribute(const char* name, unsigned nameLength) override;
    const IXmlAttribute* FindAttribute(const char* name, unsigned nameLength) const override;
    IXmlAttribute* FirstAttribute() override;
    const IXmlAttribute* FirstAttribute() const override;
    IXmlAttribute* LastAttribute() override;
    const IXmlAttribute* LastAttribute() const override;
    IXmlNode* FindChild(const char* name, unsigned nameLength) override;
    const IXmlNode* FindChild(const char* name, unsigned nameLength) const override;
    IXmlNode* FindLastChild(const char* name, unsigned nameLength) override;
    const IXmlNode* FindLastChild(const char* name, unsigned nameLength) const override;
    const char* ChildValue(const char* name, unsigned nameLength, unsigned* outLength) const override;
    int32_t ChildInt(const char* name, unsigned nameLength, int32_t defaultValue) const override;
    uint32_t ChildUnsigned(const char* name, unsigned nameLength, uint32_t defaultValue) const override;
    int64_t ChildInt64(const char* name, unsigned nameLength, int64_t defaultValue) const override;
    void ChildBase64(TArray<uint8_t>* outBytes, const char* name, unsigned nameLength) const override;
    IXmlNode* PreviousSibling(const char* name, unsigned nameLength) override;
    const IXmlNode* PreviousSibling(const char* name, unsigned nameLength) const override;
    IXmlNode* NextSibling(const char* name, unsigned nameLength) override;
    const IXmlNode* NextSibling(const char* name, unsigned nameLength) const override;
    IXmlAttribute* SetAttribute(const char* name, int value, unsigned nameLength) override;
    IXmlAttribute* SetAttribute(const char* name, const char* value, unsigned nameLength,
                                unsigned valueLength) override;
    IXmlNode* AppendCopy(const IXmlNode* source) override;
    IXmlNode* AppendChild(const char* name, int value, unsigned nameLength) override;
    IXmlNode* AppendChild(const char* name, const char* value, unsigned nameLength, unsigned valueLength) override;

    // Joins the element's text and CDATA children into its value and takes
    // them out of its children.
    void GatherText();
};

inline CXmlNodeIface* CXmlDocRecord::NodeIface(XRxNode* node) {
    if (!node)
        return nullptr;
    return node->m_slot ? static_cast<CXmlNodeIface*>(node->m_slot) : MakeNodeIface(node);
}

inline CXmlAttrIface* CXmlDocRecord::AttrIface(XRxAttr* attr) {
    if (!attr)
        return nullptr;
    return attr->m_slot ? static_cast<CXmlAttrIface*>(attr->m_slot) : MakeAttrIface(attr);
}
