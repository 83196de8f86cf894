// The RFC 5054 SRP client against the vectors of its appendix B, and the
// server parameters it must refuse.

#include "Services/Srp2/Srp2.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Services/Srp/SrpGroup.h"

// Apart from the other test files built in the same unit.
namespace Srp2TestLocal {

namespace {

// Takes digits in pairs and stops at the end or before a single leftover digit. std::stoi throws
// on a pair that does not start as a number.
std::string Unhex(const char* hex) {
    std::string bytes;
    for (; hex[0] && hex[1]; hex += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex, 2), nullptr, 16));
    return bytes;
}

// The length is given because these are raw bytes: without it the string would end at the first
// zero byte.
const std::string N(reinterpret_cast<const char*>(SRP_GROUP_N), SRP_GROUP_BYTES);
const std::string SALT = Unhex("BEB25379D1A8581EB5A727673A2441EE");
const std::string A_SECRET = Unhex("609B1D240636B8B6D926FB433B3547D03FEBAABB03100F7C39CE2C8A727D8D1E");
const std::string V = Unhex(
    "7E273DE8696FFC4F4E337D05B4B375BEB0DDE1569E8FA00A9886D8129BADA1F1822223CA1A605B530E379BA4729FDC59F105B4787E5186F5"
    "C671085A1447B52A48CF1970B4FB6F8400BBF4CEBFBB168152E08AB5EA53D15C1AFF87B2B9DA6E04E058AD51CC72BFC9033B564E26480D78E9"
    "55A5E29E7AB245DB2BE315E2099AFB");
const std::string A_PUBLIC = Unhex(
    "61D5E490F6F1B79547B0704C436F523DD0E560F0C64115BB72557EC44352E8903211C04692272D8B2D1A5358A2CF1B6E0BFCF99F921530EC"
    "8E39356179EAE45E42BA92AEACED825171E1E8B9AF6D9C03E1327F44BE087EF06530E69F66615261EEF54073CA11CF5858F0EDFDFE15EFEA"
    "B349EF5D76988A3672FAC47B0769447B");
const std::string B = Unhex(
    "BD0C61512C692C0CB6D041FA01BB152D4916A1E77AF46AE105393011BAF38964DC46A0670DD125B95A981652236F99D9B681CBF87837EC99"
    "6C6DA04453728610D0C6DDB58B318885D7D82C7F8DEB75CE7BD4FBAA37089E6F9C6059F388838E7A00030B331EB76840910440B1B27AAEAE"
    "EB4012B7D7665238A8E3FB004B117B58");
const std::string S = Unhex(
    "B0DC82BABCF30674AE450C0287745E7990A3381F63B387AAF271A10D233861E359B48220F7C4693C9AE12B0A6F67809F0876E2D013800D6C"
    "41BB59B6D5979B5C00A172B4A2A5903A0BDCAF8A709585EB2AFAFA8F3499B200210DCC1F10EB33943CD67FC88A2F39A4BE5BEC4EC0A3212D"
    "C346D7E474B29EDE8A469FFECA686E5A");

// The vector's secret a as the random source gives it.
void VectorA(unsigned bytes, void* buffer) {
    // Guards the copy of 32 bytes below. If the client asks for another size, the fatal check
    // returns with the buffer unfilled, which is possible because the function returns void.
    ASSERT_EQ(bytes, 32u);
    std::memcpy(buffer, A_SECRET.data(), 32);
}

// Puts a two-byte length in front, high byte first: 128 bytes get 00 80 and 300 would get 01 2C.
// The length has to stay below 65536.
std::string Vector16(const std::string& bytes) {
    return std::string{static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size())} + bytes;
}

// Lays out N, g, salt and B in the order of the server's key exchange parameters. The salt's
// length takes one byte, not two, so a salt can have at most 255 bytes.
std::string Parameters(const std::string& n, const std::string& g, const std::string& s, const std::string& b) {
    return Vector16(n) + Vector16(g) + std::string(1, static_cast<char>(s.size())) + s + Vector16(b);
}

std::string Text(const TArray<uint8_t>& bytes) { return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count()); }

}  // namespace

