// The scene's own gameplay parts.

#include "Vara/Ui/Scenes/Gameplay/GpParts.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Input/InputEvtOs.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Scenes/Gameplay/GameplayGame.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Services/Skillbar/Skillbar.h"
#include "Vara/World/Conversation/ConvCliContext.h"

namespace {

// The installed frame procs decide which windows the parts can create, and each stays null until
// its setter runs. The parts turn broadcasts, mouse input, bindings and notifications into calls
// on the game interface and into child frames at codes from their lent ranges. Children report
// back through notifications, which free a queue place, settle a waiting item or route a prompt's
// answer. Parts with countdowns switch their own updates off when nothing is left to count, so new
// work has to switch them on again.
FrameProc s_announceDefProc = nullptr;
FrameProc s_worldTrimProc = nullptr, s_damageTrimProc = nullptr;
FrameProc s_conversationProc = nullptr;
FrameProc s_rewardProc = nullptr;

// Drag thresholds of the mouse, as fractions of the screen width.
constexpr float DRAG_START = 1.0f / 512;
// On a scene 1024 wide a drag starts at 2 units of movement, a click must end less than 5 from its
// press, and at 10 the click is given up. A movement of 3 is therefore a drag that can still end
// as a click.
constexpr float CLICK_STILL = 2.5f / 512;
constexpr float CLICK_LOST = 5.0f / 512;
// Compared with the difference of two TimeGetMs readings, while the constants below count down in
// elapsed seconds.
constexpr uint32_t CLICK_MS = 250;
constexpr float DOUBLE_CLICK_SECONDS = 0.5f;
constexpr float CHASE_SECONDS = 0.2f;

// Item locations an item may be destroyed from.
bool Destroyable(uint32_t location) {
    return location == 2 || location == 3 || location == 4 || location == 6 || location == 10;
}

// A dropped item with this bit is accepted as a drop but not queued for destruction.
constexpr uint32_t ITEM_FLAG_KEEP = 0x10000000;
constexpr uint32_t TEXT_PROMPT_YES = 48858;
constexpr uint32_t TEXT_PROMPT_NO = 49022;

}  // namespace

// ---- announcements ----

void GpAnnouncementSetDefProc(FrameProc proc) { s_announceDefProc = proc; }

// Both counters are advanced before use, so with more than one code in the range the first
// announcement gets childFirst + 1, and childFirst itself comes up after the first wrap.
void GpAnnouncement::OnInitialize() {
    m_nextCode = Ranges().childFirst;
    m_nextLayer = Ranges().layerFirst;
    FrameSubscribeMsg(m_sceneFrameId, GP_MSG_ANNOUNCE_DEF);
    FrameSubscribeMsg(m_sceneFrameId, GP_MSG_ANNOUNCE);
}

// An Info outlives its entries, so a hit may have an empty queue; callers check the count before
// they read entry 0.
GpAnnouncement::Info* GpAnnouncement::Find(uint32_t anchor) {
    for (unsigned i = 0; i < m_infos.Count(); ++i)
        if (m_infos[i].anchor == anchor)
            return &m_infos[i];
    return nullptr;
}

// With first set, just the head of each queue is compared, which tells whether the code is the
// announcement now on show. Without it, waiting entries match too.
GpAnnouncement::Info* GpAnnouncement::FindCode(uint32_t code, bool first) {
    for (unsigned i = 0; i < m_infos.Count(); ++i) {
        TArray<Entry>& queue = m_infos[i].queue;
        for (unsigned j = 0; j < (first ? std::min(queue.Count(), 1u) : queue.Count()); ++j)
            if (queue[j].code == code)
                return &m_infos[i];
    }
    return nullptr;
}

// Gives a copy, in display order, that is empty for an anchor that has had no announcement.
TArray<uint32_t> GpAnnouncement::Queue(uint32_t anchor) const {
    TArray<uint32_t> codes;
    for (unsigned i = 0; i < m_infos.Count(); ++i)
        if (m_infos[i].anchor == anchor)
            for (unsigned j = 0; j < m_infos[i].queue.Count(); ++j)
                codes.Add(m_infos[i].queue[j].code);
    return codes;
}

