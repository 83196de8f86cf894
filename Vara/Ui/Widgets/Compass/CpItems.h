#pragma once
// The compass's item frames: one small frame per world-map item the compass
// gives one (the render manager makes it over the item, switches it on as
// the item comes into view and off as it leaves, and destroys it with the
// item). They add what the manager does not draw or do: the local player's
// view cone, a ping's fading mark, the marker icons (a far marker of the
// distant kind shows none) and the resurrection shrines' double-click
// travel with its refusals.
//
//   CCpItemFactory factory;
//   manager->SetItemFactory(&factory, mapFrame);
//
// The world map takes the same frames through its own manager. Client
// context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Text/TextFormat.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Ui/Services/WorldMapManagers/WmRenderManager.h"
#include "Vara/Ui/Widgets/Compass/CpMarkerTip.h"
#include "Vara/WorldMapModel/WmmMarker.h"

class WmmMarker;
class WmmPing;
class WmmResShrine;
class WmmTrackedPlayer;
class WmmWvwObjective;

namespace Ui::Compass {

// The marker type whose markers far from the controlled character are not
// drawn, and how far (squared, in world units).
constexpr uint32_t CP_MARKER_TYPE_DISTANT = 24;
constexpr float CP_MARKER_FAR_SQ = 1e8f;
constexpr float CP_MARKER_ICON_SIZE = 32;
constexpr uint32_t CP_PING_ART = 197422;
constexpr float CP_PING_ART_SIZE = 64;
constexpr uint32_t CP_VIEW_CONE_ART = 16975657;
constexpr float CP_VIEW_CONE_SIZE = 256;
// Chat lines of the shrine's refusals (channel 24, kind 8).
constexpr uint32_t CP_TEXT_TRAVEL_REFUSED = 46395, CP_TEXT_TRAVEL_COINS = 46549;
constexpr uint32_t CP_CHAT_CHANNEL = 24, CP_CHAT_KIND = 8;

// Whether a marker of the type that far (world units) from the controlled
// character is left undrawn.
bool CpMarkerIsTooFar(uint32_t markerType, float dx, float dy);
// A ping's mark's alpha at its fade (0 to 1; truncated).
uint32_t CpPingAlpha(float fade);

// What the item frames read of the game and ask of it.
class ICpItemEnv {
public:
    // The controlled character's world position (x, y); false without one.
    virtual bool GetControlledPosition(Coord2f* at) {
        (void)at;
        return false;
    }
    // The controlled character's agent (0: none).
    virtual uint32_t GetControlledAgentId() { return 0; }
    // The camera's heading (atan2 of its forward vector, y then x).
    virtual float GetCameraHeading() { return 1.5707964f; }
    virtual void PostChatLine(uint32_t channel, uint32_t kind, uint32_t textId) { (void)channel, (void)kind, (void)textId; }
    // Travel to the point of interest; false when it cannot be asked.
    virtual bool TravelTo(const void* poiDef) {
        (void)poiDef;
        return false;
    }
    // The name of the player whose character the agent is (null: not a
    // player's character, or not known).
    virtual const char16_t* GetPlayerName(uint32_t agentId) {
        (void)agentId;
        return nullptr;
    }
    // The definition of the point of interest of that data id (null: none
    // known); by default the point-of-interest context's.
    virtual const void* FindPoiDef(uint32_t poiId);
    // The agent of the commander of the squad the player is in (0: none).
    virtual uint32_t GetSquadCommander() { return 0; }
    // Hears the squad's joins and leaves from now on (on) or no longer.
    virtual void WatchSquad(PortalClient::ISquadNotify* listener, bool on) { (void)listener, (void)on; }
    // The pointer lit the tags of the player's own commander (on), or they
    // went dark again: how many.
    virtual void CommanderTagsLit(uint32_t commander, unsigned tags, bool on) { (void)commander, (void)tags, (void)on; }
    // The name of the gadget of that agent (empty: none known); by default
    // the gadget context's.
    virtual TextCoded GetGadgetName(uint32_t agentId);
    // A tracked member's icon came (art) or went (0) from the compass.
    virtual void MemberDrawn(const char16_t* name, uint32_t art) { (void)name, (void)art; }
    // A marker that stands for a task region: the task's progress as the
    // controlled player has it (a percentage, 0 when none); false for any
    // other marker.
    virtual bool GetTaskRegionProgress(const void* marker, int32_t* progress) {
        (void)marker, (void)progress;
        return false;
    }
    // The name of the sector the objective's placement on that WvW map
    // lies in (empty: none); by default the sector context's.
    virtual TextCoded GetWvwSectorName(const void* objectiveDef, uint32_t wvwMap);
    // The objective's chat link with its map: into the chat's input line,
    // or sent to the chat's active target (send); by default the chat's.
    virtual void LinkWvwObjective(const void* objectiveDef, uint32_t wvwMap, bool send);
    // The player may not look into WvW objectives now; no context knows
    // such a state yet: never by default.
    virtual bool IsWvwRestricted() { return false; }
    // The current map is the WvW hub; by default the mission context's.
    virtual bool IsOnWvwHub();
    // The PvP match is shown to the player as its observer; by default the
    // PvP game context's.
    virtual bool IsObservingMatch();
    // The camera record the player watches from (null: none); by default
    // the PvP game context's.
    virtual const void* GetObservedCamera();
    // Asks to watch from the camera; false when nothing went out.
    virtual bool ObserveCamera(const void* cameraDef);
    // The controlled player takes back its waypoint of the type (0 to 3);
    // false without a controlled player. By default the character
    // context's.
    virtual bool ClearWaypoint(uint32_t type);
    // The markers of the objective group's two lists (the marker handles
    // the world-map model knows them by); no context keeps such groups
    // yet: none by default.
    virtual void GetObjectiveGroupMarkers(uint32_t group, TArray<const void*>* first, TArray<const void*>* second) {
        (void)group, (void)first, (void)second;
    }
    // Opens the tooltip of the marker (null: closes it) as the frame's
    // child; by default the compass's marker tooltip.
    virtual void ShowMarkerTip(CCpMarkerTip* tip, uint32_t frameId, const WmmModel* item) { tip->Hover(frameId, item); }
    // The current map's definition has flag bit 0 (markers of the second
    // show bit get no frame there); by default the mission context's.
    virtual bool CurrentMapHasFlag0();

protected:
    ~ICpItemEnv() = default;
};
// The env item frames use (null: defaults).
void CpItemsSetEnv(ICpItemEnv* env);

// A double-click on a shrine of the point: refused with chat text 46395
// while the controlled character (or, on a map that shares the refusal,
// any player) may not travel, with 46549 when the coins fall short of the
// travel cost, silently without a controlled player or point; else travel
// is asked. The text posted (0: none); true when travel was asked.
bool CpShrineTravel(const void* poiDef, uint32_t* posted);

void CpMarkerProc(const FrameMsgHeader* hdr, void* in, void* out);
// The item frame of a marker on the agent among the children of the map
// frame the items stand on (0: none).
uint32_t CpFindAgentMarker(uint32_t mapFrameId, uint32_t agentId);
void CpPingProc(const FrameMsgHeader* hdr, void* in, void* out);
void CpPlayerProc(const FrameMsgHeader* hdr, void* in, void* out);
void CpAgentProc(const FrameMsgHeader* hdr, void* in, void* out);
void CpResShrineProc(const FrameMsgHeader* hdr, void* in, void* out);
void CpResourceNodeProc(const FrameMsgHeader* hdr, void* in, void* out);
void CpPartyMemberProc(const FrameMsgHeader* hdr, void* in, void* out);
void CpWvwObjectiveProc(const FrameMsgHeader* hdr, void* in, void* out);
void CpCameraProc(const FrameMsgHeader* hdr, void* in, void* out);

// The compass's choice: the local player, other players' characters, the
// points of interest (the world map's item, its tooltip and chat links),
// markers, pings, shrines, resource nodes, the tracked party and guild
// members, the WvW objectives and the cameras of an observed match get a
// frame; markers, pings and members draw their own icons. A marker shown
// by its first show bit alone gets none, nor, on a map of flag bit 0, one
// of its second show bit. An item whose create parameter does not name a
// model of its kind stays inert (logged once).
//
// What the compass shows at all: of the names only points of interest of
// the current map or of an instance map; no marker its definition keeps
// off the compass; no trail; shrines of the current map only.
class CCpItemFactory final : public WorldMapManagers::IWmItemFactory {
public:
    WorldMapManagers::WmItemFrameInfo GetItemFrame(const WmmModel* model) override;
    bool DrawsOwnIcon(const WmmModel* model) override;
    bool IsItemShown(const WmmModel* model) override;
    // Points of interest: the world map's item of the label's point.
    uint32_t CreateItemFrame(uint32_t parentFrame, uint32_t childCode, const WorldMapManagers::WmItemFrameInfo& info,
                             WorldMapManagers::WmItemCreateParam* param) override;
};
// What every item keeps: its model item, its manager and whether it is on.
class CCpItem : public CtlInstanceBase {
public:
    bool IsActive() const { return m_active; }
    const WmmModel* GetModel() const { return m_model; }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    // Redraws every frame while on, begins the content and lets the item
    // draw into it, and lets its art go when the frame is destroyed.
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    // Draws the item's art into the begun content (`in`: the content record).
    virtual void DrawContent(void* in) { (void)in; }
    // Reads the create parameter: false (the item stays inert) without a
    // model of the type.
    bool Take(void* createParam, int32_t type);
    // Switched on or off by the manager: the frame redraws every frame
    // while on and takes the mouse input of the mask.
    void SetActive(bool on, uint32_t mouseMask);
    virtual uint32_t ActiveMouseMask() const { return 0; }

