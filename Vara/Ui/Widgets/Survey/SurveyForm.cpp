// The survey form and its blocks.

#include "Vara/Ui/Widgets/Survey/SurveyForm.h"

#include <algorithm>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliSurvey.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"

namespace Ui {

namespace {

// Turns a survey definition into frames and carries the player's answers back into the survey
// record. SetSurveyId creates the title, the question view and the buttons; the view's page
// creates a block per question, and a block creates its rating row or text box. Input climbs the
// same chain as notifications: option to row, row to question, question into the record, then
// through the listener to the form, which re-reads whether Submit may be enabled. The form and the
// blocks hold the manager and a survey id, not a survey pointer, and look the survey up again at
// each use.
constexpr uint32_t QUESTIONS_VIEW_STYLES = CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_PAGE_FILL_WIDTH;
constexpr uint32_t ANSWER_BOX_STYLES = 0x2030;
constexpr uint32_t FONT_TITLE = 18, FONT_QUESTION = 15, FONT_OPTION = 17;
constexpr float TITLE_GAP = 2, QUESTION_GAP = 5, BUTTONS_GAP = 10, BUTTON_GAP = 4;
constexpr float INSET_SIDE = 3, INSET_TOP = 8, INSET_BOTTOM = 1;

// A missing manager and SURVEY_NONE both come back as null, so callers need a single check before
// they touch a survey.
CharClient::CSurvey* FindSurvey(CharClient::CSurveyMgr* manager, uint32_t surveyId) {
    return manager && surveyId != SURVEY_NONE ? manager->FindSurvey(surveyId) : nullptr;
}

// The cast is unchecked: the frame must have been created with the procedure that belongs to C.
// Frame id 0 gives null.
template <class C>
C* Instance(uint32_t frameId) {
    return frameId ? static_cast<C*>(FrameGetInstance(frameId)) : nullptr;
}

// Places a child by its top-left corner inside a frame of height H.
void PlaceTop(uint32_t frameId, float x, float top, Coord2f size, float H) {
    // Frame positions are the lower-left corner and y grows upwards, so a distance from the top
    // has to be turned round. With H 200, top 8 and a child 20 high, y is 200 - 8 - 20 = 172.
    if (frameId)
        FrameSetPosSize(frameId, Coord2f{x, H - top - size.y}, size);
}

// The label gets no mouse input of its own; a rating option, for one, handles the mouse on its own
// frame around the text.
uint32_t DialogText(uint32_t parent, uint32_t code, int32_t font) {
    const uint32_t text = FrameCreate(parent, 0x30, code, CtlDialogTextProc, nullptr);
    CtlTextSetFont(text, font);
    FrameSetMouseInput(text, 0);
    return text;
}

// The label text is looked up first because it goes to the button as its create parameter.
uint32_t Button(uint32_t parent, uint32_t code, uint32_t textId, int depth) {
    TArray<char16_t> label;
    TextSetBufferStr(&label, textId);
    const uint32_t button = FrameCreate(parent, 0, code, CtlBtnNormalProc, label.Data());
    FrameSetDepth(button, depth);
    return button;
}

void Background(uint32_t frameId, const Rect2f& rect, uint32_t color) { CtlAddSolidQuad(frameId, rect, color, 0); }

}  // namespace

// Returns the page inside the view, not the view itself. OnMeasure needs the page, since its
// height is that of all the questions together, whatever part of them the view shows.
uint32_t SurveyFormQuestionList(uint32_t formId) {
    const uint32_t view = formId ? FrameGetChild(formId, SURVEY_FORM_CHILD_QUESTIONS) : 0;
    return view ? CtlViewGetPageFrame(view) : 0;
}

// ---- the form ----

void CSurveyForm::OnCreate(void* createParam) {
    // Without a parameter the manager stays null, GetSurvey finds nothing and Build leaves the
    // form empty.
    if (const auto* param = static_cast<const SurveyFormParam*>(createParam))
        m_manager = param->manager;
}

CharClient::CSurvey* CSurveyForm::GetSurvey() const { return FindSurvey(m_manager, m_surveyId); }

void CSurveyForm::SetSurveyId(uint32_t surveyId) {
    // The id has to be stored before Build, which finds the survey through it. With SURVEY_NONE
    // the frames stay as they are, so the tray can fade out the old content, but GetSurvey is null
    // from here on and clicks do nothing.
    m_surveyId = surveyId;
    if (surveyId != SURVEY_NONE)
        Build();
}

void CSurveyForm::Clear() {
    // Build creates these same codes again, so the old frames must go first. The question blocks
    // are not in the list because they hang on the view's page, not on the form.
    for (uint32_t code : {SURVEY_FORM_CHILD_TITLE, SURVEY_FORM_CHILD_QUESTIONS, SURVEY_FORM_CHILD_SUBMIT,
                          SURVEY_FORM_CHILD_DECLINE})
        FrameDestroyIfValid(FrameGetChild(m_frameId, code));
}

void CSurveyForm::Build() {
    Clear();
    // A survey the manager does not hold (its definition was the server's)
    // shows nothing.
    CharClient::CSurvey* survey = GetSurvey();
    if (!survey)
        return;
    const CharClient::SurveyDef& def = survey->GetDefinition();
    const uint32_t title = FrameCreate(m_frameId, 0, SURVEY_FORM_CHILD_TITLE, SurveyTitleProc, nullptr);
    FrameSetDepth(title, 1);
    FrameSetMouseInput(title, 0);
    if (def.titleTextId)
        Instance<CSurveyTitle>(title)->SetText(TextEncodeStr(def.titleTextId).words);
    // A survey without questions gets no view at all, and SurveyFormQuestionList then returns 0.
    if (survey->GetQuestionCount()) {
        const uint32_t view = FrameCreate(m_frameId, QUESTIONS_VIEW_STYLES, SURVEY_FORM_CHILD_QUESTIONS,
                                          CtlGameScrollViewProc, nullptr);
        FrameSetDepth(view, 2);
        // The 0 is only a filler index: the page copies this struct for each block and sets the
        // real one. The form passes itself as the listener that the blocks call after an answer.
        SurveyQuestionParam param{m_manager, m_surveyId, 0, this};
        CtlViewSetPageContent(view, 0, SurveyQuestionListProc, &param);
    }
    Button(m_frameId, SURVEY_FORM_CHILD_SUBMIT, SURVEY_TEXT_SUBMIT, 19);
    Button(m_frameId, SURVEY_FORM_CHILD_DECLINE, SURVEY_TEXT_DECLINE, 18);
    // Sets the first state of Submit from the record. This must follow the creation of the button:
    // rating rows already report their stored values while the page is built, and at that point
    // there is no button to enable.
    OnSurveyAnswerChanged();
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

void CSurveyForm::OnSurveyAnswerChanged() {
    CharClient::CSurvey* survey = GetSurvey();
    // Completeness is read afresh from the survey instead of being counted here, so the order in
    // which answers arrive does not matter. A survey that has gone disables the button.
    if (const uint32_t submit = FrameGetChild(m_frameId, SURVEY_FORM_CHILD_SUBMIT))
        FrameEnable(submit, survey && survey->IsComplete());
}

void CSurveyForm::OnMeasure(FrameMeasureRecord* record) {
    // A maxWidth of 0 or less is taken as no limit. So 500 gives 300, 200 gives 200 and 0 gives
    // 300; at 300 the children have 294 between the side insets.
    const float avail = record->maxWidth > 0 ? std::min(record->maxWidth, SURVEY_FORM_MAX_WIDTH) : SURVEY_FORM_MAX_WIDTH;
    const float inner = avail - 2 * INSET_SIDE;
    const Coord2f title = FrameMeasureOrZero(FrameGetChild(m_frameId, SURVEY_FORM_CHILD_TITLE), Coord2f{inner, 0});
    // The page is measured, not the view, to get the full height of the questions; the cap comes
    // below.
    const Coord2f questions = FrameMeasureOrZero(SurveyFormQuestionList(m_frameId), Coord2f{inner, 0});
    const Coord2f submit = FrameMeasureOrZero(FrameGetChild(m_frameId, SURVEY_FORM_CHILD_SUBMIT), Coord2f{inner, 0});
    const Coord2f decline = FrameMeasureOrZero(FrameGetChild(m_frameId, SURVEY_FORM_CHILD_DECLINE), Coord2f{inner, 0});
    // The widest of the title, the questions and the button pair decides the width, which is then
    // held to avail.
    const float width = std::max({title.x, questions.x, submit.x + BUTTON_GAP + decline.x}) + 2 * INSET_SIDE;
    // With a title 30 high, questions of 600 and buttons of 24 this is 8 + 30 + 2 + 420 + 10 + 24
    // + 1 = 495: the questions count for 420 at most and the view scrolls the rest.
    const float height = INSET_TOP + title.y + TITLE_GAP + std::min(questions.y, SURVEY_QUESTIONS_MAX_HEIGHT) +
                         BUTTONS_GAP + std::max(submit.y, decline.y) + INSET_BOTTOM;
    *record->nativeSize = Coord2f{std::min(width, avail), height};
}

void CSurveyForm::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    // Works from the size actually given, which may differ from the one OnMeasure asked for.
    const float W = R.x1 - R.x0, H = R.y1 - R.y0, inner = W - 2 * INSET_SIDE;
    const uint32_t title = FrameGetChild(m_frameId, SURVEY_FORM_CHILD_TITLE);
    const Coord2f t = FrameMeasureOrZero(title, Coord2f{inner, 0});
    PlaceTop(title, INSET_SIDE, INSET_TOP, Coord2f{inner, t.y}, H);
    const uint32_t submit = FrameGetChild(m_frameId, SURVEY_FORM_CHILD_SUBMIT);
    const uint32_t decline = FrameGetChild(m_frameId, SURVEY_FORM_CHILD_DECLINE);
    const Coord2f s = FrameMeasureOrZero(submit, Coord2f{inner, 0});
    const Coord2f d = FrameMeasureOrZero(decline, Coord2f{inner, 0});
    // Submit at the bottom left, Decline at the bottom right.
    if (submit)
        FrameSetPosSize(submit, Coord2f{INSET_SIDE, INSET_BOTTOM}, s);
    if (decline)
        FrameSetPosSize(decline, Coord2f{W - INSET_SIDE - d.x, INSET_BOTTOM}, d);
    // The view gets what is left between the title and the buttons. In a form 495 high, with a
    // title of 30 and buttons of 24, top is 40, bottom is 35 and the view keeps 420. These sums
    // must match OnMeasure; when the form gets less height it is the view that shrinks, down to 0.
    const float top = INSET_TOP + t.y + TITLE_GAP;
    const float bottom = INSET_BOTTOM + std::max(s.y, d.y) + BUTTONS_GAP;
    PlaceTop(FrameGetChild(m_frameId, SURVEY_FORM_CHILD_QUESTIONS), INSET_SIDE, top,
             Coord2f{inner, std::max(H - top - bottom, 0.0f)}, H);
}

void CSurveyForm::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT) {
        Background(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, SURVEY_COLOR_FORM);
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // Only clicks count here; other notifications from the children are ignored.
    if (record->notifyId != CTL_BTN_NOTIFY_CLICKED || !m_manager)
        return;
    // The requests go to the manager; its removal notice closes the form.
    CharClient::CSurvey* survey = GetSurvey();
    // Also the case while the tray fades the form out: the id is SURVEY_NONE by then, so a late
    // click cannot send a second request.
    if (!survey)
        return;
    // Completeness is checked again at the click, apart from the button's enabled state. Either
    // request can end the survey, so nothing after it may use the survey pointer.
    if (record->childCode == SURVEY_FORM_CHILD_SUBMIT && survey->IsComplete())
        m_manager->SubmitSurvey(survey);
    else if (record->childCode == SURVEY_FORM_CHILD_DECLINE)
        m_manager->RemoveSurvey(survey);
}

void SurveyFormProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSurveyForm>::Proc(hdr, in, out); }

// ---- the title ----

void CSurveyTitle::OnCreate(void*) { DialogText(m_frameId, 0, FONT_TITLE); }

void CSurveyTitle::SetText(const char16_t* coded) {
    // The label was created with code 0 in OnCreate. A new text can wrap to another height, hence
    // the new measure.
    CtlTextSetCodedText(FrameGetChild(m_frameId, 0), coded);
    FrameInvalidateMeasure(m_frameId);
}

void CSurveyTitle::OnMeasure(FrameMeasureRecord* record) {
    // The 10 is a margin of 5 on each side, and the floor keeps a narrow or zero limit from going
    // negative. With a limit of 294 the text may use 284; a text of 200 by 36 then makes a title
    // of 210 by 41.
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, 0),
                                            Coord2f{std::max(record->maxWidth - 10, 0.0f), 0});
    *record->nativeSize = Coord2f{text.x + 10, text.y + 5};
}

void CSurveyTitle::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const float W = R.x1 - R.x0, H = R.y1 - R.y0;
    const uint32_t text = FrameGetChild(m_frameId, 0);
    const Coord2f size = FrameMeasureOrZero(text, Coord2f{W - 10, 0});
    // The text starts at the very top and the 5 spare units stay below it; a text taller than that
    // is cut to H - 5.
    PlaceTop(text, 5, 0, Coord2f{W - 10, std::min(size.y, H - 5)}, H);
}

