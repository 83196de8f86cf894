/*
 * Checks the helpers that the PvP records are built on: duration texts, names of enumerated
 * values, XML field access and the reporting of a failed read. Durations are parsed, formatted and
 * parsed again, with most attention to the ends of the 32-bit and 64-bit ranges. The XML tests
 * show what each reader returns for good, bad, empty and absent fields, since those cases differ
 * between readers.
 */
#include "Services/Pvp/PvpUtil.h"

#include "Core/Platform/Common/Startup.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestExitMark.h"

namespace {

class PvpUtil : public testing::Test {
protected:
    // Constructed before SetUp runs, so it precedes the startup calls; TearDown calls Run after
    // the test body.
    TestExitMark m_exits;
    void SetUp() override {
        StsInetErrorStartup();
        PvpStartup();
    }
    void TearDown() override { m_exits.Run(); }
};

TEST_F(PvpUtil, DurationTexts) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t ms;
    };
    // The fallback is 77. Empty and null text succeed with it, while bad text fails and also
    // stores it. A number without a unit means milliseconds only when it stands alone, so "5 3h"
    // is refused, and "3H" fails because units are lower case. "2d 3h" is 172800000 + 10800000.
    // The text ending in 295ms is exactly 4294967295, so one millisecond more no longer fits.
    const Case cases[] = {
        {"2d 3h", true, 183600000}, {"1500ms", true, 1500}, {"1500", true, 1500},   {"1m30s", true, 90000},
        {"1w", true, 604800000},    {" 2s ", true, 2000},   {"5 3h", false, 77},    {"3H", false, 77},
        {"h", false, 77},           {"", true, 77},         {nullptr, true, 77},    {"4294967295", true, 4294967295u},
        // Values past 32 bits are refused rather than wrapped.
        {"4294967296", false, 77},  {"50d", false, 77},     {"49d 17h 2m 47s 295ms", true, 4294967295u},
        {"49d 17h 2m 47s 296ms", false, 77},
    };
    for (const Case& c : cases) {
        // Starts at 1, a value no case expects, so a parse that stores nothing is noticed.
        uint32_t ms = 1;
        EXPECT_EQ(PvpDurationParse(&ms, c.text, 77), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(ms, c.ms) << (c.text ? c.text : "null");
    }
    uint64_t ms64 = 0;
    EXPECT_TRUE(PvpDurationParse64(&ms64, "50d", 0));
    EXPECT_EQ(ms64, 50ull * 86400000);
    // 30500568904 whole weeks fit in 64 bits and one more does not, so the fallback 5 is stored.
    EXPECT_FALSE(PvpDurationParse64(&ms64, "30500568905w", 5));
    EXPECT_EQ(ms64, 5u);
}

TEST_F(PvpUtil, DurationFormat) {
    struct Case {
        uint64_t ms;
        const char* text;
    };
    // Units that are zero are left out, except that 0 itself becomes "0ms". 90061001 is 86400000 +
    // 3600000 + 60000 + 1000 + 1, one of each unit from day to millisecond.
    const Case cases[] = {{0, "0ms"}, {1, "1ms"}, {604800000, "1w"}, {90061001, "1d 1h 1m 1s 1ms"}, {90000, "1m 30s"}};
    char text[PVP_DURATION64_CHARS];
    for (const Case& c : cases) {
        // The returned count includes the terminator.
        EXPECT_EQ(PvpDurationFormat64(text, sizeof text, c.ms), strlen(c.text) + 1);
        EXPECT_STREQ(text, c.text);
        uint64_t back = 0;
        EXPECT_TRUE(PvpDurationParse64(&back, text, 9));
        EXPECT_EQ(back, c.ms);
    }
    char small[5];
    // A buffer that is too small gets a cut text that is still terminated: four characters and the
    // terminator make 5.
    EXPECT_EQ(PvpDurationFormat(small, sizeof small, 90061001), 5u);
    EXPECT_STREQ(small, "1d 1");
    PvpDurationFormat64(text, sizeof text, ~0ull);
    EXPECT_STREQ(text, "30500568904w 6d 14h 25m 51s 615ms");
}

TEST_F(PvpUtil, Enumerations) {
    // Names are matched without regard to case. Several names may share a number, so writing 7
    // back gives "Illusionist" and not the name that was read.
    EXPECT_EQ(PvpProfessionFromStr("MEMSER", 0), 7u);
    EXPECT_STREQ(PvpProfessionToStr(7), "Illusionist");
    // The text for an unknown number depends on the enumeration: "Invalid" for professions, "None"
    // for ladder types.
    EXPECT_STREQ(PvpProfessionToStr(42), "Invalid");
    EXPECT_STREQ(PvpLadderTypeToStr(9), "None");
    EXPECT_STREQ(PvpRatingTypeToStr(3), "TeamArenaRated");
    EXPECT_STREQ(PvpDishonorReasonToStr(0), "None");
    EXPECT_EQ(PvpVaraModeFromStr("conquest", 0), 3u);
    EXPECT_EQ(PvpTeamColorFromStr("Blue", 0), 2u);
    // An unknown name returns the caller's fallback.
    EXPECT_EQ(PvpMatchStateFromStr("nonsense", 9), 9u);
    // Mode n maps to bit n - 1, so 5 gives 1 << 4. Numbers outside 1 to 5 give an empty mask.
    EXPECT_EQ(PvpVaraModeToMask(5), 0x10u);
    EXPECT_EQ(PvpVaraModeToMask(0), 0u);
    EXPECT_EQ(PvpVaraModeToMask(6), 0u);
    unsigned index = 0;
    uint32_t mode = 0;
    std::string order;
    // The index is a cursor that must start at 0 and is moved on by each call. The modes come in a
    // fixed order that is not numeric, each of the five once.
    while (PvpVaraModeEnum(&index, &mode))
        order += std::to_string(mode);
    EXPECT_EQ(order, "23145");
    // The times are in 100-nanosecond steps, 10000 to a millisecond, so a difference of 20000 is 2
    // ms. An end before the start gives 0 and does not wrap.
    EXPECT_EQ(PvpTimeElapsedMs(10000, 30000), 2u);
    EXPECT_EQ(PvpTimeElapsedMs(30000, 10000), 0u);
}