    WmmModel* m_model = nullptr;
    WorldMapManagers::CWmRenderManager* m_renderManager = nullptr;
    bool m_active = false;
};

// A squad commander's tag of another player takes the pointer: the left
// button's release opens the commander menu (join the commander's squad)
// as the marker's child, beside the pointer.
constexpr uint32_t CP_MARKER_CHILD_COMMANDER_MENU = 5;
constexpr uint32_t CP_MARKER_MOUSE_INTERACTIVE = 0x11F;
// The player's own waypoint markers (client marker types 8 to 11 for the
// waypoint types 0 to 3) take the left press: it takes the waypoint back.
constexpr uint32_t CP_MARKER_KIND_WAYPOINT_FIRST = 8, CP_MARKER_KIND_WAYPOINT_TERM = 12;
constexpr uint32_t CP_MARKER_MOUSE_CLICK = 0x1F;
// A marker of an objective group takes the pointer: over it, every marker
// of the group's two lists shows highlighted, and the marker opens its
// tooltip itself (the compass hears no pointer over it).
constexpr uint32_t CP_MARKER_MOUSE_HOVER = 0x100;
// The attention animations of the marker's three emphases, as its
// children at its centre: A and B glow until stopped, C for a minute.
constexpr uint32_t CP_MARKER_CHILD_EMPHASIS_A = 0, CP_MARKER_CHILD_EMPHASIS_B = 1, CP_MARKER_CHILD_EMPHASIS_C = 2;
constexpr uint32_t CP_MARKER_STYLE_EMPHASIS_A = 0x50010, CP_MARKER_STYLE_EMPHASIS_B = 0x51210,
                   CP_MARKER_STYLE_EMPHASIS_C = 0x8410;
constexpr float CP_MARKER_MENU_OFFSET = 20;
// A commander's tag follows the player's squad: the tag of a commander
// whose squad the player is not in carries this state bit in the world
// map's model, the tag of the player's own commander does not, and every
// join or leave of the squad sets it again. The pointer over the player's
// own commander's tag highlights every tag of that commander until it
// leaves.
constexpr uint32_t CP_MARKER_STATE_OTHER_SQUAD = 0x1;

class CCpMarker final : public CCpItem, public PortalClient::ISquadNotify, private IWorldMapMarkerNotify {
public:
    static constexpr FrameProc FRAME_PROC = CpMarkerProc;
    void OnCreate(void* createParam) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;
    void OnDestroy() override;
    // A left press on the marker: the player's waypoint taken back (true),
    // or nothing for any other marker.
    bool Click();
    // The markers lit as the pointer rests on a marker of a group.
    unsigned GetGroupLit() const { return m_groupLit; }
    // The icon drawn now (false: none).
    bool IsIconShown() const;
    // The commander whose tag this is, when it is not the controlled
    // character's (0: not a tag the menu opens on).
    uint32_t GetOtherCommander() const;
    // The commander whose tag this is (0: not a commander's tag).
    uint32_t GetCommander() const;

