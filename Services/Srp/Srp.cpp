// The SHA-256 SRP client.

#include "Services/Srp/Srp.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptSha256.h"
#include "Services/Srp/SrpGroup.h"

namespace {

// Runs the client side of an SRP-6a exchange as a small state machine. SetPassword or
// SetCredentials stores the password digest and opens the exchange; the first Step then has
// ComputeFirst parse salt and B, check B and derive the premaster S, which SrpInterleave turns
// into the session key. The client's proof is kept so that the second Step can check the server's
// answer against it. ComputePremaster takes the same first half but stops at S. The group values
// are computed once and shared, and numbers enter the hashes in the byte form that GetBytes
// returns.
struct SrpGroupValues {
    CBigNum n;
    CBigNum k;
    uint8_t hnXorHg[SRP_DIGEST_BYTES];
};

void SrpDigestToNumber(CBigNum* out, const uint8_t digest[SRP_DIGEST_BYTES]) {
    uint8_t little[SRP_DIGEST_BYTES];
    // Reverses the order of the eight 4-byte groups but not the bytes within one: digest bytes 0
    // to 3 land at 28 to 31, the top of the little-endian number, and bytes 28 to 31 land at 0.
    for (unsigned word = 0; word < 8; ++word)
        std::memcpy(little + 4 * (7 - word), digest + 4 * word, 4);
    out->SetBytes(SRP_DIGEST_BYTES, little);
}

// SHA-256 over numbers in their string form and raw byte pieces.
class CSrpHash {
public:
    CSrpHash& Number(const CBigNum& number) {
        uint32_t bytes = 0;
        const uint8_t* data = number.GetBytes(&bytes);
        m_hash.Update(data, bytes);
        return *this;
    }
    CSrpHash& Bytes(const void* data, size_t bytes) {
        m_hash.Update(data, bytes);
        return *this;
    }
    // Callers use or copy the digest within the same full expression, since the CSrpHash they call
    // this on is a temporary.
    const uint8_t* Final() { return m_hash.Final(); }

private:
    CCryptSha256 m_hash;
};

const SrpGroupValues& SrpGetGroup() {
    static const SrpGroupValues* group = [] {
        SrpGroupValues* made = MemNew<SrpGroupValues>(MemCategoryGetNetworking());
        uint8_t little[SRP_GROUP_BYTES];
        // SRP_GROUP_N has its most significant byte first, while SetBytes takes the least
        // significant first.
        for (unsigned i = 0; i < SRP_GROUP_BYTES; ++i)
            little[i] = SRP_GROUP_N[SRP_GROUP_BYTES - 1 - i];
        made->n.SetBytes(SRP_GROUP_BYTES, little);
        const CBigNum g(SRP_GROUP_GENERATOR);
        SrpDigestToNumber(&made->k, CSrpHash().Number(made->n).Number(g).Final());
        uint8_t hg[SRP_DIGEST_BYTES];
        std::memcpy(hg, CSrpHash().Number(g).Final(), SRP_DIGEST_BYTES);
        std::memcpy(made->hnXorHg, CSrpHash().Number(made->n).Final(), SRP_DIGEST_BYTES);
        for (unsigned i = 0; i < SRP_DIGEST_BYTES; ++i)
            made->hnXorHg[i] ^= hg[i];
        return made;
    }();
    return *group;
}

// A field of the server's message; one that runs past the end reads as 0
// and consumes nothing, so the totals no longer match.
void SrpReadField(const uint8_t* in, uint32_t inBytes, uint32_t* at, CBigNum* out) {
    out->SetWord(0);
    // *at stays at or below inBytes, so the subtraction cannot wrap.
    if (inBytes - *at < 4)
        return;
    const uint32_t length = BytesLoadLe32(in + *at);
    // Comparing with what is left, rather than adding 4 to length, keeps a huge length from
    // overflowing: with 10 bytes in and *at 0, a length of 6 passes and 7 does not.
    if (length > inBytes - *at - 4)
        return;
    out->SetBytes(length, in + *at + 4);
    *at += 4 + length;
}

void SrpAppendField(TArray<uint8_t>* out, const void* data, uint32_t bytes) {
    const unsigned at = out->Count();
    out->SetCount(at + 4 + bytes);
    BytesStoreLe32(out->Data() + at, bytes);
    if (bytes)
        std::memcpy(out->Data() + at + 4, data, bytes);
}

void SrpAppendNumberField(TArray<uint8_t>* out, const CBigNum& number) {
    uint32_t bytes = 0;
    const uint8_t* data = number.GetBytes(&bytes);
    SrpAppendField(out, data, bytes);
}

}  // namespace

