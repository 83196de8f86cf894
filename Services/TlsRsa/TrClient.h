#pragma once
// The RSA key exchange of the TLS client (RFC 5246 key transport): the
// server's certificate chain is checked against the trust anchors and the
// expected host name at the real UTC time, then the premaster secret goes
// to the server encrypted with the leaf's key. A chain that is refused
// leaves the Certificate message unhandled, which ends the handshake with
// unexpected_message.

#include "Services/Tls/Tls.h"
#include "Services/TlsRsa/TrX509.h"

// The suites, in the order offered.
enum ETrCipherSuite : uint32_t {
    TLS_RSA_WITH_AES_128_CBC_SHA = 0x002F,
    TLS_RSA_WITH_AES_256_CBC_SHA = 0x0035,
    TLS_RSA_WITH_AES_128_CBC_SHA256 = 0x003C,
    TLS_RSA_WITH_AES_256_CBC_SHA256 = 0x003D,
};

// Adds the four RSA suites to the session, for a server that must name
// hostName (a terminated ASCII name).
void TrClientInstall(ITlsSession* session, CryptRandomFunc random, const char* hostName);
