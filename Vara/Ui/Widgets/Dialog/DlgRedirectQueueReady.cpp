// The map queue's ready dialog.

#include <algorithm>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/Dialog/DlgRedirectQueue.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace DlgRedirectReadyFile {

// Announces that a queued map is ready and collects the player's answer before the countdown ends.
// OnCreate builds the buttons, the text naming the map and the bar, then subscribes to frame
// updates. OnFrameMsg refreshes the bar from the mission client's countdown on each update and
// closes the dialog at zero. A click on an answer button sends that answer's index to the mission
// client and closes the dialog as well. Once m_closing is set, further messages are ignored.
constexpr uint32_t BUTTON_STYLES = 0x30, TEXT_STYLES = 0x30, BAR_STYLES = 0x30;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr uint32_t BACKGROUND_BASE = 1;
constexpr float TEXT_GAP = 10, BAR_GAP = 20, BAR_RIGHT = 5, MAX_WIDTH = 400;
// Layout flags: stacked down a column (full width, right), along a row.
constexpr uint32_t DOWN_FULL = 0x130, DOWN_RIGHT = 0x118, ALONG = 0x86, TOP = 0x10;

class CRedirectReady final : public CCtlController {
public:
    void OnCreate(void*) override {
        const uint32_t dialog = FrameGetParent(m_frameId);
        if (dialog && FrameHasClass(dialog, CtlDialogProc))
            CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
        // The flag decides both the third button and the wording of the text, so it is read once
        // to keep the two in step.
        const bool third = MissionCliQueueActiveFlag3();
        CreateButton(DLG_REDIRECT_READY_CHILD_ANSWER_0, DLG_REDIRECT_READY_TEXT_ANSWER_0);
        CreateButton(DLG_REDIRECT_READY_CHILD_ANSWER_1, DLG_REDIRECT_READY_TEXT_ANSWER_1);
        if (third)
            CreateButton(DLG_REDIRECT_READY_CHILD_ANSWER_2, DLG_REDIRECT_READY_TEXT_ANSWER_2);
        // The ready place names its map; without one, or with a map the
        // content lacks, there is nothing to announce.
        const uint32_t mapId = MissionCliQueueGetActiveMapId();
        const uint32_t nameText = DlgRedirectMapNameText(mapId);
        if (!mapId || !nameText) {
            LogPrintfA(LOG_ERROR, "redirect ready: map %u is not in the content", mapId);
            // Set before FrameClose so that a message arriving during the close is ignored.
            // Close() is not needed here, because the update subscription has not been made yet.
            m_closing = true;
            FrameClose(m_frameId);
            return;
        }
        TArray<char16_t> name, text;
        TextSetBufferStr(&name, nameText);
        // The map's name is itself a coded string placed inside the sentence, so its buffer has to
        // stay alive through this call.
        TextSetBufferStrWithParams(&text, third ? DLG_REDIRECT_READY_TEXT_THREE : DLG_REDIRECT_READY_TEXT_TWO,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{name.Data()})});
        if (const uint32_t label = FrameCreate(m_frameId, TEXT_STYLES, DLG_REDIRECT_READY_CHILD_TEXT, CtlDialogTextProc, nullptr)) {
            FrameSetMouseInput(label, 0);
            CtlTextSetCodedText(label, text.Data());
        }
        if (const uint32_t bar = FrameCreate(m_frameId, BAR_STYLES, DLG_REDIRECT_READY_CHILD_BAR, CtlProgressProc, nullptr)) {
            CtlProgressColors colors{};
            CtlProgressStyleInit(&colors);
            colors.background = DLG_REDIRECT_READY_BAR_BACK;
            colors.mainFill = DLG_REDIRECT_READY_BAR_FILL;
            colors.text = DLG_REDIRECT_READY_BAR_FILL;
            FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_STYLE, &colors, nullptr);
            // Filled here so that the bar starts at the current countdown instead of waiting for
            // the first update.
            CtlProgressSetValue(bar, MissionCliQueueGetCountdown(), MissionCliQueueGetDuration());
        }
        DlgRedirectFlashWindow();
        CtlUiPlaySound(DLG_REDIRECT_READY_SOUND);
        // Comes last, so the early return above leaves no subscription behind.
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }

    void BuildLayout(CtlWidgetLayout* layout) override {
        // The text is missing when OnCreate gave up on the map or could not create it. The layout
        // then stays empty, and OnMeasure leaves the native size alone.
        if (!FrameGetChild(m_frameId, DLG_REDIRECT_READY_CHILD_TEXT))
            return;
        layout->BeginColumn(0);
        layout->AddFrame(DLG_REDIRECT_READY_CHILD_TEXT, DOWN_FULL);
        layout->AddSpace(TEXT_GAP, TOP);
        layout->BeginRow(DOWN_FULL);
        layout->AddFrameSized(DLG_REDIRECT_READY_CHILD_BAR, ALONG, Coord2f{0, CTL_PROGRESS_BAR_HEIGHT}, CTL_DIMS_MIN);
        layout->AddSpace(BAR_RIGHT, 0x4);
        layout->End();
        layout->AddSpace(BAR_GAP, TOP);
        layout->BeginRow(DOWN_RIGHT);
        // The third answer has a frame only when the queue's flag asked for it, so each code is
        // looked up before it is laid out.
        for (uint32_t code : {DLG_REDIRECT_READY_CHILD_ANSWER_0, DLG_REDIRECT_READY_CHILD_ANSWER_1,
                              DLG_REDIRECT_READY_CHILD_ANSWER_2})
            if (FrameGetChild(m_frameId, code))
                layout->AddFrame(code, ALONG);
        layout->End();
        layout->End();
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        if (!m_layout.NodeCount())
            return;
        // A limit of zero or less counts as no limit: 300 gives 300, 900 gives 400 and 0 gives
        // 400.
        const float width = record->maxWidth > 0 ? std::min(record->maxWidth, MAX_WIDTH) : MAX_WIDTH;
        *record->nativeSize = m_layout.Measure(Coord2f{width, record->maxHeight});
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (m_closing)
            return;
        if (msgId == FRAME_MSG_UPDATE) {
            // The bar drains to the deadline; at it the place is gone.
            if (const uint32_t remaining = MissionCliQueueGetCountdown()) {
                CtlProgressSetValue(FrameGetChild(m_frameId, DLG_REDIRECT_READY_CHILD_BAR), remaining,
                                    MissionCliQueueGetDuration());
            } else {
                Close();
            }
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // The answer codes must stay consecutive and in order, because the subtraction below turns
        // them into the answer index: the second button sends 1.
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED || record->childCode < DLG_REDIRECT_READY_CHILD_ANSWER_0 ||
            record->childCode > DLG_REDIRECT_READY_CHILD_ANSWER_2)
            return;
        (void)MissionCliQueueAnswer298(static_cast<uint8_t>(record->childCode - DLG_REDIRECT_READY_CHILD_ANSWER_0));
        Close();
    }

private:
    // The shared way out for an answer and for a countdown that has run down. The flag goes up
    // first, so nothing is handled twice while the frame closes.
    void Close() {
        m_closing = true;
        FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        FrameClose(m_frameId);
    }
    void CreateButton(uint32_t code, uint32_t textId) {
        TArray<char16_t> text;
        TextSetBufferStr(&text, textId);
        if (const uint32_t button = FrameCreate(m_frameId, BUTTON_STYLES, code, CtlBtnNormalProc, text.Data()))
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    }

    bool m_closing = false;
};

}  // namespace DlgRedirectReadyFile

void DlgRedirectQueueReadyProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgRedirectReadyFile::CRedirectReady>::Proc(hdr, in, out);
}
