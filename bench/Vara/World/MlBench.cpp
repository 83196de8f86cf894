// The map layout's hot paths at map size. Paths: 2000 navigation nodes and
// 5000 links (a third bending through a point, some one-way) from content,
// 256 point-to-point queries answered by the layout's path finder against
// a plain Dijkstra over std::vector adjacency with std::priority_queue, each
// side finding the nearest nodes by the same loop over the links.
// Conversions: 4096 map points of 64 maps turned into continent points,
// through the layout context by map id against std::unordered_map of the
// rectangles with the affine formula; and, as floors, the same per call
// with the standard containers, and the rectangle form against the checked
// affine loop over the same rectangles.

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <queue>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Frame/WldStartup.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Vara/World/WldBenchContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace MapLayoutClient;
namespace MS = MapLayoutSchema;

// Builds one synthetic content pack and mirrors its data in standard containers, then times the
// layout's calls and hand-written equivalents over the same input. PackBytes writes the pack and
// fills m_rects as it goes; the constructor then opens the pack, enters the map and lets BuildPeer
// copy the loaded graph. Benchmarks reach this shared object through Layout(). Those that call
// into the layout must first make the pack's PropContext current, because the constructor puts the
// earlier one back. Sums and link counts are kept only so that the work isn't optimised away and
// the two path finders can be compared.
constexpr uint32_t PACK_FILE_ID = 9300;
constexpr unsigned NODES = 2000, LINKS = 5000, PATH_QUERIES = 256, MAPS = 64, POINTS = 4096;

// Copies the float's bit pattern through memcpy, since reading a float through an integer pointer
// would break the aliasing rules.
void SetFloat(CContentPackBuilder* pack, uint32_t offset, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    pack->SetU32(offset, bits);
}

class CBenchLayout {
public:
    // The order matters: the pack must be open before OnMapEnter, the graph must be loaded before
    // BuildPeer copies it, and m_rects must be filled before the points are drawn from it.
    CBenchLayout() {
        (void)WldBenchContext();
        // PackBytes runs as an argument, so m_rects is complete before the pack object exists.
        m_pack.emplace("layoutbench", PACK_FILE_ID, PackBytes());
        MapLayoutClientContext()->OnMapEnter();
        const CNavigationGraph& graph = MapLayoutClientContext()->GetNavigation();
        // 5000 * 9 / 10 is 4500: with fewer links the run stops rather than time a graph that
        // hardly loaded. It also guarantees PeerNearestNode at least one link.
        if (graph.GetLinkCount() < LINKS * 9 / 10)
            std::abort();
        // The peer is copied from the loaded graph, not from the numbers PackBytes wrote, so both
        // sides search the same links at the same costs.
        BuildPeer(graph);
        // A fixed seed gives the same queries and points on every run with the same standard
        // library. Braced initialisers evaluate left to right, so the coordinates are drawn in a
        // fixed order too.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> coordinate(0.0f, 20000.0f);
        for (unsigned i = 0; i < PATH_QUERIES; ++i)
            m_queries.push_back({{coordinate(random), coordinate(random), 0.0f}, {coordinate(random), coordinate(random), 0.0f}});
        for (unsigned i = 0; i < POINTS; ++i) {
            // Ids run from 1 to 64, the keys PackBytes put in m_rects, so the operator[] below
            // finds an entry and never inserts an empty one.
            const uint32_t map = 1 + random() % MAPS;
            const PeerRects& r = m_rects[map];
            // The bounds are the map's own rectangle, so each point lies inside the map it is
            // converted from.
            std::uniform_real_distribution<float> x(r.map.x0, r.map.x1), y(r.map.y0, r.map.y1);
            m_points.push_back({map, {x(random), y(random)}});
            MapLayoutClientContext()->FindMap(map);  // every map cached, as after the first frames
        }
        // Leaves the thread with the context it had before the pack. A benchmark has to enter the
        // pack's context itself, as PathOwn does with CBenchUseContext.
        PropContextSet(m_pack->Previous());
    }
    ~CBenchLayout() {
        // Balances the constructor's OnMapEnter. The layout context is looked up when the callback
        // runs, not here, where the thread may hold another PropContext.
        m_pack->Close([] { MapLayoutClientContext()->OnMapLeave(); });
    }
    PropContext* Context() const { return m_pack->Context(); }

