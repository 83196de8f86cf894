/*
 * Turns polygon edges into a bit mask in two stages. AddEdge clips an edge and queues it; Flush
 * then draws the queue as one count per row into tile counters, runs over each row from left to
 * right to turn counts into spans, and ORs the spans into the 8 x 8 blocks along with their full
 * and partial bits. Create has to come first, and queries see an edge only after Flush. Every
 * flush leaves the tiles zeroed, which the next one relies on.
 */
#include "Engine/Services/Polygon/PolyRaster.h"

#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"

namespace {

// Transposes an 8 x 8 bit matrix: bit (8i + j) moves to bit (8j + i).
uint64_t Transpose8(uint64_t x) {
    // Swaps single bits, then 2 x 2 groups, then 4 x 4 groups across the diagonal. Bit 1 (row 0,
    // column 1) is caught by the first mask and lands on bit 8 (row 1, column 0).
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    return x ^ t ^ (t << 28);
}

__extension__ typedef __int128 ClipWide;

// Clip products of two 32-bit spans pass 32 bits (and, at the extremes of
// both, 63): they run wide, and the result lies between the edge's own
// endpoints, so it fits back into 32 bits.
int32_t Interpolate(int64_t base, int64_t num, int64_t other0, int64_t other1, int64_t den) {
    const ClipWide product = static_cast<ClipWide>(num) * (other1 - other0);
    return static_cast<int32_t>(base + static_cast<int64_t>(product / den));
}

}  // namespace

void CPolyRasterizer::Create(unsigned width, unsigned height) {
    ASSERTMSG(width % TILE_CX == 0, "dims.x % TILE_CX == 0");
    ASSERTMSG(height % TILE_CY == 0, "dims.y % TILE_CY == 0");
    m_width = width;
    m_height = height;
    const unsigned blocks = (width / 8) * (height / 8);
    m_mask.SetCount(blocks);
    // One bit per block, rounded up to whole words: a 32 x 64 mask has 32 blocks and needs one
    // word.
    m_fullBlocks.SetCount((blocks + 31) / 32);
    m_partialBlocks.SetCount((blocks + 31) / 32);
    m_tiles.SetCount((width / TILE_CX) * (height / TILE_CY));
    m_dirty.SetCount(m_tiles.Count());
    if (m_tiles.Count())
        std::memset(m_tiles.Data(), 0, sizeof(Tile) * m_tiles.Count());
    if (m_dirty.Count())
        std::memset(m_dirty.Data(), 0, m_dirty.Count());
    Clear();
}

// The tiles need no reset here, because they hold counts only while Flush runs; pending edges are
// dropped undrawn.
void CPolyRasterizer::Clear() {
    for (uint64_t& word : m_mask)
        word = 0;
    for (uint32_t& word : m_fullBlocks)
        word = 0;
    for (uint32_t& word : m_partialBlocks)
        word = 0;
    m_edges.Clear();
}

void CPolyRasterizer::AddEdge(PolyRasterPoint p0, PolyRasterPoint p1) {
    ClipX(p0, p1);
}

// lo and hi refer to the local copies a and b, so clipping either one keeps the direction from a
// to b, which decides the sign of the counts.
void CPolyRasterizer::ClipX(PolyRasterPoint a, PolyRasterPoint b) {
    const bool aIsLow = a.x <= b.x;
    PolyRasterPoint& lo = aIsLow ? a : b;
    PolyRasterPoint& hi = aIsLow ? b : a;
    if (hi.x < 0) {
        // Left of the mask: its count still closes the spans of its rows.
        a.x = 0;
        b.x = 0;
        ClipY(a, b);
        return;
    }
    if (lo.x < 0) {
        // Splits the edge at x = 0 and flattens the outer part onto column 0. From (-4, 0) to (4,
        // 8), mid is (0, 4), giving (0, 0) to (0, 4) and (0, 4) to (4, 8). Neither part has a
        // negative x, so the recursion ends after one level.
        const PolyRasterPoint mid{0, Interpolate(lo.y, -int64_t{lo.x}, lo.y, hi.y, int64_t{hi.x} - lo.x)};
        const PolyRasterPoint loOnZero{0, lo.y};
        if (aIsLow) {
            ClipX(loOnZero, mid);
            ClipX(mid, b);
        } else {
            ClipX(a, mid);
            ClipX(mid, loOnZero);
        }
        return;
    }
    // Filling runs to the right, so an edge beyond the last column cannot affect a visible pixel.
    if (lo.x >= static_cast<int64_t>(m_width))
        return;
    if (hi.x >= static_cast<int64_t>(m_width)) {
        const int64_t w = m_width;
        hi = PolyRasterPoint{static_cast<int32_t>(w - 1),
                             Interpolate(lo.y, w - lo.x - 1, lo.y, hi.y, int64_t{hi.x} - lo.x)};
    }
    ClipY(a, b);
}

