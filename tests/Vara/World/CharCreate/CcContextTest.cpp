// The character creation context over a small questionnaire, preset list
// and armour: the random start by its tables, the changes of race, sex and
// profession, the name's bounds, the answers kept sorted, the preset looks
// with their faults, the dyes, the appearance string on the clipboard, and
// the request as the loopback game peer reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/Support/TestRandom.h"
#include "Services/Clipboard/Clipboard.h"
#include "Vara/Param/Param.h"
#include "Vara/World/CharCreate/CcContext.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliJoin.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace CharCreate {
namespace {

constexpr uint32_t ALL_RACES = 0x1F;
constexpr uint32_t EVERY_PROFESSION = 1u << 14;
constexpr uint32_t RANGER = 1u << 10;
constexpr uint32_t GUARDIAN = 1u << 7;

// Ranger's question (id 0), the Grovak's (id 1), one for everybody with an
// option rangers may not take (id 33: the bits grow past one word), one for
// guardians only (id 2), and one whose options all exclude rangers (id 3).
const CcOption RANGER_OPTIONS[] = {{ALL_RACES | EVERY_PROFESSION, 10}, {ALL_RACES | EVERY_PROFESSION, 11},
                                   {ALL_RACES | EVERY_PROFESSION, 12}};
const CcOption LEGION_OPTIONS[] = {{ALL_RACES | EVERY_PROFESSION, 20}, {ALL_RACES | EVERY_PROFESSION, 21}};
const CcOption SCAR_OPTIONS[] = {{ALL_RACES | GUARDIAN, 5}, {ALL_RACES | EVERY_PROFESSION, 31}};
const CcOption GUARDIAN_OPTIONS[] = {{ALL_RACES | GUARDIAN, 40}};
const CcOption CLOSED_OPTIONS[] = {{ALL_RACES | GUARDIAN, 50}, {ALL_RACES | GUARDIAN, 51}};
const CcQuestion QUESTIONS[] = {
    {u"Profession Ranger", RANGER_OPTIONS, 3, ALL_RACES | RANGER, 0},
    {u"Legion", LEGION_OPTIONS, 2, (1u << 1) | EVERY_PROFESSION, 1},
    {u"Scars", SCAR_OPTIONS, 2, ALL_RACES | EVERY_PROFESSION, 33},
    {u"Oath", GUARDIAN_OPTIONS, 1, ALL_RACES | GUARDIAN, 2},
    {u"Closed", CLOSED_OPTIONS, 2, ALL_RACES | EVERY_PROFESSION, 3},
};
const CcQuestionnaire QUESTIONNAIRE = {QUESTIONS, 5};

std::u16string PresetText(const std::vector<int>& values, int colorFrom) {
    std::string text = "appearanceV0='";
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    text += "' armorColorV0='";
    for (int i = 0; i < 240; ++i)
        text += (i ? "," : "") + std::to_string(i < 24 ? colorFrom + i : 0);
    text += "'";
    return std::u16string(text.begin(), text.end());
}

// 45 values i + 1, race and sex in their places.
std::vector<int> FullLook(int race, int sex) {
    std::vector<int> values;
    for (int i = 0; i < 45; ++i)
        values.push_back(i + 1);
    values[27] = race;
    values[29] = sex;
    return values;
}

class CFakeContent final : public ICharCreateContent {
public:
    unsigned questionnaires = 1;
    std::vector<std::u16string> texts;
    std::vector<CcPreset> presets;  // for every race and sex
    bool armor = true;
    int32_t badIndex = -1;

    void AddPreset(const std::u16string& text, uint32_t profession) {
        texts.push_back(text);
        presets.clear();
        for (size_t i = 0; i < texts.size(); ++i)
            presets.push_back({texts[i].c_str(), i + 1 == texts.size() ? profession : m_professions[i]});
        m_professions.push_back(profession);
    }

