// Writing coded strings: the word layout, the value encoding, parameters,
// concatenation, validation and the scratch pool.

#include <string>
#include <utility>

#include "tests/Engine/Text/TextTestSupport.h"

namespace {

using TextEncode = TextTest;
using TextEncodeDeathTest = TextDeathTest;

// A value is written as digits of base 0x7F00, each raised by 0x100, with 0x8000 set on all but
// the last. 710664 is 21 * 32512 + 27912: 21 becomes 0x8115, and 27912 (0x6D08) becomes 0x6E08.
// Raising the digits keeps them clear of the 0 that ends a string.
TEST_F(TextEncode, IdsAndNumbersUseBase0x7F00MostSignificantDigitFirst) {
    struct Case {
        uint32_t id;
        std::u16string words;
    };
    const Case cases[] = {
        {5, {0x0105, 0}},
        {0x7EFF, {0x7FFF, 0}},
        {0x7F00, {0x8101, 0x0100, 0}},
        {710664, {0x8115, 0x6E08, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordsOf(TextEncodeStr(c.id)), c.words) << c.id;

    // In order: id 7, parameter kind 1, then 4294967295 as the digits 4, 2056 and 2047, which
    // become 0x8104, 0x8908 and 0x08FF.
    const std::u16string largest = {0x0107, 0x0101, 0x8104, 0x8908, 0x08FF, 0};
    EXPECT_EQ(WordsOf(TextEncodeStrWithParams(7, {TextParam::Number(1, 4294967295u)})), largest);
    // The notation reads values the same way.
    EXPECT_EQ(Coded(u"{7 n1=4294967295}"), largest);
}

TEST_F(TextEncode, LiteralParametersEscapeBracketsAndBackslashes) {
    // The first 0x0107 is id 7 and the second is parameter kind 7; they look alike because ids and
    // kinds share the value encoding. The added backslashes keep text passed as a parameter from
    // starting a fix-up.
    const std::u16string escaped = {0x0107, 0x0107, u'a', u'\\', u'[', u'b', u'\\', u']',
                                    u'\\',  u'\\',  u'c', TERM_INTERMEDIATE,   0};
    EXPECT_EQ(WordsOf(TextEncodeStrWithParams(7, {TextParam::Literal(7, TextLiteral(u"a[b]\\c"))})), escaped);
    // An empty literal still gets its kind and its close; without the close the words behind it
    // would be read as its text.
    const std::u16string empty = {0x0107, 0x010C, TERM_INTERMEDIATE, 0};
    EXPECT_EQ(WordsOf(TextEncodeStrWithParams(7, {TextParam::Literal(12, TextLiteral(u""))})), empty);
}

TEST_F(TextEncode, ParametersEndAtKindZeroAndNestedStringsAreClosedByIntermediate) {
    const TextCoded inner = TextEncodeStrWithParams(3, {TextParam::Number(2, 9)});
    // The default TextParam{} has kind 0 and ends the list, so the number behind it is dropped.
    // Kinds are numbered on across the forms: 1 shows as n1, 7 as s1 and 13 as c1.
    const TextCoded outer = TextEncodeStrWithParams(
        8, {TextParam::Coded(13, inner), TextParam::Number(1, 1), TextParam{}, TextParam::Number(2, 2)});
    // The inner string's final 0 must not be copied along, as it would end the outer string before
    // n1.
    EXPECT_EQ(Notation(WordsOf(outer)), u"{8 c1=({3 n2=9}) n1=1}");
    EXPECT_TRUE(TextValidateCoded(outer.words));
}

// Giving a coded string new parameters keeps just the id and key of its first item: n1, s2 and the
// whole second item {41} are left behind. The key 0x1122334455 prints in decimal as 73588229205.
TEST_F(TextEncode, CodedHeadsKeepTheIdAndKeyAndTakeNewParameters) {
    const std::u16string keyed = Coded(u"{40#0x1122334455 n1=7 s2=\"x\"}{41}");
    const TextCoded head = TextEncodeCodedWithParams(TextCoded(keyed.c_str()), {TextParam::Number(3, 5)});
    EXPECT_EQ(Notation(WordsOf(head)), u"{40#73588229205 n3=5}");

    const TextParam params[] = {TextParam::Literal(8, TextLiteral(u"y"))};
    TArray<char16_t> buffer;
    TextSetBufferCodedWithParamArray(&buffer, TextCoded(keyed.c_str()), params, 1);
    EXPECT_EQ(Notation(std::u16string(buffer.Data(), buffer.Count())), u"{40#73588229205 s2=\"y\"}");
}

TEST_F(TextEncode, AppendingJoinsItemsWithConcatCoded) {
    const TextCoded first = TextEncodeStr(1);
    const TextCoded both = TextAppendStrWithParams(first, 2, {TextParam::Number(1, 3)});
    EXPECT_EQ(Notation(WordsOf(both)), u"{1}{2 n1=3}");
    // The same string may be both the front and the appended part, because the result is a new
    // string.
    EXPECT_EQ(Notation(WordsOf(TextAppendCoded(both, both))), u"{1}{2 n1=3}{1}{2 n1=3}");
    // With parameters, the appended string is cut to its head, as in TextEncodeCodedWithParams: {2
    // n1=3} is lost and {1} gains n4.
    EXPECT_EQ(Notation(WordsOf(TextAppendCodedWithParams(first, both, {TextParam::Number(4, 4)}))),
              u"{1}{1 n4=4}");
    // The existing string is copied: the first result stays as it was.
    EXPECT_EQ(Notation(WordsOf(first)), u"{1}");

    // The SetBuffer calls replace what the buffer holds and the ToBuffer calls add to it, so {10}
    // survives the two appends but not the last call.
    TArray<char16_t> buffer;
    TextSetBufferStr(&buffer, 10);
    TextEncodeStrToBuffer(&buffer, 11);
    TextAppendCodedToBuffer(&buffer, both);
    EXPECT_EQ(Notation(std::u16string(buffer.Data(), buffer.Count())), u"{10}{11}{1}{2 n1=3}");
    TextSetBufferStrWithParams(&buffer, 12, {TextParam::Literal(7, TextLiteral(u"z"))});
    EXPECT_EQ(Notation(std::u16string(buffer.Data(), buffer.Count())), u"{12 s1=\"z\"}");
}

// Appending puts CONCAT_CODED before the new item even when nothing stands in front of it. The
// grammar accepts such a start, but a string to decode has to begin with a value word.
TEST_F(TextEncode, AStringAppendedToNothingIsValidButNotADecodableString) {
    const TextCoded appended = TextAppendStr(TextCoded(u""), 6);
    EXPECT_EQ(WordsOf(appended), (std::u16string{CONCAT_CODED, 0x0106, 0}));
    const std::u16string words = WordsOf(appended);
    // The validator returns the number of words it accepted, counting the final 0, so a string is
    // valid as a whole when that equals its size.
    EXPECT_EQ(CParserValidateQuiet(words), words.size());
    EXPECT_FALSE(TextValidateCoded(appended.words));

    // TERM_FINAL alone: valid for the grammar, not a coded text.
    const std::u16string empty(1, u'\0');
    EXPECT_EQ(CParserValidateQuiet(empty), 1u);
    EXPECT_FALSE(TextValidateCoded(empty.c_str()));
}

TEST_F(TextEncode, TheValidatorRejectsMalformedStringsQuietly) {
    // 710664 is the highest id the validator takes and 710665 is refused, at the top level as well
    // as inside a nested string.
    const std::u16string limit = Coded(u"{710664}");
    const std::u16string beyond = Coded(u"{710665}");
    const struct {
        std::u16string words;
        bool valid;
    } cases[] = {
        {Coded(u"{1 n1=2 s1=\"a\" c1=({2}\"x\"{3})}{4}\"lit\"{5}"), true},
        {limit, true},
        {beyond, false},
        {Coded(u"{1 c1=({710665})}"), false},
        {Coded(u"{1 k0=5}"), false},                      // kind 0
        {Coded(u"{1 k19=5}"), false},                     // kind above 18
        {{0x0101, 0x0107, u'a', 0}, false},               // literal without its close
        {{0x0101, 0x0107, 9, TERM_INTERMEDIATE, 0}, false},  // a tab in a literal
        {{0x0101, 0x0104, 0}, false},                     // a number parameter without its value
        {{0x0101, 0x8104, 0}, false},                     // a key without its last word
        {{0x0101, 0x010D, 0x0102, 0}, false},             // a nested string closed by TERM_FINAL
        {{0x0101, TERM_INTERMEDIATE, 0}, false},          // the top level closed by TERM_INTERMEDIATE
        {{0x0101, 0, 0x0101, 0}, false},                  // TERM_FINAL before the end
        {{0x0101, 0x0004, 0}, false},                     // a word that is never valid
        {{0x0101, 0x0102, 0}, false},                     // an item without its CONCAT_CODED
        {{CONCAT_LITERAL, u'a', TERM_INTERMEDIATE, 0x0101, 0}, true},  // an id directly after a literal run
        {{0x8101, 0x8101, 0x8101, 0x8101, 0x8101, 0x0101, 0}, false},  // an id past 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CParserValidateQuiet(c.words) == c.words.size(), c.valid) << Narrow(Notation(c.words));
        // TextValidateCoded reads up to the first 0.
        if (c.words.find(u'\0') + 1 == c.words.size()) {
            // TextValidateCoded asks for more than the grammar does: the case starting with
            // CONCAT_LITERAL passes above but is false here, since its first word is not a value.
            // A case with a 0 before its end is skipped, because the words behind that 0 would not
            // be seen.
            EXPECT_EQ(TextValidateCoded(c.words.c_str()), c.valid && TextIsValueWord(c.words[0]))
                << Narrow(Notation(c.words));
        }
    }
}

TEST_F(TextEncode, LiteralValidationRejectsControlCharactersButLineFeeds) {
    EXPECT_TRUE(TextValidateLiteral(u""));
    EXPECT_TRUE(TextValidateLiteral(u"two\nlines"));
    EXPECT_FALSE(TextValidateLiteral(u"a\tb"));
    EXPECT_FALSE(TextValidateLiteral(u"\x0003"));
}

TEST_F(TextEncode, DroppingControlCharactersKeepsLineFeedsAndEverythingAbove) {
    // The literal with c is split in two because a \x escape takes as many hex digits as follow,
    // and c is one.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"", u""}, {u"two\nlines", u"two\nlines"}, {u"a\tb\x0001" u"c", u"abc"}, {u"\x0003\x0007", u""}};
    for (const auto& [in, out] : cases) {
        TString<char16_t> text(in);
        TextDropControlChars(&text);
        // Str() may be null when no characters are left, so null is read as the empty text.
        EXPECT_EQ(std::u16string(text.Str() ? text.Str() : u""), std::u16string(out));
        // What remains has to pass TextValidateLiteral, which ties the two functions to the same
        // set of allowed characters.
        EXPECT_TRUE(TextValidateLiteral(text.Str() ? text.Str() : u""));
    }
}

TEST_F(TextEncode, TheFrameEndKeepsSixteenFreeBuffersAndReusesThem) {
    // Returns buffers that earlier encodes left in use, so that the 17 counted below are this
    // test's own.
    TextFrameEnd();
    for (int i = 0; i < 17; ++i)
        TextEncodeStr(static_cast<uint32_t>(i + 1));
    unsigned used = 0;
    unsigned free = 0;
    TextScratchGetCounts(&used, &free);
    EXPECT_EQ(used, 17u);
    TextFrameEnd();
    TextScratchGetCounts(&used, &free);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(free, 16u);
    // A result kept past the frame end now holds another result's words.
    const TextCoded kept = TextEncodeStr(1000);
    TextFrameEnd();
    // The words of a TextCoded lie in a pool buffer and hold until the next TextFrameEnd. Here
    // kept and next share one pointer, so kept now reads as id 2000; a result needed for longer
    // has to be copied out, for example into a TArray buffer.
    const TextCoded next = TextEncodeStr(2000);
    EXPECT_EQ(kept.words, next.words);
}

TEST_F(TextEncodeDeathTest, ProgramStringsThatBreakTheGrammarAreAssertions) {
    // Kind 0 ends a parameter list given in braces, but in an array passed with a count it is an
    // error.
    const TextParam badKinds[] = {TextParam::Number(0, 1)};
    EXPECT_ASSERTION(TextEncodeCodedWithParamArray(TextEncodeStr(1), badKinds, 1), "IsParam(data)");
    EXPECT_ASSERTION(TextEncodeStrWithParams(1, {TextParam::Number(19, 1)}), "IsParam(data)");
    // An item may be appended to an empty string, as tested above, but an empty string may not be
    // appended to an item.
    EXPECT_ASSERTION(TextAppendCoded(TextEncodeStr(1), TextCoded(u"")), "codedString[0]");
    // The id could be written as words like any other number; it is the check of the finished
    // string that refuses it.
    EXPECT_ASSERTION(TextEncodeStrWithParams(710665, {}), "CParser::Validate");
    EXPECT_ASSERTION(TextEncodeStrWithParams(1, {TextParam::Literal(7, TextLiteral(nullptr))}), "string");
}

}  // namespace
