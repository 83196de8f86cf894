/*
 * Checks the string helpers for char and char16_t text against fixed inputs and exact results,
 * from bounded copying and comparing to hashing, parsing, tokenizing, UTF-8, GUID text and colour
 * packing. Sizes given to the copying functions count the terminator, while the lengths they
 * return leave it out. Parsers and tokenizers move a cursor or set an end pointer, and the tests
 * follow that pointer to see how much text was consumed. The tests share no state, since each one
 * builds its own buffers.
 */
#include "Core/Basics/Str.h"
#include "Core/Basics/StrArray.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Mem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

TEST(Str, CopyAndCatAlwaysTerminateWithinTheBuffer) {
    char buf[6];
    std::memset(buf, 'x', sizeof buf);
    StrCopy(buf, "abc", 0);
    EXPECT_EQ(buf[0], 'x');  // size 0 writes nothing
    StrCopy(buf, "abcdefgh", 6);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(StrCopyCount(buf, "ab", 6), 2u);
    EXPECT_EQ(StrCopyCount(buf, "abcdefgh", 6), 5u);

    // The x fill makes the padding visible: the compare below takes six bytes by length, so it
    // looks past the first terminator and needs zeros up to the end of the buffer.
    std::memset(buf, 'x', sizeof buf);
    StrCopyPad(buf, "ab", 6);
    EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0\0", 6));

    StrCopy(buf, "ab", 6);
    // The size is that of the whole buffer, not of the room left: two characters are there, three
    // more fit, and the sixth byte holds the terminator.
    StrCat(buf, "cdefg", 6);
    EXPECT_STREQ(buf, "abcde");
    std::memset(buf, 'x', sizeof buf);  // no terminator at all: ends at the buffer
    StrCat(buf, "y", 6);
    EXPECT_EQ(buf[5], 0);

    // Sizes count units, not bytes, so 4 means three characters and a terminator although the
    // array takes eight bytes.
    char16_t wbuf[4];
    StrCopy(wbuf, u"wxyz", 4);
    EXPECT_EQ(std::u16string(wbuf), u"wxy");
    StrCopy(wbuf, u"a", 4);
    StrCat(wbuf, u"bcd", 4);
    EXPECT_EQ(std::u16string(wbuf), u"abc");

    EXPECT_EQ(StrLen("hello"), 5u);
    EXPECT_EQ(StrLen(u"hello"), 5u);
    // The terminator is included here: 5 + 1 characters make 6 bytes narrow and 12 bytes wide.
    EXPECT_EQ(StrBytes("hello"), 6u);
    EXPECT_EQ(StrBytes(u"hello"), 12u);

    char16_t* copy = StrDup(u"dup");
    EXPECT_EQ(std::u16string(copy), u"dup");
    // The duplicate belongs to the caller, who gives it back through MemFree.
    MemFree(copy, __FILE__, __LINE__);
}

TEST(Str, CompareAndSearch) {
    struct Case {
        int got;
        int want;
    };
    // Results are compared exactly, so the functions must return -1, 0 or 1 and not just a value
    // of the right sign. An optional third argument limits how many characters are looked at:
    // "abc" and "abd" are equal over 2 and over 0.
    const Case cases[] = {
        {StrCmp("\x80", "a"), -1},             // narrow characters are signed
        {StrCmp(u"\u0080", u"a"), 1},          // wide ones are not
        {StrCmp("abc", "abc"), 0},
        {StrCmp("abc", "abd"), -1},
        {StrCmp("abd", "abc"), 1},
        {StrCmp("ab", "abc"), -1},
        {StrCmp("abc", "abd", 2), 0},
        {StrCmp("abc", "abd", 0), 0},
        {StrCmpI("ABC", "abd"), -1},
        {StrCmpI("abc", "ABC", 2), 0},
        {StrCmpI(u"Hello", u"hELLO"), 0},
        {StrCmpI("[", "{"), -1},                // only letters fold
        {StrCmpI(u"\u00c9", u"\u00e9"), -1},   // ASCII folding only
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);

    const char* s = "abcabc";
    // These checks compare addresses, not text, so a hit has to be the right occurrence inside s.
    EXPECT_EQ(StrChr(s, 'c'), s + 2);
    // The first c is at index 2, and a limit of 2 covers only indexes 0 and 1.
    EXPECT_EQ(StrChr(s, 'c', 2), nullptr);
    // Unlike strchr, a search for the terminator finds nothing.
    EXPECT_EQ(StrChr(s, '\0'), nullptr);
    EXPECT_EQ(StrRChr(s, 'a'), s + 3);
    EXPECT_EQ(StrRChr(s, 'z'), nullptr);
    EXPECT_EQ(StrStr(s, "ca"), s + 2);
    EXPECT_EQ(StrStr(s, ""), s);
    EXPECT_EQ(StrStr(s, "abcabcd"), nullptr);
    EXPECT_EQ(StrStrI(s, "CAB"), s + 2);
    const char16_t* w = u"Path/To/File";
    EXPECT_EQ(StrStrI(w, u"to/f"), w + 5);
    EXPECT_EQ(StrRChr(w, u'/'), w + 7);
}

