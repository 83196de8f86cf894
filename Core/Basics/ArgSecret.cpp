// The command line's secrets, found by walking each argument as the
// command-line parser does (Services/Cmd): a flagged argument is split into
// pieces at the parser's separators, each piece begins with the longest
// switch name that matches it (a run of flags goes on with the next name),
// and a switch that takes a value takes the rest of the argument after '='
// or ':', the rest of its piece, or else the whole next argument.

#include "Core/Basics/ArgSecret.h"

#include <type_traits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"

namespace ArgSecretDetail {

struct Registration {
    const ArgSwitch* switches;
    unsigned count;
    const char16_t* urlScheme;
};

constinit Registration s_registration = {nullptr, 0, nullptr};

template <class C>
bool IsPieceSeparator(C c) {
    switch (c) {
        case ' ': case '"': case '\t': case '\r': case '\n': case 0x1A:
        case '-': case '/': case '=': case ':': case '+': return true;
        default: return false;
    }
}

template <class C>
char16_t FoldAscii(C c) {
    const auto unit = static_cast<char16_t>(static_cast<std::make_unsigned_t<C>>(c));
    return unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + ('a' - 'A')) : unit;
}

template <class C>
bool SameIgnoringCase(const C* text, const char16_t* name, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (FoldAscii(text[i]) != FoldAscii(name[i]))
            return false;
    }
    return true;
}

// The switch whose name begins the text (of length chars), as the parser's
// name match picks it: the longest, and after a flag (previous) also names
// that continue a prefix of the flag's name. -1 when none.
template <class C>
int MatchName(const C* text, unsigned chars, int previous, unsigned* matched) {
    const Registration& table = s_registration;
    const char16_t* previousName = previous >= 0 ? table.switches[previous].name : nullptr;
    const int longestPrefix = previousName ? static_cast<int>(StrLen(previousName)) : 0;
    for (int prefix = longestPrefix; prefix >= 0; --prefix) {
        const unsigned p = static_cast<unsigned>(prefix);
        int best = -1;
        unsigned bestLength = 0;
        for (unsigned i = 0; i < table.count; ++i) {
            const char16_t* name = table.switches[i].name;
            const unsigned nameLength = StrLen(name);
            if (nameLength < p + bestLength || (p && nameLength <= p))
                continue;
            if (p && !SameIgnoringCase(name, previousName, p))
                continue;
            const unsigned length = nameLength - p;
            if (length > chars || !SameIgnoringCase(text, name + p, length))
                continue;
            if (length >= bestLength) {
                best = static_cast<int>(i);
                bestLength = length;
                if (length == chars)
                    break;
            }
        }
        if (best >= 0) {
            *matched = bestLength;
            return best;
        }
    }
    return -1;
}

// Adds [start, end), merged with the ranges it touches; ranges stay in order.
void AddRange(ArgSecretFind* find, unsigned start, unsigned end) {
    if (start >= end)
        return;
    unsigned kept = 0;
    unsigned at = 0;
    ArgSecretFind merged = *find;
    for (unsigned r = 0; r < find->rangeCount; ++r) {
        if (find->end[r] < start || find->start[r] > end) {
            merged.start[kept] = find->start[r];
            merged.end[kept] = find->end[r];
            at += find->end[r] < start ? 1 : 0;
            ++kept;
            continue;
        }
        start = find->start[r] < start ? find->start[r] : start;
        end = find->end[r] > end ? find->end[r] : end;
    }
    if (kept == ArgSecretFind::RANGES_MAX) {
        // More secrets than places: one range covers the new one and all
        // that follow it, or the last one and the new one.
        const unsigned from = at < kept ? at : kept - 1;
        merged.start[from] = merged.start[from] < start ? merged.start[from] : start;
        merged.end[from] = merged.end[kept - 1] > end ? merged.end[kept - 1] : end;
        merged.rangeCount = from + 1;
        *find = merged;
        return;
    }
    for (unsigned r = kept; r > at; --r) {
        merged.start[r] = merged.start[r - 1];
        merged.end[r] = merged.end[r - 1];
    }
    merged.start[at] = start;
    merged.end[at] = end;
    merged.rangeCount = kept + 1;
    *find = merged;
}

