#pragma once
// The travel route finder: for a position on the current map, which exit
// leads towards another map and how far the way is. It searches the graph
// of map redirectors (the exits that move a character from one map to
// another, ConstMap.h) and answers the first exit to walk to, the last exit
// before the target map and the route's cost; the story direction of the
// character context points the player across maps with it. Answers are
// kept per (start exit, target map, level) for the finder's life.
//
//   MsTravelResult first, last;
//   uint32_t cost = 0;
//   if (MissionCliFindTravelRoute(target, current, position, 0, level, nullptr, &first, &last, &cost))
//       ...walk to (first.x, first.y, first.z)
//
// The finder searches best first and gives each exit the cost of the way it
// was first reached by; a cheaper way found later is not taken (routes
// point the right way across a few maps, they need not be the shortest).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/PriQ.h"
#include "Vara/Const/ConstMap.h"

namespace MissionClient {

struct MsTravelResult {
    float x, y, z;
    uint32_t mapId;
    uint32_t destinationMapId;
};

// The fields of a redirector as the finder reads them.
inline uint32_t MsRedirectorDestination(const ConstMapRedirector& r) { return r.value1; }
inline uint32_t MsRedirectorLevel(const ConstMapRedirector& r) { return r.value2 & 0xFF; }
inline bool MsRedirectorFlag0(const ConstMapRedirector& r) { return (r.value2 >> 8 & 1) != 0; }

// A caller's choice of the exits a route may use.
class ITravelFilter {
public:
    virtual bool Accept(const ConstMapRedirector& redirector) = 0;

protected:
    ~ITravelFilter() = default;
};

class CTravelRouter {
public:
    // Over the program's redirector table.
    CTravelRouter();
    // Over a table sorted by map id (tests), which outlives the finder.
    CTravelRouter(const ConstMapRedirector* table, unsigned count);
    CTravelRouter(const CTravelRouter&) = delete;
    CTravelRouter& operator=(const CTravelRouter&) = delete;

    // True when a route leads from the position on the current map to the
    // target map. first and last start as the position with ids 0; last
    // and cost may be null.
    bool Find(uint32_t targetMap, uint32_t currentMap, const int32_t (&position)[3], uint32_t level,
              ITravelFilter* filter, MsTravelResult* first, MsTravelResult* last, uint32_t* cost);

    unsigned GetCachedCount() const { return m_cache.Count(); }

private:
    struct Node {
        CPriority link;
        const ConstMapRedirector* record = nullptr;
        Node* previous = nullptr;
        uint32_t generation = 0;
        uint32_t cost = 0;
    };
    struct Key {
        uint32_t startExit;
        uint32_t targetMap;
        uint32_t level;
        bool operator==(const Key&) const = default;
    };
    struct KeyTraits {
        static uint32_t Hash(const Key& key);
        static bool Equal(const Key& a, const Key& b) { return a == b; }
    };
    struct Route {
        const ConstMapRedirector* first;
        const ConstMapRedirector* last;
        uint32_t cost;
    };

    // The records of a map id (first and count) in the table.
    const ConstMapRedirector* Records(uint32_t mapId, unsigned* count) const;
    bool Qualifies(const ConstMapRedirector& r, uint32_t targetMap, uint32_t level, ITravelFilter* filter) const;
    bool Search(uint32_t targetMap, uint32_t currentMap, const int32_t (&position)[3], uint32_t level,
                ITravelFilter* filter, Route* route);

    const ConstMapRedirector* m_table;
    unsigned m_count;
    TArray<Node> m_nodes;
    uint32_t m_generation = 0;
    TDictionary<Key, Route, KeyTraits> m_cache{8};
    TPriQ<Node> m_queue;
};

// The step cost between two integer positions: the distance / 100 rounded, plus 1.
uint32_t MsTravelStepCost(const int32_t (&from)[3], const int32_t (&to)[3]);

// Converts a position whose section word has both top bits set into world
// coordinates (the map's section converter; until it is installed such
// positions are taken as they stand).
using MsSectionToWorldProc = bool (*)(uint32_t section, const Coord3f& position, Coord3f* world);
void MissionCliSetSectionToWorld(MsSectionToWorldProc proc);

}  // namespace MissionClient

// Through the calling thread's mission context's finder: converts the
// position (see MsSectionToWorldProc), rounds it to integers and searches.
bool MissionCliFindTravelRoute(uint32_t targetMap, uint32_t currentMap, const Coord3f& position, uint32_t section,
                               uint32_t level, MissionClient::ITravelFilter* filter,
                               MissionClient::MsTravelResult* firstResult, MissionClient::MsTravelResult* lastResult,
                               uint32_t* cost);
