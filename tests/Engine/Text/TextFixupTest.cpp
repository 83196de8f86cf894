// Fix-ups: digit separators, articles, plural endings, particles,
// replacements and escapes, language by language.

#include "Engine/Text/TextFixup.h"
#include "tests/Engine/Text/TextTestSupport.h"

namespace {

using TextFixup = TextTest;

// These numbers are also the values of the rule table's language column, where 6 stands for any
// language.
constexpr unsigned EN = 0;
constexpr unsigned KO = 1;
constexpr unsigned FR = 2;
constexpr unsigned DE = 3;
constexpr unsigned ES = 4;
constexpr unsigned ZH = 5;

// The final text of decoded text held in one literal run.
std::u16string Fixup(const std::u16string& text, unsigned language, bool female = false) {
    // The text goes in unescaped, so its brackets act as fix-ups. TextFixupApply reads coded words
    // rather than plain text, which is why the run needs its opening word, its close and the final
    // 0.
    const std::u16string words =
        std::u16string(1, CONCAT_LITERAL) + text + std::u16string{TERM_INTERMEDIATE, TERM_FINAL};
    TextWordArray dest;
    TextFixupApply(&dest, words.c_str(), language, female);
    // This reads up to the first 0, so it relies on TextFixupApply ending dest with one.
    return std::u16string(dest.Data());
}

struct FixupCase {
    const char16_t* text;
    unsigned language;
    const char16_t* result;
};

void ExpectAll(const FixupCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const FixupCase& c = cases[i];
        // The female flag stays false for these tables, so a gender can come just from the
        // attributes in the text.
        EXPECT_EQ(Fixup(c.text, c.language), c.result) << Narrow(c.text) << " in language " << c.language;
    }
}

// Decoded numbers carry [sep] between groups of three digits and end in [sing] or [plur]. The
// language decides what [sep] becomes: a comma, a point or, in French, nothing. One [nosep] in
// front silences both separators of 1234567, but its reach ends with the number it stands before.
TEST_F(TextFixup, DigitSeparatorsFollowTheLanguage) {
    const FixupCase cases[] = {
        {u"1[sep]234[sep]567[plur]", EN, u"1,234,567"},
        {u"1[sep]234[sep]567[plur]", DE, u"1.234.567"},
        {u"1[sep]234[sep]567[plur]", ES, u"1.234.567"},
        {u"1[sep]234[sep]567[plur]", FR, u"1234567"},
        {u"1[sep]234[sep]567[plur]", ZH, u"1,234,567"},
        {u"[nosep]1[sep]234[sep]567[plur]", EN, u"1234567"},
        // A nosep before the run of another number does not reach this one.
        {u"[nosep]1 2[sep]000[plur]", EN, u"1 2,000"},
    };
    ExpectAll(cases, std::size(cases));
}

// [an] looks at what follows: a vowel of either case or an 8, spoken as eight, gives "an". With
// nothing behind it the choice stays open as "a(n)". [proper] and [u] on the noun remove the
// article altogether. The number's [sing] or [plur] carries forward to the endings, a quoted form
// replaces the whole word, and [pf:] needs plural and feminine together, so the [m] ox stays as it
// is.
TEST_F(TextFixup, EnglishArticlesAndPlurals) {
    const FixupCase cases[] = {
        {u"[an] apple", EN, u"an apple"},
        {u"[an] 8", EN, u"an 8"},
        {u"[an] Orange", EN, u"an Orange"},
        {u"[an] banana", EN, u"a banana"},
        {u"take [an]", EN, u"take a(n)"},
        {u"[an] [proper]Xyz", EN, u"Xyz"},
        {u"[the] [u]water", EN, u"water"},
        {u"[the] sword", EN, u"the sword"},
        {u"2[plur] sword[s]", EN, u"2 swords"},
        {u"1[sing] sword[s]", EN, u"1 sword"},
        {u"[p]wolf[\"wolves\"] howl", EN, u"wolves howl"},
        {u"[f]3[plur] ox[pf:\"oxen\"]", EN, u"3 oxen"},
        {u"[m]3[plur] ox[pf:\"oxen\"]", EN, u"3 ox"},
    };
    ExpectAll(cases, std::size(cases));
}

