// The instance travel button and its tooltip.

#include "Vara/Ui/Widgets/Dialog/DlgInstanceTravelButton.h"

#include <algorithm>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlMessageBox.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlDialogMessageBox.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlPrompt.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/PromptManager/PromptManager.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Pvp/PvpCliTeam.h"

namespace DlgInstanceTravelFile {

// The HUD's leave art: the normal look, the countdown's (the glowing one)
// and the pressed one.
constexpr uint32_t ICON_NORMAL = 197017, ICON_COUNTDOWN = 197018, ICON_PUSHED = 197019;
// One timer id serves the tooltip and the button, because each sets it on its own frame and tests
// for it in its own message handler.
constexpr uint32_t TIMER_TICK = 0;
constexpr float TICK_SECONDS = 1.0f;
// These ids are handed to AddButtonEx and come back as buttonId in OnPromptButton, which acts on
// PROMPT_YES alone; a No changes nothing there.
constexpr uint32_t PROMPT_YES = 0, PROMPT_NO = 1;
constexpr uint32_t MESSAGE_BOX_STYLES = 0x8000;
constexpr uint32_t SECOND_ATTENTION_STYLES = 0x4400;

// Each wrapper below tests its own entry and otherwise asks the live context, so a partly filled
// struct works and a default one means live behaviour throughout.
DlgTravelSources s_sources;
void (*s_report)(const char*) = nullptr;
void Report(const char* what) {
    if (s_report)
        s_report(what);
}

bool ActivityMap() { return s_sources.activityMap ? s_sources.activityMap() : MissionIsCurrentMapActivity(); }
bool OtherModeMap() { return s_sources.otherModeMap ? s_sources.otherModeMap() : MissionIsCurrentMapOtherMode(); }
bool NonDefaultMode() {
    return s_sources.nonDefaultMode ? s_sources.nonDefaultMode() : MissionIsCurrentMapNonDefaultMode();
}
// The map definition is tested before the flag, so while the map is not yet known the live answer
// is false and the flag is not read.
bool Flag11Map() {
    if (s_sources.flag11Map)
        return s_sources.flag11Map();
    return MissionCliGetMapDef() && MissionCurrentMapFlag11();
}
// Without an instance context the state is 0, the same as no custom instance. Callers test it in
// two ways: the tint and the tooltip want exactly 1, while a click on a flag 11 map treats any
// non-zero state as custom.
uint32_t CustomState() {
    if (s_sources.customInstanceState)
        return s_sources.customInstanceState();
    const InstanceClient::CContext* instance = InstanceClientContext();
    return instance ? instance->GetCustomInstanceState() : 0;
}
bool HasDeadline() { return s_sources.hasDeadline ? s_sources.hasDeadline() : MissionCliHasDeadline799(); }
uint32_t Deadline() { return s_sources.deadline ? s_sources.deadline() : MissionCliGetDeadline799(); }
// Must count in the same unit and from the same epoch as Deadline(), since
// DlgInstanceTravelTipText subtracts one from the other.
uint32_t Now() { return s_sources.now ? s_sources.now() : TimeGetSecondsSince2001Utc(); }
uint32_t ReturnMapName() {
    // Asked every second: the quiet lookup; the button logs a miss once itself.
    return s_sources.returnMapName ? s_sources.returnMapName() : DlgInstanceFindReturnMapNameText();
}
// The report goes out before the request, so "returns" tells that a return was tried, not that it
// succeeded. LeaveNow and LeaveMatch keep the same order.
bool ReturnToLastMap() {
    Report("returns");
    if (s_sources.returnToLastMap)
        return s_sources.returnToLastMap();
    InstanceClient::CContext* instance = InstanceClientContext();
    return instance && instance->ReturnToLastMap();
}
bool LeaveNow() {
    Report("leaves now");
    return s_sources.leaveNow ? s_sources.leaveNow() : MissionCliSend305();
}

// Without a PvP context the answer is false, which makes Refresh disable the button on a map of a
// non-default mode that has no countdown.
bool CanLeaveMatch() {
    if (s_sources.canLeaveMatch)
        return s_sources.canLeaveMatch();
    const PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    return pvp && pvp->CanLeave();
}
bool LeaveMatch() {
    Report("leaves the match");
    if (s_sources.leaveMatch)
        return s_sources.leaveMatch();
    PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    return pvp && pvp->RequestLeave301();
}
// Decides whether CTravelButton keeps polling: its timer is set again only while this is false.
bool MapKnown() { return s_sources.mapKnown ? s_sources.mapKnown() : MissionCliGetMapDef() != nullptr; }

// The returned words belong to the caller's buffer, so the buffer must outlive their use and a
// further call on it replaces them. Texts needed together in one call therefore need a buffer
// each.
const char16_t* Coded(TArray<char16_t>* buffer, uint32_t text) { return TextSetBufferStr(buffer, text).words; }

// ---- the tooltip ----

class CTravelTip final : public CCtlController {
public:
    void OnCreate(void*) override {
        TArray<char16_t> text;
        DlgInstanceTravelTipText(&text);
        FrameCreate(m_frameId, 0, 0, CtlTextProc, text.Data());
        // The timer is set even when no countdown runs, so one that begins while the tooltip is
        // open is picked up at the next tick.
        FrameSetTimer(m_frameId, TIMER_TICK, TICK_SECONDS);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        if (const uint32_t text = FrameGetChild(m_frameId, 0))
            *record->nativeSize = FrameMeasure(text, Coord2f{record->maxWidth, record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t text = FrameGetChild(m_frameId, 0);
        if (!text)
            return;
        // Centres the text in the space given: a 120 x 16 text in a 200 x 40 record lands at (40,
        // 12).
        const Coord2f size = FrameMeasure(text, Coord2f{record->width, record->height});
        FrameSetPosSize(text, Coord2f{(record->width - size.x) / 2, (record->height - size.y) / 2}, size);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_TIMER || static_cast<const FrameTimerRecord*>(in)->id != TIMER_TICK)
            return;
        // The countdown moves once a second, for as long as one runs.
        if (HasDeadline()) {
            TArray<char16_t> text;
            DlgInstanceTravelTipText(&text);
            if (const uint32_t child = FrameGetChild(m_frameId, 0)) {
                CtlTextSetCodedText(child, text.Data());
                // The new time can have another width than the old one, so the tooltip has to be
                // measured again and not just redrawn.
                FrameInvalidateMeasure(m_frameId);
            }
        }
        // Set again on every tick, with or without a countdown; leaving this out of either case
        // would stop the updates.
        FrameSetTimer(m_frameId, TIMER_TICK, TICK_SECONDS);
    }
};

// ---- the second button's tooltip ----

class CTravelProgressTip final : public CCtlController, private MissionClient::IMissionClientNotify {
public:
    void OnCreate(void* param) override {
        // The mission context's values are the starting point; a create param replaces both of
        // them together, so a caller cannot override the progress alone.
        DlgTravelProgressParam travel{MissionCliGetTravelTarget(), MissionCliGetTravelProgress()};
        if (param)
            travel = *static_cast<const DlgTravelProgressParam*>(param);
        TArray<char16_t> name, text;
        // A target the content has no name for goes without its name.
        if (const uint32_t nameText = travel.targetMapId ? DlgInstanceMapNameText(travel.targetMapId) : 0) {
            // The name is encoded into its own buffer because the parameter below refers to its
            // data while the sentence is being built into the other one.
            TextSetBufferStr(&name, nameText);
            TextSetBufferStrWithParams(&text, DLG_TRAVEL_TEXT_TIP_TARGET,
                                       {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{name.Data()})});
        } else {
            TextSetBufferStr(&text, DLG_TRAVEL_TEXT_TIP_TARGET);
        }
        FrameCreate(m_frameId, 0, DLG_TRAVEL_TIP_CHILD_TARGET, CtlTextProc, text.Data());
        const uint32_t bar = FrameCreate(m_frameId, 0, DLG_TRAVEL_TIP_CHILD_BAR, CtlProgressProc, nullptr);
        FrameSetMouseInput(bar, 0);
        CtlProgressColors colors;
        // The defaults have to be filled in before mainFill is changed; the other way round they
        // would overwrite it.
        CtlProgressStyleInit(&colors);
        colors.mainFill = DLG_TRAVEL_TIP_BAR_COLOR;
        CtlProgressSetColors(bar, colors);
        CtlProgressSetRatio(bar, travel.progress);
        TextSetBufferStr(&text, DLG_TRAVEL_TEXT_TIP_NOTE);
        const uint32_t note = FrameCreate(m_frameId, 0, DLG_TRAVEL_TIP_CHILD_NOTE, CtlTextProc, text.Data());
        CtlTextSetColor(note, DLG_TRAVEL_TIP_NOTE_COLOR);
        // Registered last, when the bar already exists and can take progress. The result is kept
        // so that OnDestroy removes only a registration that was made.
        m_mission = MissionCliAddNotify(this);
    }
    void OnDestroy() override {
        if (m_mission)
            MissionCliRemoveNotify(this);
    }
    // The width is the widest of the minimum and the two texts, the height the sum of the rows and
    // one gap. A 150 x 16 target and a 200 x 32 note give 200 wide and 16 + 10 + 32 + 5 = 63 high.
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f limit{record->maxWidth, record->maxHeight};
        const Coord2f target = Size(DLG_TRAVEL_TIP_CHILD_TARGET, limit), note = Size(DLG_TRAVEL_TIP_CHILD_NOTE, limit);
        *record->nativeSize = Coord2f{std::max({DLG_TRAVEL_TIP_MIN_WIDTH, target.x, note.x}),
                                      target.y + DLG_TRAVEL_TIP_BAR_HEIGHT + note.y + DLG_TRAVEL_TIP_GAP};
    }
    // Stacks the rows in the order OnMeasure adds them up, so the two must change together. With a
    // target 16 high the bar starts at y 16 and the note at 16 + 10 + 5 = 31; the gap lies between
    // bar and note only.
    void OnArrange(FrameArrangeRecord* record) override {
        const Coord2f limit{record->width, record->height};
        const Coord2f target = Size(DLG_TRAVEL_TIP_CHILD_TARGET, limit), note = Size(DLG_TRAVEL_TIP_CHILD_NOTE, limit);
        float y = 0;
        if (const uint32_t child = FrameGetChild(m_frameId, DLG_TRAVEL_TIP_CHILD_TARGET))
            FrameSetPosSize(child, Coord2f{0, y}, target);
        y += target.y;
        // The bar is as wide as the target text but at least the minimum, and stays inside the
        // record: a 150 wide target gives 176, or 160 when the record is only 160 wide.
        const float barWidth = std::min(std::max(target.x, DLG_TRAVEL_TIP_MIN_WIDTH), record->width);
        if (const uint32_t bar = FrameGetChild(m_frameId, DLG_TRAVEL_TIP_CHILD_BAR))
            FrameSetPosSize(bar, Coord2f{0, y}, Coord2f{barWidth, DLG_TRAVEL_TIP_BAR_HEIGHT});
        y += DLG_TRAVEL_TIP_BAR_HEIGHT + DLG_TRAVEL_TIP_GAP;
        if (const uint32_t child = FrameGetChild(m_frameId, DLG_TRAVEL_TIP_CHILD_NOTE))
            FrameSetPosSize(child, Coord2f{0, y}, note);
    }

private:
    // A missing child counts as 0 x 0, so measuring and arranging carry on without it.
    Coord2f Size(uint32_t childCode, Coord2f limit) const {
        const uint32_t child = FrameGetChild(m_frameId, childCode);
        return child ? FrameMeasure(child, limit) : Coord2f{0, 0};
    }
    // Only the ratio changes. The bar's size does not depend on the progress, so no new layout is
    // needed.
    void OnTravelProgress(float progress) override {
        if (const uint32_t bar = FrameGetChild(m_frameId, DLG_TRAVEL_TIP_CHILD_BAR))
            CtlProgressSetRatio(bar, progress);
    }
    // Keeps OnDestroy from removing a listener from a mission context that is already gone.
    void OnContextDestroyed() override { m_mission = false; }

