// The world map.

#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Announcement/Announcement.h"
#include "Vara/Ui/Widgets/Progress/PrWorldMap.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/WorldMap/WmMapLabel.h"
#include "Vara/Ui/Widgets/WorldMap/WmPointOfInterest.h"
#include "Vara/Ui/Widgets/WorldMap/WmWaypointSelect.h"
#include "Vara/WorldMapModel/WmmLabel.h"

namespace Ui::WorldMap {

namespace {

using WorldMapManagers::CWmRenderManager;
using WorldMapManagers::WmDrawItem;
using WorldMapManagers::WorldMapDataContinent;

// Alt and Shift are polled through IsKeyDown, while Escape, KEY_DRAW and KEY_COMMAND arrive as key
// codes in OnKeyCode.
constexpr uint32_t KEY_ALT = 0, KEY_SHIFT = 2, KEY_ESCAPE = 9, KEY_COMMAND = 84;
// One key with two uses: held during a drag it draws, through FLAG_DRAW, and held while the wheel
// turns it steps floors.
constexpr uint32_t KEY_DRAW = KEY_SHIFT;
// Each of these has a case in OnPadButton; a new button needs an entry here and a case there.
constexpr uint32_t PAD_BUTTONS[] = {3, 2, 8, 9, 134};
constexpr uint32_t MOUSE_MASK = 0x37F;
constexpr uint32_t STYLE_NO_PANELS = 512;
constexpr uint32_t CURSOR_ARROW = 0, CURSOR_PAN = 2;
constexpr float FADE_SMOOTH = 0.75f;
// The share of the glide's speed lost in a second, held by Update to at least a tenth a frame.
constexpr float PAN_DAMPING = 5.0f;
// Squared, so Update needs no root: a glide slower than 0.1 pixels a second stops.
constexpr float PAN_MIN_SPEED_SQ = 0.01f;
constexpr float OPEN_SECONDS = 0.6f;
constexpr float ZOOM_BAR_MARGIN = 24.0f;
constexpr float MAP_FILTER_MARGIN = 10.0f;
constexpr float PANEL_MARGIN = 20.0f;
constexpr float PANEL_TOP = 40.0f;
constexpr float PANEL_STEP = 50.0f;
// The edge the markers that ask for it are pinned to, and their size there.
constexpr float EDGE_INSET = 24.0f;
constexpr float EDGE_ITEM_SIZE = 32.0f;

// The rectangle the pinned markers keep to, EDGE_INSET in from each side; a
// map narrower or shorter than both insets keeps it a line at the inset
// rather than inverted.
Rect2f EdgeRectangle(float width, float height) {
    // A width of 1000 gives x from 24 to 976; a width of 30 would give 24 to 6, so the far side is
    // raised to 24 as well.
    return {EDGE_INSET, EDGE_INSET, std::max(EDGE_INSET, width - EDGE_INSET), std::max(EDGE_INSET, height - EDGE_INSET)};
}
constexpr uint32_t PANEL_STYLES = 0;
// The marker popup's dialog: a popup placed by the map, its page arranged by the dialog.
constexpr uint32_t MARKER_POPUP_DIALOG_STYLES = FRAME_STYLE_POPUP | FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t MARKER_POPUP_PAGE_STYLES = FRAME_STYLE_EPHEMERAL | FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t MARKER_POPUP_BACKGROUND = 34, MARKER_POPUP_MASK = 6, MARKER_POPUP_BORDER = 3;
constexpr float MARKER_POPUP_MARGIN = 5.0f;

// The env of a map without a game: nothing to show but the sea.
class CNoGameEnv final : public IWorldMapEnv {
public:
    // Null here and map 0 below are answers the map must cope with: OnCreate makes no floor
    // changer for them, and the first progress panel is given no map.
    const WorldMapDataContinent* GetContinent() override { return nullptr; }
    uint32_t GetCurrentMapId() override { return 0; }
    bool GetPlayerPosition(Coord2f*) override { return false; }
    void GetItems(int32_t, TArray<WmDrawItem>*) override {}
};

CNoGameEnv s_noGame;

uint32_t ContentRecordDataId(const void* record) {
    // Copied byte by byte, so the record needs no particular alignment or type. It must not be
    // null; Focus tests mapDef before it calls.
    uint32_t id;
    std::memcpy(&id, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, 4);
    return id;
}
// Not owned. A map keeps the pointer it took in OnCreate and still calls it in OnDestroy, so the
// env must outlive every map opened with it.
IWorldMapEnv* s_env = nullptr;

}  // namespace

// This and the bodies below are what an env gets without overriding them, as CNoGameEnv does: they
// ask the frame, filter, chat and character services directly.
bool IWorldMapEnv::IsKeyDown(uint32_t key) { return FrameIsKeyDown(key); }

uint32_t IWorldMapEnv::GetHiddenCategories() { return WmGetMarkerFilterMask(); }

void IWorldMapEnv::LinkPointOfInterest(uint32_t poiId, bool send) {
    if (send)
        UiChatLinkSendPoiId(poiId);
    else
        UiChatLinkInsertPoiId(poiId);
}

bool IWorldMapEnv::IsLevelRestricted(uint32_t restriction) {
    return CharClient::CharClientControlledLevelRestricted(restriction);
}

void IWorldMapEnv::GetMapCompletion(uint32_t mapId, UiMapCompletion* out) {
    // Map 0 stands for no map; it yields a freshly initialised record, so the caller never reads
    // what was in *out before.
    if (mapId)
        UiCommonGetMapCompletion(out, mapId);
    else
        *out = UiMapCompletion{};
}

// Set before a map is created: one already open goes on with the env it has. Null puts the empty
// env back.
void WorldMapSetEnv(IWorldMapEnv* env) { s_env = env; }

// Never null, so callers use the result without a test.
IWorldMapEnv* WorldMapGetEnv() { return s_env ? s_env : &s_noGame; }

// ---- life ----

void CWorldMap::OnCreate(void*) {
    // Taken once and first, since the manager below is built on it and every later step of the map
    // goes through m_env.
    m_env = WorldMapGetEnv();
    // Paired with ReleaseDialog in OnDestroy.
    DialogManagerGet()->HoldDialog(WORLD_MAP_DIALOG);
    // Owned by the map and deleted in OnDestroy. The zoom bar and callers of WorldMapGetManager
    // only borrow it.
    m_manager = MemNew<CWmRenderManager>(MemCategoryGetUI(), m_env);
    // OnCreate opens the map by itself rather than through SetOpen: it sets the flag, enables
    // input, starts the transition and sends the notice in its own order, around the making of the
    // children.
    m_flags |= FLAG_OPEN;
    SetInputEnabled(true);
    FrameSetOwnOpacity(m_frameId, true);
    // The view starts far out over the player and zooms in as it opens.
    m_size = FrameGetSize(m_frameId);
    // A frame that has not been arranged may have no size yet, so the screen's stands in until
    // OnArrange brings the real one. Written as a negated test, it also catches a NaN.
    if (!(m_size.x > 0) || !(m_size.y > 0))
        m_size = FrameGetScreenSize();
    Coord2f player{0, 0};
    const bool hasPlayer = m_env->GetPlayerPosition(&player);
    // Rounded to whole pixels and at least 1 each way, so the manager never starts with an empty
    // viewport: 1279.6 becomes 1280 and 0.4 becomes 1.
    const Coord2u size{uint32_t(std::lround(std::max(1.0f, m_size.x))), uint32_t(std::lround(std::max(1.0f, m_size.y)))};
    m_manager->Init(player, CWmRenderManager::LEVEL_MAX, size);
    // The full map pins to its edge only the markers that ask for it.
    m_manager->SetHost(CWmRenderManager::HOST_KIND_FULL_MAP, {EDGE_ITEM_SIZE, EDGE_ITEM_SIZE});
    m_manager->SetEdgeRectangle(EdgeRectangle(float(size.x), float(size.y)));
    // From here OnFloorChanged may be called before the floor changer exists; FloorChanger() then
    // gives null and the notice is dropped.
    m_manager->AddListener(this);
    m_manager->SetDrawModel(true);
    // Without a player the zoom keeps the centre the manager already has; the zero position is
    // only what Init was given.
    m_manager->ZoomToLevel(0, hasPlayer ? player : m_manager->GetCurrentCentre(), false);
    m_transition.Init(this, OPEN_SECONDS, this);
    m_transition.StartOpening();
    // Applied at once, so the frame is not shown at its creation opacity before the first Update.
    OnTransitionAlpha(m_transition.GetAlpha());
    // Without a player (the map cinematic while loading) the map opens
    // without its panels.
    const bool panels = !FrameTestStyles(m_frameId, STYLE_NO_PANELS) && m_env->HasPlayer();
    // Taken as the map opens, and 0 when there is no player. While it is 1, the pad's zoom buttons
    // and WORLD_MAP_MSG_ZOOM_IN_AT do nothing.
    m_defeated = m_env->HasPlayer() && !m_env->IsAlive() ? 1 : 0;
    // The fade starts on its target with no speed, so the panels appear with the map instead of
    // fading in after it. The panels are created either way; only their opacity follows this.
    m_fadeTarget = m_fade = panels && m_env->PanelsAllowed() ? FADE_SHOWN : 0.0f;
    m_fadeVelocity = 0;
    // The label frames under the panels.
    if (const uint32_t items = FrameCreate(m_frameId, 0, WORLD_MAP_CHILD_ITEMS, FrameDefaultProc, nullptr))
        FrameSetMouseInput(items, 0);
    // The progress panels: the current map's, and one given no map.
    if (Progress::CPrWorldMap* view = Progress::PrWorldMapCreate(m_frameId, WORLD_MAP_CHILD_PROGRESS, PANEL_STYLES))
        view->SetMap(m_env->GetCurrentMapId());
    if (Progress::CPrWorldMap* view =
            Progress::PrWorldMapCreate(m_frameId, WORLD_MAP_CHILD_PROGRESS_NO_MAP, PANEL_STYLES))
        view->SetMap(0);
    // After both panels are made, so that they have the right opacity and visibility before the
    // first Update.
    UpdatePanels();
    // The edge trims over the map, of the play view's trim type.
    if (const uint32_t trims = FrameCreate(m_frameId, 0, WORLD_MAP_CHILD_TRIMS, WmTrimFrameProc, nullptr)) {
        // OnArrange stretches the trims over the whole map; with mouse input on they would take
        // the clicks meant for it.
        FrameSetMouseInput(trims, 0);
        static_cast<CWmTrimFrame*>(FrameGetInstance(trims))->SetTrimType(m_env->GetTrimType());
    }
    // The floor changer, for a continent of several floors; a map opened
    // without a player or a current map (loading) has none.
    if (!FrameTestStyles(m_frameId, STYLE_NO_PANELS) && m_env->HasPlayer() && m_env->GetCurrentMapId())
        if (const WorldMapDataContinent* continent = m_env->GetContinent(); continent && continent->floorCount > 1)
            if (const uint32_t child = FrameCreate(m_frameId, 0, WORLD_MAP_CHILD_FLOOR_CHANGER, WmFloorChangerProc,
                                                   static_cast<IWmFloorChangerOwner*>(this))) {
                TArray<int32_t> floors;
                // The changer gets the floor ids in the continent's own order, with the shown
                // floor and the player's floor beside them.
                for (uint32_t f = 0; f < continent->floorCount; ++f)
                    floors.Add(int32_t(continent->floors[f].floorId));
                // A floor number; it hides the position of the same name declared further up.
                const int32_t player = m_env->GetPlayerFloor();
                static_cast<CWmFloorChanger*>(FrameGetInstance(child))
                    ->Init(floors.Data(), floors.Count(), m_manager->GetShownFloor(), player);
            }
    // The zoom bar and the marker filter.
    if (!FrameTestStyles(m_frameId, STYLE_NO_PANELS)) {
        // The bar works on the map's own manager, so its zooms and those of the wheel and the pad
        // move the same level. Update has it refresh its ticks each frame.
        if (const uint32_t zoom = FrameCreate(m_frameId, 0, WORLD_MAP_CHILD_ZOOM_CHANGER, WmZoomChangerProc, nullptr))
            static_cast<CWmZoomChanger*>(FrameGetInstance(zoom))->SetManager(m_manager);
        FrameCreate(m_frameId, 0, WORLD_MAP_CHILD_OBJECT_FILTER, WmObjectFilterProc, nullptr);
        if (const uint32_t button = FrameCreate(m_frameId, 0x10, WORLD_MAP_CHILD_BUTTON, QlButtonWorldMapProc, nullptr))
            FrameSetDepth(button, 2);
    }
    // Sent once the children exist, so a receiver that looks into the map finds it complete.
    // SetOpen sends the same notice with 1 or 0 later on.
    FrameNotify(m_frameId, WORLD_MAP_NOTIFY_OPEN, 1, nullptr);
    // A frame that keeps the focus, such as a text field, could go on taking the keys the map has
    // just registered.
    if (const uint32_t focus = FrameGetFocus())
        FrameKillFocus(focus);
    m_env->Line("Vl2: the world map opens");
}

void CWorldMap::OnDestroy() {
    // Only a map destroyed while fully open still has the hold; an ordinary closing gave it back
    // in OnTransitionActiveChanged.
    if (m_flags & FLAG_WORLD_HELD)
        m_env->HoldWorldView(false);
    m_env->CanvasCancel();
    // The listener goes before the manager is deleted, and the manager before the base tears down
    // the rest, so neither is left calling the other.
    m_manager->RemoveListener(this);
    MemDelete(m_manager);
    m_manager = nullptr;
    m_transition.Clear();
    DialogManagerGet()->ReleaseDialog(WORLD_MAP_DIALOG);
}

void CWorldMap::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = FrameGetScreenSize(); }

