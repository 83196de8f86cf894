// The text control's markup: tags and their parameters, read from the text
// as it is laid out. Markup comes from string files and chat, so every
// problem is logged once and the run goes on after the tag or parameter.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"

namespace {

// Walks marked-up text once from start to end, sending plain characters to the sink as snippets
// and image tags as pictures, while a pen, kept as an offset from the rectangle's top, moves down
// by negative y. At each '<' the tag name is looked up, its parameters are read into a record, and
// the tag then moves the pen, draws, starts a literal stretch, or opens or closes a style run.
// Open runs lie on a stack shared by all calls and emptied at the start of each, so a sink must
// not start another markup run from inside its callbacks. The value readers share one pattern:
// they take a cursor, move it past what they read, and return whether the value is usable.
constexpr uint32_t TAG_PARAMS = 10;
// These numbers are bit positions in TagParams::specified, so each must stay below 32.
// PARAM_UNNAMED_NUMBER has no name in PARAMS: it is derived from the unnamed string once the whole
// series is read. TAG_PARAMS, one past the last, doubles as the mark for an unknown name.
constexpr uint32_t PARAM_HALIGN = 0, PARAM_VALIGN = 1, PARAM_ART_SIZE = 2, PARAM_COLOR = 3, PARAM_SIZE = 4,
                   PARAM_HOVER_COLOR = 5, PARAM_VIEW_POS = 6, PARAM_VIEW_SIZE = 7, PARAM_UNNAMED_STRING = 8,
                   PARAM_UNNAMED_NUMBER = 9;
// Bits 0, 1 and 2, so the value is 7.
constexpr uint32_t REQUIRED_TAG_PARAMS = (1u << PARAM_HALIGN) | (1u << PARAM_VALIGN) | (1u << PARAM_ART_SIZE);
// Also the value a too large number saturates to, so an enormous quote count means the rest of the
// text.
constexpr uint32_t QUOTE_UNLIMITED = 0xFFFFFFFFu;

// One enum serves both axes, so ConvertAlign has to refuse a name from the wrong axis; center fits
// both.
enum Align : uint32_t { ALIGN_BOTTOM = 0, ALIGN_CENTER = 1, ALIGN_LEFT = 2, ALIGN_RIGHT = 3, ALIGN_TOP = 4 };

enum TagId : uint32_t {
    TAG_BR = 0,
    TAG_BRX = 1,
    TAG_IMG = 2,
    TAG_ONOMA = 3,
    TAG_ONOMA_END = 4,
    TAG_PG = 5,
    TAG_P = 6,
    TAG_INS = 7,
    TAG_QUOTE = 8,
    TAG_LINK = 9,
    TAG_COLOR = 10,
};

// The name holds the '<' but no '>', and is matched only as a prefix. Whatever follows it is read
// as parameters.
struct TagName {
    const char16_t* name;
    uint32_t id;
    int style;  // 1 opens a style run, -1 closes one, 0 none
};
// A longer name stands before a shorter one that begins it.
constexpr TagName TAGS[] = {
    {u"</onoma", TAG_ONOMA_END, 0}, {u"</a", TAG_LINK, -1}, {u"</c", TAG_COLOR, -1}, {u"<onoma", TAG_ONOMA, 0},
    {u"<quote", TAG_QUOTE, 0},      {u"<brx", TAG_BRX, 0},  {u"<br", TAG_BR, 0},     {u"<img", TAG_IMG, 0},
    {u"<ins", TAG_INS, 0},          {u"<pg", TAG_PG, 0},    {u"<p", TAG_P, 0},       {u"<a", TAG_LINK, 1},
    {u"<c", TAG_COLOR, 1},
};

// Names include their '=', so a parameter written without one is not recognized. The bare "=" is
// the value attached to the tag itself, as in "<img=3".
struct ParamName {
    const char16_t* name;
    uint32_t param;
};
constexpr ParamName PARAMS[] = {
    {u"halign=", PARAM_HALIGN},       {u"valign=", PARAM_VALIGN},   {u"artSize=", PARAM_ART_SIZE},
    {u"color=", PARAM_COLOR},         {u"size=", PARAM_SIZE},       {u"hoverColor=", PARAM_HOVER_COLOR},
    {u"viewPos=", PARAM_VIEW_POS},    {u"viewSize=", PARAM_VIEW_SIZE}, {u"=", PARAM_UNNAMED_STRING},
};

// Shared by colors, insertions and alignments, all looked up with FindNamed.
struct NamedValue {
    const char16_t* name;
    uint32_t value;
};
// The top byte is 0xFF, as it also is for a color written in the '#' form.
constexpr NamedValue COLORS[] = {
    {u"AbilityType", 0xFFF8C56E}, {u"Flavor", 0xFF9BE8E4}, {u"Reminder", 0xFFB0B0B0}, {u"Quest", 0xFF00FF00},
    {u"Task", 0xFFFFC957},        {u"Warning", 0xFFED0002}, {u"Event", 0xFFCC6633},
};
// Each value must fit in one char16_t, because TAG_INS casts it and sends a single character.
constexpr NamedValue INSERTIONS[] = {{u"ellipsis", 0x2026}, {u"emdash", 0x2014}, {u"music", 0x266A}};
constexpr NamedValue ALIGNS[] = {{u"bottom", ALIGN_BOTTOM},
                                 {u"center", ALIGN_CENTER},
                                 {u"left", ALIGN_LEFT},
                                 {u"right", ALIGN_RIGHT},
                                 {u"top", ALIGN_TOP}};

// A parameter's string, kept in the tag's record: markup strings are names
// and numbers, so a longer one keeps its first 127 characters.
struct ParamString {
    // 127 characters and the terminator.
    static constexpr uint32_t CAPACITY = 128;
    char16_t chars[CAPACITY];
    uint32_t count = 0;
    void Clear() { count = 0; }
    // Adding 0 closes the string and is counted, so a closed empty string has Count() 1 and
    // callers test for more than 1 to find real text.
    void Add(char16_t ch) {
        if (ch == 0) {
            // On a full string this steps back to index 127, so the terminator always has a slot.
            count = std::min(count, CAPACITY - 1);
            chars[count++] = 0;
        } else if (count < CAPACITY - 1) {
            // Characters past the 127th are dropped silently, while the caller goes on reading to
            // the end of the string.
            chars[count++] = ch;
        }
    }
    uint32_t Count() const { return count; }
    const char16_t* Data() const { return chars; }
};

// A failed conversion may still have written to its field: a bad color leaves all ones, a bad
// coordinate may leave its first number. Read a field only after Has() confirms it, or after a
// default has been put in.
struct TagParams {
    // Bit n is set only when parameter n was converted without error.
    uint32_t specified = 0;
    Coord2f artSize{0, 0};
    uint32_t halign = ALIGN_LEFT;
    uint32_t valign = ALIGN_BOTTOM;
    uint32_t color = 0;
    Coord2f size{0, 0};
    uint32_t hoverColor = 0;
    Coord2f viewPos{0, 0};
    Coord2f viewSize{0, 0};
    ParamString unnamedAsString;
    // The unnamed string read as a number, valid only with PARAM_UNNAMED_NUMBER.
    uint32_t unnamed = 0;
    bool Has(uint32_t param) const { return (specified >> param) & 1; }
};

// One open style run; kind is TAG_LINK or TAG_COLOR, the ids whose tags have a style of 1.
struct StyleEntry {
    uint32_t kind;
    TagParams params;
};

// Common to every text control: markup runs do not nest.
TArray<StyleEntry> s_styleStack(3);

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
bool IsSpace(char16_t ch) { return ch == u' ' || (ch >= 9 && ch <= 13); }
// Only A to Z are folded; other letters must match exactly.
char16_t Fold(char16_t ch) { return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch; }

// Whether name begins text, ASCII case ignored; the length of name.
uint32_t PrefixLength(const char16_t* text, const char16_t* end, const char16_t* name) {
    // 0 means no match. The end is tested before each read, so text that stops in the middle of a
    // name does not match.
    uint32_t n = 0;
    for (; name[n]; ++n)
        if (text + n >= end || Fold(text[n]) != Fold(name[n]))
            return 0;
    return n;
}

// A whole name in [begin, end), case ignored.
bool FindNamed(const NamedValue* table, unsigned count, const char16_t* begin, const char16_t* end,
               uint32_t* value) {
    for (unsigned i = 0; i < count; ++i) {
        const char16_t* name = table[i].name;
        const uint32_t length = StrLen(name);
        // Comparing lengths first makes the match whole: "Flavors" has 7 characters and does not
        // match "Flavor" with 6.
        if (static_cast<uint32_t>(end - begin) == length && PrefixLength(begin, end, name) == length) {
            *value = table[i].value;
            return true;
        }
    }
    return false;
}

// Logs one markup problem: at most 1024 characters, cut after the first '>'.
template <class... A>
void Report(const char16_t* format, const A&... args) {
    char16_t line[1024];
    StrPrintf(line, 1024, format, args...);
    for (char16_t* p = line; *p; ++p) {
        if (*p == u'>') {
            // p stands on a character that is not the terminator, so p[1] is still inside the
            // string.
            p[1] = 0;
            break;
        }
    }
    // The line is passed as an argument, not as the format, so a '%' from the markup is printed as
    // it is.
    LogPrintf(LOG_ERROR, u"%s", line);
}

// The rest of the text from p, as a context (the log cuts it).
struct Text {
    const char16_t* begin;
    const char16_t* end;
    // A terminated context string of at most 200 characters.
    // p points into a terminated text: the markup or a parameter's string.
    const char16_t* Context(const char16_t* p) {
        // Stops at the terminator rather than at end, because p may lie in a parameter's string
        // instead of the main text.
        uint32_t n = 0;
        while (n < 200 && p[n])
            ++n;
        // There is one buffer for each Text, so a new call overwrites the string returned by the
        // last one. Two contexts in one message need a second buffer.
        context.Assign(p, n);
        context.Add(0);
        return context.Data();
    }
    TArray<char16_t> context{256};
};

// ---- values ----

bool ConvertUnsigned(Text& t, const char16_t** cursor, const char16_t* stop, bool warnSeparator, uint32_t* out) {
    // Accepts "#" with six hex digits, "@" with a color name, or decimal digits. The result is all
    // ones until a form succeeds. On failure the cursor has moved in the first two forms but stays
    // put when no form matches.
    const char16_t* p = *cursor;
    *out = 0xFFFFFFFFu;
    if (p < stop && *p == u'#') {
        uint32_t value = 0;
        // Reads p[1] to p[6]. A position past the end counts as 0, which is no hex digit, so short
        // input fails here. "#32F00d" gives 0x32F00D, and with the top byte filled 0xFF32F00D.
        for (unsigned i = 1; i <= 6; ++i) {
            const char16_t ch = p + i < stop ? p[i] : char16_t{0};
            uint32_t digit;
            if (ch >= u'0' && ch <= u'9')
                digit = ch - u'0';
            else if (Fold(ch) >= u'a' && Fold(ch) <= u'f')
                digit = Fold(ch) - u'a' + 10;
            else {
                Report(u"CtlText::ConvertParamUnsigned() ERROR: A non-hex character was found in some text that "
                       u"should be a set of six hex digits. Both upper and lower case letters are accepted. "
                       u"Example of a correct number: \"#32F00d\". Context: \"%s\".",
                       t.Context(p));
                *cursor = p + i;
                return false;
            }
            value = value << 4 | digit;
        }
        *out = 0xFF000000u | value;
        *cursor = p + 7;
        return true;
    }
    if (p < stop && *p == u'@') {
        const char16_t* name = p + 1;
        const char16_t* q = name;
        // The name ends at a space, a '>' or after 80 characters, and must then match a table
        // entry whole: "@Quest" gives 0xFF00FF00. An unknown name is not logged here; that is left
        // to the caller.
        while (q < stop && q - name < 80 && *q != u' ' && *q != u'>')
            ++q;
        *cursor = q;
        uint32_t value;
        if (!FindNamed(COLORS, std::size(COLORS), name, q, &value))
            return false;
        *out = value;
        return true;
    }
    if (p < stop && *p >= u'0' && *p <= u'9') {
        // Saturates instead of wrapping: a huge number is refused by the
        // checks of its use, never read as a small one.
        uint64_t value = 0;
        while (p < stop && *p >= u'0' && *p <= u'9') {
            // Clamping at every digit keeps the product far inside 64 bits. For 5000000000 the
            // ninth step holds 500000000 and the tenth clamps to 0xFFFFFFFF.
            value = std::min<uint64_t>(value * 10 + (*p - u'0'), 0xFFFFFFFFu);
            ++p;
        }
        // "1,234" yields 1 with the cursor left on the comma. Coordinates turn this warning off,
        // since a comma is their delimiter.
        if (warnSeparator && p < stop && (*p == u',' || *p == u'.'))
            Report(u"CtlText::ConvertParamUnsigned() WARNING: An unexpected digit separator was found inside of text "
                   u"for an unsigned integer. If this is because of a numerical substitution being made during text "
                   u"decoding, please use \"[nosep]\" to remove these digit serperators. Context: \"%s\".",
                   t.Context(*cursor));
        *out = static_cast<uint32_t>(value);
        *cursor = p;
        return true;
    }
    // Empty input and a minus sign both end here, so no negative number can come out of markup.
    return false;
}

void SkipSpace(const char16_t** p, const char16_t* stop) {
    while (*p < stop && IsSpace(**p))
        ++*p;
}

// Reads "(x, y)" in whole numbers. "(1.5, 2)" fails, because after 1 a comma is expected and a
// point is found.
bool ConvertCoordinate(Text& t, const char16_t** cursor, const char16_t* stop, Coord2f* out) {
    constexpr uint32_t N = 2;
    float values[N] = {0, 0};
    const char16_t* p = *cursor;
    // Every exit goes through here, so the output and the cursor are written on failure too.
    // "(200)" stores 200 and 0 but returns false.
    auto finish = [&](bool ok) {
        out->x = values[0];
        out->y = values[1];
        *cursor = p;
        return ok;
    };
    if (p >= stop || *p != u'(') {
        Report(u"CtlText::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a left parenthesis. "
               u"Example: \"(200, 100)\". Context: \"%s\".",
               t.Context(p));
        return finish(false);
    }
    ++p;
    for (uint32_t i = 0; i < N; ++i) {
        SkipSpace(&p, stop);
        // i is the number of values read so far, which is what the message reports.
        if (p >= stop || *p == u')' || *p == u'>') {
            Report(u"CtlText::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but only %u "
                   u"dimension(s) could be parsed out. Context: \"%s\".",
                   N, i, t.Context(*cursor));
            return finish(false);
        }
        if (i > 0) {
            if (*p != u',') {
                Report(u"CtlText::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was expected, but could "
                       u"not be found. Context: \"%s\".",
                       t.Context(p));
                return finish(false);
            }
            ++p;
            SkipSpace(&p, stop);
            // Tested again after the comma, so "(200,)" is reported as one dimension found.
            if (p >= stop || *p == u')' || *p == u'>') {
                Report(u"CtlText::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but only %u "
                       u"dimension(s) could be parsed out. Context: \"%s\".",
                       N, i, t.Context(*cursor));
                return finish(false);
            }
        }
        uint32_t value;
        if (!ConvertUnsigned(t, &p, stop, false, &value)) {
            for (uint32_t k = i; k < N; ++k)
                values[k] = 0;
            return finish(false);
        }
        values[i] = static_cast<float>(value);
    }
    SkipSpace(&p, stop);
    if (p < stop && *p == u')') {
        ++p;
        return finish(true);
    }
    // A missing right parenthesis is accepted when the tag or the text ends there.
    if (p >= stop || *p == u'>')
        return finish(true);
    Report(u"CtlText::ConvertParamCoordinateFloat() ERROR: %u dimensions were expected, but the coordinate's end "
           u"was not found after %u dimensions were parsed out. Context: \"%s\".",
           N, N, t.Context(*cursor));
    return finish(false);
}

// A quoted string may hold spaces and '>', while a bare word ends at either. The result is
// terminated on success and on failure.
bool ConvertString(Text& t, const char16_t** cursor, const char16_t* stop, ParamString* out) {
    const char16_t* p = *cursor;
    out->Clear();
    // Leaves a closed empty string, with Count() 1, and puts the cursor where reading stopped.
    auto fail = [&] {
        out->Clear();
        out->Add(0);
        *cursor = p;
        return false;
    };
    if (p < stop && *p == u'"') {
        ++p;
        for (;;) {
            // An open quote runs to the end of the text, because '>' does not close it. The cursor
            // is left there, so nothing after the quote is laid out.
            if (p >= stop) {
                Report(u"CtlText::ConvertParamString() ERROR: A quoted string is missing its terminating quotation "
                       u"mark. Example of a correct quoted string: \"Hello World!\". Context: \"%s\".",
                       t.Context(*cursor));
                return fail();
            }
            if (*p == u'"') {
                ++p;
                break;
            }
            if (*p == u'\\') {
                if (p + 1 >= stop || (p[1] != u'\\' && p[1] != u'"')) {
                    Report(u"CtlText::ConvertParamString() ERROR: An invalid escape sequence was found in a quoted "
                           u"string. Examples of correct escpae sequences: \"Slash: \\\\ and Quote: \\\"\". "
                           u"Context: \"%s\".",
                           t.Context(*cursor));
                    return fail();
                }
                // Steps over the backslash so that the character behind it is added as text; an
                // escaped quotation mark therefore does not reach the closing test.
                ++p;
            }
            out->Add(*p++);
        }
    } else {
        while (p < stop && !IsSpace(*p) && *p != u'>')
            out->Add(*p++);
        // Only a bare word must have text; a quoted empty string succeeds.
        if (!out->Count()) {
            Report(u"CtlText::ConvertParamString() ERROR: A one-word string was immediately terminated by the end of "
                   u"the tag or a space. More text is needed. Context: \"%s\".",
                   t.Context(*cursor));
            return fail();
        }
    }
    out->Add(0);
    *cursor = p;
    return true;
}

bool ConvertAlign(Text& t, const char16_t** cursor, const char16_t* stop, bool horizontal, uint32_t* out) {
    // The cursor passes the whole word before the lookup, so a bad name is skipped as well. The
    // output is written only on success, which keeps the default otherwise.
    const char16_t* begin = *cursor;
    const char16_t* p = begin;
    while (p < stop && !IsSpace(*p) && *p != u'>')
        ++p;
    *cursor = p;
    uint32_t value;
    if (!FindNamed(ALIGNS, std::size(ALIGNS), begin, p, &value)) {
        Report(u"CtlText::ConvertParamSeries() ERROR: Unknown alignment name detected. Context: \"%s\".",
               t.Context(begin));
        return false;
    }
    const bool isVertical = value == ALIGN_BOTTOM || value == ALIGN_TOP;
    const bool isHorizontal = value == ALIGN_LEFT || value == ALIGN_RIGHT;
    if (horizontal && isVertical) {
        Report(u"CtlText::ConvertParamSeries() ERROR: A vertical alignment was detected where a horizontal alignment "
               u"was expected. Context: \"%s\".",
               t.Context(begin));
        return false;
    }
    if (!horizontal && isHorizontal) {
        Report(u"CtlText::ConvertParamSeries() ERROR: A horizontal alignment was detected where a vertical alignment "
               u"was expected. Context: \"%s\".",
               t.Context(begin));
        return false;
    }
    *out = value;
    return true;
}

// From after the tag name to '>' or the end of the text.
void ConvertParamSeries(Text& t, const char16_t** cursor, TagParams* params) {
    // Leaves the cursor on '>' or at the end of the text, which the caller asserts. Problems are
    // logged and the series goes on with the next word.
    const char16_t* p = *cursor;
    const char16_t* series = p;
    const char16_t* stop = t.end;
    for (;;) {
        SkipSpace(&p, stop);
        if (p >= stop || *p == u'>')
            break;
        const char16_t* name = p;
        // Stays at this value when no name matches.
        uint32_t param = TAG_PARAMS;
        const char16_t first = Fold(*p);
        for (const ParamName& candidate : PARAMS) {
            if (Fold(candidate.name[0]) != first)
                continue;
            if (const uint32_t n = PrefixLength(p, stop, candidate.name)) {
                param = candidate.param;
                p += n;
                break;
            }
        }
        if (param == TAG_PARAMS) {
            // The first good value wins. One that failed did not set its bit, so a later parameter
            // of the same name can still supply it.
            Report(u"CtlText::ConvertParamSeries() ERROR: Invalid parameter name detected. Context: \"%s\".",
                   t.Context(name));
        } else if (params->Has(param)) {
            Report(u"CtlText::ConvertParamSeries() WARNING: Redundant tag parameter found and ignored. Full Context: "
                   u"\"%s\".",
                   t.Context(series));
        } else {
            bool ok = false;
            // Remains null for alignments, because ConvertAlign logs each of its failures itself.
            const char16_t* message = nullptr;
            switch (param) {
            case PARAM_HALIGN:
                ok = ConvertAlign(t, &p, stop, true, &params->halign);
                break;
            case PARAM_VALIGN:
                ok = ConvertAlign(t, &p, stop, false, &params->valign);
                break;
            case PARAM_COLOR:
            case PARAM_HOVER_COLOR:
                ok = ConvertUnsigned(t, &p, stop, true, param == PARAM_COLOR ? &params->color : &params->hoverColor);
                message = u"CtlText::ConvertParamSeries() ERROR: Invalid color detected. Context: \"%s\".";
                break;
            case PARAM_UNNAMED_STRING:
                ok = ConvertString(t, &p, stop, &params->unnamedAsString);
                message = u"CtlText::ConvertParamSeries() ERROR: Invalid string detected. Context: \"%s\".";
                break;
            // The four coordinate parameters: art size, size, view position and view size.
            default: {
                Coord2f* target = param == PARAM_ART_SIZE   ? &params->artSize
                                  : param == PARAM_SIZE     ? &params->size
                                  : param == PARAM_VIEW_POS ? &params->viewPos
                                                            : &params->viewSize;
                ok = ConvertCoordinate(t, &p, stop, target);
                message = u"CtlText::ConvertParamSeries() ERROR: Invalid coordinate format detected. Context: \"%s\".";
                break;
            }
            }
            if (ok)
                params->specified |= 1u << param;
            else if (message)
                Report(message, t.Context(name));
        }
        // Drops what is left of the word, which also guarantees progress after an unknown name.
        // For "size=(1, 2, 3)" reading stops at the second comma, the comma is dropped here, and
        // "3)" is then logged as an invalid name.
        while (p < stop && !IsSpace(*p) && *p != u'>')
            ++p;
    }
    // The unnamed value is kept as a string and also tried as a number. "3" sets both bits; "3px"
    // leaves q short of the end and stays a string only. The closing zero is left out of the
    // range.
    if (params->Has(PARAM_UNNAMED_STRING) && params->unnamedAsString.Count() > 1) {
        const char16_t* s = params->unnamedAsString.Data();
        const char16_t* end = s + params->unnamedAsString.Count() - 1;
        const char16_t* q = s;
        uint32_t value;
        if (ConvertUnsigned(t, &q, end, true, &value) && q == end) {
            params->specified |= 1u << PARAM_UNNAMED_NUMBER;
            params->unnamed = value;
        }
    }
    *cursor = p;
}

// ---- the run ----

uint32_t AddBrightness(uint32_t color, uint32_t amount) {
    // The top byte is kept and each lower byte is clamped by itself, so no carry reaches its
    // neighbor. 0xFFF01020 plus 30 gives 0xFFFF2E3E.
    uint32_t out = color & 0xFF000000u;
    for (unsigned shift = 0; shift < 24; shift += 8)
        out |= std::min<uint32_t>(((color >> shift) & 0xFF) + amount, 255) << shift;
    return out;
}

CtlTextStyle CurrentStyle(const CtlTextStyle& base) {
    // Starts from the base and applies the open runs oldest first, so a newer run overrides an
    // older one. Closing a run then only needs its entry removed and the style built again.
    CtlTextStyle style = base;
    for (const StyleEntry& entry : s_styleStack) {
        const TagParams& p = entry.params;
        if (entry.kind == TAG_LINK) {
            style.link = 1;
            // A link without a readable number gets the id of all ones.
            style.linkId = p.Has(PARAM_UNNAMED_NUMBER) ? p.unnamed : 0xFFFFFFFFu;
            if (p.Has(PARAM_COLOR)) {
                // The hover color follows the link color, 30 brighter in each channel, so an
                // explicit hoverColor has to be applied after it.
                style.linkColor = p.color;
                style.linkHoverColor = AddBrightness(p.color, 30);
            }
            if (p.Has(PARAM_HOVER_COLOR))
                style.linkHoverColor = p.hoverColor;
        } else {
            // Here the kind is TAG_COLOR. The color comes from the unnamed value, as in
            // "<c=@Quest>", and is all ones if that is not a number.
            style.textColor = p.Has(PARAM_UNNAMED_NUMBER) ? p.unnamed : 0xFFFFFFFFu;
        }
    }
    return style;
}

bool InLimit(float v) { return v > 0 && v <= SIZE_LIMIT; }

// Places one image on lines of its own. When the tag is refused, the pen and the box stay as they
// were and the sink is not called.
void MarkupTagImage(Text& t, const char16_t* tag, TagParams& p, const CtlTextStyle& style, const Rect2f& rect,
                    float h, float pen[2], Rect2f* box, ICtlTextMarkupSink* sink) {
    // Taken once for all the messages below; it stays valid because nothing in this function asks
    // for another context.
    const char16_t* context = t.Context(tag);
    if (!p.Has(PARAM_UNNAMED_NUMBER)) {
        Report(u"CtlText::MarkupTagImage() ERROR: The image index of an image tag must be specified. Example: "
               u"\"img=3\". Context: \"%s\".",
               context);
        return;
    }
    if (!p.Has(PARAM_SIZE)) {
        Report(u"CtlText::MarkupTagImage() ERROR: The placement size of an image tag must be specified. Example: "
               u"\"size=(32,32)\". Context: \"%s\".",
               context);
        return;
    }
    // Only a warning: the image is still placed, with the art size taken from the placement size.
    if (p.Has(PARAM_VIEW_SIZE) && !p.Has(PARAM_ART_SIZE))
        Report(u"CtlText::MarkupTagImage() WARNING: It does not make sense to specify a view size without also "
               u"specifying the artwork size. Context: \"%s\".",
               context);
    if (!p.Has(PARAM_HALIGN))
        p.halign = ALIGN_LEFT;
    if (!p.Has(PARAM_VALIGN))
        p.valign = ALIGN_BOTTOM;
    if (!p.Has(PARAM_ART_SIZE))
        p.artSize = p.size;
    if (!p.Has(PARAM_VIEW_POS))
        p.viewPos = Coord2f{0, 0};
    // The view defaults to the placement size, not the art size: with size=(32,32) and
    // artSize=(128,64) it is 32 by 32 at the art's origin.
    if (!p.Has(PARAM_VIEW_SIZE))
        p.viewSize = p.size;
    // The defaults are filled in by now, so these fields count as given.
    p.specified |= REQUIRED_TAG_PARAMS;
    // Sizes above the placement limit are refused like empty ones: the
    // numbers come from string files and chat.
    const bool sizesOk = InLimit(p.size.x) && InLimit(p.size.y) && InLimit(p.artSize.x) && InLimit(p.artSize.y) &&
                         InLimit(p.viewSize.x) && InLimit(p.viewSize.y) && p.viewPos.x <= SIZE_LIMIT &&
                         p.viewPos.y <= SIZE_LIMIT && std::fabs(pen[1]) + h + p.size.y <= SIZE_LIMIT;
    // The view position is tested only against the upper limit, since parsed numbers cannot be
    // negative. The pen's depth plus one line and the image height must also stay within the
    // limit.
    if (!sizesOk) {
        Report(u"CtlText::MarkupTagImage() ERROR: All size parameters must have dimensions greater than zero. "
               u"Context: \"%s\".",
               context);
        return;
    }
    // Text already on the line pushes the image to the next one. With h 20, a pen at (40, -20)
    // moves to (0, -40).
    if (pen[0] > 0) {
        pen[0] = 0;
        pen[1] -= h;
    }
    // y grows upward and y1 is the top edge. With y1 600, the pen at -40 and a height of 32, the
    // image spans 528 to 560.
    const float bottom = rect.y1 + pen[1] - p.size.y;
    float left = 0;
    if (p.halign == ALIGN_CENTER)
        left = (rect.x0 + rect.x1) / 2 - p.size.x / 2;
    else if (p.halign == ALIGN_RIGHT)
        left = rect.x1 - p.size.x;
    sink->Image(style, p.unnamed, Coord2f{left, bottom}, p.size, p.artSize, p.viewPos, p.viewSize);
    *box = Rect2f{left, bottom, left + p.size.x, bottom + p.size.y};
    // Following text starts directly under the image; in the same example the pen ends at -72.
    pen[1] -= p.size.y;
}

// Strict comparisons, so the zero box of a tag that drew nothing is not valid.
bool Valid(const Rect2f& r) { return r.x1 > r.x0 && r.y1 > r.y0; }

}  // namespace

