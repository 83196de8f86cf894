// Documents, their string blocks and the node operations.

#include "Services/Xml/XmlInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/CharClass/CharClass.h"

#include <new>

namespace {

constexpr unsigned BLOCK_CHARS = 4096;
// A block holding this many characters takes no further strings. It is a threshold, not a maximum
// size.
constexpr unsigned BLOCK_FULL_CHARS = 8192;
constexpr unsigned ATTRIBUTE_VALUE_CHARS = 1024;

// Makes a null name and an empty one compare equal in the two tests below.
const char16_t* OrEmpty(const char16_t* text) { return text ? text : u""; }

bool NameIs(const XmlStrRef& ref, const char16_t* name) { return StrCmp(OrEmpty(ref.Text()), OrEmpty(name)) == 0; }

bool NameIsNoCase(const XmlStrRef& ref, const char16_t* name) {
    return StrCmpI(OrEmpty(ref.Text()), OrEmpty(name)) == 0;
}

}  // namespace

// The address is worked out anew on each call, since the block's array can move when a string is
// added. A reference therefore outlives the pointers obtained from it.
const char16_t* XmlStrRef::Text() const { return block ? block->chars.Data() + index : nullptr; }

// ---- Document ----

CXmlDoc::CXmlDoc()
    : m_nodes("Xml nodes", 0, 1, MemCategoryGetXml()), m_tempHeap(1, MemCategoryGetXml()) {}

// The root is null when loading failed. Blocks were built by placement new in raw memory, so each
// needs its destructor run by hand before the memory goes, and its next pointer read before that.
CXmlDoc::~CXmlDoc() {
    if (m_root)
        FreeTree(m_root);
    while (m_blocks) {
        XmlStringBlock* next = m_blocks->next;
        m_blocks->~XmlStringBlock();
        MemFree(m_blocks, __FILE__, __LINE__);
        m_blocks = next;
    }
}

CXmlNode* CXmlDoc::NewNode() { return m_nodes.New(this); }

// Takes the descendants along, through the node's destructor. The node must already be out of its
// parent's list.
void CXmlDoc::FreeTree(CXmlNode* node) { m_nodes.Delete(node); }

// The new block also becomes the current one, including those made for a loaded file, so later
// strings are appended behind the loaded text or table.
XmlStringBlock* CXmlDoc::NewBlock(unsigned chars) {
    void* memory = MemAlloc(1, sizeof(XmlStringBlock), 0, false, __FILE__, __LINE__, MemCategoryGetXml());
    auto* block = new (memory) XmlStringBlock();
    block->chars.SetAlloc(chars);
    block->next = m_blocks;
    m_blocks = block;
    m_current = block;
    return block;
}

// Copies the text behind the current block's last string and terminates it. A null text is stored
// as an empty string, so the result is always a set reference.
XmlStrRef CXmlDoc::AddString(const char16_t* text, unsigned length) {
    if (!text)
        text = u"";
    if (length == STR_ALL)
        length = StrLen(text);
    XmlStringBlock* block = m_current;
    // Fullness is judged before adding, so a string is not split: with 8000 characters used, one
    // of 1000 still goes in, making 9001, and the next one opens a new block.
    if (!block || block->chars.Count() >= BLOCK_FULL_CHARS)
        block = NewBlock(BLOCK_CHARS);
    else if (block->chars.Alloc() < BLOCK_CHARS)
        block->chars.SetAlloc(block->chars.Count() + BLOCK_CHARS);
    const unsigned index = block->chars.Count();
    block->chars.SetCount(index + length + 1);
    // Taken after SetCount, which may move the array.
    char16_t* at = block->chars.Data() + index;
    for (unsigned i = 0; i < length; ++i)
        at[i] = text[i];
    at[length] = 0;
    return {block, index};
}

// ---- Nodes ----

CXmlNode::CXmlNode(CXmlDoc* doc) : m_doc(doc) {}

CXmlNode::~CXmlNode() {
    // Without recursion: a loaded tree may be deep.
    TArray<CXmlNode*> pending;
    // Pushed in reverse, so that Pop yields the first child first.
    for (unsigned i = Children(); i;)
        pending.Add(ChildAt(--i));
    // Both stores are emptied, whichever one was in use.
    m_children.Clear();
    m_tempChildCount = 0;
    while (pending.Count()) {
        CXmlNode* node = pending.Pop();
        for (unsigned i = node->Children(); i;)
            pending.Add(node->ChildAt(--i));
        // The grandchildren are already on the pending list. Emptying the node first means its own
        // destructor finds no children, which keeps FreeTree from recursing and from deleting them
        // twice.
        node->m_children.Clear();
        node->m_tempChildCount = 0;
        m_doc->FreeTree(node);
    }
}