void CSurveyTitle::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT)
        Background(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, SURVEY_COLOR_FORM);
}

void SurveyTitleProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSurveyTitle>::Proc(hdr, in, out); }

// ---- the questions' page ----

void CSurveyQuestionList::OnCreate(void* createParam) {
    const auto* param = static_cast<const SurveyQuestionParam*>(createParam);
    CharClient::CSurvey* survey = param ? FindSurvey(param->manager, param->surveyId) : nullptr;
    // The count is fixed at creation. Measuring and arranging go by it, not by the survey, so they
    // keep matching the blocks that were made even after the survey has gone.
    m_count = survey ? survey->GetQuestionCount() : 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        // Each block gets its own copy with its own index. A null param cannot reach this line,
        // because the count is then 0.
        SurveyQuestionParam question = *param;
        question.index = i;
        // Codes run on from 20, so the question with index 2 gets code 22; OnMeasure and OnArrange
        // find the blocks by the same sum.
        const uint32_t block = FrameCreate(m_frameId, 0, SURVEY_FORM_FIRST_QUESTION + i, SurveyQuestionProc, &question);
        FrameSetDepth(block, static_cast<int>(i) + 2);
    }
}

void CSurveyQuestionList::OnMeasure(FrameMeasureRecord* record) {
    float width = 0, height = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        const Coord2f size = FrameMeasureOrZero(FrameGetChild(m_frameId, SURVEY_FORM_FIRST_QUESTION + i),
                                                Coord2f{record->maxWidth, 0});
        width = std::max(width, size.x);
        // The gap goes before each block but the first: heights of 60, 80 and 70 add up to 60 + 85
        // + 75 = 220.
        height += size.y + (i ? QUESTION_GAP : 0);
    }
    *record->nativeSize = Coord2f{width, height};
}

