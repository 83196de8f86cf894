// Reading coded strings: ready ids, keys, substitution and number texts.

#include <utility>

#include "tests/Engine/Text/TextTestSupport.h"

namespace {

using TextParser = TextTest;

// A coded string of one literal run.
std::u16string LiteralRun(const std::u16string& text) {
    // The run is opened by CONCAT_LITERAL and closed by TERM_INTERMEDIATE; TERM_FINAL then ends
    // the whole string.
    return std::u16string(1, CONCAT_LITERAL) + text + std::u16string{TERM_INTERMEDIATE, TERM_FINAL};
}

// The outcome of one substitution: the rewritten coded string, its final terminator included, and
// the ids that became ready through it.
struct Substituted {
    std::u16string words;
    std::vector<uint32_t> ready;
};

Substituted Substitute(const std::u16string& coded, uint32_t id, const char16_t* text) {
    TextWordArray dest;
    TextIdArray ids;
    TextParserSubstitute(coded.data(), coded.data() + coded.size(), id, text, &dest, &ids);
    return Substituted{std::u16string(dest.Data(), dest.Count()), std::vector<uint32_t>(ids.begin(), ids.end())};
}

// Digits are grouped in threes from the right and inner groups keep their zeros, so 1000 gives
// 1[sep]000. Only the value 1 gets [sing]; 0 counts as plural.
TEST_F(TextParser, NumbersGetSeparatorsAndANumberMarker) {
    const struct {
        uint32_t value;
        const char16_t* text;
    } cases[] = {
        {1234567, u"1[sep]234[sep]567[plur]"},
        {1, u"1[sing]"},
        {0, u"0[plur]"},
        {999, u"999[plur]"},
        {1000, u"1[sep]000[plur]"},
        {4294967295u, u"4[sep]294[sep]967[sep]295[plur]"},
    };
    for (const auto& c : cases) {
        TextWordArray text;
        TextParserFormatNumber(c.value, &text);
        EXPECT_EQ(std::u16string(text.Data(), text.Count()), c.text) << c.value;
    }
}

TEST_F(TextParser, ReadyIdsAreCollectedInTheOrderTheirItemsEnd) {
    // Items 1 and 2 are left out because they wait for coded parameters, while 5 has only a
    // literal one and is ready. Id 3 is listed twice, as duplicates are kept.
    const std::u16string coded = Coded(u"{1 c1=({2 c1=({3})}{4})}\"lit\"{5 s1=\"x\"}{3}");
    TextIdArray ids;
    TextParserCollectIds(coded.data(), coded.data() + coded.size(), &ids);
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.end()), (std::vector<uint32_t>{3, 4, 5, 3}));
}

TEST_F(TextParser, TheKeyOfTheLastOccurrenceDecides) {
    // Nested items count as well: the 4 inside 5 comes later, so its key 80000 replaces 70000. The
    // second 6 has no key and resets the result to 0.
    const std::u16string coded = Coded(u"{4#70000}{5 c1=({4#80000})}{6#90000}{6}{7}");
    const auto find = [&](uint32_t id) {
        uint64_t key = 0;
        const bool found = TextParserFindId(coded.data(), coded.data() + coded.size(), id, &key);
        return std::pair{found, key};
    };
    EXPECT_EQ(find(4), std::pair(true, uint64_t{80000}));
    EXPECT_EQ(find(6), std::pair(true, uint64_t{0}));
    EXPECT_EQ(find(7), std::pair(true, uint64_t{0}));
    EXPECT_EQ(find(8), std::pair(false, uint64_t{0}));
}

// When a position has both a coded and a literal parameter, the one written first is used.
// Placeholder names ignore case, and a missing parameter leaves nothing. A doubled percent sign
// gives one, while an unknown name or a placeholder without its closing sign is dropped.
TEST_F(TextParser, PlaceholdersTakeTheFirstParameterOfTheirPosition) {
    const struct {
        const char16_t* coded;
        const char16_t* text;
        const char16_t* result;
    } cases[] = {
        {u"{9 n1=3 s1=\"apples\"}", u"Take %num1% of %str1%", u"Take 3[plur] of apples"},
        {u"{9 c1=(\"coded\") s1=\"lit\"}", u"%str1%", u"coded"},
        {u"{9 s1=\"lit\" c1=(\"coded\" \" too\")}", u"%STR1%", u"lit"},
        {u"{9 n6=1}", u"%num6%/%num5%", u"1[sing]/"},
        {u"{9}", u"100%% %bad1% done %num1", u"100%  done "},
        {u"{9 s1=\"a\\\\[b\"}", u"%str1%", u"a\\[b"},
    };
    for (const auto& c : cases) {
        const Substituted out = Substitute(Coded(c.coded), 9, c.text);
        // The item and its parameters collapse into a single literal run, even when the coded
        // parameter had several parts.
        EXPECT_EQ(out.words, LiteralRun(c.result)) << Narrow(c.coded);
        EXPECT_TRUE(out.ready.empty());
    }
}

TEST_F(TextParser, AnItemWaitsForItsCodedParametersAndIsReportedOnceTheyAreText) {
    const std::u16string coded = Coded(u"{1}{9 s1=\"a\" c2=({8}\" and \"{8})}{9}");
    // Id 9 arrives first: only the item without coded parameters takes it.
    Substituted out = Substitute(coded, 9, u"[%str1%]");
    // The last item has no parameters, so %str1% is empty and only the brackets remain. The first
    // 9 is unchanged because its c2 still contains {8}.
    EXPECT_EQ(Notation(out.words), u"{1}{9 s1=\"a\" c2=({8}\" and \"{8})}\"[]\"");
    EXPECT_TRUE(out.ready.empty());
    // Both occurrences of 8 are replaced in one pass; 9 becomes ready.
    out = Substitute(out.words, 8, u"pear");
    EXPECT_EQ(Notation(out.words), u"{1}{9 s1=\"a\" c2=(\"pear\"\" and \"\"pear\")}\"[]\"");
    EXPECT_EQ(out.ready, std::vector<uint32_t>{9});
    // The pieces of c2 are joined as they stand, pear, " and " and pear, to fill %str2%.
    out = Substitute(out.words, 9, u"%str1%+%str2%");
    EXPECT_EQ(Notation(out.words), u"{1}\"a+pear and pear\"\"[]\"");
    // The validator returns the length of a valid string, so the result must be well formed to its
    // last word.
    EXPECT_EQ(CParserValidateQuiet(out.words), out.words.size());
}

TEST_F(TextParser, EveryCutOfAValidStringIsRejectedQuietly) {
    const std::u16string coded = Coded(u"{1#99999 n1=70000 s1=\"ab\" c1=({2}\"x\")}{3}");
    // The cuts run from no words at all to two words short of the full string; npos is the
    // validator's answer for a rejected one.
    for (size_t length = 0; length + 1 < coded.size(); ++length) {
        std::u16string cut = coded.substr(0, length);
        EXPECT_EQ(CParserValidateQuiet(cut), std::u16string::npos) << length;
        // Closed early, it is still a string the validator may judge either way, quietly.
        cut += u'\0';
        (void)TextValidateCoded(cut.c_str());
    }
}

}  // namespace
