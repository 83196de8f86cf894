// The password parameter in memory and in the process command line. The
// slot is encrypted in place with a key made for this process when nobody
// reads it, so that a dump or a scan of the memory does not show it; where
// it stood in the command line is kept, encrypted with it.

#include <sodium.h>

#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"

namespace {

constexpr char16_t PASSWORD_FILE_SETTING[] = u"VL_ACCOUNT_PASSWORD_FILE";
// The hidden flag of the command line's scripted login.
constexpr uint32_t PARAM_FLAG_SCRIPTED_LOGIN = 10;

constexpr unsigned PASSWORD_SLOT_BYTES = PARAM_STRING_CHARS * sizeof(char16_t);
// The position word follows the slot in the key stream: the stream counter
// counts 64-byte blocks.
constexpr uint64_t POSITION_STREAM_BLOCK = PASSWORD_SLOT_BYTES / 64;
constexpr uint32_t NO_POSITION = 0xFFFFFFFF;

struct ProtectState {
    bool keyMade;
    bool isProtected;
    uint32_t position;  // in the command line; NO_POSITION when not found there
    uint8_t key[crypto_stream_xchacha20_KEYBYTES];
    uint8_t nonce[crypto_stream_xchacha20_NONCEBYTES];
};

constinit ProtectState s_password = {false, false, NO_POSITION, {}, {}};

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

// The same operation encrypts and decrypts.
void ParamToggleProtection() {
    auto* slot = reinterpret_cast<uint8_t*>(ParamGetString(PARAM_STRING_PASSWORD));
    crypto_stream_xchacha20_xor_ic(slot, slot, PASSWORD_SLOT_BYTES, s_password.nonce, 0, s_password.key);
    auto* position = reinterpret_cast<uint8_t*>(&s_password.position);
    crypto_stream_xchacha20_xor_ic(position, position, sizeof s_password.position, s_password.nonce,
                                   POSITION_STREAM_BLOCK, s_password.key);
}

// Writes the characters over the command line at the position.
void ParamPatchCommandLine(uint32_t position, const char16_t* characters, bool mask) {
    TString<char16_t> line(EnvGetCommandLine(true));
    const unsigned length = StrLen(characters);
    if (position + length > line.Length())
        return;
    for (unsigned i = 0; i < length; ++i)
        line.Data()[position + i] = mask ? u'*' : characters[i];
    EnvSetCommandLine(line.Str());
    MemClear(line.Data(), line.Length() * sizeof(char16_t));
}

}  // namespace

void ParamProtectPassword() {
    if (s_password.isProtected)
        return;
    const char16_t* password = ParamGetString(PARAM_STRING_PASSWORD);
    if (!password[0])
        return;
    const char16_t* line = EnvGetCommandLine(true);
    if (const char16_t* found = StrStr(line, password)) {
        s_password.position = static_cast<uint32_t>(found - line);
        ParamPatchCommandLine(s_password.position, password, true);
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
    const char16_t* password = ParamGetString(PARAM_STRING_PASSWORD);
    if (restoreCommandLine && password[0] && s_password.position != NO_POSITION)
        ParamPatchCommandLine(s_password.position, password, false);
}

bool ParamIsPasswordProtected() { return s_password.isProtected; }

void ParamResetPassword() {
    s_password.isProtected = false;
    s_password.position = NO_POSITION;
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
        ParamSetFlag(PARAM_FLAG_SCRIPTED_LOGIN, 1);
    return stored;
}
