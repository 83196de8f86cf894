// What the character-create steps share, the hit area over a backdrop
// figure, the scene's arrow button and the stage title banner.

#include <cmath>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Vara/Ui/UiConst.h"
#include "Services/Token/Token.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreate.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreateStages.h"

namespace {

// Gives the creation steps their shared lookups, geometry, smoothing and biography queries, and
// three small controls. Calls that touch the character go through Creation(), which begins a
// creation if none exists. The biography definition and the choice sink are pointers set from
// outside: the queries find nothing until a definition is set, and the question and answer
// pointers they return point into it, so it must outlive their use. The hit area and arrow button
// hold no choices themselves; they report input to the notify interface received at creation,
// identified by child code.
constexpr float PROFESSION_HUES[CHAR_PROFESSIONS] = {-2.85599f, -2.85599f, 0.66f,     0.9f,     1.12f,    0.331525f,
                                                     -0.520968f, -0.994575f, 1.31031f, 0.0f,     -2.85599f};
constexpr float RACE_HUES[CHAR_RACES] = {-0.994575f, 0.5f, 0.85f, -2.92058f, 1.21559f};

// The first biography question's icon by profession (4 goes by race).
constexpr uint32_t ANSWER_ICON_BY_PROFESSION[CHAR_PROFESSIONS] = {0,      196481, 196486, 196487, 0,     196485,
                                                                  196480, 196482, 196484, 589666, 0};
constexpr uint32_t ANSWER_ICON_RANGER[CHAR_RACES] = {196488, 196490, 196489, 196491, 196492};
constexpr uint32_t ANSWER_ICON_SECOND = 196508;
// First of a run with three icons per race, for positions 2 to 4.
constexpr uint32_t ANSWER_ICON_BY_RACE = 196493;
constexpr uint32_t PROFESSION_RANGER = 4;

// While this is null, reported choices are dropped.
CharCreateChoiceSink s_sink = nullptr;
const CharCreateMadLibDef* s_madLib = nullptr;

// Callers can use the result at once, without checking whether a creation has begun. The first
// call may therefore start one.
CharCreate::CCharCreateContext* Creation() {
    CharCreate::CCharCreateContext* creation = CharCreate::CharCreateContext();
    if (!creation->HasCreation())
        creation->Begin();
    return creation;
}

}  // namespace

float CharCreateGetProfessionHue(uint32_t profession) {
    // An unknown profession takes entry 0, whereas an unknown race below gets a hue of 0.0 and not
    // the first race's.
    return PROFESSION_HUES[profession < CHAR_PROFESSIONS ? profession : 0];
}

float CharCreateGetRaceHue(uint32_t race) { return race < CHAR_RACES ? RACE_HUES[race] : 0.0f; }

// Returns 0 where there is no icon. For race 2 at position 3 the id is 196493 + 2 * 3 + 1 =
// 196500; race 4 at position 4 gives 196507, just below ANSWER_ICON_SECOND.
uint32_t CharCreateGetAnswerIconFile(uint32_t position, uint32_t profession, uint32_t race) {
    switch (position) {
    case 0:
        if (profession == PROFESSION_RANGER)
            return race < CHAR_RACES ? ANSWER_ICON_RANGER[race] : 0;
        return profession < CHAR_PROFESSIONS ? ANSWER_ICON_BY_PROFESSION[profession] : 0;
    case 1: return ANSWER_ICON_SECOND;
    case 2:
    case 3:
    case 4: return race < CHAR_RACES ? ANSWER_ICON_BY_RACE + race * 3 + (position - 2) : 0;
    default: return 0;
    }
}

// Joins the race name, F or M, and a state letter, with S winning over H when both flags are set.
// A bad race or sex yields an empty string, and a size of 0 writes nothing.
void CharCreateSceneTokenText(char* out, unsigned size, uint32_t race, uint32_t sex, bool selected, bool hover) {
    if (!size)
        return;
    out[0] = 0;
    if (race >= CHAR_RACES || sex >= CHAR_SEXES)
        return;
    std::snprintf(out, size, "%s%s%s", CHAR_CREATE_RACE_NAMES[race], sex == 1 ? "F" : "M", selected ? "S" : hover ? "H" : "");
}

