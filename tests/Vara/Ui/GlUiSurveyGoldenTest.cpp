// The survey form drawn through the OpenGL back end, read back and compared
// with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it
// again): the dark blue form with its title, three question blocks (a row
// of five rating options with the fourth selected, a text box holding the
// line given, a row with the second option selected) and the Submit and
// Decline buttons at the bottom, Submit enabled.

#include "Engine/Controls/CtlEdit.h"
#include "Vara/Char/Cli/CharCliSurvey.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/Survey/SurveyForm.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiSurveyTests {

using namespace Ui;

namespace {

constexpr uint32_t GS_TITLE = 700300, GS_RATE = 700301, GS_WORDS = 700302;

class CGsSurveys final : public CharClient::ISurveyContent {
public:
    const CharClient::SurveyDef* FindSurvey(uint32_t id) override { return id == 4 ? &def : nullptr; }
    uint32_t GetTimeMs() override { return 0; }
    const uint32_t kinds[3] = {CharClient::SURVEY_QUESTION_NUMBERED, CharClient::SURVEY_QUESTION_TEXT,
                               CharClient::SURVEY_QUESTION_NUMBERED};
    const uint32_t texts[3] = {GS_RATE, GS_WORDS, GS_RATE};
    const CharClient::SurveyDef def{4, 3, kinds, 60000, GS_TITLE, texts};
};

class GlUiSurveyGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        for (const auto& [id, text] : {std::pair<uint32_t, const char16_t*>{SURVEY_TEXT_SUBMIT, u"Submit"},
                                       {SURVEY_TEXT_DECLINE, u"Decline"},
                                       {SURVEY_TEXT_OPTION, u"%num1%"},
                                       {GS_TITLE, u"Tell us about the meadow"},
                                       {GS_RATE, u"How did the fight feel?"},
                                       {GS_WORDS, u"Anything else?"}})
            m_strings.Set(0, id, text);
        CharClient::CharSetSurveyContent(&m_content);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_form);
        FrameUpdate(0, 0, 0);
        m_manager.reset();
        CharClient::CharSetSurveyContent(nullptr);
    }
    CGsSurveys m_content;
    std::unique_ptr<CharClient::CSurveyMgr> m_manager = std::make_unique<CharClient::CSurveyMgr>();
    uint32_t m_form = 0;
};

TEST_F(GlUiSurveyGolden, TheFormWithItsAnswers) {
    ASSERT_TRUE(m_manager->AddSurvey(4, 30));
    CharClient::CSurvey* survey = m_manager->FindSurvey(30);
    survey->SetAnswer(0, 4);
    survey->SetTextAnswer(1, u"More wolves");
    survey->SetAnswer(2, 2);
    SurveyFormParam param{m_manager.get()};
    m_form = FrameCreate(FrameGetRootId(), 0x30, 0, SurveyFormProc, &param);
    static_cast<CSurveyForm*>(FrameGetInstance(m_form))->SetSurveyId(30);
    const Coord2f size = FrameMeasure(m_form, Coord2f{480, 0});
    FrameSetPosSize(m_form, Coord2f{480 - size.x - 10, 320 - size.y - 10}, size);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(m_form, SURVEY_FORM_CHILD_SUBMIT)));
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-survey"));
}

}  // namespace
}  // namespace GlUiSurveyTests