// Frame positions name a child's lower-left corner and y grows upward, so a child hung from the
// top is placed at its top minus its height. A child that was not created is skipped.
void CWorldMap::OnArrange(FrameArrangeRecord* record) {
    m_size = {record->width, record->height};
    if (const uint32_t items = FrameGetChild(m_frameId, WORLD_MAP_CHILD_ITEMS))
        FrameSetPosSize(items, {0, 0}, m_size);
    if (const uint32_t trims = FrameGetChild(m_frameId, WORLD_MAP_CHILD_TRIMS))
        FrameSetPosSize(trims, {0, 0}, m_size);
    // Half of its 128 below the middle: on a map 1080 high it runs from 476 to 604.
    if (const uint32_t floors = FrameGetChild(m_frameId, WORLD_MAP_CHILD_FLOOR_CHANGER))
        FrameSetPosSize(floors, {10, record->height / 2 - 64}, {128, 128});
    if (const uint32_t zoom = FrameGetChild(m_frameId, WORLD_MAP_CHILD_ZOOM_CHANGER)) {
        const Coord2f size = FrameGetNativeSize(zoom);
        // With a map 1920 wide and a bar 40 wide, x is 1856 and the bar ends at 1896, leaving the
        // margin of 24.
        FrameSetPosSize(zoom, {record->width - size.x - ZOOM_BAR_MARGIN, (record->height - size.y) / 2}, size);
    }
    // The world-map button in the corner the bottom and right edges make,
    // 21 in from the bottom and 1 past the right edge.
    if (const uint32_t button = FrameGetChild(m_frameId, WORLD_MAP_CHILD_BUTTON)) {
        Rect2f corner{0, 21, record->width + 1, std::max(21.0f, record->height - 10)};
        FrameSetMargins(button, FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_RIGHT, &corner, nullptr);
    }
    if (const uint32_t filter = FrameGetChild(m_frameId, WORLD_MAP_CHILD_OBJECT_FILTER)) {
        const Coord2f size = FrameGetNativeSize(filter);
        FrameSetPosSize(filter, {MAP_FILTER_MARGIN, record->height - size.y - MAP_FILTER_MARGIN}, size);
    }
    // The progress panels at the top right, clear of the zoom bar's column,
    // the current map's under the other.
    float right = record->width - PANEL_MARGIN;
    // The bar's width and margin come off once more: 1920 wide with a 40 wide bar gives 1900 - 64
    // = 1836 as the panels' right edge.
    if (const uint32_t zoom = FrameGetChild(m_frameId, WORLD_MAP_CHILD_ZOOM_CHANGER))
        right -= FrameGetNativeSize(zoom).x + ZOOM_BAR_MARGIN;
    float top = record->height - PANEL_TOP;
    // The order of the codes is the order from the top. At a height of 1080 the first panel's top
    // is at 1040 and the second's at 990, a fixed step whatever the first one's height. A panel
    // wider than the room starts at the left edge.
    for (const uint32_t code : {WORLD_MAP_CHILD_PROGRESS_NO_MAP, WORLD_MAP_CHILD_PROGRESS})
        if (const uint32_t panel = FrameGetChild(m_frameId, code)) {
            const Coord2f size = FrameGetNativeSize(panel);
            FrameSetPosSize(panel, {std::max(0.0f, right - size.x), top - size.y}, size);
            top -= PANEL_STEP;
        }
    // An arrangement without area leaves the manager on its last viewport, as zooming and picking
    // need a size above zero.
    if (record->width > 0 && record->height > 0) {
        m_manager->SetViewport({uint32_t(std::lround(record->width)), uint32_t(std::lround(record->height))});
        m_manager->SetEdgeRectangle(EdgeRectangle(record->width, record->height));
    }
}