bool CharCreateMakeSceneToken(uint64_t* out, uint32_t race, uint32_t sex, bool selected, bool hover) {
    *out = 0;
    ASSERTMSG(race < CHAR_RACES, "race < CHAR_RACES");
    ASSERTMSG(sex < CHAR_SEXES, "sex < CHAR_SEXES");
    // Repeats the assertions as a plain test, so that a bad index still gives false and a token of
    // 0 if execution goes on past them.
    if (race >= CHAR_RACES || sex >= CHAR_SEXES)
        return false;
    char text[33];
    CharCreateSceneTokenText(text, sizeof text, race, sex, selected, hover);
    *out = Token64(text).Bits();
    return true;
}

// Moves the rectangle so that its centre lies at its old lower corner plus the scaled anchor,
// keeping its size. With scale (800, 600), anchor (0.5, 0.5) and rect (0, 0, 100, 50) the centre
// is (400, 300) and the result (350, 275, 450, 325).
Rect2f CharCreateProjectAnchor(const Coord2f& scale, const Rect2f& rect, ICharCreateHost* host, uint32_t step,
                               uint64_t code) {
    Coord2f anchor{0, 0};
    if (!host || !host->BackdropAnchor(step, code, &anchor))
        return rect;
    const float px = anchor.x * scale.x, py = anchor.y * scale.y;
    // An anchor at exactly zero counts as no anchor and leaves the rectangle where it is.
    if (px == 0 && py == 0)
        return rect;
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    const float cx = rect.x0 + px, cy = rect.y0 + py;
    return Rect2f{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

// The first underscore decides. "a_b" gives B, while "__x" gives 0, because the character after
// the first underscore is no letter or digit and the search does not go on.
uint32_t CharCreateMnemonic(const char16_t* decoded) {
    if (!decoded)
        return 0;
    for (const char16_t* c = decoded; *c; ++c) {
        if (*c != u'_')
            continue;
        // Reading one past the underscore stays inside the string: at worst it is the terminator,
        // which ends as 0.
        char16_t key = c[1];
        if (key >= u'a' && key <= u'z')
            key = static_cast<char16_t>(key - u'a' + u'A');
        const bool digit = key >= u'0' && key <= u'9';
        const bool latin = key >= u'A' && key <= u'Z';
        // The letters of the extended ranges beyond ASCII (Latin-1 up).
        const bool extended = key >= 0xC0 && key != 0xD7 && key != 0xF7;
        // 0xD7 and 0xF7 are the multiplication and division signs among the Latin-1 letters.
        // Extended letters are returned in the case they came in; the upper-casing above covers a
        // to z.
        return digit || latin || extended ? key : 0;
    }
    return 0;
}

// Moves the value towards the target like a critically damped spring, carrying the velocity
// between calls. From 0 at rest to target 1 with smoothTime 2 and dt 1: w and x are 1, k is 0.375,
// and the call leaves value 0.25 and velocity 0.375.
void CharCreateSmoothDamp(float* value, float target, float* velocity, float smoothTime, float dt) {
    // Jumps straight to the target, which also keeps the division below away from zero.
    if (smoothTime <= 0) {
        *value = target, *velocity = 0;
        return;
    }
    const float w = 2.0f / smoothTime;
    const float x = w * dt;
    // Approximates exp(-x) by a short series. For x of 0 or more it stays between 0 and 1, so a
    // long frame damps harder and does not blow up.
    const float k = 1.0f / (1.0f + x + x * x / 2 + x * x * x / 6);
    const float d = *value - target;
    // Needs the old velocity and the old distance, so it is taken before either output is written.
    const float t = (*velocity + w * d) * dt;
    *velocity = (*velocity - w * t) * k;
    *value = target + (d + t) * k;
}

bool CharCreateAllowed(uint32_t mask, uint32_t race, uint32_t profession) {
    return CharCreate::CharCreateMaskApplies(mask, race, profession);
}

void CharCreateSetChoiceSink(CharCreateChoiceSink sink) { s_sink = sink; }

void CharCreateTellChoice(uint32_t step, const char* choice) {
    if (s_sink)
        s_sink(step, choice);
}

CharCreate::CCharCreateContext* CharCreateCreation() { return Creation(); }

// ---- the biography definition ----

void CharCreateSetMadLibDef(const CharCreateMadLibDef* def) { s_madLib = def; }
const CharCreateMadLibDef* CharCreateGetMadLibDef() { return s_madLib; }

// The first match in table order wins, so the order of the definition matters when two questions
// admit the same character. Entries without a question are skipped.
const CharCreateMadLibQuestion* CharCreateFindQuestion(uint32_t position, uint32_t race, uint32_t profession) {
    if (!s_madLib)
        return nullptr;
    for (uint32_t q = 0; q < s_madLib->count; ++q) {
        const CharCreateMadLibQuestion& question = s_madLib->questions[q];
        if (question.position == position && question.question &&
            CharCreateAllowed(question.question->mask, race, profession))
            return &question;
    }
    return nullptr;
}

// Writes pointers into the question's own table, in its order, and returns how many were written.
// That can be fewer than are allowed, since the loop stops at most; out needs room for that many.
uint32_t CharCreateAllowedAnswers(const CharCreateMadLibQuestion* question, uint32_t race, uint32_t profession,
                                  const CharCreateMadLibAnswer** out, uint32_t most) {
    uint32_t count = 0;
    if (!question)
        return 0;
    for (uint32_t a = 0; a < question->answerCount && count < most; ++a) {
        const CharCreateMadLibAnswer& answer = question->answers[a];
        if (answer.option && CharCreateAllowed(answer.option->mask, race, profession))
            out[count++] = &answer;
    }
    return count;
}

namespace {
const CharCreateMadLibAnswer* AnswerOfOption(const CharCreateMadLibQuestion* question, const CharCreate::CcOption* option) {
    // Without this test a null option would match an answer that has no option.
    if (!option)
        return nullptr;
    // Compares addresses, so the table must refer to the very option objects that the creation
    // hands back.
    for (uint32_t a = 0; a < question->answerCount; ++a)
        if (question->answers[a].option == option)
            return &question->answers[a];
    return nullptr;
}
}  // namespace

const CharCreateMadLibAnswer* CharCreateGetAnswer(const CharCreateMadLibQuestion* question) {
    if (!question || !question->question)
        return nullptr;
    return AnswerOfOption(question, Creation()->GetAnswer(question->question));
}

// Has the creation randomize the answer and maps the resulting option back to its table entry;
// null if the option is not in this question's table.
const CharCreateMadLibAnswer* CharCreatePickRandomAnswer(const CharCreateMadLibQuestion* question) {
    if (!question || !question->question)
        return nullptr;
    return AnswerOfOption(question, Creation()->RandomizeAnswer(question->question));
}

void CharCreateSetAnswer(const CharCreateMadLibQuestion* question, const CharCreateMadLibAnswer* answer) {
    // Incomplete questions or answers are ignored silently, leaving the creation as it was.
    if (question && question->question && answer && answer->option)
        Creation()->SetAnswer(question->question, answer->option);
}

// ---- texts ----

void CharCreateSetText(uint32_t textFrame, uint32_t textId, const char16_t* literal) {
    TArray<char16_t> text;
    // A nonzero text id wins over the literal.
    if (textId) {
        TextSetBufferStr(&text, textId);
    } else {
        // The label takes coded text, so a plain string is wrapped as a parameter of a literal
        // line. A null literal becomes an empty one.
        TextSetBufferStrWithParams(&text, UI_TEXT_LITERAL_LINE,
                                   {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{literal ? literal : u""})});
    }
    CtlTextSetCodedText(textFrame, text.Data());
}

uint32_t CharCreateText(uint32_t parent, uint32_t childCode, int32_t font, uint32_t color) {
    const uint32_t text = FrameCreate(parent, 0, childCode, CtlTextProc, nullptr);
    CtlTextSetFont(text, font);
    CtlTextSetColor(text, color);
    // Labels take no mouse input, leaving the pointer to the control they sit on.
    FrameSetMouseInput(text, 0);
    return text;
}

// ---- the hit area ----

namespace {

// An invisible control that turns mouse messages into calls on the notify interface, adding its
// child code so that one receiver can serve several areas. Without a receiver it does nothing, the
// click sound included.
class CHitArea final : public CCtlController {
public:
    void OnCreate(void* param) override { m_notify = static_cast<ICharCreateHitAreaNotify*>(param); }
    // It asks for no space; its size comes from whoever places it.
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{0, 0}; }
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (!m_notify)
            return;
        const uint32_t code = FrameGetChildCode(m_frameId);
        if (msgId == FRAME_MSG_MOUSE_DOWN) {
            const auto* mouse = static_cast<const FrameMouseRecord*>(in);
            m_notify->OnHitAreaClicked(code, mouse && mouse->doubleClick);
            CtlUiPlaySound(SCN_CHAR_CREATE_SOUND_STEP);
        } else if (msgId == FRAME_MSG_MOUSE_OVER) {
            // A non-null in means the pointer came in, null that it left.
            m_notify->OnHitAreaHover(code, in != nullptr);
        } else if (msgId == FRAME_MSG_MOUSE_MOVE) {
            m_notify->OnHitAreaMove(code, static_cast<const FrameMouseRecord*>(in));
        }
    }

private:
    ICharCreateHitAreaNotify* m_notify = nullptr;
};

