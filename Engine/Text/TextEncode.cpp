// Writing coded strings: the encoder and the encoding and appending
// functions over scratch buffers and callers' arrays.

#include <string>

#include "Core/Basics/Assert.h"
#include "Engine/Text/TextParser.h"

namespace {

// Writes coded strings word by word: a text id, or the id and key of another coded string, then
// parameters, then TERM_FINAL. The encoding functions differ in their destination, which is a
// scratch buffer, a scratch copy of an existing string, or the caller's array, either cleared or
// extended. They all go through TTextEncoder, whose constructor joins to earlier content and whose
// Finish terminates and checks the result. The TextCoded returned points into the destination, so
// it holds only until that array is changed or reused. The last functions check or filter strings
// instead of writing them.
template <class Array>
const char16_t* Term(Array* buffer) {
    return buffer->Data() + buffer->Count();
}

template <class Array>
bool IsValidBuffer(Array* buffer) {
    return CParser::Validate(buffer->Data(), Term(buffer), true) == Term(buffer);
}

// One encoder per call, bound to its destination: begin, a head, the
// parameters, finish.
template <class Array>
class TTextEncoder {
public:
    // A destination that already holds a coded string gets the next item
    // joined to it.
    explicit TTextEncoder(Array* buffer) : m_buffer(buffer) {
        // The joining word replaces the old terminator, so the array has no TERM_FINAL until
        // Finish adds one and must not be read as a coded string in between.
        if (m_buffer->Count()) {
            ASSERTMSG(m_buffer->Top() == TERM_FINAL, "*buffer->Top() == TERM_FINAL");
            m_buffer->Top() = CONCAT_CODED;
        }
    }

    // Writes the value as digits in base WORD_VALUE_RANGE, highest first, with WORD_BIT_MORE on
    // every digit but the last. If the range were 100, 20345 would go out as the digits 2, 3 and
    // 45, the first two marked. A value below the range, zero included, takes one word.
    void Value(uint32_t value) {
        if (value < WORD_VALUE_RANGE) {
            m_buffer->Add(static_cast<char16_t>(WORD_VALUE_BASE + value));
            return;
        }
        // The loop ends with the largest power of the range that does not exceed the value, so the
        // first digit is never zero.
        uint64_t power = WORD_VALUE_RANGE;
        while (value / power >= WORD_VALUE_RANGE)
            power *= WORD_VALUE_RANGE;
        for (; power >= WORD_VALUE_RANGE; power /= WORD_VALUE_RANGE)
            m_buffer->Add(static_cast<char16_t>((WORD_BIT_MORE | WORD_VALUE_BASE) + (value / power) % WORD_VALUE_RANGE));
        m_buffer->Add(static_cast<char16_t>(WORD_VALUE_BASE + value % WORD_VALUE_RANGE));
    }

    // The id and key that begin a coded string.
    void Head(const char16_t* coded) {
        ASSERTMSG(coded, "codedString");
        const char16_t* at = CopyValue(coded);
        // A second value counts as the key only if its first word has WORD_BIT_MORE; a word
        // without it is taken for a parameter kind. The parameters of the source string are not
        // copied, which lets the caller supply others.
        if (*at & WORD_BIT_MORE)
            CopyValue(at);
    }

    // Parameters until the count, or (stopAtZero) until one of kind 0.
    void Params(const TextParam* params, unsigned count, bool stopAtZero) {
        for (unsigned i = 0; i < count; ++i) {
            const TextParam& param = params[i];
            // With stopAtZero a list may end early at an entry of kind 0. Without it such an entry
            // is written like the rest, as a kind and a number.
            if (stopAtZero && !param.kind)
                return;
            m_buffer->Add(static_cast<char16_t>(WORD_VALUE_BASE + param.kind));
            // The range of the kind decides which field is read: text as a literal, text as a
            // coded string, or number for the kinds outside both ranges.
            if (param.kind >= TEXT_PARAM_LITERAL_FIRST && param.kind < TEXT_PARAM_CODED_FIRST)
                Literal(param.text);
            else if (param.kind >= TEXT_PARAM_CODED_FIRST && param.kind <= TEXT_PARAM_KIND_LAST)
                Nested(param.text);
            else
                Value(param.number);
        }
    }

    // Every word of a coded string before its TERM_FINAL.
    void Words(const char16_t* coded) {
        // Unlike Head, this takes the parameters and joined items along. The terminator is left to
        // the caller, which ends the string with its own.
        for (; *coded != TERM_FINAL; ++coded)
            m_buffer->Add(*coded);
    }

