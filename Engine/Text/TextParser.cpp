/*
 * Walks coded strings, which are sequences of literal runs and coded items; an item has an id, an
 * optional key and parameters that may hold sequences of their own. One walker moves a cursor
 * through the grammar, with a recursive method for each reading job, and a derived walker writes a
 * changed copy while it reads. An operation first records its range in the context's debug fields,
 * so that a failed check can log the words. Substitution replaces one id per pass and reports the
 * items that became ready, which a later pass can replace. TextParserStartup has to run before
 * substitution.
 */
#include "Engine/Text/TextParser.h"

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"

namespace {

// The five characters after a placeholder's opening '%': its name and the
// closing '%'. Positions 1-6 are the numbers, 7-12 the texts.
constexpr const char16_t* PLACEHOLDER_NAMES[TEXT_PARAM_POSITIONS] = {
    u"num1%", u"num2%", u"num3%", u"num4%", u"num5%", u"num6%",
    u"str1%", u"str2%", u"str3%", u"str4%", u"str5%", u"str6%",
};
// Counts the closing '%', so a longer name does not match by its prefix: "%num10%" gives "num10",
// not "num1%".
constexpr unsigned PLACEHOLDER_CHARS = 5;
// Entry i belongs to parameter position i + 1. Read without locking, so TextParserStartup must be
// finished before other threads substitute.
constinit uint32_t s_placeholderHashes[TEXT_PARAM_POSITIONS] = {};

constinit std::atomic<uint32_t> s_maxTextId{0};

bool IsParam(const char16_t* data) { return TextIsParamMarker(*data); }

// Sets the parser's debug data for the length of one operation; operations
// must not nest on a thread.
class CParserDebugScope {
public:
    // The range is recorded before the walk, so that a failed check can print it. The substitute
    // fields are not touched here; TextParserSubstitute fills them once the scope exists.
    CParserDebugScope(CTextContext* context, const char16_t* data, const char16_t* term) : m_context(context) {
        ASSERT(!context->parserDebugDataStart);
        ASSERT(!context->parserDebugDataTerm);
        ASSERT(data);
        ASSERT(term);
        context->parserDebugDataStart = data;
        context->parserDebugDataTerm = term;
    }
    // Also clears the substitute fields, so that a later operation of another kind does not log an
    // old text when it fails.
    ~CParserDebugScope() {
        ASSERT(m_context->parserDebugDataStart);
        ASSERT(m_context->parserDebugDataTerm);
        m_context->parserDebugDataStart = nullptr;
        m_context->parserDebugDataTerm = nullptr;
        m_context->parserDebugSubstituteId = 0;
        m_context->parserDebugSubstituteText = nullptr;
    }
    CParserDebugScope(const CParserDebugScope&) = delete;
    CParserDebugScope& operator=(const CParserDebugScope&) = delete;

private:
    CTextContext* m_context;
};

// The grammar walk shared by every operation. data is the cursor; a failed
// check logs the debug data and asserts in asserting mode, and in either
// mode marks the walk failed, after which every step returns at once.
class CWalker {
public:
    CWalker(CTextContext* context, const char16_t* start, const char16_t* end, bool assertMode)
        : data(start), term(end), m_context(context), m_assertMode(assertMode) {}

    bool Failed() const { return m_failed; }

    // Returns the condition, so that callers can leave on false. Only the first failure of a walk
    // is reported, since m_failed is not reset, and the debug data is logged before the assertion
    // is raised.
    bool Check(bool ok, const char* text, unsigned line) {
        if (ok) [[likely]]
            return true;
        if (m_assertMode && !m_failed) {
            TextParserLogDebugData(m_context);
            ErrorAssertFailed(text, __FILE__, line);
        }
        m_failed = true;
        return false;
    }
#define WALK_CHECK(cond) Check((cond), #cond, __LINE__)

