// The map instance redirect dialog.

#include "Vara/Ui/Widgets/MapInstanceRedirect/MapInstanceRedirectDlg.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkill.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace Ui::MapInstanceRedirect {

namespace {

// Runs a countdown dialog as a frame instance and lets its owner drive it by page operations.
// MapInstanceRedirectPageOp finds the instance behind a frame and passes on a buff or a number of
// seconds; the instance keeps an absolute end time and works out the rest from the clock on each
// update message. An update posts at most one chat warning and refreshes the visible time. Effects
// on the game go through s_sinks, shared by all dialogs, where a null member selects the built-in
// behaviour. The end time has to be set before the countdown means anything.
constexpr uint32_t STYLES = 0x30;
constexpr uint32_t PARAM_DURATION = TEXT_PARAM_CODED_FIRST;
// The widths of the layout: the texts, the buff caption and icon, a button.
constexpr float TEXT_WIDTH = 276, CAPTION_WIDTH = 134, BUFF_WIDTH = 196, BUTTON_WIDTH = 148, GAP = 10;
constexpr float BUFF_ICON = 40;
// Lower bound for the width that OnMeasure reports; a wider layout keeps its own width.
constexpr float MEASURED_WIDTH = 210;

MirSinks s_sinks;

// The result is that of the sink or of the request; the button handler drops it, so a failed
// request changes nothing in the dialog.
bool Leave() { return s_sinks.leave ? s_sinks.leave() : MissionCliSend305(); }

// The line is coded text, not plain characters. Without a sink and without a chat context it is
// dropped, and Update still counts the warning as given.
void ChatLine(const char16_t* coded) {
    if (s_sinks.chatLine) {
        s_sinks.chatLine(coded);
        return;
    }
    if (ChatClient::CContext* chat = ChatClientContext())
        chat->AddMessage(MIR_CHAT_CHANNEL, MIR_CHAT_DISPLAY, TextCoded{coded}, nullptr, Guid{}, -1, 0);
}

void InterfaceHidden(bool hidden) {
    if (s_sinks.interfaceHidden) {
        s_sinks.interfaceHidden(hidden);
        return;
    }
    if (AcController* animations = AnimControllerGet())
        animations->SetInterfaceHidden(hidden);
}

// Null stands for skill 0, for a missing content context and for an unknown skill alike, except
// that an installed sink is asked even for 0. SetBuff tells the cases apart for its log line by
// testing the skill number itself.
const void* SkillDef(uint32_t skill) {
    if (s_sinks.skillDef)
        return s_sinks.skillDef(skill);
    const Content::CContext* content = ContentContext();
    return content && skill ? content->GetSkillDef(skill) : nullptr;
}

// The form is fixed by the page style, which GuildHall reads from the frame each time it is
// needed. In the hall form the buff children are not created, so code that touches them has to
// test the form or accept a child id of 0.
class CRedirectDlg final : public CtlInstanceBase {
public:
    // The order matters: the layout is bound to the frame before BuildHand fills it, and the time
    // text exists before ShowTime, which asserts on it. ShowTime(0) gives the time line a text
    // before the first update arrives.
    void OnCreate(void*) override {
        m_hand.Bind(m_frameId);
        if (CDialogManager* dialogs = DialogManagerGet()) {
            dialogs->HoldDialog(MIR_DIALOG);
            // Remembers that the hold was really taken. With no dialog manager at creation there
            // is nothing for OnDestroy to release.
            m_held = true;
        }
        const bool hall = GuildHall();
        CreateText(MIR_CHILD_TITLE, TextEncodeStr(hall ? MIR_TEXT_TITLE_HALL : MIR_TEXT_TITLE).words, 0);
        CreateText(MIR_CHILD_TIME, nullptr, MIR_TIME_COLOR);
        CreateButton(MIR_CHILD_LEAVE, MIR_TEXT_LEAVE);
        CreateButton(MIR_CHILD_HIDE, MIR_TEXT_HIDE);
        if (!hall) {
            CreateText(MIR_CHILD_BUFF_CAPTION, TextEncodeStr(MIR_TEXT_BUFF).words, 0);
            const uint32_t icon = FrameCreate(m_frameId, STYLES, MIR_CHILD_BUFF, SkillImageProc, nullptr);
            // The icon takes no mouse input itself; RefreshTooltip compares the pointer position
            // kept by the dialog with the icon's rectangle instead.
            FrameSetMouseInput(icon, 0);
        }
        BuildHand();
        // Update is driven by this message, so both the countdown and the chat warnings depend on
        // the subscription.
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        ShowTime(0);
    }
    void OnDestroy() override {
        // Undoes what the hide button may have done, so the interface does not stay hidden once
        // the dialog is gone. It is called whether or not the button was used.
        InterfaceHidden(false);
        m_hand.Clear();
        if (m_held)
            if (CDialogManager* dialogs = DialogManagerGet())
                dialogs->ReleaseDialog(MIR_DIALOG);
        m_held = false;
    }

