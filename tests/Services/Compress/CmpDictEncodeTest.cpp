#include "Services/Compress/CmpApi.h"
#include "Services/Crypt/CptSha256.h"
#include "tests/Support/CmpCorpus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string CmpDigest(const std::vector<uint8_t>& bytes) {
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    CryptSha256One(digest, bytes.data(), bytes.size());
    static const char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < 8; ++i) {
        out += DIGITS[digest[i] >> 4];
        out += DIGITS[digest[i] & 15];
    }
    return out;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// The encoders' choices decide every byte of their streams, and stored
// archives, patches and caches compare streams: a faster match search must
// find the very same matches. Each case is a corpus and the size and digest
// of the stream the encoder made of it, across every window size, both
// methods and both kinds of old-source finder.
TEST(CmpDictEncode, StreamsStayByteForByteTheSame) {
    const std::vector<uint8_t> text = CmpTestText(300000, 41);
    const std::vector<uint8_t> bigOld = CmpTestText(1200000, 43);
    struct Case {
        const char* name;
        std::vector<uint8_t> source;
        const std::vector<uint8_t>* old;
        size_t size;
        const char* digest;
    };
    const std::vector<uint8_t> smallOld = CmpTestText(5000, 47);
    const Case cases[] = {
        {"text", text, nullptr, 64636, "2dce03bd14c8030d"},
        {"repetitive", CmpTestRepetitive(200000, 42), nullptr, 6356, "6ebdf3450f266872"},
        {"mixed", Join({CmpTestText(60000, 44), CmpTestRandom(20000, 45), CmpTestRepetitive(60000, 46)}), nullptr,
         37000, "38a236f136de1c95"},
        {"window 512", CmpTestText(500, 48), nullptr, 236, "b6918b0e250d5591"},
        {"window 1024", CmpTestText(1000, 49), nullptr, 364, "364b0988d5681ab7"},
        {"window 4096", CmpTestText(4000, 50), nullptr, 1112, "0e096989bc142dfc"},
        {"window 8192", CmpTestText(8000, 51), nullptr, 2060, "d596a0a3497858f8"},
        {"window 16384", CmpTestText(16000, 52), nullptr, 3916, "e55380106a5e7405"},
        {"delta", CmpTestEdit(text, 200, 53), &text, 7900, "109ddfc2c51c473f"},
        {"delta small old", CmpTestEdit(smallOld, 20, 54), &smallOld, 456, "5ff4029979ad2fb0"},
        {"delta big old", CmpTestEdit(bigOld, 300, 55), &bigOld, 38708, "8e8ae15dd72f4174"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> packed = CmpTestCompress(c.source, c.old);
        EXPECT_EQ(packed.size(), c.size) << c.name;
        EXPECT_EQ(CmpDigest(packed), c.digest) << c.name;
    }
}
