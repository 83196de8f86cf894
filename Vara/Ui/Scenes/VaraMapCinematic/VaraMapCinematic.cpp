// The map cinematic scene's state machine, layout and overview fit.

#include "Vara/Ui/Scenes/VaraMapCinematic/VaraMapCinematic.h"

#include <cfloat>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiRoot.h"

// Named, so that the unity batch keeps these names apart from the other scenes'.
namespace GmcScene {
namespace {

// Runs a guided tour over the world map. A cinematic arrives through the notify interface and is
// only stored; frame updates then drive a timed state machine that creates the map and dialog,
// moves to an overview, visits each object of a group and goes on to the next group once the
// dialog reports its voice done. Arranging supplies the safe rectangle and overview zoom that the
// camera moves use. Closing goes through the map frame, whose notifications clean up the children
// and return the view to gameplay. The host table here also serves the cinematic's other controls.
GmcHost s_gmcHost = {};

constexpr uint32_t FLAG_INSTANT = 0x1;
// Set when the dialog reports its group done, cleared when the next group starts.
constexpr uint32_t FLAG_NEXT_GROUP = 0x2;
constexpr uint32_t STYLES_MAP = 0x210;
constexpr uint32_t STYLES_DIALOG = 20;
constexpr uint32_t STYLES_CIRCLE = 8;
constexpr uint32_t KEY_TAB = 9, KEY_TAB_FLAGS = 4;
constexpr uint32_t TEXT_SKIP_HINT = 49092, TEXT_SKIP_HINT_KEY = 13;
constexpr uint32_t BINDING_CONTEXT = 1;
constexpr uint32_t PAN_MODE_OVERVIEW = 2;
constexpr uint32_t VIEW_MAP_CINEMATIC = 14, VIEW_GAMEPLAY = 16;
// A circle's notification of its end is above the frame layer's own (1
// close, 2 destroying), where notifications begin.
constexpr uint32_t NOTIFY_MAP_SHOWN = 2, NOTIFY_MAP_CLOSED = 3, NOTIFY_CIRCLE_GONE = FRAME_NOTIFY_EX + 1;
constexpr float START_SECONDS = 1.5f, OVERVIEW_SECONDS = 1, OBJECT_SECONDS = 5, END_SECONDS = 1;
constexpr float FIT_STEP = 0.2f, FIT_LIMIT = 3;
constexpr float EDGE = 30, OBJECT_WIDTH = 400, OBJECT_OFFSET = 100;

Rect2f SafeRect(float width, float height) {
    return s_gmcHost.safeRect ? s_gmcHost.safeRect(width, height) : Rect2f{0, 0, width, height};
}

class CVaraMapCinematic final : public CCtlController, private IGmcSceneNotify {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // Nothing is shown yet: the scene registers and waits until OnMapCinematic has stored a
    // cinematic and Update finds it.
    void OnCreate(void*) override {
        FrameShowCursor(false);
        if (s_gmcHost.sceneRegister)
            s_gmcHost.sceneRegister(this, true);
        if (s_gmcHost.bindingContext)
            s_gmcHost.bindingContext(BINDING_CONTEXT, true);
        FrameSetExcludable(m_frameId, false);
    }

    // Undoes OnCreate's cursor, registration and binding changes, and also releases a cinematic
    // still held, so its source learns of the end even when the tour was cut short.
    void OnDestroy() override {
        if (m_cinematic && s_gmcHost.releaseCinematic)
            s_gmcHost.releaseCinematic(m_cinematic);
        m_cinematic = nullptr;
        if (s_gmcHost.sceneRegister)
            s_gmcHost.sceneRegister(this, false);
        if (s_gmcHost.bindingContext)
            s_gmcHost.bindingContext(BINDING_CONTEXT, false);
        FrameShowCursor(true);
        if (s_gmcHost.releaseSectors)
            s_gmcHost.releaseSectors();
        m_objects.Clear();
    }

