// RC4 and AES against published vectors, and against OpenSSL on random keys
// and data.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rc4.h>

#include <random>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptAesInt.h"
#include "Services/Crypt/Crypt.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Reads two digits at a time. The bound i + 1 < size drops a single digit at the end and also
// copes with an empty string.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Digits are lower case because the expected strings are compared as text: 0xB2 must come out as
// "b2".
std::string ToHex(const uint8_t* data, size_t bytes) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        out += DIGITS[data[i] >> 4];
        out += DIGITS[data[i] & 15];
    }
    return out;
}

std::string ToHex(const TArray<uint8_t>& bytes) { return ToHex(bytes.Data(), bytes.Count()); }

// Takes the low byte of each draw. The generator is passed by reference and moves on, so adding or
// reordering calls in a test changes the data of later rounds.
std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    for (uint8_t& b : out)
        b = static_cast<uint8_t>(rng());
    return out;
}

// The reference for AES without chaining. The key length picks the variant: 16 bytes for AES-128,
// 24 for AES-192, and 32 for the rest.
std::vector<uint8_t> OpenSslAesEcb(bool encrypt, const std::vector<uint8_t>& key, const std::vector<uint8_t>& in) {
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                               : key.size() == 24 ? EVP_aes_192_ecb()
                                                  : EVP_aes_256_ecb();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    // With padding off, whole blocks go in and the same number come out of the update call, so no
    // final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // One block more than the input leaves OpenSSL room to write and keeps the buffer non-empty
    // for empty input; the count it reports then cuts the result to size.
    std::vector<uint8_t> out(in.size() + 16);
    int written = 0;
    EVP_CipherUpdate(ctx, out.data(), &written, in.data(), static_cast<int>(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(written));
    return out;
}

using CptCipherDeathTest = TestDataHome;

}  // namespace

TEST(CptRc4, PublishedKeyStream) {
    // RFC 6229, 40-bit key 0102030405: the stream at offsets 0 and 4096.
    const std::vector<uint8_t> key = FromHex("0102030405");
    TMemOwner<CKeyRc4> rc4(CryptCreateKeyRc4(static_cast<unsigned>(key.size()), key.data()));
    // RC4 combines the data with its key stream by exclusive or, so enciphering zeros yields the
    // stream itself. The 16 extra bytes reach the second published piece at offset 4096.
    std::vector<uint8_t> zeros(4096 + 16, 0);
    TArray<uint8_t> stream;
    rc4->Encrypt(&stream, static_cast<unsigned>(zeros.size()), zeros.data());
    EXPECT_EQ(ToHex(stream.Data(), 16), "b2396305f03dc027ccc3524a0a1118a8");
    EXPECT_EQ(ToHex(stream.Data() + 4096, 16), "ff25b58995996707e51fbdf08b34d875");
    EXPECT_EQ(rc4->BlockSize(), 1u);
    EXPECT_EQ(rc4->IvSize(), 0u);
}

TEST(CptRc4, StreamRunsOnAcrossCallsAndDecryptRestores) {
    const uint8_t key[] = {'S', 'e', 'c', 'r', 'e', 't'};
    const char plain[] = "Hello, world";
    TMemOwner<CKeyRc4> whole(CryptCreateKeyRc4(sizeof key, key));
    TArray<uint8_t> once;
    // The length 12 leaves out the terminator of the literal.
    whole->Encrypt(&once, 12, plain);

    TMemOwner<CKeyRc4> split(CryptCreateKeyRc4(sizeof key, key));
    TArray<uint8_t> first, second;
    // Five bytes and then seven from one object must equal twelve in one call, which holds only if
    // the position in the stream survives between calls.
    split->Encrypt(&first, 5, plain);
    split->Encrypt(&second, 7, plain + 5);
    EXPECT_EQ(ToHex(first) + ToHex(second), ToHex(once));

    // In place, through the array's own bytes.
    TMemOwner<CKeyRc4> back(CryptCreateKeyRc4(sizeof key, key));
    // A new object is needed because whole has already moved 12 bytes along its stream. RC4
    // deciphers by applying the same stream again from its start.
    back->Decrypt(&once, once.Count(), once.Data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(once.Data()), once.Count()), "Hello, world");
}

