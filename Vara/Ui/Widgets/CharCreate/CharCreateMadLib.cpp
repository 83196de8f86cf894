// The five biography steps: each asks the question of its position that
// admits the character's race and profession, shows the allowed answers
// as buttons in rows of four, and keeps the chosen answer in the creation;
// the chosen answer's title and description stand under the question.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Random.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreateStages.h"

namespace {

// Runs a biography step as nested controls: the stage holds a question panel and a details panel,
// and the question panel holds one button per allowed answer. Showing the step rebuilds the
// buttons for the creation's current race and profession. A click goes upwards: the button writes
// the answer to the creation, then notifies the panel, which passes the call to the stage, which
// updates highlight and details and informs the host. The chosen answer is not cached here but
// read back from the creation, so the write must precede the notification.
constexpr uint32_t MOST_ANSWERS = 64;
constexpr uint32_t PER_ROW = 4;
constexpr float ANSWER_SIZE = 128;
constexpr float QUESTION_WIDTH = 500;
constexpr float DETAILS_WIDTH = 460, DETAILS_HEIGHT = 146;
constexpr uint32_t ANSWER_DIM = 0xFFA0A0A0;
// Marks an index that has not been set yet.
constexpr uint32_t UNSET = 0xFFFFFFFF;

// Passed from button to panel to stage. previous is the answer held before the click, or null when
// the call comes from building the answers or when none was held.
class IMadLibStageNotify {
public:
    virtual void OnAnswerChosen(bool doubleClick, const CharCreateMadLibAnswer* previous) = 0;

protected:
    // Protected and not virtual: an object cannot be deleted through this interface.
    ~IMadLibStageNotify() = default;
};

void Utf8(char* out, unsigned size, const char16_t* text) { StrConvertWideToUtf8(out, text ? text : u"", size); }

// ---- an answer's button ----

class CAnswerButton final : public CtlInstanceBase {
public:
    void OnCreate(void*) override {
        const uint32_t label = CharCreateText(m_frameId, 0, 5, ANSWER_DIM);
        CtlTextSetDrawFlags(label, 8);
        // The glow is advanced in the update branch of OnFrameMsg, which depends on this
        // subscription.
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }
    void SetAnswer(const CharCreateMadLibQuestion* question, const CharCreateMadLibAnswer* answer, uint32_t index) {
        m_question = question, m_answer = answer, m_index = index;
        // The answer's icon art is not in the content: its name stands in.
        CharCreateSetText(FrameGetChild(m_frameId, 0), answer ? answer->nameText : 0, answer ? answer->name : nullptr);
    }
    // Switches the label's colour at once and sets the goal for m_glow, which follows over the
    // next updates. Null takes the highlight off.
    void Highlight(const CharCreateMadLibAnswer* answer) {
        m_time = 0.05f;
        // The null test keeps a button without an answer from matching a null argument.
        m_target = answer && answer == m_answer ? 1.0f : 0.0f;
        CtlTextSetColor(FrameGetChild(m_frameId, 0), m_target > 0 ? CHAR_CREATE_TEXT_WHITE : ANSWER_DIM);
    }
    const CharCreateMadLibAnswer* Answer() const { return m_answer; }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{ANSWER_SIZE, ANSWER_SIZE}; }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t label = FrameGetChild(m_frameId, 0);
        const Coord2f size = FrameMeasureOrZero(label, Coord2f{record->width, record->height});
        FrameSetPosSize(label, Coord2f{(record->width - size.x) / 2, (record->height - size.y) / 2}, size);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_MOUSE_DOWN && m_question && m_answer) {
            CtlUiPlaySound(SCN_CHAR_CREATE_SOUND_STEP);
            // Must be read before the new answer is stored, or the stage could not tell whether
            // the click changed anything.
            const CharCreateMadLibAnswer* previous = CharCreateGetAnswer(m_question);
            CharCreateSetAnswer(m_question, m_answer);
            char name[96];
            Utf8(name, sizeof name, m_answer->name);
            // Positions count from the first biography step, so position 2 is reported as step 6.
            CharCreateTellChoice(SCN_CHAR_CREATE_STEP_BIOGRAPHY + m_question->position, name);
            const auto* mouse = static_cast<const FrameMouseRecord*>(in);
            if (auto* notify = static_cast<IMadLibStageNotify*>(m_notifyTarget))
                notify->OnAnswerChosen(mouse && mouse->doubleClick, previous);
            FrameInvalidate(m_frameId);
        } else if (msgId == FRAME_MSG_UPDATE && m_glow != m_target) {
            CharCreateSmoothDamp(&m_glow, m_target, &m_velocity, m_time, static_cast<const FrameUpdateRecord*>(in)->elapsed);
            FrameInvalidate(m_frameId);
        }
    }