    bool GuildHall() const { return FrameTestStyles(m_frameId, MIR_STYLE_GUILD_HALL) != 0; }

    void SetBuff(uint32_t skill, uint32_t seconds) {
        ASSERTMSG(!GuildHall(), "ShouldShowBuff()");
        // Backs up the assertion: the hall form has neither icon nor caption, so the call ends
        // before any state changes.
        if (GuildHall())
            return;
        // A skill the content lacks shows no icon and no tooltip.
        m_skillDef = SkillDef(skill);
        if (skill && !m_skillDef)
            LogPrintfA(LOG_ERROR, "Vl2: the redirect dialog's buff skill %u is not in the content", skill);
        if (SkillImage* image = SkillImageGet(FrameGetChild(m_frameId, MIR_CHILD_BUFF)))
            image->SetSkill(m_skillDef, false);
        m_buffMs = seconds * 1000;
        // The pointer may already rest on the icon when the buff arrives, and no mouse move need
        // follow, so the tooltip is checked at once.
        RefreshTooltip();
    }

    // Turns a relative time into an absolute one and skips warnings already past. With 120
    // seconds, MirFirstWarning gives index 2, the 60 second entry, so 600 and 300 are not
    // announced. Calling it again restarts both the countdown and the warnings.
    void SetRedirectTime(uint32_t seconds) {
        m_endTime = TimeGetSecondsSince2001Utc() + seconds;
        m_nextWarning = MirFirstWarning(seconds);
        Update();
    }

    void OnMeasure(FrameMeasureRecord* record) override {
        // Before BuildHand has run there are no nodes, and the record is left as it came.
        if (!m_hand.NodeCount())
            return;
        Coord2f size = m_hand.Measure(Coord2f{record->maxWidth, record->maxHeight});
        size.x = size.x > MEASURED_WIDTH ? size.x : MEASURED_WIDTH;
        *record->nativeSize = size;
    }
    void OnArrange(FrameArrangeRecord* record) override { m_hand.Arrange(record->content); }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_UPDATE: Update(); break;
        case FRAME_MSG_MOUSE_MOVE: {
            const auto* mouse = static_cast<const FrameMouseRecord*>(in);
            m_pointer = Coord2f{mouse->x, mouse->y};
            RefreshTooltip();
            break;
        }
        case FRAME_MSG_MOUSE_OVER:
            if (!FrameHasMouseFocus(m_frameId)) {
                // Moves the pointer far outside any icon rectangle, so the refresh closes the
                // tooltip when the mouse leaves the dialog.
                m_pointer = Coord2f{-1e9f, -1e9f};
                RefreshTooltip();
            }
            break;
        case FRAME_MSG_NOTIFY: {
            const auto* record = static_cast<const FrameNotifyRecord*>(in);
            if (record->notifyId != 3)
                break;
            if (record->childCode == MIR_CHILD_LEAVE) {
                if (GuildHall())
                    // The guild's leave-hall request has no sender in this client yet.
                    LogPrintfA(LOG_ERROR, "Vl2: the redirect dialog's guild-hall leave request has no sender");
                else
                    (void)Leave();
            } else if (record->childCode == MIR_CHILD_HIDE) {
                // Hiding the interface leaves the countdown state alone. OnDestroy is the
                // counterpart that shows the interface again.
                if (CDialogManager* dialogs = DialogManagerGet())
                    dialogs->CallIfOpen(MIR_DIALOG, true);
                InterfaceHidden(true);
            }
            break;
        }
        default: break;
        }
    }

    MirState State() const { return MirState{m_endTime, m_nextWarning, m_skillDef, m_buffMs}; }

