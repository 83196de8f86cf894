#pragma once
// The obstacle module of maps of type 0: editor-placed blocking volumes read
// from the map's 'obs' chunk, keyed by a 32-bit token. An obstacle is a
// bottom ring and a top ring of vertices of the same count, forming an open
// wall (a strip from the first vertex to the last) or a closed prism with
// caps; each builds a triangle mesh of its own. Map thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Map/MapModule.h"

class CMap;
class CObData;
struct PackMapEditCollision;

// Flag bits an obstacle keeps.
constexpr uint32_t OB_FLAG_OPEN_WALL = 0x1;
constexpr uint32_t OB_FLAGS_KEPT = 0x1F;

struct ObRecord {
    uint32_t token = 0;  // 0: let the module choose
    uint32_t flags = 0;
    TArray<Coord3f> bottom;
    TArray<Coord3f> top;
};

class CObObstacle {
public:
    CObObstacle(CObData* owner, uint32_t token, uint32_t flags);

    void ToRecord(ObRecord* out) const;
    // Appends the mesh to the arrays (which an open wall expects empty);
    // false, appending nothing, when its 16-bit indices cannot reach every
    // vertex. An open wall of fewer than 2 vertices has no mesh.
    bool BuildMesh(TArray<Coord3f>* vertices, TArray<uint16_t>* indices) const;
    uint32_t GetToken() const { return m_token; }
    uint32_t GetFlags() const { return m_flags; }
    CObData* GetOwner() const { return m_owner; }
    const TArray<Coord3f>& GetBottom() const { return m_botVertices; }
    const TArray<Coord3f>& GetTop() const { return m_topVertices; }

private:
    friend class CObData;
    void BuildWall(TArray<Coord3f>* vertices, TArray<uint16_t>* indices) const;
    void BuildPrism(TArray<Coord3f>* vertices, TArray<uint16_t>* indices) const;

    uint32_t m_token;
    CObObstacle* m_prev = nullptr;  // the module's list, in insertion order
    CObObstacle* m_next = nullptr;
    TArray<Coord3f> m_botVertices;
    TArray<Coord3f> m_topVertices;
    CObData* m_owner;
    uint32_t m_flags;
};

class CObData final : public IMapModule {
public:
    explicit CObData(CMap* map) : m_map(map) {}
    ~CObData() override;

    // The requested token, or the next free one for 0; 0 when the requested
    // token is taken, and then nothing is added.
    uint32_t AddObstacle(const ObRecord& record);
    CObObstacle* FindObstacle(uint32_t token) const;
    // All obstacles in the order they were added: null gives the first.
    CObObstacle* GetNextObstacle(const CObObstacle* prev) const;
    void RemoveObstacle(uint32_t token);
    unsigned GetCount() const { return m_count; }

    // The smallest free token at or above the counter (never 0) for a
    // request of 0, which it then takes; otherwise the request when it is
    // free, else 0.
    uint32_t GetUniqueToken(uint32_t requested);

    // Adds the chunk's obstacles placed by the map's transform. Records that
    // cannot make an obstacle are dropped with a log line.
    void Import(const PackMapEditCollision* records, uint32_t count);

private:
    void Insert(CObObstacle* obstacle);

    TDictionary<uint32_t, CObObstacle*> m_hash;
    CObObstacle* m_first = nullptr;
    CObObstacle* m_last = nullptr;
    uint32_t m_nextToken = 0;
    uint32_t m_count = 0;
    CMap* m_map;
};

// The polygon (x, y of the points, in either winding) as triangles, three
// ring indices each, in the ring's own winding; false when it is not a
// simple polygon of at least 3 points.
bool ObTriangulate(const TArray<Coord3f>& ring, TArray<uint16_t>* triangles);

IMapModule* ObstacleModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool ObstacleModuleCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