    // A value of one or more words; *wide is set when it passes 64 bits.
    uint64_t ReadValue(bool* wide = nullptr) {
        // Words are digits, most significant first, each stored with WORD_VALUE_BASE added;
        // WORD_BIT_MORE says that another follows. Digits 2, 0 and 1 give (2 * WORD_VALUE_RANGE +
        // 0) * WORD_VALUE_RANGE + 1.
        uint64_t value = 0;
        bool overflow = false;
        for (;;) {
            // The second check keeps the subtraction below from wrapping. The 0 returned on
            // failure is also a legal value, so callers must look at m_failed.
            if (!WALK_CHECK(data < term) || !WALK_CHECK((*data & ~WORD_BIT_MORE) >= WORD_VALUE_BASE))
                return 0;
            const char16_t word = *data++;
            value += static_cast<uint32_t>(word & ~WORD_BIT_MORE) - WORD_VALUE_BASE;
            if (!(word & WORD_BIT_MORE))
                break;
            overflow |= value > UINT64_MAX / WORD_VALUE_RANGE;
            value *= WORD_VALUE_RANGE;
        }
        if (wide)
            *wide = overflow;
        return value;
    }

    // Characters up to and including TERM_INTERMEDIATE.
    void SkipLiteral() {
        for (;;) {
            if (!WALK_CHECK(data < term))
                return;
            if (*data == TERM_INTERMEDIATE) {
                ++data;
                return;
            }
            if (!WALK_CHECK((*data == TERM_INTERMEDIATE) || (*data >= STRING_CHAR_FIRST)))
                return;
            ++data;
        }
    }

    // The control word at data; false (and the walk failed) past the range.
    bool Peek(char16_t* word) {
        // Fails on an empty range and on a sequence that reaches term without a closing word.
        if (!WALK_CHECK(data < term))
            return false;
        *word = *data;
        return true;
    }

    // Consumes a closing word: TERM_FINAL must be the range's last word,
    // TERM_INTERMEDIATE must not.
    void Close(char16_t word) {
        // A nested sequence closed by TERM_FINAL can pass here, but it leaves data at term, so the
        // next Peek of the enclosing item fails.
        if (word == TERM_FINAL)
            WALK_CHECK(data + 1 == term);
        else
            WALK_CHECK(data + 1 < term);
        ++data;
    }

    // An optional CONCAT_CODED, the id and the key. False when the id is
    // above the limit (the walk is then failed without an assertion).
    bool ReadHead(uint32_t* id, uint64_t* key) {
        if (*data == CONCAT_CODED)
            ++data;
        bool wide = false;
        const uint64_t value = ReadValue(&wide);
        if (m_failed)
            return false;
        // A limit of 0 lets all 32-bit ids through. For a larger id m_failed is set directly, not
        // through Check, so an asserting walk also ends silently.
        const uint32_t limit = s_maxTextId.load(std::memory_order_relaxed);
        if (wide || value > UINT32_MAX || (limit && value > limit)) {
            m_failed = true;
            return false;
        }
        *id = static_cast<uint32_t>(value);
        *key = 0;
        // A key is recognised by WORD_BIT_MORE on its first word, so it takes at least two words.
        // A word without that bit is left for NextParam.
        if (data < term && (*data & WORD_BIT_MORE))
            *key = ReadValue();
        return !m_failed;
    }

    // The marker of the next parameter: its kind, or 0 at the control word
    // that ends the item's parameters.
    uint32_t NextParam() {
        char16_t word;
        // The control word is not consumed, because the loop over the sequence reads it next. A
        // failed check gives 0 as well, so parameter loops need a test of m_failed after them.
        if (!Peek(&word) || word <= CONCAT_LITERAL)
            return 0;
        if (!WALK_CHECK(IsParam(data)))
            return 0;
        ++data;
        return static_cast<uint32_t>(word) - WORD_VALUE_BASE;
    }

    // Skips a number or a run of characters. Callers handle kinds from TEXT_PARAM_CODED_FIRST up
    // themselves, because those need a recursive walk.
    void SkipPlainParam(uint32_t kind) {
        if (kind >= TEXT_PARAM_LITERAL_FIRST)
            SkipLiteral();
        else
            ReadValue();
    }

