// Fix-ups: the scan of the decoded text into spans and the actions of the
// fix-up spans, language-independent first, then those of the row's language.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextFixupInt.h"
#include "Engine/Text/TextInt.h"
#include "Services/CharClass/CharClass.h"

namespace {

// Applies the grammar fix-ups in decoded text, such as articles, plural endings and particles.
// Scan cuts the text into word, text and fix-up spans and looks each fix-up up by name; Apply then
// walks the spans in order, copying plain ones and letting fix-ups write, replace or drop words. A
// fix-up learns gender and number from attribute spans before or after it, so the whole text must
// be scanned before output starts. The span array belongs to the text context and has to be empty
// between uses.
constexpr unsigned LOG_SPAN_CHARS = 15;

// GENDER_NONE means that no attribute was found. The backward search returns it, while the forward
// search answers neuter instead.
enum Gender : uint8_t { GENDER_NONE, GENDER_MASCULINE, GENDER_FEMININE, GENDER_NEUTER };

// The ranges leave ASCII digits and letters and everything from 192 up as word characters. An
// apostrophe (39) separates, so don't is the word don, a text span and the word t.
bool IsSeparator(char16_t ch) {
    return ch <= 47 || (ch >= 58 && ch <= 64) || (ch >= 91 && ch <= 96) || (ch >= 123 && ch <= 191);
}

// These words come from the coded format. They end a word span in Scan and are left out of the
// output by Copy.
bool IsControlWord(char16_t ch) { return ch == TERM_INTERMEDIATE || ch == CONCAT_LITERAL; }

bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// Serves one text: construct it, call Scan, then Apply, which empties the borrowed span array
// again.
class CFixupApply {
public:
    // The destination may already hold words. Their count is kept so that fix-ups that take back
    // output cannot reach into them.
    CFixupApply(CTextContext* context, TextWordArray* dest, const char16_t* text, unsigned language, bool female)
        : m_spans(context->m_spanArray), m_dest(dest), m_text(text), m_language(language), m_female(female),
          m_outputStart(dest->Count()) {}

    void Scan();
    void Apply();

private:
    const TextFixupSpan& Span(unsigned spanIndex) const {
        ASSERTMSG(spanIndex < m_spans.Count(), "spanIndex < m_spanArray.Count()");
        return m_spans[spanIndex];
    }
    // A span that is no fix-up yields FIXUP_IDS, so callers can compare the result without looking
    // at the span type or reading null fix-up data.
    uint8_t FixupOf(unsigned spanIndex) const {
        const TextFixupSpan& span = Span(spanIndex);
        return span.spanType == SPAN_TYPE_FIXUP ? span.fixupData->fixup : uint8_t{FIXUP_IDS};
    }
    // A fix-up span that ends every scan for attributes.
    bool EndsScan(unsigned spanIndex) const {
        const TextFixupSpan& span = Span(spanIndex);
        return span.spanType == SPAN_TYPE_FIXUP &&
               (span.fixupData->type == FIXUP_TYPE_ARTICLE || span.fixupData->type == FIXUP_TYPE_BREAK);
    }
    bool IsAttribute(unsigned spanIndex) const {
        const TextFixupSpan& span = Span(spanIndex);
        return span.spanType == SPAN_TYPE_FIXUP && span.fixupData->type == FIXUP_TYPE_ATTRIBUTE;
    }

    void AddSpan(unsigned start, unsigned end, uint8_t type);
    void Resolve(TextFixupSpan* span, bool afterWord);
    uint32_t NameHash(const TextFixupSpan& span) const;

    // Copies characters: control words skipped, a backslash dropped and the
    // character after it copied as it is.
    void Copy(unsigned start, unsigned end);
    // Appends as it stands, without the backslash handling of Copy, so it suits the fixed forms in
    // this code and not source text.
    void Write(const char16_t* text) { TextArrayAppend(m_dest, text, StrLen(text)); }
    // Works on the output, not on the spans: it pops back to the last separator or the start of
    // this text's output. With "two wolf" written, "two " remains.
    void RemovePreviousWord() {
        while (m_dest->Count() > m_outputStart && !IsSeparator(m_dest->Top()))
            m_dest->Pop();
    }
    // Writes nothing, and the space that begins the next text span goes too.
    void Drop() { m_dropSpace = true; }

