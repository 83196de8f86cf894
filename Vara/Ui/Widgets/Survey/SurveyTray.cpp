// The survey tray.

#include "Vara/Ui/Widgets/Survey/SurveyTray.h"

#include <cmath>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Widgets/Survey/SurveyForm.h"

namespace Ui {

namespace {

// Shows the controlled player's pending surveys one at a time and fades each form in and out. Bind
// registers the tray with a survey manager and a character; Open puts up the manager's first
// survey if no form is there and the character is not dead. When that survey is removed the
// fade-out starts, and Fade, driven by the update message, destroys the form at the end and calls
// Open for the next one.
constexpr uint32_t FORM_STYLES = 0x30;
constexpr float FADE_IN_SECONDS = 0.5f, FADE_OUT_SECONDS = 0.3f, FADE_SNAP = 0.01f;

CSurveyForm* Form(uint32_t formId) { return formId ? static_cast<CSurveyForm*>(FrameGetInstance(formId)) : nullptr; }

}  // namespace

uint32_t CSurveyTray::GetForm() const { return FrameGetChild(m_frameId, SURVEY_TRAY_CHILD_FORM); }

void CSurveyTray::OnCreate(void*) {
    if (CharClient::CContext* context = CharClientContext()) {
        context->AddNotify(this);
        // Remembered so that OnDestroy removes only a registration that was really made.
        m_contextRegistered = true;
    }
    BindControlled();
}

void CSurveyTray::OnDestroy() {
    // Drops both registrations and the form; the Open at the end of Bind does nothing without a
    // manager.
    Bind(nullptr, nullptr);
    if (m_contextRegistered)
        if (CharClient::CContext* context = CharClientContext())
            context->RemoveNotify(this);
}

void CSurveyTray::BindControlled() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    Bind(player ? &player->GetSurveyMgr() : nullptr, context ? context->GetControlledCharacter() : nullptr);
}

// Each half acts only on a change, which keeps registrations and removals paired however often
// this is called.
void CSurveyTray::Bind(CharClient::CSurveyMgr* manager, CharClient::CCharacter* character) {
    if (manager != m_manager) {
        if (m_manager)
            m_manager->UnregisterNotify(this);
        m_manager = manager;
        if (m_manager)
            m_manager->RegisterNotify(this);
        // A form of another manager's survey goes at once.
        FrameDestroyIfValid(GetForm());
        // The old form went without a fade, so the fade must start from rest for the next one.
        m_fadeState = SURVEY_FADE_IDLE;
        m_fadeValue = m_fadeTarget = m_fadeVelocity = 0;
    }
    if (character != m_character) {
        if (m_character)
            m_character->RemoveNotify(this);
        m_character = character;
        if (m_character)
            m_character->AddNotify(this);
    }
    // Runs even when nothing changed, so a repeated Bind can still bring up a waiting survey.
    Open();
}

// Having no character does not count as busy; only a dead one holds surveys back.
bool CSurveyTray::Busy() const { return m_character && !m_character->IsAlive(); }

void CSurveyTray::Open() {
    if (!m_manager || Busy() || GetForm())
        return;
    CharClient::CSurvey* survey = m_manager->GetFirstSurvey();
    if (!survey)
        return;
    SurveyFormParam param{m_manager};
    const uint32_t form = FrameCreate(m_frameId, FORM_STYLES, SURVEY_TRAY_CHILD_FORM, SurveyFormProc, &param);
    m_fadeSmooth = FADE_IN_SECONDS;
    m_fadeTarget = 1.0f;
    m_fadeState = SURVEY_FADE_IN;
    // After a finished fade-out or a change of manager the value is 0, so the new form starts
    // invisible.
    FrameSetOpacity(form, m_fadeValue);
    Form(form)->SetSurveyId(survey->GetInstanceId());
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void CSurveyTray::OnSurveyRemoved(CharClient::CSurveyMgr*, CharClient::CSurvey* survey) {
    CSurveyForm* form = Form(GetForm());
    // Removing a survey that is still waiting leaves the shown form alone.
    if (!form || !survey || form->GetSurveyId() != survey->GetInstanceId())
        return;
    // The form forgets its survey but keeps its frames, so there is something to fade while its
    // buttons no longer act.
    form->SetSurveyId(SURVEY_NONE);
    m_fadeSmooth = FADE_OUT_SECONDS;
    m_fadeTarget = 0;
    m_fadeState = SURVEY_FADE_OUT;
}

void CSurveyTray::OnSurveyMgrDestroyed(CharClient::CSurveyMgr* manager) {
    // Passing the present character keeps its registration; only the manager's side is undone.
    if (manager == m_manager)
        Bind(nullptr, m_character);
}

void CSurveyTray::OnCharacterDestroyed(CharClient::CCharacter* character) {
    if (character == m_character) {
        m_character->RemoveNotify(this);
        m_character = nullptr;
    }
}

void CSurveyTray::Fade(float dt) {
    if (m_fadeState == SURVEY_FADE_IDLE)
        return;
    // The spring only draws near its target, so the last step is a jump: 0.995 on the way to 1
    // becomes 1.
    if (std::fabs(m_fadeValue - m_fadeTarget) < FADE_SNAP) {
        m_fadeValue = m_fadeTarget;
        m_fadeVelocity = 0;
        // Read before the state is reset. The reset in turn must come before Open, which may set
        // SURVEY_FADE_IN for the next form.
        const bool closing = m_fadeState == SURVEY_FADE_OUT;
        m_fadeState = SURVEY_FADE_IDLE;
        FrameSetOpacity(GetForm(), m_fadeValue);
        if (closing) {
            FrameDestroyIfValid(GetForm());
            FrameInvalidateMeasure(m_frameId);
            Open();
        }
        return;
    }
    CtlSpringStep(m_fadeSmooth, dt, m_fadeTarget, &m_fadeValue, &m_fadeVelocity);
    FrameSetOpacity(GetForm(), m_fadeValue);
}

void CSurveyTray::OnMeasure(FrameMeasureRecord* record) {
    // With no form the tray reports its fixed size instead.
    const uint32_t form = GetForm();
    *record->nativeSize = form ? FrameMeasureOrZero(form, Coord2f{record->maxWidth, record->maxHeight})
                               : Coord2f{SURVEY_TRAY_WIDTH, SURVEY_TRAY_HEIGHT};
}

void CSurveyTray::OnArrange(FrameArrangeRecord* record) {
    const uint32_t form = GetForm();
    if (!form)
        return;
    const Rect2f& R = record->content;
    const float W = R.x1 - R.x0, H = R.y1 - R.y0;
    const Coord2f size = FrameMeasureOrZero(form, Coord2f{W, 0});
    // The form's top-right corner at the tray's.
    FrameSetPosSize(form, Coord2f{W - size.x, H - size.y}, size);
}

void CSurveyTray::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_UPDATE)
        Fade(static_cast<const FrameUpdateRecord*>(in)->elapsed);
}

void SurveyTrayProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSurveyTray>::Proc(hdr, in, out); }

}  // namespace Ui
