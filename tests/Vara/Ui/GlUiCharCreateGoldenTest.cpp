// The character-create steps drawn through the OpenGL back end (Mesa's
// software rasteriser), each alone at 1024 x 768 over the tests' dark blue
// clear with the generated interface art, read back and compared with a PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again). The steps draw their texts
// (the content has no step art): a Marren Guardian's creation.
//
// race: "Marren" over its description, bottom-centred; the hit areas draw
// nothing. sex: "Male" beside the anchor of Marren's male body.
// profession: the nine names in three columns at the upper right (Warrior,
// Ranger, Necromancer first), Guardian's the brightest, and "Guardian"
// over its description at the bottom. biography: the question at the upper
// right, its five answers' names in a row of four and one shifted under
// it, the chosen one the brightest, and the chosen answer's title and
// description at the bottom. name: the rules' rows at the lower left
// under their hint, the biography summary at the upper right and the
// entry with "Tamsin" under it.

#include <chrono>
#include <string>
#include <thread>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreate.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/Widgets/CharCreate/CharCreatePlainContent.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

constexpr uint32_t STAGE_WIDTH = 1024, STAGE_HEIGHT = 768;
constexpr uint32_t EVERYONE = 0x1Fu | 1u << 14;
constexpr CharCreate::CcOption OPTIONS[5] = {{EVERYONE, 1}, {EVERYONE, 2}, {EVERYONE, 3}, {EVERYONE, 4}, {EVERYONE, 5}};
constexpr CharCreate::CcQuestion QUESTION = {u"Origin", OPTIONS, 5, EVERYONE, 0};
constexpr CharCreateMadLibAnswer ANSWERS[5] = {
    {&OPTIONS[0], 0, 0, 0, 0, u"The harbour", u"You grew up where the ships come in."},
    {&OPTIONS[1], 0, 0, 0, 0, u"The hills", u"You grew up among the sheep."},
    {&OPTIONS[2], 0, 0, 0, 0, u"The forest", u"You grew up under the trees."},
    {&OPTIONS[3], 0, 0, 0, 0, u"The city", u"You grew up in the streets."},
    {&OPTIONS[4], 0, 0, 0, 0, u"The road", u"You grew up on the way."}};
constexpr CharCreateMadLibQuestion QUESTIONS[1] = {{&QUESTION, ANSWERS, 5, 0, 0, u"Where do you come from?"}};
constexpr CharCreateMadLibDef MADLIB = {QUESTIONS, 1};

class CStillHost final : public ICharCreateHost {
public:
    void* GetSequence(uint32_t) override { return nullptr; }
    void Advance(uint32_t) override {}
    void Retreat(uint32_t) override {}
    void PressNext(uint32_t) override {}
    void EnableNext(uint32_t, bool) override {}
    void SetDaylight(bool) override {}
    void SetModelSwitchA(uint32_t) override {}
    void SetModelSwitchB(uint32_t) override {}
    void RefreshModel(uint32_t) override {}
    void RequestPet() override {}
    void BackdropSetCode(uint32_t, const char16_t*, uint64_t) override {}
    bool BackdropFire(uint32_t, const char16_t*) override { return false; }
    float BackdropTime(uint32_t) override { return 0; }
    void BackdropSeek(uint32_t, float) override {}
    bool BackdropAnchor(uint32_t, uint64_t, Coord2f*) override { return false; }
};

struct StageCase {
    const char* name;
    FrameProc proc;
    uint32_t childCode;
};