// ---- the arrow button and the stage title ----

constexpr uint32_t LABEL_HOVER = 0xFFFFFFFF, LABEL_NORMAL = 0xF0F0F0F0, LABEL_DISABLED = 0xA0A0A0A0;

class CArrowButton final : public CCtlController {
public:
    void OnCreate(void* param) override {
        m_notify = static_cast<ICharCreateBtnNotify*>(param);
        const uint32_t label = CharCreateText(m_frameId, 0, 4, LABEL_NORMAL);
        CtlTextSetDrawFlags(label, 66);
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        // Leaves room beside the label for the art and a gap one font height wide. A label of 100
        // by 20, a font height of 16 and art of 32 by 32 make 148 by 32.
        const Coord2f label = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{record->maxWidth, record->maxHeight});
        const float line = FrameGetFontHeight(-1);
        *record->nativeSize = Coord2f{label.x + line + m_art.x, std::max(m_art.y, label.y)};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t label = FrameGetChild(m_frameId, 0);
        const Coord2f size = FrameGetNativeSizeOrZero(label);
        const float inset = FrameGetFontHeight(-1) + m_art.x;
        // Mirrored, the label stands at the right and the free room at the left. If the example
        // above is squeezed to a width of 120, the inset is 48, w becomes 72 and x is held at 48,
        // so the label is cut short and stays clear of the art.
        const float x = m_mirrored ? std::max(0.0f, record->width - size.x) : 0;
        const float w = std::max(0.0f, std::min(size.x, record->width - inset));
        FrameSetPosSize(label, Coord2f{m_mirrored ? std::max(inset, x) : x, (record->height - size.y) / 2},
                        Coord2f{w, size.y});
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        switch (msgId) {
        case FRAME_MSG_MOUSE_DOWN:
        case FRAME_MSG_KEYCODE_DOWN:
            // A press that reaches a disabled button is redrawn but not reported.
            if (m_notify && FrameIsEnabled(m_frameId))
                m_notify->OnButtonClicked(FrameGetChildCode(m_frameId));
            FrameInvalidate(m_frameId);
            break;
        case FRAME_MSG_ENABLE:
            FrameSetOpacity(m_frameId, FrameIsEnabled(m_frameId) ? 1.0f : 0.5f);
            Colour();
            break;
        case FRAME_MSG_MOUSE_OVER:
            m_over = in != nullptr;
            Colour();
            break;
        default: break;
        }
    }
    void SetArtSize(float w, float h) {
        m_art = Coord2f{w, h};
        FrameInvalidate(m_frameId);
    }
    void SetMirrored(bool mirrored) {
        if (mirrored != m_mirrored) {
            m_mirrored = mirrored;
            FrameInvalidate(m_frameId);
        }
    }
    void SetTextId(uint32_t textId) {
        TArray<char16_t> text;
        TextSetBufferStr(&text, textId);
        CtlTextSetCodedText(FrameGetChild(m_frameId, 0), text.Data());
        // The label's width is part of OnMeasure, so new text needs a new measure.
        FrameInvalidateMeasure(m_frameId);
    }

    // A press by the program (as the game's buttons take one).
    void OnMsgEx(const FrameMsgHeader* hdr, void*, void*) override {
        // Keeps the same rule as a mouse press: a disabled button does not report.
        if (hdr->msgId == FRAME_MSG_EX && m_notify && FrameIsEnabled(m_frameId))
            m_notify->OnButtonClicked(FrameGetChildCode(m_frameId));
    }

