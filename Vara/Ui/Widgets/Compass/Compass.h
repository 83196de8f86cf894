#pragma once
// The compass: the minimap at the right edge of the play screen, at its
// bottom or its top. It shows the world map's view (the map render manager
// over the env the world map reads) about the player, follows the player or
// the camera's turn, pans by a drag (and springs back to the player when the
// player next starts or stops moving, or 4 s after a pan while walking),
// zooms in four levels (the wheel and the zoom buttons through the compass
// manager, a pinch directly), takes Shift-drawn strokes onto the map canvas
// and Alt-clicks as the player's waypoint, and moves (the strip along its
// right edge) and resizes (its left edge, its inner edge and the corner
// between them). Its size, placement, zoom and rotation live in the compass
// manager. Under the pointer its controls fade in (the hover reveal).
//
// The gameplay scene makes it as its child 11 (GameplaySetPanel) and places
// it in the corner the compass manager names. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/CompassManager/CompassManager.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"
#include "Vara/Ui/Widgets/Compass/CpBars.h"
#include "Vara/Ui/Widgets/Compass/CpButtons.h"
#include "Vara/Ui/Widgets/Compass/CpGuildWatch.h"
#include "Vara/Ui/Widgets/Compass/CpItems.h"
#include "Vara/Ui/Widgets/Compass/CpMarkerTip.h"
#include "Vara/World/Sector/SctCliContext.h"

class GrMaterial;
class GrTexture;

namespace Ui::WorldMap {
class IWorldMapEnv;
}