// The article waits for the attributes of the noun behind it, even across a number: in "des 2
// tables" the plural comes from the 2. Without a gender both forms are shown, as in "le(la)".
// [proper] turns [un] into the definite article, and [u] drops it.
TEST_F(TextFixup, FrenchArticlesElideAndAgree) {
    const FixupCase cases[] = {
        {u"[le] [m]arbre", FR, u"l'arbre"},
        {u"[le] [f]table", FR, u"la table"},
        {u"[le] [f]\u00e9p\u00e9e", FR, u"la \u00e9p\u00e9e"},
        {u"[le] chose", FR, u"le(la) chose"},
        {u"[un] [proper][m]X", FR, u"le X"},
        {u"[un] [proper][f]X", FR, u"la X"},
        {u"[un] 2[plur] [f]tables", FR, u"des 2 tables"},
        {u"[le] [p]chats", FR, u"les chats"},
        {u"[un] [f]table", FR, u"une table"},
        {u"[un] [u]eau", FR, u"eau"},
        {u"2[plur] cheva[x]", FR, u"2 chevax"},
        {u"2[plur] animal[al]", FR, u"2 animaax"},
    };
    ExpectAll(cases, std::size(cases));
}

// The fix-up's name gives the case, and the noun's attributes choose the form: [der] with [f] is
// "die", while [des] with [f] is "der". A noun without an attribute counts as neuter, hence "das
// Ding". The indefinite article has no plural and vanishes before [p], and [proper] makes it
// definite, so [einen] becomes "den".
TEST_F(TextFixup, GermanArticlesByGenderAndNumber) {
    const FixupCase cases[] = {
        {u"[der] [f]Frau", DE, u"die Frau"},
        {u"[der] [p]Leute", DE, u"die Leute"},
        {u"[der] Ding", DE, u"das Ding"},
        {u"[dem] [m]Mann", DE, u"dem Mann"},
        {u"[des] [f]Frau", DE, u"der Frau"},
        {u"mit [einem] [f]Axt", DE, u"mit einer Axt"},
        {u"[ein] [p]Leute", DE, u"Leute"},
        {u"[einen] [proper][m]Hans", DE, u"den Hans"},
        {u"2[plur] Hund[e]", DE, u"2 Hunde"},
    };
    ExpectAll(cases, std::size(cases));
}

// Gender and number may come from different places: in "unas 3 mesas" the 3 gives the plural and
// [f] the gender, while [pm] states both in one attribute. With neither given the masculine
// singular is used, as in "el libro".
TEST_F(TextFixup, SpanishArticlesTakeGenderAndNumberTogether) {
    const FixupCase cases[] = {
        {u"[un] 3[plur] [f]mesas", ES, u"unas 3 mesas"},
        {u"[un] [f]mesa", ES, u"una mesa"},
        {u"[el] [pm]libros", ES, u"los libros"},
        {u"[el] libro", ES, u"el libro"},
        {u"2[plur] flor[es]", ES, u"2 flores"},
    };
    ExpectAll(cases, std::size(cases));
}

TEST_F(TextFixup, KoreanParticlesFollowTheSoundOfTheWordBefore) {
    const FixupCase cases[] = {
        {u"\ucc45[\uc774\uac00]", KO, u"\ucc45\uc774"},                  // 책이
        {u"\ub098\ubb34[\uc774\uac00]", KO, u"\ub098\ubb34\uac00"},      // 나무가
        {u"3[\uc774\uac00]", KO, u"3\uc774"},
        {u"2[\uc774\uac00]", KO, u"2\uac00"},
        {u"abc[\uc774\uac00]", KO, u"abc\uc774(\uac00)"},
        {u"[\uc73c\ub85c\ub85c]", KO, u"(\uc73c)\ub85c"},
        {u"\ucc45[\uc744\ub97c]", KO, u"\ucc45\uc744"},
    };
    ExpectAll(cases, std::size(cases));
}

// A backslash makes the next character plain text, and one at the very end has nothing to protect
// and is dropped. [null] leaves nothing behind. Markup in angle brackets passes through unchanged.
TEST_F(TextFixup, EscapesAndUnknownFixupsStayText) {
    CLogCapture log;
    const FixupCase cases[] = {
        {u"\\[not]", EN, u"[not]"},
        {u"a\\\\b", EN, u"a\\b"},
        {u"[lbracket]x[rbracket][null]", EN, u"[x]"},
        {u"<b class=x>[an] item</b>", EN, u"<b class=x>an item</b>"},
        {u"end\\", EN, u"end"},
    };
    ExpectAll(cases, std::size(cases));
    // Checked before the next call so that the four lines counted below belong to the two unknown
    // fix-ups alone, two lines for each.
    EXPECT_TRUE(CLogCapture::Take().empty());
    // An attribute directly after a word has no row there.
    EXPECT_EQ(Fixup(u"word[m] [zz]", EN), u"word[m] [zz]");
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 4u);
    // rfind with a start of 0 is a test for a prefix; the hash printed after it is left unchecked.
    EXPECT_EQ(lines[0].rfind("Error:Invalid text fixup [m] hash ", 0), 0u) << lines[0];
    // Position 1 means directly after a word and position 0 means not after one, so [m] reports 1
    // and [zz], behind a space, reports 0.
    EXPECT_NE(lines[0].find(" language 0 position 1"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("Error:in text string \"", 0), 0u) << lines[1];
    EXPECT_NE(lines[2].find(" position 0"), std::string::npos) << lines[2];
}