    void OnMsgEx(const FrameMsgHeader* hdr, void*, void* out) override {
        if (hdr->msgId == UI_SCENE_MSG_GET_VIEW)
            *static_cast<uint32_t*>(out) = UI_SCENE_MAP_CINEMATIC;
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE)
            Update(static_cast<const FrameUpdateRecord*>(in)->elapsed);
        else if (msgId == FRAME_MSG_NOTIFY)
            OnNotify(*static_cast<const FrameNotifyRecord*>(in));
    }

    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f safe = SafeRect(record->width, record->height);
        // Kept for the camera: MoveToOverview, ShowObject and FitOverview all work from the
        // rectangle of the last arrange.
        m_safe = safe;
        // The safe rectangle counts y down from the top; frames are placed upward.
        if (const uint32_t map = Child(GMC_CHILD_MAP))
            FrameSetRect(map, Rect2f{safe.x0, record->height - safe.y1, safe.x1, record->height - safe.y0});
        const float w = safe.x1 - safe.x0;
        if (const uint32_t hint = Child(GMC_CHILD_SKIP_HINT)) {
            const Coord2f size = FrameGetNativeSize(hint);
            FrameSetPosSize(hint, Coord2f{0, 0}, size);
            FrameSetPosTopLeft(hint, Coord2f{safe.x1 - EDGE - size.x, safe.y0 + EDGE});
        }
        // With a safe rectangle from 0 to 1080 and a dialog 274 high, its top lands at 776.
        // ShowObject reads that position back.
        if (const uint32_t dialog = Child(GMC_CHILD_DIALOG)) {
            const Coord2f size = FrameMeasure(dialog, Coord2f{w - 2 * EDGE, safe.y1 - safe.y0});
            FrameSetPosSize(dialog, Coord2f{0, 0}, size);
            FrameSetPosTopLeft(dialog, Coord2f{safe.x0 + EDGE, safe.y1 - EDGE - size.y});
        }
        for (uint32_t code : {GMC_CHILD_OBJECT_A, GMC_CHILD_OBJECT_B}) {
            if (const uint32_t object = Child(code)) {
                const Coord2f size = FrameMeasure(object, Coord2f{OBJECT_WIDTH, safe.y1 - safe.y0});
                // The text's centre is 100 right of the middle: on a safe width of 1920 it is
                // 1060, and the 400 wide frame starts at 860.
                const Coord2f centre{(safe.x0 + safe.x1) / 2 + OBJECT_OFFSET, (safe.y0 + safe.y1) / 2};
                FrameSetPosSize(object, Coord2f{0, 0}, Coord2f{OBJECT_WIDTH, size.y});
                FrameSetPosTopLeft(object, Coord2f{centre.x - OBJECT_WIDTH / 2, centre.y - size.y / 2});
            }
        }
        // Compared before FitOverview stores the new size; after it the two would match and the
        // pan to the current object would be missed. It also follows the dialog's placement, which
        // decides the centre of that pan.
        const bool resized = record->width != m_fitSize.x || record->height != m_fitSize.y;
        if (resized && m_state == GMC_STATE_OBJECT && m_objectIndex >= 0)
            ShowObject(static_cast<unsigned>(m_objectIndex));
        // The circles get only their size and a corner position here; where each one appears is
        // worked out from its map point when it paints.
        for (const ObjectFrame& object : m_objects)
            if (const uint32_t circle = Child(object.code))
                FrameSetPosSize(circle, Coord2f{0, 0}, FrameGetNativeSize(circle));
        FitOverview(record->width, record->height);
    }

    uint32_t State() const { return m_state; }

private:
    struct ObjectFrame {
        uint32_t code;
        float x, y;
    };

    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void Close(uint32_t code) { FrameDestroyIfValid(Child(code)); }
    bool Animating() const { return m_renderer && m_renderer->IsAnimating(); }
    bool Instant() const { return m_flags & FLAG_INSTANT; }
    bool NextRequested() const { return m_flags & FLAG_NEXT_GROUP; }

    void OnMapCinematic(const IGmcCinematic* cinematic, uint32_t value) override {
        // A cinematic still held is let go before the new one takes its place, so at most one is
        // held.
        if (m_cinematic && s_gmcHost.releaseCinematic)
            s_gmcHost.releaseCinematic(m_cinematic);
        m_cinematic = nullptr;
        ASSERTMSG(cinematic, "mapCinematic");
        if (!cinematic)
            return;
        // One with nothing to visit is let go at once, as a finished one.
        if (!GmcCinematicCanTour(*cinematic)) {
            if (s_gmcHost.releaseCinematic)
                s_gmcHost.releaseCinematic(cinematic);
            return;
        }
        m_cinematic = cinematic;
        m_value = value;
        if (cinematic->IsInstant())
            m_flags |= FLAG_INSTANT;
    }

