#pragma once
// The panels of the character-create scene's ten steps (race, sex,
// profession, appearance, five biography questions, the name) and what
// they share: the colour of each profession and race, the icon of a
// biography answer, the name codes the backdrop shows its figures by, and
// the invisible hit areas laid over those figures.
//
// Every step panel is made by the scene with its ICharCreateHost as the
// create parameter (ScnCharCreate.h) and keeps its choices in the
// character-creation context (Vara/World/CharCreate/CcContext.h); no panel
// holds a copy of a choice. A double click on a choice chooses it and
// moves on. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Scenes/ScnCharCreate.h"
#include "Vara/World/CharCreate/CcContext.h"

// ---- shared tables and helpers ----

constexpr uint32_t CHAR_CREATE_QUESTIONS = 5;
// What a step tells the scene to rebuild: the race, the sex, the
// profession or biography (other values: an appearance byte).
constexpr uint32_t CHAR_CREATE_REFRESH_RACE = 27, CHAR_CREATE_REFRESH_SEX = 29, CHAR_CREATE_REFRESH_PROFESSION = 45;

// Hue rotations, radians: by profession id (11 or more: that of 0), by race
// (5 or more: 0).
float CharCreateGetProfessionHue(uint32_t profession);
float CharCreateGetRaceHue(uint32_t race);
// The file id of the icon atlas of a biography answer by the question's
// position, the profession and the race; 0 where there is none.
uint32_t CharCreateGetAnswerIconFile(uint32_t position, uint32_t profession, uint32_t race);
// The name code a backdrop figure is shown by: the race's name, F or M,
// then S (selected) or else H (hovered). False (code 0) for a race or sex
// out of range.
bool CharCreateMakeSceneToken(uint64_t* out, uint32_t race, uint32_t sex, bool selected, bool hover);
// The text of that code ("ThornelFS"), for the tests and the trace.
void CharCreateSceneTokenText(char* out, unsigned size, uint32_t race, uint32_t sex, bool selected, bool hover);
// Follows a backdrop point on screen: the rectangle keeps its size and is
// centred on its first corner plus the anchor the backdrop gives for the
// code, times the scale; unchanged when the backdrop gives none (or 0, 0).
Rect2f CharCreateProjectAnchor(const Coord2f& scale, const Rect2f& rect, ICharCreateHost* host, uint32_t step,
                               uint64_t code);
// The key a label's mnemonic gives: the character after its first
// underscore, upper-cased, when it is a letter or a digit; 0 for none.
uint32_t CharCreateMnemonic(const char16_t* decoded);
// One step of the critically damped follow every fade and glow here uses.
void CharCreateSmoothDamp(float* value, float target, float* velocity, float smoothTime, float dt);
// The restriction mask of a biography question or answer admits the race
// and profession.
bool CharCreateAllowed(uint32_t mask, uint32_t race, uint32_t profession);

// What a step's choice was, for the trace (the build's lines): the step
// and the choice's name.
using CharCreateChoiceSink = void (*)(uint32_t step, const char* choice);
void CharCreateSetChoiceSink(CharCreateChoiceSink sink);

// ---- the biography definition ----

// An answer: its option in the creation's questionnaire (restriction mask
// and answer code), its name (tooltip and summary parameter), title and
// description (details panel) and summary sentence. A text id of 0 stands
// for the literal beside it.
struct CharCreateMadLibAnswer {
    const CharCreate::CcOption* option;
    uint32_t nameText, titleText, descriptionText, summaryText;
    const char16_t* name;
    const char16_t* description;
};
struct CharCreateMadLibQuestion {
    const CharCreate::CcQuestion* question;  // restriction mask, question bit
    const CharCreateMadLibAnswer* answers;
    uint32_t answerCount;
    uint32_t position;  // the step it belongs to, 0 to 4
    uint32_t text;
    const char16_t* literal;
};
struct CharCreateMadLibDef {
    const CharCreateMadLibQuestion* questions;
    uint32_t count;
};
// The biography the question steps ask (null: none; the steps then show no
// answers).
void CharCreateSetMadLibDef(const CharCreateMadLibDef* def);
const CharCreateMadLibDef* CharCreateGetMadLibDef();
// The question a position asks of a race and profession (the first that
// admits them) and its allowed answers, in record order; null for none.
const CharCreateMadLibQuestion* CharCreateFindQuestion(uint32_t position, uint32_t race, uint32_t profession);
uint32_t CharCreateAllowedAnswers(const CharCreateMadLibQuestion* question, uint32_t race, uint32_t profession,
                                  const CharCreateMadLibAnswer** out, uint32_t most);
// The answer the creation holds for a question (none: null); a random
// allowed one drawn and recorded when asked to.
const CharCreateMadLibAnswer* CharCreateGetAnswer(const CharCreateMadLibQuestion* question);
const CharCreateMadLibAnswer* CharCreatePickRandomAnswer(const CharCreateMadLibQuestion* question);

// ---- the step panels (create parameter: the scene's ICharCreateHost) ----

