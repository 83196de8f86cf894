/*
 * Matches command-line tokens against a table of definitions and keeps the resulting values for
 * the getters. CmdSetDefinitions must come first: it builds the entries, the order of positional
 * arguments and the id index. Parse then splits either a given text or the process's own arguments
 * into tokens, and CmdParseToken sends each one to a waiting switch, the flag parser, a file, the
 * rest callback or the positional list. CmdParseState carries the waiting switch and the
 * positional count from token to token, while CmdAssign stores values in the parser's entries,
 * where they stay until assigned again or redefined.
 */
#include "Services/Cmd/CmdInt.h"

#include "Core/Basics/StrArray.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

#include <bit>

namespace {

// Tokens of the command line and of response files.
constexpr char16_t TOKEN_SEPARATORS[] = u" \"\t\r\n\x1a";
// Pieces of a flagged token.
constexpr char16_t PIECE_SEPARATORS[] = u" \"\t\r\n\x1a-/=:+";

constexpr char16_t EMPTY_STRING[] = u"";

uint32_t TypeOf(const CmdEntry& entry) { return entry.flags & CMD_TYPE_MASK; }
// Entries without position bits are found by name; the others are filled by their order alone.
bool IsFlagged(const CmdEntry& entry) { return (entry.flags & CMD_POS_MASK) == 0; }
bool CaseSensitive(const CmdEntry& entry) { return entry.flags & CMD_FLAG_CASE_SENSITIVE; }

bool SameChars(const CmdEntry& entry, const char16_t* a, const char16_t* b, unsigned count) {
    return (CaseSensitive(entry) ? StrCmp(a, b, count) : StrCmpI(a, b, count)) == 0;
}

// The characters of TOKEN_SEPARATORS without the double quote, so skipping blanks before the rest
// of a line keeps a quote that opens it.
bool IsBlank(char16_t ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == 0x1A; }

// Sets the entry from the text of its value. A bad value is reported and
// leaves what the conversion read; the assignment itself never fails.
void CmdAssign(CmdParseState* state, CmdEntry& entry, const char16_t* value) {
    // Set before the conversion, so an argument with a bad value still counts as given.
    entry.given = 1;
    bool bad = false;
    switch (TypeOf(entry)) {
        // Without a sign a flag takes the opposite of its default: naming one that is on by
        // default turns it off. Otherwise only the first character decides, and it must be '+' or
        // '-'.
        case CMD_TYPE_FLAG:
            if (!value[0])
                entry.value.flag = (entry.flags & CMD_FLAG_DEFAULT_ON) ? 0 : 1;
            else if (value[0] == '+')
                entry.value.flag = 1;
            else if (value[0] == '-')
                entry.value.flag = 0;
            else
                bad = true;
            break;
        case CMD_TYPE_FLOAT: {
            const char16_t* end = value;
            entry.value.number = StrToFloat(value, &end);
            // Text left after the number makes the value bad: "1.5x" is reported, yet 1.5 stays
            // stored. An empty text leaves nothing over and is not reported. The two integer types
            // work the same way.
            bad = *end != 0;
            break;
        }
        case CMD_TYPE_INT: {
            const char16_t* end = value;
            entry.value.integer = StrToLong(value, &end, 0);
            bad = *end != 0;
            break;
        }
        // A repeated switch replaces its text, which ends any pointer GetString gave out before.
        // The old copy is freed first, so value must not point into it.
        case CMD_TYPE_STRING:
            if (entry.ownedString)
                MemFree(entry.ownedString, __FILE__, __LINE__);
            entry.ownedString = StrDup(value);
            entry.value.string = entry.ownedString;
            break;
        case CMD_TYPE_UNSIGNED: {
            const char16_t* end = value;
            entry.value.unsignedValue = StrToUnsigned(value, &end, 0);
            bad = *end != 0;
            break;
        }
        default: ASSERT_NO_VALID_CASE(TypeOf(entry));
    }
    if (bad)
        CmdReportError(state, CMD_ERROR_INVALID_VALUE, entry.name, value);
}

// A token that begins with '-' or '/'.
bool CmdParseFlagToken(CmdParseState* state, const char16_t* token) {
    // Each round cuts one piece at a separator, so one token can hold several switches: "-a/b"
    // sets flags a and b. A name that contains a piece separator could not be matched whole. A
    // token of separators alone, such as "-", is accepted and does nothing.
    const char16_t* p = token;
    TString<char16_t> piece;
    for (;;) {
        while (*p && StrChr(PIECE_SEPARATORS, *p))
            ++p;
        if (!*p)
            return true;
        const char16_t* start = p;
        while (*p && !StrChr(PIECE_SEPARATORS, *p))
            ++p;
        piece.Assign(start, 0, static_cast<unsigned>(p - start));
        const char16_t ender = *p;

        const char16_t* cursor = piece.Str();
        // -1 means no preceding name, so the match starts from whole names only.
        int entry = -1;
        if (!CmdMatchName(state->parser, &cursor, &entry)) {
            CmdReportError(state, CMD_ERROR_INVALID_ARGUMENT, cursor, nullptr);
            return false;
        }
        // Flags run together: "-nosoundnomusic".
        while (*cursor && TypeOf(state->Entry(entry)) == CMD_TYPE_FLAG) {
            CmdAssign(state, state->Entry(entry), EMPTY_STRING);
            if (!CmdMatchName(state->parser, &cursor, &entry)) {
                CmdReportError(state, CMD_ERROR_INVALID_ARGUMENT, cursor, nullptr);
                return false;
            }
        }
        CmdEntry& matched = state->Entry(entry);
        // Everything after the sign is the value, further separators included: "-path=/a/b"
        // assigns "/a/b".
        if (ender == '=' || ender == ':') {
            CmdAssign(state, matched, p + 1);
            return true;
        }
        // The value may be attached, as in "-w640" for an entry w, or be the whole next token, for
        // which pending remembers the entry.
        if (TypeOf(matched) != CMD_TYPE_FLAG) {
            if (*cursor)
                CmdAssign(state, matched, cursor);
            else
                state->pending = entry;
            return true;
        }
        // The sign belongs to the flag before it: in "-sound-music" the first flag is set to 0 and
        // music is read as the next piece.
        if (ender == '+' || ender == '-') {
            const char16_t sign[2] = {ender, 0};
            CmdAssign(state, matched, sign);
            ++p;
        } else {
            CmdAssign(state, matched, EMPTY_STRING);
        }
    }
}

// Positional entries are filled in the order CmdSetDefinitions laid down. Tokens beyond them go to
// the extra-argument callback; if there is none or it refuses, the token is an error.
bool CmdParsePositional(CmdParseState* state, const char16_t* token, bool previous) {
    if (state->positionalCount < state->Positional().Count()) {
        CmdAssign(state, state->Entry(state->Positional()[state->positionalCount++]), token);
        return true;
    }
    // An accepted extra argument has no verdict of its own, so the result so far passes through
    // unchanged.
    if (state->extraArgProc && state->extraArgProc(token, state->userData))
        return previous;
    CmdReportError(state, CMD_ERROR_TOO_MANY, token, nullptr);
    return false;
}

// One token of a command line; rest is what follows it, for "#".
bool CmdParseToken(CmdParseState* state, const char16_t* token, const char16_t* rest, bool previous, bool* stop) {
    // Comes before the tests of the first character so that a value may begin with '-', '/', '@'
    // or '#': "-offset -5" assigns -5.
    if (state->pending >= 0) {
        const int pending = state->pending;
        state->pending = -1;
        CmdAssign(state, state->Entry(static_cast<unsigned>(pending)), token);
        return true;
    }
    if (token[0] == '-' || token[0] == '/')
        return CmdParseFlagToken(state, token);
    if (token[0] == '@')
        return CmdParseFile(state, token + 1);
    // Only a lone "#" ends the parsing; "#x" is a positional argument. The stop holds even without
    // a rest callback.
    if (token[0] == '#' && !token[1]) {
        while (IsBlank(*rest))
            ++rest;
        if (state->restProc)
            state->restProc(rest, state->userData);
        *stop = true;
        return previous;
    }
    return CmdParsePositional(state, token, previous);
}

// The process's argument vector from the command line the environment keeps,
// undoing its quoting: blanks separate arguments outside double quotes, and
// backslashes escape a double quote (2n + 1 before one give n and the quote).
void CmdSplitProcessLine(const char16_t* line, TArray<TString<char16_t>>* args) {
    const char16_t* p = line;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            return;
        // Created before any character is read, so an argument written as "" is kept as an empty
        // one.
        TString<char16_t>& arg = args->New();
        arg.Append(EMPTY_STRING);
        // A quote only switches this state and is not copied: a"b c"d gives the single argument ab
        // cd. An unclosed quote runs to the end of the line.
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            unsigned backslashes = 0;
            while (*p == '\\') {
                ++backslashes;
                ++p;
            }
            if (*p == '"') {
                // Three backslashes before a quote give one backslash and a literal quote; two
                // give one backslash and switch the quoting.
                for (unsigned i = 0; i < backslashes / 2; ++i)
                    arg.AppendChar('\\');
                if (backslashes % 2)
                    arg.AppendChar('"');
                else
                    quoted = !quoted;
                ++p;
            } else {
                // Backslashes not followed by a quote are kept as they are, so C:\dir survives.
                for (unsigned i = 0; i < backslashes; ++i)
                    arg.AppendChar('\\');
                // Tested again because the backslashes may have been the argument's last
                // characters; without this a blank would be taken in, or reading would pass the
                // terminator.
                if (*p && (quoted || (*p != ' ' && *p != '\t')))
                    arg.AppendChar(*p++);
            }
        }
    }
}