// Requests come from any module's broadcast: an anchor past the screen's
// anchor points shows nothing.
uint32_t GpAnnouncement::Show(FrameProc proc, void* param, uint32_t anchor, uint32_t flags) {
    // The steps below keep one rule: the head of a queue is started and shown, and the entries
    // behind it stay hidden until OnChildNotify promotes them. A return of 0 means that nothing
    // was queued.
    ASSERTMSG(m_sceneFrameId, "m_sceneFrameId");
    // Checked before the counters move, so a refused request uses up no code or layer.
    DATA_CHECK(anchor < GP_ANCHOR_POINT_TERM && proc, 0, "announcement: anchor point %u", anchor);
    // Codes are handed out in a ring: with the range 100 to 103 (103 excluded) they run 101, 102,
    // 100, 101.
    if (++m_nextCode >= Ranges().childTerm)
        m_nextCode = Ranges().childFirst;
    if (++m_nextLayer >= Ranges().layerTerm)
        m_nextLayer = Ranges().layerFirst;
    // After a wrap the code may still belong to an old announcement. Destroying that frame first
    // frees the code, and its destroying notification takes the old entry out of its queue.
    FrameDestroyIfValid(FrameGetChild(m_sceneFrameId, m_nextCode));
    const uint32_t frame = FrameCreate(m_sceneFrameId, 0x34, m_nextCode, proc, param);
    if (!frame)
        return 0;
    FrameSetDepth(frame, static_cast<int>(m_nextLayer));
    FrameShow(frame, false);
    // Keeps m_infos sorted by anchor with one Info for each: with anchors 3 and 9 present, anchor
    // 5 stops at index 1 and is inserted there, while a second request for 9 reuses index 2 of the
    // grown list.
    unsigned at = 0;
    while (at < m_infos.Count() && m_infos[at].anchor < anchor)
        ++at;
    if (at == m_infos.Count() || m_infos[at].anchor != anchor)
        m_infos.InsertAt(at).anchor = anchor;
    TArray<Entry>& queue = m_infos[at].queue;
    // Done before the new entry is added, so the last entry is still the one just ahead of it.
    // With A and B queued, a hurrying C sends the message to B and not to A.
    if ((flags & GP_ANNOUNCE_HURRY) && queue.Count())
        FrameSendMsg(FrameGetChild(m_sceneFrameId, queue[queue.Count() - 1].code), GP_ANNOUNCE_MSG_HURRY, nullptr,
                     nullptr);
    queue.Add(Entry{m_nextCode, flags});
    // A count of 1 means that the queue was empty, so no notification will come to promote this
    // entry and it has to be started here.
    if (queue.Count() == 1) {
        FrameSendMsg(frame, GP_ANNOUNCE_MSG_START, nullptr, nullptr);
        FrameShow(frame, true);
    }
    return frame;
}

// Places the head of each queue and hides the rest again, so a waiting frame gets its position
// only once it has become the head and the scene is arranged anew.
void GpAnnouncement::OnArrange(const Rect2f& S, Rect2f*) {
    for (unsigned i = 0; i < m_infos.Count(); ++i) {
        const TArray<Entry>& queue = m_infos[i].queue;
        for (unsigned j = 0; j < queue.Count(); ++j) {
            const uint32_t frame = FrameGetChild(m_sceneFrameId, queue[j].code);
            if (!frame)
                continue;
            if (j) {
                FrameShow(frame, false);
                continue;
            }
            const Coord2f n = FrameGetNativeSizeOrZero(frame);
            const Coord2f p = GameplayGame().AnchorPoint(m_infos[i].anchor);
            const uint32_t f = queue[j].flags;
            // The flag names the edge of the frame that sits on the anchor, as a share of its
            // size. With the anchor at 500 and a width of 200, left gives x = 500, right 300 and
            // neither 400; left wins when both are set.
            const float ax = f & GP_ANNOUNCE_LEFT ? 0 : f & GP_ANNOUNCE_RIGHT ? -1 : -0.5f;
            const float ay = f & GP_ANNOUNCE_BOTTOM ? 0 : f & GP_ANNOUNCE_TOP ? -1 : -0.5f;
            // A frame larger than the safe rectangle keeps its lower edge.
            const float x = std::max(std::min(p.x + ax * n.x, S.x1 - n.x), S.x0);
            // In a rectangle from 0 to 1000, a frame 200 high wanted at 900 moves down to 800. One
            // 1200 high would get -200 from the inner min, and the outer max brings it back to 0.
            const float y = std::max(std::min(p.y + ay * n.y, S.y1 - n.y), S.y0);
            FrameSetPosSize(frame, Coord2f{x, y}, n);
            FrameShow(frame, true);
        }
    }
}

// Both messages count as handled even with null in-data. In that case the out word of the second
// is left as it was.
bool GpAnnouncement::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    if (msgId == GP_MSG_ANNOUNCE_DEF) {
        if (!in)
            return true;
        // The in-data is copied out bytewise, so the sender's buffer needs no particular
        // alignment.
        GpAnnounceDefMsg msg;
        std::memcpy(&msg, in, sizeof msg);
        // The definition words are reversed: 7, 8, 9 in the message become 9, 8, 7 in the
        // parameter. The parameter lives on this stack frame, so the proc has to take what it
        // needs while the frame is being created.
        GpAnnounceDefParam param{{msg.def[2], msg.def[1], msg.def[0]}, {}};
        std::memcpy(param.options, msg.options, sizeof param.options);
        Show(s_announceDefProc, &param, msg.anchor, msg.flags);
        return true;
    }
    if (msgId == GP_MSG_ANNOUNCE) {
        if (!in)
            return true;
        GpAnnounceMsg msg;
        std::memcpy(&msg, in, sizeof msg);
        // The frame id may be 0, when Show refused the request or the frame could not be created,
        // and the sender gets that 0 too.
        const uint32_t frame = Show(msg.proc, msg.param, msg.anchor, msg.flags);
        if (out)
            *static_cast<uint32_t*>(out) = frame;
        return true;
    }
    return false;
}

