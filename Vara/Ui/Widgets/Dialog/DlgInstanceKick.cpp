// The instance removal dialog.

#include "Vara/Ui/Widgets/Dialog/DlgInstanceKick.h"

#include <algorithm>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Vote/VoteCli.h"

namespace DlgInstanceKickFile {

// Runs the removal dialog as a view of the instance context's state. OnCreate registers the page
// with the instance, the votes, the controlled character and the dialog manager, then calls
// Rebuild; later removal notices call Rebuild again, which recreates the children from the current
// state or closes the page when no reason for it is left. Button clicks go to the instance
// context, or to the world map functions in s_sources. Votes and other dialogs do not change the
// content: a removal vote can close the page, and two watched dialogs fade its window.
constexpr uint32_t STYLES = 0x30;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr float GAP = 5;

DlgInstanceKickSources s_sources;

// A text that names the return map.
TArray<char16_t> TextWithReturnMap(uint32_t id) {
    TArray<char16_t> name, coded;
    // The name is filled first because the parameter below points into its buffer.
    TextSetBufferStr(&name, DlgInstanceReturnMapNameText());
    TextSetBufferStrWithParams(&coded, id, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{name.Data()})});
    return coded;
}

// Without a current map definition the flag is not asked for and counts as unset.
bool MapFlag11() {
    if (s_sources.mapFlag11)
        return s_sources.mapFlag11();
    return MissionCliGetMapDef() && MissionCurrentMapFlag11();
}

// Each pointer to a source is non-null only while this object is registered there, and OnDestroy
// relies on that to undo exactly what was set up.
class CInstanceKick final : public CCtlController,
                            private InstanceClient::IContextNotify,
                            private CharClient::ICharacterNotify,
                            private VoteClient::IContextNotify,
                            private VoteClient::IVoteNotify,
                            private Ui::IDialogMgrNotify {
public:
    void OnCreate(void*) override {
        if ((m_instance = InstanceClientContext()))
            m_instance->AddListener(static_cast<InstanceClient::IContextNotify*>(this));
        if ((m_votes = VoteClientContext()))
            m_votes->AddContextNotify(this);
        const CharClient::CContext* characters = CharClientContext();
        m_character = characters ? characters->GetControlledCharacter() : nullptr;
        // A character that refuses the listener is not kept, so OnDestroy does not remove a
        // registration that was not made.
        if (m_character && !m_character->AddNotify(static_cast<CharClient::ICharacterNotify*>(this)))
            m_character = nullptr;
        if ((m_dialogs = Ui::DialogManagerGet()))
            m_dialogs->AddNotify(this);
        // Comes last because it reads m_instance and may close the page straight away.
        Rebuild();
    }

    void OnDestroy() override {
        if (m_instance)
            m_instance->RemoveListener(static_cast<InstanceClient::IContextNotify*>(this));
        if (m_votes)
            m_votes->RemoveContextNotify(this);
        if (m_character)
            m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
        // The vote has its own registration, separate from the one on the vote context, and both
        // hold a pointer to this object.
        ForgetVote();
        if (m_dialogs)
            m_dialogs->RemoveNotify(this);
        m_instance = nullptr;
        m_votes = nullptr;
        m_character = nullptr;
        m_dialogs = nullptr;
    }

    // The width is the larger of the text and the row of buttons, the height their sum with a gap
    // between. A text of 150 by 20 over buttons 80 and 100 wide and 24 high gives 80 + 5 + 100 =
    // 185 by 20 + 5 + 24 = 49.
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f text = Measure(DLG_INSTANCE_KICK_CHILD_TEXT);
        float buttons = 0, tallest = 0;
        for (uint32_t code : {DLG_INSTANCE_KICK_CHILD_CLOSE, DLG_INSTANCE_KICK_CHILD_RETURN, DLG_INSTANCE_KICK_CHILD_TRAVEL})
            if (FrameGetChild(m_frameId, code)) {
                const Coord2f size = Measure(code);
                // The gap is added only once a button has been counted, so a single button gets
                // none.
                buttons += (buttons > 0 ? GAP : 0) + size.x;
                tallest = std::max(tallest, size.y);
            }
        *record->nativeSize = Coord2f{std::max(text.x, buttons), text.y + GAP + tallest};
    }

    // The text at the top, centred; the buttons under it from the right
    // edge leftward: Close, Return, Travel. y grows upward.
    void OnArrange(FrameArrangeRecord* record) override {
        const Rect2f& r = record->content;
        // The corners of the content may come in either order, so top and bottom are picked by
        // value.
        float top = std::max(r.y0, r.y1);
        const float bottom = std::min(r.y0, r.y1);
        if (const uint32_t text = FrameGetChild(m_frameId, DLG_INSTANCE_KICK_CHILD_TEXT)) {
            const Coord2f size = Measure(DLG_INSTANCE_KICK_CHILD_TEXT);
            FrameSetPosSize(text, Coord2f{(r.x0 + r.x1 - size.x) / 2, top - size.y}, size);
            top -= size.y + GAP;
        }
        float right = std::max(r.x0, r.x1);
        for (uint32_t code : {DLG_INSTANCE_KICK_CHILD_CLOSE, DLG_INSTANCE_KICK_CHILD_RETURN, DLG_INSTANCE_KICK_CHILD_TRAVEL}) {
            const uint32_t button = FrameGetChild(m_frameId, code);
            if (!button)
                continue;
            const Coord2f size = Measure(code);
            // right is the edge still free. In a content from 0 to 200, an 80 wide Close starts at
            // 120 and leaves 115; a 60 wide Return then starts at 55. Vertically each button is
            // centred in the space left under the text.
            FrameSetPosSize(button, Coord2f{right - size.x, (top + bottom - size.y) / 2}, size);
            right -= size.x + GAP;
        }
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        if (record->notifyId != 3)
            return;
        switch (record->childCode) {
        case DLG_INSTANCE_KICK_CHILD_CLOSE:
            if (const uint32_t travel = FrameGetChild(m_frameId, DLG_INSTANCE_KICK_CHILD_TRAVEL))
                FrameEnable(travel, false);
            FrameClose(m_frameId);
            break;
        case DLG_INSTANCE_KICK_CHILD_RETURN:
            // Return does not close the page here. It goes when a later Rebuild finds neither a
            // pending exit nor a notice.
            if (m_instance)
                (void)m_instance->ReturnToLastMap();
            break;
        case DLG_INSTANCE_KICK_CHILD_TRAVEL: Travel(); break;
        default: break;
        }
    }

