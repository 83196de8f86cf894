// A route kept over a random navigation graph while the hero wanders. The
// input describes up to 32 node records (types 0 to 2 and some past them)
// and 64 links (any direction value, some with intermediate points) written
// into the content arena; the graph is built, a route is made to a
// destination, and the rest of the input moves the hero (near nodes, on
// links, far away, NaN), changes the destination, resets the position or
// the controlled character. After every step the route must chain from its
// start node to its destination node through links of the graph of the
// three walked types, at most five chevrons exist, every control point and
// chevron is finite, and nothing reaches an assertion. The arena is rolled
// back after each input.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Layout/MlCliNavigation.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "Vara/WorldMapModel/WmmNavigation.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/World/WldFuzzSupport.h"

namespace {

using namespace MapLayoutClient;
namespace MS = MapLayoutSchema;

// Reads past the end give zero, so an input of any length still decodes: an empty one yields no
// nodes, no links and a destination at the origin.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // The byte is taken as signed, so values are multiples of 40 from -5120 to 5080; 0xFF gives
    // -40.
    float Coordinate() { return static_cast<float>(static_cast<int8_t>(Byte())) * 40.0f; }
    // A braced list is evaluated left to right, so x takes the first byte and y the second. Seed
    // relies on that order.
    Coord3f Point() { return {Coordinate(), Coordinate(), 0.0f}; }
    bool Done() const { return m_at >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Records are addressed by arena offset, and the range is resolved again for each write. A range
// the arena does not give stops the run here rather than writing through null.
void Put32(uint32_t offset, uint32_t value) {
    uint8_t* field = ContentArenaRange(offset, 4);
    if (!field)
        std::abort();
    std::memcpy(field, &value, 4);
}
// Copies the first 12 bytes of the point, so x, y and z must lie there as three packed floats.
void PutPoint(uint32_t offset, const Coord3f& point) {
    uint8_t* field = ContentArenaRange(offset, 12);
    if (!field)
        std::abort();
    std::memcpy(field, &point, 12);
}

// The fuzz loop writes controlled and position directly, and the route sees the change when it
// next asks. Floor and zone are the same everywhere, so only the position and the presence of
// agent 1 vary.
class CGame final : public IWmmGame {
public:
    uint32_t GetControlledAgentId() override { return controlled; }
    bool GetAgentPosition(uint32_t agentId, Coord3f* out) override {
        // The comma expression fills out and then yields true. With controlled at 0, or for
        // another agent, out is left untouched and the answer is false.
        return agentId == 1 && controlled ? (*out = position, true) : false;
    }
    bool FindCharacter(uint32_t, WmmCharacterInfo*) override { return false; }
    void GetCharacterViewAgents(TArray<uint32_t>*) override {}
    bool GetControlledFacing(Coord2f*) override { return false; }
    bool IsWvwMap() override { return false; }
    int32_t GetCurrentFloor() override { return 1; }
    uint64_t GetZoneKey(const Coord3f&) override { return 0; }
    int32_t GetZoneFloor(uint64_t, const Coord3f&) override { return 1; }
    void Listen(WmmContext*, bool) override {}
    uint32_t controlled = 1;
    Coord3f position{0, 0, 0};
};

// Holds only a reference, so the graph must outlive this object. The path finder is sized from the
// node count in the constructor, which therefore has to run after Build.
class CGraph final : public IWmmNavigationGraph {
public:
    explicit CGraph(const CNavigationGraph& graph) : m_graph(graph) { m_finder.Reset(graph.GetNodeCount()); }
    bool FindRoute(const Coord3f& from, const Coord3f& to, TArray<const Link*>* outRoute,
                   const Node** outStart) override {
        // With no links the finder is not called at all: the answer is false and both outputs keep
        // what the caller put in them.
        return m_graph.GetLinkCount() && m_finder.FindPath(m_graph, from, to, outRoute, outStart);
    }
    const Link* FindNearestLink(const Coord3f& position) override { return m_graph.FindNearestLink(position); }
    bool GetCurrentMapRect(float out[4]) override {
        // Wider than the -5120 to 5080 that Coordinate can give, so nodes and destinations lie
        // inside, while a hero position scaled by 20 can lie outside.
        out[0] = -6000, out[1] = -6000, out[2] = 6000, out[3] = 6000;
        return true;
    }

private:
    const CNavigationGraph& m_graph;
    CNavigationPathFinder m_finder;
};

class CPanel final : public IWmmRenderer {
public:
    float GetZoom() const override { return -1.0f; }
    float GetIconScale() const override { return 0.5f; }
    WmmFloorState GetFloorState() const override { return {1, 1, 1, 1.0f}; }
    void AddItem(IWmmRenderable*, uint32_t) override {}
    void RemoveItem(IWmmRenderable*) override {}
    void ResortItem(IWmmRenderable*, uint32_t) override {}
};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "route: %s\n", what);
    std::abort();
}