TEST(Srp2, MatchesRfc5054AppendixB) {
    // Both spellings have to give the same verifier and premaster, which shows that the case of
    // the name does not enter the hash.
    for (const char* name : {"alice", "ALICE"}) {
        TMemOwner<CSrp2Client> client(Srp2Create(VectorA));
        client->SetPassword(name, "password123", 0xFFFFFFFF);
        TArray<uint8_t> verifier;
        client->MakeVerifier(&verifier, SALT.data(), static_cast<uint32_t>(SALT.size()));
        EXPECT_EQ(Text(verifier), V) << name;

        TArray<uint8_t> keyExchange;
        TArray<uint8_t> premaster;
        const std::string in = Parameters(N, "\x02", SALT, B);
        ASSERT_TRUE(client->ComputeClientKeyExchange(&keyExchange, &premaster, static_cast<uint32_t>(in.size()), in.data()));
        // The key exchange carries A with its two-byte length, while the premaster is S alone with
        // no length in front.
        EXPECT_EQ(Text(keyExchange), Vector16(A_PUBLIC)) << name;
        EXPECT_EQ(Text(premaster), S) << name;
    }
}

TEST(Srp2, ForeignGroupsAndBadValuesAreRefusedWithTheArraysUntouched) {
    // A 1 bit above the 128 bytes of N makes 1025 bits, so this is another number, unlike N with a
    // zero byte in front.
    std::string n1025 = std::string(1, '\x01') + N;
    std::string bEqualN = N;
    // Leading zero bytes leave N and g the same numbers, so those rows pass. The cut row ends
    // inside B: N takes 130 bytes, g 3, the salt 17 and the length of B 2, which is 152, so 48 of
    // its 128 bytes remain.
    const struct {
        const char* what;
        std::string in;
        bool ok;
    } cases[] = {
        {"N with a leading zero byte", Parameters(std::string(1, '\0') + N, "\x02", SALT, B), true},
        {"g with leading zero bytes", Parameters(N, std::string("\0\0\x02", 3), SALT, B), true},
        {"N of 1025 bits", Parameters(n1025, "\x02", SALT, B), false},
        {"g = 5", Parameters(N, "\x05", SALT, B), false},
        {"B = 0", Parameters(N, "\x02", SALT, std::string(128, '\0')), false},
        {"B = N", Parameters(N, "\x02", SALT, bEqualN), false},
        {"parameters cut short", Parameters(N, "\x02", SALT, B).substr(0, 200), false},
        {"nothing", "", false},
    };
    for (const auto& c : cases) {
        TMemOwner<CSrp2Client> client(Srp2Create(VectorA));
        client->SetPassword("alice", "password123", 0xFFFFFFFF);
        TArray<uint8_t> keyExchange;
        TArray<uint8_t> premaster;
        // Marker bytes, different for the two arrays, show whether a refused call wrote to either
        // of them.
        keyExchange.Add(0xEE);
        premaster.Add(0xDD);
        EXPECT_EQ(client->ComputeClientKeyExchange(&keyExchange, &premaster, static_cast<uint32_t>(c.in.size()),
                                                   c.in.data()),
                  c.ok)
            << c.what;
        if (!c.ok) {
            EXPECT_EQ(Text(keyExchange), "\xEE") << c.what;
            EXPECT_EQ(Text(premaster), "\xDD") << c.what;
        } else {
            // The marker must be gone as well: success replaces the content instead of adding to
            // it.
            EXPECT_EQ(Text(premaster), S) << c.what;
        }
    }
}

TEST(Srp2, SaltsAreHashedWithoutLeadingZeroBytes) {
    TMemOwner<CSrp2Client> client(Srp2Create(VectorA));
    client->SetPassword("alice", "password123", 0xFFFFFFFF);
    TArray<uint8_t> plain;
    TArray<uint8_t> padded;
    client->MakeVerifier(&plain, SALT.data(), static_cast<uint32_t>(SALT.size()));
    // Three zero bytes in front make the salt 19 bytes long without changing its value as a
    // number.
    const std::string zeros = std::string(3, '\0') + SALT;
    client->MakeVerifier(&padded, zeros.data(), static_cast<uint32_t>(zeros.size()));
    EXPECT_EQ(Text(padded), Text(plain));
}

}  // namespace Srp2TestLocal