TEST(Str, CaseFolding) {
    char buf[] = "MiXeD [Z]";
    // With a size of 4 three characters are folded, "MiX" becoming "mix", and the D at index 4
    // keeps its case.
    StrToLower(buf, 4);  // at most chars - 1
    EXPECT_STREQ(buf, "mixeD [Z]");
    StrToLower(buf, sizeof buf);
    EXPECT_STREQ(buf, "mixed [z]");
    char16_t wbuf[4];
    // Three letters and the terminator fill the buffer, so the accented letter is never reached.
    StrCopyLower(wbuf, u"ABCDEF\u00c9", 4);
    EXPECT_EQ(std::u16string(wbuf), u"abc");
}

TEST(Str, HashesMatchTheirVectors) {
    EXPECT_EQ(StrHash("abc"), 0x34EA71C8u);
    EXPECT_EQ(StrHash(u"abc"), 0x34EA71C8u);
    EXPECT_EQ(StrHash("ABC"), 0x34EA7428u);
    // The case-insensitive hash folds to upper case, which is why it equals the hash of "ABC" and
    // not that of "abc".
    EXPECT_EQ(StrHashI("abc"), StrHash("ABC"));
    EXPECT_EQ(StrHashI(u"aBc"), StrHash("ABC"));
    // No characters leave just the starting value, whether the text is empty or the count is 0.
    EXPECT_EQ(StrHash(""), 0x325D1EAEu);
    EXPECT_EQ(StrHash("abc", 0), 0x325D1EAEu);
    EXPECT_EQ(StrHash("abcdef", 3), StrHash("abc"));
    // Narrow bytes enter sign-extended, wide units zero-extended.
    EXPECT_NE(StrHash("\xe9"), StrHash(u"\u00e9"));
}

TEST(Str, NumbersToText) {
    char buf[24];
    // The lowest int takes 11 characters, so 12 is the smallest size that holds it whole. It is
    // written as a subtraction because 2147483648 does not fit in an int.
    EXPECT_EQ(StrFromInt(-2147483647 - 1, buf, 12), 11u);
    EXPECT_STREQ(buf, "-2147483648");
    // Text that does not fit keeps its leading digits: size 3 leaves "12" of 12345, and the return
    // value counts what was written, not what was needed.
    EXPECT_EQ(StrFromUnsigned(12345u, buf, 3), 2u);
    EXPECT_STREQ(buf, "12");
    EXPECT_EQ(StrFromInt(0, buf, 24), 1u);
    EXPECT_STREQ(buf, "0");
    EXPECT_EQ(StrFromInt(-9223372036854775807LL - 1, buf, 24), 20u);
    EXPECT_STREQ(buf, "-9223372036854775808");
    EXPECT_EQ(StrFromUnsigned(18446744073709551615ull, buf, 24), 20u);
    EXPECT_STREQ(buf, "18446744073709551615");
    // The sign takes the only free place, so no digit follows it.
    EXPECT_EQ(StrFromInt(-5, buf, 2), 1u);
    EXPECT_STREQ(buf, "-");
    buf[0] = 'x';
    EXPECT_EQ(StrFromInt(7, buf, 0), 0u);
    EXPECT_EQ(buf[0], 'x');
    char16_t wbuf[8];
    EXPECT_EQ(StrFromUnsigned(4294967295u, wbuf, 8), 7u);
    EXPECT_EQ(std::u16string(wbuf), u"4294967");
}