    // ISquadNotify: the player's squad gained or lost someone.
    void OnClientJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { FollowSquad(); }
    void OnClientLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { FollowSquad(); }
    void OnUserJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { FollowSquad(); }
    void OnUserLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { FollowSquad(); }

protected:
    void DrawContent(void* in) override;
    uint32_t ActiveMouseMask() const override;

private:
    // Sets the tag's other-squad bit from the player's commander now.
    void FollowSquad();
    // The pointer entered (on) or left the tag.
    void Hover(bool on);
    // ... or a marker of an objective group: the group lights or goes dark.
    void GroupHover(bool on);
    // The marker's emphasis (its state bit) came or went.
    void Emphasis(uint32_t bit, bool on);
    void PlaceEmphases();
    void OnMarkerStateChanged(WmmMarker* marker, uint32_t bit) override;
    uint32_t WaypointType() const;
    CCpMarkerTip m_tip;
    unsigned m_groupLit = 0;
    bool m_listening = false;
    // The env the tag registered with: it unregisters there even after the
    // env has been swapped or cleared.
    ICpItemEnv* m_watchEnv = nullptr;
    bool m_lit = false;
};

class CCpPing final : public CCpItem {
public:
    static constexpr FrameProc FRAME_PROC = CpPingProc;
    void OnCreate(void* createParam) override;
    uint32_t GetAlpha() const;

protected:
    void DrawContent(void* in) override;
};

class CCpPlayer final : public CCpItem {
public:
    static constexpr FrameProc FRAME_PROC = CpPlayerProc;
    void OnCreate(void* createParam) override;
    // The view cone is drawn now (not while the view turns).
    bool IsConeShown() const;

protected:
    void DrawContent(void* in) override;
};

// Another player's character: the pointer over it shows the player's name
// as a tooltip (the item's child) until it leaves; it draws nothing.
constexpr uint32_t CP_AGENT_CHILD_TOOLTIP = 3;
constexpr uint32_t CP_AGENT_MOUSE_MASK = 0x100;

class CCpAgent final : public CCpItem {
public:
    static constexpr FrameProc FRAME_PROC = CpAgentProc;
    void OnCreate(void* createParam) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    uint32_t ActiveMouseMask() const override { return CP_AGENT_MOUSE_MASK; }
};

// A left press on a shrine that is not a double-click asks, 0.2 s later
// when the button is up by then, for the waypoint travel confirmation of
// the shrine's point (unless it shows already); a double-click asks for
// the travel at once instead.
constexpr uint32_t CP_SHRINE_TIMER_CLICK = 0;
constexpr float CP_SHRINE_CLICK_SECONDS = 0.2f;
constexpr uint32_t CP_SHRINE_WAYPOINT_SLOT = 107, CP_SHRINE_WAYPOINT_DIALOG = 87;

class CCpResShrine final : public CCpItem {
public:
    static constexpr FrameProc FRAME_PROC = CpResShrineProc;
    static constexpr uint32_t MOUSE_MASK = 0x1;
    void OnCreate(void* createParam) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    // A double-click: CpShrineTravel to the shrine's point; the travel
    // confirmation goes when travel was asked.
    bool DoubleClick(uint32_t* posted);
    // The single click's delay ran out: the travel confirmation of the
    // shrine's point (false: not asked).
    bool OpenWaypoint();
    // The shrine's point of interest's definition (null: unknown).
    const void* GetPoiDef() const;

protected:
    uint32_t ActiveMouseMask() const override { return MOUSE_MASK; }

private:
    bool m_held = false;
};

// A resource node takes the pointer only while it can be gathered (it
// follows the node as that changes); the pointer over it shows the node's
// gadget's name as a tooltip (the item's child) until it leaves. The map
// draws its icon.
constexpr uint32_t CP_NODE_CHILD_TOOLTIP = 3;
constexpr uint32_t CP_NODE_MOUSE_MASK = 0x100;

class CCpResourceNode final : public CCpItem {
public:
    static constexpr FrameProc FRAME_PROC = CpResourceNodeProc;
    void OnCreate(void* createParam) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    uint32_t ActiveMouseMask() const override;
};

// A party or guild member the world map tracks, where the model places it
// (its character on this map, else the centre of the map it plays on). It
// draws the squad commander's, the squad member's or the party member's
// icon while the model shows it, and redraws as the player's squad
// changes. It takes no pointer: the compass opens its tooltip (the
// member's name and, for a member on this map, a second line) like the
// markers' (CpMarkerTip), so a marker or shrine at the same place keeps
// its own.
constexpr uint32_t CP_MEMBER_ART_SQUAD_FIRST = 17474502, CP_MEMBER_ART_SQUAD = 17474501,
                   CP_MEMBER_ART_PARTY = 16907641;
constexpr float CP_MEMBER_ICON_SIZE = 32;
constexpr uint32_t CP_MEMBER_TEXT_HERE = 640140;
constexpr int32_t CP_MEMBER_NAME_FONT = 22, CP_MEMBER_HERE_FONT = 14;
constexpr float CP_MEMBER_TIP_GAP = 4;

// The icon of a member with those tracked-player flags.
uint32_t CpMemberArt(uint32_t playerFlags);
// The member's tooltip as the parent's child (0: none, the member gone or
// its name not a literal that can be shown).
uint32_t CpMemberTooltipCreate(uint32_t parentId, uint32_t childCode, const WmmTrackedPlayer* member);

class CCpPartyMember final : public CCpItem, public PortalClient::ISquadNotify {
public:
    static constexpr FrameProc FRAME_PROC = CpPartyMemberProc;
    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    // The icon drawn now (0: none).
    uint32_t GetDrawnArt() const;
    unsigned GetSquadRedraws() const { return m_squadRedraws; }

