#pragma once
// The world map: the full-screen map panel of the game interface. It owns
// the map's render manager and draws what it shows; a drag pans it (the
// primary button past 4 units, or the secondary at once), the wheel zooms
// about the pointer (with Shift it steps floors), Shift held while the
// primary button is down draws on the canvas, Alt-click sets the player's
// waypoint, Escape closes it. It opens by zooming in from far out (0.6 s)
// and closes the same way back, after which its frame goes.
//
// The gameplay scene makes it (GP_CHILD_WORLD_MAP) with WorldMapProc; other
// code opens, closes and asks it through its messages or the focus
// broadcast. What it reads and does of the game goes through the installed
// IWorldMapEnv. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"
#include "Vara/Ui/Widgets/WorldMap/WmFloorChanger.h"
#include "Vara/Ui/Widgets/WorldMap/WmObjectFilter.h"
#include "Vara/Ui/Widgets/WorldMap/WmTransition.h"
#include "Vara/Ui/Widgets/WorldMap/WmZoomChanger.h"

namespace MarkerClient {
struct MarkerDef;
}

namespace Ui::WorldMap {

constexpr uint32_t WORLD_MAP_DIALOG = 88;
constexpr uint32_t WORLD_MAP_ZOOM_COUNT = 4;
// Messages of the widget (in, out).
constexpr uint32_t WORLD_MAP_MSG_GET_MANAGER = 79;  // out: CWmRenderManager**
constexpr uint32_t WORLD_MAP_MSG_SET_OPEN = 80;     // in: const uint32_t* open
constexpr uint32_t WORLD_MAP_MSG_IS_OPEN = 81;      // out: uint32_t*
constexpr uint32_t WORLD_MAP_MSG_ZOOM_IN_AT = 83;   // in: const Coord2f* continent point
constexpr uint32_t WORLD_MAP_MSG_FOCUS = 0x1000001C;
constexpr uint32_t WORLD_MAP_MSG_SHOW = 0x1000001B;
// The notification the parent hears on opening and closing (value: open).
constexpr uint32_t WORLD_MAP_NOTIFY_OPEN = 3;

// Data of WORLD_MAP_MSG_FOCUS.
struct WorldMapFocusRecord {
    uint32_t coordMode;  // 0 continent, 1 map
    const void* mapDef;  // may be null
    Coord2f position;
    uint32_t focusMode;  // 0 to 3 transitions, 4 at once
    uint32_t zoom;
};

// The under-attack notice: a text announcement (the small font, no band)
// through the gameplay scene's queue at the lower screen.
constexpr uint32_t WORLD_MAP_TEXT_UNDER_ATTACK = 49000;
constexpr uint32_t WORLD_MAP_NOTICE_FLAGS = 0x60;

// A map's reward track as the controlled player stands on it: the item of
// each reward in track order (its alternative where the first is missing;
// null for neither) and the index of the next reward to earn (at or past
// the end: every reward earned).
struct WmMapRewards {
    TArray<const void*> items;
    uint32_t next = UINT32_MAX;
};

// What the map reads of the game and asks of it.
class IWorldMapEnv : public WorldMapManagers::IWmRenderSource {
public:
    // A controlled player to open the map for (its panels follow it).
    virtual bool HasPlayer() { return false; }
    // The controlled character's world position; false without one.
    virtual bool GetControlledWorldPosition(Coord3f* out) { return (void)out, false; }
    virtual bool IsAlive() { return true; }
    // Whether the progress panels show (the character passed level restriction 22).
    virtual bool PanelsAllowed() { return false; }
    // Whether the controlled character is below a level restriction (no
    // character: not).
    virtual bool IsLevelRestricted(uint32_t restriction);
    // How far the controlled character has come on a map (0: no map), and
    // a map's coded name (empty: none).
    virtual void GetMapCompletion(uint32_t mapId, UiMapCompletion* out);
    virtual TextCoded GetMapName(uint32_t mapId) { return (void)mapId, TextCoded{}; }
    // The map's reward track; false when the map has none or the player's
    // reward tracks do not know it.
    virtual bool GetMapRewards(uint32_t mapId, WmMapRewards* out) { return (void)mapId, (void)out, false; }
    // The local user may set the group's waypoints.
    virtual bool HasGroupWaypoints() { return false; }
    // The edge trims' type, as the play view's own trims show (0: none,
    // outside the marked region).
    virtual uint32_t GetTrimType() { return 0; }
    virtual void SetWaypoint(Coord2f continent, uint32_t type) { (void)continent, (void)type; }
    // The marker definition of a marker configuration (null: none).
    virtual const MarkerClient::MarkerDef* GetMarkerDefOfConfig(uint32_t configId) {
        return (void)configId, nullptr;
    }
    virtual void ChatCommand(const char16_t* text) { (void)text; }
    // A point of interest's chat link: sent to the chat (send) or put into
    // the chat input.
    virtual void LinkPointOfInterest(uint32_t poiId, bool send);
    // The floor the player stands on (WM_FLOOR_NONE: unknown).
    virtual int32_t GetPlayerFloor() { return WM_FLOOR_NONE; }
    // The world view held (open) and let go (closing).
    virtual void HoldWorldView(bool hold) { (void)hold; }
    // Strokes and pings (the canvas): press, move and release at a
    // continent position on the floor.
    virtual void CanvasBegin(Coord2f at, int32_t floor) { (void)at, (void)floor; }
    virtual void CanvasMove(Coord2f at) { (void)at; }
    virtual void CanvasEnd(Coord2f at, int32_t floor) { (void)at, (void)floor; }
    virtual void CanvasCancel() {}
    virtual bool IsKeyDown(uint32_t key);
    // The marker filter's mask (the UI context's).
    uint32_t GetHiddenCategories() override;
    // What the map does, as a line for the run's log (nothing by default).
    virtual void Line(const char* text) { (void)text; }

protected:
    ~IWorldMapEnv() = default;
};

// The env the maps made from now on use (null: one that knows no game).
void WorldMapSetEnv(IWorldMapEnv* env);
IWorldMapEnv* WorldMapGetEnv();

void WorldMapProc(const FrameMsgHeader* hdr, void* in, void* out);
// The manager of a world-map frame (null for another frame).
WorldMapManagers::CWmRenderManager* WorldMapGetManager(uint32_t frameId);
void WorldMapSetOpen(uint32_t frameId, bool open);

// The world-map button, which closes the map again (not on a map without
// panels).
constexpr uint32_t WORLD_MAP_CHILD_BUTTON = 0;
// The progress views: the current map's (shown while it has content) and
// one given no map.
constexpr uint32_t WORLD_MAP_CHILD_PROGRESS = 1;
constexpr uint32_t WORLD_MAP_CHILD_PROGRESS_NO_MAP = 2;
constexpr uint32_t WORLD_MAP_CHILD_TRIMS = 3;
constexpr uint32_t WORLD_MAP_CHILD_FLOOR_CHANGER = 4;
constexpr uint32_t WORLD_MAP_CHILD_ZOOM_CHANGER = 6;
constexpr uint32_t WORLD_MAP_CHILD_OBJECT_FILTER = 7;
// The frames over the labels shown: map names and points of interest.
constexpr uint32_t WORLD_MAP_CHILD_ITEMS = 9;

class CWorldMap final : public CtlInstanceBase,
                        private IWmTransitionNotify,
                        private IWmTransitionView,
                        private IWmFloorChangerOwner,
                        private WorldMapManagers::IRendererManagerNotify {
public:
    static constexpr FrameProc FRAME_PROC = WorldMapProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE, WORLD_MAP_MSG_FOCUS};

