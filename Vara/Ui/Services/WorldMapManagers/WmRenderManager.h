#pragma once
// The world map's render manager in its first form: the view over the
// continent (its animated rectangle in continent units, zoom levels 0 to 3,
// the floor shown), the input that moves it (pans in view pixels, wheel
// steps about a point, levels about a centre, focus on a position), the
// conversions from view pixels to continent positions, and the drawing of
// what the view shows into a frame: the floor, the continent's maps, the
// items and the player. A manager given the world-map model (AttachModel:
// the full map) draws the model's items with their art, each item's icon
// made for this manager as for any renderer of the model, shown while it
// lies in view; without one it draws the source's flat items and the
// player's marker. A quad with instances (a route's chevrons) is drawn once
// per instance, at the instance's continent position, turned, scaled and
// tinted as the instance says.
//
//   CWmRenderManager manager(&source);
//   manager.Init(playerAt, 3.0f, size);     // far out
//   manager.ZoomToLevel(0, manager.GetCurrentCentre(), false);
//   manager.Advance(seconds);               // every frame
//   manager.Draw(frameId, rect, scale);     // in the frame's content message
//
// View pixels count from the view's top-left corner, y downward, as the
// continent's units do. Client context thread only.

#include <cstdint>
#include <unordered_map>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Services/TagList/TagList.h"
#include "Vara/Ui/Services/WorldMapManagers/MmPlacement.h"
#include "Vara/Ui/Services/WorldMapManagers/WmDataManager.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapCommon.h"
#include "Vara/Ui/Services/WorldMapRenderer/WorldMapRenderer.h"
#include "Vara/WorldMapModel/WmmContext.h"

