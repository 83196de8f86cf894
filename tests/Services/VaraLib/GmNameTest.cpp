/*
 * Checks the rules for names by name type and language mode, and the ideograph classes behind
 * them. The validator copies a name, replaces rejected characters with a mark, and reports failed
 * rules as bits along with the room left. The first test rebuilds the class table from the
 * character sets and compares it with the compiled table and its source text; the others cover the
 * lookup tables for regions, limits and rules, then whole names, and last the misuse that must
 * assert.
 */
#include "Services/VaraLib/GmName.h"
#include "Services/VaraLib/Ideograph.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestAssertion.h"
#include "tools/IdeographGen/IdeographClassify.h"
#include "tools/IdeographGen/IdeographSource.h"

#include <fstream>
#include <sstream>

namespace {

// Gathers the three results of one validation: the failed rule bits, the copy with its marks, and
// the places still free.
struct Outcome {
    uint32_t failed;
    std::u16string copy;
    unsigned vacant;
};

Outcome Validate(uint32_t type, uint32_t mode, const std::u16string& name, unsigned cchMaxDst = 64) {
    // Filled with "?" so that leftovers show up: the copy is read up to its terminator, which the
    // validator has to write itself.
    std::u16string dst(cchMaxDst, u'?');
    Outcome out{};
    GmNameValidate(type, dst.data(), name.c_str(), cchMaxDst, mode, &out.failed, &out.vacant);
    out.copy = dst.c_str();
    return out;
}

// n ideographs of GB 2312 that Big5 level 1 and JIS level 1 hold too.
std::u16string Hanzi(unsigned n) { return std::u16string(n, u'\u4E2D'); }

// Builds the expected copy. Positions count from zero in the name, and the marked text keeps its
// length.
std::u16string Marked(std::u16string text, std::initializer_list<unsigned> positions) {
    for (unsigned p : positions)
        text[p] = NAME_REJECTED_CHAR;
    return text;
}

TEST(GmName, IdeographTableMatchesTheCharacterSets) {
    static uint8_t table[IDEOGRAPH_COUNT];
    ASSERT_TRUE(IdeographGenClassify(table));
    unsigned counts[8] = {};
    for (unsigned i = 0; i < IDEOGRAPH_COUNT; ++i) {
        // Stops at the first mismatch, since one shift in the table would otherwise report
        // thousands of lines.
        ASSERT_EQ(IdeographGetClass(IDEOGRAPH_FIRST + i), table[i]) << "U+" << std::hex << IDEOGRAPH_FIRST + i;
        for (unsigned bit = 0; bit < 8; ++bit)
            counts[bit] += (table[i] >> bit) & 1;
    }
    // Bits 6 and 7 divide the range between them: 6763 + 14139 = 20902, the number of characters
    // from U+4E00 to U+9FA5.
    EXPECT_EQ(counts[6], 6763u);   // GB 2312
    EXPECT_EQ(counts[7], 14139u);  // the rest
    EXPECT_EQ(counts[2], 2966u);   // JIS level 1 and U+4EDD
    EXPECT_EQ(counts[3], 3390u);   // JIS level 2
    EXPECT_EQ(counts[0], 4620u);   // KS X 1001 hanja
    EXPECT_EQ(counts[4], 5401u);   // Big5 level 1
    EXPECT_EQ(counts[5], 0u);
    EXPECT_TRUE(IdeographGetClass(0x4EDD) & IDEOGRAPH_CLASS_JIS1);
    // The characters just before and just after the range must give no class and must not read
    // outside the table.
    EXPECT_EQ(IdeographGetClass(0x4DFF), 0);
    EXPECT_EQ(IdeographGetClass(0x9FA6), 0);
    // The committed source is what the generator writes today.
    std::ifstream file(VL_SOURCE_DIR "/Services/VaraLib/IdeographTable.cpp", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), IdeographGenSource(table));
}