    Gender BackwardGender(unsigned spanIndex) const;
    bool BackwardPlural(unsigned spanIndex) const;
    Gender ForwardGender(unsigned spanIndex) const;
    bool ForwardPlural(unsigned spanIndex) const;
    uint8_t ForwardGenderAndNumber(unsigned spanIndex) const;
    bool Follows(unsigned spanIndex, uint8_t fixup) const;
    const TextFixupSpan* NextWord(unsigned spanIndex) const;
    const TextFixupSpan* PreviousWord(unsigned spanIndex) const;
    bool NoSeparator(unsigned spanIndex) const;
    // An attribute in the text decides; without one the gender passed in for the request does. The
    // result is therefore never GENDER_NONE.
    Gender DefaultGender(unsigned spanIndex) const {
        const Gender gender = BackwardGender(spanIndex);
        return gender != GENDER_NONE ? gender : m_female ? GENDER_FEMININE : GENDER_MASCULINE;
    }

    void ApplyFixup(unsigned spanIndex);
    void ApplyCommon(unsigned spanIndex);
    void WriteArgument(unsigned spanIndex);
    void ApplyEnglish(unsigned spanIndex);
    void ApplyKorean(unsigned spanIndex);
    void ApplyFrench(unsigned spanIndex);
    void ApplyGerman(unsigned spanIndex);
    void ApplySpanish(unsigned spanIndex);
    void GermanArticle(uint8_t fixup, unsigned spanIndex);

