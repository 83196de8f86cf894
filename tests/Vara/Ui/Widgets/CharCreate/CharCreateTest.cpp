// The character-create steps: the shared tables and codes, the race and
// sex steps' hit areas and what a click or hover tells the creation and
// the backdrop, the profession grid and its backdrop hand-over, the
// biography answers' rows and choices, the name step's Next and stored
// name, and the appearance step's toggles; each step against a recording
// scene host and the real creation context.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameInt.h"
#include "Services/Token/Token.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreate.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/Widgets/CharCreate/CharCreatePlainContent.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace CharCreateTests {

namespace {

// ---- the tables ----

TEST(CharCreateTables, HuesIconsCodesAndMnemonicsFollowTheirTables) {
    const struct {
        uint32_t index, bits;
    } hues[] = {{0, 0xC036C88A}, {1, 0xC036C88A}, {2, 0x3F28F5C3}, {4, 0x3F8F5C29}, {8, 0x3FA7B83D},
                {9, 0x00000000}, {10, 0xC036C88A}, {11, 0xC036C88A}, {500, 0xC036C88A}};
    for (const auto& h : hues)
        EXPECT_EQ(std::bit_cast<uint32_t>(CharCreateGetProfessionHue(h.index)), h.bits) << h.index;
    EXPECT_EQ(std::bit_cast<uint32_t>(CharCreateGetRaceHue(3)), 0xC03AEAC8u);
    EXPECT_EQ(CharCreateGetRaceHue(5), 0.0f);

    const struct {
        uint32_t position, profession, race, file;
    } icons[] = {{0, 1, 0, 196481}, {0, 9, 2, 589666}, {0, 4, 0, 196488}, {0, 4, 4, 196492}, {0, 0, 1, 0},
                 {0, 10, 1, 0},     {1, 3, 3, 196508}, {2, 1, 0, 196493}, {4, 1, 4, 196507}, {3, 2, 1, 196497}};
    for (const auto& i : icons)
        EXPECT_EQ(CharCreateGetAnswerIconFile(i.position, i.profession, i.race), i.file)
            << i.position << " " << i.profession << " " << i.race;

    const struct {
        uint32_t race, sex;
        bool selected, hover;
        const char* text;
    } codes[] = {{4, 1, true, false, "ThornelFS"}, {0, 0, false, false, "PellikM"}, {2, 1, false, true, "MarrenFH"},
                 {3, 0, true, true, "VesskMS"},    {1, 2, false, false, "GrovakM"}};
    for (const auto& c : codes) {
        char text[33];
        CharCreateSceneTokenText(text, sizeof text, c.race, c.sex, c.selected, c.hover);
        EXPECT_STREQ(text, c.text);
        uint64_t code = 0;
        EXPECT_TRUE(CharCreateMakeSceneToken(&code, c.race, c.sex, c.selected, c.hover));
        EXPECT_EQ(code, Token64(c.text).Bits()) << c.text;
    }

    const struct {
        const char16_t* label;
        uint32_t key;
    } keys[] = {{u"_Next", 'N'}, {u"x_1", '1'}, {u"a_", 0}, {u"Back", 0}, {u"_b_c", 'B'}, {u"x_!", 0}};
    for (const auto& k : keys)
        EXPECT_EQ(CharCreateMnemonic(k.label), k.key);
}

// The follow every fade uses: it closes on its target without passing it.
TEST(CharCreateTables, TheSmoothDampClosesOnItsTarget) {
    float value = 0, velocity = 0;
    for (int i = 0; i < 60; ++i) {
        CharCreateSmoothDamp(&value, 1, &velocity, 0.1f, 1.0f / 60);
        ASSERT_LE(value, 1.0f);
    }
    EXPECT_NEAR(value, 1.0f, 0.01f);
}

// ---- the steps ----

// What a step asks of the scene, in order.
class CRecordingHost final : public ICharCreateHost {
public:
    void* GetSequence(uint32_t) override { return nullptr; }
    void Advance(uint32_t childCode) override { Say("advance " + std::to_string(childCode)); }
    void Retreat(uint32_t) override {}
    void PressNext(uint32_t childCode) override { Say("next " + std::to_string(childCode)); }
    void EnableNext(uint32_t childCode, bool enable) override {
        Say("enable " + std::to_string(childCode) + (enable ? " on" : " off"));
    }
    void SetDaylight(bool day) override { Say(day ? "setday" : "setnight"); }
    void SetModelSwitchA(uint32_t value) override { Say("outfit " + std::to_string(value)); }
    void SetModelSwitchB(uint32_t value) override { Say("dye " + std::to_string(value)); }
    void RefreshModel(uint32_t code) override { Say("refresh " + std::to_string(code)); }
    void RequestPet() override { Say("pet"); }
    void BackdropSetCode(uint32_t, const char16_t* variable, uint64_t code) override {
        char name[40];
        StrConvertWideToUtf8(name, variable, sizeof name);
        codes.push_back(std::string(name) + "=" + std::to_string(code));
    }
    bool BackdropFire(uint32_t, const char16_t* event) override {
        char name[40];
        StrConvertWideToUtf8(name, event, sizeof name);
        Say(name);
        return true;
    }
    float BackdropTime(uint32_t) override { return time; }
    void BackdropSeek(uint32_t, float at) override { Say("seek " + std::to_string(static_cast<int>(at))); }
    bool BackdropAnchor(uint32_t, uint64_t code, Coord2f* point) override {
        if (code != anchored)
            return false;
        *point = anchor;
        return true;
    }
    void Say(const std::string& line) { calls.push_back(line); }