    TextCoded Finish() {
        ASSERTMSG(m_buffer->Count(), "m_buffer->Count()");
        ASSERTMSG(m_buffer->Top() != TERM_FINAL, "*m_buffer->Top() != TERM_FINAL");
        // A joining word at the end means that nothing was written after the constructor opened
        // the join.
        ASSERTMSG(m_buffer->Top() != CONCAT_CODED, "*m_buffer->Top() != CONCAT_CODED");
        ASSERTMSG(m_buffer->Top() != CONCAT_LITERAL, "*m_buffer->Top() != CONCAT_LITERAL");
        m_buffer->Add(TERM_FINAL);
        ASSERTMSG(IsValidBuffer(m_buffer), "CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term()");
        return TextCoded(m_buffer->Data());
    }

private:
    // Copies one value; the word after it.
    const char16_t* CopyValue(const char16_t* at) {
        // The words of a value have WORD_BIT_MORE up to the last one, which lacks it and ends the
        // loop; this is the layout Value writes.
        for (;;) {
            const char16_t value = *at++;
            ASSERTMSG(TextIsValueWord(value), "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
            m_buffer->Add(value);
            if (!(value & WORD_BIT_MORE))
                return at;
        }
    }

    // Brackets and backslashes get a backslash: decoded text is scanned for
    // bracketed fix-ups, where a backslash makes the next character plain.
    void Literal(const char16_t* text) {
        ASSERTMSG(text, "string");
        if (text) {
            // The text a[1] is written as a\[1\], and the fix-up pass drops the backslashes again
            // when it copies the text.
            for (; *text; ++text) {
                if (*text == u'[' || *text == u']' || *text == u'\\')
                    m_buffer->Add(u'\\');
                m_buffer->Add(*text);
            }
        }
        m_buffer->Add(TERM_INTERMEDIATE);
    }

    // The inner string's TERM_FINAL becomes TERM_INTERMEDIATE, because a final one would end the
    // outer string at this parameter.
    void Nested(const char16_t* coded) {
        ASSERTMSG(coded, "string");
        if (coded)
            Words(coded);
        m_buffer->Add(TERM_INTERMEDIATE);
    }

    Array* m_buffer;
};

void CheckCodedArgument(TextCoded coded) {
    ASSERTMSG(coded.words, "codedString");
    ASSERTMSG(coded.words[0], "codedString[0]");
    const char16_t* term = coded.words + StrLen(coded.words) + 1;
    ASSERTMSG(CParser::Validate(coded.words, term, true) == term,
              "CParser::Validate(codedString, codedString + StrLen(codedString) + 1, true )");
}

// A fresh scratch buffer holding a copy of existing (an empty string for none).
TextWordArray* ScratchCopyOf(TextCoded existing) {
    const char16_t* words = existing.words ? existing.words : u"";
    const char16_t* term = words + StrLen(words) + 1;
    ASSERTMSG(!words[0] || (CParser::Validate(words, term, true) == term),
              "!existing[0] || (CParser::Validate(existing, existingTerm, true ) == existingTerm)");
    // Working on a copy leaves the caller's existing string as it was.
    TextWordArray* buffer = TextGetScratchBuffer();
    buffer->Assign(words, static_cast<unsigned>(term - words));
    return buffer;
}

template <class Array>
void CheckCallerBuffer(Array* buffer) {
    // An empty array passes, since the encoder then starts a new string instead of joining to one.
    ASSERTMSG(!buffer->Count() || IsValidBuffer(buffer),
              "!buffer->Count() || (CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term())");
}

template <class Array>
TextCoded EncodeId(Array* buffer, uint32_t textId, const TextParam* params, unsigned count, bool stopAtZero) {
    // The constructor does the joining, so the encoder must exist before the first value is
    // written.
    TTextEncoder<Array> encoder(buffer);
    encoder.Value(textId);
    encoder.Params(params, count, stopAtZero);
    return encoder.Finish();
}

// Gives the id and key of coded a new set of parameters; those it already has are not carried
// over.
template <class Array>
TextCoded EncodeHead(Array* buffer, TextCoded coded, const TextParam* params, unsigned count, bool stopAtZero) {
    TTextEncoder<Array> encoder(buffer);
    encoder.Head(coded.words);
    encoder.Params(params, count, stopAtZero);
    return encoder.Finish();
}

unsigned CountOf(std::initializer_list<TextParam> params) { return static_cast<unsigned>(params.size()); }

}  // namespace

TextCoded TextEncodeStrWithParams(uint32_t textId, std::initializer_list<TextParam> params) {
    return EncodeId(TextGetScratchBuffer(), textId, params.begin(), CountOf(params), true);
}

TextCoded TextEncodeStr(uint32_t textId) { return TextEncodeStrWithParams(textId, {}); }

TextCoded TextEncodeCodedWithParams(TextCoded coded, std::initializer_list<TextParam> params) {
    ASSERTMSG(coded.words, "codedString");
    return EncodeHead(TextGetScratchBuffer(), coded, params.begin(), CountOf(params), true);
}

// Takes exactly count parameters, so an entry of kind 0 does not end the array as it ends a list.
TextCoded TextEncodeCodedWithParamArray(TextCoded coded, const TextParam* params, unsigned count) {
    ASSERTMSG(coded.words, "codedString");
    return EncodeHead(TextGetScratchBuffer(), coded, params, count, false);
}

TextCoded TextAppendStrWithParams(TextCoded existing, uint32_t textId, std::initializer_list<TextParam> params) {
    return EncodeId(ScratchCopyOf(existing), textId, params.begin(), CountOf(params), true);
}

TextCoded TextAppendStr(TextCoded existing, uint32_t textId) { return TextAppendStrWithParams(existing, textId, {}); }

// Joins coded whole, with its own parameters. TextAppendCodedWithParams keeps just its id and key
// and adds the parameters given.
TextCoded TextAppendCoded(TextCoded existing, TextCoded coded) {
    CheckCodedArgument(coded);
    TextWordArray* buffer = ScratchCopyOf(existing);
    TTextEncoder<TextWordArray> encoder(buffer);
    encoder.Words(coded.words);
    return encoder.Finish();
}

TextCoded TextAppendCodedWithParams(TextCoded existing, TextCoded coded, std::initializer_list<TextParam> params) {
    CheckCodedArgument(coded);
    return EncodeHead(ScratchCopyOf(existing), coded, params.begin(), CountOf(params), true);
}

TextCoded TextSetBufferStrWithParams(TArray<char16_t>* buffer, uint32_t textId,
                                     std::initializer_list<TextParam> params) {
    // The array is cleared before the parameters are read, so their texts must not point into it.
    buffer->Clear();
    return EncodeId(buffer, textId, params.begin(), CountOf(params), true);
}

TextCoded TextSetBufferStr(TArray<char16_t>* buffer, uint32_t textId) {
    return TextSetBufferStrWithParams(buffer, textId, {});
}

TextCoded TextSetBufferStrWithParamArray(TArray<char16_t>* buffer, uint32_t textId, const TextParam* params,
                                         unsigned count) {
    buffer->Clear();
    return EncodeId(buffer, textId, params, count, false);
}

TextCoded TextSetBufferCodedWithParamArray(TArray<char16_t>* buffer, TextCoded coded, const TextParam* params,
                                           unsigned count) {
    ASSERTMSG(coded.words, "codedString");
    // Neither coded nor the parameter texts may point into the array, as it is emptied before they
    // are read.
    buffer->Clear();
    return EncodeHead(buffer, coded, params, count, false);
}

TextCoded TextEncodeStrWithParamsToBuffer(TArray<char16_t>* buffer, uint32_t textId,
                                          std::initializer_list<TextParam> params) {
    // The array is not cleared here: a coded string already in it is kept and the new item joined
    // to it. The TextSetBuffer functions replace the content instead.
    CheckCallerBuffer(buffer);
    return EncodeId(buffer, textId, params.begin(), CountOf(params), true);
}

TextCoded TextEncodeStrToBuffer(TArray<char16_t>* buffer, uint32_t textId) {
    return TextEncodeStrWithParamsToBuffer(buffer, textId, {});
}

TextCoded TextAppendCodedToBuffer(TArray<char16_t>* buffer, TextCoded coded) {
    CheckCodedArgument(coded);
    CheckCallerBuffer(buffer);
    // coded must not lie in the same array, because the encoder overwrites the terminator that
    // Words looks for.
    TTextEncoder<TArray<char16_t>> encoder(buffer);
    encoder.Words(coded.words);
    return encoder.Finish();
}

// Reports a bad string by its result, where the encoding functions assert. The whole string has to
// parse: the parser must stop exactly one word past the terminator.
bool TextValidateCoded(const char16_t* codedString) {
    ASSERTMSG(codedString, "codedString");
    if (!codedString || !TextIsValueWord(codedString[0]))
        return false;
    const char16_t* term = codedString + StrLen(codedString) + 1;
    return CParser::Validate(codedString, term, false) == term;
}

// An empty string is valid, as it has no character to fail the test; null is not.
bool TextValidateLiteral(const char16_t* literalString) {
    ASSERTMSG(literalString, "literalString");
    if (!literalString)
        return false;
    for (; *literalString; ++literalString) {
        if (*literalString < STRING_CHAR_FIRST)
            return false;
    }
    return true;
}

void TextDropControlChars(TString<char16_t>* text) {
    // Text that has nothing to drop, or no string at all, is left alone without building a copy.
    if (!text->Str() || TextValidateLiteral(text->Str()))
        return;
    // The kept characters are gathered in a separate string because the loop is still reading the
    // text's own storage.
    std::u16string kept;
    for (const char16_t* c = text->Str(); *c; ++c) {
        if (*c >= STRING_CHAR_FIRST)
            kept += *c;
    }
    text->Assign(kept.c_str());
}