// The pairs of an address's query: the program reads "name=value" pairs
// after the first '?' that follows "<scheme>://", to the end of the
// argument or a double quote, with names compared exactly.
template <class C>
void ScanQuery(const C* arg, unsigned length, ArgSecretFind* find) {
    const char16_t* scheme = s_registration.urlScheme;
    if (!scheme || !*scheme)
        return;
    const unsigned schemeChars = StrLen(scheme);
    unsigned at = 0;
    for (; at + schemeChars + 3 <= length; ++at) {
        if (SameIgnoringCase(arg + at, scheme, schemeChars) && arg[at + schemeChars] == ':' &&
            arg[at + schemeChars + 1] == '/' && arg[at + schemeChars + 2] == '/')
            break;
    }
    if (at + schemeChars + 3 > length)
        return;
    while (at < length && arg[at] != '?')
        ++at;
    unsigned end = at;
    while (end < length && arg[end] != '"')
        ++end;
    for (unsigned pair = at + 1; pair < end;) {
        unsigned pairEnd = pair;
        while (pairEnd < end && arg[pairEnd] != '&')
            ++pairEnd;
        unsigned equals = pair;
        while (equals < pairEnd && arg[equals] != '=')
            ++equals;
        for (unsigned i = 0; equals < pairEnd && i < s_registration.count; ++i) {
            const ArgSwitch& entry = s_registration.switches[i];
            const unsigned nameChars = StrLen(entry.name);
            bool same = entry.kind == ARG_SWITCH_SECRET && nameChars == equals - pair;
            for (unsigned k = 0; same && k < nameChars; ++k)
                same = static_cast<char16_t>(arg[pair + k]) == entry.name[k];
            if (same) {
                find->cut = find->cut < pair ? find->cut : pair;
                AddRange(find, equals + 1, pairEnd);
                break;
            }
        }
        pair = pairEnd + 1;
    }
}

}  // namespace ArgSecretDetail

using namespace ArgSecretDetail;

void ArgSecretSetSwitches(const ArgSwitch* switches, unsigned count, const char16_t* urlScheme) {
    s_registration = {switches, switches ? count : 0, urlScheme};
}

bool ArgSecretHasSwitches() { return s_registration.count != 0; }

template <class C>
void CArgSecretScan::Scan(const C* arg, unsigned length, ArgSecretFind* find) {
    find->cut = length;
    find->rangeCount = 0;
    find->valueNext = false;
    ScanQuery(arg, length, find);
    if (m_stopped)
        return;
    if (m_pending != ARG_SWITCH_FLAG) {
        if (m_pending == ARG_SWITCH_SECRET) {
            find->cut = 0;
            find->rangeCount = 0;
            AddRange(find, 0, length);
        }
        m_pending = ARG_SWITCH_FLAG;
        return;
    }
    if (length == 1 && arg[0] == '#') {
        m_stopped = true;
        return;
    }
    if (!length || (arg[0] != '-' && arg[0] != '/'))
        return;
    unsigned p = 0;
    for (;;) {
        while (p < length && IsPieceSeparator(arg[p]))
            ++p;
        if (p == length)
            return;
        unsigned pieceEnd = p;
        while (pieceEnd < length && !IsPieceSeparator(arg[pieceEnd]))
            ++pieceEnd;
        unsigned cursor = p;
        unsigned matched = 0;
        int entry = MatchName(arg + cursor, pieceEnd - cursor, -1, &matched);
        if (entry < 0)
            return;
        unsigned nameStart = cursor;
        cursor += matched;
        // Flags run together: "-nosoundnomusic".
        while (cursor < pieceEnd && s_registration.switches[entry].kind == ARG_SWITCH_FLAG) {
            nameStart = cursor;
            entry = MatchName(arg + cursor, pieceEnd - cursor, entry, &matched);
            if (entry < 0)
                return;
            cursor += matched;
        }
        const ArgSwitchKind kind = s_registration.switches[entry].kind;
        const bool assigns = pieceEnd < length && (arg[pieceEnd] == '=' || arg[pieceEnd] == ':');
        if (kind != ARG_SWITCH_FLAG || assigns) {
            if (kind == ARG_SWITCH_SECRET) {
                // The parser reads the value to the end of its piece; what
                // may follow in the argument is masked with it all the same.
                find->cut = nameStart < find->cut ? nameStart : find->cut;
                if (assigns)
                    AddRange(find, pieceEnd + 1, length);
                else if (cursor < pieceEnd)
                    AddRange(find, cursor, length);
                else
                    find->valueNext = true;
            }
            if (!assigns && cursor == pieceEnd && kind != ARG_SWITCH_FLAG)
                m_pending = kind;
            return;
        }
        p = pieceEnd;
        if (p < length && (arg[p] == '+' || arg[p] == '-'))
            ++p;
    }
}