namespace Ui::WorldMapManagers {

// One item the map draws, at its continent position.
struct WmDrawItem {
    Coord2f at;
    int32_t type;     // the world-map model's type
    uint32_t color;   // 0xAARRGGBB
    float size;       // view pixels across
};

// Where the manager reads what it draws (the game's contexts; tests give theirs).
class IWmRenderSource {
public:
    virtual const WorldMapDataContinent* GetContinent() = 0;
    virtual uint32_t GetCurrentMapId() = 0;
    // The controlled player's continent position; false without one.
    virtual bool GetPlayerPosition(Coord2f* at) = 0;
    // The player's facing as an angle on the continent (radians, 0 east,
    // counter-clockwise as drawn).
    virtual float GetPlayerFacing() { return 0.0f; }
    // The items shown now on the floor (the player excluded).
    virtual void GetItems(int32_t floorId, TArray<WmDrawItem>* out) = 0;
    // The world-map model whose items a manager that draws them shows
    // (null: none now).
    virtual WmmContext* GetModel() { return nullptr; }
    // The marker categories hidden (bit c set: the model's items of filter
    // category c, 0 to 7, are not shown).
    virtual uint32_t GetHiddenCategories() { return 0; }
    // The current map's layout flags (0x20: a compass at its widest level
    // shows the whole map).
    virtual uint32_t GetLayoutFlags() { return 0; }
    // A map position to its continent position (false for an unknown map).
    virtual bool MapToContinent(Coord2f map, uint32_t mapId, Coord2f* out) {
        (void)map, (void)mapId, (void)out;
        return false;
    }
    // The maps of the floor the player has revealed (bit i: the floor's map
    // i); false: no record, every map shows alike.
    virtual bool GetRevealedMaps(int32_t floorId, TBitArray* out) {
        (void)floorId, (void)out;
        return false;
    }
    // The interior the player is in: its key (x, y) and state word; false
    // when in none.
    virtual bool GetInterior(Coord2i* key, uint32_t* state) {
        (void)key, (void)state;
        return false;
    }

protected:
    ~IWmRenderSource() = default;
};

class CWmRenderManager;

// The create parameter of an item frame: the model's item it stands for
// and the manager that made it.
struct WmItemCreateParam {
    WmmModel* model;
    CWmRenderManager* renderManager;
};

// The message an item frame hears when the manager switches it on (the
// item came into view) or off: a bool.
constexpr uint32_t WM_ITEM_MSG_ACTIVE = FRAME_MSG_EX;

// The frame a factory gives an item: its proc (null: none), the range its
// child code is taken from ([first, term); an empty range: the manager's
// own codes) and the mouse input it takes while the item is in view (the
// item frame may change it as it is switched on).
struct WmItemFrameInfo {
    FrameProc proc = nullptr;
    uint32_t childCodeFirst = 0, childCodeTerm = 0;
    uint32_t mouseFlags = 0;
};

// Which of the model's items show on the manager's map at all, which get a
// frame of their own (tooltips, clicks, an icon the manager does not draw),
// and of which proc.
class IWmItemFactory {
public:
    // The item's frame; a null proc: the item gets none.
    virtual WmItemFrameInfo GetItemFrame(const WmmModel* model) = 0;
    // Whether that item's frame draws the item's icon itself (the manager
    // then draws none for it).
    virtual bool DrawsOwnIcon(const WmmModel* model) {
        (void)model;
        return false;
    }
    // Whether the item shows on this map now (false: neither drawn nor
    // given a frame); asked every frame.
    virtual bool IsItemShown(const WmmModel* model) {
        (void)model;
        return true;
    }
    // Makes the item's frame under the parent; by default of the proc given
    // with the manager's create parameter. A factory whose proc reads
    // another create parameter makes that frame itself.
    virtual uint32_t CreateItemFrame(uint32_t parentFrame, uint32_t childCode, const WmItemFrameInfo& info,
                                     WmItemCreateParam* param);

protected:
    ~IWmItemFactory() = default;
};

// What follows a manager's view: each call gives the value before the
// change (the manager has the new one).
class IRendererManagerNotify {
public:
    // The floor fade's value moved.
    virtual void OnFadeChanged(float before) { (void)before; }
    virtual void OnCentreChanged(Coord2f before) { (void)before; }
    virtual void OnLevelChanged(float before) { (void)before; }
    virtual void OnFloorChanged(int32_t before, int32_t after) { (void)before, (void)after; }
    // The current map's layout flags changed (the source's, as the manager
    // advances): the new ones.
    virtual void OnLayoutFlagsChanged(uint32_t flags) { (void)flags; }
    // The manager goes away: the listener must not call it again.
    virtual void OnManagerDestroyed(CWmRenderManager* manager) { (void)manager; }

protected:
    ~IRendererManagerNotify() = default;
};

class CWmRenderManager final : private IWmmRenderer, private IWorldMapModelContextNotify {
public:
    // The host kinds: a small map pinning what lies outside to its edge
    // (the compass), and the full map, which pins only the items that ask.
    static constexpr uint32_t HOST_KIND_COMPASS = 0;
    static constexpr uint32_t HOST_KIND_FULL_MAP = 1;
    // A model taken in (AttachModel) is initialised over frames: this many
    // items a slice, slices until this much of the frame has gone.
    static constexpr unsigned INIT_SLICE = 40;
    static constexpr float INIT_BUDGET_SECONDS = 0.030f;
    // The smallest item on a compass's edge.
    static constexpr float EDGE_ITEM_MIN = 16.0f;
    static constexpr float LEVEL_MAX = 3.0f;
    // The content layer of the model's items (in their layer order) and
    // the view pixels round the view within which an item stays shown.
    static constexpr uint32_t ITEM_LAYER = 4;
    static constexpr float ITEM_MARGIN = 64.0f;
    // The item frames' child codes, and the size of a frame of an item
    // with none of its own.
    static constexpr uint32_t ITEM_CHILD_FIRST = 0x05030000;
    static constexpr float ITEM_FRAME_SIZE = 16.0f;

    // The colour over a map not revealed yet, and the cover's colour (its
    // alpha the floor fade's).
    static constexpr uint32_t COLOR_HIDDEN_MAP = 0x8C101820;
    static constexpr uint32_t COLOR_FADE_COVER = 0x000B1620;

    // open: how the floor's map images are opened (the paged images of the
    // archive; tests give theirs).
    explicit CWmRenderManager(IWmRenderSource* source,
                              Ui::WorldMap::WmPlaneImageOpener open = Ui::WorldMap::WorldMapPlaneOpenPaged);
    ~CWmRenderManager();
    CWmRenderManager(const CWmRenderManager&) = delete;
    CWmRenderManager& operator=(const CWmRenderManager&) = delete;

    // The view centred on the position at the level, of the size in pixels.
    void Init(Coord2f centre, float level, Coord2u size);
    // A new view size (zero: kept).
    void SetViewport(Coord2u size);
    void Advance(float seconds);

