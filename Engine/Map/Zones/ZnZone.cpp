#include "Engine/Map/Zones/ZnZone.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// A zone may not pass the vertex grid of the largest map the partition
// takes (255 cells of 32 vertices on a side), nor hold more bytes than that.
constexpr uint32_t MAX_ZONE_VERTS = 255 * MAP_ZONE_CHUNK_VERTS;
constexpr uint32_t MAX_ZONE_BYTES = 1u << 26;

uint32_t CeilDiv(uint32_t v, uint32_t d) { return v / d + (v % d != 0); }

}  // namespace

bool MapZone::Fill(const PackMapZoneV22& record, uint32_t id, const MapRect& mapRect) {
    m_id = id;
    m_mapRect = mapRect;
    uint32_t v[4];
    std::memcpy(v, record.vertRect, sizeof(v));
    m_vertRect = {v[0], v[1], v[2], v[3]};
    DATA_CHECK(v[0] <= v[2] && v[1] <= v[3] && v[2] <= MAX_ZONE_VERTS && v[3] <= MAX_ZONE_VERTS, false,
               "zon2: zone %u has a vertex rectangle (%u, %u, %u, %u) that does not fit the grid", id, v[0], v[1], v[2],
               v[3]);
    m_worldRect = {mapRect.x0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[0]),
                   mapRect.y0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[1]),
                   mapRect.x0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[2]),
                   mapRect.y0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(v[3])};
    m_chunkRect = {v[0] / MAP_ZONE_CHUNK_VERTS, v[1] / MAP_ZONE_CHUNK_VERTS, CeilDiv(v[2], MAP_ZONE_CHUNK_VERTS),
                   CeilDiv(v[3], MAP_ZONE_CHUNK_VERTS)};
    const uint32_t token = record.defToken;
    m_defToken = token ? token : 1;
    m_broadId = record.broadId;
    m_seed = record.seed;
    // The record's arrays may sit at any address in the chunk: copied bytewise.
    const uint32_t byteCount = record.flagsCount, rows = record.encodeDataCount;
    const uint32_t offsets = record.offsetDataCount, collide = record.collideDataCount;
    DATA_CHECK(byteCount <= MAX_ZONE_BYTES && rows <= MAX_ZONE_VERTS && offsets <= MAX_ZONE_BYTES &&
                   collide <= MAX_ZONE_BYTES,
               false, "zon2: zone %u stores %u coverage bytes, %u rows, %u cursors and %u ground records", id,
               byteCount, rows, offsets, collide);
    m_bytes.Assign(record.flags, byteCount);
    m_encode.SetCount(rows);
    for (uint32_t i = 0; i < rows; ++i)
        m_encode[i] = {record.encodeData[i].index, record.encodeData[i].offset};
    m_offsets.SetCount(offsets);
    if (offsets)
        std::memcpy(m_offsets.Data(), record.offsetData, offsets * sizeof(uint16_t));
    if (collide) {
        m_flags |= MAP_ZONE_FLAG_COLLIDE;
        m_collide.SetCount(collide);
        std::memcpy(m_collide.Data(), record.collideData, collide * sizeof(MapZoneCollide));
    }
    return CheckRows() && CheckCollide();
}

// Every row must decode whole from what is stored.
bool MapZone::CheckRows() {
    const uint32_t width = m_vertRect.Width(), height = m_vertRect.Height();
    if (m_encode.Count() == 0) {
        DATA_CHECK(uint64_t{width} * height == m_bytes.Count(), false,
                   "zon2: zone %u holds %u raw bytes for %u x %u vertices", m_id, m_bytes.Count(), width, height);
        return true;
    }
    DATA_CHECK(m_encode.Count() == height, false, "zon2: zone %u encodes %u rows of %u", m_id, m_encode.Count(),
               height);
    if (width == 0 || RowsCover(width))
        return true;
    // Which row fails, for the log.
    for (uint32_t r = 0; r < height; ++r) {
        DATA_CHECK(2 * uint64_t{m_encode[r].index} < m_bytes.Count() || width == 0, false,
                   "zon2: zone %u row %u starts past its runs", m_id, r);
        DATA_CHECK(RowRunsCover(r, width), false, "zon2: zone %u row %u ends past its runs", m_id, r);
    }
    return true;
}

// A row covers its width when the cells from its start to the end of the
// runs reach it; its start is the cells of the runs before its first, and
// of that run the ones earlier rows took (at most the run). So every row
// covers when the latest start does. Rows stored in order start no earlier
// than the row before: the last one starts latest, and one sum of the runs'
// counts up to it, then on until it is covered, answers for every row.
bool MapZone::RowsCover(uint32_t width) const {
    const unsigned rows = m_encode.Count();
    const MapZoneEncode* encode = m_encode.Data();
    for (unsigned r = 1; r < rows; ++r)
        if (encode[r].index < encode[r - 1].index ||
            (encode[r].index == encode[r - 1].index && encode[r].offset < encode[r - 1].offset))
            return false;  // out of order: the rows are checked one by one
    const uint8_t* bytes = m_bytes.Data();
    const uint32_t runs = m_bytes.Count() / 2;
    const uint32_t last = encode[rows - 1].index;
    if (last >= runs)
        return false;
    uint64_t cells = 0;
    for (uint32_t j = 0; j < last; ++j)
        cells += bytes[2 * j];
    const uint64_t latest = cells + std::min<uint32_t>(encode[rows - 1].offset, bytes[2 * last]);
    for (uint32_t j = last; j < runs && cells < latest + width; ++j)
        cells += bytes[2 * j];
    return latest + width <= cells;
}