    // Refers to the context's array, which saves an allocation per text but allows one scan at a
    // time on a context.
    decltype(CTextContext::m_spanArray)& m_spans;
    TextWordArray* m_dest;
    const char16_t* m_text;
    unsigned m_language;
    bool m_female;
    unsigned m_outputStart;
    bool m_dropSpace = false;
    // Write position inside the extended span array; it has a meaning only while Scan runs.
    TextFixupSpan* m_nextSpan = nullptr;
};

void CFixupApply::AddSpan(unsigned start, unsigned end, uint8_t type) {
    *m_nextSpan++ = TextFixupSpan{start, end, type, nullptr};
}

// Gives each character a type and closes a span where the type changes or a bracket opens. "a
// [the] cat" becomes word 0-0, text 1-1, fix-up 2-6, text 7-7 and word 8-10, with both ends
// inclusive.
void CFixupApply::Scan() {
    ASSERTMSG(!m_spans.Count(), "!m_spanArray.Count()");
    // A span has one character at least.
    m_nextSpan = TextArrayExtend(&m_spans, StrLen(m_text));
    unsigned escape = 0;
    bool inBracket = false;
    bool inTag = false;
    unsigned spanStart = 0;
    uint8_t spanType = SPAN_TYPE_TEXT;
    unsigned i = 0;
    for (; m_text[i]; ++i) {
        const char16_t ch = m_text[i];
        uint8_t type = SPAN_TYPE_TEXT;
        bool opens = false;
        if (!IsControlWord(ch)) {
            // The counter is set to 2 by a backslash, so the next character still sees 1 and is
            // plain text, and the one after sees 0. In \[x the bracket opens nothing. A second
            // backslash in a row finds the counter at 1 and does not restart it.
            if (escape)
                --escape;
            if (ch == u'\\') {
                if (!escape)
                    escape = 2;
            } else if (escape) {
            } else if (ch == u'[') {
                // A bracket starts a new span even right after another fix-up. Without this flag
                // two adjacent fix-ups would have the same type and merge into one.
                inBracket = true;
                opens = true;
                type = SPAN_TYPE_FIXUP;
            } else if (inBracket) {
                type = SPAN_TYPE_FIXUP;
                // The type was set before the state is cleared, so the closing bracket still
                // belongs to the fix-up span.
                if (ch == u']')
                    inBracket = false;
            } else if (ch == u'<') {
                // Characters between < and > stay text, so the name of a markup tag is never taken
                // for a word by the grammar searches. A bracket inside a tag still opens a fix-up,
                // as it is tested first.
                inTag = true;
            } else if (inTag) {
                if (ch == u'>')
                    inTag = false;
            } else if (!IsSeparator(ch)) {
                type = SPAN_TYPE_WORD;
            }
        }
        // There is no span to close before the first character, and i - 1 would wrap at 0.
        if (i && (type != spanType || opens))
            AddSpan(spanStart, i - 1, spanType);
        if (!i || type != spanType || opens)
            spanStart = i;
        spanType = type;
    }
    // The last span has no following change of type to close it. An empty text has no spans at
    // all.
    if (i)
        AddSpan(spanStart, i - 1, spanType);
    TextArrayTrim(&m_spans, m_nextSpan);

    // Fix-up spans leave the flag as it is, so in a word followed by two fix-ups both count as
    // standing after the word.
    bool afterWord = false;
    for (TextFixupSpan& span : m_spans) {
        if (span.spanType == SPAN_TYPE_WORD)
            afterWord = true;
        else if (span.spanType == SPAN_TYPE_TEXT)
            afterWord = false;
        else
            Resolve(&span, afterWord);
    }
}

// The name between the brackets; for a fix-up with an argument, the text
// up to and including its first double quote.
uint32_t CFixupApply::NameHash(const TextFixupSpan& span) const {
    const unsigned begin = span.start + 1;
    unsigned end = m_text[span.end] == u']' ? span.end : span.end + 1;
    // A span made of a lone closing bracket would put the end before the beginning; clamping gives
    // an empty name instead of a wrapped length.
    if (end < begin)
        end = begin;
    // A fix-up with an argument is known by the quote before its closing bracket. For [k:"ab"] the
    // hashed name is k:" so the lookup does not depend on the argument.
    if (end - begin >= 2 && m_text[end - 1] == u'"') {
        for (unsigned i = begin; i < end; ++i) {
            if (m_text[i] == u'"') {
                end = i + 1;
                break;
            }
        }
    }
    return StrHashI(m_text + begin, end - begin);
}

void CFixupApply::Resolve(TextFixupSpan* span, bool afterWord) {
    const uint32_t hash = NameHash(*span);
    const unsigned position = afterWord ? FIXUP_POSITION_AFTER_WORD : FIXUP_POSITION_AFTER_SEPARATOR;
    span->fixupData = TextFixupFind(hash, m_language, position);
    // A name unknown in the text's language is tried once more in language 0, at the same
    // position.
    if (!span->fixupData && m_language)
        span->fixupData = TextFixupFind(hash, 0, position);
    if (span->fixupData)
        return;
    char16_t name[LOG_SPAN_CHARS + 1];
    // The name is cut to LOG_SPAN_CHARS, which with the terminator just fills the buffer: a span
    // of 20 characters is logged as its first 15.
    const unsigned length = span->end - span->start + 1;
    StrCopy(name, m_text + span->start, (length < LOG_SPAN_CHARS ? length : LOG_SPAN_CHARS) + 1);
    LogPrintfA(LOG_ERROR, "Invalid text fixup %S hash %u language %u position %u", name, hash, m_language, position);
    LogPrintf(LOG_ERROR, u"in text string \"%s\"", m_text);
    // As a text span it is copied to the output with its brackets, and the attribute searches no
    // longer see it as a fix-up.
    span->spanType = SPAN_TYPE_TEXT;
}

void CFixupApply::Copy(unsigned start, unsigned end) {
    // Room is made for the whole range, then trimmed to what was written, since control words and
    // backslashes shrink it.
    char16_t* out = TextArrayExtend(m_dest, end - start + 1);
    bool escaped = false;
    for (unsigned i = start; i <= end; ++i) {
        const char16_t ch = m_text[i];
        if (IsControlWord(ch))
            continue;
        // Of two backslashes the first is dropped and the second kept. The state may start afresh
        // in each call because Scan makes both a backslash and the character it escapes text, so
        // the pair stays in one span.
        if (!escaped && ch == u'\\') {
            escaped = true;
            continue;
        }
        escaped = false;
        // A character below STRING_CHAR_FIRST passes to the decoder's final
        // check, which makes the whole result empty and reports it.
        *out++ = ch;
    }
    TextArrayTrim(m_dest, out);
}

// The attributes pm, pf and pn carry number as well as gender, so they count here and in
// IsPluralAttribute.
Gender GenderOf(uint8_t fixup) {
    switch (fixup) {
    case FIXUP_M:
    case FIXUP_PM:
        return GENDER_MASCULINE;
    case FIXUP_N:
    case FIXUP_PN:
        return GENDER_NEUTER;
    case FIXUP_F:
    case FIXUP_PF:
        return GENDER_FEMININE;
    default:
        return GENDER_NONE;
    }
}

// FIXUP_PLUR is left out because the forward searches accept it only before the noun; callers test
// it separately.
bool IsPluralAttribute(uint8_t fixup) {
    return fixup == FIXUP_P || fixup == FIXUP_PM || fixup == FIXUP_PF || fixup == FIXUP_PN;
}

Gender CFixupApply::BackwardGender(unsigned spanIndex) const {
    // The decrement in the condition starts at the span before this one and ends cleanly at index
    // 0. The nearest gender wins, and an article or break on the way ends the search.
    for (unsigned i = spanIndex; i-- > 0;) {
        if (EndsScan(i))
            break;
        if (IsAttribute(i) && GenderOf(FixupOf(i)) != GENDER_NONE)
            return GenderOf(FixupOf(i));
    }
    return GENDER_NONE;
}

// The nearest number attribute wins, and without one the answer is singular. For "3", FIXUP_PLUR,
// " wolf" and then FIXUP_S, the search passes the word and the space, meets the plural attribute
// and an s is written.
bool CFixupApply::BackwardPlural(unsigned spanIndex) const {
    for (unsigned i = spanIndex; i-- > 0;) {
        if (EndsScan(i))
            break;
        const uint8_t fixup = FixupOf(i);
        if (IsAttribute(i) && (IsPluralAttribute(fixup) || fixup == FIXUP_PLUR))
            return true;
        if (IsAttribute(i) && fixup == FIXUP_SING)
            return false;
    }
    return false;
}

Gender CFixupApply::ForwardGender(unsigned spanIndex) const {
    for (unsigned i = spanIndex + 1; i < m_spans.Count(); ++i) {
        if (EndsScan(i))
            break;
        if (IsAttribute(i) && GenderOf(FixupOf(i)) != GENDER_NONE)
            return GenderOf(FixupOf(i));
    }
    // Neuter also stands for "not stated". French uses it to write both forms, and German to pick
    // the neuter column.
    return GENDER_NEUTER;
}

// Looks ahead of an article for its noun's number. Gender attributes without a plural do not end
// the search.
bool CFixupApply::ForwardPlural(unsigned spanIndex) const {
    bool passedWord = false;
    for (unsigned i = spanIndex + 1; i < m_spans.Count(); ++i) {
        if (EndsScan(i))
            break;
        const TextFixupSpan& span = Span(i);
        // A number is not the noun, so in "3", FIXUP_PLUR, " wolves" the attribute still counts.
        // After a real word FIXUP_PLUR is ignored, while a plural attribute such as FIXUP_P counts
        // on either side.
        if (span.spanType == SPAN_TYPE_WORD && !IsDigit(m_text[span.start]))
            passedWord = true;
        if (!IsAttribute(i))
            continue;
        const uint8_t fixup = FixupOf(i);
        if (IsPluralAttribute(fixup))
            return true;
        if (fixup == FIXUP_SING)
            return false;
        if (fixup == FIXUP_PLUR && !passedWord)
            return true;
    }
    return false;
}

// pm, pf or pn for a plural, else the gender attribute found, else n.
uint8_t CFixupApply::ForwardGenderAndNumber(unsigned spanIndex) const {
    bool plural = false;
    bool passedWord = false;
    uint8_t gender = FIXUP_N;
    for (unsigned i = spanIndex + 1; i < m_spans.Count(); ++i) {
        if (EndsScan(i))
            break;
        const TextFixupSpan& span = Span(i);
        if (span.spanType == SPAN_TYPE_WORD && !IsDigit(m_text[span.start]))
            passedWord = true;
        if (!IsAttribute(i))
            continue;
        const uint8_t fixup = FixupOf(i);
        if (fixup == FIXUP_P)
            plural = true;
        else if (fixup == FIXUP_SING)
            plural = false;
        else if (fixup == FIXUP_PLUR && !passedWord)
            plural = true;
        else if (GenderOf(fixup) != GENDER_NONE) {
            // The first gender ends the search, so number attributes must come before it to count.
            // FIXUP_P followed by FIXUP_F gives FIXUP_PF; FIXUP_F alone is returned unchanged, as
            // is an attribute that is already plural.
            gender = fixup;
            break;
        }
    }
    if (!plural)
        return gender;
    switch (GenderOf(gender)) {
    case GENDER_MASCULINE:
        return FIXUP_PM;
    case GENDER_FEMININE:
        return FIXUP_PF;
    default:
        return FIXUP_PN;
    }
}

// Whether the attribute (proper or u) marks the noun that follows: the
// attributes after the fix-up, up to the next word or other fix-up.
bool CFixupApply::Follows(unsigned spanIndex, uint8_t fixup) const {
    for (unsigned i = spanIndex + 1; i < m_spans.Count(); ++i) {
        const TextFixupSpan& span = Span(i);
        // An attribute that follows the noun itself is therefore not found: proper and u have to
        // stand between the article and the word.
        if (span.spanType == SPAN_TYPE_WORD)
            return false;
        if (span.spanType != SPAN_TYPE_FIXUP)
            continue;
        if (!IsAttribute(i))
            return false;
        if (FixupOf(i) == fixup)
            return true;
    }
    return false;
}

// Returns the word as it stands in the source text, past text and fix-up spans alike, or null at
// the end of the text.
const TextFixupSpan* CFixupApply::NextWord(unsigned spanIndex) const {
    for (unsigned i = spanIndex + 1; i < m_spans.Count(); ++i) {
        if (Span(i).spanType == SPAN_TYPE_WORD)
            return &Span(i);
    }
    return nullptr;
}

// Finds the word in the source spans. The output is not consulted, unlike in RemovePreviousWord.
const TextFixupSpan* CFixupApply::PreviousWord(unsigned spanIndex) const {
    for (unsigned i = spanIndex; i-- > 0;) {
        if (Span(i).spanType == SPAN_TYPE_WORD)
            return &Span(i);
    }
    return nullptr;
}

// A nosep attribute earlier in the same run of the number.
bool CFixupApply::NoSeparator(unsigned spanIndex) const {
    // Digit groups and separators do not end the run, so one nosep before "1", separator, "234",
    // separator, "567" reaches both separators. A text span or a break ends it.
    for (unsigned i = spanIndex; i-- > 0;) {
        const TextFixupSpan& span = Span(i);
        if (span.spanType == SPAN_TYPE_TEXT || (span.spanType == SPAN_TYPE_FIXUP && FixupOf(i) == FIXUP_BREAK))
            return false;
        if (span.spanType == SPAN_TYPE_FIXUP && FixupOf(i) == FIXUP_NOSEP)
            return true;
    }
    return false;
}

// The argument of a quoted fix-up: between its first double quote and the
// one before the closing bracket.
void CFixupApply::WriteArgument(unsigned spanIndex) {
    const TextFixupSpan& span = Span(spanIndex);
    unsigned first = span.start + 1;
    while (first < span.end && m_text[first] != u'"')
        ++first;
    // In [k:"ab"] at position 0 the first quote is at 3 and the last at 6, so characters 4 to 5
    // are copied. With "" or no quote the test below fails and nothing is written.
    const unsigned last = m_text[span.end] == u']' ? span.end - 1 : span.end;
    if (first + 1 < last)
        Copy(first + 1, last - 1);
}

// Handles the fix-ups shared between languages. Others fall through to the default and are left to
// the language handler that ApplyFixup calls next.
void CFixupApply::ApplyCommon(unsigned spanIndex) {
    switch (FixupOf(spanIndex)) {
    case FIXUP_LBRACKET:
        m_dest->Add(u'[');
        break;
    case FIXUP_RBRACKET:
        m_dest->Add(u']');
        break;
    case FIXUP_ESCAPE_AUTO_DIGIT_SEPARATOR:
        ASSERTMSG(Span(spanIndex).fixupData->type == FIXUP_TYPE_ESCAPE,
                  "currSpan->fixupData->type == FIXUP_TYPE_ESCAPE");
        // The text's own language decides, not that of the fix-up's row. Between 1 and 234 this
        // gives 1,234 by default, 1.234 for languages 3 and 4, and 1234 for language 2 or after a
        // nosep.
        if (!NoSeparator(spanIndex) && m_language != 2)
            m_dest->Add(m_language == 3 || m_language == 4 ? u'.' : u',');
        break;
    case FIXUP_QUOTED:
    case FIXUP_PL_QUOTED:
        // The word is already in the output, so an irregular plural takes it back and writes the
        // argument in its place. In the singular the word stays.
        if (BackwardPlural(spanIndex)) {
            RemovePreviousWord();
            WriteArgument(spanIndex);
        }
        break;
    case FIXUP_PM_QUOTED:
        // Both conditions must hold. Where the text states no gender, the request's own gender
        // decides.
        if (DefaultGender(spanIndex) == GENDER_MASCULINE && BackwardPlural(spanIndex)) {
            RemovePreviousWord();
            WriteArgument(spanIndex);
        }
        break;
    case FIXUP_PF_QUOTED:
        if (DefaultGender(spanIndex) == GENDER_FEMININE && BackwardPlural(spanIndex)) {
            RemovePreviousWord();
            WriteArgument(spanIndex);
        }
        break;
    case FIXUP_F_QUOTED:
        if (DefaultGender(spanIndex) == GENDER_FEMININE) {
            RemovePreviousWord();
            WriteArgument(spanIndex);
        }
        break;
    case FIXUP_N_QUOTED:
        // Neuter has to be stated in the text, because the default gender is masculine or
        // feminine.
        if (BackwardGender(spanIndex) == GENDER_NEUTER) {
            RemovePreviousWord();
            WriteArgument(spanIndex);
        }
        break;
    default:
        break;
    }
}

void CFixupApply::ApplyEnglish(unsigned spanIndex) {
    const uint8_t fixup = FixupOf(spanIndex);
    if (fixup == FIXUP_S) {
        if (BackwardPlural(spanIndex))
            Write(u"s");
        return;
    }
    ASSERTMSG(Span(spanIndex).fixupData->type == FIXUP_TYPE_ARTICLE,
              "currSpan->fixupData->type == FIXUP_TYPE_ARTICLE");
    // Proper and u nouns take no English article, and the space after it must go too or the output
    // would keep a gap.
    if (Follows(spanIndex, FIXUP_PROPER) || Follows(spanIndex, FIXUP_U)) {
        Drop();
        return;
    }
    if (fixup == FIXUP_EN_THE) {
        Write(u"the");
        return;
    }
    const TextFixupSpan* word = NextWord(spanIndex);
    // Without a following word the sound cannot be judged, so both forms are shown.
    if (!word) {
        Write(u"a(n)");
        return;
    }
    const char16_t first = CharToLower(m_text[word->start]);
    // The digit 8 is included because it is read as eight: "an 8".
    const bool vowel = first == u'a' || first == u'e' || first == u'i' || first == u'o' || first == u'u' ||
                       first == u'8';
    Write(vowel ? u"an" : u"a");
}

// Picks the particle form by the sound that ends the previous word. The columns are: after a final
// consonant, after a vowel, and both forms for an ending that cannot be judged, such as a Latin
// letter or no word.
void CFixupApply::ApplyKorean(unsigned spanIndex) {
    static constexpr const char16_t* FORMS[5][3] = {
        {u"이", u"가", u"이(가)"},     {u"은", u"는", u"은(는)"}, {u"을", u"를", u"을(를)"},
        {u"과", u"와", u"과(와)"},     {u"으로", u"로", u"(으)로"},
    };
    // The row is the distance from FIXUP_KO_I_GA, so the five fix-ups must be consecutive and in
    // the order of the table.
    const unsigned row = FixupOf(spanIndex) - FIXUP_KO_I_GA;
    unsigned form = 2;
    if (const TextFixupSpan* word = PreviousWord(spanIndex)) {
        const char16_t last = m_text[word->end];
        // Hangul syllables run in blocks of 28, one per final consonant, where remainder 0 means
        // none. U+AC00 gives 0 and so the vowel form; U+AC15 gives 21 and so the consonant form.
        if (last >= 0xAC00 && last <= 0xD7A3)
            form = (last - 0xAC00) % 28 ? 0 : 1;
        else if (last == u'0' || last == u'1' || last == u'3' || last == u'6' || last == u'7' || last == u'8')
            form = 0;
        else if (last == u'2' || last == u'4' || last == u'5' || last == u'9')
            form = 1;
    }
    Write(FORMS[row][form]);
}

void CFixupApply::ApplyFrench(unsigned spanIndex) {
    uint8_t fixup = FixupOf(spanIndex);
    switch (fixup) {
    case FIXUP_S:
        if (BackwardPlural(spanIndex))
            Write(u"s");
        return;
    case FIXUP_FR_X:
        if (BackwardPlural(spanIndex))
            Write(u"x");
        return;
    case FIXUP_FR_AL:
        ASSERTMSG(Span(spanIndex).fixupData->type == FIXUP_TYPE_PLURAL,
                  "currSpan->fixupData->type == FIXUP_TYPE_PLURAL");
        if (BackwardPlural(spanIndex) && m_dest->Count() > m_outputStart && m_dest->Top() == u'l') {
            m_dest->Pop();
            Write(u"ax");
        }
        return;
    default:
        break;
    }
    ASSERTMSG(Span(spanIndex).fixupData->type == FIXUP_TYPE_ARTICLE,
              "currSpan->fixupData->type == FIXUP_TYPE_ARTICLE");
    if (Follows(spanIndex, FIXUP_U)) {
        Drop();
        return;
    }
    // A proper noun takes the definite article even where the text asks for the indefinite one.
    if (fixup == FIXUP_FR_UN && Follows(spanIndex, FIXUP_PROPER))
        fixup = FIXUP_FR_LE;
    // The plural comes first because its forms depend neither on gender nor on the first letter:
    // it is les even before a vowel.
    if (ForwardPlural(spanIndex)) {
        Write(fixup == FIXUP_FR_UN ? u"des" : u"les");
        return;
    }
    if (fixup == FIXUP_FR_LE) {
        if (const TextFixupSpan* word = NextWord(spanIndex)) {
            const char16_t first = CharToLower(m_text[word->start]);
            // Elision precedes the choice by gender because l' serves both. Drop removes the space
            // after the article, so the article before " eau" gives l'eau.
            if (first == u'a' || first == u'e' || first == u'i' || first == u'o' || first == u'u' || first == u'y') {
                Write(u"l'");
                Drop();
                return;
            }
        }
    }
    switch (ForwardGender(spanIndex)) {
    case GENDER_MASCULINE:
        Write(fixup == FIXUP_FR_UN ? u"un" : u"le");
        break;
    case GENDER_FEMININE:
        Write(fixup == FIXUP_FR_UN ? u"une" : u"la");
        break;
    default:
        // No masculine or feminine attribute was found, so both forms are written.
        Write(fixup == FIXUP_FR_UN ? u"un(e)" : u"le(la)");
        break;
    }
}

void CFixupApply::GermanArticle(uint8_t fixup, unsigned spanIndex) {
    // Plural, masculine, feminine, neuter; null: the article is dropped.
    static constexpr const char16_t* FORMS[8][4] = {
        {nullptr, u"ein", u"eine", u"ein"},      {nullptr, u"einen", u"eine", u"ein"},
        {nullptr, u"einem", u"einer", u"einem"}, {nullptr, u"eines", u"einer", u"eines"},
        {u"die", u"der", u"die", u"das"},        {u"die", u"den", u"die", u"das"},
        {u"den", u"dem", u"der", u"dem"},        {u"der", u"des", u"der", u"des"},
    };
    // Rows follow the order of the fix-ups from FIXUP_DE_EIN: four cases of the indefinite
    // article, then the same four of the definite one. Reordering the enumeration would select
    // wrong forms.
    const unsigned row = fixup - FIXUP_DE_EIN;
    const char16_t* form;
    // German has one plural form for all genders, so gender is looked up for the singular alone.
    // The indefinite rows have no plural, and the article goes together with its space.
    if (ForwardPlural(spanIndex)) {
        form = FORMS[row][0];
    } else {
        const Gender gender = ForwardGender(spanIndex);
        form = FORMS[row][gender == GENDER_MASCULINE ? 1 : gender == GENDER_FEMININE ? 2 : 3];
    }
    if (form)
        Write(form);
    else
        Drop();
}

void CFixupApply::ApplyGerman(unsigned spanIndex) {
    uint8_t fixup = FixupOf(spanIndex);
    switch (fixup) {
    case FIXUP_S:
        if (BackwardPlural(spanIndex))
            Write(u"s");
        return;
    case FIXUP_DE_E:
    case FIXUP_DE_EN:
    case FIXUP_DE_ER:
    case FIXUP_DE_N: {
        static constexpr const char16_t* ENDINGS[4] = {u"e", u"en", u"er", u"n"};
        // The ending is indexed by the distance from FIXUP_DE_E, so these four fix-ups must keep
        // the order of ENDINGS.
        if (BackwardPlural(spanIndex))
            Write(ENDINGS[fixup - FIXUP_DE_E]);
        return;
    }
    default:
        break;
    }
    ASSERTMSG(Span(spanIndex).fixupData->type == FIXUP_TYPE_ARTICLE,
              "currSpan->fixupData->type == FIXUP_TYPE_ARTICLE");
    if (Follows(spanIndex, FIXUP_U)) {
        Drop();
        return;
    }
    // An indefinite article before a proper noun is the definite one.
    if (fixup <= FIXUP_DE_EINES && Follows(spanIndex, FIXUP_PROPER))
        fixup = static_cast<uint8_t>(fixup + (FIXUP_DE_DER - FIXUP_DE_EIN));
    GermanArticle(fixup, spanIndex);
}

void CFixupApply::ApplySpanish(unsigned spanIndex) {
    uint8_t fixup = FixupOf(spanIndex);
    if (fixup == FIXUP_S || fixup == FIXUP_ES_ES) {
        if (BackwardPlural(spanIndex))
            Write(fixup == FIXUP_S ? u"s" : u"es");
        return;
    }
    ASSERTMSG(Span(spanIndex).fixupData->type == FIXUP_TYPE_ARTICLE,
              "currSpan->fixupData->type == FIXUP_TYPE_ARTICLE");
    if (Follows(spanIndex, FIXUP_U)) {
        Drop();
        return;
    }
    if (fixup == FIXUP_ES_UN && Follows(spanIndex, FIXUP_PROPER))
        fixup = FIXUP_ES_EL;
    const bool indefinite = fixup == FIXUP_ES_UN;
    // One search supplies gender and number together. An indefinite article before FIXUP_P and
    // FIXUP_F gets FIXUP_PF and writes unas.
    switch (ForwardGenderAndNumber(spanIndex)) {
    case FIXUP_PF:
        Write(indefinite ? u"unas" : u"las");
        break;
    case FIXUP_F:
        Write(indefinite ? u"una" : u"la");
        break;
    case FIXUP_PM:
        Write(indefinite ? u"unos" : u"los");
        break;
    default:
        Write(indefinite ? u"un" : u"el");
        break;
    }
}

void CFixupApply::ApplyFixup(unsigned spanIndex) {
    const TextFixupSpan& span = Span(spanIndex);
    ASSERTMSG(span.spanType == SPAN_TYPE_FIXUP, "currSpan->spanType == SPAN_TYPE_FIXUP");
    ApplyCommon(spanIndex);
    // The row's language selects the handler, so a name found through the fallback to language 0
    // is handled by the English rules even in another language. A row with a value outside 0 to 4
    // needs nothing beyond ApplyCommon.
    switch (span.fixupData->language) {
    case 0:
        ApplyEnglish(spanIndex);
        break;
    case 1:
        ApplyKorean(spanIndex);
        break;
    case 2:
        ApplyFrench(spanIndex);
        break;
    case 3:
        ApplyGerman(spanIndex);
        break;
    case 4:
        ApplySpanish(spanIndex);
        break;
    default:
        break;
    }
}

void CFixupApply::Apply() {
    for (unsigned i = 0; i < m_spans.Count(); ++i) {
        const TextFixupSpan& span = m_spans[i];
        if (span.spanType == SPAN_TYPE_FIXUP) {
            // The request to drop a space lasts for the next span only, so a fix-up directly after
            // a dropped article cancels it.
            m_dropSpace = false;
            ApplyFixup(i);
            continue;
        }
        unsigned start = span.start;
        // Exactly one space is skipped. If the span was nothing else, start passes end and Copy is
        // not called.
        if (m_dropSpace && span.spanType == SPAN_TYPE_TEXT && m_text[start] == u' ')
            ++start;
        m_dropSpace = false;
        if (start <= span.end)
            Copy(start, span.end);
    }
    // Scan asserts an empty array, so it is cleared for the next text on this context.
    m_spans.SetCount(0);
    // The terminator is appended here because Copy and Write add none; Release checks that it is
    // the last word.
    m_dest->Add(0);
}

}  // namespace

// Appends to dest, keeping what it holds. literalWords must not lie in dest, which may move as it
// grows while the source is still read.
void TextFixupApply(TextWordArray* dest, const char16_t* literalWords, unsigned language, bool female) {
    CFixupApply apply(TextContextGet(), dest, literalWords, language, female);
    apply.Scan();
    apply.Apply();
}
