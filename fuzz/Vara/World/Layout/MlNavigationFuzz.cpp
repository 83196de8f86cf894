// Generated navigation content through the graph builder and its queries.
// The input describes up to 64 node records and 128 link records, written
// into the content arena as content loading leaves them: node types in and
// out of range, records of another type named as nodes, node slots that are
// null, point into the middle of a record or past the content, intermediate
// points of any count (some past the list limit, some running off the
// content), directions of any value. The graph is built, every link is
// checked against its ends, and the rest of the input asks for nearest
// links and nodes, projections and paths; the path's links must lead from
// the start node to the end node. The arena is rolled back after each input.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Layout/MlCliNavigation.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/World/WldFuzzSupport.h"

namespace {

using namespace MapLayoutClient;
namespace MS = MapLayoutSchema;

class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    float Coordinate() {
        const int16_t value = static_cast<int16_t>(Byte() | Byte() << 8);
        return static_cast<float>(value) * 4.0f;
    }
    Coord3f Point() { return {Coordinate(), Coordinate(), Coordinate()}; }
    bool Done() const { return m_at >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void Put32(uint32_t offset, uint32_t value) {
    uint8_t* field = ContentArenaRange(offset, 4);
    if (!field)
        std::abort();
    std::memcpy(field, &value, 4);
}
void PutPoint(uint32_t offset, const Coord3f& point) {
    uint8_t* field = ContentArenaRange(offset, 12);
    if (!field)
        std::abort();
    std::memcpy(field, &point, 12);
}

FuzzBytes Seed(uint8_t nodes, uint8_t links, uint8_t salt) {
    FuzzBytes input = {nodes, links};
    for (unsigned i = 0; i < nodes; ++i) {
        input.push_back(static_cast<uint8_t>(i % 3));
        for (int c = 0; c < 6; ++c)
            input.push_back(static_cast<uint8_t>(i * 37 + c * salt));
    }
    for (unsigned i = 0; i < links; ++i) {
        input.push_back(static_cast<uint8_t>(i % nodes));
        input.push_back(static_cast<uint8_t>((i * 7 + 1) % nodes));
        input.push_back(static_cast<uint8_t>(i % 5 == 0 ? 1 : 0));
        input.push_back(static_cast<uint8_t>(i % 3));
        for (unsigned p = 0; p < i % 3; ++p)
            for (int c = 0; c < 6; ++c)
                input.push_back(static_cast<uint8_t>(i * 11 + p + c));
    }
    for (int q = 0; q < 48; ++q)
        input.push_back(static_cast<uint8_t>(q * salt + 3));
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(4, 5, 13));
        seeds.Add(Seed(12, 20, 29));
        seeds.Add(Seed(40, 90, 71));
        FuzzBytes odd = Seed(6, 8, 5);
        odd[2] = 0x83;   // a node of another record type
        odd[3 + 7 * 6] = 0xFF;  // a null node slot
        seeds.Add(odd);
    });
    WldFuzz::StartContent();
    WldFuzz::PropContextForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in(data, size);
    const unsigned nodeCount = in.Byte() % 65;
    const unsigned linkCount = in.Byte() % 129;
    const uint32_t mark = ContentArenaMark();

    uint32_t nodes[64] = {};
    for (unsigned i = 0; i < nodeCount; ++i) {
        const uint8_t kind = in.Byte();
        nodes[i] = ContentArenaAlloc(MS::NODE_BYTES);
        if (!nodes[i])
            std::abort();
        Put32(nodes[i] + ContentSchema::RECORD_TYPE, kind & 0x80 ? 30 : MS::CONTENT_TYPE_NAV_NODE);
        Put32(nodes[i] + MS::NODE_ID, i + 1);
        PutPoint(nodes[i] + MS::NODE_POSITION, in.Point());
        Put32(nodes[i] + MS::NODE_TYPE, kind & 0x40 ? kind : kind % 3);
    }
    const auto nodeSlot = [&](uint8_t pick) -> uint32_t {
        if (pick == 0xFF)
            return 0;
        if (pick >= 0xF0)
            return 0xFFFFFF00u + pick;  // past the content
        if (pick >= 0xC0 && nodeCount)
            return nodes[pick % nodeCount] + (pick & 7) * 3;  // inside a record
        return nodeCount ? nodes[pick % nodeCount] : 0;
    };
    const void* linkDefs[128];
    for (unsigned i = 0; i < linkCount; ++i) {
        const uint32_t link = ContentArenaAlloc(MS::LINK_BYTES);
        if (!link)
            std::abort();
        Put32(link + ContentSchema::RECORD_TYPE, MS::CONTENT_TYPE_NAV_LINK);
        Put32(link + MS::LINK_NODE_1, nodeSlot(in.Byte()));
        Put32(link + MS::LINK_NODE_2, nodeSlot(in.Byte()));
        const uint8_t direction = in.Byte();
        Put32(link + MS::LINK_DIRECTION, direction < 0x80 ? direction % 3 : direction);
        const uint8_t points = in.Byte();
        if (points % 4) {
            const uint32_t record = ContentArenaAlloc(MS::POINTS_BYTES);
            const unsigned stored = points % 4;
            const uint32_t entries = ContentArenaAlloc(stored * MS::POINT_BYTES);
            for (unsigned p = 0; p < stored; ++p)
                PutPoint(entries + p * MS::POINT_BYTES, in.Point());
            Put32(record + MS::POINTS_ENTRIES, points & 0x40 ? 0xFFFFFFF0u : entries);
            // Counts past what is stored: the list limit, or more than the content holds.
            const uint32_t count = points & 0x80 ? (points & 0x20 ? 0x7FFFFFFFu : 0x1000u) : stored;
            Put32(record + MS::POINTS_COUNT, count);
            Put32(link + MS::LINK_POINTS, record);
        }
        linkDefs[i] = ContentArenaRange(link, MS::LINK_BYTES);
    }

    CNavigationGraph graph;
    graph.Build(linkDefs, linkCount, nodeCount);
    if (graph.GetLinkCount() > linkCount || graph.GetNodeCount() > nodeCount)
        std::abort();
    for (unsigned i = 0; i < graph.GetLinkCount(); ++i) {
        const CNavigationLink& link = graph.GetLink(i);
        if (link.GetNode1() == link.GetNode2() || link.GetOtherNode(link.GetNode1()) != link.GetNode2())
            std::abort();
        if (graph.IndexOf(link.GetNode1()) >= graph.GetNodeCount() || link.GetNode1()->GetNodeType() > 2)
            std::abort();
    }
    CNavigationPathFinder finder;
    finder.Reset(graph.GetNodeCount());
    TArray<const CNavigationLink*> path;
    while (!in.Done()) {
        const Coord3f from = in.Point(), to = in.Point();
        const CNavigationLink* nearest = graph.FindNearestLink(from);
        if ((nearest == nullptr) != (graph.GetLinkCount() == 0))
            std::abort();
        if (nearest) {
            float t = -1.0f;
            const float distance = MapLayoutLinkProject(nearest, from, &t);
            if (!(t >= 0.0f && t <= 1.0f) && std::isfinite(distance))
                std::abort();
        }
        path.Clear();
        const CNavigationNode* start = nullptr;
        if (finder.FindPath(graph, from, to, &path, &start)) {
            const CNavigationNode* at = start;
            for (unsigned i = path.Count(); i-- > 0;)
                at = path[i]->GetOtherNode(at);
            if (!at || at != graph.FindNearestNode(to))
                std::abort();
        }
    }
    graph.Free();
    ContentArenaRollback(mark);
    return 0;
}
