#pragma once
// A coverage rasterizer: closed polygons given edge by edge in integer pixel
// coordinates fill a one-bit-per-pixel mask of 8 x 8 blocks. Within one
// Flush overlapping polygons combine even-odd; successive flushes OR.

#include <cstdint>

#include "Core/Collections/Array.h"

struct PolyRasterPoint {
    int32_t x;
    int32_t y;
};

class CPolyRasterizer {
public:
    static constexpr unsigned TILE_CX = 32;
    static constexpr unsigned TILE_CY = 64;

    // width a multiple of TILE_CX, height of TILE_CY (asserted).
    void Create(unsigned width, unsigned height);
    // Clips the edge to the mask and keeps what remains, in its direction.
    void AddEdge(PolyRasterPoint p0, PolyRasterPoint p1);
    // Draws the pending edges, fills and ORs them into the mask.
    void Flush();
    // Writes 0xFF at every covered pixel of a width x height byte image;
    // other bytes keep their value.
    void ExpandToBytes(uint8_t* outBytes) const;
    void Clear();

    unsigned Width() const { return m_width; }
    unsigned Height() const { return m_height; }
    // Bit (row * 8 + column) of block (bx, by) is its pixel.
    uint64_t BlockWord(unsigned bx, unsigned by) const { return m_mask[by * (m_width / 8) + bx]; }
    bool IsCovered(unsigned x, unsigned y) const;
    bool IsBlockFull(unsigned bx, unsigned by) const;
    bool IsBlockPartial(unsigned bx, unsigned by) const;
    unsigned PendingEdgeCount() const { return m_edges.Count() / 2; }

private:
    struct TileColumn {
        uint64_t c0, c1, c2;  // a 3-bit counter per row of the column
    };
    struct Tile {
        TileColumn columns[TILE_CX];
    };

    void ClipX(PolyRasterPoint a, PolyRasterPoint b);
    void ClipY(PolyRasterPoint a, PolyRasterPoint b);
    void DrawEdge(PolyRasterPoint p0, PolyRasterPoint p1);
    void Count(unsigned x, unsigned y, int direction);
    void FillTile(unsigned tx, unsigned ty, uint64_t* carried);
    void MergeTile(unsigned tx, unsigned ty, const uint64_t result[TILE_CX]);

    unsigned m_width = 0;
    unsigned m_height = 0;
    TArray<uint64_t> m_mask;
    TArray<uint32_t> m_fullBlocks;
    TArray<uint32_t> m_partialBlocks;
    TArray<Tile> m_tiles;
    TArray<uint8_t> m_dirty;
    TArray<PolyRasterPoint> m_edges{32};
    unsigned m_maxX = 0;
    unsigned m_maxY = 0;
};
