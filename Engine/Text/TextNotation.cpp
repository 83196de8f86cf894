/*
 * Converts readable notation to coded words and back. Parsing is a single pass of recursive
 * descent: Sequence reads items and quoted runs, Item reads what stands in braces, and a coded
 * parameter calls back into them for nested content. Words are appended while reading, and a
 * failure unwinds the descent through false results. Formatting walks the words with the same
 * nesting but has no failure result: words it cannot place are printed as raw numbers. Both
 * directions share one number coding, in which a set WORD_BIT_MORE says that another word of the
 * number follows.
 */
#include "Engine/Text/TextNotation.h"

#include "Core/Basics/Str.h"
#include "Engine/Text/TextFormat.h"

namespace {

// Must agree with the spacing of the TEXT_PARAM_ kinds, because the formatter recovers a position
// as a remainder by it.
constexpr unsigned PARAM_POSITIONS_PER_KIND = 6;

// Reads a zero-terminated notation through the single position m_at. A false result means that
// Fail has already run, so callers just pass it on. The notation and the output array are borrowed
// and must outlive the parser.
class CNotationParser {
public:
    CNotationParser(const char16_t* notation, TArray<char16_t>* words, char* error, unsigned errorChars)
        : m_start(notation), m_at(notation), m_words(words), m_error(error), m_errorChars(errorChars) {}

    bool Parse() {
        m_words->Clear();
        // The result can be ignored because Fail also sets m_failed. The final terminator is added
        // only on success.
        Sequence(0);
        if (!m_failed)
            m_words->Add(TERM_FINAL);
        return !m_failed;
    }

private:
    bool Fail(const char* reason) {
        // The position counts char16_t units from 0 and is where reading stood at the failure,
        // which can lie inside an element. Without an error buffer the failure is still recorded.
        if (!m_failed && m_error && m_errorChars)
            StrPrintf(m_error, m_errorChars, "%s at character %u", reason, static_cast<unsigned>(m_at - m_start));
        m_failed = true;
        return false;
    }

    void SkipSpaces() {
        while (*m_at == u' ' || *m_at == u'\t' || *m_at == u'\n' || *m_at == u'\r')
            ++m_at;
    }

    // Reads decimal or 0x digits and stops at the first character that is not a digit of the
    // radix. Leading spaces are not skipped, so none may stand after a parameter letter, '#' or
    // '='.
    bool Number(uint64_t* value) {
        unsigned radix = 10;
        if (m_at[0] == u'0' && (m_at[1] == u'x' || m_at[1] == u'X')) {
            radix = 16;
            m_at += 2;
        }
        uint64_t result = 0;
        const char16_t* begin = m_at;
        for (;; ++m_at) {
            unsigned digit;
            if (*m_at >= u'0' && *m_at <= u'9')
                digit = *m_at - u'0';
            else if (radix == 16 && *m_at >= u'a' && *m_at <= u'f')
                digit = *m_at - u'a' + 10;
            else if (radix == 16 && *m_at >= u'A' && *m_at <= u'F')
                digit = *m_at - u'A' + 10;
            else
                break;
            // Tests before multiplying, so the result cannot wrap. With 1844674407370955161 read
            // so far, a next digit 5 gives exactly UINT64_MAX and passes, while 6 lowers the limit
            // to ...160 and fails.
            if (result > (UINT64_MAX - digit) / radix)
                return Fail("a number past 64 bits");
            result = result * radix + digit;
        }
        // Catches a missing number and also a bare 0x, since begin is taken after the prefix.
        if (m_at == begin)
            return Fail("a number expected");
        *value = result;
        return true;
    }

    // Base 0x7F00, most significant digit first, WORD_BIT_MORE on all but the last.
    void Value(uint64_t value) {
        // Five digits hold any 64-bit value, as 0x7F00 to the fifth power exceeds 2^64.
        char16_t digits[6];
        unsigned count = 0;
        // Collects the least significant digit first; the loop below writes them in reverse.
        // 100000 is 3 * 32512 + 2464, so it becomes WORD_VALUE_BASE + 3 with WORD_BIT_MORE, then
        // WORD_VALUE_BASE + 2464. The do loop makes 0 one word instead of none.
        do {
            digits[count++] = static_cast<char16_t>(WORD_VALUE_BASE + value % WORD_VALUE_RANGE);
            value /= WORD_VALUE_RANGE;
        } while (value);
        while (count > 1)
            m_words->Add(static_cast<char16_t>(digits[--count] | WORD_BIT_MORE));
        m_words->Add(digits[0]);
    }