    std::vector<std::string> calls, codes;
    float time = 0;
    uint64_t anchored = 0;
    Coord2f anchor{0, 0};
};

std::string Code(const char* variable, const char* token) {
    return std::string(variable) + "=" + std::to_string(Token64(token).Bits());
}

// The build's questionnaire in small: two questions at positions 0 and 1
// for everyone, five answers to the first, three to the second (the last
// only for Thornel).
constexpr uint32_t EVERYONE = 0x1Fu | 1u << 14;
constexpr CharCreate::CcOption OPTIONS_A[5] = {{EVERYONE, 1}, {EVERYONE, 2}, {EVERYONE, 3}, {EVERYONE, 4}, {EVERYONE, 5}};
constexpr CharCreate::CcOption OPTIONS_B[3] = {{EVERYONE, 11}, {EVERYONE, 12}, {0x10u | 1u << 14, 13}};
constexpr CharCreate::CcQuestion QUESTIONS[2] = {{u"A", OPTIONS_A, 5, EVERYONE, 0}, {u"B", OPTIONS_B, 3, EVERYONE, 1}};
constexpr CharCreateMadLibAnswer ANSWERS_A[5] = {
    {&OPTIONS_A[0], 0, 0, 0, 0, u"a1", u""}, {&OPTIONS_A[1], 0, 0, 0, 0, u"a2", u""}, {&OPTIONS_A[2], 0, 0, 0, 0, u"a3", u""},
    {&OPTIONS_A[3], 0, 0, 0, 0, u"a4", u""}, {&OPTIONS_A[4], 0, 0, 0, 0, u"a5", u""}};
constexpr CharCreateMadLibAnswer ANSWERS_B[3] = {
    {&OPTIONS_B[0], 0, 0, 0, 0, u"b1", u""}, {&OPTIONS_B[1], 0, 0, 0, 0, u"b2", u""}, {&OPTIONS_B[2], 0, 0, 0, 0, u"b3", u""}};
constexpr CharCreateMadLibQuestion MADLIB_QUESTIONS[2] = {{&QUESTIONS[0], ANSWERS_A, 5, 0, 0, u"Question A"},
                                                          {&QUESTIONS[1], ANSWERS_B, 3, 1, 0, u"Question B"}};
constexpr CharCreateMadLibDef MADLIB = {MADLIB_QUESTIONS, 2};

class CharCreateStageTest : public UiCtlTest {
protected:
    void SetUp() override {
        TestRandomStartup();
        UiCtlTest::SetUp();
        CharCreateSetMadLibDef(&MADLIB);
        CharCreate::CharCreateSetContent(&m_content);
        m_creation = CharCreate::CharCreateContext();
        m_creation->Release();
        ASSERT_TRUE(m_creation->Begin() || m_creation->HasCreation());
        m_creation->SetRace(2);
        m_creation->SetSex(0);
        m_creation->SetProfession(3);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_stage);
        m_creation->Release();
        CharCreate::CharCreateSetContent(nullptr);
        CharCreateSetMadLibDef(nullptr);
        ParamSetString(PARAM_STRING_DEFAULTCHARNAME, u"");
        UiCtlTest::TearDown();
    }
    uint32_t Make(FrameProc proc, uint32_t childCode, Coord2f size = {1024, 600}) {
        m_stage = FrameCreate(m_parent, 0x10, childCode, proc, static_cast<ICharCreateHost*>(&m_host));
        FrameSetPosSize(m_stage, Coord2f{0, 0}, size);
        Update();
        Update();
        return m_stage;
    }
    static void Click(uint32_t frame, bool doubleClick = false) {
        ASSERT_NE(frame, 0u);
        FrameMouseRecord mouse{};
        mouse.doubleClick = doubleClick ? 1 : 0;
        FrameMsgSend(FrameFromId(frame), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
    }
    static uint32_t Child(uint32_t frame, std::initializer_list<uint32_t> path) {
        for (const uint32_t code : path)
            frame = frame ? FrameGetChild(frame, code) : 0;
        return frame;
    }
    CRecordingHost m_host;
    CCharCreatePlainContent m_content;
    CharCreate::CCharCreateContext* m_creation = nullptr;
    uint32_t m_stage = 0;
};

// Without an anchor from the backdrop the hit areas stand at their base
// rectangles, scaled by the step's width over 1024; an anchor centres the
// rectangle on its first corner plus the anchor times the step's size.
TEST_F(CharCreateStageTest, HitAreasStandAtTheirScaledBaseRectanglesOrFollowTheBackdropsAnchor) {
    for (const float width : {1024.0f, 2048.0f}) {
        const uint32_t stage = Make(CharCreateRaceProc, 0, Coord2f{width, 800});
        const float s = width / 1024;
        for (uint32_t race = 0; race < 5; ++race) {
            const Rect2f base = CharCreateRaceBaseRect(race);
            const Rect2f r = FrameGetRect(FrameGetChild(stage, race));
            EXPECT_FLOAT_EQ(r.x0, base.x0 * s) << width << " race " << race;
            EXPECT_FLOAT_EQ(r.y1, base.y1 * s) << width << " race " << race;
        }
        FrameDestroy(stage);
    }
    m_host.anchored = CharCreateRaceCode(1);
    m_host.anchor = Coord2f{0.5f, 0.25f};
    const uint32_t stage = Make(CharCreateRaceProc, 0, Coord2f{1024, 800});
    const Rect2f base = CharCreateRaceBaseRect(1);
    const Rect2f r = FrameGetRect(FrameGetChild(stage, 1));
    EXPECT_FLOAT_EQ((r.x0 + r.x1) / 2, base.x0 + 512);
    EXPECT_FLOAT_EQ((r.y0 + r.y1) / 2, base.y0 + 200);
    EXPECT_FLOAT_EQ(r.x1 - r.x0, base.x1 - base.x0);
}

// A click chooses the race and tells the backdrop and the scene; a double
// click also moves on; leaving a figure sets the hover to the none code;
// a showing shows the chosen race's figure selected.
TEST_F(CharCreateStageTest, TheRaceStepChoosesByClickMovesOnByDoubleClickAndClearsTheHover) {
    const uint32_t stage = Make(CharCreateRaceProc, 0);
    m_host.calls.clear(), m_host.codes.clear();
    Click(FrameGetChild(stage, 4));
    EXPECT_EQ(m_creation->GetRace(), 4u);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"refresh 27", "pet"}));
    EXPECT_EQ(m_host.codes, std::vector<std::string>{Code("RaceGenderS", "Thornel")});
    Click(FrameGetChild(stage, 0), true);
    EXPECT_EQ(m_creation->GetRace(), 0u);
    EXPECT_EQ(m_host.calls.back(), "advance 0");

    m_host.codes.clear();
    FrameMsgSend(FrameFromId(FrameGetChild(stage, 3)), FRAME_MSG_MOUSE_OVER, reinterpret_cast<void*>(uintptr_t{1}), nullptr);
    FrameMsgSend(FrameFromId(FrameGetChild(stage, 3)), FRAME_MSG_MOUSE_OVER, nullptr, nullptr);
    EXPECT_EQ(m_host.codes, (std::vector<std::string>{Code("RaceGenderH", "VesskH"), Code("RaceGenderH", "RaceNone")}));

    m_host.codes.clear();
    FrameShow(stage, false);
    FrameShow(stage, true);
    EXPECT_EQ(m_host.codes, std::vector<std::string>{Code("RaceGenderS", "Pellik")});
}

