// The definition table the command-line parser is given: every parameter
// number once (126 twice), in the order the parser sees them. Names are
// matched ignoring case; an empty name can never be given.

#include <array>

#include "Core/Basics/ArgSecret.h"
#include "Services/Cmd/Cmd.h"
#include "Vara/Param/Param.h"

namespace {

constexpr uint32_t PARAM_TYPE_FLAG = CMD_TYPE_FLAG;
constexpr uint32_t PARAM_TYPE_STRING = CMD_TYPE_STRING;
constexpr uint32_t PARAM_TYPE_VALUE = CMD_TYPE_UNSIGNED;
// A mark on top of the string type, not a type of its own: the parse stores such an entry as a
// string, while ParamBuildSwitches turns the mark into ARG_SWITCH_SECRET.
constexpr uint32_t PARAM_TYPE_SECRET = CMD_TYPE_STRING | CMD_FLAG_SECRET;

// Each entry holds type, name and number, and the order here becomes places 0 to 60 of the final
// table. Naming a number that has one unnamed entry, such as flag 57, moves it out of the unnamed
// part: the total of 162 stays, and the count asserted below becomes 62.
constexpr CmdDef s_named[] = {
    {PARAM_TYPE_FLAG, u"32", PARAM_FLAG_32},
    {PARAM_TYPE_FLAG, u"allowinstall", PARAM_FLAG_ALLOWINSTALL},
    {PARAM_TYPE_FLAG, u"analyze", PARAM_FLAG_ANALYZE},
    {PARAM_TYPE_FLAG, u"analyzeFull", PARAM_FLAG_ANALYZE_FULL},
    {PARAM_TYPE_STRING, u"assetsrv", PARAM_STRING_ASSETSRV},
    {PARAM_TYPE_STRING, u"audio", PARAM_STRING_AUDIO},
    {PARAM_TYPE_STRING, u"authsrv", PARAM_STRING_AUTHSRV},
    {PARAM_TYPE_FLAG, u"autologin", PARAM_FLAG_AUTOLOGIN},
    {PARAM_TYPE_FLAG, u"bmp", PARAM_FLAG_BMP},
    {PARAM_TYPE_STRING, u"defaultcharname", PARAM_STRING_DEFAULTCHARNAME},
    {PARAM_TYPE_FLAG, u"dvdInstall", PARAM_FLAG_DVD_INSTALL},
    {PARAM_TYPE_FLAG, u"dx9single", PARAM_FLAG_DX9_SINGLE},
    {PARAM_TYPE_FLAG, u"forwardrenderer", PARAM_FLAG_FORWARD_RENDERER},
    {PARAM_TYPE_FLAG, u"yotd", PARAM_FLAG_YOTD},
    {PARAM_TYPE_FLAG, u"chunkedpatching", PARAM_FLAG_CHUNKED_PATCHING},
    {PARAM_TYPE_STRING, u"cinema", PARAM_STRING_CINEMA},
    {PARAM_TYPE_STRING, u"clientPort", PARAM_STRING_CLIENT_PORT},
    {PARAM_TYPE_FLAG, u"copydat", PARAM_FLAG_COPYDAT},
    {PARAM_TYPE_FLAG, u"cuda", PARAM_FLAG_CUDA},
    {PARAM_TYPE_STRING, u"dat", PARAM_STRING_DAT},
    {PARAM_TYPE_FLAG, u"diag", PARAM_FLAG_DIAG},
    {PARAM_TYPE_STRING, u"email", PARAM_STRING_EMAIL},
    {PARAM_TYPE_FLAG, u"exit", PARAM_FLAG_EXIT},
    {PARAM_TYPE_VALUE, u"fps", PARAM_VALUE_FPS},
    {PARAM_TYPE_FLAG, u"image", PARAM_FLAG_IMAGE},
    {PARAM_TYPE_FLAG, u"isrelaunch", PARAM_FLAG_IS_RELAUNCH},
    {PARAM_TYPE_STRING, u"lang", PARAM_STRING_LANG},
    {PARAM_TYPE_FLAG, u"localdat", PARAM_FLAG_LOCALDAT},
    {PARAM_TYPE_FLAG, u"log", PARAM_FLAG_LOG},
    {PARAM_TYPE_STRING, u"map", PARAM_STRING_MAP},
    {PARAM_TYPE_VALUE, u"mapviewdist", PARAM_VALUE_MAPVIEWDIST},
    {PARAM_TYPE_FLAG, u"mce", PARAM_FLAG_MCE},
    {PARAM_TYPE_FLAG, u"maploadinfo", PARAM_FLAG_MAPLOADINFO},
    {PARAM_TYPE_FLAG, u"multi", PARAM_FLAG_MULTI},
    {PARAM_TYPE_FLAG, u"nodelta", PARAM_FLAG_NODELTA},
    {PARAM_TYPE_FLAG, u"nomusic", PARAM_FLAG_NOMUSIC},
    {PARAM_TYPE_FLAG, u"nopatchui", PARAM_FLAG_NOPATCHUI},
    {PARAM_TYPE_FLAG, u"nopatch", PARAM_FLAG_NOPATCH},
    {PARAM_TYPE_FLAG, u"nosound", PARAM_FLAG_NOSOUND},
    {PARAM_TYPE_FLAG, u"novoice", PARAM_FLAG_NOVOICE},
    {PARAM_TYPE_FLAG, u"noui", PARAM_FLAG_NOUI},
    {PARAM_TYPE_SECRET, u"password", PARAM_STRING_PASSWORD},
    {PARAM_TYPE_VALUE, u"patchconnections", PARAM_VALUE_PATCHCONNECTIONS},
    {PARAM_TYPE_FLAG, u"perf", PARAM_FLAG_PERF},
    {PARAM_TYPE_STRING, u"portal", PARAM_STRING_PORTAL},
    {PARAM_TYPE_STRING, u"portalalias", PARAM_STRING_PORTALALIAS},
    {PARAM_TYPE_FLAG, u"prefreset", PARAM_FLAG_PREFRESET},
    {PARAM_TYPE_FLAG, u"shareArchive", PARAM_FLAG_SHARE_ARCHIVE},
    {PARAM_TYPE_FLAG, u"repair", PARAM_FLAG_REPAIR},
    {PARAM_TYPE_SECRET, u"token", PARAM_STRING_TOKEN},
    {PARAM_TYPE_SECRET, u"tokenpassword", PARAM_STRING_TOKENPASSWORD},
    {PARAM_TYPE_FLAG, u"uispanallmonitors", PARAM_FLAG_UISPANALLMONITORS},
    {PARAM_TYPE_STRING, u"umbra", PARAM_STRING_UMBRA},
    {PARAM_TYPE_FLAG, u"uninstall", PARAM_FLAG_UNINSTALL},
    {PARAM_TYPE_FLAG, u"uninstallSilent", PARAM_FLAG_UNINSTALL_SILENT},
    {PARAM_TYPE_FLAG, u"useOldFov", PARAM_FLAG_USE_OLD_FOV},
    {PARAM_TYPE_STRING, u"userid", PARAM_STRING_USERID},
    {PARAM_TYPE_FLAG, u"verify", PARAM_FLAG_VERIFY},
    {PARAM_TYPE_FLAG, u"webdisablecache", PARAM_FLAG_WEBDISABLECACHE},
    {PARAM_TYPE_FLAG, u"windowed", PARAM_FLAG_WINDOWED},
    {PARAM_TYPE_STRING, u"provider", PARAM_STRING_PROVIDER},
};
static_assert(std::size(s_named) == 61);

// ParamBuildTable asks this to avoid entering a named number a second time without its name. The
// two strings tested last are missing from s_named because that function places them itself.
constexpr bool ParamIsNamed(uint32_t id) {
    for (const CmdDef& def : s_named) {
        if (def.id == id)
            return true;
    }
    return id == PARAM_STRING_LOCALUI || id == PARAM_STRING_PARTNER;
}

// Flags 0, 11 and 13 have no entry (13 is set only by the parse's fix-ups).
constexpr bool ParamHasEntry(uint32_t id) { return id != 0 && id != 11 && id != 13; }

// Used for unnamed entries, as the named ones carry their own type. The TERM limits are exclusive:
// 105 is a flag, 106 and 149 are strings, 150 is a value.
constexpr uint32_t ParamTypeOf(uint32_t id) {
    return id < PARAM_FLAG_TERM ? PARAM_TYPE_FLAG : id < PARAM_STRING_TERM ? PARAM_TYPE_STRING : PARAM_TYPE_VALUE;
}

// The named entries, then the unnamed flags and the unnamed strings up to
// 145, then "partner" and "localui", then the unnamed strings 148 and 149
// and the unnamed values.
constexpr std::array<CmdDef, PARAM_DEFINITIONS> ParamBuildTable() {
    // The total has to come out at exactly PARAM_DEFINITIONS. One entry too many would write past
    // the array, which a constant expression cannot do, so the build stops; one too few leaves the
    // last place unfilled and fails the assertion on its number.
    std::array<CmdDef, PARAM_DEFINITIONS> table{};
    unsigned count = 0;
    for (const CmdDef& def : s_named)
        table[count++] = def;
    // Of the 146 numbers from 0 to 145, 3 have no entry and 58 are named, which leaves 85; the
    // second entry for 126 makes 86. With the 61 named entries, places 0 to 146 are then filled.
    for (uint32_t id = PARAM_FLAG_FIRST; id <= 145; ++id) {
        if (!ParamHasEntry(id) || ParamIsNamed(id))
            continue;
        table[count++] = {ParamTypeOf(id), u"", id};
        if (id == 126)
            table[count++] = {ParamTypeOf(id), u"", id};
    }
    // These two take places 147 and 148, with number 147 ahead of 146; an assertion below holds
    // them there.
    table[count++] = {PARAM_TYPE_STRING, u"partner", PARAM_STRING_PARTNER};
    table[count++] = {PARAM_TYPE_STRING, u"localui", PARAM_STRING_LOCALUI};
    // Resumes after 146 and 147, which were just added. The 16 numbers from 148 to 163 less the 3
    // named values give 13 entries, and 149 + 13 = 162.
    for (uint32_t id = 148; id < PARAM_VALUE_TERM; ++id) {
        if (!ParamIsNamed(id))
            table[count++] = {ParamTypeOf(id), u"", id};
    }
    return table;
}

constexpr std::array<CmdDef, PARAM_DEFINITIONS> s_definitions = ParamBuildTable();
static_assert(s_definitions[PARAM_DEFINITIONS - 1].id == PARAM_VALUE_TERM - 1);
static_assert(s_definitions[147].id == PARAM_STRING_PARTNER && s_definitions[148].id == PARAM_STRING_LOCALUI);

constexpr bool IsSecretName(const char16_t* name) {
    // Every position is tried as a start, so the word may stand anywhere in the name; an empty
    // name gives false.
    for (const char16_t* p = name; *p; ++p) {
        for (const char16_t* word : {u"password", u"token"}) {
            unsigned i = 0;
            // Setting bit 0x20 makes an ASCII capital small, so 'T' (0x54) compares as 't' (0x74).
            // The test of p[i] ends the comparison where the name ends, before anything behind it
            // is read.
            while (word[i] && p[i] && (p[i] | 0x20) == word[i])
                ++i;
            // The whole word was matched: "tokenpassword" gets here at its first letter, with i =
            // 5 for "token".
            if (!word[i])
                return true;
        }
    }
    return false;
}

// Every string parameter whose name says it holds a password or a token is
// marked secret, and nothing else is.
constexpr bool SecretsAreMarked() {
    for (const CmdDef& def : s_definitions) {
        const bool marked = def.flags & CMD_FLAG_SECRET;
        const bool isString = (def.flags & CMD_TYPE_MASK) == CMD_TYPE_STRING;
        // Compares both ways, so a missing mark and a needless one both fail. A flag or a number
        // must stay unmarked whatever its name.
        if (marked != (isString && IsSecretName(def.name)))
            return false;
    }
    return true;
}
// A new string switch called, say, "authtoken" has to use PARAM_TYPE_SECRET or the build stops
// here. Without the mark the secret finder would be told that it is a plain value.
static_assert(SecretsAreMarked());

// Gives 63, the 61 entries of s_named with "partner" and "localui". It is a constant so that it
// can size the array of switches.
constexpr unsigned ParamCountNamed() {
    unsigned count = 0;
    for (const CmdDef& def : s_definitions)
        count += def.name[0] ? 1 : 0;
    return count;
}

// The named switches as the secret finder takes them, in the parser's order.
constexpr std::array<ArgSwitch, ParamCountNamed()> ParamBuildSwitches() {
    std::array<ArgSwitch, ParamCountNamed()> switches{};
    unsigned count = 0;
    for (const CmdDef& def : s_definitions) {
        if (!def.name[0])
            continue;
        // The secret mark is tested before the plain value, because a secret is a string too and
        // would otherwise pass for one: "windowed" becomes a flag, "password" a secret and "fps" a
        // value.
        const bool flag = (def.flags & CMD_TYPE_MASK) == CMD_TYPE_FLAG;
        switches[count++] = {def.name, flag                             ? ARG_SWITCH_FLAG
                                       : (def.flags & CMD_FLAG_SECRET) ? ARG_SWITCH_SECRET
                                                                        : ARG_SWITCH_VALUE};
    }
    return switches;
}

constexpr std::array<ArgSwitch, ParamCountNamed()> s_switches = ParamBuildSwitches();

}  // namespace

// The scheme goes along with the switches because the parse also takes a password from the query
// of such an address. The array is static, so the pointer stays valid for the whole run.
void ParamRegisterSwitches() { ArgSecretSetSwitches(s_switches.data(), s_switches.size(), PARAM_URL_PROTOCOL); }

// The count pointer must not be null. The table is a constant that lives as long as the program,
// so callers neither free nor change it.
const CmdDef* ParamGetDefinitions(unsigned* count) {
    *count = PARAM_DEFINITIONS;
    return s_definitions.data();
}