    // Quoted characters as words, without the quotes.
    bool Quoted() {
        if (*m_at != u'"')
            return Fail("a quoted text expected");
        for (++m_at; *m_at != u'"'; ++m_at) {
            if (!*m_at)
                return Fail("an unclosed quote");
            char16_t ch = *m_at;
            if (ch == u'\\') {
                ++m_at;
                switch (*m_at) {
                case u'"':
                case u'\\':
                    ch = *m_at;
                    break;
                case u'n':
                    ch = u'\n';
                    break;
                case u't':
                    ch = u'\t';
                    break;
                case u'r':
                    ch = u'\r';
                    break;
                case u'u': {
                    unsigned code = 0;
                    // Looks ahead without moving m_at. The terminating zero is not a hex digit, so
                    // the loop cannot run past the end of the notation.
                    for (unsigned i = 1; i <= 4; ++i) {
                        const char16_t digit = m_at[i];
                        const bool hex = (digit >= u'0' && digit <= u'9') || (digit >= u'a' && digit <= u'f') ||
                                         (digit >= u'A' && digit <= u'F');
                        if (!hex)
                            return Fail("four hexadecimal digits expected after \\u");
                        code = code * 16 + StrHexValue(digit);
                    }
                    m_at += 4;
                    ch = static_cast<char16_t>(code);
                    break;
                }
                // Also taken when the notation ends right after the backslash, before the loop
                // increment could step over the terminating zero.
                default:
                    return Fail("an unknown escape");
                }
            }
            m_words->Add(ch);
        }
        ++m_at;
        return true;
    }

    // Writes one parameter as a marker word, WORD_VALUE_BASE + kind, followed by its payload: a
    // number for n and k, literal words for s, coded elements for c. Literal and coded payloads
    // end with TERM_INTERMEDIATE; a number ends by its own coding.
    bool Param() {
        const char16_t letter = *m_at;
        if (letter != u'n' && letter != u's' && letter != u'c' && letter != u'k')
            return Fail("a parameter n, s, c or k expected");
        ++m_at;
        uint64_t index;
        if (!Number(&index))
            return false;
        uint32_t kind;
        switch (letter) {
        case u'n':
        case u's':
        case u'c':
            if (index < 1 || index > PARAM_POSITIONS_PER_KIND)
                return Fail("a parameter position from 1 to 6 expected");
            // Positions start at 1, hence the - 1 on the first kind of a group: c2 gives 2 + 13 -
            // 1 = 14.
            kind = static_cast<uint32_t>(index) +
                   (letter == u'n' ? 0 : letter == u's' ? TEXT_PARAM_LITERAL_FIRST - 1 : TEXT_PARAM_CODED_FIRST - 1);
            break;
        default:
            // The marker is a single word, so WORD_VALUE_BASE + index must fit in 16 bits.
            if (index > 0xFFFFu - WORD_VALUE_BASE)
                return Fail("a raw kind past 0xFEFF");
            kind = static_cast<uint32_t>(index);
            break;
        }
        if (*m_at++ != u'=')
            return Fail("'=' expected");
        m_words->Add(static_cast<char16_t>(WORD_VALUE_BASE + kind));
        if (letter == u's') {
            if (!Quoted())
                return false;
            m_words->Add(TERM_INTERMEDIATE);
            return true;
        }
        if (letter == u'c') {
            if (*m_at == u'(') {
                ++m_at;
                // Sequence adds the TERM_INTERMEDIATE itself when it meets the ')'; the
                // single-item form below has to add its own.
                return Sequence(u')');
            }
            if (*m_at != u'{')
                return Fail("'{' or '(' expected");
            if (!Item(true))
                return false;
            m_words->Add(TERM_INTERMEDIATE);
            return true;
        }
        uint64_t value;
        if (!Number(&value))
            return false;
        Value(value);
        return true;
    }

