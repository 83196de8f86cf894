/*
 * Re-textures the steep triangles of a mesh by the direction they face, and does the tile
 * arithmetic of a wrapping tile store. A projection is one job: Setup checks the mesh and clears a
 * table of copies, then Project classifies each triangle and remaps its corners, appending a
 * vertex the first time a source vertex and a mode meet. Setup must succeed first, because Project
 * reads the indices unchecked. The tile window keeps no current rectangle: the caller holds the
 * old and new ones and compares them with TileRectDiff.
 */
#include "Engine/Services/TextureProjection.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"

namespace {

constexpr unsigned PROJECTION_MODES = 5;
// Heights are offset so that the terrain's range stays positive.
constexpr double PROJECTION_HEIGHT_BASE = 125000.0;

struct ProjVec {
    float x, y, z;
};

// The position is the first 12 bytes of a vertex; it is copied out because a byte buffer promises
// no float alignment.
ProjVec ProjPosition(const uint8_t* vertex) {
    ProjVec v;
    std::memcpy(&v, vertex, sizeof v);
    return v;
}

// Mode (0 to 4) and sign of a triangle from its corners.
unsigned ProjMode(const ProjVec& a, const ProjVec& b, const ProjVec& c, float* sign) {
    const ProjVec e1{a.x - b.x, a.y - b.y, a.z - b.z};
    const ProjVec e2{c.x - b.x, c.y - b.y, c.z - b.z};
    // The cross product (c - b) x (a - b): corners that run counterclockwise as seen by the viewer
    // give a normal towards the viewer.
    ProjVec n{e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x};
    const float lengthSq = n.x * n.x + n.y * n.y + n.z * n.z;
    // A triangle without area has no direction; the zero normal avoids a division by zero and
    // falls through to mode 1 with sign 1.
    if (lengthSq < 1e-12f) {
        n = {0, 0, 0};
    } else {
        const float scale = 1.0f / std::sqrt(lengthSq);
        n = {n.x * scale, n.y * scale, n.z * scale};
    }
    *sign = 1;
    // A unit normal with |z| of at least 0.5 is at most 60 degrees off the vertical. The absolute
    // value makes faces that look down count as ground too.
    if (std::fabs(n.z) >= 0.5f)
        return 0;
    // The larger horizontal part picks the axis, and a tie goes to y. The normal (0.8, 0.6, 0)
    // fails this test and gives mode 4 with sign 1; (0, 1, 0) gives mode 2 with sign -1.
    if (std::fabs(n.x) <= std::fabs(n.y)) {
        if (n.y <= 0)
            return 1;
        *sign = -1;
        return 2;
    }
    if (n.x > 0)
        return 4;
    *sign = -1;
    return 3;
}

// Lives for one call: it keeps a reference to the arguments and pointers to the caller's arrays,
// so all of them must outlive it.
class CProjectionJob {
public:
    CProjectionJob(const TextureProjectionArgs& args, TArray<uint8_t>* vertices, TArray<uint16_t>* indices)
        : m_args(args), m_out(vertices), m_outIndices(indices) {}

    bool Setup();
    bool Project();

private:
    // The output index of the corner's copy for the mode; false when the
    // output is full.
    bool Remap(uint16_t source, unsigned mode, float sign, uint16_t* out);
    void Reproject(uint8_t* vertex, unsigned mode, float sign) const;