    // Validation of a sequence of elements; the position after its closing word.
    void ValidateSequence() {
        for (;;) {
            char16_t word;
            if (!Peek(&word))
                return;
            if (word == TERM_FINAL || word == TERM_INTERMEDIATE) {
                Close(word);
                return;
            }
            if (word == CONCAT_LITERAL) {
                ++data;
                SkipLiteral();
            } else {
                uint32_t id;
                uint64_t key;
                if (!ReadHead(&id, &key))
                    return;
                while (const uint32_t kind = NextParam()) {
                    // The recursion leaves data after the parameter's closing word, where
                    // NextParam expects the next marker or the control word that ends this item.
                    if (kind >= TEXT_PARAM_CODED_FIRST)
                        ValidateSequence();
                    else
                        SkipPlainParam(kind);
                    if (m_failed)
                        return;
                }
            }
            if (m_failed)
                return;
        }
    }

    // Whether the sequence holds a coded item; ids (when given) receives the
    // id of every ready item in the order the items end.
    bool CollectSequence(TextIdArray* ids) {
        bool holdsCoded = false;
        for (;;) {
            char16_t word;
            if (!Peek(&word))
                return holdsCoded;
            if (word == TERM_FINAL || word == TERM_INTERMEDIATE) {
                Close(word);
                return holdsCoded;
            }
            if (word == CONCAT_LITERAL) {
                ++data;
                SkipLiteral();
                continue;
            }
            holdsCoded = true;
            uint32_t id;
            uint64_t key;
            if (!ReadHead(&id, &key))
                return holdsCoded;
            bool ready = true;
            while (const uint32_t kind = NextParam()) {
                // The &= evaluates the call even when ready is already false, which matters
                // because the call also moves data past the parameter.
                if (kind >= TEXT_PARAM_CODED_FIRST)
                    ready &= !CollectSequence(ids);
                else
                    SkipPlainParam(kind);
            }
            if (m_failed)
                return holdsCoded;
            // Added after the parameters, so inner items come first. When A holds B and B has
            // plain parameters only, B is added and A is not. An id that occurs twice is added
            // twice.
            if (ready && ids)
                ids->Add(id);
        }
    }

    // The key of the last item with the id (left as it is when none has
    // one); seen tells whether any item has the id.
    void FindKey(uint32_t wanted, uint64_t* found, bool* seen) {
        for (;;) {
            char16_t word;
            if (!Peek(&word))
                return;
            if (word == TERM_FINAL || word == TERM_INTERMEDIATE) {
                Close(word);
                return;
            }
            if (word == CONCAT_LITERAL) {
                ++data;
                SkipLiteral();
                continue;
            }
            uint32_t id;
            uint64_t key;
            if (!ReadHead(&id, &key))
                return;
            // Stored before the parameters are walked, so a nested item with the same id overrides
            // this one, and a later item without a key sets the result back to 0.
            if (id == wanted) {
                *found = key;
                *seen = true;
            }
            while (const uint32_t kind = NextParam()) {
                if (kind >= TEXT_PARAM_CODED_FIRST)
                    FindKey(wanted, found, seen);
                else
                    SkipPlainParam(kind);
            }
            if (m_failed)
                return;
        }
    }

    const char16_t* data;
    const char16_t* term;

protected:
    CTextContext* m_context;
    bool m_assertMode;
    bool m_failed = false;
};

// One pass of substitution: every word goes to the destination, rewritten
// or not, with the closing word of each level.
class CSubstituter : public CWalker {
public:
    CSubstituter(CTextContext* context, const char16_t* start, const char16_t* end, uint32_t id,
                 const char16_t* text, TextWordArray* dest, TextIdArray* ids)
        : CWalker(context, start, end, true), m_id(id), m_text(text), m_dest(dest), m_ids(ids) {}

    // The state of one sequence after the pass. Both flags speak of this level only: an item
    // replaced deeper down still shows here as part of a coded item.
    struct Level {
        bool holdsCoded = false;
        bool substituted = false;
    };