const XmlAttrEntry& CXmlNode::AttrAt(unsigned index) const {
    if (m_flags & NODE_FLAG_USING_TEMP_HEAP) {
        ASSERT(index < m_tempAttrCount);
        return m_tempAttrs[index];
    }
    return m_attributes[index];
}

CXmlNode* CXmlNode::ChildAt(unsigned index) const {
    if (m_flags & NODE_FLAG_USING_TEMP_HEAP) {
        ASSERT(index < m_tempChildCount);
        return m_tempChildren[index];
    }
    return m_children[index];
}

// Only the arrays are copied; the child nodes stay where they are, so pointers to them remain
// good. The flag is cleared last, and from then on the accessors read the node's own arrays.
void CXmlNode::LeaveTempHeap() {
    ASSERT(m_flags & NODE_FLAG_USING_TEMP_HEAP);
    m_attributes.Assign(m_tempAttrs, m_tempAttrCount);
    m_children.Assign(m_tempChildren, m_tempChildCount);
    m_tempAttrs = nullptr;
    m_tempChildren = nullptr;
    m_tempAttrCount = 0;
    m_tempChildCount = 0;
    m_flags &= ~NODE_FLAG_USING_TEMP_HEAP;
}

CXmlNode* CXmlNode::DetachChildAt(unsigned index) {
    // While the flag is set, m_children is empty and the index would mean nothing in it.
    Own();
    CXmlNode* child = m_children[index];
    m_children.RemoveAt(index);
    return child;
}

void CXmlNode::GetAttribute(unsigned index, const char16_t** outName, const char16_t** outValue) const {
    ASSERT(index < Attrs());
    const XmlAttrEntry& entry = AttrAt(index);
    *outName = entry.name.Text();
    *outValue = entry.value.Text();
}

void CXmlNode::RemoveAttribute(const char16_t* name) {
    for (unsigned i = 0; i < Attrs(); ++i) {
        if (NameIs(AttrAt(i).name, name)) {
            // Copied only on a match, so a search that finds nothing leaves the node as loaded.
            // The copy keeps the order, so i still names the same entry.
            Own();
            m_attributes.RemoveAt(i);
            return;
        }
    }
}

unsigned CXmlNode::AttributeCount() const { return Attrs(); }

// The default stands for a missing attribute only; one with an empty value returns that value.
const char16_t* CXmlNode::GetAttribute(const char16_t* name, const char16_t* defaultValue) const {
    for (unsigned i = 0; i < Attrs(); ++i) {
        if (NameIs(AttrAt(i).name, name))
            return AttrAt(i).value.Text();
    }
    return defaultValue;
}

void CXmlNode::SetAttributeV(const char16_t* name, const char16_t* format, FmtArgs args) {
    char16_t value[ATTRIBUTE_VALUE_CHARS];
    // Formatted into a local buffer first, so arguments that point into the document's strings are
    // read before AddString can move them.
    StrPrintfV(value, ATTRIBUTE_VALUE_CHARS, format, args);
    Own();
    for (XmlAttrEntry& entry : m_attributes) {
        if (NameIs(entry.name, name)) {
            // Only the reference changes; the old value keeps its place in its block until the
            // document is freed.
            entry.value = m_doc->AddString(value);
            return;
        }
    }
    XmlAttrEntry entry;
    entry.name = m_doc->AddString(name);
    entry.value = m_doc->AddString(value);
    m_attributes.Add(entry);
}

CXmlNode* CXmlNode::FindChild(const char16_t* name, int* outIndex) const {
    for (unsigned i = 0; i < Children(); ++i) {
        if (NameIs(ChildAt(i)->m_name, name)) {
            if (outIndex)
                *outIndex = static_cast<int>(i);
            return ChildAt(i);
        }
    }
    if (outIndex)
        *outIndex = -1;
    return nullptr;
}

CXmlNode* CXmlNode::FindChildNoCase(const char16_t* name) const {
    for (unsigned i = 0; i < Children(); ++i) {
        if (NameIsNoCase(ChildAt(i)->m_name, name))
            return ChildAt(i);
    }
    return nullptr;
}

CXmlNode* CXmlNode::GetChild(unsigned index) const {
    ASSERT(index < Children());
    return ChildAt(index);
}

unsigned CXmlNode::CountChildrenNoCase(const char16_t* name) const {
    unsigned count = 0;
    for (unsigned i = 0; i < Children(); ++i)
        count += NameIsNoCase(ChildAt(i)->m_name, name);
    // Each comparison added 1 or 0.
    return count;
}

unsigned CXmlNode::ChildCount() const { return Children(); }