    const TextureProjectionArgs& m_args;
    TArray<uint8_t>* m_out;
    TArray<uint16_t>* m_outIndices;
    uint32_t m_stride = 0;
    uint32_t m_texOffset = 0;  // of half set 0
    // Packed list of the selected sets. m_invTileSizes runs parallel to it, while the factors and
    // offsets in the arguments stay indexed by set number.
    unsigned m_projSets[MAX_UV_COUNT] = {};
    float m_invTileSizes[MAX_UV_COUNT] = {};
    unsigned m_projCount = 0;
    uint32_t m_outCount = 0;
    TArray<uint32_t> m_copies{256};  // per source vertex and mode: copy number, 0 none
};

bool CProjectionJob::Setup() {
    const uint32_t fvf = m_args.fvf;
    DATA_CHECK(m_args.indexCount % 3 == 0, false, "texture projection: %u indices are not triangles",
               m_args.indexCount);
    DATA_CHECK(fvf & GR_FVF_POSITION, false, "texture projection: format %08x has no float position", fvf);
    const unsigned texCoordCount = GR_FVF_TEXCOORD_COUNT_F16(fvf);
    DATA_CHECK(texCoordCount < MAX_UV_COUNT, false, "texture projection: %u texture sets", texCoordCount);
    // 16-bit indices reach no further.
    DATA_CHECK(m_args.vertexCount <= 0x10000, false, "texture projection: %u vertices", m_args.vertexCount);
    // Checked once here, so that the later reads of vertices and of m_copies need no bounds test.
    for (uint32_t i = 0; i < m_args.indexCount; ++i)
        DATA_CHECK(m_args.indices[i] < m_args.vertexCount, false, "texture projection: index %u past %u vertices",
                   m_args.indices[i], m_args.vertexCount);
    m_stride = GrFvfCalcStride(fvf);
    // The half sets come last but for the two reserved blocks of bits 24 and 25.
    m_texOffset = m_stride - 4 * texCoordCount - ((fvf & GR_FVF_RESERVED_24) ? 48 : 0) -
                  ((fvf & GR_FVF_RESERVED_25) ? 4 : 0);
    // Selecting sets 1 and 3 leaves m_projSets as {1, 3} and m_projCount at 2.
    for (unsigned set = 0; set < MAX_UV_COUNT; ++set) {
        if (!m_args.selected[set])
            continue;
        ASSERTMSG(set < texCoordCount, "set < texCoordCount");
        m_invTileSizes[m_projCount] = 1.0f / m_args.tileSizes[set];
        m_projSets[m_projCount++] = set;
    }
    ASSERTMSG(m_projCount > 0, "m_projCount > 0");
    // Five entries per source vertex. They must start at zero, which Remap reads as not copied
    // yet.
    m_copies.SetCount(m_args.vertexCount * PROJECTION_MODES);
    if (m_copies.Count())
        std::memset(m_copies.Data(), 0, m_copies.Count() * sizeof(uint32_t));
    // A guess that a third more vertices and indices will do, 400 for 300; the arrays still grow
    // past it when the split needs more.
    const uint32_t extraVertices = m_args.vertexCount / 3;
    m_out->GrowFor((m_args.vertexCount + extraVertices) * m_stride);
    m_outIndices->GrowFor(m_args.indexCount + m_args.indexCount / 3);
    return true;
}

// Works on the output copy in place, so the source mesh stays as it was. Ground copies keep their
// coordinates unchanged.
void CProjectionJob::Reproject(uint8_t* vertex, unsigned mode, float sign) const {
    if (mode == 0)
        return;
    const float z = ProjPosition(vertex).z;
    // u for the x-facing walls (3, 4), v for the y-facing ones (1, 2).
    const unsigned component = mode >= 3 ? 0 : 1;
    for (unsigned k = 0; k < m_projCount; ++k) {
        const unsigned set = m_projSets[k];
        // Truncated in doubles: the same integer for every height that fits
        // one, and no undefined conversion for those that do not.
        const double steps = std::trunc(double(m_invTileSizes[k]) * (double(z) + PROJECTION_HEIGHT_BASE));
        // With tile size 1024, factor 0.5, sign -1 and offset 0, z = 3000 gives 128000 / 1024 =
        // 125 steps and the value -62.5.
        const float value = float(steps) * m_args.factors[set] * sign - m_args.offsets[set];
        const uint16_t half = MathFloatToHalfIeee(value);
        // A set is two 2-byte halves, u then v. With m_texOffset 24, set 1 in mode 2 is written at
        // 24 + 4 + 2 = 30.
        std::memcpy(vertex + m_texOffset + 4 * set + 2 * component, &half, 2);
    }
}

// Copies are keyed by vertex and mode alone, which is enough because ProjMode ties one sign to
// each mode. Vertices come out in order of first use, and those no triangle uses are dropped.
bool CProjectionJob::Remap(uint16_t source, unsigned mode, float sign, uint16_t* out) {
    // Vertex 7 in mode 2 has entry 37. The reference stays valid below because only m_out is
    // resized, not m_copies.
    uint32_t& copy = m_copies[source * PROJECTION_MODES + mode];
    if (!copy) {
        if (m_outCount >= TEXTURE_PROJECTION_MAX_VERTICES)
            return false;
        const uint8_t* from = static_cast<const uint8_t*>(m_args.vertices) + size_t{source} * m_stride;
        const unsigned at = m_out->Count();
        // Growing may move the bytes, so Data() is asked for again after this line.
        m_out->SetCount(at + m_stride);
        std::memcpy(m_out->Data() + at, from, m_stride);
        Reproject(m_out->Data() + at, mode, sign);
        // Stored as index plus one to keep zero free for none. The limit above makes 0xFFFE the
        // highest index handed out.
        copy = ++m_outCount;
    }
    *out = static_cast<uint16_t>(copy - 1);
    return true;
}

bool CProjectionJob::Project() {
    const auto* base = static_cast<const uint8_t*>(m_args.vertices);
    // The three corners share the triangle's mode and keep their order, so the winding is
    // unchanged. Neighbours of the same mode go on sharing vertices.
    for (uint32_t i = 0; i < m_args.indexCount; i += 3) {
        const uint16_t* corners = m_args.indices + i;
        float sign;
        const unsigned mode = ProjMode(ProjPosition(base + size_t{corners[0]} * m_stride),
                                       ProjPosition(base + size_t{corners[1]} * m_stride),
                                       ProjPosition(base + size_t{corners[2]} * m_stride), &sign);
        for (unsigned c = 0; c < 3; ++c) {
            uint16_t index;
            DATA_CHECK(Remap(corners[c], mode, sign, &index), false,
                       "texture projection: more than %u vertices after the split", TEXTURE_PROJECTION_MAX_VERTICES);
            m_outIndices->Add(index);
        }
    }
    return true;
}

}  // namespace