    // Expects m_at on the '{'. Pass first as false only when the item directly follows another
    // item, which needs CONCAT_CODED between them.
    bool Item(bool first) {
        ++m_at;  // '{'
        if (!first)
            m_words->Add(CONCAT_CODED);
        SkipSpaces();
        uint64_t id;
        if (!Number(&id))
            return false;
        Value(id);
        if (*m_at == u'#') {
            ++m_at;
            uint64_t key;
            if (!Number(&key))
                return false;
            // A key is told from a parameter by its first word's WORD_BIT_MORE.
            if (key < WORD_VALUE_RANGE)
                return Fail("a key below 0x7F00 cannot be written");
            Value(key);
        }
        for (;;) {
            SkipSpaces();
            if (*m_at == u'}') {
                ++m_at;
                return true;
            }
            if (!*m_at)
                return Fail("an unclosed '{'");
            if (!Param())
                return false;
        }
    }

    // Elements up to the closer (0: the end of the notation); a nested
    // sequence ends with TERM_INTERMEDIATE.
    bool Sequence(char16_t closer) {
        // True while no joining word is needed: at the start and after a literal run.
        bool first = true;
        for (;;) {
            SkipSpaces();
            // At the top level the closer is 0 and matches the end of the notation. In a nested
            // sequence the end does not match and falls through to the unclosed '(' failure.
            if (*m_at == closer) {
                if (closer) {
                    ++m_at;
                    m_words->Add(TERM_INTERMEDIATE);
                }
                return true;
            }
            if (*m_at == u'"') {
                m_words->Add(CONCAT_LITERAL);
                if (!Quoted())
                    return false;
                m_words->Add(TERM_INTERMEDIATE);
                // The literal's terminator already separates it from what follows, so in {1}"a"{2}
                // the second item gets no CONCAT_CODED.
                first = true;
            } else if (*m_at == u'{') {
                if (!Item(first))
                    return false;
                first = false;
            } else {
                return Fail(*m_at ? "'{' or '\"' expected" : "an unclosed '('");
            }
        }
    }

    const char16_t* m_start;
    const char16_t* m_at;
    TArray<char16_t>* m_words;
    char* m_error;
    unsigned m_errorChars;
    bool m_failed = false;
};

// Prints words between m_at and m_end, checking the limit before reading so that input without a
// TERM_FINAL also ends. The Item and Sequence methods call each other for coded parameters.
class CNotationFormatter {
public:
    CNotationFormatter(const char16_t* words, unsigned maxWords, TArray<char16_t>* out)
        : m_at(words), m_end(words + maxWords), m_out(out) {}

    void Format() {
        m_out->Clear();
        Sequence(false);
        // Ends the output with a zero, so it can be used as a C string and is never empty.
        m_out->Add(0);
    }

private:
    void Write(const char16_t* text) {
        for (; *text; ++text)
            m_out->Add(*text);
    }
    // The parser has no form for this output, so a text containing it outside quotes cannot be
    // parsed back.
    void Raw(char16_t word) {
        char16_t text[16];
        StrPrintf(text, 16, u"<0x%04x>", static_cast<unsigned>(word));
        Write(text);
    }
    void Number(uint64_t value) {
        char16_t text[24];
        StrFromUnsigned(static_cast<unsigned long long>(value), text, 24);
        Write(text);
    }