void CPolyRasterizer::ClipY(PolyRasterPoint a, PolyRasterPoint b) {
    const bool aIsLow = a.y <= b.y;
    PolyRasterPoint& lo = aIsLow ? a : b;
    PolyRasterPoint& hi = aIsLow ? b : a;
    const int64_t h = m_height;
    if (hi.y < 0 || lo.y >= h)
        return;
    // Never zero where it divides: past the test above, a negative lo.y means hi.y is at least 0.
    // The same goes for dy2, since lo.y is then below h and hi.y is not.
    const int64_t dy = int64_t{hi.y} - lo.y;
    if (lo.y < 0)
        lo = PolyRasterPoint{Interpolate(lo.x, -int64_t{lo.y}, lo.x, hi.x, dy), 0};
    if (hi.y >= h) {
        // lo may have moved: interpolate from the edge as it now stands.
        const int64_t dy2 = int64_t{hi.y} - lo.y;
        hi = PolyRasterPoint{Interpolate(lo.x, h - lo.y - 1, lo.x, hi.x, dy2), static_cast<int32_t>(h - 1)};
    }
    m_edges.Add(a);
    m_edges.Add(b);
}

void CPolyRasterizer::Count(unsigned x, unsigned y, int direction) {
    const unsigned tile = (y / TILE_CY) * (m_width / TILE_CX) + x / TILE_CX;
    m_dirty[tile] = 1;
    TileColumn& column = m_tiles[tile].columns[x % TILE_CX];
    const uint64_t mask = uint64_t{1} << (y % TILE_CY);
    const uint64_t c0 = column.c0, c1 = column.c1;
    // Adds or subtracts 1 in the 3-bit counter of this row, with c0 as the lowest bit, modulo 8.
    // From 0, a subtraction sets all three bits (7, standing for -1), and a following addition
    // carries through them back to 0.
    column.c0 = c0 ^ mask;
    if (direction > 0) {
        const uint64_t carry0 = mask & c0;
        column.c1 = c1 ^ carry0;
        column.c2 ^= carry0 & c1;
    } else {
        const uint64_t borrow0 = mask & ~c0;
        column.c1 = c1 ^ borrow0;
        column.c2 ^= borrow0 & ~c1;
    }
    // Flush visits tiles only up to these maxima, so every count has to raise them.
    if (x > m_maxX)
        m_maxX = x;
    if (y > m_maxY)
        m_maxY = y;
}

void CPolyRasterizer::DrawEdge(PolyRasterPoint p0, PolyRasterPoint p1) {
    ASSERTMSG(p0.x < static_cast<int64_t>(m_width), "p0.x < m_dims.x");
    ASSERTMSG(p1.x < static_cast<int64_t>(m_width), "p1.x < m_dims.x");
    ASSERTMSG(p0.y < static_cast<int64_t>(m_height), "p0.y < m_dims.y");
    ASSERTMSG(p1.y < static_cast<int64_t>(m_height), "p1.y < m_dims.y");
    // Has to be taken before the swap below, which makes every edge run towards larger y.
    const int direction = p1.y > p0.y ? 1 : -1;
    if (p0.y > p1.y)
        std::swap(p0, p1);
    const int32_t dy = p1.y - p0.y;
    const int32_t dx = p1.x >= p0.x ? p1.x - p0.x : p0.x - p1.x;
    const int32_t step = p1.x >= p0.x ? 1 : -1;
    int32_t x = p0.x;
    int32_t err = 0;
    // The end row is left out, so two edges that meet at a vertex do not both count its row, and a
    // horizontal edge counts nothing. From (0, 0) to (3, 2) the counts fall on (0, 0) and (1, 1):
    // err goes from 3 to 1 with one step of x.
    for (int32_t y = p0.y; y < p1.y; ++y) {
        Count(static_cast<unsigned>(x), static_cast<unsigned>(y), direction);
        err += dx;
        while (err >= dy) {
            err -= dy;
            x += step;
        }
    }
}

