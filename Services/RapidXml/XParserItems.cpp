// The element and attribute interfaces of the reader.

#include "Services/RapidXml/XParserInt.h"

#include "Core/Basics/Assert.h"
#include "Services/Base64/Base64.h"

#include <cstring>

namespace {

using vlrx::rapidxml::node_cdata;
using vlrx::rapidxml::node_data;
using vlrx::rapidxml::node_element;

// A searched name, measured once per search; a null name matches everything.
struct XSearchName {
    // An explicit length lets a caller search for part of a longer text: ("id=5", 2) looks for
    // "id". With a null text the length is kept unmeasured, which does no harm because NameIs
    // returns before reading it.
    XSearchName(const char* text, unsigned length)
        : name(text), size(text && length == STR_ALL ? std::strlen(text) : length) {}
    const char* name;
    size_t size;
};

bool NameIs(const char* itemName, size_t itemLength, const XSearchName& name) {
    if (!name.name)
        return true;
    // Equal lengths are required before any byte is read, so the comparisons below stay inside
    // both names and a prefix is no match: "item" (4) against "items" (5) ends here.
    if (itemLength != name.size)
        return false;
    // Element and attribute names are a few bytes: compared here rather
    // than through a call.
    if (itemLength > 16)
        return std::memcmp(itemName, name.name, itemLength) == 0;
    for (size_t i = 0; i < itemLength; ++i) {
        if (itemName[i] != name.name[i])
            return false;
    }
    return true;
}

// A null name passes NameIs for any node, so the type test is what keeps text, CDATA and other
// non-element nodes out of child and sibling searches.
bool IsElement(const XRxNode* node, const XSearchName& name) {
    return node->type() == node_element && NameIs(node->name(), node->name_size(), name);
}

// Scans in list order, so the first of several attributes with the same name wins. It returns the
// raw record, which lets callers read a value without making an interface object.
XRxAttr* FindAttr(const XRxNode* node, const char* name, unsigned nameLength) {
    const XSearchName wanted(name, nameLength);
    for (XRxAttr* attr = node->first_attribute(); attr; attr = attr->next_attribute()) {
        if (NameIs(attr->name(), attr->name_size(), wanted))
            return attr;
    }
    return nullptr;
}

XRxNode* FindFirst(const XRxNode* node, const char* name, unsigned nameLength) {
    const XSearchName wanted(name, nameLength);
    for (XRxNode* child = node->first_node(); child; child = child->next_sibling()) {
        if (IsElement(child, wanted))
            return child;
    }
    return nullptr;
}

// Walks backwards from the end, so the last of several matching children is found without visiting
// those before it.
XRxNode* FindLast(const XRxNode* node, const char* name, unsigned nameLength) {
    const XSearchName wanted(name, nameLength);
    for (XRxNode* child = node->last_node(); child; child = child->previous_sibling()) {
        if (IsElement(child, wanted))
            return child;
    }
    return nullptr;
}

// The const overloads reach their non-const twins through this cast, so each search is written
// once. A const lookup may therefore still change the document, by making an interface object on
// first request.
template <class T>
T* Mutable(const T* p) {
    return const_cast<T*>(p);
}

}  // namespace

// ---- Attributes ----


IXmlNode* CXmlAttrIface::Parent() { return m_doc->NodeIface(m_item->parent()); }
const IXmlNode* CXmlAttrIface::Parent() const { return m_doc->NodeIface(m_item->parent()); }

void CXmlAttrIface::Remove() {
    // An attribute without a parent is in no list, so removing it a second time does nothing.
    if (XRxNode* element = m_item->parent())
        element->remove_attribute(m_item);
}

// At either end of the list the neighbour is null, and AttrIface passes null on, so callers can
// loop until they get it.
IXmlAttribute* CXmlAttrIface::PreviousAttribute() { return m_doc->AttrIface(m_item->previous_attribute()); }
const IXmlAttribute* CXmlAttrIface::PreviousAttribute() const { return m_doc->AttrIface(m_item->previous_attribute()); }
IXmlAttribute* CXmlAttrIface::NextAttribute() { return m_doc->AttrIface(m_item->next_attribute()); }
const IXmlAttribute* CXmlAttrIface::NextAttribute() const { return m_doc->AttrIface(m_item->next_attribute()); }

// ---- Elements ----

void CXmlNodeIface::GatherText() {
    // The parse kept the first piece as the value; the rest follow it as children.
    size_t total = m_item->value_size();
    // The first pass only measures, so that one allocation holds every piece. With the value "ab",
    // a text child "c", an element and a CDATA child "de", total is 2 + 1 + 2 = 5 and 6 bytes are
    // taken; the element adds nothing.
    for (XRxNode* child = m_item->first_node(); child; child = child->next_sibling()) {
        if (child->type() == node_data || child->type() == node_cdata)
            total += child->value_size();
    }
    char* joined = static_cast<char*>(m_doc->Alloc(total + 1, false, 1));
    size_t at = m_item->value_size();
    std::memcpy(joined, m_item->value(), at);
    XRxNode* child = m_item->first_node();
    while (child) {
        // Must be read before remove_node: once the child is unlinked, rapidxml no longer defines
        // its sibling links.
        XRxNode* next = child->next_sibling();
        if (child->type() == node_data || child->type() == node_cdata) {
            std::memcpy(joined + at, child->value(), child->value_size());
            at += child->value_size();
            m_item->remove_node(child);
        }
        child = next;
    }
    // The number readers get only the pointer, without a length, so the joined value has to end in
    // a zero.
    joined[at] = 0;
    m_item->value(joined, total);
    m_item->m_join_text = false;
}

