#include "Services/InetMsg/InetHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/Platform/Common/Mem.h"

namespace {

std::string Escape(const char* text, uint8_t mask) {
    TArray<char> out;
    InetUrlEscape(&out, mask, text);
    return std::string(out.Data() ? out.Data() : "", out.Count());
}

}  // namespace

TEST(InetHeader, NamesAndLettersFindTheirDefinitions) {
    const struct {
        const char* name;
        const InetHeaderDef* def;
    } cases[] = {
        {"content-length", &INET_CONTENT_LENGTH},
        {"CONTENT-LENGTH", &INET_CONTENT_LENGTH},
        {"Content-Length", &INET_CONTENT_LENGTH},
        {"L", &INET_CONTENT_LENGTH},
        {"l", &INET_CONTENT_LENGTH},
        {"s", &INET_SUBJECT},
        {"www-authenticate", &INET_WWW_AUTHENTICATE},
        {"Set-Cookie", &INET_SET_COOKIE},
        {"b", &INET_EXTENSION},
        {"U", &INET_EXTENSION},
        {"%", &INET_EXTENSION},
        {"Content-Lengths", &INET_EXTENSION},
        {"X-Sts-Connect", &INET_EXTENSION},
        {"", &INET_EXTENSION},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InetHeaderDefFind(c.name), c.def) << c.name;
    EXPECT_EQ(InetHeaderDefFind("Content-Length: 5", 14), &INET_CONTENT_LENGTH);
}

TEST(InetHeader, TheTableHasEveryHeaderOnceWithItsType) {
    EXPECT_EQ(INET_SUBJECT.type, TYP_TXN);
    EXPECT_EQ(INET_CONTENT_LENGTH.type, TYP_LENGTH);
    EXPECT_EQ(INET_TRANSFER_ENCODING.letter, 'x');
    EXPECT_EQ(INET_CONNECTION.type, TYP_MULTI);
    EXPECT_EQ(INET_IF_NONE_MATCH.type, TYP_LINE);
    unsigned letters = 0;
    for (char ch = 'a'; ch <= 'z'; ++ch) {
        const InetHeaderDef* def = InetHeaderDefFindLetter(ch);
        if (def != &INET_EXTENSION) {
            ++letters;
            EXPECT_EQ(def->letter, ch);
            EXPECT_EQ(InetHeaderDefFind(def->name), def);
        }
    }
    EXPECT_EQ(letters, 21u);
    for (const char ch : {'b', 'd', 'j', 'k', 'u'})
        EXPECT_EQ(InetHeaderDefFindLetter(ch), &INET_EXTENSION);
}

TEST(InetHeader, CharacterClasses) {
    EXPECT_TRUE(InetUrlCharIs('~', URLCHR_UNRESERVED));
    EXPECT_TRUE(InetUrlCharIs('@', URLCHR_PCHAR));
    EXPECT_FALSE(InetUrlCharIs('/', URLCHR_PCHAR));
    EXPECT_TRUE(InetUrlCharIs('/', URLCHR_QUERY));
    EXPECT_FALSE(InetUrlCharIs('+', URLCHR_QUERY));
    EXPECT_TRUE(InetUrlCharIs('+', URLCHR_PCHAR));
    EXPECT_TRUE(InetHeaderCharIs('`', HDRCHR_TOKEN));
    EXPECT_FALSE(InetHeaderCharIs(':', HDRCHR_TOKEN));
    EXPECT_TRUE(InetHeaderCharIs(':', HDRCHR_TEXT));
    EXPECT_TRUE(InetHeaderCharIs(200, HDRCHR_TEXT));
    EXPECT_FALSE(InetHeaderCharIs('\t', HDRCHR_TEXT));
    EXPECT_FALSE(InetHeaderCharIs(127, HDRCHR_TEXT));
}

TEST(InetHeader, EscapingFollowsTheMask) {
    EXPECT_EQ(Escape("a b+c", URLCHR_QUERY), "a+b%2Bc");
    EXPECT_EQ(Escape("a b+c", URLCHR_PCHAR), "a%20b+c");
    EXPECT_EQ(Escape("\xff/", URLCHR_PCHAR), "%FF%2F");
    TArray<char> cut;
    InetUrlEscape(&cut, URLCHR_PCHAR, "ab\0cd", 5);
    EXPECT_EQ(cut.Count(), 2u);
}

TEST(InetHeader, UnescapingDecodesOrStopsAtABadEscape) {
    const struct {
        const char* text;
        bool plus;
        bool ok;
        std::string decoded;
    } cases[] = {
        {"%4a", false, true, "J"},
        {"%4", false, false, ""},
        {"a%zzb", false, false, "a"},
        {"a+b", true, true, "a b"},
        {"a+b", false, true, "a+b"},
        {"%41%42c", false, true, "ABc"},
    };
    for (const auto& c : cases) {
        TArray<char> out;
        EXPECT_EQ(InetUrlUnescape(&out, c.plus, c.text, StrLen(c.text)), c.ok) << c.text;
        EXPECT_EQ(std::string(out.Data() ? out.Data() : "", out.Count()), c.decoded) << c.text;
    }
}

TEST(InetHeader, XmlContentTypes) {
    EXPECT_TRUE(InetIsXmlContentType("application/atom+xml"));
    EXPECT_TRUE(InetIsXmlContentType("text/xml"));
    EXPECT_TRUE(InetIsXmlContentType("application/xml"));
    EXPECT_FALSE(InetIsXmlContentType("text/xml; charset=utf-8"));
    EXPECT_FALSE(InetIsXmlContentType("APPLICATION/XML"));
    EXPECT_FALSE(InetIsXmlContentType("+xml"));
    EXPECT_FALSE(InetIsXmlContentType(nullptr));
}

TEST(InetHeader, QueriesSplitAndDecode) {
    InetQueryHash hash;
    EXPECT_TRUE(InetParseQuery(&hash, "?&name=a+b&x=%41&empty&=v&name=c"));
    ASSERT_TRUE(hash.Get("name"));
    EXPECT_STREQ(*hash.Get("name"), "c");
    EXPECT_STREQ(*hash.Get("x"), "A");
    EXPECT_STREQ(*hash.Get("empty"), "");
    EXPECT_STREQ(*hash.Get(""), "v");
    // Without a pool each entry is one block of the memory API.
    for (auto it = hash.begin(); it != hash.end(); ++it)
        MemFree(const_cast<char*>((*it).key), __FILE__, __LINE__);
}
