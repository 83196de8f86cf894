// The survey tray and form over the controlled player's survey manager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/Survey/SurveyForm.h"
#include "Vara/Ui/Widgets/Survey/SurveyTray.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

using CharClient::SURVEY_QUESTION_NUMBERED;
using CharClient::SURVEY_QUESTION_TEXT;

constexpr uint32_t SV_HERO = 40;
constexpr uint32_t SV_TITLE = 700100, SV_QUESTION = 700101;

// Survey 4: two ratings around a text question; survey 5: twenty ratings;
// the answers' clock is the test's.
class CSvContent final : public CharClient::ISurveyContent {
public:
    CSvContent() {
        for (uint32_t& kind : manyKinds)
            kind = SURVEY_QUESTION_NUMBERED;
    }
    const CharClient::SurveyDef* FindSurvey(uint32_t id) override {
        return id == 4 ? &small : id == 5 ? &many : nullptr;
    }
    uint32_t GetTimeMs() override { return now; }

    const uint32_t kinds[3] = {SURVEY_QUESTION_NUMBERED, SURVEY_QUESTION_TEXT, SURVEY_QUESTION_NUMBERED};
    const uint32_t texts[3] = {SV_QUESTION, SV_QUESTION, SV_QUESTION};
    uint32_t manyKinds[20] = {};
    const CharClient::SurveyDef small{4, 3, kinds, 60000, SV_TITLE, texts};
    const CharClient::SurveyDef many{5, 20, manyKinds, 60000};
    uint32_t now = 1000;
};

class SurveyTrayTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        CharCliLocalOn<UiCtlTest>::SetUp();
        CharClient::CharSetSurveyContent(&m_surveys);
        // The character client's property context takes the texts too.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, SURVEY_TEXT_SUBMIT, u"Submit");
        m_strings.Set(0, SURVEY_TEXT_DECLINE, u"Decline");
        m_strings.Set(0, SURVEY_TEXT_OPTION, u"%num1%");
        m_strings.Set(0, SV_TITLE, u"How was it?");
        m_strings.Set(0, SV_QUESTION, u"Tell us");
        m_hero = JoinLocalPlayer(1, SV_HERO);
        ASSERT_NE(m_hero, nullptr);
        m_manager = &m_hero->GetPlayer()->GetSurveyMgr();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_tray);
        Update();
        CharClient::CharSetSurveyContent(nullptr);
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    CSurveyTray* Make() {
        m_tray = FrameCreate(m_parent, 0x10, 42, SurveyTrayProc, nullptr);
        FrameSetPosSize(m_tray, Coord2f{600, 100}, Coord2f{400, 600});
        Settle();
        return Tray();
    }
    CSurveyTray* Tray() const { return static_cast<CSurveyTray*>(FrameGetInstance(m_tray)); }
    uint32_t Form() const { return FrameGetChild(m_tray, SURVEY_TRAY_CHILD_FORM); }
    CSurveyForm* FormInstance() const { return static_cast<CSurveyForm*>(FrameGetInstance(Form())); }
    uint32_t Question(uint32_t index) const {
        return FrameGetChild(SurveyFormQuestionList(Form()), SURVEY_FORM_FIRST_QUESTION + index);
    }
    uint32_t Option(uint32_t question, uint32_t number) const {
        return FrameGetChild(FrameGetChild(Question(question), SURVEY_QUESTION_CHILD_RATING), number - 1);
    }
    bool SubmitEnabled() const { return FrameIsEnabled(FrameGetChild(Form(), SURVEY_FORM_CHILD_SUBMIT)); }
    // Steps the fade until it rests (at most five seconds).
    void Settle() {
        for (int i = 0; i < 100 && (i < 2 || (Tray() && Tray()->GetFadeState() != SURVEY_FADE_IDLE)); ++i)
            FrameUpdate(0.05f, 0, 0);
        Update();
    }
    static void Click(uint32_t frameId) {
        const Rect2f r = FrameGetScreenRect(frameId);
        const float x = (r.x0 + r.x1) / 2 / 1024.0f, y = (r.y0 + r.y1) / 2 / 768.0f;
        FrameMouseEvent down{0, 0, x, y, 1, 0};
        FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
        FrameMouseEvent up{0, 0, x, y, 0, 0};
        FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
        Update();
    }

    CSvContent m_surveys;
    CharClient::CCharacter* m_hero = nullptr;
    CharClient::CSurveyMgr* m_manager = nullptr;
    uint32_t m_tray = 0;
};