IXmlNode* CXmlNodeIface::Parent() {
    // A top-level element hangs under the rapidxml document, which is itself a node but not an
    // element. The type test makes such an element report no parent instead of handing out the
    // document as one.
    XRxNode* parent = m_item->parent();
    return parent && parent->type() == node_element ? m_doc->NodeIface(parent) : nullptr;
}

const IXmlNode* CXmlNodeIface::Parent() const { return Mutable(this)->Parent(); }

void CXmlNodeIface::Remove() {
    // Uses the raw parent and not Parent(), which gives null for a top-level element; that element
    // could then never be detached from the document.
    if (XRxNode* parent = m_item->parent())
        parent->remove_node(m_item);
}

const char* CXmlNodeIface::AttributeValue(const char* name, unsigned nameLength, unsigned* outLength) const {
    // Reads the record directly, so asking for a value takes no pool memory for an interface
    // object. Attributes have no pieces to join, which is why this shortcut works here and not in
    // ChildValue.
    const XRxAttr* attr = FindAttr(m_item, name, nameLength);
    if (outLength)
        *outLength = attr ? static_cast<unsigned>(attr->value_size()) : 0;
    return attr ? attr->value() : nullptr;
}

int32_t CXmlNodeIface::AttributeInt(const char* name, unsigned nameLength, int32_t defaultValue) const {
    const XRxAttr* attr = FindAttr(m_item, name, nameLength);
    // The default covers a missing attribute only; one that is present goes to StrToLong whatever
    // its text is.
    return attr ? StrToLong(attr->value(), nullptr, 10) : defaultValue;
}

IXmlAttribute* CXmlNodeIface::FindAttribute(const char* name, unsigned nameLength) {
    return m_doc->AttrIface(FindAttr(m_item, name, nameLength));
}
const IXmlAttribute* CXmlNodeIface::FindAttribute(const char* name, unsigned nameLength) const {
    return Mutable(this)->FindAttribute(name, nameLength);
}
IXmlAttribute* CXmlNodeIface::FirstAttribute() { return m_doc->AttrIface(m_item->first_attribute()); }
const IXmlAttribute* CXmlNodeIface::FirstAttribute() const { return Mutable(this)->FirstAttribute(); }
IXmlAttribute* CXmlNodeIface::LastAttribute() { return m_doc->AttrIface(m_item->last_attribute()); }
const IXmlAttribute* CXmlNodeIface::LastAttribute() const { return Mutable(this)->LastAttribute(); }

IXmlNode* CXmlNodeIface::FindChild(const char* name, unsigned nameLength) {
    return m_doc->NodeIface(FindFirst(m_item, name, nameLength));
}
const IXmlNode* CXmlNodeIface::FindChild(const char* name, unsigned nameLength) const {
    return Mutable(this)->FindChild(name, nameLength);
}
IXmlNode* CXmlNodeIface::FindLastChild(const char* name, unsigned nameLength) {
    return m_doc->NodeIface(FindLast(m_item, name, nameLength));
}
const IXmlNode* CXmlNodeIface::FindLastChild(const char* name, unsigned nameLength) const {
    return Mutable(this)->FindLastChild(name, nameLength);
}

const char* CXmlNodeIface::ChildValue(const char* name, unsigned nameLength, unsigned* outLength) const {
    // Goes through FindChild and its interface, not FindFirst: the raw record may hold only the
    // first piece of the text until the interface is made and the pieces are joined. The numeric
    // child readers below depend on the same step.
    const IXmlNode* child = FindChild(name, nameLength);
    if (outLength)
        *outLength = child ? child->ValueLength() : 0;
    return child ? child->Value() : nullptr;
}

int32_t CXmlNodeIface::ChildInt(const char* name, unsigned nameLength, int32_t defaultValue) const {
    const IXmlNode* child = FindChild(name, nameLength);
    return child ? child->ValueAsInt() : defaultValue;
}

uint32_t CXmlNodeIface::ChildUnsigned(const char* name, unsigned nameLength, uint32_t defaultValue) const {
    const IXmlNode* child = FindChild(name, nameLength);
    return child ? child->ValueAsUnsigned() : defaultValue;
}

int64_t CXmlNodeIface::ChildInt64(const char* name, unsigned nameLength, int64_t defaultValue) const {
    const IXmlNode* child = FindChild(name, nameLength);
    return child ? child->ValueAsInt64() : defaultValue;
}