// ---- opening and closing ----

void CWorldMap::SetInputEnabled(bool on) {
    if (on) {
        for (uint32_t button : PAD_BUTTONS)
            FrameRegisterPadButton(m_frameId, button);
        // With any modifiers, so Escape still closes the map while Shift is held for drawing.
        FrameRegisterKeyCode(m_frameId, KEY_ESCAPE, FRAME_KEY_ANY_MODIFIERS);
        FrameRegisterKeyCode(m_frameId, KEY_DRAW, FRAME_KEY_ANY_MODIFIERS);
        FrameSetMouseInput(m_frameId, MOUSE_MASK);
        return;
    }
    // The closing map stays on screen until its transition ends; with everything unregistered the
    // keys, buttons and clicks go past it meanwhile.
    FrameUnregisterAllPadButtons(m_frameId);
    FrameUnregisterAllKeyCodes(m_frameId);
    FrameSetMouseInput(m_frameId, 0);
}

void CWorldMap::SetOpen(bool open) {
    // Asking for the state the map is already in sends no second notice and does not restart the
    // transition.
    if (IsOpen() == open)
        return;
    if (open) {
        m_flags |= FLAG_OPEN;
        m_transition.StartOpening();
        FrameShow(m_frameId, true);
        OnTransitionAlpha(m_transition.GetAlpha());
    } else {
        // Dropped as the closing starts, not when it ends, so a second close request in between
        // finds nothing to do.
        m_flags &= ~FLAG_OPEN;
        m_transition.StartClosing();
        // The release of a held button will not be handled any more, so the drag ends here;
        // otherwise a map opened again during its closing would go on panning with no button down.
        m_flags &= ~(FLAG_PANNING | FLAG_PRIMARY);
        m_env->CanvasCancel();
    }
    FrameNotify(m_frameId, WORLD_MAP_NOTIFY_OPEN, open, nullptr);
    SetInputEnabled(open);
    // After the panning flag is cleared, as the cursor is chosen from it.
    SetCursor();
    m_env->Line(open ? "Vl2: the world map opens" : "Vl2: the world map closes");
}

// Only starts the closing; the frame lives on until OnTransitionClosed.
void CWorldMap::Close() { SetOpen(false); }