    // Skipping only asks the map to close. The map's closed notification then ends the tour in
    // OnNotify, the same path as any other close.
    void OnAction(uint32_t action) override {
        if (action != GMC_ACTION_SKIP || !m_cinematic || (m_cinematic->GetFlags() & GMC_FLAG_NO_SKIP))
            return;
        CloseMap();
    }

    void CloseMap() {
        // Without a map child or a host hook nothing happens, so it can be called after the map
        // has gone.
        if (const uint32_t map = Child(GMC_CHILD_MAP); map && s_gmcHost.closeMap)
            s_gmcHost.closeMap(map);
    }

    void ComputeBounds() {
        // The inverted start lets the first point set all four sides: points 10, 5 and 30, -5 give
        // 10, -5, 30, 5. If no point is added x0 stays above x1, which FitOverview takes as
        // nothing to fit.
        m_bounds = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        bool has = false;
        float x = 0, y = 0;
        if (s_gmcHost.playerPosition)
            s_gmcHost.playerPosition(&has, &x, &y);
        // The player's position widens the overview only when the host knows it; otherwise 0, 0
        // would stretch the bounds.
        if (has)
            Widen(x, y);
        for (unsigned g = 0; g < m_cinematic->GetGroupCount(); ++g)
            for (unsigned i = 0; i < m_cinematic->GetObjectCount(g); ++i) {
                const GmcObject object = m_cinematic->GetObject(g, i);
                Widen(object.x, object.y);
            }
    }
    void Widen(float x, float y) {
        m_bounds.x0 = x < m_bounds.x0 ? x : m_bounds.x0;
        m_bounds.y0 = y < m_bounds.y0 ? y : m_bounds.y0;
        m_bounds.x1 = x > m_bounds.x1 ? x : m_bounds.x1;
        m_bounds.y1 = y > m_bounds.y1 ? y : m_bounds.y1;
    }

    // Sends the camera to the centre and zoom that FitOverview found. With no renderer only the
    // circle fades, and since Animating is then false, the states that wait for the camera pass
    // straight on.
    void MoveToOverview() {
        if (m_renderer) {
            m_renderer->ZoomTo(m_overviewZoom, m_overview.x, m_overview.y);
            m_renderer->PanTo(m_overview.x, m_overview.y, Centre(m_safe), PAN_MODE_OVERVIEW);
        }
        FadeLastCircle();
    }
    static Coord2f Centre(const Rect2f& r) { return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }

    // Circles are only asked to fade; each leaves m_objects later, when its own notification
    // arrives.
    void FadeAllCircles() {
        for (const ObjectFrame& object : m_objects)
            GmcCircleFade(Child(object.code));
    }
    // Acts only for cinematics carrying the flag; otherwise visited circles stay until the group
    // changes or the tour ends. The newest circle is the last entry.
    void FadeLastCircle() {
        if (m_objects.Count() && m_cinematic && (m_cinematic->GetFlags() & GMC_FLAG_FADE_LAST_CIRCLE))
            GmcCircleFade(Child(m_objects[m_objects.Count() - 1].code));
    }
    void ReleaseSectors() {
        if (s_gmcHost.releaseSectors)
            s_gmcHost.releaseSectors();
    }
    void DoClose() {
        FadeAllCircles();
        CloseMap();
        m_state = GMC_STATE_DONE;
    }