    unsigned CountQuestionnaires() override { return questionnaires; }
    const CcQuestionnaire* GetQuestionnaire() override { return questionnaires ? &QUESTIONNAIRE : nullptr; }
    unsigned GetPresets(uint32_t, uint32_t, const CcPreset** out) override {
        *out = presets.data();
        return static_cast<unsigned>(presets.size());
    }
    uint32_t GetDefaultLevel(uint32_t, bool maxLevelMode, bool trial, bool startLevelFlag) override {
        return CharCreateDefaultLevel(maxLevelMode, trial, startLevelFlag, 15);
    }
    bool CheckAppearance(uint32_t, const uint8_t*, int32_t* bad) override {
        *bad = badIndex;
        return badIndex < 0;
    }
    bool HasSlider(uint32_t, uint32_t, uint32_t index) override { return index == 3; }
    bool IsColor(uint32_t colorId) override { return colorId < 1000; }
    bool GetArmorSkin(uint32_t equipSlot, CcArmorSkin* skin) override {
        if (!armor || equipSlot != 4)
            return false;
        *skin = {{101, 102, 103, 104}, {true, true, false, true}};
        return true;
    }

private:
    std::vector<uint32_t> m_professions;
};

const MsgPeerSchema& CreatePeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), packed(PEER_PACKED);
        MsgPeerFields create = {MsgPeerField(PEER_STRING, 20), MsgPeerField(PEER_BYTES, 48), byte, byte, packed,
                                MsgPeerField(PEER_ARRAY8, 32, {byte})};
        for (int i = 0; i < 24; ++i)
            create.push_back(packed);
        s[280] = create;
        return s;
    }();
    return schema;
}

class CcContextTest : public WorldRequestTest {
protected:
    CcContextTest() : WorldRequestTest(CreatePeerSchema()) {}
    void SetUp() override {
        TestRandomStartup();
        WorldRequestTest::SetUp();
        CharCreateSetContent(&m_content);
        m_cc = CharCreateContext();
        m_cc->Release();
        m_cc->SetMaxLevelMode(false);
        ParamSetFlag(CC_PARAM_FLAG_TRIAL, 0);
        ParamSetFlag(CC_PARAM_FLAG_START_LEVEL, 0);
    }
    void TearDown() override {
        m_cc->Release();
        m_cc->SetMaxLevelMode(false);
        ParamSetFlag(CC_PARAM_FLAG_TRIAL, 0);
        CharCreateSetContent(nullptr);
        WorldRequestTest::TearDown();
    }
    std::vector<uint8_t> Answers() const {
        const TArray<uint8_t>& answers = m_cc->GetAnswers();
        return std::vector<uint8_t>(answers.Data(), answers.Data() + answers.Count());
    }
    // A Grovak ranger with the given draws behind it.
    void BeginRanger() {
        ASSERT_TRUE(m_cc->Begin());
        ASSERT_TRUE(m_cc->SetProfession(4));
        ASSERT_TRUE(m_cc->SetRace(1));
        ASSERT_TRUE(m_cc->SetSex(0));
    }

    CFakeContent m_content;
    CCharCreateContext* m_cc = nullptr;
};