    struct Query {
        Coord3f from, to;
    };
    // The map side is in floats and the continent side in unsigned integers, so the conversions
    // cast the continent corners to float before subtracting.
    struct PeerRects {
        MapLayoutRect map;
        MapLayoutRectU continent;
    };
    struct MapPoint {
        uint32_t map;
        Coord2f point;
    };
    // The peer's graph: per node its position and edges {to, cost}; per link
    // its polyline for the nearest-node loop.
    struct PeerLink {
        // Node 1's position, any points between, then node 2's position: at least two entries,
        // which PeerNearestNode relies on when it reads line[0] and line[1].
        std::vector<Coord3f> line;
        unsigned node1, node2;
    };
    // Indexed by the graph's node index, as are m_peerEdges and the two nodes of a PeerLink.
    std::vector<Coord3f> m_peerPositions;
    std::vector<std::vector<std::pair<unsigned, float>>> m_peerEdges;
    std::vector<PeerLink> m_peerLinks;
    std::vector<Query> m_queries;
    // Keyed by map id and written by PackBytes with the same values that go into the pack.
    std::unordered_map<uint32_t, PeerRects> m_rects;
    std::vector<MapPoint> m_points;

private:
    // Flattens the graph into vectors, turning node pointers into indices with IndexOf so that the
    // peer's search needs nothing from the layout.
    void BuildPeer(const CNavigationGraph& graph) {
        for (unsigned i = 0; i < graph.GetNodeCount(); ++i)
            m_peerPositions.push_back(graph.GetNode(i).GetPosition());
        m_peerEdges.resize(graph.GetNodeCount());
        for (unsigned i = 0; i < graph.GetLinkCount(); ++i) {
            const CNavigationLink& link = graph.GetLink(i);
            const unsigned a = graph.IndexOf(link.GetNode1()), b = graph.IndexOf(link.GetNode2());
            PeerLink peer = {{link.GetNode1()->GetPosition()}, a, b};
            for (unsigned p = 0; p < link.GetPointCount(); ++p)
                peer.line.push_back(link.GetPoint(p));
            peer.line.push_back(link.GetNode2()->GetPosition());
            m_peerLinks.push_back(std::move(peer));
            // Direction 0 adds an edge both ways, 1 only from node 1 to node 2, and 2 only from
            // node 2 to node 1. Both edges of a two-way link carry the same cost.
            if (link.GetDirection() != 2)
                m_peerEdges[a].push_back({b, link.GetCost()});
            if (link.GetDirection() != 1)
                m_peerEdges[b].push_back({a, link.GetCost()});
        }
    }
    // Builds from the leaves up: a slot is set to the offset of something already added, so nodes
    // come before links, and maps before the region, floor and continent that lead to them. It
    // also fills m_rects, so it is more than a getter.
    TArray<uint8_t> PackBytes() {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
        pack.SetStandardTypeInfo(MS::CONTENT_TYPE_CONTINENT);
        pack.SetStandardTypeInfo(MS::CONTENT_TYPE_NAV_LINK);
        pack.SetStandardTypeInfo(MS::CONTENT_TYPE_NAV_NODE);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.AddBytes(8);  // no record at offset 0, the null slot
        std::mt19937 random(3);
        std::uniform_real_distribution<float> coordinate(0.0f, 20000.0f);
        std::vector<uint32_t> nodes;
        for (unsigned i = 0; i < NODES; ++i) {
            const uint32_t node = pack.RecordOffset(pack.AddRecord(MS::CONTENT_TYPE_NAV_NODE, MS::NODE_BYTES, global));
            // Ids start at 1 while the nodes vector starts at 0, so nodes[0] holds the record with
            // id 1.
            pack.SetU32(node + MS::NODE_ID, i + 1);
            SetFloat(&pack, node + MS::NODE_POSITION, coordinate(random));
            SetFloat(&pack, node + MS::NODE_POSITION + 4, coordinate(random));
            pack.SetU32(node + MS::NODE_TYPE, random() % 3);
            nodes.push_back(node);
        }
        // The second node lies 1 to 12 places after the first, wrapping at the end, so no link
        // joins a node to itself. With a = 1995 and a draw of 7, b is 2003 % 2000 = 3.
        for (unsigned i = 0; i < LINKS; ++i) {
            // Links join nodes near in creation order, as a map's paths join neighbours.
            const unsigned a = random() % NODES, b = (a + 1 + random() % 12) % NODES;
            const uint32_t link = pack.RecordOffset(pack.AddRecord(MS::CONTENT_TYPE_NAV_LINK, MS::LINK_BYTES, global));
            pack.SetLocalSlot(link + MS::LINK_NODE_1, nodes[a]);
            pack.SetLocalSlot(link + MS::LINK_NODE_2, nodes[b]);
            // About one link in eight is one-way, split evenly between directions 1 and 2; the
            // rest get 0 and can be walked both ways.
            pack.SetU32(link + MS::LINK_DIRECTION, random() % 8 == 0 ? 1 + random() % 2 : 0);
            // Links 0, 3, 6 up to 4998 bend, 1667 in all. The link's slot leads to a small record
            // with a count and a second slot, and that slot leads to the point itself.
            if (i % 3 == 0) {
                const uint32_t record = pack.AddBytes(MS::POINTS_BYTES);
                const uint32_t data = pack.AddBytes(MS::POINT_BYTES);
                // The point is drawn from the whole 20000 square, not from between the two nodes,
                // so a bent link can reach far from both of its ends.
                SetFloat(&pack, data, coordinate(random));
                SetFloat(&pack, data + 4, coordinate(random));
                pack.SetLocalSlot(record + MS::POINTS_ENTRIES, data);
                pack.SetU32(record + MS::POINTS_COUNT, 1);
                pack.SetLocalSlot(link + MS::LINK_POINTS, record);
            }
        }
        std::vector<uint32_t> layoutMaps;
        for (uint32_t map = 1; map <= MAPS; ++map) {
            Guid guid = {};
            // The id goes into the first four bytes of the guid, which makes each map's guid
            // distinct and non-zero.
            std::memcpy(&guid, &map, 4);
            const uint32_t def = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, global, &guid, 0, map,
                                                                          nullptr, nullptr, MS::MAP_DEF_BYTES));
            // Names the floor whose FLOOR_ID is set to 1 further down; the two must stay equal.
            pack.SetU32(def + MS::MAP_DEF_DEFAULT_FLOOR, 1);
            // Each map gets its own place and width, so using the wrong map's rectangle changes
            // the result. Map 1 spans x -9900 to 10101 and y -7950 to 8050, and its continent
            // rectangle runs from (1000, 800) to (1900, 1500).
            const float x0 = -10000.0f + 100.0f * map, y0 = -8000.0f + 50.0f * map;
            const PeerRects rects = {{x0, y0, x0 + 20000.0f + map, y0 + 16000.0f},
                                     {1000u * map, 800u * map, 1000u * map + 900, 800u * map + 700}};
            m_rects[map] = rects;
            const uint32_t layoutMap = pack.AddBytes(MS::LAYOUT_MAP_BYTES);
            pack.SetLocalSlot(layoutMap + MS::MAP_DEF, def);
            // Eight floats in a row from MAP_RECT: the map rectangle, then the continent one. The
            // largest continent corner is 64900, which a float holds exactly, so nothing is lost
            // against the integers in m_rects.
            const float values[8] = {rects.map.x0, rects.map.y0, rects.map.x1, rects.map.y1,
                                     float(rects.continent.x0), float(rects.continent.y0),
                                     float(rects.continent.x1), float(rects.continent.y1)};
            for (unsigned v = 0; v < 8; ++v)
                SetFloat(&pack, layoutMap + MS::MAP_RECT + 4 * v, values[v]);
            layoutMaps.push_back(layoutMap);
        }
        // A list is a block of four-byte slots, one per entry, with the owner holding a slot to
        // the block and a count. Regions and floors below use the same form with a single entry.
        const uint32_t mapSlots = pack.AddBytes(4 * MAPS);
        for (unsigned i = 0; i < MAPS; ++i)
            pack.SetLocalSlot(mapSlots + 4 * i, layoutMaps[i]);
        const uint32_t region = pack.AddBytes(MS::REGION_BYTES);
        pack.SetLocalSlot(region + MS::REGION_MAPS, mapSlots);
        pack.SetU32(region + MS::REGION_MAP_COUNT, MAPS);
        const uint32_t regionSlots = pack.AddBytes(4);
        pack.SetLocalSlot(regionSlots, region);
        const uint32_t floor = pack.AddBytes(MS::FLOOR_BYTES);
        pack.SetU32(floor + MS::FLOOR_ID, 1);
        pack.SetLocalSlot(floor + MS::FLOOR_REGIONS, regionSlots);
        pack.SetU32(floor + MS::FLOOR_REGION_COUNT, 1);
        const uint32_t floorSlots = pack.AddBytes(4);
        pack.SetLocalSlot(floorSlots, floor);
        const uint32_t continent =
            pack.RecordOffset(pack.AddRecord(MS::CONTENT_TYPE_CONTINENT, MS::CONTINENT_BYTES, global));
        pack.SetLocalSlot(continent + MS::CONTINENT_FLOORS, floorSlots);
        pack.SetU32(continent + MS::CONTINENT_FLOOR_COUNT, 1);
        TArray<uint8_t> bytes;
        pack.Write(&bytes, 0, nullptr);
        return bytes;
    }

    // Optional so that it can be built in the constructor's body, once PackBytes has the other
    // members to write to. Being declared last, it is also destroyed first.
    std::optional<CBenchContentPack> m_pack;
};