    // Copies a sequence to the destination while reading it and lets Item decide about coded
    // items. It runs for the whole string and again for each coded parameter that is copied. After
    // a failure the destination keeps what was written so far.
    Level Sequence() {
        Level level;
        for (;;) {
            char16_t word;
            if (!Peek(&word))
                return level;
            if (word == TERM_FINAL || word == TERM_INTERMEDIATE) {
                Close(word);
                m_dest->Add(word);
                return level;
            }
            if (word == CONCAT_LITERAL) {
                const char16_t* start = data++;
                SkipLiteral();
                Copy(start, data);
            } else if (Item()) {
                level.substituted = true;
            } else {
                level.holdsCoded = true;
            }
            if (m_failed)
                return level;
        }
    }

private:
    // True when the item was substituted.
    bool Item() {
        // A first walk over the parameters finds out whether the item is ready, before anything is
        // written. Then the item is either replaced by a literal run, or copied from its start
        // with substitution inside its coded parameters.
        const char16_t* itemStart = data;
        uint32_t id;
        uint64_t key;
        if (!ReadHead(&id, &key))
            return false;
        const char16_t* paramsStart = data;
        bool ready = true;
        while (const uint32_t kind = NextParam()) {
            if (kind >= TEXT_PARAM_CODED_FIRST)
                ready &= !CollectSequence(nullptr);
            else
                SkipPlainParam(kind);
        }
        if (m_failed)
            return false;
        const char16_t* paramsEnd = data;
        // An item with the wanted id that is not ready is copied, even if this pass makes its
        // parameters literal; its id then goes to m_ids for another pass.
        if (id == m_id && ready) {
            // The run replaces the whole item, an optional CONCAT_CODED included. Fill writes
            // characters only, so both control words are added here.
            m_dest->Add(CONCAT_LITERAL);
            Fill(paramsStart, paramsEnd);
            m_dest->Add(TERM_INTERMEDIATE);
            data = paramsEnd;
            return true;
        }
        Copy(itemStart, paramsStart);
        data = paramsStart;
        bool allLiteral = true;
        bool substitutedInside = false;
        while (const uint32_t kind = NextParam()) {
            const char16_t* paramStart = data - 1;
            if (kind >= TEXT_PARAM_CODED_FIRST) {
                m_dest->Add(*paramStart);
                const Level inner = Sequence();
                allLiteral &= !inner.holdsCoded;
                substitutedInside |= inner.substituted;
            } else {
                SkipPlainParam(kind);
                Copy(paramStart, data);
            }
            if (m_failed)
                return false;
        }
        // allLiteral alone would also report items that were ready before the pass, and
        // substitutedInside alone those that still hold a coded item. When A holds only B and B is
        // replaced, the inner level has holdsCoded false and substituted true, so A is reported.
        if (allLiteral && substitutedInside)
            m_ids->Add(id);
        return false;
    }

    void Copy(const char16_t* begin, const char16_t* end) {
        const unsigned at = m_dest->Count();
        m_dest->SetCount(at + static_cast<unsigned>(end - begin));
        for (unsigned i = 0; begin + i < end; ++i)
            (*m_dest)[at + i] = begin[i];
    }

    // The first parameter of the item with the placeholder's position, or null.
    const char16_t* FindParam(const char16_t* params, const char16_t* paramsEnd, uint32_t position,
                              uint32_t* kindOut) {
        // Borrows the walk's cursor to reuse NextParam and the skipping methods, and puts it back
        // at the end.
        const char16_t* saved = data;
        data = params;
        const char16_t* found = nullptr;
        while (data < paramsEnd && !found) {
            const uint32_t kind = NextParam();
            if (!kind)
                break;
            if (TextParamPosition(kind) == position) {
                found = data;
                *kindOut = kind;
            } else if (kind >= TEXT_PARAM_CODED_FIRST) {
                CollectSequence(nullptr);
            } else {
                SkipPlainParam(kind);
            }
        }
        data = saved;
        return found;
    }