    // Moves what is shown by the pixels (a drag of the map to the right
    // shows more of its left).
    void Pan(Coord2f pixels);
    // steps × stepSize levels more (positive: less detail) about the view
    // pixel, which stays over the same continent position.
    void ZoomSteps(float steps, Coord2f viewPixel, float stepSize);
    void ZoomToLevel(float level, Coord2f centre, bool immediate);
    // One level more (ZoomIn) or less (ZoomOut) detail about the continent point.
    void ZoomIn(Coord2f centre);
    void ZoomOut(Coord2f centre);
    // Centres on the continent position: mode 4 at once, 0 to 3 the view's
    // transitions.
    void FocusContinent(Coord2f at, uint32_t mode);
    // The player's position; false (nothing moves) without one.
    bool FocusPlayer(uint32_t mode);
    // Shows exactly the continent rectangle at once, beyond the floor's
    // limit (a view fixed to a play area).
    void SetFixedView(const Rect2f& rect);

    Coord2f GetCurrentCentre() const { return m_bounds.GetCentre(); }
    float GetZoomLevel() const { return m_bounds.GetCurrentLevel(); }
    float GetTargetLevel() const { return m_bounds.GetTargetLevel(); }
    const Ui::WorldMap::WorldMapViewBounds& GetBounds() const { return m_bounds; }
    // The largest distance of an edge of the shown view from the target's.
    float GetDistanceToTarget() const;
    // The continent position under a share of the view (0.5, 0.5: its centre).
    Coord2f ViewToFloor(Coord2f share) const;
    Coord2f ScreenToContinent(Coord2f viewPixel) const;
    Coord2f ContinentToScreen(Coord2f at) const;

    // Floors of the continent, by index; the shown floor's id.
    unsigned GetFloorCount();
    int32_t GetFloor() const { return m_floor; }
    // The floor drawn: the one set, else the current map's, else the first.
    int32_t GetShownFloor();
    // A floor other than the one drawn fades the map out, swaps the floor
    // at the bottom of the fade and fades it back in.
    void SetFloor(int32_t floorId);
    // The floor's renderer: its planes, fade and mask.
    const Ui::WorldMap::CWorldMapRenderer& GetRenderer() const { return m_renderer; }
    // One floor up (+1) or down (−1) the continent's list; false at its end.
    bool StepFloor(int32_t delta);

    // Draws the view into the frame's rectangle (frame units, y upward),
    // magnified by scale about its centre and turned by rotation (radians,
    // counter-clockwise; a turned view covers the rectangle's diagonal and
    // leaves the clipping to the frame); the number of quads added.
    unsigned Draw(uint32_t frameId, const Rect2f& rect, float scale, float rotation = 0.0f);

    // Draws the source's world-map model's items (GetModel) from now on,
    // once the model runs; off: the source's flat items again.
    void SetDrawModel(bool on);
    // Draws this model's items now (null: none); the manager follows the
    // items the model adds and removes until it is cleared.
    void AttachModel(WmmContext* model);
    // The model attached now (null: none).
    WmmContext* GetAttachedModel() const { return m_model; }
    // Item frames from now on: one child of the parent frame (the frame the
    // manager draws into) per model item the factory shows and gives a
    // proc, placed over the item as last drawn, taking the factory's mouse
    // input and told WM_ITEM_MSG_ACTIVE as it comes into view and leaves
    // it, destroyed with the item (null: none, and those made go). An item
    // the factory does not show is neither drawn nor given a frame.
    void SetItemFactory(IWmItemFactory* factory, uint32_t parentFrame);
    // The renderer the model's items know this manager as (their quads
    // for it).
    const IWmmRenderer* AsRenderer() const { return this; }
    // The item's frame, 0 for none.
    uint32_t GetItemFrame(const WmmModel* model) const;
    // The rotation of the last draw.
    float GetDrawnRotation() const { return m_drawnMap.turn; }

    // Items of the model attached, and those shown (in view) now.
    unsigned GetObjectCount() const { return m_objects.Count(); }
    unsigned GetShownObjectCount() const;
    // The model's items shown now, in the model's order.
    void GetShownObjects(TArray<WmmModel*>* out) const;
    // Where an item of the model is drawn, in view pixels (y downward);
    // false for an item not drawn now (hidden, transparent, without a
    // position or bounds).
    bool GetItemViewRect(const IWmmRenderable* item, Rect2f* out) const;
    // The layer of an item of the model's kind (larger over smaller): a
    // fixed one per kind, or the next of the kind's range, which each call
    // steps through and starts again at its first.
    uint32_t GetModelLayer(const WmmModel* model);

