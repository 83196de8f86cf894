#include "Services/Token/Token.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"

namespace {

std::string TokenText(Token64 token, unsigned destChars = 30) {
    char buffer[64];
    Token64::ToString(buffer, destChars, token);
    return buffer;
}

// Built at compile time, as the modules' token constants are.
constexpr Token64 TOKEN_ABC05("abc05");
static_assert(TOKEN_ABC05.Number() == 5);
static_assert(Token64(u"Abc05") == TOKEN_ABC05);
static_assert(Token64(static_cast<const char*>(nullptr)) == TOKEN64_INVALID);

}  // namespace

TEST(Token64, NamesBecomeTokensAndTextAgain) {
    struct Case {
        const char* name;
        const char* text;
        unsigned number;
        bool valid;  // IsValidName
    };
    const Case cases[] = {
        {"Abc05", "abc05", 5, true},
        {"abc5", "abc", 0, false},
        {"abc00", "abc", 0, false},
        {"abc20", "abc04", 4, false},
        {"12", "12", 12, true},
        {"ab-c", "ab c", 0, false},
        {"ab c", "ab c", 0, true},
        {"abcdefghijklmnop", "abcdefghijkl", 0, false},
        {"abcdefghijkl15", "abcdefghijkl15", 15, true},
        {"", "", 0, true},
    };
    for (const Case& c : cases) {
        const Token64 token(c.name);
        EXPECT_EQ(TokenText(token), c.text) << c.name;
        EXPECT_EQ(token.Number(), c.number) << c.name;
        std::u16string wide(c.name, c.name + std::char_traits<char>::length(c.name));
        EXPECT_EQ(Token64(wide.c_str()), token) << c.name;
        EXPECT_EQ(Token64::IsValidName(wide.c_str()), c.valid) << c.name;
    }
    EXPECT_EQ(Token64(""), TOKEN64_INVALID);
    EXPECT_EQ(std::u16string(Token64::ToStaticString(Token64("de07"))), u"de07");
}

TEST(Token64, TextIsCutToTheBuffer) {
    EXPECT_EQ(TokenText(Token64("abcdef"), 4), "abc");
    EXPECT_EQ(TokenText(Token64("abcdef"), 1), "");
    EXPECT_EQ(TokenText(Token64("ab12"), 4), "ab1");
    EXPECT_EQ(TokenText(Token64("ab12"), 3), "ab");
}

TEST(Token64, AppendJoinsLettersAndAddsNumbers) {
    EXPECT_EQ(Token64::Append(Token64("abc"), Token64("de")), Token64("abcde"));
    EXPECT_EQ(Token64::Append(Token64("abcdefghij"), Token64("klmno")), Token64("abcdefghijkl"));
    EXPECT_EQ(Token64::Append(Token64("abc10"), Token64("de09")), Token64("abcde15"));
    EXPECT_EQ(Token64::Append(Token64("a b"), Token64("c")), Token64("a bc"));
    EXPECT_EQ(Token64::Append(TOKEN64_INVALID, Token64("xy")), Token64("xy"));
    EXPECT_EQ(Token64::Append(Token64("abcdefghijkl"), Token64("z")), Token64("abcdefghijkl"));
}

TEST(Token32, CodesSpellBase23) {
    const struct {
        uint32_t code;
        unsigned length;
        const char* text;
    } cases[] = {
        {0x30000000u, 8, ""},
        {0x30000000u + 1, 8, "b"},
        {0x30000000u + 23, 8, "ab"},
        {0x30000000u + 22 + 15 * 23, 8, "yv"},
        {0x30000000u + 23 * 23 * 23, 3, "aa"},
    };
    for (const auto& c : cases) {
        char buffer[8];
        Token32ToString(buffer, c.length, c.code);
        EXPECT_STREQ(buffer, c.text) << c.code;
    }
}

class TokenAssertions : public TestDataHome {};

TEST_F(TokenAssertions, MisuseIsAnAssertion) {
    char buffer[4];
    EXPECT_ASSERTION(Token32ToString(buffer, 4, 0), "token");
    EXPECT_ASSERTION(Token64::ToString(buffer, 0, Token64("a")), "i < destChars");
}
