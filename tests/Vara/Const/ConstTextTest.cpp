// Embedded texts by language and code page, named text ids, and time texts
// decoded over format records of the test's own.

#include <stdlib.h>
#include <time.h>

#include "Core/Basics/Language.h"
#include "Vara/Const/ConstTime.h"
#include "Vara/Const/ConstTxt.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "tests/Engine/Text/TextTestSupport.h"

namespace {

// Turns decoded wide text into UTF-8, the form in which the expected strings below are written as
// escaped bytes.
std::string Utf8(const TString<char16_t>& text) { return Narrow(std::u16string(text.Str())); }

// The system's interface language and code-page class for one case: the
// client's locale rules (the program's, tested with it) would give them.
class CSystemLanguage {
public:
    CSystemLanguage(int language, int codePageClass) {
        s_language = language;
        s_codePageClass = codePageClass;
        // The lambdas capture nothing and can only read the statics, which is why the values are
        // not plain members. They are stored first, so that a query finds the values of this case.
        LanguageSetSystemSource([] { return s_language; }, [] { return s_codePageClass; });
    }
    // Takes the source away at the end of the scope, so the checks after a loop no longer see the
    // language of its last case.
    ~CSystemLanguage() { LanguageSetSystemSource(nullptr, nullptr); }

private:
    // Shared by all objects of the class, so only one may live at a time: a second would overwrite
    // the values of the first and remove its source when it ends.
    static inline int s_language = LANGUAGE_ENGLISH;
    static inline int s_codePageClass = 0;
};

using ConstText = TextTest;

TEST_F(ConstText, EmbeddedTextsFollowTheInterfaceLanguageAndCodePage) {
    // Code-page classes: 1 western (1252), 2 Korean (949), 3 traditional
    // Chinese (950), 4 simplified Chinese (936), 6 central European (1250).
    const struct {
        int language;
        // German gives "Ja" with class 1 but "Yes" with class 6: a language shows its own texts
        // only with the code page they are written in, and falls back to English otherwise.
        int codePageClass;
        const char* yes;
    } cases[] = {
        {LANGUAGE_GERMAN, 1, "Ja"},   {LANGUAGE_GERMAN, 6, "Yes"},
        {LANGUAGE_FRENCH, 1, "Oui"},  {LANGUAGE_SPANISH, 1, "S\xc3\xad"},
        {LANGUAGE_CHINESE_SIMPLIFIED, 4, "\xe6\x98\xaf"},
        {LANGUAGE_CHINESE_SIMPLIFIED, 3, "Yes"},  // simplified texts need code page 936
        {LANGUAGE_ENGLISH, 2, "Yes"}, {LANGUAGE_ENGLISH, 0, "Yes"},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so both lookups below run under the language and code
        // page of the same case.
        CSystemLanguage system(c.language, c.codePageClass);
        EXPECT_STREQ(ConstTxtEmbGet(TEXTEMB_AL_YES), c.yes) << c.language << " " << c.codePageClass;
        // An entry without a text of its own in the column shows its English text.
        EXPECT_STREQ(ConstTxtEmbGet(TEXTEMB_DN_UPDATING_INSERT_DISC), "Please insert the next disc.")
            << c.language << " " << c.codePageClass;
    }
    EXPECT_STREQ(ConstTxtEmbGet(TEXTEMB_LAUNCHER_PLAY), "Play");
    EXPECT_STREQ(ConstTxtEmbGet(TEXTEMB_DN_OP_INSTALL_LOCATION), "");
    EXPECT_STREQ(ConstTxtEmbGetName(TEXTEMB_LAUNCHER_WELCOME), "TEXTEMB_LAUNCHER_WELCOME");
    EXPECT_EQ(ConstTxtEmbGetName(184), nullptr);

    // Wide texts by language, each in its own code page's column.
    TString<char16_t> text;
    // The index is the language number, so the order has to follow the language constants. The
    // Spanish entry uses octal escapes because a hex escape would take the B of "Bienvenido" as
    // another digit.
    const char* welcome[] = {"Welcome, %s!",   "%s\xeb\x8b\x98, \xed\x99\x98\xec\x98\x81\xed\x95\xa9\xeb\x8b\x88\xeb\x8b\xa4!",
                             "Bienvenue, %s !", "Willkommen, %s!", "\302\241Bienvenido, %s!",
                             "\xe6\xac\xa2\xe8\xbf\x8e\xef\xbc\x8c%s\xef\xbc\x81"};
    for (int language = 0; language < LANGUAGES; ++language) {
        ConstTxtEmbGetWide(TEXTEMB_LAUNCHER_WELCOME, language, &text);
        EXPECT_EQ(Utf8(text), welcome[language]) << language;
    }
    // 9 is no language and falls back to English. The string still holds the text of the last loop
    // pass, so the result also shows that it is replaced.
    ConstTxtEmbGetWide(TEXTEMB_LAUNCHER_WELCOME, 9, &text);
    EXPECT_EQ(Utf8(text), "Welcome, %s!");
}

TEST_F(ConstText, TheColumnRuleNeedsTheLanguagesOwnCodePage) {
    // The column is the language number if the code-page class fits and 0, the English column, if
    // not. Language 1 needs class 2, languages 2 to 4 need class 1 and language 5 needs class 4;
    // class 0 fits none of those tried here.
    const struct {
        int language;
        int codePage;
        unsigned column;
    } cases[] = {
        {1, 2, 1}, {1, 1, 0}, {2, 1, 2}, {3, 1, 3}, {4, 1, 4}, {3, 6, 0},
        {5, 4, 5}, {5, 3, 0}, {0, 1, 0}, {2, 0, 0}, {5, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConstTxtEmbColumn(c.language, c.codePage), c.column) << c.language << " " << c.codePage;
}

TEST_F(ConstText, NamedTextIdsAreFoundIgnoringCase) {
    ConstTxtStartup();
    EXPECT_EQ(GetMaxTextStrs(), 710664u);
    EXPECT_EQ(ConstTextIdByName(u"TEXTSTR_UI_GUILDHALL_MAX"), 620450u);
    EXPECT_EQ(ConstTextIdByName(u"textstr_ui_meter_money_tooltip"), 47135u);
    EXPECT_EQ(ConstTextIdByName(u"TEXTSTRS"), 710664u);
    // An unknown name and an empty one both give the value of GetMaxTextStrs, so a failed lookup
    // is told by comparing with that and not with 0.
    EXPECT_EQ(ConstTextIdByName(u"TEXTSTR_UI_NOTHING"), 710664u);
    EXPECT_EQ(ConstTextIdByName(u""), 710664u);
}

// Time texts: format records in English, decoded with the local time in UTC.
class ConstTimeTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        const char* tz = getenv("TZ");
        // Remembers whether TZ was set at all, since an unset variable and an empty one are
        // restored in different ways.
        m_hadTz = tz != nullptr;
        // Copied into a string because the pointer from getenv may no longer be valid after the
        // setenv below.
        m_tz = tz ? tz : "";
        setenv("TZ", "UTC", 1);
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // time conversions already set up.
        tzset();
        // The ids are those that the time functions ask for. In the texts, [s] adds the plural
        // ending, as in "2 hours" against "1 day", and the number after [nosep] shows as 2021
        // without grouping. Only the day and month names that these tests reach are present, so a
        // test with another date may need more records.
        const struct {
            uint32_t id;
            const char16_t* text;
        } records[] = {
            {49177, u"%num1% %str1%"},  {49789, u""},         {49779, u", "},
            {49787, u"%str1%"},         {641119, u"%str1%.%str2%"}, {48612, u"%str1%:%str2%:%str3%"},
            {46818, u"%str2%:%str3%"},  {47985, u"%str1%, %num2% %str3% [nosep]%num4%"},
            {46200, u"%num2%/%num3%/[nosep]%num4%"}, {185890, u"%str1%:%str2% %str3%"}, {47506, u"%str1%:%str2%"},
            {46680, u"AM"},             {47277, u"PM"},
            {49318, u"year[s]"},        {49161, u"month[s]"},  {47307, u"week[s]"},     {49355, u"day[s]"},
            {48222, u"hour[s]"},        {48963, u"minute[s]"}, {47546, u"second[s]"},
            {46769, u"yr"},             {47687, u"sec"},
            {47895, u"Sunday"},         {48537, u"Friday"},    {47599, u"January"},     {48104, u"February"},
            {48332, u"Jan"},
        };
        for (const auto& r : records)
            m_strings.Set(0, r.id, r.text);
    }
    void TearDown() override {
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        // Applies the restored zone before the next test, which runs in the same process.
        tzset();
        TextTest::TearDown();
    }
    std::u16string Show(TextCoded coded) { return Decode(WordsOf(coded)); }