void SrpNumberBytes(const CBigNum& number, TArray<uint8_t>* out) {
    uint32_t bytes = 0;
    const uint8_t* data = number.GetBytes(&bytes);
    out->Assign(data, bytes);
}

void SrpInterleave(const CBigNum& s, uint8_t key[SRP_SESSION_KEY_BYTES]) {
    uint32_t n = 0;
    const uint8_t* t = s.GetBytes(&n);
    // t is little-endian, so this strips low-order zero bytes and stops once 4 bytes are left.
    while (n > 4 && !t[0]) {
        ++t;
        --n;
    }
    const uint32_t half = n / 2;
    TArray<uint8_t> even;
    TArray<uint8_t> odd;
    even.SetCount(half);
    odd.SetCount(half);
    // Deals the bytes out from the top down. With n = 5, half is 2: even gets t[4] and t[2], odd
    // gets t[3] and t[1], and t[0] is left out.
    for (uint32_t i = 0; i < half; ++i) {
        even[i] = t[n - 1 - 2 * i];
        odd[i] = t[n - 2 - 2 * i];
    }
    uint8_t g[SRP_DIGEST_BYTES];
    uint8_t h[SRP_DIGEST_BYTES];
    CryptSha256One(g, even.Data(), half);
    CryptSha256One(h, odd.Data(), half);
    for (unsigned i = 0; i < SRP_DIGEST_BYTES; ++i) {
        key[2 * i] = g[i];
        key[2 * i + 1] = h[i];
    }
    CryptWipe(even.Data(), half);
    CryptWipe(odd.Data(), half);
    CryptWipe(g, sizeof g);
    CryptWipe(h, sizeof h);
}

CSrpClient::CSrpClient(CryptRandomFunc random) : m_random(random) { ASSERT(random); }

CSrpClient::~CSrpClient() {
    CryptWipe(m_password, sizeof m_password);
    m_a.Clear();
    CryptWipe(m_proof, sizeof m_proof);
    CryptWipe(m_sessionKey, sizeof m_sessionKey);
}

void CSrpClient::SetPassword(const char* name, const void* password, uint32_t passwordBytes) {
    if (passwordBytes == SRP_PASSWORD_TERMINATED)
        passwordBytes = static_cast<uint32_t>(std::strlen(static_cast<const char*>(password)));
    uint8_t digest[SRP_DIGEST_BYTES];
    std::memcpy(digest, CSrpHash().Bytes(name, std::strlen(name)).Bytes(":", 1).Bytes(password, passwordBytes).Final(),
                SRP_DIGEST_BYTES);
    SetCredentials(name, digest, SRP_DIGEST_BYTES);
    CryptWipe(digest, sizeof digest);
}

void CSrpClient::SetCredentials(const char* name, const void* digest, uint32_t digestBytes) {
    // Set whatever the state was, so the same client can start over after a finished or failed
    // exchange.
    m_state = ST_SALT_B;
    CryptSha256One(m_nameHash, name, std::strlen(name));
    if (digestBytes == SRP_DIGEST_BYTES)
        std::memcpy(m_password, digest, SRP_DIGEST_BYTES);
    else
        CryptWipe(m_password, sizeof m_password);
}

