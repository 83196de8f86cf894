// The SHA-256 SRP client against a server computed here with OpenSSL's big
// numbers and hashes in the same byte conventions; and the legacy password
// hash against its own independent computation.

#include "Services/Srp/Srp.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/sha.h>

#include <cstring>
#include <memory>
#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Services/Srp/SrpGroup.h"

// Apart from the other test files built in the same unit.
namespace SrpTestLocal {

namespace {

// Lets unique_ptr release OpenSSL numbers, also when a fatal check leaves a test early.
struct BnFree {
    void operator()(BIGNUM* n) const { BN_free(n); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// ---- The byte conventions, written again with OpenSSL ----

// Words least significant first, each little-endian, up to the top nonzero word.
std::string Words(const BIGNUM* n) {
    // Rounds up to whole 4-byte words: a 5-byte number gives 8 bytes, padded with zeros at the top
    // end. Zero has no bytes and gives an empty string.
    const int bytes = (BN_num_bytes(n) + 3) / 4 * 4;
    std::string out(static_cast<size_t>(bytes), '\0');
    BN_bn2lebinpad(n, reinterpret_cast<uint8_t*>(out.data()), bytes);
    return out;
}

// Reverses Words as far as the value goes. Zero bytes at the top end are lost, so
// Words(FromWords(s)) drops zero top words from s.
Bn FromWords(const std::string& bytes) {
    return Bn(BN_lebin2bn(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), nullptr));
}

std::string Sha256(const std::string& data) {
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const uint8_t*>(data.data()), data.size(), digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

// The first 4-byte group, read little-endian, is the most significant word.
Bn DigestNumber(const std::string& digest) {
    // Reverses the bytes inside each group of four and keeps the groups in order, then reads the
    // result big-endian. A digest starting 01 02 03 04 gives a number whose top word is
    // 0x04030201.
    std::string big;
    for (int word = 0; word < 8; ++word) {
        for (int byte = 3; byte >= 0; --byte)
            big += digest[4 * word + byte];
    }
    return Bn(BN_bin2bn(reinterpret_cast<const uint8_t*>(big.data()), 32, nullptr));
}

// Drops low zero bytes while more than 4 bytes remain, then deals the rest from the top end into
// two strings, hashes both and alternates the digests into 64 bytes. For 00 00 01 02 03 04 05 06
// the strings are 06 04 02 and 05 03 01. With an odd length the lowest byte is left out.
std::string Interleave(const std::string& s) {
    std::string t = s;
    while (t.size() > 4 && t[0] == '\0')
        t.erase(0, 1);
    const size_t n = t.size();
    std::string even;
    std::string odd;
    for (size_t i = 0; i < n / 2; ++i) {
        even += t[n - 1 - 2 * i];
        odd += t[n - 2 - 2 * i];
    }
    const std::string g = Sha256(even);
    const std::string h = Sha256(odd);
    std::string key;
    for (int i = 0; i < 32; ++i) {
        key += g[i];
        key += h[i];
    }
    return key;
}

// Puts a 4-byte length in front, in the host's byte order: on a little-endian machine "ab" becomes
// 02 00 00 00 61 62.
std::string Field(const std::string& bytes) {
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    return std::string(reinterpret_cast<const char*>(&length), 4) + bytes;
}

std::string Text(const TArray<uint8_t>& bytes) { return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count()); }

// The server's side of one exchange.
struct Server {
    Server(const std::string& name, const std::string& password, const std::string& salt) : salt(salt) {
        context = BN_CTX_new();
        n.reset(BN_bin2bn(SRP_GROUP_N, SRP_GROUP_BYTES, nullptr));
        g.reset(BN_new());
        BN_set_word(g.get(), 2);
        // The multiplier hashes N and g without padding g to the length of N: g = 2 goes in as the
        // single word 02 00 00 00.
        k = DigestNumber(Sha256(Words(n.get()) + Words(g.get())));
        passwordDigest = Sha256(name + ":" + password);
        nameHash = Sha256(name);
        // The salt is hashed as a number, not as the bytes given, so its zero top words drop out
        // here as they do in the message and the proof.
        Bn x = DigestNumber(Sha256(Words(FromWords(salt).get()) + passwordDigest));
        v.reset(BN_new());
        BN_mod_exp(v.get(), g.get(), x.get(), n.get(), context);
        b.reset(BN_new());
        // b differs on each run, so B, the key and the proofs have no fixed expected values. The
        // tests compare them with what this struct computes.
        BN_rand(b.get(), 256, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
        // B = k·v + g^b mod N.
        bigB.reset(BN_new());
        Bn gb(BN_new());
        BN_mod_exp(gb.get(), g.get(), b.get(), n.get(), context);
        BN_mod_mul(bigB.get(), k.get(), v.get(), n.get(), context);
        BN_mod_add(bigB.get(), bigB.get(), gb.get(), n.get(), context);
    }
    ~Server() { BN_CTX_free(context); }

    std::string FirstMessage() const { return Field(Words(FromWords(salt).get())) + Field(Words(bigB.get())); }

    // From the client's A: S = (A·v^u)^b, the session key and both proofs.
    void Finish(const std::string& aBytes) {
        // aBytes has to be the words of A exactly as the client sent them, without the length,
        // because the proofs below hash the string itself.
        Bn a = FromWords(aBytes);
        Bn u = DigestNumber(Sha256(Words(a.get()) + Words(bigB.get())));
        Bn s(BN_new());
        // S is built in place: v^u first, then times A, then raised to b. The client reaches the
        // same number from its own secret and the password.
        BN_mod_exp(s.get(), v.get(), u.get(), n.get(), context);
        BN_mod_mul(s.get(), s.get(), a.get(), n.get(), context);
        BN_mod_exp(s.get(), s.get(), b.get(), n.get(), context);
        key = Interleave(Words(s.get()));
        std::string hn = Sha256(Words(n.get()));
        const std::string hg = Sha256(Words(g.get()));
        for (int i = 0; i < 32; ++i)
            hn[i] = static_cast<char>(hn[i] ^ hg[i]);
        proof = Sha256(hn + nameHash + Words(FromWords(salt).get()) + aBytes + Words(bigB.get()) + key);
        // Covers the client's proof and the key, so it has to come after both.
        serverProof = Sha256(aBytes + proof + key);
    }

    std::string salt;
    BN_CTX* context;
    Bn n, g, k, v, b, bigB;
    std::string passwordDigest, nameHash, key, proof, serverProof;
};

// A constant secret gives the client the same A on each run. It fills whatever size is asked for,
// so the tests do not depend on that size.
void SecretA(unsigned bytes, void* buffer) { std::memset(buffer, 0x3C, bytes); }

}  // namespace

TEST(Srp, AnExchangeAgreesWithAnIndependentServer) {
    // The second salt's top word is zero: the number hashed is 4 bytes.
    for (const std::string& salt : {std::string("\x11\x22\x33\x44\x55\x66\x77\x88"), std::string("\x01\x02\x03\x04\0\0\0\0", 8)}) {
        Server server("Player.Name", "secret words", salt);
        TMemOwner<CSrpClient> client(SrpCreate(SecretA));
        client->SetPassword("Player.Name", "secret words", SRP_PASSWORD_TERMINATED);
        TArray<uint8_t> digest;
        client->GetPasswordDigest(&digest);
        EXPECT_EQ(Text(digest), server.passwordDigest);
        TArray<uint8_t> verifier;
        client->MakeVerifier(&verifier, salt.data(), static_cast<uint32_t>(salt.size()));
        EXPECT_EQ(Text(verifier), Words(server.v.get()));

        const std::string first = server.FirstMessage();
        // Starts as the opposite of the expected value, so the check after Step shows that Step
        // really wrote it.
        bool done = true;
        TArray<uint8_t> message;
        ASSERT_TRUE(client->Step(&done, &message, static_cast<uint32_t>(first.size()), first.data()));
        EXPECT_FALSE(done);
        // A field, the proof field, then a word of 1.
        const std::string sent = Text(message);
        uint32_t aLength = 0;
        std::memcpy(&aLength, sent.data(), 4);
        // Fatal, because the substr calls below rely on this layout: length and A, length and
        // 32-byte proof, then the closing word.
        ASSERT_EQ(sent.size(), 4 + aLength + 4 + 32 + 4);
        // The server can derive the key only now that A is known, and its proof is then both the
        // expected value and the input for the next step.
        server.Finish(sent.substr(4, aLength));
        EXPECT_EQ(sent.substr(4 + aLength), Field(server.proof) + std::string("\x01\0\0\0", 4));

        const std::string reply = Field(server.serverProof);
        ASSERT_TRUE(client->Step(&done, &message, static_cast<uint32_t>(reply.size()), reply.data()));
        EXPECT_TRUE(done);
        // The same array still held the first reply, so a count of 0 also shows that the last step
        // empties it.
        EXPECT_EQ(message.Count(), 0u);
        TArray<uint8_t> key;
        client->GetSessionKey(&key);
        EXPECT_EQ(Text(key), server.key);
    }
}

TEST(Srp, MalformedMessagesAndWrongProofsEndTheExchange) {
    Server server("name", "password", "saltsalt");
    const std::string first = server.FirstMessage();
    const std::string n = Words(server.n.get());
    // N is zero modulo N, so B = N is refused like B = 0, which is sent as an empty field because
    // zero has no words. The last row announces 65535 bytes and then ends.
    const struct {
        const char* what;
        std::string in;
    } firstSteps[] = {
        {"one byte too many", first + "x"},
        {"one byte too few", first.substr(0, first.size() - 1)},
        {"B = N", Field(Words(FromWords("saltsalt").get())) + Field(n)},
        {"B = 0", Field(Words(FromWords("saltsalt").get())) + Field("")},
        {"a length past the end", Field("saltsalt") + std::string("\xFF\xFF\0\0", 4)},
    };
    for (const auto& c : firstSteps) {
        // Each row needs a new client, because a failed step leaves it in ST_DONE.
        TMemOwner<CSrpClient> client(SrpCreate(SecretA));
        client->SetPassword("name", "password", SRP_PASSWORD_TERMINATED);
        bool done = false;
        TArray<uint8_t> message;
        EXPECT_FALSE(client->Step(&done, &message, static_cast<uint32_t>(c.in.size()), c.in.data())) << c.what;
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(client->State(), CSrpClient::ST_DONE) << c.what;
    }

    TMemOwner<CSrpClient> client(SrpCreate(SecretA));
    client->SetPassword("name", "password", SRP_PASSWORD_TERMINATED);
    bool done = false;
    TArray<uint8_t> message;
    ASSERT_TRUE(client->Step(&done, &message, static_cast<uint32_t>(first.size()), first.data()));
    // The proof has the right length and layout, so it is its content that gets refused.
    const std::string wrong = Field(std::string(32, 'w'));
    EXPECT_FALSE(client->Step(&done, &message, static_cast<uint32_t>(wrong.size()), wrong.data()));
    EXPECT_TRUE(done);
    // Finished: a further step fails until the credentials are set again.
    EXPECT_FALSE(client->Step(&done, &message, static_cast<uint32_t>(first.size()), first.data()));
    // Setting the credentials again returns the client to the start, where the same first message
    // is accepted.
    client->SetPassword("name", "password", SRP_PASSWORD_TERMINATED);
    EXPECT_TRUE(client->Step(&done, &message, static_cast<uint32_t>(first.size()), first.data()));
}

TEST(Srp, ThePremasterAloneMatchesTheServerAndOddLengthsAreRefused) {
    Server server("name", "password", "saltsalt");
    const std::string first = server.FirstMessage();
    TMemOwner<CSrpClient> client(SrpCreate(SecretA));
    client->SetPassword("name", "password", SRP_PASSWORD_TERMINATED);
    TArray<uint8_t> a;
    TArray<uint8_t> premaster;
    // A length that is not whole words is the server's fault, not a crash.
    const std::string odd = first + "x";
    // The refused call comes first on purpose: it must not use up the client, since the next call
    // has to succeed.
    EXPECT_FALSE(client->ComputePremaster(&a, &premaster, static_cast<uint32_t>(odd.size()), odd.data()));
    ASSERT_TRUE(client->ComputePremaster(&a, &premaster, static_cast<uint32_t>(first.size()), first.data()));
    EXPECT_EQ(client->State(), CSrpClient::ST_DONE);
    const std::string aField = Text(a);
    server.Finish(aField.substr(4));
    Bn aNumber = FromWords(aField.substr(4));
    // u and S are worked out again here because Finish keeps the session key but not S.
    Bn u = DigestNumber(Sha256(aField.substr(4) + Words(server.bigB.get())));
    Bn s(BN_new());
    BN_mod_exp(s.get(), server.v.get(), u.get(), server.n.get(), server.context);
    BN_mod_mul(s.get(), s.get(), aNumber.get(), server.n.get(), server.context);
    BN_mod_exp(s.get(), s.get(), server.b.get(), server.n.get(), server.context);
    // Here the premaster is a field with its length in front, not the bare words of S.
    EXPECT_EQ(Text(premaster), Field(Words(s.get())));
    // One success finishes the client, so a repeat with the same valid input fails.
    EXPECT_FALSE(client->ComputePremaster(&a, &premaster, static_cast<uint32_t>(first.size()), first.data()));
}

TEST(Srp, TheSessionKeyHashesTheLittleEndianStringWithoutItsLowZeroBytes) {
    // Covers low zero bytes with an even rest, an odd rest of 11 bytes whose lowest byte 0x11 is
    // skipped, a single word that is not shortened, and a low word that is zero throughout and is
    // cut away down to 4 bytes.
    for (const std::string& s : {std::string("\0\0\x01\x02\x03\x04\x05\x06", 8), std::string("\0\x11\x22\x33\x44\x55\x66\x77\0\0\0\x01", 12),
                                std::string("\x09\0\0\0", 4), std::string("\0\0\0\0\x07\0\0\0", 8)}) {
        CBigNum number(static_cast<uint32_t>(s.size()), s.data());
        uint8_t key[SRP_SESSION_KEY_BYTES];
        SrpInterleave(number, key);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(key), sizeof key), Interleave(s)) << s.size();
    }
}

TEST(Srp, ADigestOfAnotherLengthGivesAZeroPassword) {
    TMemOwner<CSrpClient> client(SrpCreate(SecretA));
    // A SHA-256 digest has 32 bytes. The 20 given here are not partly copied: the stored digest is
    // all zeros.
    client->SetCredentials("name", "twenty bytes long...", 20);
    TArray<uint8_t> digest;
    client->GetPasswordDigest(&digest);
    EXPECT_EQ(Text(digest), std::string(32, '\0'));
}

TEST(Srp, TheLegacyHashTakesUtf16UnitsAndALowerCaseName) {
    // Builds the hash input by hand: the password, then the name, two bytes per unit with the low
    // byte first, so U+20AC becomes AC 20. The 20-byte SHA-1 digest is then reversed within each
    // group of four bytes.
    const auto expected = [](const std::u16string& password, const std::u16string& name) {
        std::string bytes;
        for (const char16_t unit : password + name) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        uint8_t digest[20];
        SHA1(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), digest);
        std::string words;
        for (int word = 0; word < 5; ++word) {
            for (int byte = 3; byte >= 0; --byte)
                words += static_cast<char>(digest[4 * word + byte]);
        }
        return words;
    };
    uint8_t upper[20];
    uint8_t lower[20];
    // The password arrives as UTF-8: C3 A4 is one unit, U+00E4, and E2 82 AC is one unit, U+20AC.
    // The name is given in both cases, and both results have to match the lower-case one.
    LegacyPasswordHash(upper, "ABC", "p\xC3\xA4ss\xE2\x82\xAC", SRP_PASSWORD_TERMINATED);
    LegacyPasswordHash(lower, "abc", "p\xC3\xA4ss\xE2\x82\xAC", SRP_PASSWORD_TERMINATED);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(upper), 20), expected(u"p\u00E4ss\u20AC", u"abc"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(lower), 20), std::string(reinterpret_cast<char*>(upper), 20));
    // An explicit length takes only that part of the password.
    LegacyPasswordHash(lower, "abc", "pass-and-more", 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(lower), 20), expected(u"pass", u"abc"));
}

}  // namespace SrpTestLocal