    // 2021-01-01 00:05:00 UTC, a Friday.
    static constexpr FileTime NEW_YEAR = TIME_FILETIME_2001 + (20ull * 365 + 5) * 86400 * TIME_TICKS_PER_SECOND +
                                         5 * TIME_TICKS_PER_MINUTE;

private:
    bool m_hadTz = false;
    std::string m_tz;
};

TEST_F(ConstTimeTest, DurationsTakeTheirLargestUnit) {
    // The value is cut and not rounded: 3599 seconds are 59 minutes. 365 days already count as a
    // year and 30 days as a month, and the largest 32-bit number of seconds gives 136 years.
    const struct {
        uint32_t seconds;
        unsigned unit;
        uint32_t value;
    } cases[] = {
        {3600, CONST_TIME_UNIT_HOUR, 1},  {3599, CONST_TIME_UNIT_MINUTE, 59}, {59, CONST_TIME_UNIT_SECOND, 59},
        {0, CONST_TIME_UNIT_SECOND, 0},   {31536000, CONST_TIME_UNIT_YEAR, 1}, {2592000, CONST_TIME_UNIT_MONTH, 1},
        {1209600, CONST_TIME_UNIT_WEEK, 2}, {4294967295u, CONST_TIME_UNIT_YEAR, 136},
    };
    for (const auto& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(ConstTimeDurationUnit(c.seconds, &value), c.unit) << c.seconds;
        EXPECT_EQ(value, c.value) << c.seconds;
    }
    // Compares what would be shown and not the seconds: 3600 and 7199 both read as 1 hour, while
    // 7200 reads as 2.
    EXPECT_FALSE(ConstTimeDurationDiffers(3600, 7199));
    EXPECT_TRUE(ConstTimeDurationDiffers(3600, 7200));
    EXPECT_EQ(Show(ConstTimeFormatDurationUnit(7200, false)), u"2 hours");
    EXPECT_EQ(Show(ConstTimeFormatDurationUnit(1, true)), u"1 sec");
}