private:
    const CharCreateMadLibQuestion* m_question = nullptr;
    const CharCreateMadLibAnswer* m_answer = nullptr;
    uint32_t m_index = 0;
    float m_glow = 0, m_target = 0, m_velocity = 0, m_time = 1.0f;
};

void AnswerButtonProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CAnswerButton>::Proc(hdr, in, out); }

// ---- the question and its answers ----

class CQuestionPanel final : public CtlInstanceBase, private IMadLibStageNotify {
public:
    void OnCreate(void*) override {
        ASSERTMSG(CharCreateGetMadLibDef(), "m_madLibDef");
        CtlTextSetDrawFlags(CharCreateText(m_frameId, 0, 10, CHAR_CREATE_TEXT_WHITE), 64);
    }
    const CharCreateMadLibAnswer* GetAnswer() const { return m_question ? CharCreateGetAnswer(m_question) : nullptr; }
    const CharCreateMadLibQuestion* Question() const { return m_question; }
    uint32_t AnswerCount() const { return m_count; }
    void Highlight(const CharCreateMadLibAnswer* answer) {
        // Child 0 is the question's label, so answer i has child code i + 1.
        for (uint32_t i = 0; i < m_count; ++i)
            if (const uint32_t button = FrameGetChild(m_frameId, i + 1))
                static_cast<CAnswerButton*>(FrameGetInstance(button))->Highlight(answer);
    }
    // Finds the question for this position, makes sure the creation holds an answer to it, and
    // replaces the buttons. It ends by notifying the stage, so the details are brought up to date
    // as well.
    void BuildAnswers(uint32_t position) {
        const CharCreate::CCharCreateContext* creation = CharCreateCreation();
        const uint32_t race = creation->GetRace(), profession = creation->GetProfession();
        if (const CharCreateMadLibQuestion* question = CharCreateFindQuestion(position, race, profession)) {
            m_question = question;
            m_count = CharCreateAllowedAnswers(question, race, profession, m_answers, MOST_ANSWERS);
        } else {
            // A count of 0 marks an empty panel; OnMeasure and OnArrange test it before they touch
            // the question or its buttons.
            m_count = 0;
        }
        if (m_count) {
            // A character without an answer here gets a random allowed one. The enclosing test
            // keeps the modulo away from zero; with 3 answers, a random 7 picks index 1.
            if (!CharCreateGetAnswer(m_question))
                CharCreateSetAnswer(m_question, m_answers[RandomUnsigned() % m_count]);
            CharCreateSetText(FrameGetChild(m_frameId, 0), m_question->text, m_question->literal);
        }
        // Clears the full range of codes because m_count already holds the new number. Going from
        // 8 answers to 5, a loop up to m_count would leave buttons 6 to 8 behind.
        for (uint32_t code = 1; code <= MOST_ANSWERS; ++code)
            if (const uint32_t button = FrameGetChild(m_frameId, code))
                FrameDestroy(button);
        for (uint32_t i = 0; i < m_count; ++i) {
            // The panel has two bases, so the pointer goes in as the interface type that the
            // button later casts it back to.
            CtlCreateParam param{static_cast<IMadLibStageNotify*>(this), 0};
            const uint32_t button = FrameCreate(m_frameId, 0x100, i + 1, AnswerButtonProc, &param);
            FrameSetMouseInput(button, 0x101);
            static_cast<CAnswerButton*>(FrameGetInstance(button))->SetAnswer(m_question, m_answers[i], i);
        }
        Highlight(GetAnswer());
        // With no previous answer and no double click, the stage updates the details and requests
        // the pet, but neither refreshes the model nor advances.
        OnAnswerChosen(false, nullptr);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        if (!m_count) {
            *record->nativeSize = Coord2f{0, 0};
            return;
        }
        // Rounds up: 5 answers need (5 + 3) / 4 = 2 rows. The width below is that of a full row
        // even when there are fewer answers.
        const uint32_t rows = (m_count + PER_ROW - 1) / PER_ROW;
        const Coord2f text = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{QUESTION_WIDTH, 0});
        // The first button stands for the rest, as they share one size.
        const Coord2f b = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, 1));
        *record->nativeSize = Coord2f{std::max(PER_ROW * b.x, text.x), text.y + rows * b.y};
    }
    // The question along the top, the answers in rows under it.
    void OnArrange(FrameArrangeRecord* record) override {
        if (!m_count)
            return;
        const uint32_t text = FrameGetChild(m_frameId, 0);
        const Coord2f t = FrameGetNativeSizeOrZero(text);
        FrameSetPosSize(text, Coord2f{0, record->height - t.y}, t);
        const Coord2f b = FrameGetNativeSizeOrZero(FrameGetChild(m_frameId, 1));
        for (uint32_t i = 0; i < m_count; ++i) {
            const Coord2f cell = CharCreateAnswerCell(i, m_count, m_question->answerCount, b);
            // Cells count downwards from the question while frames are placed by their lower edge,
            // hence the subtraction of b.y. With height 300, a question 40 high and buttons of
            // 128, the second row stands at 300 - 40 - 128 - 128 = 4.
            FrameSetPosSize(FrameGetChild(m_frameId, i + 1), Coord2f{cell.x, record->height - t.y - cell.y - b.y}, b);
        }
    }