namespace Ui::Compass {

constexpr float COMPASS_MIN_SIZE = 170, COMPASS_MAX_WIDTH = 362;
constexpr float COMPASS_CORNER_GRIP = 16, COMPASS_EDGE_GRIP = 8, COMPASS_MOVE_STRIP = 25;
// The button column along the right edge, over the move strip: its
// 32-unit buttons lie on the column's band, inside the compass's right
// edge (which the gameplay scene puts on the screen's).
constexpr float COMPASS_BUTTON_COLUMN = CP_BUTTON_SIZE;
constexpr float COMPASS_RETURN_DELAY = 4.0f;
constexpr float COMPASS_SPRING_SMOOTH = 0.25f;
constexpr float COMPASS_ARRIVAL_SQ = 100.0f;
constexpr float COMPASS_WHOLE_MAP_SCALAR = -0.25f;
constexpr uint32_t COMPASS_TIMER_RETURN = 0;
// The hidable HUD frame whose hide tween fades the whole compass.
constexpr uint32_t COMPASS_HIDABLE_FRAME = 3;
// The map is drawn into a render target of this size (smaller when the
// device's textures are), over a canvas of as many units: enough for the
// widest compass's diagonal, so that a turned map fills the compass.
constexpr uint32_t COMPASS_TARGET_SIZE = 512;
// The north marker's side, and how far in from the map's rim its middle
// keeps (the shorter side's half less this).
constexpr float COMPASS_NORTH_SIZE = 32, COMPASS_NORTH_INSET = 14;

enum : uint32_t {
    COMPASS_CHILD_MAP = 0x05020200,  // the map's view (the canvas's middle) and its items
    COMPASS_CHILD_ART = 0x05020201,  // the frame art over the map
    COMPASS_CHILD_CANVAS = 0x05020202,  // what the map renderer draws, into the render target
    COMPASS_CHILD_CLOCK = 0x05020209,  // the HUD clock in the bottom-left corner
    COMPASS_CHILD_CAPTION_SECOND = 0x0502020A,  // a second caption line, on maps whose layout flags hold 0x200
    COMPASS_CHILD_CAPTION = 0x0502020B,  // the current sector's name
    COMPASS_CHILD_STORY = 0x0502020C,
    COMPASS_CHILD_ROTATION = 0x0502020D,
    COMPASS_CHILD_WORLD_MAP = 0x0502020E,  // the world-map button at the column's bottom
    COMPASS_CHILD_ZOOM = 0x0502020F,
    COMPASS_CHILD_NORTH = 0x05020210,  // the north marker, shown while the map turns
};

// The map's layout flag (bit 9) that brings the second caption line and
// shows both captions whole over an opaque caption band.
constexpr uint32_t COMPASS_LAYOUT_FLAG_CAPTIONS = 0x200;
constexpr uint32_t COMPASS_TEXT_CAPTION_SECOND = 49839;

// State bits.
enum : uint32_t {
    COMPASS_FLAG_STROKE = 0x1,
    COMPASS_FLAG_PAN_PRESS = 0x4,
    COMPASS_FLAG_RETURNING = 0x8,
    COMPASS_FLAG_PANNED = 0x10,
    COMPASS_FLAG_WHOLE_MAP = 0x20,
    COMPASS_FLAG_HOVERED = 0x100,
    COMPASS_FLAG_MOVING = 0x200,
    COMPASS_FLAG_RESIZING = 0x400,
    COMPASS_FLAG_RECENTRING = 0x800,
    COMPASS_FLAG_REFRESH_BUTTONS = 0x1000,
};

// The tallest compass a screen of the height allows (170 at 768 or less,
// 362 at 1000 or more).
float CompassMaxHeight(float screenHeight);
// The wanted size: the stored one, its height grown by the option bars'.
Coord2f CompassMeasure(Coord2f stored, float barHeight, float screenHeight);
// The answer to a resize's proposal within the layout's limit for the
// compass's placement.
Coord2f CompassResizeQuery(Coord2f proposed, Coord2f limit, float screenHeight);
// The element under a frame-local point (y upward); current when none
// (FRAME_ELEMENT_* codes: the grips face the screen's middle).
uint32_t CompassHitTest(Coord2f point, Coord2f size, bool atTop, uint32_t current);
uint32_t CompassElementCursor(uint32_t element, bool panPress);
// The north marker's middle over a map of the rectangle (y upward) turned
// by the rotation: north's direction from the map's middle.
Coord2f CompassNorthPoint(const Rect2f& map, float rotation);
// Whether a frame with those gaps to the screen's bottom and top edges
// sits at the top (a tie is the bottom).
bool CompassIsTopPlacement(float bottomGap, float topGap);
// The renderer's zoom scalar of a level (-0.25: the whole map).
float CompassZoomScalar(uint32_t level, bool wholeMapOrFixed);
// A pinch of the amount at a level with the carried remainder: the new
// level (0 to 3) and remainder.
void CompassZoomGesture(float amount, uint32_t* level, float* remainder);
// The render target's size under the device's texture limits (0 or less:
// none known).
Coord2u CompassTargetSize(int32_t maxTextureWidth, int32_t maxTextureHeight);
// The view a compass fixed to a play area shows: the area (continent
// units) widened about its centre to the view's aspect, so that all of it
// shows undistorted; false for an area or a view without extent.
bool CompassFixedView(const Rect2f& area, Coord2f viewSize, Rect2f* out);
// Whether the compass sits at the top of the screen (the compass manager's
// stored placement bit, which the compass writes).
bool CompassIsAtTop();

// A critically damped spring toward a point.
struct CompassSpring {
    float smooth = COMPASS_SPRING_SMOOTH;
    Coord2f position{0, 0}, target{0, 0}, velocity{0, 0};
    void Step(float seconds);
    // At rest at this point (the view's current centre).
    void RestAt(Coord2f at) { position = at, velocity = {0, 0}; }
    float DistanceSq(Coord2f to) const;
};

// What the compass reads of the game beyond the world map's env.
class ICompassEnv {
public:
    // The camera's heading (atan2 of its forward vector, y then x).
    virtual float GetCameraHeading() { return 1.5707964f; }
    // The tracked story step's continent position; false without one.
    virtual bool GetStoryPosition(Coord2f* at) {
        (void)at;
        return false;
    }
    // Whether the interface is drawn now.
    virtual bool IsUiShown() { return true; }
    // The continent position the view follows when it is not the
    // controlled character's (the character the camera follows); false:
    // the controlled character's.
    virtual bool GetFollowedPosition(Coord2f* at) {
        (void)at;
        return false;
    }

protected:
    ~ICompassEnv() = default;
};

// The env the compasses made from now on use (null: defaults).
void CompassSetEnv(ICompassEnv* env);

void CompassProc(const FrameMsgHeader* hdr, void* in, void* out);
void CompassMapProc(const FrameMsgHeader* hdr, void* in, void* out);
void CompassCanvasProc(const FrameMsgHeader* hdr, void* in, void* out);
void CompassArtProc(const FrameMsgHeader* hdr, void* in, void* out);

class CCompass final : public CtlInstanceBase,
                       private ICompassMgrNotify,
                       private ICpButtonNotify,
                       private SectorClient::ISectorNotify,
                       private WorldMapManagers::IRendererManagerNotify,
                       private IAnimControllerNotify,
                       private IDialogMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = CompassProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE, FRAME_MSG_MOUSE_FOCUS_MOVED};

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

    void Update(float seconds);
    void Pan(Coord2f delta);
    void ApplyZoom(uint32_t level);
    // The current map layout's flags (bit 0x20: the whole map at level 0).
    void OnMapFlags(uint32_t flags);
    void ShowSecondCaption(bool on);
    void RefreshButtons();
    void StoreSizeAndPlacement();
    // A fixed compass shows the play area whole, north up.
    void ApplyFixedView();
    // A play area came (the view shows it) or went (the player again).
    void OnFixedChanged();
    void OnCompassButton(uint32_t type) override;

    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetZoom() const { return m_zoom; }
    float GetZoomRemainder() const { return m_zoomRemainder; }
    float GetZoomScalar() const { return m_zoomScalar; }
    float GetReveal() const { return m_reveal.value; }
    float GetMapRotation() const { return m_rotation; }
    bool IsFixed() const { return CompassManager()->IsCompassFixed(); }
    bool PanDisabled() const;
    WorldMapManagers::CWmRenderManager* GetManager() const { return m_manager; }
    Rect2f GetMapRect() const { return m_mapRect; }
    const CCpOptionBars& GetBars() const { return m_bars; }
    // The continent position under a frame-local point.
    Coord2f PointToContinent(Coord2f local) const;
    // The marker or shrine under a frame-local point (null: none).
    const WmmModel* ItemAt(Coord2f local) const;
    // The render target the map is drawn into (null: none, without a
    // device) and its size.
    GrTexture* GetTarget() const { return m_target; }
    Coord2u GetTargetSize() const { return m_targetSize; }
    // Draw helpers of the child frames: the renderer's view into the
    // canvas, the target's middle into the map.
    unsigned DrawMap(uint32_t frameId);
    void DrawView(uint32_t frameId, const Rect2f& rect);
    void DrawArt(uint32_t frameId, const Rect2f& rect);