private:
    uint32_t Remaining() const {
        const uint32_t now = TimeGetSecondsSince2001Utc();
        // The comparison comes before the subtraction because both values are unsigned: with an
        // end of 100 and a clock of 105, the difference would wrap to a huge number instead of
        // giving 0.
        return m_endTime > now ? m_endTime - now : 0;
    }

    void Update() {
        const uint32_t remaining = Remaining();
        const uint32_t text = GuildHall() ? MIR_TEXT_TIME_HALL : MIR_TEXT_TIME;
        // A warning is due once the time left drops below its threshold, not when it equals it: a
        // redirect of 300 seconds starts at index 1 and announces 300 when 299 are left. After a
        // stall from 400 to 20 seconds, the lines for 300, 60 and 30 follow on three successive
        // updates. The last threshold is 0, which no unsigned value is below, so the index stops
        // there.
        if (m_nextWarning < MIR_WARNINGS && remaining < MIR_WARNING_SECONDS[m_nextWarning]) {
            // The duration is copied with its terminator into a local array, which outlives the
            // formatting call that points to it. A null result becomes an empty string.
            TArray<char16_t> duration, line;
            const TextCoded unit = ConstTimeFormatDuration(MIR_WARNING_SECONDS[m_nextWarning], 1, false);
            if (unit.words)
                duration.Append(unit.words, StrLen(unit.words) + 1);
            TextSetBufferStrWithParams(&line, text,
                                       {TextParam::Coded(PARAM_DURATION, TextCoded{duration.Count() ? duration.Data() : u""})});
            ChatLine(line.Data());
            ++m_nextWarning;
            ASSERTMSG(m_nextWarning < MIR_WARNINGS, "m_nextWarning < arrsize(s_warningMessageSeconds)");
        }
        // A hidden frame skips the text work, while the warnings above are still posted.
        if (FrameIsShown(m_frameId))
            ShowTime(remaining);
    }

    void ShowTime(uint32_t remaining) {
        const uint32_t time = FrameGetChild(m_frameId, MIR_CHILD_TIME);
        ASSERTMSG(time, "time");
        if (!time)
            return;
        TArray<char16_t> duration, line;
        const TextCoded units = ConstTimeFormatDuration(remaining, 2, true);
        if (units.words)
            duration.Append(units.words, StrLen(units.words) + 1);
        TextSetBufferStrWithParams(&line, GuildHall() ? MIR_TEXT_TIME_HALL : MIR_TEXT_TIME,
                                   {TextParam::Coded(PARAM_DURATION, TextCoded{duration.Count() ? duration.Data() : u""})});
        // Updates come far more often than the text changes, so an equal line ends here without a
        // new layout pass. The comparison relies on both arrays being terminated; the count test
        // also rejects the empty m_shown of the first call.
        if (m_shown.Count() == line.Count() && StrCmp(m_shown.Data(), line.Data()) == 0)
            return;
        m_shown.Clear();
        m_shown.Append(line.Data(), line.Count());
        CtlTextSetCodedText(time, line.Data());
        // A new text can need a different height, which moves everything placed below it.
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    // Opens or closes the tooltip from the stored pointer and the current skill. Called after each
    // change of either, it leaves an open tooltip alone while the pointer stays inside.
    void RefreshTooltip() {
        const uint32_t icon = FrameGetChild(m_frameId, MIR_CHILD_BUFF);
        const uint32_t open = FrameGetChild(m_frameId, MIR_CHILD_BUFF_TOOLTIP);
        const Rect2f rect = icon ? FrameGetRect(icon) : Rect2f{};
        // The rectangle includes its low edges and excludes its high ones. For x from 10 to 50, a
        // pointer at 10 is inside and one at 50 is outside.
        const bool inside = icon && m_skillDef && m_pointer.x >= rect.x0 && m_pointer.x < rect.x1 &&
                            m_pointer.y >= rect.y0 && m_pointer.y < rect.y1;
        if (!inside) {
            FrameDestroyIfValid(open);
            return;
        }
        if (open)
            return;
        const uint32_t tooltip =
            CtlTooltipCreateContent(m_frameId, MIR_CHILD_BUFF_TOOLTIP, CtlTooltipContent{0, TtSkillProc, nullptr});
        CharClient::CContext* characters = CharClientContext();
        if (TtSkill* content = TtSkillGet(CtlTooltipGetContentFrame(tooltip)))
            content->SetSkillDef(characters ? characters->GetControlledCharacter() : nullptr, m_skillDef);
    }

    // A null text leaves the frame without words, as for the time line that ShowTime fills later;
    // a color of 0 keeps the control's own color.
    void CreateText(uint32_t code, const char16_t* coded, uint32_t color) {
        const uint32_t text = FrameCreate(m_frameId, STYLES, code, CtlDialogTextProc, nullptr);
        if (!text)
            return;
        FrameSetMouseInput(text, 0);
        if (coded)
            CtlTextSetCodedText(text, coded);
        if (color)
            CtlTextSetColor(text, color);
    }
    void CreateButton(uint32_t code, uint32_t textId) {
        // This buffer ends with the method, so the button has to take its text while it is being
        // created.
        TArray<char16_t> coded;
        TextSetBufferStr(&coded, textId);
        FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, coded.Data());
    }

    // Children are placed by their codes, not by frame ids. Every Begin needs its End: the outer
    // row and column are closed by the last two calls, the buff row and the button row by their
    // own.
    void BuildHand() {
        m_hand.Clear();
        m_hand.BeginRow(0);
        m_hand.BeginColumn(148);
        m_hand.AddFrameSized(MIR_CHILD_TITLE, 274, Coord2f{TEXT_WIDTH, 0}, CTL_DIMS_FIXED);
        m_hand.AddSpace(GAP, 16);
        m_hand.AddFrameSized(MIR_CHILD_TIME, 274, Coord2f{TEXT_WIDTH, 0}, CTL_DIMS_FIXED);
        if (!GuildHall()) {
            m_hand.AddSpace(GAP, 16);
            m_hand.BeginRow(274);
            m_hand.AddFrameSized(MIR_CHILD_BUFF_CAPTION, 134, Coord2f{CAPTION_WIDTH, 0}, CTL_DIMS_FIXED);
            m_hand.AddSpace(GAP, 4);
            m_hand.AddFrameSized(MIR_CHILD_BUFF, 134, Coord2f{BUFF_ICON, BUFF_ICON}, CTL_DIMS_FIXED);
            m_hand.End();
        }
        m_hand.AddSpace(GAP, 16);
        m_hand.BeginRow(274);
        m_hand.AddFrameSized(MIR_CHILD_LEAVE, 134, Coord2f{BUTTON_WIDTH, 0}, CTL_DIMS_FIXED);
        m_hand.AddSpace(GAP, 4);
        m_hand.AddFrameSized(MIR_CHILD_HIDE, 134, Coord2f{BUTTON_WIDTH, 0}, CTL_DIMS_FIXED);
        m_hand.End();
        m_hand.AddSpace(4, 16);
        m_hand.End();
        m_hand.End();
    }

    CtlLayout m_hand;
    // The last time line written, terminator included; ShowTime compares against it.
    TArray<char16_t> m_shown;
    // Seconds since 2001 UTC, so late or missing updates do not make the countdown drift.
    uint32_t m_endTime = 0;
    // Index into MIR_WARNING_SECONDS of the next line to post; it stays below MIR_WARNINGS.
    uint32_t m_nextWarning = 0;
    const void* m_skillDef = nullptr;
    uint32_t m_buffMs = 0;
    Coord2f m_pointer{-1e9f, -1e9f};
    bool m_held = false;
};