TEST_F(CcContextTest, BeginDrawsSexRaceAndProfessionFromItsTables) {
    const uint32_t races[] = {0, 1, 2, 3, 4};
    const uint32_t professions[] = {6, 4, 8, 2, 1, 3, 5, 7, 9};
    for (uint32_t seed : {1u, 7u, 1234u, 99999u}) {
        RandomSeed(seed, seed * 3 + 1);
        const uint32_t sex = RandomUnsigned() & 1;
        const uint32_t race = races[RandomUnsigned() % 5];
        const uint32_t profession = professions[RandomUnsigned() % 9];
        RandomSeed(seed, seed * 3 + 1);
        ASSERT_TRUE(m_cc->Begin());
        EXPECT_EQ(m_cc->GetSex(), sex) << seed;
        EXPECT_EQ(m_cc->GetRace(), race) << seed;
        EXPECT_EQ(m_cc->GetProfession(), profession) << seed;
        EXPECT_EQ(m_cc->GetLevel(), 1u);
        m_cc->Release();
    }
    // The trial flag and the max-level mode fix race 2 and profession 9;
    // the mode starts at level 80, the flag at the configured level.
    for (int variant = 0; variant < 2; ++variant) {
        ParamSetFlag(CC_PARAM_FLAG_TRIAL, variant == 0);
        m_cc->SetMaxLevelMode(variant == 1);
        for (uint32_t seed : {3u, 8u, 21u}) {
            RandomSeed(seed, seed);
            ASSERT_TRUE(m_cc->Begin());
            EXPECT_EQ(m_cc->GetRace(), 2u);
            EXPECT_EQ(m_cc->GetProfession(), 9u);
            EXPECT_EQ(m_cc->GetLevel(), variant == 1 ? 80u : 15u);
            m_cc->Release();
        }
    }
    ParamSetFlag(CC_PARAM_FLAG_TRIAL, 1);
    EXPECT_TRUE(CharCreateIsRaceAvailable(2));
    EXPECT_FALSE(CharCreateIsRaceAvailable(1));
    ParamSetFlag(CC_PARAM_FLAG_TRIAL, 0);
    EXPECT_TRUE(CharCreateIsRaceAvailable(1));
    EXPECT_FALSE(CharCreateIsRaceAvailable(5));
}

TEST_F(CcContextTest, BeginTwiceIsAMistakeAndBeginAfterReleaseWorks) {
    ASSERT_TRUE(m_cc->Begin());
    EXPECT_ASSERTION(m_cc->Begin(), "!m_data");
    m_cc->Release();
    m_cc->Release();  // harmless
    EXPECT_FALSE(m_cc->HasCreation());
    EXPECT_TRUE(m_cc->Begin());
    EXPECT_TRUE(m_cc->HasCreation());
}

TEST_F(CcContextTest, ChangesKeepTheCreationConsistent) {
    BeginRanger();
    // The same race changes nothing: no new answers, no new preset.
    const std::vector<uint8_t> before = Answers();
    m_cc->SetAppearance(5, 77);
    EXPECT_TRUE(m_cc->SetRace(1));
    EXPECT_EQ(Answers(), before);
    EXPECT_EQ(m_cc->GetAppearance(5), 77);
    // Another race answers anew: the ranger's, the scars and the closed
    // question (drawn over all its options), the Grovak's gone.
    for (uint32_t seed : {5u, 6u, 7u}) {
        RandomSeed(seed, seed);
        ASSERT_TRUE(m_cc->SetRace(m_cc->GetRace() == 0 ? 3 : 0));
        const std::vector<uint8_t> answers = Answers();
        ASSERT_EQ(answers.size(), 3u);
        for (uint8_t id : answers)
            EXPECT_TRUE(id != 20 && id != 21 && id != 40) << int(id);
        EXPECT_TRUE(std::is_sorted(answers.begin(), answers.end()));
        EXPECT_EQ(m_cc->GetAppearance(5), 0);  // the look went back to the preset's zeros
    }
    // Sex keeps the level and the answers.
    m_cc->SetLevel(33);
    const std::vector<uint8_t> answers = Answers();
    EXPECT_TRUE(m_cc->SetSex(1));
    EXPECT_EQ(m_cc->GetLevel(), 33u);
    EXPECT_EQ(Answers(), answers);
    EXPECT_ASSERTION(m_cc->SetSex(2), "sex != CHAR_SEX_NONE");
    EXPECT_ASSERTION(m_cc->SetSex(3), "sex < CHAR_SEXES");
}