// The sex step: a click chooses the body and shows its figure selected; a
// Pellik's label stands where a Marren's does.
TEST_F(CharCreateStageTest, TheSexStepChoosesTheBodyAndPlacesTheLabelByTheRacesAnchor) {
    const uint32_t stage = Make(CharCreateSexProc, 1);
    m_host.calls.clear(), m_host.codes.clear();
    Click(FrameGetChild(stage, 1));
    EXPECT_EQ(m_creation->GetSex(), 1u);
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"refresh 29"});
    EXPECT_EQ(m_host.codes, std::vector<std::string>{Code("RaceGenderS", "MarrenFS")});
    Update();
    const Rect2f marren = FrameGetRect(FrameGetChild(stage, CHAR_CREATE_SEX_CHILD_LABEL));
    m_creation->SetRace(0);
    m_creation->SetSex(1);
    FrameShow(stage, false);
    FrameShow(stage, true);
    Update();
    const Rect2f pellik = FrameGetRect(FrameGetChild(stage, CHAR_CREATE_SEX_CHILD_LABEL));
    EXPECT_FLOAT_EQ((pellik.x0 + pellik.x1) / 2, (marren.x0 + marren.x1) / 2);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(stage, CHAR_CREATE_SEX_CHILD_LABEL)));
    Click(FrameGetChild(stage, 0), true);
    EXPECT_EQ(m_host.calls.back(), "advance 1");
}