void CSurveyQuestionList::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const float W = R.x1 - R.x0, H = R.y1 - R.y0;
    float top = 0;
    for (uint32_t i = 0; i < m_count; ++i) {
        const uint32_t block = FrameGetChild(m_frameId, SURVEY_FORM_FIRST_QUESTION + i);
        // Measured again at the real width, as a narrower block may wrap its text and grow taller.
        // Blocks are stretched to the full width so that their backgrounds line up.
        const Coord2f size = FrameMeasureOrZero(block, Coord2f{W, 0});
        PlaceTop(block, 0, top, Coord2f{W, size.y}, H);
        top += size.y + QUESTION_GAP;
    }
}

void SurveyQuestionListProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSurveyQuestionList>::Proc(hdr, in, out);
}

// ---- a question ----

void CSurveyQuestion::OnCreate(void* createParam) {
    // The label must exist before SetQuestion runs, because Rebuild looks it up by its code to
    // fill it.
    DialogText(m_frameId, SURVEY_QUESTION_CHILD_TEXT, FONT_QUESTION);
    FrameSetDepth(FrameGetChild(m_frameId, SURVEY_QUESTION_CHILD_TEXT), 0);
    if (const auto* param = static_cast<const SurveyQuestionParam*>(createParam)) {
        // Manager and listener are set before SetQuestion, which rebuilds at once: Rebuild needs
        // the manager to find the survey, and a rating row may report to the listener during it.
        m_manager = param->manager;
        m_listener = param->listener;
        SetQuestion(param->surveyId, param->index);
    }
}