TEST_F(PvpUtil, XmlFields) {
    // Not const, because the parser takes a writable pointer. The string must also stay alive for
    // as long as root is used.
    std::string text =
        "<R id='01234567-89AB-CDEF-0123-456789ABCDEF' bad='zz' t='2s' u='x'>"
        "<G>01234567-89AB-CDEF-0123-456789ABCDEF</G><Bad>nope</Bad><E/>"
        "<D>1m</D><DBad>1x</DBad><F>2.5e1</F><FBad>x</FBad><T>2015-03-12T10:22:33Z</T>"
        "<Flags><Spectators/><AutoBalance>ignored</AutoBalance></Flags></R>";
    XParser parser;
    const IXmlNode* root = parser.Parse(text.data());
    ASSERT_NE(root, nullptr);
    Guid guid;
    EXPECT_TRUE(XmlGetChildGuid(&guid, root, "G"));
    EXPECT_EQ(guid.data1, 0x01234567u);
    // An empty or absent element is accepted, and the empty one gives a zero guid. Only text that
    // is not a guid fails.
    EXPECT_TRUE(XmlGetChildGuid(&guid, root, "E"));
    EXPECT_EQ(guid.data1, 0u);
    EXPECT_TRUE(XmlGetChildGuid(&guid, root, "Missing"));
    EXPECT_FALSE(XmlGetChildGuid(&guid, root, "Bad"));
    EXPECT_TRUE(XmlGetAttrGuid(&guid, root, "id"));
    EXPECT_FALSE(XmlGetAttrGuid(&guid, root, "bad"));
    EXPECT_EQ(XmlGetChildDuration(root, "D", STR_ALL, 5), 60000u);
    EXPECT_EQ(XmlGetChildDuration(root, "DBad", STR_ALL, 5), 5u);
    EXPECT_EQ(XmlGetChildDuration(nullptr, "D", STR_ALL, 5), 5u);
    EXPECT_EQ(XmlGetAttrDuration(root, "t", STR_ALL, 5), 2000u);
    // A bad attribute gives 0 and only an absent one gives the default, whereas the bad child
    // element DBad above gives the default.
    EXPECT_EQ(XmlGetAttrDuration(root, "u", STR_ALL, 5), 0u);
    EXPECT_EQ(XmlGetAttrDuration(root, "v", STR_ALL, 5), 5u);
    EXPECT_EQ(XmlGetChildDouble(root, "F", STR_ALL, 1.0), 25.0);
    EXPECT_EQ(XmlGetChildDouble(root, "FBad", STR_ALL, 1.0), 1.0);
    EXPECT_EQ(XmlGetChildTime(root, "T", STR_ALL, 3), 130706293530000000ull);
    EXPECT_EQ(XmlGetChildTime(root, "E", STR_ALL, 3), 3u);
    // A flag counts by the presence of its element; the text inside AutoBalance has no effect. The
    // root holds no flag elements directly, so reading it gives 0.
    EXPECT_EQ(PvpVaraFlagsRead(root->FindChild("Flags")), PVP_VARA_FLAG_SPECTATORS | PVP_VARA_FLAG_AUTO_BALANCE);
    EXPECT_EQ(PvpVaraFlagsRead(root), 0u);

    TArray<uint8_t> bytes;
    CXBuilderArray out(&bytes);
    out.BeginElement("W");
    XmlWriteDuration(&out, "D", 90000);
    XmlWriteDouble(&out, "F", 0.25);
    out.EndElement();
    std::string written(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    // Line breaks are removed so that the comparison does not depend on the builder's layout.
    std::erase(written, '\n');
    EXPECT_EQ(written, "<W><D>1m 30s</D><F>0.25</F></W>");
}

TEST_F(PvpUtil, FailureBecomesTheLastError) {
    // Returns false so that a reader can report the error and fail in a single return statement.
    EXPECT_FALSE(PvpRecordFail(PVP_MODULE_RECORDS, 12, "PvpVara: missing players"));
    const StsError* error = StsErrorGetLast();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code, 4u);
    EXPECT_EQ(error->module, 7009u);
    EXPECT_EQ(error->line, 12u);
    EXPECT_STREQ(error->text, "PvpVara: missing players");
}

}  // namespace