bool TextureProjectionRun(const TextureProjectionArgs& args, TArray<uint8_t>* outVertices,
                          TArray<uint16_t>* outIndices) {
    // The outputs are cleared before the input is read, so the arguments must not point into them.
    outVertices->Clear();
    outIndices->Clear();
    CProjectionJob job(args, outVertices, outIndices);
    if (job.Setup() && job.Project())
        return true;
    // Project may have stopped half way; the caller gets empty arrays instead of part of a mesh.
    outVertices->Clear();
    outIndices->Clear();
    return false;
}

GrGeoSet* TextureProjectionBuild(const TextureProjectionArgs& args, int memCategory) {
    TArray<uint8_t> vertices(256);
    TArray<uint16_t> indices(128);
    if (!TextureProjectionRun(args, &vertices, &indices))
        return nullptr;
    // The output keeps the source format, so its byte count divided by this stride is the vertex
    // count.
    const uint32_t stride = GrFvfCalcStride(args.fvf);
    return GrGeoCreateStreams(1, &args.fvf, vertices.Count() / stride, 0, vertices.Data(), indices.Count(),
                              indices.Data(), memCategory, 1);
}

// --- Tile window ----------------------------------------------------------------

namespace {

// Rounds in the current rounding mode, by default halves to even (2.5 gives 2), and saturates,
// since converting a float outside the integer's range is undefined.
int32_t TileRound(float value) {
    const float rounded = std::nearbyint(value);
    // Written as a negated comparison so that NaN lands here as well.
    if (!(rounded > -2147483648.0f))
        return INT32_MIN;
    return rounded < 2147483648.0f ? static_cast<int32_t>(rounded) : INT32_MAX;
}

int32_t TileFloor(float value) { return TileRound(std::floor(value)); }

int32_t TileClamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : value > high ? high : value; }

void TileAppendRows(int32_t x0, int32_t x1, int32_t y0, int32_t y1, TArray<Coord2i>* out) {
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            out->Add({x, y});
}

// The tiles of from outside the intersection: its column strip over all of
// its rows, then its row strip within the intersection's columns.
void TileAppendOutside(const TileRectI& from, const TileRectI& inter, TArray<Coord2i>* out) {
    // The strip lies on the side where the rectangles differ. Moving from [0, 4) x [0, 4) to [1,
    // 5) x [1, 5) leaves column 0 with 4 tiles, then row 0 of columns 1 to 3 with 3: 7 tiles, the
    // corner once.
    if (from.x0 == inter.x0)
        TileAppendRows(inter.x1, from.x1, from.y0, from.y1, out);
    else
        TileAppendRows(from.x0, inter.x0, from.y0, from.y1, out);
    if (from.y0 == inter.y0)
        TileAppendRows(inter.x0, inter.x1, inter.y1, from.y1, out);
    else
        TileAppendRows(inter.x0, inter.x1, from.y0, inter.y0, out);
}

}  // namespace

