/*
 * Writes the usage lines, checks a command line and turns the map's text into a number. The check
 * works in two passes: a walk over argv looks for the program's own address scheme and for the
 * word after a lone -gfx, then the command parser runs with two handlers that report what it
 * cannot place. One OptionCheck on the stack links the passes and the handlers. Usage and check
 * read the same parameter table, so an option added there shows up in both.
 */
#include "Vara/Main/MainOptions.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Services/Cmd/Cmd.h"
#include "Vara/Param/Param.h"

namespace {

constexpr unsigned OPTION_LINE_BYTES = 160;
constexpr unsigned OPTION_NAME_BYTES = 64;
// The graphics factory reads "-gfx <name>", "-gfx=<name>" or "-gfx:<name>".
constexpr char GFX_OPTION[] = "gfx";

// What the check found: the first argument that is no option, and the one
// value that "-gfx <name>" leaves as a free-standing word.
struct OptionCheck {
    // Points into a buffer of MainOptionsCheck, so it is good only while that call runs; null
    // until a lone -gfx with a word after it is seen.
    const char16_t* gfxValue;
    bool gfxValueTaken;
    char* bad;
    unsigned bytes;
    bool failed;
};

void OptionWrite(ConsoleStream stream, const char* text, int length) {
    // A negative length must stop here: cast to size_t it would become a huge count.
    if (length > 0)
        ConsoleWrite(stream, text, static_cast<size_t>(length));
}

const char* OptionValueHint(uint32_t flags) {
    switch (flags & CMD_TYPE_MASK) {
    case CMD_TYPE_STRING: return " <text>";
    case CMD_TYPE_UNSIGNED: return " <number>";
    default: return "";
    }
}

// Only the first failure is kept: later ones return early, so bad is not overwritten.
void OptionFail(OptionCheck* check, const char* prefix, const char16_t* argument) {
    if (check->failed)
        return;
    check->failed = true;
    char name[OPTION_NAME_BYTES * 3];
    StrConvertWideToUtf8(name, argument ? argument : u"", sizeof name);
    StrPrintf(check->bad, check->bytes, "%s%s", prefix, name);
}

void OptionError(const char16_t*, uint32_t errorCode, const char16_t* argument, const char16_t* value,
                 void* userData) {
    OptionCheck* check = static_cast<OptionCheck*>(userData);
    switch (errorCode) {
    case CMD_ERROR_INVALID_ARGUMENT: {
        char name[OPTION_NAME_BYTES];
        StrConvertWideToUtf8(name, argument ? argument : u"", sizeof name);
        // The table does not hold -gfx, so the parser reports it as unknown; that one report is
        // dropped, in any letter case.
        if (StrCmpI(name, GFX_OPTION) != 0)
            OptionFail(check, "-", argument);
        break;
    }
    case CMD_ERROR_INVALID_VALUE: {
        // A number option given something that is no number.
        char16_t text[OPTION_NAME_BYTES * 2];
        // Name and value are joined, so an option n given abc is told as "-n abc".
        StrPrintf(text, OPTION_NAME_BYTES * 2, u"%s %s", argument ? argument : u"", value ? value : u"");
        OptionFail(check, "-", text);
        break;
    }
    default: OptionFail(check, "", argument); break;
    }
}

// A word that follows no option: only the back end after a lone "-gfx".
uint32_t OptionExtraWord(const char16_t* token, void* userData) {
    OptionCheck* check = static_cast<OptionCheck*>(userData);
    // The word is accepted once: in "-gfx null null" the second null fails. Both outcomes return
    // 1; the verdict travels in check alone.
    if (check->gfxValue && !check->gfxValueTaken && StrCmp(token, check->gfxValue) == 0) {
        check->gfxValueTaken = true;
        return 1;
    }
    OptionFail(check, "", token);
    return 1;
}

bool OptionIsLoneGfx(const char* arg) {
    // "-gfx=null" does not match, since its value sits in the same argument and leaves no free
    // word behind.
    return (arg[0] == '-' || arg[0] == '/') && StrCmpI(arg + 1, GFX_OPTION) == 0;
}

}  // namespace