private:
    IMadLibStageNotify* Stage() const { return static_cast<IMadLibStageNotify*>(m_notifyTarget); }
    void OnAnswerChosen(bool doubleClick, const CharCreateMadLibAnswer* previous) override {
        // Passes the call on unchanged; without a stage the click still counts, as the button has
        // already stored it.
        if (Stage())
            Stage()->OnAnswerChosen(doubleClick, previous);
    }

    const CharCreateMadLibQuestion* m_question = nullptr;
    // Pointers into the biography definition, not copies. The capacity is the limit given to
    // CharCreateAllowedAnswers.
    const CharCreateMadLibAnswer* m_answers[MOST_ANSWERS] = {};
    uint32_t m_count = 0;
};

void QuestionPanelProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQuestionPanel>::Proc(hdr, in, out); }

// ---- the chosen answer's title and description ----

class CDetailsPanel final : public CCtlController {
public:
    void OnCreate(void*) override {
        CtlTextSetDrawFlags(CharCreateText(m_frameId, 0, 9, CHAR_CREATE_TEXT_WHITE), 64);
        CtlTextSetDrawFlags(CharCreateText(m_frameId, 1, 5, CHAR_CREATE_TEXT_WHITE), 0);
    }
    void SetAnswer(uint32_t index, const CharCreateMadLibAnswer* answer) {
        ASSERTMSG(answer, "answer");
        if (!answer)
            return;
        m_index = index;
        // The text ids come first; the answer's own name and description are used where an id is
        // 0.
        CharCreateSetText(FrameGetChild(m_frameId, 0), answer->titleText, answer->name);
        CharCreateSetText(FrameGetChild(m_frameId, 1), answer->descriptionText, answer->description);
        // The panel's size is fixed, so new texts need a new arrangement and no new measure.
        FrameInvalidateArrange(m_frameId);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{DETAILS_WIDTH, DETAILS_HEIGHT}; }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t title = FrameGetChild(m_frameId, 0), description = FrameGetChild(m_frameId, 1);
        const Coord2f t = FrameMeasureOrZero(title, Coord2f{record->width, record->height});
        FrameSetPosSize(title, Coord2f{0, record->height - t.y}, t);
        const Coord2f d = FrameMeasureOrZero(description, Coord2f{record->width, record->height});
        // Stacks from the top down with a gap of 10. In a height of 146, a title 24 high stands at
        // 122 and a description 60 high at 146 - 24 - 10 - 60 = 52.
        FrameSetPosSize(description, Coord2f{0, record->height - t.y - 10 - d.y}, Coord2f{record->width, d.y});
    }

