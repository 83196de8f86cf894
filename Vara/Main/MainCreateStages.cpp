// The character-create steps' panels and the choices they hold.

#include "Vara/Main/MainCreateStages.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreate.h"
#include "Vara/World/CharCreate/CcContext.h"

namespace {

using CharCreate::CharCreateContext;

// The one snapshot that MainCreateStagesChoices refills and returns by reference, so a reference
// kept by a caller changes with the next call.
constinit MainCreateChoices s_choices = {};
using LineSink = void (*)(const char* text);
// Where the trace lines go; set by Start, cleared last by Stop, and null means StageSay drops the
// text.
constinit LineSink s_stageLine = nullptr;
constexpr uint32_t QUESTION_OPTIONS = 3;

// The build's questionnaire: five questions for every race and profession,
// their options' answer ids in question order.
constexpr uint32_t EVERYONE = 0x1Fu | 1u << 14;
// Numbers the answers through all questions, three to a question: question 2, option 1 gives 2 * 3
// + 1 = 7. The fifteen ids run from 0 to 14 without a gap or a repeat, and both masks let everyone
// choose them.
constexpr CharCreate::CcOption OptionOf(uint32_t question, uint32_t option) {
    return {EVERYONE, static_cast<uint8_t>(question * QUESTION_OPTIONS + option)};
}
// Both the questionnaire and the biography below point into this table, so an answer has one id
// wherever it is read.
constexpr CharCreate::CcOption OPTIONS[MAIN_CREATE_QUESTIONS][QUESTION_OPTIONS] = {
    {OptionOf(0, 0), OptionOf(0, 1), OptionOf(0, 2)}, {OptionOf(1, 0), OptionOf(1, 1), OptionOf(1, 2)},
    {OptionOf(2, 0), OptionOf(2, 1), OptionOf(2, 2)}, {OptionOf(3, 0), OptionOf(3, 1), OptionOf(3, 2)},
    {OptionOf(4, 0), OptionOf(4, 1), OptionOf(4, 2)},
};
// Each question takes its own row of OPTIONS, and its last number repeats its place in the array;
// a question moved or added needs both changed together.
constexpr CharCreate::CcQuestion QUESTIONS[MAIN_CREATE_QUESTIONS] = {
    {u"Origin", OPTIONS[0], QUESTION_OPTIONS, EVERYONE, 0},  {u"Upbringing", OPTIONS[1], QUESTION_OPTIONS, EVERYONE, 1},
    {u"Calling", OPTIONS[2], QUESTION_OPTIONS, EVERYONE, 2}, {u"Regret", OPTIONS[3], QUESTION_OPTIONS, EVERYONE, 3},
    {u"Hope", OPTIONS[4], QUESTION_OPTIONS, EVERYONE, 4},
};
constexpr CharCreate::CcQuestionnaire QUESTIONNAIRE = {QUESTIONS, MAIN_CREATE_QUESTIONS};

// The build's questionnaire over the content database's other answers.
class CStagesContent final : public CharCreate::ICharCreateContent {
public:
    unsigned CountQuestionnaires() override { return 1; }
    // The pointer is to a constant, so it stays valid however long the steps keep it.
    const CharCreate::CcQuestionnaire* GetQuestionnaire() override { return &QUESTIONNAIRE; }
    unsigned GetPresets(uint32_t race, uint32_t sex, const CharCreate::CcPreset** presets) override {
        return Database().GetPresets(race, sex, presets);
    }
    uint32_t GetDefaultLevel(uint32_t race, bool maxLevelMode, bool trial, bool startLevelFlag) override {
        return Database().GetDefaultLevel(race, maxLevelMode, trial, startLevelFlag);
    }
    bool CheckAppearance(uint32_t profession, const uint8_t* appearance, int32_t* badIndex) override {
        return Database().CheckAppearance(profession, appearance, badIndex);
    }
    bool HasSlider(uint32_t race, uint32_t sex, uint32_t index) override {
        return Database().HasSlider(race, sex, index);
    }
    bool IsColor(uint32_t colorId) override { return Database().IsColor(colorId); }
    bool GetArmorSkin(uint32_t equipSlot, CharCreate::CcArmorSkin* skin) override {
        return Database().GetArmorSkin(equipSlot, skin);
    }
    unsigned GetStarterSet(uint32_t race, uint32_t profession, uint32_t sex, uint32_t level, bool maxLevelMode,
                           bool trial, bool startLevelFlag, const CharCreate::CcStarterItem** items) override {
        return Database().GetStarterSet(race, profession, sex, level, maxLevelMode, trial, startLevelFlag, items);
    }
    bool GetBaseMaterial(uint32_t race, uint32_t sex, CharCreate::CcMaterial* material) override {
        return Database().GetBaseMaterial(race, sex, material);
    }
    bool GetSkinColor(uint32_t race, uint32_t sex, uint32_t index, uint8_t rgb[3]) override {
        return Database().GetSkinColor(race, sex, index, rgb);
    }

private:
    // Asks for the default content by name, not for the content now set: Start sets this very
    // object, and going through that would lead each forwarded call back here.
    static CharCreate::ICharCreateContent& Database() { return CharCreate::CharCreateDefaultContent(); }
};
// Static, because CharCreateSetContent is given its address and it must last until Stop takes it
// back.
CStagesContent s_content;

// The creation the steps edit; one begins when none is under way.
CharCreate::CCharCreateContext* StagedCreation() {
    CharCreate::CCharCreateContext* creation = CharCreateContext();
    // Begin runs only when nothing is under way, so repeated calls return the same creation with
    // the choices made so far.
    if (!creation->HasCreation())
        creation->Begin();
    return creation;
}

// The build's biography: its questions and their answers by name.
constexpr const char16_t* QUESTION_TEXTS[MAIN_CREATE_QUESTIONS] = {
    u"Where do you come from?", u"How were you raised?", u"What calls you?", u"What do you regret?",
    u"What do you hope for?"};
// Shared by all five questions: the name and description depend on the option alone, not on the
// question.
constexpr const char16_t* ANSWER_NAMES[QUESTION_OPTIONS] = {u"First answer", u"Second answer", u"Third answer"};
constexpr const char16_t* ANSWER_DESCRIPTIONS[QUESTION_OPTIONS] = {
    u"The first of the three answers.", u"The second of the three answers.", u"The third of the three answers."};
// Wraps the questionnaire's own option with its texts. AnswerOf(2, 1) points at the option with id
// 7 and calls it "Second answer".
constexpr CharCreateMadLibAnswer AnswerOf(uint32_t question, uint32_t option) {
    return {&OPTIONS[question][option], 0, 0, 0, 0, ANSWER_NAMES[option], ANSWER_DESCRIPTIONS[option]};
}
constexpr CharCreateMadLibAnswer MADLIB_ANSWERS[MAIN_CREATE_QUESTIONS][QUESTION_OPTIONS] = {
    {AnswerOf(0, 0), AnswerOf(0, 1), AnswerOf(0, 2)}, {AnswerOf(1, 0), AnswerOf(1, 1), AnswerOf(1, 2)},
    {AnswerOf(2, 0), AnswerOf(2, 1), AnswerOf(2, 2)}, {AnswerOf(3, 0), AnswerOf(3, 1), AnswerOf(3, 2)},
    {AnswerOf(4, 0), AnswerOf(4, 1), AnswerOf(4, 2)},
};
// Ties a question of the questionnaire to its row of answers and its text, all by the same index,
// so the tables must keep one order.
constexpr CharCreateMadLibQuestion QuestionOf(uint32_t question) {
    return {&QUESTIONS[question], MADLIB_ANSWERS[question], QUESTION_OPTIONS, question, 0, QUESTION_TEXTS[question]};
}
constexpr CharCreateMadLibQuestion MADLIB_QUESTIONS[MAIN_CREATE_QUESTIONS] = {QuestionOf(0), QuestionOf(1), QuestionOf(2),
                                                                           QuestionOf(3), QuestionOf(4)};
constexpr CharCreateMadLibDef MADLIB = {MADLIB_QUESTIONS, MAIN_CREATE_QUESTIONS};

void StageSay(const char* text) {
    if (s_stageLine)
        s_stageLine(text);
}

// A step's choice, as the trace tells it.
void ChoiceLine(uint32_t step, const char* choice) {
    char text[192];
    // Steps count from 0 and are printed from 1. The appearance step's text is printed as it
    // comes, while the others name a choice and get "chosen" after it; a null choice prints as
    // nothing.
    if (step == SCN_CHAR_CREATE_STEP_APPEARANCE)
        StrPrintf(text, sizeof text, "Vl2: character create step %u of %u: %s", step + 1, SCN_CHAR_CREATE_STEPS,
                  choice ? choice : "");
    else
        StrPrintf(text, sizeof text, "Vl2: character create step %u of %u: %s chosen", step + 1, SCN_CHAR_CREATE_STEPS,
                  choice ? choice : "");
    StageSay(text);
}

}  // namespace