// [an] has no German row, so the English rule is used in German text. The request's female flag
// counts when the text names no gender; an [m] in the text overrides it, so "actor" stays. A [n:]
// replacement needs an [n] before it, and the false flag does not stand in for one.
TEST_F(TextFixup, EnglishRowsServeOtherLanguagesAndReplacementsUseTheGenderFlag) {
    EXPECT_EQ(Fixup(u"[an] apple", DE), u"an apple");
    EXPECT_EQ(Fixup(u"actor[f:\"actress\"]", EN, true), u"actress");
    EXPECT_EQ(Fixup(u"[m]actor[f:\"actress\"]", EN, true), u"actor");
    EXPECT_EQ(Fixup(u"[n]Kind[n:\"Kindchen\"]", DE), u"Kindchen");
    EXPECT_EQ(Fixup(u"Kind[n:\"Kindchen\"]", DE), u"Kind");
}

TEST_F(TextFixup, TheTableIsFoundByHashLanguageAndPosition) {
    const uint32_t s = StrHashI(u"s");
    EXPECT_EQ(TextFixupFind(s, 0, 0), nullptr);
    ASSERT_NE(TextFixupFind(s, 2, 1), nullptr);
    EXPECT_EQ(TextFixupFind(s, 2, 1)->language, 2);
    EXPECT_EQ(TextFixupFind(s, 1, 1), nullptr);
    // The capital N finds the rows that serve [n]. The same name has two meanings told apart by
    // position: before a word it is a gender attribute, directly after one it is the German plural
    // ending.
    const uint32_t n = StrHashI(u"N");
    EXPECT_EQ(TextFixupFind(n, 3, 0)->type, FIXUP_TYPE_ATTRIBUTE);
    EXPECT_EQ(TextFixupFind(n, 3, 1)->type, FIXUP_TYPE_PLURAL);
    EXPECT_EQ(TextFixupFind(0x0477E01A, 4, 0)->type, FIXUP_TYPE_ATTRIBUTE);
    EXPECT_EQ(TextFixupFind(0x7E23DCAA, 4, 2)->type, FIXUP_TYPE_ATTRIBUTE);
}