TEST_F(ConstTimeTest, MultiUnitDurationsStopAtTheLimit) {
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit. The limit of -1 means no limit; the 2 in
    // the next check keeps the two largest units.
    EXPECT_EQ(Show(ConstTimeFormatDuration(90061, -1, false)), u"1 day, 1 hour, 1 minute, 1 second");
    EXPECT_EQ(Show(ConstTimeFormatDuration(90061, 2, false)), u"1 day, 1 hour");
    // Units with a count of zero are left out, but a duration of 0 still shows its seconds, as the
    // next check expects.
    EXPECT_EQ(Show(ConstTimeFormatDuration(7200, -1, false)), u"2 hours");
    EXPECT_EQ(Show(ConstTimeFormatDuration(0, -1, false)), u"0 seconds");
    EXPECT_EQ(Show(ConstTimeFormatDuration(0, -1, true)), u"0 sec");
}

TEST_F(ConstTimeTest, ClocksShowHoursMinutesSecondsAndMilliseconds) {
    EXPECT_EQ(Show(ConstTimeFormatClockMs(3661000, false, false)), u"1:01:01");
    // The second argument pads the leading field to two digits, whether that field is hours, as
    // here, or minutes, as in 00:05.000.
    EXPECT_EQ(Show(ConstTimeFormatClockMs(3661000, true, false)), u"01:01:01");
    // The last argument is false, yet the 250 milliseconds left over are shown. 5000 leaves none,
    // and there the true brings out the .000.
    EXPECT_EQ(Show(ConstTimeFormatClockMs(61250, false, false)), u"1:01.250");
    EXPECT_EQ(Show(ConstTimeFormatClockMs(5000, true, true)), u"00:05.000");
    EXPECT_EQ(Show(ConstTimeFormatClock(59)), u"0:59");
    // Seconds past 32 bits of milliseconds still count their hours.
    EXPECT_EQ(Show(ConstTimeFormatClockEx(5000000, false)), u"1388:53:20");
}