TEST_F(CcContextTest, NamesOfNineteenCharactersAreTakenAndLongerOrEmptyRefused) {
    ASSERT_TRUE(m_cc->Begin());
    EXPECT_TRUE(m_cc->SetName(u"Nineteencharacters1"));
    EXPECT_EQ(std::u16string(m_cc->GetName()), u"Nineteencharacters1");
    EXPECT_FALSE(m_cc->SetName(u"Twentycharacterslong"));
    EXPECT_FALSE(m_cc->SetName(u""));
    EXPECT_EQ(std::u16string(m_cc->GetName()), u"Nineteencharacters1");
}

TEST_F(CcContextTest, AnswersStaySortedOnePerQuestionAndOnlyForQuestionsThatApply) {
    BeginRanger();
    const CcQuestion& ranger = QUESTIONS[0];
    const CcQuestion& legion = QUESTIONS[1];
    const CcQuestion& scars = QUESTIONS[2];
    m_cc->SetAnswers(TArray<uint8_t>());
    m_cc->SetAnsweredQuestions(TArray<uint32_t>());
    m_cc->SetAnswer(&ranger, &RANGER_OPTIONS[0]);
    m_cc->SetAnswer(&ranger, &RANGER_OPTIONS[2]);
    m_cc->SetAnswer(&legion, &LEGION_OPTIONS[1]);
    m_cc->SetAnswer(&scars, &SCAR_OPTIONS[1]);
    EXPECT_EQ(Answers(), (std::vector<uint8_t>{12, 21, 31}));
    EXPECT_EQ(m_cc->GetAnswer(&ranger), &RANGER_OPTIONS[2]);
    EXPECT_EQ(m_cc->ProfessionAnswerIndex(), 2u);
    EXPECT_EQ(m_cc->RaceAnswerIndex(), 1u);
    const CcQuestion* found = nullptr;
    EXPECT_EQ(m_cc->GetAnswerByQuestionName(u"legion", &found), &LEGION_OPTIONS[1]);
    EXPECT_EQ(found, &legion);
    EXPECT_EQ(m_cc->GetAnswerByQuestionName(u"Nobody", &found), nullptr);
    EXPECT_EQ(found, nullptr);
    // Question 33's bit lies in the second word.
    ASSERT_EQ(m_cc->GetAnsweredQuestions().Count(), 2u);
    EXPECT_EQ(m_cc->GetAnsweredQuestions()[1], 2u);
    // The guardians' question does not apply to a ranger, whatever the
    // array holds; options that all exclude rangers draw nothing.
    TArray<uint8_t> forced;
    forced.Add(40);
    m_cc->SetAnswers(forced);
    EXPECT_EQ(m_cc->GetAnswer(&QUESTIONS[3]), nullptr);
    EXPECT_EQ(m_cc->RandomizeAnswer(&QUESTIONS[4]), nullptr);
    EXPECT_EQ(Answers(), (std::vector<uint8_t>{40}));
    // An unanswered profession question gives index 0, as its first option would.
    m_cc->SetAnswers(TArray<uint8_t>());
    EXPECT_EQ(m_cc->ProfessionAnswerIndex(), 0u);
}

TEST_F(CcContextTest, AMissingOrDoubledQuestionnaireGivesNoQuestionsAndNoAnswers) {
    for (unsigned count : {0u, 2u}) {
        m_content.questionnaires = count;
        ASSERT_TRUE(m_cc->Begin());
        EXPECT_TRUE(Answers().empty());
        EXPECT_EQ(m_cc->GetAnswerByQuestionName(u"Legion", nullptr), nullptr);
        EXPECT_EQ(m_cc->RaceAnswerIndex(), 0u);
        m_cc->Release();
    }
}

