#pragma once
// The program's own XML document model: a tree of wide-text nodes with
// attributes, loaded from XML text (UTF-16, UTF-8 with its mark, or ASCII) or
// from binary XML, changed through the node operations, and written back as
// indented text or as binary XML.
//
// A document is reached through its root. Nodes come from the document's
// spare list and strings from its string blocks, so freeing the document
// frees a handful of blocks. Texts returned by the node operations point
// into those blocks and stay valid until the next string is added to the
// document. A document belongs to one thread at a time.

#include "Core/Basics/StrFormat.h"
#include "Core/Collections/Array.h"

#include <cstdint>

class CXmlDoc;
struct XmlStringBlock;

// A string of the document: its block and the index of its first character.
// A null block is the empty reference, which reads as null.
struct XmlStrRef {
    XmlStringBlock* block = nullptr;
    uint32_t index = 0;

    const char16_t* Text() const;
    bool IsSet() const { return block != nullptr; }
};

struct XmlAttrEntry {
    XmlStrRef name;
    XmlStrRef value;
};

// Elements nest at most this deep in loaded documents; deeper input is a parse
// error, and the binary writer refuses deeper documents.
constexpr unsigned XML_MAX_DEPTH = 256;

class CXmlNode {
public:
    static constexpr uint32_t NODE_LINE_MASK = 0x00FFFFFF;
    static constexpr uint32_t NODE_FLAG_USING_TEMP_HEAP = 0x80000000u;

    explicit CXmlNode(CXmlDoc* doc);
    // Destroys the children (each back to the node store).
    virtual ~CXmlNode();
    CXmlNode(const CXmlNode&) = delete;
    CXmlNode& operator=(const CXmlNode&) = delete;

    virtual void GetAttribute(unsigned index, const char16_t** outName, const char16_t** outValue) const;
    virtual void RemoveAttribute(const char16_t* name);
    virtual unsigned AttributeCount() const;
    // The value of the first attribute of that name (exact); default when none.
    virtual const char16_t* GetAttribute(const char16_t* name, const char16_t* defaultValue) const;
    virtual void SetAttributeV(const char16_t* name, const char16_t* format, FmtArgs args);
    // Exact name; *outIndex (when given) is -1 when none.
    virtual CXmlNode* FindChild(const char16_t* name, int* outIndex = nullptr) const;
    virtual CXmlNode* FindChildNoCase(const char16_t* name) const;
    virtual CXmlNode* GetChild(unsigned index) const;
    virtual unsigned CountChildrenNoCase(const char16_t* name) const;
    virtual unsigned ChildCount() const;
    // A new child inserted at index (appended when index >= ChildCount()).
    virtual CXmlNode* InsertChild(const char16_t* name, unsigned index);
    virtual void RemoveChild(const char16_t* name);
    virtual void RemoveChildAt(unsigned index);
    // Searches from *cursor; on a match the cursor moves past it.
    virtual CXmlNode* FindNextChild(const char16_t* name, unsigned* inOutCursor) const;
    virtual void MoveChild(unsigned index, CXmlNode* newParent, unsigned newIndex);
    virtual unsigned Line() const;
    virtual const char16_t* Name() const;
    virtual void SetName(const char16_t* name);
    // The whole document, from its root, as UTF-8 text ending in a counted zero byte.
    virtual void WriteText(TArray<uint8_t>* outBytes, unsigned indentStep, unsigned attributesPerLine,
                           bool spaceBeforeSlash) const;
    // The same text, after a UTF-8 byte-order mark, as a file; false when it cannot be opened.
    virtual bool SaveText(const char16_t* path, unsigned indentStep, unsigned attributesPerLine,
                          bool spaceBeforeSlash) const;
    // The whole document as binary XML, appended to the array. False, with
    // nothing appended, when elements nest deeper than XML_MAX_DEPTH: no
    // reader would take the file.
    virtual bool WriteBinary(TArray<uint8_t>* outBytes) const;
    // False when the file cannot be opened, or the document not written.
    virtual bool SaveBinary(const char16_t* path) const;
    virtual const char16_t* Text() const;
    virtual void SetText(const char16_t* text);

    // Formats the value (at most 1024 characters) and sets or adds the attribute.
    template <class... A>
    void SetAttribute(const char16_t* name, const char16_t* format, const A&... args) {
        SetAttributeV(name, format, TFmtPack<A...>(args...));
    }

    CXmlDoc* Doc() const { return m_doc; }

private:
    friend class CXmlDoc;
    friend class CXmlReader;
    friend class CXmlBinaryReader;
    friend class CXmlBinaryWriter;
    friend class CXmlTextWriter;

    unsigned Attrs() const { return m_flags & NODE_FLAG_USING_TEMP_HEAP ? m_tempAttrCount : m_attributes.Count(); }
    const XmlAttrEntry& AttrAt(unsigned index) const;
    unsigned Children() const { return m_flags & NODE_FLAG_USING_TEMP_HEAP ? m_tempChildCount : m_children.Count(); }
    CXmlNode* ChildAt(unsigned index) const;
    // Copies arrays that point into the temporary heap into arrays of the node's own.
    void LeaveTempHeap();
    void Own() {
        if (m_flags & NODE_FLAG_USING_TEMP_HEAP)
            LeaveTempHeap();
    }
    // Takes the child out of the node without destroying it.
    CXmlNode* DetachChildAt(unsigned index);

    CXmlDoc* m_doc;
    uint32_t m_flags = 0;
    XmlStrRef m_name;
    XmlStrRef m_text;
    TArray<XmlAttrEntry> m_attributes{16};
    TArray<CXmlNode*> m_children{64};
    // Arrays in the document's temporary heap while NODE_FLAG_USING_TEMP_HEAP is set.
    XmlAttrEntry* m_tempAttrs = nullptr;
    CXmlNode** m_tempChildren = nullptr;
    uint32_t m_tempAttrCount = 0;
    uint32_t m_tempChildCount = 0;
};

// A new document whose root is an element named "nil"; returns the root.
CXmlNode* XmlDocCreate();
// Loads a whole file: the root, or null when the file cannot be opened, does
// not parse or gives no root.
CXmlNode* XmlLoadFile(const char16_t* path);
// The same from memory. Binary input in big-endian order is byte-swapped in
// place; nothing of the bytes is referenced afterwards.
CXmlNode* XmlLoadMemory(unsigned length, uint8_t* bytes);
// Frees the document that owns the node; null does nothing.
void XmlDocFree(CXmlNode* node);