bool GpAnnouncement::OnChildNotify(const FrameNotifyRecord& record) {
    const uint32_t code = record.childCode;
    if (code < Ranges().childFirst || code >= Ranges().childTerm)
        return false;
    // Removal happens here for every way a frame can go, so the code that destroys a frame does
    // not touch the queue itself. The search covers waiting entries too, because a reused code may
    // belong to one.
    if (record.notifyId == FRAME_NOTIFY_DESTROYING) {
        if (Info* info = FindCode(code, false))
            for (unsigned j = 0; j < info->queue.Count(); ++j)
                if (info->queue[j].code == code) {
                    info->queue.RemoveAt(j);
                    break;
                }
        return true;
    }
    // This notification ends the announcement on show. From a frame that is still waiting,
    // FindCode finds nothing and the notification is ignored.
    if (record.notifyId == 3) {
        Info* info = FindCode(code, true);
        if (!info)
            return true;
        // The anchor is kept by value because the destruction below re-enters this method and
        // changes the queue; the Info is then looked up afresh by that anchor.
        const uint32_t anchor = info->anchor;
        FrameDestroy(FrameGetChild(m_sceneFrameId, code));
        info = Find(anchor);
        // Relies on the destroying notification having already removed the old head, so entry 0 is
        // now the successor.
        if (info && info->queue.Count()) {
            const uint32_t next = FrameGetChild(m_sceneFrameId, info->queue[0].code);
            if (next) {
                FrameSendMsg(next, GP_ANNOUNCE_MSG_START, nullptr, nullptr);
                FrameShow(next, true);
                // The successor was hidden by earlier arranges and has no position yet, so the
                // scene must be arranged again.
                FrameInvalidateArrange(m_sceneFrameId);
            }
        }
    }
    return true;
}

// ---- mouse ----

GpMouse::~GpMouse() {
    if (m_sceneFrameId) {
        GameplayGame().SetWorldOption(0, false);
        GameplayGame().SetWorldOption(8, false);
    }
}

void GpMouse::OnInitialize() { FrameSetMouseInput(m_sceneFrameId, 0x3FF); }

// Counts the double-click and rotation times down to 0 and the frames since the press up to 2. Up
// needs to tell just 0 or 1 from more, so counting can stop there and the part can go idle.
void GpMouse::OnUpdate(float elapsed) {
    m_doubleClickWindow = std::max(m_doubleClickWindow - elapsed, 0.0f);
    m_rotateHold = std::max(m_rotateHold - elapsed, 0.0f);
    if (m_clickPending && m_pressFrames < 2)
        ++m_pressFrames;
    // Nothing left to count down: idle until a press or a motion.
    SetUpdates(m_doubleClickWindow > 0 || m_rotateHold > 0 || (m_clickPending && m_pressFrames < 2));
}

bool GpMouse::OnTimer(uint32_t timerId) {
    if (!OwnsTimer(timerId))
        return false;
    // The timer has run out, so a later release of the left button must not try to kill it.
    m_timerQueued = false;
    return true;
}

// Squared distance from the press as a fraction of the scene's width, for comparison with squared
// thresholds. Both axes are divided by the width, so a threshold means the same length in either
// direction; the floor of 1 avoids a division by zero.
float GpMouse::Distance2(Coord2f pos) const {
    const float width = std::max(FrameGetSize(m_sceneFrameId).x, 1.0f);
    const float dx = pos.x - m_pressPos.x, dy = pos.y - m_pressPos.y;
    return (dx * dx + dy * dy) / (width * width);
}

void GpMouse::Down(uint32_t button, Coord2f pos) {
    IGameplayGame& game = GameplayGame();
    // Set before Move, because a drag that starts there captures the pointer for the buttons held
    // at that moment.
    m_held |= 1u << button;
    Move(pos);
    // The left button without the right turns mouse look on, and a held right button turns it off.
    // Any other button pressed while the right is up leaves it as it is.
    if (!(m_held & GP_MOUSE_RIGHT_BIT) && button == GP_MOUSE_LEFT)
        game.SetMouseLook(true);
    else if (m_held & GP_MOUSE_RIGHT_BIT)
        game.SetMouseLook(false);
    // Clicks are counted only when the left button is the sole one held.
    if (button == GP_MOUSE_LEFT && m_held == GP_MOUSE_LEFT_BIT) {
        m_clickConsumed = false;
        // The window is closed on the second press, so a third starts over: presses at 0, 0.3 and
        // 0.4 seconds count as 1, 2 and 1.
        if (m_doubleClickWindow > 0 && m_doubleClickWindow <= DOUBLE_CLICK_SECONDS) {
            m_clicks = 2;
            m_doubleClickWindow = 0;
        } else {
            m_clicks = 1;
            m_doubleClickWindow = DOUBLE_CLICK_SECONDS;
        }
        if (const uint64_t agent = game.AgentUnderCursor()) {
            if (m_clicks == 2 && agent == game.Target() && game.UiFlag(9))
                game.ActOn(agent);
            FrameSetTimer(m_sceneFrameId, TimerId(0), CHASE_SECONDS);
            m_timerQueued = true;
        }
    }
    game.MovementButton(button, true);
    // The first button down owns the click. A second one pressed during it, or during a drag, does
    // not replace the recorded agent, place and time.
    if ((button == GP_MOUSE_LEFT || button == GP_MOUSE_RIGHT) && !m_drag && !m_clickPending) {
        m_pressAgent = game.AgentUnderCursor();
        m_pressPos = pos;
        m_pressMs = TimeGetMs();
        m_pressFrames = 0;
        m_clickPending = true;
    }
    // The part may have gone idle, and without this the double-click window and the frame count
    // would stand still.
    SetUpdates(true);
    FrameDestroyIfValid(Child(0));
}