// 128-unit buttons make 143 × 158 cells in three columns at 0, 143 and
// 286, filled Warrior, Ranger, Necromancer first.
TEST_F(CharCreateStageTest, TheProfessionGridPlacesItsNineButtonsInThreeColumns) {
    EXPECT_EQ(CharCreateProfessionCell(Coord2f{128, 128}).x, 143.0f);
    EXPECT_EQ(CharCreateProfessionCell(Coord2f{128, 128}).y, 158.0f);
    const uint32_t grid = Child(Make(CharCreateProfessionProc, 2), {CHAR_CREATE_PROFESSION_CHILD_GRID});
    ASSERT_NE(grid, 0u);
    const Rect2f top = FrameGetRect(grid);
    const float height = top.y1 - top.y0;
    const uint32_t order[9] = {2, 4, 8, 1, 5, 6, 9, 3, 7};
    for (uint32_t i = 0; i < 9; ++i) {
        const Rect2f r = FrameGetRect(FrameGetChild(grid, order[i]));
        EXPECT_FLOAT_EQ(r.x0, 143.0f * static_cast<float>(i / 3)) << order[i];
        EXPECT_FLOAT_EQ(height - r.y1, 158.0f * static_cast<float>(i % 3)) << order[i];
    }
}

// Another profession hands the backdrop over at the old one's time; the
// chosen one again does nothing, and advances on a double click.
TEST_F(CharCreateStageTest, AnotherProfessionHandsTheBackdropOverAndTheChosenOneOnlyAdvances) {
    const uint32_t grid = Child(Make(CharCreateProfessionProc, 2), {CHAR_CREATE_PROFESSION_CHILD_GRID});
    m_host.calls.clear();
    m_host.time = 7;
    static std::vector<std::string> told;
    told.clear();
    CharCreateSetChoiceSink([](uint32_t step, const char* choice) { told.push_back(std::to_string(step) + " " + choice); });
    // The profession a new creation started on is chosen already: a click
    // changes nothing but still counts as the player's choice.
    Click(FrameGetChild(grid, 3));
    EXPECT_TRUE(m_host.calls.empty()) << m_host.calls.front();
    EXPECT_EQ(told, std::vector<std::string>{std::string("2 ") + ConstCharProfessionName(3)});
    Click(FrameGetChild(grid, 3), true);
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"advance 2"});
    m_host.calls.clear();
    Click(FrameGetChild(grid, 8), true);
    EXPECT_EQ(m_creation->GetProfession(), 8u);
    EXPECT_EQ(m_host.calls,
              (std::vector<std::string>{"End", "refresh 45", "pet", "seek 7", "Begin", "Next", "advance 2"}));
    EXPECT_EQ(told.size(), 2u);
    CharCreateSetChoiceSink(nullptr);
}