TEST(Str, TextToNumbers) {
    const char* end;
    struct IntCase {
        const char* text;
        int radix;
        long long want;
        unsigned used;
    };
    // The last column is how many characters were consumed. Radix 0 picks the base from the
    // prefix, so "017" is 1 * 8 + 7 = 15. "0x" without a digit behind it is just the 0, with the
    // end at the x. Out-of-range text gives the nearest limit but is still consumed to its last
    // digit, and without any digits, or with radix 1, the end stays at the start of the text.
    const IntCase longs[] = {
        {"  -42xyz", 10, -42, 5}, {"+17", 10, 17, 3},  {"0x1F", 0, 31, 4},        {"017", 0, 15, 3},
        {"0x", 16, 0, 1},         {"zz", 36, 1295, 2}, {"99999999999", 10, 2147483647, 11},
        {"-99999999999", 10, -2147483647 - 1, 12}, {"abc", 10, 0, 0}, {"", 10, 0, 0}, {"12", 1, 0, 0},
    };
    for (const IntCase& c : longs) {
        EXPECT_EQ(StrToLong(c.text, &end, c.radix), c.want) << c.text;
        EXPECT_EQ(static_cast<unsigned>(end - c.text), c.used) << c.text;
    }
    EXPECT_EQ(StrToUnsigned("4294967295", nullptr, 10), 4294967295u);
    EXPECT_EQ(StrToUnsigned("4294967296", nullptr, 10), 4294967295u);
    // A minus sign is accepted for unsigned results too; 0 - 1 in 32 bits is the same number that
    // the overflow above is limited to.
    EXPECT_EQ(StrToUnsigned("-1", nullptr, 10), 4294967295u);
    EXPECT_EQ(StrToUnsigned(u"ff", nullptr, 16), 255u);
    // The magnitude of the lowest value is one more than the highest positive value, so it must
    // not be treated as overflow.
    EXPECT_EQ(StrToInt64("-9223372036854775808", nullptr, 10), INT64_MIN);
    EXPECT_EQ(StrToInt64("9223372036854775808", nullptr, 10), INT64_MAX);
    EXPECT_EQ(StrToUnsigned64("18446744073709551615", nullptr, 0), UINT64_MAX);
    EXPECT_EQ(StrToUnsigned64("18446744073709551616", nullptr, 0), UINT64_MAX);
    const char16_t* wend;
    EXPECT_EQ(StrToLong(u" 12\u00e9", &wend, 10), 12);
    EXPECT_EQ(*wend, u'\u00e9');
    EXPECT_EQ(StrToUnsigned64(u"0x10", nullptr, 0), 16u);

    EXPECT_EQ(StrToDouble("  1.5e3x", &end), 1500.0);
    EXPECT_EQ(*end, 'x');
    EXPECT_EQ(StrToDouble("-0x1.8p1", &end), -3.0);
    // Without a hex digit after the prefix only the 0 counts as the number, and the end points at
    // the x.
    EXPECT_EQ(StrToDouble("0xg", &end), 0.0);
    EXPECT_EQ(*end, 'x');
    // Overflow gives infinity, yet the exponent is consumed as usual.
    EXPECT_TRUE(std::isinf(StrToDouble("1e999", &end)));
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(StrToDouble("-1e-999", nullptr), 0.0);
    // Negative zero compares equal to 0.0, so the sign that survives the underflow needs its own
    // check.
    EXPECT_TRUE(std::signbit(StrToDouble("-1e-999", nullptr)));
    EXPECT_TRUE(std::isinf(StrToDouble("-infinity", nullptr)));
    EXPECT_TRUE(std::isnan(StrToDouble("nan", nullptr)));
    EXPECT_EQ(StrToDouble("none", &end), 0.0);
    EXPECT_STREQ(end, "none");
    EXPECT_EQ(StrToFloat(u"0.25", &wend), 0.25f);
    EXPECT_EQ(*wend, 0);
    EXPECT_EQ(StrToFloat("3.5"), 3.5f);
}

