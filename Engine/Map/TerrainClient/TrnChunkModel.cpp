/*
 * Turns a chunk's heights into the error bytes, lowest-sample vertices and height range kept per
 * chunk, and turns its current triangle map into an index list. Two vertex numberings are in play:
 * row-major grid numbers for the shared full-detail list and canonical numbers for a chunk's own
 * list. CHUNK_FLAG_FULL_INDEX_BUFFER selects between them, and modeling as well as both index
 * readers test it. When that flag changes, the chunk has to be modeled again before its indices
 * and triangle count are used together.
 */
#include "Engine/Map/TerrainClient/TrnChunkModel.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/TerrainClient/TrnChunk.h"

namespace {

struct TrnFullIndexTable {
    uint16_t index[TRN_FULL_INDEX_COUNT];
};

// Each of the 32 x 32 cells yields six indices, which fills the 6144 entries exactly. The last
// cell starts at 33 * 31 + 31 = 1054 and reaches up to 1088, so uint16_t holds every value.
constexpr TrnFullIndexTable TrnModelBuildFullIndices() {
    TrnFullIndexTable t{};
    unsigned n = 0;
    for (unsigned r = 0; r < CHUNK_CELLS; ++r) {
        for (unsigned c = 0; c < CHUNK_CELLS; ++c) {
            const unsigned v = CHUNK_VERTS_PER_SIDE * r + c;
            const unsigned tri[6] = {v, v + 1, v + 33, v + 1, v + 34, v + 33};
            for (unsigned k : tri) t.index[n++] = static_cast<uint16_t>(k);
        }
    }
    return t;
}

constexpr TrnFullIndexTable s_trnFullIndices = TrnModelBuildFullIndices();

struct TrnPlane {
    float nx, ny, nz, d;
    float Distance(float x, float y, float z) const { return nx * x + ny * y + nz * z - d; }
};

// Normalizes the cross product so that Distance gives a true length. The normal's sign depends on
// the corner order, which does not matter to TrnBoxError because it squares the distances.
TrnPlane TrnModelPlane(const float p0[3], const float p1[3], const float p2[3]) {
    const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
    const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
    float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float len2 = nx * nx + ny * ny + nz * nz;
    // Collinear points have no usable normal; the zero plane gives distance 0 everywhere and
    // avoids dividing by zero.
    if (len2 < 1e-12f) return {0, 0, 0, 0};
    const float inv = 1.0f / sqrtf(len2);
    nx *= inv, ny *= inv, nz *= inv;
    return {nx, ny, nz, nx * p0[0] + ny * p0[1] + nz * p0[2]};
}

}  // namespace

const uint16_t* TrnFullIndices() { return s_trnFullIndices.index; }

// Divides the root of the summed squares by the sample count. A size 2 box has 9 samples, so a
// single sample 9 units off its plane gives 4 * 9 / 9 = 4.
uint8_t TrnBoxError(const CTrnChunk* chunk, unsigned box) {
    const TrnBoxInfo& info = g_trnTables.box[box];
    const int c = info.col, r = info.row, s = info.size;
    const float w = TRN_TILE_SIZE * float(s);
    const float a[3] = {0, 0, chunk->Height(c, r)};
    const float b[3] = {w, 0, chunk->Height(c + s, r)};
    const float cc[3] = {0, -w, chunk->Height(c, r + s)};
    const float d[3] = {w, -w, chunk->Height(c + s, r + s)};
    const TrnPlane first = TrnModelPlane(a, b, cc);
    const TrnPlane second = TrnModelPlane(b, cc, d);
    double sum = 0;
    for (int i = 0; i <= s; ++i) {
        for (int j = 0; j <= s; ++j) {
            // Samples on the diagonal i + j == s lie on the edge both triangles share and are
            // counted once, against the first.
            const TrnPlane& plane = i + j <= s ? first : second;
            const float dist = plane.Distance(TRN_TILE_SIZE * float(j), -TRN_TILE_SIZE * float(i), chunk->Height(c + j, r + i));
            sum += double(dist) * double(dist);
        }
    }
    const double error = 4.0 * sqrt(sum) / double((s + 1) * (s + 1));
    // Saturates before the cast, since a larger value would not fit the byte.
    return error >= 255.0 ? 255 : static_cast<uint8_t>(lround(error));
}

void TrnChunkComputeBoxErrors(CTrnChunk* chunk) {
    uint8_t* errors = chunk->ErrorField();
    for (unsigned box = 0; box < TRN_SPLITTABLE_BOXES; ++box) errors[box] = TrnBoxError(chunk, box);
}

