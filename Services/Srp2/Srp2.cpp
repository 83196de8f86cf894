// The RFC 5054 SRP client.

#include "Services/Srp2/Srp2.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/BigNum/BigNum.h"
#include "Services/Crypt/CptSha.h"
#include "Services/Srp/SrpGroup.h"
#include "Services/Tls/TlsRecord.h"
#include "Services/TlsRsa/TrRsa.h"

namespace {

// Computes the client's half of a TLS-SRP key exchange in one call, without keeping exchange
// state. SetPassword or SetPasswordDigest leaves the digest in m_hash; ComputeClientKeyExchange
// then parses the server's parameters, checks them against the one built-in group, draws a and
// derives A and the premaster secret. MakeVerifier goes through the same Srp2ComputeX, so both
// paths get one x for one salt and digest. Numbers are hashed and sent big-endian, either padded
// to the length of N or in minimal form.
struct Srp2GroupValues {
    CBigNum n;
    CBigNum k;
    CBigNum kn;  // k·N, which keeps B + kN - k·v from going below zero
};

// A number left-padded with zeros to the length of N.
void Srp2Pad(const CBigNum& number, uint8_t out[SRP_GROUP_BYTES]) {
    // The values padded here, g, A and B, are below N and so fit; a number too long for the buffer
    // trips the assertion.
    const bool fits = BigNumToBytesBE(out, SRP_GROUP_BYTES, number);
    ASSERTMSG(fits, "!pad || pad >= temp.Count()");
}

// SHA-1 over pieces; the digest as a big-endian number.
class CSrp2Hash {
public:
    CSrp2Hash& Bytes(const void* data, size_t bytes) {
        m_hash.Update(data, bytes);
        return *this;
    }
    CSrp2Hash& Minimal(const CBigNum& number) {
        TArray<uint8_t> bytes;
        Srp2NumberBytes(number, &bytes);
        m_hash.Update(bytes.Data(), bytes.Count());
        CryptWipe(bytes.Data(), bytes.Count());
        return *this;
    }
    CSrp2Hash& Padded(const CBigNum& number) {
        uint8_t bytes[SRP_GROUP_BYTES];
        Srp2Pad(number, bytes);
        m_hash.Update(bytes, sizeof bytes);
        return *this;
    }
    void Number(CBigNum* out) { BigNumFromBytesBE(out, m_hash.Final(), SRP2_DIGEST_BYTES); }

private:
    CCryptSha m_hash;
};

const Srp2GroupValues& Srp2GetGroup() {
    static const Srp2GroupValues* group = [] {
        Srp2GroupValues* made = MemNew<Srp2GroupValues>(MemCategoryGetNetworking());
        BigNumFromBytesBE(&made->n, SRP_GROUP_N, SRP_GROUP_BYTES);
        // N goes in as its raw bytes and g padded to the same length, so k is a hash over 2 *
        // SRP_GROUP_BYTES bytes.
        CSrp2Hash().Bytes(SRP_GROUP_N, SRP_GROUP_BYTES).Padded(CBigNum(SRP_GROUP_GENERATOR)).Number(&made->k);
        CBigNum::Mul(&made->kn, made->k, made->n);
        return made;
    }();
    return *group;
}

void Srp2ComputeX(CBigNum* x, const CBigNum& salt, const TArray<uint8_t>& password) {
    // password is the stored digest P, not the text, so the plain password is not needed after
    // SetPassword.
    CSrp2Hash().Minimal(salt).Bytes(password.Data(), password.Count()).Number(x);
}

}  // namespace

void Srp2NumberBytes(const CBigNum& number, TArray<uint8_t>* out) {
    // Rounds the bit count up to whole bytes: 9 bits give 16 / 8 = 2, and zero gives an empty
    // array with nothing to write.
    out->SetCount((number.BitCount() + 7) / 8);
    if (out->Count())
        BigNumToBytesBE(out->Data(), out->Count(), number);
}

CSrp2Client::CSrp2Client(CryptRandomFunc random) : m_random(random), m_hash(256) { ASSERT(random); }

CSrp2Client::~CSrp2Client() {
    if (m_hash.Count())
        CryptWipe(m_hash.Data(), m_hash.Count());
}

void CSrp2Client::SetPassword(const char* name, const void* password, uint32_t passwordBytes) {
    if (passwordBytes == 0xFFFFFFFF)
        passwordBytes = static_cast<uint32_t>(std::strlen(static_cast<const char*>(password)));
    CCryptSha hash;
    for (const char* c = name; *c; ++c) {
        // Folds A to Z by adding 32 and passes other bytes through, so "Bob" and "bob" give the
        // same digest.
        const char lower = *c >= 'A' && *c <= 'Z' ? static_cast<char>(*c + 32) : *c;
        hash.Update(&lower, 1);
    }
    hash.Update(":", 1);
    hash.Update(password, passwordBytes);
    SetPasswordDigest(hash.Final(), SRP2_DIGEST_BYTES);
}

