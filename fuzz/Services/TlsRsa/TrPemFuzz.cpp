// Feeds arbitrary text to the trust-anchor reader (PEM blocks of
// certificates with RSA keys, text around them). A load that fails leaves
// the anchors that were there; one that succeeds holds at least one; nothing
// may crash.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Services/TlsRsa/TrX509.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Peers/TlsTestPki.h"

// Seeds: an authority's certificate as the test chain writes it, two of
// them among other lines, and one cut before its end line.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        TlsTestCertPlan plan;
        plan.commonName = "Seed Authority";
        plan.ca = true;
        EVP_PKEY* key = TlsTestSharedKey(0);
        const TlsTestCert cert = TlsTestMakeCert(plan, key, nullptr, key);
        const std::string pem = TlsTestPem(cert.get());
        seeds.Add(FuzzText(pem));
        seeds.Add(FuzzText("comment line\n" + pem + "between\n" + pem));
        seeds.Add(FuzzText(pem.substr(0, pem.rfind("-----END"))));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t before = TrTrustAnchorsCount();
    if (TrTrustAnchorsLoadPem(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size))) {
        if (!TrTrustAnchorsCount())
            abort();
        TrTrustAnchorsClear();
    } else if (TrTrustAnchorsCount() != before) {
        abort();
    }
    return 0;
}