// Runs for motion and for each press. The selection cursor follows every position, while the drag
// and click tests below need a pending click.
void GpMouse::Move(Coord2f pos) {
    m_pos = pos;
    const Coord2f size = FrameGetSize(m_sceneFrameId);
    // Maps the scene to -1 to 1 on each axis: x = 768 in a width of 1024 gives 0.5. A side of size
    // 0 gives 0 instead of a division by zero.
    m_normalised = Coord2f{size.x > 0 ? 2 * pos.x / size.x - 1 : 0, size.y > 0 ? 2 * pos.y / size.y - 1 : 0};
    GameplayGame().SetSelectionCursor(m_normalised);
    if (!m_clickPending)
        return;
    const float d2 = Distance2(pos);
    // Tested before the click is given up below, so one long jump past both thresholds still
    // starts the drag.
    if (!m_drag && d2 >= DRAG_START * DRAG_START) {
        GameplayGame().SetWorldOption(8, true);
        m_drag = true;
        // The event layer holds the buttons that are down: the pointer is
        // captured and its motion turns the camera (message 17) until they
        // are let go.
        EvtContext* context = EvtContextGet();
        // Without an event context no pointer is captured, but the drag has begun all the same and
        // Up ends it in the same way.
        EvtQueue* queue = context ? EvtContextGetQueue(context) : nullptr;
        for (const uint32_t button : {GP_MOUSE_LEFT, GP_MOUSE_RIGHT})
            if (queue && (m_held & (1u << button)))
                EvtCaptureCursorForButton(button, queue);
    }
    if (d2 >= CLICK_LOST * CLICK_LOST)
        m_clickPending = false;
}

// Settles the press in a fixed order: mouse look, a click on empty ground, the movement button,
// the end of the drag, then a click on an agent. The pending flag is read on the way and cleared
// last.
void GpMouse::Up(uint32_t button, Coord2f pos) {
    IGameplayGame& game = GameplayGame();
    m_held &= ~(1u << button);
    // Once both buttons are up, UI flag 5 keeps mouse look as it was. If the right is let go while
    // the left stays down, neither branch runs.
    if (!(m_held & GP_MOUSE_RIGHT_BIT) && !(m_held & GP_MOUSE_LEFT_BIT) && !game.UiFlag(5))
        game.SetMouseLook(false);
    else if (m_held & GP_MOUSE_RIGHT_BIT)
        game.SetMouseLook(false);
    const float d2 = Distance2(pos);
    // Within the click's time, or let go by the first frame after the press:
    // a frame slower than the click's time (a software rasteriser's) leaves a
    // hand no sooner chance to let go.
    const bool quick = TimeGetMs() - m_pressMs <= CLICK_MS || m_pressFrames <= 1;
    if (button == GP_MOUSE_LEFT) {
        // Killed only while it is still queued; OnTimer clears the flag once the timer has fired.
        if (m_timerQueued) {
            FrameKillTimer(m_sceneFrameId, TimerId(0));
            m_timerQueued = false;
        }
        // A still, quick left click on empty ground drops the selection. The consumed flag, set
        // when a click selects an agent, blocks this until the next press of the left button alone
        // resets it.
        if (!game.AgentUnderCursor() && !m_clickConsumed && d2 < CLICK_STILL * CLICK_STILL && quick) {
            game.ClearSelection();
            // A click of this press (not one whose press another part took).
            if (m_clickPending)
                game.MoveToCursor();
        }
    }
    game.MovementButton(button, false);
    // With both buttons down the drag lasts until the second is let go.
    if ((button == GP_MOUSE_LEFT || button == GP_MOUSE_RIGHT) && !(m_held & (GP_MOUSE_LEFT_BIT | GP_MOUSE_RIGHT_BIT))) {
        if (m_drag)
            game.SetWorldOption(8, false);
        m_drag = false;
    }
    // A click on an agent needs the same agent under the cursor at press and at release, so one
    // that moved away, or another that moved in, is not acted on.
    if (m_clickPending && quick && d2 < CLICK_STILL * CLICK_STILL && m_pressAgent &&
        m_pressAgent == game.AgentUnderCursor()) {
        if (button == GP_MOUSE_LEFT) {
            if (game.SelectTarget(m_pressAgent))
                m_clickConsumed = true;
            if (m_clicks == 2)
                game.ActOn(m_pressAgent);
        } else if (button == GP_MOUSE_RIGHT && game.UiFlag(10)) {
            game.ActOn(m_pressAgent);
        }
    }
    // Any release ends the click, so with two buttons down only the first one let go can complete
    // it on an agent.
    m_clickPending = false;
}