    // ---- edges and placement (screen: the drawn rectangle, origin at its
    // top-left corner, y downward) ----
    // The host's kind and the size of an item drawn on the edge.
    void SetHost(uint32_t kind, Coord2f edgeItemSize);
    uint32_t GetHostKind() const { return m_host.kind; }
    void SetEdgeCircle(Coord2f centre, float radius);
    void SetEdgeRectangle(const Rect2f& rect);
    void ClearEdge() { m_edge = {}; }
    const MmRenderEdge& GetEdge() const { return m_edge; }
    // The view's rotation (radians): the items' icons are told.
    void SetRotation(float radians);
    float GetRotation() const { return m_rotation; }
    // Where the edge meets the view's up direction turned by the rotation.
    Coord2f GetRotatedEdgePoint() const;
    // Where the item's frame goes in screen space, its size, and whether
    // it sits on the edge; false without a position or a drawn view.
    bool PlaceItem(const WmmModel* model, Coord2f* centre, Coord2f* size, bool* onEdge) const;
    // The item sits on the edge now (as last placed).
    bool IsOnEdge(const WmmModel* model) const;
    // The model's items initialised so far, and whether more wait.
    unsigned GetInitializedCount() const;
    bool IsInitializing() const { return m_initPending; }

    // ---- listeners ----
    void AddListener(IRendererManagerNotify* listener);
    void RemoveListener(IRendererManagerNotify* listener);

private:
    // Where an item on the edge is drawn: its frame offset from where the
    // view puts it, valid while serial is the last pass's.
    struct Pin {
        Coord2f offset{0, 0};
        uint32_t serial = 0;
    };
    struct Object {
        WmmModel* model;
        bool shown;
        uint32_t frame;
        bool ownIcon;
        bool initialized = false;
        bool onEdge = false;
        // The factory's filter refused it when its frame was to be made:
        // made once the filter takes it.
        bool refused = false;
        uint32_t mouseFlags = 0;
        // The model's kind (fixed for its life), kept with the record, and
        // the floor arrow it has for this manager (made with its record).
        int32_t type = 0;
        const IWmmRenderable* arrow = nullptr;
        // Its entries in m_pins (and its arrow's), once it sat on the edge.
        Pin* pin = nullptr;
        Pin* arrowPin = nullptr;
        // Screen centre and size of its frame as last placed.
        Coord2f centre{0, 0};
        Coord2f size{0, 0};
    };
    // How the last draw mapped continent positions into the frame.
    struct DrawnMap {
        Rect2f shown{0, 0, 0, 0};
        Rect2f rect{0, 0, 0, 0};
        Ui::WorldMap::ViewRect view{0, 0, 0, 0};
        Coord2f centre{0, 0};
        float turn = 0.0f;
    };
    struct Drawn {
        IWmmRenderable* item;
        uint32_t sortKey;
        bool ownIcon;
    };
    // What turns continent positions into view pixels and into the frame as
    // last drawn, taken once for a pass over the items.
    struct ItemMapping {
        explicit ItemMapping(const CWmRenderManager& manager);
        Coord2f ToScreen(Coord2f at) const;
        Coord2f ToFrame(Coord2f at) const {
            const Coord2f p{drawn.rect.x0 + (at.x - drawn.view.x0) * kx, drawn.rect.y1 - (at.y - drawn.view.y0) * ky};
            if (!turned)
                return p;
            const float mx = p.x - drawn.centre.x, my = p.y - drawn.centre.y;
            return {drawn.centre.x + mx * turnCos - my * turnSin, drawn.centre.y + mx * turnSin + my * turnCos};
        }
        // The view.
        Ui::WorldMap::ViewRect view;
        float viewWidth, viewHeight, sizeX, sizeY;
        bool viewValid;
        // The frame.
        const DrawnMap& drawn;
        float kx, ky, turnCos, turnSin;
        bool turned;
        // The drawn rectangle's centre in screen space and whether it has area.
        Coord2f frameCentre;
        bool hasArea;
    };
    // IWmmRenderer
    float GetZoom() const override { return m_bounds.GetCurrentLevel(); }
    float GetIconScale() const override { return 1.0f; }
    WmmFloorState GetFloorState() const override { return {m_floor, m_floor, m_floor, 1.0f}; }
    // The manager's map units are the continent's: a position of the
    // current map is taken where the source places it.
    Coord2f FromMap(const Coord2f& point) const override;
    void AddItem(IWmmRenderable* item, uint32_t sortKey) override;
    void RemoveItem(IWmmRenderable* item) override;
    void ResortItem(IWmmRenderable* item, uint32_t sortKey) override;
    // IWorldMapModelContextNotify
    void OnModelsCleared() override;
    void OnModelAdded(WmmModel* model) override;
    void OnModelRemoved(WmmModel* model) override;