CXmlNode* CXmlNode::InsertChild(const char16_t* name, unsigned index) {
    Own();
    CXmlNode* child = m_doc->NewNode();
    child->m_name = m_doc->AddString(name);
    // InsertAt opens a slot and hands it back to be filled.
    m_children.InsertAt(index) = child;
    return child;
}

void CXmlNode::RemoveChild(const char16_t* name) {
    int index = -1;
    if (FindChild(name, &index))
        RemoveChildAt(static_cast<unsigned>(index));
}

void CXmlNode::RemoveChildAt(unsigned index) {
    ASSERT(index < Children());
    // Detached first, so the parent holds no pointer to a freed node.
    m_doc->FreeTree(DetachChildAt(index));
}

// Start with a cursor of 0. For children a, b, a, searching for "a" moves it to 1, then to 3, and
// the third call returns null and leaves it at 3.
CXmlNode* CXmlNode::FindNextChild(const char16_t* name, unsigned* inOutCursor) const {
    for (unsigned i = *inOutCursor; i < Children(); ++i) {
        if (NameIs(ChildAt(i)->m_name, name)) {
            *inOutCursor = i + 1;
            return ChildAt(i);
        }
    }
    return nullptr;
}

void CXmlNode::MoveChild(unsigned index, CXmlNode* newParent, unsigned newIndex) {
    ASSERT(index < Children());
    // A node lives in its document's store and its strings in that document's blocks, so it cannot
    // change documents.
    ASSERT(newParent && newParent->m_doc == m_doc);
    CXmlNode* child = DetachChildAt(index);
    newParent->Own();
    // The index applies after the child was taken out. Within one parent, moving child 0 of a, b,
    // c to index 2 gives b, c, a.
    newParent->m_children.InsertAt(newIndex) = child;
}

// The line shares its field with the flags and takes the low 24 bits; nodes from binary XML report
// 0.
unsigned CXmlNode::Line() const { return m_flags & NODE_LINE_MASK; }

const char16_t* CXmlNode::Name() const { return m_name.Text(); }

void CXmlNode::SetName(const char16_t* name) { m_name = m_doc->AddString(name); }

const char16_t* CXmlNode::Text() const { return m_text.Text(); }

// A null text becomes an empty string rather than no text, so Text() then returns an empty string
// and not null.
void CXmlNode::SetText(const char16_t* text) { m_text = m_doc->AddString(text); }

// ---- Documents ----

namespace {

CXmlDoc* NewDoc() {
    void* memory = MemAlloc(1, sizeof(CXmlDoc), 0, false, __FILE__, __LINE__, MemCategoryGetXml());
    return new (memory) CXmlDoc();
}

// The destructor must come first: it frees the tree and the blocks, which the document's raw
// memory still leads to.
void DeleteDoc(CXmlDoc* doc) {
    doc->~CXmlDoc();
    MemFree(doc, __FILE__, __LINE__);
}

// The text as one block of wide characters (see TextDecodeToWide, which
// starts it with U+FEFF; the reader passes over it as over anything before
// the first '<'). Returns the position of the terminator.
unsigned DecodeText(CXmlDoc* doc, const uint8_t* bytes, unsigned length, XmlStringBlock** outBlock) {
    // Asks for no room in advance; the decoder fills the array.
    XmlStringBlock* block = doc->NewBlock(0);
    TextDecodeToWide(length, bytes, &block->chars, false);
    *outBlock = block;
    return block->chars.Count() - 1;
}

}  // namespace

// The caller gets the root but owns the whole document, to be released with XmlDocFree.
CXmlNode* XmlDocCreate() {
    CXmlDoc* doc = NewDoc();
    doc->m_root = doc->NewNode();
    doc->m_root->SetName(u"nil");
    return doc->m_root;
}

CXmlNode* XmlLoadMemory(unsigned length, uint8_t* bytes) {
    CXmlDoc* doc = NewDoc();
    if (XmlIsBinary(bytes, length)) {
        doc->m_root = XmlReadBinary(doc, bytes, length);
    } else {
        XmlStringBlock* block = nullptr;
        const unsigned chars = DecodeText(doc, bytes, length, &block);
        doc->m_root = XmlParseText(doc, block, chars);
    }
    // Either reader may have left blocks behind, so the document is dropped as a whole and the
    // caller has nothing to free.
    if (!doc->m_root) {
        DeleteDoc(doc);
        return nullptr;
    }
    return doc->m_root;
}

// Any node of the document will do, not just the root. Every node and text of that document is
// invalid afterwards.
void XmlDocFree(CXmlNode* node) {
    if (node)
        DeleteDoc(node->Doc());
}
