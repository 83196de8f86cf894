/*
 * Checks how a query string is cut into name and value pairs, and how a value is then found by
 * name. Parsing keeps empty names and values instead of dropping them.
 */
#include "Services/Url/UrlQuery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shows each pair as "name|value" for easy comparison; a length of -1 reads up to the terminator.
std::vector<std::string> Split(const char* query, int length = -1) {
    TArray<UrlQueryPair> pairs;
    EXPECT_TRUE(UrlQueryParse(&pairs, query, length));
    std::vector<std::string> out;
    for (const UrlQueryPair& pair : pairs)
        out.push_back(std::string(pair.name.Str()) + "|" + pair.value.Str());
    return out;
}

TEST(UrlQuery, SegmentsSplitAtAmpersandsAndTheirFirstEquals) {
    const struct {
        const char* query;
        std::vector<std::string> pairs;
    } cases[] = {
        {"?fps=30&nosound", {"fps|30", "nosound|"}},
        {"?&a=1", {"a|1"}},
        {"&a=1", {"a|1"}},
        {"a=b=c", {"a|b=c"}},
        {"a=1&&b=2", {"a|1", "|", "b|2"}},
        {"=x&a", {"|x", "a|"}},
        {"a=1&", {"a|1", "|"}},
        {"?", {}},
        {"", {}},
    };
    // A leading "?", "&" or "?&" opens no segment, but later empty segments count: "a=1&" gives a
    // second, empty pair.
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.query), c.pairs) << c.query;
    // Only the given length is read.
    EXPECT_EQ(Split("a=1&b=2", 3), (std::vector<std::string>{"a|1"}));
}

TEST(UrlQuery, NamesAreFoundExactly) {
    TArray<UrlQueryPair> pairs;
    ASSERT_TRUE(UrlQueryParse(&pairs, "FPS=1&fps=2&=3", -1));
    ASSERT_NE(UrlQueryFind(pairs, "fps"), nullptr);
    // "FPS" comes first in the list but differs in case, so the search goes on to the second pair.
    EXPECT_STREQ(UrlQueryFind(pairs, "fps")->value.Str(), "2");
    EXPECT_STREQ(UrlQueryFind(pairs, "")->value.Str(), "3");
    EXPECT_EQ(UrlQueryFind(pairs, "Fps"), nullptr);
    EXPECT_FALSE(UrlQueryParse(&pairs, nullptr, -1));
}

}  // namespace
