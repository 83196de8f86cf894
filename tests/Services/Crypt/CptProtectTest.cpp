// Data protection under a fresh data home per test: the key file is made on
// first use, private, and a blob opens only with the key it was sealed with.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Services/Crypt/CptProtect.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestDataHome.h"

namespace {

class CptProtect : public TestDataHome {
protected:
    std::string KeyPath() const { return m_root + "/Vorlane 2/ProtectKey"; }

    TArray<uint8_t> Protect(const std::string& secret) {
        TArray<uint8_t> blob;
        EXPECT_TRUE(CryptProtectBytes(secret.data(), static_cast<unsigned>(secret.size()), &blob));
        return blob;
    }

    // Unprotecting fails, logs the code and leaves the output alone.
    void ExpectRefused(const TArray<uint8_t>& blob, unsigned code) {
        CLogCapture capture;
        TArray<uint8_t> out;
        out.Add(42);
        EXPECT_FALSE(CryptUnprotectBytes(blob.Data(), blob.Count(), &out));
        ASSERT_EQ(out.Count(), 1u);
        EXPECT_EQ(out[0], 42);
        const auto lines = CLogCapture::Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Error:CryptUnprotectData failed with error " + std::to_string(code));
    }
};

std::string Text(const TArray<uint8_t>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
}

}  // namespace

TEST_F(CptProtect, RoundTripsWithAPrivateKeyFile) {
    for (const std::string& secret : {std::string("hunter2 and more"), std::string()}) {
        const TArray<uint8_t> blob = Protect(secret);
        ASSERT_EQ(blob.Count(), 1 + 24 + 16 + secret.size());
        if (!secret.empty()) {
            EXPECT_EQ(Text(blob).find(secret), std::string::npos);
        }
        TArray<uint8_t> plain;
        ASSERT_TRUE(CryptUnprotectBytes(blob.Data(), blob.Count(), &plain));
        EXPECT_EQ(Text(plain), secret);
    }
    // Sealing twice gives different blobs (fresh nonces) under one key.
    EXPECT_NE(Text(Protect("same")), Text(Protect("same")));

    struct stat info;
    ASSERT_EQ(stat(KeyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
    ASSERT_EQ(stat((m_root + "/Vorlane 2").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(CptProtect, UnreadableWithoutTheKeyFile) {
    const TArray<uint8_t> blob = Protect("remembered password");
    // Another user, or the same user after losing the key, has another key.
    std::filesystem::remove(KeyPath());
    ExpectRefused(blob, CRYPT_PROTECT_ERROR_DATA);
}

TEST_F(CptProtect, DamagedBlobsAreRefused) {
    const TArray<uint8_t> blob = Protect("token");
    for (unsigned at : {0u, 5u, 30u, blob.Count() - 1}) {
        TArray<uint8_t> damaged = blob;
        damaged[at] ^= 1;
        ExpectRefused(damaged, CRYPT_PROTECT_ERROR_DATA);
    }
    TArray<uint8_t> cut = blob;
    cut.SetCount(1 + 24 + 15);
    ExpectRefused(cut, CRYPT_PROTECT_ERROR_DATA);
    ExpectRefused(TArray<uint8_t>(), CRYPT_PROTECT_ERROR_DATA);
}

TEST_F(CptProtect, KeyFilesOthersCouldReadOrRedirectAreRefused) {
    const TArray<uint8_t> blob = Protect("token");
    ASSERT_EQ(chmod(KeyPath().c_str(), 0644), 0);
    ExpectRefused(blob, CRYPT_PROTECT_ERROR_KEY_FILE);

    // A link in place of the key is not followed.
    const std::string elsewhere = m_root + "/planted";
    std::filesystem::rename(KeyPath(), elsewhere);
    ASSERT_EQ(chmod(elsewhere.c_str(), 0600), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), KeyPath().c_str()), 0);
    ExpectRefused(blob, ELOOP);
    CLogCapture capture;
    TArray<uint8_t> out;
    EXPECT_FALSE(CryptProtectBytes("x", 1, &out));
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_EQ(CLogCapture::Take().at(0), "Error:CryptProtectData failed with error " + std::to_string(ELOOP));
}
