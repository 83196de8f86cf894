#pragma once
// A rectangle sheet hands out non-overlapping integer rectangles of the
// requested sizes from a fixed width × height area and takes them back,
// merging freed neighbours again. It is a binary tree of nodes: an
// allocation splits a free leaf until a leaf of exactly the size remains.
// One thread uses a sheet.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/SpareList.h"

// {x0, y0, x1, y1}, ends exclusive.
struct RectSheetRect {
    int32_t x0, y0, x1, y1;
};

class CRectSheet {
public:
    struct Node;

    // Made by RectSheetCreate and freed by the last Release.
    explicit CRectSheet(const Coord2u& size);
    ~CRectSheet();

    void Release();
    void AddRef();
    unsigned GetRefCount() const { return m_refCount; }

    // A handle for Free, with the rectangle; null and a zero rectangle when
    // the size does not fit.
    Node* Alloc(const Coord2u& size, RectSheetRect* rect);
    // Returns a rectangle of Alloc; a foreign or stale handle is an assertion.
    void Free(Node* node);
    void GetSize(Coord2u* size) const;
    bool IsFull() const { return m_freeTexels == 0; }
    uint64_t GetFreeTexels() const { return m_freeTexels; }

private:
    Node* NewNode(Node* parent, const RectSheetRect& rect);
    Node* Insert(uint32_t w, uint32_t h, Node* node);
    void FreeTree(Node* node);

    unsigned m_refCount = 1;
    uint64_t m_totalTexels;
    uint64_t m_freeTexels;
    Node* m_root = nullptr;
    TSpareList<Node> m_nodes;
};

// A sheet with one reference, its whole area one free leaf.
CRectSheet* RectSheetCreate(const Coord2u& size);
