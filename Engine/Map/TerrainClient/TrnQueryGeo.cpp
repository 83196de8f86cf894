/*
 * Answers height, triangle and normal queries by turning world positions into cells of the chunk
 * grid and reading the pinned heights there. World y grows north while sample rows count from the
 * map's north edge, so the queries by position flip y first. Height reads go through
 * TrnQueryHeightAtSample, which picks the chunk and handles the map's far edges.
 */
#include "Engine/Map/TerrainClient/TrnQueryGeo.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"

namespace {

// A unit vector, or zero for a vector too short to give a direction.
Coord3f TrnQueryNormalize(float x, float y, float z) {
    Coord3f unit;
    MathNormalize(&unit, Coord3f{x, y, z}, 1e-6f);
    return unit;
}

unsigned TrnQueryRound(float v) { return v <= 0 ? 0u : static_cast<unsigned>(lroundf(v)); }

}  // namespace

float TrnQueryHeightAtSample(const TrnPinView& view, unsigned col, unsigned row) {
    unsigned cx = col / MAP_CHUNK_SIZE, cy = row / MAP_CHUNK_SIZE;
    unsigned lx = col % MAP_CHUNK_SIZE, ly = row % MAP_CHUNK_SIZE;
    // The far edge has no chunk of its own: with 4 chunks across, column 128 splits into chunk 4,
    // sample 0, and is read as chunk 3, sample 32.
    if (cx == view.chunkDims.x && lx == 0) cx -= 1, lx = MAP_CHUNK_SIZE;
    if (cy == view.chunkDims.y && ly == 0) cy -= 1, ly = MAP_CHUNK_SIZE;
    ASSERTMSG(cx < view.chunkDims.x && cy < view.chunkDims.y, "index < m_count");
    const float* heights = view.heights[cy * view.chunkDims.x + cx];
    ASSERTMSG(heights, "heights");
    return heights[ly * TRN_CHUNK_STRIDE + lx];
}

void TrnQueryTrianglesInRect(const TrnPinView& view, const MapRect& rect, TArray<Coord3f>* points) {
    const MapRect& map = view.rect;
    const float x0 = std::max(rect.x0, map.x0), x1 = std::min(rect.x1, map.x1);
    const float y0 = std::max(rect.y0, map.y0), y1 = std::min(rect.y1, map.y1);
    if (x0 >= x1 || y0 >= y1) return;
    const unsigned u = TrnQueryRound((x0 - map.x0) / TRN_TILE_SIZE), o = TrnQueryRound((x1 - map.x0) / TRN_TILE_SIZE);
    const unsigned t = TrnQueryRound((map.y1 - y1) / TRN_TILE_SIZE), m = TrnQueryRound((map.y1 - y0) / TRN_TILE_SIZE);
    // Keeps the unsigned loops below from wrapping: o - 2 stays at or above u, and row can stop at
    // t, which is at least 0.
    if (o < u + 2 || m < t + 2) return;
    // Rows name each cell's south edge; walked south to north, columns west to east.
    for (unsigned row = m - 1; row >= t + 1; --row) {
        for (unsigned col = u; col <= o - 2; ++col) {
            const float x = map.x0 + float(col) * TRN_TILE_SIZE, y = map.y1 - float(row) * TRN_TILE_SIZE;
            const Coord3f sw = {x, y, TrnQueryHeightAtSample(view, col, row)};
            const Coord3f se = {x + TRN_TILE_SIZE, y, TrnQueryHeightAtSample(view, col + 1, row)};
            const Coord3f nw = {x, y + TRN_TILE_SIZE, TrnQueryHeightAtSample(view, col, row - 1)};
            const Coord3f ne = {x + TRN_TILE_SIZE, y + TRN_TILE_SIZE, TrnQueryHeightAtSample(view, col + 1, row - 1)};
            // Both triangles share the diagonal and run the same way round, clockwise with x east
            // and y north.
            for (const Coord3f& p : {se, sw, ne, sw, nw, ne}) points->Add(p);
        }
    }
}