private:
    Coord2f Measure(uint32_t code) const {
        const uint32_t child = FrameGetChild(m_frameId, code);
        // A missing child measures as zero, so callers need not check for it. 4096 each way is the
        // space offered to the child.
        return child ? FrameMeasure(child, Coord2f{4096, 4096}) : Coord2f{0, 0};
    }

    void Rebuild() {
        // An installed source overrides only the pending exit; the notice is still read from the
        // instance context. Where both hold, the pending exit decides the text and the buttons.
        const bool exitPending =
            s_sources.exitPending ? s_sources.exitPending() : m_instance && m_instance->IsExitPending();
        const bool noticed = m_instance && m_instance->IsRemovalNoticed();
        if (!exitPending && !noticed) {
            FrameClose(m_frameId);
            return;
        }
        // The children are created again under the same codes, so the old ones go first. The loop
        // relies on the codes of all four children lying between Close and Text.
        for (uint32_t code = DLG_INSTANCE_KICK_CHILD_CLOSE; code <= DLG_INSTANCE_KICK_CHILD_TEXT; ++code)
            FrameDestroyIfValid(FrameGetChild(m_frameId, code));
        if (exitPending)
            CreateButton(DLG_INSTANCE_KICK_CHILD_TRAVEL, UiText(DLG_INSTANCE_KICK_TEXT_TRAVEL));
        TArray<char16_t> returnText;
        // With the flag set, a custom instance gets its own wording and others name the return
        // map. With it unset, the map is named only while an exit is pending.
        if (MapFlag11()) {
            returnText = m_instance && m_instance->GetCustomInstanceState() ? UiText(DLG_INSTANCE_KICK_TEXT_RETURN_CUSTOM)
                                                              : TextWithReturnMap(DLG_INSTANCE_KICK_TEXT_RETURN_TO);
        } else {
            returnText = exitPending ? TextWithReturnMap(DLG_INSTANCE_KICK_TEXT_RETURN_TO)
                                     : UiText(DLG_INSTANCE_KICK_TEXT_RETURN);
        }
        CreateButton(DLG_INSTANCE_KICK_CHILD_RETURN, returnText);
        // While an exit is pending the player gets Travel and Return but no Close.
        if (!exitPending && noticed)
            CreateButton(DLG_INSTANCE_KICK_CHILD_CLOSE, UiText(DLG_INSTANCE_KICK_TEXT_CLOSE));
        if (const uint32_t text = FrameCreate(m_frameId, STYLES, DLG_INSTANCE_KICK_CHILD_TEXT, CtlDialogTextProc, nullptr)) {
            FrameSetMouseInput(text, 0);
            // The temporary text lives until the end of this statement, so its buffer is valid
            // during the call.
            CtlTextSetCodedText(text, exitPending ? UiText(DLG_INSTANCE_KICK_TEXT_EXIT_PENDING).Data()
                                                  : TextWithReturnMap(DLG_INSTANCE_KICK_TEXT_NOTICE).Data());
        }
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }

    void CreateButton(uint32_t code, const TArray<char16_t>& coded) {
        if (const uint32_t button =
                FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, const_cast<char16_t*>(coded.Data())))
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    }

    // Travel elsewhere: through the world map where it offers travel from
    // this map, else the server takes the player out.
    void Travel() {
        // The world map is used only if there is an instance context, the map is not a flagged one
        // and the installed check agrees. Failing one of these, the instance context is asked to
        // leave.
        if (m_instance && !m_instance->IsFlaggedInstanceMap() && s_sources.worldMapTravel &&
            s_sources.worldMapTravel()) {
            if (s_sources.openWorldMap)
                s_sources.openWorldMap();
            return;
        }
        if (m_instance)
            (void)m_instance->LeaveInstance();
    }

    void ForgetVote() {
        // m_vote is cleared before the listener is removed, so a repeated call finds null and does
        // nothing.
        if (VoteClient::CVote* vote = std::exchange(m_vote, nullptr))
            vote->RemoveVoteNotify(this);
    }

    // The instance context.
    void OnRemovalNotice() override { Rebuild(); }
    // The argument is not needed, since Rebuild reads the state from the context again.
    void OnRemovalState(bool) override { Rebuild(); }
    void OnRemovalUpdate() override { Rebuild(); }

    // The controlled character.
    void OnControlledChanged(CharClient::CCharacter* character, bool) override {
        ASSERTMSG(character == m_character, "m_character == character");
        Rebuild();
    }
    void OnCharacterDestroyed(CharClient::CCharacter* character) override {
        ASSERTMSG(character == m_character, "m_character == character");
        // Dropped here so that OnDestroy does not touch a destroyed character. The page itself
        // stays open.
        if (m_character)
            m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
        m_character = nullptr;
    }

    // The votes: the first removal vote is held; one that fails takes the
    // dialog with it.
    void VoteStarted(VoteClient::CVote* vote) override {
        // Further votes are ignored while one is held. Once that one has ended or been destroyed,
        // the next removal vote can be taken.
        if (m_vote || !vote || vote->GetVoteType() != DLG_INSTANCE_KICK_VOTE_TYPE)
            return;
        m_vote = vote;
        m_vote->AddVoteNotify(this);
    }
    void VoteEnded(VoteClient::CVote* vote, uint32_t result) override {
        ASSERTMSG(vote == m_vote, "m_vote == vote");
        if (vote != m_vote)
            return;
        ForgetVote();
        // Other results leave the page open, and the removal notices go on deciding its content.
        if (result == 0)
            FrameClose(m_frameId);
    }
    void VoteDestroyed(VoteClient::CVote* vote) override {
        ASSERTMSG(vote == m_vote, "m_vote == vote");
        if (vote == m_vote)
            ForgetVote();
    }

    // The dialogs that fade this one: out while one of them is open, back
    // in once none is.
    static bool Watched(uint32_t dialogId) {
        return dialogId == DLG_INSTANCE_KICK_FADE_DIALOG_VOTE || dialogId == DLG_INSTANCE_KICK_FADE_DIALOG_BLOCKING;
    }
    bool AnyWatchedOpen() const {
        return m_dialogs && (m_dialogs->IsDialogOpen(DLG_INSTANCE_KICK_FADE_DIALOG_VOTE) ||
                             m_dialogs->IsDialogOpen(DLG_INSTANCE_KICK_FADE_DIALOG_BLOCKING));
    }
    void DialogOpened(uint32_t dialogId) override {
        if (Watched(dialogId) && AnyWatchedOpen())
            Fade(0);
    }
    void DialogClosed(uint32_t dialogId) override {
        // If one watched dialog closes while the other is still open, the window stays faded out.
        if (Watched(dialogId) && !AnyWatchedOpen())
            Fade(1);
    }
    // The dialog window this page stands in.
    uint32_t Window() const {
        // Climbs the parents to the dialog whose page is this frame, and returns 0 if there is
        // none, in which case Fade does nothing.
        for (uint32_t frame = FrameGetParent(m_frameId); frame; frame = FrameGetParent(frame))
            if (CtlDialogGetPageFrame(frame) == m_frameId)
                return frame;
        return 0;
    }
    void Fade(float target) {
        const uint32_t window = Window();
        if (!window)
            return;
        const float x = FrameGetOpacity(window);
        // The time shrinks with the distance left, so a fade turned round halfway keeps its pace.
        // From opacity 0.4 up to 1 it takes 0.6 of the full time, and it starts at the current
        // value without a jump.
        const float seconds = (target > x ? target - x : x - target) * DLG_INSTANCE_KICK_FADE_SECONDS;
        FrameTweenOpacity(window, x, target, seconds, 4);
    }

    InstanceClient::CContext* m_instance = nullptr;
    VoteClient::CContext* m_votes = nullptr;
    // The removal vote being followed, null between votes; it is not owned.
    VoteClient::CVote* m_vote = nullptr;
    CharClient::CCharacter* m_character = nullptr;
    Ui::CDialogManager* m_dialogs = nullptr;
};

}  // namespace DlgInstanceKickFile

void DlgInstanceKickSetSources(const DlgInstanceKickSources& sources) { DlgInstanceKickFile::s_sources = sources; }

void DlgInstanceKickProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgInstanceKickFile::CInstanceKick>::Proc(hdr, in, out);
}