bool GpMouse::OnMouse(uint32_t msgId, void* in, void* out) {
    IGameplayGame& game = GameplayGame();
    switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_UP: {
        const auto* record = static_cast<const FrameMouseRecord*>(in);
        // The button number is used as a shift on a 32-bit mask, and a shift by 32 or more is
        // undefined.
        if (!record || record->button > 31)
            return false;
        if (msgId == FRAME_MSG_MOUSE_DOWN)
            Down(record->button, Coord2f{record->x, record->y});
        else
            Up(record->button, Coord2f{record->x, record->y});
        return true;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const auto* record = static_cast<const FrameMouseRecord*>(in);
        if (record)
            Move(Coord2f{record->x, record->y});
        return record != nullptr;
    }
    case FRAME_MSG_MOUSE_RAW_MOVE: {
        const auto* record = static_cast<const FrameMouseRecord*>(in);
        if (!record)
            return false;
        game.RotateByMotion(record->x, record->y);
        // Every raw motion restarts the full second, so RotateHold falls to 0 one second after the
        // last one.
        m_rotateHold = 1.0f;
        SetUpdates(true);
        return true;
    }
    case FRAME_MSG_MOUSE_WHEEL:
        // Integer division keeps whole steps of 120: 240 zooms by 2, -120 by -1, and 60 by 0.
        if (in)
            game.Zoom(*static_cast<const int32_t*>(in) / 120);
        return true;
    case FRAME_MSG_DRAG_OVER: {
        const auto* record = static_cast<const FrameDragRecord*>(in);
        if (!record || record->kind != GP_DRAG_KIND_ITEM || !record->data || !record->answerOut)
            return false;
        GpDraggedItem item;
        std::memcpy(&item, record->data, sizeof item);
        // Flag bit 0 refuses the item before its holder is looked at. An item the controlled
        // character does not hold leaves the answer untouched, though the message still counts as
        // handled.
        if (item.flags & 1)
            *record->answerOut = GP_DRAG_ANSWER_REFUSE;
        else if (game.ControlledHoldsItem(item.item))
            *record->answerOut = GP_DRAG_ANSWER_MOVE;
        return true;
    }
    case FRAME_MSG_DROP: {
        const auto* record = static_cast<const FrameDragRecord*>(in);
        // Only a drop whose drag was answered with move gets through, so the checks made during
        // the drag hold here as well.
        if (!record || record->kind != GP_DRAG_KIND_ITEM || !record->data || record->answer != GP_DRAG_ANSWER_MOVE)
            return false;
        GpDraggedItem item;
        std::memcpy(&item, record->data, sizeof item);
        // One item waits for its confirmation at a time.
        if (m_queuedItem || (item.flags & ITEM_FLAG_KEEP) || !Destroyable(item.location))
            return true;
        m_queuedItem = item.item;
        // Matched by Listen(false) in OnChildNotify and ItemGone, wherever the queued item is
        // cleared.
        GameplayGame().Listen(item.item, true);
        return true;
    }
    default:
        (void)out;
        return false;
    }
}

bool GpMouse::OnChildNotify(const FrameNotifyRecord& record) {
    if (record.childCode < Ranges().childFirst || record.childCode >= Ranges().childTerm)
        return false;
    // Any notification from child 1 ends the wait, but only id 3 destroys the item. Later ones
    // find no queued item and do nothing.
    if (record.childCode == ChildCode(1) && m_queuedItem) {
        if (record.notifyId == 3)
            GameplayGame().DestroyItem(m_queuedItem);
        GameplayGame().Listen(m_queuedItem, false);
        m_queuedItem = 0;
    }
    return true;
}

// An item gone while it waited takes its confirmation with it.
void GpMouse::ItemGone(uint64_t item) {
    // Zero stands for no queued item, so without the first test an item id of 0 would match an
    // empty queue.
    if (item && item == m_queuedItem) {
        GameplayGame().Listen(m_queuedItem, false);
        // Cleared before the child is destroyed, so that the child's own notification finds
        // nothing queued and does not stop the listening a second time.
        m_queuedItem = 0;
        FrameDestroyIfValid(Child(1));
    }
}

// ---- cursor ----

namespace {
FrameCursorArt s_cursorArts[GP_CURSOR_ARTS] = {};
}  // namespace

void GpCursorSetArt(GpCursorArt art, const char16_t* fileName, Coord2u hotSpot) {
    if (art < GP_CURSOR_ARTS)
        s_cursorArts[art] = FrameCursorArt{fileName, hotSpot};
}

// The first match wins: aiming comes before any hover, and for a character loot comes before
// select-only, which comes before hostility. A lootable character with attitude 1 therefore shows
// the loot art and not the attack art.
uint32_t GpCursor::Pick(bool aiming, bool valid, bool controlled, const GpHover& h) {
    if (aiming)
        return valid ? GP_CURSOR_AIM_VALID : GP_CURSOR_AIM_INVALID;
    if (!h.agent)
        return GP_CURSOR_SYSTEM;
    switch (h.type) {
    case GP_AGENT_CHAR:
        if (h.loot)
            return h.selected ? GP_CURSOR_LOOT_SELECTED : GP_CURSOR_LOOT;
        if (h.selectableOnly)
            return h.selected && !h.lootWindowOpen ? GP_CURSOR_SELECT_SELECTED : GP_CURSOR_SELECT;
        if (!controlled)
            return GP_CURSOR_DEFAULT;
        if (h.attitude == 1 || h.attitude == 2)
            return h.inRange ? GP_CURSOR_ATTACK_IN_RANGE : GP_CURSOR_ATTACK_OUT;
        return h.talkAndTrade ? GP_CURSOR_TALK : h.interacts ? GP_CURSOR_INTERACT : GP_CURSOR_DEFAULT;
    case GP_AGENT_GADGET:
    case GP_AGENT_GADGET_ATTACK_TARGET:
        // For gadgets the in-range attack art follows the selection, where for characters it
        // follows the range.
        if ((h.attitude == 1 || h.attitude == 2) && h.attackable)
            return h.selected ? GP_CURSOR_ATTACK_IN_RANGE : GP_CURSOR_ATTACK_OUT;
        if (h.loot)
            return h.selected && !h.lootWindowOpen ? GP_CURSOR_LOOT_SELECTED : GP_CURSOR_LOOT;
        return h.selected ? GP_CURSOR_GADGET_SELECTED : GP_CURSOR_GADGET;
    case GP_AGENT_ITEM:
        return h.selected ? GP_CURSOR_LOOT_SELECTED : GP_CURSOR_LOOT;
    default:
        return GP_CURSOR_UNCHANGED;
    }
}