class GlUiCharCreateGolden : public GlUiArtGoldenTest, public ::testing::WithParamInterface<StageCase> {
protected:
    Coord2u DeviceSize() const override { return Coord2u{STAGE_WIDTH, STAGE_HEIGHT}; }
    void SetUp() override {
        TestRandomStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        CharCreateSetMadLibDef(&MADLIB);
        CharCreate::CharCreateSetContent(&m_content);
        m_creation = CharCreate::CharCreateContext();
        m_creation->Release();
        m_creation->Begin();
        m_creation->SetRace(2);
        m_creation->SetSex(0);
        m_creation->SetProfession(1);
        m_creation->SetAnswer(&QUESTION, &OPTIONS[2]);
        const std::pair<uint32_t, const char16_t*> texts[] = {
            {49787, u"%str1%"},
            {47238, u"Marren"},
            {47063, u"Keen minds of the marsh towns, the Marren build what others only dream of."},
            {49262, u"Male"},
            {47741, u"Female"},
            {47839, u"Guardian"},
            {48329, u"Guardians stand between their friends and harm, with shield and faith."},
            {48890, u"Choose your name"},
            {49366, u"Name"},
            {49789, u"Your story: "},
            {49785, u" "}};
        for (const auto& [id, text] : texts)
            m_strings.Set(0, id, text);
        const char16_t* professions[] = {u"Warrior", u"Engineer", u"Ranger", u"Thief", u"Stormcaller",
                                         u"Illusionist", u"Necromancer", u"Reckoner"};
        for (uint32_t p = 2; p <= 9; ++p)
            m_strings.Set(0, ConstCharProfessionTextId(p), professions[p - 2]);
    }
    void StopArtUi() override {
        m_creation->Release();
        CharCreate::CharCreateSetContent(nullptr);
        CharCreateSetMadLibDef(nullptr);
    }
    CStillHost m_host;
    CCharCreatePlainContent m_content;
    CharCreate::CCharCreateContext* m_creation = nullptr;
};

TEST_P(GlUiCharCreateGolden, TheStepDrawsItsTextsWhereItPlacesThem) {
    const StageCase& c = GetParam();
    const uint32_t stage = FrameCreate(FrameGetRootId(), 0x10, c.childCode, c.proc, static_cast<ICharCreateHost*>(&m_host));
    FrameSetPosSize(stage, Coord2f{0, 0}, Coord2f{static_cast<float>(STAGE_WIDTH), static_cast<float>(STAGE_HEIGHT)});
    FrameShow(stage, false);
    FrameShow(stage, true);
    if (c.childCode == SCN_CHAR_CREATE_STEP_NAME) {
        const uint32_t box = FrameGetChild(FrameGetChild(stage, CHAR_CREATE_NAME_CHILD_ENTRY),
                                           Ui::NAME_CREATOR_ENTRY_CHILD_EDIT);
        CtlEditSetText(box, u"Tamsin");
        FrameNotify(box, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    }
    // The name step's rules and hint fade in over a quarter of a second
    // of the frame clock.
    GlUiGeneratedArt::Settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame(STAGE_WIDTH, STAGE_HEIGHT);
    EXPECT_TRUE(GlUiMatchesGolden(frame, (std::string("gl-ui-char-create-") + c.name).c_str()));
    FrameDestroy(stage);
}

INSTANTIATE_TEST_SUITE_P(Steps, GlUiCharCreateGolden,
                         ::testing::Values(StageCase{"race", CharCreateRaceProc, SCN_CHAR_CREATE_STEP_RACE},
                                           StageCase{"sex", CharCreateSexProc, SCN_CHAR_CREATE_STEP_SEX},
                                           StageCase{"profession", CharCreateProfessionProc,
                                                     SCN_CHAR_CREATE_STEP_PROFESSION},
                                           StageCase{"appearance", CharCreateAppearanceProc,
                                                     SCN_CHAR_CREATE_STEP_APPEARANCE},
                                           StageCase{"biography", CharCreateMadLibProc, SCN_CHAR_CREATE_STEP_BIOGRAPHY},
                                           StageCase{"name", CharCreateNameProc, SCN_CHAR_CREATE_STEP_NAME}),
                         [](const ::testing::TestParamInfo<StageCase>& info) { return std::string(info.param.name); });

}  // namespace
