// Value cells, times, dates, durations, item names and the factor table.

#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentValue.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;

// A getter checks the cell's type and answers a fixed default on a mismatch instead of converting:
// 2.5 read as an integer gives 0, not 2, and -7 read as a number gives 0.0.
TEST(ContentValue, CellsAnswerTheirTypeAndDefaultsOtherwise) {
    const ContentValueCell integer = ContentValueInitInteger(-7);
    const ContentValueCell number = ContentValueInitNumber(2.5f);
    EXPECT_EQ(ContentValueGetInteger(integer), -7);
    EXPECT_EQ(ContentValueGetInteger(number), 0);
    EXPECT_EQ(ContentValueGetNumber(number), 2.5f);
    EXPECT_EQ(ContentValueGetNumber(integer), 0.0f);
    EXPECT_EQ(ContentValueGetType336(integer), 0xFFFFFFFFu);
    // The first argument is the low word and the second the high one, so (1, 2) reads as 2 << 32 |
    // 1 = 0x200000001. Asking with 339 instead of 348 gives 0.
    EXPECT_EQ(ContentValueGet64(ContentValueInit64(1, 2), 348), 0x200000001ull);
    EXPECT_EQ(ContentValueGet64(ContentValueInit64(1, 2), 339), 0u);
    EXPECT_EQ(ContentValueGetSkillDef(integer), nullptr);
    // The cells start alike and are changed one field at a time, so the last check can only fail
    // on the payload byte. Two cells of the same value are equal only if their unused payload
    // bytes match too.
    ContentValueCell a = ContentValueInitInteger(1), b = ContentValueInitInteger(1);
    b.reserved = 99;  // not compared
    EXPECT_TRUE(ContentValueEquals(a, b));
    b.payload[20] = 1;  // beyond the value, still compared
    EXPECT_FALSE(ContentValueEquals(a, b));
}

TEST(ContentValue, TimesDatesAndDurations) {
    // Whole seconds round to the nearest, halves away from zero, while the parts are cut towards
    // zero: 1500 ms is 2 seconds but has second part 1 and ms part 500. A negative duration keeps
    // its sign in the non-zero parts, so -1500 gives -2, -1 and -500.
    const struct {
        int64_t ms, seconds, hours, minutePart, secondPart, msPart;
    } durations[] = {
        {1499, 1, 0, 0, 1, 499}, {1500, 2, 0, 0, 1, 500}, {-1500, -2, 0, 0, -1, -500}, {3661000, 3661, 1, 1, 1, 0},
    };
    for (const auto& d : durations) {
        EXPECT_EQ(ContentDurationGetSeconds(d.ms), d.seconds) << d.ms;
        EXPECT_EQ(ContentDurationHours(d.ms), d.hours) << d.ms;
        EXPECT_EQ(ContentDurationMinutePart(d.ms), d.minutePart) << d.ms;
        EXPECT_EQ(ContentDurationSecondPart(d.ms), d.secondPart) << d.ms;
        EXPECT_EQ(ContentDurationMsPart(d.ms), d.msPart) << d.ms;
    }
    EXPECT_TRUE(ContentDurationIsZero(0));
    const ContentTimeOfDay late = ContentTimeOfDayInit(23, 59, 59), midnight = ContentTimeOfDayFromPacked(0);
    EXPECT_TRUE(ContentTimeOfDayGreaterOrEqual(late, midnight));
    EXPECT_TRUE(ContentTimeOfDayLess(midnight, late));
    EXPECT_EQ(ContentTimeOfDayPacked(ContentTimeOfDayFromPacked(0x17203B)), 0x17203Bu);
    // Minutes become a fraction of the hour, 6 + 30 / 60 = 6.5; seconds count from midnight, 3600
    // + 60 + 1 = 3661.
    EXPECT_FLOAT_EQ(ContentTimeOfDayToHours(ContentTimeOfDayInit(6, 30, 0)), 6.5f);
    EXPECT_FLOAT_EQ(ContentTimeOfDayToSeconds(ContentTimeOfDayInit(1, 1, 1)), 3661.0f);

    // 2001-03-01 12:34:56 is 59 days and 45296 seconds after 2001-01-01.
    const uint32_t seconds = 59 * 86400 + 45296;
    // January's 31 days and February's 28 make the 59, and 45296 is 12 * 3600 + 34 * 60 + 56.
    const ContentDateTime date = ContentDateTimeFromSeconds(seconds);
    EXPECT_EQ(date.year, 2001);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.day, 1);
    EXPECT_EQ(date.hour, 12);
    EXPECT_EQ(date.second, 56);
    EXPECT_EQ(ContentDateTimeToSeconds(date), seconds);
    // Minutes are cut, not rounded: the 56 seconds left over do not add one.
    EXPECT_EQ(ContentDateTimeToMinutes(date), seconds / 60);
    // Only the month differs from the date that converted above, so the zeros come from the month
    // being out of range.
    ContentDateTime invalid = date;
    invalid.month = 13;
    EXPECT_EQ(ContentDateTimeToSeconds(invalid), 0u);
    EXPECT_EQ(ContentDateTimeToFileTime(invalid), 0u);
}

