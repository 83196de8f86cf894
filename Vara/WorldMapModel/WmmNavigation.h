#pragma once
// The route from the controlled character to a destination on the world
// map, drawn as a row of at most five chevrons that march along it as the
// character walks. The route is a chain of links of the map's navigation
// graph, index 0 at the destination end, the last link ending at the start
// node (the route's node nearest the character). A full search runs when the
// destination, the character or its position is new; as the character
// walks, links are spliced in and out of the chain, and only when that fails,
// the character strays far, or the splices have added 500 units since the
// last search does the route get searched afresh.
//
//   WmmNavigation* route = new WmmNavigation(game, graph, destination);
//   model->AddItem(route);
//   route->SetDestination(elsewhere);        // a new full search
//   route->OnControlledCharacterChanged();   // the character context's news
//   route->OnPositionReset();                // the character was placed anew
//
// Positions are the current map's; the control points and chevrons are in
// the first renderer's map units (IWmmRenderer::FromMap). The chevrons of a
// renderer are the instances of its one 64 × 64 quad. Client context thread
// only.

#include <cfloat>
#include <cstdint>

#include "Vara/WorldMapModel/WmmModel.h"

class IWmmGame;

namespace MapLayoutClient {
class CNavigationLink;
class CNavigationNode;
}  // namespace MapLayoutClient

// What a route reads of the map layout.
class IWmmNavigationGraph {
public:
    using Link = MapLayoutClient::CNavigationLink;
    using Node = MapLayoutClient::CNavigationNode;
    // A full search from one position to the other: the links from the
    // destination end back to the start, and the node nearest the start;
    // false without a way.
    virtual bool FindRoute(const Coord3f& from, const Coord3f& to, TArray<const Link*>* outRoute,
                           const Node** outStart) = 0;
    // The link nearest the position; null without links.
    virtual const Link* FindNearestLink(const Coord3f& position) = 0;
    // The current map's rectangle (x0, y0, x1, y1); false without a map.
    virtual bool GetCurrentMapRect(float out[4]) = 0;

protected:
    ~IWmmNavigationGraph() = default;
};

// The map layout of the thread (MapLayoutClientContext): the graph the game
// world built when it started.
IWmmNavigationGraph* WmmNavigationGraphGet();

constexpr uint32_t WMM_NAVIGATION_CHEVRON_FILE = 16976883;
constexpr uint32_t WMM_NAVIGATION_CHEVRON_MATERIAL = 28;
constexpr uint32_t WMM_NAVIGATION_HIGHLIGHT_COLOR = 0xFF00FF00u;

class WmmNavigation final : public WmmModel, public IWmmIcon {
public:
    using Link = MapLayoutClient::CNavigationLink;
    using Node = MapLayoutClient::CNavigationNode;

    static constexpr unsigned CHEVRONS_MAX = 5;
    static constexpr float CHEVRON_SPACING = 32.0f;
    static constexpr float CHEVRON_SIZE = 64.0f;
    static constexpr float SPLICE_BUDGET = 500.0f;
    static constexpr float STRAY_DISTANCE_SQ = 1000000.0f;  // 1000 units
    static constexpr float KEEP_DISTANCE_SQ = 160000.0f;    // 400 units
    static constexpr float ROUTE_END_WEIGHT = 0.65f;

    struct Chevron {
        float rotation;
        float x, y;
    };
    // The mark at the end of what is drawn, when the route runs on between
    // two nodes of type 2 (set: valid).
    struct Highlight {
        bool set;
        Coord3f position;
        uint32_t color;
    };

    WmmNavigation(IWmmGame* game, IWmmNavigationGraph* graph, const Coord3f& destination);
    ~WmmNavigation() override;

    // ---- Navigation ----
    void SetDestination(const Coord3f& destination);
    const Coord3f& GetDestination() const { return m_destination; }
    // The character context's controlled character changed.
    void OnControlledCharacterChanged() { SetControlledCharacter(); }
    // The controlled character left the world.
    void OnControlledCharacterGone();
    // The controlled character was placed anew (a map load, a teleport).
    void OnPositionReset();

