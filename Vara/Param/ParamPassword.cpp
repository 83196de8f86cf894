// The password parameter in memory and in the process command line. The
// slot is encrypted in place with a key made for this process when nobody
// reads it, so that a dump or a scan of the memory does not show it; where
// it stood in the command line is kept, encrypted with it.

#include <sodium.h>

#include "Core/Basics/ArgSecret.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"

namespace {

constexpr char16_t PASSWORD_FILE_SETTING[] = u"VL_ACCOUNT_PASSWORD_FILE";

constexpr unsigned PASSWORD_SLOT_BYTES = PARAM_STRING_CHARS * sizeof(char16_t);
// The password as the command line spells it (quotes and backslashes
// included): at most twice its characters.
constexpr unsigned PASSWORD_RAW_CHARS = 2 * PARAM_STRING_CHARS;
constexpr unsigned PASSWORD_RAW_BYTES = PASSWORD_RAW_CHARS * sizeof(char16_t);
// The key stream counts 64-byte blocks: the slot, then the spelling, then
// the position word.
constexpr uint64_t RAW_STREAM_BLOCK = PASSWORD_SLOT_BYTES / 64;
constexpr uint64_t POSITION_STREAM_BLOCK = RAW_STREAM_BLOCK + PASSWORD_RAW_BYTES / 64;
constexpr uint32_t NO_POSITION = 0xFFFFFFFF;

struct ProtectState {
    bool keyMade;
    bool isProtected;
    uint32_t position;  // of the mask in the command line; NO_POSITION when it holds none
    char16_t raw[PASSWORD_RAW_CHARS];
    uint8_t key[crypto_stream_xchacha20_KEYBYTES];
    uint8_t nonce[crypto_stream_xchacha20_NONCEBYTES];
};

constinit ProtectState s_password = {false, false, NO_POSITION, {}, {}, {}};
// The command line's account login runs once the client is ready. It is no
// parameter slot: the unnamed flags keep the values the parse leaves them.
constinit bool s_scriptedLogin = false;

bool ParamMakeKey() {
    if (!s_password.keyMade) {
        if (sodium_init() < 0)
            return false;
        randombytes_buf(s_password.key, sizeof s_password.key);
        randombytes_buf(s_password.nonce, sizeof s_password.nonce);
        s_password.keyMade = true;
    }
    return true;
}

void ParamXor(void* bytes, unsigned count, uint64_t block) {
    auto* data = static_cast<uint8_t*>(bytes);
    crypto_stream_xchacha20_xor_ic(data, data, count, s_password.nonce, block, s_password.key);
}

// The same operation encrypts and decrypts.
void ParamToggleProtection() {
    ParamXor(ParamGetString(PARAM_STRING_PASSWORD), PASSWORD_SLOT_BYTES, 0);
    ParamXor(s_password.raw, PASSWORD_RAW_BYTES, RAW_STREAM_BLOCK);
    ParamXor(&s_password.position, sizeof s_password.position, POSITION_STREAM_BLOCK);
}

// Where the command line spells the password: the characters [*start, *end)
// of one argument's value, found as the parser reads the arguments (the
// environment module's quoting undone, the program path skipped).
bool ParamFindPasswordIn(const char16_t* line, const char16_t* password, TString<char16_t>& arg, unsigned* start,
                         unsigned* end) {
    const unsigned passwordChars = StrLen(password);
    CArgSecretScan scan;
    TArray<unsigned> rawAt;
    bool program = true;
    for (unsigned p = 0;;) {
        while (line[p] == u' ' || line[p] == u'\t')
            ++p;
        if (!line[p])
            return false;
        MemClear(arg.Data(), arg.Length() * sizeof(char16_t));
        arg.Clear();
        arg.Append(u"");
        rawAt.Clear();
        bool quoted = false;
        while (line[p] && (quoted || (line[p] != u' ' && line[p] != u'\t'))) {
            unsigned backslashes = 0;
            while (line[p + backslashes] == u'\\')
                ++backslashes;
            if (line[p + backslashes] == u'"') {
                for (unsigned i = 0; i < backslashes / 2; ++i) {
                    arg.AppendChar(u'\\');
                    rawAt.Add(p + 2 * i);
                }
                if (backslashes % 2) {
                    arg.AppendChar(u'"');
                    rawAt.Add(p + backslashes);
                } else {
                    quoted = !quoted;
                }
                p += backslashes + 1;
                continue;
            }
            for (unsigned i = 0; i < backslashes; ++i) {
                arg.AppendChar(u'\\');
                rawAt.Add(p + i);
            }
            p += backslashes;
            if (line[p] && (quoted || (line[p] != u' ' && line[p] != u'\t'))) {
                arg.AppendChar(line[p]);
                rawAt.Add(p++);
            }
        }
        if (program) {
            program = false;
            continue;
        }
        ArgSecretFind find;
        scan.Next(arg.Str(), arg.Length(), &find);
        for (unsigned r = 0; r < find.rangeCount; ++r) {
            if (find.end[r] - find.start[r] == passwordChars &&
                !StrCmp(arg.Str() + find.start[r], password, passwordChars)) {
                *start = rawAt[find.start[r]];
                *end = rawAt[find.end[r] - 1] + 1;
                return true;
            }
        }
    }
}

bool ParamFindPassword(const char16_t* line, const char16_t* password, unsigned* start, unsigned* end) {
    // The arguments read on the way may hold secrets: none stays behind.
    TString<char16_t> arg;
    const bool found = ParamFindPasswordIn(line, password, arg, start, end);
    MemClear(arg.Data(), arg.Length() * sizeof(char16_t));
    return found;
}

// Puts text in place of the characters [start, end) of the command line.
void ParamReplaceInCommandLine(unsigned start, unsigned end, const char16_t* text) {
    const char16_t* line = EnvGetCommandLine(true);
    TString<char16_t> replaced;
    replaced.Assign(line, 0, start);
    replaced.Append(text);
    replaced.Append(line + end);
    EnvSetCommandLine(replaced.Str());
    MemClear(replaced.Data(), replaced.Length() * sizeof(char16_t));
}

}  // namespace