TEST(CptRc4, AgreesWithOpenSsl) {
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        // Keys run from 1 to 64 bytes and data from 0 to 2999, so the empty message can come up.
        const std::vector<uint8_t> key = RandomBytes(rng, 1 + rng() % 64);
        const std::vector<uint8_t> data = RandomBytes(rng, rng() % 3000);
        RC4_KEY peer;
        RC4_set_key(&peer, static_cast<int>(key.size()), key.data());
        std::vector<uint8_t> expected(data.size());
        RC4(&peer, data.size(), data.data(), expected.data());

        TMemOwner<CKeyRc4> rc4(CryptCreateKeyRc4(static_cast<unsigned>(key.size()), key.data()));
        std::vector<uint8_t> got(data.size());
        // Uneven pieces: the stream state carries over.
        size_t done = 0;
        while (done < data.size()) {
            // A piece is 1 to 100 bytes, capped at what is left. The minimum of 1 guarantees
            // progress, so the loop ends.
            const size_t piece = std::min<size_t>(data.size() - done, 1 + rng() % 100);
            rc4->Process(got.data() + done, data.data() + done, piece);
            done += piece;
        }
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

TEST(CptRc4, DerivedKey) {
    // Values of 20 bytes or fewer are repeated without folding; longer ones
    // fold their tail back over the first 20 bytes.
    const uint8_t eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes repeated to 20 read 1 to 8, 1 to 8, then 1 to 4. Deriving from this must give
    // the same key as deriving from the eight bytes alone.
    uint8_t repeated[20];
    for (unsigned k = 0; k < 20; ++k)
        repeated[k] = eight[k % 8];
    uint8_t long27[27];
    for (unsigned k = 0; k < 27; ++k)
        long27[k] = static_cast<uint8_t>(k + 1);
    // Bytes 20 to 26 are combined by exclusive or with bytes 0 to 6. The first becomes 1 ^ 21 =
    // 20, while the eighth keeps its value 8. The folded 20 bytes must derive the same key as the
    // 27.
    uint8_t folded[20];
    for (unsigned k = 0; k < 20; ++k)
        folded[k] = static_cast<uint8_t>(long27[k] ^ (k < 7 ? long27[k + 20] : 0));

    TArray<uint8_t> fromEight, fromRepeated, fromLong, fromFolded;
    CryptDeriveRc4Key(sizeof eight, eight, &fromEight);
    CryptDeriveRc4Key(sizeof repeated, repeated, &fromRepeated);
    CryptDeriveRc4Key(sizeof long27, long27, &fromLong);
    CryptDeriveRc4Key(sizeof folded, folded, &fromFolded);
    // The derived key has 20 bytes although the input had eight.
    EXPECT_EQ(fromEight.Count(), 20u);
    EXPECT_EQ(ToHex(fromEight), "a0cde7af29185cee8ebfa0856ed071c1aee8f02c");
    EXPECT_EQ(ToHex(fromEight), ToHex(fromRepeated));
    EXPECT_EQ(ToHex(fromLong), "79a7397f0e4d129ff0056e2195ae074a423d0503");
    EXPECT_EQ(ToHex(fromLong), ToHex(fromFolded));
}

TEST(CptAes, PublishedVectors) {
    // FIPS-197 appendix C.1 to C.3.
    struct Case {
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    const std::vector<uint8_t> plain = FromHex("00112233445566778899aabbccddeeff");
    for (const Case& c : cases) {
        const std::vector<uint8_t> key = FromHex(c.key);
        TMemOwner<CKeyAes> aes(CryptCreateKeyAes(static_cast<unsigned>(key.size()), key.data()));
        // Two equal blocks give two equal cipher blocks: each stands alone.
        std::vector<uint8_t> twice = plain;
        twice.insert(twice.end(), plain.begin(), plain.end());
        TArray<uint8_t> cipher;
        // The object takes both blocks in one call, with no chaining between them.
        aes->Encrypt(&cipher, 32, twice.data());
        EXPECT_EQ(ToHex(cipher), std::string(c.cipher) + c.cipher) << c.key;
        TArray<uint8_t> back;
        aes->Decrypt(&back, cipher.Count(), cipher.Data());
        EXPECT_EQ(ToHex(back), ToHex(twice.data(), twice.size()));
        EXPECT_EQ(aes->BlockSize(), 16u);
        EXPECT_EQ(aes->IvSize(), 0u);
    }
}

TEST(CptAes, BothImplementationsAgreeWithOpenSsl) {
    std::mt19937 rng(11);
    // The hardware routines are called directly below, so they may run only where the processor
    // has the instructions. Elsewhere the test covers the software routines alone.
    const bool hardware = CryptAes::HasHardware();
    for (int round = 0; round < 60; ++round) {
        // Rounds cycle through keys of 16, 24 and 32 bytes.
        const size_t keyBytes = 16 + 8 * (round % 3);
        const std::vector<uint8_t> key = RandomBytes(rng, keyBytes);
        // Between 0 and 10 whole blocks, so the routines also see a count of zero and runs of
        // several lengths.
        const std::vector<uint8_t> data = RandomBytes(rng, 16 * (rng() % 11));
        const std::vector<uint8_t> expected = OpenSslAesEcb(true, key, data);

        // Sixty words hold the largest schedule: a 32-byte key has 14 rounds, and 15 round keys of
        // 4 words make 60. Deciphering has a schedule of its own.
        uint32_t encrypt[60], decrypt[60];
        const unsigned rounds = CryptAes::ExpandKey(static_cast<unsigned>(keyBytes), key.data(), encrypt, decrypt);
        // The formula gives 10, 12 and 14 rounds for 16, 24 and 32 bytes.
        EXPECT_EQ(rounds, keyBytes / 4 + 6);
        std::vector<uint8_t> soft(data.size()), back(data.size());
        CryptAes::EncryptSoft(encrypt, rounds, soft.data(), data.data(), data.size() / 16);
        ASSERT_EQ(soft, expected) << "round " << round;
        CryptAes::DecryptSoft(decrypt, rounds, back.data(), soft.data(), data.size() / 16);
        ASSERT_EQ(back, data);
        if (hardware) {
            std::vector<uint8_t> hard(data.size());
            // The hardware routines take the same expanded schedules as the software ones, so
            // ExpandKey must keep a layout that suits both.
            CryptAes::EncryptHw(encrypt, rounds, hard.data(), data.data(), data.size() / 16);
            ASSERT_EQ(hard, expected) << "round " << round;
            CryptAes::DecryptHw(decrypt, rounds, back.data(), hard.data(), data.size() / 16);
            ASSERT_EQ(back, data);
        }
        // OpenSSL deciphers what the key object enciphers, in place.
        TMemOwner<CKeyAes> aes(CryptCreateKeyAes(static_cast<unsigned>(keyBytes), key.data()));
        TArray<uint8_t> inPlace;
        inPlace.Assign(data.data(), static_cast<unsigned>(data.size()));
        // The source is the output array's own storage, so Encrypt has to cope with the two being
        // the same memory.
        aes->Encrypt(&inPlace, inPlace.Count(), inPlace.Data());
        EXPECT_EQ(OpenSslAesEcb(false, key, std::vector<uint8_t>(inPlace.begin(), inPlace.end())), data);
    }
}

TEST_F(CptCipherDeathTest, Misuse) {
    // Thirty-two bytes cover the longest read asked for below, so a call fails on its broken rule
    // and not on a short buffer.
    const uint8_t key[32] = {};
    EXPECT_ASSERTION(CryptCreateKeyAes(20, key), "AES key must be 128, 192, or 256 bits");
    // Seventeen bytes are one more than a block, and the object doesn't pad.
    EXPECT_ASSERTION(
        {
            TMemOwner<CKeyAes> aes(CryptCreateKeyAes(16, key));
            TArray<uint8_t> out;
            aes->Encrypt(&out, 17, key);
        },
        "!(sourceBytes % BLOCK_SIZE)");
    // AES here works on separate blocks and RC4 on a running stream. Neither has a vector, so
    // setting or getting one is an error of the caller and not a silent no-op.
    EXPECT_ASSERTION(
        {
            TMemOwner<CKeyAes> aes(CryptCreateKeyAes(16, key));
            aes->SetIv(16, key);
        },
        "CKeyAes does not have an initialization vector");
    EXPECT_ASSERTION(
        {
            TMemOwner<CKeyRc4> rc4(CryptCreateKeyRc4(5, key));
            uint8_t iv[16];
            rc4->GetIv(16, iv);
        },
        "CKeyRc4 does not have an initialization vector");
    // An empty key is refused when the object is created, before a stream could be drawn from it.
    EXPECT_ASSERTION(CryptCreateKeyRc4(0, key), "keyBytes");
}

TEST(CptSha256, CreatedObjectStartsReset) {
    TMemOwner<CCryptSha256> hash(CryptCreateSha256());
    // Update comes first, with no reset call before it. The published SHA-256 digest of "abc"
    // appears only if the new object already holds the initial state.
    hash->Update("abc", 3);
    EXPECT_EQ(ToHex(hash->Final(), 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