void CSrpClient::GetPasswordDigest(TArray<uint8_t>* out) const { out->Assign(m_password, SRP_DIGEST_BYTES); }

void CSrpClient::GetSessionKey(TArray<uint8_t>* out) const { out->Assign(m_sessionKey, SRP_SESSION_KEY_BYTES); }

void CSrpClient::MakeSaltAndVerifier(TArray<uint8_t>* salt, TArray<uint8_t>* verifier) {
    ASSERTMSG(m_state == ST_SALT_B, "state == ST_SALT_B");
    salt->SetCount(SRP_SALT_BYTES);
    m_random(SRP_SALT_BYTES, salt->Data());
    MakeVerifier(verifier, salt->Data(), SRP_SALT_BYTES);
}

void CSrpClient::MakeVerifier(TArray<uint8_t>* verifier, const void* salt, uint32_t saltBytes) {
    ASSERTMSG(m_state == ST_SALT_B, "state == ST_SALT_B");
    const SrpGroupValues& group = SrpGetGroup();
    // Reading the salt as a number drops its high zero words, just as ComputeFirst does with the
    // received salt. Both must hash the same form, or x would not match the one behind the
    // verifier.
    const CBigNum s(saltBytes, salt);
    CBigNum x;
    SrpDigestToNumber(&x, CSrpHash().Number(s).Bytes(m_password, SRP_DIGEST_BYTES).Final());
    CBigNum v;
    CBigNum::ModExpWord(&v, SRP_GROUP_GENERATOR, x, group.n);
    SrpNumberBytes(v, verifier);
    x.Clear();
}

// Steps 1 to 9 of the first exchange step: parses salt and B, draws a and
// computes A and the premaster S. False on a malformed message or a B that
// is 0 or not below N.
bool CSrpClient::ComputeFirst(const uint8_t* data, uint32_t dataBytes, CBigNum* salt, CBigNum* b, CBigNum* s) {
    const SrpGroupValues& group = SrpGetGroup();
    uint32_t at = 0;
    SrpReadField(data, dataBytes, &at, salt);
    SrpReadField(data, dataBytes, &at, b);
    // A field that failed to parse leaves at short of dataBytes; a missing B after a complete salt
    // is caught by the zero test instead.
    if (at != dataBytes || b->IsZero() || CBigNum::Compare(*b, group.n) >= 0)
        return false;
    uint8_t random[32];
    m_random(sizeof random, random);
    CBigNum a(sizeof random, random);
    CryptWipe(random, sizeof random);
    CBigNum::ModExpWord(&m_a, SRP_GROUP_GENERATOR, a, group.n);
    CBigNum u;
    SrpDigestToNumber(&u, CSrpHash().Number(m_a).Number(*b).Final());
    CBigNum x;
    SrpDigestToNumber(&x, CSrpHash().Number(*salt).Bytes(m_password, SRP_DIGEST_BYTES).Final());
    // t = B - k·g^x mod N, kept non-negative by adding N.
    CBigNum m;
    CBigNum::ModExpWord(&m, SRP_GROUP_GENERATOR, x, group.n);
    CBigNum::ModMul(&m, group.k, m, group.n);
    CBigNum t(*b);
    // m is below N, so one addition is enough: with N = 23, B = 3 and m = 10, t becomes 26 and the
    // difference 16.
    while (CBigNum::Compare(t, m) < 0)
        CBigNum::Add(&t, t, group.n);
    CBigNum::Sub(&t, t, m);
    CBigNum e;
    CBigNum::Mul(&e, u, x);
    CBigNum::Add(&e, e, a);
    // u and x come from 256-bit digests and a from 32 random bytes, so u·x + a is below 2^513 and
    // reducing it by the 1024-bit N leaves it unchanged.
    CBigNum::Mod(&e, e, group.n);
    CBigNum::ModExp(s, t, e, group.n);
    a.Clear();
    x.Clear();
    m.Clear();
    t.Clear();
    e.Clear();
    return true;
}

