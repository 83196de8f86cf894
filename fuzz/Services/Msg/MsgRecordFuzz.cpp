// Feeds an arbitrary server stream to a message connection in its
// encrypted mode: stream records (plain and LZ4), messages cut across them,
// ids without handlers, malformed fields. Input: 1 byte giving the size of
// the pieces the enciphered bytes arrive in, then the plain stream.

#include <lz4.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Services/BigNum/BigNum.h"
#include "Services/Msg/MsgConnInt.h"
#include "Services/Msg/MsgPack.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr uint32_t FUZZ_PROTOCOL = 61;

bool Accept(void*, const void*) { return true; }

constinit MsgFieldDef s_entry[] = {MsgField(MP_WORD), MsgField(MP_WORD), MsgField(MP_DWORD_PACKED), MsgEnd()};
constinit MsgFieldDef s_text[] = {MsgId(2), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 128), MsgEnd()};
constinit MsgFieldDef s_list[] = {MsgId(8), MsgField(MP_DWORD_PACKED), MsgField(MP_BYTE16),
                                  MsgField(MP_ARRAY_VAR_SMALL, 50, s_entry), MsgField(MP_BUFFER_FIXED, 32),
                                  MsgEnd()};
constinit MsgFieldDef s_blob[] = {MsgId(10), MsgField(MP_DWORD_PACKED), MsgField(MP_BUFFER_VAR_LARGE, 4096),
                                  MsgEnd()};

std::string KeyParams() {
    uint8_t block[MSG_KEY_PARAMS_BYTES] = {1, 0, 0, 0, 2};
    // 2^511 + 111 is not prime; the exchange only needs an odd modulus and
    // a server value inside (1, p - 1).
    block[8] = 111;
    block[71] = 0x80;
    const CBigNum p(64, block + 8);
    CBigNum server;
    CBigNum::ModExpWord(&server, 2, CBigNum(12345), p);
    uint32_t bytes = 0;
    const uint8_t* value = server.GetBytes(&bytes);
    std::memcpy(block + 72, value, bytes);
    return std::string(reinterpret_cast<char*>(block), sizeof block);
}

// The records of the definitions, as the packer reads them.
#pragma pack(push, 1)
struct Entry {
    uint16_t a, b;
    uint32_t c;
};
struct Text {
    uint16_t id;
    uint32_t context;
    const char16_t* text;
};
struct List {
    uint16_t id;
    uint32_t context;
    uint8_t guid[16];
    uint8_t entryCount;
    const Entry* entries;
    const uint8_t* fixed;
};
struct Blob {
    uint16_t id;
    uint32_t context;
    uint16_t bytes;
    const uint8_t* data;
};
#pragma pack(pop)

template <class R>
FuzzBytes Packed(MsgFieldDef* def, const R& record) {
    MsgDefCacheSizes(def);
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    const uint8_t* packed = MsgPackToBuffer(&buffer, def, sizeof record, &record, &bytes);
    if (!packed)
        std::fprintf(stderr, "message %u: not packed\n", record.id);
    return packed ? FuzzBytes(packed, packed + bytes) : FuzzBytes();
}

