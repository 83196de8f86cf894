#pragma once
// The client's start-up parameters by number: flags (0 to 105), strings of
// 256 characters (106 to 149) and unsigned values (150 to 163). They are
// filled once from the command line (or from the query of an address in the
// program's own scheme) by the client main, before any other thread runs;
// everything reads 0 or the empty text until then.
//
// The password parameter is kept protected in memory while nobody reads it:
// a reader calls ParamUnprotectPassword(false) first and
// ParamProtectPassword when done.

#include <cstdint>

constexpr uint32_t PARAM_FLAG_FIRST = 0;
constexpr uint32_t PARAM_FLAG_TERM = 106;
constexpr uint32_t PARAM_STRING_FIRST = 106;
constexpr uint32_t PARAM_STRING_TERM = 150;
constexpr uint32_t PARAM_VALUE_FIRST = 150;
constexpr uint32_t PARAM_VALUE_TERM = 164;
constexpr unsigned PARAM_STRING_CHARS = 256;
// Entries of the definition table (one parameter, 126, has two).
constexpr unsigned PARAM_DEFINITIONS = 162;

// The parameters by name. Numbers without a name here have no command-line
// name either; only the fix-up rules of the parse set them.
enum ParamId : uint32_t {
    PARAM_FLAG_ALLOWINSTALL = 1,
    PARAM_FLAG_ANALYZE = 2,
    PARAM_FLAG_ANALYZE_FULL = 3,
    PARAM_FLAG_AUTOLOGIN = 4,
    PARAM_FLAG_BMP = 5,
    PARAM_FLAG_YOTD = 6,
    PARAM_FLAG_CHUNKED_PATCHING = 7,
    PARAM_FLAG_COPYDAT = 8,
    PARAM_FLAG_CUDA = 9,
    PARAM_FLAG_DIAG = 14,
    PARAM_FLAG_DVD_INSTALL = 15,
    PARAM_FLAG_DX9_SINGLE = 16,
    PARAM_FLAG_FORWARD_RENDERER = 17,
    PARAM_FLAG_EXIT = 18,
    PARAM_FLAG_IMAGE = 19,
    PARAM_FLAG_IS_RELAUNCH = 20,
    PARAM_FLAG_LOCALDAT = 21,
    PARAM_FLAG_LOG = 22,
    PARAM_FLAG_MAPLOADINFO = 23,
    PARAM_FLAG_MULTI = 24,
    PARAM_FLAG_NODELTA = 26,
    PARAM_FLAG_NOMUSIC = 27,
    PARAM_FLAG_NOPATCHUI = 28,
    PARAM_FLAG_NOPATCH = 29,
    PARAM_FLAG_NOSOUND = 30,
    PARAM_FLAG_NOUI = 31,
    PARAM_FLAG_NOVOICE = 32,
    PARAM_FLAG_32 = 33,
    PARAM_FLAG_PERF = 34,
    PARAM_FLAG_PREFRESET = 35,
    PARAM_FLAG_MCE = 36,
    PARAM_FLAG_REPAIR = 37,
    PARAM_FLAG_SHARE_ARCHIVE = 38,
    PARAM_FLAG_UISPANALLMONITORS = 39,
    PARAM_FLAG_UNINSTALL = 40,
    PARAM_FLAG_UNINSTALL_SILENT = 41,
    PARAM_FLAG_USE_OLD_FOV = 42,
    PARAM_FLAG_VERIFY = 43,
    PARAM_FLAG_WEBDISABLECACHE = 44,
    PARAM_FLAG_WINDOWED = 45,

    PARAM_STRING_ASSETSRV = 106,
    PARAM_STRING_AUDIO = 107,
    PARAM_STRING_AUTHSRV = 108,
    PARAM_STRING_DEFAULTCHARNAME = 110,
    PARAM_STRING_CINEMA = 111,
    PARAM_STRING_CLIENT_PORT = 112,
    PARAM_STRING_DAT = 113,
    PARAM_STRING_EMAIL = 114,
    PARAM_STRING_LANG = 115,
    PARAM_STRING_MAP = 116,
    PARAM_STRING_PASSWORD = 117,
    PARAM_STRING_PORTAL = 118,
    PARAM_STRING_PORTALALIAS = 119,
    PARAM_STRING_TOKEN = 120,
    PARAM_STRING_TOKENPASSWORD = 121,
    PARAM_STRING_UMBRA = 122,
    PARAM_STRING_USERID = 123,
    PARAM_STRING_PROVIDER = 124,
    PARAM_STRING_DOWNLOAD_RATE = 125,    // no command-line name
    PARAM_STRING_MANIFEST_SET = 132,     // no command-line name
    PARAM_STRING_INSTALL_SOURCE = 140,   // no command-line name
    PARAM_STRING_LOCALUI = 146,
    PARAM_STRING_PARTNER = 147,