// The ground records: one a non-empty byte, chunk by chunk from each
// chunk's cursor; placement walks them without further checks.
bool MapZone::CheckCollide() {
    if (!(m_flags & MAP_ZONE_FLAG_COLLIDE))
        return true;
    const uint32_t chunks = m_chunkRect.Width() * m_chunkRect.Height();
    DATA_CHECK(m_offsets.Count() == chunks, false, "zon2: zone %u has %u ground cursors for %u chunks", m_id,
               m_offsets.Count(), chunks);
    uint8_t row[MAP_ZONE_CHUNK_VERTS];
    for (uint32_t cy = m_chunkRect.y0; cy < m_chunkRect.y1; ++cy)
        for (uint32_t cx = m_chunkRect.x0; cx < m_chunkRect.x1; ++cx) {
            const uint32_t x0 = std::max(cx * MAP_ZONE_CHUNK_VERTS, m_vertRect.x0);
            const uint32_t x1 = std::min(cx * MAP_ZONE_CHUNK_VERTS + MAP_ZONE_CHUNK_VERTS, m_vertRect.x1);
            const uint32_t y0 = std::max(cy * MAP_ZONE_CHUNK_VERTS, m_vertRect.y0);
            const uint32_t y1 = std::min(cy * MAP_ZONE_CHUNK_VERTS + MAP_ZONE_CHUNK_VERTS, m_vertRect.y1);
            uint64_t used = 0;
            for (uint32_t y = y0; y < y1; ++y) {
                if (!ReadRow(y - m_vertRect.y0, x0 - m_vertRect.x0, x1 - m_vertRect.x0, row))
                    return false;
                for (uint32_t i = 0; i < x1 - x0; ++i)
                    used += row[i] != 0;
            }
            const uint32_t cursor = CollideCursor(cx, cy);
            DATA_CHECK(cursor + used <= m_collide.Count(), false,
                       "zon2: zone %u chunk (%u, %u) needs ground records %u to %llu of %u", m_id, cx, cy, cursor,
                       static_cast<unsigned long long>(cursor + used), m_collide.Count());
        }
    return true;
}

unsigned MapZone::VertexIndex(uint32_t x, uint32_t y) const {
    ASSERTMSG(x >= m_vertRect.x0 && x < m_vertRect.x1, "vertCoord.x >= m_vertRect.x0 && vertCoord.x < m_vertRect.x1");
    ASSERTMSG(y >= m_vertRect.y0 && y < m_vertRect.y1, "vertCoord.y >= m_vertRect.y0 && vertCoord.y < m_vertRect.y1");
    return (y - m_vertRect.y0) * m_vertRect.Width() + (x - m_vertRect.x0);
}

uint32_t MapZone::CollideCursor(uint32_t cx, uint32_t cy) const {
    const unsigned index = (cy - m_chunkRect.y0) * m_chunkRect.Width() + (cx - m_chunkRect.x0);
    ASSERTMSG(index < m_offsets.Count(), "index < m_count");
    return m_offsets[index];
}

bool MapZonePageTable::Load(const PackMapZonePageTableV10& table) {
    for (uint32_t i = 0; i < table.pageCount; ++i) {
        const PackMapZonePageV10& record = table.pageArray[i];
        uint32_t coord[2];
        std::memcpy(coord, record.chunkCoord, sizeof(coord));
        // Packed fields are copied before they are passed on.
        const uint32_t stored = record.flagsCount;
        if (!DATA_CHECK_OK(stored >= MAP_ZONE_PAGE_BYTES,
                           "zon2: page (%u, %u) of definition %08x holds %u bytes of %u; dropped", coord[0], coord[1],
                           m_token, stored, MAP_ZONE_PAGE_BYTES))
            continue;
        if (!DATA_CHECK_OK(!Find(coord[0], coord[1]), "zon2: page (%u, %u) of definition %08x given twice; dropped",
                           coord[0], coord[1], m_token))
            continue;
        MapZonePage* page = CreatePage(coord[0], coord[1], record.seed);
        std::memcpy(page->bytes, record.flags, MAP_ZONE_PAGE_BYTES);
    }
    return true;
}

MapZonePage* MapZonePageTable::CreatePage(uint32_t cx, uint32_t cy, uint8_t seed) {
    auto* page = MemNew<MapZonePage>(MemCategoryGetZoneModels());
    page->cx = cx;
    page->cy = cy;
    page->token = m_token;
    page->seed = seed;
    std::memset(page->bytes, 0, sizeof(page->bytes));
    m_pages.Add(Key(cx, cy), page);
    return page;
}

const MapZonePage* MapZonePageTable::Find(uint32_t cx, uint32_t cy) const {
    MapZonePage* const* page = m_pages.Get(Key(cx, cy));
    return page ? *page : nullptr;
}

void MapZonePageTable::Clear() {
    for (auto& entry : m_pages)
        MemDelete(entry.value);
    m_pages.Clear();
}