// A buff's description, a sector's name: text ids the content gives, read
// where the record puts them; one past the text table is damage, not a
// failed assertion in the encoder.
TEST(ContentValue, ATextFieldIsReadUnalignedAndAnIdPastTheTextsEncodesAsNone) {
    ContentTestStartup();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    const auto words = [](TextCoded coded) { return std::u16string(coded.words); };
    const uint32_t last = TextGetMaxTextId();
    // The alignment makes record + 1 certain to be misaligned for a uint32_t; a plain byte array
    // could happen to start one byte before an aligned address.
    alignas(4) uint8_t record[12] = {};
    const uint32_t id = 640913;
    std::memcpy(record + 1, &id, sizeof id);
    EXPECT_EQ(words(ContentTextEncode(reinterpret_cast<const uint32_t*>(record + 1))), words(TextEncodeStr(id)));
    // The capture has to exist before the damaged ids are encoded, or their log line would be
    // missed.
    CLogCapture log;
    for (const uint32_t damaged : {last + 1, 157810688u, 0xFFFFFFFFu})
        EXPECT_EQ(words(ContentTextEncode(&damaged)), words(TextEncodeStr(0))) << damaged;
    // Logged once: repeats from one place are dropped for a while.
    const std::vector<std::string> lines = CLogCapture::Take();
    // Fatal on purpose, since lines[0] is read next.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("past the last text"), std::string::npos) << lines[0];
    // The limit is inclusive: last still encodes as itself, while last + 1 above became text 0.
    EXPECT_EQ(words(ContentTextEncode(&last)), words(TextEncodeStr(last)));
}

class ContentValueRecords : public ContentArchiveTest {
protected:
    // A coded text may hold a null pointer, from which a string must not be built; it counts as
    // empty here.
    static std::u16string Words(TextCoded coded) { return coded.words ? coded.words : u""; }
};

TEST_F(ContentValueRecords, FactorsComeFromTheFactorRecordAndARepeatedKeyKeepsTheFirst) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(CONTENT_TYPE_CONFIGURATION);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const uint32_t words[4] = {0x06869B22, 0x44CC1024, 0xD4710FAE, 0x4D82F3C2};
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    const uint32_t entry = pack.AddStandardRecord(CONTENT_TYPE_CONFIGURATION, 0, &guid, 0, 1, nullptr, nullptr, 40);
    const float factors[] = {1.5f, 0.25f, 9.0f};
    const uint32_t keys[][3] = {{7, 8, 1}, {7, 8, 2}, {7, 8, 1}};
    // Three elements of 16 bytes: three key words, then the factor at offset 12. The record refers
    // to them by the slot at 32 and holds their count at 36.
    const uint32_t elements = pack.AddBytes(3 * 16);
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned w = 0; w < 3; ++w)
            pack.SetU32(elements + i * 16 + w * 4, keys[i][w]);
        uint32_t bits;
        // The float's bits are copied because SetU32 takes an integer; a plain conversion would
        // store 1 for 1.5 and 0 for 0.25.
        std::memcpy(&bits, &factors[i], 4);
        pack.SetU32(elements + i * 16 + 12, bits);
    }
    pack.SetLocalSlot(pack.RecordOffset(entry) + 32, elements);
    pack.SetU32(pack.RecordOffset(entry) + 36, 3);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    EXPECT_EQ(ContentFactorGet(7, 8, 24), 1.0f);
    // Taken after loading and after a lookup that misses, so the rise checked below belongs to the
    // lookup of the repeated key. That lookup still answers 1.5 from the first element, not 9.0
    // from the third.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(ContentFactorGet(7, 8, 1), 1.5f);
    EXPECT_GT(DataCheckGetFailures(), failures);  // the repeated key was logged
    EXPECT_EQ(ContentFactorGet(7, 8, 2), 0.25f);
    // A key must match in its three words; a miss gives the neutral factor 1.0, not 0.
    EXPECT_EQ(ContentFactorGet(7, 9, 2), 1.0f);
    EXPECT_EQ(ContentFactorGet(0, 0, 2), 1.0f);
}