// Five answers make two rows, the fifth shifted by one and a half buttons;
// an unanswered question gets a drawn answer at once; the chosen answer
// clicked again rebuilds nothing, another one does.
TEST_F(CharCreateStageTest, TheBiographyAnswersStandInRowsOfFourAndOnlyAChangedAnswerRebuildsTheModel) {
    const Coord2f b{128, 128};
    EXPECT_EQ(CharCreateAnswerCell(3, 5, 5, b).x, 384.0f);
    EXPECT_EQ(CharCreateAnswerCell(4, 5, 5, b).x, 192.0f);
    EXPECT_EQ(CharCreateAnswerCell(4, 5, 5, b).y, 128.0f);
    EXPECT_EQ(CharCreateAnswerCell(4, 8, 8, b).x, 0.0f);

    m_creation->SetAnswers(TArray<uint8_t>{});
    m_creation->SetAnsweredQuestions(TArray<uint32_t>{});
    const uint32_t stage = Make(CharCreateMadLibProc, SCN_CHAR_CREATE_STEP_BIOGRAPHY);
    const uint32_t panel = FrameGetChild(stage, CHAR_CREATE_MADLIB_CHILD_QUESTION);
    unsigned buttons = 0;
    while (FrameGetChild(panel, buttons + 1))
        ++buttons;
    EXPECT_EQ(buttons, 5u);
    const CharCreateMadLibAnswer* drawn = CharCreateGetAnswer(&MADLIB_QUESTIONS[0]);
    ASSERT_NE(drawn, nullptr);
    const uint32_t index = static_cast<uint32_t>(drawn - ANSWERS_A);
    m_host.calls.clear();
    Click(FrameGetChild(panel, index + 1));
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"pet"});
    const uint32_t other = (index + 1) % 5;
    Click(FrameGetChild(panel, other + 1), true);
    EXPECT_EQ(CharCreateGetAnswer(&MADLIB_QUESTIONS[0]), &ANSWERS_A[other]);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"pet", "refresh 45", "pet", "advance 4"}));
}

// The second question offers its Thornel-only answer to a Thornel alone.
TEST_F(CharCreateStageTest, ARestrictedAnswerShowsOnlyForItsRace) {
    for (const uint32_t race : {2u, 4u}) {
        m_creation->SetRace(race);
        const uint32_t stage = Make(CharCreateMadLibProc, SCN_CHAR_CREATE_STEP_BIOGRAPHY + 1);
        const uint32_t panel = FrameGetChild(stage, CHAR_CREATE_MADLIB_CHILD_QUESTION);
        EXPECT_EQ(FrameGetChild(panel, 3) != 0, race == 4) << race;
        FrameDestroy(stage);
    }
}