private:
    uint32_t m_index = UNSET;
};

void DetailsPanelProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CDetailsPanel>::Proc(hdr, in, out); }

// ---- the step ----

class CMadLibStage final : public CCtlController, private IMadLibStageNotify {
public:
    void OnCreate(void* param) override {
        m_host = static_cast<ICharCreateHost*>(param);
        CtlCreateParam question{static_cast<IMadLibStageNotify*>(this), 0};
        FrameCreate(m_frameId, 0x130, CHAR_CREATE_MADLIB_CHILD_QUESTION, QuestionPanelProc, &question);
        FrameCreate(m_frameId, 0x30, CHAR_CREATE_MADLIB_CHILD_DETAILS, DetailsPanelProc, nullptr);
        // The scene's steps 4 to 8 ask the questions 0 to 4.
        const uint32_t code = FrameGetChildCode(m_frameId);
        // Comes after both panels exist, because setting the index fills them. A frame with a code
        // outside the range stays unset until CharCreateMadLibSetQuestionIndex is called.
        if (code >= SCN_CHAR_CREATE_STEP_BIOGRAPHY && code < SCN_CHAR_CREATE_STEP_BIOGRAPHY + CHAR_CREATE_QUESTIONS)
            SetQuestionIndex(code - SCN_CHAR_CREATE_STEP_BIOGRAPHY);
    }
    void SetQuestionIndex(uint32_t index) {
        ASSERTMSG(index < CHAR_CREATE_QUESTIONS, "questionIndex < CHAR_MADLIB_QUESTION_COUNT");
        if (index >= CHAR_CREATE_QUESTIONS)
            return;
        // Stored before the build, because BuildAnswers calls back into Refresh, which returns
        // early while the index is unset.
        m_index = index;
        if (CQuestionPanel* panel = Question())
            panel->BuildAnswers(index);
        Refresh();
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight}; }
    // The details bottom-centred; the question top-centred in the right
    // two thirds, 150 below the top.
    void OnArrange(FrameArrangeRecord* record) override {
        const float w = record->width, h = record->height;
        const uint32_t details = FrameGetChild(m_frameId, CHAR_CREATE_MADLIB_CHILD_DETAILS);
        const Coord2f d = FrameMeasureOrZero(details, Coord2f{w, h});
        FrameSetPosSize(details, Coord2f{(w - d.x) / 2, 0}, d);
        const uint32_t question = FrameGetChild(m_frameId, CHAR_CREATE_MADLIB_CHILD_QUESTION);
        const Coord2f q = FrameMeasureOrZero(question, Coord2f{w, h});
        const float left = w * 0.3333f;
        // With w 1200, left is about 400, and a question 512 wide starts at 400 + (800 - 512) / 2
        // = 544. With h 900 and a height of 296 its lower edge is at 454.
        FrameSetPosSize(question, Coord2f{left + (w - left - q.x) / 2, h - 150 - q.y}, q);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        // A null in means hiding, which needs no work.
        if (msgId != FRAME_MSG_SHOW || !in || m_index == UNSET)
            return;
        const uint32_t question = FrameGetChild(m_frameId, CHAR_CREATE_MADLIB_CHILD_QUESTION);
        FrameTweenOpacity(question, 0, 1, 0.25f, 4);
        // Race or profession may have changed while the step was hidden, and with them the
        // question and the allowed answers.
        if (CQuestionPanel* panel = Question())
            panel->BuildAnswers(m_index);
        FrameInvalidateArrange(m_frameId);
    }

