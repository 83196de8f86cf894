// Sealed blobs are kept as Base64 text values of the login key.

#include "Vara/Login/LoginRemember.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Registry.h"
#include "Services/Base64/Base64.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptProtect.h"

namespace {

// Moves the login's secrets between plain buffers and sealed text in the user's registry root. A
// setter checks the length and hands the bytes to StoreSealed, which seals, encodes and writes
// them; a getter goes through LoadSealed and checks the opened length before it gives anything
// out. A value that is present but does not open is erased by that read. The account name takes
// neither path and is written as it is.
constexpr char16_t VALUE_TOKEN[] = u"PasswordToken";
constexpr char16_t VALUE_PASSWORD[] = u"Password";
constexpr char16_t VALUE_NAME[] = u"AccountName";
// Version, nonce and tag around the largest secret (the token with its
// version word), as Base64.
constexpr unsigned SECRET_MAX_BYTES = 4 + LOGIN_REMEMBER_TOKEN_MAX_BYTES > LOGIN_PASSWORD_CHARS * 2
                                          ? 4 + LOGIN_REMEMBER_TOKEN_MAX_BYTES
                                          : LOGIN_PASSWORD_CHARS * 2;
// With the header's limits the token decides the size: 4 + 1024 = 1028 against 128 * 2 = 256, so a
// sealed blob may take 1 + 24 + 16 + 1028 = 1069 bytes.
constexpr unsigned SEALED_MAX_BYTES = 1 + 24 + 16 + SECRET_MAX_BYTES;
constexpr unsigned SEALED_TEXT_CHARS = Base64EncodeSize(SEALED_MAX_BYTES);

bool StoreSealed(const char16_t* valueName, const void* data, unsigned bytes) {
    TArray<uint8_t> sealed;
    // The text buffer below has room for SEALED_MAX_BYTES, so a longer blob has to be refused
    // before it is encoded.
    if (!CryptProtectBytes(data, bytes, &sealed) || sealed.Count() > SEALED_MAX_BYTES)
        return false;
    char16_t text[SEALED_TEXT_CHARS];
    Base64Encode(sealed.Count(), sealed.Data(), SEALED_TEXT_CHARS, text);
    if (!RegCreateKey(REG_ROOT_USER, LOGIN_REMEMBER_KEY) ||
        !RegWriteString(REG_ROOT_USER, LOGIN_REMEMBER_KEY, valueName, text)) {
        // An older value must not stay under this name, or a later read would take it for the one
        // just set.
        RegDeleteValue(REG_ROOT_USER, LOGIN_REMEMBER_KEY, valueName);
        return false;
    }
    return true;
}

// Only asks whether text is there. A value that no longer opens still counts until LoadSealed has
// tried it.
bool HasValue(const char16_t* valueName) {
    char16_t text[SEALED_TEXT_CHARS];
    return RegReadString(REG_ROOT_USER, LOGIN_REMEMBER_KEY, valueName, SEALED_TEXT_CHARS, text) && text[0];
}

// The opened secret; a value that does not open is erased.
bool LoadSealed(const char16_t* valueName, TArray<uint8_t>* plain) {
    plain->Clear();
    char16_t text[SEALED_TEXT_CHARS];
    if (!RegReadString(REG_ROOT_USER, LOGIN_REMEMBER_KEY, valueName, SEALED_TEXT_CHARS, text) || !text[0])
        return false;
    TArray<uint8_t> sealed;
    Base64DecodeToArray(&sealed, text, StrLen(text));
    if (!sealed.Count() || !CryptUnprotectBytes(sealed.Data(), sealed.Count(), plain)) {
        RegDeleteValue(REG_ROOT_USER, LOGIN_REMEMBER_KEY, valueName);
        return false;
    }
    return true;
}

void Wipe(TArray<uint8_t>* plain) {
    // The bytes are overwritten while the array still knows its length; after Clear there would be
    // nothing to measure the wipe by.
    if (plain->Count())
        CryptWipe(plain->Data(), plain->Count());
    plain->Clear();
}

}  // namespace

