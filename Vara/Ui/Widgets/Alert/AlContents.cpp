// The banner text, the invitation and the level announcement.

#include "Vara/Ui/Widgets/Alert/AlContents.h"

#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Widgets/Alert/AlInt.h"

namespace Ui {

namespace {

// Runs three alert frames: a banner driven by chained timers and two fixed-size cards that close
// with their alert. The banner gets its text and voice by message, then each timer arms the next
// until the last destroys the frame. The cards share AlAnnouncementBase: Start registers for alert
// notices and finds the alert, ButtonsMsg turns a press into activating or closing it, and the
// dismissal notice arms the timer that destroys the card. Stop has to run on destruction, since
// the context was handed a pointer to the card. The hooks here may be null and are tested before
// use.
AlVoiceStart s_voiceStart = nullptr;
AlVoicePlaying s_voicePlaying = nullptr;
AlTraitPoints s_traitPoints = nullptr;

constexpr int32_t BANNER_FONT = 10;
constexpr uint32_t BANNER_DRAW_FLAGS = 64;
constexpr float BANNER_IN_SECONDS = 0.5f, BANNER_HOLD_SECONDS = 2.0f, BANNER_POLL_SECONDS = 0.25f,
                BANNER_OUT_SECONDS = 1.0f;
constexpr Coord2f ANNOUNCEMENT_SIZE{350, 128};
// The announcement frames close from a timer: the dismissal that closes them
// may come from their own button's message.
constexpr uint32_t CLOSE_TIMER = 7;

// One of the announcements' 32 x 32 icon buttons, its normal, hover and
// pushed art.
uint32_t IconButton(uint32_t parent, uint32_t styles, uint32_t child, uint32_t normal, uint32_t hover) {
    const uint32_t button = FrameCreate(parent, styles, child, CtlBtnIconProc, nullptr);
    if (button) {
        const CtlArtName n = CtlArtFileName(normal), h = CtlArtFileName(hover);
        // The set is handed the characters of n and h, so both locals have to live until the call
        // returns.
        CtlBtnIconSetIcons(button, CtlBtnIconSet{AL_ICON_BUTTON_SIZE, AL_ICON_BUTTON_SIZE, 0, 0, AL_ICON_BUTTON_SIZE,
                                                 AL_ICON_BUTTON_SIZE, n.chars, h.chars, n.chars, nullptr});
    }
    return button;
}

class AlAlertContentsBanner final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    void OnCreate(void*) override {
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        if (const uint32_t text = FrameCreate(m_frameId, 0x30, 0, CtlTextDataLinkProc, nullptr)) {
            // Asks the text control for notices; the handler for FRAME_MSG_NOTIFY depends on them
            // to strip link tags.
            CtlTextSetNotify(text, true);
            CtlTextSetDrawFlags(text, BANNER_DRAW_FLAGS);
            CtlTextSetFont(text, BANNER_FONT);
            // Hidden until the in timer starts the fade, or the text would show for half a second
            // and then jump back to transparent.
            FrameSetOpacity(text, 0);
        }
        FrameSetTimer(m_frameId, AL_BANNER_TIMER_IN, BANNER_IN_SECONDS);
        m_sweep = 0;
        m_sweeping = true;
        // Updates are wanted only during the sweep; the handler unsubscribes when it ends.
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        if (const uint32_t text = FrameGetChild(m_frameId, 0))
            *record->nativeSize = FrameMeasureOrZero(text, Coord2f{record->maxWidth, record->maxHeight});
    }
    void OnArrange(FrameArrangeRecord* record) override {
        if (const uint32_t text = FrameGetChild(m_frameId, 0)) {
            Rect2f r = record->content;
            FrameSetMargins(text, 2, &r, nullptr);
        }
    }
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void*) override {
        if (hdr->msgId != AL_BANNER_MSG_SET_TEXT || !in)
            return;
        const auto* set = static_cast<const AlBannerText*>(in);
        if (const uint32_t text = FrameGetChild(m_frameId, 0))
            CtlTextSetCodedText(text, set->codedText);
        // Only stored here. The in timer starts the sound, so this message has to arrive before
        // that timer ends, 0.5 seconds after creation, for the voice to be heard.
        m_voice = set->voiceSound;
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
            case FRAME_MSG_TIMER:
                Timer(static_cast<const FrameTimerRecord*>(in)->id);
                break;
            case FRAME_MSG_UPDATE:
                if (m_sweeping) {
                    // Adds up the elapsed time until it reaches 1: steps of 0.4 give 0.4, 0.8 and
                    // 1.2, so the third ends the sweep. That last step still invalidates the
                    // frame, so the end state is drawn too.
                    m_sweep += static_cast<const FrameUpdateRecord*>(in)->elapsed;
                    if (m_sweep >= 1) {
                        m_sweeping = false;
                        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
                    }
                    FrameInvalidate(m_frameId);
                }
                break;
            case FRAME_MSG_NOTIFY: {
                // The text being copied loses its link markup.
                const auto* record = static_cast<const FrameNotifyRecord*>(in);
                if (record->childCode == 0 && record->notifyId == CTL_TEXT_NOTIFY_TEXT_CHANGED && record->data)
                    AlStripLinkTags(static_cast<TArray<char16_t>*>(record->data));
                break;
            }
            default:
                break;
        }
    }