void CPolyRasterizer::Flush() {
    for (unsigned i = 0; i + 1 < m_edges.Count(); i += 2)
        DrawEdge(m_edges[i], m_edges[i + 1]);
    m_edges.Clear();
    const unsigned lastTx = m_maxX / TILE_CX;
    const unsigned lastTy = m_maxY / TILE_CY;
    ASSERTMSG(lastTx < m_width / TILE_CX, "x1 < m_dims.x / TILE_CX");
    ASSERTMSG(lastTy < m_height / TILE_CY, "y1 < m_dims.y / TILE_CY");
    // Edges wholly right of the mask are dropped, so a row may still be
    // inside after the last touched tile: its carry runs on to the row's end.
    const unsigned tilesX = m_width / TILE_CX;
    for (unsigned ty = 0; ty <= lastTy; ++ty) {
        // One bit for each of the tile's 64 rows, set while the row is inside a span; every row of
        // tiles starts outside.
        uint64_t carried = 0;
        for (unsigned tx = 0; tx < tilesX && (tx <= lastTx || carried); ++tx)
            FillTile(tx, ty, &carried);
    }
    m_maxX = 0;
    m_maxY = 0;
}

void CPolyRasterizer::FillTile(unsigned tx, unsigned ty, uint64_t* carried) {
    const unsigned index = ty * (m_width / TILE_CX) + tx;
    // A clean tile still has to be filled when a span enters it from the left.
    if (!m_dirty[index] && *carried == 0)
        return;
    Tile& tile = m_tiles[index];
    uint64_t result[TILE_CX];
    uint64_t previous = *carried;
    for (unsigned col = 0; col < TILE_CX; ++col) {
        const TileColumn& column = tile.columns[col];
        // A row flips between outside and inside wherever its count is not zero, so +1 and -1 on
        // the same pixel cancel. Counts at columns 3 and 6 cover 3, 4 and 5: the left edge is
        // included and the right one is not.
        previous ^= column.c0 | column.c1 | column.c2;
        result[col] = previous;
    }
    *carried = previous;
    MergeTile(tx, ty, result);
    std::memset(&tile, 0, sizeof(tile));
    m_dirty[index] = 0;
}

void CPolyRasterizer::MergeTile(unsigned tx, unsigned ty, const uint64_t result[TILE_CX]) {
    const unsigned blocksPerRow = m_width / 8;
    for (unsigned by = 0; by < TILE_CY / 8; ++by) {
        for (unsigned bx = 0; bx < TILE_CX / 8; ++bx) {
            // Byte c holds column c's eight rows; the block wants byte r to
            // hold row r's eight columns.
            uint64_t columns = 0;
            for (unsigned c = 0; c < 8; ++c)
                columns |= ((result[bx * 8 + c] >> (by * 8)) & 0xFF) << (c * 8);
            if (!columns)
                continue;
            // With a width of 64, tile (1, 0) and its block bx = 2, by = 3 give 3 * 8 + 4 + 2 =
            // 30.
            const unsigned block = (ty * (TILE_CY / 8) + by) * blocksPerRow + tx * (TILE_CX / 8) + bx;
            uint64_t& word = m_mask[block];
            // The OR keeps what earlier flushes covered. Bits are therefore only added until
            // Clear, and a block can turn from partial to full but not back, which is why only the
            // full case clears the other bit.
            word |= Transpose8(columns);
            const uint32_t bit = uint32_t{1} << (block % 32);
            if (word == ~uint64_t{0}) {
                m_fullBlocks[block / 32] |= bit;
                m_partialBlocks[block / 32] &= ~bit;
            } else {
                m_partialBlocks[block / 32] |= bit;
            }
        }
    }
}

void CPolyRasterizer::ExpandToBytes(uint8_t* outBytes) const {
    const unsigned blocksPerRow = m_width / 8;
    for (unsigned block = 0; block < m_mask.Count(); ++block) {
        const uint64_t word = m_mask[block];
        // Uncovered blocks are skipped without writing, so the caller has to prepare the
        // background.
        if (!word)
            continue;
        const unsigned x0 = (block % blocksPerRow) * 8;
        const unsigned y0 = (block / blocksPerRow) * 8;
        for (unsigned bit = 0; bit < 64; ++bit) {
            if (word >> bit & 1)
                outBytes[(y0 + bit / 8) * m_width + x0 + bit % 8] = 0xFF;
        }
    }
}

bool CPolyRasterizer::IsCovered(unsigned x, unsigned y) const {
    // Pixel (10, 3) is in block (1, 0) at bit 3 * 8 + 2 = 26.
    return BlockWord(x / 8, y / 8) >> ((y % 8) * 8 + x % 8) & 1;
}

bool CPolyRasterizer::IsBlockFull(unsigned bx, unsigned by) const {
    const unsigned block = by * (m_width / 8) + bx;
    return m_fullBlocks[block / 32] >> (block % 32) & 1;
}

// A block without any covered pixel is neither full nor partial.
bool CPolyRasterizer::IsBlockPartial(unsigned bx, unsigned by) const {
    const unsigned block = by * (m_width / 8) + bx;
    return m_partialBlocks[block / 32] >> (block % 32) & 1;
}