TEST_F(CcContextTest, PresetLooksAreAppliedAndFaultyOnesSkipped) {
    // A ranger's look for every race and sex that matches race 1 and sex 0,
    // another for race 4, one that changes race, one with a bad colour id.
    m_content.AddPreset(PresetText(FullLook(1, 0), 500), 4);
    RandomSeed(11, 11);
    BeginRanger();
    ASSERT_NE(m_cc->GetChosenPreset(), nullptr);
    for (uint32_t i = 0; i < CHAR_APPEARANCES; ++i)
        if (i != CHAR_APPEARANCE_RACE && i != CHAR_APPEARANCE_SEX) {
            EXPECT_EQ(m_cc->GetAppearance(i), i + 1) << i;
        }
    EXPECT_EQ(m_cc->GetColorOverride(0, 0), 500u);
    EXPECT_EQ(m_cc->GetColorOverride(5, 3), 523u);
    // The same preset for a Thornel changes race: skipped, the look is zeros
    // and the colours stay.
    EXPECT_TRUE(m_cc->SetRace(4));
    EXPECT_EQ(m_cc->GetChosenPreset(), nullptr);
    EXPECT_EQ(m_cc->GetAppearance(0), 0);
    EXPECT_EQ(m_cc->GetColorOverride(5, 3), 523u);
    m_cc->Release();

    // A Thornel's look ends with value 0 at 255 and value 37 at 0.
    CFakeContent thornel;
    thornel.AddPreset(PresetText(FullLook(4, 1), 1), 4);
    CharCreateSetContent(&thornel);
    ASSERT_TRUE(m_cc->Begin());
    ASSERT_TRUE(m_cc->SetProfession(4));
    ASSERT_TRUE(m_cc->SetSex(1));
    ASSERT_TRUE(m_cc->SetRace(4));
    EXPECT_EQ(m_cc->GetAppearance(0), 255);
    EXPECT_EQ(m_cc->GetAppearance(37), 0);
    EXPECT_EQ(m_cc->GetAppearance(1), 2);
    m_cc->Release();

    // Unknown colour ids and values past a byte are content faults.
    for (const std::u16string& bad :
         {PresetText(FullLook(1, 0), 990), PresetText({1, 2, 300}, 1), std::u16string(u"appearanceV0='1,2'")}) {
        CFakeContent faulty;
        faulty.AddPreset(bad, 4);
        CharCreateSetContent(&faulty);
        ASSERT_TRUE(m_cc->Begin());
        ASSERT_TRUE(m_cc->SetProfession(4));
        ASSERT_TRUE(m_cc->SetSex(0));
        ASSERT_TRUE(m_cc->SetRace(1));
        EXPECT_EQ(m_cc->GetChosenPreset(), nullptr);
        EXPECT_EQ(m_cc->GetAppearance(1), 0);
        m_cc->Release();
    }
    // Without a preset for the profession the look is zeros but race and sex.
    CharCreateSetContent(&m_content);
    ASSERT_TRUE(m_cc->Begin());
    ASSERT_TRUE(m_cc->SetProfession(7));
    EXPECT_EQ(m_cc->GetChosenPreset(), nullptr);
    for (uint32_t i = 0; i < CHAR_APPEARANCES; ++i)
        if (i != CHAR_APPEARANCE_RACE && i != CHAR_APPEARANCE_SEX) {
            EXPECT_EQ(m_cc->GetAppearance(i), 0) << i;
        }
}