    void OnClientJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { SquadChanged(); }
    void OnClientLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { SquadChanged(); }
    void OnUserJoined(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { SquadChanged(); }
    void OnUserLeft(PortalClient::CChannel*, PortalClient::CUser*, uint32_t) override { SquadChanged(); }

protected:
    void DrawContent(void* in) override;

private:
    void SquadChanged();
    ICpItemEnv* m_watchEnv = nullptr;
    unsigned m_squadRedraws = 0;
    uint32_t m_toldArt = 0;
};

// A WvW objective (the map draws its icon). The pointer over it shows the
// name of the sector it stands in as a tooltip (the item's child) until it
// leaves. A left click (pressed and released on it) with Ctrl puts the
// objective's chat link into the chat's input line, with Shift sends it;
// a plain one asks the dialog manager for the objective's information
// (slot 109, the objective and its WvW map), unless the player may not or
// stands on the WvW hub. Every click hides the world map.
constexpr uint32_t CP_WVW_CHILD_TOOLTIP = 3;
constexpr uint32_t CP_WVW_MOUSE_MASK = 0x101;
constexpr uint32_t CP_WVW_CLICK_LINK = 2, CP_WVW_CLICK_SEND = 4;
constexpr uint32_t CP_WVW_INFO_SLOT = 109;
constexpr uint32_t CP_MSG_WORLD_MAP = 0x1000001B;

class CCpWvwObjective final : public CCpItem {
public:
    static constexpr FrameProc FRAME_PROC = CpWvwObjectiveProc;
    void OnCreate(void* createParam) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    // A left click of that kind (the modifiers of the release): true when
    // the information was asked for and opened.
    bool Click(uint32_t kind);

protected:
    uint32_t ActiveMouseMask() const override { return CP_WVW_MOUSE_MASK; }

private:
    void Hover(bool on);
    bool m_pressed = false;
};

// A camera of the observed PvP match (the map draws its icon).
// While the player observes the match it takes the pointer: over it, the
// camera shows highlighted; a left press asks to watch from it and hides
// the world map. The camera watched from draws the view cone (not while
// the view turns).
constexpr uint32_t CP_CAMERA_MOUSE_MASK = 0x101;

class CCpCamera final : public CCpItem {
public:
    static constexpr FrameProc FRAME_PROC = CpCameraProc;
    void OnCreate(void* createParam) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    bool IsObserved() const;
    bool IsConeShown() const;
    // Asks to watch from the camera: false when nothing went out.
    bool Click();

protected:
    void DrawContent(void* in) override;
    uint32_t ActiveMouseMask() const override;
};

}  // namespace Ui::Compass
