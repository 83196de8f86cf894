#pragma once
// The remembered login: the account name (plain, in the user's settings) and
// the two password equivalents, the portal's stored password token that a
// login with "remember password" hands over, and the password itself. The
// secrets are kept only sealed by the user's data protection
// (CryptProtectBytes), never in the preference files; readers get them back
// in buffers they wipe after use (CryptWipe).

#include <cstdint>

#include "Core/Collections/Array.h"

// The settings key of the remembered login in the user's root.
constexpr char16_t LOGIN_REMEMBER_KEY[] = u"Software\\Tolmerin\\Vorlane 2\\Login";
constexpr unsigned LOGIN_NAME_CHARS = 64;
constexpr unsigned LOGIN_PASSWORD_CHARS = 128;
// The portal's token as its announcement sealed it (the portal client opens it).
constexpr unsigned LOGIN_REMEMBER_TOKEN_MAX_BYTES = 1024;

// The token and its version. False when the token could not be sealed or
// stored, or is empty or too long (nothing is kept then).
bool LoginRememberSetToken(uint32_t version, const uint8_t* sealed, unsigned bytes);
bool LoginRememberHasToken();
// The token in *sealed (emptied first) and its version; false when none is
// kept or it no longer opens (a damaged or foreign blob, which is erased).
bool LoginRememberGetToken(uint32_t* version, TArray<uint8_t>* sealed);
void LoginRememberEraseToken();

bool LoginRememberSetPassword(const char16_t* password);
bool LoginRememberHasPassword();
// Into chars characters; false (and an empty text) when none opens.
bool LoginRememberGetPassword(char16_t* password, unsigned chars);
void LoginRememberErasePassword();

// The account name shown the next time (not a secret); empty erases it.
void LoginRememberSetName(const char16_t* name);
void LoginRememberGetName(char16_t* name, unsigned chars);
