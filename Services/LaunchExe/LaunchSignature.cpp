#include <sodium.h>

#include <cstring>

#include "Services/LaunchExe/LaunchExe.h"

#ifndef VL_SIGNING_PUBLIC_KEY
#error "VL_SIGNING_PUBLIC_KEY (64 hex digits) is a build setting"
#endif

namespace {

constexpr char PUBLIC_KEY_HEX[] = VL_SIGNING_PUBLIC_KEY;
static_assert(sizeof PUBLIC_KEY_HEX == 2 * crypto_sign_PUBLICKEYBYTES + 1, "the signing key is 32 bytes in hex");

constexpr uint8_t HexValue(char c) {
    return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

struct PublicKey {
    uint8_t bytes[crypto_sign_PUBLICKEYBYTES];
};

constexpr PublicKey ParseKey() {
    PublicKey key{};
    for (unsigned k = 0; k < crypto_sign_PUBLICKEYBYTES; ++k)
        key.bytes[k] = static_cast<uint8_t>(HexValue(PUBLIC_KEY_HEX[2 * k]) << 4 | HexValue(PUBLIC_KEY_HEX[2 * k + 1]));
    return key;
}

constexpr PublicKey PINNED_KEY = ParseKey();

}  // namespace

bool LaunchVerifyBytes(const void* data, uint64_t bytes) {
    if (!data || bytes < LAUNCH_SIGNATURE_TRAILER_BYTES)
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    const uint64_t content = bytes - LAUNCH_SIGNATURE_TRAILER_BYTES;
    if (std::memcmp(p + content + LAUNCH_SIGNATURE_BYTES, LAUNCH_SIGNATURE_MAGIC, sizeof LAUNCH_SIGNATURE_MAGIC))
        return false;
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(p + content, p, content, PINNED_KEY.bytes) == 0;
}
