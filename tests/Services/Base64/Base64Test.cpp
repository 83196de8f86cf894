/*
 * Checks Base64 encoding and decoding for narrow and UTF-16 text, through both the fixed-buffer
 * calls and the ones that fill a TArray. Encoded sizes include the terminator, while decoding ends
 * quietly at padding or an incomplete group and returns nothing at all when it meets a character
 * outside the 7-bit range. Buffers that are too small are assertions, not error returns.
 */
#include "Services/Base64/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "tests/Support/TestAssertion.h"

namespace {

// By default the decode runs to the terminator; a count limits it to that many characters.
std::string Decoded(const char* text, unsigned chars = STR_ALL) {
    TArray<uint8_t> bytes;
    Base64DecodeToArray(&bytes, text, chars);
    return std::string(bytes.begin(), bytes.end());
}

using Base64DeathTest = TestDataHome;

}  // namespace

TEST(Base64, EncodesTheRfcExamplesInBothWidths) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    const Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        const unsigned bytes = static_cast<unsigned>(std::char_traits<char>::length(c.plain));
        // The longest case needs 8 characters and the terminator, so 16 leaves room.
        char narrow[16];
        EXPECT_EQ(Base64Encode(bytes, c.plain, sizeof narrow, narrow), Base64EncodeSize(bytes));
        EXPECT_STREQ(narrow, c.encoded);
        char16_t wide[16];
        EXPECT_EQ(Base64Encode(bytes, c.plain, 16, wide), Base64EncodeSize(bytes));
        EXPECT_EQ(TestNarrow(wide), c.encoded);
        TArray<char16_t> array;
        Base64EncodeToArray(&array, c.plain, bytes);
        EXPECT_EQ(array.Count(), Base64EncodeSize(bytes));
        EXPECT_EQ(TestNarrow(array.Data()), c.encoded);
        EXPECT_EQ(Decoded(c.encoded), c.plain);
    }
    EXPECT_EQ(Base64EncodeSize(0), 1u);
    // Each started group of 3 bytes takes 4 characters, plus the terminator: 1 and 2 bytes both
    // need 4 + 1 = 5.
    EXPECT_EQ(Base64EncodeSize(1), 5u);
    EXPECT_EQ(Base64EncodeSize(2), 5u);
    // Only whole groups count: 7 characters hold one group of 4, so 3 bytes.
    EXPECT_EQ(Base64DecodeSize(7), 3u);
}

TEST(Base64, EveryByteValueRoundTrips) {
    uint8_t all[256];
    for (unsigned i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(255 - i);
    // 256 bytes make 86 groups, so the buffer has 86 * 4 + 1 = 345 characters.
    char16_t text[Base64EncodeSize(256)];
    Base64Encode(256, all, Base64EncodeSize(256), text);
    TArray<uint8_t> back;
    Base64DecodeToArray(&back, text, STR_ALL);
    ASSERT_EQ(back.Count(), 256u);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), std::vector<uint8_t>(all, all + 256));
}

TEST(Base64, DecodingStopsAtPaddingAndRejectsWideOrHighCharacters) {
    EXPECT_EQ(Decoded("Zm8="), "fo");      // one padding character: 2 bytes
    EXPECT_EQ(Decoded("Zm9"), "");         // no complete group
    // The limit cuts the second group short, and the whole group before it still decodes.
    EXPECT_EQ(Decoded("Zm9vYmFy", 7), "foo");
    EXPECT_EQ(Decoded("Pz8-"), Decoded("Pz8/"));  // '-' stands for '/'
    EXPECT_EQ(Decoded("Pz8/").size(), 3u);
    EXPECT_EQ(Decoded("Zm9vZm_v"), "foof");     // '_' third in a group ends the decode
    EXPECT_EQ(Decoded("Zm9vZg=xZm9v"), "foof");  // so does padding third
    EXPECT_EQ(Decoded("Zm9v=m9v").size(), 6u);  // first in a group it is not noticed

    uint8_t out[16];
    EXPECT_EQ(Base64Decode(8, "Zm9v\xc3\xa9m9", sizeof out, out), 0u);  // a byte of 0x80 or more
    // The ninth character is out of range. A decode of 12 meets it and drops even the six good
    // bytes; a decode of 8 ends just before it.
    const char16_t wide[] = u"Zm9vYmFy\u0100AAA";
    EXPECT_EQ(Base64Decode(12, wide, sizeof out, out), 0u);
    EXPECT_EQ(Base64Decode(8, wide, sizeof out, out), 6u);

    EXPECT_TRUE(Base64IsChar(u'='));
    EXPECT_TRUE(Base64IsChar(u'-'));
    EXPECT_TRUE(Base64IsChar(u'z'));
    EXPECT_FALSE(Base64IsChar(u'_'));
    EXPECT_FALSE(Base64IsChar(u' '));
    // Its low byte is 0x41, the letter A, so a check that cut the character to 8 bits would
    // wrongly accept it.
    EXPECT_FALSE(Base64IsChar(u'\u0141'));
}

TEST_F(Base64DeathTest, ShortBuffersAreAssertions) {
    // One byte short: encoding a single byte needs 5 characters.
    char small[4];
    EXPECT_ASSERTION(Base64Encode(1, "x", sizeof small, small), "dstChars >= Base64EncodeSize(srcChars)");
    // Again one short, as four characters decode to 3 bytes.
    uint8_t out[2];
    EXPECT_ASSERTION(Base64Decode(4, "Zm9v", sizeof out, out), "dstChars >= Base64DecodeSize(srcChars)");
}