    // Writes a parameter's characters without its control words. The scans for TERM_INTERMEDIATE
    // do not test the range; they rely on Item having walked the parameters first.
    void WriteParam(const char16_t* payload, uint32_t kind) {
        if (kind >= TEXT_PARAM_CODED_FIRST) {
            // A ready coded parameter holds literal runs only.
            const char16_t* at = payload;
            // The inner loop uses up each run with its terminator, so a TERM_INTERMEDIATE seen
            // here closes the parameter. Runs "ab" and "c" come out as "abc".
            while (*at != TERM_INTERMEDIATE) {
                ASSERTMSG(*at == CONCAT_LITERAL, "*data == CONCAT_LITERAL");
                for (++at; *at != TERM_INTERMEDIATE; ++at)
                    m_dest->Add(*at);
                ++at;
            }
        } else if (kind >= TEXT_PARAM_LITERAL_FIRST) {
            const char16_t* end = payload;
            while (*end != TERM_INTERMEDIATE)
                ++end;
            TextArrayAppend(m_dest, payload, static_cast<unsigned>(end - payload));
        } else {
            const char16_t* saved = data;
            data = payload;
            const uint64_t value = ReadValue();
            data = saved;
            TextParserFormatNumber(static_cast<uint32_t>(value), m_dest);
        }
    }

    // Expands m_text. A placeholder with an unknown name or no matching parameter leaves nothing
    // behind. A literal percent sign must be doubled: "50% of %num1%" takes " of " as a name,
    // writes "50num1" and drops the last sign as unclosed.
    void Fill(const char16_t* params, const char16_t* paramsEnd) {
        const char16_t* text = m_text;
        while (*text) {
            if (*text != u'%') {
                const char16_t* run = text;
                while (*text && *text != u'%')
                    ++text;
                TextArrayAppend(m_dest, run, static_cast<unsigned>(text - run));
                continue;
            }
            if (text[1] == u'%') {
                m_dest->Add(u'%');
                text += 2;
                continue;
            }
            const char16_t* close = text + 1;
            while (*close && *close != u'%')
                ++close;
            if (!*close)
                return;  // an unclosed placeholder drops the rest of the text
            const uint32_t hash = StrHashI(text + 1, PLACEHOLDER_CHARS);
            for (uint32_t i = 0; i < TEXT_PARAM_POSITIONS; ++i) {
                if (s_placeholderHashes[i] != hash)
                    continue;
                uint32_t kind = 0;
                // Positions count from 1: "%str2%" is entry 7 and so position 8.
                if (const char16_t* payload = FindParam(params, paramsEnd, i + 1, &kind))
                    WriteParam(payload, kind);
                break;
            }
            text = close + 1;
        }
    }

    uint32_t m_id;
    const char16_t* m_text;
    TextWordArray* m_dest;
    TextIdArray* m_ids;
};

// Logs words in hexadecimal, eight to a line, so 10 words give lines of 8 and 2. A 16-bit word
// needs at most four digits, which with the space makes the five characters the buffer allows for
// each.
void LogWords(const char16_t* words, unsigned count, bool wide) {
    char line[8 * 5 + 1];
    for (unsigned i = 0; i < count; i += 8) {
        unsigned length = 0;
        for (unsigned j = i; j < count && j < i + 8; ++j)
            length += static_cast<unsigned>(StrPrintf(line + length, sizeof line - length, "%04x ",
                                                      static_cast<unsigned>(words[j])));
        if (wide)
            LogPrintf(LOG_ERROR, u"%S", line);
        else
            LogPrintfA(LOG_ERROR, "%s", line);
    }
}

}  // namespace

void TextParserStartup() {
    for (uint32_t i = 0; i < TEXT_PARAM_POSITIONS; ++i)
        s_placeholderHashes[i] = StrHashI(PLACEHOLDER_NAMES[i], PLACEHOLDER_CHARS);
}

// Raises the limit and never lowers it, so 0 or a smaller value changes nothing. A failed exchange
// reloads current, and the loop ends once another thread has stored an equal or larger limit.
void TextSetMaxTextId(uint32_t maxTextId) {
    uint32_t current = s_maxTextId.load(std::memory_order_relaxed);
    while (maxTextId > current &&
           !s_maxTextId.compare_exchange_weak(current, maxTextId, std::memory_order_relaxed)) {
    }
}