void CXmlNodeIface::ChildBase64(TArray<uint8_t>* outBytes, const char* name, unsigned nameLength) const {
    // Emptied first, so bytes from an earlier call do not survive when the child is absent or has
    // no value.
    outBytes->Clear();
    const IXmlNode* child = FindChild(name, nameLength);
    if (child && child->ValueLength())
        Base64DecodeToArray(outBytes, child->Value(), child->ValueLength());
}

IXmlNode* CXmlNodeIface::PreviousSibling(const char* name, unsigned nameLength) {
    // rapidxml defines sibling links only for a node with a parent, so a detached element has to
    // be answered before they are read.
    if (!m_item->parent())
        return nullptr;
    const XSearchName wanted(name, nameLength);
    for (XRxNode* node = m_item->previous_sibling(); node; node = node->previous_sibling()) {
        if (IsElement(node, wanted))
            return m_doc->NodeIface(node);
    }
    return nullptr;
}
const IXmlNode* CXmlNodeIface::PreviousSibling(const char* name, unsigned nameLength) const {
    return Mutable(this)->PreviousSibling(name, nameLength);
}

IXmlNode* CXmlNodeIface::NextSibling(const char* name, unsigned nameLength) {
    // A loop that removes the element it stands on must fetch the next one first; after Remove
    // this test returns null and the loop would end early.
    if (!m_item->parent())
        return nullptr;
    const XSearchName wanted(name, nameLength);
    // Starts behind this element, so feeding each result back with the same name visits the
    // matching siblings in order and ends with null. XmlChildRange steps this way.
    for (XRxNode* node = m_item->next_sibling(); node; node = node->next_sibling()) {
        if (IsElement(node, wanted))
            return m_doc->NodeIface(node);
    }
    return nullptr;
}
const IXmlNode* CXmlNodeIface::NextSibling(const char* name, unsigned nameLength) const {
    return Mutable(this)->NextSibling(name, nameLength);
}

IXmlAttribute* CXmlNodeIface::SetAttribute(const char* name, int value, unsigned nameLength) {
    unsigned length = 0;
    // The attribute keeps the pointer it is given, so the digits must lie in the document's pool;
    // a local buffer would be gone after the return.
    const char* text = m_doc->IntText(value, &length);
    return SetAttribute(name, text, nameLength, length);
}

IXmlAttribute* CXmlNodeIface::SetAttribute(const char* name, const char* value, unsigned nameLength,
                                           unsigned valueLength) {
    // FindAttr treats a null name as matching any attribute, which would overwrite the first one,
    // so null is replaced before the search.
    if (XRxAttr* existing = FindAttr(m_item, name ? name : "", nameLength)) {
        CXmlAttrIface* attr = m_doc->AttrIface(existing);
        // The attribute keeps its place in the list and its interface object, so pointers handed
        // out earlier show the new value.
        attr->SetValue(value, valueLength);
        return attr;
    }
    CXmlAttrIface* attr = m_doc->NewAttribute(name, nameLength, value, valueLength);
    // NewAttribute makes a loose record; this call gives it its parent and its place at the end of
    // the list.
    m_item->append_attribute(attr->m_item);
    return attr;
}

IXmlNode* CXmlNodeIface::AppendCopy(const IXmlNode* source) {
    ASSERT(source);
    // Reads the source through its interface, so it may belong to another document. The copy
    // shares the name and value pointers, and the memory behind them must then outlive this
    // document too.
    CXmlNodeIface* copy = m_doc->NewElement(source->Name(), source->NameLength(), source->Value(), source->ValueLength());
    m_item->append_node(copy->m_item);
    // SetAttribute replaces on a repeated name, so a name that occurs twice in the source appears
    // once in the copy, with the later value.
    for (const IXmlAttribute* attr = source->FirstAttribute(); attr; attr = attr->NextAttribute())
        copy->SetAttribute(attr->Name(), attr->Value(), attr->NameLength(), attr->ValueLength());
    // Only elements need copying here, since the text of the source is already joined in its
    // value. The recursion goes one call deeper per nesting level, and appending keeps the
    // children in order.
    for (const IXmlNode* child = source->FindChild(nullptr, STR_ALL); child; child = child->NextSibling(nullptr, STR_ALL))
        copy->AppendCopy(child);
    return copy;
}

IXmlNode* CXmlNodeIface::AppendChild(const char* name, int value, unsigned nameLength) {
    unsigned length = 0;
    const char* text = m_doc->IntText(value, &length);
    return AppendChild(name, text, nameLength, length);
}

IXmlNode* CXmlNodeIface::AppendChild(const char* name, const char* value, unsigned nameLength, unsigned valueLength) {
    // No search for an existing child, unlike SetAttribute: two calls with one name give two
    // children, and FindChild keeps returning the earlier one.
    CXmlNodeIface* child = m_doc->NewElement(name, nameLength, value, valueLength);
    m_item->append_node(child->m_item);
    return child;
}