CharClient::CSurvey* CSurveyQuestion::Survey() const { return FindSurvey(m_manager, m_surveyId); }

void CSurveyQuestion::SetQuestion(uint32_t surveyId, uint32_t index) {
    m_surveyId = surveyId;
    m_index = index;
    Rebuild();
}

void CSurveyQuestion::Rebuild() {
    CharClient::CSurvey* survey = Survey();
    // The index check also guards the definition's tables, which are read with m_index below. On a
    // miss the block stays as it was.
    if (!survey || m_index >= survey->GetQuestionCount())
        return;
    const CharClient::SurveyDef& def = survey->GetDefinition();
    // The text table may be absent, and a text id of 0 means no text; either way the label is left
    // alone.
    if (def.questionTextIds && def.questionTextIds[m_index])
        CtlTextSetCodedText(FrameGetChild(m_frameId, SURVEY_QUESTION_CHILD_TEXT),
                            TextEncodeStr(def.questionTextIds[m_index]).words);
    if (def.questionKinds[m_index] == CharClient::SURVEY_QUESTION_NUMBERED) {
        // An existing row is reused, so Rebuild can run again without making a second child with
        // the same code.
        uint32_t rating = FrameGetChild(m_frameId, SURVEY_QUESTION_CHILD_RATING);
        if (!rating) {
            rating = FrameCreate(m_frameId, 0x30, SURVEY_QUESTION_CHILD_RATING, SurveyRatingProc, nullptr);
            FrameSetDepth(rating, 1);
        }
        // The stored answer marks its option (0: none) and comes back here.
        Instance<CSurveyRating>(rating)->SetValue(survey->GetAnswer(m_index));
    } else if (def.questionKinds[m_index] == CharClient::SURVEY_QUESTION_TEXT) {
        uint32_t box = FrameGetChild(m_frameId, SURVEY_QUESTION_CHILD_ANSWER);
        if (!box) {
            box = FrameCreate(m_frameId, ANSWER_BOX_STYLES, SURVEY_QUESTION_CHILD_ANSWER, CtlEditBoxProc, nullptr);
            FrameSetDepth(box, 2);
            // The limit matches the buffer in OnFrameMsg, which has room for this many characters
            // and the terminator.
            CtlEditSendValue(box, CTL_EDIT_MSG_SET_MAX_CHARS, CharClient::SURVEY_TEXT_CHARS);
        }
        const char16_t* stored = survey->GetTextAnswer(m_index);
        if (stored && stored[0])
            CtlEditSetText(box, stored);
    }
    FrameInvalidateMeasure(m_frameId);
}

void CSurveyQuestion::Changed() {
    // The listener is optional; a question made without one still writes its answers to the
    // record.
    if (m_listener)
        m_listener->OnSurveyAnswerChanged();
}

void CSurveyQuestion::OnMeasure(FrameMeasureRecord* record) {
    const float inner = std::max(record->maxWidth - 10, 0.0f);
    float width = 0, height = 0;
    // Counts the children that exist, so that the gap falls only between them, whichever of the
    // three are there.
    unsigned shown = 0;
    for (uint32_t code : {SURVEY_QUESTION_CHILD_TEXT, SURVEY_QUESTION_CHILD_RATING, SURVEY_QUESTION_CHILD_ANSWER}) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child)
            continue;
        const Coord2f size = FrameMeasureOrZero(child, Coord2f{inner, 0});
        // The text box is counted at the full inner width, whatever it measures itself, because
        // OnArrange stretches it to that.
        width = std::max(width, code == SURVEY_QUESTION_CHILD_ANSWER ? inner : size.x);
        // A text of 20 and a rating row of 36 give 20 + 36 + 5 = 61. With the 17 added at the end
        // the block is 78 high: 5 above the content, as in OnArrange, and 12 below.
        height += size.y + (shown++ ? QUESTION_GAP : 0);
    }
    *record->nativeSize = Coord2f{width + 10, height + 17};
}

