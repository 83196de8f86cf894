#pragma once
// A gameplay part: a piece of the gameplay scene with frames, timers and
// state of its own (announcements, mouse, ground targeting, PvP panels...).
// The scene owns its parts, initialises each once with the scene frame and
// the ranges of child codes, depths and timer ids it may use, and then calls
// it only through the hooks below, in a fixed order. A hook that returns
// true has consumed the event and the scene routes it no further.
//
// A part creates its frames as children of the scene frame, numbers them
// from 0 (raw codes and raw layers) and maps them into its ranges with
// ChildCode and Layer; it destroys them itself. Client context thread only.

#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/Frame.h"

// The ranges a part is handed; a term is one past the last value. A part
// that needs none of a kind gets first == term == 0.
struct GpPartRanges {
    uint32_t childFirst = 0, childTerm = 0;
    uint32_t layerFirst = 0, layerTerm = 0;
    uint32_t timerFirst = 0, timerTerm = 0;
};

// What a part needs of each range; checked at initialisation.
struct GpPartNeeds {
    uint32_t children = 0;
    uint32_t layers = 0;
    uint32_t timers = 0;
};

// What the scene tells its parts about the game. The payload of each kind
// is named beside it; pointers live for the call only.
enum GpNotifyKind : uint32_t {
    GP_NOTIFY_CONTROLLED_CHARACTER,  // a: new character id (0 none), b: previous
    GP_NOTIFY_CONTROLLED_PLAYER,     // a: new player id (0 none)
    GP_NOTIFY_MAP_CHANGED,           // a: map id
    GP_NOTIFY_AGENT_SELECTED,        // a: agent id (0 none)
    GP_NOTIFY_CHARACTER_DOWNED,      // a: character id
    GP_NOTIFY_CHARACTER_DEFEATED,    // a: character id
    GP_NOTIFY_CHARACTER_REVIVED,     // a: character id
    GP_NOTIFY_SPECTATE_CHANGED,      // a: watched agent id (0 none), b: camera flag
    GP_NOTIFY_PVP_STATE,             // a: match state, b: value
    GP_NOTIFY_WVW_STATE,             // a: state, b: value
    GP_NOTIFY_MISSION,               // a: operation, b: value, data: record
    GP_NOTIFY_ACTION_CAMERA,         // a: 1 active, 0 not
    GP_NOTIFY_SKILL_PRESSED,         // a: skill slot, b: skill definition id (a ground-targeted press)
    GP_NOTIFY_SKILL_RELEASED,        // a: skill slot (released, cancelled or holding another skill)
    GP_NOTIFY_SKILL_PLACE,           // the held ground-targeted skill asks for its place
    GP_NOTIFY_GAME_MASTER,           // a: 1 on, 0 off
    // A notice in a hosted part's own numbering. a: the part's slot,
    // data: its GpPartNotice.
    GP_NOTIFY_PART_NOTICE,
    GP_NOTIFY_KINDS,
};

// Questions the scene asks its parts; a part answers only what it knows,
// 0 otherwise.
enum GpQuery : uint32_t {
    GP_QUERY_BLOCKS_ACTION_CAMERA,  // non-zero: a panel of the part blocks the action camera
    GP_QUERY_AIMING,                // non-zero: a ground target is being aimed
    GP_QUERY_AIM_IN_RANGE,          // non-zero: the aim is in range
    GP_QUERY_AIM_SKILL_SLOT,        // the skill slot being aimed, plus one (0 none)
    GP_QUERIES,
};

struct GpNotification {
    uint32_t kind = 0;
    uint64_t a = 0, b = 0;
    const void* data = nullptr;
};

// Keys and input bindings reach parts as one record.
struct GpKeyEvent {
    uint32_t code = 0;  // key code or binding id
    bool down = false;
    bool repeat = false;
};

class GpPart {
public:
    explicit GpPart(const GpPartNeeds& needs) : m_needs(needs) {}
    virtual ~GpPart() = default;
    GpPart(const GpPart&) = delete;
    GpPart& operator=(const GpPart&) = delete;

    // Once per scene, before any other hook. Checks that every range the
    // part needs is non-empty and large enough, stores it, then calls
    // OnInitialize.
    void Initialize(uint32_t sceneFrameId, const GpPartRanges& ranges) {
        ASSERTMSG(!m_sceneFrameId, "!m_sceneFrameId");
        ASSERTMSG(sceneFrameId, "sceneFrameId");
        if (m_needs.children) {
            ASSERTMSG(ranges.childFirst < ranges.childTerm, "allocatedChildCodesFirst < allocatedChildCodesTerm");
            ASSERTMSG(m_needs.children <= ranges.childTerm - ranges.childFirst,
                      "CHILDREN <= (allocatedChildCodesTerm - allocatedChildCodesFirst)");
        }
        if (m_needs.layers) {
            ASSERTMSG(ranges.layerFirst < ranges.layerTerm, "allocatedLayersFirst < allocatedLayersTerm");
            ASSERTMSG(m_needs.layers <= ranges.layerTerm - ranges.layerFirst,
                      "LAYERS <= (allocatedLayersTerm - allocatedLayersFirst)");
        }
        if (m_needs.timers) {
            ASSERTMSG(ranges.timerFirst < ranges.timerTerm, "allocatedTimerCodesFirst < allocatedTimerCodesTerm");
            ASSERTMSG(m_needs.timers <= ranges.timerTerm - ranges.timerFirst,
                      "TIMERS <= (allocatedTimerCodesTerm - allocatedTimerCodesFirst)");
        }
        m_sceneFrameId = sceneFrameId;
        m_ranges = ranges;
        OnInitialize();
    }

