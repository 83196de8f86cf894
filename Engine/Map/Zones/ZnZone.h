#pragma once
// Where ground cover grows: one coverage byte per zone vertex, held by zones
// (rectangles of the vertex grid, their bytes raw or run-length encoded row
// by row) and by painted pages (one zone chunk of a definition).
//
// Coverage byte: bits 4..7 layer index + 1 (0 = nothing grows), bits 1..3
// the model index in the layer, bit 0 the tiled variant (several instances
// inside the vertex cell) against the single one (one at the vertex).
//
// Zones and pages come from the map file: every record is checked whole when
// it is loaded (rectangle, row encoding, ground data cursors, page size), so
// the readers below never step past what was stored.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/Format/MapFormatZones.h"
#include "Engine/Map/Map.h"
#include "Services/Partition/Partition.h"

// Zone vertices 48 units apart; a zone chunk is 32 x 32 vertices.
constexpr unsigned MAP_ZONE_CHUNK_VERTS = 32;
constexpr float MAP_ZONE_CHUNK_UNITS = MAP_ZONE_CHUNK_VERTS * MAP_ZONE_VERTEX_UNITS;  // 1536
constexpr unsigned MAP_ZONE_PAGE_BYTES = MAP_ZONE_CHUNK_VERTS * MAP_ZONE_CHUNK_VERTS;
// Zone flags.
constexpr uint32_t MAP_ZONE_FLAG_NO_QUERY = 0x1;  // left out of queries that ask for no ground cover
constexpr uint32_t MAP_ZONE_FLAG_COLLIDE = 0x2;   // ground heights and normals stored per byte

struct MapZoneEncode {
    uint16_t index;  // the row's first run
    uint8_t offset;  // cells of that run that belong to earlier rows
};

struct MapZoneCollide {
    float normalX, normalY, zPos;
};

// A rectangle of vertices or chunks; x1 and y1 exclusive.
struct MapZoneRect {
    uint32_t x0, y0, x1, y1;
    uint32_t Width() const { return x1 - x0; }
    uint32_t Height() const { return y1 - y0; }
};

class MapZone {
public:
    MapZone() = default;
    MapZone(const MapZone&) = delete;
    MapZone& operator=(const MapZone&) = delete;

    // Takes the record after checking it; false (logged, the zone is then
    // not to be used) when the record does not hold together. mapRect is
    // the map's local rectangle, whose minimum is the vertex grid's origin.
    bool Fill(const PackMapZoneV22& record, uint32_t id, const MapRect& mapRect);

    unsigned VertexIndex(uint32_t x, uint32_t y) const;
    Coord3f VertexToWorld(uint32_t x, uint32_t y) const {
        return {m_mapRect.x0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(x),
                m_mapRect.y0 + MAP_ZONE_VERTEX_UNITS * static_cast<float>(y), 0.0f};
    }
    bool HasChunk(uint32_t cx, uint32_t cy) const {
        return cx >= m_chunkRect.x0 && cx < m_chunkRect.x1 && cy >= m_chunkRect.y0 && cy < m_chunkRect.y1;
    }
    // The bytes of vertex row `row` (from the zone's y0), columns startX ..
    // endX - 1 (from its x0). False when the range lies outside the zone.
    bool ReadRow(uint32_t row, uint32_t startX, uint32_t endX, uint8_t* out) const;
    // The first ground record of a chunk of the chunk rectangle.
    uint32_t CollideCursor(uint32_t cx, uint32_t cy) const;

    uint32_t Id() const { return m_id; }
    const MapZoneRect& VertRect() const { return m_vertRect; }
    const MapZoneRect& ChunkRect() const { return m_chunkRect; }
    const MapRect& WorldRect() const { return m_worldRect; }
    uint32_t DefToken() const { return m_defToken; }
    uint8_t Seed() const { return m_seed; }
    uint16_t BroadId() const { return m_broadId; }
    uint32_t Flags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    bool IsEncoded() const { return m_encode.Count() != 0; }
    const TArray<MapZoneCollide>& Collide() const { return m_collide; }
    const TArray<uint8_t>& Bytes() const { return m_bytes; }
    CPartitionObject& PartitionItem() { return m_partition; }

private:
    bool CheckRows();
    // Whether an encoded row's runs cover its width before they run out:
    // ReadRow of the whole row without writing it.
    bool RowRunsCover(uint32_t row, uint32_t width) const;
    // Whether every encoded row's runs cover the width (a row's start inside
    // the runs included), without walking each row.
    bool RowsCover(uint32_t width) const;
    bool CheckCollide();

    uint32_t m_id = 0;
    MapRect m_mapRect{};
    MapZoneRect m_vertRect{};
    MapRect m_worldRect{};
    MapZoneRect m_chunkRect{};
    uint32_t m_defToken = 1;
    TArray<uint8_t> m_bytes;
    TArray<MapZoneEncode> m_encode{85};
    TArray<MapZoneCollide> m_collide{21};
    TArray<uint16_t> m_offsets;
    uint16_t m_broadId = 0;
    uint8_t m_seed = 0;
    uint32_t m_flags = 0;
    CPartitionObject m_partition;
};

struct MapZonePage {
    uint32_t cx, cy;
    uint32_t token;
    uint8_t seed;
    uint8_t bytes[MAP_ZONE_PAGE_BYTES];
};

class MapZonePageTable {
public:
    explicit MapZonePageTable(uint32_t token) : m_token(token) {}
    ~MapZonePageTable() { Clear(); }
    MapZonePageTable(const MapZonePageTable&) = delete;
    MapZonePageTable& operator=(const MapZonePageTable&) = delete;

    // One page per record in file order. A record with fewer than 1024
    // bytes, or one for a chunk that already has a page, is dropped and
    // logged. Always true.
    bool Load(const PackMapZonePageTableV10& table);
    MapZonePage* CreatePage(uint32_t cx, uint32_t cy, uint8_t seed);
    const MapZonePage* Find(uint32_t cx, uint32_t cy) const;
    void Clear();
    uint32_t Token() const { return m_token; }
    unsigned PageCount() const { return m_pages.Count(); }

private:
    static uint64_t Key(uint32_t cx, uint32_t cy) { return static_cast<uint64_t>(cy) << 32 | cx; }

    uint32_t m_token;
    TDictionary<uint64_t, MapZonePage*> m_pages;
};