void GpCursor::OnUpdate(float) {
    IGameplayGame& game = GameplayGame();
    const uint32_t art = Pick(m_aiming, m_valid, game.ControlledCharacter() != 0, game.Hover());
    // An agent type that Pick does not know keeps the cursor already shown. Since m_shown starts
    // as unchanged, the first real choice is always applied.
    if (art == GP_CURSOR_UNCHANGED || art == m_shown)
        return;
    m_shown = art;
    // The system value equals the length of the art table, so it has to be handled before the
    // table is indexed.
    if (art == GP_CURSOR_SYSTEM)
        FrameSetCursor(m_sceneFrameId, 0);
    else if (s_cursorArts[art].fileName)
        FrameSetCursorArt(m_sceneFrameId, s_cursorArts[art].fileName, s_cursorArts[art].hotSpot);
}

// ---- rewards ----

void GpRewardSetProc(FrameProc proc) { s_rewardProc = proc; }

// Updates are off from the start because only a finished quest step needs the countdown; a quest
// reward that is already waiting is tried at once.
void GpReward::OnInitialize() {
    m_pending = 0;
    m_retry = -1;
    SetUpdates(false);
    TryQuestReward();
}

uint32_t GpReward::Panel() const { return FrameGetChild(m_sceneFrameId, Ranges().childFirst); }

void GpReward::OnArrange(const Rect2f& safe, Rect2f*) {
    const uint32_t panel = Panel();
    if (!panel)
        return;
    Rect2f area = safe;
    FrameMarginsInset(0x10, &area, -80);
    FrameMarginsParams params{};
    FrameSetMargins(panel, 2, &area, &params);
}

// Replaces whatever panel is up, and closes it even when no proc is installed. The two Try methods
// check for an open panel first, while RewardChanged does not.
void GpReward::Show(const GpRewardParam& param) {
    FrameDestroyIfValid(Panel());
    if (!s_rewardProc)
        return;
    GpRewardParam copy = param;
    const uint32_t panel = FrameCreate(m_sceneFrameId, 20, Ranges().childFirst, s_rewardProc, &copy);
    if (!panel)
        return;
    FrameSetDepth(panel, static_cast<int>(Ranges().layerFirst));
    FrameSetMouseInput(panel, 0);
}

void GpReward::TryQuestReward() {
    IGameplayGame& game = GameplayGame();
    // The panel waits while another is up, the map is in a non-default mode or dialog 56 is open.
    // Nothing is stored here, because readiness is asked of the game again on the next try.
    if (!game.QuestRewardReady() || Panel() || game.MapNonDefaultMode() || game.DialogOpen(56))
        return;
    GpRewardParam param{};
    param.quest = 1;
    Show(param);
}

void GpReward::TryPending() {
    IGameplayGame& game = GameplayGame();
    // When blocked, the record stays in m_pending, and the next DialogClosed for a dialog other
    // than 56 tries it again.
    if (!m_pending || Panel() || game.MapNonDefaultMode() || game.DialogOpen(56))
        return;
    GpRewardParam param{};
    // Taken out before showing, so one step opens one panel and is not repeated if the frame
    // cannot be created.
    param.pending = std::exchange(m_pending, 0);
    Show(param);
}

void GpReward::QuestStepFinished(uint32_t record, bool shows) {
    if (!shows || !record)
        return;
    // Holds a single record: a newer step replaces one still waiting and restarts the half second.
    m_pending = record;
    m_retry = 0.5f;
    SetUpdates(true);
}

void GpReward::RewardChanged(uint32_t rewardId, float value) {
    GpRewardParam param{};
    param.rewardId = rewardId;
    param.rewardValue = value;
    Show(param);
}

// Dialog 56 is the one both Try methods wait for. Its closing retries the quest reward, and the
// closing of any other dialog retries the pending step.
void GpReward::DialogClosed(uint32_t dialogId) {
    if (dialogId == 56)
        TryQuestReward();
    else
        TryPending();
}

void GpReward::OnUpdate(float elapsed) {
    // Without a pending step to try there is nothing to count down.
    if (m_retry < 0) {
        SetUpdates(false);
        return;
    }
    // With frames of 0.2 seconds the half second runs 0.3, 0.1, -0.1, so the step is tried on the
    // third frame.
    m_retry -= elapsed;
    if (m_retry > 0)
        return;
    // While the panel shows, look again every half second.
    if (Panel()) {
        m_retry = 0.5f;
        return;
    }
    // The countdown stops before the attempt. A step blocked by the map or by dialog 56 then waits
    // for DialogClosed instead of being polled.
    m_retry = -1;
    SetUpdates(false);
    TryPending();
}

void GpReward::OnNotify(const GpNotification& note) {
    if (note.kind == GP_NOTIFY_CONTROLLED_PLAYER && note.a)
        TryQuestReward();
}

// ---- conversation ----

void GpConversationSetProc(FrameProc proc) { s_conversationProc = proc; }

// The stored pointer is compared with the current context and used only if they match, so a
// context that has since been replaced is not touched.
GpConversation::~GpConversation() {
    if (m_listening && ConvCliContextGet() == m_listening)
        m_listening->RemoveListener(this);
}

void GpConversation::OnInitialize() {
    ConvClient::CContext* context = ConvCliContextGet();
    // A second call with the same context does nothing, which keeps the part from being added as a
    // listener twice.
    if (!context || m_listening == context)
        return;
    context->AddListener(this);
    m_listening = context;
    // The listener hears of conversations that start from now on, so one already under way has to
    // be opened by hand.
    if (ConvClient::CConversation* current = context->GetCurrentConversation())
        Started(current);
}

