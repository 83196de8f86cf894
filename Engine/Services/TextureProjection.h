#pragma once
// Two services of the terrain and map streaming.
//
// Texture projection: re-projects the texture coordinates of the steep
// triangles of a terrain mesh so that walls and cliffs are textured from the
// side instead of stretched from above. Each triangle gets one of five
// projections from its normal (z is up): 0 keeps the coordinates (ground),
// 1 and 2 replace v on walls facing -y and +y, 3 and 4 replace u on walls
// facing -x and +x, with the height. A vertex is copied once per projection
// of the triangles that use it. The re-projected sets are half-float sets
// (the format's bits 16 to 23).
//
// Tile window: a rectangle of tiles around the viewer in a wrapping
// (toroidal) tile store: world rectangles to tile rectangles, tiles to store
// slots, and the tiles that leave and enter when the rectangle moves.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

class GrGeoSet;

constexpr unsigned MAX_UV_COUNT = 8;
// The largest output of one projection: its indices are 16-bit.
constexpr uint32_t TEXTURE_PROJECTION_MAX_VERTICES = 0xFFFF;

struct TextureProjectionArgs {
    const void* vertices;
    uint32_t vertexCount;
    uint32_t fvf;  // needs a float position
    const uint16_t* indices;
    uint32_t indexCount;
    // Per texture set: whether it is re-projected, and how: the new value is
    // trunc((z + 125000) / tileSize) * factor * sign - offset.
    bool selected[MAX_UV_COUNT];
    float offsets[MAX_UV_COUNT];
    float factors[MAX_UV_COUNT];
    float tileSizes[MAX_UV_COUNT];
};

// The projected vertices (in the source format) and indices. False, logged,
// for a mesh that cannot be projected: indices not in triangles or past the
// vertices, a format without a float position or with eight or more texture
// sets, or an output past TEXTURE_PROJECTION_MAX_VERTICES. At least one set
// must be selected, and only sets the format has (assertions).
bool TextureProjectionRun(const TextureProjectionArgs& args, TArray<uint8_t>* outVertices,
                          TArray<uint16_t>* outIndices);
// The same made into a geometry set of one stream (one reference for the
// caller), or null.
GrGeoSet* TextureProjectionBuild(const TextureProjectionArgs& args, int memCategory);

// A tile rectangle, half-open: [x0, x1) x [y0, y1).
struct TileRectI {
    int32_t x0, y0, x1, y1;
    bool operator==(const TileRectI&) const = default;
};
// A world rectangle: min x, min y, max x, max y.
struct TileWorldRect {
    float x0, y0, x1, y1;
};

class CTileWindow {
public:
    // Bounds in world units become tiles by rounding bound / tileSize.
    void Init(const TileWorldRect& bounds, Coord2u storeDims, float tileSize);
    // Each edge floor(edge / tileSize), clamped into the tile bounds.
    TileRectI ClampRect(const TileWorldRect& world) const;
    // The world rectangle of one tile: origin + (tile - min) * tileSize.
    TileWorldRect TileRect(Coord2i tile, const float origin[2]) const;
    // The tile's slot in the store, wrapping in both directions.
    uint32_t TileSlot(Coord2i tile) const;
    void AddOffset(int32_t dx, int32_t dy) {
        m_offset.x += dx;
        m_offset.y += dy;
    }
    Coord2i Offset() const { return m_offset; }
    const TileRectI& Bounds() const { return m_bounds; }

private:
    float m_tileSize = 1;
    TileRectI m_bounds{};
    Coord2u m_store{1, 1};
    Coord2i m_offset{};
};

// The tiles of old that new lacks (leaving) and of new that old lacks
// (entering), row by row. For windows of one size: one that shrinks on both
// sides of an axis at once lists only one of the two strips.
void TileRectDiff(const TileRectI& oldRect, const TileRectI& newRect, TArray<Coord2i>* leaving,
                  TArray<Coord2i>* entering);
