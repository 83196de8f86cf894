// The TLS 1.2 PRF with SHA-256: the published test vector, read whole and
// in pieces.

#include <gtest/gtest.h>

#include <string>

#include "Services/Tls/TlsPrf.h"

// Apart from the other test files built in the same unit.
namespace TlsPrfTestLocal {

namespace {

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte such as 0xe3 would be negative and index
        // outside digits.
        hex += digits[static_cast<uint8_t>(c) >> 4];
        hex += digits[static_cast<uint8_t>(c) & 15];
    }
    return hex;
}

// Takes two digits at a time and ends at the first incomplete pair.
std::string Unhex(const char* hex) {
    std::string bytes;
    for (; hex[0] && hex[1]; hex += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex, 2), nullptr, 16));
    return bytes;
}

}  // namespace

TEST(TlsPrf, MatchesThePublishedSha256VectorReadWholeOrInPieces) {
    const std::string secret = Unhex("9b63232436de25e783fae7d5b7c17e88");
    const std::string seed = Unhex("a0ba9f936cda311827a6f796ffd5198c");
    const char* expected =
        "e3f229ba727be17b8d122620557cd453c2aab21d07c3d495329b52d4e61edb5a6b301791e90d35c9c9a46b4e14baf9af0fa022f7"
        "077def17abfd3797c0564bab4fbc91666e9def9b97fce34f796789baa48082d122ee42c5a72e5a5110fff70187347b66";
    std::string whole(100, '\0');
    TlsPrfCompute(whole.data(), 100, secret.data(), 16, "test label", seed.data(), 16, nullptr, 0);
    EXPECT_EQ(Hex(whole), expected);

    CTlsPrf prf;
    prf.Init(secret.data(), 16);
    prf.AddLabel("test label");
    // A seed added in halves must count as one run of bytes, the same as when it is passed whole.
    prf.AddSeed(seed.data(), 8);
    prf.AddSeed(seed.data() + 8, 8);
    std::string pieces;
    // The reads add up to 100 bytes. SHA-256 yields 32 bytes a step, so 1 and 31 share the first
    // block, 32 takes the second, and 36 takes the third plus 4 bytes of the fourth.
    for (const unsigned count : {1u, 31u, 32u, 36u}) {
        std::string piece(count, '\0');
        prf.Read(piece.data(), count);
        pieces += piece;
    }
    EXPECT_EQ(Hex(pieces), expected);
}

}  // namespace TlsPrfTestLocal