TEST(Str, HexDigitsAndBytes) {
    EXPECT_EQ(StrHexDigit(10), 'A');
    // Only the low four bits select the digit: 0x1F gives 15, which is F.
    EXPECT_EQ(StrHexDigit(0x1F), 'F');
    EXPECT_EQ(StrHexValue('7'), 7u);
    EXPECT_EQ(StrHexValue('b'), 11u);
    EXPECT_EQ(StrHexValue(u'F'), 15u);
    // A character that is no hex digit gives 0, so the result alone cannot tell it from a real
    // zero.
    EXPECT_EQ(StrHexValue('g'), 0u);

    uint8_t bytes[3] = {};
    const char* text = "0xA1-b2c3 rest";
    const char* cursor = text;
    // The 0x prefix is optional and the last argument lists separators that may stand between
    // bytes. On success the cursor stops right after the last digit used.
    EXPECT_TRUE(StrHexToBytes(&cursor, 3, bytes, "-"));
    EXPECT_EQ(bytes[0], 0xA1);
    EXPECT_EQ(bytes[1], 0xB2);
    EXPECT_EQ(bytes[2], 0xC3);
    EXPECT_STREQ(cursor, " rest");
    // Too few bytes, a separator that is not in the list, and half a byte at the end each fail.
    // The cursor then stays where it was, so a caller can try another way of reading the same
    // text.
    for (const char* bad : {"A1-b2", "A1 b2c3", "A1b2c"}) {
        cursor = bad;
        EXPECT_FALSE(StrHexToBytes(&cursor, 3, bytes, "-")) << bad;
        EXPECT_EQ(cursor, bad);
    }
    const char16_t* wide = u"ff00";
    EXPECT_TRUE(StrHexToBytes(&wide, 2, bytes, nullptr));
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(*wide, 0);
}

TEST(Str, TokenizeQuotedAndPlainTokens) {
    const char* cursor = "  \"a b\" c";
    char token[16];
    // A quote among the separators turns on quoted tokens, which keep the spaces inside them.
    EXPECT_TRUE(StrTokenize(&cursor, token, 16, " \""));
    EXPECT_STREQ(token, "a b");
    EXPECT_TRUE(StrTokenize(&cursor, token, 16, " \""));
    EXPECT_STREQ(token, "c");
    EXPECT_FALSE(StrTokenize(&cursor, token, 16, " \""));

    cursor = "\"\" x";  // an empty quoted token is a token
    EXPECT_TRUE(StrTokenize(&cursor, token, 16, " \""));
    EXPECT_STREQ(token, "");
    EXPECT_TRUE(StrTokenize(&cursor, token, 16, " \""));
    EXPECT_STREQ(token, "x");

    cursor = "\"a b\"";  // without the quote among the separators, quotes are characters
    EXPECT_TRUE(StrTokenize(&cursor, token, 16, " "));
    EXPECT_STREQ(token, "\"a");

    cursor = "longtoken,next";  // a long token is consumed and cut
    // Size 5 leaves four characters, "long"; the remaining "token" is dropped, so the next call
    // starts at "next".
    EXPECT_TRUE(StrTokenize(&cursor, token, 5, ","));
    EXPECT_STREQ(token, "long");
    EXPECT_TRUE(StrTokenize(&cursor, token, 5, ","));
    EXPECT_STREQ(token, "next");

    const char16_t* wcursor = u"k=v;;w";
    char16_t wtoken[8];
    EXPECT_TRUE(StrTokenize(&wcursor, wtoken, 8, u";"));
    EXPECT_EQ(std::u16string(wtoken), u"k=v");
    // A run of separators counts as one, so no empty token appears between the two semicolons.
    EXPECT_TRUE(StrTokenize(&wcursor, wtoken, 8, u";"));
    EXPECT_EQ(std::u16string(wtoken), u"w");

    TArray<char> array;
    cursor = " a-very-long-token-beyond-any-buffer rest";
    EXPECT_TRUE(StrTokenizeToArray(&cursor, &array, " "));
    EXPECT_STREQ(array.Data(), "a-very-long-token-beyond-any-buffer");
    TArray<char16_t> warray;
    wcursor = u"   ";
    EXPECT_FALSE(StrTokenizeToArray(&wcursor, &warray, u" "));
    EXPECT_EQ(warray.Count(), 1u);  // just the terminator
}