private:
    CQuestionPanel* Question() const {
        const uint32_t panel = FrameGetChild(m_frameId, CHAR_CREATE_MADLIB_CHILD_QUESTION);
        return panel ? static_cast<CQuestionPanel*>(FrameGetInstance(panel)) : nullptr;
    }
    // Reads the answer back from the creation through the panel, then brings the highlight and the
    // details into line with it. Without an answer both stay as they are.
    void Refresh() {
        CQuestionPanel* panel = Question();
        const CharCreateMadLibAnswer* answer = panel ? panel->GetAnswer() : nullptr;
        if (m_index == UNSET || !answer)
            return;
        panel->Highlight(answer);
        if (const uint32_t details = FrameGetChild(m_frameId, CHAR_CREATE_MADLIB_CHILD_DETAILS))
            static_cast<CDetailsPanel*>(FrameGetInstance(details))->SetAnswer(m_index, answer);
    }
    void OnAnswerChosen(bool doubleClick, const CharCreateMadLibAnswer* previous) override {
        Refresh();
        CQuestionPanel* panel = Question();
        // The creation already holds the new answer, so comparing with previous shows a real
        // change; clicking the chosen answer again does not refresh the model.
        if (m_host && previous && panel && previous != panel->GetAnswer())
            m_host->RefreshModel(CHAR_CREATE_REFRESH_PROFESSION);
        if (m_host)
            m_host->RequestPet();
        // Advancing comes last, after the answer has been shown and the host told of it. The child
        // code tells the host which step is done.
        if (doubleClick && m_host)
            m_host->Advance(FrameGetChildCode(m_frameId));
    }

    ICharCreateHost* m_host = nullptr;
    uint32_t m_index = UNSET;
};

}  // namespace

void CharCreateMadLibProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CMadLibStage>::Proc(hdr, in, out); }

void CharCreateMadLibSetQuestionIndex(uint32_t frameId, uint32_t index) {
    // The class test guards the cast, since the id comes from outside.
    if (frameId && FrameHasClass(frameId, CharCreateMadLibProc))
        static_cast<CMadLibStage*>(FrameGetInstance(frameId))->SetQuestionIndex(index);
}

// Gives the cell's offset from the left edge and down from the first row. Rows after the first are
// centred when short, judged by recordCount and not by count: with recordCount 6 and buttons of
// 128, index 4 is in row 1 with 2 remaining, so the shift is (4 - 2) * 128 / 2 = 128 and the cell
// (128, 128).
Coord2f CharCreateAnswerCell(uint32_t index, uint32_t count, uint32_t recordCount, const Coord2f& buttonSize) {
    (void)count;
    const uint32_t row = index / PER_ROW, column = index % PER_ROW;
    float shift = 0;
    if (row > 0) {
        const uint32_t placed = row * PER_ROW;
        // The values are unsigned, so a record shorter than the rows already placed must give 0
        // and not wrap round to a huge number.
        const uint32_t remaining = recordCount > placed ? recordCount - placed : 0;
        if (remaining < PER_ROW)
            shift = static_cast<float>(PER_ROW - remaining) * buttonSize.x / 2;
    }
    return Coord2f{shift + static_cast<float>(column) * buttonSize.x, static_cast<float>(row) * buttonSize.y};
}