CBenchLayout& Layout() {
    (void)WldBenchContext();  // made before the turn's object, so it outlives it
    return BenchContentTurn<CBenchLayout>();
}

void PathOwn(benchmark::State& state) {
    CBenchLayout& layout = Layout();
    // Must come before MapLayoutClientContext() below, so that the layout is looked up with the
    // pack's context current, and it stays in force until the function returns.
    const CBenchUseContext use(Layout().Context());
    CContext* context = MapLayoutClientContext();
    TArray<const CNavigationLink*> path;
    size_t links = 0;
    for (auto _ : state) {
        for (const CBenchLayout::Query& query : layout.m_queries) {
            const CNavigationNode* start = nullptr;
            // The array is shared by all queries, so without this Count() would include links of
            // earlier paths.
            path.Clear();
            if (context->FindNavigationPath(query.from, query.to, &path, &start))
                links += path.Count();
        }
    }
    benchmark::DoNotOptimize(links);
    // Links per pass over the 256 queries. PathPeer reports the same figure, so a difference
    // between the two shows that they chose different routes.
    state.counters["links"] = static_cast<double>(links) / static_cast<double>(state.iterations());
}

// Projects p onto the line through a and b and clamps to the segment, so past an end the distance
// is to that end. With a = (0, 0, 0), b = (10, 0, 0) and p = (13, 4, 0), t goes from 1.3 to 1 and
// the result is 5. A segment of zero length takes t = 0 and avoids the division.
float PeerSegmentDistance(const Coord3f& a, const Coord3f& b, const Coord3f& p) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float lengthSq = dx * dx + dy * dy + dz * dz;
    float t = lengthSq > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / lengthSq : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y, ez = a.z + t * dz - p.z;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