void CSrp2Client::SetPasswordDigest(const void* digest, uint32_t bytes) {
    // Wiped before Assign, since a shorter digest or a new buffer could leave old bytes behind.
    if (m_hash.Count())
        CryptWipe(m_hash.Data(), m_hash.Count());
    m_hash.Assign(static_cast<const uint8_t*>(digest), bytes);
}

void CSrp2Client::GetPasswordDigest(TArray<uint8_t>* out) const { out->Assign(m_hash.Data(), m_hash.Count()); }

void CSrp2Client::MakeSaltAndVerifier(TArray<uint8_t>* salt, TArray<uint8_t>* verifier) {
    ASSERTMSG(m_hash.Count(), "m_hash.Count()");
    salt->SetCount(8);
    m_random(8, salt->Data());
    MakeVerifier(verifier, salt->Data(), 8);
}

void CSrp2Client::MakeVerifier(TArray<uint8_t>* verifier, const void* salt, uint32_t saltBytes) {
    ASSERTMSG(m_hash.Count(), "m_hash.Count()");
    CBigNum s;
    BigNumFromBytesBE(&s, static_cast<const uint8_t*>(salt), saltBytes);
    CBigNum x;
    Srp2ComputeX(&x, s, m_hash);
    CBigNum v;
    CBigNum::ModExpWord(&v, SRP_GROUP_GENERATOR, x, Srp2GetGroup().n);
    Srp2NumberBytes(v, verifier);
    x.Clear();
}

bool CSrp2Client::ComputeClientKeyExchange(TArray<uint8_t>* keyExchange, TArray<uint8_t>* premaster,
                                           uint32_t inBytes, const void* in) {
    const Srp2GroupValues& group = Srp2GetGroup();
    TlsReader reader(in, inBytes);
    TlsReader vectorN = reader.ReadVector(0xFFFF);
    TlsReader vectorG = reader.ReadVector(0xFFFF);
    TlsReader vectorS = reader.ReadVector(0xFF);
    TlsReader vectorB = reader.ReadVector(0xFFFF);
    // One test after the four reads covers them, so no vector is used until the whole parse has
    // succeeded.
    if (reader.HasError())
        return false;
    CBigNum n;
    CBigNum g;
    CBigNum s;
    CBigNum b;
    BigNumFromBytesBE(&n, vectorN.Current(), vectorN.Remaining());
    BigNumFromBytesBE(&g, vectorG.Current(), vectorG.Remaining());
    BigNumFromBytesBE(&s, vectorS.Current(), vectorS.Remaining());
    BigNumFromBytesBE(&b, vectorB.Current(), vectorB.Remaining());
    // The numbers are compared by value, so leading zero bytes in the server's N or g make no
    // difference. Both outputs are still untouched when this returns false.
    if (CBigNum::Compare(n, group.n) || CBigNum::CompareWord(g, SRP_GROUP_GENERATOR) || b.IsZero() ||
        CBigNum::Compare(b, group.n) >= 0)
        return false;

    uint8_t random[32];
    m_random(sizeof random, random);
    CBigNum a;
    BigNumFromBytesBE(&a, random, sizeof random);
    CryptWipe(random, sizeof random);
    CBigNum bigA;
    CBigNum::ModExpWord(&bigA, SRP_GROUP_GENERATOR, a, group.n);
    CBigNum u;
    CSrp2Hash().Padded(bigA).Padded(b).Number(&u);
    CBigNum x;
    Srp2ComputeX(&x, s, m_hash);
    CBigNum t;
    CBigNum::ModExpWord(&t, SRP_GROUP_GENERATOR, x, group.n);
    CBigNum::Mul(&t, group.k, t);
    CBigNum base;
    // g^x is below N, so k·g^x is below k·N and the subtraction stays above zero. With N = 23, k =
    // 3, B = 5 and g^x = 20 this is 5 + 69 - 60 = 14.
    CBigNum::Add(&base, b, group.kn);
    CBigNum::Sub(&base, base, t);
    CBigNum::Mod(&base, base, group.n);
    CBigNum exponent;
    // The exponent u·x + a is used unreduced: taking it modulo N could change the power, because
    // powers do not repeat with period N.
    CBigNum::Mul(&exponent, u, x);
    CBigNum::Add(&exponent, exponent, a);
    CBigNum premasterS;
    CBigNum::ModExp(&premasterS, base, exponent, group.n);

    TArray<uint8_t> aBytes;
    Srp2NumberBytes(bigA, &aBytes);
    TlsWriter writer;
    // Puts A behind a 16-bit length: an A of 128 bytes makes a 130-byte body that starts with 00
    // 80.
    writer.OpenVector(0xFFFF);
    writer.WriteBytes(aBytes.Data(), aBytes.Count());
    writer.CloseVector();
    keyExchange->Assign(writer.Data(), writer.Count());
    Srp2NumberBytes(premasterS, premaster);
    a.Clear();
    x.Clear();
    t.Clear();
    base.Clear();
    exponent.Clear();
    premasterS.Clear();
    return true;
}

CSrp2Client* Srp2Create(CryptRandomFunc random) { return MemNew<CSrp2Client>(MemCategoryGetNetworking(), random); }
