// Feeds arbitrary bytes to the record parser, cut into pieces the input
// chooses, with or without read protection, while the notify pauses and
// resumes as the input says and reads every handshake message through the
// vector reader. Every delivered range must lie inside what the parser
// owns, and nothing may crash.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptHmac.h"
#include "Services/Tls/TlsRecord.h"

namespace {

class CFuzzNotify final : public ITlsRecordNotify {
public:
    // Only the alerts the parser itself raises.
    void OnRecordError(uint32_t description) override {
        switch (description) {
            case TLS_ALERT_UNEXPECTED_MESSAGE:
            case TLS_ALERT_BAD_RECORD_MAC:
            case TLS_ALERT_RECORD_OVERFLOW:
            case TLS_ALERT_ILLEGAL_PARAMETER:  // a handshake message longer than the client takes
            case TLS_ALERT_DECODE_ERROR:
            case TLS_ALERT_PROTOCOL_VERSION:
                return;
            default:
                abort();
        }
    }
    void OnAlert(uint32_t, uint32_t) override { Toggle(); }
    void OnChangeCipherSpec() override { Toggle(); }
    void OnHandshakeMessage(uint32_t, TlsReader* body, const uint8_t* header, unsigned headerBytes) override {
        if (headerBytes != 4 || !header)
            abort();
        // Walk the body as nested vectors, as the handshake readers do.
        while (body->Remaining()) {
            TlsReader vector = body->ReadVector(body->Remaining() & 1 ? 0xFF : 0xFFFFFF);
            while (vector.Remaining())
                vector.ReadU16();
            if (body->HasError())
                break;
        }
        Toggle();
    }
    void OnApplicationData(const uint8_t* data, unsigned bytes) override {
        volatile uint8_t sum = 0;
        for (unsigned i = 0; i < bytes; ++i)
            sum = static_cast<uint8_t>(sum + data[i]);
        Toggle();
    }

    CTlsRecordParser* parser = nullptr;
    uint32_t pauses = 0;  // bit i: pause at the i-th delivery

private:
    void Toggle() {
        if ((pauses >> (count++ & 31)) & 1)
            parser->Pause();
    }
    unsigned count = 0;
};

TlsSecurity* MakeSecurity(bool sha256) {
    TlsSecurity* security = MemNew<TlsSecurity>(MemCategoryGetNetworking());
    const uint8_t key[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    security->macKey.Assign(key, sha256 ? 32 : 20);
    security->cipher = CryptAesCbcCreate(key, 16);
    security->mac = sha256 ? CryptHmacSha256Create() : CryptHmacSha1Create();
    return security;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    const uint8_t mode = data[0];
    const unsigned piece = 1 + data[1];
    CFuzzNotify notify;
    notify.pauses = static_cast<uint32_t>(data[2]) | (static_cast<uint32_t>(data[3]) << 8);
    CTlsRecordParser parser(&notify);
    notify.parser = &parser;
    if (mode & 1)
        parser.SetReadSecurity(MakeSecurity(mode & 2));
    if (mode & 4)
        parser.SetExpectedVersion(3, 3);
    data += 4;
    size -= 4;
    for (size_t at = 0; at < size; at += piece) {
        const unsigned bytes = static_cast<unsigned>(size - at < piece ? size - at : piece);
        parser.Feed(data + at, bytes);
        if (parser.IsPaused() && !parser.IsStopped())
            parser.Resume();
    }
    return 0;
}