    // Does a state's entry work and then stores it, so m_state still holds the old state while
    // that work runs. Update and GroupEnd also write m_state directly and do their own entry work,
    // so anything added to a case here does not run on those paths.
    void SetState(uint32_t state) {
        ASSERTMSG(state < GMC_STATES, "state < STATES");
        if (state >= GMC_STATES || state == m_state)
            return;
        switch (state) {
        case GMC_STATE_START: Start(); break;
        case GMC_STATE_TO_OVERVIEW:
        case GMC_STATE_END_OVERVIEW:
            if (state == GMC_STATE_END_OVERVIEW) {
                Close(GMC_CHILD_OBJECT_A);
                Close(GMC_CHILD_OBJECT_B);
                if (!NextRequested()) {
                    MoveToOverview();
                    break;
                }
            }
            if (Instant())
                SetState(state + 2);
            else
                MoveToOverview();
            break;
        case GMC_STATE_OVERVIEW: {
            m_timer = 0;
            TArray<uint32_t> maps;
            for (unsigned i = 0; i < m_cinematic->GetMapCount(); ++i)
                maps.Add(m_cinematic->GetMapId(i));
            // The id array is local and lives only for this call; the host must copy what it wants
            // to keep. A cinematic without maps passes a count of 0.
            if (s_gmcHost.prepareMaps)
                s_gmcHost.prepareMaps(maps.Data(), maps.Count());
            break;
        }
        case GMC_STATE_OBJECT:
            if (m_groupIndex < 0)
                m_groupIndex = 0;
            ASSERTMSG(m_renderer, "m_rendererManager");
            m_timer = 0;
            ShowObject(0);
            break;
        case GMC_STATE_GROUP_END:
            if (!NextRequested())
                MoveToOverview();
            break;
        case GMC_STATE_END_PAUSE:
            FadeAllCircles();
            ReleaseSectors();
            break;
        case GMC_STATE_DONE:
            if (!Child(GMC_CHILD_MAP))
                return;
            FadeAllCircles();
            CloseMap();
            break;
        default: break;
        }
        m_state = state;
    }