// The class test guards the cast: a frame run by another procedure has a different instance type.
// Callers get null for that and for frame 0.
CRedirectDlg* Controller(uint32_t pageFrame) {
    if (!pageFrame || !FrameHasClass(pageFrame, MapInstanceRedirectProc))
        return nullptr;
    return static_cast<CRedirectDlg*>(FrameGetInstance(pageFrame));
}

}  // namespace

// Relies on the table falling from 600 to 0. For 45 seconds the entries 300 and 60 are too large
// and 30 fits, giving index 3; for 5 seconds only the closing 0 fits, giving 5.
uint32_t MirFirstWarning(uint32_t seconds) {
    if (seconds >= MIR_WARNING_SECONDS[0])
        return 0;
    for (uint32_t i = 1; i < MIR_WARNINGS; ++i)
        if (MIR_WARNING_SECONDS[i] <= seconds)
            return i;
    return MIR_WARNINGS - 1;
}

// Replaces the whole set at once, so a default MirSinks brings back the built-in behaviour.
void MirSetSinks(const MirSinks& sinks) { s_sinks = sinks; }

void MapInstanceRedirectProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CRedirectDlg>::Proc(hdr, in, out);
}

uint64_t MapInstanceRedirectPageOp(uint32_t pageFrame, uint32_t op, uint64_t a, uint64_t b) {
    CRedirectDlg* dialog = Controller(pageFrame);
    if (!dialog)
        return 0;
    // Operation 1 uses both values, operation 2 only the first, each cut to 32 bits. Other
    // operations do nothing, and the result is 0 in every case.
    if (op == 1)
        dialog->SetBuff(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
    else if (op == 2)
        dialog->SetRedirectTime(static_cast<uint32_t>(a));
    return 0;
}

// On false, the caller's record is left untouched.
bool MirGetState(uint32_t pageFrame, MirState* out) {
    const CRedirectDlg* dialog = Controller(pageFrame);
    if (!dialog || !out)
        return false;
    *out = dialog->State();
    return true;
}

}  // namespace Ui::MapInstanceRedirect
