// The guest completion dialog.

#include "Vara/Ui/Widgets/Dialog/DlgQuestGuestCompletion.h"

#include <algorithm>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"

namespace DlgGuestCompletionFile {

using CharClient::CQuest;

// Puts the guest completion question to the player and passes the clicked answer to the quest.
// Creation looks the quest up, registers the controller with it, creates the children and then
// fills in their texts. From then on, control arrives either as a button click or as a
// notification from the quest. The held quest pointer is the state all these paths share: each
// path that closes a running dialog unregisters and clears it first, so whatever arrives
// afterwards finds null and does nothing.
constexpr uint32_t STYLES = 0x30;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr float GAP = 5, QUESTION_WIDTH = 500;
constexpr uint32_t DOWN_FULL = 0x130, DOWN_CENTRED = 0x112, ALONG = 0x86, TOP = 0x10, LEFT = 0x4;

// A quest's coded name (its title), or an empty line.
TArray<char16_t> QuestName(const void* questDef) {
    TArray<char16_t> coded;
    // A null definition counts as title 0, so callers may pass one and get the empty line.
    const uint32_t title = questDef ? CharClient::CharCliContentWord(questDef, CharQuestSchema::QUEST_TITLE) : 0;
    // The empty case still stores a terminator, so Data() can be handed on as a coded string.
    if (title)
        TextSetBufferStr(&coded, title);
    else
        coded.Add(0);
    return coded;
}

// Builds a text from its id with two, one or no coded names put in. The second name is tested
// before the first, so a call that gives a second must give a first as well. The parameters point
// into the callers' arrays, which must outlive the call.
TArray<char16_t> With(uint32_t textId, const TArray<char16_t>* first, const TArray<char16_t>* second = nullptr) {
    TArray<char16_t> coded;
    if (second)
        TextSetBufferStrWithParams(&coded, textId,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{first->Data()}),
                                    TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded{second->Data()})});
    else if (first)
        TextSetBufferStrWithParams(&coded, textId, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{first->Data()})});
    else
        TextSetBufferStr(&coded, textId);
    return coded;
}

class CGuestCompletion final : public CCtlController, private CharClient::IQuestNotify {
public:
    void OnCreate(void*) override {
        // The quest is looked up afresh instead of being handed in, so it may be null here. That
        // path closes before registering or creating children, and leaves m_quest null for the
        // handlers that may still run.
        m_quest = DlgQuestGuestCompletionQuest();
        if (!m_quest) {
            LogPrintfA(LOG_ERROR, "guest completion: no active quest offers it");
            FrameClose(m_frameId);
            return;
        }
        m_quest->RegisterNotify(this);
        for (uint32_t code : {DLG_GUEST_COMPLETION_CHILD_BUTTON_0, DLG_GUEST_COMPLETION_CHILD_BUTTON_1})
            if (const uint32_t button = FrameCreate(m_frameId, STYLES, code, CtlBtnNormalProc, nullptr))
                FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
        if (const uint32_t question =
                FrameCreate(m_frameId, STYLES, DLG_GUEST_COMPLETION_CHILD_QUESTION, CtlDialogTextProc, nullptr))
            FrameSetMouseInput(question, 0);
        // Comes after the children are created, because SetTexts finds them by their codes.
        SetTexts();
    }
    // Covers a close without an answer: the quest would otherwise keep a pointer to a destroyed
    // controller. After an answer this does nothing.
    void OnDestroy() override { Unlisten(); }

