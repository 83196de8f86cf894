// Fix-ups: digit separators, articles, plural endings, particles,
// replacements and escapes, language by language.

#include "Engine/Text/TextFixup.h"
#include "tests/Engine/Text/TextTestSupport.h"

namespace {

using TextFixup = TextTest;

constexpr unsigned EN = 0;
constexpr unsigned KO = 1;
constexpr unsigned FR = 2;
constexpr unsigned DE = 3;
constexpr unsigned ES = 4;
constexpr unsigned ZH = 5;

// The final text of decoded text held in one literal run.
std::u16string Fixup(const std::u16string& text, unsigned language, bool female = false) {
    const std::u16string words =
        std::u16string(1, CONCAT_LITERAL) + text + std::u16string{TERM_INTERMEDIATE, TERM_FINAL};
    TextWordArray dest;
    TextFixupApply(&dest, words.c_str(), language, female);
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
        EXPECT_EQ(Fixup(c.text, c.language), c.result) << Narrow(c.text) << " in language " << c.language;
    }
}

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
    EXPECT_TRUE(CLogCapture::Take().empty());
    // An attribute directly after a word has no row there.
    EXPECT_EQ(Fixup(u"word[m] [zz]", EN), u"word[m] [zz]");
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Error:Invalid text fixup [m] hash ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" language 0 position 1"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("Error:in text string \"", 0), 0u) << lines[1];
    EXPECT_NE(lines[2].find(" position 0"), std::string::npos) << lines[2];
}

TEST_F(TextFixup, EnglishRowsServeOtherLanguagesAndReplacementsUseTheGenderFlag) {
    EXPECT_EQ(Fixup(u"[an] apple", DE), u"an apple");
    EXPECT_EQ(Fixup(u"actor[f:\"actress\"]", EN, true), u"actress");
    EXPECT_EQ(Fixup(u"[m]actor[f:\"actress\"]", EN, true), u"actor");
    EXPECT_EQ(Fixup(u"[n]Kind[n:\"Kindchen\"]", DE), u"Kindchen");
    EXPECT_EQ(Fixup(u"Kind[n:\"Kindchen\"]", DE), u"Kind");
}

TEST_F(TextFixup, TheTableIsFoundByHashLanguageAndPosition) {
    const uint32_t s = StrHashI(u"s");
    EXPECT_EQ(TextFixupLookup(s, 0, 0), nullptr);
    ASSERT_NE(TextFixupLookup(s, 2, 1), nullptr);
    EXPECT_EQ(TextFixupLookup(s, 2, 1)->language, 2);
    EXPECT_EQ(TextFixupLookup(s, 1, 1), nullptr);
    const uint32_t n = StrHashI(u"N");
    EXPECT_EQ(TextFixupLookup(n, 3, 0)->type, FIXUP_TYPE_ATTRIBUTE);
    EXPECT_EQ(TextFixupLookup(n, 3, 1)->type, FIXUP_TYPE_PLURAL);
    EXPECT_EQ(TextFixupLookup(0x0477E01A, 4, 0)->type, FIXUP_TYPE_ATTRIBUTE);
    EXPECT_EQ(TextFixupLookup(0x7E23DCAA, 4, 2)->type, FIXUP_TYPE_ATTRIBUTE);
}

}  // namespace
