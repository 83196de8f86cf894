/*
 * Tests how XML replies turn into stored app data entries and listener calls. The fixture builds a
 * key table, attaches a recorder as listener and sends XML through the parser into the data
 * object; the tests then compare the recorded log, which shows order as well as content, with what
 * lookups return. Entries carry over between Apply calls within one test, but not from one test to
 * the next. A last group expects assertions from malformed key tables.
 */
#include "Services/RapidAppData/RapidAppData.h"

#include "Core/Basics/DataCheck.h"
#include "Services/RapidXml/XParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

constexpr RadKeyDef s_keys[] = {{1, "Name"}, {2, "Vote"}, {7, "Map"}};

struct Recorder : IRadListener {
    std::vector<std::string> log;
    void OnRemoved(const CRadEntry& e) override { log.push_back("-" + Describe(e)); }
    void OnChanged(const CRadEntry& e) override { log.push_back("+" + Describe(e)); }
    // Gives key id, sub key, scope and value, so with the sign in front +2/abc/=4 is a change of
    // Vote_abc to 4 without a scope.
    static std::string Describe(const CRadEntry& e) {
        return std::to_string(e.keyId) + "/" + e.subKey.Str() + "/" + e.scope.Str() + "=" + e.value.Str();
    }
};

class RapidAppData : public testing::Test {
protected:
    void SetUp() override {
        m_keys.Build(s_keys, 3);
        m_data.SetListener(&m_recorder);
    }
    // Text and parser die when this returns, yet the tests read values afterwards, so the data
    // must keep copies of what it took from the tree. A failed ASSERT_NE leaves just this helper,
    // not the calling test.
    void Apply(const char* xml) {
        std::string text = xml;
        XParser parser;
        IXmlNode* root = parser.Parse(text.data());
        ASSERT_NE(root, nullptr);
        m_data.ApplyAppData(root);
    }

    // Declared before m_data, which receives its address on construction. The table is filled
    // later, in SetUp, so m_data has to see it through that pointer.
    CRadKeyDefs m_keys;
    CRadData m_data{&m_keys};
    Recorder m_recorder;
};

TEST_F(RapidAppData, KeyTable) {
    EXPECT_EQ(m_keys.FindId("Vote"), 2u);
    EXPECT_EQ(m_keys.FindId("vote"), RAD_KEY_ID_INVALID);
    EXPECT_EQ(m_keys.FindId(nullptr), RAD_KEY_ID_INVALID);
    EXPECT_STREQ(m_keys.FindName(7), "Map");
    CRadKeyDefs empty;
    EXPECT_EQ(empty.FindId("Vote"), RAD_KEY_ID_INVALID);
}

TEST_F(RapidAppData, ScopesSubKeysAndOrder) {
    // Ids decide the log order: Name (1) precedes Vote (2) although Vote comes first in the XML.
    // The part after the dot becomes the entry's scope, so vl2cn.Team2 gives Team2. Vote_ with
    // nothing behind the underscore is dropped and does not overwrite 3 with 5.
    Apply("<Reply><AppData>"
          "<Vote scope='vl2cn'>3</Vote>"
          "<Name scope='vl2cn.Team2'>Blue</Name>"
          "<Vote_abc scope='vl2cn'>4</Vote_abc>"
          "<Vote_ scope='vl2cn'>5</Vote_>"
          "<Map scope='vl2cnx'>6</Map>"
          "<Map scope='other'>6</Map>"
          "<Map>6</Map>"
          "<Unknown_x scope='vl2cn'>6</Unknown_x>"
          "<Vote_def scope='vl2cn'>8</Vote_def>"
          "</AppData></Reply>");
    // Equal ids keep their creation order; other games, bad scopes and
    // unknown names are left out.
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"+1//Team2=Blue", "+2//=3", "+2/abc/=4", "+2/def/=8"}));
    ASSERT_EQ(m_data.Count(), 4u);
    EXPECT_EQ(m_data.FindFirst(2)->value, "3");
    EXPECT_EQ(m_data.Find(2, "def", nullptr)->value, "8");
    EXPECT_EQ(m_data.Find(1, nullptr, "Team3"), nullptr);
    EXPECT_EQ(m_data.Find(1, "x", nullptr), nullptr);

    // Removal of an existing entry and of one that never was.
    m_recorder.log.clear();
    // An element without a value removes its entry. Map was not stored, so its removal causes no
    // call.
    Apply("<AppData><Vote_abc scope='vl2cn'/><Map scope='vl2cn'/></AppData>");
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"-2/abc/=4"}));
    EXPECT_EQ(m_data.Count(), 3u);
}

