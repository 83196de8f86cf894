#pragma once
// The remembered login: the account name (plain, in the user's settings) and
// the two password equivalents, the password hash that a finished login
// hands over and the password itself. The secrets are kept only sealed by
// the user's data protection (CryptProtectBytes); readers get them back in
// buffers they wipe after use (CryptWipe).

#include <cstdint>

#include "Core/Collections/Array.h"

// The settings key of the remembered login in the user's root.
constexpr char16_t LOGIN_REMEMBER_KEY[] = u"Software\\Tolmerin\\Vorlane 2\\Login";
constexpr unsigned LOGIN_NAME_CHARS = 64;
constexpr unsigned LOGIN_HASH_MAX_BYTES = 64;
constexpr unsigned LOGIN_PASSWORD_CHARS = 128;

// False when the secret could not be sealed or stored (nothing is kept then).
bool LoginRememberSetHash(const uint8_t* hash, unsigned bytes);
bool LoginRememberHasHash();
// The hash in *hash (emptied first); false when none is kept or it no longer
// opens (a damaged or foreign blob, which is erased).
bool LoginRememberGetHash(TArray<uint8_t>* hash);
void LoginRememberEraseHash();

bool LoginRememberSetPassword(const char16_t* password);
bool LoginRememberHasPassword();
// Into chars characters; false (and an empty text) when none opens.
bool LoginRememberGetPassword(char16_t* password, unsigned chars);
void LoginRememberErasePassword();

// The account name shown the next time (not a secret); empty erases it.
void LoginRememberSetName(const char16_t* name);
void LoginRememberGetName(char16_t* name, unsigned chars);