TEST(Str, AsciiAndUtf8Conversions) {
    char16_t wide[8];
    // Bytes above ASCII are dropped on the way to wide text and not counted. The opposite
    // direction below writes a question mark instead, so its length stays 3.
    EXPECT_EQ(StrConvertAsciiToWide(wide, "a\xe9z", 8), 2u);
    EXPECT_EQ(std::u16string(wide), u"az");
    EXPECT_EQ(StrConvertAsciiToWide(wide, "abcdef", 3), 2u);
    char narrow[8];
    EXPECT_EQ(StrConvertWideToAscii(narrow, u"a\u00e9z", 8), 3u);
    EXPECT_STREQ(narrow, "a?z");

    struct Utf8Case {
        const char16_t* text;
        unsigned room;
        const char* want;
    };
    // The room is in bytes and includes the terminator. A character is written whole or not at
    // all: "a" and the euro sign need 1 + 3 + 1 = 5 bytes, and with 4 only the "a" is written.
    const Utf8Case toUtf8[] = {
        {u"\u00e9", 8, "\xc3\xa9"},
        {u"\u20ac", 8, "\xe2\x82\xac"},
        {u"\u20ac", 3, ""},  // 2 bytes of room: the euro sign is not written
        {u"a\u20ac", 5, "a\xe2\x82\xac"},
        {u"a\u20ac", 4, "a"},
        {u"\xd83d\xde00", 8, "\xed\xa0\xbd\xed\xb8\x80"},  // surrogate halves each on their own
    };
    for (const Utf8Case& c : toUtf8) {
        StrConvertWideToUtf8(narrow, c.text, c.room);
        EXPECT_STREQ(narrow, c.want);
    }
    EXPECT_EQ(StrConvertWideToUtf8(narrow, u"abcdef", 8, 2), 2u);
    // The result is the buffer size to allocate: 1 + 2 + 3 bytes and the terminator make 7. With a
    // limit of two characters it is 1 + 2 + 1 = 4.
    EXPECT_EQ(StrCalcUtf8Bytes(u"a\u00e9\u20ac"), 7u);
    EXPECT_EQ(StrCalcUtf8Bytes(u""), 1u);
    EXPECT_EQ(StrCalcUtf8Bytes(u"a\u00e9\u20ac", 2), 4u);

    struct WideCase {
        const char* bytes;
        unsigned srcBytes;
        const char16_t* want;
    };
    // STR_ALL reads up to the terminator. In the last case the lead byte 0xC3 holds the bits
    // 00011, and with nothing added by the next byte the result is 3.
    const WideCase toWide[] = {
        {"\xf0\x9f\x98\x80", STR_ALL, u""},        // beyond 16 bits: vanishes
        {"a\xc3\xa9\xe2\x82\xac", STR_ALL, u"a\u00e9\u20ac"},
        {"\x80z", STR_ALL, u"z"},                  // a stray continuation is skipped
        {"a\xe2\x82", STR_ALL, u"a"},              // cut short by the terminator
        {"a\xc3\xa9", 2, u"a"},                    // cut short by the byte limit
        {"\xc3(", STR_ALL, u"\u0003"},             // a bad continuation adds no bits
    };
    for (const WideCase& c : toWide) {
        StrConvertUtf8ToWide(wide, c.bytes, 8, c.srcBytes);
        EXPECT_EQ(std::u16string(wide), c.want) << c.bytes;
    }
    EXPECT_EQ(StrConvertUtf8ToWide(wide, "abcdef", 4), 3u);
}

