/*
 * Checks character classification, case mapping, the search for control characters and the
 * decoding of text files to UTF-16. The first two use tables of characters with expected results,
 * many at the edges of accepted ranges. Decoded text is expected to begin with a byte order mark
 * whatever the input encoding, and to end with a zero.
 */
#include "Services/CharClass/CharClass.h"

#include <gtest/gtest.h>

#include <string>

TEST(CharClass, LettersAndPunctuation) {
    // Many rows sit on either side of a boundary: 0x017F is a letter and 0x0180 is not. 0x00D7
    // counts as a letter here, so a range check must not exclude it.
    const struct {
        char16_t ch;
        bool letter;
        bool punctuation;
    } cases[] = {
        {u'A', true, false},   {u'z', true, false},   {u'0', false, false},  {u'!', false, true},
        {u'/', false, true},   {u':', false, true},   {u'@', false, true},   {u'[', false, true},
        {u'`', false, true},   {u'{', false, true},   {u'~', false, true},   {u' ', false, false},
        {0x00D7, true, false}, {0x00BF, false, false}, {0x017F, true, false}, {0x0180, false, false},
        {0x0391, true, false}, {0x045F, true, false}, {0x3041, true, false}, {0x3095, false, false},
        {0x4E00, true, false}, {0x9FA6, false, false}, {0xAC00, true, false}, {0xD7A4, false, false},
        {0xFF21, true, false}, {0xFF3B, false, false}, {0xFF5A, true, false}, {0xFA6B, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharIsLetter(c.ch), c.letter) << std::hex << static_cast<unsigned>(c.ch);
        EXPECT_EQ(CharIsPunctuation(c.ch), c.punctuation) << std::hex << static_cast<unsigned>(c.ch);
    }
}

TEST(CharClass, CaseMapping) {
    const struct {
        char16_t upper;
        char16_t lower;
    } pairs[] = {{u'A', u'a'}, {u'Z', u'z'}, {0x00C0, 0x00E0}, {0x00D6, 0x00F6}, {0x00D9, 0x00F9},
                 {0x00DD, 0x00FD}, {0x0152, 0x0153}};
    // Each pair must map both ways. Most differ by 0x20, but 0x0152 and 0x0153 differ by 1, so one
    // fixed offset is not enough.
    for (const auto& p : pairs) {
        EXPECT_EQ(CharToLower(p.upper), p.lower);
        EXPECT_EQ(CharToUpper(p.lower), p.upper);
    }
    // These stay as they are in both directions. 0x00D8 lies between the mapped 0x00D6 and 0x00D9,
    // so the mapped range has a gap there.
    for (char16_t same : {char16_t{0x00D7}, char16_t{0x00D8}, char16_t{0x00DE}, char16_t{0x00FF}, char16_t{u'1'},
                          char16_t{0x0391}}) {
        EXPECT_EQ(CharToLower(same), same);
        EXPECT_EQ(CharToUpper(same), same);
    }
}

TEST(CharClass, ControlCharacters) {
    EXPECT_TRUE(StrHasControlChars(u"ab\tc", 10));
    EXPECT_TRUE(StrHasControlChars(u"ab\x7f", 10));
    // The tab is at index 2, just past a limit of 2 characters.
    EXPECT_FALSE(StrHasControlChars(u"ab\tc", 2));
    // The zero at index 1 ends the scan, so the control character after it is not seen although
    // the limit of 4 would reach it.
    const char16_t hidden[] = {u'a', 0, 1, 0};
    EXPECT_FALSE(StrHasControlChars(hidden, 4));
    EXPECT_FALSE(StrHasControlChars(u"plain \u00e9", 99));
}

TEST(CharClass, TextFilesDecode) {
    auto decode = [](const std::string& bytes, bool utf8) {
        TArray<char16_t> out;
        TextDecodeToWide(static_cast<unsigned>(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.data()), &out,
                         utf8);
        EXPECT_GT(out.Count(), 0u);
        EXPECT_EQ(out[out.Count() - 1], 0);
        // The count includes the closing zero, which is dropped before comparing.
        return std::u16string(out.Data(), out.Count() - 1);
    };
    const std::u16string expected = u"\ufeffA\u00e9\u20ac";
    // The length is given because the bytes contain zeros. The mark FF FE selects little-endian,
    // so AC 20 reads as 0x20AC; FE FF below selects the opposite order.
    EXPECT_EQ(decode(std::string("\xFF\xFE" "A\0\xE9\0\xAC\x20", 8), false), expected);
    EXPECT_EQ(decode(std::string("\xFE\xFF\0A\0\xE9\x20\xAC", 8), false), expected);
    // A UTF-8 mark in the data is enough to choose UTF-8 even when the flag is false; without a
    // mark the flag decides.
    EXPECT_EQ(decode("\xEF\xBB\xBF" "A\xC3\xA9\xE2\x82\xAC", false), expected);
    EXPECT_EQ(decode("A\xC3\xA9\xE2\x82\xAC", true), expected);
    EXPECT_EQ(decode("A\xC3\xA9\xE2\x82\xAC", false), u"\ufeffA");  // 8-bit: high bytes dropped
    EXPECT_EQ(decode("x", false), u"\ufeffx");  // one byte is 8-bit text
    EXPECT_EQ(decode("", true), u"\ufeff");
}