    // ---- hooks; the defaults do nothing and consume nothing ----
    virtual void OnInitialize() {}
    // Per UI frame, with the elapsed seconds, while Updates() holds. A part
    // that keeps this one does nothing each frame: its first call marks it,
    // and the scene calls it no more.
    virtual void OnUpdate(float elapsed) {
        (void)elapsed;
        SetUpdates(false);
    }
    // False while the part has nothing to do each frame: the scene then
    // skips its update until the part sets it again.
    bool Updates() const { return *m_updates; }
    // The scene is arranged: safe is the safe rectangle; remaining is the
    // scene's working rectangle of the bottom band, which a part may shrink.
    virtual void OnArrange(const Rect2f& safe, Rect2f* remaining) {
        (void)safe;
        (void)remaining;
    }
    virtual bool OnTimer(uint32_t timerId) {
        (void)timerId;
        return false;
    }
    // Mouse frame messages (33, 34, 39, 42, 45, 46, 47, 48 and the
    // relative motion and wheel messages), with their frame records.
    virtual bool OnMouse(uint32_t msgId, void* in, void* out) {
        (void)msgId;
        (void)in;
        (void)out;
        return false;
    }
    virtual bool OnKey(const GpKeyEvent& key) {
        (void)key;
        return false;
    }
    virtual bool OnBinding(const GpKeyEvent& binding) {
        (void)binding;
        return false;
    }
    // Extended and broadcast frame messages the scene frame receives.
    virtual bool OnFrameMsg(uint32_t msgId, void* in, void* out) {
        (void)msgId;
        (void)in;
        (void)out;
        return false;
    }
    // FRAME_MSG_NOTIFY from one of the scene's children.
    virtual bool OnChildNotify(const FrameNotifyRecord& record) {
        (void)record;
        return false;
    }
    virtual void OnNotify(const GpNotification& note) { (void)note; }
    virtual uint64_t OnQuery(uint32_t query) const {
        (void)query;
        return 0;
    }
    // The cancel key (code 9): true when the part had something to cancel.
    virtual bool OnCancel() { return false; }

    uint32_t SceneFrame() const { return m_sceneFrameId; }
    const GpPartRanges& Ranges() const { return m_ranges; }

protected:
    uint32_t ChildCode(uint32_t raw) const {
        ASSERTMSG(m_ranges.childFirst + raw < m_ranges.childTerm, "m_controlCodeFirst + rawChildCode < m_controlCodeTerm");
        return m_ranges.childFirst + raw;
    }
    uint32_t Layer(uint32_t raw) const {
        ASSERTMSG(m_ranges.layerFirst + raw < m_ranges.layerTerm, "m_layerFirst + rawLayer < m_layerTerm");
        return m_ranges.layerFirst + raw;
    }
    uint32_t TimerId(uint32_t raw) const {
        ASSERTMSG(m_ranges.timerFirst + raw < m_ranges.timerTerm, "m_timerFirst + rawTimer < m_timerTerm");
        return m_ranges.timerFirst + raw;
    }
    // A part whose per-frame work waits on its own state turns its update
    // off while idle and on again when the state gives it work.
    void SetUpdates(bool on) { m_ownUpdates = on; }
    // A part that hosts another follows the hosted one's flag instead.
    void FollowUpdates(const bool* flag) { m_updates = flag ? flag : &m_ownUpdates; }
    bool OwnsTimer(uint32_t timerId) const { return timerId >= m_ranges.timerFirst && timerId < m_ranges.timerTerm; }
    // The part's child at a raw code, or 0.
    uint32_t Child(uint32_t raw) const {
        ASSERTMSG(m_sceneFrameId, "m_sceneFrameId");
        return m_sceneFrameId ? FrameGetChild(m_sceneFrameId, ChildCode(raw)) : 0;
    }

    uint32_t m_sceneFrameId = 0;

private:
    GpPartNeeds m_needs;
    GpPartRanges m_ranges;
    bool m_ownUpdates = true;
    const bool* m_updates = &m_ownUpdates;
};

// The scene's parts in member order; the scene initialises them in this
// order and destroys them in the reverse one.
enum GpPartSlot : uint32_t {
    GP_PART_AGENT_DEBUG,
    GP_PART_ANNOUNCEMENT,
    GP_PART_CONVERSATION,
    GP_PART_CURSOR,
    GP_PART_DEBUG_PROP,
    GP_PART_DOWNED,
    GP_PART_GROUND_TARGETING,
    GP_PART_MOUSE,
    GP_PART_PROMPT,
    GP_PART_PVP,
    GP_PART_PVP_EXTERNAL,
    GP_PART_REWARD,
    GP_PART_SKILLBAR,
    GP_PART_TOURNAMENT,
    GP_PART_WORLD_TRIMMING,
    GP_PART_WVW,
    GP_PART_SLOTS,
};

// Parts built outside the scene's own source register a maker for their
// slot; a slot without one is left out of the scene. The part is allocated
// with MemNew under the UI category and deleted by the scene.
using GpPartMaker = GpPart* (*)();
void GpPartSetMaker(GpPartSlot slot, GpPartMaker maker);
GpPartMaker GpPartGetMaker(GpPartSlot slot);