const MainCreateChoices& MainCreateStagesChoices() {
    // Reading the choices can itself begin a creation, so the snapshot then shows that new
    // creation's values.
    CharCreate::CCharCreateContext* creation = StagedCreation();
    // The name step keeps every valid name it is given in the creation.
    StrCopy(s_choices.name, creation->GetName(), SCN_CHAR_NAME_CHARS);
    s_choices.race = creation->GetRace();
    s_choices.sex = creation->GetSex();
    s_choices.profession = creation->GetProfession();
    // Cleared first so that a value CopyAppearance leaves unwritten reads 0 and not one from an
    // earlier call. It is given no size, so the array must be large enough for all it writes.
    std::memset(s_choices.appearance, 0, sizeof s_choices.appearance);
    creation->CopyAppearance(s_choices.appearance);
    const TArray<uint8_t>& answers = creation->GetAnswers();
    // Capped at the size of the array: 40 answers would keep the first 32. Entries from
    // answerCount on are not cleared and may be left from an earlier call, so read no further than
    // the count.
    s_choices.answerCount = answers.Count() < MAIN_CREATE_ANSWERS ? answers.Count() : MAIN_CREATE_ANSWERS;
    std::memcpy(s_choices.answers, answers.Data(), s_choices.answerCount);
    return s_choices;
}