private:
    void Timer(uint32_t id) {
        // Killed before the switch because the out case may arm the same id again; killing it
        // afterwards would cancel that poll.
        FrameKillTimer(m_frameId, id);
        const uint32_t text = FrameGetChild(m_frameId, 0);
        switch (id) {
            case AL_BANNER_TIMER_IN:
                if (text)
                    FrameTweenOpacity(text, 0.0f, 1.0f, BANNER_IN_SECONDS, 0);
                // The same length as the fade, so the hold is counted from full opacity.
                FrameSetTimer(m_frameId, AL_BANNER_TIMER_HOLD, BANNER_IN_SECONDS);
                if (m_voice && s_voiceStart)
                    s_voiceStart(m_voice);
                break;
            case AL_BANNER_TIMER_HOLD:
                FrameSetTimer(m_frameId, AL_BANNER_TIMER_OUT, BANNER_HOLD_SECONDS);
                break;
            case AL_BANNER_TIMER_OUT:
                // A playing voice delays the fade in steps of 0.25 seconds. If the first check
                // falls at 3.0 and the voice ends at 3.6, the checks at 3.25 and 3.5 wait again
                // and the one at 3.75 starts the fade. Without the playing hook the voice delays
                // nothing.
                if (m_voice && s_voicePlaying && s_voicePlaying(m_voice)) {
                    FrameSetTimer(m_frameId, AL_BANNER_TIMER_OUT, BANNER_POLL_SECONDS);
                    break;
                }
                m_voice = 0;
                if (text)
                    FrameTweenOpacity(text, 1.0f, 0.0f, BANNER_OUT_SECONDS, 0);
                m_fading = true;
                // As long as the fade-out, so the frame is not destroyed while its text is still
                // visible.
                FrameSetTimer(m_frameId, AL_BANNER_TIMER_GONE, BANNER_OUT_SECONDS);
                break;
            case AL_BANNER_TIMER_GONE:
                m_fading = false;
                FrameDestroy(m_frameId);
                break;
            default:
                break;
        }
    }

    bool m_fading = false;
    bool m_sweeping = false;
    float m_sweep = 0;
    // The sound to start and wait for, 0 for none; cleared once the fade-out begins.
    uint32_t m_voice = 0;
};

