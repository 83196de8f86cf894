/*
 * Keeps the client's start-up parameters in three tables, for flags, strings and values, each
 * indexed by the parameter's number less the first number of its kind. ParamParseCommandLine fills
 * them once: the query of an address in the program's scheme comes first, and the switches are
 * read only when there is no such query or it does not parse. Both readers walk the table of
 * ParamGetDefinitions and store through the setters, then the fix-ups overwrite or complete the
 * result. Nothing here takes a lock, so the parse has to finish before other threads read.
 */
#include "Vara/Param/Param.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Services/Cmd/Cmd.h"
#include "Services/MessageBox/MbDlg.h"
#include "Services/Url/Url.h"
#include "Services/Url/UrlQuery.h"
#include "Vara/Param/ParamInt.h"

namespace {

constinit uint32_t s_flags[PARAM_FLAG_TERM - PARAM_FLAG_FIRST] = {};
constinit char16_t s_strings[PARAM_STRING_TERM - PARAM_STRING_FIRST][PARAM_STRING_CHARS] = {};
constinit uint32_t s_values[PARAM_VALUE_TERM - PARAM_VALUE_FIRST] = {};
// The languages are numbered 0 to 5 and -1 stands for an unknown name, so 6 can mean "not looked
// up yet" without clashing with an answer.
constexpr int LANGUAGE_UNREAD = 6;
constinit int s_language = LANGUAGE_UNREAD;
constinit bool s_parsed = false;
constinit bool s_rateWarningShown = false;

// Fix-up rules of the parse: parameters that this edition always sets.
constexpr uint32_t PARAM_FLAG_CLEARED = 10;
constexpr uint32_t PARAM_FLAG_SOURCE_12 = 12;
constexpr uint32_t PARAM_FLAG_FOLLOWS_12 = 13;
constexpr uint32_t PARAM_FLAG_LOOPBACK_SERVERS = 56;
constexpr uint32_t PARAM_FLAG_NAME_LOOKUP = 58;
constexpr uint32_t PARAM_FLAG_NAME_LOOKUP_ALSO = 59;
constexpr char16_t EDITION_LANGUAGE[] = u"chs";
constexpr char16_t LOOPBACK_ADDRESS[] = u"127.0.0.1";
constexpr char16_t DEFAULT_CONTENT_SERVER[] = u"default";

constexpr struct {
    const char16_t* name;
    int language;
} s_languageNames[] = {
    {u"german", LANGUAGE_GERMAN},   {u"french", LANGUAGE_FRENCH},   {u"korean", LANGUAGE_KOREAN},
    {u"spanish", LANGUAGE_SPANISH}, {u"chinesesimplified", LANGUAGE_CHINESE_SIMPLIFIED},
    {u"english", LANGUAGE_ENGLISH},
};

// The range is half open. The answer is returned besides the assertion, so wherever the program
// goes on, a getter falls back to 0 or the empty text and a setter writes nothing.
bool InRange(uint32_t id, uint32_t first, uint32_t term) {
    ASSERTFMT(id >= first && id < term, "MathInRangeFirstTerm(%u, %u, %u)", id, first, term);
    return id >= first && id < term;
}

void ParamIgnoreError(const char16_t*, uint32_t, const char16_t*, const char16_t*, void*) {}

// Copies a value into its slot; the password's source is wiped afterwards.
void ParamStoreString(uint32_t id, char16_t* text) {
    ParamSetString(id, text);
    // The password's text must be non-null and writable, since it is examined and wiped in place;
    // an empty one needs no wipe.
    if (id == PARAM_STRING_PASSWORD && text[0])
        MemClear(text, StrBytes(text));
}

// Each entry overwrites its slot, so the two entries of 126 merely store twice. The password must
// stay a single entry: a second one would read the text already wiped.
void ParamReadFromCmd(CCmdParser* parser) {
    unsigned count = 0;
    const CmdDef* defs = ParamGetDefinitions(&count);
    for (unsigned i = 0; i < count; ++i) {
        const CmdDef& def = defs[i];
        // The mask drops CMD_FLAG_SECRET, so the password and the tokens take the string case.
        switch (def.flags & CMD_TYPE_MASK) {
        case CMD_TYPE_FLAG:
            ASSERTMSG(def.id - PARAM_FLAG_FIRST < PARAM_FLAG_TERM - PARAM_FLAG_FIRST,
                      "ptr->id - PARAM_FLAG_FIRST < arrsize(s_flags)");
            ParamSetFlag(def.id, parser->GetFlag(def.id));
            break;
        case CMD_TYPE_STRING:
            // The subtraction is unsigned, so one comparison checks both ends: number 105 gives
            // 105 - 106 = 4294967295, far above the limit of 44.
            ASSERTMSG(def.id - PARAM_STRING_FIRST < PARAM_STRING_TERM - PARAM_STRING_FIRST,
                      "ptr->id - PARAM_STRING_FIRST < arrsize(s_strings)");
            // The parser owns the text; the password's copy is wiped in place.
            ParamStoreString(def.id, const_cast<char16_t*>(parser->GetString(def.id)));
            break;
        case CMD_TYPE_UNSIGNED:
            ASSERTMSG(def.id - PARAM_VALUE_FIRST < PARAM_VALUE_TERM - PARAM_VALUE_FIRST,
                      "ptr->id - PARAM_VALUE_FIRST < arrsize(s_values)");
            ParamSetValue(def.id, parser->GetUnsigned(def.id));
            break;
        default: ASSERT_NO_VALID_CASE(def.flags & CMD_TYPE_MASK);
        }
    }
}

// What a link in a web page may set: how the client looks and sounds and
// who logs in. Never a path, a server, an install, repair or reset step, nor
// a tool of the developers.
constexpr uint32_t s_urlParams[] = {
    PARAM_FLAG_AUTOLOGIN,       PARAM_FLAG_LOG,           PARAM_FLAG_NOMUSIC,        PARAM_FLAG_NOSOUND,
    PARAM_FLAG_NOVOICE,         PARAM_FLAG_WINDOWED,      PARAM_STRING_DEFAULTCHARNAME, PARAM_STRING_EMAIL,
    PARAM_STRING_LANG,          PARAM_STRING_PASSWORD,    PARAM_STRING_PROVIDER,     PARAM_STRING_PARTNER,
    PARAM_STRING_TOKEN,         PARAM_STRING_TOKENPASSWORD, PARAM_STRING_USERID,     PARAM_VALUE_FPS,
    PARAM_VALUE_MAPVIEWDIST,
};

bool ParamUrlMaySet(uint32_t id) {
    for (uint32_t allowed : s_urlParams) {
        if (allowed == id)
            return true;
    }
    return false;
}

void ParamReadFromUrl(TArray<UrlQueryPair>& pairs) {
    unsigned count = 0;
    const CmdDef* defs = ParamGetDefinitions(&count);
    for (unsigned i = 0; i < count; ++i) {
        const CmdDef& def = defs[i];
        // A query cannot name these entries, so their slots keep what they held instead of being
        // set to 0.
        if (!def.name[0])
            continue;
        char name[PARAM_STRING_CHARS];
        StrConvertWideToUtf8(name, def.name, sizeof name);
        UrlQueryPair* pair = const_cast<UrlQueryPair*>(UrlQueryFind(pairs, name));
        // A refused parameter is handled like an absent one from here on: its slot is still
        // written, with 0 or the empty text. The log gets the name but not the value.
        if (pair && !ParamUrlMaySet(def.id)) {
            LogPrintf(LOG_ERROR, u"The address may not set the parameter '%s': ignored", def.name);
            pair = nullptr;
        }
        switch (def.flags & CMD_TYPE_MASK) {
        // Presence alone sets a flag and the value is not looked at: windowed=1 and windowed=0
        // both store 1.
        case CMD_TYPE_FLAG: ParamSetFlag(def.id, pair ? 1 : 0); break;
        case CMD_TYPE_STRING: {
            char16_t text[PARAM_STRING_CHARS] = {};
            if (pair)
                StrConvertUtf8ToWide(text, pair->value.Str(), PARAM_STRING_CHARS);
            ParamStoreString(def.id, text);
            // ParamStoreString has wiped only the local wide copy. The pair's UTF-8 copy is wiped
            // here, and ParamReadUrlQuery wipes the buffer it parsed from.
            if (pair && def.id == PARAM_STRING_PASSWORD)
                MemClear(pair->value.Data(), pair->value.Length());
            break;
        }
        case CMD_TYPE_UNSIGNED:
            ParamSetValue(def.id, pair ? StrToUnsigned(pair->value.Str(), nullptr, 0) : 0);
            break;
        default: ASSERT_NO_VALID_CASE(def.flags & CMD_TYPE_MASK);
        }
    }
}

// The query of an address in the program's own scheme, when the command
// line holds one: the text after the first '?' that follows the scheme, to
// the end of that argument.
bool ParamReadUrlQuery(const char16_t* commandLine) {
    char16_t prefix[32];
    StrPrintf(prefix, 32, u"%s://", PARAM_URL_PROTOCOL);
    const char16_t* found = StrStrI(commandLine, prefix);
    if (!found)
        return false;
    const char16_t* query = StrChr(found, u'?');
    if (!query)
        return false;
    unsigned length = 1;
    while (query[length] && query[length] != u'"' && query[length] != u' ' && query[length] != u'\t')
        ++length;
    TString<char> utf8;
    utf8.AssignToUtf8(TStrView<char16_t>(query + 1, length));
    TArray<UrlQueryPair> pairs;
    const bool parsed = UrlQueryParse(&pairs, utf8.Str(), static_cast<int>(utf8.Length()));
    // After a failed parse no parameter has been stored yet, and the false result makes the caller
    // read the switches instead.
    if (parsed)
        ParamReadFromUrl(pairs);
    MemClear(utf8.Data(), utf8.Length());
    return parsed;
}

void ParamReadCommandLine() {
    unsigned count = 0;
    const CmdDef* defs = ParamGetDefinitions(&count);
    CCmdParser* parser = nullptr;
    // Without a parser the tables stay as they are, and the fix-ups still run afterwards.
    if (!CmdCreate(count, defs, &parser) || !parser)
        return;
    parser->Parse(nullptr, nullptr, ParamIgnoreError, nullptr, nullptr);
    ParamReadFromCmd(parser);
    parser->Release();
}

// Has to run after the reading, which writes every named entry and would undo these settings. The
// language, for one, replaces whatever was given.
void ParamApplyFixUps() {
    ParamSetFlag(PARAM_FLAG_CLEARED, 0);
    if (ParamGetFlag(PARAM_FLAG_SOURCE_12))
        ParamSetFlag(PARAM_FLAG_FOLLOWS_12, 1);
    ParamSetString(PARAM_STRING_LANG, EDITION_LANGUAGE);
    ParamSetFlag(PARAM_FLAG_YOTD, 1);
    // This overrides servers that were given explicitly, unlike the content server below, which
    // only fills an empty slot.
    if (ParamGetFlag(PARAM_FLAG_LOOPBACK_SERVERS)) {
        ParamSetString(PARAM_STRING_AUTHSRV, LOOPBACK_ADDRESS);
        ParamSetString(PARAM_STRING_PORTAL, LOOPBACK_ADDRESS);
    }
    // The art catalog's name-lookup mode is switched by the catalog itself
    // when it reads flag 58: this build's catalog has no such mode yet.
    if (ParamGetFlag(PARAM_FLAG_NAME_LOOKUP_ALSO))
        ParamSetFlag(PARAM_FLAG_NAME_LOOKUP, 1);
    if (ParamIsStringEmpty(PARAM_STRING_ASSETSRV))
        ParamSetString(PARAM_STRING_ASSETSRV, DEFAULT_CONTENT_SERVER);
}

}  // namespace