    bool m_mission = false;
};

// ---- the button ----

class CTravelButton final : public CCtlController,
                            private ICtlPromptNotify,
                            private Ui::IAnimControllerNotify,
                            private MissionClient::IMissionClientNotify,
                            private InstanceClient::IInfiniteDungeonNotify,
                            private PvpVaraClient::IContextNotify {
public:
    void OnCreate(void*) override {
        // The icon set holds pointers to the characters of these two names, so both must stay
        // alive until the second FrameCreate below has run.
        const CtlArtName normal = CtlArtFileName(HasDeadline() ? ICON_COUNTDOWN : ICON_NORMAL),
                         pushed = CtlArtFileName(ICON_PUSHED);
        CtlBtnIconSet icons{64, 64, 0, 0, 64, 64, normal.chars, nullptr, pushed.chars, nullptr};
        const uint32_t exit = FrameCreate(m_frameId, 0x30, DLG_TRAVEL_CHILD_EXIT, CtlBtnIconProc, &icons);
        FrameSetMouseInput(exit, 0x11F);
        // Hidden until the map gives it something to leave.
        FrameShow(exit, false);
        CtlBtnIconSetToolTipFrameProc(exit, DlgInstanceTravelTipProc);
        const uint32_t second = FrameCreate(m_frameId, 0, DLG_TRAVEL_CHILD_SECOND, CtlBtnIconProc, &icons);
        FrameSetMouseInput(second, 0x11F);
        FrameShow(second, false);
        CtlBtnIconSetToolTipFrameProc(second, DlgTravelProgressTipProc);
        // Read once here, because a travel made ready before the listener is added would otherwise
        // go unnoticed. From here on the mission's notifications keep the flag up to date.
        m_secondWanted = MissionCliGetTravelTarget() != 0;
        // This registration and the three after it each set a flag when made, and OnDestroy undoes
        // just those whose flag is still set.
        if (Ui::AcController* anim = Ui::AnimControllerGet()) {
            anim->Register(this);
            m_anim = true;
        }
        m_mission = MissionCliAddNotify(this);
        if (InstanceClient::CContext* instance = InstanceClientContext()) {
            instance->AddListener(this);
            m_instance = true;
        }
        if (PvpVaraClient::CContext* pvp = PvpVaraClientContext()) {
            pvp->AddNotify(this);
            m_pvp = true;
        }
        // Comes after the children, m_secondWanted and the registrations, because it reads the
        // first two and decides what is shown from the start.
        Refresh();
        ApplyOpacity();
        // The map's kind is only known once the session names it: until
        // then, look again once a second.
        if (!MapKnown())
            FrameSetTimer(m_frameId, TIMER_TICK, TICK_SECONDS);
    }
    // The contexts are fetched again instead of being kept as pointers, so one that has gone since
    // OnCreate is skipped.
    void OnDestroy() override {
        if (m_anim)
            if (Ui::AcController* anim = Ui::AnimControllerGet())
                anim->Unregister(this);
        if (m_mission)
            MissionCliRemoveNotify(this);
        if (m_instance)
            if (InstanceClient::CContext* instance = InstanceClientContext())
                instance->RemoveListener(this);
        if (m_pvp)
            if (PvpVaraClient::CContext* pvp = PvpVaraClientContext())
                pvp->RemoveNotify(this);
        // Clears the usable flag, as the frame whose centre the anchor point holds is about to
        // disappear.
        Ui::AnchorPointSetFlags(DLG_TRAVEL_ANCHOR_POINT, 0);
    }
    // Counts the shown buttons: two give 64 x 32, one gives 32 x 32, none gives 0 x 0, which the
    // clamp lifts to 1 x 1. Raising the upper bound to at least 1 keeps it from falling below the
    // lower one, which std::clamp does not allow.
    void OnMeasure(FrameMeasureRecord* record) override {
        const int shown = IsShown(Exit()) + IsShown(Second());
        const float w = shown * DLG_TRAVEL_BUTTON_SIZE, h = shown ? DLG_TRAVEL_BUTTON_SIZE : 0;
        *record->nativeSize = Coord2f{std::clamp(w, 1.0f, std::max(1.0f, record->maxWidth)),
                                      std::clamp(h, 1.0f, std::max(1.0f, record->maxHeight))};
    }
    // Places the buttons from the right edge leftwards. In a content rect 64 wide the exit button
    // sits at x 32 and the second at 0; with the exit button hidden the second moves to 32.
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f& r = record->content;
        const float y = (r.y0 + r.y1 - DLG_TRAVEL_BUTTON_SIZE) / 2;
        float right = r.x1;
        if (const uint32_t exit = Exit()) {
            FrameSetPosSize(exit, Coord2f{right - DLG_TRAVEL_BUTTON_SIZE, y},
                            Coord2f{DLG_TRAVEL_BUTTON_SIZE, DLG_TRAVEL_BUTTON_SIZE});
            // A hidden exit button still gets its position, but only a shown one takes up space.
            if (FrameIsShown(exit))
                right -= DLG_TRAVEL_BUTTON_SIZE;
        }
        if (const uint32_t second = Second()) {
            FrameSetPosSize(second, Coord2f{right - DLG_TRAVEL_BUTTON_SIZE, y},
                            Coord2f{DLG_TRAVEL_BUTTON_SIZE, DLG_TRAVEL_BUTTON_SIZE});
            // The ring is given the button's middle and not its corner: for a button at (0, 0)
            // that is (16, 16).
            Ui::AttentionAnimationSetPos(m_frameId, DLG_TRAVEL_CHILD_SECOND_ATTENTION,
                                     Coord2f{right - DLG_TRAVEL_BUTTON_SIZE / 2, y + DLG_TRAVEL_BUTTON_SIZE / 2});
        }
        // The countdown's message box uses the same child code as the return and leave prompts, so
        // this loop places all the questions.
        for (const uint32_t code : {DLG_TRAVEL_CHILD_CONFIRM, DLG_TRAVEL_CHILD_SECOND_CONFIRM}) {
            const uint32_t prompt = FrameGetChild(m_frameId, code);
            if (!prompt)
                continue;
            // The question stands over the middle of the screen.
            const Rect2f screen = FrameGetRect(FrameGetRootId());
            // Child positions are relative to this frame, so its own origin is taken off the
            // screen position. On a 1000 x 600 screen a 400 x 200 prompt belongs at (300, 200);
            // with this frame at (900, 500) that becomes (-600, -300).
            const Rect2f own = FrameGetRect(m_frameId);
            const Coord2f size = FrameMeasure(prompt, Coord2f{CTL_PROMPT_WIDTH, screen.y1 - screen.y0});
            FrameSetPosSize(prompt,
                            Coord2f{(screen.x0 + screen.x1 - size.x) / 2 - own.x0,
                                    (screen.y0 + screen.y1 - size.y) / 2 - own.y0},
                            size);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_TIMER:
            if (static_cast<const FrameTimerRecord*>(in)->id == TIMER_TICK) {
                // Refreshed before the test below, so the tick that first finds the map known
                // still updates the button, and then the polling ends.
                Refresh();
                if (!MapKnown())
                    FrameSetTimer(m_frameId, TIMER_TICK, TICK_SECONDS);
            }
            break;
        case FRAME_MSG_MOVED:
        // The anchor point is worked out from this frame's rect and visibility, so either message
        // can make it out of date.
        case FRAME_MSG_VISIBLE: PublishAnchor(); break;
        case FRAME_MSG_NOTIFY: OnNotify(static_cast<FrameNotifyRecord*>(in)); break;
        default: break;
        }
    }