void TrnChunkComputePeaks(CTrnChunk* chunk) {
    uint16_t* peaks = chunk->PeakField();
    auto heightOf = [chunk](uint16_t vert) {
        const TrnVertPos p = g_trnTables.vert[vert];
        return chunk->Height(p.col, p.row);
    };
    float lo = chunk->Height(0, 0), hi = lo;
    // Boxes from 85 on are read directly from their 3 x 3 samples, and the same pass gathers the
    // chunk's height range.
    for (unsigned box = 85; box < TRN_SPLITTABLE_BOXES; ++box) {
        const TrnBoxInfo& info = g_trnTables.box[box];
        uint16_t best = 0;
        float bestHeight = 0;
        for (unsigned i = 0; i <= 2; ++i) {
            for (unsigned j = 0; j <= 2; ++j) {
                const unsigned col = info.col + j, row = info.row + i;
                const float h = chunk->Height(int(col), int(row));
                lo = fminf(lo, h), hi = fmaxf(hi, h);
                // The first sample seeds the search; the strict comparison keeps the earlier
                // sample when heights are equal.
                if ((i == 0 && j == 0) || h < bestHeight) {
                    best = g_trnTables.gridToVert[row * CHUNK_VERTS_PER_SIDE + col];
                    bestHeight = h;
                }
            }
        }
        peaks[box] = best;
    }
    // Runs from 84 down to 0 so that a box's children, 4 * box + 1 to 4 * box + 4, are final
    // before it reads them: box 84 takes its lowest from 337 to 340, box 0 from 1 to 4.
    for (unsigned box = 85; box-- > 0;) {
        uint16_t best = peaks[4 * box + 1];
        for (unsigned k = 2; k <= 4; ++k) {
            if (heightOf(peaks[4 * box + k]) < heightOf(best)) best = peaks[4 * box + k];
        }
        peaks[box] = best;
    }
    chunk->m_minHeight = lo;
    chunk->m_maxHeight = hi;
}

unsigned TrnChunkBuildIndexList(const CTrnChunk* chunk, TArray<uint16_t>* indices) {
    const CTrnChunkBox& map = *chunk->m_current;
    indices->Clear();
    unsigned highest = 0;
    for (uint16_t leaf : map.Leaves()) {
        const TrnBoxInfo& info = g_trnTables.box[leaf];
        unsigned shift = 0;
        while ((CHUNK_CELLS >> shift) > info.size) ++shift;
        // Depth-first walk from the root triangles 0 and 1. The higher number is pushed first so
        // that the lower one is drawn first.
        uint16_t stack[2 * 2 * CHUNK_SIZE_LOG2 + 4];
        unsigned top = 0;
        stack[top++] = 1;
        stack[top++] = 0;
        while (top) {
            const unsigned node = stack[--top];
            if (map.TriIsInner(leaf, node) && map.TriPresent(leaf, 2 * node + 2)) {
                stack[top++] = uint16_t(2 * node + 3);
                stack[top++] = uint16_t(2 * node + 2);
                continue;
            }
            for (uint16_t v : g_trnTables.node[node].vert) {
                const TrnVertPos p = g_trnTables.vert[v];
                // Node vertices are given on the 32-cell grid and shrink to the leaf: for a size 8
                // box shift is 2, so column 16 in a box at column 8 becomes 4 + 8 = 12.
                const unsigned col = (p.col >> shift) + info.col, row = (p.row >> shift) + info.row;
                const uint16_t vert = g_trnTables.gridToVert[row * CHUNK_VERTS_PER_SIDE + col];
                indices->Add(vert);
                if (vert + 1u > highest) highest = vert + 1u;
            }
        }
    }
    ASSERTMSG(indices->Count() <= TRN_FULL_INDEX_COUNT, "indexCount <= 6144");
    return highest;
}

void TrnChunkModel(CTrnChunk* chunk) {
    ASSERTMSG(chunk->FlagTest(CHUNK_FLAG_AWAITING_MODELING), "FlagTest(CHUNK_FLAG_AWAITING_MODELING)");
    chunk->FlagClear(CHUNK_FLAG_AWAITING_MODELING);
    // The chunk's own list stays empty here, so readers have to go through TrnChunkIndices to get
    // the static one.
    if (chunk->FlagTest(CHUNK_FLAG_FULL_INDEX_BUFFER)) {
        chunk->m_indices.Clear();
        chunk->m_triangleCount = TRN_MAX_TRIANGLES;
        return;
    }
    TrnChunkBuildIndexList(chunk, &chunk->m_indices);
    chunk->m_triangleCount = chunk->m_indices.Count() / 3;
}

const uint16_t* TrnChunkIndices(const CTrnChunk* chunk) {
    return chunk->FlagTest(CHUNK_FLAG_FULL_INDEX_BUFFER) ? s_trnFullIndices.index : chunk->m_indices.Data();
}

TrnVertPos TrnChunkIndexPos(const CTrnChunk* chunk, uint16_t index) {
    // Index 70 of the full list is row 2, column 4, because 2 * 33 + 4 = 70.
    if (chunk->FlagTest(CHUNK_FLAG_FULL_INDEX_BUFFER)) {
        return {uint8_t(index % CHUNK_VERTS_PER_SIDE), uint8_t(index / CHUNK_VERTS_PER_SIDE)};
    }
    return g_trnTables.vert[index];
}