    // Builds the children in order of need: the map frame first, because the key registration and
    // the renderer both come from it, then the hint, and the dialog last.
    void Start() {
        const uint32_t map = FrameCreate(m_frameId, STYLES_MAP, GMC_CHILD_MAP,
                                         s_gmcHost.worldMapProc ? s_gmcHost.worldMapProc : FrameDefaultProc, nullptr);
        if (map) {
            FrameSetMouseInput(map, 0);
            FrameSetDepth(map, 0);
        }
        // A cinematic that may not be skipped gets neither the key nor the hint, matching the test
        // in OnAction.
        if (!(m_cinematic->GetFlags() & GMC_FLAG_NO_SKIP)) {
            if (map)
                FrameRegisterKeyCode(map, KEY_TAB, KEY_TAB_FLAGS);
            const char16_t* key = s_gmcHost.actionKeyText ? s_gmcHost.actionKeyText(GMC_ACTION_SKIP) : nullptr;
            ASSERTMSG(key, "action");
            if (const uint32_t hint =
                    FrameCreate(m_frameId, STYLES_DIALOG, GMC_CHILD_SKIP_HINT, CtlDialogTextProc, nullptr)) {
                // The key's name is plain text: a literal line makes it the
                // coded text the hint's parameter takes.
                TArray<char16_t> keyCoded, coded;
                const TextCoded keyText = TextSetBufferStrWithParams(
                    &keyCoded, UI_TEXT_LITERAL_LINE,
                    {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{key ? key : u""})});
                TextSetBufferStrWithParams(&coded, TEXT_SKIP_HINT, {TextParam::Coded(TEXT_SKIP_HINT_KEY, keyText)});
                CtlTextSetCodedText(hint, coded.Data());
            }
        }
        // Stays null without a map or a hook, so camera code must test it before use.
        m_renderer = map && s_gmcHost.renderer ? s_gmcHost.renderer(map) : nullptr;
        ASSERTMSG(m_cinematic->GetGroupCount(), "m_mapCinematic->GetCinematicGroupCount()");
        // The parameter is a local; the dialog takes what it needs from it during creation. A
        // first group without a voice reports done from there.
        GmcDialogParam param{m_cinematic, 0, m_value};
        FrameCreate(m_frameId, STYLES_DIALOG, GMC_CHILD_DIALOG, GmcDialogProc, &param);
    }

    void Update(float elapsed) {
        // While the camera moves, the scene is arranged again on each update, so its children
        // follow the map.
        if (m_objects.Count() && Animating())
            FrameInvalidateArrange(m_frameId);
        switch (m_state) {
        case GMC_STATE_WAITING:
            // The timer must be non-zero, so the first update only adds its time and the tour
            // starts on a later one at the earliest.
            if (m_timer != 0 && m_cinematic) {
                ComputeBounds();
                SetState(GMC_STATE_START);
                // The waiting time is dropped so that START counts its 1.5 seconds from zero.
                m_timer = 0;
            } else {
                m_timer += elapsed;
            }
            break;
        case GMC_STATE_START:
            m_timer += elapsed;
            if (m_timer >= START_SECONDS) {
                if (Instant())
                    SetState(GMC_STATE_OBJECT);
                else
                    MoveToOverview();
                m_state = GMC_STATE_TO_OVERVIEW;
            }
            break;
        // Leaves only when the renderer has stopped animating; there is no time limit on the
        // camera's move.
        case GMC_STATE_TO_OVERVIEW:
            if (!Animating())
                SetState(GMC_STATE_OVERVIEW);
            break;
        case GMC_STATE_OVERVIEW:
            m_timer += elapsed;
            if (m_timer >= OVERVIEW_SECONDS) {
                if (m_groupIndex < 0)
                    m_groupIndex = 0;
                m_timer = 0;
                // The object is shown and the state written directly, without SetState's entry
                // work, so the timer is cleared here as well.
                ShowObject(0);
                m_state = GMC_STATE_OBJECT;
            }
            break;
        case GMC_STATE_OBJECT:
            m_timer += elapsed;
            // Each object has five seconds: in a group of two, the second appears at 5 and the
            // group ends at 10.
            if (m_timer >= OBJECT_SECONDS) {
                m_timer = 0;
                const unsigned next = static_cast<unsigned>(m_objectIndex + 1);
                if (next < m_cinematic->GetObjectCount(static_cast<unsigned>(m_groupIndex))) {
                    ShowObject(next);
                } else {
                    // If the voice is still speaking, the camera returns to the overview while
                    // GROUP_END waits; if it is done, the next group follows without that detour.
                    if (!NextRequested())
                        MoveToOverview();
                    m_state = GMC_STATE_GROUP_END;
                }
            }
            break;
        case GMC_STATE_GROUP_END: GroupEnd(); break;
        case GMC_STATE_END_OVERVIEW:
            if (Instant()) {
                DoClose();
            } else if (!Animating()) {
                // The circles and sectors go as soon as the camera rests; the map stays up for one
                // more second before it is closed.
                FadeAllCircles();
                ReleaseSectors();
                m_timer = 0;
                m_state = GMC_STATE_END_PAUSE;
            }
            break;
        case GMC_STATE_END_PAUSE:
            m_timer += elapsed;
            if (m_timer >= END_SECONDS)
                DoClose();
            break;
        case GMC_STATE_DONE: break;
        default: ASSERTMSG(false, "No valid case for switch variable 'm_state'"); break;
        }
    }

    // Waits for the dialog's done notification, then starts the next group or, after the last,
    // goes back to the overview to finish.
    void GroupEnd() {
        if (!NextRequested())
            return;
        const unsigned next = static_cast<unsigned>(m_groupIndex + 1);
        if (next < m_cinematic->GetGroupCount()) {
            m_groupIndex = static_cast<int32_t>(next);
            // Each group counts its objects from 0. Without this reset, after a group of one
            // object the next group's object 0 would look already shown, and ShowObject would only
            // pan.
            m_objectIndex = -1;
            // Cleared before the message goes out, because a group without a voice may report done
            // while it is being handled. Clearing afterwards would lose that report and leave the
            // tour waiting in GROUP_END.
            m_flags &= ~FLAG_NEXT_GROUP;
            GmcDialogGroupMsg msg{next};
            if (const uint32_t dialog = Child(GMC_CHILD_DIALOG))
                FrameSendMsg(dialog, FRAME_MSG_EX, &msg, nullptr);
            // The old group's circles start fading before ShowObject adds the new one, which must
            // not fade with them.
            FadeAllCircles();
            m_timer = 0;
            ShowObject(0);
            m_state = GMC_STATE_OBJECT;
            return;
        }
        // Only the object texts go now; the dialog stays until the map closes.
        Close(GMC_CHILD_OBJECT_A);
        Close(GMC_CHILD_OBJECT_B);
        if (Instant())
            SetState(GMC_STATE_DONE);
        else
            MoveToOverview();
        m_state = GMC_STATE_END_OVERVIEW;
    }

    // Moves the camera to an object of the current group and, if it is not the current one
    // already, creates its text and circle. Calling it again with the same index only repeats the
    // pan, which OnArrange relies on after a resize.
    void ShowObject(unsigned index) {
        ASSERTMSG(m_groupIndex >= 0 && static_cast<unsigned>(m_groupIndex) < m_cinematic->GetGroupCount(),
                  "m_currentGroupIndex < m_mapCinematic->GetCinematicGroupCount()");
        const unsigned group = static_cast<unsigned>(m_groupIndex);
        ASSERTMSG(index < m_cinematic->GetObjectCount(group), "index < group->GetMapObjectCount()");
        // The assertion alone does not stop the call, so an index past the group's end also
        // returns here.
        if (index >= m_cinematic->GetObjectCount(group))
            return;
        const GmcObject object = m_cinematic->GetObject(group, index);
        if (static_cast<int32_t>(index) != m_objectIndex) {
            uint32_t code = GMC_CHILD_OBJECT_A;
            // The new text takes the code the old one does not hold. After an object without text
            // neither exists, and A is used again.
            if (Child(GMC_CHILD_OBJECT_A)) {
                Close(GMC_CHILD_OBJECT_A);
                code = GMC_CHILD_OBJECT_B;
            } else {
                Close(GMC_CHILD_OBJECT_B);
            }
            if (object.text && *object.text) {
                if (const uint32_t dialog = FrameCreate(m_frameId, STYLES_DIALOG, code, CtlDialogTextProc, nullptr))
                    CtlTextSetRawText(dialog, object.text);
            }
            // This must precede the new entry, as it fades whichever circle is last in the list.
            FadeLastCircle();
            GmcCircleParam param{object.x, object.y, m_renderer};
            const uint32_t circle = FrameCreate(m_frameId, STYLES_CIRCLE, m_nextCode, GmcCircleProc, &param);
            if (circle) {
                FrameSetDepth(circle, 1);
                m_objects.Add(ObjectFrame{m_nextCode, object.x, object.y});
            }
            // Codes are not reused, even if creation failed, so an old circle still fading cannot
            // be mistaken for a new one when it reports its end.
            ++m_nextCode;
        }
        // The object goes to the middle of the room the cinematic dialog
        // leaves above it.
        Rect2f free = m_safe;
        if (const uint32_t dialog = Child(GMC_CHILD_DIALOG)) {
            const float top = FrameGetPosTopLeft(dialog).y;
            // A dialog top outside the safe rectangle is ignored, and the full height is used.
            // With a range of 0 to 1080 and a top at 776, the object is centred at 388 rather than
            // 540.
            if (top > free.y0 && top < free.y1)
                free.y1 = top;
        }
        if (m_renderer)
            m_renderer->PanTo(object.x, object.y, Centre(free), 0);
        // Stored last, since the comparison above needs the index of the object shown before.
        m_objectIndex = static_cast<int32_t>(index);
    }

    void OnNotify(const FrameNotifyRecord& record) {
        if (record.childCode == GMC_CHILD_MAP) {
            // The map frame going hands the view back to the world, unless the
            // scene goes with it: the interface taken down as the client ends
            // has no world (and no controlled character) to return to.
            if (record.notifyId == NOTIFY_MAP_SHOWN && !FrameIsDestroying(m_frameId) && s_gmcHost.currentView &&
                s_gmcHost.currentView() == VIEW_MAP_CINEMATIC && s_gmcHost.setView) {
                s_gmcHost.setView(VIEW_GAMEPLAY);
            } else if (record.notifyId == NOTIFY_MAP_CLOSED && !record.value) {
                // The world map tells its open state as the value: only a
                // close ends the tour.
                if (m_state != GMC_STATE_DONE)
                    DoClose();
                for (uint32_t code : {GMC_CHILD_DIALOG, GMC_CHILD_OBJECT_A, GMC_CHILD_OBJECT_B, GMC_CHILD_SKIP_HINT})
                    Close(code);
                // Remaining circles are destroyed outright, without waiting for their fades, and
                // the list is emptied with them.
                for (const ObjectFrame& object : m_objects)
                    Close(object.code);
                m_objects.Clear();
            }
        } else if (record.childCode == GMC_CHILD_DIALOG && record.notifyId == GMC_NOTIFY_GROUP_DONE) {
            // Only the flag is set. A voice that ends early does not cut the group short, as the
            // flag is acted on once all its objects have had their time.
            m_flags |= FLAG_NEXT_GROUP;
        } else if (record.childCode >= GMC_CHILD_CIRCLES && record.childCode <= 0xFFFFFF &&
                   record.notifyId == NOTIFY_CIRCLE_GONE) {
            // The entry is found by child code, because circles can end in a different order from
            // the list. Once removed it is no longer arranged or asked to fade.
            for (unsigned i = 0; i < m_objects.Count(); ++i)
                if (m_objects[i].code == record.childCode) {
                    m_objects.RemoveAt(i);
                    break;
                }
        }
    }

    // The first zoom from 0 up at which every object fits the map frame.
    void FitOverview(float width, float height) {
        // Runs on every arrange but fits only once per size. Calls made before the renderer and
        // bounds exist leave m_fitted false, so a later arrange of the same size still does the
        // work.
        if (m_fitted && width == m_fitSize.x && height == m_fitSize.y)
            return;
        m_fitSize = Coord2f{width, height};
        if (!m_renderer || m_bounds.x0 > m_bounds.x1)
            return;
        m_fitted = true;
        float x = 0, y = 0, zoom = 0;
        // The search has to move the real view to test each zoom, so the current view is saved
        // here and put back at the end.
        m_renderer->GetView(&x, &y, &zoom);
        const Coord2f centre{(m_bounds.x0 + m_bounds.x1) / 2, (m_bounds.y0 + m_bounds.y1) / 2};
        m_overview = centre;
        // Zoom 0 stands if no step below FIT_LIMIT fits.
        m_overviewZoom = 0;
        const Rect2f area = m_safe;
        for (float z = 0; z < FIT_LIMIT; z += FIT_STEP) {
            m_renderer->SetView(centre.x, centre.y, z);
            // Only two opposite corners of the bounds are tested. If they fall outside at 0 and
            // 0.2 but inside at 0.4, the overview uses 0.4.
            const Coord2f a = m_renderer->Project(m_bounds.x0, m_bounds.y0);
            const Coord2f b = m_renderer->Project(m_bounds.x1, m_bounds.y1);
            const auto inside = [&](Coord2f p) {
                return p.x >= area.x0 && p.x <= area.x1 && p.y >= area.y0 && p.y <= area.y1;
            };
            if (inside(a) && inside(b)) {
                m_overviewZoom = z;
                break;
            }
        }
        m_renderer->SetView(x, y, zoom);
    }

    // In order of creation, newest last; holds circles not yet known to be gone.
    TArray<ObjectFrame> m_objects;
    // -1 until the first object of a group is shown.
    int32_t m_objectIndex = -1;
    uint32_t m_flags = 0;
    // Handed out by the host for the map frame; the scene does not own it.
    IGmcMapRenderer* m_renderer = nullptr;
    Rect2f m_bounds{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    uint32_t m_nextCode = GMC_CHILD_CIRCLES;
    bool m_fitted = false;
    // The size of the last fit attempt, which OnArrange also uses to notice a resize.
    Coord2f m_fitSize{0, 0};
    Coord2f m_overview{0, 0};
    float m_overviewZoom = 0;
    Rect2f m_safe{0, 0, 0, 0};
    uint32_t m_value = 0;
    uint32_t m_state = GMC_STATE_WAITING;
    // Shared by all timed states, so each must start from zero; in WAITING it only shows that an
    // update has passed.
    float m_timer = 0;
    const IGmcCinematic* m_cinematic = nullptr;
    int32_t m_groupIndex = -1;
};

}  // namespace
}  // namespace GmcScene