bool CSrpClient::Step(bool* done, TArray<uint8_t>* message, uint32_t inBytes, const void* in) {
    const auto* data = static_cast<const uint8_t*>(in);
    *done = true;
    // On a failed proof StepProof has already set ST_DONE, so control falls into the next test and
    // returns false with message untouched.
    if (m_state == ST_SERVER_PROOF && StepProof(message, inBytes, data))
        return true;
    if (m_state != ST_SALT_B) {
        m_state = ST_DONE;
        return false;
    }
    CBigNum salt;
    CBigNum b;
    CBigNum s;
    if (!ComputeFirst(data, inBytes, &salt, &b, &s)) {
        m_state = ST_DONE;
        return false;
    }
    SrpInterleave(s, m_sessionKey);
    s.Clear();
    // The proof hashes H(N) xor H(g), the name's hash, salt, A, B and the session key in this
    // order; the server has to hash the same sequence to agree.
    std::memcpy(m_proof,
                CSrpHash()
                    .Bytes(SrpGetGroup().hnXorHg, SRP_DIGEST_BYTES)
                    .Bytes(m_nameHash, SRP_DIGEST_BYTES)
                    .Number(salt)
                    .Number(m_a)
                    .Number(b)
                    .Bytes(m_sessionKey, SRP_SESSION_KEY_BYTES)
                    .Final(),
                SRP_DIGEST_BYTES);
    message->Clear();
    SrpAppendNumberField(message, m_a);
    SrpAppendField(message, m_proof, SRP_DIGEST_BYTES);
    const unsigned at = message->Count();
    message->SetCount(at + 4);
    BytesStoreLe32(message->Data() + at, 1);
    m_state = ST_SERVER_PROOF;
    *done = false;
    return true;
}

bool CSrpClient::StepProof(TArray<uint8_t>* message, uint32_t inBytes, const uint8_t* in) {
    // Set before the checks, so a server proof gets one attempt whatever its outcome.
    m_state = ST_DONE;
    // The size test comes first, so the length word is read only from a message of exactly 36
    // bytes.
    if (inBytes != 4 + SRP_DIGEST_BYTES || BytesLoadLe32(in) != SRP_DIGEST_BYTES)
        return false;
    uint8_t expected[SRP_DIGEST_BYTES];
    std::memcpy(expected,
                CSrpHash().Number(m_a).Bytes(m_proof, SRP_DIGEST_BYTES).Bytes(m_sessionKey, SRP_SESSION_KEY_BYTES).Final(),
                SRP_DIGEST_BYTES);
    const int equal = CryptEqual(expected, in + 4, SRP_DIGEST_BYTES);
    CryptWipe(expected, sizeof expected);
    if (!equal)
        return false;
    message->Clear();
    return true;
}

bool CSrpClient::ComputePremaster(TArray<uint8_t>* a, TArray<uint8_t>* premaster, uint32_t dataBytes,
                                  const void* data) {
    if (m_state != ST_SALT_B)
        return false;
    // Fields of whole words: a length that is not is the server's fault.
    DATA_CHECK(!(dataBytes & 0x3), false, "SRP: a server message of %u bytes", dataBytes);
    CBigNum salt;
    CBigNum b;
    CBigNum s;
    // A failure here leaves ST_SALT_B in place, where Step would go to ST_DONE, so the caller can
    // try again with the same credentials.
    if (!ComputeFirst(static_cast<const uint8_t*>(data), dataBytes, &salt, &b, &s))
        return false;
    a->Clear();
    SrpAppendNumberField(a, m_a);
    premaster->Clear();
    SrpAppendNumberField(premaster, s);
    s.Clear();
    m_state = ST_DONE;
    return true;
}

CSrpClient* SrpCreate(CryptRandomFunc random) { return MemNew<CSrpClient>(MemCategoryGetNetworking(), random); }