void CSurveyQuestion::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const float W = R.x1 - R.x0, H = R.y1 - R.y0, inner = W - 10;
    float top = 5;
    for (uint32_t code : {SURVEY_QUESTION_CHILD_TEXT, SURVEY_QUESTION_CHILD_RATING, SURVEY_QUESTION_CHILD_ANSWER}) {
        const uint32_t child = FrameGetChild(m_frameId, code);
        if (!child)
            continue;
        const Coord2f size = FrameMeasureOrZero(child, Coord2f{inner, 0});
        // The rating row keeps its measured width, so its options sit together at the left; the
        // text and the answer box fill the block.
        PlaceTop(child, 5, top, Coord2f{code == SURVEY_QUESTION_CHILD_RATING ? size.x : inner, size.y}, H);
        top += size.y + QUESTION_GAP;
    }
}

// Writes answers from the block's children into the survey. A rating is capped at 255 before it is
// narrowed to a byte, since 256 would wrap to 0, which stands for no answer.
void CSurveyQuestion::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId == FRAME_MSG_CONTENT) {
        Background(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, SURVEY_COLOR_QUESTION);
        return;
    }
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // Looked up for each notification; if the survey has gone meanwhile, the answer is dropped.
    CharClient::CSurvey* survey = Survey();
    if (!survey)
        return;
    if (record->childCode == SURVEY_QUESTION_CHILD_ANSWER && record->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
        char16_t text[CharClient::SURVEY_TEXT_CHARS + 1] = {};
        CtlEditGetText(FrameGetChild(m_frameId, SURVEY_QUESTION_CHILD_ANSWER), CharClient::SURVEY_TEXT_CHARS + 1, text);
        // An emptied box keeps the answer given before.
        if (text[0])
            survey->SetTextAnswer(m_index, text);
        // Comes after the write, because the form reads completeness from the record when it is
        // told.
        Changed();
    } else if (record->childCode == SURVEY_QUESTION_CHILD_RATING && record->notifyId == SURVEY_RATING_NOTIFY_VALUE) {
        // The row reports the stored answer back when it is built; a 0 there
        // is no answer, and writing it would stamp the first answer's time.
        if (record->value)
            survey->SetAnswer(m_index, static_cast<uint8_t>(std::min(record->value, 255u)));
        Changed();
    }
}

void SurveyQuestionProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSurveyQuestion>::Proc(hdr, in, out);
}

// ---- the rating row and its options ----

void CSurveyRating::OnCreate(void*) {
    for (uint32_t i = 0; i < SURVEY_RATING_OPTIONS; ++i) {
        // The child codes run from 0 to 4 but the numbers from 1 to 5, which keeps 0 free to mean
        // no answer.
        const uint32_t option = FrameCreate(m_frameId, 0x30, i, SurveyRatingOptionProc, nullptr);
        Instance<CSurveyRatingOption>(option)->SetNumber(i + 1);
    }
}

// SetValue(3) selects the option with code 2 and clears the other four; 0 matches no number and
// clears them all. The value is reported even when it has not changed. The question must not
// answer that report with Rebuild, which calls SetValue again, or the two would go round without
// end.
void CSurveyRating::SetValue(uint32_t value) {
    m_value = value;
    for (uint32_t i = 0; i < SURVEY_RATING_OPTIONS; ++i)
        if (auto* option = Instance<CSurveyRatingOption>(FrameGetChild(m_frameId, i)))
            option->SetSelected(option->GetNumber() == value);
    FrameNotify(m_frameId, SURVEY_RATING_NOTIFY_VALUE, value, nullptr);
}

void CSurveyRating::OnMeasure(FrameMeasureRecord* record) {
    // Starts with the outer margins of 5 on each side. Five options 25 wide then need 10 + 5 * 25
    // + 4 * 5 = 155.
    float width = 10, height = 0;
    for (uint32_t i = 0; i < SURVEY_RATING_OPTIONS; ++i) {
        const Coord2f size = FrameMeasureOrZero(FrameGetChild(m_frameId, i), Coord2f{0, 0});
        width += size.x + (i ? 5 : 0);
        height = std::max(height, size.y);
    }
    *record->nativeSize = Coord2f{width, height + 2};
}