// Finds the nearest link and then the closer of its two end nodes, which need not be the nearest
// node of the graph. On a tie the earlier link wins, and node 1 wins over node 2.
unsigned PeerNearestNode(const CBenchLayout& layout, const Coord3f& p) {
    float best = 0.0f;
    const CBenchLayout::PeerLink* nearest = nullptr;
    for (const CBenchLayout::PeerLink& link : layout.m_peerLinks) {
        float distance = PeerSegmentDistance(link.line[0], link.line[1], p);
        // The first segment is already measured, so this covers only the later ones: none for a
        // straight link, one for a link with one bend.
        for (size_t s = 1; s + 1 < link.line.size(); ++s)
            distance = std::min(distance, PeerSegmentDistance(link.line[s], link.line[s + 1], p));
        // The null test lets the first link in whatever its distance; best starts at 0 and would
        // otherwise reject them all.
        if (!nearest || distance < best) {
            nearest = &link;
            best = distance;
        }
    }
    const auto squared = [&](unsigned n) {
        const Coord3f& q = layout.m_peerPositions[n];
        return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
    };
    return squared(nearest->node2) < squared(nearest->node1) ? nearest->node2 : nearest->node1;
}

// Dijkstra without decrease-key: a cheaper way to a node pushes a second entry, and the outdated
// one is dropped when it surfaces.
void PathPeer(benchmark::State& state) {
    CBenchLayout& layout = Layout();
    const size_t nodes = layout.m_peerPositions.size();
    std::vector<float> distance(nodes);
    std::vector<unsigned> previous(nodes);
    using Item = std::pair<float, unsigned>;
    size_t links = 0;
    for (auto _ : state) {
        for (const CBenchLayout::Query& query : layout.m_queries) {
            const unsigned end = PeerNearestNode(layout, query.to);
            const unsigned start = PeerNearestNode(layout, query.from);
            // Only distance needs a reset. An entry of previous is written whenever a node gets a
            // finite distance, and the walk back visits only such nodes, so values from earlier
            // queries are never read.
            std::fill(distance.begin(), distance.end(), INFINITY);
            std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
            const Coord3f& s = layout.m_peerPositions[start];
            // The search starts at the distance from the query point to its node. This adds the
            // same amount to every route, so it doesn't change which is shortest, apart from
            // rounding.
            distance[start] = std::sqrt((s.x - query.from.x) * (s.x - query.from.x) +
                                        (s.y - query.from.y) * (s.y - query.from.y) + (s.z - query.from.z) * (s.z - query.from.z));
            previous[start] = start;
            queue.push({distance[start], start});
            while (!queue.empty()) {
                const auto [d, n] = queue.top();
                queue.pop();
                // A node pushed at 30 and then at 20 is expanded at 20; its entry at 30 is later
                // found to be greater than distance[n] and skipped.
                if (d > distance[n])
                    continue;
                // Costs aren't negative in a walkable graph, so the first time the end is popped
                // its route is final. Equal start and end count no links, and an unreachable end
                // just empties the queue.
                if (n == end) {
                    for (unsigned at = end; at != start; at = previous[at])
                        ++links;
                    break;
                }
                for (const auto& [next, cost] : layout.m_peerEdges[n])
                    if (d + cost < distance[next]) {
                        distance[next] = d + cost;
                        previous[next] = n;
                        queue.push({d + cost, next});
                    }
            }
        }
    }
    benchmark::DoNotOptimize(links);
    state.counters["links"] = static_cast<double>(links) / static_cast<double>(state.iterations());
}

