// The character-create steps' panels and the choices they hold.

#include "Vara/Main/MainCreateStages.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "Vara/World/CharCreate/CcContext.h"

namespace {

using CharCreate::CharCreateContext;

constinit MainCreateChoices s_choices = {};
using LineSink = void (*)(const char* text);
constinit LineSink s_stageLine = nullptr;
// The name step's edit line while it stands.
constinit uint32_t s_nameEdit = 0;
// The name step's entry checks character names.
struct CNameHost final : Ui::INameCreatorHost {
    uint32_t CreatorType() override { return 1; }
};
CNameHost s_nameHost;

constexpr uint32_t STEP_BIOGRAPHY_LAST = SCN_CHAR_CREATE_STEP_BIOGRAPHY + MAIN_CREATE_QUESTIONS - 1;
constexpr const char* RACES[] = {"Pellik", "Grovak", "Marren", "Vessk", "Thornel"};
constexpr const char* SEXES[] = {"Male", "Female"};
// The professions whose creation sequences the content has (1 to 8).
constexpr const char* PROFESSION_NAMES[] = {"Guardian", "Warrior",     "Engineer",    "Ranger",
                                            "Thief",    "Stormcaller", "Illusionist", "Necromancer"};
constexpr uint32_t PROFESSIONS = sizeof PROFESSION_NAMES / sizeof PROFESSION_NAMES[0];
constexpr const char* HEIGHTS[] = {"Short", "Middling", "Tall"};
// The body slider runs from 0 to 15 (a summary with more is refused).
constexpr uint8_t HEIGHT_VALUES[] = {4, 8, 12};
constexpr uint32_t APPEARANCE_HEIGHT = 28;
constexpr const char* ANSWERS[] = {"First answer", "Second answer", "Third answer"};
constexpr uint32_t QUESTION_OPTIONS = sizeof ANSWERS / sizeof ANSWERS[0];

// The build's questionnaire: five questions for every race and profession,
// their options' answer ids in question order.
constexpr uint32_t EVERYONE = 0x1Fu | 1u << 14;
constexpr CharCreate::CcOption OptionOf(uint32_t question, uint32_t option) {
    return {EVERYONE, static_cast<uint8_t>(question * QUESTION_OPTIONS + option)};
}
constexpr CharCreate::CcOption OPTIONS[MAIN_CREATE_QUESTIONS][QUESTION_OPTIONS] = {
    {OptionOf(0, 0), OptionOf(0, 1), OptionOf(0, 2)}, {OptionOf(1, 0), OptionOf(1, 1), OptionOf(1, 2)},
    {OptionOf(2, 0), OptionOf(2, 1), OptionOf(2, 2)}, {OptionOf(3, 0), OptionOf(3, 1), OptionOf(3, 2)},
    {OptionOf(4, 0), OptionOf(4, 1), OptionOf(4, 2)},
};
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
    static CharCreate::ICharCreateContent& Database() { return CharCreate::CharCreateDefaultContent(); }
};
CStagesContent s_content;

// The creation the steps edit; one begins when none is under way.
CharCreate::CCharCreateContext* StagedCreation() {
    CharCreate::CCharCreateContext* creation = CharCreateContext();
    if (!creation->HasCreation())
        creation->Begin();
    return creation;
}

constexpr float STAGE_BUTTON_WIDTH = 150;
constexpr float STAGE_BUTTON_HEIGHT = 30;
constexpr float STAGE_BUTTON_GAP = 8;
constexpr float EDIT_WIDTH = 260;
constexpr uint32_t CHOICE_COLOR = 0xFFA0A0A0;
constexpr uint32_t CHOSEN_COLOR = 0xFFFFFFFF;
constexpr uint32_t STAGE_MOUSE_INPUT = 0x11F;

void StageSay(const char* text) {
    if (s_stageLine)
        s_stageLine(text);
}

// A coded text of a text id with the literal as its parameter.
void StageLiteralText(TArray<char16_t>* out, const char* literal) {
    char16_t wide[64];
    StrConvertUtf8ToWide(wide, literal, 64);
    TextSetBufferStrWithParams(out, UI_TEXT_LITERAL_LINE,
                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{wide})});
}

