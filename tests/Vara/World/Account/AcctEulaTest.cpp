// The licence agreement files written with the pack writer into the test
// archive and read back by the launcher's calls: the file of each territory
// and of "yotd", the language-0 fallback, entries for no language of the
// client's, a missing file or chunk; and the conduct page, which opens only
// web addresses the content names.

#include "Vara/World/Account/AcctEula.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/File3/FileId.h"
#include "Vara/Param/Param.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace AccountClient {
namespace {

struct EulaEntry {
    uint8_t language;
    const char16_t* text;
};

TArray<uint8_t> EulaFile(const std::vector<EulaEntry>& entries, uint8_t version, uint32_t chunk = EULA_CHUNK) {
    std::vector<PackEulaLanguageV0> languages;
    for (const EulaEntry& entry : entries)
        languages.push_back({entry.language, const_cast<char16_t*>(entry.text)});
    PackEulaV0 root = {static_cast<uint32_t>(languages.size()), languages.data(), version};
    IPackFile* pack = PackFileCreateEmpty(EULA_FILE_TYPE);
    pack->WriteChunk(chunk, 0, PACK_EULA_V0, &root);
    TArray<uint8_t> bytes;
    EXPECT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
    pack->Release();
    return bytes;
}

class AcctEulaTest : public WorldContextTest {
protected:
    void TearDown() override {
        ParamSetFlag(PARAM_FLAG_YOTD, 0);
        WorldContextTest::TearDown();
    }
    void WriteEula(uint32_t territory, bool yotd, const TArray<uint8_t>& bytes) {
        char16_t name[3];
        EulaFileName(territory, yotd, name);
        WriteBytes(FileConvertPathToId(name, nullptr), bytes);
    }
    static std::u16string Text(uint32_t territory, uint32_t language) {
        TString<char16_t> text;
        AccountCliGetEulaString(territory, language, &text);
        return text.Str();
    }
};

TEST_F(AcctEulaTest, EachTerritoryReadsItsFileAndALanguageWithoutTextReadsLanguageZeros) {
    WriteEula(0, false, EulaFile({{0, u"Terms."}, {2, u"Bedingungen."}, {1, u""}}, 4));
    WriteEula(3, false, EulaFile({{0, u"Territory three."}}, 9));
    for (uint32_t territory : {0u, 1u, 8u}) {
        SCOPED_TRACE(territory);
        EXPECT_EQ(Text(territory, 2), u"Bedingungen.");
        EXPECT_EQ(Text(territory, 1), u"Terms.");  // empty text
        EXPECT_EQ(Text(territory, 5), u"Terms.");  // no entry
        EXPECT_EQ(AccountCliGetEulaVersion(territory), 4u);
    }
    EXPECT_EQ(Text(3, 2), u"Territory three.");
    EXPECT_EQ(AccountCliGetEulaVersion(3), 9u);
    // "yotd" wins over the territory; without its file the text is empty.
    ParamSetFlag(PARAM_FLAG_YOTD, 1);
    m_log.Take();
    EXPECT_EQ(Text(3, 0), u"");
    EXPECT_EQ(AccountCliGetEulaVersion(3), 0u);
    EXPECT_FALSE(m_log.Take().empty());
    WriteEula(0, true, EulaFile({{0, u"Year of the dragon."}}, 1));
    EXPECT_EQ(Text(3, 0), u"Year of the dragon.");
}

TEST_F(AcctEulaTest, AnEntryForNoLanguageOfTheClientsIsSkippedAndTheLastOfALanguageWins) {
    WriteEula(0, false, EulaFile({{7, u"Seven."}, {0, u"First."}, {255, u"Last."}, {0, u"Second."}}, 2));
    m_log.Take();
    EXPECT_EQ(Text(0, 0), u"Second.");
    const std::vector<std::string> log = m_log.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("language 7"), std::string::npos) << log[0];
    // A file whose chunk is another: no text, nothing else lost.
    WriteEula(0, false, EulaFile({{0, u"Elsewhere."}}, 2, PackFourCC("othr")));
    EXPECT_EQ(Text(0, 0), u"");
    EXPECT_EQ(AccountCliGetEulaVersion(0), 0u);
    // Bytes that are no pack file.
    TArray<uint8_t> junk;
    junk.Assign(reinterpret_cast<const uint8_t*>("not a pack file"), 15);
    WriteEula(0, false, junk);
    EXPECT_EQ(Text(0, 0), u"");
}

TEST_F(AcctEulaTest, TheConductPageOpensOnlyAWebAddressTheContentNames) {
    EXPECT_FALSE(AccountCliOpenConductPage());  // no record
    CContentPackBuilder pack(0);
    const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
    const uint8_t bytes[16] = {0x59, 0xBC, 0xCD, 0x00, 0x96, 0xA5, 0x42, 0x43,
                               0x92, 0x80, 0x06, 0x82, 0xAD, 0x19, 0xD1, 0xC2};
    Guid guid;
    std::memcpy(&guid, bytes, sizeof guid);
    const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_CONFIGURATION, ns, &guid, 0, 0,
                                                                 nullptr, nullptr, ContentSchema::CONFIG_RECORD_BYTES));
    pack.SetU32(at + ContentSchema::CONFIG_RECORD_VALUE, 345);
    // A command for the shell is no web address: it is refused, not opened.
    pack.SetTextSlot(at + ContentSchema::CONFIG_RECORD_VALUE + 8, u"file:///etc/passwd; xterm");
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    m_log.Take();
    EXPECT_FALSE(AccountCliOpenConductPage());
    const std::vector<std::string> log = m_log.Take();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("refused"), std::string::npos) << log.back();
    EXPECT_EQ(log.back().find("passwd"), std::string::npos) << log.back();
}

}  // namespace
}  // namespace AccountClient