void ParamProtectPassword() {
    if (s_password.isProtected)
        return;
    const char16_t* password = ParamGetString(PARAM_STRING_PASSWORD);
    if (!password[0])
        return;
    // The mask has one width whatever the password's length.
    const char16_t* line = EnvGetCommandLine(true);
    unsigned start = 0;
    unsigned end = 0;
    if (s_password.position == NO_POSITION && ParamFindPassword(line, password, &start, &end) &&
        end - start < PASSWORD_RAW_CHARS) {
        StrCopy(s_password.raw, line + start, end - start + 1);
        char16_t mask[ARG_SECRET_MASK_CHARS + 1];
        StrConvertAsciiToWide(mask, ARG_SECRET_MASK, ARG_SECRET_MASK_CHARS + 1);
        ParamReplaceInCommandLine(start, end, mask);
        s_password.position = start;
    }
    if (!ParamMakeKey())
        return;
    ParamToggleProtection();
    s_password.isProtected = true;
}

void ParamUnprotectPassword(bool restoreCommandLine) {
    if (s_password.isProtected) {
        ParamToggleProtection();
        s_password.isProtected = false;
    }
    if (restoreCommandLine && s_password.position != NO_POSITION) {
        ParamReplaceInCommandLine(s_password.position, s_password.position + ARG_SECRET_MASK_CHARS,
                                  s_password.raw);
        MemClear(s_password.raw, sizeof s_password.raw);
        s_password.position = NO_POSITION;
    }
}

bool ParamIsPasswordProtected() { return s_password.isProtected; }

void ParamResetPassword() {
    s_scriptedLogin = false;
    s_password.isProtected = false;
    s_password.position = NO_POSITION;
    MemClear(s_password.raw, sizeof s_password.raw);
}

namespace {

// The password of the file, when it is a regular file of this user that
// nobody else may read or write.
bool ParamReadPasswordFrom(const char16_t* path) {
    const CFd fd = FileOpenForRead(path, FILE_OPEN_READ_PRIVATE);
    if (!fd) {
        LogPrintf(LOG_ERROR, u"%s must name a file of this user that only this user may read: no password read",
                  PASSWORD_FILE_SETTING);
        return false;
    }
    char bytes[PARAM_STRING_CHARS];
    const ptrdiff_t got = FdRead(fd.Get(), bytes, sizeof bytes - 1);
    size_t used = 0;
    while (got > 0 && used < static_cast<size_t>(got) && bytes[used] != '\n' && bytes[used] != '\r' && bytes[used])
        ++used;
    bool stored = false;
    if (used) {
        bytes[used] = 0;
        char16_t wide[PARAM_STRING_CHARS];
        StrConvertUtf8ToWide(wide, bytes, PARAM_STRING_CHARS);
        ParamSetString(PARAM_STRING_PASSWORD, wide);
        MemClear(wide, sizeof wide);
        ParamProtectPassword();
        stored = true;
    }
    MemClear(bytes, sizeof bytes);
    return stored;
}

}  // namespace

bool ParamReadPasswordFile() {
    char16_t path[PARAM_STRING_CHARS];
    const unsigned length = EnvGetVariable(PASSWORD_FILE_SETTING, PARAM_STRING_CHARS, path);
    if (!length)
        return false;
    // Programs this one starts never see where the password is.
    EnvClearVariable(PASSWORD_FILE_SETTING);
    if (!ParamIsStringEmpty(PARAM_STRING_PASSWORD))
        return false;
    const bool stored = length < PARAM_STRING_CHARS && ParamReadPasswordFrom(path);
    // An account name with a password file: the command line's login runs
    // once the client is ready (without the launcher page), and fails
    // without a password rather than silently not running.
    if (!ParamIsStringEmpty(PARAM_STRING_EMAIL))
        s_scriptedLogin = true;
    return stored;
}

bool ParamIsScriptedLogin() { return s_scriptedLogin; }

void ParamSetScriptedLogin(bool on) { s_scriptedLogin = on; }