// The rule table row by row: hash, language, type and position, in the
// order in which rows of one hash are tried.
struct FixupRowCase {
    uint32_t hash;
    // Language 6 fits any language and position 2 fits either place; the other values have to
    // match the lookup exactly.
    uint8_t language, type, position;
};
// Rows are sorted by hash so that rows of one hash lie together. Within a hash the order is that
// of the attempts, not of the languages: 0x33A5EAC2 has 0, 4, 2, 3. A row added to the table but
// not here leaves a zeroed entry at the end, which then fails the comparison.
constexpr FixupRowCase RULES[TEXT_FIXUP_ROWS] = {
    {0x0477E01A, 6, 0, 0},
    {0x0B81B762, 6, 0, 0},
    {0x0C5AEFEC, 6, 0, 0},
    {0x0EE05402, 6, 0, 0},
    {0x0EE05432, 3, 1, 1},
    {0x0F42F2A2, 1, 2, 2},
    {0x16B35BF5, 3, 3, 2},
    {0x1BFFDE88, 6, 0, 0},
    {0x25A194EB, 6, 0, 0},
    {0x2BF9BD5E, 3, 3, 2},
    {0x2D1887E4, 0, 3, 2},
    {0x2F8DE7BE, 6, 0, 2},
    {0x33A5EAC2, 0, 1, 1},
    {0x33A5EAC2, 4, 1, 1},
    {0x33A5EAC2, 2, 1, 1},
    {0x33A5EAC2, 3, 1, 1},
    {0x41CD9892, 6, 0, 0},
    {0x45FB21B0, 6, 4, 2},
    {0x46E6B73D, 1, 2, 2},
    {0x47988030, 3, 1, 1},
    {0x47988080, 2, 3, 2},
    {0x47988080, 4, 3, 2},
    {0x48D633B8, 6, 0, 2},
    {0x51B73700, 6, 1, 1},
    {0x5EAF9055, 3, 3, 2},
    {0x66DDF346, 4, 3, 2},
    {0x69D5F712, 6, 4, 2},
    {0x733972C1, 1, 2, 2},
    {0x7754090C, 3, 1, 1},
    {0x782D2CF2, 6, 4, 2},
    {0x7A253792, 3, 3, 2},
    {0x7E23DCAA, 6, 0, 0},
    {0x81FF8DB2, 6, 5, 1},
    {0x820B988D, 3, 3, 2},
    {0x86A175A2, 3, 3, 2},
    {0x9439A742, 6, 4, 2},
    {0x9BB7CEB3, 6, 0, 0},
    {0x9BB7CEB3, 3, 1, 1},
    {0x9F439ECD, 6, 0, 2},
    {0x9FAFBBCC, 2, 3, 2},
    {0x9FFDDB59, 6, 0, 0},
    {0xAF66AC63, 4, 1, 1},
    {0xB3910700, 3, 3, 2},
    {0xBA8DF0CB, 6, 1, 1},
    {0xC067241E, 0, 3, 2},
    {0xCFDDB272, 2, 1, 1},
    {0xD2D31168, 6, 0, 0},
    {0xDA59F993, 6, 5, 1},
    {0xDBEFE72D, 3, 3, 2},
    {0xE55CD33A, 1, 2, 2},
    {0xE87B47C7, 6, 1, 1},
    {0xE87B47E7, 6, 6, 2},
    {0xF29C088E, 1, 2, 2},
    {0xF327AD12, 6, 1, 1},
    {0xF38BED4A, 6, 0, 1},
    {0xF86832CC, 2, 1, 1},
};

TEST_F(TextFixup, TheRuleTableHoldsEveryRowInItsOrder) {
    const TextFixupRow* rows = TextFixupRows();
    for (unsigned i = 0; i < TEXT_FIXUP_ROWS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].hash, RULES[i].hash);
        EXPECT_EQ(rows[i].language, RULES[i].language);
        EXPECT_EQ(rows[i].type, RULES[i].type);
        EXPECT_EQ(rows[i].position, RULES[i].position);
    }
}

// Index of the row found, -1 for none.
int FindRow(uint32_t hash, unsigned language, unsigned position) {
    const TextFixupRow* row = TextFixupFind(hash, language, position);
    // The subtraction gives an index because TextFixupFind returns a pointer into the array that
    // TextFixupRows returns.
    return row ? static_cast<int>(row - TextFixupRows()) : -1;
}

TEST_F(TextFixup, TheLookupTakesTheFirstRowOfTheHashThatFitsLanguageAndPosition) {
    struct Case {
        uint32_t hash;
        unsigned language, position;
        int row;
    };
    // The lookup may use the open values too: language 6 accepts rows of any language and position
    // 2 rows of either place. Thus 0x9BB7CEB3 in language 3 gives row 37 at position 1, but row 36
    // at position 2, since 36 comes first and now fits. In language 0 at position 1 neither row
    // fits, and the lookup does not fall back to another language by itself.
    constexpr Case CASES[] = {
        {0x00000001, 0, 0, -1}, {0xFFFFFFFF, 6, 2, -1},  // outside the table on either side
        {0x33A5EAC2, 0, 1, 12}, {0x33A5EAC2, 4, 1, 13}, {0x33A5EAC2, 2, 1, 14}, {0x33A5EAC2, 3, 1, 15},
        {0x33A5EAC2, 1, 1, -1}, {0x33A5EAC2, 0, 0, -1}, {0x33A5EAC2, 3, 0, -1},
        {0x9BB7CEB3, 0, 0, 36}, {0x9BB7CEB3, 5, 0, 36}, {0x9BB7CEB3, 3, 1, 37}, {0x9BB7CEB3, 0, 1, -1},
        {0x9BB7CEB3, 6, 1, 37}, {0x9BB7CEB3, 3, 2, 36},
        {0x47988080, 2, 0, 20}, {0x47988080, 4, 1, 21}, {0x47988080, 6, 0, 20}, {0x47988080, 0, 2, -1},
        {0xF86832CC, 2, 1, 55}, {0x0477E01A, 4, 0, 0},
    };
    for (const Case& c : CASES)
        EXPECT_EQ(FindRow(c.hash, c.language, c.position), c.row)
            << std::hex << c.hash << std::dec << " " << c.language << " " << c.position;
}

}  // namespace
