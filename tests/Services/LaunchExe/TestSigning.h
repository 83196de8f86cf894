#pragma once
// The tests' signing key: its public half is the build's default pinned key,
// so files signed here verify in test builds only.

#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

#include "Services/LaunchExe/LaunchExe.h"

inline std::vector<uint8_t> TestSign(std::vector<uint8_t> content) {
    if (sodium_init() < 0)
        return {};
    const char text[] = "Vorlane test signing key, tests only";
    uint8_t seed[crypto_sign_SEEDBYTES], pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_hash_sha256(seed, reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
    crypto_sign_seed_keypair(pk, sk, seed);
    uint8_t signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, content.data(), content.size(), sk);
    content.insert(content.end(), signature, signature + sizeof signature);
    content.insert(content.end(), LAUNCH_SIGNATURE_MAGIC, LAUNCH_SIGNATURE_MAGIC + sizeof LAUNCH_SIGNATURE_MAGIC);
    return content;
}