// What a step offers, by name, and which of them is chosen now.
unsigned Offers(uint32_t step, const char** names, unsigned most) {
    unsigned count = 0;
    const auto add = [&](const char* name) {
        if (count < most)
            names[count++] = name;
    };
    switch (step) {
    case SCN_CHAR_CREATE_STEP_RACE: for (const char* race : RACES) add(race); break;
    case SCN_CHAR_CREATE_STEP_SEX: for (const char* sex : SEXES) add(sex); break;
    case SCN_CHAR_CREATE_STEP_PROFESSION:
        for (const char* profession : PROFESSION_NAMES)
            add(profession);
        break;
    case SCN_CHAR_CREATE_STEP_APPEARANCE: for (const char* height : HEIGHTS) add(height); break;
    default:
        if (step >= SCN_CHAR_CREATE_STEP_BIOGRAPHY && step <= STEP_BIOGRAPHY_LAST)
            for (const char* answer : ANSWERS)
                add(answer);
        break;
    }
    return count;
}

int32_t Chosen(uint32_t step) {
    CharCreate::CCharCreateContext* creation = StagedCreation();
    switch (step) {
    case SCN_CHAR_CREATE_STEP_RACE: return static_cast<int32_t>(creation->GetRace());
    case SCN_CHAR_CREATE_STEP_SEX: return static_cast<int32_t>(creation->GetSex());
    case SCN_CHAR_CREATE_STEP_PROFESSION: return static_cast<int32_t>(creation->GetProfession()) - 1;
    case SCN_CHAR_CREATE_STEP_APPEARANCE:
        for (unsigned i = 0; i < sizeof HEIGHT_VALUES; ++i)
            if (creation->GetAppearance(APPEARANCE_HEIGHT) == HEIGHT_VALUES[i])
                return static_cast<int32_t>(i);
        return -1;
    default: {
        const uint32_t question = step - SCN_CHAR_CREATE_STEP_BIOGRAPHY;
        if (question >= MAIN_CREATE_QUESTIONS)
            return -1;
        const CharCreate::CcOption* option = creation->GetAnswer(&QUESTIONS[question]);
        return option ? static_cast<int32_t>(option - QUESTIONS[question].options) : -1;
    }
    }
}

void Choose(uint32_t step, uint32_t index) {
    CharCreate::CCharCreateContext* creation = StagedCreation();
    switch (step) {
    case SCN_CHAR_CREATE_STEP_RACE: creation->SetRace(index); break;
    case SCN_CHAR_CREATE_STEP_SEX: creation->SetSex(index); break;
    case SCN_CHAR_CREATE_STEP_PROFESSION: creation->SetProfession(index + 1); break;
    case SCN_CHAR_CREATE_STEP_APPEARANCE: creation->SetAppearance(APPEARANCE_HEIGHT, HEIGHT_VALUES[index]); break;
    default: {
        const uint32_t question = step - SCN_CHAR_CREATE_STEP_BIOGRAPHY;
        if (question < MAIN_CREATE_QUESTIONS && index < QUESTION_OPTIONS)
            creation->SetAnswer(&QUESTIONS[question], &QUESTIONS[question].options[index]);
        break;
    }
    }
}

// The appearance step's editor works on the creation's appearance bytes:
// a byte it sets goes into the creation (race and sex through their own
// setters) and the scene rebuilds the doll from it.
constexpr uint32_t STAGE_EDITOR = 16;