void ParamParseCommandLine() {
    if (s_parsed)
        return;
    // Set before the work, so a parse that fails is not tried again; only ParamReset allows
    // another.
    s_parsed = true;
    if (!ParamReadUrlQuery(EnvGetCommandLine(true)))
        ParamReadCommandLine();
    ParamApplyFixUps();
}

void ParamReset() {
    MemClear(s_flags, sizeof s_flags);
    MemClear(s_strings, sizeof s_strings);
    MemClear(s_values, sizeof s_values);
    s_language = LANGUAGE_UNREAD;
    s_parsed = false;
    s_rateWarningShown = false;
    // The slot was zeroed above without being decrypted, so the protected state must go too: a
    // later ParamUnprotectPassword would otherwise XOR the key stream into the zeros and leave
    // garbage as the password.
    ParamResetPassword();
}

uint32_t ParamGetFlag(uint32_t paramFlag) {
    return InRange(paramFlag, PARAM_FLAG_FIRST, PARAM_FLAG_TERM) ? s_flags[paramFlag - PARAM_FLAG_FIRST] : 0;
}

void ParamSetFlag(uint32_t paramFlag, uint32_t value) {
    if (InRange(paramFlag, PARAM_FLAG_FIRST, PARAM_FLAG_TERM))
        s_flags[paramFlag - PARAM_FLAG_FIRST] = value ? 1 : 0;
}

