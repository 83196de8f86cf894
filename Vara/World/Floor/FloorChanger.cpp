// Floor changers: loading with their markers, the nearest one, and the
// best-first search for a path across floors.

#include "Vara/World/Floor/FloorChanger.h"

#include <cmath>

#include "Core/Platform/Common/Log.h"
#include "Vara/World/Marker/MkrCliContext.h"

namespace FloorChanger {

namespace {

// Consulted when Load places markers, and its answer goes into each marker then; a finder set
// later does not reach markers already placed.
DefFinder s_findDef = nullptr;

float Distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float DistanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Places the marker of one end. Without a marker context there is none, which is why the changers'
// users must allow for null. The index stored in the marker is the one FindFloorChanger takes.
MarkerClient::CMarker* AddEndMarker(const Vec3& at, uint32_t configId, uint32_t index) {
    MarkerClient::CContext* markers = MarkerClientContext();
    if (!markers)
        return nullptr;
    MarkerClient::MarkerDesc desc;
    desc.def = s_findDef ? s_findDef(configId) : nullptr;
    desc.coordType = 1;
    desc.markerType = MarkerClient::MARKER_TYPE_GENERIC;
    desc.position = {at.x, at.y, at.z, 0};
    MarkerClient::CMarker* marker = markers->AddPositionMarker(desc);
    marker->SetMarkerType(MarkerClient::MARKER_TYPE_FLOOR_CHANGER);
    marker->SetColor(DEFAULT_COLOR);
    marker->SetFloorChanger(index);
    return marker;
}

}  // namespace

void SetDefFinder(DefFinder finder) { s_findDef = finder; }

// Each row holds the bottom id first, then the top: kind 1 gives bottom 243 and top 236. For a
// kind of 5 or more both outputs stay untouched.
bool KindConfigIds(uint8_t kind, uint32_t* bottom, uint32_t* top) {
    static constexpr uint32_t IDS[KINDS][2] = {{235, 234}, {243, 236}, {238, 237}, {240, 239}, {242, 241}};
    if (kind >= KINDS)
        return false;
    *bottom = IDS[kind][0];
    *top = IDS[kind][1];
    return true;
}

// Either marker may be null, when the set was loaded without a marker context.
void CFloorChanger::SetMarkerColor(uint32_t color) {
    if (m_bottom)
        m_bottom->SetColor(color);
    if (m_top)
        m_top->SetColor(color);
}

// m_byIndex owns the changers; the floor lists and the nodes only point at them, so all are
// emptied together. On an empty set this does nothing harmful, so the destructor may run it again.
void CSet::Clear() {
    MarkerClient::CContext* markers = MarkerClientContext();
    for (unsigned i = 0; i < m_byIndex.Count(); ++i) {
        CFloorChanger* changer = m_byIndex[i];
        if (markers) {
            markers->RemovePositionMarker(changer->GetBottomMarker());
            markers->RemovePositionMarker(changer->GetTopMarker());
        }
        MemDelete(changer);
    }
    m_byIndex.Free();
    m_byFloor.Entries().Free();
    m_nodes.Free();
    m_heap.Free();
    m_count = 0;
}

void CSet::Load(const Element* elements, unsigned count) {
    if (m_count) {
        LogPrintfA(LOG_ERROR, "floor changers: a second list for the map replaces the first");
        Clear();
    }
    for (unsigned i = 0; i < count; ++i) {
        uint32_t bottomId = 0, topId = 0;
        // Tested before anything is allocated, so an element left out takes no index: if the
        // second of three is unknown, the third gets index 1.
        if (!KindConfigIds(elements[i].kind, &bottomId, &topId)) {
            LogPrintfA(LOG_ERROR, "floor changers: kind %u left out", elements[i].kind);
            continue;
        }
        CFloorChanger* changer = MemNew<CFloorChanger>(WldMemCategory(), m_count, elements[i]);
        changer->SetMarkers(AddEndMarker(elements[i].lowerEnd, bottomId, m_count),
                            AddEndMarker(elements[i].upperEnd, topId, m_count));
        unsigned at = 0;
        // When the floor has no entry yet, at receives the place where a new one keeps the array
        // sorted.
        auto* entry = m_byFloor.Find(elements[i].lowerFloor, &at);
        if (!entry)
            entry = &m_byFloor.InsertAt(at, elements[i].lowerFloor);
        entry->value.Add(changer);
        m_byIndex.Add(changer);
        ++m_count;
    }
    // Node i belongs to the changer with index i, which lets Search go from one to the other
    // without a lookup. Generation 0 means not reached, as Search raises m_generation before it
    // compares.
    m_nodes.SetCount(m_count);
    for (unsigned i = 0; i < m_count; ++i)
        m_nodes[i] = Node{0, 0, m_byIndex[i], 0, -1};
}

const CFloorChanger* CSet::FindFloorChanger(uint32_t index) const {
    return index < m_byIndex.Count() ? m_byIndex[index] : nullptr;
}

// Looks at both ends of every changer, whatever their floors. Squares are compared to spare the
// roots. The limit is strict: an end 90 and 120 units away on two axes gives 8100 + 14400 = 22500
// and is not near. Of two equally near, the lower index wins.
const CFloorChanger* CSet::FindNearestFloorChanger(const Vec3& position) const {
    const CFloorChanger* best = nullptr;
    float bestSquared = 0;
    for (unsigned i = 0; i < m_byIndex.Count(); ++i) {
        const CFloorChanger* changer = m_byIndex[i];
        const float d = std::min(DistanceSquared(position, changer->GetLowerEnd()),
                                 DistanceSquared(position, changer->GetUpperEnd()));
        if (!best || d < bestSquared) {
            best = changer;
            bestSquared = d;
        }
    }
    return best && bestSquared < NEAR_SQUARED ? best : nullptr;
}

// Adds at the bottom of a binary min-heap and lifts the entry while its parent is larger; the
// entry at 4 is compared with the one at (4 - 1) / 2 = 1.
void CSet::Push(int node) {
    m_heap.Add({m_nodes[node].priority, node});
    for (unsigned i = m_heap.Count() - 1; i > 0;) {
        const unsigned parent = (i - 1) / 2;
        if (m_heap[parent].priority <= m_heap[i].priority)
            break;
        const Queued swap = m_heap[parent];
        m_heap[parent] = m_heap[i];
        m_heap[i] = swap;
        i = parent;
    }
}

// Needs a non-empty heap. The last entry fills the root and sinks, changing places with the
// smaller child so that neither child ends up below a larger parent.
CSet::Queued CSet::Pop() {
    const Queued top = m_heap[0];
    m_heap[0] = m_heap[m_heap.Count() - 1];
    m_heap.SetCount(m_heap.Count() - 1);
    for (unsigned i = 0;;) {
        unsigned smallest = i;
        for (unsigned child : {2 * i + 1, 2 * i + 2})
            if (child < m_heap.Count() && m_heap[child].priority < m_heap[smallest].priority)
                smallest = child;
        if (smallest == i)
            break;
        const Queued swap = m_heap[smallest];
        m_heap[smallest] = m_heap[i];
        m_heap[i] = swap;
        i = smallest;
    }
    return top;
}

// A floor changer leads up from floor f without passing the end floor.
static bool Qualifies(const CFloorChanger* changer, uint32_t floor, uint32_t endFloor) {
    return changer->GetLowerFloor() == floor && changer->GetUpperFloor() != floor &&
           changer->GetUpperFloor() <= endFloor;
}

// Dijkstra's search with the changers as nodes. It works from the lower floor upwards, so FindPath
// passes the lower floor as the start. The chain is added to out with the changer nearest the end
// first; on failure out is untouched.
bool CSet::Search(const Vec3& start, uint32_t startFloor, const Vec3& end, uint32_t endFloor,
                  TArray<const CFloorChanger*>* out) {
    if (startFloor == endFloor)
        return true;
    // Makes the costs of earlier searches stale at once, without a pass over the nodes.
    ++m_generation;
    m_heap.Clear();
    // Queues the changers that can be taken from a floor, given the cost so far and the point
    // where one stands. previous is the node that led here, or -1 for the start.
    auto reach = [&](uint32_t floor, float baseCost, const Vec3& from, int previous) {
        const auto* entry = m_byFloor.Find(floor);
        if (!entry)
            return;
        for (unsigned i = 0; i < entry->value.Count(); ++i) {
            const CFloorChanger* changer = entry->value[i];
            if (!Qualifies(changer, floor, endFloor))
                continue;
            // A node reached again by a cheaper way takes the cheaper one
            // (its older queue entry is skipped when it comes up). Only a
            // changer that arrives on the end floor counts the last leg in
            // its priority: a floor changer carries its user from one end to
            // the other for nothing, so the straight line from a changer's
            // upper end to the end point bounds nothing below, and with it
            // the first path found would not be the shortest.
            Node& node = m_nodes[changer->GetIndex()];
            // Only walking counts: with 100 walked so far and a lower end 50 away, the cost is
            // 150, and the ride up adds nothing.
            const float cost = baseCost + Distance(from, changer->GetLowerEnd());
            // An equal cost keeps the earlier way, so a node is queued again only when it got
            // strictly cheaper.
            if (node.generation == m_generation && node.cost <= cost)
                continue;
            node.generation = m_generation;
            node.cost = cost;
            node.priority = cost + (changer->GetUpperFloor() == endFloor ? Distance(changer->GetUpperEnd(), end) : 0);
            node.previous = previous;
            Push(static_cast<int>(changer->GetIndex()));
        }
    };
    reach(startFloor, 0, start, -1);
    while (m_heap.Count()) {
        const Queued queued = Pop();
        const int current = queued.node;
        const Node& node = m_nodes[current];
        // A node queued at 80 and again at 60 comes up at 60 first; its entry of 80 then exceeds
        // the node's priority and is dropped.
        if (queued.priority > node.priority)
            continue;
        // Tested when the entry is taken out, not when it is queued: only then is every other way
        // in the queue known to be no shorter.
        if (node.changer->GetUpperFloor() == endFloor) {
            for (int at = current; at >= 0; at = m_nodes[at].previous)
                out->Add(m_nodes[at].changer);
            m_heap.Clear();
            return true;
        }
        reach(node.changer->GetUpperFloor(), node.cost, node.changer->GetUpperEnd(), current);
    }
    return false;
}

bool CSet::FindPath(const Vec3& pointA, uint32_t floorA, const Vec3& pointB, uint32_t floorB,
                    TArray<const CFloorChanger*>* outPath) {
    ASSERTMSG(outPath, "outPath");
    if (!outPath)
        return false;
    // Collected apart, so that a failed search leaves outPath as it was. On success the path is
    // appended to what outPath already holds.
    TArray<const CFloorChanger*> found;
    // The chain comes out from the end back to the start.
    if (floorB < floorA) {
        // Downwards the search runs from B up to A. Its chain starts at the end of the search,
        // which is A, so it is already in walking order.
        if (!Search(pointB, floorB, pointA, floorA, &found))
            return false;
        for (unsigned i = 0; i < found.Count(); ++i)
            outPath->Add(found[i]);
        return true;
    }
    if (!Search(pointA, floorA, pointB, floorB, &found))
        return false;
    // Upwards the chain starts at B and has to be turned round. The test before the decrement also
    // copes with an empty chain, as on one and the same floor.
    for (unsigned i = found.Count(); i-- > 0;)
        outPath->Add(found[i]);
    return true;
}

}  // namespace FloorChanger