class CStageAppearanceOwner final : public ICharAppearanceOwner {
public:
    uint32_t GetRace() override { return StagedCreation()->GetRace(); }
    uint32_t GetSex() override { return StagedCreation()->GetSex(); }
    void GetAppearanceData(uint8_t out[CHAR_APPEARANCES]) override { StagedCreation()->CopyAppearance(out); }
    void GetAppearanceDataForSex(uint8_t out[CHAR_APPEARANCES], uint32_t sex) override {
        StagedCreation()->CopyAppearance(out);
        out[CHAR_APPEARANCE_INDEX_SEX] = static_cast<uint8_t>(sex);
    }
    void GetDyeTargets(TArray<uint64_t>*) override {}
    uint32_t GetDyeColor(uint32_t equipSlot, uint32_t colorSlot) override {
        return StagedCreation()->GetColorOverride(equipSlot, colorSlot);
    }
    void SetDyeColor(uint32_t, uint32_t, uint32_t) override {}
    void SetDyePreview(bool) override {}
    void EnableDyePreviewToggle(bool) override {}
    void ResetPreviewOption(uint32_t) override {}
    void SetDyeMode(bool) override {}
    void SetAppearanceValue(uint32_t index, uint8_t value) override {
        CharCreate::CCharCreateContext* creation = StagedCreation();
        if (index == CHAR_APPEARANCE_INDEX_SEX) {
            creation->SetSex(value);
        } else if (index == CHAR_APPEARANCE_INDEX_RACE) {
            creation->SetRace(value);
        } else {
            creation->SetAppearance(index, value);
        }
        char text[160];
        StrPrintf(text, sizeof text, "Vl2: character create step %u of %u: appearance byte %u set to %u",
                  SCN_CHAR_CREATE_STEP_APPEARANCE + 1, SCN_CHAR_CREATE_STEPS, index, unsigned{value});
        StageSay(text);
        if (host)
            host->OnChoiceChanged();
        if (editor && FrameIsValid(editor))
            RebuildIfChanged(CharAppearanceGet(editor));
    }
    // The editor is built again when the race or sex is no longer the one
    // it was built for.
    void RebuildIfChanged(CCharAppearance* appearance) {
        const CharCreate::CCharCreateContext* creation = StagedCreation();
        if (!appearance || (creation->GetRace() == builtRace && creation->GetSex() == builtSex))
            return;
        builtRace = creation->GetRace(), builtSex = creation->GetSex();
        appearance->Rebuild();
    }
    void SetCloseUp(bool) override {}
    void Refresh() override {}

    ICharCreateHost* host = nullptr;
    uint32_t editor = 0;
    uint32_t builtRace = CHAR_RACES, builtSex = CHAR_SEXES;  // what the editor was last built for
};
CStageAppearanceOwner s_appearanceOwner;

CCharAppearance* StageEditor(uint32_t panel) {
    const uint32_t editor = FrameGetChild(panel, STAGE_EDITOR);
    return editor ? CharAppearanceGet(editor) : nullptr;
}

