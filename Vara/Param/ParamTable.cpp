// The definition table the command-line parser is given: every parameter
// number once (126 twice), in the order the parser sees them. Names are
// matched ignoring case; an empty name can never be given.

#include <array>

#include "Services/Cmd/Cmd.h"
#include "Vara/Param/Param.h"

namespace {

constexpr uint32_t FLAG = CMD_TYPE_FLAG;
constexpr uint32_t STRING = CMD_TYPE_STRING;
constexpr uint32_t VALUE = CMD_TYPE_UNSIGNED;

constexpr CmdDef s_named[] = {
    {FLAG, u"32", PARAM_FLAG_32},
    {FLAG, u"allowinstall", PARAM_FLAG_ALLOWINSTALL},
    {FLAG, u"analyze", PARAM_FLAG_ANALYZE},
    {FLAG, u"analyzeFull", PARAM_FLAG_ANALYZE_FULL},
    {STRING, u"assetsrv", PARAM_STRING_ASSETSRV},
    {STRING, u"audio", PARAM_STRING_AUDIO},
    {STRING, u"authsrv", PARAM_STRING_AUTHSRV},
    {FLAG, u"autologin", PARAM_FLAG_AUTOLOGIN},
    {FLAG, u"bmp", PARAM_FLAG_BMP},
    {STRING, u"defaultcharname", PARAM_STRING_DEFAULTCHARNAME},
    {FLAG, u"dvdInstall", PARAM_FLAG_DVD_INSTALL},
    {FLAG, u"dx9single", PARAM_FLAG_DX9_SINGLE},
    {FLAG, u"forwardrenderer", PARAM_FLAG_FORWARD_RENDERER},
    {FLAG, u"yotd", PARAM_FLAG_YOTD},
    {FLAG, u"chunkedpatching", PARAM_FLAG_CHUNKED_PATCHING},
    {STRING, u"cinema", PARAM_STRING_CINEMA},
    {STRING, u"clientPort", PARAM_STRING_CLIENT_PORT},
    {FLAG, u"copydat", PARAM_FLAG_COPYDAT},
    {FLAG, u"cuda", PARAM_FLAG_CUDA},
    {STRING, u"dat", PARAM_STRING_DAT},
    {FLAG, u"diag", PARAM_FLAG_DIAG},
    {STRING, u"email", PARAM_STRING_EMAIL},
    {FLAG, u"exit", PARAM_FLAG_EXIT},
    {VALUE, u"fps", PARAM_VALUE_FPS},
    {FLAG, u"image", PARAM_FLAG_IMAGE},
    {FLAG, u"isrelaunch", PARAM_FLAG_IS_RELAUNCH},
    {STRING, u"lang", PARAM_STRING_LANG},
    {FLAG, u"localdat", PARAM_FLAG_LOCALDAT},
    {FLAG, u"log", PARAM_FLAG_LOG},
    {STRING, u"map", PARAM_STRING_MAP},
    {VALUE, u"mapviewdist", PARAM_VALUE_MAPVIEWDIST},
    {FLAG, u"mce", PARAM_FLAG_MCE},
    {FLAG, u"maploadinfo", PARAM_FLAG_MAPLOADINFO},
    {FLAG, u"multi", PARAM_FLAG_MULTI},
    {FLAG, u"nodelta", PARAM_FLAG_NODELTA},
    {FLAG, u"nomusic", PARAM_FLAG_NOMUSIC},
    {FLAG, u"nopatchui", PARAM_FLAG_NOPATCHUI},
    {FLAG, u"nopatch", PARAM_FLAG_NOPATCH},
    {FLAG, u"nosound", PARAM_FLAG_NOSOUND},
    {FLAG, u"novoice", PARAM_FLAG_NOVOICE},
    {FLAG, u"noui", PARAM_FLAG_NOUI},
    {STRING, u"password", PARAM_STRING_PASSWORD},
    {VALUE, u"patchconnections", PARAM_VALUE_PATCHCONNECTIONS},
    {FLAG, u"perf", PARAM_FLAG_PERF},
    {STRING, u"portal", PARAM_STRING_PORTAL},
    {STRING, u"portalalias", PARAM_STRING_PORTALALIAS},
    {FLAG, u"prefreset", PARAM_FLAG_PREFRESET},
    {FLAG, u"shareArchive", PARAM_FLAG_SHARE_ARCHIVE},
    {FLAG, u"repair", PARAM_FLAG_REPAIR},
    {STRING, u"token", PARAM_STRING_TOKEN},
    {STRING, u"tokenpassword", PARAM_STRING_TOKENPASSWORD},
    {FLAG, u"uispanallmonitors", PARAM_FLAG_UISPANALLMONITORS},
    {STRING, u"umbra", PARAM_STRING_UMBRA},
    {FLAG, u"uninstall", PARAM_FLAG_UNINSTALL},
    {FLAG, u"uninstallSilent", PARAM_FLAG_UNINSTALL_SILENT},
    {FLAG, u"useOldFov", PARAM_FLAG_USE_OLD_FOV},
    {STRING, u"userid", PARAM_STRING_USERID},
    {FLAG, u"verify", PARAM_FLAG_VERIFY},
    {FLAG, u"webdisablecache", PARAM_FLAG_WEBDISABLECACHE},
    {FLAG, u"windowed", PARAM_FLAG_WINDOWED},
    {STRING, u"provider", PARAM_STRING_PROVIDER},
};
static_assert(std::size(s_named) == 61);

constexpr bool IsNamed(uint32_t id) {
    for (const CmdDef& def : s_named) {
        if (def.id == id)
            return true;
    }
    return id == PARAM_STRING_LOCALUI || id == PARAM_STRING_PARTNER;
}

// Flags 0, 11 and 13 have no entry (13 is set only by the parse's fix-ups).
constexpr bool HasEntry(uint32_t id) { return id != 0 && id != 11 && id != 13; }

constexpr uint32_t TypeOf(uint32_t id) {
    return id < PARAM_FLAG_TERM ? FLAG : id < PARAM_STRING_TERM ? STRING : VALUE;
}

// The named entries, then the unnamed flags and the unnamed strings up to
// 145, then "partner" and "localui", then the unnamed strings 148 and 149
// and the unnamed values.
constexpr std::array<CmdDef, PARAM_DEFINITIONS> BuildTable() {
    std::array<CmdDef, PARAM_DEFINITIONS> table{};
    unsigned count = 0;
    for (const CmdDef& def : s_named)
        table[count++] = def;
    for (uint32_t id = PARAM_FLAG_FIRST; id <= 145; ++id) {
        if (!HasEntry(id) || IsNamed(id))
            continue;
        table[count++] = {TypeOf(id), u"", id};
        if (id == 126)
            table[count++] = {TypeOf(id), u"", id};
    }
    table[count++] = {STRING, u"partner", PARAM_STRING_PARTNER};
    table[count++] = {STRING, u"localui", PARAM_STRING_LOCALUI};
    for (uint32_t id = 148; id < PARAM_VALUE_TERM; ++id) {
        if (!IsNamed(id))
            table[count++] = {TypeOf(id), u"", id};
    }
    return table;
}

constexpr std::array<CmdDef, PARAM_DEFINITIONS> s_definitions = BuildTable();
static_assert(s_definitions[PARAM_DEFINITIONS - 1].id == PARAM_VALUE_TERM - 1);
static_assert(s_definitions[147].id == PARAM_STRING_PARTNER && s_definitions[148].id == PARAM_STRING_LOCALUI);

}  // namespace

const CmdDef* ParamGetDefinitions(unsigned* count) {
    *count = PARAM_DEFINITIONS;
    return s_definitions.data();
}
