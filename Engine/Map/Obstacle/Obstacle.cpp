/*
 * Stores a map's obstacles, each a bottom and a top ring of corners, and turns them into triangle
 * meshes. ObstacleModuleLoad locks the map's chunk and Import checks its records, moves them by
 * the map's placement and inserts them; AddObstacle inserts single ones at run time. CObData owns
 * the obstacles and keeps them both in a hash by token and in a linked list in insertion order, so
 * the two and the count must change together. BuildMesh makes an open wall or a closed prism,
 * whose caps come from ObTriangulate.
 */
#include "Engine/Map/Obstacle/Obstacle.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatObstacle.h"
#include "Engine/Map/Map.h"

namespace {

// Twice the signed area of the ring in (x, y): positive when it winds
// counter-clockwise with y up.
float RingArea2(const TArray<Coord3f>& ring) {
    float sum = 0;
    const unsigned n = ring.Count();
    for (unsigned i = 0; i < n; ++i) {
        // Adding n before taking 1 keeps the unsigned index from wrapping at corner 0, which is
        // paired with the last corner to close the ring. The square (0,0), (1,0), (1,1), (0,1)
        // sums to 2, twice its area.
        const Coord3f& a = ring[(i + n - 1) % n];
        const Coord3f& b = ring[i];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

// Positive when the path o, a, b turns left, negative when it turns right and 0 when it is
// straight; z is ignored. For (0,0), (1,0), (1,1) it is 1.
float Cross2(const Coord3f& o, const Coord3f& a, const Coord3f& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

Coord3f Transform(const Matrix43& m, const Coord3f& p) {
    return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
            m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
            m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

constexpr unsigned INDEX_LIMIT = 0x10000;  // vertices a 16-bit index reaches

}  // namespace

// Appends corner indices to triangles without clearing it, and a false result can leave some
// behind. The triangles wind as the ring does. For a counter-clockwise unit square, corner 0 is an
// ear: 3, 0, 1 is written, and the remaining 1, 2, 3 form the last triangle. Each turn of the
// outer loop removes one corner or gives up, so it ends.
bool ObTriangulate(const TArray<Coord3f>& ring, TArray<uint16_t>* triangles) {
    const unsigned n = ring.Count();
    if (n < 3 || n >= INDEX_LIMIT)
        return false;
    // Multiplying each turn by this sign lets the same tests serve clockwise rings.
    const float orientation = RingArea2(ring) >= 0 ? 1.0f : -1.0f;
    TArray<uint16_t> open;
    for (unsigned i = 0; i < n; ++i)
        open.Add(static_cast<uint16_t>(i));
    // Ear clipping: a corner whose turn follows the ring's winding and whose
    // triangle holds no other remaining corner is cut off, until three remain.
    while (open.Count() > 3) {
        const unsigned m = open.Count();
        bool cut = false;
        for (unsigned i = 0; i < m && !cut; ++i) {
            const uint16_t ip = open[(i + m - 1) % m], ic = open[i], in = open[(i + 1) % m];
            const Coord3f &p = ring[ip], &c = ring[ic], &q = ring[in];
            if (Cross2(p, c, q) * orientation <= 0)
                continue;
            bool empty = true;
            for (unsigned j = 0; j < m && empty; ++j) {
                const uint16_t k = open[j];
                if (k == ip || k == ic || k == in)
                    continue;
                const Coord3f& r = ring[k];
                // A corner exactly on an edge of the triangle counts as inside and blocks the cut.
                empty = !(Cross2(p, c, r) * orientation >= 0 && Cross2(c, q, r) * orientation >= 0 &&
                          Cross2(q, p, r) * orientation >= 0);
            }
            if (!empty)
                continue;
            triangles->Add(ip);
            triangles->Add(ic);
            triangles->Add(in);
            // The removal makes i and m stale; setting cut ends the scan, and the next turn reads
            // the count again.
            open.RemoveAt(i);
            cut = true;
        }
        if (!cut) {
            // Only straight corners are left to cut: drop one, else give up.
            bool dropped = false;
            for (unsigned i = 0; i < m && !dropped; ++i) {
                const Coord3f& p = ring[open[(i + m - 1) % m]];
                if (Cross2(p, ring[open[i]], ring[open[(i + 1) % m]]) == 0) {
                    open.RemoveAt(i);
                    dropped = true;
                }
            }
            // Neither an ear nor a straight corner is left, which a ring that crosses itself can
            // lead to.
            if (!dropped)
                return false;
        }
    }
    // Three corners on one line add no triangle but still count as success, so a ring that is flat
    // throughout gives true and an empty result.
    if (Cross2(ring[open[0]], ring[open[1]], ring[open[2]]) != 0) {
        triangles->Add(open[0]);
        triangles->Add(open[1]);
        triangles->Add(open[2]);
    }
    return true;
}

// ---- Obstacles ------------------------------------------------------------------

CObObstacle::CObObstacle(CObData* owner, uint32_t token, uint32_t flags)
    : m_token(token), m_owner(owner), m_flags(flags) {}

void CObObstacle::ToRecord(ObRecord* out) const {
    out->token = m_token;
    out->flags = m_flags & OB_FLAGS_KEPT;
    out->bottom = m_botVertices;
    out->top = m_topVertices;
}

bool CObObstacle::BuildMesh(TArray<Coord3f>* vertices, TArray<uint16_t>* indices) const {
    ASSERTMSG(m_topVertices.Count() == m_botVertices.Count(), "m_topVertices.Count() == m_botVertices.Count()");
    const unsigned n = m_topVertices.Count();
    // Caps add at most three vertices per corner to the wall's two.
    const uint64_t added = (m_flags & OB_FLAG_OPEN_WALL) ? uint64_t{2} * n : uint64_t{8} * n;
    // Checked before anything is written, so a false result leaves both arrays as they were. A
    // prism of 4 corners reserves 32 vertices, while its two caps of 6 and wall of 8 use at most
    // 20. The 64-bit sum cannot wrap for large rings.
    if (vertices->Count() + added > INDEX_LIMIT)
        return false;
    if (m_flags & OB_FLAG_OPEN_WALL)
        BuildWall(vertices, indices);
    else
        BuildPrism(vertices, indices);
    return true;
}

void CObObstacle::BuildWall(TArray<Coord3f>* vertices, TArray<uint16_t>* indices) const {
    const unsigned n = m_topVertices.Count();
    if (n < 2)
        return;  // no segment, no wall
    const unsigned w = vertices->Count();
    for (unsigned i = 0; i < n; ++i) {
        vertices->Add(m_topVertices[i]);
        vertices->Add(m_botVertices[i]);
    }
    for (unsigned i = 0; i + 1 < n; ++i) {
        const unsigned a = w + 2 * i;
        // Even offsets are top vertices and odd ones bottom vertices: a and a + 1 belong to this
        // corner, a + 2 and a + 3 to the next. With w = 0 and i = 1 the triangles are 2, 3, 5 and
        // 5, 4, 2.
        for (unsigned index : {a, a + 1, a + 3, a + 3, a + 2, a})
            indices->Add(static_cast<uint16_t>(index));
    }
}

void CObObstacle::BuildPrism(TArray<Coord3f>* vertices, TArray<uint16_t>* indices) const {
    const unsigned n = m_topVertices.Count();
    ASSERTMSG(n >= 3, "vertices.Count() >= 3");
    TArray<uint16_t> topTris, bottomTris;
    ObTriangulate(m_topVertices, &topTris);
    ObTriangulate(m_botVertices, &bottomTris);
    const unsigned base = vertices->Count();
    // Cap vertices are written in triangle order and not shared, so the index of a cap corner is
    // simply its position in the list.
    for (uint16_t index : topTris)
        vertices->Add(m_topVertices[index]);
    for (uint16_t index : bottomTris)
        vertices->Add(m_botVertices[index]);
    const unsigned t = topTris.Count(), b = bottomTris.Count();
    // Both caps face outwards: the top one up, the bottom one down.
    for (unsigned i = 0; i < t; ++i)
        indices->Add(static_cast<uint16_t>(base + (RingArea2(m_topVertices) > 0 ? i : t - 1 - i)));
    // Reading the list backwards reverses the winding of each triangle: with b = 6 the first one
    // becomes 5, 4, 3. The bottom needs this when its ring winds counter-clockwise, the top when
    // it does not.
    for (unsigned i = 0; i < b; ++i)
        indices->Add(static_cast<uint16_t>(base + t + (RingArea2(m_botVertices) < 0 ? i : b - 1 - i)));
    const unsigned w = vertices->Count();
    for (unsigned i = 0; i < n; ++i) {
        vertices->Add(m_topVertices[i]);
        vertices->Add(m_botVertices[i]);
    }
    for (unsigned i = 0; i + 1 < n; ++i) {
        const unsigned a = w + 2 * i;
        for (unsigned index : {a, a + 1, a + 3, a + 3, a + 2, a})
            indices->Add(static_cast<uint16_t>(index));
    }
    // The closing side joins the last corner to the first, which the loop above leaves out. With w
    // = 12 and n = 4 the triangles are 18, 19, 13 and 13, 12, 18.
    const unsigned last = w + 2 * n - 2;
    for (unsigned index : {last, last + 1, w + 1, w + 1, w, last})
        indices->Add(static_cast<uint16_t>(index));
}

// ---- The module -----------------------------------------------------------------

CObData::~CObData() {
    for (CObObstacle* obstacle = m_first; obstacle;) {
        CObObstacle* next = obstacle->m_next;
        MemDelete(obstacle);
        obstacle = next;
    }
}

// Returns the token to use, or 0 when the requested one is taken. A request of 0 means the module
// chooses: if the next token is 5 and 5 and 6 are in use, it returns 7 and goes on from 8. A
// requested token is not reserved until Insert adds it to the hash.
uint32_t CObData::GetUniqueToken(uint32_t requested) {
    while (m_nextToken == 0 || m_hash.Get(m_nextToken))
        ++m_nextToken;
    if (requested == 0)
        return m_nextToken++;
    return m_hash.Get(requested) ? 0 : requested;
}

void CObData::Insert(CObObstacle* obstacle) {
    m_hash.Add(obstacle->m_token, obstacle);
    obstacle->m_prev = m_last;
    if (m_last)
        m_last->m_next = obstacle;
    else
        m_first = obstacle;
    m_last = obstacle;
    ++m_count;
}

// Takes the rings as they come, without the map's placement or the checks Import makes. Their
// counts must match, because BuildMesh asserts it.
uint32_t CObData::AddObstacle(const ObRecord& record) {
    const uint32_t token = GetUniqueToken(record.token);
    // A token that is taken adds nothing: an obstacle nobody could find
    // again would only be in the way.
    if (!token)
        return 0;
    CObObstacle* obstacle =
        MemNew<CObObstacle>(MemCategoryGetMapAssets(), this, token, record.flags & OB_FLAGS_KEPT);
    obstacle->m_botVertices = record.bottom;
    obstacle->m_topVertices = record.top;
    Insert(obstacle);
    return token;
}

CObObstacle* CObData::FindObstacle(uint32_t token) const {
    CObObstacle* const* found = m_hash.Get(token);
    return found ? *found : nullptr;
}

// Null starts the walk. The next obstacle is read from prev, so fetch it before removing prev.
CObObstacle* CObData::GetNextObstacle(const CObObstacle* prev) const { return prev ? prev->m_next : m_first; }

void CObData::RemoveObstacle(uint32_t token) {
    CObObstacle* obstacle = FindObstacle(token);
    if (!obstacle)
        return;
    m_hash.Remove(token);
    (obstacle->m_prev ? obstacle->m_prev->m_next : m_first) = obstacle->m_next;
    (obstacle->m_next ? obstacle->m_next->m_prev : m_last) = obstacle->m_prev;
    // Comes after the unlinking, which still reads the obstacle's own links; at either end of the
    // list m_first or m_last is moved instead of a neighbour.
    MemDelete(obstacle);
    --m_count;
}

void CObData::Import(const PackMapEditCollision* records, uint32_t count) {
    const Matrix43& placement = m_map->GetTransform();
    const bool identity = MathMatrixIsIdentity(placement);
    for (uint32_t i = 0; i < count; ++i) {
        PackMapEditCollision record;
        // The local copy gives the fields proper alignment whatever the record's position in the
        // chunk.
        std::memcpy(&record, &records[i], sizeof(record));
        const bool open = record.flags & OB_FLAG_OPEN_WALL;
        // A record that fails a check is skipped and the rest still load. Equal counts let one
        // loop below read both rings; the minimum of 3 corners is what BuildPrism asserts.
        if (!DATA_CHECK_OK(record.bottmVertexCount == record.topVertexCount,
                           "obs: obstacle %u has rings of %u and %u vertices", record.token, record.bottmVertexCount,
                           record.topVertexCount) ||
            !DATA_CHECK_OK(open || record.topVertexCount >= 3, "obs: closed obstacle %u has %u vertices",
                           record.token, record.topVertexCount))
            continue;
        const uint32_t token = GetUniqueToken(record.token);
        // The first record with a token keeps it; later ones with the same token are skipped.
        if (!DATA_CHECK_OK(token != 0, "obs: token %u is used twice", record.token))
            continue;
        // A record without a token gets the one the module chose.
        CObObstacle* obstacle = MemNew<CObObstacle>(MemCategoryGetMapAssets(), this,
                                                    record.token ? record.token : token, record.flags & 0x3);
        for (uint32_t v = 0; v < record.topVertexCount; ++v) {
            Coord3f top, bottom;
            std::memcpy(&top, record.topVertices[v], sizeof(top));
            std::memcpy(&bottom, record.bottmVertices[v], sizeof(bottom));
            obstacle->m_topVertices.Add(identity ? top : Transform(placement, top));
            obstacle->m_botVertices.Add(identity ? bottom : Transform(placement, bottom));
        }
        Insert(obstacle);
    }
}

IMapModule* ObstacleModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    // The module is returned even without a pack or chunk, just empty, so obstacles can still be
    // added later.
    CObData* module = MemNew<CObData>(MemCategoryGetMapAssets(), map);
    if (!pack)
        return module;
    const auto* chunk =
        static_cast<const MapObstacles*>(MapLockChunk(pack, MAP_CHUNK_OBS, MAP_OBS_VERSION, sizeof(MapObstacles)));
    if (chunk) {
        module->Import(chunk->obstacles, chunk->obstacleCount);
        // Import has copied the corners into the obstacles' own arrays, so nothing points into the
        // chunk any more.
        pack->UnlockChunk(MAP_CHUNK_OBS);
    }
    return module;
}

bool ObstacleModuleCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    if (copyRecord[0] == 2)
        return false;
    const void* chunk = MapLockChunk(source, MAP_CHUNK_OBS, MAP_OBS_VERSION, sizeof(MapObstacles));
    // A map without obstacles is not a failure: nothing is written and the result is true.
    if (!chunk)
        return true;
    destination->WriteChunk(MAP_CHUNK_OBS, MAP_OBS_VERSION, MAP_OBSTACLES_V2, chunk);
    // The chunk pointer is lent by the source, so the unlock has to follow the write.
    source->UnlockChunk(MAP_CHUNK_OBS);
    return true;
}