void GpConversation::Started(ConvClient::CConversation* conversation) {
    // Comes before the checks, so a null conversation or a missing proc still closes the old
    // window, and child 0 is free for the new one.
    FrameDestroyIfValid(Child(0));
    if (!s_conversationProc || !conversation || !SceneFrame())
        return;
    const uint32_t window = FrameCreate(m_sceneFrameId, 16, ChildCode(0), s_conversationProc, nullptr);
    if (!window)
        return;
    FrameSetDepth(window, static_cast<int>(Layer(0)));
    FrameSendMsg(window, FRAME_MSG_EX, conversation, nullptr);
}

void GpConversation::OnArrange(const Rect2f& size, Rect2f*) {
    if (const uint32_t window = Child(0)) {
        Rect2f area = size;
        FrameMarginsParams params{};
        FrameSetMargins(window, 18, &area, &params);
    }
}

// ---- prompts ----

namespace {
// The part that is the prompt manager's display (the live gameplay scene's).
GpPrompt* s_managersDisplay = nullptr;
}  // namespace

// The display callback is a static function without an object argument, so s_managersDisplay tells
// it which part to use. The part constructed last becomes the display.
GpPrompt::GpPrompt() : GpPart({1, 0, 0}) {
    Ui::WorldMapManagers::WorldMapManagersGet()->AddPromptNotify(this);
    s_managersDisplay = this;
    Ui::PromptManagerGet()->SetDisplay(ShowManagersPrompt);
}

GpPrompt::~GpPrompt() {
    Ui::WorldMapManagers::WorldMapManagersGet()->RemovePromptNotify(this);
    // If a newer part has taken over the display, the old one must leave the registration alone.
    if (s_managersDisplay == this) {
        s_managersDisplay = nullptr;
        Ui::PromptManagerGet()->SetDisplay(nullptr);
    }
}

// The prompt manager's question: its title, and its body with what it
// names (the wait that leaving costs, the offered content's name) as the
// body's coded parameter.
void GpPrompt::ShowManagersPrompt(const Ui::PromptDisplayRecord& record) {
    GpPrompt* part = s_managersDisplay;
    // The kind becomes a bit in the 32-bit m_managerCodes, so kinds from 32 up are turned away, as
    // is a question that comes before the part has its scene frame.
    if (!part || !part->SceneFrame() || record.kind >= 32)
        return;
    // Holds the composed text until ShowPrompt returns; a record without detail uses its
    // ready-made body instead.
    TArray<char16_t> body;
    if (!record.detail.IsEmpty())
        TextSetBufferStrWithParams(&body, record.bodyText, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, record.detail)});
    // The bit is set only when the prompt exists, and it later sends the answer to the prompt
    // manager and not to the world-map managers.
    if (part->ShowPrompt(record.kind, record.detail.IsEmpty() ? record.body : body.Data(), record.title))
        part->m_managerCodes |= 1u << record.kind;
}

uint32_t GpPrompt::ShowPrompt(uint32_t rawCode, const char16_t* text, const char16_t* title) {
    ASSERTMSG(m_sceneFrameId, "m_sceneFrameId");
    const uint32_t code = Ranges().childFirst + rawCode;
    // The assertion is backed by a real check, so a code past the range gives 0 even if execution
    // goes on.
    ASSERTMSG(code < Ranges().childTerm, "childCode < m_controlCodeTerm");
    if (code >= Ranges().childTerm)
        return 0;
    // One prompt fits each raw code: a new one replaces the old, which goes without passing
    // through OnPromptButton here.
    FrameDestroyIfValid(FrameGetChild(m_sceneFrameId, code));
    CtlPrompt* prompt = CtlPromptCreate(m_sceneFrameId, code, this);
    if (!prompt)
        return 0;
    prompt->SetStyle(rawCode <= 2 ? 1 : 0);
    if (title)
        prompt->SetTitle(title);
    if (text)
        prompt->SetText(text);
    TArray<char16_t> yes, no;
    TextSetBufferStr(&yes, TEXT_PROMPT_YES);
    TextSetBufferStr(&no, TEXT_PROMPT_NO);
    // The ids matter to OnPromptButton, which reads button 0 as yes and anything else as no.
    prompt->AddButtonEx(yes.Data(), 0, true, 0x400);
    prompt->AddButtonEx(no.Data(), 1, true, 0x200);
    return prompt->m_frameId;
}

void GpPrompt::OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) {
    if (promptChildCode < Ranges().childFirst || promptChildCode >= Ranges().childTerm)
        return;
    // With childFirst = 200, a button on child 203 belongs to raw code 3 and is looked up as bit 8
    // of the mask.
    const uint32_t rawCode = promptChildCode - Ranges().childFirst;
    if (rawCode < 32 && (m_managerCodes & 1u << rawCode)) {
        // Cleared before the answer is passed on, so if the answer raises a new question of the
        // same kind, that question's bit is not wiped afterwards.
        m_managerCodes &= ~(1u << rawCode);
        Ui::PromptManagerGet()->Answer(rawCode, buttonId == 0);
    } else {
        // The sense is the reverse of the other two calls: here the flag is true for the no
        // button.
        Ui::WorldMapManagers::WorldMapManagersGet()->OnPromptAnswer(rawCode, buttonId != 0);
    }
    GameplayGame().PromptAnswered(rawCode, buttonId == 0);
}

// ---- skill-bar keys ----