uint32_t TextGetMaxTextId() { return s_maxTextId.load(std::memory_order_relaxed); }

void TextParserLogDebugData(const CTextContext* context) {
    if (!context->parserDebugDataStart)
        return;
    LogPrintfA(LOG_ERROR, "Text parser data string:");
    LogWords(context->parserDebugDataStart,
             static_cast<unsigned>(context->parserDebugDataTerm - context->parserDebugDataStart), false);
    LogPrintfA(LOG_ERROR, "");
    if (const char16_t* text = context->parserDebugSubstituteText) {
        LogPrintfA(LOG_ERROR, "Text parser substitute string %u:", context->parserDebugSubstituteId);
        LogWords(text, StrLen(text), false);
        LogPrintfA(LOG_ERROR, "");
    }
}

void TextLogInvalidString(const char16_t* text, unsigned count) {
    LogPrintf(LOG_ERROR, u"Invalid string:");
    LogWords(text, count, true);
}

// An id above the limit gives null without an assertion in asserting mode too. A string closed by
// TERM_INTERMEDIATE is accepted but ends before term, which is why callers compare the two.
const char16_t* CParser::Validate(const char16_t* data, const char16_t* term, bool assertMode) {
    CTextContext* context = TextContextGet();
    CParserDebugScope scope(context, data, term);
    CWalker walker(context, data, term, assertMode);
    walker.ValidateSequence();
    if (walker.Failed())
        return nullptr;
    walker.Check(walker.data <= term, "data <= term", __LINE__);
    return walker.Failed() ? nullptr : walker.data;
}

void TextParserCollectIds(const char16_t* data, const char16_t* term, TextIdArray* ids) {
    CTextContext* context = TextContextGet();
    CParserDebugScope scope(context, data, term);
    CWalker walker(context, data, term, true);
    walker.CollectSequence(ids);
}

bool TextParserFindId(const char16_t* data, const char16_t* term, uint32_t textId, uint64_t* key) {
    CTextContext* context = TextContextGet();
    CParserDebugScope scope(context, data, term);
    CWalker walker(context, data, term, true);
    *key = 0;
    // The key is zeroed beforehand because FindKey writes only on a match.
    bool seen = false;
    walker.FindKey(textId, key, &seen);
    return seen;
}

void TextParserSubstitute(const char16_t* data, const char16_t* term, uint32_t textId, const char16_t* text,
                          TextWordArray* dest, TextIdArray* ids) {
    CTextContext* context = TextContextGet();
    CParserDebugScope scope(context, data, term);
    // Set before the walk so that a failed check logs the text as well; the scope's destructor
    // clears both.
    context->parserDebugSubstituteId = textId;
    context->parserDebugSubstituteText = text;
    CSubstituter substituter(context, data, term, textId, text, dest, ids);
    // Only appends to dest, so a caller that wants just the result passes an empty array.
    substituter.Sequence();
}

void TextParserFormatNumber(uint32_t value, TextWordArray* dest) {
    char16_t digits[10];
    unsigned count = 0;
    uint32_t rest = value;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest);
    // Ten digits, three separators and the number marker at most.
    char16_t text[10 + 3 * 5 + 6];
    unsigned length = 0;
    while (count) {
        text[length++] = digits[--count];
        // count is now the number of digits still to come, so a separator precedes each full group
        // of three: 1234567 becomes "1[sep]234[sep]567[plur]".
        if (count == 3 || count == 6 || count == 9) {
            for (const char16_t* marker = u"[sep]"; *marker; ++marker)
                text[length++] = *marker;
        }
    }
    for (const char16_t* marker = value == 1 ? u"[sing]" : u"[plur]"; *marker; ++marker)
        text[length++] = *marker;
    // 4294967295 fills all 31 characters, which leaves no room for a terminator, so the length is
    // passed instead.
    TextArrayAppend(dest, text, length);
}