private:
    void Colour() {
        const bool enabled = FrameIsEnabled(m_frameId);
        // Disabled comes before hover, so a disabled button stays dim under the pointer.
        CtlTextSetColor(FrameGetChild(m_frameId, 0), !enabled ? LABEL_DISABLED : m_over ? LABEL_HOVER : LABEL_NORMAL);
        FrameInvalidate(m_frameId);
    }

    ICharCreateBtnNotify* m_notify = nullptr;
    Coord2f m_art{0, 0};
    bool m_mirrored = false, m_over = false;
};

// The stage title: its label centred, raised by 15, at the banner's size.
constexpr float TITLE_WIDTH = 512, TITLE_HEIGHT = 64, TITLE_RAISE = 15;

class CStageTitle final : public CCtlController {
public:
    void OnCreate(void*) override { CharCreateText(m_frameId, 0, 5, LABEL_NORMAL); }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{TITLE_WIDTH, TITLE_HEIGHT}; }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t label = FrameGetChild(m_frameId, 0);
        const Coord2f size = FrameMeasureOrZero(label, Coord2f{record->width, record->height + TITLE_RAISE});
        // Adding 15 before halving lifts the label by 7.5: in a height of 64, a label 20 high
        // stands at 29.5 and not at 22.
        FrameSetPosSize(label, Coord2f{(record->width - size.x) / 2, (record->height + TITLE_RAISE - size.y) / 2}, size);
    }
};

}  // namespace

void CharCreateStageTitleProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CStageTitle>::Proc(hdr, in, out);
}

void CharCreateStageTitleSetTextId(uint32_t title, uint32_t textId) {
    if (!title || !FrameHasClass(title, CharCreateStageTitleProc))
        return;
    CharCreateSetText(FrameGetChild(title, 0), textId, nullptr);
    // The banner's size is fixed, so new text moves the label but needs no new measure.
    FrameInvalidateArrange(title);
}

void CharCreateHitAreaProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CHitArea>::Proc(hdr, in, out); }
void CharCreateBtnProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CArrowButton>::Proc(hdr, in, out); }

void CharCreateBtnSetup(uint32_t button, float artWidth, float artHeight, uint32_t textId, bool mirrored) {
    if (!button || !FrameHasClass(button, CharCreateBtnProc))
        return;
    auto* controller = static_cast<CArrowButton*>(FrameGetInstance(button));
    controller->SetArtSize(artWidth, artHeight);
    controller->SetMirrored(mirrored);
    // Invalidates the measure, which depends on the art size set above as well as on the text.
    controller->SetTextId(textId);
}

// ---- registering the steps ----

void CharCreateRegisterStages(bool on) {
    // Indexed by step number, so the order must match the scene's. The five biography steps share
    // one procedure and tell themselves apart by their child code.
    const FrameProc procs[SCN_CHAR_CREATE_STEPS] = {
        CharCreateRaceProc,   CharCreateSexProc,    CharCreateProfessionProc, CharCreateAppearanceProc,
        CharCreateMadLibProc, CharCreateMadLibProc, CharCreateMadLibProc,     CharCreateMadLibProc,
        CharCreateMadLibProc, CharCreateNameProc};
    // Turning the steps off hands the scene null for each one.
    for (uint32_t step = 0; step < SCN_CHAR_CREATE_STEPS; ++step)
        ScnCharCreateSetPanel(step, on ? procs[step] : nullptr);
}
