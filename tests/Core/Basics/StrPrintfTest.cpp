#include "Core/Basics/Str.h"
#include "Core/Basics/StrFormatEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

template <class... A>
std::string Fmt(const char* format, const A&... args) {
    char buf[2048];
    StrPrintf(buf, sizeof buf, format, args...);
    return buf;
}

template <class... A>
std::u16string FmtW(const char16_t* format, const A&... args) {
    char16_t buf[512];
    StrPrintf(buf, 512, format, args...);
    return buf;
}

// glibc's snprintf is the oracle for the C meanings both share.
template <class T>
std::string Oracle(const char* format, T value) {
    char buf[2048];
    snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

TEST(StrPrintf, BoundsTruncateAndReturnWhatWasKept) {
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(StrPrintf(buf, 0, "%d", 12345), 0);
    EXPECT_EQ(buf[0], 'x');

    EXPECT_EQ(StrPrintf(buf, 4, "%d", 12345), 3);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(StrPrintf(buf, 4, "abc"), 3);  // fits exactly with its terminator
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(StrPrintf(buf, 4, "abcd"), 3);  // one too many: cut
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(StrPrintf(buf, 1, "abcd"), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(StrPrintf(buf, 8, "%s=%d", "ab", 7), 4);
    EXPECT_STREQ(buf, "ab=7");

    char16_t wbuf[4];
    EXPECT_EQ(StrPrintf(wbuf, 4, u"%d", 12345), 3);
    EXPECT_EQ(std::u16string(wbuf), u"123");
}

TEST(StrPrintf, MeasuresWithoutWriting) {
    EXPECT_EQ(StrCalcPrintfChars("%s-%05d", "abc", 42), 9u);
    EXPECT_EQ(StrCalcPrintfChars(u"%s", u"wide"), 4u);
    EXPECT_EQ(StrCalcPrintfChars("%1000d", 1), 1000u);
    char small[4];
    EXPECT_EQ(StrFormatV(small, 4, "%d", TFmtPack<int>(123456)), 6u);
    EXPECT_STREQ(small, "123");
}

TEST(StrPrintf, IntegersMatchTheCLibrary) {
    const char* formats[] = {"%d", "%i", "%5d", "%-5d|", "%05d", "%+d", "% d", "%.3d", "%.0d", "%8.3d",
                             "%-+8.3d|", "%x", "%X", "%#x", "%#X", "%08x", "%#010x", "%o", "%#o", "%#.0o",
                             "%u", "%12u", "%-12u|", "%.0u"};
    const int values[] = {0, 1, -1, 42, -42, 12345, 2147483647, -2147483647 - 1};
    for (const char* format : formats) {
        for (int value : values)
            EXPECT_EQ(Fmt(format, value), Oracle(format, value)) << format << " " << value;
    }
    const long long wide[] = {0, -1, 5000000000LL, std::numeric_limits<long long>::min()};
    const char* wideFormats[][2] = {{"%I64d", "%lld"}, {"%lld", "%lld"}, {"%I64u", "%llu"},
                                    {"%I64x", "%llx"}, {"%020I64d", "%020lld"}, {"%jd", "%jd"}};
    for (const auto& pair : wideFormats) {
        for (long long value : wide)
            EXPECT_EQ(Fmt(pair[0], value), Oracle(pair[1], value)) << pair[0] << " " << value;
    }
}

TEST(StrPrintf, LengthModifiersAgainstRealArgumentSizes) {
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {Fmt("%hd", 70000), "4464"},                         // h cuts to 16 bits
        {Fmt("%hhx", -1), "ff"},                             // hh cuts to 8
        {Fmt("%hu", -1), "65535"},
        {Fmt("%x", -1), "ffffffff"},                         // an int stays 32-bit
        {Fmt("%u", -5), "4294967291"},
        {Fmt("%d", 3000000000u), "-1294967296"},
        {Fmt("%u", uint64_t{5000000000}), "5000000000"},     // wider argument keeps its bits
        {Fmt("%lu", 4000000000000ul), "4000000000000"},
        {Fmt("%zu", sizeof(int)), "4"},
        {Fmt("%I64u", 7u), "7"},
        {Fmt("%I64d", -7), "-7"},
        {Fmt("%d", short{-3}), "-3"},
        {Fmt("%d", true), "1"},
        {Fmt("%d", 'A'), "65"},
        {Fmt("%c%c", 'o', 107), "ok"},
        {Fmt("[%3c|%-3c]", 'a', 'b'), "[  a|b  ]"},
        {Fmt("%*d|%-*d|%.*d", 4, 7, 3, 8, 3, 9), "   7|8  |009"},
        {Fmt("%*d", -4, 7), "7   "},
        {Fmt("%.*d", -1, 0), "0"},
        {Fmt("%5%|%%"), "%|%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(StrPrintf, PointersShowEveryDigit) {
    EXPECT_EQ(Fmt("%p", reinterpret_cast<void*>(0x1000)), "0000000000001000");
    EXPECT_EQ(Fmt("%p", nullptr), "0000000000000000");
    EXPECT_EQ(Fmt("%#p", reinterpret_cast<const int*>(0xABCDEF)), "0X0000000000ABCDEF");
    EXPECT_EQ(Fmt("%20p|", reinterpret_cast<void*>(0x10)), "    0000000000000010|");
    const char* text = reinterpret_cast<const char*>(0x20);
    EXPECT_EQ(Fmt("%p", text), "0000000000000020");
}

TEST(StrPrintf, FloatsMatchTheCLibrary) {
    const char* formats[] = {"%f", "%.0f", "%.1f", "%.10f", "%e", "%.0e", "%.3e", "%E", "%g", "%.3g",
                             "%.17g", "%G", "%#g", "%#.0f", "%#.0e", "%+f", "% e", "%012.3f", "%-12.3e|",
                             "%+08.2g", "%.30f", "%.40e", "%a", "%.3a", "%A", "%#.0a", "%F", "%10.4f",
                             "%.0g", "%#.3g"};
    const double values[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 1.5, 2.5, 3.5, 0.125, 123.456, -123.456, 1e-5,
                             1e-4, 9.9999995, 99999.95, 999999.5, 1234567.0, 1e21, 1e100, 1e300, -1e-300,
                             1.0 / 3.0, 2.0 / 3.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const char* format : formats) {
        for (double value : values) {
            if ((format[1] == 'a' || format[std::char_traits<char>::length(format) - 1] == 'a' ||
                 std::string(format).find('A') != std::string::npos) &&
                std::fpclassify(value) == FP_SUBNORMAL)
                continue;  // hex digits of subnormals are normalised here, not in glibc
            if (std::string(format) == "%#g" && value == 999999.5)
                continue;  // glibc drops the kept zeros after this carry (checked below)
            EXPECT_EQ(Fmt(format, value), Oracle(format, value)) << format << " " << value;
        }
    }
    EXPECT_EQ(Fmt("%#g", 999999.5), "1.00000e+06");  // '#' keeps the zeros, as C asks
    EXPECT_EQ(Fmt("%f", 1.5f), "1.500000");
    // Precision past every digit a double holds is met with zeros.
    EXPECT_EQ(Fmt("%.1100f", 0.5).size(), 1102u);
    EXPECT_EQ(Fmt("%.1100f", 0.5), Oracle("%.1100f", 0.5));
    EXPECT_EQ(Fmt("%.800e", 1.0), Oracle("%.800e", 1.0));
}

TEST(StrPrintf, ZeroPaddedHexFloatsPadAfterTheRadix) {
    const char* formats[] = {"%010a", "%010A", "%+012.2a", "% 011a", "%-10a|", "%#010.0a", "%10a"};
    const double values[] = {1.0, -1.0, 0.0, -0.0, 255.5, 1e-300, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (const char* format : formats) {
        for (double value : values)
            EXPECT_EQ(Fmt(format, value), Oracle(format, value)) << format << " " << value;
    }
    EXPECT_EQ(Fmt("%010a", 1.0), "0x00001p+0");
}

TEST(StrPrintf, HugeFloatPrecisionsSaturateWithoutWrapping) {
    const size_t precision = FMT_FLOAT_PRECISION_MAX;
    // 2.5 with a billion places: the digit, the point, the places and "e+00".
    EXPECT_EQ(StrCalcPrintfChars("%.999999999917e", 2.5), 2 + precision + 4);
    EXPECT_EQ(Fmt("%.999999999917e", 2.5), Oracle("%.3000e", 2.5));  // both cut at the buffer
    // The fixed form of %g counts the places after the point from the exponent;
    // trailing zeros go, leaving the exact expansion.
    EXPECT_EQ(Fmt("%.999999999917g", 1e-4), Oracle("%.1000g", 1e-4));
    EXPECT_EQ(Fmt("%.*g", 2147483647, 1e-4), Oracle("%.1000g", 1e-4));
    EXPECT_EQ(StrCalcPrintfChars("%.999999999917f", 0.5), 2 + precision);
}

TEST(StrPrintf, TextOfEitherWidth) {
    EXPECT_EQ(Fmt("[%s|%5s|%-5s|%.2s]", "abc", "ab", "ab", "abc"), "[abc|   ab|ab   |ab]");
    EXPECT_EQ(Fmt("%05s", "ab"), "   ab");
    EXPECT_EQ(Fmt("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(Fmt("%S|%ls|%ws", u"w1", u"w2", u"w3"), "w1|w2|w3");
    // Wide text becomes UTF-8 in narrow output; a precision never splits a sequence.
    EXPECT_EQ(Fmt("%S", u"h\u00e9\u20ac"), "h\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(Fmt("%.2S|%.3S", u"\u00e9\u00e9", u"\u00e9\u00e9"), "\xc3\xa9|\xc3\xa9");
    EXPECT_EQ(Fmt("%4S|", u"\u00e9"), "  \xc3\xa9|");
    EXPECT_EQ(Fmt("%lc%C", u'\u00e9', u'x'), "\xc3\xa9x");
    EXPECT_EQ(Fmt("%c", '\xe9'), "\xe9");  // a narrow character is written as the byte it is

    EXPECT_EQ(FmtW(u"%s|%S|%hs|%d", u"wide", "narrow", "h", -5), u"wide|narrow|h|-5");
    EXPECT_EQ(FmtW(u"%S", "h\xc3\xa9\xe2\x82\xac"), u"h\u00e9\u20ac");  // UTF-8 read as such
    EXPECT_EQ(FmtW(u"%.2S|%6s|%-3c|", "\xc3\xa9\xc3\xa9\xc3\xa9", u"ab", u'\u20ac'), u"\u00e9\u00e9|    ab|\u20ac  |");
    EXPECT_EQ(FmtW(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
    EXPECT_EQ(FmtW(u"%.3f %x %p", 2.5, 255u, nullptr), u"2.500 ff 0000000000000000");
}

TEST(StrPrintf, ArgumentsThatDoNotFitWriteAMarker) {
    int target = 0;
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {Fmt("%d", "text"), "<?d>"},
        {Fmt("%x", 1.5), "<?x>"},
        {Fmt("%s", 5), "<?s>"},
        {Fmt("%s", reinterpret_cast<const unsigned char*>("bytes")), "<?s>"},
        {Fmt("%f", 1), "<?f>"},
        {Fmt("%c", "x"), "<?c>"},
        {Fmt("%p", 2.0), "<?p>"},
        {Fmt("%d and %d", 1), "1 and <?d>"},
        {Fmt("%s"), "<?s>"},
        {Fmt("%n|%d", &target, 4), "<?n>|4"},
        {Fmt("%*d|%d", "w", 3, 4), "<?*>3|4"},
        // The marker consumes its argument: the next conversion stays in step.
        {Fmt("%d %s %d", "a", "b", 3), "<?d> b 3"},
        // Unknown and unfinished directives stand as written.
        {Fmt("%y|%-5k|%"), "%y|%-5k|%"},
        {Fmt("%ll"), "%ll"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(target, 0);
    EXPECT_EQ(Fmt("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(FmtW(u"%d", u"x"), u"<?d>");
}