TEST_F(ConstTimeTest, DatesAndTimesOfDayInLocalTime) {
    // NEW_YEAR counts 20 years of 365 days and the 5 leap days from 2004 to 2020, 7305 days after
    // the start of 2001.
    EXPECT_EQ(Show(ConstTimeFormatDate(NEW_YEAR)), u"Friday, 1 January 2021");
    EXPECT_EQ(Show(ConstTimeFormatDateShort(NEW_YEAR)), u"1/1/2021");
    // Hour 0 reads as 12 on the 12-hour clock.
    EXPECT_EQ(Show(ConstTimeFormatTimeOfDay(NEW_YEAR, CONST_TIME_SHOW_AM_PM)), u"12:05 AM");
    EXPECT_EQ(Show(ConstTimeFormatTimeOfDay(NEW_YEAR, CONST_TIME_24_HOUR | CONST_TIME_TWO_DIGIT_HOURS)), u"00:05");
    // Thirteen hours later it is 13:05. Kind 0 shows the 12-hour clock alone, 1 adds AM or PM, and
    // 2 shows 24 hours.
    EXPECT_EQ(Show(ConstTimeFormatTimeOfDayKind(NEW_YEAR + 13 * 3600 * TIME_TICKS_PER_SECOND, 0)), u"1:05");
    EXPECT_EQ(Show(ConstTimeFormatTimeOfDayKind(NEW_YEAR + 13 * 3600 * TIME_TICKS_PER_SECOND, 1)), u"1:05 PM");
    EXPECT_EQ(Show(ConstTimeFormatTimeOfDayKind(NEW_YEAR + 13 * 3600 * TIME_TICKS_PER_SECOND, 2)), u"13:05");
    // Gives the text id and not the text: months count from 1, and true picks the short name,
    // which is the record "Jan" above.
    EXPECT_EQ(ConstTimeMonthText(1, true), 48332u);
    EXPECT_EQ(Show(ConstTimeMonthName(2, false)), u"February");
}

TEST_F(ConstTimeTest, TheLocalTimeZoneMovesTheDate) {
    // POSIX writes zones west of Greenwich with a positive number. 00:05 UTC becomes 19:05 on the
    // day before, so day, month and year all change. TearDown puts the former zone back.
    setenv("TZ", "XST5", 1);  // five hours behind UTC
    tzset();
    EXPECT_EQ(Show(ConstTimeFormatDateShort(NEW_YEAR)), u"31/12/2020");
    EXPECT_EQ(Show(ConstTimeFormatTimeOfDay(NEW_YEAR, CONST_TIME_SHOW_AM_PM)), u"7:05 PM");
}

}  // namespace