bool CmdParseProcessArgs(CmdParseState* state) {
    TArray<TString<char16_t>> args;
    CmdSplitProcessLine(EnvGetCommandLine(true), &args);
    bool result = true;
    // Starts at 1 because argument 0 is the program's name.
    for (unsigned i = 1; i < args.Count(); ++i) {
        // What "#" hands on: the arguments after it, quoted where they hold blanks.
        TString<char16_t> rest;
        bool stop = false;
        if (args[i] == u"#") {
            for (unsigned j = i + 1; j < args.Count(); ++j) {
                if (rest.Length())
                    rest.AppendChar(' ');
                // An empty argument is quoted too, or it would vanish from the text: the arguments
                // a b, an empty one and c become "a b" "" c.
                const bool quote = !args[j].Length() || StrChr(args[j].Str(), u' ') || StrChr(args[j].Str(), u'\t');
                if (quote)
                    rest.AppendChar('"');
                rest.Append(args[j].Str());
                if (quote)
                    rest.AppendChar('"');
            }
        }
        // Each argument is one token whatever blanks it holds, unlike in CmdParseText, which
        // splits again at separators.
        result = CmdParseToken(state, args[i].Str(), rest.Str(), result, &stop);
        if (stop)
            break;
    }
    return result;
}

}  // namespace

