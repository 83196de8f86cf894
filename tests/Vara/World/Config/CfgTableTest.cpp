// The configuration table over content packs: values found, missing and
// mistyped, records named by the configuration, the cache that retries a
// miss, the single report per id, and the flag word.

#include <gtest/gtest.h>

#include <cstring>

#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Config/CfgApi.h"
#include "Vara/World/Config/CfgContext.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Config/CfgTableInt.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// Configuration ids are looked up against a small content pack, and both the answers and the
// logged reports are checked. An id is turned into a GUID by CfgTableRowGuid, and the record under
// that GUID decides the outcome: a configuration of the right type supplies the value, anything
// else leads to the compiled default and a report. WriteContent builds and loads the pack, so a
// test that skips it sees a table without content. Reports() drains the log, which ties each
// report to the lookups made since the previous call.
constexpr uint32_t INTEGER = Content::CONTENT_TYPE_INTEGER;
constexpr uint32_t NUMBER = Content::CONTENT_TYPE_NUMBER;
// Serves both as the record type of the skills in the pack and as the value type of configuration
// 4.
constexpr uint32_t SKILL = 47;

class CfgTableTest : public WorldContextTest {
protected:
    // Configuration records for ids 1 (an integer), 5 (a number where an
    // integer belongs) and 4 (a skill record); a skill record under id 3's
    // Guid and another under id 651's.
    void WriteContent() {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
        pack.SetStandardTypeInfo(SKILL);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // This GUID belongs to no configuration row written here; configuration 4 leads to the
        // skill through its value.
        const Guid skillGuid = MakeGuid(4700);
        const uint32_t skill = pack.AddStandardRecord(SKILL, global, &skillGuid, 0, 1, u"Skills.Leap", nullptr);
        AddConfig(&pack, global, 1, ContentValueInitInteger(777));
        AddConfig(&pack, global, 5, ContentValueInitNumber(0.5f));
        const uint32_t named = AddConfig(&pack, global, 4, ContentValueInit(SKILL));
        // ContentValueInit was given only the type, so the record the value names is linked
        // afterwards, in the slot 8 bytes into the value.
        pack.SetLocalSlot(pack.RecordOffset(named) + ContentSchema::CONFIG_RECORD_VALUE + 8, pack.RecordOffset(skill));
        // These skills sit directly under a row's GUID, with data ids 103 and 751. Id 3 is asked
        // for as a record and succeeds; id 651 is asked for as an integer and falls back.
        for (uint32_t config : {3u, 651u}) {
            const Guid guid = CfgTableRowGuid(config);
            pack.AddStandardRecord(SKILL, global, &guid, 0, 100 + config, u"Skills.Named", nullptr);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    std::vector<std::string> Reports() {
        std::vector<std::string> reports;
        // Lines without the marker are skipped, and whatever precedes it in a line is cut off.
        for (const std::string& line : m_log.Take())
            if (line.find("CfgTable:") != std::string::npos)
                reports.push_back(line.substr(line.find("CfgTable:")));
        return reports;
    }
    static std::string GuidText(uint32_t config) {
        // Room for the 36 characters of the GUID and the terminator.
        char text[37];
        GuidToStr(CfgTableRowGuid(config), text, 37);
        return text;
    }
};

TEST_F(CfgTableTest, ValuesComeFromContentOrFallBackToTheCompiledDefaultWithOneReport) {
    WriteContent();
    m_log.Take();
    const struct {
        uint32_t config;
        uint32_t type;
        float expected;  // integers compare exactly as floats here
        const char* report;
    } cases[] = {
        {1, INTEGER, 777, nullptr},                                               // present
        {2, NUMBER, 1.2f, "CfgTable: Unable to find %, using default value."},     // missing
        {5, INTEGER, 2, "CfgTable: Configuration % has type mismatch, using default value."},
        {651, INTEGER, 180, "CfgTable: % is not of type configuration, using default value."},
        {652, INTEGER, 1800, "CfgTable: Unable to find %, using default value."},
    };
    for (const auto& c : cases) {
        // Both rounds must give the same value, while the log is read only after the second, so a
        // repeated report would show up as an extra line.
        for (int round = 0; round < 2; ++round) {
            const ContentValueCell* cell = CfgTableGetValue(c.config, c.type);
            ASSERT_NE(cell, nullptr);
            // A fallback cell carries the type asked for, not the one found: id 5 holds the number
            // 0.5 in content but comes back as the integer 2. The getter below is chosen on that
            // basis.
            EXPECT_EQ(cell->type, c.type) << c.config;
            const float value = c.type == NUMBER ? ContentValueGetNumber(*cell)
                                                 : static_cast<float>(ContentValueGetInteger(*cell));
            EXPECT_FLOAT_EQ(value, c.expected) << c.config;
        }
        std::vector<std::string> expected;
        if (c.report) {
            std::string text = c.report;
            // The placeholder stands for the GUID of the row, as the log prints it.
            text.replace(text.find('%'), 1, GuidText(c.config));
            expected.push_back(text);
        }
        // The second lookup of the same id says nothing more.
        EXPECT_EQ(Reports(), expected) << c.config;
    }
    EXPECT_TRUE(CfgTableHasValue(1));
    // True although the record is a skill and its value fell back to 180; id 2 also has a default
    // but no record, and gives false.
    EXPECT_TRUE(CfgTableHasValue(651));
    EXPECT_FALSE(CfgTableHasValue(2));
}

TEST_F(CfgTableTest, RecordsNamedByAConfigurationComeDirectlyOrThroughAConfigurationRecord) {
    WriteContent();
    m_log.Take();
    // Starts as true so that the false expected below must have been written by the call.
    bool isConfiguration = true;
    const void* direct = CfgTableGetDef(3, SKILL, &isConfiguration);
    ASSERT_NE(direct, nullptr);
    EXPECT_FALSE(isConfiguration);
    // 100 plus the id, as WriteContent numbered it.
    EXPECT_EQ(U32(direct, ContentSchema::RECORD_DATA_ID), 103u);
    const void* configured = CfgTableGetDef(4, SKILL, &isConfiguration);
    ASSERT_NE(configured, nullptr);
    EXPECT_TRUE(isConfiguration);
    // The value names the skill itself, the same record a search by its own GUID finds.
    EXPECT_EQ(ContentValueGetRecord(*CfgTableGetValue(4, SKILL), SKILL),
              ContentContext()->FindByGuid(MakeGuid(4700)));
    EXPECT_TRUE(Reports().empty());
    // Nothing is compiled in to stand for a record, so the result is null and the report mentions
    // no default. The flag was left true by the call before, so a miss has to write it as well.
    EXPECT_EQ(CfgTableGetDef(6, 96, &isConfiguration), nullptr);
    EXPECT_FALSE(isConfiguration);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"CfgTable: Unable to find " + GuidText(6) + " in content."}));
}

