#pragma once
// The survey form: the survey's title, one block per question (a row of
// five rating options for a numbered question, a text box for a free-text
// one) in a scrolling view, and the Submit and Decline buttons. Answers go
// into the survey record as the player gives them; Submit stays disabled
// until the survey is complete and is re-read after every answer. Submit
// and Decline are requests to the survey manager: the form does not close
// itself, the tray fades it out when the manager reports the survey gone.
//
// The question blocks sit on the view's page with child codes from
// SURVEY_FORM_FIRST_QUESTION, past the buttons' codes, so that a survey of
// many questions (up to 256) never takes a button's code and the form keeps
// its height. A survey the manager does not know (or that went) builds
// nothing.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"

namespace CharClient {
class CSurvey;
class CSurveyMgr;
}  // namespace CharClient

namespace Ui {

constexpr uint32_t SURVEY_NONE = 0xFFFFFFFF;

enum : uint32_t {
    SURVEY_FORM_CHILD_TITLE = 1,
    SURVEY_FORM_CHILD_QUESTIONS = 2,
    SURVEY_FORM_CHILD_SUBMIT = 18,
    SURVEY_FORM_CHILD_DECLINE = 19,
    SURVEY_FORM_FIRST_QUESTION = 20,
    SURVEY_QUESTION_CHILD_TEXT = 0,
    SURVEY_QUESTION_CHILD_RATING = 1,
    SURVEY_QUESTION_CHILD_ANSWER = 2,
    SURVEY_RATING_OPTIONS = 5,
    SURVEY_RATING_NOTIFY_VALUE = 0x5A1,
    SURVEY_TEXT_SUBMIT = 49369,
    SURVEY_TEXT_DECLINE = 49022,
    SURVEY_TEXT_OPTION = 49780,
    SURVEY_COLOR_FORM = 0xFF002551,
    SURVEY_COLOR_QUESTION = 0xFF002C60,
    SURVEY_COLOR_OPTION = 0xFF33766B,
    SURVEY_COLOR_OPTION_HOVER = 0xFF91DF91,
    SURVEY_COLOR_OPTION_SELECTED = 0xFF6CD0BE,
};
constexpr float SURVEY_FORM_MAX_WIDTH = 300;
// The tallest the questions' view grows before it scrolls.
constexpr float SURVEY_QUESTIONS_MAX_HEIGHT = 420;

// Told by the question blocks when an answer changed.
class ISurveyAnswerListener {
public:
    virtual void OnSurveyAnswerChanged() = 0;

protected:
    ~ISurveyAnswerListener() = default;
};

// The create parameter of the form, the question list and a question.
struct SurveyFormParam {
    CharClient::CSurveyMgr* manager;
};
struct SurveyQuestionParam {
    CharClient::CSurveyMgr* manager;
    uint32_t surveyId;
    uint32_t index;
    ISurveyAnswerListener* listener;
};

void SurveyFormProc(const FrameMsgHeader* hdr, void* in, void* out);
void SurveyTitleProc(const FrameMsgHeader* hdr, void* in, void* out);
void SurveyQuestionListProc(const FrameMsgHeader* hdr, void* in, void* out);
void SurveyQuestionProc(const FrameMsgHeader* hdr, void* in, void* out);
void SurveyRatingProc(const FrameMsgHeader* hdr, void* in, void* out);
void SurveyRatingOptionProc(const FrameMsgHeader* hdr, void* in, void* out);

// The page of the questions' view (0 without a form or questions).
uint32_t SurveyFormQuestionList(uint32_t formId);

class CSurveyForm final : public CtlInstanceBase, public ISurveyAnswerListener {
public:
    uint32_t GetSurveyId() const { return m_surveyId; }
    // Stores the id and builds the form (SURVEY_NONE: only forgets it).
    void SetSurveyId(uint32_t surveyId);
    CharClient::CSurvey* GetSurvey() const;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnSurveyAnswerChanged() override;

private:
    void Build();
    void Clear();

    CharClient::CSurveyMgr* m_manager = nullptr;
    uint32_t m_surveyId = SURVEY_NONE;
};

class CSurveyTitle final : public CtlInstanceBase {
public:
    void SetText(const char16_t* coded);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
};

// The view's page: the question blocks stacked 5 apart.
class CSurveyQuestionList final : public CtlInstanceBase {
public:
    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    uint32_t m_count = 0;
};

class CSurveyQuestion final : public CtlInstanceBase {
public:
    void SetQuestion(uint32_t surveyId, uint32_t index);
    void Rebuild();
    uint32_t GetIndex() const { return m_index; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    CharClient::CSurvey* Survey() const;
    void Changed();

    CharClient::CSurveyMgr* m_manager = nullptr;
    ISurveyAnswerListener* m_listener = nullptr;
    uint32_t m_surveyId = SURVEY_NONE;
    uint32_t m_index = 0;
};

class CSurveyRating final : public CtlInstanceBase {
public:
    uint32_t GetValue() const { return m_value; }
    // Marks the matching option and reports the value to the question.
    void SetValue(uint32_t value);

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    uint32_t m_value = 0;
};

class CSurveyRatingOption final : public CtlInstanceBase {
public:
    uint32_t GetNumber() const { return m_number; }
    bool GetSelected() const { return m_selected; }
    void SetNumber(uint32_t number);
    void SetSelected(bool selected);
    uint32_t Color() const;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    bool m_hover = false;
    bool m_selected = false;
    uint32_t m_number = 0;
};

}  // namespace Ui