// An index out of range gives 0, which is also the id of question 0's first option, so the result
// alone does not tell the two apart.
uint8_t MainCreateStagesAnswerId(uint32_t question, uint32_t option) {
    return question < MAIN_CREATE_QUESTIONS && option < QUESTION_OPTIONS ? OPTIONS[question][option].answerId : 0;
}

// Takes a fresh snapshot, checks the name, then sends what the creation holds; the snapshot itself
// supplies only the name.
bool MainCreateStagesSend() {
    const MainCreateChoices& choices = MainCreateStagesChoices();
    CharCreate::CCharCreateContext* creation = StagedCreation();
    if (!choices.name[0]) {
        StageSay("Vl2: the new character has no name: it is not sent");
        return false;
    }
    // The name goes back through SetName so that the creation has the last word on it before the
    // request.
    if (!creation->SetName(choices.name)) {
        StageSay("Vl2: the new character's name is longer than 19 characters: it is not sent");
        return false;
    }
    // A false from here is passed on without a line from this function.
    return creation->CreateCharacter();
}

void MainCreateStagesBegin() { StagedCreation(); }

void MainCreateStagesEnd() { CharCreateContext()->Release(); }

void MainCreateStagesStart(void (*line)(const char* text)) {
    // Choices of an earlier run are dropped. The content, the biography and the choice sink are
    // then set before the panels are registered, so a panel finds them all in place.
    s_choices = {};
    s_stageLine = line;
    CharCreate::CharCreateSetContent(&s_content);
    CharCreateSetMadLibDef(&MADLIB);
    CharCreateSetChoiceSink(ChoiceLine);
    CharCreateRegisterStages(true);
}

void MainCreateStagesStop() {
    // The panels go first, then what they read from. The creation is released while the content is
    // still set, and the line sink goes last so that anything said on the way is still heard.
    CharCreateRegisterStages(false);
    CharCreateSetChoiceSink(nullptr);
    CharCreateSetMadLibDef(nullptr);
    CharCreateContext()->Release();
    CharCreate::CharCreateSetContent(nullptr);
    s_stageLine = nullptr;
}