    // ---- What tests and tools read ----
    const TArray<const Link*>& GetRoute() const { return m_route; }
    const Node* GetStartNode() const { return m_startNavNode; }
    const Node* GetDestinationNode() const { return m_destinationNavNode; }
    const TArray<Coord2f>& GetControlPoints() const { return m_controlPoints; }
    const TArray<Chevron>& GetChevrons() const { return m_arrowInfo; }
    float GetSpliceCost() const { return m_spliceCost; }
    uint32_t GetFullSearchCount() const { return m_fullSearches; }
    const Highlight& GetHighlight() const { return m_highlight; }
    uint32_t GetControlledAgentId() const { return m_controlledAgent; }

    // ---- The walk (Advance runs it after a move; tests and fuzzers may) ----
    // Keeps the route current for the character at its stored position.
    void ConsiderReroute();
    // Moves the character to the position as Advance would.
    void MoveCharacter(const Coord3f& position);

    // ---- WmmModel ----
    IWmmIcon* AsIcon() override { return this; }
    void Advance(float seconds) override;
    WmmCoordMode GetCoordMode() const override { return WORLD_MAP_COORD_MAP; }
    Coord2f GetPosition() const override;
    float GetIconScale(const IWmmRenderer*) const override { return 1.0f; }
    Coord2f GetSize(const IWmmRenderer*) const override { return m_size; }

    // ---- IWmmIcon ----
    void OnShown(IWmmRenderer* renderer) override;
    void OnRendererAdded(IWmmRenderer* renderer, uint32_t sortKey, float rotation) override;

protected:
    CWmmQuad* CreateRendererModel(IWmmRenderer* renderer) override;

private:
    enum : uint32_t { MAX_UNSIGNED = 0xFFFFFFFFu };

    void SetControlledCharacter();
    bool HasBounds() const { return m_bounds[0] != FLT_MAX; }
    bool HasPosition() const { return m_characterPosition.x != FLT_MAX; }
    void RouteFromScratch();
    void ClearRoute();
    bool PushLink(const Link* link, bool rebuild);
    void PopLink();
    void PopUntil(unsigned count);
    const Link* FindBestLink(const Node* node, const Coord3f& point, float* outDistanceSq) const;
    bool IndexOnPath(const Node* node, unsigned* outLinkIndex) const;
    const Link* FindChildLink(const Node* node, unsigned* outHookUpIndex) const;
    bool TrySplice(const Link* link);
    void BuildControlPoints(IWmmRenderer* renderer);
    unsigned FindClosestSegment(const Coord2f& point, unsigned pointCount, float* outT) const;
    void PlaceArrows(unsigned segment, float distance);
    void UpdateArrows(IWmmRenderer* renderer);
    void InsertArrowsBehind(const Coord2f& player);
    void BuildInstances(IWmmRenderer* renderer, TArray<WmmInstance>* out) const;
    void RebuildInstances();
    Coord2f PlayerOnMap(const IWmmRenderer* renderer) const;

    IWmmGame* m_game;
    IWmmNavigationGraph* m_graph;
    TArray<Chevron> m_arrowInfo;
    uint32_t m_controlledAgent = 0;
    TArray<Coord2f> m_controlPoints;
    const Node* m_destinationNavNode = nullptr;
    Coord3f m_destination;
    Highlight m_highlight{false, {}, 0};
    TArray<const Link*> m_route;
    float m_spliceCost = 0.0f;
    float m_bounds[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    Coord3f m_characterPosition{FLT_MAX, FLT_MAX, FLT_MAX};
    Coord2f m_size{0.0f, 0.0f};
    const Node* m_startNavNode = nullptr;
    uint32_t m_fullSearches = 0;
};

// The link's length along its polyline (end A, its points, end B).
float WmmNavigationLinkLength(const MapLayoutClient::CNavigationLink* link);