private:
    uint32_t Exit() const { return FrameGetChild(m_frameId, DLG_TRAVEL_CHILD_EXIT); }
    uint32_t Second() const { return FrameGetChild(m_frameId, DLG_TRAVEL_CHILD_SECOND); }
    // A frame id of 0, meaning no such child, counts as not shown. OnMeasure adds the results up
    // as 0 or 1.
    static bool IsShown(uint32_t frameId) { return frameId && FrameIsShown(frameId); }

    // The point is usable only while this frame and at least one of its buttons are shown. The
    // position is set before the flag, so the point is not marked usable with an old position. The
    // offset is half the frame's size, its centre.
    void PublishAnchor() {
        const bool usable = (IsShown(Exit()) || IsShown(Second())) && FrameIsShown(m_frameId);
        if (usable) {
            const Rect2f r = FrameGetRect(m_frameId);
            Ui::AnchorPointSetFromFrame(m_frameId, DLG_TRAVEL_ANCHOR_POINT,
                                    Coord2f{(r.x1 - r.x0) / 2, (r.y1 - r.y0) / 2});
        }
        Ui::AnchorPointSetFlags(DLG_TRAVEL_ANCHOR_POINT, usable ? Ui::ANCHOR_POINT_FLAG_USABLE : 0);
    }

    // Brings both buttons in line with the current state. It compares each wanted value with the
    // present one and acts on differences only, so every notification and tick can call it freely.
    void Refresh() {
        const uint32_t exit = Exit();
        if (!exit)
            return;
        bool show = DlgInstanceTravelIsWanted();
        if (show && !ReturnMapName()) {
            // Nowhere to go back to: the button would only fail.
            if (!m_noMapLogged)
                LogPrintfA(LOG_ERROR, "travel button: no map to return to; the button stays hidden");
            // Not cleared again, so this error is written once in the button's life however often
            // Refresh runs.
            m_noMapLogged = true;
            show = false;
        }
        if (show) {
            // A countdown can always be cut short; a match only left while
            // the game lets the player go.
            uint32_t tint = 0xFFFFFFFF;
            bool enabled = true;
            // While a countdown runs the button stays untinted and enabled whatever the map is.
            // Otherwise custom state 1 is tested before the mode, so such an instance is tinted
            // and does not depend on the PvP game.
            if (!HasDeadline()) {
                if (CustomState() == 1)
                    tint = DLG_TRAVEL_TINT_CUSTOM;
                else if (NonDefaultMode())
                    enabled = CanLeaveMatch();
            }
            // m_tint remembers the colour last set on the exit button, so the control is called
            // only on a change.
            if (tint != m_tint) {
                CtlBtnIconSetColor(exit, tint);
                m_tint = tint;
            }
            if (FrameIsEnabled(exit) != enabled) {
                FrameEnable(exit, enabled);
                Report(enabled ? "enabled" : "disabled");
            }
        }
        // Set for changes of visibility only; tint and enabling leave the size as it is and need
        // no new layout.
        bool moved = false;
        if (FrameIsShown(exit) != show) {
            FrameShow(exit, show);
            Report(show ? "shows" : "hides");
            moved = true;
        }
        // The second button follows the mission's travel, with its
        // attention ring while shown.
        if (const uint32_t second = Second(); second && FrameIsShown(second) != m_secondWanted) {
            FrameShow(second, m_secondWanted);
            Report(m_secondWanted ? "shows travel" : "hides travel");
            moved = true;
        }
        // Looked up on each call, so a ring that is already shown is not created twice. When the
        // travel goes, the ring is destroyed and not just hidden.
        const uint32_t ring = FrameGetChild(m_frameId, DLG_TRAVEL_CHILD_SECOND_ATTENTION);
        if (m_secondWanted && !IsShown(ring))
            Ui::AttentionAnimationCreate(m_frameId, DLG_TRAVEL_CHILD_SECOND_ATTENTION, SECOND_ATTENTION_STYLES, 1);
        else if (!m_secondWanted && ring)
            FrameDestroy(ring);
        if (moved) {
            FrameInvalidateMeasure(m_frameId);
            // The scene places its right-hand column by this size.
            if (const uint32_t parent = FrameGetParent(m_frameId))
                FrameInvalidateArrange(parent);
            FrameInvalidateArrange(m_frameId);
            // Showing or hiding a button need not move or show this frame, so the anchor point is
            // brought up to date here as well.
            PublishAnchor();
        }
    }

    // The tween is how far the group is hidden: 0 gives full opacity, 0.25 gives 0.75 and 1 gives
    // none. Without a controller the frame is fully opaque.
    void ApplyOpacity() {
        const Ui::AcController* anim = Ui::AnimControllerGet();
        FrameSetOpacity(m_frameId, 1 - (anim ? anim->GetHidableFrameTween(DLG_TRAVEL_HIDABLE_GROUP) : 0.0f));
    }

    // Clicks on the two buttons and the OK of the countdown's box arrive here. The prompts share
    // the box's child code but answer through OnPromptButton.
    void OnNotify(FrameNotifyRecord* record) {
        if (record->childCode == DLG_TRAVEL_CHILD_EXIT && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            record->handled = 1;
            OnExitClicked();
        } else if (record->childCode == DLG_TRAVEL_CHILD_SECOND && record->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            record->handled = 1;
            OnSecondClicked();
        } else if (record->childCode == DLG_TRAVEL_CHILD_CONFIRM && record->notifyId == CTL_MESSAGE_BOX_NOTIFY_OK) {
            // The countdown's box: leave now, while there is still a
            // countdown to cut short.
            record->handled = 1;
            // Asked again because the countdown may have ended while the box was open; the answer
            // then sends nothing.
            if (HasDeadline())
                LeaveNow();
        }
    }

    // The map decides the way out, tested in a fixed order: flag 11, another mode, then the
    // countdown. OnPromptButton tests the first two in the same order, so a Yes does what its
    // prompt asked about; a change here needs the same change there.
    void OnExitClicked() {
        TArray<char16_t> buffer, second;
        const uint32_t mapName = ReturnMapName();
        if (!mapName) {
            LogPrintfA(LOG_ERROR, "travel button: no map to return to");
            // With no map to return to, this hides the button the player has just clicked.
            Refresh();
            return;
        }
        // One question at a time: while a prompt or the message box is open under this code,
        // further clicks do nothing.
        if (FrameGetChild(m_frameId, DLG_TRAVEL_CHILD_CONFIRM))
            return;
        if (Flag11Map()) {
            if (CustomState()) {
                ReturnToLastMap();
                return;
            }
            CtlPrompt* prompt = CtlPromptCreate(m_frameId, DLG_TRAVEL_CHILD_CONFIRM, this);
            if (!prompt)
                return;
            // A separate buffer, because the title is built into the other one while its parameter
            // still refers to the name.
            TArray<char16_t> name;
            TextSetBufferStr(&name, mapName);
            prompt->SetTitle(TextSetBufferStrWithParams(&buffer, DLG_TRAVEL_TEXT_RETURN_TITLE,
                                                        {TextParam::Coded(TEXT_PARAM_CODED_FIRST,
                                                                          TextCoded{name.Data()})})
                                 .words);
            prompt->SetText(Coded(&buffer, DLG_TRAVEL_TEXT_RETURN_MESSAGE));
            AddYesNo(prompt);
        } else if (OtherModeMap()) {
            CtlPrompt* prompt = CtlPromptCreate(m_frameId, DLG_TRAVEL_CHILD_CONFIRM, this);
            if (!prompt)
                return;
            prompt->SetTitle(Coded(&buffer, DLG_TRAVEL_TEXT_MODE_TITLE));
            prompt->SetText(Coded(&buffer, DLG_TRAVEL_TEXT_MODE_MESSAGE));
            AddYesNo(prompt);
        } else if (!HasDeadline()) {
            ReturnToLastMap();
            return;
        } else {
            // The box takes three texts in a single call, so each has a buffer of its own.
            TArray<char16_t> yes;
            CtlMessageBoxCreate3(m_frameId, MESSAGE_BOX_STYLES, DLG_TRAVEL_CHILD_CONFIRM,
                                 Coded(&buffer, DLG_TRAVEL_TEXT_LEAVE_NOW), Coded(&yes, DLG_TRAVEL_TEXT_YES),
                                 Coded(&second, DLG_TRAVEL_TEXT_NO));
        }
        // Reached only when a question was opened; the branches that travel at once or fail to
        // create a prompt have returned before.
        Report("asks");
        // The new question gets its place on the screen from OnArrange, so a new arrangement has
        // to be asked for.
        FrameInvalidateArrange(m_frameId);
    }

    void OnSecondClicked() {
        // A character held in place travels nowhere: chat says so.
        const CharClient::CContext* characters = CharClientContext();
        const CharClient::CCharacter* own = characters ? characters->GetControlledCharacter() : nullptr;
        // Tested before the prompt is made, so a held character is not asked at all. Without a
        // controlled character the test does not apply and the prompt opens.
        if (own && (own->GetFlags() & CharClient::CCharacter::FLAG_STATE_20)) {
            TArray<char16_t> line;
            if (ChatClient::CContext* chat = ChatClientContext())
                chat->AddMessage(DLG_TRAVEL_CHAT_CHANNEL, DLG_TRAVEL_CHAT_DISPLAY,
                                 TextCoded{Coded(&line, DLG_TRAVEL_TEXT_TRAVEL_LOCKED)}, nullptr, Guid{}, -1, 0);
            Report("travel locked");
            return;
        }
        // This question has its own child code, so it can be open beside the exit button's
        // question, but not twice.
        if (FrameGetChild(m_frameId, DLG_TRAVEL_CHILD_SECOND_CONFIRM))
            return;
        CtlPrompt* prompt = CtlPromptCreate(m_frameId, DLG_TRAVEL_CHILD_SECOND_CONFIRM, this);
        if (!prompt)
            return;
        TArray<char16_t> buffer;
        prompt->SetTitle(Coded(&buffer, DLG_TRAVEL_TEXT_TRAVEL_TITLE));
        prompt->SetText(Coded(&buffer, DLG_TRAVEL_TEXT_TRAVEL_MESSAGE));
        // The button ids are the same as in AddYesNo, only the texts differ; OnPromptButton tells
        // the prompts apart by their child code.
        prompt->AddButtonEx(Coded(&buffer, DLG_TRAVEL_TEXT_TRAVEL_YES), PROMPT_YES, true, 0x400);
        prompt->AddButtonEx(Coded(&buffer, DLG_TRAVEL_TEXT_TRAVEL_NO), PROMPT_NO, true, 0x200);
        Report("asks travel");
        FrameInvalidateArrange(m_frameId);
    }

    static void AddYesNo(CtlPrompt* prompt) {
        TArray<char16_t> buffer;
        prompt->AddButtonEx(Coded(&buffer, DLG_TRAVEL_TEXT_YES), PROMPT_YES, true, 0x400);
        prompt->AddButtonEx(Coded(&buffer, DLG_TRAVEL_TEXT_NO), PROMPT_NO, true, 0x200);
    }

    // The answer is matched by prompt and button. For the exit question the map is asked again at
    // this moment, so a Yes on a map that no longer has flag 11 or another mode does nothing.
    void OnPromptButton(uint32_t promptChildCode, uint32_t buttonId) override {
        if (promptChildCode == DLG_TRAVEL_CHILD_SECOND_CONFIRM && buttonId == PROMPT_YES) {
            Report("travels");
            Ui::PromptManagerGet()->RequestMissionTravel();
            // Hides the second button at once, without waiting for the mission to report the
            // target cleared. A later OnTravelTargetSet shows it again.
            m_secondWanted = false;
            Refresh();
            return;
        }
        if (promptChildCode != DLG_TRAVEL_CHILD_CONFIRM || buttonId != PROMPT_YES)
            return;
        if (Flag11Map())
            ReturnToLastMap();
        else if (OtherModeMap())
            LeaveMatch();
    }

    // The animation controller: the HUD's group 3 (or all groups) moved.
    void OnHidableFrame(uint32_t group) override {
        if (group == DLG_TRAVEL_HIDABLE_GROUP || group == Ui::UI_HIDABLE_FRAMES)
            ApplyOpacity();
    }
    // The instance's countdown out of it began or ended.
    void OnMessage799(bool, uint32_t, uint32_t, uint32_t) override { Refresh(); }
    void OnContextDestroyed() override { m_mission = false; }
    // The mission's travel: gone, its progress (the tooltip follows it
    // itself), set.
    void OnTravelTargetCleared() override {
        m_secondWanted = false;
        Refresh();
    }
    // Only the flag is set here; Refresh turns it into the shown button and its ring.
    void OnTravelTargetSet() override {
        m_secondWanted = true;
        Refresh();
    }
    // The custom instance's state.
    void OnValueA(uint8_t) override { Refresh(); }
    // The PvP game: whether the player may leave, or the game itself, changed.
    void OnRefresh() override { Refresh(); }
    void OnConfigChanged() override { Refresh(); }
    // OnDestroy then leaves out the removal from the PvP context.
    void OnContextDestroying() override { m_pvp = false; }

    // Starts as plain white, so a button that needs no tint gets no colour call.
    uint32_t m_tint = 0xFFFFFFFF;
    bool m_anim = false, m_mission = false, m_instance = false, m_pvp = false;
    bool m_noMapLogged = false;
    // Whether the second button should be shown, as opposed to whether it is; Refresh compares the
    // two.
    bool m_secondWanted = false;
};

}  // namespace DlgInstanceTravelFile