// Times the whole call by id, including the layout's own look-up. A failed conversion adds
// nothing, so out is read only after success.
void ConvertByIdOwn(benchmark::State& state) {
    CBenchLayout& layout = Layout();
    const CBenchUseContext use(Layout().Context());
    float sum = 0.0f;
    for (auto _ : state) {
        for (const CBenchLayout::MapPoint& p : layout.m_points) {
            Coord2f out;
            if (MapLayoutMapToContinent(&out, p.point, p.map))
                sum += out.x + out.y;
        }
    }
    benchmark::DoNotOptimize(sum);
}

// Needs no PropContext, as it reads only m_rects. The formula sits inside the loop and the
// rectangles go unchecked, which PeerMapToContinent does differently.
void ConvertByIdPeer(benchmark::State& state) {
    CBenchLayout& layout = Layout();
    float sum = 0.0f;
    for (auto _ : state) {
        for (const CBenchLayout::MapPoint& p : layout.m_points) {
            const auto found = layout.m_rects.find(p.map);
            if (found == layout.m_rects.end())
                continue;
            const MapLayoutRect& m = found->second.map;
            const MapLayoutRectU& c = found->second.continent;
            const float cx0 = float(c.x0), cx1 = float(c.x1), cy0 = float(c.y0), cy1 = float(c.y1);
            // Scales the point's share of the map's width to the continent's. On map 1, x = 100.5
            // is halfway across 20001 units and gives 0.5 * 900 + 1000 = 1450.
            sum += (p.point.x - m.x0) / (m.x1 - m.x0) * (cx1 - cx0) + cx0;
            // The y axis is flipped: a larger map y gives a smaller continent y. On map 1, y =
            // -7950 gives 1500 and y = 50 gives 1500 - 700 * 8000 / 16000 = 1150.
            sum += cy1 - (cy1 - cy0) * (p.point.y - m.y0) / (m.y1 - m.y0);
        }
    }
    benchmark::DoNotOptimize(sum);
}

// The floor of the lookup by id: what the layout must do per call, done
// with the standard containers. Each call is its own (the layout's callers
// convert one point at a time), finds the calling thread's context, the
// map's rectangles by id, checks them and converts.
[[gnu::noinline]] bool PeerMapToContinent(const std::unordered_map<uint32_t, CBenchLayout::PeerRects>& maps,
                                          Coord2f* out, const Coord2f& point, uint32_t mapId) {
    if (!PropContextGet())
        return false;
    const auto found = maps.find(mapId);
    if (found == maps.end())
        return false;
    const MapLayoutRect& m = found->second.map;
    const MapLayoutRectU& c = found->second.continent;
    // The map rectangle needs positive width and height, as both are divisors; the continent one
    // may be empty but not reversed. Written as a negated test, it also rejects NaN corners.
    if (!(m.x1 - m.x0 > 0.0f && m.y1 - m.y0 > 0.0f && c.x1 >= c.x0 && c.y1 >= c.y0))
        return false;
    const float cx0 = float(c.x0), cx1 = float(c.x1), cy0 = float(c.y0), cy1 = float(c.y1);
    out->x = (point.x - m.x0) / (m.x1 - m.x0) * (cx1 - cx0) + cx0;
    out->y = cy1 - (cy1 - cy0) * (point.y - m.y0) / (m.y1 - m.y0);
    return true;
}

