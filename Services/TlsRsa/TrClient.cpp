// The RSA key exchange: its factory and the handshake's key exchange.

#include "Services/TlsRsa/TrClient.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Time.h"
#include "Services/BigNum/BigNum.h"
#include "Services/TlsRsa/TrRsa.h"
#include "Services/TlsRsa/TrX509.h"

namespace {

// Two version bytes followed by 46 random ones.
constexpr unsigned TR_PREMASTER_BYTES = 48;

// Serves one handshake in two steps. The Certificate message is checked and the premaster secret
// encrypted at once; OnServerHelloDone then sends the result. A non-empty m_encrypted is the only
// sign that the first step succeeded.
class CTrClient final : public ITlsKeyExchange {
public:
    CTrClient(CryptRandomFunc random, const TArray<char>& host) : m_random(random), m_host(host) {}
    // Covers a handshake that ends before OnServerHelloDone has wiped the secret.
    ~CTrClient() override { CryptWipe(m_premaster, sizeof m_premaster); }

    bool OnServerKeyExchange(ITlsSession* session, TlsReader*) override {
        // RSA key transport has no server key exchange.
        session->ReportError(TLS_FATAL_ALERT(TLS_ALERT_UNEXPECTED_MESSAGE));
        return false;
    }

    bool OnServerHelloDone(ITlsSession* session, TlsReader*) override {
        // Reached without an accepted certificate, there is no key the secret could have been
        // encrypted with.
        if (!m_encrypted.Count()) {
            session->ReportError(TLS_FATAL_ALERT(TLS_ALERT_HANDSHAKE_FAILURE));
            return false;
        }
        TlsWriter body;
        // A TLS vector of up to 0xFFFF bytes starts with a two-byte length, so the 256-byte
        // ciphertext of a 2048-bit key makes a body of 258 bytes.
        body.OpenVector(0xFFFF);
        body.WriteBytes(m_encrypted.Data(), m_encrypted.Count());
        body.CloseVector();
        session->SendHandshake(TLS_HANDSHAKE_CLIENT_KEY_EXCHANGE, body.Data(), body.Count());
        session->SetPremasterSecret(m_premaster, TR_PREMASTER_BYTES);
        CryptWipe(m_premaster, sizeof m_premaster);
        session->KeyExchangeDone();
        return true;
    }

    // False means the message was not dealt with: another type, or an encryption that failed. A
    // refused chain returns true, because its own alert has already been reported.
    bool OnKeyExchangeMessage(ITlsSession* session, uint32_t type, TlsReader* body) override {
        if (type != TLS_HANDSHAKE_CERTIFICATE)
            return false;
        // Cleared before the check, so that a refused second certificate cannot leave the first
        // one's ciphertext to be sent.
        m_encrypted.Clear();
        CBigNum n;
        CBigNum e;
        // m_host includes its terminating zero, which is not part of the name: "example.com" is
        // stored as 12 characters and passed as 11.
        const uint32_t hostBytes = m_host.Count() ? m_host.Count() - 1 : 0;
        // The real clock: the game's adjustable one must not move validity.
        const ETrChainResult result =
            TrCheckCertificateChain(body, m_host.Data(), hostBytes, TimeGetRealFileTimeUtc(), &n, &e);
        if (result != TR_CHAIN_OK) {
            LogPrintfA(LOG_ERROR, "TLS: the server's certificate for %s was refused: %s", m_host.Data(),
                       TrChainResultText(result));
            session->ReportError(TLS_FATAL_ALERT(TrChainResultAlert(result)));
            return true;
        }
        session->GetVersion(&m_premaster[0], &m_premaster[1]);
        m_random(TR_PREMASTER_BYTES - 2, m_premaster + 2);
        // RSA output is as long as the modulus. The length goes in by pointer, starting as the
        // size of the buffer.
        m_encrypted.SetCount(RsaModulusBytes(n));
        uint32_t length = m_encrypted.Count();
        if (!RsaEncryptPkcs1(m_encrypted.Data(), &length, n, e, m_premaster, TR_PREMASTER_BYTES)) {
            // The buffer already has its full size, so left alone it would pass for a finished
            // ciphertext in OnServerHelloDone.
            m_encrypted.Clear();
            return false;
        }
        return true;
    }

private:
    CryptRandomFunc m_random;
    TArray<char> m_host;
    uint8_t m_premaster[TR_PREMASTER_BYTES] = {};
    TArray<uint8_t> m_encrypted;
};

class CTrClientFactory final : public ITlsKeyExchangeFactory {
public:
    // The + 1 keeps the terminating zero, which the "%s" in the log line relies on.
    CTrClientFactory(CryptRandomFunc random, const char* hostName) : m_random(random) {
        m_host.Assign(hostName, static_cast<unsigned>(std::strlen(hostName)) + 1);
    }

    void Release() override {
        if (m_refCount.Release())
            MemDelete(this);
    }
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() const override { return m_refCount.Count(); }
    // The client takes its own copy of the host name, so it does not depend on the factory staying
    // alive.
    ITlsKeyExchange* Create(ITlsSession*) override {
        return MemNew<CTrClient>(MemCategoryGetNetworking(), m_random, m_host);
    }

private:
    friend struct ::MemAccess;
    ~CTrClientFactory() = default;

    // Starts at 0 because TrClientInstall keeps no reference of its own and has none to give back.
    CRefCount m_refCount{0};
    CryptRandomFunc m_random;
    TArray<char> m_host;
};

}  // namespace

// One factory serves all four suites, since they share the key exchange and differ only in cipher
// and MAC.
void TrClientInstall(ITlsSession* session, CryptRandomFunc random, const char* hostName) {
    ASSERT(session && random && hostName);
    CTrClientFactory* factory = MemNew<CTrClientFactory>(MemCategoryGetNetworking(), random, hostName);
    session->AddCipherSuite(TLS_RSA_WITH_AES_128_CBC_SHA, factory, TlsGetAes128Cbc(), TlsGetHmacSha1());
    session->AddCipherSuite(TLS_RSA_WITH_AES_256_CBC_SHA, factory, TlsGetAes256Cbc(), TlsGetHmacSha1());
    session->AddCipherSuite(TLS_RSA_WITH_AES_128_CBC_SHA256, factory, TlsGetAes128Cbc(), TlsGetHmacSha256());
    session->AddCipherSuite(TLS_RSA_WITH_AES_256_CBC_SHA256, factory, TlsGetAes256Cbc(), TlsGetHmacSha256());
}