Coord3f TrnQueryNormalAtPoint(const TrnPinView& view, float x, float y) {
    const MapRect& map = view.rect;
    const int cx = std::clamp(int(floorf((x - map.x0) / TRN_CHUNK_WORLD)), 0, int(view.chunkDims.x) - 1);
    const int cy = std::clamp(int(floorf((map.y1 - y) / TRN_CHUNK_WORLD)), 0, int(view.chunkDims.y) - 1);
    const float chunkX0 = map.x0 + float(cx) * TRN_CHUNK_WORLD, chunkY0 = map.y1 - float(cy) * TRN_CHUNK_WORLD;
    const float px = std::clamp(x, chunkX0, chunkX0 + TRN_CHUNK_WORLD), py = std::clamp(y, chunkY0 - TRN_CHUNK_WORLD, chunkY0);
    // A point on the chunk's east edge divides to 32 and is held to the last cell, 31; rows do the
    // same at the south edge.
    const int col = std::min(int(floorf((px - chunkX0) / TRN_TILE_SIZE)), int(MAP_CHUNK_SIZE) - 1);
    const int row = std::min(int(floorf((chunkY0 - py) / TRN_TILE_SIZE)), int(MAP_CHUNK_SIZE) - 1);
    const float dx = px - (chunkX0 + float(col) * TRN_TILE_SIZE), dy = (chunkY0 - float(row) * TRN_TILE_SIZE) - py;
    const unsigned gc = unsigned(cx) * MAP_CHUNK_SIZE + unsigned(col), gr = unsigned(cy) * MAP_CHUNK_SIZE + unsigned(row);
    const float tl = TrnQueryHeightAtSample(view, gc, gr), tr = TrnQueryHeightAtSample(view, gc + 1, gr);
    const float bl = TrnQueryHeightAtSample(view, gc, gr + 1), br = TrnQueryHeightAtSample(view, gc + 1, gr + 1);
    // dx runs from the cell's west edge and dy from its north edge, so a sum above one cell means
    // the south-east triangle; the diagonal itself counts as north-west. The vector is the slope
    // times 9216: a rise of 96 eastwards gives (9216, 0, -9216), about (0.71, 0, -0.71) once
    // normalised.
    if (dx + dy > TRN_TILE_SIZE) return TrnQueryNormalize(96.0f * (br - bl), 96.0f * (tr - br), -9216.0f);
    return TrnQueryNormalize(96.0f * (tr - tl), 96.0f * (tl - bl), -9216.0f);
}

Coord3f TrnQueryAverageNormal(const TrnPinView& view, float x, float y, float radius) {
    ASSERTMSG(radius >= 0, "circle.radius >= 0");
    // A smaller disc might hold no sample, and returning here also keeps r2 above zero for the
    // division below.
    if (radius < TRN_TILE_SIZE) return TrnQueryNormalAtPoint(view, x, y);
    const MapRect& map = view.rect;
    const float w = std::max(x - radius, map.x0) - map.x0, e = std::min(x + radius, map.x1) - map.x0;
    const float n = map.y1 - std::min(y + radius, map.y1), s = map.y1 - std::max(y - radius, map.y0);
    if (w >= e || n >= s) return {0, 0, 0};
    const unsigned columns = view.chunkDims.x * MAP_CHUNK_SIZE, rows = view.chunkDims.y * MAP_CHUNK_SIZE;
    unsigned colEnd = unsigned(ceilf(e / TRN_TILE_SIZE)), rowEnd = unsigned(ceilf(s / TRN_TILE_SIZE));
    // The slopes below read one sample on each side: with 128 columns the last centre is 126,
    // which reads 127. Starting at 1 does the same for the west and north.
    if (colEnd >= columns) colEnd = columns - 1;
    if (rowEnd >= rows) rowEnd = rows - 1;
    const float r2 = radius * radius;
    float sx = 0, sy = 0, sz = 0;
    for (unsigned row = std::max(1u, unsigned(floorf(n / TRN_TILE_SIZE))); row < rowEnd; ++row) {
        for (unsigned col = std::max(1u, unsigned(floorf(w / TRN_TILE_SIZE))); col < colEnd; ++col) {
            const float px = map.x0 + float(col) * TRN_TILE_SIZE - x, py = map.y1 - float(row) * TRN_TILE_SIZE - y;
            // 1 at the centre, 0.75 at half the radius, negative outside the disc in the corners
            // of the square.
            const float weight = 1.0f - (px * px + py * py) / r2;
            if (weight < 0) continue;
            const float nx = 192.0f * (TrnQueryHeightAtSample(view, col + 1, row) - TrnQueryHeightAtSample(view, col - 1, row));
            const float ny = 192.0f * (TrnQueryHeightAtSample(view, col, row - 1) - TrnQueryHeightAtSample(view, col, row + 1));
            // 36864 is 192 squared and the constant under the root is 36864 squared, so this
            // divides by the vector's length and a steep sample counts no more than a flat one.
            const float inv = weight / sqrtf(nx * nx + ny * ny + 1.3589545e9f);
            sx += nx * inv, sy += ny * inv, sz += -36864.0f * inv;
        }
    }
    return TrnQueryNormalize(sx, sy, sz);
}