// A step's panel: its offers in a row in the middle of the panel, or the
// name's edit line; the appearance step adds the appearance editor.
class CStagePanel final : public CCtlController {
public:
    void OnCreate(void* param) override {
        m_host = static_cast<ICharCreateHost*>(param);
        m_step = FrameGetChildCode(m_frameId);
        if (m_step == SCN_CHAR_CREATE_STEP_NAME) {
            m_count = 0;
            // The name entry checks the name as a character name as it is
            // typed and lists the rules it passes and fails.
            const uint32_t creator = FrameCreate(m_frameId, 0, 0, Ui::NameCreatorProc, &s_nameHost);
            const auto* joined = static_cast<Ui::CNameCreator*>(FrameGetInstance(creator));
            Ui::CNameCreatorEntry* entry = joined ? joined->GetEntry() : nullptr;
            const uint32_t edit = entry ? entry->GetEdit() : 0;
            FrameSetMouseInput(edit, STAGE_MOUSE_INPUT);
            if (entry)
                entry->SetText(StagedCreation()->GetName());
            if (joined && joined->GetRules())
                joined->GetRules()->Refresh();
            s_nameEdit = edit;
            return;
        }
        const char* names[PROFESSIONS];
        m_count = Offers(m_step, names, PROFESSIONS);
        for (unsigned i = 0; i < m_count; ++i) {
            TArray<char16_t> label;
            StageLiteralText(&label, names[i]);
            const uint32_t button = FrameCreate(m_frameId, 0, i, CtlTextBtnProc, label.Data());
            CtlTextBtnSetFont(button, 1);
            FrameSetMouseInput(button, STAGE_MOUSE_INPUT);
        }
        if (m_step == SCN_CHAR_CREATE_STEP_APPEARANCE) {
            s_appearanceOwner.host = m_host;
            CCharAppearance* editor =
                CtlInstanceCreateChild<CCharAppearance>(m_frameId, 0x110, STAGE_EDITOR, &s_appearanceOwner);
            if (editor) {
                s_appearanceOwner.editor = editor->m_frameId;
                s_appearanceOwner.builtRace = StagedCreation()->GetRace();
                s_appearanceOwner.builtSex = StagedCreation()->GetSex();
                FrameSetDepth(editor->m_frameId, 1);
                editor->Init(CHAR_APPEARANCE_MODE_CREATE);
            }
        }
        Paint();
    }
    void OnDestroy() override {
        if (m_step == SCN_CHAR_CREATE_STEP_APPEARANCE && FrameGetChild(m_frameId, STAGE_EDITOR) == s_appearanceOwner.editor)
            s_appearanceOwner.editor = 0, s_appearanceOwner.host = nullptr;
        if (m_step == SCN_CHAR_CREATE_STEP_NAME && s_nameEdit && FrameIsValid(s_nameEdit) &&
            FrameIsAncestor(m_frameId, s_nameEdit)) {
            MainCreateStagesChoices();
            s_nameEdit = 0;
        }
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight}; }
    // The offers stand along the bottom of the panel, under the doll and
    // clear of the scene's rotation handle above them.
    void OnArrange(FrameArrangeRecord* record) override {
        if (m_step == SCN_CHAR_CREATE_STEP_NAME) {
            // The entry above its checklist, from the bottom of the panel up.
            const uint32_t creator = FrameGetChild(m_frameId, 0);
            const Coord2f size = FrameMeasureOrZero(creator, Coord2f{EDIT_WIDTH, record->height});
            FrameSetPosSize(creator, Coord2f{(record->width - EDIT_WIDTH) / 2, STAGE_BUTTON_GAP},
                            Coord2f{EDIT_WIDTH, std::max(size.y, STAGE_BUTTON_HEIGHT)});
            return;
        }
        if (const uint32_t editor = FrameGetChild(m_frameId, STAGE_EDITOR)) {
            // The editor stands at the left, from the top down.
            const Coord2f size = FrameGetNativeSizeOrZero(editor);
            FrameSetPosSize(editor, Coord2f{0, record->height > size.y ? record->height - size.y : 0}, size);
        }
        // As many in a row as fit; the first row on top.
        const unsigned perRow = record->width > STAGE_BUTTON_WIDTH
                                    ? static_cast<unsigned>((record->width + STAGE_BUTTON_GAP) / (STAGE_BUTTON_WIDTH + STAGE_BUTTON_GAP))
                                    : 1;
        const unsigned rows = m_count ? (m_count + perRow - 1) / perRow : 0;
        for (unsigned i = 0; i < m_count; ++i) {
            const unsigned row = i / perRow, column = i % perRow;
            const unsigned inRow = m_count - row * perRow < perRow ? m_count - row * perRow : perRow;
            const float rowWidth = inRow * STAGE_BUTTON_WIDTH + (inRow - 1) * STAGE_BUTTON_GAP;
            const float x = (record->width - rowWidth) / 2 + column * (STAGE_BUTTON_WIDTH + STAGE_BUTTON_GAP);
            const float y = STAGE_BUTTON_GAP + (rows - 1 - row) * (STAGE_BUTTON_HEIGHT + STAGE_BUTTON_GAP);
            FrameSetPosSize(FrameGetChild(m_frameId, i), Coord2f{x, y}, Coord2f{STAGE_BUTTON_WIDTH, STAGE_BUTTON_HEIGHT});
        }
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_SHOW && m_step == SCN_CHAR_CREATE_STEP_APPEARANCE && in) {
            // The editor stands at the left, where the scene's doll-turning
            // handle lies: the panel goes over the handle and lets the
            // pointer through to it wherever the editor has no control.
            FrameSetMouseInput(m_frameId, 0);
            FrameSetDepth(m_frameId, 3);
            // The race and sex may have changed since the editor was built.
            s_appearanceOwner.RebuildIfChanged(StageEditor(m_frameId));
            return;
        }
        if (msgId == FRAME_MSG_SHOW && m_step == SCN_CHAR_CREATE_STEP_NAME && in) {
            // The name step takes the keyboard as it shows.
            if (s_nameEdit && FrameIsValid(s_nameEdit))
                FrameSetFocus(s_nameEdit);
            return;
        }
        if (msgId != FRAME_MSG_NOTIFY)
            return;
        auto* record = static_cast<FrameNotifyRecord*>(in);
        if (record->notifyId != CTL_TEXT_BTN_NOTIFY_CLICKED || record->childCode >= m_count)
            return;
        record->handled = 1;
        Choose(m_step, record->childCode);
        Paint();
        if (CCharAppearance* editor = StageEditor(m_frameId))
            if (CCharAppearanceSettings* settings = editor->Settings())
                settings->RefreshOptions();
        const char* names[PROFESSIONS];
        Offers(m_step, names, PROFESSIONS);
        char text[160];
        StrPrintf(text, sizeof text, "Vl2: character create step %u of %u: %s chosen", m_step + 1,
                  SCN_CHAR_CREATE_STEPS, names[record->childCode]);
        StageSay(text);
        // The scene rebuilds the doll from the choice.
        if (m_host)
            m_host->OnChoiceChanged();
    }