// What the invitation and the level announcement share: the alert id of
// the create parameter, and closing when that alert is dismissed.
class AlAnnouncementBase : public CtlInstanceBase, public Alert::IAlertNotify {
public:
    void OnAlertAdded(const Alert::CAlert*) override {}
    void OnAlertDismissed(const Alert::CAlert* alert) override {
        // Notices come for other alerts too, hence the id test. The zero-length timer puts the
        // destruction off until the message now being handled is done.
        if (alert->GetId() == m_alertId)
            FrameSetTimer(m_frameId, CLOSE_TIMER, 0);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = ANNOUNCEMENT_SIZE; }

protected:
    // False (and nothing made) without a parameter or an alert.
    bool Start(void* createParam) {
        ASSERTMSG(createParam, "param");
        m_alertId = createParam ? *static_cast<const uint32_t*>(createParam) : 0;
        m_context = AlAlertContext();
        // Registers before looking the alert up, so Stop is needed even when Start returns false.
        if (m_context)
            m_context->AddNotify(this);
        // The alert is gone already: nothing to show.
        if (!DATA_CHECK_OK(AlFindAlert(m_alertId), "alert %u: gone before its announcement", m_alertId)) {
            // The empty frame is removed by the timer rather than destroyed in the middle of its
            // own creation.
            FrameSetTimer(m_frameId, CLOSE_TIMER, 0);
            return false;
        }
        return true;
    }
    void Stop() {
        if (m_context)
            m_context->RemoveNotify(this);
        // Cleared so that a second Stop does nothing.
        m_context = nullptr;
    }
    // A button's press: true with the alert to act on.
    const Alert::CAlert* Pressed(void* in, uint32_t* child) const {
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != 3)
            return nullptr;
        *child = record->childCode;
        // Looked up afresh for each press: once the alert is gone this gives null and the press
        // has no effect.
        return AlFindAlert(m_alertId);
    }
    // The frame message of a card with an activate and a close button: the
    // close timer's end, or a press of one of the two children.
    void ButtonsMsg(uint32_t msgId, void* in, uint32_t activateChild, uint32_t closeChild) {
        // CloseTimer returns true after destroying the frame, so nothing of this object may be
        // touched from then on.
        if (CloseTimer(msgId, in) || msgId != FRAME_MSG_NOTIFY)
            return;
        uint32_t child = 0;
        if (const Alert::CAlert* alert = Pressed(in, &child)) {
            if (child == activateChild)
                AlAlertActivate(*alert);
            else if (child == closeChild)
                AlAlertClose(*alert);
        }
    }
    bool CloseTimer(uint32_t msgId, void* in) {
        if (msgId != FRAME_MSG_TIMER || static_cast<const FrameTimerRecord*>(in)->id != CLOSE_TIMER)
            return false;
        FrameKillTimer(m_frameId, CLOSE_TIMER);
        FrameDestroy(m_frameId);
        return true;
    }

    uint32_t m_alertId = 0;
    // The context this card is registered with, null when it is not; Stop has to use this one for
    // the removal.
    Alert::CContext* m_context = nullptr;
};