    static constexpr uint32_t FLAG_DRAW = 0x1;
    static constexpr uint32_t FLAG_PANNING = 0x2;
    static constexpr uint32_t FLAG_OPEN = 0x4;
    static constexpr uint32_t FLAG_PRIMARY = 0x8;
    static constexpr uint32_t FLAG_COMMAND = 0x20;
    static constexpr uint32_t FLAG_WORLD_HELD = 0x40;
    static constexpr float WARNING_INTERVAL = 3.0f;
    static constexpr float DRAG_THRESHOLD_SQ = 16.0f;
    static constexpr float FADE_SHOWN = 0.75f;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void SetOpen(bool open);
    bool IsOpen() const { return (m_flags & FLAG_OPEN) != 0; }
    void Focus(const WorldMapFocusRecord& record);
    void Update(float seconds);
    // The controlled character was hurt by amount from the source agent
    // (the character's own agent when self).
    void OnDamaged(float amount, bool self);
    void SetDefeated(bool defeated) { m_defeated = defeated ? 1 : 0; }
    // The group's waypoint popup at the view pixel (replacing an earlier one).
    void OpenMarkerPopup(Coord2f viewPixel);

    WorldMapManagers::CWmRenderManager* GetManager() { return m_manager; }
    const WmTransitionHelper& GetTransition() const { return m_transition; }
    uint32_t GetFlags() const { return m_flags; }
    float GetFade() const { return m_fade; }
    float GetFadeTarget() const { return m_fadeTarget; }
    void SetFadeTarget(float target) { m_fadeTarget = target; }
    unsigned GetDrawnQuads() const { return m_drawnQuads; }
    // The item frame over a label of the model (0: none now).
    uint32_t GetLabelFrame(const void* label) const;
    Coord2f GetLastPointer() const { return m_lastPointer; }

private:
    void OnTransitionAlpha(float alpha) override;
    void OnTransitionActiveChanged(bool active) override;
    void OnTransitionClosed() override;
    float GetDistanceToTarget() const override;
    void ReturnToPlayer() override;
    void SetFloor(int32_t floor) override;
    // IRendererManagerNotify: the floor changer follows the floor shown,
    // however it changed.
    void OnFloorChanged(int32_t before, int32_t after) override;
    CWmFloorChanger* FloorChanger() const;
    void UpdatePanels();
    // The item frames follow the labels the manager shows.
    void UpdateLabelFrames();