void ConvertByIdFloorPeer(benchmark::State& state) {
    CBenchLayout& layout = Layout();
    // PeerMapToContinent returns false when no context is set, so one has to be current here
    // although the rectangles come from m_rects.
    const CBenchUseContext use(Layout().Context());
    float sum = 0.0f;
    for (auto _ : state) {
        for (const CBenchLayout::MapPoint& p : layout.m_points) {
            Coord2f out;
            if (PeerMapToContinent(layout.m_rects, &out, p.point, p.map))
                sum += out.x + out.y;
        }
    }
    benchmark::DoNotOptimize(sum);
}

// The floor of the conversion itself: the same rectangles handed in, with
// the checks the layout must make of content's rectangles.
void ConvertRectsOwn(benchmark::State& state) {
    CBenchLayout& layout = Layout();
    std::vector<CBenchLayout::PeerRects> rects;
    // Copies one pair of rectangles per point before the timed loop, so the hash look-up isn't
    // measured and rects[i] belongs to m_points[i].
    for (const CBenchLayout::MapPoint& p : layout.m_points)
        rects.push_back(layout.m_rects[p.map]);
    float sum = 0.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < rects.size(); ++i) {
            Coord2f out;
            if (MapLayoutRectsMapToContinent(&out, layout.m_points[i].point, rects[i].map, rects[i].continent))
                sum += out.x + out.y;
        }
    }
    benchmark::DoNotOptimize(sum);
}

void ConvertRectsPeer(benchmark::State& state) {
    CBenchLayout& layout = Layout();
    std::vector<CBenchLayout::PeerRects> rects;
    for (const CBenchLayout::MapPoint& p : layout.m_points)
        rects.push_back(layout.m_rects[p.map]);
    float sum = 0.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < rects.size(); ++i) {
            const Coord2f& p = layout.m_points[i].point;
            const MapLayoutRect& m = rects[i].map;
            const MapLayoutRectU& c = rects[i].continent;
            // The same test as in PeerMapToContinent, made for every point; a rejected pair adds
            // nothing to the sum.
            if (!(m.x1 - m.x0 > 0.0f && m.y1 - m.y0 > 0.0f && c.x1 >= c.x0 && c.y1 >= c.y0))
                continue;
            const float cx0 = float(c.x0), cx1 = float(c.x1), cy0 = float(c.y0), cy1 = float(c.y1);
            sum += (p.x - m.x0) / (m.x1 - m.x0) * (cx1 - cx0) + cx0;
            sum += cy1 - (cy1 - cy0) * (p.y - m.y0) / (m.y1 - m.y0);
        }
    }
    benchmark::DoNotOptimize(sum);
}

}  // namespace

// Names that differ only in their last part form a pair, the layout's side under Vl and the
// comparison under Peer.
BENCHMARK(PathOwn)->Name("MapLayout/NavigationPath2000/Vl");
BENCHMARK(PathPeer)->Name("MapLayout/NavigationPath2000/Peer");
BENCHMARK(ConvertByIdOwn)->Name("MapLayout/MapToContinentById/Vl");
BENCHMARK(ConvertByIdPeer)->Name("MapLayout/MapToContinentById/Peer");
// ConvertByIdOwn is registered a second time so that it has a result next to the floor as well;
// the measured code is the same.
BENCHMARK(ConvertByIdOwn)->Name("MapLayout/MapToContinentByIdFloor/Vl");
BENCHMARK(ConvertByIdFloorPeer)->Name("MapLayout/MapToContinentByIdFloor/Peer");
BENCHMARK(ConvertRectsOwn)->Name("MapLayout/MapToContinentRectsFloor/Vl");
BENCHMARK(ConvertRectsPeer)->Name("MapLayout/MapToContinentRectsFloor/Peer");