void CharCreateRaceProc(const FrameMsgHeader* hdr, void* in, void* out);
void CharCreateSexProc(const FrameMsgHeader* hdr, void* in, void* out);
void CharCreateProfessionProc(const FrameMsgHeader* hdr, void* in, void* out);
void CharCreateAppearanceProc(const FrameMsgHeader* hdr, void* in, void* out);
void CharCreateMadLibProc(const FrameMsgHeader* hdr, void* in, void* out);
void CharCreateNameProc(const FrameMsgHeader* hdr, void* in, void* out);
// The hit area over a backdrop figure (create parameter: its
// ICharCreateHitAreaNotify).
void CharCreateHitAreaProc(const FrameMsgHeader* hdr, void* in, void* out);
// The scene's arrow button (create parameter: its ICharCreateBtnNotify)
// and the stage title banner.
void CharCreateBtnProc(const FrameMsgHeader* hdr, void* in, void* out);
void CharCreateStageTitleProc(const FrameMsgHeader* hdr, void* in, void* out);
// The button's art size, label and side; the title's text.
void CharCreateBtnSetup(uint32_t button, float artWidth, float artHeight, uint32_t textId, bool mirrored);
void CharCreateStageTitleSetTextId(uint32_t title, uint32_t textId);
// The key a button's decoded label gives (0: none).

// Registers the ten panels with the scene (or, with false, takes them
// back).
void CharCreateRegisterStages(bool on);

class ICharCreateHitAreaNotify {
public:
    virtual void OnHitAreaHover(uint32_t childCode, bool entered) = 0;
    virtual void OnHitAreaMove(uint32_t childCode, const FrameMouseRecord* mouse) = 0;
    virtual void OnHitAreaClicked(uint32_t childCode, bool doubleClick) = 0;

protected:
    ~ICharCreateHitAreaNotify() = default;
};

class ICharCreateBtnNotify {
public:
    virtual void OnButtonClicked(uint32_t childCode) = 0;

protected:
    ~ICharCreateBtnNotify() = default;
};

// ---- children and fixed layout the scene and the tests read ----

enum : uint32_t {
    CHAR_CREATE_RACE_CHILD_INFO = 6,
    CHAR_CREATE_SEX_CHILD_LABEL = 3,
    CHAR_CREATE_PROFESSION_CHILD_GRID = 0,
    CHAR_CREATE_PROFESSION_CHILD_INFO = 1,
    CHAR_CREATE_MADLIB_CHILD_QUESTION = 0,
    CHAR_CREATE_MADLIB_CHILD_DETAILS = 1,
    CHAR_CREATE_NAME_CHILD_ENTRY = 0,
    CHAR_CREATE_NAME_CHILD_RULES = 1,
    CHAR_CREATE_NAME_CHILD_SUMMARY = 3,
    CHAR_CREATE_APPEARANCE_CHILD_EDITOR = 0,
    CHAR_CREATE_APPEARANCE_CHILD_OUTFIT = 1,
    CHAR_CREATE_APPEARANCE_CHILD_LIGHTING = 2,
    CHAR_CREATE_APPEARANCE_CHILD_CLOSE_UP = 3,
};
// The hit areas' base rectangles (x0, y0, x1, y1 in units of a 1024-wide
// stage, y from the top): a race's figure, a race's male and female.
Rect2f CharCreateRaceBaseRect(uint32_t race);
// The code the race step shows a race's figure selected by (0 for none).
uint64_t CharCreateRaceCode(uint32_t race);
Rect2f CharCreateSexBaseRect(uint32_t race, uint32_t sex);
// The profession grid: its cell for a button's native size, and the
// order the buttons fill its columns in.
Coord2f CharCreateProfessionCell(const Coord2f& buttonSize);
extern const uint32_t CHAR_CREATE_PROFESSION_ORDER[9];
// Where the answer buttons of a question stand: the top-left corner of the
// button at index i of count allowed ones among a record's recordCount, in
// rows of four (x from the left, rows counted down from the first).
Coord2f CharCreateAnswerCell(uint32_t index, uint32_t count, uint32_t recordCount, const Coord2f& buttonSize);

// What the tests read of a live panel.
struct CharCreateAppearanceState {
    bool outfitPreview;
    uint32_t lighting;
    bool closeUp;
    uint32_t rebuilds;
};
bool CharCreateAppearanceGetState(uint32_t frameId, CharCreateAppearanceState* state);
// The appearance panel's operations the scene calls.
void CharCreateAppearanceSetProfessionKey(uint32_t frameId, uint32_t profession);
void CharCreateAppearanceSetModelKeys(uint32_t frameId, uint32_t a, uint32_t b);
bool CharCreateAppearanceGetCloseUp(uint32_t frameId);
// The question step's question index (0 to 4; -1 unset).
void CharCreateMadLibSetQuestionIndex(uint32_t frameId, uint32_t index);
// The name the name step's edit holds now (empty: none).
void CharCreateNameGetText(uint32_t frameId, char16_t* out, unsigned chars);