// ---- Errors ----

void CmdReportError(CmdParseState* state, uint32_t errorCode, const char16_t* argument, const char16_t* value) {
    if (!state->errorProc)
        return;
    // Room for both texts plus 256 characters for the fixed wording and the terminator; a new
    // message has to fit its wording into that.
    const unsigned chars = (argument ? StrLen(argument) : 0) + (value ? StrLen(value) : 0) + 256;
    TString<char16_t> message;
    message.GrowFor(chars);
    switch (errorCode) {
        case CMD_ERROR_INVALID_ARGUMENT: message.Printf(u"Invalid argument: %s", argument); break;
        case CMD_ERROR_INVALID_FILE: message.Printf(u"Invalid file: %s", argument); break;
        case CMD_ERROR_INVALID_VALUE: message.Printf(u"Argument %s invalid value: %s", argument, value); break;
        case CMD_ERROR_TOO_FEW: message.Printf(u"Too few arguments"); break;
        case CMD_ERROR_TOO_MANY: message.Printf(u"Too many arguments: %s", argument); break;
        default: ASSERT_NO_VALID_CASE(errorCode);
    }
    // The message is a local string, so the callback must copy it to keep it.
    state->errorProc(message.Str(), errorCode, argument, value, state->userData);
}

// ---- Names ----

bool CmdMatchName(const CCmdParser* parser, const char16_t** cursor, int* inOutEntry) {
    const char16_t* text = *cursor;
    const CmdEntry* previous = *inOutEntry >= 0 ? &parser->m_entries[static_cast<unsigned>(*inOutEntry)] : nullptr;
    // After a previous name, the next may leave out a beginning it shares with it, longest first.
    // With flags nosound and nomusic, "nosoundmusic" sets both: at prefix 2 the shared "no" is
    // supplied and "music" completes the second name. Prefix 0 is the plain match.
    for (int prefix = previous ? static_cast<int>(previous->nameLength) : 0; prefix >= 0; --prefix) {
        const unsigned p = static_cast<unsigned>(prefix);
        int best = -1;
        unsigned bestLength = 0;
        for (unsigned i = 0; i < parser->m_entries.Count(); ++i) {
            const CmdEntry& entry = parser->m_entries[i];
            if (!IsFlagged(entry) || !entry.nameLength)
                continue;
            // Skips names shorter than the best so far, and names that add nothing to the prefix.
            // The latter would match without moving the cursor, and the loop over joined flags
            // would never end. It also keeps the subtraction below from wrapping.
            if (entry.nameLength < p + bestLength || (p && entry.nameLength <= p))
                continue;
            if (p && !SameChars(entry, entry.name, previous->name, p))
                continue;
            const unsigned length = entry.nameLength - p;
            if (!SameChars(entry, text, entry.name + p, length))
                continue;
            // With entries w and width, the text "width" picks width. Of two equal names the first
            // wins when the text ends there, the last when more follows.
            if (length >= bestLength) {
                best = static_cast<int>(i);
                bestLength = length;
                if (!text[length])
                    break;
            }
        }
        if (best >= 0) {
            *cursor = text + bestLength;
            *inOutEntry = best;
            return true;
        }
    }
    return false;
}