class AlAlertContentsInvite final : public AlAnnouncementBase {
public:
    void OnCreate(void* createParam) override {
        if (!Start(createParam))
            return;
        // Start returned true, so the alert was found a moment ago and is used without another
        // null test.
        const Alert::CAlert* alert = AlFindAlert(m_alertId);
        TArray<char16_t> name;
        // Value 0 set: a party invites (its leader named, or the party), else a member.
        const bool party = alert->GetValue(0) != 0;
        // The literal test stands first so that name is filled for a party as well. A party
        // without a valid name goes on with text 49800 in its place; a member without one skips
        // the block and leaves the label empty.
        if (AlLiteralText(alert->GetText(), &name) || party) {
            if (!name.Count())
                TextSetBufferStr(&name, 49800);
            TextSetBufferStr(&m_label, party ? AL_TEXT_INVITE_PARTY : AL_TEXT_INVITE_MEMBER);
            TextSetBufferStrWithParams(&m_detail, party ? 274815 : 46815, {TextParam::Coded(13, TextCoded{name.Data()})});
        }
        FrameSetMouseInput(m_frameId, 256);
        // The child numbers are a contract within this class: 0 accepts, 1 closes and 2 is the
        // label. OnArrange and OnFrameMsg use the same numbers.
        IconButton(m_frameId, 0x30, 0, AL_ART_ACCEPT, AL_ART_ACCEPT);
        IconButton(m_frameId, 0x30, 1, AL_ART_CLOSE, AL_ART_CLOSE_HOVER);
        FrameCreate(m_frameId, 0x30, 2, CtlTextProc, m_label.Count() ? m_label.Data() : nullptr);
    }
    void OnDestroy() override { Stop(); }
    void OnArrange(FrameArrangeRecord* record) override {
        Rect2f r = record->content;
        // Keeps 16 free at the top and 80 at the left: a content area of 350 by 128 leaves 270 by
        // 112 for the children.
        r.y0 += 16;
        r.x0 += 80;
        const std::pair<uint32_t, uint32_t> places[] = {{2, 276}, {0, 148}, {1, 20}};
        for (const auto& [child, flags] : places)
            if (const uint32_t frame = FrameGetChild(m_frameId, child))
                FrameSetMargins(frame, flags, &r, nullptr);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override { ButtonsMsg(msgId, in, 0, 1); }
    const TArray<char16_t>& Detail() const { return m_detail; }

private:
    TArray<char16_t> m_label, m_detail;
};

class AlAlertContentsLevel final : public AlAnnouncementBase {
public:
    void OnCreate(void* createParam) override {
        if (!Start(createParam))
            return;
        // Here child 0 closes and child 1 opens, the reverse of the invitation, so OnFrameMsg
        // passes the two numbers the other way round.
        IconButton(m_frameId, 0x10, 0, AL_ART_CLOSE, AL_ART_CLOSE_HOVER);
        TArray<char16_t> text;
        TextSetBufferStr(&text, AL_TEXT_LEVEL_TITLE);
        if (const uint32_t title = FrameCreate(m_frameId, 0x10, 2, CtlTextProc, text.Data()))
            CtlTextSetFont(title, 10);
        const uint32_t points = FrameCreate(m_frameId, 0x10, 3, CtlTextProc, nullptr);
        // With no points, or no hook to ask, the points line stays empty and the open button is
        // made but hidden; with 3 points the line is filled with 3 and the button shows.
        const uint32_t n = s_traitPoints ? s_traitPoints() : 0;
        if (points && n) {
            TextSetBufferStrWithParams(&text, AL_TEXT_LEVEL_POINTS, {TextParam::Number(1, n)});
            CtlTextSetCodedText(points, text.Data());
        }
        TextSetBufferStr(&text, AL_TEXT_LEVEL_OPEN);
        if (const uint32_t open = FrameCreate(m_frameId, 0x10, 1, CtlBtnNormalProc, text.Data()))
            FrameShow(open, n != 0);
        FrameSetMouseInput(m_frameId, 257);
        // Set only after Start succeeded, so a card without an alert does not switch the anchor
        // on.
        AnchorPointSetFlags(AL_ANCHOR_LEVEL, 1);
    }
    void OnDestroy() override {
        Stop();
        AnchorPointSetFlags(AL_ANCHOR_LEVEL, 0);
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // The frame's middle: 175, 64 for a card of 350 by 128.
        AnchorPointSetFromFrame(m_frameId, AL_ANCHOR_LEVEL, Coord2f{record->width * 0.5f, record->height * 0.5f});
        Rect2f r = record->content;
        r.y0 += 16;
        r.x0 += 80;
        r.x1 -= 16;
        if (const uint32_t close = FrameGetChild(m_frameId, 0))
            FrameSetMargins(close, 152, &r, nullptr);
        for (uint32_t child : {2u, 3u})
            if (const uint32_t frame = FrameGetChild(m_frameId, child))
                FrameSetMargins(frame, 276, &r, nullptr);
        // A hidden button is left out of the layout. The shift left by 22, from an inset of 80 to
        // 58, comes last so that it does not move the two text lines.
        if (const uint32_t open = FrameGetChild(m_frameId, 1); open && FrameIsShown(open)) {
            r.x0 -= 22;
            FrameSetMargins(open, 276, &r, nullptr);
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override { ButtonsMsg(msgId, in, 1, 0); }
};

}  // namespace

// Replaces both hooks at once, so a null argument removes the hook it stands for.
void AlSetVoiceHooks(AlVoiceStart start, AlVoicePlaying playing) {
    s_voiceStart = start;
    s_voicePlaying = playing;
}
void AlSetTraitPoints(AlTraitPoints points) { s_traitPoints = points; }

void AlAlertContentsBannerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlAlertContentsBanner>::Proc(hdr, in, out);
}
void AlAlertContentsInviteProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlAlertContentsInvite>::Proc(hdr, in, out);
}
void AlAlertContentsLevelProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<AlAlertContentsLevel>::Proc(hdr, in, out);
}

}  // namespace Ui