void CTileWindow::Init(const TileWorldRect& bounds, Coord2u storeDims, float tileSize) {
    ASSERTMSG(tileSize > 0, "tileSize > 0");
    // TileSlot takes remainders by both dimensions, so neither may be zero.
    ASSERTMSG(storeDims.x && storeDims.y, "storeDims");
    m_tileSize = tileSize;
    m_bounds = {TileRound(bounds.x0 / tileSize), TileRound(bounds.y0 / tileSize), TileRound(bounds.x1 / tileSize),
                TileRound(bounds.y1 / tileSize)};
    m_store = storeDims;
    m_offset = {0, 0};
}

// A rectangle wholly beyond one side has both edges clamped to the same bound and comes out empty.
// With tile size 100, x from 50 to 350 gives [0, 3) if the bounds allow it.
TileRectI CTileWindow::ClampRect(const TileWorldRect& world) const {
    return {TileClamp(TileFloor(world.x0 / m_tileSize), m_bounds.x0, m_bounds.x1),
            TileClamp(TileFloor(world.y0 / m_tileSize), m_bounds.y0, m_bounds.y1),
            TileClamp(TileFloor(world.x1 / m_tileSize), m_bounds.x0, m_bounds.x1),
            TileClamp(TileFloor(world.y1 / m_tileSize), m_bounds.y0, m_bounds.y1)};
}

TileWorldRect CTileWindow::TileRect(Coord2i tile, const float origin[2]) const {
    // The origin belongs to the minimum tile of the bounds. The difference is taken in 64 bits, as
    // two 32-bit tiles can lie further apart than 32 bits hold.
    const float x = origin[0] + float(int64_t{tile.x} - m_bounds.x0) * m_tileSize;
    const float y = origin[1] + float(int64_t{tile.y} - m_bounds.y0) * m_tileSize;
    return {x, y, x + m_tileSize, y + m_tileSize};
}

uint32_t CTileWindow::TileSlot(Coord2i tile) const {
    // A floored modulo, so tiles below the minimum wrap like those above it
    // whatever the store's size.
    const auto wrap = [](int64_t delta, uint32_t size) {
        // The remainder takes the sign of delta: -1 in a store 4 wide gives -1, which becomes slot
        // 3.
        const int64_t r = delta % int64_t{size};
        return static_cast<uint32_t>(r < 0 ? r + size : r);
    };
    // Row by row: offsets (-1, 4) in a 4 x 3 store give 3 + 4 * 1 = 7. Tiles a whole store size
    // apart share a slot.
    return wrap(int64_t{tile.x} - m_bounds.x0, m_store.x) +
           m_store.x * wrap(int64_t{tile.y} - m_bounds.y0, m_store.y);
}

// Appends to both lists without clearing them.
void TileRectDiff(const TileRectI& oldRect, const TileRectI& newRect, TArray<Coord2i>* leaving,
                  TArray<Coord2i>* entering) {
    if (oldRect == newRect)
        return;
    const TileRectI inter{oldRect.x0 > newRect.x0 ? oldRect.x0 : newRect.x0,
                          oldRect.y0 > newRect.y0 ? oldRect.y0 : newRect.y0,
                          oldRect.x1 < newRect.x1 ? oldRect.x1 : newRect.x1,
                          oldRect.y1 < newRect.y1 ? oldRect.y1 : newRect.y1};
    // Rectangles that only touch share no tile, because the edges are half-open; everything old
    // leaves and everything new enters.
    if (inter.x0 >= inter.x1 || inter.y0 >= inter.y1) {
        TileAppendRows(oldRect.x0, oldRect.x1, oldRect.y0, oldRect.y1, leaving);
        TileAppendRows(newRect.x0, newRect.x1, newRect.y0, newRect.y1, entering);
        return;
    }
    TileAppendOutside(oldRect, inter, leaving);
    TileAppendOutside(newRect, inter, entering);
}