// Compares addresses only and never reads through the link, so it can be asked about a pointer
// that may not belong to the graph.
bool InGraph(const CNavigationGraph& graph, const CNavigationLink* link) {
    for (unsigned i = 0; i < graph.GetLinkCount(); ++i)
        if (&graph.GetLink(i) == link)
            return true;
    return false;
}

void Check(const CNavigationGraph& graph, const WmmNavigation& route) {
    const TArray<const CNavigationLink*>& links = route.GetRoute();
    if (links.Count()) {
        const CNavigationNode* at = route.GetStartNode();
        // The route is stored with its destination end first, so the walk from the start node runs
        // from the last index down. Testing before the decrement lets index 0 be visited with an
        // unsigned counter.
        for (unsigned i = links.Count(); i-- > 0;) {
            // InGraph comes first because GetDirection reads through the pointer. A null node here
            // means the previous link touched the chain at neither end.
            if (!InGraph(graph, links[i]) || links[i]->GetDirection() > 2 || !at)
                Fail("a route link outside the graph, of an unknown type or past a broken chain");
            // Crosses the link to its other end: standing on node B of a link A to B gives A. A
            // link with the same node at both ends stays where it is.
            at = links[i]->GetNode1() == at ? links[i]->GetNode2()
                 : links[i]->GetNode2() == at ? links[i]->GetNode1()
                                              : nullptr;
        }
        if (!at || at != route.GetDestinationNode())
            Fail("the chain does not end at the destination node");
    } else if (route.GetStartNode() != route.GetDestinationNode()) {
        // Two null pointers compare equal, so an empty route with neither node set passes.
        Fail("an empty route whose start is not its destination");
    }
    if (route.GetChevrons().Count() > WmmNavigation::CHEVRONS_MAX)
        Fail("more than five chevrons");
    for (const WmmNavigation::Chevron& chevron : route.GetChevrons())
        if (!std::isfinite(chevron.x) || !std::isfinite(chevron.y) || !std::isfinite(chevron.rotation))
            Fail("a chevron that is not finite");
    for (const Coord2f& point : route.GetControlPoints())
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            Fail("a control point that is not finite");
}