// An entry without scope or sub key is its own entry: it neither takes over
// a scoped or suffixed one that came first nor removes it.
TEST_F(RapidAppData, AnUnscopedUpdateLeavesTheScopedEntriesAlone) {
    Apply("<AppData><Name scope='vl2cn.Team3'>Reds</Name><Vote_abc scope='vl2cn'>4</Vote_abc></AppData>");
    Apply("<AppData><Name scope='vl2cn'>Guild</Name><Vote scope='vl2cn'>1</Vote></AppData>");
    ASSERT_EQ(m_data.Count(), 4u);
    EXPECT_EQ(m_data.Find(1, nullptr, "Team3")->value, "Reds");
    EXPECT_EQ(m_data.Find(2, "abc", nullptr)->value, "4");
    EXPECT_EQ(m_data.FindFirst(1)->value, "Reds");
    // Sorted by id, then by creation: Reds, Guild, 4, 1. That is why FindFirst(1) above returns
    // the older, scoped Reds.
    EXPECT_EQ(m_data.At(1).value, "Guild");
    EXPECT_EQ(m_data.At(3).value, "1");

    // Removing the unscoped ones leaves the scoped and suffixed values.
    m_recorder.log.clear();
    Apply("<AppData><Name scope='vl2cn'/><Vote scope='vl2cn'/></AppData>");
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"-1//=Guild", "-2//=1"}));
    ASSERT_EQ(m_data.Count(), 2u);
    EXPECT_EQ(m_data.Find(1, nullptr, "Team3")->value, "Reds");
    EXPECT_EQ(m_data.Find(2, "abc", nullptr)->value, "4");
}

TEST_F(RapidAppData, FullReplacement) {
    Apply("<AppData><Vote scope='vl2cn'>1</Vote><Map scope='vl2cn'>2</Map></AppData>");
    m_recorder.log.clear();
    // Vote stays marked until Flush and is reported as removed with its old value. The update
    // takes Map up again, so it shows as a change from 2 to 9 and not as a removal.
    m_data.MarkAllRemoved();
    RadUpdate update;
    update.name = "Map";
    update.value = "9";
    m_data.ApplyUpdate(update);
    m_data.Flush();
    EXPECT_EQ(m_recorder.log, (std::vector<std::string>{"-2//=1", "+7//=9"}));
}

TEST_F(RapidAppData, OverlongValueIsSkipped) {
    // The limit itself is already too long: one character fewer is the longest value kept.
    // Skipping Vote does not stop the Map after it.
    std::string xml = "<AppData><Vote scope='vl2cn'>" + std::string(MAX_APPDATA_VALUE_LENGTH, 'x') +
                      "</Vote><Map scope='vl2cn'>" + std::string(MAX_APPDATA_VALUE_LENGTH - 1, 'y') + "</Map></AppData>";
    Apply(xml.c_str());
    ASSERT_EQ(m_data.Count(), 1u);
    EXPECT_EQ(m_data.At(0).keyId, 7u);
}

TEST_F(RapidAppData, AReplyWithoutAppDataChangesNothing) {
    Apply("<AppData><Vote scope='vl2cn'>1</Vote></AppData>");
    m_recorder.log.clear();
    const unsigned failures = DataCheckGetFailures();
    Apply("<Reply><Other/></Reply>");
    EXPECT_TRUE(m_recorder.log.empty());
    EXPECT_EQ(m_data.Count(), 1u);
    // A missing AppData element counts as one data check failure; it is not taken as an empty set
    // that would remove the entries.
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
}

class RapidAppDataAssert : public TestDataHome {};

TEST_F(RapidAppDataAssert, BadKeyTables) {
    constexpr RadKeyDef duplicateId[] = {{1, "A"}, {1, "B"}};
    constexpr RadKeyDef duplicateName[] = {{1, "A"}, {2, "A"}};
    constexpr RadKeyDef invalid[] = {{RAD_KEY_ID_INVALID, "A"}};
    constexpr RadKeyDef empty[] = {{3, ""}};
    EXPECT_ASSERTION(CRadKeyDefs().Build(duplicateId, 2), "duplicate app data key id");
    EXPECT_ASSERTION(CRadKeyDefs().Build(duplicateName, 2), "duplicate app data key name");
    EXPECT_ASSERTION(CRadKeyDefs().Build(invalid, 1), "invalid key id");
    EXPECT_ASSERTION(CRadKeyDefs().Build(empty, 1), "empty key name");
}

}  // namespace