void CWorldMap::OnTransitionAlpha(float alpha) {
    FrameSetOpacity(m_frameId, alpha);
    FrameInvalidate(m_frameId);
}

void CWorldMap::OnTransitionActiveChanged(bool active) {
    // The world view is held from the end of the opening to the start of the closing.
    // FLAG_WORLD_HELD records it, so each hold is given back once, here or in OnDestroy.
    if (!active && m_transition.GetState() == WM_TRANSITION_OPEN) {
        m_env->HoldWorldView(true);
        m_flags |= FLAG_WORLD_HELD;
        char line[160];
        std::snprintf(line, sizeof line, "Vl2: the world map is open at level %.2f",
                      double(m_manager->GetZoomLevel()));
        m_env->Line(line);
    } else if (active && (m_flags & FLAG_WORLD_HELD)) {
        m_env->HoldWorldView(false);
        m_flags &= ~FLAG_WORLD_HELD;
    }
}

// Destroys this controller along with its frame: nothing on the way back from here may touch a
// member.
void CWorldMap::OnTransitionClosed() { FrameDestroy(m_frameId); }

// The manager is null before OnCreate and after OnDestroy; the distance is then 0.
float CWorldMap::GetDistanceToTarget() const { return m_manager ? m_manager->GetDistanceToTarget() : 0.0f; }

void CWorldMap::ReturnToPlayer() {
    // The zoom is asked for about the present centre, leaving the move itself to FocusPlayer.
    m_manager->ZoomToLevel(0, m_manager->GetCurrentCentre(), false);
    m_manager->FocusPlayer(0);
}

void CWorldMap::UpdatePanels() {
    for (const uint32_t code : {WORLD_MAP_CHILD_PROGRESS, WORLD_MAP_CHILD_PROGRESS_NO_MAP})
        if (const uint32_t panel = FrameGetChild(m_frameId, code)) {
            auto* view = static_cast<Progress::CPrWorldMap*>(FrameGetInstance(panel));
            // Only the current map's panel hides for want of content. It is asked again each
            // frame, so content that comes late brings the panel up.
            if (code == WORLD_MAP_CHILD_PROGRESS)
                FrameShow(panel, view->HasContent());
            view->SetOuterOpacity(m_fade);
        }
}

uint32_t CWorldMap::GetLabelFrame(const void* label) const {
    // The label's address is only compared, never followed, so any pointer may be asked about.
    for (const LabelFrame& record : m_labelFrames)
        if (record.label == label)
            return record.frameId;
    return 0;
}

// Keeps one frame for each placed label by mark and sweep: all records are marked unseen, those
// whose label is shown and placed are marked again and moved, and what stays unseen is destroyed.
// Update calls it after the manager's Advance, so the frames sit where this frame's view puts
// their labels.
void CWorldMap::UpdateLabelFrames() {
    const uint32_t items = FrameGetChild(m_frameId, WORLD_MAP_CHILD_ITEMS);
    if (!items)
        return;
    // Hidden while the view zooms in or out: the frames follow the settled view.
    FrameShow(items, !m_transition.IsActive());
    for (LabelFrame& record : m_labelFrames)
        record.seen = false;
    TArray<WmmModel*> shown;
    m_manager->GetShownObjects(&shown);
    for (WmmModel* model : shown) {
        if (model->GetModelType() != WORLD_MAP_MODEL_TYPE_LABEL)
            continue;
        const auto* label = static_cast<const WmmLabel*>(model);
        const int32_t type = label->GetLabelType();
        const bool poi = type == WORLD_MAP_LABEL_TYPE_POINT_OF_INTEREST;
        const bool sector = type == WORLD_MAP_LABEL_TYPE_SECTOR;
        if (!poi && !sector && type != WORLD_MAP_LABEL_TYPE_MAP)
            continue;
        // A point of interest covers its icon; a map's name its lines (none
        // before its text is decoded).
        Rect2f view{0, 0, 0, 0};
        bool placed = false;
        if (poi) {
            placed = m_manager->GetItemViewRect(label, &view);
        } else {
            // The rectangle grows to hold each line that has one: lines spanning x 100 to 180 and
            // 90 to 200 give 90 to 200. Lines without a rectangle are passed over.
            for (unsigned i = 0; i < label->GetLineCount(); ++i) {
                Rect2f line;
                if (!m_manager->GetItemViewRect(label->GetLine(i), &line))
                    continue;
                view = placed ? Rect2f{std::min(view.x0, line.x0), std::min(view.y0, line.y0),
                                       std::max(view.x1, line.x1), std::max(view.y1, line.y1)}
                              : line;
                placed = true;
            }
        }
        // Items lie within a margin of the view; anything else is not placed.
        constexpr float VIEW_LIMIT = 1e6f;
        // Each comparison is negated so that a NaN, which fails them all, is rejected along with
        // empty and far-off rectangles. A label turned away here stays unseen, and a frame it
        // already had is destroyed below.
        if (!placed || !(view.x1 > view.x0) || !(view.y1 > view.y0) || !(view.x0 > -VIEW_LIMIT) ||
            !(view.y0 > -VIEW_LIMIT) || !(view.x1 < VIEW_LIMIT) || !(view.y1 < VIEW_LIMIT))
            continue;
        LabelFrame* record = nullptr;
        for (LabelFrame& known : m_labelFrames)
            if (known.label == label)
                record = &known;
        if (!record) {
            const WmmLabelDesc& desc = label->GetDesc();
            uint32_t frame = 0;
            if (poi) {
                // The item lives only in this block, so the frame must take what it needs from it
                // during its creation. The same goes for the name's item and its text below.
                WmPoiItem item{desc.nameTextId, desc.map.mapId, desc.worldPosition, desc.poiId};
                frame = FrameCreate(items, 0, m_nextItemCode++, WmPointOfInterestProc, &item);
            } else {
                // The lines are joined by newlines and closed with a zero: "Ab" and "Cd" become
                // "Ab", newline, "Cd", zero. At least one line exists here, since only a line with
                // a rectangle sets placed, so GetLine(0) below is valid.
                TArray<char16_t> text;
                for (unsigned i = 0; i < label->GetLineCount(); ++i) {
                    const WmmLabelLine* line = label->GetLine(i);
                    if (i)
                        text.Add(u'\n');
                    for (unsigned c = 0; c < line->GetLength(); ++c)
                        text.Add(line->GetText()[c]);
                }
                text.Add(0);
                // A sector's name is written without the map's tooltip.
                WmMapLabelItem item{sector ? 0u : desc.nameTextId, desc.map.mapId, label->GetLine(0)->GetLabelColor(),
                                    text.Data()};
                // The running code gives each frame its own child code, and one spent on a failed
                // creation is not used again.
                frame = FrameCreate(items, 0, m_nextItemCode++, WmMapLabelProc, &item);
            }
            // No record is kept for a failure, so the next frame tries again.
            if (!frame)
                continue;
            m_labelFrames.Add({label, frame, false});
            // Fetched after the Add, because growing the array may move the records.
            record = &m_labelFrames[m_labelFrames.Count() - 1];
        }
        record->seen = true;
        // A name's frame is at least as large as its text, about the lines' centre.
        Coord2f size{view.x1 - view.x0, view.y1 - view.y0};
        if (!poi) {
            const Coord2f text = FrameGetNativeSize(record->frameId);
            // The text's own size may exceed the lines' rectangle in either direction, so each is
            // taken at its larger value and the frame is not cut short.
            size = {std::max(size.x, text.x), std::max(size.y, text.y)};
        }
        // View rows count from the top and frame rows from the bottom: on a map 1000 high, rows
        // 200 to 240 have their centre at 780, and a frame 40 high is placed at 760.
        const Coord2f centre{(view.x0 + view.x1) * 0.5f, m_size.y - (view.y0 + view.y1) * 0.5f};
        FrameSetPosSize(record->frameId, {centre.x - size.x * 0.5f, centre.y - size.y * 0.5f}, size);
    }
    // Backwards, because a removed record is replaced by the last one: that one has already been
    // looked at, so none is skipped. With A, B, C and B unseen, C moves into B's place and the
    // loop goes on to A.
    for (unsigned i = m_labelFrames.Count(); i-- > 0;)
        if (!m_labelFrames[i].seen) {
            FrameDestroy(m_labelFrames[i].frameId);
            m_labelFrames[i] = m_labelFrames[m_labelFrames.Count() - 1];
            m_labelFrames.SetCount(m_labelFrames.Count() - 1);
        }
}

