/*
 * Pins down the text and return values of CoreSnprintf, whose dialect differs from the C library's
 * in places such as three-digit exponents, digit grouping, counted strings and markers for
 * unsuitable arguments. Most tests format through a small helper into a table of results and
 * compare them with literals in one loop. The buffer, huge-precision and count-store tests look at
 * return values or stored counts instead, or as well. One test has no literals: it generates
 * values and takes the C library's snprintf as the reference.
 */
#include "Core/include/CoreFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Formats into 512 bytes and returns a copy, so a result may outlive the local buffer. Text beyond
// 511 characters would be cut; expected values have to stay below that.
template <class... A>
std::string Fmt(const char* format, const A&... args) {
    char buf[512];
    CoreSnprintf(buf, sizeof buf, format, args...);
    return buf;
}

struct Case {
    std::string got;
    const char* want;
};

// Failures name the row by its zero-based index, so inserting a row shifts the numbers of those
// after it.
void ExpectAll(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

}  // namespace

TEST(CoreFormat, BufferBoundsAndResults) {
    char buf[8] = "xxxxxxx";
    // The result counts the characters stored, not those the full text would need: size 4 holds
    // "abc" and the terminator, so it is 3, where C's snprintf would return 6.
    EXPECT_EQ(CoreSnprintf(buf, 4, "abcdef"), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(CoreSnprintf(buf, 8, "ab%d", 5), 3);
    EXPECT_STREQ(buf, "ab5");
    buf[0] = 'x';
    // Sizes of zero or less return the size minus one, here -1 and -6, and must not touch the
    // buffer; the 'x' placed just before proves it. Size 1 still has room for the terminator and
    // gives an empty string.
    EXPECT_EQ(CoreSnprintf(buf, 0, "abc"), -1);
    EXPECT_EQ(CoreSnprintf(buf, -5, "abc"), -6);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(CoreSnprintf(buf, 1, "abc"), 0);
    EXPECT_STREQ(buf, "");
}

TEST(CoreFormat, AHugeGroupedPrecisionIsCountedNotWalked) {
    char buf[8];
    // 2,000,000,000 is 3 * 666,666,666 + 2, which leaves two digits for the leading group. Seven
    // characters fit, and output has to stop there without producing the remaining digits one by
    // one.
    EXPECT_EQ(CoreSnprintf(buf, sizeof buf, "%'.2000000000d", 1), 7);
    EXPECT_STREQ(buf, "00_000_");  // 2,000,000,000 digits: the first group has two
}

TEST(CoreFormat, Integers) {
    // Grouping puts "_" between threes in decimal and octal and between fours in hexadecimal.
    // Length steps cut the value to their size: 300 - 256 = 44 for hh, 70000 - 65536 = 4464 for h.
    // A negative "*" width means left-justify, and a negative "*" precision counts as none. Unlike
    // C, "%.0d" of 0 prints "0" and "+" also acts on unsigned values. Pointers have at least eight
    // digits and grow when the value needs more.
    const Case cases[] = {
        {Fmt("%'d", 1234567), "1_234_567"},
        {Fmt("%'x", 0x12345678), "1234_5678"},
        {Fmt("%'.8x", 0x12345), "0001_2345"},   // precision zeros are grouped too
        {Fmt("%'o", 8 * 8 * 8 * 8), "10_000"},
        {Fmt("%'d", -1000), "-1_000"},
        {Fmt("%'.9d|", 1), "000_000_001|"},
        {Fmt("%#o", 8), "010"},
        {Fmt("%#o", 0), "0"},
        {Fmt("%#x", 255), "0xff"},
        {Fmt("%#X", 255), "0XFF"},
        {Fmt("%#x", 0), "0x0"},
        {Fmt("%.0d", 0), "0"},
        {Fmt("%d", 0), "0"},
        {Fmt("%.5d", -42), "-00042"},
        {Fmt("%05d", -42), "-0042"},
        {Fmt("%+d|% d|%+u", 5, 5, 5u), "+5| 5|+5"},
        {Fmt("%-6d|%6d", 42, 42), "42    |    42"},
        {Fmt("%#08x", 255), "0x0000ff"},
        {Fmt("%*d|%-*d", -4, 1, 3, 2), "1   |2  "},
        {Fmt("%.*d", -3, 7), "7"},
        {Fmt("%hhd|%hd|%hhu", 300, 70000, -1), "44|4464|255"},
        {Fmt("%lld|%qd|%jd", int64_t{-5000000000}, int64_t{1} << 40, int64_t{-1}),
         "-5000000000|1099511627776|-1"},
        {Fmt("%d", int64_t{5000000000}), "5000000000"},  // wider argument keeps its bits
        {Fmt("%u", -1), "4294967295"},
        {Fmt("%p", reinterpret_cast<void*>(4096)), "0x00001000"},
        {Fmt("%P", reinterpret_cast<void*>(0xabc)), "0X00000ABC"},
        {Fmt("%p", nullptr), "0x00000000"},
        {Fmt("%p", reinterpret_cast<void*>(0x123456789a)), "0x123456789a"},
    };
    ExpectAll(cases, std::size(cases));
}

TEST(CoreFormat, CharactersAndStrings) {
    const char16_t wide[] = u"h\u00e9\u0141";
    // Wide characters keep their low byte: 0x0141 becomes 0x41, which is 'A', and 0x00e9 becomes
    // the single byte 0xe9. "%S" takes two arguments, a count and then the pointer, and a
    // precision can shorten the count further, so "%.1S" with 3 and "abc" gives "a".
    const Case cases[] = {
        {Fmt("%c%c", 'a', 98), "ab"},
        {Fmt("%lc", u'\u0141'), "A"},  // a 16-bit character written narrowed
        {Fmt("%3c|%-3c|%03c", 'x', 'y', 'z'), "  x|y  |00z"},
        {Fmt("%s|%5s|%-5s|%05s|%.2s", "abc", "ab", "ab", "ab", "abc"), "abc|   ab|ab   |000ab|ab"},
        {Fmt("%s", static_cast<const char*>(nullptr)), "(null)"},
        {Fmt("%ls", wide), "h\xe9\x41"},
        {Fmt("%S", 3, "abcdef"), "abc"},
        {Fmt("%lS|", 2, wide), "h\xe9|"},
        {Fmt("%5S|%.1S", 2, "abc", 3, "abc"), "   ab|a"},
        {Fmt("%S|", 9, "ab"), "ab|"},  // a counted string still ends at its terminator
        {Fmt("%S", 3, static_cast<const char*>(nullptr)), "(null)"},
    };
    ExpectAll(cases, std::size(cases));
}

TEST(CoreFormat, Floats) {
    const double inf = std::numeric_limits<double>::infinity();
    // Rounding works on the exact binary value. 0.125 and 0.375 are true ties and go to the even
    // digit, 0.12 and 0.38, while 1.005 is stored slightly below the half and gives 1.00.
    // Exponents have at least three digits. Infinities and NaN ignore the field width, and NaN
    // prints without a sign.
    const Case cases[] = {
        {Fmt("%e", 15.0), "1.500000e+001"},
        {Fmt("%E|%.0e|%.2e", 15.0, 15.0, 0.000123456), "1.500000E+001|2e+001|1.23e-004"},
        {Fmt("%e", 0.0), "0.000000e+000"},
        {Fmt("%e", 1e-300), "1.000000e-300"},
        {Fmt("%g", 0.1), "0.1"},
        {Fmt("%g", 1.0 / 3.0), "0.333333"},
        {Fmt("%g|%g|%g", 100000.0, 0.0001, 0.0), "100000|0.0001|0"},
        {Fmt("%g", 1e10), "1.00000e+010"},       // exponent form keeps P - 1 digits
        {Fmt("%g|%G", 1234567.0, 0.00001), "1.23457e+006|1.00000E-005"},
        {Fmt("%g", 1.234565), "1.23456"},        // a final exact 5 rounds half to even
        {Fmt("%g", 1.234575), "1.23458"},
        {Fmt("%.3g|%.3g|%.0g", 1234.5, 12.0, 0.25), "1.23e+003|12|0.2"},
        {Fmt("%.2g", 99.9), "1.0e+002"},         // the exponent after rounding decides
        {Fmt("%.0f|%.0f|%.0f|%.0f", 2.5, 3.5, 0.5, 0.6), "2|4|0|1"},
        {Fmt("%.2f|%.2f|%.2f", 0.125, 0.375, 1.005), "0.12|0.38|1.00"},
        {Fmt("%f|%.1f", -1.5, 9.96), "-1.500000|10.0"},
        {Fmt("%f", 1e20), "100000000000000000000.000000"},
        {Fmt("%.3f", 0.0004), "0.000"},
        {Fmt("%.3f", 0.0005), "0.001"},          // 0.0005 lies just above the half
        // At most 24 significant digits are held; later ones are zeros.
        {Fmt("%.30f", 0.1), "0.100000000000000005551115000000"},
        {Fmt("%.25e", 1.0 / 3.0), "3.3333333333333331482961600e-001"},
        {Fmt("%08.2f|%-8.2f|%8.2f", -1.5, 1.5, 1.5), "-0001.50|1.50    |    1.50"},
        {Fmt("%+f|% f|%#.0f", 1.0, 1.0, 1.0), "1.000000|1.000000|1"},  // no effect here
        {Fmt("%f|%20f|%-5e|%g", inf, inf, -inf, -inf), "1.#INF00|1.#INF00|-1.#INF00|-1.#INF00"},
        {Fmt("%f|%10e", std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()),
         "NaN|NaN"},
        {Fmt("%f", -0.0), "-0.000000"},
    };
    ExpectAll(cases, std::size(cases));
}

TEST(CoreFormat, HugeFloatPrecisionsSaturateWithoutWrapping) {
    char out[96];
    // The buffer takes 95 characters, so the zeros fill it and the exponent is never reached:
    // "2.5" plus 92 zeros, or "-2.5" plus 91. A precision that wrapped to a small or negative
    // number would show up as a shorter text.
    EXPECT_EQ(CoreSnprintf(out, sizeof out, "%.999999999917e", 2.5), 95);
    EXPECT_EQ(std::string(out), "2.5" + std::string(92, '0'));
    EXPECT_EQ(CoreSnprintf(out, sizeof out, "%.*e", 2147483647, -2.5), 95);
    EXPECT_EQ(std::string(out), "-2.5" + std::string(91, '0'));
    // %g keeps the held digits only.
    EXPECT_EQ(CoreSnprintf(out, sizeof out, "%.999999999917g", 1e-4), 29);
    EXPECT_STREQ(out, "0.000100000000000000004792173");
    EXPECT_EQ(CoreSnprintf(out, sizeof out, "%.999999999917f", 0.5), 95);
    EXPECT_EQ(std::string(out), "0.5" + std::string(92, '0'));
}

// Below the 24 held digits the dialect rounds the exact value, ties to even,
// as glibc does: its %e (with the exponent widened to three digits) and %f
// are the oracle over values of every magnitude.
TEST(CoreFormat, RoundedDigitsMatchTheExactValue) {
    // The fixed start makes each run test the same values. It must not be zero, since the shifts
    // and XORs would then yield zero for good.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<double> values = {0.125, 0.375, 2.5, 0.5, 1.005, 9.5, 99.95, 0.0005, 1e-7, 123456.5, 1e22, 8.5e-5};
    for (int i = 0; i < 3000; ++i) {
        // Random mantissas at exponents from 1e-30 to 1e30, and short decimals.
        const double mantissa = static_cast<double>(next() >> 11) / 9007199254740992.0;
        // The shift leaves 53 random bits, which divided by 2^53 give a fraction in [0, 1).
        // Scaling by 2^-100 to 2^99 spreads the values over about sixty decimal magnitudes.
        values.push_back(std::ldexp(mantissa, static_cast<int>(next() % 200) - 100));
        values.push_back(static_cast<double>(next() % 100000) / 1000.0);
    }
    char want[512];
    for (const double value : values) {
        for (int places = 0; places < 23; ++places) {
            snprintf(want, sizeof want, "%.*e", places, value);
            std::string oracle = want;
            // Widens the reference exponent to three digits: in "1.5e+01" the digits begin two
            // places after the 'e', past the sign, so "01" gets one zero and becomes "001". An
            // exponent that already has three digits gets none.
            const size_t e = oracle.find('e');
            const std::string digits = oracle.substr(e + 2);
            oracle = oracle.substr(0, e + 2) + std::string(3 - digits.size(), '0') + digits;
            ASSERT_EQ(Fmt("%.*e", places, value), oracle) << value << " " << places;
        }
        // The sum is the count of significant digits asked for. For 123456.5 it is 6 + places, so
        // the loop ends at 18 places. Zero has no logarithm and runs through all 40.
        for (int places = 0; places < 40; ++places) {
            // Only while the places stay within the held digits.
            if (value != 0 && std::floor(std::log10(value)) + 1 + places >= 24)
                break;
            snprintf(want, sizeof want, "%.*f", places, value);
            ASSERT_EQ(Fmt("%.*f", places, value), want) << value << " " << places;
        }
    }
}

TEST(CoreFormat, OtherCharactersAndCountStores) {
    int count = -1;
    int64_t count64 = -1;
    short count16 = -1;
    // The counts are the characters written before each "%n": 3 after "abc", then 4 and 5 after
    // the bars. An unknown conversion such as "%k" prints its letter without the percent sign.
    const Case cases[] = {
        {Fmt("100%%|%F|%a|%5%|%k"), "100%|F|a|%|k"},
        {Fmt("abc%n|%lln|%hn", &count, &count64, &count16), "abc||"},
    };
    ExpectAll(cases, std::size(cases));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(count64, 4);
    EXPECT_EQ(count16, 5);

    // %n stores only into a modifiable integer of the length step's size.
    int64_t wrongSize = -1;
    const int readOnly = -1;
    const Case refused[] = {
        {Fmt("%n", &wrongSize), "<?n>"},
        {Fmt("%n", &readOnly), "<?n>"},
        {Fmt("%n", 5), "<?n>"},
    };
    ExpectAll(refused, std::size(refused));
    EXPECT_EQ(wrongSize, -1);
}

TEST(CoreFormat, ArgumentsThatDoNotFitWriteAMarker) {
    // The marker names the conversion that failed. A rejected argument is still used up, so in
    // "%s|%d" the 6 reaches "%d". A missing argument is marked as well, and a bad width is marked
    // on its own while the number after it prints normally.
    const Case cases[] = {
        {Fmt("%d", "text"), "<?d>"},
        {Fmt("%s|%d", 5, 6), "<?s>|6"},
        {Fmt("%e", 1), "<?e>"},
        {Fmt("%S", "abc", "abc"), "<?S>"},
        {Fmt("%d %d", 1), "1 <?d>"},
        {Fmt("%*d", 2.0, 1), "<?*>1"},
    };
    ExpectAll(cases, std::size(cases));
}