    PARAM_VALUE_FPS = 150,
    PARAM_VALUE_MAPVIEWDIST = 151,
    PARAM_VALUE_PATCHCONNECTIONS = 152,
    PARAM_VALUE_CONNECTIONS = 153,       // no command-line name
};

// The address scheme whose query the parse reads instead of the switches.
constexpr char16_t PARAM_URL_PROTOCOL[] = u"Vl2China";

// Answers of ParamGetDownloadRate.
enum ParamDownloadRate : uint32_t {
    PARAM_DOWNLOAD_RATE_OFF = 0,
    PARAM_DOWNLOAD_RATE_IDLE = 1,
    PARAM_DOWNLOAD_RATE_FULL = 2,
    PARAM_DOWNLOAD_RATE_NONE = 3,
};

// One entry of the definition table (the command-line parser's CmdDef).
// Its string parameters that hold a password or a token (password, token,
// tokenpassword) are marked CMD_FLAG_SECRET.
struct CmdDef;
const CmdDef* ParamGetDefinitions(unsigned* count);
// Hands the named switches, and which of them are secrets, to the command
// line's secret finder (ArgSecret.h): the client's first step, before
// anything reads or reports its arguments.
void ParamRegisterSwitches();

// Fills the parameters from the process command line once; later calls do
// nothing. Unknown switches and bad values are skipped silently.
void ParamParseCommandLine();

// Out-of-range numbers are assertion failures.
uint32_t ParamGetFlag(uint32_t paramFlag);
void ParamSetFlag(uint32_t paramFlag, uint32_t value);
// The slot itself (PARAM_STRING_CHARS characters), writable by the caller.
char16_t* ParamGetString(uint32_t paramString);
bool ParamIsStringEmpty(uint32_t paramString);
// Cut to 255 characters.
void ParamSetString(uint32_t paramString, const char16_t* text);
uint32_t ParamGetValue(uint32_t paramValue);
void ParamSetValue(uint32_t paramValue, uint32_t value);
// Sets a value back to 0.
void ParamClearValue(uint32_t paramValue);

// The download-rate word: "off", "idle", "full" (ASCII case ignored), or
// PARAM_DOWNLOAD_RATE_NONE when none or another word is given; another word
// shows one warning per process.
uint32_t ParamGetDownloadRate();
// The language the `lang` string names ("english" 0, "korean" 1, "french" 2,
// "german" 3, "spanish" 4, "chinesesimplified" 5, ASCII case ignored), or -1;
// the first answer is kept.
int ParamGetLanguage();

// Masks the password where the process command line (EnvGetCommandLine)
// gives it as a secret switch's value, with ARG_SECRET_MASK whatever its
// length, and protects the slot in memory. Nothing without a password.
void ParamProtectPassword();
// Puts the slot back in the clear; with restoreCommandLine, also puts the
// password back in the command line where the mask stands.
void ParamUnprotectPassword(bool restoreCommandLine);
bool ParamIsPasswordProtected();
// Reads the account password from the file that VL_ACCOUNT_PASSWORD_FILE
// names (the first line; the file must belong to this user and be readable
// by nobody else), unless the command line gave one, and drops the
// variable. With an account name (-email) the command line's login then
// runs once the client is ready (and fails without a password). True when a
// password was read.
bool ParamReadPasswordFile();
// Whether the command line's account login runs once the client is ready
// (an account name with a password file). Flag 10, which the parse always
// clears, stays as it is.
bool ParamIsScriptedLogin();
void ParamSetScriptedLogin(bool on);

// A message box titled "Command-line warning" with one button "Okay".
void ParamShowWarning(const char16_t* text);
