// The adventure prompt and its page.

#include "Vara/Ui/Widgets/Adventure/Adventure.h"

#include <algorithm>
#include <string>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/UiConst.h"

namespace Ui {

namespace {

CharClient::CAdventureMgr* ControlledAdventures() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    return player ? &player->GetAdventureMgr() : nullptr;
}

// A scratch result kept past the next encoding.
std::u16string Kept(TextCoded coded) { return coded.words ? std::u16string(coded.words) : std::u16string(); }

}  // namespace

uint32_t AdvPromptOpen(uint32_t parentId, uint32_t childCode, uint32_t mode, const char16_t* name) {
    FrameDestroyIfValid(FrameGetChild(parentId, childCode));
    CtlPrompt* prompt = CtlPromptCreateStyle132(parentId, childCode, nullptr);
    if (!prompt)
        return 0;
    const uint32_t frame = prompt->m_frameId;
    prompt->SetColor(ADV_PROMPT_COLOR);
    prompt->SetIcon(CtlArtFileName(ADV_ART).chars);
    prompt->SetCornerImage(CtlArtFileName(ADV_TITLE_ART).chars);
    if (!name)
        if (CharClient::CAdventureMgr* adventures = ControlledAdventures())
            name = adventures->GetAdventureName();
    prompt->SetTitle(UiLiteral(name && name[0] ? name : u" ").Data());
    prompt->SetContentProc(AdvPageProc);
    const uint32_t content = prompt->GetContentFrame();
    auto* page = content ? static_cast<AdvPage*>(FrameGetInstance(content)) : nullptr;
    const auto button = [&](uint32_t text, uint32_t result, uint32_t style) {
        prompt->AddButtonEx(Kept(TextEncodeStr(text)).c_str(), result, true, style);
    };
    switch (mode) {
        case ADV_MODE_OFFER:
            button(ADV_TEXT_CLOSE, ADV_RESULT_NONE, ADV_STYLE_CLOSE);
            button(ADV_TEXT_JOIN, ADV_RESULT_JOIN, ADV_STYLE_JOIN);
            break;
        case ADV_MODE_TIMED:
            button(ADV_TEXT_CLOSE, ADV_RESULT_LEAVE, ADV_STYLE_CLOSE);
            button(ADV_TEXT_ACCEPT, ADV_RESULT_ACCEPT, 0);
            if (page)
                page->StartCountdown();
            break;
        default:
            button(ADV_TEXT_CLOSE, ADV_RESULT_NONE, ADV_STYLE_CLOSE);
            break;
    }
    if (page)
        FrameSetNotifyTarget(frame, static_cast<ICtlPromptNotify*>(page));
    return frame;
}

void AdvPage::OnCreate(void*) {
    if ((m_adventures = ControlledAdventures()))
        m_adventures->RegisterNotify(this);
    // Updates run only during a countdown.
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

void AdvPage::OnDestroy() {
    if (m_adventures)
        m_adventures->UnregisterNotify(this);
    m_adventures = nullptr;
    m_counting = false;
}

void AdvPage::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{0, 0}; }

void AdvPage::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE && in)
        Step(static_cast<const FrameUpdateRecord*>(in)->elapsed);
}

uint32_t AdvPromptRequest(uint32_t result) {
    switch (result) {
        case ADV_RESULT_LEAVE: return 29;
        case ADV_RESULT_ACCEPT: return 30;
        case ADV_RESULT_JOIN: return 27;
        default: return 0;
    }
}

void AdvPage::OnPromptResult(uint32_t result) {
    CharClient::CAdventureMgr* adventures = ControlledAdventures();
    if (!adventures)
        return;
    switch (AdvPromptRequest(result)) {
        case 27: adventures->RequestAdventure27(); break;
        case 29: adventures->RequestAdventure29(); break;
        case 30: adventures->RequestAdventure30(); break;
        default: break;
    }
}

uint32_t AdvPage::AcceptButton() const {
    const uint32_t promptFrame = FrameGetParent(m_frameId);
    auto* prompt = promptFrame ? static_cast<CtlPrompt*>(FrameGetInstance(promptFrame)) : nullptr;
    return prompt ? prompt->GetButtonFrame(ADV_RESULT_ACCEPT) : 0;
}

void AdvPage::StartCountdown() {
    m_remainingMs = ADV_COUNTDOWN_MS;
    m_shownSeconds = UINT32_MAX;
    m_counting = true;
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
}

void AdvPage::ShowRemaining() {
    const uint32_t button = AcceptButton();
    // The label is decoded anew whenever it is set: only a new second sets it.
    const uint32_t seconds = m_remainingMs / 1000;
    if (!button || seconds == m_shownSeconds)
        return;
    m_shownSeconds = seconds;
    const std::u16string accept = Kept(TextEncodeStr(ADV_TEXT_ACCEPT));
    const std::u16string clock = Kept(ConstTimeFormatClock(seconds));
    CtlBtnSetText(button, TextEncodeStrWithParams(ADV_TEXT_COUNTDOWN,
                                                  {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{accept.c_str()}),
                                                   TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1, TextCoded{clock.c_str()})}));
}

void AdvPage::Step(float dt) {
    if (!m_counting)
        return;
    const uint32_t elapsed = static_cast<uint32_t>(std::max(0.0f, dt) * 1000.0f + 0.5f);
    m_remainingMs = elapsed >= m_remainingMs ? 0 : m_remainingMs - elapsed;
    if (m_remainingMs) {
        ShowRemaining();
        return;
    }
    // Time is up: the accept keeps its plain label, disabled.
    m_counting = false;
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    if (const uint32_t button = AcceptButton()) {
        CtlBtnSetText(button, TextEncodeStr(ADV_TEXT_ACCEPT));
        FrameEnable(button, false);
    }
}

void AdvPage::OnAdventureEnded(uint8_t value) {
    if (value != 1)
        return;
    if (const uint32_t prompt = FrameGetParent(m_frameId); prompt && !FrameIsDestroying(prompt))
        FrameClose(prompt);
}

void AdvPage::OnAdventureMgrDestroyed() {
    if (m_adventures)
        m_adventures->UnregisterNotify(this);
    m_adventures = nullptr;
}

void AdvPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<AdvPage>::Proc(hdr, in, out); }

}  // namespace Ui