void CSurveyRating::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const float H = R.y1 - R.y0;
    float x = 5;
    for (uint32_t i = 0; i < SURVEY_RATING_OPTIONS; ++i) {
        const uint32_t option = FrameGetChild(m_frameId, i);
        const Coord2f size = FrameMeasureOrZero(option, Coord2f{0, 0});
        // Centres the option in the row's height but keeps it at least 1 above the bottom, the
        // margin that the 2 extra units in OnMeasure leave room for.
        if (option)
            FrameSetPosSize(option, Coord2f{x, std::max((H - size.y) / 2, 1.0f)}, size);
        x += size.x + 5;
    }
}

void CSurveyRating::OnFrameMsg(uint32_t msgId, void* in, void*) {
    if (msgId != FRAME_MSG_NOTIFY)
        return;
    // Option and row use the same notify id, one level apart; the child code tells that this one
    // came from an option.
    const auto* record = static_cast<const FrameNotifyRecord*>(in);
    // A pressed option sets its number (again, when it was the value).
    if (record->notifyId == SURVEY_RATING_NOTIFY_VALUE && record->childCode < SURVEY_RATING_OPTIONS)
        SetValue(record->value);
}

void SurveyRatingProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSurveyRating>::Proc(hdr, in, out); }

void CSurveyRatingOption::OnCreate(void*) {
    DialogText(m_frameId, 0, FONT_OPTION);
    FrameSetMouseInput(m_frameId, 0x101);
}

void CSurveyRatingOption::SetNumber(uint32_t number) {
    m_number = number;
    // The number goes into the option's text as parameter 1.
    CtlTextSetCodedText(FrameGetChild(m_frameId, 0),
                        TextEncodeStrWithParams(SURVEY_TEXT_OPTION, {TextParam::Number(1, number)}).words);
    FrameInvalidateMeasure(m_frameId);
}

void CSurveyRatingOption::SetSelected(bool selected) {
    // SetValue calls this on all the options, so the early return limits the redraw to those that
    // change: two when the rating goes from 2 to 4.
    if (m_selected == selected)
        return;
    m_selected = selected;
    FrameInvalidate(m_frameId);
}

uint32_t CSurveyRatingOption::Color() const {
    // Selection wins over hover, so a chosen option looks the same under the mouse.
    return m_selected ? SURVEY_COLOR_OPTION_SELECTED : m_hover ? SURVEY_COLOR_OPTION_HOVER : SURVEY_COLOR_OPTION;
}

void CSurveyRatingOption::OnMeasure(FrameMeasureRecord* record) {
    // The text gets 5 on each side, with a minimum width of 25 so that narrow digits still make an
    // even row. A text of 9 by 17 makes an option of 25 by 27.
    const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{0, 0});
    *record->nativeSize = Coord2f{std::max(text.x + 10, 25.0f), std::max(text.y + 10, 10.0f)};
}

void CSurveyRatingOption::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const uint32_t text = FrameGetChild(m_frameId, 0);
    const Coord2f size = FrameMeasureOrZero(text, Coord2f{0, 0});
    if (text)
        FrameSetPosSize(text, Coord2f{(R.x1 - R.x0 - size.x) / 2, (R.y1 - R.y0 - size.y) / 2}, size);
}

void CSurveyRatingOption::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_CONTENT: Background(m_frameId, static_cast<const FrameContentRecord*>(in)->rect, Color()); break;
    case FRAME_MSG_MOUSE_DOWN:
        // The option does not select itself. It reports its number and waits for the row's
        // SetValue, which keeps at most one option selected.
        if (static_cast<const FrameMouseRecord*>(in)->button == 0)
            FrameNotify(m_frameId, SURVEY_RATING_NOTIFY_VALUE, m_number, nullptr);
        break;
    case FRAME_MSG_MOUSE_OVER: {
        // Sent as the mouse focus comes and goes.
        const bool over = FrameHasMouseFocus(m_frameId);
        // The state is compared with the remembered one, so repeated messages without a change
        // cause no redraw.
        if (over != m_hover) {
            m_hover = over;
            FrameInvalidate(m_frameId);
        }
        break;
    }
    default: break;
    }
}

void SurveyRatingOptionProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSurveyRatingOption>::Proc(hdr, in, out);
}

}  // namespace Ui