    void SetInputEnabled(bool on);
    void Close();
    void SetCursor();
    void OnMouseDown(const FrameMouseRecord& mouse);
    void OnMouseMove(const FrameMouseRecord& mouse);
    void OnMouseUp(const FrameMouseRecord& mouse);
    void OnMouseWheel(const FrameMouseRecord& mouse);
    void OnKeyCode(uint32_t code, bool down);
    void OnPadButton(uint32_t button);
    // Frame units (y upward) to view pixels (y downward).
    Coord2f ToView(float x, float y) const;
    void StartPan(Coord2f at);
    // A click with exactly Ctrl or Shift on a point of interest links it
    // and closes the map; true when it did.
    bool LinkPointOfInterestAt(const FrameMouseRecord& mouse);

    IWorldMapEnv* m_env = nullptr;
    uint32_t m_flags = 0;
    float m_secondsSinceWarning = 1e30f;
    Coord2f m_lastPointer{0, 0};
    Coord2f m_panFrom{0, 0};
    Coord2f m_panVelocity{0, 0};
    WorldMapManagers::CWmRenderManager* m_manager = nullptr;
    WmTransitionHelper m_transition;
    uint32_t m_defeated = 2;
    float m_fade = 1.0f;
    float m_fadeTarget = 1.0f;
    float m_fadeVelocity = 0.0f;
    Coord2f m_size{0, 0};
    unsigned m_drawnQuads = 0;
    struct LabelFrame {
        const void* label;
        uint32_t frameId;
        bool seen;
    };
    TArray<LabelFrame> m_labelFrames;
    uint32_t m_nextItemCode = 0;
};

}  // namespace Ui::WorldMap
