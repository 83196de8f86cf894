/*
 * Records how one chunk is subdivided: a quadtree of boxes and, inside each box, two binary
 * triangle trees, both held as bits. Split adds four children at a time and updates the leaf count
 * and signature, while the Tri methods work in a box's own bit range. The leaf list does not
 * follow these changes; BuildLeafList derives it from the box map when called.
 */
#include "Engine/Map/TerrainClient/TrnChunkBox.h"

#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"

void CTrnChunkBox::Reset() {
    ResetBoxes();
    memset(m_tri, 0, sizeof(m_tri));
}

void CTrnChunkBox::ResetBoxes() {
    m_leafCount = 1;
    m_signature = 0;
    memset(m_boxMap, 0, sizeof(m_boxMap));
    m_boxMap[0] = 0xFF;
}

void CTrnChunkBox::SetAll() {
    memset(m_boxMap, 0xFF, sizeof(m_boxMap));
    memset(m_tri, 0xFF, sizeof(m_tri));
    m_leafCount = 1024;
    m_signature = 0xFFFFFFFFu;
}

void CTrnChunkBox::CopyFrom(CTrnChunkBox& rhs) {
    ASSERTMSG(&rhs != this, "rhs != this");
    m_leafCount = rhs.m_leafCount;
    m_signature = rhs.m_signature;
    memcpy(m_boxMap, rhs.m_boxMap, sizeof(m_boxMap));
    memcpy(m_tri, rhs.m_tri, sizeof(m_tri));
    // The leaf list is moved, not copied: rhs keeps its maps but has to rebuild its list.
    m_leaves = std::move(rhs.m_leaves);
    rhs.m_leaves.Clear();
}

void CTrnChunkBox::SwapInLeaves(CTrnChunkBox& rhs) {
    ASSERTMSG(&rhs != this, "rhs != this");
    m_leaves = std::move(rhs.m_leaves);
    rhs.m_leaves.Clear();
}

bool CTrnChunkBox::IsPresent(unsigned box) const {
    if (box == 0) return true;
    const unsigned bit = box - 1;
    return (m_boxMap[1 + bit / 8] >> (bit % 8)) & 1;
}

bool CTrnChunkBox::IsSplit(unsigned box) const {
    if (box >= TRN_SPLITTABLE_BOXES) return false;
    // Box b has children 4b + 1 to 4b + 4, whose bits fill one nibble: box 3 owns boxes 13 to 16,
    // the high half of byte 2.
    return (m_boxMap[1 + box / 2] >> (4 * (box % 2))) & 0xF;
}

void CTrnChunkBox::Split(unsigned box) {
    ASSERTMSG(box < TRN_SPLITTABLE_BOXES, "index < (MathRaise4(CHUNK_SIZE_LOG2) - 1) / 3");
    ASSERTMSG(IsPresent(box), "m_boxMap[offset] & mask");
    m_boxMap[1 + box / 2] |= static_cast<uint8_t>(0xF << (4 * (box % 2)));
    m_leafCount += 3;
    // The running leaf count makes the signature depend on the order of splits: after the root,
    // splitting 1 then 2 adds 6 + 8 to the low half, 2 then 1 adds 5 + 11.
    m_signature += (m_leafCount ^ box) | (box << 16);
}

// Climbs to the nearest present ancestor: with only the root split, box 16 leads to box 3. A
// present box comes back itself, even when it is split.
unsigned CTrnChunkBox::ContainingLeaf(unsigned box) const {
    for (unsigned b = box; b != 0; b = (b - 1) / 4) {
        if (IsPresent(b)) return b;
    }
    return 0;
}

void CTrnChunkBox::BuildLeafList() {
    uint16_t stack[TRN_BOXES];
    unsigned top = 0;
    m_leaves.Clear();
    stack[top++] = 0;
    while (top) {
        const unsigned box = stack[--top];
        if (!IsSplit(box)) {
            m_leaves.Add(static_cast<uint16_t>(box));
            continue;
        }
        // Push in reverse visiting order so the first child comes off first.
        uint16_t order[4];
        order[0] = static_cast<uint16_t>(4 * box + 1 + g_trnTables.box[box].firstChildOffset);
        for (unsigned k = 1; k < 4; ++k) order[k] = g_trnTables.box[order[k - 1]].nextChild;
        for (unsigned k = 4; k-- > 0;) stack[top++] = order[k];
    }
}

unsigned CTrnChunkBox::TriNodeCount(unsigned box) const {
    const unsigned s = g_trnTables.box[box].size;
    // Counts two binary trees level by level: size 2 gives 2 + 4 + 8 = 14 nodes, size 1 just the
    // two roots.
    return 4 * s * s - 2;
}

bool CTrnChunkBox::TriPresent(unsigned box, unsigned node) const {
    return Bit(g_trnTables.box[box].triBitOffset + node);
}

void CTrnChunkBox::TriSetChildren(unsigned box, unsigned node) {
    ASSERTMSG(TriIsInner(box, node), "triIndex < nodeCount / 2 - 1");
    for (unsigned child = 2 * node + 2; child <= 2 * node + 3; ++child) {
        const unsigned bit = g_trnTables.box[box].triBitOffset + child;
        m_tri[bit >> 3] |= static_cast<uint8_t>(1u << (bit & 7));
    }
}

bool CTrnChunkBox::TriIsSplit(unsigned box, unsigned node) const {
    if (!TriIsInner(box, node)) return false;
    const unsigned offset = g_trnTables.box[box].triBitOffset;
    return Bit(offset + 2 * node + 2) && Bit(offset + 2 * node + 3);
}

void CTrnChunkBox::TriReset(unsigned box) {
    const unsigned offset = g_trnTables.box[box].triBitOffset;
    const unsigned count = TriNodeCount(box);
    // Cleared bit by bit because a box's range need not fill whole bytes, and another box's bits
    // may share the first or last one.
    for (unsigned bit = offset; bit < offset + count; ++bit) m_tri[bit >> 3] &= static_cast<uint8_t>(~(1u << (bit & 7)));
    m_tri[offset >> 3] |= static_cast<uint8_t>(1u << (offset & 7));
    m_tri[(offset + 1) >> 3] |= static_cast<uint8_t>(1u << ((offset + 1) & 7));
}
