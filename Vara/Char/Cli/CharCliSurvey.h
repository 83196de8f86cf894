#pragma once
// The surveys the server puts before the player: each a definition of
// numbered questions answered with a small number or a line of text, with
// the time left to answer and the timing of the answers, sent to the server
// question by question when the player submits it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

class CSurvey;
class CSurveyMgr;

constexpr uint32_t SURVEY_TEXT_CHARS = 255;
// Question indices travel in a byte.
constexpr uint32_t SURVEY_QUESTIONS_MAX = 256;
constexpr uint32_t SURVEY_QUESTION_NUMBERED = 0;
constexpr uint32_t SURVEY_QUESTION_TEXT = 1;

// A survey definition: its questions' kinds and the time it allows.
struct SurveyDef {
    uint32_t id;
    uint32_t questionCount;
    const uint32_t* questionKinds;  // SURVEY_QUESTION_NUMBERED or another kind
    uint32_t timeLimitMs;
    // The texts the survey form shows (0 or null: none).
    uint32_t titleTextId = 0;
    const uint32_t* questionTextIds = nullptr;
};

// The survey definitions of the content and the clock of the answers'
// timing; the game's content installs them (no definitions by default; the
// clock defaults to the platform's), tools and tests their own.
class ISurveyContent {
public:
    virtual const SurveyDef* FindSurvey(uint32_t definitionId) = 0;
    virtual uint32_t GetTimeMs() = 0;

protected:
    ~ISurveyContent() = default;
};
void CharSetSurveyContent(ISurveyContent* content);

class ISurveyMgrNotify {
public:
    virtual void OnSurveyAdded(CSurveyMgr*, CSurvey*) {}
    virtual void OnSurveyRemoved(CSurveyMgr*, CSurvey*) {}
    // Listeners unregister here.
    virtual void OnSurveyMgrDestroyed(CSurveyMgr*) {}

protected:
    ~ISurveyMgrNotify() = default;
};

class CSurvey {
public:
    CSurvey(const SurveyDef& def, uint32_t instanceId);

    void ReduceTime(uint32_t ms) { m_remainingMs = ms < m_remainingMs ? m_remainingMs - ms : 0; }
    uint32_t GetTimeRemaining() const { return m_remainingMs; }
    uint32_t GetAnsweredCount() const;
    uint32_t GetNumberedQuestionCount() const;
    const SurveyDef& GetDefinition() const { return m_def; }
    uint32_t GetDefinitionId() const { return m_def.id; }
    uint32_t GetInstanceId() const { return m_instanceId; }
    uint32_t GetQuestionCount() const { return m_def.questionCount; }
    uint8_t GetClosingByte() const { return m_closing; }
    // 0 while nothing is answered.
    uint32_t GetFirstAnswerTime() const { return m_firstAnswerMs ? m_firstAnswerMs - m_startMs : 0; }
    uint32_t GetCompletionTime() const { return m_firstAnswerMs && m_completionMs ? m_completionMs - m_firstAnswerMs : 0; }
    uint32_t GetAnswer(uint32_t question) const { return question < m_answers.Count() ? m_answers[question] : 0; }
    const char16_t* GetTextAnswer(uint32_t question) const;
    bool IsComplete() const { return GetAnsweredCount() == GetNumberedQuestionCount(); }
    bool IsTimeUp() const { return m_remainingMs == 0; }
    void SetClosingByte(uint8_t value) { m_closing = value; }
    // False for a question past the last.
    bool SetAnswer(uint32_t question, uint8_t answer);
    bool SetTextAnswer(uint32_t question, const char16_t* text);

private:
    void StampBefore();
    void StampAfter();

    SurveyDef m_def;
    uint32_t m_instanceId;
    uint32_t m_remainingMs;
    uint8_t m_closing = 0;
    uint32_t m_startMs;
    uint32_t m_firstAnswerMs = 0;
    uint32_t m_completionMs = 0;
    TArray<uint32_t> m_answers;
    TArray<char16_t> m_texts;  // SURVEY_TEXT_CHARS + 1 per question
};

class CSurveyMgr {
public:
    CSurveyMgr() = default;
    ~CSurveyMgr();
    CSurveyMgr(const CSurveyMgr&) = delete;
    CSurveyMgr& operator=(const CSurveyMgr&) = delete;

    // The offer (message 472): a survey of the definition with the
    // instance id; false (logged) for a definition the content lacks or an
    // instance already held.
    bool AddSurvey(uint32_t definitionId, uint32_t instanceId);
    void RemoveSurvey(CSurvey* survey);
    CSurvey* GetFirstSurvey() const { return m_surveys.Count() ? m_surveys[0] : nullptr; }
    unsigned GetSurveyCount() const { return m_surveys.Count(); }
    CSurvey* FindSurvey(uint32_t instanceId) const;
    // Requests 154 (one per question) and 153, then the survey goes.
    bool SubmitSurvey(CSurvey* survey);
    void RegisterNotify(ISurveyMgrNotify* notify);
    void UnregisterNotify(ISurveyMgrNotify* notify);

private:
    TArray<CSurvey*> m_surveys{64};
    TTagList<ISurveyMgrNotify> m_notify;
};

}  // namespace CharClient
