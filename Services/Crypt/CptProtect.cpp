/*
 * Seals and opens byte strings with libsodium's secretbox under the user's own key. Each call
 * loads the key into a CKeyScope and builds its result in a local array. Output is wiped and
 * replaced only as the last step, when nothing can fail any more, so data may even lie inside
 * output's old content.
 */
#include "Services/Crypt/CptProtect.h"

#include <sodium.h>

#include "Core/Platform/Common/Log.h"

namespace {

constexpr unsigned HEADER_BYTES = 1 + crypto_secretbox_NONCEBYTES;

// Holds the key for one call and wipes it on every way out.
struct CKeyScope {
    uint8_t key[CRYPT_PROTECT_KEY_BYTES];
    ~CKeyScope() { sodium_memzero(key, sizeof key); }
};

void WipeArray(TArray<uint8_t>* bytes) {
    if (bytes->Count())
        sodium_memzero(bytes->Data(), bytes->Count());
}

}  // namespace

bool CryptProtectBytes(const void* data, unsigned bytes, TArray<uint8_t>* output) {
    ASSERT(output);
    ASSERT(data || !bytes);
    CKeyScope scope;
    if (const unsigned error = CryptProtect::LoadKey(scope.key)) {
        LogPrintfA(LOG_ERROR, "CryptProtectData failed with error %u", error);
        return false;
    }
    TArray<uint8_t> blob;
    blob.SetCount(HEADER_BYTES + crypto_secretbox_MACBYTES + bytes);
    blob[0] = CRYPT_PROTECT_VERSION;
    // One key serves every blob, so each needs a fresh nonce; sealing the same bytes twice gives
    // two different blobs.
    randombytes_buf(blob.Data() + 1, crypto_secretbox_NONCEBYTES);
    // Stands in for a null data pointer when bytes is 0; nothing is read from it.
    const uint8_t none = 0;
    crypto_secretbox_easy(blob.Data() + HEADER_BYTES, bytes ? static_cast<const uint8_t*>(data) : &none, bytes,
                          blob.Data() + 1, scope.key);
    WipeArray(output);
    *output = std::move(blob);
    return true;
}

bool CryptUnprotectBytes(const void* data, unsigned bytes, TArray<uint8_t>* output) {
    ASSERT(output);
    ASSERT(data || !bytes);
    const auto* blob = static_cast<const uint8_t*>(data);
    // The shortest valid blob is 1 + 24 + 16 = 41 bytes, a sealed empty value. The length is
    // tested first, so blob[0] is not read from a null or empty blob, and the subtraction for
    // plain below cannot wrap.
    if (bytes < HEADER_BYTES + crypto_secretbox_MACBYTES || blob[0] != CRYPT_PROTECT_VERSION) {
        LogPrintfA(LOG_ERROR, "CryptUnprotectData failed with error %u", CRYPT_PROTECT_ERROR_DATA);
        return false;
    }
    CKeyScope scope;
    if (const unsigned error = CryptProtect::LoadKey(scope.key)) {
        LogPrintfA(LOG_ERROR, "CryptUnprotectData failed with error %u", error);
        return false;
    }
    TArray<uint8_t> plain;
    plain.SetCount(bytes - HEADER_BYTES - crypto_secretbox_MACBYTES);
    uint8_t none = 0;
    // Nonzero means the tag did not match; a wrong key and altered bytes cannot be told apart
    // here.
    if (crypto_secretbox_open_easy(plain.Count() ? plain.Data() : &none, blob + HEADER_BYTES, bytes - HEADER_BYTES, blob + 1, scope.key)) {
        LogPrintfA(LOG_ERROR, "CryptUnprotectData failed with error %u", CRYPT_PROTECT_ERROR_DATA);
        return false;
    }
    // The caller's old content may be a secret too.
    WipeArray(output);
    *output = std::move(plain);
    return true;
}