TEST(GmName, RegionsLimitsAndRules) {
    unsigned count = 0;
    const uint32_t* modes = GmNameGetModes(6, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(modes[0], NAME_MODE_CHS);
    EXPECT_EQ(modes[1], NAME_MODE_ENGLISH);
    modes = GmNameGetModesSingle(4, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(modes[0], NAME_MODE_CHT);
    // Rows past the table read as row 1.
    modes = GmNameGetModes(9, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(modes[0], NAME_MODE_ENGLISH);
    EXPECT_EQ(GmNameGetModesForType(5, 2, &count)[0], NAME_MODE_KOR);
    EXPECT_EQ(count, 1u);

    // Both start at 9, so the zeros expected further down prove that the function writes them.
    unsigned cchMin = 9, cchMax = 9;
    GmNameGetLimits(3, NAME_MODE_ENGLISH, &cchMin, &cchMax);
    EXPECT_EQ(cchMin, 3u);
    EXPECT_EQ(cchMax, 31u);
    // NAME_MODES is the number of modes and so one past the last valid one. Limits and rule flags
    // answer it with zero, whereas the validator asserts on it.
    GmNameGetLimits(1, NAME_MODES, &cchMin, &cchMax);
    EXPECT_EQ(cchMin + cchMax, 0u);

    // The flags use the same bits as the failures, and a rule whose bit is absent is not reported.
    // Korean names of type 1 have 0x097, without 0x020 for digits and 0x040 for spaces, which is
    // why Hangul with both passes in the table below.
    EXPECT_EQ(GmNameGetRuleFlags(1, NAME_MODE_KOR), 0x097u);
    EXPECT_EQ(GmNameGetRuleFlags(0, NAME_MODE_CHT), 0x0F7u);
    EXPECT_EQ(GmNameGetRuleFlags(1, NAME_MODES), 0u);
    EXPECT_EQ(GmNameGetRuleFlags(5, NAME_MODE_KOR), 0x3F3u);
    EXPECT_EQ(GmNameGetRuleFlags(2, NAME_MODE_ENGLISH), 0x113u);
    EXPECT_EQ(GmNameGetRuleFlags(2, NAME_MODE_CHS), 0x153u);
    EXPECT_EQ(GmNameGetRuleFlags(2, NAME_MODE_JPN), 0x153u);
}

struct Case {
    const char* what;
    uint32_t type;
    uint32_t mode;
    std::u16string name;
    uint32_t failed;
    std::u16string copy;  // empty: the name itself
};

TEST(GmName, ValidationTable) {
    // One letter over the limit of 19 for this type and mode, so the mark belongs on index 19, the
    // first position too many.
    const std::u16string longEnglish = u"Abcdefghijklmnopqrst";  // 20 letters
    // The failure bits add up: 0x001 is too long, 0x002 too short, 0x004 lacks the native script,
    // 0x010 is a letter or placement not allowed, 0x020 a digit, 0x040 a space and 0x080
    // punctuation. An empty Chinese name gives 0x002 + 0x004 = 0x006. Failures of the whole name,
    // such as being too short, leave no mark, while a rejected character is marked where it
    // stands.
    const Case cases[] = {
        {"two capitalised words", 1, NAME_MODE_ENGLISH, u"Ab Cd", 0, u""},
        {"lowercase first", 1, NAME_MODE_ENGLISH, u"abc", 0x010, Marked(u"abc", {0})},
        {"all capitals", 1, NAME_MODE_ENGLISH, u"ABCD", 0x010, Marked(u"ABCD", {1, 2, 3})},
        {"trailing space", 1, NAME_MODE_ENGLISH, u"Abc ", 0x010, Marked(u"Abc ", {3})},
        {"one leading space", 1, NAME_MODE_ENGLISH, u" Abc", 0, u""},
        {"two spaces", 1, NAME_MODE_ENGLISH, u"Ab  Cd", 0x010, Marked(u"Ab  Cd", {3})},
        {"digit", 1, NAME_MODE_ENGLISH, u"Ab1", 0x020, Marked(u"Ab1", {2})},
        {"apostrophe", 1, NAME_MODE_ENGLISH, u"Ab'c", 0x080, Marked(u"Ab'c", {2})},
        {"accented letters", 1, NAME_MODE_ENGLISH, u"\u00C9l\u00E9a", 0, u""},
        {"letter outside the repertoire", 1, NAME_MODE_ENGLISH, u"Ab\u0101c", 0x010, Marked(u"Ab\u0101c", {2, 3})},
        {"empty", 1, NAME_MODE_ENGLISH, u"", 0x002, u""},
        {"empty, native required", 1, NAME_MODE_CHT, u"", 0x006, u""},
        {"20 letters", 1, NAME_MODE_ENGLISH, longEnglish, 0x001, Marked(longEnglish, {19})},
        {"19 letters", 1, NAME_MODE_ENGLISH, longEnglish.substr(0, 19), 0, u""},
        {"one hanzi", 1, NAME_MODE_CHS, Hanzi(1), 0x002, u""},
        {"two hanzi", 1, NAME_MODE_CHS, Hanzi(2), 0, u""},
        {"nine hanzi", 1, NAME_MODE_CHS, Hanzi(9), 0, u""},
        {"ten hanzi", 1, NAME_MODE_CHS, Hanzi(10), 0x001, Marked(Hanzi(10), {9})},
        {"Latin in CHS", 1, NAME_MODE_CHS, u"Ab", 0, u""},
        {"ideograph outside GB 2312", 1, NAME_MODE_CHS, u"\u4E2D\u4E02", 0x010, Marked(u"\u4E2D\u4E02", {1})},
        {"Latin in CHT", 1, NAME_MODE_CHT, u"Ab", 0x006, u""},
        {"one ideograph in CHT", 1, NAME_MODE_CHT, Hanzi(1), 0x002, u""},
        {"two ideographs in CHT", 1, NAME_MODE_CHT, Hanzi(2), 0, u""},
        {"two kana", 1, NAME_MODE_JPN, u"\u3042\u30A2", 0, u""},
        {"long mark first", 1, NAME_MODE_JPN, u"\u30FC\u3042\u3042", 0x010, Marked(u"\u30FC\u3042\u3042", {0})},
        {"middle dot first", 1, NAME_MODE_JPN, u"\u30FB\u3042\u3042", 0x010, Marked(u"\u30FB\u3042\u3042", {0})},
        {"middle dot last", 1, NAME_MODE_JPN, u"\u3042\u3042\u30FB", 0x010, Marked(u"\u3042\u3042\u30FB", {2})},
        {"three Hangul", 1, NAME_MODE_KOR, u"\uAC00\uAC01\uAC02", 0, u""},
        {"Hangul with digits and a space", 1, NAME_MODE_KOR, u"\uAC00 \uAC01 12", 0, u""},
        {"lowercase Latin in KOR", 1, NAME_MODE_KOR, u"abc", 0x014, Marked(u"abc", {0})},
        {"tag of four capitals", 5, NAME_MODE_ENGLISH, u"ABCD", 0, u""},
        {"tag of four small letters", 5, NAME_MODE_ENGLISH, u"abcd", 0, u""},
        {"tag of five letters", 5, NAME_MODE_ENGLISH, u"ABCDE", 0x001, Marked(u"ABCDE", {4})},
        {"tag of four hanzi", 5, NAME_MODE_CHS, Hanzi(4), 0, u""},
        {"tag of five hanzi", 5, NAME_MODE_CHS, Hanzi(5), 0x001, Marked(Hanzi(5), {4})},
        {"tag starting with a digit", 5, NAME_MODE_ENGLISH, u"1AB", 0x020, Marked(u"1AB", {0})},
        // Type 0 takes the rules the name entry lists: CHT needs its script.
        {"type 0, Latin in CHT", 0, NAME_MODE_CHT, u"Ab", 0x004, u""},
        // Server names allow spaces in English, not in the Chinese modes.
        {"server name with a space", 2, NAME_MODE_ENGLISH, u"my Server 2", 0, u""},
        {"server name with a space, CHT", 2, NAME_MODE_CHT, u"\u4E2D \u4E2D", 0x040, Marked(u"\u4E2D \u4E2D", {1})},
        {"server name in JPN", 2, NAME_MODE_JPN, u"\u3042\u3042", 0, u""},
    };
    for (const Case& c : cases) {
        // The default room of 64 is well above the names in the table, so a length failure here
        // comes from the rules and not from the buffer.
        const Outcome out = Validate(c.type, c.mode, c.name);
        EXPECT_EQ(out.failed, c.failed) << c.what;
        // Rows with an empty copy expect the name back unchanged, including those that fail as a
        // whole without a mark.
        EXPECT_EQ(out.copy, c.copy.empty() ? c.name : c.copy) << c.what;
    }
}

TEST(GmName, VacantCountAndUnterminatedSource) {
    EXPECT_EQ(Validate(1, NAME_MODE_ENGLISH, u"Abcdefghijklmnopqrs").vacant, 0u);
    // 19 - 3 = 16 letters are still free.
    EXPECT_EQ(Validate(1, NAME_MODE_ENGLISH, u"Abc").vacant, 16u);
    // Six more hanzi would reach the limit of nine, and 12 is two places for each of them.
    EXPECT_EQ(Validate(1, NAME_MODE_CHS, Hanzi(3)).vacant, 12u);

    // No terminator within the room: a copy one shorter, only the length bit,
    // and no minimum or last-character checks (this one would end in a space).
    const std::u16string unterminated = u"ab  ";
    char16_t dst[4];
    uint32_t failed = 0;
    unsigned vacant = 0;
    GmNameValidate(1, dst, unterminated.data(), 4, NAME_MODE_ENGLISH, &failed, &vacant);
    // The lowercase first letter may set 0x010 as well, so that bit is masked out; what remains
    // must be the length bit alone.
    EXPECT_EQ(failed & ~0x010u, 0x001u);
    // Room for 4 holds three characters and the terminator, so the second space is cut off. The
    // mark at 0 is for the lowercase "a".
    EXPECT_EQ(std::u16string(dst), Marked(u"ab ", {0}));
}

class GmNameAssert : public TestDataHome {};

TEST_F(GmNameAssert, MisuseIsAnAssertion) {
    char16_t dst[8];
    uint32_t failed;
    unsigned vacant;
    EXPECT_ASSERTION(GmNameValidate(1, dst, u"Ab", 8, NAME_MODES, &failed, &vacant),
                     "(unsigned)nameMode < NAME_MODES");
    // 0x013 shares no bit with the rules that this mode forces, so the tested expression is zero.
    // Calling a mode's validator directly requires passing flags that fit the mode.
    EXPECT_ASSERTION(GmNameValidateChs(dst, u"Ab", 8, 1, 10, 0x013, &failed, &vacant), "rules & mode.force");
}

}  // namespace