    void BuildLayout(CtlWidgetLayout* layout) override {
        // When creation gave up there are no children to place.
        if (!FrameGetChild(m_frameId, DLG_GUEST_COMPLETION_CHILD_QUESTION))
            return;
        layout->BeginColumn(0);
        layout->AddFrameSized(DLG_GUEST_COMPLETION_CHILD_QUESTION, DOWN_FULL, Coord2f{QUESTION_WIDTH, 0});
        layout->AddSpace(GAP, TOP);
        layout->BeginRow(DOWN_CENTRED);
        layout->AddFrame(DLG_GUEST_COMPLETION_CHILD_BUTTON_0, ALONG);
        layout->AddSpace(GAP, LEFT);
        layout->AddFrame(DLG_GUEST_COMPLETION_CHILD_BUTTON_1, ALONG);
        layout->End();
        layout->End();
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // A null quest means the dialog is already closing, so a further click can't send a second
        // answer.
        if (msgId != FRAME_MSG_NOTIFY || !m_quest)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // The buttons hold codes 0 and 1, so this one comparison also turns away the question,
        // child 2.
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED || record->childCode > DLG_GUEST_COMPLETION_CHILD_BUTTON_1)
            return;
        // The first button takes the other story (1), the second the
        // quest's own (0).
        const uint8_t choice = record->childCode == DLG_GUEST_COMPLETION_CHILD_BUTTON_0 ? 1 : 0;
        (void)m_quest->SendGuestCompletionAnswer(choice);
        // Unregistering before the close keeps quest notifications from reaching a dialog that is
        // on its way out. The dialog closes whatever the send returned.
        Unlisten();
        FrameClose(m_frameId);
    }

private:
    // Needs a quest and the created children. Runs at creation and again whenever the quest
    // reports a change while the offer still stands.
    void SetTexts() {
        const TArray<char16_t> own = QuestName(m_quest->GetQuestDef());
        // The successor decides the wording: with one, both buttons name a story; without one,
        // they are plain answers. The first button must keep the other story's text, since
        // clicking it sends 1.
        const void* other = m_quest->GetGuestCompletionSuccessorQuestDef();
        TArray<char16_t> question, first, second;
        if (other) {
            const TArray<char16_t> otherName = QuestName(other);
            question = With(DLG_GUEST_COMPLETION_TEXT_CHOICE, &own, &otherName);
            first = With(DLG_GUEST_COMPLETION_TEXT_OTHER, &otherName);
            second = With(DLG_GUEST_COMPLETION_TEXT_OWN, &own);
        } else {
            question = With(DLG_GUEST_COMPLETION_TEXT_PLAIN, nullptr);
            first = With(DLG_GUEST_COMPLETION_TEXT_YES, nullptr);
            second = With(DLG_GUEST_COMPLETION_TEXT_NO, nullptr);
        }
        CtlTextSetCodedText(FrameGetChild(m_frameId, DLG_GUEST_COMPLETION_CHILD_QUESTION), question.Data());
        CtlBtnSetText(FrameGetChild(m_frameId, DLG_GUEST_COMPLETION_CHILD_BUTTON_0), TextCoded{first.Data()});
        CtlBtnSetText(FrameGetChild(m_frameId, DLG_GUEST_COMPLETION_CHILD_BUTTON_1), TextCoded{second.Data()});
        // New texts can differ in size from the old ones, so the frame has to be measured again.
        FrameInvalidateMeasure(m_frameId);
    }

    void OnGuestCompletionChanged(CQuest* quest, bool, const void*) override {
        if (quest != m_quest)
            return;
        // The offer still stands but its successor may have changed, so the texts are rebuilt in
        // place.
        if (quest->IsGuestCompletionAvailable()) {
            SetTexts();
            return;
        }
        Unlisten();
        FrameClose(m_frameId);
    }
    void OnQuestDestroyed(CQuest* quest) override {
        if (quest != m_quest)
            return;
        // Unlisten still calls into the quest, so this relies on the notification arriving while
        // the quest can be used.
        Unlisten();
        FrameClose(m_frameId);
    }
    // Can be called repeatedly: clearing the pointer makes later calls do nothing.
    void Unlisten() {
        if (m_quest)
            m_quest->UnregisterNotify(this);
        m_quest = nullptr;
    }

    // Not owned. Apart from the moment in OnCreate before registering, it is non-null just while
    // this controller is registered with the quest.
    CQuest* m_quest = nullptr;
};

}  // namespace DlgGuestCompletionFile

void DlgQuestGuestCompletionProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgGuestCompletionFile::CGuestCompletion>::Proc(hdr, in, out);
}

// Any missing link (no context, no controlled player, no active quest) gives null, as does a quest
// without the offer. OnCreate relies on this same check.
CharClient::CQuest* DlgQuestGuestCompletionQuest() {
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    CharClient::CQuest* quest = player ? player->GetQuestMgr().GetActiveQuest() : nullptr;
    return quest && quest->IsGuestCompletionAvailable() ? quest : nullptr;
}
