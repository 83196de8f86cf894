// Skill facts as lines of text, worked out for a source, decoded with the
// game's English wording of their texts; and the character source's
// defaults once its character went away.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Vara/Char/CharSkillScript.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFactText.h"
#include "Vara/Ui/Widgets/SkillDescription/SdSource.h"
#include "tests/Engine/Text/TextTestSupport.h"

using namespace Ui;

namespace {

constexpr uint32_t SD_LABEL = 900;

SdFactCell SdInt(int32_t v) { return {SD_CELL_INTEGER, static_cast<uint32_t>(v)}; }
SdFactCell SdNumber(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return {SD_CELL_NUMBER, bits};
}
SdFactCell SdMs(uint64_t ms) { return {SD_CELL_DURATION, ms}; }
SdFactView SdFact(uint32_t dataType, uint32_t label) {
    SdFactView fact;
    fact.dataType = dataType;
    fact.labelText = label;
    return fact;
}

// A source whose power and level the test sets.
class CSdFixedSource final : public CSdSource {
public:
    CSdFixedSource(uint32_t power, uint32_t level) : m_power(power), m_level(level) {}
    uint32_t GetAttribute(uint32_t attribute) const override { return attribute == 1 ? m_power : 0; }
    uint32_t GetLevel() const override { return m_level; }

private:
    uint32_t m_power, m_level;
};

class SdFactTextTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        static const struct {
            uint32_t id;
            const char16_t* text;
        } TEXTS[] = {
            {47494, u"%str1%: %str2%"}, {49626, u"%str1% (%str2%s)"}, {49627, u"%str1%"},
            {111558, u"%str1% (%str2%)"}, {129853, u"%str1% (%num1%x)"}, {47760, u"%num1%"},
            {48366, u"Damage"}, {49204, u"%str1% second"}, {49808, u"%str1%s"}, {49780, u"%num1%"},
            {49787, u"%str1%"}, {49789, u""}, {49800, u"?"}, {187503, u"Revive"}, {48645, u"%num1%"}, {49177, u"%num1% %str1%"},
            {48963, u"minute"}, {47546, u"second"}, {47578, u"min"}, {47687, u"s"}, {49779, u" "},
            {SD_LABEL, u"Might"},
        };
        for (const auto& t : TEXTS)
            m_strings.Set(0, t.id, t.text);
    }
    std::string Line(const SdFactView& fact, CSdSource* source = nullptr) {
        return Narrow(Decode(WordsOf(SdFactGetText(fact, false, nullptr, source))));
    }
};