// ---- Text ----

bool CmdParseText(CmdParseState* state, const char16_t* text) {
    // The cursor stands behind the current token, so it serves as the rest for "#". A text without
    // tokens gives true.
    const char16_t* cursor = text;
    bool result = true;
    TArray<char16_t> token;
    for (;;) {
        token.Clear();
        if (!StrTokenizeToArray(&cursor, &token, TOKEN_SEPARATORS))
            return result;
        bool stop = false;
        result = CmdParseToken(state, token.Data(), cursor, result, &stop);
        if (stop)
            return result;
    }
}

// ---- The parser ----

bool CmdCreate(unsigned count, const CmdDef* defs, CCmdParser** outParser) {
    CCmdParser* parser = MemNew<CCmdParser>(MemCategoryGetUncategorized());
    CmdSetDefinitions(parser, defs, count);
    *outParser = parser;
    return true;
}

void CmdSetDefinitions(CCmdParser* parser, const CmdDef* defs, unsigned count) {
    // Must run before the entries are overwritten, since they hold the only pointers to the owned
    // strings.
    parser->FreeStrings();
    parser->m_entries.SetCount(count);
    parser->m_positional.Clear();
    parser->m_requiredCount = 0;
    uint32_t largestId = 0;
    for (unsigned loop = 0; loop < count; ++loop) {
        const CmdDef& def = defs[loop];
        const bool flagged = (def.flags & CMD_POS_MASK) == 0;
        ASSERTMSG(flagged || !def.name, "flagged || !def[loop].name");
        CmdEntry& entry = parser->m_entries[loop];
        entry = CmdEntry{};
        entry.flags = def.flags;
        // Only the pointer is kept, so the name's text must outlive the parser's use of it; the
        // array of definitions need not.
        entry.name = def.name;
        entry.id = def.id;
        entry.nameLength = def.name ? StrLen(def.name) : 0;
        const uint32_t argType = def.flags & CMD_TYPE_MASK;
        switch (argType) {
            case CMD_TYPE_FLAG: entry.value.flag = (def.flags & CMD_FLAG_DEFAULT_ON) ? 1 : 0; break;
            case CMD_TYPE_FLOAT: entry.value.number = 0; break;
            case CMD_TYPE_INT: entry.value.integer = 0; break;
            // The shared empty text is not owned; FreeStrings looks at ownedString alone and
            // leaves it be.
            case CMD_TYPE_STRING: entry.value.string = EMPTY_STRING; break;
            case CMD_TYPE_UNSIGNED: entry.value.unsignedValue = 0; break;
            default: ASSERT_NO_VALID_CASE(argType);
        }
        if ((def.flags & CMD_POS_MASK) == CMD_POS_REQUIRED)
            ++parser->m_requiredCount;
        if (def.id > largestId)
            largestId = def.id;
    }
    // Two passes put required arguments before optional ones whatever their order in the table:
    // optional, required, required gives the indexes 1, 2, 0. CmdCheckRequired relies on this when
    // it compares only counts.
    for (uint32_t kind : {CMD_POS_REQUIRED, CMD_POS_OPTIONAL}) {
        for (unsigned i = 0; i < count; ++i) {
            if ((defs[i].flags & CMD_POS_MASK) == kind)
                parser->m_positional.Add(i);
        }
    }
    // Bounds the index to twice the number of entries, so one large id does not inflate it: ids 1,
    // 2 and 500 give min(501, 6) = 6 slots, and 500 is found by the scan in EntryById. The sum is
    // 64 bits wide so that the largest id does not wrap to 0. No definitions give no slots.
    const uint64_t indexSize = uint64_t{largestId} + 1 < uint64_t{2} * count ? uint64_t{largestId} + 1 : 2ull * count;
    parser->m_idIndex.Clear();
    parser->m_idIndex.SetCount(static_cast<unsigned>(indexSize));
    for (unsigned i = 0; i < count; ++i) {
        // Of two entries that share an indexed id, the later one is found.
        if (defs[i].id < indexSize)
            parser->m_idIndex[defs[i].id] = i;
    }
}