TEST_F(CfgTableTest, AMissIsNotCachedAndTheContentRulesReadTheTableOnlyForTheRowsItKnows) {
    // Before the common set loads nothing is found; afterwards the same
    // context finds the record.
    EXPECT_FALSE(CfgTableHasValue(1));
    // The compiled default for id 1, which gives way to 777 once the pack is loaded.
    EXPECT_EQ(ContentConfigGetInteger(1), 10000);
    WriteContent();
    EXPECT_TRUE(CfgTableHasValue(1));
    EXPECT_EQ(ContentConfigGetInteger(1), 777);
    // The pack has no record for id 2, so the default still answers after loading.
    EXPECT_FLOAT_EQ(ContentConfigGetNumber(2), 1.2f);
    EXPECT_EQ(ContentConfigGetValue(300), nullptr);  // a row this build has no data for
    // The first id past the table gives null here, whereas CfgTableGetValue asserts on it.
    EXPECT_EQ(ContentConfigGetValue(CFG_CONFIGS), nullptr);
}

TEST_F(CfgTableTest, TheSecondFlagIsSetAtCreationAndTheAccountMayClearIt) {
    EXPECT_TRUE(CfgApiGetFlag1());
    EXPECT_FALSE(CfgApiGetOverride());
    EXPECT_TRUE(CfgApiGetNotOverride());
    CfgApiSetFlag1(false);
    EXPECT_FALSE(CfgApiGetFlag1());
    CfgApiSetFlag1(true);
    EXPECT_TRUE(CfgApiGetFlag1());
    // Compares the whole word: after clearing and setting again, FLAG_1 is the only bit on.
    EXPECT_EQ(ConfigClientContext()->GetFlags(), ConfigClient::CContext::FLAG_1);
}

using CfgTableDeathTest = CfgTableTest;

// No pack is written, since both calls are wrong whatever the content holds: row 1 is declared as
// an integer, and CFG_CONFIGS is one past the last valid index.
TEST_F(CfgTableDeathTest, AskingWithAnotherTypeOrPastTheTableIsTheCallersMistake) {
    EXPECT_ASSERTION(CfgTableGetValue(1, NUMBER), "configMapping.contentType == contentType");
    EXPECT_ASSERTION(CfgTableGetValue(CFG_CONFIGS, INTEGER), "configMapping.config < arrsize(m_cachedConfigs)");
}

}  // namespace