// Refuses a cinematic with no groups or with any empty group. ShowObject(0) depends on this, as
// each group it enters must have a first object.
bool GmcCinematicCanTour(const IGmcCinematic& cinematic) {
    const unsigned groups = cinematic.GetGroupCount();
    if (!DATA_CHECK_OK(groups, "map cinematic: no group to show"))
        return false;
    for (unsigned g = 0; g < groups; ++g)
        if (!DATA_CHECK_OK(cinematic.GetObjectCount(g), "map cinematic: group %u has no object", g))
            return false;
    return true;
}

void VaraMapCinematicProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<GmcScene::CVaraMapCinematic>::Proc(hdr, in, out);
}

uint32_t VaraMapCinematicState(uint32_t sceneFrameId) {
    // The class is checked before the cast, so any other frame id answers GMC_STATES, which is not
    // a state.
    if (!FrameHasClass(sceneFrameId, VaraMapCinematicProc))
        return GMC_STATES;
    const auto* scene = static_cast<const GmcScene::CVaraMapCinematic*>(FrameGetInstance(sceneFrameId));
    return scene ? scene->State() : GMC_STATES;
}

// The table is copied, so the caller's struct need not outlive the call, but whatever the hooks
// point to must.
void GmcSetHost(const GmcHost& host) { GmcScene::s_gmcHost = host; }
const GmcHost& GmcGetHost() { return GmcScene::s_gmcHost; }