bool GpSkillbar::PadButton(uint32_t id, bool down) {
    ASSERTMSG(m_sceneFrameId, "m_sceneFrameId");
    IGameplayGame& game = GameplayGame();
    if (id == 129 || id == 130) {
        // A button held down may report down again; the latch lets one press act once until its
        // release is seen. Ids 129 and 130 have separate latches.
        bool& latch = m_latch[id - 129];
        if (!down) {
            latch = false;
        } else if (!latch) {
            latch = true;
            if (game.ControlledCharacter())
                game.ActOn(0);
        }
        return true;
    }
    // Ids 137 to 146 map straight to skills 0 to 9, without the key-index lookup that keyboard
    // bindings 21 to 30 go through.
    if (id >= 137 && id <= 146) {
        if (down)
            game.PressSkill(id - 137, 1, 0);
        else
            game.ReleaseSkill(id - 137);
        return true;
    }
    return false;
}

bool GpSkillbar::OnBinding(const GpKeyEvent& binding) {
    IGameplayGame& game = GameplayGame();
    // Without a controlled character the binding is reported as not handled.
    if (!game.ControlledCharacter())
        return false;
    const uint32_t id = binding.code;
    int32_t slot = -1;
    // The ten skill keys (bindings 21 to 30) are the skill bar's key
    // indexes 0 to 9.
    if (id >= 21 && id <= 30)
        slot = static_cast<int32_t>(Ui::SkillbarKeyIndexToSlot(id - 21));
    else if (id >= 31 && id <= 35)
        slot = static_cast<int32_t>(id - 31 + 12);
    else if (id == 103)
        slot = 11;
    else if (id == 141)
        slot = 18;
    // Bindings 31 to 35 give slots 12 to 16, 103 gives 11 and 141 gives 18; any other id outside
    // 21 to 30 keeps -1 and is left unhandled.
    if (slot < 0)
        return false;
    // Binding 103 acts on the press alone. Its release is reported as handled but not passed to
    // the game.
    if (binding.down)
        game.PressSkill(static_cast<uint32_t>(slot), 0, 0);
    else if (id != 103)
        game.ReleaseSkill(static_cast<uint32_t>(slot));
    return true;
}

// ---- world trims ----

void GpWorldTrimmingSetProcs(FrameProc world, FrameProc damage) {
    s_worldTrimProc = world;
    s_damageTrimProc = damage;
}

void GpWorldTrimming::OnInitialize() {
    // Indexed by edge: bottom, left, right, top, as OnArrange places children 0 to 3. Together
    // with layer 0 for the damage trim, the five children use five different layers.
    static constexpr uint32_t DEPTHS[4] = {1, 3, 4, 2};
    if (s_worldTrimProc)
        for (uint32_t edge = 0; edge < 4; ++edge)
            if (const uint32_t trim = FrameCreate(m_sceneFrameId, 16, ChildCode(edge), s_worldTrimProc, nullptr)) {
                FrameSetDepth(trim, static_cast<int>(Layer(DEPTHS[edge])));
                // One proc serves all four edges, so each trim is told by message which edge it
                // is.
                uint32_t which = edge;
                FrameSendMsg(trim, FRAME_MSG_EX, &which, nullptr);
            }
    if (s_damageTrimProc)
        if (const uint32_t trim = FrameCreate(m_sceneFrameId, 0, ChildCode(4), s_damageTrimProc, nullptr))
            FrameSetDepth(trim, static_cast<int>(Layer(0)));
}

// The switches are stored even when no trims exist. Child 4 follows the damage switch and the four
// edges follow the world switch.
void GpWorldTrimming::SetSwitches(bool damage, bool world) {
    m_damage = damage;
    m_world = world;
    for (uint32_t raw = 0; raw < 5; ++raw)
        if (const uint32_t trim = Child(raw)) {
            uint32_t on = raw == 4 ? damage : world;
            FrameSendMsg(trim, FRAME_MSG_EX + 1, &on, nullptr);
        }
}

void GpWorldTrimming::OnArrange(const Rect2f& R, Rect2f*) {
    const float cx = (R.x0 + R.x1) / 2, cy = (R.y0 + R.y1) / 2;
    // The inner rectangle starts as the whole area, and each edge trim that exists cuts its strip
    // off, so without trims it stays the full area.
    m_inner = R;
    if (const uint32_t damage = Child(4))
        FrameSetRect(damage, R);
    if (const uint32_t bottom = Child(0)) {
        const float h = FrameGetNativeSizeOrZero(bottom).y;
        const float top = R.y0 + 25;
        // The strip's upper edge stays 25 above the area's lower edge. A native height of 16
        // covers 9 to 25, and a height of 40 is cut off at 0.
        FrameSetRect(bottom, Rect2f{R.x0, std::max(top - h, R.y0), R.x1, top});
        m_inner.y0 = std::min(top, cy);
    }
    if (const uint32_t left = Child(1)) {
        FrameSetRect(left, Rect2f{R.x0, R.y0, R.x0 + 10, R.y1});
        // Limited to the centre so that opposite edges cannot cross: in a width of 12 the left
        // edge gives min(10, 6) = 6 and the right max(2, 6) = 6, an empty rectangle and not an
        // inverted one.
        m_inner.x0 = std::min(R.x0 + 10, cx);
    }
    if (const uint32_t right = Child(2)) {
        FrameSetRect(right, Rect2f{R.x1 - 10, R.y0, R.x1, R.y1});
        m_inner.x1 = std::max(R.x1 - 10, cx);
    }
    if (const uint32_t top = Child(3)) {
        FrameSetRect(top, Rect2f{R.x0, R.y1 - 10, R.x1, R.y1});
        m_inner.y1 = std::max(R.y1 - 10, cy);
    }
}