CWmFloorChanger* CWorldMap::FloorChanger() const {
    // Looked up at each call and null when the map has no changer, as on a continent of one floor;
    // callers must test it.
    const uint32_t child = FrameGetChild(m_frameId, WORLD_MAP_CHILD_FLOOR_CHANGER);
    return child ? static_cast<CWmFloorChanger*>(FrameGetInstance(child)) : nullptr;
}

// The manager's notice only moves the changer's selection, while SetFloor carries a choice the
// other way, to the manager.
void CWorldMap::OnFloorChanged(int32_t, int32_t after) {
    if (CWmFloorChanger* floors = FloorChanger())
        floors->SelectFloor(after);
}

void CWorldMap::SetFloor(int32_t floor) {
    m_manager->SetFloor(floor);
    char line[96];
    std::snprintf(line, sizeof line, "Vl2: the world map shows floor %d", int(floor));
    m_env->Line(line);
}

// ---- focus ----

void CWorldMap::Focus(const WorldMapFocusRecord& record) {
    ASSERTMSG(record.coordMode < 2, "data.coordMode < WORLD_MAP_COORD_COUNT");
    ASSERTMSG(record.zoom < WORLD_MAP_ZOOM_COUNT, "data.zoom < WORLD_MAP_ZOOM_COUNT");
    // Tested again in case the assertion does not stop the program: a larger mode would otherwise
    // be taken for map coordinates below.
    if (record.coordMode >= 2)
        return;
    // Mode 0 gives a continent position, ready for use; mode 1 gives one within a map, which has
    // to be converted first.
    if (record.coordMode == 0) {
        m_manager->FocusContinent(record.position, record.focusMode);
        return;
    }
    // The current map serves unless the record names another. If the position cannot be converted,
    // the view stays where it is.
    uint32_t mapId = m_env->GetCurrentMapId();
    if (record.mapDef)
        mapId = ContentRecordDataId(record.mapDef);
    if (Coord2f at; m_env->MapToContinent(record.position, mapId, &at))
        m_manager->FocusContinent(at, record.focusMode);
}

// ---- every frame ----

void CWorldMap::Update(float seconds) {
    // A NaN would settle in the fade and the pan velocity and never leave them, so a bad step
    // counts as no time at all.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds))
        seconds = 0.0f;
    // The panels' fade: a critically damped spring, snapping within 0.01.
    const float omega = 2.0f / FADE_SMOOTH;
    const float x = omega * seconds;
    // Stands in for e to the power -x, and stays between 0 and 1 however long the step is, so a
    // slow frame cannot throw the fade past its target. From rest, a single step of one second has
    // x = 2.67 and k = 0.096, which leaves 35% of the distance.
    const float k = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    const float change = m_fade - m_fadeTarget;
    const float temp = (m_fadeVelocity + omega * change) * seconds;
    m_fadeVelocity = (m_fadeVelocity - omega * temp) * k;
    const float value = m_fadeTarget + (change + temp) * k;
    if (value != m_fade) {
        m_fade = value;
        if (std::fabs(m_fade - m_fadeTarget) <= 0.01f) {
            m_fade = m_fadeTarget;
            m_fadeVelocity = 0.0f;
        }
    }
    UpdatePanels();
    // The drag's momentum once released.
    if (!(m_flags & FLAG_PANNING)) {
        // The share of speed lost this frame: at 60 frames a second 5 / 60 = 0.083 is raised to
        // 0.1, so 300 pixels a second become 270; at 20 frames it is 0.25. A step of 0.2 s or more
        // stops the glide outright.
        const float d = std::clamp(PAN_DAMPING * seconds, 0.1f, 1.0f);
        m_panVelocity = {m_panVelocity.x * (1.0f - d), m_panVelocity.y * (1.0f - d)};
        if (m_panVelocity.x * m_panVelocity.x + m_panVelocity.y * m_panVelocity.y > PAN_MIN_SPEED_SQ && seconds > 0)
            m_manager->Pan({m_panVelocity.x * seconds, m_panVelocity.y * seconds});
        else
            m_panVelocity = {0, 0};
    }
    // Before the label frames, which are placed by the view this computes.
    m_manager->Advance(seconds);
    UpdateLabelFrames();
    if (CWmFloorChanger* floors = FloorChanger())
        floors->SetPlayerFloor(m_env->GetPlayerFloor());
    if (const uint32_t zoom = FrameGetChild(m_frameId, WORLD_MAP_CHILD_ZOOM_CHANGER))
        static_cast<CWmZoomChanger*>(FrameGetInstance(zoom))->Refresh();
    // The clock for OnDamaged, which sets it back to zero with each announcement.
    m_secondsSinceWarning += seconds;
    FrameInvalidate(m_frameId);
    // Last: the closing's end destroys the frame, and this controller with it.
    m_transition.Advance(seconds);
}