// Next follows the name's validity while the step shows and comes back
// when it goes; a valid name is stored at once, an invalid one leaves the
// last valid name; Enter moves on only with a valid name; the summary
// draws an answer for a question never answered.
TEST_F(CharCreateStageTest, TheNameStepHoldsNextToAValidNameAndKeepsTheLastValidOne) {
    ParamSetString(PARAM_STRING_DEFAULTCHARNAME, u"Ilsa");
    const uint32_t stage = Make(CharCreateNameProc, SCN_CHAR_CREATE_STEP_NAME);
    const uint32_t box = Child(stage, {CHAR_CREATE_NAME_CHILD_ENTRY, Ui::NAME_CREATOR_ENTRY_CHILD_EDIT});
    ASSERT_NE(box, 0u);
    char16_t name[32];
    CharCreateNameGetText(stage, name, 32);
    EXPECT_EQ(std::u16string(name), u"Ilsa");
    EXPECT_EQ(std::u16string(m_creation->GetName()), u"Ilsa");

    const auto type = [&](const char16_t* text) {
        CtlEditSetText(box, text);
        FrameNotify(box, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    };
    type(u"");
    m_host.calls.clear();
    FrameShow(stage, false);
    FrameShow(stage, true);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"enable 9 on", "enable 9 off"}));
    m_host.calls.clear();
    type(u"Tamsin");
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"enable 9 on"});
    EXPECT_EQ(std::u16string(m_creation->GetName()), u"Tamsin");
    m_host.calls.clear();
    type(u"T");
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"enable 9 off"});
    EXPECT_EQ(std::u16string(m_creation->GetName()), u"Tamsin");
    m_host.calls.clear();
    FrameNotify(box, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    EXPECT_TRUE(m_host.calls.empty());
    type(u"Tamsin");
    m_host.calls.clear();
    FrameNotify(box, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"next 9"});

    m_creation->SetAnswers(TArray<uint8_t>{});
    m_creation->SetAnsweredQuestions(TArray<uint32_t>{});
    FrameShow(stage, false);
    FrameShow(stage, true);
    EXPECT_NE(CharCreateGetAnswer(&MADLIB_QUESTIONS[0]), nullptr);
    EXPECT_NE(CharCreateGetAnswer(&MADLIB_QUESTIONS[1]), nullptr);
}

// The lighting flips between 1 and 0 (day again on the second click); the
// close-up toggles; the same profession twice rebuilds the editor once.
TEST_F(CharCreateStageTest, TheAppearanceTogglesFlipAndTheEditorRebuildsOnlyOnAChange) {
    const uint32_t stage = Make(CharCreateAppearanceProc, SCN_CHAR_CREATE_STEP_APPEARANCE);
    CharCreateAppearanceState state{};
    ASSERT_TRUE(CharCreateAppearanceGetState(stage, &state));
    EXPECT_EQ(state.lighting, 1u);
    m_host.calls.clear();
    for (int i = 0; i < 2; ++i)
        FrameNotify(FrameGetChild(stage, CHAR_CREATE_APPEARANCE_CHILD_LIGHTING), 3, 0, nullptr);
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"setnight", "setday"}));
    ASSERT_TRUE(CharCreateAppearanceGetState(stage, &state));
    EXPECT_EQ(state.lighting, 1u);

    const bool closeUp = CharCreateAppearanceGetCloseUp(stage);
    FrameNotify(FrameGetChild(stage, CHAR_CREATE_APPEARANCE_CHILD_CLOSE_UP), 3, 0, nullptr);
    EXPECT_EQ(CharCreateAppearanceGetCloseUp(stage), !closeUp);
    FrameNotify(FrameGetChild(stage, CHAR_CREATE_APPEARANCE_CHILD_CLOSE_UP), 3, 0, nullptr);
    EXPECT_EQ(CharCreateAppearanceGetCloseUp(stage), closeUp);

    m_host.calls.clear();
    FrameNotify(FrameGetChild(stage, CHAR_CREATE_APPEARANCE_CHILD_OUTFIT), 3, 0, nullptr);
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"outfit 0"});

    ASSERT_TRUE(CharCreateAppearanceGetState(stage, &state));
    const uint32_t rebuilds = state.rebuilds;
    CharCreateAppearanceSetProfessionKey(stage, 5);
    CharCreateAppearanceSetProfessionKey(stage, 5);
    CharCreateAppearanceSetModelKeys(stage, 0, 0);
    ASSERT_TRUE(CharCreateAppearanceGetState(stage, &state));
    EXPECT_EQ(state.rebuilds, rebuilds + 1);
}

}  // namespace

}  // namespace CharCreateTests