// The text must be non-null and terminated. The bounds may be null; otherwise they become the
// union of all valid boxes, or stay zero if there were none.
void CtlTextMarkup(const CtlTextStyle& base, const Rect2f& rect, float h, Rect2f* bounds, const char16_t* text,
                   ICtlTextMarkupSink* sink) {
    ASSERTMSG(text, "text");
    Text t{text, text + StrLen(text)};
    const char16_t* p = text;
    float pen[2] = {0, 0};
    // The number of characters still to be taken literally. Markup is read only while it is 0, so
    // a raw base style shows the whole text as it stands.
    uint32_t quote = base.raw ? QUOTE_UNLIMITED : 0;
    bool haveBounds = false;
    if (bounds)
        *bounds = Rect2f{0, 0, 0, 0};
    // An earlier run may have ended with style runs still open, and they must not leak into this
    // one.
    s_styleStack.Clear();
    CtlTextStyle style = base;
    // The style is rebuilt only when the next character is handled, so a change by one tag reaches
    // whatever follows it.
    bool rebuild = false;
    // The first valid box is copied rather than united with the zero rectangle, which would
    // stretch the bounds to the origin.
    auto merge = [&](const Rect2f& box) {
        if (!bounds || !Valid(box))
            return;
        *bounds = haveBounds ? Rect2f{std::fmin(bounds->x0, box.x0), std::fmin(bounds->y0, box.y0),
                                      std::fmax(bounds->x1, box.x1), std::fmax(bounds->y1, box.y1)}
                             : box;
        haveBounds = true;
    };
    while (p < t.end) {
        if (rebuild) {
            style = CurrentStyle(base);
            rebuild = false;
        }
        // Within a quote '<' is plain text: in "<quote=1><b" the second '<' uses up the count and
        // is shown, then "b" follows as ordinary text.
        if (*p == u'<' && quote == 0) {
            const char16_t* tag = p;
            const TagName* found = nullptr;
            // Every name starts with '<', so the second character is the first that can rule a
            // candidate out.
            const char16_t second = p + 1 < t.end ? Fold(p[1]) : char16_t{0};
            for (const TagName& candidate : TAGS) {
                if (Fold(candidate.name[1]) != second)
                    continue;
                if (const uint32_t n = PrefixLength(p, t.end, candidate.name)) {
                    found = &candidate;
                    p += n;
                    break;
                }
            }
            if (!found) {
                // A buffer of its own, because t.Context() supplies the other string of the same
                // message.
                TArray<char16_t> tagContext(256);
                tagContext.Assign(tag, static_cast<unsigned>(std::min<ptrdiff_t>(t.end - tag, 200)));
                tagContext.Add(0);
                Report(u"CtlText::Markup() ERROR: Invalid tag name detected. Tag: \"%s\" Text: \"%s\".",
                       tagContext.Data(), t.Context(text));
                // With the cursor on '>' or at the end, the parameter reading below finds nothing,
                // so an unknown tag logs one problem instead of one for each word.
                while (p < t.end && *p != u'>')
                    ++p;
            }
            TagParams params;
            ConvertParamSeries(t, &p, &params);
            ASSERTMSG(p >= t.end || *p == u'>', "L'>' == *text");
            if (p < t.end)
                ++p;
            if (!found)
                continue;
            if (found->style > 0) {
                // Both fields are set, so nothing depends on what New() leaves in the entry.
                StyleEntry& entry = s_styleStack.New();
                entry.kind = found->id;
                entry.params = params;
                rebuild = true;
                continue;
            }
            if (found->style < 0) {
                // Closes the newest run of the same kind, even under a run of another kind: in
                // "<a=1><c=@Quest></a>" the color stays open. A closing tag with no open run is
                // ignored.
                for (unsigned i = s_styleStack.Count(); i-- > 0;) {
                    if (s_styleStack[i].kind == found->id) {
                        s_styleStack.RemoveAt(i);
                        rebuild = true;
                        break;
                    }
                }
                continue;
            }
            Rect2f box{0, 0, 0, 0};
            switch (found->id) {
            case TAG_BR:
                pen[0] = 0;
                pen[1] -= h;
                break;
            case TAG_BRX:
                // One and a half lines, snapped to pixels.
                pen[0] = 0;
                pen[1] -= FrameSnapToPixels(1.5f * h);
                break;
            case TAG_IMG:
                // For a sink that wants no images the tag has no effect: no line break and no
                // message about its parameters.
                if (sink->WantsImages())
                    MarkupTagImage(t, tag, params, style, rect, h, pen, &box, sink);
                break;
            case TAG_ONOMA:
            case TAG_ONOMA_END: {
                const char16_t ch = found->id == TAG_ONOMA ? char16_t{0x14EC} : char16_t{0x1552};
                // The count returned is not looked at, so the run goes on even if the sink did not
                // take this character.
                sink->Snippet(style, rect, pen, &box, &ch, 1);
                break;
            }
            case TAG_PG:
                // Ends the run at this tag once the pen has left its start; before that the tag is
                // ignored. Bounds merged so far are kept.
                if (pen[0] != 0 || pen[1] != 0)
                    return;
                break;
            case TAG_P:
                pen[0] = 0;
                // Two lines down: the end of the current line and one empty line.
                pen[1] -= 2 * h;
                break;
            case TAG_INS: {
                // A count of 1 is a quoted empty string, which names nothing.
                if (!params.Has(PARAM_UNNAMED_STRING) || params.unnamedAsString.Count() <= 1) {
                    Report(u"CtlText::MarkupTagInsertion() ERROR: The name of what text to insert must be specified. "
                           u"Example: \"<ins=ellipsis>\". Context: \"%s\".",
                           t.Context(tag));
                    break;
                }
                const char16_t* name = params.unnamedAsString.Data();
                uint32_t value;
                if (!FindNamed(INSERTIONS, std::size(INSERTIONS), name, name + params.unnamedAsString.Count() - 1,
                               &value)) {
                    Report(u"CtlText::MarkupTagInsertion() ERROR: The name of what text to insert was not recognized. "
                           u"Example: \"<ins=ellipsis>\". Context: \"%s\".",
                           t.Context(tag));
                    break;
                }
                const char16_t ch = static_cast<char16_t>(value);
                sink->Snippet(style, rect, pen, &box, &ch, 1);
                break;
            }
            case TAG_QUOTE:
                // Without a readable number the rest of the text is literal. A count of 0 leaves
                // markup on.
                quote = params.Has(PARAM_UNNAMED_NUMBER) ? params.unnamed : QUOTE_UNLIMITED;
                break;
            default:
                break;
            }
            merge(box);
            continue;
        }
        const uint32_t remaining = static_cast<uint32_t>(t.end - p);
        uint32_t ideal;
        // A quoted piece is limited only by its count and may contain '<'. Otherwise the piece
        // ends before the next '<', and as p is not on one here, it has at least one character.
        if (quote) {
            ideal = std::min(quote, remaining);
        } else {
            const char16_t* next = p;
            while (next < t.end && *next != u'<')
                ++next;
            ideal = static_cast<uint32_t>(next - p);
        }
        Rect2f box{0, 0, 0, 0};
        const uint32_t consumed = sink->Snippet(style, rect, pen, &box, p, ideal);
        // The steps below rely on this: a larger count would move p past the piece and wrap the
        // quote count.
        ASSERTMSG(consumed <= ideal, "outputSnippetCharCount <= idealSnippetCharCount");
        // A newline drops 2 more than "<br>" does, and the box grows down by the same amount. A
        // box without width stays invalid and is still not merged.
        if (consumed && p[consumed - 1] == u'\n') {
            pen[0] = 0;
            pen[1] -= h + 2;
            box.y0 -= h + 2;
        }
        // An unlimited quote is not counted down, so it lasts to the end of the text.
        if (quote && quote != QUOTE_UNLIMITED)
            quote -= consumed;
        p += consumed;
        merge(box);
        // A sink that takes fewer characters than offered ends the run, and one that takes none
        // cannot make the loop spin. The test comes after the merge, so the part it took is in the
        // bounds.
        if (consumed < ideal)
            break;
    }
}
