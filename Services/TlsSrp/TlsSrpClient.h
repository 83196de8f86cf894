#pragma once
// The values the portal client puts into its login and account requests:
// a password digest, or a fresh salt with its verifier, in the SRP flavour
// the server names for the account.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Crypt/CptCbc.h"

enum ETlsSrpVersion : uint32_t {
    TLS_SRP_VERSION_SHA256 = 0,       // the SHA-256 client, little-endian numbers; 32-byte digest
    TLS_SRP_VERSION_SHA1 = 1,         // RFC 5054 with the password as given; 20-byte digest
    TLS_SRP_VERSION_SHA1_LEGACY = 2,  // RFC 5054 with the legacy password hash as the password
};

// Names and passwords are UTF-8 and terminated. An unknown version is an
// assertion ("Invalid ETlsSrpVersion").
void TlsSrpMakeVerifier(TArray<uint8_t>* salt, TArray<uint8_t>* verifier, uint32_t version, const char* name,
                        const char* password, CryptRandomFunc random);
void TlsSrpPasswordDigest(TArray<uint8_t>* out, uint32_t version, const char* name, const char* password,
                          CryptRandomFunc random);
