#pragma once
// Inside the document model: the document record, its string blocks and the
// temporary heap that binary loading puts node arrays into.

#include "Core/Basics/Str.h"
#include "Services/Xml/Xml.h"

#include "Core/Collections/SpareList.h"
#include "Services/TempHeap/TempHeap.h"

// A block of wide characters holding zero-terminated strings back to back.
struct XmlStringBlock {
    TArray<char16_t> chars{128};
    XmlStringBlock* next = nullptr;
};

class CXmlDoc {
public:
    CXmlDoc();
    ~CXmlDoc();
    CXmlDoc(const CXmlDoc&) = delete;
    CXmlDoc& operator=(const CXmlDoc&) = delete;

    CXmlNode* NewNode();
    // Returns a node and its whole subtree to the node store.
    void FreeTree(CXmlNode* node);

    // Copies a string into the current block (a new block when it is full).
    XmlStrRef AddString(const char16_t* text, unsigned length = STR_ALL);
    // A new block of `chars` characters (terminator included) that becomes current.
    XmlStringBlock* NewBlock(unsigned chars);

    CXmlNode* m_root = nullptr;
    TSpareList<CXmlNode> m_nodes;
    XmlStringBlock* m_current = nullptr;
    XmlStringBlock* m_blocks = nullptr;  // newest first
    CTempHeap m_tempHeap;
};

// Text parsing and binary reading (in XmlRead.cpp and XmlBinary.cpp).
CXmlNode* XmlParseText(CXmlDoc* doc, XmlStringBlock* block, unsigned length);
CXmlNode* XmlReadBinary(CXmlDoc* doc, uint8_t* bytes, unsigned length);
bool XmlIsBinary(const uint8_t* bytes, unsigned length);
