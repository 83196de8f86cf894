// The SRP credential helpers.

#include "Services/TlsSrp/TlsSrpClient.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Srp/Srp.h"
#include "Services/Srp2/Srp2.h"

namespace {

// Runs body on a client of the version with the credentials set.
template <class Sha256Body, class Sha1Body>
void WithClient(uint32_t version, const char* name, const char* password, CryptRandomFunc random,
                Sha256Body sha256Body, Sha1Body sha1Body) {
    switch (version) {
        case TLS_SRP_VERSION_SHA256: {
            TMemOwner<CSrpClient> client(SrpCreate(random));
            client->SetPassword(name, password, SRP_PASSWORD_TERMINATED);
            sha256Body(client.Get());
            return;
        }
        case TLS_SRP_VERSION_SHA1:
        case TLS_SRP_VERSION_SHA1_LEGACY: {
            TMemOwner<CSrp2Client> client(Srp2Create(random));
            if (version == TLS_SRP_VERSION_SHA1) {
                client->SetPassword(name, password, SRP_PASSWORD_TERMINATED);
            } else {
                uint8_t legacy[20];
                LegacyPasswordHash(legacy, name, password, SRP_PASSWORD_TERMINATED);
                client->SetPassword(name, legacy, sizeof legacy);
                CryptWipe(legacy, sizeof legacy);
            }
            sha1Body(client.Get());
            return;
        }
        default:
            ErrorAssertFailed("Invalid ETlsSrpVersion", __FILE__, __LINE__);
            return;
    }
}

}  // namespace

void TlsSrpMakeVerifier(TArray<uint8_t>* salt, TArray<uint8_t>* verifier, uint32_t version, const char* name,
                        const char* password, CryptRandomFunc random) {
    WithClient(
        version, name, password, random, [&](CSrpClient* client) { client->MakeSaltAndVerifier(salt, verifier); },
        [&](CSrp2Client* client) { client->MakeSaltAndVerifier(salt, verifier); });
}

void TlsSrpPasswordDigest(TArray<uint8_t>* out, uint32_t version, const char* name, const char* password,
                          CryptRandomFunc random) {
    WithClient(
        version, name, password, random, [&](CSrpClient* client) { client->GetPasswordDigest(out); },
        [&](CSrp2Client* client) { client->GetPasswordDigest(out); });
}
