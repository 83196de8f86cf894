#pragma once
// A chunk's box map: which boxes of the chunk's box tree are split, the list
// of leaf boxes in drawing order (a Moore curve), and the triangle map of the
// leaf boxes' bisection trees. Two maps with equal leaf count and signature
// have the same shape.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/TerrainClient/TrnTable.h"

constexpr unsigned TRN_BOX_MAP_BYTES = 172;
constexpr unsigned TRN_TRI_MAP_BYTES = TRN_TRI_MAP_BITS / 8;

class CTrnChunkBox {
public:
    CTrnChunkBox() { Reset(); }

    void Reset();
    // Clears the box map only: the triangle map stays as the last triangulation left it.
    void ResetBoxes();
    void SetAll();
    // Takes rhs's shape and moves its leaf list into this map.
    void CopyFrom(CTrnChunkBox& rhs);
    void SwapInLeaves(CTrnChunkBox& rhs);

    bool IsPresent(unsigned box) const;
    bool IsSplit(unsigned box) const;
    void Split(unsigned box);
    unsigned ContainingLeaf(unsigned box) const;
    void BuildLeafList();
    bool SameShape(const CTrnChunkBox& rhs) const {
        return m_leafCount == rhs.m_leafCount && m_signature == rhs.m_signature;
    }

    unsigned LeafCount() const { return m_leafCount; }
    uint32_t Signature() const { return m_signature; }
    const TArray<uint16_t>& Leaves() const { return m_leaves; }

    // The triangle tree of one box, in the canonical node numbering cut to the box's size.
    unsigned TriNodeCount(unsigned box) const;
    bool TriPresent(unsigned box, unsigned node) const;
    void TriSetChildren(unsigned box, unsigned node);
    bool TriIsSplit(unsigned box, unsigned node) const;
    bool TriIsInner(unsigned box, unsigned node) const { return node + 1 < TriNodeCount(box) / 2; }
    void TriReset(unsigned box);

private:
    bool Bit(unsigned bit) const { return (m_tri[bit >> 3] >> (bit & 7)) & 1; }

    uint32_t m_leafCount;
    uint32_t m_signature;
    uint8_t m_boxMap[TRN_BOX_MAP_BYTES];
    uint8_t m_tri[TRN_TRI_MAP_BYTES];
    TArray<uint16_t> m_leaves;
};