void CWorldMap::OnDamaged(float amount, bool self) {
    // Time must have passed since the last announcement, so a run of hits gives one notice per
    // WARNING_INTERVAL. Hits of no amount and those marked self give none.
    if (m_secondsSinceWarning > WARNING_INTERVAL && amount > 0 && m_defeated == 1 && IsOpen() && !self) {
        // A text announcement over the lower screen, in the small font and
        // without its band, that flies nowhere.
        const TextCoded text = TextEncodeStr(WORLD_MAP_TEXT_UNDER_ATTACK);
        AnnouncementTextShow(AnnouncementTextParam{ANCHOR_POINTS, text.words, WORLD_MAP_NOTICE_FLAGS, ANNOUNCEMENT_TEXT_COLOR},
                             ANCHOR_POINT_SCREEN_LOWER);
        m_secondsSinceWarning = 0.0f;
    }
}

// ---- input ----

Coord2f CWorldMap::ToView(float x, float y) const { return {x, m_size.y - y}; }

void CWorldMap::SetCursor() {
    // To be called after each change of FLAG_PANNING, since the flag alone decides the cursor.
    FrameSetCursor(m_frameId, (m_flags & FLAG_PANNING) ? CURSOR_PAN : CURSOR_ARROW);
}

// Taking hold of the map again stops a glide still running from the last drag.
void CWorldMap::StartPan(Coord2f at) {
    m_flags |= FLAG_PANNING;
    m_panFrom = at;
    m_panVelocity = {0, 0};
    SetCursor();
}

bool CWorldMap::LinkPointOfInterestAt(const FrameMouseRecord& mouse) {
    constexpr uint32_t MOD_CTRL = 2, MOD_SHIFT = 4;
    // The modifiers must be exactly one of the two: with Ctrl and Shift together the press is
    // handled as an ordinary one.
    if (mouse.button != 0 || (mouse.extra != MOD_CTRL && mouse.extra != MOD_SHIFT))
        return false;
    const uint32_t items = FrameGetChild(m_frameId, WORLD_MAP_CHILD_ITEMS);
    for (const LabelFrame& record : m_labelFrames) {
        // The list also holds the frames of map and sector names; the cast below is valid only for
        // this class.
        if (!FrameHasClass(record.frameId, WmPointOfInterestProc))
            continue;
        const Rect2f r = FrameGetRect(record.frameId);  // in the items' frame, which fills the map
        if (!items || mouse.x < r.x0 || mouse.x > r.x1 || mouse.y < r.y0 || mouse.y > r.y1)
            continue;
        const uint32_t poiId = static_cast<CWmPointOfInterest*>(FrameGetInstance(record.frameId))->GetItem().poiId;
        // The first frame under the pointer settles it. If the link is refused, false goes back
        // and the press is treated as an ordinary one.
        return WmPointOfInterestLink(poiId, mouse.button, mouse.extra);
    }
    return false;
}

void CWorldMap::OnMouseDown(const FrameMouseRecord& mouse) {
    if (m_transition.IsActive())
        return;
    // Before the drawing below, as Shift serves both: a Shift click on a point of interest links
    // it and starts no stroke.
    if (LinkPointOfInterestAt(mouse))
        return;
    const Coord2f at{mouse.x, mouse.y};
    // The press is only noted. Panning waits until OnMouseMove sees enough travel, so a click
    // without movement stays a click.
    if (mouse.button == 0) {
        if (!(m_flags & FLAG_PRIMARY))
            m_flags |= FLAG_PRIMARY;
        // Bit n of buttonState is button n, so 0x4 is button 2: no stroke begins while that button
        // is panning.
        if ((m_flags & FLAG_DRAW) && !(mouse.buttonState & 0x4))
            m_env->CanvasBegin(m_manager->ScreenToContinent(ToView(at.x, at.y)), m_manager->GetFloor());
    } else if (mouse.button == 2) {
        StartPan(at);
    }
    // The point from which OnMouseMove measures the drag, and where OnKeyCode starts a stroke if
    // the draw key comes down later.
    m_lastPointer = at;
}

void CWorldMap::OnMouseMove(const FrameMouseRecord& mouse) {
    if (m_transition.IsActive())
        return;
    const Coord2f at{mouse.x, mouse.y};
    if (m_flags & FLAG_PANNING) {
        // The map follows the pointer (view pixels grow downward).
        const Coord2f delta{at.x - m_panFrom.x, -(at.y - m_panFrom.y)};
        m_manager->Pan(delta);
        // A running average in pixels a second that counts each move as a thirtieth of a second:
        // steady moves of 10 pixels give 150, 225, 262.5 and so on towards 300. Update glides on
        // with it after the release.
        m_panVelocity = {m_panVelocity.x * 0.5f + delta.x * 30.0f * 0.5f, m_panVelocity.y * 0.5f + delta.y * 30.0f * 0.5f};
        m_panFrom = at;
        m_lastPointer = at;
        return;
    }
    // A held button whose press the map did not take, for instance during the opening, has no
    // FLAG_PRIMARY and drags nothing.
    if (!(mouse.buttonState & 0x1) || !(m_flags & FLAG_PRIMARY))
        return;
    if (m_flags & FLAG_DRAW) {
        m_env->CanvasMove(m_manager->ScreenToContinent(ToView(at.x, at.y)));
        m_lastPointer = at;
        return;
    }
    const float dx = at.x - m_lastPointer.x, dy = at.y - m_lastPointer.y;
    // Below the threshold m_lastPointer is left alone, so the distance is counted from the press
    // and a slow drag gets there too.
    if (dx * dx + dy * dy > DRAG_THRESHOLD_SQ) {
        // The pan starts from the press, and the move is then handled again to bring in the travel
        // so far. The second call takes the panning branch, so it goes no deeper.
        StartPan(m_lastPointer);
        OnMouseMove(mouse);
    }
}