    // Undoes the parser's Value: 3 then 2464 gives 3 * 32512 + 2464 = 100000. False means that the
    // words ended, or a non-value word came, before a word without WORD_BIT_MORE; value then holds
    // the digits read so far.
    bool ReadValue(uint64_t* value) {
        *value = 0;
        while (m_at < m_end && TextIsValueWord(*m_at)) {
            const char16_t word = *m_at++;
            *value = *value * WORD_VALUE_RANGE + ((word & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
            if (!(word & WORD_BIT_MORE))
                return true;
        }
        return false;
    }

    void Quoted() {
        m_out->Add(u'"');
        // Stops at either terminator but consumes only TERM_INTERMEDIATE below. TERM_FINAL stays
        // in place so that the enclosing levels see it and stop too.
        while (m_at < m_end && *m_at != TERM_INTERMEDIATE && *m_at != TERM_FINAL) {
            const char16_t ch = *m_at++;
            if (ch == u'"' || ch == u'\\') {
                m_out->Add(u'\\');
                m_out->Add(ch);
            } else if (ch < 0x20) {
                char16_t text[8];
                StrPrintf(text, 8, u"\\u%04x", static_cast<unsigned>(ch));
                Write(text);
            } else {
                m_out->Add(ch);
            }
        }
        if (m_at < m_end && *m_at == TERM_INTERMEDIATE)
            ++m_at;
        m_out->Add(u'"');
    }

    void Item() {
        if (*m_at == CONCAT_CODED)
            ++m_at;
        uint64_t id;
        m_out->Add(u'{');
        if (!ReadValue(&id)) {
            m_out->Add(u'}');
            return;
        }
        Number(id);
        // A key is at least 0x7F00 and so takes two or more words, the first with WORD_BIT_MORE
        // set. A marker for kinds 1 to 18 is one word without that bit.
        if (m_at < m_end && (*m_at & WORD_BIT_MORE) && TextIsValueWord(*m_at)) {
            uint64_t key;
            ReadValue(&key);
            m_out->Add(u'#');
            Number(key);
        }
        // A word not above CONCAT_LITERAL ends the item and is left for the calling Sequence.
        while (m_at < m_end && *m_at > CONCAT_LITERAL) {
            const char16_t marker = *m_at++;
            if (!TextIsValueWord(marker)) {
                m_out->Add(u' ');
                Raw(marker);
                continue;
            }
            const uint32_t kind = static_cast<uint32_t>(marker & ~WORD_BIT_MORE) - WORD_VALUE_BASE;
            m_out->Add(u' ');
            if (kind >= 1 && kind <= TEXT_PARAM_KIND_LAST && !(marker & WORD_BIT_MORE)) {
                m_out->Add(kind < TEXT_PARAM_LITERAL_FIRST ? u'n' : kind < TEXT_PARAM_CODED_FIRST ? u's' : u'c');
                // Maps a kind back to its position in the group: kind 8 gives 7 % 6 + 1 = 2,
                // printed as s2.
                Number((kind - 1) % PARAM_POSITIONS_PER_KIND + 1);
            } else {
                m_out->Add(u'k');
                Number(kind);
            }
            m_out->Add(u'=');
            if (kind >= TEXT_PARAM_CODED_FIRST && kind <= TEXT_PARAM_KIND_LAST) {
                m_out->Add(u'(');
                Sequence(true);
                m_out->Add(u')');
            } else if (kind >= TEXT_PARAM_LITERAL_FIRST && kind < TEXT_PARAM_CODED_FIRST) {
                Quoted();
            } else {
                uint64_t value;
                ReadValue(&value);
                Number(value);
            }
        }
        m_out->Add(u'}');
    }

    // A nested call returns after consuming its TERM_INTERMEDIATE. At the top level there is
    // nothing to close, so the same word is printed raw and the walk goes on.
    void Sequence(bool nested) {
        while (m_at < m_end) {
            const char16_t word = *m_at;
            if (word == TERM_FINAL)
                return;
            if (word == TERM_INTERMEDIATE) {
                ++m_at;
                if (nested)
                    return;
                Raw(word);
            } else if (word == CONCAT_LITERAL) {
                ++m_at;
                Quoted();
            } else if (word == CONCAT_CODED || TextIsValueWord(word)) {
                Item();
            } else {
                ++m_at;
                Raw(word);
            }
        }
    }

    const char16_t* m_at;
    const char16_t* m_end;
    TArray<char16_t>* m_out;
};

}  // namespace

bool TextNotationParse(const char16_t* notation, TArray<char16_t>* words, char* error, unsigned errorChars) {
    CNotationParser parser(notation, words, error, errorChars);
    return parser.Parse();
}

void TextNotationFormat(const char16_t* words, unsigned maxWords, TArray<char16_t>* out) {
    CNotationFormatter formatter(words, maxWords, out);
    formatter.Format();
}