void CArgSecretScan::Next(const char* arg, unsigned length, ArgSecretFind* find) { Scan(arg, length, find); }
void CArgSecretScan::Next(const char16_t* arg, unsigned length, ArgSecretFind* find) { Scan(arg, length, find); }

namespace ArgSecretDetail {

// Appends up to chars of text at *used, keeping room for the terminator.
template <class C, class S>
void Put(C* out, unsigned size, unsigned* used, const S* text, unsigned chars) {
    for (unsigned i = 0; i < chars && *used + 1 < size; ++i)
        out[(*used)++] = static_cast<C>(text[i]);
    out[*used] = 0;
}

// The argument with its secret ranges masked.
template <class C>
void PutMasked(C* out, unsigned size, unsigned* used, const C* arg, unsigned length, const ArgSecretFind& find) {
    unsigned at = 0;
    for (unsigned r = 0; r < find.rangeCount; ++r) {
        Put(out, size, used, arg + at, find.start[r] - at);
        Put(out, size, used, ARG_SECRET_MASK, ARG_SECRET_MASK_CHARS);
        at = find.end[r];
    }
    Put(out, size, used, arg + at, length - at);
}

// True when the text holds nothing but the parser's switch marks.
bool OnlyMarks(const char16_t* text, unsigned chars) {
    for (unsigned i = 0; i < chars; ++i) {
        if (text[i] != '-' && text[i] != '/')
            return false;
    }
    return true;
}

// Appends a word, quoted when it holds a blank (or is empty), after a blank.
void AppendWord(const char16_t* word, unsigned length, unsigned chars, char16_t* out, unsigned* used) {
    if (*used)
        Put(out, chars, used, u" ", 1);
    bool quote = !length;
    for (unsigned i = 0; i < length; ++i)
        quote = quote || word[i] == ' ' || word[i] == '\t';
    if (quote)
        Put(out, chars, used, u"\"", 1);
    Put(out, chars, used, word, length);
    if (quote)
        Put(out, chars, used, u"\"", 1);
}

void FilterText(const char16_t* text, bool drop, unsigned chars, char16_t* out) {
    ASSERT(chars);
    out[0] = 0;
    if (!text)
        return;
    // A word can be as long as the whole text: none is cut.
    const unsigned wordChars = StrLen(text) + 1;
    TArray<char16_t> word;
    word.SetCount(wordChars);
    TArray<char16_t> masked;
    unsigned used = 0;
    CArgSecretScan scan;
    const char16_t* cursor = text;
    while (StrTokenize(&cursor, word.Data(), wordChars, u" \t\"")) {
        const unsigned length = StrLen(word.Data());
        ArgSecretFind find;
        scan.Next(word.Data(), length, &find);
        if (!drop) {
            // The mask adds at most its own length for each range.
            masked.SetCount(length + ArgSecretFind::RANGES_MAX * ARG_SECRET_MASK_CHARS + 1);
            unsigned maskedLength = 0;
            PutMasked(masked.Data(), masked.Count(), &maskedLength, word.Data(), length, find);
            AppendWord(masked.Data(), maskedLength, chars, out, &used);
            continue;
        }
        // A run of flags before the secret switch stays: "-nosound-".
        if (find.cut == length || !OnlyMarks(word.Data(), find.cut))
            AppendWord(word.Data(), find.cut, chars, out, &used);
    }
}

}  // namespace ArgSecretDetail

void ArgSecretMaskArgs(const char* const* args, unsigned count, char* out, unsigned bytes) {
    if (!bytes)
        return;
    out[0] = 0;
    unsigned used = 0;
    CArgSecretScan scan;
    for (unsigned i = 1; i < count; ++i) {
        const unsigned length = StrLen(args[i]);
        ArgSecretFind find;
        scan.Next(args[i], length, &find);
        if (used)
            Put(out, bytes, &used, " ", 1);
        PutMasked(out, bytes, &used, args[i], length, find);
    }
}

void ArgSecretMaskText(const char16_t* text, unsigned chars, char16_t* out) { FilterText(text, false, chars, out); }

void ArgSecretDropText(const char16_t* text, unsigned chars, char16_t* out) { FilterText(text, true, chars, out); }