bool LoginRememberSetToken(uint32_t version, const uint8_t* sealed, unsigned bytes) {
    if (!sealed || !bytes || bytes > LOGIN_REMEMBER_TOKEN_MAX_BYTES) {
        LoginRememberEraseToken();
        return false;
    }
    // The version word, then the token.
    TArray<uint8_t> plain;
    plain.SetCount(4 + bytes);
    // Low byte first: version 0x01020304 is kept as 04 03 02 01, the order in which
    // LoginRememberGetToken puts it together again.
    for (unsigned i = 0; i < 4; ++i)
        plain[i] = static_cast<uint8_t>(version >> (8 * i));
    MemCopy(plain.Data() + 4, sealed, bytes);
    const bool stored = StoreSealed(VALUE_TOKEN, plain.Data(), plain.Count());
    Wipe(&plain);
    if (!stored)
        LoginRememberEraseToken();
    return stored;
}

bool LoginRememberHasToken() { return HasValue(VALUE_TOKEN); }

bool LoginRememberGetToken(uint32_t* version, TArray<uint8_t>* sealed) {
    *version = 0;
    sealed->Clear();
    TArray<uint8_t> plain;
    if (!LoadSealed(VALUE_TOKEN, &plain))
        return false;
    // Four bytes are a version without a token. The upper limit mirrors the setter's.
    if (plain.Count() <= 4 || plain.Count() > 4 + LOGIN_REMEMBER_TOKEN_MAX_BYTES) {
        Wipe(&plain);
        LoginRememberEraseToken();
        return false;
    }
    *version = plain[0] | plain[1] << 8 | plain[2] << 16 | static_cast<uint32_t>(plain[3]) << 24;
    sealed->SetCount(plain.Count() - 4);
    MemCopy(sealed->Data(), plain.Data() + 4, sealed->Count());
    Wipe(&plain);
    return true;
}

void LoginRememberEraseToken() { RegDeleteValue(REG_ROOT_USER, LOGIN_REMEMBER_KEY, VALUE_TOKEN); }

bool LoginRememberSetPassword(const char16_t* password) {
    const unsigned chars = password ? StrLen(password) : 0;
    // The longest password accepted has 127 characters, which leaves room for the closing zero in
    // a buffer of LOGIN_PASSWORD_CHARS.
    if (!chars || chars >= LOGIN_PASSWORD_CHARS) {
        LoginRememberErasePassword();
        return false;
    }
    // The closing zero is not sealed: "abc" goes in as 6 bytes, and the getter adds the zero back.
    return StoreSealed(VALUE_PASSWORD, password, chars * sizeof(char16_t));
}

bool LoginRememberHasPassword() { return HasValue(VALUE_PASSWORD); }

bool LoginRememberGetPassword(char16_t* password, unsigned chars) {
    if (chars)
        password[0] = 0;
    TArray<uint8_t> plain;
    if (!LoadSealed(VALUE_PASSWORD, &plain))
        return false;
    const unsigned units = plain.Count() / sizeof(char16_t);
    // An odd byte count cannot be 16-bit text, and the closing zero needs a place: 8 characters
    // fit when chars is at least 9. If they do not fit, the stored value is kept.
    const bool fits = !(plain.Count() % sizeof(char16_t)) && units < chars;
    if (fits) {
        for (unsigned i = 0; i < units; ++i)
            password[i] = static_cast<char16_t>(plain[i * 2] | plain[i * 2 + 1] << 8);
        password[units] = 0;
    }
    Wipe(&plain);
    return fits;
}

void LoginRememberErasePassword() { RegDeleteValue(REG_ROOT_USER, LOGIN_REMEMBER_KEY, VALUE_PASSWORD); }

void LoginRememberSetName(const char16_t* name) {
    if (!name || !name[0]) {
        RegDeleteValue(REG_ROOT_USER, LOGIN_REMEMBER_KEY, VALUE_NAME);
        return;
    }
    if (RegCreateKey(REG_ROOT_USER, LOGIN_REMEMBER_KEY))
        RegWriteString(REG_ROOT_USER, LOGIN_REMEMBER_KEY, VALUE_NAME, name);
}

void LoginRememberGetName(char16_t* name, unsigned chars) {
    if (!RegReadString(REG_ROOT_USER, LOGIN_REMEMBER_KEY, VALUE_NAME, chars, name) && chars)
        name[0] = 0;
}