// Replaces the whole set, so entries left empty go back to the live contexts; a default struct
// undoes an earlier call completely.
void DlgInstanceTravelSetSources(const DlgTravelSources& sources) { DlgInstanceTravelFile::s_sources = sources; }
void DlgInstanceTravelSetReport(void (*report)(const char*)) { DlgInstanceTravelFile::s_report = report; }

// Looks at the map's kind only. Refresh also asks for a map to return to, so the button can stay
// hidden although this is true.
bool DlgInstanceTravelIsWanted() {
    using namespace DlgInstanceTravelFile;
    // A PvP map is not the default mode either, but it is no "other mode":
    // a click there would leave the match at once, so it gets no button.
    return ActivityMap() || OtherModeMap() || Flag11Map();
}

// A running countdown takes precedence over the map's kind, as it does for the tint and enabling
// in Refresh.
void DlgInstanceTravelTipText(TArray<char16_t>* out) {
    using namespace DlgInstanceTravelFile;
    if (HasDeadline()) {
        const uint32_t deadline = Deadline(), now = Now();
        // Both values are unsigned, so a deadline already past must not be subtracted: 100 - 103
        // would wrap to over four billion seconds. It shows as 0 instead, while 1000 against 910
        // shows 90 seconds.
        const TextCoded clock = ConstTimeFormatClock(deadline > now ? deadline - now : 0);
        TextSetBufferStrWithParams(out, DLG_TRAVEL_TEXT_TIP_COUNTDOWN,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, clock)});
        return;
    }
    // Custom state 1 comes before the mode, the same order as in Refresh, so the words match the
    // button's tint.
    uint32_t text = DLG_TRAVEL_TEXT_TIP;
    if (CustomState() == 1)
        text = DLG_TRAVEL_TEXT_TIP_CUSTOM;
    else if (NonDefaultMode())
        text = DLG_TRAVEL_TEXT_TIP_OTHER_MODE;
    TextSetBufferStr(out, text);
}

// The controller class is known in this file only; other code creates the button by passing this
// procedure to FrameCreate.
void DlgInstanceTravelButtonProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgInstanceTravelFile::CTravelButton>::Proc(hdr, in, out);
}

void DlgInstanceTravelTipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgInstanceTravelFile::CTravelTip>::Proc(hdr, in, out);
}

void DlgTravelProgressTipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgInstanceTravelFile::CTravelProgressTip>::Proc(hdr, in, out);
}
