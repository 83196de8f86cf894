// The static parts cipher suites are made of: AES-128-CBC, AES-256-CBC,
// HMAC-SHA1 and HMAC-SHA256.

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptHmac.h"
#include "Services/Tls/Tls.h"

namespace {

// Create passes on the caller's byte count and does not consult m_keyBytes, so a caller has to
// size its key by GetKeyLength.
class CAesCbcComponent final : public ITlsCipherComponent {
public:
    explicit constexpr CAesCbcComponent(unsigned keyBytes) : m_keyBytes(keyBytes) {}
    // The instances are static constants, so references are not counted: the count reads 1
    // whatever is called, and Release frees nothing.
    void Release() override {}
    void AddRef() override {}
    unsigned GetRefCount() const override { return 1; }
    CCryptCbc* Create(const void* key, unsigned bytes) const override { return CryptAesCbcCreate(key, bytes); }
    unsigned GetKeyLength() const override { return m_keyBytes; }

private:
    unsigned m_keyBytes;
};

// SHA-1 and SHA-256 differ only in the creation function held here, so one class serves both.
class CHmacComponent final : public ITlsMacComponent {
public:
    using CreateProc = CCryptHmac* (*)();
    explicit constexpr CHmacComponent(CreateProc create) : m_create(create) {}
    void Release() override {}
    void AddRef() override {}
    unsigned GetRefCount() const override { return 1; }
    CCryptHmac* Create() const override { return m_create(); }

private:
    CreateProc m_create;
};

// constinit makes the compiler build all four, so the getters below work even while other files'
// static objects are still being constructed. The key lengths are in bytes: 16 is 128 bits, 32 is
// 256.
constinit const CAesCbcComponent s_aes128(16);
constinit const CAesCbcComponent s_aes256(32);
constinit const CHmacComponent s_hmacSha1(&CryptHmacSha1Create);
constinit const CHmacComponent s_hmacSha256(&CryptHmacSha256Create);

}  // namespace

const ITlsCipherComponent* TlsGetAes128Cbc() { return &s_aes128; }
const ITlsCipherComponent* TlsGetAes256Cbc() { return &s_aes256; }
const ITlsMacComponent* TlsGetHmacSha1() { return &s_hmacSha1; }
const ITlsMacComponent* TlsGetHmacSha256() { return &s_hmacSha256; }