TEST_F(SurveyTrayTest, APendingSurveyFadesInAndIsAnsweredByClicksAndTyping) {
    ASSERT_TRUE(m_manager->AddSurvey(4, 70));
    m_tray = FrameCreate(m_parent, 0x10, 42, SurveyTrayProc, nullptr);
    FrameSetPosSize(m_tray, Coord2f{600, 100}, Coord2f{400, 600});
    ASSERT_NE(Form(), 0u);
    EXPECT_EQ(Tray()->GetFadeState(), SURVEY_FADE_IN);
    EXPECT_EQ(FormInstance()->GetSurveyId(), 70u);
    Settle();
    EXPECT_FLOAT_EQ(FrameGetOpacity(Form()), 1.0f);
    // The form's top-right corner sits at the tray's.
    const Rect2f tray = FrameGetScreenRect(m_tray), form = FrameGetScreenRect(Form());
    EXPECT_FLOAT_EQ(form.x1, tray.x1);
    EXPECT_FLOAT_EQ(form.y1, tray.y1);
    // Title, three question blocks: a rating row, a text box, a rating row.
    TArray<char16_t> title;
    CtlTextGetDecodedText(FrameGetChild(FrameGetChild(Form(), SURVEY_FORM_CHILD_TITLE), 0), &title);
    EXPECT_EQ(std::u16string(title.Data()), u"How was it?");
    EXPECT_NE(FrameGetChild(Question(0), SURVEY_QUESTION_CHILD_RATING), 0u);
    EXPECT_NE(FrameGetChild(Question(1), SURVEY_QUESTION_CHILD_ANSWER), 0u);
    EXPECT_EQ(FrameGetChild(Question(1), SURVEY_QUESTION_CHILD_RATING), 0u);
    // Building the form answered nothing (nor stamped the answers' clock).
    CharClient::CSurvey* survey = m_manager->FindSurvey(70);
    EXPECT_EQ(survey->GetFirstAnswerTime(), 0u);
    EXPECT_FALSE(SubmitEnabled());

    m_surveys.now = 4000;
    Click(Option(0, 3));
    EXPECT_EQ(survey->GetAnswer(0), 3u);
    EXPECT_TRUE(static_cast<CSurveyRatingOption*>(FrameGetInstance(Option(0, 3)))->GetSelected());
    EXPECT_FALSE(static_cast<CSurveyRatingOption*>(FrameGetInstance(Option(0, 2)))->GetSelected());
    EXPECT_EQ(survey->GetFirstAnswerTime(), 3000u);
    EXPECT_FALSE(SubmitEnabled());  // one numbered question left
    // The text box's line is stored; emptying the box keeps it.
    const uint32_t box = FrameGetChild(Question(1), SURVEY_QUESTION_CHILD_ANSWER);
    CtlEditSetText(box, u"Fine");
    FrameNotify(CtlEditBoxGetEdit(box), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    EXPECT_EQ(std::u16string(survey->GetTextAnswer(1)), u"Fine");
    CtlEditSetText(box, u"");
    FrameNotify(CtlEditBoxGetEdit(box), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    EXPECT_EQ(std::u16string(survey->GetTextAnswer(1)), u"Fine");
    Click(Option(2, 5));
    Click(Option(2, 5));  // the same option again: the same value
    EXPECT_EQ(survey->GetAnswer(2), 5u);
    EXPECT_TRUE(SubmitEnabled());

    // Submit hands the survey to the manager. Here no game connection takes
    // the answers: the manager keeps the survey, and so the form stays,
    // answers and all, for another try.
    Click(FrameGetChild(Form(), SURVEY_FORM_CHILD_SUBMIT));
    EXPECT_EQ(m_manager->GetSurveyCount(), 1u);
    EXPECT_EQ(Tray()->GetFadeState(), SURVEY_FADE_IDLE);
    EXPECT_EQ(survey->GetAnswer(0), 3u);
    // Once the manager lets it go, the form fades out and is gone at the end.
    m_manager->RemoveSurvey(survey);
    EXPECT_EQ(Tray()->GetFadeState(), SURVEY_FADE_OUT);
    EXPECT_EQ(FormInstance()->GetSurveyId(), SURVEY_NONE);
    Settle();
    EXPECT_EQ(Form(), 0u);
}

TEST_F(SurveyTrayTest, TheNextSurveyOpensAfterTheFadeOutAndABusyCharacterWaits) {
    // Downed: nothing opens until the character is back on its feet.
    const uint8_t downed[12] = {38}, alive[2] = {58, 1};
    chartest::PostEvent(SV_HERO, 0x10, downed, sizeof downed);
    ASSERT_TRUE(m_hero->IsDowned());
    ASSERT_TRUE(m_manager->AddSurvey(4, 70));
    ASSERT_TRUE(m_manager->AddSurvey(4, 71));
    Make();
    EXPECT_EQ(Form(), 0u);
    chartest::PostEvent(SV_HERO, 0x10, alive, sizeof alive);
    ASSERT_NE(Form(), 0u);
    EXPECT_EQ(FormInstance()->GetSurveyId(), 70u);
    Settle();
    // Another survey's removal leaves the form as it is.
    CharClient::CSurvey* second = m_manager->FindSurvey(71);
    m_manager->RemoveSurvey(m_manager->FindSurvey(70));
    EXPECT_EQ(Tray()->GetFadeState(), SURVEY_FADE_OUT);
    FrameUpdate(0.05f, 0, 0);
    EXPECT_NE(Form(), 0u);  // still fading
    Settle();
    ASSERT_NE(Form(), 0u);
    EXPECT_EQ(FormInstance()->GetSurveyId(), second->GetInstanceId());
    // Decline is a request too: the manager lets the survey go.
    Settle();
    Click(FrameGetChild(Form(), SURVEY_FORM_CHILD_DECLINE));
    EXPECT_EQ(m_manager->GetSurveyCount(), 0u);
    Settle();
    EXPECT_EQ(Form(), 0u);
}

TEST_F(SurveyTrayTest, ManyQuestionsScrollPastTheButtonsCodesAndAnUnknownSurveyShowsNothing) {
    ASSERT_TRUE(m_manager->AddSurvey(5, 80));
    Make();
    ASSERT_NE(Form(), 0u);
    // Twenty blocks on the view's page, numbered past the buttons; the
    // buttons are still the form's buttons.
    for (uint32_t i = 0; i < 20; ++i) {
        ASSERT_NE(Question(i), 0u) << i;
        EXPECT_EQ(static_cast<CSurveyQuestion*>(FrameGetInstance(Question(i)))->GetIndex(), i);
    }
    EXPECT_TRUE(FrameHasClass(FrameGetChild(Form(), SURVEY_FORM_CHILD_SUBMIT), CtlBtnNormalProc));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(Form(), SURVEY_FORM_CHILD_DECLINE), CtlBtnNormalProc));
    // The form keeps its height: the view scrolls.
    EXPECT_LE(FrameGetSize(Form()).y, SURVEY_QUESTIONS_MAX_HEIGHT + 80);
    EXPECT_GT(FrameGetSize(SurveyFormQuestionList(Form())).y, SURVEY_QUESTIONS_MAX_HEIGHT);

    // A form told of a survey the manager does not hold builds nothing.
    FormInstance()->SetSurveyId(999);
    EXPECT_EQ(FrameGetChild(Form(), SURVEY_FORM_CHILD_TITLE), 0u);
    EXPECT_EQ(FrameGetChild(Form(), SURVEY_FORM_CHILD_SUBMIT), 0u);
    // And an offer of a definition the content lacks makes no survey.
    EXPECT_FALSE(m_manager->AddSurvey(9, 81));
}

}  // namespace
}  // namespace Ui