TEST_F(CcContextTest, AppearanceTextsReadShortPartsAsNeutral) {
    uint8_t appearance[CHAR_APPEARANCES];
    uint32_t colors[CHAR_EQUIP_SLOTS][CHAR_COLOR_SLOTS];
    const std::u16string ten = PresetText({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3);
    ASSERT_TRUE(CharCreateParseAppearance(ten.c_str(), appearance, colors));
    for (uint32_t i = 0; i < CHAR_APPEARANCES; ++i)
        EXPECT_EQ(appearance[i], i < 10 ? i + 1 : 128) << i;
    EXPECT_EQ(colors[0][0], 3u);
    EXPECT_EQ(colors[59][3], 0u);
    // The colours must all be there.
    std::u16string shortColors = ten.substr(0, ten.size() - 10) + u"'";
    EXPECT_FALSE(CharCreateParseAppearance(shortColors.c_str(), appearance, colors));
    EXPECT_FALSE(CharCreateParseAppearance(u"nothing here", appearance, colors));
}

TEST_F(CcContextTest, AppearanceTokensEndAtSeparatorsAndSixteenCharacters) {
    std::string colors;
    for (int i = 0; i < 240; ++i)
        colors += (i ? "," : "") + std::to_string(i + 1);
    struct Case {
        const char* text;  // "@" stands for the 240 colours 1..240
        bool read;
        int first, third, fourth;  // appearance 0, 2 and 3
        uint32_t firstColor, lastColor;
    };
    const Case cases[] = {
        {"appearanceV0='0000000000000255,2,3' armorColorV0='@'", true, 255, 3, 128, 1, 240},
        {"appearanceV0='00000000000000255,2,3' armorColorV0='@'", false, 0, 0, 0, 0, 0},
        {"appearanceV0='1x,2,3' armorColorV0='@'", false, 0, 0, 0, 0, 0},
        {"appearanceV0='1, 2,3' armorColorV0='@'", false, 0, 0, 0, 0, 0},
        // Digits that run into the colour part stop two characters before it.
        {"appearanceV0='1,2,345armorColorV0='@'", true, 1, 3, 128, 1, 240},
        // Near misses of the markers are passed over; the colours may end the text.
        {"appearanceV0= armorColorV appearanceV0='1,2,3' armorColorV0='@", true, 1, 3, 128, 1, 240},
        {"appearanceV0='1,2,3' armorColorV0='0000004294967295,@'", true, 1, 3, 128, 4294967295u, 239},
        {"appearanceV0='1,2,3' armorColorV0='1,4294967296,@'", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string narrow = c.text;
        if (const size_t at = narrow.find('@'); at != std::string::npos)
            narrow.replace(at, 1, colors);
        const std::u16string text(narrow.begin(), narrow.end());
        uint8_t appearance[CHAR_APPEARANCES];
        uint32_t colorIds[CHAR_EQUIP_SLOTS][CHAR_COLOR_SLOTS];
        ASSERT_EQ(CharCreateParseAppearance(text.c_str(), appearance, colorIds), c.read) << c.text;
        if (!c.read)
            continue;
        EXPECT_EQ(appearance[0], c.first) << c.text;
        EXPECT_EQ(appearance[2], c.third) << c.text;
        EXPECT_EQ(appearance[3], c.fourth) << c.text;
        EXPECT_EQ(colorIds[0][0], c.firstColor) << c.text;
        EXPECT_EQ(colorIds[59][3], c.lastColor) << c.text;
    }
}

TEST_F(CcContextTest, TheAppearanceStringGoesToTheClipboardAndReadsBack) {
    m_content.AddPreset(PresetText(FullLook(1, 0), 500), 4);
    BeginRanger();
    ASSERT_TRUE(m_cc->CopyAppearanceString());
    TArray<char16_t> text;
    ClipboardGetText(4096, &text);
    uint8_t appearance[CHAR_APPEARANCES];
    uint32_t colors[CHAR_EQUIP_SLOTS][CHAR_COLOR_SLOTS];
    ASSERT_TRUE(CharCreateParseAppearance(text.Data(), appearance, colors));
    // The fixed indexes and the slider's (3) carry the value; the rest 128.
    EXPECT_EQ(appearance[0], 1);
    EXPECT_EQ(appearance[3], 4);
    EXPECT_EQ(appearance[6], 128);
    EXPECT_EQ(appearance[44], 45);
    EXPECT_EQ(appearance[CHAR_APPEARANCE_RACE], 1);
    EXPECT_EQ(colors[2][1], 509u);
    EXPECT_EQ(std::u16string(text.Data()).substr(0, 20), u"appearanceV0='1,2,3,");
}

TEST_F(CcContextTest, DyesFollowTheArmourShown) {
    BeginRanger();
    // Slot 4 shows armour; 0 stores the skin's default.
    EXPECT_EQ(m_cc->GetArmorColorId(4, 1), 102u);
    EXPECT_TRUE(m_cc->SetArmorColor(0, 4, 1));
    EXPECT_EQ(m_cc->GetColorOverride(4, 1), 102u);
    EXPECT_TRUE(m_cc->SetArmorColor(7, 4, 1));
    EXPECT_EQ(m_cc->GetArmorColorId(4, 1), 7u);
    EXPECT_FALSE(m_cc->SetArmorColor(5000, 4, 1));  // no such colour
    EXPECT_EQ(m_cc->GetArmorColorId(4, 1), 7u);
    EXPECT_EQ(m_cc->GetArmorDyeChannelCount(4), 3u);
    // Without armour in the slot: 0, nothing stored.
    EXPECT_EQ(m_cc->GetArmorColorId(3, 0), 0u);
    EXPECT_FALSE(m_cc->SetArmorColor(7, 3, 0));
    EXPECT_EQ(m_cc->GetColorOverride(3, 0), 0u);
    EXPECT_EQ(m_cc->GetArmorDyeChannelCount(3), 0u);
    m_cc->Release();
    EXPECT_EQ(m_cc->GetColorOverride(4, 1), 0u);
}

TEST_F(CcContextTest, TheRequestCarriesTheCreationAndRefusesWhatItMustNot) {
    m_content.AddPreset(PresetText(FullLook(2, 1), 600), 9);
    m_cc->SetMaxLevelMode(true);
    ASSERT_TRUE(m_cc->Begin());
    ASSERT_TRUE(m_cc->SetSex(1));
    const std::vector<MsgPeerMessage> sent = SentTo(m_worldGame, [&] {
        MissionClientContext()->Join().redirect.redirectType = MS_REDIRECT_TYPE_CHAR_CREATE;
        // Without a name nothing goes.
        EXPECT_FALSE(m_cc->CreateCharacter());
        ASSERT_TRUE(m_cc->SetName(u"Tamsin"));
        // 255 at index 33 may go; at index 32 it may not.
        m_cc->SetAppearance(33, 255);
        m_cc->SetAppearance(32, 255);
        EXPECT_FALSE(m_cc->CreateCharacter());
        m_cc->SetAppearance(32, 33);
        // An appearance the check refuses does not go either.
        m_content.badIndex = 12;
        EXPECT_FALSE(m_cc->CreateCharacter());
        m_content.badIndex = -1;
        EXPECT_TRUE(m_cc->CreateCharacter());
    });
    ASSERT_EQ(sent.size(), 1u);
    const MsgPeerMessage& message = sent[0];
    EXPECT_EQ(message.id, 280u);
    EXPECT_EQ(message.Text(0), u"Tamsin");
    const std::string appearance = message.Bytes(1);
    ASSERT_EQ(appearance.size(), 48u);
    EXPECT_EQ(static_cast<uint8_t>(appearance[0]), 1);
    EXPECT_EQ(static_cast<uint8_t>(appearance[27]), 2);
    EXPECT_EQ(static_cast<uint8_t>(appearance[29]), 1);
    EXPECT_EQ(static_cast<uint8_t>(appearance[33]), 255);
    EXPECT_EQ(appearance.substr(45), std::string(3, '\0'));
    EXPECT_EQ(message.U(2), 9u);
    EXPECT_EQ(message.U(3), 80u);
    EXPECT_EQ(message.U(4), 8u);
    // The scars' and the closed question's answers, ascending.
    const std::vector<uint8_t> answers = Answers();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_EQ(message.fields[5].items.size(), 2u);
    for (size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(message.fields[5].items[i].at(0).number, answers[i]);
    // The colours of slots 2 to 7: the preset gave slots 0 to 5.
    EXPECT_EQ(message.U(6 + 0), 608u);
    EXPECT_EQ(message.U(6 + 15), 623u);
    EXPECT_EQ(message.U(6 + 16), 0u);
}

}  // namespace
}  // namespace CharCreate