TEST_F(ContentValueRecords, ItemNamesJoinTheirComponents) {
    CContentPackBuilder pack(0);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    for (uint32_t type : {CONTENT_TYPE_ITEM, 26u, 49u})
        pack.SetTypeInfo(type, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET);
    const uint32_t own = pack.RecordOffset(pack.AddRecord(CONTENT_TYPE_ITEM, 96, 0));
    pack.SetU32(own + 88, 500);
    // This flag makes the item keep text 500 even when a suffix is passed.
    pack.SetU32(own + 44, 0x200);
    const uint32_t plain = pack.RecordOffset(pack.AddRecord(CONTENT_TYPE_ITEM, 96, 0));
    pack.SetU32(plain + 88, 501);
    const uint32_t skin = pack.RecordOffset(pack.AddRecord(49, 64, 0));
    pack.SetU32(skin + 60, 600);
    const uint32_t suffix = pack.RecordOffset(pack.AddRecord(26, 48, 0));
    pack.SetU32(suffix + 4, 700);
    const uint32_t prefix = pack.RecordOffset(pack.AddRecord(26, 48, 0));
    pack.SetU32(prefix + 36, 800);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    const CContext* content = ContentContext();
    const void* records[5];
    // The cursor carries the position within one type's records, so it goes back to 0 before
    // another type is walked. Records come back in the order they were added, which makes
    // records[3] the suffix and records[4] the prefix.
    uint32_t cursor = 0;
    records[0] = content->GetNext(CONTENT_TYPE_ITEM, &cursor);
    records[1] = content->GetNext(CONTENT_TYPE_ITEM, &cursor);
    cursor = 0;
    records[2] = content->GetNext(49, &cursor);
    cursor = 0;
    records[3] = content->GetNext(26, &cursor);
    records[4] = content->GetNext(26, &cursor);

    // Its own name, a suffix, and the flag that keeps the plain name.
    EXPECT_EQ(Words(ContentItemName(records[0], nullptr, nullptr, records[3])), Words(TextEncodeStr(500)));
    // With a suffix alone the item's name is a parameter of text 122300: 13 is the name, 14 the
    // suffix.
    EXPECT_EQ(Words(ContentItemName(records[1], nullptr, nullptr, records[3])),
              Words(TextEncodeStrWithParams(122300, {TextParam::Coded(13, TextEncodeStr(501)),
                                                     TextParam::Coded(14, TextEncodeStr(700))})));
    // The skin's name with both components.
    const std::u16string joined = Words(ContentItemName(records[1], records[2], records[4], records[3]));
    // Here the skin's name 600 replaces 501 and takes the parameters itself: 13 is the prefix and
    // 16 the suffix, with two fixed texts between them.
    EXPECT_EQ(joined, Words(TextEncodeCodedWithParams(
                          TextEncodeStr(600),
                          {TextParam::Coded(13, TextEncodeStr(800)), TextParam::Coded(14, TextEncodeStr(300531)),
                           TextParam::Coded(15, TextEncodeStr(300529)), TextParam::Coded(16, TextEncodeStr(700))})));
    // Without any name and without a default skin: none.
    const void* source = records[0];
    EXPECT_EQ(ContentItemBaseName(records[3], nullptr, &source).words, nullptr);
    // It pointed at records[0] before the call, so null shows that the call cleared it.
    EXPECT_EQ(source, nullptr);
}

}  // namespace
