// The map queue's prompt.

#include "Vara/Ui/Widgets/Dialog/DlgRedirectQueue.h"

#include <algorithm>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliRequest.h"

namespace DlgRedirectQueueFile {

// Builds the map queue's prompt from the mission state as it stands at creation, then sends the
// clicked button's child code as the answer and closes. The queue state is not read again, so an
// open prompt keeps its first wording. The map's name comes through a lookup that a replaceable
// set of sources can override; the window flash goes through the same set. Without an override,
// both fall back to the game's content and the graphics device.
constexpr uint32_t BUTTON_STYLES = 0x30, TEXT_STYLES = 0x30;
constexpr uint32_t BUTTON_MOUSE_INPUT = 0x11F;
constexpr uint32_t BACKGROUND_BASE = 1;
constexpr float GAP = 15, MAX_WIDTH = 400;
// Layout flags: stacked down a column (full width, right), along a row from
// the right.
constexpr uint32_t DOWN_FULL = 0x130, DOWN_RIGHT = 0x118, ALONG = 0x86, TOP = 0x10;

class CRedirectQueue final : public CCtlController {
public:
    void OnCreate(void*) override {
        const uint32_t dialog = FrameGetParent(m_frameId);
        // The background belongs to the enclosing dialog, so it is set only when the parent really
        // is of that class.
        if (dialog && FrameHasClass(dialog, CtlDialogProc))
            CtlDialogSetBackgroundBase(dialog, BACKGROUND_BASE);
        // Read once, so the number of buttons, their labels and the question all agree with each
        // other.
        const bool queued = MissionCliQueuedMapBit1();
        if (queued)
            CreateButton(DLG_REDIRECT_QUEUE_CHILD_ANSWER_0, DLG_REDIRECT_QUEUE_TEXT_LEAVE);
        CreateButton(DLG_REDIRECT_QUEUE_CHILD_ANSWER_1, queued ? DLG_REDIRECT_QUEUE_TEXT_STAY : DLG_REDIRECT_QUEUE_TEXT_JOIN);
        CreateButton(DLG_REDIRECT_QUEUE_CHILD_ANSWER_2, queued ? DLG_REDIRECT_QUEUE_TEXT_LATER : DLG_REDIRECT_QUEUE_TEXT_NO);
        // The server names the queued map: one the content lacks shows an
        // empty name.
        const uint32_t mapId = MissionCliQueuedMapId();
        const uint32_t nameText = DlgRedirectMapNameText(mapId);
        if (!nameText)
            LogPrintfA(LOG_ERROR, "redirect queue: map %u is not in the content", mapId);
        TArray<char16_t> name, text;
        if (nameText)
            TextSetBufferStr(&name, nameText);
        else
            name.Add(0);
        // The name buffer holds at least a terminator by now, so the parameter is valid even for
        // an unknown map.
        TextSetBufferStrWithParams(&text, queued ? DLG_REDIRECT_QUEUE_TEXT_QUEUED : DLG_REDIRECT_QUEUE_TEXT_PROMPT,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{name.Data()})});
        if (const uint32_t label = FrameCreate(m_frameId, TEXT_STYLES, DLG_REDIRECT_QUEUE_CHILD_TEXT, CtlDialogTextProc, nullptr)) {
            FrameSetMouseInput(label, 0);
            CtlTextSetCodedText(label, text.Data());
        }
    }

    void BuildLayout(CtlWidgetLayout* layout) override {
        layout->BeginColumn(0);
        layout->AddFrame(DLG_REDIRECT_QUEUE_CHILD_TEXT, DOWN_FULL);
        layout->AddSpace(GAP, TOP);
        layout->BeginRow(DOWN_RIGHT);
        // Answer 0 exists only while queued, so each child is looked up before it is placed.
        for (uint32_t code : {DLG_REDIRECT_QUEUE_CHILD_ANSWER_0, DLG_REDIRECT_QUEUE_CHILD_ANSWER_1,
                              DLG_REDIRECT_QUEUE_CHILD_ANSWER_2})
            if (FrameGetChild(m_frameId, code))
                layout->AddFrame(code, ALONG);
        layout->End();
        layout->End();
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // A maximum of zero or less counts as no limit. A maximum of 300 gives 300, while 1000 or
        // 0 gives 400.
        const float width = record->maxWidth > 0 ? std::min(record->maxWidth, MAX_WIDTH) : MAX_WIDTH;
        *record->nativeSize = m_layout.Measure(Coord2f{width, record->maxHeight});
    }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // The answers hold codes 0 to 2, which shuts out the question at 3. The code itself is the
        // byte sent, so renumbering the children would change the answers: 1 is stay or join, 2 is
        // later or no, and 0 can come only from a queued prompt.
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED || record->childCode > DLG_REDIRECT_QUEUE_CHILD_ANSWER_2)
            return;
        (void)MissionCliQueueSend297(static_cast<uint8_t>(record->childCode));
        FrameClose(m_frameId);
    }

private:
    // The label goes in as the creation parameter, so the local buffer has to last through
    // FrameCreate. Mouse input is set only if the frame was created.
    void CreateButton(uint32_t code, uint32_t textId) {
        TArray<char16_t> text;
        TextSetBufferStr(&text, textId);
        if (const uint32_t button = FrameCreate(m_frameId, BUTTON_STYLES, code, CtlBtnNormalProc, text.Data()))
            FrameSetMouseInput(button, BUTTON_MOUSE_INPUT);
    }
};

}  // namespace DlgRedirectQueueFile

namespace DlgRedirectFile {
// One set shared by the whole program, with both entries null until something is set.
DlgRedirectSources s_sources;
}

// Replaces both entries together: one left null in the argument goes back to the game's own
// behaviour.
void DlgRedirectSetSources(const DlgRedirectSources& sources) { DlgRedirectFile::s_sources = sources; }

uint32_t DlgRedirectMapNameText(uint32_t mapId) {
    // An override is asked about every id, including 0, which the content path below answers with
    // 0 without a lookup.
    if (DlgRedirectFile::s_sources.mapNameText)
        return DlgRedirectFile::s_sources.mapNameText(mapId);
    // Map 0, no content context and an unknown map all end in 0, which the prompt logs and shows
    // as an empty name.
    const Content::CContext* content = mapId ? ContentContext() : nullptr;
    const void* mapDef = content ? content->GetMapDef(mapId) : nullptr;
    return mapDef ? CharClient::CharCliContentWord(mapDef, MapLayoutSchema::MAP_DEF_NAME_TEXT) : 0;
}

void DlgRedirectFlashWindow() {
    if (DlgRedirectFile::s_sources.flashWindow)
        DlgRedirectFile::s_sources.flashWindow();
    else
        GrDeviceFlashWindow();
}

void DlgRedirectQueueProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgRedirectQueueFile::CRedirectQueue>::Proc(hdr, in, out);
}
