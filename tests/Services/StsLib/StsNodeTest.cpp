/*
 * Parses textual nodes into StsNode values, formats them back and compares them. A table sends
 * each text through StsNodeParse and, if it is accepted, through StsNodeFormat, so the accepted
 * spellings and their normal form are pinned together. The last test checks that order, equality
 * and hash agree.
 */
#include "Services/StsLib/StsNode.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestText.h"

namespace {

std::string NodeFormat(const StsNode& node, uint32_t fifth = 0) {
    char16_t text[STS_NODE_TEXT_CHARS];
    StsNodeFormat(text, STS_NODE_TEXT_CHARS, node, fifth);
    return TestNarrow(text);
}

}  // namespace

TEST(StsNodeTest, NodeTextParsesAndFormatsBack) {
    // The two texts differ where the round trip normalises: port 9 is left out, a fifth number
    // comes back through its own parameter, and text from a semicolon on is ignored.
    const struct {
        const char* text;
        const char* formatted;  // null: refused
        uint32_t fifth;
    } cases[] = {
        {"10.0.0.1 1 2 3 4", "10.0.0.1 1 2 3 4", 0},
        {"10.0.0.1:6112 0 0 0 0", "10.0.0.1:6112 0 0 0 0", 0},
        {"10.0.0.1:9 1 2 3 4", "10.0.0.1 1 2 3 4", 0},
        {"10.0.0.1 1 2 3 4 5", "10.0.0.1 1 2 3 4", 5},
        {"10.0.0.1 1 2 3 4;tail", "10.0.0.1 1 2 3 4", 0},
        {"[::1]:80 1 2 3 4", "[::1]:80 1 2 3 4", 0},
        {"10.0.0.1 4294967295 0 0 0", "10.0.0.1 4294967295 0 0 0", 0},
        {"10.0.0.1", nullptr, 0},
        {"10.0.0.1 1 2 3", nullptr, 0},
        {"10.0.0.1  1 2 3 4", nullptr, 0},
        {"10.0.0.1 1 2 3 4 ", nullptr, 0},
        {"10.0.0.1 1 2 3 4 5 6", nullptr, 0},
        {"10.0.0.1 1 2 3 x", nullptr, 0},
        {"10.0.0.1 4294967296 0 0 0", nullptr, 0},
        {"host 1 2 3 4", nullptr, 0},
        {" 1 2 3 4", nullptr, 0},
        {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18.19.20.21.22 1 2 3 4", nullptr, 0},
    };
    for (const auto& c : cases) {
        StsNode node;
        // Junk in the node and in fifth shows that parsing overwrites both: a refused text must
        // leave a default node, and four numbers must give a fifth of 0, not 77.
        node.number[0] = 99;
        uint32_t fifth = 77;
        const bool parsed = StsNodeParse(&node, &fifth, TestWide(c.text).c_str());
        EXPECT_EQ(parsed, c.formatted != nullptr) << c.text;
        if (!parsed) {
            EXPECT_TRUE(StsNodeEqual(node, StsNode())) << c.text;
            continue;
        }
        EXPECT_EQ(NodeFormat(node), c.formatted) << c.text;
        EXPECT_EQ(fifth, c.fifth) << c.text;
    }
    StsNode node;
    ASSERT_TRUE(StsNodeParse(&node, nullptr, u"10.0.0.1 1 2 3 4"));
    // A non-zero fifth is appended, whereas the default 0 used in the table adds nothing.
    EXPECT_EQ(NodeFormat(node, 9), "10.0.0.1 1 2 3 4 9");
}

TEST(StsNodeTest, NodesCompareByAddressThenNumbers) {
    StsNode a, b, c;
    ASSERT_TRUE(StsNodeParse(&a, nullptr, u"10.0.0.1 0 0 1 0"));
    ASSERT_TRUE(StsNodeParse(&b, nullptr, u"10.0.0.1 0 0 2 0"));
    ASSERT_TRUE(StsNodeParse(&c, nullptr, u"10.0.0.2 0 0 0 0"));
    EXPECT_LT(StsNodeCompare(a, b), 0);
    // b has the larger third number, 2 against 0, yet sorts first because the address decides
    // before the numbers.
    EXPECT_LT(StsNodeCompare(b, c), 0);
    EXPECT_GT(StsNodeCompare(c, a), 0);
    StsNode copy = a;
    EXPECT_EQ(StsNodeCompare(a, copy), 0);
    EXPECT_TRUE(StsNodeEqual(a, copy));
    EXPECT_EQ(StsNodeHash(a), StsNodeHash(copy));
    EXPECT_NE(StsNodeHash(a), StsNodeHash(b));
}
