// The travel route finder: a best-first search over the map redirectors.

#include "Vara/World/Mission/MsCliTravel.h"

#include <cmath>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Collections/Hash.h"
#include "Vara/World/Mission/MsCliContext.h"

namespace MissionClient {

namespace {

// Shared by all routers. While it is null, MissionCliFindTravelRoute uses positions unconverted.
MsSectionToWorldProc s_sectionToWorld = nullptr;

// Both bits must be set. The test compares the masked section with the whole mask, so 0x80000000
// alone does not count.
constexpr uint32_t SECTION_WORLD_BITS = 0xC0000000;

MsTravelResult TravelResultOf(const ConstMapRedirector& r) {
    return {static_cast<float>(r.first[0]), static_cast<float>(r.first[1]), static_cast<float>(r.first[2]), r.mapId,
            MsRedirectorDestination(r)};
}

// value + 0.5 truncated, kept inside the integer range.
int32_t TravelRoundToInt(float value) {
    // Trunc cuts toward zero: 2.5 becomes 3.0 and gives 3, while -2.7 becomes -2.2 and gives -2.
    const double rounded = std::trunc(static_cast<double>(value) + 0.5);
    // Written as a negated comparison so that NaN also lands here. Casting NaN or an out-of-range
    // double to int32_t would be undefined.
    if (!(rounded > -2147483648.0))
        return INT32_MIN;
    return rounded < 2147483647.0 ? static_cast<int32_t>(rounded) : INT32_MAX;
}

}  // namespace

void MissionCliSetSectionToWorld(MsSectionToWorldProc proc) { s_sectionToWorld = proc; }

// The coordinates become floats before the subtraction, so far-apart positions cannot overflow an
// integer. From (0, 0, 0) to (300, 400, 0) the distance is 500, which gives 5 + 1 = 6. The added 1
// gives even a zero-length step a cost, so each extra exit makes a route dearer.
uint32_t MsTravelStepCost(const int32_t (&from)[3], const int32_t (&to)[3]) {
    const float dx = static_cast<float>(from[0]) - static_cast<float>(to[0]);
    const float dy = static_cast<float>(from[1]) - static_cast<float>(to[1]);
    const float dz = static_cast<float>(from[2]) - static_cast<float>(to[2]);
    return MathRoundToUnsigned(std::sqrt(dx * dx + dy * dy + dz * dz) / 100.0f) + 1;
}

// Each field is mixed into the hash of the fields before it, so the order of the three values
// counts as well as the values.
uint32_t CTravelRouter::KeyTraits::Hash(const Key& key) {
    return HashDword(HashDword(HashDword(key.startExit) ^ key.targetMap) ^ key.level);
}

CTravelRouter::CTravelRouter() : CTravelRouter(ConstMapRedirectors(), ConstMapRedirectorCount()) {}

// A null table counts as empty. m_nodes[i] stands for m_table[i] throughout, which lets Search
// turn a record pointer into its node by subtraction. The array is sized once here because the
// queue and Node::previous hold pointers into it. The queue links nodes through their own link
// member, hence the offset.
CTravelRouter::CTravelRouter(const ConstMapRedirector* table, unsigned count)
    : m_table(table), m_count(table ? count : 0), m_queue(static_cast<int>(offsetof(Node, link))) {
    m_nodes.SetCount(m_count);
    for (unsigned i = 0; i < m_count; ++i)
        m_nodes[i].record = &m_table[i];
}

// Binary search for the first record of the map, then a walk over its run, so the table must be
// sorted by mapId. For ids 3, 5, 5, 9 and map 5, low ends at 1 and end at 3, giving a count of 2.
// A map without records gives null and a count of 0.
const ConstMapRedirector* CTravelRouter::Records(uint32_t mapId, unsigned* count) const {
    unsigned low = 0, high = m_count;
    while (low < high) {
        const unsigned middle = (low + high) / 2;
        if (m_table[middle].mapId < mapId)
            low = middle + 1;
        else
            high = middle;
    }
    unsigned end = low;
    while (end < m_count && m_table[end].mapId == mapId)
        ++end;
    *count = end - low;
    return *count ? &m_table[low] : nullptr;
}

// An exit with flag 0 may serve only as the last hop, straight into the target map. An exit into
// the target map also skips the level test, and level 0 turns that test off altogether.
bool CTravelRouter::Qualifies(const ConstMapRedirector& r, uint32_t targetMap, uint32_t level,
                              ITravelFilter* filter) const {
    const bool toTarget = MsRedirectorDestination(r) == targetMap;
    if (MsRedirectorFlag0(r) && !toTarget)
        return false;
    if (level != 0 && level < MsRedirectorLevel(r) && !toTarget) {
        // A requirement is waived for a map whose flagged exit leads straight on.
        unsigned count = 0;
        const ConstMapRedirector* next = Records(MsRedirectorDestination(r), &count);
        bool waived = false;
        for (unsigned i = 0; i < count && !waived; ++i)
            waived = MsRedirectorDestination(next[i]) == targetMap && MsRedirectorFlag0(next[i]);
        if (!waived)
            return false;
    }
    // The filter is asked last, so it sees only exits that passed the flag and level rules.
    return !filter || filter->Accept(r);
}

bool CTravelRouter::Find(uint32_t targetMap, uint32_t currentMap, const int32_t (&position)[3], uint32_t level,
                         ITravelFilter* filter, MsTravelResult* first, MsTravelResult* last, uint32_t* cost) {
    ASSERTMSG(first, "firstResult");
    if (!first)
        return false;
    // Written before the failing returns below, so a caller finds its own position in the results
    // when no route exists. The cost is written on success only.
    const MsTravelResult here = {static_cast<float>(position[0]), static_cast<float>(position[1]),
                                 static_cast<float>(position[2]), 0, 0};
    *first = here;
    if (last)
        *last = here;
    if (targetMap == currentMap)
        return false;
    // A new generation makes every node unvisited at once, without a pass over the array. Nodes
    // start at 0 and the first search runs as 1.
    ++m_generation;

    unsigned count = 0;
    const ConstMapRedirector* exits = Records(currentMap, &count);
    const ConstMapRedirector* start = nullptr;
    uint32_t startCost = 0;
    // Picks the nearest exit the filter accepts, the earlier record winning a tie. It serves as
    // the cache key; Search seeds all qualifying exits of the map, so the route may begin at a
    // different one.
    for (unsigned i = 0; i < count; ++i) {
        if (filter && !filter->Accept(exits[i]))
            continue;
        const uint32_t stepCost = MsTravelStepCost(position, exits[i].first);
        if (!start || stepCost < startCost) {
            start = &exits[i];
            startCost = stepCost;
        }
    }
    if (!start)
        return false;

    const Key key = {static_cast<uint32_t>(start - m_table), targetMap, level};
    Route route = {};
    if (const Route* cached = m_cache.Get(key)) {
        route = *cached;
    } else {
        Search(targetMap, currentMap, position, level, filter, &route);
        // A failed search is stored too, as a route with a null first, so the same question is not
        // searched again. The null test below handles both cases.
        m_cache.Add(key, route);
    }
    if (!route.first)
        return false;
    *first = TravelResultOf(*route.first);
    if (last)
        *last = TravelResultOf(*route.last);
    if (cost)
        *cost = route.cost;
    return true;
}

// Seeds the queue with the qualifying exits of the current map, then expands exit by exit until
// one leading to the target map is popped. The cost of a seed is the walk from the position to it.
bool CTravelRouter::Search(uint32_t targetMap, uint32_t currentMap, const int32_t (&position)[3], uint32_t level,
                           ITravelFilter* filter, Route* route) {
    const uint32_t generation = m_generation;
    unsigned count = 0;
    const ConstMapRedirector* seeds = Records(currentMap, &count);
    for (unsigned i = 0; i < count; ++i) {
        if (!Qualifies(seeds[i], targetMap, level, filter))
            continue;
        Node& node = m_nodes[static_cast<unsigned>(&seeds[i] - m_table)];
        node.generation = generation;
        node.previous = nullptr;
        node.cost = MsTravelStepCost(position, seeds[i].first);
        m_queue.Push(&node, node.cost);
    }
    *route = {};
    while (Node* top = m_queue.Pop()) {
        // The target is tested when a node is popped, not when it is pushed, so cheaper queued
        // exits get their turn first. Following previous back to the seed gives the exit to walk
        // to; on a one-hop route it is also the last exit.
        if (MsRedirectorDestination(*top->record) == targetMap) {
            const Node* seed = top;
            while (seed->previous)
                seed = seed->previous;
            *route = {seed->record, top->record, top->cost};
            break;
        }
        const ConstMapRedirector* next = Records(MsRedirectorDestination(*top->record), &count);
        for (unsigned i = 0; i < count; ++i) {
            Node& node = m_nodes[static_cast<unsigned>(&next[i] - m_table)];
            // A node is claimed when it is queued. This keeps a node from entering the queue twice
            // through its single link and ends the search on maps that lead back to each other.
            if (node.generation == generation || !Qualifies(next[i], targetMap, level, filter))
                continue;
            node.generation = generation;
            node.previous = top;
            // The walk on the next map runs from the arrival point of the exit to the next exit.
            // With a cost of 4 so far and 300 units to walk, the new cost is 4 + 3 + 1 = 8.
            node.cost = top->cost + MsTravelStepCost(top->record->second, next[i].first);
            m_queue.Push(&node, node.cost);
        }
    }
    // Stopping at the target can leave nodes queued. They must be unlinked before the next search
    // pushes the same nodes again.
    m_queue.Clear();
    return route->first != nullptr;
}

}  // namespace MissionClient

bool MissionCliFindTravelRoute(uint32_t targetMap, uint32_t currentMap, const Coord3f& position, uint32_t section,
                               uint32_t level, MissionClient::ITravelFilter* filter,
                               MissionClient::MsTravelResult* firstResult, MissionClient::MsTravelResult* lastResult,
                               uint32_t* cost) {
    ASSERTMSG(firstResult, "firstResult");
    MissionClient::CContext* mission = MissionClientContext();
    // This return comes before Find, so the results are left unwritten here.
    if (!mission || !firstResult)
        return false;
    Coord3f world = position;
    // When the converter reports failure, world is set back to the position, whatever the
    // converter may have written to it.
    if ((section & MissionClient::SECTION_WORLD_BITS) == MissionClient::SECTION_WORLD_BITS &&
        MissionClient::s_sectionToWorld && !MissionClient::s_sectionToWorld(section, position, &world))
        world = position;
    const int32_t rounded[3] = {MissionClient::TravelRoundToInt(world.x), MissionClient::TravelRoundToInt(world.y),
                                MissionClient::TravelRoundToInt(world.z)};
    return mission->GetTravelRouter().Find(targetMap, currentMap, rounded, level, filter, firstResult, lastResult,
                                           cost);
}
