/*
 * Turns a page message from JSON text into a tree of web values, and writes such trees back as
 * JSON or as a script call. Decoding is one recursive descent over the bytes: each step goes on
 * where the last one left the shared read position, the first malformed byte fails the whole text,
 * and the caller gets a tree only after all of it has parsed. Writing walks the tree and appends
 * UTF-8. For the page, that JSON is quoted once more as a script string literal, so its contents
 * arrive as text and not as code.
 */
#include "Engine/TolmWeb/TwWebJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

namespace {

// Serves one message. The text needs no closing zero, since reads are bounded by m_end or by a
// string's closing quote found beforehand. A failed step leaves m_at wherever it stopped, so
// nothing may be read after a false.
class CDecoder {
public:
    CDecoder(const char* text, size_t length) : m_at(text), m_end(text + length) {}

    // One value with nothing but white space around it: "1 2" fails because m_at stops at the 2.
    bool Document(TRef<TwWebValue>* out) {
        if (!Value(out, 0))
            return false;
        Space();
        return m_at == m_end;
    }

private:
    // Inline: it runs before and after every value, mostly finding none.
    [[gnu::always_inline]] void Space() {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }
    bool Take(char c) {
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // What follows the word is not looked at: in "truex" the word passes and the x left over fails
    // in the caller, which wants a comma, a closing bracket or the end.
    bool Word(const char* word) {
        size_t length = std::strlen(word);
        if (static_cast<size_t>(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
            return false;
        m_at += length;
        return true;
    }

    // Chooses by the first byte, which stays unread for the chosen method to take. depth is the
    // number of arrays and objects already open, so an outermost bracket is handled at depth 1.
    bool Value(TRef<TwWebValue>* out, unsigned depth) {
        Space();
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return Object(out, depth + 1);
        case '[':
            return Array(out, depth + 1);
        case '"': {
            // One scratch text for every string: the value keeps its own copy.
            if (!String(&m_scratch))
                return false;
            *out = TwWebNewString(m_scratch.Str(), m_scratch.Length());
            return bool(*out);
        }
        // The value is made before its word is checked. A false may therefore leave something in
        // *out, which stays inside the decoder because TwWebDecodeMessage decodes into a local.
        case 't':
            *out = TwWebNewBool(true);
            return Word("true");
        case 'f':
            *out = TwWebNewBool(false);
            return Word("false");
        case 'n':
            *out = TwWebNewNull();
            return Word("null");
        default:
            return Number(out);
        }
    }

    // Tries a quick path for short plain numbers on a local pointer, and moves m_at only if that
    // succeeds. Otherwise the full path starts again at the first byte, checks the JSON grammar
    // and leaves the conversion to strtod.
    bool Number(TRef<TwWebValue>* out) {
        const char* start = m_at;
        // Up to 15 digits, with or without a fraction and without an
        // exponent, are exact as a whole number; one division by an exact
        // power of ten then rounds as strtod does.
        {
            // places is at most 14, as one of the 15 digits must stand before the point, so the
            // index stays in the table.
            static constexpr double POWERS[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const char* at = m_at;
            const bool negative = at < m_end && *at == '-';
            at += negative;
            int64_t whole = 0;
            const char* digits = at;
            // Stops after 16 digits, one more than the quick path accepts: enough to see that the
            // number is too long, and far below what an int64_t can hold.
            while (at < m_end && *at >= '0' && *at <= '9' && at - digits < 16)
                whole = whole * 10 + (*at++ - '0');
            const size_t integral = static_cast<size_t>(at - digits);
            size_t count = integral, places = 0;
            // The point is passed only when a digit follows. In "1." the pointer stays on it, so
            // more becomes true and the full path refuses the number.
            if (integral && integral <= 15 && at + 1 < m_end && *at == '.' && at[1] >= '0' && at[1] <= '9') {
                const char* fraction = ++at;
                while (at < m_end && *at >= '0' && *at <= '9' && count < 16) {
                    whole = whole * 10 + (*at++ - '0');
                    ++count;
                }
                places = static_cast<size_t>(at - fraction);
            }
            const bool more = at < m_end && (*at == '.' || *at == 'e' || *at == 'E' || (*at >= '0' && *at <= '9'));
            // A leading zero, as in "01", is left to the full path, which takes the 0 alone; the 1
            // left behind then fails in the caller.
            if (integral && count <= 15 && !more && !(integral > 1 && *digits == '0')) {
                m_at = at;
                // For "-12.50" whole is 1250 and places is 2, so 1250 / 100 gives 12.5 and the
                // result is -12.5. The sign is put on the double, not on whole, so "-0" stays a
                // negative zero.
                const double magnitude =
                    places ? static_cast<double>(whole) / POWERS[places] : static_cast<double>(whole);
                *out = TwWebNewNumber(negative ? -magnitude : magnitude);
                return bool(*out);
            }
        }
        Take('-');
        if (Take('0')) {
        } else if (m_at < m_end && *m_at >= '1' && *m_at <= '9') {
            while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
        } else {
            return false;
        }
        if (Take('.')) {
            if (!Digits())
                return false;
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (!Take('+'))
                Take('-');
            if (!Digits())
                return false;
        }
        // strtod needs a closing zero that the message may not have, hence the copy. A number of
        // 64 bytes or more is refused.
        char buffer[64];
        size_t length = static_cast<size_t>(m_at - start);
        if (length >= sizeof buffer)
            return false;
        std::memcpy(buffer, start, length);
        buffer[length] = 0;
        // A number past the double's range has no value to hand on.
        const double number = std::strtod(buffer, nullptr);
        if (!std::isfinite(number))
            return false;
        *out = TwWebNewNumber(number);
        return bool(*out);
    }
    // Wants at least one digit, which is what makes "1." and "1e+" fail.
    bool Digits() {
        const char* start = m_at;
        while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        return m_at != start;
    }

    // High digit first, in either case: "20Ac" goes through 0x2, 0x20 and 0x20a to 0x20ac.
    bool Hex4(uint32_t* out) {
        if (m_end - m_at < 4)
            return false;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = *m_at++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        *out = value;
        return true;
    }

    // One UTF-8 sequence (shortest form, no surrogates) before `close` into
    // UTF-16 units at *to.
    bool Utf8(const char* close, char16_t** to) {
        const auto lead = static_cast<uint8_t>(*m_at++);
        unsigned extra;
        uint32_t code;
        if ((lead & 0xe0) == 0xc0) {
            extra = 1;
            code = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            extra = 2;
            code = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            // A continuation byte without a lead, or a byte from 0xf8 up, starts no sequence.
            return false;
        }
        // Measured to the closing quote, so a sequence cut short cannot swallow the quote.
        if (static_cast<size_t>(close - m_at) < extra)
            return false;
        for (unsigned i = 0; i < extra; ++i) {
            const auto next = static_cast<uint8_t>(*m_at++);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // The least code that needs each number of extra bytes. The bytes c0 af decode to 0x2f
        // with one extra byte, below 0x80, and are refused as a longer form than needed.
        static const uint32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
        if (code < LEAST[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        if (code >= 0x10000) {
            // Splits the code into a surrogate pair: 0x1f600 becomes 0xf600, whose upper ten bits
            // 0x3d give 0xd83d and whose lower ten bits 0x200 give 0xde00.
            code -= 0x10000;
            *(*to)++ = static_cast<char16_t>(0xd800 + (code >> 10));
            *(*to)++ = static_cast<char16_t>(0xdc00 + (code & 0x3ff));
        } else {
            *(*to)++ = static_cast<char16_t>(code);
        }
        return true;
    }

    // A quoted string into *out (emptied first). Its closing quote is found
    // first: every unit the string gives takes at least one byte of it, so
    // the bytes up to the quote are room enough, made once.
    bool String(TString<char16_t>* out) {
        out->Clear();
        if (!Take('"'))
            return false;
        const char* close = m_at;
        while (close < m_end && *close != '"') {
            // Sixteen bytes at a time up to the next quote or backslash.
            if (m_end - close >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(close));
                const int marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
                if (!marks) {
                    close += 16;
                    continue;
                }
                // The lowest set bit stands for the earliest byte, so this lands on the first
                // quote or backslash of the sixteen.
                close += __builtin_ctz(static_cast<unsigned>(marks));
                if (*close == '"')
                    break;
            }
            // The byte after a backslash is stepped over unseen: an escaped quote does not end the
            // string, and an escaped backslash does not hide the quote behind it. A backslash as
            // the text's last byte fails.
            if (*close == '\\' && ++close == m_end)
                return false;
            ++close;
        }
        if (close == m_end)
            return false;
        out->GrowFor(static_cast<unsigned>(close - m_at) + 1);
        char16_t* const first = out->Data();
        char16_t* to = first;
        char16_t* firstZero = nullptr;  // where the first escaped zero went
        while (m_at < close) {
            // A run of plain ASCII, read through a local pointer: the
            // stores of the units would otherwise reload the member.
            const char* at = m_at;
            // Sixteen at a time while they are there: controls, backslashes
            // and bytes of 0x80 and above (negative as signed) end the run.
            // Every unit written is within the room: the bytes up to close
            // are at least as many.
            while (close - at >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                const int marks = _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
                const __m128i zero = _mm_setzero_si128();
                // Interleaving with zero bytes widens each byte to a UTF-16 unit. All sixteen are
                // stored whatever the marks say, but to moves only past the plain ones, so the
                // rest are overwritten or fall outside the final length.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
                // __builtin_ctz has no defined result for zero, so a block without marks is a case
                // of its own.
                const unsigned plain = marks ? static_cast<unsigned>(__builtin_ctz(static_cast<unsigned>(marks))) : 16u;
                to += plain;
                at += plain;
                if (plain < 16)
                    break;
            }
            // One unsigned compare covers 0x20 to 0x7f: a byte below 0x20 wraps to a huge value,
            // and 0x80 gives 0x60, which is just outside.
            while (at < close && static_cast<uint8_t>(*at) - 0x20u < 0x60u && *at != '\\')
                *to++ = static_cast<uint8_t>(*at++);
            m_at = at;
            if (at == close)
                break;
            const auto c = static_cast<uint8_t>(*m_at);
            if (c < 0x20)
                return false;
            if (c != '\\') {
                if (!Utf8(close, &to))
                    return false;
                continue;
            }
            ++m_at;
            // There is a byte to take here, because the search for the closing quote stepped over
            // each backslash together with the byte after it.
            const char escape = *m_at++;
            static const char FROM[] = "\"\\/bfnrt";
            static const char16_t TO[] = u"\"\\/\b\f\n\r\t";
            // FROM and TO match by position: 'n' is at index 5 in both and gives a line feed. A
            // zero byte is turned away first, since strchr would find the closing zero of FROM.
            if (const char* found = escape ? std::strchr(FROM, escape) : nullptr) {
                *to++ = TO[found - FROM];
            } else if (escape == 'u') {
                // Lone surrogates pass as they are: page strings may hold them.
                uint32_t unit;
                if (close - m_at < 4 || !Hex4(&unit))
                    return false;
                if (!unit && !firstZero)
                    firstZero = to;
                *to++ = static_cast<char16_t>(unit);
            } else {
                return false;
            }
        }
        // A text ends at its first zero, as the values and keys keep it.
        out->SetLength(static_cast<unsigned>((firstZero ? firstZero : to) - first));
        ++m_at;
        return true;
    }

    bool Array(TRef<TwWebValue>* out, unsigned depth) {
        // Bounds the recursion, and in Object also the index into m_keys.
        if (depth > TW_WEB_MESSAGE_MAX_DEPTH)
            return false;
        ++m_at;
        TRef<TwWebArray> array = TwWebNewArray();
        if (!array)
            return false;
        Space();
        if (!Take(']')) {
            // The elements wait on the decoder's stack (nested arrays above
            // them), so the array is given its room once.
            const unsigned base = m_elements.Count();
            // For [1,[2,3]] the outer base is 0 and the inner one 1. The inner array takes 2 and 3
            // off the stack, which goes back to one element, and is then added itself as the outer
            // array's second.
            do {
                TRef<TwWebValue> element;
                // A comma must be followed by a value: in "[1,]" Value meets the bracket, tries it
                // as a number and fails.
                if (!Value(&element, depth)) {
                    DropElements(base);
                    return false;
                }
                m_elements.Add(element.Detach());
                Space();
            } while (Take(','));
            if (!Take(']')) {
                DropElements(base);
                return false;
            }
            array->Reserve(m_elements.Count() - base);
            // The stack's reference to each element passes to the array, so the places are given
            // up below by count alone, without a Release.
            for (unsigned i = base; i < m_elements.Count(); ++i)
                array->Insert(TRef<TwWebValue>::Adopt(m_elements[i]), TW_WEB_END);
            m_elements.SetCount(base);
        }
        *out = TwWebNewArrayValue(array.Get());
        return bool(*out);
    }

    bool Object(TRef<TwWebValue>* out, unsigned depth) {
        if (depth > TW_WEB_MESSAGE_MAX_DEPTH)
            return false;
        ++m_at;
        TRef<TwWebObject> object = TwWebNewObject();
        if (!object)
            return false;
        Space();
        if (!Take('}')) {
            do {
                Space();
                // Each depth has a key text of its own: a nested object's
                // keys leave this one alone.
                TString<char16_t>& key = m_keys[depth];
                // The opening quote is required, so an unquoted key fails, and so does the brace
                // after a trailing comma.
                if (!String(&key))
                    return false;
                Space();
                if (!Take(':'))
                    return false;
                TRef<TwWebValue> element;
                if (!Value(&element, depth))
                    return false;
                object->Set(key.Str(), key.Length(), std::move(element));
                Space();
            } while (Take(','));
            if (!Take('}'))
                return false;
        }
        *out = TwWebNewObjectValue(object.Get());
        return bool(*out);
    }

    // For a failed array: lets go of its own elements, from base up. Those of the arrays around it
    // lie lower and are dropped by their own calls as the failure passes outward.
    void DropElements(unsigned base) {
        for (unsigned i = m_elements.Count(); i-- > base;)
            if (m_elements[i])
                m_elements[i]->Release();
        m_elements.SetCount(base);
    }

    const char* m_at;
    const char* m_end;
    TString<char16_t> m_scratch;
    // Indexed by depth, which runs from 1 to TW_WEB_MESSAGE_MAX_DEPTH, hence the one place more.
    TString<char16_t> m_keys[TW_WEB_MESSAGE_MAX_DEPTH + 1];
    // Each open array's elements, with a reference each.
    TArray<TwWebValue*> m_elements{64};
};

// Writes up to the first zero unit; a null text becomes an empty string.
void WriteString(const char16_t* text, TString<char>* out) {
    out->AppendChar('"');
    for (const char16_t* at = text; at && *at; ++at) {
        char16_t c = *at;
        char escape[8];
        if (c == '"' || c == '\\') {
            out->AppendChar('\\');
            out->AppendChar(static_cast<char>(c));
        } else if (c < 0x20 || (c >= 0xd800 && c <= 0xdfff && !(c <= 0xdbff && at[1] >= 0xdc00 && at[1] <= 0xdfff))) {
            // Controls and lone surrogates as escapes: the text stays valid UTF-8.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out->Append(escape);
        } else if (c < 0x80) {
            out->AppendChar(static_cast<char>(c));
        } else {
            uint32_t code = c;
            // A high surrogate that comes this far has its low one next, as lone ones were escaped
            // above. The pair d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600, and the extra
            // step skips the second unit.
            if (c >= 0xd800 && c <= 0xdbff) {
                code = 0x10000 + ((static_cast<uint32_t>(c) - 0xd800) << 10) + (static_cast<uint32_t>(at[1]) - 0xdc00);
                ++at;
            }
            // Each branch writes all bytes but the last, which they share below: 0x20ac gives e2
            // and 82 here, then ac.
            if (code < 0x800) {
                out->AppendChar(static_cast<char>(0xc0 | (code >> 6)));
            } else if (code < 0x10000) {
                out->AppendChar(static_cast<char>(0xe0 | (code >> 12)));
                out->AppendChar(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
            } else {
                out->AppendChar(static_cast<char>(0xf0 | (code >> 18)));
                out->AppendChar(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
                out->AppendChar(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
            }
            out->AppendChar(static_cast<char>(0x80 | (code & 0x3f)));
        }
    }
    out->AppendChar('"');
}

}  // namespace

// *out is emptied first and filled only at the end, so after a false it holds no part of a tree.
bool TwWebDecodeMessage(const char* text, size_t length, TRef<TwWebValue>* out) {
    out->Reset();
    if (!text || length > TW_WEB_MESSAGE_MAX_BYTES)
        return false;
    CDecoder decoder(text, length);
    TRef<TwWebValue> value;
    if (!decoder.Document(&value))
        return false;
    *out = std::move(value);
    return true;
}

namespace {

// Seventeen significant digits: every double reads back as itself.
void WriteNumber(double number, TString<char>* out) {
    // JSON has no form for infinity or NaN, so both are written as null.
    if (!std::isfinite(number)) {
        out->Append("null");
        return;
    }
    // The longest result, such as -1.7976931348623157e+308, has 24 characters and fits with its
    // closing zero.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    out->Append(text);
}

}  // namespace

// Appends without clearing, which lets the nested calls for elements build one text in order.
void TwWebWriteJson(const TwWebValue* value, TString<char>* out) {
    if (!value) {
        out->Append("null");
        return;
    }
    switch (value->GetType()) {
    case TW_WEB_NULL:
        out->Append("null");
        break;
    case TW_WEB_BOOL:
        out->Append(value->GetBool() ? "true" : "false");
        break;
    case TW_WEB_NUMBER:
        WriteNumber(value->GetDouble(), out);
        break;
    case TW_WEB_STRING:
        WriteString(value->GetStringPtr(), out);
        break;
    case TW_WEB_ARRAY: {
        TRef<TwWebArray> array = value->GetArray();
        out->AppendChar('[');
        for (unsigned i = 0; i < array->Count(); ++i) {
            if (i)
                out->AppendChar(',');
            TwWebWriteJson(array->Data()[i], out);
        }
        out->AppendChar(']');
        break;
    }
    case TW_WEB_OBJECT: {
        TRef<TwWebObject> object = value->GetObject();
        out->AppendChar('{');
        bool first = true;
        for (auto item = object->begin(); item != object->end(); ++item) {
            if (!first)
                out->AppendChar(',');
            first = false;
            WriteString(item.Key(), out);
            out->AppendChar(':');
            // Numbers the object holds are written from where they are.
            double number;
            if (item.GetNumber(&number))
                WriteNumber(number, out);
            else
                TwWebWriteJson((*item).value.Get(), out);
        }
        out->AppendChar('}');
        break;
    }
    default:
        ASSERTMSG(false, "No valid case for switch variable 'value->GetType()'");
        // Something has to stand here: an empty place between two commas would spoil the whole
        // text.
        out->Append("null");
        break;
    }
}

// Quotes UTF-8 text for a script, not for JSON: the \x escapes below are valid only in a script
// string. The text must not be null and ends at its first zero byte.
void TwWebWriteLiteral(const char* text, TString<char>* out) {
    out->AppendChar('"');
    for (const char* at = text; *at; ++at) {
        const auto c = static_cast<uint8_t>(*at);
        char escape[8];
        // The JSON {"a":1} becomes "{\"a\":1}", and a backslash already in the JSON is doubled, so
        // evaluating the literal gives back the same JSON.
        if (c == '"' || c == '\\') {
            out->AppendChar('\\');
            out->AppendChar(static_cast<char>(c));
        } else if (c < 0x20 || c == '<') {
            // '<' too: the literal never closes a script element.
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out->Append(escape);
        } else if (c == 0xe2 && static_cast<uint8_t>(at[1]) == 0x80 &&
                   (static_cast<uint8_t>(at[2]) == 0xa8 || static_cast<uint8_t>(at[2]) == 0xa9)) {
            // The line and paragraph separators end a line in older engines.
            out->Append(static_cast<uint8_t>(at[2]) == 0xa8 ? "\\u2028" : "\\u2029");
            // Skips two of the separator's three bytes; the loop's own step takes the third.
            at += 2;
        } else {
            out->AppendChar(static_cast<char>(c));
        }
    }
    out->AppendChar('"');
}

// The message is encoded twice, as JSON and then as a literal, so the page's function receives
// JSON text: the string hi is sent as vl2Receive("\"hi\""); and a null message as
// vl2Receive("null");
void TwWebWriteReceive(const TwWebValue* message, TString<char>* script) {
    TString<char> json;
    TwWebWriteJson(message, &json);
    script->Append("vl2Receive(");
    TwWebWriteLiteral(json.Count() ? json.Str() : "", script);
    script->Append(");");
}