bool MainOptionsWantHelp(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg && (StrCmp(arg, "-h") == 0 || StrCmp(arg, "--help") == 0 || StrCmpI(arg, "-help") == 0))
            return true;
    }
    return false;
}

void MainOptionsWriteUsage(ConsoleStream stream) {
    char line[OPTION_LINE_BYTES];
    OptionWrite(stream, line,
                StrPrintf(line, sizeof line,
                          "Usage: Vl2 [options]\n"
                          "Options (names in any case; a value follows after a space, '=' or ':'):\n"));
    unsigned count = 0;
    const CmdDef* defs = ParamGetDefinitions(&count);
    for (unsigned i = 0; i < count; ++i) {
        // Entries without a name cannot be typed, so they get no line.
        if (!defs[i].name || !defs[i].name[0])
            continue;
        char name[OPTION_NAME_BYTES];
        StrConvertWideToUtf8(name, defs[i].name, sizeof name);
        OptionWrite(stream, line, StrPrintf(line, sizeof line, "  -%s%s\n", name, OptionValueHint(defs[i].flags)));
    }
    OptionWrite(stream, line, StrPrintf(line, sizeof line, "  -gfx <gl|null>\n  -h, --help\n"));
}

bool MainOptionsCheck(int argc, const char* const* argv, char* bad, unsigned bytes) {
    // Cleared first, so a true result leaves bad empty.
    if (bytes)
        bad[0] = 0;
    char16_t scheme[32];
    StrPrintf(scheme, 32, u"%s://", PARAM_URL_PROTOCOL);
    char16_t gfxValue[PARAM_STRING_CHARS] = {};
    OptionCheck check = {nullptr, false, bad, bytes, false};
    for (int i = 1; i < argc; ++i) {
        char16_t wide[PARAM_STRING_CHARS];
        StrConvertUtf8ToWide(wide, argv[i], PARAM_STRING_CHARS);
        // The scheme may stand anywhere in any argument, and it ends the check before the parser
        // has run.
        if (StrStrI(wide, scheme))
            return true;
        if (OptionIsLoneGfx(argv[i]) && i + 1 < argc && !check.gfxValue) {
            StrConvertUtf8ToWide(gfxValue, argv[i + 1], PARAM_STRING_CHARS);
            check.gfxValue = gfxValue;
        }
    }
    unsigned count = 0;
    const CmdDef* defs = ParamGetDefinitions(&count);
    CCmdParser* parser = nullptr;
    // Without a parser nothing can be judged, and the command line passes.
    if (!CmdCreate(count, defs, &parser) || !parser)
        return true;
    parser->Parse(nullptr, OptionExtraWord, OptionError, nullptr, &check);
    parser->Release();
    return !check.failed;
}

MainMapChoice MainOptionsMapNumber(const char16_t* text, uint32_t* mapId) {
    *mapId = 0;
    if (!text || !text[0])
        return MAIN_MAP_UNNAMED;
    // Digits only: no sign, no spaces, no base prefix, so that what the map
    // is called on the command line is what the client travels to.
    uint64_t number = 0;
    for (const char16_t* c = text; *c; ++c) {
        if (*c < u'0' || *c > u'9')
            return MAIN_MAP_NOT_A_NUMBER;
        number = number * 10 + static_cast<uint64_t>(*c - u'0');
        // Tested after every digit, so number is at most UINT32_MAX before the next step and the
        // 64-bit product cannot overflow. 4294967295 passes, 4294967296 does not.
        if (number > UINT32_MAX)
            return MAIN_MAP_NOT_A_NUMBER;
    }
    // "0" and "000" end here, while "007" gives map 7.
    if (!number)
        return MAIN_MAP_NOT_A_NUMBER;
    *mapId = static_cast<uint32_t>(number);
    return MAIN_MAP_NAMED;
}