char16_t* ParamGetString(uint32_t paramString) {
    static char16_t s_empty[1];
    if (!InRange(paramString, PARAM_STRING_FIRST, PARAM_STRING_TERM)) {
        // The caller may have written to the buffer returned earlier, so the terminator is put
        // back each time.
        s_empty[0] = 0;
        return s_empty;
    }
    return s_strings[paramString - PARAM_STRING_FIRST];
}

// For the password the answer holds only while the slot is unprotected, because
// ParamProtectPassword encrypts it in place.
bool ParamIsStringEmpty(uint32_t paramString) { return !ParamGetString(paramString)[0]; }

// Null counts as the empty text. A new PARAM_STRING_LANG no longer changes ParamGetLanguage once
// that has answered.
void ParamSetString(uint32_t paramString, const char16_t* text) {
    if (InRange(paramString, PARAM_STRING_FIRST, PARAM_STRING_TERM))
        StrCopy(s_strings[paramString - PARAM_STRING_FIRST], text ? text : u"", PARAM_STRING_CHARS);
}

uint32_t ParamGetValue(uint32_t paramValue) {
    return InRange(paramValue, PARAM_VALUE_FIRST, PARAM_VALUE_TERM) ? s_values[paramValue - PARAM_VALUE_FIRST] : 0;
}