private:
    void Paint() {
        const int32_t chosen = Chosen(m_step);
        for (unsigned i = 0; i < m_count; ++i)
            CtlTextBtnSetColor(FrameGetChild(m_frameId, i),
                               static_cast<int32_t>(i) == chosen ? CHOSEN_COLOR : CHOICE_COLOR);
    }

    ICharCreateHost* m_host = nullptr;
    uint32_t m_step = 0;
    unsigned m_count = 0;
};

void StagePanelProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CStagePanel>::Proc(hdr, in, out); }

}  // namespace

const MainCreateChoices& MainCreateStagesChoices() {
    CharCreate::CCharCreateContext* creation = StagedCreation();
    // The name is what the name step's edit line holds now.
    if (s_nameEdit && FrameIsValid(s_nameEdit)) {
        char16_t name[SCN_CHAR_NAME_CHARS] = {};
        CtlEditGetText(s_nameEdit, SCN_CHAR_NAME_CHARS, name);
        StrCopy(s_choices.name, name, SCN_CHAR_NAME_CHARS);
        // A name the creation takes is kept there (the edit line goes with
        // its step).
        if (name[0])
            creation->SetName(name);
    } else {
        StrCopy(s_choices.name, creation->GetName(), SCN_CHAR_NAME_CHARS);
    }
    s_choices.race = creation->GetRace();
    s_choices.sex = creation->GetSex();
    s_choices.profession = creation->GetProfession();
    std::memset(s_choices.appearance, 0, sizeof s_choices.appearance);
    creation->CopyAppearance(s_choices.appearance);
    const TArray<uint8_t>& answers = creation->GetAnswers();
    s_choices.answerCount = answers.Count() < MAIN_CREATE_ANSWERS ? answers.Count() : MAIN_CREATE_ANSWERS;
    std::memcpy(s_choices.answers, answers.Data(), s_choices.answerCount);
    return s_choices;
}

uint8_t MainCreateStagesAnswerId(uint32_t question, uint32_t option) {
    return question < MAIN_CREATE_QUESTIONS && option < QUESTION_OPTIONS ? OPTIONS[question][option].answerId : 0;
}

bool MainCreateStagesSend() {
    const MainCreateChoices& choices = MainCreateStagesChoices();
    CharCreate::CCharCreateContext* creation = StagedCreation();
    if (!choices.name[0]) {
        StageSay("Vl2: the new character has no name: it is not sent");
        return false;
    }
    if (!creation->SetName(choices.name)) {
        StageSay("Vl2: the new character's name is longer than 19 characters: it is not sent");
        return false;
    }
    return creation->CreateCharacter();
}

void MainCreateStagesBegin() { StagedCreation(); }

void MainCreateStagesEnd() { CharCreateContext()->Release(); }

void MainCreateStagesStart(void (*line)(const char* text)) {
    s_choices = {};
    s_stageLine = line;
    s_nameEdit = 0;
    CharCreate::CharCreateSetContent(&s_content);
    for (uint32_t step = 0; step < SCN_CHAR_CREATE_STEPS; ++step)
        ScnCharCreateSetPanel(step, StagePanelProc);
}

void MainCreateStagesStop() {
    for (uint32_t step = 0; step < SCN_CHAR_CREATE_STEPS; ++step)
        ScnCharCreateSetPanel(step, nullptr);
    CharCreateContext()->Release();
    CharCreate::CharCreateSetContent(nullptr);
    s_nameEdit = 0;
    s_stageLine = nullptr;
}