// The messages in stream records of at most recordBytes of messages each: a
// record is the body's stored length (0 when plain), its plain length, both
// 16-bit little-endian, then the body, an LZ4 block when compressed.
FuzzBytes Records(const FuzzBytes& messages, size_t recordBytes, bool compress) {
    FuzzBytes out;
    for (size_t at = 0; at < messages.size(); at += recordBytes) {
        const size_t plain = std::min(recordBytes, messages.size() - at);
        FuzzBytes body(messages.begin() + static_cast<long>(at), messages.begin() + static_cast<long>(at + plain));
        size_t stored = 0;
        if (compress) {
            FuzzBytes packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(plain))));
            const int n = LZ4_compress_default(reinterpret_cast<const char*>(body.data()),
                                               reinterpret_cast<char*>(packed.data()), static_cast<int>(plain),
                                               static_cast<int>(packed.size()));
            if (n > 0) {
                packed.resize(static_cast<size_t>(n));
                body = packed;
                stored = static_cast<size_t>(n);
            }
        }
        const uint8_t header[4] = {static_cast<uint8_t>(stored), static_cast<uint8_t>(stored >> 8),
                                   static_cast<uint8_t>(plain), static_cast<uint8_t>(plain >> 8)};
        out.insert(out.end(), header, header + 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// Seeds: the packer's bytes of each message, in one plain record, in LZ4
// records, and cut across small records, arriving whole or in small pieces.
void MakeSeeds(CFuzzSeeds& seeds) {
    const Entry entries[] = {{1, 2, 3}, {0xFFFF, 0, 0x12345678}};
    uint8_t fixed[32];
    for (uint8_t i = 0; i < 32; ++i)
        fixed[i] = static_cast<uint8_t>(i * 7);
    uint8_t data[300];
    for (size_t i = 0; i < sizeof data; ++i)
        data[i] = static_cast<uint8_t>(i % 17 ? 'a' + i % 5 : i);
    FuzzBytes messages = Packed(s_text, Text{2, 1, u"hello from the server"});
    const FuzzBytes list = Packed(s_list, List{8, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2, entries, fixed});
    const FuzzBytes blob = Packed(s_blob, Blob{10, 300, sizeof data, data});
    const FuzzBytes unknown = {0x63, 0x00, 0x01};  // an id without a handler
    messages.insert(messages.end(), list.begin(), list.end());
    messages.insert(messages.end(), blob.begin(), blob.end());
    seeds.Add(FuzzJoin({255}, Records(messages, messages.size(), false)));
    seeds.Add(FuzzJoin({255}, Records(messages, messages.size(), true)));
    seeds.Add(FuzzJoin({6}, Records(messages, 40, false)));
    seeds.Add(FuzzJoin({2}, Records(messages, 100, true)));
    seeds.Add(FuzzJoin({255}, Records(blob, blob.size(), true)));
    FuzzBytes withUnknown = list;
    withUnknown.insert(withUnknown.end(), unknown.begin(), unknown.end());
    seeds.Add(FuzzJoin({255}, Records(withUnknown, withUnknown.size(), false)));
}

}  // namespace

// The channel lives for the process: registered before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    const MsgRecvDef recvs[] = {{s_text, &Accept}, {s_list, &Accept}, {s_blob, &Accept}};
    MsgChannelRegister(FUZZ_PROTOCOL, 0, 0, nullptr, 3, recvs, 1);
    std::atexit(MsgChannelDestroyAll);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const std::string params = KeyParams();
    const uint8_t seed[MSG_SEED_BYTES] = {1};
    MsgConn* conn = MsgConnCreate(nullptr, FUZZ_PROTOCOL, nullptr, static_cast<uint32_t>(params.size()),
                                  params.data(), sizeof seed, seed);
    if (!conn)
        return 0;
    std::memset(conn->seed, 0, sizeof conn->seed);
    uint8_t record[2 + MSG_SEED_BYTES] = {1, 22, 9};
    CKeyRc4 server;
    Rc4Init(&server, MSG_SEED_BYTES, record + 2);
    MsgDispatchValue value = nullptr;
    MsgConnDispatch(conn, record, sizeof record, &value);

    const size_t piece = 1 + data[0];
    std::vector<uint8_t> cipher(data + 1, data + size);
    server.Process(cipher.data(), cipher.data(), cipher.size());
    for (size_t at = 0; at < cipher.size(); at += piece) {
        // Each piece in an exact-size copy of its own.
        const std::vector<uint8_t> bytes(cipher.begin() + static_cast<long>(at),
                                         cipher.begin() + static_cast<long>(std::min(cipher.size(), at + piece)));
        if (!MsgConnDispatch(conn, bytes.data(), static_cast<uint32_t>(bytes.size()), &value).IsSuccess())
            break;
    }
    MsgConnDestroy(conn, false, 0);
    return 0;
}