// Leaves value.string pointing at freed text, so the entries must be reset or destroyed right
// after, as both callers do.
void CCmdParser::FreeStrings() {
    for (CmdEntry& entry : m_entries) {
        if (entry.ownedString)
            MemFree(entry.ownedString, __FILE__, __LINE__);
        entry.ownedString = nullptr;
    }
}

CCmdParser::~CCmdParser() { FreeStrings(); }

// The last reference deletes the parser, and with it the texts its string getters returned.
void CCmdParser::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (--m_refCount)
        return;
    MemDelete(this);
}

// Enough filled positions mean that all required ones are filled, because they come first.
bool CmdCheckRequired(CmdParseState* state, unsigned requiredCount) {
    if (state->positionalCount < requiredCount) {
        CmdReportError(state, CMD_ERROR_TOO_FEW, nullptr, nullptr);
        return false;
    }
    return true;
}

bool CCmdParser::Parse(CmdRestProc restProc, CmdExtraArgProc extraArgProc, CmdErrorProc errorProc,
                       const char16_t* commandLine, void* userData) {
    CmdParseState state;
    state.parser = this;
    state.restProc = restProc;
    state.extraArgProc = extraArgProc;
    state.errorProc = errorProc;
    state.userData = userData;
    // A null command line selects the process's own arguments; an empty one is parsed as a text
    // without tokens. The state is new for each call, but the entries are not reset, so a second
    // Parse adds to the values of the first.
    const bool result = commandLine ? CmdParseText(&state, commandLine) : CmdParseProcessArgs(&state);
    // Too few arguments are reported only when the tokens gave true, so that error does not follow
    // a failed result.
    return result && CmdCheckRequired(&state, m_requiredCount);
}

// ---- Getters ----

const CmdEntry* CCmdParser::EntryByName(const char16_t* name) const {
    // Follows the command line's own matching, including each entry's case rule. Positional
    // entries have no name and can be reached only by id.
    const char16_t* cursor = name;
    int entry = -1;
    return name && CmdMatchName(this, &cursor, &entry) ? &m_entries[static_cast<unsigned>(entry)] : nullptr;
}

const CmdEntry* CCmdParser::EntryById(uint32_t id) const {
    // The id is compared because a slot may belong to no definition. Ids beyond the index are
    // found by the scan.
    if (id < m_idIndex.Count() && m_entries[m_idIndex[id]].id == id)
        return &m_entries[m_idIndex[id]];
    for (const CmdEntry& entry : m_entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

namespace {

// A getter does not convert: it reads the value word as the asked type.
uint32_t Word(const CmdEntry* entry) { return entry ? entry->value.unsignedValue : 0; }
// The type is checked here because the word of a number or flag must not be used as a pointer.
// Unknown entries also give the empty text, never null.
const char16_t* Text(const CmdEntry* entry) {
    return entry && TypeOf(*entry) == CMD_TYPE_STRING ? entry->value.string : EMPTY_STRING;
}

}  // namespace

uint32_t CCmdParser::GetFlag(const char16_t* name) const { return Word(EntryByName(name)); }
uint32_t CCmdParser::GetFlag(uint32_t id) const { return Word(EntryById(id)); }
// Copies the bits: an integer entry holding 1 does not read as 1.0. An unknown name or id gives 0.
float CCmdParser::GetFloat(const char16_t* name) const { return std::bit_cast<float>(Word(EntryByName(name))); }
float CCmdParser::GetFloat(uint32_t id) const { return std::bit_cast<float>(Word(EntryById(id))); }
int32_t CCmdParser::GetInt(const char16_t* name) const { return static_cast<int32_t>(Word(EntryByName(name))); }
int32_t CCmdParser::GetInt(uint32_t id) const { return static_cast<int32_t>(Word(EntryById(id))); }
// The pointer belongs to the parser and lasts until the entry is assigned again, the definitions
// are replaced or the parser is deleted.
const char16_t* CCmdParser::GetString(const char16_t* name) const { return Text(EntryByName(name)); }
const char16_t* CCmdParser::GetString(uint32_t id) const { return Text(EntryById(id)); }
uint32_t CCmdParser::GetUnsigned(const char16_t* name) const { return Word(EntryByName(name)); }
uint32_t CCmdParser::GetUnsigned(uint32_t id) const { return Word(EntryById(id)); }
// Tells a default from the same value given explicitly, which the value getters cannot. An unknown
// name gives 0.
uint32_t CCmdParser::WasGiven(const char16_t* name) const {
    const CmdEntry* entry = EntryByName(name);
    return entry ? entry->given : 0;
}
uint32_t CCmdParser::WasGiven(uint32_t id) const {
    const CmdEntry* entry = EntryById(id);
    return entry ? entry->given : 0;
}
