/*
 * Pins the key request's bytes: 320 (0x0140) in two bytes, low byte first, then both arguments in
 * four bytes each.
 */
#include "Vara/AssetEncryption/Cli/AeCliKeyRequest.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(AeCliKeyRequest, TheTenBytes) {
    const AssetEncryptionKeyRequestMsg msg = AssetEncryptionMakeKeyRequest(3, 7);
    const uint8_t expected[10] = {0x40, 0x01, 3, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&msg, expected, sizeof expected), 0);
    EXPECT_EQ(g_assetEncryptionKeyRequestDef[0].param, 320u);
}

}  // namespace