void CWorldMap::OnMouseUp(const FrameMouseRecord& mouse) {
    if (m_transition.IsActive())
        return;
    const Coord2f at{mouse.x, mouse.y};
    if (mouse.button == 0) {
        // Read before the flag is cleared at the end, to tell a click from the end of a drag.
        const bool wasPanning = (m_flags & FLAG_PANNING) != 0;
        if (m_flags & FLAG_PRIMARY) {
            m_flags &= ~FLAG_PRIMARY;
            if ((m_flags & FLAG_DRAW) && !(mouse.buttonState & 0x4))
                m_env->CanvasEnd(m_manager->ScreenToContinent(ToView(at.x, at.y)), m_manager->GetFloor());
        }
        const Coord2f continent = m_manager->ScreenToContinent(ToView(at.x, at.y));
        if (m_flags & FLAG_COMMAND) {
            char16_t text[64];
            char ascii[64];
            // The point goes into the command in whole units: 1234.6, 987.2 gives "/.t 1235, 987".
            // At most 28 characters can result, so the copy below always includes the terminating
            // zero.
            const int n = std::snprintf(ascii, sizeof ascii, "/.t %i, %i", int(std::lround(continent.x)),
                                        int(std::lround(continent.y)));
            for (int i = 0; i <= n && i < 63; ++i)
                text[i] = char16_t(ascii[i]);
            text[63] = 0;
            m_env->ChatCommand(text);
        }
        // Only for a click, so letting go after a drag with Alt held places nothing. With group
        // waypoints the popup asks which one, and its answer comes back as FRAME_MSG_NOTIFY.
        if (!wasPanning && m_env->IsKeyDown(KEY_ALT)) {
            if (m_env->HasGroupWaypoints()) {
                OpenMarkerPopup(ToView(at.x, at.y));
            } else {
                m_env->SetWaypoint(continent, 0);
                char line[120];
                std::snprintf(line, sizeof line, "Vl2: the world map sets the waypoint at %.0f, %.0f",
                              double(continent.x), double(continent.y));
                m_env->Line(line);
            }
        }
    }
    // 0x5 is buttons 0 and 2, the two that can pan: letting one go while the other is still down
    // keeps the pan running.
    if (!(mouse.buttonState & 0x5) && (m_flags & FLAG_PANNING)) {
        m_flags &= ~FLAG_PANNING;
        SetCursor();
    }
}

void CWorldMap::OnMouseWheel(const FrameMouseRecord& mouse) {
    // For the wheel this field carries the signed turn, so it has to be read as signed.
    const int32_t delta = int32_t(mouse.button);
    // Ahead of the transition test, so floors can be stepped while the map is still opening. It
    // returns even without a changer, so a Shift turn never zooms; each message moves one floor,
    // whatever its size.
    if (m_env->IsKeyDown(KEY_SHIFT)) {
        // Floors step only where the changer shows them.
        CWmFloorChanger* floors = FloorChanger();
        if (floors && m_manager->StepFloor(delta >= 0 ? 1 : -1)) {
            char line[96];
            std::snprintf(line, sizeof line, "Vl2: the world map steps to floor %d", int(m_manager->GetShownFloor()));
            m_env->Line(line);
        }
        return;
    }
    if (m_transition.IsActive())
        return;
    // A wheel notch is 120: one forward passes -1 step and two back pass +2, with the pointer's
    // view position alongside.
    m_manager->ZoomSteps(float(delta) / -120.0f, ToView(mouse.x, mouse.y), 0.375f);
    char line[120];
    std::snprintf(line, sizeof line, "Vl2: the world map zooms to level %.2f", double(m_manager->GetTargetLevel()));
    m_env->Line(line);
}

void CWorldMap::OpenMarkerPopup(Coord2f viewPixel) {
    // The popup has one fixed child code, so the old one goes before another is made.
    if (const uint32_t old = FrameGetChild(m_frameId, WM_MARKER_POPUP_CODE))
        FrameDestroy(old);
    // Content without any of the group waypoints' markers opens no empty popup.
    bool any = false;
    for (const uint32_t config : WM_MARKER_POPUP_CONFIGS)
        any = any || m_env->GetMarkerDefOfConfig(config);
    if (!any) {
        m_env->Line("Vl2: the world map has no group waypoints to offer");
        return;
    }
    // Worked out now and handed to the page, so the choice keeps the clicked spot even if the view
    // moves while the popup is open.
    Coord2f continent = m_manager->ScreenToContinent(viewPixel);
    const uint32_t dialog = CtlDialogCreate(m_frameId, MARKER_POPUP_DIALOG_STYLES, WM_MARKER_POPUP_CODE,
                                            MARKER_POPUP_PAGE_STYLES, WmMarkerPopupProc, &continent);
    if (!dialog)
        return;
    CtlDialogSetBackgroundBase(dialog, MARKER_POPUP_BACKGROUND);
    CtlDialogSetBackgroundMask(dialog, MARKER_POPUP_MASK);
    CtlDialogSetBackgroundMask2(dialog, MARKER_POPUP_MASK);
    CtlDialogSetBorder(dialog, MARKER_POPUP_BORDER);
    CtlDialogSetContentMargins(dialog, {MARKER_POPUP_MARGIN, MARKER_POPUP_MARGIN, MARKER_POPUP_MARGIN,
                                        MARKER_POPUP_MARGIN});
    // Its top-left corner at the point (frame y grows upward), kept inside
    // the map: a click's point may lie anywhere, even off the frame.
    const Coord2f size = FrameGetNativeSize(dialog);
    // ToView undoes itself, as H - (H - y) is y, so the view pixel turns back into a frame
    // position.
    const Coord2f at = ToView(viewPixel.x, viewPixel.y);
    // On a map 1920 wide a dialog 200 wide clicked at 1850 is moved to 1720. The inner max keeps
    // the upper bound from falling below 0, which std::clamp does not allow, when the dialog is
    // larger than the map. A NaN would pass through the clamp, so it is tested first.
    const float x = std::isfinite(at.x) ? std::clamp(at.x, 0.0f, std::max(0.0f, m_size.x - size.x)) : 0.0f;
    const float y = std::isfinite(at.y) ? std::clamp(at.y - size.y, 0.0f, std::max(0.0f, m_size.y - size.y)) : 0.0f;
    FrameSetPosSize(dialog, {x, y}, size);
    char line[120];
    std::snprintf(line, sizeof line, "Vl2: the world map offers the group's waypoints at %.0f, %.0f",
                  double(continent.x), double(continent.y));
    m_env->Line(line);
}

void CWorldMap::OnKeyCode(uint32_t code, bool down) {
    switch (code) {
    case KEY_DRAW:
        // A held key may repeat its down message; without this test each repeat would begin the
        // stroke anew.
        if (down == ((m_flags & FLAG_DRAW) != 0))
            break;
        if (down) {
            m_flags |= FLAG_DRAW;
            // Pressed in the middle of a drag, the key turns the pan into a stroke that begins at
            // the last pointer position.
            if (m_flags & FLAG_PRIMARY) {
                m_env->CanvasBegin(m_manager->ScreenToContinent(ToView(m_lastPointer.x, m_lastPointer.y)),
                                   m_manager->GetFloor());
                m_flags &= ~FLAG_PANNING;
            }
        } else {
            m_flags &= ~FLAG_DRAW;
            // Letting the key go first discards the stroke and goes back to panning. Starting from
            // the last pointer position keeps the map from jumping by the stroke's length.
            if (m_flags & FLAG_PRIMARY) {
                m_env->CanvasCancel();
                m_flags |= FLAG_PANNING;
                m_panFrom = m_lastPointer;
            }
        }
        SetCursor();
        break;
    case KEY_ESCAPE:
        if (down && IsOpen())
            Close();
        break;
    // Read by OnMouseUp when button 0 is released.
    case KEY_COMMAND: m_flags = down ? m_flags | FLAG_COMMAND : m_flags & ~FLAG_COMMAND; break;
    default: break;
    }
}