void ParamSetValue(uint32_t paramValue, uint32_t value) {
    if (InRange(paramValue, PARAM_VALUE_FIRST, PARAM_VALUE_TERM))
        s_values[paramValue - PARAM_VALUE_FIRST] = value;
}

void ParamClearValue(uint32_t paramValue) { ParamSetValue(paramValue, 0); }

uint32_t ParamGetDownloadRate() {
    const char16_t* rate = ParamGetString(PARAM_STRING_DOWNLOAD_RATE);
    if (!StrCmpI(rate, u"off"))
        return PARAM_DOWNLOAD_RATE_OFF;
    if (!StrCmpI(rate, u"idle"))
        return PARAM_DOWNLOAD_RATE_IDLE;
    if (!StrCmpI(rate, u"full"))
        return PARAM_DOWNLOAD_RATE_FULL;
    if (rate[0] && !s_rateWarningShown) {
        // Set before the box opens, so a call made while it is showing does not open a second one.
        s_rateWarningShown = true;
        // Large enough for the longest message: 71 fixed characters and at most 255 of the word
        // make 326, below 512.
        char16_t text[2 * PARAM_STRING_CHARS];
        StrPrintf(text, 2 * PARAM_STRING_CHARS,
                  u"Unrecognized download rate passed: %s.  Use off, idle (default), or full.", rate);
        ParamShowWarning(text);
    }
    return PARAM_DOWNLOAD_RATE_NONE;
}

int ParamGetLanguage() {
    if (s_language != LANGUAGE_UNREAD)
        return s_language;
    const char16_t* lang = ParamGetString(PARAM_STRING_LANG);
    // An unknown name is remembered as well: -1 differs from LANGUAGE_UNREAD, so the next call
    // returns it without searching again.
    s_language = -1;
    for (const auto& entry : s_languageNames) {
        if (!StrCmpI(lang, entry.name)) {
            s_language = entry.language;
            break;
        }
    }
    return s_language;
}

void ParamShowWarning(const char16_t* text) { MbShow(u"Command-line warning", text, u"Okay", URL_ID_NONE, 0); }