// Writes bytes in exactly the order LLVMFuzzerTestOneInput reads them, so a change to the reading
// order has to be made here too. The node count must not be zero, as the links take a remainder by
// it.
FuzzBytes Seed(uint8_t nodes, uint8_t links, uint8_t salt) {
    FuzzBytes input = {nodes, links};
    for (unsigned i = 0; i < nodes; ++i) {
        // Only odd indices with remainder 2 by 3 (5, 11, 17 and so on) get type 2; the others get
        // type 0.
        input.push_back(static_cast<uint8_t>(i % 3 == 2 && i % 2 ? 2 : 0));
        input.push_back(static_cast<uint8_t>(i * 17 % 60));
        input.push_back(static_cast<uint8_t>(i * salt % 60));
    }
    for (unsigned i = 0; i < links; ++i) {
        input.push_back(static_cast<uint8_t>(i % nodes));
        // With 4 nodes and 5 links this gives 0-1, 1-2, 2-3, 3-0 and 0-1 again: a ring with one
        // doubled link.
        input.push_back(static_cast<uint8_t>((i * 5 + 1) % nodes));
        input.push_back(static_cast<uint8_t>(i % 7 == 3 ? 1 : 0));
        // The count of intermediate points must agree with the two coordinate bytes pushed below,
        // or the rest of the seed would be read out of step.
        input.push_back(static_cast<uint8_t>(i % 4 == 1 ? 1 : 0));
        if (i % 4 == 1)
            input.push_back(static_cast<uint8_t>(i * 3)), input.push_back(static_cast<uint8_t>(i * 9));
    }
    input.push_back(40), input.push_back(40);  // the destination
    // Operations use different numbers of bytes, so these triples do not stay aligned: operation 0
    // reads three bytes after its own and takes the next triple's first byte as a coordinate.
    for (int step = 0; step < 60; ++step)
        input.push_back(static_cast<uint8_t>(step % 5)), input.push_back(static_cast<uint8_t>(step * salt)),
            input.push_back(static_cast<uint8_t>(step * 3));
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(4, 5, 13));
        seeds.Add(Seed(12, 20, 29));
        seeds.Add(Seed(30, 60, 7));
    });
    WldFuzz::StartContent();
    WldFuzz::PropContextForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in(data, size);
    // The remainders allow 0 to 32 nodes and 0 to 64 links, which are the sizes of the nodes and
    // linkDefs arrays. Raising one means raising the other.
    const unsigned nodeCount = in.Byte() % 33;
    const unsigned linkCount = in.Byte() % 65;
    // Taken before the first allocation, so that the rollback covers every record made for this
    // input.
    const uint32_t mark = ContentArenaMark();

    uint32_t nodes[32] = {};
    for (unsigned i = 0; i < nodeCount; ++i) {
        const uint8_t type = in.Byte();
        nodes[i] = ContentArenaAlloc(MS::NODE_BYTES);
        if (!nodes[i])
            std::abort();
        Put32(nodes[i] + ContentSchema::RECORD_TYPE, MS::CONTENT_TYPE_NAV_NODE);
        Put32(nodes[i] + MS::NODE_ID, i + 1);
        PutPoint(nodes[i] + MS::NODE_POSITION, in.Point());
        // Bytes with the top bit set are stored as they are, the rest are reduced to 0, 1 or 2: 5
        // becomes 2, while 0x85 stays 133.
        Put32(nodes[i] + MS::NODE_TYPE, type & 0x80 ? type : type % 3);
    }
    const void* linkDefs[64];
    for (unsigned i = 0; i < linkCount; ++i) {
        const uint32_t link = ContentArenaAlloc(MS::LINK_BYTES);
        if (!link)
            std::abort();
        Put32(link + ContentSchema::RECORD_TYPE, MS::CONTENT_TYPE_NAV_LINK);
        const uint8_t a = in.Byte(), b = in.Byte();
        // Both ends may name the same node, and several links may join the same pair. Without
        // nodes the ends are written as offset 0.
        Put32(link + MS::LINK_NODE_1, nodeCount ? nodes[a % nodeCount] : 0);
        Put32(link + MS::LINK_NODE_2, nodeCount ? nodes[b % nodeCount] : 0);
        const uint8_t direction = in.Byte();
        // 0xF0 and above stay as unknown directions, which Check then refuses to see in a route.
        Put32(link + MS::LINK_DIRECTION, direction < 0xF0 ? direction % 3 : direction);
        const unsigned points = in.Byte() % 3;
        if (points) {
            const uint32_t record = ContentArenaAlloc(MS::POINTS_BYTES);
            const uint32_t entries = ContentArenaAlloc(points * MS::POINT_BYTES);
            for (unsigned p = 0; p < points; ++p)
                PutPoint(entries + p * MS::POINT_BYTES, in.Point());
            Put32(record + MS::POINTS_ENTRIES, entries);
            Put32(record + MS::POINTS_COUNT, points);
            Put32(link + MS::LINK_POINTS, record);
        }
        linkDefs[i] = ContentArenaRange(link, MS::LINK_BYTES);
    }
    {
        // The inner block ends the lifetimes of the graph, the route and their helpers before the
        // arena holding the records is rolled back.
        CNavigationGraph graph;
        graph.Build(linkDefs, linkCount, nodeCount);
        CGraph source(graph);
        CGame game;
        CPanel panel;
        WmmNavigation route(&game, &source, in.Point());
        route.AddRenderer(&panel, 1, 0.0f);
        route.ShowOnRenderer(&panel);
        Check(graph, route);
        while (!in.Done()) {
            const uint8_t op = in.Byte();
            switch (op % 8) {
                case 0: {  // onto a node, a little off
                    if (!graph.GetNodeCount())
                        break;
                    const Coord3f at = graph.GetNode(in.Byte() % graph.GetNodeCount()).GetPosition();
                    // The offset is -640 to 635 on each axis.
                    game.position = {at.x + in.Coordinate() / 8, at.y + in.Coordinate() / 8, 0.0f};
                    break;
                }
                case 1:
                    game.position = in.Point();
                    break;
                case 2:  // a short step
                    // Adds -1280 to 1270 on each axis. After a NaN step x stays NaN here until
                    // another operation replaces the position.
                    game.position.x += in.Coordinate() / 4, game.position.y += in.Coordinate() / 4;
                    break;
                case 3:
                    route.SetDestination(in.Point());
                    break;
                case 4:
                    game.position = {std::numeric_limits<float>::quiet_NaN(), in.Coordinate(), 0.0f};
                    break;
                case 5:
                    route.OnPositionReset();
                    break;
                case 6:  // the character leaves and another comes
                    // An even byte leaves no controlled agent, so GetAgentPosition fails from then
                    // on until this operation picks 1 again.
                    game.controlled = in.Byte() & 1;
                    route.OnControlledCharacterGone();
                    route.OnControlledCharacterChanged();
                    break;
                default:
                    game.position = {in.Coordinate() * 20, in.Coordinate() * 20, 0.0f};  // far away
                    break;
            }
            route.Advance(0.04f);
            Check(graph, route);
        }
        // Takes the panel off in the reverse order of adding and showing it.
        route.HideOnRenderer(&panel);
        route.RemoveRenderer(&panel);
        graph.Free();
    }
    ContentArenaRollback(mark);
    return 0;
}
