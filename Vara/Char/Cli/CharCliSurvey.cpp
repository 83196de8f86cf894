// The surveys on offer to a player, their answers and their submission.

#include "Vara/Char/Cli/CharCliSurvey.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliRequest.h"

namespace CharClient {

namespace {

// Null until CharSetSurveyContent is called. Both the definition lookup and the clock go through
// it, and nothing here frees it.
ISurveyContent* s_surveyContent = nullptr;

// A survey's stamps are subtracted from one another, so they must all come from the same clock.
uint32_t SurveyNow() { return s_surveyContent ? s_surveyContent->GetTimeMs() : TimeGetMs(); }

// The extra character holds the terminator: 255 + 1 = 256, so the text of question 2 starts at 512
// in m_texts.
constexpr uint32_t TEXT_STRIDE = SURVEY_TEXT_CHARS + 1;

}  // namespace

void CharSetSurveyContent(ISurveyContent* content) { s_surveyContent = content; }

// The definition is copied by value, but its questionKinds pointer still refers to the source's
// array, which must outlive the survey.
CSurvey::CSurvey(const SurveyDef& def, uint32_t instanceId)
    : m_def(def), m_instanceId(instanceId), m_remainingMs(def.timeLimitMs), m_startMs(SurveyNow()) {
    m_answers.SetCount(def.questionCount);
    m_texts.SetCount(def.questionCount * TEXT_STRIDE);
}

// Answer 0 means unanswered, and texts aren't counted: answers 3, 0, 1 give 2.
uint32_t CSurvey::GetAnsweredCount() const {
    uint32_t answered = 0;
    for (uint32_t answer : m_answers)
        answered += answer != 0;
    return answered;
}

// IsComplete compares this with the answered count, so open text questions don't hold up
// completion.
uint32_t CSurvey::GetNumberedQuestionCount() const {
    uint32_t numbered = 0;
    for (uint32_t q = 0; q < m_def.questionCount; ++q)
        numbered += m_def.questionKinds[q] == SURVEY_QUESTION_NUMBERED;
    return numbered;
}

const char16_t* CSurvey::GetTextAnswer(uint32_t question) const {
    return question < m_def.questionCount ? m_texts.Data() + question * TEXT_STRIDE : u"";
}

// The first-answer time is stamped while nothing is answered; the
// completion time after every answer that leaves the survey complete.
void CSurvey::StampBefore() {
    // Must run before the new answer is stored, while the count is still 0. A text leaves the
    // count at 0: a text at 1000 and then a number at 4000 leave 4000 as the stamp.
    if (GetAnsweredCount() == 0)
        m_firstAnswerMs = SurveyNow();
}
void CSurvey::StampAfter() {
    // Changing an answer of a complete survey moves the completion time on.
    if (IsComplete())
        m_completionMs = SurveyNow();
}

bool CSurvey::SetAnswer(uint32_t question, uint8_t answer) {
    DATA_CHECK(question < GetQuestionCount(), false, "questionIndex < GetQuestionCount(): %u", question);
    StampBefore();
    m_answers[question] = answer;
    StampAfter();
    return true;
}

bool CSurvey::SetTextAnswer(uint32_t question, const char16_t* text) {
    DATA_CHECK(question < GetQuestionCount(), false, "questionIndex < GetQuestionCount(): %u", question);
    StampBefore();
    char16_t* buffer = m_texts.Data() + question * TEXT_STRIDE;
    // Clearing the whole slot removes the tail of a longer earlier text and leaves the terminator,
    // since the loop writes at most 255 characters. A null text empties the answer.
    std::memset(buffer, 0, TEXT_STRIDE * sizeof(char16_t));
    for (uint32_t i = 0; text && text[i] && i < SURVEY_TEXT_CHARS; ++i)
        buffer[i] = text[i];
    StampAfter();
    return true;
}

CSurveyMgr::~CSurveyMgr() {
    // RemoveSurvey shortens the list each time, which ends the loop, and listeners hear of each
    // survey before the manager's own end.
    while (m_surveys.Count())
        RemoveSurvey(m_surveys.Top());
    m_notify.Notify(&ISurveyMgrNotify::OnSurveyMgrDestroyed, this);
    ASSERTMSG(m_notify.IsEmpty(), "m_notifyList.IsEmpty()");
}

bool CSurveyMgr::AddSurvey(uint32_t definitionId, uint32_t instanceId) {
    const SurveyDef* def = s_surveyContent ? s_surveyContent->FindSurvey(definitionId) : nullptr;
    // SubmitSurvey casts the question index to a byte, so 256 questions (last index 255) is the
    // limit.
    DATA_CHECK(def && def->questionCount <= SURVEY_QUESTIONS_MAX, false, "surveyDef %u", definitionId);
    DATA_CHECK(!FindSurvey(instanceId), false, "survey %u offered twice", instanceId);
    CSurvey* survey = MemNew<CSurvey>(MemCategoryGetCharClient(), *def, instanceId);
    m_surveys.Add(survey);
    m_notify.Notify(&ISurveyMgrNotify::OnSurveyAdded, this, survey);
    return true;
}

void CSurveyMgr::RemoveSurvey(CSurvey* survey) {
    for (unsigned i = 0; i < m_surveys.Count(); ++i) {
        if (m_surveys[i] != survey)
            continue;
        // Listeners are told while the survey is still listed and alive. They must drop their
        // pointers, and must not alter the list here, as the index is used again below.
        m_notify.Notify(&ISurveyMgrNotify::OnSurveyRemoved, this, survey);
        m_surveys.RemoveAt(i);
        MemDelete(survey);
        return;
    }
}

CSurvey* CSurveyMgr::FindSurvey(uint32_t instanceId) const {
    for (CSurvey* survey : m_surveys)
        if (survey->GetInstanceId() == instanceId)
            return survey;
    return nullptr;
}

// If an answer fails to send, the survey stays, and another call starts again from question 0.
bool CSurveyMgr::SubmitSurvey(CSurvey* survey) {
    ASSERTMSG(survey, "survey != NULL");
    for (uint32_t q = 0; q < survey->GetQuestionCount(); ++q)
        if (!CharRequestSend(CharMsgCli154{154, survey->GetInstanceId(), static_cast<uint8_t>(q),
                                           static_cast<uint8_t>(survey->GetAnswer(q)), survey->GetTextAnswer(q)}))
            return false;
    const bool sent = CharRequestSend(CharMsgCli153{153, survey->GetInstanceId(), survey->GetFirstAnswerTime(),
                                                    survey->GetCompletionTime(), survey->GetClosingByte()});
    // Frees the survey whether or not 153 was sent, so the caller's pointer is dead from here.
    RemoveSurvey(survey);
    return sent;
}

void CSurveyMgr::RegisterNotify(ISurveyMgrNotify* notify) {
    if (notify && !m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}
void CSurveyMgr::UnregisterNotify(ISurveyMgrNotify* notify) { m_notify.Remove(notify); }

}  // namespace CharClient
