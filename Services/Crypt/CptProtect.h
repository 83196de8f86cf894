#pragma once
// Data protection: secrets kept on the user's machine (remembered logins,
// tokens) are sealed with a key that belongs to the user. The key is 32
// random bytes in a private file (0600, in a 0700 folder) under the user's
// data folder, made on first use; there is no built-in key. A sealed blob is
// authenticated: a blob sealed under another user's key, or damaged, does not
// open.
//
// Blob: version byte 1, a 24-byte random nonce, then the XSalsa20-Poly1305
// box of the data (16-byte tag first).

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr uint8_t CRYPT_PROTECT_VERSION = 1;
constexpr unsigned CRYPT_PROTECT_KEY_BYTES = 32;
// The key file's name inside the product folder of the user's data folder.
constexpr char16_t CRYPT_PROTECT_KEY_FILE[] = u"ProtectKey";

// On success output receives the blob (or the data) and the result is true.
// On failure "CryptProtectData failed with error %u" (or "CryptUnprotectData
// ...") is logged at severity Error and output is left untouched. Buffers
// that held the key or the plain text are wiped before they are freed.
bool CryptProtectBytes(const void* data, unsigned bytes, TArray<uint8_t>* output);
bool CryptUnprotectBytes(const void* data, unsigned bytes, TArray<uint8_t>* output);

// Error codes beside the system's errno values.
enum CryptProtectError : unsigned {
    CRYPT_PROTECT_ERROR_DATA = 13,        // a blob that is damaged or sealed under another key
    CRYPT_PROTECT_ERROR_KEY_FILE = 1000,  // the key file exists but is not private, or not 32 bytes
    CRYPT_PROTECT_ERROR_NO_FOLDER = 1001, // the user has no data folder
};

namespace CryptProtect {

// Reads the user's key, making it on first use; 0 or the error.
unsigned LoadKey(uint8_t key[CRYPT_PROTECT_KEY_BYTES]);

}  // namespace CryptProtect