TEST_F(SdFactTextTest, FactsReadTheirLabelAndValueByDataType) {
    SdFactView labelOnly = SdFact(16, SD_LABEL);
    SdFactView range = SdFact(4, SD_LABEL);
    range.cells[0] = SdNumber(599.2f);
    SdFactView noLabel = SdFact(16, 0);
    SdFactView unknown = SdFact(19, SD_LABEL);
    SdFactView pastTheTexts = SdFact(16, 0xFFFFFFFF);  // no text id: the error, no assertion
    SdFactView noArea = SdFact(13, SD_LABEL);
    noArea.cells[0].bits = 10;  // past the area types: the label alone
    SdFactView interact = SdFact(14, SD_LABEL), noInteract = SdFact(14, SD_LABEL);
    interact.cells[1].bits = 2;
    noInteract.cells[1].bits = 7;  // past the interact types: the missing name, no assertion
    const struct {
        const SdFactView& fact;
        const char* want;
    } cases[] = {
        {labelOnly, "Might"},                                        // type 16: the label alone
        {range, "Might: 600"},                                       // a number, rounded up
        {noLabel, "((ERROR: NO TEXT FOR THIS FACT!))"},              // a missing label shows the error
        {unknown, "ERROR: NO FACT DEF FOR THIS SKILL FACT"},         // past the known kinds
        {pastTheTexts, "((ERROR: NO TEXT FOR THIS FACT!))"},
        {noArea, "Might"},
        {interact, "Might: Revive"},
        {noInteract, "Might: ?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.fact), c.want) << c.fact.dataType;
}

TEST_F(SdFactTextTest, DurationsBelowAMinuteInQuartersFromAMinuteAsATimeAndOneSecondUnwrapped) {
    const struct {
        uint32_t dataType;
        uint64_t ms;
        const char* want;
    } cases[] = {
        {2, 59900, "Might (60s)"},        // 59.9 s: the quarter number, rounded
        {2, 60000, "Might (1 min)"},      // from 60 s: the duration text
        {2, 2250, "Might (2\xC2\xBCs)"},  // a quarter
        {2, 0, "Might"},                  // no duration
        {12, 1000, "Might: 1 second"},    // exactly one second: not wrapped
        {12, 2000, "Might: 2 seconds"},
        {12, 500, "Might: \xC2\xBD seconds"},
    };
    for (const auto& c : cases) {
        SdFactView fact = SdFact(c.dataType, SD_LABEL);
        fact.cells[c.dataType == 2 ? 2 : 0] = SdMs(c.ms);
        EXPECT_EQ(Line(fact), c.want) << c.dataType << " " << c.ms;
    }
}

TEST_F(SdFactTextTest, DamageIsAtLeastOneAHitAndCountsItsHits) {
    // Power 1000 at level 10 against that level's defence.
    const double defence = ConstGetMonsterDefense(10) + ConstGetMonsterAttribute(10);
    ASSERT_GT(defence, 0);
    const uint32_t each = static_cast<uint32_t>(std::lround(1.5 * (1000 / defence) * 200));
    ASSERT_GT(each, 1u);
    CSdSourceRef strong(new CSdFixedSource(1000, 10));
    CSdSourceRef weak(new CSdFixedSource(0, 10));
    const struct {
        CSdSource* source;
        int32_t hits;
        std::string want;
    } cases[] = {
        {strong.Get(), 1, "Damage: " + std::to_string(each)},
        {strong.Get(), 3, "Damage (3x): " + std::to_string(3 * each)},
        {weak.Get(), 1, "Damage: 1"},       // below 1: 1
        {weak.Get(), 3, "Damage (3x): 3"},  // 1 a hit
        {nullptr, 0, "Damage: 1"},          // no source, no hits
    };
    for (const auto& c : cases) {
        SdFactView fact = SdFact(11, 0);
        fact.cells[0] = SdInt(200);
        fact.cells[1] = SdNumber(1.5f);
        fact.cells[2] = SdInt(c.hits);
        std::string line = Line(fact, c.source);
        std::erase(line, ',');  // the thousands' separator
        EXPECT_EQ(line, c.want) << c.hits;
    }
}

TEST_F(SdFactTextTest, CellsOfAnotherTypeReadAsNothing) {
    SdFactView fact = SdFact(11, 0);
    fact.cells[0] = SdNumber(200);  // not an integer: base 0
    fact.cells[2] = SdMs(3);        // not an integer: one hit
    EXPECT_EQ(Line(fact), "Damage: 1");
    EXPECT_EQ(SdCellAttribute(SdInt(3)), -1);
    EXPECT_EQ(SdCellInt({SD_CELL_INTEGER_PAIR, 7ull << 32 | 2}), 7);
    EXPECT_EQ(SdCellNumber({SD_CELL_NUMBER, 0x7FC00000}), 0.0f);  // a NaN reads as 0
}

// A skill whose script has a range parameter: a reference cell carries the
// parameter's key in its low word and the index of its name in the high one.
class CSdRangeScript final : public ISkillScriptSource {
public:
    CSdRangeScript() {
        uint32_t bits;
        const float range = 599.2f;
        std::memcpy(&bits, &range, sizeof bits);
        m_value = ContentValueInit(SD_CELL_NUMBER);
        std::memcpy(m_value.payload, &bits, sizeof bits);
        m_params[0] = {u"Range", 5, &m_value};
    }
    bool GetParams(const void* skillDef, const SkillScriptParam** params, uint32_t* count) override {
        if (skillDef != &s_skill)
            return false;
        *params = m_params;
        *count = 1;
        return true;
    }
    bool ReadReference(const ContentValueCell& cell, const char16_t** name, uint32_t* key) override {
        uint32_t words[2];
        std::memcpy(words, cell.payload, sizeof words);
        static const char16_t* const NAMES[] = {u"range", u"Reach"};
        if (words[1] >= 2)
            return false;
        *key = words[0];
        *name = NAMES[words[1]];
        return true;
    }
    static inline const int s_skill = 0;

private:
    ContentValueCell m_value;
    SkillScriptParam m_params[1];
};

TEST_F(SdFactTextTest, ACellNamingAScriptParameterShowsTheParametersValue) {
    CSdRangeScript script;
    SkillSetScriptSource(&script);
    const auto reference = [](uint32_t key, uint32_t name) {
        return SdFactCell{CONTENT_VALUE_SCRIPT_PARAM, static_cast<uint64_t>(name) << 32 | key};
    };
    const struct {
        SdFactCell cell;
        const void* skill;
        bool resolves;
    } cases[] = {
        {reference(5, 0), &CSdRangeScript::s_skill, true},   // the name without regard to case
        {reference(6, 0), &CSdRangeScript::s_skill, false},  // another key: nothing answers
        {reference(5, 1), &CSdRangeScript::s_skill, false},  // another name
        {reference(5, 0), nullptr, false},                   // no skill, no script
    };
    for (const auto& c : cases) {
        SdFactView range = SdFact(4, SD_LABEL);
        range.cells[0] = c.cell;
        range.cells[1] = SdInt(3);
        SdFactResolveScriptParams(&range, c.skill);
        EXPECT_EQ(range.cells[1].type, SD_CELL_INTEGER);  // a plain cell is left alone
        if (c.resolves) {
            EXPECT_EQ(Line(range), "Might: 600");
        } else {
            // The reference stays as it was and reads as no number.
            EXPECT_EQ(range.cells[0].type, CONTENT_VALUE_SCRIPT_PARAM);
            EXPECT_EQ(range.cells[0].bits, c.cell.bits);
            EXPECT_EQ(SdCellNumber(range.cells[0]), 0.0f);
        }
    }
    SkillSetScriptSource(nullptr);
}

}  // namespace