void CWorldMap::OnPadButton(uint32_t button) {
    // The middle of the view, given as fractions of it, so the pad zooms about what is at the
    // centre.
    const Coord2f centre = m_manager->ViewToFloor({0.5f, 0.5f});
    switch (button) {
    case 2: m_manager->FocusPlayer(2); break;
    case 3:
        if (FrameIsShown(m_frameId))
            SetOpen(false);
        break;
    case 8:
        // Levels run from 0, the most detail, to 3, and each end stops its own button. The target
        // is tested rather than the shown level, so quick presses during a running zoom count from
        // where it is heading.
        if (m_manager->GetTargetLevel() < 3.0f && m_defeated != 1)
            m_manager->ZoomOut(centre);
        break;
    case 9:
        if (m_manager->GetTargetLevel() > 0.0f && m_defeated != 1)
            m_manager->ZoomIn(centre);
        break;
    case 134:
        if (IsOpen())
            Close();
        break;
    default: break;
    }
}

// ---- messages ----

void CWorldMap::OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case WORLD_MAP_MSG_GET_MANAGER:
        ASSERTMSG(out, "param");
        // The pointer is lent and is valid only as long as the map.
        if (out)
            *static_cast<CWmRenderManager**>(out) = m_manager;
        break;
    case WORLD_MAP_MSG_SET_OPEN:
        ASSERTMSG(in, "data != NULL");
        if (in)
            SetOpen(*static_cast<const uint32_t*>(in) != 0);
        break;
    case WORLD_MAP_MSG_IS_OPEN:
        ASSERTMSG(out, "isShown != NULL");
        if (out)
            *static_cast<uint32_t*>(out) = IsOpen();
        break;
    case WORLD_MAP_MSG_ZOOM_IN_AT:
        // The point is in floor coordinates, like the centre OnPadButton passes to ZoomIn, and the
        // same limits hold.
        if (in && m_defeated != 1 && m_manager->GetTargetLevel() > 0.0f)
            m_manager->ZoomIn(*static_cast<const Coord2f*>(in));
        break;
    case WORLD_MAP_MSG_FOCUS:
        if (in)
            Focus(*static_cast<const WorldMapFocusRecord*>(in));
        break;
    default: break;
    }
}

void CWorldMap::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    switch (msgId) {
    case FRAME_MSG_CLOSE:
        if (IsOpen())
            Close();
        break;
    case FRAME_MSG_CONTENT:
        CtlArtBeginContent(m_frameId);
        m_drawnQuads = m_manager->Draw(m_frameId, static_cast<const FrameContentRecord*>(in)->rect,
                                       m_transition.GetScale());
        break;
    // Update may finish the closing and destroy this controller, so no member may be used after
    // the call.
    case FRAME_MSG_UPDATE:
        if (in)
            Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        break;
    case FRAME_MSG_PAD_BUTTON_DOWN:
        if (in)
            OnPadButton(*static_cast<const uint32_t*>(in));
        break;
    case FRAME_MSG_POINTER_VALUE:
        // Scaled like the wheel, but from a fractional value, so parts of a step pass through.
        if (in && !m_transition.IsActive()) {
            const auto* zoom = static_cast<const FramePointerValueRecord*>(in);
            m_manager->ZoomSteps(zoom->value / -120.0f, ToView(zoom->x, zoom->y), 0.375f);
        }
        break;
    case FRAME_MSG_KEYCODE_DOWN:
    case FRAME_MSG_KEYCODE_UP:
        if (in)
            OnKeyCode(static_cast<const FrameKeyRecord*>(in)->code, msgId == FRAME_MSG_KEYCODE_DOWN);
        break;
    case FRAME_MSG_NOTIFY: {
        const auto* notify = static_cast<const FrameNotifyRecord*>(in);
        // The child code and the notice are both checked, as other children's notices arrive here
        // too. The choice is used within the message and not kept.
        if (notify && notify->childCode == WM_MARKER_POPUP_CODE && notify->notifyId == WM_MARKER_POPUP_NOTIFY_CHOSEN &&
            notify->data) {
            const auto* choice = static_cast<const WmMarkerChoice*>(notify->data);
            m_env->SetWaypoint(choice->at, choice->type);
            char line[120];
            std::snprintf(line, sizeof line, "Vl2: the world map sets the group's waypoint %u at %.0f, %.0f",
                          unsigned(choice->type), double(choice->at.x), double(choice->at.y));
            m_env->Line(line);
        }
        break;
    }
    case FRAME_MSG_MOUSE_DOWN: OnMouseDown(*static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_MOVE: OnMouseMove(*static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_UP: OnMouseUp(*static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_WHEEL: OnMouseWheel(*static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_OVER:
        // Without the mouse focus the map may never see the button's release, so a stroke under
        // way is given up.
        if (!FrameHasMouseFocus(m_frameId)) {
            FrameSetCursor(m_frameId, CURSOR_ARROW);
            m_env->CanvasCancel();
        }
        break;
    default: break;
    }
}

void WorldMapProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CWorldMap>::Proc(hdr, in, out); }

CWmRenderManager* WorldMapGetManager(uint32_t frameId) {
    CWmRenderManager* manager = nullptr;
    // The class is checked because the message number has its meaning only for a world map; any
    // other frame, or a stale id, gives null.
    if (FrameIsValid(frameId) && FrameHasClass(frameId, WorldMapProc))
        FrameSendMsg(frameId, WORLD_MAP_MSG_GET_MANAGER, nullptr, &manager);
    return manager;
}

void WorldMapSetOpen(uint32_t frameId, bool open) {
    // Widened because the handler reads a whole uint32_t through the pointer; a bool's address
    // would be too small. The local is enough, as the message is handled before FrameSendMsg
    // returns.
    uint32_t value = open;
    FrameSendMsg(frameId, WORLD_MAP_MSG_SET_OPEN, &value, nullptr);
}

}  // namespace Ui::WorldMap