    void DetachObjects();
    void InitObject(Object& object);
    // Initialises the waiting items a slice at a time within the budget.
    void InitObjects();
    uint32_t EdgeFlags(const WmmModel* model) const;
    uint32_t NextLayer(int32_t type, uint32_t first, uint32_t term, uint32_t step);
    void NotifyFloor(int32_t before, int32_t after);
    void SyncInterior();
    void MakeItemFrame(Object& object);
    bool OwnsIcon(const IWmmRenderable* item) const;
    void PlaceItemFrames();
    void UpdateObjects();
    bool ItemContinentPosition(const IWmmRenderable* item, Coord2f* out) const;
    // The frame size of the item whose own size is given (its quad's, else
    // the default, for one without a usable size).
    Coord2f ItemFrameSize(const WmmModel* model, Coord2f size) const;
    // PlaceItem for the item at the continent position, of the size and
    // edge flags given.
    bool PlaceItemAt(const WmmModel* model, const ItemMapping& mapping, Coord2f at, Coord2f size, uint32_t flags,
                     Coord2f* centre, Coord2f* placed, bool* onEdge) const;

    const WorldMapDataFloor* ShownFloor();
    // The floor drawn now (the renderer's while it has the continent's list).
    const WorldMapDataFloor* DrawnFloor();
    void UpdateLimit();
    // The renderer follows the continent, the floor asked for and the
    // revealed maps, and advances.
    void AdvanceRenderer(float seconds);
    unsigned DrawChunks(uint32_t frameId, const Rect2f& rect, float kx, float ky, const Ui::WorldMap::ViewRect& view,
                        float turn, Coord2f turnCentre);
    // The cloud layer over the floor's part in view (floorBox: the whole
    // floor in the frame), each texture once across the floor, scrolled.
    unsigned DrawClouds(uint32_t frameId, const Rect2f& rect, const Rect2f& floorBox, float turn, Coord2f turnCentre);

    IWmRenderSource* m_source;
    Ui::WorldMap::WorldMapViewBounds m_bounds;
    int32_t m_floor = 0;
    bool m_floorKnown = false;
    TArray<WmDrawItem> m_items;
    WmmContext* m_model = nullptr;
    bool m_drawModel = false;
    TArray<Object> m_objects;
    TArray<Drawn> m_drawn;
    IWmItemFactory* m_factory = nullptr;
    uint32_t m_itemParent = 0;
    uint32_t m_itemSerial = 0;
    DrawnMap m_drawnMap;
    // m_drawn is in key order (false once an item comes, goes or changes key).
    bool m_drawnSorted = true;
    float m_alphaLevel = -1.0f;
    int32_t m_alphaFloor = 0;
    Ui::WorldMap::CWorldMapRenderer m_renderer;
    // A floor asked for by SetFloor fades; the first one found is taken at once.
    bool m_floorAsked = false;
    TBitArray m_revealed;
    TArray<Ui::WorldMap::WmChunkDraw> m_chunkDraws;
    // The model's items wait from m_initNext on while m_initPending.
    bool m_initPending = false;
    unsigned m_initNext = 0;
    uint32_t m_lastLayer[WORLD_MAP_MODEL_TYPES];
    uint32_t m_layoutFlags = 0;
    MmEdgeHost m_host{HOST_KIND_FULL_MAP, {0, 0}, {32, 32}};
    MmRenderEdge m_edge;
    float m_rotation = 0.0f;
    // The frame offset of what sits on the edge (an item and its floor
    // arrow) from where the view puts it. An entry stays while its item
    // does (its record points at it: nothing is looked up or allocated
    // while the same items sit on the edge); those of the last pass carry
    // its serial, and m_pinsNow counts them.
    std::unordered_map<const IWmmRenderable*, Pin> m_pins;
    uint32_t m_pinSerial = 1;
    unsigned m_pinsNow = 0;
    void SetPin(Pin** entry, const IWmmRenderable* item, Coord2f offset);
    // The item each floor arrow stands beside (it is drawn beside the
    // item's icon, a share of the icon's size out in view pixels).
    std::unordered_map<const IWmmRenderable*, const WmmModel*> m_arrowOwners;
    TTagList<IRendererManagerNotify> m_listeners;
    int32_t m_notifiedFloor = 0;
    bool m_floorNotified = false;
};

}  // namespace Ui::WorldMapManagers