TEST(Str, Utf8CopyCountAndSingleCharacters) {
    char out[16];
    // The third argument limits characters and the fourth bytes, both including the terminator.
    // The result is in bytes: 1 + 2 + 3 = 6.
    EXPECT_EQ(StrCopyUtf8(out, "a\xc3\xa9\xe2\x82\xac", 16, 16), 6u);
    EXPECT_STREQ(out, "a\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(StrCopyUtf8(out, "a\xc3\xa9\xe2\x82\xac", 3, 16), 3u);  // two characters
    EXPECT_EQ(StrCopyUtf8(out, "a\xc3\xa9\xe2\x82\xac", 16, 5), 3u);  // the euro sign does not fit
    EXPECT_EQ(StrCopyUtf8(out, "ab\xf0\x9f\x98\x80", 16, 16), 2u);    // stops at a 4-byte lead
    EXPECT_EQ(StrCopyUtf8(out, "ab\xc3z", 16, 16), 2u);               // missing continuation
    EXPECT_STREQ(out, "ab");

    EXPECT_EQ(StrUtf8CharCount("a\xc3\xa9\xe2\x82\xac", 6), 3u);
    // One byte short, the euro sign is incomplete and does not count.
    EXPECT_EQ(StrUtf8CharCount("a\xc3\xa9\xe2\x82\xac", 5), 2u);
    EXPECT_EQ(StrUtf8CharCount("a\x80", 2), 1u);

    char enc[3];
    // Three bytes are enough for the euro sign because no terminator is written; with less room
    // the result is 0.
    EXPECT_EQ(StrUtf8EncodeChar(u'\u20ac', enc, 3), 3u);
    EXPECT_EQ(StrUtf8EncodeChar(u'\u20ac', enc, 2), 0u);
    // The literal is split because "\x80a" would be read as a single hex escape.
    const char* cursor = "\xc3\xa9\x80" "a";
    EXPECT_EQ(StrUtf8DecodeChar(&cursor), u'\u00e9');
    // A stray continuation byte gives the replacement character and moves the cursor one byte on,
    // so a decoding loop always gets further.
    EXPECT_EQ(StrUtf8DecodeChar(&cursor), u'\ufffd');
    EXPECT_EQ(StrUtf8DecodeChar(&cursor), u'a');
    // At the terminator the cursor stays put, so decoding cannot run past the end of the text.
    EXPECT_EQ(StrUtf8DecodeChar(&cursor), 0);
    EXPECT_EQ(*cursor, 0);
}

TEST(Str, GuidTextRoundTrips) {
    const char* text = "6B29FC40-CA47-1067-B31D-00DD010662DA";
    Guid g;
    ASSERT_TRUE(GuidFromStr(text, &g));
    EXPECT_EQ(g.data1, 0x6B29FC40u);
    EXPECT_EQ(g.data2, 0xCA47u);
    EXPECT_EQ(g.data3, 0x1067u);
    // The first three groups are read as numbers, while the last two go into data4 byte by byte in
    // the order they are written.
    const uint8_t tail[8] = {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA};
    EXPECT_EQ(std::memcmp(g.data4, tail, 8), 0);
    char back[40];
    // 32 digits and 4 hyphens make 36 characters, without braces.
    EXPECT_EQ(GuidToStr(g, back, 40), 36);
    EXPECT_STREQ(back, text);

    char16_t wback[40];
    GuidToStr(g, wback, 40);
    Guid w;
    ASSERT_TRUE(GuidFromStr(wback, &w));
    EXPECT_EQ(std::memcmp(&w, &g, sizeof g), 0);

    for (const char* bad : {"6B29FC40-CA47", "{6B29FC40-CA47-1067-B31D-00DD010662DA}", ""}) {
        // The 0xff fill shows that a failed parse clears the whole result and leaves no old or
        // half-read fields.
        std::memset(&w, 0xff, sizeof w);
        EXPECT_FALSE(GuidFromStr(bad, &w)) << bad;
        const Guid zero{};
        EXPECT_EQ(std::memcmp(&w, &zero, sizeof w), 0);
    }
}

TEST(Str, ColorToBgra8) {
    const float rgba[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    uint8_t out[4];
    // Red and blue swap places, and fractions are cut off, not rounded: 0.5 * 255 = 127.5 gives
    // 127 and 0.25 * 255 = 63.75 gives 63.
    ColorToBgra8(rgba, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 127);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 63);
    // Values outside 0 to 1 are limited to that range, and NaN counts as 0, as the blue byte in
    // out[0] shows.
    const float wild[4] = {2.0f, -1.0f, NAN, 1.0f};
    ColorToBgra8(wild, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 255);
}
