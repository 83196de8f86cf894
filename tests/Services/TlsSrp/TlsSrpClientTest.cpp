// The credential helpers across the three SRP flavours.

#include "Services/TlsSrp/TlsSrpClient.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Services/Srp/Srp.h"
#include "Services/Srp2/Srp2.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

// Apart from the other test files built in the same unit.
namespace TlsSrpClientTestLocal {

namespace {

std::string Text(const TArray<uint8_t>& bytes) { return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count()); }

std::string Digest(uint32_t version, const char* name, const char* password) {
    TArray<uint8_t> out;
    out.Add(0xAB);  // the helper replaces what was there
    TlsSrpPasswordDigest(&out, version, name, password, CryptRandomSecure);
    return Text(out);
}

using TlsSrpClientDeathTest = TestDataHome;

}  // namespace

TEST(TlsSrpClient, DigestsFollowEachFlavoursNameRule) {
    EXPECT_EQ(Digest(TLS_SRP_VERSION_SHA256, "abc", "pw").size(), 32u);
    EXPECT_EQ(Digest(TLS_SRP_VERSION_SHA1, "abc", "pw").size(), 20u);
    EXPECT_EQ(Digest(TLS_SRP_VERSION_SHA1_LEGACY, "abc", "pw").size(), 20u);
    EXPECT_NE(Digest(TLS_SRP_VERSION_SHA256, "ABC", "pw"), Digest(TLS_SRP_VERSION_SHA256, "abc", "pw"));
    EXPECT_EQ(Digest(TLS_SRP_VERSION_SHA1, "ABC", "pw"), Digest(TLS_SRP_VERSION_SHA1, "abc", "pw"));
    EXPECT_EQ(Digest(TLS_SRP_VERSION_SHA1_LEGACY, "ABC", "pw"), Digest(TLS_SRP_VERSION_SHA1_LEGACY, "abc", "pw"));
    // The legacy flavour runs RFC 5054 with the legacy hash as the password.
    uint8_t legacy[20];
    LegacyPasswordHash(legacy, "abc", "pw", SRP_PASSWORD_TERMINATED);
    TMemOwner<CSrp2Client> client(Srp2Create(CryptRandomSecure));
    client->SetPassword("abc", legacy, 20);
    TArray<uint8_t> direct;
    client->GetPasswordDigest(&direct);
    EXPECT_EQ(Digest(TLS_SRP_VERSION_SHA1_LEGACY, "abc", "pw"), Text(direct));
}

TEST(TlsSrpClient, VerifiersComeWithAnEightByteSaltTheyMatch) {
    for (const uint32_t version : {TLS_SRP_VERSION_SHA256, TLS_SRP_VERSION_SHA1, TLS_SRP_VERSION_SHA1_LEGACY}) {
        TArray<uint8_t> salt;
        TArray<uint8_t> verifier;
        TlsSrpMakeVerifier(&salt, &verifier, version, "name", "password", CryptRandomSecure);
        ASSERT_EQ(salt.Count(), 8u) << version;
        TArray<uint8_t> again;
        if (version == TLS_SRP_VERSION_SHA256) {
            TMemOwner<CSrpClient> client(SrpCreate(CryptRandomSecure));
            client->SetPassword("name", "password", SRP_PASSWORD_TERMINATED);
            client->MakeVerifier(&again, salt.Data(), salt.Count());
        } else {
            TMemOwner<CSrp2Client> client(Srp2Create(CryptRandomSecure));
            uint8_t legacy[20];
            LegacyPasswordHash(legacy, "name", "password", SRP_PASSWORD_TERMINATED);
            if (version == TLS_SRP_VERSION_SHA1)
                client->SetPassword("name", "password", 0xFFFFFFFF);
            else
                client->SetPassword("name", legacy, 20);
            client->MakeVerifier(&again, salt.Data(), salt.Count());
        }
        EXPECT_EQ(Text(verifier), Text(again)) << version;
    }
}

static void UnknownVersion() {
    TArray<uint8_t> out;
    TlsSrpPasswordDigest(&out, 3, "name", "password", CryptRandomSecure);
}

TEST_F(TlsSrpClientDeathTest, AnUnknownVersionIsAnAssertion) {
    EXPECT_ASSERTION(UnknownVersion(), "Invalid ETlsSrpVersion");
}

}  // namespace TlsSrpClientTestLocal