private:
    // ICompassMgrNotify
    void OnCompassRotate(uint32_t rotate) override;
    void OnCompassZoom(uint32_t zoom) override;
    void OnCompassSize(Coord2f) override { FrameInvalidateMeasure(m_frameId); }
    void OnCompassAtBottom(uint32_t) override { FrameInvalidateArrange(m_frameId); }

    // IRendererManagerNotify
    void OnLayoutFlagsChanged(uint32_t flags) override { OnMapFlags(flags); }

    // IAnimControllerNotify: the HUD's hide tween and the interface's
    // hiding fade the compass.
    void OnHidableFrame(uint32_t frame) override {
        if (frame == COMPASS_HIDABLE_FRAME || frame == UI_HIDABLE_FRAMES)
            ApplyOpacity();
    }
    void OnInterfaceHiddenChanged(bool) override { ApplyOpacity(); }

    // IDialogMgrNotify
    void DialogOpened(uint32_t dialogId) override;

    // ISectorNotify
    void OnCurrentSectorChanged(const void*) override { RebuildCaption(); }
    void OnContextDestroyed() override;

    // The caption: the current sector's name, or text 49789 without one;
    // in a guild hall, the guild's name after it.
    void RebuildCaption();
    // A target of the size the device allows now, made (with its
    // material) when there is none or the size changed.
    void UpdateTarget();
    void ReleaseTarget();
    // The canvas centred on the map, its content scrolled so that the
    // renderer draws in the map's units.
    void PlaceCanvas();
    void ShowMapOfCanvas();
    void StartReturn();
    // The north marker shows while the map turns (and no resize is under
    // way), at north's direction from the map's middle.
    void ShowNorth();
    void PlaceNorth();
    void SetRotationArt(bool returning);
    void Recentre();
    void FollowTo(Coord2f at);
    void ApplyOpacity();
    void OnFocusMoved(uint32_t newId);
    void OnMouseDown(const FrameMouseRecord& mouse);
    void OnMouseMove(const FrameMouseRecord& mouse);
    void OnMouseUp(const FrameMouseRecord& mouse);
    void EndStroke(Coord2f at, bool cancel);
    void Line(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    CCpButton* Button(uint32_t code) const;

    WorldMap::IWorldMapEnv* m_env = nullptr;
    ICompassEnv* m_compassEnv = nullptr;
    WorldMapManagers::CWmRenderManager* m_manager = nullptr;
    SectorClient::CContext* m_sectors = nullptr;
    uint32_t m_flags = 0;
    // The map's layout flags hold COMPASS_LAYOUT_FLAG_CAPTIONS.
    bool m_captions = false;
    Coord2f m_lastPlayer{0, 0};
    bool m_hasPlayer = false, m_moved = false, m_wasFixed = false;
    Coord2f m_lastPoint{0, 0};
    CompassSpring m_recentre, m_return;
    CtlSpring m_reveal{0.1f, 0.0f, 0.0f, 0.0f};
    CCpOptionBars m_bars;
    float m_revealDelay = 0.0f;
    uint32_t m_zoom = 1;
    float m_zoomRemainder = 0.0f;
    float m_zoomScalar = 0.375f;
    float m_rotation = 0.0f;
    Rect2f m_mapRect{0, 0, 0, 0};
    // Where the frame art lies (the map and the rim the bars leave).
    Rect2f m_artRect{0, 0, 0, 0};
    // The map's corner in the canvas.
    Coord2f m_mapInCanvas{0, 0};
    GrTexture* m_target = nullptr;
    GrMaterial* m_targetMaterial = nullptr;
    Coord2u m_targetSize{0, 0};
    CCpMarkerTip m_tip;
    CCpItemFactory m_itemFactory;
    CCpGuildWatch m_guildWatch;
};

}  // namespace Ui::Compass
